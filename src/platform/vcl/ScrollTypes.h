// The scroll-bar kinds, scroll codes and scroll styles of the standard
// controls, in a header of their own so that controls that draw their own
// bars can use them without the standard-control unit.
#pragma once

#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"

class TObject;

using TScrollBarInc = SmallInt;
enum TScrollBarKind { sbHorizontal, sbVertical };
K_ENUM_INFO(TScrollBarKind, sbHorizontal, sbVertical)
enum TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
K_ENUM_INFO(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
            scEndScroll)
using TScrollEvent = TMethodPtr<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
K_ENUM_INFO(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
