/*
 * Checks the native painter against a scripted theme library. Script describes margins, part sizes
 * and colours by class, part and state; TTestThemeLibrary serves them and logs the theme calls,
 * and the tests compare that log, the recorded surface output or single pixels with what is
 * expected. With no library, or with a class that cannot be opened, the same painter calls must
 * give the standard look. XP and Standard return class references, so no painter object is
 * created.
 */
#include "ui/foundation/cxWinXPLookAndFeelPainter.h"

#include "ui/foundation/dxThemeManager.h"

#include "PainterTestSupport.h"
#include "TestThemeSupport.h"

#include <gtest/gtest.h>

namespace {

const TcxWinXPLookAndFeelPainterMeta* XP() {
    return TcxWinXPLookAndFeelPainter::ClassRef();
}
TcxLookAndFeelPainterClass Standard() {
    return TcxStandardLookAndFeelPainter::ClassRef();
}

// The values differ by state and part, so a result can be traced to its entry: BUTTON part 1 has a
// margin of 3 in state 1 and 4 in state 2, and these return as the normal and hot button borders.
// An absent entry matters too, since a pressed button has no margins here and gets a border of 0.
TThemeScript Script() {
    TThemeScript S;
    S.Margins[{"BUTTON", 1, 1}] = TRect{3, 3, 3, 3};
    S.Margins[{"BUTTON", 1, 2}] = TRect{4, 4, 4, 4};
    S.Margins[{"HEADER", 1, 1}] = TRect{2, 4, 2, 2};
    S.Margins[{"TOOLTIP", 1, 1}] = TRect{5, 5, 5, 5};
    S.Margins[{"TAB", 9, 0}] = TRect{1, 1, 3, 2};
    S.PartSizes[{"TREEVIEW", 2, 2}] = TSize{9, 9};
    S.PartSizes[{"WINDOW", 19, 1}] = TSize{13, 13};
    S.PartSizes[{"BUTTON", 3, 5}] = TSize{14, 14};
    S.PartSizes[{"BUTTON", 2, 5}] = TSize{12, 12};
    S.PartSizes[{"EXPLORERBAR", 3, 1}] = TSize{18, 17};
    S.PartSizes[{"EXPLORERBAR", 7, 1}] = TSize{19, 19};
    S.Colors[{"BUTTON", 1, 2, 3802}] = RGB(1, 2, 3);
    S.Colors[{"BUTTON", 1, 1, TMT_TEXTCOLOR}] = RGB(4, 5, 6);
    // Makes the group border one larger: the margin of 3 becomes 4 on each side.
    S.PartiallyTransparent.insert({"BUTTON", 1, 1});
    return S;
}

TEST(cxWinXPLookAndFeelPainter, WithTheThemeClosedItIsTheStandardPainter) {
    // Has to come first, because other tests install a library and the painter's answers depend on
    // that shared state.
    RestartThemesWithoutLibrary();
    TPaintSurface S;
    EXPECT_EQ(XP()->GetLookAndFeelStyle(), lfsNative);
    EXPECT_EQ(XP()->GetPlusGlyphColor(), clNavy);
    EXPECT_EQ(XP()->GetBorderSize(), 2);
    EXPECT_EQ(XP()->GetCheckBorderSize(), 2);
    EXPECT_EQ(XP()->GetExpandButtonSize(), 12);
    EXPECT_EQ(XP()->GetSmallExpandButtonSize(), 9);
    EXPECT_EQ(XP()->GetButtonBorderSize(cxbsNormal), 2);
    EXPECT_EQ(XP()->GetButtonBorderSize(cxbsDefault), 3);
    EXPECT_EQ(XP()->GetButtonColor(cxbsHot), clBtnFace);
    EXPECT_EQ(XP()->GetHeaderBorderSize(), 1);
    EXPECT_EQ(XP()->GetFooterCellBorderSize(), 1);
    EXPECT_EQ(XP()->GetFilterCloseButtonSize(), (TSize{16, 14}));
    EXPECT_EQ(XP()->GetFilterActivateButtonSize(), (TSize{13, 13}));
    EXPECT_FALSE(XP()->IsDrawTabImplemented(false));
    EXPECT_EQ(XP()->GetButtonFocusRect(&S.Canvas, TRect{0, 0, 20, 20}), (TRect{4, 4, 16, 16}));
    // No theme to ask: the standard sizes rather than a call through nothing.
    EXPECT_EQ(XP()->GetButtonGroupBorderSizes(2, 0), (TRect{2, 2, 2, 2}));
    XP()->DrawRadioButton(&S.Canvas, 0, 0, cxbsNormal, true, false, clDefault);
    auto Images = S.OfKind(cpkImage);
    ASSERT_EQ(Images.size(), 1u);
    EXPECT_EQ(Images[0].Index, 4 + 8) << "the standard look's checked normal image";
    // Drawing goes to the standard painter.
    TPaintSurface A(40, 40), B(40, 40);
    XP()->DrawButton(&A.Canvas, TRect{0, 0, 30, 20}, "", cxbsPressed);
    Standard()->DrawButton(&B.Canvas, TRect{0, 0, 30, 20}, "", cxbsPressed);
    // Compares just the 30 by 20 rectangle that was drawn and stops at the first differing pixel,
    // which the message names.
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 30; ++X) ASSERT_EQ(A.Pixel(X, Y), B.Pixel(X, Y)) << X << "," << Y;
}

TEST(cxWinXPLookAndFeelPainter, SizesFromTheTheme) {
    TTestThemeLibrary Themes(Script());
    EXPECT_EQ(XP()->GetBorderSize(), 1);
    EXPECT_EQ(XP()->GetCheckBorderSize(), 0);
    EXPECT_EQ(XP()->GetExpandButtonSize(), 9);
    EXPECT_EQ(XP()->GetSmallExpandButtonSize(), 9);
    EXPECT_EQ(XP()->GetButtonBorderSize(cxbsNormal), 3);
    EXPECT_EQ(XP()->GetButtonBorderSize(cxbsHot), 4);
    EXPECT_EQ(XP()->GetButtonBorderSize(cxbsPressed), 0) << "no margins scripted: what the failed call leaves";
    EXPECT_EQ(XP()->GetHeaderBorderSize(), 3);
    EXPECT_EQ(XP()->GetFooterCellBorderSize(), 5);
    EXPECT_EQ(XP()->GetFilterCloseButtonSize(), (TSize{17, 17}));
    EXPECT_EQ(XP()->GetFilterActivateButtonSize(), (TSize{14, 14}));
    EXPECT_EQ(XP()->GetAutoHideButtonSize(), (TSize{18, 17}));
    EXPECT_EQ(XP()->GetGroupChevronButtonSize(), 19);
    EXPECT_EQ(XP()->GetButtonGroupBorderSizes(3, 1), (TRect{4, 4, 4, 4})) << "plus 1: partially transparent";
    EXPECT_EQ(XP()->GetButtonColor(cxbsHot), static_cast<TColor>(RGB(1, 2, 3)));
    // No colour is scripted for the normal state with this property, so the system colour is the
    // fallback; the hot state above has one.
    EXPECT_EQ(XP()->GetButtonColor(cxbsNormal), clBtnFace);
    EXPECT_EQ(XP()->GetButtonSymbolColor(cxbsNormal), static_cast<TColor>(RGB(4, 5, 6)));
    EXPECT_EQ(XP()->GetButtonSymbolColor(cxbsDisabled), clBtnShadow);
    EXPECT_TRUE(XP()->IsDrawTabImplemented(true));
    EXPECT_TRUE(XP()->HasTabHotTracking(false));
    for (const TThemeCall& C : Themes.CallsOf("GetThemePartSize")) EXPECT_EQ(C.Flags, static_cast<DWORD>(TS_TRUE));
    TPaintSurface S;
    EXPECT_EQ(XP()->GetButtonFocusRect(&S.Canvas, TRect{0, 0, 20, 20}), (TRect{3, 3, 17, 17}));
    EXPECT_TRUE(XP()->HitTestGroupChevronButton(TRect{0, 0, 20, 20}, TPoint{10, 10}));
    EXPECT_FALSE(XP()->HitTestGroupChevronButton(TRect{0, 0, 20, 20}, TPoint{0, 0}));
}

TEST(cxWinXPLookAndFeelPainter, StateTables) {
    TTestThemeLibrary Themes(Script());
    TPaintSurface S;
    struct TCase {
        const char* Name;
        std::function<void()> Draw;
        std::string Class;
        int Part, State;
    };
    const TRect R{0, 0, 20, 16};
    // The numbers follow two patterns. Check boxes and radio buttons count four states, normal,
    // hot, pressed and disabled, and add 4 when checked: pressed and checked is 3 + 4 = 7,
    // disabled and checked 4 + 4 = 8. Scroll arrows use blocks of four per direction: up starts at
    // 0, so disabled is 4, and right starts at 12, so hot is 12 + 2 = 14. The header, the pin and
    // the group expand button use state 1 when disabled.
    const TCase Cases[] = {
        {"push button, default", [&] { XP()->DrawButton(&S.Canvas, R, "", cxbsDefault, true, clRed, clRed); }, "BUTTON", 1, 5},
        {"check box default checked", [&] { XP()->DrawCheckMarkBox(&S.Canvas, R, cxbsDefault, true, clRed); }, "BUTTON", 3, 5},
        {"check box hot unchecked", [&] { XP()->DrawCheckMarkBox(&S.Canvas, R, cxbsHot, false, clRed); }, "BUTTON", 3, 2},
        {"check box disabled checked", [&] { XP()->DrawCheckButton(&S.Canvas, R, cxbsDisabled, true); }, "BUTTON", 3, 8},
        {"radio pressed checked", [&] { XP()->DrawRadioButton(&S.Canvas, 0, 0, cxbsPressed, true, false, clDefault); }, "BUTTON", 2, 7},
        {"header disabled", [&] { XP()->DrawHeader(&S.Canvas, R, R, {}, cxBordersAll, cxbsDisabled, taLeftJustify, vaTop, false, false, "", nullptr, clBlack, clRed); }, "HEADER", 1, 1},
        {"small close hot", [&] { XP()->DrawFilterCloseButton(&S.Canvas, R, cxbsHot); }, "WINDOW", 19, 2},
        {"drop-down disabled", [&] { XP()->DrawFilterDropDownButton(&S.Canvas, R, cxbsDisabled, true); }, "COMBOBOX", 1, 4},
        {"tree glyph opened", [&] { XP()->DrawTreeExpandButton(&S.Canvas, R, true, clRed); }, "TREEVIEW", 2, 2},
        {"small expand closed", [&] { XP()->DrawSmallExpandButton(&S.Canvas, R, false, clRed, clRed); }, "TREEVIEW", 2, 1},
        {"group collapse pressed", [&] { XP()->DrawGroupChevronButton(&S.Canvas, R, true, cxbsPressed); }, "EXPLORERBAR", 6, 3},
        {"group expand disabled", [&] { XP()->DrawGroupChevronButton(&S.Canvas, R, false, cxbsDisabled); }, "EXPLORERBAR", 7, 1},
        {"scroll arrow right hot", [&] { XP()->DrawScrollBarPart(&S.Canvas, true, R, sbpLineDown, cxbsHot); }, "SCROLLBAR", 1, 14},
        {"scroll arrow up disabled", [&] { XP()->DrawScrollBarArrow(&S.Canvas, R, cxbsDisabled, adUp, false); }, "SCROLLBAR", 1, 4},
        {"disabled thumb is drawn", [&] { XP()->DrawScrollBarPart(&S.Canvas, false, R, sbpThumb, cxbsDisabled); }, "SCROLLBAR", 3, 4},
        {"horizontal page down pressed", [&] { XP()->DrawScrollBarPart(&S.Canvas, true, R, sbpPageDown, cxbsPressed); }, "SCROLLBAR", 5, 3},
        {"vertical page up", [&] { XP()->DrawScrollBarPart(&S.Canvas, false, R, sbpPageUp, cxbsNormal); }, "SCROLLBAR", 6, 1},
        {"tooltip footer cell", [&] { XP()->DrawFooterCell(&S.Canvas, R, taLeftJustify, vaTop, false, "", nullptr, clBlack, clRed); }, "TOOLTIP", 1, 1},
        {"list view border", [&] { XP()->DrawControlBorder(&S.Canvas, R); }, "LISTVIEW", 5, 0},
        {"plus button hot", [&] { XP()->DrawPlusButton(&S.Canvas, R, cxbsHot); }, "BUTTON", 1, 2},
        {"pin disabled", [&] { XP()->DrawAutoHideButton(&S.Canvas, R, cxbsDisabled, true, clRed); }, "EXPLORERBAR", 3, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The log is shared by all cases, so without this Calls[0] would still be the first case's
        // call.
        Themes.Calls().clear();
        C.Draw();
        auto Calls = Themes.CallsOf("DrawThemeBackground");
        ASSERT_FALSE(Calls.empty());
        // Only the first background call is compared, since a draw may add others on top, as the
        // scroll thumb does with its gripper.
        EXPECT_EQ(Calls[0].Class, C.Class);
        EXPECT_EQ(Calls[0].Part, C.Part);
        EXPECT_EQ(Calls[0].State, C.State);
    }
    Themes.Calls().clear();
    // In the normal state the horizontal thumb is part 2, where the table above shows part 3 for
    // the vertical one, and the gripper follows as a second call.
    XP()->DrawScrollBarPart(&S.Canvas, true, R, sbpThumb, cxbsNormal);
    auto Calls = Themes.CallsOf("DrawThemeBackground");
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].Part, 2);
    EXPECT_EQ(Calls[1].Part, 8) << "the gripper";
    EXPECT_EQ(Calls[1].State, 0);
}

TEST(cxWinXPLookAndFeelPainter, ButtonAndHeaderText) {
    TTestThemeLibrary Themes(Script());
    TPaintSurface S;
    XP()->DrawButton(&S.Canvas, TRect{0, 0, 50, 20}, "&Ok", cxbsHot, true, clRed, clRed);
    auto Texts = Themes.CallsOf("DrawThemeText");
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0].Text, "&Ok");
    EXPECT_EQ(Texts[0].Flags, 37u);
    EXPECT_EQ(Texts[0].State, 2);
    EXPECT_TRUE(S.OfKind(cpkFillRect).empty()) << "Color is ignored";
    Themes.Calls().clear();
    // A pressed header shifts its text by one pixel right and down: the text rectangle 2, 2, 48,
    // 18 arrives as 3, 3, 49, 19.
    XP()->DrawHeader(&S.Canvas, TRect{0, 0, 50, 20}, TRect{2, 2, 48, 18}, {}, cxBordersAll, cxbsPressed, taRightJustify,
                     vaCenter, false, true, "Name", nullptr, clBlack, clRed);
    Texts = Themes.CallsOf("DrawThemeText");
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0].R, (TRect{3, 3, 49, 19})) << "moved when pressed";
    EXPECT_EQ(Texts[0].Flags, static_cast<DWORD>(0x2800 | 2 | 4 | 0x20 | 0x8000));
    EXPECT_EQ(Texts[0].State, 3);
    Themes.Calls().clear();
    XP()->DrawFooterFrame(&S.Canvas, TRect{0, 0, 50, 20});
    auto Edges = Themes.CallsOf("DrawThemeEdge");
    ASSERT_EQ(Edges.size(), 1u);
    EXPECT_EQ(Edges[0].Class, "EDIT");
    EXPECT_EQ(Edges[0].Flags, static_cast<DWORD>(4 * 0x100 + 15));
}

TEST(cxWinXPLookAndFeelPainter, Tabs) {
    TTestThemeLibrary Themes(Script());
    TPaintSurface S(100, 100, clWhite);
    // The selected tab grows past its rectangle: left 10 becomes 8, right 60 becomes 62 and bottom
    // 30 becomes 31. Its text uses the same width but ends at 29.
    XP()->DrawTab(&S.Canvas, TRect{10, 10, 60, 30}, TcxBorders{}, "Tab", cxbsPressed, false, nullptr, clBlack,
                  clBtnFace);
    auto Calls = Themes.CallsOf("DrawThemeBackground");
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].R, (TRect{8, 10, 62, 31}));
    EXPECT_EQ(Calls[0].State, 3);
    EXPECT_EQ(Calls[0].Flags, 1u) << "clipped to the tab";
    auto Texts = Themes.CallsOf("DrawThemeText");
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0].R, (TRect{8, 10, 62, 29}));
    // A vertical tab is drawn turned through a bitmap.
    Themes.Calls().clear();
    S.Clear(clWhite);
    // This tab is 20 wide and 50 high, so the theme is asked for a 50 by 20 image, which is then
    // turned into place.
    XP()->DrawTab(&S.Canvas, TRect{10, 10, 30, 60}, cxBordersAll, "", cxbsNormal, true, nullptr, clBlack, clBtnFace);
    Calls = Themes.CallsOf("DrawThemeBackground");
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].R, (TRect{0, 0, 50, 20})) << "width and height swapped at the origin";
    const COLORREF Tab = RGB(0x40 + 1, 0x80, 0xC0 + 1);
    // The right side is exclusive, so column 29 is the last of the rectangle and 28 the last one
    // painted; column 35 lies outside.
    EXPECT_EQ(S.Pixel(15, 50), Tab);
    EXPECT_EQ(S.Pixel(28, 15), Tab);
    EXPECT_EQ(S.Pixel(29, 15), RGB(255, 255, 255)) << "the unselected tab's far edge stays";
    EXPECT_EQ(S.Pixel(35, 15), RGB(255, 255, 255));
    // The strip: only the pane's edge along it.
    Themes.Calls().clear();
    // The pane is requested 2 wider and 10 taller than the 80 by 4 strip, which leaves its far
    // edges outside.
    XP()->DrawTabStripBackground(&S.Canvas, TRect{0, 0, 80, 4}, cxBordersAll, false);
    Calls = Themes.CallsOf("DrawThemeBackground");
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].R, (TRect{0, 0, 82, 14}));
}

TEST(cxWinXPLookAndFeelPainter, AThemeGoneWhileRunningFallsBack) {
    TThemeScript Sc = Script();
    // One class fails to open while the library and the other classes still work, so the fallback
    // has to be decided for each class and not once for all.
    Sc.Classes.erase("HEADER");
    TTestThemeLibrary Themes(Sc);
    EXPECT_EQ(XP()->GetHeaderBorderSize(), 1);
    TPaintSurface S;
    XP()->DrawHeader(&S.Canvas, TRect{0, 0, 20, 10}, TRect{0, 0, 20, 10}, {}, cxBordersAll, cxbsNormal, taLeftJustify,
                     vaTop, false, false, "", nullptr, clBlack, clRed);
    EXPECT_TRUE(Themes.CallsOf("DrawThemeBackground").empty());
    EXPECT_FALSE(S.OfKind(cpkFillRect).empty()) << "the standard frame and fill";
}

TEST(cxWinXPLookAndFeelPainter, BitmapTurns) {
    TBitmap B(3, 2);
    B.SetPixelFormat(pf32bit);
    const TColor Colors[2][3] = {{clRed, clLime, clBlue}, {clYellow, clAqua, clFuchsia}};
    for (int Y = 0; Y < 2; ++Y)
        for (int X = 0; X < 3; ++X) B.GetCanvas()->SetPixel(X, Y, Colors[Y][X]);
    TBitmap T;
    // A copy is turned, because the second half needs the bitmap in its original layout.
    T.Assign(&B);
    TransposeBitmap(&T);
    ASSERT_EQ(T.GetWidth(), 2);
    ASSERT_EQ(T.GetHeight(), 3);
    // Transposing swaps the coordinates: yellow at 0, 1 goes to 1, 0 and blue at 2, 0 goes to 0,
    // 2. The mask leaves out the top byte, which is no part of the colour.
    EXPECT_EQ(T.PixelAt(1, 0) & 0xFFFFFF, ColorToRGB(clYellow) & 0xFFFFFF);
    EXPECT_EQ(T.PixelAt(0, 2) & 0xFFFFFF, ColorToRGB(clBlue) & 0xFFFFFF);
    RotatePinBitmap(&B);
    ASSERT_EQ(B.GetWidth(), 2);
    ASSERT_EQ(B.GetHeight(), 3);
    // The top edge becomes the left edge, read upwards.
    EXPECT_EQ(B.PixelAt(0, 2) & 0xFFFFFF, ColorToRGB(clRed) & 0xFFFFFF);
    // A pixel at x, y goes to y, 2 - x: blue at 2, 0 lands on 0, 0 and fuchsia at 2, 1 on 1, 0.
    EXPECT_EQ(B.PixelAt(0, 0) & 0xFFFFFF, ColorToRGB(clBlue) & 0xFFFFFF);
    EXPECT_EQ(B.PixelAt(1, 0) & 0xFFFFFF, ColorToRGB(clFuchsia) & 0xFFFFFF);
}

} // namespace
