// Mouse editing on the design surface, as scripted sequences of button
// downs, moves and ups: the objects' geometry, the selection and the undo
// steps recorded afterwards.
#include "DesignerSurfaceSupport.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerPage.h"

#include "report/engine/frBandView.h"
#include "report/engine/frFontComboBox.h"
#include "report/engine/frLineView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frView.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr Integer TextTool = 0, LineTool = 4, SelectTool = -1;

TRect BoundsOf(const TfrView* V) {
    return Bounds(V->Left, V->Top, V->Width, V->Height);
}

class Mouse : public DesignerSurface {
protected:
    TfrView* Last() { return Page->Objects.back(); }
};

// --------------------------------------------------------------- insertion

TEST_F(Mouse, TextToolInsertsAtTheSnappedPointWithTheDefaultOrDraggedSize) {
    struct {
        Integer Grid;
        TPoint From;
        std::vector<TPoint> Path;
        TRect Expected;
    } Cases[] = {
        {4, {103, 57}, {}, Bounds(100, 56, 96, 20)}, // a click
        {8, {103, 57}, {}, Bounds(96, 56, 96, 20)},
        {18, {103, 57}, {}, Bounds(90, 54, 108, 18)},
        {4, {100, 100}, {{150, 130}, {200, 160}}, Bounds(100, 100, 100, 60)}, // a drag
        {4, {200, 160}, {{100, 100}}, Bounds(100, 100, 100, 60)},             // backwards
        {4, {100, 100}, {{200, 101}}, Bounds(100, 100, 96, 20)},              // flat: snapped to 0 high
        {18, {100, 100}, {{100, 200}}, Bounds(90, 90, 108, 18)},              // flat in x
    };
    for (const auto& C : Cases) {
        Form->GridSize = C.Grid;
        Form->PressTool(TextTool);
        Move(C.From.X, C.From.Y);
        Down(C.From.X, C.From.Y);
        for (const TPoint& P : C.Path)
            Move(P.X, P.Y);
        const TPoint End = C.Path.empty() ? C.From : C.Path.back();
        const size_t Before = Page->Objects.size();
        const Integer Undo = UndoSteps();
        Up(End.X, End.Y);
        ASSERT_EQ(Page->Objects.size(), Before + 1);
        EXPECT_EQ(Last()->Kind, gtMemo);
        EXPECT_EQ(BoundsOf(Last()), C.Expected) << C.Grid << " " << C.From.X;
        EXPECT_TRUE(Last()->Selected);
        EXPECT_EQ(SelectedCount, 1);
        EXPECT_EQ(UndoSteps(), Undo + 1);
        EXPECT_EQ(Form->PressedTool(), SelectTool);
        Move(600, 900); // back to pointing
    }
}

TEST_F(Mouse, NewTextObjectsTakeTheDefaultsAndOpenTheirEditor) {
    frNewObjectDefaults.FontSize = 14;
    frNewObjectDefaults.FontName = "Courier New";
    frNewObjectDefaults.FontStyle = 2;
    frNewObjectDefaults.FillColor = 0x00FF00;
    Form->EditAfterInsert = true;
    Form->PressTool(TextTool);
    Drag(100, 100, {});
    auto* M = dynamic_cast<TfrMemoView*>(Last());
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(BoundsOf(M), Bounds(100, 100, 96, 24));
    EXPECT_EQ(M->GetFont()->GetName(), "Courier New");
    EXPECT_EQ(M->GetFont()->GetSize(), 14);
    EXPECT_TRUE(M->GetFont()->GetStyle().Contains(fsBold));
    EXPECT_EQ(M->FillColor, 0x00FF00u);
    EXPECT_EQ(EditorsShown, 1);
}

TEST_F(Mouse, ShiftOnAnObjectToolKeepsItUntilTheSelectToolIsPressed) {
    auto Press = [this](TfrSpeedButton* B, TShiftState Shift) {
        ASSERT_TRUE(B->OnMouseDown);
        B->OnMouseDown(B, mbLeft, Shift, 1, 1);
        B->SetDown(true);
    };
    Press(Form->OB2, {ssShift});
    EXPECT_TRUE(KeepInsertTool);
    Drag(100, 100, {});
    Drag(100, 200, {});
    EXPECT_EQ(Page->Objects.size(), 2u);
    EXPECT_EQ(Form->PressedTool(), TextTool);
    Press(Form->OB1, {});
    EXPECT_FALSE(KeepInsertTool);
    // Without Shift the tool goes back to the select tool after one insertion.
    Press(Form->OB2, {});
    EXPECT_FALSE(KeepInsertTool);
    Drag(300, 300, {});
    EXPECT_EQ(Page->Objects.size(), 3u);
    EXPECT_EQ(Form->PressedTool(), SelectTool);
    // Pressing another tool while the cross is shown takes the new tool's
    // frame at the next move: a band's is as wide as the page.
    Press(Form->OB2, {});
    Move(100, 500);
    EXPECT_EQ(FrameRectangle.Width(), 96);
    Press(Form->OB3, {});
    Move(100, 500);
    EXPECT_EQ(FrameRectangle.Width(), Surface->GetWidth());
}

TEST_F(Mouse, BandToolAsksForTheTypeAndNamesTheBandAfterIt) {
    Add(gtMemo, 10, 10, 50, 20);
    std::vector<bool> Asked;
    Byte Answer = 5;
    bool Ok = true;
    frDesignerEntries.BandTypes = [&](TfrDesignerForm*, bool BySubReport, Byte& Type) {
        Asked.push_back(BySubReport);
        Type = Answer;
        return Ok;
    };
    Form->PressTool(frBandToolTag);
    Drag(0, 100, {});
    ASSERT_EQ(Asked.size(), 1u);
    ASSERT_EQ(Page->Objects.size(), 2u);
    TfrView* Band = Page->Objects.front(); // bands lead the list
    EXPECT_EQ(Band->Kind, gtBand);
    EXPECT_EQ(static_cast<TfrBandView*>(Band)->GetBandType(), 5);
    EXPECT_EQ(Band->Name, "MasterData1");
    EXPECT_EQ(Band->Top, 100);
    // A cross band as wide as the page is made 40 wide; it ends the band block.
    Answer = 18;
    Form->PressTool(frBandToolTag);
    Move(5, 250);
    Drag(0, 250, {});
    ASSERT_EQ(Page->Objects.size(), 3u);
    EXPECT_EQ(Page->Objects[1]->Name, "CrossHeader1");
    EXPECT_EQ(Page->Objects[1]->Width, 40);
    Page->Objects[1]->Selected = 0;
    Page->Delete(1);
    // Cancel inserts nothing.
    Ok = false;
    Form->PressTool(frBandToolTag);
    Move(5, 300);
    Drag(0, 300, {});
    EXPECT_EQ(Page->Objects.size(), 2u);
    EXPECT_EQ(Form->PressedTool(), SelectTool);
}

TEST_F(Mouse, SubReportToolAppendsThePageItShows) {
    auto* Pages = static_cast<TfrPages*>(Report->GetPages());
    Form->PressTool(gtSubReport);
    Drag(100, 100, {{200, 100}}); // flat: the sub-report's own 36 x 36
    ASSERT_EQ(Pages->GetCount(), 2);
    auto* S = dynamic_cast<TfrSubReportView*>(Last());
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->SubReportPageIndex, 1);
    EXPECT_EQ(BoundsOf(S), Bounds(100, 100, 36, 36));
}

// An add-in object that allows one of it per page.
class TOnePerPageView : public TfrView {
    K_CLASS(TOnePerPageView, TfrView)
public:
    TOnePerPageView() { Flags |= flOnePerPage; }
};

TEST_F(Mouse, AnAddInAllowedOncePerPageRefusesASecond) {
    RegisterReportObject(TOnePerPageView::ClassRef(), nullptr, "One per page");
    Integer Index = -1;
    for (Integer i = 0; i < frAddInCount(); ++i)
        if (frAddIn(i).ClassRef == TOnePerPageView::ClassRef()) Index = i;
    ASSERT_GE(Index, 0);
    Form->AddObjectButton(Index); // the window was made before the registration
    std::vector<AnsiString> Shown;
    auto Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Shown.push_back(R.Title + "|" + R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    Form->PressTool(frAddInToolTag + Index);
    Drag(100, 100, {});
    ASSERT_EQ(Page->Objects.size(), 1u);
    EXPECT_EQ(Last()->ClassName(), "TOnePerPageView");
    EXPECT_TRUE(Shown.empty());
    Form->PressTool(frAddInToolTag + Index);
    Move(300, 300);
    Drag(300, 300, {});
    EXPECT_EQ(Page->Objects.size(), 1u);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], "Error|You can't place two or more TOnePerPageView objects on one page.");
    EXPECT_EQ(UndoSteps(), 1);
    SetDialogResponder(Previous);
    UnregisterReportObject(TOnePerPageView::ClassRef());
}

// ----------------------------------------------------------------- lines

TEST_F(Mouse, LineToolDrawsLinesAndAClickDrawsNothing) {
    Form->GridAlign = false;
    struct {
        TPoint From, To;
        TRect Expected;
    } Cases[] = {
        // Lines run straight: the smaller extent is dropped.
        {{200, 100}, {100, 110}, Bounds(100, 100, 100, 0)}, // right to left, wider than high
        {{100, 100}, {110, 300}, Bounds(100, 100, 0, 200)},
        {{100, 300}, {110, 100}, Bounds(100, 100, 0, 200)}, // upwards, higher than wide
        {{100, 100}, {90, 300}, Bounds(100, 100, 0, 200)},  // leftwards but higher than wide
    };
    for (const auto& C : Cases) {
        Form->PressTool(LineTool);
        const size_t Before = Page->Objects.size();
        Drag(C.From.X, C.From.Y, {C.To});
        ASSERT_EQ(Page->Objects.size(), Before + 1);
        EXPECT_EQ(Last()->Kind, gtLine);
        EXPECT_EQ(BoundsOf(Last()), C.Expected) << C.From.X << "," << C.From.Y;
        EXPECT_EQ(Last()->FrameWidth, 2.0f);
        EXPECT_TRUE(Last()->Selected);
    }
    const Integer Undo = UndoSteps();
    const size_t Count = Page->Objects.size();
    Form->PressTool(LineTool);
    Drag(500, 500, {});
    EXPECT_EQ(Page->Objects.size(), Count);
    EXPECT_EQ(UndoSteps(), Undo);
}

TEST_F(Mouse, LineToolStartsAtANearCornerOrTheNearestGridPoint) {
    Add(gtMemo, 101, 101, 50, 20);
    Form->GridSize = 8;
    Form->PressTool(LineTool);
    Drag(103, 99, {{103, 59}});
    EXPECT_EQ(BoundsOf(Last()), Bounds(101, 61, 0, 40));
    // No corner near: rounded to the grid, ties to even.
    Form->PressTool(LineTool);
    Drag(300, 420, {{340, 420}});
    EXPECT_EQ(BoundsOf(Last()), Bounds(304, 416, 32, 0));
}

// ---------------------------------------------------------- moving

TEST_F(Mouse, MovesFollowTheGridStepRule) {
    struct {
        bool Align;
        TShiftState Shift;
        std::vector<Integer> Xs;    // mouse x positions after the down at 110
        std::vector<Integer> Lefts; // the object's left after each
        std::vector<Integer> Undos; // undo steps after each
    } Cases[] = {
        {true, {}, {113, 115, 117, 119}, {100, 104, 104, 108}, {0, 1, 1, 1}},
        {true, {ssAlt}, {113, 115}, {103, 105}, {1, 1}},
        {false, {}, {113, 115}, {103, 105}, {1, 1}},
        {false, {ssAlt}, {113, 115, 119}, {100, 104, 108}, {0, 1, 1}},
    };
    for (const auto& C : Cases) {
        Page->Clear();
        Form->SurfaceUndoLog.clear();
        TfrView* M = Add(gtMemo, 100, 100, 50, 20);
        Form->GridAlign = C.Align;
        Move(110, 110);
        Down(110, 110, C.Shift);
        for (size_t i = 0; i < C.Xs.size(); ++i) {
            Move(C.Xs[i], 110, C.Shift);
            EXPECT_EQ(M->Left, C.Lefts[i]) << C.Align << " " << i;
            EXPECT_EQ(M->Top, 100);
            EXPECT_EQ(UndoSteps(), C.Undos[i]) << C.Align << " " << i;
        }
        Up(C.Xs.back(), 110, C.Shift);
        EXPECT_FALSE(Surface->ButtonDown);
        EXPECT_TRUE(M->Selected);
    }
}

TEST_F(Mouse, ABandDraggedAloneCarriesTheObjectsInsideIt) {
    Form->GridAlign = false;
    TfrView* Band = AddBand(3, 0, 100, 700, 100);
    TfrView* Inside = Add(gtMemo, 10, 110, 50, 20);
    TfrView* Across = Add(gtMemo, 10, 190, 50, 20);
    TfrView* Edge = Add(gtMemo, 650, 180, 50, 20); // touching the band's edges counts as inside
    Drag(600, 150, {{600, 160}});
    EXPECT_EQ(Band->Top, 110);
    EXPECT_EQ(Inside->Top, 120);
    EXPECT_EQ(Edge->Top, 190);
    EXPECT_EQ(Across->Top, 190);
    EXPECT_EQ(SelectedCount, 3);
    EXPECT_EQ(UndoSteps(), 1);
    // The undo step is taken with the carried objects selected, so that
    // undoing puts them back with the band.
    EXPECT_EQ(Form->SurfaceUndoLog.back().second, 3);
    // With Alt the band moves alone.
    Select({});
    Drag(600, 150, {{600, 170}}, {ssAlt});
    EXPECT_EQ(Band->Top, 130);
    EXPECT_EQ(Inside->Top, 120);
    EXPECT_EQ(SelectedCount, 1);
}

TEST_F(Mouse, RestrictedObjectsStayPut) {
    Form->GridAlign = false;
    TfrView* A = Add(gtMemo, 100, 100, 50, 20);
    TfrView* B = Add(gtMemo, 200, 100, 50, 20);
    B->Restrictions = frrfDontMove;
    Select({A, B});
    Drag(110, 110, {{130, 110}});
    EXPECT_EQ(A->Left, 120);
    EXPECT_EQ(B->Left, 200);
}

// --------------------------------------------------------- resizing

TEST_F(Mouse, DraggingATopLeftHandlePastTheCornerFlipsTheObject) {
    Form->GridAlign = false;
    TfrView* M = Add(gtMemo, 100, 100, 96, 20);
    Select({M});
    Move(100, 100);
    Down(100, 100);
    Move(200, 130);
    EXPECT_EQ(BoundsOf(M), Bounds(196, 120, 4, 10));
    EXPECT_EQ(Surface->ResizeCorner, 2);
    // The handle now follows the mouse as the bottom-right corner.
    Move(210, 140);
    EXPECT_EQ(BoundsOf(M), Bounds(196, 120, 14, 20));
    Up(210, 140);
    EXPECT_EQ(Surface->ResizeCorner, 0);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(Mouse, EdgeAndCornerHandlesResizeTheirSide) {
    Form->GridAlign = false;
    struct {
        TPoint Handle, To;
        TRect Expected;
    } Cases[] = {
        {{200, 150}, {210, 160}, Rect(100, 100, 210, 160)}, // bottom-right
        {{200, 100}, {220, 90}, Rect(100, 90, 220, 150)},   // top-right
        {{100, 150}, {90, 170}, Rect(90, 100, 200, 170)},   // bottom-left
        {{150, 100}, {170, 80}, Rect(100, 80, 200, 150)},   // top edge
        {{150, 150}, {150, 160}, Rect(100, 100, 200, 160)}, // bottom edge
        {{100, 125}, {80, 125}, Rect(80, 100, 200, 150)},   // left edge
        {{200, 125}, {230, 140}, Rect(100, 100, 230, 150)}, // right edge
    };
    for (const auto& C : Cases) {
        Page->Clear();
        TfrView* M = Add(gtMemo, 100, 100, 100, 50);
        Select({M});
        Drag(C.Handle.X, C.Handle.Y, {C.To});
        const TRect R = Rect(M->Left, M->Top, M->Left + M->Width, M->Top + M->Height);
        EXPECT_EQ(R, C.Expected) << C.Handle.X << "," << C.Handle.Y;
    }
}

TEST_F(Mouse, ScalingAGroupKeepsItsRightEdgeExact) {
    Form->GridAlign = false;
    TfrView* A = Add(gtMemo, 10, 0, 33, 20);
    TfrView* B = Add(gtMemo, 47, 0, 21, 20);
    Select({A, B});
    Drag(68, 20, {{97, 20}});
    EXPECT_EQ(BoundsOf(A), Bounds(10, 0, 50, 20));
    EXPECT_EQ(BoundsOf(B), Bounds(66, 0, 31, 20));
    EXPECT_EQ(B->Left + B->Width, 97);
    EXPECT_EQ(UndoSteps(), 1);
    // Twice as wide: both widths and the gap double.
    Page->Clear();
    TfrView* C = Add(gtMemo, 0, 0, 50, 20);
    TfrView* D = Add(gtMemo, 60, 0, 40, 20);
    Select({C, D});
    Drag(100, 20, {{150, 20}, {200, 20}});
    EXPECT_EQ(BoundsOf(C), Bounds(0, 0, 100, 20));
    EXPECT_EQ(BoundsOf(D), Bounds(120, 0, 80, 20));
}

TEST_F(Mouse, ScalingAGroupWithoutHeightLeavesItsHeightAlone) {
    Form->GridAlign = false;
    TfrView* A = Add(gtLine, 10, 50, 40, 0);
    TfrView* B = Add(gtLine, 60, 50, 40, 0);
    Select({A, B});
    ASSERT_EQ(SavedRect.Height(), 0);
    EXPECT_NO_THROW(Drag(100, 50, {{190, 70}}));
    EXPECT_EQ(BoundsOf(A), Bounds(10, 50, 80, 0));
    EXPECT_EQ(BoundsOf(B), Bounds(110, 50, 80, 0));
}

TEST_F(Mouse, ContentsFollowTheDragOrOnlyTheirOutlinesDo) {
    // A red object dragged 50 pixels right: with contents shown it is
    // repainted at every step; without, only its XOR outline (grey on white
    // gives 0x3F3F3F) moves and the object is drawn at the button up.
    constexpr TColor Red = TColor(0x0000FF), Outline = TColor(0x3F3F3F);
    struct {
        Byte Contents;
        TColor OldPlace, NewPlace, NewRightEdge;
    } Cases[] = {
        {1, clWhite, Red, Red},
        {0, Red, clWhite, Outline},
    };
    Form->GridAlign = false;
    for (const auto& C : Cases) {
        Page->Clear();
        Form->ShowContentsWhileMoving = C.Contents;
        TfrView* A = Add(gtMemo, 100, 100, 60, 30);
        A->FillColor = 0x0000FF;
        Select({A});
        Surface->Draw(10000, nullptr);
        Move(120, 110);
        Down(120, 110);
        // The right edge: red, with the outline XORed over it while moving.
        EXPECT_EQ(Pixel(160, 120), C.Contents ? Red : TColor(0xC0C03F)) << int(C.Contents);
        Move(170, 110);
        EXPECT_EQ(A->Left, 150);
        EXPECT_EQ(Pixel(110, 120), C.OldPlace) << int(C.Contents);
        EXPECT_EQ(Pixel(190, 120), C.NewPlace) << int(C.Contents);
        EXPECT_EQ(Pixel(210, 120), C.NewRightEdge) << int(C.Contents);
        Up(170, 110);
        EXPECT_EQ(Pixel(110, 120), clWhite) << int(C.Contents);
        EXPECT_EQ(Pixel(190, 120), Red) << int(C.Contents);
        EXPECT_EQ(Pixel(210, 120), Red) << int(C.Contents);
        EXPECT_EQ(UndoSteps(), 1);
        Form->SurfaceUndoLog.clear();
    }
}

// Pixels of the surface other than white on the outline of a rectangle.
Integer MarkedOnOutline(TCanvas* C, TRect R) {
    Integer N = 0;
    for (Integer X = R.Left; X <= R.Right; ++X)
        N += (C->GetPixel(X, R.Top) != clWhite) + (C->GetPixel(X, R.Bottom) != clWhite);
    for (Integer Y = R.Top + 1; Y < R.Bottom; ++Y)
        N += (C->GetPixel(R.Left, Y) != clWhite) + (C->GetPixel(R.Right, Y) != clWhite);
    return N;
}

TEST_F(Mouse, ARightButtonDuringARubberBandErasesItsFrame) {
    Form->GridAlign = false;
    Move(300, 300);
    Down(300, 300);
    ASSERT_TRUE(Surface->RubberBanding);
    Move(400, 380);
    const TRect Frame = Rect(300, 300, 400, 380);
    ASSERT_GT(MarkedOnOutline(Surface->GetCanvas(), Frame), 0) << "the frame is drawn";
    Down(400, 380, {}, mbRight);
    EXPECT_FALSE(Surface->RubberBanding);
    EXPECT_EQ(MarkedOnOutline(Surface->GetCanvas(), Frame), 0);
    EXPECT_EQ(MenusOpened, 1);
}

// Stands in for the cross-tab object, which the surface knows by its class
// name: its table may reach anywhere on the page.
class TfrCrossView : public TfrView {
    K_CLASS(TfrCrossView, TfrView)
};

// A moved cross-tab object redraws the whole page; another object only the
// region it left and the one it took.
TEST_F(Mouse, AMovedCrossTabRedrawsTheWholePage) {
    RegisterReportObject(TfrCrossView::ClassRef(), nullptr, "Cross-tab");
    Form->GridAlign = false;
    Form->ShowContentsWhileMoving = 1;
    for (bool Cross : {false, true}) {
        SCOPED_TRACE(Cross);
        Page->Clear();
        TfrView* A = Cross ? CreateReportObject(gtAddIn, "TfrCrossView") : CreateReportObject(gtMemo, "");
        ASSERT_NE(A, nullptr);
        A->SetBounds(100, 100, 60, 30);
        A->Name = "A";
        Page->Objects.push_back(A);
        Select({A});
        Surface->Draw(10000, nullptr);
        Surface->GetCanvas()->SetPixel(500, 400, clBlack); // a speck far from the object
        Move(120, 110);
        Down(120, 110);
        Move(170, 110);
        Up(170, 110);
        EXPECT_EQ(A->Left, 150);
        EXPECT_EQ(Pixel(500, 400), Cross ? clWhite : clBlack);
        Form->SurfaceUndoLog.clear();
    }
    Page->Clear();
    UnregisterReportObject(TfrCrossView::ClassRef());
}

// An object that counts its Resized notifications.
class TSizeCountingView : public TfrView {
    K_CLASS(TSizeCountingView, TfrView)
public:
    void Resized() override {
        ++Count;
        TfrView::Resized();
    }
    static inline Integer Count = 0;
};

// A corner dragged in several steps tells the object once, at the button
// up; a move tells it nothing.
TEST_F(Mouse, AResizedObjectHearsOfItOnceAtTheEnd) {
    // Registered: the undo step copies the object by its class.
    RegisterReportObject(TSizeCountingView::ClassRef(), nullptr, "Counting");
    Form->GridAlign = false;
    struct {
        TPoint From;
        std::vector<TPoint> Path;
        Integer Count;
        TRect Bounds;
    } Cases[] = {
        {{200, 150}, {{210, 160}, {220, 170}, {230, 180}}, 1, Rect(100, 100, 230, 180)},
        {{100, 100}, {{90, 95}, {80, 90}}, 1, Rect(80, 90, 200, 150)},
        {{150, 125}, {{160, 125}, {170, 135}}, 0, Rect(120, 110, 220, 160)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.From.X);
        Page->Clear();
        auto* V = new TSizeCountingView;
        V->SetBounds(100, 100, 100, 50);
        V->Name = "V";
        Page->Objects.push_back(V);
        Select({V});
        TSizeCountingView::Count = 0;
        Move(C.From.X, C.From.Y);
        Down(C.From.X, C.From.Y);
        for (TPoint P : C.Path) {
            Move(P.X, P.Y);
            EXPECT_EQ(TSizeCountingView::Count, 0) << "not while dragging";
        }
        Up(C.Path.back().X, C.Path.back().Y);
        EXPECT_EQ(TSizeCountingView::Count, C.Count);
        EXPECT_EQ(Rect(V->Left, V->Top, V->Left + V->Width, V->Top + V->Height), C.Bounds);
        Form->SurfaceUndoLog.clear();
    }
    Page->Clear();
    UnregisterReportObject(TSizeCountingView::ClassRef());
}

TEST_F(Mouse, DraggingPastTheVisibleEdgeScrollsOnlyWithThePlainLeftButton) {
    Form->GridAlign = false;
    Form->ShowContentsWhileMoving = 0;
    Form->UnlimitedHeight = true;
    // A low window, so that the rows read back lie on the screen.
    Form->SetBounds(0, 0, Form->GetWidth(), 400);
    Application->ProcessMessages();
    Surface->Place();
    TScrollBox* Box = Form->ScrollBox1;
    const Integer H = Box->GetClientHeight(), Top = Surface->GetTop();
    ASSERT_GT(Box->ContentSize().y, H + 100);
    TfrView* A = Add(gtMemo, 100, 200, 60, 30);
    Select({A});
    Surface->Draw(10000, nullptr);
    Move(120, 225);
    Down(120, 225);
    // Ctrl held: no scroll.
    const Integer Below = H - Top + 40; // 40 pixels under the visible bottom
    Surface->MouseMove(TShiftState{ssLeft, ssCtrl}, 120, Below);
    EXPECT_EQ(Box->GetVertPosition(), 0);
    Move(120, Below - 10);
    Move(120, Below);
    EXPECT_EQ(Box->GetVertPosition(), 40);
    EXPECT_EQ(Surface->GetTop(), Top - 40);
    // Back above the scroll position: the box scrolls back to the mouse.
    Move(120, 25);
    EXPECT_EQ(Box->GetVertPosition(), 25 + Top);
    ASSERT_EQ(A->Top, 0);
    // The outline the repaint took away is drawn again, so a move within
    // the view takes it away instead of leaving it behind.
    Move(130, 27);
    EXPECT_EQ(Box->GetVertPosition(), 25 + Top);
    EXPECT_EQ(Pixel(160, 10), clWhite);
    EXPECT_EQ(Pixel(170, 10), TColor(0x3F3F3F));
    Up(130, 27);
    EXPECT_EQ(Pixel(170, 10), clWhite);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(Mouse, TheLineToolStillScalesAGroupButIgnoresOneObjectsHandles) {
    Form->GridAlign = false;
    TfrView* C = Add(gtMemo, 0, 0, 50, 20);
    TfrView* D = Add(gtMemo, 60, 0, 40, 20);
    Select({C, D});
    Surface->Draw(10000, nullptr);
    Form->PressTool(LineTool);
    Move(100, 20);
    EXPECT_EQ(Surface->GetCursor(), -8);
    Drag(100, 20, {{150, 20}, {200, 20}});
    EXPECT_EQ(BoundsOf(C), Bounds(0, 0, 100, 20));
    EXPECT_EQ(BoundsOf(D), Bounds(120, 0, 80, 20));
    EXPECT_EQ(Page->Objects.size(), 2u);
    // One object selected: its corner is where a line starts.
    Select({D});
    Form->PressTool(LineTool);
    Drag(200, 20, {{200, 80}});
    EXPECT_EQ(BoundsOf(D), Bounds(120, 0, 80, 20));
    ASSERT_EQ(Page->Objects.size(), 3u);
    EXPECT_EQ(BoundsOf(Last()), Bounds(200, 20, 0, 60));
}

// -------------------------------------------------------- splitting

TEST_F(Mouse, SharedEdgesSplitFromEitherSideUnlessAWidthWouldVanish) {
    Form->GridAlign = false;
    struct {
        Integer GrabX, ToX;
        Integer LeftWidth, RightLeft;
    } Cases[] = {
        {61, 71, 60, 70}, {62, 52, 40, 50},  {59, 69, 60, 70},
        {58, 48, 40, 50}, {61, 111, 50, 60}, // the right object would be 0 wide
        {61, 10, 50, 60},                    // the left object would be 0 wide
    };
    for (const auto& C : Cases) {
        Page->Clear();
        TfrView* L = Add(gtMemo, 10, 10, 50, 20);
        TfrView* R = Add(gtMemo, 60, 10, 50, 20);
        Select({L, R});
        Move(C.GrabX, 15);
        EXPECT_EQ(Surface->GetCursor(), -14) << C.GrabX;
        Down(C.GrabX, 15);
        Move(C.ToX, 18);
        Up(C.ToX, 18);
        EXPECT_EQ(L->Width, C.LeftWidth) << C.GrabX << "->" << C.ToX;
        EXPECT_EQ(R->Left, C.RightLeft) << C.GrabX << "->" << C.ToX;
        EXPECT_EQ(R->Left + R->Width, 110);
        EXPECT_EQ(L->Top, 10);
    }
    // Three pixels off the edge is a plain move.
    Page->Clear();
    TfrView* L = Add(gtMemo, 10, 10, 50, 20);
    TfrView* R = Add(gtMemo, 60, 10, 50, 20);
    Select({L, R});
    Move(63, 15);
    EXPECT_EQ(Surface->GetCursor(), 0);
}

// ---------------------------------------------------------- rubber band

TEST_F(Mouse, RubberBandPrefersObjectsOverBands) {
    TfrView* Band = AddBand(3, 0, 100, 700, 50);
    TfrView* Memo = Add(gtMemo, 10, 200, 50, 20);
    Drag(650, 60, {{690, 120}});
    EXPECT_TRUE(Band->Selected);
    EXPECT_EQ(SelectedCount, 1);
    Drag(5, 60, {{30, 210}});
    EXPECT_FALSE(Band->Selected);
    EXPECT_TRUE(Memo->Selected);
    EXPECT_EQ(SelectedCount, 1);
    // Backwards, and touching the frame counts.
    TfrView* Other = Add(gtMemo, 100, 200, 50, 20);
    Drag(150, 300, {{60, 220}});
    EXPECT_TRUE(Memo->Selected);
    EXPECT_TRUE(Other->Selected);
    EXPECT_EQ(SelectedCount, 2);
    EXPECT_TRUE(SelectionBoundsValid);
    EXPECT_EQ(UndoSteps(), 0);
    // Ctrl starts a rubber band over an object too.
    Drag(20, 205, {{25, 215}}, {ssCtrl});
    EXPECT_EQ(SelectedCount, 1);
    EXPECT_TRUE(Memo->Selected);
    EXPECT_EQ(Memo->Left, 10);
}

// ----------------------------------------------------- clicks and menus

TEST_F(Mouse, ClicksSelectShiftTogglesAndRightClickOpensTheMenu) {
    TfrView* A = Add(gtMemo, 100, 100, 50, 20);
    TfrView* B = Add(gtMemo, 200, 100, 50, 20);
    Drag(110, 110, {});
    EXPECT_TRUE(A->Selected);
    EXPECT_EQ(AnchorObject, A);
    Drag(210, 110, {}, {ssShift});
    EXPECT_EQ(SelectedCount, 2);
    EXPECT_TRUE(SelectionBoundsValid);
    Drag(110, 110, {}, {ssShift});
    EXPECT_FALSE(A->Selected);
    EXPECT_EQ(SelectedCount, 1);
    EXPECT_EQ(AnchorObject, nullptr);
    // Right click on an unselected object selects it alone.
    Down(110, 110, {}, mbRight);
    EXPECT_TRUE(A->Selected);
    EXPECT_FALSE(B->Selected);
    EXPECT_FALSE(Surface->ButtonDown);
    EXPECT_EQ(MenusOpened, 1);
    // On an empty place it unselects everything.
    Down(400, 400, {}, mbRight);
    EXPECT_EQ(SelectedCount, 0);
    EXPECT_EQ(MenusOpened, 2);
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(Mouse, DoubleClickOpensAnEditorAndSkipsTheNextDown) {
    TfrView* A = Add(gtMemo, 100, 100, 50, 20);
    Drag(110, 110, {});
    Surface->DblClick();
    EXPECT_EQ(EditorsShown, 1);
    EXPECT_TRUE(Surface->SkipNextDown);
    Down(400, 400);
    EXPECT_TRUE(A->Selected);
    EXPECT_FALSE(Surface->SkipNextDown);
    Up(400, 400);
    // With Ctrl at the down before it: the text editor.
    Surface->CtrlAtDown = true;
    Surface->DblClick();
    EXPECT_EQ(EditorsShown, 2);
    Down(110, 110); // the down that comes with the double-click
    Up(110, 110);
    // Nothing selected on a report page: the page options.
    Integer Options = 0;
    frDesignerEntries.PageOptions = [&](TfrDesignerForm*) {
        ++Options;
        return false;
    };
    Drag(400, 400, {});
    Surface->DblClick();
    EXPECT_EQ(Options, 1);
}

// ------------------------------------------------------------ drag and drop

TEST_F(Mouse, ADroppedFieldBecomesABracketedTextObject) {
    auto* List = new TListBox(Form);
    List->SetParent(Form);
    frDesignerEntries.DraggedField = [](TfrDesignerForm*, AnsiString& Field) {
        Field = "Customers.\"Name\"";
        return true;
    };
    bool Accept = false;
    Surface->DragOver(List, 103, 105, dsDragEnter, Accept);
    EXPECT_TRUE(Accept);
    Surface->DragOver(List, 110, 105, dsDragMove, Accept);
    Surface->DragDrop(List, 110, 105);
    ASSERT_EQ(Page->Objects.size(), 1u);
    EXPECT_EQ(BoundsOf(Last()), Bounds(104, 100, 96, 20));
    ASSERT_EQ(Last()->Memo->GetCount(), 1);
    EXPECT_EQ(Last()->Memo->Get(0), "[Customers.\"Name\"]");
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(Form->PressedTool(), SelectTool);
    // Only list boxes are accepted.
    Surface->DragOver(Form, 110, 105, dsDragMove, Accept);
    EXPECT_FALSE(Accept);
}

TEST_F(Mouse, EscHidesTheInsertionFrameAndTakesUpTheSelectTool) {
    Form->PressTool(TextTool);
    Move(100, 100);
    ASSERT_EQ(Surface->GetCursor(), -3);
    Word Key = VK_ESCAPE;
    Form->CommandKeyDown(Key, {});
    EXPECT_EQ(Form->PressedTool(), SelectTool);
    EXPECT_EQ(Surface->GetCursor(), 0);
    EXPECT_EQ(Surface->ToolMode, 1);
    EXPECT_EQ(FrameRectangle, Rect(0, 0, 0, 0));
    // In the middle of a drag Esc leaves the drag alone.
    TfrView* A = Add(gtMemo, 200, 200, 50, 20);
    Move(210, 210);
    Down(210, 210);
    Key = VK_ESCAPE;
    Form->CommandKeyDown(Key, {});
    EXPECT_TRUE(Surface->ButtonDown);
    EXPECT_TRUE(A->Selected);
    Up(210, 210);
}

TEST_F(Mouse, LeavingTheSurfaceHidesTheInsertionFrame) {
    Form->PressTool(TextTool);
    Move(100, 100);
    EXPECT_EQ(FrameRectangle, Bounds(100, 100, 96, 20));
    Surface->MouseLeft();
    EXPECT_EQ(FrameRectangle, Bounds(-9900, -9900, 96, 20));
}

TEST_F(Mouse, ClickedSelectionsSetTheCommandStatesOfTheBars) {
    TfrView* M = Add(gtMemo, 100, 100, 80, 20);
    Add(gtLine, 100, 200, 80, 0);
    struct Case {
        const char* What;
        Integer X, Y;
        bool Text, Frame;
    };
    const Case Cases[] = {
        {"a text object", 120, 110, true, true},
        {"nothing", 400, 400, false, false},
        {"a line", 120, 200, false, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Drag(C.X, C.Y, {});
        EXPECT_EQ(Form->C2->GetEnabled(), C.Text);
        EXPECT_EQ(Form->FnB1->GetEnabled() && Form->FnB1->GetVisible(), C.Text);
        EXPECT_EQ(Form->FrB1->GetEnabled() && Form->FrB1->GetVisible(), C.Frame);
    }
    (void)M;
}

TEST_F(Mouse, TheFontComboListsTheFontsAndShowsOne) {
    ASSERT_GT(Form->C2->GetItems()->GetCount(), 0);
    EXPECT_EQ(Form->C2->GetComboText(), Form->C2->GetItems()->Get(0));
}

} // namespace
