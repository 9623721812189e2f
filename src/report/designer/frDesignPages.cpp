// The designer window's pages, page tabs, selection, status bar, the
// engine's designer operations and the tool windows.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frInsFieldsForm.h"
#include "report/designer/frPageForm.h"

#include "report/engine/frBandView.h"
#include "report/engine/frDock.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frLocale.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frTBButton.h"
#include "report/engine/frView.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include <algorithm>

namespace {

// UnitsText is the first of three ids in a row: UpdateStatus adds the unit number, held to at most
// 2, so it reads 55330 to 55332.
constexpr Integer PageText = 55004, RemovePageText = 55005, ConfirmText = 55006, UnitsText = 55330;
constexpr Integer UnitsPanelWidth = 75;
constexpr std::size_t MaxBracketScan = 255;

// Null both without a report and when its page list is of another class, so callers need one test
// for the two cases.
TfrPages* PagesOf(TfrReport* R) {
    return R ? dynamic_cast<TfrPages*>(R->GetPages()) : nullptr;
}

// Every sub-report object of the report, on any page.
template <class F> void ForEachSubReport(TfrPages* Pages, F&& Fn) {
    // Fn runs inside a range loop over the page's objects, so it may change a sub-report but must
    // not add or delete objects. RemovePage, which deletes some, walks the lists by index instead.
    for (Integer P = 0; P < Pages->GetCount(); ++P)
        for (TfrView* V : Pages->GetPage(P)->Objects)
            if (auto* S = dynamic_cast<TfrSubReportView*>(V)) Fn(S);
}

} // namespace

// ------------------------------------------------------------ designer operations

bool TfrDesignerForm::GetModified() {
    TfrReport* R = Report();
    return R && R->Modified;
}

void TfrDesignerForm::SetModified(bool Value) {
    // Without a report the flag has nowhere to go, yet the button and the menu item below still
    // follow Value.
    if (TfrReport* R = Report()) R->Modified = Value;
    FileBtn3->SetEnabled(Value);
    N20->SetEnabled(Value);
}

void TfrDesignerForm::BeforeChange() {
    HistoryRecordEdit();
}

void TfrDesignerForm::AfterChange() {
    SurfaceAfterChange();
    InspectorRefresh();
}

void TfrDesignerForm::RedrawPage() {
    SurfaceRedraw();
}

// Object names are tried first, so an object called "Page2" on the current page is selected rather
// than the second page opened. Count and anchor are set together with the object's own flag,
// because other code reads them without walking the page.
void TfrDesignerForm::SelectObject(const AnsiString& ObjName) {
    if (!Page) return;
    if (TfrView* V = Page->FindObject(ObjName)) {
        UnselectAll();
        V->Selected = 1;
        SelectedCount = 1;
        AnchorObject = V;
        SurfaceRedraw();
        SurfaceComputeBounds();
        SelectionFollows();
        return;
    }
    // "Page" and a number names a page; a "Page" name without a number is
    // the caller's error (the conversion's own), a page that does not exist
    // changes nothing.
    if (ObjName.rfind("Page", 0) != 0) return;
    // Names count from one and indexes from zero: "Page3" gives N = 3 and opens index 2.
    const Integer N = StrToInt(ObjName.substr(4));
    TfrPages* Pages = PagesOf(Report());
    if (!Pages || N < 1 || N > Pages->GetCount()) return;
    SetCurrentPage(N - 1);
}

AnsiString TfrDesignerForm::InsertDBField() {
    AnsiString Field;
    // An empty field name counts as no choice, so the caller gets an empty string and not "[]".
    if (!frCallEntry(frDesignerEntries.InsertField, this, Field) || Field.empty()) return {};
    return "[" + Field + "]";
}

AnsiString TfrDesignerForm::InsertExpression() {
    AnsiString Text;
    if (!frCallEntry(frDesignerEntries.ExpressionBuilder, this, Text)) return {};
    return frWrapExpression(Text);
}

// Puts brackets round an expression unless it is already one bracketed item: "a + 1" becomes "[a +
// 1]", while "[a]" comes back unchanged. The search for a second "[" starts at position 1 to skip
// the opening one. Empty text returns early because front() and back() need a character.
AnsiString frWrapExpression(const AnsiString& Text) {
    if (Text.empty()) return Text;
    // One bracketed expression stays as it is; two joined by an operator
    // ("[a] + [b]") are one expression only inside another pair.
    const bool Single = Text.front() == '[' && Text.back() == ']' &&
                        Text.substr(1, MaxBracketScan).find('[') == AnsiString::npos;
    return Single ? Text : "[" + Text + "]";
}

// ------------------------------------------------------------ pages

namespace {

// The surface draws outside its paint through a context taken from the
// window it lay in; moved into another window it takes a new one, or its
// drawing would go to the window it left, freed with a dialog page's.
void ReleaseSurfaceDrawing(TWinControl* Surface) {
    if (auto* Control = dynamic_cast<TCustomControl*>(Surface))
        if (auto* Canvas = dynamic_cast<TControlCanvas*>(Control->GetCanvas())) Canvas->FreeHandle();
}

} // namespace

// Switches the designer to a page and rebuilds what depends on it. It may be called with the index
// already current, as after a deletion, where Page is null and has to be fetched again. An index
// out of range changes nothing.
void TfrDesignerForm::SetCurrentPage(Integer Index) {
    TfrPages* Pages = PagesOf(Report());
    if (!Pages || Index < 0 || Index >= Pages->GetCount()) return;
    // 1. The page.
    CurrentPageIndex = Index;
    // Page is replaced before the steps below, since placement, selection, sorting and the dialog
    // window read it.
    Page = Pages->GetPage(Index);
    CurrentPageType = Page->PageType;
    CurPage = Page;
    TWinControl* S = SurfaceControl();
    // 2. A dialog page gets a window of its own.
    if (CurrentPageType == ptDialog && !DialogWindow) {
        // SwapObjectButtons flips between two sets of buttons, so OB2's visibility is tested first
        // to learn which set is showing. Going from one dialog page to another skips this block
        // and reuses the window.
        if (OB2->GetVisible()) SwapObjectButtons();
        auto* W = new TfrPageForm(nullptr);
        W->SetBounds(Page->Left, Page->Top, Page->Width, Page->Height);
        // The dialog window takes the keyboard when it is active, so its keys are passed to the
        // same handler as the designer's own.
        W->OnDesignerKey = [this](Word& Key, TShiftState Shift) { CommandKeyDown(Key, Shift); };
        W->OnSelectAll = [this] {
            SelectAll();
            SurfaceComputeBounds();
            SurfaceRedraw();
        };
        DialogWindow = W;
        if (S) {
            S->SetColor(clBtnFace);
            S->SetParent(W);
            ReleaseSurfaceDrawing(S);
        }
        W->GetIcon()->Assign(GetIcon());
        W->Show();
    }
    // 3. Back on a report page the window goes.
    else if (CurrentPageType != ptDialog && DialogWindow) {
        // Page is already the report page here. A late resize from the window being closed would
        // write the window's bounds into that page, so the handler goes first.
        DialogWindow->OnResize = nullptr;
        if (!OB2->GetVisible()) SwapObjectButtons();
        if (S) {
            // The surface must be out of the window before the delete below, because a window
            // frees the controls inside it.
            S->SetParent(ScrollBox1);
            S->SetColor(clWhite);
            ReleaseSurfaceDrawing(S);
        }
        delete DialogWindow;
        DialogWindow = nullptr;
    }
    // 4. The window takes the page's bounds, caption and colour, and gives
    // back moves and resizes.
    if (DialogWindow) {
        // Detached while the page's bounds are applied. Otherwise merely opening a dialog page
        // would come back as a resize by the user and mark the report modified.
        DialogWindow->OnResize = nullptr;
        DialogWindow->SetBounds(Page->Left, Page->Top, Page->Width, Page->Height);
        DialogWindow->SetCaption(Page->Caption);
        DialogWindow->SetColor(TColor(Page->Color));
        DialogWindow->OnResize = [this](TObject*) {
            // The handler outlives single page switches, and Page is null for a while when pages
            // are deleted, so both pointers are tested at the time of the call.
            if (!DialogWindow || !Page) return;
            Page->Left = DialogWindow->GetLeft();
            Page->Top = DialogWindow->GetTop();
            Page->Width = DialogWindow->GetWidth();
            Page->Height = DialogWindow->GetHeight();
            SetModified(true);
        };
    }
    // 5. Placement, tabs, selection, order, and a repaint.
    ScrollBox1->SetHorzPosition(0);
    // Both scroll positions go to zero before SurfacePlace, since a control's coordinates in a
    // scroll box count from the visible corner and not from the start of the content.
    ScrollBox1->SetVertPosition(0);
    SurfacePlace();
    UpdatePageTabs();
    // Set after UpdatePageTabs, which may have just added this tab or rebuilt the whole list.
    Tab1->SetTabIndex(Index);
    // Page is the new page by now, so this clears flags left on its objects from an earlier visit.
    // Objects of the page just left keep theirs until that page is opened again.
    ResetSelection();
    SurfaceSortBands();
    // Comes after the bands are sorted and before the repaint, so that the repaint shows positions
    // the objects have already settled.
    DrawObjectsOnGridBitmap();
    // The inspector shows the page now current: after a new or opened
    // report, or the reload that follows a preview, the one it showed is
    // gone.
    InspectorRefresh();
    if (S) S->Invalidate();
}

// The full name is kept in DocumentName while the caption shows the file part alone:
// "reports/list.frf" appears as "list.frf" after the title.
void TfrDesignerForm::SetDocumentName(const AnsiString& Name) {
    DocumentName = Name;
    SetCaption(TitleText + " - " + ExtractFileName(Name));
}

// Names the tabs after the pages. A page shown by a sub-report takes that object's name, and the
// others get the page text and their number, counted from one.
void TfrDesignerForm::UpdatePageTabs() {
    TfrPages* Pages = PagesOf(Report());
    if (!Pages) return;
    std::vector<AnsiString> Captions;
    for (Integer I = 0; I < Pages->GetCount(); ++I)
        Captions.push_back(LoadReportString(PageText) + IntToStr(I + 1));
    std::vector<bool> Named(Captions.size(), false);
    ForEachSubReport(Pages, [&](TfrSubReportView* S) {
        const Integer T = S->SubReportPageIndex;
        // An index outside the page list is passed over. When several sub-reports show the same
        // page, the first in page and object order gives the name.
        if (T < 0 || T >= Pages->GetCount() || Named[static_cast<std::size_t>(T)]) return;
        Captions[static_cast<std::size_t>(T)] = S->Name;
        Named[static_cast<std::size_t>(T)] = true;
    });
    TStrings* Tabs = Tab1->GetTabs();
    // With an unchanged number of tabs just the differing captions are written, which leaves the
    // chosen tab alone. A rebuild loses it, so SetCurrentPage and MovePage set the tab index right
    // after this call.
    if (Tabs->GetCount() == static_cast<Integer>(Captions.size())) {
        for (Integer I = 0; I < Tabs->GetCount(); ++I)
            if (Tabs->Get(I) != Captions[static_cast<std::size_t>(I)]) Tabs->Put(I, Captions[static_cast<std::size_t>(I)]);
        return;
    }
    Tabs->BeginUpdate();
    Tabs->Clear();
    for (const AnsiString& C : Captions)
        Tabs->Add(C);
    Tabs->EndUpdate();
}

// The page is created before its options are asked for, because the options need a page to work
// on. If the answer is no, the page is deleted again and the previous one reopened.
void TfrDesignerForm::AddPage() {
    TfrPages* Pages = PagesOf(Report());
    if (!Pages) return;
    ResetSelection();
    const Integer Previous = CurrentPageIndex;
    const Integer Index = Pages->Add();
    Page = Pages->GetPage(Index);
    Page->CreateUniqueName();
    // LastSaveSucceeded carries the dialog's answer here: CommandPageOptions stores its result in
    // it, and the test below reads that.
    LastSaveSucceeded = false;
    CommandPageOptions();
    if (LastSaveSucceeded) {
        SetModified(true);
        SetCurrentPage(Index);
        return;
    }
    // Cleared before the delete, so that nothing run during it or in SetCurrentPage reaches the
    // page through a dead pointer.
    Page = nullptr;
    Pages->Delete(Index);
    // With three pages left and Previous at 1, min(1, 2) reopens index 1. The bound keeps the
    // index inside the list after the deletion.
    SetCurrentPage(std::min(Previous, Pages->GetCount() - 1));
}

// Adds a page without asking for options. The type has to be set before SetCurrentPage, which
// reads it to decide whether a dialog window is opened.
void TfrDesignerForm::AddDialogPage() {
    TfrPages* Pages = PagesOf(Report());
    if (!Pages) return;
    const Integer Index = Pages->Add();
    TfrPage* P = Pages->GetPage(Index);
    Page = P;
    P->CreateUniqueName();
    P->PageType = ptDialog;
    SetModified(true);
    SetCurrentPage(Index);
}

void TfrDesignerForm::RemovePageCommand() {
    TfrPages* Pages = PagesOf(Report());
    // The command refuses to remove the last page, whereas RemovePage called directly empties it.
    if (!Pages || Pages->GetCount() <= 1) return;
    if (MessageBoxText(LoadReportString(RemovePageText), LoadReportString(ConfirmText), MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
        RemovePage(CurrentPageIndex);
}

// Removes a page or, when it is the only one, clears its objects, since the designer needs a page
// to show. Neither way goes through BeforeChange, and the history is cleared at the end.
void TfrDesignerForm::RemovePage(Integer Index) {
    TfrPages* Pages = PagesOf(Report());
    SetModified(true);
    if (Pages && Index >= 0 && Index < Pages->GetCount()) {
        if (Pages->GetCount() == 1) {
            // Drops the anchor and the count before Clear takes away the objects they refer to.
            UnselectAll();
            Pages->GetPage(0)->Clear();
            SurfaceRedraw();
            InspectorRefresh();
        } else {
            if (Page == Pages->GetPage(Index)) Page = nullptr;
            Pages->Delete(Index);
            // The tab is taken out by hand so that the tab count matches the page count again.
            // UpdatePageTabs, reached through SetCurrentPage, then has just captions to correct.
            Tab1->GetTabs()->Delete(Index);
            Tab1->SetTabIndex(0);
            // A sub-report showing the removed page goes with it; those of
            // later pages keep pointing at the same pages.
            for (Integer P = 0; P < Pages->GetCount(); ++P) {
                TfrPage* Pg = Pages->GetPage(P);
                // Walked from the end, so that a deletion does not shift the objects still to be
                // visited.
                for (Integer J = static_cast<Integer>(Pg->Objects.size()) - 1; J >= 0; --J) {
                    auto* S = dynamic_cast<TfrSubReportView*>(Pg->Objects[static_cast<std::size_t>(J)]);
                    if (!S) continue;
                    // Removing index 1 of four pages deletes sub-reports that show 1, turns 2 into
                    // 1 and 3 into 2, and leaves 0 as it is.
                    if (S->SubReportPageIndex == Index) {
                        if (AnchorObject == S) AnchorObject = nullptr;
                        Pg->Delete(J);
                    } else if (S->SubReportPageIndex > Index) {
                        --S->SubReportPageIndex;
                    }
                }
            }
            SetCurrentPage(0);
        }
    }
    HistoryClear();
}

// Moves a page and renumbers the sub-reports to match. Moving 0 to 2 turns target 1 into 0 and 2
// into 1, while 0 becomes -1 and then 2. Moving 2 to 0 turns 0 into 1 and 1 into 2. Targets
// outside the span stay.
void TfrDesignerForm::MovePage(Integer From, Integer To) {
    TfrPages* Pages = PagesOf(Report());
    if (!Pages || From < 0 || To < 0 || From >= Pages->GetCount() || To >= Pages->GetCount() || From == To) return;
    // The moved page's number is parked at -1 while the others shift.
    ForEachSubReport(Pages, [&](TfrSubReportView* S) {
        Integer& T = S->SubReportPageIndex;
        if (T == From)
            T = -1;
        else if (From < To && T > From && T <= To)
            --T;
        else if (From > To && T >= To && T < From)
            ++T;
    });
    ForEachSubReport(Pages, [&](TfrSubReportView* S) {
        if (S->SubReportPageIndex == -1) S->SubReportPageIndex = To;
    });
    TStrings* Tabs = Tab1->GetTabs();
    if (From < Tabs->GetCount() && To < Tabs->GetCount()) Tabs->Move(From, To);
    Pages->Move(From, To);
    // The moved page becomes the current one without the full SetCurrentPage. That suits TabDrop,
    // which moves the page already open, so its window and placement can stay.
    CurrentPageIndex = To;
    Page = Pages->GetPage(To);
    // Needed even though the tabs were moved: numbered captions follow the position, so pages
    // between From and To now need other numbers.
    UpdatePageTabs();
    Tab1->SetTabIndex(To);
    HistoryClear();
    SetModified(true);
    RedrawPage();
}

// Menu items are greyed out. Buttons are either greyed or hidden, depending on the designer's
// option, and hiding changes how much room a bar needs.
void TfrDesignerForm::SetCommandAvailable(TComponent* ItemOrButton, bool Available) {
    if (auto* Item = dynamic_cast<TMenuItem*>(ItemOrButton)) {
        Item->SetEnabled(Available);
    } else if (auto* Control = dynamic_cast<TControl*>(ItemOrButton)) {
        if (DesignerInstance && DesignerInstance->GetHideDisabledButtons()) {
            // Gathers over many calls whether some button appeared or vanished. ArrangeBars resets
            // it.
            BarsChanged |= Control->GetVisible() != Available;
            Control->SetVisible(Available);
        } else {
            Control->SetEnabled(Available);
        }
    }
}

namespace {

// The bar's visible controls along it in the order they were made (the
// form's component order; the grip first), wherever hidden ones were left.
void LayOutBar(TCustomForm* Form, TfrToolBar* Bar) {
    std::vector<TControl*> Shown;
    for (Integer I = 0; I < Bar->GetControlCount(); ++I)
        if (TControl* C = Bar->GetControl(I); C->GetVisible() && C != Bar->GetDragBox()) Shown.push_back(C);
    auto Rank = [Form](TControl* C) {
        // Controls not owned by the form share one rank after all of the form's own, and the
        // stable sort keeps them in the bar's order.
        const Integer I = C->GetOwner() == Form ? C->GetComponentIndex() : -1;
        return I < 0 ? Form->GetComponentCount() : I;
    };
    std::stable_sort(Shown.begin(), Shown.end(), [&](TControl* A, TControl* B) { return Rank(A) < Rank(B); });
    const bool Horz = Bar->IsHorizontal();
    // Without this, moving one control could make the bar realign and shift the others halfway
    // through the loop.
    Bar->DisableAlign();
    int At = 0;
    // Positions start after the grip: with a grip 10 wide and two buttons of 22, the buttons land
    // at 10 and 32.
    if (Bar->GetDragBox()->GetVisible())
        At = Horz ? Bar->GetDragBox()->GetWidth() : Bar->GetDragBox()->GetHeight();
    for (TControl* C : Shown) {
        if (Horz)
            C->SetLeft(At);
        else
            C->SetTop(At);
        At += Horz ? C->GetWidth() : C->GetHeight();
    }
    Bar->EnableAlign();
    Bar->AdjustBounds();
    if (Bar->GetFloating() && Bar->GetFloatWindow()) {
        Bar->GetFloatWindow()->SetClientWidth(Bar->GetWidth());
        Bar->GetFloatWindow()->SetClientHeight(Bar->GetHeight());
    }
}

} // namespace

// Lays out the buttons inside the bars first, because the docks below need the bars' final
// lengths. In each dock it then returns bars to rows they had left, pushes overlapping ones apart
// and moves those that no longer fit to rows of their own.
void TfrDesignerForm::ArrangeBars() {
    BarsChanged = false;
    for (TfrToolBar* Bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        if (Bar) LayOutBar(this, Bar);
    // The extra tools' bar keeps room for one tool.
    if (Panel6)
        Panel6->SetBounds(Panel6->GetLeft(), Panel6->GetTop(), std::max(26, Panel6->GetWidth()),
                          std::max(26, Panel6->GetHeight()));
    for (TfrDock* Dock : {frDock1, frDock2, frDock3, frDock4}) {
        if (!Dock) continue;
        const bool Horz = Dock->IsHorizontal();
        std::vector<TfrToolBar*> Bars;
        for (Integer I = 0; I < Dock->GetControlCount(); ++I)
            if (auto* B = dynamic_cast<TfrToolBar*>(Dock->GetControl(I)); B && B->GetVisible())
                Bars.push_back(B);
        // Across is a bar's row and Along its place in that row. In a vertical dock the two axes
        // change places, so the rest of the loop serves both directions.
        auto Across = [Horz](TControl* C) { return Horz ? C->GetTop() : C->GetLeft(); };
        auto Along = [Horz](TControl* C) { return Horz ? C->GetLeft() : C->GetTop(); };
        auto Length = [Horz](TControl* C) { return Horz ? C->GetWidth() : C->GetHeight(); };
        std::stable_sort(Bars.begin(), Bars.end(), [&](TControl* A, TControl* B) {
            return Across(A) != Across(B) ? Across(A) < Across(B) : Along(A) < Along(B);
        });
        const int Room = Horz ? Dock->GetClientWidth() : Dock->GetClientHeight();
        // Until the window has been shown at its size the dock's length
        // says nothing: bars only move along then.
        const bool Sized = !FirstShow && Room > 0;
        // A bar that left its row for want of room goes back when the room
        // is there again.
        for (TfrToolBar* B : Bars) {
            // WrappedBars maps a bar to the Across position of the row it left.
            auto It = WrappedBars.find(B);
            if (It == WrappedBars.end() || !Sized) continue;
            int RowEnd = 0;
            for (TfrToolBar* Other : Bars)
                if (Other != B && Across(Other) == It->second)
                    RowEnd = std::max(RowEnd, Along(Other) + Length(Other));
            // In a dock 600 long with a row ending at 400, a bar of 150 returns because 550 fits,
            // while one of 250 stays where it is.
            if (RowEnd + Length(B) > Room) continue;
            if (Horz)
                B->SetBounds(RowEnd, It->second, B->GetWidth(), B->GetHeight());
            else
                B->SetBounds(It->second, RowEnd, B->GetWidth(), B->GetHeight());
            WrappedBars.erase(It);
        }
        // Sorted again because returned bars have changed row.
        std::stable_sort(Bars.begin(), Bars.end(), [&](TControl* A, TControl* B) {
            return Across(A) != Across(B) ? Across(A) < Across(B) : Along(A) < Along(B);
        });
        std::vector<TfrToolBar*> Wrapped;
        int Row = 0, End = 0;
        for (size_t I = 0; I < Bars.size(); ++I) {
            TfrToolBar* B = Bars[I];
            if (I == 0 || Across(B) != Row) {
                Row = Across(B);
                End = 0;
            }
            // Just overlaps are closed up. A gap before a bar is left, so bars keep the places the
            // user gave them while there is room.
            if (Along(B) < End) {
                if (Horz)
                    B->SetLeft(End);
                else
                    B->SetTop(End);
            }
            // A bar at the very start of its row stays there even if it is longer than the dock,
            // since a new row would give it no more space.
            if (Sized && Along(B) > 0 && Along(B) + Length(B) > Room) {
                Wrapped.push_back(B);
                // emplace leaves an existing entry alone, so a bar that wraps again still
                // remembers the first row it left. End is not advanced for it, which frees its
                // place for the next bar.
                WrappedBars.emplace(B, Row);
                continue;
            }
            End = Along(B) + Length(B);
        }
        // Moved after the measuring loop, so that new rows do not change positions while they are
        // being compared.
        for (TfrToolBar* B : Wrapped)
            B->DockToNewRow(Dock);
        Dock->AdjustBounds();
    }
}

// Flips the visibility of the buttons on Panel4 except OB1, which belongs to both sets. Calling it
// twice restores the first set, so SetCurrentPage checks OB2 before each call.
void TfrDesignerForm::SwapObjectButtons() {
    for (Integer I = 0; I < Panel4->GetControlCount(); ++I) {
        auto* Btn = dynamic_cast<TfrTBButton*>(Panel4->GetControl(I));
        if (!Btn || Btn == OB1) continue;
        Btn->SetVisible(!Btn->GetVisible());
        Btn->SetBounds(1000, 1000, 22, 22);
    }
    Panel4->AdjustBounds();
    if (Panel4->GetFloating() && Panel4->GetFloatWindow()) {
        Panel4->GetFloatWindow()->SetClientWidth(Panel4->GetWidth());
        Panel4->GetFloatWindow()->SetClientHeight(Panel4->GetHeight());
    }
}

// ------------------------------------------------------------ page tabs

void TfrDesignerForm::TabChange() {
    SetCurrentPage(Tab1->GetTabIndex());
}

void TfrDesignerForm::TabMouseDown(TMouseButton Button, Integer X, Integer Y) {
    if (Button == mbRight) {
        const TPoint At = Tab1->ClientToScreen(TPoint{X, Y});
        Popup2->Popup(At.x, At.y);
    } else if (Button == mbLeft) {
        // The press just arms the drag and the first move starts it, so a plain click still merely
        // changes the tab.
        TabDragArmed = true;
    }
}

void TfrDesignerForm::TabMouseMove() {
    if (!TabDragArmed) return;
    // Disarmed before BeginDrag, so that further moves do not start a second drag.
    TabDragArmed = false;
    Tab1->BeginDrag(true);
}

void TfrDesignerForm::TabMouseUp() {
    TabDragArmed = false;
}

void TfrDesignerForm::TabDrop(Integer X, Integer Y) {
    const Integer Target = Tab1->IndexOfTabAt(X, Y);
    // A drop beside the tabs names no page.
    if (Target < 0 || Target == CurrentPageIndex) return;
    // The dragged tab is taken to be that of the current page.
    MovePage(CurrentPageIndex, Target);
}

// ------------------------------------------------------------ selection

void TfrDesignerForm::ObjectFreeing(TObject* Freed) {
    if (Freed == Page) {
        // The selection was on it.
        Page = nullptr;
        SelectedCount = 0;
        AnchorObject = nullptr;
    }
    if (Freed == AnchorObject) AnchorObject = nullptr;
    SurfaceObjectFreeing(Freed);
    InspectorObjectFreeing(Freed);
}

void TfrDesignerForm::UnselectAll() {
    if (Page)
        for (TfrView* V : Page->Objects)
            V->Selected = 0;
    SelectedCount = 0;
    AnchorObject = nullptr;
}

void TfrDesignerForm::SelectAll() {
    if (!Page) return;
    for (TfrView* V : Page->Objects)
        V->Selected = 1;
    SelectedCount = static_cast<Integer>(Page->Objects.size());
}

// Repaints nothing but the status bar. Callers that need the surface redrawn do so themselves, as
// SetCurrentPage does at its end.
void TfrDesignerForm::ResetSelection() {
    UnselectAll();
    CommandStatesUpdate();
    UpdateStatus();
}

void TfrDesignerForm::DrawObjectsOnGridBitmap() {
    TBitmap* Bmp = frGridBitmap();
    if (!Page || !Bmp) return;
    // Objects settle what they compute while drawing (band alignment, sizes).
    for (TfrView* V : Page->Objects)
        V->Draw(Bmp->GetCanvas());
}

// ------------------------------------------------------------ status bar

void TfrDesignerForm::UpdateStatus() {
    StatusBar1->SetPanelText(0, LoadReportString(UnitsText + std::min<Integer>(Units, 2)));
    AnsiString Info;
    // The object is described for a selection of exactly one. With none or several the panel is
    // emptied.
    if (SelectedCount == 1 && Page) {
        for (TfrView* V : Page->Objects) {
            if (!V->Selected) continue;
            Info = V->Name;
            if (auto* Band = dynamic_cast<TfrBandView*>(V)) {
                const Byte T = Band->GetBandType();
                // The type is checked against the table before it is used as an index. A type
                // beyond its end shows the name alone.
                if (T < frBandNames.size()) Info += ": " + frBandNames[T];
            } else if (V->Memo && V->Memo->GetCount() > 0) {
                Info += ": " + V->Memo->Get(0);
            }
            break;
        }
    }
    StatusBar1->SetPanelText(2, Info);
    if (PBox1) PBox1->Invalidate();
}

void TfrDesignerForm::StatusBarMouseDown(Integer X) {
    // The double-click handler gets no position, so the press before it records whether it fell in
    // the units panel: X = 74 counts, 75 does not.
    UnitsPanelClicked = X < UnitsPanelWidth;
}

void TfrDesignerForm::StatusBarDblClick() {
    if (!UnitsPanelClicked) return;
    // Steps through the three units in a circle: 0, 1, 2 and back to 0.
    SetUnitsValue(static_cast<Byte>((Units + 1) % 3));
    UpdateStatus();
}

// ------------------------------------------------------------ tool windows

void TfrDesignerForm::UpdateToolbarMenu() {
    // From the fifth on, item and bar numbers part: Pan6 belongs to Panel5 and Pan7 to Panel6,
    // because Pan5 and Pan8 stand for the inspector and the fields window.
    const std::pair<TMenuItem*, TfrToolBar*> Bars[] = {{Pan1, Panel1}, {Pan2, Panel2}, {Pan3, Panel3},
                                                      {Pan4, Panel4}, {Pan6, Panel5}, {Pan7, Panel6}};
    for (auto [Item, Bar] : Bars)
        Item->SetChecked(Bar->GetVisibleState());
    Pan5->SetChecked(InspectorShowing());
    Pan8->SetChecked(FieldsWindow && FieldsWindow->GetVisible());
}

// Tags 5 and 7 are windows with their own show methods, and the other known tags are toolbars. An
// unknown tag does nothing.
void TfrDesignerForm::SetToolVisible(Integer Tag, bool Visible) {
    TfrToolBar* Bar = nullptr;
    switch (Tag) {
    case 0:
        Bar = Panel1;
        break;
    case 1:
        Bar = Panel2;
        break;
    case 2:
        Bar = Panel3;
        break;
    case 3:
        Bar = Panel4;
        break;
    case 4:
        Bar = Panel5;
        break;
    case 6:
        Bar = Panel6;
        break;
    case 5:
        InspectorShow(Visible);
        return;
    case 7:
        ShowFieldsWindow(Visible);
        return;
    default:
        return;
    }
    // A floating bar sits in a window of its own, so its state is changed through the bar and no
    // dock needs adjusting.
    if (Bar->GetFloating()) {
        Bar->SetVisibleState(Visible);
        return;
    }
    auto* Dock = dynamic_cast<TfrDock*>(Bar->GetParent());
    // Other bars may have taken its old place while it was hidden, so it comes back on a new row.
    if (Visible && Dock) Bar->DockToNewRow(Dock);
    Bar->SetVisible(Visible);
    if (Dock) Dock->AdjustBounds();
}

// Hiding destroys the window, and the next show builds a new one through the entry table. If the
// entry gives no window, nothing is shown.
void TfrDesignerForm::ShowFieldsWindow(bool Show) {
    if (!Show) {
        delete FieldsWindow;
        FieldsWindow = nullptr;
        return;
    }
    if (auto* Shown = dynamic_cast<TfrInsFieldsForm*>(FieldsWindow)) {
        // Already there, perhaps rolled up to its caption: it opens again.
        Shown->ShowUnrolled();
    } else if (!FieldsWindow) {
        FieldsWindow = frCallEntry(frDesignerEntries.CreateFieldsWindow, this);
        if (!FieldsWindow) return;
    }
    FieldsWindow->Show();
    // SetFocus raises an error on a window that cannot take the focus, hence the test.
    if (FieldsWindow->CanFocus()) FieldsWindow->SetFocus();
    ArrangeToolWindows();
}

// When the inspector's left or right edge falls within the width of the fields window, the two are
// stacked to fill the height of the scroll box.
void TfrDesignerForm::ArrangeToolWindows() {
    TForm* Insp = InspectorWindow();
    if (!FieldsWindow || !Insp || !Insp->GetVisible()) return;
    const Integer FL = FieldsWindow->GetLeft(), FR = FL + FieldsWindow->GetWidth();
    const Integer IL = Insp->GetLeft(), IR = IL + Insp->GetWidth();
    const bool Overlaps = (IL >= FL && IL <= FR) || (IR >= FL && IR <= FR);
    if (!Overlaps) return;
    // The scroll box's own top (its frame, not its client area), so that
    // the stack covers the box's height exactly.
    const TPoint Origin = ScrollBox1->GetParent()->ClientToScreen(TPoint{0, ScrollBox1->GetTop()});
    const Integer Top = Origin.y - 1;
    const Integer Height = ScrollBox1->GetHeight();
    const Integer FH = FieldsWindow->GetHeight();
    // With a box 600 high and a fields window of 200 the inspector gets 400. A fields window
    // taller than the box leaves it 0, not a negative height.
    Integer IH = std::max(0, Height - FH);
    // An inspector with almost no client area is rolled up to its caption, and a height of 0 keeps
    // it so.
    if (Insp->GetClientHeight() < 20) IH = 0;
    // Whichever window is higher now stays on top, so the stacking does not swap them.
    if (FieldsWindow->GetTop() < Insp->GetTop()) {
        FieldsWindow->SetBounds(FL, Top, FieldsWindow->GetWidth(), FH);
        Insp->SetBounds(IL, Top + FH, Insp->GetWidth(), IH);
    } else {
        Insp->SetBounds(IL, Top, Insp->GetWidth(), IH);
        FieldsWindow->SetBounds(FL, Top + Height - FH, FieldsWindow->GetWidth(), FH);
    }
}
