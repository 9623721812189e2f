// The base of the program's windowless buttons: its own hover and pressed
// state, groups (one button of a group down), a drop-down menu, hot tracking
// with a font of its own, and a flat mode in which the parent's background
// shows through. States: up (empty), hover (inside), pressed (inside and
// down), pressed-outside (down only, while the held mouse is dragged off)
// and latched (Down).
#pragma once

#include "support/JvControlUtils.h"
#include "support/JvExControls.h"

class TPopupMenu;

enum TJvButtonMouseStateFlag { bsMouseInside, bsMouseDown };
using TJvButtonMouseState = TSet<TJvButtonMouseStateFlag, 2>;

// Sent to the parent's children when a grouped button goes down or its
// group settings change (WParam: GroupIndex, LParam: the sender).
constexpr UINT CM_JVBUTTONPRESSED = CM_BASE + 0x201;
// Sent to the form's children by a button that keeps its siblings the same
// size (WParam: width low, height high; LParam: the sender).
constexpr UINT CM_FORCESIZE = CM_BASE + 0x208;

// A new 8 x 8 dither bitmap (clBtnFace with white where x and y are both
// even or both odd), for pressed faces; the caller frees it.
TBitmap* CreateDitherPattern();

class TJvCustomGraphicButton : public TJvExGraphicControl {
    K_CLASS(TJvCustomGraphicButton, TJvExGraphicControl)
public:
    explicit TJvCustomGraphicButton(TComponent* AOwner = nullptr);
    void BeforeDestruction() override;

    // With a GroupIndex Down toggles (AllowAllUp) or goes down first, then
    // OnClick or the action runs; a raising handler leaves the button up.
    void Click() override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void WndProc(TMessage& Message) override;

    TJvButtonMouseState GetMouseStates() const { return FStates; }
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    TPopupMenu* GetDropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* Value);
    bool GetDown() const { return FDown; }
    void SetDown(bool Value);
    bool GetForceSameSize() const { return FForceSameSize; }
    void SetForceSameSize(bool Value) { FForceSameSize = Value; }
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    bool GetHotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value) { FHotTrack = Value; }
    TFont* GetHotTrackFont() const { return FHotTrackFont; }
    void SetHotTrackFont(TFont* Value);
    TJvTrackFontOptions GetHotTrackFontOptions() const { return FHotTrackFontOptions; }
    void SetHotTrackFontOptions(TJvTrackFontOptions Value);
    const TContextPopupEvent& GetOnDropDownMenu() const { return FOnDropDownMenu; }
    void SetOnDropDownMenu(const TContextPopupEvent& Value) { FOnDropDownMenu = Value; }
    bool GetDropArrow() const { return FDropArrow; }
    void SetDropArrow(bool Value);
    const TNotifyEvent& GetOnDropDownClose() const { return FOnDropDownClose; }
    void SetOnDropDownClose(const TNotifyEvent& Value) { FOnDropDownClose = Value; }

protected:
    virtual void GroupButtonPressed(TJvCustomGraphicButton* Sender, Integer GroupIndex);
    // Pops the drop-down menu up at the screen point (left button only);
    // false without a menu.
    virtual bool ShowDropDownMenu(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void PaintFace(TCanvas* Canvas);
    virtual void PaintBackground(TCanvas* Canvas);
    virtual bool IsInsideButton(int X, int Y);
    // The parent's area under the button is erased, then the button repaints.
    virtual void RepaintBackground();
    virtual void DrawDropArrow(TCanvas* Canvas, const TRect& ArrowRect);

    void Paint() override;
    bool HandleSpecialKey(Word Key, TShiftState Shift, const WideString& KeyText) override;
    void HandleEnabledChange() override;
    void HandleFontChange() override;
    void HandleTextChange() override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TJvButtonMouseState FStates;

private:
    void SendGroupMessage();

    bool FFlat = false;
    TPopupMenu* FDropDownMenu = nullptr;
    bool FDown = false;
    bool FForceSameSize = false;
    bool FAllowAllUp = false;
    Integer FGroupIndex = 0;
    bool FHotTrack = false;
    TFont* FHotTrackFont = nullptr;
    TJvTrackFontOptions FHotTrackFontOptions = DefaultTrackFontOptions;
    TContextPopupEvent FOnDropDownMenu;
    bool FDropArrow = false;
    TNotifyEvent FOnDropDownClose;
};
