// The pager's keyboard side: arrow keys and Ctrl+Tab between tabs,
// accelerators in captions, and the optional shortcut hints (small windows
// over every tab, answered by typing their letters).
#include "controls/ShortCutHintWindow.h"
#include "controls/pager/AdvOfficePager.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>

namespace {
bool SameText(const AnsiString& A, const AnsiString& B) {
    // The size check must come first, because std::equal reads as many characters from B as A has.
    // The casts matter because toupper is undefined for negative char values.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::toupper(static_cast<unsigned char>(X)) ==
                      std::toupper(static_cast<unsigned char>(Y));
           });
}
} // namespace

void TAdvOfficePager::WMGetDlgCode(TMessage& M) {
    // Without the arrow flag, dialog navigation would use the arrow keys to move the focus and
    // WMKeyDown would not see them.
    M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TAdvOfficePager::WMKeyDown(TMessage& M) {
    const Word Key = static_cast<Word>(M.WParam);
    switch (Key) {
    case VK_TAB:
        if (GetParent())
            if (TWinControl* Next = GetParent()->FindNextControl(this, true, true, true))
                if (Next->CanFocus()) Next->SetFocus();
        break;
    case VK_ESCAPE:
        HideAllShortCutHints();
        break;
    case VK_LEFT:
    case VK_UP:
        HideAllShortCutHints();
        SelectNextPage(false);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        HideAllShortCutHints();
        SelectNextPage(true);
        break;
    default:
        if (FShortCutHintsShowing) {
            // Virtual key codes of letters are their upper-case characters, which SameText
            // compares without regard to case. With hints A1, A2 and B, typing A removes the
            // window of B and keeps the other two; typing 2 then makes A2 match in full and
            // selects its page.
            FShortCutChars += static_cast<char>(Key & 0xFF);
            bool Matched = false;
            for (Integer I = 0; I < GetPageCount(); ++I) {
                TAdvOfficePage* Page = FAdvPages[I];
                const AnsiString& Hint = Page->GetShortCutHint();
                // A full match ends the search at once, even when a longer hint starts with the
                // same letters.
                if (SameText(Hint, FShortCutChars)) {
                    HideAllShortCutHints();
                    SelectPageByIndex(I);
                    Matched = true;
                    break;
                }
                if (!Hint.empty() && Hint.size() >= FShortCutChars.size() &&
                    SameText(Hint.substr(0, FShortCutChars.size()), FShortCutChars))
                    Matched = true;
                else // a page without a hint goes too, or its empty window would keep the mode alive
                    Page->HideShortCutHint();
            }
            Integer Left = 0;
            for (TAdvOfficePage* Page : FAdvPages)
                if (Page->FShortCutHintWindow && Page->FShortCutHintWindow->GetVisible()) ++Left;
            // Once no hint window is left to answer, the mode has to end, which also gives the
            // form its window procedure back. After a full match this merely repeats the hiding.
            if (Left == 0) HideAllShortCutHints();
            if (!Matched) MessageBeep(0);
        }
        break;
    }
    TCustomControl::WMKeyDown(M);
}

void TAdvOfficePager::CMDialogKey(TMessage& M) {
    // The focus may also be in a control on one of the pages, which IsChild covers.
    const bool Inside = Focused() || (GetFocus() && HandleAllocated() && IsChild(GetHandle(), GetFocus()));
    // The high bit of GetKeyState tells that the key is down. Shift reverses the direction, and a
    // Result of 1 marks the key as handled.
    if (Inside && M.WParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000)) {
        SelectNextPage(!(GetKeyState(VK_SHIFT) & 0x8000));
        M.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(M);
}

void TAdvOfficePager::CMDialogChar(TMessage& M) {
    for (Integer I = 0; I < GetPageCount(); ++I) {
        TAdvOfficePage* Page = FAdvPages[I];
        const AnsiString Caption =
            !Page->GetCaption().empty() ? Page->GetCaption() : WideToAnsi(Page->GetWideCaption());
        // The first page in order whose caption carries the accelerator and whose tab is visible
        // wins. The wide caption counts only when the other one is empty.
        if (IsAccel(static_cast<Word>(M.WParam), Caption) && Page->GetTabVisible() && CanFocus()) {
            SelectPageByIndex(I);
            M.Result = 1;
            return;
        }
    }
    TCustomControl::CMDialogChar(M);
}

void TAdvOfficePager::CMFocusChanged(TMessage& M) {
    TCustomControl::CMFocusChanged(M);
    // LParam carries the control that now has the focus. Hints go when that is another control and
    // appear when it is the pager itself.
    auto* Sender = reinterpret_cast<TWinControl*>(M.LParam);
    if (Sender != this && FShortCutHintsShowing) HideAllShortCutHints();
    if (Sender == this && !IsLoading() && !IsDesigning()) ShowAllShortCutHints();
    InvalidateTabRow();
}

void TAdvOfficePager::WMKillFocus(TMessage& M) {
    TCustomControl::WMKillFocus(M);
    if (FShortCutHintsShowing) HideAllShortCutHints();
}

void TAdvOfficePager::WndProc(TMessage& Message) {
    // The form must get its own window procedure back before this window goes, or it would keep
    // calling FormWndProc on a pager that is being destroyed.
    if (Message.Msg == WM_DESTROY && !IsDesigning() && FHookedForm) {
        FHookedForm->SetWindowProc(FFormWndProc);
        FHookedForm = nullptr;
    }
    // WParam carries the button to delete as a pointer. The message ends here and does not reach
    // the inherited handler.
    if (Message.Msg == OPDESTROYCLOSEBTN() && Message.WParam != 0) {
        delete reinterpret_cast<TAdvGlowButton*>(Message.WParam);
        return;
    }
    if (Message.Msg == CM_DESIGNHITTEST) {
        CMDesignHitTest(Message);
        return;
    }
    TCustomControl::WndProc(Message);
}

// --- shortcut hints

void TAdvOfficePager::ShowAllShortCutHints() {
    if (!FShowShortCutHints) return;
    for (TAdvOfficePage* Page : FAdvPages)
        Page->ShowShortCutHint();
    FShortCutHintsShowing = true;
    FShortCutChars.clear();
    // The form is hooked only once. A second hook would save FormWndProc itself as the procedure
    // to call, and it would then call itself without end.
    if (IsDesigning() || FHookedForm) return;
    if (TCustomForm* Form = GetParentForm(this)) {
        FHookedForm = Form;
        FFormWndProc = Form->GetWindowProc();
        Form->SetWindowProc(TWndMethod(this, &TAdvOfficePager::FormWndProc));
    }
}

void TAdvOfficePager::HideAllShortCutHints() {
    for (TAdvOfficePage* Page : FAdvPages)
        Page->HideShortCutHint();
    FShortCutHintsShowing = false;
    if (!IsDesigning() && FHookedForm) {
        FHookedForm->SetWindowProc(FFormWndProc);
        FHookedForm = nullptr;
    }
}

void TAdvOfficePager::FormWndProc(TMessage& Message) {
    // The form handles the message first. The hints are placed in screen coordinates and do not
    // follow the form, so they are hidden when it moves or changes size.
    if (FFormWndProc) FFormWndProc(Message);
    const bool Hide =
        Message.Msg == WM_SIZE || Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_MOVING ||
        (Message.Msg == WM_SYSCOMMAND && (Message.WParam == SC_MINIMIZE || Message.WParam == 0xF030));
    if (Hide) HideAllShortCutHints();
}

void TAdvOfficePage::ShowShortCutHint() {
    TAdvOfficePager* Pager = FAdvOfficePager;
    if (!Pager) return;
    if (!FShortCutHintWindow) {
        FShortCutHintWindow = new TShortCutHintWindow(Pager);
        FShortCutHintWindow->SetParent(Pager);
        Pager->FShortCutHintWindows.push_back(FShortCutHintWindow);
    }
    FShortCutHintWindow->SetVisible(false);
    FShortCutHintWindow->SetCaption(FShortCutHint);
    TRect R = Pager->GetTabRect(GetPageIndex());
    // A tab that is scrolled out has no rectangle. Its window exists by now but stays hidden, so
    // WMKeyDown does not count it as showing.
    if (R.Left == -1) return;
    TPoint P = Pager->ClientToScreen(TPoint{R.Left, R.Top});
    const Integer W = FShortCutHintWindow->GetWidth(), H = FShortCutHintWindow->GetHeight();
    const Integer RW = R.Right - R.Left, RH = R.Bottom - R.Top;
    Integer X = FShortCutHintWindow->GetLeft(), Y = FShortCutHintWindow->GetTop();
    // The hint is centred on the middle of the chosen edge, half inside the tab and half outside.
    // For a tab 80 wide at screen x 100 and a hint 20 wide, shpTop gives X 130 and shpRight gives
    // 170.
    switch (FShortCutHintPos) {
    case shpLeft:
        X = P.X - W / 2, Y = P.Y + (RH - H) / 2;
        break;
    case shpTop:
        X = P.X + (RW - W) / 2, Y = P.Y - H / 2;
        break;
    case shpRight:
        X = P.X + RW - W / 2, Y = P.Y + (RH - H) / 2;
        break;
    case shpBottom:
        X = P.X + (RW - W) / 2, Y = P.Y + RH - H / 2;
        break;
    default:
        break;
    }
    FShortCutHintWindow->SetBounds(X, Y, W, H);
    FShortCutHintWindow->SetVisible(true);
}

void TAdvOfficePage::HideShortCutHint() {
    if (!FShortCutHintWindow || !FAdvOfficePager) return;
    FShortCutHintWindow->SetVisible(false);
    auto& List = FAdvOfficePager->FShortCutHintWindows;
    // The pager's list holds the same pointer, so the entry has to go before the window is
    // deleted.
    List.erase(std::remove(List.begin(), List.end(), FShortCutHintWindow), List.end());
    delete FShortCutHintWindow;
    FShortCutHintWindow = nullptr;
}
