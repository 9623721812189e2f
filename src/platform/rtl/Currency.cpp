/*
 * Checked arithmetic and conversions for a scaled 64-bit value. Products and quotients widen to
 * 128 bits and go through DivRoundEven, which rounds and checks the range in one place, while sums
 * and differences rely on overflow builtins. Errors are thrown before FValue is assigned, so a
 * failed compound assignment leaves the left operand as it was.
 */
#include "platform/rtl/Currency.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>
#include <limits>

namespace {

constexpr Int64 MaxRaw = std::numeric_limits<Int64>::max();
constexpr Int64 MinRaw = std::numeric_limits<Int64>::min();

// Divides exactly and rounds half to even.
Int64 DivRoundEven(__int128 N, __int128 D) {
    if (D == 0) throw EZeroDivide("Floating point division by zero");
    if (D < 0) {
        N = -N;
        D = -D;
    }
    __int128 Q = N / D;
    __int128 R = N % D;
    if (R != 0) {
        // Doubling the remainder compares it with one half without fractions: 25000 / 10000 gives
        // Q 2 and a tie, and the even 2 stays; 35000 / 10000 ties at the odd 3 and becomes 4.
        __int128 Twice = (R < 0 ? -R : R) * 2;
        if (Twice > D || (Twice == D && (Q & 1) != 0)) Q += R < 0 ? -1 : 1;
    }
    if (Q > MaxRaw || Q < MinRaw) RaiseCurrencyOverflow();
    return static_cast<Int64>(Q);
}

} // namespace

void RaiseCurrencyOverflow() {
    throw EOverflow("Floating point overflow");
}

Int64 Currency::FromInteger(Int64 Value) {
    // The limits are divided instead of multiplying Value, so the test itself cannot overflow.
    if (Value > MaxRaw / Scale || Value < MinRaw / Scale) RaiseCurrencyOverflow();
    return Value * Scale;
}

Int64 Currency::FromUnsigned(UInt64 Value) {
    if (Value > static_cast<UInt64>(MaxRaw / Scale)) RaiseCurrencyOverflow();
    return static_cast<Int64>(Value) * Scale;
}

Int64 Currency::FromExtended(Extended Value) {
    if (std::isnan(Value)) throw EInvalidOp("Invalid floating point operation");
    const Extended Scaled = Value * Scale;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!(Scaled < 9223372036854775808.0L) || !(Scaled >= -9223372036854775808.0L)) RaiseCurrencyOverflow();
    // Half to even regardless of the thread's rounding mode.
    Extended Floor = std::floor(Scaled);
    // Floor keeps Diff in 0..1 for negative values too: -2.5 has floor -3 and Diff 0.5, and the
    // odd -3 moves up to -2.
    Extended Diff = Scaled - Floor;
    Int64 Result = static_cast<Int64>(Floor);
    if (Diff > 0.5L || (Diff == 0.5L && (Result & 1) != 0)) {
        if (Result == MaxRaw) RaiseCurrencyOverflow();
        ++Result;
    }
    return Result;
}

Int64 Currency::ToInt64() const {
    return DivRoundEven(FValue, Scale);
}

Currency Currency::operator-() const {
    // The least raw value has no positive counterpart in 64 bits.
    if (FValue == MinRaw) RaiseCurrencyOverflow();
    return FromRaw(-FValue);
}

Currency& Currency::operator+=(const Currency& Other) {
    Int64 Result;
    if (__builtin_add_overflow(FValue, Other.FValue, &Result)) RaiseCurrencyOverflow();
    FValue = Result;
    return *this;
}

Currency& Currency::operator-=(const Currency& Other) {
    Int64 Result;
    if (__builtin_sub_overflow(FValue, Other.FValue, &Result)) RaiseCurrencyOverflow();
    FValue = Result;
    return *this;
}

Currency& Currency::operator*=(const Currency& Other) {
    FValue = DivRoundEven(static_cast<__int128>(FValue) * Other.FValue, Scale);
    return *this;
}

Currency& Currency::operator/=(const Currency& Other) {
    FValue = DivRoundEven(static_cast<__int128>(FValue) * Scale, Other.FValue);
    return *this;
}
