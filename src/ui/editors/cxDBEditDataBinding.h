// The data binding of the data-aware editors: the editor shows one field of
// the current record of its data source and writes its edits back. The
// binding owns the field data link; a refresh lock keeps the notifications
// that its own writes raise from reloading the editor.
#pragma once

#include "ui/editframework/cxEditDataBinding.h"

class TcxCustomDBEditDefaultValuesProvider;
class TcxEditFieldDataLink;
class TDataSource;
class TField;
class TPublisher;
class TWinControl;

class TcxDBEditDataBinding : public TcxEditDataBinding {
    K_CLASS(TcxDBEditDataBinding, TcxEditDataBinding)
public:
    explicit TcxDBEditDataBinding(TcxCustomEdit* AEdit);
    ~TcxDBEditDataBinding() override;
    static void Published(TPublisher& P);
    // Copies DataField and DataSource of another data-aware binding and
    // reloads; anything else is refused ("Cannot assign a %s to a %s").
    void Assign(TPersistent* Source) override;

    bool CanCheckEditorValue() override { return false; }
    // A data source is set and it has AutoEdit or is editing or inserting.
    bool CanModify() override;
    void RefreshProvider() override;
    bool ExecuteAction(TBasicAction* Action) override;
    bool IsEditModified() override;
    void GetStoredValue(Variant& Value) override;
    void Reset() override;
    void SetDisplayValue(const Variant& Value) override;
    bool SetEditMode() override;
    void UpdateData(const Variant& Value) override;
    bool UpdateAction(TBasicAction* Action) override;
    void NotifyEditDataChanged() override;
    void UpdateNotConnected() override;

    // The link's record or active change: the editor loads the field.
    virtual void DataChanged();
    virtual void DataSetChange() { RefreshProvider(); }
    // The data set updates its record: a change that validates is written.
    virtual void UpdateDataFromEdit();

    AnsiString GetDataField() const;
    void SetDataField(const AnsiString& Value);
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    TField* GetField() const;
    bool IsDataAvailable() const;
    TcxCustomDBEditDefaultValuesProvider* GetDefaultValuesProvider() const;
    TcxEditFieldDataLink* GetDataLink() const { return FDataLink; }

    void DisableRefresh() { ++FRefreshCount; }
    void EnableRefresh() {
        if (FRefreshCount > 0) --FRefreshCount;
    }
    bool IsRefreshDisabled() const { return FRefreshCount > 0; }
    // The editor is being designed and shows text when unfocused.
    bool IsDesignTimeTextSource();

private:
    // Assigns a value to a field: an empty string is Null outside string fields.
    void AssignFieldValue(TField* AField, const Variant& Value);

    TcxEditFieldDataLink* FDataLink;
    int FRefreshCount = 0;
};

// The binding of the text-shaped editors: unbound they show an empty text,
// or their own name while the form is designed.
class TcxDBTextEditDataBinding : public TcxDBEditDataBinding {
    K_CLASS(TcxDBTextEditDataBinding, TcxDBEditDataBinding)
public:
    explicit TcxDBTextEditDataBinding(TcxCustomEdit* AEdit) : TcxDBEditDataBinding(AEdit) {}
    void SetDisplayValue(const Variant& Value) override;
    void UpdateNotConnected() override;
};
