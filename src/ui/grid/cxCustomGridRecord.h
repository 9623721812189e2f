// The records of a table view: one object per row of the data controller,
// made only when asked for and dropped at every refresh; the view data that
// holds them; and the record view info that lays one record out on screen.
#pragma once

#include "ui/data/cxDataControllerInfo.h"
#include "ui/grid/cxCustomGridCellViewInfo.h"
#include "ui/grid/cxCustomGridHitTest.h"
#include "ui/grid/cxCustomGridView.h"

#include <unordered_map>
#include <vector>

class TcxCustomGridRecordViewInfo;
struct TcxCustomGridRecordViewInfoMeta;
using TcxCustomGridRecordViewInfoClass = const TcxCustomGridRecordViewInfoMeta*;

// The class reference for records: it lets the view data choose a class at run time from the row
// info and make an object of it without naming the type. Impl gives each class its own Create.
struct TcxCustomGridRecordMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    virtual TcxCustomGridRecord* Create(TcxCustomGridTableViewData* AViewData, Integer AIndex,
                                        const TcxRowInfo& AInfo) const {
        (void)AViewData, (void)AIndex, (void)AInfo;
        // The root makes nothing; a class that can be instantiated answers through its Impl.
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        TcxCustomGridRecord* Create(TcxCustomGridTableViewData* AViewData, Integer AIndex,
                                    const TcxRowInfo& AInfo) const override {
            // Decided at compile time, because new on an abstract class would not compile. Such a
            // class passes the call to its base's Create.
            if constexpr (!std::is_abstract_v<Self>)
                return new Self(AViewData, AIndex, AInfo);
            else
                return Base::Create(AViewData, AIndex, AInfo);
        }
    };
};
using TcxCustomGridRecordClass = const TcxCustomGridRecordMeta*;

// Keys the records act on.
enum : Word {
    cxKeyEnter = 13,
    cxKeyF2 = 113,
    cxKeyProcess = 229,
    cxKeyLeft = 37,
    cxKeyRight = 39,
    cxKeyMultiply = 106,
    cxKeyAdd = 107,
    cxKeySubtract = 109
};

// One row of the view. A derived class supplies the expanding, the collapsing and the view info
// class; the defaults describe a row that has no cells and cannot expand. The view data owns the
// record, and the record owns nothing it points at.
class TcxCustomGridRecord : public TObject {
public:
    using MetaType = TcxCustomGridRecordMeta;
    K_CLASS(TcxCustomGridRecord, TObject)
public:
    // Only stores its arguments. AIndex is -1 for the new item record.
    TcxCustomGridRecord(TcxCustomGridTableViewData* AViewData, Integer AIndex, const TcxRowInfo& ARecordInfo);
    ~TcxCustomGridRecord() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void DoCollapse(bool ARecurse) = 0;
    // Called by Expand after GetExpandable has answered true. It may free this record, and a class
    // where that happens answers true to GetIsDestroyedByExpanding.
    virtual void DoExpand(bool ARecurse) = 0;
    virtual bool GetIsDestroyedByExpanding() { return false; }
    // The gate for Expand, Collapse and the expanding keys, and for whether the view info lays out
    // an expand button.
    virtual bool GetExpandable() { return false; }
    virtual bool GetExpanded() { return false; }
    virtual bool GetDrawFocused();
    virtual bool GetDrawSelected();
    // While this answers false, KeyDown and KeyPress open no editor.
    virtual bool GetHasCells() { return false; }
    virtual bool GetIsData() { return true; }
    // False for the new item record, whose index is -1.
    virtual bool GetIsFirst() { return FIndex == 0; }
    virtual bool GetIsLast();
    virtual bool GetIsParent() { return false; }
    virtual TcxCustomGridRecord* GetParentRecord();
    virtual bool GetSelected();
    virtual bool GetVisible();
    virtual void SetSelected(bool Value);
    virtual AnsiString GetDisplayText(Integer AItemIndex);
    virtual Integer GetValueCount();
    virtual Variant GetValue(Integer AItemIndex);
    // Names the class of view info that lays this record out, so each kind of row can have its
    // own.
    virtual TcxCustomGridRecordViewInfoClass GetViewInfoClass() = 0;
    virtual bool CanFocus() { return true; }
    virtual TcxCustomGridRecord* GetFirstFocusableChild() { return nullptr; }
    virtual TcxCustomGridRecord* GetLastFocusableChild(bool ARecursive) {
        (void)ARecursive;
        return nullptr;
    }
    virtual void Invalidate(TcxCustomGridTableItem* AItem = nullptr);
    // AKey is an in and out value: 0 on return means the key was used.
    virtual void KeyDown(Word& AKey, TShiftState AShift);
    virtual void KeyPress(char& AKey);

    // --- plain operations -------------------------------------------------------
    TcxCustomGridTableViewData* GetViewData() const { return FViewData; }
    TcxCustomGridTableView* GetGridView() const;
    TcxCustomDataController* GetDataController() const;
    TcxCustomGridTableController* GetController() const;
    Integer GetIndex() const { return FIndex; }
    const TcxRowInfo& GetRecordInfo() const { return FRecordInfo; }
    Integer GetLevel() const { return FRecordInfo.Level; }
    Integer GetRecordIndex() const { return FRecordInfo.RecordIndex; }
    bool GetFocused();
    void SetFocused(bool Value);
    bool GetIsNewItemRecord();
    bool GetIsEditing();
    bool GetIsDragHighlighted();
    bool GetHasValidRecordIndex();
    bool GetHasViewInfo() const { return FViewInfo != nullptr; }
    TcxCustomGridRecordViewInfo* GetViewInfo() const { return FViewInfo; }
    // Stores the pointer without telling the view info linked before; the view info's constructor
    // and destructor keep the link right.
    void SetViewInfo(TcxCustomGridRecordViewInfo* Value) { FViewInfo = Value; }
    void SetExpanded(bool Value);
    // Does nothing on a record that cannot expand. Unlike SetExpanded it does not compare the
    // present state first.
    void Expand(bool ARecurse);
    void Collapse(bool ARecurse);
    bool IsLastInLevel(Integer ALevelOffset);
    void RefreshRecordInfo();
    void MakeVisible();
    bool GetKeyHandled() const { return FKeyHandled; }
    void SetKeyHandled(bool Value) { FKeyHandled = Value; }

protected:
    // A group row's display text and value are those of its level's item.
    virtual Integer MapItemIndex(Integer AItemIndex) { return AItemIndex; }
    Integer GetRowIndexForData();

private:
    // Set before an expanding key is carried out, unless that would free the record. KeyDown does
    // not clear it again; SetKeyHandled does.
    bool FKeyHandled = false;
    // The row in the view's list, not the controller's record index, which is in FRecordInfo. It
    // is set once, in the constructor.
    Integer FIndex;
    // A copy taken from the controller. It goes out of date when the rows change and is renewed by
    // RefreshRecordInfo.
    TcxRowInfo FRecordInfo;
    TcxCustomGridTableViewData* FViewData;
    // Not owned. View infos that share the record are not reached from here.
    TcxCustomGridRecordViewInfo* FViewInfo = nullptr;
};

// Owns the record objects and the new item record. The count of rows and the count of objects are
// separate: a list of 100000 rows may have 30 objects.
class TcxCustomGridTableViewData : public TcxCustomGridViewData {
    K_CLASS(TcxCustomGridTableViewData, TcxCustomGridViewData)
public:
    explicit TcxCustomGridTableViewData(TcxCustomGridView* AGridView) : TcxCustomGridViewData(AGridView) {}
    ~TcxCustomGridTableViewData() override;

    // Must answer a class that can be instantiated, since Create on an abstract one gives null.
    virtual TcxCustomGridRecordClass GetRecordClass(const TcxRowInfo& ARecordInfo) = 0;
    // CheckNewItemRecord asks for this once GetHasNewItemRecord has answered true.
    virtual TcxCustomGridRecordClass GetNewItemRecordClass() = 0;
    // Frees the records made so far, so pointers to them are dead afterwards.
    virtual void Refresh(Integer ARecordCount);
    virtual bool GetHasNewItemRecord() { return false; }

    TcxCustomGridTableView* GetTableView() const;
    Integer GetRecordCount() const { return FRecordCount; }
    // Made on first access; AIndex must lie inside the list.
    TcxCustomGridRecord* GetRecord(Integer AIndex);
    // Null outside the list, where GetRecord asserts.
    TcxCustomGridRecord* GetRecordByIndex(Integer AIndex);
    bool IsRecordIndexValid(Integer AIndex) const { return AIndex >= 0 && AIndex < GetRecordCount(); }
    // Takes the controller's record index, which differs from the row index once rows are sorted
    // or grouped.
    TcxCustomGridRecord* GetRecordByRecordIndex(Integer ARecordIndex);
    Integer GetRecordIndexOfRecord(TcxCustomGridRecord* ARecord) const {
        return ARecord ? ARecord->GetRecordIndex() : -1;
    }
    // The record as found by the last Refresh or RefreshRecords, not looked up at the call.
    TcxCustomGridRecord* GetEditingRecord() const { return FEditingRecord; }
    TcxCustomGridRecord* GetNewItemRecord() const { return FNewItemRecord; }
    void CollapseAll(bool ARecurse);
    void ExpandAll(bool ARecurse);
    void RefreshRecords();
    void CheckNewItemRecord();
    // Whether row I has a record object yet.
    bool IsRecordCreated(Integer AIndex) const {
        // Looks in the map without making the record, which GetRecord would do.
        return IsRecordIndexValid(AIndex) && FRecords.find(AIndex) != FRecords.end();
    }
    // Leaves out the new item record, which is not in the list.
    Integer GetCreatedRecordCount() const { return static_cast<Integer>(FCreated.size()); }
    // Frees the record objects of rows out of view that nothing holds; they
    // are made again when next needed. Runs only where no caller can hold
    // a record: from the site's message loop.
    void ReleaseOutOfViewRecords();

protected:
    // Whether a record object carries nothing that making it again loses.
    virtual bool CanReleaseRecord(TcxCustomGridRecord* ARecord) {
        (void)ARecord;
        // Keeps the record. A derived class has to answer true before ReleaseOutOfViewRecords
        // frees anything.
        return false;
    }

private:
    void ClearRecords();
    TcxCustomGridRecord* FindEditingRecord();

    // Not owned: it is one of the records in FRecords or the new item record, which is why
    // releasing passes it over.
    TcxCustomGridRecord* FEditingRecord = nullptr;
    // Owned here and held outside FRecords and FRecordCount. Null when the view has no new item
    // row.
    TcxCustomGridRecord* FNewItemRecord = nullptr;
    // Bounds the indexes GetRecord accepts, whether or not the rows have objects.
    Integer FRecordCount = 0;
    // The record objects made, by row: a few of the rows, whatever their
    // count, so a refresh touches no entry per row.
    std::unordered_map<Integer, TcxCustomGridRecord*> FRecords;
    // The rows whose record objects exist, in the order they were made.
    std::vector<Integer> FCreated;
};

// --- hit tests ------------------------------------------------------------------

class TcxGridRecordHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridRecordHitTest, TcxCustomGridViewHitTest)
public:
    // Static, so a derived class hides it with its own code, and the class named in the call
    // decides which is read.
    static Integer HitTestCode() { return 101; }
    // A click on the record counts as one.
    virtual bool CanClick() { return true; }
    TcxCustomGridRecord* GetGridRecord() const;
    void SetGridRecord(TcxCustomGridRecord* Value);
    TcxCustomGridTableViewData* GetViewData() const { return FViewData; }
    Integer GetGridRecordIndex() const { return FGridRecordIndex; }
    // True for the new item record, false for a row and for no record.
    bool GetGridRecordKind() const { return FIsNewItemRecord; }

private:
    TcxCustomGridTableViewData* FViewData = nullptr;
    // -1 both for no record and for the new item record; FIsNewItemRecord tells them apart.
    Integer FGridRecordIndex = -1;
    bool FIsNewItemRecord = false;
};

class TcxGridRecordCellHitTest : public TcxGridRecordHitTest {
    K_CLASS(TcxGridRecordCellHitTest, TcxGridRecordHitTest)
public:
    static Integer HitTestCode() { return 102; }
    TcxCustomGridTableItem* GetItem() const { return FItem; }
    // Separate from SetGridRecord, which leaves the item as it is, so a caller sets both.
    void SetItem(TcxCustomGridTableItem* Value) { FItem = Value; }

private:
    TcxCustomGridTableItem* FItem = nullptr;
};

// Being a record hit test, it carries the record whose button was hit, and MouseDown toggles that
// one.
class TcxGridExpandButtonHitTest : public TcxGridRecordHitTest {
    K_CLASS(TcxGridExpandButtonHitTest, TcxGridRecordHitTest)
public:
    static Integer HitTestCode() { return 103; }
    // A press here toggles the record and is not a click on it.
    bool CanClick() override { return false; }
};

// Not derived from the record hit test, so it names no record.
class TcxGridNavigatorHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridNavigatorHitTest, TcxCustomGridViewHitTest)
public:
    static Integer HitTestCode() { return 104; }
};

// --- record view info -----------------------------------------------------------

struct TcxCustomGridRecordViewInfoMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    virtual TcxCustomGridRecordViewInfo* Create(TcxCustomGridRecordsViewInfo* AOwner,
                                                TcxCustomGridRecord* ARecord) const {
        (void)AOwner, (void)ARecord;
        // As with the records, the root makes nothing.
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        TcxCustomGridRecordViewInfo* Create(TcxCustomGridRecordsViewInfo* AOwner,
                                            TcxCustomGridRecord* ARecord) const override {
            // An abstract view info class cannot be made, so the call goes to its base.
            if constexpr (!std::is_abstract_v<Self>)
                return new Self(AOwner, ARecord);
            else
                return Base::Create(AOwner, ARecord);
        }
    };
};

// The layout of one record. Calculate sets the bounds and the expand button, and the painter and
// the hit tests read them. The record can be destroyed first, so code that uses FRecord has to
// test it for null.
class TcxCustomGridRecordViewInfo : public TcxCustomGridViewCellViewInfo {
public:
    using MetaType = TcxCustomGridRecordViewInfoMeta;
    K_CLASS(TcxCustomGridRecordViewInfo, TcxCustomGridViewCellViewInfo)
public:
    TcxCustomGridRecordViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo, TcxCustomGridRecord* ARecord);
    ~TcxCustomGridRecordViewInfo() override;

    // Overrides of the cell base.
    Integer CalculateHeight() override { return 0; }
    Integer CalculateWidth() override { return 0; }
    TColor GetBorderColor(TcxBorder) override { return clDefault; }
    Integer GetBorderWidth(TcxBorder) override { return 0; }
    TcxCanvas* GetCanvas() override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TBitmap* GetBackgroundBitmap() override;
    // Goes through the height cache of the view, so CalculateHeight does not run for each call.
    Integer GetHeight() override;
    bool GetVisible() override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    // Also resets the records view info, since the rows' common layout data depends on this one.
    void BeforeRecalculation() override;
    void Offset(Integer DX, Integer DY) override;
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    TcxCustomGridCellPainterClass GetPainterClass() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void CalculateExpandButtonBounds(TRect& ABounds);
    virtual bool GetSelected();
    virtual void ControlFocusChanged() {}
    virtual bool GetAutoHeight() { return false; }
    // The bitmap fills the content bounds, so a class that narrows its content narrows the bitmap
    // with it.
    virtual void GetBackgroundBitmapBounds(TRect& R) { GetContentBoundsOf(R); }
    virtual bool GetCellTransparent(TcxCustomGridCellViewInfo* ACell);
    virtual void GetContentBoundsOf(TRect& R) { R = Bounds(); }
    // An override must set all of R: Calculate passes in the button bounds of the last layout.
    virtual void GetExpandButtonAreaBounds(TRect& R) = 0;
    virtual void GetFocusRectBounds(TRect& R) { R = Bounds(); }
    // True leaves the rectangle out while the view is not focused; it does not hide it in a
    // focused view.
    virtual bool GetHideFocusRect();
    virtual bool GetShowFocusRect();
    virtual bool CanFocusByHitTest(TcxCustomGridHitTest* AHitTest);
    virtual bool IsDetailVisible(TcxCustomGridView* AGridView) {
        (void)AGridView;
        return false;
    }
    virtual void VisibilityChanged(bool AVisible) { (void)AVisible; }
    // Answers false if the view was destroyed on the way, and then this object must not be used
    // any more.
    virtual bool FocusRecord(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift);
    virtual void GetBoundsForItem(TcxCustomGridTableItem* AItem, TRect& R);
    // An empty rectangle here. A class with cells overrides it, or a change of one item would
    // report nothing to redraw.
    virtual void GetCellBoundsForItem(TcxCustomGridTableItem* AItem, TRect& R) {
        (void)AItem;
        R = TRect{};
    }
    virtual TcxCustomGridCellViewInfo* GetCellViewInfoByItem(TcxCustomGridTableItem* AItem) {
        (void)AItem;
        return nullptr;
    }
    // A negative height stands for the row's own, from GetHeight.
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;

    // --- plain operations -------------------------------------------------------
    Integer GetIndex() const;
    bool GetFocused();
    bool GetExpanded();
    TcxCustomGridTableViewInfoCacheItem* GetCacheItem();
    void Recalculate();
    TcxCustomGridRecord* GetGridRecord() const { return FRecord; }
    // The record went first.
    void RecordDestroyed() { FRecord = nullptr; }
    TcxCustomGridRecordsViewInfo* GetRecordsViewInfo() const { return FRecordsViewInfo; }
    const TRect& GetExpandButtonBounds() const { return FExpandButtonBounds; }
    // True if the record already had a view info when this one was made.
    bool GetSharesRecordLink() const { return FSharesRecordLink; }
    // True from the first Calculate on; it is not reset later.
    bool GetIsCalculated() const { return FCalculated; }
    TcxCustomGridTableView* GetTableView() const;

private:
    // Empty when there is no record or it cannot expand.
    TRect FExpandButtonBounds{};
    bool FExpanded = false;
    // Kept apart from the value, so that a stored false is not asked for again.
    bool FExpandedCalculated = false;
    bool FSharesRecordLink = false;
    // Not owned. It is used without a null test, so it must outlive this object.
    TcxCustomGridRecordsViewInfo* FRecordsViewInfo;
    bool FSelected = false;
    bool FSelectedCalculated = false;
    bool FCalculated = false;
    // Null if none was given or once the linked record has been destroyed.
    TcxCustomGridRecord* FRecord;
};

// A cell of a record: drawn on the records' canvas, over the record's
// background, hit as the record.
class TcxGridTableCellViewInfo : public TcxCustomGridViewCellViewInfo {
    K_CLASS(TcxGridTableCellViewInfo, TcxCustomGridViewCellViewInfo)
public:
    // Takes the grid view info from the record's view info, which must not be null.
    explicit TcxGridTableCellViewInfo(TcxCustomGridRecordViewInfo* ARecordViewInfo);

    // Overrides of the cell base.
    Integer CalculateHeight() override { return 0; }
    Integer CalculateWidth() override { return 0; }
    TColor GetBorderColor(TcxBorder) override { return clDefault; }
    Integer GetBorderWidth(TcxBorder) override { return 0; }
    TcxCanvas* GetCanvas() override;
    TBitmap* GetBackgroundBitmap() override;
    // Means that the record's bitmap shows through this cell, as the cell has none of its own.
    bool HasBackgroundBitmap() override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual bool GetSelected();
    // A cell answering True is drawn selected whenever its record is.
    virtual bool GetAlwaysSelected() { return false; }
    // A cell answering False is never drawn selected.
    virtual bool GetSelectable() { return false; }

    TcxCustomGridRecordViewInfo* GetRecordViewInfo() const { return FRecordViewInfo; }
    TcxCustomGridRecord* GetGridRecord() const;

protected:
    // The item whose cell this is (none for cells of the whole record).
    virtual TcxCustomGridTableItem* GetCellItem() { return nullptr; }

private:
    // Not owned. Canvas, background and record are read through it, so it must outlive the cell.
    TcxCustomGridRecordViewInfo* FRecordViewInfo;
    bool FSelected = false;
    // Cleared at each Calculate, so the selection is asked for once per layout.
    bool FSelectedCalculated = false;
};

// Draws a record's frame: its expand button and background before the
// row's cells, its focus rectangle after them.
class TcxCustomGridRecordPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxCustomGridRecordPainter, TcxCustomGridCellPainter)
public:
    TcxCustomGridRecordPainter(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo)
        : TcxCustomGridCellPainter(ACanvas, AViewInfo) {}

    void AfterPaint() override;
    void BeforePaint() override;
    void DrawBackground() override;
    // The rows draw their cells; the record itself has no content.
    void DrawContent() override {}

    // --- virtual operations, in slot order ----------------------------------
    virtual void DrawExpandButton();
    // Overridable apart from AfterPaint, so a class can change the rectangle and still have its
    // bounds kept out of the background.
    virtual void DrawFocusRect();

    // The cast is unchecked, so this painter may be made for record view infos only.
    TcxCustomGridRecordViewInfo* GetRecordViewInfo() const {
        return static_cast<TcxCustomGridRecordViewInfo*>(GetViewInfo());
    }
};
