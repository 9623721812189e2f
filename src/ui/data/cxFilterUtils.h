// Routines the filter criteria and the data-set filter share: the LIKE
// matcher and the ";"-separated token reader.
#pragma once

#include "platform/rtl/Types.h"

// Whether Text matches Pattern. AnyRun matches any run of characters, OneChar
// exactly one, EscapeChar (when not #0) makes the next pattern character
// literal; other characters compare byte for byte. A wildcard run that is not
// the last pattern character needs at least one text character left where it
// starts, so "a%%" does not match "a" while "a%" does. Runs in
// O(text length x pattern length) at worst: no backtracking blow-up.
bool MatchLikePattern(const AnsiString& Text, const AnsiString& Pattern, char AnyRun, char OneChar,
                      char EscapeChar = '\0');

// The next ";"-separated token of S from Pos (1-based), trimmed; Pos moves past
// the separator. Returns false when Pos is already past the end.
bool GetNextSemicolonToken(const AnsiString& S, Integer& Pos, AnsiString& Token);
