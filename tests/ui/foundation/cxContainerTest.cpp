/*
 * Drives a bordered container control on a test form and checks what its view info, its window
 * region and its painted pixels say about the frame. The fixture starts from a 100 x 24 container
 * with a single border and the mouse parked far away, so the idle frame is the baseline, and a
 * real move or a point passed in makes it hot. Later tests host an inner control and follow
 * bounds, colours, fonts, focus, keys, cursor and drag settings from the style and the container
 * to it. Tests that change the style refresh or recalculate the view info before reading it, and
 * pump or advance the clock where a result depends on queued input or a tick.
 */
#include "ui/foundation/cxContainer.h"

#include "ControlTestSupport.h"
#include "TestThemeSupport.h"

#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxRegion.h"

#include <memory>
#include <optional>

namespace {

// A focusable standard control to host.
class TInner : public TCustomControl {
    K_CLASS(TInner, TCustomControl)
public:
    // The tab stop lets the Tab key, and FindNextControl with its tab-stop check on, reach this
    // control. Without it the tests that tab between siblings would skip it.
    explicit TInner(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
};

// Adds one call that hosts a control, so that the tests do the steps in the same order.
class TTestContainer : public TcxContainer {
    K_CLASS(TTestContainer, TcxContainer)
public:
    using TcxContainer::TcxContainer;
    // Parents the control before naming it as the inner one, then refreshes at once, so a test can
    // read the inner bounds straight after the call without pumping. Inner is created with the
    // container as owner, which frees it.
    void Host(TWinControl* Inner) {
        Inner->SetParent(this);
        SetInnerControl(Inner);
        ShortRefresh(false);
    }
};

struct TcxContainerTest : TControlTest {
    // The base set-up runs first, since the lines after it use Form as owner and parent.
    void SetUp() override {
        TControlTest::SetUp();
        Container = new TTestContainer(Form);
        Container->SetParent(Form);
        Container->SetBounds(10, 10, 100, 24);
        // The border is set explicitly, so the numbers in the tests do not hang on the style's
        // default.
        Container->GetStyle()->SetBorderStyle(cbsSingle);
        Pump();
        // The mouse rests far away.
        MoveTo(Form, 390, 290);
    }
    // The window region's box, or nothing when the window has none.
    static std::optional<TRect> RegionBox(HWND Wnd) {
        // GetWindowRgn copies into a region that must already exist, so an empty one is made to
        // receive the copy. It belongs to this function and is deleted whether or not the window
        // had a region.
        HRGN R = CreateRectRgn(0, 0, 0, 0);
        std::optional<TRect> Box;
        // ERROR means the window has no region. A region that is there but empty gives another
        // result and so still yields a box, which keeps the two cases apart for the caller.
        if (GetWindowRgn(Wnd, R) != ERROR) {
            TRect B;
            GetRgnBox(R, &B);
            Box = B;
        }
        DeleteObject(R);
        return Box;
    }
    // Form owns the container and frees it with its other components, so the fixture does not
    // delete it.
    TTestContainer* Container = nullptr;
};

// The table maps a chosen style to the frame really used. Under the mouse a style moves up a step:
// none to flat, single to thick, flat to 3D, while 3D stays as it is and ultra-flat is drawn as
// single in both states. For example cbsSingle is 1 wide when idle and becomes cbsThick, 2 wide,
// when hot, but stays single if hot tracking is off.
TEST_F(TcxContainerTest, EffectiveBorderStyleByHotState) {
    struct Case {
        TcxContainerBorderStyle Style;
        bool HotTrack, Hot;
        TcxContainerBorderStyle Effective;
        int Width;
    };
    const Case Cases[] = {
        {cbsNone, true, false, cbsNone, 0},        {cbsNone, true, true, cbsFlat, 2},
        {cbsSingle, true, false, cbsSingle, 1},    {cbsSingle, true, true, cbsThick, 2},
        {cbsThick, true, false, cbsThick, 2},      {cbsFlat, true, false, cbsFlat, 2},
        {cbsFlat, true, true, cbs3D, 2},           {cbs3D, true, true, cbs3D, 2},
        {cbsUltraFlat, true, false, cbsSingle, 1}, {cbsUltraFlat, true, true, cbsSingle, 1},
        {cbsSingle, false, true, cbsSingle, 1},    {cbsNone, false, true, cbsNone, 0},
    };
    for (const Case& C : Cases) {
        Container->GetStyle()->SetBorderStyle(C.Style);
        Container->GetStyle()->SetHotTrack(C.HotTrack);
        // The point stands in for the mouse: 50,12 lies inside the 100 x 24 control and 500,500
        // outside it, so no real move is needed to make a row hot.
        Container->CalculateViewInfo(C.Hot ? TPoint{50, 12} : TPoint{500, 500}, true);
        TcxContainerViewInfo* V = Container->GetViewInfo();
        EXPECT_EQ(V->BorderStyle, C.Effective) << C.Style << " hot " << C.Hot;
        EXPECT_EQ(V->BorderWidth, C.Width) << C.Style << " hot " << C.Hot;
        // With tracking off the state is 0 even when the point is inside; with it on the state is
        // 1 outside and 2 inside.
        EXPECT_EQ(V->HotState, C.HotTrack ? (C.Hot ? 2 : 1) : 0);
    }
}

// An ultra-flat frame keeps its style and its width of 1 when it turns hot, so on the screen the
// colour has to carry the state.
TEST_F(TcxContainerTest, UltraFlatColourFollowsTheState) {
    Container->GetStyle()->SetBorderStyle(cbsUltraFlat);
    Container->CalculateViewInfo(TPoint{500, 500}, true);
    EXPECT_EQ(Container->GetViewInfo()->BorderColor, clBtnShadow);
    Container->CalculateViewInfo(TPoint{50, 12}, true);
    EXPECT_EQ(Container->GetViewInfo()->BorderColor, clHighlight);
}

// Follows one mouse visit from idle to hot and back, and compares style, region and pixels at each
// stop, since the three have to change together.
TEST_F(TcxContainerTest, HotTrackingFrameAndWindowRegion) {
    Container->ShortRefresh(false);
    Pump();
    // Fetched once and read again after the moves, which relies on the container updating this
    // same object instead of replacing it.
    TcxContainerViewInfo* V = Container->GetViewInfo();
    ASSERT_EQ(V->BorderStyle, cbsSingle);
    // The idle frame is 1 wide, but room for the hot frame's 2 is kept from the start: 0 + 2, 0 +
    // 2, 100 - 2 and 24 - 2.
    EXPECT_EQ(V->BorderRect, (TRect{2, 2, 98, 22})) << "two pixels reserved on every side";
    // The pixel outside the idle frame is cut out of the window.
    EXPECT_EQ(RegionBox(Container->GetHandle()), (TRect{1, 1, 99, 23}));
    const HWND Wnd = Container->GetHandle();
    const COLORREF Frame = ColorToRGB(clWindowFrame);
    // Column 0 lies outside the region, so the idle line is at column 1 and the content's colour
    // begins at column 2.
    EXPECT_EQ(TestWindowPixel(Wnd, 1, 10), Frame);
    EXPECT_EQ(TestWindowPixel(Wnd, 2, 10), ColorToRGB(clWindow));
    // Under the mouse: a thick frame over the whole reserve.
    MoveTo(Container, 50, 12);
    EXPECT_EQ(V->BorderStyle, cbsThick);
    // The thick frame needs columns 0 and 1, so the region has to grow to the full window or the
    // outer half would be cut off.
    EXPECT_EQ(RegionBox(Wnd), (TRect{0, 0, 100, 24}));
    EXPECT_EQ(TestWindowPixel(Wnd, 0, 10), Frame);
    EXPECT_EQ(TestWindowPixel(Wnd, 1, 10), Frame);
    // The mouse leaves: tracking brings the idle frame back.
    MoveTo(Form, 390, 290);
    // The leave is found by a tracking tick and not by the move itself, so time must pass before
    // the idle frame can be expected.
    Advance(10);
    EXPECT_EQ(V->BorderStyle, cbsSingle);
    EXPECT_EQ(RegionBox(Wnd), (TRect{1, 1, 99, 23}));
}

// The baseline is taken after the first refresh, when the window already holds its idle region.
// The first move swaps that region for the hot one, and the count must still come out equal, so a
// region that is replaced or read has to be released.
TEST_F(TcxContainerTest, ARegionIsReadWithoutLeaking) {
    Container->ShortRefresh(false);
    const int Regions = CountGdiObjects(OBJ_REGION);
    // The second move of one turn is the first of the next, so x runs from 40 to 60, inside the
    // control the whole way, and the frame stays hot.
    for (int I = 0; I < 20; ++I) {
        MoveTo(Container, 40 + I, 12);
        MoveTo(Container, 41 + I, 12);
    }
    EXPECT_EQ(CountGdiObjects(OBJ_REGION), Regions + 0) << "moves over the same frame keep the count";
}

TEST_F(TcxContainerTest, ShadowAndPressedButtons) {
    Container->GetStyle()->SetShadow(true);
    Container->ShortRefresh(false);
    EXPECT_TRUE(Container->HasShadow());
    // The shadow takes 3 pixels from the right and the bottom: 98 - 3 = 95 and 22 - 3 = 19, while
    // the left and top edges stay at 2.
    EXPECT_EQ(Container->GetViewInfo()->BorderRect, (TRect{2, 2, 95, 19}));
    // The window keeps the frame and its shadow moved 3 pixels.
    EXPECT_EQ(RegionBox(Container->GetHandle()), (TRect{1, 1, 99, 23}));
    // A pressed button keeps hot tracking off.
    EXPECT_TRUE(Container->RefreshContainer(TPoint{50, 12}, 1, TShiftState{ssLeft}, true));
    // 50,12 is a point that gives a thick frame when no button is down, so the single frame shows
    // the effect of ssLeft in the shift state and not of a point outside.
    EXPECT_EQ(Container->GetViewInfo()->BorderStyle, cbsSingle);
}

TEST_F(TcxContainerTest, NativePaintingHasNoShadowAndNoRegion) {
    // Declared first, so that it is in place before the native style is switched on and outlives
    // the checks.
    TTestThemeLibrary Themes;
    Container->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    // The shadow is asked for on purpose: HasShadow answering false then shows that native
    // painting overrides the style's setting.
    Container->GetStyle()->SetShadow(true);
    Container->ShortRefresh(false);
    EXPECT_TRUE(Container->GetViewInfo()->NativeStyle);
    EXPECT_FALSE(Container->HasShadow());
    EXPECT_FALSE(RegionBox(Container->GetHandle()).has_value());
    EXPECT_EQ(Container->GetViewInfo()->ThemedObjectState, 1);
    Container->SetEnabled(false);
    // No refresh stands between SetEnabled and this check, so the change of state has to
    // recalculate the view info by itself.
    EXPECT_EQ(Container->GetViewInfo()->ThemedObjectState, 4);
}

TEST_F(TcxContainerTest, TabMovesOnCtrlTabStays) {
    auto* Next = new TInner(Form);
    Next->SetParent(Form);
    Next->SetBounds(10, 60, 50, 20);
    // The container asks for Tab as one of its keys, yet a plain Tab is still expected to move the
    // focus on. Ctrl+Tab is the one that leaves it where it is.
    Container->SetKeys(TcxWantedKeys{ckTab});
    Pump();
    struct Case {
        bool Ctrl;
        bool Moves;
    };
    for (const Case C : {Case{true, false}, Case{false, true}}) {
        Container->SetFocus();
        Pump();
        // Without this a focus that never reached the container would let the Ctrl row pass for
        // the wrong reason, as that row expects no move to Next.
        ASSERT_EQ(GetFocus(), Container->GetHandle());
        // Ctrl is held around both halves of the Tab stroke and is up again before the next row,
        // which needs a plain Tab.
        if (C.Ctrl) TestKey(VK_CONTROL, true);
        TestKey(VK_TAB, true);
        TestKey(VK_TAB, false);
        if (C.Ctrl) TestKey(VK_CONTROL, false);
        Pump();
        EXPECT_EQ(GetFocus() == Next->GetHandle(), C.Moves) << (C.Ctrl ? "Ctrl+Tab" : "Tab");
    }
}

// There is no pump between a setter and its checks, so the container has to push its state to the
// inner control within the call. Disabling gives it the button face as background and the button
// shadow as text colour, and enabling brings the window colour back.
TEST_F(TcxContainerTest, InnerControlFillsTheClientAndFollowsTheState) {
    auto* Inner = new TInner(Container);
    Container->Host(Inner);
    EXPECT_EQ(Inner->GetBoundsRect(), Container->GetViewInfo()->ClientRect);
    EXPECT_EQ(Inner->GetColor(), clWindow);
    Container->SetEnabled(false);
    EXPECT_FALSE(Inner->GetEnabled());
    EXPECT_EQ(Inner->GetColor(), clBtnFace);
    EXPECT_EQ(Inner->GetFont()->GetColor(), clBtnShadow);
    Container->SetEnabled(true);
    EXPECT_EQ(Inner->GetColor(), clWindow);
}

TEST_F(TcxContainerTest, FocusGoesToTheInnerControl) {
    auto* Inner = new TInner(Container);
    Container->Host(Inner);
    Pump();
    Container->SetFocus();
    Pump();
    EXPECT_EQ(GetFocus(), Inner->GetHandle());
    // The window focus is on the inner control, but the container reports itself focused, and its
    // frame turns thick although the mouse is still far away.
    EXPECT_TRUE(Container->Focused());
    EXPECT_EQ(Container->GetViewInfo()->BorderStyle, cbsThick) << "focused: the hot frame";
}

TEST_F(TcxContainerTest, AnOversizeInnerControlIsClipped) {
    auto* Inner = new TInner(Container);
    Container->Host(Inner);
    Pump();
    LockContainerAlignment(Container, false);
    Inner->SetBounds(2, 2, 200, 40);
    Pump();
    ASSERT_TRUE(Container->GetInnerControlVisibleRect().has_value());
    // The client area is 100 - 2 - 2 = 96 by 24 - 2 - 2 = 20. The rectangle is in the inner
    // control's own coordinates, so it starts at 0,0 and not at 2,2.
    EXPECT_EQ(*Container->GetInnerControlVisibleRect(), (TRect{0, 0, 96, 20}));
    EXPECT_EQ(RegionBox(Inner->GetHandle()), (TRect{0, 0, 96, 20}));
    // From 2,2 this ends at 98,22, exactly on the client's edge. An exact fit counts as fitting
    // and needs no region.
    Inner->SetBounds(2, 2, 96, 20);
    Pump();
    EXPECT_FALSE(Container->GetInnerControlVisibleRect().has_value());
    EXPECT_FALSE(RegionBox(Inner->GetHandle()).has_value()) << "the region goes when it fits again";
}

TEST_F(TcxContainerTest, KeysGoToTheInnerControl) {
    auto* Inner = new TInner(Container);
    int Keys = 0;
    Inner->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++Keys; };
    Container->Host(Inner);
    // Sent straight to the container's window, whatever has the focus; it must come out at the
    // inner control's handler once and not twice.
    SendMessage(Container->GetHandle(), WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(Keys, 1);
}

// An inner control with a native vertical scroll bar.
class TScrolledInner : public TInner {
    K_CLASS(TScrolledInner, TInner)
public:
    using TInner::TInner;

protected:
    // The base fills Params first and the style bit is then added to its result. Only the vertical
    // bar is asked for, which is why the container's horizontal one must stay hidden.
    void CreateParams(TCreateParams& Params) override {
        TInner::CreateParams(Params);
        Params.Style |= WS_VSCROLL;
    }
};

class TMirroringContainer : public TTestContainer {
    K_CLASS(TMirroringContainer, TTestContainer)
public:
    using TTestContainer::TTestContainer;
    // Answers yes unconditionally, so the mirroring test gets the container's own bars whatever
    // the base would decide.
    bool NeedsScrollBars() override { return true; }
};

TEST_F(TcxContainerTest, TheInnerControlsScrollBarIsMirrored) {
    auto* Mirroring = new TMirroringContainer(Form);
    Mirroring->SetParent(Form);
    Mirroring->SetBounds(10, 60, 150, 100);
    auto* Inner = new TScrolledInner(Mirroring);
    Mirroring->Host(Inner);
    Pump();
    SCROLLINFO SI{};
    // The Windows scroll functions check the structure's size, so it is filled in before the first
    // call.
    SI.cbSize = sizeof(SCROLLINFO);
    SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    SI.nMin = 0;
    SI.nMax = 99;
    SI.nPage = 10;
    SI.nPos = 20;
    SetScrollInfo(Inner->GetHandle(), SB_VERT, &SI, TRUE);
    Mirroring->UpdateInnerScrollBars();
    TcxScrollBar* V = Mirroring->GetVScrollBar();
    ASSERT_TRUE(V->GetVisible());
    EXPECT_FALSE(Mirroring->GetHScrollBar()->GetVisible()) << "the inner control shows no horizontal bar";
    // The client ends at 150 - 2 = 148 and 100 - 2 = 98, and the bar is 16 wide, so it starts at
    // 148 - 16 = 132.
    EXPECT_EQ(V->GetBoundsRect(), (TRect{132, 2, 148, 98})) << "over the native bar";
    EXPECT_EQ(V->GetMin(), 0);
    EXPECT_EQ(V->GetMax(), 99);
    EXPECT_EQ(V->GetPageSize(), 10);
    EXPECT_EQ(V->GetPosition(), 20);
    EXPECT_TRUE(V->GetEnabled());

    // A page larger than the range's end is cut back to it before the bar takes it.
    struct Case {
        int Max, Page, Expected;
    };
    // A native bar takes a page of up to nMax - nMin + 1, so 10 is valid for 0 .. 9 although it is
    // above the maximum of 9. The rows give 9 for 9 / 10, an untouched 10 for 20 / 10, and 4 for 4
    // / 5.
    for (const Case C : {Case{9, 10, 9}, Case{20, 10, 10}, Case{4, 5, 4}}) {
        SI.nMax = C.Max;
        SI.nPage = C.Page;
        // The earlier position of 20 would lie beyond the new ends of 9 and 4.
        SI.nPos = 0;
        SetScrollInfo(Inner->GetHandle(), SB_VERT, &SI, TRUE);
        Mirroring->UpdateInnerScrollBars();
        ASSERT_TRUE(V->GetVisible());
        EXPECT_EQ(V->GetPageSize(), C.Expected) << C.Max << " / " << C.Page;
        EXPECT_EQ(V->GetMax(), C.Max);
    }
}

// The inner control takes the container's place in the tab order only
// while it is the form's active control, so Shift+Tab from it leaves the
// pair instead of landing on the container, which would hand the focus
// straight back.
TEST_F(TcxContainerTest, TheInnerControlStandsInTheContainersPlaceInTheTabOrder) {
    auto* Prev = new TInner(Form);
    Prev->SetParent(Form);
    Prev->SetBounds(10, 100, 50, 20);
    // Prev is created after the container, so it has to be moved to the front of the tab order to
    // come before it.
    Prev->SetTabOrder(0);
    auto* Inner = new TInner(Container);
    Container->Host(Inner);
    auto* Next = new TInner(Form);
    Next->SetParent(Form);
    Next->SetBounds(10, 130, 50, 20);
    Pump();
    std::vector<TWinControl*> List;
    Form->GetTabOrderList(List);
    EXPECT_EQ(List, (std::vector<TWinControl*>{Prev, Container, Next})) << "the inner control is not listed";

    Container->SetFocus();
    Pump();
    ASSERT_EQ(Form->GetActiveControl(), Inner);
    // Emptied so that the second answer is compared alone and not behind the first.
    List.clear();
    Form->GetTabOrderList(List);
    EXPECT_EQ(List, (std::vector<TWinControl*>{Prev, Inner, Next}));
    // The second argument is the direction: false searches backwards and finds Prev, true searches
    // forwards and finds Next.
    EXPECT_EQ(Form->FindNextControl(Inner, false, true, false), Prev);
    EXPECT_EQ(Form->FindNextControl(Inner, true, true, false), Next);
}

// The values are set after hosting, so the container's setters have to pass them on; copying them
// once in Host would not be enough.
TEST_F(TcxContainerTest, DragModeDragKindAndCursorReachTheInnerControl) {
    auto* Inner = new TInner(Container);
    Container->Host(Inner);
    Container->SetDragMode(dmAutomatic);
    Container->SetDragKind(dkDock);
    Container->SetCursor(crHandPoint);
    EXPECT_EQ(Inner->GetDragMode(), dmAutomatic);
    EXPECT_EQ(Inner->GetDragKind(), dkDock);
    EXPECT_EQ(Inner->GetCursor(), crHandPoint);
    EXPECT_EQ(Container->GetDragKind(), dkDock);
}

TEST_F(TcxContainerTest, ColourAndFontPassBothWaysBetweenStyleAndControl) {
    auto* Inner = new TInner(Container);
    Container->Host(Inner);
    TcxContainerStyle* Style = Container->GetStyle();
    struct Case {
        bool FromStyle;
        TColor Color;
        int Size;
    };
    // The direction flips from row to row and the values differ each time, so nothing left over
    // from the row before can satisfy the checks.
    const Case Cases[] = {{true, clYellow, 13}, {false, clAqua, 15}, {true, clLime, 9}};
    for (const Case& C : Cases) {
        if (C.FromStyle) {
            Style->SetColor(C.Color);
            Style->GetFont()->SetSize(C.Size);
        } else {
            Container->SetColor(C.Color);
            Container->GetFont()->SetSize(C.Size);
        }
        const char* Way = C.FromStyle ? "style to control" : "control to style";
        EXPECT_EQ(Container->GetColor(), C.Color) << Way;
        EXPECT_EQ(Style->GetColor(), C.Color) << Way;
        EXPECT_TRUE(Style->IsValueAssigned(csvColor)) << Way;
        EXPECT_EQ(Inner->GetColor(), C.Color) << Way;
        EXPECT_EQ(Container->GetFont()->GetSize(), C.Size) << Way;
        EXPECT_EQ(Style->GetFont()->GetSize(), C.Size) << Way;
        EXPECT_EQ(Inner->GetFont()->GetSize(), C.Size) << Way;
        // A colour counts as assigned whichever way it came, but a font does so only when set on
        // the style. The second row therefore also checks that a font set on the control clears
        // the mark left by the first.
        EXPECT_EQ(Style->IsValueAssigned(csvFont), C.FromStyle)
            << Way << ": the control's own font stays unassigned";
    }
}

TEST_F(TcxContainerTest, ParentColourAndFontReachTheStyleUnassigned) {
    TcxContainerStyle* Style = Container->GetStyle();
    struct Case {
        bool Parent;
        TColor Color;
        int Size;
    };
    const Case Cases[] = {{true, clLime, 17}, {false, clRed, 19}, {true, clFuchsia, 11}};
    for (const Case& C : Cases) {
        // Kept for the row that does not follow the parent. There the control holds 17 from the
        // first row, the form goes to 19, and the control must still have 17.
        const int SizeBefore = Container->GetFont()->GetSize();
        Container->SetParentColor(C.Parent);
        Container->SetParentFont(C.Parent);
        Form->SetColor(C.Color);
        Form->GetFont()->SetSize(C.Size);
        EXPECT_EQ(Container->GetColor() == C.Color, C.Parent) << C.Color;
        EXPECT_EQ(Container->GetParentFont(), C.Parent) << "a parent's colour leaves the parent font on";
        EXPECT_EQ(Style->GetColor(), Container->GetColor()) << C.Color;
        EXPECT_EQ(Container->GetFont()->GetSize(), C.Parent ? C.Size : SizeBefore) << C.Size;
        EXPECT_EQ(Style->GetFont()->GetSize(), Container->GetFont()->GetSize()) << C.Size;
        // Neither the parent's values nor the ones the control kept are the style's own.
        EXPECT_FALSE(Style->IsValueAssigned(csvColor)) << C.Color;
        EXPECT_FALSE(Style->IsValueAssigned(csvFont)) << C.Size;
    }
}

TEST_F(TcxContainerTest, TheFrameShowsTheArrowAndNoContextMenu) {
    auto* Inner = new TInner(Container);
    Container->Host(Inner);
    Container->SetCursor(crHandPoint);
    auto* Menu = new TPopupMenu(Form);
    Container->SetPopupMenu(Menu);
    int Popups = 0;
    // Counts instead of showing a menu and returns nullptr, meaning that no item was chosen. The
    // lambda refers to the local Popups, so the former runner is put back at the end; the checks
    // on the way are EXPECTs, which do not leave the test early.
    const TPopupMenuRunner Was = SetPopupMenuRunner([&](TPopupMenu*, TPoint) -> TMenuItem* {
        ++Popups;
        return nullptr;
    });
    const HWND Wnd = Container->GetHandle();
    struct Case {
        int X, Y;
        bool OnFrame;
    };
    // The frame is what lies outside 2,2 .. 98,22. The right edge is exclusive, so x = 98 is
    // already frame, while 3,3 is just inside.
    const Case Cases[] = {{1, 10, true}, {50, 1, true}, {98, 12, true}, {50, 12, false}, {3, 3, false}};
    for (const Case& C : Cases) {
        MoveTo(Container, C.X, C.Y);
        ::SetCursor(nullptr);
        const LRESULT R =
            SendMessage(Wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(Wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(R, 1) << C.X << "," << C.Y;
        EXPECT_EQ(GetCursor(), Screen->GetCursors(C.OnFrame ? crArrow : crHandPoint)) << C.X << "," << C.Y;
        const TPoint S = At(Container, C.X, C.Y);
        const int Before = Popups;
        SendMessage(Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Wnd), MAKELPARAM(S.X, S.Y));
        EXPECT_EQ(Popups - Before, C.OnFrame ? 0 : 1) << C.X << "," << C.Y;
    }
    SendMessage(Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Wnd), MAKELPARAM(-1, -1));
    // The three are the two rows inside the frame and this last message, whose point of -1,-1
    // marks it as coming from the keyboard.
    EXPECT_EQ(Popups, 3) << "the keyboard's menu is never held back";
    SetPopupMenuRunner(Was);
}

TEST_F(TcxContainerTest, FlatFramePixels) {
    Container->GetStyle()->SetBorderStyle(cbsFlat);
    // X and Y are window coordinates: 0 and 99, or 0 and 23, are the outer edge, 1 and 98, or 1
    // and 22, the ring inside it, and 2 is the first pixel of the content.
    struct Case {
        bool Hot;
        int X, Y;
        TColor Color;
    };
    // Idle: a sunken outer edge with a face-coloured ring inside; under the
    // mouse the ring becomes the dark and light inner edge.
    const Case Cases[] = {
        {false, 0, 10, clBtnShadow},     {false, 50, 0, clBtnShadow},    {false, 99, 10, clBtnHighlight},
        {false, 50, 23, clBtnHighlight}, {false, 1, 10, clBtnFace},      {false, 50, 1, clBtnFace},
        {false, 98, 10, clBtnFace},      {false, 50, 22, clBtnFace},     {false, 2, 10, clWindow},
        {true, 0, 10, clBtnShadow},      {true, 99, 10, clBtnHighlight}, {true, 1, 10, cl3DDkShadow},
        {true, 50, 1, cl3DDkShadow},     {true, 98, 10, cl3DLight},      {true, 50, 22, cl3DLight},
        {true, 2, 10, clWindow},
    };
    const HWND Wnd = Container->GetHandle();
    for (const Case& C : Cases) {
        if (C.Hot)
            MoveTo(Container, 50, 12);
        else
            MoveTo(Form, 390, 290);
        Pump();
        // The style is checked first, so that a wrong hot state is not mistaken for wrong
        // painting.
        ASSERT_EQ(Container->GetViewInfo()->BorderStyle, C.Hot ? cbs3D : cbsFlat);
        EXPECT_EQ(TestWindowPixel(Wnd, C.X, C.Y), ColorToRGB(C.Color))
            << C.X << "," << C.Y << " hot " << C.Hot;
    }
}

TEST(cxContainerRoutines, SmallRoutines) {
    EXPECT_EQ(MouseButtonToOptionalButton(mbLeft), 1);
    EXPECT_EQ(MouseButtonToOptionalButton(mbRight), 2);
    EXPECT_EQ(MouseButtonToOptionalButton(mbMiddle), 3);
    EXPECT_TRUE(IsGetScrollBarInfoAvailable());
    TcxContainerViewInfo Old, New;
    // The two view infos differ in their client rectangle, so the empty answer below does not come
    // from comparing equals.
    New.ClientRect = TRect{1, 1, 5, 5};
    // The caller owns the returned region. With nothing to repaint it is an empty region and not
    // null.
    std::unique_ptr<TcxRegion> Repaint(New.GetRepaintRegion(&Old));
    ASSERT_NE(Repaint, nullptr);
    EXPECT_TRUE(Repaint->IsRegionEmpty()) << "nothing of the content to repaint in the base";
    EXPECT_EQ(GetScreenCanvas(), GetScreenCanvas()) << "one shared canvas";
}

TEST_F(TcxContainerTest, WindowRoutines) {
    EXPECT_TRUE(IsControlWindow(Container, Container->GetHandle()));
    EXPECT_TRUE(IsControlWindowPassed(Container, Container->GetHandle()));
    EXPECT_FALSE(IsControlWindow(Container, Form->GetHandle()));
    EXPECT_FALSE(IsControlWindow(nullptr, Form->GetHandle()));
    EXPECT_TRUE(IsControlWindowVisible(Container));
    // Taking 90 .. 100 off the right of the 100 wide rectangle leaves a box that ends at 90.
    const TRect Cut{90, 0, 100, 24};
    UpdateShadowWindowRegion(Container->GetHandle(), TRect{0, 0, 100, 24}, false, false, &Cut);
    EXPECT_EQ(RegionBox(Container->GetHandle()), (TRect{0, 0, 90, 24})) << "less the part subtracted";
    Container->SetVisible(false);
    EXPECT_FALSE(IsControlWindowVisible(Container));
}

} // namespace
