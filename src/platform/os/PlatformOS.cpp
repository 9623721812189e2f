/*
 * Joins the run-time layer to the OS layer at start-up. One table of functions answers string
 * comparison and case mapping: narrow comparisons go through AnsiCompare, wide ones straight to
 * WordSortCompare, and the case-ignoring forms differ from the exact ones just by NORM_IGNORECASE.
 * The table, the ANSI code page, a HID backend and a sound sink are then installed in one guarded
 * pass, the last two chosen together from the environment.
 */
#include "platform/os/PlatformOS.h"

#include "platform/os/ByteCollation.h"
#include "platform/os/CodePage.h"
#include "platform/os/Collation.h"
#include "platform/os/HidBackend.h"
#include "platform/os/Locale.h"
#include "platform/os/Sound.h"
#include "platform/os/UserLocale.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"

#include <cstdlib>
#include <mutex>

namespace {

// Widens one byte to one unit, so the result keeps Length exactly and embedded zero bytes do not
// end it.
WideString AnsiWide(const char* S, std::size_t Length) {
    const UINT Acp = GetACP();
    WideString Result(Length, u'\0');
    for (std::size_t I = 0; I < Length; ++I)
        Result[I] = SingleByteToWide(Acp, static_cast<Byte>(S[I]));
    return Result;
}

int AnsiCompare(const char* S1, std::size_t Len1, const char* S2, std::size_t Len2, DWORD Flags) {
    // Field and section names are looked up by this comparison many times
    // a start: read the bytes directly where the code page allows.
    if (const TByteCollation* Bytes = TByteCollation::For(GetACP()))
        return Bytes->Compare(S1, Len1, S2, Len2, Flags);
    // Reached when For gives null for this code page; both sides then go through the comparison
    // the Wide forms use.
    WideString W1 = AnsiWide(S1, Len1), W2 = AnsiWide(S2, Len2);
    return WordSortCompare(W1.data(), W1.size(), W2.data(), W2.size(), Flags);
}

TStringCollation MakeCollation() {
    TStringCollation C;
    C.CompareStr = [](const char* S1, std::size_t L1, const char* S2, std::size_t L2) {
        return AnsiCompare(S1, L1, S2, L2, 0);
    };
    C.CompareText = [](const char* S1, std::size_t L1, const char* S2, std::size_t L2) {
        return AnsiCompare(S1, L1, S2, L2, NORM_IGNORECASE);
    };
    C.UpperCase = [](const AnsiString& S) {
        AnsiString R = S;
        // Maps in place, so it works on the copy R and leaves S as it was.
        CharUpperBuffA(R.data(), static_cast<DWORD>(R.size()));
        return R;
    };
    C.LowerCase = [](const AnsiString& S) {
        AnsiString R = S;
        CharLowerBuffA(R.data(), static_cast<DWORD>(R.size()));
        return R;
    };
    C.WideCompareStr = [](const WideChar* S1, std::size_t L1, const WideChar* S2, std::size_t L2) {
        return WordSortCompare(S1, L1, S2, L2, 0);
    };
    C.WideCompareText = [](const WideChar* S1, std::size_t L1, const WideChar* S2, std::size_t L2) {
        return WordSortCompare(S1, L1, S2, L2, NORM_IGNORECASE);
    };
    C.WideUpperCase = [](const WideString& S) {
        WideString R = S;
        CharUpperBuffW(R.data(), static_cast<DWORD>(R.size()));
        return R;
    };
    C.WideLowerCase = [](const WideString& S) {
        WideString R = S;
        CharLowerBuffW(R.data(), static_cast<DWORD>(R.size()));
        return R;
    };
    return C;
}

} // namespace

void InitPlatformOS() {
    static std::once_flag Once;
    // Callers arriving during the first run wait here until it is finished; if it throws, the next
    // call tries again.
    std::call_once(Once, [] {
        SetStringCollation(MakeCollation());
        InstallActiveAnsiCodePage();
        // Only presence counts: a value of "0" also selects the headless pair.
        const bool Headless = std::getenv("KELDRO_HEADLESS") != nullptr;
        if (Headless) {
            UseVirtualHidBackend();
            SetSoundSink(CreateSilentSoundSink());
        } else {
            UseHidrawBackend();
            SetSoundSink(CreateSystemSoundSink());
        }
    });
}
