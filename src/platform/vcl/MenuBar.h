// A form's menu bar: the visible top-level items of its main menu across
// the top, each its caption with the accelerator underlined. A click on an
// item, or Alt with its accelerator letter, opens the item's drop-down below
// it (the pop-up windows and keys of Menus.h, where Left and Right move on
// to the neighbouring item's drop-down); an item without sub-items is
// clicked at once. The item whose drop-down is open shows highlighted. The
// chosen item's Click runs after the menu has closed.
#pragma once

#include "platform/vcl/Controls.h"

#include <vector>

class TMainMenu;
class TMenuItem;

class TMenuBar : public TCustomControl {
    K_CLASS(TMenuBar, TCustomControl)
public:
    explicit TMenuBar(TComponent* AOwner = nullptr);
    ~TMenuBar() override;

    TMainMenu* GetMenu() const { return FMenu; }
    // The menu is watched: freeing it empties the bar.
    void SetMenu(TMainMenu* Value);

    // The visible top-level items, left to right, and their places in
    // client coordinates.
    Integer ItemCount() const { return Integer(Items().size()); }
    TMenuItem* Item(Integer Index) const;
    TRect ItemRect(Integer Index) const;
    // The item under a client point, -1 for none.
    Integer ItemAt(Integer X, Integer Y) const;
    // Opens the item's drop-down (or clicks an item without sub-items).
    void OpenItem(Integer Index);
    // Alt with the accelerator letter of an enabled top-level item opens
    // it; true when the key was taken.
    bool IsAcceleratorKey(Word Key, TShiftState Shift);
    // The item whose drop-down is open, -1 for none.
    Integer GetOpenIndex() const { return FOpenIndex; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::vector<TMenuItem*> Items() const;
    void RunItem(Integer Index);
    // The height the font needs.
    Integer BarHeight() const;
    TMainMenu* FMenu = nullptr;
    Integer FOpenIndex = -1;
    // Set false when the bar is freed while OpenItem runs an item's click
    // (a click may close and free the form).
    bool* FAlive = nullptr;
};
