// Mouse editing on the design surface, as scripted sequences of button
// downs, moves and ups: the objects' geometry, the selection and the undo
// steps recorded afterwards.
#include "DesignerSurfaceSupport.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerPage.h"
#include "report/designer/frInspector.h"

#include "report/engine/frBandView.h"
#include "report/engine/frControl.h"
#include "report/engine/frFontComboBox.h"
#include "report/engine/frLineView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frView.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/VclInputSupport.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr Integer TextTool = 0, LineTool = 4, SelectTool = -1;

TRect BoundsOf(const TfrView* V) {
    return Bounds(V->Left, V->Top, V->Width, V->Height);
}

// The surface's pixels in a rectangle, edges included, row by row.
std::vector<TColor> PixelsIn(TCanvas* C, TRect R) {
    std::vector<TColor> P;
    for (Integer Y = R.Top; Y <= R.Bottom; ++Y)
        for (Integer X = R.Left; X <= R.Right; ++X)
            P.push_back(C->GetPixel(X, Y));
    return P;
}

// Whether the page reads, within Area, as a fresh paint of it (filled with
// Under, then drawn); afterwards it is that fresh paint.
bool ReadsAsAFreshPaint(TfrDesignerPage* Surface, TRect Area, TColor Under = clWhite) {
    TCanvas* Canvas = Surface->GetCanvas();
    const std::vector<TColor> Shown = PixelsIn(Canvas, Area);
    Canvas->GetBrush()->SetColor(Under);
    Canvas->FillRect(Area);
    Surface->Draw(10000, nullptr);
    return Shown == PixelsIn(Canvas, Area);
}

class Mouse : public DesignerSurface {
protected:
    void TearDown() override {
        // Objects of a registered class go before their class does.
        if (!Registered.empty()) Page->Clear();
        DesignerSurface::TearDown();
        for (TClass Class : Registered)
            UnregisterReportObject(Class);
    }
    TfrView* Last() { return Page->Objects.back(); }

    // The page cleared and two text objects put on it, both selected.
    std::pair<TfrView*, TfrView*> SelectedPair(TRect First, TRect Second) {
        Page->Clear();
        TfrView* A = Add(gtMemo, First.Left, First.Top, First.Width(), First.Height());
        TfrView* B = Add(gtMemo, Second.Left, Second.Top, Second.Width(), Second.Height());
        Select({A, B});
        return {A, B};
    }

    // A drag left unfinished: a hover to (X, Y), the left button down and
    // moves to To, the button still held.
    void Hold(Integer X, Integer Y, TPoint To) {
        Move(X, Y);
        Down(X, Y);
        Move(To.X, To.Y);
    }

    // An insertion with Tool: pointing at From, pressed, moved along Path and
    // let go at its end.
    void InsertAlong(Integer Tool, TPoint From, const std::vector<TPoint>& Path) {
        Form->PressTool(Tool);
        Move(From.X, From.Y);
        Down(From.X, From.Y);
        for (const TPoint& P : Path)
            Move(P.X, P.Y);
        const TPoint End = Path.empty() ? From : Path.back();
        Up(End.X, End.Y);
    }

    // A right press at At while a drag shows something on the page: Shown
    // counts its pixels, there before the press and gone after it, with the
    // button up and the context menu opened.
    void RightPressErases(TPoint At, const std::function<Integer()>& Shown) {
        ASSERT_GT(Shown(), 0) << "the drag shows it";
        Down(At.X, At.Y, {}, mbRight);
        EXPECT_FALSE(Surface->ButtonDown);
        EXPECT_EQ(Shown(), 0);
        EXPECT_EQ(MenusOpened, 1);
    }

    // The window made too small for the page (Window its size), so that a
    // drag past the scroll box's visible edge scrolls; a text object of
    // Object's bounds selected, drawn and held by the left button at At.
    TfrView* HoldInASmallWindow(TSize Window, TRect Object, TPoint At) {
        Form->GridAlign = false;
        Form->ShowContentsWhileMoving = 0;
        Form->SetBounds(0, 0, Window.cx, Window.cy);
        Application->ProcessMessages();
        Surface->Place();
        TfrView* V = Add(gtMemo, Object.Left, Object.Top, Object.Width(), Object.Height());
        Select({V});
        Surface->Draw(10000, nullptr);
        Move(At.X, At.Y);
        Down(At.X, At.Y);
        return V;
    }

    // Registers an add-in class until the test ends; its index in the
    // registration list, or -1.
    Integer RegisterAddIn(TClass Class, const AnsiString& Name) {
        RegisterReportObject(Class, nullptr, Name);
        Registered.push_back(Class);
        for (Integer i = 0; i < frAddInCount(); ++i)
            if (frAddIn(i).ClassRef == Class) return i;
        return -1;
    }
    // Registers the class and gives the window, made before the
    // registration, its button on the Objects bar.
    void AddInTool(TClass Class, const AnsiString& Name, Integer& Index) {
        Index = RegisterAddIn(Class, Name);
        ASSERT_GE(Index, 0);
        Form->AddObjectButton(Index);
    }

private:
    std::vector<TClass> Registered;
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
        const size_t Before = Page->Objects.size();
        const Integer Undo = UndoSteps();
        InsertAlong(TextTool, C.From, C.Path);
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
    auto Press = [](TfrSpeedButton* B, TShiftState Shift) {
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

TEST_F(Mouse, PictureToolInsertsAtTheSnappedPointWithTheShownOrDraggedSize) {
    struct {
        TPoint From;
        std::vector<TPoint> Path;
        TRect Expected;
    } Cases[] = {
        {{103, 57}, {}, Bounds(100, 56, 96, 20)},                          // a click: the frame shown
        {{100, 100}, {{150, 130}, {200, 160}}, Bounds(100, 100, 100, 60)}, // a drag
        {{200, 160}, {{100, 100}}, Bounds(100, 100, 100, 60)},             // backwards
        {{100, 100}, {{200, 101}}, Bounds(100, 100, 36, 36)},              // flat
        {{100, 100}, {{101, 200}}, Bounds(100, 100, 36, 36)},              // flat in x
    };
    for (const auto& C : Cases) {
        const size_t Before = Page->Objects.size();
        const Integer Undo = UndoSteps();
        InsertAlong(gtPicture, C.From, C.Path);
        ASSERT_EQ(Page->Objects.size(), Before + 1);
        EXPECT_EQ(Last()->Kind, gtPicture);
        EXPECT_EQ(Last()->ClassName(), "TfrPictureView");
        EXPECT_EQ(BoundsOf(Last()), C.Expected) << C.From.X << "," << C.From.Y;
        EXPECT_EQ(Last()->Name, "Picture" + std::to_string(Before + 1));
        EXPECT_TRUE(Last()->Selected);
        EXPECT_EQ(SelectedCount, 1);
        EXPECT_EQ(UndoSteps(), Undo + 1);
        EXPECT_EQ(Form->PressedTool(), SelectTool);
        Move(600, 900);
    }
}

// "New band" is told whether the page it inserts on is shown by a
// sub-report object of any page.
TEST_F(Mouse, NewBandIsToldWhetherASubReportShowsThePage) {
    auto* Pages = static_cast<TfrPages*>(Report->GetPages());
    Form->PressTool(gtSubReport);
    Drag(100, 100, {}); // page 0 shows page 1
    Pages->Add();       // page 2 is shown by nothing
    ASSERT_EQ(Pages->GetCount(), 3);
    std::vector<bool> Asked;
    frDesignerEntries.BandTypes = [&](TfrDesignerForm*, bool BySubReport, Byte&) {
        Asked.push_back(BySubReport);
        return false;
    };
    struct {
        Integer Page;
        bool Shown;
    } Cases[] = {{1, true}, {0, false}, {2, false}, {1, true}};
    for (const auto& C : Cases) {
        Form->SetCurrentPage(C.Page);
        const size_t Before = Form->Page->Objects.size();
        Form->PressTool(frBandToolTag);
        Drag(0, 200, {});
        ASSERT_FALSE(Asked.empty());
        EXPECT_EQ(Asked.back(), C.Shown) << C.Page;
        EXPECT_EQ(Form->Page->Objects.size(), Before) << "cancelled";
        Asked.clear();
    }
}

// A sub-report object inserted with the tool gives the page it shows a tab
// of its own, named after it.
TEST_F(Mouse, ASubReportInsertedGetsItsPageATab) {
    TStrings* Tabs = Form->Tab1->GetTabs();
    ASSERT_EQ(Tabs->GetCount(), 1);
    const AnsiString First = Tabs->Get(0);
    for (Integer N = 1; N <= 2; ++N) {
        Form->PressTool(gtSubReport);
        Move(100 * N, 300);
        Drag(100 * N, 300, {});
        auto* S = dynamic_cast<TfrSubReportView*>(Last());
        ASSERT_NE(S, nullptr);
        ASSERT_EQ(Tabs->GetCount(), N + 1);
        EXPECT_EQ(Tabs->Get(0), First);
        EXPECT_EQ(Tabs->Get(N), S->Name);
        EXPECT_EQ(S->Name, "SubReport" + std::to_string(N));
        EXPECT_EQ(S->SubReportPageIndex, N);
    }
}

// A dialog control with a size of its own, counting its editor's openings.
class TSizedControl : public TfrControl {
    K_CLASS(TSizedControl, TfrControl)
public:
    TSizedControl() {
        Width = 75;
        Height = 25;
    }
    void ShowEditor() override { ++Edited; }
    static inline Integer Edited = 0;
};

// Registers the control and shows page 0 as a dialog page with its button.
class DialogMouse : public Mouse {
protected:
    void SetUp() override {
        Mouse::SetUp();
        ASSERT_NO_FATAL_FAILURE(AddInTool(TSizedControl::ClassRef(), "Sized control", Index));
        Page->PageType = ptDialog;
        Form->SetCurrentPage(0);
        Surface = Form->Surface;
        Form->GridAlign = false;
        TSizedControl::Edited = 0;
    }
    Integer Index = -1;
};

// The frame dragged out for a new control goes at the up on a dialog page
// too, though no frame follows the pointer there before the press.
TEST_F(DialogMouse, TheDraggedInsertionFrameGoesAtTheUp) {
    Surface->Draw(10000, nullptr);
    const TColor Page = Pixel(140, 100);
    Form->PressTool(frAddInToolTag + Index);
    Move(40, 30);
    Down(40, 30);
    Move(90, 80);
    Move(140, 130);
    Up(140, 130);
    ASSERT_EQ(Last()->Kind, gtAddIn);
    EXPECT_EQ(Pixel(140, 100), Page) << "the frame's right edge";
    // The control paints nothing of its own: the page's colour lies under it.
    EXPECT_TRUE(ReadsAsAFreshPaint(Surface, Rect(20, 20, 160, 150), Page));
}

// A dialog control with no size of its own.
class TBareControl : public TfrControl {
    K_CLASS(TBareControl, TfrControl)
};

// On a dialog page a click, or a drag flat in one direction, gives the
// control its own initial size, where an object of no size on a report page
// is made 36 x 36; a control keeps its own size whatever was dragged.
TEST_F(DialogMouse, AControlTakesItsOwnInitialSize) {
    Integer Bare = -1;
    ASSERT_NO_FATAL_FAILURE(AddInTool(TBareControl::ClassRef(), "Bare control", Bare));
    struct {
        Byte PageType;
        bool Sized;
        TPoint From;
        std::vector<TPoint> Path;
        TRect Expected;
    } Cases[] = {
        {ptDialog, true, {103, 57}, {}, Bounds(103, 57, 75, 25)},
        {ptDialog, true, {40, 30}, {{140, 30}}, Bounds(40, 30, 75, 25)},
        {ptDialog, true, {40, 30}, {{40, 130}}, Bounds(40, 30, 75, 25)},
        {ptDialog, true, {40, 130}, {{140, 30}}, Bounds(40, 30, 75, 25)},
        {ptDialog, false, {103, 57}, {}, Bounds(103, 57, 0, 0)},
        {ptDialog, false, {40, 30}, {{140, 30}}, Bounds(40, 30, 0, 0)},
        {ptDialog, false, {40, 30}, {{140, 130}}, Bounds(40, 30, 100, 100)},
        {ptReport, false, {40, 30}, {{140, 30}}, Bounds(40, 30, 36, 36)},
        {ptReport, false, {40, 30}, {{40, 130}}, Bounds(40, 30, 36, 36)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message()
                     << int(C.PageType) << " " << C.Sized << " " << C.From.X << "," << C.From.Y);
        if (Page->PageType != C.PageType) {
            Page->PageType = C.PageType;
            Form->SetCurrentPage(0);
            Surface = Form->Surface;
        }
        Form->PressTool(frAddInToolTag + (C.Sized ? Index : Bare));
        Move(C.From.X, C.From.Y);
        ASSERT_EQ(Surface->GetCursor(), -3);
        Down(C.From.X, C.From.Y);
        for (const TPoint& P : C.Path)
            Move(P.X, P.Y);
        const TPoint End = C.Path.empty() ? C.From : C.Path.back();
        const size_t Before = Page->Objects.size();
        Up(End.X, End.Y);
        ASSERT_EQ(Page->Objects.size(), Before + 1);
        EXPECT_EQ(Last()->ClassName(), C.Sized ? "TSizedControl" : "TBareControl");
        EXPECT_EQ(BoundsOf(Last()), C.Expected);
        Move(600, 600);
    }
}

// A dialog control opens no editor after insertion.
TEST_F(DialogMouse, AControlOpensNoEditorAfterInsertion) {
    for (bool Edit : {false, true}) {
        Form->EditAfterInsert = Edit;
        Form->PressTool(frAddInToolTag + Index);
        Move(50, 50);
        Drag(50, 50, {});
        ASSERT_EQ(Last()->ClassName(), "TSizedControl");
        EXPECT_EQ(TSizedControl::Edited, 0) << Edit;
        EXPECT_EQ(EditorsShown, 0) << Edit;
        // Its editor is there to open.
        Surface->DblClick();
        EXPECT_EQ(TSizedControl::Edited, 1) << Edit;
        Down(50, 50);
        Up(50, 50);
        TSizedControl::Edited = 0;
    }
}

// An add-in object with nothing of its own.
class TPlainAddInView : public TfrView {
    K_CLASS(TPlainAddInView, TfrView)
};

// New objects take the default frame width, but for add-ins, which keep
// their own; frame and fill colours go to all.
TEST_F(Mouse, NewObjectsTakeTheDefaultFrameWidthButForAddIns) {
    Integer AddIn = -1;
    ASSERT_NO_FATAL_FAILURE(AddInTool(TPlainAddInView::ClassRef(), "Add-in", AddIn));
    frNewObjectDefaults.FrameWidth = 3.5;
    frNewObjectDefaults.FrameColor = 0x0000FF;
    frNewObjectDefaults.FillColor = 0x00FF00;
    frDesignerEntries.BandTypes = [](TfrDesignerForm*, bool, Byte& Type) {
        Type = 5;
        return true;
    };
    struct {
        Integer Tool;
        Byte Kind;
        Single FrameWidth;
    } Cases[] = {
        {TextTool, gtMemo, 3.5f},
        {gtPicture, gtPicture, 3.5f},
        {frAddInToolTag + AddIn, gtAddIn, 1.0f},
        // Bands and sub-reports draw themselves with a frame 1 wide.
        {gtSubReport, gtSubReport, 1.0f},
        {frBandToolTag, gtBand, 1.0f},
    };
    Integer Y = 40;
    for (const auto& C : Cases) {
        Form->PressTool(C.Tool);
        Move(300, Y);
        Drag(300, Y, {});
        Y += 120;
        TfrView* V = nullptr;
        for (TfrView* O : Page->Objects)
            if (O->Selected) V = O;
        ASSERT_NE(V, nullptr) << C.Tool;
        EXPECT_EQ(V->Kind, C.Kind) << C.Tool;
        EXPECT_EQ(V->FrameWidth, C.FrameWidth) << C.Tool;
        EXPECT_EQ(V->FrameColor, 0x0000FFu) << C.Tool;
        EXPECT_EQ(V->FillColor, 0x00FF00u) << C.Tool;
    }
}

// An add-in object that allows one of it per page.
class TOnePerPageView : public TfrView {
    K_CLASS(TOnePerPageView, TfrView)
public:
    TOnePerPageView() { Flags |= flOnePerPage; }
};

TEST_F(Mouse, AnAddInAllowedOncePerPageRefusesASecond) {
    Integer Index = -1;
    ASSERT_NO_FATAL_FAILURE(AddInTool(TOnePerPageView::ClassRef(), "One per page", Index));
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
    Hold(100, 100, {200, 130});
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
    const auto [C, D] = SelectedPair(Bounds(0, 0, 50, 20), Bounds(60, 0, 40, 20));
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
    Hold(300, 300, {400, 380});
    ASSERT_TRUE(Surface->RubberBanding);
    const TRect Frame = Rect(300, 300, 400, 380);
    ASSERT_NO_FATAL_FAILURE(
        RightPressErases({400, 380}, [&] { return MarkedOnOutline(Surface->GetCanvas(), Frame); }));
    EXPECT_FALSE(Surface->RubberBanding);
}

// Stands in for the cross-tab object, which the surface knows by its class
// name: its table may reach anywhere on the page.
class TfrCrossView : public TfrView {
    K_CLASS(TfrCrossView, TfrView)
};

// A moved cross-tab object redraws the whole page; another object only the
// region it left and the one it took.
TEST_F(Mouse, AMovedCrossTabRedrawsTheWholePage) {
    RegisterAddIn(TfrCrossView::ClassRef(), "Cross-tab");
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
        Drag(120, 110, {{170, 110}});
        EXPECT_EQ(A->Left, 150);
        EXPECT_EQ(Pixel(500, 400), Cross ? clWhite : clBlack);
        Form->SurfaceUndoLog.clear();
    }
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
    RegisterAddIn(TSizeCountingView::ClassRef(), "Counting");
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
}

TEST_F(Mouse, DraggingPastTheVisibleEdgeScrollsOnlyWithThePlainLeftButton) {
    Form->UnlimitedHeight = true;
    // A low window, so that the rows read back lie on the screen.
    TfrView* A = HoldInASmallWindow({Form->GetWidth(), 400}, Bounds(100, 200, 60, 30), {120, 225});
    TScrollBox* Box = Form->ScrollBox1;
    const Integer H = Box->GetClientHeight(), Top = Surface->GetTop();
    ASSERT_GT(Box->ContentSize().y, H + 100);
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

// A handle is near within its tolerance to the left and above, and one
// pixel more to the right and below: 2 when the cursor is chosen, for one
// object's handles and for a group's bottom-right corner.
TEST_F(Mouse, TheCursorTakesAHandleWithinTwoPixelsAndOneMoreRightAndBelow) {
    Form->GridAlign = false;
    TfrView* A = Add(gtMemo, 100, 100, 100, 50);
    TfrView* B = Add(gtMemo, 300, 300, 40, 20);
    struct {
        bool Group;
        Integer X, Y;
        Integer Cursor;
    } Cases[] = {
        {false, 98, 98, -8},
        {false, 97, 100, 0},
        {false, 100, 97, 0},
        {false, 103, 103, -8},
        {false, 104, 100, 0},
        {false, 100, 104, 0},
        {false, 198, 148, -8},
        {false, 203, 153, -8},
        {false, 197, 150, 0},
        {false, 204, 150, 0},
        {false, 200, 154, 0},
        {false, 203, 98, -6},
        {false, 203, 97, 0},
        {false, 152, 153, -7},
        {false, 152, 154, 0},
        {false, 97, 125, 0},
        {false, 98, 127, -9},
        {false, 98, 128, -9},
        {false, 98, 129, 0},
        // The group: only the corner of its bottom-right object.
        {true, 338, 318, -8},
        {true, 343, 323, -8},
        {true, 337, 320, 0},
        {true, 340, 324, 0},
        {true, 344, 320, 0},
        {true, 98, 98, 0},
    };
    for (const auto& C : Cases) {
        if (C.Group)
            Select({A, B});
        else
            Select({A});
        Move(C.X, C.Y);
        EXPECT_EQ(Surface->GetCursor(), C.Cursor) << C.Group << " " << C.X << "," << C.Y;
    }
}

// The first move of a resize decides which of a size cursor's two handles
// is dragged: the one within 3 pixels of the press (one more right and
// below) when that one is the top or left member, else the other. On an
// object a few pixels wide the two lie close enough for that to matter.
TEST_F(Mouse, TheFirstMoveOfAResizeTakesTheHandleWithinThreePixels) {
    Form->GridAlign = false;
    struct {
        TRect Object;
        TPoint Press, By;
        Integer Cursor;
        TRect Expected;
    } Cases[] = {
        {Bounds(100, 100, 5, 5), {104, 104}, {-10, -10}, -8, Bounds(90, 90, 15, 15)}, // top-left
        {Bounds(100, 100, 5, 5), {105, 105}, {10, 10}, -8, Bounds(100, 100, 15, 15)}, // bottom-right
        {Bounds(100, 100, 5, 5), {102, 104}, {10, -10}, -6, Bounds(100, 90, 15, 15)}, // top-right
        {Bounds(100, 100, 5, 5), {101, 104}, {-10, 10}, -6, Bounds(90, 100, 15, 15)}, // bottom-left
        {Bounds(100, 100, 5, 40), {104, 120}, {-10, 0}, -9, Bounds(90, 100, 15, 40)}, // left edge
        {Bounds(100, 100, 5, 40), {105, 120}, {10, 0}, -9, Bounds(100, 100, 15, 40)}, // right edge
        {Bounds(100, 100, 40, 5), {120, 104}, {0, -10}, -7, Bounds(100, 90, 40, 15)}, // top edge
        {Bounds(100, 100, 40, 5), {120, 105}, {0, 10}, -7, Bounds(100, 100, 40, 15)}, // bottom edge
    };
    for (const auto& C : Cases) {
        Page->Clear();
        TfrView* M = Add(gtMemo, C.Object.Left, C.Object.Top, C.Object.Width(), C.Object.Height());
        Select({M});
        Move(C.Press.X, C.Press.Y);
        ASSERT_EQ(Surface->GetCursor(), C.Cursor) << C.Press.X << "," << C.Press.Y;
        Down(C.Press.X, C.Press.Y);
        Move(C.Press.X + C.By.X, C.Press.Y + C.By.Y);
        Up(C.Press.X + C.By.X, C.Press.Y + C.By.Y);
        EXPECT_EQ(BoundsOf(M), C.Expected) << C.Press.X << "," << C.Press.Y;
    }
}

// ------------------------------------------------------- restrictions

// Scaling a group leaves an object restricted from sizing as it was; one
// restricted only from moving is scaled with the rest.
TEST_F(Mouse, ScalingAGroupSkipsObjectsThatMayNotBeSized) {
    Form->GridAlign = false;
    struct {
        Word Left, Right; // restrictions of the two objects
        TRect LeftAfter, RightAfter;
    } Cases[] = {
        {0, 0, Bounds(0, 0, 100, 20), Bounds(120, 0, 80, 20)},
        {frrfDontSize, 0, Bounds(0, 0, 50, 20), Bounds(120, 0, 80, 20)},
        {0, frrfDontSize, Bounds(0, 0, 100, 20), Bounds(60, 0, 40, 20)},
        {0, frrfDontMove, Bounds(0, 0, 100, 20), Bounds(120, 0, 80, 20)},
        {frrfDontMove, frrfDontMove, Bounds(0, 0, 100, 20), Bounds(120, 0, 80, 20)},
    };
    for (const auto& C : Cases) {
        Page->Clear();
        TfrView* L = Add(gtMemo, 0, 0, 50, 20);
        TfrView* R = Add(gtMemo, 60, 0, 40, 20);
        L->Restrictions = C.Left;
        R->Restrictions = C.Right;
        Select({L, R});
        Move(100, 20);
        ASSERT_EQ(Surface->GetCursor(), -8);
        Drag(100, 20, {{150, 20}, {200, 20}});
        EXPECT_EQ(BoundsOf(L), C.LeftAfter) << C.Left << " " << C.Right;
        EXPECT_EQ(BoundsOf(R), C.RightAfter) << C.Left << " " << C.Right;
    }
}

// A band restricted from moving neither moves nor carries; one restricted
// only from sizing carries; a carried object restricted from moving joins
// the selection but stays.
TEST_F(Mouse, ABandCarriesOnlyWhenItMayMoveAndCarriesOnlyWhatMayMove) {
    Form->GridAlign = false;
    struct {
        Word BandRestrictions, InsideRestrictions;
        Integer BandTop, InsideTop, Selected;
    } Cases[] = {
        {0, 0, 110, 120, 2},
        {frrfDontMove, 0, 100, 110, 1},
        {frrfDontSize, 0, 110, 120, 2},
        {0, frrfDontMove, 110, 110, 2},
        {0, frrfDontSize, 110, 120, 2},
    };
    for (const auto& C : Cases) {
        Page->Clear();
        Form->SurfaceUndoLog.clear();
        TfrView* Band = AddBand(3, 0, 100, 700, 100);
        TfrView* Inside = Add(gtMemo, 10, 110, 50, 20);
        Band->Restrictions = C.BandRestrictions;
        Inside->Restrictions = C.InsideRestrictions;
        Select({});
        Drag(600, 150, {{600, 160}});
        EXPECT_EQ(Band->Top, C.BandTop) << C.BandRestrictions << " " << C.InsideRestrictions;
        EXPECT_EQ(Inside->Top, C.InsideTop) << C.BandRestrictions << " " << C.InsideRestrictions;
        EXPECT_EQ(SelectedCount, C.Selected) << C.BandRestrictions << " " << C.InsideRestrictions;
        EXPECT_EQ(UndoSteps(), 1);
    }
}

// One object's handles size it unless it is restricted from sizing; a
// restriction from moving does not hold its top-left handle.
TEST_F(Mouse, AHandleSizesAnObjectUnlessItMayNotBeSized) {
    Form->GridAlign = false;
    struct {
        Word Restrictions;
        TPoint Handle, To;
        TRect Expected;
    } Cases[] = {
        {0, {200, 150}, {220, 170}, Bounds(100, 100, 120, 70)},
        {frrfDontSize, {200, 150}, {220, 170}, Bounds(100, 100, 100, 50)},
        {frrfDontSize, {100, 100}, {90, 90}, Bounds(100, 100, 100, 50)},
        {frrfDontSize, {150, 100}, {150, 80}, Bounds(100, 100, 100, 50)},
        {frrfDontMove, {200, 150}, {220, 170}, Bounds(100, 100, 120, 70)},
        {frrfDontMove, {100, 100}, {90, 90}, Bounds(90, 90, 110, 60)},
    };
    for (const auto& C : Cases) {
        Page->Clear();
        TfrView* M = Add(gtMemo, 100, 100, 100, 50);
        M->Restrictions = C.Restrictions;
        Select({M});
        Move(C.Handle.X, C.Handle.Y);
        ASSERT_NE(Surface->GetCursor(), 0) << C.Handle.X << "," << C.Handle.Y;
        Drag(C.Handle.X, C.Handle.Y, {C.To});
        EXPECT_EQ(BoundsOf(M), C.Expected) << C.Restrictions << " " << C.Handle.X << "," << C.Handle.Y;
    }
}

// A shared edge moves only when the left object may be sized and the right
// one may be both sized and moved.
TEST_F(Mouse, ASharedEdgeMovesOnlyWhenBothObjectsAllowIt) {
    Form->GridAlign = false;
    struct {
        Word Left, Right;
        bool Moves;
    } Cases[] = {
        {0, 0, true},
        {frrfDontSize, 0, false},
        {frrfDontMove, 0, true},
        {0, frrfDontSize, false},
        {0, frrfDontMove, false},
        {frrfDontMove, frrfDontSize | frrfDontMove, false},
    };
    for (const auto& C : Cases) {
        Page->Clear();
        TfrView* L = Add(gtMemo, 10, 10, 50, 20);
        TfrView* R = Add(gtMemo, 60, 10, 50, 20);
        L->Restrictions = C.Left;
        R->Restrictions = C.Right;
        Select({L, R});
        Move(61, 15);
        ASSERT_EQ(Surface->GetCursor(), -14);
        Drag(61, 15, {{71, 18}});
        EXPECT_EQ(BoundsOf(L), Bounds(10, 10, C.Moves ? 60 : 50, 20)) << C.Left << " " << C.Right;
        EXPECT_EQ(BoundsOf(R), C.Moves ? Bounds(70, 10, 40, 20) : Bounds(60, 10, 50, 20))
            << C.Left << " " << C.Right;
    }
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
        const auto [L, R] = SelectedPair(Bounds(10, 10, 50, 20), Bounds(60, 10, 50, 20));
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
    SelectedPair(Bounds(10, 10, 50, 20), Bounds(60, 10, 50, 20));
    Move(63, 15);
    EXPECT_EQ(Surface->GetCursor(), 0);
}

// With two or more objects selected the line tool shows the split cursor
// over a shared edge as the select tool does, and the drag moves the edge;
// a third selected object elsewhere changes nothing.
TEST_F(Mouse, SharedEdgesSplitWithEitherToolAndAnyNumberSelected) {
    Form->GridAlign = false;
    struct {
        Integer Tool;
        bool Third;
    } Cases[] = {{SelectTool, false}, {SelectTool, true}, {LineTool, false}, {LineTool, true}};
    for (const auto& C : Cases) {
        Page->Clear();
        TfrView* L = Add(gtMemo, 10, 10, 50, 20);
        TfrView* R = Add(gtMemo, 60, 10, 50, 20);
        TfrView* T = Add(gtMemo, 200, 100, 50, 20);
        if (C.Third)
            Select({L, R, T});
        else
            Select({L, R});
        Form->PressTool(C.Tool);
        Move(59, 15);
        EXPECT_EQ(Surface->GetCursor(), -14) << C.Tool << " " << C.Third;
        Drag(59, 15, {{69, 15}});
        EXPECT_EQ(BoundsOf(L), Bounds(10, 10, 60, 20)) << C.Tool << " " << C.Third;
        EXPECT_EQ(BoundsOf(R), Bounds(70, 10, 40, 20)) << C.Tool << " " << C.Third;
        EXPECT_EQ(BoundsOf(T), Bounds(200, 100, 50, 20));
        EXPECT_EQ(Page->Objects.size(), 3u) << "no line drawn";
        EXPECT_EQ(SelectedCount, C.Third ? 3 : 2);
        // Off the edge, the line tool keeps its pencil and the select tool
        // its arrow.
        Move(30, 15);
        EXPECT_EQ(Surface->GetCursor(), C.Tool == LineTool ? 11 : 0);
        Form->PressTool(SelectTool);
    }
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

// Page options taken by a double-click on the empty page are a change like
// the same command from the menu: OK marks the report modified (so a close
// asks to save it); Cancel leaves the report as it was.
TEST_F(Mouse, PageOptionsFromADoubleClickMarkTheReportModified) {
    Add(gtMemo, 100, 100, 50, 20);
    for (bool Ok : {false, true}) {
        SCOPED_TRACE(Ok ? "OK" : "Cancel");
        frDesignerEntries.PageOptions = [Ok](TfrDesignerForm* D) {
            if (Ok) D->GetCurrentPage()->pgMargins.Left = 45;
            return Ok;
        };
        Form->SetModified(false);
        Drag(400, 400, {});
        ASSERT_EQ(SelectedCount, 0);
        Surface->DblClick();
        EXPECT_EQ(Form->GetModified(), Ok);
        Down(400, 400); // the press that comes with the double-click
        Up(400, 400);
    }
}

// A double-click on a band whose type has no dialog opens nothing, so the
// press that comes with it acts as a press: it holds the band for a drag.
TEST_F(Mouse, ADoubleClickOnABandWithoutADialogLetsItsPressAct) {
    Integer Bands = 0;
    frDesignerEntries.EditBand = [&](TfrDesignerForm*, TfrView*) { return ++Bands, false; };
    TfrView* Title = AddBand(btReportTitle, 0, 100, 300, 30);
    Drag(150, 110, {});
    ASSERT_TRUE(Title->Selected);
    ASSERT_EQ(SelectedCount, 1);
    Surface->DblClick();
    EXPECT_EQ(Bands, 0);
    EXPECT_FALSE(Surface->SkipNextDown);
    Down(150, 110); // the press that comes with the double-click
    EXPECT_TRUE(Surface->ButtonDown);
    Up(150, 110);
    // A band with a dialog skips it, as the dialog took the click.
    TfrView* Data = AddBand(btMasterData, 0, 200, 300, 30);
    Select({Data});
    Surface->DblClick();
    EXPECT_EQ(Bands, 1);
    EXPECT_TRUE(Surface->SkipNextDown);
}

// Ctrl held at the press before a double-click opens the object's text in
// the text editor instead of its own editor (a picture's).
TEST_F(Mouse, CtrlAtTheDoubleClicksPressOpensTheTextEditor) {
    Integer Pictures = 0;
    frDesignerEntries.EditPicture = [&](TfrDesignerForm*, TfrView*) { return ++Pictures, false; };
    TfrView* P = Add(gtPicture, 100, 100, 60, 40);
    struct {
        TShiftState Shift;
        Integer Texts, Pictures;
    } Cases[] = {{{ssCtrl}, 1, 0}, {{}, 0, 1}, {{ssCtrl}, 1, 0}, {{ssCtrl, ssShift}, 1, 0}};
    for (const auto& C : Cases) {
        EditorsShown = Pictures = 0;
        Select({});
        Drag(120, 120, {}, C.Shift);
        ASSERT_TRUE(P->Selected);
        ASSERT_EQ(SelectedCount, 1);
        Surface->DblClick();
        Down(120, 120, C.Shift); // the press that comes with the double-click
        Up(120, 120, C.Shift);
        EXPECT_EQ(EditorsShown, C.Texts) << C.Shift.Contains(ssCtrl);
        EXPECT_EQ(Pictures, C.Pictures) << C.Shift.Contains(ssCtrl);
        EXPECT_FALSE(Surface->SkipNextDown);
    }
}

// With two or more objects selected a double-click opens nothing, on
// either kind of page, and the press after it is not skipped.
TEST_F(Mouse, ADoubleClickOnSeveralSelectedObjectsOpensNothing) {
    Integer Options = 0, Scripts = 0, Pictures = 0;
    frDesignerEntries.PageOptions = [&](TfrDesignerForm*) { return ++Options, false; };
    frDesignerEntries.PageScript = [&](TfrDesignerForm*) { ++Scripts; };
    frDesignerEntries.EditPicture = [&](TfrDesignerForm*, TfrView*) { return ++Pictures, false; };
    TfrView* A = Add(gtMemo, 100, 100, 50, 20);
    TfrView* B = Add(gtPicture, 200, 100, 50, 20);
    TfrView* C = Add(gtMemo, 300, 100, 50, 20);
    struct {
        Byte PageType;
        std::vector<TfrView*> Clicked;
    } Cases[] = {{ptReport, {A, B}}, {ptReport, {B, A, C}}, {ptDialog, {A, C}}, {ptDialog, {C, B, A}}};
    Form->GridAlign = false;
    for (const auto& Case : Cases) {
        if (Page->PageType != Case.PageType) {
            Page->PageType = Case.PageType;
            Form->SetCurrentPage(0);
            Surface = Form->Surface;
        }
        Select({});
        for (size_t i = 0; i < Case.Clicked.size(); ++i) {
            TfrView* V = Case.Clicked[i];
            Drag(V->Left + 10, V->Top + 10, {}, i ? TShiftState{ssShift} : TShiftState{});
        }
        ASSERT_EQ(SelectedCount, Integer(Case.Clicked.size()));
        Surface->DblClick();
        EXPECT_EQ(EditorsShown + Options + Scripts + Pictures, 0) << int(Case.PageType);
        EXPECT_FALSE(Surface->SkipNextDown);
        EXPECT_FALSE(Surface->ButtonDown);
        // The press after it acts: on an empty place it unselects all.
        Down(500, 400);
        Up(500, 400);
        EXPECT_EQ(SelectedCount, 0) << int(Case.PageType);
    }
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

// A field dragged from the DB fields window is taken only on a report
// page: a dialog page neither shows its frame nor takes the drop.
TEST_F(Mouse, FieldsAreTakenOnlyOnReportPages) {
    auto* List = new TListBox(Form);
    List->SetParent(Form);
    frDesignerEntries.DraggedField = [](TfrDesignerForm*, AnsiString& Field) {
        Field = "Name";
        return true;
    };
    struct {
        Byte PageType;
        bool Accepted;
    } Cases[] = {{ptDialog, false}, {ptReport, true}, {ptDialog, false}};
    for (const auto& C : Cases) {
        Page->Clear();
        Form->SurfaceUndoLog.clear();
        Page->PageType = C.PageType;
        Form->SetCurrentPage(0);
        Surface = Form->Surface;
        FrameRectangle = Rect(0, 0, 0, 0);
        bool Accept = !C.Accepted;
        Surface->DragOver(List, 103, 105, dsDragEnter, Accept);
        EXPECT_EQ(Accept, C.Accepted) << int(C.PageType);
        EXPECT_EQ(Surface->DragInsert, C.Accepted) << int(C.PageType);
        EXPECT_EQ(FrameRectangle, C.Accepted ? Bounds(96, 100, 96, 20) : Rect(0, 0, 0, 0));
        Surface->DragOver(List, 110, 105, dsDragMove, Accept);
        Surface->DragDrop(List, 110, 105);
        EXPECT_EQ(Page->Objects.size(), C.Accepted ? 1u : 0u) << int(C.PageType);
        EXPECT_EQ(UndoSteps(), C.Accepted ? 1 : 0) << int(C.PageType);
    }
}

// Leaving the surface while a field is dragged from a list takes the
// insertion frame away with the mouse; coming back shows it again and a
// drop still inserts where the mouse is. The drag runs through the
// window system: the list holds the mouse, and the surface hears of the
// drag, its leaving included, only as drag-overs.
TEST_F(Mouse, LeavingTheSurfaceDuringAFieldsDragHidesTheFrame) {
    frDesignerEntries.DraggedField = [](TfrDesignerForm*, AnsiString& Field) {
        Field = "Name";
        return true;
    };
    std::unique_ptr<TForm> Fields(new TForm(nullptr));
    auto* List = new TListBox(Fields.get());
    List->SetParent(Fields.get());
    List->SetAlign(alClient);
    List->GetItems()->Add("Name");
    // As the DB fields window does: a press starts the drag.
    List->OnMouseDown = [List](TObject*, TMouseButton, TShiftState, int, int) { List->BeginDrag(false); };
    const TPoint Corner = Surface->ClientToScreen(TPoint{0, 0});
    Fields->SetBounds(Corner.X + 500, Corner.Y + 300, 160, 200);
    Fields->Show();
    Application->ProcessMessages();
    TestPumpMessages();
    auto Screen = [this](Integer X, Integer Y) { return Surface->ClientToScreen(TPoint{X, Y}); };
    const TPoint InList = Fields->ClientToScreen(TPoint{40, 8});
    auto MoveTo = [](TPoint P) {
        TestMouseMove(P.X, P.Y);
        TestPumpMessages();
    };
    const TRect Frame = Bounds(100, 100, 96, 20);
    MoveTo(InList);
    TestMouseButton(true, true, InList.X, InList.Y);
    TestPumpMessages();
    ASSERT_TRUE(List->Dragging());
    MoveTo(Screen(103, 105));
    MoveTo(Screen(106, 105)); // snapped to (104, 104)
    ASSERT_TRUE(Surface->DragInsert);
    ASSERT_EQ(FrameRectangle, Frame);
    ASSERT_GT(MarkedOnOutline(Surface->GetCanvas(), Frame), 0) << "the frame is drawn";
    // Out over the list: the frame goes.
    MoveTo(InList);
    EXPECT_EQ(MarkedOnOutline(Surface->GetCanvas(), Frame), 0);
    EXPECT_EQ(FrameRectangle, Bounds(100 - 10000, 100 - 10000, 96, 20));
    // Back in, and dropped.
    MoveTo(Screen(205, 206)); // snapped to (204, 204)
    EXPECT_EQ(FrameRectangle, Bounds(200, 200, 96, 20));
    EXPECT_GT(MarkedOnOutline(Surface->GetCanvas(), Bounds(200, 200, 96, 20)), 0);
    const TPoint Drop = Screen(205, 206);
    TestMouseButton(true, false, Drop.X, Drop.Y);
    TestPumpMessages();
    EXPECT_FALSE(List->Dragging());
    ASSERT_EQ(Page->Objects.size(), 1u);
    EXPECT_EQ(BoundsOf(Last()), Bounds(200, 200, 96, 20));
    EXPECT_EQ(Last()->Memo->GetText(), "[Name]\r\n");
    // Out again and released over the list: nothing more is inserted and no
    // frame stays behind.
    MoveTo(InList);
    TestMouseButton(true, true, InList.X, InList.Y);
    TestPumpMessages();
    MoveTo(Screen(305, 306));
    ASSERT_GT(MarkedOnOutline(Surface->GetCanvas(), Bounds(300, 300, 96, 20)), 0);
    MoveTo(InList);
    TestMouseButton(true, false, InList.X, InList.Y);
    TestPumpMessages();
    EXPECT_EQ(Page->Objects.size(), 1u);
    EXPECT_EQ(MarkedOnOutline(Surface->GetCanvas(), Bounds(300, 300, 96, 20)), 0);
}

// With editing after insertion on, an object inserted with a tool opens
// its editor; a field dropped from the DB fields window does not.
TEST_F(Mouse, ADroppedFieldOpensNoEditorAfterInsertion) {
    Form->EditAfterInsert = true;
    auto* List = new TListBox(Form);
    List->SetParent(Form);
    frDesignerEntries.DraggedField = [](TfrDesignerForm*, AnsiString& Field) {
        Field = "Name";
        return true;
    };
    struct {
        bool Dropped;
        Integer Editors;
    } Cases[] = {{true, 0}, {false, 1}, {true, 0}};
    for (const auto& C : Cases) {
        EditorsShown = 0;
        const size_t Before = Page->Objects.size();
        if (C.Dropped) {
            bool Accept = false;
            Surface->DragOver(List, 103, 305, dsDragEnter, Accept);
            Surface->DragDrop(List, 103, 305);
        } else {
            Form->PressTool(TextTool);
            Move(103, 305);
            Drag(103, 305, {});
        }
        ASSERT_EQ(Page->Objects.size(), Before + 1);
        EXPECT_EQ(EditorsShown, C.Editors) << C.Dropped;
    }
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

// Back from a dialog page, whose window took the surface for a while, the
// mouse draws on the report page's surface again.
TEST_F(Mouse, BackFromADialogPageTheInsertionFrameIsDrawnOnThePage) {
    Page->PageType = ptDialog;
    Form->SetCurrentPage(0);
    Add(gtMemo, 100, 100, 50, 20);
    Drag(110, 110, {}); // selected: its handles drawn in the dialog's window
    ASSERT_EQ(SelectedCount, 1);
    Page->PageType = ptReport;
    Form->SetCurrentPage(0);
    ASSERT_EQ(Form->DialogWindow, nullptr);
    Form->PressTool(TextTool);
    Move(300, 300);
    const TRect Frame = Bounds(300, 300, 96, 20);
    ASSERT_EQ(FrameRectangle, Frame);
    EXPECT_GT(MarkedOnOutline(Surface->GetCanvas(), Frame), 0);
    Move(400, 300);
    EXPECT_EQ(MarkedOnOutline(Surface->GetCanvas(), Frame), 0);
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

// ------------------------------------------------ presses and ups out of turn

// Pixels of the surface other than white inside a rectangle, edges included.
Integer MarkedIn(TCanvas* C, TRect R) {
    Integer N = 0;
    for (Integer Y = R.Top; Y <= R.Bottom; ++Y)
        for (Integer X = R.Left; X <= R.Right; ++X)
            N += C->GetPixel(X, Y) != clWhite;
    return N;
}

TEST_F(Mouse, ARightButtonWhileDrawingALineErasesTheRubberLine) {
    Form->GridAlign = false;
    Form->PressTool(LineTool);
    Hold(100, 100, {200, 104});
    const TRect Around = Rect(95, 95, 205, 110);
    ASSERT_NO_FATAL_FAILURE(
        RightPressErases({200, 104}, [&] { return MarkedIn(Surface->GetCanvas(), Around); }));
    // The left up that follows draws no line and leaves the page clean.
    Up(200, 104);
    EXPECT_TRUE(Page->Objects.empty());
    EXPECT_EQ(MarkedIn(Surface->GetCanvas(), Around), 0);
    EXPECT_EQ(UndoSteps(), 0);
}

// Once a right click has ended a drag, the left up that comes after it
// finds no button down and does nothing: the insertion frame is gone and
// no object is made; the tool stays, and the next hover shows its frame
// without leaving the old one behind.
TEST_F(Mouse, ALeftUpAfterARightClickMidDragIsIgnored) {
    Form->GridAlign = false;
    Form->PressTool(TextTool);
    Hold(100, 100, {200, 160});
    const TRect Dragged = Rect(100, 100, 200, 160);
    ASSERT_GT(MarkedOnOutline(Surface->GetCanvas(), Dragged), 0);
    Down(200, 160, {}, mbRight);
    // The dragged frame gone, the tool's own frame is back where the press was.
    EXPECT_EQ(MarkedIn(Surface->GetCanvas(), Rect(90, 125, 210, 170)), 0);
    EXPECT_EQ(FrameRectangle, Bounds(100, 100, 96, 20));
    EXPECT_GT(MarkedOnOutline(Surface->GetCanvas(), FrameRectangle), 0);
    Up(200, 160);
    EXPECT_TRUE(Page->Objects.empty());
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(Form->PressedTool(), TextTool);
    EXPECT_FALSE(Surface->ButtonDown);
    Move(300, 300);
    EXPECT_EQ(MarkedOnOutline(Surface->GetCanvas(), Dragged), 0);
    EXPECT_EQ(MarkedIn(Surface->GetCanvas(), Rect(90, 90, 210, 170)), 0);
    EXPECT_EQ(FrameRectangle, Bounds(300, 300, 96, 20));
    EXPECT_GT(MarkedOnOutline(Surface->GetCanvas(), FrameRectangle), 0);
    // The tool still inserts.
    Drag(300, 300, {});
    EXPECT_EQ(Page->Objects.size(), 1u);
}

// A right click in the middle of moving, resizing, scaling or splitting
// ends the drag as its left up would: no outline or splitter line stays on
// the page, the objects are drawn where the drag put them (the page reads as
// a fresh paint of it), the drag's one undo step stays recorded, and the
// left up that follows changes nothing. A click off the objects unselects
// them only after the drag's outlines are gone.
TEST_F(Mouse, ARightClickMidDragLeavesTheObjectsDrawnWhereTheDragPutThem) {
    Form->GridAlign = false;
    // A lies at (100, 100), 50 x 20; B, when there is one, 50 x 20 beside it.
    struct {
        const char* What;
        Integer BLeft;        // 0: A alone
        Integer Restrictions; // A's
        TPoint From, To;
        TRect AAfter, BAfter;
        Integer SelectedAfter;
    } Cases[] = {
        {"moving", 0, 0, {110, 110}, {150, 130}, Bounds(140, 120, 50, 20), {}, 1},
        {"resizing", 0, 0, {150, 120}, {180, 140}, Bounds(100, 100, 80, 40), {}, 1},
        // The object stays: the click lands off it and unselects it.
        {"moving a fixed object", 0, frrfDontMove, {110, 110}, {250, 150}, Bounds(100, 100, 50, 20), {}, 0},
        {"splitting", 150, 0, {150, 110}, {160, 110}, Bounds(100, 100, 60, 20), Bounds(160, 100, 40, 20), 2},
        {"scaling", 200, 0, {250, 120}, {300, 120}, Bounds(100, 100, 67, 20), Bounds(233, 100, 67, 20), 2},
    };
    const TRect Area = Rect(80, 80, 330, 170);
    for (Byte Contents : {0, 1})
        for (const auto& C : Cases) {
            SCOPED_TRACE(testing::Message() << C.What << (Contents ? ", contents shown" : ", outlines"));
            Form->ShowContentsWhileMoving = Contents;
            Page->Clear();
            Form->SurfaceUndoLog.clear();
            MenusOpened = 0;
            TfrView* A = Add(gtMemo, 100, 100, 50, 20, "A");
            A->Restrictions = Word(C.Restrictions);
            TfrView* B = C.BLeft ? Add(gtMemo, C.BLeft, 100, 50, 20, "B") : nullptr;
            if (B)
                Select({A, B});
            else
                Select({A});
            Surface->Draw(10000, nullptr);
            Hold(C.From.X, C.From.Y, C.To);
            Down(C.To.X, C.To.Y, {}, mbRight);
            EXPECT_FALSE(Surface->ButtonDown);
            EXPECT_EQ(Surface->ResizeCorner, 0) << "the next resize would move this drag's corner";
            EXPECT_EQ(MenusOpened, 1);
            Up(C.To.X, C.To.Y);
            EXPECT_EQ(BoundsOf(A), C.AAfter);
            if (B) {
                EXPECT_EQ(BoundsOf(B), C.BAfter);
            }
            EXPECT_EQ(SelectedCount, C.SelectedAfter);
            EXPECT_EQ(UndoSteps(), 1);
            EXPECT_TRUE(ReadsAsAFreshPaint(Surface, Area)) << "the page keeps what the drag drew";
        }
}

// A group move that leaves a move-restricted object behind can change which
// object is the group's bottom-right one. The handles drawn at the left up
// are those of the group as it now lies, so the next press takes them off
// again and leaves no mark behind.
TEST_F(Mouse, AGroupMoveThatChangesTheBottomRightObjectLeavesNoStrayHandle) {
    Form->GridAlign = false;
    const TRect Area = Rect(20, 80, 280, 150);
    for (Byte Contents : {0, 1})
        for (bool AfterPress : {false, true}) {
            SCOPED_TRACE(testing::Message() << (Contents ? "contents shown" : "outlines")
                                            << (AfterPress ? ", after the next press" : ", after the up"));
            Form->ShowContentsWhileMoving = Contents;
            Page->Clear();
            TfrView* Fixed = Add(gtMemo, 100, 100, 50, 20, "Fixed");
            Fixed->Restrictions = frrfDontMove;
            TfrView* Moved = Add(gtMemo, 200, 100, 50, 20, "Moved");
            Select({Fixed, Moved});
            ASSERT_EQ(Surface->BottomRightIndex, 1);
            Surface->Draw(10000, nullptr);
            Hold(210, 110, {60, 110});
            Up(60, 110);
            ASSERT_EQ(BoundsOf(Moved), Bounds(50, 100, 50, 20));
            ASSERT_EQ(BoundsOf(Fixed), Bounds(100, 100, 50, 20));
            EXPECT_EQ(Surface->BottomRightIndex, 0);
            if (AfterPress) {
                // A press off the group takes its handles away with the selection.
                Down(250, 140);
                Up(250, 140);
                EXPECT_EQ(SelectedCount, 0);
            }
            EXPECT_TRUE(ReadsAsAFreshPaint(Surface, Area));
        }
}

// A split dragged past the visible bottom scrolls the page; the repaint
// takes the splitter line away, so it is drawn again, and the next move
// moves it instead of leaving it behind.
TEST_F(Mouse, ASplitDraggedPastTheVisibleBottomLeavesNoSplitterLine) {
    Form->UnlimitedHeight = true;
    Form->GridAlign = false;
    Form->SetBounds(0, 0, Form->GetWidth(), 400);
    Application->ProcessMessages();
    Surface->Place();
    TScrollBox* Box = Form->ScrollBox1;
    for (Byte Contents : {0, 1}) {
        SCOPED_TRACE(Contents ? "contents shown" : "outlines");
        Form->ShowContentsWhileMoving = Contents;
        Box->SetVertPosition(0);
        Surface->Place();
        SelectedPair(Bounds(100, 200, 50, 30), Bounds(150, 200, 50, 30));
        Surface->Draw(10000, nullptr);
        Move(150, 215);
        ASSERT_EQ(Surface->GetCursor(), crHSplit);
        Down(150, 215);
        Move(260, 215);
        const Integer Below = Box->GetClientHeight() - Surface->GetTop() + 40;
        Move(260, Below);
        ASSERT_EQ(Box->GetVertPosition(), 40);
        Move(280, Below);
        Up(280, Below);
        EXPECT_EQ(Pixel(260, 215), clWhite) << "the splitter line where the scroll found it";
        EXPECT_TRUE(ReadsAsAFreshPaint(Surface, Rect(230, 190, 300, 240)));
    }
}

// A group scaled after the frame served something else in between (a
// tool's hover, a fields drag over the page) scales from its own bounds.
TEST_F(Mouse, AGroupScaledAfterTheFrameServedAHoverScalesFromItsOwnBounds) {
    Form->GridAlign = false;
    TfrView* A = Add(gtMemo, 100, 100, 50, 30);
    TfrView* B = Add(gtMemo, 200, 100, 50, 30);
    auto* List = new TListBox(Form);
    List->SetParent(Form);
    const struct {
        const char* What;
        std::function<void()> Between;
    } Cases[] = {
        {"a tool's hover",
         [&] {
             Form->PressTool(TextTool);
             Move(400, 400);
             Surface->MouseLeft();
             Form->PressTool(SelectTool);
         }},
        {"a fields drag",
         [&] {
             bool Accept = false;
             Surface->DragOver(List, 403, 405, dsDragEnter, Accept);
             Surface->DragOver(List, 403, 405, dsDragLeave, Accept);
         }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        A->Left = 100, A->Top = 100, A->Width = 50, A->Height = 30;
        B->Left = 200, B->Top = 100, B->Width = 50, B->Height = 30;
        Select({A, B});
        Surface->Draw(10000, nullptr);
        C.Between();
        Move(250, 130);
        ASSERT_NE(Surface->GetCursor(), crDefault);
        Drag(250, 130, {{265, 130}});
        // 150 wide becomes 165: a factor of 1.1 from the group's left edge.
        EXPECT_EQ(BoundsOf(A), Bounds(100, 100, 55, 30));
        EXPECT_EQ(BoundsOf(B), Bounds(210, 100, 55, 30));
        Move(700, 900);
    }
}

// A right press while a tool's frame hovers beside a selected group leaves
// the frame as it is: it goes with the pointer, and the next click inserts
// an object of the tool's own size.
TEST_F(Mouse, ARightPressWhileAToolHoversKeepsItsFrame) {
    Form->GridAlign = false;
    SelectedPair(Bounds(100, 100, 50, 30), Bounds(200, 100, 50, 30));
    Surface->Draw(10000, nullptr);
    Form->PressTool(TextTool);
    Move(404, 204);
    ASSERT_EQ(FrameRectangle, Bounds(404, 204, 96, 20));
    Down(404, 204, {}, mbRight);
    Up(404, 204);
    EXPECT_EQ(FrameRectangle, Bounds(404, 204, 96, 20));
    Move(420, 260);
    Surface->MouseLeft();
    EXPECT_TRUE(ReadsAsAFreshPaint(Surface, Rect(90, 90, 530, 300)));
    Drag(300, 300, {});
    EXPECT_EQ(BoundsOf(Last()), Bounds(300, 300, 96, 20));
}

// A line drawn or resized reads as a fresh paint of the page: a new line is
// drawn where a repaint would draw it, and a resized one takes its direction
// before the page is redrawn, so the old line is painted over.
TEST_F(Mouse, DrawnAndResizedLinesReadAsAFreshPaint) {
    Form->GridAlign = false;
    const TRect Area = Rect(150, 100, 400, 420);
    struct {
        const char* What;
        bool Existing;
        TPoint From;
        std::vector<TPoint> Path;
        TRect After;
    } Cases[] = {
        {"a new line", false, {200, 250}, {{300, 250}}, Bounds(200, 250, 100, 0)},
        {"a new line drawn leftwards", false, {300, 250}, {{200, 250}}, Bounds(200, 250, 100, 0)},
        // As high as wide: it stands where the rubber line stood.
        {"a new line drawn up and right", false, {200, 250}, {{240, 210}}, Bounds(200, 210, 0, 40)},
        {"a new line drawn up and left", false, {240, 250}, {{200, 210}}, Bounds(240, 210, 0, 40)},
        {"an end dragged a little up", true, {300, 250}, {{350, 240}}, Bounds(200, 240, 150, 0)},
        {"an end dragged until the line stands", true, {300, 250}, {{310, 400}}, Bounds(200, 250, 0, 150)},
    };
    for (Byte Contents : {0, 1})
        for (const auto& C : Cases) {
            SCOPED_TRACE(testing::Message() << C.What << (Contents ? ", contents shown" : ", outlines"));
            Form->ShowContentsWhileMoving = Contents;
            Page->Clear();
            Select({});
            if (C.Existing) {
                Select({Add(gtLine, 200, 250, 100, 0)});
                Form->PressTool(SelectTool);
            } else {
                Form->PressTool(LineTool);
            }
            Surface->Draw(10000, nullptr);
            Move(C.From.X, C.From.Y);
            Down(C.From.X, C.From.Y);
            for (TPoint P : C.Path)
                Move(P.X, P.Y);
            Up(C.Path.back().X, C.Path.back().Y);
            ASSERT_EQ(Page->Objects.size(), 1u);
            EXPECT_EQ(BoundsOf(Page->Objects[0]), C.After);
            EXPECT_TRUE(ReadsAsAFreshPaint(Surface, Area)) << "selected";
            Form->PressTool(SelectTool);
            Drag(390, 340, {});
            EXPECT_EQ(SelectedCount, 0);
            EXPECT_TRUE(ReadsAsAFreshPaint(Surface, Area)) << "unselected";
        }
}

// A right-button up does nothing, whatever the left button is doing.
TEST_F(Mouse, ARightButtonUpDoesNothing) {
    Form->GridAlign = false;
    TfrView* A = Add(gtMemo, 100, 100, 50, 20);
    struct {
        const char* What;
        Integer Tool;
        TPoint From, To;
    } Cases[] = {
        {"insertion frame", TextTool, {300, 300}, {400, 360}},
        {"moving", SelectTool, {110, 110}, {130, 120}},
        {"line", LineTool, {300, 500}, {400, 500}},
        {"rubber band", SelectTool, {500, 500}, {520, 520}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Select({});
        Form->PressTool(C.Tool);
        Hold(C.From.X, C.From.Y, C.To);
        const size_t Count = Page->Objects.size();
        const TRect Where = BoundsOf(A);
        const bool Banding = Surface->RubberBanding;
        const Integer Cursor = Surface->GetCursor();
        Surface->MouseUp(mbRight, {}, C.To.X, C.To.Y);
        EXPECT_TRUE(Surface->ButtonDown);
        EXPECT_EQ(Surface->RubberBanding, Banding);
        EXPECT_EQ(Surface->GetCursor(), Cursor);
        EXPECT_EQ(Page->Objects.size(), Count);
        EXPECT_EQ(BoundsOf(A), Where);
        Up(C.To.X, C.To.Y);
        EXPECT_FALSE(Surface->ButtonDown);
        Form->PressTool(SelectTool);
        Move(700, 900);
    }
}

// Presses that leave nothing selected unselect everything and forget the
// group's bounds and its bottom-right object.
TEST_F(Mouse, PressesThatLeaveNothingSelectedForgetTheGroup) {
    Form->GridAlign = false;
    TfrView* A = Add(gtMemo, 100, 100, 50, 20);
    TfrView* B = Add(gtMemo, 200, 100, 50, 20);
    struct {
        const char* What;
        Integer Tool;
        TShiftState Shift;
        TMouseButton Button;
        TPoint At;
    } Cases[] = {
        {"line tool on an empty place", LineTool, {}, mbLeft, {400, 400}},
        {"line tool on an object", LineTool, {}, mbLeft, {120, 110}},
        {"text tool", TextTool, {}, mbLeft, {400, 400}},
        {"Ctrl on an object", SelectTool, {ssCtrl}, mbLeft, {120, 110}},
        {"right on an empty place", SelectTool, {}, mbRight, {400, 400}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Select({A, B});
        ASSERT_TRUE(SelectionBoundsValid);
        ASSERT_GE(Surface->BottomRightIndex, 0);
        Form->PressTool(C.Tool);
        Move(C.At.X, C.At.Y, C.Shift);
        Down(C.At.X, C.At.Y, C.Shift, C.Button);
        EXPECT_FALSE(A->Selected);
        EXPECT_FALSE(B->Selected);
        EXPECT_EQ(SelectedCount, 0);
        EXPECT_EQ(Surface->BottomRightIndex, -1);
        EXPECT_FALSE(SelectionBoundsValid);
        if (C.Button == mbLeft) Up(C.At.X, C.At.Y, C.Shift);
        while (Page->Objects.size() > 2) {
            Page->Objects.back()->Selected = 0;
            Page->Delete(Integer(Page->Objects.size()) - 1);
        }
        Form->PressTool(SelectTool);
        Move(700, 900);
    }
}

// The selection emptied under the pointer while it rests on the group's
// corner handle (Delete) leaves that handle's cursor: the next press forgets
// the group's bounds itself, so the drag scales nothing that is gone.
TEST_F(Mouse, APressAfterTheGroupWasDeletedUnderItsHandleScalesNothing) {
    Form->GridAlign = false;
    SelectedPair(Bounds(100, 100, 50, 20), Bounds(200, 100, 50, 20));
    TfrView* Kept = Add(gtMemo, 100, 300, 50, 20);
    ASSERT_TRUE(SelectionBoundsValid);
    Move(250, 120);
    ASSERT_NE(Surface->GetCursor(), crDefault) << "the pointer rests on the group's corner";
    Form->DeleteObjects();
    ASSERT_EQ(SelectedCount, 0);
    ASSERT_EQ(Page->Objects.size(), 1u);
    const Integer Steps = UndoSteps();
    Down(250, 120);
    EXPECT_EQ(Surface->BottomRightIndex, -1);
    EXPECT_FALSE(SelectionBoundsValid);
    Move(300, 200);
    Up(300, 200);
    EXPECT_EQ(BoundsOf(Kept), Bounds(100, 300, 50, 20));
    EXPECT_EQ(Page->Objects.size(), 1u);
    EXPECT_EQ(UndoSteps(), Steps) << "a drag of nothing leaves nothing to undo";
}

TEST_F(Mouse, AnyMouseMoveEndsTheFieldsDragsFirstOver) {
    auto* List = new TListBox(Form);
    List->SetParent(Form);
    bool Accept = false;
    Surface->DragOver(List, 103, 105, dsDragEnter, Accept);
    ASSERT_TRUE(Surface->DragInsert);
    Move(200, 200);
    EXPECT_FALSE(Surface->DragInsert);
}

// ------------------------------------------------------------ groups

// The split cursor needs a shared edge between a selected object P under
// the mouse that is neither a band nor a line, and another selected object
// Q that is not a band.
TEST_F(Mouse, SharedEdgesOfBandsAndUnderLinesDoNotSplit) {
    Form->GridAlign = false;
    struct {
        const char* What;
        Byte Right, Left; // P on the right under the mouse, Q on its left
        Integer LeftHeight;
        bool Splits;
    } Cases[] = {
        {"two text objects", gtMemo, gtMemo, 20, true},
        {"a line on the left", gtMemo, gtLine, 0, true},
        {"a line under the mouse", gtLine, gtMemo, 20, false},
        {"a band under the mouse", gtBand, gtMemo, 20, false},
        {"a band on the left", gtMemo, gtBand, 20, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Page->Clear();
        const Integer RightHeight = C.Right == gtLine ? 0 : 20;
        TfrView* P =
            C.Right == gtBand ? AddBand(5, 100, 100, 50, 20) : Add(C.Right, 100, 100, 50, RightHeight);
        TfrView* Q = C.Left == gtBand ? AddBand(5, 50, 100, 50, 20) : Add(C.Left, 50, 100, 50, C.LeftHeight);
        Select({P, Q});
        Move(101, 100);
        EXPECT_EQ(Surface->GetCursor(), C.Splits ? -14 : 0);
        Select({});
        Move(700, 900);
    }
}

// The frame of a scaled group follows the mouse only while its right edge
// stays right of its left and its bottom below its top, both at once.
TEST_F(Mouse, AGroupFrameStopsAtItsOwnLeftAndTop) {
    Form->GridAlign = false;
    struct {
        TPoint To;
        TRect A, B;
    } Cases[] = {
        {{50, 20}, Bounds(0, 0, 25, 20), Bounds(30, 0, 20, 20)},
        {{0, 20}, Bounds(0, 0, 0, 20), Bounds(0, 0, 0, 20)},
        {{-10, 20}, Bounds(0, 0, 50, 20), Bounds(60, 0, 40, 20)}, // right past left
        {{50, -30}, Bounds(0, 0, 50, 20), Bounds(60, 0, 40, 20)}, // bottom past top
        {{100, 10}, Bounds(0, 0, 50, 10), Bounds(60, 0, 40, 10)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.To.X << "," << C.To.Y);
        const auto [A, B] = SelectedPair(Bounds(0, 0, 50, 20), Bounds(60, 0, 40, 20));
        Move(100, 20);
        ASSERT_EQ(Surface->GetCursor(), -8);
        Down(100, 20);
        Move(C.To.X, C.To.Y);
        EXPECT_EQ(BoundsOf(A), C.A);
        EXPECT_EQ(BoundsOf(B), C.B);
        Up(C.To.X, C.To.Y);
        Select({});
        Move(700, 900);
    }
}

// Scaled edges that fall on an exact half go to the even neighbour.
TEST_F(Mouse, GroupScalingRoundsHalvesToEven) {
    Form->GridAlign = false;
    struct {
        Integer To;
        TRect A, B;
    } Cases[] = {
        {25, Bounds(0, 0, 12, 20), Bounds(12, 0, 13, 20)}, // 12.5 down to 12
        {15, Bounds(0, 0, 8, 20), Bounds(8, 0, 7, 20)},    // 7.5 up to 8
        {35, Bounds(0, 0, 18, 20), Bounds(18, 0, 17, 20)}, // 17.5 up to 18
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.To);
        const auto [A, B] = SelectedPair(Bounds(0, 0, 10, 20), Bounds(10, 0, 10, 20));
        Drag(20, 20, {{C.To, 20}});
        EXPECT_EQ(BoundsOf(A), C.A);
        EXPECT_EQ(BoundsOf(B), C.B);
        Select({});
        Move(700, 900);
    }
}

// After a split the group's saved rectangles are those of the split, so a
// scale right after it starts from them; the page shows the new edge.
TEST_F(Mouse, ASplitRenewsTheGroupAndRedrawsIt) {
    Form->GridAlign = false;
    Form->ShowContentsWhileMoving = 0;
    TfrView* A = Add(gtMemo, 0, 0, 50, 20);
    TfrView* B = Add(gtMemo, 50, 0, 50, 20);
    A->FillColor = 0x0000FF;
    B->FillColor = 0x00FF00;
    Select({A, B});
    Surface->Draw(10000, nullptr);
    Move(50, 10);
    ASSERT_EQ(Surface->GetCursor(), -14);
    Drag(50, 10, {{60, 10}});
    ASSERT_EQ(BoundsOf(A), Bounds(0, 0, 60, 20));
    ASSERT_EQ(BoundsOf(B), Bounds(60, 0, 40, 20));
    EXPECT_EQ(Pixel(55, 10), TColor(0x0000FF));
    EXPECT_EQ(Pixel(65, 10), TColor(0x00FF00));
    // The group's corner is a handle: the press runs no hit test.
    Move(100, 20);
    ASSERT_EQ(Surface->GetCursor(), -8);
    Drag(100, 20, {{200, 20}});
    EXPECT_EQ(BoundsOf(A), Bounds(0, 0, 120, 20));
    EXPECT_EQ(BoundsOf(B), Bounds(120, 0, 80, 20));
}

// Without the contents shown while moving, a scaled group and several moved
// objects are drawn anew at the button up.
TEST_F(Mouse, AScaledOrMovedGroupIsRedrawnAtTheUp) {
    Form->GridAlign = false;
    Form->ShowContentsWhileMoving = 0;
    constexpr TColor Red = TColor(0x0000FF), Green = TColor(0x00FF00);
    TfrView* A = Add(gtMemo, 0, 0, 50, 20);
    TfrView* B = Add(gtMemo, 60, 0, 40, 20);
    A->FillColor = 0x0000FF;
    B->FillColor = 0x00FF00;
    Select({A, B});
    Surface->Draw(10000, nullptr);
    Drag(100, 20, {{200, 20}});
    ASSERT_EQ(BoundsOf(B), Bounds(120, 0, 80, 20));
    EXPECT_EQ(Pixel(90, 10), Red);
    EXPECT_EQ(Pixel(170, 10), Green);
    // Moving both: drawn at their new place, the group's bounds, the
    // inspector and the status follow.
    Form->StatusBar1->SetPanelText(2, "before");
    Drag(50, 10, {{50, 210}});
    EXPECT_EQ(BoundsOf(A), Bounds(0, 200, 100, 20));
    EXPECT_EQ(Pixel(90, 210), Red);
    EXPECT_EQ(Pixel(170, 210), Green);
    EXPECT_EQ(Surface->SelectionTopLeft.y, 200);
    EXPECT_EQ(Form->StatusBar1->GetPanel(2).Text, "");
    ASSERT_NE(Form->Inspector, nullptr);
    EXPECT_EQ(Form->Inspector->RowValue(Form->Inspector->IndexOfRow("Top")), Variant(200));
    // The group's corner is where the bounds put it.
    Move(200, 220);
    EXPECT_EQ(Surface->GetCursor(), -8);
}

TEST_F(Mouse, DraggingPastTheVisibleRightEdgeScrollsAcross) {
    TfrView* A = HoldInASmallWindow({400, Form->GetHeight()}, Bounds(100, 100, 60, 30), {120, 110});
    TScrollBox* Box = Form->ScrollBox1;
    const Integer W = Box->GetClientWidth(), Left = Surface->GetLeft();
    ASSERT_GT(Box->ContentSize().x, W + 100);
    const Integer Beyond = W - Left + 40; // 40 pixels right of the visible edge
    Surface->MouseMove(TShiftState{ssLeft, ssAlt}, Beyond, 110);
    EXPECT_EQ(Box->GetHorzPosition(), 0);
    Move(Beyond - 10, 110);
    Move(Beyond, 110);
    EXPECT_EQ(Box->GetHorzPosition(), 40);
    EXPECT_EQ(Surface->GetLeft(), Left - 40);
    // Back left of the scroll position: the box scrolls back to the mouse.
    Move(25, 110);
    EXPECT_EQ(Box->GetHorzPosition(), 25 + Left);
    Up(25, 110);
    EXPECT_EQ(A->Left, 5);
    EXPECT_EQ(UndoSteps(), 1);
}

// ------------------------------------------------------------ position box

// The mouse handlers repaint the position box: what it shows after each
// action is compared with the box drawn afresh with the texts expected.
class PositionBoxMouse : public Mouse {
protected:
    std::vector<TColor> TextPixels() {
        TPaintBox* Box = Form->PBox1;
        std::vector<TColor> P;
        for (Integer Y = 0; Y < Box->GetHeight(); ++Y)
            for (Integer X = 18; X < Box->GetWidth(); ++X)
                P.push_back(Box->GetCanvas()->GetPixel(X, Y));
        return P;
    }
    void Spoil() {
        TCanvas* C = Form->PBox1->GetCanvas();
        C->GetBrush()->SetStyle(bsSolid);
        C->GetBrush()->SetColor(clRed);
        C->FillRect(Rect(0, 0, Form->PBox1->GetWidth(), Form->PBox1->GetHeight()));
    }
    std::vector<TColor> Expected(std::vector<std::pair<Integer, AnsiString>> Texts) {
        TCanvas* C = Form->PBox1->GetCanvas();
        C->GetBrush()->SetStyle(bsSolid);
        C->GetBrush()->SetColor(clBtnFace);
        C->FillRect(Rect(18, 0, Form->PBox1->GetWidth(), Form->PBox1->GetHeight()));
        // The size picture between the two places.
        if (Form->ImageList1 && !(SelectedCount == 0 && Surface->ToolMode == 1))
            Form->ImageList1->Draw(C, 92, 0, 1);
        C->GetBrush()->SetStyle(bsClear);
        for (const auto& [X, Text] : Texts)
            C->TextOut(X, 1, Text);
        C->GetBrush()->SetStyle(bsSolid);
        return TextPixels();
    }
};

TEST_F(PositionBoxMouse, EveryMouseStepShowsWhereItIs) {
    Form->GridAlign = false;
    ASSERT_NE(Form->PBox1, nullptr);
    TfrView* A = Add(gtMemo, 100, 100, 50, 20);
    TfrView* B = Add(gtMemo, 300, 100, 50, 20);
    struct Step {
        const char* What;
        std::function<void()> Before, Action;
        std::vector<std::pair<Integer, AnsiString>> Texts;
    };
    const Step Steps[] = {
        {"pointing at nothing", [] {}, [this] { Move(123, 45); }, {{20, "123;45"}}},
        {"the insert tool hovering",
         [this] { Form->PressTool(TextTool); },
         [this] { Move(203, 57); },
         {{20, "203;57"}, {110, "96;20"}}},
        {"the insertion frame dragged",
         [this] { Down(203, 57); },
         [this] { Move(253, 87); },
         {{20, "203;57"}, {110, "50;30"}}},
        {"moving one object",
         [this, A] {
             Up(253, 87);
             Page->Objects.back()->Selected = 0;
             Page->Delete(Integer(Page->Objects.size()) - 1);
             Select({A});
             Move(110, 110);
             Down(110, 110);
         },
         [this] { Move(130, 118); },
         {{20, "120;108"}, {110, "50;20"}}},
        {"resizing one object",
         [this] {
             Up(130, 118);
             Move(170, 128);
             Down(170, 128);
         },
         [this] { Move(180, 140); },
         {{20, "120;108"}, {110, "60;32"}}},
        {"scaling a group",
         [this, A, B] {
             Up(180, 140);
             Select({A, B});
             Move(350, 120);
             Down(350, 120);
         },
         [this] { Move(580, 120); },
         {{20, "120;100"}, {170, "% 200,100"}}},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.What);
        S.Before();
        Spoil();
        S.Action();
        const std::vector<TColor> Shown = TextPixels();
        EXPECT_EQ(Shown, Expected(S.Texts));
    }
    Up(580, 120);
}

// ------------------------------------------------------ inserted objects

// With the tool kept, the insertion frame is drawn again after each
// insertion, so that the next hover moves it instead of leaving a copy.
TEST_F(Mouse, AKeptToolShowsItsFrameAgainAfterAnInsertion) {
    Form->GridAlign = false;
    KeepInsertTool = true;
    Form->PressTool(TextTool);
    Drag(100, 100, {{200, 160}});
    ASSERT_EQ(Page->Objects.size(), 1u);
    Move(300, 300);
    EXPECT_GT(MarkedOnOutline(Surface->GetCanvas(), Bounds(300, 300, 100, 60)), 0);
    const TRect Around = Rect(90, 90, 210, 170);
    std::vector<TColor> Left;
    for (Integer Y = Around.Top; Y <= Around.Bottom; ++Y)
        for (Integer X = Around.Left; X <= Around.Right; ++X)
            Left.push_back(Pixel(X, Y));
    Surface->Draw(10000, nullptr); // the object and its handles alone
    std::vector<TColor> Clean;
    for (Integer Y = Around.Top; Y <= Around.Bottom; ++Y)
        for (Integer X = Around.Left; X <= Around.Right; ++X)
            Clean.push_back(Pixel(X, Y));
    EXPECT_EQ(Left, Clean);
}

// A new line: the default frame colour, drawn with its end handles, the
// tool bars follow it, one insert step is recorded and Undo takes it away.
TEST_F(Mouse, ANewLineIsDrawnSelectedAndUndoneAsAnInsertion) {
    Form->GridAlign = false;
    frNewObjectDefaults.FrameColor = 0x0000FF;
    Form->PressTool(LineTool);
    const Integer Followed = SelectionChanges;
    Drag(100, 100, {{200, 100}});
    ASSERT_EQ(Page->Objects.size(), 1u);
    EXPECT_EQ(Last()->FrameColor, 0x0000FFu);
    EXPECT_EQ(Pixel(150, 100), TColor(0x0000FF));
    EXPECT_EQ(Pixel(98, 98), clBlack) << "its handle";
    EXPECT_GT(SelectionChanges, Followed);
    ASSERT_EQ(UndoSteps(), 1);
    EXPECT_EQ(Form->SurfaceUndoLog.back().first, 0);
    Form->PerformUndo(ubUndo);
    EXPECT_TRUE(Page->Objects.empty());
}

// Undo steps: an insertion records kind 0, an edit by the mouse kind 2.
TEST_F(Mouse, InsertionsAndEditsRecordTheirKinds) {
    Form->GridAlign = false;
    struct {
        const char* What;
        std::function<void()> Action;
        Byte Kind;
    } Cases[] = {
        {"text inserted",
         [this] {
             Form->PressTool(TextTool);
             Drag(100, 100, {});
         },
         0},
        {"moved",
         [this] {
             Drag(110, 110, {{150, 150}});
         },
         2},
        {"line drawn",
         [this] {
             Form->PressTool(LineTool);
             Drag(300, 300, {{400, 300}});
         },
         0},
        {"resized",
         [this] {
             Form->PressTool(SelectTool);
             Drag(400, 300, {{420, 300}});
         },
         2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        const Integer Before = UndoSteps();
        C.Action();
        ASSERT_EQ(UndoSteps(), Before + 1);
        EXPECT_EQ(Form->SurfaceUndoLog.back().first, C.Kind);
        Move(700, 900);
    }
}

TEST_F(Mouse, NewTextObjectsTakeTheDefaultLinesColourCharacterSetAndAlignment) {
    frNewObjectDefaults.FrameLines = 15;
    frNewObjectDefaults.FontColor = 0x0000FF;
    frNewObjectDefaults.Charset = 204;
    frNewObjectDefaults.Alignment = 2;
    frNewObjectDefaults.FontStyle = 1;
    Form->PressTool(TextTool);
    Drag(100, 100, {});
    auto* M = dynamic_cast<TfrMemoView*>(Last());
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->FrameTyp, 15);
    EXPECT_EQ(M->GetFont()->GetColor(), TColor(0x0000FF));
    EXPECT_EQ(M->GetFont()->GetCharset(), TFontCharset(204));
    EXPECT_EQ(M->Alignment, 2);
    EXPECT_TRUE(M->GetFont()->GetStyle().Contains(fsItalic));
    EXPECT_FALSE(M->GetFont()->GetStyle().Contains(fsBold));
}

// A new band is drawn by drawing the page under it, the objects lying on
// it included; another new object is drawn at once with its handles.
TEST_F(Mouse, ANewBandRedrawsWhatLiesOnItAndOtherObjectsShowTheirHandles) {
    frDesignerEntries.BandTypes = [](TfrDesignerForm*, bool, Byte& Type) {
        Type = 5;
        return true;
    };
    TfrView* M = Add(gtMemo, 100, 100, 50, 20);
    M->FillColor = 0x0000FF;
    Surface->Draw(10000, nullptr);
    Form->PressTool(frBandToolTag);
    Move(0, 96);
    Drag(0, 96, {});
    ASSERT_EQ(Page->Objects.size(), 2u);
    ASSERT_EQ(Page->Objects.front()->Kind, gtBand);
    EXPECT_EQ(Pixel(120, 110), TColor(0x0000FF));
    Form->PressTool(TextTool);
    Move(300, 300);
    Drag(300, 300, {});
    EXPECT_EQ(Pixel(298, 298), clBlack);
    EXPECT_EQ(Pixel(300 + 96 + 2, 300 + 20 + 2), clBlack);
}

} // namespace
namespace {

// A click that selects is no change, also with a pointer that comes back to
// where it went down while grid alignment is off; nor is a tool-bar command
// that leaves every object as it was (a left-aligned text aligned left, an
// object on the grid fitted to it, the only object brought to the front).
// A command that changes an object still marks the report and records its
// step.
TEST_F(Mouse, ASelectionOrACommandThatChangesNothingIsNoChange) {
    Add(gtMemo, 100, 100, 96, 20, "Memo1");
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        bool Changes;
    } Cases[] = {
        {"a click",
         [&] {
             Down(110, 110);
             Up(110, 110);
         },
         false},
        {"a click moving nowhere, unaligned",
         [&] {
             Form->GridAlign = false;
             Down(110, 110);
             Move(110, 110);
             Up(110, 110);
             Form->GridAlign = true;
         },
         false},
        {"left alignment of a left-aligned text", [&] { Form->AlB1->Click(); }, false},
        {"fit to grid on the grid", [&] { Form->GB3->Click(); }, false},
        {"the only object to the front", [&] { Form->ZB1->Click(); }, false},
        {"bold",
         [&] {
             Form->SelectObject("Memo1");
             Form->FnB1->SetDown(true); // pressed, as a click on the toggle leaves it
             Form->FnB1->Click();
         },
         true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Form->SetModified(false);
        const Integer Steps = Form->History.UndoLength;
        C.Act();
        EXPECT_EQ(Form->GetModified(), C.Changes);
        EXPECT_EQ(Form->History.UndoLength, Steps + (C.Changes ? 1 : 0));
        EXPECT_EQ(Form->UndoB->GetEnabled() || Form->History.UndoLength == 0, true);
    }
}

} // namespace
