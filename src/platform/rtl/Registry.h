// The registry: a per-user tree of keys holding named, typed values, and an
// ini-file view of it (TRegIniFile, where a section is a subkey path).
//
// The tree lives in one file, $XDG_CONFIG_HOME/keldro/registry.ini
// ($HOME/.config when XDG_CONFIG_HOME is unset), laid out in Registry.cpp.
// Every operation reads the file afresh and every change rewrites it
// atomically, so several registry objects and processes see each other's
// writes. Key names and value names are found without regard to case.
// Every root key is kept in the same per-user file under its own name.
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/Object.h"

using HKEY = LongWord;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
    Integer NumSubKeys = 0;
    Integer MaxSubKeyLen = 0;
    Integer NumValues = 0;
    Integer MaxValueLen = 0;
    Integer MaxDataLen = 0;
};

class TRegistry : public TObject {
    K_CLASS(TRegistry, TObject)
public:
    TRegistry() = default;

    // The file holding the tree (a Windows-style path).
    static AnsiString GetStoreFileName();

    HKEY GetRootKey() const { return FRootKey; }
    // Closes the open key. Raises ERegistryException for an unknown root.
    void SetRootKey(HKEY Value);
    // The open key's path below the root ("" when none is open).
    const AnsiString& GetCurrentPath() const { return FCurrentPath; }
    bool GetKeyOpen() const { return FKeyOpen; }

    // A key starting with "\" is taken from the root, any other from the
    // open key. Opening makes it the open key; CanCreate creates it (with its
    // missing parents) when it does not exist.
    bool OpenKey(const AnsiString& Key, bool CanCreate);
    // As OpenKey without creating; the key's values cannot be changed
    // through this object until another key is opened.
    bool OpenKeyReadOnly(const AnsiString& Key);
    void CloseKey();
    // Creates a key without opening it; raises ERegistryException
    // "Failed to create key %s" when it cannot.
    bool CreateKey(const AnsiString& Key);
    // Deletes a key with all its subkeys and values.
    bool DeleteKey(const AnsiString& Key);
    bool KeyExists(const AnsiString& Key);
    bool HasSubKeys();
    bool GetKeyInfo(TRegKeyInfo& Value);
    void GetKeyNames(TStrings* Strings);
    void GetValueNames(TStrings* Strings);

    // The values of the open key (of the root when no key is open).
    bool ValueExists(const AnsiString& Name);
    bool DeleteValue(const AnsiString& Name);
    bool RenameValue(const AnsiString& OldName, const AnsiString& NewName);
    TRegDataType GetDataType(const AnsiString& Name);
    // The data's size in bytes (a string counts its terminating zero); -1
    // when the value does not exist.
    Integer GetDataSize(const AnsiString& Name);

    // Reading a value of another type raises ERegistryException
    // "Invalid data type for '%s'"; reading a missing integer, boolean,
    // float or binary value raises "Failed to get data for '%s'"; a missing
    // string reads as "". Writing through a read-only key, or when the file
    // cannot be written, raises "Failed to set data for '%s'".
    AnsiString ReadString(const AnsiString& Name);
    void WriteString(const AnsiString& Name, const AnsiString& Value);
    void WriteExpandString(const AnsiString& Name, const AnsiString& Value);
    Integer ReadInteger(const AnsiString& Name);
    void WriteInteger(const AnsiString& Name, Integer Value);
    bool ReadBool(const AnsiString& Name);
    void WriteBool(const AnsiString& Name, bool Value);
    // Floats and date-times are kept as the 8 bytes of a Double (binary).
    double ReadFloat(const AnsiString& Name);
    void WriteFloat(const AnsiString& Name, double Value);
    TDateTime ReadDateTime(const AnsiString& Name);
    void WriteDateTime(const AnsiString& Name, TDateTime Value);
    // Returns the number of bytes read; raises "Invalid data type for '%s'"
    // when the data does not fit in BufSize.
    Integer ReadBinaryData(const AnsiString& Name, void* Buffer, Integer BufSize);
    void WriteBinaryData(const AnsiString& Name, const void* Buffer, Integer BufSize);

protected:
    // The full path below the root of Key, seen from the open key.
    AnsiString ResolveKey(const AnsiString& Key) const;

private:
    AnsiString SectionOf(const AnsiString& Path) const;
    bool ReadRaw(const AnsiString& Name, TRegDataType& Type, AnsiString& Data);
    void WriteRaw(const AnsiString& Name, TRegDataType Type, const AnsiString& Data);

    HKEY FRootKey = HKEY_CURRENT_USER;
    bool FKeyOpen = false;
    bool FReadOnly = false;
    AnsiString FCurrentPath;
};

// The registry seen as an ini file: FileName is a key below the root, a
// section is a subkey path below it ("" is the key itself), an ident is a
// value name. Integers and booleans are written as strings ("1"/"0" for
// booleans); reading accepts an integer value too.
class TRegIniFile : public TRegistry {
    K_CLASS(TRegIniFile, TRegistry)
public:
    explicit TRegIniFile(const AnsiString& AFileName);

    // The key-level forms stay reachable beside the section forms.
    using TRegistry::DeleteKey;
    using TRegistry::ReadBool;
    using TRegistry::ReadInteger;
    using TRegistry::ReadString;
    using TRegistry::WriteBool;
    using TRegistry::WriteInteger;
    using TRegistry::WriteString;

    const AnsiString& GetFileName() const { return FFileName; }

    AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default);
    void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value);
    Integer ReadInteger(const AnsiString& Section, const AnsiString& Ident, Integer Default);
    void WriteInteger(const AnsiString& Section, const AnsiString& Ident, Integer Value);
    bool ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default);
    void WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value);
    // The value names of a section.
    void ReadSection(const AnsiString& Section, TStrings* Strings);
    // The subkeys of the file's key.
    void ReadSections(TStrings* Strings);
    // "Name=Value" for every value of a section.
    void ReadSectionValues(const AnsiString& Section, TStrings* Strings);
    void EraseSection(const AnsiString& Section);
    void DeleteKey(const AnsiString& Section, const AnsiString& Ident);

private:
    // Runs Fn with the section's key open (created when Create); false
    // when the section does not exist and Create is off.
    template <class F> bool InSection(const AnsiString& Section, bool Create, F&& Fn);
    AnsiString FFileName;
};
