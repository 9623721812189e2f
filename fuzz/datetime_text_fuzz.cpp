// Feeds arbitrary text to the date, time, time-stamp and BCD readers (they read ini values, typed input
// and table fields), under the default settings and under day-first settings with other separators.
// Whatever they accept must format again without fault.
#include "platform/rtl/Bcd.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const AnsiString Text(reinterpret_cast<const char*>(Data), Size);
    static const TFormatSettings Defaults = DefaultFormatSettings();
    static const TFormatSettings DayFirst = [] {
        TFormatSettings S = DefaultFormatSettings();
        S.ShortDateFormat = "dd.MM.yy";
        S.DateSeparator = '.';
        S.TimeSeparator = '.';
        S.DecimalSeparator = ',';
        S.TwoDigitYearCenturyWindow = 0;
        return S;
    }();
    for (const TFormatSettings* S : {&Defaults, &DayFirst}) {
        TDateTime V;
        if (TryStrToDateTime(Text, V, *S)) FormatDateTime("c zzz dddddd", V, *S);
        if (TryStrToDate(Text, V, *S)) DateToStr(V, *S);
        if (TryStrToTime(Text, V, *S)) TimeToStr(V, *S);
        TSQLTimeStamp Ts;
        if (TryStrToSQLTimeStamp(Text, Ts, *S)) SQLTimeStampToStr("", Ts, *S);
        TBcd B;
        if (TryStrToBcd(Text, B, *S)) {
            BcdToStr(B, *S);
            BcdToDouble(B);
            TBcd Sum;
            try {
                BcdAdd(B, B, Sum);
            } catch (const EBcdOverflowException&) {
                // 64 nines doubled: a reported overflow is the right answer.
            }
        }
    }
    // The text as a format pattern.
    FormatDateTime(Text, 37000.5, Defaults);
    return 0;
}
