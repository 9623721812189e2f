/*
 * Carries out the designer window's editing and file commands, so that a key press, a menu item
 * and a button lead to shared command methods. The free functions at the top work on a page's
 * object list and know nothing of the window; the window's methods wrap them with undo steps,
 * redrawing and a refresh of the controls. Selection is kept twice, as the objects' Selected flags
 * and as SelectedCount, and the two have to agree. Commands that may replace the report's pages
 * set Page to null before the pages go and then take a page again by index.
 */
#include "report/designer/frDesignerCommands.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerClipboard.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerFormat.h"
#include "report/designer/frDesignerPage.h"

#include "report/engine/frBandView.h"
#include "report/engine/frComboBox.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frFontComboBox.h"
#include "report/engine/frLineView.h"
#include "report/engine/frLocale.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frView.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The lower the score, the nearer the candidate C. It adds the offset across the arrow's direction
// to the gap along it. With S at 100,100 sized 50 by 20 and C at 170,105 sized 40 by 10, a right
// arrow gives 5 across (105 - 100) plus 20 along (170 - 150), so 25.
Integer frArrowScore(const TfrView* S, const TfrView* C, TfrArrow Arrow) {
    const Integer x = S->Left, y = S->Top, o = S->Left + S->Width, t = S->Top + S->Height;
    const Integer CRight = C->Left + C->Width, CBottom = C->Top + C->Height;
    if (Arrow.DX != 0) {
        Integer v;
        if (CBottom < y)
            v = y - CBottom;
        else if (C->Top > t)
            v = C->Top - t;
        else if (C->Top <= y && CBottom >= t)
            v = 0;
        else
            v = C->Top - y;
        if (Arrow.DX > 0) {
            // A candidate that does not start to the right of S's left edge gets 10000 plus a term
            // of zero or less. It ranks behind nearby ones on the right side, but when there are
            // none the farthest left wins: with S at 100, candidates at 50 and 20 score 9950 and
            // 9920, so the selection wraps round to the one at 20.
            if (C->Left <= x) v = 10000;
            return v + (C->Left >= o ? C->Left - o : C->Left - x);
        }
        // The mirror case: what does not end left of S's right edge ranks behind, and among those
        // the one reaching farthest right scores lowest.
        if (CRight >= o) v = 10000;
        return v + (CRight <= x ? x - CRight : o - CRight);
    }
    // Vertical arrows follow the same scheme with the axes exchanged: u is the sideways offset,
    // and tops and bottoms give the gap.
    Integer u;
    if (CRight < x)
        u = x - CRight;
    else if (C->Left > o)
        u = C->Left - o;
    else if (C->Left > x)
        u = C->Left - x;
    else
        u = CRight >= o ? 0 : C->Left - x;
    if (Arrow.DY > 0) {
        if (C->Top <= y) u = 10000;
        return u + (C->Top >= t ? C->Top - t : C->Top - y);
    }
    if (CBottom >= t) u = 10000;
    return u + (CBottom <= y ? y - CBottom : t - CBottom);
}

TfrView* frFindArrowNeighbour(const TfrPage* Page, const TfrView* S, TfrArrow Arrow) {
    TfrView* Best = nullptr;
    // This limit equals the penalty in frArrowScore. A wrapped candidate has to lie strictly
    // beyond S's edge to get under it; one level with that edge scores exactly 10000 and is not
    // taken.
    Integer BestScore = 10000;
    for (TfrView* C : Page->Objects) {
        if (C == S || C->Selected || C->Kind == gtBand) continue;
        const Integer Score = frArrowScore(S, C, Arrow);
        // Strictly lower, so of two objects with equal scores the one earlier in the list is kept.
        // The result is null when the page holds nothing else but bands and selected objects.
        if (Score < BestScore) {
            BestScore = Score;
            Best = C;
        }
    }
    return Best;
}

// Puts S edge to edge with R by changing a single coordinate: for a right arrow, S at Left 100
// with Width 50 and R at Left 170 give S->Left = 120. False means S was not touched, either
// because it may not move or because R does not lie wholly on the arrow's side, as after a wrap to
// the far side.
bool frMoveAgainst(TfrView* S, const TfrView* R, TfrArrow Arrow) {
    if (S->Restrictions & frrfDontMove) return false;
    const Integer x = S->Left, y = S->Top, o = S->Left + S->Width, t = S->Top + S->Height;
    if (Arrow.DX > 0 && R->Left >= o) {
        S->Left = R->Left - S->Width;
    } else if (Arrow.DY > 0 && t < R->Top) {
        S->Top = R->Top - S->Height;
    } else if (Arrow.DX < 0 && x >= R->Left + R->Width) {
        S->Left = R->Left + R->Width;
    } else if (Arrow.DY < 0 && y >= R->Top + R->Height) {
        S->Top = R->Top + R->Height;
    } else {
        return false;
    }
    return true;
}

// The step is the arrow's own DX and DY, so one key press changes a place or a size by 1, whatever
// the grid.
void frNudgeSelection(TfrPage* Page, TfrArrow Arrow, bool Resize) {
    for (TfrView* V : Page->Objects) {
        if (!V->Selected) continue;
        if (Resize && !(V->Restrictions & frrfDontSize)) {
            V->Width += Arrow.DX;
            V->Height += Arrow.DY;
        } else if (!(V->Restrictions & frrfDontMove)) {
            V->Left += Arrow.DX;
            V->Top += Arrow.DY;
        }
    }
}

// Rounds to the nearest multiple of the grid; a grid of zero or less leaves the value alone. On a
// grid of 4, 7 becomes 8, while the halves 6 and 10 both become 8, the multiple with an even
// factor.
Integer frRoundToGrid(Integer Value, Integer GridSize) {
    if (GridSize <= 0) return Value;
    // 64 bits are needed because rounding up can leave the 32-bit range: 2147483647 on a grid of 4
    // becomes 2147483648, which the clamp at the end brings back to 2147483647.
    const long long G = GridSize;
    long long Q = Value / G, R = Value % G;
    // Division truncates toward zero, so a negative value is first brought to a remainder of zero
    // or more. -6 on a grid of 4 gives Q = -1 and R = -2, which turn into Q = -2 and R = 2; that
    // is a half on an even Q, so the result is -8.
    if (R < 0) {
        R += G;
        --Q;
    }
    // R in [0, G): up past the half, to the even multiple on the half.
    if (2 * R > G || (2 * R == G && (Q % 2 != 0))) ++Q;
    const long long Result = Q * G;
    return static_cast<Integer>(std::clamp<long long>(Result, INT32_MIN, INT32_MAX));
}

void frFitSelectionToGrid(TfrPage* Page, Integer GridSize) {
    for (TfrView* V : Page->Objects) {
        if (!V->Selected) continue;
        V->Left = frRoundToGrid(V->Left, GridSize);
        V->Top = frRoundToGrid(V->Top, GridSize);
        V->Width = frRoundToGrid(V->Width, GridSize);
        V->Height = frRoundToGrid(V->Height, GridSize);
        // A small side would round away and leave nothing to see or grab: a width of 1 on a grid
        // of 4 rounds to 0 and is then set to 4.
        if (V->Width == 0) V->Width = GridSize;
        if (V->Height == 0) V->Height = GridSize;
    }
}

namespace {
// An object that may not be moved is treated by both partitions below as if it were not selected.
bool Reorderable(const TfrView* V) {
    return V->Selected && !(V->Restrictions & frrfDontMove);
}
} // namespace

// The end of the list is the front, which is where TopSelectedObject starts its search. The
// partition has to be stable: A, B, C, D with A and C selected become B, D, A, C, so both groups
// keep their inner order.
void frBringSelectionToFront(TfrPage* Page) {
    std::stable_partition(Page->Objects.begin(), Page->Objects.end(),
                          [](const TfrView* V) { return !Reorderable(V); });
}

// The reverse split: the same A, B, C, D with A and C selected become A, C, B, D.
void frSendSelectionToBack(TfrPage* Page) {
    std::stable_partition(Page->Objects.begin(), Page->Objects.end(), Reorderable);
}

// Objects restricted against deletion stay on the page and are not counted in the result.
Integer frDeleteSelection(TfrPage* Page) {
    Integer Count = 0;
    // Goes from the last index down, so that a deletion shifts only entries already looked at.
    // Counting up would pass over the object that follows each deleted one.
    for (Integer I = static_cast<Integer>(Page->Objects.size()) - 1; I >= 0; --I) {
        TfrView* V = Page->Objects[static_cast<std::size_t>(I)];
        if (!V->Selected || (V->Restrictions & frrfDontDelete)) continue;
        auto* Band = dynamic_cast<TfrBandView*>(V);
        // Other bands refer to a child band by its name, compared without regard to case. The
        // references are cleared while Band->Name can still be read; left in place, they would
        // name a band that is gone.
        if (Band && Band->GetBandType() == btChild)
            for (TfrView* O : Page->Objects)
                if (auto* Other = dynamic_cast<TfrBandView*>(O);
                    Other && SameText(Other->ChildBand, Band->Name))
                    Other->ChildBand.clear();
        Page->Delete(I);
        ++Count;
    }
    return Count;
}

// ---- The window's commands

namespace {
// Numbers handed to LoadReportString. UntitledText doubles as a marker: CommandSave compares the
// document's name with that text to tell whether a file name has still to be chosen.
constexpr Integer UntitledText = 55209, ConfirmText = 55006, SaveChangesText = 55306, ToText = 55336;
constexpr Integer FormFilesText = 55213, DictionaryFilesText = 55215, Form3FilesText = 55481,
                  TemplateFilesText = 55214;
constexpr Integer PageScrollStep = 200;
// Separate bits, so that CommandStatesUpdate can test several cases with one mask. At most one of
// the first four is set and KindClipboard may join it: one selected text object with a filled
// clipboard gives 2 + 16 = 18.
constexpr Integer KindBand = 1, KindText = 2, KindOther = 4, KindSeveral = 8, KindClipboard = 16;

// Null for a missing report as well as for pages of another class. A result that is not null
// therefore also proves that R is not null, and callers rely on that.
TfrPages* PagesOf(TfrReport* R) {
    return R ? dynamic_cast<TfrPages*>(R->GetPages()) : nullptr;
}
} // namespace

TfrView* TfrDesignerForm::TopSelectedObject() const {
    if (!Page) return nullptr;
    // Searched from the end because later objects lie in front, so with several selected the
    // frontmost one is returned.
    for (auto It = Page->Objects.rbegin(); It != Page->Objects.rend(); ++It)
        if ((*It)->Selected) return *It;
    return nullptr;
}

Integer TfrDesignerForm::SelectionKind() const {
    Integer K = 0;
    // The count decides the case and the flags only serve to find the object. If a caller changes
    // one without the other, the kind comes out wrong or stays 0.
    if (SelectedCount == 1) {
        if (const TfrView* V = TopSelectedObject())
            K = V->Kind == gtBand ? KindBand : V->Kind == gtMemo ? KindText : KindOther;
    } else if (SelectedCount > 1) {
        K = KindSeveral;
    }
    if (!frObjectClipboard().empty()) K |= KindClipboard;
    return K;
}

void TfrDesignerForm::CommandStatesUpdate() {
    // N46 stands for all the controls here: as long as it is null, none of them is touched.
    if (!N46) return; // the controls are not made yet
    const Integer K = SelectionKind();
    // Entries may be null and are then skipped. TfrComboBox has its own way of being enabled, so
    // it is told apart from the other controls at run time.
    auto Set = [this](std::initializer_list<TComponent*> Items, bool On) {
        for (TComponent* C : Items) {
            if (!C) continue;
            if (auto* Combo = dynamic_cast<TfrComboBox*>(C))
                Combo->SetEnabled(On);
            else
                SetCommandAvailable(C, On);
        }
    };
    // A lone band does not enable these, and neither does any selection on a page whose type is
    // not ptReport.
    Set({FrB1, FrB2, FrB3, FrB4, FrB5, FrB6, ClB1, ClB3, C4, StB1},
        (K & (KindText | KindOther | KindSeveral)) && CurrentPageType == ptReport);
    if (C2) C2->SetEnabled(K & (KindText | KindSeveral));
    Set({ClB2, C3, FnB1, FnB2, FnB3, AlB1, AlB2, AlB3, AlB4, AlB5, AlB6, AlB7, AlB8, HlB1},
        K & (KindText | KindSeveral));
    const bool Something = K & (KindBand | KindText | KindOther | KindSeveral);
    Set({ZB1, ZB2, N32, N33, GB3}, Something);
    Set({CutB, N11, N2, CopyB, N12, N1, N27, N5}, Something);
    Set({PstB, N13, N3}, K & KindClipboard);
    Set({N36, N6}, K & (KindBand | KindText | KindOther));
    if (BarsChanged) ArrangeBars();
    UpdateStatus();
    if (PBox1) PBox1->Invalidate();
}

void TfrDesignerForm::SelectionFollows() {
    // Reads SelectedCount, so callers must have brought the count up to date before they come
    // here.
    CommandStatesUpdate();
    frCallEntry(frDesignerEntries.SelectionChanged, this);
    InspectorRefresh();
    UpdateStatus();
}

// ---- Keys

bool TfrDesignerForm::ToolBoxEditingKey(Word Key, TShiftState Shift) {
    // True means that the key belongs to the box holding the focus, and CommandKeyDown then leaves
    // it unchanged.
    TWinControl* Focus = GetActiveControl();
    bool InBox = false;
    // The focus may sit on a control inside one of the boxes, so the chain of parents is followed
    // up until a box is met or the chain ends.
    for (TWinControl* C = Focus; C && !InBox; C = C->GetParent())
        InBox = C == C2 || C == C3 || C == C4;
    if (!InBox) return false;
    const bool Ctrl = Shift.Contains(ssCtrl), WithShift = Shift.Contains(ssShift),
               Alt = Shift.Contains(ssAlt);
    // No combination with Alt counts as editing, so Alt with an arrow still reaches ArrowCommand
    // while a box has the focus.
    if (Alt) return false;
    switch (Key) {
    case VK_INSERT:
        // Ctrl+Ins copies, Shift+Ins pastes; Ins alone is the window's.
        return Ctrl || WithShift;
    case VK_BACK:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        // Moving and extending the caret, deleting, and Shift+Del's cut.
        return true;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
        return Ctrl && !WithShift;
    default:
        return false;
    }
}

// The first matching branch takes the key, so the order of the branches carries meaning. Key is
// passed by reference, and setting it to 0 marks the press as used up, which keeps the focused
// control from acting on it as well. Branches that do not clear it let the key travel on.
void TfrDesignerForm::CommandKeyDown(Word& Key, TShiftState Shift) {
    const bool Ctrl = Shift.Contains(ssCtrl), WithShift = Shift.Contains(ssShift),
               Alt = Shift.Contains(ssAlt);
    const bool NoModifier = !Ctrl && !WithShift && !Alt;
    TWinControl* Focus = GetActiveControl();
    auto FocusIn = [Focus](TWinControl* Control) {
        for (TWinControl* C = Focus; C; C = C->GetParent())
            if (C == Control) return true;
        return false;
    };
    const bool Selection = SelectedCount > 0;
    // Enter in a box applies its value (below); its editing keys are its own.
    if (Key != VK_RETURN && ToolBoxEditingKey(Key, Shift)) return;
    if (Key == VK_ESCAPE && Surface && Surface->ButtonDown) {
        // A drag in progress finishes with its button: dropping the
        // selection under it would leave its undo step half taken.
    } else if (Key == VK_ESCAPE) {
        if (OB1) OB1->SetDown(true);
        SurfaceResetMouse();
        if (Surface) {
            Surface->MouseLeft();
            Surface->MouseMove(TShiftState(), 0, 0);
        }
        UnselectAll();
        RedrawPage();
        SelectionFollows();
    } else if (Key == VK_F11) {
        InspectorShow(true);
    } else if (Key == VK_RETURN && C3 && FocusIn(C3)) {
        // Enter inside this box has to be caught ahead of the general Enter branch further down,
        // which would open the selected object's editor instead.
        Key = 0;
        frCallEntry(frDesignerEntries.FormatCommand, this, C3->GetTag());
    } else if (Key == VK_RETURN && C4 && FocusIn(C4)) {
        Key = 0;
        frCallEntry(frDesignerEntries.FormatCommand, this, C4->GetTag());
    } else if (Key == VK_INSERT && NoModifier && CurrentPageType == ptReport) {
        ShowFieldsWindow(true);
        Key = 0;
    } else if (Key == VK_DELETE && !WithShift && Selection) {
        // Only Shift is ruled out by the test, so Ctrl+Delete deletes too, while Shift+Delete
        // falls through to the cut branch.
        DeleteCommand();
        Key = 0;
    } else if (Key == VK_RETURN && SelectedCount == 1) {
        if (Ctrl)
            TextEditCommand();
        else
            EditCommand();
    } else if (Ctrl && Key >= '1' && Key <= '9' && Selection) {
        if (C4) {
            // A digit's key code equals its character, so Ctrl+3 puts the text "3" into C4 and
            // then runs the same format command as Enter in C4.
            C4->SetComboText(AnsiString(1, char(Key)));
            frCallEntry(frDesignerEntries.FormatCommand, this, C4->GetTag());
        }
        Key = 0;
    } else if (Ctrl && Key == 'F' && Selection) {
        if (FrB5) FrB5->Click();
        Key = 0;
    } else if (Ctrl && Key == 'D' && Selection) {
        if (FrB6) FrB6->Click();
        Key = 0;
    } else if (Ctrl && Key == 'G') {
        SetGridShown(!GridShow);
        Key = 0;
    } else if (Ctrl && (Key == 'B' || Key == 'I' || Key == 'U') && SelectedCount == 1) {
        TfrSpeedButton* Btn = Key == 'B' ? FnB1 : Key == 'I' ? FnB2 : FnB3;
        if (Btn) {
            // A key press does not go through the button's click, so its state is flipped here.
            // That happens first, so the button already has its new state when the format command
            // runs.
            Btn->SetDown(!Btn->GetDown());
            frCallEntry(frDesignerEntries.FormatCommand, this, Btn->GetTag());
        }
    } else if (WithShift && Key == VK_DELETE && Selection) {
        CutCommand();
    } else if (Ctrl && Key == VK_INSERT && Selection) {
        CopyCommand();
    } else if (WithShift && Key == VK_INSERT && !frObjectClipboard().empty()) {
        PasteCommand();
    } else if (Key == VK_PRIOR || Key == VK_NEXT) {
        if (ScrollBox1)
            ScrollBox1->SetVertPosition(ScrollBox1->GetVertPosition() +
                                        (Key == VK_PRIOR ? -PageScrollStep : PageScrollStep));
        Key = 0;
    } else if ((Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) && Selection) {
        // This branch is entered only with a selection; without one, Key keeps its value and the
        // arrow is left to the focused control.
        const TfrArrow Arrow = Key == VK_LEFT    ? TfrArrow{-1, 0}
                               : Key == VK_UP    ? TfrArrow{0, -1}
                               : Key == VK_RIGHT ? TfrArrow{1, 0}
                                                 : TfrArrow{0, 1};
        ArrowCommand(Arrow, Shift);
        Key = 0;
    }
}

// Ctrl or Shift with an arrow nudges the whole selection. Without either, exactly one object must
// be selected: a plain arrow hands the selection to the neighbour, and Alt with an arrow moves the
// object up against that neighbour.
void TfrDesignerForm::ArrowCommand(TfrArrow Arrow, TShiftState Shift) {
    if (!Page) return;
    const bool Ctrl = Shift.Contains(ssCtrl), WithShift = Shift.Contains(ssShift);
    if (Ctrl || WithShift) {
        // Taken before the nudge, while the objects still have the places and sizes that an undo
        // has to bring back.
        AddUndoAction(frUndo::acEdit);
        // The last argument asks for resizing, so Shift alone resizes, while Ctrl moves even when
        // Shift is held as well.
        frNudgeSelection(Page, Arrow, !Ctrl);
        SurfaceAfterChange();
        InspectorRefresh();
        UpdateStatus();
        SurfaceComputeBounds();
        return;
    }
    if (SelectedCount != 1) return;
    TfrView* S = TopSelectedObject();
    TfrView* R = S ? frFindArrowNeighbour(Page, S, Arrow) : nullptr;
    if (!R) return;
    if (!Shift.Contains(ssAlt)) {
        UnselectAll();
        // Flag and count are set together after UnselectAll, because SelectionKind goes by the
        // count and then looks for the flag.
        R->Selected = 1;
        SelectedCount = 1;
        RedrawPage();
    } else {
        // The move is a change like any other: it can be undone and it
        // asks to be saved.
        const Integer OldLeft = S->Left, OldTop = S->Top;
        if (frMoveAgainst(S, R, Arrow)) {
            // frMoveAgainst is run first to learn whether anything moves at all, so a refused move
            // leaves no empty undo step. The old place is then put back for a moment, so that the
            // step records it: an object going from Left 100 to 120 is at 100 while AddUndoAction
            // runs, and at 120 afterwards.
            const Integer NewLeft = S->Left, NewTop = S->Top;
            S->Left = OldLeft;
            S->Top = OldTop;
            AddUndoAction(frUndo::acEdit);
            S->Left = NewLeft;
            S->Top = NewTop;
            RedrawPage();
        }
    }
    SelectionFollows();
}

void TfrDesignerForm::SetGridShown(bool Show) {
    GridShow = Show;
    if (GB1) GB1->SetDown(Show);
    RedrawPage();
}

// ---- Clipboard, deletion, selection, order, grid

void TfrDesignerForm::CopyCommand() {
    if (!Page) return;
    // Each copy replaces the former contents; entries are not added to those of an earlier copy.
    frClearObjectClipboard();
    for (TfrView* V : Page->Objects) {
        if (!V->Selected) continue;
        // One stream per object, in the page's own back to front order. Ownership passes to the
        // clipboard, so the entries do not depend on the page or the objects they were taken from.
        auto Stream = std::make_unique<TMemoryStream>();
        frWriteClipboardEntry(V, Stream.get());
        frObjectClipboard().push_back(std::move(Stream));
    }
    // A filled clipboard sets KindClipboard, which is what enables the paste controls.
    CommandStatesUpdate();
}

void TfrDesignerForm::CutCommand() {
    if (!Page) return;
    AddUndoAction(frUndo::acDelete);
    // Copying has to come before DeleteObjects, which takes the objects off the page.
    // DeleteObjects is called rather than DeleteCommand because the latter would add a second undo
    // step for the same cut.
    CopyCommand();
    DeleteObjects();
    AnchorObject = nullptr;
    CommandStatesUpdate();
    InspectorRefresh();
    UpdateStatus();
    RedrawPage();
}

void TfrDesignerForm::PasteCommand() {
    if (!Page) return;
    TfrView* Target = nullptr;
    // Every object leaves the selection: one left selected would count as
    // pasted when the paste is undone.
    for (TfrView* V : Page->Objects) {
        // The first selected band in the list becomes the target. It has to be noted before the
        // flag is cleared on the next line.
        if (V->Selected && V->Kind == gtBand && !Target) Target = V;
        V->Selected = 0;
    }
    SelectedCount = 0;
    std::vector<TStream*> Entries;
    // The pointers are borrowed: the clipboard goes on owning the streams, so the same entries can
    // be pasted again.
    for (auto& Stream : frObjectClipboard())
        Entries.push_back(Stream.get());
    TWinControl* SurfaceWindow = SurfaceControl();
    const TfrPasteTarget Where{SurfaceWindow ? SurfaceWindow->GetLeft() : 0,
                               SurfaceWindow ? SurfaceWindow->GetTop() : 0, GridSize, Target};
    // Counts the objects really added, as entries that yield none are left out. Five entries of
    // which one does not read give a count of 4.
    SelectedCount = static_cast<Integer>(frPasteEntries(Page, Entries, Where).size());
    frCallEntry(frDesignerEntries.SelectionChanged, this);
    SurfaceSortBands();
    SurfaceComputeBounds();
    RedrawPage();
    // Unlike in the other commands, the step comes after the change: the pasted objects are
    // recognised by being selected, and that is the case only now.
    AddUndoAction(frUndo::acInsert);
    CommandStatesUpdate();
    InspectorRefresh();
}

void TfrDesignerForm::DeleteCommand() {
    if (!Page) return;
    AddUndoAction(frUndo::acDelete);
    DeleteObjects();
}

// The shared part of cut and delete. It takes no undo step and does not test Page, so both are up
// to the caller.
void TfrDesignerForm::DeleteObjects() {
    frDeleteSelection(Page);
    UpdatePageTabs();
    ResetSelection();
    // The anchor could be one of the objects just removed, so it must not outlive them.
    AnchorObject = nullptr;
    RedrawPage();
    InspectorRefresh();
}

void TfrDesignerForm::SelectAllCommand() {
    SelectAll();
    SurfaceComputeBounds();
    RedrawPage();
    SelectionFollows();
}

void TfrDesignerForm::OrderCommand(bool ToFront) {
    if (!Page) return;
    // Recorded while the old order still stands, since the partitions below rearrange the list in
    // place.
    AddUndoAction(frUndo::acOrder);
    if (ToFront)
        frBringSelectionToFront(Page);
    else
        frSendSelectionToBack(Page);
    SurfaceSortBands();
    RedrawPage();
}

void TfrDesignerForm::FitToGridCommand() {
    if (!Page) return;
    AddUndoAction(frUndo::acEdit);
    frFitSelectionToGrid(Page, GridSize);
    RedrawPage();
    InspectorRefresh();
    UpdateStatus();
    SurfaceComputeBounds();
}

// ---- Object editors

void TfrDesignerForm::EditCommand() {
    TfrView* V = TopSelectedObject();
    if (!V || (V->Restrictions & frrfDontEditContents)) return;
    if (auto* Sub = dynamic_cast<TfrSubReportView*>(V)) {
        // A sub-report is edited by going to the page it points to. An index outside the report's
        // pages changes nothing, and the redrawing at the end is skipped in either case.
        TfrPages* Pages = PagesOf(Report());
        if (Pages && Sub->SubReportPageIndex >= 0 && Sub->SubReportPageIndex < Pages->GetCount())
            SetCurrentPage(Sub->SubReportPageIndex);
        return;
    }
    if (auto* Band = dynamic_cast<TfrBandView*>(V)) {
        const Byte T = Band->GetBandType();
        if (T == btMasterData || T == btDetailData || T == btSubDetailData || T == btCrossData ||
            T == btGroupHeader)
            frCallEntry(frDesignerEntries.EditBand, this, V);
        else if (Surface)
            // No dialog took the double-click: the press that comes with it
            // is an ordinary press on the band.
            Surface->SkipNextDown = false;
    } else if (V->Kind == gtMemo) {
        frCallEntry(frDesignerEntries.EditText, this, V);
    } else if (V->Kind == gtPicture) {
        frCallEntry(frDesignerEntries.EditPicture, this, V);
    } else {
        // Kinds without an entry of their own bring up an editor through the object itself.
        V->ShowEditor();
    }
    RedrawPage();
    UpdateStatus();
    InspectorRefresh();
}

void TfrDesignerForm::TextEditCommand() {
    TfrView* V = TopSelectedObject();
    if (V && frCallEntry(frDesignerEntries.EditText, this, V)) RedrawPage();
}

// ---- File commands

bool TfrDesignerForm::SaveQuestion() {
    // True tells the caller that it may go on and replace the report; an unmodified report needs
    // no question.
    if (!GetModified()) return true;
    const AnsiString Question = LoadReportString(SaveChangesText) + " " + LoadReportString(ToText) + " " +
                                ExtractFileName(DocumentName) + "?";
    switch (MessageBoxText(Question, LoadReportString(ConfirmText), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        CommandSave();
        // Answering yes is not enough. If the user then cancels the file dialog, the flag stays
        // false and the command that asked stops, with the report still there.
        return LastSaveSucceeded;
    case IDNO:
        return true;
    default:
        return false;
    }
}

void TfrDesignerForm::NewCommand() {
    TfrReport* R = Report();
    TfrPages* Pages = PagesOf(R);
    if (!Pages || !SaveQuestion()) return;
    HistoryClear();
    // R->Clear takes away the pages, so the window lets go of its page first and picks up the new
    // one through SetCurrentPage.
    Page = nullptr;
    R->Clear();
    Pages->GetPage(Pages->Add())->CreateUniqueName();
    SetCurrentPage(0);
    SetDocumentName(LoadReportString(UntitledText));
    SetModified(false);
    frCallEntry(frDesignerEntries.RefreshFieldsWindow, this);
}

void TfrDesignerForm::NewFromTemplateCommand() {
    TfrReport* R = Report();
    TfrPages* Pages = PagesOf(R);
    AnsiString TemplateName;
    // The template takes the report's place: unsaved work is offered to be
    // saved first, as New and Open offer it.
    if (!Pages || !SaveQuestion()) return;
    if (!frCallEntry(frDesignerEntries.NewFromTemplate, this, TemplateName)) return;
    // Kept as an index, because a pointer to the page might not survive the reading of the
    // template.
    const Integer Current = CurrentPageIndex;
    Page = nullptr;
    try {
        // An empty name from the entry stands for a blank report with a single new page.
        if (TemplateName.empty()) {
            R->Clear();
            Pages->GetPage(Pages->Add())->CreateUniqueName();
        } else {
            // A template that is refused or raises while read leaves the
            // report as it was, its very pages included (the reader names
            // the file and what it found): the window, its page and its
            // history stay too.
            TStringList Description;
            R->LoadTemplate(TemplateName, &Description, nullptr, true);
            if (R->LastLoad == TfrReport::lrRefused) {
                SetCurrentPage(Current);
                return;
            }
            if (Pages->GetCount() == 0) Pages->GetPage(Pages->Add())->CreateUniqueName();
        }
    } catch (...) {
        // The window has no page at this moment, so it takes its old one again before the
        // exception travels on.
        SetCurrentPage(Current);
        throw;
    }
    // Reached only when the report was really replaced; clearing the history earlier would lose
    // the undo steps of a report that stays.
    HistoryClear();
    SetDocumentName(LoadReportString(UntitledText));
    SetCurrentPage(0);
}

void TfrDesignerForm::OpenCommand() {
    TfrReport* R = Report();
    if (!R || !SaveQuestion()) return;
    bool Opened = false;
    AnsiString Name;
    // A load that is not opened, or that fails half-way, may have replaced
    // or emptied the pages: the window takes a page again by its index, on
    // a page of its own when none is left.
    auto RetakePage = [this, R] {
        // Does nothing while the window still has its page, as after a dictionary was loaded.
        // Otherwise the old index is used if it still fits: index 3 in a report that now has 2
        // pages falls back to page 0.
        if (Page) return;
        TfrPages* Pages = PagesOf(R);
        if (!Pages) return;
        if (Pages->GetCount() == 0) Pages->GetPage(Pages->Add())->CreateUniqueName();
        SetCurrentPage(CurrentPageIndex < Pages->GetCount() ? CurrentPageIndex : 0);
        UnselectAll();
        SurfaceComputeBounds();
        SelectionFollows();
    };
    try {
        // The pages the surface shows may go while the file is read, and a
        // message box during the load repaints the window.
        struct TDrawingOff {
            // Switches drawing off for the length of the try block. The destructor runs on a
            // normal end, on the early return and on an exception, and in the last case before the
            // catch block, so drawing is on again when RetakePage shows the page.
            TfrDesignerPage* S;
            explicit TDrawingOff(TfrDesignerPage* AS) : S(AS) {
                if (S) S->DrawingDisabled = true;
            }
            ~TDrawingOff() {
                if (S) S->DrawingDisabled = false;
            }
        } DrawingOff(Surface);
        if (DesignerInstance && DesignerInstance->OnLoadReport) {
            // The handler may replace the pages whatever it answers: the
            // window lets go of its page and its selection, and takes the
            // page again by its index.
            Page = nullptr;
            AnchorObject = nullptr;
            SelectedCount = 0;
            // Starts as true, so a handler that does not touch it counts as having opened a
            // report.
            Opened = true;
            DesignerInstance->OnLoadReport(R, Name, Opened);
        } else {
            TOpenDialog Dialog(this);
            Dialog.SetFilter(LoadReportString(FormFilesText) + " (*.frf)|*.frf|" +
                             LoadReportString(DictionaryFilesText) + " (*.frd)|*.frd");
            if (DesignerInstance && !DesignerInstance->GetOpenDir().empty())
                Dialog.SetInitialDir(DesignerInstance->GetOpenDir());
            if (!Dialog.Execute()) return;
            // Filter indexes count from 1, so 2 is the dictionary filter. Opened stays false on
            // this path, which keeps the report's name, history and page.
            if (Dialog.GetFilterIndex() == 2) {
                // Read whole before it replaces the report's dictionary (a
                // file that does not read raises and changes nothing); the
                // report then differs from its file.
                R->Dictionary->LoadFromFile(Dialog.GetFileName());
                SetModified(true);
            } else {
                // Dropped only here, after the dialog was confirmed, so a cancelled dialog leaves
                // the window's page as it was.
                Page = nullptr;
                Opened = R->LoadFromFile(Dialog.GetFileName());
                Name = Dialog.GetFileName();
                // A file it refuses, or a version it cannot read, leaves the
                // report as it was: its name, mark and history stay too.
                if (Opened && (R->LastLoad == TfrReport::lrUnchanged || R->LastLoad == TfrReport::lrRefused))
                    Opened = false;
                // What the report now holds is not that file: a plain Save
                // must not put it in the file's place.
                if (Opened && R->LastLoad != TfrReport::lrWhole) Name = LoadReportString(UntitledText);
            }
        }
    } catch (...) {
        RetakePage();
        throw;
    }
    if (!Opened) {
        RetakePage();
        return;
    }
    // From here on the report is a different one, and undo steps of the former one must not be
    // applied to it.
    HistoryClear();
    SetDocumentName(Name);
    SetModified(false);
    // A report that holds no page still gets one to be edited on, as a new
    // report from a template does.
    if (TfrPages* Pages = PagesOf(R); Pages && Pages->GetCount() == 0)
        Pages->GetPage(Pages->Add())->CreateUniqueName();
    SetCurrentPage(0);
    frCallEntry(frDesignerEntries.RefreshFieldsWindow, this);
}

void TfrDesignerForm::CommandSave() {
    // A document that still has the untitled text as its name has no file yet, so the user is
    // asked for one.
    if (DocumentName == LoadReportString(UntitledText)) {
        SaveAsCommand();
        return;
    }
    TfrReport* R = Report();
    // Only a save that happened lets a closing window go.
    LastSaveSucceeded = false;
    if (!R) return;
    if (DesignerInstance && DesignerInstance->OnSaveReport) {
        // The handler gets a copy of the name, and a change to it is not taken over here, whereas
        // SaveAsCommand does take it over. The false tells the handler that this is a plain save.
        AnsiString Name = DocumentName;
        bool Saved = true;
        DesignerInstance->OnSaveReport(R, Name, false, Saved);
        LastSaveSucceeded = Saved;
        if (Saved) SetModified(false);
        return;
    }
    // If writing raises, the two lines below are not reached: the flag stays false and the report
    // stays marked as modified.
    R->SaveToFile(DocumentName);
    LastSaveSucceeded = true;
    SetModified(false);
}

void TfrDesignerForm::SaveAsCommand() {
    // Cleared before anything can return, so a cancelled dialog reads as a save that did not
    // happen, which is what SaveQuestion relies on.
    LastSaveSucceeded = false;
    TfrReport* R = Report();
    if (!R) return;
    // Becomes true only when the report itself was saved. The exports in cases 2 to 4 leave it
    // false, so the modified mark and the document's name stay.
    bool Success = false;
    if (DesignerInstance && DesignerInstance->OnSaveReport) {
        AnsiString Name = DocumentName;
        bool Saved = true;
        DesignerInstance->OnSaveReport(R, Name, true, Saved);
        if (Saved) {
            SetDocumentName(Name);
            Success = true;
        }
    } else {
        TSaveDialog Dialog(this);
        const AnsiString Form = LoadReportString(FormFilesText);
        Dialog.SetFilter(Form + " (*.frf)|*.frf|" + LoadReportString(Form3FilesText) + " (*.fr3)|*.fr3|" +
                         LoadReportString(TemplateFilesText) + " (*.frt)|*.frt|" +
                         LoadReportString(DictionaryFilesText) + " (*.frd)|*.frd");
        if (DesignerInstance && !DesignerInstance->GetSaveDir().empty())
            Dialog.SetInitialDir(DesignerInstance->GetSaveDir());
        Dialog.SetFileName(DocumentName);
        Dialog.SetFilterIndex(1);
        if (!Dialog.Execute()) return;
        const AnsiString Chosen = Dialog.GetFileName();
        // The numbers follow the order of the filter string above, counted from 1, and have to
        // change along with it. The filter also decides the extension: "sales.txt" saved with the
        // first one becomes "sales.frf".
        switch (Dialog.GetFilterIndex()) {
        case 2:
            // An export: the designer cannot open XML, so the document keeps
            // its own name and type, and it is not saved by this.
            R->SaveToFR3File(ChangeFileExt(Chosen, ".fr3"));
            break;
        case 3: {
            AnsiString Name = ChangeFileExt(Chosen, ".frt");
            if (DesignerInstance) TemplateDir = DesignerInstance->GetTemplateDir();
            // A template directory that is set wins over the folder picked in the dialog; only the
            // file's name is kept from the choice.
            if (!TemplateDir.empty()) Name = TemplateDir + "\\" + ExtractFileName(Name);
            // The entry below is given no name, just this window, so the name has to be in place
            // before the call.
            TemplateFileName = Name;
            // A template is a copy for new reports: the report's own file
            // is not written, so the report stays unsaved and a close or a
            // New still offers to save it.
            frCallEntry(frDesignerEntries.SaveAsTemplate, this);
            break;
        }
        case 4:
            R->Dictionary->SaveToFile(ChangeFileExt(Chosen, ".frd"));
            break;
        default: {
            const AnsiString Name = ChangeFileExt(Chosen, ".frf");
            R->SaveToFile(Name);
            SetDocumentName(Name);
            Success = true;
            break;
        }
        }
    }
    if (!Success) return;
    LastSaveSucceeded = true;
    SetModified(false);
}

// ---- Options, preview, close

void TfrDesignerForm::ReportOptionsCommand() {
    if (frCallEntry(frDesignerEntries.ReportOptions, this)) SetModified(true);
    SetCurrentPage(CurrentPageIndex);
}

void TfrDesignerForm::PageOptionsCommand() {
    CommandPageOptions();
    if (LastSaveSucceeded) {
        SetModified(true);
        SetCurrentPage(CurrentPageIndex);
    }
}

void TfrDesignerForm::DataDictionaryCommand() {
    if (!frCallEntry(frDesignerEntries.DataDictionary, this)) return;
    SetModified(true);
    frCallEntry(frDesignerEntries.RefreshFieldsWindow, this);
}

void TfrDesignerForm::PreviewCommand() {
    TfrReport* R = Report();
    if (!R) return;
    Application->ProcessMessages();
    // The caller's setting is put back by the guard below, whichever way this method ends.
    const bool SavedModal = R->ModalPreview;
    R->ModalPreview = true;
    UnselectAll();
    RedrawPage();
    const Integer Current = CurrentPageIndex;
    // The preview may change the report's pages, so the window holds none while it runs and takes
    // its page back by the saved index.
    Page = nullptr;
    InspectorSuppressRows(true);
    // A prepared report opened in the preview clears the report's own name,
    // author, comment, version and password: they are the report's being
    // designed, and come back with it.
    const std::array<AnsiString*, 8> Info{&R->InfoComment,      &R->InfoName,         &R->InfoAuthor,
                                          &R->InfoVersionMajor, &R->InfoVersionMinor, &R->InfoVersionRelease,
                                          &R->InfoVersionBuild, &R->InfoPassword};
    // Filled through the pointers above, so that the one list serves both saving and restoring and
    // the two cannot drift apart. The copies must be made before the guard exists, or it could put
    // back empty texts.
    std::array<AnsiString, 8> SavedInfo;
    for (size_t I = 0; I < Info.size(); ++I)
        SavedInfo[I] = *Info[I];
    // Runs when the method ends, also when PrepareReport returns false or something raises.
    // Without it the window would be left with no page and its inspector rows suppressed.
    ScopeGuard Restore([&] {
        for (size_t I = 0; I < Info.size(); ++I)
            *Info[I] = SavedInfo[I];
        // Page setup in the preview may have changed the report's pages:
        // Save follows the mark.
        SetModified(GetModified());
        R->ModalPreview = SavedModal;
        InspectorSuppressRows(false);
        SetCurrentPage(Current);
        frCallEntry(frDesignerEntries.SelectionChanged, this);
        EditorHooksInstall();
        if (DesignerInstance && DesignerInstance->OnShow) DesignerInstance->OnShow(this);
        Screen->SetCursor(crDefault);
    });
    if (R->PrepareReport()) {
        R->SetPreview(nullptr);
        R->ShowPreparedReport();
    }
}

void TfrDesignerForm::CloseCommand() {
    // A modal window ends its modal run; any other (one shown as a window
    // of its own, whatever its style) closes, asking to save as its close
    // box does.
    if (GetFormStyle() == fsNormal && GetFormState().Contains(fsModal))
        SetModalResult(mrOk);
    else
        Close();
}

void TfrDesignerForm::CommandsBind() {
    // Ties one action to several controls. Null entries and controls of other classes fail both
    // casts and are passed over. Each handler holds its own copy of the action, because the
    // parameter is gone once Bind returns.
    auto Bind = [](std::initializer_list<TComponent*> Controls, std::function<void()> Action) {
        for (TComponent* C : Controls) {
            if (auto* Item = dynamic_cast<TMenuItem*>(C))
                Item->OnClick = [Action](TObject*) { Action(); };
            else if (auto* Btn = dynamic_cast<TfrSpeedButton*>(C))
                Btn->OnClick = [Action](TObject*) { Action(); };
        }
    };
    Bind({FileBtn1}, [this] { NewCommand(); });
    Bind({N23}, [this] { NewFromTemplateCommand(); });
    Bind({FileBtn2, N19}, [this] { OpenCommand(); });
    Bind({FileBtn3, N20}, [this] { CommandSave(); });
    Bind({N17}, [this] { SaveAsCommand(); });
    Bind({N42}, [this] { DataDictionaryCommand(); });
    Bind({N8}, [this] { ReportOptionsCommand(); });
    Bind({PgB3, N25, N44}, [this] { PageOptionsCommand(); });
    Bind({FileBtn4, N39}, [this] { PreviewCommand(); });
    Bind({ExitB, N10}, [this] { CloseCommand(); });
    Bind({UndoB, N46}, [this] { PerformUndo(ubUndo); });
    Bind({RedoB, N48}, [this] { PerformUndo(ubRedo); });
    Bind({CutB, N11, N2}, [this] { CutCommand(); });
    Bind({CopyB, N12, N1}, [this] { CopyCommand(); });
    Bind({PstB, N13, N3}, [this] { PasteCommand(); });
    Bind({N27, N5}, [this] { DeleteCommand(); });
    Bind({SelAllB, N28, N16}, [this] { SelectAllCommand(); });
    Bind({N36, N6}, [this] { EditCommand(); });
    Bind({ZB1, N32}, [this] { RunCommand([this] { OrderCommand(true); }); });
    Bind({ZB2, N33}, [this] { RunCommand([this] { OrderCommand(false); }); });
    // Here the button's state leads and the grid follows it, while Ctrl+G flips the flag and lets
    // SetGridShown set the button. A missing button is never bound, so the pointer is valid
    // whenever this runs.
    Bind({GB1}, [this] { SetGridShown(GB1->GetDown()); });
    Bind({GB2}, [this] { GridAlign = GB2->GetDown(); });
    Bind({GB3}, [this] { RunCommand([this] { FitToGridCommand(); }); });
    if (Popup1) Popup1->OnPopup = [this](TObject*) { PrepareObjectMenu(); };
    Bind({N14}, [this] {
        if (frCallEntry(frDesignerEntries.DesignerOptions, this)) RedrawPage();
    });
    frBindFormatTools(this);
}

// ---- The context menu

void TfrDesignerForm::PrepareObjectMenu() {
    if (!Popup1) return;
    TMenuItem* Items = Popup1->GetItems();
    // Cut, Copy, Paste, Delete, Select all, a separator and Edit stay.
    constexpr Integer FixedItems = 7;
    // The items added for the previous popup: all those behind the fixed ones.
    std::vector<TMenuItem*> Gone;
    for (Integer I = FixedItems; I < Items->GetCount(); ++I)
        Gone.push_back(Items->GetItem(I));
    // These records point to the menu items, so they go before the items are freed; otherwise they
    // would be left with dangling pointers.
    std::erase_if(MenuGlyphs, [&](const std::unique_ptr<TfrMenuItemInfo>& Info) {
        return std::find(Gone.begin(), Gone.end(), Info->MenuItem) != Gone.end();
    });
    CommandStatesUpdate();
    while (Items->GetCount() > FixedItems) {
        // Taken from the end, so the fixed items keep their positions. Items->Delete only takes
        // the item out of the menu, and the memory is released separately on the last line of the
        // loop.
        TMenuItem* Item = Items->GetItem(Items->GetCount() - 1);
        Items->Delete(Items->GetCount() - 1);
        delete Item;
    }
    TfrView* Top = TopSelectedObject();
    // Items of the objects' own are offered for one object of any kind, or for several that match.
    // Two pictures get them; a picture and a text do not, nor do two bands. Add-ins share one
    // kind, so their class names are compared as well.
    bool Alike = Top != nullptr && (SelectedCount == 1 || Top->Kind != gtBand);
    if (Alike && SelectedCount > 1 && Page)
        for (TfrView* V : Page->Objects)
            if (V->Selected &&
                (V->Kind != Top->Kind || (V->Kind == gtAddIn && V->ClassName() != Top->ClassName())))
                Alike = false;
    if (Alike) Top->DefinePopupMenu(Popup1);
    for (Integer I = FixedItems; I < Items->GetCount(); ++I) {
        TMenuItem* Item = Items->GetItem(I);
        // Each item just added gets a fresh record and its own measuring and drawing handlers. The
        // handlers keep the item's pointer, but they are stored in that item and so go away
        // together with it.
        MenuGlyphs.push_back(std::make_unique<TfrMenuItemInfo>(Item, nullptr));
        Item->OnMeasureItem = [this, Item](TObject*, TCanvas* C, Integer& W, Integer& H) {
            MeasureMenuItem(Item, C, W, H);
        };
        Item->OnDrawItem = [this, Item](TObject*, TCanvas* C, TRect R, bool Selected) {
            DrawMenuItem(Item, C, R, Selected);
        };
    }
}
