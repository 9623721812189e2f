// The table of kernel-object handles of this layer (devices, device sets,
// mutexes, mappings, thread references). A handle is an opaque value far
// above any file descriptor, so CloseHandle and the I/O calls can tell a
// file handle (the descriptor's value) from an object handle.
#pragma once

#include "platform/os/WinTypes.h"

#include <memory>

class TOsObject {
public:
    TOsObject() = default;
    TOsObject(const TOsObject&) = delete;
    TOsObject& operator=(const TOsObject&) = delete;
    virtual ~TOsObject() = default;
    // Called once when the handle is closed (before the object may live on
    // through other references).
    virtual void HandleClosed() {}
};

// Registers Object and returns its new handle.
HANDLE AllocOsHandle(std::shared_ptr<TOsObject> Object);
// The object of a live handle, or null (a closed, unknown or file handle).
std::shared_ptr<TOsObject> LookupOsHandle(HANDLE Handle);
template <class T> std::shared_ptr<T> LookupOsHandleAs(HANDLE Handle) {
    return std::dynamic_pointer_cast<T>(LookupOsHandle(Handle));
}
// True for values in the object-handle range (live or not).
bool IsOsObjectHandle(HANDLE Handle);
// Removes the handle; false when it was not live.
bool ReleaseOsHandle(HANDLE Handle);
// The descriptor of a file handle, or -1 for null, INVALID_HANDLE_VALUE and
// object handles.
int FdOfHandle(HANDLE Handle);
