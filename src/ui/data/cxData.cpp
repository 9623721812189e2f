/*
 * Reports itself active from its constructor, with no separate opening step.
 */
#include "ui/data/cxData.h"

TcxDataController::TcxDataController(TComponent* AOwner) : TcxCustomDataController(AOwner) {
    ActiveChanged(true);
}
