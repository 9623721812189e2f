/*
 * Exercises tab painting in two ways: by recording which tabs DrawTab is called for, and by
 * reading pixels back from the window. A typical pixel test gives the pager a styler with plain
 * known colours, pumps messages so that layout and painting happen, and then samples points worked
 * out from GetTabRect, since positions are known only after the pump. Colours are COLORREF values
 * with red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue. The state tests then move
 * the mouse, press a button or set the focus, pump again and sample the same points.
 */
#include "controls/pager/AdvOfficePager.h"

#include "PagerTestSupport.h"
#include "controls/pager/AdvOfficePagerStylers.h"

namespace {

struct TTracingPager : TAdvOfficePager {
    using TAdvOfficePager::TAdvOfficePager;
    // Grows with every paint, so a test clears it right before the Repaint it wants to examine;
    // otherwise paints from the earlier Pump would be counted too.
    std::vector<Integer> Drawn;
    // The index is recorded before the base class runs, so a tab that ends up drawing nothing
    // still appears in the list.
    void DrawTab(TCanvas* Canvas, Integer Index) override {
        Drawn.push_back(Index);
        TAdvOfficePager::DrawTab(Canvas, Index);
    }
};

class PagerPaintTest : public PagerFixture {
protected:
    // Builds the pager by hand because the recording subclass is needed. Form owns the pager and
    // its pages, so tests do not delete them. Page 0 is fetched unconditionally at the end, so
    // callers pass a Count of at least one.
    TTracingPager* Tracing(Integer Count) {
        auto* P = new TTracingPager(Form);
        P->SetParent(Form);
        P->SetBounds(4, 30, 741, 197);
        P->GetTabSettings()->SetHeight(48);
        for (Integer I = 0; I < Count; ++I) {
            auto* Page = new TAdvOfficePage(Form);
            Page->SetCaption("Tab " + std::to_string(I));
            Page->SetAdvOfficePager(P);
        }
        P->SetActivePage(P->GetPage(0));
        return P;
    }
    // A point of tab Index clear of its image and text.
    TPoint Blank(TAdvOfficePager* P, Integer Index) {
        TRect R = P->GetTabRect(Index);
        // For a tab whose right edge is 100 and top is 5 this gives the point (96, 15).
        return {R.Right - 4, R.Top + 10};
    }
};

TEST_F(PagerPaintTest, TheSelectedTabIsDrawnAfterEachNeighbour) {
    TTracingPager* P = Tracing(4);
    P->SetActivePage(P->GetPage(2));
    Pump();
    P->Drawn.clear();
    P->Repaint();
    // Tabs are drawn in index order, and the selected tab 2 is drawn once more after each tab
    // beside it: 0, then 1 followed by 2, then 2 in its own turn, then 3 followed by 2. The
    // repeats keep the selected tab on top where neighbours overlap it.
    EXPECT_EQ(P->Drawn, (std::vector<Integer>{0, 1, 2, 2, 3, 2}));
    // A hidden neighbour passes the role on.
    P->GetPage(1)->SetTabVisible(false);
    Pump();
    P->Drawn.clear();
    P->Repaint();
    // With tab 1 hidden, tab 0 becomes the left neighbour, so the extra 2 now follows 0. Index 1
    // is still passed to DrawTab and therefore still shows up in the list.
    EXPECT_EQ(P->Drawn, (std::vector<Integer>{0, 2, 1, 2, 3, 2}))
        << "tab 1 has no rectangle and draws nothing";
}

TEST_F(PagerPaintTest, OnDrawTabReplacesTheContentOnly) {
    TTracingPager* P = Tracing(3);
    P->SetActivePage(P->GetPage(1));
    std::vector<Integer> Handled;
    P->OnDrawTab = TDrawTabEvent([&](TObject*, Integer I, TRect R) {
        Handled.push_back(I);
        // The handler must receive the same rectangle that GetTabRect reports, so that user
        // drawing lines up with hit testing done through that method.
        EXPECT_EQ(R, P->GetTabRect(I));
    });
    Pump();
    P->Drawn.clear();
    // The Pump above may already have painted and called the handler, so both lists are emptied
    // together before the one paint that counts.
    Handled.clear();
    P->Repaint();
    // Without a handler the pattern of the previous test would give 0, 1, 1, 2, 1. With one, each
    // tab is drawn once, so the handler also runs once per tab.
    EXPECT_EQ(P->Drawn, (std::vector<Integer>{0, 1, 2})) << "the selected tab is not drawn again";
    EXPECT_EQ(Handled, (std::vector<Integer>{0, 1, 2}));
    TCustomTabAppearance* A = P->GetCurrentStyler()->GetTabAppearance();
    TPoint B = Blank(P, 1);
    // Y is 30 instead of the Y of Blank, which moves the sample down into the mirror part of the
    // face, the part this colour fills.
    const COLORREF Got = Pixel(P, B.X, 30), Want = ColorToRGB(A->GetColorMirrorSelected());
    // Shifts 0, 8 and 16 pick out red, green and blue. The channels are compared one by one
    // because a gradient may be a few steps on at this point; in the packed number a single step
    // of blue would already differ by 65536.
    for (Integer Shift : {0, 8, 16})
        EXPECT_NEAR(Integer((Got >> Shift) & 0xFF), Integer((Want >> Shift) & 0xFF), 6)
            << "the body is still drawn";
}

TEST_F(PagerPaintTest, OnlySelectedHotOrFadingTabsHaveABody) {
    TAdvOfficePager* P = MakeMainPager();
    P->SetGlow(false);
    Pump();
    // clBtnFace is a system colour constant and not an RGB value, so it has to be resolved before
    // it can be compared with a pixel. The local name hides the fixture's Form for the rest of
    // this test.
    const COLORREF Form = ColorToRGB(clBtnFace) & 0xFFFFFF;
    TPoint Other = Blank(P, 3), Selected = Blank(P, 0);
    EXPECT_EQ(Pixel(P, Other.X, Other.Y) & 0xFFFFFF, Form) << "the form shows through a plain tab";
    EXPECT_NE(Pixel(P, Selected.X, Selected.Y) & 0xFFFFFF, Form);
    // Hot: the mouse over tab 3.
    TPoint S = Screen(P, Other.X, Other.Y);
    TestMouseMove(S.X, S.Y);
    Pump();
    // An ASSERT, because the pixel check below says nothing about hot tabs unless tab 3 really
    // became hot.
    ASSERT_EQ(P->GetHotIndex(), 3);
    EXPECT_NE(Pixel(P, Other.X, Other.Y) & 0xFFFFFF, Form) << "a hot tab has a body";
}

TEST_F(PagerPaintTest, ThePagersOwnBackgroundWhenNotTransparent) {
    TAdvOfficePager* P = MakePager(2);
    auto* Styler = new TAdvOfficePagerOfficeStyler(Form);
    // Custom mode comes first: it leaves the present colours alone, and the setters below then
    // replace single ones. Choosing a built-in style after them would overwrite those it sets.
    Styler->SetStyle(psCustom);
    Styler->GetTabAppearance()->GetBackGround()->SetColor(0x00FF00);
    // With no second colour the background is flat, so the sample can be compared exactly.
    Styler->GetTabAppearance()->GetBackGround()->SetColorTo(clNone);
    P->SetAdvOfficePagerStyler(Styler);
    Pump();
    // X 700 lies to the right of both tabs, in the empty stretch of the tab row.
    EXPECT_EQ(Pixel(P, 700, 10) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(PagerPaintTest, TheSelectedTabsFaceTakesTheStylersColours) {
    TAdvOfficePager* P = MakePager(2);
    auto* Styler = new TAdvOfficePagerOfficeStyler(Form);
    Styler->SetStyle(psCustom);
    TTabAppearance* A = Styler->GetTabAppearance();
    A->SetColorSelected(0x0000FF);
    // Start and end colours are equal in each half, which makes both halves flat and allows exact
    // comparison at one point each.
    A->SetColorSelectedTo(0x0000FF);
    A->SetColorMirrorSelected(0xFF0000);
    A->SetColorMirrorSelectedTo(0xFF0000);
    A->SetBorderColorSelected(clNone);
    P->SetAdvOfficePagerStyler(Styler);
    Pump();
    TRect R = P->GetTabRect(0);
    EXPECT_EQ(Pixel(P, R.Right - 6, R.Top + 8) & 0xFFFFFF, 0x0000FFu) << "the outer half";
    EXPECT_EQ(Pixel(P, R.Right - 6, R.Top + 40) & 0xFFFFFF, 0xFF0000u) << "the inner half";
}

} // namespace

namespace {

// Gives each state a colour that identifies it from a single pixel: 0x0000C0 (red) means the face
// was painted as selected, 0x00C000 (green) means it was painted as hot.
class PagerStateColoursTest : public PagerFixture {
protected:
    // A pager whose states each have a solid face colour of their own.
    TAdvOfficePager* Coloured() {
        TAdvOfficePager* P = MakePager(3);
        P->SetGlow(false);
        Styler = new TAdvOfficePagerOfficeStyler(Form);
        Styler->SetStyle(psCustom);
        TTabAppearance* A = Styler->GetTabAppearance();
        // The loop relies on the selected colour indexes being consecutive, from the first face
        // colour to the last mirror colour. An index inserted between them would be filled as
        // well. The hot range below works the same way.
        for (Integer I = tcColorSelected; I <= tcColorMirrorSelectedTo; ++I)
            A->SetColorValue(I, 0x0000C0);
        for (Integer I = tcColorHot; I <= tcColorMirrorHotTo; ++I)
            A->SetColorValue(I, 0x00C000);
        A->SetBorderColorSelected(0x000000);
        // Same black as the plain selected border, so the outline does not change merely because
        // the mouse rests on the tab.
        A->SetBorderColorSelectedHot(0x000000);
        // The pressed state is the one without an outline, which is what the border test looks
        // for.
        A->SetBorderColorDown(clNone);
        P->SetAdvOfficePagerStyler(Styler);
        P->SetTabStop(true);
        // The pager has been laid out and painted when it is returned, so callers can sample
        // straight away.
        Pump();
        return P;
    }
    TAdvOfficePagerOfficeStyler* Styler = nullptr;
};

TEST_F(PagerStateColoursTest, AFocusedPagerPaintsItsActiveTabHot) {
    TAdvOfficePager* P = Coloured();
    const TRect R = P->GetTabRect(0);
    // Reading the selected colour first shows that the later change to the hot colour comes from
    // the focus alone, as the mouse is not moved.
    EXPECT_EQ(Pixel(P, R.Right - 6, R.Top + 30) & 0xFFFFFF, 0x0000C0u);
    P->SetFocus();
    Pump();
    ASSERT_TRUE(P->Focused());
    EXPECT_EQ(Pixel(P, R.Right - 6, R.Top + 30) & 0xFFFFFF, 0x00C000u);
}

TEST_F(PagerStateColoursTest, APressedSelectedTabTakesTheDownBorder) {
    TAdvOfficePager* P = Coloured();
    const TRect R = P->GetTabRect(0);
    // The rounded border runs along the tab's left edge.
    const COLORREF Bordered = Pixel(P, R.Left, R.Top + 20) & 0xFFFFFF;
    EXPECT_NE(Bordered, 0x0000C0u);
    TPoint S = Screen(P, R.Left + 20, R.Top + 10);
    TestMouseMove(S.X, S.Y);
    TestMouseButton(true, true, S.X, S.Y);
    Pump();
    ASSERT_EQ(P->GetDownIndex(), 0);
    // Without an outline the face reaches the tab's left edge, so the pixel that held the border
    // now shows the selected colour.
    EXPECT_EQ(Pixel(P, R.Left, R.Top + 20) & 0xFFFFFF, 0x0000C0u) << "a down border of none: no outline";
    TestMouseButton(true, false, S.X, S.Y);
    Pump();
    EXPECT_EQ(Pixel(P, R.Left, R.Top + 20) & 0xFFFFFF, Bordered);
}

} // namespace

namespace {

TEST_F(PagerStateColoursTest, EveryPositionAndShapePaintsTheSelectedFace) {
    TAdvOfficePager* P = Coloured();
    // A close button, a check box and a progress bar are switched on so that their drawing is
    // exercised in each position and shape too, not just the bare tab.
    P->GetButtonSettings()->SetCloseButton(true);
    P->SetCloseOnTab(true);
    P->GetPage(1)->SetShowCheckBox(true);
    P->GetPage(2)->GetProgress()->SetVisible(true);
    struct TCase {
        AdvOfficePagerTypes::TTabPosition Position;
        TAdvTabShape Shape;
        Integer Rounding;
        bool Rotate;
    };
    // Four positions, four shapes and two rotation settings give 32 cases, run one after another
    // on the same pager. Each case sets all four properties, so nothing carries over from the one
    // before.
    std::vector<TCase> Cases;
    for (auto Position : {AdvOfficePagerTypes::tpTop, AdvOfficePagerTypes::tpBottom,
                          AdvOfficePagerTypes::tpLeft, AdvOfficePagerTypes::tpRight})
        for (TAdvTabShape Shape : {tsRectangle, tsLeftRamp, tsRightRamp, tsLeftRightRamp})
            for (bool Rotate : {true, false})
                Cases.push_back({Position, Shape, Shape == tsRectangle ? 1 : 4, Rotate});
    for (const TCase& C : Cases) {
        P->SetTabPosition(C.Position);
        P->SetRotateTabLeftRight(C.Rotate);
        P->GetTabSettings()->SetShape(C.Shape);
        P->GetTabSettings()->SetRounding(C.Rounding);
        Pump();
        const TRect R = P->GetTabRect(0);
        ASSERT_NE(R.Left, -1);
        P->Repaint();
        Integer Hits = 0;
        for (Integer Y = R.Top; Y < R.Bottom; Y += 2)
            for (Integer X = R.Left; X < R.Right; X += 2)
                if ((TestWindowPixel(P->GetHandle(), X, Y) & 0xFFFFFF) == 0x0000C0) ++Hits;
        EXPECT_GT(Hits, 20) << C.Position << " " << C.Shape << " " << C.Rotate;
    }
}

} // namespace

namespace {

TEST_F(PagerPaintTest, ANormalTabFadingOutKeepsItsOwnGradients) {
    TAdvOfficePager* P = MakePager(3);
    P->SetShowNonSelectedTabs(true);
    // A fixed width keeps the offset of 90 used below inside the tab and to the right of its
    // middle at 60.
    P->GetTabSettings()->SetWidth(120);
    auto* Styler = new TAdvOfficePagerOfficeStyler(Form);
    Styler->SetStyle(psCustom);
    TTabAppearance* A = Styler->GetTabAppearance();
    // Hot and normal faces alike, so that only the gradient kind tells them
    // apart: the normal one linear, the hot one radial.
    A->SetColor(0x0000FF);
    A->SetColorTo(0x00FF00);
    A->SetColorHot(0x0000FF);
    A->SetColorHotTo(0x00FF00);
    A->SetGradient(ggVertical);
    A->SetGradientHot(ggRadial);
    A->SetBorderColor(clNone);
    A->SetBorderColorHot(clNone);
    A->SetHighLightColor(clNone);
    A->SetHighLightColorHot(clNone);
    A->SetShadowColor(clNone);
    P->SetAdvOfficePagerStyler(Styler);
    Pump();
    const TRect R = P->GetTabRect(1);
    ASSERT_EQ(R.Right - R.Left, 120);
    TPoint S = Screen(P, R.Left + 90, R.Top + 10);
    TestMouseMove(S.X, S.Y);
    Pump();
    ASSERT_EQ(P->GetHotIndex(), 1);
    // Off the tab, still in the tab row: the tab fades out as a normal tab.
    S = Screen(P, 700, 10);
    TestMouseMove(S.X, S.Y);
    Pump();
    ASSERT_EQ(P->GetHotIndex(), -1);
    // The fade must still be running when the pixel is read. Once it ends, a normal tab has no
    // body and the sample would show the background.
    ASSERT_NE(P->GetPage(1)->GetFadeTimer(), nullptr);
    // Low in the outer half, away from the middle: a vertical gradient is
    // nearly at its second colour there; a radial one would leave the solid
    // first colour.
    const COLORREF C = Pixel(P, R.Left + 90, R.Top + 22);
    // Green sits in bits 8 to 15 and red in the lowest byte. On a straight blend from red to green
    // both limits ask for about 63 percent of the way: there green is 160 (0xA0) and red is 95,
    // just under 0x60.
    EXPECT_GT(Integer((C >> 8) & 0xFF), 0xA0) << std::hex << C;
    EXPECT_LT(Integer(C & 0xFF), 0x60) << std::hex << C;
}

} // namespace

namespace {

// The selected tab's face runs from its outer edge to the page whichever
// side the tabs sit on, for the plain face and the shaped one alike.
TEST_F(PagerPaintTest, TheSelectedFaceRunsFromTheOuterEdgeToThePageOnEverySide) {
    TAdvOfficePager* P = MakePager(3);
    P->SetGlow(false);
    P->SetRotateTabLeftRight(true);
    auto* Styler = new TAdvOfficePagerOfficeStyler(Form);
    Styler->SetStyle(psCustom);
    TTabAppearance* A = Styler->GetTabAppearance();
    A->SetColorSelected(0x0000FF); // red at the outer edge
    A->SetColorSelectedTo(0x0000FF);
    A->SetColorMirrorSelected(0x000000); // black towards the page
    A->SetColorMirrorSelectedTo(0x000000);
    A->SetGradientSelected(ggVertical);
    A->SetGradientMirrorSelected(ggVertical);
    // Borders, highlight and shadow are switched off because the count below accepts only the two
    // face colours.
    A->SetBorderColorSelected(clNone);
    A->SetBorderColorSelectedHot(clNone);
    A->SetHighLightColorSelected(clNone);
    A->SetShadowColor(clNone);
    P->SetAdvOfficePagerStyler(Styler);
    for (auto Position : {AdvOfficePagerTypes::tpTop, AdvOfficePagerTypes::tpBottom,
                          AdvOfficePagerTypes::tpLeft, AdvOfficePagerTypes::tpRight})
        for (auto [Shape, Rounding] :
             {std::pair{tsRectangle, 1}, std::pair{tsRectangle, 2}, std::pair{tsLeftRamp, 2}}) {
            // Rounding 1 on a rectangle: the plain face; otherwise the shaped one.
            P->SetTabPosition(Position);
            P->GetTabSettings()->SetShape(Shape);
            P->GetTabSettings()->SetRounding(Rounding);
            Pump();
            P->Repaint();
            const TRect R = P->GetTabRect(0);
            ASSERT_NE(R.Left, -1);
            const bool Side =
                Position == AdvOfficePagerTypes::tpLeft || Position == AdvOfficePagerTypes::tpRight;
            // On the left and right sides the tab's length runs vertically, so width and height
            // swap roles.
            const Integer Along = Side ? R.Bottom - R.Top : R.Right - R.Left;
            const Integer Across = Side ? R.Right - R.Left : R.Bottom - R.Top;
            auto Shown = [&](Integer X, Integer Y) {
                return TestWindowPixel(P->GetHandle(), X, Y) & 0xFFFFFF;
            };
            // U along the tab from the start of its figure (where a left
            // ramp slopes), V across it from its outer edge.
            auto At = [&](Integer U, Integer V) -> COLORREF {
                // Right and bottom lie one past the last pixel, hence the minus one when counting
                // back from them. For a left-hand tab with rectangle (0, 0, 48, 100), At(10, 5)
                // reads the pixel (5, 89).
                switch (Position) {
                case AdvOfficePagerTypes::tpBottom:
                    return Shown(R.Left + U, R.Bottom - 1 - V);
                case AdvOfficePagerTypes::tpLeft:
                    return Shown(R.Left + V, R.Bottom - 1 - U);
                case AdvOfficePagerTypes::tpRight:
                    return Shown(R.Right - 1 - V, R.Top + U);
                default:
                    return Shown(R.Left + U, R.Top + V);
                }
            };
            // A stretch towards the tab's far end, clear of the slope, in a
            // strip near the outer edge and one near the page; the caption
            // lies between them.
            Integer Outer = 0, Inner = 0, Wrong = 0;
            // For a tab 100 long and 48 across, U runs from 55 to 84, the outer strip covers V 4
            // to 13 and the inner one V 28 to 39. That makes 300 outer and 360 inner samples.
            for (Integer U = Along * 55 / 100; U < Along * 85 / 100; ++U) {
                for (Integer V = Across / 10; V < Across * 3 / 10; ++V)
                    (At(U, V) == 0x0000FF ? Outer : Wrong) += 1;
                for (Integer V = Across * 6 / 10; V < Across * 85 / 100; ++V)
                    (At(U, V) == 0x000000 ? Inner : Wrong) += 1;
            }
            // The minimum counts keep the test from passing on an empty loop, where Wrong would be
            // zero as well.
            EXPECT_GT(Outer, 50) << Position << " " << Shape << " " << Rounding;
            EXPECT_GT(Inner, 50) << Position << " " << Shape << " " << Rounding;
            EXPECT_EQ(Wrong, 0) << Position << " " << Shape << " " << Rounding;
        }
}

} // namespace
