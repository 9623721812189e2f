#include "ui/editframework/cxEditStyle.h"

#include <gtest/gtest.h>

namespace {

TEST(cxEditStyle, ValueCountAndNames) {
    TcxEditStyle S(nullptr, false);
    EXPECT_EQ(S.GetStyleValueCount(), 11);
    const struct {
        int Index;
        const char* Name;
    } Cases[] = {{8, "ButtonStyle"}, {9, "ButtonTransparency"}, {10, "PopupBorderStyle"}};
    for (const auto& C : Cases) {
        AnsiString Name;
        EXPECT_TRUE(S.GetStyleValueName(C.Index, Name));
        EXPECT_EQ(Name, C.Name);
    }
    AnsiString Name;
    EXPECT_TRUE(S.GetStyleValueName(1, Name));
    EXPECT_EQ(Name, "BorderStyle");
    EXPECT_FALSE(S.GetStyleValueName(11, Name));
}

TEST(cxEditStyle, DefaultsWhenNothingIsAssigned) {
    TcxEditStyle S(nullptr, false);
    EXPECT_EQ(S.GetButtonStyle(), btsDefault);
    EXPECT_EQ(S.GetButtonTransparency(), ebtNone);
    EXPECT_EQ(S.GetPopupBorderStyle(), epbsDefault);
    EXPECT_TRUE(S.GetPopupCloseButton());
    EXPECT_EQ(S.GetAssignedValues(), 0u);
}

TEST(cxEditStyle, ControllerChainAndFallback) {
    TcxEditStyleController Outer;
    TcxEditStyleController Inner;
    TcxEditStyle S(nullptr, false);
    Outer.GetStyle()->SetButtonStyle(btsUltraFlat);
    Inner.GetStyle()->SetStyleController(&Outer);
    S.SetStyleController(&Inner);
    EXPECT_EQ(S.GetButtonStyle(), btsUltraFlat);
    EXPECT_TRUE(S.GetAssignedValue(svButtonStyle));
    EXPECT_FALSE(S.IsValueAssigned(svButtonStyle));
    Inner.GetStyle()->SetButtonStyle(btsFlat);
    EXPECT_EQ(S.GetButtonStyle(), btsFlat) << "the nearer controller wins";
    S.SetButtonStyle(bts3D);
    EXPECT_EQ(S.GetButtonStyle(), bts3D) << "the own value wins";
    S.SetAssignedValues(0);
    S.SetStyleController(nullptr);
    EXPECT_EQ(S.GetButtonStyle(), btsDefault);
    EXPECT_FALSE(S.GetAssignedValue(svButtonStyle));
}

TEST(cxEditStyle, FreedControllerLeavesTheDefault) {
    TcxEditStyle S(nullptr, false);
    {
        TcxEditStyleController C;
        C.GetStyle()->SetPopupBorderStyle(epbsFlat);
        S.SetStyleController(&C);
        EXPECT_EQ(S.GetPopupBorderStyle(), epbsFlat);
    }
    EXPECT_EQ(S.GetPopupBorderStyle(), epbsDefault);
}

TEST(cxEditStyle, DirectAccessIgnoresTheController) {
    TcxEditStyleController C;
    C.GetStyle()->SetButtonTransparency(ebtAlways);
    TcxEditStyle S(nullptr, true);
    S.SetStyleController(&C);
    EXPECT_EQ(S.GetButtonTransparency(), ebtNone);
    S.SetButtonTransparency(ebtInactive);
    EXPECT_EQ(S.GetButtonTransparency(), ebtInactive);
}

TEST(cxEditStyle, SetterNotifiesOnceAndSetsItsBit) {
    TcxEditStyle S(nullptr, false);
    int Changes = 0;
    S.OnChanged = [&](TObject*) { ++Changes; };
    S.SetButtonTransparency(ebtHideInactive);
    S.SetButtonTransparency(ebtHideInactive);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(S.GetAssignedValues(), 1u << 9);
    S.SetPopupFlag(true);
    EXPECT_EQ(Changes, 1);
    S.SetPopupFlag(false);
    EXPECT_EQ(Changes, 2);
}

TEST(cxEditStyle, StoredOnlyOutsideTheNotPublishedSet) {
    TcxEditStyle S(nullptr, false);
    S.SetButtonTransparency(ebtAlways);
    EXPECT_TRUE(S.IsButtonTransparencyStored());
    EXPECT_FALSE(S.IsButtonStyleStored()) << "not assigned";
    S.NotPublishedValues = [] { return TcxContainerStyleValues((1u << 8) | (1u << 9) | (1u << 10)); };
    EXPECT_FALSE(S.IsButtonTransparencyStored());
    S.SetBorderStyle(ebsFlat);
    EXPECT_TRUE(S.IsEditBorderStyleStored());
}

TEST(cxEditStyle, AssignCopiesValuesAndFlag) {
    TcxEditStyle A(nullptr, false), B(nullptr, false);
    A.SetButtonStyle(btsHotFlat);
    A.SetPopupBorderStyle(epbsFrame3D);
    A.SetPopupFlag(false);
    B.Assign(&A);
    EXPECT_EQ(B.GetButtonStyle(), btsHotFlat);
    EXPECT_EQ(B.GetPopupBorderStyle(), epbsFrame3D);
    EXPECT_FALSE(B.GetPopupCloseButton());
    EXPECT_EQ(B.GetAssignedValues(), A.GetAssignedValues());
}

TEST(cxEditStyle, BorderStyleMatchesTheContainerOrdinals) {
    const std::pair<TcxEditBorderStyle, TcxContainerBorderStyle> Cases[] = {
        {ebsNone, cbsNone}, {ebsSingle, cbsSingle}, {ebsThick, cbsThick},
        {ebsFlat, cbsFlat}, {ebs3D, cbs3D},         {ebsUltraFlat, cbsUltraFlat}};
    TcxEditStyle S(nullptr, false);
    for (auto [E, C] : Cases) {
        S.SetBorderStyle(E);
        EXPECT_EQ(static_cast<TcxContainerStyle&>(S).GetBorderStyle(), C);
        EXPECT_EQ(S.GetBorderStyle(), E);
    }
}

} // namespace
