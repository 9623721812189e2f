// TfrMemoView: the report's text object (kind 0). Its lines carry bracketed
// expressions that become formatted values when it prints; it wraps them to
// its width, aligns, spaces, underlines and highlights them, grows with its
// text and splits across pages.
//
// Record after the common one (little-endian; v = frVersion):
//
//   field                              width      read when
//   font name                          string     always
//   font size                          int32      always
//   font style (report style code)     16         always
//   font colour                        int32      always
//   Alignment                          int32      always
//   font character set (low byte)      16         always (ignored below v 23)
//   HighlightFontStyle, HighlightFontColor, HighlightColor
//                                      16 + 2 x int32   mode 0
//   HighlightCondition                 string     mode 0
//   LineSpacing, CharSpacing           2 x int32  v > 23
//
// A version-21 record gets WordWrap switched on. Wrapped lines end a
// paragraph with the character 1 (frParagraphMark).
#pragma once

#include "report/engine/frView.h"

#include <functional>
#include <vector>

class TFont;

constexpr char frParagraphMark = '\x01';

// Memo Flags bits (1, Stretched, is the base's).
constexpr Word flWordWrap = 2, flWordBreak = 4, flAutoWidth = 8, flTextOnly = 16, flSuppress = 32,
               flHideZeros = 64, flUnderlines = 128, flRTLReading = 256;

// Alignment bits.
constexpr Integer frtaLeft = 0, frtaRight = 1, frtaCenter = 2, frtaJustify = 3, frtaVertical = 4,
                  frtaMiddle = 8, frtaDown = 16;

// The export filter's text routine: one drawn line with its rectangle,
// position and frame value.
extern std::function<void(const TRect& Rect, Integer X, Integer Y, const AnsiString& Text, Integer FrameTyp,
                          TfrView* View)>
    frExportText;

// Break positions (after character i, 1-based) of a word by the Russian
// syllable rule over Windows-1251 letters; none for three letters or fewer.
std::vector<Integer> BreakPositions(const AnsiString& Word);

class TfrMemoView : public TfrStretcheable {
    K_CLASS(TfrMemoView, TfrStretcheable)
public:
    TfrMemoView();
    ~TfrMemoView() override;

    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    Variant GetPropValue(const AnsiString& Name) override;
    Variant DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                     const Variant& Par3) override;
    void DefineProperties() override;
    void Draw(TCanvas* ACanvas) override;
    // What drawing does to the object's place before its text is laid out:
    // a prepared automatic-width memo takes its text's width, and the object
    // goes to its band alignment. An export that needs the object's size as
    // drawn takes it so, without laying the text out and drawing it.
    void PlaceForDraw(TCanvas* ACanvas);
    void Print(TStream* Stream) override;
    void ExportData() override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void SaveToFR3Stream(TStream* Stream) override;
    void GetBlob(TObject* BlobField) override;
    // Line and character spacing within the geometry bounds.
    bool SaneExtent() const override;
    void DefinePopupMenu(TPopupMenu* Popup) override;
    // The designer's text editor.
    void ShowEditor() override;
    Integer CalcHeight() override;
    Integer MinHeight() override;
    Integer RemainHeight() override;

    void SetFont(TFont* Value);
    TFont* GetFont() const { return Font; }
    // "Variable format...": the designer's display-format editor.
    void EditDisplayFormat();
    // Expanded text as a whole within TfrParser::MaxTextSize characters
    // (ExpandExpressions: refused past it, EAbort on a Cancel).
    void ExpandMemo();
    // Wraps ExpandedMemo into WrappedLines; sets TextHeight and LineAdvance.
    void WrapMemo();
    // Draws the lines of ExpandedMemo from First on (a split part starts
    // where the part before it ended).
    void DrawText(Integer First = 0);
    void DrawUnderlines();
    Integer CalcWidth(TStrings* Lines);
    void ApplyCanvasFont(TCanvas* ACanvas);
    // The text's width on the measuring canvas with the font and spacing.
    Integer MeasureText(const AnsiString& Text);

    AnsiString LastText;
    Byte Prewrapped = 0;
    Integer TextHeight = 0;
    Byte StopAtBottom = 0;
    Integer LineAdvance = 0;
    Integer LineCount = 0;
    Byte ExportMode = 0;
    Integer Alignment = frtaLeft;
    Word HighlightFontStyle = 2;
    std::uint32_t HighlightFontColor = 0;
    std::uint32_t HighlightColor = 0xFFFFFF;
    AnsiString HighlightCondition;
    // The condition's postfix form while a build uses the object (converted
    // once when its page is initialised); empty: converted at each use.
    AnsiString HighlightPostfix;
    Integer LineSpacing = 2;
    Integer CharSpacing = 0;
    // What WrapMemo produced (the library's scratch list in spirit; one per
    // object keeps drawing re-entrant).
    TStringList* WrappedLines = nullptr;
    // While a text is split over pages ExpandedMemo keeps all of its lines
    // and the parts printed so far are the lines before this one: what the
    // next part prints starts here.
    Integer FirstUnprintedLine() const { return FFirstUnprinted; }

private:
    void WrapLine(const AnsiString& Line, Integer Available);
    void OutputLine(const AnsiString& Line);
    // Applies the highlight; false when it is off.
    bool ApplyHighlight();
    void DrawHorizontalLine(AnsiString Line, Integer Position, const TRect& Clip, Integer Index,
                            Integer Count);
    Integer FontHeight() const; // negative, at 96 pixels per inch
    TCanvas* MeasureCanvas();

    // A prepared page holds a line of at most frMaxLineLength characters and
    // as many lines: a text past either (a long value in a line that is
    // not wrapped) is refused before it is written, with EParserError
    // "Text too long: ..." naming the memo line it came from, as the bound
    // of the expansion does.
    void CheckWritable() const;

    TFont* Font = nullptr;
    Int64 FWrapPosition = 0; // wide: a damaged font size sums past Integer
    Integer FMeasureHeight = 0; // the font height selected for measuring
    // The memo line (from 1) each line of ExpandedMemo came from, while
    // ExpandMemo and wrapping made them (empty otherwise: a before-print
    // handler's text has no memo lines); FWrapOrigin, the one being wrapped.
    std::vector<Integer> FLineOrigins, FWrappedOrigins;
    Integer FWrapOrigin = 0;
    // The first line of ExpandedMemo no page part has printed; the height
    // calculation, which makes the lines a split prints, starts it at 0.
    Integer FFirstUnprinted = 0;
};
