// Timers and the simple standard controls drawn by the layer: panels,
// bevels, shapes, images and paint boxes.
#pragma once

#include "platform/rtl/AlignmentTypeInfo.h"
#include "platform/vcl/Controls.h"

// A timer on the GUI thread's queue (WM_TIMER of a hidden window). The
// timer may be freed, stopped or changed inside its own OnTimer.
class TTimer : public TComponent {
    K_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* AOwner = nullptr);
    ~TTimer() override;
    static void Published(TPublisher& P);

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Cardinal GetInterval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    TNotifyEvent GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& Value);

protected:
    virtual void Timer();

private:
    static LRESULT TimerWndProc(HWND, UINT, WPARAM, LPARAM);
    void UpdateTimer();
    bool FEnabled = true;
    Cardinal FInterval = 1000;
    TNotifyEvent FOnTimer;
    HWND FWindowHandle = nullptr;
    // Cleared by the destructor so that a timer freed inside OnTimer is not
    // touched after the call.
    bool* FAlive = nullptr;
};

// A container with bevels and a centred caption.
class TCustomPanel : public TCustomControl {
    K_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    TBevelCut GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    TBevelWidth GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(TBevelWidth Value);
    Integer GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(Integer Value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetFullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool Value) { FFullRepaint = Value; }

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void CreateParams(TCreateParams& Params) override;
    void CMTextChanged(TMessage& M) override;

private:
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    TBevelWidth FBevelWidth = 1;
    Integer FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNone;
    TAlignment FAlignment = taCenter;
    bool FFullRepaint = true;
};

class TPanel : public TCustomPanel {
    K_CLASS(TPanel, TCustomPanel)
public:
    using TCustomPanel::TCustomPanel;
};

// Draws a picture: as is, centred or stretched; one that cannot be drawn
// (PictureNotDrawnReason) leaves it blank.
class TImage : public TGraphicControl {
    K_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* AOwner = nullptr);
    ~TImage() override;
    TPicture* GetPicture() const { return FPicture; }
    void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // The rectangle the picture is drawn into.
    TRect DestRect();

protected:
    void Paint() override;

private:
    void PictureChanged(TObject* Sender);
    TPicture* FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FTransparent = false;
};

// A graphic control that leaves its painting to OnPaint.
class TPaintBox : public TGraphicControl {
    K_CLASS(TPaintBox, TGraphicControl)
public:
    explicit TPaintBox(TComponent* AOwner = nullptr);
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

// A bevelled box, frame or line (the classic etched separators).
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
K_ENUM_INFO(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
enum TBevelStyle { bsLowered, bsRaised };
K_ENUM_INFO(TBevelStyle, bsLowered, bsRaised)

class TBevel : public TGraphicControl {
    K_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    TBevelShape GetShape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle GetStyle() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// A geometric shape drawn with its own pen and brush.
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
K_ENUM_INFO(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)

class TShape : public TGraphicControl {
    K_CLASS(TShape, TGraphicControl)
public:
    explicit TShape(TComponent* AOwner = nullptr);
    ~TShape() override;
    static void Published(TPublisher& P);
    TShapeType GetShape() const { return FShape; }
    void SetShape(TShapeType Value);
    TPen* GetPen() const { return FPen; }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TBrush* GetBrush() const { return FBrush; }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
    // The rectangle the outline is drawn in (squares and circles centred).
    TRect ShapeRect() const;

protected:
    void Paint() override;

private:
    void StyleChanged(TObject* Sender);
    TShapeType FShape = stRectangle;
    TPen* FPen;
    TBrush* FBrush;
};
