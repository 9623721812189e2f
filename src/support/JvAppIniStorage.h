// The settings store's ini back end: a whole ini file held in memory, read
// from disk and written back whole (optionally under the named file lock).
//
// Paths map to sections and keys: Grid\Columns\Width is the key Width of the
// section "Grid\Columns"; a path without a folder takes DefaultSection.
// Stored texts:
//   integer    decimal
//   float      10 bytes of the 80-bit extended form, each as two upper-case
//              hex digits: 8 bytes of mantissa (explicit integer bit), low
//              byte first, then 2 bytes of sign and exponent (bias 16383),
//              low byte first. 1.0 is "0000000000000080FF3F".
//   binary     two upper-case hex digits per byte
//   boolean    "TRUE" / "FALSE" (first words of the options' lists)
//   text       as is; with ReplaceCRLF "\" -> "\\" and line breaks -> "\n";
//              with PreserveLeadingTrailingBlanks quoted when blanks at
//              either end (or quotes at both) would be lost.
// The file format is the platform's ini text (platform/rtl/IniFiles.h).
//
// Flushing writes only what changed through the store since it last read
// the file: the file is read again under the lock, the store's changes are
// replayed on it in order, and the result is written. Values other writers
// put in the file in the meantime are kept; a store without changes writes
// nothing.
#pragma once

#include "platform/rtl/IniFiles.h"
#include "support/JvAppStorage.h"

#include <memory>
#include <vector>

enum TFileLocation { flCustom, flWindows, flTemp, flExeFile, flUserFolder };
K_ENUM_INFO(TFileLocation, flCustom, flWindows, flTemp, flExeFile, flUserFolder);

// The in-memory ini file, keeping the list of changes made since it was
// last loaded or written.
class TJvMemIniFile : public TMemIniFile {
    K_CLASS(TJvMemIniFile, TMemIniFile)
public:
    explicit TJvMemIniFile(const AnsiString& AFileName);

    void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) override;
    void DeleteKey(const AnsiString& Section, const AnsiString& Ident) override;
    void EraseSection(const AnsiString& Section) override;
    // Reads the file again, then replays the changes and writes the result.
    void UpdateFile() override;

    // Replaces the content by the parse of Text (a change).
    void SetText(const AnsiString& Text);
    // Empties the content and forgets the changes (not a change).
    void Clear();
    // Loads FileName (missing: empty) and forgets the changes.
    void Load(const AnsiString& AFileName);
    bool GetModified() const { return !FChanges.empty(); }

private:
    struct TChange {
        enum TKind { ckWrite, ckDeleteKey, ckEraseSection, ckReplace } Kind;
        AnsiString Section, Key, Value;
    };
    static void Apply(TIniText& Ini, const TChange& C);
    std::vector<TChange> FChanges;
};

using TJvAppStorageGetFileNameEvent = TMethodPtr<void(TJvCustomAppStorage* Sender, AnsiString& FileName)>;

class TJvCustomAppMemoryFileStorage : public TJvCustomAppStorage {
    K_CLASS(TJvCustomAppMemoryFileStorage, TJvCustomAppStorage)
public:
    explicit TJvCustomAppMemoryFileStorage(TComponent* AOwner = nullptr);

    virtual AnsiString GetStorageText() = 0;
    virtual void SetStorageText(const AnsiString& Value) = 0;

    const AnsiString& GetFileName() const { return FFileName; }
    // A new name (case-sensitive compare) flushes, is stored (with the
    // default extension when its file part has no "."), and is read.
    void SetFileName(const AnsiString& Value);
    TFileLocation GetLocation() const { return FLocation; }
    void SetLocation(TFileLocation Value);
    const TJvAppStorageGetFileNameEvent& GetOnGetFileName() const { return FOnGetFileName; }
    void SetOnGetFileName(const TJvAppStorageGetFileNameEvent& Value);
    const AnsiString& GetResolvedFileName() const { return FResolvedFileName; }
    bool GetFileWasLoaded() const { return FFileWasLoaded; }

protected:
    virtual AnsiString DefaultFileExtension() { return AnsiString(); }
    virtual AnsiString ResolveCustomFileName(const AnsiString& Expanded);
    void RecalculateFullName();
    bool GetPhysicalReadOnly() override { return FFilePhysicallyReadOnly; }
    bool NeedsAutoReload() override;
    void ReloadIfNeeded();
    void FlushIfNeeded();

    AnsiString FResolvedFileName;
    bool FFilePhysicallyReadOnly = false;
    bool FFileWasLoaded = false;

private:
    // Flush before and reload after a change of where the file is.
    template <class F> void ChangeFile(F&& Change);

    AnsiString FFileName;
    TFileLocation FLocation = flExeFile;
    TJvAppStorageGetFileNameEvent FOnGetFileName;
};

class TJvAppIniStorageOptions : public TJvAppStorageOptions {
    K_CLASS(TJvAppIniStorageOptions, TJvAppStorageOptions)
public:
    void Assign(TPersistent* Source) override;

    bool GetReplaceCRLF() const { return FReplaceCRLF; }
    void SetReplaceCRLF(bool Value) { FReplaceCRLF = Value; }
    bool GetPreserveLeadingTrailingBlanks() const { return FPreserveLeadingTrailingBlanks; }
    void SetPreserveLeadingTrailingBlanks(bool Value) { FPreserveLeadingTrailingBlanks = Value; }

    static void Published(TPublisher& P);

private:
    bool FReplaceCRLF = false;
    bool FPreserveLeadingTrailingBlanks = false;
};

// Text escapes of the ini store, exposed for their tests. Quoting also
// covers control characters at either end, which the file would lose too.
AnsiString IniEscapeText(const AnsiString& Text);
AnsiString IniUnescapeText(const AnsiString& Text);
AnsiString IniQuoteText(const AnsiString& Text);
AnsiString IniUnquoteText(const AnsiString& Text);
// The 10-byte extended form of the layout above.
void ExtendedToBytes(Extended Value, Byte* Bytes);
Extended BytesToExtended(const Byte* Bytes);

class TJvCustomAppIniStorage : public TJvCustomAppMemoryFileStorage {
    K_CLASS(TJvCustomAppIniStorage, TJvCustomAppMemoryFileStorage)
public:
    explicit TJvCustomAppIniStorage(TComponent* AOwner = nullptr);
    ~TJvCustomAppIniStorage() override;

    TJvMemIniFile* GetIniFile() const { return FIniFile.get(); }
    TJvAppIniStorageOptions* GetIniStorageOptions() const;
    const AnsiString& GetDefaultSection() const { return FDefaultSection; }
    void SetDefaultSection(const AnsiString& Value) { FDefaultSection = Value; }

    AnsiString GetStorageText() override;
    void SetStorageText(const AnsiString& Value) override;

    void ListSubFolders(const AnsiString& Path, TStrings* Strings, bool ReportListAsValue = true) override;
    void ListValueNames(const AnsiString& Path, TStrings* Strings, bool ReportListAsValue = true) override;
    bool IsFolderPath(const AnsiString& Path, bool ListIsValue = true) override;
    bool PathExistsInStore(const AnsiString& Path) override;
    bool ValueExistsAtPath(const AnsiString& Path) override;
    void DeleteValueAtPath(const AnsiString& Path) override;
    void DeleteSubTreeAtPath(const AnsiString& Path) override;

    virtual AnsiString ReadValue(const AnsiString& Section, const AnsiString& Key);
    virtual void WriteValue(const AnsiString& Section, const AnsiString& Key, const AnsiString& Value);
    virtual void DeleteKeyOrSection(const AnsiString& Section, const AnsiString& Key);

protected:
    AnsiString DefaultFileExtension() override { return "ini"; }
    // Raises EJvAppStorageError "TJvAppIniFileStorage.ReadValue: Section
    // undefined" when the path maps to no section.
    void GetSectionAndKey(const AnsiString& Path, AnsiString& Section, AnsiString& Key);
    bool ValueExists(const AnsiString& Section, const AnsiString& Key);

    Integer DoReadInteger(const AnsiString& Path, Integer Default) override;
    void DoWriteInteger(const AnsiString& Path, Integer Value) override;
    Extended DoReadFloat(const AnsiString& Path, Extended Default) override;
    void DoWriteFloat(const AnsiString& Path, Extended Value) override;
    AnsiString DoReadString(const AnsiString& Path, const AnsiString& Default) override;
    void DoWriteString(const AnsiString& Path, const AnsiString& Value) override;
    Integer DoReadBinary(const AnsiString& Path, void* Buffer, Integer BufSize) override;
    void DoWriteBinary(const AnsiString& Path, const void* Buffer, Integer BufSize) override;

    std::unique_ptr<TJvMemIniFile> FIniFile;

private:
    AnsiString FDefaultSection;
};

class TJvAppIniFileStorage : public TJvCustomAppIniStorage {
    K_CLASS(TJvAppIniFileStorage, TJvCustomAppIniStorage)
public:
    explicit TJvAppIniFileStorage(TComponent* AOwner = nullptr);
    ~TJvAppIniFileStorage() override;

    void Flush() override;
    void ReloadStore() override;

    static void Published(TPublisher& P);
};
