// The list box: items, selection, drawing, keys and mouse.
#include "platform/vcl/StdCtrls.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Ticks.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

// Keeps a list box's items, selection, caret and scroll position, and does its own painting and
// hit testing. Mouse presses and keys mostly end in SelectWithShift, which updates the flags, lets
// SetItemIndex scroll the caret into view, and then notifies. Paint walks down from FTopIndex,
// takes each place from ItemRect and sends a draw message that comes back to CNDrawItem and on to
// DrawItem. FSelectedFlags and FHeights run parallel to the items, so ItemsChanged has to follow a
// change of the count before either is indexed again.
TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(new TStringList) {
    // OnClick follows a change of the selection (LBN_SELCHANGE), not the mouse.
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse, csOpaque};
    FItems->SetOnChange(TNotifyEvent(this, &TCustomListBox::ItemsChanged));
    SetTabStop(true);
    FWidth = 121;
    FHeight = 97;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    FParentColor = false;
}

TCustomListBox::~TCustomListBox() {
    // The handler comes off first, so that freeing the list cannot call ItemsChanged on an object
    // that is being destroyed.
    FItems->SetOnChange(TNotifyEvent());
    delete FItems;
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // The border is part of the window's creation styles, which is why SetBorderStyle has to
    // recreate the window instead of repainting it.
    if (FBorderStyle == bsSingle) {
        if (FCtl3D)
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
}

void TCustomListBox::WndProc(TMessage& Message) {
    // Once there is a window, FWindowBars sees each message first, and one it handles goes no
    // further.
    if (HandleAllocated() && FWindowBars.Handle(this, Message)) return;
    TCustomControl::WndProc(Message);
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomListBox::ItemsChanged(TObject*) {
    // Flags keep their positions and new entries start unselected. Heights are all dropped: -1
    // marks an item not yet measured, and HeightOf fills it in when asked.
    FSelectedFlags.resize(static_cast<std::size_t>(GetCount()), false);
    FHeights.assign(static_cast<std::size_t>(GetCount()), -1);
    if (FItemIndex >= GetCount()) FItemIndex = -1;
    if (FAnchor >= GetCount()) FAnchor = -1;
    // The top falls back to the last item, not to -1: with the top at 8 and only 4 items left it
    // becomes 3, and with none left 0.
    if (FTopIndex >= GetCount()) FTopIndex = std::max(0, GetCount() - 1);
    UpdateScrollBar();
    Invalidate();
}

Integer TCustomListBox::GetCount() const {
    // The virtual styles hold no strings. Their count is the number given to SetCount, and texts
    // and objects are asked for through events.
    return FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw ? FVirtualCount : FItems->GetCount();
}

void TCustomListBox::SetCount(Integer Value) {
    FVirtualCount = std::max(0, Value);
    ItemsChanged(nullptr);
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
    FStyle = Value;
    // A change of style can switch the count between FVirtualCount and the length of FItems, so
    // the parallel arrays must be sized again.
    ItemsChanged(nullptr);
}

void TCustomListBox::SetSorted(bool Value) {
    FSorted = Value;
    FItems->SetSorted(Value);
}

void TCustomListBox::SetItemHeight(Integer Value) {
    // Zero and negative heights are ignored, because VisibleCount divides by FItemHeight.
    if (Value <= 0) return;
    FItemHeight = Value;
    ItemsChanged(nullptr);
}

void TCustomListBox::SetHorizontalExtent(Integer Value) {
    FHorizontalExtent = std::max(0, Value);
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::Clear() {
    FItems->Clear();
    FVirtualCount = 0;
    FItemIndex = -1;
    FAnchor = -1;
    FTopIndex = 0;
    // Called outright because a virtual list's count changes without any change in FItems to
    // report it.
    ItemsChanged(nullptr);
}

void TCustomListBox::MeasureItem(Integer Index, Integer& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

Integer TCustomListBox::HeightOf(Integer Index) {
    // Only lbOwnerDrawVariable has a height for each item. The other styles, and an index out of
    // range, get the common height.
    if (FStyle != lbOwnerDrawVariable || Index < 0 || Index >= static_cast<Integer>(FHeights.size()))
        return FItemHeight;
    if (FHeights[static_cast<std::size_t>(Index)] < 0) {
        // Asked through the parent (WM_MEASUREITEM, reflected as
        // CN_MEASUREITEM) when there are windows, else directly.
        Integer Measured = FItemHeight;
        if (HandleAllocated() && FParent && FParent->HandleAllocated()) {
            // The structure starts with FItemHeight as its height, so a parent that leaves it
            // alone yields the common height.
            MEASUREITEMSTRUCT M{
                ODT_LISTBOX,
                static_cast<UINT>(GetDlgCtrlID(FHandle)),
                static_cast<UINT>(Index),
                static_cast<UINT>(GetClientWidth()),
                static_cast<UINT>(FItemHeight),
                reinterpret_cast<ULONG_PTR>(Index < FItems->GetCount() ? FItems->GetObject(Index) : nullptr)};
            SendMessageA(FParent->GetHandle(), WM_MEASUREITEM, M.CtlID, reinterpret_cast<LPARAM>(&M));
            Measured = static_cast<Integer>(M.itemHeight);
        } else
            MeasureItem(Index, Measured);
        // At least 1, so the entry no longer looks unmeasured and loops that add up heights always
        // advance; at most 255. A measured 0 is kept as 1, and 300 as 255.
        FHeights[static_cast<std::size_t>(Index)] = std::clamp<Integer>(Measured, 1, 255);
    }
    return FHeights[static_cast<std::size_t>(Index)];
}

void TCustomListBox::CNMeasureItem(TMessage& M) {
    auto* Item = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
    if (!Item) return;
    // The height that came with the message is the starting value, so without an OnMeasureItem
    // handler it goes back unchanged. A negative answer becomes 0 before the cast to UINT, which
    // would otherwise turn it into a huge number.
    Integer Height = static_cast<Integer>(Item->itemHeight);
    MeasureItem(static_cast<Integer>(Item->itemID), Height);
    Item->itemHeight = static_cast<UINT>(std::max<Integer>(Height, 0));
    M.Result = 1;
}

TOwnerDrawState OwnerDrawStateOf(UINT ItemState) {
    TOwnerDrawState State;
    if (ItemState & ODS_SELECTED) State.Include(odSelected);
    if (ItemState & ODS_GRAYED) State.Include(odGrayed);
    if (ItemState & ODS_DISABLED) State.Include(odDisabled);
    if (ItemState & ODS_CHECKED) State.Include(odChecked);
    if (ItemState & ODS_FOCUS) State.Include(odFocused);
    return State;
}

void TCustomListBox::CNDrawItem(TMessage& M) {
    auto* D = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
    if (!D) return;
    const TOwnerDrawState State = OwnerDrawStateOf(D->itemState);
    auto Draw = [&] {
        FCanvas->SetFont(FFont);
        FCanvas->SetBrush(FBrush);
        // The brush is put back to solid FColor for each item, since a selected item drawn before
        // may have left it at clHighlight.
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(FColor);
        // An itemID of all ones becomes -1 here and stands for no item: only the background is
        // filled, with no call to DrawItem.
        Integer Id = static_cast<Integer>(D->itemID);
        if (Id >= 0 && State.Contains(odSelected)) {
            FCanvas->GetBrush()->SetColor(clHighlight);
            FCanvas->GetFont()->SetColor(clHighlightText);
        }
        if (Id >= 0)
            DrawItem(Id, D->rcItem, State);
        else
            FCanvas->FillRect(D->rcItem);
        // Drawn last, so that neither the background nor an OnDrawItem handler paints over it.
        if (State.Contains(odFocused)) DrawFocusRect(D->hDC, &D->rcItem);
    };
    // Within our own painting the canvas already draws on the item's DC.
    if (FCanvas->HandleAllocated() && FCanvas->GetHandle() == D->hDC)
        Draw();
    else
        PaintOnCanvas(FCanvas, D->hDC, Draw);
    M.Result = 1;
}

// Counts the whole items from FTopIndex down, so near the end it counts only what is left: with 10
// items, the top at 8 and room for 5, it gives 2.
Integer TCustomListBox::VisibleCount() {
    Integer Height = GetClientHeight(), N = 0, Y = 0;
    for (Integer I = FTopIndex; I < GetCount(); ++I) {
        Y += HeightOf(I);
        if (Y > Height) break;
        ++N;
    }
    // Reached with an empty list or a first item taller than the window. An empty list 80 high
    // with items of 16 gives 5; the last line raises a 0 to 1, so callers can rely on at least
    // one.
    if (N == 0 && FStyle != lbOwnerDrawVariable) N = Height / FItemHeight;
    return std::max<Integer>(1, N);
}

void TCustomListBox::UpdateScrollBar() {
    // Without a window there are no bars to set, so setters may call this at any time.
    if (!HandleAllocated()) return;
    Integer Count = GetCount();
    // Whole items fit from the top: no vertical bar.
    Integer Fit = 0, Y = 0;
    // Counted from item 0 and not from FTopIndex, so the bar does not vanish when the list is
    // scrolled to its end. Five items of 16 in a height of 70: four fit, so the bar is needed.
    for (Integer I = 0; I < Count; ++I) {
        Y += HeightOf(I);
        if (Y > GetClientHeight()) break;
        ++Fit;
    }
    bool NeedV = Fit < Count;
    ShowScrollBar(FHandle, SB_VERT, NeedV);
    if (NeedV) {
        SCROLLINFO S{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     Count - 1,
                     static_cast<UINT>(VisibleCount()),
                     FTopIndex,
                     0};
        SetScrollInfo(FHandle, SB_VERT, &S, TRUE);
    }
    // With an extent of 300, a width of 200 and FScrollX at 100, nothing more lies to the right
    // and NeedH is false. The bar still stays, because FScrollX is above 0 and the user must be
    // able to scroll back.
    bool NeedH = FHorizontalExtent > GetClientWidth() + FScrollX;
    if (!NeedH && FScrollX == 0) ShowScrollBar(FHandle, SB_HORZ, false);
    if (NeedH || FScrollX > 0) {
        ShowScrollBar(FHandle, SB_HORZ, true);
        SCROLLINFO S{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(0, FHorizontalExtent - 1),
                     static_cast<UINT>(GetClientWidth()),
                     FScrollX,
                     0};
        SetScrollInfo(FHandle, SB_HORZ, &S, TRUE);
    }
    // A WParam of 1 asks for the whole frame, so that bars just shown or hidden are redrawn.
    if (IsWindowVisible(FHandle)) Perform(WM_NCPAINT, 1, 0);
}

void TCustomListBox::SetItemIndex(Integer Value) {
    // An index out of range means no current item; it is not an error.
    if (Value < -1 || Value >= GetCount()) Value = -1;
    // An unchanged index neither scrolls nor repaints. Callers that need both anyway first set
    // FItemIndex to -2, a value that can never equal the checked one.
    if (FItemIndex == Value) return;
    FItemIndex = Value;
    // With single selection the flags follow the index. With multiple selection the index is only
    // the caret and the flags stay as they are.
    if (!FMultiSelect) {
        std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), false);
        if (Value >= 0 && static_cast<std::size_t>(Value) < FSelectedFlags.size())
            FSelectedFlags[Value] = true;
    }
    if (Value >= 0 && FColumns > 0) {
        // Whole columns scroll: the item's column becomes the first or last in view.
        const Integer Rows = RowsPerColumn();
        const Integer Shown = std::max<Integer>(1, GetClientWidth() / std::max<Integer>(1, FColumnWidth));
        if (Value < FTopIndex)
            SetTopIndex(Value / Rows * Rows);
        else if (Value >= FTopIndex + Shown * Rows)
            SetTopIndex(std::max<Integer>(0, (Value / Rows - Shown + 1) * Rows));
    } else if (Value >= 0) {
        if (Value < FTopIndex)
            SetTopIndex(Value);
        else if (Value >= FTopIndex + VisibleCount()) {
            // The top that shows Value as the last whole item.
            Integer Top = Value, Height = HeightOf(Value);
            // Goes up from Value while the items still fit together. In a height of 100 with items
            // of 30, Value 10 takes in 9 and 8 (90 in all) and stops before 7, so the top becomes
            // 8.
            while (Top > 0 && Height + HeightOf(Top - 1) <= GetClientHeight())
                Height += HeightOf(--Top);
            SetTopIndex(Top);
        }
    }
    Invalidate();
}

void TCustomListBox::SetTopIndex(Integer Value) {
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs its
    // bounds in order.
    Value = std::clamp(Value, 0, std::max(0, GetCount() - 1));
    if (FTopIndex == Value) return;
    FTopIndex = Value;
    UpdateScrollBar();
    Invalidate();
}

bool TCustomListBox::GetSelected(Integer Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= FSelectedFlags.size())
        throw EListError("List index out of bounds (%d)", {Index});
    return FSelectedFlags[static_cast<std::size_t>(Index)];
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= FSelectedFlags.size())
        throw EListError("List index out of bounds (%d)", {Index});
    if (!FMultiSelect) {
        // Deselecting the current item clears the index. Deselecting another passes the present
        // index back, which SetItemIndex ignores.
        SetItemIndex(Value ? Index : (FItemIndex == Index ? -1 : FItemIndex));
        return;
    }
    // Only the flag changes here; caret and anchor stay, and no notification is sent.
    FSelectedFlags[static_cast<std::size_t>(Index)] = Value;
    Invalidate();
}

Integer TCustomListBox::GetSelCount() const {
    if (!FMultiSelect) return -1;
    return static_cast<Integer>(std::count(FSelectedFlags.begin(), FSelectedFlags.end(), true));
}

void TCustomListBox::SelectAll() {
    if (!FMultiSelect) return;
    std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), true);
    Invalidate();
}

void TCustomListBox::ClearSelection() {
    if (FMultiSelect) {
        std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), false);
        Invalidate();
    } else
        SetItemIndex(-1);
}

Integer TCustomListBox::RowsPerColumn() {
    return std::max<Integer>(1, GetClientHeight() / std::max<Integer>(1, FItemHeight));
}

Integer TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
    TRect R = GetClientRect();
    // A point outside the client area gives -1 whatever Existing says. Only a point inside it, but
    // past the items, can give GetCount(), the place after the last one.
    if (Pos.x < R.Left || Pos.x >= R.Right || Pos.y < R.Top || Pos.y >= R.Bottom) return -1;
    if (FColumns > 0) {
        const Integer Rows = RowsPerColumn(), Row = Pos.y / std::max<Integer>(1, FItemHeight);
        // The strip below the last whole row belongs to no item.
        if (Row >= Rows) return Existing ? -1 : GetCount();
        // With the top at 10, 5 rows, columns 40 wide and items 16 high, the point (90, 35) is in
        // column 2, row 2: 10 + 2 * 5 + 2 = 22.
        const Integer I = FTopIndex + (Pos.x / std::max<Integer>(1, FColumnWidth)) * Rows + Row;
        return I < GetCount() ? I : (Existing ? -1 : GetCount());
    }
    Integer Y = 0;
    for (Integer I = FTopIndex; I < GetCount(); ++I) {
        Y += HeightOf(I);
        if (Pos.y < Y) return I;
    }
    return Existing ? -1 : GetCount();
}

TRect TCustomListBox::ItemRect(Integer Index) {
    TRect R = GetClientRect();
    // Index may equal GetCount(): that gives the empty place after the last item, with the common
    // height.
    if (Index < 0 || Index > GetCount()) return TRect{0, 0, 0, 0};
    if (FColumns > 0) {
        const Integer Rows = RowsPerColumn(), N = Index - FTopIndex;
        // Columns left of the view need division that rounds away from zero. With 5 rows, an item
        // 3 before the top has N = -3, so Col is -1 and Row is -3 + 5 = 2; plain division would
        // put it in column 0.
        const Integer Col = N >= 0 ? N / Rows : -((-N + Rows - 1) / Rows);
        const Integer Row = N - Col * Rows;
        const Integer X = Col * FColumnWidth, Y = Row * FItemHeight;
        return TRect{X, Y, X + FColumnWidth, Y + FItemHeight};
    }
    Integer Y = 0;
    // Items above the top get a negative Y: with the top at 5 and heights of 16, item 3 starts at
    // -32.
    if (Index >= FTopIndex)
        for (Integer I = FTopIndex; I < Index; ++I)
            Y += HeightOf(I);
    else
        for (Integer I = Index; I < FTopIndex; ++I)
            Y -= HeightOf(I);
    // The row spans the whole extent and shifts left with FScrollX, so the highlight still covers
    // the window when scrolled sideways.
    Integer Width = std::max<Integer>(R.Right, FHorizontalExtent);
    return TRect{-FScrollX, Y, Width - FScrollX, Y + (Index < GetCount() ? HeightOf(Index) : FItemHeight)};
}

void TCustomListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
    // A handler takes over the whole item: the background is not filled for it.
    if (OnDrawItem && FStyle != lbStandard && FStyle != lbVirtual) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    FCanvas->FillRect(Rect);
    TabbedText(Rect.Left + 2, Rect.Top, ItemText(Index));
}

void TCustomListBox::TabbedText(Integer X, Integer Y, const AnsiString& Text) {
    if (FTabWidth <= 0 && FTabStops.empty()) {
        FCanvas->TextOut(X, Y, Text);
        return;
    }
    // Dialog units: a quarter of the average character width. Offsets are
    // worked out wide and stop at a limit no window reaches.
    constexpr Int64 Beyond = 1 << 24;
    const Int64 Base = std::max<Integer>(1, FCanvas->TextWidth("x"));
    // With an "x" 8 pixels wide, 32 units come to 32 * 8 / 4 = 64 pixels.
    const auto Pixels = [&](Int64 Units) { return std::clamp<Int64>(Units * Base / 4, -Beyond, Beyond); };
    std::size_t Start = 0, StopIndex = 0;
    Int64 Left = X;
    for (;;) {
        const std::size_t Tab = Text.find('\t', Start);
        const AnsiString Part = Text.substr(Start, Tab == AnsiString::npos ? AnsiString::npos : Tab - Start);
        FCanvas->TextOut(static_cast<Integer>(Left), Y, Part);
        if (Tab == AnsiString::npos) return;
        // Measured from X, as the tab stops are, so horizontal scrolling does not shift text
        // against its stops.
        const Int64 End = Left + FCanvas->TextWidth(Part) - X;
        Int64 Next;
        if (!FTabStops.empty() && StopIndex < FTabStops.size()) {
            Next = Pixels(FTabStops[StopIndex++]);
            // Stops the text has already passed are used up. With stops at 40 and 100 pixels, text
            // ending at 60 goes on at 100; when no stop is left beyond the text, the next part
            // starts one pixel after it.
            while (Next <= End && StopIndex < FTabStops.size())
                Next = Pixels(FTabStops[StopIndex++]);
            if (Next <= End) Next = End + 1;
        } else {
            const Int64 Step = std::max<Int64>(1, Pixels(FTabWidth > 0 ? FTabWidth : 32));
            // The next multiple strictly beyond the text: with a step of 64, an end at 70 or
            // exactly at 64 both lead to 128.
            Next = (End / Step + 1) * Step;
        }
        // What lies this far out is not drawn, which also keeps the cast of Left to Integer in
        // range.
        if (Next >= Beyond) return;
        Left = X + Next;
        Start = Tab + 1;
    }
}

void TCustomListBox::SetColumns(Integer Value) {
    Value = std::max<Integer>(0, Value);
    if (Value == FColumns) return;
    FColumns = Value;
    // Setting the number of columns drops a width fixed by LB_SETCOLUMNWIDTH, and WMSize shares
    // out the width again.
    FColumnWidthFixed = false;
    FColumnWidth = FColumns > 0 ? std::max<Integer>(1, GetWidth() / FColumns) : 0;
    if (HandleAllocated()) {
        UpdateScrollBar();
        Invalidate();
    }
}

void TCustomListBox::SetTabWidth(Integer Value) {
    Value = std::max<Integer>(0, Value);
    if (Value == FTabWidth) return;
    FTabWidth = Value;
    // A list of stops would take precedence over the width in TabbedText, so it has to go.
    FTabStops.clear();
    if (HandleAllocated()) Invalidate();
}

TObject* TCustomListBox::ItemObject(Integer Index) {
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
        TObject* Data = nullptr;
        if (OnDataObject && Index >= 0 && Index < FVirtualCount) OnDataObject(this, Index, Data);
        return Data;
    }
    return Index >= 0 && Index < FItems->GetCount() ? FItems->GetObject(Index) : nullptr;
}

void TCustomListBox::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    // Control characters such as Enter and Backspace are left in Key and never join the prefix.
    if (static_cast<unsigned char>(Key) < 32 || GetCount() == 0) return;
    const UInt64 Now = GetTickClock()->Now();
    // A pause longer than AutoCompleteDelay starts a new prefix. With FAutoComplete off, each key
    // stands alone.
    if (!FAutoComplete || Now - FLastTypedAt > AutoCompleteDelay) FTypedPrefix.clear();
    FLastTypedAt = Now;
    FTypedPrefix += Key;
    Integer Found = -1;
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
        if (OnDataFind) Found = OnDataFind(this, FTypedPrefix);
    } else {
        // A single character steps on to the next item beginning with it;
        // a longer prefix is looked for from the current item on.
        const Integer Count = GetCount();
        const Integer From = FTypedPrefix.size() == 1 ? FItemIndex + 1 : std::max<Integer>(0, FItemIndex);
        for (Integer N = 0; N < Count && Found < 0; ++N) {
            // Wraps round the end: on the last of 5 items From is 5, and the search starts at 0.
            // With no current item From is 0 as well.
            const Integer I = (From + N) % Count;
            const AnsiString Text = ItemText(I);
            if (Text.size() >= FTypedPrefix.size() &&
                AnsiCompareText(Text.substr(0, FTypedPrefix.size()), FTypedPrefix) == 0)
                Found = I;
        }
    }
    if (Found >= 0 && Found < GetCount()) SelectWithShift(Found, TShiftState{});
    // The key counts as used even when no item matched.
    Key = 0;
}

AnsiString TCustomListBox::ItemText(Integer Index) {
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
        AnsiString Data;
        if (OnData && Index >= 0 && Index < FVirtualCount) OnData(this, Index, Data);
        return Data;
    }
    return Index >= 0 && Index < FItems->GetCount() ? FItems->Get(Index) : AnsiString();
}

void TCustomListBox::DefaultHandler(TMessage& Message) {
    if (Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS) {
        const bool Look = Message.Msg == WM_SETFOCUS;
        // The focus look follows the messages themselves, and a repeated message causes no
        // repaint.
        if (Look != FFocusLook) {
            FFocusLook = Look;
            if (HandleAllocated()) Invalidate();
        }
    }
    TCustomControl::DefaultHandler(Message);
}

void TCustomListBox::Paint() {
    TRect R = GetClientRect();
    Integer Count = GetCount();
    Integer Y = 0;
    // With columns, drawing stops at the first item that starts beyond the right edge; otherwise
    // once an item reaches the bottom, so a partly visible last item is still drawn.
    for (Integer I = FTopIndex; I < Count && (FColumns > 0 ? ItemRect(I).Left < R.Right : Y < R.Bottom);
         ++I) {
        TRect IR = ItemRect(I);
        Y = FColumns > 0 ? std::max(Y, IR.Bottom) : IR.Bottom;
        // Y has already moved on at this point, so skipping a clipped item does not upset the fill
        // below the last one.
        if (!RectVisible(FCanvas->GetHandle(), &IR)) continue;
        bool Sel = static_cast<std::size_t>(I) < FSelectedFlags.size() &&
                   FSelectedFlags[static_cast<std::size_t>(I)];
        DRAWITEMSTRUCT D{};
        D.CtlType = ODT_LISTBOX;
        D.CtlID = static_cast<UINT>(GetDlgCtrlID(FHandle));
        D.itemID = static_cast<UINT>(I);
        D.itemAction = ODA_DRAWENTIRE;
        if (Sel) D.itemState |= ODS_SELECTED;
        if (I == FItemIndex && (Focused() || FFocusLook)) D.itemState |= ODS_FOCUS;
        if (!GetEnabled()) D.itemState |= ODS_DISABLED;
        D.hwndItem = FHandle;
        // The canvas's own DC goes into the message, which is how CNDrawItem recognises painting
        // in progress and draws directly.
        D.hDC = FCanvas->GetHandle();
        D.rcItem = IR;
        D.itemData = reinterpret_cast<ULONG_PTR>(ItemObject(I));
        // The owner-draw styles are drawn through the parent (WM_DRAWITEM,
        // reflected as CN_DRAWITEM); the others straight away.
        bool OwnerDraw =
            FStyle == lbOwnerDrawFixed || FStyle == lbOwnerDrawVariable || FStyle == lbVirtualOwnerDraw;
        if (OwnerDraw && FParent && FParent->HandleAllocated())
            SendMessageA(FParent->GetHandle(), WM_DRAWITEM, D.CtlID, reinterpret_cast<LPARAM>(&D));
        else
            Perform(CN_DRAWITEM, D.CtlID, reinterpret_cast<LPARAM>(&D));
    }
    if (FColumns > 0) {
        // The cells after the last item, down each column and beside them.
        const Integer Rows = RowsPerColumn(), Shown = Count - FTopIndex;
        // Twelve items from the top in 5 rows end in column (12 - 1) / 5 = 2. The fills then cover
        // the rest of that column, all columns from 3 on, and the strip under the last whole row.
        const Integer LastCol = Shown > 0 ? (Shown - 1) / Rows : -1;
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(FColor);
        if (LastCol >= 0) {
            const TRect Last = ItemRect(Count - 1);
            FCanvas->FillRect(TRect{Last.Left, Last.Bottom, Last.Right, R.Bottom});
        }
        FCanvas->FillRect(TRect{(LastCol + 1) * FColumnWidth, 0, R.Right, R.Bottom});
        FCanvas->FillRect(TRect{0, Rows * FItemHeight, R.Right, R.Bottom});
        return;
    }
    // The control is csOpaque, so the area below the items must be filled here.
    if (Y < R.Bottom) {
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(FColor);
        FCanvas->FillRect(TRect{0, Y, R.Right, R.Bottom});
    }
}

void TCustomListBox::SelectWithShift(Integer Index, TShiftState Shift) {
    if (Index < 0 || Index >= GetCount()) return;
    // Kept for comparison at the end, so that notifications go out only for a real change.
    std::vector<bool> Before = FSelectedFlags;
    Integer OldIndex = FItemIndex;
    if (!FMultiSelect) {
        SetItemIndex(Index);
    } else {
        if (!FExtendedSelect) {
            FSelectedFlags[static_cast<std::size_t>(Index)] =
                !FSelectedFlags[static_cast<std::size_t>(Index)];
            FAnchor = Index;
        } else if (Shift.Contains(ssShift) && FAnchor >= 0) {
            // FAnchor stays put, so the next Shift selection spans from the same item: with the
            // anchor at 3, Shift on 6 selects 3 to 6, and then Shift on 1 selects 1 to 3. Ctrl
            // with Shift adds the range to what is selected.
            if (!Shift.Contains(ssCtrl)) std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), false);
            for (Integer I = std::min(FAnchor, Index); I <= std::max(FAnchor, Index); ++I)
                FSelectedFlags[static_cast<std::size_t>(I)] = true;
        } else if (Shift.Contains(ssCtrl)) {
            FSelectedFlags[static_cast<std::size_t>(Index)] =
                !FSelectedFlags[static_cast<std::size_t>(Index)];
            FAnchor = Index;
        } else {
            std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), false);
            FSelectedFlags[static_cast<std::size_t>(Index)] = true;
            FAnchor = Index;
        }
        FItemIndex = -2; // the caret moves even when it stays on the item
        SetItemIndex(Index);
    }
    // The parent hears LBN_SELCHANGE first, then Click runs. Choosing the only selected item again
    // triggers neither. SetItemIndex by itself never notifies.
    if (Before != FSelectedFlags || OldIndex != FItemIndex) {
        if (HandleAllocated() && FParent && FParent->HandleAllocated())
            SendMessageA(FParent->GetHandle(), WM_COMMAND,
                         MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(FHandle)), LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(FHandle));
        Click();
    }
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus() && !Focused()) SetFocus();
    // The second press of a double click is left out; with multiple selection it could undo the
    // toggle of the first. A press below the last item gives -1, which SelectWithShift ignores.
    if (Button == mbLeft && !Shift.Contains(ssDouble)) SelectWithShift(ItemAtPos(TPoint{X, Y}, true), Shift);
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::DragCanceled() {
    if (!HandleAllocated()) return;
    TPoint P{0, 0};
    ::GetCursorPos(&P);
    // Uses the pointer's present position, and no modifier keys, as for a plain click.
    SelectWithShift(ItemAtPos(ScreenToClient(P), true), TShiftState{});
}

void TCustomListBox::WMGetDlgCode(TMessage& M) {
    // Without this a dialog would use the arrows to move the focus and treat typed letters as
    // shortcuts.
    M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomListBox::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    Integer I = std::max<Integer>(FItemIndex, 0);
    switch (Key) {
    case VK_UP:
        // With no current item, Up and Down both go to the first one.
        I = FItemIndex < 0 ? 0 : std::max(0, I - 1);
        break;
    case VK_DOWN:
        I = FItemIndex < 0 ? 0 : std::min(GetCount() - 1, I + 1);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (FColumns <= 0) return;
        // Left and Right move by a whole column, so the row stays the same unless an end of the
        // list stops them.
        I = Key == VK_LEFT ? std::max(0, I - RowsPerColumn()) : std::min(GetCount() - 1, I + RowsPerColumn());
        break;
    case VK_HOME:
        I = 0;
        break;
    case VK_END:
        I = GetCount() - 1;
        break;
    case VK_PRIOR:
        I = std::max(0, I - VisibleCount() + 1);
        break;
    case VK_NEXT:
        // A page keeps one item in common: with 5 visible, Page Down on item 10 goes to 14, and
        // Page Up goes to 6.
        I = std::min(GetCount() - 1, I + VisibleCount() - 1);
        break;
    case VK_SPACE:
        // Passed on as Ctrl so that it toggles the caret's item and leaves the others alone.
        if (FMultiSelect && FItemIndex >= 0) SelectWithShift(FItemIndex, TShiftState{ssCtrl});
        return;
    default:
        return;
    }
    // End in an empty list gives -1.
    if (I < 0) return;
    if (FMultiSelect && !FExtendedSelect) {
        // The caret moves alone; Space selects.
        FItemIndex = -2;
        SetItemIndex(I);
        return;
    }
    // Only Shift is handed on, so Ctrl with an arrow acts like the plain arrow. With single
    // selection, a key that does not move the caret does nothing.
    if (I != FItemIndex || FMultiSelect)
        SelectWithShift(I, Shift.Contains(ssShift) ? TShiftState{ssShift} : TShiftState{});
}
