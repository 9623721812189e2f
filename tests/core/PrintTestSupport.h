// The print tests' printer: a printer object of the process's own, made
// after a private scheduler added its printers so that it sees them, for
// the program and the report library alike; the old one is back at the end
// of the scope.
#pragma once

#include "platform/vcl/Printers.h"
#include "report/engine/frPrinter.h"

class TFreshPrinterScope {
public:
    TFreshPrinterScope() : FOld(::SetPrinter(new TPrinter)) { ReportPrinter->SetPrinter(Printer()); }
    ~TFreshPrinterScope() {
        delete ::SetPrinter(FOld);
        ReportPrinter->SetPrinter(Printer());
    }
    TFreshPrinterScope(const TFreshPrinterScope&) = delete;
    TFreshPrinterScope& operator=(const TFreshPrinterScope&) = delete;

private:
    TPrinter* FOld;
};
