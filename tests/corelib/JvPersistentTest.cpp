/*
 * Checks the change notifications, update counting, assignment and name paths of
 * TJvPersistentProperty through a small option class with two values. Its setters go through one
 * helper that raises the events around the write, and TListener turns those events into text so a
 * test can compare the whole sequence. The update count decides whether the general changing and
 * changed events fire, while the named property events fire regardless of it. The last tests build
 * owner chains from components and from a plain persistent object to see which owners prefix the
 * path.
 */
#include "corelib/JvPersistent.h"

#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// An option group as the controls write one.
class TTestOptions : public TJvPersistentProperty {
    K_CLASS(TTestOptions, TJvPersistentProperty)
public:
    using TJvPersistentProperty::TJvPersistentProperty;
    Integer GetColor() const { return FColor; }
    void SetColor(Integer Value) { Set(FColor, Value, "Color"); }
    Integer GetFrameColor() const { return FFrameColor; }
    void SetFrameColor(Integer Value) { Set(FFrameColor, Value, "FrameColor"); }
    // Copies through the setters inside one update bracket, so a listener gets one changing and
    // one changed event around the named ones. A source of another type, or null, is passed to the
    // base class.
    void Assign(TPersistent* Source) override {
        auto* S = dynamic_cast<TTestOptions*>(Source);
        if (!S) return TJvPersistentProperty::Assign(Source);
        BeginUpdate();
        // Ends the update on each way out, including a setter that raises; otherwise the count
        // would stay raised and later changes would lack their general events.
        ScopeGuard Done([&] { EndUpdate(); });
        SetColor(S->GetColor());
        SetFrameColor(S->GetFrameColor());
    }

private:
    void Set(Integer& Field, Integer Value, const char* Name) {
        // An equal value returns before any event, so assigning the current value is silent.
        if (Field == Value) return;
        Changing();
        ChangingProperty(Name);
        // The value is written between the two named events, so a changing handler still reads the
        // old value and a changed handler reads the new one.
        Field = Value;
        ChangedProperty(Name);
        Changed();
    }
    Integer FColor = 0;
    Integer FFrameColor = 0;
};

// Records every event as text.
struct TListener {
    std::vector<AnsiString> Log;
    void Changing(TObject*) { Log.push_back("changing"); }
    void Changed(TObject*) { Log.push_back("changed"); }
    void ChangingProperty(TObject*, const AnsiString& Name) { Log.push_back("changing " + Name); }
    void ChangedProperty(TObject*, const AnsiString& Name) { Log.push_back("changed " + Name); }
    void Attach(TJvPersistentProperty& P) {
        P.SetOnChanging(TNotifyEvent([this](TObject* S) { Changing(S); }));
        P.SetOnChanged(TNotifyEvent([this](TObject* S) { Changed(S); }));
        P.SetOnChangingProperty(
            TJvPropertyNameEvent([this](TObject* S, const AnsiString& N) { ChangingProperty(S, N); }));
        P.SetOnChangedProperty(
            TJvPropertyNameEvent([this](TObject* S, const AnsiString& N) { ChangedProperty(S, N); }));
    }
};

using Log = std::vector<AnsiString>;

} // namespace

TEST(JvPersistent, SettersAnnounceChangesAndUnchangedValuesNothing) {
    TTestOptions O(nullptr);
    TListener L;
    L.Attach(O);
    O.SetColor(0);
    EXPECT_EQ(Log{}, L.Log);
    // Outside an update each setter opens and closes its own notification, so the general events
    // wrap the named ones.
    O.SetColor(5);
    EXPECT_EQ((Log{"changing", "changing Color", "changed Color", "changed"}), L.Log);
}

TEST(JvPersistent, NestedUpdatesFireOnce) {
    TTestOptions O(nullptr);
    TListener L;
    L.Attach(O);
    O.BeginUpdate();
    O.BeginUpdate();
    // The count is 2 here, so the two setters add just their named events; "changing" was logged
    // once, by the outer BeginUpdate.
    O.SetColor(1);
    O.SetFrameColor(2);
    O.EndUpdate();
    EXPECT_EQ(
        (Log{"changing", "changing Color", "changed Color", "changing FrameColor", "changed FrameColor"}),
        L.Log);
    // This call brings the count back to 0 and raises the single "changed", the sixth entry. The
    // inner EndUpdate above added nothing.
    O.EndUpdate();
    EXPECT_EQ("changed", L.Log.back());
    EXPECT_EQ(6u, L.Log.size());
}

TEST(JvPersistent, AssignBracketsTheCopyEvenWhenASetterRaises) {
    TTestOptions Source(nullptr), Target(nullptr);
    Source.SetColor(3);
    Source.SetFrameColor(4);
    TListener L;
    L.Attach(Target);
    Target.Assign(&Source);
    EXPECT_EQ(3, Target.GetColor());
    EXPECT_EQ(4, Target.GetFrameColor());
    EXPECT_EQ((Log{"changing", "changing Color", "changed Color", "changing FrameColor", "changed FrameColor",
                   "changed"}),
              L.Log);

    Source.SetColor(9);
    // Replaces the listener's handler with one that raises after the field has been written, so
    // the copy stops inside SetColor and never reaches SetFrameColor. The count must still be back
    // at 0.
    Target.SetOnChangedProperty(
        TJvPropertyNameEvent([](TObject*, const AnsiString&) { throw std::runtime_error("no"); }));
    EXPECT_THROW(Target.Assign(&Source), std::runtime_error);
    EXPECT_EQ(0, Target.GetUpdateCount());
}

TEST(JvPersistent, EndUpdateBelowZeroSilencesUntilBackAtZero) {
    TTestOptions O(nullptr);
    TListener L;
    L.Attach(O);
    // An EndUpdate without a BeginUpdate is not clamped: the count becomes -1, and a count other
    // than 0 holds back the general events.
    O.EndUpdate();
    EXPECT_EQ(-1, O.GetUpdateCount());
    O.SetColor(1);
    EXPECT_EQ((Log{"changing Color", "changed Color"}), L.Log);
    // Brings the count from -1 to 0, after which a setter raises its general events again.
    O.BeginUpdate();
    EXPECT_EQ(0, O.GetUpdateCount());
    O.SetColor(2);
    EXPECT_EQ("changed", L.Log.back());
}

TEST(JvPersistent, OwnershipAndNamePath) {
    auto* Form = new TComponent(nullptr);
    Form->SetName("Form1");
    auto* Label = new TComponent(Form);
    Label->SetName("Label1");
    auto* Options = new TTestOptions(Label);
    Options->SetName("HotTrackOptions");
    // The flag is set by the option class itself when it is built; the test never sets it.
    EXPECT_TRUE(Options->GetComponentStyle().Contains(csSubComponent));
    EXPECT_EQ(Label, Options->Owner());
    EXPECT_EQ(Label, Options->GetOwner());
    // The label has an owner: its path prefixes ours.
    EXPECT_EQ("Label1.HotTrackOptions", Options->GetNamePath());
    // An owner without a path leaves ours alone.
    Label->SetName("");
    EXPECT_EQ("HotTrackOptions", Options->GetNamePath());
    // An owner with neither an owner nor the sub-component flag does too.
    auto* Lone = new TComponent(nullptr);
    Lone->SetName("Lone");
    TTestOptions ByLone(Lone);
    ByLone.SetName("X");
    // ByLone lives on the stack, so it must leave the owner's list before Lone is freed, because a
    // component deletes the components it owns.
    Lone->RemoveComponent(&ByLone);
    EXPECT_EQ("X", ByLone.GetNamePath());
    Lone->Free();
    Form->Free(); // frees the label and its options
}

namespace {

// An owner in the name path that is not a component.
class TPlainOwner : public TPersistent {
    K_CLASS(TPlainOwner, TPersistent)
public:
    TPersistent* Up = nullptr;
    TPersistent* GetOwner() override { return Up; }
    AnsiString GetNamePath() override { return "Plain"; }
};

} // namespace

TEST(JvPersistent, APersistentOwnerIsNoComponentOwner) {
    TPlainOwner Plain;
    TTestOptions Inner(&Plain);
    Inner.SetName("Inner");
    // Owner() knows components only, so it is null here, while GetOwner() still returns the object
    // passed to the constructor.
    EXPECT_EQ(nullptr, Inner.Owner());
    EXPECT_EQ(&Plain, Inner.GetOwner());
    EXPECT_EQ("Inner", Inner.GetNamePath());
    TPlainOwner Top;
    // Once Plain has an owner itself, its path counts and is put in front: "Inner" becomes
    // "Plain.Inner".
    Plain.Up = &Top;
    EXPECT_EQ("Plain.Inner", Inner.GetNamePath());
}
