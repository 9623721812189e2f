// The filter control: a filter criteria tree shown as indented rows (groups
// that join their children by a Boolean operator, conditions of an item, an
// operator and its values), edited on the control's own copy of the criteria
// of a linked component and applied back to it.
//
// A ".flt" file is exactly the criteria stream of cxFilter.h. The control's
// criteria stores an item link as itself: links here are the linked
// component's item identifiers, so the file holds those identifiers.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Interfaces.h"
#include "platform/win/DrawDefs.h"
#include "ui/editframework/cxFormats.h"
#include "ui/editors/cxFilterEditHelper.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxMouseTracking.h"

#include <memory>
#include <vector>

class TFont;
class TStrings;
class TStream;
class TcxComboBox;
class TcxCustomEdit;
class TcxCustomEditData;
class TcxCustomEditStyle;
class TMenuItem;
class TPopupMenu;
class TcxCustomEditProperties;
class TcxCustomEditViewInfo;
class TcxInplaceEditList;
class TcxCustomFilterControl;
class TcxGroupViewInfo;
class TcxFilterControlViewInfo;

extern const TResStringRec cxSFilterErrorBuilding, cxSFilterRootButtonCaption, cxSFilterRootGroupCaption,
    cxSFilterGroupCaption, cxSFilterControlNullString, cxSFilterFooterAddCondition, cxSFilterAddCondition,
    cxSFilterAddGroup, cxSFilterClearAll, cxSFilterRemoveRow;

// What the filter control asks of the component whose filter it edits.
class IcxFilterControl : public virtual IInterface {
    K_INTERFACE(IcxFilterControl, "{B9890E09-5400-428D-8F72-1FF8FD15937C}")
    virtual void ItemCaption(Integer Index, AnsiString& Caption) = 0;
    virtual Integer ItemCount() = 0;
    // The criteria the filter is applied to; may be nil.
    virtual TcxFilterCriteria* FilterCriteria() = 0;
    // An identifier of the item that stays with it when items move.
    virtual TObject* ItemLink(Integer Index) = 0;
    virtual void ItemFieldName(Integer Index, AnsiString& Name) = 0;
    virtual TcxCustomEditProperties* ItemProperties(Integer Index) = 0;
    virtual TcxValueTypeClass ItemValueType(Integer Index) = 0;
};

// The setter of the control's link, for hosts that hold the control only.
class IcxFilterControlDialog : public virtual IInterface {
    K_INTERFACE(IcxFilterControlDialog, "{D2F0B1A4-6C3E-4E5B-9A7D-31F8C2E4B6A1}")
    virtual void SetDialogLinkComponent(TComponent* ALink) = 0;
};

// The clickable parts of a row.
enum TcxFilterRowPart {
    rpNone,
    rpButton,
    rpBoolOperator,
    rpItem,
    rpOperator,
    rpValue,
    rpAddCondition,
    rpAddValue
};

// What the control has open; one at a time.
enum TcxFilterControlState {
    fcsNone,
    fcsRowMenu,
    fcsItemList,
    fcsBoolOperatorList,
    fcsOperatorList,
    fcsValueEditor
};

// How a value editor is opened.
enum TcxValueEditorActivation { veaPlain, veaByKey, veaByMouse };

class TcxCustomRowViewInfo;

struct TcxFilterRowPartInfo {
    TcxFilterRowPart Part = rpNone;
    TPoint MousePos{};
    TShiftState Shift;
    TcxCustomRowViewInfo* Row = nullptr;
    Integer ValueIndex = -1;
};

// --- the control's criteria ------------------------------------------------------------------

class TcxFilterControlCriteriaItem : public TcxFilterCriteriaItem {
    K_CLASS(TcxFilterControlCriteriaItem, TcxFilterCriteriaItem)
public:
    using TcxFilterCriteriaItem::TcxFilterCriteriaItem;
    // The control's criteria never filters records itself.
    Variant GetDataValue(Integer) override { return Null(); }
    AnsiString GetFieldCaption() override;
    AnsiString GetFieldName() override;
    TcxFilterOperatorClass GetFilterOperatorClass() override;

private:
    TcxCustomFilterControl* GetControl();
    Integer LinkIndex();
};

class TcxFilterControlCriteria : public TcxFilterCriteria {
    K_CLASS(TcxFilterControlCriteria, TcxFilterCriteria)
public:
    explicit TcxFilterControlCriteria(TcxCustomFilterControl* AControl) : FControl(AControl) {}
    void AssignEvents(TPersistent*) override {}
    Integer GetIDByItemLink(TObject* AItemLink) override;
    TObject* GetItemLinkByID(Integer AID) override;
    TcxFilterCriteriaItemClass GetItemClass() override;
    TcxCustomFilterControl* GetControl() const { return FControl; }

private:
    TcxCustomFilterControl* FControl;
};

// --- rows ------------------------------------------------------------------------------------

class TcxCustomRowViewInfo : public TObject {
    K_CLASS(TcxCustomRowViewInfo, TObject)
public:
    TcxCustomRowViewInfo(TcxCustomFilterControl* AControl, TcxGroupViewInfo* AParent);
    // Leaves the parent's list.
    ~TcxCustomRowViewInfo() override;

    virtual bool IsComplete() { return true; }
    bool IsGroup() const;
    AnsiString GetButtonCaption() const;
    Integer GetLevel() const;
    TcxCustomFilterControl* GetControl() const { return FControl; }
    TcxGroupViewInfo* GetParent() const { return FParent; }

    // Laid out by the view info.
    TRect RowBounds{};
    TRect ButtonBounds{};
    Integer Indent = 0;
    Integer ButtonDrawState = 0;

private:
    friend class TcxGroupViewInfo;
    TcxCustomFilterControl* FControl;
    TcxGroupViewInfo* FParent;
};

class TcxGroupViewInfo : public TcxCustomRowViewInfo {
    K_CLASS(TcxGroupViewInfo, TcxCustomRowViewInfo)
public:
    TcxGroupViewInfo(TcxCustomFilterControl* AControl, TcxGroupViewInfo* AParent,
                     TcxFilterBoolOperatorKind ABoolOperator);
    // Frees the rows.
    ~TcxGroupViewInfo() override;

    TcxFilterBoolOperatorKind BoolOperator;
    AnsiString GroupText;
    // Laid out by the view info.
    AnsiString BoolOperatorCaption;
    TRect BoolOperatorBounds{};
    TRect GroupTextBounds{};
    Integer GetRowCount() const { return static_cast<Integer>(FRows.size()); }
    TcxCustomRowViewInfo* GetRow(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FRows.size());
        return FRows[static_cast<std::size_t>(Index)];
    }
    void ClearRows();

private:
    friend class TcxCustomRowViewInfo;
    // Owned, in order.
    std::vector<TcxCustomRowViewInfo*> FRows;
};

class TcxValueInfo : public TObject {
    K_CLASS(TcxValueInfo, TObject)
public:
    ~TcxValueInfo() override;
    // The editor picture of the value, replaced at every layout.
    TcxCustomEditViewInfo* GetViewInfo() const { return FViewInfo; }
    void SetViewInfo(TcxCustomEditViewInfo* Value);
    Variant Value = Null();
    AnsiString ValueCaption;
    // Laid out by the view info.
    TRect ValueBounds{};

private:
    TcxCustomEditViewInfo* FViewInfo = nullptr; // owned
};

class TcxValuesViewInfo : public TObject {
    K_CLASS(TcxValuesViewInfo, TObject)
public:
    TcxValuesViewInfo() = default;
    ~TcxValuesViewInfo() override { Clear(); }
    TcxValueInfo* AddValue(const Variant& AValue = Null(), const AnsiString& ACaption = "");
    void Clear();
    void Delete(Integer Index);
    // Keeps the first ACount values.
    void Truncate(Integer ACount);
    Integer GetCount() const { return static_cast<Integer>(FValues.size()); }
    TcxValueInfo* GetValue(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FValues.size());
        return FValues[static_cast<std::size_t>(Index)];
    }

    // The add-value button and the text between values, laid out by the view info.
    TRect PlusBounds{};
    Integer PlusState = 0;
    AnsiString Separator;

private:
    std::vector<TcxValueInfo*> FValues; // owned
};

class TcxConditionViewInfo : public TcxCustomRowViewInfo {
    K_CLASS(TcxConditionViewInfo, TcxCustomRowViewInfo)
public:
    TcxConditionViewInfo(TcxCustomFilterControl* AControl, TcxGroupViewInfo* AParent);
    ~TcxConditionViewInfo() override;

    bool IsComplete() override;
    // Whether the operator takes values.
    bool HasValues() const;
    TcxCustomEditProperties* GetItemProperties();
    void UpdateHelper();
    void SetItemIndex(Integer Index);
    // The operator with its values made to fit it (kept where they can be).
    void SetOperator(TcxConditionOperator Value);
    void EnsureValues(bool AKeep);
    AnsiString GetOperatorText() const { return GetConditionOperatorText(Operator); }

    Integer ItemIndex = -1;
    TObject* ItemLink = nullptr;
    AnsiString ItemTitle;
    TcxConditionOperator Operator = coNone;
    TcxCustomFilterEditHelperClass Helper = nullptr;
    TcxConditionOperators OfferedOperators;
    TcxValueTypeClass ValueType = nullptr;
    // Laid out by the view info.
    TRect ItemBounds{};
    TRect OperatorBounds{};
    AnsiString OperatorCaption;
    TcxValuesViewInfo* GetValues() const { return FValues.get(); }
    TcxCustomEditProperties* GetValueEditorProperties() const { return FValueEditorProperties; }
    // The in-place editor's data kept between activations.
    TcxCustomEditData*& GetEditData() { return FEditData; }

private:
    void FreeEditorData();
    std::unique_ptr<TcxValuesViewInfo> FValues;
    TcxCustomEditProperties* FValueEditorProperties = nullptr; // owned
    TcxCustomEditData* FEditData = nullptr;                    // owned
};

// --- the control -----------------------------------------------------------------------------

using TcxFilterControlNotifyEvent = TNotifyEvent;

class TcxCustomFilterControl : public TcxControl,
                               public IcxRegionalFormatListener,
                               public IcxMouseTrackingCaller {
    K_CLASS(TcxCustomFilterControl, TcxControl)
public:
    explicit TcxCustomFilterControl(TComponent* AOwner = nullptr);
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    // New regional formats change how values read: laid out again.
    void FormatChanged() override { Changed(); }
    ~TcxCustomFilterControl() override;

    // Refuses an incomplete condition with "Can't build filter from source",
    // leaving the link's filter and the control's criteria as they were.
    virtual void ApplyFilter();
    void Clear();
    void LoadFromFile(const AnsiString& AFileName);
    // A refused stream (bad bytes, an unknown item) changes nothing.
    void LoadFromStream(TStream* AStream);
    // Refuse an incomplete condition as ApplyFilter does; the file is then
    // not touched.
    void SaveToFile(const AnsiString& AFileName);
    void SaveToStream(TStream* AStream);
    AnsiString FilterCaption();
    AnsiString FilterText();
    bool IsValid();

    virtual void FillItemList(TStrings* AStrings);
    virtual void FillOperatorList(TStrings* AStrings);
    virtual void AdjustOperators(TcxConditionOperators& AOperators);
    virtual void AdjustOperatorClass(TcxFilterOperatorClass& AOperatorClass) { (void)AOperatorClass; }
    virtual TcxCustomEditProperties* GetDefaultProperties();
    // The link; none in the custom control.
    virtual IcxFilterControl* GetFilterLink() { return nullptr; }
    bool HasItems();
    // The link's index of an item link, -1 when unknown.
    Integer IndexOfItemLink(TObject* AItemLink);

    // Row operations on the tree: a new condition or group (with its first
    // condition) appended to AParent (the root when nil).
    TcxConditionViewInfo* AddCondition(TcxGroupViewInfo* AParent);
    TcxGroupViewInfo* AddGroup(TcxGroupViewInfo* AParent);
    // Removes ARow, and with it every group the removal empties (the root
    // stays); the row before it takes the focus.
    void RemoveRow(TcxCustomRowViewInfo* ARow);

    // --- editing -----------------------------------------------------------------------------
    // A new condition in ARow's group (ARow's own when it is a group; the
    // last row's when nil), focused on its item.
    void AddConditionTo(TcxCustomRowViewInfo* ARow);
    // A new group with one condition in the focused row's group.
    void AddGroupToFocused();
    // Appends an empty value to the focused in-list condition and focuses it.
    void AddValue();
    // The focused value of a list of several, else the focused row.
    void Remove();
    void RemoveValue();
    void FocusNextPart(bool AWrap);
    void FocusPriorPart(bool AWrap);
    void FocusNextRow(bool AWrap);
    void FocusPriorRow(bool AWrap);
    void FocusRow(TcxCustomRowViewInfo* ARow);
    // Scrolls so that the focused part shows, lays out and repaints.
    void MakeFocusedVisible();
    void ShowRowMenu();
    void MenuItemClick(TObject* Sender);
    void ShowBoolOperatorList();
    void ShowOperatorList();
    void ShowItemList();
    // Applies the choice of the open list and hides it.
    void ComboCloseUp(TObject* Sender = nullptr);
    void ShowValueEditor(TcxValueEditorActivation AActivation, char AKey = 0);
    // Closes the open value editor, storing its value when AAccept. An
    // invalid value raises with the editor still open and focused.
    void EndEdit(bool AAccept);
    TcxFilterControlState GetOpenState() const { return FOpenState; }
    TcxComboBox* GetComboBox() const { return FComboBox; }
    TPopupMenu* GetRowMenu() const { return FRowMenu; }
    TcxCustomEdit* GetValueEditor() const { return FValueEditor; }
    TcxCustomEditStyle* GetValueStyle() const { return FValueStyle.get(); }
    // The control, its list or its value editor has the focus.
    bool HasFocusWithin();
    // Lays one row out again and repaints only it.
    void InvalidateRow(TcxCustomRowViewInfo* ARow);
    // IcxMouseTrackingCaller: the mouse left the client area.
    void MouseLeave() override;
    void LoadFromCriteria();
    void SaveToCriteria();

    void BeginUpdate() { ++FLockCount; }
    void EndUpdate();
    virtual void Changed();
    void RebuildRowList();

    TcxFilterControlCriteria* GetCriteria() const { return FCriteria; }
    TcxGroupViewInfo* GetRoot() const { return FRoot; }
    Integer GetRowCount() const { return static_cast<Integer>(FRows.size()); }
    TcxCustomRowViewInfo* GetRow(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FRows.size());
        return FRows[static_cast<std::size_t>(Index)];
    }
    TcxCustomRowViewInfo* GetFocusedRow() const { return FFocusedRow; }
    void SetFocusedRow(TcxCustomRowViewInfo* Value) { FFocusedRow = Value; }
    TcxInplaceEditList* GetInplaceEditList() const { return FInplaceEditList; }
    TcxFilterControlViewInfo* GetViewInfo() const { return FViewInfo; }
    Integer GetTopRow() const { return FTopRow; }
    // Clamped so that the rows fill the client; a change re-lays the control.
    void SetTopRow(Integer Value);
    Integer GetLeftPos() const { return FLeftPos; }
    void SetLeftPos(Integer Value);
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind AKind, TScrollCode ACode, Integer& APos) override;
    // Whether the hot part follows the mouse.
    bool IsHotTrackActive();
    TcxFilterRowPartInfo FocusedInfo;
    TcxFilterRowPartInfo HotInfo;

    TFont* GetFontBoolOperator() const { return FFontBoolOperator; }
    TFont* GetFontItem() const { return FFontItem; }
    TFont* GetFontCondition() const { return FFontCondition; }
    TFont* GetFontValue() const { return FFontValue; }
    void SetFontBoolOperator(TFont* Value);
    void SetFontItem(TFont* Value);
    void SetFontCondition(TFont* Value);
    void SetFontValue(TFont* Value);
    bool GetHotTrackOnUnfocused() const { return FHotTrackOnUnfocused; }
    void SetHotTrackOnUnfocused(bool Value) { FHotTrackOnUnfocused = Value; }
    const AnsiString& GetNullString() const { return FNullString; }
    void SetNullString(const AnsiString& Value);
    bool IsNullStringStored() const;
    bool GetShowLevelLines() const { return FShowLevelLines; }
    void SetShowLevelLines(bool Value);
    bool GetWantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value);
    // Whether a part font differs from what the control font gives it.
    bool IsFontStored(TFont* AFont) const;
    bool IsFontBoolOperatorStored() const;
    bool IsFontItemStored() const;
    bool IsFontConditionStored() const;
    bool IsFontValueStored() const;

    TNotifyEvent OnApplyFilter;

protected:
    virtual TcxFilterControlCriteria* CreateCriteria();
    virtual TcxFilterControlViewInfo* CreateViewInfo();
    void FontChanged() override;
    void CreateWnd() override;
    void Paint() override;
    void BoundsChanged() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void FocusChanged() override;
    void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) override;
    // Refuses an incomplete condition.
    void CheckComplete();

private:
    void BuildGroup(TcxGroupViewInfo* AGroup, TcxFilterCriteriaItemList* AList);
    void BuildCondition(TcxGroupViewInfo* AGroup, TcxFilterCriteriaItem* AItem);
    void WriteGroup(TcxGroupViewInfo* AGroup, TcxFilterCriteriaItemList* AList);
    void WriteCondition(TcxConditionViewInfo* ACondition, TcxFilterCriteriaItemList* AList);
    void ClearRows();
    void FontPartChanged(TObject* Sender);
    void SyncPartFonts();
    void UpdateKeys();
    void CreateInternalControls();
    TcxConditionViewInfo* FocusedCondition() const;
    TcxGroupViewInfo* GroupOf(TcxCustomRowViewInfo* ARow) const;
    void SetFocusedPart(TcxCustomRowViewInfo* ARow, TcxFilterRowPart APart, Integer AValueIndex = -1);
    void ActOnFocusedPart(bool AByMouse);
    void DropDownCombo(TStrings* AItems, TFont* AFont, const TRect& ABounds, const AnsiString& AText);
    void ComboKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ComboKeyPress(TObject* Sender, char& Key);
    void ComboExit(TObject* Sender);
    void ComboPopup(TObject* Sender);
    void EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void EditorExit(TObject* Sender);
    void AdjustEditorWildcards();
    void HotPartChanged(const TcxFilterRowPartInfo& AOld);

    TcxFilterControlCriteria* FCriteria;      // owned
    TcxGroupViewInfo* FRoot;                  // owned
    std::vector<TcxCustomRowViewInfo*> FRows; // pre-order, root first
    TcxCustomRowViewInfo* FFocusedRow = nullptr;
    TcxInplaceEditList* FInplaceEditList;          // owned
    TcxFilterControlViewInfo* FViewInfo = nullptr; // owned
    Integer FTopRow = 0;
    Integer FLeftPos = 0;
    TcxCustomEditProperties* FDefaultProperties;                        // owned
    TFont *FFontBoolOperator, *FFontItem, *FFontCondition, *FFontValue; // owned
    bool FHotTrackOnUnfocused = true;
    AnsiString FNullString;
    bool FShowLevelLines = true;
    bool FWantTabs = false;
    Integer FLockCount = 0;
    TcxFilterControlState FOpenState = fcsNone;
    TcxComboBox* FComboBox = nullptr;                // owned (a child)
    TPopupMenu* FRowMenu = nullptr;                  // owned
    TcxCustomEdit* FValueEditor = nullptr;           // cached in the in-place list
    std::unique_ptr<TcxCustomEditStyle> FValueStyle; // copied into every value editor
};

class TcxFilterControl : public TcxCustomFilterControl, public IcxFilterControlDialog {
    K_CLASS(TcxFilterControl, TcxCustomFilterControl)
public:
    static void Published(TPublisher& P);
    explicit TcxFilterControl(TComponent* AOwner = nullptr) : TcxCustomFilterControl(AOwner) {}
    ~TcxFilterControl() override;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    IcxFilterControl* GetFilterLink() override { return FLink; }
    TComponent* GetLinkComponent() const { return FLinkComponent; }
    // A component without IcxFilterControl is ignored; nil clears the link.
    void SetLinkComponent(TComponent* Value);
    void SetDialogLinkComponent(TComponent* ALink) override { SetLinkComponent(ALink); }
    void LinkChanged();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* FLinkComponent = nullptr;
    IcxFilterControl* FLink = nullptr;
};
