// One number that changes whenever any owner's Components[] changes (a
// component joins or leaves an owner, or moves in its list): what is kept
// from a walk of a Components[] is good while the number is unchanged.
#pragma once

#include "platform/rtl/Types.h"

UInt64 GetComponentsStamp();
