// Menus: the item tree (TMenuItem), pop-up menus and the main menu, and
// shortcut values with their text.
//
// Popup(X, Y) runs the menu as a modal choice: the chosen item's Click runs
// after the menu has closed. How the choice is made is the popup runner's
// business; tests install one (SetPopupMenuRunner) that picks an item.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Controls.h"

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

class TMenu;

class TMenuItem : public TComponent {
    K_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner = nullptr);
    ~TMenuItem() override;
    static void Published(TPublisher& P);

    // Runs OnClick (when enabled); a radio item in a group is checked first
    // when AutoCheck is set.
    virtual void Click();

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
    const AnsiString& GetHint() const { return FHint; }
    void SetHint(const AnsiString& V) { FHint = V; }
    TNotifyEvent GetOnClick() const { return OnClick; }
    void SetOnClick(const TNotifyEvent& V) { OnClick = V; }

    TNotifyEvent OnClick;
    TMethodPtr<void(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height)> OnMeasureItem;
    TMethodPtr<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)> OnDrawItem;

private:
    TMenuItem* FParent = nullptr;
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
    void SetImages(TComponent* Value) { FImages = Value; }
    bool GetOwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool V) { FOwnerDraw = V; }

private:
    TMenuItem* FItems;
    TComponent* FImages = nullptr;
    bool FOwnerDraw = false;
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
    void SetPopupComponent(TComponent* V) { FPopupComponent = V; }
    TPopupAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment V) { FAlignment = V; }
    TNotifyEvent OnPopup;

private:
    bool FAutoPopup = true;
    TComponent* FPopupComponent = nullptr;
    TPopupAlignment FAlignment = paLeft;
};

// Chooses the item of a shown pop-up menu (null: none). Returns the runner
// installed before. Without a runner a pop-up closes without a choice.
using TPopupMenuRunner = std::function<TMenuItem*(TPopupMenu* Menu, TPoint At)>;
TPopupMenuRunner SetPopupMenuRunner(TPopupMenuRunner Runner);
