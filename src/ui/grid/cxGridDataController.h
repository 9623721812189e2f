// The data controller of a table view: the data engine's unbound controller
// that asks its view about the items it holds (identifiers, captions,
// display texts, value sources), about record selection and detail levels.
// Each item reaches its column of values through a data binding, which also
// gives the item's editor properties their default values.
#pragma once

#include "platform/rtl/Interfaces.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxData.h"
#include "ui/data/cxFilter.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/grid/Forward.h"

// Used below only through pointers, so these declarations are enough and the full headers stay out
// of this one.
class TcxCustomGridTableItem;
class TcxCustomGridTableView;
class TcxEditRepositoryItem;
class TcxDataFilterValueList;
class TcxFilterCriteriaItem;
class TcxFilterCriteriaItemList;
class TStrings;

K_ENUM_INFO(TcxDataControllerOption, dcoAnsiSort, dcoCaseInsensitive, dcoAssignGroupingValues,
            dcoAssignMasterDetailKeys, dcoSaveExpanding, dcoSortByDisplayText, dcoFocusTopRowAfterSorting,
            dcoGroupsAlwaysExpanded)

class TcxGridItemDataBinding;
// Describes a binding class that can be chosen at run time. Creating through it takes the item as
// its argument, so each binding class needs a constructor with that one parameter.
struct TcxGridItemDataBindingMeta : TCreateMeta<TcxGridItemDataBinding, TcxCustomGridTableItem*> {
    using TCreateMeta::TCreateMeta;
};
using TcxGridItemDataBindingClass = const TcxGridItemDataBindingMeta*;

// What a grid view asks of its data controller; the data-set-bound
// controller answers the grid-mode questions, this one leaves them inert.
class IcxGridDataControllerServices : public virtual IInterface {
    K_INTERFACE(IcxGridDataControllerServices, "{FEEE7E69-BD54-4B5D-BA0B-B6116B69C0CC}")
    virtual void UpdateGridModeBufferCount() = 0;
    // False means that the controller did not take the request, so the caller has to do the
    // scrolling itself; ScrollByPage and SetScrollPosition answer in the same way.
    virtual bool ScrollByRecord(bool AForward) = 0;
    virtual bool ScrollByPage(bool AForward) = 0;
    virtual TcxGridItemDataBindingClass GetItemDataBindingClass() = 0;
    // Read by the constructor of TcxGridItemDataBinding, so the controller has to answer it before
    // its first item is bound.
    virtual TcxInterfacedPersistentClass GetItemDefaultValuesProviderClass() = 0;
    virtual bool IsFirstRecordFocused() = 0;
    virtual bool IsLastRecordFocused() = 0;
    // Returns false for a name the controller does not keep, and then AValue means nothing.
    virtual bool GetStoredFilterValue(const AnsiString& AName, Variant& AValue) = 0;
    // Counted from 0, or -1 when the controller does not determine the position.
    virtual Integer GetScrollPosition() = 0;
    // The length of the scroll range rather than the plain number of records, or -1 when the
    // controller does not determine it.
    virtual Integer GetScrollRecordCount() = 0;
    virtual bool SetStoredFilterValue(const AnsiString& AName, const Variant& AValue) = 0;
    virtual bool SetScrollPosition(Integer APosition) = 0;
};

// The way from an engine controller back to its grid. Code that holds only a
// TcxCustomDataController, such as a summary item, casts to this interface and gets null if the
// controller is not a grid's.
class IcxGridOwnedDataController : public virtual IInterface {
    K_INTERFACE(IcxGridOwnedDataController, "{B9ABDC6B-1A4A-4F11-A629-09B6FB9FB4BA}")
    virtual void GetFakeComponentLinks(TList* AList) = 0;
    // Returns the general view type, so a caller that needs a table view has to cast and check the
    // result.
    virtual TcxCustomGridView* GetGridView() = 0;
};

// What both grid data controllers (the plain one and the data-set-bound one)
// answer the data engine about their view; TBase is the engine's controller
// each builds on. The bodies are in cxGridDataControllerAnswers.h, made once
// for each base.
template <class TBase>
class TcxGridDataControllerAnswers : public TBase,
                                    public IcxGridDataControllerServices,
                                    public IcxGridOwnedDataController {
public:
    explicit TcxGridDataControllerAnswers(TComponent* AOwner) : TBase(AOwner) {}
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // References are not counted: releasing an interface never frees the controller, so a held
    // interface must not outlive it.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    // IcxGridDataControllerServices
    void UpdateGridModeBufferCount() override {}
    // From here on, the inert answers for a controller that leaves scrolling to the view: false
    // for a request, -1 for a position or count. TcxGridDBDataController overrides them and falls
    // back to the same values when its data set does not drive the scrolling.
    bool ScrollByRecord(bool) override { return false; }
    bool ScrollByPage(bool) override { return false; }
    // This class and the provider class below have to fit together, since the provider casts its
    // owner to its own kind of binding without a check. The data set controller therefore
    // overrides both.
    TcxGridItemDataBindingClass GetItemDataBindingClass() override;
    TcxInterfacedPersistentClass GetItemDefaultValuesProviderClass() override;
    bool IsFirstRecordFocused() override;
    bool IsLastRecordFocused() override;
    // No filter setting of its own is stored here, so each name is refused.
    bool GetStoredFilterValue(const AnsiString&, Variant&) override { return false; }
    Integer GetScrollPosition() override { return -1; }
    Integer GetScrollRecordCount() override { return -1; }
    bool SetStoredFilterValue(const AnsiString&, const Variant&) override { return false; }
    bool SetScrollPosition(Integer) override { return false; }
    // IcxGridOwnedDataController
    void GetFakeComponentLinks(TList*) override {}
    TcxCustomGridView* GetGridView() override;

    // The engine's questions, answered by the view.
    bool CanSelectRecord(Integer ARecordIndex) override;
    Integer GetDefaultActiveRelationIndex() override;
    Integer GetItemID(TObject* AItem) override;
    TCollectionItemClass GetSummaryItemClass() override;
    TCollectionItemClass GetSummaryGroupItemLinkClass() override;
    void DoValueTypeClassChanged(Integer AItemIndex) override;
    // The engine knows items as plain objects and by index; the view supplies the object behind an
    // index.
    TObject* GetItem(Integer AIndex) override;
    AnsiString GetDisplayText(Integer ARecordIndex, Integer AItemIndex) override;
    void FocusControl(Integer AItemIndex, bool& ADone) override;
    Integer GetItemValueSource(Integer AItemIndex) override;
    void UpdateData() override;
    TObject* CreateDetailLinkObject(TcxCustomDataRelation* ARelation, Integer ARecordIndex) override;
    TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* ALinkObject) override;
    AnsiString GetFilterItemFieldCaption(TObject* AItem) override;
    bool GetItemSortByDisplayText(Integer AItemIndex, bool ADefault) override;

    // Can be null, so test it before use unless an earlier call has already shown that a view
    // exists.
    TcxCustomGridTableView* GetTableView() const;
};

// The controller of a view without a data set. It takes the shared answers unchanged and adds only
// the published properties.
class TcxGridDataController : public TcxGridDataControllerAnswers<TcxDataController> {
    K_CLASS(TcxGridDataController, TcxDataController)
public:
    explicit TcxGridDataController(TComponent* AOwner);
    static void Published(TPublisher& P);
    // Repeated in the derived class so that QueryInterfaceOf receives this with its own type.
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
};

// Links one grid item to its column in the controller. Name, type and filter state are looked up
// on each call, so they follow the item when its index changes; only the data value, the item and
// the provider are held here. Derived bindings override the virtual defaults below.
class TcxGridItemDataBinding : public TPersistent {
public:
    using MetaType = TcxGridItemDataBindingMeta;
    K_CLASS(TcxGridItemDataBinding, TPersistent)
public:
    explicit TcxGridItemDataBinding(TcxCustomGridTableItem* AItem);
    ~TcxGridItemDataBinding() override;
    void Assign(TPersistent* Source) override;

    // Does nothing here; the data set binding uses it to give its provider the current field.
    virtual void DataChanged() {}
    // An unbound column has no source for a name, so its default caption is empty.
    virtual void GetDefaultCaption(AnsiString& ACaption) { ACaption.clear(); }
    virtual TcxEditRepositoryItem* GetDefaultRepositoryItem();
    // The same 64 from which the data set binding starts when it cannot measure a field.
    virtual Integer GetDefaultWidth() { return 64; }

    TcxCustomGridTableItem* GetItem() const { return FItem; }
    TcxCustomGridTableView* GetGridView() const;
    TcxCustomDataController* GetDataController() const;
    TcxValueTypeClass GetValueTypeClass() const;
    void SetValueTypeClass(TcxValueTypeClass Value);
    bool GetFiltered() const;
    // Passing true has no effect; a condition is added with AddToFilter.
    void SetFiltered(bool Value);
    TcxFilterCriteriaItem* AddToFilter(TcxFilterCriteriaItemList* AParent, TcxFilterOperatorKind AOperatorKind,
                                       const Variant& AValue, AnsiString ADisplayText, bool AReplaceExisting);
    // The objects added to AStrings point into AValueList, which therefore has to stay alive and
    // unchanged while they are used.
    void GetFilterValues(TStrings* AStrings, TcxDataFilterValueList* AValueList);
    TcxCustomEditDefaultValuesProvider* GetDefaultValuesProvider() const { return FDefaultValuesProvider; }
    const Variant& GetData() const { return FData; }
    // The binding itself does not interpret this value; it keeps it for the caller and copies it
    // in Assign.
    void SetData(const Variant& Value) { FData = Value; }

private:
    // Points back to the item the binding serves; the destructor does not free it.
    TcxCustomGridTableItem* FItem;
    Variant FData;
    // Owned and deleted by the destructor. Null when the item had no grid controller at
    // construction, so users of GetDefaultValuesProvider have to check.
    TcxCustomEditDefaultValuesProvider* FDefaultValuesProvider = nullptr;
};

// Tells the editor's properties whether the item has a display format of its own, which is a
// matter of stored texts or a display text handler.
class TcxGridDefaultValuesProvider : public TcxCustomEditDefaultValuesProvider {
    K_CLASS(TcxGridDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)
public:
    explicit TcxGridDefaultValuesProvider(TPersistent* AOwner) : TcxCustomEditDefaultValuesProvider(AOwner) {}
    bool HasDisplayFormat(bool CountCurrency) override;
    // The item's texts are stored or it formats them itself.
    static bool IsItemDisplayFormatDefined(TcxGridItemDataBinding* Binding);
    // Unchecked: the provider must be created with its binding as owner, as the binding's
    // constructor does.
    TcxGridItemDataBinding* GetDataBinding() { return static_cast<TcxGridItemDataBinding*>(GetOwner()); }
};
