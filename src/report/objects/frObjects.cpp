/*
 * Starts and stops the add-in report objects through one table of function pairs, run forward at
 * start-up and backward at shut-down. A flag makes repeated calls harmless. The helpers here load
 * and register an object's bitmap, and turn floating-point values into bounded integers.
 */
#include "report/objects/frObjects.h"

#include "report/objects/frBarCodeView.h"
#include "report/objects/frChartView.h"
#include "report/objects/frCheckBoxView.h"
#include "report/objects/frCrossView.h"
#include "report/objects/frOleView.h"
#include "report/objects/frRichView.h"
#include "report/objects/frRoundRectView.h"
#include "report/objects/frShapeView.h"

#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"

#include "platform/rtl/Arith.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

struct TfrObjectUnit {
    void (*Init)();
    void (*Done)();
};

// In start-up order; shut down in reverse.
const TfrObjectUnit Units[] = {
    // Text and shapes.
    {frInitRoundRectView, frDoneRoundRectView},
    {frInitCheckBoxView, frDoneCheckBoxView},
    {frInitShapeView, frDoneShapeView},
    {frInitOleView, frDoneOleView},
    {frInitRichObjects, frDoneRichObjects},
    // Cross-tab.
    {frInitCrossView, frDoneCrossView},
    // Bar code and chart.
    {frBarCodeViewInit, frBarCodeViewDone},
    {frChartViewInit, frChartViewDone},
    {nullptr, nullptr},
};

// True from the beginning of start-up until shut-down begins, not just once all units are ready.
bool Initialized = false;

} // namespace

void frInitReportObjects()
{
    if (Initialized)
        return;
    Initialized = true;
    // The null tests skip the table's closing entry.
    for (const TfrObjectUnit& Unit : Units)
        if (Unit.Init)
            Unit.Init();
}

void frDoneReportObjects()
{
    if (!Initialized)
        return;
    Initialized = false;
    for (auto It = std::rbegin(Units); It != std::rend(Units); ++It)
        if (It->Done)
            It->Done();
}

bool frReportObjectsInitialized()
{
    return Initialized;
}

TBitmap* frLoadObjectBitmap(const AnsiString& ResourceName)
{
    // The caller owns the bitmap, which stays empty when the resource cannot be loaded.
    auto* Bitmap = new TBitmap;
    if (HBITMAP Handle = GetReportLocale()->LoadBitmap(ResourceName)) Bitmap->SetHandle(Handle);
    return Bitmap;
}

Integer frRound(Double X)
{
    // Infinities and NaN give 0; other values are held within Integer's range before the
    // conversion.
    if (!std::isfinite(X)) return 0;
    X = std::clamp(X, Double(std::numeric_limits<Integer>::min()), Double(std::numeric_limits<Integer>::max()));
    return static_cast<Integer>(Round(X));
}

Integer frCoord(Double X)
{
    constexpr Double Limit = 1 << 27;
    // NaN passes through clamp and becomes 0 in frRound, but an infinity becomes the limit,
    // 134217728 with its sign.
    return frRound(std::clamp(X, -Limit, Limit));
}

void frRegisterAddIn(TClass ClassRef, const AnsiString& ResourceName, const AnsiString& Hint, TBitmap*& Bitmap) {
    Bitmap = frLoadObjectBitmap(ResourceName);
    RegisterReportObject(ClassRef, Bitmap, Hint);
}

void frUnregisterAddIn(TClass ClassRef, TBitmap*& Bitmap) {
    // Unregistered first, since the registry was given this bitmap's pointer.
    UnregisterReportObject(ClassRef);
    delete Bitmap;
    Bitmap = nullptr;
}
