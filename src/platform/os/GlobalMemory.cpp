// Global memory blocks (see GlobalMemory.h).
#include "platform/os/GlobalMemory.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

struct TBlock {
    std::unique_ptr<unsigned char[]> Bytes;
    std::size_t Size = 0;
    unsigned Locks = 0;
};

// Handles are keys into this table, so a stale or foreign handle is
// recognised instead of being followed.
struct TBlocks {
    std::mutex Lock;
    std::map<HGLOBAL, TBlock> Blocks;
    std::uintptr_t Next = 0x10;
};

// Never destroyed: the application's printer object is made on first use
// and frees its device modes at exit, after a table made later would be gone.
TBlocks& Table() {
    static TBlocks& T = *new TBlocks;
    return T;
}

} // namespace

HGLOBAL GlobalAlloc(UINT Flags, std::size_t Bytes) {
    if (Bytes == 0) return nullptr;
    TBlock B;
    B.Bytes.reset(new (std::nothrow) unsigned char[Bytes]);
    if (!B.Bytes) return nullptr;
    if (Flags & GMEM_ZEROINIT) std::fill_n(B.Bytes.get(), Bytes, 0);
    B.Size = Bytes;
    TBlocks& T = Table();
    std::lock_guard<std::mutex> G(T.Lock);
    T.Next += 0x10;
    auto* Handle = reinterpret_cast<HGLOBAL>(T.Next);
    T.Blocks.emplace(Handle, std::move(B));
    return Handle;
}

void* GlobalLock(HGLOBAL Mem) {
    TBlocks& T = Table();
    std::lock_guard<std::mutex> G(T.Lock);
    auto It = T.Blocks.find(Mem);
    if (It == T.Blocks.end()) return nullptr;
    ++It->second.Locks;
    return It->second.Bytes.get();
}

BOOL GlobalUnlock(HGLOBAL Mem) {
    TBlocks& T = Table();
    std::lock_guard<std::mutex> G(T.Lock);
    auto It = T.Blocks.find(Mem);
    if (It == T.Blocks.end() || It->second.Locks == 0) return FALSE;
    return --It->second.Locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL Mem) {
    TBlocks& T = Table();
    std::lock_guard<std::mutex> G(T.Lock);
    return T.Blocks.erase(Mem) ? nullptr : Mem;
}

std::size_t GlobalSize(HGLOBAL Mem) {
    TBlocks& T = Table();
    std::lock_guard<std::mutex> G(T.Lock);
    auto It = T.Blocks.find(Mem);
    return It == T.Blocks.end() ? 0 : It->second.Size;
}
