/*
 * Passes the hint window class question on to the base controller.
 */
#include "GridTestSupport.h"

const TComponentMeta* TTestGridController::GetHintWindowClass() { return TcxCustomGridController::GetHintWindowClass(); }
