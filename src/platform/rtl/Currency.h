// Currency: a fixed-point number held as a signed 64-bit count of
// ten-thousandths (1.5 is stored as 15000), range about +-922 337 203 685 477.
//
// Conversion from a floating-point number scales by 10 000 and rounds half to
// even, as the floating-point unit's default rounding does (0.03125 ->
// 0.0312, 0.09375 -> 0.0938; most decimal "halves" are not exact doubles and
// simply go to the nearer side). Conversion to an integer (ToInt64) rounds half to even
// as well; Trunc() drops the fraction.
//
// Arithmetic is checked: a result outside the range raises EOverflow
// ("Floating point overflow"), a division by zero EZeroDivide ("Floating
// point division by zero"). Products and quotients are computed exactly and
// rounded half to even to four decimals.
#pragma once

#include "platform/rtl/Types.h"

#include <compare>
#include <type_traits>

class Currency {
public:
    static constexpr Int64 Scale = 10000;

    constexpr Currency() = default;
    // From any integer type (checked against the range).
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Currency(T Value) {
        if constexpr (std::is_unsigned_v<T>)
            FValue = FromUnsigned(static_cast<UInt64>(Value));
        else
            FValue = FromInteger(static_cast<Int64>(Value));
    }
    // From a floating-point number (rounded half to even to 4 decimals;
    // EOverflow outside the range, EInvalidOp for NaN).
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    Currency(T Value) : FValue(FromExtended(static_cast<Extended>(Value))) {}

    // Raw access to the scaled value.
    static constexpr Currency FromRaw(Int64 Raw) {
        Currency C;
        C.FValue = Raw;
        return C;
    }
    constexpr Int64 GetRaw() const { return FValue; }
    constexpr void SetRaw(Int64 Raw) { FValue = Raw; }

    double ToDouble() const { return static_cast<double>(FValue) / Scale; }
    Extended ToExtended() const { return static_cast<Extended>(FValue) / Scale; }
    explicit operator double() const { return ToDouble(); }
    explicit operator long double() const { return ToExtended(); }
    // Rounded half to even.
    Int64 ToInt64() const;
    // Fraction dropped.
    Int64 Trunc() const { return FValue / Scale; }

    Currency operator-() const;
    Currency operator+() const { return *this; }
    Currency& operator+=(const Currency& Other);
    Currency& operator-=(const Currency& Other);
    Currency& operator*=(const Currency& Other);
    Currency& operator/=(const Currency& Other);

    friend Currency operator+(Currency A, const Currency& B) { return A += B; }
    friend Currency operator-(Currency A, const Currency& B) { return A -= B; }
    friend Currency operator*(Currency A, const Currency& B) { return A *= B; }
    friend Currency operator/(Currency A, const Currency& B) { return A /= B; }

    friend constexpr bool operator==(const Currency& A, const Currency& B) { return A.FValue == B.FValue; }
    friend constexpr std::strong_ordering operator<=>(const Currency& A, const Currency& B) {
        return A.FValue <=> B.FValue;
    }

private:
    static Int64 FromInteger(Int64 Value);
    static Int64 FromUnsigned(UInt64 Value);
    static Int64 FromExtended(Extended Value);

    Int64 FValue = 0;
};

// Raises EOverflow / EZeroDivide with the texts above (shared with the
// conversions that produce Currency values).
[[noreturn]] void RaiseCurrencyOverflow();
