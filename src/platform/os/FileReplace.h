// Durable file replacement for writers that must never leave a reader
// without a complete file: the new content is written beside the old one,
// then moved over it in one step.
#pragma once

#include "platform/rtl/Types.h"

// Moves Source over Target in one step: a reader sees the old Target or the
// whole new one, never neither. The data of Source reaches the disk before
// the move, and the directory entry after it. Unlike RenameFile, an existing
// Target is replaced. False (errno set) when the move fails; Target is then
// untouched.
bool RenameFileReplacing(const AnsiString& Source, const AnsiString& Target);

// Writes what the system holds of the open file Fd to the disk (its data;
// the size too when it changed). False on failure.
bool SyncFileData(int Fd);
