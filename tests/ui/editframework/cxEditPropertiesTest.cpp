/*
 * Pins down an editor's properties object: its defaults, where an unwritten value comes from, and
 * how changes are announced. Alignment and read-only are asked of a default values provider until
 * they are written, and RestoreDefaults goes back to the provider. Setters announce through
 * OnPropertiesChanged unless an update bracket holds the notices back. Validation is tried with a
 * small stub in place of an editor.
 */
#include "ui/editframework/cxEditProperties.h"

#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"

#include <gtest/gtest.h>

namespace {

// Its alignment and read-only answers differ from the defaults without a provider (left, false),
// so a test can tell which source a getter used.
class TRightAlignedProvider : public TcxCustomEditDefaultValuesProvider {
public:
    TAlignment GetDefaultAlignment() override { return taRightJustify; }
    bool GetDefaultReadOnly() override { return true; }
    bool GetDefaultCanModify() override { return false; }
};

// The plain base refuses to validate, so the validation test needs this class to get past that
// check.
class TValidatingProperties : public TcxCustomEditProperties {
public:
    using TcxCustomEditProperties::TcxCustomEditProperties;
    bool CanValidate() override { return true; }
};

class TEditStub : public TObject, public IcxEditDisplayValueSource {
public:
    Variant GetCurrentDisplayValue() override { return Variant(AnsiString("current")); }
};

TEST(cxEditProperties, Defaults) {
    TcxCustomEditProperties P(nullptr);
    EXPECT_TRUE(P.GetAutoSelect());
    EXPECT_EQ(P.ClickKey, 16397);
    EXPECT_EQ(P.ClearKey, 0);
    EXPECT_TRUE(P.GetUseLeftAlignmentOnEditing());
    EXPECT_TRUE(P.GetWheelFlag());
    EXPECT_FALSE(P.GetReadOnly());
    EXPECT_EQ(P.GetAlignment()->GetHorz(), taLeftJustify);
    EXPECT_EQ(P.GetAlignment()->GetVert(), taTopJustify);
    EXPECT_FALSE(P.IsAlignmentStored());
}

TEST(cxEditProperties, GlobalListFollowsLifetime) {
    auto Count = [] { return TcxCustomEditProperties::AllProperties().size(); };
    // Other properties objects may be alive, so the count is compared with this one and not with
    // zero.
    const size_t Before = Count();
    {
        TcxCustomEditProperties P(nullptr);
        EXPECT_EQ(Count(), Before + 1);
    }
    EXPECT_EQ(Count(), Before);
}

TEST(cxEditProperties, UpdateBracketSendsOneNotification) {
    for (bool Invalidate : {true, false}) {
        TcxCustomEditProperties P(nullptr);
        int Changes = 0;
        P.OnPropertiesChanged = [&](TObject*) { ++Changes; };
        P.BeginUpdate();
        // Twenty setter calls run inside the bracket, yet one notice comes out, or none when
        // EndUpdate is told not to invalidate.
        for (int I = 0; I < 10; ++I) {
            P.SetAutoSelect(I % 2 == 0);
            P.SetReadOnly(I % 2 == 1);
        }
        P.EndUpdate(Invalidate);
        EXPECT_EQ(Changes, Invalidate ? 1 : 0);
    }
}

TEST(cxEditProperties, ProviderAlignmentUntilHorzIsWritten) {
    TRightAlignedProvider Provider;
    TcxCustomEditProperties P(nullptr);
    P.SetDefaultValuesProvider(&Provider);
    EXPECT_EQ(P.GetAlignment()->GetHorz(), taRightJustify);
    EXPECT_FALSE(P.IsAlignmentStored());
    // Left is also the default without a provider. Writing it still counts as stored, because what
    // matters is that it was written, not that it differs.
    P.GetAlignment()->SetHorz(taLeftJustify);
    EXPECT_EQ(P.GetAlignment()->GetHorz(), taLeftJustify);
    EXPECT_TRUE(P.IsAlignmentStored());
    P.RestoreDefaults();
    EXPECT_EQ(P.GetAlignment()->GetHorz(), taRightJustify);
}

TEST(cxEditProperties, ReadOnlyAndCanModify) {
    TRightAlignedProvider Provider;
    TcxCustomEditProperties P(nullptr);
    P.SetDefaultValuesProvider(&Provider);
    EXPECT_TRUE(P.GetReadOnly());
    EXPECT_FALSE(P.CanModify());
    EXPECT_FALSE(P.IsReadOnlyStored());
    // Writing false overrides the provider completely: CanModify turns true although the provider
    // still answers false.
    P.SetReadOnly(false);
    EXPECT_FALSE(P.GetReadOnly());
    EXPECT_TRUE(P.CanModify());
    EXPECT_TRUE(P.IsReadOnlyStored());
    P.RestoreDefaults();
    EXPECT_TRUE(P.GetReadOnly());
}

TEST(cxEditProperties, FreedProviderLeavesNoDanglingPointer) {
    // Two users of one provider show that its end is reported to each of them and not just to the
    // last one attached.
    TcxCustomEditProperties A(nullptr), B(nullptr);
    {
        TRightAlignedProvider Provider;
        A.SetDefaultValuesProvider(&Provider);
        B.SetDefaultValuesProvider(&Provider);
    }
    EXPECT_EQ(A.GetDefaultValuesProvider(), nullptr);
    EXPECT_EQ(B.GetDefaultValuesProvider(), nullptr);
    // With the provider gone the getter must fall back to its own default, false.
    EXPECT_FALSE(A.GetReadOnly());
}

TEST(cxEditProperties, AssignCopiesWithOneChange) {
    TcxCustomEditProperties S(nullptr), D(nullptr);
    S.SetAutoSelect(false);
    S.BeepOnError = true;
    S.ClickKey = 13;
    S.ImmediatePost = true;
    S.ValidateOnEnter = true;
    S.SetReadOnly(true);
    S.GetAlignment()->SetVert(taVCenter);
    S.GetButtons()->Add();
    int Changes = 0;
    D.OnPropertiesChanged = [&](TObject*) { ++Changes; };
    D.Assign(&S);
    // Several of the copied values have setters that announce on their own, so Assign has to
    // gather them into one notice.
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(D.GetAutoSelect());
    EXPECT_TRUE(D.BeepOnError);
    EXPECT_EQ(D.ClickKey, 13);
    EXPECT_TRUE(D.ImmediatePost);
    EXPECT_TRUE(D.ValidateOnEnter);
    EXPECT_TRUE(D.GetReadOnly());
    EXPECT_EQ(D.GetAlignment()->GetVert(), taVCenter);
    EXPECT_EQ(D.GetButtons()->GetCount(), 1);
}

TEST(cxEditProperties, ValidationFillsTextAndRereadsAnUntouchedValue) {
    TcxCustomEditProperties Plain(nullptr);
    Variant V(AnsiString("x"));
    AnsiString Text;
    bool Error = false;
    Plain.ValidateDisplayValue(V, Text, Error, nullptr);
    EXPECT_TRUE(Text.empty()) << "properties that cannot validate do nothing";

    TValidatingProperties P(nullptr);
    TEditStub Edit;
    // The handler reports an error but touches neither value nor text. The standard message is
    // then filled in, and the value "x" is read again from the editor as "current".
    P.OnValidate = [](TObject*, Variant&, AnsiString&, bool& E) { E = true; };
    Text.clear();
    P.ValidateDisplayValue(V, Text, Error, &Edit);
    EXPECT_EQ(Text, "Invalid input value. Use escape key to abandon changes");
    EXPECT_TRUE(Error);
    EXPECT_EQ(V.AsString(), "current");

    P.OnValidate = [](TObject*, Variant& D, AnsiString&, bool& E) {
        D = Variant(AnsiString("fixed"));
        E = true;
    };
    // The call before left "current" in V, so it starts from "x" again. A value that the handler
    // changed itself is kept.
    V = Variant(AnsiString("x"));
    P.ValidateDisplayValue(V, Text, Error, &Edit);
    EXPECT_EQ(V.AsString(), "fixed");
}

} // namespace
