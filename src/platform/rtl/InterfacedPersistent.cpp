#include "platform/rtl/InterfacedPersistent.h"

TInterfacedPersistent::~TInterfacedPersistent() = default;

IInterface* TInterfacedPersistent::OwnerInterface() {
    if (!FOwnerLooked) {
        FOwnerLooked = true;
        TPersistent* Owner = GetOwner();
        // Not counted: the owner outlives this object, and a counted reference
        // would keep a counted owner alive for ever.
        void* P = nullptr;
        if (Owner && InterfaceDetail::CastObject(Owner, IInterface::IID(), P) && P)
            FOwnerInterface = static_cast<IInterface*>(P);
    }
    return FOwnerInterface;
}

HRESULT TInterfacedPersistent::QueryInterface(const TGUID& IID, void** Obj) {
    return QueryInterfaceOf(this, IID, Obj);
}

Integer TInterfacedPersistent::_AddRef() {
    IInterface* Owner = OwnerInterface();
    return Owner ? Owner->_AddRef() : -1;
}

Integer TInterfacedPersistent::_Release() {
    IInterface* Owner = OwnerInterface();
    return Owner ? Owner->_Release() : -1;
}
