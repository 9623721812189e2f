// The data provider: a controller's door to the source of its records. The
// base provider works on the controller's own storage and keeps the editing
// state of the one record that may be in edit, with a saved copy to roll
// back to.
#pragma once

#include "platform/rtl/Object.h"
#include "ui/data/cxDataUpdateInfo.h"

#include <vector>

class Variant;
class TcxCustomDataController;
class TcxCustomDataField;
class TcxValueDefReader;

// The source of records in provider mode. No source is part of the system:
// an application supplies one. Records are addressed by handles.
class TcxRecordSource : public TObject {
    K_CLASS(TcxRecordSource, TObject)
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
    virtual bool IsKeyedRecordSource() { return false; }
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
    virtual void EndLocate() { --FLocateCount; }
    virtual void LockNotify() { ++FLockCount; }
    virtual void UnlockNotify() { --FLockCount; }
    virtual Integer AppendRecord() { return -1; }
    virtual void DeleteRecord(Integer) {}
    virtual bool GetDetailHasChildren(Integer, Integer) { return false; }
    virtual AnsiString GetDisplayText(Integer, TcxCustomDataField*) { return AnsiString(); }
    virtual AnsiString GetGridModeDisplayText(Integer, TcxCustomDataField*) { return AnsiString(); }
    virtual Variant GetGridModeValue(Integer RecordIndex, TcxCustomDataField* Field);
    virtual Variant GetRecordKey(Integer RecordIndex);
    virtual Integer GetDataSetRecordIndex() { return -1; }
    virtual Variant GetValue(Integer RecordIndex, TcxCustomDataField* Field);
    virtual TcxValueDefReader* CreateValueDefReader();
    virtual Integer InsertRecord(Integer) { return -1; }
    virtual void LoadGridModeBuffer() {}
    virtual int CompareRecordValues(Integer RecordIndex1, Integer RecordIndex2, TcxCustomDataField* Field);
    virtual int CompareByRecordSource(Integer, Integer, TcxCustomDataField*) { return 0; }
    virtual void SetDisplayText(Integer, TcxCustomDataField*, const AnsiString&) {}
    virtual void SetRecordCount(Integer) {}
    virtual void SetValue(Integer, TcxCustomDataField*, const Variant&) {}
    virtual void ActiveChanged(bool Active);
    virtual void DataChanged(Byte Kind, Integer ItemIndex, Integer RecordIndex);
    virtual void DataScrolled(Integer Distance);
    virtual void ReloadData();

    TcxCustomDataController* GetDataController() const { return FDataController; }
    TcxRecordSource* GetRecordSource() const { return FRecordSource; }
    Integer GetEditingRecordIndex() const { return FEditingRecordIndex; }
    void SetEditingRecordIndex(Integer Value) { FEditingRecordIndex = Value; }
    Integer GetPrevNeighbour() const { return FEditingRecordIndex1; }
    Integer GetNextNeighbour() const { return FEditingRecordIndex2; }
    Integer GetInsertedRecordIndex() const { return FInsertedRecordIndex; }
    void SetInsertedRecordIndex(Integer Value) { FInsertedRecordIndex = Value; }
    Integer GetLocateCount() const { return FLocateCount; }
    Integer GetLockCount() const { return FLockCount; }
    bool GetFieldsRecreated() const { return FFieldsRecreated; }
    bool GetDataChangedLock() const { return FDataChangedLock; }
    Integer GetSavedRecordIndex() const { return FSavedRecordIndex; }
    void ClearSavedRecordIndex() { FSavedRecordIndex = 0; }
    bool GetGrouped() const { return FGrouped; }
    void SetGrouped(bool Value) { FGrouped = Value; }
    bool GetDataSetInsert() const { return FDataSetInsert; }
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
