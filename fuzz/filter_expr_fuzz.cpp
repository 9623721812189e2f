// Feeds arbitrary text to the filter-expression parser and the file-mask
// matcher. The first byte picks the options. A text the parser accepts must
// give filter data that reads back as a well-formed tree; a text it refuses
// must raise its own error with a position inside the text (or just past
// it). The same bytes, taken as filter data, must be read back or refused,
// never crash the reader.
#include "platform/db/ExprParser.h"
#include "platform/db/Mask.h"
#include "platform/rtl/StrUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct TFuzzField {
    const char* Name;
    TFieldType Type;
};

const TFuzzField Fields[] = {
    {"S", ftString},   {"F", ftFixedChar}, {"I", ftInteger},    {"H", ftSmallint}, {"W", ftWord},
    {"L", ftLargeint}, {"D", ftFloat},     {"C", ftCurrency},   {"B", ftBCD},      {"Q", ftFMTBcd},
    {"X", ftBoolean},  {"T", ftDate},      {"M", ftTime},       {"Y", ftDateTime}, {"Z", ftTimeStamp},
    {"N", ftMemo},     {"G", ftGraphic},   {"U", ftWideString}, {"A", ftAutoInc},  {"V", ftVariant},
    {"E", ftGuid},     {"R", ftBytes},
};

bool Resolve(const AnsiString& Name, TExprFieldInfo& Info) {
    Integer No = 0;
    for (const TFuzzField& F : Fields) {
        ++No;
        if (SameText(Name, F.Name)) {
            Info.FieldName = F.Name;
            Info.FieldNo = No;
            Info.DataType = F.Type;
            return true;
        }
    }
    return false;
}

TFieldMap MemTableMap() {
    TFieldMap Map = DefaultFieldMap();
    Map[ftCurrency] = ftFloat;
    Map[ftAutoInc] = ftInteger;
    for (TFieldType T :
         {ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftOraBlob, ftOraClob})
        Map[T] = ftBlob;
    Map[ftFixedChar] = ftString;
    for (TFieldType T : {ftCursor, ftReference, ftDataSet, ftVariant, ftInterface, ftIDispatch})
        Map[T] = ftUnknown;
    return Map;
}

} // namespace

// Filters are short; longer inputs only slow the runs down (large seeds cut
// the rate to a few runs a second) without reaching new code.
constexpr size_t MaxInput = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0 || Size > MaxInput) return 0;
    static const TFieldMap MemMap = MemTableMap();
    static const TFieldMap PlainMap = DefaultFieldMap();
    const Byte Flags = Data[0];
    const AnsiString Text(reinterpret_cast<const char*>(Data + 1), Size - 1);

    TFilterOptions Options;
    if (Flags & 1) Options.Include(foCaseInsensitive);
    if (Flags & 2) Options.Include(foNoPartialCompare);
    TParserOptions ParserOptions;
    if (!(Flags & 4)) ParserOptions.Include(poExtSyntax);
    try {
        TExprParser Parser(Resolve, Text, Options, ParserOptions, Flags & 8 ? PlainMap : MemMap);
        const TExprData& FilterData = Parser.GetFilterData();
        if (FilterData.size() > 0xFFFF) std::abort();
        try {
            (void)DescribeFilterData(FilterData);
        } catch (const EDatabaseError&) {
            std::abort(); // the parser wrote something its own layout does not allow
        }
    } catch (const EExprParserError& E) {
        if (E.Position < 0 || static_cast<std::size_t>(E.Position) > Text.size() + 1) std::abort();
    }

    // The raw bytes as filter data, as they are and behind a header that
    // passes the first checks (so the node walk itself is exercised).
    try {
        (void)DescribeFilterData(TExprData(Data, Data + Size));
    } catch (const EDatabaseError&) {
    }
    if (Text.size() >= 2 && Text.size() + CANEXPRSIZE <= 0xFFFF) {
        const std::size_t Total = Text.size() + CANEXPRSIZE;
        const std::size_t Lit =
            CANEXPRSIZE + (static_cast<Byte>(Text[0]) | static_cast<Byte>(Text[1]) << 8) % (Text.size() + 1);
        TExprData Framed = {2,  0, static_cast<Byte>(Total & 0xFF), static_cast<Byte>(Total >> 8), 0, 0,
                            10, 0, static_cast<Byte>(Lit & 0xFF),   static_cast<Byte>(Lit >> 8)};
        // Appended by hand: GCC 12 misreads an insert after a braced list as overrunning it.
        const std::size_t Head = Framed.size();
        Framed.resize(Head + Text.size());
        std::memcpy(Framed.data() + Head, Text.data(), Text.size());
        try {
            (void)DescribeFilterData(Framed);
        } catch (const EDatabaseError&) {
        }
    }

    // The text as "mask\nname".
    const std::size_t Split = Text.find('\n');
    const AnsiString Mask = Text.substr(0, Split);
    const AnsiString Name = Split == AnsiString::npos ? AnsiString() : Text.substr(Split + 1);
    try {
        TMask M(Mask);
        bool Matches = M.Matches(Name);
        if (Mask == "*" && !Matches) std::abort();
    } catch (const EMaskException& E) {
        if (E.Position < 1 || static_cast<std::size_t>(E.Position) > Mask.size()) std::abort();
    }
    return 0;
}
