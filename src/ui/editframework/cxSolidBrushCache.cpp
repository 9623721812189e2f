/*
 * Hands out solid brushes by colour, creating each one on first use and counting its later uses.
 * GetBrush finds the colour by binary search in a sorted list whose positions also index the
 * brushes and their counts, so every insertion and removal must touch all three. An evicted brush
 * passes through a queue before it is deleted, and a palette change clears both pool and queue.
 */
#include "ui/editframework/cxSolidBrushCache.h"

#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "ui/foundation/cxSystemPaletteChangedNotifier.h"

#include <algorithm>
#include <memory>

namespace {

// These values carry a system colour index in the low byte: 0xFF00000F is index 15. The cast to
// unsigned makes the range test work on negative TColor values.
bool IsSystemBrushColor(TColor C) {
    const Cardinal U = static_cast<Cardinal>(C);
    return U >= 0xFF000000u && U <= 0xFF00001Eu;
}

} // namespace

TcxSolidBrushCache::TcxSolidBrushCache(int AMaxDepth)
    : FMaxDepth(AMaxDepth), FSystemPaletteChangedNotifier(new TcxSystemPaletteChangedNotifier(true)) {
    FSystemPaletteChangedNotifier->OnPaletteChanged = TNotifyEvent(this, &TcxSolidBrushCache::PaletteChanged);
}

TcxSolidBrushCache::~TcxSolidBrushCache() {
    // Deleted first, so that no palette event can call into a cache being torn down.
    delete FSystemPaletteChangedNotifier;
    Clear();
}

HBRUSH TcxSolidBrushCache::GetBrush(TColor AColor) {
    if (IsSystemBrushColor(AColor)) return GetSysColorBrush(static_cast<Cardinal>(AColor) & 0xFF);
    auto It = std::lower_bound(FBrushColors.begin(), FBrushColors.end(), AColor);
    size_t Index = static_cast<size_t>(It - FBrushColors.begin());
    if (It != FBrushColors.end() && *It == AColor) {
        ++FCounts[Index];
        return FBrushes[Index];
    }
    HBRUSH Brush = CreateSolidBrush(ColorToRGB(AColor));
    if (static_cast<int>(FBrushColors.size()) >= FMaxDepth && !FBrushColors.empty()) {
        // Among equal counts the first is taken, which is the lowest colour.
        const size_t Victim =
            static_cast<size_t>(std::min_element(FCounts.begin(), FCounts.end()) - FCounts.begin());
        Retire(FBrushes[Victim]);
        FBrushColors.erase(FBrushColors.begin() + Victim);
        FBrushes.erase(FBrushes.begin() + Victim);
        FCounts.erase(FCounts.begin() + Victim);
        // Removing an entry below the insertion point shifts it down: with Victim 2 and Index 5
        // the colour now belongs at 4.
        if (Victim < Index) --Index;
    }
    FBrushColors.insert(FBrushColors.begin() + Index, AColor);
    FBrushes.insert(FBrushes.begin() + Index, Brush);
    FCounts.insert(FCounts.begin() + Index, 0);
    return Brush;
}

void TcxSolidBrushCache::Retire(HBRUSH Brush) {
    FRetired.push_back(Brush);
    if (static_cast<int>(FRetired.size()) > FMaxDepth) {
        DeleteObject(FRetired.front());
        FRetired.erase(FRetired.begin());
    }
}

bool TcxSolidBrushCache::IsCached(TColor AColor) const {
    return std::binary_search(FBrushColors.begin(), FBrushColors.end(), AColor);
}

// Retired brushes go as well, so no handle returned earlier may be used after this.
void TcxSolidBrushCache::Clear() {
    for (HBRUSH B : FBrushes)
        DeleteObject(B);
    for (HBRUSH B : FRetired)
        DeleteObject(B);
    FBrushColors.clear();
    FBrushes.clear();
    FCounts.clear();
    FRetired.clear();
}

void TcxSolidBrushCache::SystemPaletteChanged() {
    Clear();
}

TcxSolidBrushCache* SolidBrushCache() {
    static std::unique_ptr<TcxSolidBrushCache> Cache(new TcxSolidBrushCache(128));
    return Cache.get();
}

HBRUSH GetSolidBrush(TColor AColor) {
    return SolidBrushCache()->GetBrush(AColor);
}
