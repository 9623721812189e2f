// The data provider: a controller's door to the source of its records. The
// base provider works on the controller's own storage and keeps the editing
// state of the one record that may be in edit, with a saved copy to roll
// back to.
#pragma once

#include "platform/rtl/Assert.h"
#include "platform/rtl/Object.h"
#include "ui/data/cxDataUpdateInfo.h"

#include <vector>

class Variant;
class TcxCustomDataController;
class TcxCustomDataField;
class TcxCustomDataProvider;
class TcxValueDefReader;

// The source of records in provider mode. No source is part of the system:
// an application supplies one by deriving from this class. Records are
// addressed by handles (integers the source gives out), items by the item
// handle the source gives for a field index. The provider sets the current
// provider before every call.
class TcxRecordSource : public TObject {
    K_CLASS(TcxRecordSource, TObject)
public:
    ~TcxRecordSource() override;

    // A new record; returns its handle.
    virtual Integer AppendRecord() { return -1; }
    virtual void DeleteRecord(Integer) {}
    virtual bool GetDetailHasChildren(Integer, Integer) { return false; }
    virtual AnsiString GetDisplayText(Integer, Integer) { return AnsiString(); }
    // The address of the value as the storage's value type holds it; false
    // when the value is absent.
    virtual bool GetValueAddress(Integer, Integer, const void*& Address) {
        Address = nullptr;
        return false;
    }
    virtual Integer GetItemHandle(Integer FieldIndex) { return FieldIndex; }
    virtual bool IsInsertable() { return false; }
    virtual Variant GetRecordId(Integer Handle);
    virtual Variant GetValue(Integer Handle, Integer ItemHandle);
    // A new record before the given one; returns its handle.
    virtual Integer InsertRecord(Integer) { return -1; }
    // Whether raw comparisons may read values through GetValueAddress.
    virtual bool IsNativeCompare() { return false; }
    // Whether CompareHandles orders records itself.
    virtual bool IsRecordCompare() { return false; }
    virtual bool IsKeyed() { return false; }
    // Fills the controller's records: AppendRecordHandle for each handle.
    virtual void LoadRecordHandles() {}
    virtual int CompareHandles(Integer, Integer, Integer) { return 0; }
    virtual void SetRecordCount(Integer) {}
    virtual void SetValue(Integer, Integer, const Variant&) {}

    // The controller reached through the current provider, or through the
    // provider that owns the source.
    TcxCustomDataController* GetDataController() const;
    // Appends a controller record for a handle; returns its record index
    // (-1 without a provider).
    Integer AppendRecordHandle(Integer Handle);

    TcxCustomDataProvider* CurrentProvider = nullptr;
    TcxCustomDataProvider* OwnerProvider = nullptr;
};

class TcxCustomDataProvider : public TObject {
    K_CLASS(TcxCustomDataProvider, TObject)
public:
    explicit TcxCustomDataProvider(TcxCustomDataController* ADataController);
    ~TcxCustomDataProvider() override;

    virtual bool IsRecordSourceSupported() { return true; }
    virtual bool IsGridMode() { return false; }
    virtual bool IsDataSetActive() { return false; }
    virtual bool IsOtherProviderInserting() { return false; }
    virtual bool IsKeyedRecordSource();
    virtual bool IsSyncMode() { return false; }
    virtual bool IsActive() { return FRecordSource != nullptr; }
    virtual bool HasFields() { return false; }
    virtual bool IsBOF() { return true; }
    virtual bool IsChanging() { return FChanging; }
    virtual bool IsEditing() { return FEditingRecordIndex != cxNoRecordIndex; }
    virtual bool IsEOF() { return true; }
    virtual bool IsGridModeUpdating() { return false; }
    virtual bool IsInserting() { return IsEditing() && FInserting; }
    virtual bool IsModified() { return FModified; }
    virtual void DoReadRecord(Integer) {}
    virtual void First() { FFieldsRecreated = false; }
    virtual void Prior() {}
    virtual void Next() {}
    virtual void Last() {}
    virtual void MoveBy(Integer) {}
    virtual void Scroll(Integer) {}
    virtual void SavePos() {}
    virtual void RestorePos() {}
    // A read of every record from First to the end: between the two, IsEOF,
    // Next and the value readers may follow a walk that leaves the cursor
    // where First put it.
    virtual void BeginReadAll() {}
    virtual void EndReadAll() {}
    // Inside BeginReadAll and EndReadAll, before the first record is read:
    // how many records the read will give (room is made for them), -1 when
    // not known.
    virtual Integer GetReadAllCountHint() { return -1; }
    virtual bool CanAppend() { return CanModify(); }
    virtual bool CanDelete();
    virtual bool CanInitEditing(Integer RecordIndex);
    virtual bool CanInsert() { return CanModify(); }
    virtual bool CanModify() { return true; }
    virtual void Append() { DoInsert(true); }
    virtual void Cancel();
    virtual void Delete();
    // Deletes the records in descending order of index.
    // Requires: RecordIndexes ascending and without duplicates.
    virtual void DeleteRecords(const std::vector<Integer>& RecordIndexes);
    virtual void DeleteSelection();
    virtual void Edit() { EditRecord(); }
    virtual Variant GetEditValue(Integer RecordIndex, TcxCustomDataField* Field, Integer ValueSource);
    virtual void Insert() { DoInsert(false); }
    virtual void Post();
    virtual void PostEditingData();
    virtual bool SetEditValue(Integer RecordIndex, TcxCustomDataField* Field, const Variant& Value,
                              Integer ValueSource);
    virtual void AssignFieldValue(Integer RecordIndex, TcxCustomDataField* Field, const Variant& Value);
    virtual void DoInitNewRecord(Integer RecordIndex, const std::vector<Variant>& GroupValues);
    virtual void StartEditing();
    virtual void DoInsert(bool IsAppend);
    virtual void ResetChanging() { FChanging = false; }
    virtual void ResetEditing();
    virtual void ResetModified() { FModified = false; }
    virtual void SetChanging() { FChanging = true; }
    virtual void EditRecord() { StartEditing(); }
    virtual void SetModified() { FModified = true; }
    virtual void BeginLocate() { ++FLocateCount; }
    virtual void EndLocate() {
        KELDRO_ASSERT(FLocateCount > 0);
        --FLocateCount;
    }
    virtual void LockNotify() { ++FLockCount; }
    virtual void UnlockNotify() {
        KELDRO_ASSERT(FLockCount > 0);
        --FLockCount;
    }
    virtual Integer AppendRecord();
    virtual void DeleteRecord(Integer RecordIndex);
    virtual bool GetDetailHasChildren(Integer RecordIndex, Integer RelationIndex);
    virtual AnsiString GetDisplayText(Integer RecordIndex, TcxCustomDataField* Field);
    virtual AnsiString GetGridModeDisplayText(Integer, TcxCustomDataField*) { return AnsiString(); }
    virtual Variant GetGridModeValue(Integer RecordIndex, TcxCustomDataField* Field);
    virtual Variant GetRecordKey(Integer RecordIndex);
    virtual Integer GetDataSetRecordIndex() { return -1; }
    virtual Variant GetValue(Integer RecordIndex, TcxCustomDataField* Field);
    virtual TcxValueDefReader* CreateValueDefReader();
    virtual Integer InsertRecord(Integer RecordIndex);
    virtual void LoadGridModeBuffer() {}
    virtual int CompareRecordValues(Integer RecordIndex1, Integer RecordIndex2, TcxCustomDataField* Field);
    virtual int CompareByRecordSource(Integer RecordIndex1, Integer RecordIndex2, TcxCustomDataField* Field);
    virtual void SetDisplayText(Integer, TcxCustomDataField*, const AnsiString&) {}
    virtual void SetRecordCount(Integer Count);
    virtual void SetValue(Integer RecordIndex, TcxCustomDataField* Field, const Variant& Value);
    virtual void ActiveChanged(bool Active);
    virtual void DataChanged(Byte Kind, Integer ItemIndex, Integer RecordIndex);
    virtual void DataScrolled(Integer Distance);
    // Kind: 0 any, 1 fields, 2 a detail's master, 3 the source's layout.
    virtual void ReloadData(Integer Kind = 0);

    TcxCustomDataController* GetDataController() const { return FDataController; }
    TcxRecordSource* GetRecordSource() const { return FRecordSource; }
    // Nothing when sources are not supported or the source is already set;
    // otherwise the old source is let go, the new one is taken (with this
    // provider as its owner provider when it has none) and the controller's
    // storage is reset. The application keeps the source object.
    void SetRecordSource(TcxRecordSource* Value);
    // The source with this provider as its current one; nil without.
    TcxRecordSource* Source();
    Integer GetEditingRecordIndex() const { return FEditingRecordIndex; }
    void SetEditingRecordIndex(Integer Value) { FEditingRecordIndex = Value; }
    Integer GetPrevNeighbour() const { return FEditingRecordIndex1; }
    Integer GetNextNeighbour() const { return FEditingRecordIndex2; }
    Integer GetInsertedRecordIndex() const { return FInsertedRecordIndex; }
    void SetInsertedRecordIndex(Integer Value) { FInsertedRecordIndex = Value; }
    Integer GetLocateCount() const { return FLocateCount; }
    Integer GetLockCount() const { return FLockCount; }
    bool GetFieldsRecreated() const { return FFieldsRecreated; }
    void SetFieldsRecreated(bool Value) { FFieldsRecreated = Value; }
    bool GetDataChangedLock() const { return FDataChangedLock; }
    Integer GetSavedRecordIndex() const { return FSavedRecordIndex; }
    void ClearSavedRecordIndex() { FSavedRecordIndex = 0; }
    bool GetGrouped() const { return FGrouped; }
    void SetGrouped(bool Value) { FGrouped = Value; }
    // Set while an insert started in the data set itself is followed: the
    // focus then moves to the new record without posting anything first.
    bool GetDataSetInsert() const { return FDataSetInsert; }
    void SetDataSetInsert(bool Value) { FDataSetInsert = Value; }
    // Keeps the edited record and its neighbours pointing at the same
    // records when a record is inserted (Delta 1) or deleted (Delta -1) at
    // RecordIndex; a neighbour that was deleted becomes unset.
    void RecordIndexesShifted(Integer RecordIndex, Integer Delta);

protected:
    void SaveRecord();
    void FreeSavedRecord();

private:
    bool FChanging = false;
    TcxRecordSource* FRecordSource = nullptr;
    bool FDataChangedLock = false;
    TcxCustomDataController* FDataController;
    Integer FEditingRecordIndex = cxNoRecordIndex;
    // Previous and next neighbour of the edited record.
    Integer FEditingRecordIndex1 = cxNoRecordIndex;
    Integer FEditingRecordIndex2 = cxNoRecordIndex;
    Integer FInsertedRecordIndex = -1;
    bool FInserting = false;
    Integer FLocateCount = 0;
    Integer FLockCount = 0;
    bool FModified = false;
    bool FFieldsRecreated = false;
    Integer FSavedRecordIndex = 0;
    bool FDataSetInsert = false;
    bool FGrouped = false;
};
