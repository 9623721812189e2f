// The lookup editor base: a combo box whose items are the records of a data
// controller. The editor's value is the key of the chosen record and its
// text the record's text in the list field. Typing locates a record (or,
// while the list is open, filters the records); the list control and the
// data controller are given by descendants through the properties' virtual
// operations, which here answer nothing.
#pragma once

#include "platform/rtl/Assert.h"
#include "ui/editors/cxComboBox.h"

class TcxCustomDataController;
class TcxCustomLookupEdit;
class TcxCustomLookupEditProperties;

using TcxLookupListCloseUpEvent = TMethodPtr<void(TObject* Sender, bool AAccept)>;

// Holds the current key and links the editor to the list. The interface overrides mostly forward
// to the virtual operations further down, so a descendant changes behavior there.
class TcxCustomLookupEditLookupData : public TcxCustomTextEditLookupData {
    K_CLASS(TcxCustomLookupEditLookupData, TcxCustomTextEditLookupData)
public:
    explicit TcxCustomLookupEditLookupData(TPersistent* AOwner = nullptr);

    // --- the lookup-data interface
    bool AdjustListSize(TSize& ASize) override;
    // The list closed.
    void SyncListToCurrentKey() override { ListClosed(); }
    void BeforeOwnerDestroy() override;
    // The list is about to show.
    void BeforeListShow() override { PrepareList(); }
    void AfterListShow(const AnsiString& AText) override { DroppedDown(AText); }
    bool HasItemText(const AnsiString& AText) override;
    TWinControl* GetList() override;
    Variant GetCurrentKey() override { return FCurrentKey; }
    AnsiString GetItemText(const Variant& AKey) override { return GetDisplayText(AKey); }
    void GetListSize(int ARoom, int AWidthLimit, TSize& ASize) override;
    void Go(TcxEditLookupDataGoDirection ADirection, bool ACircular) override {
        MoveCurrent(ADirection, ACircular);
    }
    void DropDown(TWinControl* AParent) override;
    bool IsEmpty() override;
    bool IsMouseOverList(TPoint P) override;
    bool Locate(AnsiString& AText, AnsiString& ATail, bool ANext) override;
    void PositionList(const TRect& R) override;
    void ListChanged() override {}
    void SelectListItem() override { SelectFromList(); }
    void SelectItem(const Variant& AKey) override;
    void SyncWithEditText() override;
    int GetItemCount() override;
    // Not a position in the list: it is the change stamp, good only for comparing with an earlier
    // one, and -1 for a null key.
    int GetCurrentKeyIndex() const override { return FKeyStamp; }

    // --- the lookup data's own operations, in slot order
    virtual void ListClosed();
    virtual void PrepareList();
    virtual void DroppedDown(const AnsiString& AText);
    virtual AnsiString GetDisplayText(const Variant& AKey);
    virtual void MoveCurrent(TcxEditLookupDataGoDirection ADirection, bool ACircular);
    virtual void SelectFromList();
    virtual void DoCurrentKeyChanged();
    virtual void DoSelectItem();
    // Maps a record to its key; SyncFocusedRecord is the way back. Override them together, or the
    // focus and the key will drift apart.
    virtual void SetCurrentKeyFromRecord(int ARecordIndex);
    virtual void SyncFocusedRecord();
    virtual void ListClick(TObject* Sender);
    virtual void ListCloseUp(TObject* Sender, bool AAccept);
    // Moving the focus inside the list does not change the key; that takes a click, an explicit
    // selection or a move through MoveCurrent.
    virtual void ListFocusedRowChanged(TObject* Sender) { (void)Sender; }
    virtual bool IsFocusedRowSelected();
    virtual bool LocateText(const AnsiString& AText);
    virtual void ResetIncrementalFilter();
    virtual void SyncFocusedRowWithKey();
    virtual void DoSyncWithEditText();
    virtual void AdjustDropDownHeight();

    // Raises the key-changed event only if the key differs from the one held.
    void SetCurrentKey(const Variant& AKey);
    bool GetVisible() const { return FVisible; }
    TcxCustomLookupEdit* GetLookupEdit() const;
    TcxCustomLookupEditProperties* GetLookupProperties();
    TcxCustomDataController* GetDataController();

private:
    // Highlights the focused row only when it matches.
    void SetFoundMark(bool AFound);
    // Returns a record index, or -1 when nothing matches or there are no lookup properties.
    int FindByText(int AItemIndex, const AnsiString& AText, bool APartial);

    // Null means no record is chosen. Change it through SetCurrentKey, which keeps the stamp and
    // the event in step.
    Variant FCurrentKey;
    int FKeyStamp = -1;
    // Grows with each change to a key that is not null and is not set back, so a stamp is not used
    // twice in ordinary use.
    int FNextStamp = 0;
    // True from PrepareList to ListClosed. Incremental filtering and popup resizing depend on it.
    bool FVisible = false;
};

// Supplies the list, its data and its sizes to the lookup data. With the defaults here there are
// no columns and no controller, so the editor counts as empty and does not open.
class TcxCustomLookupEditProperties : public TcxCustomComboBoxProperties {
    K_CLASS(TcxCustomLookupEditProperties, TcxCustomComboBoxProperties)
public:
    explicit TcxCustomLookupEditProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomLookupEditProperties() override;

    // --- overrides of the editor properties
    void Assign(TPersistent* Source) override;
    const TComponentMeta* GetContainerClass() override;
    TcxCustomTextEditLookupDataClass GetLookupDataClass() override;
    int GetEditValueSource(bool) override { return IsListFieldKey() ? 1 : 0; }
    int GetSpecialFeatures() override;
    // Each value is accepted; text without a record is handled in ConvertDisplayToEditValue, which
    // gives the null key for it.
    bool IsEditValueValid(Variant& EditValue, bool AEditFocused) override {
        (void)EditValue, (void)AEditFocused;
        return true;
    }
    int CanUseDefaultDisplayFormat() override { return 0; }
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    bool IsLookupText(const AnsiString& AText) override;
    bool IsNavigationKey(Word Key, TShiftState Shift) override;

    // --- virtual operations, in slot order
    virtual TWinControl* GetListControl();
    virtual bool CanAdjustListHeight() { return true; }
    // Limits the list field index. With 0 the active index is -1, which switches searching by text
    // off.
    virtual int GetListColumnCount() { return 0; }
    virtual TWinControl* GetLookupGrid() { return nullptr; }
    virtual TcxCustomDataController* GetDataController() { return nullptr; }
    virtual int GetListWidth() { return 0; }
    virtual int AdjustListHeight(int AHeight) { return AHeight; }
    virtual int GetListHeight(int ARowCount) {
        (void)ARowCount;
        return 0;
    }
    virtual bool IsPointOverRow(TPoint P) {
        (void)P;
        return false;
    }
    virtual void ListClosed() {}
    virtual void DroppedDown(const AnsiString& AText) { (void)AText; }
    virtual void HookListEvents(const TNotifyEvent& AOnClick, const TNotifyEvent& AOnFocusedRowChanged,
                                const TcxLookupListCloseUpEvent& AOnCloseUp) {
        (void)AOnClick, (void)AOnFocusedRowChanged, (void)AOnCloseUp;
    }
    virtual void BeforePrepareList() {}
    virtual void SetListAppearance(TcxLookAndFeel* ALookAndFeel, TColor AColor, TFont* AFont) {
        (void)ALookAndFeel, (void)AColor, (void)AFont;
    }
    virtual void LockListMouseMove() {}
    virtual void MakeFocusedRowVisible() {}
    virtual void UnlockListMouse() {}
    virtual void RemoveDataChangedListener();
    virtual int FindRecordByText(int AItemIndex, const AnsiString& AText, bool APartial);
    virtual int GetListFieldIndex() { return FListFieldIndex; }
    // The text must be set even for an unknown key, as the default does by clearing it; callers
    // then compare or show what is left in it.
    virtual void GetKeyDisplayText(const Variant& AKey, AnsiString& AText) {
        (void)AKey;
        AText.clear();
    }
    // The lookup data asks this and not the plain getter, so a descendant can turn filtering off
    // without touching the stored setting.
    virtual bool IsIncrementalFiltering() { return FIncrementalFiltering; }
    virtual int GetActiveListFieldIndex();
    // The edit value given to text that matches no record. Override it when the absence of a
    // choice is stored as something other than null.
    virtual void GetNullKey(Variant& AKey) { AKey = Null(); }
    virtual void DataChangedHandler(TObject* Sender);
    virtual void AddDataChangedListener();
    bool IsLocked() const { return FLockCount > 0; }
    virtual bool IsDataControllerLocked();
    virtual bool IsDefinedByLookup() { return HasLookupField(); }
    // When true the text is itself the value: the conversions between key and text are bypassed
    // and GetEditValueSource answers 1 instead of 0.
    virtual bool IsListFieldKey() { return false; }
    virtual void LockDataController();
    virtual void SetListFieldIndex(int Value);
    virtual void UnlockDataController();
    virtual void ReleaseListControl();
    // When true, an editor without focus shows its value as it stands, and Assign leaves the list
    // field index alone because IsDefinedByLookup follows this.
    virtual bool HasLookupField() { return false; }

    // Lowers ListFieldIndex when the columns no longer reach it.
    void CheckListFieldIndex();
    // Counted, not a flag, because the scopes nest: a list operation may run while the editor is
    // posting its value.
    void Lock() { ++FLockCount; }
    void Unlock() {
        // Each Unlock needs an earlier Lock; a count below zero would let later locks go unnoticed
        // by IsLocked.
        KELDRO_ASSERT(FLockCount > 0);
        --FLockCount;
    }
    bool GetInDataChange() const { return FInDataChange; }
    // The stored index, even where GetListFieldIndex is overridden to answer something else.
    int GetListFieldIndexValue() const { return FListFieldIndex; }
    bool GetIncrementalFiltering() const { return FIncrementalFiltering; }
    void SetIncrementalFiltering(bool Value) { FIncrementalFiltering = Value; }
    // The drop-down sizes are the popup's.
    bool GetDropDownAutoSize() const { return GetPopupAutoSize(); }
    void SetDropDownAutoSize(bool Value) { SetPopupAutoSize(Value); }
    int GetDropDownHeight() const { return GetPopupHeight(); }
    void SetDropDownHeight(int Value) { SetPopupHeight(Value); }
    bool GetDropDownSizeable() const { return GetPopupSizeable(); }
    void SetDropDownSizeable(bool Value) { SetPopupSizeable(Value); }
    int GetDropDownWidth() const { return GetPopupWidth(); }
    void SetDropDownWidth(int Value) { SetPopupWidth(Value); }

private:
    // Not below 0 when set through SetListFieldIndex, but it can lie past the last column after
    // columns are removed, until CheckListFieldIndex lowers it.
    int FListFieldIndex = 0;
    int FLockCount = 0;
    // Set while DataChangedHandler runs Changed. It stops a second report from nesting and keeps
    // DoSyncWithEditText from moving the key.
    bool FInDataChange = false;
    bool FIncrementalFiltering = true;
};

// Joins the combo box to the lookup data: it turns text into a key when a value is taken and a key
// into text when one is shown.
class TcxCustomLookupEdit : public TcxCustomComboBox {
    K_CLASS(TcxCustomLookupEdit, TcxCustomComboBox)
public:
    explicit TcxCustomLookupEdit(TComponent* AOwner = nullptr);
    TcxCustomLookupEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    // The cast is unchecked, so the active properties must be of this class or a descendant; a
    // properties class passed to the constructor has to respect that.
    TcxCustomLookupEditProperties* GetLookupProperties() {
        return static_cast<TcxCustomLookupEditProperties*>(GetActiveProperties());
    }
    // Can be null, unlike what the methods assume of the properties, so its callers test it.
    TcxCustomLookupEditLookupData* GetLookupEditData() const;

    bool IsEditFocused() override { return true; }
    void BeginPostEditValue() override;
    void EndPostEditValue() override;
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;
    // Also moves the list to the edit value when a popup window exists.
    void SynchronizeDisplayValue() override;
    void PropertiesChanged(TObject* Sender) override;
    void RepositoryItemChanging() override;
    void DropDown() override;
    // The key is the lookup data's current key, not an item index.
    void LookupItemToEditValue(int AKey, Variant& AEditValue) override;
    bool CanDropDown() override;
};
