// The designer window: a designer of a prepared page, the close query,
// SelectObject, removing and moving pages with their sub-reports, the
// expression wrap, the caption and the status bar.
#include "designer-demo/DesignerDemo.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerSettings.h"
#include "report/designer/frEditorForm.h"
#include "report/designer/frInsFieldsForm.h"
#include "report/designer/frPageForm.h"

#include "ConfigHomeScope.h"
#include "DialogAnswersSupport.h"
#include "platform/vcl/VclInputSupport.h"
#include "report/engine/DialogPictureSupport.h"
#include "report/engine/ReportGlobalsSupport.h"
#include "report/engine/frBandView.h"
#include "report/engine/frComboBox.h"
#include "report/engine/frControl.h"
#include "report/engine/frDock.h"
#include "report/engine/frFontComboBox.h"
#include "report/engine/frLineView.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frView.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/HelpEntry.h"
#include "platform/vcl/MenuBar.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
#include "report/objects/frObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class DesignerWindow : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        frInitDesigner();
        Report.SetName("Report1");
        Report.Activate();
        AddPages(1);
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Asked.push_back(R.Title + "|" + R.Text);
            A = TDialogAnswer(Answer);
            return true;
        });
    }
    void TearDown() override {
        Form.reset();
        Component.reset();
        SetDialogResponder(Previous);
        frDesignerEntries = {};
        frDoneDesigner();
        ReportGlobals::TearDown();
    }
    TfrPages* Pages() { return static_cast<TfrPages*>(Report.GetPages()); }
    void AddPages(Integer N) {
        for (Integer I = 0; I < N; ++I)
            Pages()->GetPage(Pages()->Add())->CreateUniqueName();
    }
    TfrView* AddObject(Integer PageIndex, Byte Kind, const AnsiString& Name) {
        TfrView* V = CreateReportObject(Kind, "");
        V->Name = Name;
        Pages()->GetPage(PageIndex)->Objects.push_back(V);
        return V;
    }
    TfrSubReportView* AddSubReport(Integer PageIndex, const AnsiString& Name, Integer Target) {
        auto* S = static_cast<TfrSubReportView*>(AddObject(PageIndex, gtSubReport, Name));
        S->SubReportPageIndex = Target;
        return S;
    }
    TfrDesignerForm* Open(bool FirstInstance) {
        Form = std::make_unique<TfrDesignerForm>(FirstInstance);
        frDesigner = Form.get();
        Form->Show();
        Application->ProcessMessages();
        return Form.get();
    }
    TfrReport Report;
    std::unique_ptr<TfrDesignerForm> Form;
    std::unique_ptr<TfrDesigner> Component;
    std::vector<AnsiString> Asked;
    int Answer = IDNO;
    TDialogResponder Previous;
};

// With no place stored, the inspector opens at the top right corner of the
// work area, clear of the menu bar and the tool bars; a place it was left
// at is where it opens the next time.
TEST_F(DesignerWindow, TheInspectorOpensBesideTheWorkArea) {
    // The DB fields window would stack the inspector below itself.
    TfrDesignerOptions Options;
    Options.FieldsWindowVisible = false;
    frWriteDesignerOptions(Options);
    Open(true);
    Form->SetBounds(40, 30, 900, 700);
    Form.reset();
    // The designer's own place is stored now, the inspector's too: only the
    // inspector's is forgotten.
    {
        TRegIniFile Ini(ReportRegistryKey);
        Ini.EraseSection(frInspectorSection);
    }
    Open(true);
    TForm* Insp = Form->InspectorWindow();
    ASSERT_NE(Insp, nullptr);
    ASSERT_TRUE(Insp->GetVisible());
    const TPoint TopLeft = Form->ScrollBox1->ClientToScreen(TPoint{0, 0});
    const TPoint TopRight = Form->ScrollBox1->ClientToScreen(TPoint{Form->ScrollBox1->GetClientWidth(), 0});
    EXPECT_EQ(Insp->GetTop(), TopLeft.y);
    EXPECT_EQ(Insp->GetLeft() + Insp->GetWidth(), TopRight.x);
    EXPECT_GT(Insp->GetLeft(), TopLeft.x);
    EXPECT_GT(Insp->GetTop(), Form->frDock1->ClientToScreen(TPoint{0, Form->frDock1->GetHeight()}).y - 1)
        << "below the tool bars";
    Insp->SetBounds(123, 60, Insp->GetWidth(), Insp->GetHeight());
    Form.reset();
    Open(true);
    EXPECT_EQ(Form->InspectorWindow()->GetLeft(), 123);
    EXPECT_EQ(Form->InspectorWindow()->GetTop(), 60);
}

// With no place stored, the text editor opens centred over the work area,
// below the menu and the tool bars, not at the screen's top-left corner; a
// place it was left at is where it opens the next time.
TEST_F(DesignerWindow, TheTextEditorOpensOverTheWorkArea) {
    Open(true);
    Form->SetBounds(40, 30, 900, 700);
    Application->ProcessMessages();
    TfrEditorForm Editor(nullptr);
    {
        TRegIniFile Ini(ReportRegistryKey);
        Ini.EraseSection("Form\\" + Editor.ClassName());
    }
    TRect Shown{};
    TPoint MoveTo{-1, -1};
    const TDialogResponder Fixture = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkForm) return false;
        Shown = TRect{R.Form->GetLeft(), R.Form->GetTop(), R.Form->GetLeft() + R.Form->GetWidth(),
                      R.Form->GetTop() + R.Form->GetHeight()};
        if (MoveTo.x >= 0) R.Form->SetBounds(MoveTo.x, MoveTo.y, R.Form->GetWidth(), R.Form->GetHeight());
        A.Result = mrCancel;
        return true;
    });
    TfrMemoView V;
    Editor.ShowEditor(&V);
    const TPoint WorkTopLeft = Form->ScrollBox1->ClientToScreen(TPoint{0, 0});
    const Integer WorkW = Form->ScrollBox1->GetClientWidth(), WorkH = Form->ScrollBox1->GetClientHeight();
    ASSERT_GT(WorkW, Shown.Right - Shown.Left);
    ASSERT_GT(WorkH, Shown.Bottom - Shown.Top);
    EXPECT_GE(Shown.Left, WorkTopLeft.x);
    EXPECT_GE(Shown.Top, WorkTopLeft.y);
    EXPECT_LE(Shown.Right, WorkTopLeft.x + WorkW);
    EXPECT_LE(Shown.Bottom, WorkTopLeft.y + WorkH);
    EXPECT_NEAR((Shown.Left + Shown.Right) / 2, WorkTopLeft.x + WorkW / 2, 1);
    EXPECT_NEAR((Shown.Top + Shown.Bottom) / 2, WorkTopLeft.y + WorkH / 2, 1);
    EXPECT_GT(Shown.Top, Form->frDock1->ClientToScreen(TPoint{0, Form->frDock1->GetHeight()}).y - 1)
        << "below the tool bars";
    // Moved while open: it comes back there.
    MoveTo = TPoint{123, 77};
    Editor.ShowEditor(&V);
    MoveTo = TPoint{-1, -1};
    Editor.ShowEditor(&V);
    EXPECT_EQ(Shown.Left, 123);
    EXPECT_EQ(Shown.Top, 77);
    SetDialogResponder(Fixture);
}

TEST_F(DesignerWindow, ANewReportIsUntitled) {
    Open(true);
    EXPECT_EQ(Form->GetCaption(), "Designer - Untitled");
    EXPECT_EQ(Form->DocumentName, "Untitled");
    EXPECT_EQ(frDesignerClass, &TfrDesignerForm::CreateDesigner);
}

TEST_F(DesignerWindow, APreparedPageDesignerHasNoFilePageOrReportCommands) {
    for (bool WithComponent : {false, true}) {
        SCOPED_TRACE(WithComponent ? "hidden with a designer component" : "disabled without one");
        if (WithComponent) Component = std::make_unique<TfrDesigner>();
        Open(false);
        for (TControl* C :
             std::initializer_list<TControl*>{Form->FileBtn1, Form->FileBtn2, Form->FileBtn4, Form->OB3,
                                              Form->OB5, Form->PgB1, Form->PgB2, Form->PgB3, Form->PgB4}) {
            if (WithComponent)
                EXPECT_FALSE(C->GetVisible()) << C->GetName();
            else
                EXPECT_FALSE(C->GetEnabled()) << C->GetName();
        }
        for (TMenuItem* I : {Form->N23, Form->N19, Form->N39, Form->N29, Form->N41, Form->N30, Form->N43,
                             Form->N25, Form->N44, Form->N15, Form->N45, Form->N42, Form->N8})
            EXPECT_FALSE(I->GetEnabled()) << I->GetName();
        EXPECT_TRUE(Form->N20->GetEnabled() || !Form->GetModified());
        EXPECT_TRUE(Form->N17->GetEnabled());
        // Never asks to save.
        Form->SetModified(true);
        EXPECT_TRUE(Form->CloseQuery());
        EXPECT_TRUE(Asked.empty());
        Form.reset();
    }
}

TEST_F(DesignerWindow, TheFirstInstanceHasEveryCommand) {
    Open(true);
    for (TControl* C :
         std::initializer_list<TControl*>{Form->FileBtn1, Form->FileBtn2, Form->PgB1, Form->OB3})
        EXPECT_TRUE(C->GetEnabled() && C->GetVisible()) << C->GetName();
    EXPECT_FALSE(Form->FileBtn3->GetEnabled()) << "nothing to save yet";
    Form->SetModified(true);
    EXPECT_TRUE(Form->FileBtn3->GetEnabled());
    EXPECT_TRUE(Form->N20->GetEnabled());
}

// The modified flag is the report's: the window reads and writes it there,
// and each showing starts it afresh.
TEST_F(DesignerWindow, TheModifiedFlagIsTheReports) {
    Report.Modified = true;
    Open(true);
    EXPECT_FALSE(Report.Modified) << "showing clears it";
    Form->SetModified(true);
    EXPECT_TRUE(Report.Modified);
    Report.Modified = false;
    EXPECT_FALSE(Form->GetModified());
    Report.Modified = true;
    EXPECT_TRUE(Form->GetModified());
    Form->SetModified(false);
    EXPECT_FALSE(Report.Modified);
    EXPECT_FALSE(Form->FileBtn3->GetEnabled());
}

// The close query of a modified report: Yes saves and closes only when the
// save succeeded, No closes with modal result 2, Cancel stays.
TEST_F(DesignerWindow, CloseQuery) {
    struct TCase {
        const char* Name;
        int Answer;
        bool Saves;
        bool Closes;
        int ModalResult;
        int SaveCalls;
    } Cases[] = {
        {"Yes, saved", IDYES, true, true, 0, 1},
        {"Yes, save declined", IDYES, false, false, 0, 1},
        {"No", IDNO, false, true, mrCancel, 0},
        {"Cancel", IDCANCEL, false, false, 0, 0},
    };
    Component = std::make_unique<TfrDesigner>();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        int SaveCalls = 0;
        Component->OnSaveReport = [&](TfrReport*, AnsiString& Name, bool SaveAs, bool& Saved) {
            ++SaveCalls;
            EXPECT_TRUE(SaveAs) << "an untitled report is saved as";
            Name = "C:\\reports\\kept.frf";
            Saved = C.Saves;
        };
        // The window gives its document name back to the report on closing.
        Report.FileName = "";
        Open(true);
        Form->SetModified(true);
        Asked.clear();
        Answer = C.Answer;
        EXPECT_EQ(Form->CloseQuery(), C.Closes);
        ASSERT_EQ(Asked.size(), 1u);
        EXPECT_EQ(Asked[0], "Confirm|Save changes to Untitled?");
        EXPECT_EQ(Form->GetModalResult(), C.ModalResult);
        EXPECT_EQ(SaveCalls, C.SaveCalls);
        Form.reset();
    }
}

TEST_F(DesignerWindow, CloseWithoutAskingWhenUnchangedOrNotWanted) {
    Open(true);
    EXPECT_TRUE(Form->CloseQuery()) << "not modified";
    Component = std::make_unique<TfrDesigner>();
    Component->SetCloseQuery(false);
    Form->SetModified(true);
    EXPECT_TRUE(Form->CloseQuery()) << "CloseQuery off";
    EXPECT_TRUE(Asked.empty());
}

// Selecting an object by name brings the commands that need a selection,
// the inspector and the status bar along with it.
TEST_F(DesignerWindow, SelectObjectBringsTheCommandsAlong) {
    AddObject(0, gtMemo, "Memo1");
    Open(true);
    ASSERT_FALSE(Form->N11->GetEnabled()) << "Cut needs a selection";
    ASSERT_FALSE(Form->CutB->GetEnabled());
    Form->SelectObject("Memo1");
    EXPECT_TRUE(Form->N11->GetEnabled());
    EXPECT_TRUE(Form->CutB->GetEnabled());
    EXPECT_TRUE(Form->N27->GetEnabled()) << "Delete";
    EXPECT_EQ(Form->StatusBar1->GetPanel(2).Text, "Memo1");
}

// With unavailable buttons hidden, selecting an object brings its buttons
// back: every bar grows to hold what it shows, in its order, and no bar
// reaches past its dock or over another, so "?" and "Close" stay; a dock
// too short for a row gives a bar a row of its own until there is room.
TEST_F(DesignerWindow, NoButtonFallsOffABarWhenCommandsComeAndGo) {
    AddObject(0, gtMemo, "Memo1");
    Component = std::make_unique<TfrDesigner>();
    Open(true);
    const Integer OpenRows = Form->frDock1->GetHeight();
    auto Check = [&](const char* When) {
        SCOPED_TRACE(When);
        std::vector<TfrToolBar*> Bars;
        for (TfrToolBar* Bar : {Form->Panel2, Form->Panel3, Form->Panel1, Form->Panel6}) {
            ASSERT_EQ(Bar->GetParent(), Form->frDock1);
            Bars.push_back(Bar);
            EXPECT_GE(Bar->GetLeft(), 0) << Bar->GetName();
            EXPECT_LE(Bar->GetLeft() + Bar->GetWidth(), Form->frDock1->GetClientWidth()) << Bar->GetName();
            // What the bar shows lies inside it, side by side, in the order made.
            std::vector<TControl*> Shown;
            for (Integer I = 0; I < Bar->GetControlCount(); ++I)
                if (Bar->GetControl(I)->GetVisible() && Bar->GetControl(I) != Bar->GetDragBox())
                    Shown.push_back(Bar->GetControl(I));
            std::sort(Shown.begin(), Shown.end(),
                      [](TControl* A, TControl* B) { return A->GetLeft() < B->GetLeft(); });
            Integer End = Bar->GetDragBox()->GetLeft() + Bar->GetDragBox()->GetWidth();
            Integer Made = -1;
            for (TControl* C : Shown) {
                EXPECT_GE(C->GetLeft(), End) << C->GetName();
                EXPECT_LE(C->GetLeft() + C->GetWidth(), Bar->GetWidth()) << C->GetName() << " falls off";
                EXPECT_GT(C->GetComponentIndex(), Made) << C->GetName() << " out of order";
                End = C->GetLeft() + C->GetWidth();
                Made = C->GetComponentIndex();
            }
        }
        for (TfrToolBar* A : Bars)
            for (TfrToolBar* B : Bars)
                if (A != B && A->GetTop() == B->GetTop()) {
                    EXPECT_TRUE(A->GetLeft() + A->GetWidth() <= B->GetLeft() ||
                                B->GetLeft() + B->GetWidth() <= A->GetLeft())
                        << A->GetName() << " over " << B->GetName();
                }
        for (TControl* C : {static_cast<TControl*>(Form->HelpBtn), static_cast<TControl*>(Form->ExitB)}) {
            EXPECT_TRUE(C->GetVisible()) << C->GetName();
            EXPECT_EQ(C->GetParent(), Form->Panel2);
        }
    };
    Check("opened");
    ASSERT_FALSE(Form->CutB->GetVisible());
    Form->SelectObject("Memo1");
    ASSERT_TRUE(Form->CutB->GetVisible());
    ASSERT_TRUE(Form->FnB1->GetVisible());
    Check("selected");
    EXPECT_EQ(Form->frDock1->GetHeight(), OpenRows) << "the designer's size holds the rows";
    // Narrower than a row: the bars that do not fit take rows of their own,
    // and come back when the window is wide again.
    Form->SetBounds(Form->GetLeft(), Form->GetTop(), 640, Form->GetHeight());
    Application->ProcessMessages();
    Check("narrow");
    EXPECT_GT(Form->frDock1->GetHeight(), OpenRows);
    Form->SetBounds(Form->GetLeft(), Form->GetTop(), 1000, Form->GetHeight());
    Application->ProcessMessages();
    Check("wide again");
    EXPECT_EQ(Form->frDock1->GetHeight(), OpenRows);
    Form->ResetSelection();
    Check("nothing selected");
    EXPECT_FALSE(Form->CutB->GetVisible());
}

TEST_F(DesignerWindow, SelectObject) {
    AddPages(3);
    AddObject(0, gtMemo, "Memo1");
    AddObject(0, gtMemo, "Memo2");
    // "Page" followed by no number is the conversion's error; a page that
    // does not exist changes nothing.
    struct TCase {
        const char* Name;
        Integer Page;
        const char* Selected;
        bool Throws = false;
    } Cases[] = {
        {"Memo2", 0, "Memo2"}, {"Page3", 2, ""},        {"Page1", 0, ""},  {"Page9", 0, ""},
        {"Page0", 0, ""},      {"PageX", 0, "", true},  {"Page", 0, "", true}, {"page2", 0, ""},
        {"Missing", 0, ""},    {"Page-1", 0, ""},       {"Page 2", 1, ""},
    };
    Open(true);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Form->SetCurrentPage(0);
        if (C.Throws) {
            try {
                Form->SelectObject(C.Name);
                ADD_FAILURE() << "no conversion error";
            } catch (const EConvertError& E) {
                EXPECT_EQ(AnsiString(E.what()), "'" + AnsiString(C.Name).substr(4) + "' is not a valid integer value");
            }
        } else {
            EXPECT_NO_THROW(Form->SelectObject(C.Name));
        }
        EXPECT_EQ(Form->CurrentPageIndex, C.Page);
        EXPECT_EQ(Form->Tab1->GetTabIndex(), C.Page);
        AnsiString Selected;
        for (TfrView* V : Form->Page->Objects)
            if (V->Selected) Selected = V->Name;
        EXPECT_EQ(Selected, C.Selected);
        EXPECT_EQ(SelectedCount, *C.Selected ? 1 : 0);
    }
}

TEST_F(DesignerWindow, RemovingAPageTakesItsSubReportsAndRenumbersTheRest) {
    AddPages(3); // pages 0..3
    TfrPage* P2 = Pages()->GetPage(2);
    TfrPage* P3 = Pages()->GetPage(3);
    AddSubReport(0, "ToOne", 1);
    AddSubReport(0, "ToTwo", 2);
    AddSubReport(2, "ToThree", 3);
    AddSubReport(3, "AlsoToOne", 1);
    Open(true);
    Answer = IDYES;
    Form->SetCurrentPage(1);
    Form->RemovePageCommand();
    ASSERT_EQ(Pages()->GetCount(), 3);
    EXPECT_EQ(Pages()->GetPage(1), P2);
    EXPECT_EQ(Pages()->GetPage(2), P3);
    EXPECT_EQ(Form->CurrentPageIndex, 0);
    EXPECT_EQ(Pages()->GetPage(0)->FindObject("ToOne"), nullptr);
    EXPECT_EQ(P3->FindObject("AlsoToOne"), nullptr);
    auto* ToTwo = static_cast<TfrSubReportView*>(Pages()->GetPage(0)->FindObject("ToTwo"));
    auto* ToThree = static_cast<TfrSubReportView*>(P2->FindObject("ToThree"));
    ASSERT_TRUE(ToTwo && ToThree);
    EXPECT_EQ(Pages()->GetPage(ToTwo->SubReportPageIndex), P2);
    EXPECT_EQ(Pages()->GetPage(ToThree->SubReportPageIndex), P3);
    EXPECT_TRUE(Form->GetModified());
    // The tabs show the sub-reports' names.
    TStrings* Tabs = Form->Tab1->GetTabs();
    ASSERT_EQ(Tabs->GetCount(), 3);
    EXPECT_EQ(Tabs->Get(0), "Page1");
    EXPECT_EQ(Tabs->Get(1), "ToTwo");
    EXPECT_EQ(Tabs->Get(2), "ToThree");
}

TEST_F(DesignerWindow, RemovePageAsksAndKeepsTheOnlyPage) {
    AddObject(0, gtMemo, "Memo1");
    Open(true);
    Form->RemovePageCommand();
    EXPECT_TRUE(Asked.empty()) << "one page: nothing to remove";
    Form->RemovePage(0);
    EXPECT_EQ(Pages()->GetCount(), 1);
    EXPECT_TRUE(Pages()->GetPage(0)->Objects.empty());
    AddPages(1);
    Form->UpdatePageTabs();
    Answer = IDNO;
    Form->RemovePageCommand();
    EXPECT_EQ(Asked, std::vector<AnsiString>{"Confirm|Remove this page?"});
    EXPECT_EQ(Pages()->GetCount(), 2);
    Form->RemovePage(7);
    EXPECT_EQ(Pages()->GetCount(), 2);
}

// Moving a page keeps every sub-report on the page it showed.
TEST_F(DesignerWindow, MovingAPageKeepsTheSubReportTargets) {
    AddPages(4); // pages 0..4
    std::vector<TfrSubReportView*> Subs;
    for (Integer T = 1; T <= 4; ++T)
        Subs.push_back(AddSubReport(0, "Sub" + std::to_string(T), T));
    struct TCase {
        Integer From, To;
    } Cases[] = {{4, 1}, {1, 4}, {2, 3}, {3, 2}, {1, 2}};
    Open(true);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.From) + " -> " + std::to_string(C.To));
        std::vector<TfrPage*> Shown;
        for (TfrSubReportView* S : Subs)
            Shown.push_back(Pages()->GetPage(S->SubReportPageIndex));
        TfrPage* Moved = Pages()->GetPage(C.From);
        Form->SetCurrentPage(C.From);
        const TRect Target = Form->Tab1->TabRect(C.To);
        Form->TabDrop(Target.Left + 2, Target.Top + 2);
        EXPECT_EQ(Pages()->GetPage(C.To), Moved);
        EXPECT_EQ(Form->Tab1->GetTabIndex(), C.To);
        for (std::size_t I = 0; I < Subs.size(); ++I)
            EXPECT_EQ(Pages()->GetPage(Subs[I]->SubReportPageIndex), Shown[I]) << Subs[I]->Name;
        // Each page's tab is named after the sub-report showing it.
        for (TfrSubReportView* S : Subs)
            EXPECT_EQ(Form->Tab1->GetTabs()->Get(S->SubReportPageIndex), S->Name);
    }
    // A drop beside the tabs names no page.
    std::vector<TfrPage*> Before;
    for (Integer I = 0; I < Pages()->GetCount(); ++I)
        Before.push_back(Pages()->GetPage(I));
    Form->SetCurrentPage(1);
    Form->TabDrop(5000, 1);
    for (Integer I = 0; I < Pages()->GetCount(); ++I)
        EXPECT_EQ(Pages()->GetPage(I), Before[static_cast<std::size_t>(I)]);
}

// A tab pressed, dragged by the pointer and let go over another tab moves
// its page there; the drop handler is given the drag object, not the tabs.
TEST_F(DesignerWindow, ATabDraggedByThePointerMovesItsPage) {
    AddPages(2); // pages 0..2
    Open(true);
    const struct { Integer From, To; } Cases[] = {{0, 2}, {2, 1}, {1, 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.From) + " -> " + std::to_string(C.To));
        std::vector<TfrPage*> Order;
        for (Integer I = 0; I < Pages()->GetCount(); ++I)
            Order.push_back(Pages()->GetPage(I));
        TfrPage* Moved = Order[std::size_t(C.From)];
        Order.erase(Order.begin() + C.From);
        Order.insert(Order.begin() + C.To, Moved);
        auto Centre = [&](Integer Tab) {
            const TRect R = Form->Tab1->TabRect(Tab);
            return Form->Tab1->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        };
        const TPoint Start = Centre(C.From), End = Centre(C.To);
        TestMouseMove(Start.x, Start.y);
        TestMouseButton(true, true, Start.x, Start.y);
        TestPumpMessages();
        ASSERT_EQ(Form->CurrentPageIndex, C.From);
        TestMouseMove(Start.x + 3, Start.y);
        TestPumpMessages();
        TestMouseMove(End.x, End.y);
        TestPumpMessages();
        TestMouseButton(true, false, End.x, End.y);
        TestPumpMessages();
        EXPECT_EQ(GetDragObject(), nullptr);
        for (Integer I = 0; I < Pages()->GetCount(); ++I)
            EXPECT_EQ(Pages()->GetPage(I), Order[std::size_t(I)]) << I;
        EXPECT_EQ(Form->CurrentPageIndex, C.To);
        EXPECT_EQ(Form->Tab1->GetTabIndex(), C.To);
    }
    // Another control's drag is refused by the tabs.
    bool Accept = true;
    Form->Tab1->OnDragOver(Form->Tab1, Form->StatusBar1, 5, 5, dsDragEnter, Accept);
    EXPECT_FALSE(Accept);
}

TEST_F(DesignerWindow, AddPageKeepsThePageOnlyWhenItsOptionsAreConfirmed) {
    Open(true);
    for (bool Confirm : {false, true}) {
        frDesignerEntries.PageOptions = [&](TfrDesignerForm*) { return Confirm; };
        Form->AddPage();
        EXPECT_EQ(Pages()->GetCount(), Confirm ? 2 : 1);
        EXPECT_EQ(Form->CurrentPageIndex, Confirm ? 1 : 0);
        EXPECT_EQ(Form->Tab1->GetTabs()->GetCount(), Pages()->GetCount());
    }
    Form->AddDialogPage();
    EXPECT_EQ(Pages()->GetPage(2)->PageType, ptDialog);
    EXPECT_EQ(Form->CurrentPageType, 1);
    ASSERT_NE(Form->DialogWindow, nullptr);
    EXPECT_EQ(Form->SurfaceControl()->GetParent(), Form->DialogWindow);
    EXPECT_FALSE(Form->OB2->GetVisible()) << "the bar shows the dialog controls";
    EXPECT_FALSE(Form->DialogWindow->CloseQuery());
    Form->SetCurrentPage(0);
    EXPECT_EQ(Form->DialogWindow, nullptr);
    EXPECT_EQ(Form->SurfaceControl()->GetParent(), Form->ScrollBox1);
    EXPECT_TRUE(Form->OB2->GetVisible());
}

TEST(DesignerExpression, WrapsAllButOneBracketedExpression) {
    const std::pair<AnsiString, AnsiString> Cases[] = {
        {"", ""},
        {"[Name]", "[Name]"},
        {"[a] + [b]", "[[a] + [b]]"},
        {"a + b", "[a + b]"},
        {"[a", "[[a]"},
        {"a]", "[a]]"},
        {"[" + AnsiString(254, 'x') + "[b]", "[[" + AnsiString(254, 'x') + "[b]]"},
        {"[" + AnsiString(255, 'x') + "[b]", "[" + AnsiString(255, 'x') + "[b]"},
    };
    for (const auto& [In, Out] : Cases)
        EXPECT_EQ(frWrapExpression(In), Out) << In;
}

TEST_F(DesignerWindow, InsertExpressionAndFieldGoThroughTheDialogs) {
    Open(true);
    EXPECT_EQ(Form->InsertExpression(), "") << "no builder: cancelled";
    frDesignerEntries.ExpressionBuilder = [](TfrDesignerForm*, AnsiString& Text) {
        Text = "[a] + [b]";
        return true;
    };
    EXPECT_EQ(Form->InsertExpression(), "[[a] + [b]]");
    frDesignerEntries.InsertField = [](TfrDesignerForm*, AnsiString& Field) {
        Field = "Finds.Depth";
        return true;
    };
    EXPECT_EQ(Form->InsertDBField(), "[Finds.Depth]");
    frDesignerEntries.InsertField = [](TfrDesignerForm*, AnsiString& Field) {
        Field = "";
        return true;
    };
    EXPECT_EQ(Form->InsertDBField(), "");
}

TEST_F(DesignerWindow, StatusBarShowsUnitsAndTheSelectedObject) {
    TfrView* Memo = AddObject(0, gtMemo, "Memo1");
    Memo->Memo->Add("Depth [Depth]");
    Memo->Memo->Add("second line");
    auto* Band = static_cast<TfrBandView*>(AddObject(0, gtBand, "Band1"));
    Band->SetBandType(btMasterData);
    Open(true);
    EXPECT_EQ(Form->StatusBar1->GetPanelCount(), 3);
    EXPECT_EQ(Form->StatusBar1->GetPanel(0).Width, 75);
    EXPECT_EQ(Form->StatusBar1->GetPanel(1).Width, 230);
    EXPECT_EQ(Form->StatusBar1->GetPanel(2).Width, 50);
    EXPECT_EQ(Form->StatusBar1->GetPanel(0).Text, "Pixels");
    Form->SelectObject("Memo1");
    EXPECT_EQ(Form->StatusBar1->GetPanel(2).Text, "Memo1: Depth [Depth]");
    Form->SelectObject("Band1");
    EXPECT_EQ(Form->StatusBar1->GetPanel(2).Text, "Band1: " + frBandNames[btMasterData]);
    // A double-click on the units panel steps the units.
    for (const char* Units : {"MM", "Inches", "Pixels"}) {
        Form->StatusBarMouseDown(10);
        Form->StatusBarDblClick();
        EXPECT_EQ(Form->StatusBar1->GetPanel(0).Text, Units);
    }
    Form->StatusBarMouseDown(100);
    Form->StatusBarDblClick();
    EXPECT_EQ(Form->StatusBar1->GetPanel(0).Text, "Pixels");
}

TEST_F(DesignerWindow, LayoutTagsAndTexts) {
    Open(true);
    struct TCase {
        TfrSpeedButton* Button;
        Integer Tag;
        const char* Hint;
    } Cases[] = {
        {Form->FileBtn1, 40, "New report"},  {Form->PgB4, 70, "Add dialog form"},
        {Form->ExitB, 58, "Close designer"}, {Form->OB1, -1, "Select object"},
        {Form->OB6, 4, "Draw lines"},        {Form->Align10, 60, "Align bottoms"},
        {Form->FnB3, 18, "Underline"},       {Form->StB1, 0, "Line style"},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(C.Button->GetTag(), C.Tag) << C.Button->GetName();
        EXPECT_EQ(C.Button->GetHint(), C.Hint) << C.Button->GetName();
        // A side bar's buttons run along it and take its width.
        const bool Across = C.Button->GetParent() != Form->Panel4 && C.Button->GetParent() != Form->Panel5;
        EXPECT_EQ(Across ? C.Button->GetWidth() : C.Button->GetHeight(), C.Button == Form->ExitB ? 44 : 22)
            << C.Button->GetName();
    }
    EXPECT_EQ(Form->ExitB->GetCaption(), "Close");
    EXPECT_EQ(Form->Panel2->GetCaption(), "Standard");
    EXPECT_EQ(Form->N41->GetCaption(), Form->N29->GetCaption());
    EXPECT_EQ(Form->HelpMenu->GetCaption(), "?");
    EXPECT_TRUE(Form->MastMenu->GetEnabled()) << "the insert-fields tool is there";
    EXPECT_EQ(Form->MastMenu->GetItem(0)->GetCaption(), "Insert DB fields");
    EXPECT_TRUE(Form->OB1->GetDown());
}
} // namespace

namespace {

// A dialog page is designed in its own window: the window shows the page's
// bounds, caption and colour, and a move or resize of the window goes back
// into the page and marks the report modified.
TEST_F(DesignerWindow, TheDialogPageWindowAndThePageFollowEachOther) {
    Open(true);
    Form->AddDialogPage();
    TfrPage* Dialog = Form->Page;
    Dialog->Left = 40;
    Dialog->Top = 30;
    Dialog->Width = 320;
    Dialog->Height = 200;
    Dialog->Caption = "Find filter";
    Form->SetCurrentPage(1);
    ASSERT_NE(Form->DialogWindow, nullptr);
    EXPECT_EQ(Form->DialogWindow->GetCaption(), "Find filter");
    EXPECT_EQ(Form->DialogWindow->GetLeft(), 40);
    EXPECT_EQ(Form->DialogWindow->GetTop(), 30);
    EXPECT_EQ(Form->DialogWindow->GetWidth(), 320);
    EXPECT_EQ(Form->DialogWindow->GetHeight(), 200);
    Form->SetModified(false);
    Form->DialogWindow->SetBounds(60, 50, 300, 180);
    Application->ProcessMessages();
    EXPECT_EQ(Dialog->Left, 60);
    EXPECT_EQ(Dialog->Top, 50);
    EXPECT_EQ(Dialog->Width, 300);
    EXPECT_EQ(Dialog->Height, 180);
    EXPECT_TRUE(Form->GetModified());
}

// The dialog page window's keys: the clipboard keys become the designer's
// own, Ctrl+A selects all, every other key passes unchanged.
TEST(DesignerPageWindow, ClipboardKeysBecomeTheDesignersKeys) {
    struct TCase {
        Word Key;
        TShiftState Shift;
        Word MappedKey;
        TShiftState MappedShift;
        bool SelectAll;
    } Cases[] = {
        {'C', TShiftState{ssCtrl}, VK_INSERT, TShiftState{ssCtrl}, false},
        {'X', TShiftState{ssCtrl}, VK_DELETE, TShiftState{ssShift}, false},
        {'V', TShiftState{ssCtrl}, VK_INSERT, TShiftState{ssShift}, false},
        {'A', TShiftState{ssCtrl}, 'A', TShiftState{ssCtrl}, true},
        {'C', TShiftState{}, 'C', TShiftState{}, false},
        {'Z', TShiftState{ssCtrl}, 'Z', TShiftState{ssCtrl}, false},
    };
    for (const TCase& C : Cases) {
        Word Key = C.Key;
        TShiftState Shift = C.Shift;
        bool SelectAll = !C.SelectAll;
        TfrPageForm::MapKey(Key, Shift, SelectAll);
        EXPECT_EQ(Key, C.MappedKey) << char(C.Key);
        EXPECT_TRUE(Shift == C.MappedShift) << char(C.Key);
        EXPECT_EQ(SelectAll, C.SelectAll) << char(C.Key);
    }
}

// The help tool: the next click asks for the pop-up help of the control
// under it, 430 + tag on the Objects bar (tags above 4 as 5), 400 + tag
// elsewhere; the help button itself or no control asks nothing.
TEST_F(DesignerWindow, TheHelpToolShowsTheContextOfTheClickedControl) {
    Open(true);
    struct TCase {
        const char* Name;
        TControl* Control;
        Integer Context; // 0: no help asked
    } Cases[] = {
        {"OB3", Form->OB3, 432},     {"OB6", Form->OB6, 434},
        {"OB1", Form->OB1, 429},     {"FileBtn1", Form->FileBtn1, 440},
        {"ExitB", Form->ExitB, 458}, {"HelpBtn", Form->HelpBtn, 0},
        {"none", nullptr, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Form->HelpTool();
        EXPECT_TRUE(Form->HelpBtn->GetDown());
        const Integer Before = LastHelpRequest().Count;
        Form->HelpToolClick(C.Control);
        EXPECT_FALSE(Form->HelpBtn->GetDown());
        EXPECT_FALSE(Form->HelpToolArmed);
        if (!C.Context) {
            EXPECT_EQ(LastHelpRequest().Count, Before);
            continue;
        }
        EXPECT_EQ(LastHelpRequest().Count, Before + 1);
        EXPECT_EQ(LastHelpRequest().Command, HELP_CONTEXTPOPUP);
        EXPECT_EQ(LastHelpRequest().Data, C.Context);
    }
    // An add-in object's button (tag 10 and above) counts as 5.
    for (Integer I = 0; I < Form->Panel4->GetControlCount(); ++I)
        if (auto* C = Form->Panel4->GetControl(I); C->GetTag() >= 10) {
            Form->HelpTool();
            Form->HelpToolClick(C);
            EXPECT_EQ(LastHelpRequest().Data, 435) << C->GetName();
            break;
        }
}

// Help: F1, the Help menu's contents, and the help tool (its button, its
// menu item, Shift+F1) followed by a click on a control each say in one
// message that the library's help file cannot be shown, whether a file of
// that name is there or not; the help tool's click on its own button asks
// nothing. The designer window takes the library's help file itself.
TEST_F(DesignerWindow, EveryHelpRoadSaysNoHelpCanBeShown) {
    Application->SetHelpFile("");
    Open(true);
    // The "?" menu: contents by F1, the help tool by Shift+F1, then the about box.
    ASSERT_EQ(Form->HelpMenu->GetCount(), 4);
    EXPECT_EQ(Form->HelpMenu->GetItem(0), Form->N22);
    EXPECT_EQ(Form->HelpMenu->GetItem(1), Form->N35);
    EXPECT_EQ(Form->HelpMenu->GetItem(2)->GetCaption(), "-");
    EXPECT_EQ(Form->HelpMenu->GetItem(3), Form->N34);
    EXPECT_EQ(ShortCutToText(Form->N22->GetShortCut()), "F1");
    EXPECT_EQ(ShortCutToText(Form->N35->GetShortCut()), "Shift+F1");
    const AnsiString NoHelp = "Help|Cannot show the help file DEvuvi.hlp: there is no help viewer.";
    const auto Key = [&](bool Shift) {
        if (Shift) TestKey(VK_SHIFT, true);
        TestPumpMessages();
        Form->Perform(WM_KEYDOWN, VK_F1, 0);
        if (Shift) TestKey(VK_SHIFT, false);
        TestPumpMessages();
    };
    const struct {
        const char* Name;
        std::function<void()> Ask;
        TControl* Clicked; // the help tool's next click; none for contents
        size_t Messages;
    } Cases[] = {
        {"F1", [&] { Key(false); }, nullptr, 1},
        {"Help contents", [&] { Form->N22->Click(); }, nullptr, 1},
        {"Help tool item", [&] { Form->N35->Click(); }, Form->FileBtn1, 1},
        {"Help tool button", [&] { Form->HelpBtn->Click(); }, Form->OB2, 1},
        {"Shift+F1", [&] { Key(true); }, Form->ExitB, 1},
        {"Help tool on itself", [&] { Form->HelpTool(); }, Form->HelpBtn, 0},
    };
    // A file of the help file's name, where help would look for it first.
    const AnsiString Home = GetCurrentDir();
    const AnsiString Here = AnsiString(::testing::TempDir()) + "designer-help-" + std::to_string(::getpid());
    ForceDirectories(Here);
    ASSERT_TRUE(SetCurrentDir(Here));
    ScopeGuard Back([&] {
        DeleteFile(Here + "/DEvuvi.hlp");
        SetCurrentDir(Home);
        RemoveDir(Here);
        Application->SetHelpFile("");
    });
    for (bool Present : {false, true}) {
        if (Present) {
            TFileStream F(Here + "/DEvuvi.hlp", fmCreate);
            F.WriteBuffer("?", 1);
        }
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Present ? ", a file of that name there" : ""));
            Asked.clear();
            C.Ask();
            if (C.Clicked) {
                EXPECT_TRUE(Form->HelpToolArmed);
                EXPECT_TRUE(Asked.empty()) << "nothing asked before the click";
                Form->HelpToolClick(C.Clicked);
            }
            EXPECT_FALSE(Form->HelpToolArmed);
            EXPECT_EQ(Asked, std::vector<AnsiString>(C.Messages, NoHelp));
            // Contents ask the help system's finder; the tool a control's pop-up.
            if (C.Messages) {
                EXPECT_EQ(LastHelpRequest().Command, C.Clicked ? HELP_CONTEXTPOPUP : HELP_FINDER);
            }
        }
    }
}

// The help tool, by its button or its menu item, shows the help cursor and
// holds the mouse; the next mouse-down on the window, wherever it falls,
// gives both back, lets the button up and asks for the pop-up help of the
// control under the point.
TEST_F(DesignerWindow, TheHelpToolHoldsTheMouseUntilTheNextMouseDown) {
    Open(true);
    const struct {
        const char* Name;
        std::function<void()> Arm;
    } Roads[] = {
        {"button", [&] { Form->HelpBtn->Click(); }},
        {"menu item", [&] { Form->N35->Click(); }},
    };
    const struct {
        const char* Name;
        TControl* Under;
        UINT Button;
        Integer Context; // 0: nothing asked
    } Clicks[] = {
        {"OB3", Form->OB3, WM_LBUTTONDOWN, 432},
        {"FileBtn2", Form->FileBtn2, WM_RBUTTONDOWN, 441},
        {"C2, on the Text bar's own panel", Form->C2, WM_LBUTTONDOWN, 407},
        {"HelpBtn", Form->HelpBtn, WM_LBUTTONDOWN, 0},
    };
    for (const auto& R : Roads)
        for (const auto& K : Clicks) {
            SCOPED_TRACE(std::string(R.Name) + ", then " + K.Name);
            Screen->SetCursor(crDefault);
            R.Arm();
            EXPECT_TRUE(Form->HelpBtn->GetDown());
            EXPECT_EQ(Screen->GetCursor(), crHelp);
            EXPECT_EQ(GetCapture(), Form->GetHandle());
            const Integer Before = LastHelpRequest().Count;
            const TPoint At = Form->ScreenToClient(
                K.Under->ClientToScreen(TPoint{K.Under->GetWidth() / 2, K.Under->GetHeight() / 2}));
            Form->Perform(K.Button, 0, MAKELPARAM(At.x, At.y));
            EXPECT_FALSE(Form->HelpToolArmed);
            EXPECT_FALSE(Form->HelpBtn->GetDown());
            EXPECT_EQ(Screen->GetCursor(), crDefault);
            EXPECT_NE(GetCapture(), Form->GetHandle());
            if (!K.Context) {
                EXPECT_EQ(LastHelpRequest().Count, Before);
                continue;
            }
            EXPECT_EQ(LastHelpRequest().Count, Before + 1);
            EXPECT_EQ(LastHelpRequest().Command, HELP_CONTEXTPOPUP);
            EXPECT_EQ(LastHelpRequest().Data, K.Context);
        }
}

// Owner-drawn menu items: caption + 31 wide plus the widest shortcut + 15,
// 19 high, a separator 10 high; the widest item of a menu is kept by name.
TEST_F(DesignerWindow, OwnerDrawnMenuItemsAreMeasuredByTheirWidestItem) {
    Open(true);
    TBitmap Bmp;
    Bmp.SetSize(10, 10);
    TCanvas* C = Bmp.GetCanvas();
    Form->WidestItem = Form->WidestShortCut = 0;
    Integer W = 0, H = 0;
    Form->MeasureMenuItem(Form->N20, C, W, H); // Save, Ctrl+S
    const Integer Save = C->TextWidth("Save") + 31,
                  Key = C->TextWidth(ShortCutToText(Form->N20->GetShortCut())) + 15;
    EXPECT_EQ(H, 19);
    EXPECT_EQ(W, Save + Key);
    EXPECT_EQ(Form->MenuWidths->GetValue("FileMenu"), IntToStr(Save));
    Form->MeasureMenuItem(Form->N17, C, W, H); // Save as..., no shortcut
    const Integer SaveAs = C->TextWidth("Save as...") + 31;
    EXPECT_EQ(W, std::max(Save, SaveAs) + Key);
    EXPECT_EQ(Form->MenuWidths->GetValue("FileMenu"), IntToStr(std::max(Save, SaveAs)));
    TMenuItem* Separator = Form->FileMenu->GetItem(4);
    ASSERT_EQ(Separator->GetCaption(), "-");
    Form->MeasureMenuItem(Separator, C, W, H);
    EXPECT_EQ(H, 10);
}

// The Toolbars menu shows what is visible, and choosing an item shows or
// hides that bar.
TEST_F(DesignerWindow, TheToolbarsMenuShowsAndHidesTheBars) {
    Open(true);
    const std::pair<TMenuItem*, TfrToolBar*> Bars[] = {
        {Form->Pan1, Form->Panel1}, {Form->Pan2, Form->Panel2}, {Form->Pan3, Form->Panel3},
        {Form->Pan4, Form->Panel4}, {Form->Pan6, Form->Panel5}, {Form->Pan7, Form->Panel6}};
    for (auto [Item, Bar] : Bars) {
        SCOPED_TRACE(Item->GetName());
        Form->UpdateToolbarMenu();
        EXPECT_TRUE(Item->GetChecked());
        Item->Click();
        EXPECT_FALSE(Bar->GetVisible());
        Form->UpdateToolbarMenu();
        EXPECT_FALSE(Item->GetChecked());
        Item->Click();
        EXPECT_TRUE(Bar->GetVisible());
    }
}

// A press on an object tool with Shift keeps the tool after an insertion;
// a press without Shift lets it go back to the select tool.
TEST_F(DesignerWindow, ShiftOnAnObjectToolKeepsItAfterInserting) {
    Open(true);
    // The inspector stays above the designer it belongs to: out of the
    // Objects bar's way, so that the presses reach the tools.
    if (TForm* Inspector = Form->InspectorWindow())
        Inspector->SetBounds(Form->GetLeft() + Form->GetWidth() + 10, 120, 200, 400);
    auto Press = [&](TControl* Button, bool Shift) {
        const TPoint P = Button->ClientToScreen(TPoint{5, 5});
        if (Shift) TestKey(VK_SHIFT, true);
        TestMouseButton(true, true, P.X, P.Y);
        TestMouseButton(true, false, P.X, P.Y);
        if (Shift) TestKey(VK_SHIFT, false);
        TestPumpMessages();
    };
    for (TfrSpeedButton* Button : {Form->OB2, Form->OB3, Form->OB4, Form->OB6}) {
        SCOPED_TRACE(Button->GetName());
        Press(Button, true);
        EXPECT_TRUE(Button->GetDown());
        EXPECT_TRUE(KeepInsertTool);
        Press(Button, false);
        EXPECT_FALSE(KeepInsertTool);
    }
}

// Showing takes the document from the report (a prepared page's designer
// edits no file) and tells the program; closing gives the name back.
TEST_F(DesignerWindow, ShowingTakesTheReportsFileAndClosingGivesItBack) {
    Component = std::make_unique<TfrDesigner>();
    std::vector<TObject*> Shown;
    Component->OnShow = [&](TObject* Sender) { Shown.push_back(Sender); };
    Report.FileName = "/reports/finds.frf";
    Open(false);
    EXPECT_EQ(Form->GetCaption(), "Designer - Untitled");
    Form.reset();
    Report.FileName = "/reports/finds.frf";
    Open(true);
    EXPECT_EQ(Form->GetCaption(), "Designer - finds.frf");
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1], Form.get());
    Form->SetDocumentName("/reports/beach.frf");
    Form.reset();
    EXPECT_EQ(Report.FileName, "/reports/beach.frf");
}

} // namespace

TEST_F(DesignerWindow, ADialogPageLeavesNothingToScrollInTheScrollBox) {
    Open(true);
    const Integer ReportRange = Form->ScrollBox1->GetVertRange();
    ASSERT_GT(ReportRange, 0);
    Form->AddDialogPage();
    EXPECT_EQ(Form->ScrollBox1->GetVertRange(), 0);
    EXPECT_EQ(Form->ScrollBox1->GetHorzRange(), 0);
    Form->SetCurrentPage(0);
    EXPECT_EQ(Form->ScrollBox1->GetVertRange(), ReportRange);
}

TEST_F(DesignerWindow, RegisteredToolsFollowTheInsertFieldsToolInTheirOrder) {
    Integer Clicked = 0;
    const TNotifyEvent First = [&](TObject*) { Clicked += 1; };
    const TNotifyEvent Second = [&](TObject*) { Clicked += 10; };
    RegisterTool("Count sweeps", nullptr, First);
    RegisterTool("Merge finds", nullptr, Second);
    Open(true);
    UnregisterTool("Count sweeps");
    UnregisterTool("Merge finds");
    ASSERT_EQ(Form->MastMenu->GetCount(), 3);
    EXPECT_EQ(Form->MastMenu->GetItem(1)->GetCaption(), "Count sweeps");
    EXPECT_EQ(Form->MastMenu->GetItem(2)->GetCaption(), "Merge finds");
    Form->MastMenu->GetItem(2)->Click();
    EXPECT_EQ(Clicked, 10);
    // Each tool also has its button on the extra-tools bar.
    Integer Buttons = 0;
    for (Integer I = 0; I < Form->Panel6->GetControlCount(); ++I)
        if (Form->Panel6->GetControl(I)->GetTag() == 36) ++Buttons;
    EXPECT_EQ(Buttons, 3);
    EXPECT_EQ(frToolsCount(), 0);
}

TEST_F(DesignerWindow, TheMainMenuIsTheWindowsMenuBarAboveTheDocks) {
    Open(true);
    TMenuBar* Bar = Form->GetMenuBar();
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(Form->GetMenu(), Form->MainMenu1);
    ASSERT_EQ(Bar->ItemCount(), 4);
    EXPECT_EQ(Bar->Item(0), Form->FileMenu);
    EXPECT_EQ(Bar->Item(3), Form->HelpMenu);
    EXPECT_EQ(Bar->GetTop(), 0);
    // The bevel under the bar, then the docks.
    EXPECT_EQ(Form->Bevel1->GetTop(), Bar->GetHeight());
    EXPECT_EQ(Form->frDock1->GetTop(), Bar->GetHeight() + Form->Bevel1->GetHeight());
}

namespace {

// The window's form: maximised, keys previewed, hints on; the hidden
// pictures, the line-style buttons, the position box over the status bar,
// the tabs; every button of the Text and Rectangle bars with its tag and
// how it stays down (a toggle, or one of a radio group).
TEST_F(DesignerWindow, TheFormsControlsAsDesigned) {
    {
        TfrDesignerForm Fresh(true);
        EXPECT_EQ(Fresh.GetWindowState(), wsMaximized);
        EXPECT_TRUE(Fresh.GetKeyPreview());
        EXPECT_TRUE(Fresh.GetShowHint());
    }
    frNewObjectDefaults.FontName = "Old face";
    frNewObjectDefaults.FontSize = 33;
    Open(true);
    // New text takes the font combo's first font, or Arial when it lists
    // that, at size 10.
    ASSERT_GT(Form->C2->GetItems()->GetCount(), 0);
    EXPECT_EQ(frNewObjectDefaults.FontName, Form->C2->GetItems()->IndexOf("Arial") >= 0
                                                ? AnsiString("Arial")
                                                : Form->C2->GetItems()->Get(0));
    EXPECT_EQ(frNewObjectDefaults.FontSize, 10);
    // The surface's menu is the object menu, opened by the designer alone,
    // as the tabs' menu is; the main menu keeps its hot keys and separators
    // as made, and is drawn by the window.
    EXPECT_EQ(Form->SurfaceControl()->GetPopupMenu(), Form->Popup1);
    EXPECT_TRUE(Form->SurfaceControl()->GetShowHint());
    EXPECT_FALSE(Form->Popup1->GetAutoPopup());
    EXPECT_FALSE(Form->Popup2->GetAutoPopup());
    EXPECT_EQ(Form->MainMenu1->GetAutoHotkeys(), maManual);
    EXPECT_EQ(Form->MainMenu1->GetAutoLineReduction(), maManual);
    EXPECT_TRUE(Form->MainMenu1->GetOwnerDraw());
    EXPECT_FALSE(Form->Image1->GetVisible());
    EXPECT_EQ(Form->Image1->GetWidth(), 96);
    EXPECT_EQ(Form->Image1->GetHeight(), 16);
    EXPECT_FALSE(Form->Image2->GetVisible());
    EXPECT_EQ(Form->Image2->GetWidth(), 16);
    EXPECT_EQ(Form->Image2->GetHeight(), 16);
    EXPECT_EQ(Form->Image1->GetParent(), Form->ScrollBox1);
    EXPECT_EQ(Form->ScrollBox1->GetParent(), Form->Tab1);
    EXPECT_TRUE(Form->Tab1->GetMultiLine());
    EXPECT_FALSE(Form->Tab1->GetTabStop());
    Integer Top = -1;
    Integer Tag = 25;
    for (TfrSpeedButton* B : {Form->frSpeedButton1, Form->frSpeedButton2, Form->frSpeedButton3, Form->frSpeedButton4,
                              Form->frSpeedButton5, Form->frSpeedButton6}) {
        SCOPED_TRACE(B->GetName());
        EXPECT_EQ(B->GetParent(), Form->LinePanel);
        EXPECT_EQ(B->GetWidth(), 90);
        EXPECT_EQ(B->GetHeight(), 17);
        EXPECT_EQ(B->GetTag(), Tag++);
        EXPECT_GE(B->GetTop(), Top) << "stacked";
        Top = B->GetTop() + B->GetHeight();
    }
    EXPECT_EQ(Form->PBox1->GetWidth(), 226);
    EXPECT_EQ(Form->PBox1->GetHeight(), 15);
    EXPECT_TRUE(Form->Panel7->GetVisible());
    EXPECT_EQ(Form->Panel7->GetTop(), Form->StatusBar1->GetTop() + 3);
    // Group: 0 a plain button, -1 a toggle, n radio group n.
    const struct {
        TfrSpeedButton* Button;
        Integer Tag, Group;
    } Cases[] = {
        {Form->FnB1, 9, -1},  {Form->FnB2, 10, -1}, {Form->FnB3, 18, -1}, {Form->ClB2, 17, 0},
        {Form->HlB1, 59, 0},  {Form->AlB1, 11, 4},  {Form->AlB3, 13, 4},  {Form->AlB2, 12, 4},
        {Form->AlB8, 22, 4},  {Form->AlB6, 15, 6},  {Form->AlB5, 15, 6},  {Form->AlB7, 15, 6},
        {Form->AlB4, 14, -1}, {Form->FrB1, 1, -1},  {Form->FrB2, 2, -1},  {Form->FrB3, 3, -1},
        {Form->FrB4, 4, -1},  {Form->FrB5, 20, 0},  {Form->FrB6, 21, 0},  {Form->ClB1, 5, 0},
        {Form->ClB3, 19, 0},  {Form->StB1, 0, 0},   {Form->GB1, 55, -1},  {Form->GB2, 56, -1},
        {Form->GB3, 57, 0},   {Form->HelpBtn, 0, -1}, {Form->OB2, 0, 1},  {Form->OB5, 3, 1},
    };
    std::vector<Integer> Toggles;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Button->GetName());
        EXPECT_EQ(C.Button->GetTag(), C.Tag);
        // A side bar's buttons take its width along it.
        EXPECT_EQ(C.Button->GetParent() == Form->Panel4 ? C.Button->GetHeight() : C.Button->GetWidth(), 22);
        if (C.Group > 0) {
            EXPECT_EQ(C.Button->GetGroupIndex(), C.Group);
        } else if (C.Group < 0) {
            EXPECT_GT(C.Button->GetGroupIndex(), 0);
            EXPECT_TRUE(C.Button->GetAllowAllUp());
            EXPECT_EQ(std::count(Toggles.begin(), Toggles.end(), C.Button->GetGroupIndex()), 0) << "a group of its own";
            Toggles.push_back(C.Button->GetGroupIndex());
        } else {
            EXPECT_EQ(C.Button->GetGroupIndex(), 0);
        }
    }
    EXPECT_EQ(Form->C2->GetWidth(), 163);
    EXPECT_EQ(Form->C2->GetTag(), 7);
    EXPECT_EQ(Form->C3->GetWidth(), 45);
    EXPECT_EQ(Form->C3->GetTag(), 8);
    EXPECT_EQ(Form->C4->GetWidth(), 38);
    EXPECT_EQ(Form->C4->GetTag(), 6);
    // The line-drawing cursor is the pencil.
    ASSERT_NE(Screen, nullptr);
    EXPECT_NE(Screen->GetCursors(11), Screen->GetCursors(crDefault));
}

// The wheel scrolls the page 8 pixels at a notch.
TEST_F(DesignerWindow, TheWheelScrollsThePageEightPixels) {
    Open(true);
    ASSERT_GT(Form->ScrollBox1->GetVertRange(), 40);
    Form->ScrollBox1->SetVertPosition(16);
    bool Handled = false;
    Form->ScrollBox1->OnMouseWheelDown(Form->ScrollBox1, {}, TPoint{0, 0}, Handled);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(Form->ScrollBox1->GetVertPosition(), 24);
    Form->ScrollBox1->OnMouseWheelUp(Form->ScrollBox1, {}, TPoint{0, 0}, Handled);
    Form->ScrollBox1->OnMouseWheelUp(Form->ScrollBox1, {}, TPoint{0, 0}, Handled);
    EXPECT_EQ(Form->ScrollBox1->GetVertPosition(), 8);
}

// Each registered add-in object has its button on the Objects bar: tag 10
// and its index, radio group 1, flat, 22 x 22, never greyed; a hint that
// is a number is the library's text of that number; a dialog control's
// button shows only while a dialog page is edited, the others only while a
// report page is.
TEST_F(DesignerWindow, AddInObjectsHaveTheirButtonsOnTheObjectsBar) {
    RegisterReportObject(TfrLineView::ClassRef(), nullptr, "55209");
    RegisterReportObject(TfrControl::ClassRef(), nullptr, "Dialog control");
    Integer LineAt = -1, ControlAt = -1;
    for (Integer I = 0; I < frAddInCount(); ++I) {
        if (frAddIn(I).ClassRef == TfrLineView::ClassRef()) LineAt = I;
        if (frAddIn(I).ClassRef == TfrControl::ClassRef()) ControlAt = I;
    }
    Open(true);
    UnregisterReportObject(TfrLineView::ClassRef());
    UnregisterReportObject(TfrControl::ClassRef());
    ASSERT_GE(LineAt, 0);
    ASSERT_GE(ControlAt, 0);
    TfrSpeedButton *Line = nullptr, *Control = nullptr;
    for (Integer I = 0; I < Form->Panel4->GetControlCount(); ++I)
        if (auto* B = dynamic_cast<TfrSpeedButton*>(Form->Panel4->GetControl(I))) {
            if (B->GetTag() == 10 + LineAt) Line = B;
            if (B->GetTag() == 10 + ControlAt) Control = B;
        }
    ASSERT_NE(Line, nullptr);
    ASSERT_NE(Control, nullptr);
    EXPECT_EQ(Line->GetHint(), "Untitled");
    EXPECT_EQ(Control->GetHint(), "Dialog control");
    for (TfrSpeedButton* B : {Line, Control}) {
        EXPECT_EQ(B->GetGroupIndex(), 1);
        EXPECT_TRUE(B->GetFlat());
        EXPECT_FALSE(B->GetGrayedInactive());
        EXPECT_EQ(B->GetHeight(), 22); // the side bar gives its width
    }
    EXPECT_TRUE(Line->GetVisible());
    EXPECT_FALSE(Control->GetVisible());
    Form->AddDialogPage();
    EXPECT_FALSE(Line->GetVisible());
    EXPECT_TRUE(Control->GetVisible());
    EXPECT_TRUE(Form->OB1->GetVisible());
    Form->SetCurrentPage(0);
    EXPECT_TRUE(Line->GetVisible());
    EXPECT_FALSE(Control->GetVisible());
}

// The DB fields window asked for again while it is rolled up to its
// caption opens again; asked away it goes.
TEST_F(DesignerWindow, TheFieldsWindowAskedForAgainUnrolls) {
    Open(true);
    Form->ShowFieldsWindow(true);
    auto* W = dynamic_cast<TfrInsFieldsForm*>(Form->FieldsWindow);
    ASSERT_NE(W, nullptr);
    EXPECT_TRUE(W->GetVisible());
    W->ToggleRollUp();
    ASSERT_TRUE(W->RolledUp());
    Form->ShowFieldsWindow(true);
    EXPECT_EQ(Form->FieldsWindow, W) << "the same window";
    EXPECT_FALSE(W->RolledUp());
    Form->ShowFieldsWindow(false);
    EXPECT_EQ(Form->FieldsWindow, nullptr);
}

// The DB fields window and the inspector over one another share the work
// area's height: the fields window keeps its height at the top when it
// was above, at the bottom otherwise; the inspector takes the rest. Apart,
// neither moves.
TEST_F(DesignerWindow, ToolWindowsOverOneAnotherShareTheWorkAreasHeight) {
    Open(true);
    Form->ShowFieldsWindow(true);
    TForm* Fields = Form->FieldsWindow;
    TForm* Insp = Form->InspectorWindow();
    ASSERT_NE(Fields, nullptr);
    ASSERT_NE(Insp, nullptr);
    ASSERT_TRUE(Insp->GetVisible());
    const Integer Top = Form->ScrollBox1->GetParent()->ClientToScreen(TPoint{0, Form->ScrollBox1->GetTop()}).y - 1;
    const Integer Height = Form->ScrollBox1->GetHeight();
    ASSERT_GT(Height, 300);
    const struct {
        const char* What;
        Integer FieldsLeft, FieldsTop;
        bool Stacked, FieldsFirst;
    } Cases[] = {
        {"fields above", 420, 100, true, true},  // the inspector's left edge within
        {"fields below", 600, 900, true, false}, // its right edge within
        {"apart", 100, 100, false, false},
        {"the inspector wider on both sides", 520, 100, false, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Insp->SetBounds(500, 300, 200, 300);
        Fields->SetBounds(C.FieldsLeft, C.FieldsTop, 150, 150);
        Form->ArrangeToolWindows();
        EXPECT_EQ(Insp->GetLeft(), 500);
        EXPECT_EQ(Fields->GetLeft(), C.FieldsLeft);
        EXPECT_EQ(Fields->GetHeight(), 150);
        if (!C.Stacked) {
            EXPECT_EQ(Insp->GetTop(), 300);
            EXPECT_EQ(Fields->GetTop(), C.FieldsTop);
            continue;
        }
        EXPECT_EQ(Insp->GetHeight(), Height - 150);
        EXPECT_EQ(Fields->GetTop(), C.FieldsFirst ? Top : Top + Height - 150);
        EXPECT_EQ(Insp->GetTop(), C.FieldsFirst ? Top + 150 : Top);
    }
}

} // namespace

namespace {

// Every caption and hint the window takes from the library's texts, by
// component and text number.
TEST_F(DesignerWindow, LocalisedCaptionsAndHints) {
    enum TWhat { kCaption, kHint, kMenu };
    const struct {
        const char* Name;
        Integer Text;
        TWhat What;
    } Cases[] = {
        {"Panel1", 53081, kCaption},
{"Panel2", 53082, kCaption},
{"Panel3", 53083, kCaption},
{"Panel4", 53084, kCaption},
{"Panel5", 53085, kCaption},
{"Panel6", 53086, kCaption},
{"ExitB", 53105, kCaption},
{"FileBtn1", 53087, kHint},
{"FileBtn2", 53088, kHint},
{"FileBtn3", 53089, kHint},
{"FileBtn4", 53090, kHint},
{"CutB", 53091, kHint},
{"CopyB", 53092, kHint},
{"PstB", 53093, kHint},
{"UndoB", 53094, kHint},
{"RedoB", 53095, kHint},
{"ZB1", 53096, kHint},
{"ZB2", 53097, kHint},
{"SelAllB", 53098, kHint},
{"PgB1", 53099, kHint},
{"PgB2", 53100, kHint},
{"PgB3", 53101, kHint},
{"PgB4", 53193, kHint},
{"GB1", 53102, kHint},
{"GB2", 53103, kHint},
{"GB3", 53104, kHint},
{"HelpBtn", 53032, kHint},
{"ExitB", 53106, kHint},
{"AlB1", 53107, kHint},
{"AlB2", 53108, kHint},
{"AlB3", 53109, kHint},
{"AlB4", 53110, kHint},
{"AlB5", 53111, kHint},
{"AlB6", 53112, kHint},
{"AlB7", 53113, kHint},
{"AlB8", 53114, kHint},
{"FnB1", 53115, kHint},
{"FnB2", 53116, kHint},
{"FnB3", 53117, kHint},
{"ClB2", 53118, kHint},
{"HlB1", 53119, kHint},
{"C3", 53120, kHint},
{"C2", 53121, kHint},
{"FrB1", 53122, kHint},
{"FrB2", 53123, kHint},
{"FrB3", 53124, kHint},
{"FrB4", 53125, kHint},
{"FrB5", 53126, kHint},
{"FrB6", 53127, kHint},
{"ClB1", 53128, kHint},
{"ClB3", 53129, kHint},
{"C4", 53130, kHint},
{"OB1", 53132, kHint},
{"OB2", 53133, kHint},
{"OB3", 53134, kHint},
{"OB4", 53135, kHint},
{"OB5", 53136, kHint},
{"OB6", 53137, kHint},
{"Align1", 53138, kHint},
{"Align2", 53139, kHint},
{"Align3", 53140, kHint},
{"Align4", 53141, kHint},
{"Align5", 53142, kHint},
{"Align6", 53143, kHint},
{"Align7", 53144, kHint},
{"Align8", 53145, kHint},
{"Align9", 53146, kHint},
{"Align10", 53147, kHint},
{"StB1", 53191, kHint},
{"N2", 53148, kMenu},
{"N1", 53149, kMenu},
{"N3", 53150, kMenu},
{"N5", 53151, kMenu},
{"N16", 53152, kMenu},
{"N6", 53153, kMenu},
{"FileMenu", 53154, kMenu},
{"N23", 53155, kMenu},
{"N19", 53156, kMenu},
{"N20", 53157, kMenu},
{"N42", 53158, kMenu},
{"N8", 53159, kMenu},
{"N25", 53160, kMenu},
{"N39", 53161, kMenu},
{"N10", 53162, kMenu},
{"EditMenu", 53163, kMenu},
{"N46", 53164, kMenu},
{"N48", 53165, kMenu},
{"N11", 53166, kMenu},
{"N12", 53167, kMenu},
{"N13", 53168, kMenu},
{"N27", 53169, kMenu},
{"N28", 53170, kMenu},
{"N36", 53171, kMenu},
{"N29", 53172, kMenu},
{"N30", 53173, kMenu},
{"N32", 53174, kMenu},
{"N33", 53175, kMenu},
{"ToolMenu", 53176, kMenu},
{"N37", 53177, kMenu},
{"MastMenu", 53178, kMenu},
{"N14", 53179, kMenu},
{"Pan1", 53180, kMenu},
{"Pan2", 53181, kMenu},
{"Pan3", 53182, kMenu},
{"Pan4", 53183, kMenu},
{"Pan5", 53184, kMenu},
{"Pan6", 53185, kMenu},
{"Pan7", 53186, kMenu},
{"Pan8", 53450, kMenu},
{"N34", 53187, kMenu},
{"N17", 53188, kMenu},
{"N22", 53189, kMenu},
{"N35", 53190, kMenu},
{"N15", 53192, kMenu},
    };
    Open(true);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TComponent* Component = Form->FindComponent(C.Name);
        ASSERT_NE(Component, nullptr);
        const AnsiString Text = LoadReportString(C.Text);
        EXPECT_FALSE(Text.empty()) << C.Text;
        if (C.What == kMenu)
            EXPECT_EQ(dynamic_cast<TMenuItem*>(Component)->GetCaption(), Text) << C.Text;
        else if (C.What == kHint)
            EXPECT_EQ(dynamic_cast<TControl*>(Component)->GetHint(), Text) << C.Text;
        else
            EXPECT_EQ(dynamic_cast<TControl*>(Component)->GetCaption(), Text) << C.Text;
    }
    // The page tabs' menu repeats the page commands' captions.
    const std::pair<TMenuItem*, TMenuItem*> Copies[] = {
        {Form->N41, Form->N29}, {Form->N43, Form->N30}, {Form->N44, Form->N25}, {Form->N45, Form->N15}};
    for (auto [Copy, Item] : Copies) EXPECT_EQ(Copy->GetCaption(), Item->GetCaption()) << Copy->GetName();
}

} // namespace

namespace {

// Owner-drawn menu items: the menu's colours, or the highlight's when
// selected; a disabled item not selected embossed in the button colours;
// an item with a button shows the button's picture in the 16 x 16 box one
// pixel from the left; a separator an etched line 4 pixels down.
TEST_F(DesignerWindow, OwnerDrawnMenuItemsAreDrawnInTheMenusColours) {
    Open(true);
    TBitmap Bmp;
    Bmp.SetPixelFormat(pf24bit);
    Bmp.SetSize(240, 19);
    TCanvas* C = Bmp.GetCanvas();
    C->GetFont()->Assign(Form->GetFont());
    const TRect R{0, 0, 240, 19};
    auto Count = [&](TColor Color, Integer Left = 0, Integer Right = 240) {
        const TColor Want = ColorToRGB(Color);
        Integer N = 0;
        for (Integer Y = 0; Y < 19; ++Y)
            for (Integer X = Left; X < Right; ++X) N += C->GetPixel(X, Y) == Want;
        return N;
    };
    Form->N23->SetEnabled(true);
    Form->DrawMenuItem(Form->N23, C, R, false);
    EXPECT_EQ(C->GetPixel(230, 1), (ColorToRGB(clMenu)));
    EXPECT_GT(Count(clMenuText, 21), 10) << "the caption";
    // The New button's picture: ink in the glyph box that is not the menu's.
    const Integer Box = 16 * 16 - Count(clMenu, 1, 17) + Count(clMenu, 17, 17);
    EXPECT_GT(Box, 10);
    Form->DrawMenuItem(Form->N23, C, R, true);
    EXPECT_EQ(C->GetPixel(230, 1), (ColorToRGB(clHighlight)));
    EXPECT_GT(Count(clHighlightText, 21), 10);
    Form->N23->SetEnabled(false);
    Form->DrawMenuItem(Form->N23, C, R, false);
    EXPECT_GT(Count(clBtnHighlight, 21), 0) << "embossed: the highlight shows beside the shadow";
    EXPECT_GT(Count(clBtnShadow, 21), 10);
    EXPECT_EQ(Count(clMenuText, 21), 0);
    TMenuItem* Separator = Form->FileMenu->GetItem(4);
    Form->DrawMenuItem(Separator, C, R, false);
    EXPECT_EQ(C->GetPixel(100, 4), (ColorToRGB(clBtnShadow)));
    EXPECT_EQ(C->GetPixel(100, 12), (ColorToRGB(clMenu)));
}

// The surface's menu shows the pictures of the buttons that do what its
// fixed items do, also after an object added its own items; a checked item
// shows the check mark instead.
TEST_F(DesignerWindow, TheSurfaceMenusItemsShowTheirButtonsPictures) {
    Open(true);
    TBitmap Bmp;
    Bmp.SetPixelFormat(pf24bit);
    Bmp.SetSize(240, 19);
    TCanvas* C = Bmp.GetCanvas();
    const TRect R{0, 0, 240, 19};
    // Pixels of the glyph box that are not the menu's colour.
    auto Ink = [&](TMenuItem* Item) {
        Item->SetEnabled(true);
        Form->DrawMenuItem(Item, C, R, false);
        const TColor Menu = ColorToRGB(clMenu);
        Integer N = 0;
        for (Integer Y = 1; Y < 18; ++Y)
            for (Integer X = 1; X < 17; ++X)
                N += C->GetPixel(X, Y) != Menu;
        return N;
    };
    AddObject(0, gtMemo, "Memo1")->Selected = 1;
    SelectedCount = 1;
    for (bool Prepared : {false, true}) {
        if (Prepared) Form->PrepareObjectMenu();
        for (TMenuItem* Item : {Form->N2, Form->N1, Form->N3, Form->N16}) {
            SCOPED_TRACE(Item->GetName() + (Prepared ? " after the object's items" : ""));
            EXPECT_GT(Ink(Item), 10);
        }
    }
    EXPECT_EQ(Ink(Form->N5), 0) << "Delete has no button";
    Form->N5->SetChecked(true);
    EXPECT_GT(Ink(Form->N5), 0) << "the check mark";
    Form->N5->SetChecked(false);
}

// Close and Exit end the window's modal run with OK; a window shown
// without one, or of another form style, is closed instead.
TEST_F(DesignerWindow, CloseAndExitEndTheRunWithOk) {
    Form = std::make_unique<TfrDesignerForm>(true);
    frDesigner = Form.get();
    for (bool Exit : {false, true}) {
        SCOPED_TRACE(Exit ? "Exit" : "Close");
        PlayInDialog<TfrDesignerForm>(Form.get(), [Exit](TfrDesignerForm* F) {
            if (Exit)
                F->N10->Click();
            else
                F->ExitB->Click();
        });
        EXPECT_EQ(Form->ShowModal(), mrOk);
    }
    for (TFormStyle Style : {fsNormal, fsStayOnTop})
        for (bool Exit : {false, true}) {
            SCOPED_TRACE(std::string(Style == fsNormal ? "normal, " : "stay on top, ") +
                         (Exit ? "Exit" : "Close"));
            Form->SetFormStyle(Style);
            Form->Show();
            Application->ProcessMessages();
            ASSERT_TRUE(Form->GetVisible());
            Form->SetModalResult(mrNone);
            if (Exit)
                Form->N10->Click();
            else
                Form->ExitB->Click();
            Application->ProcessMessages();
            EXPECT_EQ(Form->GetModalResult(), mrNone);
            EXPECT_FALSE(Form->GetVisible());
        }
}

// A right click on the page tabs opens their menu at the pointer; its
// items do what the page commands of the Edit and File menus do.
TEST_F(DesignerWindow, ThePageTabsMenuOpensAtThePointerWithThePageCommands) {
    Open(true);
    std::vector<std::pair<TPopupMenu*, TPoint>> Opened;
    TPopupMenuRunner Before = SetPopupMenuRunner([&](TPopupMenu* Menu, TPoint At) -> TMenuItem* {
        Opened.emplace_back(Menu, At);
        return nullptr;
    });
    ScopeGuard Restore([&] { SetPopupMenuRunner(std::move(Before)); });
    Form->TabMouseDown(mbRight, 5, 6);
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0].first, Form->Popup2);
    EXPECT_EQ(Opened[0].second, Form->Tab1->ClientToScreen(TPoint{5, 6}));
    EXPECT_FALSE(Form->TabDragArmed) << "only the left button arms a drag";

    Integer Options = 0;
    frDesignerEntries.PageOptions = [&](TfrDesignerForm*) { return ++Options, false; };
    Form->N44->Click();
    EXPECT_EQ(Options, 1);
    Form->N41->Click(); // its options are cancelled: no page added
    EXPECT_EQ(Options, 2);
    EXPECT_EQ(Pages()->GetCount(), 1);
    Form->N45->Click();
    ASSERT_EQ(Pages()->GetCount(), 2);
    EXPECT_EQ(Pages()->GetPage(1)->PageType, ptDialog);
    Answer = IDYES;
    Form->N43->Click();
    EXPECT_EQ(Pages()->GetCount(), 1);
}

// The bold, italic and underline buttons show the library's pictures of
// those names.
TEST_F(DesignerWindow, TheStyleButtonsShowTheLibrarysPictures) {
    Open(true);
    const std::pair<TfrSpeedButton*, const char*> Buttons[] = {
        {Form->FnB1, "FR_BOLD"}, {Form->FnB2, "FR_ITALIC"}, {Form->FnB3, "FR_UNDRLINE"}};
    for (auto [Button, Name] : Buttons) {
        SCOPED_TRACE(Name);
        TBitmap Library;
        Library.SetHandle(GetReportLocale()->LoadBitmap(Name));
        ASSERT_FALSE(Library.GetEmpty());
        TBitmap* Glyph = Button->GetGlyph();
        ASSERT_NE(Glyph, nullptr);
        ASSERT_FALSE(Glyph->GetEmpty());
        EXPECT_EQ(Glyph->GetWidth(), Library.GetWidth());
        EXPECT_EQ(Glyph->GetHeight(), Library.GetHeight());
    }
}

// Deleting a sub-report object gives its page tab the page's own caption.
TEST_F(DesignerWindow, DeletingASubReportRenamesItsPagesTab) {
    AddPages(1);
    TfrSubReportView* Sub = AddSubReport(0, "SubReport1", 1);
    Open(true);
    ASSERT_EQ(Form->Tab1->GetTabs()->Get(1), "SubReport1");
    Sub->Selected = 1;
    SelectedCount = 1;
    Form->DeleteCommand();
    EXPECT_EQ(Form->Tab1->GetTabs()->Get(1), "Page2");
}

// A resize scrolls the work area back to its start.
TEST_F(DesignerWindow, AResizeScrollsBackToTheStart) {
    Open(true);
    Form->SetWindowState(wsNormal);
    Form->SetBounds(10, 10, 800, 500);
    Application->ProcessMessages();
    ASSERT_GT(Form->ScrollBox1->GetVertRange(), 40);
    Form->ScrollBox1->SetVertPosition(24);
    ASSERT_EQ(Form->ScrollBox1->GetVertPosition(), 24);
    Form->SetBounds(10, 10, 820, 520);
    Application->ProcessMessages();
    EXPECT_EQ(Form->ScrollBox1->GetVertPosition(), 0);
}

} // namespace

// The designer demo registers the add-in objects the program registers: a
// button for each on the Objects bar, and a report holding a shape reads
// it as a shape, with no word of a missing class.
namespace {
class DesignerDemoTest : public ::testing::Test {
protected:
    // The demo's window keeps its settings in the user's store: here in an
    // empty folder of the test's own.
    TConfigHomeScope ConfigHome{"keldro-demo"};
};
} // namespace

TEST_F(DesignerDemoTest, RegistersTheProgramsAddInObjects) {
    std::vector<AnsiString> Boxes;
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Boxes.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    ScopeGuard Restore([Previous] { SetDialogResponder(Previous); });
    {
        TDesignerDemo Demo;
        ASSERT_TRUE(frReportObjectsInitialized());
        std::vector<AnsiString> Classes;
        for (Integer I = 0; I < frAddInCount(); ++I)
            if (frAddIn(I).ClassRef) Classes.push_back(frAddIn(I).ClassRef->ClassName());
        EXPECT_NE(std::find(Classes.begin(), Classes.end(), "TfrShapeView"), Classes.end());
        Integer Buttons = 0;
        for (Integer I = 0; I < Demo.Window->Panel4->GetControlCount(); ++I)
            if (auto* B = dynamic_cast<TfrSpeedButton*>(Demo.Window->Panel4->GetControl(I));
                B && B->GetTag() >= 10)
                ++Buttons;
        EXPECT_EQ(Buttons, frAddInCount());

        auto* Pages = static_cast<TfrPages*>(Demo.Report->GetPages());
        TfrView* Shape = CreateReportObject(gtAddIn, "TfrShapeView");
        ASSERT_NE(Shape, nullptr);
        Shape->Name = "Shape1";
        Pages->GetPage(1)->Objects.push_back(Shape);
        TMemoryStream Stream;
        Demo.Report->SaveToStream(&Stream);
        Stream.SetPosition(0);
        Demo.Report->LoadFromStream(&Stream);
        EXPECT_EQ(Demo.Report->ErrorText, "");
        TfrView* Read = Pages->GetPage(1)->FindObject("Shape1");
        ASSERT_NE(Read, nullptr);
        EXPECT_EQ(Read->ClassName(), "TfrShapeView");
        EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    }
    EXPECT_FALSE(frReportObjectsInitialized()) << "the demo unregisters what it registered";
}

// The demo's Close button and File > Exit close its window, first asking
// to save a modified report as the window's own close does: Cancel keeps
// the window open, No closes without writing, Yes writes the report (the
// sample has no file yet: through Save as) and closes.
TEST_F(DesignerDemoTest, CloseAndExitCloseTheWindowAskingToSave) {
    // The demo runs within the program's application object.
    InitApplication();
    ScopeGuard Done([] { DoneApplication(); });
    const std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("keldro-demo-close-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    ScopeGuard Remove([Dir] { std::filesystem::remove_all(Dir); });
    const std::string File = (Dir / "sample.frf").string();
    struct Case {
        const char* What;
        bool Exit; // File > Exit, else the Close button
        bool Modified;
        int Answer;
        bool Closes, Written;
    };
    const Case Cases[] = {
        {"Close, nothing changed", false, false, IDCANCEL, true, false},
        {"Exit, nothing changed", true, false, IDCANCEL, true, false},
        {"Close, Cancel", false, true, IDCANCEL, false, false},
        {"Exit, Cancel", true, true, IDCANCEL, false, false},
        {"Close, No", false, true, IDNO, true, false},
        {"Exit, No", true, true, IDNO, true, false},
        {"Close, Yes", false, true, IDYES, true, true},
        {"Exit, Yes", true, true, IDYES, true, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        std::filesystem::remove(File);
        std::vector<AnsiString> Shown;
        const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            switch (R.Kind) {
            case dkMessageBox:
                Shown.push_back(R.Title + "|" + R.Text);
                A = TDialogAnswer(C.Answer);
                return true;
            case dkSaveFile:
                Shown.push_back("save as");
                A = TDialogAnswer(IDOK, File.c_str(), 1);
                return true;
            default:
                return false;
            }
        });
        ScopeGuard Restore([Previous] { SetDialogResponder(Previous); });
        TDesignerDemo Demo;
        bool Closed = false;
        Demo.Window->OnClose = [&](TObject*, TCloseAction&) { Closed = true; };
        Application->ProcessMessages();
        Demo.Window->SetModified(C.Modified);
        if (C.Exit)
            Demo.Window->N10->Click();
        else
            Demo.Window->ExitB->Click();
        Application->ProcessMessages();
        std::vector<AnsiString> Expected;
        if (C.Modified) Expected.push_back("Confirm|Save changes to Untitled?");
        if (C.Written) Expected.push_back("save as");
        EXPECT_EQ(Shown, Expected);
        EXPECT_EQ(Closed, C.Closes);
        EXPECT_EQ(Demo.Window->GetVisible(), !C.Closes);
        ASSERT_EQ(std::filesystem::exists(File), C.Written);
        if (C.Written) {
            std::ifstream In(File, std::ios::binary);
            const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            EXPECT_NE(Bytes.find("Finds of the season"), std::string::npos);
            EXPECT_FALSE(Demo.Window->GetModified());
        }
    }
}
