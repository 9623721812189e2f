#include "platform/vcl/Menus.h"

#include "platform/rtl/StrUtils.h"
#include "platform/win/WinDefs.h"

#include <algorithm>

// ------------------------------------------------------------------ shortcuts
TShortCut ShortCut(Word Key, TShiftState Shift) {
    if (Key & 0xFF00) return 0;
    TShortCut R = Key;
    if (Shift.Contains(ssShift)) R |= scShift;
    if (Shift.Contains(ssCtrl)) R |= scCtrl;
    if (Shift.Contains(ssAlt)) R |= scAlt;
    return R;
}

void ShortCutToKey(TShortCut S, Word& Key, TShiftState& Shift) {
    Key = S & 0xFF;
    Shift.Clear();
    if (S & scShift) Shift.Include(ssShift);
    if (S & scCtrl) Shift.Include(ssCtrl);
    if (S & scAlt) Shift.Include(ssAlt);
}

namespace {
AnsiString KeyName(Word Key) {
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return AnsiString(1, static_cast<char>(Key));
    if (Key >= VK_F1 && Key <= VK_F1 + 23) return "F" + std::to_string(Key - VK_F1 + 1);
    switch (Key) {
    case VK_BACK:
        return "BkSp";
    case VK_TAB:
        return "Tab";
    case VK_RETURN:
        return "Enter";
    case VK_ESCAPE:
        return "Esc";
    case VK_SPACE:
        return "Space";
    case VK_PRIOR:
        return "PgUp";
    case VK_NEXT:
        return "PgDn";
    case VK_END:
        return "End";
    case VK_HOME:
        return "Home";
    case VK_LEFT:
        return "Left";
    case VK_UP:
        return "Up";
    case VK_RIGHT:
        return "Right";
    case VK_DOWN:
        return "Down";
    case VK_INSERT:
        return "Ins";
    case VK_DELETE:
        return "Del";
    }
    return "";
}
} // namespace

AnsiString ShortCutToText(TShortCut S) {
    AnsiString Name = KeyName(S & 0xFF);
    if (Name.empty()) return "";
    AnsiString R;
    if (S & scShift) R += "Shift+";
    if (S & scCtrl) R += "Ctrl+";
    if (S & scAlt) R += "Alt+";
    return R + Name;
}

TShortCut TextToShortCut(const AnsiString& Text) {
    AnsiString T = Text;
    TShortCut Mods = 0;
    for (;;) {
        if (UpperCase(T.substr(0, 6)) == "SHIFT+")
            Mods |= scShift, T = T.substr(6);
        else if (UpperCase(T.substr(0, 5)) == "CTRL+")
            Mods |= scCtrl, T = T.substr(5);
        else if (UpperCase(T.substr(0, 4)) == "ALT+")
            Mods |= scAlt, T = T.substr(4);
        else
            break;
    }
    for (Word K = 1; K < 0x100; ++K)
        if (!KeyName(K).empty() && SameText(KeyName(K), T)) return static_cast<TShortCut>(K | Mods);
    return 0;
}

AnsiString StripHotkey(const AnsiString& Text) {
    AnsiString R;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '&') {
            if (I + 1 < Text.size() && Text[I + 1] == '&') {
                R += '&';
                ++I;
            }
            continue;
        }
        R += Text[I];
    }
    return R;
}

// ------------------------------------------------------------------ menu item
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    if (FParent) FParent->Remove(this);
    Clear();
    delete FBitmap;
}

void TMenuItem::Published(TPublisher& P) {
    P.Prop("Caption", &TMenuItem::GetCaption, &TMenuItem::SetCaption);
    P.Prop("Checked", &TMenuItem::GetChecked, &TMenuItem::SetChecked).Default(false);
    P.Prop("Enabled", &TMenuItem::GetEnabled, &TMenuItem::SetEnabled).Default(true);
    P.Prop("GroupIndex", &TMenuItem::GetGroupIndex, &TMenuItem::SetGroupIndex).Default(0);
    P.Prop("RadioItem", &TMenuItem::GetRadioItem, &TMenuItem::SetRadioItem).Default(false);
    P.Prop("ShortCut", &TMenuItem::GetShortCut, &TMenuItem::SetShortCut).Default(0);
    P.Prop("Visible", &TMenuItem::GetVisible, &TMenuItem::SetVisible).Default(true);
    P.Prop("ImageIndex", &TMenuItem::GetImageIndex, &TMenuItem::SetImageIndex).Default(-1);
    P.Prop("OnClick", &TMenuItem::GetOnClick, &TMenuItem::SetOnClick);
}

TMenuItem* TMenuItem::GetItem(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) throw EMenuError("Menu index out of range");
    return FItems[static_cast<std::size_t>(Index)];
}

Integer TMenuItem::GetMenuIndex() const {
    return FParent ? FParent->IndexOf(const_cast<TMenuItem*>(this)) : -1;
}

Integer TMenuItem::IndexOf(TMenuItem* Item) const {
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

void TMenuItem::Add(TMenuItem* Item) {
    Insert(GetCount(), Item);
}

void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
    if (!Item) return;
    if (Item->FParent) throw EMenuError("Menu inserted twice");
    if (Index < 0 || Index > GetCount()) throw EMenuError("Menu index out of range");
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

void TMenuItem::Delete(Integer Index) {
    TMenuItem* Item = GetItem(Index);
    FItems.erase(FItems.begin() + Index);
    Item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item) {
    Integer I = IndexOf(Item);
    if (I < 0) throw EMenuError("Sub-menu is not in menu");
    Delete(I);
}

void TMenuItem::Clear() {
    while (!FItems.empty()) {
        TMenuItem* Item = FItems.back();
        FItems.pop_back();
        Item->FParent = nullptr;
        Item->Free();
    }
}

TMenuItem* TMenuItem::Find(const AnsiString& ACaption) const {
    for (TMenuItem* I : FItems)
        if (SameText(StripHotkey(I->FCaption), StripHotkey(ACaption))) return I;
    return nullptr;
}

void TMenuItem::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    if (Value && FRadioItem && FParent)
        for (TMenuItem* I : FParent->FItems)
            if (I != this && I->FRadioItem && I->FGroupIndex == FGroupIndex) I->FChecked = false;
}

TBitmap* TMenuItem::GetBitmap() {
    if (!FBitmap) FBitmap = new TBitmap;
    return FBitmap;
}

void TMenuItem::SetBitmap(TBitmap* Value) {
    GetBitmap()->Assign(Value);
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    if (FAutoCheck) SetChecked(!FChecked || FRadioItem);
    if (OnClick) OnClick(this);
}

// ------------------------------------------------------------------ menus
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {}

TMenu::~TMenu() {
    FItems->Free();
}

namespace {
TMenuItem* FindShortCut(TMenuItem* Item, TShortCut S) {
    for (Integer I = 0; I < Item->GetCount(); ++I) {
        TMenuItem* C = Item->GetItem(I);
        if (C->GetShortCut() == S && S != 0) return C;
        if (TMenuItem* Found = FindShortCut(C, S)) return Found;
    }
    return nullptr;
}
} // namespace

TMenuItem* TMenu::FindItemByShortCut(TShortCut Value) const {
    return FindShortCut(FItems, Value);
}

bool TMenu::IsShortCut(Word Key, TShiftState Shift) {
    TMenuItem* Item = FindItemByShortCut(ShortCut(Key, Shift));
    if (!Item || !Item->GetEnabled() || !Item->GetVisible()) return false;
    Item->Click();
    return true;
}

namespace {
TPopupMenuRunner& Runner() {
    static TPopupMenuRunner R;
    return R;
}
} // namespace

TPopupMenuRunner SetPopupMenuRunner(TPopupMenuRunner R) {
    TPopupMenuRunner Old = std::move(Runner());
    Runner() = std::move(R);
    return Old;
}

void TPopupMenu::Popup(Integer X, Integer Y) {
    if (OnPopup) OnPopup(this);
    TMenuItem* Chosen = Runner() ? Runner()(this, TPoint{X, Y}) : nullptr;
    if (Chosen && Chosen->GetEnabled() && Chosen->GetVisible() && !Chosen->IsLine()) Chosen->Click();
}
