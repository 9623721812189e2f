// The demo report, built in code over a memory table of Records rows:
//   table "DemoTable": ID integer, GRP integer (a new group every 10 rows),
//     NAME string, AMOUNT float (ID x 1.5), PIC graphic (a 16 x 16 bitmap);
//   report data set "DemoData" on it;
//   one report page (A4 on the report printer, margins from the printer):
//     title "Title" with the memo "Demo report";
//     group header "Group" on [DemoTable.GRP] with "Group [DemoTable.GRP]";
//     stretched master data "Master" over DemoData: memos "[DemoTable.ID]",
//       "[DemoTable.NAME]", "[DemoTable.AMOUNT]" and the picture "Pic" bound
//       to PIC;
//     group footer "GroupFooter" with "Sum [SUM([DemoTable.AMOUNT])]";
//     page footer "Footer" (on every page) "Page [PAGE#]/[TOTALPAGES]".
// Two passes unless asked otherwise, so TOTALPAGES is the page count.
//
// Requires a TfrGlobals (the report library's state) and the platform's
// application object for as long as the demo lives.
#pragma once

#include "platform/rtl/Types.h"

#include <memory>

class TComponent;
class TDataSource;
class TkbmMemTable;
class TfrDBDataSet;
class TfrReport;

class TReportDemo {
public:
    explicit TReportDemo(Integer Records, bool TwoPass = true);
    ~TReportDemo();
    TReportDemo(const TReportDemo&) = delete;
    TReportDemo& operator=(const TReportDemo&) = delete;

    // Owns the table, its source, the report data set and the report.
    std::unique_ptr<TComponent> Owner;
    TkbmMemTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TfrDBDataSet* DataSet = nullptr;
    TfrReport* Report = nullptr;
};
