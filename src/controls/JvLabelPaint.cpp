// Painting and layout of the enhanced label: background, hot-track fill and
// frames, the caption with its drop shadow or rotated by its angle, the
// image, the focus rectangle, and the fit of the bounds to the content.
#include "controls/JvLabel.h"

#include "controls/JvHotTrackPersistent.h"
#include "controls/providers/JvDataConsumer.h"
#include "corelib/JvCommonUtils.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Indexed by TAlignment, whose order is left, right, centre; the two must stay in step.
constexpr UINT AlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};

UINT EllipsisFlag(TJvTextEllipsis E) {
    switch (E) {
    case teWordEllipsis:
        return DT_WORD_ELLIPSIS;
    case tePathEllipsis:
        return DT_PATH_ELLIPSIS;
    case teEndEllipsis:
        return DT_END_ELLIPSIS;
    default:
        return 0;
    }
}

// Nearest integer, halves to even.
int RoundEven(double V) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(V));
}

// Screen y grows downwards, so the top positions subtract D: with D = 3, spRightTop shifts by (3,
// -3).
void OffsetByShadow(TRect& R, TShadowPosition Position, int D) {
    switch (Position) {
    case spLeftTop:
        OffsetRect(&R, -D, -D);
        break;
    case spLeftBottom:
        OffsetRect(&R, -D, D);
        break;
    case spRightBottom:
        OffsetRect(&R, D, D);
        break;
    case spRightTop:
        OffsetRect(&R, D, -D);
        break;
    }
}

// Shifts an empty rectangle and reads its corner, so rotated and unrotated shadows share the one
// switch in OffsetByShadow.
TPoint ShadowOffset(TShadowPosition Position, int D) {
    TRect R{0, 0, 0, 0};
    OffsetByShadow(R, Position, D);
    return TPoint{R.Left, R.Top};
}

// The diagonal cut of a frame's corners by A pixels, filled by the brush.
void DrawRoundedFrame(TCanvas* Canvas, TRect R, TColor Color, int A) {
    Canvas->GetPen()->SetColor(Color);
    // Right and Bottom lie just outside the rectangle, hence the -1. For R = (0, 0, 100, 20) and A
    // = 5 the top edge runs from (5, 0) to (94, 0) and the right one from (99, 5) to (99, 14).
    // With A below half the height the side edges cannot cross over.
    int L = R.Left, T = R.Top, Rt = R.Right - 1, B = R.Bottom - 1;
    Canvas->Polygon({{L + A, T},
                     {Rt - A, T},
                     {Rt, T + A},
                     {Rt, B - A},
                     {Rt - A, B},
                     {L + A, B},
                     {L, B - A},
                     {L, T + A},
                     {L + A, T}});
}

// A and C are the horizontal shares of the text's width and height, B and D the vertical ones. TW
// by TH is the box around the rotated text; X, Y is the point to hand to TextOut.
struct TRotatedExtent {
    int A = 0, B = 0, C = 0, D = 0, TW = 0, TH = 0, X = 0, Y = 0;
};

// First sizes the box around the rotated text, then finds where the text's own top-left corner
// falls, since TextOut rotates about that point. The corner moves to another side of the box with
// each quadrant, hence the four-way branches.
TRotatedExtent CalcRotatedTextExtent(TCanvas* Canvas, int Angle, const AnsiString& Text, TAlignment Alignment,
                                     bool AutoSize, const TRect& Client) {
    double Ref;
    // Folds the angle into 0..90, measured from the vertical, so the sine gives the horizontal
    // share of the width. For Angle 30, W 100 and H 20, Ref is 60 and A = 87, C = 10, B = 50, D =
    // 17: a box of 97 by 67.
    if (Angle < 90)
        Ref = 90 - Angle;
    else if (Angle < 180)
        Ref = Angle - 90;
    else if (Angle < 270)
        Ref = 270 - Angle;
    else
        Ref = Angle - 270;
    double P = Ref * std::numbers::pi / 180;
    // GDI text extents ignore the font's escapement, so these are the unrotated width and height.
    int W = Canvas->TextWidth(Text);
    int H = Canvas->TextHeight(Text);
    TRotatedExtent E;
    E.A = RoundEven(W * std::sin(P));
    E.C = RoundEven(H * std::cos(P));
    E.B = RoundEven(W * std::cos(P));
    E.D = RoundEven(H * std::sin(P));
    E.TW = E.A + E.C;
    E.TH = E.B + E.D;
    double HW = Client.Width() / 2.0, HH = Client.Height() / 2.0;
    // One value per quadrant: the top of the vertically centred box plus the corner's offset
    // inside it. In the 30-degree example with a client height of 100, Y1 is 16.5 + 50 = 66.5,
    // which rounds to 66.
    double Y1 = (E.TH - 2.0 * E.D) / 2 + HH, Y2 = E.TH / 2.0 + HH, Y3 = HH - (E.TH - 2.0 * E.D) / 2,
           Y4 = HH - E.TH / 2.0;
    double X = 0, Y = 0;
    // Column in the Xs tables, as left, centre, right; this is not the enum's own order.
    int Col = Alignment == taLeftJustify ? 0 : Alignment == taCenter ? 1 : 2;
    if (Angle < 90) {
        double Xs[] = {0, HW - E.TW / 2.0, 2 * HW - E.TW};
        X = Xs[Col];
        Y = Y1;
    } else if (Angle < 180) {
        double Xs[] = {double(E.A), (E.TW - 2.0 * E.C) / 2 + HW, 2 * HW - E.C};
        X = Xs[Col];
        Y = Y2;
    } else if (Angle < 270) {
        double Xs[] = {double(E.TW), E.TW / 2.0 + HW, 2 * HW};
        X = Xs[Col];
        Y = Y3;
    } else {
        double Xs[] = {double(E.C), HW - (E.TW - 2.0 * E.C) / 2, 2 * HW - E.A};
        X = Xs[Col];
        Y = Y4;
    }
    // With auto-size the box itself sets the label's size, so the client size, possibly still the
    // old one, plays no part. The 30-degree example starts at (0, 50) and climbs to the top of the
    // box.
    if (!AutoSize) {
        E.X = RoundEven(X);
        E.Y = RoundEven(Y);
    } else if (Angle < 90) {
        E.X = 0;
        E.Y = E.B;
    } else if (Angle < 180) {
        E.X = E.A;
        E.Y = E.TH;
    } else if (Angle < 270) {
        E.X = E.TW;
        E.Y = E.D;
    } else {
        E.X = E.C;
        E.Y = 0;
    }
    return E;
}

} // namespace

void TJvCustomLabel::Paint() {
    TCanvas* Canvas = GetCanvas();
    // Ends a press that was under way when the label was disabled, so it does not outlive that
    // state.
    if (!GetEnabled() && !IsDesigning()) FLeftButtonDown = false;
    TRect R = GetClientRect();
    TRect Client = R;
    if (IsHot()) {
        if (FHotTrackOptions->GetEnabled()) {
            Canvas->GetBrush()->SetColor(FHotTrackOptions->GetColor());
            Canvas->GetBrush()->SetStyle(bsSolid);
            if (FHotTrackOptions->GetFrameVisible()) {
                // Both frame branches change the shared pen, so its colour is put back afterwards.
                TColor SavedPen = Canvas->GetPen()->GetColor();
                if (FRoundedFrame == 0) {
                    Canvas->GetPen()->SetColor(FHotTrackOptions->GetFrameColor());
                    Canvas->Rectangle(0, 0, GetWidth(), GetHeight());
                } else {
                    if (!GetTransparent())
                        Canvas->FloodFill(Client.Left + 1, Client.Top + FRoundedFrame,
                                          FHotTrackOptions->GetFrameColor(), fsSurface);
                    DrawRoundedFrame(Canvas, Client, FHotTrackOptions->GetFrameColor(), FRoundedFrame);
                }
                Canvas->GetPen()->SetColor(SavedPen);
            } else {
                Canvas->FillRect(Client);
            }
        }
    } else {
        Canvas->SetFont(GetFont());
        Canvas->GetBrush()->SetColor(GetColor());
        Canvas->GetBrush()->SetStyle(bsSolid);
        // With a visible cut-corner frame the full fill is skipped, as it would also colour the
        // corners outside the cut.
        if (!GetTransparent() && (FRoundedFrame == 0 || FFrameColor == clNone))
            Canvas->FillRect(Client);
        else if (GetTransparent())
            Canvas->GetBrush()->SetStyle(bsClear);
        if (FFrameColor != clNone) {
            if (FRoundedFrame == 0) {
                // FrameRect draws its border with the brush, not the pen.
                Canvas->GetBrush()->SetColor(FFrameColor);
                Canvas->FrameRect(Client);
            } else {
                Canvas->GetBrush()->SetColor(GetColor());
                if (!GetTransparent())
                    Canvas->FloodFill(Client.Left + 1, Client.Top + FRoundedFrame, FFrameColor, fsSurface);
                DrawRoundedFrame(Canvas, Client, FFrameColor, FRoundedFrame);
            }
        }
    }
    R.Left += FMarginLeft;
    R.Right -= FMarginRight;
    R.Top += FMarginTop;
    R.Bottom -= FMarginBottom;
    R.Left += 1;
    R.Right -= 1;
    UINT Flags = (FWordWrap ? DT_WORDBREAK : 0) | DT_EXPANDTABS | AlignmentFlags[FAlignment];
    if (FLayout != tlTop) {
        // Measures on a copy so that R keeps its full width for drawing. C.Bottom already includes
        // the top margin: with height 50, top margin 4 and text 16 high it is 20, so bottom layout
        // shifts by 30 and centre by 15.
        TRect C = R;
        DrawLabelText(C, Flags | DT_CALCRECT);
        int Shift = GetHeight() - C.Bottom;
        OffsetRect(&R, 0, FLayout == tlBottom ? Shift : Shift / 2);
    }
    R.Left = FMarginLeft;
    R.Right -= FMarginRight;
    // For an unrotated caption R comes back starting right of any image, so the focus rectangle
    // below leaves the image out.
    DrawLabelText(R, Flags);
    if (FShowFocus && FFocusControl && FFocused && !IsDesigning()) {
        R.Left -= 1;
        R.Right += 1;
        Canvas->GetBrush()->SetColor(GetColor());
        Canvas->DrawFocusRect(R);
    }
}

void TJvCustomLabel::DrawLabelText(TRect& Rect, UINT Flags) {
    if (HasProvider())
        DrawProviderItem(Rect, Flags);
    else
        DrawCaptionText(Rect, Flags);
}

void TJvCustomLabel::DrawProviderItem(TRect& Rect, UINT Flags) {
    TCanvas* Canvas = GetCanvas();
    FConsumer->BeginAccess();
    // Balances BeginAccess on the early return and on exceptions too; the fallback caption is
    // drawn while access is still held.
    ScopeGuard End([&] { FConsumer->EndAccess(); });
    auto Select = InterfaceCast<IJvDataConsumerItemSelect>(static_cast<TObject*>(FConsumer));
    TInterfacePtr<IJvDataItem> Item = Select->SelectedItem();
    TInterfacePtr<IJvDataItemsRenderer> ListRenderer;
    TInterfacePtr<IJvDataItemRenderer> ItemRenderer;
    // The owner list's renderer is preferred, and the item's own is queried only if the list has
    // none. Past this test one of the two is set, which the choices below depend on.
    if (!Item || (!Supports(Item->OwnerList(), ListRenderer) && !Supports(Item, ItemRenderer))) {
        DrawCaptionText(Rect, Flags);
        return;
    }
    Canvas->GetBrush()->SetColor(GetColor());
    Canvas->SetFont(GetMouseOver() ? FHotTrackFont : GetFont());
    if (Flags & DT_CALCRECT) {
        TSize Size =
            ListRenderer ? ListRenderer->SizeItem(Canvas, Item.Get()) : ItemRenderer->SizeSelf(Canvas);
        Rect.Right = Size.cx;
        Rect.Bottom = Size.cy;
    } else {
        TProviderDrawStates State = GetEnabled() ? pdsNormal : pdsDisabled;
        if (ListRenderer)
            ListRenderer->PaintItem(Canvas, Rect, State, Item.Get());
        else
            ItemRenderer->PaintSelf(Canvas, Rect, State);
    }
}

void TJvCustomLabel::DrawCaptionText(TRect& Rect, UINT Flags) {
    TCanvas* Canvas = GetCanvas();
    AnsiString Text;
    GetCaptionText(Text);
    // When '&' marks an accelerator, a lone one counts as empty too, since nothing of it is drawn.
    bool Measuring = (Flags & DT_CALCRECT) != 0;
    // An empty label still measures one line.
    if (Measuring && (Text.empty() || (FShowAccelChar && Text == "&"))) Text += ' ';
    // Without DT_NOPREFIX, DrawText swallows '&' and underlines the character after it.
    if (!FShowAccelChar) Flags |= DT_NOPREFIX;
    Flags |= EllipsisFlag(FTextEllipsis);
    Flags = DrawTextBiDiModeFlags(Flags);
    if (GetMouseOver() && FHotTrack) {
        Canvas->SetFont(FHotTrackFont);
    } else {
        Canvas->SetFont(GetFont());
        Canvas->GetFont()->SetColor(NormalTextColor());
    }
    TShadowPosition Position = FShadowPos;
    Integer Size = FShadowSize;
    TColor ShadowColor = FShadowColor;
    // Grey text over a highlight-coloured shadow gives the etched look. Size 0 borrows a one-pixel
    // shadow at the lower right; otherwise the set size and position stay and only the colours
    // change.
    if (!GetEnabled()) {
        if (Size == 0) {
            Position = spRightBottom;
            Size = 1;
        }
        Canvas->GetFont()->SetColor(clGrayText);
        ShadowColor = clBtnHighlight;
    }
    // Applied while measuring too, so the fitted width has room for the image: an ImageWidth of 16
    // and a spacing of 4 move the text by 20.
    if (HasImage()) Rect.Left += ImageWidth() + FSpacing;
    if (FAngle != 0)
        DrawRotatedText(Rect, Flags, Position, ShadowColor, Size, HasImage());
    else
        DrawShadowText(Text, Rect, Flags, Size, ColorToRGB(ShadowColor), Position);
    if (HasImage() && !Measuring) {
        int Left = FMarginLeft;
        int Top;
        switch (FLayout) {
        case tlBottom:
            Top = GetHeight() - FImages->GetHeight() - FMarginBottom;
            break;
        case tlCenter:
            Top = (GetHeight() - FImages->GetHeight()) / 2;
            break;
        default:
            Top = FMarginTop;
        }
        // Keeps a tall image from starting above the margin: in a label 10 high with no margins, a
        // 16-pixel image at tlBottom would start at -6.
        Top = std::max(Top, FMarginTop);
        FImages->Draw(Canvas, Left, Top, FImageIndex, GetEnabled());
    }
}

Integer TJvCustomLabel::DrawShadowText(const AnsiString& Text, TRect& Rect, UINT Flags, Integer Size,
                                       COLORREF ShadowColor, TShadowPosition Position) {
    TCanvas* Canvas = GetCanvas();
    // Each pass gets its own rectangle because DT_CALCRECT makes DrawText resize the one it is
    // given.
    TRect T = Rect, S = Rect;
    OffsetByShadow(S, Position, Size);
    HDC DC = Canvas->GetHandle();
    // Set on the device context and not on the canvas font, so restoring the previous value is
    // enough for the text pass to use the font's colour.
    COLORREF Previous = SetTextColor(DC, ShadowColor);
    // A clear brush keeps the glyph background transparent; otherwise the text pass would paint
    // over parts of the shadow.
    Canvas->GetBrush()->SetStyle(bsClear);
    // The shadow pass runs even at size 0, under the text.
    Integer H = DrawTextOnCanvasPChar(Canvas, Text.c_str(), static_cast<Integer>(Text.size()), S, Flags);
    SetTextColor(DC, Previous);
    DrawTextOnCanvasPChar(Canvas, Text.c_str(), static_cast<Integer>(Text.size()), T, Flags);
    // For a text measured as 40 by 16 at the origin with a lower right shadow of 2, the union is
    // (0, 0, 42, 18), which leaves room for the shadow.
    Rect = TRect{std::min(T.Left, S.Left), std::min(T.Top, S.Top), std::max(T.Right, S.Right),
                 std::max(T.Bottom, S.Bottom)};
    return H > 0 ? H + Size : H;
}

// Rect is written only while measuring; drawing places the text by alignment, margins and client
// size alone.
void TJvCustomLabel::DrawRotatedText(TRect& Rect, UINT Flags, TShadowPosition Position, TColor ShadowColor,
                                     Integer ShadowSize, bool WithImage) {
    TCanvas* Canvas = GetCanvas();
    AnsiString Text;
    GetCaptionText(Text);
    // Cut before measuring, so the measured and the drawn text agree.
    if (Text.size() > 4096) Text.resize(4096);
    bool Measuring = (Flags & DT_CALCRECT) != 0;
    if (Measuring && (Text.empty() || (FShowAccelChar && Text == "&"))) Text += ' ';
    Canvas->SetFont(GetMouseOver() ? FHotTrackFont : GetFont());
    LOGFONTA Log{};
    // Starts from the label font's description, so that only escapement and precision differ. A
    // result of 0 means the structure was not filled in and cannot be used.
    if (GetObjectA(GetFont()->GetHandle(), sizeof(Log), &Log) == 0)
        throw EOSError("A call to an OS function failed", GetLastError());
    // Escapement counts tenths of a degree, counter-clockwise: 45 becomes 450.
    Log.lfEscapement = FAngle * 10;
    Log.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    Canvas->GetFont()->SetHandle(CreateFontIndirectA(&Log));
    Canvas->GetBrush()->SetStyle(bsClear);
    TRotatedExtent E =
        CalcRotatedTextExtent(Canvas, FAngle, Text, FAlignment, GetAutoSize(), GetClientRect());
    if (Measuring) {
        // The margins are already part of this size, unlike in the unrotated path, so
        // FitBoundsToText does not add them again.
        Rect.Right = Rect.Left + E.TW + (WithImage ? FImages->GetWidth() : 0) + FMarginLeft + FMarginRight;
        Rect.Bottom = Rect.Top + E.TH + FMarginTop + FMarginBottom;
        return;
    }
    int X = E.X, Y = E.Y;
    // Makes room for an image at the left: one 16 wide shifts left-aligned text by 16, centred
    // text by 8 and right-aligned text not at all.
    if (WithImage) {
        if (FAlignment == taLeftJustify)
            X += FImages->GetWidth();
        else if (FAlignment == taCenter)
            X += FImages->GetWidth() / 2;
    }
    X += FMarginLeft;
    Y += FMarginTop;
    if (ShadowSize > 0) {
        Canvas->GetFont()->SetColor(ShadowColor);
        TPoint D = ShadowOffset(Position, ShadowSize);
        Canvas->TextOut(X + D.X, Y + D.Y, Text);
    }
    Canvas->GetFont()->SetColor(GetFont()->GetColor());
    // A highlight copy goes one pixel down and right, then the text in the shadow colour over it;
    // the order matters, as the later copy covers the earlier.
    if (!GetEnabled()) {
        Canvas->GetFont()->SetColor(clBtnHighlight);
        Canvas->TextOut(X + 1, Y + 1, Text);
        Canvas->GetFont()->SetColor(clBtnShadow);
    }
    Canvas->TextOut(X, Y, Text);
}

void TJvCustomLabel::FitBoundsToText() {
    // Declared before the early return so that the flag is cleared there as well. A request made
    // during loading is therefore dropped and has to be made again.
    ScopeGuard Done([&] { FNeedsResize = false; });
    if (IsReading() || IsLoading() || !GetAutoSize() || !FNeedsResize) return;
    TCanvas* Canvas = GetCanvas();
    TRect R = GetClientRect();
    R.Left += 1;
    R.Right -= 1;
    // A graphic control has no window of its own, so the text is measured on the screen's device
    // context.
    HDC DC = GetDC(nullptr);
    // Detaches the canvas before the device context goes back, so it is not left with a released
    // handle. Being set up before SetHandle, this runs even if that call throws.
    ScopeGuard Release([&] {
        Canvas->SetHandle(nullptr);
        ReleaseDC(nullptr, DC);
    });
    Canvas->SetHandle(DC);
    if (FAngle == 0) {
        R.Left += FMarginLeft;
        R.Top += FMarginTop;
        R.Right -= FMarginRight;
        R.Bottom -= FMarginBottom;
        DrawLabelText(R, (FWordWrap ? DT_WORDBREAK : 0) | DT_CALCRECT | DT_EXPANDTABS);
        R.Left -= FMarginLeft;
        R.Top -= FMarginTop;
        R.Right += FMarginRight;
        // The top margin counts twice in the height.
        R.Bottom += FMarginBottom + FMarginTop;
    } else {
        // The shadow arguments are placeholders, since measuring rotated text ignores them.
        DrawRotatedText(R, AlignmentFlags[FAlignment] | DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK, spLeftTop,
                        0, 0, HasImage());
    }
    // Undoes the one-pixel inset, which brings R.Left back to 0 and makes R.Right the full width.
    // An unrotated 40 by 16 text with margins of 2, no shadow and no image gives 46 by 22.
    R.Left -= 1;
    R.Right += 1;
    TAlignment Alignment = FAlignment;
    // Mirrored for right-to-left reading.
    if (UseRightToLeftAlignment() && Alignment != taCenter)
        Alignment = Alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    // A right-aligned label without an image keeps its right edge: at left 100 and width 80,
    // shrinking to 60 moves it to 120. With an image the left edge stays put and the height is at
    // least the image's.
    Integer X = GetLeft();
    if (HasImage())
        R.Bottom = std::max(R.Bottom, R.Top + ImageHeight());
    else if (Alignment == taRightJustify)
        X += GetWidth() - R.Right;
    SetBounds(X, GetTop(), R.Right, R.Bottom);
}
