/*
 * Keeps a rich document as parallel data and edits, searches and undoes it. FText and FFormats
 * have one entry per UTF-16 unit, FFormats holds indexes into FTable, and FParas lists the
 * paragraphs in text order. An edit clamps its range, records the old state if it is to be undone,
 * then goes through ReplaceRaw, which rebuilds just the paragraphs it touches. Edits of text or
 * paragraph formats take a new revision and drop the layouts they make stale; paragraphs further
 * on keep theirs and only shift.
 */
#include "platform/vcl/RichText.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

namespace {
// Undo keeps this many steps; older ones fall away.
constexpr std::size_t MaxUndoSteps = 100;

// Beyond ASCII, folding follows the C library's current locale and works on one UTF-16 unit at a
// time, so a surrogate pair is not folded as one character.
WideChar FoldCase(WideChar C) {
    return C < 0x80 ? WideChar(C >= 'A' && C <= 'Z' ? C + 32 : C) : WideChar(std::towlower(wint_t(C)));
}

// Units from 0x80 to 0xBF, such as the no-break space, are never word characters; from 0xC0 on,
// iswalnum decides by the current locale.
bool IsWordChar(WideChar C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' ||
           (C >= 0xC0 && std::iswalnum(wint_t(C)));
}
} // namespace

// Sets up what the other methods rely on: index 0 of FTable is valid, and there is at least one
// paragraph even without text.
TRichDocument::TRichDocument() {
    FTable.push_back(FDefault);
    FParas.push_back(TPara{});
}

TRichDocument::~TRichDocument() = default;
// Unlike AssignContent, a copy takes the undo steps along; their format indexes still fit because
// FTable is copied too.
TRichDocument::TRichDocument(const TRichDocument& Other) = default;
TRichDocument& TRichDocument::operator=(const TRichDocument& Other) = default;

namespace {
// One counter serves all documents, so two documents edited apart do not arrive at the same
// revision.
std::uint64_t RevisionCounter = 0;
} // namespace

void TRichDocument::Touch() {
    FRevision = ++RevisionCounter;
}

void TRichDocument::AssignContent(const TRichDocument& Other) {
    // Without this, assigning a document to itself would lose its undo steps.
    if (this == &Other) return;
    FText = Other.FText;
    FFormats = Other.FFormats;
    FTable = Other.FTable;
    FParas = Other.FParas;
    FDefault = Other.FDefault;
    FRevision = Other.FRevision;
    FUndo.clear();
}

// Example: range 1 to 5 of "abc", mark, "def" gives "bc", mark, "d". The first paragraph has S =
// 1, E = 3 and becomes start 0, length 2; the second has S = 4, E = 5 and becomes start 3, length
// 1. FTable comes over whole, so the copied indexes need no mapping.
void TRichDocument::AssignRange(const TRichDocument& Other, Integer From, Integer To) {
    if (this == &Other) return;
    From = std::clamp(From, 0, Other.Length());
    To = std::clamp(To, From, Other.Length());
    FText.assign(Other.FText, size_t(From), size_t(To - From));
    FFormats.assign(Other.FFormats.begin() + From, Other.FFormats.begin() + To);
    FTable = Other.FTable;
    FDefault = Other.FDefault;
    FUndo.clear();
    FParas.clear();
    for (Integer P = Other.ParagraphAt(From); P <= Other.ParagraphAt(To); ++P) {
        TPara Para = Other.FParas[size_t(P)];
        const Integer S = std::max(Para.Start, From), E = std::min(Para.Start + Para.Length, To);
        // A cut paragraph wraps anew; whole ones keep their lines.
        if (S != Para.Start || E != Para.Start + Para.Length) Para.Cache.clear();
        // Layouts kept from Other still carry its positions; Lines shifts them on first use.
        Para.Start = S - From;
        Para.Length = std::max(0, E - S);
        FParas.push_back(std::move(Para));
    }
    if (FParas.empty()) FParas.push_back(TPara{});
    Touch();
}

// Scans the table, not the text: a protected format still counts after its last character is gone,
// so only a false result is certain.
bool TRichDocument::AnyProtected() const {
    for (const TRichCharFormat& F : FTable)
        if (F.Protected) return true;
    return false;
}

Integer TRichDocument::ParagraphStart(Integer Para) const {
    return FParas[size_t(std::clamp(Para, 0, ParagraphCount() - 1))].Start;
}

Integer TRichDocument::ParagraphLength(Integer Para) const {
    return FParas[size_t(std::clamp(Para, 0, ParagraphCount() - 1))].Length;
}

Integer TRichDocument::ParagraphAt(Integer Pos) const {
    // The first paragraph starting after Pos, less one. With starts 0, 3 and 7, position 3 gives
    // paragraph 1, while position 2, the mark, still belongs to paragraph 0.
    auto It = std::upper_bound(FParas.begin(), FParas.end(), Pos,
                               [](Integer P, const TPara& Para) { return P < Para.Start; });
    return It == FParas.begin() ? 0 : Integer(It - FParas.begin()) - 1;
}

const TRichParaFormat& TRichDocument::ParaFormat(Integer Para) const {
    return FParas[size_t(std::clamp(Para, 0, ParagraphCount() - 1))].Format;
}

const TRichCharFormat& TRichDocument::CharFormat(Integer Pos) const {
    if (FFormats.empty()) return FDefault;
    return FTable[FFormats[size_t(std::clamp(Pos, 0, Length() - 1))]];
}

void TRichDocument::SetDefaultFormat(const TRichCharFormat& Format) {
    FDefault = Format;
}

std::uint16_t TRichDocument::Intern(const TRichCharFormat& Format) {
    // Recent formats first: runs of text repeat the last one.
    for (std::size_t I = FTable.size(); I-- > 0 && FTable.size() - I <= 64;)
        if (FTable[I] == Format) return std::uint16_t(I);
    // Stopping here keeps 0xFFFF from ever being an index; Layout and FormatRange use that value
    // for "no format".
    if (FTable.size() >= 0xFFFF) {
        // A pathological number of formats: the rest share the last one.
        return std::uint16_t(FTable.size() - 1);
    }
    for (std::size_t I = 0; I + 64 < FTable.size(); ++I)
        if (FTable[I] == Format) return std::uint16_t(I);
    FTable.push_back(Format);
    return std::uint16_t(FTable.size() - 1);
}

void TRichDocument::Clamp(Integer& Start, Integer& Count) const {
    // Start goes first, since the room left for Count depends on it.
    Start = std::clamp(Start, 0, Length());
    Count = std::clamp(Count, 0, Length() - Start);
}

// Must run before the edit, as it copies the text, formats and paragraph formats about to change.
// NewLength tells Undo how many characters to take out again.
void TRichDocument::Record(Integer Start, Integer Count, Integer NewLength) {
    TUndoStep Step;
    Step.Start = Start;
    Step.NewLength = NewLength;
    Step.OldText = FText.substr(size_t(Start), size_t(Count));
    Step.OldFormats.assign(FFormats.begin() + Start, FFormats.begin() + Start + Count);
    Step.FirstPara = ParagraphAt(Start);
    for (Integer P = Step.FirstPara; P <= ParagraphAt(Start + Count); ++P)
        Step.OldParas.push_back(FParas[size_t(P)].Format);
    if (FUndo.size() >= MaxUndoSteps) FUndo.erase(FUndo.begin());
    FUndo.push_back(std::move(Step));
}

void TRichDocument::Undo() {
    if (FUndo.empty()) return;
    TUndoStep Step = std::move(FUndo.back());
    FUndo.pop_back();
    // The text goes back first, which restores the number of paragraphs but gives them all the
    // first one's format; the loop then sets each its own. The old indexes are still valid because
    // FTable only grows while steps exist: Clear and the Assign methods drop both together.
    ReplaceRaw(Step.Start, Step.NewLength, Step.OldText, Step.OldFormats.data(), 0);
    for (std::size_t I = 0; I < Step.OldParas.size(); ++I)
        SetParaFormat(Step.FirstPara + Integer(I), Step.OldParas[I]);
}

void TRichDocument::Replace(Integer Start, Integer Count, const WideString& Text, const TRichCharFormat& Format,
                            bool Undoable) {
    Clamp(Start, Count);
    if (Count == 0 && Text.empty()) return;
    if (Undoable) Record(Start, Count, Integer(Text.size()));
    ReplaceRaw(Start, Count, Text, nullptr, Intern(Format));
}

void TRichDocument::ReplaceFormatted(Integer Start, Integer Count, const WideString& Text,
                                     const std::vector<TRichCharFormat>& Formats, bool Undoable) {
    Clamp(Start, Count);
    if (Count == 0 && Text.empty()) return;
    if (Undoable) Record(Start, Count, Integer(Text.size()));
    std::vector<std::uint16_t> Indexes(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I)
        Indexes[I] = Intern(I < Formats.size() ? Formats[I] : FDefault);
    ReplaceRaw(Start, Count, Text, Indexes.data(), 0);
}

void TRichDocument::ReplaceRaw(Integer Start, Integer Count, const WideString& Text, const std::uint16_t* Formats,
                               std::uint16_t Single) {
    Clamp(Start, Count);
    const Integer First = ParagraphAt(Start), Last = ParagraphAt(Start + Count);
    // Copied, because the paragraph it comes from is erased below.
    const TRichParaFormat Format = FParas[size_t(First)].Format;
    const Integer FirstStart = FParas[size_t(First)].Start;
    const Integer LastEnd = FParas[size_t(Last)].Start + FParas[size_t(Last)].Length;
    FText.replace(size_t(Start), size_t(Count), Text);
    FFormats.erase(FFormats.begin() + Start, FFormats.begin() + Start + Count);
    if (Formats)
        FFormats.insert(FFormats.begin() + Start, Formats, Formats + Text.size());
    else
        FFormats.insert(FFormats.begin() + Start, Text.size(), Single);
    const Integer Delta = Integer(Text.size()) - Count;
    Touch();
    // The paragraphs First..Last become those of the changed stretch; the
    // ones after keep their layout and only move.
    std::vector<TPara> Fresh;
    TPara P;
    P.Start = FirstStart;
    P.Format = Format;
    // Example: in "ab", mark, "cd", replacing 3 characters at 1 with "X" has LastEnd 5 and Delta
    // -2, so End is 3 and "aXd" becomes one paragraph of length 3.
    const Integer End = LastEnd + Delta;
    for (Integer I = FirstStart; I < End; ++I)
        if (FText[size_t(I)] == u'\r') {
            P.Length = I - P.Start;
            Fresh.push_back(P);
            P.Start = I + 1;
        }
    P.Length = End - P.Start;
    Fresh.push_back(P);
    for (auto It = FParas.begin() + Last + 1; It != FParas.end(); ++It)
        It->Start += Delta;
    FParas.erase(FParas.begin() + First, FParas.begin() + Last + 1);
    FParas.insert(FParas.begin() + First, Fresh.begin(), Fresh.end());
}

void TRichDocument::Invalidate(Integer FirstPara, Integer LastPara) {
    for (Integer P = std::max(FirstPara, 0); P <= LastPara && P < ParagraphCount(); ++P)
        FParas[size_t(P)].Cache.clear();
}

void TRichDocument::SetParaFormat(Integer Para, const TRichParaFormat& Format) {
    if (Para < 0 || Para >= ParagraphCount()) return;
    // Setting an equal format keeps both the revision and the layout.
    if (FParas[size_t(Para)].Format == Format) return;
    Touch();
    FParas[size_t(Para)].Format = Format;
    FParas[size_t(Para)].Cache.clear();
}

void TRichDocument::Clear() {
    FText.clear();
    FFormats.clear();
    // The table restarts with the default alone, so the undo steps, which hold indexes into the
    // old one, must go too.
    FTable.assign(1, FDefault);
    FParas.assign(1, TPara{});
    FUndo.clear();
    Touch();
}

Integer TRichDocument::Find(const WideString& What, Integer Start, Integer End, bool MatchCase,
                            bool WholeWord) const {
    if (What.empty()) return -1;
    Start = std::clamp(Start, 0, Length());
    End = End < 0 ? Length() : std::clamp(End, Start, Length());
    const Integer N = Integer(What.size());
    if (MatchCase && !WholeWord) {
        // Cutting the view at End keeps a match from running past it, and as the view starts at 0
        // the result is already a document position.
        const std::size_t At = std::u16string_view(FText).substr(0, size_t(End)).find(What, size_t(Start));
        return At == std::u16string_view::npos ? -1 : Integer(At);
    }
    for (Integer I = Start; I + N <= End; ++I) {
        bool Hit = true;
        for (Integer J = 0; J < N && Hit; ++J) {
            const WideChar A = FText[size_t(I + J)], B = What[size_t(J)];
            Hit = MatchCase ? A == B : FoldCase(A) == FoldCase(B);
        }
        if (!Hit) continue;
        // The neighbours are read from the whole text, even outside Start to End, so a range that
        // begins inside a word does not make its rest a whole word.
        if (WholeWord && ((I > 0 && IsWordChar(FText[size_t(I - 1)])) ||
                          (I + N < Length() && IsWordChar(FText[size_t(I + N)]))))
            continue;
        return I;
    }
    return -1;
}
