// Layout of the tab control: normal sizes from the painter, the rows of a
// multi-line strip and their order, the shown range of a single-line strip
// with its navigator buttons, the two tab areas, tab rectangles and hit
// testing. Coordinates are worked out along the strip (the direction in
// which tabs follow each other) and across it, then mapped to X and Y.
#include "ui/foundation/cxPC.h"

#include "ui/foundation/cxPCPainters.h"
#include "ui/foundation/cxPCTabs.h"

#include <algorithm>
#include <deque>

namespace {

// Turns the painter's tab sizes into stored positions, rows and two strip areas, and answers
// rectangle and hit queries from them. Calculate clamps the stored indices, measures the tabs and
// hands over to the single-line or multi-line layout. Both write the coordinate along the strip
// through PlaceAlong, then the row thickness, then the coordinate across through PlaceRowsAcross;
// the last step reads the thickness and the row numbers, so the order matters. FStripEmpty stays
// true until a layout succeeds, which makes the visible-rectangle and hit queries return nothing.
// Scrolling moves FFirstShownIndex and asks for a new layout, which may still shift it.
int AlongNear(const TRect& R, bool Horizontal) {
    return Horizontal ? R.Left : R.Top;
}
int AlongFar(const TRect& R, bool Horizontal) {
    return Horizontal ? R.Right : R.Bottom;
}
int AcrossNear(const TRect& R, bool Horizontal) {
    return Horizontal ? R.Top : R.Left;
}
int AcrossFar(const TRect& R, bool Horizontal) {
    return Horizontal ? R.Bottom : R.Right;
}

TRect MakeRect(bool Horizontal, int Along1, int Along2, int Across1, int Across2) {
    return Horizontal ? TRect{Along1, Across1, Along2, Across2} : TRect{Across1, Along1, Across2, Along2};
}

} // namespace

// FRotate is relative to the strip: it makes text vertical on a top or bottom strip, but
// horizontal on a left or right one.
bool TcxCustomTabControl::IsVerticalText() const {
    return IsHorizontalStrip() ? FRotate : !FRotate;
}

// The result uses the same numbering as TcxPCImageList's rotation kind and is also the column
// index in GetTabOrientationCode.
Integer TcxCustomTabControl::GetTextRotationKind() const {
    if (!IsVerticalText()) return 0;
    return FOptions.Contains(pcoTopToBottomText) ? 2 : 1;
}

// True when the first tab sits at the far end and the rest follow backwards. An unrotated left
// strip whose text reads bottom to top is such a case: its first tab is the lowest one.
bool TcxCustomTabControl::IsReversedStrip() const {
    const bool Both = FRotate && FOptions.Contains(pcoTopToBottomText);
    const bool Neither = !FRotate && !FOptions.Contains(pcoTopToBottomText);
    return IsHorizontalStrip() ? Both : Neither;
}

// Rotated tabs swap the painter's two gaps, so callers can take cx as the gap along the strip and
// cy as the gap between rows.
TSize TcxCustomTabControl::GetIntervals() {
    TSize S = FPainter->GetTabsIntervals();
    if (FRotate) std::swap(S.cx, S.cy);
    return S;
}

// Rotated tabs lie side by side by their height, which they share, so the index matters just for
// unrotated tabs.
Integer TcxCustomTabControl::TabExtent(Integer VisibleIndex) {
    return FRotate ? FTabs->TabNormalHeight : FVisibleTabList->GetTab(VisibleIndex)->NormalWidth;
}

void TcxCustomTabControl::Calculate() {
    const Integer Count = GetVisibleTabCount();
    // Kept apart because the trial placement from tab 0 overwrites FFirstShownIndex, and the
    // scroll position is still needed after it.
    const Integer RestoreFirst = FFirstShownIndex;
    FNearTabArea = FFarTabArea = TRect{};
    if (FFirstShownIndex == -1 && Count > 0) FFirstShownIndex = 0;
    // With no visible tabs this gives -1, the same value that means "no first tab" above.
    if (FFirstShownIndex > Count - 1) FFirstShownIndex = Count - 1;
    FLastShownIndex = FFirstShownIndex;
    if (FHotTab >= Count) FHotTab = -1;
    if (FMainTabVisibleIndex >= Count) FMainTabVisibleIndex = -1;
    if (FPressedTab >= Count) FPressedTab = -1;
    if (FFocusedTab >= Count) FFocusedTab = -1;
    FRowCount = FRowsBefore = 0;
    // Assumed until a layout finds room, so the early returns below and in the two layouts leave
    // the strip unpaintable and unhittable.
    FStripEmpty = true;
    if (FTabIndex > FTabs->GetCount() - 1) FTabIndex = FTabs->GetCount() - 1;
    RecalcMainTab();
    if (Count == 0) {
        FNavigatorButtons = {};
        return;
    }
    if (FTabs->GetCount() == 0) cxPCRaise("TcxCustomTabControl", "CalculateTabNormalSizes", "Tabs.Count = 0");
    FTabs->TabNormalHeight = FPainter->CalculateTabNormalHeight();
    // Measures hidden tabs too, by tab index rather than visible index. It also wipes out the
    // widths that stretching gave the tabs in an earlier multi-line layout.
    for (Integer I = 0; I < FTabs->GetCount(); ++I)
        FTabs->GetTab(I)->NormalWidth = FPainter->CalculateTabNormalWidth(I);
    // The saved first index is clamped on the way in: -1 becomes 0 and an index past the end
    // becomes the last visible tab.
    if (FMultiLine)
        CalculateMultiLine();
    else
        CalculateSingleLine(RestoreFirst < 0 ? 0 : std::min(RestoreFirst, Count - 1));
    // Comes last because a painter's offsets can depend on the main tab and on the side its row
    // ended up on.
    UpdateTabOffsets();
}

void TcxCustomTabControl::UpdateTabOffsets() {
    if (!FPainter) return;
    for (Integer V = 0; V < GetVisibleTabCount(); ++V)
        FPainter->GetTabOffsets(V, FVisibleTabList->GetTab(V)->Offsets);
}

// Walks the tabs by distance D from the start and mirrors that distance on a reversed strip. With
// 100 pixels from 0, extents of 50 and a gap of 3, tabs start at D = 0, 53 and 106: the second is
// shown but cut, since 53 + 50 - 1 = 102 exceeds 99. Reversed, the first tab starts at 99 - 0 - 50
// + 1 = 50.
void TcxCustomTabControl::PlaceAlong(Integer First, Integer Last, const TcxPCTabsPosition& P,
                                     Integer& LastShown, bool& LastInside, Integer& LastPlaced) {
    const bool H = IsHorizontalStrip();
    const bool Reversed = IsReversedStrip();
    const int Start = AlongNear(P.TabsRect, H);
    const int End = Start + P.AvailableExtent - 1;
    const int Interval = GetIntervals().cx;
    const int MinPart = FRotate ? FPainter->GetMinTabVisiblePart().cy : FPainter->GetMinTabVisiblePart().cx;
    int D = 0; // distance from the start of the walk
    // Tabs past the end of the strip still get a coordinate; the shown range is what keeps them
    // off the screen.
    LastShown = First - 1;
    LastPlaced = First - 1;
    LastInside = false;
    for (Integer V = First; V <= Last; ++V) {
        TcxTab* Tab = FVisibleTabList->GetTab(V);
        const int E = TabExtent(V);
        const int Near = Reversed ? End - D - E + 1 : Start + D;
        (H ? Tab->Left : Tab->Top) = Near;
        // One pixel inside is enough to count as shown, while LastInside tells whether that last
        // shown tab also ends inside.
        if (D <= End - Start) {
            LastShown = V;
            LastInside = D + E - 1 <= End - Start;
        }
        // A stricter test than being shown: MinPart pixels of the tab must fit.
        if (D + MinPart - 1 <= End - Start) LastPlaced = V;
        D += E + Interval;
    }
}

// Stores its result in the shown-range fields even when it fails, so a caller that tries several
// starts must repeat the one it wants last. True means the last tab ends inside the strip.
bool TcxCustomTabControl::PlaceSingleLineFrom(Integer First, const TcxPCTabsPosition& P) {
    Integer LastShown, LastPlaced;
    bool Inside;
    PlaceAlong(First, GetVisibleTabCount() - 1, P, LastShown, Inside, LastPlaced);
    FFirstShownIndex = First;
    FLastShownIndex = LastShown;
    FLastShownInside = Inside;
    return LastShown == GetVisibleTabCount() - 1 && Inside;
}

// First tries the whole strip without buttons. If that fails, the buttons take their share of the
// room and the strip is placed again from the saved first tab.
void TcxCustomTabControl::CalculateSingleLine(Integer RestoreFirst) {
    const Integer Count = GetVisibleTabCount();
    FRowCount = 1;
    FRowsBefore = (FTabPosition == tpTop || FTabPosition == tpLeft) ? 1 : 0;
    TcxPCTabsPosition P;
    FPainter->CalculateTabsPosition({}, P);
    bool Placed = false;
    if (P.AvailableExtent > 0) {
        if (PlaceSingleLineFrom(0, P)) {
            FNavigatorButtons = {};
            Placed = true;
        } else {
            TcxPCNavigatorButtons Buttons;
            // The arrows go away just when both options are set. pcoNoArrows alone has no effect,
            // since the user would have no button left to reach the hidden tabs.
            if (!(FOptions.Contains(pcoNoArrows) && FOptions.Contains(pcoGoDialog)))
                Buttons.Include(nbTopLeft).Include(nbBottomRight);
            if (FOptions.Contains(pcoGoDialog)) Buttons.Include(nbGoDialog);
            FNavigatorButtons = Buttons;
            FPainter->CalculateTabsPosition(Buttons, P);
            if (P.AvailableExtent > 0) {
                Placed = true;
                Integer First = RestoreFirst;
                // When the tail fits with room to spare, earlier tabs are pulled in. With 120
                // pixels, no gap and five tabs of 50, a start at tab 4 moves to 3 (100 pixels) and
                // stops there, because 2 would need 150.
                if (PlaceSingleLineFrom(First, P)) {
                    while (First > 0 && PlaceSingleLineFrom(First - 1, P))
                        --First;
                    // The failed trial one tab earlier has overwritten the positions and the shown
                    // range, so the accepted start is placed again.
                    PlaceSingleLineFrom(First, P);
                }
            }
        }
    } else {
        FNavigatorButtons = {};
    }
    // A button that is not on the strip loses its hot and pressed marks, so nothing stale is left
    // if it returns later.
    for (int I = 0; I < 3; ++I) {
        auto B = static_cast<TcxPCNavigatorButton>(I);
        if (!FNavigatorButtons.Contains(B)) {
            FHotButtons.Exclude(B);
            FPressedButtons.Exclude(B);
            FButtonStates[B] = nbsNormal;
        }
    }
    // Needs the final shown range, from which CanScrollButton decides.
    UpdateNavigatorButtonStates();
    if (!Placed) {
        FRowCount = 0;
        FRowsBefore = 0;
        // A last index before the first makes the shown range empty.
        FLastShownIndex = FFirstShownIndex - 1;
        return;
    }
    FStripEmpty = false;
    // Clears row numbers a multi-line layout may have left behind; PlaceRowsAcross reads them.
    for (Integer V = 0; V < Count; ++V) {
        TcxTab* Tab = FVisibleTabList->GetTab(V);
        Tab->Row = Tab->VisibleRow = 0;
    }
    ComputeRowExtent();
    PlaceRowsAcross(P);
}

// The thickness of a row across the strip. For rotated tabs it is the widest tab's width, and on a
// single line just the shown tabs count, so scrolling can change it.
void TcxCustomTabControl::ComputeRowExtent() {
    if (!FRotate) {
        FRowExtent = FTabs->TabNormalHeight;
        return;
    }
    Integer First = 0, Last = GetVisibleTabCount() - 1;
    if (!FMultiLine && FFirstShownIndex >= 0) {
        First = FFirstShownIndex;
        // Keeps at least the first tab in the range when nothing counted as shown.
        Last = std::max(FFirstShownIndex, FLastShownIndex);
    }
    Integer E = 0;
    for (Integer V = First; V <= Last; ++V)
        E = std::max<Integer>(E, FVisibleTabList->GetTab(V)->NormalWidth);
    // A limit below the painter's minimum width is ignored. With a widest tab of 180 and a minimum
    // of 40, a limit of 100 gives 100 but a limit of 20 leaves 180.
    if (FMaxRotatedTabWidth >= 1 && FMaxRotatedTabWidth >= FPainter->GetMinTabNormalWidth())
        E = std::min(E, FMaxRotatedTabWidth);
    FRowExtent = E;
}

// The balancing bisects on the largest free space F. For a given F a row
// starting at tab A may end before any tab B of a window [Lo(A), Hi(A)]: long
// enough to leave at most F free, short enough to fit; both ends only grow
// with A. The numbers of rows the tabs from A on can be split into form an
// interval [MinRows(A), MaxRows(A)], so one sweep from the last tab with two
// monotone queues over the window tells whether exactly K rows are possible:
// O(N) per F, O(N log W) in all.
void cxPCBalanceRows(std::vector<TcxPCLineIndexBounds>& Rows, size_t FirstRow, int W, int I,
                     const std::vector<int>& Extents) {
    // A single row has no neighbour to trade tabs with. The sum is written on the right because
    // size_t cannot go below zero.
    if (Rows.size() < FirstRow + 2) return;
    const int K = static_cast<int>(Rows.size() - FirstRow);
    // From here on tabs are counted from the start of the run; Base turns them back into visible
    // indices when the rows are written.
    const int Base = Rows[FirstRow].First;
    const int N = Rows.back().Last - Base + 1;
    // Prefix sums make each length a subtraction. Extents 30, 40 and 20 with a gap of 3 give
    // Length(0, 3) = 90 + 6 = 96.
    std::vector<Int64> Sum(static_cast<size_t>(N) + 1, 0);
    for (int J = 0; J < N; ++J)
        Sum[J + 1] = Sum[J] + Extents[static_cast<size_t>(Base + J)];
    // Length of tabs [A, B) with their intervals.
    auto Length = [&](int A, int B) { return Sum[B] - Sum[A] + Int64(B - A - 1) * I; };
    // Marks tabs that cannot be split for this F. It is far above any real row count, yet adding 1
    // to it does not overflow an int.
    constexpr int None = 1 << 30;
    std::vector<int> MinRows(static_cast<size_t>(N) + 1), MaxRows(static_cast<size_t>(N) + 1);
    std::vector<int> Lo(static_cast<size_t>(N)), Hi(static_cast<size_t>(N));
    auto Solve = [&](Int64 F) {
        // Past the last tab there is nothing left to split, which takes exactly zero rows.
        MinRows[N] = MaxRows[N] = 0;
        // Window positions, the nearest in front; MinQ's values grow and
        // MaxQ's fall toward the back, so the back holds the answer.
        std::deque<int> MinQ, MaxQ;
        // L = N + 1 means that no row end is long enough yet. H, L and Added just move down as A
        // does.
        int H = N, L = N + 1, Added = N + 1;
        for (int A = N - 1; A >= 0; --A) {
            // Stops at A + 1, so a row keeps at least one tab.
            while (H > A + 1 && Length(A, H) > W)
                --H;
            while (L - 1 > A && Length(A, L - 1) >= W - F)
                --L;
            if (L <= N && Length(A, L) < W - F) L = N + 1;
            Lo[A] = L, Hi[A] = H;
            // Ends beyond H no longer fit and, as H does not grow again, can be dropped for good.
            while (!MinQ.empty() && MinQ.back() > H)
                MinQ.pop_back();
            while (!MaxQ.empty() && MaxQ.back() > H)
                MaxQ.pop_back();
            // Queues the ends that have just entered the window. Those above H are skipped, since
            // no smaller A can reach them either.
            for (int B = std::min(Added - 1, H); B >= L; --B) {
                // The new end is nearer and stays in the window longer, so a farther one that is
                // no better can no longer become the answer.
                while (!MinQ.empty() && MinRows[MinQ.front()] >= MinRows[B])
                    MinQ.pop_front();
                MinQ.push_front(B);
                while (!MaxQ.empty() && MaxRows[MaxQ.front()] <= MaxRows[B])
                    MaxQ.pop_front();
                MaxQ.push_front(B);
            }
            Added = std::min(Added, L);
            const bool Any = L <= H && !MinQ.empty() && MinRows[MinQ.back()] < None;
            MinRows[A] = Any ? MinRows[MinQ.back()] + 1 : None;
            MaxRows[A] = Any ? MaxRows[MaxQ.back()] + 1 : -None;
        }
        return MinRows[0] <= K && K <= MaxRows[0];
    };
    // F = W accepts rows of any length that fit. If even that cannot give K rows, the rows stay as
    // they were filled.
    Int64 LoF = 0, HiF = W;
    if (!Solve(HiF)) return;
    while (LoF < HiF) {
        const Int64 Mid = (LoF + HiF) / 2;
        if (Solve(Mid))
            HiF = Mid;
        else
            LoF = Mid + 1;
    }
    // The last trial may have been for a different F, and the loop below reads the Lo, Hi, MinRows
    // and MaxRows that this call fills.
    Solve(LoF);
    // Each row as long as it can be while the rest still makes the rows left.
    int A = 0;
    for (int R = 0; R < K; ++R) {
        const int Left = K - R - 1;
        int Best = -1;
        // Takes the longest end from which the remaining tabs still make exactly Left rows. Four
        // tabs of 40 in 130 pixels without a gap fill as 3 + 1; the smallest F is 50, the end
        // after three tabs leaves a last row that is too short, and the result is 2 + 2.
        for (int B = Hi[A]; B >= Lo[A] && B > A; --B)
            if (MinRows[B] <= Left && Left <= MaxRows[B]) {
                Best = B;
                break;
            }
        Rows[FirstRow + static_cast<size_t>(R)] = {Base + A, Base + Best - 1};
        A = Best;
    }
}

// Fills rows greedily, balances runs of them, stretches the tabs, then places and orders the rows.
void TcxCustomTabControl::CalculateMultiLine() {
    const Integer Count = GetVisibleTabCount();
    FNavigatorButtons = {};
    for (auto& S : FButtonStates)
        S = nbsNormal;
    FHotButtons = FPressedButtons = {};
    TcxPCTabsPosition P;
    FPainter->CalculateTabsPosition({}, P);
    const Integer W = P.AvailableExtent;
    if (W <= 0) return;
    const Integer I = GetIntervals().cx;
    std::vector<TcxPCLineIndexBounds> Rows;
    std::vector<int> Extents(static_cast<size_t>(Count));
    for (Integer V = 0; V < Count; ++V)
        Extents[static_cast<size_t>(V)] = TabExtent(V);
    // A tab as wide as the strip gets its own row and ends the run; just the rows from RunStart on
    // are balanced together.
    size_t RunStart = 0;
    Int64 Running = 0;
    const bool Balance = !(FRotate && FRaggedRight);
    for (Integer V = 0; V < Count; ++V) {
        const Integer E = TabExtent(V);
        if (E < W) {
            // Running already holds the gap after the last tab, so the test is exact: with W = 100
            // and a gap of 3, a tab of 47 still fits after one of 50, a tab of 48 does not.
            // Running is 0 after a full-width tab and forces a new row.
            if (Rows.empty() || Running == 0 || Running + E > W) {
                Rows.push_back({V, V});
                Running = 0;
            } else {
                Rows.back().Last = V;
            }
            Running += E + I;
        } else {
            // Must come before the wide tab's row is added, because balancing takes everything up
            // to the last row.
            if (Balance && Rows.size() - RunStart >= 2) cxPCBalanceRows(Rows, RunStart, W, I, Extents);
            // Cuts the tab to the strip, unless the painter's minimum width leaves no room for
            // that.
            if (!FRotate && FPainter->GetMinTabNormalWidth() < W) FVisibleTabList->GetTab(V)->NormalWidth = W;
            Rows.push_back({V, V});
            Running = 0;
            RunStart = Rows.size();
        }
    }
    if (Balance && Rows.size() - RunStart >= 2) cxPCBalanceRows(Rows, RunStart, W, I, Extents);
    // A single row is left to the single-line layout, which can add navigator buttons. FMultiLine
    // is off meanwhile because ComputeRowExtent reads it.
    if (Rows.size() == 1) {
        FMultiLine = false;
        CalculateSingleLine(0);
        FMultiLine = true;
        return;
    }
    FStripEmpty = false;
    FRowCount = static_cast<Integer>(Rows.size());
    FFirstShownIndex = 0;
    FLastShownIndex = Count - 1;
    FLastShownInside = true;
    for (size_t R = 0; R < Rows.size(); ++R) {
        const auto& Row = Rows[R];
        if (!FRotate && !FRaggedRight) {
            Int64 SumW = 0;
            for (Integer V = Row.First; V <= Row.Last; ++V)
                SumW += FVisibleTabList->GetTab(V)->NormalWidth;
            const Int64 Free = W - (SumW + Int64(Row.Last - Row.First) * I);
            // Free space is shared in proportion to the widths, rounded down, and the last tab
            // takes the remainder. Three tabs of 50 with 10 pixels free get 3, 3 and 4.
            if (Free > 0 && SumW > 0) {
                Int64 Given = 0;
                for (Integer V = Row.First; V < Row.Last; ++V) {
                    TcxTab* Tab = FVisibleTabList->GetTab(V);
                    const Int64 Add = Int64(Tab->NormalWidth) * Free / SumW;
                    Tab->NormalWidth += static_cast<Integer>(Add);
                    Given += Add;
                }
                FVisibleTabList->GetTab(Row.Last)->NormalWidth += static_cast<Integer>(Free - Given);
            }
        }
        Integer LastShown, LastPlaced;
        bool Inside;
        // Follows the stretching because it reads the new widths.
        PlaceAlong(Row.First, Row.Last, P, LastShown, Inside, LastPlaced);
        for (Integer V = Row.First; V <= Row.Last; ++V)
            FVisibleTabList->GetTab(V)->Row = static_cast<Integer>(R);
    }
    ComputeRowExtent();
    OrderRows();
    PlaceRowsAcross(P);
}

// Numbers the rows across the strip as if it stood at the top or left, moves the selected row next
// to the page if the painter wants that, and mirrors the result for bottom and right strips.
void TcxCustomTabControl::OrderRows() {
    const Integer Rows = FRowCount;
    const Integer Count = GetVisibleTabCount();
    bool Reverse;
    // The comparison with the position cancels the mirroring at the end: in an unrotated bottom
    // strip of 3 rows, row 0 becomes 2 here and 0 again later.
    if (IsHorizontalStrip())
        Reverse = (FRotate && !FOptions.Contains(pcoTopToBottomText)) != (FTabPosition == tpBottom);
    else
        Reverse = (!FRotate && FOptions.Contains(pcoTopToBottomText)) != (FTabPosition == tpRight);
    for (Integer V = 0; V < Count; ++V) {
        TcxTab* Tab = FVisibleTabList->GetTab(V);
        Tab->VisibleRow = Reverse ? Rows - Tab->Row - 1 : Tab->Row;
    }
    FRowsBefore = Rows;
    RecalcMainTab();
    if (FMainTabVisibleIndex != -1 && FPainter->GetClass()->MovesSelectedRowToPage) {
        const Integer S = FVisibleTabList->GetTab(FMainTabVisibleIndex)->VisibleRow;
        // With FScrollOpposite the rows up to the selected one stay and the others go to the
        // opposite side of the page. Otherwise all rows rotate until the selected one is last:
        // with 3 rows and S = 0, rows 0, 1, 2 become 2, 0, 1.
        if (FScrollOpposite) {
            FRowsBefore = S + 1;
        } else {
            for (Integer V = 0; V < Count; ++V) {
                TcxTab* Tab = FVisibleTabList->GetTab(V);
                Tab->VisibleRow = (Tab->VisibleRow + Rows - S - 1) % Rows;
            }
        }
    }
    if (FTabPosition == tpBottom || FTabPosition == tpRight) {
        for (Integer V = 0; V < Count; ++V) {
            TcxTab* Tab = FVisibleTabList->GetTab(V);
            Tab->VisibleRow = Rows - Tab->VisibleRow - 1;
        }
        FRowsBefore = Rows - FRowsBefore;
    }
}

// Rows before FRowsBefore count from the near edge, the others from the far edge. With E = 20, G =
// 3, a near edge of 2 and a far edge of 200, near row 1 starts at 25, and the last of 3 rows, when
// on the far side, starts at 180.
void TcxCustomTabControl::PlaceRowsAcross(const TcxPCTabsPosition& P) {
    const bool H = IsHorizontalStrip();
    const Integer E = FRowExtent, G = GetIntervals().cy, Rows = FRowCount;
    const int TabsNear = AcrossNear(P.TabsRect, H), TabsFar = AcrossFar(P.TabsRect, H);
    for (Integer V = 0; V < GetVisibleTabCount(); ++V) {
        TcxTab* Tab = FVisibleTabList->GetTab(V);
        const Integer R = Tab->VisibleRow;
        const int Across =
            R < FRowsBefore ? R * (E + G) + TabsNear : TabsFar - (Rows - R) * E - (Rows - R - 1) * G;
        (H ? Tab->Top : Tab->Left) = Across;
    }
    const int CNear = AcrossNear(P.ContainerRect, H), CFar = AcrossFar(P.ContainerRect, H);
    const int ANear = AlongNear(P.ContainerRect, H), AFar = AlongFar(P.ContainerRect, H);
    int NearEnd = std::min(CFar, FRowsBefore * (E + G) + TabsNear + P.NearExtra - G);
    int FarStart = std::max(CNear, TabsFar + G + P.FarExtra - (Rows - FRowsBefore) * (E + G));
    const bool HasNear = FRowsBefore > 0, HasFar = Rows - FRowsBefore > 0;
    // When space is short the two areas could overlap. The side named by the tab position keeps
    // its room and the other one gives way, with the gap G between them.
    if (HasNear && HasFar) {
        if (FTabPosition == tpTop || FTabPosition == tpLeft)
            FarStart = std::max(FarStart, std::min(NearEnd + G, CFar));
        else
            NearEnd = std::min(NearEnd, std::max(FarStart - G, CNear));
    }
    FNearTabArea = HasNear ? MakeRect(H, ANear, AFar, CNear, NearEnd) : TRect{};
    FFarTabArea = HasFar ? MakeRect(H, ANear, AFar, FarStart, CFar) : TRect{};
}

// ------------------------------------------------------------- rectangles

TRect TcxCustomTabControl::GetTabNormalRect(Integer VisibleIndex) {
    TcxTab* Tab = FVisibleTabList->GetTab(VisibleIndex);
    int W, Hh;
    // For vertical text the tab's height becomes the rectangle's width. Rotated tabs take the
    // common row thickness as their length, so they line up even when their own widths differ.
    if (IsVerticalText()) {
        W = FTabs->TabNormalHeight;
        Hh = FRotate ? FRowExtent : Tab->NormalWidth;
    } else {
        W = FRotate ? FRowExtent : Tab->NormalWidth;
        Hh = FTabs->TabNormalHeight;
    }
    return TRect{Tab->Left, Tab->Top, Tab->Left + W, Tab->Top + Hh};
}

// Offsets are added to the edges, so negative left and top values enlarge the tab: {-2, -2, 2, 1}
// turns (10, 10, 60, 30) into (8, 8, 62, 31).
TRect TcxCustomTabControl::GetTabFullRect(Integer VisibleIndex) {
    TRect R = GetTabNormalRect(VisibleIndex);
    const TcxPCOffsets& O = FVisibleTabList->GetTab(VisibleIndex)->Offsets;
    return TRect{R.Left + O.Left, R.Top + O.Top, R.Right + O.Right, R.Bottom + O.Bottom};
}

bool TcxCustomTabControl::IsNearSideTab(Integer VisibleIndex) {
    return FVisibleTabList->GetTab(VisibleIndex)->VisibleRow < FRowsBefore;
}

TRect TcxCustomTabControl::GetTabVisibleRect(Integer VisibleIndex) {
    if (FStripEmpty || FHideTabs || VisibleIndex < 0 || VisibleIndex >= GetVisibleTabCount()) return {};
    // The shown range matters for one row; with more rows every tab is shown.
    if (!FMultiLine || FRowCount <= 1)
        if (VisibleIndex < FFirstShownIndex || VisibleIndex > FLastShownIndex) return {};
    const TRect Full = GetTabFullRect(VisibleIndex);
    const TRect Area = IsNearSideTab(VisibleIndex) ? FNearTabArea : FFarTabArea;
    TRect R;
    if (!IntersectRect(&R, &Full, &Area)) return {};
    return R;
}

Integer TcxCustomTabControl::GetTabOrientationCode(Integer VisibleIndex) {
    static const Integer Codes[4][3] = {{1, 2, 3}, {10, 11, 12}, {6, 4, 5}, {9, 7, 8}};
    const bool Near = IsNearSideTab(VisibleIndex);
    // The side picks the table row (near and far of a horizontal strip, then of a vertical one)
    // and the text rotation picks the column. A near tab on a horizontal strip with unturned text
    // gives 1.
    const int Side = IsHorizontalStrip() ? (Near ? 0 : 1) : (Near ? 2 : 3);
    return Codes[Side][GetTextRotationKind()];
}

Integer TcxCustomTabControl::VisibleIndexOfTabAt(int X, int Y) {
    if (FStripEmpty || FHideTabs || !FPainter) return -1;
    Integer First = 0, Last = GetVisibleTabCount() - 1;
    if (!FMultiLine || FRowCount <= 1) First = FFirstShownIndex, Last = FLastShownIndex;
    for (Integer V = std::max<Integer>(First, 0); V <= Last; ++V) {
        // The clipped rectangle is tested first; the painter can then still reject a point inside
        // it.
        const TRect R = GetTabVisibleRect(V);
        if (PtInRect(&R, TPoint{X, Y}) && FPainter->IsTabHit(V, X, Y)) return V;
    }
    return -1;
}

// --------------------------------------------------------- scrolling

bool TcxCustomTabControl::CanScrollButton(TcxPCNavigatorButton Button) {
    const Integer Count = GetVisibleTabCount();
    if (Button == nbTopLeft) return FFirstShownIndex > 0;
    if (Button == nbBottomRight) {
        if (FLastShownIndex == Count - 1 && FLastShownInside) return false;
        if (FLastShownIndex >= Count) return false;
        // A single shown tab that is also the last cannot be scrolled further, even if it is cut
        // off.
        if (FFirstShownIndex == FLastShownIndex && FLastShownIndex == Count - 1) return false;
        return true;
    }
    return true;
}

void TcxCustomTabControl::UpdateNavigatorButtonStates() {
    if (!FNavigatorButtons.Contains(nbTopLeft)) return;
    bool Changed = false;
    for (auto B : {nbTopLeft, nbBottomRight}) {
        const bool Can = CanScrollButton(B);
        if (!Can && FButtonStates[B] != nbsDisabled) {
            FHotButtons.Exclude(B);
            FPressedButtons.Exclude(B);
            SetNavigatorButtonState(B, nbsDisabled);
            Changed = true;
        } else if (Can && FButtonStates[B] == nbsDisabled) {
            SetNavigatorButtonState(B, nbsNormal);
            Changed = true;
        }
    }
    // Hot tracking is not refreshed from within a layout.
    if (Changed && !FInLayout) UpdateHotTrackAtCursor();
}

// The sign of Delta picks the arrow whose state decides. The layout that follows may move the
// first tab back again to fill the strip.
void TcxCustomTabControl::ScrollTabs(Integer Delta) {
    const Integer Count = GetVisibleTabCount();
    if (Count == 0 || FMultiLine) return;
    const auto B = Delta < 0 ? nbTopLeft : nbBottomRight;
    if (FButtonStates[B] == nbsDisabled || !CanScrollButton(B)) return;
    FFirstShownIndex = std::clamp<Integer>(FFirstShownIndex + Delta, 0, Count - 1);
    RequestLayout();
}

// Scrolls as little as needed: an earlier tab becomes the first one, a later or cut tab gets the
// earliest first tab that still lets it end inside.
void TcxCustomTabControl::MakeTabVisible(Integer V) {
    if (FMultiLine && FRowCount > 1) return;
    if (V < 0 || V >= GetVisibleTabCount() || !FPainter) return;
    if (V < FFirstShownIndex) {
        FFirstShownIndex = V;
    } else if (V > FLastShownIndex || (V == FLastShownIndex && !FLastShownInside)) {
        TcxPCTabsPosition P;
        FPainter->CalculateTabsPosition(FNavigatorButtons, P);
        const Int64 W = P.AvailableExtent, I = GetIntervals().cx;
        if (W <= 0) {
            FFirstShownIndex = V;
        } else {
            Int64 Sum = TabExtent(V);
            Integer F = V;
            // Walks back while the tabs fit together. With W = 100, a gap of 3 and extents of 40,
            // tab 5 takes tab 4 along (83), but tab 3 would make 126.
            while (F > 0) {
                const Int64 Next = Sum + I + TabExtent(F - 1);
                if (!(Sum + I < W && Next <= W)) break;
                Sum = Next;
                --F;
            }
            FFirstShownIndex = F;
        }
    } else {
        return;
    }
    RequestLayout();
}
