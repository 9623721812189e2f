/*
 * Converts mouse buttons and shift states to sets and Windows message flags, and wraps small
 * region, size, ownership and window-message operations. The functions are independent of each
 * other and share no state.
 */
#include "ui/editframework/cxEditUtils.h"

#include "platform/rtl/Component.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/foundation/cxRegion.h"

TShiftState ButtonToShiftState(TMouseButton Button) {
    switch (Button) {
    case mbLeft:
        return TShiftState{ssLeft};
    case mbRight:
        return TShiftState{ssRight};
    default:
        return TShiftState{ssMiddle};
    }
}

TShiftState OptionalButtonToShiftState(int Button) {
    switch (Button) {
    case 1:
        return TShiftState{ssLeft};
    case 2:
        return TShiftState{ssRight};
    case 3:
        return TShiftState{ssMiddle};
    default:
        return TShiftState();
    }
}

WPARAM ShiftStateToMouseKeys(TShiftState Shift) {
    WPARAM Result = 0;
    if (Shift.Contains(ssLeft)) Result |= MK_LBUTTON;
    if (Shift.Contains(ssRight)) Result |= MK_RBUTTON;
    if (Shift.Contains(ssShift)) Result |= MK_SHIFT;
    if (Shift.Contains(ssCtrl)) Result |= MK_CONTROL;
    if (Shift.Contains(ssMiddle)) Result |= MK_MBUTTON;
    return Result;
}

bool VarEqualsSameType(const Variant& V1, const Variant& V2) {
    // The types are compared first, so an integer 1 and a string "1" differ whatever VariantsEqual
    // would make of them.
    return VarType(V1) == VarType(V2) && VariantsEqual(V1, V2);
}

void UnionRegion(TcxRegion* Region, TcxRegion* Other) {
    // Region is both a source and the destination, which CombineRgn permits; Other stays
    // unchanged.
    CombineRgn(Region->GetHandle(), Region->GetHandle(), Other->GetHandle(), RGN_OR);
}

bool IsRegionEmpty(TcxRegion* Region) {
    RECT R;
    // Only the returned region kind matters. A failed call returns 0, which is not NULLREGION, so
    // it counts as not empty.
    return GetRgnBox(Region->GetHandle(), &R) == NULLREGION;
}

void EnlargeSize(TSize& Size, const TSize& MinSize) {
    if (Size.cx < MinSize.cx) Size.cx = MinSize.cx;
    if (Size.cy < MinSize.cy) Size.cy = MinSize.cy;
}

TComponent* GetOwnerComponent(TPersistent* Persistent) {
    for (TPersistent* P = Persistent; P; P = P->GetOwner())
        if (auto* C = dynamic_cast<TComponent*>(P)) return C;
    return nullptr;
}

void SendKeyDown(TWinControl* Edit, Word Key) {
    SendMessage(Edit->GetHandle(), WM_KEYDOWN, Key, 0);
}

void SendChar(TWinControl* Edit, char Ch) {
    // The cast stops a char above 127 from being sign-extended where char is signed: 0xE9 is sent
    // as 0xE9, not as 0xFFFFFFE9.
    SendMessage(Edit->GetHandle(), WM_CHAR, static_cast<unsigned char>(Ch), 0);
}
