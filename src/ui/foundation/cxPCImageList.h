// The tab control's image list wrapper: it follows the assigned image list
// (its changes and its freeing) and, while tab texts run vertically, keeps
// each image turned a quarter the same way, made once per background colour.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/vcl/Graphics.h"

#include <functional>
#include <memory>
#include <vector>

class TCustomImageList;
class TChangeLink;
class TcxCanvas;
class TcxFreeNotificator;
class TComponent;

// Turns B by Quarters quarter turns clockwise (3: one counter-clockwise);
// width and height swap with every odd count.
void cxPCTurnBitmap(TBitmap* B, int Quarters);

class TcxPCImageList : public TObject {
    K_CLASS(TcxPCImageList, TObject)
public:
    // Changed fires after the list, its images or the rotation changed.
    explicit TcxPCImageList(std::function<void()> Changed = {});
    ~TcxPCImageList() override;

    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // 0 unturned, 1 counter-clockwise (bottom-to-top text), 2 clockwise.
    Integer GetRotationKind() const { return FRotationKind; }
    // Taken only while the list holds images.
    void SetRotationKind(Integer Value);
    // With native painting the image keeps its transparency and is never
    // drawn through a background.
    void SetNativePainting(bool Value) { FNative = Value; }

    // The size an image takes on the tab (width and height swapped when turned).
    Integer GetWidth() const;
    Integer GetHeight() const;
    // Draws image Index at (X, Y) on a background of BkColor.
    // Raises "TcxPCImageList.Draw: ..." without a usable list or for a bad index.
    void Draw(TcxCanvas* ACanvas, int X, int Y, Integer Index, TColor BkColor, bool Enabled);

    // The cached turned images (for tests): valid entries and their colours.
    Integer GetCacheCount() const { return static_cast<Integer>(FCache.size()); }
    bool IsCached(Integer Index) const;

private:
    struct TEntry {
        TColor Color = clNone;
        std::unique_ptr<TBitmap> Bitmap;
        bool Valid = false;
    };
    bool Usable() const;
    void Rebuild();
    void Notify();
    void ListChanged(TObject*);
    void ListFreed(TObject*, TComponent* AComponent);

    TCustomImageList* FImages = nullptr;
    std::unique_ptr<TChangeLink> FChangeLink;
    std::unique_ptr<TcxFreeNotificator> FFreeNotificator;
    Integer FRotationKind = 0;
    bool FNative = false;
    std::vector<TEntry> FCache;
    std::function<void()> FChanged;
};
