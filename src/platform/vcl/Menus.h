// Menus: the item tree (TMenuItem), pop-up menus and the main menu, and
// shortcut values with their text. An item may show and run an action
// through a TMenuActionLink; the form's idle pass and a pop-up about to show
// ask the items' actions to update.
//
// Popup(X, Y) runs the menu as a modal choice: the chosen item's Click runs
// after the menu has closed. The layer shows the menu as pop-up windows in
// the classic look and runs a loop of its own until an item is chosen or the
// menu is cancelled: the arrow keys move through the items and open and
// close submenus, Enter chooses, Escape closes a level, an accelerator
// letter chooses its item; the mouse highlights what it passes over, opens
// submenus and chooses on release; a press outside the menu cancels it.
// While the loop waits it sends WM_ENTERIDLE (MSGF_MENU, the deepest menu
// window) to the window that owns the menu. Headless, a menu that finds no
// input after that notice is cancelled, as nothing could answer it.
// A popup runner (SetPopupMenuRunner) replaces the windows and picks the
// item itself.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/StdCtrlsMessages.h"

#include <functional>
#include <vector>

using TShortCut = Word;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+F5", "Del" ...; empty for none.
AnsiString ShortCutToText(TShortCut ShortCut);
TShortCut TextToShortCut(const AnsiString& Text);
// The caption without its '&' accelerator marks ("&&" stays one '&').
AnsiString StripHotkey(const AnsiString& Text);

K_EXCEPTION(EMenuError, Exception);

// The idle notice's code of a menu loop.
constexpr WPARAM MSGF_MENU = 2;

enum TMenuAutoFlag { maAutomatic, maManual, maParent };
using TMenuItemAutoFlag = TMenuAutoFlag;
using TMenuMeasureItemEvent =
    TMethodPtr<void(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height)>;
using TMenuDrawItemEvent = TMethodPtr<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    TMethodPtr<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;

class TMenuItem : public TComponent {
    K_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner = nullptr);
    ~TMenuItem() override;
    static void Published(TPublisher& P);

    // Runs OnClick (when enabled); a radio item in a group is checked first
    // when AutoCheck is set. An item linked to an action whose OnClick is not
    // its own executes the action instead (the action does its own checking).
    virtual void Click();

    // The action the item shows and runs; the item follows its caption,
    // checked, enabled, hint, image index, shortcut, visible and OnExecute
    // while its own values still equal the action's. Freeing the action
    // unlinks the item.
    TBasicAction* GetAction() const;
    void SetAction(TBasicAction* Value);
    TMenuActionLink* GetActionLink() const { return FActionLink; }
    // Asks the item's action to update itself; InitiateActions does it for
    // every item below this one (the idle pass of a form uses it).
    virtual void InitiateAction();
    void InitiateActions();

    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TMenuItem* GetItem(Integer Index) const;
    TMenuItem* GetParent() const { return FParent; }
    Integer GetMenuIndex() const;
    void Add(TMenuItem* Item);
    void Insert(Integer Index, TMenuItem* Item);
    void Delete(Integer Index);
    void Remove(TMenuItem* Item);
    // Frees every sub-item.
    void Clear();
    Integer IndexOf(TMenuItem* Item) const;
    TMenuItem* Find(const AnsiString& ACaption) const;
    bool IsLine() const { return FCaption == "-"; }

    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& V) { FCaption = V; }
    bool GetChecked() const { return FChecked; }
    // Checking a radio item unchecks the others of its group.
    void SetChecked(bool Value);
    bool GetRadioItem() const { return FRadioItem; }
    void SetRadioItem(bool V) { FRadioItem = V; }
    Byte GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte V) { FGroupIndex = V; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool V) { FEnabled = V; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool V) { FVisible = V; }
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool V) { FDefault = V; }
    bool GetAutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool V) { FAutoCheck = V; }
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut V) { FShortCut = V; }
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer V) { FImageIndex = V; }
    TBitmap* GetBitmap();
    void SetBitmap(TBitmap* Value);
    bool HasBitmap() const { return FBitmap && !FBitmap->GetEmpty(); }
    const AnsiString& GetHint() const { return FHint; }
    void SetHint(const AnsiString& V) { FHint = V; }
    TNotifyEvent GetOnClick() const { return OnClick; }
    void SetOnClick(const TNotifyEvent& V) { OnClick = V; }

    // The accelerator character of the caption (upper case), 0 if none.
    char GetHotkey() const;
    // The menu the item belongs to (through its parents); null if none.
    class TMenu* GetParentMenu() const;

    TNotifyEvent OnClick;
    // For a menu whose OwnerDraw is set: the size of the item (preset to
    // the size it would have) and its drawing; OnAdvancedDrawItem is used
    // when assigned, else OnDrawItem, else the item draws itself.
    TMenuMeasureItemEvent OnMeasureItem;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Takes the action's values; with CheckDefaults (while loading) only
    // where the item still has its default.
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    virtual TBasicActionLinkClass GetActionLinkClass();

private:
    friend class TMenu;
    void DoActionChange(TObject* Sender);
    TMenuActionLink* FActionLink = nullptr;
    TMenuItem* FParent = nullptr;
    class TMenu* FMenu = nullptr; // set on a menu's root item
    std::vector<TMenuItem*> FItems;
    AnsiString FCaption;
    AnsiString FHint;
    bool FChecked = false;
    bool FRadioItem = false;
    Byte FGroupIndex = 0;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    bool FAutoCheck = false;
    TShortCut FShortCut = 0;
    Integer FImageIndex = -1;
    TBitmap* FBitmap = nullptr;
};

// The link between a menu item and its action: a property follows the
// action while the item's value still equals the action's.
class TMenuActionLink : public TActionLink {
    K_CLASS(TMenuActionLink, TActionLink)
public:
    explicit TMenuActionLink(TObject* AClient);
    void AssignClient(TObject* AClient) override;
    TMenuItem* GetClient() const { return FClient; }

    bool IsAutoCheckLinked();
    bool IsCaptionLinked() override;
    bool IsCheckedLinked() override;
    bool IsEnabledLinked() override;
    bool IsHintLinked() override;
    bool IsImageIndexLinked() override;
    bool IsShortCutLinked() override;
    bool IsVisibleLinked() override;
    bool IsOnExecuteLinked() override;
    void SetAutoCheck(bool Value) override;
    void SetCaption(const AnsiString& Value) override;
    void SetChecked(bool Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const AnsiString& Value) override;
    void SetImageIndex(Integer Value) override;
    void SetShortCut(TShortCut Value) override;
    void SetVisible(bool Value) override;
    void SetOnExecute(const TNotifyEvent& Value) override;

protected:
    TMenuItem* FClient = nullptr;
};

// Asks the actions of every item of every menu Root owns to update.
void InitiateMenuActions(TComponent* Root);

enum TPopupAlignment { paLeft, paRight, paCenter };

class TMenu : public TComponent {
    K_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* AOwner = nullptr);
    ~TMenu() override;
    TMenuItem* GetItems() const { return FItems; }
    // The item with that shortcut, searched depth first; null if none.
    TMenuItem* FindItemByShortCut(TShortCut Value) const;
    // Clicks the enabled item with the shortcut of the key; true when found.
    bool IsShortCut(Word Key, TShiftState Shift);
    TComponent* GetImages() const { return FImages; }
    void SetImages(TComponent* Value);
    bool GetOwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool V) { FOwnerDraw = V; }
    // Stored settings of the menu bar's automatic accelerators and
    // separator clean-up; the layer's menus keep captions as given.
    TMenuAutoFlag GetAutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag V) { FAutoHotkeys = V; }
    TMenuAutoFlag GetAutoLineReduction() const { return FAutoLineReduction; }
    void SetAutoLineReduction(TMenuAutoFlag V) { FAutoLineReduction = V; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TMenuItem* FItems;
    TComponent* FImages = nullptr;
    bool FOwnerDraw = false;
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
    TMenuAutoFlag FAutoLineReduction = maAutomatic;
};

class TMainMenu : public TMenu {
    K_CLASS(TMainMenu, TMenu)
public:
    using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
    K_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* AOwner = nullptr) : TMenu(AOwner) {}
    // Shows the menu at the screen point; OnPopup runs first.
    virtual void Popup(Integer X, Integer Y);
    bool GetAutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool V) { FAutoPopup = V; }
    TComponent* GetPopupComponent() const { return FPopupComponent; }
    // The component is watched: freeing it clears the reference.
    void SetPopupComponent(TComponent* V);
    TPopupAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment V) { FAlignment = V; }
    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FAutoPopup = true;
    TComponent* FPopupComponent = nullptr;
    TPopupAlignment FAlignment = paLeft;
};

// Chooses the item of a shown pop-up menu (null: none) instead of the
// menu's windows. Returns the runner installed before.
using TPopupMenuRunner = std::function<TMenuItem*(TPopupMenu* Menu, TPoint At)>;
TPopupMenuRunner SetPopupMenuRunner(TPopupMenuRunner Runner);

// The font menus are drawn in.
void AssignMenuFont(TFont* Font);

// While a menu runs: the screen rectangle of a shown item (empty when the
// item is not on screen), and the window of the deepest open level.
TRect PopupItemRect(TMenuItem* Item);
HWND PopupMenuWindow();
// Runs a menu item tree as a pop-up at a screen point and returns the item
// chosen (null when cancelled) without clicking it; Owner receives the idle
// notices. TPopupMenu::Popup uses it. With BarStep (a menu bar's drop-down),
// Left on the first level and Right where no submenu opens cancel the menu
// and leave -1 or 1 there (else 0).
TMenuItem* TrackMenuItems(TMenuItem* Items, TPoint At, TPopupAlignment Alignment, HWND Owner,
                          int* BarStep = nullptr);
