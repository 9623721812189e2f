// Stands in for the preferences and universal settings page until it is
// built (MainFormPreferences.cpp replaces this file).
#include "core/MainForm.h"

void TfrmMain::BuildPreferencesPage() {}
