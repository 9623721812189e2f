#include "platform/rtl/Random.h"

#include <chrono>
#include <cmath>

Integer RandSeed = 0;

namespace {

// One step of the sequence; the new seed as an unsigned number.
UInt64 NextSeed() {
    const UInt64 Next = static_cast<UInt64>(static_cast<Cardinal>(RandSeed)) * 0x08088405u + 1u;
    const Cardinal Low = static_cast<Cardinal>(Next);
    RandSeed = static_cast<Integer>(Low);
    return Low;
}

} // namespace

void Randomize() {
    const auto Ticks = std::chrono::system_clock::now().time_since_epoch();
    const UInt64 Nanos =
        static_cast<UInt64>(std::chrono::duration_cast<std::chrono::nanoseconds>(Ticks).count());
    RandSeed = static_cast<Integer>(static_cast<Cardinal>(Nanos ^ (Nanos >> 32)));
}

Extended Random() {
    return static_cast<Extended>(NextSeed()) / 4294967296.0L;
}

namespace {

// In [0, Magnitude) for Magnitude <= 2^32.
UInt64 RandomBelow(UInt64 Magnitude) {
    return (NextSeed() * Magnitude) >> 32;
}

} // namespace

Integer Random(Integer Range) {
    if (Range >= 0) return static_cast<Integer>(RandomBelow(static_cast<UInt64>(Range)));
    return static_cast<Integer>(
        -static_cast<Int64>(RandomBelow(static_cast<UInt64>(-static_cast<Int64>(Range)))));
}

Integer RandomRange(Integer From, Integer To) {
    const Int64 Low = From < To ? From : To;
    const Int64 Span = From < To ? static_cast<Int64>(To) - From : static_cast<Int64>(From) - To;
    return static_cast<Integer>(Low + static_cast<Int64>(RandomBelow(static_cast<UInt64>(Span))));
}

Extended RandG(Extended Mean, Extended StdDev) {
    Extended U1, S2;
    // S2 = 0 would take the logarithm of zero; it is drawn again like a point outside the circle.
    do {
        U1 = 2 * Random() - 1;
        const Extended U2 = 2 * Random() - 1;
        S2 = U1 * U1 + U2 * U2;
    } while (S2 >= 1 || S2 == 0);
    return std::sqrt(-2 * std::log(S2) / S2) * U1 * StdDev + Mean;
}
