// The rows of the column table view as laid out on screen: the row base
// with its level indents, separator and closing grid line; the data row
// with one cell per column header and the preview band; the new-item row
// with its info text and separator; the group row with its group cell; and
// the painters that draw them.
#pragma once

#include "ui/grid/cxGridTableDataCellViewInfo.h"

#include <vector>

class TcxGridTableView;
class TcxGridTableViewInfo;
class TcxGridRowsViewInfo;
class TcxGridColumn;
class TcxGridIndicatorRowItemViewInfo;
class TcxGridRowFootersViewInfo;
struct TcxGridRowFootersViewInfoMeta;
using TcxGridRowFootersViewInfoClass = const TcxGridRowFootersViewInfoMeta*;

// --- hit tests -------------------------------------------------------------------

class TcxGridRowLevelIndentHitTest : public TcxGridRecordHitTest {
    K_CLASS(TcxGridRowLevelIndentHitTest, TcxGridRecordHitTest)
public:
    static Integer HitTestCode() { return htRowLevelIndent; }
    bool CanClick() override { return false; }
};

class TcxGridPreviewHitTest : public TcxGridRecordCellHitTest {
    K_CLASS(TcxGridPreviewHitTest, TcxGridRecordCellHitTest)
public:
    static Integer HitTestCode() { return htPreview; }
};

// --- row base ------------------------------------------------------------------------

class TcxCustomGridRowViewInfo : public TcxCustomGridRecordViewInfo {
    K_CLASS(TcxCustomGridRowViewInfo, TcxCustomGridRecordViewInfo)
public:
    TcxCustomGridRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo, TcxCustomGridRecord* ARecord);
    ~TcxCustomGridRowViewInfo() override;

    // Overrides of the record base.
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
    void Offset(Integer DX, Integer DY) override;
    void BeforeRecalculation() override;
    Integer CalculateWidth() override;
    void GetContentBoundsOf(TRect& R) override;
    void GetExpandButtonAreaBounds(TRect& R) override { R = TRect{}; }
    void GetFocusRectBounds(TRect& R) override;
    bool GetAutoHeight() override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    void GetViewParams(TcxViewParams& AParams) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual bool CanSize() { return false; }
    // Keeps a height being dragged at or above the row's non-cell parts.
    virtual void CheckRowHeight(Integer& AValue);
    virtual Integer GetCellsHeight() { return GetBaseHeight(); }
    virtual Integer GetNonBaseHeight();
    virtual Integer GetContentLeft();
    virtual Integer GetBaseHeight() { return Bounds().Height() - GetNonBaseHeight(); }
    virtual Integer GetDataLeft() { return GetContentLeft(); }
    virtual Integer GetDataWidth() { return GetContentWidth(); }
    // The height of the group footers under the row.
    virtual Integer GetFootersHeight();
    virtual TcxGridRowFootersViewInfoClass GetFootersViewInfoClass();
    virtual void GetLastHorzGridLineBounds(TRect& R);
    virtual Integer GetMaxHeight() { return Bounds().Height(); }
    virtual Integer GetNonCellsHeight() { return Bounds().Height() - GetCellsHeight(); }
    // The height the rows view info counts when it stacks the rows.
    virtual Integer GetRowHeight() { return GetHeight(); }
    virtual void GetSeparatorBounds(TRect& R);
    virtual TColor GetSeparatorColor();
    virtual bool HasSeparator() { return GetSeparatorWidth() > 0; }
    virtual bool HasFooter(Integer AIndex);
    virtual bool HasLastHorzGridLine();
    virtual void SetRowHeight(Integer Value) = 0;
    virtual Integer GetSeparatorWidth();

    // --- plain operations -------------------------------------------------------
    // The group footers, made on first use and again at every Calculate.
    TcxGridRowFootersViewInfo* GetFootersViewInfo();
    // The row's item in the indicator (made with the row).
    TcxGridIndicatorRowItemViewInfo* GetIndicatorItem() const { return FIndicatorItem; }
    // The indicator went first.
    void IndicatorItemDestroyed() { FIndicatorItem = nullptr; }
    TcxGridTableView* GetGridView() const;
    TcxGridTableViewInfo* GetGridViewInfo() const;
    TcxGridRowsViewInfo* GetRowsViewInfo() const;
    Integer GetLevel() const;
    Integer GetLevelIndent() const;
    // Measured before the row is placed too: then from the width it will get.
    Integer GetContentWidth() override;
    // Whether the group at ALevel ends with this row.
    bool GroupEndsHere(Integer ALevel);
    Integer GetLevelIndentCount() const { return GetLevel(); }
    // The indent cell of ALevel, and inside it the background and the two
    // grid-line strips.
    void GetLevelIndentBounds(Integer ALevel, TRect& R);
    void GetLevelIndentBackgroundBounds(Integer ALevel, TRect& R);
    void GetLevelIndentVertLineBounds(Integer ALevel, TRect& R);
    void GetLevelIndentHorzLineBounds(Integer ALevel, TRect& R);
    // The whole row and, when shown, its item in the indicator.
    void GetRepaintBounds(TRect& R);
    bool HasHorzGridLines();

private:
    TcxGridRowFootersViewInfo* FFootersViewInfo = nullptr;
    TcxGridIndicatorRowItemViewInfo* FIndicatorItem = nullptr;
};

// --- cells of a row ------------------------------------------------------------------

// A non-data cell of a row: bordered in the view's grid lines, drawn in the
// record's content colours.
class TcxGridCellViewInfo : public TcxGridTableCellViewInfo {
    K_CLASS(TcxGridCellViewInfo, TcxGridTableCellViewInfo)
public:
    explicit TcxGridCellViewInfo(TcxCustomGridRowViewInfo* ARowViewInfo);
    TColor GetBorderColor(TcxBorder) override;
    Integer GetBorderWidth(TcxBorder) override;
    TcxBorders GetBorders() override;
    void GetViewParams(TcxViewParams& AParams) override;
    TcxCustomGridRowViewInfo* GetRowViewInfo() const {
        return static_cast<TcxCustomGridRowViewInfo*>(GetRecordViewInfo());
    }
    TcxGridTableView* GetGridView() const { return GetRowViewInfo()->GetGridView(); }
    // Group cells, preview bands and the cells area close the row on the right.
    virtual bool GetIsRightmost() { return true; }
};

class TcxGridDataCellViewInfo : public TcxGridTableDataCellViewInfo {
    K_CLASS(TcxGridDataCellViewInfo, TcxGridTableDataCellViewInfo)
public:
    TcxGridDataCellViewInfo(TcxCustomGridRecordViewInfo* ARecordViewInfo, TcxCustomGridTableItem* AItem);
    TColor GetBorderColor(TcxBorder) override;
    Integer GetBorderWidth(TcxBorder) override { return 1; }
    TcxBorders GetBorders() override;
    bool GetMultiLine() override;
    void BeforeRecalculation() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    virtual bool GetIsRightmost();
    TcxGridDataRowViewInfo* GetDataRowViewInfo() const;
};

class TcxGridDataRowCellsAreaViewInfo : public TcxGridCellViewInfo {
    K_CLASS(TcxGridDataRowCellsAreaViewInfo, TcxGridCellViewInfo)
public:
    explicit TcxGridDataRowCellsAreaViewInfo(TcxCustomGridRowViewInfo* ARowViewInfo);
    Integer CalculateHeight() override { return 0; }
    Integer CalculateWidth() override { return 0; }
    TcxBorders GetBorders() override;
    bool GetSelectable() override { return true; }
    bool GetVisible() override { return FVisible; }
    // --- virtual operations, in slot order ----------------------------------
    virtual bool CalculateVisible();
    virtual bool HasBottomBorder();

private:
    bool FVisible;
};

class TcxGridPreviewCellViewInfo : public TcxGridDataCellViewInfo {
    K_CLASS(TcxGridPreviewCellViewInfo, TcxGridDataCellViewInfo)
public:
    using TcxGridDataCellViewInfo::TcxGridDataCellViewInfo;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    bool GetIsRightmost() override { return true; }
    bool GetMultiLine() override { return true; }
    Integer GetMaxLineCount() override;
    TBitmap* GetBackgroundBitmap() override;
    bool HasBackgroundBitmap() override { return GetBackgroundBitmap() != nullptr; }
    void GetTextAreaBounds(TRect& R) override;
    void GetEditViewDataContentOffsets(TRect& AOffsets) override;
    void GetViewParams(TcxViewParams& AParams) override;
    TcxCustomGridHitTestClass GetHitTestClass() override { return TcxGridPreviewHitTest::ClassRef(); }
    // The band's height for its record, kept in the record's cache item.
    Integer GetBandHeight();
};

class TcxGridGroupCellViewInfo : public TcxGridCellViewInfo {
    K_CLASS(TcxGridGroupCellViewInfo, TcxGridCellViewInfo)
public:
    using TcxGridCellViewInfo::TcxGridCellViewInfo;
    Integer CalculateHeight() override { return 0; }
    Integer CalculateWidth() override { return 0; }
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    AnsiString GetText() override;
    TBitmap* GetBackgroundBitmap() override;
    bool HasBackgroundBitmap() override { return GetBackgroundBitmap() != nullptr; }
    void GetBorderBounds(TcxBorder ASide, TRect& R) override;
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TcxViewParams& AParams) override;
    bool HasCustomDraw() override;
    bool DoCustomDraw(TcxCanvas* ACanvas) override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    // The part of the bottom border under the expand button, in the group's
    // colour when the row is expanded.
    void GetExpandedBottomPartBounds(TRect& R);
};

// --- row kinds ----------------------------------------------------------------------

class TcxGridDataRowViewInfo : public TcxCustomGridRowViewInfo {
    K_CLASS(TcxGridDataRowViewInfo, TcxCustomGridRowViewInfo)
public:
    TcxGridDataRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo, TcxCustomGridRecord* ARecord);
    ~TcxGridDataRowViewInfo() override;

    Integer CalculateHeight() override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
    void Offset(Integer DX, Integer DY) override;
    void BeforeRecalculation() override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    void GetBackgroundBitmapBounds(TRect& R) override;
    TcxCustomGridCellViewInfo* GetCellViewInfoByItem(TcxCustomGridTableItem* AItem) override;
    void GetCellBoundsForItem(TcxCustomGridTableItem* AItem, TRect& R) override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    bool CanSize() override;
    Integer GetCellsHeight() override;
    void SetRowHeight(Integer Value) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void CalculateCell(Integer AIndex);
    virtual Integer GetCellHeight(Integer AIndex);
    virtual Integer CalculateCellsHeight();
    virtual Integer GetCellLeftBound(Integer AIndex);
    virtual Integer GetCellTopBound(Integer AIndex);
    virtual void GetDataBounds(TRect& R) { R = FDataBounds; }
    virtual TcxGridDataCellViewInfo* CreateCellViewInfo(TcxCustomGridTableItem* AItem);
    virtual TcxGridPreviewCellViewInfo* CreatePreviewViewInfo(TcxCustomGridTableItem* AItem);
    virtual Integer GetCellWidth(Integer AIndex);
    virtual bool HasPreview() { return FPreviewViewInfo != nullptr; }
    virtual bool IsCellVisible(Integer AIndex);
    virtual void CellBeforeRecalculation(TcxGridDataCellViewInfo* ACell) { (void)ACell; }
    virtual TcxBorders GetCellBorders(bool AIsRightmost);

    // --- plain operations -------------------------------------------------------
    Integer GetCellViewInfoCount() const { return static_cast<Integer>(FCellViewInfos.size()); }
    // Made on first use.
    TcxGridDataCellViewInfo* GetCellViewInfo(Integer AIndex);
    // The entry as it is: nil while not made.
    TcxGridDataCellViewInfo* GetInternalCellViewInfo(Integer AIndex) const;
    TcxGridDataRowCellsAreaViewInfo* GetCellsAreaViewInfo() const { return FCellsAreaViewInfo; }
    TcxGridPreviewCellViewInfo* GetPreviewViewInfo() const { return FPreviewViewInfo; }
    Integer GetPreviewHeight();
    Integer GetCellHeightValue() const { return FCellHeight; }

protected:
    // The header cell (its column) that the cell at AIndex follows.
    TcxCustomGridTableItem* GetColumnOf(Integer AIndex);

private:
    void FreeCell(Integer AIndex);

    std::vector<TcxGridDataCellViewInfo*> FCellViewInfos;
    TcxGridDataRowCellsAreaViewInfo* FCellsAreaViewInfo = nullptr;
    TcxGridPreviewCellViewInfo* FPreviewViewInfo = nullptr;
    TRect FDataBounds{};
    Integer FCellHeight = 0;
};

class TcxGridNewItemRowViewInfo : public TcxGridDataRowViewInfo {
    K_CLASS(TcxGridNewItemRowViewInfo, TcxGridDataRowViewInfo)
public:
    using TcxGridDataRowViewInfo::TcxGridDataRowViewInfo;
    // Not among the rows on screen, and always shown when made.
    bool GetVisible() override { return true; }
    Integer CalculateHeight() override;
    Integer GetHeight() override;
    Integer GetNonBaseHeight() override;
    Integer GetSeparatorWidth() override;
    bool HasSeparator() override { return true; }
    bool HasLastHorzGridLine() override { return false; }
    bool HasPreview() override { return false; }
    bool GetAutoHeight() override { return false; }
    bool CanSize() override { return false; }
    Integer GetCellLeftBound(Integer AIndex) override;
    Integer GetCellWidth(Integer AIndex) override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    void GetSeparatorBounds(TRect& R) override;
    TColor GetSeparatorColor() override;
    // --- virtual operations, in slot order ----------------------------------
    virtual bool GetShowInfoText();
    // --- plain operations -------------------------------------------------------
    AnsiString GetInfoText();
    void GetInfoTextBounds(TRect& R);
    void GetInfoTextParams(TcxViewParams& AParams);

private:
    Integer FHeight = 0;
};

class TcxGridGroupRowViewInfo : public TcxCustomGridRowViewInfo {
    K_CLASS(TcxGridGroupRowViewInfo, TcxCustomGridRowViewInfo)
public:
    TcxGridGroupRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo, TcxCustomGridRecord* ARecord);
    ~TcxGridGroupRowViewInfo() override;

    Integer CalculateHeight() override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
    void Offset(Integer DX, Integer DY) override;
    void BeforeRecalculation() override;
    void GetExpandButtonAreaBounds(TRect& R) override;
    bool GetShowFocusRect() override { return true; }
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    bool CanSize() override;
    bool HasFooter(Integer AIndex) override;
    void GetSeparatorBounds(TRect& R) override;
    void SetRowHeight(Integer Value) override;

    // --- virtual operations, in slot order ----------------------------------
    // The part of the full separator left of where an expanded row's
    // separator starts: painted as an indent cell of the row's level.
    virtual void GetIndentSeparatorBounds(TRect& R);

    TcxGridGroupCellViewInfo* GetCellViewInfo() const { return FCellViewInfo; }

private:
    TcxGridGroupCellViewInfo* FCellViewInfo;
};

// --- painters ------------------------------------------------------------------------

// Paints what every row kind has: group footers, level indents, the closing
// grid line and the separator, then the record frame.
class TcxCustomGridRowPainter : public TcxCustomGridRecordPainter {
    K_CLASS(TcxCustomGridRowPainter, TcxCustomGridRecordPainter)
public:
    using TcxCustomGridRecordPainter::TcxCustomGridRecordPainter;
    void Paint() override;
    // --- virtual operations, in slot order ----------------------------------
    virtual void DrawFooters();
    virtual void DrawIndent();
    virtual void DrawIndentPart(Integer ALevel, const TRect& ABounds);
    virtual void DrawLastHorzGridLine();
    virtual void DrawSeparator();

    TcxCustomGridRowViewInfo* GetRowViewInfo() const {
        return static_cast<TcxCustomGridRowViewInfo*>(GetViewInfo());
    }
};

// Hands its border lines to the view painter, which draws all of a paint's
// grid lines at once.
class TcxGridDataCellPainter : public TcxGridTableDataCellPainter {
    K_CLASS(TcxGridDataCellPainter, TcxGridTableDataCellPainter)
public:
    using TcxGridTableDataCellPainter::TcxGridTableDataCellPainter;
    void DrawBorder(TcxBorder ASide) override;
};

class TcxGridDataRowPainter : public TcxCustomGridRowPainter {
    K_CLASS(TcxGridDataRowPainter, TcxCustomGridRowPainter)
public:
    using TcxCustomGridRowPainter::TcxCustomGridRowPainter;
    void Paint() override;
    // --- virtual operations, in slot order ----------------------------------
    virtual bool DrawCells() { return true; }

    TcxGridDataRowViewInfo* GetDataRowViewInfo() const {
        return static_cast<TcxGridDataRowViewInfo*>(GetViewInfo());
    }

protected:
    void PaintCells();
};

class TcxGridNewItemRowPainter : public TcxGridDataRowPainter {
    K_CLASS(TcxGridNewItemRowPainter, TcxGridDataRowPainter)
public:
    using TcxGridDataRowPainter::TcxGridDataRowPainter;
    void DrawBackground() override;
    bool DrawCells() override;
    void DrawSeparator() override;
    void Paint() override;
    // --- virtual operations, in slot order ----------------------------------
    virtual void DrawInfoText();

    TcxGridNewItemRowViewInfo* GetNewItemRowViewInfo() const {
        return static_cast<TcxGridNewItemRowViewInfo*>(GetViewInfo());
    }
};

class TcxGridGroupCellPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxGridGroupCellPainter, TcxCustomGridCellPainter)
public:
    using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
    void DrawBorder(TcxBorder ASide) override;
};

class TcxGridGroupRowPainter : public TcxCustomGridRowPainter {
    K_CLASS(TcxGridGroupRowPainter, TcxCustomGridRowPainter)
public:
    using TcxCustomGridRowPainter::TcxCustomGridRowPainter;
    void DrawBackground() override {}
    void DrawSeparator() override;
    void Paint() override;
};
