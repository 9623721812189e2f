#include "storage/dbf/DbfIdxFile.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "storage/dbf/DbfIdxFileInternal.h"
#include "storage/dbf/DbfParser.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace DbfIdxDetail;

namespace {

const char* const STRING_INVALID_INDEX_TYPE = "Invalid index type: can only be string or float.";
const char* const STRING_TOO_MANY_INDEXES = "Can not create index: too many indexes in file.";

// The year is stored as an offset from 1900 in one byte, so 2024 becomes 124; the date is local
// time.
void StampDate(Byte* Dest) {
    SYSTEMTIME Now;
    GetLocalTime(&Now);
    Dest[0] = static_cast<Byte>(Now.wYear - 1900);
    Dest[1] = static_cast<Byte>(Now.wMonth);
    Dest[2] = static_cast<Byte>(Now.wDay);
}

// Packs Count digits (0-9) of 0.d1d2... * 10^Exponent into the 12-byte form.
void PackMdx(const char* Digits, Integer Count, Integer Exponent, bool Negative, Byte* Dest) {
    // Example: 12.5 comes in as digits 1, 2, 5 with exponent 2 and becomes 36 11 12 50 followed by
    // zeros: 34 + 2, then two digit bytes (2 * 8 + 1 = 11 hex), then the digits. The clearing
    // matters because CompareMdxNumbers looks at all ten digit bytes, used or not.
    std::memset(Dest, 0, 12);
    // Trailing zeros are dropped so that one value has one key: 1200 with exponent 4 packs as 38
    // 09 12, however many zeros the caller passed.
    while (Count > 0 && Digits[Count - 1] == 0)
        --Count;
    // Zero has no digit bytes, which is how MdxIsZero knows it, and its sign is dropped, so no
    // negative zero is produced here.
    if (Count == 0) {
        Dest[0] = 0x34;
        Dest[1] = 0x01;
        return;
    }
    // Twenty digits fill the ten bytes behind the two leading ones; further digits are cut off,
    // not rounded.
    Count = std::min<Integer>(Count, 20);
    Dest[0] = static_cast<Byte>(std::clamp<Integer>(0x34 + Exponent, 0, 255));
    const Integer Bytes = (Count + 1) / 2;
    Dest[1] = static_cast<Byte>((Negative ? 0x80 : 0) | (Bytes * 8 + 1));
    for (Integer I = 0; I < Count; ++I) {
        // The high nibble is assigned first and the low one is added to it, so an odd count leaves
        // the last low nibble zero.
        if (I % 2 == 0)
            Dest[2 + I / 2] = static_cast<Byte>(Digits[I] << 4);
        else
            Dest[2 + I / 2] |= static_cast<Byte>(Digits[I]);
    }
}

// Bits 3 to 6 of the second byte count the digit bytes; the exponent byte plays no part in the
// test.
bool MdxIsZero(const Byte* Key) {
    return ((Key[1] & 0x7F) >> 3) == 0;
}

} // namespace

namespace DbfIdxDetail {

// MdxKeyFromFieldText one digit at a time, for texts of more than 16
// digits from the first that is not zero.
[[gnu::noinline]] bool MdxKeyFromLongFieldText(const Byte* Text, Integer Size, Integer IntegerBytes,
                                               Byte* Dest) {
    // Blanks and zeros around the text are no part of it, as when decoding.
    Integer Last = Size;
    // Field texts may be padded with blanks or zero bytes at the end, while only blanks are
    // skipped in front.
    while (Last > 0 && (Text[Last - 1] == ' ' || Text[Last - 1] == 0))
        --Last;
    Integer I = 0;
    while (I < Last && Text[I] == ' ')
        ++I;
    const bool Negative = I < Last && Text[I] == '-';
    if (Negative) ++I;
    // Digits from the first that is not zero, packed as they come; Exponent
    // places the decimal point before them. A double keeps 15 significant
    // digits exactly, and an integer of up to 18 digits cannot overflow.
    Byte Key[12] = {};
    // Count runs from the first nonzero digit, Significant is the position of the last nonzero
    // one, and Taken includes leading zeros, so that "0" and "0.5" still count as having digits
    // before the point.
    Integer Count = 0, Significant = 0, Exponent = 0, Taken = 0;
    bool Point = false;
    UInt64 Value = 0; // of an integer's digits, while there are 18 at most
    for (; I < Last; ++I) {
        const Byte C = Text[I];
        if (C >= '0' && C <= '9') {
            ++Taken;
            const auto D = static_cast<Byte>(C - '0');
            // Leading zeros are not stored. After the point each one moves the exponent down:
            // 0.005 ends as digit 5 with exponent -2, which is 0.5 * 10^-2.
            if (Count == 0 && D == 0) {
                if (Point) --Exponent;
                continue;
            }
            // The key has room for 20 digits, so a 21st refuses the text, even when it is a zero.
            if (Count == 20) return false;
            Key[2 + Count / 2] |= static_cast<Byte>(Count % 2 == 0 ? D << 4 : D);
            ++Count;
            if (D != 0) Significant = Count;
            if (!Point) ++Exponent;
            // This may wrap on longer texts, but an integer of more than 18 digits is refused
            // before Value is looked at.
            Value = Value * 10 + D;
        } else if (C == '.' && IntegerBytes == 0 && !Point && Taken > 0 && I + 1 < Last &&
                   Text[I + 1] >= '0' && Text[I + 1] <= '9') {
            Point = true;
        } else {
            // Anything else refuses the text: a second point, a blank or letter inside, a point
            // without a digit on both sides, or a point in an integer field.
            return false;
        }
    }
    // A blank field decodes as 0 too; a lone minus is no number.
    if (Taken == 0 && Negative) return false;
    if (IntegerBytes != 0) {
        if (Count > 18) return false;
        // The negative side reaches one further, so for two bytes -32768 passes and 32768 does
        // not. For eight bytes the 18-digit bound above is already the tighter one.
        const UInt64 Limit = IntegerBytes == 2 ? 32767 : IntegerBytes == 4 ? 2147483647 : INT64_MAX - 1;
        if (Value > Limit + (Negative ? 1 : 0)) return false;
    } else if (Significant > 15) {
        return false;
    }
    // Reached by a blank text, by "0" and by "-0" alike; all three get the same zero key.
    if (Significant == 0) {
        PackMdx(nullptr, 0, 0, false, Dest);
        return true;
    }
    // The key is built in a local buffer and copied only here, so a refused text leaves Dest as it
    // was.
    Key[0] = static_cast<Byte>(std::clamp<Integer>(0x34 + Exponent, 0, 255));
    Key[1] = static_cast<Byte>((Negative ? 0x80 : 0) | ((Significant + 1) / 2 * 8 + 1));
    std::memcpy(Dest, Key, 12);
    return true;
}

} // namespace DbfIdxDetail

// The number of digits is also the exponent, because the form puts the point before the first
// digit: 1200 is 0.1200 * 10^4. PackMdx then drops the trailing zeros, so the key equals the one
// EncodeMdxNumber makes for 1200.0.
void EncodeMdxInteger(Int64 Value, Byte* Dest) {
    char Text[24];
    const Integer Count = Int64Digits(Value, Text);
    // PackMdx wants digit values from 0 to 9, not characters.
    for (Integer I = 0; I < Count; ++I)
        Text[I] = static_cast<char>(Text[I] - '0');
    PackMdx(Text, Count, Value == 0 ? 0 : Count, Value < 0, Dest);
}

// Values are rounded to 15 significant digits, so results that differ only by binary rounding,
// such as 0.1 + 0.2 and 0.3, share a key.
void EncodeMdxNumber(double Value, Byte* Dest) {
    if (!std::isfinite(Value) || Value == 0) {
        // Infinities and NaN have no decimal form: they sort with the extremes.
        if (std::isinf(Value)) {
            const char Nines[15] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
            // The exponent is clamped to 255 in the key; with fifteen nines behind it, no finite
            // double packs to a larger magnitude. NaN takes the other branch and gets the key of
            // zero.
            PackMdx(Nines, 15, 400, Value < 0, Dest);
        } else
            PackMdx(nullptr, 0, 0, false, Dest);
        return;
    }
    char Text[40];
    // Example: 1234.5 prints as 1.23450000000000e+03. The printed form has one digit before the
    // point and the key has none, so the exponent passed on is 3 + 1 = 4 and the key is 38 19 12
    // 34 50.
    std::snprintf(Text, sizeof Text, "%.14e", std::fabs(Value));
    // d.dddddddddddddde+XX
    char Digits[15];
    Integer N = 0;
    for (const char* P = Text; *P && *P != 'e' && N < 15; ++P)
        if (*P >= '0' && *P <= '9') Digits[N++] = static_cast<char>(*P - '0');
    const char* E = std::strchr(Text, 'e');
    const Integer Exponent = E ? std::atoi(E + 1) : 0;
    PackMdx(Digits, N, Exponent + 1, Value < 0, Dest);
}

namespace DbfIdxDetail {

// Lets keys be ordered by a plain byte comparison. 5 becomes 01 01 35 50 00 and so on; -5 becomes
// 00 00 CA AF FF and so on, its exponent and digits inverted so that larger magnitudes come first.
// The second byte sets zero apart: below the other positives and above the other negatives.
void MdxSortForm(const Byte* Key, Byte* Out) {
    // Byte order as CompareMdxNumbers: sign, then zero before any other
    // magnitude, then exponent and digits; a negative's magnitude reversed.
    const bool Negative = Key[1] & 0x80;
    std::memset(Out, 0, MdxSortFormLen);
    Out[0] = Negative ? 0 : 1;
    if (MdxIsZero(Key)) {
        Out[1] = Negative ? 1 : 0;
        return;
    }
    Out[1] = Negative ? 0 : 1;
    Out[2] = Key[0];
    std::memcpy(Out + 3, Key + 2, 10);
    if (Negative)
        for (Integer I = 2; I < MdxSortFormLen; ++I)
            Out[I] = static_cast<Byte>(~Out[I]);
}

// Makes the key straight from a field's text without going through a double. IntegerBytes is the
// width of an integer field, or 0 for a field that may have decimals. False means that the text is
// no plain number or does not fit exactly; Dest is then untouched.
bool MdxKeyFromFieldText(const Byte* Text, Integer Size, Integer IntegerBytes, Byte* Dest) {
    // Blanks and zeros around the text are no part of it, as when decoding.
    const Byte* End = Text + std::max<Integer>(Size, 0);
    // Clearing bit 20 hex maps a blank to zero, so one test catches both kinds of padding.
    while (End > Text && (End[-1] & ~0x20) == 0)
        --End;
    const Byte* P = Text;
    while (P < End && *P == ' ')
        ++P;
    const bool Negative = P < End && *P == '-';
    P += Negative;
    // The digits from the first that is not zero, a nibble each, while 16
    // fit in one word (longer texts take the general path); Exponent places
    // the decimal point before them.
    const Byte* const Start = P;
    // These zeros carry no weight but still count for Taken, so "0" is a number and "0.5" has its
    // digit before the point.
    while (P < End && *P == '0')
        ++P;
    const Byte* From = P;
    UInt64 Digits = 0;
    // Characters below '0' wrap to large unsigned values, so the single comparison rejects both
    // sides of the digit range.
    for (unsigned D; P < End && (D = static_cast<unsigned>(*P - '0')) <= 9; ++P)
        Digits = Digits << 4 | D;
    const bool Taken = P > Start;
    // Example: "0012.50" has Digits 12 hex, Count 2 and Exponent 2 here; the decimals below make
    // it 1250 hex and Count 4, while Exponent stays 2.
    Integer Count = static_cast<Integer>(P - From), Exponent = Count;
    if (P < End && *P == '.') {
        if (IntegerBytes != 0 || !Taken || P + 1 == End || static_cast<unsigned>(P[1] - '0') > 9)
            return false;
        ++P;
        // With nothing but zeros before the point, zeros right after it are skipped too and lower
        // the exponent: 0.005 gives -2.
        if (Count == 0) {
            From = P;
            while (P < End && *P == '0')
                ++P;
            Exponent = -static_cast<Integer>(P - From);
        }
        // From moves past the point, so that only the decimals are added to Count.
        From = P;
        for (unsigned D; P < End && (D = static_cast<unsigned>(*P - '0')) <= 9; ++P)
            Digits = Digits << 4 | D;
        Count += static_cast<Integer>(P - From);
    }
    // The whole text has to be used up; a letter, an inner blank or a second point ends here.
    if (P < End) return false;
    // Past 16 digits the first ones have been shifted out of Digits, so the long form starts again
    // from the text.
    if (Count > 16) return MdxKeyFromLongFieldText(Text, Size, IntegerBytes, Dest);
    // A blank field decodes as 0 too; a lone minus is no number.
    if (!Taken && Negative) return false;
    // This also has to come before the shift below: a Count of 0 would shift by 64 bits, which is
    // undefined.
    if (Count == 0) {
        PackMdx(nullptr, 0, 0, false, Dest);
        return true;
    }
    // The digits left-aligned, most significant nibble first.
    UInt64 Packed = Digits << (64 - 4 * Count);
    // Each trailing zero digit is four zero bits, and a nonzero digit has at most three at its
    // end. For 1250 hex there are four zero bits, so one digit is dropped and 3 remain.
    const Integer Significant = Count - std::countr_zero(Digits) / 4;
    if (IntegerBytes == 2 || IntegerBytes == 4) {
        // Beyond the width's digits, or of as many digits and above its
        // limit: digits of one count compare as their values.
        const Integer Most = IntegerBytes == 2 ? 5 : 10;
        // The limits are written as decimal digits in nibbles and moved to the top like Packed: 5
        // digits leave 44 bits free, 10 leave 24. For a negative text one is added to the last
        // digit, 32767 becoming 32768. Eight-byte integers need no test, as 16 digits always fit.
        const UInt64 Limit = IntegerBytes == 2 ? UInt64(0x32767) << 44 : UInt64(0x2147483647) << 24;
        if (Count > Most || (Count == Most && Packed > Limit + (Negative ? UInt64(1) << (64 - 4 * Most) : 0)))
            return false;
    } else if (IntegerBytes == 0 && Significant > 15) {
        return false;
    }
    // The first digit pair has to land in the first byte in memory, so a little-endian machine
    // reverses the word.
    if constexpr (std::endian::native == std::endian::little) Packed = __builtin_bswap64(Packed);
    Byte Key[12];
    Key[0] = static_cast<Byte>(std::clamp<Integer>(0x34 + Exponent, 0, 255));
    Key[1] = static_cast<Byte>((Negative ? 0x80 : 0) | ((Significant + 1) / 2 * 8 + 1));
    std::memcpy(Key + 2, &Packed, 8);
    Key[10] = 0;
    Key[11] = 0;
    std::memcpy(Dest, Key, 12);
    return true;
}

// The inverse of PackMdx: 36 11 12 50 gives 0.1250 * 10^2 = 12.5. The digits are summed in
// floating point, so the last bits may differ from the value that was encoded.
double DecodeMdxNumber(const Byte* Key) {
    // The stored count can claim up to 15 bytes, but a key holds ten; the bound keeps a damaged
    // key from being read past its end.
    const Integer Bytes = std::min<Integer>((Key[1] & 0x7F) >> 3, 10);
    double Value = 0, Scale = 0.1;
    for (Integer I = 0; I < Bytes * 2; ++I) {
        const Byte D = I % 2 == 0 ? Key[2 + I / 2] >> 4 : Key[2 + I / 2] & 0x0F;
        Value += D * Scale;
        Scale /= 10;
    }
    Value *= std::pow(10.0, static_cast<Integer>(Key[0]) - 0x34);
    return Key[1] & 0x80 ? -Value : Value;
}

} // namespace DbfIdxDetail

// Signs decide first, then zero against nonzero, then exponent, then digits. Magnitudes are
// compared as if positive and the result is turned round for negatives: -12.5 against -3 has
// exponents 36 and 35, giving 1 and finally -1. MdxSortForm has to keep the same order.
Integer CompareMdxNumbers(const Byte* Key1, const Byte* Key2) {
    const bool Neg1 = Key1[1] & 0x80, Neg2 = Key2[1] & 0x80;
    if (Neg1 != Neg2) return Neg1 ? -1 : 1;
    Integer Result;
    const bool Zero1 = MdxIsZero(Key1), Zero2 = MdxIsZero(Key2);
    if (Zero1 || Zero2)
        Result = Zero1 == Zero2 ? 0 : (Zero1 ? -1 : 1);
    else if (Key1[0] != Key2[0])
        Result = Key1[0] < Key2[0] ? -1 : 1;
    else {
        // This relies on unused digit bytes being zero and on the first digit being nonzero, as
        // PackMdx leaves them.
        Result = std::memcmp(Key1 + 2, Key2 + 2, 10);
        Result = Result < 0 ? -1 : (Result > 0 ? 1 : 0);
    }
    return Neg1 ? -Result : Result;
}

// --- tag table entries ---

AnsiString TIndexTag::GetTagName() {
    // The name is zero-padded; the bound keeps the read inside the entry when the padding is
    // absent.
    const char* Name = reinterpret_cast<const char*>(FEntry + 4);
    return AnsiString(Name, strnlen(Name, static_cast<std::size_t>(NameSize() - 1)));
}

void TIndexTag::SetTagName(const AnsiString& Value) {
    std::memset(FEntry + 4, 0, static_cast<std::size_t>(NameSize()));
    // One byte is kept free so that a zero ends the name. The entry is a window into the file
    // header in memory, so the header has to be written afterwards.
    const AnsiString Name = UpperCase(Value).substr(0, static_cast<std::size_t>(NameSize() - 1));
    std::memcpy(FEntry + 4, Name.data(), Name.size());
}

// --- index definitions ---

void TDbfIndexDef::Assign(TPersistent* Source) {
    if (auto* Def = dynamic_cast<TDbfIndexDef*>(Source)) {
        FIndexName = Def->FIndexName;
        FExpression = Def->FExpression;
        FOptions = Def->FOptions;
        return;
    }
    TCollectionItem::Assign(Source);
}

// Names are held trimmed and in capitals, the same form in which SelectTagByName compares them.
void TDbfIndexDef::SetIndexFile(const AnsiString& Value) {
    FIndexName = UpperCase(Trim(Value));
}
void TDbfIndexDef::SetSortField(const AnsiString& Value) {
    FExpression = UpperCase(Trim(Value));
}

void TDbfIndexDef::Published(TPublisher& P) {
    // The options are written by name; the data-access layer gives the
    // enumeration no names of its own.
    static const PTypeInfo OptionsType =
        SetTypeInfo("TIndexOptions",
                    EnumTypeInfo("TIndexOption", {"ixPrimary", "ixUnique", "ixDescending",
                                                  "ixCaseInsensitive", "ixExpression", "ixNonMaintained"}));
    P.Prop("IndexFile", &TDbfIndexDef::GetIndexFile, &TDbfIndexDef::SetIndexFile);
    P.Prop("SortField", &TDbfIndexDef::GetSortField, &TDbfIndexDef::SetSortField);
    P.Prop("Options", &TDbfIndexDef::GetOptions, &TDbfIndexDef::SetOptions)
        .Type(OptionsType)
        .Default(TIndexOptions());
}

// --- index file ---

TIndexFile::TIndexFile(TDbfFile* ADbfFile) : FDbfFile(ADbfFile) {
    // As many slots as MaxTags can ever allow, so a tag number below GetTagCount is always a valid
    // slot.
    FSlots.resize(47);
    if (ADbfFile) FCodePage = ADbfFile->GetUseCodePage();
}

TIndexFile::~TIndexFile() {
    try {
        CloseIndex();
    } catch (...) {
        // A destructor must not throw; a failed write is already in the write-error flag.
    }
}

// The stored count is capped by MaxTags, so a damaged header cannot lead past the tag table or the
// slots. Before the header is read there are no tags.
Integer TIndexFile::GetTagCount() const {
    if (FHeader.size() < 30) return 0;
    if (FForm == ifSingle) return 1;
    return std::min<Integer>(GetWordLE(&FHeader[28]), const_cast<TIndexFile*>(this)->MaxTags());
}

Integer TIndexFile::TagTableEntries() const {
    if (FForm == ifSingle || FHeader.size() < 27) return 0;
    // The lower bound also keeps a zero entry length from dividing by zero.
    const Integer EntryLen = std::max<Integer>(FHeader[26], FForm == ifMdx7 ? 43 : 32);
    return (MdxHeaderSize - 512) / EntryLen;
}

Integer TIndexFile::MaxTags() const {
    // The first table entry is unused. With 32-byte entries the limit is 47; a level VII table of
    // 48-byte entries has 32 of them and so allows 31 tags.
    return FForm == ifSingle ? 1 : std::min<Integer>(47, TagTableEntries() - 1);
}

TIndexTag* TIndexFile::EntryView(Integer Tag, TIndexTag* View) {
    const Integer EntryLen = std::max<Integer>(FHeader[26], FForm == ifMdx7 ? 43 : 32);
    // Tag 0 sits in the second entry, at 512 + 32 = 544 with 32-byte entries. The view points into
    // FHeader: setters change the header in memory, and the next call with the same view moves it
    // to another tag.
    View->SetEntry(&FHeader[static_cast<std::size_t>(512 + EntryLen * (Tag + 1))]);
    return View;
}

AnsiString TIndexFile::GetTagName(Integer Index) {
    // A single-index file has no tag table, so its file name stands in for the tag name.
    if (FForm == ifSingle) return UpperCase(ExtractFileName(GetFileName()));
    if (Index < 0 || Index >= GetTagCount()) return AnsiString();
    return EntryView(Index, FTagView.get())->GetTagName();
}

Byte* TIndexFile::GetTagHeader() {
    return FSelectedIndex >= 0 ? FSlots[static_cast<std::size_t>(FSelectedIndex)].Header.data() : nullptr;
}

AnsiString TIndexFile::GetIndexExpression() {
    Byte* H = GetTagHeader();
    if (!H) return AnsiString();
    const char* Text = reinterpret_cast<const char*>(H + 24);
    return AnsiString(Text, strnlen(Text, 220));
}

// Makes a tag header usable in memory, so that page code can rely on its sizes: the key fits its
// entry, a page holds at least three entries and all of them fit behind the page header. The file
// is not written here.
void TIndexFile::RepairHeader(std::vector<Byte>& H) {
    Integer KeyLen = GetWordLE(&H[12]);
    Integer EntryLen = GetWordLE(&H[18]);
    Integer Max = GetWordLE(&H[14]);
    const Integer Room = FPageBytes - FPageHeader;
    // Numeric keys have one width per form, whatever the header claims.
    const char Type = static_cast<char>(H[9]);
    if (Type == 'N' || Type == 'F' || Type == 'D') {
        const Integer Width = FForm == ifSingle ? 8 : 12;
        if (KeyLen != Width) {
            KeyLen = Width;
            // A zero entry length fails the test below, so the entry size and the entries per page
            // are worked out again for the corrected key width.
            EntryLen = 0;
            PutWordLE(&H[12], static_cast<Word>(KeyLen));
        }
    }
    const bool Bad = KeyLen < 1 || KeyLen > MaxIndexKeyLen || EntryLen < KeyLen + FEntryHeader || Max < 3 ||
                     EntryLen > Room || static_cast<Int64>(Max) * EntryLen > Room;
    if (!Bad) return;
    KeyLen = std::clamp<Integer>(KeyLen, 1, MaxIndexKeyLen);
    // Entries are rounded up to a multiple of four: in an .mdx file a 10-byte key with its 4-byte
    // entry header takes 16 bytes. FillTagHeader uses the same formula.
    EntryLen = (KeyLen + FEntryHeader + 3) & ~3;
    Max = Room / EntryLen;
    PutWordLE(&H[12], static_cast<Word>(KeyLen));
    PutWordLE(&H[18], static_cast<Word>(EntryLen));
    PutWordLE(&H[14], static_cast<Word>(Max));
}

// Refreshes the cached settings from the selected tag's header. Without a selected tag the old
// values stay in the fields.
void TIndexFile::ApplyTagSettings() {
    Byte* H = GetTagHeader();
    if (!H) return;
    FKeyLen = GetWordLE(H + 12);
    FEntryLen = GetWordLE(H + 18);
    FMaxEntries = GetWordLE(H + 14);
    FKeyType = static_cast<char>(H[9]);
    if (FKeyType != 'N' && FKeyType != 'F' && FKeyType != 'D') FKeyType = 'C';
    FDescending = (H[8] & 0x08) != 0;
    // Bit 20 is tested first because FillTagHeader sets both 20 and 40 for a primary key. Mode 2
    // is primary, 1 unique, 0 neither.
    FUniqueMode = (H[8] & 0x20) ? 2 : ((H[8] & 0x40) ? 1 : 0);
}

// An invalid number deselects, and selecting the current tag again keeps its position. Callers
// that changed what an index number stands for therefore set FSelectedIndex to -1 first. Ranges
// are not handled here but in SelectTagByName.
void TIndexFile::SelectTag(Integer Index) {
    if (Index < 0 || Index >= GetTagCount()) {
        FSelectedIndex = -1;
        return;
    }
    if (Index == FSelectedIndex) return;
    FSelectedIndex = Index;
    FPath.clear();
    FPosState = psBOF;
    ApplyTagSettings();
}

bool TIndexFile::SelectTagByName(const AnsiString& TagName) {
    const AnsiString Wanted = UpperCase(Trim(TagName));
    for (Integer I = 0; I < GetTagCount(); ++I) {
        if (UpperCase(GetTagName(I)) != Wanted) continue;
        if (I != FSelectedIndex) {
            // A range belongs to its tag: park it and bring back the new tag's own.
            if (FSelectedIndex >= 0 && FRangeActive) FSuspendedRanges[FSelectedIndex] = {FLowKey, FHighKey};
            FRangeActive = false;
            SelectTag(I);
            auto It = FSuspendedRanges.find(I);
            if (It != FSuspendedRanges.end()) {
                FLowKey = It->second.first;
                FHighKey = It->second.second;
                FRangeActive = true;
                // The range is now the active one, so the parked copy goes; a range is kept in one
                // place at a time.
                FSuspendedRanges.erase(It);
            }
        }
        return true;
    }
    return false;
}

void TIndexFile::GetTagNames(TStrings* List) {
    if (FForm == ifSingle) return;
    for (Integer I = 0; I < GetTagCount(); ++I)
        List->AddObject(GetTagName(I), this);
}

// Reading a definition needs its tag selected, so the previous tag is selected again at the end.
// An unknown name leaves Def unchanged.
void TIndexFile::FillIndexDef(const AnsiString& TagName, TDbfIndexDef* Def) {
    const Integer Previous = FSelectedIndex;
    if (FForm == ifSingle)
        SelectTag(0);
    else if (!SelectTagByName(TagName))
        return;
    Def->SetIndexFile(TagName);
    Def->SetSortField(GetIndexExpression());
    TIndexOptions Options;
    Options.Include(ixExpression);
    if (FDescending) Options.Include(ixDescending);
    if (FUniqueMode == 1) Options.Include(ixUnique);
    if (FUniqueMode == 2) Options.Include(ixPrimary);
    Def->SetOptions(Options);
    Def->SetTemporary(true);
    SelectTag(Previous);
}

// --- opening ---

void TIndexFile::OpenIndex() {
    // The order below matters: page sizes come before the header read, the form before the tag
    // views, and form, views and collation before the tags are loaded. FOpened is set near the
    // end, so CloseIndex does not flush a file whose opening was broken off.
    if (FOpened) return;
    const bool Mdx = UpperCase(ExtractFileExt(GetFileName())) == ".MDX";
    SetHeaderOffset(0);
    SetRecordsAfterHeader(false);
    if (Mdx) {
        FPageBytes = MdxPageSize;
        FEntryHeader = 4;
        FPageHeader = 8;
    } else {
        FPageBytes = NdxPageSize;
        FEntryHeader = 8;
        FPageHeader = 4;
    }
    FBlockSize = BlockSize;
    FUnitsPerPage = FPageBytes / FBlockSize;
    FKnownEnd = 0;
    FStampTag = -1;
    if (!GetActive()) OpenFile();
    SetRecordSize(FBlockSize);
    SetHeaderSize(Mdx ? MdxHeaderSize : NdxPageSize);
    ReadHeader();
    // An empty file counts as new: its form then follows the table's version, because there is no
    // version byte to read yet.
    const bool Empty = GetStream() == nullptr || GetStream()->GetSize() == 0;
    if (Mdx) {
        if (Empty)
            FForm = FDbfFile && FDbfFile->GetDbfVersion() == xBaseVII ? ifMdx7 : ifMdx4;
        else
            FForm = FHeader[0] == 3 ? ifMdx7 : ifMdx4;
        if (FForm == ifMdx7) {
            FTagView = std::make_unique<TMdx7Tag>();
            FTagView2 = std::make_unique<TMdx7Tag>();
        } else {
            FTagView = std::make_unique<TMdx4Tag>();
            FTagView2 = std::make_unique<TMdx4Tag>();
        }
    } else {
        FForm = ifSingle;
    }
    if (Empty) {
        InitHeader();
        FCollation =
            FDbfFile && FDbfFile->GetFileLangId() ? CollationFor(FDbfFile->GetFileLangId()) : nullptr;
    } else {
        SettleCollation();
        // The collation was refused; the file is left with FOpened false and no tags loaded.
        if (FForceClose) return;
    }
    LoadTags();
    SetUpdateCurrentOnly(false);
    FOpened = true;
    SelectTag(0);
}

// Decides which collation orders the keys. Two nonzero ids have to agree; if only one is set it is
// used, and with neither there is no collation. A single-index file has no id of its own and takes
// the table's.
void TIndexFile::SettleCollation() {
    const Byte TableId = FDbfFile ? FDbfFile->GetFileLangId() : 0;
    const Byte IndexId = FForm == ifSingle ? 0 : FHeader[31];
    TLocaleError Error = leNone;
    Integer Id = 0;
    if (TableId && IndexId && TableId != IndexId)
        Error = leTableIndexMismatch;
    else
        Id = IndexId ? IndexId : TableId;
    if (Error == leNone && Id) {
        FCollation = CollationFor(Id);
        if (!FCollation)
            Error = leUnknown;
        else if (!CollationAvailable(Id))
            Error = leNotAvailable;
    } else if (Error == leNone)
        FCollation = nullptr;
    if (Error == leNone) return;
    // Without a handler the answer is to refuse the file.
    TLocaleSolution Solution = lsNotOpen;
    if (FOnLocaleError) FOnLocaleError(Error, Solution);
    switch (Solution) {
    case lsNotOpen:
        FForceClose = true;
        break;
    case lsNoEdit:
        // The index may have been ordered differently from the table, so it is used with the
        // table's collation but not written.
        FForceReadOnly = true;
        FCollation = TableId ? CollationFor(TableId) : nullptr;
        break;
    case lsBinary:
        FCollation = nullptr;
        break;
    }
}

void TIndexFile::LoadTags() {
    const Integer Count = GetTagCount();
    for (Integer I = 0; I < Count; ++I) {
        ReadTagHeader(I);
        TTagSlot& Slot = FSlots[static_cast<std::size_t>(I)];
        if (!Slot.Parser) Slot.Parser = std::make_unique<TDbfIndexParser>(FDbfFile);
        const char* Text = reinterpret_cast<const char*>(Slot.Header.data() + 24);
        const AnsiString Expression(Text, strnlen(Text, 220));
        // A new single-index file has no expression until a tag is made; its parser is then
        // created but left without one.
        if (FDbfFile && !Expression.empty()) Slot.Parser->ParseExpression(Expression);
    }
}

void TIndexFile::ReadTagHeader(Integer Tag) {
    TTagSlot& Slot = FSlots[static_cast<std::size_t>(Tag)];
    if (FForm == ifSingle) {
        Slot.Header.assign(FHeader.begin(), FHeader.end());
        Slot.HeaderPage = 0;
    } else {
        Slot.HeaderPage = EntryView(Tag, FTagView.get())->GetHeaderPageNo();
        Slot.Header.assign(static_cast<std::size_t>(FPageBytes), 0);
        // A page number outside the file leaves the header all zeros, which RepairHeader turns
        // into a valid one with a one-byte key.
        if (Slot.HeaderPage > 0 && InFile(static_cast<Int64>(Slot.HeaderPage) * FBlockSize))
            ReadBlock(Slot.Header.data(), FPageBytes, static_cast<Int64>(Slot.HeaderPage) * FBlockSize);
    }
    RepairHeader(Slot.Header);
    Slot.Dirty = false;
    if (Tag == FSelectedIndex) ApplyTagSettings();
}

void TIndexFile::WriteTagHeader(Integer Tag) {
    TTagSlot& Slot = FSlots[static_cast<std::size_t>(Tag)];
    if (FForm == ifSingle) {
        // In a single-index file the tag header is the file header. The copy overwrites the change
        // mark with the slot's older one, so the mark is set again before writing.
        std::copy(Slot.Header.begin(), Slot.Header.begin() + static_cast<std::ptrdiff_t>(FHeader.size()),
                  FHeader.begin());
        FHeader[static_cast<std::size_t>(ChangeMarkOffset())] = FChanging ? 1 : 0;
        TPagedFile::WriteHeader();
        Slot.Dirty = false;
        return;
    }
    // Inside an operation a shared file writes its tag headers after the
    // pages they lead to (when the header lock is given back).
    if (IsSharedMode() && FLockDepth == 0) {
        // Only a shared file outside any lock writes at once. In the other cases, exclusive mode
        // included, the header stays in memory marked as dirty.
        WriteBlock(Slot.Header.data(), FPageBytes, static_cast<Int64>(Slot.HeaderPage) * FBlockSize);
        Slot.Dirty = false;
    } else
        Slot.Dirty = true;
}

void TIndexFile::CloseIndex() {
    // Pending changes have to go out before the pages are dropped below. A file that was refused,
    // not fully opened or opened read-only is not written.
    if (GetActive() && FOpened && !FForceClose && GetMode() != pfReadOnly) Flush();
    FPages.clear();
    FNewPages.clear();
    FChanging = false;
    // The slots are emptied but not removed, so the same object can be opened again.
    for (auto& Slot : FSlots) {
        Slot.Parser.reset();
        Slot.Header.clear();
        Slot.Dirty = false;
    }
    FSelectedIndex = -1;
    FPath.clear();
    FOpened = false;
    FLastAllocated = 0;
    FKnownEnd = 0;
    FStampTag = -1;
    CloseFile();
}

// --- headers ---

void TIndexFile::InitHeader() {
    if (FForm == ifSingle) {
        TTagSlot& Slot = FSlots[0];
        // A header already in the slot is kept, so starting the file over keeps the key definition
        // and only drops the keys.
        if (Slot.Header.empty()) {
            Slot.Header.assign(FHeader.begin(), FHeader.end());
            // An expression-less file is given a one-byte key until a tag is made.
            PutWordLE(&Slot.Header[12], 1);
            RepairHeader(Slot.Header);
            PutWordLE(&Slot.Header[10], 0x5800);
        }
        const Integer Previous = FSelectedIndex;
        // ClearTag works on the selected tag, so tag 0 is selected for the moment and the caller's
        // choice is put back.
        FSelectedIndex = 0;
        ApplyTagSettings();
        ClearTag();
        FSelectedIndex = Previous;
        ApplyTagSettings();
        return;
    }
    Byte* H = FHeader.data();
    // Read before the header is cleared and put back below: the known tags survive. The clearing
    // stops at byte 512, where the tag table begins, so the names in it stay as well.
    const Integer TagCount = GetWordLE(H + 28);
    std::memset(H, 0, 512);
    H[0] = FForm == ifMdx7 ? 3 : 2;
    StampDate(H + 1);
    AnsiString DataName =
        FDbfFile ? ChangeFileExt(ExtractFileName(FDbfFile->GetFileName()), "") : AnsiString();
    // At most 15 bytes, which end before the fields that start at offset 20.
    DataName = DataName.substr(0, 15);
    std::memcpy(H + 4, DataName.data(), DataName.size());
    PutWordLE(H + 20, 2);
    PutWordLE(H + 22, MdxPageSize);
    H[24] = 1;
    // A level-VII entry needs 43 bytes: 48 keeps the table inside the header
    // (32 entries, the first unused).
    const Integer EntryLen = FForm == ifMdx7 ? 48 : 32;
    H[25] = static_cast<Byte>((MdxHeaderSize - 512) / EntryLen);
    H[26] = static_cast<Byte>(EntryLen);
    PutWordLE(H + 28, static_cast<Word>(std::min<Integer>(TagCount, (MdxHeaderSize - 512) / EntryLen - 1)));
    H[31] = FDbfFile ? FDbfFile->GetFileLangId() : 0;
    PutDWordLE(H + 32, MdxHeaderSize / FBlockSize);
    StampDate(H + 44);
    H[529] = 1;
    H[ChangeMarkOffset()] = FChanging ? 1 : 0;
    FCollation = H[31] ? CollationFor(H[31]) : nullptr;
    TPagedFile::WriteHeader();
    for (Integer I = 0; I < GetTagCount(); ++I) {
        TTagSlot& Slot = FSlots[static_cast<std::size_t>(I)];
        if (Slot.Header.empty()) continue;
        // Each known tag gets a new header page and its table entry is pointed at it. The file
        // header is written once more after the loop, because these page numbers are not in the
        // first write.
        Slot.HeaderPage = AllocPage(false);
        EntryView(I, FTagView.get())->SetHeaderPageNo(Slot.HeaderPage);
        WriteTagHeader(I);
    }
    TPagedFile::WriteHeader();
    ClearAllTags();
}

void TIndexFile::WriteHeader() {
    TPagedFile::WriteHeader();
}

void TIndexFile::FillTagHeader(Byte* H, const AnsiString& Expression, TIndexOptions Options, char KeyType,
                               Integer KeyLen) {
    // Clears bytes 8 to 255 only; the page numbers in the first eight bytes are left for ClearTag
    // to set.
    std::memset(H + 8, 0, 248);
    Byte Flags = 0;
    if (Options.Contains(ixDescending)) Flags |= 0x08;
    if (KeyType == 'C') Flags |= 0x10;
    // Primary wins when both options are given; its bits include the unique one.
    if (Options.Contains(ixPrimary)) {
        Flags |= 0x60;
        H[23] = 0x21;
    } else if (Options.Contains(ixUnique)) {
        Flags |= 0x40;
        H[23] = 1;
    }
    H[8] = Flags;
    H[9] = static_cast<Byte>(KeyType);
    PutWordLE(H + 10, FForm == ifSingle ? 0x5800 : 0);
    const Integer EntryLen = (KeyLen + FEntryHeader + 3) & ~3;
    PutWordLE(H + 12, static_cast<Word>(KeyLen));
    PutWordLE(H + 14, static_cast<Word>((FPageBytes - FPageHeader) / EntryLen));
    PutWordLE(H + 16, (KeyType == 'D' || (FForm == ifSingle && KeyType != 'C')) ? 1 : 0);
    PutWordLE(H + 18, static_cast<Word>(EntryLen));
    PutWordLE(H + 20, 2);
    // At most 219 of the 220 bytes that the readers scan, so a zero always ends the text.
    const AnsiString Text = Expression.substr(0, 219);
    std::memcpy(H + 24, Text.data(), Text.size());
    H[246] = 1;
}

// --- tags ---

void TIndexFile::CreateTag(const AnsiString& Expression, const AnsiString& TagName, TIndexOptions Options) {
    if (FDbfFile && FDbfFile->IsSharedMode()) throw EDbfError(STRING_NEED_EXCLUSIVE_ACCESS);
    // The expression is parsed and its type checked before anything in the file changes, so a bad
    // expression leaves the file as it was. The tag limit below is tested before the first page is
    // taken for the same reason.
    auto Parser = std::make_unique<TDbfIndexParser>(FDbfFile);
    Parser->ParseExpression(Expression);
    char KeyType;
    Integer KeyLen;
    switch (Parser->GetResultKind()) {
    case vkString:
        KeyType = 'C';
        KeyLen = Parser->GetKeyLength();
        break;
    case vkInteger:
    case vkLargeInt:
    case vkFloat:
        KeyType = 'N';
        // Numeric keys are 8 bytes in a single-index file and 12 bytes, the packed decimal form,
        // in the others. RepairHeader enforces the same widths on reading.
        KeyLen = FForm == ifSingle ? 8 : 12;
        break;
    default:
        throw EDbfError(STRING_INVALID_INDEX_TYPE);
    }
    Integer Tag = 0;
    if (FForm != ifSingle) {
        Tag = GetTagCount();
        if (Tag >= MaxTags()) throw EDbfError(STRING_TOO_MANY_INDEXES);
        TTagSlot& Slot = FSlots[static_cast<std::size_t>(Tag)];
        TIndexTag* Entry = EntryView(Tag, FTagView.get());
        Slot.HeaderPage = AllocPage(false);
        Entry->SetHeaderPageNo(Slot.HeaderPage);
        Entry->SetTagName(TagName);
        Entry->SetKeyFormat(Options.Contains(ixExpression) ? 0 : 0x10);
        Entry->SetForwardTag1(0);
        Entry->SetForwardTag2(0);
        Entry->SetBackwardTag(0);
        Entry->SetReserved(2);
        Entry->SetKeyType(KeyType);
        // From here on GetTagCount includes the tag, so its entry has to be filled in before this.
        PutWordLE(&FHeader[28], static_cast<Word>(Tag + 1));
        TPagedFile::WriteHeader();
        Slot.Header.assign(static_cast<std::size_t>(FPageBytes), 0);
    } else if (FSlots[0].Header.empty()) {
        FSlots[0].Header.assign(FHeader.begin(), FHeader.end());
    }
    TTagSlot& Slot = FSlots[static_cast<std::size_t>(Tag)];
    FillTagHeader(Slot.Header.data(), Expression, Options, KeyType, KeyLen);
    Slot.Parser = std::move(Parser);
    FSelectedIndex = -1;
    // Set directly, as the header was just rewritten and its settings have to be applied even if
    // this tag was selected before. ClearTag then gives the tag its empty root page.
    FSelectedIndex = Tag;
    ApplyTagSettings();
    FPath.clear();
    FPosState = psBOF;
    ClearTag();
}

// A single-index file is its only tag, so the whole file goes, whatever name is given. Otherwise
// the table is closed up and an unknown name does nothing. The pages the tag used are not given
// back here.
void TIndexFile::DeleteTag(const AnsiString& TagName) {
    if (FDbfFile && FDbfFile->IsSharedMode()) throw EDbfError(STRING_NEED_EXCLUSIVE_ACCESS);
    if (FForm == ifSingle) {
        CloseIndex();
        DeleteClosedFile();
        return;
    }
    const AnsiString Wanted = UpperCase(Trim(TagName));
    const Integer Count = GetTagCount();
    Integer Tag = -1;
    for (Integer I = 0; I < Count; ++I)
        if (UpperCase(GetTagName(I)) == Wanted) Tag = I;
    if (Tag < 0) return;
    const Integer EntryLen = FHeader[26];
    Byte* Table = &FHeader[static_cast<std::size_t>(512 + EntryLen)];
    // With 4 tags and tag 1 deleted, the two entries behind it move down by one and the last is
    // zeroed.
    std::memmove(Table + Tag * EntryLen, Table + (Tag + 1) * EntryLen,
                 static_cast<std::size_t>((Count - Tag - 1) * EntryLen));
    std::memset(Table + (Count - 1) * EntryLen, 0, static_cast<std::size_t>(EntryLen));
    // The slots move exactly as the entries did. The deleted one ends up last and is reset, which
    // frees its parser and header.
    std::rotate(FSlots.begin() + Tag, FSlots.begin() + Tag + 1, FSlots.begin() + Count);
    FSlots[static_cast<std::size_t>(Count - 1)] = TTagSlot();
    PutWordLE(&FHeader[28], static_cast<Word>(Count - 1));
    TPagedFile::WriteHeader();
    // Parked ranges are filed under tag numbers, and those have just shifted.
    FSuspendedRanges.clear();
    // Tag 0 may be another tag now; without this SelectTag would see the same number and keep the
    // old settings.
    FSelectedIndex = -1;
    FRangeActive = false;
    SelectTag(0);
}

// Empties the selected tag by giving it a new, empty root page instead of deleting its keys one by
// one. The file is marked as being changed before anything is touched.
void TIndexFile::ClearTag() {
    if (FSelectedIndex < 0) return;
    MarkChanging();
    if (FForm == ifSingle) {
        // The whole file is this tag: its pages start over from the first.
        FlushPages();
        FPages.clear();
        FLastAllocated = 0;
    }
    Byte* H = GetTagHeader();
    PutDWordLE(H + 4, static_cast<Cardinal>(FForm == ifSingle ? 1 : MdxHeaderSize / FBlockSize));
    const Integer Root = AllocPage();
    TIndexPage* Page = GetPage(Root);
    Page->SetEntryCount(0);
    // The root is set before the tag header is written, so that the header leads to the new page.
    SetRootPage(Root);
    WriteTagHeader(FSelectedIndex);
    FPath.clear();
    FPosState = psBOF;
    if (IsSharedMode()) FlushPages();
}

// The index is set directly and the settings applied for each tag, since ClearTag reads the
// selected tag only. Slots without a header are not yet made and are passed over.
void TIndexFile::ClearAllTags() {
    const Integer Previous = FSelectedIndex;
    for (Integer I = 0; I < GetTagCount(); ++I) {
        if (FSlots[static_cast<std::size_t>(I)].Header.empty()) continue;
        FSelectedIndex = I;
        ApplyTagSettings();
        ClearTag();
    }
    FSelectedIndex = Previous;
    // Needed because the cached settings still belong to the last tag that was cleared.
    ApplyTagSettings();
}

// Takes every tag of the file, not just the selected one.
void TIndexFile::Clear() {
    ClearAllTags();
}
