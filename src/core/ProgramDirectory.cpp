/*
 * Answers the program's directory from one process-wide override, or from the program file's path
 * when none is set; scopes save and restore that override, so nested ones must end in reverse
 * order.
 */
#include "core/ProgramDirectory.h"

#include "platform/rtl/Files.h"

#include <optional>

namespace {
std::optional<AnsiString>& Override() {
    static std::optional<AnsiString> Value;
    return Value;
}
} // namespace

AnsiString ProgramDirectory() {
    if (Override()) return *Override();
    return ExtractFileDir(ParamStr(0));
}

AnsiString ShownPath(const AnsiString& Path) {
    return ShownFileName(Path);
}

TProgramDirectoryScope::TProgramDirectoryScope(const AnsiString& Directory)
    : FPrevious(Override().value_or(AnsiString())), FHadPrevious(Override().has_value()) {
    Override() = ExcludeTrailingPathDelimiter(Directory);
}

TProgramDirectoryScope::~TProgramDirectoryScope() {
    // An outer scope on an empty directory and no scope at all both leave FPrevious empty; only
    // the flag tells them apart.
    if (FHadPrevious)
        Override() = FPrevious;
    else
        Override().reset();
}
