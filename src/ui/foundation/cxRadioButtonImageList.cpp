/*
 * Generates the radio-button images at run time. The constructor renders the system's radio glyph
 * to find its size and check dot, then turns that geometry into a map with one code per pixel,
 * plus a mask. BuildImages colours this single map for each combination of focus, highlight, look,
 * check and state, in the order that ImageIndex computes. Map and mask last as long as the object,
 * while Reset drops the coloured images and the next Draw rebuilds them through Prepare.
 */
#include "ui/foundation/cxRadioButtonImageList.h"

#include "platform/rtl/Resources.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainter.h"

#include <cstdint>

namespace {

constexpr std::uint32_t Black = 0;

// A COLORREF has red in its low byte, a 32-bit bitmap pixel has blue there, so the channels are
// reordered: pure red 0x0000FF becomes 0xFF0000. System colours are resolved first.
std::uint32_t PixelOf(TColor C) {
    COLORREF R = ColorToRGB(C);
    return (static_cast<std::uint32_t>(GetRValue(R)) << 16) | (static_cast<std::uint32_t>(GetGValue(R)) << 8) |
           GetBValue(R);
}

bool IsBlack(TBitmap& B, int X, int Y) {
    // The top byte of a 32-bit pixel is not part of its colour and is masked off.
    return (B.PixelAt(X, Y) & 0xFFFFFF) == Black;
}

// A cell of the system glyph sheet filled black with a radio glyph drawn in.
void DrawRadioCell(TBitmap& Cell, UINT Kind) {
    TRect R{0, 0, Cell.GetWidth(), Cell.GetHeight()};
    Cell.GetCanvas()->GetBrush()->SetColor(clBlack);
    Cell.GetCanvas()->FillRect(R);
    DrawFrameControl(Cell.GetCanvas()->GetHandle(), &R, DFC_BUTTON, Kind | DFCS_CHECKED | DFCS_FLAT);
    // GDI may batch drawing calls, so they are flushed before the pixels are read directly.
    GdiFlush();
}

} // namespace

TcxRadioButtonImageList::TcxRadioButtonImageList() : FImages(new TImageList(nullptr)) {
    // Must come first: BuildPattern works from the size and dot rectangle found here.
    Measure();
    BuildPattern();
}

TcxRadioButtonImageList::~TcxRadioButtonImageList() {
    FImages->Free();
    if (FMask) FMask->Free();
}

Integer TcxRadioButtonImageList::ImageIndex(TcxButtonState AState, TcxLookAndFeelStyle AStyle, bool AChecked,
                                            bool AFocused, bool AHighlighted) {
    // cxbsDefault shares the image of the first state. An AState of 3 gives 2, so with style 1,
    // checked and focused, the index is 2 + 8 + 4 + 48 = 62.
    const Integer State = AState == cxbsDefault ? 0 : AState - 1;
    return State + 8 * AStyle + 48 * (AFocused ? 1 : 0) + 24 * (AHighlighted ? 1 : 0) + 4 * (AChecked ? 1 : 0);
}

Integer TcxRadioButtonImageList::GetImageCount() const {
    return FImages->GetCount();
}

void TcxRadioButtonImageList::Measure() {
    // The cell of the system glyph sheet: four glyphs across, three down.
    HBITMAP Sheet = LoadBitmap(nullptr, MakeIntResource(OBM_CHECKBOXES));
    BITMAP Info{};
    GetObject(Sheet, sizeof(Info), &Info);
    DeleteObject(Sheet);
    const int CellW = Info.bmWidth / 4, CellH = Info.bmHeight / 3;
    TBitmap Cell(CellW, CellH);
    Cell.SetPixelFormat(pf32bit);
    DrawRadioCell(Cell, DFCS_BUTTONRADIOMASK);
    // Starts as an inverted box: the first black pixel sets all four edges, and if there is none
    // X1 stays below X0 and the whole cell is taken as the glyph.
    int X0 = CellW, Y0 = CellH, X1 = -1, Y1 = -1;
    for (int Y = 0; Y < CellH; ++Y)
        for (int X = 0; X < CellW; ++X)
            if (IsBlack(Cell, X, Y)) {
                X0 = std::min(X0, X), Y0 = std::min(Y0, Y);
                X1 = std::max(X1, X), Y1 = std::max(Y1, Y);
            }
    if (X1 < X0) X0 = Y0 = 0, X1 = CellW - 1, Y1 = CellH - 1;
    FWidth = X1 - X0 + 1;
    FHeight = Y1 - Y0 + 1;
    // The check dot: the runs of black pixels through the glyph's centre.
    DrawRadioCell(Cell, DFCS_BUTTONRADIOIMAGE);
    // Two probes near the centre, one for the vertical run and one for the horizontal. For a 12 x
    // 12 glyph at the origin they are (5, 4) and (4, 5). Unless both are black, FDot stays empty.
    const int CX = X0 + FWidth / 2 - 1, CY = Y0 + FHeight / 2 - 2;
    const int RY = Y0 + FHeight / 2 - 1, RX = X0 + FWidth / 2 - 2;
    FDot = TRect{};
    if (IsBlack(Cell, CX, CY) && IsBlack(Cell, RX, RY)) {
        int Top = CY, Bottom = CY, Left = RX, Right = RX;
        while (Top > Y0 && IsBlack(Cell, CX, Top - 1)) --Top;
        while (Bottom < Y1 && IsBlack(Cell, CX, Bottom + 1)) ++Bottom;
        while (Left > X0 && IsBlack(Cell, Left - 1, RY)) --Left;
        while (Right < X1 && IsBlack(Cell, Right + 1, RY)) ++Right;
        // Made relative to the glyph, with right and bottom exclusive: a run from 4 to 7 in a
        // glyph starting at 0 becomes 4 to 8, width 4.
        FDot = TRect{Left - X0, Top - Y0, Right - X0 + 1, Bottom - Y0 + 1};
    }
}

void TcxRadioButtonImageList::BuildPattern() {
    const int W = FWidth, H = FHeight;
    // White shape on black. Without filling, only the outline pixels are set; with it, the whole
    // disc, so the difference between the two bitmaps is the interior. Corner ellipses nearly as
    // large as the rectangle are what make it round.
    auto Shape = [W, H](bool Filled) {
        auto* B = new TBitmap(W, H);
        TCanvas* C = B->GetCanvas();
        C->GetBrush()->SetColor(clBlack);
        C->FillRect(TRect{0, 0, W, H});
        C->GetPen()->SetColor(clWhite);
        if (Filled)
            C->GetBrush()->SetColor(clWhite);
        else
            C->GetBrush()->SetStyle(bsClear);
        C->RoundRect(0, 0, W, H, W - 1, H - 1);
        GdiFlush();
        return B;
    };
    std::unique_ptr<TBitmap> Outline(Shape(false)), Filled(Shape(true));
    auto On = [](TBitmap& B, int X, int Y) { return (B.PixelAt(X, Y) & 0xFFFFFF) != Black; };
    FPattern.assign(static_cast<size_t>(W * H), rcNone);
    // Below the anti-diagonal from the top-right to the bottom-left corner.
    auto Below = [W, H](int X, int Y) { return (H - 1) * (W - X - 1) < Y * (W - 1); };
    // Cross-multiplied, so the test is exact in integers. In a 12 x 12 glyph (5, 6) gives 66 == 66
    // and is on the line, while (6, 6) gives 55 < 66 and is below it.
    auto OnDiagonal = [W, H](int X, int Y) { return (H - 1) * (W - X - 1) == Y * (W - 1); };
    int MinX = W, MaxX = -1, MinY = H, MaxY = -1;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            if (On(*Outline, X, Y))
                FPattern[Y * W + X] = Below(X, Y) ? rcOuterDark : rcOuterLight;
            else if (On(*Filled, X, Y)) {
                FPattern[Y * W + X] = rcInside;
                MinX = std::min(MinX, X), MaxX = std::max(MaxX, X);
                MinY = std::min(MinY, Y), MaxY = std::max(MaxY, Y);
            }
        }
    auto IsOutline = [&](int X, int Y) {
        return X >= 0 && Y >= 0 && X < W && Y < H &&
               (FPattern[Y * W + X] == rcOuterLight || FPattern[Y * W + X] == rcOuterDark);
    };
    // The ring is made of the inside pixels that touch the outline, corners included, or lie in
    // the outermost rows and columns of the interior.
    std::vector<Byte> Ring(FPattern.size(), 0);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            if (FPattern[Y * W + X] != rcInside) continue;
            bool Edge = X == MinX || X == MaxX || Y == MinY || Y == MaxY;
            for (int DY = -1; DY <= 1 && !Edge; ++DY)
                for (int DX = -1; DX <= 1 && !Edge; ++DX) Edge = IsOutline(X + DX, Y + DY);
            Ring[Y * W + X] = Edge;
        }
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if (Ring[Y * W + X]) {
                // Ring pixels exactly on the anti-diagonal are divided at the middle: for W = 12,
                // X from 7 up is dark and the rest light. Outline pixels on it are all light.
                bool Dark = OnDiagonal(X, Y) ? X > W / 2 : Below(X, Y);
                FPattern[Y * W + X] = Dark ? rcInnerDark : rcInnerLight;
            }
    // Coded last, so the dot overwrites the inside or ring codes beneath it. With an empty FDot no
    // pixel gets rcDot, and checked images look like unchecked ones.
    if (FDot.Right > FDot.Left) {
        TBitmap Dot(W, H);
        TCanvas* C = Dot.GetCanvas();
        C->GetBrush()->SetColor(clBlack);
        C->FillRect(TRect{0, 0, W, H});
        C->GetPen()->SetColor(clWhite);
        C->GetBrush()->SetColor(clWhite);
        C->RoundRect(FDot.Left, FDot.Top, FDot.Right, FDot.Bottom, FDot.Width() - 1, FDot.Height() - 1);
        GdiFlush();
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                if (On(Dot, X, Y)) FPattern[Y * W + X] = rcDot;
    }
    // The mask: white, with the glyph's disc black (opaque).
    FMask = new TBitmap(W, H);
    TCanvas* M = FMask->GetCanvas();
    M->GetBrush()->SetColor(clWhite);
    M->FillRect(TRect{0, 0, W, H});
    M->GetBrush()->SetColor(clBlack);
    M->GetPen()->SetColor(clBlack);
    // The same call as in Shape, so the opaque area matches the pixels that got a code other than
    // rcNone.
    M->RoundRect(0, 0, W, H, W - 1, H - 1);
    GdiFlush();
    // The list needs the glyph's size before BuildImages adds bitmaps to it.
    FImages->SetWidth(W);
    FImages->SetHeight(H);
}

void TcxRadioButtonImageList::BuildImages() {
    const int W = FWidth, H = FHeight;
    const TColor HotBlend = GetHotBlendColor(), PressedBlend = GetPressedBlendColor();
    TBitmap Image(W, H);
    Image.SetPixelFormat(pf32bit);
    // The nesting is the index order: state varies fastest, then check, look, highlight and focus,
    // matching the strides 4, 8, 24 and 48 in ImageIndex. Reordering the loops or changing a range
    // would make Draw show the wrong image.
    for (int Focused = 0; Focused < 2; ++Focused)
        for (int Highlighted = 0; Highlighted < 2; ++Highlighted)
            for (int Style = lfsFlat; Style <= lfsUltraFlat; ++Style)
                for (int Checked = 0; Checked < 2; ++Checked)
                    for (int State = cxbsNormal; State <= cxbsDisabled; ++State) {
                        const bool Disabled = State == cxbsDisabled;
                        const bool HotOrPressed = State == cxbsHot || State == cxbsPressed;
                        TColor Inside;
                        if (Disabled)
                            Inside = clBtnFace;
                        else if (Style == lfsUltraFlat)
                            Inside = State == cxbsHot ? HotBlend : State == cxbsPressed ? PressedBlend : clWindow;
                        else
                            Inside = State == cxbsPressed ? clBtnFace : clWindow;
                        TColor Outer1, Outer2, Inner3, Inner4;
                        if (Style == lfsUltraFlat) {
                            // This look has one outline colour and hides the ring by giving it the
                            // inside colour. Highlighting does not light a disabled button, but
                            // focus does.
                            const bool Lit = Focused || HotOrPressed || (Highlighted && !Disabled);
                            Outer1 = Outer2 = Lit ? clHighlight : clBtnShadow;
                            Inner3 = Inner4 = Inside;
                        } else {
                            Outer1 = clBtnShadow;
                            Outer2 = clBtnHighlight;
                            Inner3 = Style == lfsFlat ? cl3DLight : cl3DDkShadow;
                            Inner4 = cl3DLight;
                        }
                        // Unchecked images paint the dot in the inside colour, so one map serves
                        // both check states.
                        const TColor DotColor = Checked ? (Disabled ? clBtnShadow : clBtnText) : Inside;
                        // Indexed by TCode, so the entries must stay in the order of that enum,
                        // rcNone to rcDot.
                        const std::uint32_t Colors[7] = {PixelOf(clWindow), PixelOf(Outer1), PixelOf(Outer2),
                                                         PixelOf(Inner3),   PixelOf(Inner4), PixelOf(Inside),
                                                         PixelOf(DotColor)};
                        for (int Y = 0; Y < H; ++Y) {
                            // Writing whole 32-bit values relies on the pf32bit format set above.
                            auto* Row = static_cast<std::uint32_t*>(Image.GetScanLine(Y));
                            for (int X = 0; X < W; ++X) Row[X] = Colors[FPattern[Y * W + X]];
                        }
                        FImages->Add(&Image, FMask);
                    }
}

void TcxRadioButtonImageList::Prepare() {
    // An empty list stands for images not yet built, at first use as well as after Reset.
    if (FImages->GetCount() == 0) BuildImages();
}

void TcxRadioButtonImageList::Reset() {
    FImages->Clear();
}

void TcxRadioButtonImageList::Draw(TcxCanvas* ACanvas, Integer X, Integer Y, Integer AIndex,
                                   TColor ABackgroundColor) {
    Prepare();
    if (ABackgroundColor == clDefault)
        FImages->Draw(ACanvas->GetCanvas(), X, Y, AIndex, true);
    else {
        // Composed off screen, so background and glyph reach the canvas in one step; the whole
        // rectangle is overwritten, corners included.
        TBitmap Bitmap(FWidth, FHeight);
        Bitmap.GetCanvas()->GetBrush()->SetColor(ABackgroundColor);
        Bitmap.GetCanvas()->FillRect(TRect{0, 0, FWidth, FHeight});
        FImages->Draw(Bitmap.GetCanvas(), 0, 0, AIndex, true);
        ACanvas->GetCanvas()->Draw(X, Y, &Bitmap);
    }
    ACanvas->Notify({cpkImage, Bounds(X, Y, FWidth, FHeight), ABackgroundColor, clNone, {}, {}, AIndex});
}
