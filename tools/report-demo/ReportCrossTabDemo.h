// The cross-tab of the report's add-in objects in a report of its own: a
// memory table "SalesTable" (REGION, PRODUCT strings, QUARTER integer, AMOUNT
// float; 3 regions x 3 products x 4 quarters, two sales each) and one page
// with a title and the cross-tab "Cross1" (rows REGION with subtotals and
// PRODUCT, columns QUARTER, cells the sum and the largest AMOUNT), prepared
// and, when asked, shown in a preview window of its own.
//
// Requires the report library's globals (TfrGlobals) and the platform's
// application object for as long as it lives.
#pragma once

#include "platform/rtl/Types.h"

#include <memory>

class TComponent;
class TkbmMemTable;
class TfrCrossView;
class TfrPreviewForm;
class TfrReport;

class TReportCrossTabDemo {
public:
    explicit TReportCrossTabDemo(bool Show = true);
    ~TReportCrossTabDemo();
    TReportCrossTabDemo(const TReportCrossTabDemo&) = delete;
    TReportCrossTabDemo& operator=(const TReportCrossTabDemo&) = delete;

    // Owns the table and the report (and through it the preview window).
    std::unique_ptr<TComponent> Owner;
    TkbmMemTable* Table = nullptr;
    TfrReport* Report = nullptr;
    bool Prepared = false;
    TfrPreviewForm* Window = nullptr;

private:
    bool InitedObjects = false; // the add-in objects were started here
};
