// TCustomRichEdit on the screen: painting, caret, keyboard and mouse.
#include "platform/vcl/ComCtrls.h"

#include "platform/rtl/Unicode.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cmath>

namespace {
// An inch is 1440 twips, and 1440 / 96 gives 15. The document measures in twips and the window in
// pixels, so a value is multiplied or divided by this when it crosses over.
constexpr int TwipsPerPixel = 15; // the screen's 96 pixels per inch

// Calls Visit(Para, Line, Y) for every line, Y in twips from the top, until
// it returns false.
template <class F> void ForEachLine(const TRichDocument& D, Integer Width, F Visit) {
    // Y grows after the visit, so Visit gets the top of its line. A false from Visit leaves both
    // loops at once.
    Integer Y = 0;
    for (Integer P = 0; P < D.ParagraphCount(); ++P)
        for (const TRichLine& L : D.Lines(P, Width)) {
            if (!Visit(P, L, Y)) return;
            Y += L.Height;
        }
}
} // namespace

void TCustomRichEdit::SetTextMargins(int Left, int Right) {
    // Negative margins count as 0. With word wrap on, LayoutWidth subtracts both margins, so a
    // change here rewraps the text and does not just shift it.
    FMarginLeft = std::max(0, Left);
    FMarginRight = std::max(0, Right);
    Invalidate();
}

// The width in twips that lines are broken at. Painting, the caret, the mouse and Home/End must
// all use it, or they would disagree on where lines break. The 4 pixels are a gutter of 2 on each
// side; the left one is the + 2 in the x sums below. With wrapping, a width of 200 and margins of
// 10 give 176 pixels, or 2640 twips. A tiny window still gets one pixel.
Integer TCustomRichEdit::LayoutWidth() const {
    const int Pixels = FWordWrap ? FWidth - FMarginLeft - FMarginRight - 4 : 32000 / TwipsPerPixel * 40;
    return std::max(1, Pixels) * TwipsPerPixel;
}

// Finds the line that holds Pos and turns its place into window pixels. Returns false, with X, Y
// and H untouched, when no line holds it.
bool TCustomRichEdit::CaretPoint(Integer Pos, int& X, int& Y, int& H) const {
    const Integer Width = LayoutWidth();
    bool Found = false;
    ForEachLine(FDoc, Width, [&](Integer P, const TRichLine& L, Integer Top) {
        const Integer End = L.Start + L.Length;
        const bool LastOfPara = End == FDoc.ParagraphStart(P) + FDoc.ParagraphLength(P);
        if (Pos >= L.Start && (Pos < End || (Pos == End && LastOfPara))) {
            X = FMarginLeft + 2 + FDoc.PositionX(P, L, Width, Pos) / TwipsPerPixel;
            Y = 1 + (Top - FScrollY) / TwipsPerPixel;
            H = std::max(1, L.Height / TwipsPerPixel);
            Found = true;
            return false;
        }
        return true;
    });
    return Found;
}

// The reverse of CaretPoint: the pixel sums are undone first, then the lines are searched from the
// top. Points above the text hit the first line.
Integer TCustomRichEdit::PositionAt(int X, int Y) const {
    const Integer Width = LayoutWidth();
    const Integer TX = (X - FMarginLeft - 2) * TwipsPerPixel, TY = (Y - 1) * TwipsPerPixel + FScrollY;
    Integer Result = FDoc.Length();
    bool Any = false;
    ForEachLine(FDoc, Width, [&](Integer P, const TRichLine& L, Integer Top) {
        if (!Any && TY < Top) {
            Result = FDoc.HitLine(P, L, Width, TX);
            Any = true;
            return false;
        }
        if (TY < Top + L.Height) {
            Result = FDoc.HitLine(P, L, Width, TX);
            Any = true;
            return false;
        }
        // Remembers a hit on each line passed, so a point below the text ends up on the last line.
        Result = FDoc.HitLine(P, L, Width, TX);
        return true;
    });
    return Result;
}

void TCustomRichEdit::ScrollToCaret() {
    int X = 0, Y = 0, H = 0;
    if (!CaretPoint(FCaret, X, Y, H)) return;
    // Scrolls by just enough to bring the caret into view. With FHeight 100, a caret ending at 110
    // is 12 pixels below Bottom, which adds 180 twips.
    const int Bottom = FHeight - 2;
    if (Y < 1)
        FScrollY = std::max(0, FScrollY + (Y - 1) * TwipsPerPixel);
    else if (Y + H > Bottom)
        FScrollY += (Y + H - Bottom) * TwipsPerPixel;
}

void TCustomRichEdit::Paint() {
    const TRect R = GetClientRect();
    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->GetBrush()->SetColor(FColor);
    FCanvas->FillRect(R);
    const Integer Width = LayoutWidth();
    const Integer SelA = GetSelStart(), SelB = SelA + GetSelLength();
    // An unfocused control hides its selection when FHideSelection is set, which is why both focus
    // handlers repaint.
    const bool ShowSel = SelB > SelA && (FFocused || !FHideSelection);
    // Lines scrolled off by FTopLine count as scrolled twips.
    if (FTopLine > 0 && FScrollY == 0) {
        // Sums the heights of the first FTopLine lines, since lines may differ in height.
        Integer Skip = 0, N = 0;
        ForEachLine(FDoc, Width, [&](Integer, const TRichLine& L, Integer) {
            if (N++ >= FTopLine) return false;
            Skip += L.Height;
            return true;
        });
        FScrollY = Skip;
    }
    HDC DC = FCanvas->GetHandle();
    ForEachLine(FDoc, Width, [&](Integer P, const TRichLine& L, Integer Top) {
        const int Y = 1 + (Top - FScrollY) / TwipsPerPixel;
        // Tops only grow, so the first line below the window ends the walk. Lines above it are
        // skipped, but the walk must go on.
        if (Y > R.Bottom) return false;
        if (Y + L.Height / TwipsPerPixel < 0) return true;
        const Integer End = L.Start + L.Length;
        if (ShowSel && SelA <= End && SelB > L.Start) {
            // The selection is cut to this line. On an empty line inside it, X1 equals X2, and the
            // 4 extra pixels below make it visible.
            const Integer From = std::max(SelA, L.Start), To = std::min(SelB, End);
            int X1 = FMarginLeft + 2 + FDoc.PositionX(P, L, Width, From) / TwipsPerPixel;
            int X2 = FMarginLeft + 2 + FDoc.PositionX(P, L, Width, To) / TwipsPerPixel;
            if (SelB > End) X2 += 4; // the paragraph mark is selected too
            FCanvas->GetBrush()->SetColor(TColor(0xFFD6AD));
            FCanvas->FillRect(TRect{X1, Y, X2, Y + std::max(1, L.Height / TwipsPerPixel)});
        }
        TRichRender Render;
        Render.Twips = TRect{0, 0, Width, L.Height};
        Render.DC = DC;
        Render.OriginX = FMarginLeft + 2;
        Render.OriginY = Y;
        // The document draws in twips from the line's own corner; the scale and origin turn that
        // into window pixels.
        Render.ScaleX = Render.ScaleY = 1.0 / TwipsPerPixel;
        Render.AutoColor = ColorToRGB(FFont->GetColor());
        // One line at a time: the area holds exactly this line.
        FDoc.FormatRange(L.Start, Render);
        return true;
    });
    // The caret is a line drawn by Paint, shown when focused with nothing selected. If no line
    // holds it, it stands at the top left, 13 pixels high.
    if (FFocused && GetSelLength() == 0) {
        int X = 0, Y = 0, H = 0;
        if (!CaretPoint(FCaret, X, Y, H)) {
            X = FMarginLeft + 2;
            Y = 1;
            H = 13;
        }
        FCanvas->GetPen()->SetColor(clWindowText);
        FCanvas->MoveTo(X, Y);
        FCanvas->LineTo(X, Y + H);
    }
    TCustomControl::Paint();
}

void TCustomRichEdit::WMGetDlgCode(TMessage& M) {
    // Asks a dialog to leave Tab, Enter and the arrows to this control, as KeyDown and KeyPress
    // handle them as editing keys.
    M.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

void TCustomRichEdit::WMSetFocus(TMessage& M) {
    FFocused = true;
    Invalidate();
    TCustomControl::WMSetFocus(M);
}

void TCustomRichEdit::WMKillFocus(TMessage& M) {
    FFocused = false;
    // Ends a drag under way, so that later mouse moves do not go on extending the selection.
    FSelecting = false;
    Invalidate();
    TCustomControl::WMKillFocus(M);
}

// Keys that are handled leave with Key set to 0; others return early with Key intact. Shift makes
// the caret moves extend the selection.
void TCustomRichEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    const bool Extend = Shift.Contains(ssShift);
    const bool Ctrl = Shift.Contains(ssCtrl);
    auto LineMove = [&](int Direction) {
        int X = 0, Y = 0, H = 0;
        if (!CaretPoint(FCaret, X, Y, H)) return;
        // Aims one pixel above or below the caret and lets PositionAt find the line there, so
        // lines of different heights need no special care.
        const int Target = Direction < 0 ? Y - 1 : Y + H + 1;
        if (Target < 1 - FScrollY / TwipsPerPixel) {
            SetCaret(0, Extend);
            return;
        }
        SetCaret(PositionAt(X, Target), Extend);
    };
    switch (Key) {
    // Without Shift, an arrow first collapses a selection to its edge on that side. SetCaret is
    // handed -1 at the start of the text and Length() + 1 at the end, as no bounds are checked
    // here.
    case VK_LEFT: SetCaret(!Extend && GetSelLength() ? GetSelStart() : FCaret - 1, Extend); break;
    case VK_RIGHT: SetCaret(!Extend && GetSelLength() ? GetSelStart() + GetSelLength() : FCaret + 1, Extend); break;
    case VK_UP: LineMove(-1); break;
    case VK_DOWN: LineMove(1); break;
    case VK_HOME:
        if (Ctrl) {
            SetCaret(0, Extend);
        } else {
            const Integer P = FDoc.ParagraphAt(FCaret);
            Integer To = FDoc.ParagraphStart(P);
            for (const TRichLine& L : FDoc.Lines(P, LayoutWidth()))
                if (L.Start <= FCaret) To = L.Start;
            SetCaret(To, Extend);
        }
        break;
    case VK_END:
        if (Ctrl) {
            SetCaret(FDoc.Length(), Extend);
        } else {
            const Integer P = FDoc.ParagraphAt(FCaret);
            Integer To = FDoc.ParagraphStart(P) + FDoc.ParagraphLength(P);
            for (const TRichLine& L : FDoc.Lines(P, LayoutWidth()))
                if (L.Start <= FCaret && FCaret < L.Start + L.Length) {
                    To = L.Start + L.Length;
                    // A wrapped line ends before its trailing blank.
                    if (To < FDoc.ParagraphStart(P) + FDoc.ParagraphLength(P) && To > L.Start) --To;
                }
            SetCaret(To, Extend);
        }
        break;
    case VK_DELETE:
        if (FReadOnly) break;
        if (Shift.Contains(ssShift)) {
            CutToClipboard();
        } else {
            if (GetSelLength() == 0) {
                if (FCaret >= FDoc.Length()) break;
                // With nothing selected, the character after the caret is selected first, so that
                // one replacement with empty text serves both cases.
                FAnchor = FCaret + 1;
            }
            SetSelTextW(WideString(), true);
        }
        break;
    case VK_INSERT:
        if (Ctrl) CopyToClipboard();
        if (Extend) PasteFromClipboard();
        break;
    default:
        // AltGr arrives as Ctrl+Alt, so these shortcuts leave it alone and its characters can
        // still be typed.
        if (Ctrl && !Shift.Contains(ssAlt)) {
            switch (Key) {
            case 'A': SelectAll(); break;
            case 'C': CopyToClipboard(); break;
            case 'X': CutToClipboard(); break;
            case 'V': PasteFromClipboard(); break;
            case 'Z':
                if (!FReadOnly) Undo();
                break;
            default: return;
            }
            Key = 0;
        }
        return;
    }
    Key = 0;
}

void TCustomRichEdit::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    if (Key == 0 || FReadOnly) return;
    // A plain char may be signed; as a Byte, characters from 0x80 up pass the 0x20 test below
    // instead of looking negative.
    const Byte C = Byte(Key);
    if (C == 8) {
        if (GetSelLength() == 0) {
            if (FCaret == 0) return;
            // Backspace selects the character before the caret, then deletes it as a selection.
            FAnchor = FCaret - 1;
        }
        SetSelTextW(WideString(), true);
    } else if (C == '\r') {
        SetSelTextW(u"\r", true);
    } else if (C == '\t' || C >= 0x20) {
        SetSelTextW(AnsiToWide(AnsiString(1, Key)), true);
    } else {
        // Other control characters, such as the 3 that Ctrl+C produces, are not inserted.
        return;
    }
    ScrollToCaret();
    Key = 0;
}

void TCustomRichEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (CanFocus()) SetFocus();
    if (Shift.Contains(ssDouble)) {
        // A double click selects the word under the mouse.
        const Integer At = PositionAt(X, Y);
        auto Word = [&](Integer I) {
            const WideChar Ch = FDoc.Text()[size_t(I)];
            return Ch != u' ' && Ch != u'\t' && Ch != u'\r';
        };
        // Grows from the hit to the blanks around it. In "ab cde" a hit at 4 gives 3 to 6. The
        // bounds are tested before Word reads the text, so a hit at the very end reads nothing
        // past it.
        Integer A = At, B = At;
        while (A > 0 && Word(A - 1)) --A;
        while (B < FDoc.Length() && Word(B)) ++B;
        FAnchor = A;
        FCaret = B;
        // Both ends were set directly, without SetCaret, so the change is announced by hand.
        // FSelecting stays off, and a double click starts no drag.
        SelectionChanged();
        return;
    }
    FSelecting = true;
    SetCaret(PositionAt(X, Y), Shift.Contains(ssShift));
}

void TCustomRichEdit::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    // A drag moves the caret and keeps the anchor set by MouseDown.
    if (FSelecting && Shift.Contains(ssLeft)) SetCaret(PositionAt(X, Y), true);
}

void TCustomRichEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FSelecting = false;
}
