// The user's regional settings. On this system they are the locale
// environment: for each kind of setting the first of LC_ALL, the kind's own
// variable (LC_CTYPE for the character locale and with it the code pages,
// LC_TIME for dates and times, LC_NUMERIC for numbers, LC_MONETARY for
// currency) and LANG that is set and not empty names the locale, as
// "de_DE.UTF-8", "ru_RU", "fr_FR@euro" or "pl_PL.ISO-8859-2" (language,
// country, then a character set and a modifier, which change nothing here:
// the program's text is in the locale's ANSI code page whatever the
// terminal's is).
//
// A name is taken as the closest locale that has regional formats
// (LocaleFormats.h): the one of its language and country, else the first of
// its language (es_MX is es-ES, en_AU en-US); "C", "POSIX", their variants
// ("C.UTF-8") and unknown languages are en-US with code page 1252, the
// program's fixed settings.
//
// The program takes them once at its start (UseEnvironmentLocale); nothing
// tells a running program of a change (a process's environment is its own),
// so a change is seen at the next start. The platform's start
// (InitPlatformOS) does not read them: tests and tools run on en-US whatever
// the machine's locale is.
#pragma once

#include "platform/os/Locale.h"
#include "platform/rtl/FormatSettings.h"

#include <functional>

// The value of an environment variable, nullptr when it is not set.
using TEnvironmentReader = std::function<const char*(const char* Name)>;

// The locale a POSIX locale name stands for (see above).
LCID LocaleOfName(const char* Name);
// The user's locales that an environment names.
TUserLocales UserLocalesFrom(const TEnvironmentReader& Environment);
// The run-time layer's settings (FormatSettings.h) for the current user's
// locales: separators, currency, date and time formats and the month and
// day names, in the active ANSI code page. Those of en-US are the fixed
// defaults (DefaultFormatSettings).
TFormatSettings UserFormatSettings();
// Makes Locales the user's (SetUserLocales): the ANSI code page becomes the
// run-time layer's, FormatSettings takes UserFormatSettings and the
// format-change handlers are told. False, changing nothing, for locales
// SetUserLocales refuses.
bool UseUserLocales(const TUserLocales& Locales);
// UseUserLocales with the process's environment.
void UseEnvironmentLocale();
// Hands the active ANSI code page to the run-time layer (InitPlatformOS and
// UseUserLocales call it).
void InstallActiveAnsiCodePage();
