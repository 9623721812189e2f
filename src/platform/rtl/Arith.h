// Integer and floating-point arithmetic helpers.
//
// Rounding rules differ on purpose; callers rely on each:
//   MulDiv  - half away from zero (MulDiv(60, 101, 100) = 61, MulDiv(-3, 1, 2) = -2);
//   Round   - half to even, "banker's rounding" (Round(2.5) = 2, Round(3.5) = 4);
//   Trunc   - towards zero; Floor/Ceil towards minus/plus infinity.
// Round and Trunc raise EInvalidOp ("Invalid floating point operation") for
// NaN, infinities and values outside the Int64 range.
#pragma once

#include "platform/rtl/Types.h"

// Number * Numerator / Denominator with a 64-bit intermediate, rounded half
// away from zero; -1 when Denominator is 0 or the result does not fit.
Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator);

Int64 Round(Extended X);
Int64 Trunc(Extended X);
Extended Frac(Extended X);
Extended Int(Extended X);
Integer Ceil(Extended X);
Integer Floor(Extended X);

inline Integer Max(Integer A, Integer B) {
    return A > B ? A : B;
}
inline Int64 Max(Int64 A, Int64 B) {
    return A > B ? A : B;
}
inline Double Max(Double A, Double B) {
    return A > B ? A : B;
}
inline Extended Max(Extended A, Extended B) {
    return A > B ? A : B;
}
inline Integer Min(Integer A, Integer B) {
    return A < B ? A : B;
}
inline Int64 Min(Int64 A, Int64 B) {
    return A < B ? A : B;
}
inline Double Min(Double A, Double B) {
    return A < B ? A : B;
}
inline Extended Min(Extended A, Extended B) {
    return A < B ? A : B;
}

inline bool InRange(Integer Value, Integer AMin, Integer AMax) {
    return Value >= AMin && Value <= AMax;
}
inline bool InRange(Int64 Value, Int64 AMin, Int64 AMax) {
    return Value >= AMin && Value <= AMax;
}
inline bool InRange(Double Value, Double AMin, Double AMax) {
    return Value >= AMin && Value <= AMax;
}
inline Integer EnsureRange(Integer Value, Integer AMin, Integer AMax) {
    return Value < AMin ? AMin : (Value > AMax ? AMax : Value);
}
inline Int64 EnsureRange(Int64 Value, Int64 AMin, Int64 AMax) {
    return Value < AMin ? AMin : (Value > AMax ? AMax : Value);
}
inline Double EnsureRange(Double Value, Double AMin, Double AMax) {
    return Value < AMin ? AMin : (Value > AMax ? AMax : Value);
}

// Base ** Exponent. Power(0, 0) = 1; a negative base with a non-integer
// exponent raises EInvalidOp.
Extended Power(Extended Base, Extended Exponent);
Extended IntPower(Extended Base, Integer Exponent);

bool IsNan(Extended X);
bool IsInfinite(Extended X);
// Equal within Epsilon; Epsilon 0 picks a tolerance from the magnitudes
// (about 1E-12 of the smaller one for doubles).
bool SameValue(Double A, Double B, Double Epsilon = 0);
bool SameValue(Extended A, Extended B, Extended Epsilon);
inline bool IsZero(Double A, Double Epsilon = 0) {
    return (A < 0 ? -A : A) <= (Epsilon == 0 ? 1E-12 : Epsilon);
}
// -1, 0 or 1.
Integer Sign(Double A);
