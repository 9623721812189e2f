// The layout of the column table view inside its site: the parts stacked
// above and below the rows (group-by box and header at the top, footer and
// filter bar at the bottom), the indicator column at the left, the rows
// between them, the data width, the counting of visible rows, the
// rectangles a scroll moves, and the per-record cache of row heights.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGridTableRows.h"

#include <vector>

class TcxGridFilterViewInfo;
class TcxGridFooterViewInfo;
class TcxGridIndicatorViewInfo;

class TcxCustomGridPartViewInfo;
class TcxGridColumnHeaderViewInfo;
class TcxGridGroupByBoxViewInfo;
class TcxGridHeaderViewInfo;
class TcxGridTableController;

// What makes a part, and the indicator, of a table view info: a view info
// descendant overrides the getter to put another kind in its place.
using TcxGridTablePartViewInfoClass = TcxCustomGridPartViewInfo* (*)(TcxGridTableViewInfo*);
using TcxGridTableCellViewInfoClass = TcxCustomGridViewCellViewInfo* (*)(TcxGridTableViewInfo*);
template <class T> TcxCustomGridPartViewInfo* cxGridCreatePart(TcxGridTableViewInfo* AViewInfo) {
    return new T(AViewInfo);
}
template <class T> TcxCustomGridViewCellViewInfo* cxGridCreateTableCell(TcxGridTableViewInfo* AViewInfo) {
    return new T(AViewInfo);
}

class TcxGridRowsViewInfo : public TcxCustomGridRecordsViewInfo {
    K_CLASS(TcxGridRowsViewInfo, TcxCustomGridRecordsViewInfo)
public:
    explicit TcxGridRowsViewInfo(TcxCustomGridTableViewInfo* AViewInfo);
    ~TcxGridRowsViewInfo() override;

    // Overrides of the records base.
    void Calculate() override;
    void GetBounds(TRect& R) override;
    void CalculateVisibleCount() override;
    TBitmap* GetBackgroundBitmap() override;
    Integer GetItemLeftBound(Integer AIndex) override;
    Integer GetItemsOffset(Integer ADelta) override;
    Integer GetItemTopBound(Integer AIndex) override;
    void OffsetItem(Integer AIndex, Integer ADistance) override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    TcxCustomGridRecordViewInfo* GetRealItemByRecord(TcxCustomGridRecord* ARecord,
                                                     Integer ARecordIndex) override;
    void Offset(Integer ADX, Integer ADY) override;
    TcxCustomGridRecordsPainterClass GetPainterClass() override;
    bool GetAutoDataCellHeight() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void CalculateConstants();
    virtual void GetRowsAreaBounds(TRect& R) { R = FRowsAreaBounds; }
    virtual Integer GetRowHeight() { return FRowHeight; }
    virtual Integer CalculateGroupRowHeight();
    virtual Integer GetAvailableHeight() { return FRowsAreaBounds.Height(); }
    virtual Integer CalculateDataRowHeight();
    virtual Integer GetRowStep() { return FDataRowHeight + GetSeparatorWidth(); }
    virtual TBitmap* GetGroupBackgroundBitmap();
    virtual bool IsHorizontallyScrolled();
    virtual TcxCustomGridRecordViewInfoClass GetNewItemRowViewInfoClass();
    virtual Integer GetRowWidth() { return GetBoundsField().Width(); }
    virtual Integer GetSeparatorWidth();
    virtual bool GetShowNewItemRow();
    // For no row: whether the rows end with a closing grid line.
    virtual bool HasLastHorzGridLine(TcxCustomGridRowViewInfo* ARow = nullptr);
    virtual Integer CalculateRowHeightForFont(TFont* AFont);
    virtual bool CanDataRowSize();
    virtual Integer GetMaxRowHeight() { return GetAvailableHeight(); }
    virtual bool IsDataRowHeightAssigned();

    // --- plain operations -------------------------------------------------------
    TcxGridTableView* GetGridView() const;
    TcxGridTableViewInfo* GetGridViewInfo() const;
    TcxGridNewItemRowViewInfo* GetNewItemRowViewInfo() const { return FNewItemRowViewInfo; }
    Integer GetDataRowHeight() const { return FDataRowHeight; }
    Integer GetGroupRowHeight() const { return FGroupRowHeight; }
    Integer GetPartVisibleCount() const { return FPartVisibleCount; }
    // The rest height noted while the rows were counted.
    Integer GetRestHeight() const { return FRestHeight; }
    // A row counted as fully visible is also placed; the others only while
    // the last one partly fits.
    TcxCustomGridRowViewInfo* GetRow(Integer AIndex) {
        return static_cast<TcxCustomGridRowViewInfo*>(GetItem(AIndex));
    }
    // The widest best fit of the column's cells in the rows' group footers.
    Integer GetFooterCellBestFitWidth(TcxGridColumn* AColumn);

private:
    void CreateNewItemRow();

    TcxGridNewItemRowViewInfo* FNewItemRowViewInfo = nullptr;
    TRect FRowsAreaBounds{};
    Integer FDataRowHeight = 0;
    Integer FGroupRowHeight = 0;
    Integer FRowHeight = 0;
    Integer FRestHeight = 0;
    Integer FPartVisibleCount = 0;
    bool FCounting = false;
};

// Paints the new-item row, then the records on screen.
class TcxGridRowsPainter : public TcxCustomGridRecordsPainter {
    K_CLASS(TcxGridRowsPainter, TcxCustomGridRecordsPainter)
public:
    using TcxCustomGridRecordsPainter::TcxCustomGridRecordsPainter;
    void Paint() override;
};

class TcxGridTableViewInfo : public TcxCustomGridTableViewInfo {
    K_CLASS(TcxGridTableViewInfo, TcxCustomGridTableViewInfo)
public:
    explicit TcxGridTableViewInfo(TcxCustomGridView* AGridView);
    ~TcxGridTableViewInfo() override;

    // Overrides of the table view info base.
    void CreateViewInfos() override;
    void DestroyViewInfos(bool AIsRecreating) override;
    void AfterCalculating() override;
    void BeforeCalculating() override;
    void Calculate() override;
    void GetClientBounds(TRect& R) override;
    void MeasureHeight(Integer AMaxSize, Integer& AHeight, bool& AFullyVisible) override;
    void MeasureWidth(Integer& AMaxWidth, Integer& AWidth) override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    // The customization form's hit test when P (client coordinates) lies
    // over the open form.
    TcxCustomGridHitTest* GetCustomizationFormHitTest(TPoint P);
    TcxCustomGridRecordsViewInfoClass GetRecordsViewInfoClass() override;
    void GetRecordsScrollBounds(TRect& R) override;
    void GetHorzScrollBounds(TRect& R) override;
    void OffsetView(Integer ADX, Integer ADY) override;
    Integer GetEstimatedVisibleRecordCount() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual TcxCustomGridCellPainterClass GetFooterPainterClass();
    virtual Integer CalculateDataWidth();
    virtual void CalculatePartBounds(TcxCustomGridPartViewInfo* APart, TRect& R);
    virtual TcxGridTablePartViewInfoClass GetFilterViewInfoClass();
    virtual Integer GetLevelIndentsWidth();
    virtual TcxGridTablePartViewInfoClass GetFooterViewInfoClass();
    virtual Integer GetGridLineWidth() { return 1; }
    virtual TcxGridTablePartViewInfoClass GetGroupByBoxViewInfoClass();
    virtual TcxGridTablePartViewInfoClass GetHeaderViewInfoClass();
    virtual TcxGridTableCellViewInfoClass GetIndicatorViewInfoClass();
    virtual TColor GetGridLineColor();
    virtual Integer GetNonRecordsAreaHeight(bool ACheckScrollBar);
    virtual TcxBorders GetCellBorders(bool AIsRightmost, bool AIsBottom);
    // The per-cell height and top offset inside a row; one row of cells here.
    virtual Integer GetCellHeight(Integer AIndex, Integer ACellHeight) {
        (void)AIndex;
        return ACellHeight;
    }
    virtual Integer GetCellTopOffset(Integer AIndex, Integer ACellHeight) {
        (void)AIndex, (void)ACellHeight;
        return 0;
    }
    virtual void CalculateVertScrollRects(Integer ADY, TRect& AScrollRect, TRect& AUpdateRect);
    virtual void CalculateHorzScrollRects(Integer ADX, TRect& AScrollRect, TRect& AUpdateRect);

    // --- parts ----------------------------------------------------------------------
    // Parts add themselves when made and leave when freed.
    void AddPart(TcxCustomGridPartViewInfo* APart);
    void RemovePart(TcxCustomGridPartViewInfo* APart);
    Integer GetPartCount() const { return static_cast<Integer>(FParts.size()); }
    TcxCustomGridPartViewInfo* GetPart(Integer AIndex) const {
        KELDRO_ASSERT_INDEX(AIndex, FParts.size());
        return FParts[static_cast<std::size_t>(AIndex)];
    }
    Integer GetPartIndex(const TcxCustomGridPartViewInfo* APart) const;

    // The parts and the indicator of the current layout (nil when the view
    // info makes none of that kind).
    TcxGridGroupByBoxViewInfo* GetGroupByBoxViewInfo() const { return FGroupByBoxViewInfo; }
    TcxGridHeaderViewInfo* GetHeaderViewInfo() const { return FHeaderViewInfo; }
    TcxCustomGridPartViewInfo* GetFilterPart() const { return FFilterViewInfo; }
    TcxCustomGridPartViewInfo* GetFooterPart() const { return FFooterViewInfo; }
    TcxCustomGridViewCellViewInfo* GetIndicatorCell() const { return FIndicatorViewInfo; }
    // The same as their own classes.
    TcxGridFilterViewInfo* GetFilterViewInfo() const;
    TcxGridFooterViewInfo* GetFooterViewInfo() const;
    TcxGridIndicatorViewInfo* GetIndicatorViewInfo() const;

    // --- the column headers the rows follow ---------------------------------------
    // These answer from the header part; a view info without one lays the
    // columns side by side from the rows' left, the first one widened by
    // the level indents.
    Integer GetHeaderItemCount();
    TcxCustomGridTableItem* GetHeaderItemColumn(Integer AIndex);
    bool GetHeaderItemVisible(Integer AIndex);
    // The header cell's right edge, data width and bounds less its shared
    // left border.
    Integer GetHeaderItemRight(Integer AIndex);
    Integer GetHeaderItemDataWidth(Integer AIndex);
    Integer GetHeaderItemWidth(Integer AIndex);
    void GetHeaderItemRealBounds(Integer AIndex, TRect& R);
    Integer GetHeaderHeight();
    Integer GetHeaderWidth();
    Integer GetFooterHeight();
    Integer GetIndicatorWidth();

    // --- plain operations -------------------------------------------------------
    TcxGridTableView* GetGridView() const;
    TcxGridTableController* GetController() const;
    TcxGridRowsViewInfo* GetRowsViewInfo() const {
        return static_cast<TcxGridRowsViewInfo*>(GetRecordsViewInfo());
    }
    Integer GetDataWidth();
    Integer GetLeftPos();
    Integer GetTopPartsHeight();
    Integer GetBottomPartsHeight();
    void GetDataAreaBounds(TRect& R);
    // Whether this view info only measures (it leaves the grid-mode buffer alone).
    bool GetIsTemporary() { return IsInternalUseInChain() || GetIsMeasuring(); }
    // Records that fit in the site's client height.
    Integer GetRowsThatFit();
    Integer GetPopupHeight(Integer ARowCount);
    Integer GetNearestPopupHeight(Integer AHeight, bool AAdditionalRecord);
    Integer GetGridModeBufferSize();
    // The data row height the previous calculation saw.
    Integer GetPrevDataRowHeight() const { return FPrevDataRowHeight; }
    // Asks, once until taken, for the grid-mode buffer to be sized again;
    // the table controller takes the request.
    void RequestGridModeBufferCountUpdate();
    bool GetIsGridModeBufferCountUpdatePending() const { return FGridModeBufferCountUpdatePending; }
    void TakeGridModeBufferCountUpdate() { FGridModeBufferCountUpdatePending = false; }

private:
    void CreateParts();
    void DestroyParts();
    void CalculateParts();
    void CalculateIndicator();
    TcxGridColumnHeaderViewInfo* GetHeaderItem(Integer AIndex);

    TcxGridGroupByBoxViewInfo* FGroupByBoxViewInfo = nullptr;
    TcxGridHeaderViewInfo* FHeaderViewInfo = nullptr;
    TcxCustomGridPartViewInfo* FFilterViewInfo = nullptr;
    TcxCustomGridPartViewInfo* FFooterViewInfo = nullptr;
    TcxCustomGridViewCellViewInfo* FIndicatorViewInfo = nullptr;
    bool FGridModeBufferCountUpdatePending = false;

    std::vector<TcxCustomGridPartViewInfo*> FParts;
    TRect FClientBounds{};
    bool FClientBoundsCalculated = false;
    Integer FDataWidth = 0;
    Integer FPrevDataRowHeight = 0;
};

class TcxGridTableViewInfoCacheItem : public TcxCustomGridTableViewInfoCacheItem {
    K_CLASS(TcxGridTableViewInfoCacheItem, TcxCustomGridTableViewInfoCacheItem)
public:
    using TcxCustomGridTableViewInfoCacheItem::TcxCustomGridTableViewInfoCacheItem;
    void DropValues(bool APreserveMasterValues) override;
    Integer GetPreviewHeight() const { return FPreviewHeight; }
    void SetPreviewHeight(Integer Value) {
        FPreviewHeight = Value;
        FIsPreviewHeightAssigned = true;
    }
    bool GetIsPreviewHeightAssigned() const { return FIsPreviewHeightAssigned; }

private:
    Integer FPreviewHeight = 0;
    bool FIsPreviewHeightAssigned = false;
};

class TcxGridMasterTableViewInfoCacheItem : public TcxGridTableViewInfoCacheItem {
    K_CLASS(TcxGridMasterTableViewInfoCacheItem, TcxGridTableViewInfoCacheItem)
public:
    using TcxGridTableViewInfoCacheItem::TcxGridTableViewInfoCacheItem;
    void DropValues(bool APreserveMasterValues) override;
#define K_MASTER_CACHE_VALUES(X) X(DetailsSiteHeight) X(DetailsSiteFullHeight) X(DetailsSiteWidth)
#define K_DECLARE(Name)                                                                                      \
    Integer Get##Name() const {                                                                              \
        return F##Name;                                                                                      \
    }                                                                                                        \
    void Set##Name(Integer Value) {                                                                          \
        F##Name = Value;                                                                                     \
        FIs##Name##Assigned = true;                                                                          \
    }                                                                                                        \
    bool GetIs##Name##Assigned() const {                                                                     \
        return FIs##Name##Assigned;                                                                          \
    }
    K_MASTER_CACHE_VALUES(K_DECLARE)
#undef K_DECLARE
    // Whether the details fitted when their height was kept: a row laid out
    // anew from the cache counts with it (read only while the height is assigned).
    bool GetDetailsSiteFullyVisible() const { return FDetailsSiteFullyVisible; }
    void SetDetailsSiteFullyVisible(bool Value) { FDetailsSiteFullyVisible = Value; }

private:
#define K_FIELD(Name)                                                                                        \
    Integer F##Name = 0;                                                                                     \
    bool FIs##Name##Assigned = false;
    K_MASTER_CACHE_VALUES(K_FIELD)
#undef K_FIELD
    bool FDetailsSiteFullyVisible = true;
    bool FDropping = false;
};

class TcxGridTableViewInfoCache : public TcxCustomGridTableViewInfoCache {
    K_CLASS(TcxGridTableViewInfoCache, TcxCustomGridTableViewInfoCache)
public:
    using TcxCustomGridTableViewInfoCache::TcxCustomGridTableViewInfoCache;
    TcxCustomGridViewInfoCacheItem* CreateItem(Integer AIndex) override;
};
