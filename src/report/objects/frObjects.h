// Start-up and shut-down of the add-in objects: the program runs
// frInitReportObjects after the report library's globals exist and
// frDoneReportObjects before they go. Each add-in unit registers its class
// (with its picture and hint) and makes its hidden editor forms there.
#pragma once

// Runs every unit's registration once; a second call does nothing.
void frInitReportObjects();
// Undoes them in reverse order; does nothing unless initialised.
void frDoneReportObjects();
bool frReportObjectsInitialized();
