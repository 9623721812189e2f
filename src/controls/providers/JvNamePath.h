// Splitting of the name and ID paths that items and contexts are found by:
// segments end at the first "\" or "/", whichever comes first.
#pragma once

#include "platform/rtl/Types.h"

struct TNamePathSplit {
    AnsiString Segment;
    AnsiString Rest;
    bool HasSeparator = false;
};

inline TNamePathSplit SplitNamePath(const AnsiString& Path) {
    TNamePathSplit R;
    auto Pos = Path.find_first_of("\\/");
    if (Pos == AnsiString::npos) {
        R.Segment = Path;
    } else {
        R.Segment = Path.substr(0, Pos);
        R.Rest = Path.substr(Pos + 1);
        R.HasSeparator = true;
    }
    return R;
}
