/*
 * Lays out, paints and runs a row of top-level menu items. A left click goes through ItemAt, and
 * Alt with a letter or digit through IsAcceleratorKey; both end in OpenItem, which calls RunItem
 * to click the item, track its drop-down with TrackMenuItems and click the choice. No positions
 * are stored: Items and ItemRect work them out from the menu at each call, so an index counts
 * shown items and holds only until the menu changes. FOpenIndex ties the parts together, as Paint
 * highlights by it and OpenItem refuses to start while it is set.
 */
#include "platform/vcl/MenuBar.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>

namespace {
constexpr Integer ItemPad = 6;   // left and right of a caption
constexpr Integer BarIndent = 2; // before the first item

bool HasSubItems(TMenuItem* Item) {
    for (Integer I = 0; I < Item->GetCount(); ++I)
        if (Item->GetItem(I)->GetVisible()) return true;
    return false;
}

// Caption widths are measured on a screen-compatible canvas, so the bar
// lays out before it has a window.
Integer CaptionWidth(TFont* Font, const AnsiString& Caption) {
    HDC DC = CreateCompatibleDC(nullptr);
    TCanvas C;
    C.SetHandle(DC);
    C.GetFont()->Assign(Font);
    const Integer W = C.TextWidth(StripHotkey(Caption));
    const Integer H = C.TextHeight("Wg");
    // The canvas gives up the DC before it is deleted, so its destructor does not meet a dead
    // handle.
    C.SetHandle(nullptr);
    DeleteDC(DC);
    // An empty caption yields the text height instead of a width; BarHeight asks for it in this
    // way.
    return Caption.empty() ? H : W;
}
} // namespace

TMenuBar::TMenuBar(TComponent* AOwner) : TCustomControl(AOwner) {
    // BarHeight measures with this font, so the font is set before the height.
    AssignMenuFont(GetFont());
    SetColor(clMenu);
    SetHeight(BarHeight());
}

TMenuBar::~TMenuBar() {
    // FAlive points into the stack frame of a running OpenItem and is null when none runs, so the
    // frame learns that the bar is gone.
    if (FAlive) *FAlive = false;
    SetMenu(nullptr);
}

void TMenuBar::SetMenu(TMainMenu* Value) {
    if (FMenu == Value) return;
    if (FMenu) FMenu->RemoveFreeNotification(this);
    FMenu = Value;
    if (FMenu) FMenu->FreeNotification(this);
    FOpenIndex = -1;
    Invalidate();
}

void TMenuBar::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMenu) {
        FMenu = nullptr;
        FOpenIndex = -1;
        Invalidate();
    }
}

// Hidden items and separators drop out, so these places can differ from GetMenuIndex: with File, a
// hidden item and Edit, Edit is 1 here.
std::vector<TMenuItem*> TMenuBar::Items() const {
    std::vector<TMenuItem*> Shown;
    if (!FMenu) return Shown;
    TMenuItem* Root = FMenu->GetItems();
    for (Integer I = 0; I < Root->GetCount(); ++I)
        if (Root->GetItem(I)->GetVisible() && !Root->GetItem(I)->IsLine()) Shown.push_back(Root->GetItem(I));
    return Shown;
}

TMenuItem* TMenuBar::Item(Integer Index) const {
    const auto Shown = Items();
    return Index >= 0 && Index < Integer(Shown.size()) ? Shown[size_t(Index)] : nullptr;
}

Integer TMenuBar::BarHeight() const {
    // A text height of 13 gives 19, one of 16 gives 22.
    return std::max<Integer>(CaptionWidth(GetFont(), "") + 6, 19);
}

TRect TMenuBar::ItemRect(Integer Index) const {
    const auto Shown = Items();
    if (Index < 0 || Index >= Integer(Shown.size())) return TRect{};
    Integer X = BarIndent;
    // The loop needs no end condition because Index was checked above. Caption widths of 20 and 25
    // give items from 2 to 34 and from 34 to 71.
    for (Integer I = 0;; ++I) {
        const Integer W = CaptionWidth(GetFont(), Shown[size_t(I)]->GetCaption()) + 2 * ItemPad;
        if (I == Index) return TRect{X, 0, X + W, GetHeight()};
        X += W;
    }
}

Integer TMenuBar::ItemAt(Integer X, Integer Y) const {
    for (Integer I = 0; I < ItemCount(); ++I) {
        const TRect R = ItemRect(I);
        // Right and bottom edges are excluded, so a point on a shared edge belongs to the item on
        // its right.
        if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) return I;
    }
    return -1;
}

void TMenuBar::Paint() {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(clMenu);
    C->FillRect(GetClientRect());
    C->GetFont()->Assign(GetFont());
    const auto Shown = Items();
    for (Integer I = 0; I < Integer(Shown.size()); ++I) {
        TMenuItem* It = Shown[size_t(I)];
        const TRect R = ItemRect(I);
        const bool Open = I == FOpenIndex;
        if (Open) {
            C->GetBrush()->SetColor(clHighlight);
            C->FillRect(R);
        }
        HDC DC = C->GetHandle();
        SetBkMode(DC, TRANSPARENT);
        const AnsiString Caption = It->GetCaption();
        auto Text = [&](TColor Color, int D) {
            SetTextColor(DC, ColorToRGB(Color));
            TRect T{R.Left + D, R.Top + D, R.Right + D, R.Bottom + D};
            DrawTextA(DC, Caption.c_str(), int(Caption.size()), &T, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        };
        if (!It->GetEnabled()) {
            // The light copy one pixel down and right goes first; the grey text over it then looks
            // engraved.
            Text(clBtnHighlight, 1);
            Text(clGrayText, 0);
        } else {
            Text(Open ? clHighlightText : clMenuText, 0);
        }
    }
}

void TMenuBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const Integer Index = ItemAt(X, Y);
    if (Index >= 0) OpenItem(Index);
}

bool TMenuBar::IsAcceleratorKey(Word Key, TShiftState Shift) {
    if (!Shift.Contains(ssAlt) || Shift.Contains(ssCtrl) || !GetVisible()) return false;
    if (!((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))) return false;
    const auto Shown = Items();
    // The first enabled item with the letter wins.
    for (Integer I = 0; I < Integer(Shown.size()); ++I)
        if (Shown[size_t(I)]->GetEnabled() && Shown[size_t(I)]->GetHotkey() == char(Key)) {
            OpenItem(I);
            return true;
        }
    return false;
}

void TMenuBar::OpenItem(Integer Index) {
    if (FOpenIndex >= 0 || !FMenu) return; // one drop-down at a time
    bool Alive = true;
    // A click handler can call OpenItem again, because FOpenIndex is -1 during some clicks. Each
    // call therefore has its own flag, and a nested call that sees the bar freed passes this on to
    // the outer flag without touching the bar's fields.
    bool* Outer = FAlive;
    FAlive = &Alive;
    RunItem(Index);
    if (Alive)
        FAlive = Outer;
    else if (Outer)
        *Outer = false;
}

void TMenuBar::RunItem(Integer Index) {
    // Nothing of the bar is touched after a click that freed it.
    const bool& Alive = *FAlive;
    HWND Owner = nullptr;
    if (TCustomForm* F = GetParentForm(this))
        if (F->HandleAllocated()) Owner = F->GetHandle();
    for (;;) {
        TMenuItem* Top = Item(Index);
        if (!Top || !Top->GetEnabled()) break;
        if (!HasSubItems(Top)) {
            Top->Click();
            return;
        }
        FOpenIndex = Index;
        Invalidate();
        // Shows the highlight now, before TrackMenuItems starts its own message loop.
        if (HandleAllocated()) UpdateWindow(GetHandle());
        // The item's own click comes first: it may set up its sub-items.
        Top->Click();
        if (!Alive) return;
        if (Item(Index) != Top) break; // the menu changed under it
        Top->InitiateActions();
        const TRect R = ItemRect(Index);
        const TPoint At = HandleAllocated() ? ClientToScreen(TPoint{R.Left, R.Bottom}) : TPoint{R.Left, R.Bottom};
        int Step = 0;
        TMenuItem* Chosen = TrackMenuItems(Top, At, paLeft, Owner, &Step);
        if (!Alive) return;
        FOpenIndex = -1;
        Invalidate();
        if (Step != 0) {
            // On to the next item that drops down, this one at the latest.
            const Integer N = ItemCount();
            for (Integer K = 1; K <= N; ++K) {
                // Adding N before the second remainder keeps J in range when stepping left: with N
                // 3, Index 0 and Step -1, -1 becomes 2.
                const Integer J = ((Index + Step * K) % N + N) % N;
                TMenuItem* Next = Item(J);
                if (Next->GetEnabled() && HasSubItems(Next)) {
                    Index = J;
                    break;
                }
            }
            continue;
        }
        // The drop-down is closed and FOpenIndex is -1 again, so the handler may open the bar anew
        // or free it.
        if (Chosen && Chosen->GetEnabled() && Chosen->GetVisible() && !Chosen->IsLine()) Chosen->Click();
        return;
    }
    FOpenIndex = -1;
    Invalidate();
}
