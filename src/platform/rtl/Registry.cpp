// The registry store.
//
// registry.ini is ini text (IniFiles.h) with one section per key, named by
// its root and its path, and one line per value:
//
//   [HKEY_CURRENT_USER\Software\Keldro]
//   Title=sz:Keldro v1.08          a string (rdString)
//   Path=expand_sz:%HOME%\x        a string to be expanded (rdExpandString)
//   Count=dword:0000002A           an integer: 8 hex digits, two's complement
//   Blob=hex:00FF10                binary: two hex digits per byte
//   =sz:text                       the key's unnamed value
//
// A section exists for every key, also one without values. Key names, value
// names and data write "%", "=", control characters, and the blanks, ";" and
// "[" that the ini reader would lose, as "%XX" (two upper-case hex digits).
// A line of any other form reads as a value of type rdUnknown. Changes are
// made under an exclusive lock (flock) on the store's directory and written
// through a temporary file and a rename.
#include "platform/rtl/Registry.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// The returned text begins each section name in the store, so changing one cuts off the keys
// already saved under it. A null result marks an unknown root; SetRootKey tests for it.
const char* RootName(HKEY Root) {
    switch (Root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
        return "HKEY_USERS";
    case HKEY_PERFORMANCE_DATA:
        return "HKEY_PERFORMANCE_DATA";
    case HKEY_CURRENT_CONFIG:
        return "HKEY_CURRENT_CONFIG";
    case HKEY_DYN_DATA:
        return "HKEY_DYN_DATA";
    default:
        return nullptr;
    }
}

const char HexDigits[] = "0123456789ABCDEF";

// Returns -1 for a character that is no hex digit, which Unescape and Decode use as their validity
// test. Lower-case digits are accepted although Escape and Encode write upper-case ones.
int HexValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

// Works byte by byte, so bytes from 0x80 up pass unchanged. A backslash is escaped too, as %5C,
// which keeps it apart from the separators SectionOf puts between segments. Blanks matter only at
// the ends, and ";" and "[" only at the start: " a;b" becomes "%20a;b".
AnsiString Escape(const AnsiString& S) {
    AnsiString R;
    R.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I) {
        // Unsigned, because a negative char would pass the test for control characters and index
        // HexDigits out of range.
        unsigned char C = static_cast<unsigned char>(S[I]);
        bool Edge = I == 0 || I + 1 == S.size();
        bool Special = C < 0x20 || C == 0x7F || C == '%' || C == '=' || C == '\\' || (Edge && C == ' ') ||
                       (I == 0 && (C == ';' || C == '['));
        if (Special) {
            R += '%';
            R += HexDigits[C >> 4];
            R += HexDigits[C & 15];
        } else {
            R += static_cast<char>(C);
        }
    }
    return R;
}

// The inverse of Escape, but lenient: a "%" not followed by two hex digits stays as it is. "a%3Db"
// gives "a=b", while "50%" and "%HOME%" come back unchanged.
AnsiString Unescape(const AnsiString& S) {
    AnsiString R;
    R.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I) {
        if (S[I] == '%' && I + 2 < S.size() && HexValue(S[I + 1]) >= 0 && HexValue(S[I + 2]) >= 0) {
            R += static_cast<char>(HexValue(S[I + 1]) * 16 + HexValue(S[I + 2]));
            I += 2;
        } else {
            R += S[I];
        }
    }
    return R;
}

// The path's segments, without empty ones.
std::vector<AnsiString> SplitPath(const AnsiString& Path) {
    std::vector<AnsiString> Parts;
    size_t Start = 0;
    // The test is <= so that an empty rest is still handled; the last segment sets Start to size +
    // 1, which ends the loop. "\A\\B\" gives A and B.
    while (Start <= Path.size()) {
        size_t End = Path.find('\\', Start);
        if (End == AnsiString::npos) End = Path.size();
        if (End > Start) Parts.push_back(Path.substr(Start, End - Start));
        Start = End + 1;
    }
    return Parts;
}

// With segments from SplitPath this yields the canonical path: single separators, none at either
// end, and "" for the root.
AnsiString JoinPath(const std::vector<AnsiString>& Parts) {
    AnsiString R;
    for (const AnsiString& P : Parts) {
        if (!R.empty()) R += '\\';
        R += P;
    }
    return R;
}

// Compares without regard to case. Callers that look for subkeys end Prefix with a backslash,
// since otherwise "Soft" would also match "Software".
bool StartsWithText(const AnsiString& S, const AnsiString& Prefix) {
    return S.size() >= Prefix.size() && AnsiSameText(S.substr(0, Prefix.size()), Prefix);
}

std::string StoreDir() {
    const char* Xdg = std::getenv("XDG_CONFIG_HOME");
    std::string Base;
    if (Xdg && Xdg[0] == '/') {
        Base = Xdg;
    } else {
        const char* Home = std::getenv("HOME");
        if (!Home || !*Home) {
            struct passwd* Pw = ::getpwuid(::getuid());
            Home = Pw && Pw->pw_dir ? Pw->pw_dir : "/tmp";
        }
        Base = std::string(Home) + "/.config";
    }
    return Base + "/keldro";
}

// Takes no lock: writers replace the file by a rename, so a reader gets either the old or the new
// contents whole. A missing file gives an empty store.
TIniText LoadStore() {
    TIniText Ini;
    AnsiString Name = TRegistry::GetStoreFileName();
    if (FileExists(Name)) {
        try {
            Ini.SetText(LoadFileText(Name));
        } catch (const EStreamError&) {
            // An unreadable store reads as empty.
        }
    }
    return Ini;
}

// Runs Change on the store under the lock and writes the store when Change
// says it changed something. Returns false when the store cannot be written.
template <class F> bool ChangeStore(F&& Change) {
    std::string Dir = StoreDir();
    if (!ForceDirectories(PathFromOS(Dir))) return false;
    // The lock is on the directory and not on registry.ini, because each write replaces that file;
    // a lock on the old file would not hold back a process that opens the new one.
    int Lock = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Lock >= 0) {
        // A signal can interrupt the wait for the lock, so the call is repeated in that case.
        while (::flock(Lock, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    bool Ok = true;
    try {
        AnsiString Name = TRegistry::GetStoreFileName();
        TIniText Ini;
        // The store is read after the lock is requested, so that Change works on the latest
        // contents. Unlike in LoadStore, a read error is not swallowed here: taking the store as
        // empty and saving it would wipe every key.
        if (FileExists(Name)) Ini.SetText(LoadFileText(Name));
        if (Change(Ini)) SaveFileAtomically(Name, Ini.GetText());
    } catch (const EStreamError&) {
        Ok = false;
    }
    // Closing the descriptor also releases the lock, so this must come after the save.
    if (Lock >= 0) ::close(Lock);
    return Ok;
}

// The prefix carries the type, and Decode must know each one written here. Strings are escaped,
// while integers and bytes become hex digits that need no escaping. An rdUnknown value takes the
// default branch and is stored as binary.
AnsiString Encode(TRegDataType Type, const AnsiString& Data) {
    switch (Type) {
    case rdString:
        return "sz:" + Escape(Data);
    case rdExpandString:
        return "expand_sz:" + Escape(Data);
    case rdInteger: {
        Cardinal V = 0;
        // Copies at most four bytes into a zeroed V, so shorter data leaves the other bytes zero.
        // The bytes are in the machine's own order, as WriteInteger supplies them: 42 is written
        // as "dword:0000002A" and -1 as "dword:FFFFFFFF".
        std::memcpy(&V, Data.data(), std::min<size_t>(Data.size(), 4));
        char Buf[16];
        std::snprintf(Buf, sizeof(Buf), "%08X", V);
        return AnsiString("dword:") + Buf;
    }
    default: {
        AnsiString R = "hex:";
        for (unsigned char C : Data) {
            R += HexDigits[C >> 4];
            R += HexDigits[C & 15];
        }
        return R;
    }
    }
}

void Decode(const AnsiString& Text, TRegDataType& Type, AnsiString& Data) {
    // Set first, so that each early return below leaves a malformed value as rdUnknown with its
    // whole raw text, prefix included, as Data.
    Type = rdUnknown;
    Data = Text;
    if (Text.compare(0, 3, "sz:") == 0) {
        Type = rdString;
        Data = Unescape(Text.substr(3));
    } else if (Text.compare(0, 10, "expand_sz:") == 0) {
        Type = rdExpandString;
        Data = Unescape(Text.substr(10));
    } else if (Text.compare(0, 6, "dword:") == 0) {
        AnsiString Hex = Text.substr(6);
        // One to eight digits are accepted, so "dword:2A" also reads as 42. The upper limit keeps
        // V from overflowing its 32 bits.
        if (Hex.empty() || Hex.size() > 8) return;
        Cardinal V = 0;
        for (char C : Hex) {
            if (HexValue(C) < 0) return;
            V = V * 16 + static_cast<Cardinal>(HexValue(C));
        }
        Type = rdInteger;
        // Data of type rdInteger is always exactly four bytes, which TRegistry::ReadInteger relies
        // on when it copies them out.
        Data.assign(reinterpret_cast<const char*>(&V), 4);
    } else if (Text.compare(0, 4, "hex:") == 0) {
        AnsiString Hex = Text.substr(4);
        if (Hex.size() % 2) return;
        // Collected apart from Data, so that a bad digit halfway through still returns the
        // untouched raw text.
        AnsiString Bytes;
        for (size_t I = 0; I < Hex.size(); I += 2) {
            int Hi = HexValue(Hex[I]), Lo = HexValue(Hex[I + 1]);
            if (Hi < 0 || Lo < 0) return;
            Bytes += static_cast<char>(Hi * 16 + Lo);
        }
        Type = rdBinary;
        Data = Bytes;
    }
}

} // namespace

// --- TRegistry ---

AnsiString TRegistry::GetStoreFileName() {
    return PathFromOS(StoreDir() + "/registry.ini");
}

// The check comes before CloseKey, so an invalid root leaves the open key as it was. It also keeps
// FRootKey valid at all times, which SectionOf needs because it builds a string from RootName
// without testing for null.
void TRegistry::SetRootKey(HKEY Value) {
    if (!RootName(Value)) throw ERegistryException("Invalid root key");
    CloseKey();
    FRootKey = Value;
}

// The current path counts only while a key is open and Key has no leading backslash. With "A\B"
// open, "C" gives "A\B\C", "\C" gives "C", and "" gives the open key itself.
AnsiString TRegistry::ResolveKey(const AnsiString& Key) const {
    bool Absolute = !Key.empty() && Key[0] == '\\';
    std::vector<AnsiString> Parts =
        Absolute || !FKeyOpen ? std::vector<AnsiString>() : SplitPath(FCurrentPath);
    for (AnsiString& P : SplitPath(Key))
        Parts.push_back(std::move(P));
    return JoinPath(Parts);
}

// Escapes each segment separately, so the backslashes between them remain real separators. An
// empty path gives the root's name alone.
AnsiString TRegistry::SectionOf(const AnsiString& Path) const {
    AnsiString Section = RootName(FRootKey);
    for (const AnsiString& P : SplitPath(Path))
        Section += "\\" + Escape(P);
    return Section;
}

bool TRegistry::OpenKey(const AnsiString& Key, bool CanCreate) {
    AnsiString Path = ResolveKey(Key);
    // Path is already resolved, so the backslash in front is needed: with "A" open and "B" asked
    // for, a bare "A\B" would resolve to "A\A\B".
    if (!KeyExists("\\" + Path)) {
        if (!CanCreate) return false;
        try {
            CreateKey("\\" + Path);
        } catch (const ERegistryException&) {
            return false;
        }
    }
    // Reached only on success; a failed open leaves the previous key open with its read-only
    // state.
    FCurrentPath = Path;
    FKeyOpen = true;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& Key) {
    if (!OpenKey(Key, false)) return false;
    // Must follow OpenKey, which clears the flag.
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey() {
    FKeyOpen = false;
    FReadOnly = false;
    FCurrentPath.clear();
}

// Walks from the outermost segment inwards and adds a section for each missing level: "A\B\C"
// checks "A", "A\B" and "A\B\C". When all of them exist, or the path is the root, nothing is
// written and the result is still true.
bool TRegistry::CreateKey(const AnsiString& Key) {
    std::vector<AnsiString> Parts = SplitPath(ResolveKey(Key));
    bool Ok = ChangeStore([&](TIniText& Ini) {
        bool Changed = false;
        std::vector<AnsiString> Path;
        for (const AnsiString& P : Parts) {
            Path.push_back(P);
            AnsiString Section = SectionOf(JoinPath(Path));
            if (!Ini.SectionExists(Section)) {
                Ini.AddSection(Section);
                Changed = true;
            }
        }
        return Changed;
    });
    if (!Ok) throw ERegistryException("Failed to create key %s", {Key});
    return true;
}

// Returns false when nothing matched or the store could not be written.
bool TRegistry::DeleteKey(const AnsiString& Key) {
    AnsiString Path = ResolveKey(Key);
    if (Path.empty()) return false; // the root stays
    AnsiString Section = SectionOf(Path);
    bool Found = false;
    bool Ok = ChangeStore([&](TIniText& Ini) {
        // Names are gathered first because erasing while walking the section list would disturb
        // the iteration.
        std::vector<AnsiString> Doomed;
        for (const TIniSection& S : Ini.GetSections())
            if (AnsiSameText(S.Name, Section) || StartsWithText(S.Name, Section + "\\"))
                Doomed.push_back(S.Name);
        // EraseSection is repeated until it finds no more, so sections that occur twice in the
        // file all go.
        for (const AnsiString& Name : Doomed)
            while (Ini.EraseSection(Name))
                Found = true;
        return Found;
    });
    return Ok && Found;
}

// The root always exists, even with no section of its own, and is answered without reading the
// store.
bool TRegistry::KeyExists(const AnsiString& Key) {
    AnsiString Path = ResolveKey(Key);
    return Path.empty() || LoadStore().SectionExists(SectionOf(Path));
}

// Lists direct children only, taking the first segment after the prefix of every deeper section.
// Below "A", the sections "A\B" and "A\B\C" both yield "B", so names already seen are skipped. The
// comparison folds case, and the first spelling met is the one returned.
void TRegistry::GetKeyNames(TStrings* Strings) {
    AnsiString Prefix = SectionOf(FCurrentPath) + "\\";
    std::vector<AnsiString> Names, Folded;
    const TIniText Store = LoadStore();
    for (const TIniSection& S : Store.GetSections()) {
        if (!StartsWithText(S.Name, Prefix)) continue;
        AnsiString Rest = S.Name.substr(Prefix.size());
        AnsiString First = Rest.substr(0, Rest.find('\\'));
        if (First.empty()) continue;
        AnsiString Up = AnsiUpperCase(First);
        bool Seen = false;
        for (const AnsiString& F : Folded)
            Seen = Seen || F == Up;
        if (Seen) continue;
        Folded.push_back(Up);
        // Unescaped only after the split, since an escaped backslash inside a name would otherwise
        // look like a separator.
        Names.push_back(Unescape(First));
    }
    FillStrings(Strings, Names);
}

bool TRegistry::HasSubKeys() {
    TStringList* List = new TStringList();
    GetKeyNames(List);
    bool Result = List->GetCount() > 0;
    List->Free();
    return Result;
}

void TRegistry::GetValueNames(TStrings* Strings) {
    std::vector<AnsiString> Names;
    for (const AnsiString& Key : LoadStore().SectionKeys(SectionOf(FCurrentPath)))
        Names.push_back(Unescape(Key));
    FillStrings(Strings, Names);
}

// Counts and lengths come from the public listing calls, so names are measured in bytes after
// unescaping, and a string's data length includes its terminating zero. A missing key returns
// false with all fields zero.
bool TRegistry::GetKeyInfo(TRegKeyInfo& Value) {
    Value = TRegKeyInfo();
    if (!KeyExists("\\" + FCurrentPath)) return false;
    TStringList* List = new TStringList();
    GetKeyNames(List);
    Value.NumSubKeys = List->GetCount();
    for (Integer I = 0; I < List->GetCount(); ++I)
        Value.MaxSubKeyLen = std::max<Integer>(Value.MaxSubKeyLen, static_cast<Integer>(List->Get(I).size()));
    // The same list is used again, so the count below depends on FillStrings replacing the subkey
    // names.
    GetValueNames(List);
    Value.NumValues = List->GetCount();
    for (Integer I = 0; I < List->GetCount(); ++I) {
        Value.MaxValueLen = std::max<Integer>(Value.MaxValueLen, static_cast<Integer>(List->Get(I).size()));
        Value.MaxDataLen = std::max<Integer>(Value.MaxDataLen, GetDataSize(List->Get(I)));
    }
    List->Free();
    return true;
}

// All typed readers go through here. When it returns false, Type and Data have not been set, so
// callers must test the result before using them.
bool TRegistry::ReadRaw(const AnsiString& Name, TRegDataType& Type, AnsiString& Data) {
    AnsiString Text;
    if (!LoadStore().FindValue(SectionOf(FCurrentPath), Escape(Name), Text)) return false;
    Decode(Text, Type, Data);
    return true;
}

void TRegistry::WriteRaw(const AnsiString& Name, TRegDataType Type, const AnsiString& Data) {
    if (FReadOnly) throw ERegistryException("Failed to set data for '%s'", {Name});
    AnsiString Section = SectionOf(FCurrentPath);
    AnsiString Text = Encode(Type, Data);
    bool Ok = ChangeStore([&](TIniText& Ini) {
        AnsiString Old;
        // An identical encoded text means no change, which spares rewriting the file. The same
        // number stored under another type differs in its prefix and is written.
        if (Ini.FindValue(Section, Escape(Name), Old) && Old == Text) return false;
        Ini.WriteValue(Section, Escape(Name), Text);
        return true;
    });
    if (!Ok) throw ERegistryException("Failed to set data for '%s'", {Name});
}

bool TRegistry::ValueExists(const AnsiString& Name) {
    TRegDataType Type;
    AnsiString Data;
    return ReadRaw(Name, Type, Data);
}

bool TRegistry::DeleteValue(const AnsiString& Name) {
    if (FReadOnly) return false;
    AnsiString Section = SectionOf(FCurrentPath);
    bool Found = false;
    // The assignment is intended: it records the outcome for the caller and tells ChangeStore
    // whether to save.
    bool Ok = ChangeStore([&](TIniText& Ini) { return Found = Ini.DeleteKey(Section, Escape(Name)); });
    return Ok && Found;
}

// Fails when OldName is missing or NewName is already taken, OldName itself included. The encoded
// text is moved without decoding, so type and data stay exactly the same.
bool TRegistry::RenameValue(const AnsiString& OldName, const AnsiString& NewName) {
    if (FReadOnly) return false;
    AnsiString Section = SectionOf(FCurrentPath);
    bool Done = false;
    bool Ok = ChangeStore([&](TIniText& Ini) {
        AnsiString Text, Other;
        if (!Ini.FindValue(Section, Escape(OldName), Text) || Ini.FindValue(Section, Escape(NewName), Other))
            return false;
        Ini.DeleteKey(Section, Escape(OldName));
        Ini.WriteValue(Section, Escape(NewName), Text);
        return Done = true;
    });
    return Ok && Done;
}

// A missing value and a malformed one both give rdUnknown; ValueExists tells them apart.
TRegDataType TRegistry::GetDataType(const AnsiString& Name) {
    TRegDataType Type;
    AnsiString Data;
    return ReadRaw(Name, Type, Data) ? Type : rdUnknown;
}

Integer TRegistry::GetDataSize(const AnsiString& Name) {
    TRegDataType Type;
    AnsiString Data;
    if (!ReadRaw(Name, Type, Data)) return -1;
    Integer Size = static_cast<Integer>(Data.size());
    // "abc" gives 4, an integer 4, and the binary value "hex:00FF10" gives 3.
    return Type == rdString || Type == rdExpandString ? Size + 1 : Size;
}

// An expandable string is returned as stored, with its variables not expanded.
AnsiString TRegistry::ReadString(const AnsiString& Name) {
    TRegDataType Type;
    AnsiString Data;
    if (!ReadRaw(Name, Type, Data)) return AnsiString();
    if (Type != rdString && Type != rdExpandString)
        throw ERegistryException("Invalid data type for '%s'", {Name});
    return Data;
}

void TRegistry::WriteString(const AnsiString& Name, const AnsiString& Value) {
    WriteRaw(Name, rdString, Value);
}

void TRegistry::WriteExpandString(const AnsiString& Name, const AnsiString& Value) {
    WriteRaw(Name, rdExpandString, Value);
}

Integer TRegistry::ReadInteger(const AnsiString& Name) {
    TRegDataType Type;
    AnsiString Data;
    if (!ReadRaw(Name, Type, Data)) throw ERegistryException("Failed to get data for '%s'", {Name});
    if (Type != rdInteger) throw ERegistryException("Invalid data type for '%s'", {Name});
    Integer V = 0;
    std::memcpy(&V, Data.data(), sizeof(V));
    return V;
}

void TRegistry::WriteInteger(const AnsiString& Name, Integer Value) {
    WriteRaw(Name, rdInteger, AnsiString(reinterpret_cast<const char*>(&Value), sizeof(Value)));
}

bool TRegistry::ReadBool(const AnsiString& Name) {
    return ReadInteger(Name) != 0;
}

void TRegistry::WriteBool(const AnsiString& Name, bool Value) {
    WriteInteger(Name, Value ? 1 : 0);
}

// A value of type rdUnknown is accepted too and delivers its raw text. The size is checked before
// copying, so Buffer is never partly filled; empty data leaves it untouched and returns 0.
Integer TRegistry::ReadBinaryData(const AnsiString& Name, void* Buffer, Integer BufSize) {
    TRegDataType Type;
    AnsiString Data;
    if (!ReadRaw(Name, Type, Data)) throw ERegistryException("Failed to get data for '%s'", {Name});
    if ((Type != rdBinary && Type != rdUnknown) || static_cast<Integer>(Data.size()) > BufSize)
        throw ERegistryException("Invalid data type for '%s'", {Name});
    if (!Data.empty()) std::memcpy(Buffer, Data.data(), Data.size());
    return static_cast<Integer>(Data.size());
}

// A zero or negative BufSize stores an empty binary value, "hex:".
void TRegistry::WriteBinaryData(const AnsiString& Name, const void* Buffer, Integer BufSize) {
    WriteRaw(Name, rdBinary,
             AnsiString(static_cast<const char*>(Buffer), BufSize > 0 ? static_cast<size_t>(BufSize) : 0));
}

double TRegistry::ReadFloat(const AnsiString& Name) {
    double V = 0;
    TRegDataType Type;
    AnsiString Data;
    if (!ReadRaw(Name, Type, Data)) throw ERegistryException("Failed to get data for '%s'", {Name});
    // The exact size is required because the bytes are copied straight into a double, in the
    // machine's own byte order as WriteFloat stored them.
    if (Type != rdBinary || Data.size() != sizeof(V))
        throw ERegistryException("Invalid data type for '%s'", {Name});
    std::memcpy(&V, Data.data(), sizeof(V));
    return V;
}

void TRegistry::WriteFloat(const AnsiString& Name, double Value) {
    WriteBinaryData(Name, &Value, sizeof(Value));
}

TDateTime TRegistry::ReadDateTime(const AnsiString& Name) {
    return ReadFloat(Name);
}

void TRegistry::WriteDateTime(const AnsiString& Name, TDateTime Value) {
    WriteFloat(Name, Value);
}

// --- TRegIniFile ---

TRegIniFile::TRegIniFile(const AnsiString& AFileName) : FFileName(AFileName) {
    OpenKey(AFileName, true);
}

// An empty Section runs Fn on the key already open, without checking that it exists. Results come
// back through what Fn captures; the return value only says whether the section could be opened.
template <class F> bool TRegIniFile::InSection(const AnsiString& Section, bool Create, F&& Fn) {
    if (Section.empty()) {
        Fn();
        return true;
    }
    // Open the section's key for the call, then return to the file's key.
    struct Restore {
        TRegIniFile* Self;
        AnsiString Path;
        // Runs on every way out, including a failed open and an exception from Fn. The path is
        // absolute because the section's key may be the open one; closing first means that no key
        // stays open if the old one has vanished meanwhile.
        ~Restore() {
            Self->CloseKey();
            Self->OpenKey("\\" + Path, false);
        }
    } Back{this, GetCurrentPath()};
    if (!OpenKey(Section, Create)) return false;
    Fn();
    return true;
}

AnsiString TRegIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident,
                                   const AnsiString& Default) {
    AnsiString Result = Default;
    InSection(Section, false, [&] {
        // The existence test separates a missing value, which gives Default, from a stored empty
        // string, which is returned as "". An integer or binary value raises, as in the key-level
        // form.
        if (ValueExists(Ident)) Result = TRegistry::ReadString(Ident);
    });
    return Result;
}

void TRegIniFile::WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
    if (!InSection(Section, true, [&] { TRegistry::WriteString(Ident, Value); }))
        throw ERegistryException("Failed to create key %s", {Section});
}

Integer TRegIniFile::ReadInteger(const AnsiString& Section, const AnsiString& Ident, Integer Default) {
    Integer Result = Default;
    InSection(Section, false, [&] {
        TRegDataType Type = GetDataType(Ident);
        if (!ValueExists(Ident)) return;
        // Text that is no number gives Default, as do binary and unknown values, so a wrong type
        // does not raise here.
        if (Type == rdInteger)
            Result = TRegistry::ReadInteger(Ident);
        else if (Type == rdString || Type == rdExpandString)
            Result = StrToIntDef(TRegistry::ReadString(Ident), Default);
    });
    return Result;
}

void TRegIniFile::WriteInteger(const AnsiString& Section, const AnsiString& Ident, Integer Value) {
    // Stored as text: 42 ends up as "sz:42", and ReadInteger converts it back.
    WriteString(Section, Ident, IntToStr(Value));
}

// Any nonzero number counts as true, so "2" reads as true.
bool TRegIniFile::ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TRegIniFile::ReadSection(const AnsiString& Section, TStrings* Strings) {
    // A missing section must clear the list explicitly, since the callback that fills it never
    // runs.
    if (!InSection(Section, false, [&] { GetValueNames(Strings); })) Strings->Clear();
}

void TRegIniFile::ReadSections(TStrings* Strings) {
    // Reads the key that is open, so it depends on InSection having returned to the file's key.
    GetKeyNames(Strings);
}

void TRegIniFile::ReadSectionValues(const AnsiString& Section, TStrings* Strings) {
    std::vector<AnsiString> Lines;
    InSection(Section, false, [&] {
        TStringList* Names = new TStringList();
        // Frees the list also when one of the reads below raises.
        ScopeGuard Freed([Names] { Names->Free(); });
        GetValueNames(Names);
        for (Integer I = 0; I < Names->GetCount(); ++I) {
            AnsiString Name = Names->Get(I);
            TRegDataType Type = GetDataType(Name);
            // Binary and unknown values have no text form here and appear as "Name=".
            AnsiString Value = Type == rdInteger ? IntToStr(TRegistry::ReadInteger(Name))
                               : Type == rdString || Type == rdExpandString ? TRegistry::ReadString(Name)
                                                                            : AnsiString();
            Lines.push_back(Name + "=" + Value);
        }
    });
    // Filled only after all reads have succeeded; a missing section leaves Lines empty.
    FillStrings(Strings, Lines);
}

// The section is resolved from the open key, so an empty Section names the file's key itself and
// removes it with everything below.
void TRegIniFile::EraseSection(const AnsiString& Section) {
    TRegistry::DeleteKey(Section);
}

// A missing section or value is passed over silently, and no section is created for the attempt.
void TRegIniFile::DeleteKey(const AnsiString& Section, const AnsiString& Ident) {
    InSection(Section, false, [&] { DeleteValue(Ident); });
}
