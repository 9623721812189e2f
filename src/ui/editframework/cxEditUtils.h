// Small routines the editors share: mouse-button and shift-state
// conversions, regions, variant comparison, sizes and keys sent to an
// editor's window.
#pragma once

#include "platform/rtl/Variant.h"
#include "platform/vcl/Controls.h"

class TcxRegion;
class TComponent;
class TPersistent;
class TWinControl;

TShiftState ButtonToShiftState(TMouseButton Button);
// 0 none, 1 left, 2 right, 3 middle; anything else is none.
TShiftState OptionalButtonToShiftState(int Button);
// The key flags of a mouse message; Alt and double-click have none.
WPARAM ShiftStateToMouseKeys(TShiftState Shift);
// Equal only when both have the same variant type.
bool VarEqualsSameType(const Variant& V1, const Variant& V2);
void UnionRegion(TcxRegion* Region, TcxRegion* Other);
bool IsRegionEmpty(TcxRegion* Region);
// Raises each dimension of Size to MinSize's where smaller.
void EnlargeSize(TSize& Size, const TSize& MinSize);
// The persistent itself when a component, else its nearest owning component.
TComponent* GetOwnerComponent(TPersistent* Persistent);
void SendKeyDown(TWinControl* Edit, Word Key);
void SendChar(TWinControl* Edit, char Ch);
