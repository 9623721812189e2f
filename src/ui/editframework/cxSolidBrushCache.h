// A pool of solid brushes by colour, so that painting thousands of cells
// creates no brush per cell. System colours come straight from the
// system's brushes and never enter the pool; a full pool evicts its
// least-used brush; a palette change empties it.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/vcl/Graphics.h"

#include <vector>

class TcxSystemPaletteChangedNotifier;

class TcxSolidBrushCache : public TObject {
    K_CLASS(TcxSolidBrushCache, TObject)
public:
    explicit TcxSolidBrushCache(int AMaxDepth = 128);
    ~TcxSolidBrushCache() override;

    // The brush belongs to the cache; callers never delete it. An evicted
    // brush stays alive until another MaxDepth brushes were evicted after
    // it, so one paint step can keep using what it was given.
    HBRUSH GetBrush(TColor AColor);
    void Clear();
    virtual void SystemPaletteChanged();

    int GetDepth() const { return static_cast<int>(FBrushColors.size()); }
    int GetMaxDepth() const { return FMaxDepth; }
    // Whether the colour has a pooled brush (tests and diagnostics).
    bool IsCached(TColor AColor) const;

private:
    void PaletteChanged(TObject*) { SystemPaletteChanged(); }
    void Retire(HBRUSH Brush);

    // Sorted ascending by colour; the three vectors run in parallel.
    std::vector<TColor> FBrushColors;
    std::vector<HBRUSH> FBrushes;
    std::vector<Cardinal> FCounts;
    int FMaxDepth;
    // Evicted brushes, oldest first, freed once MaxDepth newer ones follow.
    std::vector<HBRUSH> FRetired;
    TcxSystemPaletteChangedNotifier* FSystemPaletteChangedNotifier;
};

// The shared pool.
TcxSolidBrushCache* SolidBrushCache();
HBRUSH GetSolidBrush(TColor AColor);
