/*
 * Tests TJvImgBtn, a button that draws its own face, caption and image, by placing it on a shown
 * form and looking at the outcome. A fixture builds the form and one styled button before a test
 * and frees them afterwards, so tests share helpers but no form or button. The tests drive the
 * button through setters, simulated mouse input, or messages sent directly with Perform, and then
 * read back properties, layout rectangles or window pixels. Simulated input and repaints are
 * followed by a message pump before results are read, and a new test has to keep that order.
 */
#include "controls/JvImageButton.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/VclInputSupport.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The look set up here is what the pixel helpers rely on: a grey face with a black caption
// normally, and a white caption while hovered. A test that changes the face colour or turns the
// frame on can no longer use CountOthers as it stands.
class JvImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        InitApplication();
        // The form has no owner, so TearDown must free it. Buttons, image lists and other
        // components created with Form as owner go with it.
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
        // The program's command button: flat, hot-tracked, grey, no frame.
        Button = new TJvImgBtn(Form);
        Button->SetParent(Form);
        // In form coordinates the button covers x 20 to 139 and y 20 to 59. Its own last pixel is
        // (119, 39), which the corner checks use.
        Button->SetBounds(20, 20, 120, 40);
        Button->SetFlat(true);
        Button->SetHotTrack(true);
        // The hot-track font differs from the normal one in both colour and style, so a font swap
        // shows in the properties as well as in the pixels.
        Button->GetHotTrackFont()->SetColor(clWhite);
        Button->GetHotTrackFont()->SetStyle(TFontStyles{fsBold, fsUnderline});
        Button->SetColor(clGray);
        Button->SetMustDrawButtonFrame(false);
        Button->SetMustDrawFocusRect(false);
        Button->GetFont()->SetColor(clBlack);
        Button->SetCaption("Download");
        TestPumpMessages();
    }
    void TearDown() override {
        // The form goes first, while the window system its windows belong to is still in place;
        // the reset comes after.
        Form->Free();
        TestResetWindowSystem();
    }
    void Paint() {
        // The pump after the repaint lets outstanding paint messages finish, so pixels read next
        // show the current state.
        Button->Repaint();
        TestPumpMessages();
    }
    // Pixels within Tolerance of Color in every channel (glyph edges are
    // smoothed, so only their cores hit the colour exactly).
    int CountPixels(COLORREF Color, int Tolerance = 0) {
        // With Tolerance 0x30, black accepts channels 0 to 48 and white accepts 207 to 255. The
        // grey face, at 128 per channel, falls in neither range, so it is never counted as
        // caption.
        int N = 0;
        for (int Y = 0; Y < Button->GetHeight(); ++Y)
            for (int X = 0; X < Button->GetWidth(); ++X) {
                const COLORREF P = TestWindowPixel(Button->GetHandle(), X, Y);
                bool Near = true;
                for (int Shift : {0, 8, 16})
                    Near = Near &&
                           std::abs(int((P >> Shift) & 0xFF) - int((Color >> Shift) & 0xFF)) <= Tolerance;
                if (Near) ++N;
            }
        return N;
    }
    // Pixels that are grey levels between the face's grey and black: the
    // face and the black caption with its smoothed edges, nothing else.
    int CountOthers() {
        int N = 0;
        for (int Y = 0; Y < Button->GetHeight(); ++Y)
            for (int X = 0; X < Button->GetWidth(); ++X) {
                const COLORREF P = TestWindowPixel(Button->GetHandle(), X, Y);
                const int R = P & 0xFF, G = (P >> 8) & 0xFF, B = (P >> 16) & 0xFF;
                // What is counted is the complement: a pixel whose channels differ or whose level
                // is above 0x80, the face's grey. For example 0x404040, a smoothed edge of black
                // on grey, is not counted, while 0xC0C0C0 or a pure red is. A result of 0
                // therefore means that nothing but face and caption was painted.
                if (!(R == G && G == B && R <= 0x80)) ++N;
            }
        return N;
    }
    void MoveTo(int X, int Y) {
        // X and Y are relative to the button, but the simulated mouse works in screen coordinates.
        const TPoint P = Button->ClientToScreen(TPoint{X, Y});
        TestMouseMove(P.x, P.y);
        TestPumpMessages();
    }
    void MoveAway() {
        // This point is beyond the button's right edge at 140 and its bottom edge at 60, so the
        // pointer is off the button wherever it was before.
        const TPoint P = Form->ClientToScreen(TPoint{250, 150});
        TestMouseMove(P.x, P.y);
        TestPumpMessages();
    }

    // Count blank 8 x 8 images, owned by the form.
    TImageList* NewImageList(int Count) {
        // Valid image indexes run from 0 to Count - 1. A test may free the list early to see what
        // the button does when it disappears.
        auto* List = new TImageList(Form);
        List->SetWidth(8);
        List->SetHeight(8);
        for (int I = 0; I < Count; ++I) {
            TBitmap B(8, 8);
            List->Add(&B, nullptr);
        }
        return List;
    }

    TForm* Form = nullptr;
    // Owned by Form and not freed separately. The pointer is dead once TearDown has freed the
    // form.
    TJvImgBtn* Button = nullptr;
};

} // namespace

TEST_F(JvImageButtonTest, FlatWithoutFramePaintsOnlyColourAndCaption) {
    Paint();
    const HWND W = Button->GetHandle();
    // No frame: the corners and edges are the button's colour.
    for (auto [X, Y] : {std::pair{0, 0}, {119, 0}, {0, 39}, {119, 39}, {60, 0}, {0, 20}})
        EXPECT_EQ(TestWindowPixel(W, X, Y), ColorToRGB(clGray)) << X << "," << Y;
    // The caption's size depends on the font, so a lower limit is checked instead of an exact
    // count.
    EXPECT_GT(CountPixels(ColorToRGB(clBlack), 0x30), 10);
    EXPECT_EQ(CountOthers(), 0);
}

TEST_F(JvImageButtonTest, HoverSwapsInTheHotTrackFont) {
    MoveTo(10, 10);
    EXPECT_TRUE(Button->GetMouseInControl());
    // Hovering changes what GetFont itself returns, not just the colour used for painting. Code
    // that reads the font during a hover gets the hot-track values.
    EXPECT_EQ(Button->GetFont()->GetColor(), clWhite);
    EXPECT_TRUE(Button->GetFont()->GetStyle().Contains(fsUnderline));
    Paint();
    EXPECT_GT(CountPixels(ColorToRGB(clWhite), 0x30), 10);
    // White smoothed into grey gives levels from 128 to 255, so a pixel at 48 or below would be
    // left over from the black caption.
    EXPECT_EQ(CountPixels(ColorToRGB(clBlack), 0x30), 0);
    MoveAway();
    EXPECT_FALSE(Button->GetMouseInControl());
    EXPECT_EQ(Button->GetFont()->GetColor(), clBlack);
}

TEST_F(JvImageButtonTest, DisabledCaptionIsEmbossed) {
    // A navy face keeps the embossing distinguishable: below, a pixel that is not navy must belong
    // to one of the two caption copies. Navy's blue channel is 128, so the face is not taken for
    // black at tolerance 0x30 either.
    Button->SetColor(clNavy);
    Button->SetEnabled(false);
    Paint();
    const HWND W = Button->GetHandle();
    const COLORREF Hi = ColorToRGB(clBtnHighlight), Sh = ColorToRGB(clBtnShadow);
    EXPECT_EQ(CountPixels(ColorToRGB(clBlack), 0x30), 0);
    // The shadow copy lies over the highlight copy, which shows one pixel
    // down and right of it.
    int Shadow = 0, BelowRight = 0;
    // Both loops stop one short, at 118 and 38, so that the neighbour at X + 1, Y + 1 is still
    // inside the button.
    for (int Y = 0; Y + 1 < Button->GetHeight(); ++Y)
        for (int X = 0; X + 1 < Button->GetWidth(); ++X)
            if (TestWindowPixel(W, X, Y) == Sh) {
                ++Shadow;
                const COLORREF N = TestWindowPixel(W, X + 1, Y + 1);
                // The neighbour may be highlight or another shadow pixel, since the shadow copy
                // covers part of the highlight copy. Both count, which is why the total must equal
                // Shadow exactly.
                if (N != ColorToRGB(clNavy)) ++BelowRight;
            }
    EXPECT_GT(Shadow, 5);
    EXPECT_GT(CountPixels(Hi), 0);
    EXPECT_EQ(BelowRight, Shadow);
}

TEST_F(JvImageButtonTest, DisabledWhileHoveredKeepsTheHoverUntilLeftEnabled) {
    MoveTo(10, 10);
    ASSERT_TRUE(Button->GetMouseInControl());
    // A disabled button does not react to the pointer leaving, so the hover flag and the white
    // font stay as they were.
    Button->SetEnabled(false);
    MoveAway();
    EXPECT_TRUE(Button->GetMouseInControl());
    EXPECT_EQ(Button->GetFont()->GetColor(), clWhite);
    Button->SetEnabled(true);
    // The pointer has to enter again before it can leave. This second leave reaches an enabled
    // button and restores the normal font.
    MoveTo(10, 10);
    MoveAway();
    EXPECT_FALSE(Button->GetMouseInControl());
    EXPECT_EQ(Button->GetFont()->GetColor(), clBlack);
}

TEST_F(JvImageButtonTest, KindsGiveCaptionStockImageAndResult) {
    struct Case {
        TJvImgBtnKind Kind;
        const char* Caption;
        Integer Image;
        TModalResult Result;
        bool Default, Cancel;
    };
    // The image numbers use each index from 0 to 9 once, matching the ten images in the stock
    // list. Help and Close have result 0, because they act in their own way instead of ending a
    // modal form with a result. OK and Yes are default buttons; Cancel and No are cancel buttons.
    const Case Cases[] = {
        {bkOK, "OK", 2, 1, true, false},           {bkCancel, "Cancel", 4, 2, false, true},
        {bkHelp, "&Help", 0, 0, false, false},     {bkYes, "&Yes", 3, 6, true, false},
        {bkNo, "&No", 1, 7, false, true},          {bkClose, "&Close", 5, 0, false, false},
        {bkAbort, "Abort", 8, 3, false, false},    {bkRetry, "&Retry", 6, 4, false, false},
        {bkIgnore, "&Ignore", 9, 5, false, false}, {bkAll, "&All", 7, 8, false, false},
    };
    for (const Case& C : Cases) {
        // A new button per case keeps the caption, result and default or cancel flags of one kind
        // from carrying over into the next.
        auto* B = new TJvImgBtn(Form);
        B->SetParent(Form);
        B->SetKind(C.Kind);
        EXPECT_EQ(B->DrawnCaption(), C.Caption);
        EXPECT_EQ(B->CurrentImageIndex(), C.Image);
        EXPECT_TRUE(B->HasImage());
        EXPECT_EQ(B->GetModalResult(), C.Result);
        EXPECT_EQ(B->GetDefault(), C.Default);
        EXPECT_EQ(B->GetCancel(), C.Cancel);
        B->Free();
    }
}

TEST_F(JvImageButtonTest, OkKindWithOwnCaptionKeepsTheStockImage) {
    // Choosing a kind empties the stored caption, and DrawnCaption then falls back to the kind's
    // text. A custom caption must therefore be set after the kind, or it is lost.
    Button->SetKind(bkOK);
    EXPECT_EQ(Button->GetCaption(), ""); // the custom caption was cleared
    EXPECT_EQ(Button->DrawnCaption(), "OK");
    Button->SetCaption("Go");
    EXPECT_EQ(Button->DrawnCaption(), "Go");
    // A custom caption replaces the text alone; the image still comes from the kind.
    EXPECT_EQ(Button->CurrentImageIndex(), 2);
    // The stock list holds the ten 18 x 18 images.
    EXPECT_EQ(DefaultImgBtnImages()->GetCount(), 10);
    EXPECT_EQ(DefaultImgBtnImages()->GetWidth(), 18);
}

TEST_F(JvImageButtonTest, CustomKindWithoutImagesShowsNoImage) {
    EXPECT_FALSE(Button->HasImage());
    Button->SetKind(bkOK);
    // Hiding wins over the kind: bkOK brings a stock image, yet HasImage reports none.
    Button->SetImageVisible(false);
    EXPECT_FALSE(Button->HasImage());
}

TEST_F(JvImageButtonTest, MarginAndAlignmentFollowEachOther) {
    // The margin starts at -1, which means centred. A left alignment cannot be combined with that,
    // so the setter moves the margin to 0.
    Button->SetAlignment(taLeftJustify);
    EXPECT_EQ(Button->GetMargin(), 0);
    // The coupling also works in reverse: a margin of -1 puts the alignment back to centred.
    Button->SetMargin(-1);
    EXPECT_EQ(Button->GetAlignment(), taCenter);
    // Values below -1 are clamped to -1, so there is one single value for centred.
    Button->SetMargin(-5);
    EXPECT_EQ(Button->GetMargin(), -1);
}

TEST_F(JvImageButtonTest, LayoutCentresWithMarginMinusOneWhateverTheAlignment) {
    // A button that lends its drawing canvas to the layout.
    struct Probe : TJvImgBtn {
        using TJvImgBtn::TJvImgBtn;
        TCanvas* Canvas() { return FCanvas; }
    };
    auto* P = new Probe(Form);
    P->SetParent(Form);
    P->SetBounds(20, 80, 120, 40);
    P->SetKind(bkOK);
    HDC DC = GetDC(P->GetHandle());
    // Layout is called here outside of painting, so the canvas is lent a window DC and given the
    // button's font for measuring the caption.
    P->Canvas()->SetHandle(DC);
    P->Canvas()->SetFont(P->GetFont());
    // The content area is 112 wide and 32 high, offset by 4 on both axes. Those figures return in
    // the expectations below.
    const TRect B{4, 4, 116, 36};
    TRect Text, Image;
    P->SetAlignment(taLeftJustify);
    P->SetMargin(-1); // back to centred
    P->LayoutParts(B, Text, Image);
    const int TextW = Text.Right - Text.Left;
    ASSERT_GT(TextW, 0);
    // The 18 pixel stock image enters the sum as 17, and 4 is the default spacing. With a caption
    // 21 wide, the content is 17 + 4 + 21 = 42 and Start is (112 - 42) / 2 = 35. The image then
    // begins at 39 and the caption at 39 + 17 + 4 = 60.
    const int Start = (112 - (17 + 4 + TextW)) / 2; // image right edge, spacing, caption
    EXPECT_EQ(Image.Left, 4 + Start);
    EXPECT_EQ(Text.Left, Image.Left + 17 + 4);
    // Integer division gives 15 / 2 = 7, so the image's top is at 11.
    EXPECT_EQ(Image.Top, 4 + (32 - 17) / 2);
    // Right alignment with a margin puts the content Margin from the right.
    P->SetAlignment(taRightJustify);
    // The margin is set after the alignment, because changing the alignment while the margin is -1
    // would itself overwrite the margin. The caption must then end at 4 + 112 - 3 = 113.
    P->SetMargin(3);
    P->LayoutParts(B, Text, Image);
    EXPECT_EQ(Text.Right, 4 + 112 - 3);
    // Image right of the caption, centred: the caption starts where the
    // image started and the image ends where the content ends.
    P->SetMargin(-1);
    P->SetLayout(blImageRight);
    P->LayoutParts(B, Text, Image);
    // With the same 21 wide caption, the text starts at 116 - 42 - 35 = 39, where the image was
    // before. The image starts at 116 - 35 - 17 = 64, which is the caption's end at 60 plus the
    // spacing.
    EXPECT_EQ(Text.Left, 4 + 112 - (17 + 4 + TextW) - Start);
    EXPECT_EQ(Image.Left, 4 + 112 - Start - 17);
    // The canvas lets go of the DC before it is released, so it is not left holding a handle that
    // is no longer valid.
    P->Canvas()->SetHandle(nullptr);
    ReleaseDC(P->GetHandle(), DC);
}

TEST_F(JvImageButtonTest, ClickRunsOnClickAndModalResult) {
    int Clicks = 0;
    struct Counter : TObject {
        int* N;
        void Clicked(TObject*) { ++*N; }
    } Cnt;
    Cnt.N = &Clicks;
    Button->OnClick = TNotifyEvent(&Cnt, &Counter::Clicked);
    // A direct Click counts once, and the two press and release pairs below add one each, which
    // makes 3.
    Button->Click();
    EXPECT_EQ(Clicks, 1);
    const TPoint P = Button->ClientToScreen(TPoint{10, 10});
    TestMouseMove(P.x, P.y);
    // The second argument tells a press (true) from a release (false). Nothing is pumped between
    // the two pairs, so the second press follows the first without a pause.
    TestMouseButton(true, true, P.x, P.y);
    TestMouseButton(true, false, P.x, P.y);
    // A quick second click counts as a click, not a double click.
    TestMouseButton(true, true, P.x, P.y);
    TestMouseButton(true, false, P.x, P.y);
    TestPumpMessages();
    EXPECT_EQ(Clicks, 3);
}

TEST_F(JvImageButtonTest, PublishesWhatFormsStream) {
    for (const char* Name : {"Action",
                             "Anchors",
                             "BiDiMode",
                             "Cancel",
                             "Caption",
                             "Constraints",
                             "Default",
                             "DragKind",
                             "DragMode",
                             "Enabled",
                             "Font",
                             "ModalResult",
                             "ParentBiDiMode",
                             "ParentFont",
                             "ParentShowHint",
                             "PopupMenu",
                             "ShowHint",
                             "TabOrder",
                             "TabStop",
                             "Visible",
                             "OnClick",
                             "OnContextPopup",
                             "OnDragDrop",
                             "OnDragOver",
                             "OnEndDrag",
                             "OnEnter",
                             "OnExit",
                             "OnKeyDown",
                             "OnKeyPress",
                             "OnKeyUp",
                             "OnMouseDown",
                             "OnMouseMove",
                             "OnMouseUp",
                             "OnStartDrag",
                             "DotNetHighlighting",
                             "HintColor",
                             "OnMouseEnter",
                             "OnMouseLeave",
                             "OnParentColorChange",
                             "OnButtonDraw",
                             "OnGetAnimateIndex",
                             "OnDropDownMenu",
                             "DropDownMenu",
                             "HotTrackFont"})
        EXPECT_NE(GetPropInfo(Button, Name), nullptr) << Name;
    // Defaults as stored: a fresh button writes none of these.
    auto* Fresh = new TJvImgBtn(Form);
    struct Case {
        const char* Name;
        Int64 Default, Other;
    };
    // (Margin before Alignment: a new alignment turns a margin of -1 into 0.)
    for (const Case& C :
         {Case{"Color", clBtnFace, clGray}, Case{"Margin", -1, 0}, Case{"Alignment", taCenter, taLeftJustify},
          Case{"AnimateInterval", 200, 50}, Case{"HotTrackFontOptions", 69, 0}, Case{"ImageIndex", -1, 3},
          Case{"Kind", bkCustom, bkOK}, Case{"MustDrawButtonFrame", 1, 0}, Case{"MustDrawFocusRect", 1, 0},
          Case{"Spacing", 4, 2}, Case{"WordWrap", 1, 0}, Case{"ImageVisible", 1, 0},
          Case{"Layout", blImageLeft, blImageRight}}) {
        // The cases share one button and leave their new values behind, so the order of the table
        // matters. Margin is already 0 when Alignment changes, and so the coupling between them
        // does not disturb a default still to be checked.
        PPropInfo P = GetPropInfo(Fresh, C.Name);
        ASSERT_NE(P, nullptr) << C.Name;
        EXPECT_EQ(GetOrdProp(Fresh, P), C.Default) << C.Name;
        EXPECT_TRUE(IsDefaultPropValue(Fresh, P)) << C.Name;
        // Any value other than the default has to make the property stored; otherwise a form would
        // lose the setting when written out and read back.
        SetOrdProp(Fresh, P, C.Other);
        EXPECT_FALSE(IsDefaultPropValue(Fresh, P)) << C.Name;
        EXPECT_TRUE(IsStoredProp(Fresh, P)) << C.Name;
    }
    // The program's grey buttons keep their colour; a font of their own is
    // stored, the parent's is not.
    EXPECT_FALSE(IsStoredProp(Fresh, "Font"));
    // Changing the font directly is enough to make it the button's own, and from then on it is
    // stored.
    Fresh->GetFont()->SetStyle(TFontStyles{fsBold});
    EXPECT_TRUE(IsStoredProp(Fresh, "Font"));
    Fresh->Free();
}

TEST_F(JvImageButtonTest, PressedAndDraggedOffLosesTheHover) {
    // Holding the button down is no drag: leaving it ends the hover.
    MoveTo(10, 10);
    const TPoint In = Button->ClientToScreen(TPoint{10, 10});
    TestMouseButton(true, true, In.x, In.y);
    TestPumpMessages();
    MoveAway();
    // The release happens at the same point MoveAway uses, so the button is let go where the
    // pointer already is.
    const TPoint Out = Form->ClientToScreen(TPoint{250, 150});
    TestMouseButton(true, false, Out.x, Out.y);
    TestPumpMessages();
    // The hover is checked after the release and one more move outside. The test does not fix at
    // which of these steps it ends.
    MoveAway();
    EXPECT_FALSE(Button->GetMouseInControl());
    EXPECT_EQ(Button->GetFont()->GetColor(), clBlack);
}

TEST_F(JvImageButtonTest, ADraggedButtonKeepsItsHover) {
    MoveTo(10, 10);
    const TPoint In = Button->ClientToScreen(TPoint{10, 10});
    TestMouseButton(true, true, In.x, In.y);
    TestPumpMessages();
    // Passing true starts the drag at once, without waiting for the mouse to travel.
    Button->BeginDrag(true);
    ASSERT_TRUE(Button->Dragging());
    // The leave message is sent directly, so that it is handled while Dragging is true. That is
    // the condition which makes the button keep its hover, unlike a plain press.
    Button->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(Button->GetMouseInControl());
    // Ends the drag without a drop, before TearDown frees the button that is being dragged.
    Button->EndDrag(false);
}

TEST_F(JvImageButtonTest, TheDefaultButtonIsActiveWhileNoOtherButtonHasTheFocus) {
    Button->SetDefault(true);
    auto* Other = new TButton(Form);
    Other->SetParent(Form);
    Other->SetBounds(20, 100, 60, 24);
    auto* Check = new TCheckBox(Form);
    Check->SetParent(Form);
    Check->SetBounds(20, 140, 80, 20);
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(150, 100, 80, 20);
    struct Case {
        TWinControl* Focus;
        bool Active;
    };
    // Focus on another push button takes the active state away, while a check box or an edit
    // leaves it with the default button. The last case gives the button itself the focus.
    for (const Case& C : {Case{Other, false}, Case{Check, true}, Case{Edit, true}, Case{Button, true}}) {
        C.Focus->SetFocus();
        TestPumpMessages();
        EXPECT_EQ(Button->GetIsActive(), C.Active) << C.Focus->ClassName();
    }
    Button->SetDefault(false);
    // With Default off, the edit that left the button active above no longer does so.
    Other->SetFocus();
    Edit->SetFocus();
    TestPumpMessages();
    EXPECT_FALSE(Button->GetIsActive());
}

TEST_F(JvImageButtonTest, HelpAndCloseKindsClickTheirOwnWay) {
    struct Counter : TObject {
        int Clicks = 0, Closes = 0;
        void Clicked(TObject*) { ++Clicks; }
        void Closing(TObject*, TCloseAction&) { ++Closes; }
    };
    struct Case {
        TJvImgBtnKind Kind;
        Integer FormHelpContext;
        int Clicks, Closes;
    };
    // Help runs OnClick when the form has no help context, but with context 12 the click goes to
    // help and OnClick stays silent. Close closes the form instead of running OnClick. Cancel is
    // an ordinary click here and does not close the form, which is not shown modally.
    for (const Case& C :
         {Case{bkHelp, 0, 1, 0}, Case{bkHelp, 12, 0, 0}, Case{bkClose, 0, 0, 1}, Case{bkCancel, 0, 1, 0}}) {
        // New counters for each case start at zero, so both events must be bound again on each
        // pass.
        Counter N;
        Form->SetHelpContext(C.FormHelpContext);
        Form->OnClose = TCloseEvent(&N, &Counter::Closing);
        Button->OnClick = TNotifyEvent(&N, &Counter::Clicked);
        Button->SetKind(C.Kind);
        Button->Click();
        EXPECT_EQ(N.Clicks, C.Clicks) << C.Kind;
        EXPECT_EQ(N.Closes, C.Closes) << C.Kind;
        // The form outlives N, so the handler is detached before N goes out of scope. A later
        // close would otherwise call into a dead object.
        Form->OnClose = TCloseEvent();
        // The Close case has closed the form, so it is shown again for the case that follows.
        Form->Show();
    }
}

TEST_F(JvImageButtonTest, AnimationStepsThroughItsFramesOnTimerOne) {
    auto* List = NewImageList(5);
    struct Offer : TObject {
        std::vector<int> Frames;
        void Index(TObject*, Byte Frame, Integer& Index) {
            // Index arrives by reference with the image already chosen, and the handler may
            // replace it. Here frame 2 is redirected to image 0 and other frames keep their image.
            Frames.push_back(Frame);
            if (Frame == 2) Index = 0;
        }
    } O;
    Button->SetImages(List);
    Button->SetImageIndex(1);
    // Starting at ImageIndex 1, three frames use images 1 to 3, which fits within the list of
    // five.
    Button->SetAnimateFrames(3);
    Button->SetAnimate(true);
    ASSERT_TRUE(Button->GetAnimating());
    EXPECT_TRUE(Button->GetDoubleBuffered());
    EXPECT_EQ(Button->GetCurrentAnimateFrame(), 1);
    EXPECT_EQ(Button->CurrentImageIndex(), 1);
    std::vector<int> Seen;
    for (int Tick = 0; Tick < 4; ++Tick) {
        // Timer messages are sent by hand, so the test steps frame by frame without waiting for
        // the interval.
        Button->Perform(WM_TIMER, 1, 0);
        Seen.push_back(Button->GetCurrentAnimateFrame());
    }
    // Frames count from 1, and the animation already stands at frame 1. Four ticks give 2, 3, back
    // to 1, then 2.
    EXPECT_EQ(Seen, (std::vector<int>{2, 3, 1, 2}));
    // ImageIndex 1 at frame 2 gives 1 + 2 - 1 = 2.
    EXPECT_EQ(Button->CurrentImageIndex(), 2); // ImageIndex + frame - 1
    Button->Perform(WM_TIMER, 7, 0);           // not the animation's timer
    EXPECT_EQ(Button->GetCurrentAnimateFrame(), 2);
    Button->SetOnGetAnimateIndex(TJvImgBtnAnimIndexEvent(&O, &Offer::Index));
    EXPECT_EQ(Button->CurrentImageIndex(), 0);
    // Asking for the current image calls the handler once with the frame. An extra
    // CurrentImageIndex call before this line would add another entry and fail the comparison.
    EXPECT_EQ(O.Frames, std::vector<int>{2});
    // Stopping sets the frame to 0, turns double buffering off again and returns to the plain
    // ImageIndex.
    Button->SetAnimate(false);
    EXPECT_FALSE(Button->GetAnimating());
    EXPECT_EQ(Button->GetCurrentAnimateFrame(), 0);
    EXPECT_FALSE(Button->GetDoubleBuffered());
    EXPECT_EQ(Button->CurrentImageIndex(), 1);
}

TEST_F(JvImageButtonTest, ImagesFollowTheActionAndGoWithTheirList) {
    auto* List = NewImageList(4);
    auto* Actions = new TActionList(Form);
    Actions->SetImages(List);
    auto* Action = new TAction(Form);
    Action->SetActionList(Actions);
    Action->SetImageIndex(2);
    // Assigning the action hands over both its image index and the image list of its action list.
    Button->SetAction(Action);
    EXPECT_EQ(Button->GetImages(), List);
    EXPECT_EQ(Button->GetImageIndex(), 2);
    Action->SetImageIndex(3);
    EXPECT_EQ(Button->GetImageIndex(), 3);
    // The link follows while the indexes agree.
    EXPECT_TRUE(Button->GetActionLink()->IsImageIndexLinked());
    // The button's 1 no longer equals the action's 3, so the link counts as broken and the button
    // keeps its own index.
    Button->SetImageIndex(1);
    EXPECT_FALSE(Button->GetActionLink()->IsImageIndexLinked());
    // The list going away clears the button's images and index.
    Button->SetAction(nullptr);
    // Action and action list are detached first, so neither can supply the list again once it is
    // freed.
    Actions->SetImages(nullptr);
    List->Free();
    EXPECT_EQ(Button->GetImages(), nullptr);
    EXPECT_EQ(Button->GetImageIndex(), -1);
}

TEST_F(JvImageButtonTest, FramesFollowFlatnessHoverPressAndFocus) {
    // The fixture switches the frame off, so it has to be turned on for the corners to show
    // anything but the face.
    Button->SetMustDrawButtonFrame(true);
    const HWND W = Button->GetHandle();
    const COLORREF Hi = ColorToRGB(clBtnHighlight), Sh = ColorToRGB(clBtnShadow);
    // The top left and bottom right corners are enough to tell the frames apart: highlight then
    // shadow is raised, shadow then highlight is sunken, and two face colours mean no frame.
    auto Corners = [&] { return std::pair{TestWindowPixel(W, 0, 0), TestWindowPixel(W, 119, 39)}; };
    // Flat and not hovered: no frame at all.
    Paint();
    EXPECT_EQ(Corners(), (std::pair{ColorToRGB(clGray), ColorToRGB(clGray)}));
    // Hovered: raised.
    MoveTo(10, 10);
    Paint();
    EXPECT_EQ(Corners(), (std::pair{Hi, Sh}));
    // Pressed: sunken.
    const TPoint P = Button->ClientToScreen(TPoint{10, 10});
    TestMouseButton(true, true, P.x, P.y);
    TestPumpMessages();
    Paint();
    EXPECT_EQ(Corners(), (std::pair{Sh, Hi}));
    TestMouseButton(true, false, P.x, P.y);
    TestPumpMessages();
    // Not flat and focused: the outer line is the window frame colour.
    Button->SetFlat(false);
    Button->SetFocus();
    // The pointer is moved off so that the frame seen next comes from not being flat and having
    // the focus, not from a hover.
    MoveAway();
    Paint();
    ASSERT_TRUE(Button->GetIsActive());
    EXPECT_EQ(TestWindowPixel(W, 0, 0), ColorToRGB(clWindowFrame));
    EXPECT_EQ(TestWindowPixel(W, 5, 20), ColorToRGB(clGray)); // the face inside the frame
}

TEST_F(JvImageButtonTest, TheWindowIsOwnerDrawnAndMeasuresAsTheControl) {
    EXPECT_EQ(GetWindowLong(Button->GetHandle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    MEASUREITEMSTRUCT M{};
    // The struct starts zeroed, so the 120 by 40 read back must come from the button's own
    // handler. A result of 1 reports the message as handled.
    EXPECT_EQ(Button->Perform(CN_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&M)), 1);
    EXPECT_EQ(M.itemWidth, 120u);
    EXPECT_EQ(M.itemHeight, 40u);
}
