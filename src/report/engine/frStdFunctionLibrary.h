// The standard function library: aggregates, dates, strings, numbers and
// dialogs. Every argument is evaluated with the library's parser before use;
// the value is set to "0" at the start of every call.
//
//   no.  name             no.  name          no.  name
//   0    AVG              7    LENGTH        14   MONTHOF
//   1    COUNT            8    LOWERCASE     15   NAMECASE
//   2    DAYOF            9    MAX           16   POS
//   3    FORMATDATETIME   10   MAXNUM        17   SUM
//   4    FORMATFLOAT      11   MESSAGEBOX    18   TRIM
//   5    FORMATTEXT       12   MIN           19   UPPERCASE
//   6    INPUT            13   MINNUM        20   YEAROF
//
// SUM, AVG, MIN, MAX and COUNT are not computed here: each call becomes an
// AggregateKey that the band engine accumulates (AggregateHandler in
// frGlobals.h).
#pragma once

#include "report/engine/frFunctionLibrary.h"

// Aggregate kinds as they stand in a key.
constexpr Integer akSum = 11, akMin = 12, akMax = 13, akAvg = 14, akCount = 15;

// The key under which a band accumulates one aggregate call: band name, 1,
// the kind as one character, 1, the expression text, 1, the flag text, 1.
AnsiString AggregateKey(const AnsiString& BandName, Integer Kind, const AnsiString& Expression,
                        const AnsiString& Flag);

class TfrStdFunctionLibrary : public TfrFunctionLibrary {
    K_CLASS(TfrStdFunctionLibrary, TfrFunctionLibrary)
public:
    TfrStdFunctionLibrary();
    void DoFunction(Integer FNo, const Variant& P1, const Variant& P2, const Variant& P3,
                    Variant& Val) override;
};
