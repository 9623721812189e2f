// The group box: its size and defaults, where the caption stands on each
// side (rotated on the left and right), which border a hot box shows, where
// the shadow is allowed, the extents the caption side takes, and the plain
// background painted in place.
#include "ui/editors/cxGroupBox.h"

#include "ControlTestSupport.h"
#include "TestThemeSupport.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The form is passed as the box's owner and the fixture never deletes the box; the pointer is for
// use within a test.
struct GroupBoxTest : TControlTest {
    TcxGroupBox* Box = nullptr;
    void SetUp() override {
        // Must come first, because the box is created on the form that the base fixture supplies.
        TControlTest::SetUp();
        Box = new TcxGroupBox(Form);
        Box->AfterConstruction();
        Box->SetParent(Form);
        Pump();
    }
    // Creates new view data on each call, and the caller owns it. Tests that depend on the box's
    // settings call InitializeFromProperties on it before reading; others set its fields directly.
    std::unique_ptr<TcxGroupBoxViewData> ViewData() {
        return std::unique_ptr<TcxGroupBoxViewData>(static_cast<TcxGroupBoxViewData*>(Box->CreateViewData()));
    }
};

// The box is no tab stop but accepts child controls. It takes its parent's colour until the style
// is given one, as a later test shows.
TEST_F(GroupBoxTest, StartsAt185By105WithTheCaptionTopLeft) {
    EXPECT_EQ(Box->GetWidth(), 185);
    EXPECT_EQ(Box->GetHeight(), 105);
    EXPECT_EQ(Box->GetAlignment(), alTopLeft);
    EXPECT_FALSE(Box->GetTabStop());
    EXPECT_TRUE(Box->GetParentColor());
    EXPECT_TRUE(Box->GetControlStyle().Contains(csAcceptsControls));
}

// Angles are in tenths of a degree, as in Windows fonts: 900 makes the text run upwards, 2700
// downwards. Going by the ordinals, 6 to 8 are the left side and 9 to 11 the right.
TEST(GroupBoxCaption, EscapementBySide) {
    for (int A = alTopLeft; A <= alCenterCenter; ++A) {
        SCOPED_TRACE(A);
        const auto Al = static_cast<TcxCaptionAlignment>(A);
        // For example 7 gives 900, 10 gives 2700 and 3 gives 0.
        EXPECT_EQ(GroupBoxCaptionEscapement(Al), A >= 6 && A <= 8 ? 900 : (A >= 9 && A <= 11 ? 2700 : 0));
        EXPECT_EQ(IsVerticalCaptionAlignment(Al), A >= 6 && A <= 11);
    }
}

// A rotated caption swaps its measures: each rectangle is 13 wide and 40 high and reaches one
// pixel past the box, to -1 on the left and 201 on the right. The bottom captions show where the
// shadow counts: the left one ends at 89, which is 100 - 3 - 8, the right one at 92, which is 100
// - 8.
TEST(GroupBoxCaption, VerticalCaptionRectangles) {
    // A 200 x 100 box with a shadow, a caption 40 long and 13 thick.
    const int W = 200, H = 100, M = 3, w = 40, h = 13;
    // Origin is where the text starts. Left captions run upwards, so it lies one pixel above the
    // lower end, as 47 for a bottom of 48. Right captions run downwards from the outer edge, one
    // pixel below the upper end, as 9 for a top of 8.
    const struct {
        TcxCaptionAlignment A;
        TRect R;
        TPoint Origin;
    } Cases[] = {
        {alLeftTop, {-1, 8, 12, 48}, {-1, 47}},         {alLeftCenter, {-1, 29, 12, 69}, {-1, 68}},
        {alLeftBottom, {-1, 49, 12, 89}, {-1, 88}},     {alRightTop, {188, 8, 201, 48}, {201, 9}},
        {alRightCenter, {188, 30, 201, 70}, {201, 31}}, {alRightBottom, {188, 52, 201, 92}, {201, 53}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.A);
        TRect R;
        TPoint O;
        GroupBoxVerticalCaptionRect(C.A, W, H, M, w, h, R, O);
        EXPECT_EQ(R, C.R);
        EXPECT_EQ(O, C.Origin);
    }
}

// The two horizontal cases come after the side ones on purpose of order: the font must turn back
// to 0 and not keep the angle of the row before.
TEST_F(GroupBoxTest, TheFontTurnsForASideCaption) {
    const struct {
        TcxCaptionAlignment A;
        int Orientation;
    } Cases[] = {{alLeftCenter, 900}, {alRightTop, 2700}, {alBottomRight, 0}, {alCenterCenter, 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.A);
        Box->SetAlignment(C.A);
        EXPECT_EQ(Box->GetCaptionFont()->GetOrientation(), C.Orientation);
    }
}

// The mark is dropped from the visible caption and not from the text itself, so returning to a
// horizontal side brings it back.
TEST_F(GroupBoxTest, AVerticalCaptionDropsTheAcceleratorMark) {
    Box->SetText("&Targets");
    EXPECT_EQ(Box->GetVisibleCaption(), "&Targets");
    Box->SetAlignment(alLeftTop);
    EXPECT_EQ(Box->GetVisibleCaption(), "Targets");
    Box->SetAlignment(alTopCenter);
    EXPECT_EQ(Box->GetVisibleCaption(), "&Targets");
}

TEST_F(GroupBoxTest, TheAcceleratorFocusesTheFirstChild) {
    Box->SetText("&Targets");
    // The form owns the edit, while the box is its parent. Being the box's child is what makes it
    // the accelerator's target.
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Box);
    Edit->SetBounds(10, 20, 80, 21);
    Pump();
    // A result of 1 says that the key was handled, 0 that it was not. The box passes the focus to
    // its child and does not take it on a click either.
    EXPECT_EQ(Box->Perform(CM_DIALOGCHAR, 'T', 0), 1);
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Box->Perform(CM_DIALOGCHAR, 'X', 0), 0) << "another key is not the group's";
    EXPECT_FALSE(Box->CanFocusOnClick());
}

// State 1 is the cold box and 2 the hot one. Heat adds weight to no border and to a single one;
// thick, flat and 3D stay as they are, and ultra-flat becomes single in both states.
TEST_F(GroupBoxTest, FlatStaysFlatWhenHot) {
    auto D = ViewData();
    const struct {
        TcxEditBorderStyle Style, Cold, Hot;
    } Cases[] = {
        {ebsNone, ebsNone, ebsFlat},    {ebsSingle, ebsSingle, ebsThick},
        {ebsThick, ebsThick, ebsThick}, {ebsFlat, ebsFlat, ebsFlat},
        {ebs3D, ebs3D, ebs3D},          {ebsUltraFlat, ebsSingle, ebsSingle},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Style);
        D->BorderStyle = C.Style;
        EXPECT_EQ(D->GetEffectiveBorderStyle(1), C.Cold);
        EXPECT_EQ(D->GetEffectiveBorderStyle(2), C.Hot);
    }
    // The border style left over from the last row would give a single line, yet in place there is
    // no border, even when hot.
    D->IsInplace = true;
    EXPECT_EQ(D->GetEffectiveBorderStyle(2), ebsNone);
}

// Setting a style colour switches ParentColor off. RestoreDefaults switches it on again only if no
// style controller supplies a colour.
TEST_F(GroupBoxTest, RestoringTheStyleGivesBackTheParentColourUnlessTheControllerHasOne) {
    EXPECT_EQ(Box->GetStyle()->ClassType(), TcxGroupBoxStyle::ClassRef());
    Box->GetStyle()->SetColor(clRed);
    EXPECT_FALSE(Box->GetParentColor());
    Box->GetStyle()->RestoreDefaults();
    EXPECT_TRUE(Box->GetParentColor());
    TcxEditStyleController Controller(nullptr);
    Controller.GetStyle()->SetColor(clYellow);
    Box->GetStyle()->SetStyleController(&Controller);
    Box->GetStyle()->RestoreDefaults();
    EXPECT_FALSE(Box->GetParentColor()) << "the controller's colour holds";
    // The controller is a local and the box lives longer, so the box lets go of it before it is
    // destroyed.
    Box->GetStyle()->SetStyleController(nullptr);
}

// Another look paints frame and caption anew, though no size changes.
TEST_F(GroupBoxTest, ALookAndFeelChangeRepaintsTheWholeBox) {
    Box->SetText("Caption");
    // Puts the box in a known look and paints it, so that the update region is empty beforehand.
    // Without that, an area left over from earlier could pass for the effect of the change.
    Box->GetStyle()->GetLookAndFeel()->SetKind(lfStandard);
    Box->Repaint();
    Pump();
    TRect Update{};
    ASSERT_FALSE(GetUpdateRect(Box->GetHandle(), &Update, FALSE));
    Box->GetStyle()->GetLookAndFeel()->SetKind(lfUltraFlat);
    // Asked straight after the change with no Pump() between, because painting would empty the
    // region again.
    ASSERT_TRUE(GetUpdateRect(Box->GetHandle(), &Update, FALSE));
    EXPECT_EQ(Update, (TRect{0, 0, Box->GetWidth(), Box->GetHeight()}));
}

// The live box's frame follows the group-box table: a hot flat box stays flat.
TEST_F(GroupBoxTest, AHotFlatBoxShowsAFlatBorder) {
    Box->GetStyle()->SetHotTrack(true);
    Box->GetStyle()->SetBorderStyle(ebsFlat);
    MoveTo(Box, 40, 40);
    Box->UpdateStateAtCursor(false);
    Pump();
    // Checked ahead of the border, since a cold flat box is flat as well and would prove nothing
    // about the hot state.
    EXPECT_EQ(Box->GetViewInfo()->HotState, 2);
    EXPECT_EQ(Box->GetViewInfo()->EffectiveBorderStyle, ebsFlat);
}

// The style asks for a shadow throughout; the view data grants it for captions at the top, at the
// left and in the centre, and refuses it for ordinals 3 to 5 and 9 to 11.
TEST_F(GroupBoxTest, NoShadowWithTheCaptionBelowOrRight) {
    Box->GetStyle()->SetShadow(true);
    for (int A = alTopLeft; A <= alCenterCenter; ++A) {
        SCOPED_TRACE(A);
        Box->SetAlignment(static_cast<TcxCaptionAlignment>(A));
        auto D = ViewData();
        D->InitializeFromProperties();
        const bool BottomOrRight = (A >= 3 && A <= 5) || (A >= 9 && A <= 11);
        EXPECT_EQ(D->HasShadow(), !BottomOrRight);
    }
}

TEST_F(GroupBoxTest, TheCaptionSideTakesItsTextHeight) {
    const int T = Box->GetCaptionTextHeight();
    // With a height of 0 the sums below would say nothing about the caption.
    ASSERT_GT(T, 0);
    TRect Plain;
    {
        auto D = ViewData();
        D->InitializeFromProperties();
        // Calls the base class's version by its qualified name, past the group box's own, to get
        // the extents of a border without a caption.
        D->TcxCustomEditViewData::GetBorderExtent(Plain);
    }
    const struct {
        TcxCaptionAlignment A;
        int Side; // 0 left, 1 top, 2 right, 3 bottom, -1 none
    } Cases[] = {
        {alTopLeft, 1}, {alBottomCenter, 3}, {alLeftBottom, 0}, {alRightCenter, 2}, {alCenterCenter, -1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.A);
        Box->SetAlignment(C.A);
        auto D = ViewData();
        D->InitializeFromProperties();
        TRect B, E;
        D->GetBorderExtent(B);
        D->GetClientExtent(nullptr, E);
        // Both extents are laid out as left, top, right, bottom, so that an index matches the Side
        // numbers above. The centre case has Side -1, which no index equals, so all four sides
        // must be plain.
        const int BorderSides[] = {B.Left, B.Top, B.Right, B.Bottom};
        const int ClientSides[] = {E.Left, E.Top, E.Right, E.Bottom};
        const int PlainSides[] = {Plain.Left, Plain.Top, Plain.Right, Plain.Bottom};
        for (int S = 0; S < 4; ++S) {
            SCOPED_TRACE(S);
            if (S == C.Side) {
                // With a text height of 13 the border extent is 6 on the left or right, and 7 at
                // the top or bottom, where the odd indexes add one pixel.
                EXPECT_EQ(BorderSides[S], T / 2 + (S % 2 == 1 ? 1 : 0));
                // The client area stays clear of the whole caption plus three pixels, on whichever
                // side it stands: 16 for a height of 13.
                EXPECT_EQ(ClientSides[S], T + 3);
            } else {
                EXPECT_EQ(BorderSides[S], PlainSides[S]);
                EXPECT_EQ(ClientSides[S], PlainSides[S]);
            }
        }
    }
}

TEST_F(GroupBoxTest, InPlaceOnlyTheBackgroundIsPainted) {
    Box->SetText("Caption");
    auto* Cell = TcxCustomEdit::CreateInplace<TcxGroupBox>(Form);
    Cell->SetText("Caption");
    auto* V = static_cast<TcxGroupBoxViewInfo*>(Cell->GetViewInfo());
    // The view info is filled by hand with just what painting in place needs, so the result
    // depends on these fields and not on a laid-out control.
    V->Bounds = TRect{0, 0, 60, 30};
    V->IsInplace = true;
    V->BackgroundColor = clYellow;
    TBitmap B;
    B.SetWidth(60);
    B.SetHeight(30);
    TcxCanvas C(B.GetCanvas());
    V->Paint(&C);
    // Counts the pixels of the 60 x 30 area that are not the background colour. Since the cell has
    // a caption text, a caption drawn by mistake would show up here.
    int Other = 0;
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 60; ++X)
            Other += B.GetCanvas()->GetPixel(X, Y) != static_cast<TColor>(ColorToRGB(clYellow));
    EXPECT_EQ(Other, 0) << "no frame, no caption";
    delete Cell;
}

TEST_F(GroupBoxTest, ARotatedCaptionReachesTheScreen) {
    Box->SetBounds(10, 10, 185, 105);
    // Pure red makes the text easy to tell from the frame. A colour value holds red in its lowest
    // byte, hence the 0x0000FF in the comparisons below.
    Box->GetStyle()->GetFont()->SetColor(clRed);
    Box->SetText("Targets");
    Box->SetAlignment(alLeftCenter);
    Pump();
    Box->Invalidate();
    Pump();
    // Red text along the left edge, none along the top.
    int LeftRed = 0, TopRed = 0;
    for (int Y = 0; Y < 105; ++Y)
        for (int X = 0; X < 14; ++X)
            LeftRed += TestWindowPixel(Box->GetHandle(), X, Y) == 0x0000FF;
    // Starts at 20 to stay clear of the strip along the left edge, where the red text is expected.
    for (int Y = 0; Y < 14; ++Y)
        for (int X = 20; X < 185; ++X)
            TopRed += TestWindowPixel(Box->GetHandle(), X, Y) == 0x0000FF;
    // A lower bound and not an exact count, because the number of purely red pixels depends on the
    // font and its smoothing.
    EXPECT_GT(LeftRed, 20);
    EXPECT_EQ(TopRed, 0);
}

// Erasing and printing the background fill the client area only, in the
// style's colour: the frame is painted with the caption. A button group
// leaves all of it to its paint and its buttons.
TEST_F(GroupBoxTest, BackgroundMessagesFillTheClientArea) {
    Box->GetStyle()->SetColor(clYellow);
    Box->SetText("Caption");
    Pump();
    const TRect Client = Box->GetViewInfo()->ClientRect;
    // The sample point is the middle of the client area, which has a meaning only if that area is
    // not empty.
    ASSERT_FALSE(IsRectEmpty(&Client));
    const TPoint Inside{(Client.Left + Client.Right) / 2, (Client.Top + Client.Bottom) / 2};
    // The last row combines a hidden box with PRF_CHECKVISIBLE, which asks for drawing only if the
    // window is visible, so nothing may be filled.
    const struct {
        UINT Msg;
        LPARAM Flags;
        bool Visible, Filled;
    } Cases[] = {{WM_ERASEBKGND, 0, true, true},
                 {WM_PRINTCLIENT, 0, true, true},
                 {WM_PRINTCLIENT, PRF_CHECKVISIBLE, false, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Msg << " " << C.Flags);
        Box->SetVisible(C.Visible);
        TBitmap B;
        B.SetWidth(Box->GetWidth());
        B.SetHeight(Box->GetHeight());
        // Black stands for untouched: what the message does not paint can be told from the style's
        // yellow.
        B.GetCanvas()->GetBrush()->SetColor(clBlack);
        B.GetCanvas()->FillRect(TRect{0, 0, Box->GetWidth(), Box->GetHeight()});
        // Both messages carry the device context in WPARAM, so one call serves all the rows.
        const LRESULT R = Box->Perform(C.Msg, reinterpret_cast<WPARAM>(B.GetCanvas()->GetHandle()), C.Flags);
        // For WM_ERASEBKGND a nonzero result tells Windows that the background is done; the result
        // of WM_PRINTCLIENT is not checked.
        if (C.Msg == WM_ERASEBKGND) {
            EXPECT_EQ(R, 1);
        }
        EXPECT_EQ(B.GetCanvas()->GetPixel(Inside.X, Inside.Y) == static_cast<TColor>(ColorToRGB(clYellow)),
                  C.Filled);
        EXPECT_EQ(B.GetCanvas()->GetPixel(0, 0), clBlack) << "the frame's corner stays";
    }
    Box->SetVisible(true);
}

// With a shadow the shadow follows the frame line: the three-pixel corner
// where it begins, beside the frame on the caption side, shows the
// parent's colour instead of what was there before.
TEST_F(GroupBoxTest, TheShadowsCornerShowsTheParentsColour) {
    // Aqua is used for the parent alone, so finding it in the corner means that the parent's
    // colour was painted there and not the box's white or the bitmap's black.
    Form->SetColor(clAqua);
    Box->GetStyle()->SetShadow(true);
    Box->GetStyle()->SetBorderStyle(ebsSingle);
    Box->GetStyle()->SetColor(clWhite);
    Box->SetText("Caption");
    const int Half = Box->GetCaptionTextHeight() / 2;
    for (TcxCaptionAlignment A : {alTopLeft, alLeftTop}) {
        SCOPED_TRACE(A);
        Box->SetAlignment(A);
        Pump();
        auto* V = Box->GetViewInfo();
        // Both alignments are among those that allow a shadow; without one the corner would not be
        // there to test.
        ASSERT_TRUE(V->Shadow);
        TBitmap B;
        B.SetWidth(Box->GetWidth());
        B.SetHeight(Box->GetHeight());
        B.GetCanvas()->GetBrush()->SetColor(clBlack);
        B.GetCanvas()->FillRect(TRect{0, 0, Box->GetWidth(), Box->GetHeight()});
        TcxCanvas C(B.GetCanvas());
        V->Paint(&C);
        const int D = Half + 1 - 1; // the single line's width is 1
        // With a text height of 13, Half and D are 6. For the top caption the corner is rows 6 to
        // 8, starting one pixel right of the border; for the left caption it is columns 5 to 7,
        // starting one pixel below it.
        const TRect Corner = A == alTopLeft ? TRect{V->BorderRect.Right + 1, D, V->BorderRect.Right + 4, D + 3}
                                            : TRect{D - 1, V->BorderRect.Bottom + 1, D + 2, V->BorderRect.Bottom + 4};
        for (int Y = Corner.Top; Y < Corner.Bottom; ++Y)
            for (int X = Corner.Left; X < Corner.Right; ++X)
                EXPECT_EQ(B.GetCanvas()->GetPixel(X, Y), static_cast<TColor>(ColorToRGB(clAqua)))
                    << X << "," << Y;
        // The shadow itself is still there further along.
        EXPECT_EQ(B.GetCanvas()->GetPixel(V->BorderRect.Right + 2, V->BorderRect.Bottom - 2),
                  static_cast<TColor>(ColorToRGB(clBtnShadow)));
    }
}

// Without its top edge the frame's top rows take the background colour:
// nothing of what lay there before stays.
TEST_F(GroupBoxTest, AFrameWithoutItsTopEdgeFillsItsRows) {
    Box->GetStyle()->SetBorderStyle(ebsThick);
    Box->GetStyle()->SetColor(clWhite);
    // Leaves out the top edge, the side where the caption stands by default.
    Box->GetStyle()->SetEdges(TcxBorders{bLeft, bRight, bBottom});
    Box->SetText("Caption");
    Pump();
    auto* V = Box->GetViewInfo();
    TBitmap B;
    B.SetWidth(Box->GetWidth());
    B.SetHeight(Box->GetHeight());
    B.GetCanvas()->GetBrush()->SetColor(clBlack);
    B.GetCanvas()->FillRect(TRect{0, 0, Box->GetWidth(), Box->GetHeight()});
    TcxCanvas C(B.GetCanvas());
    V->Paint(&C);
    // The thick border is 2 wide. With a text height of 13 this gives 6 + 1 - 2 = 5, so rows 5 and
    // 6 are looked at.
    const int Top = Box->GetCaptionTextHeight() / 2 + 1 - 2; // the frame's top at half + 1 less the width
    // Samples ten columns near the right end, away from the caption at the left and short of the
    // right edge, which is still drawn.
    for (int Y = Top; Y < Top + 2; ++Y)
        for (int X = Box->GetWidth() - 20; X < Box->GetWidth() - 10; ++X)
            EXPECT_EQ(B.GetCanvas()->GetPixel(X, Y), clWhite) << X << "," << Y;
    EXPECT_EQ(B.GetCanvas()->GetPixel(Box->GetWidth() / 2, Box->GetHeight() - 1),
              static_cast<TColor>(ColorToRGB(V->BorderColor)))
        << "the other edges stay";
}

// A 3D border is an etched line, or a plain window-frame line without Ctl3D.
TEST_F(GroupBoxTest, A3DBorderWithoutCtl3DIsOneFrameLine) {
    Box->GetStyle()->SetBorderStyle(ebs3D);
    Box->GetStyle()->SetColor(clWhite);
    for (bool Ctl3D : {true, false}) {
        SCOPED_TRACE(Ctl3D);
        Box->SetCtl3D(Ctl3D);
        Pump();
        Box->Invalidate();
        Pump();
        TBitmap B;
        B.SetWidth(Box->GetWidth());
        B.SetHeight(Box->GetHeight());
        TcxCanvas C(B.GetCanvas());
        Box->GetViewInfo()->Paint(&C);
        // The first line met going right from the left edge, half-way down.
        const int Y = Box->GetHeight() / 2;
        TColor First = clWhite;
        // Stops at the first pixel that is not the white background. If ten pixels hold no line,
        // First stays white and the comparison fails.
        for (int X = 0; X < 10 && First == clWhite; ++X)
            First = B.GetCanvas()->GetPixel(X, Y);
        EXPECT_EQ(First, static_cast<TColor>(ColorToRGB(Ctl3D ? clBtnShadow : clWindowFrame)));
    }
}

// In the native look with themes the frame is the theme's group-box part,
// its caption side brought in to the caption's middle, in the enabled or
// disabled state, and the caption takes that state's theme text colour.
TEST_F(GroupBoxTest, TheThemedFrameIsTheThemesGroupBoxPart) {
    // Gives the part's two states different text colours, so that a caption painted for the wrong
    // state is noticed. The second and third numbers of each key are the part and the state that
    // the drawing call is checked for below.
    TThemeScript Script;
    Script.Colors[{"BUTTON", 4, 1, 3803}] = RGB(0, 0, 255);
    Script.Colors[{"BUTTON", 4, 2, 3803}] = RGB(0, 160, 0);
    TTestThemeLibrary Themes(Script);
    Box->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    // Red is the font's own colour and neither of the theme's, so any red pixel means that the
    // theme's text colour was passed over.
    Box->GetStyle()->GetFont()->SetColor(clRed);
    Box->SetText("Caption");
    const int W = Box->GetWidth(), H = Box->GetHeight();
    const int Half = Box->GetCaptionTextHeight() / 2;
    // With a text height of 13, Half is 6: a 185 x 105 box has its frame start at row 6 for a top
    // caption and end at 99 for a bottom one. Left and right captions move the side edges
    // likewise, and a centred caption leaves the frame the full size.
    const struct {
        TcxCaptionAlignment Alignment;
        bool Enabled;
        TRect Frame;
        COLORREF Text;
    } Cases[] = {{alTopLeft, true, TRect{0, Half, W, H}, RGB(0, 0, 255)},
                 {alTopLeft, false, TRect{0, Half, W, H}, RGB(0, 160, 0)},
                 {alBottomCenter, true, TRect{0, 0, W, H - Half}, RGB(0, 0, 255)},
                 {alLeftTop, true, TRect{Half, 0, W, H}, RGB(0, 0, 255)},
                 {alRightBottom, true, TRect{0, 0, W - Half, H}, RGB(0, 0, 255)},
                 {alCenterCenter, true, TRect{0, 0, W, H}, RGB(0, 0, 255)}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Alignment << " " << C.Enabled);
        Box->SetAlignment(C.Alignment);
        Box->SetEnabled(C.Enabled);
        Pump();
        // Discards the calls made while the live box was updated, so that just the explicit Paint
        // below is counted.
        Themes.Calls().clear();
        TBitmap B;
        B.SetWidth(W);
        B.SetHeight(H);
        TcxCanvas Canvas(B.GetCanvas());
        Box->GetViewInfo()->Paint(&Canvas);
        const auto Drawn = Themes.CallsOf("DrawThemeBackground");
        // An ASSERT, because the lines after it read the first recorded call.
        ASSERT_EQ(Drawn.size(), 1u);
        EXPECT_EQ(Drawn[0].Class, "BUTTON");
        EXPECT_EQ(Drawn[0].Part, 4);
        EXPECT_EQ(Drawn[0].State, C.Enabled ? 1 : 2);
        EXPECT_EQ(Drawn[0].R, C.Frame);
        int Text = 0, Red = 0;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                const TColor P = B.GetCanvas()->GetPixel(X, Y);
                Text += P == static_cast<TColor>(C.Text);
                Red += P == static_cast<TColor>(RGB(255, 0, 0));
            }
        EXPECT_GT(Text, 10) << "the theme's caption colour";
        EXPECT_EQ(Red, 0) << "not the font's";
    }
    Box->SetEnabled(true);
}

// Behind the themed frame the parent shows where the part is see-through
// and the box follows its parent's background; otherwise the box is filled
// with the style's colour. Erasing draws only the parent's background.
TEST_F(GroupBoxTest, TheThemedBoxLetsTheParentThrough) {
    TThemeScript Script;
    // Marks the part in its enabled state as see-through, the condition under which the parent's
    // background is wanted at all.
    Script.PartiallyTransparent.insert({"BUTTON", 4, 1});
    TTestThemeLibrary Themes(Script);
    Box->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    Box->GetStyle()->SetColor(clYellow);
    Box->SetText("Caption");
    const TRect Client = Box->GetViewInfo()->ClientRect;
    const TPoint Inside{(Client.Left + Client.Right) / 2, (Client.Top + Client.Bottom) / 2};
    // With ParentBackground on, the parent is drawn once and the yellow is absent; with it off,
    // there is no such call and the box fills itself.
    for (bool ParentBackground : {true, false}) {
        SCOPED_TRACE(ParentBackground);
        Box->SetParentBackground(ParentBackground);
        Pump();
        Themes.Calls().clear();
        TBitmap B;
        B.SetWidth(Box->GetWidth());
        B.SetHeight(Box->GetHeight());
        B.GetCanvas()->GetBrush()->SetColor(clBlack);
        B.GetCanvas()->FillRect(TRect{0, 0, Box->GetWidth(), Box->GetHeight()});
        TcxCanvas Canvas(B.GetCanvas());
        Box->GetViewInfo()->Paint(&Canvas);
        EXPECT_EQ(Themes.CallsOf("DrawThemeParentBackground").size(), ParentBackground ? 1u : 0u);
        // Above the frame line, right of the caption, the part leaves the
        // background as it was.
        EXPECT_EQ(B.GetCanvas()->GetPixel(Box->GetWidth() - 2, 1) == static_cast<TColor>(ColorToRGB(clYellow)),
                  !ParentBackground);
    }
    // The loop ended with ParentBackground off, yet erasing still draws the parent's background
    // once. The style's colour is left to painting, so the middle of the client area stays black.
    Themes.Calls().clear();
    TBitmap B;
    B.SetWidth(Box->GetWidth());
    B.SetHeight(Box->GetHeight());
    B.GetCanvas()->GetBrush()->SetColor(clBlack);
    B.GetCanvas()->FillRect(TRect{0, 0, Box->GetWidth(), Box->GetHeight()});
    EXPECT_EQ(Box->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(B.GetCanvas()->GetHandle()), 0), 1);
    EXPECT_EQ(Themes.CallsOf("DrawThemeParentBackground").size(), 1u);
    EXPECT_EQ(B.GetCanvas()->GetPixel(Inside.X, Inside.Y), clBlack) << "no fill in the style's colour";
    Box->SetParentBackground(true);
}

} // namespace
