// A small concrete table view for the record side of the grid: items, a
// row view info of a fixed height with an expand button area on its left,
// and a records view info that stacks the records from the top record down.
#pragma once

#include "GridTestSupport.h"
#include "ui/data/cxDataControllerGroups.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableItem.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <string>

// One height for layout, scrolling and visible counts; these agree only as long as they all use
// this constant.
constexpr Integer TestRowHeight = 20;

// Counts how many row view infos are built and painted, so that tests can tell reuse from
// rebuilding.
class TTestRecordViewInfo : public TcxCustomGridRecordViewInfo {
    K_CLASS(TTestRecordViewInfo, TcxCustomGridRecordViewInfo)
public:
    TTestRecordViewInfo(TcxCustomGridRecordsViewInfo* AOwner, TcxCustomGridRecord* ARecord)
        : TcxCustomGridRecordViewInfo(AOwner, ARecord) {
        // Goes up per construction and is not lowered on destruction, so it is a total and not the
        // number alive.
        ++Created;
    }
    Integer CalculateHeight() override { return TestRowHeight; }
    Integer CalculateWidth() override { return GetRecordsViewInfo()->GetBoundsField().Width(); }
    // A strip at the left edge, one level indent wide and as high as the whole row.
    void GetExpandButtonAreaBounds(TRect& R) override {
        R = Bounds();
        R.Right = R.Left + GetRecordsViewInfo()->GetViewInfo()->GetLevelIndent();
    }
    // The count goes up before RealPaint is looked at, so a paint request is counted even when
    // nothing is drawn.
    void Paint(TcxCanvas* ACanvas) override {
        ++Painted;
        if (RealPaint) TcxCustomGridRecordViewInfo::Paint(ACanvas);
    }
    // Static, so the counts cover the rows of all views; the fixture sets them back to zero before
    // each test.
    static inline int Created = 0;
    static inline int Painted = 0;
    // Paint through the record painter instead of only counting.
    static inline bool RealPaint = false;
};

// A row with a data cell per visible item, side by side after the level
// indent, each as wide as its item.
class TTestCellRowViewInfo : public TTestRecordViewInfo {
    K_CLASS(TTestCellRowViewInfo, TTestRecordViewInfo)
public:
    TTestCellRowViewInfo(TcxCustomGridRecordsViewInfo* AOwner, TcxCustomGridRecord* ARecord)
        : TTestRecordViewInfo(AOwner, ARecord) {
        TcxCustomGridTableView* View = GetTableView();
        // The cells are fixed at construction: an item shown or hidden later changes the row only
        // once a new view info is built.
        for (Integer I = 0; I < View->GetVisibleItemCount(); ++I)
            Cells.push_back(new TcxGridTableDataCellViewInfo(this, View->GetVisibleItem(I)));
    }
    // The row owns its cells.
    ~TTestCellRowViewInfo() override {
        for (TcxGridTableDataCellViewInfo* Cell : Cells) delete Cell;
    }
    // The inherited call comes first because the cells are placed from the row's own bounds. With
    // the row at left 0, an indent of 12 and items 60 and 50 wide, the cells start at 12 and 72.
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override {
        TTestRecordViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
        Integer X = Bounds().Left + GetRecordsViewInfo()->GetViewInfo()->GetLevelIndent();
        for (TcxGridTableDataCellViewInfo* Cell : Cells) {
            const Integer W = Cell->GetItem()->GetWidth();
            Cell->Calculate(X, Bounds().Top, W, Bounds().Height());
            X += W;
        }
    }
    // Cells keep their own bounds in the same coordinates as the row, so they must move by the
    // same distance.
    void Offset(Integer DX, Integer DY) override {
        TTestRecordViewInfo::Offset(DX, DY);
        for (TcxGridTableDataCellViewInfo* Cell : Cells) Cell->Offset(DX, DY);
    }
    // The cells are drawn after the row, so its background does not cover them.
    void Paint(TcxCanvas* ACanvas) override {
        TTestRecordViewInfo::Paint(ACanvas);
        if (RealPaint)
            for (TcxGridTableDataCellViewInfo* Cell : Cells) Cell->Paint(ACanvas);
    }
    // Null for an item that had no cell when the row was built, such as a hidden one.
    TcxCustomGridCellViewInfo* GetCellViewInfoByItem(TcxCustomGridTableItem* AItem) override {
        for (TcxGridTableDataCellViewInfo* Cell : Cells)
            if (Cell->GetItem() == AItem) return Cell;
        return nullptr;
    }
    // An item without a cell gives an empty rectangle, not the row's bounds.
    void GetCellBoundsForItem(TcxCustomGridTableItem* AItem, TRect& R) override {
        TcxCustomGridCellViewInfo* Cell = GetCellViewInfoByItem(AItem);
        R = Cell ? Cell->Bounds() : TRect{};
    }
    // The cells are asked first, as they lie inside the row; the row answers only for points no
    // cell claims, such as the indent.
    TcxCustomGridHitTest* GetHitTest(TPoint P) override {
        for (TcxGridTableDataCellViewInfo* Cell : Cells)
            if (TcxCustomGridHitTest* H = Cell->GetHitTest(P)) return H;
        return TTestRecordViewInfo::GetHitTest(P);
    }
    std::vector<TcxGridTableDataCellViewInfo*> Cells;
};

// Records what the cells ask of in-place editing; a click opens no editor.
class TTestEditingController : public TcxGridEditingController {
    K_CLASS(TTestEditingController, TcxGridEditingController)
public:
    explicit TTestEditingController(TcxCustomGridTableController* AController) : TcxGridEditingController(AController) {}
    // Only counts: the inherited method is not called, so no editor opens later on its own.
    void StartOpenTimer(TcxCustomGridTableItem*) override { ++OpenTimers; }
    int OpenedByMouse = 0, OpenTimers = 0;

protected:
    // A mouse request is counted and refused with false. Any other request takes the inherited
    // path and can open a real editor.
    bool PrepareEditor(TcxCustomGridTableItem* AItem, bool AByMouse) override {
        if (!AByMouse) return TcxGridEditingController::PrepareEditor(AItem, AByMouse);
        ++OpenedByMouse;
        return false;
    }
};

class TTestTableController : public TcxCustomGridTableController {
    K_CLASS(TTestTableController, TcxCustomGridTableController)
public:
    explicit TTestTableController(TcxCustomGridView* AView) : TcxCustomGridTableController(AView) {}
    // TestEditing casts without a check and relies on this class being the one created.
    TcxGridEditingControllerClass GetEditingControllerClass() override { return TTestEditingController::ClassRef(); }
    TTestEditingController* TestEditing() const { return static_cast<TTestEditingController*>(GetEditingController()); }
};

// Stacks rows of equal height; an item's position follows from its index alone, index 0 being at
// the top of the bounds.
class TTestRecordsViewInfo : public TcxCustomGridRecordsViewInfo {
    K_CLASS(TTestRecordsViewInfo, TcxCustomGridRecordsViewInfo)
public:
    explicit TTestRecordsViewInfo(TcxCustomGridTableViewInfo* AViewInfo) : TcxCustomGridRecordsViewInfo(AViewInfo) {}
    // Old items are dropped before new ones are placed. The loop goes on while a row's top is
    // above the bottom, so a partly visible last row is laid out too: a height of 50 gives rows at
    // 0, 20 and 40. A null item means the records have run out. The visible count comes last, as
    // it depends on the items made here.
    void Calculate() override {
        TcxCustomGridRecordsViewInfo::Calculate();
        ClearItems();
        for (Integer I = 0; GetItemTopBound(I) < GetBoundsField().Bottom; ++I) {
            TcxCustomGridRecordViewInfo* Item = GetItem(I);
            if (!Item) break;
            Item->Calculate(GetItemLeftBound(I), GetItemTopBound(I));
        }
        CalculateVisibleCount();
    }
    void CalculateVisibleCount() override {
        // Whole rows only, by integer division: a height of 50 counts 2 although 3 rows were laid
        // out. With fewer items than fit, the number of items is the limit.
        SetVisibleCount(std::min(GetCount(), GetBoundsField().Height() / TestRowHeight));
    }
    // A test can plug in its own painter class; null keeps the inherited one.
    TcxCustomGridRecordsPainterClass GetPainterClass() override {
        return PainterClass ? PainterClass : TcxCustomGridRecordsViewInfo::GetPainterClass();
    }
    static inline TcxCustomGridRecordsPainterClass PainterClass = nullptr;
    Integer GetItemLeftBound(Integer) override { return GetBoundsField().Left; }
    Integer GetItemTopBound(Integer AIndex) override { return GetBoundsField().Top + AIndex * TestRowHeight; }
    // Moving the top record forward shifts the rows up: a delta of 2 gives -40.
    Integer GetItemsOffset(Integer ADelta) override { return -ADelta * TestRowHeight; }
    // An index without an item is skipped.
    void OffsetItem(Integer AIndex, Integer ADistance) override {
        if (TcxCustomGridRecordViewInfo* Item = GetItemRaw(AIndex)) Item->Offset(0, ADistance);
    }
};

// Puts the test's records view info in place and lets a test swap the navigator site's class.
class TTestTableViewInfo : public TcxCustomGridTableViewInfo {
    K_CLASS(TTestTableViewInfo, TcxCustomGridTableViewInfo)
public:
    explicit TTestTableViewInfo(TcxCustomGridView* AView) : TcxCustomGridTableViewInfo(AView) {}
    TcxCustomGridRecordsViewInfoClass GetRecordsViewInfoClass() override { return TTestRecordsViewInfo::ClassRef(); }
    // Every test record is TestRowHeight high.
    Integer GetEstimatedVisibleRecordCount() override {
        TRect R;
        GetClientBounds(R);
        // At least one record, even for a client area lower than a row: a height of 10 would
        // otherwise give 0.
        return std::max(R.Height() / TestRowHeight, 1);
    }
    TcxNavigatorSiteViewInfoClass GetNavigatorSiteViewInfoClass() override {
        // Null keeps the inherited class.
        return SiteClass ? SiteClass : TcxCustomGridTableViewInfo::GetNavigatorSiteViewInfoClass();
    }
    static inline TcxNavigatorSiteViewInfoClass SiteClass = nullptr;
};

// A data row that expands by itself (no detail needed).
class TTestExpandableRow : public TcxGridDataRow {
    K_CLASS(TTestExpandableRow, TcxGridDataRow)
public:
    using TcxGridDataRow::TcxGridDataRow;
    // Says yes without asking for a detail, so expanding can be tested on plain records.
    bool GetExpandable() override { return true; }
    bool GetExpanded() override { return Expanded; }
    // The argument is ignored and only the flag changes.
    void DoExpand(bool) override { Expanded = true; }
    void DoCollapse(bool) override { Expanded = false; }
    // Kept in the row object itself, so a row that is created anew starts collapsed.
    bool Expanded = false;
};

// Chooses the row classes, and through them the view infos, by two switches that tests set before
// the rows are built.
class TTestViewData : public TcxGridViewData {
    K_CLASS(TTestViewData, TcxGridViewData)
public:
    explicit TTestViewData(TcxCustomGridView* AView) : TcxGridViewData(AView) {}
    TcxCustomGridRecordClass GetRecordClass(const TcxRowInfo& AInfo) override {
        // Levels below the number of grouping items are group rows. With one grouping item, level
        // 0 keeps the inherited class and level 1 is an expandable data row; without grouping,
        // level 0 is already a data row.
        if (ExpandableRows && AInfo.Level >= GetTableView()->GetDataController()->GetGroups()->GetGroupingItemCount())
            return TTestExpandableRow::ClassRef();
        return TcxGridViewData::GetRecordClass(AInfo);
    }
    TcxCustomGridRecordViewInfoClass GetDataRowViewInfoClass() override {
        return CellRows ? TTestCellRowViewInfo::ClassRef() : TTestRecordViewInfo::ClassRef();
    }
    // Group rows stay without cells even while CellRows is on.
    TcxCustomGridRecordViewInfoClass GetGroupRowViewInfoClass() override { return TTestRecordViewInfo::ClassRef(); }
    // Master rows are laid out by the column table view's view info only.
    TcxCustomGridRecordViewInfoClass GetMasterRowViewInfoClass() override { return GetDataRowViewInfoClass(); }
    // Belongs to one view's data, unlike CellRows, which is static and applies to every test view
    // until it is reset.
    bool ExpandableRows = false;
    // Data rows show data cells.
    static inline bool CellRows = false;
};

// Default captions come from the binding, as a field's display name does.
class TTestDataBinding : public TcxGridItemDataBinding {
    K_CLASS(TTestDataBinding, TcxGridItemDataBinding)
public:
    explicit TTestDataBinding(TcxCustomGridTableItem* AItem) : TcxGridItemDataBinding(AItem) {}
    // The same caption for each item, so a test can tell a default caption from one that was set.
    void GetDefaultCaption(AnsiString& ACaption) override { ACaption = "Field"; }
};

class TTestTableItem : public TcxCustomGridTableItem {
    K_CLASS(TTestTableItem, TcxCustomGridTableItem)
public:
    explicit TTestTableItem(TComponent* AOwner = nullptr) : TcxCustomGridTableItem(AOwner) {}
};

class TTestTableView : public TcxCustomGridTableView {
    K_CLASS(TTestTableView, TcxCustomGridTableView)
public:
    explicit TTestTableView(TComponent* AOwner = nullptr) : TcxCustomGridTableView(AOwner) {}
    // The fixture casts the result of CreateItem to this class without a check.
    const TComponentMeta* GetItemClass() override { return TTestTableItem::ClassRef(); }
    // These class hooks decide what the view builds for itself. TestController and TestViewData
    // cast without a check, so they hold only while the hooks return the test classes or their
    // descendants.
    TcxGridViewHandlerClass GetViewInfoClass() override { return TTestTableViewInfo::ClassRef(); }
    TcxGridViewHandlerClass GetViewDataClass() override { return TTestViewData::ClassRef(); }
    TcxGridViewHandlerClass GetControllerClass() override { return TTestTableController::ClassRef(); }
    TTestTableController* TestController() const { return static_cast<TTestTableController*>(GetController()); }
    TcxGridItemDataBindingClass GetItemDataBindingClass() override { return TTestDataBinding::ClassRef(); }
    TTestViewData* TestViewData() const { return static_cast<TTestViewData*>(GetViewData()); }
    TcxCustomGridRecordsViewInfo* Records() const { return GetViewInfo()->GetRecordsViewInfo(); }
};

// Numbers shown as "#value" when the value itself is the edit value.
class TTestNumberProperties : public TcxCustomEditProperties {
    K_CLASS(TTestNumberProperties, TcxCustomEditProperties)
public:
    explicit TTestNumberProperties(TPersistent* AOwner = nullptr) : TcxCustomEditProperties(AOwner) {}
    // The test picks the answer through Source; the argument plays no part.
    int GetEditValueSource(bool) override { return Source; }
    // A value of 5 is shown as "#5", which cannot be mistaken for the plain value's text.
    void GetDisplayText(const Variant& AValue, WideString& AText, bool) override {
        AText = AnsiToWide("#" + VarToStr(AValue));
    }
    int GetSpecialFeatures() override { return 2 | 4 | 32 | 128; }
    // Static, so it reaches properties objects that the grid creates itself, to which a test has
    // no direct hold.
    static inline int Source = 0;
};

// A grid on the test form with one table view of three items (a string,
// an integer and a string column) and the given rows.
class TTableViewTest : public TGridTest {
protected:
    // The static switches and counters outlive a fixture, so they are reset first, before a view
    // can be built with settings left by an earlier test.
    void SetUp() override {
        TGridTest::SetUp();
        TTestRecordViewInfo::Created = 0;
        TTestRecordViewInfo::Painted = 0;
        TTestRecordViewInfo::RealPaint = false;
        TTestRecordsViewInfo::PainterClass = nullptr;
        TTestTableViewInfo::SiteClass = nullptr;
        TTestViewData::CellRows = false;
        TTestNumberProperties::Source = 0;
        auto* Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TTestTableView>(Form);
        View->SetName("View1");
        Level->SetGridView(View);
        // The items must exist before their value types are set below, as those are addressed by
        // index 0, 1 and 2.
        for (const char* Name : {"View1Name", "View1Count", "View1Kind"}) {
            auto* Item = static_cast<TTestTableItem*>(View->CreateItem());
            Item->SetName(Name);
        }
        TcxCustomDataController* D = View->GetDataController();
        D->ChangeValueTypeClass(0, cxValueTypeClass<TcxStringValueType>());
        D->ChangeValueTypeClass(1, cxValueTypeClass<TcxIntegerValueType>());
        D->ChangeValueTypeClass(2, cxValueTypeClass<TcxStringValueType>());
    }
    void Fill(Integer ACount) {
        TcxCustomDataController* D = View->GetDataController();
        // The records are made first so that the indexes written below exist.
        D->SetRecordCount(ACount);
        for (Integer I = 0; I < ACount; ++I) {
            // Record 0 becomes "n0", 0, "even" and record 1 becomes "n1", 1, "odd".
            D->SetValue(I, 0, Variant(AnsiString("n") + IntToStr(I)));
            D->SetValue(I, 1, Variant(I));
            D->SetValue(I, 2, Variant(AnsiString(I % 2 ? "odd" : "even")));
        }
    }
    // Lays the view out in a site of the given size.
    void Layout(Integer AHeight = 10 * TestRowHeight) {
        // The view info is calculated directly, so the layout is ready on return. The default
        // height of 200 holds exactly ten rows.
        Grid->SetBounds(0, 0, 300, AHeight);
        View->GetViewInfo()->MainCalculate(TRect{0, 0, 300, AHeight});
    }
    TcxCustomGridTableItem* Item(Integer I) { return View->GetItem(I); }
    // Records with cells of text editors in a focused site: switching an
    // item's editing on opens a real editor.
    void MakeCellsEditable() {
        // Switched on before Layout, because a row decides on its class and cells when its view
        // info is built.
        TTestViewData::CellRows = true;
        for (Integer I = 0; I < View->GetItemCount(); ++I)
            Item(I)->SetPropertiesClass(TcxTextEditProperties::ClassRef());
        Layout();
        // Focus comes after the layout, and the messages it causes are handled before the test
        // goes on.
        View->GetSite()->SetFocus();
        TestPumpMessages();
    }
    TTestTableView* View = nullptr;
};
