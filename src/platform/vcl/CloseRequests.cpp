#include "platform/vcl/CloseRequests.h"

#include "platform/os/CloseSignals.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"

#include <cstdio>

namespace {

// Escape's answer: Cancel, or the only button of an OK box.
bool AnswerWithoutDisplay(const TDialogRequest& Request, TDialogAnswer& Answer) {
    Answer = TDialogAnswer(IDCANCEL);
    if (Request.Kind != dkMessageBox) return true;
    std::fprintf(stderr, "%s: %s\n", AnsiToUtf8(Request.Title).c_str(), AnsiToUtf8(Request.Text).c_str());
    if ((Request.Flags & MB_TYPEMASK) == MB_OK) Answer.Result = IDOK;
    return true;
}

} // namespace

TCloseRequests::TCloseRequests() {
    FSignals = std::make_unique<TCloseSignals>([](int) {
        // Called on the signal thread, which Stop ends before the
        // application object goes.
        Application->RequestClose();
    });
    SetDisplayLostHandler([this] {
        FPreviousResponder = SetDialogResponder(AnswerWithoutDisplay);
        FResponderSet = true;
        if (Application) Application->RequestClose(true);
    });
}

TCloseRequests::~TCloseRequests() {
    Stop();
    if (FResponderSet) SetDialogResponder(std::move(FPreviousResponder));
}

void TCloseRequests::Stop() {
    SetDisplayLostHandler(nullptr);
    if (FSignals) FSignals->Stop();
}
