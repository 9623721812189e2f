// The master row of a table view whose level has child levels: an
// expand-button column left of the cells, and, while the row is expanded,
// a details site under the cells holding the row's detail view (with level
// tabs when the level asks for them). The expand-button column keeps its
// right edge however far the columns scroll, so the details stay in place.
#pragma once

#include "ui/grid/cxCustomGridDetailsSiteViewInfo.h"
#include "ui/grid/cxGridTableRows.h"

class TcxGridMasterDataRow;
class TcxGridMasterDataRowViewInfo;
class TcxGridMasterTableViewInfoCacheItem;

// The cell under and around the expand button.
class TcxGridExpandButtonCellViewInfo : public TcxGridCellViewInfo {
    K_CLASS(TcxGridExpandButtonCellViewInfo, TcxGridCellViewInfo)
public:
    explicit TcxGridExpandButtonCellViewInfo(TcxGridMasterDataRowViewInfo* ARowViewInfo);
    Integer CalculateHeight() override { return 0; }
    Integer CalculateWidth() override { return GetExpandButtonWidth(); }
    TBitmap* GetBackgroundBitmap() override;
    void GetBorderBounds(TcxBorder ASide, TRect& R) override;
    TcxBorders GetBorders() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    bool GetIsRightmost() override { return false; }
    // --- virtual operations, in slot order ----------------------------------
    virtual Integer GetExpandButtonWidth();

    TcxGridMasterDataRowViewInfo* GetMasterRowViewInfo() const;
};

// The rectangle of the details, under the cells and right of the
// expand-button cell.
class TcxGridDetailsAreaViewInfo : public TcxGridCellViewInfo {
    K_CLASS(TcxGridDetailsAreaViewInfo, TcxGridCellViewInfo)
public:
    explicit TcxGridDetailsAreaViewInfo(TcxGridMasterDataRowViewInfo* ARowViewInfo);
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    TcxBorders GetBorders() override;

    TcxGridMasterDataRowViewInfo* GetMasterRowViewInfo() const;
};

// The details site of one master row; its level is the master view's.
class TcxGridDetailsSiteViewInfo : public TcxCustomGridDetailsSiteViewInfo {
    K_CLASS(TcxGridDetailsSiteViewInfo, TcxCustomGridDetailsSiteViewInfo)
public:
    explicit TcxGridDetailsSiteViewInfo(TcxGridMasterDataRowViewInfo* AMasterDataRow);

    TcxCanvas* GetCanvas() override;
    TcxLookAndFeelPainterClass GetLookAndFeelPainter() override;
    Integer GetHeight() override;
    Integer GetMaxHeight() override;
    Integer GetMaxNormalHeight() override;
    Integer GetMaxWidth() override;
    Integer GetNormalHeight() override;
    Integer GetWidth() override;
    void BeforeDestruction() override;
    TcxCustomGridView* FindActiveGridView() override;
    TcxCustomGridView* GetActiveGridView() override;
    TcxGridLevel* GetActiveLevel() override;
    bool GetVisible() override;
    void InitTabHitTest(TcxGridDetailsSiteTabHitTest* AHitTest) override;
    void ActivateLevel(TcxGridLevel* ALevel) override;
    TcxControl* GetContainer() override;

    // --- virtual operations, in slot order ----------------------------------
    // Hands the master's focus pass to the detail's controller, which also
    // repaints the detail's selection: the detail's site is a window of its
    // own that the master's repainting does not reach.
    virtual void NotifyDetailView();

    TcxGridMasterDataRowViewInfo* GetMasterDataRow() const { return FMasterDataRow; }

private:
    TcxGridMasterTableViewInfoCacheItem* GetCacheItem();
    TcxGridMasterDataRowViewInfo* FMasterDataRow;
    // The detail's view info was marked temporary for a master that only
    // measures; the mark goes with this site.
    bool FMarkedTemporary = false;
};

// What makes the parts of a master row.
using TcxGridDetailsAreaViewInfoClass = TcxGridDetailsAreaViewInfo* (*)(TcxGridMasterDataRowViewInfo*);
using TcxGridDetailsSiteViewInfoClass = TcxGridDetailsSiteViewInfo* (*)(TcxGridMasterDataRowViewInfo*);
using TcxGridExpandButtonCellViewInfoClass =
    TcxGridExpandButtonCellViewInfo* (*)(TcxGridMasterDataRowViewInfo*);
template <class T> T* cxGridCreateMasterRowPart(TcxGridMasterDataRowViewInfo* ARow) {
    return new T(ARow);
}

class TcxGridMasterDataRowViewInfo : public TcxGridDataRowViewInfo {
    K_CLASS(TcxGridMasterDataRowViewInfo, TcxGridDataRowViewInfo)
public:
    TcxGridMasterDataRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo,
                                 TcxCustomGridRecord* ARecord);
    ~TcxGridMasterDataRowViewInfo() override;

    // Overrides of the data row.
    Integer CalculateHeight() override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
    void Offset(Integer DX, Integer DY) override;
    void BeforeRecalculation() override;
    void ControlFocusChanged() override;
    Integer GetBaseHeight() override;
    Integer GetDataLeft() override { return GetContentLeft() + GetLevelIndent(); }
    Integer GetDataWidth() override { return GetContentWidth() - GetLevelIndent(); }
    void GetExpandButtonAreaBounds(TRect& R) override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    Integer GetRowHeight() override;
    bool IsDetailVisible(TcxCustomGridView* AGridView) override;
    void VisibilityChanged(bool AVisible) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void CalculateDetailsMaxHeight(Integer ADataHeight);
    // Asked in the constructor: a descendant's answer counts for its own rows
    // only when it makes its parts itself.
    virtual TcxGridDetailsAreaViewInfoClass GetDetailsAreaViewInfoClass();
    virtual TcxGridDetailsSiteViewInfoClass GetDetailsSiteViewInfoClass();
    virtual TcxGridExpandButtonCellViewInfoClass GetExpandButtonCellViewInfoClass();

    // --- plain operations -------------------------------------------------------
    // The row is expanded: its details site is shown.
    bool GetDetailsSiteVisible();
    // The height the details may take, noted with the row's height.
    Integer GetDetailsMaxHeight();
    TcxGridMasterDataRow* GetMasterRow() const;
    TcxGridDetailsAreaViewInfo* GetDetailsAreaViewInfo() const { return FDetailsAreaViewInfo; }
    TcxGridDetailsSiteViewInfo* GetDetailsSiteViewInfo() const { return FDetailsSiteViewInfo; }
    TcxGridExpandButtonCellViewInfo* GetExpandButtonCellViewInfo() const { return FExpandButtonCellViewInfo; }

private:
    void CalculateDetails();

    TcxGridDetailsAreaViewInfo* FDetailsAreaViewInfo = nullptr;
    TcxGridDetailsSiteViewInfo* FDetailsSiteViewInfo = nullptr;
    TcxGridExpandButtonCellViewInfo* FExpandButtonCellViewInfo = nullptr;
    Integer FDetailsMaxHeight = 0;
    bool FDetailsMaxHeightNoted = false;
};

class TcxGridExpandButtonCellPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxGridExpandButtonCellPainter, TcxCustomGridCellPainter)
public:
    using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
    void DrawBorder(TcxBorder ASide) override;
};

class TcxGridMasterDataRowPainter : public TcxGridDataRowPainter {
    K_CLASS(TcxGridMasterDataRowPainter, TcxGridDataRowPainter)
public:
    using TcxGridDataRowPainter::TcxGridDataRowPainter;
    bool IsVisibleOnCanvas() override;
    void Paint() override;
    // --- virtual operations, in slot order ----------------------------------
    virtual void DrawDetailsSite();
    virtual void DrawDetailsArea();
    virtual void DrawExpandButtonCell();

    TcxGridMasterDataRowViewInfo* GetMasterRowViewInfo() const {
        return static_cast<TcxGridMasterDataRowViewInfo*>(GetViewInfo());
    }
};
