// The kernel object behind a device handle (CreateFileA of a HID path).
#pragma once

#include "platform/os/Handles.h"
#include "platform/os/HidBackend.h"

class THidHandle : public TOsObject {
public:
    THidHandle(std::shared_ptr<THidOpenDevice> ADevice, DWORD AAccess, bool AOverlapped)
        : Device(std::move(ADevice)), Access(AAccess), Overlapped(AOverlapped) {}
    void HandleClosed() override { Device->Close(); }

    std::shared_ptr<THidOpenDevice> Device;
    DWORD Access;
    bool Overlapped;
};

// True when Path names a device of the HID backend (and not a file).
bool IsHidDevicePath(const AnsiString& Path);
