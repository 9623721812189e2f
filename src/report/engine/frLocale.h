// TfrLocale: where the report library's texts and bitmaps come from. One per
// process, made on first use (GetReportLocale) and freed by the library's
// shut-down (TfrGlobals).
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/SystemTypes.h"
#include "platform/win/DrawDefs.h"

#include <functional>

class TfrLocale : public TObject {
    K_CLASS(TfrLocale, TObject)
public:
    // Asked first for every text; a non-empty answer wins.
    using TLocalizeEvent = std::function<void(Integer Id, AnsiString& Text)>;

    // The text of Id: the handler's, else the string table's cut to 1,023
    // characters, else empty.
    AnsiString LoadString(Integer Id) const;
    // A bitmap resource of the library's module, the caller's to delete; 0
    // on any failure.
    HBITMAP LoadBitmap(const AnsiString& Name) const;

    // Nothing here loads a resource library: the texts are the program's.
    HMODULE ResourceLibrary = nullptr;
    TLocalizeEvent LocalizeHandler;
    // The designer's inspector shows a property's alias instead of its name.
    bool LocalizedPropNames = false;

private:
    HMODULE Module() const;
    bool FLoaded = false;
};

TfrLocale* GetReportLocale();
// Frees the locale object; the next GetReportLocale makes a new one.
void FreeReportLocale();
AnsiString LoadReportString(Integer Id);
