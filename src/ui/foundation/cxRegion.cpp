/*
 * Wraps a GDI region handle that the object owns: the factories create it, the destructor deletes
 * it, and Combine and Offset change the region behind it without replacing the handle.
 */
#include "ui/foundation/cxRegion.h"

#include "platform/win/Gdi.h"

int cxRegionCombineModeToRgn(TcxRegionCombineMode Mode) {
    // Indexed by the enum value, so the entries must follow the order of TcxRegionCombineMode.
    static const int Modes[] = {RGN_COPY, RGN_OR, RGN_DIFF, RGN_AND};
    return Modes[Mode];
}

TcxRegion::TcxRegion(HRGN AHandle) : FHandle(AHandle) {}

TcxRegion* TcxRegion::CreateFromRect(const TRect& R) {
    return new TcxRegion(CreateRectRgnIndirect(&R));
}

TcxRegion* TcxRegion::CreateFromBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
    return new TcxRegion(CreateRectRgn(ALeft, ATop, ARight, ABottom));
}

TcxRegion::~TcxRegion() {
    FreeHandle();
}

void TcxRegion::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

bool TcxRegion::IsRegionEmpty() const {
    TRect R = GetBoundsRect();
    // An empty region has an all-zero bounding box, which passes this test.
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

TRect TcxRegion::GetBoundsRect() const {
    TRect R;
    GetRgnBox(FHandle, &R);
    return R;
}

void TcxRegion::Combine(TcxRegion* ARegion, TcxRegionCombineMode AOperation, bool AFreeRegion) {
    if (AOperation == rcmCopy)
        CombineRgn(FHandle, ARegion->FHandle, nullptr, RGN_COPY);
    else
        CombineRgn(FHandle, FHandle, ARegion->FHandle, cxRegionCombineModeToRgn(AOperation));
    // AFreeRegion defaults to true, so a caller that still needs ARegion must pass false.
    if (AFreeRegion) ARegion->Free();
}

void TcxRegion::Offset(Integer DX, Integer DY) {
    OffsetRgn(FHandle, DX, DY);
}
