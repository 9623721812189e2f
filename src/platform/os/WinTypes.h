// The scalar types, handle types, records and constants of the operating-
// system interface, under the names the code above calls. Records that the
// code above sizes (cbSize fields) keep fixed layouts and sizes; the
// static_asserts below pin them.
#pragma once

#include "platform/rtl/SystemTypes.h"

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BOOLEAN = unsigned char;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using UCHAR = unsigned char;
using CHAR = char;
using WCHAR = char16_t;
using LCID = DWORD;
using LCTYPE = DWORD;
using LANGID = WORD;
using ULONG_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = ULONG_PTR;
using SIZE_T = std::size_t;
using LPARAM = LONG_PTR;
using WPARAM = ULONG_PTR;
using LRESULT = LONG_PTR;
using NTSTATUS = LONG;

using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPBYTE = BYTE*;
using PBYTE = BYTE*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPWORD = WORD*;
using LPBOOL = BOOL*;
using PULONG = ULONG*;

#ifndef TRUE
// A BOOL is a plain int in which other nonzero values count as true as well, so test it against 0
// rather than against TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Kernel objects (files, devices, mutexes, mappings, thread references) and
// module handles (HMODULE: platform/rtl/SystemTypes.h). A file handle is the
// POSIX descriptor's value, so the run-time layer's handle streams can be
// passed where a file handle is asked.
using HANDLE = void*;
using PHANDLE = HANDLE*;
using LPHANDLE = HANDLE*;
// Left incomplete here; it gives HWND a pointer type of its own, so a plain HANDLE does not
// convert to a window handle without a cast.
struct HWND__;
using HWND = HWND__*;
using HDEVINFO = void*;
using FARPROC = void (*)();

// All bits set. A reinterpret_cast cannot appear in a constant expression, hence an inline const
// object instead of a constexpr.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// Widening through the signed LONG_PTR keeps the sign, so descriptor -1 becomes
// INVALID_HANDLE_VALUE. Descriptor 0 becomes a null pointer, so null does not mean "no file" for
// these handles. The descriptor is not duplicated.
inline HANDLE HandleFromFd(int Fd) {
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(Fd));
}

// 4 + 2 + 2 + 8 = 16 bytes without padding. The defaulted comparison goes member by member and
// includes the array.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
    bool operator==(const GUID&) const = default;
};
using LPGUID = GUID*;
using LPCGUID = const GUID*;

struct SECURITY_ATTRIBUTES {
    // By Windows convention the caller stores the record's size here before passing it on.
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// The record of one overlapped operation. Internal holds the status of the
// operation (STATUS_PENDING while it runs, then 0 or an error code) and
// InternalHigh the bytes transferred. hEvent is the caller's: completion
// routines receive the record and may read it.
struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    // The file position is 64 bits split in two: 0x140000000 is stored as Offset 0x40000000 and
    // OffsetHigh 1. Pointer overlays the same storage, so writing it replaces the position.
    union {
        struct {
            DWORD Offset;
            DWORD OffsetHigh;
        };
        PVOID Pointer;
    };
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;
using LPOVERLAPPED_COMPLETION_ROUTINE = void (*)(DWORD dwErrorCode, DWORD dwNumberOfBytesTransfered,
                                                 LPOVERLAPPED lpOverlapped);

// Typed like OVERLAPPED.Internal, so the two compare without a conversion.
constexpr ULONG_PTR STATUS_PENDING = 0x103;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // The weekday stands between month and day, which matters to positional initialisers. Windows
    // counts it from 0 for Sunday, and months from 1.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// Five 4-byte fields and 128 characters make 148 bytes.
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
// Repeats the members of OSVERSIONINFOA in the same order and then adds 8 bytes, 148 + 3 * 2 + 2 =
// 156. The size in the first field tells the two records apart, so new members may not go in
// between.
struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    // One byte in spite of the w prefix; as a WORD it would break the size of 156.
    BYTE wProductType;
    BYTE wReserved;
};
using OSVERSIONINFO = OSVERSIONINFOA;
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(sizeof(OSVERSIONINFOEXA) == 156);

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;

// The two addresses and the mask follow the pointer width, so the record takes 48 bytes on a
// 64-bit target and 36 on a 32-bit one.
struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    // One bit per processor, so it can describe no more processors than a pointer has bits.
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    // Windows wants the file offset of a mapped view to be a multiple of this, not just of the
    // page size.
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;
constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;

// Access rights, sharing and creation of CreateFile.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
constexpr DWORD GENERIC_ALL = 0x10000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
// The creation modes are numbers, not flags: CREATE_NEW | CREATE_ALWAYS would be 3, which is
// OPEN_EXISTING.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// Has the same value as GENERIC_WRITE. CreateFile takes access rights and flags in separate
// parameters, so the two must not be swapped or merged.
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;

// Waits.
// INFINITE: platform/rtl/SystemTypes.h.
constexpr DWORD WAIT_OBJECT_0 = 0;
// In a wait on several handles the index of the handle is added to WAIT_OBJECT_0 or to this base:
// 0x82 means the third handle was an abandoned mutex. The waiter owns that mutex, but its data may
// be half changed.
constexpr DWORD WAIT_ABANDONED = 0x80;
// Comes back only from alertable waits, when a completion routine or a queued call has run; the
// object itself is not signalled.
constexpr DWORD WAIT_IO_COMPLETION = 0xC0;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

using PAPCFUNC = void (*)(ULONG_PTR Parameter);
// The right a thread handle needs on Windows before a PAPCFUNC can be queued to that thread.
constexpr DWORD THREAD_SET_CONTEXT = 0x10;

// Error modes.
constexpr UINT SEM_FAILCRITICALERRORS = 0x1;
constexpr UINT SEM_NOGPFAULTERRORBOX = 0x2;
constexpr UINT SEM_NOALIGNMENTFAULTEXCEPT = 0x4;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

// File mappings.
constexpr DWORD PAGE_READONLY = 0x02;
// The PAGE_ values go with creating a mapping, the FILE_MAP_ values with opening or viewing one.
// They overlap in number (PAGE_READONLY and FILE_MAP_WRITE are both 2), so a mix-up compiles
// silently.
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_WRITECOPY = 0x08;
// Copy on write: changes stay private to the view and do not reach the file.
constexpr DWORD FILE_MAP_COPY = 0x1;
constexpr DWORD FILE_MAP_WRITE = 0x2;
constexpr DWORD FILE_MAP_READ = 0x4;
// Contains the copy, write and read bits, so a test for FILE_MAP_COPY alone matches full access
// too.
constexpr DWORD FILE_MAP_ALL_ACCESS = 0xF001F;
constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;
constexpr DWORD SYNCHRONIZE = 0x100000;

// Device-change notification (WM_DEVICECHANGE's wParam).
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;

// Code pages.
constexpr UINT CP_ACP = 0;
// The values 0 to 3 are placeholders for a code page that depends on the system or thread. Resolve
// them before comparing with real numbers such as 65001.
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_COMPOSITE = 0x2;
constexpr DWORD MB_USEGLYPHCHARS = 0x4;
// Makes a conversion fail on malformed input instead of replacing or dropping it.
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_COMPOSITECHECK = 0x200;
constexpr DWORD WC_DISCARDNS = 0x10;
constexpr DWORD WC_SEPCHARS = 0x20;
constexpr DWORD WC_DEFAULTCHAR = 0x40;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
constexpr DWORD CP_INSTALLED = 0x1;
constexpr DWORD CP_SUPPORTED = 0x2;
constexpr UINT MAX_LEADBYTES = 12;
constexpr UINT MAX_DEFAULTCHAR = 2;

struct CPINFO {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    // Pairs of first and last lead byte, ended by two zero bytes: 81 9F E0 FC 00 00 describes two
    // ranges. Twelve bytes hold five pairs and the end mark.
    BYTE LeadByte[MAX_LEADBYTES];
};
using LPCPINFO = CPINFO*;

using CODEPAGE_ENUMPROCA = BOOL (*)(LPSTR);
using LOCALE_ENUMPROCA = BOOL (*)(LPSTR);

// Locales.
constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_INVARIANT = 0x007F;
// The language sits in the low 10 bits and the sublanguage above them, so this is sublanguage 1
// and the system default sublanguage 2, both with language 0.
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr DWORD LCID_INSTALLED = 0x1;
constexpr DWORD LCID_SUPPORTED = 0x2;
// This and the next two are modifiers in the top bits, combined with one of the numbers below:
// LOCALE_RETURN_NUMBER | LOCALE_ICURRDIGITS is 0x20000019. Mask them off before comparing the
// rest.
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000u;
constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000u;
constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000u;
constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;
constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;
constexpr LCTYPE LOCALE_SCOUNTRY = 0x0006;
constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
constexpr LCTYPE LOCALE_IDEFAULTLANGUAGE = 0x0009;
constexpr LCTYPE LOCALE_IDEFAULTCOUNTRY = 0x000A;
constexpr LCTYPE LOCALE_IDEFAULTCODEPAGE = 0x000B;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
constexpr LCTYPE LOCALE_IDEFAULTMACCODEPAGE = 0x1011;
constexpr LCTYPE LOCALE_SLIST = 0x000C;
constexpr LCTYPE LOCALE_IMEASURE = 0x000D;
constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
// Group sizes as text, counted from the decimal point: "3;0" repeats threes (1,234,567), "3;2;0"
// gives 12,34,567.
constexpr LCTYPE LOCALE_SGROUPING = 0x0010;
constexpr LCTYPE LOCALE_IDIGITS = 0x0011;
constexpr LCTYPE LOCALE_ILZERO = 0x0012;
constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;
constexpr LCTYPE LOCALE_SNATIVEDIGITS = 0x0013;
constexpr LCTYPE LOCALE_SCURRENCY = 0x0014;
constexpr LCTYPE LOCALE_SINTLSYMBOL = 0x0015;
constexpr LCTYPE LOCALE_SMONDECIMALSEP = 0x0016;
constexpr LCTYPE LOCALE_SMONTHOUSANDSEP = 0x0017;
constexpr LCTYPE LOCALE_SMONGROUPING = 0x0018;
constexpr LCTYPE LOCALE_ICURRDIGITS = 0x0019;
constexpr LCTYPE LOCALE_IINTLCURRDIGITS = 0x001A;
constexpr LCTYPE LOCALE_ICURRENCY = 0x001B;
constexpr LCTYPE LOCALE_INEGCURR = 0x001C;
constexpr LCTYPE LOCALE_SDATE = 0x001D;
constexpr LCTYPE LOCALE_STIME = 0x001E;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x0020;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
constexpr LCTYPE LOCALE_IDATE = 0x0021;
constexpr LCTYPE LOCALE_ILDATE = 0x0022;
constexpr LCTYPE LOCALE_ITIME = 0x0023;
constexpr LCTYPE LOCALE_ITIMEMARKPOSN = 0x1005;
constexpr LCTYPE LOCALE_ICENTURY = 0x0024;
constexpr LCTYPE LOCALE_ITLZERO = 0x0025;
constexpr LCTYPE LOCALE_IDAYLZERO = 0x0026;
constexpr LCTYPE LOCALE_IMONLZERO = 0x0027;
constexpr LCTYPE LOCALE_S1159 = 0x0028;
constexpr LCTYPE LOCALE_S2359 = 0x0029;
constexpr LCTYPE LOCALE_ICALENDARTYPE = 0x1009;
// Counts from 0 for Monday, in the order of the day names below, while SYSTEMTIME counts from 0
// for Sunday. (wDayOfWeek + 6) % 7 converts: Sunday 0 becomes 6.
constexpr LCTYPE LOCALE_IFIRSTDAYOFWEEK = 0x100C;
constexpr LCTYPE LOCALE_IFIRSTWEEKOFYEAR = 0x100D;
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x002A;         // Monday; SDAYNAME7 = 0x0030 is Sunday
constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x0031;   // up to 0x0037
// Add the month less one: December is 0x0038 + 11 = 0x0043.
constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x0038;       // up to 0x0043
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x0044; // up to 0x004F
constexpr LCTYPE LOCALE_SPOSITIVESIGN = 0x0050;
constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x0051;
constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x0059;
constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x005A;
constexpr LCTYPE LOCALE_SNAME = 0x005C;

// String comparison and character types.
constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr DWORD NORM_IGNORENONSPACE = 0x00000002;
constexpr DWORD NORM_IGNORESYMBOLS = 0x00000004;
constexpr DWORD NORM_IGNOREKANATYPE = 0x00010000;
constexpr DWORD NORM_IGNOREWIDTH = 0x00020000;
constexpr DWORD SORT_STRINGSORT = 0x00001000;
// Zero is left for failure, so subtract 2 to get the usual negative, zero or positive result,
// after checking for 0.
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;
constexpr DWORD CT_CTYPE1 = 0x1;
constexpr DWORD CT_CTYPE2 = 0x2;
constexpr DWORD CT_CTYPE3 = 0x4;
// A character can have several of these bits, so mask rather than compare: 'A' has upper, hex
// digit, alpha and defined, 0x0381 together.
constexpr WORD C1_UPPER = 0x0001;
constexpr WORD C1_LOWER = 0x0002;
constexpr WORD C1_DIGIT = 0x0004;
constexpr WORD C1_SPACE = 0x0008;
constexpr WORD C1_PUNCT = 0x0010;
constexpr WORD C1_CNTRL = 0x0020;
constexpr WORD C1_BLANK = 0x0040;
constexpr WORD C1_XDIGIT = 0x0080;
constexpr WORD C1_ALPHA = 0x0100;
constexpr WORD C1_DEFINED = 0x0200;

// Sounds.
constexpr DWORD SND_SYNC = 0x0000;
// SND_SYNC is 0 and cannot be tested for; it is the absence of this bit.
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
// Windows asks for SND_ASYNC along with this, as a looping sound has no end to wait for.
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
// Includes the SND_MEMORY bit, so test for the whole value before testing for SND_MEMORY.
constexpr DWORD SND_RESOURCE = 0x00040004;
constexpr UINT MB_OK = 0x00000000;
// The icons are values of one 4-bit field, not flags: 0x30 is exclamation, not hand plus question.
// Mask with 0xF0 and compare.
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;

// Shell.
constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOWNORMAL = 1;
constexpr INT SW_NORMAL = 1;
constexpr INT SW_SHOW = 5;
// ShellExecute reports success as a value above 32, so these codes share its result without
// clashing.
constexpr INT SE_ERR_FNF = 2;
constexpr INT SE_ERR_PNF = 3;
constexpr INT SE_ERR_ACCESSDENIED = 5;
constexpr INT SE_ERR_OOM = 8;
constexpr INT SE_ERR_NOASSOC = 31;

// Special folders.
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
// Counts the terminating zero, leaving 259 characters. The next two lengths do not count it, so
// their buffers need 16 and 257.
constexpr DWORD MAX_PATH = 260;
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
constexpr DWORD UNLEN = 256;
