// The base of the views that show records and items: the ordered items,
// the grid data controller that holds the records, the options of
// filtering, behaviour, customizing, editing, selection and appearance,
// the navigator's target and the filter builder's source of items. It turns
// the data controller's notifications into changes of the grid's queue and
// stores its filter with the layout.
#pragma once

#include "ui/editors/cxFilterControl.h"
#include "ui/grid/cxCustomGridTableItem.h"
#include "ui/grid/cxCustomGridView.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxNavigator.h"

#include <vector>

// Forward declarations are enough here because the signatures below use these classes only through
// pointers. Code that calls into one of them has to include its own header.
class TcxCustomEdit;
class TcxGridTableCellViewInfo;
class TcxCustomFilterCriteria;
class TcxFilterCriteria;
class TcxNavigatorControlButtons;

enum TcxGridTableFilterVisible { fvNever, fvNonEmpty, fvAlways };
// The enumerators are repeated by hand, here and after the two enums below, so a value added to an
// enum must be added to its list as well.
K_ENUM_INFO(TcxGridTableFilterVisible, fvNever, fvNonEmpty, fvAlways)
enum TcxGridDragFocusing { dfNone, dfDragOver, dfDragDrop };
K_ENUM_INFO(TcxGridDragFocusing, dfNone, dfDragOver, dfDragDrop)
enum TcxGridShowEditButtons { gsebNever, gsebForFocusedRecord, gsebAlways };
K_ENUM_INFO(TcxGridShowEditButtons, gsebNever, gsebForFocusedRecord, gsebAlways)


using TcxGridCanSelectRecordEvent =
    TMethodPtr<void(TcxCustomGridTableView* Sender, TcxCustomGridRecord* ARecord, bool& AAllow)>;
using TcxGridCellClickEvent =
    TMethodPtr<void(TcxCustomGridTableView* Sender, TcxGridTableDataCellViewInfo* ACellViewInfo,
                    TMouseButton AButton, TShiftState AShift, bool& AHandled)>;
using TcxGridEditingEvent =
    TMethodPtr<void(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* AItem, bool& AAllow)>;
using TcxGridCustomTableItemEvent = TMethodPtr<void(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* AItem)>;
using TcxGridFocusedItemChangedEvent = TMethodPtr<void(
    TcxCustomGridTableView* Sender, TcxCustomGridTableItem* APrevFocusedItem, TcxCustomGridTableItem* AFocusedItem)>;
using TcxGridFocusedRecordChangedEvent =
    TMethodPtr<void(TcxCustomGridTableView* Sender, TcxCustomGridRecord* APrevFocusedRecord,
                    TcxCustomGridRecord* AFocusedRecord, bool ANewItemRecordFocusingChanged)>;
using TcxGridInitEditEvent =
    TMethodPtr<void(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit)>;
using TcxGridCustomTableViewEvent = TMethodPtr<void(TcxCustomGridTableView* Sender)>;

// --- option objects ----------------------------------------------------------

class TcxCustomGridTableFiltering : public TcxCustomGridOptions {
    // Options in this class are private fields with inline getters, while the setters are defined
    // out of line. A write from outside the class therefore has to pass through a setter, which
    // leaves one place for reacting to a change.
    K_CLASS(TcxCustomGridTableFiltering, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
    // The parameter is the general TPersistent, so the real class of the source is known only at
    // run time and has to be tested before option fields are read from it.
    void Assign(TPersistent* Source) override;
    // The one-item dialog for AItem, or the builder for nil.
    void RunCustomizeDialog(TcxCustomGridTableItem* AItem = nullptr);
    // A drop-down count limited to MaxDropDownCount (0: no limit).
    Integer GetDropDownCount(Integer ACount) const;
    bool GetCustomizeDialog() const { return FCustomizeDialog; }
    void SetCustomizeDialog(bool Value);
    Integer GetDropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(Integer Value);
    Integer GetMaxDropDownCount() const { return FMaxDropDownCount; }
    void SetMaxDropDownCount(Integer Value);
    TcxGridTableFilterVisible GetVisible() const { return FVisible; }
    void SetVisible(TcxGridTableFilterVisible Value);

private:
    bool FCustomizeDialog = true;
    Integer FDropDownWidth = 0;
    // With this default, the rule of GetDropDownCount brings a list of 40 values down to 15 rows
    // and leaves a list of 10 at 10. Setting the limit to 0 would leave the 40 as it is.
    Integer FMaxDropDownCount = 15;
    // The default is the middle enumerator, not the one with the value 0, so a zeroed variable
    // would mean fvNever and not the default.
    TcxGridTableFilterVisible FVisible = fvNonEmpty;
};

class TcxCustomGridTableOptionsBehavior : public TcxCustomGridOptions {
    K_CLASS(TcxCustomGridTableOptionsBehavior, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
    // Static, because it describes the class and not one object; it has no instance whose fields
    // it could read.
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
// One list drives both the accessors and the fields: it is expanded with K_DECLARE in the public
// part and with K_FIELD in the private part. A new entry yields a getter, a setter declaration and
// an initialised field, but the setter's body still has to be supplied. Unlike the two helper
// macros, the list is not undefined afterwards, so it can be expanded again by code that includes
// this header.
#define K_TABLE_BEHAVIOR_BOOLS(X)                                                                              \
    X(AlwaysShowEditor, false) X(CellHints, false) X(DragHighlighting, true) X(DragOpening, true)               \
    X(DragScrolling, true) X(GoToNextCellOnEnter, false) X(ImmediateEditor, true) X(NavigatorHints, false)     \
    X(FocusFirstCellOnNewRecord, false) X(FocusCellOnCycle, false) X(PullFocusing, false)
// X(CellHints, false) becomes GetCellHints, which returns FCellHints, and the declaration
// SetCellHints(bool Value). Default is unused in this expansion but must stay as a parameter,
// because the list passes two arguments for each entry.
#define K_DECLARE(Name, Default)                                                                               \
    bool Get##Name() const { return F##Name; }                                                                 \
    void Set##Name(bool Value);
    // The getters name fields that are declared further down. That compiles because the bodies of
    // member functions are treated as if they stood after the complete class.
    K_TABLE_BEHAVIOR_BOOLS(K_DECLARE)
#undef K_DECLARE
    TcxGridDragFocusing GetDragFocusing() const { return FDragFocusing; }
    // DragFocusing is an enum, so it cannot join the list above, which makes bool members only.
    void SetDragFocusing(TcxGridDragFocusing Value);
    bool GetFocusCellOnTab() const { return FFocusCellOnTab; }
    void SetFocusCellOnTab(bool Value);
    bool GetIncSearch() const { return FIncSearch; }
    void SetIncSearch(bool Value);
    TcxCustomGridTableItem* GetIncSearchItem() const { return FIncSearchItem; }
    void SetIncSearchItem(TcxCustomGridTableItem* Value);
    Integer GetBestFitMaxRecordCount() const { return FBestFitMaxRecordCount; }
    void SetBestFitMaxRecordCount(Integer Value);

private:
// X(DragOpening, true) becomes the field FDragOpening initialised to true. The semicolon is part
// of the macro, so the expansion below needs none.
#define K_FIELD(Name, Default) bool F##Name = Default;
    K_TABLE_BEHAVIOR_BOOLS(K_FIELD)
#undef K_FIELD
    TcxGridDragFocusing FDragFocusing = dfNone;
    bool FFocusCellOnTab = false;
    bool FIncSearch = false;
    // A plain pointer that does not keep the item alive. When the item is destroyed, this must be
    // reset or later uses would follow a dangling pointer; null means that no item is set.
    TcxCustomGridTableItem* FIncSearchItem = nullptr;
    Integer FBestFitMaxRecordCount = 0;
};

class TcxCustomGridTableOptionsCustomize : public TcxCustomGridOptions {
    K_CLASS(TcxCustomGridTableOptionsCustomize, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
    void Assign(TPersistent* Source) override;
    bool GetItemGrouping() const { return FItemGrouping; }
    void SetItemGrouping(bool Value);
    bool GetItemMoving() const { return FItemMoving; }
    void SetItemMoving(bool Value);
    bool GetItemSorting() const { return FItemSorting; }
    void SetItemSorting(bool Value);

protected:
    // These fields are protected, where the other option classes here keep theirs private. A
    // derived class can write them directly, and then the setters do not run.
    bool FItemGrouping = true;
    bool FItemMoving = true;
    bool FItemSorting = true;
};

class TcxCustomGridTableOptionsData : public TcxCustomGridOptions {
    K_CLASS(TcxCustomGridTableOptionsData, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    bool GetAppending() const { return FAppending; }
    void SetAppending(bool Value);
    bool GetCancelOnExit() const { return FCancelOnExit; }
    void SetCancelOnExit(bool Value);
    bool GetDeleting() const { return FDeleting; }
    void SetDeleting(bool Value);
    bool GetDeletingConfirmation() const { return FDeletingConfirmation; }
    void SetDeletingConfirmation(bool Value);
    bool GetEditing() const { return FEditing; }
    void SetEditing(bool Value);
    bool GetInserting() const { return FInserting; }
    void SetInserting(bool Value);

private:
    // Appending is the one switch of this group that starts off; inserting, editing and deleting
    // are allowed by default, and deleting starts with its confirmation on.
    bool FAppending = false;
    bool FCancelOnExit = true;
    bool FDeleting = true;
    bool FDeletingConfirmation = true;
    bool FEditing = true;
    bool FInserting = true;
};

class TcxCustomGridTableOptionsSelection : public TcxCustomGridOptionsSelection {
    K_CLASS(TcxCustomGridTableOptionsSelection, TcxCustomGridOptionsSelection)
public:
    using TcxCustomGridOptionsSelection::TcxCustomGridOptionsSelection;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    bool GetCellSelect() const { return FCellSelect; }
    void SetCellSelect(bool Value);
    bool GetHideFocusRect() const { return FHideFocusRect; }
    void SetHideFocusRect(bool Value);
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    bool GetInvertSelect() const { return FInvertSelect; }
    void SetInvertSelect(bool Value);
    // MultiSelect has no field among those below, so both accessors have to reach a value kept
    // elsewhere. A copy of it added here could get out of step with that value.
    bool GetMultiSelect() const;
    void SetMultiSelect(bool Value);
    bool GetUnselectFocusedRecordOnExit() const { return FUnselectFocusedRecordOnExit; }
    void SetUnselectFocusedRecordOnExit(bool Value);

private:
    bool FCellSelect = true;
    bool FHideFocusRect = true;
    bool FHideSelection = false;
    bool FInvertSelect = true;
    bool FUnselectFocusedRecordOnExit = true;
};

class TcxCustomGridTableOptionsView : public TcxCustomGridOptionsView {
    K_CLASS(TcxCustomGridTableOptionsView, TcxCustomGridOptionsView)
public:
    using TcxCustomGridOptionsView::TcxCustomGridOptionsView;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    bool GetCellEndEllipsis() const { return FCellEndEllipsis; }
    void SetCellEndEllipsis(bool Value);
    bool GetNavigator() const { return FNavigator; }
    void SetNavigator(bool Value);
    Integer GetNavigatorOffset() const { return FNavigatorOffset; }
    void SetNavigatorOffset(Integer Value);
    TcxGridShowEditButtons GetShowEditButtons() const { return FShowEditButtons; }
    void SetShowEditButtons(TcxGridShowEditButtons Value);
    bool GetCellAutoHeight() const { return FCellAutoHeight; }
    void SetCellAutoHeight(bool Value);
    Integer GetCellTextMaxLineCount() const { return FCellTextMaxLineCount; }
    void SetCellTextMaxLineCount(Integer Value);
    bool GetItemCaptionAutoHeight() const { return FItemCaptionAutoHeight; }
    void SetItemCaptionAutoHeight(bool Value);
    bool GetItemCaptionEndEllipsis() const { return FItemCaptionEndEllipsis; }
    void SetItemCaptionEndEllipsis(bool Value);

protected:
    // What a change of the header automatic height asks of the view.
    virtual void ItemCaptionAutoHeightChanged();

private:
    // The switches of this group all start off and the edit buttons start at gsebNever, so a new
    // view shows these extras only after they are asked for.
    bool FCellEndEllipsis = false;
    bool FNavigator = false;
    Integer FNavigatorOffset = 50;
    TcxGridShowEditButtons FShowEditButtons = gsebNever;
    bool FCellAutoHeight = false;
    Integer FCellTextMaxLineCount = 0;
    bool FItemCaptionAutoHeight = false;
    bool FItemCaptionEndEllipsis = false;
};

class TcxCustomGridTableViewStyles : public TcxCustomGridViewStyles {
    K_CLASS(TcxCustomGridTableViewStyles, TcxCustomGridViewStyles)
public:
    // The numbers select a style in the indexed calls of this class, so they must stay distinct.
    // The highest is 6, so a derived class that adds styles has to start at 7 or later to avoid a
    // clash.
    static constexpr Integer vsContent = 1, vsContentEven = 2, vsContentOdd = 3, vsInactive = 4, vsIncSearch = 5,
                             vsSelection = 6;
    using TcxCustomGridViewStyles::TcxCustomGridViewStyles;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    // AData is an untyped object whose meaning depends on Index. Code that reads it has to settle
    // its real class first and cope with it being absent.
    void GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) override;
    // The content parameters of a record's cell of an item.
    virtual void GetContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                  TcxStyleViewParams& AParams);
    // The parameters a record's own background takes.
    virtual void GetRecordContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                        TcxStyleViewParams& AParams) {
        // By default a record's background follows the cell content. As the call is virtual, an
        // override of GetContentParams changes the background too, unless the derived class also
        // overrides this method.
        GetContentParams(ARecord, AItem, AParams);
    }
    // The parameters of AItem's cell in ARecord: Selection or Inactive when
    // the cell is drawn selected (by ACell's own state when
    // AUseViewInfoSelected), else the item's content.
    void GetDataCellParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                           TcxGridTableCellViewInfo* ACell, bool AUseViewInfoSelected, TcxStyleViewParams& AParams);
    // A public member that is assigned directly, so no setter runs when a handler is attached and
    // the view is not told to redraw by the assignment.
    TcxGridGetCellStyleEvent OnGetContentStyle;

private:
    // The defaults of Selection and Inactive: the cell's own content
    // parameters when the cell is known.
    void GetSelectedCellDefaults(TObject* AData, TcxStyleViewParams& AParams);
};

class TcxCustomGridTableBackgroundBitmaps : public TcxCustomGridBackgroundBitmaps {
    K_CLASS(TcxCustomGridTableBackgroundBitmaps, TcxCustomGridBackgroundBitmaps)
public:
    // This number belongs to the bitmaps and is counted apart from the vs constants of the styles.
    // That vsContent is 1 as well does not make the two series interchangeable.
    static constexpr Integer bbContent = 1;
    using TcxCustomGridBackgroundBitmaps::TcxCustomGridBackgroundBitmaps;
    // Needed because bitmaps and styles are numbered separately: a bitmap index must be translated
    // before it can be used as a style index.
    Integer GetBitmapStyleIndex(Integer AIndex) override;
    TBitmap* GetContent() { return GetValue(bbContent); }
    void SetContent(TBitmap* Value) { SetValue(bbContent, Value); }
};

// --- the view ----------------------------------------------------------------

class TcxCustomGridTableView : public TcxCustomGridView, public IcxNavigator, public IcxFilterControl {
    // The view is a grid view and also implements the interfaces a navigator and a filter control
    // work with. Those two controls can therefore talk to it without knowing its class, and a
    // change to either interface has to be followed here.
    K_CLASS(TcxCustomGridTableView, TcxCustomGridView)
public:
    // Explicit, so that a TComponent pointer is not silently converted into a new view where a
    // view is expected.
    explicit TcxCustomGridTableView(TComponent* AOwner = nullptr);
    ~TcxCustomGridTableView() override;
    // In the VCL scheme this runs before the destructors, while virtual calls still reach the
    // derived class. Work that relies on overrides belongs here, since in a C++ destructor such
    // calls no longer get to the derived versions.
    void BeforeDestruction() override;
    void GetFakeComponentLinks(TList* AList) override;
    static void Published(TPublisher& P);
    // The call passes this with the type of the table view, so the interfaces added at this level
    // can be found. A derived view that adds an interface needs its own override.
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // The view is not reference counted: both calls return -1 and change nothing. Holding one of
    // its interfaces does not keep it alive, and releasing the last one does not destroy it, so a
    // holder must drop its pointer before the view goes.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void SetName(const TComponentName& NewName) override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, Integer Order) override;

    // IcxNavigator
    bool CanDelete() override;
    bool CanEdit() override;
    bool CanInsert() override;
    bool IsBof() override;
    bool IsBookmarkAvailable() override;
    bool IsEditing() override;
    bool IsEof() override;
    void ClearBookmark() override;
    void DoAction(int AButtonIndex) override;
    TcxNavigatorControlNotifier* GetNotifier() override { return FNavigatorNotifier; }
    // The view reports itself as active at all times; what a button may do is decided by the other
    // queries, such as CanEdit and IsEof.
    bool IsActive() override { return true; }
    // IcxFilterControl
    void ItemCaption(Integer Index, AnsiString& Caption) override;
    // The filter control counts the filterable items only, so the Index it passes to the other
    // methods is a position in that list and not in FItems. With 8 items of which 5 can be
    // filtered, the valid indexes are 0 to 4.
    Integer ItemCount() override { return static_cast<Integer>(FFilterableItems.size()); }
    TcxFilterCriteria* FilterCriteria() override;
    // The item's identifier, which the filter control keeps as the link.
    TObject* ItemLink(Integer Index) override;
    // There is no field name to give at this level. The string is cleared so that the caller does
    // not go on with whatever it held before.
    void ItemFieldName(Integer, AnsiString& Name) override { Name.clear(); }
    TcxCustomEditProperties* ItemProperties(Integer Index) override;
    TcxValueTypeClass ItemValueType(Integer Index) override;

    // Overrides of the view base.
    void CreateHandlers() override;
    // Counterpart of CreateHandlers; whatever an override adds there has to be released here.
    void DestroyHandlers() override;
    void CreateOptions() override;
    // Counterpart of CreateOptions. The option getters return their pointers unchecked, so nothing
    // may use an option once it has been destroyed.
    void DestroyOptions() override;
    bool GetSiteTabStop() override;
    void NotifyChange(TcxGridLevel* AChildLevel, Integer AOldCount, Integer ANewCount) override;
    bool IsFocused() override;
    void CheckFocus() override;
    bool IsDetailShown(TcxCustomGridView* ADetailView) override;
    void RequestSizeChange() override;
    void DataControllerNotify(TObject* AInfo) override;
    void ItemsNotify() override;
    void DoAssign(TcxCustomGridView* ASource) override;
    // Storing works by name through this method and the two below. A name added to this list also
    // needs handling in GetStoredPropertyValue and SetStoredPropertyValue, or the value will not
    // survive a save and a load.
    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;
    TObject* CreateStoredChild(const AnsiString& AObjectName, const AnsiString& AClassName) override;
    void GetStoredChildren(TStringList* AChildren) override;
    // From here to GetStylesClass the view names classes instead of creating objects, so a derived
    // view replaces a part by overriding one function.
    TcxCustomDataControllerClass GetDataControllerClass() override;
    TcxGridViewHandlerClass GetControllerClass() override;
    TcxGridViewHandlerClass GetPainterClass() override;
    TcxGridViewHandlerClass GetViewDataClass() override;
    TcxGridViewHandlerClass GetViewInfoCacheClass() override;
    TcxGridViewHandlerClass GetViewInfoClass() override;
    TcxCustomGridOptionsClass GetBackgroundBitmapsClass() override;
    TcxCustomGridOptionsClass GetOptionsSelectionClass() override;
    TcxCustomGridOptionsClass GetOptionsViewClass() override;
    TcxInterfacedPersistentClass GetStylesClass() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual bool CanViewInfoAccept();
    // The declaration order of these virtual functions matters: common C++ compilers number the
    // slots in this order, so one inserted in the middle moves those after it, and code built
    // against the old order would call the wrong function. It takes a record index, while
    // OnCanSelectRecord hands over a record object.
    virtual bool DoCanSelectRecord(Integer ARecordIndex);
    virtual bool MakeItemCurrent(Integer AItemIndex);
    virtual Integer GetFirstDetailLevelIndex();
    virtual bool CanRecordAutoHeight();
    virtual void ScrollRecords(Integer ARecordDelta, Integer ADX, Integer ADY);
    // The open editor's value goes into the record, or the record's into the editor.
    virtual void UpdateEditValue();
    void ReloadEditValue();
    virtual void AddItem(TcxCustomGridTableItem* AItem);
    virtual void RemoveItem(TcxCustomGridTableItem* AItem);
    virtual void ChangeItemIndex(TcxCustomGridTableItem* AItem, Integer AIndex);
    virtual void ItemVisibilityChanged(TcxCustomGridTableItem* AItem, bool AVisible);
    virtual void RebuildVisibleItems();
    // The base names no item class. A view that is to create items has to override this, as null
    // gives nothing to instantiate.
    virtual const TComponentMeta* GetItemClass() { return nullptr; }
    virtual TcxGridItemDataBindingClass GetItemDataBindingClass();
    virtual void DataChanged();
    virtual void LayoutChangedByData();
    virtual bool DoCellClick(TcxGridTableDataCellViewInfo* ACellViewInfo, TMouseButton AButton, TShiftState AShift);
    virtual bool DoEditing(TcxCustomGridTableItem* AItem);
    // AText is passed by reference, so an override can adjust the text it receives or replace it
    // in place.
    virtual void DoGetDisplayText(TcxCustomGridRecord* ARecord, Integer AItemIndex, AnsiString& AText);
    virtual void DoTopRecordIndexChanged();
    virtual void DoFocusedItemChanged(TcxCustomGridTableItem* APrevFocusedItem, TcxCustomGridTableItem* AFocusedItem);
    // Both records are given as indexes, whereas OnFocusedRecordChanged takes record objects; the
    // indexes have to be turned into records before the event can be raised.
    virtual void FocusedRecordChanged(Integer APrevFocusedRecordIndex, Integer AFocusedRecordIndex,
                                      bool ANewItemRecordFocusingChanged);
    virtual void ItemPropertiesChanged(TcxCustomGridTableItem* AItem);
    virtual void RecordChanged(Integer ARecordIndex);
    virtual void RecordCountChanged();
    virtual void SearchChanged();
    virtual void SelectionChanged(TObject* AInfo);
    virtual bool DrawSelected(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                              TcxCustomGridCellViewInfo* ACellViewInfo, bool AUseViewInfoSelected);
    virtual bool DrawFocused(TcxCustomGridRecord* ARecord);
    virtual bool DrawRecordFocused(TcxCustomGridRecord* ARecord);
    virtual bool DrawRecordSelected(TcxCustomGridRecord* ARecord);
    virtual bool DoCustomDrawCell(TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo);
    virtual void DoEditChanged(TcxCustomGridTableItem* AItem);
    virtual void DoEditValueChanged(TcxCustomGridTableItem* AItem);
    virtual void DoInitEdit(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit);
    virtual TcxCustomGridOptionsClass GetFilteringClass();
    virtual TcxCustomGridOptionsClass GetOptionsBehaviorClass();
    virtual TcxCustomGridOptionsClass GetOptionsCustomizeClass();
    virtual TcxCustomGridOptionsClass GetOptionsDataClass();
    // Summaries are opt-in: the two class functions return null and HasSummaries returns false. A
    // view that supports them should override all three together, so that a true answer never
    // meets a null class.
    virtual TCollectionItemClass GetSummaryGroupItemLinkClass() { return nullptr; }
    virtual TCollectionItemClass GetSummaryItemClass() { return nullptr; }
    virtual bool HasSummaries() { return false; }

    // --- items ------------------------------------------------------------------
    Integer GetItemCount() const { return static_cast<Integer>(FItems.size()); }
    TcxCustomGridTableItem* GetItem(Integer AIndex) const;
    Integer GetVisibleItemCount() const { return static_cast<Integer>(FVisibleItems.size()); }
    // The index counts visible items only. With items A, B and C of which B is hidden, index 1 is
    // B for GetItem but C here, so indexes of the two lists must not be mixed.
    TcxCustomGridTableItem* GetVisibleItem(Integer AIndex) const;
    Integer GetFilterableItemCount() const { return static_cast<Integer>(FFilterableItems.size()); }
    TcxCustomGridTableItem* GetFilterableItem(Integer AIndex) const;
    // The filterable items are a separate list and not a test made on each access, so this has to
    // run again after a change in which items can be filtered.
    void RebuildFilterableItems();
    TcxCustomGridTableItem* FindItemByID(Integer AID) const;
    TcxCustomGridTableItem* FindItemByName(const AnsiString& AName) const;
    TcxCustomGridTableItem* CreateItem();
    void ClearItems();
    // Reads the counter without advancing it, so two calls in a row give the same number.
    // Reserving an identifier takes a separate step.
    Integer GetNextID() const { return FNextID; }

    // --- parts --------------------------------------------------------------------
    // A data-set-bound view's controller is no TcxGridDataController; both
    // answer the grid's own questions through the services interface.
    TcxCustomDataController* GetDataController() const;
    IcxGridDataControllerServices* GetDataControllerServices() const;
    // The return type is a promise about GetControllerClass: an override there must name a class
    // derived from this one. The same holds for the view data, view info and cache getters below
    // and their class functions.
    TcxCustomGridTableController* GetController() const;
    TcxCustomGridTableViewData* GetViewData() const;
    TcxCustomGridTableViewInfo* GetViewInfo() const;
    TcxCustomGridTableViewInfoCache* GetViewInfoCache() const;
    TcxCustomGridRecord* GetMasterRecord();
    void MakeMasterRecordVisible();
    TcxCustomGridTableFiltering* GetFiltering() const { return FFiltering; }
    TcxCustomGridTableOptionsBehavior* GetOptionsBehavior() const { return FOptionsBehavior; }
    TcxCustomGridTableOptionsCustomize* GetOptionsCustomize() const { return FOptionsCustomize; }
    TcxCustomGridTableOptionsData* GetOptionsData() const { return FOptionsData; }
    // This getter and the three after it have no pointer among the fields below, unlike Filtering
    // or OptionsData. Their types have to agree with the class functions overridden above.
    TcxCustomGridTableOptionsSelection* GetOptionsSelection() const;
    TcxCustomGridTableOptionsView* GetOptionsView() const;
    TcxCustomGridTableViewStyles* GetStyles() const;
    TcxCustomGridTableBackgroundBitmaps* GetBackgroundBitmaps() const;
    TcxNavigatorControlButtons* GetNavigatorButtons() const { return FNavigatorButtons; }
    void SetNavigatorButtons(TcxNavigatorControlButtons* Value);
    // Accepts the general controller class, in line with GetDataController, so callers cannot
    // count on a TcxGridDataController here.
    void SetDataController(TcxCustomDataController* Value);
    void RefreshNavigators();
    // The cell-click in progress flag of the data cells.
    bool GetIsCellClickInProgress() const { return FCellClickInProgress; }
    // A plain flag and not a counter: clearing it in a nested click also ends the state for the
    // outer one. Code that sets it must clear it on every way out, exceptions included, or the
    // view stays marked as being clicked.
    void SetIsCellClickInProgress(bool Value) { FCellClickInProgress = Value; }

    // The answer comes back through AAllow, which is a reference. The caller must give it a
    // starting value, since a handler may return without touching it; the same goes for AHandled
    // of OnCellClick and AAllow of OnEditing.
    TcxGridCanSelectRecordEvent OnCanSelectRecord;
    TcxGridCellClickEvent OnCellClick;
    TcxGridTableDataCellCustomDrawEvent OnCustomDrawCell;
    TcxGridEditingEvent OnEditing;
    TcxGridCustomTableItemEvent OnEditChanged;
    TcxGridCustomTableItemEvent OnEditValueChanged;
    TcxGridFocusedItemChangedEvent OnFocusedItemChanged;
    TcxGridFocusedRecordChangedEvent OnFocusedRecordChanged;
    TcxGridInitEditEvent OnInitEdit;
    TcxGridCustomTableViewEvent OnSelectionChanged;
    // This event and the next use the general TNotifyEvent, so a handler has to cast the sender to
    // get at the view, while the events above pass it already typed.
    TNotifyEvent OnTopRecordIndexChanged;
    TNotifyEvent OnFilterControlDialogShow;

private:
    void RenumberItems();
    void ReadFilterStream(const AnsiString& AText);

    // The three lists hold plain pointers, and one item can stand in all of them. An item that is
    // destroyed must leave each list it is in, or the list keeps a dangling pointer.
    std::vector<TcxCustomGridTableItem*> FItems;
    std::vector<TcxCustomGridTableItem*> FVisibleItems;
    std::vector<TcxCustomGridTableItem*> FFilterableItems;
    // Kept apart from the size of FItems, so an item's identifier need not match its position or
    // the number of items.
    Integer FNextID = 0;
    TcxNavigatorControlNotifier* FNavigatorNotifier = nullptr;
    TcxNavigatorControlButtons* FNavigatorButtons = nullptr;
    // This pointer and the three after it start as null and are handed out unchecked, so code that
    // can run during construction or destruction must test them.
    TcxCustomGridTableFiltering* FFiltering = nullptr;
    TcxCustomGridTableOptionsBehavior* FOptionsBehavior = nullptr;
    TcxCustomGridTableOptionsCustomize* FOptionsCustomize = nullptr;
    TcxCustomGridTableOptionsData* FOptionsData = nullptr;
    bool FCellClickInProgress = false;
    bool FItemsDestroying = false;
};
