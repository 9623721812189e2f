/*
 * Maps language driver ids and short driver names to code pages and locales, converts text between
 * code pages, and orders character keys by collation. One constant table of 256 entries answers
 * the lookups by id, name and locale; a registry, also indexed by driver id, holds the collations.
 * Both are built at first use and last as long as the process. ConvertCodePage copies printable
 * ASCII directly when a cached probe of ConvertCodePageFully allows it. The process-wide settings
 * take their defaults from the active code page and the user's locale through the same table.
 */
#include "storage/dbf/DbfLang.h"

#include "platform/os/CodePage.h"
#include "platform/os/Collation.h"
#include "platform/os/Kernel.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Indexed directly by driver id. An id the constructor does not set keeps zeros in its fields,
// which differs from id 0, whose entry carries the explicit no-locale and no-name values.
struct TLangTable {
    std::array<TLangDriverEntry, 256> Entries{};
    // NamePart is written as PackName builds it, first character in the low byte: 0x305355 is U
    // (0x55), S (0x53) and 0 (0x30), the end of "DB437US0".
    void Set(Integer Id, Integer CodePage, Cardinal Locale, Cardinal NamePart) {
        Entries[static_cast<std::size_t>(Id)] = {static_cast<Word>(CodePage), Locale, NamePart};
    }
    TLangTable() {
        // Id 0 is also what the searches return when nothing matches, so its missing name is what
        // makes LanguageDriverName answer with an empty string.
        Set(0x00, 0, 0x10000, LANG_NO_NAME);
        Set(0x01, 437, 0x0409, 0x305355);
        Set(0x02, 850, 0x0809, 0x304b55);
        Set(0x03, 1252, 0x0809, 0x304b55);
        Set(0x04, 10000, 0x0809, 0x304b55);
        Set(0x08, 865, 0x0406, 0x304144);
        Set(0x09, 437, 0x0413, 0x304c4e);
        Set(0x0A, 850, 0x0413, 0x304c4e);
        Set(0x0B, 437, 0x040B, 0x304946);
        Set(0x0C, 850, 0x040B, 0x304946);
        Set(0x0D, 437, 0x040C, 0x305246);
        Set(0x0E, 850, 0x040C, 0x305246);
        Set(0x0F, 437, 0x0407, 0x304544);
        Set(0x10, 850, 0x0407, 0x304544);
        Set(0x11, 437, 0x0410, 0x305449);
        Set(0x12, 850, 0x0410, 0x315449);
        Set(0x13, 932, 0x0411, 0x30504a);
        Set(0x14, 850, 0x040A, 0x305345);
        Set(0x15, 437, 0x041D, 0x305653);
        Set(0x16, 850, 0x041D, 0x315653);
        Set(0x17, 865, 0x0414, 0x304f4e);
        Set(0x18, 437, 0x040A, 0x315345);
        Set(0x19, 437, 0x0809, 0x304b55);
        Set(0x1A, 850, 0x0809, 0x304b55);
        Set(0x1B, 437, 0x0409, 0x305355);
        Set(0x1C, 863, 0x0C0C, 0x314643);
        Set(0x1D, 850, 0x0C0C, 0x314643);
        Set(0x1F, 852, 0x0405, 0x305a43);
        Set(0x20, 867, 0x0405, 0x305a43);
        Set(0x22, 852, 0x040E, 0x434448);
        Set(0x23, 852, 0x0415, 0x304f50);
        Set(0x24, 860, 0x0416, 0x305450);
        Set(0x25, 850, 0x0416, 0x305450);
        Set(0x26, 866, 0x0419, 0x305552);
        Set(0x37, 850, 0x0409, 0x305355);
        Set(0x4D, 936, 0x0804, 0x304e43);
        Set(0x4E, 949, 0x0412, 0x304f4b);
        Set(0x4F, 950, 0x0404, 0x305754);
        Set(0x50, 874, 0x041E, 0x304854);
        Set(0x56, 932, 0x0411, 0x31504a);
        // With locale 0 this entry is not found by a search for locale 0x0409; the name DBWINUS0
        // does lead to it, through code page 1252 and the part US0.
        Set(0x57, 1252, 0x0000, 0x305355);
        Set(0x58, 1252, 0x0809, 0x304557);
        Set(0x59, 1252, 0x040A, 0x305345);
        Set(0x5E, 437, 0x0407, 0x4544);
        Set(0x5F, 437, 0x0414, 0x4f4e);
        Set(0x60, 850, 0x0414, 0x4f4e);
        Set(0x61, 1252, 0x0407, 0x4544);
        Set(0x62, 1252, 0x0414, 0x4f4e);
        Set(0x64, 852, 0x0405, 0x305a43);
        Set(0x65, 866, 0x0419, 0x305552);
        Set(0x66, 865, 0x0414, 0x4f4e);
        Set(0x67, 861, 0x040F, 0x304349);
        Set(0x68, 895, 0x0405, 0x305a43);
        Set(0x69, 620, 0x0415, 0x314f50);
        Set(0x6A, 737, 0x0408, 0x305247);
        Set(0x6B, 857, 0x041F, 0x305254);
        Set(0x78, 950, 0x0C04, 0x304843);
        Set(0x79, 949, 0x0412, 0x304f4b);
        Set(0x7A, 936, 0x21004, 0x305343);
        Set(0x7B, 932, 0x0411, 0x30504a);
        Set(0x7C, 874, 0x041E, 0x304854);
        Set(0x7D, 1255, 0x040D, 0x574552);
        Set(0x7E, 1256, 0x0401, 0x305241);
        Set(0x85, 862, 0x040D, 0x574552);
        Set(0x86, 437, 0x0408, 0x305247);
        Set(0x87, 852, 0x041B, 0x304c53);
        Set(0x88, 857, 0x041F, 0x305254);
        Set(0x8E, 868, 0x0402, LANG_NAME_BGDB868);
        Set(0x96, 10007, 0x0419, 0x305552);
        Set(0x97, 10029, 0x0405, 0x305a43);
        Set(0x98, 10006, 0x0408, 0x305247);
        Set(0x9B, 1250, 0x0405, 0x0);
        Set(0x9C, 850, 0x0405, 0x0);
        Set(0xC8, 1250, 0x0405, 0x305a43);
        Set(0xC9, 1251, 0x0419, 0x305552);
        Set(0xCA, 1254, 0x041F, 0x305254);
        Set(0xCB, 1253, 0x0408, 0x305247);
    }
};

// The table is built on the first call, so code that runs during static initialization elsewhere
// can use it too.
const TLangTable& LangTable() {
    static const TLangTable Table;
    return Table;
}

// Characters past the fourth are dropped. A shorter part leaves the high bytes zero, so "DE" packs
// to 0x4544 and does not equal the dBase part "DE0", 0x304544.
Cardinal PackName(const AnsiString& Part) {
    Cardinal V = 0;
    for (std::size_t I = 0; I < Part.size() && I < 4; ++I)
        V |= Cardinal(static_cast<unsigned char>(Part[I])) << (8 * I);
    return V;
}

// Reverses PackName: the first zero byte ends the text, so 0x4544 gives "DE" and 0x304544 gives
// "DE0".
AnsiString UnpackName(Cardinal V) {
    AnsiString S;
    for (int I = 0; I < 4; ++I) {
        const char C = static_cast<char>((V >> (8 * I)) & 0xFF);
        if (!C) break;
        S += C;
    }
    return S;
}

Integer CodePageOfText(const AnsiString& Text) {
    if (Text == "WIN") return 1252;
    if (Text == "REW") return 1255;
    return StrToInt(Text);
}

} // namespace

const TLangDriverEntry& LangDriverEntry(Byte Id) {
    return LangTable().Entries[Id];
}

bool IsFoxProLangId(Byte Id) {
    return (Id >= 1 && Id <= 4) || Id >= 94;
}

// Scans all 256 ids and keeps the last match of each family, then prefers the family asked for and
// falls back to the other. Code page 437 with locale 0x0409 matches ids 0x01 (FoxPro) and 0x1B
// (dBase), so FoxPro selects between them. Within one family the higher id wins: 932 with 0x0411
// gives 0x56, not 0x13, for dBase. A result of 0 means no match.
Integer FindLanguageId(Integer CodePage, Cardinal Key, TLangColumn Column, bool FoxPro) {
    Integer DBase = 0, Fox = 0;
    for (Integer Id = 0; Id < 256; ++Id) {
        const TLangDriverEntry& E = LangTable().Entries[static_cast<std::size_t>(Id)];
        // A code page of 0 acts as a wildcard; LanguageIdFor relies on this for its second search.
        if (CodePage != 0 && E.CodePage != CodePage) continue;
        const bool Match = Column == lcLocale ? (E.Locale & 0xFFFF) == (Key & 0xFFFF) : E.NamePart == Key;
        if (!Match) continue;
        if (IsFoxProLangId(static_cast<Byte>(Id)))
            Fox = Id;
        else
            DBase = Id;
    }
    if (FoxPro) return Fox ? Fox : DBase;
    return DBase ? DBase : Fox;
}

// The locale matters more than the code page: when no driver has both, any driver of that locale
// is taken. Code page 1252 with locale 0x040C has no entry, so the second search returns 0x0E,
// whose own code page is 850. Callers must not assume the driver found uses the code page they
// passed.
Integer LanguageIdFor(Integer CodePage, Cardinal Locale, bool FoxPro) {
    Integer Id = FindLanguageId(CodePage, Locale, lcLocale, FoxPro);
    if (Id == 0) Id = FindLanguageId(0, Locale, lcLocale, FoxPro);
    return Id;
}

AnsiString LanguageDriverName(Integer CodePage, Cardinal Locale, bool FoxPro) {
    const Integer Id = LanguageIdFor(CodePage, Locale, FoxPro);
    const Cardinal Part = LangTable().Entries[static_cast<std::size_t>(Id)].NamePart;
    if (Part == LANG_NO_NAME) return AnsiString();
    // The name is built from the code page asked for, not from that of the driver found. For 1252
    // and locale 0x040C the driver is 0x0E, yet the dBase name comes out as "DBWINFR0".
    const AnsiString CP = CodePage == 1252 ? AnsiString("WIN") : IntToStr(CodePage);
    // FoxPro names put the language before the code page, dBase names after it: locale 0x0407 with
    // code page 437 gives "FOXDE437" or "DB437DE0".
    if (FoxPro) return "FOX" + UnpackName(Part) + CP;
    // This marker value is not packed text, so it has to be caught before UnpackName sees it.
    if (Part == LANG_NAME_BGDB868) return "BGDB868";
    return "DB" + CP + UnpackName(Part);
}

// Splits the name by fixed positions and searches the table by code page and name part. "DB437DE0"
// yields 437 and "DE0", hence id 0x0F; "FOXDE437" yields "DE" and 437, hence id 0x5E. The FOX test
// is case-sensitive, and a name without that prefix is cut up in the dBase layout whatever its
// first two characters are.
Integer LanguageIdFromName(const AnsiString& Name) {
    const bool Fox = Name.size() >= 3 && Name.compare(0, 3, "FOX") == 0;
    AnsiString CP, Key;
    if (Fox) {
        // The length tests come first because substr raises an exception when its start lies
        // beyond the end of the string.
        CP = Name.size() > 5 ? Name.substr(5, 3) : AnsiString();
        Key = Name.size() > 3 ? Name.substr(3, 2) : AnsiString();
    } else {
        CP = Name.size() > 2 ? Name.substr(2, 3) : AnsiString();
        Key = Name.size() > 5 ? Name.substr(5, 3) : AnsiString();
    }
    return FindLanguageId(CodePageOfText(CP), PackName(Key), lcName, Fox);
}

// Reads the code page out of the name alone, without the driver table, and answers 0 for a
// malformed name where LanguageIdFromName would raise. Upper-casing first lets "db437gr0" give
// 437.
Integer CodePageFromDriverName(const AnsiString& AName) {
    const AnsiString Name = UpperCase(AName);
    // Names come from files: every part is looked for only where it can be.
    auto At = [&](std::size_t Pos, const char* Text) {
        const std::size_t Len = std::strlen(Text);
        return Name.size() >= Pos + Len && Name.compare(Pos, Len, Text) == 0;
    };
    auto Number = [&](std::size_t Pos, bool MayHaveFourth) -> Integer {
        if (Name.size() < Pos + 3) return 0;
        AnsiString D = Name.substr(Pos, 3);
        // Only the dBase form may carry a fourth digit. In "DB437US0" the character after the
        // three digits is U, so the number stays 437; a digit there would become part of it.
        if (MayHaveFourth && Name.size() > Pos + 3 && Name[Pos + 3] >= '0' && Name[Pos + 3] <= '9')
            D += Name[Pos + 3];
        Integer V = 0;
        return TryStrToInt(D, V) && V > 0 ? V : 0;
    };
    if (At(0, "DB")) {
        if (At(2, "WIN")) return 1252;
        if (At(2, "HEBREW")) return 1255;
        return Number(2, true);
    }
    if (At(0, "FOX")) {
        if (At(5, "WIN")) return 1252;
        return Number(5, false);
    }
    return 0;
}

namespace {

// Control characters count as not plain, so text with tabs or line ends takes the full conversion.
// The range must stay the same as the one KeepsPlainText probes, since only those 95 characters
// are known to survive.
bool IsPlainText(const char* Text, Integer Length) {
    for (Integer I = 0; I < Length; ++I) {
        const auto C = static_cast<unsigned char>(Text[I]);
        if (C < 0x20 || C > 0x7E) return false;
    }
    return true;
}

// Whether the full conversion between two code pages gives every printable
// ASCII character back as itself; asked of the full path once per pair.
bool KeepsPlainText(Integer FromCP, Integer ToCP, Integer Ansi, Integer Oem) {
    struct TPair {
        Integer From = 0, To = 0, Ansi = 0, Oem = 0;
        bool Known = false, Keeps = false;
    };
    // Each thread remembers just its latest pair. The ANSI and OEM code pages belong to the key
    // because ConvertCodePageFully picks its route by them, so a change in either calls for a new
    // probe.
    thread_local TPair Last;
    if (!Last.Known || Last.From != FromCP || Last.To != ToCP || Last.Ansi != Ansi || Last.Oem != Oem) {
        char Plain[0x7F - 0x20];
        for (Integer I = 0; I < static_cast<Integer>(sizeof(Plain)); ++I)
            Plain[I] = static_cast<char>(0x20 + I);
        char Out[sizeof(Plain)] = {};
        const auto Size = static_cast<Integer>(sizeof(Plain));
        // The probe has to call the full conversion: ConvertCodePage would come back here before
        // Last is filled and recurse without end. A failed conversion returns 0, not 95, and is
        // remembered as not keeping the text.
        const Integer N = ConvertCodePageFully(FromCP, ToCP, Plain, Out, Size);
        Last = TPair{FromCP, ToCP, Ansi, Oem, true, N == Size && std::memcmp(Plain, Out, sizeof(Plain)) == 0};
    }
    return Last.Keeps;
}

} // namespace

Integer ConvertCodePage(Integer FromCP, Integer ToCP, const char* Source, char* Dest, Integer Length) {
    if (!Source || !Dest) return 0;
    if (Length < 0) Length = static_cast<Integer>(std::strlen(Source));
    if (Length == 0) return 0;
    // Names and numbers are mostly plain ASCII, which every code page here
    // keeps as it is: such text is copied without the conversion tables.
    if (FromCP != ToCP && IsPlainText(Source, Length) &&
        KeepsPlainText(FromCP, ToCP, static_cast<Integer>(GetACP()), static_cast<Integer>(GetOEMCP()))) {
        // memmove, because the two buffers may overlap.
        if (Source != Dest) std::memmove(Dest, Source, static_cast<std::size_t>(Length));
        return Length;
    }
    return ConvertCodePageFully(FromCP, ToCP, Source, Dest, Length);
}

// Picks the first route that applies: a plain copy for equal code pages, the system's OEM and ANSI
// calls for that pair, and otherwise a trip through UTF-16. The return value is the number of
// bytes put in Dest, with no terminating zero added beyond them; 0 also stands for a failed
// conversion.
Integer ConvertCodePageFully(Integer FromCP, Integer ToCP, const char* Source, char* Dest, Integer Length) {
    if (!Source || !Dest) return 0;
    if (Length < 0) Length = static_cast<Integer>(std::strlen(Source));
    if (Length == 0) return 0;
    const auto Ansi = static_cast<Integer>(GetACP()), Oem = static_cast<Integer>(GetOEMCP());
    if (FromCP == ToCP) {
        if (Source != Dest) std::memmove(Dest, Source, static_cast<std::size_t>(Length));
        return Length;
    }
    if (FromCP == Oem && ToCP == Ansi) {
        OemToCharBuffA(Source, Dest, static_cast<DWORD>(Length));
        return Length;
    }
    if (FromCP == Ansi && ToCP == Oem) {
        CharToOemBuffA(Source, Dest, static_cast<DWORD>(Length));
        return Length;
    }
    // Through UTF-16, sized to the text: no length limit.
    std::vector<WideChar> Wide(static_cast<std::size_t>(Length) + 1);
    // The wide buffer has one unit per source byte and one to spare, which is enough because a
    // byte of a single-byte or double-byte code page yields at most one UTF-16 unit.
    const int WideLen = MultiByteToWideChar(static_cast<UINT>(FromCP), MB_PRECOMPOSED, Source, Length,
                                            reinterpret_cast<LPWSTR>(Wide.data()), Length + 1);
    if (WideLen <= 0) return 0;
    // Two bytes for each UTF-16 unit cover double-byte code pages. The separate buffer also keeps
    // the conversion correct when Source and Dest are the same.
    std::vector<char> Out(static_cast<std::size_t>(WideLen) * 2 + 2);
    const int Got = WideCharToMultiByte(static_cast<UINT>(ToCP), 0, reinterpret_cast<LPCWSTR>(Wide.data()),
                                        WideLen, Out.data(), static_cast<int>(Out.size()), nullptr, nullptr);
    if (Got <= 0) return 0;
    // The result can be longer than the source, while Dest is only sure to hold Length bytes, so
    // the excess is cut off.
    const Integer N = std::min<Integer>(Got, Length);
    std::memcpy(Dest, Out.data(), static_cast<std::size_t>(N));
    return N;
}

// --- collations ---

namespace {

// Items hold plain pointers into the arrays owned by Tables. Several items may point at one array,
// so an entry of Tables must not be removed while an item still uses it.
struct TCollationRegistry {
    std::array<TCollation, 256> Items{};
    std::map<AnsiString, std::unique_ptr<Byte[]>> Tables; // generated weight tables by name
};

// A weight table for a code page: controls, white space, symbols, digits,
// then letters by base letter, accent and case (small before capital). The
// case-blind tables give both cases one weight.
std::unique_ptr<Byte[]> MakeWeights(Integer CodePage, bool CaseBlind) {
    using TKey = std::tuple<int, int, int, int>;
    // Each byte gets a key of class, main value, accent and case; sorting the keys gives the
    // order, and the position in that order becomes the weight.
    std::array<std::pair<TKey, int>, 256> Keys;
    const bool Single = IsSingleByteCodePage(static_cast<UINT>(CodePage));
    for (int B = 0; B < 256; ++B) {
        // In a multi-byte code page a lone byte may be only half a character, so the byte value
        // itself stands in for the character.
        const WideChar C = Single ? SingleByteToWide(static_cast<UINT>(CodePage), static_cast<Byte>(B))
                                  : static_cast<WideChar>(B);
        TKey K;
        if (B < 0x20 || B == 0x7F)
            K = {0, B, 0, 0};
        else if (CharType1(C) & C1_SPACE)
            K = {1, C, 0, 0};
        else if (C >= '0' && C <= '9')
            K = {3, C, 0, 0};
        else if (IsLetterChar(C)) {
            const WideChar Base = BaseLetterOf(C);
            const WideChar Lower = WideLowerChar(C);
            // A letter that is its own base, or differs from it only by case, has accent 0.
            // Otherwise its small form serves as the accent, so both cases of an accented letter
            // share it. Where the base is a, the order is a, A, then the accented small letter,
            // then its capital.
            const int Accent = Base == C || WideLowerChar(Base) == Lower ? 0 : Lower;
            const int Case = CaseBlind ? 0 : (Lower != C ? 1 : 0);
            K = {4, WideLowerChar(Base), Accent, Case};
        } else
            K = {2, C, 0, 0};
        Keys[static_cast<std::size_t>(B)] = {K, B};
    }
    std::stable_sort(Keys.begin(), Keys.end());
    auto Weights = std::make_unique<Byte[]>(256);
    int Rank = -1;
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        // Rank starts at -1, so the first byte gets 0. A case-sensitive table steps for every byte
        // and ends at 255, which just fits a Byte. A case-blind table steps only when the key
        // changes, so a and A receive the same weight.
        if (!CaseBlind || I == 0 || Keys[I].first != Keys[I - 1].first) ++Rank;
        Weights[static_cast<std::size_t>(Keys[I].second)] = static_cast<Byte>(Rank);
    }
    return Weights;
}

// The collations are set up once, by the initializer of the static pointer. Ids absent from the
// definitions keep null weights and an empty name, which means binary order.
TCollationRegistry& Registry() {
    static TCollationRegistry* R = [] {
        auto* Reg = new TCollationRegistry();
        for (auto& Item : Reg->Items)
            std::strcpy(Item.Name, "");
        struct TDef {
            Integer Id;
            const char* Name;
            const char* SharesTableOf; // null: own table; "" binary
        };
        static const TDef Defs[] = {
            {0x58, "DBWINWE0", nullptr},    {0x59, "DBWINES0", "DBWINWE0"}, {0x57, "DBWINUS0", ""},
            {0x0F, "DB437DE0", nullptr},    {0x18, "DB437ES1", nullptr},    {0x0B, "DB437FI0", nullptr},
            {0x0D, "DB437FR0", nullptr},    {0x86, "db437gr0", nullptr},    {0x11, "DB437IT0", "DB437FR0"},
            {0x09, "DB437NL0", "DB437FR0"}, {0x15, "DB437SV0", nullptr},    {0x19, "DB437UK0", "DB437FR0"},
            {0x1B, "DB437US0", nullptr},    {0x1D, "DB850CF0", nullptr},    {0x10, "DB850DE0", nullptr},
            {0x14, "DB850ES0", nullptr},    {0x0E, "DB850FR0", "DB850ES0"}, {0x12, "DB850IT1", "DB850ES0"},
            {0x0A, "DB850NL0", "DB850ES0"}, {0x25, "DB850PT0", nullptr},    {0x16, "DB850SV1", nullptr},
            {0x1A, "DB850UK0", "DB850ES0"}, {0x37, "DB850US0", nullptr},    {0x1F, "DB852CZ0", nullptr},
            {0x22, "db852hdc", nullptr},    {0x23, "db852po0", nullptr},    {0x87, "db852sl0", nullptr},
            {0x88, "DB857TR0", nullptr},    {0x24, "DB860PT0", nullptr},    {0x1C, "DB863CF1", nullptr},
            {0x08, "DB865DA0", nullptr},    {0x17, "DB865NO0", "DB865DA0"}, {0x26, "db866ru0", nullptr},
            {0x20, "DB867CZ0", nullptr},    {0x50, "db874th0", nullptr},    {0x13, "DB932JP0", ""},
            {0x56, "DB932JP1", nullptr},    {0x4D, "DB936CN0", nullptr},    {0x4E, "DB949KO0", "DB936CN0"},
            {0x4F, "DB950TW0", "DB936CN0"}, {0x85, "dbHebrew", nullptr},    {0x68, "FOXCZ895", nullptr},
            {0x9B, "FOXCZWIN", nullptr},    {0x5E, "FOXDE437", nullptr},    {0x61, "FOXDEWIN", nullptr},
            {0x5F, "FOXNO437", nullptr},    {0x60, "FOXNO850", nullptr},    {0x62, "FOXNOWIN", nullptr},
        };
        for (const TDef& D : Defs) {
            const AnsiString Owner = D.SharesTableOf ? AnsiString(D.SharesTableOf) : AnsiString(D.Name);
            const Byte* Table = nullptr;
            // An empty owner name leaves Table null, the mark of binary order, and no weights are
            // generated.
            if (!(D.SharesTableOf && !*D.SharesTableOf)) {
                auto It = Reg->Tables.find(Owner);
                if (It == Reg->Tables.end()) {
                    // The owner of a shared table is registered under its own id first.
                    Integer OwnerId = D.Id;
                    // The weights come from the code page of the table's owner, not of the driver
                    // sharing it, so the result does not depend on which of them is reached first.
                    for (const TDef& O : Defs)
                        if (Owner == O.Name) OwnerId = O.Id;
                    // Tables owned by a FOX name are the case-blind ones.
                    const bool Fox = Owner.compare(0, 3, "FOX") == 0;
                    Integer CP = LangDriverEntry(static_cast<Byte>(OwnerId)).CodePage;
                    // US tables keep the character codes of the ASCII range.
                    It = Reg->Tables.emplace(Owner, MakeWeights(CP, Fox)).first;
                    // All 256 weights are overwritten with the byte values, so these two sort like
                    // the binary order. They still have a table, though, so CollationAvailable
                    // asks for their locale.
                    if (Owner == "DB437US0" || Owner == "DB850US0")
                        for (int B = 0; B < 256; ++B)
                            It->second[static_cast<std::size_t>(B)] = static_cast<Byte>(B);
                }
                Table = It->second.get();
            }
            TCollation& C = Reg->Items[static_cast<std::size_t>(D.Id)];
            C.Weights = Table;
            // Name has nine bytes, zeroed beforehand, so copying at most eight leaves a
            // terminating zero.
            std::strncpy(C.Name, D.Name, 8);
        }
        return Reg;
    }();
    return *R;
}

} // namespace

// Replaces whatever the id held. Only the pointer is kept, so the caller's 256 weights must
// outlive every use of the collation; a null table selects binary order. Names are cut to eight
// characters.
bool RegisterCollation(Integer Id, const Byte* Table, const AnsiString& Name) {
    if (Id < 0 || Id > 255) return false;
    TCollation& C = Registry().Items[static_cast<std::size_t>(Id)];
    C.Weights = Table;
    std::memset(C.Name, 0, sizeof(C.Name));
    std::strncpy(C.Name, Name.c_str(), 8);
    return true;
}

// The pointer leads into the registry itself, so a later RegisterCollation for the same id shows
// through pointers already handed out.
const TCollation* CollationFor(Integer Id) {
    if (Id < 0 || Id > 255) return nullptr;
    return &Registry().Items[static_cast<std::size_t>(Id)];
}

// Answers 1 for less, 2 for equal and 3 for greater. The first unequal weight decides, so case in
// an early letter outranks any later letter: under DBWINWE0 "Ab" against "ac" gives 3, since A
// weighs more than a. When one text is the start of the other, the shorter comes first. Both
// lengths must be real byte counts.
Integer CollateCompare(const TCollation* Collation, const char* Text1, Integer Length1, const char* Text2,
                       Integer Length2) {
    const Integer N = std::min(Length1, Length2);
    const Byte* W = Collation ? Collation->Weights : nullptr;
    for (Integer I = 0; I < N; ++I) {
        Byte A = static_cast<Byte>(Text1[I]), B = static_cast<Byte>(Text2[I]);
        if (W) {
            A = W[A];
            B = W[B];
        }
        if (A != B) return A < B ? 1 : 3;
    }
    if (Length1 == Length2) return 2;
    return Length1 < Length2 ? 1 : 3;
}

// --- globals ---

TDbfGlobals::TDbfGlobals() {
    FollowUserLocale();
    char Name[32] = {};
    DWORD Size = sizeof(Name);
    // The default user name is the computer's name, cut to 15 characters as SetUserName does; if
    // the call fails it stays empty.
    if (GetComputerNameA(Name, &Size)) FUserName = AnsiString(Name).substr(0, 15);
}

// Overwrites any defaults set by hand. A dBase driver is preferred: code page 1252 with locale
// 0x0809 gives 0x58 and not the FoxPro id 0x03. If no driver has the locale, the id becomes 0, the
// entry without a code page.
void TDbfGlobals::FollowUserLocale() {
    FDefaultOpenCodePage = static_cast<Integer>(GetACP());
    FDefaultCreateLangId =
        static_cast<Byte>(LanguageIdFor(static_cast<Integer>(GetACP()), GetUserDefaultLCID(), false));
}

// Every code page the platform can convert counts as installed; asking
// about one probes that one alone.
bool TDbfGlobals::CodePageInstalled(Integer CodePage) const {
    // The sign is tested first because the cast would turn a negative number into a large unsigned
    // one.
    return CodePage > 0 && IsValidCodePage(static_cast<UINT>(CodePage));
}

// The list is a mutable cache, so this const method can fill it. The returned reference stays
// valid as long as the settings object.
const std::vector<Integer>& TDbfGlobals::GetCodePages() const {
    if (!FCodePagesListed) {
        for (UINT CP : GetSupportedCodePages())
            FCodePages.push_back(static_cast<Integer>(CP));
        FCodePagesListed = true;
    }
    return FCodePages;
}

TDbfGlobals* DbfGlobals() {
    static TDbfGlobals* Globals = new TDbfGlobals();
    return Globals;
}

// --- locales ---

namespace {

// The list being filled: the system's enumeration takes no context.
TLCIDList* FillTarget = nullptr;

// Called once for each locale. Text that is not hexadecimal is skipped with TRUE, because
// returning FALSE would stop the enumeration and lose the locales after it.
BOOL AddLocaleText(LPSTR Text) {
    // Each locale comes as hexadecimal text ("00000409").
    Cardinal Id = 0;
    for (const char* P = Text; P && *P; ++P) {
        const char C = *P;
        Integer Digit;
        if (C >= '0' && C <= '9')
            Digit = C - '0';
        else if (C >= 'a' && C <= 'f')
            Digit = C - 'a' + 10;
        else if (C >= 'A' && C <= 'F')
            Digit = C - 'A' + 10;
        else
            return TRUE;
        // Each digit moves the earlier ones up four bits: 4, 0 and 9 give 0x4, 0x40 and 0x409.
        Id = (Id << 4) | static_cast<Cardinal>(Digit);
    }
    if (FillTarget) FillTarget->Add(reinterpret_cast<Pointer>(static_cast<std::uintptr_t>(Id)));
    return TRUE;
}

} // namespace

TLCIDList::TLCIDList() {
    // The target must be set before the enumeration, which calls AddLocaleText before it returns,
    // and is cleared afterwards so that no later call can reach this list. Only one list can be
    // filled at a time.
    FillTarget = this;
    EnumSystemLocalesA(AddLocaleText, LCID_SUPPORTED);
    FillTarget = nullptr;
}

bool TLCIDList::Contains(Cardinal Locale) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if ((static_cast<Cardinal>(reinterpret_cast<std::uintptr_t>(Get(I))) & 0xFFFF) == (Locale & 0xFFFF))
            return true;
    return false;
}

TLCIDList* DbfLCIDList() {
    static TLCIDList* List = new TLCIDList();
    return List;
}

// The range check inside CollationFor has to come first: without it the cast to Byte below would
// turn 256 into driver 0.
bool CollationAvailable(Integer LangId) {
    const TCollation* Collation = CollationFor(LangId);
    if (!Collation) return false;
    if (!Collation->Weights) return true;
    const Cardinal Locale = LangDriverEntry(static_cast<Byte>(LangId)).Locale;
    // Compared in full because Contains looks at the low 16 bits only, where this value is 0.
    if (Locale == LANG_NO_LOCALE) return true;
    return DbfLCIDList()->Contains(Locale);
}
