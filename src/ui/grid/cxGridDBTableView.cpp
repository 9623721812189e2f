/*
 * Builds a table view whose columns, summaries and controller are the data set kinds. The view
 * names the classes to create, and its typed getters rely on those choices when they cast. Columns
 * and summary items also save themselves by name: a column adds its field name, and a summary item
 * stores the name of its column and looks it up again in the view on loading. A static object
 * registers the view and the column classes when the program starts.
 */
#include "ui/grid/cxGridDBTableView.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/StringList.h"
#include "ui/foundation/cxRegisteredClasses.h"

// --- TcxGridDBColumn ------------------------------------------------------------

void TcxGridDBColumn::Published(TPublisher& P) {
    using C = TcxGridDBColumn;
    P.Prop("DataBinding", &C::GetDataBinding, &C::SetDataBinding);
}

TcxGridItemDBDataBinding* TcxGridDBColumn::GetDataBinding() const {
    // Null if the item was given a binding of another class; the callers in this file check for
    // it.
    return dynamic_cast<TcxGridItemDBDataBinding*>(TcxGridColumn::GetDataBinding());
}

void TcxGridDBColumn::SetDataBinding(TcxGridItemDBDataBinding* Value) {
    // The column keeps its own binding and copies the settings. A null value or the column's own
    // binding changes nothing.
    if (TcxGridItemDBDataBinding* Own = GetDataBinding(); Own && Value && Value != Own) Own->Assign(Value);
}

bool TcxGridDBColumn::GetStoredProperties(TStrings* AProperties) {
    TcxGridColumn::GetStoredProperties(AProperties);
    // A name added to this list needs a branch in both methods below, or it goes to the base
    // class, which did not list it.
    AProperties->Add("FieldName");
    return true;
}

void TcxGridDBColumn::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
    if (AName == "FieldName") {
        TcxGridItemDBDataBinding* B = GetDataBinding();
        AValue = Variant(B ? B->GetFieldName() : AnsiString());
    } else
        TcxGridColumn::GetStoredPropertyValue(AName, AValue);
}

void TcxGridDBColumn::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
    if (AName == "FieldName") {
        if (TcxGridItemDBDataBinding* B = GetDataBinding()) B->SetFieldName(VarToStr(AValue));
    } else
        TcxGridColumn::SetStoredPropertyValue(AName, AValue);
}

// --- TcxGridDBTableSummaryItem ----------------------------------------------------

void TcxGridDBTableSummaryItem::Published(TPublisher& P) {
    using C = TcxGridDBTableSummaryItem;
    P.Prop("Column", &C::GetColumn, &C::SetColumn);
}

TcxGridTableView* TcxGridDBTableSummaryItem::GetGridView() const {
    // The summary item knows only the engine's controller, so it reaches the view through the
    // grid's interface. The const_cast is there because GetDataController is called on a non-const
    // object.
    auto* Owned = dynamic_cast<IcxGridOwnedDataController*>(const_cast<TcxGridDBTableSummaryItem*>(this)->GetDataController());
    return Owned ? dynamic_cast<TcxGridTableView*>(Owned->GetGridView()) : nullptr;
}

TcxGridDBColumn* TcxGridDBTableSummaryItem::GetColumn() const {
    return dynamic_cast<TcxGridDBColumn*>(GetItemLink());
}

void TcxGridDBTableSummaryItem::SetColumn(TcxGridDBColumn* Value) { SetItemLink(Value); }

void TcxGridDBTableSummaryItem::GetStoredObjectName(AnsiString& AObjectName) { AObjectName.clear(); }

bool TcxGridDBTableSummaryItem::GetStoredProperties(TStrings* AProperties) {
    AProperties->Add("Column");
    return false;
}

void TcxGridDBTableSummaryItem::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
    if (AName == "Column") AValue = Variant(cxGridStoredNameOfItem(GetColumn()));
}

void TcxGridDBTableSummaryItem::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
    if (AName != "Column") return;
    // If the search gives null or an item that is not a TcxGridDBColumn, the cast yields null and
    // the summary's link is set to null.
    SetColumn(dynamic_cast<TcxGridDBColumn*>(cxGridFindItemByStoredName(GetGridView(), VarToStr(AValue))));
}

// --- TcxGridDBTableView -------------------------------------------------------------

void TcxGridDBTableView::Published(TPublisher& P) {
    using C = TcxGridDBTableView;
    P.Prop("DataController", &C::GetDataController, &C::SetDataController);
}

// GetColumn's unchecked cast depends on this class, so a derived view may only return
// TcxGridDBColumn or a descendant of it.
const TComponentMeta* TcxGridDBTableView::GetItemClass() { return TcxGridDBColumn::ClassRef(); }

TcxCustomDataControllerClass TcxGridDBTableView::GetDataControllerClass() {
    return cxDataControllerClass<TcxGridDBDataController>();
}

TCollectionItemClass TcxGridDBTableView::GetSummaryItemClass() { return TcxGridDBTableSummaryItem::ClassRef(); }

TcxGridDBColumn* TcxGridDBTableView::GetColumn(Integer AIndex) const {
    return static_cast<TcxGridDBColumn*>(TcxGridTableView::GetColumn(AIndex));
}

TcxGridDBDataController* TcxGridDBTableView::GetDataController() const {
    // Holds as long as GetDataControllerClass names TcxGridDBDataController or a descendant.
    return static_cast<TcxGridDBDataController*>(TcxGridTableView::GetDataController());
}

void TcxGridDBTableView::SetDataController(TcxGridDBDataController* Value) {
    // Copies the settings into the view's own controller; the controller object itself is never
    // exchanged here.
    if (Value && Value != GetDataController()) GetDataController()->Assign(Value);
}

// --- registration -----------------------------------------------------------------------

namespace {

// Ties the registration to the lifetime of one static object: made during static initialisation,
// taken back at program end.
struct TDBTableViewRegistration {
    TDBTableViewRegistration() {
        cxGridRegisteredViews()->Register(TcxGridDBTableView::ClassRef(), "DB Table");
        // Registered by class, so that columns and bindings can be created from their class names
        // when a form or layout is read.
        RegisterClasses({TcxGridDBColumn::ClassRef(), TcxGridItemDBDataBinding::ClassRef()});
    }
    ~TDBTableViewRegistration() { cxGridRegisteredViews()->Unregister(TcxGridDBTableView::ClassRef()); }
};

const TDBTableViewRegistration Registration;

} // namespace
