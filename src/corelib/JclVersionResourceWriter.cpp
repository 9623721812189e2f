/*
 * Builds a version resource from the inside out as a byte string, and parses the text description
 * that supplies its data. WriteVersionResource finishes each leaf block first and hands finished
 * blocks as children to the block around them, so a length is known by the time its block is
 * closed. ReadVersionDescription fills the same data structure line by line and leaves the two
 * numeric keys to ParseVersionNumber. Numbers go out low byte first, whatever the host's byte
 * order.
 */
#include "corelib/JclVersionResourceWriter.h"

#include "corelib/JclFileVersionInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

#include <cstdlib>

namespace {

// Overwrites two bytes that must already exist in Out; it never grows the string.
void PutWord(AnsiString& Out, std::size_t At, Word W) {
    Out[At] = static_cast<char>(W & 0xFF);
    Out[At + 1] = static_cast<char>(W >> 8);
}

void AppendWord(AnsiString& Out, Word W) {
    Out += static_cast<char>(W & 0xFF);
    Out += static_cast<char>(W >> 8);
}

void AppendCardinal(AnsiString& Out, Cardinal C) {
    AppendWord(Out, static_cast<Word>(C & 0xFFFF));
    AppendWord(Out, static_cast<Word>(C >> 16));
}

// Pads relative to the start of Out. A finished child keeps its inner alignment because it is
// appended at a multiple of 4.
void Pad4(AnsiString& Out) {
    while (Out.size() % 4)
        Out += '\0';
}

void AppendWide(AnsiString& Out, const AnsiString& Text) {
    for (WideChar C : AnsiToWide(Text))
        AppendWord(Out, static_cast<Word>(C));
    AppendWord(Out, 0);
}

// One block: header, key, value and children; its length leaves out the
// padding after it. Requires: Out ends on a 4-byte boundary.
void AppendBlock(AnsiString& Out, const AnsiString& Key, Word Type, Word ValueLength, const AnsiString& Value,
                 const std::vector<AnsiString>& Children) {
    const std::size_t Start = Out.size();
    // Holds the place of the length, which is known only after the value and children are in.
    AppendWord(Out, 0);
    AppendWord(Out, ValueLength);
    AppendWord(Out, Type);
    AppendWide(Out, Key);
    Pad4(Out);
    Out += Value;
    for (const AnsiString& Child : Children) {
        Pad4(Out);
        Out += Child;
    }
    // For the Translation block: 6 header bytes and 24 for the key with its zero make 30, padding
    // gives 32, and the 4-byte value makes the stored length 36.
    PutWord(Out, Start, static_cast<Word>(Out.size() - Start));
}

} // namespace

AnsiString VersionBlock(const AnsiString& Key, Word Type, Word ValueLength, const AnsiString& Value,
                        const std::vector<AnsiString>& Children) {
    AnsiString Out;
    AppendBlock(Out, Key, Type, ValueLength, Value, Children);
    return Out;
}

AnsiString WriteVersionResource(const TVersionResourceData& Data) {
    AnsiString Fixed;
    // The order is the layout of VS_FIXEDFILEINFO: 13 values of 4 bytes, so the root block gets a
    // ValueLength of 52.
    for (Cardinal C : {VS_FFI_SIGNATURE, 0x00010000u, Data.FileVersionMS, Data.FileVersionLS,
                       Data.ProductVersionMS, Data.ProductVersionLS, Data.FileFlagsMask, Data.FileFlags,
                       Data.FileOS, Data.FileType, Data.FileSubtype, 0u, 0u})
        AppendCardinal(Fixed, C);

    std::vector<AnsiString> Entries;
    for (const auto& [Key, Value] : Data.Strings) {
        AnsiString Text;
        AppendWide(Text, Value);
        // Counts 16-bit units with the closing zero: the value "1.0" takes 8 bytes and gives 4.
        Entries.push_back(VersionBlock(Key, 1, static_cast<Word>(Text.size() / 2), Text));
    }
    // Language 0x0409 and code page 1200 (0x04B0) give the key "040904b0". The Translation pair
    // below must carry the same two numbers, since readers use it to find this table.
    AnsiString TableKey =
        Format("%.4x%.4x", {static_cast<Integer>(Data.Language), static_cast<Integer>(Data.CodePage)});
    AnsiString Table = VersionBlock(TableKey, 1, 0, AnsiString(), Entries);
    AnsiString Strings = VersionBlock("StringFileInfo", 1, 0, AnsiString(), {Table});
    AnsiString Pair;
    AppendWord(Pair, Data.Language);
    AppendWord(Pair, Data.CodePage);
    AnsiString Translation = VersionBlock("Translation", 0, 4, Pair);
    AnsiString Vars = VersionBlock("VarFileInfo", 1, 0, AnsiString(), {Translation});
    return VersionBlock("VS_VERSION_INFO", 0, static_cast<Word>(Fixed.size()), Fixed, {Strings, Vars});
}

bool ParseVersionNumber(const AnsiString& Text, Cardinal& MS, Cardinal& LS) {
    Cardinal Parts[4] = {};
    std::size_t Start = 0;
    // Start may equal the text's size, so that "1." or an empty text still yields an empty part
    // and is refused.
    for (int I = 0; I < 4 && Start <= Text.size(); ++I) {
        std::size_t Dot = Text.find('.', Start);
        AnsiString Part = Text.substr(Start, Dot == AnsiString::npos ? AnsiString::npos : Dot - Start);
        char* End = nullptr;
        unsigned long V = std::strtoul(Part.c_str(), &End, 10);
        // The empty part needs its own test: strtoul leaves End at the terminating zero there,
        // which would pass as 0.
        if (Part.empty() || *End != '\0' || V > 0xFFFF) return false;
        Parts[I] = static_cast<Cardinal>(V);
        if (Dot == AnsiString::npos) {
            Start = Text.size() + 1;
            break;
        }
        Start = Dot + 1;
        // A dot after the fourth part means a fifth one follows, as in "1.2.3.4.5".
        if (I == 3) return false;
    }
    MS = (Parts[0] << 16) | Parts[1];
    LS = (Parts[2] << 16) | Parts[3];
    return true;
}

TVersionResourceData ReadVersionDescription(const AnsiString& Text) {
    TVersionResourceData Data;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == AnsiString::npos) End = Text.size();
        AnsiString Line = Text.substr(Start, End - Start);
        // Moves on before the checks below, so that continue cannot meet the same line again.
        Start = End + 1;
        while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' '))
            Line.pop_back();
        if (Line.empty() || Line[0] == '#' || Line[0] == ';') continue;
        std::size_t Eq = Line.find('=');
        if (Eq == AnsiString::npos)
            throw EConvertError(Format("Version description line without '=': %s", {Line}));
        // Splits at the first "=", so a value may contain more of them. Blanks around it stay part
        // of key and value.
        AnsiString Key = Line.substr(0, Eq), Value = Line.substr(Eq + 1);
        bool Ok = true;
        if (Key == "FileVersionNumber")
            Ok = ParseVersionNumber(Value, Data.FileVersionMS, Data.FileVersionLS);
        else if (Key == "ProductVersionNumber")
            Ok = ParseVersionNumber(Value, Data.ProductVersionMS, Data.ProductVersionLS);
        else
            Data.Strings.emplace_back(Key, Value);
        if (!Ok) throw EConvertError(Format("'%s' is not a valid version number", {Value}));
    }
    return Data;
}
