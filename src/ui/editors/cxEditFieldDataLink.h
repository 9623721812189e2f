// The link between a data-aware editor's binding and one field of its data
// source's current record: it resolves the field by name, follows the data
// source's notifications and keeps two flags of its own, whether the link
// may edit now and whether the editor holds a change not yet in the field.
#pragma once

#include "platform/db/DataSource.h"

class TcxDBEditDataBinding;
class TField;

class TcxEditFieldDataLink : public TDataLink {
    K_CLASS(TcxEditFieldDataLink, TDataLink)
public:
    explicit TcxEditFieldDataLink(TcxDBEditDataBinding* ADataBinding);

    void DataEvent(TDataEvent Event, TDataEventInfo Info) override;

    // The platform link is not read-only, a field is bound and it (or, for a
    // lookup field, every key field) can be modified.
    bool CanModify() const;
    // Asks the data source to edit when the field may be modified; answers
    // the link's own editing flag.
    bool Edit();
    void Modified() { FModified = true; }
    // Reloads the editor from the field.
    void Reset() { RecordChanged(nullptr); }

    TField* GetField() const { return FField; }
    const AnsiString& GetFieldName() const { return FFieldName; }
    void SetFieldName(const AnsiString& Value);
    TComponent* GetControl() const { return FControl; }
    void SetControl(TComponent* Value) { FControl = Value; }
    // Hides the platform link's flag: editing and able to modify the field.
    bool GetEditing() const { return FEditing; }
    bool GetModified() const { return FModified; }
    TcxDBEditDataBinding* GetDataBinding() const { return FDataBinding; }

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

    void SetEditing(bool Value);
    void SetField(TField* Value);
    void UpdateField();
    // A right-to-left control whose window alignment no longer matches the
    // field's is asked to recreate its window.
    void UpdateRightToLeft();

private:
    // The flags follow the editor only while its binding lets them.
    void ClearModified();

    TcxDBEditDataBinding* FDataBinding;
    TField* FField = nullptr;
    AnsiString FFieldName;
    TComponent* FControl = nullptr;
    bool FEditing = false;
    bool FModified = false;
};
