// Start-up and shut-down of the add-in objects: the program runs
// frInitReportObjects after the report library's globals exist and
// frDoneReportObjects before they go. Each add-in unit registers its class
// (with its picture and hint) and makes its hidden editor forms there.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TBitmap;

// Runs every unit's registration once; a second call does nothing.
void frInitReportObjects();
// Undoes them in reverse order; does nothing unless initialised.
void frDoneReportObjects();
bool frReportObjectsInitialized();

// Registers an add-in class with the resource bitmap of that name (kept in
// Bitmap until frUnregisterAddIn frees it) and its hint.
void frRegisterAddIn(TClass ClassRef, const AnsiString& ResourceName, const AnsiString& Hint, TBitmap*& Bitmap);
void frUnregisterAddIn(TClass ClassRef, TBitmap*& Bitmap);

// A new bitmap of the program's resources (an empty one when missing), the
// caller's to free.
TBitmap* frLoadObjectBitmap(const AnsiString& ResourceName);
// Rounds half to even, as drawing scales coordinates; a value beyond the
// integers (a damaged size) clamps, not-a-number gives 0.
Integer frRound(Double X);
// A position or size within what drawing takes (2^27 pixels either way, far
// off any page), rounded as frRound: sums of such values cannot overflow.
Integer frCoord(Double X);
