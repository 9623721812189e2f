/*
 * Rounds and converts floating-point values to whole numbers, raises to powers and compares within
 * a tolerance. Conversions to an integer type go through a range check, so an out-of-range value
 * raises EInvalidOp before a cast with undefined result. MulDiv stays in integers and reports
 * failure by its result instead.
 */
#include "platform/rtl/Arith.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void RaiseInvalidOp() {
    throw EInvalidOp("Invalid floating point operation");
}

// 2^63: the first magnitude an Int64 cannot hold (exact in long double).
constexpr Extended TwoTo63 = 9223372036854775808.0L;
constexpr Extended TwoTo62 = 4611686018427387904.0L;

Int64 CheckedInt64(Extended X) {
    // The comparisons are negated so that NaN, for which both are false, is refused too. The
    // bounds differ: -2^63 fits an Int64, 2^63 does not.
    if (!(X < TwoTo63) || !(X >= -TwoTo63)) RaiseInvalidOp();
    return static_cast<Int64>(X);
}

Integer CheckedInteger(Extended X) {
    if (!(X <= std::numeric_limits<Integer>::max()) || !(X >= std::numeric_limits<Integer>::min()))
        RaiseInvalidOp();
    return static_cast<Integer>(X);
}

constexpr Double DoubleResolution = 1E-12;
constexpr Extended ExtendedResolution = 1E-16L;

} // namespace

Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator) {
    if (Denominator == 0) return -1;
    const Int64 Product = static_cast<Int64>(Number) * Numerator;
    Int64 Quotient = Product / Denominator;
    const Int64 Remainder = Product % Denominator;
    if (Remainder != 0) {
        const Int64 AbsRem = Remainder < 0 ? -Remainder : Remainder;
        const Int64 AbsDen = Denominator < 0 ? -static_cast<Int64>(Denominator) : Denominator;
        // The direction comes from the operands, since the truncated quotient may be 0 and carry
        // no sign: MulDiv(-1, 1, 2) has quotient 0 and remainder -1 and gives -1.
        if (2 * AbsRem >= AbsDen) Quotient += ((Product < 0) != (Denominator < 0)) ? -1 : 1;
    }
    if (Quotient > std::numeric_limits<Integer>::max() || Quotient < std::numeric_limits<Integer>::min())
        return -1;
    return static_cast<Integer>(Quotient);
}

Int64 Round(Extended X) {
    // Inside +-2^62 the whole part and the fraction are exact in an Int64
    // and a long double: rounded here without the library's long-double
    // calls, which cost more than all the rest (drawing rounds every
    // coordinate). The same result as below.
    if (X > -TwoTo62 && X < TwoTo62) {
        Int64 Lower = static_cast<Int64>(X);
        // The cast truncates towards zero; this makes it the floor for negatives. -2.5 gives -2,
        // then -3 with Diff 0.5, and as -3 is odd the result is -2.
        if (static_cast<Extended>(Lower) > X) --Lower;
        const Extended Diff = X - static_cast<Extended>(Lower);
        if (Diff > 0.5L || (Diff == 0.5L && (Lower & 1) != 0)) ++Lower;
        return Lower;
    }
    if (std::isnan(X) || std::isinf(X)) RaiseInvalidOp();
    const Extended Lower = std::floor(X);
    const Extended Diff = X - Lower;
    Extended Result = Lower;
    if (Diff > 0.5L || (Diff == 0.5L && std::fmod(Lower, 2.0L) != 0)) Result += 1;
    return CheckedInt64(Result);
}

Int64 Trunc(Extended X) {
    if (std::isnan(X) || std::isinf(X)) RaiseInvalidOp();
    return CheckedInt64(std::trunc(X));
}

// Keeps the sign of X: Frac(-1.25) is -0.25.
Extended Frac(Extended X) {
    if (std::isinf(X)) return std::numeric_limits<Extended>::quiet_NaN();
    return X - std::trunc(X);
}

Extended Int(Extended X) {
    return std::trunc(X);
}

Integer Ceil(Extended X) {
    if (std::isnan(X)) RaiseInvalidOp();
    return CheckedInteger(std::ceil(X));
}

Integer Floor(Extended X) {
    if (std::isnan(X)) RaiseInvalidOp();
    return CheckedInteger(std::floor(X));
}

Extended IntPower(Extended Base, Integer Exponent) {
    // Widened before the negation, as the smallest Integer has no positive counterpart.
    Int64 N = Exponent;
    bool Negative = N < 0;
    if (Negative) N = -N;
    Extended Result = 1;
    Extended Factor = Base;
    // Squares Factor for each binary digit of the exponent: 5 is 101 in binary, so Result collects
    // Base and Base^4.
    while (N > 0) {
        if (N & 1) Result *= Factor;
        Factor *= Factor;
        N >>= 1;
    }
    return Negative ? 1 / Result : Result;
}

Extended Power(Extended Base, Extended Exponent) {
    if (Exponent == 0) return 1;
    if (Base == 0) return Exponent > 0 ? 0 : std::numeric_limits<Extended>::infinity();
    // Whole exponents avoid the negative-base check below, so Power(-2, 3) is -8. The magnitude
    // limit keeps the cast in range.
    if (std::trunc(Exponent) == Exponent && std::fabs(Exponent) <= std::numeric_limits<Integer>::max())
        return IntPower(Base, static_cast<Integer>(Exponent));
    if (Base < 0) RaiseInvalidOp();
    return std::pow(Base, Exponent);
}

bool IsNan(Extended X) {
    return std::isnan(X);
}

bool IsInfinite(Extended X) {
    return std::isinf(X);
}

bool SameValue(Double A, Double B, Double Epsilon) {
    if (Epsilon == 0) {
        const Double Smaller = std::fmin(std::fabs(A), std::fabs(B));
        // The tolerance grows with the smaller magnitude but never falls below 1E-12: near 1000 it
        // is 1E-9, near zero 1E-12.
        Epsilon = std::fmax(Smaller * DoubleResolution, DoubleResolution);
    }
    if (A > B) return A - B <= Epsilon;
    return B - A <= Epsilon;
}

bool SameValue(Extended A, Extended B, Extended Epsilon) {
    if (Epsilon == 0) {
        const Extended Smaller = std::fmin(std::fabs(A), std::fabs(B));
        Epsilon = std::fmax(Smaller * ExtendedResolution, ExtendedResolution);
    }
    if (A > B) return A - B <= Epsilon;
    return B - A <= Epsilon;
}

Integer Sign(Double A) {
    // NaN fails both comparisons and gives 0.
    return A > 0 ? 1 : (A < 0 ? -1 : 0);
}
