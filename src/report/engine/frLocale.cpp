/*
 * Supplies the report library's texts and bitmaps through one shared locale object, made on first
 * use. LoadReportString asks that object, whose handler may answer before the string table does. A
 * pointer from GetReportLocale is dead once FreeReportLocale has run.
 */
#include "report/engine/frLocale.h"

#include "platform/rtl/Resources.h"
#include "platform/vcl/Graphics.h"

#include <memory>

namespace {

std::unique_ptr<TfrLocale> TheLocale;

// The string-table call's buffer, as the library has always read its texts.
constexpr int TextBufferSize = 1024;

} // namespace

HMODULE TfrLocale::Module() const {
    return FLoaded ? ResourceLibrary : HInstance;
}

AnsiString TfrLocale::LoadString(Integer Id) const {
    if (LocalizeHandler) {
        AnsiString Text;
        LocalizeHandler(Id, Text);
        if (!Text.empty()) return Text;
    }
    // A negative Id may be answered by the handler but does not go to the string table, where the
    // cast to unsigned would make it another number.
    if (Id < 0) return AnsiString();
    char Buffer[TextBufferSize];
    int Length = ::LoadString(Module(), static_cast<unsigned>(Id), Buffer, TextBufferSize);
    return Length > 0 ? AnsiString(Buffer, static_cast<size_t>(Length)) : AnsiString();
}

HBITMAP TfrLocale::LoadBitmap(const AnsiString& Name) const {
    try {
        TBitmap Bitmap;
        Bitmap.LoadFromResourceName(Module(), Name);
        return Bitmap.ReleaseHandle();
    } catch (...) {
        // A missing or broken bitmap only means no picture.
        return nullptr;
    }
}

TfrLocale* GetReportLocale() {
    if (!TheLocale) TheLocale = std::make_unique<TfrLocale>();
    return TheLocale.get();
}

void FreeReportLocale() {
    TheLocale.reset();
}

AnsiString LoadReportString(Integer Id) {
    return GetReportLocale()->LoadString(Id);
}
