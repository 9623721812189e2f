// The look-and-feel demo form on a real display (for example under
// xvfb-run); skipped without one. The form is read back from the X server
// and the painters' pixels are checked where the form puts each part.
#include "../../../tools/vcl-demo/LookAndFeelDemoForm.h"
#include "../../platform/vcl/VclDemoX11Support.h"

#include "platform/rtl/Ticks.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCustomPopupWindow.h"
#include "ui/foundation/cxPCPainters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using LookAndFeelDemoX11Test = TX11DemoTest;

using Form = TLookAndFeelDemoForm;

// The middle row keeps clear of the corners, where edges of different colours meet. Inset steps
// inwards from the edge, so 1 reads the second column.
TPoint LeftMiddle(const TRect& R, int Inset = 0) {
    return TPoint{R.Left + Inset, (R.Top + R.Bottom) / 2};
}
TPoint RightMiddle(const TRect& R, int Inset = 0) {
    // Right is exclusive, so the last column inside is Right - 1: with Right 75 and Inset 1 the
    // point is at X 73.
    return TPoint{R.Right - 1 - Inset, (R.Top + R.Bottom) / 2};
}

TEST_F(LookAndFeelDemoX11Test, ThePaintersShowSideBySide) {
    // Application is the form's owner, and the test itself never deletes the form.
    auto* F = new Form(Application);
    F->AfterConstruction();
    F->Show();
    // A zero native handle means no window on the display stands behind the form, and no pixel
    // check could hold; the test ends here then.
    ASSERT_NE(GetNativeWindowHandle(F->GetHandle()), 0u);
    struct TProbe {
        std::string What;
        TPoint P;
        TColor Expected;
    };
    // The first index picks the painter: 0 is standard, 1 flat and 2 ultra-flat, in step with the
    // probe names below.
    const TRect StdNormal = Form::ButtonRect(0, cxbsNormal), FlatNormal = Form::ButtonRect(1, cxbsNormal);
    const TRect UltraNormal = Form::ButtonRect(2, cxbsNormal), UltraHot = Form::ButtonRect(2, cxbsHot);
    const TRect UltraDefault = Form::ButtonRect(2, cxbsDefault),
                StdDefault = Form::ButtonRect(0, cxbsDefault);
    const TRect StdCheck = Form::CheckRect(0, cxbsNormal, true),
                UltraCheck = Form::CheckRect(2, cxbsNormal, true);
    const TPoint Radio = Form::RadioPoint(0, cxbsNormal, true);
    const TRect UltraRadioOff = Form::CheckRect(2, cxbsNormal, false);
    (void)UltraRadioOff;
    const TRect StdHeader = Form::HeaderRect(0, 0), UltraHeader = Form::HeaderRect(2, 0);
    const TRect Arrow = Form::ArrowRect(1, adDown);
    const TRect UltraThumb = Form::ScrollRect(2, sbpThumb), StdThumb = Form::ScrollRect(0, sbpThumb);
    const TRect UltraFooter = Form::FooterRect(2);
    // The points come from the form's own layout functions, so the probes follow when the demo
    // moves a part. Only the small offsets within a part, such as 3 pixels in to get past a
    // button's edges, are fixed here.
    const std::vector<TProbe> Probes = {
        {"form background", TPoint{F->GetClientWidth() - 4, F->GetClientHeight() - 4}, clBtnFace},
        {"standard button, light left edge", LeftMiddle(StdNormal), clBtnHighlight},
        {"standard button, dark right edge", RightMiddle(StdNormal), cl3DDkShadow},
        {"standard button, inner right edge", RightMiddle(StdNormal, 1), clBtnShadow},
        {"standard button face", TPoint{StdNormal.Left + 3, StdNormal.Top + 3}, clBtnFace},
        {"standard default button, black frame", LeftMiddle(StdDefault), clBlack},
        {"flat button, light left edge", LeftMiddle(FlatNormal), clBtnHighlight},
        {"flat button, shadow right edge", RightMiddle(FlatNormal), clBtnShadow},
        {"ultra-flat button, text-coloured frame", LeftMiddle(UltraNormal), clBtnText},
        {"ultra-flat hot button, highlight frame", LeftMiddle(UltraHot), clHighlight},
        {"ultra-flat hot button, blended face", TPoint{UltraHot.Left + 2, UltraHot.Top + 2},
         GetHotBlendColor()},
        {"ultra-flat default button, second frame", LeftMiddle(UltraDefault, 1), clWindowFrame},
        {"standard check box, outer edge", LeftMiddle(StdCheck), cl3DDkShadow},
        {"standard check box, inside", TPoint{StdCheck.Left + 3, StdCheck.Top + 3}, clWindow},
        {"ultra-flat check box frame", LeftMiddle(UltraCheck), clBtnText},
        {"check mark", TPoint{StdCheck.Left + 5, StdCheck.Top + 7}, clBtnText},
        {"radio dot", TPoint{Radio.X + 6, Radio.Y + 6}, clBtnText},
        {"radio outline above", TPoint{Radio.X + 6, Radio.Y}, clBtnShadow},
        {"radio corner on the background", TPoint{Radio.X, Radio.Y}, clBtnFace},
        {"arrow", TPoint{(Arrow.Left + Arrow.Right) / 2 - 1, (Arrow.Top + Arrow.Bottom) / 2}, clBtnText},
        {"standard header, light left", LeftMiddle(StdHeader), clBtnHighlight},
        {"standard header, shadow bottom", TPoint{StdHeader.Left + 50, StdHeader.Bottom - 1}, clBtnShadow},
        {"ultra-flat header, dark right", RightMiddle(UltraHeader), clBtnText},
        {"ultra-flat footer cell frame", LeftMiddle(UltraFooter), clBtnShadow},
        {"standard thumb face", TPoint{StdThumb.Left + 5, StdThumb.Top + 5}, clBtnFace},
        {"ultra-flat thumb frame", LeftMiddle(UltraThumb), clBtnText},
    };
    // Takes a new picture of the form on each try and wants every probe to match in that one
    // picture, so a half-painted form just leads to another try.
    auto AllHold = [&] {
        if (!Grab(F)) return false;
        for (const TProbe& P : Probes)
            if (At(P.P.X, P.P.Y) != Rgb(P.Expected)) return false;
        return true;
    };
    // A timeout here does not end the test, so the loop below can still name each probe that is
    // wrong.
    EXPECT_TRUE(PumpUntil(AllHold)) << "the form reaches the display";
    ASSERT_TRUE(Grab(F));
    for (const TProbe& P : Probes) {
        SCOPED_TRACE(P.What);
        EXPECT_EQ(At(P.P.X, P.P.Y), Rgb(P.Expected)) << P.P.X << "," << P.P.Y;
    }
    // The page areas show the two-colour pattern.
    const TRect Page = Form::ScrollRect(1, sbpPageDown);
    // In a pattern that changes from pixel to pixel, two neighbours in a row must differ. Which
    // colour comes first depends on where the pattern starts, so either order is accepted.
    const std::uint32_t A = At(Page.Left + 10, Page.Top + 5), B = At(Page.Left + 11, Page.Top + 5);
    EXPECT_NE(A, B);
    for (std::uint32_t C : {A, B})
        EXPECT_TRUE(C == Rgb(clBtnHighlight) || C == Rgb(clBtnFace));
    // Captions are drawn: dark pixels inside the standard button.
    int Dark = 0;
    // Three pixels are left out on each side to keep the button's edges out of the count. Each
    // comparison adds 1 for a pixel in the text colour.
    for (int Y = StdNormal.Top + 3; Y < StdNormal.Bottom - 3; ++Y)
        for (int X = StdNormal.Left + 3; X < StdNormal.Right - 3; ++X)
            Dark += At(X, Y) == Rgb(clBtnText);
    // The low limit keeps the check independent of the exact glyph shapes of the font.
    EXPECT_GT(Dark, 5) << "the caption";
}

// The controls below the painters: containers with an edit in each border
// style, a scroll bar, a control with its own bars and a popup beside its
// anchor, which a real click elsewhere on the form closes.
TEST_F(LookAndFeelDemoX11Test, ControlsAndAPopupClosedByAClickOutside) {
    auto* F = new Form(Application);
    F->AfterConstruction();
    F->Show();
    F->OpenPopup();
    TcxPopupWindow* Popup = F->PopupWindow;
    const TRect Single = Form::ContainerRect(cbsSingle, false);
    const TRect ThreeD = Form::ContainerRect(cbs3D, false);
    const TRect Bar = Form::ScrollBarRect();
    const TRect Scrolling = Form::ScrollingRect();
    struct TProbe {
        std::string What;
        TPoint P;
        TColor Expected;
    };
    // Taken from the single-frame container and used for the 3-D one too, which works only while
    // the demo lays both out in the same row.
    const int Mid = (Single.Top + Single.Bottom) / 2;
    // The single frame is looked for one pixel in, because the column at Left belongs to the
    // unused border, while the 3-D frame fills both columns.
    const std::vector<TProbe> Probes = {
        {"the unused transparent border shows the form", TPoint{Single.Left, Mid}, clBtnFace},
        {"single frame", TPoint{Single.Left + 1, Mid}, clWindowFrame},
        {"3-D frame, sunken outer edge", TPoint{ThreeD.Left, Mid}, clBtnShadow},
        {"3-D frame, dark inner edge", TPoint{ThreeD.Left + 1, Mid}, cl3DDkShadow},
        {"edit inside the container", TPoint{Single.Right - 10, Mid}, clWindow},
        {"scroll bar thumb face", TPoint{Bar.Left + 82, Bar.Top + 8}, clBtnFace},
        {"scrolling control content", TPoint{Scrolling.Left + 5, Scrolling.Top + 5}, clWindow},
        {"scrolling control size grip", TPoint{Scrolling.Right - 3, Scrolling.Bottom - 3}, clBtnFace},
    };
    auto AllHold = [&] {
        if (!Grab(F)) return false;
        for (const TProbe& P : Probes)
            if (At(P.P.X, P.P.Y) != Rgb(P.Expected)) return false;
        return true;
    };
    EXPECT_TRUE(PumpUntil(AllHold)) << "the controls reach the display";
    ASSERT_TRUE(Grab(F));
    for (const TProbe& P : Probes) {
        SCOPED_TRACE(P.What);
        EXPECT_EQ(At(P.P.X, P.P.Y), Rgb(P.Expected)) << P.P.X << "," << P.P.Y;
    }
    // The popup stands right of the anchor, framed in the outline colour.
    ASSERT_TRUE(Popup->GetVisible());
    // The popup's position is in screen coordinates, so the anchor's top right corner is converted
    // from the form's client area before the two are compared.
    const TPoint Anchor = F->ClientToScreen(TPoint{Form::AnchorRect().Right, Form::AnchorRect().Top});
    EXPECT_EQ(Popup->GetLeft(), Anchor.X);
    EXPECT_EQ(Popup->GetTop(), Anchor.Y);
    // The popup is a window of its own, so its pixels are read through its own handle and not from
    // the picture of the form.
    auto PopupPainted = [&] {
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        // The size is checked before the pixels are indexed: with W at least 10, column 5 of the
        // middle row exists. A window that is still too small or can't be read only fails this
        // try.
        if (!ReadWindowPixels(Popup->GetHandle(), Pixels, W, H) || W < 10 || H < 10) return false;
        // Row H / 2 starts at index (H / 2) * W. In a 150 by 80 window that is 40 * 150 = 6000 for
        // the left frame pixel, and 6005 lies on the face. The mask drops the top byte before
        // comparing.
        return (Pixels[static_cast<std::size_t>(H / 2) * W] & 0xFFFFFF) == Rgb(clWindowText) &&
               (Pixels[static_cast<std::size_t>(H / 2) * W + 5] & 0xFFFFFF) == Rgb(clInfoBk);
    };
    EXPECT_TRUE(PumpUntil(PopupPainted)) << "the popup's frame and face";
    // A real click on the form, outside the popup, closes it.
    auto Clicked = [&] { return ClickOnDisplay(F->GetHandle(), 700, 420, 1); };
    ASSERT_TRUE(PumpUntil(Clicked)) << "the form is on the display";
    // The click arrives through the message queue, so the popup's state is polled while messages
    // are pumped instead of being read once.
    EXPECT_TRUE(PumpUntil([&] { return !Popup->GetVisible(); })) << "the click outside closes the popup";
}

// SetTimer takes a plain function pointer, so the callback can't capture anything and reaches the
// popup and the flag through these two globals.
TcxCustomPopupWindow* LoopingPopup = nullptr;
bool GaveUp = false;

// A popup that takes the focus runs its own message loop; a real click on
// its owner's form ends it.
TEST_F(LookAndFeelDemoX11Test, AFocusCapturingPopupsLoopEndsWithARealClickOutside) {
    auto* F = new Form(Application);
    F->AfterConstruction();
    F->Show();
    // The form has to be on the display before the popup opens, because OnShowed clicks once and
    // does not retry.
    ASSERT_TRUE(PumpUntil([&] { return Grab(F); }));
    TcxContainer* Owner = F->Containers[0][cbsSingle];
    auto* P = new TcxCustomPopupWindow(Owner);
    P->SetAutoFit(false);
    P->SetAnchorParent(Owner);
    // The anchor is the owner's whole area in the owner's own coordinates, hence the origin at
    // 0,0.
    P->SetAnchorBounds(TRect{0, 0, Owner->GetWidth(), Owner->GetHeight()});
    P->SetBounds(0, 0, 150, 80);
    bool Clicked = false;
    // Popup below does not return while its loop runs, so the click has to be sent from inside it,
    // once the popup is showing. Clicked keeps the result for the check afterwards.
    P->OnShowed = [&](TObject*) { Clicked = ClickOnDisplay(F->GetHandle(), 700, 420, 1); };
    // Should the click never arrive, the loop is ended after ten seconds.
    LoopingPopup = P;
    GaveUp = false;
    // With no window given, the system picks the timer's id. It is returned to Guard and also
    // passed to the callback, so either side can stop the timer.
    const UINT_PTR Guard = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR Id, DWORD) {
        // A timer keeps firing until it is killed, and one firing is enough to end the loop.
        KillTimer(nullptr, Id);
        GaveUp = true;
        LoopingPopup->ClosePopup(false);
    });
    // Blocks until the popup closes, either through the click or through the guard timer.
    P->Popup(nullptr);
    // After a successful click the timer is still pending and must be gone before P is deleted,
    // since its callback uses LoopingPopup. If it has already fired, this call finds no timer and
    // changes nothing.
    KillTimer(nullptr, Guard);
    EXPECT_TRUE(Clicked);
    // The guard closes the popup as well, so a hidden popup alone proves nothing; this flag tells
    // the two endings apart.
    EXPECT_FALSE(GaveUp) << "the click ended the loop";
    EXPECT_FALSE(P->IsShown());
    delete P;
}

} // namespace

namespace {

// The page control switches pages on a real click on a tab, shows only its
// page inside the frame with the tabs hidden, and the push buttons draw
// their glyphs and click.
TEST_F(LookAndFeelDemoX11Test, APageControlAndPushButtons) {
    auto* F = new Form(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_NE(GetNativeWindowHandle(F->GetHandle()), 0u);
    TcxPageControl* PC = F->PageControl;
    const TRect R = Form::PageControlRect();
    // One point serves both pages, so only the colour found there tells which page is showing.
    const TPoint Inside{R.Left + 150, R.Top + 90};
    auto PageShows = [&](int Index, TPoint P) {
        // Index and P are copied because they are parameters of PageShows and are gone by the time
        // PumpUntil calls the returned lambda. F outlives it and is held by reference.
        return [&, Index, P] { return Grab(F) && At(P.X, P.Y) == Rgb(Form::PageColor(Index)); };
    };
    ASSERT_TRUE(PumpUntil(PageShows(0, Inside))) << "the first page reaches the display";
    // The main tab's face, the page frame's light outer line beside it.
    const TRect Tab1 = PC->GetTabFullRect(0);
    // The tab and frame rectangles are relative to the page control, while At takes form
    // coordinates, so R.Left and R.Top are added below. The light line lies outside this
    // rectangle, two pixels left of its edge.
    const TRect Frame = PC->GetPainter()->GetPageFrameRect();
    auto TabAndFrame = [&] {
        return Grab(F) && At(R.Left + Tab1.Left + 3, R.Top + Tab1.Top + 3) == Rgb(clBtnFace) &&
               At(R.Left + Frame.Left - 2, R.Top + Frame.Bottom - 10) == Rgb(clBtnHighlight);
    };
    EXPECT_TRUE(PumpUntil(TabAndFrame)) << "the tab strip and the page frame";
    EXPECT_EQ(At(R.Left + Tab1.Left + 3, R.Top + Tab1.Top + 3), Rgb(clBtnFace));
    // A real click on the second tab.
    const TRect Tab2 = PC->GetTabNormalRect(1);
    // Aims 20 pixels across and 6 down from the tab's corner, to hit its body and not its edge.
    auto ClickTab = [&] {
        return ClickOnDisplay(F->GetHandle(), R.Left + Tab2.Left + 20, R.Top + Tab2.Top + 6, 1);
    };
    ASSERT_TRUE(PumpUntil(ClickTab));
    // The active page is checked before the pixels, because it can change before the new page has
    // been painted.
    ASSERT_TRUE(PumpUntil([&] { return PC->GetActivePage() == F->Pages[1]; })) << "the click selects the tab";
    EXPECT_TRUE(PumpUntil(PageShows(1, Inside))) << "the second page is shown";
    // Without tabs the page fills the frame, two pixels in from the edges.
    PC->SetHideTabs(true);
    // The point 3,3 is used both ways: with the tabs hidden it shows the page, and once they are
    // back it must show something else.
    EXPECT_TRUE(PumpUntil(PageShows(1, TPoint{R.Left + 3, R.Top + 3})));
    // Reads the picture taken by the last try of the wait above, so no new Grab is needed.
    EXPECT_EQ(At(R.Left + 1, R.Top + 40), Rgb(cl3DLight));
    PC->SetHideTabs(false);
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && At(R.Left + 3, R.Top + 3) != Rgb(Form::PageColor(1)); }));
    // The flat push button: its glyph is on the display, and a real click clicks it.
    const TRect B = Form::PushButtonRect(1);
    auto GlyphShown = [&] {
        if (!Grab(F)) return false;
        // Looks along the button's whole middle row for one green pixel, so the check does not
        // depend on the glyph's exact place.
        for (int X = B.Left; X < B.Right; ++X)
            if (At(X, (B.Top + B.Bottom) / 2) == Rgb(clGreen)) return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(GlyphShown)) << "the glyph is drawn";
    EXPECT_EQ(At(B.Left + 3, B.Top + 3), Rgb(clBtnFace));
    int Downs = 0, Ups = 0, Clicks = 0;
    // OnClick is set from an object and one of its methods, so it needs a TObject, while the mouse
    // events below take lambdas. A local struct can't use the test's local variables directly, so
    // it is given a pointer to Clicks.
    struct TCounter : TObject {
        int* Count;
        void Click(TObject*) { ++*Count; }
    } Counter;
    Counter.Count = &Clicks;
    F->PushButtons[1]->SetOnClick(TNotifyEvent(&Counter, &TCounter::Click));
    F->PushButtons[1]->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; };
    F->PushButtons[1]->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Ups; };
    auto ClickButton = [&] { return ClickOnDisplay(F->GetHandle(), B.Left + 80, B.Top + 14, 1); };
    ASSERT_TRUE(PumpUntil(ClickButton));
    // The waits ask for at least one event and the exact counts are compared afterwards: a doubled
    // click would end the wait with 2 and then fail against 1.
    EXPECT_TRUE(PumpUntil([&] { return Downs >= 1 && Ups >= 1; }))
        << "the press and release reach the button";
    EXPECT_TRUE(PumpUntil([&] { return Clicks >= 1; })) << "the release over the button clicks it";
    EXPECT_EQ(Clicks, 1) << "one click on the display, one OnClick";
    EXPECT_EQ(Downs, 1);
    EXPECT_EQ(Ups, 1);
    // The click must also have given the button the focus.
    EXPECT_TRUE(F->PushButtons[1]->Focused());
    // The flat painter's pressed-then-released face is back to normal: the
    // glyph is still there.
    EXPECT_TRUE(PumpUntil(GlyphShown));
}

} // namespace
