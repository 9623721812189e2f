// The footer of a table view: the band under the rows with one summary text
// per column that has a footer summary item. It follows the column header
// part: the same columns with the same edges, its own heights, borders,
// colours and texts.
#pragma once

#include "ui/grid/cxGridHeaderViewInfo.h"

class TcxGridFooterViewInfo;

class TcxGridFooterHitTest : public TcxGridHeaderHitTest {
    K_CLASS(TcxGridFooterHitTest, TcxGridHeaderHitTest)
public:
    static Integer HitTestCode() { return htFooter; }
};

class TcxGridFooterCellHitTest : public TcxGridColumnHeaderHitTest {
    K_CLASS(TcxGridFooterCellHitTest, TcxGridColumnHeaderHitTest)
public:
    static Integer HitTestCode() { return htFooterCell; }
};

// The cell of one column: the column's footer summary text; no areas, no
// press.
class TcxGridFooterCellViewInfo : public TcxGridColumnHeaderViewInfo {
    K_CLASS(TcxGridFooterCellViewInfo, TcxGridColumnHeaderViewInfo)
public:
    using TcxGridColumnHeaderViewInfo::TcxGridColumnHeaderViewInfo;

    void AfterCalculateBounds(TRect& ABounds) override;
    Integer CalculateHeight() override;
    TAlignment GetAlignmentHorz() override;
    TcxAlignmentVert GetAlignmentVert() override;
    TBitmap* GetBackgroundBitmap() override;
    TcxBorders GetBorders() override { return cxBordersAll; }
    Integer GetBorderWidth(TcxBorder ASide) override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    bool GetMultiLine() override { return false; }
    TcxCustomGridCellPainterClass GetPainterClass() override;
    AnsiString GetText() override;
    void GetViewParams(TcxViewParams& AParams) override;
    bool GetVisible() override;
    bool HasCustomDraw() override;
    bool DoCustomDraw(TcxCanvas* ACanvas) override;
    bool CanPress() override { return false; }
    bool GetIsPressed() override { return false; }
    void EnumerateAreaClasses(const std::function<void(TcxGridColumnHeaderAreaViewInfoClass)>& AProc) override {
        (void)AProc;
    }
    Integer CalculateBestFitWidth() override;

    // --- virtual operations, in slot order ----------------------------------
    // The column's place among the footer summary items; -1 for none.
    virtual Integer GetSummaryItemIndex();

    TcxGridFooterViewInfo* GetFooterViewInfo() const;
};

class TcxGridFooterViewInfo;
struct TcxGridFooterViewInfoMeta : TCreateMeta<TcxGridFooterViewInfo, TcxGridTableViewInfo*> {
    using TCreateMeta::TCreateMeta;
};
using TcxGridFooterViewInfoClass = const TcxGridFooterViewInfoMeta*;

class TcxGridFooterViewInfo : public TcxGridHeaderViewInfo {
public:
    using MetaType = TcxGridFooterViewInfoMeta;
    K_CLASS(TcxGridFooterViewInfo, TcxGridHeaderViewInfo)
public:
    explicit TcxGridFooterViewInfo(TcxGridTableViewInfo* AGridViewInfo);
    using TcxCustomGridCellViewInfo::GetContentBounds;
    using TcxGridHeaderViewInfo::GetItemHeight;

    void CalculateContentBounds(TRect& R) override;
    Integer CalculateHeight() override;
    TBitmap* GetBackgroundBitmapOfPart() override;
    TcxBorders GetBorders() override;
    Integer GetBorderWidth(TcxBorder ASide) override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    AnsiString GetText() override { return ""; }
    void GetViewParams(TcxViewParams& AParams) override;
    bool GetVisible() override;
    void Offset(Integer DX, Integer DY) override;
    Integer GetAlignment() override { return gpaBottom; }
    void GetPartBounds(TRect& R) override;
    Integer CalculateItemHeight() override;
    Integer GetColumnWidth(TcxGridColumn* AColumn) override;
    TcxGridColumnHeaderViewInfoClass GetItemClass() override;
    void GetItemsAreaBounds(TRect& R) override;
    TcxGridColumnContainerKind GetKind() override { return ckFooter; }
    void CalculateAutoWidths() override {}
    void CalculateItems() override;
    bool GetCalculateWhenInvisible() override { return false; }
    bool GetHasFixedHeight() override { return false; }
    bool GetAutoHeight() override { return false; }
    bool GetItemMultiLinePainting() override { return false; }

    // --- virtual operations, in slot order ----------------------------------
    virtual void CalculateItem(Integer AIndex);
    // The bounds less the separator strip: what the footer frame surrounds.
    virtual void GetContentBounds(TRect& R);
    virtual Integer GetItemHeight(Integer AIndex);
    virtual Integer GetItemLeftBound(Integer AIndex);
    virtual Integer GetItemTopBound(Integer AIndex);
    virtual void GetSeparatorBounds(TRect& R);
    virtual TColor GetSeparatorColor();
    virtual Integer GetSeparatorWidth() { return 1; }
    virtual bool HasSeparator() { return true; }
    virtual bool IsItemVisible(Integer AIndex);

    // The cell of column AIndex of the header part.
    TcxGridFooterCellViewInfo* GetFooterItem(Integer AIndex) {
        return static_cast<TcxGridFooterCellViewInfo*>(GetItem(AIndex));
    }
};
