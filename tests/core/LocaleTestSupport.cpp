#include "LocaleTestSupport.h"

#include "platform/os/UserLocale.h"
#include "storage/dbf/DbfLang.h"

#include <cstdlib>

namespace {

const char* const LocaleVariables[] = {"LC_ALL", "LC_CTYPE", "LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LANG"};

void ClearLocaleEnvironment() {
    for (const char* Name : LocaleVariables)
        ::unsetenv(Name);
}

// Before any test: a run started from a shell with LANG=de_DE.UTF-8 tests
// the same program as one started without it.
const bool Cleared = (ClearLocaleEnvironment(), true);

} // namespace

TLocaleEnvironmentScope::TLocaleEnvironmentScope(
    std::initializer_list<std::pair<const char*, const char*>> Variables) {
    (void)Cleared;
    for (const auto& [Name, Value] : Variables)
        ::setenv(Name, Value, 1);
}

TLocaleEnvironmentScope::~TLocaleEnvironmentScope() {
    ClearLocaleEnvironment();
    UseEnvironmentLocale();
    DbfGlobals()->FollowUserLocale();
}
