/*
 * Stateless string and rectangle tests for the link label, plus a base class whose constructor
 * raises.
 */
#include "controls/JvLinkLabelTools.h"

TStaticObject::TStaticObject() {
    throw EGenericToolsError("This class cannot be instantiated");
}

bool TStringTools::BeginsWith(const AnsiString& S, const AnsiString& Prefix) {
    return S.compare(0, Prefix.size(), Prefix) == 0 && S.size() >= Prefix.size();
}

bool TStringTools::EndsWith(const AnsiString& S, const AnsiString& Suffix) {
    // The size test comes first, because the unsigned subtraction would wrap for a suffix longer
    // than S.
    return S.size() >= Suffix.size() && S.compare(S.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

AnsiString TStringTools::RemoveCRLF(const AnsiString& S) {
    AnsiString R;
    R.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I) {
        // Skips both characters of a pair, so "a\r\nb" gives "ab".
        if (S[I] == '\r' && I + 1 < S.size() && S[I + 1] == '\n') {
            ++I;
            continue;
        }
        R += S[I];
    }
    return R;
}

bool TStringTools::ReplaceAll(const AnsiString& Pattern, const AnsiString& Replacement, AnsiString& S) {
    // An empty pattern is found at position 0 every time, and the loop would not end.
    if (Pattern.empty()) return false;
    bool Replaced = false;
    // Searching from the start each time: a replacement may complete a new
    // occurrence with the text before it.
    for (auto Pos = S.find(Pattern); Pos != AnsiString::npos; Pos = S.find(Pattern)) {
        S.replace(Pos, Pattern.size(), Replacement);
        Replaced = true;
    }
    return Replaced;
}

bool TGraphicTools::PointInRect(const TRect& Rect, const TPoint& Point) {
    // With edges 0 and 10, both 0 and 10 are inside, so touching rectangles share their border
    // points.
    return Point.X >= Rect.Left && Point.X <= Rect.Right && Point.Y >= Rect.Top && Point.Y <= Rect.Bottom;
}
