// Path and file routines on Windows-style paths ("\" separates), and the
// module and temporary-folder names.
#pragma once

#include "platform/rtl/SystemTypes.h"
#include "platform/rtl/Types.h"

struct VS_FIXEDFILEINFO;

AnsiString PathWithTrailingSeparator(const AnsiString& Path);
AnsiString PathWithoutTrailingSeparator(const AnsiString& Path);
// Path with Extension ("ini" or ".ini") unless it has it already (any case).
AnsiString PathEnsureExtension(const AnsiString& Path, const AnsiString& Extension);
// A drive path "C:\...", a device path "\\.\C:\..." or a network share.
bool PathIsFullyQualified(const AnsiString& Path);
bool PathIsDevicePath(const AnsiString& Path);
// "\\machine\share...": a machine name of letters, digits, "-", "." and "_"
// that is not all digits, and a share name without the characters
// " ' * + , / : ; < = > ? [ ] |. A "\\?\UNC\machine\share" path is tested
// from its machine name on.
bool PathIsNetworkShare(const AnsiString& Path);
// An existing file that is not a directory.
bool RegularFileExists(const AnsiString& FileName);
// The full file name of a module: every module of this platform is the program.
AnsiString GetModuleFileNameText(HINSTANCE Module);
// The temporary folder with its trailing "\".
AnsiString GetTempPathText();
// The fixed part of a file's version resource; false when there is none or
// it is not 52 bytes long.
bool ReadFixedFileVersionInfo(const AnsiString& FileName, VS_FIXEDFILEINFO& Fixed);
