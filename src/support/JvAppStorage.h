// The settings store: a typed key/value store addressed by backslash paths
// (Folder\Sub\Value). This unit fixes the path model, the typed read and
// write rules with their defaults, the text forms of booleans, floats and
// date-times, delegation of path subtrees to other stores, the update /
// reload / flush life cycle and the cross-process lock around file access.
// A back end (the ini file store) supplies the per-path primitives.
//
// Lists are stored as counted item folders:
//   P\Count          number of items
//   P\Item0 ...      one value or one folder per item ("Item[0]" with the
//                    new item name format)
// Sets, one boolean per element, use the element names "Int_<n>",
// "Char_<c>" (codes 33..122 except "=" and "\"), "Char#<code>", or the
// enumeration's element names.
#pragma once

#include "platform/rtl/Collection.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TypInfo.h"
#include "support/JvComponent.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TJvCustomAppStorage;
class TJvTranslateString;
class TStrings;

K_EXCEPTION(EJvAppStorageError, EJvException);

// The one path-normalising join: a piece starting with "\" restarts the
// path, "." and empty segments vanish, a run of n dots climbs n-1 levels
// (never past the root). No leading or trailing backslash in the result.
AnsiString JoinStoragePaths(std::initializer_list<AnsiString> Paths);
AnsiString JoinStoragePaths(const std::vector<AnsiString>& Paths);

// The settings file lock's name for a file: a fixed prefix and a 64-bit hash
// of the full name, so that it has the same bounded length for every path
// and every process computes the same one.
AnsiString AppStorageLockName(const AnsiString& FileName);
// Base64 (standard alphabet, "=" padding) on one line.
AnsiString Base64EncodeOneLine(const AnsiString& S);

// --- options ---

class TJvCustomAppStorageOptions : public TPersistent {
    K_CLASS(TJvCustomAppStorageOptions, TPersistent)
public:
    TJvCustomAppStorageOptions();

    void Assign(TPersistent* Source) override;

    // True when Text is one of the true (false) words, in any case.
    bool IsValueTrueString(const AnsiString& Text) const;
    bool IsValueFalseString(const AnsiString& Text) const;
    // The first word of each list: the text before its first comma, trimmed.
    AnsiString DefaultTrueString() const;
    AnsiString DefaultFalseString() const;

    const AnsiString& GetBooleanStringTrueValues() const { return FBooleanStringTrueValues; }
    void SetBooleanStringTrueValues(const AnsiString& Value);
    const AnsiString& GetBooleanStringFalseValues() const { return FBooleanStringFalseValues; }
    void SetBooleanStringFalseValues(const AnsiString& Value);
    bool GetBooleanAsString() const { return FBooleanAsString; }
    // Stays False while either list lacks a first word.
    void SetBooleanAsString(bool Value);
    bool GetEnumerationAsString() const { return FEnumerationAsString; }
    void SetEnumerationAsString(bool Value) { FEnumerationAsString = Value; }
    bool GetTypedIntegerAsString() const { return FTypedIntegerAsString; }
    void SetTypedIntegerAsString(bool Value) { FTypedIntegerAsString = Value; }
    bool GetSetAsString() const { return FSetAsString; }
    void SetSetAsString(bool Value) { FSetAsString = Value; }
    bool GetDateTimeAsString() const { return FDateTimeAsString; }
    void SetDateTimeAsString(bool Value) { FDateTimeAsString = Value; }
    bool GetFloatAsString() const { return FFloatAsString; }
    void SetFloatAsString(bool Value) { FFloatAsString = Value; }
    bool GetDefaultIfReadConvertError() const { return FDefaultIfReadConvertError; }
    void SetDefaultIfReadConvertError(bool Value) { FDefaultIfReadConvertError = Value; }
    bool GetDefaultIfValueNotExists() const { return FDefaultIfValueNotExists; }
    void SetDefaultIfValueNotExists(bool Value) { FDefaultIfValueNotExists = Value; }
    bool GetStoreDefaultValues() const { return FStoreDefaultValues; }
    void SetStoreDefaultValues(bool Value) { FStoreDefaultValues = Value; }
    bool GetUseOldItemNameFormat() const { return FUseOldItemNameFormat; }
    void SetUseOldItemNameFormat(bool Value) { FUseOldItemNameFormat = Value; }
    bool GetUseTranslateStringEngineDateTimeFormats() const {
        return FUseTranslateStringEngineDateTimeFormats;
    }
    void SetUseTranslateStringEngineDateTimeFormats(bool Value) {
        FUseTranslateStringEngineDateTimeFormats = Value;
    }
    bool GetStringListAsOneValue() const { return FStringListAsOneValue; }
    void SetStringListAsOneValue(bool Value) { FStringListAsOneValue = Value; }

private:
    AnsiString FBooleanStringTrueValues = "TRUE, YES, Y";
    AnsiString FBooleanStringFalseValues = "FALSE, NO, N";
    bool FBooleanAsString = true;
    bool FEnumerationAsString = true;
    bool FTypedIntegerAsString = true;
    bool FSetAsString = false;
    bool FDateTimeAsString = true;
    bool FFloatAsString = false;
    bool FDefaultIfReadConvertError = false;
    bool FDefaultIfValueNotExists = true;
    bool FStoreDefaultValues = true;
    bool FUseOldItemNameFormat = true;
    bool FUseTranslateStringEngineDateTimeFormats = false;
    bool FStringListAsOneValue = false;
};

class TJvAppStorageOptions : public TJvCustomAppStorageOptions {
    K_CLASS(TJvAppStorageOptions, TJvCustomAppStorageOptions)
public:
    static void Published(TPublisher& P);
};

// --- sub-storages ---

class TJvAppSubStorage : public TCollectionItem {
    K_CLASS(TJvAppSubStorage, TCollectionItem)
public:
    explicit TJvAppSubStorage(TCollection* Collection = nullptr);
    ~TJvAppSubStorage() override;

    AnsiString GetDisplayName() override;
    TJvCustomAppStorage* GetOwnerStore() const;

    const AnsiString& GetRootPath() const { return FRootPath; }
    // Kept normalised; refused when another item's root equals it or is one
    // of its ancestors.
    void SetRootPath(const AnsiString& Value);
    TJvCustomAppStorage* GetAppStorage() const { return FAppStorage; }
    // Refused when the store is the owner or delegates back to it.
    void SetAppStorage(TJvCustomAppStorage* Value);

    static void Published(TPublisher& P);

private:
    friend class TJvAppSubStorages;
    AnsiString FRootPath;
    TJvCustomAppStorage* FAppStorage = nullptr;
};

class TJvAppSubStorages : public TOwnedCollection {
    K_CLASS(TJvAppSubStorages, TOwnedCollection)
public:
    explicit TJvAppSubStorages(TJvCustomAppStorage* AOwner);

    TJvCustomAppStorage* GetOwnerStore() const { return FOwnerStore; }
    TJvAppSubStorage* GetItems(Integer Index) const;
    TJvAppSubStorage* Add();
    // True when Root equals an item's root (other than Ignore) or one of the
    // items' roots is an ancestor folder of it.
    bool RootConflicts(const AnsiString& Root, const TJvAppSubStorage* Ignore) const;
    // The item with the longest root that starts Path (normalised) followed
    // by a backslash; null when none.
    TJvAppSubStorage* MatchFor(const AnsiString& Path) const;
    // Deletes every item that points at Store.
    void Delete(TComponent* Store);

private:
    TJvCustomAppStorage* FOwnerStore;
};

// --- the store ---

using TJvAppStorageErrorEvent = TMethodPtr<void(TObject* Sender, const AnsiString& Value)>;
using TJvAppStorageCryptEvent = TMethodPtr<void(AnsiString& Value)>;
using TJvAppStoragePropTranslateEvent =
    TMethodPtr<void(TJvCustomAppStorage* Sender, TPersistent* Instance, AnsiString& Name, bool Reading)>;

// Writes one list item at Path\ItemName<Index>.
using TJvAppStorageListItemEvent =
    std::function<void(TJvCustomAppStorage* Sender, const AnsiString& Path, TObject* List, Integer Index,
                       const AnsiString& ItemName)>;
using TJvAppStorageListDeleteEvent =
    std::function<void(TJvCustomAppStorage* Sender, const AnsiString& Path, TObject* List, Integer First,
                       Integer Last, const AnsiString& ItemName)>;

class TJvCustomAppStorage : public TJvComponent {
    K_CLASS(TJvCustomAppStorage, TJvComponent)
public:
    explicit TJvCustomAppStorage(TComponent* AOwner = nullptr);
    ~TJvCustomAppStorage() override;

    // --- paths ---
    AnsiString GetAbsolutePath(const AnsiString& Path);
    virtual void SplitKeyPath(const AnsiString& Path, AnsiString& Key, AnsiString& ValueName);
    // The store that serves Path and the path within it.
    void ResolvePath(const AnsiString& Path, TJvCustomAppStorage*& TargetStore, AnsiString& TargetPath);

    // --- public typed operations (path-resolving) ---
    Integer ReadInteger(const AnsiString& Path, Integer Default = 0);
    void WriteInteger(const AnsiString& Path, Integer Value);
    Extended ReadFloat(const AnsiString& Path, Extended Default = 0);
    void WriteFloat(const AnsiString& Path, Extended Value);
    AnsiString ReadString(const AnsiString& Path, const AnsiString& Default = AnsiString());
    void WriteString(const AnsiString& Path, const AnsiString& Value);
    TDateTime ReadDateTime(const AnsiString& Path, TDateTime Default);
    void WriteDateTime(const AnsiString& Path, TDateTime Value);
    bool ReadBoolean(const AnsiString& Path, bool Default);
    void WriteBoolean(const AnsiString& Path, bool Value);
    Integer ReadBinary(const AnsiString& Path, void* Buffer, Integer BufSize);
    void WriteBinary(const AnsiString& Path, const void* Buffer, Integer BufSize);
    // Straight to this store's own primitives: no resolution, no read-only test.
    WideString ReadWideString(const AnsiString& Path, const WideString& Default = WideString());
    void WriteWideString(const AnsiString& Path, const WideString& Value);
    // Value points at a variable of TypeInfo's ordinal size (1, 2 or 4 bytes).
    void ReadEnumeration(const AnsiString& Path, PTypeInfo TypeInfo, const void* Default, void* Value);
    void WriteEnumeration(const AnsiString& Path, PTypeInfo TypeInfo, const void* Value);
    void ReadSet(const AnsiString& Path, PTypeInfo TypeInfo, const void* Default, void* Value);
    void WriteSet(const AnsiString& Path, PTypeInfo TypeInfo, const void* Value);

    bool IsFolder(const AnsiString& Path, bool ListIsValue = true);
    bool ValueStored(const AnsiString& Path);
    bool ListStored(const AnsiString& Path, const AnsiString& ItemName = "Item");
    void DeleteValue(const AnsiString& Path);
    void DeleteSubTree(const AnsiString& Path);

    // --- lists and objects ---
    Integer ReadListItems(const AnsiString& Path, TObject* List, const TJvAppStorageListItemEvent& ItemReader,
                          const AnsiString& ItemName = "Item");
    void WriteListItems(const AnsiString& Path, TObject* List, Integer ItemCount,
                        const TJvAppStorageListItemEvent& ItemWriter,
                        const TJvAppStorageListDeleteEvent& SurplusDeleter,
                        const AnsiString& ItemName = "Item");
    Integer ReadStringList(const AnsiString& Path, TStrings* Strings, bool ClearFirst = true,
                           const AnsiString& ItemName = "Item");
    void WriteStringList(const AnsiString& Path, TStrings* Strings, const AnsiString& ItemName = "Item");
    Integer ReadCollection(const AnsiString& Path, TCollection* Collection, bool ClearFirst = true,
                           const AnsiString& ItemName = "Item");
    void WriteCollection(const AnsiString& Path, TCollection* Collection,
                         const AnsiString& ItemName = "Item");
    void ReadProperty(const AnsiString& Path, TPersistent* Instance, const AnsiString& PropName,
                      bool ClearFirst, bool Recursive);
    void WriteProperty(const AnsiString& Path, TPersistent* Instance, const AnsiString& PropName,
                       bool Recursive);
    void ReadPersistent(const AnsiString& Path, TPersistent* Instance, bool ClearFirst = true,
                        bool Recursive = true, TStrings* IgnoreProperties = nullptr);
    void WritePersistent(const AnsiString& Path, TPersistent* Instance, bool Recursive = true,
                         TStrings* IgnoreProperties = nullptr);

    // --- life cycle ---
    void BeginUpdate();
    bool IsUpdating() const { return FUpdateCount != 0; }
    virtual void Flush() {}
    virtual void ReloadStore() {}
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    TFormatSettings GetFormatSettings();

    // Runs Method under the named lock of FileName; an abandoned wait counts
    // as acquired. Raises Exception "%s: Mutex Timeout" when the wait fails.
    void RunSynchronized(const AnsiString& FileName, const std::function<void()>& Method);

    AnsiString TranslatePropertyName(TPersistent* Instance, const AnsiString& AName, bool Reading);
    AnsiString EncryptValue(const AnsiString& Value);
    AnsiString DecryptValue(const AnsiString& Value);
    // Brackets in which texts are encrypted (when the events are assigned).
    void EnablePropertyValueCrypt() { ++FCryptEnableCount; }
    void DisablePropertyValueCrypt() { --FCryptEnableCount; }
    bool IsPropertyValueCryptEnabled() const { return FCryptEnableCount > 0; }

    // --- properties ---
    TJvCustomAppStorageOptions* GetStorageOptions() const { return FStorageOptions.get(); }
    void SetStorageOptions(TJvCustomAppStorageOptions* Value);
    TJvAppSubStorages* GetSubStorages() const { return FSubStorages.get(); }
    void SetSubStorages(TJvAppSubStorages*) {} // items are streamed into the owned collection
    const AnsiString& GetStoreRoot() const { return FStoreRoot; }
    const AnsiString& GetWorkingFolder() const { return FWorkingFolder; }
    bool GetAutoFlush() const { return FAutoFlush; }
    void SetAutoFlush(bool Value) { FAutoFlush = Value; }
    bool GetAutoReload() const { return FAutoReload; }
    void SetAutoReload(bool Value) { FAutoReload = Value; }
    bool GetFlushOnDestroy() const { return FFlushOnDestroy; }
    virtual void SetFlushOnDestroy(bool Value) { FFlushOnDestroy = Value; }
    bool GetReadOnly();
    bool GetReadOnlyFlag() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetSynchronizeFlushReload() const { return FSynchronizeFlushReload; }
    void SetSynchronizeFlushReload(bool Value) { FSynchronizeFlushReload = Value; }
    TJvTranslateString* GetTranslateStringEngine() const { return FTranslateStringEngine; }
    void SetTranslateStringEngine(TJvTranslateString* Value);
    TJvTranslateString* GetActiveTranslateStringEngine() const;
    const TJvAppStorageErrorEvent& GetOnError() const { return FOnError; }
    void SetOnError(const TJvAppStorageErrorEvent& Value) { FOnError = Value; }
    const TJvAppStorageCryptEvent& GetOnEncryptPropertyValue() const { return FOnEncryptPropertyValue; }
    void SetOnEncryptPropertyValue(const TJvAppStorageCryptEvent& Value) { FOnEncryptPropertyValue = Value; }
    const TJvAppStorageCryptEvent& GetOnDecryptPropertyValue() const { return FOnDecryptPropertyValue; }
    void SetOnDecryptPropertyValue(const TJvAppStorageCryptEvent& Value) { FOnDecryptPropertyValue = Value; }
    const TJvAppStoragePropTranslateEvent& GetOnTranslatePropertyName() const {
        return FOnTranslatePropertyName;
    }
    void SetOnTranslatePropertyName(const TJvAppStoragePropTranslateEvent& Value) {
        FOnTranslatePropertyName = Value;
    }

    static void Published(TPublisher& P);

    // --- per-path primitives (the back end's) ---
    virtual void ListSubFolders(const AnsiString& Path, TStrings* Strings, bool ReportListAsValue = true) = 0;
    virtual void ListValueNames(const AnsiString& Path, TStrings* Strings, bool ReportListAsValue = true) = 0;
    virtual bool IsFolderPath(const AnsiString& Path, bool ListIsValue = true) = 0;
    virtual bool PathExistsInStore(const AnsiString& Path) = 0;
    virtual bool ValueExistsAtPath(const AnsiString& Path) = 0;
    virtual bool ListExistsAtPath(const AnsiString& Path, const AnsiString& ItemName);
    virtual void DeleteValueAtPath(const AnsiString& Path) = 0;
    virtual void DeleteSubTreeAtPath(const AnsiString& Path) = 0;

    virtual Integer ReadIntegerAt(const AnsiString& Path, Integer Default);
    virtual void WriteIntegerAt(const AnsiString& Path, Integer Value);
    virtual Extended ReadFloatAt(const AnsiString& Path, Extended Default);
    virtual void WriteFloatAt(const AnsiString& Path, Extended Value);
    virtual AnsiString ReadStringAt(const AnsiString& Path, const AnsiString& Default);
    virtual void WriteStringAt(const AnsiString& Path, const AnsiString& Value);
    virtual Integer ReadBinaryAt(const AnsiString& Path, void* Buffer, Integer BufSize);
    virtual void WriteBinaryAt(const AnsiString& Path, const void* Buffer, Integer BufSize);
    virtual TDateTime ReadDateTimeAt(const AnsiString& Path, TDateTime Default);
    virtual void WriteDateTimeAt(const AnsiString& Path, TDateTime Value);
    virtual bool ReadBooleanAt(const AnsiString& Path, bool Default);
    virtual void WriteBooleanAt(const AnsiString& Path, bool Value);
    virtual void ReadEnumerationAt(const AnsiString& Path, PTypeInfo TypeInfo, const void* Default,
                                   void* Value);
    virtual void WriteEnumerationAt(const AnsiString& Path, PTypeInfo TypeInfo, const void* Value);
    virtual void ReadSetAt(const AnsiString& Path, PTypeInfo TypeInfo, const void* Default, void* Value);
    virtual void WriteSetAt(const AnsiString& Path, PTypeInfo TypeInfo, const void* Value);

    virtual Integer ReadListCount(const AnsiString& Path);
    virtual void WriteListCount(const AnsiString& Path, Integer Value);
    virtual AnsiString CharElementName(char Ch);
    virtual AnsiString IntElementName(Integer Value);
    virtual AnsiString ListItemName(const AnsiString& ItemName, Integer Index);

protected:
    // Replaces the options object by one of the back end's class (the
    // constructor's choice; copies nothing).
    void SetStorageOptionsObject(std::unique_ptr<TJvCustomAppStorageOptions> Value);

    virtual Integer DoReadInteger(const AnsiString& Path, Integer Default) = 0;
    virtual void DoWriteInteger(const AnsiString& Path, Integer Value) = 0;
    virtual Extended DoReadFloat(const AnsiString& Path, Extended Default) = 0;
    virtual void DoWriteFloat(const AnsiString& Path, Extended Value) = 0;
    virtual AnsiString DoReadString(const AnsiString& Path, const AnsiString& Default) = 0;
    virtual void DoWriteString(const AnsiString& Path, const AnsiString& Value) = 0;
    virtual WideString DoReadWideString(const AnsiString& Path, const WideString& Default);
    virtual void DoWriteWideString(const AnsiString& Path, const WideString& Value);
    virtual Integer DoReadBinary(const AnsiString& Path, void* Buffer, Integer BufSize) = 0;
    virtual void DoWriteBinary(const AnsiString& Path, const void* Buffer, Integer BufSize) = 0;
    virtual TDateTime DoReadDateTime(const AnsiString& Path, TDateTime Default);
    virtual void DoWriteDateTime(const AnsiString& Path, TDateTime Value);
    virtual bool DoReadBoolean(const AnsiString& Path, bool Default);
    virtual void DoWriteBoolean(const AnsiString& Path, bool Value);

    virtual bool GetPhysicalReadOnly() { return false; }
    virtual TDateTime TextToDateTime(const AnsiString& Text);
    virtual AnsiString DateTimeToText(TDateTime Value);
    virtual bool NeedsAutoReload() { return FAutoReload && !IsUpdating(); }
    virtual bool NeedsAutoFlush() { return FAutoFlush && !IsUpdating(); }
    void DoError(const AnsiString& Message);

    Integer FUpdateCount = 0;

private:
    bool ReadBooleanText(const AnsiString& Path, bool Default);
    Integer ReadOrdinal(const AnsiString& Path, PTypeInfo TypeInfo, Integer Default);

    AnsiString FStoreRoot;
    AnsiString FWorkingFolder;
    std::unique_ptr<TJvCustomAppStorageOptions> FStorageOptions;
    std::unique_ptr<TJvAppSubStorages> FSubStorages;
    std::unique_ptr<TJvTranslateString> FInternalTranslateStringEngine;
    TJvTranslateString* FTranslateStringEngine = nullptr;
    TFormatSettings FFormatSettings;
    Integer FCryptEnableCount = 0;
    bool FAutoFlush = false;
    bool FAutoReload = false;
    bool FFlushOnDestroy = true;
    bool FReadOnly = false;
    bool FSynchronizeFlushReload = false;
    TJvAppStorageErrorEvent FOnError;
    TJvAppStorageCryptEvent FOnEncryptPropertyValue;
    TJvAppStorageCryptEvent FOnDecryptPropertyValue;
    TJvAppStoragePropTranslateEvent FOnTranslatePropertyName;
};

// Ordinal values as the set and enumeration routines move them: Size is 1,
// 2 or 4 bytes by the type's ordinal kind.
Integer ReadOrdinalValue(PTypeInfo TypeInfo, const void* Value);
void WriteOrdinalValue(PTypeInfo TypeInfo, Integer Ordinal, void* Value);
