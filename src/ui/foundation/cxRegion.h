// A region handle with its lifetime: the clip regions and repaint regions
// of the controls.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/win/WinDefs.h"

enum TcxRegionCombineMode { rcmCopy, rcmUnion, rcmDifference, rcmIntersection };

// The system's combine mode of a region combine mode.
int cxRegionCombineModeToRgn(TcxRegionCombineMode Mode);

class TcxRegion : public TObject {
    K_CLASS(TcxRegion, TObject)
public:
    // Takes ownership of AHandle.
    explicit TcxRegion(HRGN AHandle);
    static TcxRegion* CreateFromHandle(HRGN AHandle) { return new TcxRegion(AHandle); }
    static TcxRegion* CreateFromRect(const TRect& R);
    static TcxRegion* CreateFromBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
    static TcxRegion* CreateEmpty() { return CreateFromBounds(0, 0, 0, 0); }
    ~TcxRegion() override;

    HRGN GetHandle() const { return FHandle; }
    bool IsRegionEmpty() const;
    TRect GetBoundsRect() const;
    // rcmCopy makes this region a copy of ARegion; the other modes combine
    // ARegion into this one. ARegion is freed when AFreeRegion.
    void Combine(TcxRegion* ARegion, TcxRegionCombineMode AOperation, bool AFreeRegion = true);
    void Offset(Integer DX, Integer DY);

private:
    void FreeHandle();
    HRGN FHandle;
};
