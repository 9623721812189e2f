// The base of the program's windowed push buttons: a drop-down menu shown
// after a click, a hot-track font swapped into Font while the mouse is over
// the button, "|" as a line break in captions, and buttons of a form that
// keep one size.
#pragma once

#include "support/JvControlUtils.h"
#include "support/JvExStdCtrls.h"

class TPopupMenu;

class TJvCustomButton : public TJvExButton {
    K_CLASS(TJvCustomButton, TJvExButton)
public:
    explicit TJvCustomButton(TComponent* AOwner = nullptr);
    ~TJvCustomButton() override;

    // The button's click, then the drop-down menu under the button.
    void Click() override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void WndProc(TMessage& Message) override;

    TPopupMenu* GetDropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* Value);
    bool GetHotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value) { FHotTrack = Value; }
    TFont* GetHotTrackFont() const { return FHotTrackFont; }
    void SetHotTrackFont(TFont* Value);
    TJvTrackFontOptions GetHotTrackFontOptions() const { return FHotTrackFontOptions; }
    void SetHotTrackFontOptions(TJvTrackFontOptions Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool GetForceSameSize() const { return FForceSameSize; }
    void SetForceSameSize(bool Value) { FForceSameSize = Value; }
    const TContextPopupEvent& GetOnDropDownMenu() const { return FOnDropDownMenu; }
    void SetOnDropDownMenu(const TContextPopupEvent& Value) { FOnDropDownMenu = Value; }
    bool GetDropArrow() const { return FDropArrow; }
    void SetDropArrow(bool Value);

    // The caption as drawn: with WordWrap every "|" becomes a line feed.
    AnsiString DrawnCaption() {
        AnsiString Text = GetCaption();
        CaptionForDrawing(Text);
        return Text;
    }

protected:
    // Pops the drop-down menu up at the screen point; false without a menu.
    virtual bool ShowDropDownMenu(int X, int Y);
    virtual void DrawDropArrow(TCanvas* Canvas, const TRect& ArrowRect);
    virtual void CaptionForDrawing(AnsiString& Text);

    void CreateParams(TCreateParams& Params) override;
    void HandleFontChange() override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TPopupMenu* FDropDownMenu = nullptr;
    bool FHotTrack = false;
    TFont* FHotTrackFont = nullptr;
    TFont* FFontSave = nullptr;
    bool FWordWrap = true;
    bool FForceSameSize = false;
    TJvTrackFontOptions FHotTrackFontOptions = DefaultTrackFontOptions;
    TContextPopupEvent FOnDropDownMenu;
    bool FDropArrow = false;
};
