// Feeds arbitrary text to the variant conversions (field values, ini values
// and typed input reach variants as text): every conversion either succeeds
// or raises an Exception, and comparisons agree with themselves both ways.
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/VariantFmtBcd.h"
#include "platform/rtl/VariantSqlTimeStamp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// -1, 0, 1, or 2 when the comparison raised.
int Relation(const Variant& A, const Variant& B) {
    try {
        if (A == B) return 0;
        return A < B ? -1 : 1;
    } catch (const Exception&) {
        return 2;
    }
}

void Exercise(const Variant& V) {
    const TVarType Targets[] = {varSmallint, varInteger, varSingle,   varDouble,
                                varCurrency, varDate,    varOleStr,   varBoolean,
                                varShortInt, varByte,    varWord,     varLongWord,
                                varInt64,    varString,  VarFMTBcd(), VarSQLTimeStamp()};
    for (TVarType T : Targets) {
        try {
            Variant R = VarAsType(V, T);
            (void)VarToStr(R);
        } catch (const Exception&) {
        }
    }
    const Variant Others[] = {Variant(0),     Variant(1.5),    Variant(true),
                              Variant("abc"), Variant(u"abc"), VarFromDateTime(40000),
                              Variant(),      Null(),          VarFMTBcdCreate("2.5", 10, 2)};
    for (const Variant& O : Others) {
        int AB = Relation(V, O), BA = Relation(O, V);
        if (AB != 2 && BA != 2 && AB != -BA) std::abort();
        for (TVarOp Op = opAdd; Op <= opXor; ++Op) {
            try {
                (void)VarToStr(VarBinaryOp(V, O, Op));
            } catch (const Exception&) {
            }
        }
    }
    try {
        (void)VarUnaryOp(V, opNot);
        (void)VarUnaryOp(V, opNegate);
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const AnsiString Text(reinterpret_cast<const char*>(Data), Size);
    RestoreDefaultFormatSettings();
    Exercise(Variant(Text));
    // Day-first dates with '.' and a decimal comma.
    DateSeparator = '.';
    ShortDateFormat = "dd.MM.yyyy";
    DecimalSeparator = ',';
    Exercise(Variant(Text));
    RestoreDefaultFormatSettings();
    return 0;
}
