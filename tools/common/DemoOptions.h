#pragma once
// The demonstration programs' shared command line:
//   --snapshot FILE.png   write the window as displayed once painted, then quit
//   --seconds N           quit after N seconds (default: run until closed;
//                         without a display, quit once painted, as nobody could
//                         close it)
//   --help                list these options
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct TDemoOptions {
    const char* Snapshot = nullptr;
    int Seconds = 0;
};

// Returns -1 to go on, else the exit status (0 after --help, 2 for a bad
// option).
inline int ParseDemoOptions(int Argc, char** Argv, TDemoOptions& Options) {
    for (int I = 1; I < Argc; ++I) {
        if (!std::strcmp(Argv[I], "--snapshot") && I + 1 < Argc)
            Options.Snapshot = Argv[++I];
        else if (!std::strcmp(Argv[I], "--seconds") && I + 1 < Argc)
            Options.Seconds = std::atoi(Argv[++I]);
        else {
            const bool Help = !std::strcmp(Argv[I], "--help");
            std::fprintf(Help ? stdout : stderr,
                         "usage: %s [--snapshot FILE.png] [--seconds N]\n"
                         "  --snapshot FILE.png   write the window as displayed once painted, then quit\n"
                         "  --seconds N           quit after N seconds (default: run until closed;\n"
                         "                        without a display, quit once painted)\n",
                         Argv[0]);
            return Help ? 0 : 2;
        }
    }
    return -1;
}
