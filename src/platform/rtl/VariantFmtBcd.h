// The BCD variant type: a variant holding a TBcd (custom type code
// varFMTBcdType).
//
// It meets other values as a BCD number: integers, floats, Currency,
// Booleans, Empty and texts are converted to BCD for + - * / and for
// comparisons (exact decimal arithmetic and BcdCompare); a date makes both
// dates; div, mod, shifts and the logical operations work on the integer
// value. It converts to text with BcdToStr, to floats with BcdToDouble, to
// integers rounded half away from zero and to Currency rounded to four
// places; out of range raises EVariantOverflowError.
#pragma once

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Variant.h"

TVarType VarFMTBcd();
bool VarIsFMTBcd(const Variant& AValue);

// Zero.
Variant VarFMTBcdCreate();
Variant VarFMTBcdCreate(const TBcd& ABcd);
void VarFMTBcdCreate(Variant& ADest, const TBcd& ABcd);
// The value rescaled to Precision digits with Scale places (rounded);
// EBcdOverflowException when the integer part does not fit.
Variant VarFMTBcdCreate(const AnsiString& AValue, Word Precision, Word Scale);
Variant VarFMTBcdCreate(double AValue, Word Precision = 18, Word Scale = 4);

// The value as BCD, converting other types by the rules above.
TBcd VarToBcd(const Variant& AValue);
