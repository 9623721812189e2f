/*
 * Draws the images of a tab control's image list, turned a quarter when the tab text is rotated.
 * Unrotated images are drawn from the list directly or through a temporary bitmap, while rotated
 * ones come from a cache with one bitmap per image, filled by Draw on demand. A new list, a new
 * rotation kind, or a change or destruction of the list drops the cache through Rebuild and then
 * calls the owner's callback through Notify.
 */
#include "ui/foundation/cxPCImageList.h"

#include "platform/rtl/Format.h"
#include "platform/vcl/ImgList.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxPC.h"

#include <utility>

// Turns the bitmap clockwise by quarter turns, in place for the caller. Negative counts are
// brought into 0 to 3 first, so -1 becomes 3.
void cxPCTurnBitmap(TBitmap* B, int Quarters) {
    Quarters = ((Quarters % 4) + 4) % 4;
    if (Quarters == 0) return;
    const int W = B->GetWidth(), H = B->GetHeight();
    const bool Swap = Quarters % 2 == 1;
    TBitmap Turned(Swap ? H : W, Swap ? W : H);
    Turned.SetPixelFormat(pf32bit);
    TCanvas* C = Turned.GetCanvas();
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const auto P = static_cast<TColor>(B->PixelAt(X, Y));
            // For a bitmap 3 wide and 2 high, one quarter sends the top left pixel (0, 0) to (1,
            // 0), the top right of the 2 by 3 result; three quarters send it to (0, 2), the bottom
            // left.
            if (Quarters == 1)
                C->SetPixel(H - 1 - Y, X, P);
            else if (Quarters == 2)
                C->SetPixel(W - 1 - X, H - 1 - Y, P);
            else
                C->SetPixel(Y, W - 1 - X, P);
        }
    B->Assign(&Turned);
}

TcxPCImageList::TcxPCImageList(std::function<void()> Changed) : FChanged(std::move(Changed)) {
    FChangeLink = std::make_unique<TChangeLink>();
    FChangeLink->SetOnChange(TNotifyEvent(this, &TcxPCImageList::ListChanged));
    FFreeNotificator = std::make_unique<TcxFreeNotificator>();
    FFreeNotificator->OnFreeNotification = TcxFreeNotificationEvent(this, &TcxPCImageList::ListFreed);
}

// The list is not owned and may outlive this object, so it must forget the link and the
// notificator before they are destroyed.
TcxPCImageList::~TcxPCImageList() {
    if (FImages) {
        FImages->UnRegisterChanges(FChangeLink.get());
        FImages->RemoveFreeNotification(FFreeNotificator.get());
    }
}

void TcxPCImageList::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    // The old list is detached before the pointer changes; otherwise it would go on reporting its
    // changes here.
    if (FImages) {
        FImages->UnRegisterChanges(FChangeLink.get());
        FImages->RemoveFreeNotification(FFreeNotificator.get());
    }
    FImages = Value;
    if (FImages) {
        FImages->RegisterChanges(FChangeLink.get());
        FImages->FreeNotification(FFreeNotificator.get());
    }
    Rebuild();
    Notify();
}

void TcxPCImageList::SetRotationKind(Integer Value) {
    // Without a list, or with an empty one, the call is ignored and the previous kind stays in
    // force.
    if (!FImages || FImages->GetCount() < 1 || FRotationKind == Value) return;
    FRotationKind = Value;
    Rebuild();
    Notify();
}

bool TcxPCImageList::Usable() const {
    return FImages && FImages->GetWidth() > 0 && FImages->GetHeight() > 0;
}

// Width and height are as drawn: for kinds 1 and 2 a list of 16 by 24 images reports 24 by 16.
// Both are 0 when the list is not usable.
Integer TcxPCImageList::GetWidth() const {
    if (!Usable()) return 0;
    return FRotationKind == 0 ? FImages->GetWidth() : FImages->GetHeight();
}

Integer TcxPCImageList::GetHeight() const {
    if (!Usable()) return 0;
    return FRotationKind == 0 ? FImages->GetHeight() : FImages->GetWidth();
}

bool TcxPCImageList::IsCached(Integer Index) const {
    return Index >= 0 && Index < GetCacheCount() && FCache[static_cast<size_t>(Index)].Valid;
}

// Leaves the cache empty when nothing is rotated. Otherwise it only makes blank entries, one per
// image; Draw renders an image when it is first needed.
void TcxPCImageList::Rebuild() {
    FCache.clear();
    if (FRotationKind == 0 || !FImages || FImages->GetCount() == 0) return;
    FCache.resize(static_cast<size_t>(FImages->GetCount()));
    for (TEntry& E : FCache) {
        E.Bitmap = std::make_unique<TBitmap>();
        E.Bitmap->SetPixelFormat(pf32bit);
    }
}

void TcxPCImageList::Notify() {
    if (FChanged) FChanged();
}

void TcxPCImageList::ListChanged(TObject*) {
    Rebuild();
    Notify();
}

void TcxPCImageList::ListFreed(TObject*, TComponent* AComponent) {
    // The pointer is cleared before Notify, so the owner's callback finds no list rather than a
    // destroyed one.
    if (AComponent != FImages) return;
    // The list is past its own destructor here: it let its links go itself.
    FImages = nullptr;
    Rebuild();
    Notify();
}

void TcxPCImageList::Draw(TcxCanvas* ACanvas, int X, int Y, Integer Index, TColor BkColor, bool Enabled) {
    // cxPCRaise does not return, so the code below can rely on a list with a positive image size
    // and, after the next check, on a valid index.
    if (!Usable()) cxPCRaise("TcxPCImageList", "Draw", "BaseImages is not assigned");
    const Integer Count = FImages->GetCount();
    if (Index < 0 || Index >= Count)
        cxPCRaise("TcxPCImageList", "Draw",
                  Format("Index (%d) must be between 0 and %d", {Index, Count - 1}));
    const int W = FImages->GetWidth(), H = FImages->GetHeight();
    if (FRotationKind == 0) {
        if (FNative) {
            ACanvas->DrawImage(FImages, X, Y, Index, Enabled);
            return;
        }
        // The image is composed over BkColor off screen and copied in one step, so its transparent
        // parts show that colour.
        TBitmap B(W, H);
        B.GetCanvas()->GetBrush()->SetColor(BkColor);
        B.GetCanvas()->FillRect(TRect{0, 0, W, H});
        FImages->Draw(B.GetCanvas(), 0, 0, Index, Enabled);
        ACanvas->GetCanvas()->Draw(X, Y, &B);
        return;
    }
    // Guards the indexing below in case the image count no longer matches the cache.
    if (FCache.size() != static_cast<size_t>(Count)) Rebuild();
    TEntry& E = FCache[static_cast<size_t>(Index)];
    // The background is part of the cached picture, so another BkColor means rendering again. The
    // rotation needs no check because SetRotationKind empties the cache.
    if (!E.Valid || E.Color != BkColor) {
        // An entry rendered before has its sides swapped by the turn, so it is set back to the
        // unrotated size first.
        E.Bitmap->SetSize(W, H);
        E.Bitmap->GetCanvas()->GetBrush()->SetColor(BkColor);
        E.Bitmap->GetCanvas()->FillRect(TRect{0, 0, W, H});
        FImages->Draw(E.Bitmap->GetCanvas(), 0, 0, Index, Enabled);
        // Kind 1 turns counter-clockwise, kind 2 clockwise.
        cxPCTurnBitmap(E.Bitmap.get(), FRotationKind == 1 ? 3 : 1);
        E.Color = BkColor;
        E.Valid = true;
    }
    ACanvas->GetCanvas()->Draw(X, Y, E.Bitmap.get());
}
