// Feeds arbitrary text to the script compiler and runs the p-code it gives
// under a step bound: compiling reports errors in its list, running either
// ends or raises an Exception, never crashes or hangs.
#include "report/engine/frGlobals.h"
#include "report/engine/frInterpretator.h"

#include "platform/rtl/StringList.h"

#include <cstddef>
#include <cstdint>

namespace {

class TBoundedInterpretator : public TfrInterpretator {
public:
    void GetValue(const AnsiString& Name, Variant& Value) override {
        Value = static_cast<int>(Name.size() % 3);
    }
    void SetValue(const AnsiString&, const Variant&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TStringList Script, PCode, Errors;
    Script.SetText(AnsiString(reinterpret_cast<const char*>(Data), Size));
    TBoundedInterpretator I;
    I.PrepareScript(&Script, &PCode, &Errors);
    if (Errors.GetCount() > 1) __builtin_trap();
    int Polls = 0;
    ScriptStopRequested = [&] { return ++Polls >= 4; };
    try {
        I.DoScript(&PCode);
    } catch (const Exception&) {
    }
    ScriptStopRequested = nullptr;
    return 0;
}
