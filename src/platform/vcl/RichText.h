// The rich-text engine behind TCustomRichEdit: a document of characters with
// per-character formats and per-paragraph formats, its RTF reader and
// writer, range formatting (layout into a twips rectangle, drawing on a
// device context) and the undo record.
//
// Text positions count UTF-16 units; paragraphs are separated by one '\r',
// the last paragraph has no mark of its own (an empty document is one empty
// paragraph). Indents are in twips (1440 per inch).
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/DrawDefs.h"

#include <cstdint>
#include <memory>
#include <vector>

class TStream;

struct TRichCharFormat {
    AnsiString Name = "Arial";
    Byte Charset = 1; // DEFAULT_CHARSET
    Integer HalfPoints = 20;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false, Protected = false;
    // 0x1FFFFFFF: automatic (the window text colour); else 0x00BBGGRR.
    std::uint32_t Color = 0x1FFFFFFF;
    bool operator==(const TRichCharFormat&) const = default;
};

enum class TRichAlign : Byte { Left, Right, Center, Justify };

struct TRichParaFormat {
    TRichAlign Align = TRichAlign::Left;
    Integer FirstIndent = 0, LeftIndent = 0, RightIndent = 0;
    bool Bullet = false;
    bool operator==(const TRichParaFormat&) const = default;
};

// One laid-out line of a paragraph.
struct TRichLine {
    Integer Start = 0;  // document position
    Integer Length = 0; // characters, trailing blanks included
    Integer Width = 0;  // twips, trailing blanks excluded
    Integer Height = 0, Ascent = 0;
};

// Where range formatting places its text and, when drawing, how twips map
// to the device: device = Origin + twips x Scale.
struct TRichRender {
    TRect Twips{};         // the area, in twips
    HDC DC = nullptr;      // null: measure only
    double OriginX = 0, OriginY = 0;
    double ScaleX = 96.0 / 1440, ScaleY = 96.0 / 1440;
    std::uint32_t AutoColor = 0; // what automatic text colour draws as
};

class TRichDocument {
public:
    TRichDocument();
    ~TRichDocument();
    TRichDocument(const TRichDocument& Other);
    TRichDocument& operator=(const TRichDocument& Other);
    // Text, formats and layouts of Other, without its undo steps.
    void AssignContent(const TRichDocument& Other);
    // Characters From..To of Other with their formats and paragraphs (whole
    // paragraphs keep their layouts).
    void AssignRange(const TRichDocument& Other, Integer From, Integer To);
    // Changes with every change of the content; equal for equal copies.
    std::uint64_t Revision() const { return FRevision; }
    // Whether any character format in use may be protected.
    bool AnyProtected() const;

    const WideString& Text() const { return FText; }
    Integer Length() const { return static_cast<Integer>(FText.size()); }
    Integer ParagraphCount() const { return static_cast<Integer>(FParas.size()); }
    Integer ParagraphStart(Integer Para) const;
    Integer ParagraphLength(Integer Para) const; // without its mark
    // The paragraph holding position Pos (the last one at the end).
    Integer ParagraphAt(Integer Pos) const;
    const TRichParaFormat& ParaFormat(Integer Para) const;
    // The format of the character at Pos (the last character's at the end,
    // the default format when empty).
    const TRichCharFormat& CharFormat(Integer Pos) const;
    const TRichCharFormat& DefaultFormat() const { return FDefault; }
    void SetDefaultFormat(const TRichCharFormat& Format);

    // Replaces Count characters at Start with Text in Format; the paragraphs
    // Text starts take the format of the paragraph at Start. Out-of-range
    // positions are clamped. Records undo when Undoable.
    void Replace(Integer Start, Integer Count, const WideString& Text, const TRichCharFormat& Format,
                 bool Undoable = true);
    // Inserts Text with its own formats (one per character).
    void ReplaceFormatted(Integer Start, Integer Count, const WideString& Text,
                          const std::vector<TRichCharFormat>& Formats, bool Undoable = true);
    template <class F> void ChangeCharFormat(Integer Start, Integer Count, F Change);
    template <class F> void ChangeParaFormat(Integer Start, Integer Count, F Change);
    void SetParaFormat(Integer Para, const TRichParaFormat& Format);
    void Clear();

    // The first match of What in [Start, End) (End < 0: to the end), or -1.
    Integer Find(const WideString& What, Integer Start, Integer End, bool MatchCase, bool WholeWord) const;

    bool CanUndo() const { return !FUndo.empty(); }
    void Undo();
    void ClearUndo() { FUndo.clear(); }

    // RTF: damaged input loads what it can; data that is no RTF at all loads
    // as plain text.
    void LoadRtf(const AnsiString& Rtf);
    AnsiString SaveRtf() const;
    // Plain text in the default format; CR LF, CR and LF end paragraphs.
    void LoadText(const AnsiString& Text);
    static bool LooksLikeRtf(const AnsiString& Data);

    // Lays out from Start and, with a DC, draws; returns the first character
    // that did not fit (Length() when everything did).
    Integer FormatRange(Integer Start, const TRichRender& Render) const;
    // The lines of one paragraph laid out at Width twips (cached per
    // paragraph and width).
    const std::vector<TRichLine>& Lines(Integer Para, Integer Width) const;
    // The x (twips, from the area's left) where the line's text starts.
    Integer LineOffset(Integer Para, const TRichLine& Line, Integer Width) const;
    // The position on Line nearest to X twips, and the x of a position.
    Integer HitLine(Integer Para, const TRichLine& Line, Integer Width, Integer X) const;
    Integer PositionX(Integer Para, const TRichLine& Line, Integer Width, Integer Pos) const;

private:
    struct TPara {
        Integer Start = 0, Length = 0;
        TRichParaFormat Format;
        // A few widths per paragraph; shared between copies (immutable once
        // built) so copying a document keeps what is laid out.
        mutable std::vector<std::pair<Integer, std::shared_ptr<const std::vector<TRichLine>>>> Cache;
    };
    struct TUndoStep {
        Integer Start = 0, NewLength = 0, FirstPara = 0;
        WideString OldText;
        std::vector<std::uint16_t> OldFormats;
        std::vector<TRichParaFormat> OldParas;
    };
    std::uint16_t Intern(const TRichCharFormat& Format);
    void Record(Integer Start, Integer Count, Integer NewLength);
    void ReplaceRaw(Integer Start, Integer Count, const WideString& Text, const std::uint16_t* Formats,
                    std::uint16_t Single);
    void Clamp(Integer& Start, Integer& Count) const;
    void Invalidate(Integer FirstPara, Integer LastPara);
    std::vector<TRichLine> Layout(Integer Para, Integer Width) const;
    Integer AdvanceOf(Integer Pos, Integer X, Integer Origin) const;

    WideString FText;
    std::vector<std::uint16_t> FFormats;
    std::vector<TRichCharFormat> FTable;
    std::vector<TPara> FParas;
    TRichCharFormat FDefault;
    std::vector<TUndoStep> FUndo;
    std::uint64_t FRevision = 0;
    void Touch();
    friend class TRichRtfReader;
};

template <class F> void TRichDocument::ChangeCharFormat(Integer Start, Integer Count, F Change) {
    Clamp(Start, Count);
    if (Count <= 0) return;
    // Each format in use is changed once; only paragraphs whose characters
    // really change lose their layout (and only a real change is undone).
    std::vector<std::int32_t> Mapped(FTable.size(), -1);
    bool Recorded = false;
    Integer Para = ParagraphAt(Start), LastInvalid = -1;
    for (Integer I = Start; I < Start + Count; ++I) {
        const std::uint16_t Was = FFormats[size_t(I)];
        if (Was >= Mapped.size()) Mapped.resize(size_t(Was) + 1, -1);
        if (Mapped[Was] < 0) {
            TRichCharFormat Format = FTable[Was];
            Change(Format);
            Mapped[Was] = Intern(Format);
        }
        if (std::uint16_t(Mapped[Was]) == Was) continue;
        if (!Recorded) {
            Record(Start, Count, Count);
            Touch();
            Recorded = true;
        }
        FFormats[size_t(I)] = std::uint16_t(Mapped[Was]);
        while (Para + 1 < ParagraphCount() && FParas[size_t(Para + 1)].Start <= I) ++Para;
        if (Para != LastInvalid) {
            FParas[size_t(Para)].Cache.clear();
            LastInvalid = Para;
        }
    }
}

template <class F> void TRichDocument::ChangeParaFormat(Integer Start, Integer Count, F Change) {
    Clamp(Start, Count);
    const Integer First = ParagraphAt(Start), Last = ParagraphAt(Start + Count);
    Record(ParagraphStart(First), ParagraphStart(Last) + ParagraphLength(Last) - ParagraphStart(First),
           ParagraphStart(Last) + ParagraphLength(Last) - ParagraphStart(First));
    for (Integer P = First; P <= Last; ++P) {
        TRichParaFormat Format = FParas[size_t(P)].Format;
        Change(Format);
        SetParaFormat(P, Format);
    }
}

// Measuring shared by every document: one font per format at twips size.
namespace RichMeasure {
// Width in twips of C in Format.
Integer CharWidth(const TRichCharFormat& Format, WideChar C);
void Metrics(const TRichCharFormat& Format, Integer& Ascent, Integer& Descent);
void Flush();
} // namespace RichMeasure
