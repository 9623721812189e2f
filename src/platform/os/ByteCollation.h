// The collation (Collation.h) of single-byte code-page text, read straight
// from the bytes. Each byte's sort elements are worked out once per code
// page, so a comparison converts nothing, allocates nothing, skips the
// common start of both texts and stops at the first differing primary
// weight. It orders exactly as WordSortCompare does on the texts converted
// to UTF-16 (MultiByteToWideChar).
//
// Sort key (AppendSortKey), compared as plain bytes (memcmp, then the
// shorter first), orders as Compare does:
//   primary    3 bytes an element: group, value high, value low; then 0
//   secondary  3 bytes an element, big-endian (left out for NORM_IGNORENONSPACE)
//   tertiary   1 byte an element (left out for NORM_IGNORECASE)
//   marks      7 bytes a hyphen or apostrophe: 1, 0xFFFFFFFF - elements
//              before it (big-endian, so a mark further right sorts first),
//              the character (big-endian)
#pragma once

#include "platform/os/CollationData.h"
#include "platform/os/WinTypes.h"

#include <array>
#include <cstddef>
#include <string>

class TByteCollation {
public:
    // The collation of a single-byte code page, built at its first use and
    // kept for the program's life; nullptr for other code pages.
    static const TByteCollation* For(UINT CodePage);

    // < 0, 0 or > 0.
    int Compare(const char* S1, std::size_t Length1, const char* S2, std::size_t Length2, DWORD Flags) const;
    void AppendSortKey(const char* S, std::size_t Length, DWORD Flags, std::string& Key) const;

private:
    explicit TByteCollation(UINT CodePage);

    // Indexed by the flags' symbol handling (see FlagSet).
    static unsigned FlagSet(DWORD Flags);

    std::array<TCharWeights, 256> FWeights;
    std::array<std::array<std::uint8_t, 256>, 4> FCounted; // elements counted a byte
    std::array<std::array<bool, 256>, 4> FSeparateMark;
    // The primary weight of a byte that gives exactly one element, else 0.
    std::array<std::array<std::uint32_t, 256>, 4> FSinglePrimary;
    // A byte of one element and no separate mark, and its element's key
    // bytes (primary 3, secondary 3, tertiary 1): most text is only these.
    std::array<std::array<bool, 256>, 4> FPlain;
    std::array<std::array<char, 8>, 256> FKeyBytes;
};
