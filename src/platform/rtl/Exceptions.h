// The exception classes of the run-time layer. Every error of the system is
// an Exception (a TObject carrying a message); each family derives its own.
// Throw by value, catch by reference: `throw EConvertError("...")`.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/VarRec.h"

#include <exception>

class Exception : public TObject, public std::exception {
    K_CLASS(Exception, TObject)
public:
    Exception() = default;
    explicit Exception(const AnsiString& Msg) : FMessage(Msg) {}
    // The formatted constructor: Exception("Bad %s", {Name}).
    Exception(const AnsiString& Fmt, TVarRecs Args);
    Exception(const Exception& Other) : TObject(), std::exception(Other), FMessage(Other.FMessage) {}
    Exception& operator=(const Exception& Other) {
        FMessage = Other.FMessage;
        return *this;
    }

    const AnsiString& GetMessage() const { return FMessage; }
    void SetMessage(const AnsiString& Value) { FMessage = Value; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    AnsiString FMessage;
};

#define K_EXCEPTION(Name, Parent)                                                                          \
    class Name : public Parent {                                                                           \
        K_CLASS(Name, Parent)                                                                              \
    public:                                                                                                \
        using Parent::Parent;                                                                              \
    }

// The silent exception: the default handler swallows it.
K_EXCEPTION(EAbort, Exception);
[[noreturn]] void Abort();

K_EXCEPTION(EHeapException, Exception);
K_EXCEPTION(EOutOfMemory, EHeapException);
K_EXCEPTION(EInvalidPointer, EHeapException);

class EInOutError : public Exception {
    K_CLASS(EInOutError, Exception)
public:
    using Exception::Exception;
    EInOutError(const AnsiString& Msg, Integer Code) : Exception(Msg), ErrorCode(Code) {}
    Integer ErrorCode = 0;
};

K_EXCEPTION(EExternal, Exception);
K_EXCEPTION(EIntError, EExternal);
K_EXCEPTION(EDivByZero, EIntError);
K_EXCEPTION(ERangeError, EIntError);
K_EXCEPTION(EIntOverflow, EIntError);
K_EXCEPTION(EMathError, EExternal);
K_EXCEPTION(EInvalidOp, EMathError);
K_EXCEPTION(EZeroDivide, EMathError);
K_EXCEPTION(EOverflow, EMathError);
K_EXCEPTION(EUnderflow, EMathError);
K_EXCEPTION(EAccessViolation, EExternal);

K_EXCEPTION(EInvalidCast, Exception);
K_EXCEPTION(EConvertError, Exception);
K_EXCEPTION(EVariantError, Exception);
K_EXCEPTION(EAbstractError, Exception);
K_EXCEPTION(EAssertionFailed, Exception);
K_EXCEPTION(EIntfCastError, Exception);
K_EXCEPTION(EPropReadOnly, Exception);
K_EXCEPTION(EPropWriteOnly, Exception);

class EOSError : public Exception {
    K_CLASS(EOSError, Exception)
public:
    using Exception::Exception;
    EOSError(const AnsiString& Msg, Cardinal Code) : Exception(Msg), ErrorCode(Code) {}
    Cardinal ErrorCode = 0;
};

// A file or stream that cannot be read or written. ErrorCode is the
// system's reason (errno) where one is known, 0 otherwise.
class EStreamError : public Exception {
    K_CLASS(EStreamError, Exception)
public:
    using Exception::Exception;
    Integer ErrorCode = 0;
};
K_EXCEPTION(EFCreateError, EStreamError);
K_EXCEPTION(EFOpenError, EStreamError);
K_EXCEPTION(EFilerError, EStreamError);
K_EXCEPTION(EReadError, EFilerError);
K_EXCEPTION(EWriteError, EFilerError);
K_EXCEPTION(EClassNotFound, EFilerError);
K_EXCEPTION(EMethodNotFound, EFilerError);
K_EXCEPTION(EInvalidImage, EFilerError);
K_EXCEPTION(EResNotFound, Exception);
K_EXCEPTION(EListError, Exception);
K_EXCEPTION(EStringListError, Exception);
K_EXCEPTION(EComponentError, Exception);
K_EXCEPTION(EBitsError, Exception);
K_EXCEPTION(EOutOfResources, Exception);
K_EXCEPTION(EInvalidOperation, Exception);
K_EXCEPTION(EParserError, Exception);
K_EXCEPTION(EPropertyError, Exception);
K_EXCEPTION(EPropertyConvertError, Exception);
K_EXCEPTION(EThread, Exception);
// An ini file that cannot be written; ErrorCode as for EStreamError.
class EIniFileException : public Exception {
    K_CLASS(EIniFileException, Exception)
public:
    using Exception::Exception;
    Integer ErrorCode = 0;
};
K_EXCEPTION(ERegistryException, Exception);

// Where an exception goes that no caller can take any more: one raised in a
// window procedure, a timer, or while a destructor stores an edit. Called
// inside the catch block; the application installs its handler (which may
// rethrow). Null while there is no application.
extern void (*ApplicationHandleException)(TObject* Sender);
