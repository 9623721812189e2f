// The extension base of the program's push buttons: the graphic controls'
// additions (JvExControls.h) on a button, plus window-level operations
// (bounds, dialog codes, focus, erasing the background, printing) and the
// optional highlight frame drawn around the button when it has the focus or
// the mouse.
#pragma once

#include "platform/vcl/StdCtrls.h"
#include "support/JvExControls.h"

class TCanvas;

enum TJvDlgCode { dcWantAllKeys, dcWantArrows, dcWantChars, dcButton, dcHasSetSel, dcWantTab, dcKeepNative };
using TJvDlgCodes = TSet<TJvDlgCode, 7>;

// The six WM_GETDLGCODE bits and the flags that stand for them; other bits
// are dropped one way, dcKeepNative has no bit.
TJvDlgCodes DlgCodesFromBits(LRESULT Bits);
LRESULT DlgCodesToBits(TJvDlgCodes Codes);

class TJvExButton : public TButton {
    K_CLASS(TJvExButton, TButton)
public:
    explicit TJvExButton(TComponent* AOwner = nullptr);

    TJvAboutInfo GetAboutJv() const { return JvAbout; }
    void SetAboutJv(TJvAboutInfo) {}

    TColor GetHintColor() const { return FHintColor; }
    void SetHintColor(TColor Value) { FHintColor = Value; }
    bool GetMouseOver() const { return FMouseOver; }
    THintWindowClass GetHintWindowClass() const { return FHintWindowClass; }
    void SetHintWindowClass(THintWindowClass Value) { FHintWindowClass = Value; }
    const TNotifyEvent& GetOnMouseEnter() const { return FOnMouseEnter; }
    void SetOnMouseEnter(const TNotifyEvent& Value) { FOnMouseEnter = Value; }
    const TNotifyEvent& GetOnMouseLeave() const { return FOnMouseLeave; }
    void SetOnMouseLeave(const TNotifyEvent& Value) { FOnMouseLeave = Value; }
    const TNotifyEvent& GetOnParentColorChange() const { return FOnParentColorChange; }
    void SetOnParentColorChange(const TNotifyEvent& Value) { FOnParentColorChange = Value; }
    bool GetDotNetHighlighting() const { return FDotNetHighlighting; }
    void SetDotNetHighlighting(bool Value) { FDotNetHighlighting = Value; }

    void WndProc(TMessage& Message) override;

    // Pass a message to the button's standard handling and return its result.
    LRESULT PerformInherited(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    LRESULT PerformInheritedWithControl(UINT Msg, WPARAM WParam, TControl* Control);
    LRESULT PerformInheritedWithStruct(UINT Msg, WPARAM WParam, void* Struct);

    static void Published(TPublisher& P);

protected:
    template <class T> friend bool JvDispatchExtension(T& C, TMessage& Message);
    virtual void HandleTextChange();
    virtual bool HandleSpecialKey(Word Key, TShiftState Shift, const WideString& KeyText);
    virtual bool HandleHitTest(Integer X, Integer Y);
    virtual void BoundsChanged() {}
    virtual void GetDlgCode(TJvDlgCodes& Codes) { (void)Codes; }
    virtual void FocusSet(HWND PrevWnd);
    virtual void FocusKilled(HWND NextWnd);
    virtual bool DoEraseBackground(TCanvas* Canvas, LPARAM Param);
    virtual void FocusChanged(TWinControl* AControl);
    virtual void HandleVisibleChange();
    virtual void HandleEnabledChange();
    virtual void HandleColorChange();
    virtual void HandleFontChange();
    virtual void HandleParentFontChange();
    virtual void ParentColorChanged();
    virtual void HandleParentShowHintChange();
    virtual bool HandleHintShow(THintInfo& HintInfo);
    virtual void MouseEnter(TControl* AControl);
    virtual void MouseLeave(TControl* AControl);
    virtual void CursorChanged();
    virtual void ShowingChanged();
    virtual void ShowHintChanged();
    virtual void ControlsListChanging(TControl* Control, bool Inserting);
    virtual void ControlsListChanged(TControl* Control, bool Inserting);

private:
    // The button's own window-level messages (after the shared routing).
    void RouteWindowMessage(TMessage& Message);
    void DrawHighlight(bool Leaving);
    void EraseBackground(TMessage& Message);

    TColor FHintColor;
    bool FMouseOver = false;
    THintWindowClass FHintWindowClass = nullptr;
    TNotifyEvent FOnMouseEnter, FOnMouseLeave, FOnParentColorChange;
    bool FDotNetHighlighting = false;
};
