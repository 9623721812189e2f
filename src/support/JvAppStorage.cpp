/*
 * Common core of the settings stores: typed reads and writes by backslash path, brought down to a
 * few primitives that a back end supplies. A call such as ReadInteger normalises its path, picks
 * this store or a linked sub-store, and hands over to the "At" method of the store picked. That
 * method applies its own store's options (defaults, text or binary form, encryption) and then
 * calls the virtual "Do" primitives. Sub-stores and an assigned translate engine are outside
 * components, tied in by free notifications that must be added and removed in step.
 */
#include "support/JvAppStorage.h"

#include "corelib/JclMime.h"
#include "corelib/JclSynch.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"
#include "support/JvTranslateString.h"

#include <cstdint>

// --- paths ---

AnsiString JoinStoragePaths(std::initializer_list<AnsiString> Paths) {
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // one again.
    return JoinStoragePaths(std::vector<AnsiString>(Paths));
}

// Joins path parts into one normal form without a leading or trailing backslash, resolving dots on
// the way: {"A\B", "..\C"} gives "A\C". Paths compared elsewhere in this unit, such as sub-storage
// roots, rely on that form.
AnsiString JoinStoragePaths(const std::vector<AnsiString>& Paths) {
    // Must come first: with no paths, size() - 1 below would wrap round to a huge index.
    if (Paths.empty()) return AnsiString();
    size_t Start = 0;
    // Searches from the end for the last part with a leading backslash, which is absolute and
    // makes the parts before it irrelevant. {"A", "\B", "C"} gives "B\C". Index 0 needs no test,
    // since Start is 0 already.
    for (size_t I = Paths.size() - 1; I >= 1; --I)
        if (!Paths[I].empty() && Paths[I][0] == '\\') {
            Start = I;
            break;
        }
    std::vector<AnsiString> Kept;
    for (size_t I = Start; I < Paths.size(); ++I) {
        const AnsiString& P = Paths[I];
        size_t Pos = 0;
        // The "<=" lets the last segment through: when no backslash is left, End is the size and
        // Pos becomes size + 1, which ends the loop. An empty part gives one empty segment,
        // dropped below.
        while (Pos <= P.size()) {
            size_t End = P.find('\\', Pos);
            if (End == AnsiString::npos) End = P.size();
            AnsiString Seg = P.substr(Pos, End - Pos);
            Pos = End + 1;
            if (Seg.empty() || Seg == ".") continue;
            // A segment of nothing but dots climbs one level less than it has dots: ".." drops one
            // kept segment, "..." drops two. Climbing stops at the top, so "..\..\A" gives "A" and
            // not an error.
            if (Seg.find_first_not_of('.') == AnsiString::npos) {
                for (size_t N = 1; N < Seg.size() && !Kept.empty(); ++N)
                    Kept.pop_back();
                continue;
            }
            Kept.push_back(Seg);
        }
    }
    AnsiString Result;
    for (size_t I = 0; I < Kept.size(); ++I) {
        if (I) Result += '\\';
        Result += Kept[I];
    }
    return Result;
}

// Strips the line breaks an encoder may put into long Base64 text. They carry no data, so the
// result still decodes to S.
AnsiString Base64EncodeOneLine(const AnsiString& S) {
    AnsiString Encoded = Base64EncodeText(S);
    AnsiString Result;
    Result.reserve(Encoded.size());
    for (char C : Encoded)
        if (C != '\r' && C != '\n') Result += C;
    return Result;
}

// Turns a file name into a mutex name of fixed length that holds no backslash, which Windows
// reserves in kernel object names for the namespace prefix. The bytes are hashed as given, so
// writers that are to share a lock must pass the same spelling, case included.
AnsiString AppStorageLockName(const AnsiString& FileName) {
    // FNV-1a: fixed, portable and the same in every process.
    std::uint64_t H = 14695981039346656037ull;
    // The unsigned type matters: a signed char above 127 would be sign-extended and flip the upper
    // bits of H, giving another hash where char is unsigned.
    for (unsigned char C : FileName) {
        H ^= C;
        H *= 1099511628211ull;
    }
    return "TJvCustomAppStorage.Synchronize:" + IntToHex(static_cast<Int64>(H), 16);
}

// --- options ---

namespace {

// A comma text: items separated by commas or blanks, double quotes grouping.
std::vector<AnsiString> SplitCommaText(const AnsiString& Text) {
    std::vector<AnsiString> Items;
    size_t I = 0, N = Text.size();
    while (I < N) {
        // Runs of commas and blanks count as one separator, so "A,,B" gives two items. An empty
        // item has to be written as a pair of quotes.
        while (I < N && (Text[I] == ',' || static_cast<unsigned char>(Text[I]) <= ' '))
            ++I;
        if (I >= N) break;
        AnsiString Item;
        // Inside quotes, commas and blanks belong to the item and a doubled quote stands for one:
        // "a ""b"", c" in quotes is the single item a "b", c. Without a closing quote the item
        // runs to the end of the text.
        if (Text[I] == '"') {
            ++I;
            while (I < N) {
                if (Text[I] == '"') {
                    if (I + 1 < N && Text[I + 1] == '"') {
                        Item += '"';
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                Item += Text[I++];
            }
        } else {
            // A quote in the middle of an unquoted item is an ordinary character and stays in it.
            while (I < N && Text[I] != ',' && static_cast<unsigned char>(Text[I]) > ' ')
                Item += Text[I++];
        }
        Items.push_back(Item);
    }
    return Items;
}

// Compares whole items without regard to case. Text is not trimmed, so a stored word with blanks
// around it does not match.
bool InWordList(const AnsiString& Text, const AnsiString& List) {
    const AnsiString U = UpperCase(Text);
    for (const AnsiString& Item : SplitCommaText(UpperCase(List)))
        if (Item == U) return true;
    return false;
}

// The word that gets written for a boolean: "TRUE, YES" gives "TRUE". An empty list, or one that
// starts with a comma, gives an empty text, which the setters below take as having no word to
// write.
AnsiString FirstWord(const AnsiString& List) {
    size_t Comma = List.find(',');
    return Trim(Comma == AnsiString::npos ? List : List.substr(0, Comma));
}

} // namespace

TJvCustomAppStorageOptions::TJvCustomAppStorageOptions() = default;

bool TJvCustomAppStorageOptions::IsValueTrueString(const AnsiString& Text) const {
    return InWordList(Text, FBooleanStringTrueValues);
}

bool TJvCustomAppStorageOptions::IsValueFalseString(const AnsiString& Text) const {
    return InWordList(Text, FBooleanStringFalseValues);
}

AnsiString TJvCustomAppStorageOptions::DefaultTrueString() const {
    return FirstWord(FBooleanStringTrueValues);
}

AnsiString TJvCustomAppStorageOptions::DefaultFalseString() const {
    return FirstWord(FBooleanStringFalseValues);
}

// Without a first word there would be nothing to write for true, so booleans fall back to numbers.
// Setting a proper list later does not switch BooleanAsString on again; that takes another call of
// SetBooleanAsString.
void TJvCustomAppStorageOptions::SetBooleanStringTrueValues(const AnsiString& Value) {
    FBooleanStringTrueValues = Value;
    if (DefaultTrueString().empty()) FBooleanAsString = false;
}

void TJvCustomAppStorageOptions::SetBooleanStringFalseValues(const AnsiString& Value) {
    FBooleanStringFalseValues = Value;
    if (DefaultFalseString().empty()) FBooleanAsString = false;
}

// Switching on takes effect only when both lists already have a first word, so set the lists
// before this flag.
void TJvCustomAppStorageOptions::SetBooleanAsString(bool Value) {
    FBooleanAsString = Value && !DefaultTrueString().empty() && !DefaultFalseString().empty();
}

// Copies the fields directly, not through the setters, so the flag and the word lists arrive as
// they stand in the source, whatever the order. A null source or another class is left to the base
// class. A new option has to be added here too, or assigning options will lose it.
void TJvCustomAppStorageOptions::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TJvCustomAppStorageOptions*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    FBooleanStringTrueValues = S->FBooleanStringTrueValues;
    FBooleanStringFalseValues = S->FBooleanStringFalseValues;
    FBooleanAsString = S->FBooleanAsString;
    FEnumerationAsString = S->FEnumerationAsString;
    FTypedIntegerAsString = S->FTypedIntegerAsString;
    FSetAsString = S->FSetAsString;
    FDateTimeAsString = S->FDateTimeAsString;
    FFloatAsString = S->FFloatAsString;
    FDefaultIfReadConvertError = S->FDefaultIfReadConvertError;
    FDefaultIfValueNotExists = S->FDefaultIfValueNotExists;
    FStoreDefaultValues = S->FStoreDefaultValues;
    FUseOldItemNameFormat = S->FUseOldItemNameFormat;
    FUseTranslateStringEngineDateTimeFormats = S->FUseTranslateStringEngineDateTimeFormats;
    FStringListAsOneValue = S->FStringListAsOneValue;
}

void TJvAppStorageOptions::Published(TPublisher& P) {
    using O = TJvCustomAppStorageOptions;
    // The word lists are published ahead of BooleanAsString, whose setter checks them.
    P.Prop("BooleanStringTrueValues", &O::GetBooleanStringTrueValues, &O::SetBooleanStringTrueValues);
    P.Prop("BooleanStringFalseValues", &O::GetBooleanStringFalseValues, &O::SetBooleanStringFalseValues);
    P.Prop("BooleanAsString", &O::GetBooleanAsString, &O::SetBooleanAsString).Default(true);
    P.Prop("EnumerationAsString", &O::GetEnumerationAsString, &O::SetEnumerationAsString).Default(true);
    P.Prop("TypedIntegerAsString", &O::GetTypedIntegerAsString, &O::SetTypedIntegerAsString).Default(true);
    P.Prop("SetAsString", &O::GetSetAsString, &O::SetSetAsString).Default(false);
    P.Prop("DateTimeAsString", &O::GetDateTimeAsString, &O::SetDateTimeAsString).Default(true);
    P.Prop("FloatAsString", &O::GetFloatAsString, &O::SetFloatAsString).Default(false);
    P.Prop("DefaultIfReadConvertError", &O::GetDefaultIfReadConvertError, &O::SetDefaultIfReadConvertError)
        .Default(false);
    P.Prop("DefaultIfValueNotExists", &O::GetDefaultIfValueNotExists, &O::SetDefaultIfValueNotExists)
        .Default(true);
    P.Prop("StoreDefaultValues", &O::GetStoreDefaultValues, &O::SetStoreDefaultValues).Default(true);
    P.Prop("UseOldItemNameFormat", &O::GetUseOldItemNameFormat, &O::SetUseOldItemNameFormat).Default(true);
    P.Prop("UseTranslateStringEngineDateTimeFormats", &O::GetUseTranslateStringEngineDateTimeFormats,
           &O::SetUseTranslateStringEngineDateTimeFormats)
        .Default(false);
}

// --- sub-storages ---

TJvAppSubStorage::TJvAppSubStorage(TCollection* Collection) : TCollectionItem(Collection) {}

// Takes back the notification that SetAppStorage registered. Delete clears FAppStorage first when
// the linked store is itself being destroyed, so that this does not call into it.
TJvAppSubStorage::~TJvAppSubStorage() {
    if (FAppStorage && GetOwnerStore()) FAppStorage->RemoveFreeNotification(GetOwnerStore());
}

// Null for an item outside a TJvAppSubStorages collection; callers have to test for it.
TJvCustomAppStorage* TJvAppSubStorage::GetOwnerStore() const {
    auto* C = dynamic_cast<TJvAppSubStorages*>(GetCollection());
    return C ? C->GetOwnerStore() : nullptr;
}

AnsiString TJvAppSubStorage::GetDisplayName() {
    if (!FRootPath.empty() && FAppStorage) return "\\" + FRootPath + "=" + FAppStorage->GetName();
    return TCollectionItem::GetDisplayName();
}

// The root is normalised before it is compared or stored, so "\Grid\" becomes "Grid" and MatchFor
// can compare it with normalised paths directly. The equality test respects case, so a change of
// case alone is still stored. An empty root conflicts with nothing and makes MatchFor pass the
// item over.
void TJvAppSubStorage::SetRootPath(const AnsiString& Value) {
    AnsiString Root = JoinStoragePaths({Value});
    if (Root == FRootPath) return;
    auto* C = dynamic_cast<TJvAppSubStorages*>(GetCollection());
    if (C && C->RootConflicts(Root, this)) throw EJvAppStorageError("'%s' is not a unique root path", {Root});
    FRootPath = Root;
}

namespace {

// Tells whether Store reaches Target through its sub-stores at any depth. The recursion relies on
// the links forming no circle, which SetAppStorage enforces for items that have an owner store.
bool DelegatesTo(TJvCustomAppStorage* Store, TJvCustomAppStorage* Target) {
    TJvAppSubStorages* Subs = Store->GetSubStorages();
    for (Integer I = Subs->GetCount() - 1; I >= 0; --I) {
        TJvCustomAppStorage* S = Subs->GetItems(I)->GetAppStorage();
        if (S && (S == Target || DelegatesTo(S, Target))) return true;
    }
    return false;
}

} // namespace

// Links another store under this item's root. The circle test runs before anything changes, so a
// refused store leaves the old link intact. If A already delegates to B, giving A to an item of B
// throws, since DelegatesTo(A, B) is true.
void TJvAppSubStorage::SetAppStorage(TJvCustomAppStorage* Value) {
    if (Value == FAppStorage) return;
    TJvCustomAppStorage* Owner = GetOwnerStore();
    if (Value && Owner && (Value == Owner || DelegatesTo(Value, Owner)))
        throw EJvAppStorageError("Circular reference of storages");
    // The old store is released before the new one is registered. The notification is what lets
    // the owner drop the item when the linked store is destroyed.
    if (FAppStorage && Owner) FAppStorage->RemoveFreeNotification(Owner);
    FAppStorage = Value;
    if (FAppStorage && Owner) FAppStorage->FreeNotification(Owner);
}

void TJvAppSubStorage::Published(TPublisher& P) {
    P.Prop("RootPath", &TJvAppSubStorage::GetRootPath, &TJvAppSubStorage::SetRootPath);
    P.Prop("AppStorage", &TJvAppSubStorage::GetAppStorage, &TJvAppSubStorage::SetAppStorage);
}

TJvAppSubStorages::TJvAppSubStorages(TJvCustomAppStorage* AOwner)
    : TOwnedCollection(AOwner, TJvAppSubStorage::ClassRef()), FOwnerStore(AOwner) {}

// The static cast holds because the constructor gives TJvAppSubStorage to the base as the item
// class.
TJvAppSubStorage* TJvAppSubStorages::GetItems(Integer Index) const {
    return static_cast<TJvAppSubStorage*>(GetItem(Index));
}

TJvAppSubStorage* TJvAppSubStorages::Add() {
    return static_cast<TJvAppSubStorage*>(TCollection::Add());
}

// A root conflicts when it equals an existing one or lies beneath it, ignoring case. With "A\B"
// present, "A\B\C" is refused but "A" is accepted, so nested roots can occur and MatchFor has to
// choose between them. Ignore is the item being changed, which must not conflict with itself.
bool TJvAppSubStorages::RootConflicts(const AnsiString& Root, const TJvAppSubStorage* Ignore) const {
    for (Integer I = 0; I < GetCount(); ++I) {
        const TJvAppSubStorage* S = GetItems(I);
        if (S == Ignore || S->GetRootPath().empty()) continue;
        const AnsiString& R = S->GetRootPath();
        if (SameText(R, Root)) return true;
        if (Root.size() > R.size() && Root[R.size()] == '\\' && SameText(Root.substr(0, R.size()), R))
            return true;
    }
    return false;
}

// Finds the item with the longest root strictly above Path, or null. With roots "Grid" and
// "Grid\Columns", the path "Grid\Columns\Width" goes to the second. The item found may still have
// no store, which ResolvePath checks.
TJvAppSubStorage* TJvAppSubStorages::MatchFor(const AnsiString& Path) const {
    const AnsiString P = JoinStoragePaths({Path});
    TJvAppSubStorage* Best = nullptr;
    for (Integer I = 0; I < GetCount(); ++I) {
        TJvAppSubStorage* S = GetItems(I);
        const AnsiString& R = S->GetRootPath();
        // The character after the root must be a backslash, so root "Grid" does not claim
        // "Gridlock\X". A path equal to the root does not match either, as it would leave no path
        // inside the sub-store. The size test also guards the index.
        if (R.empty() || P.size() <= R.size() || P[R.size()] != '\\') continue;
        if (!SameText(P.substr(0, R.size()), R)) continue;
        if (!Best || R.size() > Best->GetRootPath().size()) Best = S;
    }
    return Best;
}

void TJvAppSubStorages::Delete(TComponent* Store) {
    // Runs backwards because deleting an item moves the later ones down by one.
    for (Integer I = GetCount() - 1; I >= 0; --I) {
        TJvAppSubStorage* Item = GetItems(I);
        if (Item->FAppStorage && static_cast<TComponent*>(Item->FAppStorage) == Store) {
            // The store is going: no link to drop on its side.
            Item->FAppStorage = nullptr;
            // Qualified because this class's own Delete, which takes a component, hides the one
            // that takes an index.
            TCollection::Delete(I);
        }
    }
}

// --- the store ---

TJvCustomAppStorage::TJvCustomAppStorage(TComponent* AOwner)
    : TJvComponent(AOwner), FStorageOptions(std::make_unique<TJvAppStorageOptions>()),
      FSubStorages(std::make_unique<TJvAppSubStorages>(this)),
      FInternalTranslateStringEngine(std::make_unique<TJvTranslateString>(this)),
      FFormatSettings(FormatSettings) {}

TJvCustomAppStorage::~TJvCustomAppStorage() {
    // Derived stores flush in their own destructor while their back end is
    // still whole; this is the base's last word for stores without a file.
    if (FTranslateStringEngine) FTranslateStringEngine->RemoveFreeNotification(this);
    // Other components outlive this store and would otherwise keep a pointer to it and notify it
    // after it is gone.
    for (Integer I = 0; I < FSubStorages->GetCount(); ++I)
        if (TJvCustomAppStorage* S = FSubStorages->GetItems(I)->GetAppStorage())
            S->RemoveFreeNotification(this);
    // The items go now, while the owner store that their destructors ask for still exists.
    FSubStorages->Clear();
}

void TJvCustomAppStorage::Published(TPublisher& P) {
    using S = TJvCustomAppStorage;
    // No setter: the value follows from TranslateStringEngine and the internal engine.
    P.Prop("ActiveTranslateStringEngine", &S::GetActiveTranslateStringEngine, nullptr);
    P.Prop("StorageOptions", &S::GetStorageOptions, &S::SetStorageOptions);
    P.Prop("TranslateStringEngine", &S::GetTranslateStringEngine, &S::SetTranslateStringEngine);
    P.Prop("OnTranslatePropertyName", &S::GetOnTranslatePropertyName, &S::SetOnTranslatePropertyName);
    P.Prop("OnEncryptPropertyValue", &S::GetOnEncryptPropertyValue, &S::SetOnEncryptPropertyValue);
    P.Prop("OnDecryptPropertyValue", &S::GetOnDecryptPropertyValue, &S::SetOnDecryptPropertyValue);
    P.Prop("OnError", &S::GetOnError, &S::SetOnError);
}

// Copies the values into the store's own options object; the caller keeps Value. Null and the
// store's own object are ignored.
void TJvCustomAppStorage::SetStorageOptions(TJvCustomAppStorageOptions* Value) {
    if (Value && Value != FStorageOptions.get()) FStorageOptions->Assign(Value);
}

// Replaces the options object itself and takes ownership, so a derived store can install its own
// options class. Value must not be null, since the typed reads use FStorageOptions unchecked, and
// pointers to the previous object become invalid.
void TJvCustomAppStorage::SetStorageOptionsObject(std::unique_ptr<TJvCustomAppStorageOptions> Value) {
    FStorageOptions = std::move(Value);
}

void TJvCustomAppStorage::SetTranslateStringEngine(TJvTranslateString* Value) {
    if (Value == FTranslateStringEngine) return;
    if (FTranslateStringEngine) FTranslateStringEngine->RemoveFreeNotification(this);
    FTranslateStringEngine = Value;
    if (FTranslateStringEngine) FTranslateStringEngine->FreeNotification(this);
}

// The constructor creates the internal engine, so callers such as GetFormatSettings get an engine
// even when none was assigned.
TJvTranslateString* TJvCustomAppStorage::GetActiveTranslateStringEngine() const {
    return FTranslateStringEngine ? FTranslateStringEngine : FInternalTranslateStringEngine.get();
}

// At design time the answer is the flag alone; at run time a back end that cannot be written makes
// the store read-only as well.
bool TJvCustomAppStorage::GetReadOnly() {
    if (IsDesigning()) return FReadOnly;
    return FReadOnly || GetPhysicalReadOnly();
}

void TJvCustomAppStorage::Loaded() {
    TJvComponent::Loaded();
    // Reads the data once the streamed properties are in place. While an update is open the reload
    // is left out.
    if (!IsUpdating()) ReloadStore();
}

void TJvCustomAppStorage::Notification(TComponent* AComponent, TOperation Operation) {
    TJvComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Compared as components: a store being destroyed may be no store any more.
    FSubStorages->Delete(AComponent);
    if (FTranslateStringEngine && AComponent == static_cast<TComponent*>(FTranslateStringEngine))
        FTranslateStringEngine = nullptr;
}

// Opens an update on this store and its sub-stores. The format settings are fetched for their side
// effect and before the count goes up, because GetFormatSettings refreshes its copy only outside
// an update. Date texts within one update therefore share the same formats.
void TJvCustomAppStorage::BeginUpdate() {
    GetFormatSettings();
    if (NeedsAutoReload()) ReloadStore();
    ++FUpdateCount;
    for (Integer I = 0; I < FSubStorages->GetCount(); ++I)
        if (TJvCustomAppStorage* S = FSubStorages->GetItems(I)->GetAppStorage()) S->BeginUpdate();
}

// Outside an update, rebuilds the settings from the locale and lays the active engine's formats
// over them; during one, returns the copy as it is. An empty engine format leaves the locale's in
// place. Short and long forms get the same text, so it makes no difference which one a conversion
// uses.
TFormatSettings TJvCustomAppStorage::GetFormatSettings() {
    if (!IsUpdating()) {
        GetLocaleFormatSettings(0x0800, FFormatSettings);
        TJvTranslateString* E = GetActiveTranslateStringEngine();
        if (!E->GetDateFormat().empty()) {
            FFormatSettings.ShortDateFormat = E->GetDateFormat();
            FFormatSettings.LongDateFormat = E->GetDateFormat();
        }
        if (!E->GetTimeFormat().empty()) {
            FFormatSettings.ShortTimeFormat = E->GetTimeFormat();
            FFormatSettings.LongTimeFormat = E->GetTimeFormat();
        }
    }
    return FFormatSettings;
}

// Reports to the handler and returns. Without a handler the message is dropped and nothing is
// raised.
void TJvCustomAppStorage::DoError(const AnsiString& Message) {
    if (FOnError) FOnError(this, Message);
}

// The handler edits a copy of the name. Reading tells it the direction, so one handler can serve
// both.
AnsiString TJvCustomAppStorage::TranslatePropertyName(TPersistent* Instance, const AnsiString& AName,
                                                      bool Reading) {
    AnsiString Result = AName;
    if (FOnTranslatePropertyName) FOnTranslatePropertyName(this, Instance, Result, Reading);
    return Result;
}

// Passes Value through unchanged unless a handler is set and encryption is enabled by count. The
// handler works in place and may produce arbitrary bytes, which Base64 turns into printable text.
AnsiString TJvCustomAppStorage::EncryptValue(const AnsiString& Value) {
    if (!FOnEncryptPropertyValue || FCryptEnableCount <= 0) return Value;
    AnsiString Result = Value;
    FOnEncryptPropertyValue(Result);
    // One line: an ini value cannot hold a line break.
    return Base64EncodeOneLine(Result);
}

// Undoes EncryptValue in reverse order: Base64 first, then the handler. Both handlers have to be
// set and be inverses of each other, and the enable count must be in the same state for writing
// and reading. The reads below depend on this even for defaults, which they encrypt before passing
// them down.
AnsiString TJvCustomAppStorage::DecryptValue(const AnsiString& Value) {
    if (!FOnDecryptPropertyValue || FCryptEnableCount <= 0) return Value;
    AnsiString Result = Base64DecodeText(Value);
    FOnDecryptPropertyValue(Result);
    return Result;
}

// Runs Method while holding a named mutex derived from the file name, so processes using the same
// name take turns. The wait has no time limit. An empty Method returns without taking the lock.
void TJvCustomAppStorage::RunSynchronized(const AnsiString& FileName, const std::function<void()>& Method) {
    if (!Method) return;
    const AnsiString Name = AppStorageLockName(FileName);
    TJclMutex Mutex(nullptr, false, Name);
    TJclWaitResult R = Mutex.WaitForever();
    // The owner that died left the file as it was when it crashed; the
    // wait still gives us the lock, and the file is read or written whole.
    if (R != wtSignaled && R != wtAbandoned) throw Exception("%s: Mutex Timeout", {Name});
    // Declared after the mutex and so run before its destructor; it releases the lock also when
    // Method throws.
    ScopeGuard Release([&] { Mutex.Release(); });
    Method();
}

// --- paths ---

AnsiString TJvCustomAppStorage::GetAbsolutePath(const AnsiString& Path) {
    // Working folder and path are joined first and the store root is put in front afterwards, so
    // dots cannot climb out of the root. With root "App" and working folder "Forms",
    // "..\Main\Left" gives "App\Main\Left". A path with a leading backslash skips the working
    // folder.
    AnsiString Result = FStoreRoot + "\\" + JoinStoragePaths({FWorkingFolder, Path});
    size_t I = Result.find_first_not_of('\\');
    return I == AnsiString::npos ? AnsiString() : Result.substr(I);
}

// Splits the absolute path at its last backslash: "App\Grid\Width" gives key "App\Grid" and value
// name "Width". A single segment is a value name with an empty key.
void TJvCustomAppStorage::SplitKeyPath(const AnsiString& Path, AnsiString& Key, AnsiString& ValueName) {
    AnsiString Abs = GetAbsolutePath(Path);
    size_t I = Abs.rfind('\\');
    if (I == AnsiString::npos) {
        Key.clear();
        ValueName = Abs;
    } else {
        Key = Abs.substr(0, I);
        ValueName = Abs.substr(I + 1);
    }
}

// Decides which store serves a path and what the path is called there. An item without a linked
// store is passed over, and the path stays here in full. This is a single step: the sub-storages
// of the target are not searched.
void TJvCustomAppStorage::ResolvePath(const AnsiString& Path, TJvCustomAppStorage*& TargetStore,
                                      AnsiString& TargetPath) {
    const AnsiString Normal = JoinStoragePaths({FWorkingFolder, Path});
    // The leading backslash marks the path as absolute, so the target's own working folder is not
    // put in front of it again.
    TargetPath = "\\" + Normal;
    TargetStore = this;
    TJvAppSubStorage* Sub = FSubStorages->MatchFor(Normal);
    if (Sub && Sub->GetAppStorage()) {
        TargetStore = Sub->GetAppStorage();
        // Cuts off the root and the backslash after it: "Grid\Columns\Width" under root "Grid"
        // becomes "\Columns\Width".
        TargetPath = "\\" + JoinStoragePaths({Normal.substr(Sub->GetRootPath().size() + 1)});
        if (TargetPath == "\\") throw EJvAppStorageError("Invalid path");
    }
}

// --- public operations ---

#define K_RESOLVED(Path)                                                                                     \
    TJvCustomAppStorage* Target;                                                                             \
    AnsiString TargetPath;                                                                                   \
    ResolvePath(Path, Target, TargetPath)

// K_RESOLVED declares Target and TargetPath for the rest of the method. The "At" method runs on
// the target, so the options that apply are those of the sub-store and not of the store that was
// called.
Integer TJvCustomAppStorage::ReadInteger(const AnsiString& Path, Integer Default) {
    K_RESOLVED(Path);
    return Target->ReadIntegerAt(TargetPath, Default);
}

void TJvCustomAppStorage::WriteInteger(const AnsiString& Path, Integer Value) {
    K_RESOLVED(Path);
    // A read-only target skips the write without an error. The question goes to the target, so a
    // writable store can still have a read-only part.
    if (!Target->GetReadOnly()) Target->WriteIntegerAt(TargetPath, Value);
}

Extended TJvCustomAppStorage::ReadFloat(const AnsiString& Path, Extended Default) {
    K_RESOLVED(Path);
    return Target->ReadFloatAt(TargetPath, Default);
}

void TJvCustomAppStorage::WriteFloat(const AnsiString& Path, Extended Value) {
    K_RESOLVED(Path);
    if (!Target->GetReadOnly()) Target->WriteFloatAt(TargetPath, Value);
}

AnsiString TJvCustomAppStorage::ReadString(const AnsiString& Path, const AnsiString& Default) {
    K_RESOLVED(Path);
    return Target->ReadStringAt(TargetPath, Default);
}

void TJvCustomAppStorage::WriteString(const AnsiString& Path, const AnsiString& Value) {
    K_RESOLVED(Path);
    if (!Target->GetReadOnly()) Target->WriteStringAt(TargetPath, Value);
}

TDateTime TJvCustomAppStorage::ReadDateTime(const AnsiString& Path, TDateTime Default) {
    K_RESOLVED(Path);
    return Target->ReadDateTimeAt(TargetPath, Default);
}

void TJvCustomAppStorage::WriteDateTime(const AnsiString& Path, TDateTime Value) {
    K_RESOLVED(Path);
    if (!Target->GetReadOnly()) Target->WriteDateTimeAt(TargetPath, Value);
}

bool TJvCustomAppStorage::ReadBoolean(const AnsiString& Path, bool Default) {
    K_RESOLVED(Path);
    return Target->ReadBooleanAt(TargetPath, Default);
}

void TJvCustomAppStorage::WriteBoolean(const AnsiString& Path, bool Value) {
    K_RESOLVED(Path);
    if (!Target->GetReadOnly()) Target->WriteBooleanAt(TargetPath, Value);
}

Integer TJvCustomAppStorage::ReadBinary(const AnsiString& Path, void* Buffer, Integer BufSize) {
    K_RESOLVED(Path);
    return Target->ReadBinaryAt(TargetPath, Buffer, BufSize);
}

void TJvCustomAppStorage::WriteBinary(const AnsiString& Path, const void* Buffer, Integer BufSize) {
    K_RESOLVED(Path);
    if (!Target->GetReadOnly()) Target->WriteBinaryAt(TargetPath, Buffer, BufSize);
}

WideString TJvCustomAppStorage::ReadWideString(const AnsiString& Path, const WideString& Default) {
    return DoReadWideString(Path, Default);
}

void TJvCustomAppStorage::WriteWideString(const AnsiString& Path, const WideString& Value) {
    DoWriteWideString(Path, Value);
}

// Default and Value are untyped memory laid out as TypeInfo describes; the caller must make Value
// large enough for that type.
void TJvCustomAppStorage::ReadEnumeration(const AnsiString& Path, PTypeInfo TypeInfo, const void* Default,
                                          void* Value) {
    K_RESOLVED(Path);
    Target->ReadEnumerationAt(TargetPath, TypeInfo, Default, Value);
}

void TJvCustomAppStorage::WriteEnumeration(const AnsiString& Path, PTypeInfo TypeInfo, const void* Value) {
    K_RESOLVED(Path);
    if (!Target->GetReadOnly()) Target->WriteEnumerationAt(TargetPath, TypeInfo, Value);
}

void TJvCustomAppStorage::ReadSet(const AnsiString& Path, PTypeInfo TypeInfo, const void* Default,
                                  void* Value) {
    K_RESOLVED(Path);
    Target->ReadSetAt(TargetPath, TypeInfo, Default, Value);
}

void TJvCustomAppStorage::WriteSet(const AnsiString& Path, PTypeInfo TypeInfo, const void* Value) {
    K_RESOLVED(Path);
    if (!Target->GetReadOnly()) Target->WriteSetAt(TargetPath, TypeInfo, Value);
}

bool TJvCustomAppStorage::IsFolder(const AnsiString& Path, bool ListIsValue) {
    K_RESOLVED(Path);
    return Target->IsFolderPath(TargetPath, ListIsValue);
}

bool TJvCustomAppStorage::ValueStored(const AnsiString& Path) {
    K_RESOLVED(Path);
    return Target->ValueExistsAtPath(TargetPath);
}

bool TJvCustomAppStorage::ListStored(const AnsiString& Path, const AnsiString& ItemName) {
    K_RESOLVED(Path);
    return Target->ListExistsAtPath(TargetPath, ItemName);
}

void TJvCustomAppStorage::DeleteValue(const AnsiString& Path) {
    K_RESOLVED(Path);
    if (!Target->GetReadOnly()) Target->DeleteValueAtPath(TargetPath);
}

void TJvCustomAppStorage::DeleteSubTree(const AnsiString& Path) {
    K_RESOLVED(Path);
    // Deleting follows the same rule as writing: on a read-only target nothing happens.
    if (!Target->GetReadOnly()) Target->DeleteSubTreeAtPath(TargetPath);
}

#undef K_RESOLVED

// A list counts as present when its "Count" value is stored, with or without a backslash at the
// end of Path. The item name plays no part in this test.
bool TJvCustomAppStorage::ListExistsAtPath(const AnsiString& Path, const AnsiString&) {
    if (!Path.empty() && Path.back() == '\\') return ValueExistsAtPath(Path + "Count");
    return ValueExistsAtPath(Path + "\\Count");
}

// --- default primitives ---

WideString TJvCustomAppStorage::DoReadWideString(const AnsiString& Path, const WideString& Default) {
    // The stored text is UTF-8. Going through ReadString brings in path resolution, the option
    // rules and decryption, and the default is encoded too so that it survives the decoding.
    return UTF8Decode(ReadString(Path, UTF8Encode(Default)));
}

void TJvCustomAppStorage::DoWriteWideString(const AnsiString& Path, const WideString& Value) {
    DoWriteString(Path, UTF8Encode(Value));
}

// Without an override, a date is stored as its plain day number in the float form.
TDateTime TJvCustomAppStorage::DoReadDateTime(const AnsiString& Path, TDateTime Default) {
    return static_cast<TDateTime>(DoReadFloat(Path, Default));
}

void TJvCustomAppStorage::DoWriteDateTime(const AnsiString& Path, TDateTime Value) {
    DoWriteFloat(Path, Value);
}

// Without an override, a boolean is an integer: 1 or 0 when written, and anything but 0 reads as
// true.
bool TJvCustomAppStorage::DoReadBoolean(const AnsiString& Path, bool Default) {
    return DoReadInteger(Path, Default ? 1 : 0) != 0;
}

void TJvCustomAppStorage::DoWriteBoolean(const AnsiString& Path, bool Value) {
    DoWriteInteger(Path, Value ? 1 : 0);
}

// --- typed rules ---

Integer TJvCustomAppStorage::ReadIntegerAt(const AnsiString& Path, Integer Default) {
    // With this option a missing value never reaches the back end. Without it, the primitive is
    // called and receives the default itself.
    if (FStorageOptions->GetDefaultIfValueNotExists() && !ValueExistsAtPath(Path)) return Default;
    try {
        return DoReadInteger(Path, Default);
    } catch (const EConvertError&) {
        // The option covers conversion errors alone; other exceptions pass through to the caller.
        if (FStorageOptions->GetDefaultIfReadConvertError()) return Default;
        throw;
    }
}

void TJvCustomAppStorage::WriteIntegerAt(const AnsiString& Path, Integer Value) {
    DoWriteInteger(Path, Value);
}

namespace {

// A value with two stored forms: the preferred form first, the other one
// when the first does not convert; a second conversion error gives the
// default or reaches the caller, as the option says.
template <class T, class F1, class F2>
T ReadEitherForm(bool TextFirst, F1 AsText, F2 AsBinary, T Default, bool DefaultIfConvertError) {
    try {
        // The flag sets the order and does not exclude a form, so values stay readable after the
        // option that chose their form is changed.
        return TextFirst ? AsText() : AsBinary();
    } catch (const EConvertError&) {
        try {
            return TextFirst ? AsBinary() : AsText();
        } catch (const EConvertError&) {
            if (DefaultIfConvertError) return Default;
            // Rethrows the error of the second attempt, as that is the one being handled here.
            throw;
        }
    }
}

} // namespace

// Take 1.0 stored in the ini store's hex form while FloatAsString is on: StrToFloat fails on
// "0000000000000080FF3F", and DoReadFloat then decodes it. In the text form the default is
// encrypted on the way down, because the result is decrypted whether it was stored or is the
// default.
Extended TJvCustomAppStorage::ReadFloatAt(const AnsiString& Path, Extended Default) {
    if (FStorageOptions->GetDefaultIfValueNotExists() && !ValueExistsAtPath(Path)) return Default;
    return ReadEitherForm(
        FStorageOptions->GetFloatAsString(),
        [&] { return StrToFloat(DecryptValue(DoReadString(Path, EncryptValue(FloatToStr(Default))))); },
        [&] { return DoReadFloat(Path, Default); }, Default, FStorageOptions->GetDefaultIfReadConvertError());
}

// Only the text form goes through EncryptValue; the binary form is handed to the back end as it
// is. ReadFloatAt decrypts to match.
void TJvCustomAppStorage::WriteFloatAt(const AnsiString& Path, Extended Value) {
    if (FStorageOptions->GetFloatAsString())
        DoWriteString(Path, EncryptValue(FloatToStr(Value)));
    else
        DoWriteFloat(Path, Value);
}

AnsiString TJvCustomAppStorage::ReadStringAt(const AnsiString& Path, const AnsiString& Default) {
    if (FStorageOptions->GetDefaultIfValueNotExists() && !ValueExistsAtPath(Path)) return Default;
    // No conversion takes place here, so DefaultIfReadConvertError has no part in it. The default
    // is encrypted so that decrypting the result gives it back.
    return DecryptValue(DoReadString(Path, EncryptValue(Default)));
}

void TJvCustomAppStorage::WriteStringAt(const AnsiString& Path, const AnsiString& Value) {
    DoWriteString(Path, EncryptValue(Value));
}

// Passes straight to the back end: neither the default options nor encryption apply to binary
// data.
Integer TJvCustomAppStorage::ReadBinaryAt(const AnsiString& Path, void* Buffer, Integer BufSize) {
    return DoReadBinary(Path, Buffer, BufSize);
}

void TJvCustomAppStorage::WriteBinaryAt(const AnsiString& Path, const void* Buffer, Integer BufSize) {
    DoWriteBinary(Path, Buffer, BufSize);
}

// Works like ReadFloatAt, with the date text or the back end's own date form. Text that
// TextToDateTime rejects is tried again as the latter, which covers dates written while
// DateTimeAsString was off.
TDateTime TJvCustomAppStorage::ReadDateTimeAt(const AnsiString& Path, TDateTime Default) {
    if (FStorageOptions->GetDefaultIfValueNotExists() && !ValueExistsAtPath(Path)) return Default;
    return ReadEitherForm(
        FStorageOptions->GetDateTimeAsString(),
        [&] {
            return TextToDateTime(DecryptValue(DoReadString(Path, EncryptValue(DateTimeToText(Default)))));
        },
        [&] { return DoReadDateTime(Path, Default); }, Default,
        FStorageOptions->GetDefaultIfReadConvertError());
}

void TJvCustomAppStorage::WriteDateTimeAt(const AnsiString& Path, TDateTime Value) {
    if (FStorageOptions->GetDateTimeAsString())
        DoWriteString(Path, EncryptValue(DateTimeToText(Value)));
    else
        DoWriteDateTime(Path, Value);
}

// Looks the stored word up in the two lists, true first, so a word in both reads as true. Text in
// neither list is read in the back end's own form: a "1" written while BooleanAsString was off
// gives true through DoReadInteger, if the lists do not hold it.
bool TJvCustomAppStorage::ReadBooleanText(const AnsiString& Path, bool Default) {
    const TJvCustomAppStorageOptions* O = FStorageOptions.get();
    try {
        AnsiString Word = Default ? O->DefaultTrueString() : O->DefaultFalseString();
        AnsiString S = DecryptValue(DoReadString(Path, EncryptValue(Word)));
        if (O->IsValueTrueString(S)) return true;
        if (O->IsValueFalseString(S)) return false;
        return DoReadBoolean(Path, Default);
    } catch (const EConvertError&) {
        try {
            return DoReadBoolean(Path, Default);
        } catch (const EConvertError&) {
            if (O->GetDefaultIfReadConvertError()) return Default;
            throw;
        }
    }
}

// Existence is tested ahead of the choice of form, so a missing value gives the default in either
// one.
bool TJvCustomAppStorage::ReadBooleanAt(const AnsiString& Path, bool Default) {
    if (FStorageOptions->GetDefaultIfValueNotExists() && !ValueExistsAtPath(Path)) return Default;
    if (FStorageOptions->GetBooleanAsString()) return ReadBooleanText(Path, Default);
    try {
        return DoReadBoolean(Path, Default);
    } catch (const EConvertError&) {
        if (FStorageOptions->GetDefaultIfReadConvertError()) return Default;
        throw;
    }
}

void TJvCustomAppStorage::WriteBooleanAt(const AnsiString& Path, bool Value) {
    const TJvCustomAppStorageOptions* O = FStorageOptions.get();
    // The setters switch BooleanAsString off when a list has no first word, so this branch has a
    // word to write.
    if (O->GetBooleanAsString())
        DoWriteString(Path, EncryptValue(Value ? O->DefaultTrueString() : O->DefaultFalseString()));
    else
        DoWriteBoolean(Path, Value);
}

// With the option on, the engine's formats are tried first and the plain ones second. A text that
// fits both is read by the engine's formats, so day and month may change places if the formats
// differ in their order. If the plain form fails too, the conversion error makes ReadDateTimeAt
// try the back end's form.
TDateTime TJvCustomAppStorage::TextToDateTime(const AnsiString& Text) {
    if (FStorageOptions->GetUseTranslateStringEngineDateTimeFormats()) {
        try {
            return StrToDateTime(Text, GetFormatSettings());
        } catch (const EConvertError&) {
            // Text written before the option was set: the plain form.
        }
    }
    return StrToDateTime(Text);
}

// Has to use the same formats as the first attempt in TextToDateTime. If the engine's formats
// change later, texts already stored may no longer read back as the same date.
AnsiString TJvCustomAppStorage::DateTimeToText(TDateTime Value) {
    if (FStorageOptions->GetUseTranslateStringEngineDateTimeFormats())
        return DateTimeToStr(Value, GetFormatSettings());
    return DateTimeToStr(Value);
}
