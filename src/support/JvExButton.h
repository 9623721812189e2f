// The extension base of the program's windowed push buttons: mouse-over
// state, mouse enter/leave and parent-colour events, a per-control hint
// colour, and the component messages the buttons react to turned into
// overridable operations. Each operation's default passes its message on to
// the standard button handling (TButton's window procedure).
#pragma once

#include "platform/vcl/StdCtrls.h"

class TJvExButton : public TButton {
    K_CLASS(TJvExButton, TButton)
public:
    explicit TJvExButton(TComponent* AOwner = nullptr);

    TColor GetHintColor() const { return FHintColor; }
    void SetHintColor(TColor Value) { FHintColor = Value; }
    bool GetMouseOver() const { return FMouseOver; }
    const TNotifyEvent& GetOnMouseEnter() const { return FOnMouseEnter; }
    void SetOnMouseEnter(const TNotifyEvent& Value) { FOnMouseEnter = Value; }
    const TNotifyEvent& GetOnMouseLeave() const { return FOnMouseLeave; }
    void SetOnMouseLeave(const TNotifyEvent& Value) { FOnMouseLeave = Value; }
    const TNotifyEvent& GetOnParentColorChange() const { return FOnParentColorChange; }
    void SetOnParentColorChange(const TNotifyEvent& Value) { FOnParentColorChange = Value; }

    void WndProc(TMessage& Message) override;
    // Pass a message to the standard handling and return its result.
    LRESULT PerformInherited(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);

protected:
    virtual void HandleTextChange();
    virtual void HandleEnabledChange();
    virtual void HandleFontChange();
    virtual void ParentColorChanged();
    virtual void MouseEnter(TControl* AControl);
    virtual void MouseLeave(TControl* AControl);

private:
    TColor FHintColor;
    bool FMouseOver = false;
    TNotifyEvent FOnMouseEnter, FOnMouseLeave, FOnParentColorChange;
};
