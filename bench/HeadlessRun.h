// What the benchmarks that build the main window share: a headless run
// without a display, with its settings in a folder of the run's own.
#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

// Once per process; Prefix names the folder under /tmp. The runs leave
// nothing there; a folder that is not empty stays for a look.
inline void PrepareHeadlessRun(const char* Prefix) {
    static bool Done = false;
    if (Done) return;
    Done = true;
    std::string Template = std::string("/tmp/") + Prefix + "-XXXXXX";
    const char* Dir = mkdtemp(Template.data());
    if (!Dir) return;
    static std::string Home = Dir;
    std::atexit([] { rmdir(Home.c_str()); });
    setenv("KELDRO_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
    setenv("HOME", Home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", Home.c_str(), 1);
}
