#pragma once

// Line helpers the script editor's model and view share.

#include "platform/rtl/Types.h"

#include <cctype>
#include <cstddef>

namespace frSyntaxText {

inline bool IsWordChar(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) != 0 || C == '_';
}

inline AnsiString TrimRight(const AnsiString& S) {
    std::size_t N = S.size();
    while (N > 0 && S[N - 1] == ' ')
        --N;
    return S.substr(0, N);
}

// First non-blank column (1-based); 0 for a blank line.
inline int FirstNonBlank(const AnsiString& S) {
    for (std::size_t I = 0; I < S.size(); ++I)
        if (S[I] != ' ') return static_cast<int>(I) + 1;
    return 0;
}

} // namespace frSyntaxText
