/*
 * Builds formatted exception messages, holds the application's handler slot and raises the silent
 * abort.
 */
#include "platform/rtl/Exceptions.h"

#include "platform/rtl/Format.h"

Exception::Exception(const AnsiString& Fmt, TVarRecs Args) : FMessage(Format(Fmt, Args)) {}

void (*ApplicationHandleException)(TObject* Sender) = nullptr;

void Abort() { throw EAbort("Operation aborted"); }
