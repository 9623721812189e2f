// An item of a table view (the columns derive from it): its caption, the
// editor properties that show and edit its cells, its binding to a column
// of values in the view's data controller, its capabilities and its width;
// a stored object of the layout store.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Interfaces.h"
#include "ui/data/cxSortingFieldList.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditRepository.h"
#include "ui/foundation/Forward.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"
#include "ui/foundation/cxStyles.h"
#include "ui/grid/cxCustomGridView.h"
#include "ui/grid/cxStorage.h"

#include <vector>

// These six types appear below just as pointers or references to pointers, so a declaration is
// enough here; a source file that looks inside one of them must include its header.
class TcxDataFilterValueList;
class TcxCanvas;
class TcxCustomEditStyle;
class TcxCustomEditData;
class TcxCustomEditViewData;
class TcxGridTableDataCellViewInfo;

// The K_ENUM_INFO line repeats these names in the same order, so a new value has to go into both.
// An item's options start with isebDefault.
enum TcxGridItemShowEditButtons { isebDefault, isebNever, isebAlways };
K_ENUM_INFO(TcxGridItemShowEditButtons, isebDefault, isebNever, isebAlways)

using TcxGridGetDisplayTextEvent =
    TMethodPtr<void(TcxCustomGridTableItem* Sender, TcxCustomGridRecord* ARecord, AnsiString& AText)>;
using TcxGridGetPropertiesEvent = TMethodPtr<void(TcxCustomGridTableItem* Sender, TcxCustomGridRecord* ARecord,
                                                  TcxCustomEditProperties*& AProperties)>;
using TcxGridGetFilterDisplayTextEvent =
    TMethodPtr<void(TcxCustomGridTableItem* Sender, const Variant& AValue, AnsiString& ADisplayText)>;
using TcxGridGetFilterValuesEvent =
    TMethodPtr<void(TcxCustomGridTableItem* Sender, TcxDataFilterValueList* AValueList)>;
using TcxGridTableDataCellCustomDrawEvent = TMethodPtr<void(
    TcxCustomGridTableView* Sender, TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo, bool& ADone)>;
using TcxGridGetCellStyleEvent = TMethodPtr<void(TcxCustomGridTableView* Sender, TcxCustomGridRecord* ARecord,
                                                 TcxCustomGridTableItem* AItem, TcxStyle*& AStyle)>;

using TcxCustomGridTableItemOptionsMeta = TCreateMeta<class TcxCustomGridTableItemCustomOptions, TcxCustomGridTableItem*>;
using TcxCustomGridTableItemOptionsClass = const TcxCustomGridTableItemOptionsMeta*;

// The base of an item's options: it knows its item and nothing else. MetaType describes creation
// from a TcxCustomGridTableItem pointer, so a descendant needs a constructor with that one
// argument to be made through its metaclass.
class TcxCustomGridTableItemCustomOptions : public TPersistent {
public:
    using MetaType = TcxCustomGridTableItemOptionsMeta;
    K_CLASS(TcxCustomGridTableItemCustomOptions, TPersistent)
public:
    // The item is fixed here for the life of the options: FItem is private and has no setter, and
    // a descendant reaches it through GetItem.
    explicit TcxCustomGridTableItemCustomOptions(TcxCustomGridTableItem* AItem) : FItem(AItem) {}
    TPersistent* GetOwner() override;
    TcxCustomGridTableItem* GetItem() const { return FItem; }

protected:
    virtual void Changed();

private:
    TcxCustomGridTableItem* FItem;
};

// The inherited constructor keeps the one-argument creation that the metaclass expects. A
// descendant that declares its own constructor has to keep the same argument.
class TcxCustomGridTableItemOptions : public TcxCustomGridTableItemCustomOptions {
    K_CLASS(TcxCustomGridTableItemOptions, TcxCustomGridTableItemCustomOptions)
public:
    using TcxCustomGridTableItemCustomOptions::TcxCustomGridTableItemCustomOptions;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    // The getters of this class return the stored flag alone. The item's virtual CanEdit,
    // CanFilter, CanSort and the like are separate questions that a descendant may answer
    // differently, so ask those to learn what an item really allows.
    bool GetEditing() const { return FEditing; }
    void SetEditing(bool Value);
    bool GetFiltering() const { return FFiltering; }
    void SetFiltering(bool Value);
    bool GetFocusing() const { return FFocusing; }
    void SetFocusing(bool Value);
    bool GetIncSearch() const { return FIncSearch; }
    void SetIncSearch(bool Value);
    TcxGridItemShowEditButtons GetShowEditButtons() const { return FShowEditButtons; }
    void SetShowEditButtons(TcxGridItemShowEditButtons Value);
    bool GetGrouping() const { return FGrouping; }
    void SetGrouping(bool Value);
    bool GetMoving() const { return FMoving; }
    void SetMoving(bool Value);
    bool GetSorting() const { return FSorting; }
    void SetSorting(bool Value);

private:
    // Every flag starts true, so fresh options forbid nothing and a descendant or a user takes
    // capabilities away.
    bool FEditing = true;
    bool FFiltering = true;
    bool FFocusing = true;
    bool FIncSearch = true;
    TcxGridItemShowEditButtons FShowEditButtons = isebDefault;
    bool FGrouping = true;
    bool FMoving = true;
    bool FSorting = true;
};

class TcxCustomGridTableItemStyles : public TcxCustomGridStyles {
    K_CLASS(TcxCustomGridTableItemStyles, TcxCustomGridStyles)
public:
    // The slot that GetContent and SetContent hand to GetValue and SetValue. Changing the number
    // in one place and not in code that uses it as an index would read another style.
    static constexpr Integer isContent = 0;
    explicit TcxCustomGridTableItemStyles(TPersistent* AOwner) : TcxCustomGridStyles(AOwner) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TcxCustomGridView* GetGridView() override;
    TcxCustomGridTableItem* GetItem() const;
    void GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) override;
    // The content parameters of the item's cell in ARecord.
    void GetContentParams(TcxCustomGridRecord* ARecord, TcxStyleViewParams& AParams);
    // Returns the style stored in the slot, whatever the record. For drawing a cell use
    // GetContentParams, which takes the record into account.
    TcxCustomStyle* GetContent() const { return GetValue(isContent); }
    void SetContent(TcxCustomStyle* Value) { SetValue(isContent, Value); }
    // AStyle is passed by reference, so a handler can put another style in its place for one
    // record.
    TcxGridGetCellStyleEvent OnGetContentStyle;
};

// An item is a component, so its lifetime follows component ownership and not the two interfaces
// it also offers. It owns helper objects (options, styles, binding) and keeps plain pointers to
// the cells registered with it.
class TcxCustomGridTableItem : public TComponent,
                               public IcxLayoutStorable,
                               public IcxEditRepositoryItemListener {
    K_CLASS(TcxCustomGridTableItem, TComponent)
public:
    explicit TcxCustomGridTableItem(TComponent* AOwner = nullptr);
    ~TcxCustomGridTableItem() override;
    static void Published(TPublisher& P);
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // Both counting methods return -1 and count nothing, so holding an interface pointer does not
    // keep the item alive. A holder must let go before the item is destroyed.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;
    TComponent* GetParentComponent() override;
    // FGridView starts null, so an item made without a view reports no parent until one is set.
    bool HasParent() override { return FGridView != nullptr; }
    void SetParentComponent(TComponent* Value) override;

    // IcxEditRepositoryItemListener
    void ItemRemoved(TcxEditRepositoryItem* Sender) override;
    void ItemPropertiesChanged(TcxEditRepositoryItem* Sender) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void NotifyChanged() { PropertiesValueChanged(); }
    void GetStoredObjectName(AnsiString& AObjectName) override;
    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;
    virtual void CreateDataBinding();
    virtual void DestroyDataBinding();
    // Virtual calls made while the base constructor runs reach the base versions, not a
    // descendant's. That is why a descendant with its own options or styles classes calls
    // RecreateSubObjects from its constructor.
    virtual void CreateSubObjects();
    virtual void DestroySubObjects();
    virtual bool CanAutoHeight();
    virtual bool CanEdit();
    virtual bool CanFilter();
    virtual bool CanFocus();
    virtual bool CanGroup();
    virtual bool CanHide();
    virtual bool CanHorzSize() { return true; }
    virtual bool CanIncSearch();
    virtual bool CanInitEditing();
    virtual bool CanMove();
    virtual bool CanScroll() { return true; }
    virtual bool CanSort();
    virtual void CheckUsageForChange();
    virtual void Changed(Integer AChange);
    virtual void UpdateDataBinding();
    // Asks the virtual GetVisible, so a descendant that overrides visibility changes this answer
    // too, unless it overrides both.
    virtual bool IsVisibleForFocus() { return GetVisible(); }
    virtual void GetEditValue(Variant& AValue);
    // Follows CanFilter by default; override this one to withhold the popup while filtering itself
    // stays possible.
    virtual bool GetFilterPopupAllowed() { return CanFilter(); }
    virtual void DoGetFilterDisplayText(const Variant& AValue, AnsiString& AText);
    virtual bool GetVisible() { return FVisible; }
    virtual void InitProperties(TcxCustomEditProperties* AProperties);
    // True when FVisible is false, so a visible item asks for nothing to be stored. It reads the
    // field and not GetVisible, so an override of GetVisible does not change what is stored.
    virtual bool IsVisibleStored() { return !FVisible; }
    virtual void PropertiesValueChanged();
    virtual void DataChanged(TObject* Sender);
    virtual void SetEditValue(const Variant& AValue);
    virtual void SetGridView(TcxCustomGridTableView* Value);
    virtual bool ShowEditButtons(bool ARecordFocused);
    virtual bool ShowHint() { return true; }
    virtual void PropertiesChanged();
    // The metaclass type promises just TcxCustomGridTableItemCustomOptions, but FOptions is
    // declared as TcxCustomGridTableItemOptions. An override must therefore return a class derived
    // from the latter.
    virtual TcxCustomGridTableItemOptionsClass GetOptionsClass();
    // The return type is wider than FStyles allows: an override has to return a class derived from
    // TcxCustomGridTableItemStyles.
    virtual TcxInterfacedPersistentClass GetStylesClass();
    virtual void DataBindingQuery(AnsiString& ACaption);
    virtual Integer DataBindingDefaultQuery();
    virtual void DoGetDisplayText(TcxCustomGridRecord* ARecord, AnsiString& AText);
    virtual void DoGetFilterValues(TcxDataFilterValueList* AValueList);
    virtual TcxCustomEditProperties* GetPropertiesForRecord(TcxCustomGridRecord* ARecord);
    virtual void ApplyBestFit(Integer AWidth);
    virtual Integer CalculateBestFitWidth();
    virtual bool IsFocusedCellPartlyHidden();
    virtual TcxGridTableDataCellViewInfo* GetFocusedCellViewInfo();
    virtual bool IsBeingSized();
    virtual void InitStyle(TcxCustomEditStyle* AStyle, const TcxStyleViewParams& AParams, bool AFocused);
    virtual bool DoCustomDrawCell(TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo);
    virtual void BestFit();
    // The height of a cell in AFont: the editor's height for an empty value.
    virtual Integer GetCellHeight(TcxCanvas* ACanvas, TFont* AFont);
    virtual TcxCustomEditStyle* CreateEditStyle();
    virtual void ResetFlags();

    // --- plain operations -------------------------------------------------------
    TcxCustomGridTableView* GetGridView() const { return FGridView; }
    TcxGridItemDataBinding* GetDataBinding() const { return FDataBinding; }
    TcxCustomDataController* GetDataController() const;
    Integer GetID() const { return FID; }
    // Stores the number and does no more. SetIndex and SetVisibleIndex are the same: they move
    // nothing and tell nobody, so the caller must keep the numbers in step with its lists.
    void SetID(Integer Value) { FID = Value; }
    Integer GetIndex() const { return FIndex; }
    void SetIndex(Integer Value) { FIndex = Value; }
    Integer GetVisibleIndex() const { return FVisibleIndex; }
    void SetVisibleIndex(Integer Value) { FVisibleIndex = Value; }

    AnsiString GetCaption();
    void SetCaption(const AnsiString& Value);
    bool IsCaptionStored();
    bool GetIsCaptionAssigned() const { return FIsCaptionAssigned; }
    AnsiString GetPropertiesClassName() const;
    void SetPropertiesClassName(const AnsiString& Value);
    TcxCustomEditPropertiesClass GetPropertiesClass() const { return FPropertiesClass; }
    void SetPropertiesClass(TcxCustomEditPropertiesClass Value);
    // The active properties, handed the binding's default values first.
    TcxCustomEditProperties* GetProperties();
    // The item's own properties, which need not be those in use; GetActiveProperties returns the
    // ones in use.
    TcxCustomEditProperties* GetOwnProperties() const { return FProperties; }
    void SetProperties(TcxCustomEditProperties* Value);
    // Returns the pointer as it stands, without handing over the binding's defaults as
    // GetProperties does. It starts null.
    TcxCustomEditProperties* GetActiveProperties() const { return FActiveProperties; }
    TcxEditRepositoryItem* GetRepositoryItem() const { return FRepositoryItem; }
    void SetRepositoryItem(TcxEditRepositoryItem* Value);
    void SetVisible(bool Value);
    Integer GetWidth();
    void SetWidth(Integer Value);
    // Depends on the assigned flag and not on the number, so a width that was merely worked out is
    // not stored as if the user had chosen it.
    bool IsWidthStored() const { return FIsWidthAssigned; }
    Integer GetMinWidth();
    void SetMinWidth(Integer Value);
    TAlignment GetHeaderAlignmentHorz() const { return FHeaderAlignmentHorz; }
    void SetHeaderAlignmentHorz(TAlignment Value);
    TcxAlignmentVert GetHeaderAlignmentVert() const { return FHeaderAlignmentVert; }
    void SetHeaderAlignmentVert(TcxAlignmentVert Value);
    // No field of this class holds grouping or sorting, so the values of this method, GetSortOrder
    // and GetSortIndex come from elsewhere. Ask again after a change instead of keeping a copy.
    Integer GetGroupIndex() const;
    void SetGroupIndex(Integer Value);
    TcxDataSortOrder GetSortOrder() const;
    void SetSortOrder(TcxDataSortOrder Value);
    Integer GetSortIndex() const;
    void SetSortIndex(Integer Value);
    bool GetWasVisibleBeforeGrouping() const { return FWasVisibleBeforeGrouping; }
    bool GetFocused();
    void SetFocused(bool Value);
    bool GetEditing();
    void SetEditing(bool Value);
    TcxCustomGridTableItemOptions* GetOptions() const { return FOptions; }
    // Copies into the existing object, so pointers from GetOptions stay good and the caller keeps
    // its own object. FOptions must exist, so this cannot be called before the sub-objects are
    // created. SetStyles works the same way.
    void SetOptions(TcxCustomGridTableItemOptions* Value) { FOptions->Assign(Value); }
    TcxCustomGridTableItemStyles* GetStyles() const { return FStyles; }
    void SetStyles(TcxCustomGridTableItemStyles* Value) { FStyles->Assign(Value); }
    TcxGridGetPropertiesEvent GetOnGetProperties() const { return FOnGetProperties; }
    // This event has a setter, unlike the public event fields below, because a handler affects
    // which view data cells get: with one assigned, GetEditViewData gives out fresh copies.
    void SetOnGetProperties(const TcxGridGetPropertiesEvent& Value);
    bool IsItemDestroying() const { return FDestroying; }
    // There is no check for duplicates: adding a cell twice makes two entries, and GetCellCount
    // counts both. The pointer is kept as given, so a cell must be removed before it is freed.
    void AddCell(TcxGridTableDataCellViewInfo* ACell) { FCells.push_back(ACell); }
    void RemoveCell(TcxGridTableDataCellViewInfo* ACell);
    Integer GetCellCount() const { return static_cast<Integer>(FCells.size()); }

    // The shared edit style of the item's cells: made on first use, counted
    // by its users, freed when the last one lets go.
    TcxCustomEditStyle* AddEditStyleUser();
    // Call it once for each AddEditStyleUser. With two cells the count goes 1, 2 and then 1, 0,
    // and the style is freed at 0; one release too many would take it from a cell still using it.
    void ReleaseEditStyleUser();
    // Does not count the caller as a user, so the pointer is good just while some counted user
    // remains. It is null before the first use.
    TcxCustomEditStyle* GetEditStyle() const { return FEditStyle; }
    Integer GetEditStyleUserCount() const { return FEditStyleUserCount; }
    // The view data a cell lays AProperties out with: the one kept for the
    // active properties, or a fresh one (AIsLocalCopy) with OnGetProperties
    // or other properties. Hand it back with ReleaseEditViewData.
    TcxCustomEditViewData* GetEditViewData(TcxCustomEditProperties* AProperties, bool& AIsLocalCopy);
    // Pass the same flag that GetEditViewData returned. It tells a fresh copy, which belongs to
    // the caller's loan alone, from the kept object, whose loan is merely counted down.
    void ReleaseEditViewData(TcxCustomEditViewData* AViewData, bool AIsLocalCopy);
    bool HasCachedEditViewData() const { return FEditViewData != nullptr; }
    bool IsLoadingInChain();
    // What the in-place editor keeps for this item between activations; the
    // editor makes it, the item frees it.
    TcxCustomEditData*& GetEditDataRef() { return FEditData; }

    // The public events are plain fields, so assigning one runs no code of the item. Whoever
    // changes a handler on a visible view must see to the repaint.
    TcxGridTableDataCellCustomDrawEvent OnCustomDrawCell;
    TcxGridGetDisplayTextEvent OnGetDisplayText;
    TcxGridGetFilterDisplayTextEvent OnGetFilterDisplayText;
    TcxGridGetFilterValuesEvent OnGetFilterValues;
    TNotifyEvent PropertiesEvents;
    TNotifyEvent StylesEvents;

protected:
    // A descendant's constructor calls it: the base constructor could only
    // make the base's options and styles.
    void RecreateSubObjects();

private:
    void RecreateProperties();
    void PropertiesRemoved(TcxCustomEditProperties* AProperties);
    void UpdateActiveProperties();
    void ReleaseDefaultRepositoryItem();
    // The kept view data may still be in the hands of cells, so freeing has to respect
    // FEditViewDataLent and leave a lent object until it comes back.
    void FreeEditViewData();
    // Cells laid out from AProperties let go of them.
    void CellsForgetProperties(TcxCustomEditProperties* AProperties);
    void ReadIsCaptionAssigned(TReader* Reader);
    void WriteIsCaptionAssigned(TWriter* Writer);

    TcxCustomGridTableView* FGridView = nullptr;
    TcxGridItemDataBinding* FDataBinding = nullptr;
    // GetEditDataRef gives out a reference to this pointer, so the editor can fill it in directly;
    // the item still has to free what was put there.
    TcxCustomEditData* FEditData = nullptr;
    Integer FID = 0;
    // -1 until SetIndex is called, so test for it before using the value as a position.
    // FVisibleIndex starts the same way.
    Integer FIndex = -1;
    Integer FVisibleIndex = -1;
    AnsiString FCaption;
    // Kept apart from the text, since an empty FCaption alone cannot tell a caption set to empty
    // from one never set. ReadIsCaptionAssigned and WriteIsCaptionAssigned take it through the
    // stream.
    bool FIsCaptionAssigned = false;
    TcxCustomEditPropertiesClass FPropertiesClass = nullptr;
    TcxCustomEditProperties* FProperties = nullptr;
    TcxEditRepositoryItem* FRepositoryItem = nullptr;
    // Kept apart from FRepositoryItem, which is the one the public property shows; this one has no
    // accessor here.
    TcxEditRepositoryItem* FDefaultRepositoryItem = nullptr;
    // May point to properties that belong to another object, so it must be brought up to date
    // before its source goes away, or it would dangle.
    TcxCustomEditProperties* FActiveProperties = nullptr;
    TcxCustomGridTableItemOptions* FOptions = nullptr;
    TcxCustomGridTableItemStyles* FStyles = nullptr;
    bool FVisible = false;
    Integer FWidth = 0;
    // Needed beside FWidth because a number alone does not show whether somebody chose it;
    // IsWidthStored returns this flag.
    bool FIsWidthAssigned = false;
    Integer FMinWidth = 20;
    TAlignment FHeaderAlignmentHorz = taLeftJustify;
    bool FIsHeaderAlignmentHorzAssigned = false;
    TcxAlignmentVert FHeaderAlignmentVert = vaTop;
    bool FIsHeaderAlignmentVertAssigned = false;
    // Starts true, so an item that has never been grouped counts as having been visible.
    bool FWasVisibleBeforeGrouping = true;
    bool FDestroying = false;
    // The registered cells, not owned. The list lets the item reach cells that hold its properties
    // when those properties are about to go.
    std::vector<TcxGridTableDataCellViewInfo*> FCells;
    TcxCustomEditStyle* FEditStyle = nullptr;
    Integer FEditStyleUserCount = 0;
    TcxCustomEditViewData* FEditViewData = nullptr;
    // Cells holding FEditViewData, and whether it must go when they return it.
    Integer FEditViewDataLent = 0;
    // Example: two cells hold the view data when it goes out of date. It cannot be freed yet, so
    // this flag is set; the returns take the loan count from 2 to 1 to 0, and at 0 the object
    // goes.
    bool FEditViewDataStale = false;
    TcxGridGetPropertiesEvent FOnGetProperties;
};
