// The characters of an edit's text as the caret steps over them.
#include "platform/vcl/StdCtrlsEditChars.h"

#include <algorithm>

// Answers where the caret may stand in a text, so that a step does not split a line break or a
// carried character. The constructor finds the carried characters once, and Holding searches that
// list for the one covering a byte; the stepping methods build on it. The text is held by
// reference and must outlive the object unchanged.
TEditChars::TEditChars(const AnsiString& Text, Integer From, Integer To) : FText(Text) {
    const Integer N = static_cast<Integer>(Text.size());
    FFrom = std::clamp<Integer>(From, 0, N);
    FTo = To < 0 ? N : std::clamp<Integer>(To, FFrom, N);
    FCarried = CarriedChars(Text.data() + FFrom, static_cast<std::size_t>(FTo - FFrom));
    for (TCarriedChar& C : FCarried) {
        // Positions found in the slice become positions in the whole text: 2 to 8 in a slice from
        // 10 becomes 12 to 18.
        C.Start += static_cast<std::size_t>(FFrom);
        C.End += static_cast<std::size_t>(FFrom);
    }
}

const TCarriedChar* TEditChars::Holding(Integer I) const {
    if (FCarried.empty() || I < 0) return nullptr;
    // The last character starting at or before I.
    auto It = std::upper_bound(FCarried.begin(), FCarried.end(), static_cast<std::size_t>(I),
                               [](std::size_t P, const TCarriedChar& C) { return P < C.Start; });
    if (It == FCarried.begin()) return nullptr;
    --It;
    return static_cast<std::size_t>(I) < It->End ? &*It : nullptr;
}

const TCarriedChar* TEditChars::CarriedAt(Integer I) const {
    const TCarriedChar* C = Holding(I);
    return C && C->Start == static_cast<std::size_t>(I) ? C : nullptr;
}

Integer TEditChars::Before(Integer I) const {
    if (I <= FFrom) return std::max<Integer>(I, 0);
    // With CR at 3 and LF at 4, stepping back from 5 gives 3.
    if (I >= 2 && FText[I - 1] == '\n' && FText[I - 2] == '\r') return I - 2;
    const TCarriedChar* C = Holding(I - 1);
    return C ? static_cast<Integer>(C->Start) : I - 1;
}

Integer TEditChars::After(Integer I) const {
    if (I >= FTo) return std::min(I, FTo);
    if (I + 1 < FTo && FText[I] == '\r' && FText[I + 1] == '\n') return I + 2;
    const TCarriedChar* C = Holding(I);
    return C ? static_cast<Integer>(C->End) : I + 1;
}

Integer TEditChars::StartOf(Integer I) const {
    const TCarriedChar* C = Holding(I);
    return C ? static_cast<Integer>(C->Start) : I;
}
