// The framework's scroll-bar kinds, scroll codes and scroll styles, for the
// controls of this library. The framework's standard-control unit cannot be
// included beside the painter interface (it declares its own text alignment
// and names the parts of its native bars like the painters' parts), so the
// controls take these types from here; the values are the framework's.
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
