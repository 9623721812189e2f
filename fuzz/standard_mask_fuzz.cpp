// Feeds arbitrary mask text to the classic edit-mask parser and applies the
// mask to a value. The input is the mask up to the first zero byte, then the
// value. Every text is a mask; the formatted text always has one character
// per place and unformats to no more than that.
#include "ui/editframework/cxStandardMask.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const char* Text = reinterpret_cast<const char*>(Data);
    const void* Zero = std::memchr(Text, 0, Size);
    const size_t MaskSize = Zero ? static_cast<size_t>(static_cast<const char*>(Zero) - Text) : Size;
    const AnsiString Mask(Text, MaskSize);
    const AnsiString Value = Zero ? AnsiString(Text + MaskSize + 1, Size - MaskSize - 1) : AnsiString();

    TcxStandardMask M;
    M.Compile(Mask);
    const size_t Count = static_cast<size_t>(M.Count());
    if (M.GetBlankTemplate().size() != Count) std::abort();
    if (M.GetEmptyValue().size() > Count) std::abort();
    for (bool ConvertCase : {false, true}) {
        AnsiString S = Value;
        M.Format(S, ConvertCase);
        if (S.size() != Count) std::abort();
        AnsiString Formatted = S;
        M.IsFullValid(Formatted);
        M.Unformat(S);
        if (S.size() > Count) std::abort();
    }
    AnsiString Raw = Value;
    M.IsFullValid(Raw);
    return 0;
}
