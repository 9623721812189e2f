// Mouse tracking: controls and buttons that highlight while the mouse is
// over them ask for a 10 ms check of the cursor and hear when it has left.
// All trackers sit in one process-wide list. A tracked control that is
// destroyed ends its trackers; a caller ends its own before it goes.
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/win/DrawDefs.h"

class TControl;

// The object that asked for tracking; told when the mouse has left.
class IcxMouseTrackingCaller : public virtual IInterface {
    K_INTERFACE(IcxMouseTrackingCaller, "{84A4BCBE-E001-4D60-B7A6-75E2B0DCD3E9}")
    virtual void MouseLeave() = 0;
};

// A caller that decides itself whether a client point is still inside.
class IcxMouseTrackingArea : public virtual IInterface {
    K_INTERFACE(IcxMouseTrackingArea, "{27A6AB6B-2A9D-4B8C-8F4E-5A3B9B3A7C21}")
    virtual bool PtInCaller(TPoint P) = 0;
};

constexpr unsigned MouseTrackingInterval = 10;

// Rect is in Control's client coordinates (screen coordinates without a
// control). Nothing happens when the caller is tracked already.
void BeginMouseTracking(TControl* Control, const TRect& Rect, IcxMouseTrackingCaller* Caller);
void EndMouseTracking(IcxMouseTrackingCaller* Caller);
bool IsMouseTracking(IcxMouseTrackingCaller* Caller);
int GetMouseTrackingCount();
// Frees whatever is left (at the end of the program): quietly, since a
// caller that forgot to end is no fault of the user's.
void FinalizeMouseTracking();
