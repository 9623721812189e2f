// A folder of the target's own under /tmp, made once per process and removed
// when the process ends: replays in the test run would otherwise leave one
// behind every time.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fuzz_temp_detail {

inline std::vector<std::string>& Made() {
    static auto* Dirs = new std::vector<std::string>();
    return *Dirs;
}

inline void RemoveMade() {
    for (const std::string& Dir : Made()) {
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }
}

} // namespace fuzz_temp_detail

// Prefix: "keldro-<target>-"; the result has no trailing separator.
inline std::string MakeFuzzTempDir(const std::string& Prefix) {
    std::string Template = "/tmp/" + Prefix + "XXXXXX";
    if (::mkdtemp(Template.data()) == nullptr) std::abort();
    static std::once_flag Registered;
    std::call_once(Registered, [] { std::atexit(fuzz_temp_detail::RemoveMade); });
    fuzz_temp_detail::Made().push_back(Template);
    return Template;
}
