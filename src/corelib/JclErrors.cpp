/*
 * Both routines fetch the thread's last error code before any other work, because looking up or
 * formatting the message text may make system calls that overwrite it.
 */
#include "corelib/JclErrors.h"

#include "corelib/JclResources.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/Format.h"

void EJclWin32Error::SetFromLastError(const AnsiString& ResMessage) {
    FLastError = ::GetLastError();
    FLastErrorMsg = SysErrorMessage(static_cast<Integer>(FLastError));
    SetMessage(Format(RsWin32Prefix, {FLastErrorMsg, FLastError, AnsiString("\r\n"), ResMessage}));
}

void RaiseLastOSError() {
    DWORD Code = ::GetLastError();
    throw EOSError(Format("System Error.  Code: %d.\n%s",
                          {static_cast<Integer>(Code), SysErrorMessage(static_cast<Integer>(Code))}),
                   Code);
}
