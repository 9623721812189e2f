// Where a print job draws a prepared page on the sheet.
#pragma once

#include "platform/win/DrawDefs.h"

struct TfrPageInfo;

// In device pixels of the printable area: the whole sheet when the page
// uses its own margins, else the printable area less the page's margins.
TRect frPrintPageRect(const TfrPageInfo& Info);
