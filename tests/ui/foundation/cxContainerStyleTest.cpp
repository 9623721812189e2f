#include "ui/foundation/cxContainerStyle.h"

#include "ui/foundation/cxLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    Style.BeginUpdate();
    Style.SetBorderStyle(cbsSingle);
    Style.SetBorderColor(clRed);
    Style.SetHotTrack(false);
    EXPECT_EQ(Changes, 1);
    Style.EndUpdate();
    EXPECT_EQ(Changes, 2) << "one change for the batch";
    Style.EndUpdate();
    EXPECT_EQ(Changes, 2) << "EndUpdate at zero does nothing";
    EXPECT_EQ(Style.GetAssignedValues(),
              (1u << csvShadow) | (1u << csvBorderStyle) | (1u << csvBorderColor) | (1u << csvHotTrack));
}

TEST(cxContainerStyle, ValuesResolveThroughAControllerAndBackWhenItIsFreed) {
    TcxContainerStyle Style(nullptr, false);
    Style.GetLookAndFeel()->SetKind(lfFlat);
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
    EXPECT_THROW(C.GetStyle()->SetStyleController(&A), EcxStyleControllerCycle);
    EXPECT_EQ(C.GetStyle()->GetStyleController(), nullptr);
    EXPECT_EQ(A.GetStyle()->GetBorderStyle(), A.GetStyle()->DefaultBorderStyle()) << "lookups still end";
}

TEST(cxContainerStyle, TheControllersFontIsReadWithoutBeingAssigned) {
    TcxStyleController Controller(nullptr);
    Controller.GetStyle()->GetFont()->SetSize(14);
    TcxContainerStyle Style(nullptr, false);
    Style.SetStyleController(&Controller);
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
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Target.GetBorderStyle(), cbsThick);
    EXPECT_EQ(Target.GetColor(), clYellow);
    EXPECT_EQ(Target.GetFont()->GetColor(), clRed);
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
    EXPECT_EQ(Style.GetFont(), &Font);
    Style.SetColor(clAqua);
    EXPECT_EQ(Changes, 0) << "a direct-access style never reports";
    EXPECT_EQ(Style.GetColor(), clAqua);
    EXPECT_EQ(Style.GetBorderColor(), clDefault);
    EXPECT_EQ(Style.GetEdges(), TcxBorders());
    EXPECT_EQ(Style.GetAssignedValues(), 0xFFu);
}

} // namespace
