// Named shared-memory blocks of this process, counted by name: opening a
// name that is open already (any letter case) hands out the same view, and
// each open needs its close before the mapping goes.
#pragma once

#include "platform/rtl/Types.h"

// Opens or creates the block Name of Size bytes with DesiredAccess
// (FILE_MAP_ALL_ACCESS ...). Returns 183 (ERROR_ALREADY_EXISTS) when the
// block existed already, 0 when it was created now. Raises ESharedMemError
// "The MMF named "%s" cannot be created empty" for a Size of 0 of a new
// block, "Invalid MMF name "%s"" for a name with "\" on versions before
// 2000, and the operating-system error when the mapping fails.
Cardinal OpenSharedBlock(void*& Block, const AnsiString& Name, Cardinal Size, Cardinal DesiredAccess);
// True when Block was null or one of the open views (then Block becomes
// null); false, Block unchanged, for any other address.
bool CloseSharedBlock(void*& Block);
