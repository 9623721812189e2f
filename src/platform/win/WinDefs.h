// The window system's and the drawing interface's definitions together, for
// code that uses both.
#pragma once

#include "platform/win/DrawDefs.h"
#include "platform/win/WindowDefs.h"
