// The column header panel of a table view, which scrolls with the rows and
// gives them their cell positions, and the group-by box above it, whose
// headers of the grouped columns form a staircase.
#pragma once

#include "ui/grid/cxGridColumnHeaderViewInfo.h"

// --- the header panel ----------------------------------------------------------------

// Answers the header panel's height, so that other views may differ.
class TcxGridHeaderViewInfoSpecific : public TObject {
public:
    using MetaType = TCreateMeta<TcxGridHeaderViewInfoSpecific, class TcxGridHeaderViewInfo*>;
    K_CLASS(TcxGridHeaderViewInfoSpecific, TObject)
public:
    explicit TcxGridHeaderViewInfoSpecific(TcxGridHeaderViewInfo* AContainer = nullptr)
        : FContainer(AContainer) {}
    virtual Integer CalculateHeight();
    TcxGridHeaderViewInfo* GetContainer() const { return FContainer; }

private:
    TcxGridHeaderViewInfo* FContainer;
};
using TcxGridHeaderViewInfoSpecificClass = const TcxGridHeaderViewInfoSpecific::MetaType*;

class TcxGridHeaderViewInfo : public TcxGridColumnContainerViewInfo {
    K_CLASS(TcxGridHeaderViewInfo, TcxGridColumnContainerViewInfo)
public:
    explicit TcxGridHeaderViewInfo(TcxGridTableViewInfo* AGridViewInfo);
    ~TcxGridHeaderViewInfo() override;

    // Overrides of the part and the container.
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    void CalculateVisible() override;
    void CalculateInvisible() override;
    Integer GetAlignment() override { return gpaTop; }
    bool GetIsFullWidth() override { return false; }
    bool GetIsScrollable() override { return true; }
    bool GetVisible() override;
    TBitmap* GetBackgroundBitmap() override { return GetBackgroundBitmapOfPart(); }
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    void GetViewParams(TcxViewParams& AParams) override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
    void Offset(Integer DX, Integer DY) override;
    Integer CalculateItemHeight() override;
    bool GetAutoHeight() override;
    TcxGridColumn* GetColumn(Integer AIndex) override;
    Integer GetColumnCount() override;
    TcxNeighbors GetColumnNeighbors(TcxGridColumn* AColumn) override;
    bool GetItemMultiLinePainting() override { return GetHasFixedHeight(); }
    TcxGridColumnContainerKind GetKind() override { return ckHeader; }
    void GetZonesAreaBounds(TRect& R) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void CalculateAutoWidths();
    virtual void CheckAutoWidths();
    virtual void CalculateItems();
    virtual bool GetIsAutoWidth();
    // Tiles the header bitmap; False when there is none.
    virtual bool DrawBackground(TcxCanvas* ACanvas, const TRect& ARect);
    virtual TBitmap* GetBackgroundBitmapOfPart();
    virtual bool GetCalculateWhenInvisible() { return true; }
    virtual bool GetHasFixedHeight();

    // Every column shown gets as width the width its header shows.
    void StoreWidths();
    TcxGridHeaderViewInfoSpecific* GetSpecific() const { return FSpecific; }

private:
    TcxGridHeaderViewInfoSpecific* FSpecific = nullptr;
};

class TcxGridHeaderPainter : public TcxGridColumnContainerPainter {
    K_CLASS(TcxGridHeaderPainter, TcxGridColumnContainerPainter)
public:
    using TcxGridColumnContainerPainter::TcxGridColumnContainerPainter;
    bool DrawItemsFirst() override;
};

// --- the group-by box ---------------------------------------------------------------

// A grouped column's header: always as high as the box's headers.
class TcxGridGroupByBoxColumnHeaderViewInfo : public TcxGridColumnHeaderViewInfo {
    K_CLASS(TcxGridGroupByBoxColumnHeaderViewInfo, TcxGridColumnHeaderViewInfo)
public:
    using TcxGridColumnHeaderViewInfo::TcxGridColumnHeaderViewInfo;
    Integer CalculateHeight() override;
    // Its natural height, by the header rule.
    Integer CalculateNaturalHeight() { return TcxGridColumnHeaderViewInfo::CalculateHeight(); }
};

class TcxGridGroupByBoxViewInfo : public TcxGridColumnContainerViewInfo {
    K_CLASS(TcxGridGroupByBoxViewInfo, TcxGridColumnContainerViewInfo)
public:
    explicit TcxGridGroupByBoxViewInfo(TcxGridTableViewInfo* AGridViewInfo);

    // Overrides of the part and the container.
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    Integer GetAlignment() override { return gpaTop; }
    bool GetIsFullWidth() override { return true; }
    bool GetIsScrollable() override { return false; }
    bool GetVisible() override;
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    TBitmap* GetBackgroundBitmap() override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    AnsiString GetText() override;
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TcxViewParams& AParams) override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
    Integer CalculateItemHeight() override;
    TcxGridColumn* GetColumn(Integer AIndex) override;
    Integer GetColumnCount() override;
    Integer GetColumnWidth(TcxGridColumn* AColumn) override;
    TcxGridColumnHeaderViewInfoClass GetItemClass() override;
    TcxGridColumnContainerKind GetKind() override { return ckGroupByBox; }

    // The two rectangles that join header AIndex to the next one.
    void GetConnectorBounds(Integer AIndex, TRect& AVertical, TRect& AHorizontal);
};

class TcxGridGroupByBoxPainter : public TcxGridColumnContainerPainter {
    K_CLASS(TcxGridGroupByBoxPainter, TcxGridColumnContainerPainter)
public:
    using TcxGridColumnContainerPainter::TcxGridColumnContainerPainter;
    void DrawContent() override;
};

// The widest best fit of AColumn's cells in the header and footer parts of
// its view that are shown (0 when the view has not been laid out).
Integer cxGridColumnPartsBestFitWidth(TcxGridColumn* AColumn);
// Every column shown in the header of AView takes the width its header shows.
void cxGridStoreHeaderWidths(TcxGridTableView* AView);
