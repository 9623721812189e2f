/*
 * Fits window sizes and positions to a work area by clamping, size first, since the room left for
 * the position depends on it. The bounds functions work on the outer window; the client functions
 * take the form's current frame off both limits and then use the same extent clamp. Where the
 * limits conflict, the minimum size wins over the work area.
 */
#include "platform/vcl/StoredBounds.h"

#include "platform/vcl/Forms.h"
#include "platform/win/SysColors.h"

#include <algorithm>

Integer FitStoredExtent(Integer Value, Integer MinSize, Integer MaxSize) {
    // A work area smaller than the minimum still shows the whole window.
    MaxSize = std::max(MaxSize, MinSize);
    return std::clamp(Value, MinSize, MaxSize);
}

TRect FitStoredBounds(Integer Left, Integer Top, Integer Width, Integer Height, Integer MinWidth,
                      Integer MinHeight, const TRect& Area) {
    const Integer W = FitStoredExtent(Width, MinWidth, Area.Right - Area.Left);
    const Integer H = FitStoredExtent(Height, MinHeight, Area.Bottom - Area.Top);
    // In an area 0..1920, a window 400 wide stored at Left 1800 moves to 1520. One wider than the
    // area starts at Area.Left, as the inner max keeps the upper limit from passing below it.
    const Integer X = std::clamp(Left, Area.Left, std::max(Area.Left, Area.Right - W));
    const Integer Y = std::clamp(Top, Area.Top, std::max(Area.Top, Area.Bottom - H));
    return TRect{X, Y, X + W, Y + H};
}

namespace {

TRect WorkArea() {
    return Screen != nullptr ? Screen->GetWorkAreaRect()
                             : TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

} // namespace

TRect FitStoredBounds(Integer Left, Integer Top, Integer Width, Integer Height, Integer MinWidth,
                      Integer MinHeight) {
    return FitStoredBounds(Left, Top, Width, Height, MinWidth, MinHeight, WorkArea());
}

Integer FitStoredClientWidth(TCustomForm* Form, Integer Value, Integer Default, Integer MinSize) {
    if (Value < MinSize) Value = Default;
    const TRect Area = WorkArea();
    const Integer Frame = Form->GetWidth() - Form->GetClientWidth();
    const Integer MinWindow = Form->GetConstraints() != nullptr ? Form->GetConstraints()->GetMinWidth() : 0;
    // A minimum width of 300 with a frame of 16 leaves a client minimum of 284; without
    // constraints it is 1.
    const Integer Min = std::max(1, MinWindow - Frame);
    return FitStoredExtent(Value, Min, Area.Right - Area.Left - Frame);
}

Integer FitStoredClientHeight(TCustomForm* Form, Integer Value, Integer Default, Integer MinSize) {
    if (Value < MinSize) Value = Default;
    const TRect Area = WorkArea();
    const Integer Frame = Form->GetHeight() - Form->GetClientHeight();
    const Integer MinWindow = Form->GetConstraints() != nullptr ? Form->GetConstraints()->GetMinHeight() : 0;
    const Integer Min = std::max(1, MinWindow - Frame);
    return FitStoredExtent(Value, Min, Area.Bottom - Area.Top - Frame);
}
