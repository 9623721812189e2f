// The report demonstration's rich-text part: a report of one page whose
// band holds a rich-text object, the add-in objects brought up as the
// program does, the object's editor window, and the prepared report in a
// preview window.
//
// Requires the platform's application object for as long as it lives.
#pragma once

#include <memory>

class TComponent;
class TfrGlobals;
class TfrReport;
class TfrRichView;
class TfrPreviewForm;

class TReportRichDemo {
public:
    // Rtf: the object's text to start with. The library's globals are made
    // unless the program has them already.
    explicit TReportRichDemo(const char* Rtf = "");
    ~TReportRichDemo();
    TReportRichDemo(const TReportRichDemo&) = delete;
    TReportRichDemo& operator=(const TReportRichDemo&) = delete;

    // The object's editor, modal (as the designer opens it).
    void EditRich();
    // Prepares the report and shows it, not modal; the window is the report's.
    TfrPreviewForm* ShowPreview();

    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TComponent> Owner;
    TfrReport* Report = nullptr;
    TfrRichView* Rich = nullptr; // on the report's page
};
