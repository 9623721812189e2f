#include "platform/rtl/Format.h"

// Interim formatter: %d and %s only, until the full implementation lands.
AnsiString Format(const AnsiString& Fmt, const TVarRec* Args, int Count) {
    AnsiString Out;
    int Next = 0;
    for (size_t I = 0; I < Fmt.size(); ++I) {
        if (Fmt[I] != '%' || I + 1 >= Fmt.size()) {
            Out += Fmt[I];
            continue;
        }
        char C = Fmt[++I];
        if (C == '%') {
            Out += '%';
            continue;
        }
        if (Next >= Count) break;
        const TVarRec& A = Args[Next++];
        switch (A.VType) {
        case TVarRec::vtInteger: Out += std::to_string(A.VInteger); break;
        case TVarRec::vtInt64: Out += std::to_string(A.VInt64); break;
        case TVarRec::vtAnsiString: Out += *A.VAnsiString; break;
        case TVarRec::vtPChar: Out += A.VPChar ? A.VPChar : ""; break;
        default: break;
        }
    }
    return Out;
}

AnsiString Format(const AnsiString& Fmt, TVarRecs Args) {
    return Format(Fmt, Args.begin(), static_cast<int>(Args.size()));
}
