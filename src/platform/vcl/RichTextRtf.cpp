// RTF for the rich-text engine. What is read and written:
//
//   header       {\rtf1 \ansi \ansicpgN \deffN
//   fonts        {\fonttbl {\fN \fcharsetN name;} ...}
//   colours      {\colortbl ;\redR\greenG\blueB; ...}   entry 0: automatic
//   characters   \b \i \ul \ulnone \strike \fsN (half points) \fN \cfN \plain
//                \protect (each with a trailing 0 to switch it off)
//   paragraphs   \pard \ql \qc \qr \qj \fiN \liN \riN (twips) \par
//   bullets      {\*\pn \pnlvlblt ...} or \lsN; {\pntext ...} and
//                {\listtext ...} are the drawn bullet, skipped
//   text         \tab \line \'hh (in the font's code page) \uN (then \ucN
//                fallback characters skipped) \~ \_ \{ \} \\ and the
//                typographic symbols
//
// Groups starting with \* and the destinations that carry no text
// (style sheet, info, pictures, headers ...) are skipped; any other unknown
// control word is ignored and its text kept. Groups nest at most MaxDepth
// deep in the state stack; deeper braces still balance.
#include "platform/os/CodePage.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/RichText.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Counts every entry of the state stack, including the one Run pushes before the first brace.
constexpr std::size_t MaxDepth = 256;
constexpr Integer MaxFontSize = 3276; // half points

enum class TDest : Byte { Text, Skip, FontTable, ColorTable, Bullet };

struct TFontEntry {
    AnsiString Name;
    Byte Charset = 0;
};

// Everything a group can change for itself. An opening brace copies the enclosing state and the
// closing brace drops the copy, so changes end with their group. Font -1 means none chosen yet,
// and FDefaultFont stands in; 24 half points are 12 points.
struct TState {
    TDest Dest = TDest::Text;
    Integer Font = -1, Color = 0, HalfPoints = 24, Uc = 1;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false, Protected = false;
    TRichParaFormat Para;
};

// A result of 0 means that bytes are taken as character codes unchanged. Character sets whose code
// page is not single-byte fall back to AnsiPage, because text is decoded one byte at a time.
UINT CodePageOf(Byte Charset, UINT AnsiPage) {
    if (Charset == 0 || Charset == 1) return AnsiPage;
    if (Charset == 2) return 0; // symbols: bytes as they are
    const UINT Page = CharsetCodePage(Charset);
    return Page && IsSingleByteCodePage(Page) ? Page : AnsiPage;
}

// The low half is the same in every case and skips the conversion. With page 0, byte 0xB7 becomes
// U+00B7.
WideChar DecodeByte(Byte B, UINT Page) {
    if (B < 0x80 || Page == 0 || !IsSingleByteCodePage(Page)) return B;
    return SingleByteToWide(Page, B);
}

const struct {
    const char* Word;
    WideChar Char;
} Symbols[] = {
    {"bullet", 0x2022}, {"emdash", 0x2014}, {"endash", 0x2013},   {"lquote", 0x2018}, {"rquote", 0x2019},
    {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
};

// Apply compares each control word with this list wherever it stands in a group, not only right
// after the brace. From there to the closing brace the group, with any nested in it, yields no
// text.
const char* const SkippedDestinations[] = {
    "stylesheet", "info",     "pict",      "header",     "footer",     "headerl",  "headerr",  "headerf",
    "footerl",    "footerr",  "footerf",   "object",     "listtable",  "listoverridetable", "rsidtbl",
    "generator",  "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore", "pntext",
    "listtext",   "filetbl",  "revtbl",    "fldinst",    "nonshppict", "bkmkstart", "bkmkend", "author",
    "operator",   "title",    "subject",   "keywords",   "comment",    "doccomm",   "company", "mmathPr",
    "pgdsctbl",   "footnote", "annotation", "shppict"};

} // namespace

// Reads the input in one pass and gathers text, character formats and paragraph formats in its own
// members; the document gets them only in Finish. The members are not reset, so an object serves
// one Run. It keeps references, so document and input must outlive it.
class TRichRtfReader {
public:
    TRichRtfReader(TRichDocument& Doc, const AnsiString& Rtf) : FDoc(Doc), FIn(Rtf) {}

    void Run() {
        FDoc.Clear();
        // This base state lies below the document's own group, which is therefore entry 2. Groups
        // are popped only while more than two entries exist, so S() always has a state to return.
        FStack.push_back(TState{});
        std::size_t Pos = 0;
        while (Pos < FIn.size()) {
            const char C = FIn[Pos];
            if (C == '{') {
                ++Pos;
                FSkip = 0;
                if (FStack.size() < MaxDepth)
                    FStack.push_back(FStack.back());
                else
                    ++FOverflow;
                FGroupStart = true;
                continue;
            }
            if (C == '}') {
                ++Pos;
                FSkip = 0;
                // Groups too deep for the stack are the innermost ones, so their closing braces
                // come first and are counted off before any state is popped.
                if (FOverflow)
                    --FOverflow;
                else if (FStack.size() > 2)
                    PopGroup();
                else
                    break; // the document's own group: its state closes the last paragraph
                FGroupStart = false;
                continue;
            }
            if (C == '\\') {
                Pos = ControlWord(Pos + 1);
                FGroupStart = false;
                continue;
            }
            ++Pos;
            FGroupStart = false;
            // Raw line breaks only lay out the file. They are dropped before the fallback count is
            // looked at, so they do not use it up.
            if (C == '\r' || C == '\n' || C == 0) continue;
            if (FSkip > 0) {
                --FSkip;
                continue;
            }
            Text(Byte(C));
        }
        // Also reached when the input ends with groups still open; whatever was read up to then is
        // kept.
        Finish();
    }

private:
    TState& S() { return FStack.back(); }

    void PopGroup() {
        // A name not ended by ';' is dropped when the whole table closes. The group of a single
        // font inherits the FontTable destination, so closing it leaves the name alone.
        const TDest Was = S().Dest;
        FStack.pop_back();
        if (Was == TDest::FontTable && S().Dest != TDest::FontTable) FFontName.clear();
    }

    // Pos is the index just after the backslash; the result is the index of the first character
    // not used up. Handles control symbols first, then words with an optional number, which go to
    // Apply.
    std::size_t ControlWord(std::size_t Pos) {
        if (Pos >= FIn.size()) return Pos;
        const char C = FIn[Pos];
        // The cast matters: the character functions are undefined for negative values, which 8-bit
        // bytes may have as plain char.
        if (!std::isalpha(static_cast<unsigned char>(C))) {
            ++Pos;
            if (C == '\'') {
                int Value = 0, Digits = 0;
                // Takes at most two digits: for e9 the value is 14 * 16 + 9 = 233. The | 0x20
                // folds capital letters to small ones.
                while (Digits < 2 && Pos < FIn.size() && std::isxdigit(static_cast<unsigned char>(FIn[Pos]))) {
                    const char H = FIn[Pos++];
                    Value = Value * 16 + (H <= '9' ? H - '0' : (H | 0x20) - 'a' + 10);
                    ++Digits;
                }
                // A hex escape counts as one fallback character, however many source characters it
                // takes.
                if (FSkip > 0)
                    --FSkip;
                else if (Digits)
                    Text(Byte(Value));
                return Pos;
            }
            if (C == '*') {
                // The group is skipped unless the next word is \pn, which Apply recognises by the
                // starred flag and turns back into a bullet definition. Inside a bullet definition
                // the destination stays as it is.
                if (FGroupStart) S().Dest = S().Dest == TDest::Bullet ? TDest::Bullet : TDest::Skip;
                // Holds until the next control word, which takes the flag and clears it.
                FStarred = true;
                return Pos;
            }
            if (FSkip > 0) {
                --FSkip;
                return Pos;
            }
            switch (C) {
            case '\\':
            case '{':
            case '}': Text(Byte(C)); break;
            case '~': Emit(0x00A0); break;
            case '_': Emit(0x2011); break;
            // A backslash before a line break acts like \par. With a CR LF pair the LF is left for
            // Run, which drops it, so only one paragraph ends.
            case '\r':
            case '\n': Paragraph(); break;
            default: break;
            }
            return Pos;
        }
        // Only the first 32 letters are kept for comparison; the loop after that passes over the
        // rest so that they do not turn into text.
        const std::size_t WordStart = Pos;
        while (Pos < FIn.size() && Pos - WordStart < 32 && std::isalpha(static_cast<unsigned char>(FIn[Pos]))) ++Pos;
        const AnsiString Word = FIn.substr(WordStart, Pos - WordStart);
        while (Pos < FIn.size() && std::isalpha(static_cast<unsigned char>(FIn[Pos]))) ++Pos;
        bool HasParam = false, Negative = false;
        long long Param = 0;
        if (Pos < FIn.size() && FIn[Pos] == '-') {
            Negative = true;
            ++Pos;
        }
        int Digits = 0;
        while (Pos < FIn.size() && std::isdigit(static_cast<unsigned char>(FIn[Pos]))) {
            // Further digits are passed over but not added, which keeps Param far from overflow.
            // 99999999999 has eleven digits, gives 9999999999 here and is then clamped to
            // 2147483647.
            if (Digits++ < 10) Param = Param * 10 + (FIn[Pos] - '0');
            HasParam = true;
            ++Pos;
        }
        if (Negative) Param = -Param;
        // One blank belongs to the control word as its delimiter; a second one is text.
        if (Pos < FIn.size() && FIn[Pos] == ' ') ++Pos;
        const Integer N = Integer(std::clamp<long long>(Param, -2147483647LL, 2147483647LL));
        const bool Starred = FStarred;
        FStarred = false;
        if (FSkip > 0 && Word != "u") {
            --FSkip;
            return Pos;
        }
        Apply(Word, HasParam, N, Starred);
        return Pos;
    }

    // The order of the tests matters: a skipped group is left first, then words that change the
    // destination are tried, then those with a meaning in the font or colour table. Only words in
    // plain text reach the formatting chain.
    void Apply(const AnsiString& W, bool HasParam, Integer N, bool Starred) {
        TState& St = S();
        // A switch without a number turns on: \b and \b1 set bold, \b0 clears it.
        const bool On = !HasParam || N != 0;
        if (St.Dest == TDest::Skip) {
            if (W == "pn" && Starred) St.Dest = TDest::Bullet;
            return;
        }
        if (W == "fonttbl") {
            St.Dest = TDest::FontTable;
            return;
        }
        // A further colour table replaces the earlier one instead of adding to it.
        if (W == "colortbl") {
            St.Dest = TDest::ColorTable;
            FColors.clear();
            FRed = FGreen = FBlue = 0;
            FColorSet = false;
            return;
        }
        if (W == "pn") {
            St.Dest = TDest::Bullet;
            return;
        }
        // Must come before the list of skipped destinations, so that nothing inside the definition
        // changes its destination.
        if (St.Dest == TDest::Bullet) {
            // Inside the bullet definition only the kind matters.
            if (W == "pnlvlblt") FPendingBullet = true;
            return;
        }
        for (const char* D : SkippedDestinations)
            if (W == D) {
                St.Dest = TDest::Skip;
                return;
            }
        if (St.Dest == TDest::FontTable) {
            // The number is kept in the reader, not in the group's state: the character set and
            // the name that follow are filed under it.
            if (W == "f") {
                FFontNumber = N;
            } else if (W == "fcharset") {
                FFonts[FFontNumber].Charset = Byte(std::clamp(N, 0, 255));
            }
            return;
        }
        if (St.Dest == TDest::ColorTable) {
            // Each part is held to one byte so that the shifts in Text cannot run into one
            // another. FColorSet tells an entry with parts, even all zero, from an empty one.
            if (W == "red") FRed = std::clamp(N, 0, 255), FColorSet = true;
            if (W == "green") FGreen = std::clamp(N, 0, 255), FColorSet = true;
            if (W == "blue") FBlue = std::clamp(N, 0, 255), FColorSet = true;
            return;
        }
        if (W == "ansicpg") {
            // Other code pages are ignored, and the system's ANSI page stays in force.
            if (N > 0 && IsSingleByteCodePage(UINT(N))) FAnsiPage = UINT(N);
        } else if (W == "deff") {
            FDefaultFont = N;
        } else if (W == "f") {
            St.Font = N;
        } else if (W == "fs") {
            St.HalfPoints = std::clamp(HasParam ? N : 24, 1, MaxFontSize);
        } else if (W == "b") {
            St.Bold = On;
        } else if (W == "i") {
            St.Italic = On;
        } else if (W == "ul") {
            St.Underline = On;
        } else if (W == "ulnone") {
            St.Underline = false;
        } else if (W == "strike") {
            St.StrikeOut = On;
        } else if (W == "protect") {
            St.Protected = On;
        } else if (W == "cf") {
            St.Color = N;
        } else if (W == "plain") {
            // Resets character formatting only; the paragraph format and the fallback count stay.
            St.Bold = St.Italic = St.Underline = St.StrikeOut = St.Protected = false;
            St.HalfPoints = 24;
            St.Font = FDefaultFont;
            St.Color = 0;
        } else if (W == "pard") {
            St.Para = TRichParaFormat{};
        } else if (W == "ql") {
            St.Para.Align = TRichAlign::Left;
        } else if (W == "qr") {
            St.Para.Align = TRichAlign::Right;
        } else if (W == "qc") {
            St.Para.Align = TRichAlign::Center;
        } else if (W == "qj") {
            St.Para.Align = TRichAlign::Justify;
        } else if (W == "fi") {
            // The limit of 31680 twips is 22 inches, at 1440 twips to the inch.
            St.Para.FirstIndent = std::clamp(N, -31680, 31680);
        } else if (W == "li") {
            St.Para.LeftIndent = std::clamp(N, -31680, 31680);
        } else if (W == "ri") {
            St.Para.RightIndent = std::clamp(N, -31680, 31680);
        } else if (W == "ls") {
            // Any list number makes a bullet, since the list tables that would tell the kind are
            // skipped.
            St.Para.Bullet = true;
        } else if (W == "par") {
            Paragraph();
        } else if (W == "line") {
            // A forced line break becomes a paragraph of its own with the same format.
            Paragraph();
        } else if (W == "tab") {
            Emit(u'\t');
        } else if (W == "uc") {
            St.Uc = std::clamp(N, 0, 16);
        } else if (W == "u") {
            // RTF writes the code as a signed 16-bit number, so upper values arrive negative:
            // -3913 + 65536 = 61623, which is 0xF0B7.
            Emit(WideChar(N < 0 ? N + 65536 : N));
            FSkip = St.Uc;
        } else {
            for (const auto& Sym : Symbols)
                if (W == Sym.Word) Emit(Sym.Char);
        }
    }

    // Sends a byte where the current group's destination wants it: into a font name, to the end of
    // a colour entry, or decoded into the text. In other destinations it is dropped.
    void Text(Byte B) {
        TState& St = S();
        switch (St.Dest) {
        case TDest::FontTable:
            if (B == ';') {
                FFonts[FFontNumber].Name = FFontName;
                FFontName.clear();
            } else if (FFontName.size() < 31) {
                FFontName += char(B);
            }
            return;
        case TDest::ColorTable:
            if (B == ';') {
                // Red is in the low byte: 255, 0, 0 gives 0x0000FF. An entry without parts, such
                // as the usual entry 0, is stored as the automatic colour 0x1FFFFFFF.
                FColors.push_back(FColorSet ? std::uint32_t(FRed | FGreen << 8 | FBlue << 16) : 0x1FFFFFFF);
                FRed = FGreen = FBlue = 0;
                FColorSet = false;
            }
            return;
        case TDest::Text: break;
        default: return;
        }
        // The font in force decides the code page, so one byte can mean different characters in
        // different runs. A font missing from the table is treated as character set 0.
        const TFontEntry* Font = FindFont(St.Font < 0 ? FDefaultFont : St.Font);
        Emit(DecodeByte(B, CodePageOf(Font ? Font->Charset : 0, FAnsiPage)));
    }

    const TFontEntry* FindFont(Integer Number) const {
        auto It = FFonts.find(Number);
        return It == FFonts.end() ? nullptr : &It->second;
    }

    // Turns font and colour numbers into names and values at the moment a character is stored, so
    // only table entries read before the text count. Colour 0 and numbers beyond the table give
    // the automatic colour.
    TRichCharFormat Current() {
        const TState& St = S();
        TRichCharFormat F;
        if (const TFontEntry* Font = FindFont(St.Font < 0 ? FDefaultFont : St.Font)) {
            if (!Font->Name.empty()) F.Name = Font->Name;
            F.Charset = Font->Charset;
        } else {
            F.Charset = 0;
        }
        F.HalfPoints = St.HalfPoints;
        F.Bold = St.Bold;
        F.Italic = St.Italic;
        F.Underline = St.Underline;
        F.StrikeOut = St.StrikeOut;
        F.Protected = St.Protected;
        F.Color = St.Color > 0 && size_t(St.Color) < FColors.size() ? FColors[size_t(St.Color)] : 0x1FFFFFFF;
        return F;
    }

    // FText and FFormats must grow together, one format for each character, since they are handed
    // over side by side.
    void Emit(WideChar C) {
        if (S().Dest != TDest::Text) return;
        // The model ends paragraphs with this character: written as a
        // byte or a code it ends one too, and its format goes with it.
        if (C == u'\r') {
            Paragraph();
            return;
        }
        FText.push_back(C);
        FFormats.push_back(Current());
        FParaOpen = true;
    }

    void Paragraph() {
        if (S().Dest != TDest::Text) return;
        // A copy, so that a bullet from \pn marks this paragraph alone, while one from \ls lives
        // in the state until \pard or the end of the group.
        TRichParaFormat P = S().Para;
        if (FPendingBullet) P.Bullet = true;
        FPendingBullet = false;
        FParaFormats.push_back(P);
        FText.push_back(u'\r');
        FFormats.push_back(Current());
        FParaOpen = false;
    }

    // Leaves one paragraph format for each paragraph. Both "a\par b\par" and "a\par b" end as two
    // paragraphs with two formats: the first loses its closing mark, the second gets the missing
    // format. Empty input gets one format.
    void Finish() {
        // The last \par closes the last paragraph rather than opening one.
        if (!FParaOpen && !FText.empty() && FText.back() == u'\r') {
            FText.pop_back();
            FFormats.pop_back();
        } else {
            TRichParaFormat P = S().Para;
            if (FPendingBullet) P.Bullet = true;
            FParaFormats.push_back(P);
        }
        // The text goes in first, because the paragraph formats are then set by index.
        FDoc.ReplaceFormatted(0, 0, FText, FFormats, false);
        for (std::size_t I = 0; I < FParaFormats.size(); ++I) FDoc.SetParaFormat(Integer(I), FParaFormats[I]);
        if (!FFormats.empty()) FDoc.SetDefaultFormat(FFormats.front());
        FDoc.ClearUndo();
    }

    // The caller owns both the document and the input.
    TRichDocument& FDoc;
    const AnsiString& FIn;
    std::vector<TState> FStack;
    // Open groups that found no room on the state stack.
    std::size_t FOverflow = 0;
    Integer FSkip = 0;
    // FParaOpen is true while characters have been stored since the last paragraph mark; Finish
    // uses it to tell a closing \par from unfinished text.
    bool FGroupStart = false, FStarred = false, FParaOpen = false, FPendingBullet = false;
    UINT FAnsiPage = GetAnsiCodePage().CodePage;
    Integer FDefaultFont = 0, FFontNumber = 0;
    AnsiString FFontName;
    std::map<Integer, TFontEntry> FFonts;
    std::vector<std::uint32_t> FColors;
    Integer FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;
    WideString FText;
    std::vector<TRichCharFormat> FFormats;
    std::vector<TRichParaFormat> FParaFormats;
};

// Leading blanks and line breaks are allowed. Empty or all-blank data, or data shorter than the
// five characters compared, gives false.
bool TRichDocument::LooksLikeRtf(const AnsiString& Data) {
    std::size_t I = Data.find_first_not_of(" \t\r\n");
    return I != AnsiString::npos && Data.compare(I, 5, "{\\rtf") == 0;
}

// Data without an RTF header is loaded as plain text, so callers may pass either kind.
void TRichDocument::LoadRtf(const AnsiString& Rtf) {
    if (!LooksLikeRtf(Rtf)) {
        LoadText(Rtf);
        return;
    }
    TRichRtfReader(*this, Rtf).Run();
}

void TRichDocument::LoadText(const AnsiString& Plain) {
    Clear();
    const WideString Text = AnsiToWide(Plain);
    WideString Clean;
    Clean.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        // Drops the CR of a CR LF pair; the LF then becomes the model's paragraph mark.
        // "a\r\nb\nc" turns into "a\rb\rc", and a lone CR stays.
        if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') continue;
        Clean.push_back(Text[I] == u'\n' ? u'\r' : Text[I]);
    }
    Replace(0, 0, Clean, FDefault, false);
}

// --- Writer ------------------------------------------------------------------

namespace {

// Writes no blank after the number. The caller must see to it before text follows, or a digit
// there would be read as part of the number.
void AppendNumber(AnsiString& Out, const char* Word, long long N) {
    Out += '\\';
    Out += Word;
    Out += std::to_string(N);
}

} // namespace

// Works in two passes: the first collects fonts and colours, the second writes the paragraphs and
// looks the numbers up again. Collecting has to come first because the tables stand ahead of the
// text that refers to them.
AnsiString TRichDocument::SaveRtf() const {
    const UINT AnsiPage = GetAnsiCodePage().CodePage;
    struct TFontKey {
        AnsiString Name;
        Byte Charset;
        bool operator==(const TFontKey&) const = default;
    };
    std::vector<TFontKey> Fonts;
    std::vector<std::uint32_t> Colors;
    auto FontIndex = [&](const TRichCharFormat& F) {
        // Character sets 0 and 1 share one entry, as CodePageOf treats them alike.
        const TFontKey Key{F.Name, Byte(F.Charset == 1 ? 0 : F.Charset)};
        auto It = std::find(Fonts.begin(), Fonts.end(), Key);
        if (It != Fonts.end()) return Integer(It - Fonts.begin());
        Fonts.push_back(Key);
        return Integer(Fonts.size() - 1);
    };
    auto ColorIndex = [&](std::uint32_t C) {
        // Colour numbers start at 1, because entry 0 of the written table is the empty, automatic
        // one.
        if (C == 0x1FFFFFFF) return 0;
        auto It = std::find(Colors.begin(), Colors.end(), C);
        if (It != Colors.end()) return Integer(It - Colors.begin()) + 1;
        Colors.push_back(C);
        return Integer(Colors.size());
    };
    // Tables first: every format in use, in order of use.
    FontIndex(FFormats.empty() ? FDefault : FTable[FFormats.front()]);
    for (std::uint16_t F : FFormats) {
        FontIndex(FTable[F]);
        ColorIndex(FTable[F].Color);
    }
    bool Bullets = false;
    for (const TPara& P : FParas) Bullets = Bullets || P.Format.Bullet;
    // The symbol font joins the table only when a bullet needs it; -1 is not written, since only
    // bullet paragraphs use the number.
    const Integer SymbolFont = Bullets ? FontIndex(TRichCharFormat{"Symbol", 2}) : -1;

    // \deff0 points at the first font collected, that of the first character, or of the default
    // format when there is no text.
    AnsiString Out = "{\\rtf1\\ansi\\ansicpg" + std::to_string(AnsiPage) + "\\deff0\\deflang1033{\\fonttbl";
    for (std::size_t I = 0; I < Fonts.size(); ++I) {
        // RTF's own characters, control and 8-bit bytes go as hex so the
        // table reads back the same name; a ';' would end it and is left out.
        AnsiString Name;
        for (char C : Fonts[I].Name) {
            const Byte B = Byte(C);
            if (B == ';') continue;
            if (B >= 0x20 && B < 0x7F && B != '\\' && B != '{' && B != '}') {
                Name += C;
            } else {
                static const char Hex[] = "0123456789abcdef";
                Name += "\\'";
                Name += Hex[B >> 4];
                Name += Hex[B & 15];
            }
        }
        Out += "{\\f" + std::to_string(I) + "\\fnil\\fcharset" + std::to_string(Fonts[I].Charset) + " " + Name +
               ";}";
    }
    Out += "}\r\n{\\colortbl ;";
    for (std::uint32_t C : Colors)
        Out += "\\red" + std::to_string(C & 0xFF) + "\\green" + std::to_string(C >> 8 & 0xFF) + "\\blue" +
               std::to_string(C >> 16 & 0xFF) + ";";
    Out += "}\r\n\\viewkind4\\uc1";

    // The format last written, or null before the first character, when every property is written
    // out. It carries over from one paragraph to the next, because \pard resets paragraph
    // properties only.
    const TRichCharFormat* Cur = nullptr;
    TRichCharFormat Empty;
    for (Integer P = 0; P < ParagraphCount(); ++P) {
        const TPara& Para = FParas[size_t(P)];
        Out += "\\pard";
        // A control word needs a blank before the text that follows it; a
        // closing brace must not have one (it would be text).
        bool Control = true;
        if (Para.Format.Bullet) {
            // The first group is the drawn bullet for programs that ignore \pn; the second is the
            // definition. On reading back, the first is skipped and \pnlvlblt in the second sets
            // the bullet.
            Out += "{\\pntext\\f" + std::to_string(SymbolFont) + "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" +
                   std::to_string(SymbolFont) + "\\pnindent0{\\pntxtb\\'B7}}";
            Control = false;
        }
        // Zero indents and left alignment need no word, since \pard has just set them.
        if (Para.Format.FirstIndent) AppendNumber(Out, "fi", Para.Format.FirstIndent), Control = true;
        if (Para.Format.LeftIndent) AppendNumber(Out, "li", Para.Format.LeftIndent), Control = true;
        if (Para.Format.RightIndent) AppendNumber(Out, "ri", Para.Format.RightIndent), Control = true;
        switch (Para.Format.Align) {
        case TRichAlign::Right: Out += "\\qr", Control = true; break;
        case TRichAlign::Center: Out += "\\qc", Control = true; break;
        case TRichAlign::Justify: Out += "\\qj", Control = true; break;
        default: break;
        }
        const Integer End = Para.Start + Para.Length;
        // The paragraph mark carries the format of the text before it.
        for (Integer I = Para.Start; I <= End; ++I) {
            const bool Mark = I == End;
            // The last paragraph has no mark of its own in the text. If it is not empty, the
            // format is already in force and \par is enough; if it is empty, the code below still
            // settles a format for it.
            if (Mark && I >= Length() && I > Para.Start) {
                Out += "\\par\r\n";
                break;
            }
            const TRichCharFormat& F =
                I < Length() ? FTable[FFormats[size_t(I)]] : (Cur ? *Cur : FDefault);
            if (!Cur || !(*Cur == F)) {
                const TRichCharFormat& Was = Cur ? *Cur : Empty;
                // Only properties that differ are written. Without a previous format the !Cur
                // tests decide first, so the values in Empty are not compared.
                if (!Cur || Was.Color != F.Color) AppendNumber(Out, "cf", ColorIndex(F.Color)), Control = true;
                if (!Cur || Was.Bold != F.Bold) Out += F.Bold ? "\\b" : "\\b0", Control = true;
                if (!Cur || Was.Italic != F.Italic) Out += F.Italic ? "\\i" : "\\i0", Control = true;
                if (!Cur || Was.Underline != F.Underline) Out += F.Underline ? "\\ul" : "\\ulnone", Control = true;
                if (!Cur || Was.StrikeOut != F.StrikeOut) Out += F.StrikeOut ? "\\strike" : "\\strike0", Control = true;
                if (!Cur || Was.Protected != F.Protected) Out += F.Protected ? "\\protect" : "\\protect0", Control = true;
                // The default character set is written (and read back) as 0.
                auto Written = [](Byte Charset) { return Charset == 1 ? 0 : Charset; };
                if (!Cur || Was.Name != F.Name || Written(Was.Charset) != Written(F.Charset))
                    AppendNumber(Out, "f", FontIndex(F)), Control = true;
                if (!Cur || Was.HalfPoints != F.HalfPoints) AppendNumber(Out, "fs", F.HalfPoints), Control = true;
                Cur = &F;
            }
            if (Mark) {
                Out += "\\par\r\n";
                break;
            }
            const WideChar C = FText[size_t(I)];
            // A tab needs no blank, because the backslash of \tab ends the word before it. In
            // front of other characters the reader takes the blank as a delimiter.
            if (Control && C != u'\t') Out += ' ';
            Control = false;
            if (C == u'\t') {
                // The blank here already closes the word, so Control can stay false.
                Out += "\\tab ";
            } else if (C == '\\' || C == '{' || C == '}') {
                Out += '\\';
                Out += char(C);
            } else if (C >= 0x20 && C < 0x80) {
                Out += char(C);
            } else {
                // Picks the page by the same rule the reader uses for the run's font, so that a
                // hex byte decodes to the same character.
                const UINT Page = CodePageOf(F.Charset, AnsiPage);
                Byte B = 0;
                const bool Fits = Page == 0 ? C < 0x100 : (IsSingleByteCodePage(Page) && WideToSingleByte(Page, C, B));
                if (Page == 0) B = Byte(C);
                static const char Hex[] = "0123456789abcdef";
                if (Fits && B >= 0x20) {
                    Out += "\\'";
                    Out += Hex[B >> 4];
                    Out += Hex[B & 15];
                } else {
                    // The reverse of the reader's step: 0xF0B7 is 61623, less 65536 gives -3913.
                    // The question mark also ends the number, so no blank is needed.
                    Out += "\\u" + std::to_string(C >= 0x8000 ? Integer(C) - 65536 : Integer(C)) + "?";
                }
            }
        }
    }
    Out += "}\r\n";
    return Out;
}
