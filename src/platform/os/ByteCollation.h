// The collation (Collation.h) of single-byte code-page text, read straight
// from the bytes. Each byte's sort elements are worked out once per code
// page, so a comparison converts nothing, allocates nothing, skips the
// common start of both texts and stops at the first differing primary
// weight. It orders exactly as WordSortCompare does on the texts converted
// to UTF-16 (MultiByteToWideChar).
//
// Sort key (AppendSortKey), compared as plain bytes (memcmp, then the
// shorter first), orders as Compare does. Each level's weights are ranked
// per code page (1..n, kept in one byte when n <= 255, else two), so a
// plain letter costs a byte a level:
//   primary    an element's rank; then 0 (no rank starts with 0)
//   secondary  an element's rank (left out for NORM_IGNORENONSPACE)
//   tertiary   an element's rank (left out for NORM_IGNORECASE)
//   marks      7 bytes a hyphen or apostrophe: 1, 0xFFFFFFFF - elements
//              before it (big-endian, so a mark further right sorts first),
//              the character (big-endian)
// Keys are made and read only by this program's sorts, never stored.
#pragma once

#include "platform/os/CollationData.h"
#include "platform/os/WinTypes.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

class TByteCollation {
public:
    // The collation of a single-byte code page, built at its first use and
    // kept for the program's life; nullptr for other code pages.
    static const TByteCollation* For(UINT CodePage);

    // < 0, 0 or > 0.
    int Compare(const char* S1, std::size_t Length1, const char* S2, std::size_t Length2, DWORD Flags) const;
    void AppendSortKey(const char* S, std::size_t Length, DWORD Flags, std::string& Key) const;
    // The same key written at Out, which has room for MaxSortKeyLength
    // bytes; returns its end. For callers that size one buffer for many keys.
    char* WriteSortKey(const char* S, std::size_t Length, DWORD Flags, char* Out) const;
    std::size_t MaxSortKeyLength(std::size_t Length) const { return Length * FMaxKeyBytesPerByte + 1; }

    // The same collation with every rank written in two bytes, as a page
    // with more than 255 weights on a level has them; for tests of that form.
    static std::unique_ptr<TByteCollation> WithWideRanks(UINT CodePage);

    // Set in each plain byte's FPlainKey.
    static constexpr std::uint32_t PlainMark = 1u << 24;

private:
    TByteCollation(UINT CodePage, bool WideRanks);

    std::size_t GeneralKeyLength(const Byte* Begin, const Byte* End, unsigned Set, bool Secondary,
                                 bool Tertiary) const;
    char* WriteGeneralKey(const Byte* Begin, const Byte* End, unsigned Set, bool Secondary, bool Tertiary,
                          char* Out) const;

    // Indexed by the flags' symbol handling (see FlagSet).
    static unsigned FlagSet(DWORD Flags);

    std::array<TCharWeights, 256> FWeights;
    std::array<std::array<std::uint8_t, 256>, 4> FCounted; // elements counted a byte
    std::array<std::array<bool, 256>, 4> FSeparateMark;
    // The primary weight of a byte that gives exactly one element, else 0.
    std::array<std::array<std::uint32_t, 256>, 4> FSinglePrimary;
    // Each element's rank on the three levels, and how many bytes each
    // level's ranks take (1 or 2).
    struct TRanks {
        std::uint16_t Primary, Secondary, Tertiary;
    };
    std::array<std::array<TRanks, 2>, 256> FRanks;
    unsigned FPrimaryBytes = 1, FSecondaryBytes = 1, FTertiaryBytes = 1;
    std::size_t FMaxKeyBytesPerByte = 0;
    // A byte of one element and no separate mark on a page of one-byte
    // ranks: its primary, secondary and tertiary rank in the low three
    // bytes and PlainMark; 0 for any other byte. Most text is only these.
    std::array<std::array<std::uint32_t, 256>, 4> FPlainKey;
};
