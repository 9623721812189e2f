// The framework's scroll-bar kinds, scroll codes and scroll styles, for the
// controls of this library.
#pragma once

#include "platform/vcl/ScrollTypes.h"
