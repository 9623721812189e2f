// Stands in for the modes page until it is built (MainFormModes.cpp
// replaces this file).
#include "core/MainForm.h"

void TfrmMain::BuildModesPage() {}
