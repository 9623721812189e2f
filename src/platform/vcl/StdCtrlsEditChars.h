// The characters of an edit's text as the caret steps over them: a byte of
// code-page text each, except a line break (CR LF, one step) and a carried
// file-name character (see OSNames.h), whose escaped bytes are one
// character to the user: one step, one deletion, selected whole.
#pragma once

#include "platform/rtl/OSNames.h"
#include "platform/rtl/Types.h"

#include <vector>

class TEditChars {
public:
    // The characters of Text[From, To) (To -1: to the end); From is a
    // character boundary of the whole text (a line's start).
    explicit TEditChars(const AnsiString& Text, Integer From = 0, Integer To = -1);
    // The carried character starting at I, or null.
    const TCarriedChar* CarriedAt(Integer I) const;
    // The boundary before I and after it (I itself at the ends).
    Integer Before(Integer I) const;
    Integer After(Integer I) const;
    // The boundary at or before I.
    Integer StartOf(Integer I) const;

private:
    // The carried character holding the byte at I, or null.
    const TCarriedChar* Holding(Integer I) const;
    const AnsiString& FText;
    Integer FFrom, FTo;
    std::vector<TCarriedChar> FCarried; // positions in the whole text
};
