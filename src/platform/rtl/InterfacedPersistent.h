// TInterfacedPersistent: a persistent object that offers interfaces with
// owner-tied counting. References count on the owner's IInterface when the
// owner (GetOwner) offers one, and count nothing otherwise; the object never
// frees itself (its owner does).
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Persistent.h"

class TInterfacedPersistent : public TPersistent, public virtual IInterface {
    K_CLASS(TInterfacedPersistent, TPersistent)
public:
    TInterfacedPersistent() = default;
    ~TInterfacedPersistent() override;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    Integer _AddRef() override;
    Integer _Release() override;

private:
    // Looked up on first use (GetOwner is virtual, so not in the constructor)
    // and kept, so that every release goes where its add-reference went.
    IInterface* OwnerInterface();
    bool FOwnerLooked = false;
    IInterface* FOwnerInterface = nullptr;
};
