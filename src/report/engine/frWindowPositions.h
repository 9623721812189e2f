// Where the report library keeps its tool bars and windows: values of the
// current user's registry under ReportRegistryKey, one section per bar
// ("ToolBar\" + Name) and per window class ("Form\" + class name).
//
//   ToolBar\<name>  isFloat, isVisible, XPosition, YPosition, Width, Height,
//                   DockName (only when the bar sits in a dock)
//   Form\<class>    XPosition, YPosition, Width, Height, Maximized
#pragma once

#include "platform/rtl/Types.h"

class TCustomForm;
class TfrToolBar;

// "Software\RariDudore" until the designer replaces it at its start-up.
extern AnsiString ReportRegistryKey;

void SaveToolBarPosition(TfrToolBar* Bar);
// A "DockName" naming no dock of the bar's owner leaves the bar where it is.
void RestoreToolBarPosition(TfrToolBar* Bar);
void SaveFormPosition(TCustomForm* Form);
// "Maximized" false makes the form normal first; missing values keep the
// form's current bounds and state.
void RestoreFormPosition(TCustomForm* Form);
