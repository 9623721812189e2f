/*
 * Works out where the design surface lies, keeps the selected group's bounds, finds the object
 * under the mouse and paints the page with its marks. Place turns the page size and the owner
 * window's settings into bounds and scroll ranges. Paint goes through Draw, which clips and draws
 * the objects, fills the background and ends with margins and handles. ComputeSelectionBounds
 * leaves results that DrawMarks and DrawPositionBox read, so it has to run after the selection or
 * its geometry changes. Handles, outlines and drag frames are inverted onto the canvas, so each
 * needs a second, identical call to vanish.
 */
#include "report/designer/frDesignerPage.h"

#include "report/designer/frDesign.h"

#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frView.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr TColor MarginColor = TColor(0x808080);
constexpr TColor OutlineColor = TColor(0xC0C0C0);
constexpr TColor GroupCornerColor = TColor(0x808000);
constexpr Byte OverlayBand = 13;

bool IsBand(const TfrView* V) {
    return V->Kind == gtBand;
}

Byte BandTypeOf(const TfrView* V) {
    // Only a band keeps its type in FrameTyp, so the result counts only where IsBand holds:
    // IsCrossBand tests both, and SortBands looks only inside the band block.
    return Byte(V->FrameTyp);
}

bool IsCrossBand(const TfrView* V) {
    const Byte T = BandTypeOf(V);
    return IsBand(V) && (T == 18 || T == 19 || T == 20);
}

// The bitmap resources marking scripts and highlights; missing ones draw nothing.
TBitmap* LoadMark(const char* Name) {
    if (!FindResource(HInstance, Name, RT_BITMAP)) return nullptr;
    auto* B = new TBitmap;
    B->LoadFromResourceName(HInstance, Name);
    return B;
}

// An object that paints every pixel of its region while designing: a band
// (its pattern) and a text or picture with a fill. Anything else may let
// what lies beneath it show through.
bool PaintsItsRegion(const TfrView* V) {
    if (IsBand(V)) return true;
    return (V->Kind == gtMemo || V->Kind == gtPicture) && V->FillColor != clNoColor;
}

AnsiString UnitText(Integer Pixels, Byte Units) {
    if (Units == 0) return IntToStr(Pixels);
    // 18 pixels make 5 mm, so 36 pixels read 10.00 in millimetres and, divided by 25.4, 0.39 in
    // inches. Units other than 0 and 2 give millimetres.
    Extended V = Pixels * 5.0 / 18.0;
    if (Units == 2) V /= 25.4;
    return FloatToStrF(V, ffFixed, 4, 2);
}

// The union of Regions[From, To), merged pairwise so that no region grows
// one rectangle at a time.
HRGN UnionOfRegions(const std::vector<HRGN>& Regions, size_t From, size_t To) {
    // The caller owns the result in every case, so an empty range still yields a real, empty
    // region.
    if (To - From == 0) return CreateRectRgn(0, 0, 0, 0);
    if (To - From == 1) {
        HRGN R = CreateRectRgn(0, 0, 0, 0);
        // A copy, since the caller deletes what it gets while the handles in Regions stay with
        // their owner.
        CombineRgn(R, Regions[From], nullptr, RGN_COPY);
        return R;
    }
    // Halving keeps both operands of a similar size: five regions split into two and three, and
    // each half is united before the halves are joined.
    const size_t Mid = From + (To - From) / 2;
    HRGN A = UnionOfRegions(Regions, From, Mid);
    HRGN B = UnionOfRegions(Regions, Mid, To);
    CombineRgn(A, A, B, RGN_OR);
    DeleteObject(B);
    return A;
}

} // namespace

AnsiString PositionText(Integer A, Integer B, Integer Units) {
    return UnitText(A, Byte(Units)) + (Units == 0 ? ";" : "; ") + UnitText(B, Byte(Units));
}

AnsiString GroupScaleText(const TRect& Frame, const TRect& Saved) {
    // A saved extent of 0 would divide by zero and gives 0 instead. A group saved 200 wide and now
    // 300 wide reads 150.
    auto Ratio = [](Integer Now, Integer Was) { return Was == 0 ? Int64(0) : Round(100.0 * Now / Was); };
    return "% " + IntToStr(Ratio(Frame.Width(), Saved.Width())) + "," +
           IntToStr(Ratio(Frame.Height(), Saved.Height()));
}

// ------------------------------------------------------------ layout helpers

TfrSurfacePlacement ComputeSurfacePlacement(Integer ClientWidth, Integer PageWidth, Integer PageHeight,
                                            Integer PagePosition, bool UnlimitedHeight,
                                            Integer VertScrollBarWidth) {
    Integer Left;
    // A page too wide for the client area starts 10 pixels in, whatever position is set. With a
    // client width of 800 and a page of 600, position 5 gives 100 and the last case 189, which
    // leaves 11 pixels on the right.
    if (ClientWidth - 11 < PageWidth || PagePosition == 3)
        Left = 10;
    else if (PagePosition == 5)
        Left = (ClientWidth - PageWidth) / 2;
    else
        Left = ClientWidth - PageWidth - 11;
    const Integer Height = UnlimitedHeight ? 3 * PageHeight : PageHeight;
    TfrSurfacePlacement P;
    P.Bounds = Bounds(Left, 10, PageWidth, Height);
    // The 10 pixels above the page are in Bounds.Top; the other 10 leave the same gap below it.
    P.VertRange = P.Bounds.Top + Height + 10;
    P.HorzRange = Left + PageWidth - VertScrollBarWidth + 10;
    return P;
}

void SortBands(std::vector<TfrView*>& Objects) {
    // Stable partitions keep the order within each group. With types 18, 13 and 4 behind a text,
    // the list goes from text, 18, 13, 4 to 18, 13, 4, text, then 13, 18, 4, text, and ends as 13,
    // 4, 18, text.
    std::stable_partition(Objects.begin(), Objects.end(), IsBand);
    const auto BandEnd = std::find_if_not(Objects.begin(), Objects.end(), IsBand);
    const auto Overlay =
        std::find_if(Objects.begin(), BandEnd, [](TfrView* V) { return BandTypeOf(V) == OverlayBand; });
    // Rotating by one element moves the overlay band forward without disturbing the order of the
    // bands it passes. Type 13 is no cross band, so the last partition leaves it in front.
    if (Overlay != BandEnd) std::rotate(Objects.begin(), Overlay, Overlay + 1);
    std::stable_partition(Objects.begin(), BandEnd, [](TfrView* V) { return !IsCrossBand(V); });
}

bool GridStep(bool Align, Integer GridSize, Integer& DX, Integer& DY) {
    // Without alignment the distances pass unchanged; the size test also keeps the remainders
    // below from dividing by zero.
    if (!Align || GridSize <= 0) return true;
    if (std::abs(DX) < GridSize && std::abs(DY) < GridSize) return false;
    // The remainder takes the sign of the distance, which cuts towards zero. With a grid of 8,
    // distances 19 and -5 become 16 and 0, while 7 and -7 were already turned away above.
    DX -= DX % GridSize;
    DY -= DY % GridSize;
    return true;
}

void ScaleAxis(Integer SX, Integer SW, Integer O, Double K, Integer& X, Integer& W) {
    const Double D = SX - O;
    const Int64 Start = Round(D * K);
    const Int64 Size = Round(K * SW);
    X = Integer(Start + O);
    // The sum comes to the rounded right edge less Start, so objects that touched still touch
    // after scaling. With O 100, K 1.4, SX 101 and SW 3, Start is 1 and the right edge rounds from
    // 5.6 to 6, giving X 101 and W 5, not the 4 of Size. A neighbour saved at 104 lands on 106,
    // just where this one ends.
    W = Integer(Size + (Round(D * K + K * SW) - Start - Size));
}

// ------------------------------------------------------------------ surface

TfrRegion::~TfrRegion() {
    // A moved-from region holds null, so each handle is deleted once.
    if (H) DeleteObject(H);
}

TfrDesignerPage::TfrDesignerPage(TfrDesignerForm* AOwnerWindow)
    : TPanel(AOwnerWindow), OwnerWindow(AOwnerWindow) {
    // Without a border the client area starts at the page's corner, which lets mouse and object
    // coordinates be compared directly.
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetBorderStyle(bsNone);
    SetColor(clWhite);
}

// Defined here because the header only declares TBitmap, and the unique_ptr members need the
// complete type to delete it.
TfrDesignerPage::~TfrDesignerPage() = default;

TfrPage* TfrDesignerPage::CurPage() const {
    return OwnerWindow ? OwnerWindow->Page : nullptr;
}

std::vector<TfrView*>& TfrDesignerPage::Objects() const {
    // Requires a current page; callers test CurPage first where there may be none. The reference
    // is to the page's own list, so changes through it change the page.
    return CurPage()->Objects;
}

bool TfrDesignerPage::IsReportPage() const {
    return CurPage() && CurPage()->PageType == ptReport;
}

void TfrDesignerPage::Place() {
    TfrPage* P = CurPage();
    if (DrawingDisabled || !P) return;
    if (P->PageType == ptDialog) {
        SetColor(TColor(P->Color));
        if (OwnerWindow->DialogWindow)
            SetBounds(0, 0, OwnerWindow->DialogWindow->GetClientWidth(),
                      OwnerWindow->DialogWindow->GetClientHeight());
        // The surface left the scroll box: nothing there to scroll.
        HorzRange = VertRange = 0;
        if (TScrollBox* Box = OwnerWindow->ScrollBox1) {
            Box->SetHorzRange(0);
            Box->SetVertRange(0);
        }
        return;
    }
    SetColor(clWhite);
    TScrollBox* Box = OwnerWindow->ScrollBox1;
    // Without a scroll box the 21 extra pixels put the page at 10 for every position: 21 / 2 is 10
    // when centred, and 21 - 11 is 10 at the right.
    const Integer ClientWidth = Box ? Box->GetClientWidth() : P->PrnInfo.PageWidth + 21;
    const TfrSurfacePlacement Pl = ComputeSurfacePlacement(
        ClientWidth, P->PrnInfo.PageWidth, P->PrnInfo.PageHeight, OwnerWindow->PagePosition,
        OwnerWindow->UnlimitedHeight, GetSystemMetrics(SM_CXVSCROLL));
    // A child's bounds count from the visible corner of the scroll box, so the scrolled distance
    // is taken off; otherwise the page would jump back on each call.
    const Integer SX = Box ? Box->GetHorzPosition() : 0, SY = Box ? Box->GetVertPosition() : 0;
    SetBounds(Pl.Bounds.Left - SX, Pl.Bounds.Top - SY, Pl.Bounds.Width(), Pl.Bounds.Height());
    HorzRange = Pl.HorzRange;
    VertRange = Pl.VertRange;
    if (Box) {
        Box->SetHorzRange(HorzRange);
        Box->SetVertRange(VertRange);
    }
}

void TfrDesignerPage::SnapToGrid(Integer& X, Integer& Y) const {
    if (!OwnerWindow->GridAlign || OwnerWindow->GridSize <= 0) return;
    // Integer division cuts towards zero: with a grid of 8, 19 becomes 16 and -5 becomes 0.
    X = OwnerWindow->GridSize * (X / OwnerWindow->GridSize);
    Y = OwnerWindow->GridSize * (Y / OwnerWindow->GridSize);
}

Integer TfrDesignerPage::TopSelected() const {
    const auto& L = Objects();
    for (Integer i = Integer(L.size()) - 1; i >= 0; --i)
        if (L[size_t(i)]->Selected) return i;
    // With nothing selected the last index is returned, which as Draw's LastIndex takes in the
    // whole list; an empty list gives -1.
    return Integer(L.size()) - 1;
}

void TfrDesignerPage::ResetMouseState() {
    // Draw leaves out the handles while ButtonDown is set, so clearing it lets the next paint show
    // them again.
    ButtonDown = SkipNextDown = RubberBanding = false;
    SetCursorKind(crDefault);
    ResizeCorner = 0;
}

void TfrDesignerPage::ObjectFreeing(TObject* Freed) {
    if (Splitter.LeftObject == Freed) Splitter.LeftObject = nullptr;
    if (Splitter.RightObject == Freed) Splitter.RightObject = nullptr;
    // Freed may be a page as well as an object, so the keys are compared as plain TObject
    // addresses. A key left behind could match a new object created at the same address.
    std::erase_if(FSavedRects,
                  [Freed](const auto& Saved) { return static_cast<const TObject*>(Saved.first) == Freed; });
}

void TfrDesignerPage::ComputeSelectionBounds() {
    SelectionTopLeft = {10000, 10000};
    BottomRightIndex = -1;
    // Everything is reset before the early return, so with fewer than two selected objects no
    // corner is marked and no group texts are shown.
    SelectionBoundsValid = false;
    FSavedRects.clear();
    if (SelectedCount < 2 || !CurPage()) return;
    const auto& L = Objects();
    for (size_t i = 0; i < L.size(); ++i) {
        TfrView* V = L[i];
        if (!V->Selected) continue;
        FSavedRects[V] = Bounds(V->Left, V->Top, V->Width, V->Height);
        if (BottomRightIndex < 0) {
            BottomRightIndex = Integer(i);
        } else {
            const TfrView* B = L[size_t(BottomRightIndex)];
            const Integer R = V->Left + V->Width, BR = B->Left + B->Width;
            // The rightmost object wins, and among equal right edges the one reaching lowest. Its
            // corner closes the group's frame: with one object ending at (100, 50) and another at
            // (80, 100), the frame ends at (100, 50).
            if (R > BR || (R == BR && V->Top + V->Height > B->Top + B->Height)) BottomRightIndex = Integer(i);
        }
        SelectionTopLeft.x = std::min<LONG>(SelectionTopLeft.x, V->Left);
        SelectionTopLeft.y = std::min<LONG>(SelectionTopLeft.y, V->Top);
    }
    // SelectedCount is kept apart from the Selected flags, so the list may hold no selected object
    // even when the count is two or more.
    if (BottomRightIndex < 0) return;
    const TfrView* B = L[size_t(BottomRightIndex)];
    FrameRectangle = Rect(SelectionTopLeft.x, SelectionTopLeft.y, B->Left + B->Width, B->Top + B->Height);
    // The base that GroupScaleText compares with: as long as FrameRectangle equals it, a group
    // with some extent in both directions reads 100,100.
    SavedRect = FrameRectangle;
    SelectionBoundsValid = true;
}

Integer TfrDesignerPage::HitTest(Integer X, Integer Y) const {
    if (!CurPage()) return -1;
    const auto& L = Objects();
    for (Integer i = Integer(L.size()) - 1; i >= 0; --i) {
        TfrView* V = L[size_t(i)];
        // Lines and slivers are hard to hit, so they get a margin of 3 pixels. A vertical line at
        // Left 50 with Width 0 is hit from X 47 to 52.
        if (V->Width < 3 || V->Height < 3) {
            if (X >= V->Left - 3 && X < V->Left + V->Width + 3 && Y >= V->Top - 3 &&
                Y < V->Top + V->Height + 3)
                return i;
        } else {
            TfrRegion R(V->GetClipRgn(false));
            if (R.H && PtInRegion(R.H, X, Y)) return i;
        }
    }
    return -1;
}

bool TfrDesignerPage::NearHandle(Integer X, Integer Y, Integer A, Integer B, Integer T) const {
    // The range reaches one pixel further right and down than left and up: with A 50 and T 2, X
    // may run from 48 to 53.
    return A - T <= X && X <= A + T + 1 && B - T <= Y && Y <= B + T + 1;
}

// ------------------------------------------------------------------ drawing

void TfrDesignerPage::Paint() {
    Draw(10000, nullptr);
}

void TfrDesignerPage::WMEraseBkgnd(TMessage& M) {
    // A nonzero result tells Windows that the background is taken care of; Draw fills it.
    M.Result = 1;
}

void TfrDesignerPage::DrawObject(TCanvas* C, TfrView* View) {
    View->Draw(C);
    // The marks come after the object's own drawing, which would otherwise cover them. The
    // highlight mark sits 9 pixels below the script mark, so that a text with both shows both.
    if (View->Script && View->Script->GetCount() > 0 && ScriptMark)
        C->Draw(View->Left + 1, View->Top + 1, ScriptMark.get());
    if (View->Kind == gtMemo && HighlightMark) {
        auto* M = dynamic_cast<TfrMemoView*>(View);
        if (M && !M->HighlightCondition.empty()) C->Draw(View->Left + 1, View->Top + 10, HighlightMark.get());
    }
}

void TfrDesignerPage::Draw(Integer LastIndex, HRGN Region) {
    TfrPage* P = CurPage();
    if (!P || DrawingDisabled) return;
    // DrawMarks does nothing unless DocMode is 0, and the views are drawn after this too.
    DocMode = 0;
    if (!MarksLoaded) {
        ScriptMark.reset(LoadMark("FR_SCRIPT"));
        HighlightMark.reset(LoadMark("FR_HIGHLIGHT"));
        // Set even when a bitmap is missing, so the resources are looked up once and not at every
        // paint.
        MarksLoaded = true;
    }
    TCanvas* C = GetCanvas();
    HDC DC = C->GetHandle();
    TfrRegion OwnU(nullptr);
    HRGN U = Region;
    if (!U) {
        const TRect Clip = C->GetClipRect();
        // OwnU takes only the region made here; a region passed in stays the caller's to delete.
        OwnU.H = U = CreateRectRgnIndirect(&Clip);
    }
    SetTextCharacterExtra(DC, 0);
    // Only objects near one another can take anything from each other (an
    // object paints within its enlarged rectangle), so each clip is built
    // from those alone rather than from one region of the whole page.
    const auto& L = Objects();
    const size_t Count = L.size();
    std::vector<TfrRegion> Own;
    std::vector<TRect> Near(Count);
    std::vector<bool> Opaque(Count);
    Own.reserve(Count);
    for (size_t i = 0; i < Count; ++i) {
        // Own holds the exact region, used to cut objects out of one another; Near holds the box
        // of the enlarged one, used as a cheap overlap test and as the outer limit of painting.
        Own.emplace_back(L[i]->GetClipRgn(false));
        TfrRegion Wide(L[i]->GetClipRgn(true));
        GetRgnBox(Wide.H, &Near[i]);
        Opaque[i] = PaintsItsRegion(L[i]);
    }
    auto Overlap = [](const TRect& A, const TRect& B) {
        return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
    };
    // A selected object is drawn wherever it lies, and so is all that lies
    // over it there.
    TfrRegion Area(CreateRectRgn(0, 0, 0, 0));
    // A copy, because the selected objects' boxes are added to it and U may belong to the caller.
    CombineRgn(Area.H, U, nullptr, RGN_COPY);
    for (size_t i = 0; i < Count && Integer(i) <= LastIndex; ++i)
        if (L[i]->Selected) {
            TfrRegion Box(CreateRectRgnIndirect(&Near[i]));
            CombineRgn(Area.H, Area.H, Box.H, RGN_OR);
        }
    TRect AreaBox;
    GetRgnBox(Area.H, &AreaBox);
    TfrRegion Clip(CreateRectRgn(0, 0, 0, 0));
    // Clip := what object i may paint: its enlarged rectangle within the
    // area, less what the objects above it cover (every object above a
    // band; only the opaque ones above anything else). False when nothing
    // of the object is in the area.
    auto ClipFor = [&](size_t i) {
        // Tested with the exact region: an object of which only the enlarged rim reaches into the
        // area is skipped.
        if (CombineRgn(Clip.H, Own[i].H, Area.H, RGN_AND) == NULLREGION) return false;
        const TRect& Box = Near[i];
        SetRectRgn(Clip.H, Box.Left, Box.Top, Box.Right, Box.Bottom);
        const bool Band = IsBand(L[i]);
        // With a band at 0, an unfilled text at 1 and a filled one at 2, the band loses the
        // regions of both, but text 1 loses only that of text 2.
        for (size_t j = i + 1; j < Count; ++j)
            if ((Band || Opaque[j]) && Overlap(Near[j], Box)) CombineRgn(Clip.H, Clip.H, Own[j].H, RGN_DIFF);
        return CombineRgn(Clip.H, Clip.H, Area.H, RGN_AND) != NULLREGION;
    };
    // Opaque objects from the top down; those past the last index are not
    // drawn, but what they show stays painted.
    TfrRegion Painted(CreateRectRgn(0, 0, 0, 0));
    for (Integer i = Integer(Count) - 1; i >= 0; --i) {
        if (!Opaque[size_t(i)] || !ClipFor(size_t(i))) continue;
        if (i <= LastIndex) {
            SelectClipRgn(DC, Clip.H);
            DrawObject(C, L[size_t(i)]);
        }
        // Only the object's own region counts as painted; the rim of the enlarged rectangle is
        // left to the background or to other objects.
        CombineRgn(Clip.H, Clip.H, Own[size_t(i)].H, RGN_AND);
        CombineRgn(Painted.H, Painted.H, Clip.H, RGN_OR);
    }
    // The last object's clip has to go, or the background fills below would be cut to it.
    SelectClipRgn(DC, nullptr);
    // The background: with the grid where no object lies, plain where only
    // objects without fill lie (they show the page beneath them).
    std::vector<HRGN> Covering, Clear;
    for (size_t j = 0; j < Count; ++j)
        if (Overlap(Near[j], AreaBox)) {
            // These handles are borrowed from Own, which must outlive both lists; UnionOfRegions
            // copies them and deletes none.
            Covering.push_back(Own[j].H);
            if (!Opaque[j]) Clear.push_back(Own[j].H);
        }
    TfrRegion Sheet(CreateRectRgn(0, 0, GetWidth(), GetHeight()));
    TfrRegion Free(UnionOfRegions(Covering, 0, Covering.size()));
    TfrRegion Plain(UnionOfRegions(Clear, 0, Clear.size()));
    // Plain ends up as the unfilled objects' regions within the area and the sheet, less what
    // opaque objects painted. Without the subtraction a filled object under an unfilled one would
    // be wiped out.
    CombineRgn(Plain.H, Plain.H, Area.H, RGN_AND);
    CombineRgn(Plain.H, Plain.H, Painted.H, RGN_DIFF);
    CombineRgn(Plain.H, Plain.H, Sheet.H, RGN_AND);
    CombineRgn(Free.H, Area.H, Free.H, RGN_DIFF);
    CombineRgn(Free.H, Free.H, Sheet.H, RGN_AND);
    DrawBackground(C, Free.H);
    FillPlain(C, Plain.H);
    // Objects without fill from the bottom up, each over what lies beneath.
    for (size_t i = 0; i < Count; ++i) {
        if (Opaque[i] || !ClipFor(i)) continue;
        SelectClipRgn(DC, Clip.H);
        DrawObject(C, L[i]);
    }
    SelectClipRgn(DC, nullptr);
    if (P->PageType == ptReport) DrawMargins(C);
    // The handles come last, as they invert what is already on the canvas and anything drawn later
    // would spoil them.
    if (!ButtonDown) DrawMarks(1);
}

void TfrDesignerPage::DrawBackground(TCanvas* C, HRGN Free) {
    TfrPage* P = CurPage();
    const TColor Back = P->PageType == ptDialog ? TColor(P->Color) : clWhite;
    const Integer Size = OwnerWindow->GridSize;
    TBrush* B = C->GetBrush();
    B->SetBitmap(nullptr);
    B->SetStyle(bsSolid);
    B->SetColor(Back);
    // A grid of 18 does not fit the 8 x 8 pattern, so its dots are set one by one after the fill.
    if (OwnerWindow->GridShow && Size != 18) {
        // The tile depends on the grid size and the page colour and is rebuilt only when one of
        // them changes.
        if (!GridBitmap || GridBitmapSize != Size || GridBitmapColor != Back) {
            GridBitmap = std::make_unique<TBitmap>(8, 8);
            TCanvas* G = GridBitmap->GetCanvas();
            G->GetBrush()->SetColor(Back);
            G->FillRect(Rect(0, 0, 8, 8));
            G->SetPixel(0, 0, clBlack);
            if (Size == 4) {
                G->SetPixel(4, 0, clBlack);
                G->SetPixel(0, 4, clBlack);
                G->SetPixel(4, 4, clBlack);
            }
            GridBitmapSize = Size;
            GridBitmapColor = Back;
        }
        B->SetBitmap(GridBitmap.get());
    }
    HDC DC = C->GetHandle();
    FillRgn(DC, Free, B->GetHandle());
    // The brush is shared by all drawing on this canvas, so the pattern is detached at once.
    B->SetBitmap(nullptr);
    if (OwnerWindow->GridShow && Size == 18) {
        TRect Box;
        GetRgnBox(Free, &Box);
        // Rounds the box's edge up to the next multiple of 18, so that the dots keep their places
        // whichever part is repainted: a top of 20 gives 20 + 16 = 36, and 36 stays 36.
        for (Integer Y = std::max<LONG>(0, Box.Top + (18 - Box.Top % 18) % 18); Y < Box.Bottom; Y += 18)
            for (Integer X = std::max<LONG>(0, Box.Left + (18 - Box.Left % 18) % 18); X < Box.Right; X += 18)
                if (PtInRegion(Free, X, Y)) SetPixel(DC, X, Y, 0);
    }
}

void TfrDesignerPage::FillPlain(TCanvas* C, HRGN Where) {
    TfrPage* P = CurPage();
    TBrush* B = C->GetBrush();
    B->SetBitmap(nullptr);
    B->SetStyle(bsSolid);
    B->SetColor(P->PageType == ptDialog ? TColor(P->Color) : clWhite);
    FillRgn(C->GetHandle(), Where, B->GetHandle());
}

void TfrDesignerPage::DrawMargins(TCanvas* C) {
    TfrPage* P = CurPage();
    TPen* Pen = C->GetPen();
    Pen->SetWidth(1);
    Pen->SetMode(pmCopy);
    Pen->SetColor(MarginColor);
    Pen->SetStyle(psSolid);
    C->GetBrush()->SetStyle(bsClear);
    if (P->UseMargins) C->Rectangle(P->LeftMargin(), P->TopMargin(), P->RightMargin(), P->BottomMargin());
    if (P->Columns >= 2) {
        // The gaps between columns are taken off before dividing: 720 pixels with 3 columns and a
        // gap of 12 give (720 - 24) / 3 = 232. Int64 keeps extreme margins or gaps from
        // overflowing.
        const Int64 Width =
            (Int64(P->RightMargin()) - P->LeftMargin() - Int64(P->Columns - 1) * P->ColumnGap) / P->Columns;
        // Painting also stores the width in the page, clamped so that it fits an Integer again.
        P->ColumnWidth = Integer(std::clamp<Int64>(Width, -frGeometryLimit, frGeometryLimit));
        Pen->SetStyle(psDot);
        // Columns that start beyond the page, or that repeat or run back,
        // show nothing more: a paint draws what the page can show.
        const Int64 Step = Int64(P->ColumnWidth) + P->ColumnGap;
        Int64 X = P->LeftMargin();
        for (Integer i = 0; i < P->Columns && X <= P->PrnInfo.PageWidth; ++i) {
            // The top edge lies above the surface and the bottom edge just below the page, so
            // within the page only the columns' sides show.
            C->Rectangle(Integer(X), -1, Integer(X + P->ColumnWidth + 1), P->PrnInfo.PageHeight + 1);
            if (Step <= 0) break;
            X += Step;
        }
    }
    Pen->SetStyle(psSolid);
    C->GetBrush()->SetStyle(bsSolid);
}

// Each handle a 5 x 5 dot XORed onto the page, so that drawing it again takes it away.
void TfrDesignerPage::DrawHandles(TCanvas* C, TfrView* V, bool Single, bool Marked) {
    HDC DC = C->GetHandle();
    TBrush* B = C->GetBrush();
    B->SetStyle(bsSolid);
    auto Dot = [&](Integer X, Integer Y, TColor Colour) {
        B->SetColor(Colour);
        HGDIOBJ Old = ::SelectObject(DC, B->GetHandle());
        PatBlt(DC, X - 2, Y - 2, 5, 5, PATINVERT);
        ::SelectObject(DC, Old);
    };
    const Integer x = V->Left, y = V->Top, dx = V->Width, dy = V->Height;
    Dot(x, y, clWhite);
    // The corner's colour depends on Marked, so the call that removes the handles must see the
    // same BottomRightIndex and SelectedCount as the one that drew them, or traces remain.
    Dot(x + dx, y + dy, Marked ? GroupCornerColor : clWhite);
    // In an object without width or height these corners fall on the two dots already drawn, and a
    // second XOR would erase them.
    if (dx != 0 && dy != 0) {
        Dot(x + dx, y, clWhite);
        Dot(x, y + dy, clWhite);
        if (Single) {
            Dot(x + dx / 2, y, clWhite);
            Dot(x + dx / 2, y + dy, clWhite);
            Dot(x, y + dy / 2, clWhite);
            Dot(x + dx, y + dy / 2, clWhite);
        }
    }
}

void TfrDesignerPage::DrawOutline(TCanvas* C, const TRect& R) {
    TPen* Pen = C->GetPen();
    Pen->SetMode(pmXor);
    Pen->SetWidth(1);
    Pen->SetStyle(psSolid);
    Pen->SetColor(OutlineColor);
    C->GetBrush()->SetStyle(bsClear);
    // A rectangle one pixel thick is drawn as a line. LineTo leaves out its end point, so the long
    // side keeps its exclusive end: (50, 10, 51, 111) runs from (50, 10) towards (50, 111) and
    // covers Y 10 to 110.
    if (R.Right - R.Left <= 1 || R.Bottom - R.Top <= 1) {
        C->MoveTo(R.Left, R.Top);
        C->LineTo(R.Right - (R.Right - R.Left > 1 ? 0 : 1), R.Bottom - (R.Bottom - R.Top > 1 ? 0 : 1));
    } else {
        C->Rectangle(R);
    }
    C->GetBrush()->SetStyle(bsSolid);
    Pen->SetMode(pmCopy);
}

void TfrDesignerPage::DrawMarks(Byte Kind) {
    if (DocMode != 0 || !CurPage()) return;
    TCanvas* C = GetCanvas();
    const auto& L = Objects();
    for (size_t i = 0; i < L.size(); ++i) {
        TfrView* V = L[i];
        if (!V->Selected) continue;
        if (Kind == 0)
            DrawObject(C, V);
        else if (Kind == 1)
            DrawHandles(C, V, SelectedCount == 1, Integer(i) == BottomRightIndex);
        else
            DrawOutline(C, Rect(V->Left, V->Top, V->Left + V->Width + 1, V->Top + V->Height + 1));
    }
}

void TfrDesignerPage::DrawFrame() {
    TCanvas* C = GetCanvas();
    if (FCursorKind == crPencil) {
        TPen* Pen = C->GetPen();
        // Inverting the pixels twice restores them, so the same frame and line width drawn again
        // remove the line.
        Pen->SetMode(pmNot);
        Pen->SetStyle(psSolid);
        Pen->SetWidth(Integer(Round(frNewObjectDefaults.LineWidth)));
        const TRect& F = FrameRectangle;
        C->MoveTo(F.Left, F.Top);
        // The longer side decides the direction, and a tie goes to the vertical: a frame from (10,
        // 10) to (40, 90) shows a line down to (10, 90).
        if (std::abs(F.Bottom - F.Top) >= std::abs(F.Right - F.Left))
            C->LineTo(F.Left, F.Bottom);
        else
            C->LineTo(F.Right, F.Top);
        Pen->SetMode(pmCopy);
        Pen->SetWidth(1);
        return;
    }
    // A drag up or to the left leaves the edges reversed. They are put in order on a copy, so
    // FrameRectangle keeps its direction.
    TRect R = FrameRectangle;
    if (R.Left > R.Right) std::swap(R.Left, R.Right);
    if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
    DrawOutline(C, Rect(R.Left, R.Top, R.Right + 1, R.Bottom + 1));
}

void TfrDesignerPage::DrawSplitter() {
    TCanvas* C = GetCanvas();
    TPen* Pen = C->GetPen();
    // XOR again: the same Splitter.Line has to be drawn a second time to remove it, before its
    // coordinates change.
    Pen->SetMode(pmXor);
    Pen->SetWidth(1);
    Pen->SetColor(OutlineColor);
    C->MoveTo(Splitter.Line.Left, Splitter.Line.Top);
    C->LineTo(Splitter.Line.Right, Splitter.Line.Bottom);
    Pen->SetMode(pmCopy);
}

void TfrDesignerPage::DrawPositionBox() {
    TPaintBox* Box = OwnerWindow->PBox1;
    if (!Box || !CurPage() || DrawingDisabled) return;
    TCanvas* C = Box->GetCanvas();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(Rect(0, 0, Box->GetWidth(), Box->GetHeight()));
    TCustomImageList* Images = OwnerWindow->ImageList1;
    if (Images) {
        Images->Draw(C, 2, 0, 0);
        // The second image belongs to the size text at its right, which is not shown when only a
        // position is.
        if (!(SelectedCount == 0 && ToolMode == 1)) Images->Draw(C, 92, 0, 1);
    }
    C->GetBrush()->SetStyle(bsClear);
    const Integer U = OwnerWindow->Units;
    TfrView* One = nullptr;
    if (SelectedCount == 1)
        for (TfrView* V : Objects())
            if (V->Selected) One = V;
    if (ShowFrame || One) {
        // A frame being dragged takes precedence over the selected object's own rectangle, so the
        // texts follow the drag.
        TRect R = ShowFrame || !One ? FrameRectangle : Bounds(One->Left, One->Top, One->Width, One->Height);
        if (ShowFrame) {
            if (R.Left > R.Right) std::swap(R.Left, R.Right);
            if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
        }
        C->TextOut(20, 1, PositionText(R.Left, R.Top, U));
        C->TextOut(110, 1, PositionText(R.Width(), R.Height(), U));
        // A single picture's scale follows the size shown, also while a
        // frame is dragged to resize it.
        auto* Pic = One && One->Kind == gtPicture ? dynamic_cast<TfrPictureView*>(One) : nullptr;
        TGraphic* G = Pic ? Pic->Picture->GetGraphic() : nullptr;
        // The size tests guard the divisions, which cut off the fraction: a graphic 200 wide shown
        // 301 wide reads 150.
        if (G && !G->GetEmpty() && G->GetWidth() > 0 && G->GetHeight() > 0)
            C->TextOut(170, 1,
                       "% " + IntToStr(R.Width() * 100 / G->GetWidth()) + "," +
                           IntToStr(R.Height() * 100 / G->GetHeight()));
    } else if (SelectedCount > 1 && SelectionBoundsValid) {
        // A group shows its top-left corner and its scale in per cent, but no size.
        C->TextOut(20, 1, PositionText(SelectionTopLeft.x, SelectionTopLeft.y, U));
        C->TextOut(170, 1, GroupScaleText(FrameRectangle, SavedRect));
    } else if (SelectedCount == 0 && ToolMode == 1) {
        C->TextOut(20, 1, PositionText(FrameRectangle.Left, FrameRectangle.Top, U));
    }
    C->GetBrush()->SetStyle(bsSolid);
}
