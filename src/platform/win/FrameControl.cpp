// The layer's own classic glyphs for DrawFrameControl: check boxes and radio
// buttons 13 x 13, push buttons, scroll arrows, the size grip and the
// caption's close box, in the system colours.
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"

#include <algorithm>

namespace {

void Fill(HDC DC, const TRect& R, int SysColor) {
    TRect C = R;
    FillRect(DC, &C, GetSysColorBrush(SysColor));
}

void Pixel(HDC DC, int X, int Y, int SysColor) {
    SetPixelV(DC, X, Y, GetSysColor(SysColor));
}

// The check mark, 7 x 7, rows top-down, bit 6 = leftmost column.
const BYTE CheckRows[7] = {0x01, 0x03, 0x47, 0x6E, 0x7C, 0x38, 0x10};

// Row 2, for instance, is 0x47, binary 1000111, so shifting 0x40 right by the column number lights
// columns 0, 4, 5 and 6. Clear bits are left untouched and show whatever lies under the mark,
// which is why CheckBox fills the interior before calling this.
void CheckMark(HDC DC, int X, int Y, int SysColor) {
    for (int Row = 0; Row < 7; ++Row)
        for (int Col = 0; Col < 7; ++Col)
            if (CheckRows[Row] & (0x40 >> Col)) Pixel(DC, X + Col, Y + Row, SysColor);
}

// A centred square of the glyph size (13) inside R.
TRect GlyphBox(const TRect& R) {
    // A box smaller than 13 in either direction shrinks the glyph to its shorter side instead of
    // letting it spill over. In a 20 x 16 rectangle at (0, 0) S is 13, X is 3 and Y is 1, as the
    // halves round down.
    int S = std::min<int>(13, std::min(R.Width(), R.Height()));
    int X = R.Left + (R.Width() - S) / 2, Y = R.Top + (R.Height() - S) / 2;
    return {X, Y, X + S, Y + S};
}

// Frame first, then interior, then mark: both frame branches leave B holding the space inside the
// border, and the fill and the mark are placed by it. From 13 x 13 the sunken edge takes two
// pixels a side and leaves 9 x 9, putting the 7 x 7 mark one pixel in; the flat frame leaves 11 x
// 11 and puts it two pixels in.
void CheckBox(HDC DC, const TRect& R, UINT State) {
    TRect B = GlyphBox(R);
    bool Inactive = State & DFCS_INACTIVE;
    if (State & (DFCS_FLAT | DFCS_MONO)) {
        FrameRect(DC, &B, GetSysColorBrush((State & DFCS_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW));
        InflateRect(&B, -1, -1);
    } else {
        DrawEdge(DC, &B, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    // A three-state box that is checked is the undecided one: a grey mark on
    // the face colour, never to be taken for a checked box.
    const bool Mixed = (State & DFCS_BUTTON3STATE) && (State & DFCS_CHECKED);
    Fill(DC, B, (Inactive || Mixed || (State & DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW);
    if (State & DFCS_CHECKED)
        CheckMark(DC, B.Left + (B.Width() - 7) / 2, B.Top + (B.Height() - 7) / 2,
                  Inactive ? COLOR_GRAYTEXT : Mixed ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
}

// Subtracts an ellipse inset by one pixel from the full one, then cuts the ring with the triangle
// on one side of the diagonal from bottom-left to top-right. Two calls with opposite halves give a
// ring its two tones. The regions are temporary handles owned here, so they are deleted before
// returning.
void RadioRing(HDC DC, const TRect& B, int SysColor, bool TopLeftHalf) {
    // The half of a one-pixel ring facing top-left (or bottom-right).
    HRGN Outer = CreateEllipticRgn(B.Left, B.Top, B.Right, B.Bottom);
    HRGN Inner = CreateEllipticRgn(B.Left + 1, B.Top + 1, B.Right - 1, B.Bottom - 1);
    CombineRgn(Outer, Outer, Inner, RGN_DIFF);
    TPoint Tri[3];
    if (TopLeftHalf) {
        Tri[0] = {B.Left, B.Top};
        Tri[1] = {B.Right, B.Top};
        Tri[2] = {B.Left, B.Bottom};
    } else {
        Tri[0] = {B.Right, B.Top};
        Tri[1] = {B.Right, B.Bottom};
        Tri[2] = {B.Left, B.Bottom};
    }
    HRGN Half = CreatePolygonRgn(Tri, 3, ALTERNATE);
    CombineRgn(Outer, Outer, Half, RGN_AND);
    FillRgn(DC, Outer, GetSysColorBrush(SysColor));
    DeleteObject(Outer);
    DeleteObject(Inner);
    DeleteObject(Half);
}

void Radio(HDC DC, const TRect& R, UINT State) {
    TRect B = GlyphBox(R);
    bool Inactive = State & DFCS_INACTIVE;
    if (State & DFCS_BUTTONRADIOMASK) {
        // The mask: black where the glyph is, white around it.
        Fill(DC, B, COLOR_WINDOW);
        HRGN Disc = CreateEllipticRgn(B.Left, B.Top, B.Right, B.Bottom);
        FillRgn(DC, Disc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        DeleteObject(Disc);
        return;
    }
    if (State & DFCS_FLAT) {
        HRGN Ring = CreateEllipticRgn(B.Left, B.Top, B.Right, B.Bottom);
        FrameRgn(DC, Ring, GetSysColorBrush(COLOR_BTNSHADOW), 1, 1);
        DeleteObject(Ring);
    } else {
        // Two nested rings imitate a sunken edge two pixels deep, the second pair drawn in a box
        // inset by one. The face below is inset by two so that both rings stay visible.
        RadioRing(DC, B, COLOR_BTNSHADOW, true);
        RadioRing(DC, B, COLOR_BTNHIGHLIGHT, false);
        TRect In = B;
        InflateRect(&In, -1, -1);
        RadioRing(DC, In, COLOR_3DDKSHADOW, true);
        RadioRing(DC, In, COLOR_3DLIGHT, false);
    }
    HRGN Face = CreateEllipticRgn(B.Left + 2, B.Top + 2, B.Right - 2, B.Bottom - 2);
    FillRgn(DC, Face, GetSysColorBrush((Inactive || (State & DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW));
    DeleteObject(Face);
    if (State & DFCS_CHECKED) {
        int CX = B.Left + B.Width() / 2, CY = B.Top + B.Height() / 2;
        HRGN Dot = CreateEllipticRgn(CX - 2, CY - 2, CX + 2, CY + 2);
        FillRgn(DC, Dot, GetSysColorBrush(Inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        DeleteObject(Dot);
    }
}

// R is changed in place to the area inside the border, and ScrollGlyph and CloseGlyph centre their
// figure in what is left. A checked button that is also pushed keeps the plain face colour; the
// lighter one marks a checked button that is up.
void PushFace(HDC DC, TRect& R, UINT State) {
    if (State & DFCS_FLAT) {
        FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNSHADOW));
        InflateRect(&R, -1, -1);
    } else if (State & DFCS_PUSHED) {
        DrawEdge(DC, &R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    } else {
        DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
    }
    if (!(State & DFCS_TRANSPARENT))
        Fill(DC, R, (State & DFCS_CHECKED) && !(State & DFCS_PUSHED) ? COLOR_3DLIGHT : COLOR_BTNFACE);
}

// A filled triangle pointing Dir (0 up, 1 down, 2 left, 3 right) centred
// in R, Size rows deep.
void Arrow(HDC DC, const TRect& R, int Dir, int SysColor, int Shift) {
    // An interior of 12 x 12 gives (12 + 1) / 4 = 3 rows of 1, 3 and 5 pixels, at offsets -1, 0
    // and 1 from the centre. The lower limit of 1 keeps a dot in a tiny button. Directions 1 and 3
    // negate the offset, which turns the same triangle round.
    int Size = std::max(1, (std::min(R.Width(), R.Height()) + 1) / 4);
    int CX = R.Left + (R.Width() - 1) / 2 + Shift, CY = R.Top + (R.Height() - 1) / 2 + Shift;
    for (int I = 0; I < Size; ++I) {
        // Row I has 2 * I + 1 pixels; the tip is row 0.
        int Offset = I - Size / 2;
        for (int J = -I; J <= I; ++J) {
            switch (Dir) {
            case 0:
                Pixel(DC, CX + J, CY + Offset, SysColor);
                break;
            case 1:
                Pixel(DC, CX + J, CY - Offset, SysColor);
                break;
            case 2:
                Pixel(DC, CX + Offset, CY + J, SysColor);
                break;
            default:
                Pixel(DC, CX - Offset, CY + J, SysColor);
                break;
            }
        }
    }
}

void ScrollGlyph(HDC DC, TRect R, UINT State) {
    // The low byte says which glyph is wanted; the higher bits are state flags such as pushed or
    // inactive.
    UINT Kind = State & 0xFF;
    if (Kind == DFCS_SCROLLSIZEGRIP) {
        if (!(State & DFCS_TRANSPARENT)) Fill(DC, R, COLOR_BTNFACE);
        // Three pairs of diagonal lines in the bottom-right corner.
        int S = std::min(R.Width(), R.Height());
        for (int I = 0; I + 1 < S; I += 4)
            for (int K = 0; K < 2; ++K) {
                int Off = I + K;
                int Color = K == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
                // With S = 13 the outer loop runs for I = 0, 4 and 8. A line starts in the
                // rightmost column and steps left and down until it reaches the bottom row, so a
                // larger Off gives a shorter line nearer the corner, and the shadow line lies
                // directly below its highlight.
                for (int J = 0; J < S - Off - 1; ++J)
                    Pixel(DC, R.Right - 1 - J, R.Bottom - S + Off + J + 1 - 0, Color);
            }
        return;
    }
    PushFace(DC, R, State);
    int Dir = Kind == DFCS_SCROLLUP                                    ? 0
              : Kind == DFCS_SCROLLDOWN || Kind == DFCS_SCROLLCOMBOBOX ? 1
              : Kind == DFCS_SCROLLLEFT                                ? 2
                                                                       : 3;
    int Shift = (State & DFCS_PUSHED) ? 1 : 0;
    if (State & DFCS_INACTIVE) {
        // The highlight copy sits one pixel down and to the right and is drawn first, so the
        // shadow arrow covers most of it and a light rim remains, which looks engraved.
        Arrow(DC, R, Dir, COLOR_BTNHIGHLIGHT, 1);
        Arrow(DC, R, Dir, COLOR_BTNSHADOW, 0);
    } else {
        Arrow(DC, R, Dir, COLOR_BTNTEXT, Shift);
    }
}

void CloseGlyph(HDC DC, TRect R, UINT State) {
    PushFace(DC, R, State);
    // S is the number of rows. A stroke is two pixels wide, so the cross covers S + 1 columns. The
    // pushed state moves it one pixel right and down, in step with the sunken border.
    int S = std::max(2, std::min(R.Width(), R.Height()) / 2);
    int X = R.Left + (R.Width() - S) / 2 + ((State & DFCS_PUSHED) ? 1 : 0);
    int Y = R.Top + (R.Height() - S) / 2 + ((State & DFCS_PUSHED) ? 1 : 0);
    int Color = (State & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
    for (int I = 0; I < S; ++I) {
        Pixel(DC, X + I, Y + I, Color);
        Pixel(DC, X + I + 1, Y + I, Color);
        Pixel(DC, X + S - 1 - I, Y + I, Color);
        Pixel(DC, X + S - I, Y + I, Color);
    }
}

} // namespace

// Draws in a copy of the caller's rectangle, which is written back just for a push button with
// DFCS_ADJUSTRECT. The push flag is tested before the radio flags, and a button with neither is
// drawn as a check box, since DFCS_BUTTONCHECK is zero and cannot be tested as a bit.
BOOL DrawFrameControl(HDC DC, LPRECT R, UINT Type, UINT State) {
    if (!DC || !R) return FALSE;
    TRect Box = *R;
    switch (Type) {
    case DFC_BUTTON:
        if (State & DFCS_BUTTONPUSH) {
            PushFace(DC, Box, State);
            if (State & DFCS_ADJUSTRECT) *R = Box;
        } else if (State & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOMASK | DFCS_BUTTONRADIOIMAGE)) {
            Radio(DC, Box, State);
        } else {
            CheckBox(DC, Box, State);
        }
        return TRUE;
    case DFC_SCROLL:
        ScrollGlyph(DC, Box, State);
        return TRUE;
    case DFC_CAPTION:
        CloseGlyph(DC, Box, State);
        return TRUE;
    default:
        return FALSE;
    }
}

HBITMAP LoadBitmapA(HINSTANCE Instance, LPCSTR Name) {
    // Only system bitmaps: resources by name belong to the resource layer.
    if (Instance || reinterpret_cast<std::uintptr_t>(Name) != static_cast<std::uintptr_t>(OBM_CHECKBOXES))
        return nullptr;
    // The sheet is a grid of 13 x 13 cells, 52 x 39 pixels in all: the rows are check box, radio
    // button and three-state box, the columns plain, checked, pushed, and pushed with checked. The
    // null DC yields a 32-bit bitmap, so the colours are kept. The caller owns the returned
    // handle.
    HBITMAP Sheet = CreateCompatibleBitmap(nullptr, 4 * 13, 3 * 13);
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Sheet);
    const UINT Rows[3] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
    const UINT Cols[4] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
    for (int Row = 0; Row < 3; ++Row)
        for (int Col = 0; Col < 4; ++Col) {
            TRect R{Col * 13, Row * 13, Col * 13 + 13, Row * 13 + 13};
            FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
            DrawFrameControl(DC, &R, DFC_BUTTON, Rows[Row] | Cols[Col]);
        }
    SelectObject(DC, Old);
    DeleteDC(DC);
    return Sheet;
}
