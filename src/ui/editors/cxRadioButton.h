// The radio button: the platform's radio button created owner-drawn, so
// that the library draws its glyph (through the look-and-feel painter) and
// caption, with hot and pressed states from the mouse and a popup menu of
// the library's kinds.
#pragma once

#include "platform/vcl/StdCtrls.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxMouseTracking.h"

// The classic glyph's size, measured from the system's radio mask.
extern TSize RadioGlyphSize;
// Measures RadioGlyphSize the first time it is needed, by a button or a
// group drawn without any.
void MeasureRadioGlyphOnce();
TSize MeasureRadioGlyph();

// Caption flags: left, centred vertically, accelerator shown, then word
// break and no clipping, or a single line.
constexpr int cxRadioCaptionFlags = 0x221, cxRadioWordWrapFlags = 0x480, cxRadioSingleLineFlags = 0x40;

class TcxRadioButton : public TRadioButton, public IcxMouseTrackingCaller {
    K_CLASS(TcxRadioButton, TRadioButton)
public:
    explicit TcxRadioButton(TComponent* AOwner = nullptr);
    ~TcxRadioButton() override;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    // The caption margins of the table by look and alignment.
    virtual void AdjustCaptionRect(TRect& R, bool AThemed);
    virtual bool IsInplaceButton() { return false; }
    virtual void LookAndFeelChanged() { Invalidate(); }
    virtual void UpdateButtonState(TMouseButton AButton, bool AHasButton, TShiftState AShift, TPoint P);
    void UpdateButtonStateAtCursor();

    // IcxMouseTrackingCaller
    void MouseLeave() override;

    // The canvas the button paints on (its device context while painting).
    TControlCanvas* GetControlCanvas() const { return FControlCanvas; }
    TcxLookAndFeel* GetLookAndFeel() const { return FLookAndFeel; }
    void SetLookAndFeel(TcxLookAndFeel* Value) { FLookAndFeel->Assign(Value); }
    TComponent* GetPopupMenu() const { return FPopupMenu; }
    // Only a popup menu or a menu source; anything else is nil.
    void SetPopupMenu(TComponent* Value);
    // 0 disabled, 1 hot, 2 normal, 3 pressed.
    Byte GetButtonState() const { return FButtonState; }
    const TRect& GetGlyphRectDrawn() const { return FGlyphRect; }
    void Invalidate() override;
    bool Focused() override;
    // Checks or unchecks without a click.
    void SetCheckedWithoutClick(bool Value);
    // Whether the caption would draw a focus rectangle (focused, a caption).
    bool DrawsFocusRect();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateHandle() override;
    void WndProc(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void DoEnter() override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void PaintButton();
    void DrawButtonCaption(bool AThemed);

    TcxCanvas* FCanvas = nullptr;
    TControlCanvas* FControlCanvas = nullptr;

private:
    void SetButtonState(Byte Value);
    void LookAndFeelChangedHandler(TcxLookAndFeel*, TcxLookAndFeelValues) { LookAndFeelChanged(); }

    TRect FGlyphRect{};
    TcxLookAndFeel* FLookAndFeel = nullptr;
    TComponent* FPopupMenu = nullptr;
    Byte FButtonState = 2;
};
