// A settings folder of the test's own: while the scope lives the user's
// settings store (XDG_CONFIG_HOME) is a fresh empty folder, so windows and
// bars that remember their places neither read nor change the user's; then
// the variable is put back and the folder removed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TConfigHomeScope {
public:
    explicit TConfigHomeScope(const char* Tag = "keldro-config") {
        std::string Pattern = std::string("/tmp/") + Tag + "-XXXXXX";
        if (!mkdtemp(Pattern.data())) {
            ADD_FAILURE() << "no settings folder could be made as " << Pattern;
            return;
        }
        FDir = Pattern;
        if (const char* Old = std::getenv("XDG_CONFIG_HOME")) {
            FHadOld = true;
            FOld = Old;
        }
        setenv("XDG_CONFIG_HOME", FDir.c_str(), 1);
    }
    ~TConfigHomeScope() {
        if (FDir.empty()) return;
        if (FHadOld)
            setenv("XDG_CONFIG_HOME", FOld.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code Ignored;
        std::filesystem::remove_all(FDir, Ignored);
    }
    TConfigHomeScope(const TConfigHomeScope&) = delete;
    TConfigHomeScope& operator=(const TConfigHomeScope&) = delete;

    const std::string& Dir() const { return FDir; }

private:
    std::string FDir, FOld;
    bool FHadOld = false;
};
