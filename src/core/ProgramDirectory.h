// Where the program keeps its files: the directory of the program file,
// never the current directory. Tests run the window on a directory of their
// own through a scope.
#pragma once

#include "platform/rtl/Types.h"

// The directory of ParamStr(0) without a trailing separator, or the
// directory of the innermost TProgramDirectoryScope.
AnsiString ProgramDirectory();

// Path as the user's system writes it, for messages: the program speaks
// "\\"-separated paths inside, the user reads "/"-separated ones.
AnsiString ShownPath(const AnsiString& Path);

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
