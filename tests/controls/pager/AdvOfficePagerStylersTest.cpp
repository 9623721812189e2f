/*
 * Checks the styler that supplies pagers with their colours: which notification its changes send,
 * what each built-in style sets or leaves alone, and how a pager falls back to its internal
 * styler. Notifications are observed from the receiving end, by a pager that records the kind
 * number passed to StylerChanged. Style values are read directly from the appearance objects,
 * mostly against tables of expected colours. Theme changes, the style interface, streaming order
 * and the bounds checks of a small list class are covered too.
 */
#include "controls/pager/AdvOfficePagerStylers.h"

#include "PagerTestSupport.h"
#include "controls/GlowButtonAppearance.h"
#include "platform/rtl/TypInfo.h"

namespace {

struct TRecordingPager : TAdvOfficePager {
    using TAdvOfficePager::TAdvOfficePager;
    // One entry per notification, in order of arrival, so a comparison catches a repeated or
    // surplus message as well as a wrong kind.
    std::vector<Integer> Kinds;
    void StylerChanged(Integer Kind) override {
        Kinds.push_back(Kind);
        TAdvOfficePager::StylerChanged(Kind);
    }
};

class StylerTest : public PagerFixture {
protected:
    void SetUp() override {
        PagerFixture::SetUp();
        Styler = new TAdvOfficePagerOfficeStyler(Form);
        Pager = new TRecordingPager(Form);
        Pager->SetParent(Form);
        Pager->SetAdvOfficePagerStyler(Styler);
        // Clearing comes last, after the styler has been assigned, so whatever the set-up itself
        // sends is not counted against a test.
        Pager->Kinds.clear();
    }
    TAdvOfficePagerOfficeStyler* Styler = nullptr;
    TRecordingPager* Pager = nullptr;
};

TEST_F(StylerTest, ChangesReachThePagerByKind) {
    struct TCase {
        const char* Name;
        std::function<void(TAdvOfficePagerOfficeStyler*)> Change;
        std::vector<Integer> Kinds;
    };
    // The table fixes the kinds: 1 for tab colours and the row background, 2 for the page, 3 for
    // round edges, 4 for glow buttons, 5 for the tab font. The cases share one styler, so changes
    // add up from row to row, and the "unchanged" rows read the current value first. The first row
    // sends nothing because a new styler already has that style.
    const std::vector<TCase> Cases = {
        {"the same style", [](auto* S) { S->SetStyle(psOffice2003Blue); }, {}},
        {"a tab colour", [](auto* S) { S->GetTabAppearance()->SetColorHot(0x123456); }, {1}},
        {"the tab row background",
         [](auto* S) { S->GetTabAppearance()->GetBackGround()->SetColor(0x10); },
         {1}},
        {"the unchanged background colour",
         [](auto* S) {
             // Unlike the tab and page colours, the background reports a change even when it is
             // given the value it already holds.
             auto* B = S->GetTabAppearance()->GetBackGround();
             B->SetColor(B->GetColor());
         },
         {1}},
        {"the unchanged page colour",
         [](auto* S) { S->GetPageAppearance()->SetColor(S->GetPageAppearance()->GetColor()); },
         {}},
        {"the unchanged tab colour",
         [](auto* S) { S->GetTabAppearance()->SetColorHot(S->GetTabAppearance()->GetColorHot()); },
         {}},
        {"the font style",
         [](auto* S) { S->GetTabAppearance()->GetFont()->SetStyle(TFontStyles{fsBold}); },
         {5}},
        {"the page colour", [](auto* S) { S->GetPageAppearance()->SetColor(0x20); }, {2}},
        {"round edges, unchanged", [](auto* S) { S->SetRoundEdges(S->GetRoundEdges()); }, {3}},
        {"a glow-button colour", [](auto* S) { S->GetGlowButtonAppearance()->SetColor(0x30); }, {4}},
    };
    for (const TCase& C : Cases) {
        Pager->Kinds.clear();
        C.Change(Styler);
        EXPECT_EQ(Pager->Kinds, C.Kinds) << C.Name;
    }
}

TEST_F(StylerTest, CustomKeepsEveryColourAndStillSendsKindTwo) {
    Styler->SetStyle(psOffice2007Luna);
    TTabAppearance Before;
    // Copies the values before the switch; keeping only a pointer to the styler's appearance would
    // compare the object with itself.
    Before.Assign(Styler->GetTabAppearance());
    const TColor Page = Styler->GetPageAppearance()->GetColor();
    Pager->Kinds.clear();
    Styler->SetStyle(psCustom);
    // One notification is expected although no colour changes, so pagers are still told that the
    // style is different.
    EXPECT_EQ(Pager->Kinds, std::vector<Integer>{2});
    for (Integer I = 0; I < tcCount; ++I)
        EXPECT_EQ(Styler->GetTabAppearance()->GetColorValue(I), Before.GetColorValue(I)) << I;
    EXPECT_EQ(Styler->GetPageAppearance()->GetColor(), Page);
    // The colour loop does not reach gradient kinds, so one of them is checked separately.
    EXPECT_EQ(Styler->GetTabAppearance()->GetGradientHot(), ggRadial);
}

TEST_F(StylerTest, ANewStylerCarriesTheDefaultStyle) {
    auto* S = new TAdvOfficePagerOfficeStyler(Form);
    EXPECT_EQ(S->GetStyle(), psOffice2003Blue);
    EXPECT_EQ(S->GetTabAppearance()->GetBackGround()->GetColor(), TColor(0xE4AE88));
    EXPECT_EQ(S->GetTabAppearance()->GetColorSelected(), TColor(0xFCDCC4));
    EXPECT_EQ(S->GetTabAppearance()->GetShadowColor(), TColor(0xA3673F));
    EXPECT_EQ(S->GetPageAppearance()->GetColor(), TColor(0xFDEADA));
    EXPECT_EQ(S->GetPageAppearance()->GetBorderColor(), TColor(0xE3B28D));
    EXPECT_EQ(S->GetGlowButtonAppearance()->GetColorDown(), TColor(0x76AFF1));
    EXPECT_TRUE(S->GetRoundEdges());
    EXPECT_EQ(S->GetBlendFactor(), 50);
}

TEST_F(StylerTest, EveryStyleCarriesItsCharacteristicColours) {
    struct TCase {
        TOfficePagerStyle Style;
        TColor Bg, Selected, Hot, Text, Page, Border;
        bool Round;
        Integer Blend;
    };
    // Columns follow TCase: style, row background, selected tab, hot tab, text, page, page border,
    // round edges, blend factor.
    const TCase Cases[] = {
        {psOffice2003Blue, 0xE4AE88, 0xFCDCC4, 0xCCF4FF, 0x000000, 0xFDEADA, 0xE3B28D, true, 50},
        {psOffice2003Classic, 0xC9D1D5, 0xC9D1D5, 0xCCF4FF, 0x000000, 0xFFFFFF, 0x000000, true, 80},
        {psOffice2007Luna, 0xFFDBBF, 0xFEF6F0, 0xDDE5E4, 0x8B4215, 0xFAF1E9, 0xE3B28D, true, 50},
        {psOffice2007Obsidian, 0x535353, 0xEFEEED, 0x5B7078, 0xFFFFFF, 0xCFC6C1, 0xB4B0AE, true, 50},
        {psWindowsXP, clBtnFace, 0xEFD3C6, 0xEFD3C6, 0x000000, clBtnFace, 0x000000, false, 50},
        {psTerminal, clBtnFace, clHighlight, 0xC0C0C0, 0x000000, clBtnFace, 0x808080, false, 50},
        {psOffice2010Black, 0x919191, 0xC9C9C9, 0x949494, 0x000000, 0xBFBFBF, 0x6D6D6D, false, 50},
    };
    for (const TCase& C : Cases) {
        // Going through custom forces a real change of style. Without it the first row would ask
        // for the style the styler already has and would test only the constructor's values.
        Styler->SetStyle(psCustom);
        Styler->SetStyle(C.Style);
        TTabAppearance* T = Styler->GetTabAppearance();
        EXPECT_EQ(T->GetBackGround()->GetColor(), C.Bg) << C.Style;
        EXPECT_EQ(T->GetColorSelected(), C.Selected) << C.Style;
        EXPECT_EQ(T->GetColorHot(), C.Hot) << C.Style;
        EXPECT_EQ(T->GetTextColor(), C.Text) << C.Style;
        // Grey disabled text and no disabled border are the same for all seven styles in the
        // table, so they are not columns.
        EXPECT_EQ(T->GetTextColorDisabled(), TColor(0x808080)) << C.Style;
        EXPECT_EQ(T->GetBorderColorDisabled(), clNone) << C.Style;
        EXPECT_EQ(Styler->GetPageAppearance()->GetColor(), C.Page) << C.Style;
        EXPECT_EQ(Styler->GetPageAppearance()->GetBorderColor(), C.Border) << C.Style;
        EXPECT_EQ(Styler->GetRoundEdges(), C.Round) << C.Style;
        EXPECT_EQ(Styler->GetBlendFactor(), C.Blend) << C.Style;
    }
    // The loop ended on psOffice2010Black, so choosing the 2003 style next is a real change. It
    // leaves the direction as set here, whereas the Obsidian style sets it back to vertical.
    Styler->GetTabAppearance()->GetBackGround()->SetDirection(gdHorizontal);
    Styler->SetStyle(psOffice2003Blue);
    EXPECT_EQ(Styler->GetTabAppearance()->GetBackGround()->GetDirection(), gdHorizontal);
    Styler->SetStyle(psOffice2007Obsidian);
    EXPECT_EQ(Styler->GetTabAppearance()->GetBackGround()->GetDirection(), gdVertical);
    EXPECT_EQ(Styler->GetTabAppearance()->GetGradientMirrorHot(), ggRadial);
}

TEST_F(StylerTest, LaterStylesLeaveWhatTheirRowDoesNotSet) {
    Styler->SetStyle(psOffice2007Luna);
    // An odd marker colour: if it is still there after the next SetStyle, that style did not write
    // the property.
    Styler->GetTabAppearance()->SetHighLightColor(0x010203);
    Styler->GetTabAppearance()->SetColor(0x040506);
    Styler->SetStyle(psWindowsVista);
    EXPECT_EQ(Styler->GetTabAppearance()->GetHighLightColor(), TColor(0x010203));
    EXPECT_EQ(Styler->GetTabAppearance()->GetColor(), TColor(0x040506)) << "normal colours are never set";
    // Checked borders stay with the 2003 rows.
    Styler->GetGlowButtonAppearance()->SetBorderColorChecked(0x0A0B0C);
    Styler->SetStyle(psOffice2003Silver);
    EXPECT_EQ(Styler->GetGlowButtonAppearance()->GetBorderColorChecked(), TColor(0x0A0B0C));
    // The counterpart of the check above: this style does write the checked border, so the marker
    // must be gone.
    Styler->SetStyle(psOffice2007Luna);
    EXPECT_EQ(Styler->GetGlowButtonAppearance()->GetBorderColorChecked(), TColor(0x45667B));
}

// Makes Loaded callable from a test, which can then play the part of the form reader at the end of
// loading.
struct TLoadableStyler : TAdvOfficePagerOfficeStyler {
    using TAdvOfficePagerOfficeStyler::Loaded;
    using TAdvOfficePagerOfficeStyler::TAdvOfficePagerOfficeStyler;
};

TEST_F(StylerTest, AutoThemeAdaptWithoutVisualStylesPicksWindowsXP) {
    auto* S = new TLoadableStyler(Form);
    S->SetAutoThemeAdapt(true);
    S->Loaded();
    EXPECT_EQ(S->GetStyle(), psWindowsXP);
    S->SetStyle(psOffice2007Luna);
    // Perform delivers the message directly and returns when it has been handled, so no Pump is
    // needed before the style is read.
    S->GetNotifierWindow()->Perform(WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(S->GetStyle(), psWindowsXP);
    S->SetAutoThemeAdapt(false);
    S->SetStyle(psOffice2007Luna);
    // With the flag off, the same call must leave the chosen style alone.
    S->Loaded();
    EXPECT_EQ(S->GetStyle(), psOffice2007Luna);
}

TEST_F(StylerTest, TheStyleInterfaceSetsTheStyleByNumber) {
    IComponentStyle* Intf = nullptr;
    ASSERT_EQ(Styler->QueryInterface(IComponentStyle::IID(), reinterpret_cast<void**>(&Intf)), S_OK);
    // Pins the number 4 to the Luna style for callers that know only the interface.
    Intf->SetComponentStyle(4);
    EXPECT_EQ(Styler->GetStyle(), psOffice2007Luna);
}

TEST_F(StylerTest, APagerUsesItsInternalLunaStylerUntilOneIsAssigned) {
    auto* Plain = new TAdvOfficePager(Form);
    EXPECT_EQ(Plain->GetCurrentStyler(), Plain->GetInternalStyler());
    EXPECT_EQ(Plain->GetInternalStyler()->GetName(), "InternalStyler");
    EXPECT_EQ(Plain->GetCurrentStyler()->GetTabAppearance()->GetColorSelected(), TColor(0xFEF6F0));
    Plain->SetAdvOfficePagerStyler(Styler);
    EXPECT_EQ(Plain->GetCurrentStyler(), Styler);
    // The count is 2 because the fixture's own pager is attached to the same styler; detaching
    // Plain brings it back to 1.
    EXPECT_EQ(Styler->PagerCount(), 2);
    Plain->SetAdvOfficePagerStyler(nullptr);
    EXPECT_EQ(Styler->PagerCount(), 1);
    EXPECT_EQ(Plain->GetCurrentStyler(), Plain->GetInternalStyler());
}

TEST_F(StylerTest, AFreedStylerLeavesThePagerWithItsOwn) {
    Styler->Free();
    // The pager has to drop its pointer when the styler goes, or GetCurrentStyler would hand out a
    // destroyed object.
    EXPECT_EQ(Pager->GetAdvOfficePagerStyler(), nullptr);
    EXPECT_EQ(Pager->GetCurrentStyler(), Pager->GetInternalStyler());
}

TEST_F(StylerTest, TheStylerStreamsItsStyleFirst) {
    // Declaration order is stream order: the style, the theme flag, then the
    // appearances a form overrides after the style has set them.
    std::vector<std::string> Names;
    // Name and Tag are left out because they come from the component base class and say nothing
    // about the styler's own order.
    for (PPropInfo P : GetPropList(Styler))
        if (P->Name != "Name" && P->Name != "Tag") Names.push_back(P->Name);
    EXPECT_EQ(Names, (std::vector<std::string>{"Style", "AutoThemeAdapt", "PageAppearance", "TabAppearance",
                                               "GlowButtonAppearance"}));
}

TEST(DbgListTest, AccessBeyondTheEndRaises) {
    TDbgList L;
    int A = 0;
    L.Add(&A);
    EXPECT_EQ(L.GetItemsEx(0), &A);
    // The list holds one item, so 1 is the first index past the end and -1 the first one below the
    // start.
    for (Integer Bad : {1, -1}) {
        try {
            L.GetItemsEx(Bad);
            // Reached only if no exception was raised. It records the failure and lets the loop go
            // on to the remaining accesses.
            ADD_FAILURE() << "read " << Bad;
        } catch (const Exception& E) {
            EXPECT_EQ(E.GetMessage(), "Index out of bounds in list read access");
        }
        try {
            L.SetItemsEx(Bad, nullptr);
            ADD_FAILURE() << "write " << Bad;
        } catch (const Exception& E) {
            EXPECT_EQ(E.GetMessage(), "Index out of bounds in list write access");
        }
    }
}

} // namespace
