/*
 * Keeps a registry of tab painter classes, picks one by style or look and feel, and paints and
 * measures a tab control through it. Painting runs front to back: a part is drawn inside its own
 * clip, its rectangle is then excluded, and later parts reach only what is left. The standard
 * painter must lay out before it paints, because CalculateTabsPosition fills the button rectangles
 * that painting and hit testing read. Tab text goes through PrepareTabContent, which leaves the
 * shortened caption and the image and text rectangles in fields for DrawTabContent to draw.
 */
#include "ui/foundation/cxPCPainters.h"

#include "platform/vcl/ImgList.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPC.h"
#include "ui/foundation/cxPCImageList.h"
#include "ui/foundation/cxPCTabs.h"
#include "ui/foundation/cxRegion.h"

#include <algorithm>
#include <memory>

namespace {

// The function-local static is built on the first call, so it is ready even when another file's
// static initialiser asks for it; the unique_ptr deletes the factory at program exit.
std::unique_ptr<TcxPCPaintersFactory>& FactoryInstance() {
    static std::unique_ptr<TcxPCPaintersFactory> F;
    return F;
}

} // namespace

// ----------------------------------------------------------------- factory

void TcxPCPaintersFactory::Register(TcxPCPainterClass C) {
    // A class registered twice keeps its first place. Order matters: the look-and-feel searches
    // run from the back, so a later registration wins over an earlier one.
    if (std::find(FClasses.begin(), FClasses.end(), C) == FClasses.end()) FClasses.push_back(C);
}

// The remaining classes keep their relative order, and with it their precedence. A class that was
// not registered changes nothing.
void TcxPCPaintersFactory::Unregister(TcxPCPainterClass C) {
    FClasses.erase(std::remove(FClasses.begin(), FClasses.end(), C), FClasses.end());
}

// Returns null for an unknown ID, which GetPainterInstance reports as an error when it is passed
// on.
TcxPCPainterClass TcxPCPaintersFactory::FindByStyleID(TcxPCStyleID ID) const {
    for (TcxPCPainterClass C : FClasses)
        if (C->StyleID == ID) return C;
    return nullptr;
}

TcxPCCustomPainter* TcxPCPaintersFactory::GetPainterInstance(TcxPCPainterClass C,
                                                             TcxCustomTabControl* TabControl) const {
    // Reported here, before C is dereferenced below. The painter that Create returns is to be
    // given back through FreePainter, which deletes it.
    if (!C) cxPCRaise("TcxPCPaintersFactory", "GetPainterInstance", "PCPainterClass is nil");
    return C->Create(TabControl);
}

void TcxPCPaintersFactory::FreePainter(TcxPCCustomPainter* Painter) const {
    delete Painter;
}

// Searches from the newest registration to the oldest. The result -1 means that no class calls
// itself the main style for this look and feel; unlike GetDefaultStyleID, there is no fallback.
TcxPCStyleID TcxPCPaintersFactory::GetStyleByLookAndFeel(TcxLookAndFeel* LookAndFeel) const {
    for (auto It = FClasses.rbegin(); It != FClasses.rend(); ++It)
        if ((*It)->IsMainStyleFor(LookAndFeel)) return (*It)->StyleID;
    return -1;
}

TcxPCStyleID TcxPCPaintersFactory::GetDefaultStyleID(TcxLookAndFeel* LookAndFeel) const {
    // The check has to come first, because the fallback at the end reads front(), which is
    // undefined on an empty vector.
    if (FClasses.empty())
        cxPCRaise("TcxPCPaintersFactory", "GetDefaultStyleID", "There are no styles registered");
    for (auto It = FClasses.rbegin(); It != FClasses.rend(); ++It)
        if ((*It)->IsDefaultStyleFor(LookAndFeel)) return (*It)->StyleID;
    // When no class claims the look and feel, the oldest registration serves as the default.
    return FClasses.front()->StyleID;
}

TcxPCPaintersFactory* PaintersFactory() {
    auto& F = FactoryInstance();
    if (!F) {
        // The pointer is stored before the painters are registered, so a call to PaintersFactory
        // made during registration finds the factory instead of starting a second creation.
        F = std::make_unique<TcxPCPaintersFactory>();
        cxPCRegisterPainters();
    }
    return F.get();
}

// ------------------------------------------------------------ custom painter

TcxPCCustomPainter::TcxPCCustomPainter(TcxCustomTabControl* ATabControl) : FTabControl(ATabControl) {}

// Regions still on the stack belong to the painter, as happens when a BeginClip was not matched by
// EndClip. EndClip pops a region before handing it to the canvas, so none of those is deleted
// here.
TcxPCCustomPainter::~TcxPCCustomPainter() {
    for (TcxRegion* R : FClipStack)
        delete R;
}

// The order is also the stacking order: buttons lie over tabs, and tabs over the page frame.
// Swapping the calls would let the lower part claim the shared pixels first. With hidden tabs only
// the page frame is painted.
void TcxPCCustomPainter::Paint(TcxCanvas* ACanvas) {
    FCanvas = ACanvas;
    if (!FTabControl->GetHideTabs()) {
        PrepareTabsPainting();
        PaintNavigatorButtons();
        PaintTabs();
    }
    PaintPageFrame();
}

void TcxPCCustomPainter::RepaintTab(Integer VisibleIndex, TcxPCTabPropertyChanged Kind) {
    TRect R = FTabControl->GetTabVisibleRect(VisibleIndex);
    if (Kind == tpcIsMainTab && !GetClass()->StyleKind) {
        // The main tab's outline overlaps its neighbours: repaint its whole area.
        R = FTabControl->IsNearSideTab(VisibleIndex) ? FTabControl->GetNearTabArea()
                                                     : FTabControl->GetFarTabArea();
    }
    // An empty rectangle means that nothing of the tab shows, so there is nothing to invalidate.
    if (!IsRectEmpty(&R)) FTabControl->InvalidateRect(R, false);
}

// Narrows the clip to R, or replaces it with R, after saving the current region. On false nothing
// was pushed, so EndClip must be called only after true; an extra call would pop the region of an
// enclosing clip.
bool TcxPCCustomPainter::BeginClip(const TRect& R, bool ReplaceClip) {
    if (IsRectEmpty(&R)) return false;
    if (!ReplaceClip && !FCanvas->RectVisible(R)) return false;
    FClipStack.push_back(FCanvas->GetClipRegion());
    if (ReplaceClip) {
        // The region is set relative to the window origin, so the origin is subtracted first: with
        // an origin of (10, 0), a left edge of 30 becomes 20.
        TPoint Org = FCanvas->GetWindowOrg();
        TRect D = R;
        OffsetRect(&D, -Org.X, -Org.Y);
        FCanvas->SetClipRegion(TcxRegion::CreateFromRect(D), rcmCopy);
    } else {
        FCanvas->IntersectClip(R);
    }
    return true;
}

// Restores the region saved by the matching BeginClip and then takes R out of it. The order
// matters, since an exclusion made before the restore would be lost with the narrowed clip. With
// an empty stack nothing is excluded either.
void TcxPCCustomPainter::EndClip(const TRect& R) {
    if (FClipStack.empty()) return;
    TcxRegion* Saved = FClipStack.back();
    FClipStack.pop_back();
    FCanvas->SetClipRegion(Saved, rcmCopy);
    FCanvas->ExcludeFromClip(R);
}

// Shortens Text to fit MaxWidth and tells through Cut whether it did. Widths are measured without
// accelerator marks, but the result keeps them so that the underline can still be drawn. The loop
// takes the longest prefix that fits together with its dots and stops at the first one that is too
// wide.
AnsiString cxPCCutText(TcxCanvas* ACanvas, const AnsiString& Text, int MaxWidth, bool& Cut) {
    Cut = false;
    const AnsiString Display = cxPCRemoveAccelChars(Text);
    if (ACanvas->TextWidth(Display) <= MaxWidth) return Text;
    Cut = true;
    // Prefix lengths are counted in source characters, an accelerator mark
    // staying with the character after it.
    AnsiString Best;
    bool Found = false;
    for (size_t N = 1; N <= Text.size(); ++N) {
        size_t Marks = 0;
        while (Marks < N && Text[N - 1 - Marks] == '&')
            ++Marks;
        // An odd run of marks at the end of the prefix means that the last one belongs to the next
        // character. For "&File" the prefix "&" is skipped and "&F" is tried; in "A&&B" the prefix
        // "A&&" ends in a complete pair and is allowed.
        if (Marks % 2 == 1 && N < Text.size()) continue;
        const AnsiString Prefix = Text.substr(0, N);
        if (ACanvas->TextWidth(cxPCRemoveAccelChars(Prefix) + "...") > MaxWidth) break;
        Best = Prefix + "...";
        Found = true;
    }
    if (Found) return Best;
    // When not even one character fits with dots, the first character is returned without them,
    // together with its mark ("&F" for "&File"), even if it is wider than MaxWidth. Empty text
    // stays empty.
    const size_t First = (Text.size() > 1 && Text[0] == '&') ? 2 : 1;
    return Text.substr(0, First);
}

// ---------------------------------------------------------- standard painter

namespace {

// Measures for one tab kind. The Other and Main variants apply to ordinary tabs and to the main
// tab; the Cut margins replace the normal ones once the caption has been shortened.
struct TKindValues {
    int MinTabHeight;
    int IntervalAlong, IntervalAcross;
    TcxPCOffsets ImageOther, ImageMain, TextOther, TextMain;
    int MarginOther[2], MarginMain[2], CutOther[2], CutMain[2];
};

// Indexed directly by GetKind(), which therefore has to stay within 0 to 2. The last two rows
// differ only in the interval along the row, 3 against 10.
const TKindValues KindValues[3] = {
    {18, 0, 0, {6, 1, 0, 0}, {8, 1, 0, 3}, {5, 1, 5, -1}, {5, 1, 5, 2}, {2, 2}, {4, 4}, {2, 2}, {4, 4}},
    {20, 3, 3, {6, -1, 0, 1}, {7, 0, 0, 0}, {6, 0, 4, 1}, {6, 0, 4, -1}, {2, 2}, {4, 2}, {2, 2}, {3, 2}},
    {20, 10, 3, {6, -1, 0, 1}, {7, 0, 0, 0}, {6, 0, 4, 1}, {6, 0, 4, -1}, {2, 2}, {4, 2}, {2, 2}, {3, 2}},
};

// A list whose images have no width or height counts as no images, so the layout reserves no room
// for it.
bool HasImages(TcxCustomTabControl* C) {
    TCustomImageList* L = C->GetImages();
    return L && L->GetWidth() > 0 && L->GetHeight() > 0;
}

} // namespace

// Depends on the image list and not on a tab, so a tab without an image reserves the same room.
// The 6 is 3 pixels on each side, matching the inset in PrepareTabContent: a 16-pixel image with
// border 0 takes 22.
int TcxPCStandardPainter::ImagePartWidth() {
    if (!HasImages(FTabControl)) return 0;
    return FTabControl->GetImages()->GetWidth() + 2 * FTabControl->GetImageBorder() + 6;
}

int TcxPCStandardPainter::CalculateTabContentHeight() {
    // "Zg" has both a capital and a descender, so the height does not depend on the captions. With
    // text 13 high and images 16 high without a border, the result is the larger of 21 and 22.
    int H = FTabControl->GetCanvas()->TextHeight("Zg") + 8;
    if (HasImages(FTabControl))
        H = std::max(H, FTabControl->GetImages()->GetHeight() + 2 * FTabControl->GetImageBorder() + 6);
    return H;
}

int TcxPCStandardPainter::GetMinTabNormalHeight() {
    return KindValues[GetKind()].MinTabHeight;
}

int TcxPCStandardPainter::CalculateTabNormalHeight() {
    const int Min = GetMinTabNormalHeight();
    int H = std::max(CalculateTabContentHeight(), Min);
    const int TH = FTabControl->GetTabHeight();
    // A set tab height can only enlarge the tab. With a computed height of 22, a setting of 30
    // gives 30, while 10 leaves 22.
    if (TH >= Min && TH > H) H = TH;
    return H;
}

int TcxPCStandardPainter::GetMinTabNormalWidth() {
    // The image part plus 12 counts only once it exceeds 42: 16-pixel images without a border give
    // 34 and so 42, 32-pixel ones give 50.
    return std::max(42, HasImages(FTabControl) ? ImagePartWidth() + 12 : 12);
}

// TabIndex counts in the full tab list, not among the visible tabs as VisibleIndex does elsewhere.
// A set tab width is returned as it is, without the minimum. Otherwise a 40-pixel caption with a
// 22-pixel image part gives 22 + 52 = 74.
int TcxPCStandardPainter::CalculateTabNormalWidth(Integer TabIndex) {
    if (FTabControl->GetTabWidth() > 0) return FTabControl->GetTabWidth();
    const AnsiString& Caption = FTabControl->GetTabs()->GetTab(TabIndex)->GetDisplayCaption();
    const int Text = Caption.empty() ? 12 : FTabControl->GetCanvas()->TextWidth(Caption) + 12;
    return std::max(ImagePartWidth() + Text, GetMinTabNormalWidth());
}

TSize TcxPCStandardPainter::GetTabsIntervals() {
    return {KindValues[GetKind()].IntervalAlong, KindValues[GetKind()].IntervalAcross};
}

void TcxPCStandardPainter::GetTabOffsets(Integer VisibleIndex, TcxPCOffsets& Offsets) {
    (void)VisibleIndex;
    Offsets = {};
}

int TcxPCStandardPainter::GetNavigatorButtonLength(TcxPCNavigatorButton Button) {
    if (Button != nbGoDialog) return 20;
    const TcxTabPosition P = FTabControl->GetTabPosition();
    return (P == tpLeft || P == tpRight) ? 13 : 12;
}

// Tabs lie from Inset along and across; the page frame begins FrameExtra
// beyond the rows (the frame lines of the "Tabs" style).
void TcxPCStandardPainter::CalculateTabsPosition(TcxPCNavigatorButtons Buttons, TcxPCTabsPosition& P) {
    // Reserves the navigator's share at one end of the strip and leaves the rest to the tabs. At
    // width 300 and kind 0 the tabs span 2 to 298; a navigator extent of 44 at the far end moves
    // the right edge to 254, leaving an available extent of 252.
    const int W = FTabControl->GetWidth(), H = FTabControl->GetHeight();
    const int Inset = GetKind() == 0 ? 2 : 0;
    const int FrameExtra = GetKind() == 0 ? 2 : 0;
    P.ContainerRect = {0, 0, W, H};
    P.TabsRect = {Inset, Inset, W - Inset, H - Inset};
    P.NearExtra = FrameExtra;
    P.FarExtra = -FrameExtra;
    P.RowGap = GetTabsIntervals().cy;
    // Has to run before Extent is worked out, because FButtons being empty is what decides that no
    // room is reserved.
    BuildNavigatorButtonList(Buttons);
    const TcxTabPosition TP = FTabControl->GetTabPosition();
    const bool Horizontal = TP == tpTop || TP == tpBottom;
    const int Extent = FButtons.empty() ? 0 : GetNavigatorButtonsExtent(Buttons);
    const TcxPCNavigatorPosition NP = FTabControl->GetNavigatorPosition();
    // The same test as in BuildNavigatorButtonList. The two must agree, or the buttons would be
    // placed at one end and the room for them kept at the other.
    const bool AtStart =
        Horizontal ? (NP == npLeftTop || NP == npLeftBottom) : (NP == npLeftTop || NP == npRightTop);
    if (Horizontal) {
        if (AtStart)
            P.TabsRect.Left += Extent;
        else
            P.TabsRect.Right -= Extent;
        P.AvailableExtent = P.TabsRect.Right - P.TabsRect.Left;
    } else {
        if (AtStart)
            P.TabsRect.Top += Extent;
        else
            P.TabsRect.Bottom -= Extent;
        P.AvailableExtent = P.TabsRect.Bottom - P.TabsRect.Top;
    }
}

void TcxPCStandardPainter::BuildNavigatorButtonList(TcxPCNavigatorButtons Buttons) {
    // Cleared before the early return, so that after a layout without buttons neither painting nor
    // hit testing finds rectangles from an earlier one.
    FButtons.clear();
    FNavigatorArea = {};
    if (Buttons.Empty()) return;
    const TcxTabPosition TP = FTabControl->GetTabPosition();
    const bool Horizontal = TP == tpTop || TP == tpBottom;
    const TcxPCNavigatorPosition NP = FTabControl->GetNavigatorPosition();
    const bool AtStart =
        Horizontal ? (NP == npLeftTop || NP == npLeftBottom) : (NP == npLeftTop || NP == npRightTop);
    // The two orders keep the list button next to the tabs and the arrow buttons towards the
    // control's edge, whichever end the navigator is at.
    std::vector<TcxPCNavigatorButton> Order =
        AtStart ? std::vector<TcxPCNavigatorButton>{nbTopLeft, nbBottomRight, nbGoDialog}
                : std::vector<TcxPCNavigatorButton>{nbGoDialog, nbTopLeft, nbBottomRight};
    const int W = FTabControl->GetWidth(), H = FTabControl->GetHeight();
    const int Along = GetNavigatorButtonsAlongInset(), Across = GetNavigatorButtonsAcrossInset();
    const int Thick = GetNavigatorButtonThickness();
    const int Extent = GetNavigatorButtonsExtent(Buttons);
    // At the far end the position is counted back from the edge: with a width of 300, an inset of
    // 2 and an extent of 44, the strip starts at 254 and ends at 298.
    const int Start = AtStart ? Along : (Horizontal ? W : H) - Along - Extent;
    int Pos = Start + GetNavigatorButtonsEndGap();
    // On the row of tabs: the edge of the strip's side.
    const int AcrossStart = (TP == tpTop || TP == tpLeft) ? Across : (Horizontal ? H : W) - Across - Thick;
    for (auto B : Order) {
        if (!Buttons.Contains(B)) continue;
        const int L = GetNavigatorButtonLength(B);
        const TRect R = Horizontal ? TRect{Pos, AcrossStart, Pos + L, AcrossStart + Thick}
                                   : TRect{AcrossStart, Pos, AcrossStart + Thick, Pos + L};
        FButtons.push_back({B, R});
        Pos += L + GetNavigatorButtonsGap();
    }
    // The area holds the gaps at both ends too.
    FNavigatorArea = Horizontal ? TRect{Start, AcrossStart, Start + Extent, AcrossStart + Thick}
                                : TRect{AcrossStart, Start, AcrossStart + Thick, Start + Extent};
}

// Sums the lengths of the buttons in the set, the gaps between them and a gap at each end. Two
// 20-pixel buttons with gaps of 1 throughout take 40 + 1 + 2 = 43. The loop relies on the button
// enumeration having the values 0 to 2.
int TcxPCStandardPainter::GetNavigatorButtonsExtent(TcxPCNavigatorButtons Buttons) {
    int Extent = 0, Count = 0;
    for (int I = 0; I < 3; ++I) {
        const auto B = static_cast<TcxPCNavigatorButton>(I);
        if (!Buttons.Contains(B)) continue;
        Extent += GetNavigatorButtonLength(B);
        ++Count;
    }
    if (Count == 0) return 0;
    return Extent + (Count - 1) * GetNavigatorButtonsGap() + 2 * GetNavigatorButtonsEndGap();
}

bool TcxPCStandardPainter::HitTestNavigatorButton(int X, int Y, TcxPCNavigatorButton& Button) {
    if (FTabControl->GetHideTabs()) return false;
    // The rectangles date from the last layout, so each is checked against the buttons the control
    // has now. Button is left untouched when nothing is hit.
    for (const TButtonInfo& B : FButtons)
        if (FTabControl->GetNavigatorButtons().Contains(B.Button) && PtInRect(&B.Rect, TPoint{X, Y})) {
            Button = B.Button;
            return true;
        }
    return false;
}

// Returns an empty rectangle when the list button is not laid out or no longer belongs to the
// control's buttons.
TRect TcxPCStandardPainter::GetListButtonBounds() {
    for (const TButtonInfo& B : FButtons)
        if (B.Button == nbGoDialog && FTabControl->GetNavigatorButtons().Contains(nbGoDialog)) return B.Rect;
    return {};
}

TRect TcxPCStandardPainter::GetStandardPageRect() {
    TRect R{0, 0, FTabControl->GetWidth(), FTabControl->GetHeight()};
    if (FTabControl->GetHideTabs()) return R;
    const TcxTabPosition TP = FTabControl->GetTabPosition();
    const bool Horizontal = TP == tpTop || TP == tpBottom;
    const TRect& N = FTabControl->GetNearTabArea();
    const TRect& F = FTabControl->GetFarTabArea();
    // The condition on the left picks which edge is assigned. In a 300 by 200 control with tabs on
    // top and a near area ending at 22, the page becomes 0, 22, 300, 200. An empty area leaves its
    // edge at the control's border.
    if (!IsRectEmpty(&N)) (Horizontal ? R.Top : R.Left) = Horizontal ? N.Bottom : N.Right;
    if (!IsRectEmpty(&F)) (Horizontal ? R.Bottom : R.Right) = Horizontal ? F.Top : F.Left;
    return R;
}

TRect TcxPCStandardPainter::GetPageFrameRect() {
    return GetStandardPageRect();
}

TColor TcxPCStandardPainter::GetTabColor(Integer VisibleIndex) {
    TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(VisibleIndex);
    // Highlighting is tested before the main tab, so a highlighted main tab takes the highlight
    // colour.
    if (Tab->GetHighlighted()) return clHighlight;
    if (VisibleIndex == FTabControl->GetMainTabVisibleIndex()) return clBtnHighlight;
    return FTabControl->GetColor();
}

void TcxPCStandardPainter::Paint(TcxCanvas* ACanvas) {
    FCanvas = ACanvas;
    // The inherited call has to come before the fill below, which covers the whole control and
    // relies on the painted parts having been taken out of the clip by then.
    TcxPCCustomPainter::Paint(ACanvas);
    // What no part covered takes the control's colour.
    FCanvas->FillRect(TRect{0, 0, FTabControl->GetWidth(), FTabControl->GetHeight()},
                      FTabControl->GetColor());
}

void TcxPCStandardPainter::PaintNavigatorButtons() {
    for (const TButtonInfo& B : FButtons) {
        if (!FTabControl->GetNavigatorButtons().Contains(B.Button)) continue;
        // False means that the button is hidden or already covered. Nothing was saved in that
        // case, so the loop goes on without EndClip.
        if (!BeginClip(B.Rect, false)) continue;
        DrawNavigatorButton(B.Button, B.Rect);
        EndClip(B.Rect);
    }
}

namespace {

// A filled triangle of the given size pointing in a direction (0 left, 1
// right, 2 up, 3 down), its base centred on (CX, CY).
void DrawArrow(TcxCanvas* C, int CX, int CY, int Size, int Dir, TColor Color) {
    for (int I = 0; I < Size; ++I) {
        const int Half = Size - 1 - I;
        switch (Dir) {
        case 0:
            C->FillRect(TRect{CX - Size / 2 + I, CY - Half, CX - Size / 2 + I + 1, CY + Half + 1}, Color);
            break;
        case 1:
            C->FillRect(TRect{CX + Size / 2 - I, CY - Half, CX + Size / 2 - I + 1, CY + Half + 1}, Color);
            break;
        case 2:
            C->FillRect(TRect{CX - Half, CY - Size / 2 + I, CX + Half + 1, CY - Size / 2 + I + 1}, Color);
            break;
        default:
            C->FillRect(TRect{CX - Half, CY + Size / 2 - I, CX + Half + 1, CY + Size / 2 - I + 1}, Color);
            break;
        }
    }
}

// Two-pixel 3-D frame: outer top-left, inner top-left, outer bottom-right, inner bottom-right.
void Frame3D(TcxCanvas* C, TRect R, TColor OuterTL, TColor InnerTL, TColor OuterBR, TColor InnerBR) {
    // R is a copy, so shrinking it for the inner ring does not change the caller's rectangle.
    C->DrawComplexFrame(R, OuterTL, OuterBR);
    InflateRect(&R, -1, -1);
    C->DrawComplexFrame(R, InnerTL, InnerBR);
}

} // namespace

// Arrow glyphs: centred in the button, previous and next of size 5, the
// list button's of size 4 pointing down.
void TcxPCStandardPainter::DrawNavigatorButton(TcxPCNavigatorButton Button, const TRect& R) {
    const TcxPCNavigatorButtonState S = FTabControl->GetNavigatorButtonState(Button);
    // A pressed button swaps the light and dark sides of the frame, which makes it look sunken.
    if (S == nbsPressed)
        Frame3D(FCanvas, R, clBtnShadow, cl3DDkShadow, clBtnHighlight, cl3DLight);
    else
        Frame3D(FCanvas, R, cl3DLight, clBtnHighlight, cl3DDkShadow, clBtnShadow);
    TRect In = R;
    // Two pixels on each side keep the fill off the frame just drawn.
    InflateRect(&In, -2, -2);
    FCanvas->FillRect(In, clBtnFace);
    DrawNavigatorGlyph(Button, R, S == nbsHotTrack ? FTabControl->GetHotTrackColor() : clBtnText,
                       S == nbsDisabled);
}

void TcxPCStandardPainter::DrawNavigatorGlyph(TcxPCNavigatorButton Button, const TRect& R, TColor Color,
                                              bool Disabled) {
    const TcxTabPosition TP = FTabControl->GetTabPosition();
    const bool Horizontal = TP == tpTop || TP == tpBottom;
    int Dir, Size = 5;
    if (Button == nbGoDialog) {
        Dir = 3;
        Size = 4;
    } else {
        Dir = Horizontal ? (Button == nbTopLeft ? 0 : 1) : (Button == nbTopLeft ? 2 : 3);
    }
    const int CX = (R.Left + R.Right) / 2, CY = (R.Top + R.Bottom) / 2;
    if (Disabled) {
        // The light copy is drawn first, one pixel down and right, so that the shadow-coloured
        // glyph covers all but its edge and looks engraved. Color is not used for a disabled
        // button.
        DrawArrow(FCanvas, CX + 1, CY + 1, Size, Dir, clBtnHighlight);
        DrawArrow(FCanvas, CX, CY, Size, Dir, clBtnShadow);
    } else {
        DrawArrow(FCanvas, CX, CY, Size, Dir, Color);
    }
}

// Only invalidates. The state passed in is not needed, since DrawNavigatorButton asks the control
// for the current one when it paints.
void TcxPCStandardPainter::RepaintNavigatorButton(TcxPCNavigatorButton Button, TcxPCNavigatorButtonState) {
    for (const TButtonInfo& B : FButtons)
        if (B.Button == Button) FTabControl->InvalidateRect(B.Rect, false);
}

void TcxPCStandardPainter::PaintTabs() {
    const Integer Count = FTabControl->GetVisibleTabCount();
    const Integer Main = FTabControl->GetMainTabVisibleIndex();
    // The "Tabs" main tab is enlarged over its neighbours: drawn first, the
    // others are clipped away from it.
    if (GetKind() == 0 && GetClass()->StyleID == cxPCTabsStyle && Main != -1) DrawTab(Main);
    // Without a main tab the index is -1, which matches no V, so the loop then draws every visible
    // tab.
    for (Integer V = 0; V < Count; ++V)
        if (!(GetClass()->StyleID == cxPCTabsStyle && V == Main)) DrawTab(V);
}

// Clips to the visible part of the tab but lays it out in its full rectangle, so a partly scrolled
// tab is cut off rather than squeezed. EndClip runs even when an OnDrawTab handler has cleared
// DefaultDraw, which keeps the handler's painting from being covered later.
void TcxPCStandardPainter::DrawTab(Integer VisibleIndex) {
    const TRect Clip = FTabControl->GetTabVisibleRect(VisibleIndex);
    if (!BeginClip(Clip, false)) return;
    TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(VisibleIndex);
    bool DefaultDraw = true;
    if (FTabControl->GetOwnerDraw() && FTabControl->OnDrawTab)
        FTabControl->OnDrawTab(FTabControl, Tab, DefaultDraw);
    if (DefaultDraw) {
        const TRect R = FTabControl->GetTabFullRect(VisibleIndex);
        FCanvas->FillRect(R, GetTabColor(VisibleIndex));
        // Set again for each tab, because drawing a disabled, hot or highlighted caption leaves
        // its own colour in the canvas font.
        FCanvas->GetFont()->SetColor(FTabControl->GetFont()->GetColor());
        DrawTabContent(VisibleIndex, GetTabColor(VisibleIndex));
        DrawTabFrame(VisibleIndex);
        if (VisibleIndex == FTabControl->GetMainTabVisibleIndex() && Tab->GetRealEnabled() &&
            FTabControl->Focused()) {
            TRect F = R;
            InflateRect(&F, -1, -1);
            FCanvas->DrawFocusRect(F);
        }
    }
    EndClip(Clip);
}

// Turns the kind's top and bottom offsets into near and far ones, measured from the screen's left
// for vertical text and from its top otherwise.
void TcxPCStandardPainter::GetTabContentAcrossOffsets(Integer VisibleIndex, int& ImageNear, int& ImageFar,
                                                      int& TextNear, int& TextFar) {
    const bool Main = VisibleIndex == FTabControl->GetMainTabVisibleIndex();
    const TKindValues& K = KindValues[GetKind()];
    const TcxPCOffsets& IO = Main ? K.ImageMain : K.ImageOther;
    const TcxPCOffsets& TO = Main ? K.TextMain : K.TextOther;
    int ImageTop = IO.Top, ImageBottom = IO.Bottom, TextTop = TO.Top, TextBottom = TO.Bottom;
    if (Main && GetClass()->MovesSelectedRowToPage) {
        // A main tab joined to a page above or to its left has its text
        // shifted away from the page.
        const Integer Code = FTabControl->GetTabOrientationCode(VisibleIndex);
        if (Code == 5 || Code == 7 || Code == 10) {
            // The larger offset is moved to the other side: a top of 1 and a bottom of 2 become 3
            // and 1, which pushes the text down by the difference.
            ++TextBottom;
            std::swap(TextTop, TextBottom);
        }
    }
    // The text's top is the screen's left for bottom-to-top text and its
    // right for top-to-bottom text.
    const bool Flip = FTabControl->IsVerticalText() && FTabControl->GetTextRotationKind() == 2;
    ImageNear = Flip ? ImageBottom : ImageTop;
    ImageFar = Flip ? ImageTop : ImageBottom;
    TextNear = Flip ? TextBottom : TextTop;
    TextFar = Flip ? TextTop : TextBottom;
}

// Works out the caption, image and text positions of one tab and leaves them in fields, so the
// results hold only until the next tab is prepared. It measures on FCanvas, so Paint must have set
// the canvas and its font must already be the one used for drawing.
void TcxPCStandardPainter::PrepareTabContent(Integer VisibleIndex) {
    TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(VisibleIndex);
    const bool Main = VisibleIndex == FTabControl->GetMainTabVisibleIndex();
    const TKindValues& K = KindValues[GetKind()];
    const TRect R = FTabControl->GetTabFullRect(VisibleIndex);
    const int* Margins = Main ? K.MarginMain : K.MarginOther;
    const bool Vertical = FTabControl->IsVerticalText();
    const int Length = Vertical ? R.Height() : R.Width();
    // A tab 100 long with margins of 2 and 2 and an image part of 22 leaves 74 for the caption.
    const int Avail = Length - Margins[0] - Margins[1] - ImagePartWidth();
    bool Cut = false;
    FShortText = cxPCCutText(FCanvas, Tab->GetCaption(), Avail, Cut);
    const int* UsedMargins = Cut ? (Main ? K.CutMain : K.CutOther) : Margins;
    // Measured again, because the caption may have been shortened since.
    const int TextW = FCanvas->TextWidth(cxPCRemoveAccelChars(FShortText));
    const int TextH = FCanvas->TextHeight("Zg");
    const int ImgW = ImagePartWidth();
    int ImageNear, ImageFar, TextNear, TextFar;
    GetTabContentAcrossOffsets(VisibleIndex, ImageNear, ImageFar, TextNear, TextFar);
    const bool HasImage = HasImages(FTabControl) && Tab->GetImageIndex() >= 0;
    TcxPCImageList* L = FTabControl->GetImageList();
    // Across the text: image and text each centred between their offsets.
    const int AcrossExtent = Vertical ? R.Width() : R.Height();
    const int AcrossStart = Vertical ? R.Left : R.Top;
    const int ImageExtent = HasImage ? (Vertical ? L->GetWidth() : L->GetHeight()) : 0;
    // Unequal offsets move the centre. With an extent of 22, a 16-pixel image and offsets of 1 and
    // 3, the image starts at 1 + (22 - 1 - 3 - 16) / 2 = 2, where equal offsets would give 3.
    const int ImageAcross = AcrossStart + ImageNear + (AcrossExtent - ImageNear - ImageFar - ImageExtent) / 2;
    const int TextAcross = AcrossStart + TextNear + (AcrossExtent - TextNear - TextFar - TextH) / 2;
    const int Inset = FTabControl->GetImageBorder() + 3;
    // Emptied for each tab, because DrawTabContent takes a non-empty rectangle as the sign that
    // there is an image to draw.
    FImageRect = TRect{};
    if (Vertical) {
        // Along the text from its start: the bottom for bottom-to-top text,
        // else the top.
        const bool Up = FTabControl->GetTextRotationKind() == 1;
        // Start is a distance from the end where the text begins. With height 100, top 0, image
        // part 22 and text 40 it is 19 and TextStart is 41: bottom-to-top text lies from 19 to 59,
        // top-to-bottom text from 41 to 81. Shortened text starts at its margin instead of being
        // centred.
        const int Start = Cut ? UsedMargins[0] : (R.Height() - ImgW - TextW) / 2;
        const int TextStart = Start + ImgW;
        if (HasImage) {
            const int Y = Up ? R.Bottom - Start - Inset - L->GetHeight() : R.Top + Start + Inset;
            FImageRect = Bounds(ImageAcross, Y, L->GetWidth(), L->GetHeight());
        }
        FTextRect =
            Up ? TRect{TextAcross, R.Bottom - TextStart - TextW, TextAcross + TextH, R.Bottom - TextStart}
               : TRect{TextAcross, R.Top + TextStart, TextAcross + TextH, R.Top + TextStart + TextW};
    } else {
        const int Start = Cut ? R.Left + UsedMargins[0] : R.Left + (R.Width() - ImgW - TextW) / 2;
        if (HasImage) FImageRect = Bounds(Start + Inset, ImageAcross, L->GetWidth(), L->GetHeight());
        FTextRect = TRect{Start + ImgW, TextAcross, Start + ImgW + TextW, TextAcross + TextH};
    }
}

void TcxPCStandardPainter::DrawTabContent(Integer VisibleIndex, TColor Color) {
    TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(VisibleIndex);
    // The handler receives the canvas font before anything is measured, so a font it changes also
    // decides where the caption is cut and placed.
    if (FTabControl->OnDrawTabEx) FTabControl->OnDrawTabEx(FTabControl, Tab, FCanvas->GetFont());
    PrepareTabContent(VisibleIndex);
    const bool Vertical = FTabControl->IsVerticalText();
    if (!IsRectEmpty(&FImageRect))
        FTabControl->GetImageList()->Draw(FCanvas, FImageRect.Left, FImageRect.Top, Tab->GetImageIndex(),
                                          Color, Tab->GetRealEnabled());
    if (FShortText.empty()) return;
    // The caption on Target in Rect: embossed when the tab is disabled.
    auto DrawCaption = [&](TcxCanvas* Target, const TRect& Rect) {
        Target->GetBrush()->SetStyle(bsClear);
        // Disabled goes before hot, and hot before highlighted. When none applies, the font keeps
        // the colour it had when the caption was reached.
        if (!Tab->GetRealEnabled()) {
            TRect Sh = Rect;
            OffsetRect(&Sh, 1, 1);
            Target->GetFont()->SetColor(clBtnHighlight);
            Target->DrawText(FShortText, Sh, 0);
            Target->GetFont()->SetColor(clBtnShadow);
        } else if (VisibleIndex == FTabControl->GetHotTabVisibleIndex() && FTabControl->GetHotTrack()) {
            Target->GetFont()->SetColor(FTabControl->GetHotTrackColor());
        } else if (Tab->GetHighlighted()) {
            Target->GetFont()->SetColor(clHighlightText);
        }
        Target->DrawText(FShortText, Rect, 0);
        Target->GetBrush()->SetStyle(bsSolid);
    };
    if (!Vertical) {
        DrawCaption(FCanvas, FTextRect);
        return;
    }
    // Vertical text: drawn level on the tab's colour, then turned into place.
    const int W = FTextRect.Height() + 1, H = FTextRect.Width() + 1;
    TBitmap Text(W, H);
    Text.SetPixelFormat(pf32bit);
    Text.GetCanvas()->GetBrush()->SetColor(Color);
    Text.GetCanvas()->FillRect(TRect{0, 0, W, H});
    // Copies the font the caption was measured with, so that it fits the bitmap. Caption colours
    // are then set on the bitmap's font and not on the one in FCanvas.
    Text.GetCanvas()->GetFont()->Assign(FCanvas->GetFont());
    TcxCanvas TextCanvas(Text.GetCanvas());
    DrawCaption(&TextCanvas, TRect{0, 0, W - 1, H - 1});
    const bool Up = FTabControl->GetTextRotationKind() == 1;
    cxPCTurnBitmap(&Text, Up ? 3 : 1);
    // For bottom-to-top text the turn brings the bitmap's spare right-hand column to the top, so
    // the bitmap is placed one pixel higher to keep the text in its rectangle.
    FCanvas->GetCanvas()->Draw(FTextRect.Left, FTextRect.Top - (Up ? 1 : 0), &Text);
}

void TcxPCStandardPainter::PaintPageFrame() {
    const TRect R = GetPageFrameRect();
    FCanvas->FillRect(R, FTabControl->GetColor());
    TRect F = R;
    // The frame lies outside the page: a page of 0, 24, 300, 200 gets a frame of -2, 22, 302, 202.
    // When the page fills the control, the frame falls beyond its edges.
    InflateRect(&F, 2, 2);
    Frame3D(FCanvas, F, clBtnHighlight, cl3DLight, cl3DDkShadow, clBtnShadow);
    // Nothing was saved with BeginClip here, so the exclusion simply stays in force, and the
    // closing fill in Paint leaves both page and frame alone.
    FCanvas->ExcludeFromClip(F);
}
