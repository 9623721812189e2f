#include "core/MainForm.h"

// Replaced by the pattern editor's openers.
void TfrmMain::btnPEditClick(TObject*) {}
void TfrmMain::btnEditPatternAClick(TObject*) {}
void TfrmMain::btnModeEditPatternClick(TObject*) {}
