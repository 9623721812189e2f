/*
 * Lays out, paints and handles the mouse for one data cell, the value of one item in one record.
 * Layout turns the value into an edit view info, and painting, text, hints and custom drawing all
 * read that object back. The item, its properties and its style can go away before the cell, so
 * they are cleared on notice and an empty view info takes over. Mouse presses and clicks run
 * handlers that may free the cell or the whole view, so both are watched before the call and
 * checked after it.
 */
#include "ui/grid/cxGridTableDataCellViewInfo.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxRegion.h"
#include "ui/grid/cxCustomGridPainter.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableItem.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGridSite.h"

#include <memory>

// --- data cell -------------------------------------------------------------------------

TcxGridTableDataCellViewInfo::TcxGridTableDataCellViewInfo(TcxCustomGridRecordViewInfo* ARecordViewInfo,
                                                           TcxCustomGridTableItem* AItem)
    : TcxGridTableCellViewInfo(ARecordViewInfo), FItem(AItem) {
    // The item keeps track of its cells; the destructor takes this one off again with RemoveCell.
    FItem->AddCell(this);
    // Asked per record, so two cells of one item can have different properties. With none, a plain
    // view info is made instead: FEditViewInfo must never be null, since Offset, BeforeCustomDraw
    // and the painter use it without a test.
    FProperties = FItem->GetPropertiesForRecord(GetGridRecord());
    FEditViewInfo = FProperties ? FProperties->CreateViewInfo() : new TcxCustomEditViewInfo();
    // Counts the cell as a user of the item's edit style; the destructor gives the count back.
    FStyle = FItem->AddEditStyleUser();
}

TcxGridTableDataCellViewInfo::~TcxGridTableDataCellViewInfo() {
    // Comes first, so that a Recalculate or StateChanged arriving during the teardown finds
    // IsDestroying true and lays nothing out.
    MarkDestroying();
    // Null after ItemDestroyed, when there is no item left to sign off from.
    if (FItem) {
        if (!GetTableView()->GetIsDestroying()) FItem->ReleaseEditStyleUser();
        FItem->RemoveCell(this);
    }
    delete FEditViewInfo;
}

// After this the cell lives on without an item: it has no value, is never the focused cell,
// measures 0 high and skips layout.
void TcxGridTableDataCellViewInfo::ItemDestroyed() {
    FItem = nullptr;
    FStyle = nullptr;
    FProperties = nullptr;
    // The laid-out view info points into the item's properties and style:
    // until the cell goes, it draws an empty cell.
    ShowNothing();
}

// Cells of one item may use different properties, so a cell reacts only to its own. The item and
// the style stay set; without properties CalculateEditViewInfo returns early and the empty look
// remains.
void TcxGridTableDataCellViewInfo::PropertiesFreed(TcxCustomEditProperties* AProperties) {
    if (!AProperties || AProperties != FProperties) return;
    FProperties = nullptr;
    ShowNothing();
}

void TcxGridTableDataCellViewInfo::ShowNothing() {
    // Copied before the old view info is deleted, so that the empty one fills the same place with
    // the cell's background colour.
    const TRect Bounds = FEditViewInfo->Bounds;
    delete FEditViewInfo;
    FEditViewInfo = new TcxCustomEditViewInfo();
    FEditViewInfo->Bounds = Bounds;
    FEditViewInfo->ClientRect = Bounds;
    FEditViewInfo->BackgroundColor = Params().Color;
}

TcxCustomGridTableView* TcxGridTableDataCellViewInfo::GetTableView() const {
    return GetRecordViewInfo()->GetTableView();
}

bool TcxGridTableDataCellViewInfo::IsFocusedCell() {
    if (!FItem) return false;
    TcxCustomGridTableView* View = GetTableView();
    // The last test is needed when the item has more than one cell for the record: only the one
    // the item names as its focused cell counts.
    return View->GetController()->GetFocusedItem() == FItem && GetRecordViewInfo()->GetFocused() &&
           FItem->GetFocusedCellViewInfo() == this;
}

bool TcxGridTableDataCellViewInfo::IsEditingCell() {
    return IsFocusedCell() && FItem->GetEditing();
}

// --- parameters and text ---------------------------------------------------------------

void TcxGridTableDataCellViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetTableView()->GetStyles()->GetDataCellParams(GetGridRecord(), FItem, this, true, AParams);
}

void TcxGridTableDataCellViewInfo::CalculateParams() {
    TcxGridTableCellViewInfo::CalculateParams();
    InitStyle();
}

// The style belongs to the item and may have other users, so CalculateEditViewInfo fills it again
// for this cell just before each layout.
void TcxGridTableDataCellViewInfo::InitStyle() {
    if (FItem && FStyle) FItem->InitStyle(FStyle, Params(), GetRecordViewInfo()->GetFocused());
}

AnsiString TcxGridTableDataCellViewInfo::GetText() {
    auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(FEditViewInfo);
    return V ? V->Text : AnsiString();
}

bool TcxGridTableDataCellViewInfo::GetMultiLine() {
    return GetTableView()->GetOptionsView()->GetCellAutoHeight() && FItem && FItem->CanAutoHeight();
}

bool TcxGridTableDataCellViewInfo::GetShowEndEllipsis() {
    return GetTableView()->GetOptionsView()->GetCellEndEllipsis();
}

Integer TcxGridTableDataCellViewInfo::GetMaxLineCount() {
    return GetTableView()->GetOptionsView()->GetCellTextMaxLineCount();
}

bool TcxGridTableDataCellViewInfo::GetAutoHeightEditing() {
    return GetRecordViewInfo()->GetAutoHeight();
}

Variant TcxGridTableDataCellViewInfo::GetValue() {
    TcxCustomGridRecord* Record = GetGridRecord();
    return Record && FItem ? Record->GetValue(FItem->GetIndex()) : Variant();
}

void TcxGridTableDataCellViewInfo::GetDisplayValue(Variant& AValue) {
    TcxCustomGridRecord* Record = GetGridRecord();
    if (!Record || !FItem || !FProperties) {
        AValue = Variant();
        return;
    }
    // The properties choose what is drawn: for source 1 the record's display text, otherwise the
    // raw value.
    if (FProperties->GetEditValueSource(false) == 1)
        AValue = Variant(Record->GetDisplayText(FItem->GetIndex()));
    else
        AValue = GetValue();
}

void TcxGridTableDataCellViewInfo::GetEditBounds(TRect& R) {
    R = GetContentBounds();
    // Leaves one pixel on each side for the cell: content from 10 to 110 gives an editor from 11
    // to 109. For an item that scrolls, the right and bottom are also cut to the clip bounds, so
    // with a clip right of 80 the editor ends at 80.
    InflateRect(&R, -1, -1);
    if (FItem && FItem->CanScroll()) {
        TRect Clip{};
        GetTableView()->GetViewInfo()->GetCellClipBounds(Clip);
        R.Right = std::min(R.Right, Clip.Right);
        R.Bottom = std::min(R.Bottom, Clip.Bottom);
    }
}

bool TcxGridTableDataCellViewInfo::IsIncSearchCell() {
    return GetRecordViewInfo()->GetRecordsViewInfo()->GetIncSearchCell() == this;
}

void TcxGridTableDataCellViewInfo::SetIncSearchParams(TcxCustomEditViewData* AViewData) {
    auto* D = dynamic_cast<TcxCustomTextEditViewData*>(AViewData);
    if (!D) return;
    // Cleared before the search cell test, because the view data is reused and would otherwise
    // carry the highlight of the search cell into the next one.
    D->SelStart = 0;
    D->SelLength = 0;
    if (!IsIncSearchCell()) return;
    TcxCustomGridTableView* View = GetTableView();
    // The highlight starts at the first character and is as long as the typed text: a search for
    // "abc" selects 0 to 3.
    D->SelLength = static_cast<int>(View->GetController()->GetIncSearchText().size());
    TcxViewParams P;
    View->GetStyles()->GetViewParams(TcxCustomGridTableViewStyles::vsIncSearch, GetGridRecord(), nullptr, P);
    D->SelectionBackgroundColor = P.Color;
    D->SelectionTextColor = P.TextColor;
}

// --- layout ------------------------------------------------------------------------------

void TcxGridTableDataCellViewInfo::CalculateEditViewInfo(TcxCustomEditViewInfo* AEditViewInfo,
                                                         TPoint AMousePos) {
    if (!FItem || !FProperties || !AEditViewInfo) return;
    // The style may hold another cell's colours and font by now, and the view data below works
    // from it.
    InitStyle();
    // The value first: its handlers may change or replace the properties.
    Variant Value;
    GetDisplayValue(Value);
    TcxCanvas* Canvas = GetCanvas();
    // Tested again because getting the value can run handlers that take away the item or the
    // properties; going on would use freed objects.
    if (!FItem || !FProperties || !Canvas) return;
    bool IsLocal = false;
    TcxCustomEditViewData* D = FItem->GetEditViewData(FProperties, IsLocal);
    // Gives the view data back on every way out, with the IsLocal flag that GetEditViewData filled
    // in.
    ScopeGuard Release([&] { FItem->ReleaseEditViewData(D, IsLocal); });
    GetEditViewDataContentOffsets(D->ContentOffsets);
    // The kept view data serves every cell: each cell sets all it relies on.
    D->SelectionBackgroundColor = clDefault;
    // Both colours are reset before SetIncSearchParams, which sets them only for the search cell.
    D->SelectionTextColor = clDefault;
    const bool Multi = GetRecordViewInfo()->GetAutoHeight() || GetMultiLine();
    // The text editor wraps what it draws only for a cell that may grow; the
    // end ellipsis reaches every editor that draws text.
    D->PaintOptions =
        (Multi ? cxvdoMultiLine | cxvdoAutoHeight : 0) | (GetShowEndEllipsis() ? cxvdoEndEllipsis : 0);
    // Set to 0 for a single-line cell as well, so that the limit of an earlier cell does not stay
    // in the reused view data.
    if (auto* T = dynamic_cast<TcxCustomTextEditViewData*>(D))
        T->MaxLineCount = Multi ? GetMaxLineCount() : 0;
    SetIncSearchParams(D);
    // Must precede Calculate, which lays out the draw value stored here in the view info.
    D->EditValueToDrawValue(Canvas, Value, AEditViewInfo);
    TRect R{};
    GetEditViewDataBounds(R);
    D->Calculate(Canvas, R, AMousePos, mbLeft, TShiftState{}, AEditViewInfo, true);
    AEditViewInfo->Transparent = HasBackgroundBitmap();
    // The view info leaves layout with a font that others own and may change for the next cell, so
    // it is pointed at the cell's own copy.
    KeepFont(AEditViewInfo, AEditViewInfo->Font);
}

// One font object serves the cell for its whole life, so a hot-track probe and the current view
// info share it. A view info that already uses it is not assigned to itself, and a null font
// leaves the view info as it was.
void TcxGridTableDataCellViewInfo::KeepFont(TcxCustomEditViewInfo* AViewInfo, TFont* AFont) {
    if (!AFont) return;
    if (!FFont) FFont = std::make_unique<TFont>();
    if (AFont != FFont.get()) FFont->Assign(AFont);
    AViewInfo->Font = FFont.get();
}

void TcxGridTableDataCellViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    {
        // Keeps CheckHotTrack from laying the cell out while the base class is still setting its
        // bounds and parameters. The guard ends with this block, before the edit layout starts.
        FCalculating = true;
        ScopeGuard Done([this] { FCalculating = false; });
        TcxGridTableCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    }
    // Laying out for the remembered mouse position keeps the hot parts of the editor hot across a
    // relayout.
    CalculateEditViewInfo(FEditViewInfo, GetGridViewInfo()->GetMousePos());
    // An open editor has to follow its cell to the new bounds, but not when the layout is done for
    // internal use only.
    if (!GetGridViewInfo()->IsInternalUseInChain() && IsEditingCell())
        GetTableView()->GetController()->GetEditingController()->PlaceEditor();
}

Integer TcxGridTableDataCellViewInfo::CalculateHeight() {
    // The font is needed for measuring, and the height may be asked for before Calculate has run.
    CalculateParamsOnce();
    TcxCanvas* Canvas = GetCanvas();
    if (!FItem || !FProperties || !Canvas) return 0;
    // An item that cannot grow gets its height from the font alone; its value is not read.
    if (!FItem->CanAutoHeight()) return FItem->GetCellHeight(Canvas, Params().Font);
    Variant Value;
    GetDisplayValue(Value);
    if (!FItem || !FProperties) return 0;
    bool IsLocal = false;
    TcxCustomEditViewData* D = FItem->GetEditViewData(FProperties, IsLocal);
    ScopeGuard Release([&] { FItem->ReleaseEditViewData(D, IsLocal); });
    // The reused view data may still hold the offsets of the last layout; measuring works without
    // them.
    D->ContentOffsets = TRect{};
    D->PaintOptions = cxvdoMultiLine | cxvdoShrinkEmptyText | (GetShowEndEllipsis() ? cxvdoEndEllipsis : 0);
    TRect TextArea = GetContentBounds();
    InflateRect(&TextArea, -2, -2);
    TcxEditSizeProperties Limits;
    Limits.MaxLineCount = GetMaxLineCount();
    // The text area is the content less 2 pixels on each side, and 2 are added back: content 100
    // wide gives 96 and a limit of 98. Content narrower than 4 counts as 0 and gives 2.
    Limits.Width = std::max<int>(TextArea.Width(), 0) + 2;
    TSize Size{0, 0};
    D->GetEditSize(Canvas, Value, Size, Limits);
    // A measured height of 16 becomes 18. Zero stays zero, so an empty cell asks for no height of
    // its own.
    return Size.cy == 0 ? 0 : Size.cy + 2;
}

void TcxGridTableDataCellViewInfo::BeforeRecalculation() {
    // Has to happen before Calculate, which reads this position back through GetMousePos.
    GetGridViewInfo()->RememberMousePos();
    TcxGridTableCellViewInfo::BeforeRecalculation();
}

// With False the present layout is kept and only repainted.
void TcxGridTableDataCellViewInfo::Recalculate(bool ARecalculateParams) {
    if (IsDestroying()) return;
    if (ARecalculateParams) {
        BeforeRecalculation();
        const TRect R = Bounds();
        Calculate(R.Left, R.Top, R.Width(), R.Height());
    }
    Invalidate();
}

void TcxGridTableDataCellViewInfo::Update() {
    Recalculate(true);
}

void TcxGridTableDataCellViewInfo::Offset(Integer DX, Integer DY) {
    TcxGridTableCellViewInfo::Offset(DX, DY);
    // The edit view info has its own coordinates; without this shift the content would be painted
    // at the old place when the cell moves.
    FEditViewInfo->ShiftBounds(DX, DY);
}

// --- hit tests, hot tracking and the mouse ------------------------------------------------

TcxCustomGridHitTestClass TcxGridTableDataCellViewInfo::GetHitTestClass() {
    return TcxGridRecordCellHitTest::ClassRef();
}

void TcxGridTableDataCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
    TcxGridTableCellViewInfo::InitHitTest(AHitTest);
    if (auto* H = dynamic_cast<TcxGridRecordCellHitTest*>(AHitTest)) H->SetItem(FItem);
}

bool TcxGridTableDataCellViewInfo::GetMouseDownOpensEditor() {
    if (!FItem || !FProperties) return false;
    // Visible edit buttons are enough by themselves. Otherwise the editor must support hot
    // tracking, and the view must open editors at once or the cell must already be focused.
    if (FItem->ShowEditButtons(GetRecordViewInfo()->GetFocused())) return true;
    return (FProperties->GetSpecialFeatures() & esfHotTrack) != 0 &&
           (GetTableView()->GetOptionsBehavior()->GetImmediateEditor() || IsFocusedCell());
}

void TcxGridTableDataCellViewInfo::CheckHotTrack(TPoint P) {
    if (FCalculating || !GetCalculated() || !FProperties || !GetHotTrack()) return;
    // Lays out a second view info for P and compares it with the current one. The probe is freed
    // on return unless it takes over as the cell's view info.
    std::unique_ptr<TcxCustomEditViewInfo> Probe(FProperties->CreateViewInfo());
    CalculateEditViewInfo(Probe.get(), P);
    std::unique_ptr<TcxRegion> Differs(Probe->GetRepaintRegion(FEditViewInfo));
    // No difference means the mouse moved without changing the look, so nothing is swapped or
    // repainted.
    if (!Differs || Differs->IsRegionEmpty()) return;
    // The probe is the cell laid out for P: it becomes the cell's look.
    TcxCustomEditViewInfo* Old = FEditViewInfo;
    FEditViewInfo = Probe.release();
    delete Old;
    Invalidate();
}

bool TcxGridTableDataCellViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) {
    const bool Result = TcxGridTableCellViewInfo::MouseMove(AHitTest, AShift);
    if (AHitTest) CheckHotTrack(AHitTest->Pos);
    return Result;
}

void TcxGridTableDataCellViewInfo::MouseLeave() {
    TcxGridTableCellViewInfo::MouseLeave();
    // A point just outside the cell.
    CheckHotTrack(TPoint{Bounds().Right, Bounds().Bottom});
}

void TcxGridTableDataCellViewInfo::StateChanged() {
    TcxGridTableCellViewInfo::StateChanged();
    // Back in the plain state, the editor is laid out again so that no pressed or hot part stays
    // drawn.
    if (GetState() == gcsNone && !IsDestroying() && GetCalculated()) Update();
}

bool TcxGridTableDataCellViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                             TShiftState AShift) {
    // Everything needed after the record's handlers run is read into locals here, since this cell
    // may be freed by then and its members out of reach.
    TcxCustomGridTableView* View = GetTableView();
    TcxCustomGridView* Watched = View;
    TcxCustomGridViewInfo* ViewInfo = GetGridViewInfo();
    TcxCustomGridTableController* Controller = View->GetController();
    TcxCustomGridTableItem* Item = FItem;
    // Taken before the press moves the focus; MouseUp uses it to tell a second click on the cell
    // from the click that focused it.
    FWasFocused = IsFocusedCell();
    const bool HotTrack = GetHotTrack();
    TcxGridSite* Site = View->GetSite();
    const bool SiteFocused = Site && Site->Focused();
    ViewInfo->AddCellUnderMouse(this);
    View->AddDestroyWatch(&Watched);
    // Holds editor checks back while the press moves the focus between records; the guard below
    // allows them again.
    Controller->SetAllowCheckEditor(false);
    View->SetIsCellClickInProgress(true);
    bool Handled = false;
    {
        ScopeGuard Restore([&] {
            // If the view is gone, the controller and the view info are not touched either.
            // Otherwise this cell's pointer serves only as a key to remove and is not followed.
            if (!Watched) return;
            ViewInfo->RemoveCellUnderMouse(this);
            View->RemoveDestroyWatch(&Watched);
            View->SetIsCellClickInProgress(false);
            Controller->SetAllowCheckEditor(true);
        });
        // The record goes first and decides: if it does not handle the press, the cell neither
        // takes the focus nor opens an editor.
        Handled = GetRecordViewInfo()->MouseDown(AHitTest, AButton, AShift);
        // A handler may have freed the view, or relaid it out and freed this cell.
        if (!Watched) return false;
        // A cell that is no longer listed was freed during the relayout, so the base method must
        // not be called on it.
        if (Handled && ViewInfo->IsCellUnderMouse(this))
            TcxGridTableCellViewInfo::MouseDown(AHitTest, AButton, AShift);
    }
    if (!Handled || !Item) return Handled;
    TcxGridEditingController* E = Controller->GetEditingController();
    // An editor whose value failed to close on exit keeps the focus.
    if (E->GetEditErrorOnExit()) return Handled;
    // Leaving the record posts it, and a grid relaid out for the posted
    // values takes its site away for a moment and the focus with it: the
    // press that focused the site gives it back, or the editor it opens
    // would not open and the click would only move to the record.
    if (SiteFocused && !Site->Focused() && Site->CanFocus()) Site->SetFocus();
    // The guard has already run, so the item is focused with editor checks allowed and the click
    // flag off.
    Item->SetFocused(true);
    // Only a plain left press opens the editor here. HotTrack is the value from before the press,
    // as the cell may no longer exist.
    if (AButton == mbLeft && !AShift.Contains(ssShift) && !AShift.Contains(ssCtrl) && HotTrack) {
        const TPoint P = AHitTest ? AHitTest->Pos : TPoint{};
        E->OpenEditorByMouse(Item, AShift, P.X, P.Y);
    }
    return Handled;
}

bool TcxGridTableDataCellViewInfo::MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                           TShiftState AShift) {
    bool Result = TcxGridTableCellViewInfo::MouseUp(AHitTest, AButton, AShift);
    TcxCustomGridTableView* View = GetTableView();
    TcxCustomGridViewInfo* ViewInfo = GetGridViewInfo();
    TcxCustomGridView* Watched = View;
    View->AddDestroyWatch(&Watched);
    // Listed so that the check after the click handler can tell whether this cell still exists.
    ViewInfo->AddCellUnderMouse(this);
    const bool Clicked = View->DoCellClick(this, AButton, AShift);
    if (!Watched) return true;
    View->RemoveDestroyWatch(&Watched);
    // A handler that relaid the view out freed this cell: nothing more of it.
    if (!ViewInfo->IsCellUnderMouse(this)) return true;
    ViewInfo->RemoveCellUnderMouse(this);
    // The editor is left alone when a handler took the click, with another button, with Shift or
    // Ctrl, or when the cell did not end up focused.
    if (Clicked || AButton != mbLeft || AShift.Contains(ssShift) || AShift.Contains(ssCtrl) ||
        !IsFocusedCell())
        return Result || Clicked;
    if (FItem->GetEditing()) return Result;
    TcxCustomGridTableController* Controller = View->GetController();
    if (View->GetOptionsBehavior()->GetImmediateEditor()) {
        View->SetIsCellClickInProgress(true);
        ScopeGuard Clear([&] { View->SetIsCellClickInProgress(false); });
        const TPoint P = AHitTest ? AHitTest->Pos : TPoint{};
        // The mouse position goes along, so that the editor can act on the point that was clicked.
        Controller->GetEditingController()->OpenEditorByMouse(FItem, AShift, P.X, P.Y);
    } else if (FWasFocused && !Controller->GetIsDblClick())
        Controller->GetEditingController()->StartOpenTimer(FItem);
    return true;
}

// --- hints -------------------------------------------------------------------------------

bool TcxGridTableDataCellViewInfo::GetHasHint() {
    if (!GetTableView()->GetOptionsBehavior()->GetCellHints() ||
        !dynamic_cast<TcxCustomTextEditViewInfo*>(FEditViewInfo))
        return false;
    // No hints over a form the user is not working in.
    TCustomForm* Form = GetControl() ? GetParentForm(GetControl()) : nullptr;
    // A cell whose control has no parent form may still show hints.
    return !Form || Form->GetActive();
}

void TcxGridTableDataCellViewInfo::GetHintBounds(TRect& R) {
    // Limits the hint area to the records area, so the part of a cell that is scrolled out of it
    // does not count.
    TRect Records = GetRecordViewInfo()->GetRecordsViewInfo()->GetBoundsField();
    IntersectRect(&R, &GetContentBounds(), &Records);
}

bool TcxGridTableDataCellViewInfo::GetHintInfo(TPoint APoint, AnsiString& AText, TRect& ATextBounds,
                                               bool& AMultiLine) {
    auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(FEditViewInfo);
    if (!V) return false;
    TRect Visible{};
    // The clip bounds go to the text editor's check along with the point, so that it can take into
    // account text cut off at the edge of the view.
    GetTableView()->GetViewInfo()->GetCellClipBounds(Visible);
    return V->NeedShowHintAt(GetCanvas(), APoint, AText, AMultiLine, ATextBounds, Visible);
}

// --- custom drawing ----------------------------------------------------------------------

bool TcxGridTableDataCellViewInfo::HasCustomDraw() {
    return (FItem && FItem->OnCustomDrawCell) || GetTableView()->OnCustomDrawCell;
}

bool TcxGridTableDataCellViewInfo::DoCustomDraw(TcxCanvas* ACanvas) {
    TcxCustomGridTableView* View = GetTableView();
    bool Done = TcxGridTableCellViewInfo::DoCustomDraw(ACanvas);
    // The base class, the item and then the view are asked in turn, and the first to report the
    // cell drawn keeps the later ones from being called.
    if (!Done && FItem) Done = FItem->DoCustomDrawCell(ACanvas, this);
    if (!Done) Done = View->DoCustomDrawCell(ACanvas, this);
    return Done;
}

void TcxGridTableDataCellViewInfo::BeforeCustomDraw(TcxCanvas* ACanvas) {
    // Hands the cell's colours and font to the canvas as the handler's starting point;
    // AfterCustomDraw reads them back from there.
    ACanvas->SetBrushColor(FEditViewInfo->BackgroundColor);
    if (auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(FEditViewInfo)) {
        if (V->Font) ACanvas->SetFont(V->Font);
        ACanvas->GetFont()->SetColor(V->TextColor);
    }
}

void TcxGridTableDataCellViewInfo::AfterCustomDraw(TcxCanvas* ACanvas) {
    TcxGridTableCellViewInfo::AfterCustomDraw(ACanvas);
    // Colours and font the handler set on the canvas go into the view info, so that later painting
    // of this layout uses them. The font is copied, because the canvas goes on to use its own for
    // other cells.
    FEditViewInfo->SetBackgroundColor(ACanvas->GetBrush()->GetColor());
    if (auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(FEditViewInfo)) {
        KeepFont(V, ACanvas->GetFont());
        V->TextColor = ACanvas->GetFont()->GetColor();
    }
}

TcxCustomGridCellPainterClass TcxGridTableDataCellViewInfo::GetPainterClass() {
    return TcxGridTableDataCellPainter::ClassRef();
}

// --- painter -----------------------------------------------------------------------------

void TcxGridTableDataCellPainter::DrawContent() {
    TcxGridTableDataCellViewInfo* V = GetDataCellViewInfo();
    // The bitmap goes under the editor's content, which layout marked transparent for such a cell
    // so that it does not cover the picture.
    if (V->HasBackgroundBitmap()) DrawBackgroundBitmap(GetCanvas(), V->GetContentBounds());
    V->GetEditViewInfo()->Paint(GetCanvas());
}

void TcxGridTableDataCellPainter::Paint() {
    TcxCustomGridCellPainter::Paint();
    // Drawn last, or the cell's content would paint over it.
    DrawFocusRect();
}

void TcxGridTableDataCellPainter::DrawFocusRect() {
    TcxGridTableDataCellViewInfo* V = GetDataCellViewInfo();
    TcxCustomGridTableView* View = V->GetTableView();
    // No rectangle where the focus already shows in another way: by inverted selection colours or
    // by the open editor.
    if (!V->IsFocusedCell() || View->GetOptionsSelection()->GetInvertSelect() || V->IsEditingCell()) return;
    View->GetPainter()->DrawFocusRect(V->GetContentBounds(), View->GetOptionsSelection()->GetHideFocusRect());
}
