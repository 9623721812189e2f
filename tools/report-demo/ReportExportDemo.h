// The report demonstration's export part: the demo report's filters, as the
// program's print form holds them (the RTF filter with the print form's
// settings, its options dialog shown), registered so that the preview's
// save command offers them, and a save of the prepared report through each.
//
// Requires the report library's state and the platform's application object
// for as long as it lives.
#pragma once

#include "platform/rtl/Types.h"

#include <memory>

class TComponent;
class TPsfrEXCELExport;
class TPsfrRTFExport;
class TfrReport;

class TReportExportDemo {
public:
    explicit TReportExportDemo(TfrReport* AReport);
    ~TReportExportDemo();
    TReportExportDemo(const TReportExportDemo&) = delete;
    TReportExportDemo& operator=(const TReportExportDemo&) = delete;

    // Saves the prepared report as an RTF file through the filter and its
    // dialog (modal); false when the dialog was cancelled or no file came.
    bool SaveRTF(const AnsiString& FileName);
    // The same through the ".xls" workbook filter and its dialog.
    bool SaveWorkbook(const AnsiString& FileName);

    std::unique_ptr<TComponent> Owner;
    TfrReport* Report;
    TPsfrRTFExport* RTFExport = nullptr;        // owned by Owner
    TPsfrEXCELExport* WorkbookExport = nullptr; // owned by Owner
};

// The print form's settings of the RTF filter, the dialog aside.
void ApplyPrintFormSettings(TPsfrRTFExport* Filter);
// The print form's settings of the workbook filter, the dialog aside.
void ApplyPrintFormSettings(TPsfrEXCELExport* Filter);
