// The value types shared by the tab control, its layout and its painters.
#pragma once

#include <vector>

#include "platform/rtl/Set.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/DrawDefs.h"

enum TcxTabPosition : Byte { tpTop, tpBottom, tpLeft, tpRight };
K_ENUM_INFO(TcxTabPosition, tpTop, tpBottom, tpLeft, tpRight)
enum TcxPCNavigatorPosition : Byte { npLeftTop, npLeftBottom, npRightTop, npRightBottom };
K_ENUM_INFO(TcxPCNavigatorPosition, npLeftTop, npLeftBottom, npRightTop, npRightBottom)
enum TcxPCOption : Byte { pcoGoDialog, pcoNoArrows, pcoSort, pcoTopToBottomText };
K_ENUM_INFO(TcxPCOption, pcoGoDialog, pcoNoArrows, pcoSort, pcoTopToBottomText)
using TcxPCOptions = TSet<TcxPCOption, 4>;
using TcxPCStyleID = Integer;

// Navigator buttons: previous 0, next 1, list 2.
enum TcxPCNavigatorButton : Byte { nbTopLeft, nbBottomRight, nbGoDialog };
using TcxPCNavigatorButtons = TSet<TcxPCNavigatorButton, 3>;
enum TcxPCNavigatorButtonState : Byte { nbsNormal, nbsPressed, nbsHotTrack, nbsDisabled };

// What changed about one tab; the painter repaints accordingly.
enum TcxPCTabPropertyChanged : Byte {
    tpcContent,     // 0
    tpcEnabled,     // 1
    tpcFocus,       // 2
    tpcHighlighted, // 3
    tpcHot,         // 4
    tpcIsMainTab,   // 5
    tpcLayout,      // 6
    tpcPressed,     // 7
    tpcSelected,    // 8
    tpcFocusMark    // 9
};

constexpr TcxPCStyleID cxPCDefaultStyle = 0;
constexpr TcxPCStyleID cxPCTabsStyle = 1;
constexpr TcxPCStyleID cxPCButtonsStyle = 2;
constexpr TcxPCStyleID cxPCFlatButtonsStyle = 3;
constexpr TcxPCStyleID cxPCFlatStyle = 5;

// Four values a painter adds to a tab's rectangle.
struct TcxPCOffsets {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Where the tabs may lie for one set of navigator buttons (filled by the painter).
struct TcxPCTabsPosition {
    TRect ContainerRect{0, 0, 0, 0}; // the part of the control where tabs lie along the strip
    int NearExtra = 0, FarExtra = 0; // added to the near area's far edge and the far area's near edge
    int RowGap = 0;                  // between the two areas
    int AvailableExtent = 0;         // along the strip; 0 or negative when nothing fits
    TRect TabsRect{0, 0, 0, 0};      // where the rows start across
};

struct TcxPCLineIndexBounds {
    int First = 0, Last = -1;
};

// Re-breaks the greedy rows Rows[FirstRow..] (same number of rows, tabs in
// order) so that every row still fits in W and the largest free space among
// them is as small as possible; among equal splits earlier rows are as full
// as possible. Extents[V] is the extent of visible tab V, I the interval
// between tabs of a row.
// Requires: every tab of the rows is narrower than W; extents and I >= 0.
void cxPCBalanceRows(std::vector<TcxPCLineIndexBounds>& Rows, size_t FirstRow, int W, int I,
                     const std::vector<int>& Extents);
