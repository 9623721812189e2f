// The predefined colour sets of the glow button, by style number (the pager's
// styles 0-15). Style 8 (custom) and numbers above 15 change nothing.
#pragma once

#include "platform/rtl/Types.h"

class TGlowButtonAppearance;

void ApplyGlowButtonStyle(TGlowButtonAppearance* Appearance, Byte Style);
