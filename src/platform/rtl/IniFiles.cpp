// Ini text and ini files (the format is laid out in IniFiles.h).
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <cstring>

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed, count as blank and
// be stripped from the ends of non-ASCII text.
bool IsBlank(char C) {
    return static_cast<unsigned char>(C) <= ' ';
}

// Narrows the caller's range in place without copying. A range of blanks alone ends with Begin ==
// End, which ParseLine takes as an empty line.
void TrimRange(const char*& Begin, const char*& End) {
    while (Begin < End && IsBlank(*Begin))
        ++Begin;
    while (End > Begin && IsBlank(End[-1]))
        --End;
}

AnsiString Trimmed(const char* Begin, const char* End) {
    TrimRange(Begin, End);
    return AnsiString(Begin, End);
}

} // namespace

// --- TIniText ---

void TIniText::Clear() {
    FPreamble.clear();
    FSections.clear();
}

// Cuts the buffer at line ends and passes each piece to ParseLine. The length comes from Size, so
// a zero byte inside the text does not end it. A final line end adds no empty line.
void TIniText::SetText(const char* Data, size_t Size) {
    Clear();
    const char* P = Data;
    const char* End = Data + Size;
    // Byte-order marks that editors put in front (some add one to a file that
    // has one) would hide the first header.
    while (End - P >= 3 && std::memcmp(P, "\xEF\xBB\xBF", 3) == 0)
        P += 3;
    while (P < End) {
        const char* LineEnd = P;
        while (LineEnd < End && *LineEnd != '\r' && *LineEnd != '\n')
            ++LineEnd;
        ParseLine(P, LineEnd);
        if (LineEnd == End) break;
        P = LineEnd + 1;
        // CR LF is one line end: "A\r\nB" gives two lines. Without this step the LF would add an
        // empty line, which the kept layout would store and write back.
        if (*LineEnd == '\r' && P < End && *P == '\n') ++P;
    }
}

void TIniText::AddLine(const AnsiString& Line) {
    ParseLine(Line.data(), Line.data() + Line.size());
}

// Files the line under the section opened last, so lines must arrive in text order. A header is
// tried before "=": "[a]=[b]" opens a section named "a]=[b", while "[a]=b" is a value with the key
// "[a]".
void TIniText::ParseLine(const char* Begin, const char* End) {
    const char* B = Begin;
    const char* E = End;
    TrimRange(B, E);
    // Points into FSections, so it can go stale when a section is added; the header branch below
    // returns right after its push_back and does not use it again.
    std::vector<TIniLine>* Target = FSections.empty() ? &FPreamble : &FSections.back().Lines;
    if (B == E || *B == ';') {
        if (FKeepLayout) {
            TIniLine L;
            L.Kind = TIniLine::lkLayout;
            L.Raw.assign(Begin, End);
            Target->push_back(std::move(L));
        }
        return;
    }
    if (*B == '[' && E[-1] == ']' && E - B >= 2) {
        TIniSection S;
        S.Name = Trimmed(B + 1, E - 1);
        if (FKeepLayout) S.Raw.assign(Begin, End);
        FSections.push_back(std::move(S));
        return;
    }
    if (FSections.empty() && !FKeepLayout) return; // before the first section
    TIniLine L;
    // The first "=" splits and later ones belong to the value: "Path = a=b" gives the key "Path"
    // and the value "a=b", and "=x" gives an empty key.
    const char* Eq = static_cast<const char*>(std::memchr(B, '=', static_cast<size_t>(E - B)));
    if (Eq) {
        L.Kind = TIniLine::lkValue;
        L.Key = Trimmed(B, Eq);
        L.Value = Trimmed(Eq + 1, E);
    } else {
        L.Kind = TIniLine::lkText;
        L.Value.assign(B, E);
    }
    if (FKeepLayout) {
        L.Raw.assign(Begin, End);
        if (FSections.empty()) L.Kind = TIniLine::lkLayout; // never a value outside a section
    }
    Target->push_back(std::move(L));
}

// Raw wins while it is filled, so untouched lines come out as read. A changed or new line has an
// empty Raw and is built from its parts; a kept empty line has an empty Raw too, and its empty
// Value gives the same result.
std::vector<AnsiString> TIniText::GetLines() const {
    std::vector<AnsiString> Lines;
    auto Put = [&](const TIniLine& L) { Lines.push_back(FKeepLayout && !L.Raw.empty() ? L.Raw : L.Text()); };
    for (const TIniLine& L : FPreamble)
        Put(L);
    for (const TIniSection& S : FSections) {
        Lines.push_back(FKeepLayout && !S.Raw.empty() ? S.Raw : "[" + S.Name + "]");
        for (const TIniLine& L : S.Lines)
            Put(L);
        // With the layout kept, separating empty lines are stored lines already; adding one here
        // would make the text grow on each load and save.
        if (!FKeepLayout) Lines.push_back(AnsiString());
    }
    return Lines;
}

AnsiString TIniText::GetText() const {
    AnsiString Result;
    for (const AnsiString& Line : GetLines()) {
        Result += Line;
        Result += "\r\n";
    }
    return Result;
}

Integer TIniText::IndexOfSection(const AnsiString& Section) const {
    for (size_t I = 0; I < FSections.size(); ++I)
        if (AnsiSameText(FSections[I].Name, Section)) return static_cast<Integer>(I);
    return -1;
}

// Returns a position in S.Lines that counts comments and text lines too, so callers can index or
// erase with it directly. Lines without "=" are skipped, as they have no key.
Integer TIniText::FindKey(const TIniSection& S, const AnsiString& Key) const {
    for (size_t I = 0; I < S.Lines.size(); ++I)
        if (S.Lines[I].Kind == TIniLine::lkValue && AnsiSameText(S.Lines[I].Key, Key))
            return static_cast<Integer>(I);
    return -1;
}

// Value is left alone when nothing is found, so test the result before using it.
bool TIniText::FindValue(const AnsiString& Section, const AnsiString& Key, AnsiString& Value) const {
    Integer S = IndexOfSection(Section);
    if (S < 0) return false;
    Integer K = FindKey(FSections[S], Key);
    if (K < 0) return false;
    Value = FSections[S].Lines[K].Value;
    return true;
}

bool TIniText::ValueExists(const AnsiString& Section, const AnsiString& Key) const {
    Integer S = IndexOfSection(Section);
    return S >= 0 && FindKey(FSections[S], Key) >= 0;
}

void TIniText::AddSection(const AnsiString& Section) {
    if (IndexOfSection(Section) >= 0) return;
    if (FKeepLayout) {
        // Set the new section off by an empty line, unless the text ends with one.
        std::vector<TIniLine>& Last = FSections.empty() ? FPreamble : FSections.back().Lines;
        bool Empty = FSections.empty() && FPreamble.empty();
        bool EndsBlank = !Last.empty() && Last.back().Kind == TIniLine::lkLayout &&
                         Last.back().Raw.find_first_not_of(" \t\r\n\f\v") == AnsiString::npos;
        if (!Empty && !EndsBlank) {
            TIniLine Blank;
            // Raw and Value stay empty, so this prints as an empty line. It belongs to the section
            // before, and goes when that one is erased.
            Blank.Kind = TIniLine::lkLayout;
            Last.push_back(Blank);
        }
    }
    TIniSection S;
    S.Name = Section;
    FSections.push_back(std::move(S));
}

void TIniText::WriteValue(const AnsiString& Section, const AnsiString& Key, const AnsiString& Value) {
    Integer S = IndexOfSection(Section);
    if (S < 0) {
        AddSection(Section);
        S = static_cast<Integer>(FSections.size()) - 1;
    }
    TIniSection& Sec = FSections[S];
    Integer K = FindKey(Sec, Key);
    if (K >= 0) {
        TIniLine& L = Sec.Lines[K];
        // FindKey ignores case but this test does not: writing "name" over "Name=1" changes the
        // spelling of the key even when the value is the same.
        if (L.Key == Key && L.Value == Value) return; // unchanged: keep the line as it stands
        L.Key = Key;
        L.Value = Value;
        // GetLines prefers Raw, so leaving it filled would write the old text back.
        L.Raw.clear();
        return;
    }
    TIniLine L;
    L.Kind = TIniLine::lkValue;
    L.Key = Key;
    L.Value = Value;
    // Without the kept layout the line simply goes to the end. With it, the lines "A=1", "; note"
    // and an empty one start At at 3 and bring it down to 1, so the new key lands between "A=1"
    // and "; note". In a section of comments alone At reaches 0, right under the header.
    size_t At = Sec.Lines.size();
    if (FKeepLayout) {
        // After the last line that holds something, before trailing comments and empty lines.
        while (At > 0 && Sec.Lines[At - 1].Kind == TIniLine::lkLayout)
            --At;
    }
    Sec.Lines.insert(Sec.Lines.begin() + static_cast<std::ptrdiff_t>(At), std::move(L));
}

// Removes the first match. A second line with the same key stays and is what FindValue returns
// from then on.
bool TIniText::DeleteKey(const AnsiString& Section, const AnsiString& Key) {
    Integer S = IndexOfSection(Section);
    if (S < 0) return false;
    Integer K = FindKey(FSections[S], Key);
    if (K < 0) return false;
    FSections[S].Lines.erase(FSections[S].Lines.begin() + K);
    return true;
}

bool TIniText::EraseSection(const AnsiString& Section) {
    Integer S = IndexOfSection(Section);
    if (S < 0) return false;
    FSections.erase(FSections.begin() + S);
    return true;
}

std::vector<AnsiString> TIniText::SectionNames() const {
    std::vector<AnsiString> Names;
    Names.reserve(FSections.size());
    for (const TIniSection& S : FSections)
        Names.push_back(S.Name);
    return Names;
}

// A missing section and an empty one both give an empty list. SectionLines skips the same lines,
// so a position means the same line in both lists.
std::vector<AnsiString> TIniText::SectionKeys(const AnsiString& Section) const {
    std::vector<AnsiString> Keys;
    Integer S = IndexOfSection(Section);
    if (S < 0) return Keys;
    for (const TIniLine& L : FSections[S].Lines)
        if (L.Kind != TIniLine::lkLayout) Keys.push_back(L.Kind == TIniLine::lkValue ? L.Key : AnsiString());
    return Keys;
}

std::vector<AnsiString> TIniText::SectionLines(const AnsiString& Section) const {
    std::vector<AnsiString> Lines;
    Integer S = IndexOfSection(Section);
    if (S < 0) return Lines;
    for (const TIniLine& L : FSections[S].Lines)
        if (L.Kind != TIniLine::lkLayout) Lines.push_back(L.Text());
    return Lines;
}

// --- TCustomIniFile ---

bool TCustomIniFile::SectionExists(const AnsiString& Section) {
    // Without a cheaper way, a section exists when it lists a key.
    TStringList* List = new TStringList();
    ScopeGuard Freed([List] { List->Free(); });
    ReadSection(Section, List);
    return List->GetCount() > 0;
}

bool TCustomIniFile::ValueExists(const AnsiString& Section, const AnsiString& Ident) {
    TStringList* List = new TStringList();
    ScopeGuard Freed([List] { List->Free(); });
    ReadSection(Section, List);
    return List->IndexOf(Ident) >= 0;
}

// An absent key reads as empty text, which does not convert and so gives Default. The "0x" prefix
// becomes "$", the hex mark StrToIntDef knows: "0x1F" turns into "$1F" and reads as 31.
Integer TCustomIniFile::ReadInteger(const AnsiString& Section, const AnsiString& Ident, Integer Default) {
    AnsiString S = ReadString(Section, Ident, AnsiString());
    if (S.size() > 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) S = "$" + S.substr(2);
    return StrToIntDef(S, Default);
}

void TCustomIniFile::WriteInteger(const AnsiString& Section, const AnsiString& Ident, Integer Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

// Default travels through ReadInteger as 1 or 0, so a text that is no number, such as "yes", gives
// Default, while "2" or "-1" gives true.
bool TCustomIniFile::ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const AnsiString& Section, const AnsiString& Name, double Default) {
    AnsiString S = ReadString(Section, Name, AnsiString());
    Extended Value;
    if (!S.empty() && TryStrToFloat(S, Value)) return static_cast<double>(Value);
    return Default;
}

void TCustomIniFile::WriteFloat(const AnsiString& Section, const AnsiString& Name, double Value) {
    WriteString(Section, Name, FloatToStr(Value));
}

namespace {

// An empty or unparsable stored text gives the caller's default.
TDateTime ParsedOr(const AnsiString& S, TDateTime Default, bool (*TryParse)(const AnsiString&, TDateTime&)) {
    TDateTime Value;
    return !S.empty() && TryParse(S, Value) ? Value : Default;
}

} // namespace

// Passing empty text as the string default lets a missing key and an empty value take the same way
// to Default in ParsedOr; ReadDateTime and ReadTime do likewise.
TDateTime TCustomIniFile::ReadDate(const AnsiString& Section, const AnsiString& Name, TDateTime Default) {
    return ParsedOr(ReadString(Section, Name, AnsiString()), Default, TryStrToDate);
}

void TCustomIniFile::WriteDate(const AnsiString& Section, const AnsiString& Name, TDateTime Value) {
    WriteString(Section, Name, DateToStr(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const AnsiString& Section, const AnsiString& Name, TDateTime Default) {
    return ParsedOr(ReadString(Section, Name, AnsiString()), Default, TryStrToDateTime);
}

void TCustomIniFile::WriteDateTime(const AnsiString& Section, const AnsiString& Name, TDateTime Value) {
    WriteString(Section, Name, DateTimeToStr(Value));
}

TDateTime TCustomIniFile::ReadTime(const AnsiString& Section, const AnsiString& Name, TDateTime Default) {
    return ParsedOr(ReadString(Section, Name, AnsiString()), Default, TryStrToTime);
}

void TCustomIniFile::WriteTime(const AnsiString& Section, const AnsiString& Name, TDateTime Value) {
    WriteString(Section, Name, TimeToStr(Value));
}

Integer TCustomIniFile::ReadBinaryStream(const AnsiString& Section, const AnsiString& Name, TStream* Value) {
    AnsiString Text = ReadString(Section, Name, AnsiString());
    AnsiString Bytes;
    Bytes.reserve(Text.size() / 2);
    // Testing I + 1 keeps the pair inside the text and also holds for empty text, where size() - 1
    // would wrap around. An odd last digit is dropped: "4A6" gives one byte, 4 * 16 + 10 = 74.
    for (size_t I = 0; I + 1 < Text.size(); I += 2) {
        int Hi = HexDigitValue(Text[I]), Lo = HexDigitValue(Text[I + 1]);
        if (Hi < 0 || Lo < 0) break;
        Bytes.push_back(static_cast<char>(Hi * 16 + Lo));
    }
    if (!Bytes.empty()) Value->WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    return static_cast<Integer>(Bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const AnsiString& Section, const AnsiString& Name, TStream* Value) {
    static const char Digits[] = "0123456789ABCDEF";
    AnsiString Text;
    Byte Buffer[4096];
    for (;;) {
        LongInt N = Value->Read(Buffer, sizeof(Buffer));
        if (N <= 0) break;
        for (LongInt I = 0; I < N; ++I) {
            // High half first, as ReadBinaryStream expects: byte 74 splits into 4 and 10, written
            // "4A".
            Text.push_back(Digits[Buffer[I] >> 4]);
            Text.push_back(Digits[Buffer[I] & 15]);
        }
    }
    WriteString(Section, Name, Text);
}

// --- TMemIniFile ---

TMemIniFile::TMemIniFile(const AnsiString& AFileName) : TCustomIniFile(AFileName) {
    LoadValues();
}

void TMemIniFile::LoadValues() {
    // Reset first, so a failure under an earlier file name does not block UpdateFile after a
    // reload.
    FUnreadable = false;
    FIni.Clear();
    if (FFileName.empty() || !FileExists(FFileName)) return;
    try {
        FIni.SetText(LoadFileText(FFileName, MaxIniFileSize));
    } catch (const EStreamError&) {
        // FIni was cleared above and stays empty; the flag stops UpdateFile from saving that
        // emptiness over the file.
        FUnreadable = true;
    }
}

bool TMemIniFile::SectionExists(const AnsiString& Section) {
    return FIni.SectionExists(Section);
}

AnsiString TMemIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident,
                                   const AnsiString& Default) {
    AnsiString Value;
    return FIni.FindValue(Section, Ident, Value) ? Value : Default;
}

void TMemIniFile::WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
    FIni.WriteValue(Section, Ident, Value);
}

void TMemIniFile::ReadSection(const AnsiString& Section, TStrings* Strings) {
    FillStrings(Strings, FIni.SectionKeys(Section));
}

void TMemIniFile::ReadSections(TStrings* Strings) {
    FillStrings(Strings, FIni.SectionNames());
}

void TMemIniFile::ReadSectionValues(const AnsiString& Section, TStrings* Strings) {
    FillStrings(Strings, FIni.SectionLines(Section));
}

void TMemIniFile::EraseSection(const AnsiString& Section) {
    FIni.EraseSection(Section);
}

void TMemIniFile::DeleteKey(const AnsiString& Section, const AnsiString& Ident) {
    FIni.DeleteKey(Section, Ident);
}

void TMemIniFile::UpdateFile() {
    if (FUnreadable) throw EIniFileException("Unable to write to %s", {ShownFileName(FFileName)});
    SaveFileAtomically(FFileName, FIni.GetText());
}

bool TMemIniFile::ValueExists(const AnsiString& Section, const AnsiString& Ident) {
    return FIni.ValueExists(Section, Ident);
}

// With Reload, changes not yet written by UpdateFile are lost, as LoadValues clears the content
// first. Without it, no file is touched until UpdateFile.
void TMemIniFile::Rename(const AnsiString& AFileName, bool Reload) {
    FFileName = AFileName;
    // Kept without a reload, the content goes to the new file.
    if (Reload)
        LoadValues();
    else
        FUnreadable = false;
}

void TMemIniFile::GetStrings(TStrings* List) {
    FillStrings(List, FIni.GetLines());
}

// Each string is parsed as one line, so a header must come before its keys; lines ahead of the
// first header are dropped. FUnreadable is not touched, so after a failed load UpdateFile still
// refuses.
void TMemIniFile::SetStrings(TStrings* List) {
    FIni.Clear();
    for (Integer I = 0; I < List->GetCount(); ++I)
        FIni.AddLine(List->Get(I));
}

// --- TIniFile ---

TIniText TIniFile::Load(bool ForWrite) const {
    TIniText Ini(true);
    // A missing file is no failure for a write either: the caller changes the empty text and Save
    // creates the file.
    if (FFileName.empty() || !FileExists(FFileName)) return Ini;
    try {
        Ini.SetText(LoadFileText(FFileName, MaxIniFileSize));
    } catch (const EStreamError& E) {
        // A file that cannot be read reads as empty; but writing it would
        // lose what it holds, so a write fails instead.
        if (ForWrite) {
            EIniFileException Refused("Unable to write to %s", {ShownFileName(FFileName)});
            Refused.ErrorCode = E.ErrorCode;
            throw Refused;
        }
        Ini.Clear();
    }
    return Ini;
}

// Turns stream errors into the same EIniFileException that Load raises, so callers see one kind of
// failure whether reading or replacing the file went wrong.
void TIniFile::Save(const TIniText& Ini) {
    try {
        SaveFileAtomically(FFileName, Ini.GetText());
    } catch (const EStreamError& E) {
        EIniFileException Refused("Unable to write to %s", {ShownFileName(FFileName)});
        Refused.ErrorCode = E.ErrorCode;
        throw Refused;
    }
}

// Each query parses the whole file anew, so reading many keys costs one load per key; TMemIniFile
// loads once.
bool TIniFile::SectionExists(const AnsiString& Section) {
    return Load(false).SectionExists(Section);
}

bool TIniFile::ValueExists(const AnsiString& Section, const AnsiString& Ident) {
    return Load(false).ValueExists(Section, Ident);
}

AnsiString TIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident,
                                const AnsiString& Default) {
    AnsiString Value;
    return Load(false).FindValue(Section, Ident, Value) ? Value : Default;
}

void TIniFile::WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
    TIniText Ini = Load(true);
    AnsiString Old;
    bool Had = Ini.FindValue(Section, Ident, Old);
    Ini.WriteValue(Section, Ident, Value);
    // An equal value causes no disk write, even if Ident is spelled in another case. The
    // FileExists test covers a file that went away after Load.
    if (!Had || Old != Value || !FileExists(FFileName)) Save(Ini);
}

void TIniFile::ReadSection(const AnsiString& Section, TStrings* Strings) {
    FillStrings(Strings, Load(false).SectionKeys(Section));
}

void TIniFile::ReadSections(TStrings* Strings) {
    FillStrings(Strings, Load(false).SectionNames());
}

void TIniFile::ReadSectionValues(const AnsiString& Section, TStrings* Strings) {
    FillStrings(Strings, Load(false).SectionLines(Section));
}

// Load(true) throws on an unreadable file before anything changes. Save is skipped when no section
// matched, so the file is not rewritten for nothing.
void TIniFile::EraseSection(const AnsiString& Section) {
    TIniText Ini = Load(true);
    if (Ini.EraseSection(Section)) Save(Ini);
}

// A key that is not found leaves the file unwritten, as in EraseSection.
void TIniFile::DeleteKey(const AnsiString& Section, const AnsiString& Ident) {
    TIniText Ini = Load(true);
    if (Ini.DeleteKey(Section, Ident)) Save(Ini);
}
