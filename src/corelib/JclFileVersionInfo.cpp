/*
 * Reads a version resource as a tree of length-prefixed blocks and turns its strings into
 * "key=value" lists. The bytes come from the running program's own resource or, through
 * FromResource, from the caller. ParseVersionResource checks the root and its fixed part, then
 * walks the children: string tables fill FLanguages and FItemList, and translations fill
 * FTranslations. Last, the entries of the table chosen by FLanguageIndex are copied to
 * FLanguageItems, which GetKeyValue searches. Malformed data found on the way ends in one
 * exception.
 */
#include "corelib/JclFileVersionInfo.h"

#include "corelib/JclErrors.h"
#include "corelib/JclFileUtils.h"
#include "corelib/JclResources.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"

#include <cstdint>
#include <cstring>

// GetKeyValue selects by position, so reordering the names changes what its callers get. Slot 0 is
// blank because indexes below 1 are refused there.
const char* const VersionKeyNames[13] = {"",
                                         "Comments",
                                         "CompanyName",
                                         "FileDescription",
                                         "FileVersion",
                                         "InternalName",
                                         "LegalCopyright",
                                         "LegalTradeMarks",
                                         "OriginalFilename",
                                         "ProductName",
                                         "ProductVersion",
                                         "SpecialBuild",
                                         "PrivateBuild"};

namespace {

// One block of the resource: its bytes run from Start to End, its value
// from ValueStart (value length in the block's own unit).
struct TBlock {
    std::size_t Start = 0;
    // One past the last byte, without the padding that may follow the block.
    std::size_t End = 0;
    Word ValueLength = 0;
    // 1 is text, 0 is binary. Narrow blocks have no type field and count as text.
    Word Type = 1;
    AnsiString Key;
    std::size_t ValueStart = 0;
};

// Rounds an offset up to a multiple of 4: 5 gives 8, and 8 stays 8.
std::size_t Align4(std::size_t P) {
    return (P + 3) & ~static_cast<std::size_t>(3);
}

// Keeps a reference to the raw bytes, which must outlive the reader. The accessors check no
// bounds, so a block has to pass ReadHeader, and its value ValueFits, before its bytes are read.
class TResourceReader {
public:
    // The word at offset 4 tells the two layouts apart. In a wide block it is the type, 0 or 1; in
    // a narrow one the key starts there, and "VS" reads as 0x5356.
    explicit TResourceReader(const AnsiString& Raw) : FRaw(Raw), Wide(Raw.size() >= 6 && WordAt(4) < 2) {}

    Byte ByteAt(std::size_t P) const { return static_cast<Byte>(FRaw[P]); }
    Word WordAt(std::size_t P) const {
        return static_cast<Word>(static_cast<Byte>(FRaw[P]) | (static_cast<Byte>(FRaw[P + 1]) << 8));
    }
    Cardinal CardinalAt(std::size_t P) const {
        return static_cast<Cardinal>(WordAt(P)) | (static_cast<Cardinal>(WordAt(P + 2)) << 16);
    }

    // The header of the block at P, which must end by Limit.
    bool ReadHeader(std::size_t P, std::size_t Limit, TBlock& B) const {
        if (Limit > FRaw.size()) Limit = FRaw.size();
        if (P + 4 > Limit) return false;
        Word Length = WordAt(P);
        // A zero length is refused because a walker that steps to the block's end would stay at
        // the same offset forever.
        if (Length == 0 || P + Length > Limit) return false;
        B.Start = P;
        B.End = P + Length;
        B.ValueLength = WordAt(P + 2);
        std::size_t Q = P + 4;
        if (Wide) {
            if (Q + 2 > B.End) return false;
            B.Type = WordAt(Q);
            Q += 2;
            WideString Key;
            // Each unit is checked against the block's end before it is read, so a key without its
            // terminating zero fails instead of running into the next block.
            for (;; Q += 2) {
                if (Q + 2 > B.End) return false;
                Word C = WordAt(Q);
                if (C == 0) break;
                Key += static_cast<WideChar>(C);
            }
            Q += 2;
            B.Key = WideToAnsi(Key);
        } else {
            B.Type = 1;
            const char* Begin = FRaw.data() + Q;
            const void* Nul = std::memchr(Begin, 0, B.End - Q);
            if (!Nul) return false;
            B.Key.assign(Begin, static_cast<const char*>(Nul));
            Q += B.Key.size() + 1;
        }
        // For a wide root at 0 with the key "VS_VERSION_INFO", 6 header bytes, 30 key bytes and 2
        // for the zero give 38, so the value starts at 40.
        B.ValueStart = Align4(Q);
        return true;
    }

    // The value's size in bytes.
    std::size_t ValueBytes(const TBlock& B) const {
        // Text in a wide resource is counted in 16-bit units, so a length of 5 covers 10 bytes;
        // other values are counted in bytes.
        return Wide && B.Type == 1 ? static_cast<std::size_t>(B.ValueLength) * 2 : B.ValueLength;
    }
    bool ValueFits(const TBlock& B) const { return B.ValueStart + ValueBytes(B) <= B.End; }

    // Chars is an upper bound: the text stops at the first zero, which drops a terminator counted
    // in the value's length.
    AnsiString WideText(std::size_t P, std::size_t Chars) const {
        WideString W;
        for (std::size_t I = 0; I < Chars; ++I) {
            Word C = WordAt(P + 2 * I);
            if (C == 0) break;
            W += static_cast<WideChar>(C);
        }
        return WideToAnsi(W);
    }

    AnsiString Bytes(std::size_t P, std::size_t N) const { return FRaw.substr(P, N); }

private:
    // Declared ahead of Wide because members are initialized in declaration order and Wide's
    // initializer reads through this reference.
    const AnsiString& FRaw;

public:
    const bool Wide;
};

// One bad digit makes the whole result 0. Callers pass four digits, so the value stays within
// 0xFFFF.
Integer HexOrZero(const AnsiString& Digits) {
    Integer Value = 0;
    for (char C : Digits) {
        int D = C >= '0' && C <= '9'   ? C - '0'
                : C >= 'A' && C <= 'F' ? C - 'A' + 10
                : C >= 'a' && C <= 'f' ? C - 'a' + 10
                                       : -1;
        if (D < 0) return 0;
        Value = Value * 16 + D;
    }
    return Value;
}

// The table key without "0x" and anything that is not a hexadecimal digit.
AnsiString CleanTableKey(AnsiString Key) {
    // The prefix goes first, since its "0" would otherwise survive as a digit: "0x040904E4"
    // becomes "040904E4". Each search starts over, so a "0x" formed by a removal goes too.
    for (std::size_t P; (P = Key.find("0x")) != AnsiString::npos;)
        Key.erase(P, 2);
    AnsiString Digits;
    for (char C : Key)
        if ((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f')) Digits += C;
    return Digits;
}

// The text of one string-table entry; false for a value type that is
// neither binary (0) nor text (1).
bool ReadEntryValue(const TResourceReader& R, const TBlock& Entry, AnsiString& Value) {
    Value.clear();
    if (Entry.Type == 0) {
        if (Entry.ValueLength >= 1 && Entry.ValueLength <= 4) {
            // Only the value's own bytes: a short value is not read as four.
            Cardinal Number = 0;
            for (Word I = 0; I < Entry.ValueLength; ++I)
                Number |= static_cast<Cardinal>(R.ByteAt(Entry.ValueStart + I)) << (8 * I);
            // The bytes are little-endian and each gives two digits: 34 12 becomes "$1234".
            Value = Format("$%.*x", {2 * Entry.ValueLength, Number});
        } else if (Entry.ValueLength > 4 && R.Wide) {
            // A longer binary value in a wide resource is taken as text, its byte length halved to
            // units. In a narrow resource it stays empty.
            Value = R.WideText(Entry.ValueStart, Entry.ValueLength / 2);
        }
        return true;
    }
    if (Entry.Type != 1) return false;
    if (Entry.ValueLength == 0) return true;
    if (R.Wide) {
        Value = R.WideText(Entry.ValueStart, Entry.ValueLength);
    } else {
        // The length may include the terminator, so the text is cut at the first NUL, or kept
        // whole when there is none.
        Value = R.Bytes(Entry.ValueStart, Entry.ValueLength);
        Value = Value.substr(0, Value.find('\0'));
    }
    return true;
}

// The string tables from Begin to End: each table's language (low word)
// and code page (high word) into Languages, each entry "key=value" with
// the table's index into Items. False for a malformed table.
bool ReadStringFileInfo(const TResourceReader& R, std::size_t Begin, std::size_t End, Integer& Table,
                        std::vector<Cardinal>& Languages, TStrings* Items) {
    // Table is the caller's counter and runs on across calls, so an entry's index matches its
    // table's position in Languages even with several StringFileInfo blocks.
    for (std::size_t Q = Begin; Q < End; ++Table) {
        TBlock T;
        if (!R.ReadHeader(Q, End, T)) return false;
        AnsiString Digits = CleanTableKey(T.Key);
        // A table has no value of its own, and its key must hold four digits of language and four
        // of code page.
        if (T.ValueLength != 0 || Digits.size() != 8) return false;
        Cardinal Language = static_cast<Cardinal>(HexOrZero(Digits.substr(0, 4)));
        Cardinal CodePage = static_cast<Cardinal>(HexOrZero(Digits.substr(4, 4)));
        // "040904E4" gives language 0x0409 and code page 0x04E4, packed as 0x04E40409.
        Languages.push_back(Language | (CodePage << 16));
        for (std::size_t E = T.ValueStart; E < T.End;) {
            TBlock Entry;
            AnsiString Value;
            if (!R.ReadHeader(E, T.End, Entry) || !R.ValueFits(Entry) || !ReadEntryValue(R, Entry, Value))
                return false;
            // The object slot carries the table index as a number, so it must not be dereferenced
            // or freed.
            Items->AddObject(Format("%s=%s", {Entry.Key, Value}),
                             reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Table)));
            // Rounding up can step past the table's end after its last entry, which is why the
            // loop tests for less than, not for equality.
            E = Align4(Entry.End);
        }
        Q = Align4(T.End);
    }
    return true;
}

// The "Translation" values from Begin to End. False for a malformed block.
bool ReadVarFileInfo(const TResourceReader& R, std::size_t Begin, std::size_t End,
                     std::vector<Cardinal>& Translations) {
    // A block without children is valid and adds nothing.
    if (Begin >= End) return true;
    TBlock T;
    if (!R.ReadHeader(Begin, End, T) || !R.ValueFits(T)) return false;
    // Each translation takes four bytes and a shorter remainder is ignored: a length of 10 gives
    // two. A block with another key is accepted and skipped.
    if (T.Key == "Translation")
        for (std::size_t I = 0; I < T.ValueLength / 4u; ++I)
            Translations.push_back(R.CardinalAt(T.ValueStart + 4 * I));
    return true;
}

TVersionFileFlags FileFlagsOf(const VS_FIXEDFILEINFO& Fixed) {
    // A flag counts only when the mask marks its bit as valid.
    const Cardinal Flags = Fixed.dwFileFlags & Fixed.dwFileFlagsMask;
    const std::pair<Cardinal, TVersionFileFlag> FlagBits[] = {{VS_FF_DEBUG, vfDebug},
                                                              {VS_FF_INFOINFERRED, vfInfoInferred},
                                                              {VS_FF_PATCHED, vfPatched},
                                                              {VS_FF_PRERELEASE, vfPreRelease},
                                                              {VS_FF_PRIVATEBUILD, vfPrivateBuild},
                                                              {VS_FF_SPECIALBUILD, vfSpecialBuild}};
    TVersionFileFlags Result;
    for (const auto& [Bit, Flag] : FlagBits)
        if (Flags & Bit) Result.Include(Flag);
    return Result;
}

} // namespace

// Serves the running program alone: FileName must expand to the program's own path, in any case,
// because the resource is looked up in HInstance. Raw is left unchanged on failure.
bool ReadFileVersionResource(const AnsiString& FileName, AnsiString& Raw) {
    if (!RegularFileExists(FileName)) return false;
    if (!AnsiSameText(ExpandFileName(FileName), ExpandFileName(GetModuleFileNameText(HInstance))))
        return false;
    HRSRC Info = FindResourceA(HInstance, MAKEINTRESOURCE(1), RT_VERSION);
    if (!Info) return false;
    const void* Data = LockResource(LoadResource(HInstance, Info));
    if (!Data) return false;
    Raw.assign(static_cast<const char*>(Data), SizeofResource(HInstance, Info));
    return true;
}

// Checks the size and place of the fixed part but neither the root's key nor the signature, which
// ParseVersionResource does test. Fixed is written only on success.
bool ReadFixedInfoOfResource(const AnsiString& Raw, VS_FIXEDFILEINFO& Fixed) {
    TResourceReader R(Raw);
    TBlock Root;
    if (!R.ReadHeader(0, Raw.size(), Root) || Root.ValueLength != sizeof(VS_FIXEDFILEINFO) ||
        Root.ValueStart + sizeof(VS_FIXEDFILEINFO) > Root.End)
        return false;
    std::memcpy(&Fixed, Raw.data() + Root.ValueStart, sizeof Fixed);
    return true;
}

TJclFileVersionInfo::TJclFileVersionInfo(const AnsiString& FileName) {
    // Tested ahead of the resource so that a missing file is reported by name rather than as
    // lacking version information.
    if (!RegularFileExists(FileName))
        throw EJclFileVersionInfoError(Format(RsFileUtilsFileDoesNotExist, {FileName}));
    if (!ReadFileVersionResource(FileName, FRawResource))
        throw EJclFileVersionInfoError(RsFileUtilsNoVersionInfo);
    ParseVersionResource();
}

TJclFileVersionInfo::~TJclFileVersionInfo() = default;

std::unique_ptr<TJclFileVersionInfo> TJclFileVersionInfo::FromResource(const AnsiString& Raw) {
    std::unique_ptr<TJclFileVersionInfo> Info(new TJclFileVersionInfo());
    Info->FRawResource = Raw;
    // Throws for malformed bytes; the unique pointer then frees the half-filled object.
    Info->ParseVersionResource();
    return Info;
}

void TJclFileVersionInfo::ParseVersionResource() {
    FItemList = std::make_unique<TStringList>();
    FLanguageItems = std::make_unique<TStringList>();
    const AnsiString& Raw = FRawResource;
    TResourceReader R(Raw);
    // Starts true so that a root failing the checks below also reaches the exception at the end.
    bool Error = true;
    TBlock Root;
    if (R.ReadHeader(0, Raw.size(), Root) && AnsiSameText(Root.Key, "VS_VERSION_INFO") &&
        Root.ValueLength == sizeof(VS_FIXEDFILEINFO) &&
        Root.ValueStart + sizeof(VS_FIXEDFILEINFO) <= Root.End) {
        std::memcpy(&FFixedInfo, Raw.data() + Root.ValueStart, sizeof FFixedInfo);
        Error = FFixedInfo.dwSignature != VS_FFI_SIGNATURE;
        std::size_t P = Align4(Root.ValueStart + sizeof(VS_FIXEDFILEINFO));
        Integer Table = 0;
        while (!Error && P < Root.End) {
            TBlock Child;
            if (!R.ReadHeader(P, Root.End, Child) || !R.ValueFits(Child)) {
                Error = true;
                break;
            }
            // Children follow the block's own value, if it has one. A child with an unknown key
            // ends the walk without an error, and what was read before it is kept.
            std::size_t Children = Align4(Child.ValueStart + R.ValueBytes(Child));
            if (Child.Key == "StringFileInfo")
                Error = !ReadStringFileInfo(R, Children, Child.End, Table, FLanguages, FItemList.get());
            else if (Child.Key == "VarFileInfo")
                Error = !ReadVarFileInfo(R, Children, Child.End, FTranslations);
            else
                break;
            P = Align4(Child.End);
        }
        FFileFlags = FileFlagsOf(FFixedInfo);
        // Stays 0 when the chosen table does not exist; no entry matches its index then, and
        // FLanguageItems remains empty.
        const Cardinal Language =
            static_cast<std::size_t>(FLanguageIndex) < FLanguages.size() ? FLanguages[FLanguageIndex] : 0;
        // The copies carry the packed language and code page in their object slot, where FItemList
        // holds the table index.
        for (Integer I = 0; I < FItemList->GetCount(); ++I)
            if (reinterpret_cast<std::intptr_t>(FItemList->GetObject(I)) == FLanguageIndex)
                FLanguageItems->AddObject(FItemList->Get(I),
                                          reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Language)));
    }
    if (Error) throw EJclFileVersionInfoError(RsFileUtilsNoVersionInfo);
}

AnsiString TJclFileVersionInfo::GetKeyValue(Integer Index) const {
    if (Index < 1 || Index > 12) return AnsiString();
    return FLanguageItems->GetValue(VersionKeyNames[Index]);
}

// The list still belongs to this object and must not be used after it is freed; the same holds for
// LanguageItems.
TStrings* TJclFileVersionInfo::GetItemList() const {
    return FItemList.get();
}

TStrings* TJclFileVersionInfo::LanguageItems() const {
    return FLanguageItems.get();
}
