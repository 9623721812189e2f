/*
 * Gives the lookup editor its drop-down list: a grid whose columns are bound by name to the fields
 * of a data set. The properties object creates and owns that grid and answers the list questions
 * of its base class from it, so the columns, key fields and list source live in the grid and its
 * data controller. A column hands its field name on to the controller, and a data change rebinds
 * the columns' editor defaults to the fields they show by then. In grid mode the grid also scrolls
 * by moving the data set.
 */
#include "ui/editors/cxDBLookupComboBox.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"

#include <algorithm>

namespace {

// The initialiser runs during static initialisation for its side effects; the value only carries
// it. The properties constructor mentions the constant so that it counts as used.
const bool LookupComboBoxRegistered = [] {
    RegisterEditProperties(TcxLookupComboBoxProperties::ClassRef(), &scxSEditRepositoryLookupComboBoxItem);
    RegisterClasses({TcxLookupComboBox::ClassRef()});
    return true;
}();

// Cuts at each semicolon and trims the pieces, so "Code; Name" gives "Code" and "Name". Empty text
// gives no names at all, but an empty piece inside the list is kept: "A;;B" gives three entries,
// the middle one empty.
std::vector<AnsiString> SplitNames(const AnsiString& Names) {
    std::vector<AnsiString> Result;
    if (Names.empty()) return Result;
    std::size_t Start = 0;
    for (;;) {
        const std::size_t P = Names.find(';', Start);
        Result.push_back(Trim(Names.substr(Start, P == AnsiString::npos ? AnsiString::npos : P - Start)));
        if (P == AnsiString::npos) break;
        Start = P + 1;
    }
    return Result;
}

} // namespace

// --- column

void TcxLookupDBGridColumn::Assign(TPersistent* Source) {
    // Going through SetFieldName rather than copying the member also rebinds this column's
    // controller item. A source of another class skips this step and is left to the base.
    if (auto* S = dynamic_cast<TcxLookupDBGridColumn*>(Source)) SetFieldName(S->FFieldName);
    TcxLookupGridColumn::Assign(Source);
}

// The column's index doubles as the item index in the controller. Null comes back when the column
// has no grid, the controller is not a data-set one, or the controller has no item at that index
// yet.
TField* TcxLookupDBGridColumn::GetField() {
    TcxCustomLookupGrid* G = GetGrid();
    auto* DC = G ? dynamic_cast<TcxDBDataController*>(G->GetDataController()) : nullptr;
    if (!DC || GetIndex() >= DC->GetItemCount()) return nullptr;
    return DC->GetItemDataSetField(GetIndex());
}

void TcxLookupDBGridColumn::SetFieldName(const AnsiString& Value) {
    FFieldName = Value;
    TcxCustomLookupGrid* G = GetGrid();
    auto* DC = G ? dynamic_cast<TcxDBDataController*>(G->GetDataController()) : nullptr;
    // A column that has no controller item yet only remembers its name; nothing is bound at this
    // point.
    if (DC && GetIndex() < DC->GetItemCount()) DC->ChangeFieldName(GetIndex(), Value);
    ColumnChanged();
}

AnsiString TcxLookupDBGridColumn::GetDefaultCaption() {
    TField* F = GetField();
    return F ? F->GetDisplayName() : FFieldName;
}

// Without a field or a grid the width is 64. Otherwise it is the field's display width in "0"
// characters plus 4: with a "0" 6 pixels wide and a display width of 20 that makes 124. The font
// has to be set on the canvas before measuring.
int TcxLookupDBGridColumn::GetDefaultWidth() {
    TField* F = GetField();
    TcxCustomLookupGrid* G = GetGrid();
    int W = 64;
    if (F && G) {
        TcxCanvas* C = G->GetCanvas();
        C->SetFont(G->GetFont());
        W = C->TextWidth("0") * F->GetDisplayWidth() + 4;
        // A visible header can only widen the column, so that a long caption over a narrow field
        // still fits.
        if (G->GetOptions()->GetShowHeader()) {
            TcxLookAndFeelPainterClass P = G->GetLookAndFeelPainter();
            W = std::max(W, P->GetHeaderWidth(C, cxBordersAll, GetCaption(), G->GetFont()));
        }
    }
    CheckWidth(W);
    return W;
}

TcxInterfacedPersistentClass TcxLookupDBGridColumn::GetDefaultValuesProviderClass() {
    return TcxLookupDBGridDefaultValuesProvider::ClassRef();
}

TcxEditRepositoryItem* TcxLookupDBGridColumn::GetDefaultRepositoryItem() {
    // At program end the registry can go before the last editor.
    auto* Registry = GetDBEditRepositoryItemsRegistry();
    return Registry ? Registry->GetItemByField(GetField()) : nullptr;
}

// --- data controller

TcxLookupGridDBDataController::TcxLookupGridDBDataController(TComponent* AOwner)
    : TcxDBDataController(AOwner) {
    GetDataModeController()->SetSyncMode(false);
    GetDataModeController()->SetSyncInsert(false);
}

// The controller's owner is the grid, and item N is simply its column N. An index outside the
// columns, or an owner of another class, yields null.
TObject* TcxLookupGridDBDataController::GetItem(Integer Index) {
    auto* G = dynamic_cast<TcxCustomLookupGrid*>(GetOwnerComponent());
    if (!G || Index < 0 || Index >= G->GetColumns()->GetCount()) return nullptr;
    return G->GetColumns()->GetColumn(Index);
}

void TcxLookupGridDBDataController::DoGridModeScrolled() {
    // Without the handle test a scroll arriving before the window exists would try to update bars
    // that are not there.
    if (auto* G = dynamic_cast<TcxCustomLookupGrid*>(GetOwnerComponent()); G && G->HandleAllocated())
        G->UpdateScrollBars();
}

// --- data-set list grid

TcxCustomLookupDBGrid::TcxCustomLookupDBGrid(TComponent* AOwner) : TcxCustomLookupGrid(AOwner) {
    // The base made its own controller and columns; this grid's are bound to fields.
    RecreateColumnsAndDataController();
}

// This and NewDataController are virtual, but while the base constructor runs C++ still picks the
// base's versions. That is why the constructor builds columns and controller a second time, when
// these overrides are in force.
TCollectionItemClass TcxCustomLookupDBGrid::GetColumnClass() {
    return TcxLookupDBGridColumn::ClassRef();
}

TcxCustomDataController* TcxCustomLookupDBGrid::NewDataController() {
    return new TcxLookupGridDBDataController(this);
}

// Null when there is no controller or it is of another class. The accessors built on this then
// read as null or empty and ignore what is set.
TcxLookupGridDBDataController* TcxCustomLookupDBGrid::GetDBDataController() const {
    return dynamic_cast<TcxLookupGridDBDataController*>(GetDataController());
}

TDataSource* TcxCustomLookupDBGrid::GetDataSource() const {
    TcxLookupGridDBDataController* DC = GetDBDataController();
    return DC ? DC->GetDataSource() : nullptr;
}

void TcxCustomLookupDBGrid::SetDataSource(TDataSource* Value) {
    if (TcxLookupGridDBDataController* DC = GetDBDataController()) DC->SetDataSource(Value);
}

AnsiString TcxCustomLookupDBGrid::GetKeyFieldNames() const {
    TcxLookupGridDBDataController* DC = GetDBDataController();
    return DC ? DC->GetKeyFieldNames() : AnsiString();
}

void TcxCustomLookupDBGrid::SetKeyFieldNames(const AnsiString& Value) {
    if (TcxLookupGridDBDataController* DC = GetDBDataController()) DC->SetKeyFieldNames(Value);
}

// The guard ends the update even if adding a column throws, so the grid is not left locked. The
// cast relies on GetColumnClass.
void TcxCustomLookupDBGrid::CreateColumns(const std::vector<AnsiString>& ANames) {
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    for (const AnsiString& N : ANames)
        static_cast<TcxLookupDBGridColumn*>(GetColumns()->Add())->SetFieldName(N);
}

// Clearing happens outside the update that CreateColumns opens. A caller that wants a single
// refresh has to bracket the whole call, as SetListFieldNames does through BeginListColumnsUpdate.
void TcxCustomLookupDBGrid::SetColumnFieldNames(const AnsiString& ANames) {
    GetColumns()->Clear();
    CreateColumns(SplitNames(ANames));
}

void TcxCustomLookupDBGrid::DataChanged() {
    // Each column's editor follows the field its column shows now.
    for (int I = 0; I < GetColumns()->GetCount(); ++I) {
        TcxLookupDBGridColumn* C = GetDBColumn(I);
        // GetField may be null here, for instance when the name matches no field; the provider is
        // then unbound and answers read-only.
        if (auto* P = dynamic_cast<TcxCustomDBEditDefaultValuesProvider*>(C->GetDefaultValuesProvider()))
            P->SetField(C->GetField());
    }
    // The base comes last so that whatever it recalculates already sees the columns' current
    // fields.
    TcxCustomLookupGrid::DataChanged();
}

bool TcxCustomLookupDBGrid::IsGridMode() {
    TcxLookupGridDBDataController* DC = GetDBDataController();
    return DC && DC->IsGridMode();
}

// In grid mode one extra row is reported above while the data set is not at its beginning, and
// GetBottomExtraRow does the same below until its end. Outside grid mode both are 0.
int TcxCustomLookupDBGrid::GetTopExtraRow() {
    TcxLookupGridDBDataController* DC = GetDBDataController();
    TDataSet* DS = DC ? DC->GetDataSet() : nullptr;
    return IsGridMode() && DS && !DS->Bof() ? 1 : 0;
}

int TcxCustomLookupDBGrid::GetBottomExtraRow() {
    TcxLookupGridDBDataController* DC = GetDBDataController();
    TDataSet* DS = DC ? DC->GetDataSet() : nullptr;
    return IsGridMode() && DS && !DS->Eof() ? 1 : 0;
}

// True means the data set was asked to move. A distance of 0, a list outside grid mode, or a move
// past the end already reached returns false and scrolls nothing.
bool TcxCustomLookupDBGrid::ScrollDataWindow(int ADistance) {
    TcxLookupGridDBDataController* DC = GetDBDataController();
    if (!DC || !IsGridMode() || ADistance == 0) return false;
    if ((ADistance < 0 && DC->IsBOF()) || (ADistance > 0 && DC->IsEOF())) return false;
    DC->Scroll(ADistance);
    return true;
}

void TcxCustomLookupDBGrid::InitScrollBarsParameters() {
    TcxLookupGridDBDataController* DC = GetDBDataController();
    if (IsGridMode() && DC && DC->IsDataSetSequenced()) {
        const int V = GetViewInfo()->VisibleRowCount;
        // The bar counts records of the whole data set from 0. The maximum is stretched by one
        // page less one, because a Windows scroll bar stops a page short of it: 100 records with
        // 10 visible rows give a maximum of 108 and a page of 10, so the thumb can reach 99, which
        // is record 100.
        SetScrollBarInfo(sbVertical, 0, DC->GetDataSetRecordCount() - 1 + (V - 1), 1, V,
                         DC->GetDataSetRecNo() - 1, true, true);
        return;
    }
    TcxCustomLookupGrid::InitScrollBarsParameters();
}

// Replaces the base only for the vertical bar of a sequenced data set in grid mode, the same case
// for which InitScrollBarsParameters sets the bar up in record numbers. The two conditions must
// stay alike, or positions would be read in the wrong unit.
void TcxCustomLookupDBGrid::Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) {
    TcxLookupGridDBDataController* DC = GetDBDataController();
    if (Kind != sbVertical || !IsGridMode() || !DC || !DC->IsDataSetSequenced()) {
        TcxCustomLookupGrid::Scroll(Kind, ScrollCode, ScrollPos);
        return;
    }
    Word Key = 0;
    switch (ScrollCode) {
    case scLineUp:
        MoveFocusedRow(false);
        break;
    case scLineDown:
        MoveFocusedRow(true);
        break;
    case scPageUp:
        Key = VK_PRIOR;
        break;
    case scPageDown:
        Key = VK_NEXT;
        break;
    case scPosition:
        // Bar positions start at 0 and record numbers at 1, so position 41 goes to record 42.
        DC->SetDataSetRecNo(ScrollPos + 1);
        break;
    default:
        break;
    }
    // Paging is sent through the key handler, so the bar and the keyboard page in the same way.
    if (Key) KeyDown(Key, TShiftState());
    // The thumb is put where the data set really ended up, which may differ from what was asked.
    // Codes not handled above therefore leave it at the current record.
    ScrollPos = DC->GetDataSetRecNo() - 1;
}

// --- properties

TcxLookupComboBoxProperties::TcxLookupComboBoxProperties(TPersistent* AOwner)
    : TcxCustomDBLookupEditProperties(AOwner) {
    (void)LookupComboBoxRegistered;
    // Created without an owner, so nothing but the destructor frees it.
    FGrid = new TcxLookupDBGrid(nullptr);
    FGrid->SetIsPopupControl(true);
    FGrid->GetOptions()->OnChanged = TNotifyEvent(this, &TcxLookupComboBoxProperties::OptionsChanged);
    // Comes after the grid is made, because GetDataController answers null until FGrid is set.
    AddDataChangedListener();
}

TcxLookupComboBoxProperties::~TcxLookupComboBoxProperties() {
    // The listener goes while the controller still exists. The base destructor, which drops the
    // data source made for a lookup field, runs after the grid and its controller are gone.
    RemoveDataChangedListener();
    delete FGrid;
    FGrid = nullptr;
}

const TComponentMeta* TcxLookupComboBoxProperties::GetContainerClass() {
    return TcxLookupComboBox::ClassRef();
}

int TcxLookupComboBoxProperties::GetListColumnCount() {
    return FGrid ? FGrid->GetColumns()->GetCount() : 0;
}

TWinControl* TcxLookupComboBoxProperties::GetLookupGrid() {
    return FGrid;
}

TcxCustomDataController* TcxLookupComboBoxProperties::GetDataController() {
    return FGrid ? FGrid->GetDataController() : nullptr;
}

TcxDBDataController* TcxLookupComboBoxProperties::GetDBDataController() {
    return FGrid ? FGrid->GetDBDataController() : nullptr;
}

// The sum of the column widths, for example 100 and 60 give 160; a list without columns gives 0.
int TcxLookupComboBoxProperties::GetListWidth() {
    int W = 0;
    for (int I = 0; I < GetListColumnCount(); ++I)
        W += FGrid->GetColumns()->GetColumn(I)->GetWidth();
    return W;
}

int TcxLookupComboBoxProperties::AdjustListHeight(int AHeight) {
    return FGrid->AdjustHeightToRows(AHeight);
}

int TcxLookupComboBoxProperties::GetListHeight(int ARowCount) {
    return FGrid->GetHeightForRows(ARowCount);
}

bool TcxLookupComboBoxProperties::IsPointOverRow(TPoint P) {
    return FGrid->IsPointOverRow(P);
}

// The grid holds one handler per event, so a later call replaces the handlers of an earlier one.
void TcxLookupComboBoxProperties::HookListEvents(const TNotifyEvent& AOnClick,
                                                 const TNotifyEvent& AOnFocusedRowChanged,
                                                 const TcxLookupListCloseUpEvent& AOnCloseUp) {
    FGrid->OnClick = AOnClick;
    FGrid->OnFocusedRowChanged = AOnFocusedRowChanged;
    FGrid->OnCloseUp = AOnCloseUp;
}

void TcxLookupComboBoxProperties::SetListAppearance(TcxLookAndFeel* ALookAndFeel, TColor AColor,
                                                    TFont* AFont) {
    FGrid->GetLookAndFeel()->SetMasterLookAndFeel(ALookAndFeel);
    FGrid->SetColor(AColor);
    // The font is copied, so the caller keeps its own object.
    FGrid->GetFont()->Assign(AFont);
}

void TcxLookupComboBoxProperties::LockListMouseMove() {
    FGrid->SetPopupMouseMoveLock(true);
}

void TcxLookupComboBoxProperties::MakeFocusedRowVisible() {
    FGrid->MakeFocusedRowVisible();
}

void TcxLookupComboBoxProperties::UnlockListMouse() {
    // Asking a VCL control for its handle creates the window, hence the HandleAllocated test
    // first. Capture held by another window is left alone.
    if (FGrid->HandleAllocated() && GetCapture() == FGrid->GetHandle()) ReleaseCapture();
    FGrid->SetPopupMouseMoveLock(false);
}

void TcxLookupComboBoxProperties::BeginListColumnsUpdate() {
    FGrid->BeginUpdate();
}

void TcxLookupComboBoxProperties::EndListColumnsUpdate() {
    FGrid->EndUpdate();
}

// Empty names and names already in the list are ignored, so repeated calls add nothing.
void TcxLookupComboBoxProperties::AddListColumn(const AnsiString& AFieldName) {
    if (AFieldName.empty() || FindListColumnIndex(AFieldName) != -1) return;
    auto* C = static_cast<TcxLookupDBGridColumn*>(FGrid->GetColumns()->Add());
    C->SetFieldName(AFieldName);
    // The new column moves to the front: adding "Code" to "Name;City" gives "Code;Name;City". The
    // other columns shift by one, so column indexes taken before the call no longer hold.
    C->SetIndex(0);
}

void TcxLookupComboBoxProperties::SetListColumnFieldNames(const AnsiString& ANames) {
    FGrid->SetColumnFieldNames(ANames);
}

TField* TcxLookupComboBoxProperties::GetListColumnField(int AIndex) {
    if (AIndex < 0 || AIndex >= GetListColumnCount()) return nullptr;
    return FGrid->GetDBColumn(AIndex)->GetField();
}

// An index out of range empties AName rather than leaving the caller's old text in it.
void TcxLookupComboBoxProperties::GetListColumnFieldName(int AIndex, AnsiString& AName) {
    AName = AIndex >= 0 && AIndex < GetListColumnCount() ? FGrid->GetDBColumn(AIndex)->GetFieldName()
                                                         : AnsiString();
}

// Names are compared without regard to case. Of several columns with the same name the first is
// found.
int TcxLookupComboBoxProperties::FindListColumnIndex(const AnsiString& AFieldName) {
    for (int I = 0; I < GetListColumnCount(); ++I)
        if (AnsiSameText(FGrid->GetDBColumn(I)->GetFieldName(), AFieldName)) return I;
    return -1;
}

void TcxLookupComboBoxProperties::OptionsChanged(TObject*) {
    Changed();
}

TcxLookupGridColumns* TcxLookupComboBoxProperties::GetListColumns() const {
    return FGrid->GetColumns();
}

// The assigned set may lack the lookup field's result column, so that is put back first; the list
// field index is checked last, against the final columns.
void TcxLookupComboBoxProperties::SetListColumns(TcxLookupGridColumns* Value) {
    FGrid->GetColumns()->Assign(Value);
    AddLookupResultColumn();
    CheckListFieldIndex();
}

TcxLookupGridOptions* TcxLookupComboBoxProperties::GetListOptions() const {
    return FGrid->GetOptions();
}

void TcxLookupComboBoxProperties::SetListOptions(TcxLookupGridOptions* Value) {
    FGrid->GetOptions()->Assign(Value);
}

// For a lookup field the source in use belongs to the properties themselves, so it is not reported
// as a list source of their own.
TDataSource* TcxLookupComboBoxProperties::GetListSource() {
    return IsDefinedByLookup() ? nullptr : FGrid->GetDataSource();
}

void TcxLookupComboBoxProperties::SetListSource(TDataSource* Value) {
    if (IsDefinedByLookup() && !GetApplying()) DatabaseError("Property already defined by lookup field");
    // Raises before the grid is touched, so a refused source leaves the old one in place. Null
    // detaches the list and needs no such check.
    if (Value) CheckCircularLink(Value->GetDataSet());
    FGrid->SetDataSource(Value);
    Changed();
}

TcxDataControllerNotifyEvent TcxLookupComboBoxProperties::GetOnSortingChanged() const {
    return FGrid->GetDataController()->OnSortingChanged;
}

void TcxLookupComboBoxProperties::SetOnSortingChanged(const TcxDataControllerNotifyEvent& Value) {
    FGrid->GetDataController()->OnSortingChanged = Value;
}

void TcxLookupComboBoxProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxLookupComboBoxProperties*>(Source);
    if (!S) {
        TcxCustomDBLookupEditProperties::Assign(Source);
        return;
    }
    // The setters below each may call Changed; the update bracket holds their effects together
    // until the end.
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    SetGridMode(S->GetGridMode());
    SetListOptions(S->GetListOptions());
    // With a lookup field SetListSource would raise. The source is set before the columns, so that
    // they are assigned to a list that already has its data.
    if (!IsDefinedByLookup()) {
        SetListSource(S->GetListSource());
        SetListColumns(S->GetListColumns());
    }
    SetOnSortingChanged(S->GetOnSortingChanged());
    TcxCustomDBLookupEditProperties::Assign(Source);
    // Asked again because the base Assign may have changed the answer. The field decides source
    // and keys, but the columns are still taken over, and SetListColumns keeps the result column
    // among them.
    if (IsDefinedByLookup()) SetListColumns(S->GetListColumns());
}

void TcxLookupComboBoxProperties::Published(TPublisher& P) {
    using L = TcxLookupComboBoxProperties;
    using DB = TcxCustomDBLookupEditProperties;
    using LE = TcxCustomLookupEditProperties;
    using C = TcxCustomComboBoxProperties;
    using E = TcxCustomEditProperties;
    // The flags choose the properties shared with other text editors; the function adds those
    // particular to a lookup list.
    PublishTextEditProperties(
        P,
        tpAlignment | tpAutoSelect | tpButtonGlyph | tpCharCase | tpDropDownRows | tpHideSelection |
            tpImmediateDropDown | tpImmediatePost | tpMaxLength | tpOEMConvert | tpPopupAlignment |
            tpRevertable | tpUseLeftAlignment | tpPopupEvents | tpNewLookupDisplayText,
        true, [](TPublisher& P) {
            P.Prop("ClearKey", &E::ClearKey, &E::ClearKey).Default(0);
            P.Prop("DropDownAutoSize", &LE::GetDropDownAutoSize, &LE::SetDropDownAutoSize).Default(false);
            P.Prop("DropDownHeight", &LE::GetDropDownHeight, &LE::SetDropDownHeight).Default(0);
            P.Prop("DropDownListStyle", &C::GetDropDownListStyle, &C::SetDropDownListStyle)
                .Default(lsEditFixedList);
            P.Prop("DropDownSizeable", &LE::GetDropDownSizeable, &LE::SetDropDownSizeable).Default(false);
            P.Prop("DropDownWidth", &LE::GetDropDownWidth, &LE::SetDropDownWidth).Default(0);
            P.Prop("GridMode", &DB::GetGridMode, &DB::SetGridMode).Default(false);
            P.Prop("IncrementalFiltering", &LE::GetIncrementalFiltering, &LE::SetIncrementalFiltering)
                .Default(true);
            P.Prop("KeyFieldNames", &DB::GetKeyFieldNames, &DB::SetKeyFieldNames);
            P.Prop("ListColumns", &L::GetListColumns, &L::SetListColumns);
            // The columns are stored; the names only read and set them.
            P.Prop("ListFieldNames", &DB::GetListFieldNames, &DB::SetListFieldNames).Stored(false);
            P.Prop("ListFieldIndex", &LE::GetListFieldIndex, &LE::SetListFieldIndex).Default(0);
            P.Prop("ListOptions", &L::GetListOptions, &L::SetListOptions);
            P.Prop("ListSource", &L::GetListSource, &L::SetListSource);
            P.Prop("OnSortingChanged", &L::GetOnSortingChanged, &L::SetOnSortingChanged);
        });
}

// --- the editors

TcxCustomLookupComboBox::TcxCustomLookupComboBox(TComponent* AOwner)
    : TcxCustomDBLookupEdit(AOwner, TcxLookupComboBoxProperties::ClassRef()) {}

void TcxLookupComboBox::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("Properties", &TcxLookupComboBox::GetComboProperties, &TcxLookupComboBox::SetComboProperties);
    });
}
