// The page-level parts of the designer's commands: the arrow keys' scores
// and neighbours, Alt, Ctrl and Shift with arrows, fit to grid, z-order and
// deletion with restrictions and child bands.
#include "report/designer/frDesignerCommands.h"

#include "DesignPagesSupport.h"
#include "report/engine/frBandView.h"
#include "report/engine/frView.h"

#include <gtest/gtest.h>

namespace {
// Each arrow is a step in x and y, with y growing downwards, so Up is -1.
constexpr TfrArrow Left{-1, 0}, Up{0, -1}, Right{1, 0}, Down{0, 1};

class DesignerCommands : public DesignPages {};
} // namespace

TEST_F(DesignerCommands, ArrowScoresFollowTheDistanceAlongAndAcross) {
    // S = (100, 100, 40, 20): right edge o = 140, bottom t = 120.
    TfrPage* P = Page(0);
    TfrView* S = Add(P, "S", 100, 100, 40, 20);
    struct Case {
        const char* What;
        Integer X, Y, W, H;
        TfrArrow Arrow;
        Integer Score;
    };
    // A score adds the offset across the arrow to the distance along it. With a gap, the distance
    // runs between facing edges: 150 - 140 = 10. When the two overlap along the arrow, it runs
    // between like edges: 120 - 100 = 20, plus 5 across. A candidate lying behind S gets 10000
    // plus its negative distance, so it is chosen only when nothing lies ahead, and the farthest
    // one first: 10000 - 60.
    const Case Cases[] = {
        {"right, same line, gap 10", 150, 100, 30, 20, Right, 10},
        {"right, wholly above by 5", 150, 60, 30, 35, Right, 5 + 10},
        {"right, wholly below by 7", 150, 127, 30, 20, Right, 7 + 10},
        {"right, spanning S vertically", 160, 90, 30, 40, Right, 0 + 20},
        {"right, overlapping S horizontally", 120, 105, 30, 20, Right, 5 + 20},
        {"right, starting left of S: out of the race, wraps", 40, 100, 30, 20, Right, 10000 - 60},
        {"left, same line, gap 20", 50, 100, 30, 20, Left, 20},
        {"left, overlapping S horizontally", 80, 100, 30, 20, Left, 30},
        {"left, ending right of S", 120, 100, 30, 20, Left, 10000 - 10},
        {"down, same column, gap 10", 100, 130, 40, 20, Down, 10},
        {"down, wholly left by 10", 50, 130, 40, 20, Down, 10 + 10},
        {"down, wholly right by 5", 145, 140, 40, 20, Down, 5 + 20},
        {"down, starting inside S's width", 110, 125, 40, 20, Down, 10 + 5},
        {"down, covering S's width", 90, 150, 60, 20, Down, 0 + 30},
        {"down, narrower and starting left", 90, 150, 30, 20, Down, -10 + 30},
        {"down, starting above: out", 100, 90, 40, 50, Down, 10000 - 10},
        {"up, same column, gap 30", 100, 50, 40, 20, Up, 30},
        {"up, overlapping S vertically", 100, 90, 40, 20, Up, 10},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TfrView* Candidate = Add(P, "C", C.X, C.Y, C.W, C.H);
        EXPECT_EQ(frArrowScore(S, Candidate, C.Arrow), C.Score);
        // The candidate was added last, so the last index removes it and leaves S alone for the
        // next case.
        P->Delete(Integer(P->Objects.size()) - 1);
    }
}

TEST_F(DesignerCommands, TheNearestUnselectedObjectWinsAndBandsAreSkipped) {
    TfrPage* P = Page(0);
    AddBand(P, "B", btMasterData, 90, 60); // a band never wins
    TfrView* S = Add(P, "S", 100, 100, 40, 20);
    TfrView* Near = Add(P, "N", 150, 102, 30, 20); // 2 off the line, 10 away
    Add(P, "F", 200, 100, 30, 20);                 // on the line, 60 away
    TfrView* Tie = Add(P, "T", 150, 102, 30, 20);  // as near as N, later
    S->Selected = 1;
    // N scores 10 + 2 = 12 and F scores 60, so being on the line does not outweigh being near. T
    // also scores 12, and the earlier object wins a tie.
    EXPECT_EQ(frFindArrowNeighbour(P, S, Right), Near);
    Near->Selected = 1; // selected objects are no candidates
    EXPECT_EQ(frFindArrowNeighbour(P, S, Right), Tie);
    Select(P, "SNFT");
    // Only the band is left unselected, and it is no candidate, so there is no neighbour at all
    // and the answer is null.
    EXPECT_EQ(frFindArrowNeighbour(P, S, Down), nullptr);
}

TEST_F(DesignerCommands, AltMovesAgainstTheNeighbourOnlyAcrossAGap) {
    TfrPage* P = Page(0);
    TfrView* S = Add(P, "S", 100, 100, 40, 20);
    TfrView* R = Add(P, "R", 200, 300, 30, 20);
    struct Case {
        TfrArrow Arrow;
        Integer RX, RY;
        bool Moves;
        Integer X, Y;
    };
    // S stops with its edge touching R: rightwards at 200 - 40 = 160, leftwards at 20 + 30 = 50,
    // down at 200 - 20 = 180, up at 20 + 20 = 40. Where R already overlaps S along the arrow, as
    // at 120 inside 100 to 140, there is no gap and S stays.
    const Case Cases[] = {
        {Right, 200, 100, true, 160, 100}, {Right, 120, 100, false, 100, 100},
        {Down, 100, 200, true, 100, 180},  {Down, 100, 110, false, 100, 100},
        {Left, 20, 100, true, 50, 100},    {Left, 90, 100, false, 100, 100},
        {Up, 100, 20, true, 100, 40},      {Up, 100, 90, false, 100, 100},
    };
    for (const Case& C : Cases) {
        // A case that moves S would spoil the next one, so both rectangles are set anew each time.
        S->SetBounds(100, 100, 40, 20);
        R->SetBounds(C.RX, C.RY, 30, 20);
        EXPECT_EQ(frMoveAgainst(S, R, C.Arrow), C.Moves);
        EXPECT_EQ(S->Left, C.X);
        EXPECT_EQ(S->Top, C.Y);
    }
    S->SetBounds(100, 100, 40, 20);
    R->SetBounds(200, 100, 30, 20);
    // The gap is the same as in the first case, so only the restriction can be what stops the
    // move.
    S->Restrictions = frrfDontMove;
    EXPECT_FALSE(frMoveAgainst(S, R, Right));
    EXPECT_EQ(S->Left, 100);
}

TEST_F(DesignerCommands, CtrlMovesAndShiftSizesWithinTheRestrictions) {
    TfrPage* P = Page(0);
    TfrView* Free = Add(P, "A", 10, 10, 40, 20);
    TfrView* NoSize = Add(P, "B", 10, 10, 40, 20);
    TfrView* Fixed = Add(P, "C", 10, 10, 40, 20);
    TfrView* Other = Add(P, "D", 10, 10, 40, 20);
    NoSize->Restrictions = frrfDontSize;
    Fixed->Restrictions = frrfDontSize | frrfDontMove;
    Select(P, "ABC");
    // True asks for sizing. A grows to width 41, while B, which may not be sized, is moved by one
    // instead; C allows neither and stays. Below, false asks for a plain move.
    frNudgeSelection(P, Right, true);
    EXPECT_EQ((TRect{Free->Left, Free->Top, Free->Width, Free->Height}), (TRect{10, 10, 41, 20}));
    EXPECT_EQ((TRect{NoSize->Left, NoSize->Top, NoSize->Width, NoSize->Height}), (TRect{11, 10, 40, 20}));
    EXPECT_EQ((TRect{Fixed->Left, Fixed->Top, Fixed->Width, Fixed->Height}), (TRect{10, 10, 40, 20}));
    frNudgeSelection(P, Up, false);
    EXPECT_EQ(Free->Top, 9);
    EXPECT_EQ(NoSize->Top, 9);
    EXPECT_EQ(Fixed->Top, 10);
    EXPECT_EQ(Other->Left, 10);
    EXPECT_EQ(Other->Top, 10);
}

TEST_F(DesignerCommands, FitToGridRoundsHalvesToEvenAndNeverToNothing) {
    struct Case {
        Integer Value, Grid, Result;
    };
    // The value is divided by the grid and an exact half goes to the even count of cells: 6 / 4 =
    // 1.5 gives 2 cells, 8, and 10 / 4 = 2.5 also gives 2 cells, 8. Negative values follow the
    // same rule, -6 giving -8.
    const Case Cases[] = {{5, 4, 4},  {6, 4, 8},    {10, 4, 8}, {14, 4, 16}, {7, 4, 8},   {1, 4, 0},
                          {9, 18, 0}, {27, 18, 36}, {-2, 4, 0}, {-6, 4, -8}, {-7, 4, -8}, {12, 8, 16}};
    for (const Case& C : Cases)
        EXPECT_EQ(frRoundToGrid(C.Value, C.Grid), C.Result) << C.Value << " on " << C.Grid;

    TfrPage* P = Page(0);
    TfrView* A = Add(P, "A", 6, 2, 1, 2);
    TfrView* B = Add(P, "B", 6, 2, 1, 2);
    Select(P, "A");
    frFitSelectionToGrid(P, 4);
    // Positions may round to 0, as the top does from 2. Width 1 and height 2 would round to 0 as
    // well, so they are raised to one whole cell, 4, to keep the object from vanishing.
    EXPECT_EQ((TRect{A->Left, A->Top, A->Width, A->Height}), (TRect{8, 0, 4, 4}));
    EXPECT_EQ((TRect{B->Left, B->Top, B->Width, B->Height}), (TRect{6, 2, 1, 2}));
}

TEST_F(DesignerCommands, OrderKeepsTheSelectionsOwnOrderAndUnmovableObjects) {
    TfrPage* P = Page(0);
    for (const char* N : {"A", "B", "C", "D", "E"})
        Add(P, N, 0);
    P->FindObject("D")->Restrictions = frrfDontMove;
    // The letters only mark objects; the page's order counts. A therefore stays ahead of B in the
    // result, and D, selected but unmovable, keeps its place among the unselected ones.
    Select(P, "BDA");
    frBringSelectionToFront(P);
    EXPECT_EQ(Names(P), "CDEAB");
    frSendSelectionToBack(P);
    EXPECT_EQ(Names(P), "ABCDE");
}

TEST_F(DesignerCommands, DeletingAChildBandEmptiesTheReferencesToIt) {
    TfrPage* P = Page(0);
    TfrBandView* Master = AddBand(P, "M", btMasterData, 10);
    TfrBandView* Header = AddBand(P, "H", btPageHeader, 60);
    AddBand(P, "K", btChild, 110);
    Add(P, "X", 0)->Restrictions = frrfDontDelete;
    Add(P, "Y", 0);
    Master->ChildBand = "K";
    // The lower-case k is deliberate: bands refer to a child by name, and the reference must be
    // found whatever its case.
    Header->ChildBand = "k";
    Select(P, "KXY");
    // The result counts only what was really deleted, K and Y; X is selected too but may not be
    // deleted, so it remains on the page.
    EXPECT_EQ(frDeleteSelection(P), 2);
    EXPECT_EQ(Names(P), "MHX");
    EXPECT_EQ(Master->ChildBand, "");
    EXPECT_EQ(Header->ChildBand, "");
}
