// Keldro's run from start to end, as `main` makes it: the platform, the
// window backend (real windows on a display, the headless backend without
// one), the application object with its title, the main window, and the
// message loop until the window closes. A signal that ends a desktop program
// (SIGTERM, SIGINT, SIGHUP) and the display going away close the window as
// its close box would, so that the tables, the settings and the log are
// written.
//
// Returns the exit status: 0 once the window has closed; 1 without a display
// (the window is created and closed at once), when the display went away
// and the close failed, when the start failed (the support library's
// version registry could not be set up: the reason goes to stderr), or when
// another copy of the program works on the same files (the user is told).
#pragma once

#include <functional>

class TfrmMain;

// Started, when given, runs once the main window exists, before the loop
// (tests change data through the window's handlers there); not for a copy
// refused because another works on its files.
int RunKeldro(const std::function<void(TfrmMain*)>& Started = {});
