// The lookup combo box: the data-set lookup editor with a list grid that
// each properties object owns and drops down; and the data-set list grid
// itself, whose columns are bound to fields of the list data source.
#pragma once

#include "ui/data/cxDBDataController.h"
#include "ui/editors/cxDBEditDefaultValuesProvider.h"
#include "ui/editors/cxDBLookupEdit.h"
#include "ui/editors/cxLookupGrid.h"

class TDataSource;
class TField;

// A data-set list column's defaults: those of its field, bound when the
// list's data change.
class TcxLookupDBGridDefaultValuesProvider : public TcxCustomDBEditDefaultValuesProvider {
    K_CLASS(TcxLookupDBGridDefaultValuesProvider, TcxCustomDBEditDefaultValuesProvider)
public:
    explicit TcxLookupDBGridDefaultValuesProvider(TPersistent* AOwner = nullptr)
        : TcxCustomDBEditDefaultValuesProvider(AOwner) {}
    // Overrides the field-based rule: the answer depends on whether the owning column's text is
    // stored, and being in-place makes no difference.
    bool HasDisplayFormat(bool AIsInplace) override {
        (void)AIsInplace;
        return IsLookupGridColumnTextStored(GetOwner());
    }
};

// A list column that knows its field by name and takes caption, width, editor and defaults from
// it. The field itself is looked up through the grid's controller on each request and not kept
// here, so closing or replacing the data set leaves no stale pointer in the column.
class TcxLookupDBGridColumn : public TcxLookupGridColumn {
    K_CLASS(TcxLookupDBGridColumn, TcxLookupGridColumn)
public:
    explicit TcxLookupDBGridColumn(TCollection* Collection = nullptr) : TcxLookupGridColumn(Collection) {}
    void Assign(TPersistent* Source) override;
    // The field's display name, or the bare field name while no field is found.
    AnsiString GetDefaultCaption() override;
    int GetDefaultWidth() override;
    TcxEditRepositoryItem* GetDefaultRepositoryItem() override;
    TcxInterfacedPersistentClass GetDefaultValuesProviderClass() override;
    const AnsiString& GetFieldName() const { return FFieldName; }
    // Rebinds the controller item at this column's index, then reports the column as changed, even
    // when the name is the same.
    void SetFieldName(const AnsiString& Value);
    TField* GetField();

private:
    // Kept whether or not a field of that name exists, so the column can find its field once the
    // data set is there.
    AnsiString FFieldName;
};

// The data-set controller of the list grid: its items are the grid's columns.
class TcxLookupGridDBDataController : public TcxDBDataController {
    K_CLASS(TcxLookupGridDBDataController, TcxDBDataController)
public:
    // Turns off both synchronisation switches of the data mode controller. The owner must be the
    // grid, since GetItem and DoGridModeScrolled find the columns and scroll bars through it.
    explicit TcxLookupGridDBDataController(TComponent* AOwner);
    TObject* GetItem(Integer Index) override;
    void DoGridModeScrolled() override;
    TcxDataControllerCompareEvent OnCompare;
};

// A lookup grid fed by a data set. GetColumnClass and NewDataController decide what it is built
// from, and the rest reads source and keys from that controller, so the grid keeps no copies that
// could disagree. Grid mode changes its scrolling: rows beyond the window are reached by moving
// the data set.
class TcxCustomLookupDBGrid : public TcxCustomLookupGrid {
    K_CLASS(TcxCustomLookupDBGrid, TcxCustomLookupGrid)
public:
    explicit TcxCustomLookupDBGrid(TComponent* AOwner = nullptr);
    TCollectionItemClass GetColumnClass() override;
    TcxCustomDataController* NewDataController() override;
    void DataChanged() override;
    int GetTopExtraRow() override;
    int GetBottomExtraRow() override;
    bool IsGridMode() override;
    bool ScrollDataWindow(int ADistance) override;

    // One column per name, in order.
    virtual void CreateColumns(const std::vector<AnsiString>& ANames);
    // Replaces the columns by one per name of the ";"-separated list.
    void SetColumnFieldNames(const AnsiString& ANames);
    TcxLookupGridDBDataController* GetDBDataController() const;
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    AnsiString GetKeyFieldNames() const;
    void SetKeyFieldNames(const AnsiString& Value);
    // The cast is unchecked and holds because GetColumnClass makes all columns of this class. The
    // index must lie within the columns.
    TcxLookupDBGridColumn* GetDBColumn(int Index) const {
        return static_cast<TcxLookupDBGridColumn*>(GetColumns()->GetColumn(Index));
    }

protected:
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) override;
};

// The concrete grid that the combo box properties create; it adds nothing to its base.
class TcxLookupDBGrid : public TcxCustomLookupDBGrid {
    K_CLASS(TcxLookupDBGrid, TcxCustomLookupDBGrid)
public:
    explicit TcxLookupDBGrid(TComponent* AOwner = nullptr) : TcxCustomLookupDBGrid(AOwner) {}
};

// The combo box settings together with the list they describe. Much of what is set here is stored
// in the owned grid, so reading a property back asks the grid. With a lookup field bound, source,
// keys and list field index come from that field and setting them raises an error.
class TcxLookupComboBoxProperties : public TcxCustomDBLookupEditProperties {
    K_CLASS(TcxLookupComboBoxProperties, TcxCustomDBLookupEditProperties)
public:
    explicit TcxLookupComboBoxProperties(TPersistent* AOwner = nullptr);
    ~TcxLookupComboBoxProperties() override;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    const TComponentMeta* GetContainerClass() override;

    int GetListColumnCount() override;
    TWinControl* GetLookupGrid() override;
    TcxCustomDataController* GetDataController() override;
    TcxDBDataController* GetDBDataController() override;
    int GetListWidth() override;
    int AdjustListHeight(int AHeight) override;
    int GetListHeight(int ARowCount) override;
    bool IsPointOverRow(TPoint P) override;
    void HookListEvents(const TNotifyEvent& AOnClick, const TNotifyEvent& AOnFocusedRowChanged,
                        const TcxLookupListCloseUpEvent& AOnCloseUp) override;
    void SetListAppearance(TcxLookAndFeel* ALookAndFeel, TColor AColor, TFont* AFont) override;
    void LockListMouseMove() override;
    void MakeFocusedRowVisible() override;
    void UnlockListMouse() override;
    void BeginListColumnsUpdate() override;
    void EndListColumnsUpdate() override;
    void AddListColumn(const AnsiString& AFieldName) override;
    void SetListColumnFieldNames(const AnsiString& ANames) override;
    TField* GetListColumnField(int AIndex) override;
    void GetListColumnFieldName(int AIndex, AnsiString& AName) override;
    int FindListColumnIndex(const AnsiString& AFieldName) override;
    // Called by the grid when its options change, and passes this on as a change of the
    // properties.
    virtual void OptionsChanged(TObject* Sender);

    // The grid stays owned by the properties and dies with them; callers must not free or keep it.
    TcxLookupDBGrid* GetGrid() const { return FGrid; }
    TcxLookupGridColumns* GetListColumns() const;
    void SetListColumns(TcxLookupGridColumns* Value);
    TcxLookupGridOptions* GetListOptions() const;
    void SetListOptions(TcxLookupGridOptions* Value);
    // Null also when a lookup field defines the list, although the grid does have a source then.
    TDataSource* GetListSource();
    void SetListSource(TDataSource* Value);
    TcxDataControllerNotifyEvent GetOnSortingChanged() const;
    void SetOnSortingChanged(const TcxDataControllerNotifyEvent& Value);

private:
    // Owned. Null before the constructor has made the grid and after the destructor has freed it,
    // which the methods answering column count and controllers allow for; the others need it set.
    TcxLookupDBGrid* FGrid = nullptr;
};

class TcxCustomLookupComboBox : public TcxCustomDBLookupEdit {
    K_CLASS(TcxCustomLookupComboBox, TcxCustomDBLookupEdit)
public:
    explicit TcxCustomLookupComboBox(TComponent* AOwner = nullptr);
    // The properties in force at the moment, which need not be the editor's own. The cast relies
    // on the properties class given to the constructor.
    TcxLookupComboBoxProperties* GetLookupComboProperties() {
        return static_cast<TcxLookupComboBoxProperties*>(GetActiveProperties());
    }
};

// The editor registered for use on forms; it publishes its Properties under their own type.
class TcxLookupComboBox : public TcxCustomLookupComboBox {
    K_CLASS(TcxLookupComboBox, TcxCustomLookupComboBox)
public:
    explicit TcxLookupComboBox(TComponent* AOwner = nullptr) : TcxCustomLookupComboBox(AOwner) {}
    static void Published(TPublisher& P);
    // The editor's own properties, the ones that are published, unlike GetLookupComboProperties,
    // which answers the active ones.
    TcxLookupComboBoxProperties* GetComboProperties() const {
        return static_cast<TcxLookupComboBoxProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetComboProperties(TcxLookupComboBoxProperties* Value) { SetProperties(Value); }
};
