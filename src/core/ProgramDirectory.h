// Where the program keeps its files: the directory of the program file,
// never the current directory. Tests run the window on a directory of their
// own through a scope.
#pragma once

#include "platform/rtl/Types.h"

// The directory of ParamStr(0) without a trailing separator, or the
// directory of the innermost TProgramDirectoryScope.
AnsiString ProgramDirectory();

class TProgramDirectoryScope {
public:
    explicit TProgramDirectoryScope(const AnsiString& Directory);
    ~TProgramDirectoryScope();
    TProgramDirectoryScope(const TProgramDirectoryScope&) = delete;
    TProgramDirectoryScope& operator=(const TProgramDirectoryScope&) = delete;

private:
    AnsiString FPrevious;
    bool FHadPrevious;
};
