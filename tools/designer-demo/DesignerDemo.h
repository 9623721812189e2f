// The designer on a sample report: two report pages (a title and a master
// data band with its memos on the first, a note on the second, shown by a
// sub-report of the first), the add-in objects the program registers, and
// the designer window opened on it, not modally, so that a test or the
// demonstration's loop drives it.
//
// Requires the platform's application object for as long as the demo lives.
#pragma once

#include <memory>

class TfrGlobals;
class TfrReport;
class TfrDesignerForm;

class TDesignerDemo {
public:
    TDesignerDemo();
    ~TDesignerDemo();
    TDesignerDemo(const TDesignerDemo&) = delete;
    TDesignerDemo& operator=(const TDesignerDemo&) = delete;

    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TfrReport> Report;
    std::unique_ptr<TfrDesignerForm> Window;
    // The demo registered the add-in objects and unregisters them.
    bool OwnsAddIns = false;
};
