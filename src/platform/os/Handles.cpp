/*
 * Maps opaque handle values to shared objects in one process-wide table, each access made under
 * its mutex. Allocation stores a reference, lookup hands out another, and release drops the
 * table's own, so an object outlives its handle while a caller still holds it.
 */
#include "platform/os/Handles.h"

#include <mutex>
#include <unordered_map>

namespace {

// Object handles start far above any descriptor number and step by 4, so a
// handle never looks like a small integer.
constexpr std::uintptr_t FirstObjectHandle = 0x40000000u;

struct THandleTable {
    std::mutex Lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<TOsObject>> Objects;
    std::uintptr_t Next = FirstObjectHandle;
};

THandleTable& Table() {
    static THandleTable* Instance = new THandleTable(); // lives until exit; handles may close late
    return *Instance;
}

} // namespace

HANDLE AllocOsHandle(std::shared_ptr<TOsObject> Object) {
    auto& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    std::uintptr_t Value = T.Next;
    // Values only grow (0x40000000, then 0x40000004), so a released handle is not given to a later
    // object.
    T.Next += 4;
    T.Objects.emplace(Value, std::move(Object));
    return reinterpret_cast<HANDLE>(Value);
}

std::shared_ptr<TOsObject> LookupOsHandle(HANDLE Handle) {
    if (!IsOsObjectHandle(Handle)) return nullptr;
    auto& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    auto It = T.Objects.find(reinterpret_cast<std::uintptr_t>(Handle));
    return It == T.Objects.end() ? nullptr : It->second;
}

bool IsOsObjectHandle(HANDLE Handle) {
    auto Value = reinterpret_cast<std::uintptr_t>(Handle);
    return Handle != INVALID_HANDLE_VALUE && Value >= FirstObjectHandle;
}

bool ReleaseOsHandle(HANDLE Handle) {
    std::shared_ptr<TOsObject> Object;
    {
        auto& T = Table();
        std::lock_guard<std::mutex> Guard(T.Lock);
        auto It = T.Objects.find(reinterpret_cast<std::uintptr_t>(Handle));
        if (It == T.Objects.end()) return false;
        // Keeps the object alive past the erase, so neither HandleClosed nor a destructor runs
        // under the non-recursive lock.
        Object = std::move(It->second);
        T.Objects.erase(It);
    }
    Object->HandleClosed();
    return true;
}

int FdOfHandle(HANDLE Handle) {
    // Descriptor 0 has the same value as a null handle, so it gives -1 too.
    if (Handle == nullptr || Handle == INVALID_HANDLE_VALUE || IsOsObjectHandle(Handle)) return -1;
    auto Value = reinterpret_cast<std::intptr_t>(Handle);
    if (Value < 0 || Value > 0x3FFFFFFF) return -1;
    return static_cast<int>(Value);
}
