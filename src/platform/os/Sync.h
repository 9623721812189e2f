// Kernel objects by handle: closing, waiting, named mutexes and named
// shared-memory mappings, and the alertable wait that runs completion
// routines and queued calls.
//
// Names are known only inside this process: a second module of the same
// process reaches the same object, another process does not (the program
// never shares objects with other processes). Mutex names share the name
// space of the run-time layer's TMutex/TEvent/TSemaphore; mappings have their
// own. Names are case-sensitive.
#pragma once

#include "platform/os/WinError.h"
#include "platform/os/WinTypes.h"

// Closes a handle of this layer (device, device set, mutex, mapping, thread
// reference) or a file handle (a descriptor). FALSE with ERROR_INVALID_HANDLE
// for anything else. Closing a device handle cancels its pending reads: their
// completion routines get ERROR_OPERATION_ABORTED at the issuing thread's
// next alertable wait.
BOOL CloseHandle(HANDLE Object);

// Mutexes answer WAIT_OBJECT_0, WAIT_ABANDONED (the owner ended without
// releasing it) or WAIT_TIMEOUT; other handles WAIT_FAILED with
// ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE Handle, DWORD Milliseconds);

// A mutex owned by one thread at a time, re-entrant for its owner. A name
// that exists already opens that mutex (InitialOwner is then ignored) and
// sets the last error to ERROR_ALREADY_EXISTS; otherwise the last error is 0.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES Attributes, BOOL InitialOwner, LPCSTR Name);
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES Attributes, BOOL InitialOwner, LPCSTR Name) {
    return CreateMutexA(Attributes, InitialOwner, Name);
}
// Null with ERROR_FILE_NOT_FOUND when no mutex has the name.
HANDLE OpenMutexA(DWORD DesiredAccess, BOOL InheritHandle, LPCSTR Name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE Mutex);

// Shared memory backed by the paging file only (File = INVALID_HANDLE_VALUE;
// anything else fails with ERROR_NOT_SUPPORTED), zero-filled, of
// MaximumSizeLow bytes (a size of 0 or a non-zero high part fails with
// ERROR_INVALID_PARAMETER). A name that exists already opens that mapping
// and sets the last error to ERROR_ALREADY_EXISTS. The memory lives while a
// handle or a view of it remains.
HANDLE CreateFileMappingA(HANDLE File, LPSECURITY_ATTRIBUTES Attributes, DWORD Protect, DWORD MaximumSizeHigh,
                          DWORD MaximumSizeLow, LPCSTR Name);
// Null with ERROR_FILE_NOT_FOUND when no mapping has the name.
HANDLE OpenFileMappingA(DWORD DesiredAccess, BOOL InheritHandle, LPCSTR Name);
// The view's address: the mapping's memory from the offset on; Bytes 0 means
// to the end. An offset or size beyond the mapping fails with
// ERROR_INVALID_PARAMETER (null).
LPVOID MapViewOfFile(HANDLE Mapping, DWORD DesiredAccess, DWORD OffsetHigh, DWORD OffsetLow, SIZE_T Bytes);
// FALSE with ERROR_INVALID_ADDRESS for an address that is not a view.
BOOL UnmapViewOfFile(LPCVOID BaseAddress);
constexpr DWORD ERROR_INVALID_ADDRESS = 487;

// Waits Milliseconds (INFINITE: no limit). Alertable: returns
// WAIT_IO_COMPLETION as soon as a completion routine of this thread's
// overlapped reads or a call queued with QueueUserAPC has run (all that are
// ready run, in that order), else 0 when the time is up. Not alertable: a
// plain sleep in real time, returning 0.
DWORD SleepEx(DWORD Milliseconds, BOOL Alertable);

// A reference to a thread of this process by its id (GetCurrentThreadId of
// the run-time layer), for QueueUserAPC. Null with ERROR_INVALID_PARAMETER
// when no such thread runs.
HANDLE OpenThread(DWORD DesiredAccess, BOOL InheritHandle, DWORD ThreadId);
// Queues Function(Parameter) to run in the thread at its next alertable
// wait, and wakes that wait at once: the way another thread interrupts a
// thread that sleeps alertably in slices. 0 on failure.
DWORD QueueUserAPC(PAPCFUNC Function, HANDLE Thread, ULONG_PTR Parameter);
