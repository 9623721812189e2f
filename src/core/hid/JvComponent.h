// The HID link's component base lives in the support library.
#pragma once

#include "support/JvComponent.h"
