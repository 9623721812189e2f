// Critical sections of the support library: a plain one, and one bound to
// an interface reference (taking a reference enters it, dropping the
// reference leaves it), so that a scope holds the lock for its lifetime.
#pragma once

#include "platform/rtl/Interfaces.h"

#include <memory>

class TCriticalSection;

class TJclCriticalSection : public TObject {
    K_CLASS(TJclCriticalSection, TObject)
public:
    TJclCriticalSection();
    ~TJclCriticalSection() override;

private:
    std::unique_ptr<TCriticalSection> FSection;
};

// Not reference-counted: freed explicitly by its creator. The section is
// recursive per thread, so nested references on one thread do not block.
class TJclIntfCriticalSection : public TObject, public virtual IInterface {
    K_CLASS(TJclIntfCriticalSection, TObject)
public:
    TJclIntfCriticalSection();
    ~TJclIntfCriticalSection() override;

    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    // Enters the section; returns 0.
    Integer _AddRef() override;
    // Leaves the section; returns 0.
    Integer _Release() override;

private:
    std::unique_ptr<TCriticalSection> FSection;
};
