// Resources (the naming rules and the string-table format are in Resources.h).
#include "platform/rtl/Resources.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Only this variable's address is used: it gives the program's module a handle that no module from
// CreateResourceModule can share, as two live objects never have the same address.
char ProgramModuleTag;

// A name or a type: a number, or a text kept upper-cased for lookups.
struct TResId {
    // Equality compares all three fields, so the unused one must keep its default: Text stays
    // empty for a number, and Number stays 0 for a text. Otherwise two ids for the same resource
    // would not match.
    bool IsNumber = false;
    Word Number = 0;
    AnsiString Text;
    bool operator==(const TResId&) const = default;
};

struct TStandardType {
    const char* Name;
    Word Number;
};
// Lets a type given by word match the same type given by number: "rcdata" and RT_RCDATA both
// become number 10. IdOf upper-cases the text before it searches here, so the names must be in
// capitals.
const TStandardType StandardTypes[] = {
    {"CURSOR", 1},        {"BITMAP", 2},        {"ICON", 3},        {"MENU", 4},        {"DIALOG", 5},
    {"STRING", 6},        {"FONTDIR", 7},       {"FONT", 8},        {"ACCELERATOR", 9}, {"RCDATA", 10},
    {"MESSAGETABLE", 11}, {"GROUP_CURSOR", 12}, {"GROUP_ICON", 14}, {"VERSION", 16},
};

// Accepts one to five digits after an optional "#" and writes Number only on success. "#10" gives
// 10, while "70000" exceeds 65535 and "123456" is too long, so both remain texts. The length limit
// also keeps Value at 99999 or less, so the sum cannot overflow.
bool ParseNumber(const AnsiString& S, Word& Number) {
    size_t Start = !S.empty() && S[0] == '#' ? 1 : 0;
    if (S.size() <= Start || S.size() - Start > 5) return false;
    unsigned Value = 0;
    for (size_t I = Start; I < S.size(); ++I) {
        if (S[I] < '0' || S[I] > '9') return false;
        Value = Value * 10 + static_cast<unsigned>(S[I] - '0');
    }
    if (Value > 0xFFFF) return false;
    Number = static_cast<Word>(Value);
    return true;
}

TResId IdOf(const char* P, bool IsType) {
    TResId Id;
    // This test must come first: a small pointer value is a number in disguise, not an address,
    // and reading text through it would crash.
    if (IS_INTRESOURCE(P)) {
        Id.IsNumber = true;
        Id.Number = static_cast<Word>(reinterpret_cast<std::uintptr_t>(P));
        return Id;
    }
    Id.Text = AnsiUpperCase(P);
    if (ParseNumber(Id.Text, Id.Number)) {
        Id.IsNumber = true;
        Id.Text.clear();
        return Id;
    }
    // Only types go through the standard names. A resource that is merely named "ICON" keeps its
    // text and does not become number 3.
    if (IsType) {
        for (const TStandardType& T : StandardTypes) {
            if (Id.Text == T.Name) {
                Id.IsNumber = true;
                Id.Number = T.Number;
                Id.Text.clear();
                break;
            }
        }
    }
    return Id;
}

struct TResourceEntry {
    TResId Type;
    TResId Name;
    const Byte* Data = nullptr;
    std::size_t Size = 0;
    // Owns the bytes Data points into when they were copied; empty when the caller's own memory is
    // used.
    std::shared_ptr<std::vector<Byte>> Copy; // when the bytes are ours
};

struct TModule {
    // unique_ptr: an entry's address is its HRSRC and must not move.
    std::vector<std::unique_ptr<TResourceEntry>> Entries;
    // Entries replaced or removed stay here, so that a handle given out
    // earlier never dangles.
    std::vector<std::unique_ptr<TResourceEntry>> Retired;
};

struct TResourceRegistry {
    std::recursive_mutex Lock;
    TModule Program;
    std::map<HMODULE, std::unique_ptr<TModule>> Modules;
    TResStringLoader Loader;
    // The parsed string tables, rebuilt after any registration.
    bool StringsValid = false;
    std::map<Integer, AnsiString> Strings;
};

// The registry is created on the first call, so static TResourceRegistration objects in other
// sources can register before main, whatever the order in which the files are initialized.
TResourceRegistry& Registry() {
    static TResourceRegistry* R = new TResourceRegistry(); // lives to the end, for late static users
    return *R;
}

// Requires: the registry's lock is held.
TModule& ModuleOf(TResourceRegistry& R, HMODULE Module) {
    auto It = R.Modules.find(Module);
    return It != R.Modules.end() ? *It->second : R.Program;
}

// Adds an entry or replaces the one with the same type and name. A replacement takes over the old
// entry's position, which matters for string tables, because the earliest table that holds a
// number wins.
void Register(HMODULE Module, const char* Type, const char* Name, const Byte* Data, std::size_t Size,
              std::shared_ptr<std::vector<Byte>> Copy) {
    auto Entry = std::make_unique<TResourceEntry>();
    Entry->Type = IdOf(Type, true);
    Entry->Name = IdOf(Name, false);
    Entry->Data = Data;
    Entry->Size = Size;
    Entry->Copy = std::move(Copy);
    TResourceRegistry& R = Registry();
    std::lock_guard<std::recursive_mutex> Guard(R.Lock);
    TModule& M = ModuleOf(R, Module);
    for (auto& E : M.Entries) {
        if (E->Type == Entry->Type && E->Name == Entry->Name) {
            // The old entry moves to Retired first, which leaves its slot empty for the new one.
            // Assigning over the slot directly would destroy an entry whose address may be in use
            // as an HRSRC.
            M.Retired.push_back(std::move(E));
            E = std::move(Entry);
            R.StringsValid = false;
            return;
        }
    }
    M.Entries.push_back(std::move(Entry));
    R.StringsValid = false;
}

// Turns the two-character escapes in the range B to E into single characters. An unknown escape
// such as "\q" and a lone backslash at the end are kept as they stand.
AnsiString Unescape(const char* B, const char* E) {
    AnsiString R;
    for (const char* P = B; P < E; ++P) {
        if (*P == '\\' && P + 1 < E) {
            switch (P[1]) {
            case 'n':
                R += '\n';
                ++P;
                continue;
            case 'r':
                R += '\r';
                ++P;
                continue;
            case 't':
                R += '\t';
                ++P;
                continue;
            case '\\':
                R += '\\';
                ++P;
                continue;
            default:
                break;
            }
        }
        R += *P;
    }
    return R;
}

// Adds the entries of one string table that are not there yet.
void ParseStringTable(const Byte* Data, std::size_t Size, std::map<Integer, AnsiString>& Strings) {
    const char* P = reinterpret_cast<const char*>(Data);
    const char* End = P + Size;
    while (P < End) {
        const char* LineEnd = P;
        // A line ends at CR, LF or CR LF; the two steps at the bottom of the loop skip either or
        // both. Size bounds the scan, so the bytes need no terminating zero.
        while (LineEnd < End && *LineEnd != '\n' && *LineEnd != '\r')
            ++LineEnd;
        const char* Q = P;
        while (Q < LineEnd && (*Q == ' ' || *Q == '\t'))
            ++Q;
        if (Q < LineEnd && *Q != ';') {
            // The first "=" splits the line, so "5=a=b" gives entry 5 the text "a=b". The key is
            // trimmed but the text is not: in "12 = Hi" the text keeps its leading space.
            const char* Eq = static_cast<const char*>(std::memchr(Q, '=', static_cast<size_t>(LineEnd - Q)));
            AnsiString Key = Eq ? Trim(AnsiString(Q, Eq)) : AnsiString();
            // Nine digits at most keep the key below 2147483647, so std::stoi cannot throw for
            // range. Lines with a missing, signed or non-numeric key are passed over without an
            // error.
            bool Digits = !Key.empty() && Key.size() <= 9;
            for (char C : Key)
                Digits = Digits && C >= '0' && C <= '9';
            // emplace leaves an existing key alone, so the first entry for a number wins, both
            // within a table and across tables.
            if (Eq && Digits) Strings.emplace(std::stoi(Key), Unescape(Eq + 1, LineEnd));
        }
        P = LineEnd;
        if (P < End && *P == '\r') ++P;
        if (P < End && *P == '\n') ++P;
    }
}

// Requires: the registry's lock is held.
const std::map<Integer, AnsiString>& StringTables(TResourceRegistry& R) {
    if (!R.StringsValid) {
        R.Strings.clear();
        // Tables are read in registration order, and only from the program's module; string tables
        // in other modules are not consulted. Type 6 is RT_STRING.
        for (const auto& E : R.Program.Entries)
            if (E->Type.IsNumber && E->Type.Number == 6) ParseStringTable(E->Data, E->Size, R.Strings);
        R.StringsValid = true;
    }
    return R.Strings;
}

bool FromTables(Integer Ident, AnsiString& Text) {
    TResourceRegistry& R = Registry();
    std::lock_guard<std::recursive_mutex> Guard(R.Lock);
    const auto& Strings = StringTables(R);
    auto It = Strings.find(Ident);
    if (It == Strings.end()) return false;
    // The text is copied out before the lock is released, because another thread could then
    // rebuild the map.
    Text = It->second;
    return true;
}

bool FromLoader(Integer Ident, const char* Name, AnsiString& Text) {
    TResStringLoader Loader;
    {
        TResourceRegistry& R = Registry();
        std::lock_guard<std::recursive_mutex> Guard(R.Lock);
        // The hook is copied under the lock and called after its release. A slow hook therefore
        // does not block other threads, and a hook replaced during its own call stays alive until
        // it returns.
        Loader = R.Loader;
    }
    return Loader && Loader(Ident, Name, Text);
}

} // namespace

const HINSTANCE HInstance = reinterpret_cast<HINSTANCE>(&ProgramModuleTag);

// Computes the handle anew instead of reading HInstance, so it does not depend on HInstance being
// initialized when static initializers elsewhere call it.
HINSTANCE MainInstance() {
    return reinterpret_cast<HINSTANCE>(&ProgramModuleTag);
}

// --- Finding ---

HRSRC FindResourceA(HMODULE Module, const char* Name, const char* Type) {
    // MAKEINTRESOURCE(0) is itself a null pointer, so number 0 can be looked up only as text, such
    // as "#0".
    if (!Name || !Type) return nullptr;
    TResId N = IdOf(Name, false), T = IdOf(Type, true);
    TResourceRegistry& R = Registry();
    std::lock_guard<std::recursive_mutex> Guard(R.Lock);
    for (const auto& E : ModuleOf(R, Module).Entries)
        if (E->Type == T && E->Name == N) return reinterpret_cast<HRSRC>(E.get());
    return nullptr;
}

// The HRSRC, which is the entry's address, serves as the HGLOBAL too. Nothing is loaded, and
// LockResource casts the same pointer back to the entry.
HGLOBAL LoadResource(HMODULE, HRSRC ResInfo) {
    return ResInfo;
}

LongWord SizeofResource(HMODULE, HRSRC ResInfo) {
    if (!ResInfo) return 0;
    return static_cast<LongWord>(reinterpret_cast<const TResourceEntry*>(ResInfo)->Size);
}

void* LockResource(HGLOBAL ResData) {
    if (!ResData) return nullptr;
    // The const is cast away only to fit the return type. The bytes may lie in constant static
    // data, so callers must not write to them.
    return const_cast<Byte*>(static_cast<const TResourceEntry*>(ResData)->Data);
}

int UnlockResource(HGLOBAL) {
    return 0;
}

int FreeResource(HGLOBAL) {
    return 0;
}

// --- Registering ---

void RegisterResource(HMODULE Module, const char* Type, const char* Name, const void* Data,
                      std::size_t Size) {
    Register(Module, Type, Name, static_cast<const Byte*>(Data), Size, nullptr);
}

void RegisterResourceCopy(HMODULE Module, const char* Type, const char* Name, const void* Data,
                          std::size_t Size) {
    auto Copy = std::make_shared<std::vector<Byte>>(static_cast<const Byte*>(Data),
                                                    static_cast<const Byte*>(Data) + Size);
    // The address is taken before Copy is moved, because the order in which call arguments are
    // evaluated is not fixed. Moving the shared_ptr does not move the vector's bytes.
    const Byte* Bytes = Copy->data();
    Register(Module, Type, Name, Bytes, Size, std::move(Copy));
}

bool UnregisterResource(HMODULE Module, const char* Type, const char* Name) {
    TResId T = IdOf(Type, true), N = IdOf(Name, false);
    TResourceRegistry& R = Registry();
    std::lock_guard<std::recursive_mutex> Guard(R.Lock);
    TModule& M = ModuleOf(R, Module);
    for (auto It = M.Entries.begin(); It != M.Entries.end(); ++It) {
        if ((*It)->Type == T && (*It)->Name == N) {
            // The entry is retired, not destroyed, so a handle found earlier can still be read.
            // Erasing invalidates the iterator, which is why the loop returns at once.
            M.Retired.push_back(std::move(*It));
            M.Entries.erase(It);
            R.StringsValid = false;
            return true;
        }
    }
    return false;
}

HMODULE CreateResourceModule() {
    auto M = std::make_unique<TModule>();
    // The module's own address is its handle; it must be read before M is moved into the map.
    HMODULE Handle = reinterpret_cast<HMODULE>(M.get());
    TResourceRegistry& R = Registry();
    std::lock_guard<std::recursive_mutex> Guard(R.Lock);
    R.Modules[Handle] = std::move(M);
    return Handle;
}

// Destroys the module with its current and retired entries, so handles found in it must not be
// used afterwards. The program's module is not in the map, so passing null or HInstance does
// nothing.
void FreeResourceModule(HMODULE Module) {
    TResourceRegistry& R = Registry();
    std::lock_guard<std::recursive_mutex> Guard(R.Lock);
    R.Modules.erase(Module);
}

// --- TResourceStream ---

TResourceStream::TResourceStream(HMODULE Instance, const AnsiString& ResName, const char* ResType) {
    Initialize(Instance, ResName.c_str(), ResType, ResName);
}

TResourceStream::TResourceStream(HMODULE Instance, Integer ResID, const char* ResType) {
    // Name carries the number inside a pointer and cannot be printed, so a readable form such as
    // "#12" is passed along for the error message.
    Initialize(Instance, MAKEINTRESOURCE(static_cast<Word>(ResID)), ResType, "#" + std::to_string(ResID));
}

void TResourceStream::Initialize(HMODULE Instance, const char* Name, const char* Type,
                                 const AnsiString& ShownName) {
    HRSRC Info = FindResourceA(Instance, Name, Type);
    if (!Info) throw EResNotFound("Resource %s not found", {ShownName});
    HGLOBAL Data = LoadResource(Instance, Info);
    // The stream is given the address of the registered bytes, not a copy of them.
    SetPointer(LockResource(Data), SizeofResource(Instance, Info));
}

LongInt TResourceStream::Write(const void*, LongInt) {
    throw EStreamError("Can't write to a read-only resource stream");
}

// --- Strings ---

TResStringLoader SetResStringLoader(TResStringLoader Loader) {
    TResourceRegistry& R = Registry();
    std::lock_guard<std::recursive_mutex> Guard(R.Lock);
    // After the swap the parameter holds the former hook, which the caller can keep and install
    // again later.
    std::swap(R.Loader, Loader);
    return Loader;
}

// The hook is asked first, with a null name. An entry with empty text and a missing entry both
// give "".
AnsiString LoadStr(Integer Ident) {
    AnsiString Text;
    if (FromLoader(Ident, nullptr, Text) || FromTables(Ident, Text)) return Text;
    return AnsiString();
}

int LoadStringA(HMODULE, unsigned Ident, char* Buffer, int BufferMax) {
    if (!Buffer || BufferMax <= 0) return 0;
    AnsiString Text;
    // Numbers above 0x7FFFFFFF do not fit a positive Integer and count as missing, without asking
    // the hook. The buffer is still terminated in that case.
    if (Ident > 0x7FFFFFFFu || !(FromLoader(static_cast<Integer>(Ident), nullptr, Text) ||
                                 FromTables(static_cast<Integer>(Ident), Text))) {
        Buffer[0] = '\0';
        return 0;
    }
    // Leaves room for the terminating zero: with BufferMax 4, "Hello" is cut to "Hel" and 3 is
    // returned. The earlier check that BufferMax is positive keeps the subtraction from going
    // below zero.
    size_t N = std::min(Text.size(), static_cast<size_t>(BufferMax - 1));
    std::memcpy(Buffer, Text.data(), N);
    Buffer[N] = '\0';
    return static_cast<int>(N);
}

AnsiString FmtLoadStr(Integer Ident, TVarRecs Args) {
    return Format(LoadStr(Ident), Args);
}

AnsiString LoadResString(PResStringRec ResStringRec) {
    if (!ResStringRec) return AnsiString();
    AnsiString Text;
    if (FromLoader(ResStringRec->Identifier, ResStringRec->Name, Text)) return Text;
    // Identifier 0 means the string has no number, so the tables are skipped; otherwise a table
    // line "0=..." would replace the text of every such string. The hook was still asked, as it
    // can go by name.
    if (ResStringRec->Identifier != 0 && FromTables(ResStringRec->Identifier, Text)) return Text;
    return ResStringRec->Text ? AnsiString(ResStringRec->Text) : AnsiString();
}
