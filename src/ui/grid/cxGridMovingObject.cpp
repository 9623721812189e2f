/*
 * Shows a dragged column header as a picture under the mouse, with two arrows at the place where
 * it would land, and carries out the drop. The picture and arrows are drawn straight on the
 * screen, so the moving base saves the pixels beneath them and puts them back in reverse order.
 * The column class works out the destination at each mouse move; a changed destination sets the
 * dirty state, which takes the feedback down, and it is drawn anew once that state is cleared. At
 * the end the destination becomes a change of position, grouping or visibility within a single
 * update of the view.
 */
#include "ui/grid/cxGridMovingObject.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/grid/cxGridCustomizationForm.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>

namespace {
// ArrowCell is the longer side of an arrow, so a square cell holds it upright (11 x 9) or lying (9
// x 11), and the saved background of both needs 22 x 11 pixels.
constexpr Integer ArrowWidth = 11, ArrowHeight = 9, ArrowCell = 11;

// Rectangles that merely share an edge, such as 0 to 10 and 10 to 20, do not meet. MoveDragImage
// counts on this: when the answer is true, the common part has a real width and height.
bool RectsMeet(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// The screen's DC for one piece of feedback; released (and so shown) at
// the end of the scope.
struct TScreenDC {
    HDC DC = GetDC(nullptr);
    ~TScreenDC() { ReleaseDC(nullptr, DC); }
};

// The seven corners of an arrow in R (11 x 9 pointing up or down, 9 x 11
// pointing left or right): a shaft 4 pixels wide and a head as wide as R.
std::vector<POINT> ArrowPoints(TcxArrowDirection A, const TRect& R) {
    // Right and bottom lie outside a rectangle while a polygon's corners are drawn, so the last
    // usable offset is one less than the size: 10 and 8 for an arrow of 11 x 9.
    const LONG L = R.Left, T = R.Top, W = R.Width() - 1, H = R.Height() - 1;
    auto At = [&](LONG X, LONG Y) { return POINT{L + X, T + Y}; };
    switch (A) {
    case adDown:
        // With W = 10 and H = 8 the shaft spans x 3 to 7 down to y 4, the head spreads from 0 to
        // 10 there, and the tip is at (5, 8). The other directions are the same shape mirrored or
        // turned.
        return {At(3, 0), At(7, 0), At(7, 4), At(W, 4), At(5, H), At(0, 4), At(3, 4)};
    case adUp:
        return {At(3, H), At(7, H), At(7, H - 4), At(W, H - 4), At(5, 0), At(0, H - 4), At(3, H - 4)};
    case adRight:
        return {At(0, 3), At(0, 7), At(4, 7), At(4, H), At(W, 5), At(4, 0), At(4, 3)};
    case adLeft:
        return {At(W, 3), At(W, 7), At(W - 4, 7), At(W - 4, H), At(0, 5), At(W - 4, 0), At(W - 4, 3)};
    }
    return {};
}
} // namespace

TcxCustomGridDragAndDropObjectClass TcxGridColumnHeaderHitTest::GetDragAndDropObjectClass() const {
    // Footer cells share this class and move nothing.
    if (GetHitTestCode() != htColumnHeader || !Column || !Column->CanMove()) return nullptr;
    // A view that is no table view, or has no controller, gives no class, so no move starts.
    // Taking the class from the controller lets it choose the moving object.
    auto* View = dynamic_cast<TcxGridTableView*>(GridView);
    return View && View->GetController() ? View->GetController()->GetColumnHeaderMovingObjectClass() : nullptr;
}

// --- the moving base ----------------------------------------------------------------------------

TcxCustomGridMovingObject::~TcxCustomGridMovingObject() { FreeImages(); }

// The canvas goes before the bitmap whose canvas it was built on. Pointers are cleared, so a
// second call, as from the destructor after EndDragAndDrop, does nothing. The shown flags are
// reset without restoring the screen: feedback must be hidden before this is called.
void TcxCustomGridMovingObject::FreeImages() {
    delete FDragImageCanvas;
    FDragImageCanvas = nullptr;
    delete FDragImage;
    FDragImage = nullptr;
    delete FDragImageBackground;
    FDragImageBackground = nullptr;
    delete FArrowsBackground;
    FArrowsBackground = nullptr;
    FDragImageShown = FArrowsShown = false;
}

void TcxCustomGridMovingObject::BeginDragAndDrop() {
    TRect Source;
    GetSourceBounds(Source);
    // At least 1 x 1, so the bitmap exists even when the source has no bounds.
    FDragImage = new TBitmap(std::max<Integer>(Source.Width(), 1), std::max<Integer>(Source.Height(), 1));
    FDragImageCanvas = new TcxCanvas(FDragImage->GetCanvas());
    FDragImageBackground = new TBitmap(FDragImage->GetWidth(), FDragImage->GetHeight());
    FArrowsBackground = new TBitmap(2 * ArrowCell, ArrowCell);
    PaintDragImage();
    // Needs the image, because the hot spot is scaled to its size.
    CalculateHotSpot(FHotSpot);
    // Brings the control up to date before any feedback is drawn, so that the saved backgrounds do
    // not hold pixels that are about to change.
    if (GetControl()->HandleAllocated()) GetControl()->Repaint();
    TcxGridDragAndDropObject::BeginDragAndDrop();
}

// The grabbed point inside the source, scaled to the image. Grabbed at x 65 in a source from 40 to
// 140, it is 25; an image 200 wide would make it 50. A source without area leaves the offset
// unscaled, which avoids a division by zero.
void TcxCustomGridMovingObject::CalculateHotSpot(TPoint& P) {
    TRect Source;
    GetSourceBounds(Source);
    P = TPoint{GetSourcePoint().X - Source.Left, GetSourcePoint().Y - Source.Top};
    if (!FDragImage || Source.Width() <= 0 || Source.Height() <= 0) return;
    P.X = MulDiv(P.X, FDragImage->GetWidth(), Source.Width());
    P.Y = MulDiv(P.Y, FDragImage->GetHeight(), Source.Height());
}

// Without a source cell the bounds are empty rather than undefined.
void TcxCustomGridMovingObject::GetSourceBounds(TRect& R) {
    TcxCustomGridCellViewInfo* Cell = GetSourceCellViewInfo();
    R = Cell ? Cell->Bounds() : TRect{0, 0, 0, 0};
}

void TcxCustomGridMovingObject::PaintDragImage() {
    TcxCustomGridCellViewInfo* Cell = GetSourceCellViewInfo();
    if (!Cell || !FDragImageCanvas) return;
    // The cell paints itself as on the site, its origin moved to the image's.
    const HDC DC = FDragImageCanvas->GetHandle();
    POINT Old{0, 0};
    SetWindowOrgEx(DC, Cell->Bounds().Left, Cell->Bounds().Top, &Old);
    // The old origin comes back even if painting throws, so later drawing on this canvas is not
    // shifted.
    ScopeGuard Restore([&] { SetWindowOrgEx(DC, Old.x, Old.y, nullptr); });
    Cell->Paint(FDragImageCanvas);
}

// P is a mouse position in the control's client coordinates. With P at (200, 50) and a hot spot of
// (25, 8) the image's corner is (175, 42), so the grabbed point stays under the mouse.
void TcxCustomGridMovingObject::GetDragImageBounds(TPoint P, TRect& R) {
    const Integer W = FDragImage ? FDragImage->GetWidth() : 0, H = FDragImage ? FDragImage->GetHeight() : 0;
    R = TRect{P.X - FHotSpot.X, P.Y - FHotSpot.Y, P.X - FHotSpot.X + W, P.Y - FHotSpot.Y + H};
}

void TcxCustomGridMovingObject::GetArrowsClipRect(TRect& R) { R = GetControl()->GetClientRect(); }

// Keeps the marker inside the clip rectangle: for a clip from 0 to 300, an area starting at -40
// gives 0 and one at 320 gives 299. The inner max covers an empty clip, since std::clamp needs a
// lower bound that is not above the upper one.
Integer TcxCustomGridMovingObject::GetMarkerX(const TRect& AArea) {
    TRect Clip;
    GetArrowsClipRect(Clip);
    return std::clamp<Integer>(AArea.Left, Clip.Left, std::max<Integer>(Clip.Left, Clip.Right - 1));
}

// Upright arrows sit above and below the area, centred on the marker; lying ones touch it from
// left and right at the area's top. With the marker at 100 and an area from 20 to 40, the down
// arrow takes x 95 to 106 and y 11 to 20, the up arrow y 40 to 49.
void TcxCustomGridMovingObject::GetArrowBounds(TcxArrowDirection AArrow, TRect& R) {
    TRect Area;
    GetArrowAreaBounds(GetArrowsDestinationKind(), Area);
    const Integer X = GetMarkerX(Area);
    const Integer Half = ArrowWidth / 2;
    switch (AArrow) {
    case adDown:
        R = TRect{X - Half, Area.Top - ArrowHeight, X + Half + 1, Area.Top};
        break;
    case adUp:
        R = TRect{X - Half, Area.Bottom, X + Half + 1, Area.Bottom + ArrowHeight};
        break;
    case adRight:
        R = TRect{X - ArrowHeight, Area.Top - Half, X, Area.Top + Half + 1};
        break;
    case adLeft:
        R = TRect{X, Area.Top - Half, X + ArrowHeight, Area.Top + Half + 1};
        break;
    }
}

// Maps the client origin alone and adds it to all four sides, so the size cannot change.
TRect TcxCustomGridMovingObject::ToScreen(const TRect& R) {
    const TPoint O = GetControl()->ClientToScreen(TPoint{0, 0});
    return TRect{R.Left + O.X, R.Top + O.Y, R.Right + O.X, R.Bottom + O.Y};
}

void TcxCustomGridMovingObject::ShowArrows() {
    if (FArrowsShown || !FArrowsBackground || !GetControl()->HandleAllocated() || !CanDrop()) return;
    const TcxArrowDirection Kinds[2] = {AreArrowsVertical() ? adDown : adRight, AreArrowsVertical() ? adUp : adLeft};
    TScreenDC Screen;
    const HDC Saved = FArrowsBackground->GetCanvas()->GetHandle();
    // Both backgrounds are saved before either arrow is drawn; otherwise the second copy could
    // contain part of the first arrow.
    for (int I = 0; I < 2; ++I) {
        TRect R;
        GetArrowBounds(Kinds[I], R);
        // Kept in screen coordinates so that HideArrows restores exactly this place, whatever the
        // destination is by then.
        FArrowsScreenBounds[I] = ToScreen(R);
        const TRect& S = FArrowsScreenBounds[I];
        BitBlt(Saved, I * ArrowCell, 0, S.Width(), S.Height(), Screen.DC, S.Left, S.Top, SRCCOPY);
    }
    HBRUSH Brush = CreateSolidBrush(RGB(0, 255, 0));
    HPEN Pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ OldBrush = SelectObject(Screen.DC, Brush);
    HGDIOBJ OldPen = SelectObject(Screen.DC, Pen);
    for (int I = 0; I < 2; ++I) {
        const std::vector<POINT> Points = ArrowPoints(Kinds[I], FArrowsScreenBounds[I]);
        Polygon(Screen.DC, Points.data(), static_cast<int>(Points.size()));
    }
    // The old brush and pen go back first, because a GDI object should not be deleted while it is
    // selected into a device context.
    SelectObject(Screen.DC, OldBrush);
    SelectObject(Screen.DC, OldPen);
    DeleteObject(Brush);
    DeleteObject(Pen);
    FArrowsShown = true;
}

void TcxCustomGridMovingObject::HideArrows() {
    if (!FArrowsShown) return;
    FArrowsShown = false;
    TScreenDC Screen;
    const HDC Saved = FArrowsBackground->GetCanvas()->GetHandle();
    // In the reverse order of saving, where the two overlap.
    for (int I = 1; I >= 0; --I) {
        const TRect& S = FArrowsScreenBounds[I];
        BitBlt(Screen.DC, S.Left, S.Top, S.Width(), S.Height(), Saved, I * ArrowCell, 0, SRCCOPY);
    }
}

// Takes the position from the mouse itself, so the image appears in the right place even if the
// mouse moved while it was hidden.
void TcxCustomGridMovingObject::ShowDragImage() {
    if (FDragImageShown || !FDragImage || !GetControl()->HandleAllocated()) return;
    TRect R;
    GetDragImageBounds(GetCurMousePos(), R);
    FDragImagePos = FPrevDragImagePos = R.TopLeft();
    const TRect S = ToScreen(R);
    TScreenDC Screen;
    // The background must be copied before the image covers it.
    BitBlt(FDragImageBackground->GetCanvas()->GetHandle(), 0, 0, S.Width(), S.Height(), Screen.DC, S.Left, S.Top,
           SRCCOPY);
    BitBlt(Screen.DC, S.Left, S.Top, S.Width(), S.Height(), FDragImage->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    FDragImageShown = true;
}

void TcxCustomGridMovingObject::HideDragImage() {
    if (!FDragImageShown) return;
    FDragImageShown = false;
    TRect R;
    // The stored position is the image's corner, while GetDragImageBounds expects a mouse
    // position; adding the hot spot cancels its subtraction.
    GetDragImageBounds(TPoint{FDragImagePos.X + FHotSpot.X, FDragImagePos.Y + FHotSpot.Y}, R);
    const TRect S = ToScreen(R);
    TScreenDC Screen;
    BitBlt(Screen.DC, S.Left, S.Top, S.Width(), S.Height(), FDragImageBackground->GetCanvas()->GetHandle(), 0, 0,
           SRCCOPY);
}

// Moves the image without first erasing it whole, which would flicker. It needs the background
// saved by ShowDragImage and does nothing while the image is hidden or has not moved.
void TcxCustomGridMovingObject::MoveDragImage(TPoint P) {
    if (!FDragImageShown) return;
    TRect New;
    GetDragImageBounds(P, New);
    if (New.TopLeft() == FDragImagePos) return;
    TRect Old;
    GetDragImageBounds(TPoint{FDragImagePos.X + FHotSpot.X, FDragImagePos.Y + FHotSpot.Y}, Old);
    const Integer W = Old.Width(), H = Old.Height();
    const TRect OldS = ToScreen(Old), NewS = ToScreen(New);
    auto* NewBackground = new TBitmap(W, H);
    // The new background takes over at the end of the scope, because the copies below still read
    // from the old one.
    ScopeGuard Keep([&] {
        delete FDragImageBackground;
        FDragImageBackground = NewBackground;
    });
    const HDC OldBits = FDragImageBackground->GetCanvas()->GetHandle();
    const HDC NewBits = NewBackground->GetCanvas()->GetHandle();
    TScreenDC Screen;
    // What the new place covers: from the screen, except where the old
    // image lies over it, whose background is the one kept.
    BitBlt(NewBits, 0, 0, W, H, Screen.DC, NewS.Left, NewS.Top, SRCCOPY);
    // For an old place of 0 to 100 by 0 to 20 and a new one of 30 to 130 by 5 to 25, the common
    // part is 30 to 100 by 5 to 20. Its 70 x 15 pixels are copied from (30, 5) of the old
    // background to (0, 0) of the new one, replacing the old image's pixels just read from the
    // screen.
    if (RectsMeet(OldS, NewS)) {
        const TRect Both{std::max(OldS.Left, NewS.Left), std::max(OldS.Top, NewS.Top), std::min(OldS.Right, NewS.Right),
                         std::min(OldS.Bottom, NewS.Bottom)};
        BitBlt(NewBits, Both.Left - NewS.Left, Both.Top - NewS.Top, Both.Width(), Both.Height(), OldBits,
               Both.Left - OldS.Left, Both.Top - OldS.Top, SRCCOPY);
        // The old place less the new one: up to four strips.
        const TRect Strips[4] = {TRect{OldS.Left, OldS.Top, OldS.Right, Both.Top},
                                 TRect{OldS.Left, Both.Bottom, OldS.Right, OldS.Bottom},
                                 TRect{OldS.Left, Both.Top, Both.Left, Both.Bottom},
                                 TRect{Both.Right, Both.Top, OldS.Right, Both.Bottom}};
        // In the same example the top strip (0 to 100 by 0 to 5) and the left one (0 to 30 by 5 to
        // 20) are restored; the bottom and right strips are empty and skipped.
        for (const TRect& Strip : Strips)
            if (Strip.Width() > 0 && Strip.Height() > 0)
                BitBlt(Screen.DC, Strip.Left, Strip.Top, Strip.Width(), Strip.Height(), OldBits,
                       Strip.Left - OldS.Left, Strip.Top - OldS.Top, SRCCOPY);
    } else
        BitBlt(Screen.DC, OldS.Left, OldS.Top, W, H, OldBits, 0, 0, SRCCOPY);
    // The common part still shows the old image until this copy covers it, so no bare background
    // appears there in between.
    BitBlt(Screen.DC, NewS.Left, NewS.Top, W, H, FDragImage->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    FPrevDragImagePos = FDragImagePos;
    FDragImagePos = New.TopLeft();
}

void TcxCustomGridMovingObject::DirtyChanged() {
    // Before BeginDragAndDrop has made the image, and after FreeImages, there is nothing to show
    // or hide.
    if (!FDragImage) return;
    if (GetDirty()) {
        // In the reverse order of showing: the image saved the arrows.
        HideDragImage();
        HideArrows();
    } else {
        ShowArrows();
        ShowDragImage();
    }
}

void TcxCustomGridMovingObject::DragAndDrop(TPoint P, bool& Accepted) {
    TcxGridDragAndDropObject::DragAndDrop(P, Accepted);
    // Follows the mouse when the feedback stayed up during the base call. If it is hidden this
    // does nothing, as ShowDragImage finds the position itself.
    MoveDragImage(P);
}

void TcxCustomGridMovingObject::EndDragAndDrop(bool Accepted) {
    // Takes the image and arrows off the screen while their saved backgrounds still exist;
    // FreeImages deletes those next.
    SetDirty(true);
    FreeImages();
    TcxGridDragAndDropObject::EndDragAndDrop(Accepted);
}

// --- moving a column ------------------------------------------------------------------------------

TcxGridColumnHeaderMovingObject::~TcxGridColumnHeaderMovingObject() { delete FDestinationZone; }

// A hit test that is not on a column leaves a null column and ckNone, which the methods below
// check for.
void TcxGridColumnHeaderMovingObject::Init(TPoint P, TcxCustomGridHitTest* AHitTest) {
    TcxCustomGridMovingObject::Init(P, AHitTest);
    auto* H = dynamic_cast<TcxCustomGridColumnHitTest*>(AHitTest);
    FColumn = H ? H->Column : nullptr;
    FSourceKind = H ? H->ColumnContainerKind : ckNone;
}

// The form's page and the moving column are set before the base call, because that call already
// measures and paints the source, which may be an entry in the form's list.
void TcxGridColumnHeaderMovingObject::BeginDragAndDrop() {
    TcxGridTableController* C = GetGridController();
    if (C) {
        if (TcxGridTableCustomizationForm* Form = C->GetCustomizationForm()) Form->ActivateColumnsPage();
        C->SetMovingColumn(FColumn);
    }
    TcxCustomGridMovingObject::BeginDragAndDrop();
}

// Looks in the container the drag started from, since a column may have a cell in both. A column
// from the customization form has no cell here and gives null.
TcxCustomGridCellViewInfo* TcxGridColumnHeaderMovingObject::GetSourceCellViewInfo() {
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    if (!VI || !FColumn) return nullptr;
    if (FSourceKind == ckHeader && VI->GetHeaderViewInfo()) return VI->GetHeaderViewInfo()->FindItem(FColumn);
    if (FSourceKind == ckGroupByBox && VI->GetGroupByBoxViewInfo()) return VI->GetGroupByBoxViewInfo()->FindItem(FColumn);
    return nullptr;
}

TcxGridTableColumnsListBox* TcxGridColumnHeaderMovingObject::GetCustomizationListBox() {
    TcxGridTableController* C = GetGridController();
    TcxGridTableCustomizationForm* Form = C ? C->GetCustomizationForm() : nullptr;
    return Form ? Form->GetItemsListBox() : nullptr;
}

// Gives -1 when the form is not open or no column is being moved.
Integer TcxGridColumnHeaderMovingObject::GetCustomizationItem() {
    TcxGridTableColumnsListBox* List = GetCustomizationListBox();
    return List && FColumn ? List->IndexOfColumn(FColumn) : -1;
}

void TcxGridColumnHeaderMovingObject::GetSourceBounds(TRect& R) {
    if (!IsFromCustomizationForm()) return TcxCustomGridMovingObject::GetSourceBounds(R);
    R = TRect{0, 0, 0, 0};
    TcxGridTableColumnsListBox* List = GetCustomizationListBox();
    const Integer Index = GetCustomizationItem();
    if (!List || Index < 0 || !List->HandleAllocated()) return;
    const TRect Item = List->ItemRect(Index);
    // The list is a different window, so the entry's corner goes through screen coordinates into
    // those of the control, where the source point and the hot spot are reckoned.
    const TPoint At = GetControl()->ScreenToClient(List->ClientToScreen(Item.TopLeft()));
    R = TRect{At.X, At.Y, At.X + Item.Width(), At.Y + Item.Height()};
}

// An entry of the list is drawn directly at the image's origin, so the shift of origin that the
// base uses for a cell is not needed.
void TcxGridColumnHeaderMovingObject::PaintDragImage() {
    if (!IsFromCustomizationForm()) return TcxCustomGridMovingObject::PaintDragImage();
    TcxGridTableColumnsListBox* List = GetCustomizationListBox();
    const Integer Index = GetCustomizationItem();
    TBitmap* Image = GetDragImage();
    if (List && Index >= 0 && Image) {
        TcxCanvas Canvas(Image->GetCanvas());
        List->DrawEntry(&Canvas, TRect{0, 0, Image->GetWidth(), Image->GetHeight()}, Index, false);
    }
}

// Takes ownership of AZone: it is either kept as the new destination or deleted here, so the
// caller must not use or free it afterwards.
void TcxGridColumnHeaderMovingObject::SetDestination(TcxGridColumnContainerKind AKind,
                                                     TcxGridColumnContainerZone* AZone) {
    const bool SameZone = AZone ? AZone->IsEqual(FDestinationZone) : FDestinationZone == nullptr;
    // An unchanged destination leaves the feedback on the screen, which avoids redrawing the
    // arrows at each mouse move.
    if (AKind == FDestinationKind && SameZone) {
        delete AZone;
        return;
    }
    // The feedback for the old place goes before the fields change; the arrows are then placed
    // from the new ones.
    SetDirty(true);
    FDestinationKind = AKind;
    delete FDestinationZone;
    FDestinationZone = AZone;
}

void TcxGridColumnHeaderMovingObject::DragAndDrop(TPoint P, bool& Accepted) {
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    TcxGridColumnContainerKind Kind = ckNone;
    TcxGridColumnContainerZone* Zone = nullptr;
    // The customization form is tested first, then the group-by box, then the header. A container
    // that returns no zone leaves Zone null for the next test, so the zone and the kind still
    // agree when they reach SetDestination.
    if (VI) {
        TcxCustomGridHitTest* HitTest = VI->GetHitTest(P);
        if (HitTest && HitTest->GetHitTestCode() == htCustomizationForm)
            Kind = ckCustomizationForm;
        else if (VI->GetGroupByBoxViewInfo() && (Zone = VI->GetGroupByBoxViewInfo()->GetZone(P)))
            Kind = ckGroupByBox;
        else if (VI->GetHeaderViewInfo() && (Zone = VI->GetHeaderViewInfo()->GetZone(P)))
            Kind = ckHeader;
    }
    SetDestination(Kind, Zone);
    // Accepts the customization form as well, although it has no zone and CanDrop refuses it: a
    // drop there is a removal.
    Accepted = FDestinationKind != ckNone;
    TcxCustomGridMovingObject::DragAndDrop(P, Accepted);
    if (TcxGridTableController* C = GetGridController()) C->CheckColumnDragScrolling(P);
}

// A place that accepts nothing still gets the remove cursor if the column may be taken out of its
// container.
TCursor TcxGridColumnHeaderMovingObject::GetDragAndDropCursor(bool Accepted) {
    if (Accepted) return crArrow;
    return CanRemove() ? crcxGridRemove : crcxGridNoDrop;
}

bool TcxGridColumnHeaderMovingObject::CanGroupColumn() { return FColumn && FColumn->CanGroup(); }

// Leaving the group-by box depends on the right to group. Leaving the header needs a column that
// can be hidden and either the view's hiding option or an open customization form. A column from
// that form has no container to leave.
bool TcxGridColumnHeaderMovingObject::CanRemove() {
    if (!FColumn) return false;
    if (FSourceKind == ckGroupByBox) return CanGroupColumn();
    if (FSourceKind != ckHeader || !FColumn->CanHide()) return false;
    TcxGridTableView* View = GetGridTableView();
    TcxGridTableController* C = GetGridController();
    return (View && View->GetOptionsCustomize()->GetColumnHiding()) || (C && C->GetCustomizationForm());
}

// The zones at a column's own two edges change nothing: for visible index 2 these are 2 and 3,
// while 1 and 4 do move it. A grouped column dropped on the header counts as changed wherever it
// lands.
bool TcxGridColumnHeaderMovingObject::IsPositionChanged() {
    if (!FDestinationZone || !FColumn) return false;
    const Integer Index = FDestinationZone->ItemIndex;
    switch (FDestinationKind) {
    case ckHeader:
        return FSourceKind == ckGroupByBox || Index < FColumn->GetVisibleIndex() ||
               Index > FColumn->GetVisibleIndex() + 1;
    case ckGroupByBox:
        return Index < FColumn->GetGroupIndex() || Index > FColumn->GetGroupIndex() + 1;
    default:
        return false;
    }
}

// A hidden column may land anywhere in the header and an ungrouped one anywhere in the box, since
// both change state even if the index matches. ShowArrows asks this too, so no arrows appear where
// nothing would happen.
bool TcxGridColumnHeaderMovingObject::CanDrop() {
    if (!FColumn) return false;
    switch (FDestinationKind) {
    case ckHeader:
        return !FColumn->GetVisible() || IsPositionChanged();
    case ckGroupByBox:
        return FColumn->GetGroupIndex() == -1 || IsPositionChanged();
    default:
        return false;
    }
}

void TcxGridColumnHeaderMovingObject::GetHeaderZoneBounds(TRect& R) {
    R = TRect{0, 0, 0, 0};
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    TcxGridHeaderViewInfo* Header = VI ? VI->GetHeaderViewInfo() : nullptr;
    if (!Header || !FDestinationZone) return;
    const Integer Count = Header->GetItemCount();
    // A header without columns offers itself as a whole, which puts the marker at its left edge.
    if (Count == 0) {
        R = Header->Bounds();
    } else if (FDestinationZone->ItemIndex < Count) {
        R = Header->GetItem(FDestinationZone->ItemIndex)->Bounds();
    } else {
        // After the last column: the marker at the last cell's right edge.
        R = Header->GetItem(Count - 1)->Bounds();
        // The width becomes zero, which does no harm because GetMarkerX reads just the left side.
        R.Left = R.Right;
    }
}

void TcxGridColumnHeaderMovingObject::GetArrowAreaBounds(TcxGridColumnContainerKind ADestinationKind, TRect& R) {
    R = TRect{0, 0, 0, 0};
    if (ADestinationKind == ckHeader) return GetHeaderZoneBounds(R);
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    TcxGridGroupByBoxViewInfo* Box = VI ? VI->GetGroupByBoxViewInfo() : nullptr;
    if (ADestinationKind != ckGroupByBox || !Box || !FDestinationZone) return;
    const Integer Count = Box->GetItemCount(), I = FDestinationZone->ItemIndex;
    if (Count == 0) {
        R = Box->Bounds();
        R.Left += 6;
        R.Top += 8;
        R.Bottom -= 8;
    } else if (I < Count) {
        // The marker stands 2 pixels before the cell. Between two cells it also moves up by half
        // their vertical step: with tops at 10 and 20 the area rises by 5 and lies midway between
        // them.
        R = Box->GetItem(I)->Bounds();
        R.Left -= 2;
        if (I > 0) {
            const Integer Step = Box->GetItem(I)->Bounds().Top - Box->GetItem(I - 1)->Bounds().Top;
            OffsetRect(&R, 0, -Step / 2);
        }
    } else {
        // Past the last cell the area is a cell of the same size, 2 pixels to the right.
        const TRect Last = Box->GetItem(Count - 1)->Bounds();
        R = TRect{Last.Right + 2, Last.Top, Last.Right + 2 + Last.Width(), Last.Bottom};
    }
}

// Turns a zone among the header's items into an index among all the view's columns, which also
// counts columns that have no item in the header.
void TcxGridColumnHeaderMovingObject::MoveToHeaderZone() {
    TcxGridTableView* View = GetGridTableView();
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    TcxGridHeaderViewInfo* Header = VI ? VI->GetHeaderViewInfo() : nullptr;
    if (!View || !Header || !FDestinationZone || !FColumn) return;
    Integer Target;
    // Past the last header item the column goes to the very end, behind any columns not shown
    // there.
    if (FDestinationZone->ItemIndex >= Header->GetItemCount())
        Target = View->GetColumnCount() - 1;
    else {
        Target = Header->GetItem(FDestinationZone->ItemIndex)->GetColumn()->GetIndex();
        // Taking the column out moves the later ones down by one. Column 1 dropped before column 4
        // must get index 3; column 4 dropped before column 1 gets 1 unchanged.
        if (FColumn->GetIndex() < Target) --Target;
    }
    View->ChangeItemIndex(FColumn, Target);
}

void TcxGridColumnHeaderMovingObject::EndDragAndDrop(bool Accepted) {
    // Clears the screen before the view changes. The destination fields outlast this call and are
    // read below.
    TcxCustomGridMovingObject::EndDragAndDrop(Accepted);
    TcxGridTableController* C = GetGridController();
    if (C) C->SetMovingColumn(nullptr);
    TcxGridTableView* View = GetGridTableView();
    TcxGridColumn* Column = FColumn;
    if (!Accepted || !View || !Column) return;
    // The old state is noted to tell at the end whether the drop really changed something.
    const Integer OldGroupIndex = Column->GetGroupIndex();
    const Integer OldIndex = Column->GetIndex();
    const bool OldVisible = Column->GetVisible();
    View->BeginUpdate();
    {
        // Closes the update at the end of this block, also if something throws, and so before the
        // focus and the position notice below are dealt with.
        ScopeGuard End([View] { View->EndUpdate(); });
        switch (FDestinationKind) {
        case ckHeader:
            // Asked before the first change, since CanDrop looks at the column's present index and
            // visibility.
            if (!CanDrop()) break;
            MoveToHeaderZone();
            if (FSourceKind == ckGroupByBox && CanGroupColumn()) Column->SetGroupIndex(-1);
            // The column may come from the customization form or may have been hidden when it was
            // grouped, so moving it is not enough.
            Column->SetVisible(true);
            break;
        case ckGroupByBox:
            if (CanDrop() && CanGroupColumn()) {
                Integer Index = FDestinationZone->ItemIndex;
                // The column's own old place disappears first. With three groups, dragging group 0
                // to zone 2 must give index 1, between the other two.
                if (OldGroupIndex != -1 && OldGroupIndex < Index) --Index;
                Column->SetGroupIndex(Index);
                if (View->GetOptionsCustomize()->GetColumnHidingOnGrouping() && Column->CanHide())
                    Column->SetVisible(false);
            }
            break;
        default:
            // Reached for the customization form and for a place outside both containers.
            if (!CanRemove()) break;
            if (FSourceKind == ckHeader)
                Column->SetVisible(false);
            else if (FSourceKind == ckGroupByBox) {
                Column->SetGroupIndex(-1);
                // Dropped on the form, the ungrouped column stays as it is; elsewhere it is shown
                // again if it was visible before grouping.
                if (FDestinationKind != ckCustomizationForm && Column->GetWasVisibleBeforeGrouping())
                    Column->SetVisible(true);
            }
            break;
        }
    }
    const bool GroupChanged = Column->GetGroupIndex() != OldGroupIndex;
    // New grouping rearranges the rows, so the focused record may have moved out of view.
    if (GroupChanged && C) C->MakeFocusedRecordVisible();
    // A drop that left group, index and visibility as they were sends no notice.
    if (GroupChanged || Column->GetIndex() != OldIndex || Column->GetVisible() != OldVisible)
        View->DoColumnPosChanged(Column);
}
