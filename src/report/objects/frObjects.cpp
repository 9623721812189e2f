#include "report/objects/frObjects.h"

#include "report/objects/frBarCodeView.h"
#include "report/objects/frChartView.h"

#include <iterator>

namespace {

struct TfrObjectUnit {
    void (*Init)();
    void (*Done)();
};

// In start-up order; shut down in reverse.
const TfrObjectUnit Units[] = {
    // Text and shapes.
    // Cross-tab.
    // Bar code and chart.
    {frBarCodeViewInit, frBarCodeViewDone},
    {frChartViewInit, frChartViewDone},
    {nullptr, nullptr},
};

bool Initialized = false;

} // namespace

void frInitReportObjects()
{
    if (Initialized)
        return;
    Initialized = true;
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
