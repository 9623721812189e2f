// The extension base of the program's graphic controls: mouse-over state,
// mouse enter/leave and parent-colour events, a per-control hint colour, and
// the framework's component messages turned into overridable operations.
// Each operation's default passes its message on to the standard handling
// (TControl's window procedure, never the control's own override), with
// WParam 0 and LParam 0 unless the message carries a control, a point or a
// hint-info record (CM_HINTSHOW, where the control's hint colour and hint
// window class are filled in first).
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"

#include <functional>

// The design-time "about" entry: published, never stored, no effect.
enum TJvAboutInfo { JvAbout };
K_ENUM_INFO(TJvAboutInfo, JvAbout)

// The message that asks whether a control refuses subclassing (0xB7D0); no
// control of the program does.
constexpr UINT CM_SUBCLASSREFUSAL = 0xB000 + 2000;

// Shared by the extension bases: the shift state as CM_DIALOGCHAR key data,
// a point as CM_HITTEST's LParam, and the hint colour and window class a
// control with HintColor puts into a hint's record (clNone: the
// application's; clDefault: whatever the parent makes of a copy).
LPARAM JvShiftToKeyData(TShiftState Shift);
LPARAM JvPackHitPoint(Integer X, Integer Y);
void JvResolveHint(TControl* Control, TColor HintColor, THintWindowClass WindowClass, THintInfo& HintInfo);
// A message built from Msg, WParam and LParam (Result 0) handed to WndProc
// (a base class's window procedure); its Result. The record lives on the
// heap, freed however the handling ends.
LRESULT JvPerformWith(const std::function<void(TMessage&)>& WndProc, UINT Msg, WPARAM WParam, LPARAM LParam);

// Routes the component messages both extension bases turn into overridable
// operations; false for every other message.
template <class T> bool JvDispatchExtension(T& C, TMessage& Message) {
    switch (Message.Msg) {
    case CM_DIALOGCHAR: {
        const WideString KeyText(1, static_cast<char16_t>(Message.WParamLo()));
        Message.Result =
            C.HandleSpecialKey(Message.WParamLo(), KeyDataToShiftState(Message.LParam), KeyText) ? 1 : 0;
        return true;
    }
    case CM_FOCUSCHANGED:
        C.FocusChanged(reinterpret_cast<TWinControl*>(Message.LParam));
        return true;
    case CM_PARENTFONTCHANGED:
        C.HandleParentFontChange();
        return true;
    case CM_PARENTCOLORCHANGED:
        C.ParentColorChanged();
        return true;
    case CM_VISIBLECHANGED:
        C.HandleVisibleChange();
        return true;
    case CM_ENABLEDCHANGED:
        C.HandleEnabledChange();
        return true;
    case CM_COLORCHANGED:
        C.HandleColorChange();
        return true;
    case CM_FONTCHANGED:
        C.HandleFontChange();
        return true;
    case CM_TEXTCHANGED:
        C.HandleTextChange();
        return true;
    case CM_PARENTSHOWHINTCHANGED:
        C.HandleParentShowHintChange();
        return true;
    case CM_HITTEST:
        Message.Result =
            C.HandleHitTest(static_cast<SHORT>(Message.LParamLo()), static_cast<SHORT>(Message.LParamHi()))
                ? 1
                : 0;
        return true;
    case CM_MOUSEENTER:
        C.MouseEnter(reinterpret_cast<TControl*>(Message.LParam));
        return true;
    case CM_MOUSELEAVE:
        C.MouseLeave(reinterpret_cast<TControl*>(Message.LParam));
        return true;
    case CM_HINTSHOW:
        // Nothing to fill without a record.
        Message.Result =
            Message.LParam != 0 && C.HandleHintShow(*reinterpret_cast<THintInfo*>(Message.LParam)) ? 1 : 0;
        return true;
    case CM_SUBCLASSREFUSAL:
        Message.Result = 0;
        return true;
    default:
        return false;
    }
}

class TJvExGraphicControl : public TGraphicControl {
    K_CLASS(TJvExGraphicControl, TGraphicControl)
public:
    explicit TJvExGraphicControl(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);

    TJvAboutInfo GetAboutJv() const { return JvAbout; }
    void SetAboutJv(TJvAboutInfo) {}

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
    LRESULT PerformInheritedWithControl(UINT Msg, WPARAM WParam, TControl* Control);
    LRESULT PerformInheritedWithStruct(UINT Msg, WPARAM WParam, void* Struct);

    // Replaces the application's hint window class for this control's hints
    // (null: the application's).
    THintWindowClass GetHintWindowClass() const { return FHintWindowClass; }
    void SetHintWindowClass(THintWindowClass Value) { FHintWindowClass = Value; }

protected:
    template <class T> friend bool JvDispatchExtension(T& C, TMessage& Message);
    virtual void HandleTextChange();
    virtual bool HandleSpecialKey(Word Key, TShiftState Shift, const WideString& KeyText);
    virtual bool HandleHitTest(Integer X, Integer Y);
    virtual void FocusChanged(TWinControl* AControl);
    virtual void HandleVisibleChange();
    virtual void HandleEnabledChange();
    virtual void HandleColorChange();
    virtual void HandleFontChange();
    virtual void HandleParentFontChange();
    virtual void ParentColorChanged();
    virtual void HandleParentShowHintChange();
    // Resolves the hint colour into HintInfo (clNone: the application's;
    // clDefault: whatever the parent makes of a copy), applies the hint
    // window class, then the standard handling; true refuses the hint.
    virtual bool HandleHintShow(THintInfo& HintInfo);
    virtual void MouseEnter(TControl* AControl);
    virtual void MouseLeave(TControl* AControl);
    // The hover state alone, announcing nothing: a control that finds the
    // mouse over it by looking is not entered by it.
    void SetMouseOverState(bool Value) { FMouseOver = Value; }

private:
    TColor FHintColor;
    THintWindowClass FHintWindowClass = nullptr;
    bool FMouseOver = false;
    TNotifyEvent FOnMouseEnter, FOnMouseLeave, FOnParentColorChange;
};
