// Global memory blocks: handles to movable memory that is locked to reach
// its bytes. Printer device modes and device-name blocks travel in them
// between the printer object, its dialogs and their callers.
#pragma once

#include "platform/os/WinTypes.h"

#include <cstddef>

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of Bytes bytes (zeroed with GMEM_ZEROINIT); 0 when there is
// no room or Bytes is 0.
HGLOBAL GlobalAlloc(UINT Flags, std::size_t Bytes);
// The block's bytes (its lock count rises); null for no valid handle.
void* GlobalLock(HGLOBAL Mem);
// False once the lock count is back at 0 (or for no valid handle).
BOOL GlobalUnlock(HGLOBAL Mem);
// Frees the block: 0 on success, the handle itself when it was no block.
HGLOBAL GlobalFree(HGLOBAL Mem);
// The block's size in bytes; 0 for no valid handle.
std::size_t GlobalSize(HGLOBAL Mem);
