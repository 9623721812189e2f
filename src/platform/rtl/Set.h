// TSet<E, Max>: a "set of" an enumeration, one bit per ordinal 0 .. Max-1.
//
// Used for component state, font styles, option sets and the like. Elements
// are enumeration values (or integers) whose ordinal is below Max; an ordinal
// outside 0 .. Max-1 is never a member (Include ignores it), so a bad value
// read from outside cannot write past the storage.
//
//   TSet<TFontStyle, 4> S{fsBold, fsItalic};
//   S.Include(fsUnderline); if (S.Contains(fsBold)) ...; S = S - TSet<...>{fsBold};
//
// Storage is an array of 64-bit words, bit (Ordinal % 64) of word
// (Ordinal / 64). ToInt/FromInt give the low 64 ordinals as a bit mask
// (bit n = ordinal n), which is how small sets travel through type
// information and streams.
#pragma once

#include "platform/rtl/Types.h"

#include <initializer_list>
#include <type_traits>

template <class E, int Max = 32> class TSet {
    static_assert(Max > 0 && Max <= 256, "a set holds at most 256 ordinals");

public:
    using ElementType = E;
    static constexpr int MaxElements = Max;

    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> Items) {
        for (E Item : Items)
            Include(Item);
    }

    // The members 0 .. Max-1 whose bits are set in Mask (bit n = ordinal n).
    static constexpr TSet FromInt(UInt64 Mask) {
        TSet Result;
        Result.FBits[0] = Mask & LowMask();
        return Result;
    }
    constexpr UInt64 ToInt() const { return FBits[0]; }

    constexpr TSet& Include(E Item) { return IncludeOrd(Ord(Item)); }
    constexpr TSet& Exclude(E Item) { return ExcludeOrd(Ord(Item)); }
    constexpr bool Contains(E Item) const { return ContainsOrd(Ord(Item)); }

    // The same by ordinal, for type information and streaming.
    constexpr TSet& IncludeOrd(int Ordinal) {
        if (Ordinal >= 0 && Ordinal < Max) FBits[Ordinal / 64] |= UInt64(1) << (Ordinal % 64);
        return *this;
    }
    constexpr TSet& ExcludeOrd(int Ordinal) {
        if (Ordinal >= 0 && Ordinal < Max) FBits[Ordinal / 64] &= ~(UInt64(1) << (Ordinal % 64));
        return *this;
    }
    constexpr bool ContainsOrd(int Ordinal) const {
        return Ordinal >= 0 && Ordinal < Max && (FBits[Ordinal / 64] >> (Ordinal % 64)) & 1;
    }

    constexpr bool Empty() const {
        for (UInt64 W : FBits)
            if (W) return false;
        return true;
    }
    constexpr void Clear() {
        for (UInt64& W : FBits)
            W = 0;
    }
    constexpr int Count() const {
        int N = 0;
        for (UInt64 W : FBits)
            for (; W; W &= W - 1)
                ++N;
        return N;
    }

    // Union, difference, intersection.
    friend constexpr TSet operator+(TSet A, const TSet& B) { return A += B; }
    friend constexpr TSet operator-(TSet A, const TSet& B) { return A -= B; }
    friend constexpr TSet operator*(TSet A, const TSet& B) { return A *= B; }
    friend constexpr TSet operator+(TSet A, E Item) { return A.Include(Item); }
    friend constexpr TSet operator-(TSet A, E Item) { return A.Exclude(Item); }
    constexpr TSet& operator+=(const TSet& B) {
        for (int I = 0; I < Words; ++I)
            FBits[I] |= B.FBits[I];
        return *this;
    }
    constexpr TSet& operator-=(const TSet& B) {
        for (int I = 0; I < Words; ++I)
            FBits[I] &= ~B.FBits[I];
        return *this;
    }
    constexpr TSet& operator*=(const TSet& B) {
        for (int I = 0; I < Words; ++I)
            FBits[I] &= B.FBits[I];
        return *this;
    }
    constexpr TSet& operator+=(E Item) { return Include(Item); }
    constexpr TSet& operator-=(E Item) { return Exclude(Item); }

    friend constexpr bool operator==(const TSet& A, const TSet& B) {
        for (int I = 0; I < Words; ++I)
            if (A.FBits[I] != B.FBits[I]) return false;
        return true;
    }
    // Subset and superset ("A <= B": every member of A is in B).
    friend constexpr bool operator<=(const TSet& A, const TSet& B) { return (A - B).Empty(); }
    friend constexpr bool operator>=(const TSet& A, const TSet& B) { return (B - A).Empty(); }

private:
    static constexpr int Words = (Max + 63) / 64;
    static constexpr UInt64 LowMask() { return Max >= 64 ? ~UInt64(0) : (UInt64(1) << Max) - 1; }
    static constexpr int Ord(E Item) {
        if constexpr (std::is_enum_v<E>)
            return static_cast<int>(static_cast<std::underlying_type_t<E>>(Item));
        else
            return static_cast<int>(Item);
    }

    UInt64 FBits[Words] = {};
};
