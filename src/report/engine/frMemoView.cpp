/*
 * Expands, wraps, measures and draws the text of a report memo. Text goes from Memo through
 * ExpandMemo into ExpandedMemo, then through WrapMemo into WrappedLines and back into
 * ExpandedMemo, while a parallel list records the memo line each line came from. CalcHeight does
 * this ahead of printing and leaves PrintPhase at 1, so that Print does not run the script and the
 * expansion again; with PrintPhase 2 Print writes one part of a split text. Draw wraps the stored
 * text again unless a paragraph mark shows that this was done before. Widths are measured on one
 * shared scratch canvas, whose font must be set first.
 */
#include "report/engine/frMemoView.h"

#include "report/engine/Interpretator.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frDataset.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frParser.h"
#include "report/engine/frReport.h"

#include "platform/db/Field.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Receives each line instead of the canvas while ExportMode is set: the paint rectangle, the
// position, the text without its paragraph mark, the frame bits and the view. It may be empty, so
// DrawText and DrawHorizontalLine test it before calling.
std::function<void(const TRect&, Integer, Integer, const AnsiString&, Integer, TfrView*)> frExportText;

namespace {

// Heights from a damaged record's font size or spacing saturate instead of
// wrapping round.
Integer Saturated(Int64 V) {
    return Integer(std::clamp<Int64>(V, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

} // namespace

namespace {

constexpr Integer MaxFontSize = 100000;
// Turned lines are not clipped to the object: one placed beyond this (by a
// spacing far beyond any page) is on no canvas and is not drawn.
constexpr Int64 FarOffAnyCanvas = Int64(1) << 24;

// A NaN or an infinity gives 0. The clamp has to come before the cast, because converting a double
// outside the integer's range is undefined.
Integer RoundInt(Double X) {
    if (!std::isfinite(X)) return 0;
    return static_cast<Integer>(Round(std::clamp(X, Double(std::numeric_limits<Integer>::min()),
                                                 Double(std::numeric_limits<Integer>::max()))));
}

// WrapLine ends the word it offers for syllable breaks at one of these characters. BreakPositions
// also refuses a break after a sign letter when one of them stands two places further on.
bool IsBreakEnd(char C) {
    return C == ' ' || C == ',' || C == '-' || C == '.';
}

// Windows-1251 upper case.
unsigned char Upper1251(unsigned char C) {
    // The lower-case letters 0xE0 to 0xFF lie 0x20 above their capitals in this code page, so one
    // subtraction serves them all; the pair 0xB8 and 0xA8 lies outside that run and needs its own
    // line.
    if (C >= 0xE0) return static_cast<unsigned char>(C - 0x20);
    if (C == 0xB8) return 0xA8;
    if (C >= 'a' && C <= 'z') return static_cast<unsigned char>(C - 0x20);
    return C;
}

// Expects a capital as Upper1251 returns it; a lower-case letter is reported as no vowel. Latin
// vowels are not in the set, so a purely Latin word gets no break positions.
bool IsVowel1251(unsigned char C) {
    switch (C) {
    case 0xC0:
    case 0xC5:
    case 0xA8:
    case 0xC8:
    case 0xCE:
    case 0xD3:
    case 0xDB:
    case 0xDD:
    case 0xDE:
    case 0xDF:
        return true;
    default:
        return false;
    }
}

bool IsSign1251(unsigned char C) {
    return C == 0xDA || C == 0xDC;
}

// Bounds outside the text are pulled in and a reversed range gives an empty string. WrapLine
// relies on this when its scan has gone one past the end or a word is empty.
AnsiString Sub(const AnsiString& S, Integer From, Integer To) { // 1-based, inclusive
    if (From < 1) From = 1;
    if (To > Integer(S.size())) To = Integer(S.size());
    return To < From ? AnsiString() : S.substr(size_t(From - 1), size_t(To - From + 1));
}

// Text over what is already drawn (fill, frame, underlines), cut at Clip.
void DrawClipped(HDC DC, const TRect& Clip, Integer X, Integer Y, const AnsiString& Text, UINT Extra = 0) {
    ExtTextOutA(DC, X, Y, ETO_CLIPPED | Extra, &Clip, Text.data(), UINT(Text.size()), nullptr);
}

Integer CountBlanks(const AnsiString& S) {
    return Integer(std::count_if(S.begin(), S.end(), [](char C) { return C == ' ' || C == '\xA0'; }));
}

} // namespace

// Returns, in rising order, the numbers of letters that may stay before a hyphen. At least two
// letters stay on either side, so a word of three letters or fewer has no position. The six-letter
// Cyrillic word moloko gives 2 and 4 (mo-lo-ko): after each of these vowels comes a consonant and
// then a vowel, while position 3 would start the next piece with a vowel.
std::vector<Integer> BreakPositions(const AnsiString& Word) {
    std::vector<Integer> Result;
    const Integer N = Integer(Word.size());
    if (N <= 3) return Result;
    // Index 0 stays unused, so that an index into U is the same 1-based position that the result
    // reports.
    std::vector<unsigned char> U(size_t(N) + 3, ' ');
    for (Integer I = 0; I < N; ++I)
        U[size_t(I) + 1] = Upper1251(static_cast<unsigned char>(Word[size_t(I)]));
    for (Integer I = 2; I <= N - 2; ++I) {
        const unsigned char C = U[size_t(I)], C1 = U[size_t(I) + 1], C2 = U[size_t(I) + 2];
        bool Allowed;
        // A break after C is allowed in three cases: C is a vowel and one of the next two letters
        // is a vowel too; C is a sign and the word goes on for more than one letter; or the next
        // piece would begin with a consonant followed by a vowel. The last case refuses to begin a
        // piece with a vowel or a sign.
        if (IsVowel1251(C) && (IsVowel1251(C1) || IsVowel1251(C2)))
            Allowed = true;
        else if (IsSign1251(C) && !IsBreakEnd(char(C2)))
            Allowed = true;
        else
            Allowed = !IsVowel1251(C1) && !IsSign1251(C1) && IsVowel1251(C2);
        if (Allowed) Result.push_back(I);
    }
    return Result;
}

// Font and WrappedLines are created here and deleted by the destructor. A new memo stretches and
// wraps at words until a record or a property changes its flags.
TfrMemoView::TfrMemoView() {
    Kind = gtMemo;
    BaseName = "Memo";
    Flags = flStretched | flWordWrap;
    Font = new TFont;
    Font->SetName("Arial");
    Font->SetSize(10);
    Font->SetColor(TColor(0));
    Font->SetCharset(TFontCharset(frCharset));
    WrappedLines = new TStringList;
}

TfrMemoView::~TfrMemoView() {
    delete Font;
    delete WrappedLines;
}

// Copies the settings into the object's own font, so the caller keeps ownership of Value.
void TfrMemoView::SetFont(TFont* Value) {
    Font->Assign(Value);
}

// Converts points to pixels at 96 to the inch. The result is negative, which GDI takes as the
// height of the characters themselves: 10 points are 13.33 pixels and give -13. Code that needs a
// line's advance therefore subtracts this value from the spacing.
Integer TfrMemoView::FontHeight() const {
    return -RoundInt(Font->GetSize() * 96.0 / 72.0);
}

// Prepares the shared scratch canvas for this memo. The height is set after Assign, which would
// otherwise replace it, and the character spacing belongs to the device context, not to the font.
TCanvas* TfrMemoView::MeasureCanvas() {
    TCanvas* C = TfrGlobals::Instance()->ScratchBitmap->GetCanvas();
    C->GetFont()->Assign(Font);
    C->GetFont()->SetHeight(FontHeight());
    SetTextCharacterExtra(C->GetHandle(), CharSpacing);
    return C;
}

// The scratch canvas may have been used with another font since the last call, so it is prepared
// again when height, name or style differ. Spacing and character set are not compared; a change of
// these needs a call of MeasureCanvas first, as WrapMemo makes.
Integer TfrMemoView::MeasureText(const AnsiString& Text) {
    TCanvas* C = TfrGlobals::Instance()->ScratchBitmap->GetCanvas();
    if (C->GetFont()->GetHeight() != FontHeight() || C->GetFont()->GetName() != Font->GetName() ||
        C->GetFont()->GetStyle() != Font->GetStyle())
        MeasureCanvas();
    return C->TextWidth(Text);
}

// --- Script and inspector properties --------------------------------------

namespace {
struct TFlagName {
    const char* Name;
    Word Bit;
};
// The names are in capitals because both property methods compare them with the upper-cased
// request. One row here makes a flag both readable and writable.
const TFlagName FlagNames[] = {{"WORDWRAP", flWordWrap},     {"WORDBREAK", flWordBreak},
                               {"AUTOWIDTH", flAutoWidth},   {"TEXTONLY", flTextOnly},
                               {"SUPPRESS", flSuppress},     {"HIDEZEROS", flHideZeros},
                               {"UNDERLINES", flUnderlines}, {"RTLREADING", flRTLReading}};
} // namespace

// The base gets each name first and reports nothing back, so the names known here are tested
// whatever it did with them. A name that matches nothing here passes without an error.
void TfrMemoView::SetPropValue(const AnsiString& AName, const Variant& Value) {
    inherited::SetPropValue(AName, Value);
    AnsiString N = UpperCase(AName);
    if (N.compare(0, 5, "FONT.") == 0) return SetFontProp(Font, N, Value);
    if (N == "ALIGNMENT")
        Alignment = Value.AsInteger();
    else if (N == "LINESPACING")
        LineSpacing = frScriptGeometry(AName, Value);
    else if (N == "CHARSPACING")
        CharSpacing = frScriptGeometry(AName, Value);
    else
        for (const TFlagName& F : FlagNames)
            if (N == F.Name) Flags = Value.AsBoolean() ? Word(Flags | F.Bit) : Word(Flags & ~F.Bit);
}

// An empty Variant means that the name is unknown, both in the base's answer and in this method's
// own. A property whose value is 0 or false must therefore still be returned as a filled Variant.
Variant TfrMemoView::GetPropValue(const AnsiString& AName) {
    Variant Result = inherited::GetPropValue(AName);
    if (!VarIsEmpty(Result)) return Result;
    AnsiString N = UpperCase(AName);
    if (N.compare(0, 5, "FONT.") == 0) return GetFontProp(Font, N);
    if (N == "ALIGNMENT") return Variant(int(Alignment));
    if (N == "LINESPACING") return Variant(int(LineSpacing));
    if (N == "CHARSPACING") return Variant(int(CharSpacing));
    if (N == "LINES.COUNT") return Variant(int(Memo->GetCount()));
    for (const TFlagName& F : FlagNames)
        if (N == F.Name) return Variant((Flags & F.Bit) != 0);
    return Result;
}

// The base's answer wins if it is not empty. The LINES methods work on Memo, the text before
// expansion, so a change made by a script shows only when the text is expanded afterwards.
Variant TfrMemoView::DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                              const Variant& Par3) {
    Variant Result = inherited::DoMethod(MethodName, Par1, Par2, Par3);
    if (!VarIsEmpty(Result)) return Result;
    return DoStringListMethod(Memo, MethodName, "LINES", Par1, Par2, Par3);
}

void TfrMemoView::DefineProperties() {
    inherited::DefineProperties();
    for (const char* P : {"Font.Name", "Font.Size", "Font.Style", "Font.Color"})
        AddProperty(P, 0);
    AddProperty("Font", frdtHasEditor, frHookedEditor(&TfrEditorHooks::Font));
    AddProperty("Alignment", 0);
    AddProperty("DisplayFormat", frdtHasEditor, frHookedEditor(&TfrEditorHooks::DisplayFormat));
    AddProperty("Highlight", frdtHasEditor, frHookedEditor(&TfrEditorHooks::Highlight));
    for (const char* P : {"LineSpacing", "CharSpacing", "GapX", "GapY"})
        AddProperty(P, frdtInteger);
    for (const char* P :
         {"Stretched", "WordWrap", "WordBreak", "AutoWidth", "TextOnly", "Suppress", "HideZeros"})
        AddProperty(P, frdtBoolean);
    AddProperty("Lines.Count", 0);
    AddProperty("Underlines", frdtBoolean);
    AddProperty("RTLReading", frdtBoolean);
}

// --- Record ------------------------------------------------------------------

void TfrMemoView::SaveToStream(TStream* Stream) {
    // LoadFromStream reads these fields back in the same order and widths. A field added or moved
    // here shifts everything after it, so older records would need a version test there.
    inherited::SaveToStream(Stream);
    WriteStreamString(Stream, Font->GetName());
    WriteStreamInteger(Stream, Font->GetSize());
    WriteStreamWord(Stream, FontStyleToReportCode(Font->GetStyle()));
    WriteStreamInteger(Stream, Integer(Font->GetColor()));
    WriteStreamInteger(Stream, Alignment);
    WriteStreamWord(Stream, Word(Font->GetCharset()));
    // The highlight settings are part of the record only in StreamMode 0. Reader and writer must
    // be in the same mode, or the two spacings are read from the wrong place.
    if (StreamMode == 0) {
        WriteStreamWord(Stream, HighlightFontStyle);
        WriteStreamInteger(Stream, Integer(HighlightFontColor));
        WriteStreamInteger(Stream, Integer(HighlightColor));
        WriteStreamString(Stream, HighlightCondition);
    }
    WriteStreamInteger(Stream, LineSpacing);
    WriteStreamInteger(Stream, CharSpacing);
}

void TfrMemoView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    Font->SetName(ReadVersionedString(Stream));
    // No face is drawn at a hundred thousand points; beyond that a damaged
    // file's size would overflow the conversion to pixels.
    Font->SetSize(std::clamp(ReadStreamInteger(Stream), -MaxFontSize, MaxFontSize));
    Font->SetStyle(ReportCodeToFontStyle(Byte(ReadStreamWord(Stream))));
    Font->SetColor(TColor(ReadStreamInteger(Stream)));
    Alignment = ReadStreamInteger(Stream);
    Word Charset = Word(ReadStreamWord(Stream));
    // The character set's word is read from every record to keep the stream in step, but before
    // version 23 its value is dropped in favour of frCharset. From then on only the low byte
    // counts.
    Font->SetCharset(TFontCharset(frVersion < 23 ? frCharset : (Charset & 0xFF)));
    if (StreamMode == 0) {
        HighlightFontStyle = Word(ReadStreamWord(Stream));
        HighlightFontColor = std::uint32_t(ReadStreamInteger(Stream));
        HighlightColor = std::uint32_t(ReadStreamInteger(Stream));
        HighlightCondition = ReadVersionedString(Stream);
    }
    // Records up to version 23 end before the two spacings, so the object keeps the values it
    // already has. Reading them anyway would consume bytes that belong to whatever follows.
    if (frVersion > 23) {
        LineSpacing = ReadStreamInteger(Stream);
        CharSpacing = ReadStreamInteger(Stream);
    }
    if (frVersion == 21) Flags |= flWordWrap;
}

// LoadFromStream takes the spacings as they stand in the record; this tells whether both lie
// strictly within the geometry limit on either side.
bool TfrMemoView::SaneExtent() const {
    return LineSpacing > -frGeometryLimit && LineSpacing < frGeometryLimit &&
           CharSpacing > -frGeometryLimit && CharSpacing < frGeometryLimit;
}

// The field's text replaces the whole expanded text. An object that is not a TField, or a null
// pointer, leaves the text as it was.
void TfrMemoView::GetBlob(TObject* BlobField) {
    if (auto* Field = dynamic_cast<TField*>(BlobField)) ExpandedMemo->SetText(Field->GetAsString());
}

// --- Expansion and wrapping --------------------------------------------------

void TfrMemoView::ExpandMemo() {
    ExpandedMemo->Clear();
    FLineOrigins.clear();
    // The expanded text as a whole may hold what one value may: a value
    // named on many lines stops there. Each line's lines are appended as
    // they come, which is what joining them to the whole text again gives.
    constexpr size_t Limit = TfrParser::MaxTextSize;
    size_t Held = 0;
    for (Integer I = 0; I < Memo->GetCount(); ++I) {
        AnsiString Line = Memo->Get(I);
        if (!Line.empty() && !(Flags & flTextOnly)) {
            try {
                ExpandExpressions(Line, Limit, Held, I + 1);
            } catch (Exception& E) {
                // The error message shows only a memo's first lines: it
                // names the line whose expression failed.
                const AnsiString Named = " (memo line " + IntToStr(I + 1) + ")";
                // A message that already ends with this suffix is left alone, so that the line is
                // not named twice. The exception is changed through its reference and rethrown
                // with a bare throw, which keeps its own type.
                const AnsiString& Message = E.GetMessage();
                if (Message.size() < Named.size() ||
                    Message.compare(Message.size() - Named.size(), Named.size(), Named) != 0)
                    E.SetMessage(Message + Named);
                throw;
            }
        }
        // The splitting loop below adds nothing for an empty text, so an empty memo line has to be
        // added here to keep its place on the page.
        if (Line.empty()) {
            ExpandedMemo->Add("");
            FLineOrigins.push_back(I + 1);
            continue;
        }
        if (Held + Line.size() > Limit) frRaiseTextTooLong(Limit, I + 1);
        Held += Line.size();
        const size_t N = Line.size();
        size_t P = 0;
        while (P < N) {
            const size_t Start = P;
            while (P < N && Line[P] != '\n' && Line[P] != '\r')
                ++P;
            ExpandedMemo->Add(Line.substr(Start, P - Start));
            FLineOrigins.push_back(I + 1);
            // CR, LF and the pair CR LF each count as one break. A break at the very end adds no
            // empty line, but one between two others does: "a", LF, LF, "b" gives three lines, the
            // middle one empty.
            if (P < N && Line[P] == '\r') ++P;
            if (P < N && Line[P] == '\n') ++P;
        }
    }
}

// Every wrapped line goes through here, which keeps WrappedLines and FWrappedOrigins equally long
// and moves FWrapPosition on. WrapMemo works out the height of the text from that position, so a
// line added any other way would not be counted.
void TfrMemoView::OutputLine(const AnsiString& Line) {
    WrappedLines->Add(Line);
    FWrappedOrigins.push_back(FWrapOrigin);
    FWrapPosition = Saturated(Int64(FWrapPosition) + LineAdvance);
}

// Cuts one line into pieces no wider than W where it can. Positions are 1-based: Start is the
// first character of the current piece, A the character being looked at, Last the latest place to
// break. The last piece of a paragraph gets the paragraph mark and a piece cut by wrapping does
// not, which later tells the drawing methods which lines to justify.
void TfrMemoView::WrapLine(const AnsiString& S, Integer W) {
    const AnsiString Mark(1, frParagraphMark);
    const Integer N = Integer(S.size());
    auto At = [&](Integer I) { return I >= 1 && I <= N ? S[size_t(I - 1)] : '\0'; };
    auto IsBreak = [](char C) { return C == '\r' || C == '\n'; };
    // Widths only grow with the text unless characters are drawn closer than
    // their own advance; while they grow, a long text whose beginning is too
    // wide needs no measuring as a whole, and the first overflowing position
    // is searched for instead of measuring every prefix.
    // Double-byte characters of the font's code page are stepped over whole;
    // the search for the overflow could land inside one, so it is left out.
    const UINT CodePage = CharsetCodePage(BYTE(Font->GetCharset()));
    CPINFO Info{};
    const bool DoubleByte = CodePage && GetCPInfo(CodePage, &Info) && Info.MaxCharSize == 2;
    const bool Monotonic = CharSpacing >= 0 && !DoubleByte;
    constexpr Integer Probe = 256;
    const bool Overflows = Monotonic && N > Probe && MeasureText(S.substr(0, Probe)) > W;
    // A text of at most one character goes out whole even where it is wider than W, since there is
    // nothing left to cut.
    if (S.find_first_of("\r\n") == AnsiString::npos && (N <= 1 || (!Overflows && MeasureText(S) <= W))) {
        OutputLine(S + Mark);
        return;
    }
    const bool WordBreak = Flags & flWordBreak;
    // LineEnd keeps the end of the stretch without line breaks, so it is looked up once for each
    // stretch. StalledStart and StalledAt hold the last overflow, by which the same one is
    // recognised when the scan comes back to it.
    Integer Start = 1, Last = 1, Previous = 0, A = 1, LineEnd = 0, StalledStart = 0, StalledAt = 0;
    while (A <= N) {
        if (Monotonic && !IsBreak(At(A))) {
            if (LineEnd < A) {
                LineEnd = A;
                while (LineEnd <= N && !IsBreak(At(LineEnd)))
                    ++LineEnd;
            }
            // The first position in [A, LineEnd) whose prefix is too wide:
            // galloping keeps the measured prefixes near one line long.
            Integer Lo = A, Hi = A, Step = 1;
            // The tested ends are A, A+1, A+2, A+4, A+8 and so on. If A+4 still fits and A+8 does
            // not, the halving below searches from A+5 to A+8. If everything fits, Lo ends at
            // LineEnd, which lies just behind the last character of the stretch.
            while (Hi < LineEnd && MeasureText(Sub(S, Start, Hi)) <= W) {
                Lo = Hi + 1;
                Hi = A + Step;
                Step *= 2;
            }
            Hi = std::min(Hi, LineEnd);
            while (Lo < Hi) {
                const Integer Mid = Lo + (Hi - Lo) / 2;
                if (MeasureText(Sub(S, Start, Mid)) > W)
                    Hi = Mid;
                else
                    Lo = Mid + 1;
            }
            Integer Trigger = Lo;
            // Blanks beyond the edge do not start a new line; the width test further down passes
            // over them as well. The scan goes on at the first other character.
            while (Trigger < LineEnd && At(Trigger) == ' ')
                ++Trigger;
            // The characters between A and Trigger were jumped over, so the last space among them
            // is noted here, as the end of the loop does for a character it visits. Without it the
            // line would be cut in the middle of a word.
            for (Integer I = Trigger - 1; I >= A; --I)
                if (At(I) == ' ') {
                    Last = I;
                    break;
                }
            A = Trigger;
            if (A > N) break;
        }
        if (IsBreak(At(A))) {
            OutputLine(Sub(S, Start, A - 1) + Mark);
            // A run of CR and LF characters ends one line only, and a run that reaches the end of
            // the text adds no empty line after it. Lines made by ExpandMemo hold no such
            // characters; text that came into ExpandedMemo another way may.
            while (A < N && IsBreak(At(A)))
                ++A;
            if (IsBreak(At(A))) return;
            Start = Last = A;
            continue;
        }
        if (At(A) != ' ' && MeasureText(Sub(S, Start, A)) > W) {
            // A syllable break that does not fit can send the scan back
            // before the line's start, and then it meets the same overflow
            // again without end: the line is then cut before the character
            // that does not fit, as an over-long word is.
            if (Start < StalledStart || (Start == StalledStart && A <= StalledAt)) {
                // The maximum makes sure that at least one character goes out, so that the scan
                // moves on even where not a single one fits.
                const Integer End = std::max(Start, A - 1);
                if (End >= N) {
                    OutputLine(Sub(S, Start, End) + Mark);
                    return;
                }
                OutputLine(Sub(S, Start, End));
                Start = Last = A = End + 1;
                continue;
            }
            StalledStart = Start;
            StalledAt = A;
            bool Hyphenated = false;
            if (WordBreak) {
                Integer J = A;
                while (J <= N && !IsBreakEnd(At(J)))
                    ++J;
                // The positions count from Last: 2 and 4 with Last at 10 mean cuts after
                // characters 12 and 14. They rise, so the loop keeps the furthest one that fits
                // together with its hyphen. If none does, A goes back to Last and the line ends
                // there without a hyphen.
                std::vector<Integer> Breaks = BreakPositions(Sub(S, Last + 1, J - 1));
                if (!Breaks.empty()) {
                    A = Last;
                    for (Integer P : Breaks) {
                        if (MeasureText(Sub(S, Start, Last + P) + "-") > W) break;
                        Hyphenated = true;
                        A = Last + P;
                    }
                    Last = A;
                }
            } else if (Last == Start) {
                // No break was noted after the start of the line, so the word alone is too long
                // and is cut before the character that overflows.
                Last = A;
            }
            if (Hyphenated) {
                OutputLine(Sub(S, Start, Last) + "-");
            } else if (At(Last) == ' ') {
                // The space at the break is neither printed here nor carried over; the increment
                // below starts the next line behind it.
                OutputLine(Sub(S, Start, Last - 1));
            } else if (A == Start) {
                // A first character wider than the line: it goes on this
                // line alone rather than after an empty one.
                Last = A - 1;
            } else {
                if (Last == Start) Last = A;
                // Last is the first character of the next line here. With Last at 8, characters up
                // to 7 go out, and the decrement together with the increment below makes 8 the new
                // start.
                OutputLine(Sub(S, Start, Last - 1));
                --Last;
            }
            if (WordBreak && !Hyphenated && A - 1 == Last) {
                if (A == Previous) {
                    Start = A + 1;
                    A = N;
                    break;
                }
                Previous = A;
            }
            ++Last;
            Start = Last;
        }
        if (At(A) == ' ') Last = A;
        A += DoubleByte && A < N && IsDBCSLeadByteEx(CodePage, BYTE(At(A))) ? 2 : 1;
    }
    // What is left is the end of the paragraph and gets its mark. A normally stands one past the
    // end here, which Sub cuts back; A equal to Start means that nothing is left over.
    if (A != Start) OutputLine(Sub(S, Start, A) + Mark);
}

// Wraps ExpandedMemo into WrappedLines and sets TextHeight, leaving ExpandedMemo itself for the
// caller to replace. CalcGaps has to run first, as CalcHeight and Draw make sure, because the gaps
// are read here for the width and the height.
void TfrMemoView::WrapMemo() {
    MeasureCanvas();
    WrappedLines->Clear();
    FWrappedOrigins.clear();
    // The origins are used only while they match the text line for line. Otherwise each line gets
    // origin 0, and CalcHeight then drops the list.
    const bool Traced = FLineOrigins.size() == size_t(ExpandedMemo->GetCount());
    auto OriginOf = [&](Integer I) { return Traced ? FLineOrigins[size_t(I)] : 0; };
    const bool Vertical = Alignment & frtaVertical;
    // FontHeight is negative, so subtracting it adds the height of the characters: a spacing of 2
    // and a 10-point font give 2 + 13 = 15 for each line.
    LineAdvance = Saturated(Int64(LineSpacing) - FontHeight());
    FWrapPosition = Saturated(Vertical ? Int64(Left) + GapX : Int64(Top) + GapY);
    // Turned text runs along the object's height, so that is what limits the length of its lines.
    const Integer Available = Saturated(Vertical ? Height - 2 * Int64(GapY) : Width - 2 * Int64(GapX));
    const AnsiString Mark(1, frParagraphMark);
    // A single bracketed expression that is too long stays on one line in this mode, because
    // DrawText looks for exactly one such line to show its end.
    if (DocMode == 0 && ExpandedMemo->GetCount() == 1 && !ExpandedMemo->Get(0).empty() &&
        ExpandedMemo->Get(0)[0] == '[' && MeasureText(ExpandedMemo->Get(0)) > Available) {
        FWrapOrigin = OriginOf(0);
        OutputLine(ExpandedMemo->Get(0));
    } else {
        for (Integer I = 0; I < ExpandedMemo->GetCount(); ++I) {
            const AnsiString& Line = ExpandedMemo->Get(I);
            FWrapOrigin = OriginOf(I);
            // Prewrapped lines already carry their marks and must not be cut or marked again.
            // Without word wrap a horizontal line gets the mark, as a whole paragraph that is not
            // to be justified, while a turned line is passed on without one.
            if (Prewrapped)
                OutputLine(Line);
            else if (Flags & flWordWrap)
                WrapLine(Line, Available);
            else
                OutputLine(Vertical ? Line : Line + Mark);
        }
    }
    // The position began one gap inside the object, so the result is the advance of all lines plus
    // both gaps. Three lines of 15 with a gap of 1 give 47, wherever the object stands.
    TextHeight = Saturated(Vertical ? Int64(FWrapPosition) + GapX - Left : Int64(FWrapPosition) + GapY - Top);
}

// --- Heights -----------------------------------------------------------------

bool TfrMemoView::ApplyHighlight() {
    // Returns true only if the condition gave something other than 0, and has then overwritten
    // Font and FillColor. CalcHeight and Print therefore save both before the call and put them
    // back afterwards.
    if (HighlightCondition.empty() || !frParser()) return false;
    try {
        Variant V = HighlightPostfix.empty() ? frParser()->CalcExpression(HighlightCondition)
                                             : frParser()->CalcPostfix(HighlightPostfix);
        if (V == Variant(0)) return false;
    } catch (const Exception&) {
        // A condition that fails leaves the object plain.
        return false;
    }
    Font->SetStyle(ReportCodeToFontStyle(Byte(HighlightFontStyle)));
    Font->SetColor(TColor(HighlightFontColor));
    FillColor = HighlightColor;
    return true;
}

// Prepares the text for printing and returns the height it needs, or 0 for an object that its
// script has hidden. The wrapped text stays in ExpandedMemo and PrintPhase stays at 1, for Print
// to carry on from.
Integer TfrMemoView::CalcHeight() {
    PrintPhase = 1;
    FFirstUnprinted = 0;
    BeginDraw(TfrGlobals::Instance()->ScratchBitmap->GetCanvas());
    if (Script->GetCount() && frInterpreter()) frInterpreter()->DoScript(Script);
    if (!Visible) return 0;
    ExpandedMemo->Assign(Memo);
    FLineOrigins.clear();
    // A handler that changes ExpandedMemo has supplied the finished text. Expressions are expanded
    // only if the text still equals Memo afterwards.
    if (frBeforePrint) frBeforePrint(this);
    if (ExpandedMemo->Equals(Memo)) ExpandMemo();
    auto SavedFont = std::make_unique<TFont>();
    SavedFont->Assign(Font);
    const std::uint32_t SavedFill = FillColor;
    // The highlight has to be applied before wrapping, since its font style can change the widths.
    // It is taken back on leaving, and Print applies it again for the record.
    ApplyHighlight();
    ScopeGuard Restore([&] {
        RestoreCoord();
        Font->Assign(SavedFont.get());
        FillColor = SavedFill;
    });
    CalcGaps();
    Integer Result = 0;
    if (ExpandedMemo->GetCount()) {
        WrapMemo();
        ExpandedMemo->Assign(WrappedLines);
        FLineOrigins = FWrappedOrigins;
        if (std::find(FLineOrigins.begin(), FLineOrigins.end(), 0) != FLineOrigins.end()) FLineOrigins.clear();
        Result = TextHeight;
        const AnsiString Text = ExpandedMemo->GetText();
        // A text equal to the last one needs no room. Print normally records LastText when it
        // writes; in the first pass of a two-pass report it is recorded here too, so that the next
        // height in that pass sees it.
        if (Flags & flSuppress) {
            if (Text == LastText) Result = 0;
            auto* Report = MasterReport;
            if (Report && Report->TwoPass && !Report->FinalPass) LastText = Text;
        }
    }
    return Result;
}

// Room for one line with its frame and gaps. A frame width of 1, a vertical gap of 1, a spacing of
// 2 and a 10-point font give 2 + 2 + 2 + 13 = 19.
Integer TfrMemoView::MinHeight() {
    LineAdvance = Saturated(Int64(LineSpacing) - FontHeight());
    return Saturated(Int64(RoundInt(2.0 * FrameWidth)) + LineSpacing + 2 * Int64(GapY) - FontHeight());
}

// Tells how much of Height is not filled by whole lines. With a height of 100, a frame of 2, a gap
// of 1 and lines of 15 there is room for 96; six lines take 90, and the result is 6 + 2 + 2 = 10.
Integer TfrMemoView::RemainHeight() {
    LineAdvance = Saturated(Int64(LineSpacing) - FontHeight());
    // A negative spacing can make the advance nothing or less.
    const Integer Advance = LineAdvance > 0 ? LineAdvance : 1;
    const Integer Frame = RoundInt(2.0 * FrameWidth);
    const Int64 Room = Int64(Height) - Frame - 2 * Int64(GapY);
    // A part that must take a line takes the next one whole even where it
    // does not fit: the rest begins a line further on.
    if (TakeOneLine && Room < Advance && FFirstUnprinted < ExpandedMemo->GetCount())
        return Saturated(Int64(Height) - Advance);
    return Saturated(Room % Advance + 2 * Int64(GapY) + Frame);
}

// --- Drawing -----------------------------------------------------------------

void TfrMemoView::ApplyCanvasFont(TCanvas* ACanvas) {
    // On a printer the point size stands as assigned. Elsewhere the height is set in pixels at 96
    // to the inch; a scaled height is cut rather than rounded, so 10 points at a scale of 2 give
    // -26, and at scale 1 it equals the height that wrapping measured with.
    SetBkMode(ACanvas->GetHandle(), TRANSPARENT);
    ACanvas->GetFont()->Assign(Font);
    if (!OnPrinter)
        ACanvas->GetFont()->SetHeight(
            ScaleY != 1 ? -Integer(std::trunc(Font->GetSize() * 96.0 / 72.0 * ScaleY)) : FontHeight());
}

// Measures at the current scale and divides by ScaleX, so the result is in unscaled units.
// Paragraph marks are removed first because they are not drawn. The frame, both gaps and 1 more
// are added to the widest line.
Integer TfrMemoView::CalcWidth(TStrings* Lines) {
    TCanvas* C = TfrGlobals::Instance()->ScratchBitmap->GetCanvas();
    ApplyCanvasFont(C);
    SetTextCharacterExtra(C->GetHandle(), RoundInt(CharSpacing * ScaleX));
    Integer Widest = 0;
    for (Integer I = 0; I < Lines->GetCount(); ++I) {
        AnsiString Line = Lines->Get(I);
        Line.erase(std::remove(Line.begin(), Line.end(), frParagraphMark), Line.end());
        Widest = std::max(Widest, Integer(C->TextWidth(Line)));
    }
    // A damaged record's scale, frame or gaps must not take the width past
    // any page (2^14 report pixels are some 4.5 metres).
    const double W = Widest / ScaleX + FrameWidth + 2.0 * GapX + 1;
    constexpr double Most = 1 << 14;
    return std::isfinite(W) ? RoundInt(std::clamp(W, -Most, Most)) : 0;
}

void TfrMemoView::DrawHorizontalLine(AnsiString Line, Integer Position, const TRect& Clip, Integer Index,
                                     Integer Count) {
    // An empty line or one with a paragraph mark ends a paragraph and is not stretched to the full
    // width. Line is a copy, so taking the mark off leaves the stored text unchanged.
    bool LastLine = Line.empty();
    if (!Line.empty() && Line.back() == frParagraphMark) {
        Line.pop_back();
        LastLine = true;
    }
    const Integer TextW = Canvas->TextWidth(Line);
    const Integer PaintW = PaintRect.Right - PaintRect.Left;
    Integer X = Left + GapX;
    const Integer Horizontal = Alignment & 3;
    bool Justify = false;
    if (Horizontal == frtaRight)
        X = Left + PaintW - 1 - GapX - TextW;
    else if (Horizontal == frtaCenter)
        X = Left + GapX + (PaintW - 2 * GapX - TextW) / 2;
    else if (Horizontal == frtaJustify && !LastLine && CountBlanks(Line) > 0)
        Justify = true;
    if (ExportMode) {
        // The lines are exported one by one but share one frame: the first gives up its bottom
        // edge, the last its top edge and those between both. A single line keeps the whole frame.
        Integer Frame = FrameTyp;
        if (Count > 1) {
            if (Index == 0)
                Frame &= ~frftBottom;
            else if (Index == Count - 1)
                Frame &= ~frftTop;
            else
                Frame &= ~(frftBottom | frftTop);
        }
        if (frExportText) frExportText(PaintRect, X, Position, Line, Frame, this);
    } else if (Position < Clip.Bottom &&
               Int64(Position) + 2 * std::abs(Int64(Canvas->GetFont()->GetHeight())) > Clip.Top) {
        // A line wholly outside the clip draws nothing; with a spacing far
        // beyond any page its position may be near the end of the range.
        HDC DC = Canvas->GetHandle();
        // GDI spreads the leftover width over the blanks: 200 wide with gaps of 2, a text of 176
        // and five blanks leaves 20, or 4 for each. The call with zeros afterwards ends this, or
        // later text on the same device context would be stretched too.
        if (Justify) SetTextJustification(DC, PaintW - 2 * GapX - TextW, CountBlanks(Line));
        DrawClipped(DC, Clip, X, Position, Line, (Flags & flRTLReading) ? ETO_RTLREADING : 0);
        if (Justify) SetTextJustification(DC, 0, 0);
    }
    // Lines outside the clip and exported lines are counted as well, because Print takes this
    // number as the number of lines a part holds.
    ++LineCount;
}

// Draws the lines from First on and leaves their number in LineCount. Left, Top and Alignment are
// changed while it runs and put back by the guard, so callers see the object where it was.
void TfrMemoView::DrawText(Integer First) {
    ApplyCanvasFont(Canvas);
    SetTextCharacterExtra(Canvas->GetHandle(), RoundInt(CharSpacing * ScaleX));
    const TRect Clip{PaintRect.Left + 1, PaintRect.Top, PaintRect.Right - 2, PaintRect.Bottom - 1};
    // WrapMemo measured at scale 1. The field itself is changed, so at another scale a second call
    // without wrapping anew would scale it twice.
    TextHeight = RoundInt(TextHeight * ScaleY);
    const Integer SavedLeft = Left, SavedTop = Top, SavedAlignment = Alignment;
    ScopeGuard Restore([&] {
        Left = SavedLeft;
        Top = SavedTop;
        Alignment = SavedAlignment;
    });
    const bool Vertical = Alignment & frtaVertical;
    const bool Middle = (Alignment & (frtaMiddle | frtaDown)) == frtaMiddle;
    const bool Down = (Alignment & (frtaMiddle | frtaDown)) == frtaDown;
    // Middle and bottom alignment move the starting point once for the whole block: a text 40 high
    // in a box 100 high moves Top down by 30 for the middle. Horizontal text that is being split
    // by StopAtBottom starts at the top instead.
    if (Alignment & (frtaMiddle | frtaDown)) {
        Alignment &= 7;
        if (Vertical) {
            if (Middle) Left += (PaintRect.Right - PaintRect.Left - TextHeight) / 2;
            if (Down) Left = PaintRect.Right - TextHeight;
        } else if (!StopAtBottom) {
            if (Middle) Top += (PaintRect.Bottom - PaintRect.Top - TextHeight) / 2;
            if (Down) Top = PaintRect.Bottom - TextHeight - 1;
        }
    }
    const Integer Fh = Canvas->GetFont()->GetHeight();
    LineCount = 0;
    const Integer Total = ExpandedMemo->GetCount();
    First = std::clamp(First, 0, Total);
    const Integer Count = Total - First;
    if (!Vertical) {
        Integer Position = Top + GapY;
        const Int64 Advance = Int64(RoundInt(LineSpacing * ScaleY)) - Fh;
        if (DocMode == 0 && Count == 1 && !ExpandedMemo->Get(First).empty() &&
            ExpandedMemo->Get(First)[0] == '[' &&
            Canvas->TextWidth(ExpandedMemo->Get(First)) > Clip.Right - Clip.Left) {
            // An over-long expression shows its end in the designer.
            const AnsiString& Line = ExpandedMemo->Get(First);
            // The line is placed so that its right end meets the clip's edge. X then lies left of
            // the clip, which cuts off the beginning.
            DrawClipped(Canvas->GetHandle(), Clip, Clip.Right - Canvas->TextWidth(Line), Position, Line);
            LineCount = 1;
            return;
        }
        for (Integer I = 0; I < Count; ++I) {
            // A line is not begun unless it fits whole: at position 90 with an advance of 15 and
            // the clip ending at 100 the loop stops. LineCount then tells Print where the next
            // part has to begin.
            if (StopAtBottom && Int64(Position) + Advance > Clip.Bottom) break;
            DrawHorizontalLine(ExpandedMemo->Get(First + I), Position, Clip, I, Count);
            Position = Saturated(Int64(Position) + Advance);
        }
        return;
    }
    HFONT Turned = CreateRotatedFont(Canvas->GetFont());
    HDC DC = Canvas->GetHandle();
    HGDIOBJ Old = SelectObject(DC, Turned);
    // The old font must be selected again before the turned one is deleted, because GDI does not
    // delete a font that is still selected.
    ScopeGuard Release([&] {
        SelectObject(DC, Old);
        DeleteObject(Turned);
    });
    Integer Position = Left + GapX;
    const Int64 Advance = Int64(RoundInt(LineSpacing * ScaleX)) - Fh;
    const Integer PaintH = PaintRect.Bottom - PaintRect.Top;
    // Each line is a column here, and Position moves across the page. StopAtBottom is not
    // consulted, so all lines from First on are counted, and Print takes them into one part.
    for (Integer I = First; I < Total; ++I) {
        AnsiString Line = ExpandedMemo->Get(I);
        bool LastLine = Line.empty();
        if (!Line.empty() && Line.back() == frParagraphMark) {
            Line.pop_back();
            LastLine = true;
        }
        SIZE Extent{};
        GetTextExtentPoint32A(DC, Line.data(), int(Line.size()), &Extent);
        const Integer TextW = Extent.cx;
        Integer Y = PaintRect.Bottom - GapY;
        bool Justify = false;
        // The text runs upwards from Y. Case 1 starts it TextW below the top gap, so that it ends
        // there; case 2 leaves equal room at both ends; case 3 and the default start at the
        // bottom.
        switch (Alignment & 3) {
        case 1:
            Y = Top + GapY + TextW;
            break;
        case 2:
            Y = PaintRect.Bottom - 1 - GapY - (PaintH - 2 * GapY - TextW) / 2;
            break;
        case 3:
            Y = PaintRect.Bottom - PaintRect.Top + Top - GapY;
            Justify = !LastLine && CountBlanks(Line) > 0;
            break;
        default:
            break;
        }
        if (ExportMode) {
            if (frExportText) frExportText(PaintRect, Position, Y, Line, 0, this);
        } else if (std::abs(Int64(Position)) < FarOffAnyCanvas) {
            if (Justify) SetTextJustification(DC, PaintH - 2 * GapY - TextW, CountBlanks(Line));
            TextOutA(DC, Position, Y, Line.data(), int(Line.size()));
            SetTextJustification(DC, 0, 0);
        }
        ++LineCount;
        Position = Saturated(Int64(Position) + Advance);
    }
}

void TfrMemoView::DrawUnderlines() {
    if (!(Flags & flUnderlines) || !Canvas) return;
    // Draw calls this before DrawText, so the canvas does not have the memo's font yet, and the
    // distance between the rules depends on its height.
    ApplyCanvasFont(Canvas);
    const Integer Fh = Canvas->GetFont()->GetHeight();
    const Integer H = RoundInt(LineSpacing * ScaleY) - Fh;
    // A negative spacing can leave no room between lines: nothing to rule.
    if (H <= 0) return;
    TPen* Pen = Canvas->GetPen();
    Pen->SetColor(TColor(FrameColor));
    Pen->SetWidth(RoundInt(FrameWidth));
    Pen->SetStyle(psSolid);
    // The rules fill the height of the object, not only the lines that hold text. At scale 1, with
    // a spacing of 2, 10 points and a gap of 1, they lie 16, 31, 46 and so on below Top; a height
    // of 100 gets six.
    for (Integer I = 0; I < Height / H; ++I) {
        const Integer Y = Top + GapY + H * I + RoundInt(2 * ScaleY) - Fh;
        Canvas->MoveTo(Left, Y);
        Canvas->LineTo(Left + Width - 1, Y);
    }
}

void TfrMemoView::PlaceForDraw(TCanvas* ACanvas) {
    if ((Flags & flAutoWidth) && DocMode == 1 && Memo->GetCount()) {
        Integer W = CalcWidth(Memo);
        if (Alignment & frtaVertical)
            Height = W;
        else {
            // With the low alignment bit set the right edge stays where it is: if the width
            // shrinks from 100 to 60, Left moves right by 40.
            if (Alignment & 1) Left += Width - W;
            Width = W;
        }
    }
    BeginDraw(ACanvas);
}

// Wraps the text at scale 1, then paints background, frame, rules and text in that order, since
// each lies over the one before. StopAtBottom is off here, so lines that do not fit are clipped
// rather than held back.
void TfrMemoView::Draw(TCanvas* ACanvas) {
    PlaceForDraw(ACanvas);
    StopAtBottom = 0;
    ExpandedMemo->Assign(Memo);
    FLineOrigins.clear();
    if (ExpandedMemo->GetCount()) {
        Prewrapped = ExpandedMemo->GetText().find(frParagraphMark) != AnsiString::npos;
        // Print adds a last line holding nothing but the mark to a part without one. It has served
        // its purpose once Prewrapped is set, and it must not be drawn as a line of its own.
        if (ExpandedMemo->Get(ExpandedMemo->GetCount() - 1) == AnsiString(1, frParagraphMark))
            ExpandedMemo->Delete(ExpandedMemo->GetCount() - 1);
        const Double SX = ScaleX, SY = ScaleY;
        // The lines are broken at scale 1, so they break in the same places at every zoom. The
        // real scale has to be back before the second CalcGaps and the drawing.
        ScaleX = ScaleY = 1;
        CalcGaps();
        if ((Flags & flAutoWidth) && DocMode == 1) Width += 100;
        WrapMemo();
        ScaleX = SX;
        ScaleY = SY;
        RestoreCoord();
        ExpandedMemo->Assign(WrappedLines);
    }
    CalcGaps();
    if (!ExportMode) {
        ShowBackground();
        ShowFrame();
        DrawUnderlines();
    }
    if (ExpandedMemo->GetCount()) DrawText();
    SetTextCharacterExtra(Canvas->GetHandle(), 0);
    RestoreCoord();
}

// Writes the record of the object or of one part of it. Phase 0 means that no height was worked
// out, so script and expansion run here; phase 1 uses what CalcHeight left; phase 2 takes the
// lines that fit from FFirstUnprinted on. The guard sets the phase to 0 on every way out, so phase
// 2 has to be set again for each further part.
void TfrMemoView::Print(TStream* Stream) {
    BeginDraw(TfrGlobals::Instance()->ScratchBitmap->GetCanvas());
    StopAtBottom = 1;
    ScopeGuard EndPhase([&] { PrintPhase = 0; });
    if (PrintPhase == 0 && Script->GetCount() && frInterpreter()) frInterpreter()->DoScript(Script);
    if (PrintPhase == 0) {
        auto* Report = CurReport;
        if (Report && Report->OnBeforePrint) {
            ExpandedMemo->Assign(Memo);
            FLineOrigins.clear();
            if (frBeforePrint) frBeforePrint(this);
            if (ExpandedMemo->Equals(Memo)) ExpandMemo();
        } else {
            ExpandMemo();
        }
    }
    if (!Visible) return;
    auto SavedFont = std::make_unique<TFont>();
    SavedFont->Assign(Font);
    const std::uint32_t SavedFill = FillColor;
    const AnsiString SavedTag = Tag;
    const Byte SavedAlign = BandAlign;
    const Integer SavedTop = Top, SavedWidth = Width;
    // What the highlight, the tag's expressions and the placing on the band change holds only for
    // the record being written. The guard puts it back even if writing throws.
    ScopeGuard Restore([&] {
        Font->Assign(SavedFont.get());
        FillColor = SavedFill;
        Tag = SavedTag;
        BandAlign = SavedAlign;
        Top = SavedTop;
        Width = SavedWidth;
    });
    ApplyHighlight();
    // A split part: ExpandedMemo keeps the whole text and the part's own
    // lines stand in for it while they are written. Taking the rest apart
    // for each part cost the whole rest again on every page of a long text.
    std::unique_ptr<TStringList> Whole;
    std::vector<Integer> WholeOrigins;
    Integer First = 0, Taken = 0;
    // Whole owns the full list while the part stands in ExpandedMemo. This guard deletes the part
    // and hands the full list back, on an exception too, and does nothing if no part was made.
    ScopeGuard PutBack([&] {
        if (!Whole) return;
        delete ExpandedMemo;
        ExpandedMemo = Whole.release();
        FLineOrigins = std::move(WholeOrigins);
    });
    if (PrintPhase == 2) {
        CalcGaps();
        const Integer Total = ExpandedMemo->GetCount();
        First = std::clamp(FFirstUnprinted, 0, Total);
        // Drawn on the scratch canvas to find out how many lines fit; the picture itself is not
        // used.
        DrawText(First);
        Taken = std::clamp(LineCount, 0, Total - First);
        const bool Traced = FLineOrigins.size() == size_t(Total);
        if (Taken == 0 && TakeOneLine && First < Total) {
            // No page holds the line: it stands clipped on a page of its own
            // and is named, rather than held back for ever.
            Taken = 1;
            TookLastLine = First + Taken >= Total;
            frNoteClippedLine(this, Traced ? "memo line " + IntToStr(FLineOrigins[size_t(First)])
                                           : "printed line " + IntToStr(First + 1));
        }
        auto Part = std::make_unique<TStringList>();
        std::vector<Integer> PartOrigins;
        Part->SetCapacity(Taken + 1);
        bool Marked = false;
        for (Integer I = First; I < First + Taken; ++I) {
            const AnsiString Line = ExpandedMemo->Get(I);
            Marked = Marked || Line.find(frParagraphMark) != AnsiString::npos;
            Part->Add(Line);
            if (Traced) PartOrigins.push_back(FLineOrigins[size_t(I)]);
        }
        // A part holds a mark, so it is drawn later without wrapping again.
        if (!Marked) {
            Part->Add(AnsiString(1, frParagraphMark));
            // The added mark line needs an origin as well, or the two lists would differ in length
            // and CheckWritable could no longer name memo lines.
            if (Traced) PartOrigins.push_back(PartOrigins.empty() ? 1 : PartOrigins.back());
        }
        RestoreCoord();
        Whole.reset(ExpandedMemo);
        ExpandedMemo = Part.release();
        WholeOrigins = std::move(FLineOrigins);
        FLineOrigins = std::move(PartOrigins);
    }
    if (Tag.find('[') != AnsiString::npos) {
        const Integer SavedFormat = DisplayFormat;
        // The memo's display format is meant for its text, so it is switched off while expressions
        // in the tag are expanded.
        DisplayFormat = 0;
        ScopeGuard Back([&] { DisplayFormat = SavedFormat; });
        ExpandExpressions(Tag);
    }
    PlaceOnPrintedBand(true);
    // A line of the longest length the page holds keeps its text whole: the
    // paragraph mark after it only marks where justification stops, and the
    // last line of a text is taken as a paragraph's end without it.
    for (Integer I = 0; I < ExpandedMemo->GetCount(); ++I) {
        const AnsiString& Line = ExpandedMemo->Get(I);
        if (Line.size() == frMaxLineLength + 1 && Line.back() == frParagraphMark)
            ExpandedMemo->Put(I, Line.substr(0, frMaxLineLength));
    }
    const AnsiString Text = ExpandedMemo->GetText();
    // A text equal to the last one written makes no record. CheckWritable comes before the write,
    // so a text that is too long raises its error before any of the record is in the stream.
    if (!((Flags & flSuppress) && Text == LastText)) {
        CheckWritable();
        WritePreparedRecord(Stream);
        if (Flags & flSuppress) LastText = Text;
    }
    if (Whole) {
        // The next part goes on after this one; a text printed to its end
        // leaves nothing over.
        FFirstUnprinted = First + Taken;
        if (FFirstUnprinted >= Whole->GetCount()) {
            Whole->Clear();
            WholeOrigins.clear();
            FFirstUnprinted = 0;
        }
    }
}

void TfrMemoView::CheckWritable() const {
    const Integer Count = ExpandedMemo->GetCount();
    const bool Traced = FLineOrigins.size() == size_t(Count);
    // The memo line the printed line came from; a text a handler gave has
    // no memo lines, and the printed line is named instead.
    auto Named = [&](Integer Index) {
        return Traced ? " (memo line " + IntToStr(FLineOrigins[size_t(Index)]) + ")"
                      : " (printed line " + IntToStr(Index + 1) + ")";
    };
    const Integer Most = Integer(frMaxLineLength);
    // Named gets the 0-based index of the first line too many, which exists because Count is
    // greater than the limit.
    if (Count > Most)
        throw EParserError("Text too long: a text written to a page may hold at most " + IntToStr(Most) +
                           " lines" + Named(Most));
    for (Integer I = 0; I < Count; ++I) {
        // The paragraph mark a wrapped line ends with is no character of
        // the text: the count the user reads is of the text alone.
        const AnsiString& Line = ExpandedMemo->Get(I);
        const size_t Length = Line.size() - (!Line.empty() && Line.back() == frParagraphMark ? 1 : 0);
        // The size is compared with the mark included, since Print has already taken the mark off
        // a line of exactly the greatest length.
        if (Line.size() > frMaxLineLength)
            throw EParserError("Text too long: a line written to a page may hold at most " + IntToStr(Most) +
                               " characters, and this one has " + IntToStr(Int64(Length)) + Named(I));
    }
}

// Runs the normal drawing with ExportMode set, which leaves out background, frame and rules and
// sends each line to frExportText. The guard clears the mode even if Draw throws, so that later
// drawing paints again.
void TfrMemoView::ExportData() {
    inherited::ExportData();
    ExportMode = 1;
    ScopeGuard Back([&] { ExportMode = 0; });
    Draw(TfrGlobals::Instance()->ScratchBitmap->GetCanvas());
}

// --- designer menu ---------------------------------------------------------------

void TfrMemoView::ShowEditor() {
    frCallEditorHook(&TfrEditorHooks::Memo, this);
}

void TfrMemoView::EditDisplayFormat() {
    frCallEditorHook(&TfrEditorHooks::DisplayFormat, this);
}

// The items' actions keep a pointer to this object, so the menu must not be used after the object
// is gone. The clear action works on all objects that frMenuTargets returns, not just on this one.
void TfrMemoView::DefinePopupMenu(TPopupMenu* Popup) {
    frAddMenuItem(Popup, LoadReportString(55191), [this] { EditDisplayFormat(); });
    frAddMenuItem(Popup, LoadReportString(55334), [this] { frCallEditorHook(&TfrEditorHooks::Font, this); });
    frAddMenuItem(Popup, LoadReportString(55347), [this] {
        frInDesignerChange([this] {
            for (TfrView* V : frMenuTargets(this, frrfDontEditContents)) {
                if (V->Memo) V->Memo->Clear();
                if (V->Script) V->Script->Clear();
            }
        });
    });
    TfrView::DefinePopupMenu(Popup);
    frAddMenuFlag(Popup, this, LoadReportString(55192), flWordWrap);
    // The word-break item exists only where the string table names it.
    const AnsiString WordBreak = LoadReportString(55193);
    if (!WordBreak.empty()) {
        // WrapMemo calls WrapLine only with word wrap on, and WrapLine is where the word-break
        // flag takes effect. Without word wrap the item is therefore disabled and shown unchecked,
        // though the flag itself keeps its value.
        const bool Wrapping = (Flags & flWordWrap) != 0;
        TMenuItem* Item = frAddMenuFlag(Popup, this, WordBreak, flWordBreak);
        Item->SetEnabled(Wrapping);
        Item->SetChecked(Wrapping && (Flags & flWordBreak));
    }
    frAddMenuFlag(Popup, this, LoadReportString(55335), flAutoWidth);
    frAddMenuFlag(Popup, this, LoadReportString(55433), flTextOnly);
    frAddMenuFlag(Popup, this, LoadReportString(55434), flSuppress);
    frAddMenuFlag(Popup, this, LoadReportString(55438), flHideZeros);
    frAddMenuFlag(Popup, this, LoadReportString(55441), flUnderlines);
}
