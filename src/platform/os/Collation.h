// The collation of this platform: one "word sort" for every locale it
// knows. CompareStringA/W (Locale.h) and the run-time layer's AnsiCompareStr,
// AnsiCompareText, WideCompareStr and WideCompareText use it.
//
// Each character becomes zero or more sort elements with three weights:
//   1. primary: the group, then the value within it. Groups in order:
//        white space (space, tab, line breaks, no-break space);
//        other symbols and punctuation, by character code;
//        digits 0-9 (superscript digits count as digits);
//        letters: Latin a-z, then Greek, then Cyrillic, then the letters of
//        other scripts by code. A letter's value is its base letter in
//        lower case: accents and case do not count here. Ligatures and
//        special letters expand: æ = ae, œ = oe, ß = ss, þ = th, ĳ = ij;
//        ø, đ, ð, ł, ħ, ŧ, ı, ĸ, ſ, ƒ, ª, º are variants of o, d, d, l, h, t,
//        i, k, s, f, a, o.
//   2. secondary: the accent (none first, then by accent number, the marks
//      of a letter from left to right; expanded letters after the plain
//      spelling, so "ss" < "ß").
//   3. tertiary: case, lower before upper.
// Hyphens (U+002D, U+00AD, U+2010, U+2011) and apostrophes (U+0027, U+2019)
// are left out of the three levels; control characters are ignored
// altogether.
//
// Two texts compare by the primary weights of all their elements, left to
// right (a text that is a prefix of the other comes first); only when those
// are equal by the secondary weights, then by the tertiary ones; and only
// when all three are equal do the hyphens and apostrophes decide: the text
// without (further) ones first, else the one whose next hyphen or apostrophe
// stands further right, else the apostrophe before the hyphen. So:
//   "a" < "A" < "á" < "Á" < "ab"     (case and accent only after the letters)
//   "coop" < "co-op" < "Coop"        (the hyphen only after everything else)
//   "1" < "9" < "10" < "a"           (digits before letters, by character)
//   "!" < "1" < "a"                  (symbols before digits)
//
// Flags: NORM_IGNORECASE skips the tertiary level, NORM_IGNORENONSPACE the
// secondary one, NORM_IGNORESYMBOLS drops white space, symbols, hyphens and
// apostrophes altogether; SORT_STRINGSORT makes hyphens and apostrophes
// ordinary symbols. Other locale-specific orders (Swedish å after z, Spanish
// ch ...) are not made.
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

#include <cstddef>

// < 0, 0 or > 0.
int WordSortCompare(const WideChar* S1, std::size_t Length1, const WideChar* S2, std::size_t Length2,
                    DWORD Flags);

// The base letter of a letter with an accent (upper case stays upper), the
// character itself otherwise.
WideChar BaseLetterOf(WideChar C);

// True for the characters the collation sorts as letters.
bool IsLetterChar(WideChar C);

// Case mapping of one UTF-16 character: the run-time layer's pairs (Latin-1,
// Latin Extended-A, Greek, Cyrillic) and the Greek letters with tonos and
// dialytika.
WideChar WideUpperChar(WideChar C);
WideChar WideLowerChar(WideChar C);
