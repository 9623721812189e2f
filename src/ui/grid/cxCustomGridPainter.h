// The painter of a view: paints the cells the view info holds and fills
// the rest of the client bounds with the background, through a region of
// what no cell painted.
#pragma once

#include "ui/grid/cxCustomGridView.h"

class TcxCanvas;
class TcxRegion;

class TcxCustomGridPainter : public TcxGridViewHandler {
    K_CLASS(TcxCustomGridPainter, TcxGridViewHandler)
public:
    explicit TcxCustomGridPainter(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
    ~TcxCustomGridPainter() override;

    virtual void DrawBackground();
    virtual void AfterPaint();
    virtual void BeforePaint();
    virtual void PaintContent() {}
    virtual void DrawFocusRect(const TRect& R, bool ASkipWhenUnfocused);

    TcxCanvas* GetCanvas() const;
    void ExcludeFromBackground(const TRect& R);
    void Paint();
    void InvalidateView();
    void InvalidateViewRect(const TRect& R);
    TcxRegion* GetBackgroundRegion() const { return FBackgroundRegion; }

private:
    TcxRegion* FBackgroundRegion = nullptr;
    TcxRegion* FSavedClipRegion = nullptr;
};
