#include "platform/vcl/CloseRequests.h"

#include "platform/os/CloseSignals.h"
#include "platform/rtl/OSNames.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"

#include <atomic>
#include <cstdio>

namespace {

// Escape's answer: Cancel, or the only button of an OK box.
bool AnswerWithoutDisplay(const TDialogRequest& Request, TDialogAnswer& Answer) {
    Answer = TDialogAnswer(IDCANCEL);
    if (Request.Kind != dkMessageBox) return true;
    // As a box would show it: a name carried past the code page reads whole.
    std::fprintf(stderr, "%s: %s\n", ShownUtf8(Request.Title).c_str(), ShownUtf8(Request.Text).c_str());
    if ((Request.Flags & MB_TYPEMASK) == MB_OK) Answer.Result = IDOK;
    return true;
}

std::atomic<bool> RequestedFromOutside{false};

} // namespace

TCloseRequests::TCloseRequests() {
    RequestedFromOutside.store(false);
    // A request an earlier watcher counted and no loop took up (its main
    // form was never shown) is not this one's: it would close the next
    // main form as soon as it exists.
    if (Application) Application->DropCloseRequests();
    FSignals = std::make_unique<TCloseSignals>([](int) {
        // Called on the signal thread, which Stop ends before the
        // application object goes.
        RequestedFromOutside.store(true);
        Application->RequestClose();
    });
    SetDisplayLostHandler([this] {
        RequestedFromOutside.store(true);
        FPreviousResponder = SetDialogResponder(AnswerWithoutDisplay);
        FResponderSet = true;
        if (Application) Application->RequestClose(true);
    });
}

bool TCloseRequests::Requested() {
    return RequestedFromOutside.load();
}

TCloseRequests::~TCloseRequests() {
    Stop();
    if (FResponderSet) SetDialogResponder(std::move(FPreviousResponder));
    RequestedFromOutside.store(false);
    // Requests no loop took up go with it.
    if (Application) Application->DropCloseRequests();
}

void TCloseRequests::Stop() {
    SetDisplayLostHandler(nullptr);
    if (FSignals) FSignals->Stop();
}
