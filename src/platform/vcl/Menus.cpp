/*
 * Holds the menu model and the code that runs a menu on screen. Items form a tree under a hidden
 * root that belongs to a TMenu; an item may follow an action through its action link, which passes
 * on changes only for properties that still agree. TPopupMenu::Popup brings the items up to date,
 * lets an installed runner or TrackMenuItems pick one, and clicks it once tracking has returned.
 * Tracking is modal: TMenuTracker keeps a stack of pop-up windows and takes messages itself until
 * an item is chosen or the menu is cancelled. ActiveTracker allows one such run at a time and is
 * how the window procedure finds it.
 */
#include "platform/vcl/Menus.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/WinDefs.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>
#include <memory>

// ------------------------------------------------------------------ shortcuts
TShortCut ShortCut(Word Key, TShiftState Shift) {
    // The key must fit the low byte, which is where ShortCutToKey reads it back; a larger code
    // gives 0, meaning no shortcut.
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
// An empty result means the key has no name. ShortCutToText and TextToShortCut both rely on that
// to reject a key.
AnsiString KeyName(Word Key) {
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return AnsiString(1, static_cast<char>(Key));
    // Covers F1 to F24: VK_F1 + 11 gives "F12".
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
    // Without a key name the modifiers are dropped too, so a text such as "Ctrl+" on its own does
    // not arise.
    if (Name.empty()) return "";
    AnsiString R;
    // The order is fixed whatever order the modifiers were given in: S with Ctrl and Shift reads
    // "Shift+Ctrl+S".
    if (S & scShift) R += "Shift+";
    if (S & scCtrl) R += "Ctrl+";
    if (S & scAlt) R += "Alt+";
    return R + Name;
}

// Peels modifier prefixes off the front in any order and letter case, then looks up what is left
// as a key name. For "ctrl+shift+f5" the loop collects scCtrl and scShift, and the remaining "f5"
// matches the name of VK_F1 + 4. Text that names no key gives 0, even after valid prefixes.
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
    // Tries each code against KeyName, so the names are kept in one place and both directions
    // agree. Code 0 is left out because 0 stands for no shortcut.
    for (Word K = 1; K < 0x100; ++K)
        if (!KeyName(K).empty() && SameText(KeyName(K), T)) return static_cast<TShortCut>(K | Mods);
    return 0;
}

// Gives the caption as it appears on screen: "&File" becomes "File" and "Black && White" becomes
// "Black & White". A single ampersand at the very end is dropped.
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

// The link goes first, with the field cleared before Free so that nothing called meanwhile finds a
// half-destroyed link. The item then leaves its parent's list, which would otherwise keep a
// dangling pointer, and frees its own sub-items.
TMenuItem::~TMenuItem() {
    if (TMenuActionLink* L = FActionLink) {
        FActionLink = nullptr;
        L->Free();
    }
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
    P.Prop("Default", &TMenuItem::GetDefault, &TMenuItem::SetDefault).Default(false);
    P.Prop("AutoCheck", &TMenuItem::GetAutoCheck, &TMenuItem::SetAutoCheck).Default(false);
    P.Prop("Hint", &TMenuItem::GetHint, &TMenuItem::SetHint);
    P.Prop("OnClick", &TMenuItem::GetOnClick, &TMenuItem::SetOnClick);
}

// The index counts hidden items and separators too; out of range throws, so callers need no null
// test.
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

// Null is ignored, and an index equal to the count appends, which is how Add uses it. An item that
// has a parent must be taken out of it first. The checks come before the list is touched, so a
// throw leaves both items as they were.
void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
    if (!Item) return;
    if (Item->FParent) throw EMenuError("Menu inserted twice");
    if (Index < 0 || Index > GetCount()) throw EMenuError("Menu index out of range");
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

// Only detaches the item; it is not freed, so the caller has to keep or free it. GetItem throws on
// a bad index before anything is erased.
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

// Unlike Delete, this frees the sub-items. Each one is taken off the list and loses its parent
// before Free, because its destructor would otherwise call Remove on this item, which throws for
// an item no longer listed. The list is read afresh each round, so it may change during a Free.
void TMenuItem::Clear() {
    while (!FItems.empty()) {
        TMenuItem* Item = FItems.back();
        FItems.pop_back();
        Item->FParent = nullptr;
        Item->Free();
    }
}

// Looks at direct sub-items only and ignores ampersands and letter case, so "open" finds "&Open".
// The first match wins.
TMenuItem* TMenuItem::Find(const AnsiString& ACaption) const {
    for (TMenuItem* I : FItems)
        if (SameText(StripHotkey(I->FCaption), StripHotkey(ACaption))) return I;
    return nullptr;
}

void TMenuItem::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    // Checking a radio item clears the other radio items of the same GroupIndex under the same
    // parent. Their FChecked is written directly, so the clearing does not spread further.
    // Unchecking one leaves the group with none checked.
    if (Value && FRadioItem && FParent)
        for (TMenuItem* I : FParent->FItems)
            if (I != this && I->FRadioItem && I->FGroupIndex == FGroupIndex) I->FChecked = false;
}

// Creates the bitmap on first use, so merely asking for it makes one; the painting code asks
// HasBitmap first. The item owns it and deletes it in the destructor.
TBitmap* TMenuItem::GetBitmap() {
    if (!FBitmap) FBitmap = new TBitmap;
    return FBitmap;
}

void TMenuItem::SetBitmap(TBitmap* Value) {
    GetBitmap()->Assign(Value);
}

// Returns the upper-case letter after the first single ampersand, or 0 if there is none. A doubled
// one is a literal and is skipped as a pair: "Save && E&xit" gives 'X'. The loop stops one short
// of the end, so an ampersand in last place has no letter to read.
char TMenuItem::GetHotkey() const {
    for (std::size_t I = 0; I + 1 < FCaption.size(); ++I)
        if (FCaption[I] == '&') {
            if (FCaption[I + 1] != '&')
                return static_cast<char>(std::toupper(static_cast<unsigned char>(FCaption[I + 1])));
            ++I;
        }
    return 0;
}

// Climbs to the root, the item that carries the link to its menu. A tree outside any menu has no
// such root, so ImagesOf and OwnerDrawn test the result for null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* I = this;
    while (I->FParent)
        I = I->FParent;
    return I->FMenu;
}

// A disabled item ignores the click. When the item applies AutoCheck itself, a plain item toggles,
// while a radio item ends up checked either way, since !FChecked || FRadioItem is true for it even
// if it was on. This happens before the handler, which therefore sees the new state.
void TMenuItem::Click() {
    if (!FEnabled) return;
    // An AutoCheck that follows a full action is the action's to apply.
    if (FAutoCheck && !(FActionLink && FActionLink->IsAutoCheckLinked())) SetChecked(!FChecked || FRadioItem);
    // A handler of its own (not the action's) wins; else the action runs
    // through the link; without an action OnClick runs. The handler runs
    // from a copy: it may free the item.
    TBasicAction* A = GetAction();
    TNotifyEvent Handler = OnClick;
    if (Handler && A && !(Handler == A->GetOnExecute()))
        Handler(this);
    else if (FActionLink && !IsDesigning())
        FActionLink->Execute(this);
    else if (Handler)
        Handler(this);
}

// --- actions
TBasicAction* TMenuItem::GetAction() const {
    return FActionLink ? FActionLink->GetAction() : nullptr;
}

TBasicActionLinkClass TMenuItem::GetActionLinkClass() {
    return TMenuActionLink::ClassRef();
}

// Null drops the link. Otherwise the link is created with the first action and reused for later
// ones, then the item takes over the action's properties.
void TMenuItem::SetAction(TBasicAction* Value) {
    if (!Value) {
        if (TMenuActionLink* L = FActionLink) {
            FActionLink = nullptr;
            L->Free();
        }
        return;
    }
    if (!FActionLink) {
        TBasicActionLink* L = GetActionLinkClass()->Create(this);
        FActionLink = dynamic_cast<TMenuActionLink*>(L);
        // A link class that is not a TMenuActionLink cannot serve a menu item: the object is freed
        // here, before the error is raised, so it does not leak.
        if (!FActionLink) {
            if (L) L->Free();
            RaiseInvalidCast();
        }
    }
    FActionLink->SetAction(Value);
    FActionLink->OnChange = TNotifyEvent(this, &TMenuItem::DoActionChange);
    // While the action is still loading, the item keeps what it has already been given and takes
    // only what is at its default.
    ActionChange(Value, Value->IsLoading());
    // Makes Notification hear of the action's end, so that the link is dropped with it.
    Value->FreeNotification(this);
}

void TMenuItem::DoActionChange(TObject* Sender) {
    // Ignores a change reported by anything but the item's present action.
    if (Sender == GetAction()) ActionChange(Sender, false);
}

// Copies the action's properties to the item. With CheckDefaults set, a property is copied only
// while the item's own value is still the default: an item captioned "Open" keeps that text, an
// empty caption takes the action's, and an item already disabled or hidden stays so. An action
// that is not a TCustomAction has no such properties and changes nothing.
void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (!A) return;
    if (!CheckDefaults || !FAutoCheck) SetAutoCheck(A->GetAutoCheck());
    if (!CheckDefaults || FCaption.empty()) SetCaption(A->GetCaption());
    if (!CheckDefaults || !FChecked) SetChecked(A->GetChecked());
    if (!CheckDefaults || FEnabled) SetEnabled(A->GetEnabled());
    if (!CheckDefaults || FHint.empty()) SetHint(A->GetHint());
    if (!CheckDefaults || FImageIndex == -1) SetImageIndex(A->GetImageIndex());
    if (!CheckDefaults || FShortCut == scNone) SetShortCut(A->GetShortCut());
    if (!CheckDefaults || FVisible) SetVisible(A->GetVisible());
    if (!CheckDefaults || !OnClick) OnClick = A->GetOnExecute();
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && FActionLink && AComponent == GetAction()) SetAction(nullptr);
}

void TMenuItem::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

void TMenuItem::InitiateActions() {
    // A copy: an update may add or remove items; a removed one is skipped.
    std::vector<TMenuItem*> Items = FItems;
    for (TMenuItem* I : Items) {
        if (IndexOf(I) < 0) continue;
        I->InitiateAction();
        // The item's own update may have removed or freed it, so the list is asked again, by
        // pointer value alone, before going down into it.
        if (IndexOf(I) >= 0) I->InitiateActions();
    }
}

void InitiateMenuActions(TComponent* Root) {
    if (!Root) return;
    // Indexed afresh each time: an update may free components of Root. This
    // runs on every idle pass over every component of a form, most of them
    // no menu: the class chain rules those out at the cost of a few pointer
    // steps, where a failing dynamic_cast compares type names all the way up.
    const TClass MenuClass = TMenu::ClassRef();
    for (Integer I = 0; I < Root->GetComponentCount(); ++I) {
        TComponent* C = Root->GetComponent(I);
        // The class test has just proved the type, so the static cast holds.
        if (C->InheritsFrom(MenuClass)) static_cast<TMenu*>(C)->GetItems()->InitiateActions();
    }
}

// --- action link
TMenuActionLink::TMenuActionLink(TObject* AClient) : TActionLink(AClient) {
    // Repeated here because a virtual call made while the base constructor runs does not reach
    // this class, and FClient would stay unset.
    TMenuActionLink::AssignClient(AClient);
}

void TMenuActionLink::AssignClient(TObject* AClient) {
    FClient = As<TMenuItem>(AClient);
}

namespace {
// Null for an action that is not a TCustomAction; the callers test for a full action before using
// the result.
TCustomAction* FullMenuAction(TBasicAction* A) {
    return dynamic_cast<TCustomAction*>(A);
}
} // namespace

// A property counts as linked while item and action hold the same value. Changing the item's own
// value breaks the link for that property, and the action's later changes then pass it by.
bool TMenuActionLink::IsAutoCheckLinked() {
    return IsFullAction() && FClient && FClient->GetAutoCheck() == FullMenuAction(FAction)->GetAutoCheck();
}
// The base test comes first, and the && chain stops there if it fails, before the action is read
// as a full one.
bool TMenuActionLink::IsCaptionLinked() {
    return TActionLink::IsCaptionLinked() && FClient &&
           FClient->GetCaption() == FullMenuAction(FAction)->GetCaption();
}
bool TMenuActionLink::IsCheckedLinked() {
    return TActionLink::IsCheckedLinked() && FClient &&
           FClient->GetChecked() == FullMenuAction(FAction)->GetChecked();
}
bool TMenuActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && FClient &&
           FClient->GetEnabled() == FullMenuAction(FAction)->GetEnabled();
}
bool TMenuActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && FClient && FClient->GetHint() == FullMenuAction(FAction)->GetHint();
}
bool TMenuActionLink::IsImageIndexLinked() {
    return TActionLink::IsImageIndexLinked() && FClient &&
           FClient->GetImageIndex() == FullMenuAction(FAction)->GetImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
    return TActionLink::IsShortCutLinked() && FClient &&
           FClient->GetShortCut() == FullMenuAction(FAction)->GetShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && FClient &&
           FClient->GetVisible() == FullMenuAction(FAction)->GetVisible();
}
// Compares handlers, which a basic action has too, so no cast is needed.
bool TMenuActionLink::IsOnExecuteLinked() {
    return TActionLink::IsOnExecuteLinked() && FClient && FAction &&
           FClient->OnClick == FAction->GetOnExecute();
}
// The setters below pass a new value on only where the link still holds. The test compares with
// the action's current value, so a setter must run while the action still reports the old one:
// with both captions "Open", a change to "Load" gets through only if the action does not yet say
// "Load".
void TMenuActionLink::SetAutoCheck(bool Value) {
    if (IsAutoCheckLinked()) FClient->SetAutoCheck(Value);
}
void TMenuActionLink::SetCaption(const AnsiString& Value) {
    if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TMenuActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) FClient->SetChecked(Value);
}
void TMenuActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TMenuActionLink::SetHint(const AnsiString& Value) {
    if (IsHintLinked()) FClient->SetHint(Value);
}
void TMenuActionLink::SetImageIndex(Integer Value) {
    if (IsImageIndexLinked()) FClient->SetImageIndex(Value);
}
void TMenuActionLink::SetShortCut(TShortCut Value) {
    if (IsShortCutLinked()) FClient->SetShortCut(Value);
}
void TMenuActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TMenuActionLink::SetOnExecute(const TNotifyEvent& Value) {
    if (IsOnExecuteLinked()) FClient->OnClick = Value;
}

// ------------------------------------------------------------------ menus
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {
    // The root has no parent and no owner and is not shown itself. Its pointer back to the menu is
    // what GetParentMenu finds at the top of the tree.
    FItems->FMenu = this;
}

void TMenu::SetImages(TComponent* Value) {
    FImages = Value;
    // Asks to be told when the images are freed; Notification then clears the pointer.
    if (Value) Value->FreeNotification(this);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

TMenu::~TMenu() {
    // Freeing the root frees the whole tree, as each item's destructor clears its sub-items.
    FItems->Free();
}

namespace {
// Searches depth first, an item before its sub-items, so the first in menu order wins. 0 means no
// shortcut and matches nothing; without that test a search for 0 would return the first item that
// has none.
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

// Returns true when the key was used up. Only the first item with the shortcut is considered: if
// it is disabled or hidden, the search does not go on to a later one.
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

// Hands back the previous runner so that the caller can restore it. An empty runner brings back
// the built-in tracking.
TPopupMenuRunner SetPopupMenuRunner(TPopupMenuRunner R) {
    TPopupMenuRunner Old = std::move(Runner());
    Runner() = std::move(R);
    return Old;
}

void TPopupMenu::SetPopupComponent(TComponent* V) {
    FPopupComponent = V;
    if (V) V->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::Popup(Integer X, Integer Y) {
    // The handler runs first because it may add, remove or change items; their actions are updated
    // after that, and only then is the menu laid out.
    if (OnPopup) OnPopup(this);
    // The items show what their actions say now.
    GetItems()->InitiateActions();
    TMenuItem* Chosen = nullptr;
    if (Runner()) {
        Chosen = Runner()(this, TPoint{X, Y});
    } else {
        HWND Owner = nullptr;
        if (auto* C = dynamic_cast<TControl*>(FPopupComponent))
            if (TCustomForm* F = GetParentForm(C))
                if (F->HandleAllocated()) Owner = F->GetHandle();
        // Without a form window to report to, the application's window becomes the owner, if there
        // is an application.
        if (!Owner && Application) Owner = Application->GetHandle();
        Chosen = TrackMenuItems(GetItems(), TPoint{X, Y}, FAlignment, Owner);
    }
    // Tested again because the item's state may have changed while the menu was up, and a runner
    // may return an item that cannot be clicked.
    if (Chosen && Chosen->GetEnabled() && Chosen->GetVisible() && !Chosen->IsLine()) Chosen->Click();
}

// ------------------------------------------------------------------ pop-up windows
//
// Each open level of a running menu is a pop-up window: a raised edge, then
// the items stacked from the top. An item's row: the glyph column (check
// mark, radio bullet, bitmap), the caption, the shortcut text right-aligned
// in a column of its own, and the arrow of a submenu.
void AssignMenuFont(TFont* Font) {
    Font->SetName("MS Sans Serif");
    Font->SetHeight(-11);
    Font->SetStyle({});
    Font->SetColor(clMenuText);
}

namespace {

// Width of the raised edge around the rows, and also how far a submenu overlaps its parent level.
constexpr int MenuBorder = 3;
constexpr int SeparatorHeight = 9;
constexpr int GlyphColumn = 20; // wider when the menu's images are wider
constexpr int ShortCutGap = 16;
constexpr int ArrowColumn = 16;
constexpr const char* MenuWindowClass = "KeldroPopupMenu";

// One row of an open level. The item belongs to the menu tree, not to the box.
struct TItemBox {
    TMenuItem* Item;
    TRect Rect; // client coordinates of the level's window
};

// One open window of the menu. Boxes holds the visible items only, so Selected is an index into
// Boxes, not the item's place in its parent, and -1 means no highlight. The window's user data
// points at this object, so it must keep its address for as long as the window lives.
struct TMenuLevel {
    TMenuItem* Parent = nullptr;
    HWND Wnd = nullptr;
    std::vector<TItemBox> Boxes;
    int Selected = -1;
    int Glyph = GlyphColumn;
    int TextLeft = 0;
    int ShortCutRight = 0;
    // Layout leaves just the size here, with the corner at 0,0; Open then moves it to its final
    // place.
    TRect Bounds{}; // screen
};

// Separators count as well, so an item whose one visible sub-item is a separator still acts as a
// submenu.
bool HasVisibleItems(TMenuItem* Item) {
    for (Integer I = 0; I < Item->GetCount(); ++I)
        if (Item->GetItem(I)->GetVisible()) return true;
    return false;
}

TCustomImageList* ImagesOf(TMenuItem* Item) {
    TMenu* M = Item->GetParentMenu();
    return M ? dynamic_cast<TCustomImageList*>(M->GetImages()) : nullptr;
}

bool OwnerDrawn(TMenuItem* Item) {
    TMenu* M = Item->GetParentMenu();
    return M && M->GetOwnerDraw();
}

// Sets every attribute afresh for each item, because the canvas is shared by the rows and a
// default item's bold, or a font changed by an owner-draw handler, would carry over to the next.
void UseMenuFont(TCanvas& C, TMenuItem* Item) {
    TFont* F = C.GetFont();
    AssignMenuFont(F);
    F->SetStyle(Item && Item->GetDefault() ? TFontStyles{fsBold} : TFontStyles{});
    F->SetColor(clMenuText);
}

// Runs one menu from opening to closing. FLevels is a stack: level 0 is the menu itself, and each
// further level is the submenu of an item in the level before it. Choose and Cancel close nothing;
// they set the result and FDone, and Run closes the windows when its loop sees the flag.
class TMenuTracker {
public:
    TMenuTracker(HWND Owner) : FOwner(Owner) {}
    // Closes windows left open when an exception leaves Run early.
    ~TMenuTracker() { CloseAbove(-1); }

    TMenuItem* Run(TMenuItem* Items, TPoint At, TPopupAlignment Alignment);
    TRect ItemRect(TMenuItem* Item) const;
    HWND DeepestWindow() const { return FLevels.empty() ? nullptr : FLevels.back()->Wnd; }
    void Paint(TMenuLevel& L);
    void CancelTracking() { Cancel(); }

private:
    void Open(TMenuItem* Parent, TPoint At, TPopupAlignment Alignment, const TMenuLevel* From);
    void Layout(TMenuLevel& L);
    void PaintItem(TMenuLevel& L, TCanvas& C, int Index);
    void CloseAbove(int Level);
    void Select(int Level, int Index);
    void OpenSubmenu(int Level, bool SelectFirst);
    // The test for a submenu that can open now; a disabled parent stays shut.
    bool CanOpen(const TItemBox& B) const {
        return B.Item->GetEnabled() && !B.Item->IsLine() && HasVisibleItems(B.Item);
    }
    void Choose(TMenuItem* Item) {
        FChosen = Item;
        FDone = true;
    }
    void Cancel() {
        FChosen = nullptr;
        FDone = true;
    }
    int HitLevel(TPoint P) const;
    int HitBox(int Level, TPoint P) const;
    void MouseMove(TPoint P);
    void MouseDown(TPoint P);
    void MouseUp(TPoint P);
    void KeyDown(WORD Vk);
    void Step(int Direction);
    void InvalidateBox(TMenuLevel& L, int Index);

    HWND FOwner;
    // Held by pointer, so a level stays where it is when the vector grows. Window user data and
    // references to a level depend on that.
    std::vector<std::unique_ptr<TMenuLevel>> FLevels;
    TMenuItem* FChosen = nullptr;
    bool FDone = false;

public:
    // A menu bar's drop-down: Left on the first level and Right where
    // nothing opens end the menu asking for the neighbouring one.
    int* BarStep = nullptr;
};

// Set by TrackMenuItems for the length of one run. The window procedure has no other way to reach
// the tracker.
TMenuTracker* ActiveTracker = nullptr;

LRESULT MenuWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Null until Open has stored the level and again once CloseAbove has cleared it, so messages
    // sent during creation and destruction go to the default handling.
    auto* L = reinterpret_cast<TMenuLevel*>(GetWindowLongPtr(Wnd, GWLP_USERDATA));
    switch (Msg) {
    case WM_PAINT:
        if (L && ActiveTracker) {
            ActiveTracker->Paint(*L);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        // Reports the background as done: Paint fills the whole window, and a separate erase would
        // flicker.
        return 1;
    case WM_MOUSEACTIVATE:
        // A click must not activate the menu window, because Run cancels the menu when the active
        // window changes.
        return MA_NOACTIVATE;
    case WM_ACTIVATEAPP:
        // Another program took the focus: the menu closes with no choice.
        if (!WParam && ActiveTracker) ActiveTracker->CancelTracking();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

void RegisterMenuClass() {
    WNDCLASSA C{};
    // Open calls this for each window; the class is registered only if it is not there yet.
    if (GetClassInfoA(nullptr, MenuWindowClass, &C)) return;
    C.style = CS_SAVEBITS;
    C.lpfnWndProc = MenuWndProc;
    C.lpszClassName = MenuWindowClass;
    RegisterClassA(&C);
}

// Works in two passes: the first measures each visible item and finds the widest caption, shortcut
// and owner-drawn row; the second stacks the rows at one common width. It uses a memory DC because
// the window does not exist until its size is known.
void TMenuTracker::Layout(TMenuLevel& L) {
    HDC DC = CreateCompatibleDC(nullptr);
    TCanvas C;
    C.SetHandle(DC);
    bool Owner = OwnerDrawn(L.Parent);
    TCustomImageList* Images = ImagesOf(L.Parent);
    // The 6 extra pixels leave 3 on each side of an image, room for the frame of a checked one.
    // Images 16 wide give a column of 22.
    L.Glyph = Images ? std::max(GlyphColumn, Images->GetWidth() + 6) : GlyphColumn;
    int CaptionW = 0, ShortCutW = 0, OwnerW = 0;
    struct TSize2 {
        int W, H;
    };
    std::vector<TSize2> Sizes;
    std::vector<TMenuItem*> Shown;
    for (Integer I = 0; I < L.Parent->GetCount(); ++I) {
        TMenuItem* Item = L.Parent->GetItem(I);
        if (!Item->GetVisible()) continue;
        Shown.push_back(Item);
        // Set before measuring, since a default item is bold and so wider.
        UseMenuFont(C, Item);
        int W = 0, H = SeparatorHeight;
        if (!Item->IsLine()) {
            W = C.TextWidth(StripHotkey(Item->GetCaption()));
            H = std::max(C.TextHeight("Wg") + 6, 18);
            if (Item->HasBitmap()) H = std::max(H, Item->GetBitmap()->GetHeight() + 4);
            if (Images) H = std::max(H, Images->GetHeight() + 4);
            CaptionW = std::max(CaptionW, W);
            if (Item->GetShortCut())
                ShortCutW = std::max(ShortCutW, C.TextWidth(ShortCutToText(Item->GetShortCut())));
        }
        // The handler starts from the normal size and may change both numbers. Its width covers
        // glyph column, caption and arrow and competes with the common width below; its height is
        // kept to at least 1.
        if (Owner && Item->OnMeasureItem) {
            Integer MW = L.Glyph + W + ArrowColumn, MH = H;
            UseMenuFont(C, Item);
            Item->OnMeasureItem(Item, &C, MW, MH);
            OwnerW = std::max<int>(OwnerW, MW);
            H = std::max<int>(MH, 1);
        }
        Sizes.push_back({W, H});
    }
    C.SetHandle(nullptr);
    DeleteDC(DC);
    // The shortcut column and its gap take space only if some item has a shortcut text. Glyph 20,
    // caption 60 and shortcut 40 give 20 + 60 + 16 + 40 + 16 = 152; the text then starts at 23,
    // shortcuts end at 139, and the window is 158 wide.
    int Width = L.Glyph + CaptionW + (ShortCutW ? ShortCutGap + ShortCutW : 0) + ArrowColumn;
    Width = std::max(Width, OwnerW);
    L.TextLeft = MenuBorder + L.Glyph;
    L.ShortCutRight = MenuBorder + Width - ArrowColumn;
    L.Boxes.clear();
    int Y = MenuBorder;
    for (std::size_t I = 0; I < Shown.size(); ++I) {
        L.Boxes.push_back({Shown[I], TRect{MenuBorder, Y, MenuBorder + Width, Y + Sizes[I].H}});
        Y += Sizes[I].H;
    }
    L.Bounds = TRect{0, 0, Width + 2 * MenuBorder, Y + MenuBorder};
}

// Measures a level, finds it a place on the screen and shows it. From is null for the first level,
// which follows the alignment, and is the parent level for a submenu.
void TMenuTracker::Open(TMenuItem* Parent, TPoint At, TPopupAlignment Alignment, const TMenuLevel* From) {
    auto L = std::make_unique<TMenuLevel>();
    L->Parent = Parent;
    Layout(*L);
    int W = L->Bounds.Right, H = L->Bounds.Bottom;
    int SW = GetSystemMetrics(SM_CXSCREEN), SH = GetSystemMetrics(SM_CYSCREEN);
    int X = At.X, Y = At.Y;
    if (!From) {
        if (Alignment == paRight)
            X -= W;
        else if (Alignment == paCenter)
            X -= W / 2;
        // Pushed left to fit: on a screen 800 wide, a menu of 150 asked for at 700 opens at 650.
        if (X + W > SW) X = SW - W;
        // With no room below, the menu goes above the point if it fits there, otherwise up against
        // the bottom edge: height 200 at 500 on a screen of 600 opens at 300.
        if (Y + H > SH) Y = Y - H >= 0 ? Y - H : SH - H;
    } else {
        // Beside the parent level, overlapping its edge; to the left when
        // there is no room on the right.
        if (X + W > SW) X = From->Bounds.Left - W + MenuBorder;
        if (Y + H > SH) Y = SH - H;
    }
    // Comes last, so that a menu larger than the screen still shows its top left corner.
    X = std::max(X, 0);
    Y = std::max(Y, 0);
    L->Bounds = TRect{X, Y, X + W, Y + H};
    RegisterMenuClass();
    L->Wnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, MenuWindowClass, "",
                             WS_POPUP, X, Y, W, H, nullptr, nullptr, nullptr, nullptr);
    // The level is not on the stack yet and is freed by its unique_ptr.
    if (!L->Wnd) throw EMenuError("Menu window could not be created");
    SetWindowLongPtr(L->Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(L.get()));
    // On the stack before it is shown, so that the level is already known when the window first
    // paints.
    FLevels.push_back(std::move(L));
    HWND Wnd = FLevels.back()->Wnd;
    // Shown without activation: the keyboard focus stays where it was, and Run reads the keys from
    // the message queue.
    SetWindowPos(Wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(Wnd);
}

// Keeps levels 0 to Level and closes the deeper ones, last opened first; -1 closes them all.
void TMenuTracker::CloseAbove(int Level) {
    while (static_cast<int>(FLevels.size()) > Level + 1) {
        HWND Wnd = FLevels.back()->Wnd;
        // The window may already have been destroyed from outside; the level is dropped either
        // way.
        if (Wnd && IsWindow(Wnd)) {
            if (GetCapture() == Wnd) ReleaseCapture();
            // Cleared before the window is destroyed, so that messages sent on the way out do not
            // reach a level about to be freed.
            SetWindowLongPtr(Wnd, GWLP_USERDATA, 0);
            DestroyWindow(Wnd);
        }
        FLevels.pop_back();
    }
}

void TMenuTracker::InvalidateBox(TMenuLevel& L, int Index) {
    // An index of -1 is normal here: Select passes it for no highlight.
    if (Index < 0 || Index >= static_cast<int>(L.Boxes.size()) || !L.Wnd) return;
    InvalidateRect(L.Wnd, &L.Boxes[static_cast<std::size_t>(Index)].Rect, FALSE);
}

// Moves the highlight within one level and repaints the two rows concerned at once. A separator
// cannot be highlighted and counts as none. Deeper levels are left alone; closing them is up to
// the caller.
void TMenuTracker::Select(int Level, int Index) {
    TMenuLevel& L = *FLevels[static_cast<std::size_t>(Level)];
    if (Index >= 0 && L.Boxes[static_cast<std::size_t>(Index)].Item->IsLine()) Index = -1;
    if (L.Selected == Index) return;
    InvalidateBox(L, L.Selected);
    L.Selected = Index;
    InvalidateBox(L, Index);
    UpdateWindow(L.Wnd);
}

void TMenuTracker::OpenSubmenu(int Level, bool SelectFirst) {
    TMenuLevel& L = *FLevels[static_cast<std::size_t>(Level)];
    if (L.Selected < 0) return;
    const TItemBox& B = L.Boxes[static_cast<std::size_t>(L.Selected)];
    if (!CanOpen(B)) return;
    if (static_cast<int>(FLevels.size()) > Level + 1 &&
        FLevels[static_cast<std::size_t>(Level) + 1]->Parent == B.Item) {
        // The item's submenu is open already: it stays, and only what was opened from it goes.
        CloseAbove(Level + 1);
    } else {
        CloseAbove(Level);
        // Moved up by the border, so the submenu's first row lines up with the parent's row, and
        // left by the border, so the edges overlap. The references to L and B stay good, since
        // closing above Level keeps this level and adding one does not move it.
        Open(B.Item, TPoint{L.Bounds.Right - MenuBorder, L.Bounds.Top + B.Rect.Top - MenuBorder}, paLeft, &L);
    }
    // Step works on the deepest level, which is now the submenu.
    if (SelectFirst) Step(1);
}

int TMenuTracker::HitLevel(TPoint P) const {
    // Goes from the deepest level outwards, because a submenu lies over its parent where they
    // overlap.
    for (int I = static_cast<int>(FLevels.size()) - 1; I >= 0; --I) {
        const TRect& R = FLevels[static_cast<std::size_t>(I)]->Bounds;
        if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) return I;
    }
    return -1;
}

int TMenuTracker::HitBox(int Level, TPoint P) const {
    const TMenuLevel& L = *FLevels[static_cast<std::size_t>(Level)];
    // The point is in screen coordinates and the boxes are relative to the window.
    int X = P.X - L.Bounds.Left, Y = P.Y - L.Bounds.Top;
    for (std::size_t I = 0; I < L.Boxes.size(); ++I) {
        const TRect& R = L.Boxes[I].Rect;
        if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) return static_cast<int>(I);
    }
    return -1;
}

void TMenuTracker::MouseMove(TPoint P) {
    int Level = HitLevel(P);
    if (Level < 0) {
        // Off the menu: the deepest level lets go of its highlight (a
        // parent keeps the item whose submenu is open).
        Select(static_cast<int>(FLevels.size()) - 1, -1);
        return;
    }
    int Index = HitBox(Level, P);
    // On the border between the edge and the rows nothing changes.
    if (Index < 0) return;
    TMenuLevel& L = *FLevels[static_cast<std::size_t>(Level)];
    const TItemBox& B = L.Boxes[static_cast<std::size_t>(Index)];
    bool ChildOpen = static_cast<int>(FLevels.size()) > Level + 1;
    if (L.Selected == Index &&
        (!ChildOpen || FLevels[static_cast<std::size_t>(Level) + 1]->Parent == B.Item)) {
        if (ChildOpen) {
            // Back on the parent item: the submenu loses its highlight.
            CloseAbove(Level + 1);
            Select(Level + 1, -1);
        }
        return;
    }
    // Another item: its predecessor's submenu closes before the highlight moves, then the new
    // item's own submenu opens at once, with nothing highlighted in it.
    CloseAbove(Level);
    Select(Level, Index);
    if (CanOpen(B)) OpenSubmenu(Level, false);
}

// A press outside closes the menu. Inside it only highlights, as a choice is made when the button
// is released.
void TMenuTracker::MouseDown(TPoint P) {
    if (HitLevel(P) < 0) {
        Cancel();
        return;
    }
    MouseMove(P);
}

void TMenuTracker::MouseUp(TPoint P) {
    int Level = HitLevel(P);
    // A release outside is ignored. The button that opened a menu bar's drop-down is usually
    // released over the bar, and that must not close the menu.
    if (Level < 0) return;
    int Index = HitBox(Level, P);
    if (Index < 0) return;
    TMenuItem* Item = FLevels[static_cast<std::size_t>(Level)]->Boxes[static_cast<std::size_t>(Index)].Item;
    // The menu stays open after a release on a separator, a disabled item or an item with a
    // submenu.
    if (Item->IsLine() || !Item->GetEnabled() || HasVisibleItems(Item)) return;
    Choose(Item);
}

// Moves the highlight on the deepest level, wrapping at the ends and passing over separators.
// Disabled items can be highlighted.
void TMenuTracker::Step(int Direction) {
    int Level = static_cast<int>(FLevels.size()) - 1;
    TMenuLevel& L = *FLevels.back();
    int N = static_cast<int>(L.Boxes.size());
    if (N == 0) return;
    // With no highlight the start lies just outside the list: moving down begins at -1 and reaches
    // 0, moving up begins at N and reaches N - 1.
    int Start = L.Selected >= 0 ? L.Selected : (Direction > 0 ? -1 : N);
    for (int K = 1; K <= N; ++K) {
        int J = ((Start + Direction * K) % N + N) % N;
        if (!L.Boxes[static_cast<std::size_t>(J)].Item->IsLine()) {
            Select(Level, J);
            return;
        }
    }
}

// Keys act on the deepest open level. Left, Right and Escape work one level at a time, and at the
// ends Left and Right may pass to the menu bar.
void TMenuTracker::KeyDown(WORD Vk) {
    int Level = static_cast<int>(FLevels.size()) - 1;
    TMenuLevel& L = *FLevels.back();
    TItemBox* Sel = L.Selected >= 0 ? &L.Boxes[static_cast<std::size_t>(L.Selected)] : nullptr;
    switch (Vk) {
    case VK_DOWN:
        Step(1);
        return;
    case VK_UP:
        Step(-1);
        return;
    case VK_HOME:
        // Clearing the highlight first makes Step start from the end of the list, so a separator
        // in first place is passed over.
        Select(Level, -1);
        Step(1);
        return;
    case VK_END:
        Select(Level, -1);
        Step(-1);
        return;
    case VK_RIGHT:
        // If nothing opens here, a menu bar is asked to move on to its next item; a menu without a
        // bar ignores the key.
        if (Sel && CanOpen(*Sel))
            OpenSubmenu(Level, true);
        else if (BarStep) {
            *BarStep = 1;
            Cancel();
        }
        return;
    case VK_LEFT:
        if (Level > 0)
            CloseAbove(Level - 1);
        else if (BarStep) {
            *BarStep = -1;
            Cancel();
        }
        return;
    case VK_ESCAPE:
        if (Level > 0)
            CloseAbove(Level - 1);
        else
            Cancel();
        return;
    case VK_RETURN:
        if (!Sel) return;
        // On a disabled item Enter does nothing and the menu stays open.
        if (CanOpen(*Sel))
            OpenSubmenu(Level, true);
        else if (Sel->Item->GetEnabled() && !HasVisibleItems(Sel->Item))
            Choose(Sel->Item);
        return;
    case VK_MENU:
    case VK_F10:
        Cancel();
        return;
    default:
        break;
    }
    // Accelerators are letters and digits. GetHotkey gives 0 for an item without one, which
    // therefore cannot match a key that passes here.
    if (!((Vk >= 'A' && Vk <= 'Z') || (Vk >= '0' && Vk <= '9'))) return;
    std::vector<int> Matches;
    for (std::size_t I = 0; I < L.Boxes.size(); ++I)
        if (L.Boxes[I].Item->GetHotkey() == static_cast<char>(Vk)) Matches.push_back(static_cast<int>(I));
    if (Matches.empty()) return;
    // Matches was filled in rising order, as upper_bound needs. With matches 1, 4 and 6, a
    // highlight on 4 moves to 6, on 6 wraps to 1, and none (-1) goes to 1. Nothing is chosen until
    // Enter.
    if (Matches.size() > 1) {
        // Several items share the letter: each press moves to the next.
        auto Next = std::upper_bound(Matches.begin(), Matches.end(), L.Selected);
        Select(Level, Next == Matches.end() ? Matches.front() : *Next);
        return;
    }
    // A single match acts at once: it opens its submenu or is chosen, while a disabled item is
    // merely highlighted.
    Select(Level, Matches.front());
    TItemBox& B = L.Boxes[static_cast<std::size_t>(Matches.front())];
    if (CanOpen(B))
        OpenSubmenu(Level, true);
    else if (B.Item->GetEnabled() && !HasVisibleItems(B.Item))
        Choose(B.Item);
}

void TMenuTracker::Paint(TMenuLevel& L) {
    PAINTSTRUCT PS;
    HDC DC = BeginPaint(L.Wnd, &PS);
    TCanvas C;
    C.SetHandle(DC);
    TRect R{0, 0, L.Bounds.Right - L.Bounds.Left, L.Bounds.Bottom - L.Bounds.Top};
    C.GetBrush()->SetColor(clMenu);
    C.FillRect(R);
    DrawEdge(DC, &R, EDGE_RAISED, BF_RECT);
    // Runs on leaving the function, also when an owner-draw handler throws: BeginPaint needs its
    // EndPaint, and the canvas must let go of the DC before that.
    ScopeGuard Done([&] {
        C.SetHandle(nullptr);
        EndPaint(L.Wnd, &PS);
    });
    for (std::size_t I = 0; I < L.Boxes.size(); ++I)
        PaintItem(L, C, static_cast<int>(I));
}

void TMenuTracker::PaintItem(TMenuLevel& L, TCanvas& C, int Index) {
    const TItemBox& B = L.Boxes[static_cast<std::size_t>(Index)];
    TMenuItem* Item = B.Item;
    TRect R = B.Rect;
    bool Selected = Index == L.Selected;
    bool Enabled = Item->GetEnabled();
    UseMenuFont(C, Item);
    C.GetBrush()->SetStyle(bsSolid);
    C.GetBrush()->SetColor(Selected ? clHighlight : clMenu);
    if (Selected) C.GetFont()->SetColor(clHighlightText);
    // An owner-drawn item gets its background filled and draws the rest itself, including check
    // mark, shortcut, arrow and even a separator's line. OnAdvancedDrawItem wins if both handlers
    // are set.
    if (OwnerDrawn(Item) && (Item->OnAdvancedDrawItem || Item->OnDrawItem)) {
        C.FillRect(R);
        if (Item->OnAdvancedDrawItem) {
            TOwnerDrawState State;
            if (Selected) State.Include(odSelected);
            if (!Enabled) State = State + TOwnerDrawState{odDisabled, odGrayed};
            if (Item->GetChecked()) State.Include(odChecked);
            if (Item->GetDefault()) State.Include(odDefault);
            Item->OnAdvancedDrawItem(Item, &C, R, State);
        } else {
            Item->OnDrawItem(Item, &C, R, Selected);
        }
        return;
    }
    HDC DC = C.GetHandle();
    if (Item->IsLine()) {
        C.GetBrush()->SetColor(clMenu);
        C.FillRect(R);
        // A dark line with a light one below it looks like a groove; with a height of 9 they lie 3
        // and 4 pixels below the top of the row.
        int Y = R.Top + SeparatorHeight / 2 - 1;
        C.GetBrush()->SetColor(clBtnShadow);
        C.FillRect(TRect{R.Left + 1, Y, R.Right - 1, Y + 1});
        C.GetBrush()->SetColor(clBtnHighlight);
        C.FillRect(TRect{R.Left + 1, Y + 1, R.Right - 1, Y + 2});
        return;
    }
    C.FillRect(R);
    TColor Ink = !Enabled ? clBtnShadow : Selected ? clHighlightText : clMenuText;
    // The glyph column: the menu's image of the item, or its own bitmap,
    // framed when checked; else its check mark or bullet.
    int GX = R.Left + 2, GY = (R.Top + R.Bottom) / 2;
    TCustomImageList* Images = ImagesOf(Item);
    // An index outside the image list counts as no image, and the item's own bitmap, if any, is
    // used instead.
    bool HasImage = Images && Item->GetImageIndex() >= 0 && Item->GetImageIndex() < Images->GetCount();
    if (HasImage || Item->HasBitmap()) {
        int IW = HasImage ? Images->GetWidth() : Item->GetBitmap()->GetWidth();
        int IH = HasImage ? Images->GetHeight() : Item->GetBitmap()->GetHeight();
        int BX = R.Left + (L.Glyph - IW) / 2, BY = GY - IH / 2;
        if (Item->GetChecked()) {
            TRect F{BX - 2, BY - 2, BX + IW + 2, BY + IH + 2};
            DrawEdge(C.GetHandle(), &F, BDR_SUNKENOUTER, BF_RECT);
        }
        if (HasImage)
            Images->Draw(&C, BX, BY, Item->GetImageIndex(), Enabled);
        else
            C.Draw(BX, BY, Item->GetBitmap());
    } else if (Item->GetChecked()) {
        C.GetPen()->SetColor(Ink);
        C.GetBrush()->SetColor(Ink);
        int X = GX + 5;
        if (Item->GetRadioItem()) {
            C.Ellipse(X + 1, GY - 3, X + 7, GY + 3);
        } else {
            // A tick three pixels thick: down two, then up four.
            for (int T = 0; T < 3; ++T) {
                C.MoveTo(X, GY - 1 + T);
                C.LineTo(X + 2, GY + 1 + T);
                C.LineTo(X + 7, GY - 4 + T);
            }
        }
        C.GetBrush()->SetColor(Selected ? clHighlight : clMenu);
    }
    DC = C.GetHandle();
    SetBkMode(DC, TRANSPARENT);
    // Caption and shortcut share one rectangle, the first aligned left and the second right;
    // Layout made it wide enough for both.
    TRect T{L.TextLeft, R.Top, L.ShortCutRight, R.Bottom};
    AnsiString Caption = Item->GetCaption();
    AnsiString Short = ShortCutToText(Item->GetShortCut());
    // Without DT_NOPREFIX, DrawTextA underlines the letter after an ampersand, as a caption needs.
    // The shortcut text is drawn with that flag, so it appears as it is.
    UINT Flags = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    auto Text = [&](TColor Color, int DX) {
        SetTextColor(DC, ColorToRGB(Color));
        TRect A{T.Left + DX, T.Top + DX, T.Right + DX, T.Bottom + DX};
        DrawTextA(DC, Caption.c_str(), static_cast<int>(Caption.size()), &A, Flags);
        if (!Short.empty())
            DrawTextA(DC, Short.c_str(), static_cast<int>(Short.size()), &A,
                      DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    };
    // The light copy gives a disabled item its engraved look; on the highlight colour it is left
    // out.
    if (!Enabled && !Selected) Text(clBtnHighlight, 1);
    Text(Ink, 0);
    if (HasVisibleItems(Item)) {
        // The submenu arrow: a small triangle pointing right.
        int AX = R.Right - ArrowColumn / 2 - 2;
        C.GetPen()->SetColor(Ink);
        C.GetBrush()->SetColor(Ink);
        C.Polygon({TPoint{AX, GY - 4}, TPoint{AX + 4, GY}, TPoint{AX, GY + 4}});
    }
}

// Gives screen coordinates, or an empty rectangle for an item in no open level.
TRect TMenuTracker::ItemRect(TMenuItem* Item) const {
    for (const auto& L : FLevels)
        for (const TItemBox& B : L->Boxes)
            if (B.Item == Item)
                return TRect{L->Bounds.Left + B.Rect.Left, L->Bounds.Top + B.Rect.Top,
                             L->Bounds.Left + B.Rect.Right, L->Bounds.Top + B.Rect.Bottom};
    return TRect{};
}

// Two ranges, as mouse messages inside and outside a window's client area are numbered separately.
bool IsMouseMessage(UINT Msg) {
    return (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) ||
           (Msg >= WM_NCMOUSEMOVE && Msg <= WM_NCMBUTTONDBLCLK);
}

// The modal loop. It takes messages from the queue, keeps keys and mouse messages for the menu and
// dispatches the others, so that windows go on painting. It ends on a choice, a cancel, a change
// of the active window or a quit message.
TMenuItem* TMenuTracker::Run(TMenuItem* Items, TPoint At, TPopupAlignment Alignment) {
    Open(Items, At, Alignment, nullptr);
    HWND Captured = FLevels.front()->Wnd;
    // With the capture, mouse messages come here even when the pointer is outside the menu, which
    // is how a press elsewhere is noticed.
    SetCapture(Captured);
    // The menu belongs to the window active when it opened: activation moving
    // anywhere else ends it.
    HWND Active = GetActiveWindow();
    while (!FDone) {
        if (GetActiveWindow() != Active) {
            Cancel();
            break;
        }
        MSG M;
        if (!PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) {
            // The queue is empty: the owner is told that a menu is idle, as the system does for
            // its own menus.
            if (FOwner && IsWindow(FOwner))
                SendMessageA(FOwner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(DeepestWindow()));
            // The owner's handler may have ended the menu or posted messages, so both are checked
            // before the loop goes to sleep. PM_NOREMOVE leaves a message for the next round to
            // take.
            if (FDone) break;
            if (PeekMessageA(&M, nullptr, 0, 0, PM_NOREMOVE)) continue;
            // With a backend that is not native, an empty queue ends the menu instead of waiting
            // for input.
            if (!GetWinBackend()->IsNative()) {
                Cancel();
                break;
            }
            WaitMessage();
            continue;
        }
        if (M.message == WM_QUIT) {
            // The quit belongs to the loop that runs the application.
            PostQuitMessage(static_cast<int>(M.wParam));
            Cancel();
            break;
        }
        // Keys are not dispatched, so the focused window does not react to them as well.
        if (M.message == WM_KEYDOWN || M.message == WM_SYSKEYDOWN) {
            KeyDown(static_cast<WORD>(M.wParam));
            continue;
        }
        if (M.message == WM_KEYUP || M.message == WM_SYSKEYUP || M.message == WM_CHAR ||
            M.message == WM_SYSCHAR)
            continue;
        if (IsMouseMessage(M.message)) {
            TPoint P{GET_X_LPARAM(M.lParam), GET_Y_LPARAM(M.lParam)};
            // These messages carry client coordinates of their window, while the wheel and the
            // non-client ones already use screen coordinates. The window must still exist for the
            // conversion.
            bool Client =
                M.message >= WM_MOUSEFIRST && M.message <= WM_MOUSELAST && M.message != WM_MOUSEWHEEL;
            if (Client && (!M.hwnd || !IsWindow(M.hwnd))) continue;
            if (Client) ClientToScreen(M.hwnd, &P);
            switch (M.message) {
            case WM_MOUSEMOVE:
            case WM_NCMOUSEMOVE:
                MouseMove(P);
                break;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
            case WM_NCLBUTTONDOWN:
            case WM_NCRBUTTONDOWN:
            case WM_NCLBUTTONDBLCLK:
                MouseDown(P);
                break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_NCLBUTTONUP:
            case WM_NCRBUTTONUP:
                MouseUp(P);
                break;
            default:
                break;
            }
            // Mouse messages are swallowed too: the press that closes the menu does not also act
            // on the window under it.
            continue;
        }
        TranslateMessage(&M);
        DispatchMessageA(&M);
    }
    if (GetCapture() == Captured) ReleaseCapture();
    // The windows are gone before the result is returned, so the caller's Click runs with no menu
    // on the screen.
    CloseAbove(-1);
    return FChosen;
}

} // namespace

TMenuItem* TrackMenuItems(TMenuItem* Items, TPoint At, TPopupAlignment Alignment, HWND Owner, int* BarStep) {
    // One menu at a time, as with the system's own menus.
    if (BarStep) *BarStep = 0;
    // A refused call returns null with the step already set to 0, so a menu bar takes it as closed
    // without a choice.
    if (ActiveTracker || !Items || !HasVisibleItems(Items)) return nullptr;
    TMenuTracker Tracker(Owner);
    Tracker.BarStep = BarStep;
    ActiveTracker = &Tracker;
    // Clears the pointer however Run is left, also by an exception. Reset is declared after
    // Tracker and so destroyed before it; ActiveTracker does not outlast the object it points to.
    struct TReset {
        ~TReset() { ActiveTracker = nullptr; }
    } Reset;
    return Tracker.Run(Items, At, Alignment);
}

// An empty rectangle when no menu is running.
TRect PopupItemRect(TMenuItem* Item) {
    return ActiveTracker ? ActiveTracker->ItemRect(Item) : TRect{};
}

// Changes as submenus open and close; null when no menu is running.
HWND PopupMenuWindow() {
    return ActiveTracker ? ActiveTracker->DeepestWindow() : nullptr;
}
