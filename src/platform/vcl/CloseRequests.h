// A desktop program is also ended from outside its window: the session sends
// SIGTERM at logout or shutdown, a terminal SIGINT or SIGHUP, and the display
// may go away. While a TCloseRequests lives, each of these asks the
// application to close its main form as the window's close box would
// (TApplication::RequestClose), so that what the close writes is written.
//
// When the display is gone nobody can answer a dialog: from then on every
// dialog is answered as Escape would answer it (Cancel, or the only button
// of a message box), a message box's text goes to the standard error, and a
// close that raises ends the application all the same.
//
// Requires: the application object exists while a TCloseRequests lives; one
// at a time.
#pragma once

#include "platform/vcl/Dialogs.h"

#include <memory>

class TCloseSignals;

class TCloseRequests {
public:
    TCloseRequests();
    ~TCloseRequests();
    TCloseRequests(const TCloseRequests&) = delete;
    TCloseRequests& operator=(const TCloseRequests&) = delete;

    // No more requests from signals or the display after this returns;
    // signals that follow are swallowed until destruction.
    void Stop();

    // A signal or the display going away has asked for the close while
    // the live TCloseRequests was watching: whatever the close would ask or
    // show, nobody may be there to answer it, and it must not wait.
    static bool Requested();

private:
    std::unique_ptr<TCloseSignals> FSignals;
    TDialogResponder FPreviousResponder;
    bool FResponderSet = false;
};
