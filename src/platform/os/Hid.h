// Device enumeration and HID calls under the names the code above calls,
// over the HID backend of HidBackend.h. The program binds them by name through the
// libraries "SetupApi.dll" and "HID.dll" (Library.h); they can be called
// directly too.
//
// Paths: a hidraw device's path is its node ("/dev/hidraw0"); a virtual
// device's is "\\?\hid#vid_VVVV&pid_PPPP#virtual&N#{4d1e55b2-...}". Either is
// opened with CreateFileA (FileIo.h).
//
// Reports are framed alike for every device: an input report is read as
// InputReportByteLength bytes with the report ID in byte 0 (0 for a device
// without numbered reports); an output report is written as
// OutputReportByteLength bytes with the report ID in byte 0.
#pragma once

#include "platform/os/Forward.h"
#include "platform/os/WinError.h"
#include "platform/os/WinTypes.h"

struct HIDD_ATTRIBUTES {
    ULONG Size; // 12
    USHORT VendorID;
    USHORT ProductID;
    USHORT VersionNumber;
};
using PHIDD_ATTRIBUTES = HIDD_ATTRIBUTES*;
static_assert(sizeof(HIDD_ATTRIBUTES) == 12);

using USAGE = USHORT;
struct HIDP_CAPS {
    USAGE Usage;
    USAGE UsagePage;
    USHORT InputReportByteLength;
    USHORT OutputReportByteLength;
    USHORT FeatureReportByteLength;
    USHORT Reserved[17];
    USHORT NumberLinkCollectionNodes;
    USHORT NumberInputButtonCaps;
    USHORT NumberInputValueCaps;
    USHORT NumberInputDataIndices;
    USHORT NumberOutputButtonCaps;
    USHORT NumberOutputValueCaps;
    USHORT NumberOutputDataIndices;
    USHORT NumberFeatureButtonCaps;
    USHORT NumberFeatureValueCaps;
    USHORT NumberFeatureDataIndices;
};
using PHIDP_CAPS = HIDP_CAPS*;
static_assert(sizeof(HIDP_CAPS) == 64);

// The parsed descriptor of one device, owned by the caller until
// HidD_FreePreparsedData.
using PHIDP_PREPARSED_DATA = THidPreparsedData*;

struct SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;
    GUID InterfaceClassGuid;
    DWORD Flags;
    ULONG_PTR Reserved;
};
using PSP_DEVICE_INTERFACE_DATA = SP_DEVICE_INTERFACE_DATA*;

struct SP_DEVINFO_DATA {
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

struct SP_DEVICE_INTERFACE_DETAIL_DATA_A {
    DWORD cbSize;
    CHAR DevicePath[1];
};
using PSP_DEVICE_INTERFACE_DETAIL_DATA_A = SP_DEVICE_INTERFACE_DETAIL_DATA_A*;

// The record sizes 32-bit callers put in cbSize (packed records); the native
// sizes are accepted too.
constexpr DWORD SP_DEVICE_INTERFACE_DATA_SIZE32 = 28;
constexpr DWORD SP_DEVINFO_DATA_SIZE32 = 28;
constexpr DWORD SP_DEVICE_INTERFACE_DETAIL_DATA_A_SIZE32 = 5;

constexpr DWORD DIGCF_DEFAULT = 0x01;
constexpr DWORD DIGCF_PRESENT = 0x02;
constexpr DWORD DIGCF_ALLCLASSES = 0x04;
constexpr DWORD DIGCF_PROFILE = 0x08;
constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;
constexpr DWORD SPINT_ACTIVE = 0x1;

// Registry properties of a device.
constexpr DWORD SPDRP_DEVICEDESC = 0x00;
constexpr DWORD SPDRP_HARDWAREID = 0x01;
constexpr DWORD SPDRP_COMPATIBLEIDS = 0x02;
constexpr DWORD SPDRP_SERVICE = 0x04;
constexpr DWORD SPDRP_CLASS = 0x07;
constexpr DWORD SPDRP_CLASSGUID = 0x08;
constexpr DWORD SPDRP_DRIVER = 0x09;
constexpr DWORD SPDRP_MFG = 0x0B;
constexpr DWORD SPDRP_FRIENDLYNAME = 0x0C;
constexpr DWORD SPDRP_LOCATION_INFORMATION = 0x0D;
constexpr DWORD SPDRP_PHYSICAL_DEVICE_OBJECT_NAME = 0x0E;
constexpr DWORD SPDRP_ENUMERATOR_NAME = 0x16;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_MULTI_SZ = 7;

// The HID interface class, the same on every system.
constexpr GUID HidInterfaceClassGuid = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// Device sets. SetupDiGetClassDevsA takes a snapshot of the present HID
// interfaces when ClassGuid is the HID class and Flags hold
// DIGCF_DEVICEINTERFACE (any other class gives an empty set);
// INVALID_HANDLE_VALUE with ERROR_INVALID_FLAGS without that flag.
HDEVINFO SetupDiGetClassDevsA(const GUID* ClassGuid, LPCSTR Enumerator, HWND Parent, DWORD Flags);
// FALSE with ERROR_NO_MORE_ITEMS past the last interface.
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                 const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                 PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData);
// The path of an interface. Without a buffer (or too small) FALSE with
// ERROR_INSUFFICIENT_BUFFER and *RequiredSize set; DeviceInfoData (optional)
// receives the device's instance handle.
BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
                                      DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                      PSP_DEVINFO_DATA DeviceInfoData);
// SPDRP_DEVICEDESC and SPDRP_FRIENDLYNAME (the product string),
// SPDRP_MFG (the manufacturer string), SPDRP_HARDWAREID
// ("HID\VID_vvvv&PID_pppp&REV_rrrr" and "HID\VID_vvvv&PID_pppp"),
// SPDRP_CLASS ("HIDClass"), SPDRP_CLASSGUID, SPDRP_ENUMERATOR_NAME ("HID")
// and SPDRP_PHYSICAL_DEVICE_OBJECT_NAME (the path); other properties fail
// with ERROR_INVALID_DATA, as absent ones do.
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                       DWORD Property, PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                       DWORD PropertyBufferSize, PDWORD RequiredSize);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);

void HidD_GetHidGuid(LPGUID HidGuid);
// Attributes->Size is set to 12.
BOOLEAN HidD_GetAttributes(HANDLE HidDeviceObject, PHIDD_ATTRIBUTES Attributes);
// The strings as UTF-16 with a terminating zero, cut to the buffer
// (BufferLength in bytes, at least 2). FALSE when the device has none.
BOOLEAN HidD_GetProductString(HANDLE HidDeviceObject, PVOID Buffer, ULONG BufferLength);
BOOLEAN HidD_GetManufacturerString(HANDLE HidDeviceObject, PVOID Buffer, ULONG BufferLength);
BOOLEAN HidD_GetSerialNumberString(HANDLE HidDeviceObject, PVOID Buffer, ULONG BufferLength);
BOOLEAN HidD_GetPreparsedData(HANDLE HidDeviceObject, PHIDP_PREPARSED_DATA* PreparsedData);
BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA PreparsedData);
// HIDP_STATUS_SUCCESS, or HIDP_STATUS_INVALID_PREPARSED_DATA for a pointer
// that HidD_GetPreparsedData did not give.
NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA PreparsedData, PHIDP_CAPS Capabilities);
// The input-report queue length of a handle: 2 to 512 (others fail with
// ERROR_INVALID_PARAMETER); 32 when the handle opens.
BOOLEAN HidD_SetNumInputBuffers(HANDLE HidDeviceObject, ULONG NumberBuffers);
BOOLEAN HidD_GetNumInputBuffers(HANDLE HidDeviceObject, PULONG NumberBuffers);
// Drops the input reports queued for the handle.
BOOLEAN HidD_FlushQueue(HANDLE HidDeviceObject);
// This platform's own, beyond the HID library: TRUE when an input report
// waits at the handle unread (a hidraw node that polls readable, a virtual
// device's queue). Takes nothing and never blocks; FALSE for a handle that
// is not a HID device's or cannot read.
BOOLEAN HidInputWaiting(HANDLE HidDeviceObject);
// Feature reports, report ID in byte 0 (hidraw: the kernel's feature ioctls;
// virtual: the device's feature store).
BOOLEAN HidD_GetFeature(HANDLE HidDeviceObject, PVOID ReportBuffer, ULONG ReportBufferLength);
BOOLEAN HidD_SetFeature(HANDLE HidDeviceObject, PVOID ReportBuffer, ULONG ReportBufferLength);
// Writes one output report like WriteFile.
BOOLEAN HidD_SetOutputReport(HANDLE HidDeviceObject, PVOID ReportBuffer, ULONG ReportBufferLength);
// Not offered by this platform (FALSE with ERROR_NOT_SUPPORTED): the program
// reads input reports only through ReadFileEx.
BOOLEAN HidD_GetInputReport(HANDLE HidDeviceObject, PVOID ReportBuffer, ULONG ReportBufferLength);
BOOLEAN HidD_GetConfiguration(HANDLE HidDeviceObject, PVOID Configuration, ULONG ConfigurationLength);
BOOLEAN HidD_SetConfiguration(HANDLE HidDeviceObject, PVOID Configuration, ULONG ConfigurationLength);
BOOLEAN HidD_GetPhysicalDescriptor(HANDLE HidDeviceObject, PVOID Buffer, ULONG BufferLength);
BOOLEAN HidD_GetIndexedString(HANDLE HidDeviceObject, ULONG StringIndex, PVOID Buffer, ULONG BufferLength);
// Writes the text "Hello" and a line feed (6 characters, no zero) when the
// buffer holds it; returns the length either way.
ULONG HidD_Hello(char* Buffer, ULONG BufferLength);
// The report-item functions of the descriptor (usages, values, buttons,
// link collections, data lists, scan codes, extended attributes) are not
// offered: each answers HIDP_STATUS_NOT_IMPLEMENTED whatever it is given.
// They exist so that a binding that demands every HID name succeeds.
NTSTATUS HidP_NotImplemented();
