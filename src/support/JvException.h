// The base of the control library's own errors.
#pragma once

#include "platform/rtl/Exceptions.h"

K_EXCEPTION(EJvException, Exception);
