/*
 * Keeps one child button per collection item and lays the buttons out in a grid filled column by
 * column. An item or property change ends in Changed on the properties; the control then matches
 * its list of buttons to the items. The view data works out each button's cell, bounds and state
 * into the view info, and after each container refresh the control moves the real child windows to
 * those bounds. The row and column arithmetic is shared by measuring, placing and arrow keys, so
 * these must agree on it.
 */
#include "ui/editors/cxButtonGroup.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/dxThemeManager.h"

#include <algorithm>
#include <utility>

namespace {

// The properties that own the collection, while they still hold it.
TcxCustomButtonGroupProperties* PropertiesOf(TCollection* C) {
    // The second test fails while the properties are still creating the collection and once their
    // destructor has cleared the pointer. Notices sent at those times find no properties and stop
    // here.
    auto* P = C ? dynamic_cast<TcxCustomButtonGroupProperties*>(C->GetOwner()) : nullptr;
    return P && P->GetItems() == C ? P : nullptr;
}

// Item i stands in column i div rows, row i mod rows.
int RowsFor(int Count, int Columns) {
    // Division rounded up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, so items 0 to 2 fill
    // column 0, 3 to 5 column 1, and 6 stands alone in column 2. Zero columns give 0 rows, so
    // callers must not divide by the result unchecked.
    return Columns > 0 ? (Count + Columns - 1) / Columns : 0;
}

} // namespace

void TcxGroupBoxButtonViewInfo::Assign(TPersistent* Source) {
    TcxEditButtonViewInfo::Assign(Source);
    if (auto* S = dynamic_cast<TcxGroupBoxButtonViewInfo*>(Source)) {
        Caption = S->Caption;
        Column = S->Column;
        Row = S->Row;
    }
}

// --- items

TcxButtonGroupItem::TcxButtonGroupItem(TCollection* Collection) : TCollectionItem(Collection) {
    // The base constructor has already put the item into the collection, so its index is valid
    // here. The caption is still empty when this notice goes out; setting it later sends another
    // one.
    Notify(cxItemAdded);
}

TcxButtonGroupItem::~TcxButtonGroupItem() {
    // Told while the item still holds its place, so the button at it goes.
    if (auto* Items = dynamic_cast<TcxButtonGroupItems*>(GetCollection())) {
        // The index has to be read before the item leaves the collection, which takes its place
        // away.
        const int Index = GetIndex();
        // Leaving first means the collection's count is already one lower when the deletion is
        // told. AdjustButtonCount relies on that: it drops a button only while there are more
        // buttons than items.
        SetCollection(nullptr);
        Items->NotifyItemChanged(Index, cxItemDeleted);
    }
}

// An item without a collection, or in one of another type, tells nobody.
void TcxButtonGroupItem::Notify(int Action) {
    if (auto* Items = dynamic_cast<TcxButtonGroupItems*>(GetCollection()))
        Items->NotifyItemChanged(GetIndex(), Action);
}

void TcxButtonGroupItem::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxButtonGroupItem*>(Source)) {
        // Going through the setters means only values that really differ send a notice.
        SetCaption(S->FCaption);
        SetEnabled(S->FEnabled);
        return;
    }
    TCollectionItem::Assign(Source);
}

void TcxButtonGroupItem::SetCaption(const AnsiString& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    Notify(cxItemChanged);
}

void TcxButtonGroupItem::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Notify(cxItemChanged);
}

void TcxButtonGroupItem::Published(TPublisher& P) {
    using I = TcxButtonGroupItem;
    P.Prop("Caption", &I::GetCaption, &I::SetCaption);
    // The default given here has to match the initial value of FEnabled.
    P.Prop("Enabled", &I::GetEnabled, &I::SetEnabled).Default(true);
}

TcxButtonGroupItems::TcxButtonGroupItems(TPersistent* AOwner, TCollectionItemClass AItemClass)
    : TOwnedCollection(AOwner, AItemClass) {}

// Covers changes the collection reports itself. It leaves IsNotifying alone, so outside an item
// notice the control compares plain counts and does not look at an index.
void TcxButtonGroupItems::Update(TCollectionItem* Item) {
    TOwnedCollection::Update(Item);
    if (TcxCustomButtonGroupProperties* P = PropertiesOf(this)) P->Changed();
}

// The index and action are a side channel to AdjustButtonCount, which reads them while Changed
// runs. They must be set before that call, and they mean nothing once IsNotifying is false again.
// The guard lowers the flag even if Changed throws.
void TcxButtonGroupItems::NotifyItemChanged(int Index, int Action) {
    ChangedItemIndex = Index;
    ChangedItemAction = Action;
    IsNotifying = true;
    ScopeGuard Done([this] { IsNotifying = false; });
    if (TcxCustomButtonGroupProperties* P = PropertiesOf(this)) P->Changed();
}

// --- properties

TcxCustomButtonGroupProperties::TcxCustomButtonGroupProperties(TPersistent* AOwner)
    : TcxCustomGroupBoxProperties(AOwner) {
    // A virtual call inside a constructor reaches this class's own CreateItems, not a descendant's
    // override. A descendant with its own collection type has to swap it in through ReplaceItems.
    FItems = CreateItems();
}

TcxCustomButtonGroupProperties::~TcxCustomButtonGroupProperties() {
    // Items that go with the properties tell nobody.
    delete std::exchange(FItems, nullptr);
}

// Takes ownership of Value. The former collection is deleted with its items, so pointers to either
// must not be kept across this call.
void TcxCustomButtonGroupProperties::ReplaceItems(TcxButtonGroupItems* Value) {
    delete FItems;
    FItems = Value;
}

TcxButtonGroupItems* TcxCustomButtonGroupProperties::CreateItems() {
    // The owner must be these properties, because PropertiesOf finds its way back through
    // GetOwner.
    return new TcxButtonGroupItems(this, TcxButtonGroupItem::ClassRef());
}

void TcxCustomButtonGroupProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomButtonGroupProperties*>(Source);
    if (!S) {
        TcxCustomGroupBoxProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // Closes the update on every way out, including an exception, so the properties are not left
    // locked.
    ScopeGuard End([this] { EndUpdate(true); });
    TcxCustomGroupBoxProperties::Assign(Source);
    SetColumns(S->FColumns);
    // The items are copied into the existing collection; the two properties objects never share
    // one.
    FItems->Assign(S->FItems);
    SetWordWrap(S->FWordWrap);
}

// Can be fewer than the columns asked for. With 5 items and 4 columns, rows are 5 / 4 rounded up =
// 2, and 2 rows need only 5 / 2 rounded up = 3 columns. Taking the rows again from 3 columns still
// gives 2, so callers may recompute them. An empty group has 0 columns, which callers must test
// before dividing.
int TcxCustomButtonGroupProperties::GetColumnCount() {
    const int N = FItems->GetCount();
    if (N == 0) return 0;
    const int C = std::min(FColumns, N);
    const int Rows = RowsFor(N, C);
    return RowsFor(N, Rows);
}

void TcxCustomButtonGroupProperties::SetColumns(int Value) {
    // Clamped before the comparison, so passing 0 to a group that already has one column changes
    // nothing.
    Value = std::max(Value, 1);
    if (FColumns == Value) return;
    FColumns = Value;
    Changed();
}

void TcxCustomButtonGroupProperties::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    Changed();
}

// --- view data

void TcxButtonGroupViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                       TMouseButton AButton, TShiftState AShift,
                                       TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TcxGroupBoxViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    if (auto* V = dynamic_cast<TcxButtonGroupViewInfo*>(AViewInfo)) {
        V->DrawTextFlags = GetDrawTextFlags();
        GetExtraRect(V->ExtraRect);
    }
}

int TcxButtonGroupViewData::GetDrawTextFlags() {
    // AutoHeight starts false and is set by GetEditConstantPartSize when it measures items for a
    // given width. Until that has run on this same view data, word wrap alone still yields 609.
    return AutoHeight && GetGroupProperties()->GetWordWrap() ? 1697 : 609;
}

void TcxButtonGroupViewData::PrepareButtonsViewInfo(TcxButtonGroupViewInfo* V) {
    TcxButtonGroupItems* Items = GetGroupProperties()->GetItems();
    // Must be the same row count that CalculateButtonsBounds uses, or the cells given out here
    // would not fit the grid it draws.
    const int Rows = RowsFor(Items->GetCount(), GetGroupProperties()->GetColumnCount());
    for (int I = 0; I < V->GetButtonCount(); ++I) {
        TcxGroupBoxButtonViewInfo* B = V->GetGroupButton(I);
        B->HasBackground = V->HasBackground;
        if (IsInplace) {
            // In a cell the look and feel decides the button style; a stand-alone group goes by
            // its border instead.
            switch (Style->GetLookAndFeel()->GetKind()) {
            case lfFlat:
                B->Style = btsFlat;
                break;
            case lfUltraFlat:
                B->Style = btsUltraFlat;
                break;
            default:
                B->Style = bts3D;
            }
        } else if (Style->GetBorderStyle() == ebsUltraFlat)
            B->Style = btsUltraFlat;
        else {
            // Indexed by the effective border style, which therefore has to lie between 0 and 5.
            static const TcxEditButtonStyle ByBorder[] = {bts3D,   btsFlat, btsFlat,
                                                          btsFlat, bts3D,   btsUltraFlat};
            B->Style = ByBorder[V->EffectiveBorderStyle];
        }
        TcxButtonGroupItem* Item = Items->GetItems(I);
        B->Caption = Item ? Item->GetCaption() : AnsiString();
        // With 5 items in 2 rows, item 4 gets column 4 / 2 = 2 and row 4 % 2 = 0.
        B->Column = Rows ? I / Rows : 0;
        B->Row = Rows ? I % Rows : 0;
    }
}

// Works in two ways. A negative width asks for the natural size, taken from the widest caption;
// otherwise the width is fixed and only the height is worked out, with wrapped captions measured
// in the room one column leaves them. Both ways use equal columns and equal rows.
void TcxButtonGroupViewData::GetEditConstantPartSize(TcxCanvas* ACanvas,
                                                     const TcxEditSizeProperties& ASizeProperties,
                                                     TSize& ASize, TcxCustomEditViewInfo*, int& ACorrection) {
    ACorrection = 0;
    // The font has to be on the canvas before any text is measured.
    ACanvas->GetCanvas()->GetFont()->Assign(Style->GetFont());
    // The text margin: 4 stand-alone; in a cell 3 in the themed edit look, else 2.
    int V = 4;
    if (IsInplace) V = UseThemedPainting(Style->GetLookAndFeel()->GetNativeStyle(), tokEdit) ? 3 : 2;
    const int TextRow = ACanvas->TextHeight("Zg") + V;
    TcxButtonMetrics M;
    GetButtonMetrics(ASizeProperties.Width >= 0, ACanvas, M);
    TcxCustomButtonGroupProperties* P = GetGroupProperties();
    TcxButtonGroupItems* Items = P->GetItems();
    const int N = Items->GetCount();
    const int C = P->GetColumnCount();
    const int Rows = RowsFor(N, C);
    if (ASizeProperties.Width < 0) {
        // An empty group still takes one text row in height. Returning here also keeps the zero
        // column count out of the sums below.
        if (N == 0) {
            ASize = TSize{0, TextRow};
            return;
        }
        int Widest = 0;
        for (Integer I = 0; I < N; ++I)
            if (TcxButtonGroupItem* Item = Items->GetItems(I))
                Widest = std::max<int>(Widest, ACanvas->TextWidth(Item->GetCaption()));
        // For a widest caption of 50, a space of 4, a glyph of 13, 2 columns 5 apart and no
        // correction, the width is (50 + 4 + 13) * 2 + 5 = 139. Each row is as high as the taller
        // of glyph and text.
        ASize = TSize{(Widest + M.GlyphCaptionSpace + M.GlyphWidth) * C + (C - 1) * M.ColumnSpace +
                          M.AutoWidthCorrection,
                      std::max(M.GlyphHeight, TextRow) * Rows};
        return;
    }
    ASize.cx = ASizeProperties.Width;
    if (N == 0) {
        ASize.cy = TextRow;
        return;
    }
    // A width of 200 with offsets of 2 on each side, 2 columns 5 apart, a glyph of 13 and no
    // corrections leaves (200 - 4 - 5) / 2 - 13 = 82 for the caption. The floor of 1 keeps the
    // measuring rectangle valid when the group is too narrow.
    const int CaptionWidth = std::max((ASizeProperties.Width + M.MeasureWidthCorrection -
                                       ContentOffsets.Left - ContentOffsets.Right - (C - 1) * M.ColumnSpace) /
                                              C -
                                          M.GlyphWidth - M.CaptionWidthCorrection,
                                      1);
    int RowHeight = TextRow;
    // Has to be set before GetDrawTextFlags is called below, which otherwise returns the flags for
    // unwrapped text.
    AutoHeight = true;
    if (P->GetWordWrap()) {
        // The measuring rectangle is almost unlimited in height, so the text is aligned to its top
        // instead of being centred in it.
        const int Flags = (GetDrawTextFlags() & ~ctfAlignVCenter) | ctfAlignTop;
        for (Integer I = 0; I < N; ++I) {
            TcxButtonGroupItem* Item = Items->GetItems(I);
            if (!Item || Item->GetCaption().empty()) continue;
            TRect R{0, 0, CaptionWidth, 0x3FFFFFFF};
            ACanvas->CalcTextRect(Item->GetCaption(), R, Flags);
            RowHeight = std::max(RowHeight, R.Height() + V);
        }
    }
    // The tallest caption sets the height of every row. If one caption wraps to 39 pixels and the
    // margin is 4, rows are 43 high and 3 of them take 129, even if the other captions fit on one
    // line.
    ASize.cy = RowHeight * Rows;
}

// Expects PrepareButtonsViewInfo to have filled in each button's column and row.
void TcxButtonGroupViewData::CalculateButtonsBounds(TcxButtonGroupViewInfo* V) {
    TcxCustomButtonGroupProperties* P = GetGroupProperties();
    const int N = P->GetItems()->GetCount();
    const int C = P->GetColumnCount();
    // Guards the divisions by columns and rows below.
    if (N == 0 || C == 0) return;
    const int Rows = RowsFor(N, C);
    TRect E;
    GetClientExtent(V, E);
    TcxButtonMetrics M;
    GetButtonMetrics(false, nullptr, M);
    const TRect& B = V->Bounds;
    // Whole pixels only: 194 usable pixels in 3 columns without spacing give 64 each, and the 2
    // left over stay unused at the far side.
    const int ColumnWidth =
        (B.Width() + M.BoundsWidthCorrection - E.Left - E.Right - (C - 1) * M.ColumnSpace) / C;
    const int ClientHeight = B.Height() - E.Top - E.Bottom;
    const int RowHeight = ClientHeight / Rows;
    int Top = B.Top + E.Top;
    // A stand-alone group with a caption shifts the block by half the leftover height less 2. With
    // 100 pixels and 3 rows the remainder is 1, half of it is 0, and the rows start 2 pixels
    // higher than the client area.
    if (!IsInplace && GroupBox && !GroupBox->GetVisibleCaption().empty())
        Top = B.Top + E.Top + (ClientHeight % Rows) / 2 - 2;
    for (int I = 0; I < V->GetButtonCount(); ++I) {
        TcxGroupBoxButtonViewInfo* Btn = V->GetGroupButton(I);
        const int Left = (ColumnWidth + M.ColumnSpace) * Btn->Column + B.Left + E.Left + M.FirstColumnIndent;
        Btn->Bounds =
            TRect{Left, Top + RowHeight * Btn->Row, Left + ColumnWidth, Top + RowHeight * (Btn->Row + 1)};
        Btn->VisibleBounds = Btn->Bounds;
    }
}

// Sets the buttons up in a fixed order: count, cells and style, bounds, then state. The hit test
// needs the new bounds, and the state of the last pass is read from each button before it is
// overwritten, so the same view info has to be carried from one pass to the next.
void TcxButtonGroupViewData::CalculateButtonsViewInfo(TcxCanvas*, const TRect&, TPoint P,
                                                      TMouseButton AButton, TShiftState AShift,
                                                      TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    auto* V = dynamic_cast<TcxButtonGroupViewInfo*>(AViewInfo);
    if (!V) return;
    const int N = GetGroupProperties()->GetItems()->GetCount();
    V->SetButtonCount(N);
    if (N == 0) return;
    PrepareButtonsViewInfo(V);
    CalculateButtonsBounds(V);
    V->ButtonsStateChanged = false;
    // Saved before the reset on the next line. Only a mouse event lets the button pressed in the
    // last pass stay pressed by this route.
    const int Previous = AIsMouseEvent ? V->PressedButton : -1;
    V->PressedButton = V->HotButton = -1;
    const bool NativeStyle =
        Style->GetLookAndFeel()->GetNativeStyle() && AreThemesAvailable(TdxThemedObjectKinds{tokButton});
    const TcxEditButtonTransparency Transparency = Style->GetButtonTransparency();
    // An exact match, not a containment test: left together with Shift or Ctrl does not count.
    const bool LeftOnly = AShift == TShiftState{ssLeft} || AShift == TShiftState{ssLeft, ssDouble};
    for (int I = 0; I < N; ++I) {
        TcxGroupBoxButtonViewInfo* B = V->GetGroupButton(I);
        const int OldState = B->State;
        B->Index = I;
        B->NativeStyle = NativeStyle;
        B->Transparent = Transparency == ebtAlways || (Transparency == ebtInactive && !IsActive);
        B->BackgroundColor = V->BackgroundColor;
        const bool Pressed = IsButtonPressed(V, I);
        // Disabled goes before everything else, so such a button turns neither hot nor pressed.
        if (!Enabled)
            B->State = ebsDisabledState;
        else if (Pressed || (!IsDesigning && PtInRect(&B->Bounds, P))) {
            // The mouse holds the button it pressed while it moves back in.
            const bool Captured = !AIsMouseEvent && AShift.Contains(ssLeft) && OldState == ebsNormalState &&
                                  I == PressedButtonIndex;
            const bool LeftClick = AButton == mbLeft && LeftOnly;
            // Unlike LeftOnly this accepts extra keys, so pressing Ctrl during a hold does not
            // release the button.
            const bool StillHeld = OldState == ebsPressedState && AShift.Contains(ssLeft);
            if (Pressed || LeftClick || StillHeld || Captured) V->ButtonsStateChanged = true;
            // Hot needs an empty shift state. Hovering with Ctrl down falls through the tests
            // below to the normal state.
            if (!Pressed && AShift.Empty() && !Captured) {
                B->State = ebsHotState;
                V->HotButton = I;
            } else if (Pressed || (Captured && CanPressButton(V, I)) ||
                       (LeftOnly && ((LeftClick && CanPressButton(V, I)) || I == Previous)) || StillHeld) {
                B->State = ebsPressedState;
                V->PressedButton = I;
            } else
                B->State = ebsNormalState;
        } else
            B->State = ebsNormalState;
        // Called last because a descendant's override can then rely on the state just chosen.
        CalculateButtonNativeState(V, B);
    }
}

// --- control

TcxCustomButtonGroup::TcxCustomButtonGroup(TComponent* AOwner,
                                           const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomGroupBox(AOwner, APropertiesClass) {
    // GetGroupButton casts without a check, so the view info has to be the type that creates
    // TcxGroupBoxButtonViewInfo buttons.
    ReplaceViewInfo(new TcxButtonGroupViewInfo());
    SetTabStop(true);
    // SynchronizeButtons can end in CreateButton, which is pure virtual in this class. Until this
    // flag is set, style changes raised during construction do not get that far.
    FConstructed = true;
}

void TcxCustomButtonGroup::ContainerStyleChanged(TObject* Sender) {
    TcxCustomGroupBox::ContainerStyleChanged(Sender);
    if (FConstructed) SynchronizeButtons();
}

TcxCustomButtonGroup::~TcxCustomButtonGroup() {
    // Done here, while the list of buttons still exists; members are destroyed after this body.
    AdjustButtonCount(0);
}

TcxGroupBoxViewData* TcxCustomButtonGroup::NewViewData() {
    return new TcxButtonGroupViewData(GetActiveProperties(), GetStyle(), GetIsInplace());
}

void TcxCustomButtonGroup::WndProc(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        // Tells Windows the background is dealt with, on the early return below as well, so it is
        // not erased first.
        Message.Result = 1;
        if (GetIsInplace() || !GetParentBackground() ||
            !UseThemedPainting(GetStyle()->GetLookAndFeel()->GetNativeStyle(), tokButton))
            return;
        // A button painting its parent's background shows the frame too.
        const HDC DC = reinterpret_cast<HDC>(Message.WParam);
        TRect R{0, 0, GetWidth(), GetHeight()};
        const HTHEME Theme = OpenThemeByType(tokButton);
        const int State = GetEnabled() ? GroupBoxThemeEnabled : GroupBoxThemeDisabled;
        // A theme part with see-through areas needs the parent's background beneath it, so that is
        // drawn before the frame.
        if (CallIsThemeBackgroundPartiallyTransparent(Theme, GroupBoxThemePart, State))
            CallDrawThemeParentBackground(GetHandle(), DC, &R);
        if (IsButtonDC(DC)) CallDrawThemeBackground(Theme, DC, GroupBoxThemePart, State, &R);
        return;
    }
    TcxCustomGroupBox::WndProc(Message);
}

void TcxCustomButtonGroup::CreateHandle() {
    TcxCustomGroupBox::CreateHandle();
    // The buttons must exist before the display value is synchronized, since showing a value may
    // involve them.
    SynchronizeButtons();
    SynchronizeDisplayValue();
}

bool TcxCustomButtonGroup::RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) {
    const bool Result = TcxCustomGroupBox::RefreshContainer(P, Button, Shift, IsMouseEvent);
    // Runs after the inherited refresh so the child windows take the newly calculated bounds, not
    // the previous ones.
    PlaceButtonControls();
    return Result;
}

void TcxCustomButtonGroup::PropertiesChanged(TObject* Sender) {
    // Changes that arrive during loading are skipped here; CreateHandle brings the buttons into
    // step later.
    if (!IsLoading()) SynchronizeButtons();
    TcxCustomGroupBox::PropertiesChanged(Sender);
}

bool TcxCustomButtonGroup::Focused() {
    if (TcxCustomGroupBox::Focused()) return true;
    return std::any_of(FButtonControls.begin(), FButtonControls.end(),
                       [](TWinControl* B) { return B->Focused(); });
}

void TcxCustomButtonGroup::GetTabOrderList(std::vector<TWinControl*>& List) {
    TcxCustomGroupBox::GetTabOrderList(List);
    if (Focused())
        List.erase(std::remove(List.begin(), List.end(), static_cast<TWinControl*>(this)), List.end());
}

void TcxCustomButtonGroup::EnabledChanged() {
    TcxCustomGroupBox::EnabledChanged();
    // Each button's enabled state combines the group's with its item's, so it has to be worked out
    // again.
    SynchronizeButtons();
}

void TcxCustomButtonGroup::ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) {
    Activate(AEditData);
    TPoint P{X, Y};
    // The point comes in the parent's coordinates, while button bounds are in the group's, so it
    // goes by way of the screen.
    if (GetParent()) P = ScreenToClient(GetParent()->ClientToScreen(P));
    TcxCustomEditViewInfo* V = GetViewInfo();
    for (int I = 0; I < V->GetButtonCount() && I < static_cast<int>(FButtonControls.size()); ++I) {
        const TRect& B = V->GetButton(I)->Bounds;
        if (!PtInRect(&B, P)) continue;
        TWinControl* Button = FButtonControls[static_cast<std::size_t>(I)];
        if (!Button->HandleAllocated()) return;
        // The message carries the middle of the button, not the real click point, so it lands
        // inside the button window.
        const LPARAM At =
            MAKELPARAM(static_cast<WORD>(Button->GetWidth() / 2), static_cast<WORD>(Button->GetHeight() / 2));
        SendMessage(Button->GetHandle(), Shift.Contains(ssLeft) ? WM_LBUTTONDOWN : WM_LBUTTONUP,
                    ShiftStateToMouseKeys(Shift), At);
        return;
    }
}

// The handlers capture both the group and the button, so a button must not outlive its group.
// Positions are shifted by the button's corner: a move at X 5 on a button whose left is 70 reaches
// the group as 75.
void TcxCustomButtonGroup::InitializeButton(TWinControl* AButton) {
    AButton->SetParentShowHint(false);
    AButton->SetVisible(GetVisible());
    AButton->SetParent(this);
    AButton->SetParentColor(true);
    // The buttons' mouse, keys and drag and drop are the group's, at the
    // group's coordinates; a press on a button does not focus the group.
    AButton->OnDragDrop = [this, AButton](TObject*, TObject* Source, int X, int Y) {
        DragDrop(Source, X + AButton->GetLeft(), Y + AButton->GetTop());
    };
    AButton->OnDragOver = [this, AButton](TObject*, TObject* Source, int X, int Y, TDragState State,
                                          bool& Accept) {
        DragOver(Source, X + AButton->GetLeft(), Y + AButton->GetTop(), State, Accept);
    };
    AButton->OnMouseDown = [this, AButton](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        SetMouseDownForwarded(true);
        // Clears the mark even when a mouse handler throws.
        ScopeGuard Clear([this] { SetMouseDownForwarded(false); });
        MouseDown(Button, Shift, X + AButton->GetLeft(), Y + AButton->GetTop());
    };
    AButton->OnMouseMove = [this, AButton](TObject*, TShiftState Shift, int X, int Y) {
        MouseMove(Shift, X + AButton->GetLeft(), Y + AButton->GetTop());
    };
    AButton->OnMouseUp = [this, AButton](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        MouseUp(Button, Shift, X + AButton->GetLeft(), Y + AButton->GetTop());
    };
    AButton->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) { KeyDown(Key, Shift); };
    AButton->OnKeyPress = [this](TObject*, char& Key) { KeyPress(Key); };
    AButton->OnKeyUp = [this](TObject*, Word& Key, TShiftState Shift) { KeyUp(Key, Shift); };
    // Reported as unhandled so that the wheel is not swallowed by the button.
    AButton->OnMouseWheel = [](TObject*, TShiftState, int, TPoint, bool& Handled) { Handled = false; };
}

void TcxCustomButtonGroup::AdjustButtonCount(int ACount) {
    TcxButtonGroupItems* Items = GetGroupProperties() ? GetGroupProperties()->GetItems() : nullptr;
    // During an item's notice ACount is ignored and at most one button changes. Deleting item 1 of
    // 3 leaves 3 buttons against 2 items, so button 1 itself goes; trimming from the end would
    // remove the wrong one. A changed caption or enabled state touches no button here.
    if (Items && Items->IsNotifying) {
        // The collection may have told its change already: a button is
        // added or taken only while the counts differ.
        const int Buttons = static_cast<int>(FButtonControls.size());
        if (Items->ChangedItemAction == cxItemAdded && Buttons < Items->GetCount()) {
            TWinControl* B = CreateButton();
            InitializeButton(B);
        } else if (Items->ChangedItemAction == cxItemDeleted && Buttons > Items->GetCount() &&
                   Items->ChangedItemIndex >= 0 && Items->ChangedItemIndex < Buttons)
            delete FButtonControls[static_cast<std::size_t>(Items->ChangedItemIndex)];
        return;
    }
    // Nothing here edits the list. Deleting a button has to take it out of FButtonControls, and
    // CreateButton has to add the new one; otherwise these two loops would not end.
    while (static_cast<int>(FButtonControls.size()) > ACount)
        delete FButtonControls.back();
    while (static_cast<int>(FButtonControls.size()) < ACount) {
        TWinControl* B = CreateButton();
        InitializeButton(B);
    }
}

void TcxCustomButtonGroup::SynchronizeButtons() {
    TcxButtonGroupItems* Items = GetGroupProperties()->GetItems();
    AdjustButtonCount(Items->GetCount());
    // Comes after the count is settled, so the state is worked out for the present set of buttons.
    UpdateStateAtCursor(false);
    for (std::size_t I = 0; I < FButtonControls.size(); ++I) {
        // While one item's change is told, the list may not be in step yet.
        TcxButtonGroupItem* Item =
            static_cast<Integer>(I) < Items->GetCount() ? Items->GetItems(static_cast<Integer>(I)) : nullptr;
        // A button with no item to match follows the group's enabled state alone.
        FButtonControls[I]->SetEnabled(GetEnabled() && (!Item || Item->GetEnabled()));
    }
}

void TcxCustomButtonGroup::PlaceButtonControls() {
    TcxCustomEditViewInfo* V = GetViewInfo();
    for (std::size_t I = 0; I < FButtonControls.size(); ++I) {
        TWinControl* B = FButtonControls[I];
        B->SetBiDiMode(GetBiDiMode());
        // The view info can hold fewer buttons than there are controls; the surplus ones keep
        // their old bounds until a later refresh.
        if (static_cast<int>(I) < V->GetButtonCount())
            B->SetBoundsRect(V->GetButton(static_cast<int>(I))->Bounds);
        B->SetCursor(GetCursor());
        B->SetVisible(true);
    }
}

// Moves the focus by the column-first numbering: up and down step by 1, left and right by a whole
// column of rows. When no button has the focus, the key goes straight to the inherited handler.
void TcxCustomButtonGroup::DoEditKeyDown(Word& Key, TShiftState Shift) {
    int F = -1;
    for (std::size_t I = 0; I < FButtonControls.size(); ++I)
        if (FButtonControls[I]->Focused()) F = static_cast<int>(I);
    const int N = static_cast<int>(FButtonControls.size());
    const int C = GetGroupProperties()->GetColumnCount();
    if (F >= 0 && C > 0) {
        const int Rows = RowsFor(N, C);
        const int Col = F / Rows, Row = F % Rows;
        const int ItemCount = GetGroupProperties()->GetItems()->GetCount();
        // The last column may be short. With 7 items in 3 rows, item 6 is in column 2, row 0, and
        // 7 + 0 - 6 = 1 row, so Down stops there. Right from item 4 would be 7, which is past the
        // end, so it does not move either.
        const int ColumnRows = Col == C - 1 ? ItemCount + Row - F : Rows;
        int To = -1;
        if (Key == VK_LEFT && Col > 0)
            To = F - Rows;
        else if (Key == VK_UP && Row > 0)
            To = F - 1;
        else if (Key == VK_RIGHT && F + Rows < N)
            To = F + Rows;
        else if (Key == VK_DOWN && Row < ColumnRows - 1)
            To = F + 1;
        if (To >= 0) {
            TWinControl* B = FButtonControls[static_cast<std::size_t>(To)];
            // A target that cannot take the focus is not skipped over: the focus stays put, yet
            // the key still counts as used.
            if (B->CanFocus()) B->SetFocus();
            Key = 0;
        }
    }
    // Called in every case; after a move it receives key 0 and so does not act on the arrow again.
    TcxCustomGroupBox::DoEditKeyDown(Key, Shift);
}
