// The indicator of a table view: the column at the view's left edge with
// one item per row that shows the row's state as a glyph (focused, being
// edited, new, selected), an item beside the header and one beside the
// footer; the row items also carry the bands where the user sizes rows.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"
#include "ui/grid/cxCustomGridCellViewInfo.h"
#include "ui/grid/cxCustomGridRecord.h"

#include <vector>

class TcxGridTableView;
class TcxGridTableViewInfo;
class TcxCustomGridRowViewInfo;
class TcxGridIndicatorViewInfo;
class TcxCustomGridIndicatorItemViewInfo;

// --- hit tests -------------------------------------------------------------------

// The indicator itself, its header and its footer item.
class TcxGridIndicatorHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridIndicatorHitTest, TcxCustomGridViewHitTest)
public:
    static Integer HitTestCode() { return htIndicator; }
};

// A row's item: the record and the row view info it stands beside.
class TcxGridRowIndicatorHitTest : public TcxGridRecordHitTest {
    K_CLASS(TcxGridRowIndicatorHitTest, TcxGridRecordHitTest)
public:
    static Integer HitTestCode() { return htRowIndicator; }
    TcxCustomGridRowViewInfo* RowViewInfo = nullptr;
};

// The band around a row's bottom edge where the row is sized.
class TcxGridRowSizingEdgeHitTest : public TcxGridRowIndicatorHitTest {
    K_CLASS(TcxGridRowSizingEdgeHitTest, TcxGridRowIndicatorHitTest)
public:
    static Integer HitTestCode() { return htRowSizingEdge; }
    static TCursor HitTestCursor() { return crcxGridVertSize; }
    static TcxCustomGridDragAndDropObjectClass HitTestDragAndDropObjectClass();
    bool CanClick() override { return false; }
};

// --- items -------------------------------------------------------------------------

struct TcxGridIndicatorItemViewInfoMeta
    : TCreateMeta<TcxCustomGridIndicatorItemViewInfo, TcxGridIndicatorViewInfo*> {
    using TCreateMeta::TCreateMeta;
};
using TcxCustomGridIndicatorItemViewInfoClass = const TcxGridIndicatorItemViewInfoMeta*;

// One item of the indicator; it joins the indicator's list when made and
// leaves it when freed. Placed with explicit bounds.
class TcxCustomGridIndicatorItemViewInfo : public TcxCustomGridViewCellViewInfo {
public:
    using MetaType = TcxGridIndicatorItemViewInfoMeta;
    K_CLASS(TcxCustomGridIndicatorItemViewInfo, TcxCustomGridViewCellViewInfo)
public:
    explicit TcxCustomGridIndicatorItemViewInfo(TcxGridIndicatorViewInfo* AContainer);
    ~TcxCustomGridIndicatorItemViewInfo() override;

    Integer CalculateHeight() override { return 0; }
    Integer CalculateWidth() override { return 0; }
    TColor GetBorderColor(TcxBorder) override { return clDefault; }
    Integer GetBorderWidth(TcxBorder) override { return 0; }
    TcxCustomGridHitTestClass GetHitTestClass() override;
    void GetViewParams(TcxViewParams& AParams) override;
    bool HasCustomDraw() override;
    bool DoCustomDraw(TcxCanvas* ACanvas) override;

    TcxGridIndicatorViewInfo* GetContainer() const { return FContainer; }
    TcxGridTableView* GetTableView() const;

private:
    TcxGridIndicatorViewInfo* FContainer;
};

// Beside the header: a header cell with no text.
class TcxGridIndicatorHeaderItemViewInfo : public TcxCustomGridIndicatorItemViewInfo {
    K_CLASS(TcxGridIndicatorHeaderItemViewInfo, TcxCustomGridIndicatorItemViewInfo)
public:
    using TcxCustomGridIndicatorItemViewInfo::TcxCustomGridIndicatorItemViewInfo;
    TcxCustomGridCellPainterClass GetPainterClass() override;
};

// Beside the footer: the footer's frame, with the footer's separator strip
// on top when the footer has one.
class TcxGridIndicatorFooterItemViewInfo : public TcxCustomGridIndicatorItemViewInfo {
    K_CLASS(TcxGridIndicatorFooterItemViewInfo, TcxCustomGridIndicatorItemViewInfo)
public:
    using TcxCustomGridIndicatorItemViewInfo::TcxCustomGridIndicatorItemViewInfo;
    TBitmap* GetBackgroundBitmap() override;
    TcxBorders GetBorders() override;
    Integer GetBorderWidth(TcxBorder ASide) override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    // --- virtual operations, in slot order ----------------------------------
    virtual void GetFooterBounds(TRect& R);
    virtual void GetFooterSeparatorBounds(TRect& R);

    bool GetHasSeparator();
    TColor GetSeparatorColor();
};

// Beside one row; made by the row view info, which it knows (each clears
// the other's reference when freed).
class TcxGridIndicatorRowItemViewInfo : public TcxCustomGridIndicatorItemViewInfo {
    K_CLASS(TcxGridIndicatorRowItemViewInfo, TcxCustomGridIndicatorItemViewInfo)
public:
    using TcxCustomGridIndicatorItemViewInfo::TcxCustomGridIndicatorItemViewInfo;
    ~TcxGridIndicatorRowItemViewInfo() override;
    TBitmap* GetBackgroundBitmap() override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual TcxIndicatorKind GetIndicatorKind();
    virtual void GetRowSizingEdgeBounds(TRect& R);

    TcxCustomGridRowViewInfo* GetRowViewInfo() const { return FRowViewInfo; }
    void SetRowViewInfo(TcxCustomGridRowViewInfo* Value) { FRowViewInfo = Value; }

private:
    TcxCustomGridRowViewInfo* FRowViewInfo = nullptr;
};

// --- the indicator -------------------------------------------------------------------

struct TcxGridIndicatorViewInfoMeta : TCreateMeta<TcxGridIndicatorViewInfo, TcxGridTableViewInfo*> {
    using TCreateMeta::TCreateMeta;
};
using TcxGridIndicatorViewInfoClass = const TcxGridIndicatorViewInfoMeta*;

class TcxGridIndicatorViewInfo : public TcxCustomGridViewCellViewInfo {
public:
    using MetaType = TcxGridIndicatorViewInfoMeta;
    K_CLASS(TcxGridIndicatorViewInfo, TcxCustomGridViewCellViewInfo)
public:
    explicit TcxGridIndicatorViewInfo(TcxGridTableViewInfo* AGridViewInfo);
    ~TcxGridIndicatorViewInfo() override;

    // Placed by the table view info with explicit bounds.
    Integer CalculateHeight() override { return 0; }
    // IndicatorWidth while shown, else 0.
    Integer CalculateWidth() override;
    TColor GetBorderColor(TcxBorder) override { return clDefault; }
    Integer GetBorderWidth(TcxBorder) override { return 0; }
    TBitmap* GetBackgroundBitmap() override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    void GetViewParams(TcxViewParams& AParams) override;
    bool GetVisible() override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;

    // The item a row view info makes for itself.
    TcxGridIndicatorRowItemViewInfo* AddRowItem(TcxCustomGridRowViewInfo* ARowViewInfo);
    // The bounds of the record's row item; empty when it has none.
    TRect GetRowItemBounds(TcxCustomGridRecord* ARecord);
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TcxCustomGridIndicatorItemViewInfo* GetItem(Integer AIndex) const {
        KELDRO_ASSERT_INDEX(AIndex, FItems.size());
        return FItems[static_cast<std::size_t>(AIndex)];
    }
    TcxGridTableViewInfo* GetTableViewInfo() const;
    TcxGridTableView* GetTableView() const;

    // The list the items join and leave.
    void AddItem(TcxCustomGridIndicatorItemViewInfo* AItem) { FItems.push_back(AItem); }
    void RemoveItem(TcxCustomGridIndicatorItemViewInfo* AItem);

private:
    std::vector<TcxCustomGridIndicatorItemViewInfo*> FItems;
};
