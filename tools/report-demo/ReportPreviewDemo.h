// The demo report (ReportDemo.h) prepared and shown in a preview window, for
// the demonstration program and its test on a display.
//
// Requires the platform's application object for as long as it lives.
#pragma once

#include "platform/rtl/Types.h"

#include <memory>

class TReportDemo;
class TfrGlobals;
class TfrPreviewForm;

class TReportPreviewDemo {
public:
    explicit TReportPreviewDemo(Integer Records = 120);
    ~TReportPreviewDemo();
    TReportPreviewDemo(const TReportPreviewDemo&) = delete;
    TReportPreviewDemo& operator=(const TReportPreviewDemo&) = delete;

    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TReportDemo> Demo;
    // Owned by the report; shown, not modal.
    TfrPreviewForm* Window = nullptr;
};
