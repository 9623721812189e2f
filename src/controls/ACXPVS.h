// The visual-styles library "UXTHEME.DLL", loaded by name at start and bound
// entry point by entry point. Nothing calls through the pointers; a library
// that lacks one of them stops the start with an assertion error naming the
// unit and the entry's line. Without the library nothing is bound.
#pragma once

#include "platform/os/WinTypes.h"

// The entry points bound, in lookup order.
extern const char* const ThemeEntryPoints[45];

// Binds once (a second call does nothing while loaded).
void InitThemeLibrary();
void FreeThemeLibrary();
bool ThemeLibraryLoaded();
// The bound pointer of entry Index (null until bound).
FARPROC ThemeEntryPoint(int Index);
