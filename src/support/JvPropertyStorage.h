// Published properties of a form's components, named by lines of the form
// Component.Property, written into a settings store and read back. The
// property Caption of Label1 is stored at the key Label1_Caption under the
// storage path; a property holding a component stores that component's name.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/TypInfo.h"

class TComponent;
class TJvCustomAppStorage;
class TStrings;

// The published properties of an object's class of the given kinds, sorted
// by name (every kind but unknown and method by default).
class TJvPropInfoList : public TObject {
    K_CLASS(TJvPropInfoList, TObject)
public:
    explicit TJvPropInfoList(TObject* AObject, TTypeKinds Filter = tkProperties);

    // The entry of that name in any case; null when none.
    PPropInfo FindByName(const AnsiString& Name) const;
    Integer GetCount() const { return static_cast<Integer>(FList.size()); }
    PPropInfo GetItems(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FList.size());
        return FList[static_cast<size_t>(Index)];
    }

private:
    TPropList FList;
};

// Keeps the lines and the components they name in step, last line first:
// a malformed line is dropped; FromForm gives each line the owner's
// component of its name (dropping lines without one); otherwise each line
// is rewritten with its component's current name (dropping lines without a
// component).
void SyncStoredList(TComponent* Owner, TStrings* List, bool FromForm);

class TJvPropertyStorage : public TObject {
    K_CLASS(TJvPropertyStorage, TObject)
public:
    TJvPropertyStorage() = default;

    TJvCustomAppStorage* GetAppStorage() const { return FAppStorage; }
    void SetAppStorage(TJvCustomAppStorage* Value) { FAppStorage = Value; }
    const AnsiString& GetAppStoragePath() const { return FAppStoragePath; }
    void SetAppStoragePath(const AnsiString& Value) { FAppStoragePath = Value; }

    // Errors of writing reach the caller; every property read on its own,
    // its errors swallowed.
    void WriteListedProperties(TComponent* Owner, TStrings* List);
    void ReadListedProperties(TComponent* Owner, TStrings* List);

    virtual AnsiString ReadItemString(const AnsiString& Path, const AnsiString& Item,
                                      const AnsiString& Default);
    virtual void WriteItemString(const AnsiString& Path, const AnsiString& Item, const AnsiString& Value);
    virtual void EraseFolder(const AnsiString& Path);
    virtual AnsiString ItemNameFor(const AnsiString& PropName);
    virtual TJvPropertyStorage* CloneStorage();

private:
    void ProcessListed(TComponent* Owner, TStrings* List, bool Writing);
    void WriteOne(TComponent* Component, PPropInfo Prop);
    void ReadOne(TComponent* Component, PPropInfo Prop);

    TJvCustomAppStorage* FAppStorage = nullptr;
    AnsiString FAppStoragePath;
    TComponent* FOwner = nullptr;
    TComponent* FObject = nullptr;
    AnsiString FPrefix;
};
