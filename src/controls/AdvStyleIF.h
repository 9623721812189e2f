// The operating-system test by export, and the style interface through which
// a whole predefined colour set is applied to a glow button or a pager
// styler in one call (style numbers 0-15 as the pager's styles).
#pragma once

#include "platform/rtl/Interfaces.h"

// True when "kernel32" exports "GetLocaleInfoEx"; asked afresh each time.
bool IsVistaOrLater();

class IComponentStyle : public virtual IInterface {
    K_INTERFACE(IComponentStyle, "{11AC2DDC-C087-4298-AB6E-EA1B5017511B}")
    virtual void SetComponentStyle(Byte AStyle) = 0;
};
