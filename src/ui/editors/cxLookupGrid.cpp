/*
 * Draws and drives a grid of records in which a user picks one row, as in a drop-down list.
 * Columns, options and the data controller report changes to the grid; unless an update lock is
 * open, these end in LayoutChanged, which corrects the top row and has the view info compute
 * rectangles, texts and colours. The painter and the hit tests then read that stored layout
 * without measuring again. Focused row, selection and sorting live in the data controller, so key
 * and mouse handlers change them there and the grid reacts when the controller reports back.
 */
#include "ui/editors/cxLookupGrid.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataUpdateInfo.h"
#include "ui/editframework/cxEditRepository.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "ui/editors/cxEditRepositoryItems.h"
#include "ui/foundation/cxAutoWidthObject.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"

#include <algorithm>

namespace {

// WndProc compares WM_TIMER's WParam with this id and passes other timers on to the base class.
constexpr UINT_PTR ScrollTimerId = 1;
// In milliseconds: dragging beyond the rows scrolls at most about 20 times a second.
constexpr UINT ScrollTimerInterval = 50;

// The right and bottom edges are outside, so neighbours sharing an edge never both claim a point:
// with columns 0..50 and 50..120, X = 50 belongs to the second.
bool Contains(const TRect& R, TPoint P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

bool IsEmpty(const TRect& R) {
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

// Negative amounts shrink the rectangle: 10..50 with DX = -2 becomes 12..48.
TRect Inflated(TRect R, int DX, int DY) {
    R.Left -= DX;
    R.Right += DX;
    R.Top -= DY;
    R.Bottom += DY;
    return R;
}

// A cell is calculated with no mouse over it.
constexpr TPoint NoMousePosition{-32768, -32768};

} // namespace

// The columns' editors can measure and calculate cells while this lives
// (nested scopes share one set).
class TcxLookupGridEditViewDataScope {
public:
    // Only the outermost scope borrows the properties; an inner one, such as CalcRowMinHeight's
    // inside Calculate, just raises the depth. View columns and collection columns are paired by
    // index, so CalculateHeaders must have rebuilt Columns for the current collection first.
    TcxLookupGridEditViewDataScope(TcxLookupGridViewInfo* AViewInfo, TcxLookupGridColumns* AColumns)
        : FViewInfo(AViewInfo), FColumns(AColumns) {
        if (FViewInfo->FEditViewDataDepth++ > 0) return;
        for (std::size_t I = 0; I < FViewInfo->Columns.size(); ++I)
            FViewInfo->CreateEditViewData(FViewInfo->Columns[I], FColumns->GetColumn(static_cast<int>(I)));
    }
    ~TcxLookupGridEditViewDataScope() {
        if (--FViewInfo->FEditViewDataDepth > 0) return;
        // Backwards: columns sharing properties give back what the first one found.
        for (std::size_t I = FViewInfo->Columns.size(); I-- > 0;)
            FViewInfo->DestroyEditViewData(FViewInfo->Columns[I], FColumns->GetColumn(static_cast<int>(I)));
    }
    // A copy would lower the depth a second time and give the properties back while the first
    // scope still needs them.
    TcxLookupGridEditViewDataScope(const TcxLookupGridEditViewDataScope&) = delete;
    TcxLookupGridEditViewDataScope& operator=(const TcxLookupGridEditViewDataScope&) = delete;

private:
    TcxLookupGridViewInfo* FViewInfo;
    TcxLookupGridColumns* FColumns;
};

// --- column

bool IsLookupGridColumnTextStored(TPersistent* AProviderOwner) {
    // Answers false wherever the chain from column to controller item is broken, for instance for
    // a column that is in the collection but has no item in the controller yet.
    auto* C = dynamic_cast<TcxLookupGridColumn*>(AProviderOwner);
    TcxCustomLookupGrid* G = C ? C->GetGrid() : nullptr;
    if (!G || !G->GetDataController() || C->GetIndex() < 0) return false;
    if (C->GetIndex() >= G->GetDataController()->GetItemCount()) return false;
    return G->GetDataController()->GetItemTextStored(C->GetIndex());
}

TcxLookupGridColumn::TcxLookupGridColumn(TCollection* Collection) : TCollectionItem(Collection) {
    // Without a collection there is nobody to notify.
    if (Collection) ColumnChanged();
}

TcxLookupGridColumn::~TcxLookupGridColumn() {
    // Otherwise the repository item would go on notifying a destroyed column.
    if (FRepositoryItem) FRepositoryItem->RemoveListener(this);
}

void TcxLookupGridColumn::ItemRemoved(TcxEditRepositoryItem* Sender) {
    // Passing null also unsubscribes the column and reports the change, after which
    // GetActiveRepositoryItem falls back to a default item.
    if (Sender == FRepositoryItem) SetRepositoryItem(nullptr);
}

void TcxLookupGridColumn::ItemPropertiesChanged(TcxEditRepositoryItem* Sender) {
    if (Sender == FRepositoryItem) ColumnChanged();
}

TcxCustomLookupGrid* TcxLookupGridColumn::GetGrid() const {
    // Null for a column outside a TcxLookupGridColumns collection, so callers have to test the
    // result.
    auto* C = dynamic_cast<TcxLookupGridColumns*>(GetCollection());
    return C ? C->GetGrid() : nullptr;
}

void TcxLookupGridColumn::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxLookupGridColumn*>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The collection's update lock gathers the notifications of all the setters below; the guard
    // releases it on every way out, exceptions included.
    TCollection* C = GetCollection();
    if (C) C->BeginUpdate();
    ScopeGuard End([C] {
        if (C) C->EndUpdate();
    });
    // Clears the assigned caption and width first, so that a source using defaults leaves this
    // column on its defaults too.
    RestoreDefaults();
    if (S->FIsCaptionAssigned) SetCaption(S->FCaption);
    SetHeaderAlignment(S->FHeaderAlignment);
    SetMinWidth(S->FMinWidth);
    SetFixed(S->FFixed);
    SetSorting(S->FSorting);
    // The sort order is kept by the data controller, not by the column, so it can be copied only
    // when both columns belong to a grid.
    if (GetGrid() && S->GetGrid()) SetSortOrder(S->GetSortOrder());
    SetRepositoryItem(S->FRepositoryItem);
    // The width comes after the minimum width because SetWidth raises it to the current minimum.
    // With an old minimum of 100 and a source of minimum 20 and width 50, setting the width first
    // would store 100 instead of 50.
    if (S->FIsWidthAssigned) SetWidth(S->FWidth);
}

void TcxLookupGridColumn::SetIndex(Integer Value) {
    TCollectionItem::SetIndex(Value);
    // The controller addresses its items by column index, so it must be told once the column has
    // moved.
    if (TcxCustomLookupGrid* G = GetGrid()) G->GetDataController()->UpdateItemIndexes();
}

TcxInterfacedPersistentClass TcxLookupGridColumn::GetDefaultValuesProviderClass() {
    return TcxLookupGridDefaultValuesProvider::ClassRef();
}

TcxCustomEditDefaultValuesProvider* TcxLookupGridColumn::GetDefaultValuesProvider() {
    // Created on first use and owned by the column; CreateEditViewData lends the plain pointer to
    // the properties for as long as cells are calculated.
    if (!FDefaultValuesProvider)
        FDefaultValuesProvider.reset(
            dynamic_cast<TcxCustomEditDefaultValuesProvider*>(GetDefaultValuesProviderClass()->Create(this)));
    return FDefaultValuesProvider.get();
}

void TcxLookupGridColumn::CheckWidth(int& AWidth) {
    AWidth = std::max(AWidth, FMinWidth);
}

TcxEditRepositoryItem* TcxLookupGridColumn::GetDefaultRepositoryItem() {
    // At program end the registry can go before the last column.
    auto* Registry = GetEditRepositoryItemsRegistry();
    return Registry ? Registry->GetDefaultItem() : nullptr;
}

// Makes sure there is an item to return: without a registry default the column creates its own
// text item once and keeps it. GetActiveRepositoryItem therefore does not return null.
TcxEditRepositoryItem* TcxLookupGridColumn::GetDefaultRepositoryItemOrInternal() {
    if (TcxEditRepositoryItem* Item = GetDefaultRepositoryItem()) return Item;
    if (!FInternalRepositoryItem)
        FInternalRepositoryItem = std::make_unique<TcxEditRepositoryTextItem>(nullptr);
    return FInternalRepositoryItem.get();
}

TcxEditRepositoryItem* TcxLookupGridColumn::GetActiveRepositoryItem() {
    return FRepositoryItem ? FRepositoryItem : GetDefaultRepositoryItemOrInternal();
}

// Resets just the caption and the width. Minimum width, alignment, the fixed and sorting flags and
// the repository item keep their values, which is why Assign sets those itself.
void TcxLookupGridColumn::RestoreDefaults() {
    FIsCaptionAssigned = false;
    FCaption.clear();
    FIsWidthAssigned = false;
    FWidth = 0;
    ColumnChanged();
}

bool TcxLookupGridColumn::IsRight() {
    return GetCollection() && GetIndex() == GetCollection()->GetCount() - 1;
}

AnsiString TcxLookupGridColumn::GetCaption() {
    return FIsCaptionAssigned ? FCaption : GetDefaultCaption();
}

void TcxLookupGridColumn::SetCaption(const AnsiString& Value) {
    FCaption = Value;
    // The flag, not the text, decides what GetCaption returns, so an assigned blank caption hides
    // the default one.
    FIsCaptionAssigned = true;
    ColumnChanged();
}

void TcxLookupGridColumn::SetFixed(bool Value) {
    if (FFixed == Value) return;
    FFixed = Value;
    ColumnChanged();
}

void TcxLookupGridColumn::SetHeaderAlignment(TAlignment Value) {
    if (FHeaderAlignment == Value) return;
    FHeaderAlignment = Value;
    ColumnChanged();
}

void TcxLookupGridColumn::SetMinWidth(int Value) {
    Value = std::max(Value, 0);
    if (FMinWidth == Value) return;
    FMinWidth = Value;
    // An assigned width follows a rising minimum: width 40 with a new minimum of 60 becomes 60. A
    // default width needs no such step, since GetWidth applies the minimum on each read.
    if (FIsWidthAssigned && FWidth < FMinWidth) FWidth = FMinWidth;
    ColumnChanged();
}

void TcxLookupGridColumn::SetSorting(bool Value) {
    // No change is reported because this affects no layout; DoHeaderClick reads it when a header
    // is clicked.
    FSorting = Value;
}

TcxDataSortOrder TcxLookupGridColumn::GetSortOrder() {
    TcxCustomLookupGrid* G = GetGrid();
    // A column whose index the controller does not hold yet counts as unsorted, and SetSortOrder
    // ignores it in the same way.
    if (!G || GetIndex() >= G->GetDataController()->GetItemCount()) return soNone;
    return G->GetDataController()->GetItemSortOrder(GetIndex());
}

void TcxLookupGridColumn::SetSortOrder(TcxDataSortOrder Value) {
    TcxCustomLookupGrid* G = GetGrid();
    if (!G || GetIndex() >= G->GetDataController()->GetItemCount()) return;
    G->GetDataController()->ChangeSorting(GetIndex(), Value);
}

void TcxLookupGridColumn::SetRepositoryItem(TcxEditRepositoryItem* Value) {
    if (FRepositoryItem == Value) return;
    // Moves the subscription from the old item to the new one. The column does not own the item
    // and depends on ItemRemoved to drop the pointer in time.
    if (FRepositoryItem) FRepositoryItem->RemoveListener(this);
    FRepositoryItem = Value;
    if (FRepositoryItem) FRepositoryItem->AddListener(this);
    ColumnChanged();
}

int TcxLookupGridColumn::GetWidth() {
    int W = FIsWidthAssigned ? FWidth : GetDefaultWidth();
    CheckWidth(W);
    return W;
}

void TcxLookupGridColumn::SetWidth(int Value) {
    CheckWidth(Value);
    FWidth = Value;
    FIsWidthAssigned = true;
    ColumnChanged();
}

// --- columns

TPersistent* TcxLookupGridColumns::GetOwner() {
    return FGrid;
}

void TcxLookupGridColumns::Update(TCollectionItem*) {
    // Notify sets this flag when a column is added. The next Update is swallowed once, as
    // ColumnAdded has by then told the grid about the column.
    if (FArriving) {
        FArriving = false;
        return;
    }
    // While the form is loading or the grid is being destroyed, a layout would work on half-built
    // or half-removed parts.
    if (FGrid && !FGrid->GetIsDestroying() && !FGrid->GetComponentState().Contains(csLoading))
        FGrid->Changed(1);
}

void TcxLookupGridColumns::RestoreDefaults() {
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    for (int I = 0; I < GetCount(); ++I)
        GetColumn(I)->RestoreDefaults();
}

void TcxLookupGridColumns::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    TCollection::Notify(Item, Action);
    // The grid's constructor creates the columns before the data controller, so a notification may
    // find no controller to pass it to.
    if (!FGrid || !FGrid->GetDataController()) return;
    if (Action == cnAdded) {
        // Set before ColumnAdded, so that an Update following the addition already finds it.
        FArriving = true;
        FGrid->ColumnAdded(Item);
    } else if (!FGrid->GetIsDestroying())
        FGrid->ColumnRemoved(Item);
}

// --- options

void TcxLookupGridOptions::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxLookupGridOptions*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    // Turns the layout requests of the setters into a single one, made when the guard ends the
    // update.
    FGrid->BeginUpdate();
    ScopeGuard End([this] { FGrid->EndUpdate(); });
    SetAnsiSort(S->FAnsiSort);
    SetCaseInsensitive(S->FCaseInsensitive);
    SetColumnSorting(S->FColumnSorting);
    SetGridLines(S->FGridLines);
    SetRowSelect(S->FRowSelect);
    SetShowHeader(S->FShowHeader);
}

void TcxLookupGridOptions::Changed() {
    // The grid is told first; unless it is locked, OnChanged handlers see the new layout.
    FGrid->Changed(1);
    if (OnChanged) OnChanged(this);
}

void TcxLookupGridOptions::SetDataOption(TcxDataControllerOption AOption, bool Value) {
    TcxCustomDataController* DC = FGrid->GetDataController();
    // Reads the whole set, changes one option and writes the set back, so the other controller
    // options keep their values.
    TcxDataControllerOptions O = DC->GetOptions();
    if (Value)
        O.Include(AOption);
    else
        O.Exclude(AOption);
    DC->SetOptions(O);
}

void TcxLookupGridOptions::SetAnsiSort(bool Value) {
    if (FAnsiSort == Value) return;
    FAnsiSort = Value;
    // Sorting is done by the controller, so the setting goes there and no layout is requested
    // here.
    SetDataOption(dcoAnsiSort, Value);
}

void TcxLookupGridOptions::SetCaseInsensitive(bool Value) {
    if (FCaseInsensitive == Value) return;
    FCaseInsensitive = Value;
    SetDataOption(dcoCaseInsensitive, Value);
}

void TcxLookupGridOptions::SetGridLines(TcxGridLines Value) {
    if (FGridLines == Value) return;
    FGridLines = Value;
    Changed();
}

void TcxLookupGridOptions::SetRowSelect(bool Value) {
    if (FRowSelect == Value) return;
    FRowSelect = Value;
    // Row selection has no focused column. One left behind would keep ordinary colours in MakeCell
    // and break the highlight across the row.
    if (Value) FGrid->SetFocusedColumn(nullptr);
    FGrid->Changed(1);
}

void TcxLookupGridOptions::SetShowHeader(bool Value) {
    if (FShowHeader == Value) return;
    FShowHeader = Value;
    Changed();
}

// --- data controller

TObject* TcxLookupGridDataController::GetItem(Integer Index) {
    auto* G = dynamic_cast<TcxCustomLookupGrid*>(GetOwnerComponent());
    // Maps a controller item index to the column at the same position; an index outside the
    // columns gives null.
    if (!G || Index < 0 || Index >= G->GetColumns()->GetCount()) return nullptr;
    return G->GetColumns()->GetColumn(Index);
}

// --- view info

TColor TcxLookupGridViewInfo::GetContentColor() {
    return FGrid->GetColor();
}

TFont* TcxLookupGridViewInfo::GetContentFont() {
    return FGrid->GetFont();
}

TColor TcxLookupGridViewInfo::GetContentTextColor() {
    return FGrid->GetFont()->GetColor();
}

TColor TcxLookupGridViewInfo::GetHeaderColor() {
    return FGrid->GetLookAndFeelPainter()->GetDefaultHeaderColor();
}

TFont* TcxLookupGridViewInfo::GetHeaderFont() {
    return FGrid->GetFont();
}

TColor TcxLookupGridViewInfo::GetHeaderTextColor() {
    return FGrid->GetLookAndFeelPainter()->GetDefaultHeaderTextColor();
}

TColor TcxLookupGridViewInfo::GetSelectionColor() {
    return FGrid->GetLookAndFeelPainter()->GetDefaultSelectionColor();
}

TColor TcxLookupGridViewInfo::GetSelectionTextColor() {
    return FGrid->GetLookAndFeelPainter()->GetDefaultSelectionTextColor();
}

int TcxLookupGridViewInfo::GetHeaderHeight() {
    TcxCanvas* C = FGrid->GetCanvas();
    // Text is measured with the font currently in the canvas, so the header font must go in first.
    C->SetFont(GetHeaderFont());
    return FGrid->GetLookAndFeelPainter()->GetHeaderHeight(C->TextHeight("Qq"));
}

// The height all rows share is that of the tallest column. If one editor needs 16 pixels and a
// plain text column needs 13 + 2 = 15, the results are 18 and 17, and the rows get 18. The scope
// is opened here as well, so the method also works outside Calculate.
int TcxLookupGridViewInfo::CalcRowMinHeight() {
    if (FGrid->GetColumns()->GetCount() == 0) return 0;
    TcxLookupGridEditViewDataScope Scope(this, FGrid->GetColumns());
    TcxCanvas* C = FGrid->GetCanvas();
    C->SetFont(GetContentFont());
    int Height = 0;
    for (const TcxLookupGridColumnViewInfo& V : Columns) {
        int H;
        if (V.EditViewData) {
            TSize Size{0, 0};
            // A null value keeps the height independent of any record, so it holds for every row.
            V.EditViewData->GetEditContentSize(C, Null(), Size, TcxEditSizeProperties());
            H = Size.cy;
        } else
            // A cell drawn as plain text: the text and its margins.
            H = C->TextHeight("Qq") + 2;
        // The two extra pixels are the one-pixel rim that CalculateCellEdit leaves above and below
        // the editor.
        Height = std::max(Height, H + 2);
    }
    return Height;
}

// Distance from the top of one row to the top of the next: a row height of 18 and a line width of
// 1 give 19 with horizontal lines and 18 without. It reads RowMinHeight, so Calculate must have
// run first.
int TcxLookupGridViewInfo::GetRowPitch() {
    const TcxGridLines L = FGrid->GetOptions()->GetGridLines();
    return RowMinHeight + (L == glBoth || L == glHorizontal ? GetGridLineWidth() : 0);
}

// The order matters: the headers supply Columns and HeadersRect, the rows need both and the row
// height, and the empty areas are whatever the rows leave over.
void TcxLookupGridViewInfo::Calculate() {
    BorderSize = FGrid->GetBorderSize();
    CalculateHeaders();
    {
        // The inner block ends the loan of the shared properties as soon as the rows are done.
        TcxLookupGridEditViewDataScope Scope(this, FGrid->GetColumns());
        RowMinHeight = CalcRowMinHeight();
        CalculateRows();
    }
    CalculateEmptyRects();
}

void TcxLookupGridViewInfo::InitColumnStyle(TcxLookupGridColumnViewInfo& AColumnViewInfo,
                                            TcxLookupGridColumn* AColumn) {
    (void)AColumn;
    // Each column gets its own copy of the font, because CalculateCellEdit recolours it cell by
    // cell and must not change the grid's font.
    AColumnViewInfo.Font = std::make_shared<TFont>();
    AColumnViewInfo.Font->Assign(GetContentFont());
    auto Style = std::make_shared<TcxEditStyle>(nullptr, true);
    Style->SetFont(AColumnViewInfo.Font.get());
    Style->SetColor(GetContentColor());
    Style->SetButtonTransparency(ebtHideInactive);
    // Editors take their look and feel from the grid unless told otherwise.
    Style->GetLookAndFeel()->SetMasterLookAndFeel(FGrid->GetLookAndFeel());
    AColumnViewInfo.Style = std::move(Style);
}

void TcxLookupGridViewInfo::CreateEditViewData(TcxLookupGridColumnViewInfo& AColumnViewInfo,
                                               TcxLookupGridColumn* AColumn) {
    TcxEditRepositoryItem* Item = AColumn->GetActiveRepositoryItem();
    AColumnViewInfo.Properties = Item ? Item->GetProperties() : nullptr;
    TcxCustomEditProperties* P = AColumnViewInfo.Properties;
    // Without view data the column's cells stay plain text: CalcRowMinHeight measures text instead
    // and DrawCell draws Cell.Text.
    if (!P || !AColumnViewInfo.Style) return;
    // The properties may be shared: they take the column's defaults only
    // while the cells are calculated, and tell no one.
    AColumnViewInfo.LockedProperties = !P->IsChangeLocked();
    if (AColumnViewInfo.LockedProperties) P->SetChangeLock(true);
    // Say columns A and B share properties whose provider is X. A takes the lock, saves X and
    // installs its own; B finds the lock taken, saves A's provider and installs B's. Released
    // backwards, B puts A's provider back, then A restores X and unlocks.
    AColumnViewInfo.SavedProvider = P->GetDefaultValuesProvider();
    AColumnViewInfo.Provider = AColumn->GetDefaultValuesProvider();
    P->SetDefaultValuesProvider(AColumnViewInfo.Provider);
    AColumnViewInfo.EditViewData.reset(P->CreateEditViewData(AColumnViewInfo.Style.get(), true));
}

void TcxLookupGridViewInfo::DestroyEditViewData(TcxLookupGridColumnViewInfo& AColumnViewInfo,
                                                TcxLookupGridColumn* AColumn) {
    (void)AColumn;
    // Stops a second release, and covers columns that were rebuilt and have borrowed nothing yet.
    if (!AColumnViewInfo.EditViewData) return;
    AColumnViewInfo.EditViewData.reset();
    TcxCustomEditProperties* P = AColumnViewInfo.Properties;
    P->SetDefaultValuesProvider(AColumnViewInfo.SavedProvider);
    AColumnViewInfo.SavedProvider = nullptr;
    // Only the column that set the lock lifts it; a lock held by somebody else stays.
    if (AColumnViewInfo.LockedProperties) P->SetChangeLock(false);
    AColumnViewInfo.LockedProperties = false;
}

void TcxLookupGridViewInfo::CalculateHeaders() {
    // Properties still lent to the old columns are given back first.
    for (auto V = Columns.rbegin(); V != Columns.rend(); ++V)
        DestroyEditViewData(*V, nullptr);
    Columns.clear();
    HeadersRect = TRect{};
    // HeadersRect stays empty without columns, which makes CalculateRows stop early.
    if (FGrid->GetColumns()->GetCount() == 0) return;
    const TRect Client = FGrid->GetClientBounds();
    // A hidden header has no height but still spans the client width, because the rows take their
    // left and right edges from HeadersRect.
    const int H = FGrid->GetOptions()->GetShowHeader() ? GetHeaderHeight() : 0;
    HeadersRect = TRect{Client.Left, Client.Top, Client.Right, Client.Top + H};
    CalculateColumns();
}

// Works in two passes: the first collects the width wishes of all columns, since sharing out the
// space needs the full list; the second places the columns from left to right with the resulting
// widths.
void TcxLookupGridViewInfo::CalculateColumns() {
    TcxLookupGridColumns* Cols = FGrid->GetColumns();
    TcxLookAndFeelPainterClass P = FGrid->GetLookAndFeelPainter();
    TcxAutoWidthObject Widths(Cols->GetCount());
    for (int I = 0; I < Cols->GetCount(); ++I) {
        TcxLookupGridColumn* C = Cols->GetColumn(I);
        TcxAutoWidthItem* W = Widths.AppendItem();
        W->MinWidth = C->GetMinWidth();
        W->Width = C->GetWidth();
        W->Fixed = C->GetFixed();
    }
    Widths.AvailableWidth = HeadersRect.Width();
    Widths.Calculate();
    int Left = HeadersRect.Left;
    for (int I = 0; I < Cols->GetCount(); ++I) {
        TcxLookupGridColumn* C = Cols->GetColumn(I);
        TcxLookupGridColumnViewInfo V;
        V.Alignment = C->GetHeaderAlignment();
        // The neighbours decide which borders the painter gives a header, and the borders in turn
        // decide its content area.
        if (!C->IsLeft()) V.Neighbors.Include(nLeft);
        if (!C->IsRight()) V.Neighbors.Include(nRight);
        V.Borders = P->GetHeaderBorders(V.Neighbors);
        V.SortOrder = C->GetSortOrder();
        V.Text = C->GetCaption();
        const int W = Widths.GetItemAt(I)->AutoWidth;
        V.Bounds = TRect{Left, HeadersRect.Top, Left + W, HeadersRect.Bottom};
        V.ContentBounds = P->GetHeaderContentBounds(V.Bounds, V.Borders);
        InitColumnStyle(V, C);
        Left += W;
        Columns.push_back(V);
    }
    // Columns that do not fill the width pull the right edge in: two of 100 pixels in a client
    // area 0..250 end at 200, and 200..250 becomes EmptyRectRight.
    if (Left < HeadersRect.Right) HeadersRect.Right = Left;
}

TcxLookupGridCellViewInfo TcxLookupGridViewInfo::MakeCell(int AColumn, int ARecordIndex, bool ARowFocused,
                                                          bool ARowSelected) {
    TcxLookupGridCellViewInfo Cell;
    Cell.ColumnIndex = AColumn;
    TcxLookupGridColumn* Focused = FGrid->GetFocusedColumn();
    Cell.IsFocused = Focused && Focused->GetIndex() == AColumn;
    Cell.Color = GetContentColor();
    Cell.TextColor = GetContentTextColor();
    // Selection colours need a row that is both focused and selected, and they skip the focused
    // column's cell, which therefore stands out in its row.
    if (ARowFocused && ARowSelected && !Cell.IsFocused) {
        Cell.Color = GetSelectionColor();
        Cell.TextColor = GetSelectionTextColor();
    }
    TcxCustomDataController* DC = FGrid->GetDataController();
    // A column the controller does not know yet gets a cell without text.
    if (AColumn < DC->GetItemCount()) Cell.Text = DC->GetDisplayText(ARecordIndex, AColumn);
    return Cell;
}

void TcxLookupGridViewInfo::CalculateCellEdit(TcxLookupGridCellViewInfo& ACell, int ARecordIndex) {
    TcxLookupGridColumnViewInfo& Column = Columns[static_cast<std::size_t>(ACell.ColumnIndex)];
    TcxCustomDataController* DC = FGrid->GetDataController();
    if (!Column.EditViewData || ACell.ColumnIndex >= DC->GetItemCount()) return;
    // Columns may share properties: each cell is formatted with its own column's defaults.
    Column.Properties->SetDefaultValuesProvider(Column.Provider);
    // Style and font belong to the column, so they are recoloured before each of its cells is
    // calculated.
    Column.Style->SetColor(ACell.Color);
    Column.Font->SetColor(ACell.TextColor);
    // The properties choose their input: the formatted display text when GetEditValueSource is not
    // 0, otherwise the stored value.
    const Variant Value = Column.Properties->GetEditValueSource(false) != 0
                              ? Variant(DC->GetDisplayText(ARecordIndex, ACell.ColumnIndex))
                              : DC->GetValue(ARecordIndex, ACell.ColumnIndex);
    std::shared_ptr<TcxCustomEditViewInfo> V(Column.Properties->CreateViewInfo());
    Column.EditViewData->EditValueToDrawValue(FGrid->GetCanvas(), Value, V.get());
    // The editor gets one pixel less on each side; DrawCell paints that rim with the editor's
    // background colour.
    Column.EditViewData->Calculate(FGrid->GetCanvas(), Inflated(ACell.ContentBounds, -1, -1), NoMousePosition,
                                   mbLeft, TShiftState(), V.get(), false);
    ACell.EditViewInfo = std::move(V);
    // Shared ownership keeps the font alive for this cell even after CalculateHeaders has cleared
    // the columns.
    ACell.Font = Column.Font;
}

// Fills Rows starting at AFirst or, when going backward, with AFirst as the last row that fits.
// Column bounds and RowMinHeight must be current, and an edit view data scope must be open or the
// cells come out as plain text.
void TcxLookupGridViewInfo::LayoutRows(int AFirst, bool ABackward) {
    Rows.clear();
    VisibleRowCount = PartialVisibleRowCount = 0;
    TcxCustomDataController* DC = FGrid->GetDataController();
    const TRect Client = FGrid->GetClientBounds();
    const TcxGridLines L = FGrid->GetOptions()->GetGridLines();
    const int LineW = GetGridLineWidth();
    const int Count = DC->GetRowCount();
    const int Focused = DC->GetFocusedRowIndex();
    RowsRect = VisibleRowsRect =
        TRect{HeadersRect.Left, HeadersRect.Bottom, HeadersRect.Right, HeadersRect.Bottom};
    const int Pitch = GetRowPitch();
    const int Room = Client.Bottom - HeadersRect.Bottom;
    // Backward: find how many rows above AFirst fit, then lay out forward.
    if (ABackward) {
        // With AFirst = 9, a pitch of 20 and 110 pixels of room, N reaches 5 because 6 * 20 no
        // longer fits, and the layout starts at 9 - 5 + 1 = 5. The test on AFirst - N also ends
        // the loop when the pitch is 0.
        int N = 0;
        while (AFirst - N >= 0 && (N + 1) * Pitch <= Room)
            ++N;
        // At least one row is counted even if the room is smaller than a row, and the start never
        // goes below 0.
        AFirst = std::max(AFirst - std::max(N, 1) + 1, 0);
    }
    int Top = HeadersRect.Bottom;
    for (int R = AFirst; R < Count && R >= 0; ++R) {
        TcxLookupGridRowViewInfo Row;
        Row.RowIndex = R;
        Row.RecordIndex = DC->GetRowInfo(R).RecordIndex;
        Row.IsFocused = R == Focused;
        const bool Selected = DC->IsRowSelected(R);
        int Bottom = Top + RowMinHeight;
        // With vertical lines only, the last record still gets a closing line below it, except
        // where that line would end exactly at the client's bottom edge.
        const bool HLine = L == glBoth || L == glHorizontal ||
                           (L == glVertical && R == Count - 1 && Bottom + LineW != Client.Bottom);
        if (HLine) {
            Bottom += LineW;
            Row.Borders.Include(bBottom);
        }
        Row.Bounds = TRect{HeadersRect.Left, Top, HeadersRect.Right, Bottom};
        Row.ContentBounds = Row.Bounds;
        for (int C = 0; C < static_cast<int>(Columns.size()); ++C) {
            TcxLookupGridCellViewInfo Cell = MakeCell(C, Row.RecordIndex, Row.IsFocused, Selected);
            Cell.Bounds = TRect{Columns[C].Bounds.Left, Top, Columns[C].Bounds.Right, Top + RowMinHeight};
            Cell.ContentBounds = Cell.Bounds;
            const bool Last = C == static_cast<int>(Columns.size()) - 1;
            // With horizontal lines only, the last column alone gets a right line, which closes
            // the grid's edge.
            if (L == glBoth || L == glVertical || (L == glHorizontal && Last)) {
                Cell.ContentBounds.Right -= LineW;
                if (Last) {
                    // The outer right line belongs to the row, not to the cell, so DrawLines draws
                    // it over the full row height, bottom line included.
                    Row.Borders.Include(bRight);
                    Row.ContentBounds.Right -= LineW;
                } else
                    Cell.Borders.Include(bRight);
            }
            CalculateCellEdit(Cell, Row.RecordIndex);
            Row.Cells.push_back(Cell);
        }
        // Leaves the horizontal line out of the content, so the focus rectangle does not cover it.
        Row.ContentBounds.Bottom = Top + RowMinHeight;
        RowsRect.Bottom = Bottom;
        Rows.push_back(std::move(Row));
        ++PartialVisibleRowCount;
        // The row that passes the bottom edge is stored and drawn but not counted as visible. With
        // 110 pixels of room and a pitch of 20, PartialVisibleRowCount is 6 and VisibleRowCount is
        // 5.
        if (Bottom > Client.Bottom) break;
        ++VisibleRowCount;
        VisibleRowsRect.Bottom = Bottom;
        Top = Bottom;
    }
    // In a grid lower than one row the first row still counts as visible, so paging and scrolling
    // have something to step by.
    if (PartialVisibleRowCount > 0 && VisibleRowCount == 0) VisibleRowCount = 1;
}

void TcxLookupGridViewInfo::CalculateRows() {
    // Cleared before the width test, so that a grid too narrow to show anything keeps no old rows.
    Rows.clear();
    RowsRect = VisibleRowsRect = TRect{};
    VisibleRowCount = PartialVisibleRowCount = 0;
    if (HeadersRect.Width() < 1) return;
    LayoutRows(FGrid->GetTopRowIndex(), false);
}

void TcxLookupGridViewInfo::CalculateEmptyRects() {
    const TRect Client = FGrid->GetClientBounds();
    EmptyRectRight = EmptyRectBottom = TRect{};
    if (HeadersRect.Right < Client.Right)
        EmptyRectRight = TRect{HeadersRect.Right, Client.Top, Client.Right, Client.Bottom};
    // RowsRect is empty when no rows were laid out; the area then begins below the header.
    const int Bottom = std::max(RowsRect.Bottom, HeadersRect.Bottom);
    if (Bottom < Client.Bottom)
        EmptyRectBottom = TRect{
            Client.Left, Bottom,
            std::min(Client.Right, EmptyRectRight.Width() ? HeadersRect.Right : Client.Right), Client.Bottom};
}

// Returns the wanted top row if the rows from there reach the bottom; otherwise the one that puts
// the last record at the bottom. With 10 rows, a pitch of 20 and 110 pixels of room, 8 becomes 5.
// Rows is left as this trial produced it, so callers store the result and calculate again.
int TcxLookupGridViewInfo::GetNearestTopRowIndex(int ATopRowIndex) {
    Calculate();
    // Opened after Calculate, which rebuilds the columns and has already given back what it
    // borrowed.
    TcxLookupGridEditViewDataScope Scope(this, FGrid->GetColumns());
    LayoutRows(ATopRowIndex, false);
    const TRect Client = FGrid->GetClientBounds();
    if (RowsRect.Bottom >= Client.Bottom || Rows.empty()) return ATopRowIndex;
    const int Count = FGrid->GetDataController()->GetRowCount();
    const int Last = std::min(ATopRowIndex + std::max(VisibleRowCount, 1) - 1, Count - 1);
    LayoutRows(Count - 1, true);
    (void)Last;
    return Rows.empty() ? ATopRowIndex : Rows.front().RowIndex;
}

// --- painter

void TcxLookupGridPainter::Paint(TcxCanvas* ACanvas) {
    DrawBorder(ACanvas);
    DrawContent(ACanvas);
}

void TcxLookupGridPainter::DrawBorder(TcxCanvas* ACanvas) {
    TcxLookupGridViewInfo* V = FGrid->GetViewInfo();
    if (V->BorderSize == 0) return;
    FGrid->GetLookAndFeelPainter()->DrawControlBorder(ACanvas, FGrid->GetBounds());
}

void TcxLookupGridPainter::DrawContent(TcxCanvas* ACanvas) {
    DrawHeaders(ACanvas);
    DrawEmptyRects(ACanvas);
    DrawRows(ACanvas);
}

void TcxLookupGridPainter::DrawHeaders(TcxCanvas* ACanvas) {
    TcxLookupGridViewInfo* V = FGrid->GetViewInfo();
    if (V->HeadersRect.Height() <= 0) return;
    TcxLookAndFeelPainterClass P = FGrid->GetLookAndFeelPainter();
    for (const TcxLookupGridColumnViewInfo& C : V->Columns) {
        TRect Text = Inflated(C.ContentBounds, -2, -2);
        TRect Mark{};
        if (C.SortOrder != soNone) {
            const TSize S = P->GetSortOrderMarkAreaSize();
            // The sort mark takes its space from the right end of the text: text 2..98 and a mark
            // 16 wide give a mark at 82..98 and text at 2..82. In a very narrow column the mark
            // stops at the text's left edge and the text gets no width.
            Mark = TRect{std::max(Text.Right - S.cx, Text.Left), Text.Top, Text.Right, Text.Bottom};
            Text.Right = Mark.Left;
        }
        P->DrawHeader(ACanvas, C.Bounds, Text, C.Neighbors, C.Borders, cxbsNormal, C.Alignment, vaCenter,
                      false, true, C.Text, V->GetHeaderFont(), V->GetHeaderTextColor(), V->GetHeaderColor());
        if (C.SortOrder != soNone) P->DrawSortOrderMark(ACanvas, Mark, C.SortOrder == soAscending);
    }
}

void TcxLookupGridPainter::DrawEmptyRects(TcxCanvas* ACanvas) {
    TcxLookupGridViewInfo* V = FGrid->GetViewInfo();
    if (!IsEmpty(V->EmptyRectRight)) ACanvas->FillRect(V->EmptyRectRight, V->GetContentColor());
    if (!IsEmpty(V->EmptyRectBottom)) ACanvas->FillRect(V->EmptyRectBottom, V->GetContentColor());
}

void TcxLookupGridPainter::DrawLines(TcxCanvas* ACanvas, const TcxLookupGridPartViewInfo& APart) {
    TcxLookupGridViewInfo* V = FGrid->GetViewInfo();
    const int W = V->GetGridLineWidth();
    const TColor C = V->GetGridLineColor();
    const TRect& B = APart.Bounds;
    // Lines lie inside the part's bounds, on the strip that LayoutRows has taken off the content
    // area.
    if (APart.Borders.Contains(bRight)) ACanvas->FillRect(TRect{B.Right - W, B.Top, B.Right, B.Bottom}, C);
    if (APart.Borders.Contains(bBottom)) ACanvas->FillRect(TRect{B.Left, B.Bottom - W, B.Right, B.Bottom}, C);
}

void TcxLookupGridPainter::DrawRows(TcxCanvas* ACanvas) {
    TcxLookupGridViewInfo* V = FGrid->GetViewInfo();
    // Uses the partial count so that a row cut off by the bottom edge is painted too.
    for (int I = 0; I < V->PartialVisibleRowCount && I < static_cast<int>(V->Rows.size()); ++I)
        DrawRow(ACanvas, V->Rows[static_cast<std::size_t>(I)]);
}

void TcxLookupGridPainter::DrawRow(TcxCanvas* ACanvas, const TcxLookupGridRowViewInfo& ARow) {
    for (const TcxLookupGridCellViewInfo& Cell : ARow.Cells) {
        DrawLines(ACanvas, Cell);
        DrawCell(ACanvas, Cell);
    }
    // Row lines follow the cells, and the focus rectangle comes last so that nothing is painted
    // over it. A popup grid shows it even without keyboard focus.
    DrawLines(ACanvas, ARow);
    if (ARow.IsFocused && (FGrid->Focused() || FGrid->GetIsPopupControl()))
        ACanvas->DrawFocusRect(ARow.ContentBounds);
}

void TcxLookupGridPainter::DrawCell(TcxCanvas* ACanvas, const TcxLookupGridCellViewInfo& ACell) {
    if (ACell.EditViewInfo) {
        ACell.EditViewInfo->Paint(ACanvas);
        // Fills the one-pixel rim around the editor, which would otherwise keep old pixels.
        ACanvas->FrameRect(ACell.ContentBounds, ACell.EditViewInfo->BackgroundColor);
        return;
    }
    ACanvas->FillRect(ACell.ContentBounds, ACell.Color);
    const TRect R = Inflated(ACell.ContentBounds, -2, -1);
    ACanvas->SetFont(FGrid->GetViewInfo()->GetContentFont());
    ACanvas->GetFont()->SetColor(ACell.TextColor);
    ACanvas->GetBrush()->SetStyle(bsClear);
    ACanvas->DrawText(ACell.Text, R, ctfAlignLeft | ctfAlignVCenter | ctfSingleLine | ctfEndEllipsis);
    // The canvas is used for further drawing, so the clear brush needed for the text must not stay
    // in it.
    ACanvas->GetBrush()->SetStyle(bsSolid);
}

// --- grid

TcxCustomLookupGrid::TcxCustomLookupGrid(TComponent* AOwner) : TcxControl(AOwner) {
    FColumns = std::make_unique<TcxLookupGridColumns>(this, TcxLookupGridColumn::ClassRef());
    FOptions = std::make_unique<TcxLookupGridOptions>(this);
    // View info and controller must exist before the setters below: a new colour or size can lead
    // to LayoutChanged, which uses both.
    CreateViewInfoAndPainter();
    CreateDataController();
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(GetLeft(), GetTop(), 250, 200);
    SetScrollBars(ssVertical);
}

TcxCustomLookupGrid::~TcxCustomLookupGrid() {
    // Set first, so that whatever the teardown sets off returns at once from CheckChanges,
    // LayoutChanged and UpdateControl.
    FDestroying = true;
    SetScrollMode(0);
    // Columns go while the controller they refer to still exists.
    FColumns->Clear();
    DestroyDataController();
    DestroyViewInfoAndPainter();
}

TCollectionItemClass TcxCustomLookupGrid::GetColumnClass() {
    return TcxLookupGridColumn::ClassRef();
}

TcxCustomDataController* TcxCustomLookupGrid::NewDataController() {
    return new TcxLookupGridDataController(this);
}

void TcxCustomLookupGrid::InitDataController() {
    FDataController->OnUpdateControl =
        TcxUpdateControlEvent(this, &TcxCustomLookupGrid::DataControllerUpdate);
}

void TcxCustomLookupGrid::RecreateColumnsAndDataController() {
    // Clearing comes before the controller is destroyed, so that each column can still be taken
    // out of it through ColumnRemoved. The new collection then takes its item class from
    // GetColumnClass, whereas the constructor names TcxLookupGridColumn directly.
    FColumns->Clear();
    DestroyDataController();
    FColumns = std::make_unique<TcxLookupGridColumns>(this, GetColumnClass());
    CreateDataController();
}

void TcxCustomLookupGrid::CreateDataController() {
    FDataController.reset(NewDataController());
    InitDataController();
}

void TcxCustomLookupGrid::DestroyDataController() {
    // Detached first, so the controller cannot call into the grid while it is being deleted.
    if (FDataController) FDataController->OnUpdateControl = TcxUpdateControlEvent();
    FDataController.reset();
}

void TcxCustomLookupGrid::CreateViewInfoAndPainter() {
    FPainter = std::make_unique<TcxLookupGridPainter>(this);
    FViewInfo = std::make_unique<TcxLookupGridViewInfo>(this);
}

void TcxCustomLookupGrid::DestroyViewInfoAndPainter() {
    FViewInfo.reset();
    FPainter.reset();
}

void TcxCustomLookupGrid::ColumnAdded(TCollectionItem* AColumn) {
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    FDataController->AddItem(AColumn);
}

void TcxCustomLookupGrid::ColumnRemoved(TCollectionItem* AColumn) {
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    FDataController->RemoveItem(AColumn);
    // Cleared before the guard ends the update, because the layout that follows reads the focused
    // column's index.
    if (static_cast<TCollectionItem*>(FFocusedColumn) == AColumn) FFocusedColumn = nullptr;
}

void TcxCustomLookupGrid::Changed(int AFlags) {
    // Flags add up while an update is locked, so several requests end in one layout.
    FChangeFlags |= AFlags;
    CheckChanges();
}

void TcxCustomLookupGrid::BeginUpdate() {
    ++FLockCount;
    // Grid and controller are locked together; calls may nest, but each needs its own EndUpdate.
    if (FDataController) FDataController->BeginUpdate();
}

void TcxCustomLookupGrid::EndUpdate() {
    KELDRO_ASSERT(FLockCount > 0);
    --FLockCount;
    if (FDataController) FDataController->EndUpdate();
    CheckChanges();
}

void TcxCustomLookupGrid::CheckChanges() {
    if (FLockCount > 0 || FChangeFlags == 0 || FDestroying) return;
    const bool Layout = (FChangeFlags & (1 | 2 | 4)) != 0;
    // Cleared before the layout runs, so that a change reported during it counts as a new request
    // instead of being wiped out.
    FChangeFlags = 0;
    if (Layout) LayoutChanged();
}

void TcxCustomLookupGrid::DoRowMouseDown(int ARowIndex, int AColumnIndex, TShiftState) {
    // An index of -1 means the point hit no row or no column, and that part of the focus stays
    // where it is.
    if (ARowIndex != -1) SetFocusedRowIndex(ARowIndex);
    if (AColumnIndex != -1) SetFocusedColumnIndex(AColumnIndex);
}

void TcxCustomLookupGrid::DoHeaderClick(int AColumnIndex, TShiftState Shift) {
    if (!FOptions->GetColumnSorting() || AColumnIndex < 0 || AColumnIndex >= FColumns->GetCount()) return;
    TcxLookupGridColumn* C = FColumns->GetColumn(AColumnIndex);
    if (!C->GetSorting()) return;
    {
        BeginUpdate();
        ScopeGuard End([this] { EndUpdate(); });
        if (Shift.Contains(ssCtrl))
            C->SetSortOrder(soNone);
        else {
            // Read before ClearSorting, which would erase it. An ascending column turns
            // descending; an unsorted or descending one turns ascending. Shift keeps the sorting
            // of the other columns, Ctrl removes that of this one.
            const TcxDataSortOrder Old = C->GetSortOrder();
            if (!Shift.Contains(ssShift)) FDataController->ClearSorting(true);
            C->SetSortOrder(Old == soAscending ? soDescending : soAscending);
        }
        Changed(1);
    }
    // Called after the update has ended, when the rows are in their new order and the focused one
    // may have moved out of view.
    MakeFocusedRowVisible();
}

// 0 stops scrolling, 1 scrolls up and 2 down. An unchanged mode returns at once, so the stream of
// mouse moves during a drag does not keep restarting the timer.
void TcxCustomLookupGrid::SetScrollMode(int AMode) {
    if (FScrollMode == AMode) return;
    if (FScrollTimer && HandleAllocated()) KillTimer(GetHandle(), ScrollTimerId);
    FScrollTimer = 0;
    FScrollMode = AMode;
    if (AMode != 0 && HandleAllocated())
        FScrollTimer = SetTimer(GetHandle(), ScrollTimerId, ScrollTimerInterval, nullptr);
}

void TcxCustomLookupGrid::ScrollTimerStep() {
    const int Count = FDataController->GetRowCount();
    if (FScrollMode == 0 || Count == 0) return;
    int R = FScrollMode == 1 ? FTopRowIndex - 1 : FTopRowIndex + FViewInfo->VisibleRowCount + 1;
    // At either end the step stays on the first or last row: a top row of 0 in mode 1 gives -1,
    // which becomes 0.
    R = std::clamp(R, 0, Count - 1);
    SetFocusedRowIndex(R);
    MakeFocusedRowVisible();
    SyncSelected(false);
}

void TcxCustomLookupGrid::InvalidateFocusedRow() {
    InvalidateRow(GetFocusedRowIndex(), false);
}

void TcxCustomLookupGrid::InvalidateRow(int ARowIndex, bool ARecalculate) {
    if (ARecalculate) {
        RecalculateAndInvalidate();
        return;
    }
    // Works from the last layout, so a row that is not laid out invalidates nothing.
    for (const TcxLookupGridRowViewInfo& R : FViewInfo->Rows)
        if (R.RowIndex == ARowIndex && HandleAllocated()) InvalidateRect(R.Bounds, false);
}

void TcxCustomLookupGrid::RecalculateAndInvalidate() {
    // Calculated even without a window, because size queries and hit tests read the result;
    // painting and scroll bars need the handle.
    FViewInfo->Calculate();
    if (!HandleAllocated()) return;
    Invalidate();
    UpdateScrollBars();
}

void TcxCustomLookupGrid::DataChanged() {
    LayoutChanged();
    if (OnDataChanged) OnDataChanged(this);
}

void TcxCustomLookupGrid::DataLayoutChanged() {
    LayoutChanged();
}

void TcxCustomLookupGrid::DoClick() {
    if (OnClick) OnClick(this);
}

void TcxCustomLookupGrid::DoCloseUp(bool AAccept) {
    if (OnCloseUp) OnCloseUp(this, AAccept);
}

void TcxCustomLookupGrid::DoFocusedRowChanged() {
    if (OnFocusedRowChanged) OnFocusedRowChanged(this);
}

void TcxCustomLookupGrid::FocusedRowChanged(int APrevRow, int ANewRow) {
    (void)APrevRow, (void)ANewRow;
    FViewInfo->Calculate();
    bool FullyVisible = false;
    // Counts only rows shown in full, so focusing the one cut off at the bottom scrolls it into
    // view. An index below 0 means no focused row, and a repaint is enough.
    for (int I = 0; I < FViewInfo->VisibleRowCount && I < static_cast<int>(FViewInfo->Rows.size()); ++I)
        if (FViewInfo->Rows[static_cast<std::size_t>(I)].RowIndex == ANewRow) FullyVisible = true;
    if (FullyVisible || ANewRow < 0) {
        if (HandleAllocated()) Invalidate();
    } else {
        LayoutChanged();
        MakeFocusedRowVisible();
    }
    DoFocusedRowChanged();
}

void TcxCustomLookupGrid::LayoutChanged() {
    if (FDestroying) return;
    // Two corrections: first into the range of existing rows, then upward until no gap is left at
    // the bottom. If the top row is 8 and only 5 rows remain, it becomes 4, and with room for 5
    // rows it ends at 0.
    FTopRowIndex = CheckTopRowIndex(FTopRowIndex);
    const int Top = FViewInfo->GetNearestTopRowIndex(FTopRowIndex);
    FTopRowIndex = Top;
    RecalculateAndInvalidate();
}

void TcxCustomLookupGrid::SelectionChanged(TcxSelectionChangedInfo*) {
    RecalculateAndInvalidate();
}

void TcxCustomLookupGrid::UpdateControl(TcxUpdateControlInfo* AInfo) {
    if (FDestroying) return;
    // The first matching type wins, and notices of other types are ignored.
    if (dynamic_cast<TcxDataChangedInfo*>(AInfo))
        DataChanged();
    else if (dynamic_cast<TcxLayoutChangedInfo*>(AInfo))
        DataLayoutChanged();
    else if (auto* F = dynamic_cast<TcxFocusedRowChangedInfo*>(AInfo))
        FocusedRowChanged(F->PrevFocusedRowIndex, F->FocusedRowIndex);
    else if (auto* S = dynamic_cast<TcxSelectionChangedInfo*>(AInfo))
        SelectionChanged(S);
}

void TcxCustomLookupGrid::SyncSelected(bool ASelect) {
    FDataController->SetFocusedSelected(ASelect);
}

int TcxCustomLookupGrid::GetFocusedRowIndex() {
    return FDataController->GetFocusedRowIndex();
}

void TcxCustomLookupGrid::SetFocusedRowIndex(int AIndex) {
    // The controller holds the focused row; the grid repaints or scrolls when the change comes
    // back as a TcxFocusedRowChangedInfo.
    FDataController->ChangeFocusedRowIndex(AIndex);
}

void TcxCustomLookupGrid::SetFocusedColumn(TcxLookupGridColumn* Value) {
    if (FOptions->GetRowSelect()) Value = nullptr;
    if (FFocusedColumn == Value) return;
    FFocusedColumn = Value;
    RecalculateAndInvalidate();
}

void TcxCustomLookupGrid::SetFocusedColumnIndex(int AIndex) {
    if (FColumns->GetCount() == 0) return;
    // Moving left from the first column or right from the last stays there. In row select mode
    // SetFocusedColumn drops the column, yet the focused row is still brought into view.
    AIndex = std::clamp(AIndex, 0, FColumns->GetCount() - 1);
    SetFocusedColumn(FColumns->GetColumn(AIndex));
    MakeFocusedRowVisible();
}

void TcxCustomLookupGrid::SetIsPopupControl(bool Value) {
    if (FIsPopupControl == Value) return;
    FIsPopupControl = Value;
    // A popup has no border, so the switch changes the client area and needs a new layout.
    Changed(1);
}

// Kind is 1 on a header and 2 on a cell. The answer comes from the last layout. RowsRect includes
// the row cut off at the bottom, so its visible part can be clicked.
TcxLookupGridHitInfo TcxCustomLookupGrid::GetHitInfo(TPoint P) {
    TcxLookupGridHitInfo Info;
    if (!Contains(GetClientBounds(), P)) return Info;
    if (Contains(FViewInfo->HeadersRect, P)) {
        for (int I = 0; I < static_cast<int>(FViewInfo->Columns.size()); ++I)
            if (Contains(FViewInfo->Columns[static_cast<std::size_t>(I)].Bounds, P)) {
                Info.Kind = 1;
                Info.ColumnIndex = I;
            }
        return Info;
    }
    if (!Contains(FViewInfo->RowsRect, P)) return Info;
    for (const TcxLookupGridRowViewInfo& R : FViewInfo->Rows) {
        if (!Contains(R.Bounds, P)) continue;
        Info.RowIndex = R.RowIndex;
        for (const TcxLookupGridCellViewInfo& C : R.Cells)
            if (P.X >= C.Bounds.Left && P.X < C.Bounds.Right) {
                Info.ColumnIndex = C.ColumnIndex;
                Info.Kind = 2;
            }
    }
    return Info;
}

int TcxCustomLookupGrid::GetHeightForRows(int ARowCount) {
    FViewInfo->Calculate();
    // The grid's own border is not included: 5 rows with a pitch of 19 and a header of 20 give
    // 115.
    return ARowCount * FViewInfo->GetRowPitch() + FViewInfo->HeadersRect.Height();
}

int TcxCustomLookupGrid::AdjustHeightToRows(int AHeight) {
    FViewInfo->Calculate();
    const int Header = FViewInfo->HeadersRect.Height();
    const int Pitch = FViewInfo->GetRowPitch();
    // No columns and no horizontal lines: no row has a height to count.
    if (Pitch <= 0) return Header;
    // Rounds down to whole rows, with at least one and no more than there are records. For a
    // height of 120, a header of 20 and a pitch of 19, N is 5 and the result 115; with 3 records
    // it is 77. An empty grid still gets room for one row.
    int N = (AHeight - Header) / Pitch;
    N = std::max(N, 1);
    N = std::min(N, FDataController->GetRowCount());
    if (N == 0) N = 1;
    return Header + N * Pitch;
}

void TcxCustomLookupGrid::MakeFocusedRowVisible() {
    const int R = GetFocusedRowIndex();
    if (R < 0) return;
    // Visible row count and pitch must match the current data before they are compared.
    FViewInfo->Calculate();
    if (R < FTopRowIndex)
        SetTopRowIndex(R);
    else if (R >= FTopRowIndex + FViewInfo->VisibleRowCount) {
        // Scroll so that it becomes the last visible row.
        int Top = R;
        const int Pitch = std::max(FViewInfo->GetRowPitch(), 1);
        const int Room = GetClientBounds().Bottom - FViewInfo->HeadersRect.Bottom;
        // For row 12 with 110 pixels of room and a pitch of 20, five rows fit and the top becomes
        // 8, showing 8 to 12.
        Top = R - std::max(Room / Pitch, 1) + 1;
        SetTopRowIndex(std::max(Top, 0));
    }
}

int TcxCustomLookupGrid::CheckTopRowIndex(int AIndex) {
    const int Count = FDataController->GetRowCount();
    // In grid mode the part of the index beyond the rows at hand is handed to ScrollDataWindow.
    // With 20 rows, 5 of them visible, -2 scrolls by -2 and gives 0, 22 scrolls by 3 and gives 19,
    // and 17 scrolls by 2 and gives 15.
    if (IsGridMode()) {
        const int Visible = FViewInfo->VisibleRowCount;
        if (AIndex < 0) {
            ScrollDataWindow(AIndex);
            AIndex = 0;
        } else if (AIndex >= Count) {
            ScrollDataWindow(AIndex - Count + 1);
            AIndex = Count - 1;
        } else if (AIndex > Count - Visible) {
            ScrollDataWindow(AIndex - (Count - Visible));
            AIndex = Count - Visible;
        }
    }
    // Gives 0 for an empty grid, and also when more rows are visible than exist.
    return std::clamp(AIndex, 0, std::max(Count - 1, 0));
}

void TcxCustomLookupGrid::SetTopRowIndex(int AIndex) {
    AIndex = CheckTopRowIndex(AIndex);
    if (AIndex == FTopRowIndex) return;
    // While the new top row is worked out, MouseMove drops a move without capture, so the pointer
    // does not take the focus to another row.
    FPopupMouseMoveLock = true;
    FTopRowIndex = FViewInfo->GetNearestTopRowIndex(AIndex);
    FPopupMouseMoveLock = false;
    RecalculateAndInvalidate();
}

void TcxCustomLookupGrid::MoveFocusedRow(bool ADown) {
    const int Count = FDataController->GetRowCount();
    if (Count == 0) return;
    int R = GetFocusedRowIndex();
    if (IsGridMode()) {
        // Once the data window has moved by one, the focused record sits one row earlier: with 10
        // rows, 9 becomes 8 and the step below leads back to 9. Moving up mirrors this at row 0.
        if (ADown && R == Count - 1 && ScrollDataWindow(1)) R = Count - 2;
        if (!ADown && R == 0 && ScrollDataWindow(-1)) R = 1;
    }
    R = std::clamp(R + (ADown ? 1 : -1), 0, Count - 1);
    SetFocusedRowIndex(R);
    MakeFocusedRowVisible();
    SyncSelected(true);
}

void TcxCustomLookupGrid::PageUp() {
    MakeFocusedRowVisible();
    if (GetFocusedRowIndex() == FTopRowIndex) {
        const int V = FViewInfo->VisibleRowCount;
        // The first press goes to the top row and only the next one pages. A page is one row less
        // than is visible: top row 10 with 5 visible rows becomes 6, and row 10 stays in view at
        // the bottom.
        SetTopRowIndex(V < 2 ? FTopRowIndex - 1 : FTopRowIndex - V + 1);
    }
    SetFocusedRowIndex(FTopRowIndex);
    SyncSelected(true);
}

void TcxCustomLookupGrid::PageDown() {
    MakeFocusedRowVisible();
    FViewInfo->Calculate();
    int V = FViewInfo->VisibleRowCount;
    if (GetFocusedRowIndex() == FTopRowIndex + V - 1)
        SetTopRowIndex(V < 2 ? FTopRowIndex + 1 : FTopRowIndex + V - 1);
    // The top row may have moved, or stopped short near the end, so the visible count is taken
    // again before the last visible row gets the focus.
    FViewInfo->Calculate();
    V = FViewInfo->VisibleRowCount;
    SetFocusedRowIndex(std::min(FTopRowIndex + V - 1, FDataController->GetRowCount() - 1));
    SyncSelected(true);
}

void TcxCustomLookupGrid::KeyDown(Word& Key, TShiftState Shift) {
    TcxControl::KeyDown(Key, Shift);
    const int Count = FDataController->GetRowCount();
    switch (Key) {
    case VK_RETURN:
        // Enter accepts the choice only if a row is focused.
        DoCloseUp(GetFocusedRowIndex() != -1);
        break;
    case VK_PRIOR:
        PageUp();
        break;
    case VK_NEXT:
        PageDown();
        break;
    case VK_HOME:
    case VK_END:
        // With Ctrl or row select, Home and End go to the first or last record; otherwise they
        // move between columns.
        if (Shift.Contains(ssCtrl) || FOptions->GetRowSelect()) {
            if (Count > 0) SetFocusedRowIndex(Key == VK_HOME ? 0 : Count - 1);
            MakeFocusedRowVisible();
            SyncSelected(true);
        } else
            SetFocusedColumnIndex(Key == VK_HOME ? 0 : FColumns->GetCount() - 1);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // Without a focused column counting starts at 0, so Right leads to column 1, and Left
        // gives -1, which is clamped to 0.
        SetFocusedColumnIndex((FFocusedColumn ? FFocusedColumn->GetIndex() : 0) + (Key == VK_LEFT ? -1 : 1));
        break;
    case VK_UP:
    case VK_DOWN:
        MoveFocusedRow(Key == VK_DOWN);
        break;
    default:
        break;
    }
}

void TcxCustomLookupGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxControl::MouseDown(Button, Shift, X, Y);
    const TcxLookupGridHitInfo H = GetHitInfo(TPoint{X, Y});
    if (H.Kind == 1)
        DoHeaderClick(H.ColumnIndex, Shift);
    else if (H.Kind == 2) {
        DoRowMouseDown(H.RowIndex, H.ColumnIndex, Shift);
        // Remembers that the press began on a row; without it MouseUp does not close up.
        FRowPressed = true;
    }
}

void TcxCustomLookupGrid::MouseMove(TShiftState Shift, int X, int Y) {
    TcxControl::MouseMove(Shift, X, Y);
    const bool Captured = HandleAllocated() && GetCapture() == GetHandle();
    if (!Captured && FPopupMouseMoveLock) {
        FPopupMouseMoveLock = false;
        return;
    }
    // Without mouse capture only a popup lets the focused row follow the pointer.
    if (!Captured && !FIsPopupControl) return;
    const TPoint P{X, Y};
    if (FRowPressed && Captured && P.Y < FViewInfo->VisibleRowsRect.Top) {
        SetScrollMode(1);
        return;
    }
    // Measured against the fully visible rows, so dragging onto the row cut off at the bottom
    // already scrolls.
    if (FRowPressed && Captured && P.Y >= FViewInfo->VisibleRowsRect.Bottom) {
        SetScrollMode(2);
        return;
    }
    // Back over the rows, the timer stops and the pointer chooses the row again.
    SetScrollMode(0);
    const TcxLookupGridHitInfo H = GetHitInfo(P);
    if (H.RowIndex != -1) {
        SetFocusedRowIndex(H.RowIndex);
        SyncSelected(true);
    }
}

void TcxCustomLookupGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxControl::MouseUp(Button, Shift, X, Y);
    SetScrollMode(0);
    if (FRowPressed) {
        // Cleared before DoCloseUp, so the press is finished by the time the event handler runs.
        FRowPressed = false;
        DoCloseUp(IsPointOverRow(TPoint{X, Y}));
    }
}

void TcxCustomLookupGrid::WMGetDlgCode(TMessage& M) {
    TcxControl::WMGetDlgCode(M);
    // Without this flag a dialog would use the arrow keys to move between its controls, and
    // KeyDown would not get them.
    M.Result |= DLGC_WANTARROWS;
}

void TcxCustomLookupGrid::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER && Message.WParam == ScrollTimerId) {
        ScrollTimerStep();
        return;
    }
    if (Message.Msg == WM_CANCELMODE) {
        // Windows is cancelling the mouse operation, so scrolling stops and the press is
        // forgotten; a later button release then closes nothing.
        SetScrollMode(0);
        FRowPressed = false;
    }
    TcxControl::WndProc(Message);
}

void TcxCustomLookupGrid::CMColorChanged(TMessage& M) {
    LayoutChanged();
    TcxControl::CMColorChanged(M);
}

void TcxCustomLookupGrid::CMFontChanged(TMessage& M) {
    TcxControl::CMFontChanged(M);
    // Header height, row height and the columns' font copies all derive from the grid's font.
    LayoutChanged();
}

void TcxCustomLookupGrid::Resize() {
    TcxControl::Resize();
    // A resize can arrive before the view info has been created.
    if (FViewInfo) LayoutChanged();
}

void TcxCustomLookupGrid::FocusChanged() {
    // The focus rectangle depends on whether the grid has the keyboard focus, so the focused row
    // is painted again.
    InvalidateFocusedRow();
    TcxControl::FocusChanged();
}

Integer TcxCustomLookupGrid::GetBorderSize() {
    return FIsPopupControl ? 0 : GetLookAndFeelPainter()->GetBorderSize();
}

void TcxCustomLookupGrid::InitScrollBarsParameters() {
    const int Count = FDataController ? FDataController->GetRowCount() : 0;
    // Without extra rows, 100 records, 5 visible rows and top row 10 give a range of 0 to 99, a
    // page of 5 and position 10. Rows at the top that are not records shift the position by their
    // number.
    SetScrollBarInfo(sbVertical, 0, GetTopExtraRow() + Count - 1 + GetBottomExtraRow(), 1,
                     FViewInfo->VisibleRowCount, GetTopExtraRow() + FTopRowIndex, true, true);
}

void TcxCustomLookupGrid::Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) {
    if (Kind != sbVertical) return;
    const int V = FViewInfo->VisibleRowCount;
    switch (ScrollCode) {
    case scLineUp:
        SetTopRowIndex(FTopRowIndex - 1);
        break;
    case scLineDown:
        SetTopRowIndex(FTopRowIndex + 1);
        break;
    case scPageUp:
        // Leaves one row of the old page in view, as PageUp and PageDown do; a single visible row
        // moves by one.
        SetTopRowIndex(V < 2 ? FTopRowIndex - 1 : FTopRowIndex - V + 1);
        break;
    case scPageDown:
        SetTopRowIndex(V < 2 ? FTopRowIndex + 1 : FTopRowIndex + V - 1);
        break;
    case scTrack:
        // In grid mode dragging the thumb does not scroll along; the view moves once the final
        // position is reported.
        if (!IsGridMode()) SetTopRowIndex(ScrollPos);
        break;
    case scPosition:
        SetTopRowIndex(ScrollPos - GetTopExtraRow());
        break;
    default:
        break;
    }
    // Reports the row actually reached, so the thumb goes back if SetTopRowIndex stopped earlier
    // than asked.
    ScrollPos = GetTopExtraRow() + FTopRowIndex;
}

void TcxCustomLookupGrid::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) {
    Changed(1);
}

void TcxCustomLookupGrid::Paint() {
    TcxControl::Paint();
    FPainter->Paint(GetCanvas());
}
