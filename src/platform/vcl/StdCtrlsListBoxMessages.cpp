// The list box's window messages (WM_*, LB_*).
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/rtl/StrUtils.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

// Answers the list box's window messages on the same state that the properties, keys and mouse
// use. Dispatch picks a handler by message number and passes the rest to the inherited class.
// Handlers unpack WParam and LParam, check them where needed, and call the ordinary setters, or
// read and write the fields directly. String changes go through FItems, whose change notice runs
// ItemsChanged, so those handlers do not repaint themselves. Bad indexes, and selection requests
// that need multiple selection, are mostly answered with LB_ERR in M.Result.
void TCustomListBox::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_COMMAND:
        CNCommand(M);
        return;
    case CN_DRAWITEM:
        CNDrawItem(M);
        return;
    case CN_MEASUREITEM:
        CNMeasureItem(M);
        return;
    case WM_VSCROLL:
        WMVScroll(M);
        return;
    case WM_HSCROLL:
        WMHScroll(M);
        return;
    case LB_ADDSTRING:
        LBAddString(M);
        return;
    case LB_INSERTSTRING:
        LBInsertString(M);
        return;
    case LB_DELETESTRING:
        LBDeleteString(M);
        return;
    case LB_RESETCONTENT:
        LBResetContent(M);
        return;
    case LB_GETCOUNT:
        LBGetCount(M);
        return;
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
        LBGetText(M);
        return;
    case LB_GETITEMDATA:
    case LB_SETITEMDATA:
        LBItemData(M);
        return;
    case LB_SETTABSTOPS:
    case LB_SETCOLUMNWIDTH:
    case LB_INITSTORAGE:
    case LB_GETLOCALE:
    case LB_SETLOCALE:
    case LB_DIR:
    case LB_ADDFILE:
        LBLayoutMessage(M);
        return;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
        LBFindString(M);
        return;
    case LB_SETCURSEL:
        LBSetCurSel(M);
        return;
    case LB_GETCURSEL:
        LBGetCurSel(M);
        return;
    case LB_SETTOPINDEX:
        LBSetTopIndex(M);
        return;
    case LB_GETTOPINDEX:
        LBGetTopIndex(M);
        return;
    case LB_SETCARETINDEX:
        LBSetCaretIndex(M);
        return;
    case LB_GETCARETINDEX:
        LBGetCaretIndex(M);
        return;
    case LB_SETANCHORINDEX:
        LBSetAnchorIndex(M);
        return;
    case LB_GETANCHORINDEX:
        LBGetAnchorIndex(M);
        return;
    case LB_SETITEMHEIGHT:
        LBSetItemHeight(M);
        return;
    case LB_GETITEMHEIGHT:
        LBGetItemHeight(M);
        return;
    case LB_GETITEMRECT:
        LBGetItemRect(M);
        return;
    case LB_ITEMFROMPOINT:
        LBItemFromPoint(M);
        return;
    case LB_SETHORIZONTALEXTENT:
        LBSetHorizontalExtent(M);
        return;
    case LB_GETHORIZONTALEXTENT:
        LBGetHorizontalExtent(M);
        return;
    case LB_SETCOUNT:
        LBSetCount(M);
        return;
    case LB_SETSEL:
        LBSetSel(M);
        return;
    case LB_GETSEL:
        LBGetSel(M);
        return;
    case LB_GETSELCOUNT:
        LBGetSelCount(M);
        return;
    case LB_GETSELITEMS:
        LBGetSelItems(M);
        return;
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
        LBSelItemRange(M);
        return;
    }
    TCustomControl::Dispatch(M);
}

void TCustomListBox::WMLButtonDblClk(TMessage& M) {
    TCustomControl::WMLButtonDblClk(M);
    // The parent gets LBN_DBLCLK before the control's own DblClick runs. MouseDown does not select
    // on a double press, so the selection is the one made by the first press.
    if (HandleAllocated() && FParent && FParent->HandleAllocated())
        SendMessageA(FParent->GetHandle(), WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(FHandle)), LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(FHandle));
    DblClick();
}

void TCustomListBox::CNCommand(TMessage&) {
    // Our own notifications, reflected back: already acted on.
}

void TCustomListBox::WMSize(TMessage& M) {
    TCustomControl::WMSize(M);
    // The columns share the new width, as they shared the old one.
    if (FColumns > 0 && !FColumnWidthFixed) FColumnWidth = std::max<Integer>(1, GetWidth() / FColumns);
    // A new size changes how many whole items fit, and with that whether the bars are needed and
    // how long their page is.
    UpdateScrollBar();
}

void TCustomListBox::WMSetFocus(TMessage& M) {
    // The focus rectangle appears or goes with the focus, so the items must be redrawn.
    Invalidate();
    TCustomControl::WMSetFocus(M);
}

void TCustomListBox::WMKillFocus(TMessage& M) {
    Invalidate();
    TCustomControl::WMKillFocus(M);
}

void TCustomListBox::WMVScroll(TMessage& M) {
    Integer Top = FTopIndex, Page = VisibleCount();
    if (!ScrollTarget(LOWORD(M.WParam), FTopIndex, 1, Page, HIWORD(M.WParam), 0, GetCount(), Top)) return;
    // Scrolling stops where the last page is still full: with 20 items and a page of 5 the top
    // goes no further than 15, whereas SetTopIndex alone would allow 19.
    SetTopIndex(std::min(Top, std::max(0, GetCount() - Page)));
}

void TCustomListBox::WMHScroll(TMessage& M) {
    int X = FScrollX, Page = GetClientWidth();
    if (!ScrollTarget(LOWORD(M.WParam), FScrollX, 8, Page, HIWORD(M.WParam), 0, std::nullopt, X)) return;
    // An extent of 500 in a width of 200 scrolls to 300 at most. If everything fits, the inner max
    // makes the limit 0.
    X = std::clamp(X, 0, std::max(0, FHorizontalExtent - Page));
    if (X == FScrollX) return;
    FScrollX = X;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::LBAddString(TMessage& M) {
    // The index comes from Add, because a sorted list chooses the place itself. A null pointer
    // adds an empty string.
    M.Result = FItems->Add(M.LParam ? reinterpret_cast<const char*>(M.LParam) : "");
}

void TCustomListBox::LBInsertString(TMessage& M) {
    // The cast through INT_PTR keeps -1 negative. That, or any other index out of range, appends
    // the string.
    Integer I = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
    if (I < 0 || I > FItems->GetCount()) I = FItems->GetCount();
    FItems->Insert(I, M.LParam ? reinterpret_cast<const char*>(M.LParam) : "");
    M.Result = I;
}

void TCustomListBox::LBDeleteString(TMessage& M) {
    Integer I = static_cast<Integer>(M.WParam);
    if (I < 0 || I >= FItems->GetCount()) {
        M.Result = LB_ERR;
        return;
    }
    FItems->Delete(I);
    // The answer is the number of strings left, not the index removed.
    M.Result = FItems->GetCount();
}

void TCustomListBox::LBResetContent(TMessage&) {
    // Clear also resets the virtual count, so this empties a virtual list too.
    Clear();
}

void TCustomListBox::LBGetCount(TMessage& M) {
    M.Result = GetCount();
}

void TCustomListBox::LBGetText(TMessage& M) {
    Integer I = static_cast<Integer>(M.WParam);
    if (I < 0 || I >= GetCount()) {
        M.Result = LB_ERR;
        return;
    }
    // LB_GETTEXTLEN takes the same path without the copy. The length leaves out the final zero:
    // "abc" answers 3 but writes 4 bytes, and the message carries no buffer size, so the caller
    // must have room for one byte more than the length.
    AnsiString S = ItemText(I);
    // The caller's buffer holds the text and a zero.
    if (M.Msg == LB_GETTEXT && M.LParam)
        std::memcpy(reinterpret_cast<char*>(M.LParam), S.c_str(), S.size() + 1);
    M.Result = static_cast<LRESULT>(S.size());
}

void TCustomListBox::LBItemData(TMessage& M) {
    Integer I = static_cast<Integer>(M.WParam);
    // A virtual list's data comes from OnDataObject through ItemObject. Setting data is not
    // diverted here and is checked against FItems like any other style.
    if ((FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) && M.Msg == LB_GETITEMDATA) {
        M.Result = I >= 0 && I < GetCount() ? reinterpret_cast<LRESULT>(ItemObject(I)) : LB_ERR;
        return;
    }
    if (I < 0 || I >= FItems->GetCount()) {
        M.Result = LB_ERR;
        return;
    }
    if (M.Msg == LB_SETITEMDATA)
        FItems->PutObject(I, reinterpret_cast<TObject*>(M.LParam));
    else
        M.Result = reinterpret_cast<LRESULT>(FItems->GetObject(I));
}

void TCustomListBox::LBFindString(TMessage& M) {
    // From the item after WParam, wrapping round; prefixes unless exact.
    AnsiString Find = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
    Integer N = FItems->GetCount(), From = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
    // Stays the answer when nothing matches or the list is empty; in that case the loop, and its
    // division by N, never runs.
    M.Result = LB_ERR;
    for (Integer K = 1; K <= N; ++K) {
        // With 5 items and From at 3 the order is 4, 0, 1, 2, 3, so the starting item is tried
        // last. A negative From starts at item 0.
        Integer I = ((From < 0 ? -1 : From) + K) % N;
        AnsiString S = FItems->Get(I);
        bool Hit = M.Msg == LB_FINDSTRINGEXACT ? AnsiCompareText(S, Find) == 0
                                               : AnsiCompareText(S.substr(0, Find.size()), Find) == 0;
        if (Hit) {
            M.Result = I;
            // Only LB_SELECTSTRING moves the selection; the two find messages just report the
            // index.
            if (M.Msg == LB_SELECTSTRING) SetItemIndex(I);
            break;
        }
    }
}

void TCustomListBox::LBSetCurSel(TMessage& M) {
    SetItemIndex(static_cast<Integer>(static_cast<INT_PTR>(M.WParam)));
    // Read back after the setter, so an index out of range answers -1, the same value as LB_ERR.
    // The parent is not notified, since SetItemIndex sends nothing.
    M.Result = FItemIndex;
}

void TCustomListBox::LBGetCurSel(TMessage& M) {
    M.Result = FItemIndex;
}

void TCustomListBox::LBSetTopIndex(TMessage& M) {
    SetTopIndex(static_cast<Integer>(M.WParam));
}

void TCustomListBox::LBGetTopIndex(TMessage& M) {
    M.Result = FTopIndex;
}

void TCustomListBox::LBSetCaretIndex(TMessage& M) {
    // Makes SetItemIndex scroll and repaint even when the caret is already on that item. With
    // single selection the selection moves along with the caret.
    if (FMultiSelect) FItemIndex = -2;
    SetItemIndex(static_cast<Integer>(M.WParam));
}

void TCustomListBox::LBGetCaretIndex(TMessage& M) {
    M.Result = FItemIndex;
}

void TCustomListBox::LBSetAnchorIndex(TMessage& M) {
    FAnchor = static_cast<Integer>(M.WParam);
}

void TCustomListBox::LBGetAnchorIndex(TMessage& M) {
    M.Result = FAnchor;
}

void TCustomListBox::LBSetItemHeight(TMessage& M) {
    // Apart from lbOwnerDrawVariable one height serves all items and the index in WParam is
    // ignored. There, only the one cached height is replaced, and it lasts until ItemsChanged
    // clears the cache.
    if (FStyle != lbOwnerDrawVariable) {
        SetItemHeight(static_cast<Integer>(LOWORD(M.LParam)));
        return;
    }
    Integer I = static_cast<Integer>(M.WParam);
    if (I >= 0 && I < static_cast<Integer>(FHeights.size()))
        FHeights[static_cast<std::size_t>(I)] = std::clamp<Integer>(LOWORD(M.LParam), 1, 255);
    Invalidate();
}

void TCustomListBox::LBGetItemHeight(TMessage& M) {
    M.Result = HeightOf(static_cast<Integer>(M.WParam));
}

void TCustomListBox::LBGetItemRect(TMessage& M) {
    Integer I = static_cast<Integer>(M.WParam);
    // The index after the last item, which ItemRect itself accepts, is refused here.
    if (I < 0 || I >= GetCount() || !M.LParam) {
        M.Result = LB_ERR;
        return;
    }
    *reinterpret_cast<TRect*>(M.LParam) = ItemRect(I);
    M.Result = 1;
}

void TCustomListBox::LBItemFromPoint(TMessage& M) {
    // Low word: the nearest item; high word 1 when the point is outside
    // every item.
    TPoint P{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
    Integer I = ItemAtPos(P, true);
    bool Outside = I < 0;
    // A miss in a list of 10 answers 9 in the low word and 1 in the high word; an empty list
    // answers 0 and 1.
    if (Outside) I = std::max(0, GetCount() - 1);
    M.Result = MAKELPARAM(static_cast<WORD>(I), static_cast<WORD>(Outside ? 1 : 0));
}

void TCustomListBox::LBSetHorizontalExtent(TMessage& M) {
    SetHorizontalExtent(static_cast<Integer>(M.WParam));
}

void TCustomListBox::LBGetHorizontalExtent(TMessage& M) {
    M.Result = FHorizontalExtent;
}

void TCustomListBox::LBSetCount(TMessage& M) {
    SetCount(static_cast<Integer>(M.WParam));
}

void TCustomListBox::LBSetSel(TMessage& M) {
    Integer I = static_cast<Integer>(M.LParam);
    if (!FMultiSelect) {
        M.Result = LB_ERR;
        return;
    }
    // Here the index is in LParam and the state in WParam; -1 means all items. The range is
    // checked before SetSelected, which throws on a bad index; such an index is passed over.
    if (I == -1) {
        std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), M.WParam != 0);
        Invalidate();
    } else if (I >= 0 && I < GetCount())
        SetSelected(I, M.WParam != 0);
}

void TCustomListBox::LBGetSel(TMessage& M) {
    Integer I = static_cast<Integer>(M.WParam);
    // Reads the flag directly because GetSelected would throw on a bad index, and a message has to
    // answer with LB_ERR.
    M.Result = I >= 0 && static_cast<std::size_t>(I) < FSelectedFlags.size()
                   ? static_cast<LRESULT>(FSelectedFlags[static_cast<std::size_t>(I)])
                   : LB_ERR;
}

void TCustomListBox::LBGetSelCount(TMessage& M) {
    M.Result = FMultiSelect ? GetSelCount() : LB_ERR;
}

void TCustomListBox::LBGetSelItems(TMessage& M) {
    // Up to WParam indexes of selected items into the array at LParam.
    if (!FMultiSelect) {
        M.Result = LB_ERR;
        return;
    }
    auto* Out = reinterpret_cast<int*>(M.LParam);
    Integer Max = static_cast<Integer>(M.WParam), N = 0;
    // Stops at the last item, when the array is full, or at once if there is no array. With items
    // 1, 4 and 6 selected and room for 2, it writes 1 and 4 and answers 2.
    for (Integer I = 0; I < static_cast<Integer>(FSelectedFlags.size()) && N < Max && Out; ++I)
        if (FSelectedFlags[static_cast<std::size_t>(I)]) Out[N++] = I;
    M.Result = N;
}

void TCustomListBox::LBSelItemRange(TMessage& M) {
    // EX: from WParam to LParam, deselecting when LParam < WParam; the plain
    // one: the range in LParam's words, WParam says on or off.
    Integer A, B;
    bool On;
    if (M.Msg == LB_SELITEMRANGEEX) {
        A = static_cast<Integer>(M.WParam);
        B = static_cast<Integer>(M.LParam);
        On = A <= B;
    } else {
        A = LOWORD(M.LParam);
        B = HIWORD(M.LParam);
        On = M.WParam != 0;
    }
    if (!FMultiSelect) {
        M.Result = LB_ERR;
        return;
    }
    // Both ends are included and may come in either order; indexes outside the list are skipped.
    // For the EX message, 5 and 2 turn items 2 to 5 off, while 2 and 5 turn them on.
    for (Integer I = std::min(A, B); I <= std::max(A, B); ++I)
        if (I >= 0 && static_cast<std::size_t>(I) < FSelectedFlags.size())
            FSelectedFlags[static_cast<std::size_t>(I)] = On;
    Invalidate();
}

void TCustomListBox::LBLayoutMessage(TMessage& M) {
    switch (M.Msg) {
    case LB_SETTABSTOPS: {
        const Integer N = static_cast<Integer>(M.WParam);
        const auto* Stops = reinterpret_cast<const int*>(M.LParam);
        if (N < 0 || (N > 0 && !Stops)) {
            M.Result = FALSE;
            return;
        }
        // The stops are copied, so the caller's array need not outlive the message.
        FTabStops.assign(Stops, Stops + N);
        // A single stop is a spacing that repeats, so it is kept as FTabWidth and the list is
        // emptied. With no stops both are cleared and TabbedText draws the text as it is. With
        // several, FTabWidth stays and sets the spacing after the last stop.
        if (N == 1) {
            FTabWidth = FTabStops[0];
            FTabStops.clear();
        } else if (N == 0)
            FTabWidth = 0;
        if (HandleAllocated()) Invalidate();
        M.Result = TRUE;
        return;
    }
    case LB_SETCOLUMNWIDTH:
        FColumnWidth = std::max<Integer>(1, static_cast<Integer>(M.WParam));
        // From now on WMSize leaves the width alone, until SetColumns changes the number of
        // columns.
        FColumnWidthFixed = true;
        if (HandleAllocated()) Invalidate();
        M.Result = 0;
        return;
    case LB_INITSTORAGE: {
        // Storage grows on demand: the answer is what is already reserved. A
        // count no list could hold is refused; a large one reserves only a
        // first share, so a stray request cannot take the memory.
        constexpr Int64 ReserveAhead = 1 << 16;
        const Int64 Count = FItems->GetCount(), Asked = static_cast<Int64>(M.WParam);
        if (static_cast<Integer>(M.WParam) < 0 || Asked > std::numeric_limits<Integer>::max() - Count) {
            M.Result = LB_ERRSPACE;
            return;
        }
        // With 10 items and a million asked for, room for 10 + 65536 = 65546 is wanted. Capacity
        // is only ever raised here, never cut.
        const Int64 Wanted = Count + std::min(Asked, ReserveAhead);
        if (Wanted > FItems->GetCapacity()) FItems->SetCapacity(static_cast<Integer>(Wanted));
        M.Result = FItems->GetCapacity();
        return;
    }
    case LB_GETLOCALE:
        M.Result = static_cast<LRESULT>(FLocale);
        return;
    case LB_SETLOCALE: {
        // Saved before it is overwritten, because the answer is the previous locale.
        const LCID Old = FLocale;
        FLocale = static_cast<LCID>(M.WParam);
        M.Result = static_cast<LRESULT>(Old);
        return;
    }
    default:
        // File listings are not the list box's to make here.
        M.Result = LB_ERR;
        return;
    }
}
