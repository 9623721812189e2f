// Group footers: a row that closes groups carries one footer per closed
// group, stacked under its cells and indented to the level of the group
// each closes, showing that group's summaries under their columns.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "ui/grid/cxGridTableFooter.h"

#include <vector>

class TcxCustomGridRowViewInfo;
class TcxGridRowFootersViewInfo;

class TcxGridGroupFooterHitTest : public TcxGridFooterHitTest {
    K_CLASS(TcxGridGroupFooterHitTest, TcxGridFooterHitTest)
public:
    static Integer HitTestCode() { return htGroupFooter; }
};

class TcxGridGroupFooterCellHitTest : public TcxGridFooterCellHitTest {
    K_CLASS(TcxGridGroupFooterCellHitTest, TcxGridFooterCellHitTest)
public:
    static Integer HitTestCode() { return htGroupFooterCell; }
};

// One group footer of a row; not one of the view's parts.
class TcxGridRowFooterViewInfo : public TcxGridFooterViewInfo {
    K_CLASS(TcxGridRowFooterViewInfo, TcxGridFooterViewInfo)
public:
    TcxGridRowFooterViewInfo(TcxGridRowFootersViewInfo* AContainer, Integer AIndex);

    Integer CalculateWidth() override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxGridColumnHeaderViewInfoClass GetItemClass() override;
    void GetViewParams(TcxViewParams& AParams) override;
    bool GetVisible() override { return true; }
    bool GetIsPart() override { return false; }
    bool HasSeparator() override { return false; }
    Integer GetColumnWidth(TcxGridColumn* AColumn) override;

    TcxGridRowFootersViewInfo* GetContainer() const { return FContainer; }
    TcxCustomGridRowViewInfo* GetRowViewInfo() const;
    // K: the index the row's HasFooter answered for.
    Integer GetIndex() const { return FIndex; }
    // The group level whose summaries the footer shows.
    Integer GetGroupLevel() const;
    // I x (row level - K).
    Integer GetIndent() const;

private:
    TcxGridRowFootersViewInfo* FContainer;
    Integer FIndex;
};

class TcxGridRowFooterCellViewInfo : public TcxGridFooterCellViewInfo {
    K_CLASS(TcxGridRowFooterCellViewInfo, TcxGridFooterCellViewInfo)
public:
    using TcxGridFooterCellViewInfo::TcxGridFooterCellViewInfo;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    Integer GetSummaryItemIndex() override;
    AnsiString GetText() override;
    void GetViewParams(TcxViewParams& AParams) override;
    TcxGridRowFooterViewInfo* GetRowFooterViewInfo() const;
};

struct TcxGridRowFootersViewInfoMeta : TCreateMeta<TcxGridRowFootersViewInfo, TcxCustomGridRowViewInfo*> {
    using TCreateMeta::TCreateMeta;
};
using TcxGridRowFootersViewInfoClass = const TcxGridRowFootersViewInfoMeta*;

// The footers of one row, in increasing K; rebuilt at every calculation of
// the row.
class TcxGridRowFootersViewInfo : public TObject {
public:
    using MetaType = TcxGridRowFootersViewInfoMeta;
    K_CLASS(TcxGridRowFootersViewInfo, TObject)
public:
    explicit TcxGridRowFootersViewInfo(TcxCustomGridRowViewInfo* ARowViewInfo);
    ~TcxGridRowFootersViewInfo() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void BeforeRecalculation();
    // Stacks the footers from ATop: footer K at ALeft - K x I.
    virtual void Calculate(Integer ALeft, Integer ATop);
    virtual Integer CalculateHeight();
    virtual TcxGridFooterViewInfoClass GetFooterViewInfoClass();
    virtual TcxCustomGridHitTest* GetHitTest(TPoint P);
    virtual void Offset(Integer DX, Integer DY);

    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TcxGridRowFooterViewInfo* GetItem(Integer AIndex) const {
        KELDRO_ASSERT_INDEX(AIndex, FItems.size());
        return FItems[static_cast<std::size_t>(AIndex)];
    }
    // The sum of the footers' heights, computed once.
    Integer GetHeight();
    TcxCustomGridRowViewInfo* GetRowViewInfo() const { return FRowViewInfo; }
    // The widest best-fit width of the column's cell in these footers.
    Integer GetCellBestFitWidth(TcxGridColumn* AColumn);
    void Paint(TcxCanvas* ACanvas);

private:
    void CreateFooters();

    TcxCustomGridRowViewInfo* FRowViewInfo;
    std::vector<TcxGridRowFooterViewInfo*> FItems;
    Integer FHeight = -1;
};
