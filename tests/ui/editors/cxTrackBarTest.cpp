// The track bar: its properties' rules, reading positions, the layout
// figures, the marked values, keys and mouse on a real window.
#include "ui/editors/cxTrackBar.h"
#include "ControlTestSupport.h"
#include "PainterTestSupport.h"
#include "TestThemeSupport.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/dxThemeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include <climits>

namespace {

// Checks a track bar at three levels: the rules of its properties, the layout and painting worked
// out on an in-memory surface, and a real control driven by keys and the mouse. TrackBarLayout
// turns the properties into rectangles held in the view info, and DrawTrackBar paints from those,
// so a setting that affects sizes needs a new Layout before drawing. The layout also leaves the
// thumb and track rectangles in the properties, where the window tests read them. The order in
// which a range is set matters, because a Max not above Min is ignored.
TEST(TrackBarProperties, MinAndMaxRules) {
    TcxTrackBarProperties P;
    EXPECT_EQ(P.GetMax(), 10);
    P.SetMax(0); // not above Min: ignored
    EXPECT_EQ(P.GetMax(), 10);
    P.SetMin(20); // lifts Max
    EXPECT_EQ(P.GetMax(), 20);
    EXPECT_EQ(P.GetMin(), 20);
    P.SetFrequency(-3);
    EXPECT_EQ(P.GetFrequency(), 0);
    P.SetBorderWidth(-1);
    EXPECT_EQ(P.GetBorderWidth(), 0);
    EXPECT_EQ(P.GetSpecialFeatures(), 133);
}

// Assign copies every setting and the events, Min before Max, so a range
// below the target's survives.
TEST(TrackBarProperties, AssignCopiesMinBeforeMax) {
    TcxTrackBarProperties From, To;
    // Min goes first here as well: while Min is still 0, a Max of -1 is not above it and would be
    // ignored. Were Assign to copy Max first, To would keep its Max of 10 for the same reason.
    From.SetMin(-5);
    From.SetMax(-1);
    From.SetFrequency(2);
    From.SetPageSize(3);
    From.SetSelectionStart(-4);
    From.SetSelectionEnd(-2);
    From.SetThumbWidth(10);
    From.SetTrackColor(clMoneyGreen);
    From.SetTickMarks(cxtmBoth);
    From.SetThumbStep(cxtsJump);
    int Fired = 0;
    From.OnChange = [&](TObject*) { ++Fired; };
    To.Assign(&From);
    EXPECT_EQ(To.GetMin(), -5);
    EXPECT_EQ(To.GetMax(), -1);
    EXPECT_EQ(To.GetFrequency(), 2);
    EXPECT_EQ(To.GetPageSize(), 3);
    EXPECT_EQ(To.GetSelectionStart(), -4);
    EXPECT_EQ(To.GetSelectionEnd(), -2);
    EXPECT_EQ(To.GetThumbWidth(), 10);
    EXPECT_EQ(To.GetTrackColor(), clMoneyGreen);
    EXPECT_EQ(To.GetTickMarks(), cxtmBoth);
    EXPECT_EQ(To.GetThumbStep(), cxtsJump);
    ASSERT_TRUE(static_cast<bool>(To.OnChange));
    // One call must bring the count to exactly 1, so Assign itself did not fire the event.
    To.OnChange(nullptr);
    EXPECT_EQ(Fired, 1);
}

TEST(TrackBarProperties, VariantToPosition) {
    TcxTrackBarProperties P;
    // A Min of -3 tells the fallback from a plain 0. The integer 12 and the text 7 with blanks
    // round it are taken; the double, the boolean, the empty values and 7x all give Min.
    P.SetMin(-3);
    const struct {
        Variant Value;
        int Expected;
    } Cases[] = {{Null(), -3},       {Variant(), -3},    {Variant(3.0), -3},
                 {Variant(AnsiString(" 7 ")), 7}, {Variant(AnsiString("7x")), -3}, {Variant(12), 12},
                 {Variant(true), -3}};
    for (const auto& C : Cases)
        EXPECT_EQ(P.VariantToPosition(C.Value), C.Expected) << VarToStr(C.Value);
    EXPECT_EQ(P.CorrectPosition(100), 10);
    EXPECT_EQ(P.CorrectPosition(-100), -3);
}

TEST(TrackBarProperties, MarkedValuesOnlyVisitMarks) {
    TcxTrackBarProperties P;
    TcxCustomTrackBarViewInfo V;
    V.Properties = &P;
    P.SetMax(30);
    P.SetMin(1);
    P.SetFrequency(10);
    // Marks are the multiples of Frequency inside the range, counted from 0 and not from Min, plus
    // Min and Max themselves. So 1 to 30 by 10 gives 1, 10, 20, 30 rather than 1, 11, 21, 30, and
    // -3 to 3 by 2 gives -2, 0, 2 between its ends.
    EXPECT_EQ(V.MarkedValues(), (std::vector<int>{1, 10, 20, 30}));
    P.SetMin(-3);
    P.SetMax(3);
    P.SetFrequency(2);
    EXPECT_EQ(V.MarkedValues(), (std::vector<int>{-3, -2, 0, 2, 3}));
    // The widest range: only the marks, and Max - Min does not overflow.
    P.SetMin(INT_MIN);
    P.SetMax(INT_MAX);
    P.SetFrequency(1 << 30);
    EXPECT_EQ(V.MarkedValues(),
              (std::vector<int>{INT_MIN, -(1 << 30), 0, 1 << 30, INT_MAX}));
    // Frequency 0 stands for no marks between the ends, so only Min and Max remain.
    P.SetFrequency(0);
    EXPECT_EQ(V.MarkedValues(), (std::vector<int>{INT_MIN, INT_MAX}));
}

struct TrackBarLayout : ::testing::Test {
    TPaintSurface S{200, 100};
    TcxTrackBarProperties P;
    TcxEditStyle Style{nullptr, false};
    TcxCustomTrackBarViewInfo V;
    // Lays the bar out in a rectangle 150 wide, starting at 0, 0. The thumb follows V.Position and
    // not the edit value of 0 passed here, so a test that wants it elsewhere sets V.Position
    // before the call. V keeps a pointer to P, so later changes of P can be seen by the drawing.
    void Layout(int Height) {
        TcxCustomTrackBarViewData D(&P, &Style, false);
        D.EditValue = Variant(0);
        V.Properties = &P;
        D.CalculateTrackBarLayout(&S.Canvas, &V, Rect(0, 0, 150, Height));
    }
};

TEST_F(TrackBarLayout, AutoSizeExample) {
    Layout(19); // bottom side 3 + 1 + 1, top side 1: A = 13
    EXPECT_EQ(RectHeight(V.ThumbZone), 13);
    EXPECT_EQ(RectHeight(V.TrackRect), 6);
    EXPECT_EQ(V.ThumbWidth, 6);
    EXPECT_EQ(V.ThumbHeight, 11);
    EXPECT_EQ(V.ThumbZone.Left, 7);
    EXPECT_EQ(V.ThumbZone.Right, 143);
    EXPECT_EQ(V.ThumbZone.Top, 1);
}

// The size asked for fitting: the track as laid out, with its frame unless
// in a cell or themed, beside room for "Wg" and 3 pixels, and as tall as the
// framed track or the text, whichever is more.
TEST_F(TrackBarLayout, ContentSizeIsTheTrackAndRoomForText) {
    P.SetAutoSize(false);
    P.SetTrackSize(4);
    Layout(40);
    S.Canvas.GetCanvas()->GetFont()->Assign(Style.GetFont());
    const TSize Text = S.Canvas.TextExtent("Wg");
    // The content size is taken from the rectangle the last layout left in the properties, so
    // Layout has to run before GetEditContentSize.
    const TRect K = P.TrackRect;
    ASSERT_EQ(RectHeight(K), 4);
    TcxEditSizeProperties SP;
    for (bool Inplace : {false, true}) {
        SCOPED_TRACE(Inplace);
        TcxCustomEditViewData Base(&P, &Style, Inplace);
        TcxCustomTrackBarViewData D(&P, &Style, Inplace);
        TSize Inherited{}, Size{};
        // The plain editor's size is asked for separately, so only what the track bar adds is
        // checked: the track width, 4 for the frame when not in a cell, the width of Wg and 3.
        Base.GetEditContentSize(&S.Canvas, Null(), Inherited, SP);
        D.GetEditContentSize(&S.Canvas, Null(), Size, SP);
        const int Frame = Inplace ? 0 : 4;
        EXPECT_EQ(Size.cx, Inherited.cx + RectWidth(K) + Frame + Text.cx + 3);
        EXPECT_EQ(Size.cy, Inherited.cy + std::max<int>(4 + Frame, Text.cy));
    }
    P.SetTrackSize(30);
    Layout(60);
    TcxCustomEditViewData Base(&P, &Style, false);
    TcxCustomTrackBarViewData D(&P, &Style, false);
    TSize Inherited{}, Size{};
    Base.GetEditContentSize(&S.Canvas, Null(), Inherited, SP);
    D.GetEditContentSize(&S.Canvas, Null(), Size, SP);
    EXPECT_EQ(Size.cy, Inherited.cy + 34) << "the framed track is taller than the text";
}

TEST_F(TrackBarLayout, NarrowRectangleStillGetsATenPixelZone) {
    // The sides take 5 and 1, which would leave 8 - 6 = 2 pixels; the floor of 10 wins, so the
    // zone is higher than the rectangle it was given.
    Layout(8);
    EXPECT_EQ(RectHeight(V.ThumbZone), 10);
}

TEST_F(TrackBarLayout, EqualMinAndMaxUseASpanOfOne) {
    P.SetMin(10); // Max lifted to 10
    V.Position = 10;
    Layout(40);
    // Max - Min is 0 here. Dividing by a span of 1 instead gives a finite scale, the whole free
    // travel of the thumb for one unit, and the thumb stays at the left end because its offset
    // from Min is 0.
    EXPECT_DOUBLE_EQ(V.Scale, static_cast<double>(RectWidth(V.TrackRect) - V.ThumbWidth));
    EXPECT_EQ(V.ThumbRect.Left, V.TrackRect.Left);
}

TEST_F(TrackBarLayout, FixedThumbAndSelection) {
    P.SetAutoSize(false);
    P.SetThumbWidth(10);
    P.SetMin(1);
    P.SetMax(30);
    P.SetSelectionStart(-5); // shown limited to Min
    P.SetSelectionEnd(4);
    Layout(40);
    EXPECT_EQ(V.ThumbWidth, 10);
    EXPECT_EQ(V.ThumbHeight, 11);
    EXPECT_TRUE(V.ShowSelection);
    // The start of -5 is drawn as Min, whose mark lies under the middle of a thumb at the left
    // end: half the thumb width of 10 is 5.
    EXPECT_EQ(V.SelectionRect.Left, V.TrackRect.Left + 5);
    EXPECT_EQ(P.GetSelectionStart(), -5) << "the properties keep their value";
    EXPECT_EQ(P.ThumbLength, 10);
}

// A real window: keys and the mouse move the position.
struct TrackBarControl : TControlTest {
    TcxTrackBar* Bar = nullptr;
    std::vector<int> Changes;
    void SetUp() override {
        // The base SetUp comes first, since Form is used right after it as the bar's owner and
        // parent. OnChange is set after the range, so nothing the range setters cause gets into
        // Changes.
        TControlTest::SetUp();
        Bar = new TcxTrackBar(Form);
        Bar->AfterConstruction();
        Bar->SetParent(Form);
        Bar->SetBounds(10, 10, 196, 40);
        Bar->GetTrackBarProperties()->SetMax(30);
        Bar->GetTrackBarProperties()->SetMin(1);
        Bar->GetTrackBarProperties()->OnChange = [this](TObject*) { Changes.push_back(Bar->GetPosition()); };
        Pump();
        Bar->SetFocus();
        Pump();
    }
    void Key(Word K) {
        SendMessage(Bar->GetHandle(), WM_KEYDOWN, K, 0);
        SendMessage(Bar->GetHandle(), WM_KEYUP, K, 0);
        Pump();
    }
};

TEST_F(TrackBarControl, Defaults) {
    auto* B = new TcxTrackBar(Form);
    B->AfterConstruction();
    EXPECT_EQ(B->GetWidth(), 196);
    EXPECT_EQ(B->GetHeight(), 76);
    EXPECT_EQ(B->GetPosition(), 0);
}

TEST_F(TrackBarControl, TheExampleWorkingRectangleOnTheControl) {
    EXPECT_FALSE(Bar->GetAutoSize()) << "made with AutoSize off";
    const TcxCustomTrackBarViewInfo* V = Bar->GetTrackBarViewInfo();
    // Whatever the border takes is measured first and added back, so that the working rectangle
    // comes to exactly 19, the height of the layout example without a window. V points at the live
    // view info and shows the new figures after the Pump.
    const int Frame = Bar->GetHeight() - RectHeight(V->WorkRect);
    Bar->SetHeight(19 + Frame);
    Pump();
    EXPECT_EQ(RectHeight(V->WorkRect), 19);
    EXPECT_EQ(RectHeight(V->ThumbZone), 13);
    EXPECT_EQ(Bar->GetTrackBarProperties()->GetTrackSize(), 5) << "the property keeps its value";
    EXPECT_EQ(RectHeight(V->TrackRect), 6);
    EXPECT_EQ(V->ThumbWidth, 6);
    EXPECT_EQ(V->ThumbHeight, 11);
}

TEST_F(TrackBarControl, AutoSizeTakesTheTrackWithItsFrameOrTheTextHeight) {
    TcxTrackBarProperties* P = Bar->GetTrackBarProperties();
    // Two settings share a name: the properties' AutoSize fits the track and thumb to the bar and
    // has to be off for TrackSize to count, while the control's own AutoSize fits the bar's height
    // to its content.
    P->SetAutoSize(false);
    Bar->GetCanvas()->GetCanvas()->GetFont()->Assign(Bar->GetStyle()->GetFont());
    const int Text = Bar->GetCanvas()->TextHeight("Wg");
    // The editor's own border comes on top of the content.
    const int Frame = Bar->GetHeight() - RectHeight(Bar->GetTrackBarViewInfo()->WorkRect);
    const struct {
        int TrackSize, Expected;
    } Cases[] = {{30, Frame + 34}, {2, Frame + std::max(2 + 4, Text)}};
    for (const auto& C : Cases) {
        P->SetTrackSize(C.TrackSize);
        Pump();
        ASSERT_EQ(RectHeight(P->TrackRect), C.TrackSize);
        Bar->SetAutoSize(true);
        Pump();
        EXPECT_EQ(Bar->GetHeight(), C.Expected) << C.TrackSize;
        // The height goes back to 40 so that the next track size does not start from the height
        // just fitted.
        Bar->SetAutoSize(false);
        Bar->SetHeight(40);
        EXPECT_EQ(Bar->GetHeight(), 40) << "off, the height is free";
    }
    // The size query offers the text rectangle's width.
    TcxEditSizeProperties SP;
    Bar->GetEditSizeProperties(SP);
    EXPECT_EQ(SP.Width, RectWidth(Bar->GetTrackBarViewInfo()->TextRect));
}

TEST_F(TrackBarControl, AutoSizeStreamsAgainstItsOwnDefault) {
    // The reader finds a component's class by the name in the stream, so the class must be
    // registered before anything is read.
    RegisterClass(TcxDBTrackBar::ClassRef());
    for (bool AutoSize : {false, true}) {
        TPanel Root(nullptr);
        Root.SetName("Root");
        auto* B = new TcxDBTrackBar(&Root);
        B->SetName("Bar1");
        B->AfterConstruction();
        B->SetParent(&Root);
        B->SetAutoSize(AutoSize);
        TMemoryStream Stream;
        WriteComponentToStream(&Stream, &Root);
        const std::string Bytes(static_cast<const char*>(Stream.GetMemory()),
                                static_cast<size_t>(Stream.GetSize()));
        // Property names stand in the stream as plain text, so a search tells whether AutoSize was
        // written. When it is off nothing is written, and the bar read back must get the same
        // value from its own construction.
        EXPECT_EQ(Bytes.find("AutoSize") != std::string::npos, AutoSize)
            << "written only when not the default";
        Stream.SetPosition(0);
        TPanel Copy(nullptr);
        ReadComponentFromStream(&Stream, &Copy);
        auto* Read = dynamic_cast<TcxDBTrackBar*>(Copy.FindComponent("Bar1"));
        ASSERT_NE(Read, nullptr);
        EXPECT_EQ(Read->GetAutoSize(), AutoSize);
    }
}

// A transparent bar shows what lies behind its window on the screen: its
// parent, drawn there when the bar's background is erased, so a thumb that
// moved leaves no trace.
TEST_F(TrackBarControl, ATransparentBarShowsTheScreenBehindIt) {
    Form->SetColor(clRed);
    Bar->GetStyle()->SetColor(clYellow);
    TcxTrackBarProperties* P = Bar->GetTrackBarProperties();
    P->SetShowTicks(false);
    P->SetThumbColor(clBlue);
    // Max puts the thumb at the right end and the later 1 at the left, so the old and new places
    // do not overlap and the old one can be checked for leftovers.
    Bar->SetPosition(30);
    Pump();
    // The layout's rectangles lie in the client rectangle.
    const TRect C = Bar->GetViewInfo()->ClientRect;
    const TRect Thumb = P->ThumbRect;
    // Inside the thumb's frame, beside the track.
    const TPoint InThumb = Point(C.Left + (Thumb.Left + Thumb.Right) / 2, C.Top + Thumb.Top + 2);
    const TPoint Corner = Point(C.Left + 3, C.Top + 3);
    // The opaque bar is checked first: yellow here and blue on the thumb prove that the sample
    // points hit what they should, before the same points are expected to turn red.
    EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), Corner.X, Corner.Y), ColorToRGB(clYellow))
        << "opaque: its colour";
    EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), InThumb.X, InThumb.Y), ColorToRGB(clBlue));
    Bar->SetTransparent(true);
    Pump();
    EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), Corner.X, Corner.Y), ColorToRGB(clRed)) << "the form behind";
    Bar->SetPosition(1);
    Pump();
    EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), InThumb.X, InThumb.Y), ColorToRGB(clRed))
        << "where the thumb was, the form again";
    EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), C.Left + P->ThumbRect.Left + 3, InThumb.Y),
              ColorToRGB(clBlue))
        << "the thumb at its new place";
}

// The screen behind a transparent bar lands exactly under it, with or
// without the editor's border: a shape's edge behind the bar stays on the
// same column of the form.
TEST_F(TrackBarControl, ATransparentBarShowsTheEdgeBehindItInPlace) {
    Form->SetColor(clRed);
    auto* Shape = new TShape(Form);
    Shape->GetBrush()->SetColor(clLime);
    Shape->GetPen()->SetColor(clLime);
    Shape->SetParent(Form);
    TcxTrackBarProperties* P = Bar->GetTrackBarProperties();
    // Ticks, track and thumb are all switched off, so the pixels inside the border come from the
    // background alone.
    P->SetShowTicks(false);
    P->SetShowTrack(false);
    P->SetThumbType(cxttNone);
    Bar->SetTransparent(true);
    for (TcxEditBorderStyle Border : {ebsNone, ebsSingle, ebs3D}) {
        SCOPED_TRACE(static_cast<int>(Border));
        Bar->GetStyle()->SetBorderStyle(Border);
        // The shape's right edge a few pixels inside the bar's content.
        const TRect C = Bar->GetViewInfo()->ClientRect;
        // Edge is in the form's coordinates and Last in the bar's. With the bar at 10 and a client
        // rectangle starting at 2, Edge would be 10 + 2 + 40 = 52, the shape's last column 51, and
        // Last 51 - 10 = 41, one before the form's red begins.
        const int Edge = Bar->GetLeft() + C.Left + 40;
        Shape->SetBounds(0, 0, Edge, Bar->GetTop() + Bar->GetHeight() + 10);
        Bar->Invalidate();
        Pump();
        const int Y = C.Top + RectHeight(C) / 2;
        const int Last = Edge - 1 - Bar->GetLeft();
        EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), Last, Y), ColorToRGB(clLime)) << "the shape's last column";
        EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), Last + 1, Y), ColorToRGB(clRed)) << "the form beside it";
        EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), C.Left + 2, C.Top + 2), ColorToRGB(clLime));
        EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), C.Right - 3, C.Bottom - 3), ColorToRGB(clRed));
    }
}

// Shift held while dragging the thumb selects from the anchor; a press on
// the thumb with Ctrl clears the selection and ends selection mode.
TEST_F(TrackBarControl, ShiftDragSelectsAndCtrlOnTheThumbClears) {
    TcxTrackBarProperties* P = Bar->GetTrackBarProperties();
    Bar->SetPosition(5);
    Pump();
    // The anchor is the position at the moment Shift goes down, 5 here, and both drags below are
    // measured from it.
    TestKey(VK_SHIFT, true);
    Pump();
    ASSERT_TRUE(Bar->GetSelectionMode());
    const TRect T = P->ThumbRect;
    const TRect C = Bar->GetViewInfo()->ClientRect;
    const int Y = C.Top + (T.Top + T.Bottom) / 2, X = C.Left + (T.Left + T.Right) / 2;
    Press(Bar, X, Y);
    MoveTo(Bar, X + 40, Y);
    const int Moved = Bar->GetPosition();
    ASSERT_GT(Moved, 5);
    EXPECT_EQ(P->GetSelectionStart(), 5);
    EXPECT_EQ(P->GetSelectionEnd(), Moved);
    Release(Bar, X + 40, Y);
    // Back below the anchor: the anchor becomes the end.
    const TRect T2 = P->ThumbRect;
    const int X2 = C.Left + (T2.Left + T2.Right) / 2;
    Press(Bar, X2, Y);
    // 80 pixels back is more than the 40 gone forward, so the thumb passes the anchor. The ends
    // then change places, which keeps the start below the end.
    MoveTo(Bar, X2 - 80, Y);
    ASSERT_LT(Bar->GetPosition(), 5);
    EXPECT_EQ(P->GetSelectionStart(), Bar->GetPosition());
    EXPECT_EQ(P->GetSelectionEnd(), 5);
    Release(Bar, X2 - 80, Y);
    TestKey(VK_SHIFT, false);
    Pump();
    EXPECT_FALSE(Bar->GetSelectionMode());
    // Ctrl on the thumb, in selection mode again.
    TestKey(VK_SHIFT, true);
    Pump();
    ASSERT_TRUE(Bar->GetSelectionMode());
    const TRect T3 = P->ThumbRect;
    // Ctrl ends selection mode while Shift is still down and resets both ends to 0. The press
    // itself still counts, so the thumb is held until the button is released.
    TestKey(VK_CONTROL, true);
    Press(Bar, C.Left + (T3.Left + T3.Right) / 2, Y);
    EXPECT_FALSE(Bar->GetSelectionMode());
    EXPECT_EQ(P->GetSelectionStart(), 0);
    EXPECT_EQ(P->GetSelectionEnd(), 0);
    EXPECT_TRUE(Bar->GetMouseState() & tbmsPressed);
    Release(Bar, C.Left + (T3.Left + T3.Right) / 2, Y);
    EXPECT_FALSE(Bar->GetMouseState() & tbmsPressed);
    // Both keys are let go so that no held key reaches a later test.
    TestKey(VK_CONTROL, false);
    TestKey(VK_SHIFT, false);
    Pump();
}

// Over the thumb it is hot, pressed while dragged, both in the highlight
// colour; disabled it is grey; the bar asks for the arrow keys and fires no
// click.
TEST_F(TrackBarControl, ThumbStatesAndTheirColours) {
    TcxTrackBarProperties* P = Bar->GetTrackBarProperties();
    P->SetThumbColor(clBlue);
    P->SetThumbHighlightColor(clRed);
    int Clicks = 0;
    Bar->OnClick = [&](TObject*) { ++Clicks; };
    Bar->SetPosition(15);
    Pump();
    const TRect C = Bar->GetViewInfo()->ClientRect;
    // The rectangle is read from P at each call, so the sample follows the thumb. It lies 2 pixels
    // below the top, inside the frame.
    auto ThumbPixel = [&] {
        const TRect& T = P->ThumbRect;
        return TestWindowPixel(Bar->GetHandle(), C.Left + (T.Left + T.Right) / 2, C.Top + T.Top + 2);
    };
    const TRect T = P->ThumbRect;
    const int X = C.Left + (T.Left + T.Right) / 2, Y = C.Top + (T.Top + T.Bottom) / 2;
    MoveTo(Bar, 2, Y);
    EXPECT_EQ(Bar->GetMouseState() & tbmsHot, 0);
    EXPECT_EQ(ThumbPixel(), ColorToRGB(clBlue));
    MoveTo(Bar, X, Y);
    EXPECT_EQ(Bar->GetMouseState(), tbmsInside | tbmsHot);
    EXPECT_EQ(ThumbPixel(), ColorToRGB(clRed)) << "hot";
    Press(Bar, X, Y);
    EXPECT_TRUE(Bar->GetMouseState() & tbmsPressed);
    EXPECT_EQ(ThumbPixel(), ColorToRGB(clRed)) << "pressed";
    // The button is let go far from the thumb, so the hot state has to end together with the
    // pressed one.
    Release(Bar, 2, Y);
    EXPECT_EQ(Bar->GetMouseState() & (tbmsPressed | tbmsHot), 0);
    EXPECT_EQ(ThumbPixel(), ColorToRGB(clBlue));
    EXPECT_EQ(Clicks, 0);
    // A control that does not ask for the arrow keys would lose them to the dialog, which uses
    // them to move the focus.
    EXPECT_EQ(SendMessage(Bar->GetHandle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    Bar->SetEnabled(false);
    Pump();
    EXPECT_EQ(ThumbPixel(), ColorToRGB(clBtnShadow)) << "disabled";
    EXPECT_EQ(Bar->GetTrackBarViewInfo()->ThumbState, 5);
    EXPECT_EQ(Bar->GetTrackBarViewInfo()->TickColor, clBtnShadow);
}

TEST_F(TrackBarControl, KeysStepThePosition) {
    Bar->SetPosition(5);
    Bar->GetTrackBarProperties()->SetPageSize(4);
    // The keys run one after another on the same bar, so each row starts from the position of the
    // row before. Right and Down add 1, Left and Up take 1 away, a page is 4, and a step past
    // either end stays at 1 or 30.
    const struct {
        Word Key;
        int Expected;
    } Cases[] = {{VK_RIGHT, 6}, {VK_DOWN, 7}, {VK_LEFT, 6}, {VK_UP, 5},   {VK_NEXT, 9},
                 {VK_PRIOR, 5}, {VK_END, 30}, {VK_RIGHT, 30}, {VK_HOME, 1}, {VK_LEFT, 1}};
    for (const auto& C : Cases) {
        Key(C.Key);
        EXPECT_EQ(Bar->GetPosition(), C.Expected) << C.Key;
    }
}

TEST_F(TrackBarControl, ShiftSelectsFromTheAnchor) {
    Bar->SetPosition(5);
    // The messages are sent by hand because Key would also send the key up, and Shift has to stay
    // down while Right is pressed twice, taking 5 to 7.
    SendMessage(Bar->GetHandle(), WM_KEYDOWN, VK_SHIFT, 0);
    SendMessage(Bar->GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
    SendMessage(Bar->GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
    Pump();
    EXPECT_EQ(Bar->GetTrackBarProperties()->GetSelectionStart(), 5);
    EXPECT_EQ(Bar->GetTrackBarProperties()->GetSelectionEnd(), 7);
    SendMessage(Bar->GetHandle(), WM_KEYUP, VK_SHIFT, 0);
    // The position may move on, but with Shift up the end of the selection must stay at 7.
    Key(VK_RIGHT);
    EXPECT_EQ(Bar->GetTrackBarProperties()->GetSelectionEnd(), 7) << "selection mode ended";
}

TEST_F(TrackBarControl, PositionFromTheStreamIsNotLimited) {
    Bar->SetPosition(100); // Max is 30
    EXPECT_EQ(Bar->GetPosition(), 100);
    AnsiString Shown;
    Bar->GetDisplayText(Shown);
    EXPECT_EQ(Shown, "30") << "drawn at the nearest end";
    // The stored 100 was only limited for display. Had SetPosition cut it to 30, a position set
    // before its range would be lost; here it shows in full as soon as Max allows it.
    Bar->GetTrackBarProperties()->SetMax(200);
    Bar->GetDisplayText(Shown);
    EXPECT_EQ(Shown, "100");
}

TEST_F(TrackBarControl, ClickBesideTheThumbStepsAndJumpGoesToThePoint) {
    Bar->SetPosition(5);
    Pump();
    const TRect T = Bar->GetTrackBarProperties()->ThumbRect;
    // A click beside the thumb moves one unit towards the pointer, 5 to 6 and back, even from 20
    // pixels off. The vertical middle of T stays usable after the thumb has moved, as the move
    // runs along the bar.
    Click(Bar, T.Right + 20, (T.Top + T.Bottom) / 2);
    EXPECT_EQ(Bar->GetPosition(), 6);
    Pump();
    Click(Bar, 2, (T.Top + T.Bottom) / 2);
    EXPECT_EQ(Bar->GetPosition(), 5);
    Bar->GetTrackBarProperties()->SetThumbStep(cxtsJump);
    Pump();
    const TRect K = Bar->GetTrackBarProperties()->TrackRect;
    // With the jump step the last column of the track means Max, so the position goes from 5
    // straight to 30.
    Click(Bar, K.Right - 1, (T.Top + T.Bottom) / 2);
    EXPECT_EQ(Bar->GetPosition(), 30);
}

TEST_F(TrackBarControl, JumpWithoutAScaleKeepsThePosition) {
    Bar->SetPosition(5);
    Bar->GetTrackBarProperties()->SetThumbStep(cxtsJump);
    // Scale is the number of pixels per unit, by which a point is turned back into a position. A
    // zero or negative scale cannot serve for that, and the current position is returned.
    Bar->GetTrackBarProperties()->Scale = 0; // as before any layout
    EXPECT_EQ(Bar->GetPositionAtPoint(Point(50, 10)), 5);
    Bar->GetTrackBarProperties()->Scale = -1;
    EXPECT_EQ(Bar->GetPositionAtPoint(Point(50, 10)), 5);
}

TEST_F(TrackBarControl, DraggingTheThumbMovesByTheRangePerPixel) {
    Bar->SetPosition(5);
    Pump();
    const TRect T = Bar->GetTrackBarProperties()->ThumbRect;
    const int Y = (T.Top + T.Bottom) / 2, X = (T.Left + T.Right) / 2;
    Press(Bar, X, Y);
    MoveTo(Bar, X + 33, Y);
    // A drag converts pixels by the range over the bar's whole width, not by the layout's scale:
    // 29 units over 196 pixels. The pointer ends 33 pixels right of the thumb's middle, and 33 *
    // 29 / 196 = 4.88 rounds to 5, so the position becomes 10.
    const double r = 29.0 / Bar->GetWidth();
    const int Expected = 5 + static_cast<int>(std::nearbyint(r * (X + 33 - T.Left - RectWidth(T) / 2)));
    EXPECT_EQ(Bar->GetPosition(), Expected);
    EXPECT_NE(Expected, 5);
    Release(Bar, X + 33, Y);
    // A bar with no extent along its axis has no scale: the drag keeps the position.
    Pump();
    const TRect T2 = Bar->GetTrackBarProperties()->ThumbRect;
    const int X2 = (T2.Left + T2.Right) / 2;
    Press(Bar, X2, Y);
    const int Before = Bar->GetPosition();
    Bar->SetWidth(0);
    MoveTo(Bar, X2 + 20, Y);
    EXPECT_EQ(Bar->GetPosition(), Before);
    Release(Bar, X2 + 20, Y);
}

TEST_F(TrackBarControl, OnChangeFiresPerChange) {
    Bar->SetPosition(3);
    Bar->SetPosition(3);
    Bar->SetPosition(4);
    EXPECT_EQ(Changes, (std::vector<int>{3, 4}));
}

} // namespace

namespace {

// The thumb, the marks and the selection as pixels, as the main window's
// bars are set up.
TEST_F(TrackBarLayout, PaintsThumbTicksAndSelection) {
    P.SetAutoSize(false);
    P.SetMin(1);
    P.SetMax(30);
    P.SetThumbWidth(10);
    P.SetTrackColor(clMoneyGreen);
    P.SetThumbColor(clSilver);
    P.SetTickColor(clBlack);
    P.SetSelectionColor(clBlack);
    P.SetSelectionStart(1);
    P.SetSelectionEnd(5);
    // At 12 the thumb covers neither the selection from 1 to 5 nor the right end of the track, so
    // each pixel read below belongs to one part only.
    V.Position = 12;
    Layout(40);
    V.TickColor = clBlack;
    S.Clear(clBtnFace);
    V.DrawTrackBar(&S.Canvas);
    const TRect& T = V.ThumbRect;
    EXPECT_EQ(S.Pixel((T.Left + T.Right) / 2, T.Top + 3), TPaintSurface::Rgb(clSilver));
    // A mark under every value: 30 columns of tick pixels one row below the thumb.
    int Marks = 0;
    for (int X = 0; X < 150; ++X)
        Marks += S.Pixel(X, T.Bottom + 3) == TPaintSurface::Rgb(clBlack);
    EXPECT_EQ(Marks, 30);
    EXPECT_EQ(S.Pixel(V.SelectionRect.Left + 1, V.SelectionRect.Top + 1), TPaintSurface::Rgb(clBlack));
    EXPECT_EQ(S.Pixel(V.TrackRect.Right - 3, V.TrackRect.Top + 2), TPaintSurface::Rgb(clMoneyGreen));
}

// With the look and feel's native style and the theme's track-bar class,
// the theme draws the track (1 across, 2 upright) and the thumb by
// orientation and tick marks, in the thumb's state; the thumb sits one
// pixel further along.
TEST_F(TrackBarLayout, ThemedTrackAndThumbParts) {
    const struct {
        TcxTrackBarOrientation O;
        TcxTrackBarTickMarks M;
        int TrackPart, ThumbPart;
    } Cases[] = {{tboHorizontal, cxtmBoth, 1, 3},        {tboHorizontal, cxtmTopLeft, 1, 5},
                 {tboHorizontal, cxtmBottomRight, 1, 4}, {tboVertical, cxtmBoth, 2, 6},
                 {tboVertical, cxtmTopLeft, 2, 7},       {tboVertical, cxtmBottomRight, 2, 8}};
    P.SetAutoSize(false);
    P.SetMax(30);
    V.Position = 12;
    Layout(40);
    const TRect Plain = V.ThumbRect;
    TTestThemeLibrary Themes;
    Style.GetLookAndFeel()->SetNativeStyle(true);
    for (const auto& C : Cases) {
        P.SetOrientation(C.O);
        P.SetTickMarks(C.M);
        Layout(C.O == tboVertical ? 150 : 40);
        ASSERT_TRUE(V.Themed);
        if (C.O == tboHorizontal && C.M == cxtmBoth) {
            EXPECT_EQ(V.ThumbRect.Left, Plain.Left + 1) << "one pixel further along";
        }
        // The state is set by hand between layout and drawing, and the track is expected in the
        // same state as the thumb. The call list is emptied next, so that only the drawing is
        // counted.
        V.ThumbState = 2;
        S.Clear(clBtnFace);
        Themes.Calls().clear();
        V.DrawTrackBar(&S.Canvas);
        const auto Calls = Themes.CallsOf("DrawThemeBackground");
        ASSERT_EQ(Calls.size(), 2u) << C.O << C.M;
        EXPECT_EQ(Calls[0].Class, "TRACKBAR");
        EXPECT_EQ(Calls[0].Part, C.TrackPart);
        EXPECT_EQ(Calls[0].State, 2);
        EXPECT_EQ(Calls[0].R, V.TrackRect);
        EXPECT_EQ(Calls[1].Part, C.ThumbPart) << C.O << C.M;
        EXPECT_EQ(Calls[1].State, 2);
        EXPECT_EQ(Calls[1].R, V.ThumbRect);
        const TRect& T = V.ThumbRect;
        // The test theme's colour carries the part and the state: part 3 in state 2 gives 0x43,
        // 0x80, 0xC2, so the pixel shows which part was drawn here.
        EXPECT_EQ(S.Pixel((T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2),
                  RGB(0x40 + C.ThumbPart, 0x80, 0xC0 + 2))
            << "the theme's thumb, not the plain one";
    }
    // Without the track-bar class the plain drawing applies.
    Themes.Script().Classes.erase("TRACKBAR");
    CloseAllThemes();
    P.SetOrientation(tboHorizontal);
    P.SetTickMarks(cxtmBoth);
    Layout(40);
    EXPECT_FALSE(V.Themed);
    Themes.Calls().clear();
    V.DrawTrackBar(&S.Canvas);
    EXPECT_TRUE(Themes.CallsOf("DrawThemeBackground").empty());
}

// Numbers at Min, Max and the position, lines at the other marks, wherever
// the range lies.
TEST_F(TrackBarLayout, ValueNumbersAtMinMaxAndThePositionForAnyRange) {
    P.SetAutoSize(false);
    P.SetTickType(tbttValueNumber);
    const struct {
        int Min, Max, Position;
    } Cases[] = {{1, 30, 12}, {1000, 1029, 1011}, {-300, -271, -289}, {2000000000, 2000000029, 2000000011}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Min);
        // Min is first lowered as far as it goes, since a Max not above Min is ignored. Going from
        // 1000 to 1029 over to -300 to -271, a Max of -271 would not be taken while Min is still
        // 1000. The real Min then follows and lies below the new Max.
        P.SetMin(INT_MIN);
        P.SetMax(C.Max);
        P.SetMin(C.Min);
        V.Position = C.Position;
        Layout(40);
        S.Clear(clBtnFace);
        V.DrawTrackBar(&S.Canvas);
        // Gives the column of a value's mark: its distance from Min times the scale, cut to whole
        // pixels and counted from the middle of a thumb at the left end.
        auto At = [&](int Value) {
            return static_cast<int>(std::trunc((static_cast<double>(Value) - C.Min) * V.Scale)) +
                   V.TrackRect.Left + V.ThumbWidth / 2;
        };
        std::set<int> Lines;
        // The tick lines are picked out of the recorded drawing by their form: two points in the
        // same column, starting at or below the thumb's bottom.
        for (const TcxCanvasPrimitive& L : S.OfKind(cpkPolyline))
            if (L.Points.size() == 2 && L.Points[0].X == L.Points[1].X && L.Points[0].Y >= V.ThumbRect.Bottom)
                Lines.insert(L.Points[0].X);
        EXPECT_EQ(Lines.size(), 27u) << "every other value of the 30 gets a line";
        for (int Value : {C.Min, C.Max, C.Position})
            EXPECT_EQ(Lines.count(At(Value)), 0u) << Value << " shows a number";
        EXPECT_EQ(Lines.count(At(C.Min + 1)), 1u);
    }
}

} // namespace
namespace {

// More marks than pixels: every column that some mark falls in gets its
// line, drawn once or twice rather than once per value; the position's
// number still shows.
TEST_F(TrackBarLayout, DenseMarksDrawEachColumnOnce) {
    P.SetAutoSize(false);
    const struct {
        int Min, Max, Frequency;
    } Cases[] = {{0, 100000, 1}, {-50000, 50000, 7}, {3, 90003, 13}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Frequency);
        P.SetTickType(tbttTicks);
        P.SetMin(INT_MIN);
        P.SetMax(C.Max);
        P.SetMin(C.Min);
        P.SetFrequency(C.Frequency);
        V.Position = C.Min;
        Layout(40);
        S.Clear(clBtnFace);
        V.DrawTrackBar(&S.Canvas);
        std::set<int> Expected;
        auto Column = [&](long long Value) {
            return static_cast<int>(std::trunc((static_cast<double>(Value) - C.Min) * V.Scale)) + V.TrackRect.Left +
                   V.ThumbWidth / 2;
        };
        // The expected columns come from trying each value in turn, which is slow but does not
        // depend on how the bar skips values. A remainder of 0 finds the multiples below zero as
        // well, and Min and Max count even off the grid, as 3 and 90003 do for 13.
        for (long long Value = C.Min; Value <= C.Max; ++Value)
            if (Value == C.Min || Value == C.Max || Value % C.Frequency == 0) Expected.insert(Column(Value));
        std::vector<int> Lines;
        for (const TcxCanvasPrimitive& L : S.OfKind(cpkPolyline))
            if (L.Points.size() == 2 && L.Points[0].X == L.Points[1].X && L.Points[0].Y >= V.ThumbRect.Bottom)
                Lines.push_back(L.Points[0].X);
        EXPECT_EQ(std::set<int>(Lines.begin(), Lines.end()), Expected);
        // The line above compares sets and so ignores repeats; this one bounds them. With 100001
        // marks in a bar 150 wide, one line per value would exceed it many times over.
        EXPECT_LE(Lines.size(), 2 * Expected.size());
        // A position on a mark is among the values drawn, so its number shows.
        P.SetTickType(tbttValueNumber);
        // Finds a mark inside the range and then goes 4321 marks further. For -50000 and 7 the
        // division gives -7142, First is -7141 * 7 = -49987, and the position is -49987 + 30247 =
        // -19740, again a multiple of 7.
        const long long First = (static_cast<long long>(C.Min) / C.Frequency + 1) * C.Frequency;
        V.Position = static_cast<int>(First + 4321LL * C.Frequency);
        Layout(40);
        const std::vector<int> Drawn = V.MarkedValues();
        EXPECT_EQ(std::count(Drawn.begin(), Drawn.end(), V.Position), 1);
        EXPECT_LE(Drawn.size(), 2 * Expected.size() + 1);
    }
}

// A custom thumb: the handler's rectangle sets the thumb's size and can
// thicken the zone, and the drawing handler paints it; no thumb draws none.
TEST_F(TrackBarLayout, CustomThumbAndNoThumb) {
    P.SetAutoSize(false);
    P.SetThumbType(cxttCustom);
    TObject* RectSender = nullptr;
    P.OnGetThumbRect = [&](TObject* Sender, TRect& R) {
        RectSender = Sender;
        R = Rect(0, 0, 12, 30);
    };
    std::vector<TRect> Drawn;
    TObject* DrawSender = nullptr;
    P.OnDrawThumb = [&](TObject* Sender, TcxCanvas*, const TRect& R) {
        DrawSender = Sender;
        Drawn.push_back(R);
    };
    V.Position = 3;
    Layout(60);
    EXPECT_EQ(RectSender, &P);
    EXPECT_EQ(RectHeight(V.ThumbZone), 30) << "grown from 21 to the handler's height";
    EXPECT_EQ(V.ThumbWidth, 12);
    EXPECT_EQ(V.ThumbHeight, 30);
    EXPECT_EQ(RectWidth(V.ThumbRect), 12);
    S.Clear(clBtnFace);
    V.DrawTrackBar(&S.Canvas);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0], V.ThumbRect);
    EXPECT_EQ(DrawSender, &P);
    // Upright, the handler's height runs along the axis.
    P.SetOrientation(tboVertical);
    Layout(60);
    EXPECT_EQ(V.ThumbWidth, 30);
    EXPECT_EQ(V.ThumbHeight, 12);
    // No thumb: nothing in the thumb's colour.
    P.SetOrientation(tboHorizontal);
    P.SetThumbType(cxttNone);
    P.SetThumbColor(clFuchsia);
    Layout(60);
    S.Clear(clBtnFace);
    V.DrawTrackBar(&S.Canvas);
    // The count stays at the one call from before, so the handler is not asked to draw when there
    // is no thumb.
    EXPECT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(S.Count(clFuchsia), 0);
    // Turning the regular thumb on without a new Layout shows that the drawing takes the thumb
    // type from the properties, and that the count of 0 above was not just a search for the wrong
    // colour.
    P.SetThumbType(cxttRegular);
    S.Clear(clBtnFace);
    V.DrawTrackBar(&S.Canvas);
    EXPECT_GT(S.Count(clFuchsia), 0);
}

// The plain track's and rectangular thumb's frames by look-and-feel kind:
// outer left/top and right/bottom colours, then the inner frame or the fill.
TEST_F(TrackBarLayout, FramesByLookAndFeel) {
    P.SetAutoSize(false);
    P.SetTickMarks(cxtmBoth);
    P.SetShowTicks(false);
    P.SetTrackSize(9);
    P.SetThumbWidth(11);
    P.SetThumbHeight(20);
    P.SetTrackColor(clMoneyGreen);
    P.SetThumbColor(clFuchsia);
    P.SetMax(10);
    V.Position = 5;
    Layout(40);
    ASSERT_FALSE(V.IsPointer);
    // Where a style has no inner frame, the table gives the fill colour instead: clFuchsia for the
    // thumb in lfFlat and lfUltraFlat, clMoneyGreen for the track in lfUltraFlat.
    const struct {
        TcxLookAndFeelKind Kind;
        TColor TrackTL, TrackBR, TrackInnerTL, TrackInnerBR, ThumbTL, ThumbBR, ThumbInnerTL, ThumbInnerBR;
    } Cases[] = {
        {lfFlat, clBtnShadow, clBtnHighlight, clBtnFace, clBtnFace, clWindow, clBtnShadow, clFuchsia, clFuchsia},
        {lfStandard, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight, clWindow, clWindowFrame, clBtnFace,
         clBtnShadow},
        {lfUltraFlat, clWindowFrame, clWindowFrame, clMoneyGreen, clMoneyGreen, clWindowFrame, clWindowFrame,
         clFuchsia, clFuchsia},
    };
    const TRect K = V.TrackRect, T = V.ThumbRect;
    const int KY = (K.Top + K.Bottom) / 2, TY = (T.Top + T.Bottom) / 2;
    // The track's right edge is pulled in by one before framing.
    const int KR = K.Right - 1;
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Kind));
        // The kind is set on V after the one layout, so the rectangles in K and T hold for all
        // three passes.
        V.Kind = C.Kind;
        S.Clear(clWhite);
        V.DrawTrackBar(&S.Canvas);
        EXPECT_EQ(S.Pixel(K.Left, KY), TPaintSurface::Rgb(C.TrackTL));
        EXPECT_EQ(S.Pixel(K.Left + 3, K.Top), TPaintSurface::Rgb(C.TrackTL));
        EXPECT_EQ(S.Pixel(KR, KY), TPaintSurface::Rgb(C.TrackBR));
        EXPECT_EQ(S.Pixel(K.Left + 3, K.Bottom), TPaintSurface::Rgb(C.TrackBR));
        EXPECT_EQ(S.Pixel(K.Left + 1, KY), TPaintSurface::Rgb(C.TrackInnerTL));
        EXPECT_EQ(S.Pixel(KR - 1, KY), TPaintSurface::Rgb(C.TrackInnerBR));
        EXPECT_EQ(S.Pixel(K.Left + 3, KY), TPaintSurface::Rgb(clMoneyGreen));
        EXPECT_EQ(S.Pixel(T.Left, TY), TPaintSurface::Rgb(C.ThumbTL));
        // The frame's right line lies on column T.Right itself, one past the rectangle's last
        // column, and the track's lower line lies on row K.Bottom likewise.
        EXPECT_EQ(S.Pixel(T.Right, TY), TPaintSurface::Rgb(C.ThumbBR));
        EXPECT_EQ(S.Pixel(T.Left + 1, TY), TPaintSurface::Rgb(C.ThumbInnerTL));
        EXPECT_EQ(S.Pixel(T.Right - 1, TY), TPaintSurface::Rgb(C.ThumbInnerBR));
        EXPECT_EQ(S.Pixel((T.Left + T.Right) / 2, TY), TPaintSurface::Rgb(clFuchsia));
    }
}

// Numbers in the bar's direction of text: each stands where the table puts
// its top-left corner, on the side its marks are on; the ink matches the
// same text drawn there directly.
TEST_F(TrackBarLayout, NumbersStandBesideTheThumb) {
    P.SetAutoSize(false);
    P.SetTickType(tbttNumbers);
    // With Frequency 0 only Min and Max keep a number, and with the track and thumb off, their red
    // digits are all there is to find.
    P.SetFrequency(0);
    P.SetShowTrack(false);
    P.SetThumbType(cxttNone);
    // Finds the smallest rectangle round the red pixels of an area, cut to the surface of 200 by
    // 100. Right and bottom lie one past the last pixel. With no red at all the box stays inside
    // out, Left above Right.
    auto InkBox = [](TPaintSurface& On, const TRect& Area) {
        TRect Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int Y = std::max<int>(0, Area.Top); Y < std::min<int>(100, Area.Bottom); ++Y)
            for (int X = std::max<int>(0, Area.Left); X < std::min<int>(200, Area.Right); ++X)
                if (On.Pixel(X, Y) == TPaintSurface::Rgb(clRed)) {
                    Box.Left = std::min<int>(Box.Left, X);
                    Box.Top = std::min<int>(Box.Top, Y);
                    Box.Right = std::max<int>(Box.Right, X + 1);
                    Box.Bottom = std::max<int>(Box.Bottom, Y + 1);
                }
        return Box;
    };
    const struct {
        TcxTrackBarOrientation O;
        TcxTrackBarTickMarks M;
    } Cases[] = {{tboHorizontal, cxtmBottomRight}, {tboHorizontal, cxtmTopLeft}, {tboVertical, cxtmBottomRight},
                 {tboVertical, cxtmTopLeft}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.O) * 10 + static_cast<int>(C.M));
        P.SetOrientation(C.O);
        P.SetTickMarks(C.M);
        V.TextColor = clRed;
        const bool Vert = C.O == tboVertical;
        TcxCustomTrackBarViewData D(&P, &Style, false);
        D.EditValue = Variant(0);
        V.Properties = &P;
        D.CalculateTrackBarLayout(&S.Canvas, &V, Vert ? Rect(0, 0, 120, 100) : Rect(0, 0, 200, 60));
        S.Clear(clWhite);
        V.DrawTrackBar(&S.Canvas);
        const TSize E = S.Canvas.TextExtent("10");
        const int tw = E.cx, th = E.cy;
        const TRect& Th = V.ThumbRect;
        const int x = static_cast<int>(std::trunc(10 * V.Scale)) + (Vert ? V.TrackRect.Top : V.TrackRect.Left) +
                      V.ThumbWidth / 2;
        TPoint At;
        if (!Vert)
            At = C.M == cxtmBottomRight ? Point(x - tw / 2, Th.Bottom + 1) : Point(x - tw / 2, Th.Top - th - 1);
        else
            At = C.M == cxtmBottomRight ? Point(Th.Right + 2, x - th / 2) : Point(Th.Left - tw - 1, x - th / 2);
        // The Max mark's half of the bar.
        const TRect Half = Vert ? Rect(0, x - 20, 120, 100) : Rect(x - 20, 0, 200, 60);
        TPaintSurface Reference{200, 100};
        Reference.Canvas.GetCanvas()->GetFont()->Assign(S.Canvas.GetCanvas()->GetFont());
        Reference.Canvas.GetCanvas()->GetFont()->SetColor(clRed);
        Reference.Canvas.GetBrush()->SetStyle(bsClear);
        Reference.Canvas.GetCanvas()->TextOut(At.X, At.Y, "10");
        const TRect Ink = InkBox(S, Half);
        // If nothing were drawn in either picture, the two empty boxes would be equal; this check
        // rules that out.
        ASSERT_LT(Ink.Left, Ink.Right) << "the number is drawn";
        EXPECT_EQ(Ink, InkBox(Reference, Half));
    }
}

// Sizes a stream may hold, however absurd, lay out and paint within int;
// the widest range still puts the thumb and the selection where they belong.
TEST_F(TrackBarLayout, ExtremeSizesAndTheWidestRange) {
    using TSetter = void (TcxTrackBarProperties::*)(int);
    // Member pointers let one loop run the five setters, each with INT_MIN and INT_MAX, both
    // AutoSize settings and both orientations: 5 * 2 * 2 * 2 = 40 layouts.
    const TSetter Setters[] = {&TcxTrackBarProperties::SetThumbWidth, &TcxTrackBarProperties::SetThumbHeight,
                               &TcxTrackBarProperties::SetTrackSize, &TcxTrackBarProperties::SetBorderWidth,
                               &TcxTrackBarProperties::SetTickSize};
    for (TSetter Set : Setters)
        for (int Value : {INT_MIN, INT_MAX})
            for (bool Auto : {false, true})
                for (TcxTrackBarOrientation O : {tboHorizontal, tboVertical}) {
                    TcxTrackBarProperties Fresh;
                    // Assigning a new object resets the settings of the round before, so just one
                    // extreme size is in force at a time.
                    P.Assign(&Fresh);
                    P.SetAutoSize(Auto);
                    P.SetOrientation(O);
                    (P.*Set)(Value);
                    V.Position = 5;
                    Layout(40);
                    S.Clear(clBtnFace);
                    V.DrawTrackBar(&S.Canvas);
                    EXPECT_LT(std::abs(V.ThumbRect.Left), 1 << 20);
                    EXPECT_LT(std::abs(V.ThumbRect.Bottom), 1 << 20);
                }
    TcxTrackBarProperties Fresh;
    P.Assign(&Fresh);
    P.SetAutoSize(false);
    // The range spans 2^32 - 1 units, more than an int holds, so distances from Min have to be
    // worked out in a wider type.
    P.SetMin(INT_MIN);
    P.SetMax(INT_MAX);
    P.SetSelectionStart(INT_MIN);
    P.SetSelectionEnd(0);
    V.Position = INT_MIN;
    Layout(40);
    const TRect K = V.TrackRect;
    const int w = V.ThumbWidth;
    EXPECT_EQ(V.ThumbRect.Left, K.Left);
    // 0 lies almost exactly half way through the range, so the thumb's left edge should be half
    // its free travel from the left. The selection's right end is that place plus half a thumb and
    // one pixel, with 1 allowed for cutting to whole pixels.
    const int Middle = K.Left + (RectWidth(K) - w) / 2;
    EXPECT_EQ(V.SelectionRect.Left, K.Left + w / 2);
    EXPECT_NEAR(V.SelectionRect.Right, Middle + w / 2 + 1, 1);
    V.Position = 0;
    Layout(40);
    EXPECT_NEAR(V.ThumbRect.Left, Middle, 1);
    V.Position = INT_MAX;
    Layout(40);
    // At INT_MAX the thumb must touch the right end exactly, with no pixel lost to rounding in the
    // scale.
    EXPECT_EQ(V.ThumbRect.Left, K.Right - w);
    S.Clear(clBtnFace);
    V.DrawTrackBar(&S.Canvas);
}

} // namespace
