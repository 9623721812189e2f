// The least of the support library's bases: a component base class and the
// library's exception base.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

class TJvComponent : public TComponent {
    K_CLASS(TJvComponent, TComponent)
public:
    explicit TJvComponent(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
};

K_EXCEPTION(EJvException, Exception);
