// A borderless, stay-on-top form for drop-downs: it sizes itself to its
// children and places itself beside an anchor rectangle of its owner,
// flipping to the side with more room inside the monitor's work area. It
// closes when it loses activation or the application does.
#pragma once

#include "platform/vcl/Forms.h"
#include "ui/foundation/cxCanvas.h"

enum TcxPopupHorzAlign { phaLeft, phaCenter, phaRight };
enum TcxPopupVertAlign { pvaTop, pvaCenter, pvaBottom };
enum TcxPopupFrameKind { pfkNone, pfkSingle, pfkRaised, pfkFrame3D };
enum TcxPopupDirectionKind { pdkHorizontal, pdkVertical };

class TcxPopupWindow : public TForm {
    K_CLASS(TcxPopupWindow, TForm)
public:
    explicit TcxPopupWindow(TComponent* AOwner = nullptr);
    ~TcxPopupWindow() override;

    virtual void CalculatePosition(TPoint& Pos);
    virtual void CalculateSize();
    // Sides as TcxBorder: left 0, top 1, right 2, bottom 3.
    virtual Integer GetBorderWidth(TcxBorder Side);
    virtual Integer GetFrameWidth(TcxBorder Side);
    virtual void InitPopup();
    virtual void DrawFrame();
    virtual void ClosePopup();
    virtual void Popup();
    virtual void VisibleChanged() {}

    Integer GetHorzBordersWidth() { return GetBorderWidth(bLeft) + GetBorderWidth(bRight); }

    bool GetAutoFit() const { return FAutoFit; }
    void SetAutoFit(bool Value) { FAutoFit = Value; }
    TcxPopupHorzAlign GetHorzAlign() const { return FHorzAlign; }
    void SetHorzAlign(TcxPopupHorzAlign Value) { FHorzAlign = Value; }
    TcxPopupVertAlign GetVertAlign() const { return FVertAlign; }
    void SetVertAlign(TcxPopupVertAlign Value) { FVertAlign = Value; }
    Integer GetFrameSpacing() const { return FFrameSpacing; }
    void SetFrameSpacing(Integer Value) { FFrameSpacing = Value; }
    TcxPopupFrameKind GetFrameStyle() const { return FFrameStyle; }
    void SetFrameStyle(TcxPopupFrameKind Value);
    TcxPopupDirectionKind GetPopupDirection() const { return FPopupDirection; }
    void SetPopupDirection(TcxPopupDirectionKind Value) { FPopupDirection = Value; }
    TColor GetOutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor Value) { FOutlineColor = Value; }
    TRect GetAnchorBounds() const { return FAnchorBounds; }
    void SetAnchorBounds(const TRect& Value) { FAnchorBounds = Value; }
    TControl* GetAnchorParent() const { return FAnchorParent; }
    void SetAnchorParent(TControl* Value) { FAnchorParent = Value; }
    TcxCanvas* GetcxCanvas() const { return FcxCanvas; }
    HWND GetPrevActiveWindow() const { return FPrevActiveWindow; }

protected:
    void Paint() override;
    void Deactivate() override;
    void Dispatch(TMessage& M) override;
    void CMVisibleChanged(TMessage& M) override;
    virtual void WMActivateApp(TMessage& M);
    void MoveChildrenBack();

private:
    bool FAutoFit = true;
    TcxPopupHorzAlign FHorzAlign = phaLeft;
    TcxPopupVertAlign FVertAlign = pvaBottom;
    Integer FFrameSpacing = 0;
    TcxPopupFrameKind FFrameStyle = pfkNone;
    TcxCanvas* FcxCanvas;
    TcxPopupDirectionKind FPopupDirection = pdkVertical;
    TColor FOutlineColor = clWindowText;
    TRect FAnchorBounds{};
    TControl* FAnchorParent = nullptr;
    HWND FPrevActiveWindow = nullptr;
};

// The work area of the monitor nearest to P (the desktop's when the
// monitor functions are not available).
TRect GetMonitorWorkArea(TPoint P);
