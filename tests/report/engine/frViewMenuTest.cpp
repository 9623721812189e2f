// The objects' items of the designer's context menu: which items each kind
// of object adds, in which order and state, and what a click changes.
#include "report/engine/frView.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/frBandView.h"
#include "report/engine/frControl.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frPictureView.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/Menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A designer window standing open on one page, counting its change brackets.
class TMenuDesigner : public TfrReportDesigner {
public:
    // Registers itself as the global designer, which is where a menu click looks for the page and
    // its selected objects.
    TMenuDesigner() : TfrReportDesigner(true) { frDesigner = this; }
    ~TMenuDesigner() override {
        // Clears the global only while it still points here, so a designer registered later is
        // left alone.
        if (frDesigner == this) frDesigner = nullptr;
    }
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void BeforeChange() override { ++Before; }
    void AfterChange() override { ++After; }
    void RedrawPage() override {}
    void SelectObject(const AnsiString&) override {}
    AnsiString InsertDBField() override { return ""; }
    AnsiString InsertExpression() override { return ""; }
    // How often each bracket was called. One click counts once, however many objects it changes.
    int Before = 0, After = 0;
};

// The menu as text: captions, "-" for a separator, "[x]" checked, "(off)"
// disabled.
std::vector<std::string> Shown(TPopupMenu& Menu) {
    std::vector<std::string> Result;
    for (Integer I = 0; I < Menu.GetItems()->GetCount(); ++I) {
        TMenuItem* Item = Menu.GetItems()->GetItem(I);
        std::string S = Item->GetCaption();
        // The marks come in a fixed order, checked before disabled, so the expected strings can be
        // written out in full.
        if (Item->GetChecked()) S += " [x]";
        if (!Item->GetEnabled()) S += " (off)";
        Result.push_back(S);
    }
    return Result;
}

// Uses a new menu for each call, because DefinePopupMenu appends to what is already there. Only
// the texts outlive the menu.
std::vector<std::string> MenuOf(TfrView& View) {
    TPopupMenu Menu(nullptr);
    View.DefinePopupMenu(&Menu);
    return Shown(Menu);
}

class ObjectMenus : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        // The page is created after the base fixture has set up the report globals.
        Page = std::make_unique<TfrPage>(9, 0, 0, 0, 0xFFFF);
    }
    void TearDown() override {
        for (TfrView* V : Page->Objects)
            V->Selected = 0;
        Page->Objects.clear(); // the test's objects live on its stack
        Page.reset();
        ReportGlobals::TearDown();
    }
    std::unique_ptr<TfrPage> Page;
};

using Items = std::vector<std::string>;

} // namespace

TEST_F(ObjectMenus, TheBaseAddsASeparatorAndStretched) {
    TfrLineView Line;
    // Sets the flags outright, so that the check mark depends on nothing the constructor chose.
    Line.Flags = 0;
    EXPECT_EQ(MenuOf(Line), (Items{"-", "Stretched"}));
    Line.Flags = flStretched;
    EXPECT_EQ(MenuOf(Line), (Items{"-", "Stretched [x]"}));
}

TEST_F(ObjectMenus, EachKindAddsItsOwnItems) {
    TfrMemoView Memo;
    // Three flags give three check marks. The order matters as well: the memo's commands come
    // first, then the base's separator and "Stretched", then the memo's own check items.
    Memo.Flags = flStretched | flTextOnly | flUnderlines;
    EXPECT_EQ(MenuOf(Memo), (Items{"Variable format...", "Font...", "Clear contents", "-", "Stretched [x]",
                                   "Word wrap", "Auto size", "Text only [x]", "Suppress repeated values",
                                   "Hide zeros", "Underlines [x]"}));

    TfrPictureView Picture;
    // The ratio flag is set, yet its item shows no check mark and is disabled as long as the
    // picture is not stretched. With flStretched below the same flag shows as checked.
    Picture.Flags = flPictCenter | flPictRatio; // not stretched
    EXPECT_EQ(MenuOf(Picture), (Items{"-", "Stretched", "Center picture [x]", "Keep aspect ratio (off)"}));
    Picture.Flags = flStretched | flPictRatio;
    EXPECT_EQ(MenuOf(Picture), (Items{"-", "Stretched [x]", "Center picture", "Keep aspect ratio [x]"}));

    TfrSubReportView Sub;
    // These two kinds leave out even the base's separator and "Stretched".
    EXPECT_TRUE(MenuOf(Sub).empty());
    TfrControl Control;
    EXPECT_TRUE(MenuOf(Control).empty());
}

TEST_F(ObjectMenus, ABandsItemsFollowItsType) {
    struct Case {
        Byte Type;
        Items Menu;
    };
    // Menus shared by several band types. Only "Alone" has no separator and no "Stretched", as
    // nothing but the child band item applies.
    const Items Header = {"-", "Stretched", "Breaked", "Show on all pages", "Print childs if invisible"},
                Data = {"-", "Stretched", "Force new page", "Print if detail empty", "Breaked",
                        "Print childs if invisible"},
                Paged = {"-", "Stretched", "Force new page", "Breaked", "Print childs if invisible"},
                Alone = {"Print childs if invisible"};
    // Every type but the page footer ends with "Print childs if invisible", including btNone.
    const Case Cases[] = {
        {btReportTitle, Paged},
        {btReportSummary, Paged},
        {btPageHeader, {"-", "Stretched", "On first page", "Print childs if invisible"}},
        {btPageFooter, {"-", "On first page", "On last page"}},
        {btMasterHeader, Header},
        {btMasterData, Data},
        {btMasterFooter, Paged},
        {btDetailHeader, Header},
        {btDetailData, Data},
        {btDetailFooter, Paged},
        {btSubDetailHeader, Header},
        {btSubDetailData, Paged}, // printed if empty is for master and detail data only
        {btSubDetailFooter, Paged},
        {btOverlay, Alone},
        {btColumnHeader, Alone},
        {btColumnFooter, Alone},
        {btGroupHeader,
         {"-", "Stretched", "Force new page", "Breaked", "Show on all pages", "Print childs if invisible"}},
        {btGroupFooter, {"-", "Stretched", "Breaked", "Print childs if invisible"}},
        {btCrossHeader, {"-", "Stretched", "Show on all pages", "Print childs if invisible"}},
        {btCrossData, Alone},
        {btCrossFooter, Alone},
        {btChild, {"-", "Stretched", "Breaked", "Print childs if invisible"}},
        {btNone, Alone},
    };
    for (const Case& C : Cases) {
        // A new band for each type, with its flags cleared after the type is set, so the expected
        // items carry no check marks.
        TfrBandView Band;
        Band.SetBandType(C.Type);
        Band.Flags = 0;
        // Cast to int, since a Byte would be printed as a character in the failure message.
        EXPECT_EQ(MenuOf(Band), C.Menu) << int(C.Type);
    }
}

TEST_F(ObjectMenus, ACheckItemChangesEverySelectedObjectThatMayBeModified) {
    TMenuDesigner Designer;
    // The click goes through the objects of the designer's page, so the page must be assigned
    // before the menu is used.
    Designer.Page = Page.get();
    TfrMemoView A, B, C, D;
    for (TfrMemoView* M : {&A, &B, &C, &D}) {
        M->Flags = 0;
        Page->Objects.push_back(M);
    }
    // A and B may change, C is selected but locked, and D is left unselected: one object or more
    // for each way the click can go.
    A.Selected = B.Selected = C.Selected = 1;
    C.Restrictions = frrfDontModify;
    TPopupMenu Menu(nullptr);
    // The menu is built from A alone, yet its items act on the whole selection.
    A.DefinePopupMenu(&Menu);
    TMenuItem* WordWrap = Menu.GetItems()->Find("Word wrap");
    ASSERT_NE(WordWrap, nullptr);
    WordWrap->Click();
    EXPECT_TRUE(WordWrap->GetChecked());
    EXPECT_EQ(A.Flags, flWordWrap);
    EXPECT_EQ(B.Flags, flWordWrap);
    EXPECT_EQ(C.Flags, 0) << "may not be modified";
    EXPECT_EQ(D.Flags, 0) << "not selected";
    // One pair of calls surrounds the change of all objects together, not one pair for each
    // object.
    EXPECT_EQ(Designer.Before, 1);
    EXPECT_EQ(Designer.After, 1);
    // A second click takes the flag away again, so the item works as a switch.
    WordWrap->Click();
    EXPECT_EQ(A.Flags, 0);

    // Clearing the contents spares an object whose contents may not be edited.
    A.Memo->SetText("[Total]");
    B.Memo->SetText("Keep");
    // This restriction protects the contents, while frrfDontModify above guards the flags.
    B.Restrictions = frrfDontEditContents;
    A.Script->SetText("x := 1");
    Menu.GetItems()->Find("Clear contents")->Click();
    EXPECT_EQ(A.Memo->GetCount(), 0);
    EXPECT_EQ(A.Script->GetCount(), 0);
    // GetText ends every line with a line break, so the untouched "Keep" comes back with one.
    EXPECT_EQ(B.Memo->GetText(), "Keep\r\n");
    // Two clicks on "Word wrap" and one on "Clear contents" make three.
    EXPECT_EQ(Designer.Before, 3);
}

TEST_F(ObjectMenus, ABandsOwnItemsChangeOnlyThatBand) {
    TMenuDesigner Designer;
    Designer.Page = Page.get();
    TfrBandView Header, Other;
    Header.SetBandType(btPageHeader);
    Other.SetBandType(btPageHeader);
    Header.Flags = Other.Flags = 0;
    Page->Objects = {&Header, &Other};
    // Both bands are selected, so it is the kind of item, not the selection, that keeps the other
    // band unchanged.
    Header.Selected = Other.Selected = 1;
    TPopupMenu Menu(nullptr);
    Header.DefinePopupMenu(&Menu);
    Menu.GetItems()->Find("On first page")->Click();
    // "On first page" is one of the band's own items and sets the flag only on the band that built
    // the menu.
    EXPECT_EQ(Header.Flags, flBandOnFirstPage);
    EXPECT_EQ(Other.Flags, 0);
    Menu.GetItems()->Find("Stretched")->Click();
    EXPECT_EQ(Other.Flags, flStretched) << "the base's item reaches every selected object";

    // Set after the menu was built: the restriction is checked at the click, not when the items
    // are created.
    Header.Restrictions = frrfDontModify;
    Menu.GetItems()->Find("Print childs if invisible")->Click();
    EXPECT_FALSE(Header.Flags & flBandPrintChildIfInvisible);
}

TEST_F(ObjectMenus, WithoutADesignerAClickChangesTheObjectItself) {
    TfrMemoView Memo;
    Memo.Flags = 0;
    TPopupMenu Menu(nullptr);
    Memo.DefinePopupMenu(&Menu);
    // With no designer registered there is no selection to go through, so the click falls back to
    // the object that built the menu. This relies on earlier tests having cleared frDesigner,
    // which the destructor of TMenuDesigner does.
    Menu.GetItems()->Find("Hide zeros")->Click();
    EXPECT_EQ(Memo.Flags, flHideZeros);
}
