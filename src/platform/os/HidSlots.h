// The names "HID.dll" exports, in the order of the HID link's slot table:
// the library offers exactly these, and a binding resolves exactly these.
#pragma once

constexpr int HidSlotCount = 46;
extern const char* const HidSlotNames[HidSlotCount];
