#pragma once
// Shared by the reader and the writer of component streams.
#include "platform/rtl/Types.h"

namespace FilerFormat {

// The first bytes of every component stream.
extern const char Signature[4];

// 80-bit extended <-> Extended (the vaExtended payload).
void EncodeExtended(Extended V, unsigned char Out[10]);
Extended DecodeExtended(const unsigned char In[10]);

} // namespace FilerFormat
