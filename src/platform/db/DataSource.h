// TDataSource connects a data set to its data links; TDataLink is the base of
// every object that follows a data set (controls, controllers, master links).
//
// A link sees the data set through a window of BufferCount rows of the data
// set's record buffers, starting at FFirstRecord; ActiveRecord is the current
// row inside that window. The data set keeps as many buffers as the largest
// link asks for.
//
// Events reach a link as DataEvent(Event, Info); the base turns them into the
// virtual notifications: field and record changes into RecordChanged (not
// while the link itself is writing its data, UpdateRecord), data-set changes
// into DataSetChanged, scrolls into DataSetScrolled(Distance), layout changes
// into LayoutChanged, and state changes into ActiveChanged / EditingChanged.
#pragma once

#include "platform/db/DB.h"
#include "platform/rtl/Component.h"

#include <vector>

using TDataChangeEvent = TMethodPtr<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
    K_CLASS(TDataSource, TComponent)
public:
    explicit TDataSource(TComponent* AOwner = nullptr);
    ~TDataSource() override;
    void BeforeDestruction() override;
    // Published: AutoEdit, DataSet, Enabled and the events.
    static void Published(TPublisher& P);

    TDataSet* GetDataSet() const { return FDataSet; }
    // Raises "Circular datalinks are not allowed" when ADataSet's masters
    // lead back to this source.
    void SetDataSet(TDataSet* ADataSet);
    bool GetAutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool Value) { FAutoEdit = Value; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TDataSetState GetState() const { return FState; }
    // Puts a browsing data set into edit mode when AutoEdit is on.
    void Edit();
    // True when DataSet (through its masters) is linked back to this source.
    bool IsLinkedTo(TDataSet* DataSet);
    Integer GetDataLinkCount() const { return static_cast<Integer>(FDataLinks.size()); }
    TDataLink* GetDataLink(Integer Index) const { return FDataLinks[static_cast<std::size_t>(Index)]; }

    TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnUpdateData;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void AddDataLink(TDataLink* DataLink);
    void RemoveDataLink(TDataLink* DataLink);
    void DataEvent(TDataEvent Event, TDataEventInfo Info);
    void UpdateState();
    void SetState(TDataSetState Value);
    void NotifyDataLinks(TDataEvent Event, TDataEventInfo Info);

    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FDataLinks;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
};

class TDataLink : public TPersistent {
    K_CLASS(TDataLink, TPersistent)
public:
    TDataLink();
    ~TDataLink() override;

    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* ADataSource);
    // The data set of the source (null without one).
    TDataSet* GetDataSet() const;
    bool GetActive() const { return FActive; }
    bool GetEditing() const { return FEditing; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool GetVisualControl() const { return FVisualControl; }
    void SetVisualControl(bool Value) { FVisualControl = Value; }
    // The current row inside the link's window (0 in the set-key state).
    Integer GetActiveRecord() const;
    // Makes row Value of the window the data set's active record (for reading
    // the fields of that row); values outside the window are ignored.
    void SetActiveRecord(Integer Value);
    Integer GetBufferCount() const { return FBufferCount; }
    void SetBufferCount(Integer Value);
    // Rows of the window that hold records.
    Integer GetRecordCount() const;
    bool GetBOF() const;
    bool GetEOF() const;
    // Asks the source to edit (AutoEdit); answers whether the link is editing.
    bool Edit();
    // Runs UpdateData with field-change notifications to this link held back.
    void UpdateRecord();
    bool GetUpdating() const { return FUpdating; }
    // Offers an action the data source as its target; false here.
    virtual bool ExecuteAction(TObject* Action);
    virtual bool UpdateAction(TObject* Action);

    virtual void DataEvent(TDataEvent Event, TDataEventInfo Info);

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    // The base calls RecordChanged(nullptr).
    virtual void DataSetChanged();
    // The base calls DataSetChanged.
    virtual void DataSetScrolled(Integer Distance);
    virtual void EditingChanged() {}
    // Field points at the field to focus; a link that takes the focus clears it.
    virtual void FocusControl(TField** Field) { (void)Field; }
    // The base calls DataSetChanged.
    virtual void LayoutChanged();
    virtual void RecordChanged(TField* Field) { (void)Field; }
    virtual void UpdateData() {}
    // The data set this link depends on (a detail), for the circular check.
    virtual TDataSet* GetDetailDataSet() { return nullptr; }

private:
    friend class TDataSet;
    friend class TDataSource;
    void UpdateState();
    void SetActive(bool Value);
    void SetEditing(bool Value);
    void UpdateRange();

    TDataSource* FDataSource = nullptr;
    Integer FFirstRecord = 0;
    Integer FBufferCount = 1;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
    bool FVisualControl = false;
};

// The link of a detail data set to its master: it keeps the master's fields
// named in FieldNames and tells the detail when the master record changes.
class TMasterDataLink : public TDataLink {
    K_CLASS(TMasterDataLink, TDataLink)
public:
    explicit TMasterDataLink(TDataSet* ADataSet);
    ~TMasterDataLink() override;

    // The detail data set.
    TDataSet* GetDetailDataSet() override { return FDataSet; }
    const AnsiString& GetFieldNames() const { return FFieldNames; }
    void SetFieldNames(const AnsiString& Value);
    // The master's fields named in FieldNames (while the link is active).
    const std::vector<TField*>& GetFields() const { return FFields; }

    TNotifyEvent OnMasterChange;
    TNotifyEvent OnMasterDisable;

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;

private:
    TDataSet* FDataSet;
    AnsiString FFieldNames;
    std::vector<TField*> FFields;
};

// A link to one field of the current record, for single-field controls.
class TFieldDataLink : public TDataLink {
    K_CLASS(TFieldDataLink, TDataLink)
public:
    TFieldDataLink();

    TField* GetField() const { return FField; }
    const AnsiString& GetFieldName() const { return FFieldName; }
    void SetFieldName(const AnsiString& Value);
    TComponent* GetControl() const { return FControl; }
    void SetControl(TComponent* Value) { FControl = Value; }
    bool GetCanModify() const;
    // The link is editing and may modify its field.
    bool GetEditing() const { return FEditing; }
    // Starts editing (through the source's AutoEdit); answers Editing.
    bool Edit();
    // The control changed the value (written on UpdateRecord).
    void Modified() { FModified = true; }
    // Reloads the control (RecordChanged with no field) and drops the change.
    void Reset();

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField* Value);
    void SetEditing(bool Value);

    TField* FField = nullptr;
    AnsiString FFieldName;
    TComponent* FControl = nullptr;
    bool FEditing = false;
    bool FModified = false;
};

// The field of DataSet named FieldName; raises "<control name>: Field '%s'
// not found" (attributed to Control) when there is none.
TField* GetFieldProperty(TDataSet* DataSet, TComponent* Control, const AnsiString& FieldName);
// The field a data link names: a link with a control reports a missing field
// against that control, one without raises the data set's own error.
TField* LinkedField(TDataSet* DataSet, TComponent* Control, const AnsiString& FieldName);
// Whether a control bound to Field should have a right-aligned window: the
// control mirrors its alignment (right-to-left use) and the field asks for
// none of its own (left-justified, or no field). Data-aware controls compare
// it with their window to know when to recreate it.
bool DBUseRightToLeftAlignment(bool AControlUsesRightToLeftAlignment, TField* AField);
