#include "platform/vcl/ObjectInstances.h"

#include "platform/rtl/Exceptions.h"

#include <array>
#include <mutex>
#include <utility>

namespace {

struct TSlot {
    TWndMethod Method;
    bool Used = false;
};

struct TPool {
    std::mutex Lock;
    std::array<TSlot, ObjectInstanceCapacity> Slots;
};

// Never destroyed: a window may still call its procedure while other
// statics are torn down at exit.
TPool& Pool() {
    static TPool* P = new TPool;
    return *P;
}

LRESULT CallSlot(std::size_t Index, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWndMethod Method;
    {
        TPool& P = Pool();
        std::lock_guard<std::mutex> Guard(P.Lock);
        // A copy, so that the method may free or make instances itself and a
        // free on another thread cannot pull the method away mid-call.
        Method = P.Slots[Index].Method;
    }
    TMessage Message;
    Message.Msg = Msg;
    Message.WParam = WParam;
    Message.LParam = LParam;
    Message.Result = 0;
    if (Method) Method(Message);
    return Message.Result;
}

template <std::size_t Index> LRESULT SlotProc(HWND, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return CallSlot(Index, Msg, WParam, LParam);
}

template <std::size_t... Index>
constexpr std::array<WNDPROC, sizeof...(Index)> MakeProcs(std::index_sequence<Index...>) {
    return {&SlotProc<Index>...};
}

constexpr std::array<WNDPROC, ObjectInstanceCapacity> Procs =
    MakeProcs(std::make_index_sequence<ObjectInstanceCapacity>{});

} // namespace

WNDPROC MakeObjectInstance(const TWndMethod& Method) {
    TPool& P = Pool();
    std::lock_guard<std::mutex> Guard(P.Lock);
    for (std::size_t I = 0; I < ObjectInstanceCapacity; ++I) {
        TSlot& S = P.Slots[I];
        if (S.Used) continue;
        S.Used = true;
        S.Method = Method;
        return Procs[I];
    }
    throw EOutOfResources("Out of window procedure instances: all %d are in use",
                          {Integer(ObjectInstanceCapacity)});
}

void FreeObjectInstance(WNDPROC ObjectInstance) {
    if (ObjectInstance == nullptr) return;
    // Dropped once the lock is given back: the method's last owner may free
    // instances of its own when it goes.
    TWndMethod Dropped;
    TPool& P = Pool();
    std::lock_guard<std::mutex> Guard(P.Lock);
    for (std::size_t I = 0; I < ObjectInstanceCapacity; ++I) {
        if (Procs[I] != ObjectInstance) continue;
        P.Slots[I].Used = false;
        Dropped = std::move(P.Slots[I].Method);
        P.Slots[I].Method = nullptr;
        return;
    }
}
