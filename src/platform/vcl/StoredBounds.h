// Window sizes and positions read back from a settings file, which anyone can
// edit, made safe to apply.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/DrawDefs.h"

class TCustomForm;

// A size is held to MinSize..the work area's extent (a value below
// MinSize, zero or negative included, becomes MinSize), and a position so
// that the whole window lies in the work area. The work area is the screen's
// (Screen->GetWorkAreaRect()) when Area is not given.
Integer FitStoredExtent(Integer Value, Integer MinSize, Integer MaxSize);
TRect FitStoredBounds(Integer Left, Integer Top, Integer Width, Integer Height, Integer MinWidth,
                      Integer MinHeight);
TRect FitStoredBounds(Integer Left, Integer Top, Integer Width, Integer Height, Integer MinWidth,
                      Integer MinHeight, const TRect& Area);
// A client size for Form that keeps its whole window within the work area
// and at least the form's minimum size (its constraints). A value below
// MinSize (zero and negative included) is no size the user chose: Default
// takes its place.
Integer FitStoredClientWidth(TCustomForm* Form, Integer Value, Integer Default, Integer MinSize);
Integer FitStoredClientHeight(TCustomForm* Form, Integer Value, Integer Default, Integer MinSize);
