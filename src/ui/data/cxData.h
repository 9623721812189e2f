// The unbound data controller: active from its creation, holding its records
// in its own storage.
#pragma once

#include "ui/data/cxCustomData.h"

class TcxDataController : public TcxCustomDataController {
    K_CLASS(TcxDataController, TcxCustomDataController)
public:
    explicit TcxDataController(TComponent* AOwner);
};
