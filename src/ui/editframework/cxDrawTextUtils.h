// The editors' own text engine: breaks a text into rows for a rectangle,
// places the rows by horizontal and vertical alignment (justified rows and
// rows spread over the height included), draws them with clipping, an end
// ellipsis and a highlighted character range, or only measures the
// rectangle the text needs.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/DrawDefs.h"

#include <vector>

class TCanvas;

// Text flags the editors pass (their own values, not the DT_ constants).
constexpr int CXTO_LEFT = 0x0;
constexpr int CXTO_CENTER_HORIZONTALLY = 0x1;
constexpr int CXTO_RIGHT = 0x2;
// Justified except the last row of each paragraph.
constexpr int CXTO_JUSTIFY = 0x3;
// Justified including the last rows.
constexpr int CXTO_JUSTIFY_ALL = 0x4;
constexpr int CXTO_HORZ_ALIGNMENT_MASK = 0x7;
constexpr int CXTO_TOP = 0x00;
constexpr int CXTO_CENTER_VERTICALLY = 0x10;
constexpr int CXTO_BOTTOM = 0x20;
// Rows spread over the rectangle's height.
constexpr int CXTO_DISTRIBUTE_VERTICALLY = 0x30;
constexpr int CXTO_VERT_ALIGNMENT_MASK = 0x30;
constexpr int CXTO_NO_LEFT_EXCEED = 0x40;
constexpr int CXTO_NO_TOP_EXCEED = 0x80;
constexpr int CXTO_WORDBREAK = 0x100;
constexpr int CXTO_SINGLELINE = 0x200;
constexpr int CXTO_EXPANDTABS = 0x400;
constexpr int CXTO_END_ELLIPSIS = 0x800;
constexpr int CXTO_EXTERNALLEADING = 0x2000;
// A row that would not fit completely is not laid out.
constexpr int CXTO_FULL_ROWS = 0x4000;
constexpr int CXTO_NOCLIP = 0x8000;
// Break inside a word when a row has no break character.
constexpr int CXTO_CHARBREAK = 0x20000;
constexpr int CXTO_CALCRECT = 0x100000;
// The drawing routine answers the row count instead of the text height.
constexpr int CXTO_CALCROWCOUNT = 0x200000;

struct TcxTextParams {
    int LineHeight = 0;
    // Only with CXTO_EXTERNALLEADING, else 0.
    int ExternalLeading = 0;
    int RowHeight = 0;
    // Only with CXTO_END_ELLIPSIS, else 0.
    int EndEllipsisWidth = 0;
    char BreakChar = ' ';
    int HorzAlignment = CXTO_LEFT;
    int VertAlignment = CXTO_TOP;
    bool WordBreak = false;
    bool SingleLine = false;
    bool ExpandTabs = false;
    bool EndEllipsis = false;
    bool IncludeExternalLeading = false;
    bool FullRows = false;
    bool NoClip = false;
    bool NoLeftExceed = false;
    bool NoTopExceed = false;
    bool CharBreak = false;
    bool CalcRect = false;
    bool CalcRowCount = false;
    int MaxCharWidth = 0;
    // The code page whose lead bytes join two bytes into one character.
    UINT CodePage = 0;
    bool DoubleByte = false;

    bool IsJustified() const { return HorzAlignment == CXTO_JUSTIFY || HorzAlignment == CXTO_JUSTIFY_ALL; }
    // Rows wrap at break characters.
    bool IsWordWrap() const { return !SingleLine && (WordBreak || IsJustified()); }
};

struct TcxTextRow {
    // First character of the row inside the laid-out text.
    const char* Text = nullptr;
    // Characters in the row, line-break characters excluded.
    int Length = 0;
    int Width = 0, Height = 0;
    // The gaps justification widens; 0 for a row that is never justified.
    int BreakCount = 0;
    int Left = 0, Top = 0;
    // Offset of the row's first character in the whole text.
    int StartOffset = 0;
};
// Rows point into the text they were laid out from: the text must outlive them.
using TcxTextRows = std::vector<TcxTextRow>;

// "..."
extern const char* const cxEndEllipsisChars;

void InitTextParams(HDC DC, int Flags, TcxTextParams& Params);
// The code page the text is in (the machine's ANSI page by default).
void SetTextParamsCodePage(TcxTextParams& Params, UINT CodePage);
void InitCanvasTextParams(TCanvas* ACanvas, int Flags, TcxTextParams& Params);

// False only when MaxLineCount cut the text.
bool LayoutTextRows(HDC DC, const char* Text, int TextLength, const TRect& R, int MaxLineCount, int& RowCount,
                    TcxTextRows& Rows, const TcxTextParams& Params);
bool LayoutTextRows(HDC DC, const AnsiString& Text, const TRect& R, int MaxLineCount, int& RowCount,
                    TcxTextRows& Rows, const TcxTextParams& Params);
bool LayoutCanvasTextRows(TCanvas* ACanvas, const AnsiString& Text, const TRect& R, int MaxLineCount,
                          int& RowCount, TcxTextRows& Rows, const TcxTextParams& Params);
// Gives every row its Left and Top.
void PositionTextRows(HDC DC, const TRect& R, const TcxTextParams& Params, int RowCount, TcxTextRows& Rows);
void DrawTextRows(HDC DC, const TRect& R, const TcxTextParams& Params, bool CutLastRow, COLORREF SelTextColor,
                  COLORREF SelBkColor, int SelLength, int SelStart, int RowCount, TcxTextRows& Rows);

// The editors' text routine: the text height (or the row count with
// CXTO_CALCROWCOUNT); with CXTO_CALCRECT it draws nothing and R receives the
// rectangle the text needs.
int DrawFormattedText(HDC DC, const AnsiString& Text, TRect& R, int Flags, int SelStart, int SelLength,
                      COLORREF SelBkColor, COLORREF SelTextColor, int MaxLineCount = 0, int LeftIndent = 0,
                      int RightIndent = 0);
int DrawCanvasFormattedText(TCanvas* ACanvas, const AnsiString& Text, TRect& R, int Flags, int SelStart,
                            int SelLength, COLORREF SelBkColor, COLORREF SelTextColor, int MaxLineCount = 0,
                            int LeftIndent = 0, int RightIndent = 0);
int DrawCanvasText(TCanvas* ACanvas, const AnsiString& Text, TRect& R, int MaxLineCount, int LeftIndent,
                   int RightIndent, int Flags);

// --- the pieces
// The widest of the first Count rows; 0 for none.
int GetTextRowsWidth(const TcxTextRows& Rows, int Count);
bool HasTextArea(const TcxTextParams& Params, const TRect& R);
void MeasureTextRow(HDC DC, TcxTextRow& Row, const TcxTextParams& Params);
// Cuts the row starting at Cursor and moves Cursor past it and the line
// break or blanks that end it.
void GetNextTextRow(HDC DC, const char*& Cursor, int& Remaining, TcxTextRow& Row, const TcxTextParams& Params,
                    bool LastRow, int Width);
void GetTextExtentTabbed(HDC DC, const char* Text, int Count, TSize& Size, bool ExpandTabs);
// A copy of the current clip region (nullptr when there is none); the clip
// becomes its intersection with R.
HRGN SaveClipAndIntersect(HDC DC, const TRect& R);
// Selects the saved copy back (nullptr removes the clip) and deletes it.
void RestoreSavedClip(HDC DC, HRGN& Region);
void ShrinkRectHorz(TRect& R, int ALeft, int ARight);
void ExpandRectHorz(TRect& R, int ALeft, int ARight);
inline int LargerOf(int A, int B) {
    return A > B ? A : B;
}
inline int SmallerOf(int A, int B) {
    return A < B ? A : B;
}
