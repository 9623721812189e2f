// Helpers shared by the OS layer's tests.
#pragma once

#include "platform/os/Hid.h"
#include "platform/rtl/Types.h"

#include <string>
#include <vector>

// A folder under the system's temporary folder, removed with its contents
// at the end of the scope.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::string& Path() const { return FPath; }
    // Creates a file (and its folders) with the given bytes.
    void Write(const std::string& Relative, const std::string& Bytes) const;
    void MakeDir(const std::string& Relative) const;
    // A symbolic link at Relative pointing to Target (as written).
    void Link(const std::string& Relative, const std::string& Target) const;

private:
    std::string FPath;
};

// What the HID controller's scan does: enumerate the HID interfaces, open
// each read-write (falling back to query-only), identify it, read its
// product string; interfaces that cannot be opened or identified are left
// out.
struct TScannedDevice {
    AnsiString Path;
    DWORD DevInst = 0;
    HIDD_ATTRIBUTES Attributes{};
    WideString Product;
    bool ReadWrite = false;
};
std::vector<TScannedDevice> ScanHidDevices();
std::vector<AnsiString> EnumerateHidPaths();
