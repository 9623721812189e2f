// The form storage: the placement plus listed published properties of the
// form's components and a collection of named values.
#include "support/JvFormPlacement.h"

#include "corelib/JvCommonUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "support/JvAppStorage.h"
#include "support/JvPropertyStorage.h"

// The list of stored properties keeps its lines' components after every
// assignment and load.
class TJvFormStorage::TStoredPropList : public TStringList {
public:
    explicit TStoredPropList(TJvFormStorage* AStorage) : FStorage(AStorage) {}
    void Assign(TPersistent* Source) override {
        TStringList::Assign(Source);
        Sync();
    }
    void LoadFromStream(TStream* Stream) override {
        TStringList::LoadFromStream(Stream);
        Sync();
    }

private:
    void Sync() {
        // While the form is loading, components named in the lines may not exist yet, and the sync
        // would delete those lines. Loaded runs the same sync once they are there.
        if (!FStorage->IsLoading())
            SyncStoredList(dynamic_cast<TComponent*>(FStorage->GetOwner()), this, true);
    }
    TJvFormStorage* FStorage;
};

// --- stored values ---

TJvStoredValue::TJvStoredValue(TCollection* Collection) : TCollectionItem(Collection) {}

void TJvStoredValue::Published(TPublisher& P) {
    P.Prop("Name", &TJvStoredValue::GetName, &TJvStoredValue::SetName);
    P.Prop("Value", &TJvStoredValue::GetValue, &TJvStoredValue::SetValue)
        .Stored(&TJvStoredValue::IsValueStored);
    P.Prop("KeyString", &TJvStoredValue::GetKeyString, &TJvStoredValue::SetKeyString);
    P.Prop("OnSave", &TJvStoredValue::GetOnSave, &TJvStoredValue::SetOnSave);
    P.Prop("OnRestore", &TJvStoredValue::GetOnRestore, &TJvStoredValue::SetOnRestore);
}

bool TJvStoredValue::IsValueStored() const {
    return !VarIsEmpty(FValue);
}

void TJvStoredValue::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TJvStoredValue*>(Source)) {
        FValue = VarIsEmpty(S->FValue) ? Variant() : S->FValue;
        // Goes through the duplicate check, so copying a named item onto another item of the same
        // collection raises EJvException.
        SetName(S->FName);
        FKeyString = S->FKeyString;
        return;
    }
    TCollectionItem::Assign(Source);
}

AnsiString TJvStoredValue::GetDisplayName() {
    return FName.empty() ? TCollectionItem::GetDisplayName() : FName;
}

void TJvStoredValue::SetName(const AnsiString& Value) {
    auto* Values = dynamic_cast<TJvStoredValues*>(GetCollection());
    // Any number of items may have no name. A change of case only, such as "Width" to "WIDTH",
    // skips the search, which would otherwise find this very item and raise.
    if (!Value.empty() && !SameText(Value, FName) && Values && Values->IndexOf(Value) >= 0)
        throw EJvException("String list does not allow duplicates");
    FName = Value;
}

TJvFormStorage* TJvStoredValue::Storage() const {
    auto* Values = dynamic_cast<TJvStoredValues*>(GetCollection());
    return Values ? Values->GetStorage() : nullptr;
}

AnsiString TJvStoredValue::Key() const {
    TJvFormStorage* S = Storage();
    return S ? S->JoinLayoutPaths({S->GetStoredValuesPath(), FName}) : AnsiString();
}

void TJvStoredValue::WriteToStore() {
    TJvFormStorage* S = Storage();
    if (!S) return;
    const AnsiString K = Key();
    // A copy, so that what OnSave does to it is stored without changing FValue.
    Variant V = FValue;
    if (OnSave) OnSave(this, V);
    // Tested before the type, here and in ReadFromStore, so both sides agree that a keyed value is
    // text.
    if (!FKeyString.empty()) {
        S->WriteString(K, XorTextToHex(FKeyString, VarToStr(V)));
        return;
    }
    if (VarIsOrdinalInteger(V)) {
        S->WriteInteger(K, V.AsInteger());
        return;
    }
    // The type is that of V after OnSave, but reading goes by FValue's type. If FValue is 5 and
    // the handler turns V into "five", WriteString stores it and the next read still calls
    // ReadInteger with 5 as the default, so a handler should keep the type.
    switch (VarType(V)) {
    case varSingle:
    case varDouble:
    case varCurrency:
        S->WriteFloat(K, V.AsDouble());
        break;
    case varDate:
        S->WriteDateTime(K, V.AsDouble());
        break;
    case varBoolean:
        S->WriteBoolean(K, V.AsBoolean());
        break;
    default:
        S->WriteString(K, VarToStr(V));
        break;
    }
}

void TJvStoredValue::ReadFromStore() {
    TJvFormStorage* S = Storage();
    if (!S) return;
    const AnsiString K = Key();
    Variant V;
    if (!FKeyString.empty()) {
        // The default is encoded too, because the result is decoded in either case: a missing key
        // gives back the current value, as text.
        V = XorHexToText(FKeyString, S->ReadString(K, XorTextToHex(FKeyString, VarToStr(FValue))));
    } else if (VarIsOrdinalInteger(FValue)) {
        V = Variant(S->ReadInteger(K, FValue.AsInteger()));
    } else {
        switch (VarType(FValue)) {
        case varSingle:
        case varDouble:
        case varCurrency:
            V = Variant(static_cast<double>(S->ReadFloat(K, FValue.AsDouble())));
            break;
        case varDate:
            // Keeps the Variant a date; a plain double would go to WriteFloat on the next save.
            V = VarFromDateTime(S->ReadDateTime(K, FValue.AsDouble()));
            break;
        case varBoolean:
            V = Variant(S->ReadBoolean(K, FValue.AsBoolean()));
            break;
        default:
            V = Variant(S->ReadString(K, VarToStr(FValue)));
            break;
        }
    }
    // FValue still has the old value here, so a handler can compare it with the one just read.
    if (OnRestore) OnRestore(this, V);
    FValue = V;
}

TJvStoredValues::TJvStoredValues(TJvFormStorage* AOwner)
    : TOwnedCollection(AOwner, TJvStoredValue::ClassRef()), FStorage(AOwner) {}

Integer TJvStoredValues::IndexOf(const AnsiString& Name) const {
    // An empty Name matches the first item without a name.
    for (Integer I = 0; I < GetCount(); ++I)
        if (SameText(GetItems(I)->GetName(), Name)) return I;
    return -1;
}

TJvStoredValue* TJvStoredValues::GetStoredValue(const AnsiString& Name) const {
    Integer I = IndexOf(Name);
    return I < 0 ? nullptr : GetItems(I);
}

void TJvStoredValues::WriteAll() {
    for (Integer I = 0; I < GetCount(); ++I)
        GetItems(I)->WriteToStore();
}

void TJvStoredValues::ReadAll() {
    for (Integer I = 0; I < GetCount(); ++I)
        GetItems(I)->ReadFromStore();
}

// --- the form storage ---

TJvFormStorage::TJvFormStorage(TComponent* AOwner)
    : TJvFormPlacement(AOwner), FStoredProps(new TStoredPropList(this)),
      FStoredValues(std::make_unique<TJvStoredValues>(this)) {}

TJvFormStorage::~TJvFormStorage() {
    FStoredProps->Free();
}

void TJvFormStorage::Published(TPublisher& P) {
    using S = TJvFormStorage;
    P.Prop("StoredProps", &S::GetStoredProps, &S::SetStoredProps);
    P.Prop("StoredValues", &S::GetStoredValues, &S::SetStoredValues);
    P.Prop("StoredPropsPath", &S::GetStoredPropsPath, &S::SetStoredPropsPath);
    P.Prop("StoredValuesPath", &S::GetStoredValuesPath, &S::SetStoredValuesPath);
}

TStrings* TJvFormStorage::GetStoredProps() const {
    return FStoredProps;
}

void TJvFormStorage::SetStoredProps(TStrings* Value) {
    FStoredProps->Assign(Value);
    // Asks each linked component to report its removal, so that Notification can drop its lines
    // before the pointers go stale.
    for (Integer I = 0; I < FStoredProps->GetCount(); ++I)
        if (auto* C = dynamic_cast<TComponent*>(FStoredProps->GetObject(I))) C->FreeNotification(this);
}

void TJvFormStorage::SetStoredValues(TJvStoredValues* Value) {
    FStoredValues->Assign(Value);
}

void TJvFormStorage::Loaded() {
    TJvFormPlacement::Loaded();
    SyncStoredList(dynamic_cast<TComponent*>(GetOwner()), FStoredProps, true);
}

void TJvFormStorage::WriteState(TWriter* Writer) {
    // Rewrites the lines from the linked components just before streaming: after Edit1 is renamed
    // to NameEdit, "Edit1.Text" is saved as "NameEdit.Text".
    SyncStoredList(dynamic_cast<TComponent*>(GetOwner()), FStoredProps, false);
    TJvFormPlacement::WriteState(Writer);
}

void TJvFormStorage::Notification(TComponent* AComponent, TOperation Operation) {
    TJvFormPlacement::Notification(AComponent, Operation);
    // During this component's own destruction the list may already be freed, so it must not be
    // touched.
    if (Operation != opRemove || IsDestroying() || !FStoredProps) return;
    // Runs backwards because Delete moves the later lines down, and goes on after a match because
    // one component can have several lines.
    for (Integer I = FStoredProps->GetCount() - 1; I >= 0; --I)
        if (FStoredProps->GetObject(I) && static_cast<TObject*>(AComponent) == FStoredProps->GetObject(I))
            FStoredProps->Delete(I);
}

void TJvFormStorage::WriteLayoutValues() {
    // Writing before the first read would replace the stored settings with the form's initial
    // state, so a layout not yet restored is not written, placement included.
    if (!FRestored) return;
    TJvFormPlacement::WriteLayoutValues();
    WriteStoredProps();
    FStoredValues->WriteAll();
}

void TJvFormStorage::ReadLayoutValues() {
    TJvFormPlacement::ReadLayoutValues();
    // Set before the lists are read, so that an exception from ReadAll does not block later saves.
    FRestored = true;
    ReadStoredProps();
    FStoredValues->ReadAll();
}

void TJvFormStorage::WriteStoredProps() {
    TJvPropertyStorage Props;
    Props.SetAppStorage(GetAppStorage());
    // TJvPropertyStorage goes to the store itself, so AppStoragePath has to be part of the path
    // given to it.
    Props.SetAppStoragePath(JoinLayoutPaths({GetAppStoragePath(), FStoredPropsPath}));
    Props.WriteListedProperties(dynamic_cast<TComponent*>(GetOwner()), FStoredProps);
}

void TJvFormStorage::ReadStoredProps() {
    TJvPropertyStorage Props;
    Props.SetAppStorage(GetAppStorage());
    Props.SetAppStoragePath(JoinLayoutPaths({GetAppStoragePath(), FStoredPropsPath}));
    try {
        Props.ReadListedProperties(dynamic_cast<TComponent*>(GetOwner()), FStoredProps);
    } catch (const Exception&) {
        // Stored properties that do not read leave the form as it is.
    }
}
