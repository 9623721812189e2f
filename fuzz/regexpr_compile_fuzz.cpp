// Feeds arbitrary pattern text to the mask regular-expression compiler, then
// feeds input to what compiled. The first byte holds the switches (bit 0
// ignore case, bit 1 auto-completion, bit 2 a point as date separator); the
// rest is the pattern up to the first zero byte, then the input. A compile
// either succeeds within the automaton's bounds or raises EcxRegExprError
// with at least one error; feeding, stepping back and restarting never raise.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "ui/editframework/cxRegExpr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const uint8_t Flags = Data[0];
    const char* Rest = reinterpret_cast<const char*>(Data + 1);
    const size_t RestSize = Size - 1;
    const void* Zero = std::memchr(Rest, 0, RestSize);
    const size_t PatternSize = Zero ? static_cast<size_t>(static_cast<const char*>(Zero) - Rest) : RestSize;
    const AnsiString Pattern(Rest, PatternSize);
    const AnsiString Input = Zero ? AnsiString(Rest + PatternSize + 1, RestSize - PatternSize - 1) : AnsiString();

    DateSeparator = (Flags & 4) ? '.' : '/';
    TcxRegExpr R;
    R.SetIgnoreCase(Flags & 1);
    R.SetAutoComplete(Flags & 2);
    Integer Inserted = 0;
    R.OnLiteralInserted = [&Inserted](char) { ++Inserted; };
    try {
        R.Compile(Pattern);
    } catch (const EcxRegExprError& E) {
        if (E.Errors->Count() == 0) std::abort();
        for (Integer I = 0; I < E.Errors->Count(); ++I)
            if (E.Errors->Items(I)->GetFullMessage().empty()) std::abort();
        RestoreDefaultFormatSettings();
        return 0;
    }
    if (!R.IsCompiled() || R.StateCount() > TcxRegExpr::MaxStates) std::abort();
    Integer Fed = 0;
    for (char C : Input) {
        // A byte 0x7F steps back instead of feeding.
        if (C == 0x7F) {
            if (R.StepBack()) --Fed;
            continue;
        }
        if (R.FeedChar(C)) ++Fed;
    }
    R.IsMatchComplete();
    R.Restart();
    if (!R.IsAtStart()) std::abort();
    AnsiString Accepted;
    R.FeedText(Input, Accepted);
    if (Accepted.size() > Input.size()) std::abort();
    RestoreDefaultFormatSettings();
    return 0;
}
