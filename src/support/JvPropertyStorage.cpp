/*
 * Saves and restores the properties named by a list of "Component.Property" lines. SyncStoredList
 * links the lines to live components, from text to object or from object back to text, and drops
 * lines it cannot resolve. ProcessListed syncs first, builds a property table per component and
 * then passes the lines it can match to WriteOne or ReadOne, which form the key from
 * FAppStoragePath and FPrefix. FOwner, FObject and FPrefix hold the state of a single run, so one
 * object cannot serve two runs at once.
 */
#include "support/JvPropertyStorage.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "support/JvAppStorage.h"

#include <algorithm>
#include <map>
#include <memory>

TJvPropInfoList::TJvPropInfoList(TObject* AObject, TTypeKinds Filter) {
    if (AObject) FList = GetPropList(AObject->ClassType(), Filter, true);
}

PPropInfo TJvPropInfoList::FindByName(const AnsiString& Name) const {
    for (PPropInfo P : FList)
        if (SameText(P->Name, Name)) return P;
    return nullptr;
}

namespace {

// "Component.Property" with both parts non-empty after trimming.
bool SplitLine(const AnsiString& Line, AnsiString& Component, AnsiString& Prop) {
    // Splits at the first dot, so "Edit1.Font.Size" gives "Edit1" and "Font.Size".
    size_t Dot = Line.find('.');
    if (Dot == AnsiString::npos) return false;
    Component = Trim(Line.substr(0, Dot));
    Prop = Trim(Line.substr(Dot + 1));
    return !Component.empty() && !Prop.empty();
}

} // namespace

void SyncStoredList(TComponent* Owner, TStrings* List, bool FromForm) {
    if (!Owner || !List) return;
    for (Integer I = List->GetCount() - 1; I >= 0; --I) {
        AnsiString Comp, Prop;
        if (!SplitLine(List->Get(I), Comp, Prop)) {
            List->Delete(I);
            continue;
        }
        if (FromForm) {
            TComponent* C = Owner->FindComponent(Comp);
            if (!C) {
                List->Delete(I);
                continue;
            }
            List->PutObject(I, C);
        } else {
            auto* C = dynamic_cast<TComponent*>(List->GetObject(I));
            if (!C) {
                List->Delete(I);
                continue;
            }
            // A component without a name leaves an empty line, which SplitLine rejects, so
            // ProcessListed skips it and the next sync deletes it.
            List->Put(I, C->GetName().empty() ? AnsiString() : C->GetName() + "." + Prop);
        }
    }
}

AnsiString TJvPropertyStorage::ReadItemString(const AnsiString& Path, const AnsiString& Item,
                                              const AnsiString& Default) {
    if (!FAppStorage) return Default;
    return FAppStorage->ReadString(
        JoinStoragePaths({Path, FAppStorage->TranslatePropertyName(nullptr, Item, true)}), Default);
}

void TJvPropertyStorage::WriteItemString(const AnsiString& Path, const AnsiString& Item,
                                         const AnsiString& Value) {
    if (!FAppStorage) return;
    FAppStorage->WriteString(
        JoinStoragePaths({Path, FAppStorage->TranslatePropertyName(nullptr, Item, false)}), Value);
}

void TJvPropertyStorage::EraseFolder(const AnsiString& Path) {
    if (FAppStorage) FAppStorage->DeleteSubTree(Path);
}

AnsiString TJvPropertyStorage::ItemNameFor(const AnsiString& PropName) {
    // With FPrefix "Edit1_" the property "Text" gets the item name "Edit1_Text", which keeps equal
    // property names of different components apart.
    return FPrefix + PropName;
}

TJvPropertyStorage* TJvPropertyStorage::CloneStorage() {
    auto* S = new TJvPropertyStorage();
    // Only the store is copied: path and prefix are left for the caller to set, who also has to
    // release the new object.
    S->SetAppStorage(FAppStorage);
    return S;
}

void TJvPropertyStorage::WriteOne(TComponent* Component, PPropInfo Prop) {
    if (!FAppStorage) return;
    const AnsiString Key = JoinStoragePaths(
        {FAppStoragePath, FAppStorage->TranslatePropertyName(Component, ItemNameFor(Prop->Name), false)});
    if (Prop->PropType->Kind == tkClass) {
        // A reference to a component is stored as its name; any other object, and a null
        // reference, goes to WriteProperty.
        if (auto* Ref = dynamic_cast<TComponent*>(GetObjectProp(Component, Prop))) {
            FAppStorage->WriteString(Key, Ref->GetName());
            return;
        }
    }
    FAppStorage->WriteProperty(Key, Component, Prop->Name, true);
}

void TJvPropertyStorage::ReadOne(TComponent* Component, PPropInfo Prop) {
    if (!FAppStorage) return;
    try {
        const AnsiString Key = JoinStoragePaths(
            {FAppStoragePath, FAppStorage->TranslatePropertyName(Component, ItemNameFor(Prop->Name), true)});
        if (Prop->PropType->Kind == tkClass && dynamic_cast<TComponent*>(GetObjectProp(Component, Prop))) {
            const AnsiString Name = FAppStorage->ReadString(Key, "");
            // Looks through the owner's components, then those of its owner, and so on upwards;
            // the first exact match wins. An unknown or empty name keeps the present reference.
            for (TComponent* O = FOwner; O; O = dynamic_cast<TComponent*>(O->GetOwner()))
                for (Integer I = 0; I < O->GetComponentCount(); ++I)
                    if (O->GetComponent(I)->GetName() == Name && !Name.empty()) {
                        SetObjectProp(Component, Prop, O->GetComponent(I));
                        return;
                    }
            return;
        }
        // An object property may be stored as a folder, so both forms count as present. Without
        // either, the property keeps its value.
        if (FAppStorage->ValueStored(Key) || FAppStorage->IsFolder(Key, false))
            FAppStorage->ReadProperty(Key, Component, Prop->Name, true, true);
    } catch (const Exception&) {
        // One property that does not read must not keep the others from it.
    }
}

void TJvPropertyStorage::ProcessListed(TComponent* Owner, TStrings* List, bool Writing) {
    // Brings the lines up to date with renamed components first; this changes the caller's list
    // and removes lines that have no component.
    SyncStoredList(Owner, List, false);
    std::map<AnsiString, std::unique_ptr<TJvPropInfoList>> Tables;
    try {
        for (Integer I = 0; I < List->GetCount(); ++I) {
            auto* C = dynamic_cast<TComponent*>(List->GetObject(I));
            if (C && !Tables.count(C->GetName())) Tables[C->GetName()] = std::make_unique<TJvPropInfoList>(C);
        }
    } catch (const Exception&) {
        return; // no tables, nothing to do
    }
    FOwner = Owner;
    // Also runs when WriteOne throws, which ends the run, while ReadOne catches Exception itself
    // and the loop goes on.
    ScopeGuard Forget([this] {
        FOwner = nullptr;
        FObject = nullptr;
        FPrefix.clear();
    });
    for (Integer I = 0; I < List->GetCount(); ++I) {
        AnsiString Comp, Prop;
        if (!SplitLine(List->Get(I), Comp, Prop)) continue;
        FObject = dynamic_cast<TComponent*>(List->GetObject(I));
        if (!FObject) continue;
        // The bare name is needed for the lookup in Tables; the underscore is added only
        // afterwards, for the keys.
        FPrefix = FObject->GetName();
        auto It = Tables.find(FPrefix);
        if (It == Tables.end()) continue;
        FPrefix += "_";
        PPropInfo P = It->second->FindByName(Prop);
        if (!P) continue;
        if (Writing)
            WriteOne(FObject, P);
        else
            ReadOne(FObject, P);
    }
}

void TJvPropertyStorage::WriteListedProperties(TComponent* Owner, TStrings* List) {
    ProcessListed(Owner, List, true);
}

void TJvPropertyStorage::ReadListedProperties(TComponent* Owner, TStrings* List) {
    ProcessListed(Owner, List, false);
}
