/*
 * Implements the temporary folder and the HID enumeration that the OS tests share. The folder gets
 * a unique name when constructed and takes files, directories and links by relative path until its
 * destructor removes it. The two HID functions walk the same device set through the SetupDi calls:
 * one collects paths only, while the other also opens and identifies each device. Both destroy the
 * set once the walk is over.
 */
#include "OsTestSupport.h"

#include "platform/os/FileIo.h"
#include "platform/os/Kernel.h"
#include "platform/os/Sync.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

TTempFolder::TTempFolder() {
    // mkdtemp replaces the X characters in place, so Pattern must be writable and holds the real
    // path afterwards.
    std::string Pattern = (fs::temp_directory_path() / "keldro-os-XXXXXX").string();
    if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = Pattern;
}

TTempFolder::~TTempFolder() {
    // The overload taking an error code does not report a failed removal by throwing, which
    // matters in a destructor.
    std::error_code Ignored;
    fs::remove_all(FPath, Ignored);
}

void TTempFolder::Write(const std::string& Relative, const std::string& Bytes) const {
    fs::path Full = fs::path(FPath) / Relative;
    fs::create_directories(Full.parent_path());
    std::ofstream Out(Full, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

void TTempFolder::MakeDir(const std::string& Relative) const {
    fs::create_directories(fs::path(FPath) / Relative);
}

void TTempFolder::Link(const std::string& Relative, const std::string& Target) const {
    fs::path Full = fs::path(FPath) / Relative;
    fs::create_directories(Full.parent_path());
    // The target is stored as text and need not exist. A relative one is resolved from the link's
    // own folder, not from the current directory.
    fs::create_symlink(Target, Full);
}

std::vector<AnsiString> EnumerateHidPaths() {
    std::vector<AnsiString> Paths;
    GUID Guid;
    HidD_GetHidGuid(&Guid);
    HDEVINFO Set = SetupDiGetClassDevsA(&Guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (Set == INVALID_HANDLE_VALUE) return Paths;
    SP_DEVICE_INTERFACE_DATA Data{};
    Data.cbSize = sizeof(Data);
    for (DWORD Index = 0; SetupDiEnumDeviceInterfaces(Set, nullptr, &Guid, Index, &Data); ++Index) {
        DWORD Size = 0;
        // The first call has no buffer and is meant to fail with ERROR_INSUFFICIENT_BUFFER while
        // storing the needed size. Any other outcome leaves nothing to allocate, so the interface
        // is skipped.
        if (SetupDiGetDeviceInterfaceDetailA(Set, &Data, nullptr, 0, &Size, nullptr) ||
            GetLastError() != ERROR_INSUFFICIENT_BUFFER || Size == 0)
            continue;
        std::vector<char> Buffer(Size);
        auto* Detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(Buffer.data());
        // cbSize describes the fixed structure, not the allocated buffer; the buffer's length goes
        // in as a separate argument.
        Detail->cbSize = SP_DEVICE_INTERFACE_DETAIL_DATA_A_SIZE32;
        if (SetupDiGetDeviceInterfaceDetailA(Set, &Data, Detail, Size, &Size, nullptr))
            Paths.push_back(Detail->DevicePath);
    }
    SetupDiDestroyDeviceInfoList(Set);
    return Paths;
}

std::vector<TScannedDevice> ScanHidDevices() {
    std::vector<TScannedDevice> Result;
    GUID Guid;
    HidD_GetHidGuid(&Guid);
    HDEVINFO Set = SetupDiGetClassDevsA(&Guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (Set == INVALID_HANDLE_VALUE) return Result;
    SP_DEVICE_INTERFACE_DATA Data{};
    Data.cbSize = SP_DEVICE_INTERFACE_DATA_SIZE32;
    for (DWORD Index = 0; SetupDiEnumDeviceInterfaces(Set, nullptr, &Guid, Index, &Data); ++Index) {
        DWORD Size = 0;
        SetupDiGetDeviceInterfaceDetailA(Set, &Data, nullptr, 0, &Size, nullptr);
        // The last error must be read directly after the size query, before another call can
        // replace it.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || Size == 0) continue;
        std::vector<char> Buffer(Size);
        auto* Detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(Buffer.data());
        Detail->cbSize = SP_DEVICE_INTERFACE_DETAIL_DATA_A_SIZE32;
        SP_DEVINFO_DATA Info{};
        Info.cbSize = SP_DEVINFO_DATA_SIZE32;
        // The second call also fills Info, whose DevInst identifies the device node behind the
        // interface. Its cbSize has to be set beforehand.
        if (!SetupDiGetDeviceInterfaceDetailA(Set, &Data, Detail, Size, nullptr, &Info)) continue;
        TScannedDevice Device;
        Device.Path = Detail->DevicePath;
        Device.DevInst = Info.DevInst;
        HANDLE H = CreateFileA(Detail->DevicePath, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        // Records the outcome of the read-write attempt before H is reused for the one with no
        // access rights, which is enough to query a device that refuses reading and writing.
        Device.ReadWrite = H != INVALID_HANDLE_VALUE;
        if (H == INVALID_HANDLE_VALUE)
            H = CreateFileA(Detail->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
        if (H == INVALID_HANDLE_VALUE) continue; // cannot be opened
        Device.Attributes.Size = sizeof(HIDD_ATTRIBUTES);
        bool Identified = HidD_GetAttributes(H, &Device.Attributes);
        if (Identified) {
            // The buffer starts zeroed and its size is passed in bytes, not characters. If the
            // call fails, Product stays empty and the device is still listed.
            WideChar Name[254] = {};
            if (HidD_GetProductString(H, Name, sizeof(Name))) Device.Product = Name;
        }
        // Closed before the decision to keep the device, so one that could not be identified leaks
        // no handle.
        CloseHandle(H);
        if (Identified) Result.push_back(Device);
    }
    SetupDiDestroyDeviceInfoList(Set);
    return Result;
}
