/*
 * Holds what component reading and writing share: the 80-bit float encoding, the stream entry
 * points and a process-wide list of lookup functions for global components. Constructing a TFiler
 * installs the hooks that lead from a component back to the reader's ReadData or the writer's
 * WriteData. Each entry point uses a reader or writer of its own for one root component.
 */
#include "platform/rtl/Filer.h"

#include "platform/rtl/FilerInternal.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

namespace FilerFormat {

const char Signature[4] = {'K', 'C', 'S', '1'};

// On x86 the long double is the 80-bit format itself.
void EncodeExtended(Extended V, unsigned char Out[10]) {
    if constexpr (LDBL_MANT_DIG == 64 && sizeof(Extended) >= 10) {
        std::memcpy(Out, &V, 10);
    } else {
        std::memset(Out, 0, 10);
        // signbit also catches -0.0, which V < 0 would miss. The mantissa is then taken from the
        // positive value.
        bool Neg = std::signbit(V);
        if (Neg) V = -V;
        UInt64 Mant = 0;
        int Exp = 0;
        if (std::isnan(V)) {
            Exp = 0x7FFF;
            Mant = UInt64(3) << 62;
        } else if (std::isinf(V)) {
            Exp = 0x7FFF;
            Mant = UInt64(1) << 63;
        } else if (V != 0) {
            int E;
            Extended M = std::frexp(V, &E); // V = M * 2^E, 0.5 <= M < 1
            // For 1.0, frexp gives M = 0.5 and E = 1, so Exp is 16383 and Mant is 2^63.
            Exp = E - 1 + 16383;
            Mant = static_cast<UInt64>(std::ldexp(M, 64));
        }
        std::memcpy(Out, &Mant, 8);
        Word SE = static_cast<Word>((Neg ? 0x8000 : 0) | (Exp & 0x7FFF));
        std::memcpy(Out + 8, &SE, 2);
    }
}

Extended DecodeExtended(const unsigned char In[10]) {
    if constexpr (LDBL_MANT_DIG == 64 && sizeof(Extended) >= 10) {
        Extended V = 0;
        std::memcpy(&V, In, 10);
        return V;
    } else {
        UInt64 Mant;
        Word SE;
        std::memcpy(&Mant, In, 8);
        std::memcpy(&SE, In + 8, 2);
        // The all-ones exponent marks infinity or NaN; shifting out the mantissa's top bit leaves
        // zero only for infinity.
        int Exp = SE & 0x7FFF;
        Extended V;
        if (Exp == 0x7FFF)
            V = (Mant << 1) ? NAN : INFINITY;
        else
            V = std::ldexp(static_cast<Extended>(Mant), Exp - 16383 - 63);
        return (SE & 0x8000) ? -V : V;
    }
}

} // namespace FilerFormat

namespace {

// A function-local static is built on first use, so registering during static initialisation works
// in whatever order files start.
std::mutex& GlobalLock() {
    static std::mutex M;
    return M;
}
std::vector<TFindGlobalComponent>& GlobalProcs() {
    static std::vector<TFindGlobalComponent> V;
    return V;
}

void InstallHooks() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        ComponentStreamHooks::ReadState = [](TReader* Reader, TComponent* Instance) {
            Reader->ReadData(Instance);
        };
        ComponentStreamHooks::WriteState = [](TWriter* Writer, TComponent* Instance) {
            Writer->WriteData(Instance);
        };
    });
}

} // namespace

// --- TFiler -------------------------------------------------------------------

TFiler::TFiler(TStream* Stream) : FStream(Stream) {
    InstallHooks();
}
TFiler::~TFiler() = default;

// --- entry points ----------------------------------------------------------------------

void WriteComponentToStream(TStream* Stream, TComponent* Instance) {
    TWriter Writer(Stream);
    Writer.WriteRootComponent(Instance);
}

TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Instance) {
    TReader Reader(Stream);
    return Reader.ReadRootComponent(Instance);
}

TComponent* CreateComponentFromStream(TStream* Stream, TComponent* Owner) {
    TReader Reader(Stream);
    Reader.SetOwner(Owner);
    return Reader.ReadRootComponent(nullptr);
}

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
    std::lock_guard<std::mutex> L(GlobalLock());
    GlobalProcs().push_back(Proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
    std::lock_guard<std::mutex> L(GlobalLock());
    auto& V = GlobalProcs();
    // Drops every entry equal to Proc, even if it was registered twice; an unknown one changes
    // nothing.
    V.erase(std::remove(V.begin(), V.end(), Proc), V.end());
}

TComponent* FindGlobalComponent(const AnsiString& Name) {
    std::vector<TFindGlobalComponent> Procs;
    {
        std::lock_guard<std::mutex> L(GlobalLock());
        // The search runs on a copy with the lock released, so a function may itself register or
        // unregister without deadlock. The earliest registered function that finds the name wins.
        Procs = GlobalProcs();
    }
    for (TFindGlobalComponent P : Procs)
        if (TComponent* C = P(Name)) return C;
    return nullptr;
}
