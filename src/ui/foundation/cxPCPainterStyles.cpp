// The four tab styles. Outline pixels of the "Tabs" style: the tab's full
// rectangle is the outline's outer edge; light sides (top, left) carry the
// outer clBtnHighlight and inner cl3DLight lines, dark sides (right,
// bottom) outer cl3DDkShadow and inner clBtnShadow; the two corners away
// from the page are cut by one pixel (left in the control's colour).
#include "ui/foundation/cxPCPainters.h"

#include "platform/vcl/ImgList.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPC.h"
#include "ui/foundation/cxPCImageList.h"
#include "ui/foundation/cxPCTabs.h"
#include "ui/foundation/dxThemeManager.h"
#include "ui/foundation/dxUxTheme.h"

#include <algorithm>

namespace {

// Defines four tab styles: which look calls for them, how large their tabs and page are, and how
// they are drawn. Meta records tie each painter class to its look tests and its creator and are
// handed to the painters factory. The layout asks a painter for sizes and offsets; drawing then
// reads the finished rectangles back from the control. The "Tabs" style has a themed and a
// standard way, and its overrides test IsNativePainting before choosing. Page frames and finished
// lines are excluded from the clip, so what is painted later cannot cover them.
template <class T> TcxPCCustomPainter* CreatePainter(TcxCustomTabControl* C) {
    return new T(C);
}

// Stands in the Meta records where no look should call for the style.
bool Never(TcxLookAndFeel*) {
    return false;
}

// Needs both the availability check and a theme that actually opens.
bool TabThemeAvailable() {
    return AreThemesAvailable(TdxThemedObjectKinds{tokTab}) && OpenThemeByType(tokTab) != nullptr;
}

// A missing look-and-feel fails the test, as in the other look tests here.
bool TabsMain(TcxLookAndFeel* L) {
    return L && L->GetActiveKind() == lfStandard;
}
// Asks about the native style alone, whatever the look's kind is.
bool TabsDefault(TcxLookAndFeel* L) {
    return L && L->GetActiveNativeStyle();
}
// Steps back when native style is on and the tab theme can be opened; TabsDefault holds in that
// case.
bool FlatButtonsMain(TcxLookAndFeel* L) {
    return L && L->GetActiveKind() == lfFlat && !(L->GetActiveNativeStyle() && TabThemeAvailable());
}
// The same rule as for FlatButtonsMain, for the ultra-flat look.
bool FlatMain(TcxLookAndFeel* L) {
    return L && L->GetActiveKind() == lfUltraFlat && !(L->GetActiveNativeStyle() && TabThemeAvailable());
}

constexpr int TabPane = TabPaneThemePart;
// Windows theme API values: the property id of the text colour, and below it the request for a
// part's true size.
constexpr int ThemeTextColor = 3803;
constexpr int ThemeSizeTrue = 1;

// The side a tab really stands on. It differs from the control's tab position when the layout has
// moved the tab's row to the opposite side of the page.
TcxTabPosition TabSide(TcxCustomTabControl* C, Integer V) {
    const bool Near = C->IsNearSideTab(V);
    const TcxTabPosition P = C->GetTabPosition();
    if (P == tpTop || P == tpBottom) return Near ? tpTop : tpBottom;
    return Near ? tpLeft : tpRight;
}

} // namespace

// The initialiser is positional, so the entries must stay in the order of the fields. The two
// functions before the creator are the look tests.
const TcxPCPainterMeta TcxPCTabsPainter::Meta = {"TcxPCTabsPainter",
                                                 1,
                                                 "Tabs",
                                                 0,
                                                 true,
                                                 false,
                                                 false,
                                                 TabsMain,
                                                 TabsDefault,
                                                 CreatePainter<TcxPCTabsPainter>};
// Both look tests fail, so no look-and-feel calls for this style.
const TcxPCPainterMeta TcxPCButtonsPainter::Meta = {"TcxPCButtonsPainter",
                                                    2,
                                                    "Buttons",
                                                    1,
                                                    false,
                                                    true,
                                                    true,
                                                    Never,
                                                    Never,
                                                    CreatePainter<TcxPCButtonsPainter>};
// Wanted as the main style for the flat look, but not through the second test.
const TcxPCPainterMeta TcxPCFlatButtonsPainter::Meta = {"TcxPCFlatButtonsPainter",
                                                        3,
                                                        "FlatButtons",
                                                        2,
                                                        false,
                                                        true,
                                                        true,
                                                        FlatButtonsMain,
                                                        Never,
                                                        CreatePainter<TcxPCFlatButtonsPainter>};
const TcxPCPainterMeta TcxPCFlatPainter::Meta = {
    "TcxPCFlatPainter", 5, "Flat", 0, true, false, false, FlatMain, Never, CreatePainter<TcxPCFlatPainter>};

// Passes the addresses of the static Meta records; cxPCUnregisterPainters must name the same four.
void cxPCRegisterPainters() {
    TcxPCPaintersFactory* F = PaintersFactory();
    F->Register(&TcxPCTabsPainter::Meta);
    F->Register(&TcxPCButtonsPainter::Meta);
    F->Register(&TcxPCFlatButtonsPainter::Meta);
    F->Register(&TcxPCFlatPainter::Meta);
}

void cxPCUnregisterPainters() {
    TcxPCPaintersFactory* F = PaintersFactory();
    F->Unregister(&TcxPCTabsPainter::Meta);
    F->Unregister(&TcxPCButtonsPainter::Meta);
    F->Unregister(&TcxPCFlatButtonsPainter::Meta);
    F->Unregister(&TcxPCFlatPainter::Meta);
}

// Adds 20 to each channel and stops at 255, so 212 becomes 232 and 240 becomes 255. The colour is
// worked out at the first call and kept from then on.
TColor cxPCLightBtnFaceColor() {
    static const TColor C = [] {
        const COLORREF F = ColorToRGB(clBtnFace);
        auto L = [](int V) { return std::min(255, V + 20); };
        return static_cast<TColor>(RGB(L(GetRValue(F)), L(GetGValue(F)), L(GetBValue(F))));
    }();
    return C;
}

// ------------------------------------------------------------------- Tabs

void TcxPCTabsPainter::GetTabOffsets(Integer VisibleIndex, TcxPCOffsets& Offsets) {
    // Reset first, because the record still holds the offsets of the last layout, when this tab
    // may have been the main one.
    Offsets = {};
    if (VisibleIndex != FTabControl->GetMainTabVisibleIndex()) return;
    // The main tab grows by 2 pixels on three sides and by 1 toward the page, so it overlaps its
    // neighbours and the page edge.
    switch (TabSide(FTabControl, VisibleIndex)) {
    case tpTop:
        Offsets = {-2, -2, 2, 1};
        break;
    case tpBottom:
        Offsets = {-2, -1, 2, 2};
        break;
    case tpLeft:
        Offsets = {-2, -2, 1, 2};
        break;
    case tpRight:
        Offsets = {-1, -2, 2, 2};
        break;
    }
}

TRect TcxPCTabsPainter::GetPageFrameRect() {
    TRect R = GetStandardPageRect();
    // Leaves at least 2 pixels at the control's edges, where PaintPageFrame draws the border
    // around this rectangle. A control of 200 by 100 gives at most (2, 2, 198, 98).
    TRect Inner{2, 2, FTabControl->GetWidth() - 2, FTabControl->GetHeight() - 2};
    IntersectRect(&R, &R, &Inner);
    return R;
}

// A disabled tab keeps the face colour even when it is highlighted.
TColor TcxPCTabsPainter::GetTabColor(Integer VisibleIndex) {
    TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(VisibleIndex);
    return Tab->GetHighlighted() && Tab->GetRealEnabled() ? clHighlight : clBtnFace;
}

void TcxPCTabsPainter::DrawTabFrame(Integer VisibleIndex) {
    const TRect R = FTabControl->GetTabFullRect(VisibleIndex);
    const TcxTabPosition Side = TabSide(FTabControl, VisibleIndex);
    const bool Main = VisibleIndex == FTabControl->GetMainTabVisibleIndex();
    TcxCanvas* C = FCanvas;
    // Right and bottom edges are exclusive, so Rt and B are the last column and row that belong to
    // the tab.
    const int L = R.Left, T = R.Top, Rt = R.Right - 1, B = R.Bottom - 1;
    // Lines on the three sides away from the page; corners cut by one pixel.
    auto HLine = [C](int X1, int X2, int Y, TColor Col) { C->FillRect(TRect{X1, Y, X2 + 1, Y + 1}, Col); };
    auto VLine = [C](int X, int Y1, int Y2, TColor Col) { C->FillRect(TRect{X, Y1, X + 1, Y2 + 1}, Col); };
    const TColor Back = FTabControl->GetColor();
    switch (Side) {
    case tpTop:
        // The lines stop 2 pixels short of the corners, which the single pixels below then shape.
        HLine(L + 2, Rt - 2, T, clBtnHighlight), HLine(L + 2, Rt - 2, T + 1, cl3DLight);
        VLine(L, T + 2, B, clBtnHighlight), VLine(L + 1, T + 1, B, cl3DLight);
        VLine(Rt, T + 2, B, cl3DDkShadow), VLine(Rt - 1, T + 1, B, clBtnShadow);
        C->SetPixel(L, T, Back), C->SetPixel(Rt, T, Back);
        // Must follow the vertical lines, which have just painted these two pixels in the inner
        // colours.
        C->SetPixel(L + 1, T + 1, clBtnHighlight), C->SetPixel(Rt - 1, T + 1, cl3DDkShadow);
        // A tab that is not the main one gives its two pixel rows next to the page back to the
        // control's colour. The main tab keeps them and so joins the page.
        if (!Main) HLine(L, Rt, B - 1, Back), HLine(L, Rt, B, Back);
        break;
    case tpBottom:
        // Mirrors the top case: the outer line now lies at the bottom and is dark, and the two
        // rows given back are the upper ones.
        HLine(L + 2, Rt - 2, B, cl3DDkShadow), HLine(L + 2, Rt - 2, B - 1, clBtnShadow);
        VLine(L, T, B - 2, clBtnHighlight), VLine(L + 1, T, B - 1, cl3DLight);
        VLine(Rt, T, B - 2, cl3DDkShadow), VLine(Rt - 1, T, B - 1, clBtnShadow);
        C->SetPixel(L, B, Back), C->SetPixel(Rt, B, Back);
        if (!Main) HLine(L, Rt, T, Back), HLine(L, Rt, T + 1, Back);
        break;
    case tpLeft:
        VLine(L, T + 2, B - 2, clBtnHighlight), VLine(L + 1, T + 2, B - 2, cl3DLight);
        // On a left tab the horizontal lines run up to the page at the right edge, and just the
        // two left corners are cut.
        HLine(L + 2, Rt, T, clBtnHighlight), HLine(L + 1, Rt, T + 1, cl3DLight);
        HLine(L + 2, Rt, B, cl3DDkShadow), HLine(L + 1, Rt, B - 1, clBtnShadow);
        C->SetPixel(L, T, Back), C->SetPixel(L, B, Back);
        if (!Main) VLine(Rt - 1, T, B, Back), VLine(Rt, T, B, Back);
        break;
    case tpRight:
        // The dark lines form the outer side here, and the cut corners are the right ones.
        VLine(Rt, T + 2, B - 2, cl3DDkShadow), VLine(Rt - 1, T + 2, B - 2, clBtnShadow);
        HLine(L, Rt - 2, T, clBtnHighlight), HLine(L, Rt - 1, T + 1, cl3DLight);
        HLine(L, Rt - 2, B, cl3DDkShadow), HLine(L, Rt - 1, B - 1, clBtnShadow);
        C->SetPixel(Rt, T, Back), C->SetPixel(Rt, B, Back);
        if (!Main) VLine(L, T, B, Back), VLine(L + 1, T, B, Back);
        break;
    }
}

void TcxPCTabsPainter::PaintPageFrame() {
    if (!IsNativePainting()) {
        TcxPCStandardPainter::PaintPageFrame();
        return;
    }
    TRect F = GetPageFrameRect();
    // Grows the page by the 2 pixels that GetPageFrameRect left free, so the themed border
    // surrounds the page instead of covering it.
    InflateRect(&F, 2, 2);
    HTHEME Theme = OpenThemeByType(tokTab);
    // A partly transparent pane would show old pixels, so the parent's background goes under it
    // first.
    if (CallIsThemeBackgroundPartiallyTransparent(Theme, TabPane, 0))
        CallDrawThemeParentBackground(FTabControl->GetHandle(), FCanvas->GetHandle(), &F);
    CallDrawThemeBackground(Theme, FCanvas->GetHandle(), TabPane, 0, &F, nullptr);
    // Protects the pane from the parent background that Paint draws over the whole control at the
    // end.
    FCanvas->ExcludeFromClip(F);
}

// ------------------------------------------------------------ Tabs, native
//
// Theme parts of the tab class: 1 item, 2 item at the left edge, 3 at the
// right edge; 5, 6, 7 the same for the selected (top) item; 9 the pane.
// The spin class draws the navigator buttons: 1 up, 2 down, 3 right, 4 left.

bool TcxPCTabsPainter::IsNativePainting() {
    // True when the look asks for native style, the control is not being destroyed and the tab
    // theme opens. Sizes and drawing both ask it, so a change between layout and painting would
    // mix the two ways.
    TcxLookAndFeel* L = FTabControl->GetLookAndFeel();
    return L && L->GetNativeStyle() && !FTabControl->GetIsDestroying() &&
           AreThemesAvailable(TdxThemedObjectKinds{tokTab}) && OpenThemeByType(tokTab) != nullptr;
}

void TcxPCTabsPainter::GetTabNativePartAndState(Integer V, int& Part, int& State) {
    TcxVisibleTabList* Tabs = FTabControl->GetVisibleTabs();
    const Integer Count = FTabControl->GetVisibleTabCount();
    const bool Main = V == FTabControl->GetMainTabVisibleIndex();
    // With more than one row, the first and last tab are judged within a row; otherwise within the
    // whole visible list.
    const bool MultiRow = FTabControl->GetMultiLine() && FTabControl->GetRowCount() > 1;
    const Integer Row = Tabs->GetTab(V)->Row;
    // V == 0 is tested first, which keeps V - 1 from going below the list; the next line guards V
    // + 1 in the same way.
    const bool First = MultiRow ? V == 0 || Tabs->GetTab(V - 1)->Row != Row : V == 0;
    bool Last = MultiRow ? V == Count - 1 || Tabs->GetTab(V + 1)->Row != Row : V == Count - 1;
    // A selected tab at the end of a row that is not stretched to the end
    // looks like one inside it.
    if (Main && Last && (!FTabControl->GetMultiLine() || FTabControl->GetRaggedRight())) Last = false;
    // The left edge wins when a tab is both first and last in its row. The main tab's parts are
    // the plain ones plus 4.
    if (First)
        Part = Main ? 6 : 2;
    else if (Last)
        Part = Main ? 7 : 3;
    else
        Part = Main ? 5 : 1;
    // 3 is the selected state, 2 the hot one and 1 the normal one; a main tab stays 3 even under
    // the mouse.
    State = Main ? 3 : V == FTabControl->GetHotTabVisibleIndex() ? 2 : 1;
}

TRect TcxPCTabsPainter::GetPageClientRect() {
    TRect R = GetPageFrameRect();
    if (!IsNativePainting()) return R;
    // Goes back to the rectangle PaintPageFrame gives the pane, so the theme measures the content
    // inside the border that is really drawn.
    InflateRect(&R, 2, 2);
    TRect Content;
    if (CallGetThemeBackgroundContentRect(OpenThemeByType(tokTab), FTabControl->GetCanvas()->GetHandle(),
                                          TabPane, 0, &R, &Content) == S_OK)
        R = Content;
    return R;
}

void TcxPCTabsPainter::Paint(TcxCanvas* ACanvas) {
    if (!IsNativePainting()) {
        TcxPCStandardPainter::Paint(ACanvas);
        return;
    }
    // Set before the inherited call, because the drawing methods paint through FCanvas.
    FCanvas = ACanvas;
    // Skips TcxPCStandardPainter and calls the class above it directly, since the standard way of
    // filling the rest is replaced by the parent background below.
    TcxPCCustomPainter::Paint(ACanvas);
    // What no part covered shows the parent, as the theme draws it.
    TRect All{0, 0, FTabControl->GetWidth(), FTabControl->GetHeight()};
    CallDrawThemeParentBackground(FTabControl->GetHandle(), FCanvas->GetHandle(), &All);
}

// The themed tab is drawn as a top tab and turned into place: bottom tabs
// upside down, left tabs a quarter counter-clockwise, right ones clockwise.
void TcxPCTabsPainter::DrawTab(Integer V) {
    if (!IsNativePainting()) {
        TcxPCStandardPainter::DrawTab(V);
        return;
    }
    // Clips to the visible part, while the face below is drawn at full size; a tab cut off by the
    // strip's end therefore keeps its shape.
    const TRect Clip = FTabControl->GetTabVisibleRect(V);
    // When this returns false the tab is skipped, and EndClip must not be called for it.
    if (!BeginClip(Clip, false)) return;
    TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(V);
    bool DefaultDraw = true;
    // The handler runs inside the tab's clip and before the themed drawing, which follows as long
    // as DefaultDraw is true.
    if (FTabControl->GetOwnerDraw() && FTabControl->OnDrawTab)
        FTabControl->OnDrawTab(FTabControl, Tab, DefaultDraw);
    if (DefaultDraw) {
        const TRect R = FTabControl->GetTabFullRect(V);
        const TcxTabPosition Side = TabSide(FTabControl, V);
        const bool Across = Side == tpLeft || Side == tpRight;
        // The face is made in the upright size and gets the tab's real size when it is turned. A
        // left tab 22 wide and 80 high starts as a bitmap of 80 by 22.
        const int W = Across ? R.Height() : R.Width(), H = Across ? R.Width() : R.Height();
        int Part, State;
        GetTabNativePartAndState(V, Part, State);
        HTHEME Theme = OpenThemeByType(tokTab);
        TBitmap Face(W, H);
        Face.GetCanvas()->GetBrush()->SetColor(FTabControl->GetColor());
        // Gives the transparent parts of the theme image the control's colour; they would
        // otherwise show whatever the new bitmap holds.
        Face.GetCanvas()->FillRect(TRect{0, 0, W, H});
        const TRect FaceRect{0, 0, W, H};
        CallDrawThemeBackground(Theme, Face.GetCanvas()->GetHandle(), Part, State, &FaceRect, nullptr);
        // The page side of a top tab is its bottom edge. Three quarter turns clockwise bring that
        // edge to the right for a left tab, and one brings it to the left for a right tab.
        cxPCTurnBitmap(&Face, Side == tpBottom ? 2 : Side == tpLeft ? 3 : Side == tpRight ? 1 : 0);
        FCanvas->GetCanvas()->Draw(R.Left, R.Top, &Face);
        // The theme's text colour for the part and state, else the font's.
        COLORREF Text = 0;
        const bool Themed = CallGetThemeColor(Theme, Part, State, ThemeTextColor, &Text) == S_OK;
        FCanvas->GetFont()->SetColor(Themed ? static_cast<TColor>(Text) : FTabControl->GetFont()->GetColor());
        // Text and image go on after the face and are not turned with it, because their direction
        // depends on the text rotation and not on the side.
        DrawTabContent(V, FTabControl->GetColor());
        // The focus rectangle needs an enabled main tab and a focused control, and lies one pixel
        // inside the tab.
        if (V == FTabControl->GetMainTabVisibleIndex() && Tab->GetRealEnabled() && FTabControl->Focused()) {
            TRect F = R;
            InflateRect(&F, -1, -1);
            FCanvas->DrawFocusRect(F);
        }
    }
    EndClip(Clip);
}

int TcxPCTabsPainter::GetNavigatorButtonThickness() {
    return IsNativePainting() ? 17 : TcxPCStandardPainter::GetNavigatorButtonThickness();
}

// The length along the strip. Themed arrows are 17 by 17; the dialog button takes its width from
// the theme.
int TcxPCTabsPainter::GetNavigatorButtonLength(TcxPCNavigatorButton Button) {
    if (!IsNativePainting()) return TcxPCStandardPainter::GetNavigatorButtonLength(Button);
    if (Button != nbGoDialog) return 17;
    // As wide as the spin class's down arrow; 17 when the theme has no size.
    TSize S{0, 0};
    // A failed call or a width of 0 falls through to 17, so the button cannot vanish.
    if (CallGetThemePartSize(OpenThemeByType(tokSpin), FTabControl->GetCanvas()->GetHandle(), 2, 1, nullptr,
                             ThemeSizeTrue, &S) == S_OK &&
        S.cx > 0)
        return S.cx;
    return 17;
}

void TcxPCTabsPainter::DrawNavigatorButton(TcxPCNavigatorButton Button, const TRect& R) {
    if (!IsNativePainting()) {
        TcxPCStandardPainter::DrawNavigatorButton(Button, R);
        return;
    }
    const TcxTabPosition TP = FTabControl->GetTabPosition();
    const bool Horizontal = TP == tpTop || TP == tpBottom;
    int Part;
    // The dialog button uses the down arrow on every strip. The scrolling arrows follow the strip:
    // left and right when it is horizontal, up and down when it is vertical.
    if (Button == nbGoDialog)
        Part = 2;
    else if (Horizontal)
        Part = Button == nbTopLeft ? 4 : 3;
    else
        Part = Button == nbTopLeft ? 1 : 2;
    // Normal, hot, pressed and disabled are states 1 to 4.
    int State = 1;
    switch (FTabControl->GetNavigatorButtonState(Button)) {
    case nbsHotTrack:
        State = 2;
        break;
    case nbsPressed:
        State = 3;
        break;
    case nbsDisabled:
        State = 4;
        break;
    default:
        break;
    }
    HTHEME Theme = OpenThemeByType(tokSpin);
    TRect B = R;
    // As with the pane, the parent's background has to lie under a button that is partly
    // transparent.
    if (CallIsThemeBackgroundPartiallyTransparent(Theme, Part, State))
        CallDrawThemeParentBackground(FTabControl->GetHandle(), FCanvas->GetHandle(), &B);
    CallDrawThemeBackground(Theme, FCanvas->GetHandle(), Part, State, &B, nullptr);
}

// ------------------------------------------------------------ buttoned

TRect TcxPCButtonedPainter::GetPageFrameRect() {
    TRect R = GetStandardPageRect();
    // Keeps 2 pixels between the page and the buttons, on the tab side and just when rows are
    // shown.
    if (FTabControl->GetRowCount() > 0 && !FTabControl->GetHideTabs()) {
        switch (FTabControl->GetTabPosition()) {
        case tpTop:
            R.Top += 2;
            break;
        case tpBottom:
            R.Bottom -= 2;
            break;
        case tpLeft:
            R.Left += 2;
            break;
        case tpRight:
            R.Right -= 2;
            break;
        }
    }
    // Leaves room for the two nested one-pixel frames. With a top strip, the page then starts 4
    // pixels lower and the other three edges move in by 2.
    if (FTabControl->GetShowFrame()) InflateRect(&R, -2, -2);
    return R;
}

void TcxPCButtonedPainter::PaintPageFrame() {
    const TRect R = GetPageFrameRect();
    FCanvas->FillRect(R, FTabControl->GetColor());
    if (FTabControl->GetShowFrame()) {
        TRect F = R;
        // F starts at the outer frame, steps in by one for the inner frame and back out again, so
        // that the whole border is excluded from the clip along with the page.
        InflateRect(&F, 2, 2);
        FCanvas->DrawComplexFrame(F, clBtnHighlight, cl3DDkShadow);
        InflateRect(&F, -1, -1);
        FCanvas->DrawComplexFrame(F, cl3DLight, clBtnShadow);
        InflateRect(&F, 1, 1);
        FCanvas->ExcludeFromClip(F);
    } else {
        // Without a frame just the page itself was painted, so no more than that is excluded.
        FCanvas->ExcludeFromClip(R);
    }
}

// A pressed, selected or main tab looks pushed in, but the focused tab is drawn raised even then.
bool TcxPCButtonedPainter::IsTabDown(Integer V) {
    TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(V);
    const bool Down = V == FTabControl->GetPressedTabVisibleIndex() || Tab->GetSelected() ||
                      V == FTabControl->GetMainTabVisibleIndex();
    return Down && V != FTabControl->GetFocusedTabVisibleIndex();
}

// Two nested frames make the edge. A tab that is down swaps light and dark in both, which turns
// the raised edge into a sunken one.
void TcxPCButtonsPainter::DrawTabFrame(Integer V) {
    TRect R = FTabControl->GetTabFullRect(V);
    if (IsTabDown(V)) {
        FCanvas->DrawComplexFrame(R, cl3DDkShadow, clBtnHighlight);
        InflateRect(&R, -1, -1);
        FCanvas->DrawComplexFrame(R, clBtnShadow, cl3DLight);
    } else {
        FCanvas->DrawComplexFrame(R, clBtnHighlight, cl3DDkShadow);
        InflateRect(&R, -1, -1);
        FCanvas->DrawComplexFrame(R, cl3DLight, clBtnShadow);
    }
}

void TcxPCFlatButtonsPainter::DrawTabFrame(Integer V) {
    TRect R = FTabControl->GetTabFullRect(V);
    if (IsTabDown(V)) {
        FCanvas->DrawComplexFrame(R, cl3DDkShadow, clBtnHighlight);
        // A copy, because R is still needed below to place the separator.
        TRect I = R;
        InflateRect(&I, -1, -1);
        FCanvas->DrawComplexFrame(I, clBtnShadow, cl3DLight);
    } else if (V == FTabControl->GetHotTabVisibleIndex() || V == FTabControl->GetFocusedTabVisibleIndex()) {
        // A hot or focused tab gets a single raised line; the remaining tabs have no frame at all.
        FCanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow);
    }
    // An etched separator in the middle of the gap to the next tab of the row.
    const Integer Count = FTabControl->GetVisibleTabCount();
    // The last visible tab has no neighbour to be separated from. The test also protects the
    // access to V + 1 below.
    if (V + 1 >= Count) return;
    TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(V);
    TcxTab* Next = FTabControl->GetVisibleTabs()->GetTab(V + 1);
    // No separator at the end of a row or after the last shown tab, where the neighbour is not
    // drawn beside this one.
    if (Next->Row != Tab->Row || V >= FTabControl->GetLastShownIndex()) return;
    // The separator lies outside the tab: drawn without the tab's clip.
    TcxRegion* Saved = FCanvas->GetClipRegion();
    FCanvas->SetClipRegion(Saved, rcmCopy, false);
    const TcxTabPosition P = FTabControl->GetTabPosition();
    if (P == tpTop || P == tpBottom) {
        // Two lines, dark then light, at 4 and 5 pixels past the tab and 2 pixels shorter at both
        // ends. A tab ending at 60 gets them in columns 64 and 65.
        const int X = R.Right + 4;
        FCanvas->FillRect(TRect{X, R.Top + 2, X + 1, R.Bottom - 2}, clBtnShadow);
        FCanvas->FillRect(TRect{X + 1, R.Top + 2, X + 2, R.Bottom - 2}, clBtnHighlight);
    } else {
        const int Y = R.Bottom + 4;
        FCanvas->FillRect(TRect{R.Left + 2, Y, R.Right - 2, Y + 1}, clBtnShadow);
        FCanvas->FillRect(TRect{R.Left + 2, Y + 1, R.Right - 2, Y + 2}, clBtnHighlight);
    }
    // The region is released here, once both lines have been drawn.
    delete Saved;
}

// ------------------------------------------------------------------- Flat

int TcxPCFlatPainter::CalculateTabNormalHeight() {
    const int Min = GetMinTabNormalHeight();
    int H = std::max(CalculateTabContentHeight(), Min);
    // The set tab height counts 4 pixels more than the normal height, and it can just enlarge the
    // tab. With a content height of 18 and a minimum of 17, a setting of 30 gives 26, while 20
    // gives 16 and is ignored.
    const int TH = FTabControl->GetTabHeight() - 4;
    if (TH >= Min && TH > H) H = TH;
    return H;
}

int TcxPCFlatPainter::GetMinTabNormalWidth() {
    // The image list is used only after a nonzero image part has shown that there are images to
    // measure.
    if (ImagePartWidth() == 0) return 12;
    return FTabControl->GetImages()->GetWidth() + 2 * FTabControl->GetImageBorder() + 16;
}

int TcxPCFlatPainter::CalculateTabNormalWidth(Integer TabIndex) {
    const int Min = GetMinTabNormalWidth();
    // A fixed width at or above the minimum wins without measuring the caption; a smaller one is
    // ignored and the width is measured.
    if (FTabControl->GetTabWidth() >= Min) return FTabControl->GetTabWidth();
    const AnsiString& Caption = FTabControl->GetTabs()->GetTab(TabIndex)->GetDisplayCaption();
    // The image part counts 2 pixels less than its full width. A part of 26 and a text of 40 give
    // 24 + 49 = 73, provided that is not below the minimum.
    const int Image = ImagePartWidth() == 0 ? 0 : ImagePartWidth() - 6 + 4;
    // An empty caption still takes 12 pixels.
    const int Text = Caption.empty() ? 12 : FTabControl->GetCanvas()->TextWidth(Caption) + 9;
    return std::max(Image + Text, Min);
}

void TcxPCFlatPainter::GetTabOffsets(Integer V, TcxPCOffsets& Offsets) {
    Offsets = {};
    // The main tab grows by one pixel on all four sides, page side included, so its outline lies
    // just outside its normal place and overlaps the row line.
    if (V == FTabControl->GetMainTabVisibleIndex()) Offsets = {-1, -1, 1, 1};
}

TRect TcxPCFlatPainter::GetPageFrameRect() {
    TRect R = GetStandardPageRect();
    if (FTabControl->GetHideTabs()) return R;
    const TcxTabPosition P = FTabControl->GetTabPosition();
    const bool H = P == tpTop || P == tpBottom;
    const bool NearSide = P == tpTop || P == tpLeft;
    // The side at the tab position keeps a gap of 2 to the page, the opposite side one of 5. A
    // bottom strip with rows on both sides moves the page's top down by 5 and its bottom up by 2.
    const int NearGap = NearSide ? 2 : 5, FarGap = NearSide ? 5 : 2;
    // A side without tabs has an empty area and leaves the page edge where it is.
    if (!IsRectEmpty(&FTabControl->GetNearTabArea())) (H ? R.Top : R.Left) += NearGap;
    if (!IsRectEmpty(&FTabControl->GetFarTabArea())) (H ? R.Bottom : R.Right) -= FarGap;
    return R;
}

// Highlighting wins over being the main tab, and the other tabs get the lightened face.
TColor TcxPCFlatPainter::GetTabColor(Integer V) {
    TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(V);
    if (Tab->GetHighlighted()) return clHighlight;
    if (V == FTabControl->GetMainTabVisibleIndex()) return clBtnFace;
    return cxPCLightBtnFaceColor();
}

void TcxPCFlatPainter::DrawTabFrame(Integer V) {
    const TRect R = FTabControl->GetTabFullRect(V);
    // Other tabs have no outline; their lightened face and the lines from PaintTabs set them
    // apart.
    if (V == FTabControl->GetMainTabVisibleIndex()) {
        FCanvas->DrawComplexFrame(R, clWhite, clBtnText);
        // The side toward the page in the tab's colour.
        const TColor C = GetTabColor(V);
        // Painted over the outline just drawn, so the tab opens toward the page. The strip is one
        // pixel shorter at both ends and leaves the corner pixels of the outline standing.
        switch (TabSide(FTabControl, V)) {
        case tpTop:
            FCanvas->FillRect(TRect{R.Left + 1, R.Bottom - 1, R.Right - 1, R.Bottom}, C);
            break;
        case tpBottom:
            FCanvas->FillRect(TRect{R.Left + 1, R.Top, R.Right - 1, R.Top + 1}, C);
            break;
        case tpLeft:
            FCanvas->FillRect(TRect{R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1}, C);
            break;
        case tpRight:
            FCanvas->FillRect(TRect{R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1}, C);
            break;
        }
    }
}

// Lines drawn after the tabs never cover a tab (each tab is excluded from
// the clip once drawn), so the enlarged main tab keeps its outline. The
// row line lies on the row's page side, one pixel beyond the tabs, and
// reaches 3 pixels past the row's first and last tab.
void TcxPCFlatPainter::PaintTabs() {
    TcxPCStandardPainter::PaintTabs();
    const Integer Count = FTabControl->GetVisibleTabCount();
    const TcxTabPosition P = FTabControl->GetTabPosition();
    const bool Horizontal = P == tpTop || P == tpBottom;
    // Asks for the clipped rectangle, so tabs scrolled out of the strip get neither gaps nor a row
    // line.
    auto Shown = [this](Integer V) {
        const TRect R = FTabControl->GetTabVisibleRect(V);
        return !IsRectEmpty(&R);
    };
    // Excludes what it has drawn, so the page and later lines cannot cover it. Empty rectangles,
    // such as the gap between two touching tabs, are passed over.
    auto Line = [this](const TRect& R, TColor Color) {
        if (IsRectEmpty(&R)) return;
        FCanvas->FillRect(R, Color);
        FCanvas->ExcludeFromClip(R);
    };
    struct TRow {
        TRect Bounds;
        TcxTabPosition Side;
    };
    // One entry per visible row number, found by a plain search. Its bounds grow tab by tab, so
    // the row lines have to wait until the first loop is done.
    std::vector<std::pair<Integer, TRow>> Rows;
    for (Integer V = 0; V < Count; ++V) {
        if (!Shown(V)) continue;
        TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(V);
        // The normal rectangle leaves out the main tab's extra pixel, which would otherwise push
        // the row line outwards.
        const TRect R = FTabControl->GetTabNormalRect(V);
        auto It =
            std::find_if(Rows.begin(), Rows.end(), [&](const auto& E) { return E.first == Tab->VisibleRow; });
        if (It == Rows.end())
            Rows.push_back({Tab->VisibleRow, TRow{R, TabSide(FTabControl, V)}});
        else
            UnionRect(&It->second.Bounds, &It->second.Bounds, &R);
        // A gap is filled just between two shown neighbours of the same row.
        if (V + 1 >= Count || !Shown(V + 1) ||
            FTabControl->GetVisibleTabs()->GetTab(V + 1)->VisibleRow != Tab->VisibleRow)
            continue;
        // The gap between the two neighbours, whichever way the strip runs.
        const TRect N = FTabControl->GetTabNormalRect(V + 1);
        TRect Gap = R;
        if (Horizontal) {
            // On a reversed strip the next tab lies on the left: with R at 50 to 90 and N at 0 to
            // 40, the gap is 40 to 50.
            Gap.Left = R.Right <= N.Left ? R.Right : N.Right;
            Gap.Right = R.Right <= N.Left ? N.Left : R.Left;
        } else {
            Gap.Top = R.Bottom <= N.Top ? R.Bottom : N.Bottom;
            Gap.Bottom = R.Bottom <= N.Top ? N.Top : R.Top;
        }
        Line(Gap, clBtnFace);
    }
    for (const auto& [Row, Info] : Rows) {
        const TRect& B = Info.Bounds;
        switch (Info.Side) {
        case tpTop:
            // The bottom edge is exclusive, so this is the first pixel row outside the tabs.
            // Bounds from 10 to 110 with a bottom of 30 give a line from 7 to 113 at 30.
            Line(TRect{B.Left - 3, B.Bottom, B.Right + 3, B.Bottom + 1}, clWhite);
            break;
        case tpBottom:
            // Top and Left belong to the tab, so on bottom and right strips the line lies one
            // pixel before them. It is dark there and white on the other two sides, as if lit from
            // the upper left.
            Line(TRect{B.Left - 3, B.Top - 1, B.Right + 3, B.Top}, clBtnText);
            break;
        case tpLeft:
            Line(TRect{B.Right, B.Top - 3, B.Right + 1, B.Bottom + 3}, clWhite);
            break;
        case tpRight:
            Line(TRect{B.Left - 1, B.Top - 3, B.Left, B.Bottom + 3}, clBtnText);
            break;
        }
    }
}

// Hot: a one-pixel raised frame on the face; pressed: the frame sunken and
// the arrow light; otherwise the lightened face without a frame.
void TcxPCFlatPainter::DrawNavigatorButton(TcxPCNavigatorButton Button, const TRect& R) {
    const TcxPCNavigatorButtonState S = FTabControl->GetNavigatorButtonState(Button);
    if (S == nbsHotTrack || S == nbsPressed) {
        const bool Pressed = S == nbsPressed;
        // Pressing swaps the two frame colours, which makes the raised frame look sunken.
        FCanvas->DrawComplexFrame(R, Pressed ? cl3DDkShadow : cl3DLight, Pressed ? cl3DLight : cl3DDkShadow);
        TRect In = R;
        InflateRect(&In, -1, -1);
        // Fills inside the frame just drawn, one pixel in on every side.
        FCanvas->FillRect(In, clBtnFace);
    } else {
        FCanvas->FillRect(R, cxPCLightBtnFaceColor());
    }
    // The arrow comes last, on top of the face. A disabled button shares the plain face of the
    // normal state and differs through the last argument.
    DrawNavigatorGlyph(Button, R, S == nbsPressed ? clBtnHighlight : clBtnText, S == nbsDisabled);
}

void TcxPCFlatPainter::PaintPageFrame() {
    const TRect R = GetPageFrameRect();
    FCanvas->FillRect(R, FTabControl->GetColor());
    // The page has no border in this style. Excluding exactly the filled rectangle leaves the gaps
    // of 2 and 5 pixels beside it open for later painting.
    FCanvas->ExcludeFromClip(R);
}
