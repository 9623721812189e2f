// The cell of one item in one record: it borrows its item's edit view data
// to lay the value out into an edit view info of the item's properties,
// which then paints the cell; it hot-tracks editors that act on the first
// click, starts in-place editing from the mouse and hands custom drawing to
// the item's and the view's handlers.
#pragma once

#include "platform/rtl/Variant.h"
#include "ui/grid/cxCustomGridRecord.h"

#include <memory>

class TcxCustomEditProperties;
class TcxCustomEditStyle;
class TcxCustomEditViewData;
class TcxCustomEditViewInfo;

class TcxGridTableDataCellViewInfo : public TcxGridTableCellViewInfo {
    K_CLASS(TcxGridTableDataCellViewInfo, TcxGridTableCellViewInfo)
public:
    TcxGridTableDataCellViewInfo(TcxCustomGridRecordViewInfo* ARecordViewInfo, TcxCustomGridTableItem* AItem);
    ~TcxGridTableDataCellViewInfo() override;

    // Overrides of the cell bases.
    Integer CalculateHeight() override;
    // The row gives the width; a recalculation keeps it.
    Integer CalculateWidth() override { return Bounds().Width(); }
    void CalculateParams() override;
    AnsiString GetText() override;
    void GetViewParams(TcxViewParams& AParams) override;
    bool GetSelectable() override { return true; }
    TcxCustomGridHitTestClass GetHitTestClass() override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    bool HasCustomDraw() override;
    bool DoCustomDraw(TcxCanvas* ACanvas) override;
    void BeforeCustomDraw(TcxCanvas* ACanvas) override;
    void AfterCustomDraw(TcxCanvas* ACanvas) override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    void Offset(Integer DX, Integer DY) override;
    void BeforeRecalculation() override;
    // Becoming hot or pressed repaints nothing by itself.
    bool InvalidateOnStateChange() override { return false; }
    void StateChanged() override;
    bool GetHotTrack() override { return GetMouseDownOpensEditor(); }
    bool GetHotTrackEnabled() override { return true; }
    bool GetMultiLine() override;
    bool GetShowEndEllipsis() override;
    bool GetHasHint() override;
    void GetHintBounds(TRect& R) override;
    bool GetHintInfo(TPoint APoint, AnsiString& AText, TRect& ATextBounds, bool& AMultiLine) override;
    void MouseLeave() override;
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    bool MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) override;
    bool MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void CalculateEditViewInfo(TcxCustomEditViewInfo* AEditViewInfo, TPoint AMousePos);
    // Whether a left click opens the editor at once (the cell hot-tracks).
    virtual bool GetMouseDownOpensEditor();
    virtual bool GetAutoHeightEditing();
    virtual void GetDisplayValue(Variant& AValue);
    virtual void GetEditBounds(TRect& R);
    virtual void GetEditViewDataBounds(TRect& R) { R = GetContentBounds(); }
    virtual void GetEditViewDataContentOffsets(TRect& AOffsets) { SetDefaultContentOffsets(AOffsets); }
    // One pixel between the cell's content and the editor's on every side.
    static void SetDefaultContentOffsets(TRect& AOffsets) { AOffsets = TRect{1, 1, 1, 1}; }
    virtual Integer GetMaxLineCount();
    virtual Variant GetValue();
    virtual void SetIncSearchParams(TcxCustomEditViewData* AViewData);
    virtual bool IsIncSearchCell();
    virtual void InitStyle();
    // Calculates the cell again in its bounds (its parameters too when
    // ARecalculateParams) and repaints it.
    virtual void Recalculate(bool ARecalculateParams);

    // --- plain operations -------------------------------------------------------
    TcxCustomGridTableItem* GetItem() const { return FItem; }
    TcxCustomEditProperties* GetProperties() const { return FProperties; }
    TcxCustomEditStyle* GetStyle() const { return FStyle; }
    TcxCustomEditViewInfo* GetEditViewInfo() const { return FEditViewInfo; }
    bool GetWasFocused() const { return FWasFocused; }
    TcxCustomGridTableView* GetTableView() const;
    // The cell of the focused item in the focused record.
    bool IsFocusedCell();
    // The focused cell, and its item is being edited.
    bool IsEditingCell();
    // The item went first: the cell keeps neither it nor its style.
    void ItemDestroyed();
    // The item is about to free AProperties: a cell laid out from them shows
    // nothing until it is laid out again.
    void PropertiesFreed(TcxCustomEditProperties* AProperties);

protected:
    TcxCustomGridTableItem* GetCellItem() override { return FItem; }

private:
    // Lays a temporary view info out for P and repaints the cell when the
    // editor would look different there.
    void CheckHotTrack(TPoint P);
    void Update();
    // An empty view info in place of the laid-out one.
    void ShowNothing();
    // The view info draws with a copy of AFont that the cell owns: the
    // style's font is shared by all the item's cells.
    void KeepFont(TcxCustomEditViewInfo* AViewInfo, TFont* AFont);

    TcxCustomEditViewInfo* FEditViewInfo = nullptr;
    TcxCustomGridTableItem* FItem;
    TcxCustomEditProperties* FProperties = nullptr;
    TcxCustomEditStyle* FStyle = nullptr;
    std::unique_ptr<TFont> FFont;
    bool FWasFocused = false;
    // Calculate itself hot-tracks at the mouse position.
    bool FCalculating = false;
};

// Draws the cell's background (a record bitmap) and its edit view info,
// then the focus rectangle of the focused cell.
class TcxGridTableDataCellPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxGridTableDataCellPainter, TcxCustomGridCellPainter)
public:
    TcxGridTableDataCellPainter(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo)
        : TcxCustomGridCellPainter(ACanvas, AViewInfo) {}

    void DrawContent() override;
    void Paint() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void DrawFocusRect();

    TcxGridTableDataCellViewInfo* GetDataCellViewInfo() const {
        return static_cast<TcxGridTableDataCellViewInfo*>(GetViewInfo());
    }
};
