// Window procedures for methods: MakeObjectInstance hands out a plain
// window procedure that, called with a window message, builds a TMessage
// (Result 0), calls the bound method and returns Message.Result. The
// procedures are a fixed pool of distinct static functions, one per slot,
// so no executable memory is ever made; taking and freeing a slot may
// happen on any thread.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/win/WindowDefs.h"

#include <cstddef>

// How many instances may be alive at once.
constexpr std::size_t ObjectInstanceCapacity = 256;

// A free slot's procedure, bound to Method. Raises EOutOfResources when
// every slot is in use.
WNDPROC MakeObjectInstance(const TWndMethod& Method);
// Releases the slot of a procedure MakeObjectInstance gave; the slot's
// procedure then returns 0 without calling anything until the slot is
// taken again. Null and procedures from elsewhere are ignored.
void FreeObjectInstance(WNDPROC ObjectInstance);
