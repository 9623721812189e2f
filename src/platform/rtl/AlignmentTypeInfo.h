// Type information of TAlignment, for published properties.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/TypInfo.h"

K_ENUM_INFO(TAlignment, taLeftJustify, taRightJustify, taCenter)
