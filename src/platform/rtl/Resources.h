// Resources: named, typed blocks of bytes built into the program, the
// functions that find them, a stream over one, and string tables.
//
// The files under resources/ are embedded at build time by the CMake
// function keldro_embed_resources (cmake/EmbedResources.cmake); each becomes
// one resource of the program's module, registered at start. A resource's
// type and name come from its path below that directory:
//   TYPE/NAME.ext   type TYPE, name NAME   (resources/WAVE/CLICK.wav: "WAVE", "CLICK")
//   NAME.ext        type by extension: .wav "WAVE", .bmp RT_BITMAP,
//                   .cur RT_CURSOR, .ico RT_ICON, .str RT_STRING, else RT_RCDATA
// The type names BITMAP, CURSOR, ICON, STRING, RCDATA and the other standard
// ones stand for their RT_ numbers; a name or type made only of digits (or
// "#" and digits) is a number. Names and types are found without regard to
// case. The bytes are the file's, unchanged.
//
// A string table (type RT_STRING) is text, one entry per line,
// "Ident=Text" with Ident a decimal number; in Text "\n", "\r", "\t" and
// "\\" stand for line feed, carriage return, tab and backslash. Empty lines
// and lines starting with ";" are skipped.
#pragma once

#include "platform/rtl/Stream.h"
#include "platform/rtl/SystemTypes.h"
#include "platform/rtl/VarRec.h"

#include <cstddef>
#include <cstdint>
#include <functional>

struct HRSRC__;
using HRSRC = HRSRC__*;

// The program's module. Every handle that is not a module made by
// CreateResourceModule (null included, and the operating-system layer's
// module handles) names the program.
extern const HINSTANCE HInstance;
HINSTANCE MainInstance();

// A resource number in the place of a name or type.
inline const char* MAKEINTRESOURCE(Word Id) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(Id));
}
inline bool IS_INTRESOURCE(const char* P) {
    return reinterpret_cast<std::uintptr_t>(P) <= 0xFFFF;
}

inline const char* const RT_CURSOR = MAKEINTRESOURCE(1);
inline const char* const RT_BITMAP = MAKEINTRESOURCE(2);
inline const char* const RT_ICON = MAKEINTRESOURCE(3);
inline const char* const RT_MENU = MAKEINTRESOURCE(4);
inline const char* const RT_DIALOG = MAKEINTRESOURCE(5);
inline const char* const RT_STRING = MAKEINTRESOURCE(6);
inline const char* const RT_FONTDIR = MAKEINTRESOURCE(7);
inline const char* const RT_FONT = MAKEINTRESOURCE(8);
inline const char* const RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline const char* const RT_RCDATA = MAKEINTRESOURCE(10);
inline const char* const RT_MESSAGETABLE = MAKEINTRESOURCE(11);
inline const char* const RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline const char* const RT_GROUP_ICON = MAKEINTRESOURCE(14);
inline const char* const RT_VERSION = MAKEINTRESOURCE(16);

// --- Finding resources ---
// Null when the module has no such resource.
HRSRC FindResourceA(HMODULE Module, const char* Name, const char* Type);
inline HRSRC FindResource(HMODULE Module, const char* Name, const char* Type) {
    return FindResourceA(Module, Name, Type);
}
HGLOBAL LoadResource(HMODULE Module, HRSRC ResInfo);
LongWord SizeofResource(HMODULE Module, HRSRC ResInfo);
// The resource's bytes (read-only, alive as long as its registration).
void* LockResource(HGLOBAL ResData);
// Resources need no freeing; both answer "nothing left to do".
int UnlockResource(HGLOBAL ResData);
int FreeResource(HGLOBAL ResData);

// --- Registering resources ---
// Registers a resource in Module (null: the program). Data is not copied:
// it must outlive the registration (the generated arrays are static). A
// second registration of the same type and name replaces the first.
void RegisterResource(HMODULE Module, const char* Type, const char* Name, const void* Data, std::size_t Size);
// The same, keeping a copy of the bytes.
void RegisterResourceCopy(HMODULE Module, const char* Type, const char* Name, const void* Data,
                          std::size_t Size);
bool UnregisterResource(HMODULE Module, const char* Type, const char* Name);
// A module of its own, empty (tests, plug-ins); freeing drops its resources.
HMODULE CreateResourceModule();
void FreeResourceModule(HMODULE Module);

// What the generated sources hold: one static object per embedded file.
struct TResourceRegistration {
    TResourceRegistration(const char* Type, const char* Name, const void* Data, std::size_t Size) {
        RegisterResource(nullptr, Type, Name, Data, Size);
    }
};

// --- A stream over a resource ---
// Raises EResNotFound "Resource %s not found" when the resource is missing;
// writing raises EStreamError "Can't write to a read-only resource stream".
class TResourceStream : public TCustomMemoryStream {
    K_CLASS(TResourceStream, TCustomMemoryStream)
public:
    TResourceStream(HMODULE Instance, const AnsiString& ResName, const char* ResType);
    TResourceStream(HMODULE Instance, Integer ResID, const char* ResType);

    LongInt Write(const void* Buffer, LongInt Count) override;

private:
    void Initialize(HMODULE Instance, const char* Name, const char* Type, const AnsiString& ShownName);
};

// --- Strings ---
// A resource string: its number in the string tables (0: none), the name a
// localizer knows it by, and the text built into the program.
struct TResStringRec {
    Integer Identifier;
    const char* Name;
    const char* Text;
};
using PResStringRec = const TResStringRec*;

// The loader hook: given a string's number and name (null for LoadStr),
// puts a replacement text and returns true, or returns false to leave the
// string to the string tables and the built-in text.
using TResStringLoader = std::function<bool(Integer Ident, const char* Name, AnsiString& Text)>;
// Installs the hook (an empty one removes it); returns the one it replaces.
TResStringLoader SetResStringLoader(TResStringLoader Loader);

// The string Ident of the program's string tables: the hook's text, else the
// tables' (the first registered table that has it), else "".
AnsiString LoadStr(Integer Ident);
// The string-table entry Ident copied into Buffer (at most BufferMax - 1
// characters and a terminating zero); returns the characters copied, 0 when
// there is no such entry. Module is ignored: the tables are the program's.
int LoadStringA(HMODULE Module, unsigned Ident, char* Buffer, int BufferMax);
inline int LoadString(HMODULE Module, unsigned Ident, char* Buffer, int BufferMax) {
    return LoadStringA(Module, Ident, Buffer, BufferMax);
}
// Format(LoadStr(Ident), Args).
AnsiString FmtLoadStr(Integer Ident, TVarRecs Args);
// The hook's text, else the string tables' entry for its Identifier, else
// its built-in text.
AnsiString LoadResString(PResStringRec ResStringRec);
