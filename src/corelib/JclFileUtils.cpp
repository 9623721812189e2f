/*
 * Tests and edits path texts by their characters alone; the file system is consulted just for the
 * existence test, the temporary folder and the version reader. The full-path test builds on the
 * share and device tests. ReadFixedFileVersionInfo chains the resource loader and the block parser
 * of the version-info unit.
 */
#include "corelib/JclFileUtils.h"

#include "corelib/JclFileVersionInfo.h"
#include "corelib/JclStrings.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StrUtils.h"

#include <cstring>

namespace {

bool IsAsciiLetter(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

bool IsAsciiDigit(char C) {
    return C >= '0' && C <= '9';
}

} // namespace

AnsiString PathWithTrailingSeparator(const AnsiString& Path) {
    return !Path.empty() && Path.back() == '\\' ? Path : Path + "\\";
}

AnsiString PathWithoutTrailingSeparator(const AnsiString& Path) {
    return !Path.empty() && Path.back() == '\\' ? Path.substr(0, Path.size() - 1) : Path;
}

AnsiString PathEnsureExtension(const AnsiString& Path, const AnsiString& Extension) {
    if (Path.empty() || Extension.empty()) return Path;
    AnsiString Ext = EnsureTextPrefix(".", Extension);
    if (AnsiSameText(ExtractFileExt(Path), Ext)) return Path;
    AnsiString Result = Path;
    // A final dot is reused as the extension's own: "C:\a." with "ini" gives "C:\a.ini", not
    // "C:\a..ini".
    if (Result.back() == '.') Result.pop_back();
    return Result + Ext;
}

bool PathIsDevicePath(const AnsiString& Path) {
    return Path.compare(0, 4, "\\\\.\\") == 0;
}

bool PathIsNetworkShare(const AnsiString& Path) {
    if (Path.compare(0, 2, "\\\\") != 0) return false;
    // The long-path form names the machine after its "UNC\".
    std::size_t P = Path.compare(0, 8, "\\\\?\\UNC\\") == 0 ? 8 : 2;
    // Machine name.
    std::size_t Start = P;
    bool AllDigits = true;
    for (; P < Path.size() && Path[P] != '\\'; ++P) {
        char C = Path[P];
        if (!IsAsciiLetter(C) && !IsAsciiDigit(C) && C != '-' && C != '.' && C != '_') return false;
        if (!IsAsciiDigit(C)) AllDigits = false;
    }
    // "\\12\share" fails here, while "\\1.2\share" passes because its dot clears AllDigits. An
    // empty name needs its own test, as the loop then never runs.
    if (P == Start || AllDigits) return false;
    if (P >= Path.size()) return false; // no separator after the machine
    ++P;
    // Share name; the rest of the path is not checked.
    static const char Invalid[] = "\"'*+,/:;<=>?[]|";
    // strchr also finds the terminator of Invalid, so a NUL in the path is excluded explicitly.
    for (; P < Path.size() && Path[P] != '\\'; ++P)
        if (std::strchr(Invalid, Path[P]) && Path[P] != '\0') return false;
    return true;
}

bool PathIsFullyQualified(const AnsiString& Path) {
    if (Path.empty()) return false;
    if (PathIsNetworkShare(Path)) return true;
    // "\\.\C:\x" fails the share test on its colon and is checked as a drive path from index 4.
    // "C:" and "C:x" are not full paths, since the backslash is required.
    std::size_t I = PathIsDevicePath(Path) ? 4 : 0;
    return Path.size() > I + 2 && IsAsciiLetter(Path[I]) && Path[I + 1] == ':' && Path[I + 2] == '\\';
}

bool RegularFileExists(const AnsiString& FileName) {
    return !FileName.empty() && FileExists(FileName);
}

AnsiString GetModuleFileNameText(HINSTANCE Module) {
    (void)Module;
    // Whole: a name outside the code page takes more bytes than characters.
    return ParamStr(0);
}

AnsiString GetTempPathText() {
    char Buffer[261] = {};
    DWORD N = GetTempPathA(sizeof Buffer, Buffer);
    // On success N is the length without the terminator, but for a buffer that is too small it is
    // the size needed; the text is then taken as empty instead of reading past the buffer.
    AnsiString Posix(Buffer, N < sizeof Buffer ? N : 0);
    CutAtFirstNul(Posix);
    // The folder as the code above speaks it.
    return PathWithTrailingSeparator(PathFromOS(Posix));
}

bool ReadFixedFileVersionInfo(const AnsiString& FileName, VS_FIXEDFILEINFO& Fixed) {
    AnsiString Raw;
    if (!ReadFileVersionResource(FileName, Raw)) return false;
    return ReadFixedInfoOfResource(Raw, Fixed);
}
