/*
 * Checks how a container style finds its values: its own assigned value first, then the one from
 * its style controller or a chain of controllers, then a default that can depend on the
 * look-and-feel kind. A set of bits records which values are assigned, and that set also decides
 * what is streamed and copied. Controllers keep a list of listening styles, pass changes on to
 * them and let go of them when freed. Further tests cover refused cycles, batching of changes,
 * direct-access styles, and a container that overrides its style's colour.
 */
#include "ui/foundation/cxContainerStyle.h"

#include "ControlTestSupport.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(cxContainerStyle, Defaults) {
    TcxContainerStyle Style(nullptr, false);
    EXPECT_EQ(Style.GetBorderColor(), clWindowFrame);
    EXPECT_EQ(Style.GetColor(), clWindow);
    EXPECT_EQ(Style.GetEdges(), cxBordersAll);
    EXPECT_TRUE(Style.GetHotTrack());
    EXPECT_FALSE(Style.GetShadow());
    EXPECT_TRUE(Style.GetTransparentBorder());
    EXPECT_EQ(Style.GetStyleController(), nullptr);
    // The getters above return defaults without marking anything as assigned.
    EXPECT_EQ(Style.GetAssignedValues(), 0u);
    EXPECT_EQ(Style.GetStyleValueCount(), 8);
}

TEST(cxContainerStyle, DefaultBorderStyleFollowsTheLookAndFeelKind) {
    struct Case {
        TcxLookAndFeelKind Kind;
        TcxContainerBorderStyle Expected;
    };
    for (const Case C : {Case{lfFlat, cbsFlat}, Case{lfStandard, cbs3D}, Case{lfUltraFlat, cbsUltraFlat}}) {
        TcxContainerStyle Style(nullptr, false);
        Style.GetLookAndFeel()->SetKind(C.Kind);
        EXPECT_EQ(Style.GetBorderStyle(), C.Expected);
    }
}

TEST(cxContainerStyle, ValueNames) {
    TcxContainerStyle Style(nullptr, false);
    const char* Names[] = {"BorderColor", "BorderStyle", "Color",  "Edges",
                           "Font",        "HotTrack",    "Shadow", "TransparentBorder"};
    for (int I = 0; I < 8; ++I) {
        AnsiString Name;
        EXPECT_TRUE(Style.GetStyleValueName(I, Name));
        EXPECT_EQ(Name, Names[I]);
    }
    // Name starts non-empty to show that an index past the end clears it as well as returning
    // false.
    AnsiString Name = "x";
    EXPECT_FALSE(Style.GetStyleValueName(8, Name));
    EXPECT_TRUE(Name.empty());
}

TEST(cxContainerStyle, SettersMarkAssignedAndChangeOnce) {
    TcxContainerStyle Style(nullptr, false);
    int Changes = 0;
    Style.OnChanged = [&](TObject*) { ++Changes; };
    Style.SetShadow(false);
    EXPECT_EQ(Changes, 1) << "assigning the default value is still an assignment";
    EXPECT_TRUE(Style.IsValueAssigned(csvShadow));
    Style.SetShadow(false);
    EXPECT_EQ(Changes, 1) << "the same assigned value again changes nothing";
    // Between BeginUpdate and EndUpdate changes are held back, and the last EndUpdate reports them
    // once: three setters here, one change.
    Style.BeginUpdate();
    Style.SetBorderStyle(cbsSingle);
    Style.SetBorderColor(clRed);
    Style.SetHotTrack(false);
    EXPECT_EQ(Changes, 1);
    Style.EndUpdate();
    EXPECT_EQ(Changes, 2) << "one change for the batch";
    Style.EndUpdate();
    EXPECT_EQ(Changes, 2) << "EndUpdate at zero does nothing";
    // Each value owns the bit 1 << its index. The setters mark their bits even when, as with the
    // shadow, the value equals the default.
    EXPECT_EQ(Style.GetAssignedValues(),
              (1u << csvShadow) | (1u << csvBorderStyle) | (1u << csvBorderColor) | (1u << csvHotTrack));
}

TEST(cxContainerStyle, ValuesResolveThroughAControllerAndBackWhenItIsFreed) {
    TcxContainerStyle Style(nullptr, false);
    Style.GetLookAndFeel()->SetKind(lfFlat);
    // The controller is created with new because the test deletes it midway, while the style still
    // uses it.
    auto* Controller = new TcxStyleController(nullptr);
    Controller->GetStyle()->SetBorderStyle(cbs3D);
    Controller->GetStyle()->SetTransparentBorder(false);
    int Changes = 0;
    Style.OnChanged = [&](TObject*) { ++Changes; };
    Style.SetStyleController(Controller);
    EXPECT_EQ(Style.GetStyleController(), Controller);
    EXPECT_EQ(Controller->GetListenerCount(), 1);
    EXPECT_EQ(Style.GetBorderStyle(), cbs3D);
    EXPECT_FALSE(Style.GetTransparentBorder());
    // The two queries differ: GetAssignedValue follows the controllers, while IsValueAssigned
    // looks at the style's own bits.
    EXPECT_TRUE(Style.GetAssignedValue(csvTransparentBorder)) << "assigned along the chain";
    EXPECT_FALSE(Style.IsValueAssigned(csvTransparentBorder)) << "but not in the style itself";
    EXPECT_FALSE(Style.GetAssignedValue(csvShadow));
    // A change of the controller's style reaches the style.
    const int Before = Changes;
    Controller->GetStyle()->SetShadow(true);
    EXPECT_GT(Changes, Before);
    EXPECT_TRUE(Style.GetShadow());
    // An own value wins over the controller's.
    Style.SetBorderStyle(cbsSingle);
    EXPECT_EQ(Style.GetBorderStyle(), cbsSingle);
    // Drops the style's own border style first; otherwise cbsSingle would still win after the
    // controller is gone and hide the fallback to the default.
    Style.SetAssignedValues(0);
    delete Controller;
    EXPECT_EQ(Style.GetStyleController(), nullptr);
    EXPECT_EQ(Style.GetBorderStyle(), cbsFlat) << "back to the default of its look-and-feel kind";
    EXPECT_TRUE(Style.GetTransparentBorder());
}

TEST(cxContainerStyle, ChainsOfControllers) {
    TcxStyleController A(nullptr), B(nullptr);
    B.GetStyle()->SetBorderColor(clLime);
    A.GetStyle()->SetStyleController(&B);
    TcxContainerStyle Style(nullptr, false);
    Style.SetStyleController(&A);
    // The lookup passes through two controllers: A has no border colour of its own, so B's lime is
    // found. Detaching the style must also take it off A's listener list.
    EXPECT_EQ(Style.GetBorderColor(), clLime);
    Style.SetStyleController(nullptr);
    EXPECT_EQ(A.GetListenerCount(), 0);
    EXPECT_EQ(Style.GetBorderColor(), clWindowFrame);
}

TEST(cxContainerStyle, ControllerCyclesAreRefused) {
    TcxStyleController A(nullptr), B(nullptr), C(nullptr);
    // Depth one: a controller's own style using the controller.
    A.GetStyle()->SetStyleController(&A);
    EXPECT_EQ(A.GetStyle()->GetStyleController(), nullptr);
    // Depth two: A uses B, then B would use A.
    A.GetStyle()->SetStyleController(&B);
    B.GetStyle()->SetStyleController(&A);
    EXPECT_EQ(B.GetStyle()->GetStyleController(), nullptr) << "ignored without a message";
    // Longer: A -> B -> C, then C -> A.
    B.GetStyle()->SetStyleController(&C);
    // Short cycles are ignored silently, but one through three controllers throws. In both cases
    // the controller is left unset, because a closed ring would make every value lookup run round
    // it without end.
    EXPECT_THROW(C.GetStyle()->SetStyleController(&A), EcxStyleControllerCycle);
    EXPECT_EQ(C.GetStyle()->GetStyleController(), nullptr);
    EXPECT_EQ(A.GetStyle()->GetBorderStyle(), A.GetStyle()->DefaultBorderStyle()) << "lookups still end";
}

TEST(cxContainerStyle, TheControllersFontIsReadWithoutBeingAssigned) {
    TcxStyleController Controller(nullptr);
    Controller.GetStyle()->GetFont()->SetSize(14);
    TcxContainerStyle Style(nullptr, false);
    Style.SetStyleController(&Controller);
    // Reading the font through the controller must not set the style's own font bit, or the style
    // would stop following the controller and the font would be stored with it.
    EXPECT_EQ(Style.GetFont()->GetSize(), 14);
    EXPECT_FALSE(Style.IsValueAssigned(csvFont));
    Style.GetFont()->SetSize(9);
    EXPECT_TRUE(Style.IsValueAssigned(csvFont)) << "a change of the style's own font assigns it";
}

TEST(cxContainerStyle, AssignCopiesOwnValuesInOneChange) {
    TcxContainerStyle Source(nullptr, false), Target(nullptr, false);
    Source.SetBorderStyle(cbsThick);
    Source.SetColor(clYellow);
    Source.GetFont()->SetColor(clRed);
    int Changes = 0;
    Target.OnChanged = [&](TObject*) { ++Changes; };
    Target.Assign(&Source);
    // Three values are copied, one of them through the font object, yet the target reports once.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Target.GetBorderStyle(), cbsThick);
    EXPECT_EQ(Target.GetColor(), clYellow);
    EXPECT_EQ(Target.GetFont()->GetColor(), clRed);
    // The assigned bits are copied too, so values the source never set remain open to a controller
    // or default in the target.
    EXPECT_EQ(Target.GetAssignedValues(), Source.GetAssignedValues());
    Target.RestoreDefaults();
    EXPECT_EQ(Target.GetAssignedValues(), 0u);
}

TEST(cxContainerStyle, DirectAccessMode) {
    TFont Font;
    TcxContainerStyle Style(nullptr, true);
    int Changes = 0;
    Style.OnChanged = [&](TObject*) { ++Changes; };
    Style.SetFont(&Font);
    // The style hands back the very font it was given, not a copy, so Font is declared before the
    // style and outlives it.
    EXPECT_EQ(Style.GetFont(), &Font);
    Style.SetColor(clAqua);
    EXPECT_EQ(Changes, 0) << "a direct-access style never reports";
    EXPECT_EQ(Style.GetColor(), clAqua);
    // In this mode unset values do not fall back to the usual defaults: the border colour is
    // clDefault and the edges are empty. All eight values count as assigned, which gives 0xFF.
    EXPECT_EQ(Style.GetBorderColor(), clDefault);
    EXPECT_EQ(Style.GetEdges(), TcxBorders());
    EXPECT_EQ(Style.GetAssignedValues(), 0xFFu);
}

// A root that stores the components it owns, as a form does.
class TStyleRoot : public TComponent {
    K_CLASS(TStyleRoot, TComponent)
public:
    using TComponent::TComponent;
    // The stream writer learns here which components to store; the check on the owner keeps out
    // those that belong to another root.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        for (int I = 0; I < GetComponentCount(); ++I)
            if (GetComponent(I)->GetOwner() == Root) Proc(GetComponent(I));
    }
};

// A component that publishes a container style, as a container's
// descendants do.
class TStyleHolder : public TComponent {
    K_CLASS(TStyleHolder, TComponent)
public:
    explicit TStyleHolder(TComponent* AOwner = nullptr)
        : TComponent(AOwner), FStyle(std::make_unique<TcxContainerStyle>(this, false)) {}
    static void Published(TPublisher& P) {
        P.Prop("Style", &TStyleHolder::GetStyle, &TStyleHolder::SetStyle);
    }
    TcxContainerStyle* GetStyle() const { return FStyle.get(); }
    // Copies the values into the style already held, so the pointer from GetStyle stays valid and
    // the caller keeps its own object.
    void SetStyle(TcxContainerStyle* Value) { FStyle->Assign(Value); }

private:
    std::unique_ptr<TcxContainerStyle> FStyle;
};

TEST(cxContainerStyle, PublishedValuesAndTheirStoredRules) {
    for (const char* Name : {"AssignedValues", "BorderColor", "BorderStyle", "Color", "Edges", "Font",
                             "HotTrack", "LookAndFeel", "Shadow", "StyleController", "TransparentBorder"})
        EXPECT_NE(GetPropInfo(TcxContainerStyle::ClassRef(), Name), nullptr) << Name;

    // The reader creates components by class name, so both classes must be registered before the
    // stream is read. They are unregistered at the end to leave the registry as it was for other
    // tests.
    RegisterClass(TStyleHolder::ClassRef());
    RegisterClass(TcxStyleController::ClassRef());
    TStyleRoot Root(nullptr);
    Root.SetName("Root");
    auto* Controller = new TcxStyleController(&Root);
    // The names matter: the style's link to its controller is stored by name, and FindComponent
    // looks up the copies by the same names.
    Controller->SetName("Controller");
    auto* Holder = new TStyleHolder(&Root);
    Holder->SetName("Holder");
    TcxContainerStyle* Style = Holder->GetStyle();
    Style->SetStyleController(Controller);
    Style->SetEdges(TcxBorders{bLeft, bTop});
    Style->GetFont()->SetSize(14);
    Style->GetLookAndFeel()->SetKind(lfStandard);
    Style->SetShadow(true);
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, &Root);
    // Property names appear as plain text in the binary stream, so a name that cannot be found was
    // not written. The size is passed explicitly because the data can contain zero bytes.
    const std::string Bytes(static_cast<const char*>(Stream.GetMemory()),
                            static_cast<size_t>(Stream.GetSize()));
    EXPECT_EQ(Bytes.find("HotTrack"), std::string::npos) << "a value not assigned is not stored";
    EXPECT_EQ(Bytes.find("BorderColor"), std::string::npos);

    Stream.SetPosition(0);
    TStyleRoot Copy(nullptr);
    ReadComponentFromStream(&Stream, &Copy);
    auto* ReadController = dynamic_cast<TcxStyleController*>(Copy.FindComponent("Controller"));
    auto* ReadHolder = dynamic_cast<TStyleHolder*>(Copy.FindComponent("Holder"));
    ASSERT_NE(ReadController, nullptr);
    ASSERT_NE(ReadHolder, nullptr);
    TcxContainerStyle* Read = ReadHolder->GetStyle();
    // The link must lead to the controller created during this read, not to the original, and it
    // must be registered there just once.
    EXPECT_EQ(Read->GetStyleController(), ReadController);
    EXPECT_EQ(ReadController->GetListenerCount(), 1);
    EXPECT_EQ(Read->GetEdges(), (TcxBorders{bLeft, bTop}));
    EXPECT_EQ(Read->GetFont()->GetSize(), 14);
    EXPECT_TRUE(Read->IsValueAssigned(csvFont));
    EXPECT_EQ(Read->GetLookAndFeel()->GetKind(), lfStandard);
    EXPECT_TRUE(Read->GetShadow());
    EXPECT_EQ(Read->GetAssignedValues(), Style->GetAssignedValues());
    UnRegisterClass(TcxStyleController::ClassRef());
    UnRegisterClass(TStyleHolder::ClassRef());
}

// A controller's look-and-feel is the master of every style that uses it:
// the default border style follows the controller's kind.
TEST(cxContainerStyle, TheControllersLookAndFeelLeadsItsStyles) {
    TcxContainerStyle Style(nullptr, false);
    auto Controller = std::make_unique<TcxStyleController>(nullptr);
    Controller->GetStyle()->GetLookAndFeel()->SetKind(lfStandard);
    Style.SetStyleController(Controller.get());
    EXPECT_EQ(Style.GetLookAndFeel()->GetMasterLookAndFeel(), Controller->GetStyle()->GetLookAndFeel());
    EXPECT_EQ(Style.GetBorderStyle(), cbs3D);
    Controller->GetStyle()->GetLookAndFeel()->SetKind(lfFlat);
    EXPECT_EQ(Style.GetBorderStyle(), cbsFlat);
    // The controller goes first while the style lives on. The style's own kind was never set, so
    // it returns to the root's kind, unlike the earlier test where an explicit lfFlat survived the
    // controller.
    Controller.reset();
    EXPECT_NE(Style.GetLookAndFeel()->GetMasterLookAndFeel(), nullptr) << "the root again";
    EXPECT_EQ(Style.GetBorderStyle(), cbsUltraFlat);
}

TEST(cxContainerStyle, TheControllerReportsItsOwnStyleThenEachListener) {
    TcxStyleController Controller(nullptr);
    TcxContainerStyle First(nullptr, false), Second(nullptr, false);
    First.SetStyleController(&Controller);
    Second.SetStyleController(&Controller);
    std::vector<TcxContainerStyle*> Reported;
    int FirstChanges = 0;
    First.OnChanged = [&](TObject*) {
        ++FirstChanges;
        Reported.push_back(&First);
    };
    // This handler is called for the controller's own style and again for each listener, with the
    // controller as the sender each time.
    Controller.OnStyleChanged = [&](TObject* Sender, TcxContainerStyle* AStyle) {
        EXPECT_EQ(Sender, &Controller);
        Reported.push_back(AStyle);
    };
    Controller.GetStyle()->SetColor(clLime);
    // The controller's own style, then each listener: its change, then the report.
    EXPECT_EQ(Reported, (std::vector<TcxContainerStyle*>{Controller.GetStyle(), &First, &First, &Second}));
    EXPECT_EQ(FirstChanges, 1);
    EXPECT_EQ(Second.GetColor(), clLime);
    Second.SetStyleController(nullptr);
    EXPECT_EQ(Controller.GetListenerCount(), 1);
    EXPECT_EQ(Second.GetColor(), clWindow);
}

TEST(cxFreeNotificator, ReportsTheComponentBeingFreed) {
    TcxFreeNotificator Notificator(nullptr);
    std::vector<TComponent*> Freed;
    Notificator.OnFreeNotification = [&](TObject* Sender, TComponent* AComponent) {
        EXPECT_EQ(Sender, &Notificator);
        Freed.push_back(AComponent);
    };
    auto* Watched = new TComponent(nullptr);
    Watched->FreeNotification(&Notificator);
    delete Watched;
    ASSERT_EQ(Freed.size(), 1u);
    // Watched is already freed, so it is compared as an address and not dereferenced.
    EXPECT_EQ(Freed[0], Watched);
}

// A container decides which of its style's values are never stored, and
// its ParentColor decides the colour the style reports.
class TNoColorContainer : public TcxContainer {
    K_CLASS(TNoColorContainer, TcxContainer)
public:
    using TcxContainer::TcxContainer;
    // The result is a set of bits, one per style value, like the assigned values; here just the
    // colour is withheld.
    TcxContainerStyleValues GetNotPublishedStyleValues() override { return 1u << csvColor; }
};

struct cxContainerStyleInContainer : TControlTest {};

TEST_F(cxContainerStyleInContainer, StoredRulesAndParentColour) {
    auto* Container = new TNoColorContainer(Form);
    Container->SetParent(Form);
    Form->SetColor(clYellow);
    TcxContainerStyle* Style = Container->GetStyle();
    Style->SetColor(clAqua);
    Style->SetBorderColor(clRed);
    // The colour was assigned just above, so the container's veto is what keeps it from being
    // stored. The border colour, assigned in the same way, is stored, which shows that the veto
    // covers one value.
    EXPECT_FALSE(Style->IsColorStored()) << "the container never stores it";
    EXPECT_TRUE(Style->IsBorderColorStored());
    EXPECT_FALSE(Style->IsShadowStored()) << "not assigned";

    Container->SetParentColor(true);
    EXPECT_EQ(Style->GetColor(), clYellow) << "the parent's colour";
    // Turning ParentColor on discards the aqua assigned earlier, so even the style's own colour
    // now comes from the form.
    EXPECT_EQ(Style->GetOwnColor(), clYellow) << "nothing assigned: the parent's";

    Container->SetParentColor(true);
    Style->SetBorderColor(clRed);
    // Restoring defaults has to switch ParentColor off as well as clear the assigned bits. The
    // border colour set just before makes sure there is a bit to clear.
    Style->RestoreDefaults();
    EXPECT_FALSE(Container->GetParentColor());
    EXPECT_EQ(Style->GetAssignedValues(), 0u);
}

} // namespace
