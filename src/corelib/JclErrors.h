// The errors the support library raises, each family with its message text
// (JclResources.h). EJclWin32Error also carries the thread's last error.
#pragma once

#include "platform/rtl/Exceptions.h"

K_EXCEPTION(EJclError, Exception);
K_EXCEPTION(EJclInternalError, EJclError);
K_EXCEPTION(EJclStringError, EJclError);
K_EXCEPTION(EJclFileVersionInfoError, EJclError);
K_EXCEPTION(ESharedMemError, EJclError);
K_EXCEPTION(EJclRTTIError, EJclError);

class EJclWin32Error : public EJclError {
    K_CLASS(EJclWin32Error, EJclError)
public:
    using EJclError::EJclError;

    // The error of a failed system call: records the thread's last error
    // code and its text, and reads
    // "Win32 error: <text> (<code>)" CR LF <ResMessage>.
    static EJclWin32Error CreateRes(const AnsiString& ResMessage) {
        return CreateFromLastError<EJclWin32Error>(ResMessage);
    }

    Cardinal GetLastError() const { return FLastError; }
    const AnsiString& GetLastErrorMsg() const { return FLastErrorMsg; }

protected:
    template <class E> static E CreateFromLastError(const AnsiString& ResMessage) {
        E Error;
        Error.SetFromLastError(ResMessage);
        return Error;
    }

private:
    void SetFromLastError(const AnsiString& ResMessage);
    Cardinal FLastError = 0;
    AnsiString FLastErrorMsg;
};

class EJclMutexError : public EJclWin32Error {
    K_CLASS(EJclMutexError, EJclWin32Error)
public:
    using EJclWin32Error::EJclWin32Error;
    static EJclMutexError CreateRes(const AnsiString& ResMessage) {
        return CreateFromLastError<EJclMutexError>(ResMessage);
    }
};

// Raises the platform's EOSError for the thread's last error:
// "System Error.  Code: <code>." LF <text>.
[[noreturn]] void RaiseLastOSError();
