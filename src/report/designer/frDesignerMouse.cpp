// Mouse editing on the design surface: selecting, inserting, drawing lines,
// moving, resizing one object, scaling a group, splitting a shared edge, the
// double-click and fields dropped from the DB fields window.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerPage.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frBandView.h"
#include "report/engine/frControl.h"
#include "report/engine/frDock.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frView.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Ids for LoadReportString, used when an add-in object allowed once per page is inserted a second
// time.
constexpr Integer ErrorTitle = 55206, OnePerPageText = 55442;
constexpr Byte UndoInsert = 0, UndoEdit = 2;

// A frame dragged up or to the left has its sides exchanged: (50, 40, 10, 20) becomes (10, 20, 50,
// 40).
TRect Normalised(TRect R) {
    if (R.Left > R.Right) std::swap(R.Left, R.Right);
    if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
    return R;
}

// The whole view must lie in the band; touching the band's edges from inside still counts.
bool InsideRect(const TfrView* V, const TfrView* Band) {
    return V->Left >= Band->Left && V->Top >= Band->Top && V->Left + V->Width <= Band->Left + Band->Width &&
           V->Top + V->Height <= Band->Top + Band->Height;
}

// "Report title" -> "ReportTitle": the first blank dropped, the letter after
// it in upper case.
AnsiString BandBaseName(const AnsiString& TypeName) {
    std::string S = TypeName.c_str();
    const size_t Blank = S.find(' ');
    if (Blank != std::string::npos) {
        S.erase(Blank, 1);
        // After the erase the same index holds the letter that followed the blank. A name ending
        // in its blank has nothing there, hence the test. The cast keeps characters above 127 from
        // reaching toupper as negative values.
        if (Blank < S.size()) S[Blank] = char(std::toupper(static_cast<unsigned char>(S[Blank])));
    }
    return AnsiString(S.c_str());
}

} // namespace

// ------------------------------------------------------------------ helpers

Integer TfrDesignerForm::PressedTool() const {
    // The tool buttons are the speed buttons of group 1 on Panel4. With none down, or without the
    // panel, the selection tool is reported.
    for (Integer i = 0; Panel4 && i < Panel4->GetControlCount(); ++i)
        if (auto* B = dynamic_cast<TfrSpeedButton*>(Panel4->GetControl(i)))
            if (B->GetGroupIndex() == 1 && B->GetDown()) return B->GetTag();
    return frSelectToolTag;
}

void TfrDesignerForm::PressTool(Integer Tag) {
    // A tag that no button of the group has leaves the pressed tool as it was.
    for (Integer i = 0; Panel4 && i < Panel4->GetControlCount(); ++i)
        if (auto* B = dynamic_cast<TfrSpeedButton*>(Panel4->GetControl(i)))
            if (B->GetGroupIndex() == 1 && B->GetTag() == Tag) {
                B->SetDown(true);
                return;
            }
}

void TfrDesignerForm::ObjectToolDown(Integer Tag, TShiftState Shift) {
    // Shift held while choosing an insert tool keeps it pressed after an insertion;
    // FinishInsertTool reads the flag. ToolChanged then resets the cursor kind, so that the next
    // mouse move sets up the new tool.
    KeepInsertTool = Tag != frSelectToolTag && Shift.Contains(ssShift);
    if (Surface) Surface->ToolChanged();
}

void TfrDesignerForm::HookObjectTool(TfrSpeedButton* Button) {
    if (!Button) return;
    Button->OnMouseDown = [this, Button](TObject*, TMouseButton MouseButton, TShiftState Shift, int, int) {
        if (MouseButton == mbLeft) ObjectToolDown(Button->GetTag(), Shift);
    };
}

bool TfrDesignerForm::PageShownBySubReport() const {
    auto* Pages = Report() ? dynamic_cast<TfrPages*>(Report()->GetPages()) : nullptr;
    for (Integer i = 0; Pages && i < Pages->GetCount(); ++i)
        for (TfrView* V : Pages->GetPage(i)->Objects)
            if (auto* S = dynamic_cast<TfrSubReportView*>(V); S && S->SubReportPageIndex == CurrentPageIndex)
                return true;
    return false;
}

void TfrDesignerForm::SurfaceRecordUndo(Byte Action) {
    // The log pairs the action with the number of selected objects, so the selection must be
    // complete before this is called.
    SurfaceUndoLog.emplace_back(Action, SelectedCount);
    AddUndoAction(Action);
}

void TfrDesignerForm::SurfaceContextMenu(Integer X, Integer Y) {
    if (!Popup1 || !Surface) return;
    const TPoint At = Surface->ClientToScreen(TPoint{X, Y});
    Popup1->SetPopupComponent(Surface);
    Popup1->Popup(At.X, At.Y);
}

void TfrDesignerForm::SurfaceShowEditor(bool TextEditor) {
    if (TextEditor)
        TextEditCommand();
    else
        EditCommand();
}

// Clears just the flags and the count. The anchor, the bottom-right index and the bounds are left
// to the caller.
void TfrDesignerPage::UnselectAll() {
    if (CurPage())
        for (TfrView* V : Objects())
            V->Selected = 0;
    SelectedCount = 0;
}

void TfrDesignerPage::ToolChanged() {
    SetCursorKind(crDefault);
}

// FCursorKind is more than the pointer's picture: MouseDown, MouseMove and MouseUp decide by it
// whether a drag inserts, draws a line, moves, resizes, scales or splits.
void TfrDesignerPage::SetCursorKind(Integer Kind) {
    FCursorKind = Kind;
    SetCursor(TCursor(Kind));
}

// Alt reverses the grid setting for as long as it is held: with the grid on it moves freely, with
// the grid off it snaps.
bool TfrDesignerPage::Aligned(TShiftState Shift) const {
    return OwnerWindow->GridAlign != Shift.Contains(ssAlt);
}

// The caller owns the returned region and has to delete it. With nothing selected it is an empty
// region, not null.
HRGN TfrDesignerPage::SelectedRegion() const {
    HRGN R = CreateRectRgn(0, 0, 0, 0);
    for (TfrView* V : Objects())
        if (V->Selected) {
            TfrRegion Own(V->GetClipRgn(true));
            CombineRgn(R, R, Own.H, RGN_OR);
        }
    return R;
}

// SelectionRegion is taken in MouseMove just before a drag's first change, so it covers the places
// the objects have left.
void TfrDesignerPage::RedrawSelection() {
    Draw(TopSelected(), SelectionRegion);
}

// ----------------------------------------------------------- button down

void TfrDesignerPage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!CurPage() || (Button != mbLeft && Button != mbRight)) return;
    // Remembered for DblClick, which uses it to choose between the text editor and the object's
    // own editor.
    CtrlAtDown = Shift.Contains(ssCtrl);
    // Set by DblClick so that the press following it does not start a drag or change the
    // selection.
    if (SkipNextDown) {
        SkipNextDown = false;
        return;
    }
    // The frame a left drag is showing, a rubber band, an insertion frame or
    // the line tool's rubber line, would stay behind: the left up that
    // ends the drag is ignored once the right button has taken over.
    if (Button == mbRight && ButtonDown && (RubberBanding || FCursorKind == crPencil)) {
        // Frames are drawn by XOR, so drawing one again at the same place erases it.
        DrawFrame();
        // The insert tool goes on hovering: its frame is shown where it was
        // before the press, for the next move to take it along.
        if (RubberBanding && FCursorKind == crCross) {
            // SavedRect was set at the left press to the hover frame's size at the snapped point.
            // The hover frame is drawn on report pages only.
            FrameRectangle = SavedRect;
            if (IsReportPage()) DrawFrame();
        }
    } else if (Button == mbRight && ButtonDown) {
        // A move, resize, group scaling or split ends here as its left up
        // would have ended it: the outlines or the splitter line are erased
        // and the objects drawn where the drag has put them. Their change is
        // already in the model and its undo step recorded at the first move,
        // so keeping it (rather than putting them back) keeps Undo truthful.
        // It must happen before the click below may change the selection.
        ButtonDown = false;
        if (!OwnerWindow->ShowContentsWhileMoving) DrawMarks(2);
        FinishDrag();
    }
    RubberBanding = false;
    // Takes the handles off while the selection is still the one they were drawn for. With a
    // button already down they went off at that press, and toggling again would bring them back.
    if (!ButtonDown) DrawMarks(1);
    ButtonDown = true;
    auto ClearSelection = [this] {
        UnselectAll();
        BottomRightIndex = -1;
        SelectionBoundsValid = false;
        AnchorObject = nullptr;
    };
    // Ctrl with the left button starts a selection band even on top of an object; with an insert
    // tool the same drag sets the new object's frame.
    if (Button == mbLeft && (CtrlAtDown || FCursorKind == crCross)) {
        RubberBanding = true;
        if (FCursorKind == crCross) {
            if (IsReportPage()) DrawFrame();
            SnapToGrid(X, Y);
            // Kept for a click without a drag. A hover frame of 80 x 20 pressed at (40, 60) gives
            // SavedRect (40, 60, 120, 80), while the rubber frame starts empty at (40, 60).
            SavedRect = Bounds(X, Y, FrameRectangle.Width(), FrameRectangle.Height());
        }
        FrameRectangle = Rect(X, Y, X, Y);
        ClearSelection();
        return;
    }
    if (Button == mbLeft && FCursorKind == crPencil) {
        // Changes X and Y to the snapped starting point, so the frame and PrevX, PrevY below must
        // be set after it.
        LineToolDown(X, Y);
        FrameRectangle = Rect(X, Y, X, Y);
        ClearSelection();
        PrevX = X;
        PrevY = Y;
        return;
    }
    if (FCursorKind == crDefault) {
        const Integer Hit = HitTest(X, Y);
        if (Hit >= 0) {
            TfrView* V = Objects()[size_t(Hit)];
            // Shift adds the object or takes it out. Without Shift an object that is already
            // selected leaves the selection alone, so a whole group can be dragged by any of its
            // members.
            if (Shift.Contains(ssShift)) {
                V->Selected = !V->Selected;
                SelectedCount += V->Selected ? 1 : -1;
            } else if (!V->Selected) {
                UnselectAll();
                V->Selected = 1;
                SelectedCount = 1;
            }
            if (SelectedCount == 0)
                AnchorObject = nullptr;
            else if (SelectedCount == 1)
                AnchorObject = V;
            // Shift-clicking one of two objects away leaves a count of 1 with V being the one just
            // unselected; it must not stay the anchor.
            if (AnchorObject && !AnchorObject->Selected) AnchorObject = nullptr;
        } else {
            UnselectAll();
            AnchorObject = nullptr;
            // On empty ground the left button starts a selection band. The right button goes on
            // with an empty selection to the context menu.
            if (Button == mbLeft) {
                RubberBanding = true;
                FrameRectangle = Rect(X, Y, X, Y);
                return;
            }
        }
        ComputeSelectionBounds();
    }
    if (SelectedCount == 0) {
        BottomRightIndex = -1;
        SelectionBoundsValid = false;
    } else if (Button == mbLeft && FCursorKind != crDefault && SelectionBoundsValid) {
        // A tool's hover or a fields drag uses the frame while the group
        // stays selected: scaling and splitting start from the group's own.
        // A right press keeps it: it may be the hover's frame, still shown.
        ComputeSelectionBounds();
    }
    // MoveSelection and the other drag steps measure from here. UndoPending puts off the undo step
    // until something really moves, and FirstMove lets a band gather its objects once.
    PrevX = X;
    PrevY = Y;
    MovedSinceDown = false;
    UndoPending = true;
    FirstMove = true;
    if (Button == mbRight) {
        DrawMarks(1);
        // A right press starts no drag: the handles are back on, and the bars follow the selection
        // before the menu opens.
        ButtonDown = false;
        OwnerWindow->SelectionFollows();
        OwnerWindow->SurfaceContextMenu(X, Y);
    } else if (!OwnerWindow->ShowContentsWhileMoving) {
        // Without contents shown, the outlines go on at the press; each step then toggles them off
        // and on, and the button's release takes them off.
        DrawMarks(2);
    }
}

// Moves the line's start to the nearest object corner closer than one grid step, otherwise to the
// nearest grid point. With a grid of 8 and a press at (21, 10), a corner at (24, 14) is 5 away and
// wins; without it the start is (24, 8). With the grid off, or a step of 0 or less, the point
// stays as it is.
void TfrDesignerPage::LineToolDown(Integer& X, Integer& Y) {
    const Integer G = OwnerWindow->GridSize;
    if (!OwnerWindow->GridAlign || G <= 0) return;
    Double Best = G;
    bool Found = false;
    Integer BX = X, BY = Y;
    for (TfrView* V : Objects()) {
        const Integer Xs[2] = {V->Left, V->Left + V->Width}, Ys[2] = {V->Top, V->Top + V->Height};
        for (Integer CX : Xs)
            for (Integer CY : Ys) {
                const Double D = std::hypot(Double(CX - X), Double(CY - Y));
                // Strictly less: a corner exactly one grid step away does not attract, and of two
                // equally near corners the first one found stays.
                if (D < Best) {
                    Best = D;
                    BX = CX;
                    BY = CY;
                    Found = true;
                }
            }
    }
    if (Found) {
        X = BX;
        Y = BY;
    } else {
        X = Integer(Round(Double(X) / G)) * G;
        Y = Integer(Round(Double(Y) / G)) * G;
    }
}

// ------------------------------------------------------------ mouse move

void TfrDesignerPage::ChooseCursor(Integer X, Integer Y) {
    const Integer Tool = OwnerWindow->PressedTool();
    const auto& L = Objects();
    if (SelectedCount == 1 && Tool == frSelectToolTag) {
        TfrView* V = nullptr;
        for (TfrView* O : L)
            if (O->Selected) V = O;
        if (!V) return;
        const Integer x = V->Left, y = V->Top, dx = V->Width, dy = V->Height;
        // Corners are tested before the middles of the sides, so on an object so small that its
        // handles overlap a corner wins.
        if (NearHandle(X, Y, x, y, 2) || NearHandle(X, Y, x + dx, y + dy, 2))
            SetCursorKind(crSizeNWSE);
        else if (NearHandle(X, Y, x + dx, y, 2) || NearHandle(X, Y, x, y + dy, 2))
            SetCursorKind(crSizeNESW);
        else if (NearHandle(X, Y, x + dx / 2, y, 2) || NearHandle(X, Y, x + dx / 2, y + dy, 2))
            SetCursorKind(crSizeNS);
        else if (NearHandle(X, Y, x, y + dy / 2, 2) || NearHandle(X, Y, x + dx, y + dy / 2, 2))
            SetCursorKind(crSizeWE);
        else
            SetCursorKind(crDefault);
        return;
    }
    // A group has its cursors only while ToolMode is 1; hovering with an insert tool sets it to 0.
    if (SelectedCount < 2 || ToolMode != 1) return;
    if (BottomRightIndex >= 0 && size_t(BottomRightIndex) < L.size()) {
        const TfrView* B = L[size_t(BottomRightIndex)];
        // The handle at the corner of the group's bottom-right object scales the whole group. A
        // shared edge found below replaces this cursor.
        if (NearHandle(X, Y, B->Left + B->Width, B->Top + B->Height, 2)) SetCursorKind(crSizeNWSE);
    }
    for (TfrView* P : L) {
        // P is the selected object under the pointer and Q a selected neighbour whose side lies
        // exactly on P's. P may be neither a band nor a line, while Q may be a line.
        if (!P->Selected || P->Kind == gtBand || P->Kind == gtLine) continue;
        if (X < P->Left || X > P->Left + P->Width || Y < P->Top || Y > P->Top + P->Height) continue;
        for (TfrView* Q : L) {
            if (Q == P || !Q->Selected || Q->Kind == gtBand) continue;
            TfrView *LeftObj = nullptr, *RightObj = nullptr;
            Integer Edge = 0;
            // The pointer must be within 2 pixels of the shared edge, on P's side of it. With the
            // edge at 50, that is X 50 to 52 when P is on the right and 48 to 50 when P is on the
            // left.
            if (Q->Left + Q->Width == P->Left && P->Left <= X && X <= P->Left + 2) {
                LeftObj = Q, RightObj = P, Edge = P->Left;
            } else if (Q->Left == P->Left + P->Width && Q->Left - 2 <= X && X <= Q->Left) {
                LeftObj = P, RightObj = Q, Edge = Q->Left;
            }
            if (!LeftObj) continue;
            SetCursorKind(crHSplit);
            // The splitter line spans the height of the object under the pointer. The pair is
            // stored here at hover time; FinishDrag checks that both objects still exist before
            // changing them.
            Splitter.Line = Rect(Edge, P->Top, Edge, P->Top + P->Height);
            Splitter.StartX = Edge;
            Splitter.LeftObject = LeftObj;
            Splitter.RightObject = RightObj;
        }
    }
}

void TfrDesignerPage::MouseMove(TShiftState Shift, int X, int Y) {
    if (!CurPage()) return;
    MovedSinceDown = true;
    // An ordinary mouse move means that no list is being dragged over the surface any more.
    DragInsert = false;
    const bool Align = Aligned(Shift);
    const Integer G = OwnerWindow->GridSize;
    // With nothing selected (the group deleted under a resting handle, the
    // last object shift-clicked away) a drag changes nothing to undo.
    if (UndoPending && ButtonDown && !RubberBanding && FCursorKind != crPencil && SelectedCount > 0) {
        // Tried on local copies: GridStep may change them, and the real step is computed afresh
        // from PrevX and PrevY further down.
        Integer DX = X - PrevX, DY = Y - PrevY;
        // A step that moves nothing (the pointer back where it went down)
        // records nothing: a click that selects is no change.
        if (GridStep(Align, G, DX, DY) && (DX || DY)) {
            // A band dragged alone takes the objects inside it along: they
            // join the selection before the step is recorded, so that Undo
            // puts them back too.
            if (FirstMove && SelectedCount == 1 && (DX || DY) && !Shift.Contains(ssAlt) &&
                FCursorKind == crDefault && OwnerWindow->PressedTool() == frSelectToolTag) {
                TfrView* Band = nullptr;
                for (TfrView* V : Objects())
                    if (V->Selected) Band = V;
                // A band that may not move gathers nothing, so the selection stays as it was.
                if (Band && Band->Kind == gtBand && !(Band->Restrictions & frrfDontMove)) {
                    for (TfrView* V : Objects())
                        if (V->Kind != gtBand && !V->Selected && InsideRect(V, Band)) {
                            V->Selected = 1;
                            ++SelectedCount;
                            // The band's outline is already showing and the joined objects need
                            // theirs too, or the next DrawMarks(2) would draw them where it should
                            // erase them.
                            if (!OwnerWindow->ShowContentsWhileMoving)
                                DrawOutline(GetCanvas(), Rect(V->Left, V->Top, V->Left + V->Width + 1,
                                                              V->Top + V->Height + 1));
                        }
                    OwnerWindow->SelectionFollows();
                    ComputeSelectionBounds();
                }
            }
            // Taken before the first change, so it covers the old places. The previous drag's
            // region is released first.
            if (SelectionRegion) DeleteObject(SelectionRegion);
            SelectionRegion = SelectedRegion();
            // Cleared so that one drag records one undo step, and recorded before any object
            // changes.
            UndoPending = false;
            OwnerWindow->SurfaceRecordUndo(UndoEdit);
        }
    }
    if (!ButtonDown) {
        const Integer Tool = OwnerWindow->PressedTool();
        if (Tool == frLineToolTag) {
            ToolMode = 1;
            SetCursorKind(crPencil);
        } else if (Tool == frSelectToolTag) {
            ToolMode = 1;
            SetCursorKind(crDefault);
            // With nothing selected the position box follows the bare pointer, through an empty
            // frame at its place.
            if (SelectedCount == 0) {
                ShowFrame = false;
                FrameRectangle = Rect(X, Y, X, Y);
                DrawPositionBox();
            }
        } else {
            ToolMode = 0;
            // Runs once after an insert tool is chosen: the frame is drawn and the cursor turned
            // to crCross. The hover step below then finds it on the page and can toggle it. The
            // band tool's frame is as wide as the surface.
            if (FCursorKind != crCross) {
                Integer SX = X, SY = Y;
                SnapToGrid(SX, SY);
                TSize S = frDefaultObjectSize(G);
                if (Tool == frBandToolTag) S.cx = GetWidth();
                FrameRectangle = Rect(SX, SY, SX + S.cx, SY + S.cy);
                if (IsReportPage()) DrawFrame();
                SetCursorKind(crCross);
            }
        }
    }
    if (ToolMode == 0 && !ButtonDown) {
        if (IsReportPage()) {
            // Erase, move, draw: the frame has to be unchanged between being drawn and being
            // erased, so it may be moved only between the two calls.
            DrawFrame();
            Integer SX = X, SY = Y;
            SnapToGrid(SX, SY);
            OffsetRect(&FrameRectangle, SX - FrameRectangle.Left, SY - FrameRectangle.Top);
            DrawFrame();
        }
        // ShowFrame is raised for the one DrawPositionBox call and lowered again.
        ShowFrame = true;
        DrawPositionBox();
        ShowFrame = false;
        return;
    }
    if (!ButtonDown) {
        ChooseCursor(X, Y);
        return;
    }
    if (RubberBanding) {
        DrawFrame();
        // An insertion frame snaps to the grid; a selection band follows the pointer freely.
        if (FCursorKind == crCross) SnapToGrid(X, Y);
        FrameRectangle.Right = X;
        FrameRectangle.Bottom = Y;
        DrawFrame();
        if (FCursorKind == crCross) {
            ShowFrame = true;
            DrawPositionBox();
            ShowFrame = false;
        }
        AutoScroll(Shift, X, Y);
        return;
    }
    // PrevX and PrevY advance by the steps taken, not to the pointer, so movement that GridStep
    // leaves out counts towards the next move.
    Integer DX = X - PrevX, DY = Y - PrevY;
    if (FCursorKind == crPencil) {
        if (GridStep(Align, G, DX, DY)) {
            DrawFrame();
            FrameRectangle.Right += DX;
            FrameRectangle.Bottom += DY;
            DrawFrame();
            PrevX += DX;
            PrevY += DY;
        }
        AutoScroll(Shift, X, Y);
        return;
    }
    if (SelectionBoundsValid && ToolMode == 1 && FCursorKind == crHSplit) {
        // A split goes sideways only. Just the line moves during the drag; the two objects change
        // in FinishDrag.
        DY = 0;
        if (GridStep(Align, G, DX, DY)) {
            DrawSplitter();
            OffsetRect(&Splitter.Line, DX, 0);
            DrawSplitter();
            PrevX += DX;
        }
    } else if (SelectionBoundsValid && ToolMode == 1 && FCursorKind != crDefault) {
        // The order of these cases matters: a group's handle is tested before the plain move, and
        // the resize of a single object comes last because its cursor is also not crDefault.
        if (GridStep(Align, G, DX, DY)) ScaleGroup(DX, DY);
    } else if (FCursorKind == crDefault && SelectedCount > 0 &&
               OwnerWindow->PressedTool() == frSelectToolTag) {
        if (GridStep(Align, G, DX, DY)) MoveSelection(Shift, DX, DY);
    } else if (FCursorKind != crDefault && SelectedCount == 1 &&
               OwnerWindow->PressedTool() == frSelectToolTag) {
        if (GridStep(Align, G, DX, DY)) ResizeOne(DX, DY);
    }
    AutoScroll(Shift, X, Y);
}

// With contents shown, repaints the objects' old places together with their new ones; in outline
// mode it draws nothing. Before is copied and stays the caller's. A moved or resized TfrCrossView
// makes the whole surface repaint as well.
void TfrDesignerPage::ChangedObjects(const std::vector<TfrView*>& Changed, HRGN Before, bool CrossTab) {
    if (OwnerWindow->ShowContentsWhileMoving) {
        TfrRegion All(CreateRectRgn(0, 0, 0, 0));
        CombineRgn(All.H, Before, nullptr, RGN_COPY);
        for (TfrView* V : Changed) {
            TfrRegion Own(V->GetClipRgn(true));
            CombineRgn(All.H, All.H, Own.H, RGN_OR);
        }
        Draw(10000, All.H);
        if (CrossTab) Draw(10000, nullptr);
    }
}

void TfrDesignerPage::MoveSelection(TShiftState, Integer DX, Integer DY) {
    // From now on the drag gathers no more objects into a band.
    FirstMove = false;
    const bool Contents = OwnerWindow->ShowContentsWhileMoving;
    // Takes the outlines off at the old places; the same call after the loop draws them at the new
    // ones.
    if (!Contents) DrawMarks(2);
    TfrRegion Before(CreateRectRgn(0, 0, 0, 0));
    std::vector<TfrView*> Changed;
    bool CrossTab = false;
    for (TfrView* V : Objects()) {
        // Objects that may not move stay behind while the rest of the group goes on.
        if (!V->Selected || (V->Restrictions & frrfDontMove)) continue;
        if (Contents) {
            // The region must be read before the position changes, or the old place would not be
            // repainted.
            TfrRegion Own(V->GetClipRgn(true));
            CombineRgn(Before.H, Before.H, Own.H, RGN_OR);
        }
        V->Left += DX;
        V->Top += DY;
        Changed.push_back(V);
        CrossTab = CrossTab || V->ClassName() == "TfrCrossView";
    }
    if (!Contents) DrawMarks(2);
    ChangedObjects(Changed, Before.H, CrossTab);
    PrevX += DX;
    PrevY += DY;
    DrawPositionBox();
}

// Resizes the one selected object by the handle held. ResizeCorner names it: 1 top left, 2 bottom
// right, 3 top right, 4 bottom left, 5 left, 6 right, 7 top, 8 bottom. At 0 the first step chooses
// by whether the drag started near the top or left handle of the pair the cursor stands for; later
// steps keep to that choice.
void TfrDesignerPage::ResizeOne(Integer DX, Integer DY) {
    TfrView* V = nullptr;
    for (TfrView* O : Objects())
        if (O->Selected) V = O;
    if (!V || (V->Restrictions & frrfDontSize)) return;
    const bool Contents = OwnerWindow->ShowContentsWhileMoving;
    TfrRegion Before(V->GetClipRgn(true));
    if (!Contents) DrawMarks(2);
    const Integer x = V->Left, y = V->Top, dx = V->Width, dy = V->Height;
    Byte First = 0, Second = 0;
    switch (FCursorKind) {
    case crSizeNWSE:
        // Once ResizeCorner is set the distance no longer counts, so a fast drag that outruns the
        // handle does not switch corners.
        if (ResizeCorner == 2 || (ResizeCorner != 1 && !NearHandle(PrevX, PrevY, x, y, 3))) {
            V->Width += DX, V->Height += DY, Second = 2, First = 1;
        } else {
            V->Left += DX, V->Width -= DX, V->Top += DY, V->Height -= DY, Second = 1, First = 2;
        }
        break;
    case crSizeNESW:
        if (ResizeCorner == 4 || (ResizeCorner != 3 && !NearHandle(PrevX, PrevY, x + dx, y, 3))) {
            V->Left += DX, V->Width -= DX, V->Height += DY, Second = 4, First = 3;
        } else {
            V->Top += DY, V->Width += DX, V->Height -= DY, Second = 3, First = 4;
        }
        break;
    case crSizeWE:
        if (ResizeCorner == 6 || (ResizeCorner != 5 && !NearHandle(PrevX, PrevY, x, y + dy / 2, 3))) {
            V->Width += DX, Second = 6, First = 5;
        } else {
            V->Left += DX, V->Width -= DX, Second = 5, First = 6;
        }
        break;
    case crSizeNS:
        if (ResizeCorner == 8 || (ResizeCorner != 7 && !NearHandle(PrevX, PrevY, x + dx / 2, y, 3))) {
            V->Height += DY, Second = 8, First = 7;
        } else {
            V->Top += DY, V->Height -= DY, Second = 7, First = 8;
        }
        break;
    default:
        return;
    }
    // The member just used is Second; a flip hands the drag to its opposite.
    bool Flipped = false;
    // An object dragged past its opposite side is turned over. With Left 100 and Width 20, a right
    // handle moved by -30 gives Width -10, which becomes Left 90 and Width 10, and the drag goes
    // on with the left handle.
    if (V->Width < 0) {
        V->Left += V->Width;
        V->Width = -V->Width;
        Flipped = true;
    }
    if (V->Height < 0) {
        V->Top += V->Height;
        V->Height = -V->Height;
        Flipped = true;
    }
    ResizeCorner = Flipped ? First : Second;
    if (!Contents) DrawMarks(2);
    ChangedObjects({V}, Before.H, V->ClassName() == "TfrCrossView");
    PrevX += DX;
    PrevY += DY;
    DrawPositionBox();
}

// Scales the selected objects by the ratio of the dragged frame to SavedRect. They are computed
// from the rectangles in FSavedRects, not from their current ones, so rounding does not add up
// over many small steps.
void TfrDesignerPage::ScaleGroup(Integer DX, Integer DY) {
    // A step that would turn the frame inside out in either direction leaves the frame as it is.
    if (FrameRectangle.Right + DX >= FrameRectangle.Left &&
        FrameRectangle.Bottom + DY >= FrameRectangle.Top) {
        FrameRectangle.Right += DX;
        FrameRectangle.Bottom += DY;
    }
    // A direction in which the group had no extent stays as it is.
    const Integer SW = SavedRect.Width(), SH = SavedRect.Height();
    // A group 200 wide whose frame is dragged to 300 gets KX 1.5.
    const Double KX = SW != 0 ? Double(FrameRectangle.Width()) / SW : 1.0;
    const Double KY = SH != 0 ? Double(FrameRectangle.Height()) / SH : 1.0;
    const bool Contents = OwnerWindow->ShowContentsWhileMoving;
    if (!Contents) DrawMarks(2);
    TfrRegion Before(CreateRectRgn(0, 0, 0, 0));
    std::vector<TfrView*> Changed;
    bool CrossTab = false;
    for (TfrView* V : Objects()) {
        if (!V->Selected || (V->Restrictions & frrfDontSize)) continue;
        if (Contents) {
            TfrRegion Own(V->GetClipRgn(true));
            CombineRgn(Before.H, Before.H, Own.H, RGN_OR);
        }
        const auto Saved = FSavedRects.find(V);
        // An object without a saved rectangle has nothing to be scaled from and is left unchanged.
        if (Saved == FSavedRects.end()) continue;
        const TRect& S = Saved->second;
        ScaleAxis(S.Left, S.Width(), SelectionTopLeft.x, KX, V->Left, V->Width);
        ScaleAxis(S.Top, S.Height(), SelectionTopLeft.y, KY, V->Top, V->Height);
        Changed.push_back(V);
        CrossTab = CrossTab || V->ClassName() == "TfrCrossView";
    }
    if (!Contents) DrawMarks(2);
    ChangedObjects(Changed, Before.H, CrossTab);
    PrevX += DX;
    PrevY += DY;
    DrawPositionBox();
}

void TfrDesignerPage::AutoScroll(TShiftState Shift, Integer X, Integer Y) {
    TScrollBox* Box = OwnerWindow->ScrollBox1;
    // Scrolls only for a drag with the left button alone. Any other button, Shift, Ctrl or Alt
    // stops it, so a selection band drawn with Ctrl held does not scroll.
    if (!Box || !Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle) ||
        Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
        return;
    // Surface pixels to the scroll box's content: the surface lies at its
    // placement, shifted by the scroll position.
    const Integer CX = X + GetLeft() + Box->GetHorzPosition(), CY = Y + GetTop() + Box->GetVertPosition();
    bool Scrolled = false;
    const Integer W = Box->GetClientWidth(), H = Box->GetClientHeight();
    if (CX > Box->GetHorzPosition() + W) {
        // Scrolls just far enough to bring the pointer to the edge. With position 100, width 400
        // and CX 520, the right edge is at 500 and the new position is 120.
        Box->SetHorzPosition(CX - W);
        Scrolled = true;
    } else if (CX < Box->GetHorzPosition()) {
        Box->SetHorzPosition(CX);
        Scrolled = true;
    }
    if (CY > Box->GetVertPosition() + H) {
        Box->SetVertPosition(CY - H);
        Scrolled = true;
    } else if (CY < Box->GetVertPosition()) {
        Box->SetVertPosition(CY);
        Scrolled = true;
    }
    if (Scrolled) {
        Draw(10000, nullptr);
        // The repaint took away what the drag had XORed onto the page;
        // drawn again, the next move's toggle erases it instead of adding it.
        if (RubberBanding || FCursorKind == crPencil) {
            DrawFrame();
        } else {
            if (!OwnerWindow->ShowContentsWhileMoving) DrawMarks(2);
            if (SelectionBoundsValid && ToolMode == 1 && FCursorKind == crHSplit) DrawSplitter();
        }
    }
}

// -------------------------------------------------------------- button up

void TfrDesignerPage::MouseUp(TMouseButton Button, TShiftState, int, int) {
    // Ignores the left release when a right press has already ended the drag and cleared
    // ButtonDown.
    if (Button != mbLeft || !CurPage() || !ButtonDown) return;
    ButtonDown = false;
    // Takes off the outlines put on at the press. Rubber bands, insertion frames and lines
    // returned from MouseDown before that, so they have none to toggle.
    if (!OwnerWindow->ShowContentsWhileMoving && !RubberBanding && FCursorKind != crPencil) DrawMarks(2);
    if (FCursorKind == crCross) {
        ToolMode = 1;
        // The dragged frame shows on every kind of page (only the hover's
        // frame is kept off dialog pages), so it goes on every kind.
        DrawFrame();
        // A click without a drag takes the hover frame kept in SavedRect. On a dialog page the
        // frame stays empty, and InsertObject then uses the control's own size.
        if (IsReportPage() && FrameRectangle.Left == FrameRectangle.Right &&
            FrameRectangle.Top == FrameRectangle.Bottom)
            FrameRectangle = SavedRect;
        const TRect F = Normalised(FrameRectangle);
        // Cleared before the insertion, which may open an editor.
        RubberBanding = false;
        InsertObject(F, false);
        return;
    }
    if (FCursorKind == crPencil) {
        FinishLine();
        return;
    }
    if (RubberBanding) {
        FinishRubberBand();
        return;
    }
    FinishDrag();
}

void TfrDesignerPage::FinishLine() {
    // A click without a drag inserts no line.
    if (FrameRectangle.Left == FrameRectangle.Right && FrameRectangle.Top == FrameRectangle.Bottom) return;
    DrawFrame();
    TfrView* V = CreateReportObject(gtLine, "");
    Objects().push_back(V);
    V->CreateUniqueName();
    const TRect& F = FrameRectangle;
    V->Left = F.Left;
    V->Top = F.Top;
    V->Width = F.Right - F.Left;
    V->Height = F.Bottom - F.Top;
    // The size is stored positive, and the start moves only along the line's longer direction. A
    // line from (100, 50) to (40, 55) gets Width 60, which exceeds 5, so Left becomes 40. A steep
    // line leaning slightly to the left keeps the Left it was started at.
    if (V->Width < 0) {
        V->Width = -V->Width;
        if (V->Width > std::abs(V->Height)) V->Left = F.Right;
    }
    // A line as high as it is wide stands (as the rubber line did), so one
    // drawn upwards starts at the bottom of the frame.
    if (V->Height < 0) {
        V->Height = -V->Height;
        if (V->Height >= V->Width) V->Top = F.Bottom;
    }
    V->Resized();
    UnselectAll();
    V->Selected = 1;
    SelectedCount = 1;
    V->FrameWidth = Single(frNewObjectDefaults.LineWidth);
    V->FrameColor = std::uint32_t(frNewObjectDefaults.FrameColor);
    // Drawn as a repaint draws it, clipped to its place with the page
    // around it (the pen's end would fall outside it), handles and all.
    TfrRegion Place(V->GetClipRgn(true));
    Draw(10000, Place.H);
    OwnerWindow->SelectionFollows();
    // An insertion is recorded after the new object is selected, whereas an edit is recorded
    // before the change. FinishInsertTool is not called here, so the line tool is not released.
    OwnerWindow->SurfaceRecordUndo(UndoInsert);
}

void TfrDesignerPage::FinishRubberBand() {
    DrawFrame();
    RubberBanding = false;
    const TRect F = Normalised(FrameRectangle);
    // Touching is enough and the edges count: a frame ending at x = 50 takes in an object whose
    // Left is 50.
    auto Touches = [&F](const TfrView* V) {
        return F.Right >= V->Left && V->Left + V->Width >= F.Left && F.Bottom >= V->Top &&
               V->Top + V->Height >= F.Top;
    };
    UnselectAll();
    for (TfrView* V : Objects())
        if (V->Kind != gtBand && Touches(V)) V->Selected = 1, ++SelectedCount;
    // Bands are taken only when the frame touched nothing else; otherwise a frame around objects
    // would nearly always catch the band beneath them.
    if (SelectedCount == 0)
        for (TfrView* V : Objects())
            if (Touches(V)) V->Selected = 1, ++SelectedCount;
    ComputeSelectionBounds();
    OwnerWindow->SelectionFollows();
    DrawMarks(1);
}

// Ends a move, resize, scaling or split, called from MouseUp or when a right press takes over.
// Except for a split, the objects already have their final places and this redraws them and brings
// the bars, inspector or status up to date.
void TfrDesignerPage::FinishDrag() {
    if (MovedSinceDown && SelectionBoundsValid && FCursorKind == crHSplit) {
        const Integer D = Splitter.Line.Left - Splitter.StartX;
        TfrView *L = Splitter.LeftObject, *R = Splitter.RightObject;
        const auto& List = Objects();
        // The pointers date from the last hover, so both are looked up in the page before they are
        // used.
        const bool Present = L && R && std::find(List.begin(), List.end(), L) != List.end() &&
                             std::find(List.begin(), List.end(), R) != List.end();
        DrawSplitter();
        // The left object is resized and the right one both moved and resized, so all these
        // permissions are needed and both widths must stay above 0. With the edge at 60, widths 60
        // and 40 and D -20, the left becomes 40 wide and the right starts at 40 with width 60; the
        // outer edges stay.
        if (Present && !(L->Restrictions & frrfDontSize) &&
            !(R->Restrictions & (frrfDontSize | frrfDontMove)) && L->Width + D > 0 && R->Width - D > 0) {
            L->Width += D;
            R->Left += D;
            R->Width -= D;
        }
        ComputeSelectionBounds();
        RedrawSelection();
    } else if (MovedSinceDown && SelectionBoundsValid && FCursorKind != crDefault) {
        RedrawSelection();
    } else if (!MovedSinceDown) {
        OwnerWindow->SelectionFollows();
        DrawMarks(1);
    } else if (SelectedCount == 1) {
        for (TfrView* V : Objects()) {
            if (!V->Selected) continue;
            if (V->Width < 0) V->Left += V->Width, V->Width = -V->Width;
            if (V->Height < 0) V->Top += V->Height, V->Height = -V->Height;
            // Told only after a resize; a cursor of crDefault means that the object was merely
            // moved.
            if (FCursorKind != crDefault) V->Resized();
        }
        RedrawSelection();
        OwnerWindow->SelectionFollows();
    } else {
        // The bounds first: a move-restricted object left behind can change
        // which object is the group's bottom-right one, and the handles the
        // redraw puts on must be those the next press takes off.
        ComputeSelectionBounds();
        RedrawSelection();
        OwnerWindow->InspectorRefresh();
        OwnerWindow->UpdateStatus();
    }
    MovedSinceDown = false;
    // Back to undecided, so the next resize picks its handle from where it starts.
    ResizeCorner = 0;
}

// -------------------------------------------------------------- insertion

void TfrDesignerPage::InsertObject(const TRect& Frame, bool Dropped) {
    TfrPage* P = CurPage();
    const Integer Tag = OwnerWindow->PressedTool();
    TfrView* V = nullptr;
    if (Tag == frBandToolTag) {
        Byte BandType = 0;
        // BandTypes gets the chosen type back through BandType; a false result means that no band
        // is inserted.
        if (!frCallEntry(frDesignerEntries.BandTypes, OwnerWindow, OwnerWindow->PageShownBySubReport(),
                         BandType))
            return FinishInsertTool();
        V = CreateReportObject(gtBand, "");
        // For a band FrameTyp holds the band type. BaseName must be set before CreateUniqueName
        // below.
        V->FrameTyp = BandType;
        V->BaseName = BandBaseName(frBandNames.at(BandType));
    } else if (Tag == gtSubReport) {
        auto* Report = CurReport;
        auto* Pages = Report ? dynamic_cast<TfrPages*>(Report->GetPages()) : nullptr;
        if (!Pages) return FinishInsertTool();
        V = CreateReportObject(gtSubReport, "");
        // The count before Add is the index of the page about to be added: with 2 pages the
        // sub-report gets index 2.
        static_cast<TfrSubReportView*>(V)->SubReportPageIndex = Pages->GetCount();
        Pages->Add();
    } else if (Tag == gtMemo || Tag == gtPicture || Tag == gtLine) {
        V = CreateReportObject(Byte(Tag), "");
    } else if (Tag >= frAddInToolTag && Tag - frAddInToolTag < frAddInCount()) {
        // Add-in tools are numbered from frAddInToolTag on, so the difference is the index in the
        // add-in list.
        TClass Class = frAddIn(Tag - frAddInToolTag).ClassRef;
        const AnsiString ClassName = Class->ClassName();
        for (TfrView* O : P->Objects)
            if (O->ClassName() == ClassName && (O->Flags & flOnePerPage)) {
                Application->MessageBox(Format(LoadReportString(OnePerPageText), {ClassName}),
                                        LoadReportString(ErrorTitle), MB_OK | MB_ICONERROR);
                return FinishInsertTool();
            }
        V = CreateReportObject(gtAddIn, ClassName);
    }
    if (!V) return FinishInsertTool();
    P->Objects.push_back(V);
    V->CreateUniqueName();
    // The sub-report brought a new page with it, which needs its tab.
    if (V->Kind == gtSubReport) OwnerWindow->UpdatePageTabs();
    TRect F = Frame;
    // A frame without width or height, such as a click leaves on a dialog page, gets a size: 36 x
    // 36, the grid-dependent default for a memo, or the object's own size on a dialog page.
    if (F.Width() == 0 || F.Height() == 0) {
        TSize S{36, 36};
        if (V->Kind == gtMemo) S = frDefaultObjectSize(OwnerWindow->GridSize);
        if (P->PageType == ptDialog) S = {V->Width, V->Height};
        F = Bounds(F.Left, F.Top, S.cx, S.cy);
    }
    V->Left = F.Left;
    V->Top = F.Top;
    // An object created with a size of its own takes just its position from the frame.
    if (V->Width == 0 && V->Height == 0) {
        V->Width = F.Width();
        V->Height = F.Height();
    }
    // A click with the band tool gives a frame as wide as the surface. For these three types that
    // is cut to 40: on a surface 750 wide, 750 exceeds 740. A narrower dragged frame keeps its
    // width.
    if (V->Kind == gtBand && V->FrameTyp >= 18 && V->FrameTyp <= 20 && V->Width > GetWidth() - 10)
        V->Width = 40;
    const auto& D = frNewObjectDefaults;
    // Add-in objects keep the frame width they were created with.
    if (V->Kind != gtAddIn) V->FrameWidth = Single(D.FrameWidth);
    V->FrameColor = std::uint32_t(D.FrameColor);
    V->FillColor = std::uint32_t(D.FillColor);
    // The Kind test keeps out other classes derived from TfrMemoView. FrameTyp may be set only
    // here, since for a band it would overwrite the band type.
    if (auto* M = dynamic_cast<TfrMemoView*>(V); M && V->Kind == gtMemo) {
        V->FrameTyp = Word(D.FrameLines);
        M->GetFont()->SetName(D.FontName);
        M->GetFont()->SetSize(D.FontSize);
        M->GetFont()->SetColor(TColor(D.FontColor));
        M->GetFont()->SetStyle(ReportCodeToFontStyle(Byte(D.FontStyle)));
        M->GetFont()->SetCharset(TFontCharset(D.Charset));
        M->Alignment = D.Alignment;
    }
    UnselectAll();
    V->Selected = 1;
    SelectedCount = 1;
    if (V->Kind == gtBand) {
        // Sorting may move the new band within Objects, so afterwards it cannot be taken to be the
        // last one.
        SortBands(P->Objects);
        TfrRegion R(V->GetClipRgn(true));
        Draw(10000, R.H);
    } else {
        DrawObject(GetCanvas(), V);
        DrawMarks(1);
    }
    OwnerWindow->SelectionFollows();
    OwnerWindow->SurfaceRecordUndo(UndoInsert);
    FinishInsertTool();
    // Last of all, when the undo step is recorded and the tool settled. Dialog controls and
    // dropped fields open no editor.
    if (OwnerWindow->EditAfterInsert && !Dropped && !dynamic_cast<TfrControl*>(V))
        OwnerWindow->SurfaceShowEditor(false);
}

void TfrDesignerPage::FinishInsertTool() {
    if (KeepInsertTool) {
        // The tool stays pressed and its cursor stays crCross, so the next hover move begins by
        // toggling the frame; it has to be on the page for that to erase it.
        if (IsReportPage()) DrawFrame();
        return;
    }
    OwnerWindow->PressTool(frSelectToolTag);
    SetCursorKind(crDefault);
}

// ------------------------------------------------------ other mouse events

void TfrDesignerPage::DblClick() {
    if (!CurPage()) return;
    // The editor opened below may take the release, so the drag begun by the first press ends
    // here.
    ButtonDown = false;
    // With several objects selected a double-click does nothing.
    if (SelectedCount == 1) {
        SkipNextDown = true;
        OwnerWindow->SurfaceShowEditor(CtrlAtDown);
    } else if (SelectedCount == 0) {
        SkipNextDown = true;
        if (CurPage()->PageType == ptDialog)
            frCallEntry(frDesignerEntries.PageScript, OwnerWindow);
        else
            // The menu's command: a change of the page marks the report.
            OwnerWindow->PageOptionsCommand();
    }
}

void TfrDesignerPage::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // A list's drag arrives as its drag object.
    Accept = dynamic_cast<TCustomListBox*>(DragSourceControl(Source)) && IsReportPage();
    if (!Accept) return;
    // The list holds the mouse while it drags, so the surface hears of the
    // mouse leaving only as this: the frame goes with it, or it would stay
    // drawn where the mouse left.
    if (State == dsDragLeave) {
        // DragInsert is set while a frame for the drag is on the page; without it there is nothing
        // to erase.
        if (DragInsert) MouseLeft();
        return;
    }
    // The first call draws no old frame away, since there is none yet; later calls erase the frame
    // before moving it.
    if (!DragInsert) {
        DragInsert = true;
        const TSize S = frDefaultObjectSize(OwnerWindow->GridSize);
        FrameRectangle = Bounds(X - 4, Y - 4, S.cx, S.cy);
    } else {
        DrawFrame();
    }
    SnapToGrid(X, Y);
    // The frame starts 4 pixels up and left of the snapped pointer: a point snapped to (40, 24)
    // puts it at (36, 20).
    OffsetRect(&FrameRectangle, X - 4 - FrameRectangle.Left, Y - 4 - FrameRectangle.Top);
    DrawFrame();
}

void TfrDesignerPage::DragDrop(TObject* Source, int, int) {
    if (!dynamic_cast<TCustomListBox*>(DragSourceControl(Source)) || !IsReportPage()) return;
    // Takes off the old selection's handles and then the drag's frame, before InsertObject changes
    // the selection and draws handles of its own.
    DrawMarks(1);
    DrawFrame();
    DragInsert = false;
    // InsertObject asks PressedTool what to create, so the text tool is pressed for it.
    OwnerWindow->PressTool(gtMemo);
    SetCursorKind(crCross);
    ToolMode = 1;
    const Integer Before = Integer(Objects().size());
    InsertObject(Normalised(FrameRectangle), true);
    // The count tells whether an object was really inserted; otherwise the text would go into an
    // existing one.
    if (Integer(Objects().size()) > Before) {
        TfrView* V = Objects().back();
        // The new object is the selected one, wherever it stands in the list.
        for (TfrView* O : Objects())
            if (O->Selected) V = O;
        AnsiString Field;
        frCallEntry(frDesignerEntries.DraggedField, OwnerWindow, Field);
        // The field becomes an expression in square brackets: Total gives [Total]. InsertObject
        // drew the object while it was still empty, so it is drawn again below, with the handles
        // off in the meantime.
        V->Memo->SetText("[" + Field + "]");
        DrawMarks(1);
        DrawObject(GetCanvas(), V);
        DrawMarks(1);
    }
}

void TfrDesignerPage::CMMouseLeave(TMessage& M) {
    TPanel::CMMouseLeave(M);
    MouseLeft();
}

void TfrDesignerPage::MouseLeft() {
    if (!CurPage()) return;
    // A hover frame or a field drag's frame is erased when the mouse leaves. It is then moved far
    // off the surface, so that the toggle on the mouse's return erases nothing visible instead of
    // leaving a stray frame.
    if ((ToolMode == 0 && !ButtonDown) || DragInsert) {
        if (IsReportPage()) DrawFrame();
        OffsetRect(&FrameRectangle, -10000, -10000);
    }
}
