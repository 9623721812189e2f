// A scroll bar drawn entirely by the look-and-feel painter: two arrow
// buttons, a thumb and the two page areas, painted into an off-screen bitmap
// and copied to the window in one step (never erased, so it does not
// flicker). Arrows and page areas repeat while held (first after 400 ms,
// then every 60 ms); the thumb drags within a tolerance zone around the bar
// beyond which it snaps back; every movement is reported by scroll code.
#pragma once

#include "platform/vcl/Controls.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"
#include "ui/foundation/cxScrollTypes.h"

class TcxCanvas;
class TcxLookAndFeel;
class TdxThemeChangedNotificator;

class TcxScrollBar : public TCustomControl {
    K_CLASS(TcxScrollBar, TCustomControl)
public:
    // The repeat timer's intervals and the tracking zone around the bar.
    static constexpr Cardinal FirstRepeatInterval = 400;
    static constexpr Cardinal NextRepeatInterval = 60;
    static constexpr int TrackingZoneAlong = 34;
    static constexpr int TrackingZoneAcross = 136;

    explicit TcxScrollBar(TComponent* AOwner = nullptr);
    ~TcxScrollBar() override;
    static void Published(TPublisher& P);

    // Requires: Min <= Max and PageSize <= Max; otherwise EInvalidOperation
    // "Scrollbar property out of range" and nothing changes. The position
    // is clamped into Min .. Max.
    void SetScrollParams(Integer AMin, Integer AMax, Integer APosition, Integer APageSize,
                         bool ARedraw = true);
    void ApplyScrollCode(TScrollCode ACode);
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    TScrollBarKind GetKind() const { return FKind; }
    void SetKind(TScrollBarKind Value);
    Integer GetMin() const { return FMin; }
    void SetMin(Integer Value) { SetScrollParams(Value, FMax, FPosition, FPageSize); }
    Integer GetMax() const { return FMax; }
    void SetMax(Integer Value) { SetScrollParams(FMin, Value, FPosition, FPageSize); }
    Integer GetPosition() const { return FPosition; }
    void SetPosition(Integer Value) { SetScrollParams(FMin, FMax, Value, FPageSize); }
    Integer GetPageSize() const { return FPageSize; }
    void SetPageSize(Integer Value) { SetScrollParams(FMin, FMax, FPosition, Value); }
    TScrollBarInc GetSmallChange() const { return FSmallChange; }
    void SetSmallChange(TScrollBarInc Value) { FSmallChange = Value; }
    TScrollBarInc GetLargeChange() const { return FLargeChange; }
    void SetLargeChange(TScrollBarInc Value) { FLargeChange = Value; }
    bool GetUnlimitedTracking() const { return FUnlimitedTracking; }
    void SetUnlimitedTracking(bool Value) { FUnlimitedTracking = Value; }
    TcxLookAndFeel* GetLookAndFeel() const { return FLookAndFeel; }
    void SetLookAndFeel(TcxLookAndFeel* Value);
    void SetConstraints(TSizeConstraints* Value) { GetConstraints()->Assign(Value); }
    // Streamed only when the bar has a setting of its own.
    bool IsCtl3DStored() const { return !GetParentCtl3D(); }

    // Geometry and state as last computed (client coordinates).
    TRect GetThumbRect() const { return FThumbRect; }
    TRect GetTopLeftArrowRect() const { return FTopLeftArrowRect; }
    TRect GetBottomRightArrowRect() const { return FBottomRightArrowRect; }
    TRect GetPageUpRect() const { return FPageUpRect; }
    TRect GetPageDownRect() const { return FPageDownRect; }
    TcxScrollBarPart GetPressedPart() const { return FPressedPart; }
    TcxScrollBarPart GetHotPart() const { return FHotPart; }
    Integer GetMinThumbSize() const { return FMinThumbSize; }
    TcxScrollBarPart GetPartAt(TPoint P);
    TcxButtonState GetPartState(TcxScrollBarPart APart);
    bool IsRepeatTimerEnabled() const { return FTimerEnabled; }
    Cardinal GetRepeatInterval() const { return FTimerInterval; }

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    virtual void DoChange();
    virtual void DoScroll(TScrollCode ScrollCode, Integer& ScrollPos);

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& M) override;
    void WMCancelMode(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void CMVisibleChanged(TMessage& M) override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void CMSysColorChange(TMessage& M) override;
    void DestroyWnd() override;

    void CalculateMinThumbSize();
    void CalculateRects();
    void CalculateThumbRect();
    void ScrollForPart(TcxScrollBarPart APart);
    void StopTracking();
    Integer PositionFromThumb();
    void RepeatTimerTick();
    void ThemeChanged();
    bool HasHotTracking();

private:
    void LookAndFeelChanged();
    void SetRepeatTimer(bool AEnabled);
    void UpdatePageRects();
    void SetPositionDirect(Integer Value);
    TPoint CursorClientPos();

    TBitmap* FBitmap;
    TcxCanvas* FBitmapCanvas;
    TcxLookAndFeel* FLookAndFeel;
    TcxScrollBarPart FPressedPart = sbpNone;
    TcxScrollBarPart FHotPart = sbpNone;
    TPoint FDownMousePos{0, 0};
    Integer FSavePosition = 0;
    TPoint FSaveThumbPos{0, 0};
    TRect FThumbRect{}, FTopLeftArrowRect{}, FBottomRightArrowRect{}, FPageUpRect{}, FPageDownRect{};
    TScrollBarKind FKind = sbHorizontal;
    Integer FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0;
    TScrollBarInc FSmallChange = 1, FLargeChange = 1;
    Integer FMinThumbSize = 8;
    // The repeat timer is a timer of the bar's own window.
    bool FTimerEnabled = false;
    Cardinal FTimerInterval = FirstRepeatInterval;
    TdxThemeChangedNotificator* FThemeChangedNotificator;
    bool FUnlimitedTracking = false;
};
