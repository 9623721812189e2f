/*
 * Paints a view in a fixed order: BeforePaint saves the canvas clip and builds a region over the
 * client bounds, PaintContent draws, and AfterPaint fills what is left of the region and puts the
 * clip back. What is painted in between cuts its rectangle out of the region through
 * ExcludeFromBackground, so the fill does not cover it. DrawBackground frees the region.
 */
#include "ui/grid/cxCustomGridPainter.h"

#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxRegion.h"
#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxGridSite.h"

TcxCustomGridPainter::~TcxCustomGridPainter() {
    delete FBackgroundRegion;
    delete FSavedClipRegion;
}

TcxCanvas* TcxCustomGridPainter::GetCanvas() const { return GetViewInfo()->GetCanvas(); }

void TcxCustomGridPainter::ExcludeFromBackground(const TRect& R) {
    if (FBackgroundRegion) FBackgroundRegion->Combine(TcxRegion::CreateFromRect(R), rcmDifference);
}

void TcxCustomGridPainter::BeforePaint() {
    GetController()->BeforePaint();
    delete FSavedClipRegion;
    FSavedClipRegion = GetCanvas()->GetClipRegion();
    delete FBackgroundRegion;
    FBackgroundRegion = TcxRegion::CreateFromRect(GetViewInfo()->GetClientBoundsField());
}

void TcxCustomGridPainter::DrawBackground() {
    TcxCanvas* Canvas = GetCanvas();
    const TRect& Client = GetViewInfo()->GetClientBoundsField();
    if (TBitmap* Bitmap = GetViewInfo()->GetBackgroundBitmap()) {
        TcxRegion* Saved = Canvas->GetClipRegion();
        // Passing false keeps the region with the painter, which frees it below.
        Canvas->SetClipRegion(FBackgroundRegion, rcmIntersection, false);
        Canvas->FillRect(Client, Bitmap);
        Canvas->SetClipRegion(Saved, rcmCopy);
    } else if (FBackgroundRegion) {
        TcxRegion* Saved = Canvas->GetClipRegion();
        Canvas->SetClipRegion(FBackgroundRegion, rcmIntersection, false);
        Canvas->FillRect(Client, GetViewInfo()->GetBackgroundColor());
        Canvas->SetClipRegion(Saved, rcmCopy);
    }
    FreeAndNil(FBackgroundRegion);
    Canvas->ExcludeFromClip(Client);
}

void TcxCustomGridPainter::AfterPaint() {
    DrawBackground();
    if (FSavedClipRegion) {
        GetCanvas()->SetClipRegion(FSavedClipRegion, rcmCopy);
        // The canvas has taken the region over, so the pointer is dropped to keep the destructor
        // from deleting it again.
        FSavedClipRegion = nullptr;
    }
    GetController()->AfterPaint();
}

void TcxCustomGridPainter::Paint() {
    BeforePaint();
    PaintContent();
    AfterPaint();
}

// Without focus the frame is inverted pixel by pixel, each pixel once, as a second inversion would
// undo the first. For {0, 0, 4, 3} that is row 0, row 2, then only y = 1 of columns 0 and 3.
void TcxCustomGridPainter::DrawFocusRect(const TRect& R, bool ASkipWhenUnfocused) {
    TcxCanvas* Canvas = GetCanvas();
    if (GetGridView()->IsFocused()) {
        Canvas->DrawFocusRect(R);
        return;
    }
    if (ASkipWhenUnfocused || R.Right <= R.Left || R.Bottom <= R.Top) return;
    Canvas->InvertRect(TRect{R.Left, R.Top, R.Right, R.Top + 1});
    if (R.Bottom - 1 > R.Top) Canvas->InvertRect(TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom});
    if (R.Bottom - 1 > R.Top + 1) {
        Canvas->InvertRect(TRect{R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1});
        if (R.Right - 1 > R.Left) Canvas->InvertRect(TRect{R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1});
    }
}

void TcxCustomGridPainter::InvalidateView() {
    if (GetSite()) GetSite()->Invalidate();
}

void TcxCustomGridPainter::InvalidateViewRect(const TRect& R) {
    if (GetSite()) GetSite()->InvalidateRect(R, false);
}
