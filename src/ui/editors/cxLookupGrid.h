// The lookup list grid: a small grid control that shows the records of a
// data controller as rows and its items as columns, with an optional header
// row. A lookup combo box drops it down; it can also stand on a form. One
// level, no grouping, no editing: sorting by header clicks, keyboard and
// mouse navigation and hot tracking as a popup.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Collection.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxData.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditRepository.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"

#include <memory>
#include <vector>

class TcxCustomEditProperties;
class TcxCustomEditStyle;
class TcxCustomEditViewData;
class TcxCustomEditViewInfo;
class TcxCustomTextEditViewData;
class TcxCustomLookupGrid;
class TcxEditRepositoryItem;
class TFont;
class TcxLookupGridColumn;

using TcxLookupGridCloseUpEvent = TMethodPtr<void(TObject* Sender, bool AAccept)>;

// Whether the list controller keeps display texts for the item of the column
// that owns a provider (its display format is then taken as defined).
bool IsLookupGridColumnTextStored(TPersistent* AProviderOwner);

// The defaults a list column's editor takes; owned by the column.
class TcxLookupGridDefaultValuesProvider : public TcxCustomEditDefaultValuesProvider {
    K_CLASS(TcxLookupGridDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)
public:
    explicit TcxLookupGridDefaultValuesProvider(TPersistent* AOwner = nullptr)
        : TcxCustomEditDefaultValuesProvider(AOwner) {}
    bool HasDisplayFormat(bool AIsInplace) override {
        (void)AIsInplace;
        return IsLookupGridColumnTextStored(GetOwner());
    }
};

class TcxLookupGridColumn : public TCollectionItem, public IcxEditRepositoryItemListener {
    K_CLASS(TcxLookupGridColumn, TCollectionItem)
public:
    explicit TcxLookupGridColumn(TCollection* Collection = nullptr);
    ~TcxLookupGridColumn() override;
    void Assign(TPersistent* Source) override;
    void SetIndex(Integer Value) override;

    virtual void CheckWidth(int& AWidth);
    virtual TcxInterfacedPersistentClass GetDefaultValuesProviderClass();
    virtual AnsiString GetDefaultCaption() { return AnsiString(); }
    virtual int GetDefaultWidth() { return 64; }
    virtual TcxEditRepositoryItem* GetDefaultRepositoryItem();
    // The registry's default item, else the column's own text item.
    TcxEditRepositoryItem* GetDefaultRepositoryItemOrInternal();
    TcxEditRepositoryItem* GetActiveRepositoryItem();
    virtual void RestoreDefaults();
    bool IsLeft() { return GetIndex() == 0; }
    bool IsRight();

    TcxCustomLookupGrid* GetGrid() const;
    AnsiString GetCaption();
    void SetCaption(const AnsiString& Value);
    bool GetFixed() const { return FFixed; }
    void SetFixed(bool Value);
    TAlignment GetHeaderAlignment() const { return FHeaderAlignment; }
    void SetHeaderAlignment(TAlignment Value);
    int GetMinWidth() const { return FMinWidth; }
    // Never negative; raising it above Width raises Width.
    void SetMinWidth(int Value);
    bool GetSorting() const { return FSorting; }
    void SetSorting(bool Value);
    TcxDataSortOrder GetSortOrder();
    void SetSortOrder(TcxDataSortOrder Value);
    TcxEditRepositoryItem* GetRepositoryItem() const { return FRepositoryItem; }
    void SetRepositoryItem(TcxEditRepositoryItem* Value);
    int GetWidth();
    // Never below MinWidth.
    void SetWidth(int Value);
    bool IsCaptionAssigned() const { return FIsCaptionAssigned; }
    bool IsWidthAssigned() const { return FIsWidthAssigned; }
    // Made on first need, of the class the column's class chooses.
    TcxCustomEditDefaultValuesProvider* GetDefaultValuesProvider();

    // The repository item it draws with goes: the column drops it.
    void ItemRemoved(TcxEditRepositoryItem* Sender) override;
    void ItemPropertiesChanged(TcxEditRepositoryItem* Sender) override;

protected:
    void ColumnChanged() { Changed(false); }

private:
    AnsiString FCaption;
    bool FIsCaptionAssigned = false;
    bool FFixed = false;
    TAlignment FHeaderAlignment = taLeftJustify;
    int FMinWidth = 20;
    bool FSorting = true;
    TcxEditRepositoryItem* FRepositoryItem = nullptr;
    int FWidth = 0;
    bool FIsWidthAssigned = false;
    std::unique_ptr<TcxCustomEditDefaultValuesProvider> FDefaultValuesProvider;
    std::unique_ptr<TcxEditRepositoryItem> FInternalRepositoryItem;
};

class TcxLookupGridColumns : public TCollection {
    K_CLASS(TcxLookupGridColumns, TCollection)
public:
    TcxLookupGridColumns(TcxCustomLookupGrid* AGrid, TCollectionItemClass AItemClass)
        : TCollection(AItemClass), FGrid(AGrid) {}
    TPersistent* GetOwner() override;
    void Update(TCollectionItem* Item) override;
    void RestoreDefaults();
    TcxLookupGridColumn* GetColumn(int Index) const {
        return static_cast<TcxLookupGridColumn*>(GetItem(Index));
    }
    TcxCustomLookupGrid* GetGrid() const { return FGrid; }

protected:
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
    TcxCustomLookupGrid* FGrid;
    // A column joins before it is built: its first update waits for its
    // constructor, which announces it again.
    bool FArriving = false;
};

class TcxLookupGridOptions : public TPersistent {
    K_CLASS(TcxLookupGridOptions, TPersistent)
public:
    explicit TcxLookupGridOptions(TcxCustomLookupGrid* AGrid) : FGrid(AGrid) {}
    void Assign(TPersistent* Source) override;
    bool GetAnsiSort() const { return FAnsiSort; }
    void SetAnsiSort(bool Value);
    bool GetCaseInsensitive() const { return FCaseInsensitive; }
    void SetCaseInsensitive(bool Value);
    bool GetColumnSorting() const { return FColumnSorting; }
    void SetColumnSorting(bool Value) { FColumnSorting = Value; }
    TcxGridLines GetGridLines() const { return FGridLines; }
    void SetGridLines(TcxGridLines Value);
    bool GetRowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value);
    bool GetShowHeader() const { return FShowHeader; }
    void SetShowHeader(bool Value);
    TNotifyEvent OnChanged;

private:
    void Changed();
    void SetDataOption(TcxDataControllerOption AOption, bool Value);
    TcxCustomLookupGrid* FGrid;
    bool FAnsiSort = false;
    bool FCaseInsensitive = false;
    bool FColumnSorting = true;
    TcxGridLines FGridLines = glBoth;
    bool FRowSelect = true;
    bool FShowHeader = true;
};

// The unbound controller of the list grid: its items are the grid's columns.
class TcxLookupGridDataController : public TcxDataController {
    K_CLASS(TcxLookupGridDataController, TcxDataController)
public:
    explicit TcxLookupGridDataController(TComponent* AOwner) : TcxDataController(AOwner) {}
    TObject* GetItem(Integer Index) override;
    TcxDataControllerCompareEvent OnCompare;
};

// One laid-out part: its bounds and the bounds inside its grid lines.
struct TcxLookupGridPartViewInfo {
    TRect Bounds{};
    TRect ContentBounds{};
    TcxBorders Borders;
};

struct TcxLookupGridColumnViewInfo : TcxLookupGridPartViewInfo {
    TAlignment Alignment = taLeftJustify;
    TcxNeighbors Neighbors;
    TcxDataSortOrder SortOrder = soNone;
    AnsiString Text;
    // The editor style of the column's cells (its font is the column's own
    // copy, recoloured per cell) and the properties that draw them.
    std::shared_ptr<TFont> Font;
    std::shared_ptr<TcxCustomEditStyle> Style;
    TcxCustomEditProperties* Properties = nullptr;
    // Present only while the view info calculates; none for editors that
    // cannot draw a cell, whose cells are drawn as plain text.
    std::shared_ptr<TcxCustomEditViewData> EditViewData;
    // What the calculation changed on the properties, to give back.
    TcxCustomEditDefaultValuesProvider* SavedProvider = nullptr;
    TcxCustomEditDefaultValuesProvider* Provider = nullptr;
    bool LockedProperties = false;
};

struct TcxLookupGridCellViewInfo : TcxLookupGridPartViewInfo {
    int ColumnIndex = -1;
    bool IsFocused = false;
    AnsiString Text;
    TColor Color = clWindow;
    TColor TextColor = clWindowText;
    // The column editor's view of the cell; it keeps the font it draws with.
    std::shared_ptr<TcxCustomEditViewInfo> EditViewInfo;
    std::shared_ptr<TFont> Font;
};

struct TcxLookupGridRowViewInfo : TcxLookupGridPartViewInfo {
    std::vector<TcxLookupGridCellViewInfo> Cells;
    bool IsFocused = false;
    int RecordIndex = -1;
    int RowIndex = -1;
};

class TcxLookupGridViewInfo : public TObject {
    K_CLASS(TcxLookupGridViewInfo, TObject)
public:
    explicit TcxLookupGridViewInfo(TcxCustomLookupGrid* AGrid) : FGrid(AGrid) {}
    virtual int GetHeaderHeight();
    virtual void CalculateHeaders();
    virtual void CalculateEmptyRects();
    virtual void CalculateColumns();
    virtual void CalculateRows();
    virtual void Calculate();
    virtual int GetNearestTopRowIndex(int ATopRowIndex);
    virtual void InitColumnStyle(TcxLookupGridColumnViewInfo& AColumnViewInfo, TcxLookupGridColumn* AColumn);
    virtual void CreateEditViewData(TcxLookupGridColumnViewInfo& AColumnViewInfo,
                                    TcxLookupGridColumn* AColumn);
    virtual void DestroyEditViewData(TcxLookupGridColumnViewInfo& AColumnViewInfo,
                                     TcxLookupGridColumn* AColumn);
    virtual TColor GetContentColor();
    virtual TFont* GetContentFont();
    virtual TColor GetContentTextColor();
    virtual TColor GetGridLineColor() { return clBtnFace; }
    virtual int GetGridLineWidth() { return 1; }
    virtual TColor GetHeaderColor();
    virtual TFont* GetHeaderFont();
    virtual TColor GetHeaderTextColor();
    virtual TColor GetSelectionColor();
    virtual TColor GetSelectionTextColor();
    // The row height of the columns' content.
    int CalcRowMinHeight();
    // RowMinHeight plus a horizontal grid line where there is one.
    int GetRowPitch();

    int BorderSize = 0;
    TRect HeadersRect{}, RowsRect{}, VisibleRowsRect{}, EmptyRectRight{}, EmptyRectBottom{};
    int RowMinHeight = 0;
    int VisibleRowCount = 0;
    int PartialVisibleRowCount = 0;
    std::vector<TcxLookupGridColumnViewInfo> Columns;
    std::vector<TcxLookupGridRowViewInfo> Rows;

private:
    friend class TcxLookupGridEditViewDataScope;
    // Lays rows out from AFirst downwards (ABackward: from AFirst upwards).
    void LayoutRows(int AFirst, bool ABackward);
    TcxLookupGridCellViewInfo MakeCell(int AColumn, int ARecordIndex, bool ARowFocused, bool ARowSelected);
    // The column editor's view of a laid-out cell.
    void CalculateCellEdit(TcxLookupGridCellViewInfo& ACell, int ARecordIndex);
    TcxCustomLookupGrid* FGrid;
    int FEditViewDataDepth = 0;
};

class TcxLookupGridPainter : public TObject {
    K_CLASS(TcxLookupGridPainter, TObject)
public:
    explicit TcxLookupGridPainter(TcxCustomLookupGrid* AGrid) : FGrid(AGrid) {}
    virtual void DrawBorder(TcxCanvas* ACanvas);
    virtual void DrawCell(TcxCanvas* ACanvas, const TcxLookupGridCellViewInfo& ACell);
    virtual void DrawContent(TcxCanvas* ACanvas);
    virtual void DrawEmptyRects(TcxCanvas* ACanvas);
    virtual void DrawHeaders(TcxCanvas* ACanvas);
    virtual void DrawRow(TcxCanvas* ACanvas, const TcxLookupGridRowViewInfo& ARow);
    virtual void DrawRows(TcxCanvas* ACanvas);
    void Paint(TcxCanvas* ACanvas);

private:
    void DrawLines(TcxCanvas* ACanvas, const TcxLookupGridPartViewInfo& APart);
    TcxCustomLookupGrid* FGrid;
};

// What a point hits: 0 none, 1 a header, 2 a row.
struct TcxLookupGridHitInfo {
    int Kind = 0;
    int RowIndex = -1;
    int ColumnIndex = -1;
};

class TcxCustomLookupGrid : public TcxControl {
    K_CLASS(TcxCustomLookupGrid, TcxControl)
public:
    explicit TcxCustomLookupGrid(TComponent* AOwner = nullptr);
    ~TcxCustomLookupGrid() override;

    // --- virtual operations, in slot order
    // Items arrive while still being built: only their identity is used.
    virtual void ColumnAdded(TCollectionItem* AColumn);
    virtual void Changed(int AFlags);
    virtual void CreateViewInfoAndPainter();
    virtual void CreateDataController();
    virtual void DestroyViewInfoAndPainter();
    virtual void DestroyDataController();
    virtual void DoRowMouseDown(int ARowIndex, int AColumnIndex, TShiftState Shift);
    virtual void DoHeaderClick(int AColumnIndex, TShiftState Shift);
    virtual TCollectionItemClass GetColumnClass();
    virtual TcxCustomDataController* NewDataController();
    virtual int GetTopExtraRow() { return 0; }
    virtual int GetBottomExtraRow() { return 0; }
    virtual void ColumnRemoved(TCollectionItem* AColumn);
    virtual void SetScrollMode(int AMode);
    virtual void InvalidateFocusedRow();
    virtual void InvalidateRow(int ARowIndex, bool ARecalculate);
    virtual void RecalculateAndInvalidate();
    virtual void DataChanged();
    virtual void DataLayoutChanged();
    virtual void DoClick();
    virtual void DoCloseUp(bool AAccept);
    virtual void DoFocusedRowChanged();
    virtual void FocusedRowChanged(int APrevRow, int ANewRow);
    virtual void LayoutChanged();
    virtual void SelectionChanged(TcxSelectionChangedInfo* AInfo);
    virtual void UpdateControl(TcxUpdateControlInfo* AInfo);
    virtual void SyncSelected(bool ASelect);
    // True while the list follows a data set window (grid mode).
    virtual bool IsGridMode() { return false; }
    // Grid mode: moves the data set window; false at its end.
    virtual bool ScrollDataWindow(int ADistance) {
        (void)ADistance;
        return false;
    }

    void BeginUpdate();
    void EndUpdate();
    void CheckChanges();
    TcxLookupGridHitInfo GetHitInfo(TPoint P);
    int GetHeightForRows(int ARowCount);
    int AdjustHeightToRows(int AHeight);
    bool IsPointOverRow(TPoint P) { return GetHitInfo(P).RowIndex != -1; }
    void MakeFocusedRowVisible();
    void SetTopRowIndex(int AIndex);
    int GetTopRowIndex() const { return FTopRowIndex; }
    int GetFocusedRowIndex();
    void SetFocusedRowIndex(int AIndex);
    TcxLookupGridColumn* GetFocusedColumn() const { return FFocusedColumn; }
    void SetFocusedColumn(TcxLookupGridColumn* Value);
    void SetFocusedColumnIndex(int AIndex);
    bool GetIsPopupControl() const { return FIsPopupControl; }
    void SetIsPopupControl(bool Value);
    bool GetPopupMouseMoveLock() const { return FPopupMouseMoveLock; }
    void SetPopupMouseMoveLock(bool Value) { FPopupMouseMoveLock = Value; }
    int GetScrollMode() const { return FScrollMode; }
    // Grid mode: a line up or down moves the focused row.
    void MoveFocusedRow(bool ADown);
    // The scroll timer's step (every 50 ms while the scroll mode is not 0).
    void ScrollTimerStep();

    TcxLookupGridColumns* GetColumns() const { return FColumns.get(); }
    void SetColumns(TcxLookupGridColumns* Value) { FColumns->Assign(Value); }
    TcxLookupGridOptions* GetOptions() const { return FOptions.get(); }
    void SetOptions(TcxLookupGridOptions* Value) { FOptions->Assign(Value); }
    TcxCustomDataController* GetDataController() const { return FDataController.get(); }
    TcxLookupGridViewInfo* GetViewInfo() const { return FViewInfo.get(); }
    TcxLookupGridPainter* GetPainter() const { return FPainter.get(); }
    int GetLockCount() const { return FLockCount; }

    TNotifyEvent OnClick;
    TcxLookupGridCloseUpEvent OnCloseUp;
    TNotifyEvent OnFocusedRowChanged;
    TNotifyEvent OnDataChanged;

    bool GetIsDestroying() const { return FDestroying; }
    Integer GetBorderSize() override;

protected:
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMGetDlgCode(TMessage& M) override;
    void WndProc(TMessage& Message) override;
    void CMColorChanged(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;
    void Resize() override;
    void FocusChanged() override;
    bool AllowMouseDownWhenUnfocused() override { return true; }
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) override;
    void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) override;
    // Sets up the controller after construction (descendants give others).
    void InitDataController();
    // Makes the columns and the controller anew from the class getters (a
    // descendant's constructor, once its getters answer).
    void RecreateColumnsAndDataController();

private:
    friend class TcxLookupGridColumns;
    void DataControllerUpdate(TcxUpdateControlInfo* AInfo) { UpdateControl(AInfo); }
    void PageUp();
    void PageDown();
    int CheckTopRowIndex(int AIndex);

    std::unique_ptr<TcxLookupGridColumns> FColumns;
    std::unique_ptr<TcxLookupGridOptions> FOptions;
    std::unique_ptr<TcxCustomDataController> FDataController;
    std::unique_ptr<TcxLookupGridViewInfo> FViewInfo;
    std::unique_ptr<TcxLookupGridPainter> FPainter;
    TcxLookupGridColumn* FFocusedColumn = nullptr;
    int FTopRowIndex = 0;
    int FLockCount = 0;
    int FChangeFlags = 0;
    bool FIsPopupControl = false;
    bool FPopupMouseMoveLock = false;
    bool FRowPressed = false;
    int FScrollMode = 0;
    UINT_PTR FScrollTimer = 0;
    bool FDestroying = false;
};
