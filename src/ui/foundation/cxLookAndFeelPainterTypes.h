// The value types of the painter interface, apart from the painters
// themselves: units that only hold a button state or a scroll-bar part
// include this alone.
#pragma once

#include "platform/rtl/Set.h"
#include "platform/rtl/TypInfo.h"

enum TcxButtonState : int { cxbsDefault, cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled };
// Streamed by name in the push button's set of assigned colours.
K_ENUM_INFO(TcxButtonState, cxbsDefault, cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled)
enum TcxArrowDirection { adUp, adDown, adLeft, adRight };
enum TcxNeighbor { nLeft, nTop, nRight, nBottom };
using TcxNeighbors = TSet<TcxNeighbor, 4>;
enum TcxScrollBarPart { sbpNone, sbpLineUp, sbpLineDown, sbpThumb, sbpPageUp, sbpPageDown };
enum TcxIndicatorKind { ikNone, ikArrow, ikEdit, ikInsert, ikMultiDot, ikMultiArrow };
enum TcxLookAndFeelStyle : int { lfsFlat, lfsStandard, lfsUltraFlat, lfsNative };
enum TcxHeaderArrows { haNone, haLeft, haRight, haBoth };
enum TcxAlignmentVert { vaTop, vaBottom, vaCenter };
