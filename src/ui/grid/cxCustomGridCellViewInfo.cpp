/*
 * Lays out, tracks and paints one grid element. Parameters are read from the virtual getters into
 * fields once per recalculation, Calculate then fixes the bounds, and the content rectangle is
 * derived from them on demand. Mouse calls move the cell between three states through SetState,
 * which asks for a redraw and starts or ends mouse tracking. Paint creates a short-lived painter
 * that reads the stored fields and calls back for custom drawing. The view cell reaches its
 * canvas, control and view through the grid view info, so it must drop capture and mouse
 * references before that link is gone.
 */
#include "ui/grid/cxCustomGridCellViewInfo.h"

#include "platform/rtl/ScopeGuard.h"
#include "ui/foundation/cxRegion.h"
#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxCustomGridViewInfo.h"

// --- cell --------------------------------------------------------------------

TcxCustomGridCellViewInfo::~TcxCustomGridCellViewInfo() {
    FDestroying = true;
    SetMouseCapture(false);
    SetState(gcsNone);
    // SetState returns early when the state is already gcsNone and then ends no tracking, so the
    // tracking is ended here as well.
    EndMouseTracking(this);
}

// Clears only a hot cell. A pressed cell keeps its state, and so does one holding the capture,
// because the mouse may come back before the button is released.
void TcxCustomGridCellViewInfo::MouseLeave() {
    if (!HasMouseCapture() && FState == gcsSelected) SetState(gcsNone);
}

// Reads back what a handler left on the canvas, so that the default drawing that follows uses the
// handler's colours and font. Paint restores the saved parameters afterwards.
void TcxCustomGridCellViewInfo::AfterCustomDraw(TcxCanvas* ACanvas) {
    FParams.Color = ACanvas->GetBrush()->GetColor();
    FParams.Font = ACanvas->GetFont();
    FParams.TextColor = ACanvas->GetFont()->GetColor();
}

void TcxCustomGridCellViewInfo::BeforeCustomDraw(TcxCanvas* ACanvas) {
    ACanvas->SetBrushColor(FParams.Color);
    if (FParams.Font) ACanvas->SetFont(FParams.Font);
    ACanvas->GetFont()->SetColor(FParams.TextColor);
}

// Takes off the width of each border present. Bounds 0,0,100,20 with a left and a bottom border of
// 1 give 1,0,100,19.
void TcxCustomGridCellViewInfo::CalculateContentBounds(TRect& R) {
    R = FBounds;
    if (FBorders.Contains(bLeft)) R.Left += GetBorderWidth(bLeft);
    if (FBorders.Contains(bTop)) R.Top += GetBorderWidth(bTop);
    if (FBorders.Contains(bRight)) R.Right -= GetBorderWidth(bRight);
    if (FBorders.Contains(bBottom)) R.Bottom -= GetBorderWidth(bBottom);
}

const TRect& TcxCustomGridCellViewInfo::GetContentBounds() {
    // An all-zero rectangle means not computed yet; code that changes the bounds has to reset it
    // or shift it along.
    if (FContentBounds == TRect{}) CalculateContentBounds(FContentBounds);
    return FContentBounds;
}

void TcxCustomGridCellViewInfo::CalculateParams() {
    FAlignmentHorz = GetAlignmentHorz();
    FAlignmentVert = GetAlignmentVert();
    GetViewParams(FParams);
    FBorders = GetBorders();
    FText = GetText();
    FMultiLine = GetMultiLine();
    // Must follow FMultiLine, since the default GetMultiLinePainting answers that field.
    FMultiLinePainting = GetMultiLinePainting();
    FContentBounds = TRect{};
    // Gives the cell a width before any height is measured, because multi-line text wraps at the
    // text area taken from these bounds.
    FBounds.Right = FBounds.Left + CalculateWidth();
}

// Loads the parameters into the canvas, lets the handler draw, and reads them back only when it
// did not finish the job. A true result tells the painter to skip its own content.
bool TcxCustomGridCellViewInfo::CustomDraw(TcxCanvas* ACanvas) {
    if (!HasCustomDraw()) return false;
    BeforeCustomDraw(ACanvas);
    const bool Done = DoCustomDraw(ACanvas);
    if (!Done) AfterCustomDraw(ACanvas);
    return Done;
}

bool TcxCustomGridCellViewInfo::CustomDrawBackground(TcxCanvas* ACanvas) {
    if (!HasCustomDrawBackground()) return false;
    BeforeCustomDraw(ACanvas);
    const bool Done = DoCustomDrawBackground(ACanvas);
    if (!Done) AfterCustomDraw(ACanvas);
    return Done;
}

// Side borders take the corners and the top and bottom ones span just the content, so no corner is
// filled twice. With content 1,1,99,19 and four borders of 1, the left one is 0,0,1,20 and the top
// one 1,0,99,1.
void TcxCustomGridCellViewInfo::GetBorderBounds(TcxBorder ASide, TRect& R) {
    const TRect& C = GetContentBounds();
    switch (ASide) {
    case bLeft:
        R = TRect{C.Left - GetBorderWidth(bLeft), C.Top, C.Left, C.Bottom};
        break;
    case bRight:
        R = TRect{C.Right, C.Top, C.Right + GetBorderWidth(bRight), C.Bottom};
        break;
    case bTop:
        R = TRect{C.Left, C.Top - GetBorderWidth(bTop), C.Right, C.Top};
        return;
    case bBottom:
        R = TRect{C.Left, C.Bottom, C.Right, C.Bottom + GetBorderWidth(bBottom)};
        return;
    }
    if (FBorders.Contains(bTop)) R.Top -= GetBorderWidth(bTop);
    if (FBorders.Contains(bBottom)) R.Bottom += GetBorderWidth(bBottom);
}

Integer TcxCustomGridCellViewInfo::GetContentHeight() { return GetContentBounds().Height(); }
Integer TcxCustomGridCellViewInfo::GetContentWidth() { return GetContentBounds().Width(); }

TcxControl* TcxCustomGridCellViewInfo::GetControl() {
    // A plain cell knows no control; cells of a view answer their site.
    return nullptr;
}

// Compares against this very object, so a capture held by another cell of the same control does
// not count.
bool TcxCustomGridCellViewInfo::HasMouseCapture() {
    TcxControl* Control = GetControl();
    return Control && Control->GetMouseCaptureObject() == this;
}

TcxCustomGridCellPainterClass TcxCustomGridCellViewInfo::GetPainterClass() {
    return TcxCustomGridCellPainter::ClassRef();
}

void TcxCustomGridCellViewInfo::GetTextAreaBounds(TRect& R) {
    R = GetContentBounds();
    // The margin of 2 on each side matches the 4 that GetCellHeight, GetTextHeight and
    // GetTextWidth add.
    InflateRect(&R, -2, -2);
}

// Multi-line text is measured by wrapping it in the text area, single-line text by the font height
// alone. Without a canvas the text height stays 0 and GetCellHeight answers 4.
Integer TcxCustomGridCellViewInfo::CalculateHeightByText(TObject*, Integer AArg) {
    Integer TextHeight = 0;
    TcxCanvas* Canvas = GetCanvas();
    if (Canvas) {
        if (FMultiLine) {
            TRect R;
            GetTextAreaBounds(R);
            if (FParams.Font) Canvas->SetFont(FParams.Font);
            Canvas->CalcTextRect(FText, R, GetTextFlags(false));
            TextHeight = R.Height();
        } else
            TextHeight = Canvas->FontHeight(FParams.Font ? FParams.Font : Canvas->GetFont());
    }
    return GetCellHeight(TextHeight, AArg);
}

bool TcxCustomGridCellViewInfo::IsHitTestOfClass(TcxCustomGridHitTest* AHitTest) {
    TcxCustomGridHitTestClass Class = GetHitTestClass();
    return AHitTest && Class && AHitTest->ClassType()->InheritsFrom(Class);
}

void TcxCustomGridCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) { AHitTest->ViewInfo = this; }

void TcxCustomGridCellViewInfo::Offset(Integer DX, Integer DY) {
    OffsetRect(&FBounds, DX, DY);
    // A rectangle not computed yet must stay all zero; shifting it would make it pass for a
    // computed one.
    if (FContentBounds != TRect{}) OffsetRect(&FContentBounds, DX, DY);
}

void TcxCustomGridCellViewInfo::SetMouseCapture(bool AValue) {
    TcxControl* Control = GetControl();
    // Releasing is a no-op unless this cell holds the capture, so one cell cannot drop the capture
    // of another.
    if (!Control || AValue == HasMouseCapture()) return;
    Control->SetMouseCaptureObject(AValue ? this : nullptr);
}

void TcxCustomGridCellViewInfo::StateChanged() {
    if (InvalidateOnStateChange()) Invalidate();
    // Tracking starts with the hot state and ends with gcsNone. Entering gcsPressed leaves it as
    // it was.
    if (FState == gcsSelected) {
        if (TcxControl* Control = GetControl()) BeginMouseTracking(Control, FBounds, this);
    } else if (FState == gcsNone)
        EndMouseTracking(this);
}

// A width or height of -1 asks for the measured size. The parameters come first because measuring
// depends on them, and FBounds is replaced only after both sizes are known.
void TcxCustomGridCellViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    CalculateParamsOnce();
    if (AWidth == -1) AWidth = CalculateWidth();
    if (AHeight == -1) AHeight = CalculateHeight();
    FBounds = TRect{ALeft, ATop, ALeft + AWidth, ATop + AHeight};
    FContentBounds = TRect{};
    // Runs after the content cache is cleared, so an override that asks for content bounds gets
    // them for the new position.
    AfterCalculateBounds(FBounds);
    FCalculated = true;
}

TcxCustomGridHitTest* TcxCustomGridCellViewInfo::GetHitTest(TPoint P) {
    TcxCustomGridHitTestClass Class = GetHitTestClass();
    // PtInRect leaves out the right and bottom edges, so adjoining cells never both claim a point.
    if (!Class || !PtInRect(&FBounds, P)) return nullptr;
    TcxCustomGridHitTest* Result = cxGridHitTestOfClass(Class, P);
    InitHitTest(Result);
    return Result;
}

void TcxCustomGridCellViewInfo::Invalidate() {
    if (TcxControl* Control = GetControl()) Control->InvalidateRect(FBounds, false);
}

bool TcxCustomGridCellViewInfo::MouseDown(TcxCustomGridHitTest*, TMouseButton AButton, TShiftState) {
    if (AButton != mbLeft || !GetHotTrack()) return false;
    // An ordinary cell is pressed at once. A pressable one toggles: hot becomes pressed, pressed
    // becomes hot, and gcsNone stays. The click counts as handled in each case.
    if (!GetIsPressable())
        SetState(gcsPressed);
    else if (FState == gcsSelected)
        SetState(gcsPressed);
    else if (FState == gcsPressed)
        SetState(gcsSelected);
    return true;
}

bool TcxCustomGridCellViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState) {
    if (!GetHotTrack()) return false;
    if (GetIsPressable()) {
        // A pressable cell that is down stays down while the mouse moves over it.
        if (FState == gcsPressed) return false;
        SetState(gcsSelected);
        return true;
    }
    // While captured, the cell shows pressed under the mouse and hot when dragged off it; without
    // capture these become hot and none. Dragging back therefore presses it again.
    if (IsHitTestOfClass(AHitTest))
        SetState(HasMouseCapture() ? gcsPressed : gcsSelected);
    else
        SetState(HasMouseCapture() ? gcsSelected : gcsNone);
    return true;
}

bool TcxCustomGridCellViewInfo::MouseUp(TcxCustomGridHitTest*, TMouseButton, TShiftState) {
    if (GetIsPressable()) return false;
    // Kept in a local because SetState overwrites the state, and so that no member is read after
    // Click, which may run any override.
    const bool WasPressed = FState == gcsPressed;
    SetState(gcsNone);
    if (WasPressed) Click();
    return WasPressed;
}

void TcxCustomGridCellViewInfo::Paint(TcxCanvas* ACanvas) {
    if (!GetVisible()) return;
    TcxCustomGridCellPainterClass Class = GetPainterClass();
    if (!Class) return;
    // The painter lives for this call only. A null result, which the root class reference gives,
    // means nothing is drawn.
    std::unique_ptr<TcxCustomGridCellPainter> Painter(Class->CreatePainter(ACanvas ? ACanvas : GetCanvas(), this));
    if (Painter) Painter->MainPaint();
}

void TcxCustomGridCellViewInfo::SetState(TcxGridCellState AState) {
    if (FState == AState) return;
    // The hook before the change still sees the old state, StateChanged the new one. Setting the
    // same state again triggers neither.
    BeforeStateChange();
    FState = AState;
    StateChanged();
}

void TcxCustomGridCellViewInfo::CalculateParamsOnce() {
    // The second flag stops recursion: a getter called by CalculateParams may cause an
    // invalidation that leads back here. If the calculation throws, the guard clears that flag and
    // the parameters still count as not calculated.
    if (FParamsCalculated || FCalculatingParams) return;
    FCalculatingParams = true;
    ScopeGuard Done([this] { FCalculatingParams = false; });
    CalculateParams();
    FParamsCalculated = true;
}

Integer TcxCustomGridCellViewInfo::GetTextFlags(bool AForPainting) {
    Integer Flags = 0;
    switch (FAlignmentHorz) {
    case taLeftJustify: Flags |= ctfAlignLeft; break;
    case taRightJustify: Flags |= ctfAlignRight; break;
    case taCenter: Flags |= ctfAlignHCenter; break;
    }
    switch (FAlignmentVert) {
    case vaTop: Flags |= ctfAlignTop; break;
    case vaBottom: Flags |= ctfAlignBottom; break;
    case vaCenter: Flags |= ctfAlignVCenter; break;
    }
    // Measuring and painting may wrap differently, so each has its own flag.
    const bool Multi = AForPainting ? FMultiLinePainting : FMultiLine;
    Flags |= Multi ? ctfWordBreak : ctfSingleLine;
    if (GetShowEndEllipsis()) Flags |= ctfEndEllipsis;
    return Flags;
}

Integer TcxCustomGridCellViewInfo::GetTextHeight() {
    TcxCanvas* Canvas = GetCanvas();
    if (!Canvas) return 4;
    if (FParams.Font) Canvas->SetFont(FParams.Font);
    TRect R;
    GetTextAreaBounds(R);
    Canvas->CalcTextRect(FText, R, GetTextFlags(false));
    return R.Height() + 4;
}

Integer TcxCustomGridCellViewInfo::GetTextWidth() {
    TcxCanvas* Canvas = GetCanvas();
    if (!Canvas) return 4;
    if (FParams.Font) Canvas->SetFont(FParams.Font);
    // The 4 covers the text margins: text 50 wide needs 54, borders not included.
    return Canvas->TextWidth(FText) + 4;
}

void TcxCustomGridCellViewInfo::OffsetAndRelease(Integer DX, Integer DY) {
    // Moves first, so that a redraw caused by the state change covers the new place.
    Offset(DX, DY);
    SetState(gcsNone);
    MouseLeave();
}

// --- view cell ---------------------------------------------------------------

TcxCustomGridViewCellViewInfo::~TcxCustomGridViewCellViewInfo() {
    // Comes before any step that may change the state, as Invalidate returns at once for a cell
    // marked this way.
    MarkDestroying();
    // Let go of the site's capture while the site can still be reached: the
    // base destructor no longer knows the control, and a capture left behind
    // would point at a freed cell.
    SetMouseCapture(false);
    if (FGridViewInfo) FGridViewInfo->RemoveCellUnderMouse(this);
}

TcxCustomGridView* TcxCustomGridViewCellViewInfo::GetGridView() const { return FGridViewInfo->GetGridView(); }

TcxCustomGridController* TcxCustomGridViewCellViewInfo::GetController() const {
    return FGridViewInfo->GetController();
}

// Repeats the mouse move for a cell laid out under a resting mouse, so it turns hot without
// waiting for real movement.
void TcxCustomGridViewCellViewInfo::AfterCalculateBounds(TRect& ABounds) {
    TcxCustomGridCellViewInfo::AfterCalculateBounds(ABounds);
    const TPoint MousePos = FGridViewInfo->GetMousePos();
    if (GetHotTrackEnabled() && GetHotTrack() && PtInRect(&ABounds, MousePos))
        if (TcxCustomGridHitTestClass Class = GetHitTestClass()) {
            TcxCustomGridHitTest* HitTest = cxGridHitTestOfClass(Class, MousePos);
            InitHitTest(HitTest);
            MouseMove(HitTest, TShiftState{});
        }
}

TcxCanvas* TcxCustomGridViewCellViewInfo::GetCanvas() { return FGridViewInfo->GetCanvas(); }

TcxControl* TcxCustomGridViewCellViewInfo::GetControl() {
    return FGridViewInfo ? FGridViewInfo->GetSiteControl() : nullptr;
}

bool TcxCustomGridViewCellViewInfo::IsHitTestOfClass(TcxCustomGridHitTest* AHitTest) {
    if (!TcxCustomGridCellViewInfo::IsHitTestOfClass(AHitTest)) return false;
    auto* ViewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(AHitTest);
    // A hit in another view does not count, even when the hit test class matches. Hit tests that
    // are not view ones pass on class alone.
    return !ViewHitTest || ViewHitTest->GridView == GetGridView();
}

void TcxCustomGridViewCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
    TcxCustomGridCellViewInfo::InitHitTest(AHitTest);
    FGridViewInfo->InitHitTest(AHitTest);
}

void TcxCustomGridViewCellViewInfo::Invalidate() {
    if (IsDestroying()) return;
    CalculateParamsOnce();
    GetGridView()->ViewChanged(Bounds());
}

bool TcxCustomGridViewCellViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) {
    const bool Result = TcxCustomGridCellViewInfo::MouseMove(AHitTest, AShift);
    // The hint follows the mouse even when the base call reports the move as unhandled.
    if (GetHasHint()) UpdateHint(AHitTest);
    return Result;
}

void TcxCustomGridViewCellViewInfo::UpdateHint(TcxCustomGridHitTest* AHitTest) {
    AnsiString Text;
    TRect TextBounds{};
    bool MultiLine = false;
    if (AHitTest && GetHintInfo(AHitTest->Pos, Text, TextBounds, MultiLine)) {
        TRect MouseBounds;
        GetHintBounds(MouseBounds);
        GetController()->ShowHint(MouseBounds, TextBounds, Params().Font, MultiLine, Text);
    } else
        GetController()->HideHint();
}

// --- cell painter --------------------------------------------------------------

void TcxCustomGridCellPainter::DrawBackground() {
    if (FViewInfo->HasBackgroundBitmap()) {
        DrawBackgroundBitmap(FCanvas, FViewInfo->GetContentBounds());
        return;
    }
    FCanvas->FillRect(FViewInfo->GetContentBounds(), FViewInfo->Params().Color);
}

bool TcxCustomGridCellPainter::DrawBackgroundBitmap(TcxCanvas* ACanvas, const TRect& R) {
    TBitmap* Bitmap = FViewInfo->GetBackgroundBitmap();
    if (!Bitmap) return false;
    ACanvas->FillRect(R, Bitmap);
    return true;
}

void TcxCustomGridCellPainter::DrawBorder(TcxBorder ASide) {
    TRect R;
    FViewInfo->GetBorderBounds(ASide, R);
    FCanvas->FillRect(R, FViewInfo->GetBorderColor(ASide));
}

void TcxCustomGridCellPainter::DrawBorders() {
    const TcxBorders Borders = FViewInfo->GetBordersField();
    for (TcxBorder Side : {bLeft, bTop, bRight, bBottom})
        if (Borders.Contains(Side)) DrawBorder(Side);
}

void TcxCustomGridCellPainter::DrawContent() {
    // Custom background drawing replaces only the background; the text is drawn in both cases.
    if (!FViewInfo->CustomDrawBackground(FCanvas)) DrawBackground();
    DrawText();
}

void TcxCustomGridCellPainter::DrawText() {
    const AnsiString& Text = FViewInfo->GetTextField();
    if (Text.empty()) return;
    TRect R;
    FViewInfo->GetTextAreaBounds(R);
    if (FViewInfo->Params().Font) FCanvas->SetFont(FViewInfo->Params().Font);
    FCanvas->GetFont()->SetColor(FViewInfo->Params().TextColor);
    // A clear brush keeps the text from painting over the background. It is set back to solid for
    // the fills that come later.
    FCanvas->GetBrush()->SetStyle(bsClear);
    FCanvas->DrawText(Text, R, FViewInfo->GetTextFlags(true));
    FCanvas->GetBrush()->SetStyle(bsSolid);
}

bool TcxCustomGridCellPainter::IsVisibleOnCanvas() { return FCanvas->RectVisible(FViewInfo->Bounds()); }

void TcxCustomGridCellPainter::Paint() {
    TcxViewParams Saved;
    FViewInfo->SaveParams(Saved);
    {
        // The inner block ends before the borders are drawn, so handler changes to the parameters
        // reach the content but not the borders.
        ScopeGuard Restore([&] { FViewInfo->RestoreParams(Saved); });
        if (!FViewInfo->CustomDraw(FCanvas)) DrawContent();
    }
    DrawBorders();
}

void TcxCustomGridCellPainter::MainPaint() {
    if (!IsVisibleOnCanvas()) return;
    BeforePaint();
    Paint();
    AfterPaint();
    // Must come last: excluded earlier, the cell would clip away its own painting.
    if (ExcludeFromClipRect()) FCanvas->ExcludeFromClip(FViewInfo->Bounds());
}

TcxButtonState GridCellStateToButtonState(TcxGridCellState AState) {
    switch (AState) {
    case gcsSelected: return cxbsHot;
    case gcsPressed: return cxbsPressed;
    default: return cxbsNormal;
    }
}
