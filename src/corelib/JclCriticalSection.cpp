/*
 * The counting methods drive the owned section instead of a count, so an _AddRef needs its
 * _Release on the same thread, and the constant 0 means that dropping a reference never frees the
 * object.
 */
#include "corelib/JclCriticalSection.h"

#include "platform/rtl/SyncObjs.h"

TJclCriticalSection::TJclCriticalSection() : FSection(std::make_unique<TCriticalSection>()) {}

TJclCriticalSection::~TJclCriticalSection() = default;

TJclIntfCriticalSection::TJclIntfCriticalSection() : FSection(std::make_unique<TCriticalSection>()) {}

TJclIntfCriticalSection::~TJclIntfCriticalSection() = default;

HRESULT TJclIntfCriticalSection::QueryInterface(const TGUID& IID, void** Obj) {
    return QueryInterfaceOf(this, IID, Obj);
}

Integer TJclIntfCriticalSection::_AddRef() {
    FSection->Enter();
    return 0;
}

Integer TJclIntfCriticalSection::_Release() {
    FSection->Leave();
    return 0;
}
