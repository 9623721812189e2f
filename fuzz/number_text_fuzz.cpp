// Feeds arbitrary bytes to the number readers (ini values, typed input, table fields), to the UTF-8
// decoder (file names, exported text) and, as format strings, to FormatFloat and Format (report
// templates carry their own display formats). The first byte picks the value the formats are applied
// to; the rest is the text. Readers either accept or say no; formatters either format or raise
// EConvertError; a value that was read must format and read back.
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    static const Extended Values[] = {0.0L,     1.5L,   -1234.5678L,           1e300L,
                                      -1e-300L, 0.125L, 922337203685477.5807L, NAN};
    const Extended Value = Values[Data[0] % (sizeof(Values) / sizeof(Values[0]))];
    const AnsiString Text(reinterpret_cast<const char*>(Data + 1), Size - 1);

    static const TFormatSettings Comma = [] {
        TFormatSettings S = DefaultFormatSettings();
        S.DecimalSeparator = ',';
        S.ThousandSeparator = '.';
        S.NegCurrFormat = 15;
        S.CurrencyString = "EUR";
        return S;
    }();
    const TFormatSettings Defaults = DefaultFormatSettings();

    for (const TFormatSettings* S : {&Defaults, &Comma}) {
        Extended E;
        // (Near the top of the range 18 rounded digits may overshoot it.)
        if (TryStrToFloat(Text, E, *S) && std::fabs(E) < 1e4000L) {
            const AnsiString Back = FloatToStrF(E, ffGeneral, 18, 0, *S);
            Extended Again;
            if (!TryStrToFloat(Back, Again, *S)) std::abort();
        }
        Currency C;
        if (TryStrToCurr(Text, C, *S)) {
            Currency Again;
            if (!TryStrToCurr(CurrToStr(C, *S), Again, *S) || !(Again == C)) std::abort();
        }
        FormatFloat(Text, Value, *S);
        FormatCurr(Text, Currency::FromRaw(-123456789), *S);
        try {
            const AnsiString Name = "name";
            Format(Text, {1, Value, Name, Int64(-5), 'c'}, *S);
        } catch (const EConvertError&) {
        }
    }
    Integer I;
    TryStrToInt(Text, I);
    Int64 L;
    TryStrToInt64(Text, L);
    const WideString W = UTF8Decode(Text);
    const UTF8String U = UTF8Encode(W);
    if (UTF8Decode(U) != W) std::abort(); // decoded text is valid and stays so
    WideToAnsi(W);
    return 0;
}
