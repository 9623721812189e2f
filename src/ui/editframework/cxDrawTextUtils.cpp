/*
 * Breaks text into rows, places them in a rectangle and draws them through GDI, with optional
 * justification, end ellipsis and a selected range. DrawFormattedText runs the whole sequence:
 * InitTextParams turns flags and font metrics into parameters, LayoutTextRows cuts the rows
 * through GetNextTextRow, PositionTextRows sets their Left and Top, and DrawTextRows paints them.
 * The steps must run in that order, with the same font selected throughout. Rows point into the
 * caller's text instead of copying it, so the text must outlive them. The canvas variants make the
 * handle and font valid first, then do the same work.
 */
#include "ui/editframework/cxDrawTextUtils.h"

#include "platform/os/CodePage.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cstring>

const char* const cxEndEllipsisChars = "...";

namespace {

// Measured once: only the length of the ellipsis never changes.
const int cxEndEllipsisCharsLength = static_cast<int>(std::strlen(cxEndEllipsisChars));

// Asks for exactly two bytes, so UTF-8, whose characters take up to four, does not count. Code
// page 0 or a failed query also gives false.
bool IsDoubleByteCodePage(UINT CodePage) {
    CPINFO Info{};
    return CodePage != 0 && GetCPInfo(CodePage, &Info) && Info.MaxCharSize == 2;
}

bool IsLeadByte(const TcxTextParams& Params, char C) {
    return Params.DoubleByte && IsDBCSLeadByteEx(Params.CodePage, static_cast<BYTE>(C));
}

// Bytes of the character at Text[I]: a lead byte takes its trail byte along.
int CharLength(const TcxTextParams& Params, const char* Text, int I, int Count) {
    // A lead byte at the very end has no trail byte and counts as one, so a character never
    // reaches past Count.
    return I + 1 < Count && IsLeadByte(Params, Text[I]) ? 2 : 1;
}

int TextWidth(HDC DC, const char* Text, int Count, bool ExpandTabs) {
    TSize S{};
    GetTextExtentTabbed(DC, Text, Count, S, ExpandTabs);
    return S.cx;
}

bool IsBreak(const TcxTextParams& Params, char C) {
    return C == Params.BreakChar || C == '\t';
}

// The row limit: the row being cut is the last one laid out.
bool IsRowLimitReached(const TcxTextParams& Params, const TRect& R, int MaxLineCount, int RowCount,
                       int Height) {
    // A single line is always its own last row. When measuring, or when the text is not aligned to
    // the top, only MaxLineCount ends the layout, and 0 means no limit.
    if (Params.SingleLine) return true;
    if (Params.VertAlignment != CXTO_TOP || Params.CalcRect)
        return MaxLineCount > 0 && RowCount == MaxLineCount;
    int AvailableHeight = R.Bottom - R.Top;
    // In a rectangle 50 high with rows of 20, full rows stop at row 2, because 40 + 20 exceeds 50.
    // Without them row 3 is the last, because 60 exceeds 50, and it shows partly.
    if (Params.FullRows && !Params.NoClip) return Height + Params.RowHeight > AvailableHeight;
    return Height > AvailableHeight;
}

void OutputRow(HDC DC, const TcxTextRow& Row, const TcxTextParams& Params) {
    // Tab stops are counted from Row.Left, so they fall at the same distances as in the measured
    // width wherever the row is placed.
    if (Params.ExpandTabs)
        TabbedTextOutA(DC, Row.Left, Row.Top, Row.Text, Row.Length, 0, nullptr, Row.Left);
    else
        ExtTextOutA(DC, Row.Left, Row.Top, 0, nullptr, Row.Text, static_cast<UINT>(Row.Length), nullptr);
}

// Characters from the row's start that fit in Width, at least one.
int FittingLength(HDC DC, const TcxTextRow& Row, const TcxTextParams& Params, int Width) {
    int Fit = 0;
    int I = 0;
    // Measures the whole beginning again for each added character, since a tab's width depends on
    // what stands before it. Moving by CharLength keeps double-byte characters whole.
    while (I < Row.Length) {
        int CL = CharLength(Params, Row.Text, I, Row.Length);
        if (TextWidth(DC, Row.Text, I + CL, Params.ExpandTabs) > Width) break;
        I += CL;
        Fit = I;
    }
    return Fit > 0 ? Fit : CharLength(Params, Row.Text, 0, Row.Length);
}

void DrawEndEllipsis(HDC DC, const TRect& R, const TcxTextParams& Params, const TcxTextRow& Row) {
    // The ellipsis starts where the measured row ends, so a shortened row must be measured again
    // before this is called.
    int X = R.Left + Row.Width;
    if (X >= R.Right) return;
    bool Clip = !Params.NoClip && X + Params.EndEllipsisWidth > R.Right;
    TRect Band{X, Row.Top, R.Right, Row.Top + Params.RowHeight};
    ExtTextOutA(DC, X, Row.Top, Clip ? ETO_CLIPPED : 0, Clip ? &Band : nullptr, cxEndEllipsisChars,
                static_cast<UINT>(cxEndEllipsisCharsLength), nullptr);
}

} // namespace

// Measures with the font selected in DC at this moment, so the parameters must be built again
// after a font change.
void InitTextParams(HDC DC, int Flags, TcxTextParams& Params) {
    TEXTMETRICA TM{};
    GetTextMetricsA(DC, &TM);
    Params = TcxTextParams{};
    Params.HorzAlignment = Flags & CXTO_HORZ_ALIGNMENT_MASK;
    Params.VertAlignment = Flags & CXTO_VERT_ALIGNMENT_MASK;
    Params.WordBreak = (Flags & CXTO_WORDBREAK) != 0;
    Params.SingleLine = (Flags & CXTO_SINGLELINE) != 0;
    Params.ExpandTabs = (Flags & CXTO_EXPANDTABS) != 0;
    Params.EndEllipsis = (Flags & CXTO_END_ELLIPSIS) != 0;
    Params.IncludeExternalLeading = (Flags & CXTO_EXTERNALLEADING) != 0;
    Params.FullRows = (Flags & CXTO_FULL_ROWS) != 0;
    Params.NoClip = (Flags & CXTO_NOCLIP) != 0;
    Params.NoLeftExceed = (Flags & CXTO_NO_LEFT_EXCEED) != 0;
    Params.NoTopExceed = (Flags & CXTO_NO_TOP_EXCEED) != 0;
    Params.CalcRect = (Flags & CXTO_CALCRECT) != 0;
    Params.CalcRowCount = (Flags & CXTO_CALCROWCOUNT) != 0;
    // Must come before the CharBreak line: a double-byte code page turns character breaking on by
    // itself, and the flag can then only add to that.
    SetTextParamsCodePage(Params, GetACP());
    Params.CharBreak = Params.CharBreak || (Flags & CXTO_CHARBREAK) != 0;
    Params.LineHeight = TM.tmHeight;
    Params.ExternalLeading = Params.IncludeExternalLeading ? TM.tmExternalLeading : 0;
    // RowHeight is the distance from one row to the next. LineHeight leaves out the external
    // leading and is used where the bottom edge of the last row counts.
    Params.RowHeight = Params.LineHeight + Params.ExternalLeading;
    Params.BreakChar = static_cast<char>(TM.tmBreakChar ? TM.tmBreakChar : ' ');
    Params.MaxCharWidth = TM.tmMaxCharWidth;
    if (Params.EndEllipsis) {
        TSize S{};
        GetTextExtentPoint32A(DC, cxEndEllipsisChars, cxEndEllipsisCharsLength, &S);
        Params.EndEllipsisWidth = S.cx;
    }
}

void SetTextParamsCodePage(TcxTextParams& Params, UINT CodePage) {
    Params.CodePage = CodePage;
    Params.DoubleByte = IsDoubleByteCodePage(CodePage);
    // A far-east text has no blanks to break at.
    if (Params.DoubleByte) Params.CharBreak = true;
}

void InitCanvasTextParams(TCanvas* ACanvas, int Flags, TcxTextParams& Params) {
    ACanvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
    InitTextParams(ACanvas->GetHandle(), Flags, Params);
}

void GetTextExtentTabbed(HDC DC, const char* Text, int Count, TSize& Size, bool ExpandTabs) {
    if (ExpandTabs) {
        // The result packs the width into the low 16 bits and the height into the high 16.
        DWORD E = GetTabbedTextExtentA(DC, Text, Count, 0, nullptr);
        Size.cx = static_cast<int>(E & 0xFFFF);
        Size.cy = static_cast<int>(E >> 16);
    } else {
        SIZE S{};
        GetTextExtentPoint32A(DC, Text, Count, &S);
        Size.cx = S.cx;
        Size.cy = S.cy;
    }
}

void MeasureTextRow(HDC DC, TcxTextRow& Row, const TcxTextParams& Params) {
    TSize S{};
    GetTextExtentTabbed(DC, Row.Text, Row.Length, S, Params.ExpandTabs);
    Row.Width = S.cx;
    // The height comes from the font and not from the measured text, so an empty row is as high as
    // any other.
    Row.Height = Params.RowHeight;
}

int GetTextRowsWidth(const TcxTextRows& Rows, int Count) {
    int W = 0;
    for (int I = 0; I < Count && I < static_cast<int>(Rows.size()); ++I)
        W = std::max(W, Rows[I].Width);
    return W;
}

bool HasTextArea(const TcxTextParams& Params, const TRect& R) {
    // When only measuring, the height is a result and not a condition, so just the width must be
    // positive.
    if (Params.CalcRect) return R.Right - R.Left > 0;
    return R.Right > R.Left && R.Bottom > R.Top;
}

// Cuts one row off the text at Cursor and moves Cursor and Remaining past it. Any call with text
// left consumes at least one byte, which is what lets the loop in LayoutTextRows end.
void GetNextTextRow(HDC DC, const char*& Cursor, int& Remaining, TcxTextRow& Row, const TcxTextParams& Params,
                    bool LastRow, int Width) {
    Row.Text = Cursor;
    Row.Length = 0;
    Row.BreakCount = 0;
    // Such a row is to end in an ellipsis, so it is filled up to the width instead of stopping at
    // a word, and line breaks in it count as ordinary characters.
    bool CutHere =
        LastRow && Params.EndEllipsis && !Params.FullRows && !Params.NoClip && !Params.IsJustified();
    // Without a width to respect, only line breaks end a row, and measuring each character would
    // be wasted.
    bool Measure = Params.IsWordWrap() || CutHere || Params.SingleLine;
    int W = 0;
    int LastBreakEnd = -1, LastBreakCount = 0;
    bool EndedByLineBreak = false;
    int I = 0;
    while (I < Remaining) {
        char C = Cursor[I];
        int CL = CharLength(Params, Cursor, I, Remaining);
        if ((C == '\r' || C == '\n') && !CutHere && !Params.SingleLine) {
            EndedByLineBreak = true;
            break;
        }
        Row.Length = I + CL;
        // Noted before the width test, so a blank that itself overflows still ends the row behind
        // a word that did fit.
        if (IsBreak(Params, C)) {
            ++Row.BreakCount;
            LastBreakEnd = I + CL;
            LastBreakCount = Row.BreakCount;
        }
        if (!Measure) {
            I += CL;
            continue;
        }
        // With tabs the widths of single characters do not add up, so the row is measured from its
        // start each time.
        if (Params.ExpandTabs)
            W = TextWidth(DC, Cursor, I + CL, true);
        else
            W += TextWidth(DC, Cursor + I, CL, false);
        if (W <= Width) {
            I += CL;
            continue;
        }
        // The character that overflowed stays in the row. That leaves Row.Width larger than the
        // rectangle, by which DrawTextRows knows that the row needs an ellipsis.
        if (CutHere || Params.SingleLine) break;
        // Goes back to the last break. If "one two three" overflows at the "r", LastBreakEnd is 8:
        // the row is "one two " with two breaks, and "three" starts the next one.
        if (LastBreakEnd >= 0) {
            Row.Length = LastBreakEnd;
            Row.BreakCount = LastBreakCount;
            break;
        }
        if (Params.CharBreak) {
            // The overflowing character starts the next row, but a row keeps
            // at least one character.
            if (I > 0) Row.Length = I;
            break;
        }
        // A word wider than the row runs on to its next break.
        I += CL;
    }
    // The last row of a paragraph is not stretched; a BreakCount of 0 makes DrawTextRows leave it
    // as it is.
    if (EndedByLineBreak && Params.HorzAlignment == CXTO_JUSTIFY) Row.BreakCount = 0;
    // Blanks at the end would take a share of the stretch and keep the last word off the right
    // edge, so they are dropped and no longer counted.
    if (Params.IsJustified())
        while (Row.Length > 0 && IsBreak(Params, Row.Text[Row.Length - 1])) {
            --Row.Length;
            if (Row.BreakCount > 0) --Row.BreakCount;
        }
    // Has to follow the trimming, because the space to distribute is the rectangle's width minus
    // this one.
    MeasureTextRow(DC, Row, Params);

    // Past the row, then the blanks, one tab and one line break that end it.
    int Consumed = Row.Length;
    while (Consumed < Remaining && Cursor[Consumed] == Params.BreakChar)
        ++Consumed;
    if (Consumed < Remaining && Cursor[Consumed] == '\t') ++Consumed;
    bool CrossedCR = false;
    // A CR and LF pair counts as one break, and just one break is taken per row. So "a\r\n\r\nb"
    // gives three rows, the middle one empty.
    if (Consumed < Remaining && Cursor[Consumed] == '\r') {
        ++Consumed;
        CrossedCR = true;
    }
    if (Consumed < Remaining && Cursor[Consumed] == '\n') ++Consumed;
    Cursor += Consumed;
    Remaining -= Consumed;
    // Covers what EndedByLineBreak misses: a row that wrapped right before a CR, and the row that
    // ends the text.
    if ((CrossedCR || Remaining == 0) && Params.HorzAlignment == CXTO_JUSTIFY) Row.BreakCount = 0;
}

// False means that exactly MaxLineCount rows were laid out and text is left over. Measuring and
// single-line layouts answer true even when the text does not fit.
bool LayoutTextRows(HDC DC, const char* Text, int TextLength, const TRect& R, int MaxLineCount, int& RowCount,
                    TcxTextRows& Rows, const TcxTextParams& Params) {
    RowCount = 0;
    if (TextLength <= 0) {
        Rows.clear();
        return true;
    }
    // The full width is the answer wanted here, so the text becomes one row without any cutting.
    if (Params.CalcRect && Params.SingleLine) {
        Rows.assign(1, TcxTextRow{});
        Rows[0].Text = Text;
        Rows[0].Length = TextLength;
        MeasureTextRow(DC, Rows[0], Params);
        RowCount = 1;
        return true;
    }
    const char* Cursor = Text;
    int Remaining = TextLength;
    int Width = R.Right - R.Left;
    bool Limit = false;
    while (Remaining > 0 && !Limit) {
        ++RowCount;
        int Height = RowCount * Params.RowHeight;
        // Decided before the row is cut, because GetNextTextRow treats the last row differently.
        Limit = IsRowLimitReached(Params, R, MaxLineCount, RowCount, Height);
        // Grows by four rows at a time, and the surplus is removed after the loop. The reference
        // to the row is taken afterwards, since resizing may move the rows.
        if (static_cast<int>(Rows.size()) < RowCount) Rows.resize(Rows.size() + 4);
        TcxTextRow& Row = Rows[RowCount - 1];
        // Taken before GetNextTextRow moves Cursor; DrawTextRows compares the selection with this
        // byte offset.
        int Offset = static_cast<int>(Cursor - Text);
        GetNextTextRow(DC, Cursor, Remaining, Row, Params, Limit, Width);
        Row.StartOffset = Offset;
        if (Remaining <= 0) Limit = true;
    }
    Rows.resize(RowCount);
    return Params.SingleLine || Params.CalcRect || MaxLineCount <= 0 || RowCount != MaxLineCount ||
           Remaining <= 0;
}

bool LayoutTextRows(HDC DC, const AnsiString& Text, const TRect& R, int MaxLineCount, int& RowCount,
                    TcxTextRows& Rows, const TcxTextParams& Params) {
    return LayoutTextRows(DC, Text.data(), static_cast<int>(Text.size()), R, MaxLineCount, RowCount, Rows,
                          Params);
}

bool LayoutCanvasTextRows(TCanvas* ACanvas, const AnsiString& Text, const TRect& R, int MaxLineCount,
                          int& RowCount, TcxTextRows& Rows, const TcxTextParams& Params) {
    ACanvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
    return LayoutTextRows(ACanvas->GetHandle(), Text, R, MaxLineCount, RowCount, Rows, Params);
}

void PositionTextRows(HDC DC, const TRect& R, const TcxTextParams& Params, int RowCount, TcxTextRows& Rows) {
    (void)DC;
    if (RowCount <= 0) return;
    int Pitch = Params.RowHeight;
    int Extra = 0;
    if (Params.VertAlignment == CXTO_DISTRIBUTE_VERTICALLY && RowCount > 1) {
        // Spreads the rows so that the last one ends at the bottom edge. With a height of 112,
        // lines of 20 and 4 rows, Free is 92, Pitch 30 and Extra 2, so the tops are 0, 31, 62 and
        // 92. If the pitch would not exceed the line height, the rows keep their normal distance.
        int Free = (R.Bottom - R.Top) - Params.LineHeight;
        if (static_cast<double>(Free) / (RowCount - 1) > Params.LineHeight) {
            Pitch = Free / (RowCount - 1);
            Extra = Free % (RowCount - 1);
        }
    }
    int Top;
    switch (Params.VertAlignment) {
    case CXTO_CENTER_VERTICALLY:
        Top = R.Top + (R.Bottom - R.Top - RowCount * Pitch) / 2;
        break;
    case CXTO_BOTTOM:
        // RowCount * Pitch includes the leading below the last row; adding it back puts the last
        // line itself on the bottom edge.
        Top = R.Bottom - RowCount * Pitch + Params.ExternalLeading;
        break;
    default:
        Top = R.Top;
        break;
    }
    // Keeps the beginning in view when the rows are too high: three rows of 20 centred in 40 would
    // start at -10 and start at 0 instead.
    if (Params.NoTopExceed) Top = std::max(Top, static_cast<int>(R.Top));
    int Width = R.Right - R.Left;
    for (int I = 0; I < RowCount; ++I) {
        TcxTextRow& Row = Rows[I];
        switch (Params.HorzAlignment) {
        case CXTO_CENTER_HORIZONTALLY:
            Row.Left = R.Left + (Width - Row.Width) / 2;
            break;
        case CXTO_RIGHT:
            Row.Left = R.Right - Row.Width;
            break;
        default:
            Row.Left = R.Left;
            break;
        }
        if (Params.NoLeftExceed) Row.Left = std::max(Row.Left, static_cast<int>(R.Left));
        Row.Top = Top;
        Top += Pitch;
        if (Extra > 0) {
            ++Top;
            --Extra;
        }
    }
}

HRGN SaveClipAndIntersect(HDC DC, const TRect& R) {
    HRGN Saved = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 1 only if the DC has a clip region. Otherwise null is returned, which
    // RestoreSavedClip selects to remove clipping again. The caller holds the region until it
    // passes it there.
    if (GetClipRgn(DC, Saved) != 1) {
        DeleteObject(Saved);
        Saved = nullptr;
    }
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    return Saved;
}

void RestoreSavedClip(HDC DC, HRGN& Region) {
    SelectClipRgn(DC, Region);
    if (Region) DeleteObject(Region);
    Region = nullptr;
}

// Shortens a row that gets an ellipsis, so Rows is changed by drawing. The background mode and
// clipping are put back before it returns.
void DrawTextRows(HDC DC, const TRect& R, const TcxTextParams& Params, bool CutLastRow, COLORREF SelTextColor,
                  COLORREF SelBkColor, int SelLength, int SelStart, int RowCount, TcxTextRows& Rows) {
    int OldBkMode = SetBkMode(DC, TRANSPARENT);
    HBRUSH SelBrush = SelLength > 0 ? CreateSolidBrush(SelBkColor) : nullptr;
    int Width = R.Right - R.Left;
    for (int I = 0; I < RowCount; ++I) {
        TcxTextRow& Row = Rows[I];
        bool IsLast = I == RowCount - 1;
        if (Row.Length <= 0) {
            // A last row without characters can still stand for text that was left out, so it gets
            // its ellipsis too.
            if (IsLast && CutLastRow && Params.EndEllipsis) DrawEndEllipsis(DC, R, Params, Row);
            continue;
        }
        TRect Band{R.Left, std::max(Row.Top, static_cast<int>(R.Top)), R.Right,
                   std::min(Row.Top + Params.RowHeight, static_cast<int>(R.Bottom))};
        bool Cut = IsLast && Params.EndEllipsis && (CutLastRow || Row.Width > Width);
        bool Justify = Params.IsJustified() && !Cut && Row.BreakCount > 0;
        // GDI adds this space to the breaks in measuring as well as in drawing, so the selection
        // widths taken below match the stretched text. It stays in force on the DC until reset.
        if (Justify) SetTextJustification(DC, Width - Row.Width, Row.BreakCount);
        bool Clip =
            !Params.NoClip && (Row.Width > Width || Row.Top < R.Top || Row.Top + Params.RowHeight > R.Bottom);
        HRGN Saved = nullptr;
        if (Clip) Saved = SaveClipAndIntersect(DC, Band);
        if (Cut) {
            // Leaves room for the ellipsis: with a width of 100 and an ellipsis of 12, the row
            // keeps the characters that fit in 88. One character stays even if it does not fit.
            Row.Length = FittingLength(DC, Row, Params, std::max(0, Width - Params.EndEllipsisWidth));
            MeasureTextRow(DC, Row, Params);
        }
        OutputRow(DC, Row, Params);
        if (SelBrush) {
            // Intersects the selection with the row, in bytes from the row's start. Selecting 10
            // bytes from 5 in a row at offset 8 with length 12 gives A = 0 and B = min(15, 20) - 8
            // = 7.
            int A = std::max(SelStart, Row.StartOffset) - Row.StartOffset;
            int B = std::min(SelStart + SelLength, Row.StartOffset + Row.Length) - Row.StartOffset;
            if (A < B) {
                int X = Row.Left + TextWidth(DC, Row.Text, A, Params.ExpandTabs);
                int W = TextWidth(DC, Row.Text + A, B - A, Params.ExpandTabs);
                TRect SelRect{X, Row.Top, X + W, Row.Top + Params.RowHeight};
                FillRect(DC, &SelRect, SelBrush);
                // Draws the whole row again, clipped to the selected part, so the characters land
                // exactly on those already drawn. This inner clip is undone before the row's own.
                HRGN SavedSel = SaveClipAndIntersect(DC, SelRect);
                COLORREF OldColor = SetTextColor(DC, SelTextColor);
                OutputRow(DC, Row, Params);
                SetTextColor(DC, OldColor);
                RestoreSavedClip(DC, SavedSel);
            }
        }
        if (Justify) SetTextJustification(DC, 0, 0);
        // Undone before the ellipsis is drawn, which does its own clipping.
        if (Clip) RestoreSavedClip(DC, Saved);
        if (Cut) DrawEndEllipsis(DC, R, Params, Row);
    }
    if (SelBrush) DeleteObject(SelBrush);
    SetBkMode(DC, OldBkMode);
}

int DrawFormattedText(HDC DC, const AnsiString& Text, TRect& R, int Flags, int SelStart, int SelLength,
                      COLORREF SelBkColor, COLORREF SelTextColor, int MaxLineCount, int LeftIndent,
                      int RightIndent) {
    if (Text.empty()) return 0;
    TcxTextParams Params;
    InitTextParams(DC, Flags, Params);
    TRect TextR = R;
    // From here on the layout knows only the narrowed rectangle. Indents wider than R turn it
    // inside out, and HasTextArea then ends the call with 0.
    ShrinkRectHorz(TextR, LeftIndent, RightIndent);
    if (!HasTextArea(Params, TextR)) return 0;
    TcxTextRows Rows;
    int RowCount = 0;
    bool Cut = !LayoutTextRows(DC, Text, TextR, MaxLineCount, RowCount, Rows, Params);
    if (RowCount == 0) return 0;
    if (Params.CalcRect) {
        if (MaxLineCount > 0 && MaxLineCount < RowCount) RowCount = MaxLineCount;
        TextR.Right = TextR.Left + GetTextRowsWidth(Rows, RowCount);
        if (!Params.SingleLine) {
            // The rectangle has just shrunk to its widest row, so the rows are cut again to match
            // the width that is returned.
            LayoutTextRows(DC, Text, TextR, MaxLineCount, RowCount, Rows, Params);
            if (MaxLineCount > 0 && MaxLineCount < RowCount) RowCount = MaxLineCount;
        }
        PositionTextRows(DC, TextR, Params, RowCount, Rows);
    } else {
        bool CutLastRow = false;
        if (MaxLineCount > 0 && RowCount >= MaxLineCount) {
            RowCount = MaxLineCount;
            // With FullRows the last row is cut at a word and may well fit the width, so the
            // missing text has to be signalled separately.
            CutLastRow = Cut && Params.EndEllipsis && Params.FullRows && !Params.SingleLine;
        }
        PositionTextRows(DC, TextR, Params, RowCount, Rows);
        int Length = static_cast<int>(Text.size());
        // A start outside the text means no selection. Comparing with Length - SelStart avoids
        // adding two values that could overflow.
        if (SelStart < 0 || SelStart >= Length)
            SelLength = 0;
        else if (SelLength > Length - SelStart)
            SelLength = Length - SelStart;
        DrawTextRows(DC, TextR, Params, CutLastRow, SelTextColor, SelBkColor, SelLength, SelStart, RowCount,
                     Rows);
    }
    // Runs from the top of the rectangle to the bottom of the last line without its leading: with
    // a pitch of 20 and lines of 18, three rows from the top give 40 + 18 = 58.
    int Height = Rows[RowCount - 1].Top + Params.LineHeight - TextR.Top;
    if (Params.CalcRect) {
        // Adds the indents back, so R comes out as the area the caller must reserve. When drawing,
        // R is left unchanged.
        ExpandRectHorz(TextR, LeftIndent, RightIndent);
        TextR.Bottom = TextR.Top + Height;
        R = TextR;
    }
    return Params.CalcRowCount || Height == 0 ? RowCount : Height;
}

int DrawCanvasFormattedText(TCanvas* ACanvas, const AnsiString& Text, TRect& R, int Flags, int SelStart,
                            int SelLength, COLORREF SelBkColor, COLORREF SelTextColor, int MaxLineCount,
                            int LeftIndent, int RightIndent) {
    ACanvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
    return DrawFormattedText(ACanvas->GetHandle(), Text, R, Flags, SelStart, SelLength, SelBkColor,
                             SelTextColor, MaxLineCount, LeftIndent, RightIndent);
}

int DrawCanvasText(TCanvas* ACanvas, const AnsiString& Text, TRect& R, int MaxLineCount, int LeftIndent,
                   int RightIndent, int Flags) {
    // A selection length of 0 means that the two colours are not used.
    return DrawCanvasFormattedText(ACanvas, Text, R, Flags, 0, 0, 0, 0, MaxLineCount, LeftIndent,
                                   RightIndent);
}

void ShrinkRectHorz(TRect& R, int ALeft, int ARight) {
    R.Left += ALeft;
    R.Right -= ARight;
}

void ExpandRectHorz(TRect& R, int ALeft, int ARight) {
    R.Left -= ALeft;
    R.Right += ARight;
}
