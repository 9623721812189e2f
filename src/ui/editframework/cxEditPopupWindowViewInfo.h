// The frame of an editor's popup window: border, client edge, shadow and
// the system panel with its size grip and close button; laid out and
// painted here for every drop-down editor.
#pragma once

#include "ui/editframework/cxEditStyle.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxLookAndFeel.h"

class TcxCanvas;

// Corners of the size grip.
enum TcxPopupSizeGripCorner { sgcTopLeft, sgcTopRight, sgcBottomLeft, sgcBottomRight };
// States of the close button.
constexpr int cxPopupCloseButtonNormal = 1, cxPopupCloseButtonHot = 2, cxPopupCloseButtonPressed = 3;

class TcxCustomEditPopupWindowViewInfo : public TcxContainerViewInfo {
    K_CLASS(TcxCustomEditPopupWindowViewInfo, TcxContainerViewInfo)
public:
    TcxCustomEditPopupWindowViewInfo() = default;
    void Paint(TcxCanvas* ACanvas) override;
    virtual void Calculate();
    virtual void DrawPopupBorder(TcxCanvas* ACanvas, TRect& R);
    virtual void GetBorderExtent(TRect& R);
    virtual void GetClientExtent(TRect& R) { GetBorderExtent(R); }
    virtual int GetSysPanelHeight();
    // Whether a press at P starts sizing (outside the content).
    virtual bool IsSizingPlace(TPoint P);

    TcxEditPopupBorderStyle PopupBorderStyle = epbsDefault;
    bool ClientEdge = true;
    TRect CloseButtonRect{};
    int CloseButtonState = cxPopupCloseButtonNormal;
    int CloseButtonNativeState = 0;
    // The edit style's wish for a close button on the system panel.
    bool CloseButton = false;
    TcxLookAndFeelKind LookAndFeelKind = lfUltraFlat;
    bool Sizeable = false;
    TcxPopupSizeGripCorner SizeGripCorner = sgcBottomRight;
    int MinSysPanelHeight = 0;
    TRect SizeGripRect{};
    // Where no sizing starts: the content.
    TRect SizingRegionBounds{};
    // Width of the sizing strips along the edges.
    int SizingOffset = 0;
    bool SysPanelStyle = false;
};

int GetPopupWindowBorderWidth(TcxCustomEditPopupWindowViewInfo* AViewInfo, bool AWithClientEdge);
int GetPopupClientEdgeWidth(TcxCustomEditPopupWindowViewInfo* AViewInfo);
int GetPopupSysPanelHeight(TcxCustomEditPopupWindowViewInfo* AViewInfo);
void GetPopupWindowBorderExtent(TcxCustomEditPopupWindowViewInfo* AViewInfo, TRect& R);
void CalculatePopupWindowViewInfo(TcxCustomEditPopupWindowViewInfo* AViewInfo);
void DrawPopupWindowFrame(TcxCanvas* ACanvas, TcxCustomEditPopupWindowViewInfo* AViewInfo);
void DrawPopupWindowBorder(TcxCanvas* ACanvas, TcxCustomEditPopupWindowViewInfo* AViewInfo, TRect& R);
// The popup edit's own popup: a thicker raised 3D frame.
void DrawPopupEditPopupBorder(TcxCanvas* ACanvas, TcxCustomEditPopupWindowViewInfo* AViewInfo, TRect& R);
void DrawPopupCloseButton(TcxCanvas* ACanvas, TcxCustomEditPopupWindowViewInfo* AViewInfo);
void DrawSizeGrip(TcxCanvas* ACanvas, const TRect& R, TcxPopupSizeGripCorner ACorner, bool ATransparent,
                  bool ANativeStyle);
// The window region of a popup with a classic shadow: the window and the
// same rectangle moved 3 pixels right and down, less the strip over the
// owner editor when the grip is at the top (the popup opens below it).
// AWindowRect is in screen coordinates, AOwnerRect the owner's screen rectangle.
void DrawPopupWindowShadow(HWND AWindow, const TRect& AWindowRect, bool AShadow, bool ANativeStyle,
                           TcxPopupSizeGripCorner ACorner, const TRect& AOwnerRect);
