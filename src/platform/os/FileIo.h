// Files and devices by handle: CreateFile, blocking and overlapped I/O,
// cancelling, and byte-range locks.
//
// CreateFileA opens a HID device path of Hid.h through the HID backend, or a
// POSIX path as a file (whose handle is the descriptor's value). Share modes
// are not enforced here; the run-time layer's file streams enforce theirs.
#pragma once

#include "platform/os/WinError.h"
#include "platform/os/WinTypes.h"

// Access GENERIC_READ and/or GENERIC_WRITE, or 0 to query a device without
// reading or writing it (needs no permission on the node). FILE_FLAG_OVERLAPPED
// is required for ReadFileEx on a device. INVALID_HANDLE_VALUE on failure:
// ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_FILE_EXISTS (CREATE_NEW),
// ERROR_DEVICE_NOT_CONNECTED ...
HANDLE CreateFileA(LPCSTR FileName, DWORD DesiredAccess, DWORD ShareMode, LPSECURITY_ATTRIBUTES Attributes,
                   DWORD CreationDisposition, DWORD FlagsAndAttributes, HANDLE TemplateFile);
inline HANDLE CreateFile(LPCSTR FileName, DWORD DesiredAccess, DWORD ShareMode,
                         LPSECURITY_ATTRIBUTES Attributes, DWORD CreationDisposition,
                         DWORD FlagsAndAttributes, HANDLE TemplateFile) {
    return CreateFileA(FileName, DesiredAccess, ShareMode, Attributes, CreationDisposition,
                       FlagsAndAttributes, TemplateFile);
}

// Writes at the file position, or one output report to a device (the whole
// OutputReportByteLength bytes; a shorter buffer fails with
// ERROR_INVALID_USER_BUFFER). Always completes before returning; with an
// Overlapped record its Internal/InternalHigh are filled as on completion.
BOOL WriteFile(HANDLE File, LPCVOID Buffer, DWORD NumberOfBytesToWrite, LPDWORD NumberOfBytesWritten,
               LPOVERLAPPED Overlapped);
// Reads from the file position, or blocks until a device delivers one input
// report.
BOOL ReadFile(HANDLE File, LPVOID Buffer, DWORD NumberOfBytesToRead, LPDWORD NumberOfBytesRead,
              LPOVERLAPPED Overlapped);
// Starts an overlapped read of one input report from a device handle opened
// with FILE_FLAG_OVERLAPPED and read access. The read completes in the
// calling thread: at its next alertable wait (SleepEx) the completion routine
// runs with the error (0, ERROR_OPERATION_ABORTED, ERROR_DEVICE_NOT_CONNECTED
// ...) and the bytes read, and the wait returns WAIT_IO_COMPLETION. The buffer
// must hold InputReportByteLength bytes (else ERROR_INVALID_USER_BUFFER).
// FALSE when the read cannot start (device gone, handle closed, no access).
BOOL ReadFileEx(HANDLE File, LPVOID Buffer, DWORD NumberOfBytesToRead, LPOVERLAPPED Overlapped,
                LPOVERLAPPED_COMPLETION_ROUTINE CompletionRoutine);
// The outcome of an overlapped operation: FALSE with ERROR_IO_INCOMPLETE while
// it runs (with Wait, waits alertably until it ends), FALSE with the
// operation's error, or TRUE with the bytes. A handle that is no longer open
// fails with ERROR_INVALID_HANDLE.
BOOL GetOverlappedResult(HANDLE File, LPOVERLAPPED Overlapped, LPDWORD NumberOfBytesTransferred, BOOL Wait);
// Cancels the calling thread's pending reads on the handle; their routines
// get ERROR_OPERATION_ABORTED at the next alertable wait.
BOOL CancelIo(HANDLE File);

// Byte-range locks that hold between handles: a lock
// taken through one handle conflicts with any overlapping lock of another
// handle, in this process as in others (Linux open-file-description locks),
// and a conflict fails at once with ERROR_LOCK_VIOLATION. Ranges may lie
// beyond the end of the file. The lock is exclusive (a handle opened for
// reading only takes a shared lock, which conflicts only with exclusive
// ones). Locks end with UnlockFile or when the last handle of the open file
// is closed. A handle may lock a range it has locked already, and unlocking
// a range that is not locked succeeds.
BOOL LockFile(HANDLE File, DWORD FileOffsetLow, DWORD FileOffsetHigh, DWORD NumberOfBytesToLockLow,
              DWORD NumberOfBytesToLockHigh);
BOOL UnlockFile(HANDLE File, DWORD FileOffsetLow, DWORD FileOffsetHigh, DWORD NumberOfBytesToUnlockLow,
                DWORD NumberOfBytesToUnlockHigh);

// A second handle of the file File is open on, opened for writing and meant
// only for byte-range locks: the system grants a handle opened for reading
// only shared locks alone, so two readers would both hold a range; through
// this handle a reader takes exclusive ones. It reaches the file itself
// (also after a rename), takes no part in share modes and is never written
// through. INVALID_HANDLE_VALUE when the file may not be opened for writing
// (its rights, a read-only file system) or File is no open file. Closed with
// CloseHandle, which ends its locks.
HANDLE OpenLockHandle(HANDLE File);
