// File masks: `TMask` and `MatchesMask`.
//
// A mask is matched against a whole name, one character at a time:
//   *        any run of characters, the empty one included
//   ?        exactly one character
//   [set]    one character of the set: single characters and ranges "a-z"
//            (by character code); a '-' first or last in the set is itself
//   [!set]   one character not in the set
//   other    the character itself
// Case is ignored (the locale's AnsiUpperCase on both sides). There is no
// escape character: a literal '*', '?' or '[' is written as a set ("[*]").
//
// A mask that cannot be read raises EMaskException "Invalid mask '%s' at
// position %d" (the mask, the 1-based position of the fault): a set that is
// never closed (position of its '['), an empty set "[]" or "[!]" and a
// reversed range "[z-a]" (position of the ']' or of the range's first
// character).
#pragma once

#include "platform/rtl/Exceptions.h"

#include <bitset>
#include <vector>

class EMaskException : public Exception {
    K_CLASS(EMaskException, Exception)
public:
    using Exception::Exception;
    // The 1-based position of the fault in the mask (0: not known).
    Integer Position = 0;
};

extern const char* const SInvalidMask; // "Invalid mask '%s' at position %d"

class TMask : public TObject {
    K_CLASS(TMask, TObject)
public:
    // Reads the mask; raises EMaskException when it cannot be read.
    explicit TMask(const AnsiString& MaskValue);
    bool Matches(const AnsiString& FileName) const;

private:
    enum TMaskKind { mkChar, mkAny, mkStar, mkSet };
    struct TMaskElement {
        TMaskKind Kind = mkChar;
        char Char = 0;        // mkChar: upper-cased
        std::bitset<256> Set; // mkSet: upper-cased members (negation already applied)
    };
    // Invariant: no two mkStar elements follow each other.
    std::vector<TMaskElement> FElements;
};

// TMask(Mask).Matches(FileName); raises EMaskException for a bad mask.
bool MatchesMask(const AnsiString& FileName, const AnsiString& Mask);
