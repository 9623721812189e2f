// The pseudo-random generator: one global 32-bit linear congruential sequence,
//   RandSeed := RandSeed * 0x08088405 + 1 (mod 2^32),
// so that a fixed RandSeed replays the same numbers (tests, reproducible runs). Each call of Random or
// Random(Range) advances it by one step; RandG by two or more. The generator is not for secrets.
#pragma once

#include "platform/rtl/Types.h"

// The seed, read and written freely. The GUI thread owns it.
extern Integer RandSeed;

// Seeds from the clock.
void Randomize();

// In [0, 1): the new seed, taken as unsigned, times 2^-32.
Extended Random();
// In [0, Range): the high 32 bits of the new seed (unsigned) times Range. A negative Range gives values in
// (Range, 0]; 0 gives 0. The seed advances in every case.
Integer Random(Integer Range);
// In [lower, upper) of the two bounds, whichever order they come in; equal bounds give that value.
Integer RandomRange(Integer From, Integer To);

// Normally distributed with the given mean and standard deviation (polar method).
Extended RandG(Extended Mean, Extended StdDev);
