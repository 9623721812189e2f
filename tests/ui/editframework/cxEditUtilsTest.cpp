#include "ui/editframework/cxEditUtils.h"

#include "platform/win/WindowDefs.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

namespace {

TEST(cxEditUtils, ShiftStateToMouseKeys) {
    const struct {
        TShiftState Shift;
        WPARAM Keys;
    } Cases[] = {
        {TShiftState{ssAlt, ssDouble}, 0},
        {TShiftState{ssLeft}, 1},
        {TShiftState{ssRight}, 2},
        {TShiftState{ssShift}, 4},
        {TShiftState{ssCtrl}, 8},
        {TShiftState{ssMiddle}, 16},
        {TShiftState{ssLeft, ssCtrl, ssShift, ssAlt}, 13},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ShiftStateToMouseKeys(C.Shift), C.Keys);
}

TEST(cxEditUtils, ButtonConversions) {
    EXPECT_EQ(ButtonToShiftState(mbLeft), TShiftState{ssLeft});
    EXPECT_EQ(ButtonToShiftState(mbRight), TShiftState{ssRight});
    EXPECT_EQ(ButtonToShiftState(mbMiddle), TShiftState{ssMiddle});
    EXPECT_EQ(OptionalButtonToShiftState(0), TShiftState());
    EXPECT_EQ(OptionalButtonToShiftState(1), TShiftState{ssLeft});
    EXPECT_EQ(OptionalButtonToShiftState(2), TShiftState{ssRight});
    EXPECT_EQ(OptionalButtonToShiftState(3), TShiftState{ssMiddle});
}

TEST(cxEditUtils, VarEqualsSameType) {
    EXPECT_FALSE(VarEqualsSameType(Variant(1), Variant(1.0)));
    EXPECT_TRUE(VarEqualsSameType(Variant(1), Variant(1)));
    EXPECT_FALSE(VarEqualsSameType(Variant(1), Variant(2)));
    EXPECT_TRUE(VarEqualsSameType(Variant(AnsiString("a")), Variant(AnsiString("a"))));
}

TEST(cxEditUtils, EnlargeSize) {
    TSize S{3, 10};
    EnlargeSize(S, TSize{5, 4});
    EXPECT_EQ(S.cx, 5);
    EXPECT_EQ(S.cy, 10);
}

TEST(cxEditUtils, GetOwnerComponent) {
    TComponent Owner(nullptr);
    TcxCustomEditProperties P(&Owner);
    EXPECT_EQ(GetOwnerComponent(&P), &Owner);
    EXPECT_EQ(GetOwnerComponent(&Owner), &Owner);
    TcxCustomEditProperties Lone(nullptr);
    EXPECT_EQ(GetOwnerComponent(&Lone), nullptr);
}

TEST(cxEditRegisteredProperties, RegisteringTwiceKeepsOneEntry) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int Before = R->GetCount();
    RegisterEditProperties(TcxCustomEditProperties::ClassRef(), &scxSEditRepositoryTextItem);
    RegisterEditProperties(TcxCustomEditProperties::ClassRef(), &scxSEditRepositoryTextItem);
    EXPECT_EQ(R->GetCount(), Before + 1);
    const int I = R->IndexOfClass(TcxCustomEditProperties::ClassRef());
    EXPECT_EQ(R->GetDescription(I), "TextEdit|Represents a single line text editor");
    EXPECT_EQ(R->FindByClassName("TcxCustomEditProperties"), TcxCustomEditProperties::ClassRef());
    UnregisterEditProperties(TcxCustomEditProperties::ClassRef());
    EXPECT_EQ(R->GetCount(), Before);
}

TEST(cxEditRegisteredProperties, DescriptionsAreKeptExactly) {
    EXPECT_STREQ(scxSEditRepositoryColorComboBoxItem.Text,
                 "ColorComboBox |Represents a editor with color functionality");
    EXPECT_STREQ(scxSEditRepositoryMaskItem.Text, "MaskEdit|Represents a generic masked edit control.");
}

} // namespace
