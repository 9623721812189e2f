/*
 * Covers an editor's style: single values, the controllers it can inherit from, change notices,
 * and its stored form. A getter takes the style's own value if it is assigned, otherwise that of
 * the nearest controller that has one, and otherwise a fixed default. A set with one bit per value
 * records what the style itself holds, and clearing a bit gives the value up again. The last tests
 * write controllers to a stream, read them back, and hold the enumeration names that the stored
 * form depends on.
 */
#include "ui/editframework/cxEditStyle.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(cxEditStyle, ValueCountAndNames) {
    TcxEditStyle S(nullptr, false);
    // Eleven values have the indices 0 to 10. The editor's three follow the inherited ones, so
    // BorderStyle still answers at index 1.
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
    // One past the last index is refused with false and does not raise an error.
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
    // The chain runs from S to Inner to Outer. Inner has no button style yet, so the value of
    // Outer passes through it.
    Outer.GetStyle()->SetButtonStyle(btsUltraFlat);
    Inner.GetStyle()->SetStyleController(&Outer);
    S.SetStyleController(&Inner);
    EXPECT_EQ(S.GetButtonStyle(), btsUltraFlat);
    // GetAssignedValue looks along the whole chain, while IsValueAssigned asks only the style
    // itself.
    EXPECT_TRUE(S.GetAssignedValue(svButtonStyle));
    EXPECT_FALSE(S.IsValueAssigned(svButtonStyle));
    Inner.GetStyle()->SetButtonStyle(btsFlat);
    EXPECT_EQ(S.GetButtonStyle(), btsFlat) << "the nearer controller wins";
    S.SetButtonStyle(bts3D);
    EXPECT_EQ(S.GetButtonStyle(), bts3D) << "the own value wins";
    // Clearing the set drops the style's own value, and removing the controller then leaves just
    // the default.
    S.SetAssignedValues(0);
    S.SetStyleController(nullptr);
    EXPECT_EQ(S.GetButtonStyle(), btsDefault);
    EXPECT_FALSE(S.GetAssignedValue(svButtonStyle));
}

TEST(cxEditStyle, FreedControllerLeavesTheDefault) {
    // The style outlives its controller, so the controller has to detach itself when it is
    // destroyed. Otherwise the last getter would follow a dead pointer.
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
    // The second argument switches on direct access: the style answers from its own values and
    // does not ask a controller, even when one is set.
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
    // Setting the same value again is no change, so it must not be announced.
    S.SetButtonTransparency(ebtHideInactive);
    EXPECT_EQ(Changes, 1);
    // Bit 9 belongs to ButtonTransparency, the same number as its index in the list of names.
    EXPECT_EQ(S.GetAssignedValues(), 1u << 9);
    // The flag is already true by default, so this call is silent and only the switch to false
    // counts.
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
    // Bits 8, 9 and 10 are the button style, button transparency and popup border style. An
    // assigned value in this set is no longer stored, while the border style, bit 1, still is.
    S.NotPublishedValues = [] { return TcxContainerStyleValues((1u << 8) | (1u << 9) | (1u << 10)); };
    EXPECT_FALSE(S.IsButtonTransparencyStored());
    S.SetBorderStyle(ebsFlat);
    EXPECT_TRUE(S.IsEditBorderStyleStored());
}

TEST(cxEditStyle, AssignCopiesValuesAndFlag) {
    TcxEditStyle A(nullptr, false), B(nullptr, false);
    A.SetButtonStyle(btsHotFlat);
    A.SetPopupBorderStyle(epbsFrame3D);
    // The flag starts as true, so false in the copy proves that it was carried over.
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
        // The cast reaches the container style's own getter, which the editor style hides with one
        // of its own type. After a single write both must name the same border.
        EXPECT_EQ(static_cast<TcxContainerStyle&>(S).GetBorderStyle(), C);
        EXPECT_EQ(S.GetBorderStyle(), E);
    }
}

// A root that stores the components it owns, as a form does.
class TStyleRoot : public TComponent {
    K_CLASS(TStyleRoot, TComponent)
public:
    using TComponent::TComponent;
    // The plain component reports no children, and without them the two controllers would not
    // reach the stream.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        for (int I = 0; I < GetComponentCount(); ++I)
            if (GetComponent(I)->GetOwner() == Root) Proc(GetComponent(I));
    }
};

// A style names its controller in the stored form (in the container
// style's place, which publishes it first); the set of assigned values is
// not stored, each value carries its own bit.
TEST(cxEditStyle, ControllerIsStoredAndTheAssignedSetIsNot) {
    const TPropList Props = GetPropList(TcxEditStyle::ClassRef());
    auto Position = [&](const char* Name) {
        // The position in the property list, or -1 for a name that is not there.
        for (size_t I = 0; I < Props.size(); ++I)
            if (Props[I]->Name == Name) return static_cast<int>(I);
        return -1;
    };
    ASSERT_GE(Position("StyleController"), 0);
    // The editor style must keep the place that the container style gave this property and not add
    // it again at the end.
    EXPECT_EQ(Position("StyleController"),
              GetPropInfo(TcxContainerStyle::ClassRef(), "StyleController")->NameIndex);
    EXPECT_GT(Position("PopupBorderStyle"), Position("ButtonTransparency"));
    EXPECT_GT(Position("ButtonTransparency"), Position("ButtonStyle"));
    EXPECT_GT(Position("ButtonStyle"), Position("BorderStyle"));

    // The reader creates components from the class names in the stream, so the class has to be
    // registered before reading.
    RegisterClass(TcxEditStyleController::ClassRef());
    TStyleRoot Root(nullptr);
    Root.SetName("Root");
    auto* Base = new TcxEditStyleController(&Root);
    // The link to a controller is stored by name, so both controllers need names before the root
    // is written.
    Base->SetName("Base");
    Base->GetStyle()->SetButtonStyle(btsUltraFlat);
    auto* Derived = new TcxEditStyleController(&Root);
    Derived->SetName("Derived");
    Derived->GetStyle()->SetStyleController(Base);
    Derived->GetStyle()->SetButtonTransparency(ebtAlways);
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, &Root);
    // The stream is binary and may hold zero bytes, so the string is built from pointer and
    // length. A plain C string would end at the first zero.
    const std::string Bytes(static_cast<const char*>(Stream.GetMemory()),
                            static_cast<size_t>(Stream.GetSize()));
    EXPECT_EQ(Bytes.find("AssignedValues"), std::string::npos);
    // Writing leaves the position at the end, so it must go back to the start before reading.
    Stream.SetPosition(0);
    TStyleRoot Copy(nullptr);
    ReadComponentFromStream(&Stream, &Copy);
    auto* ReadBase = dynamic_cast<TcxEditStyleController*>(Copy.FindComponent("Base"));
    auto* ReadDerived = dynamic_cast<TcxEditStyleController*>(Copy.FindComponent("Derived"));
    ASSERT_NE(ReadBase, nullptr);
    ASSERT_NE(ReadDerived, nullptr);
    // The link has to lead to the controller inside the copy, not to the one in the original tree.
    EXPECT_EQ(ReadDerived->GetStyle()->GetStyleController(), ReadBase);
    EXPECT_EQ(ReadDerived->GetStyle()->GetButtonStyle(), btsUltraFlat) << "through the controller";
    EXPECT_EQ(ReadDerived->GetStyle()->GetButtonTransparency(), ebtAlways);
    EXPECT_TRUE(ReadDerived->GetStyle()->IsValueAssigned(svButtonTransparency));
    // The button style still arrives through the controller. If reading had assigned it to the
    // style itself, later changes of the controller would no longer show.
    EXPECT_FALSE(ReadDerived->GetStyle()->IsValueAssigned(svButtonStyle));
    UnRegisterClass(TcxEditStyleController::ClassRef());
}

// The stored form names these values: names and order are fixed.
TEST(cxEditStyle, PublishedEnumerationsKeepTheirNamesInOrder) {
    const struct {
        PTypeInfo Type;
        std::vector<const char*> Names;
    } Cases[] = {
        {TypeInfo<TcxEditBorderStyle>(),
         {"ebsNone", "ebsSingle", "ebsThick", "ebsFlat", "ebs3D", "ebsUltraFlat"}},
        {TypeInfo<TcxEditButtonKind>(), {"bkEllipsis", "bkDown", "bkGlyph"}},
        {TypeInfo<TcxEditButtonStyle>(),
         {"btsDefault", "bts3D", "btsFlat", "btsSimple", "btsHotFlat", "btsUltraFlat"}},
        {TypeInfo<TcxEditButtonTransparency>(),
         {"ebtNone", "ebtInactive", "ebtAlways", "ebtHideInactive", "ebtHideUnselected"}},
        {TypeInfo<TcxEditPopupBorderStyle>(), {"epbsDefault", "epbsSingle", "epbsFrame3D", "epbsFlat"}},
        {TypeInfo<TcxEditVertAlignment>(), {"taTopJustify", "taBottomJustify", "taVCenter"}},
    };
    // The place in each list is the ordinal that must give that name. Inserting or swapping a
    // value shifts the ones after it and fails here.
    for (const auto& C : Cases)
        for (size_t I = 0; I < C.Names.size(); ++I)
            EXPECT_EQ(GetEnumName(C.Type, static_cast<Integer>(I)), C.Names[I]) << C.Type->Name << " " << I;
}

} // namespace
