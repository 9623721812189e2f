// The program's tests run on the program's fixed locale (en-US, code page
// 1252) whatever the machine's is: the program's start takes the user's
// locale from the locale environment, so every test program of this folder
// clears that environment before its tests run. A test that plays a user of
// another locale sets it for its own runs with TLocaleEnvironmentScope.
#pragma once

#include <initializer_list>
#include <utility>

class TLocaleEnvironmentScope {
public:
    // Sets the variables (LANG, LC_ALL, LC_TIME ...) to the values given.
    explicit TLocaleEnvironmentScope(std::initializer_list<std::pair<const char*, const char*>> Variables);
    // Clears them again and puts the fixed locale back: formats, code pages
    // and the language driver of new tables.
    ~TLocaleEnvironmentScope();
    TLocaleEnvironmentScope(const TLocaleEnvironmentScope&) = delete;
    TLocaleEnvironmentScope& operator=(const TLocaleEnvironmentScope&) = delete;
};
