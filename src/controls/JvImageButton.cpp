/*
 * Draws a push button with an image, caption, focus rectangle and optional frame animation through
 * the owner-draw messages of Windows. Property setters store a value and invalidate; the next
 * CN_DRAWITEM binds the canvas to the message's device context and paints background, caption,
 * image and focus in that order. A timer advances the current frame and invalidates, and painting
 * turns that frame into an image index. The kind selects a table row with stock caption, image and
 * modal result, used where the button has no caption or image list of its own.
 */
#include "controls/JvImageButton.h"

#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <memory>

namespace {

// WndProc compares the timer message with this id, so other timers on the same window reach the
// inherited handler.
constexpr UINT_PTR AnimateTimerId = 1;

// Looked up by the numeric value of the kind, so the rows must stay in the order of the
// enumeration. The -1 in the first row means that a custom button has no stock image.
const TJvImgBtnKindInfo KindTable[] = {
    {"", -1, 0, false, false, false},      // bkCustom
    {"OK", 2, 1, true, true, false},       // bkOK
    {"Cancel", 4, 2, true, false, true},   // bkCancel
    {"&Help", 0, 0, true, false, false},   // bkHelp
    {"&Yes", 3, 6, true, true, false},     // bkYes
    {"&No", 1, 7, true, false, true},      // bkNo
    {"&Close", 5, 0, true, false, false},  // bkClose
    {"Abort", 8, 3, true, false, false},   // bkAbort
    {"&Retry", 6, 4, true, false, false},  // bkRetry
    {"&Ignore", 9, 5, true, false, false}, // bkIgnore
    {"&All", 7, 8, true, false, false},    // bkAll
};

UINT AlignmentFlags(TAlignment A) {
    switch (A) {
    case taLeftJustify:
        return DT_LEFT;
    case taRightJustify:
        return DT_RIGHT;
    default:
        return DT_CENTER;
    }
}

TRect Offset(const TRect& R, int DX, int DY) {
    return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

} // namespace

// The kind is not range-checked; it must be one of the values that have a row.
const TJvImgBtnKindInfo& ImgBtnKindInfo(TJvImgBtnKind Kind) {
    return KindTable[static_cast<int>(Kind)];
}

TCustomImageList* DefaultImgBtnImages() {
    // One list for the whole run, freed when the program ends.
    static std::unique_ptr<TImageList> List = [] {
        // Runs once, on the first call. The static pointer keeps ownership, so callers must not
        // delete the list they get.
        auto L = std::make_unique<TImageList>(18, 18);
        L->GetInstRes(HInstance, rtBitmap, "JvCustomImageButtonDEFAULT", 18, TLoadResources{},
                      static_cast<TColor>(0x008080));
        return L;
    }();
    return List.get();
}

// ------------------------------------------------------------------ construction
TJvCustomImageButton::TJvCustomImageButton(TComponent* AOwner) : TJvCustomButton(AOwner) {
    // The canvas has no device context of its own; CNDrawItem lends it one for the length of a
    // paint.
    FCanvas = new TCanvas();
    FImageChangeLink = new TChangeLink();
    // Changes inside the image list arrive through this link and cause a repaint.
    FImageChangeLink->SetOnChange(TNotifyEvent(this, &TJvCustomImageButton::ImageListChange));
    SetColor(clBtnFace);
    // Loads the stock list along with the first button, so a failure to load shows up here and not
    // in the middle of a paint.
    DefaultImgBtnImages();
}

TJvCustomImageButton::~TJvCustomImageButton() {
    delete FImageChangeLink;
    FImageChangeLink = nullptr;
    delete FCanvas;
    FCanvas = nullptr;
}

void TJvCustomImageButton::CreateParams(TCreateParams& Params) {
    TJvCustomButton::CreateParams(Params);
    // The button type is a number in the low bits and not a set of flags, so the old type must be
    // cleared before the new one is put in. Owner draw also displaces the default-button type,
    // which is why FIsActive is tracked separately.
    Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TJvCustomImageButton::CreateWnd() {
    TJvCustomButton::CreateWnd();
    // The timer belongs to the window, so each new window needs its own start.
    if (FAnimate) StartAnimate();
}

void TJvCustomImageButton::DestroyWnd() {
    // Must run before the inherited call, while there is still a handle to kill the timer with.
    // FAnimate stays set, so CreateWnd starts the animation again.
    StopAnimate();
    TJvCustomButton::DestroyWnd();
}

void TJvCustomImageButton::Loaded() {
    TJvCustomButton::Loaded();
    // StartAnimate does nothing during loading, so an animation switched on by the loaded
    // properties begins here, or in CreateWnd if there is no window yet.
    if (FAnimate) StartAnimate();
}

void TJvCustomImageButton::ImageListChange(TObject*) {
    Invalidate();
}

void TJvCustomImageButton::Notification(TComponent* AComponent, TOperation Operation) {
    TJvCustomButton::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent != FImages) return;
    // The list is being destroyed and has let go of the change link already:
    // only the reference goes.
    FImages = nullptr;
    // The same state that SetImages leaves for a null list: from now on the stock image of the
    // kind is used.
    FImageIndex = -1;
    Invalidate();
}

// ------------------------------------------------------------------ properties
void TJvCustomImageButton::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    // A margin of -1 means centred and would override the alignment in LayoutParts, so choosing an
    // alignment turns it into 0.
    if (FMargin == -1) FMargin = 0;
    Invalidate();
}

void TJvCustomImageButton::SetLayout(TJvImgBtnLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    // In the designer a left or right alignment follows the image to its side; a centred one
    // stays. At run time the two properties are independent.
    if (IsDesigning() && FAlignment != taCenter)
        FAlignment = Value == blImageLeft ? taLeftJustify : taRightJustify;
    Invalidate();
}

void TJvCustomImageButton::SetMargin(Integer Value) {
    // -1 is the lowest accepted value, and lower ones are ignored. It brings the alignment back to
    // centred, the counterpart of the step in SetAlignment.
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    if (Value == -1 && FAlignment != taCenter) FAlignment = taCenter;
    Invalidate();
}

void TJvCustomImageButton::SetImageIndex(TImageIndex Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Invalidate();
}

void TJvCustomImageButton::SetImageVisible(bool Value) {
    if (FImageVisible == Value) return;
    FImageVisible = Value;
    Invalidate();
}

void TJvCustomImageButton::SetSpacing(Integer Value) {
    if (FSpacing == Value) return;
    FSpacing = Value;
    Invalidate();
}

void TJvCustomImageButton::SetFlat(bool Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    Invalidate();
}

void TJvCustomImageButton::SetMustDrawButtonFrame(bool Value) {
    if (FMustDrawButtonFrame == Value) return;
    FMustDrawButtonFrame = Value;
    Invalidate();
}

void TJvCustomImageButton::SetMustDrawFocusRect(bool Value) {
    if (FMustDrawFocusRect == Value) return;
    FMustDrawFocusRect = Value;
    Invalidate();
}

void TJvCustomImageButton::SetOwnerDraw(bool Value) {
    if (FOwnerDraw == Value) return;
    FOwnerDraw = Value;
    Invalidate();
}

void TJvCustomImageButton::SetImages(TCustomImageList* Value) {
    ReplaceImageListReference(this, Value, FImages, FImageChangeLink);
    // An index means nothing without a list; CurrentImageIndex then goes by the kind.
    if (FImages == nullptr) FImageIndex = -1;
    Invalidate();
}

void TJvCustomImageButton::SetKind(TJvImgBtnKind Value) {
    if (FKind == Value) return;
    const TJvImgBtnKindInfo& Info = ImgBtnKindInfo(Value);
    // Going back to custom keeps the Default and Cancel settings of the old kind, but the modal
    // result below is still reset from the table.
    if (Value != bkCustom) {
        SetDefault(Info.Default);
        SetCancel(Info.Cancel);
        // A custom button that becomes a stock one gives up its caption and images so that the
        // stock ones show. During loading they are kept, since they may have been read before the
        // kind. A change between two stock kinds keeps them too.
        if (FKind == bkCustom && !IsLoading()) {
            SetCaption("");
            SetImages(nullptr);
        }
    }
    SetModalResult(Info.ModalResult);
    FKind = Value;
    Invalidate();
}

void TJvCustomImageButton::SetAnimate(bool Value) {
    // There is no test for an equal value: setting true again restarts the sequence at frame 1.
    // Without a window only the flag is stored.
    FAnimate = Value;
    if (Value)
        StartAnimate();
    else
        StopAnimate();
    Invalidate();
}

void TJvCustomImageButton::SetAnimateFrames(Integer Value) {
    if (FAnimateFrames == Value) return;
    FAnimateFrames = Value;
    // Acts only on a running animation, so a property change never starts one.
    RestartAnimate();
    Invalidate();
}

void TJvCustomImageButton::SetAnimateInterval(Cardinal Value) {
    if (FAnimateInterval == Value) return;
    FAnimateInterval = Value;
    RestartAnimate();
    Invalidate();
}

// ------------------------------------------------------------------ animation
void TJvCustomImageButton::StartAnimate() {
    // Each of these conditions has a later chance or needs no animation: Loaded and CreateWnd call
    // again, and the designer shows a still button.
    if (IsLoading() || IsDesigning() || !HandleAllocated()) return;
    SetDoubleBuffered(true);
    // Frames count from 1; 0 is the value of a stopped animation.
    FCurrentAnimateFrame = 1;
    Invalidate();
    // Setting a timer under an id already used by the window replaces it, so repeated starts still
    // leave one timer. FAnimating is set only after success, so StopAnimate never undoes a start
    // that failed.
    if (SetTimer(GetHandle(), AnimateTimerId, FAnimateInterval, nullptr) == 0)
        throw EOSError("A call to an OS function failed", 0);
    FAnimating = true;
}

void TJvCustomImageButton::StopAnimate() {
    // Also protects the double-buffering setting: a button that never animated must not have it
    // switched off here.
    if (!FAnimating) return;
    // The handle may already be gone, and its timers with it.
    if (HandleAllocated()) KillTimer(GetHandle(), AnimateTimerId);
    FAnimating = false;
    FCurrentAnimateFrame = 0;
    SetDoubleBuffered(false);
}

void TJvCustomImageButton::RestartAnimate() {
    if (!FAnimating) return;
    // Stopping and starting gives the timer the new interval and begins again at frame 1.
    StopAnimate();
    StartAnimate();
}

// ------------------------------------------------------------------ images
TCustomImageList* TJvCustomImageButton::ImageSource() const {
    return FImages != nullptr ? FImages : DefaultImgBtnImages();
}

// Returns the index to draw in the list from ImageSource. With ImageIndex 4 and frame 3 it is 4 +
// 3 - 1 = 6, which the event handler may replace. One paint calls this several times, through
// HasImage and PaintImage, so a handler should give the same answer for the same frame.
Integer TJvCustomImageButton::CurrentImageIndex() {
    if (FImages == nullptr) return ImgBtnKindInfo(FKind).StockImage;
    if (!FAnimating) return FImageIndex;
    Integer Index = FImageIndex + FCurrentAnimateFrame - 1;
    if (FOnGetAnimateIndex) FOnGetAnimateIndex(this, FCurrentAnimateFrame, Index);
    return Index;
}

bool TJvCustomImageButton::HasImage() const {
    if (!FImageVisible) return false;
    // The cast is needed because CurrentImageIndex may fire an event and so is not const. An index
    // of -1 counts as no image, and LayoutParts then reserves no room for one.
    if (FImages != nullptr) return const_cast<TJvCustomImageButton*>(this)->CurrentImageIndex() != -1;
    return FKind != bkCustom;
}

void TJvCustomImageButton::KindCaption(AnsiString& Text) {
    Text = ImgBtnKindInfo(FKind).Caption;
}

void TJvCustomImageButton::CaptionForDrawing(AnsiString& Text) {
    // The stock caption fills in only for an empty one, so a text set on a stock button wins.
    if (FKind != bkCustom && GetCaption().empty())
        KindCaption(Text);
    else
        TJvCustomButton::CaptionForDrawing(Text);
}

// ------------------------------------------------------------------ messages
void TJvCustomImageButton::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CN_DRAWITEM:
        CNDrawItem(Message);
        return;
    case CN_MEASUREITEM: {
        auto* M = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
        if (M != nullptr) {
            M->itemWidth = static_cast<UINT>(GetWidth());
            M->itemHeight = static_cast<UINT>(GetHeight());
        }
        Message.Result = 1;
        return;
    }
    case WM_LBUTTONDBLCLK:
        // A quick second click is a second click.
        Message.Msg = WM_LBUTTONDOWN;
        break;
    case WM_TIMER:
        if (Message.WParam == AnimateTimerId) {
            ++FCurrentAnimateFrame;
            // With three frames the sequence is 1, 2, 3, 1; with a count of 0 or 1 it stays at
            // frame 1.
            if (FCurrentAnimateFrame > FAnimateFrames) FCurrentAnimateFrame = 1;
            Invalidate();
            return;
        }
        break;
    case CM_FOCUSCHANGED: {
        // The button draws as the active one while it has the focus, or as
        // the default button while no other button has it.
        auto* Focused = reinterpret_cast<TControl*>(Message.LParam);
        // The cast gives null for a null control as well, so the default button also counts as
        // active when nothing has the focus.
        const bool Active = Focused == this || (GetDefault() && dynamic_cast<TButton*>(Focused) == nullptr);
        if (Active != FIsActive) {
            FIsActive = Active;
            Invalidate();
        }
        break;
    }
    default:
        break;
    }
    TJvCustomButton::WndProc(Message);
}

void TJvCustomImageButton::CNDrawItem(TMessage& Message) {
    if (IsDestroying()) return;
    const auto* D = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
    if (D == nullptr) return;
    FCanvas->Lock();
    // The device context belongs to the message, so the canvas must let go of it even if a draw
    // handler throws. The guard comes right after Lock so that every exit unlocks.
    ScopeGuard Unbind([this] {
        FCanvas->SetHandle(nullptr);
        FCanvas->Unlock();
    });
    FCanvas->SetHandle(D->hDC);
    FCanvas->SetFont(GetFont());
    // The handler replaces the whole painting, background included, but only when OwnerDraw is set
    // as well.
    if (FOwnerDraw && FOnButtonDraw)
        FOnButtonDraw(this, *D);
    else
        PaintOwnerDrawItem(*D);
    Message.Result = 1;
}

// ------------------------------------------------------------------ state changes
void TJvCustomImageButton::HandleEnabledChange() {
    TJvCustomButton::HandleEnabledChange();
    Invalidate();
}

void TJvCustomImageButton::HandleFontChange() {
    TJvCustomButton::HandleFontChange();
    Invalidate();
}

void TJvCustomImageButton::MouseEnter(TControl* AControl) {
    // While some window has captured the mouse, for example during a press, the button does not
    // turn hot.
    if (IsDesigning() || FMouseInControl || !GetEnabled() || GetCapture() != nullptr) return;
    FMouseInControl = true;
    TJvCustomButton::MouseEnter(AControl);
    // In this class only the flat style looks different under the mouse, so other styles are
    // spared the repaint.
    if (FFlat) Invalidate();
}

void TJvCustomImageButton::MouseLeave(TControl* AControl) {
    // Leaving during a drag or while disabled keeps the hot state until a later leave message gets
    // through.
    if (IsDesigning() || !FMouseInControl || !GetEnabled() || Dragging()) return;
    FMouseInControl = false;
    TJvCustomButton::MouseLeave(AControl);
    if (FFlat) Invalidate();
}

// ------------------------------------------------------------------ click
void TJvCustomImageButton::Click() {
    if (FKind == bkHelp) {
        // Looks for a help context on the button and then on each parent. If none has one, the
        // click goes on as an ordinary click.
        for (TControl* C = this; C != nullptr; C = C->GetParent())
            if (C->GetHelpContext() != 0) {
                // This platform has no help viewer to open: the click ends here.
                return;
            }
    } else if (FKind == bkClose) {
        if (TCustomForm* Form = GetParentForm(this)) {
            Form->Close();
            // Closing the form takes the place of the inherited click. A button outside any form
            // falls through to it.
            return;
        }
    }
    TJvCustomButton::Click();
}

// ------------------------------------------------------------------ painting
void TJvCustomImageButton::PaintOwnerDrawItem(const DRAWITEMSTRUCT& D) {
    TRect Content;
    PaintBackground(D, Content);
    // Taken before the content moves, so that pressing the button does not carry the focus
    // rectangle along with the caption and image.
    TRect Focus = Content;
    const bool Selected = (D.itemState & ODS_SELECTED) != 0;
    // No visual styles on this platform: pressed content moves down-right.
    if (!FDisableDrawDown && Selected && GetEnabled()) Content = Offset(Content, 1, 1);
    TRect TextRect, ImageRect;
    LayoutParts(Content, TextRect, ImageRect);
    if (GetDropArrow() && GetDropDownMenu() != nullptr) {
        const Integer W = GetWidth(), H = GetHeight();
        // The arrow box is 7 by 7 pixels near the right edge: on a 75 by 25 button it spans 59 to
        // 66 across and 12 to 19 down.
        TRect Arrow{W - 16, H / 2, W - 9, H / 2 + 7};
        if (Selected) Arrow = Offset(Arrow, 1, 1);
        DrawDropArrow(FCanvas, Arrow);
        if (Selected) Focus = Offset(Focus, 1, -1);
    }
    PaintCaption(TextRect, GetEnabled());
    PaintImage(ImageRect);
    // Comes last so that the background, caption and image can't cover the focus rectangle.
    PaintFocus(Focus);
}

void TJvCustomImageButton::PaintBackground(const DRAWITEMSTRUCT& D, TRect& ContentRect) {
    const bool Down = (D.itemState & ODS_SELECTED) != 0 && GetEnabled();
    TRect R = GetClientRect();
    TCanvas* C = FCanvas;
    if (FFlat) {
        C->GetBrush()->SetColor(GetColor());
        C->FillRect(R);
        // A flat button shows its edge only under the mouse, while active or in the designer;
        // otherwise it is a plain filled area.
        if (FMustDrawButtonFrame && (FMouseInControl || FIsActive || IsDesigning())) {
            // Swapping light and shadow makes the same edge look sunken instead of raised.
            const TColor TopLeft = Down ? clBtnShadow : clBtnHighlight;
            const TColor BottomRight = Down ? clBtnHighlight : clBtnShadow;
            C->GetPen()->SetColor(TopLeft);
            C->MoveTo(R.Left, R.Bottom - 1);
            C->LineTo(R.Left, R.Top);
            C->LineTo(R.Right - 1, R.Top);
            C->GetPen()->SetColor(BottomRight);
            C->LineTo(R.Right - 1, R.Bottom - 1);
            // LineTo does not paint its end point, so the line runs on to Left - 1 to cover the
            // corner pixel.
            C->LineTo(R.Left - 1, R.Bottom - 1);
        }
    } else {
        if (FIsActive || (D.itemState & ODS_FOCUS) != 0) {
            TColor Pen = GetEnabled() ? clWindowFrame : clInactiveCaption;
            // Without a button frame the border is painted in the button's own colour: it can't be
            // seen, but the steps below work with the same inner area.
            if (!FMustDrawButtonFrame) Pen = GetColor();
            C->GetPen()->SetColor(Pen);
            C->GetBrush()->SetStyle(bsClear);
            C->Rectangle(R);
            // The border takes one pixel on each side, and the frame that follows goes inside it.
            R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
        }
        if (Down) {
            C->GetPen()->SetColor(FMustDrawButtonFrame ? clBtnShadow : GetColor());
            C->GetBrush()->SetColor(clBtnFace);
            C->Rectangle(R);
            R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
        } else if (FMustDrawButtonFrame) {
            // DFCS_ADJUSTRECT shrinks the rectangle to the inside of the frame, so the fill below
            // does not paint over the edge.
            UINT State = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
            if (Down) State |= DFCS_PUSHED;
            if (!GetEnabled()) State |= DFCS_INACTIVE;
            RECT WR{R.Left, R.Top, R.Right, R.Bottom};
            DrawFrameControl(C->GetHandle(), &WR, DFC_BUTTON, State);
            R = TRect{WR.left, WR.top, WR.right, WR.bottom};
        }
        C->GetBrush()->SetColor(GetColor());
        C->FillRect(R);
    }
    const TRect Client = GetClientRect();
    // Measured from the client area and not from the shrunken R, so caption and image stay in
    // place when the border comes and goes. A 75 by 25 button gives 4, 4, 71, 21.
    ContentRect = TRect{Client.Left + 4, Client.Top + 4, Client.Right - 4, Client.Bottom - 4};
}

// Sizes both parts at the origin, then places them across and at last centres each one in height.
// It needs the canvas with its font already bound, because the text is measured there.
void TJvCustomImageButton::LayoutParts(const TRect& B, TRect& TextRect, TRect& ImageRect) {
    const Integer W = B.Right - B.Left;
    Integer Spacing = 0;
    ImageRect = TRect{0, 0, 0, 0};
    if (HasImage()) {
        TCustomImageList* L = ImageSource();
        // The extent is one less than the image size, so an 18-pixel image counts as 17 in the
        // sums below.
        ImageRect = TRect{0, 0, L->GetWidth() - 1, L->GetHeight() - 1};
        Spacing = FSpacing;
    }
    TextRect = TRect{0, 0, W - (ImageRect.Right - ImageRect.Left), B.Bottom};
    // Text that is not centred gets at least this much width, which can exceed what the content
    // area leaves.
    if (FAlignment != taCenter && TextRect.Right < GetWidth() - ImageRect.Right - 18)
        TextRect.Right = GetWidth() - ImageRect.Right - 18;
    AnsiString Text = GetCaption();
    CaptionForDrawing(Text);
    UINT Flags = DT_CALCRECT | AlignmentFlags(FAlignment);
    if (GetWordWrap()) Flags |= DT_WORDBREAK;
    RECT WR{TextRect.Left, TextRect.Top, TextRect.Right, TextRect.Bottom};
    // DT_CALCRECT only measures: nothing is drawn, and WR comes back with the size of the text.
    DrawTextA(FCanvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &WR, Flags);
    TextRect = TRect{WR.left, WR.top, WR.right, WR.bottom};
    // Image 17, spacing 4 and text 30 give a total of 51; in a width of 67 the centred start is
    // (67 - 51) / 2 = 8.
    const Integer Total = ImageRect.Right + Spacing + TextRect.Right;
    Integer Start;
    if (FMargin == -1 || FAlignment == taCenter)
        Start = (W - Total) / 2;
    else if (FAlignment == taRightJustify)
        Start = (W - Total) - FMargin;
    else
        Start = FMargin;
    // With those numbers the image spans 8 to 25 and the text starts at 25 + 4 = 29, ending at 59.
    if (FLayout == blImageLeft) {
        ImageRect = Offset(ImageRect, Start, 0);
        TextRect = Offset(TextRect, ImageRect.Right + Spacing, 0);
    } else {
        // Here Start counts from the right edge: the image spans 42 to 59 and the text 8 to 38,
        // again 4 pixels apart.
        ImageRect = Offset(ImageRect, W - Start - ImageRect.Right, 0);
        TextRect = Offset(TextRect, W - Total - Start, 0);
    }
    const Integer BH = B.Bottom - B.Top;
    // Subtracting the part's own top cancels any offset from measuring. A 13-pixel text in the
    // height 4 to 21 moves to 4 + (17 - 13) / 2 = 6. Adding B's corner also brings in the shift of
    // a pressed button.
    ImageRect =
        Offset(ImageRect, B.Left, B.Top + (BH - (ImageRect.Bottom - ImageRect.Top)) / 2 - ImageRect.Top);
    TextRect = Offset(TextRect, B.Left, B.Top + (BH - (TextRect.Bottom - TextRect.Top)) / 2 - TextRect.Top);
}

void TJvCustomImageButton::PaintCaption(const TRect& TextRect, bool Enabled) {
    AnsiString Text = GetCaption();
    CaptionForDrawing(Text);
    // Alignment and word wrap must match the flags LayoutParts measured with, or the text may not
    // fit the rectangle.
    UINT Flags = DrawTextBiDiModeFlags(AlignmentFlags(FAlignment) | DT_VCENTER);
    if (GetWordWrap()) Flags |= DT_WORDBREAK;
    // A clear brush lets the background show between the letters.
    FCanvas->GetBrush()->SetStyle(bsClear);
    HDC DC = FCanvas->GetHandle();
    auto Draw = [&](const TRect& R) {
        // Asked for before every draw, because the font colour changes between the two passes of a
        // disabled caption and must be selected into the device context again.
        FCanvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
        RECT WR{R.Left, R.Top, R.Right, R.Bottom};
        DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &WR, Flags);
    };
    if (Enabled) {
        Draw(TextRect);
        return;
    }
    // A disabled caption is drawn twice for an engraved look. The light copy, one pixel down and
    // right, must come first so that the dark one lies on top.
    FCanvas->GetFont()->SetColor(clBtnHighlight);
    Draw(Offset(TextRect, 1, 1));
    FCanvas->GetFont()->SetColor(clBtnShadow);
    Draw(TextRect);
}

void TJvCustomImageButton::PaintImage(const TRect& ImageRect) {
    if (!HasImage() || IsDestroying()) return;
    ImageSource()->Draw(FCanvas, ImageRect.Left, ImageRect.Top, CurrentImageIndex(), GetEnabled());
}

void TJvCustomImageButton::PaintFocus(const TRect& FocusRect) {
    // Follows FIsActive and not the real focus, so a default button can show the rectangle while
    // another kind of control has the focus.
    if (!FMustDrawFocusRect || !FIsActive || IsDestroying()) return;
    FCanvas->GetPen()->SetColor(clWindowFrame);
    FCanvas->GetBrush()->SetColor(clBtnFace);
    FCanvas->DrawFocusRect(FocusRect);
}

// ------------------------------------------------------------------ actions
TControlActionLinkClass TJvCustomImageButton::GetActionLinkClass() {
    return TJvImgBtnActionLink::ClassRef();
}

void TJvCustomImageButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TJvCustomButton::ActionChange(Sender, CheckDefaults);
    if (auto* A = dynamic_cast<TCustomAction*>(Sender)) {
        // An action without an image list leaves the button's own list in place, while the index
        // is taken over in any case, whatever CheckDefaults says.
        if (auto* L = dynamic_cast<TCustomImageList*>(A->GetImages())) SetImages(L);
        SetImageIndex(A->GetImageIndex());
        Invalidate();
    }
}

bool TJvImgBtnActionLink::IsImageIndexLinked() {
    auto* Button = dynamic_cast<TJvCustomImageButton*>(FClient);
    auto* A = dynamic_cast<TCustomAction*>(FAction);
    // The link holds only while both indexes are equal. Once the button gets an index of its own,
    // later changes of the action's index leave it alone.
    return TWinControlActionLink::IsImageIndexLinked() && Button != nullptr && A != nullptr &&
           A->GetImageIndex() == Button->GetImageIndex();
}

void TJvImgBtnActionLink::SetImageIndex(Integer Value) {
    // The static cast relies on the check before it, which has already proved the client's type.
    if (IsImageIndexLinked()) static_cast<TJvCustomImageButton*>(FClient)->SetImageIndex(Value);
}

// ------------------------------------------------------------------ published
void TJvImgBtn::Published(TPublisher& P) {
    using B = TJvCustomButton;
    using T = TJvCustomImageButton;
    // The defaults below describe the state of a new button, so a changed initial value needs its
    // default changed too.
    P.Prop("Alignment", &T::GetAlignment, &T::SetAlignment).Default(taCenter);
    P.Prop("Animate", &T::GetAnimate, &T::SetAnimate).Default(false);
    P.Prop("AnimateFrames", &T::GetAnimateFrames, &T::SetAnimateFrames).Default(0);
    // In milliseconds, as SetTimer takes it.
    P.Prop("AnimateInterval", &T::GetAnimateInterval, &T::SetAnimateInterval).Default(200);
    P.Prop("DisableDrawDown", &T::GetDisableDrawDown, &T::SetDisableDrawDown).Default(false);
    P.Prop("DropDownMenu", &B::GetDropDownMenu, &B::SetDropDownMenu);
    P.Prop("DropArrow", &B::GetDropArrow, &B::SetDropArrow).Default(false);
    P.Prop("HotTrack", &B::GetHotTrack, &B::SetHotTrack).Default(false);
    P.Prop("HotTrackFont", &B::GetHotTrackFont, &B::SetHotTrackFont);
    P.Prop("HotTrackFontOptions", &B::GetHotTrackFontOptions, &B::SetHotTrackFontOptions)
        .Default(DefaultTrackFontOptions);
    P.Prop("WordWrap", &B::GetWordWrap, &B::SetWordWrap).Default(true);
    P.Prop("OnDropDownMenu", &B::GetOnDropDownMenu, &B::SetOnDropDownMenu);
    P.Prop("Flat", &T::GetFlat, &T::SetFlat).Default(false);
    P.Prop("HintColor", &TJvExButton::GetHintColor, &TJvExButton::SetHintColor).Default(clDefault);
    P.Prop("Images", &T::GetImages, &T::SetImages);
    P.Prop("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
    P.Prop("ImageVisible", &T::GetImageVisible, &T::SetImageVisible).Default(true);
    P.Prop("Kind", &T::GetKind, &T::SetKind).Default(bkCustom);
    P.Prop("Layout", &T::GetLayout, &T::SetLayout).Default(blImageLeft);
    P.Prop("Margin", &T::GetMargin, &T::SetMargin).Default(-1);
    P.Prop("MustDrawFocusRect", &T::GetMustDrawFocusRect, &T::SetMustDrawFocusRect).Default(true);
    P.Prop("MustDrawButtonFrame", &T::GetMustDrawButtonFrame, &T::SetMustDrawButtonFrame).Default(true);
    P.Prop("OwnerDraw", &T::GetOwnerDraw, &T::SetOwnerDraw).Default(false);
    P.Prop("Spacing", &T::GetSpacing, &T::SetSpacing).Default(4);
    P.Prop("OnMouseEnter", &TJvExButton::GetOnMouseEnter, &TJvExButton::SetOnMouseEnter);
    P.Prop("OnMouseLeave", &TJvExButton::GetOnMouseLeave, &TJvExButton::SetOnMouseLeave);
    P.Prop("OnParentColorChange", &TJvExButton::GetOnParentColorChange, &TJvExButton::SetOnParentColorChange);
    P.Prop("OnButtonDraw", &T::GetOnButtonDraw, &T::SetOnButtonDraw);
    P.Prop("OnGetAnimateIndex", &T::GetOnGetAnimateIndex, &T::SetOnGetAnimateIndex);
    P.Prop("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).Default(clBtnFace);
    // The framework's button properties and events the button publishes.
    P.Prop("Action", &TControl::GetAction, &TControl::SetAction);
    // Stored asks a method whether the value has to be written, in place of a comparison with a
    // fixed default.
    P.Prop("BiDiMode", &TControl::GetBiDiMode, &TControl::SetBiDiMode).Stored(&TJvImgBtn::IsBiDiModeStored);
    P.Prop("ParentBiDiMode", &TControl::GetParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Prop("Cancel", &TButton::GetCancel, &TButton::SetCancel).Default(false);
    P.Prop("Caption", &TControl::GetCaption, &TControl::SetCaption);
    P.Prop("Constraints", &TControl::GetConstraints, &TJvImgBtn::SetConstraints);
    P.Prop("Default", &TButton::GetDefault, &TButton::SetDefault).Default(false);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual);
    P.Prop("Font", &TControl::GetFont, &TControl::SetFont).Stored(&TJvImgBtn::IsFontStored);
    P.Prop("ModalResult", &TButton::GetModalResult, &TButton::SetModalResult).Default(0);
    P.Prop("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
    // For this event and those below, the same member serves for both reading and writing.
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
}
