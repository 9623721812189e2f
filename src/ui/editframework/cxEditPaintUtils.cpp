/*
 * Answers the small measuring questions that come up when an editor is painted, and draws plain
 * lines and fills. Style enumerators index constant tables and the other results are computed from
 * the arguments, so the functions can be called in any order. Those with several results write
 * them into reference parameters.
 */
#include "ui/editframework/cxEditPaintUtils.h"

#include <algorithm>

#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxSolidBrushCache.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxUltraFlatLookAndFeelPainter.h"
#include "ui/foundation/cxWinXPLookAndFeelPainter.h"
#include "ui/foundation/dxThemeManager.h"

int GetBorderStyleWidth(TcxEditBorderStyle ABorderStyle) {
    static const int Widths[] = {0, 1, 2, 2, 2, 1};
    // The enumerator's value is the index, so the table must keep the enum's order and have an
    // entry for each style. The next two functions depend on the same rule.
    return Widths[ABorderStyle];
}

int GetEditButtonMargin(TcxEditButtonStyle AStyle) {
    static const int Margins[] = {2, 4, 3, 3, 2, 2};
    return Margins[AStyle];
}

int GetEditButtonStyleFrameHeight(TcxEditButtonStyle AStyle) {
    static const int Heights[] = {0, 4, 2, 2, 2, 2};
    return Heights[AStyle];
}

int GetEditButtonClassicWidth(TcxEditButtonStyle AStyle, int AWidth, int AGlyphWidth) {
    const int M = GetEditButtonMargin(AStyle);
    // With a margin of 4, a width of 3 becomes 4, while no width and a glyph 16 wide give 20.
    if (AWidth > 0) return AWidth > M ? AWidth : M;
    if (AGlyphWidth > 0) return AGlyphWidth + M;
    return GetSystemMetrics(SM_CYHSCROLL);
}

namespace {

// Editor text flag bit -> canvas flag.
const struct {
    unsigned Edit, Canvas;
} TextFlagPairs[] = {{1u << 0, 4}, {1u << 1, 2}, {1u << 4, 32}, {1u << 5, 16}, {1u << 9, 64}};

} // namespace

unsigned EditTextFlagsToCanvasFlags(unsigned AFlags) {
    unsigned R = 0;
    // Bits without a pair are dropped, so converting there and back keeps just the listed ones.
    // Bits 0 and 4 together (17) become 4 | 32 = 36.
    for (const auto& P : TextFlagPairs)
        if (AFlags & P.Edit) R |= P.Canvas;
    return R;
}

unsigned CanvasFlagsToEditTextFlags(unsigned AFlags) {
    unsigned R = 0;
    for (const auto& P : TextFlagPairs)
        if (AFlags & P.Canvas) R |= P.Edit;
    return R;
}

void CenterSizeInRect(const TRect& R, const TSize& ASize, int& X, int& Y, bool AShiftOdd) {
    const int FreeX = (R.Right - R.Left) - ASize.cx;
    const int FreeY = (R.Bottom - R.Top) - ASize.cy;
    // Rounds towards minus infinity, where plain division would round towards zero: a free space
    // of -3 gives -2, so content larger than R is placed by the same rule as smaller content.
    auto Half = [](int V) { return V >= 0 ? V / 2 : -((-V + 1) / 2); };
    X = R.Left + Half(FreeX);
    Y = R.Top + Half(FreeY);
    // The remainder of a negative odd number is -1, hence the tests against 0 and not 1.
    if (AShiftOdd) {
        if (FreeX % 2 != 0) ++X;
        if (FreeY % 2 != 0) ++Y;
    }
}

void GetArrowSizeInRect(const TSize& ASize, TcxArrowDirection ADirection, TSize& AArrowSize) {
    const int Side = ASize.cx < ASize.cy ? ASize.cx : ASize.cy;
    // The width is kept odd so that the tip can sit on a single middle pixel: a side of 15 gives
    // 6, then 5, and a height of 3.
    int W = Side / 2 - 1;
    if (W < 1) W = 1;
    if (W % 2 == 0) --W;
    if (W < 1) W = 1;
    AArrowSize.cx = W;
    AArrowSize.cy = W / 2 + 1;
    if (ADirection == adLeft || ADirection == adRight) {
        const int T = AArrowSize.cx;
        AArrowSize.cx = AArrowSize.cy;
        AArrowSize.cy = T;
    }
}

TColor GetHotTrackLinkColor() {
    return clHotLight;
}

TColor GetUltraFlatButtonColor(bool APressed) {
    return TcxUltraFlatLookAndFeelPainter::ClassRef()->GetButtonColor(APressed ? cxbsPressed : cxbsHot);
}

// The two strings must be different objects, as clearing AText first would empty the caption.
// "A&&B&" gives "A&B_".
void StripAccelChars(const AnsiString& ACaption, AnsiString& AText) {
    AText.clear();
    for (size_t I = 0; I < ACaption.size(); ++I) {
        if (ACaption[I] != '&') {
            AText += ACaption[I];
            continue;
        }
        if (I + 1 < ACaption.size())
            AText += ACaption[++I];
        else
            AText += '_';
    }
}

TcxLookAndFeelPainterClass GetLookAndFeelPainterClass(bool ANativeStyle, TcxLookAndFeelKind AKind) {
    if (ANativeStyle && AreThemesAvailable()) return TcxWinXPLookAndFeelPainter::ClassRef();
    return GetPainterClassOfKind(AKind);
}

void GetTextEditContentMargins(bool AIsInplace, bool ANativeStyle, TSize& AMargins) {
    AMargins.cx = 3;
    AMargins.cy = !AIsInplace ? 4 : (ANativeStyle ? 3 : 2);
}

void GetAlignmentFlags(TAlignment AHorzAlignment, bool AIsInplace, TRect& R) {
    const int Bottom = AIsInplace ? 1 : 3;
    R = TRect{1, 1, AHorzAlignment == taRightJustify ? 2 : 1, Bottom};
}

void GetMemoAlignmentFlags(TAlignment AAlignment, TRect& R) {
    R = AAlignment == taRightJustify ? TRect{0, 1, 2, 1} : TRect{1, 1, 1, 1};
}

void FillRectWithBrush(HDC ADC, const TRect& R, HBRUSH ABrush) {
    const RECT Box{R.Left, R.Top, R.Right, R.Bottom};
    FillRect(ADC, &Box, ABrush);
}

bool IsBitmapUsable(TBitmap* ABitmap) {
    return ABitmap && !ABitmap->GetEmpty();
}

void DrawPolyLine(TcxCanvas* ACanvas, const TPoint* APoints, int ACount, bool ACrisp, TColor AColor) {
    if (ACount <= 0) return;
    if (!ACrisp) {
        ACanvas->GetPen()->SetColor(AColor);
        ACanvas->MoveTo(APoints[0].X, APoints[0].Y);
        for (int I = 1; I < ACount; ++I)
            ACanvas->LineTo(APoints[I].X, APoints[I].Y);
        ACanvas->SetPixel(APoints[ACount - 1].X, APoints[ACount - 1].Y, AColor);
        return;
    }
    HBRUSH Brush = GetSolidBrush(AColor);
    HDC DC = ACanvas->GetHandle();
    for (int I = 0; I + 1 < ACount; ++I) {
        // Right and bottom of a fill are exclusive, so one is added to include both ends: (2,5) to
        // (6,5) fills 2,5,7,6.
        const TPoint A = APoints[I], B = APoints[I + 1];
        if (A.X == B.X || A.Y == B.Y)
            FillRectWithBrush(
                DC,
                TRect{std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X) + 1, std::max(A.Y, B.Y) + 1},
                Brush);
        else {
            // A slanted segment has no rectangle: the pen draws it.
            ACanvas->GetPen()->SetColor(AColor);
            ACanvas->MoveTo(A.X, A.Y);
            ACanvas->LineTo(B.X, B.Y);
        }
    }
    // Covers the end of a final slanted segment, and draws the pixel when there is a single point
    // and the loop does not run.
    FillRectWithBrush(DC,
                      TRect{APoints[ACount - 1].X, APoints[ACount - 1].Y, APoints[ACount - 1].X + 1,
                            APoints[ACount - 1].Y + 1},
                      Brush);
}
