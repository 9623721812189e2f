#include "ui/foundation/cxPageControl.h"

#include "ControlTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxPCPainters.h"
#include "ui/foundation/cxPCTabs.h"

#include <functional>
#include <vector>

namespace {

struct TcxPageControlTest : TControlTest {
    void SetUp() override {
        TControlTest::SetUp();
        PC = new TcxPageControl(Form);
        PC->SetParent(Form);
        PC->SetBounds(0, 0, 300, 200);
        PC->SetStyle(cxPCTabsStyle);
        PC->SetTabWidth(60);
        for (int I = 0; I < 3; ++I) {
            auto* S = new TcxTabSheet(Form);
            S->SetCaption("Page" + std::to_string(I));
            S->SetPageControl(PC);
            Sheets.push_back(S);
        }
        PC->OnChange = [this](TObject*) { ++Changes; };
        PC->OnPageChanging = [this](TObject*, TcxTabSheet* P, bool& A) {
            Asked.push_back(P);
            A = Allow;
        };
        Pump();
    }
    TcxPageControl* PC = nullptr;
    std::vector<TcxTabSheet*> Sheets;
    std::vector<TcxTabSheet*> Asked;
    int Changes = 0;
    bool Allow = true;
};

TEST_F(TcxPageControlTest, FirstPageActiveOnly) {
    EXPECT_EQ(PC->GetActivePage(), Sheets[0]);
    EXPECT_EQ(PC->GetTabIndex(), 0);
    EXPECT_TRUE(Sheets[0]->GetVisible());
    EXPECT_FALSE(Sheets[1]->GetVisible());
    EXPECT_EQ(PC->GetTabs()->GetCount(), 3);
    EXPECT_EQ(PC->GetTabs()->Get(2), "Page2");
}

TEST_F(TcxPageControlTest, ActivePageIndexTable) {
    struct Case {
        int Index;
        int ExpectedPage; // -1: none
        int ExpectedTab;
    };
    const Case Cases[] = {{2, 2, 2}, {-1, -1, -1}, {3, -1, -1}, {1, 1, 1}, {0, 0, 0}};
    for (const Case& K : Cases) {
        PC->SetActivePageIndex(K.Index);
        EXPECT_EQ(PC->GetActivePage(), K.ExpectedPage < 0 ? nullptr : Sheets[K.ExpectedPage]) << K.Index;
        EXPECT_EQ(PC->GetTabIndex(), K.ExpectedTab) << K.Index;
        for (int I = 0; I < 3; ++I)
            EXPECT_EQ(Sheets[I]->GetVisible(), I == K.ExpectedPage) << K.Index << " " << I;
    }
}

TEST_F(TcxPageControlTest, ForeignSheetIgnored) {
    auto* Other = new TcxPageControl(Form);
    Other->SetParent(Form);
    auto* S = new TcxTabSheet(Form);
    S->SetPageControl(Other);
    PC->SetActivePage(S);
    EXPECT_EQ(PC->GetActivePage(), Sheets[0]);
    EXPECT_EQ(Changes, 0);
}

TEST_F(TcxPageControlTest, HiddenTabPageActiveWithoutTab) {
    Sheets[1]->SetTabVisible(false);
    PC->SetActivePage(Sheets[1]);
    EXPECT_EQ(PC->GetActivePage(), Sheets[1]);
    EXPECT_EQ(PC->GetTabIndex(), -1);
    EXPECT_TRUE(Sheets[1]->GetVisible());
    // The active page's tab shown and hidden again: the tab follows.
    Sheets[1]->SetTabVisible(true);
    EXPECT_EQ(PC->GetTabIndex(), 1);
    Sheets[1]->SetTabVisible(false);
    EXPECT_EQ(PC->GetTabIndex(), -1);
    EXPECT_EQ(PC->GetActivePage(), Sheets[1]) << "the page stays";
}

TEST_F(TcxPageControlTest, ChangingVetoForClickAndCode) {
    Allow = false;
    PC->SetActivePage(Sheets[2]);
    EXPECT_EQ(PC->GetActivePage(), Sheets[0]);
    const TRect R = PC->GetTabNormalRect(1);
    Click(PC, R.Left + 5, R.Top + 5);
    EXPECT_EQ(PC->GetActivePage(), Sheets[0]);
    EXPECT_EQ(PC->GetTabIndex(), 0);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Asked, (std::vector<TcxTabSheet*>{Sheets[2], Sheets[1]}));
    Allow = true;
    Click(PC, R.Left + 5, R.Top + 5);
    EXPECT_EQ(PC->GetActivePage(), Sheets[1]);
    EXPECT_EQ(Changes, 1);
    PC->SetActivePage(Sheets[2]);
    EXPECT_EQ(PC->GetTabIndex(), 2);
    EXPECT_EQ(Changes, 2);
}

TEST_F(TcxPageControlTest, FreeingActivePage) {
    PC->SetActivePage(Sheets[1]);
    delete Sheets[1];
    EXPECT_EQ(PC->GetActivePage(), Sheets[2]);
    EXPECT_EQ(PC->GetTabIndex(), 1);
    EXPECT_EQ(PC->GetPageCount(), 2);
    Sheets[0]->SetTabVisible(false);
    delete Sheets[2];
    EXPECT_EQ(PC->GetActivePage(), nullptr);
    EXPECT_EQ(PC->GetTabIndex(), -1);
}

TEST_F(TcxPageControlTest, HideTabs) {
    const TRect WithTabs = PC->GetPageArea();
    PC->SetHideTabs(true);
    Pump();
    const TRect R = PC->GetPageArea();
    // Only the page frame: two pixels in from every edge.
    EXPECT_EQ(R.Left, 2);
    EXPECT_EQ(R.Top, 2);
    EXPECT_EQ(R.Right, 298);
    EXPECT_EQ(R.Bottom, 198);
    EXPECT_LT(R.Top, WithTabs.Top);
    EXPECT_EQ(Sheets[0]->GetBoundsRect(), R);
    // The strip is not hit.
    Click(PC, 70, 8);
    EXPECT_EQ(PC->GetActivePage(), Sheets[0]);
    PC->SetActivePageIndex(2);
    EXPECT_EQ(PC->GetActivePage(), Sheets[2]);
    PC->SetHideTabs(false);
    Pump();
    EXPECT_EQ(PC->GetPageArea(), WithTabs);
}

TEST_F(TcxPageControlTest, PageIndexErrorAndMove) {
    try {
        Sheets[0]->SetPageIndex(3);
        ADD_FAILURE();
    } catch (const EListError& E) {
        EXPECT_EQ(E.GetMessage(), "3 is an invalid PageIndex value.  PageIndex must be between 0 and 2");
    }
    Sheets[0]->SetPageIndex(2);
    EXPECT_EQ(PC->GetPage(2), Sheets[0]);
    EXPECT_EQ(PC->GetTabs()->Get(2), "Page0");
    EXPECT_EQ(PC->GetTabIndex(), 2);
}

TEST_F(TcxPageControlTest, CaptionFollowsSheet) {
    Sheets[1]->SetCaption("A&&B");
    EXPECT_EQ(PC->GetTabs()->GetTab(1)->GetDisplayCaption(), "A&B");
    Sheets[1]->SetEnabled(false);
    EXPECT_FALSE(PC->GetTabs()->GetTab(1)->GetEnabled());
}

TEST_F(TcxPageControlTest, FindNextPageWraps) {
    Sheets[1]->SetTabVisible(false);
    EXPECT_EQ(PC->FindNextPage(Sheets[0], true, true), Sheets[2]);
    EXPECT_EQ(PC->FindNextPage(Sheets[2], true, true), Sheets[0]);
    EXPECT_EQ(PC->FindNextPage(Sheets[0], false, false), Sheets[2]);
    EXPECT_EQ(PC->FindNextPage(nullptr, false, true), Sheets[2]);
}

} // namespace

namespace {

// A form whose page control's OnChange is bound by name in the stream.
class TPagesForm : public TForm {
    K_CLASS(TPagesForm, TForm)
public:
    explicit TPagesForm(TComponent* AOwner = nullptr) : TForm(AOwner) {}
    static void Published(TPublisher& P) { P.Method("PagesChanged", &TPagesForm::PagesChanged); }
    void PagesChanged(TObject*) { ++Changes; }
    int Changes = 0;
};

std::string StreamOf(TComponent* C) {
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, C);
    return std::string(static_cast<const char*>(Stream.GetMemory()), static_cast<size_t>(Stream.GetSize()));
}

struct TcxPageControlStreamTest : TControlTest {
    // A form with a page control of three pages, the middle one active.
    TPagesForm* MakeForm(TcxPCStyleID Style) {
        auto* Root = new TPagesForm(nullptr);
        Root->SetName("PagesForm");
        auto* PC = new TcxPageControl(Root);
        PC->SetName("Pages");
        PC->SetParent(Root);
        PC->SetBounds(0, 0, 300, 200);
        PC->SetStyle(Style);
        PC->SetTabWidth(60);
        for (int I = 0; I < 3; ++I) {
            auto* S = new TcxTabSheet(Root);
            S->SetName("Sheet" + std::to_string(I));
            S->SetCaption("Page" + std::to_string(I));
            S->SetPageControl(PC);
        }
        PC->SetActivePageIndex(1);
        PC->OnChange = TNotifyEvent(Root, &TPagesForm::PagesChanged);
        return Root;
    }
};

// The page area is stored with the control: right and top always, left and
// bottom only when not zero.
TEST_F(TcxPageControlStreamTest, TheClientRectangleIsStored) {
    struct Case {
        TcxPCStyleID Style;
        bool Left;
    };
    for (const Case K : {Case{cxPCTabsStyle, true}, Case{cxPCButtonsStyle, false}}) {
        TPagesForm* Root = MakeForm(K.Style);
        auto* PC = static_cast<TcxPageControl*>(Root->FindComponent("Pages"));
        const TRect Page = PC->GetPageArea();
        ASSERT_EQ(Page.Left != 0, K.Left) << K.Style;
        const std::string Bytes = StreamOf(Root);
        EXPECT_NE(Bytes.find("ClientRectRight"), std::string::npos) << K.Style;
        EXPECT_NE(Bytes.find("ClientRectTop"), std::string::npos) << K.Style;
        EXPECT_NE(Bytes.find("ClientRectBottom"), std::string::npos) << K.Style;
        EXPECT_EQ(Bytes.find("ClientRectLeft") != std::string::npos, K.Left) << K.Style;
        // The sheets' places are the page control's business.
        EXPECT_EQ(Bytes.find("PageIndex"), std::string::npos);
        Root->Free();
    }
}

// Read back, the pages keep their order, captions and the active page, and
// OnChange is bound but not fired while loading; afterwards it fires once
// per change.
TEST_F(TcxPageControlStreamTest, AStreamedPageControlLoadsWithoutEvents) {
    TMemoryStream Stream;
    {
        TPagesForm* Root = MakeForm(cxPCTabsStyle);
        WriteComponentToStream(&Stream, Root);
        Root->Free();
    }
    Stream.SetPosition(0);
    auto* Root = new TPagesForm(nullptr);
    ReadComponentFromStream(&Stream, Root);
    auto* PC = dynamic_cast<TcxPageControl*>(Root->FindComponent("Pages"));
    ASSERT_NE(PC, nullptr);
    EXPECT_EQ(Root->Changes, 0);
    ASSERT_EQ(PC->GetPageCount(), 3);
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(PC->GetPage(I)->GetName(), "Sheet" + std::to_string(I));
        EXPECT_EQ(PC->GetTabs()->Get(I), "Page" + std::to_string(I));
    }
    EXPECT_EQ(PC->GetActivePage(), Root->FindComponent("Sheet1"));
    EXPECT_EQ(PC->GetTabIndex(), 1);
    EXPECT_EQ(PC->GetStyle(), cxPCTabsStyle);
    EXPECT_EQ(PC->GetTabWidth(), 60);
    EXPECT_FALSE(PC->GetPage(0)->GetVisible());
    EXPECT_TRUE(PC->GetPage(1)->GetVisible());
    PC->SetActivePageIndex(2);
    EXPECT_EQ(Root->Changes, 1);
    Root->Free();
}

} // namespace

namespace {

// A dock site gives every docked control a page of its own, named after a
// docked form and following its text and visibility; undocking frees the
// page and moves on to the next one.
TEST_F(TcxPageControlTest, DockedControlsGetPagesOfTheirOwn) {
    PC->SetDockSite(true);
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 50, 50);
    ASSERT_TRUE(Panel->ManualDock(PC));
    ASSERT_EQ(PC->GetPageCount(), 4);
    TcxTabSheet* Page = PC->GetPage(3);
    EXPECT_EQ(Panel->GetParent(), Page);
    EXPECT_EQ(Panel->GetAlign(), alClient);
    EXPECT_EQ(PC->GetActivePage(), Page) << "a visible client's page is shown";
    EXPECT_EQ(PC->GetPageFromDockClient(Panel), Page);
    EXPECT_EQ(Page->GetCaption(), "");
    // Docked again into the same control, it stays on its one sheet.
    PC->SetActivePageIndex(0);
    ASSERT_TRUE(Panel->ManualDock(PC));
    ASSERT_EQ(PC->GetPageCount(), 4) << "no second sheet";
    EXPECT_EQ(PC->GetPage(3), Page);
    EXPECT_EQ(Panel->GetParent(), Page);
    EXPECT_EQ(PC->GetPageFromDockClient(Panel), Page);
    EXPECT_EQ(PC->GetActivePage(), Page) << "a visible client's page is shown again";
    ASSERT_TRUE(Panel->ManualDock(nullptr));
    EXPECT_EQ(PC->GetPageCount(), 3);
    EXPECT_EQ(Panel->GetAlign(), alNone);
    EXPECT_EQ(PC->GetActivePage(), Sheets[0]) << "the next page, wrapping";

    auto* Tool = new TForm(nullptr);
    Tool->SetCaption("Tools");
    ASSERT_TRUE(Tool->ManualDock(PC));
    ASSERT_EQ(PC->GetPageCount(), 4);
    Page = PC->GetPage(3);
    EXPECT_EQ(Page->GetCaption(), "Tools");
    EXPECT_FALSE(Page->GetTabVisible()) << "the form was hidden";
    EXPECT_EQ(PC->GetActivePage(), Sheets[0]);
    Tool->SetCaption("Line one\r\nLine two");
    EXPECT_EQ(Page->GetCaption(), "Line one");
    Tool->SetVisible(true);
    EXPECT_TRUE(Page->GetTabVisible());
    ASSERT_TRUE(Tool->ManualDock(nullptr));
    EXPECT_EQ(PC->GetPageCount(), 3);
    Tool->Free();
}

} // namespace

namespace {

// A press on a docked client's tab selects it and starts dragging the
// client; a double click on the tab floats the client.
TEST_F(TcxPageControlTest, ADockedClientsTabDragsOrFloatsIt) {
    PC->SetDockSite(true);
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 50, 50);
    ASSERT_TRUE(Panel->ManualDock(PC));
    PC->SetActivePageIndex(0);
    Pump();
    const TRect Tab = PC->GetTabNormalRect(3);
    Press(PC, Tab.Left + 5, Tab.Top + 5);
    EXPECT_EQ(PC->GetActivePage(), PC->GetPage(3));
    EXPECT_TRUE(Panel->Dragging());
    Release(PC, Tab.Left + 5, Tab.Top + 5);
    Pump();
    EXPECT_FALSE(Panel->Dragging());
    // An ordinary page's tab drags nothing.
    const TRect First = PC->GetTabNormalRect(0);
    Press(PC, First.Left + 5, First.Top + 5);
    EXPECT_FALSE(PC->Dragging());
    Release(PC, First.Left + 5, First.Top + 5);
    const TPoint P = At(PC, Tab.Left + 5, Tab.Top + 5);
    TestMouseButton(0, true, P.X, P.Y);
    TestMouseButton(0, false, P.X, P.Y);
    TestMouseButton(0, true, P.X, P.Y);
    TestMouseButton(0, false, P.X, P.Y);
    Pump();
    EXPECT_EQ(PC->GetPageCount(), 3) << "the double click floats the panel";
    EXPECT_EQ(Panel->GetHostDockSite(), nullptr);
    delete Panel;
}

} // namespace

namespace {

// A client that has a sheet here already is refused as a dock drag goes
// over the control, so dragging it from its tab and dropping it back on the
// control leaves it on its one sheet; another control is accepted, asks
// OnDockOver and is to dock into the control's window rectangle.
TEST_F(TcxPageControlTest, AClientWithASheetHereIsRefusedWhenDraggedOverAgain) {
    PC->SetDockSite(true);
    int Asked = 0;
    PC->OnDockOver = [&](TObject*, TDragDockObject*, int, int, TDragState, bool&) { ++Asked; };
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 50, 50);
    Panel->SetDragKind(dkDock);
    auto* Other = new TPanel(Form);
    Other->SetParent(Form);
    Other->SetBounds(320, 0, 50, 50);
    ASSERT_TRUE(Panel->ManualDock(PC));
    ASSERT_EQ(PC->GetPageCount(), 4);
    struct TCase {
        const char* Name;
        TPanel* Client;
        bool Accepted;
        int Asked;
    };
    const TCase Cases[] = {{"the docked panel", Panel, false, 0}, {"another panel", Other, true, 1}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Asked = 0;
        TDragDockObject Drag(K.Client);
        bool Accept = !K.Accepted;
        PC->DockOver(&Drag, 100, 100, dsDragMove, Accept);
        EXPECT_EQ(Accept, K.Accepted);
        EXPECT_EQ(Asked, K.Asked);
        if (K.Accepted) {
            TRect Window{};
            GetWindowRect(PC->GetHandle(), &Window);
            EXPECT_EQ(Drag.GetDockRect(), Window) << "it docks into the control's whole window";
        }
    }
    // Dragged from its tab and dropped on its own page.
    PC->SetActivePageIndex(0);
    Pump();
    const TRect Tab = PC->GetTabNormalRect(3);
    Press(PC, Tab.Left + 5, Tab.Top + 5);
    ASSERT_TRUE(Panel->Dragging());
    MoveTo(PC, 100, 100);
    MoveTo(PC, 120, 110);
    Release(PC, 120, 110);
    Pump();
    EXPECT_FALSE(Panel->Dragging());
    EXPECT_EQ(PC->GetPageCount(), 4) << "no second sheet";
    EXPECT_EQ(PC->GetPageFromDockClient(Panel), PC->GetPage(3));
    EXPECT_EQ(Panel->GetParent(), PC->GetPage(3));
}

} // namespace

namespace {

// The focus follows a page change: from a control on the old page to the
// first control of the new page, or to the page control when the new page
// cannot take it; a focus outside the old page stays where it is.
TEST_F(TcxPageControlTest, TheFocusFollowsIntoTheNewPage) {
    auto* Outside = new TEdit(Form);
    Outside->SetParent(Form);
    Outside->SetBounds(0, 250, 80, 20);
    std::vector<TEdit*> Edits;
    for (TcxTabSheet* S : Sheets) {
        auto* E = new TEdit(Form);
        E->SetParent(S);
        E->SetBounds(5, 5, 80, 20);
        Edits.push_back(E);
    }
    Sheets[2]->SetEnabled(false);
    Pump();
    struct Case {
        const char* Name;
        TWinControl* Focused;
        Integer Page;
        TWinControl* Expected;
    };
    const Case Cases[] = {{"into an enabled page", Edits[0], 1, Edits[1]},
                          {"into a disabled page", Edits[1], 2, PC},
                          {"from outside the pages", Outside, 1, Outside}};
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        PC->SetActivePageIndex(K.Page == 1 ? 0 : 1);
        Pump();
        K.Focused->SetFocus();
        Pump();
        ASSERT_EQ(Form->GetActiveControl(), K.Focused);
        PC->SetActivePageIndex(K.Page);
        Pump();
        EXPECT_EQ(PC->GetActivePage(), Sheets[static_cast<size_t>(K.Page)]);
        EXPECT_EQ(Form->GetActiveControl(), K.Expected);
    }
}

} // namespace

namespace {

// Ctrl+Tab turns the pages while the focus is on a control of a page: the
// dialog key is taken and answered; with the focus elsewhere it is left.
TEST_F(TcxPageControlTest, CtrlTabFromInsideAPageTurnsThePage) {
    auto* Inside = new TEdit(Form);
    Inside->SetParent(Sheets[0]);
    auto* Outside = new TEdit(Form);
    Outside->SetParent(Form);
    Outside->SetBounds(0, 250, 80, 20);
    Pump();
    struct Case {
        const char* Name;
        TWinControl* Focused;
        LRESULT Answer;
        Integer PageAfter;
    };
    const Case Cases[] = {{"focus inside", Inside, 1, 1}, {"focus outside", Outside, 0, 0}};
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        PC->SetActivePageIndex(0);
        Pump();
        K.Focused->SetFocus();
        Pump();
        TestKey(VK_CONTROL, true);
        Pump();
        const LRESULT Answer = PC->Perform(CM_DIALOGKEY, VK_TAB, 0);
        TestKey(VK_CONTROL, false);
        Pump();
        EXPECT_EQ(Answer, K.Answer);
        EXPECT_EQ(PC->GetActivePageIndex(), K.PageAfter);
    }
}

} // namespace

namespace {

// An error raised while a page is shown or hidden goes where the program
// sends its errors: its own handler when it has one, a message box when it
// has none, nowhere for a silent abort; the page is changed all the same.
TEST_F(TcxPageControlTest, AnErrorInAPagesShowOrHideGoesToTheApplicationsHandler) {
    std::vector<AnsiString> Handled, Boxes;
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkMessageBox) return false;
        Boxes.push_back(R.Text);
        A.Result = IDOK;
        return true;
    });
    ScopeGuard Restore([&] {
        SetDialogResponder(Previous);
        Application->OnException = nullptr;
    });
    struct TCase {
        const char* Name;
        bool InOnShow, Abort, ProgramHandler;
        std::vector<AnsiString> Handled, Boxes;
    };
    const TCase Cases[] = {
        {"OnShow, the program's handler", true, false, true, {"The page failed"}, {}},
        {"OnHide, the program's handler", false, false, true, {"The page failed"}, {}},
        {"OnShow, no handler of the program's", true, false, false, {}, {"The page failed."}},
        {"OnHide, a silent abort", false, true, true, {}, {}},
        {"OnShow, a silent abort without a handler", true, true, false, {}, {}},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        PC->SetActivePageIndex(0);
        Handled.clear();
        Boxes.clear();
        Application->OnException = nullptr;
        if (K.ProgramHandler)
            Application->OnException = [&](TObject*, Exception& E) { Handled.push_back(E.GetMessage()); };
        const TNotifyEvent Fail = [&K](TObject*) {
            if (K.Abort) Abort();
            throw Exception("The page failed");
        };
        if (K.InOnShow)
            Sheets[1]->OnShow = Fail;
        else
            Sheets[0]->OnHide = Fail;
        PC->SetActivePageIndex(1);
        Pump();
        Sheets[1]->OnShow = nullptr;
        Sheets[0]->OnHide = nullptr;
        EXPECT_EQ(Handled, K.Handled);
        EXPECT_EQ(Boxes, K.Boxes);
        EXPECT_EQ(PC->GetActivePage(), Sheets[1]) << "the page changed all the same";
        EXPECT_EQ(PC->GetTabIndex(), 1);
        EXPECT_TRUE(Sheets[1]->GetVisible());
        EXPECT_FALSE(Sheets[0]->GetVisible());
    }
}

// A control on the old page that keeps the focus (its exit puts the focus
// back, as an editor refusing its value does) keeps its page: the tab
// returns to it, for a click and for a change by code alike.
TEST_F(TcxPageControlTest, APageChangeIsUndoneWhenTheFocusCannotLeaveTheOldPage) {
    auto* Stubborn = new TEdit(Form);
    Stubborn->SetParent(Sheets[0]);
    Stubborn->SetBounds(5, 5, 80, 20);
    auto* Next = new TEdit(Form);
    Next->SetParent(Sheets[1]);
    Next->SetBounds(5, 5, 80, 20);
    bool Refuse = true;
    int Exits = 0;
    Stubborn->OnExit = [&](TObject*) {
        ++Exits;
        if (Refuse) Stubborn->SetFocus();
    };
    Pump();
    struct TCase {
        const char* Name;
        std::function<void()> Turn;
    };
    const TCase Cases[] = {
        {"a click on the tab",
         [&] {
             const TRect R = PC->GetTabNormalRect(1);
             Click(PC, R.Left + 5, R.Top + 5);
         }},
        {"by code", [&] { PC->SetActivePageIndex(1); }},
        {"to the next page", [&] { PC->SelectNextPage(true); }},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Stubborn->SetFocus();
        Pump();
        ASSERT_EQ(Form->GetActiveControl(), Stubborn);
        Exits = 0;
        K.Turn();
        Pump();
        EXPECT_GT(Exits, 0) << "the page asked the control to let the focus go";
        EXPECT_EQ(PC->GetActivePage(), Sheets[0]);
        EXPECT_EQ(PC->GetTabIndex(), 0) << "the tab returns to the old page";
        EXPECT_TRUE(Sheets[0]->GetVisible());
        EXPECT_FALSE(Sheets[1]->GetVisible());
        EXPECT_EQ(Form->GetActiveControl(), Stubborn);
    }
    Refuse = false;
    PC->SetActivePageIndex(1);
    Pump();
    EXPECT_EQ(PC->GetActivePage(), Sheets[1]) << "let go, the focus follows into the new page";
    EXPECT_EQ(Form->GetActiveControl(), Next);
}

// A new tab control, page control and sheet start as their published
// defaults say, so that a form stream leaves those values out.
TEST_F(TcxPageControlTest, CreationDefaults) {
    auto* Tabs = new TcxTabControl(Form);
    auto* Pages = new TcxPageControl(Form);
    auto* Sheet = new TcxTabSheet(Form);
    for (TcxCustomTabControl* C :
         {static_cast<TcxCustomTabControl*>(Tabs), static_cast<TcxCustomTabControl*>(Pages)}) {
        SCOPED_TRACE(C->ClassName());
        const TControlStyle S = C->GetControlStyle();
        EXPECT_EQ(S.Contains(csAcceptsControls), C == Tabs) << "a page control holds only its pages";
        EXPECT_TRUE(S.Contains(csClickEvents));
        EXPECT_TRUE(S.Contains(csOpaque));
        EXPECT_TRUE(S.Contains(csDoubleClicks));
        EXPECT_EQ(C->GetWidth(), 289);
        EXPECT_EQ(C->GetHeight(), 193);
        EXPECT_TRUE(C->GetTabStop());
        EXPECT_EQ(C->GetTabIndex(), -1);
        EXPECT_EQ(C->GetMainTabVisibleIndex(), -1);
        EXPECT_EQ(C->GetHotTabVisibleIndex(), -1);
        EXPECT_EQ(C->GetPressedTabVisibleIndex(), -1);
        EXPECT_EQ(C->GetFocusedTabVisibleIndex(), -1);
        EXPECT_EQ(C->GetFirstShownIndex(), -1);
        EXPECT_EQ(C->GetLastShownIndex(), -1);
        EXPECT_EQ(C->GetStyle(), 0) << "chosen by the look-and-feel";
        EXPECT_NE(C->GetPainter(), nullptr) << "the chosen style made its painter";
        EXPECT_NE(C->GetTabs(), nullptr);
        EXPECT_NE(C->GetVisibleTabs(), nullptr);
        EXPECT_NE(C->GetImageList(), nullptr);
        // Every published setting holds the default its type information gives.
        const struct {
            const char* Name;
            Integer Value;
        } Settings[] = {
            {"HideTabs", C->GetHideTabs()},       {"HotTrack", C->GetHotTrack()},
            {"ImageBorder", C->GetImageBorder()}, {"MaxRotatedTabWidth", C->GetMaxRotatedTabWidth()},
            {"MultiLine", C->GetMultiLine()},     {"NavigatorPosition", C->GetNavigatorPosition()},
            {"OwnerDraw", C->GetOwnerDraw()},     {"RaggedRight", C->GetRaggedRight()},
            {"Rotate", C->GetRotate()},           {"ScrollOpposite", C->GetScrollOpposite()},
            {"ShowFrame", C->GetShowFrame()},     {"Style", C->GetStyle()},
            {"TabHeight", C->GetTabHeight()},     {"TabPosition", C->GetTabPosition()},
            {"TabWidth", C->GetTabWidth()},
        };
        for (const auto& P : Settings) {
            SCOPED_TRACE(P.Name);
            PPropInfo Info = GetPropInfo(C, P.Name);
            ASSERT_NE(Info, nullptr);
            EXPECT_EQ(Info->Default, P.Value);
            EXPECT_EQ(P.Value, P.Name == AnsiString("NavigatorPosition") ? Integer(npRightTop) : 0);
        }
        EXPECT_TRUE(C->GetOptions().Empty());
        EXPECT_EQ(C->GetImages(), nullptr);
    }
    EXPECT_TRUE(Pages->GetFocusable());
    EXPECT_EQ(Pages->GetActivePage(), nullptr);
    EXPECT_EQ(Pages->GetPageCount(), 0);
    EXPECT_EQ(Sheet->GetAlign(), alClient);
    EXPECT_TRUE(Sheet->GetControlStyle().Contains(csAcceptsControls));
    EXPECT_TRUE(Sheet->GetControlStyle().Contains(csNoDesignVisible));
    EXPECT_FALSE(Sheet->GetVisible());
    EXPECT_FALSE(Sheet->GetTabStop());
    EXPECT_EQ(Sheet->GetImageIndex(), -1);
    EXPECT_FALSE(Sheet->GetHighlighted());
    EXPECT_TRUE(Sheet->GetTabVisible());
    EXPECT_EQ(Sheet->GetPageControl(), nullptr);
    // Neither the controls nor the sheets have their windows redrawn whole
    // on every resize.
    Tabs->SetParent(Form);
    Pages->SetParent(Form);
    Sheet->SetPageControl(Pages);
    for (TWinControl* W : {static_cast<TWinControl*>(Tabs), static_cast<TWinControl*>(Pages),
                           static_cast<TWinControl*>(Sheet)}) {
        SCOPED_TRACE(W->ClassName());
        const auto ClassStyle = static_cast<UINT>(GetClassLongPtr(W->GetHandle(), GCL_STYLE));
        EXPECT_EQ(ClassStyle & (CS_HREDRAW | CS_VREDRAW), 0u);
    }
    // The arrows belong to the strip, whatever the form does with them.
    EXPECT_NE(Tabs->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, 0);
    EXPECT_NE(Pages->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, 0);
}

} // namespace

namespace {

// Outside design time a page control loaded with a disabled active page
// shows none, once loaded; an enabled one stays.
TEST_F(TcxPageControlStreamTest, ADisabledActivePageIsDroppedAtLoad) {
    for (const bool Enabled : {false, true}) {
        SCOPED_TRACE(Enabled ? "enabled" : "disabled");
        TMemoryStream Stream;
        {
            TPagesForm* Root = MakeForm(cxPCTabsStyle);
            static_cast<TcxTabSheet*>(Root->FindComponent("Sheet1"))->SetEnabled(Enabled);
            WriteComponentToStream(&Stream, Root);
            Root->Free();
        }
        Stream.SetPosition(0);
        auto* Root = new TPagesForm(nullptr);
        ReadComponentFromStream(&Stream, Root);
        auto* PC = dynamic_cast<TcxPageControl*>(Root->FindComponent("Pages"));
        ASSERT_NE(PC, nullptr);
        auto* Sheet1 = static_cast<TcxTabSheet*>(Root->FindComponent("Sheet1"));
        EXPECT_EQ(Sheet1->GetEnabled(), Enabled);
        EXPECT_EQ(PC->GetActivePage(), Enabled ? Sheet1 : nullptr);
        EXPECT_EQ(PC->GetTabIndex(), Enabled ? 1 : -1);
        EXPECT_EQ(Sheet1->GetVisible(), Enabled);
        EXPECT_EQ(Root->Changes, Enabled ? 0 : 1) << "no events while loading; the drop is one change";
        Root->Free();
    }
}

} // namespace

namespace {

// A page control stored with no active page reads back with none: a page
// read from the stream is not made active on its way in.
TEST_F(TcxPageControlStreamTest, NoActivePageStoredReadsBackWithNone) {
    TMemoryStream Stream;
    {
        TPagesForm* Root = MakeForm(cxPCTabsStyle);
        static_cast<TcxPageControl*>(Root->FindComponent("Pages"))->SetActivePage(nullptr);
        WriteComponentToStream(&Stream, Root);
        Root->Free();
    }
    Stream.SetPosition(0);
    auto* Root = new TPagesForm(nullptr);
    ReadComponentFromStream(&Stream, Root);
    auto* PC = dynamic_cast<TcxPageControl*>(Root->FindComponent("Pages"));
    ASSERT_NE(PC, nullptr);
    ASSERT_EQ(PC->GetPageCount(), 3);
    EXPECT_EQ(PC->GetActivePage(), nullptr);
    EXPECT_EQ(PC->GetTabIndex(), -1);
    for (int I = 0; I < 3; ++I)
        EXPECT_FALSE(PC->GetPage(I)->GetVisible()) << I;
    Root->Free();
}

} // namespace

namespace {

// Read back, every tab takes its sheet's settings once the page control has
// loaded: a hidden tab, a disabled one, an image and a highlight.
TEST_F(TcxPageControlStreamTest, TabsTakeTheirSheetsSettingsAtLoad) {
    TMemoryStream Stream;
    {
        TPagesForm* Root = MakeForm(cxPCTabsStyle);
        auto Sheet = [&](int I) {
            return static_cast<TcxTabSheet*>(Root->FindComponent("Sheet" + std::to_string(I)));
        };
        Sheet(0)->SetEnabled(false);
        Sheet(0)->SetImageIndex(2);
        Sheet(2)->SetTabVisible(false);
        Sheet(2)->SetHighlighted(true);
        WriteComponentToStream(&Stream, Root);
        Root->Free();
    }
    Stream.SetPosition(0);
    auto* Root = new TPagesForm(nullptr);
    ReadComponentFromStream(&Stream, Root);
    auto* PC = dynamic_cast<TcxPageControl*>(Root->FindComponent("Pages"));
    ASSERT_NE(PC, nullptr);
    ASSERT_EQ(PC->GetTabs()->GetCount(), 3);
    TcxTabs* Tabs = PC->GetTabs();
    EXPECT_FALSE(Tabs->GetTab(0)->GetEnabled());
    EXPECT_EQ(Tabs->GetTab(0)->GetStoredImageIndex(), 2);
    EXPECT_TRUE(Tabs->GetTab(1)->GetEnabled());
    EXPECT_FALSE(Tabs->GetTab(2)->GetVisible());
    EXPECT_TRUE(Tabs->GetTab(2)->GetHighlighted());
    EXPECT_EQ(PC->GetVisibleTabCount(), 2);
    EXPECT_EQ(PC->GetTabIndex(), 1);
    Root->Free();
}

} // namespace

namespace {

// A page control freed before its sheets leaves them without a page
// control, so that freeing them later touches nothing of it; a negative
// page index fails in the page list.
TEST_F(TcxPageControlTest, APageControlFreedFirstLetsItsSheetsGo) {
    EXPECT_THROW(Sheets[1]->SetPageIndex(-1), EListError);
    EXPECT_EQ(PC->GetPage(1), Sheets[1]);
    delete PC;
    PC = nullptr;
    for (TcxTabSheet* S : Sheets) {
        EXPECT_EQ(S->GetPageControl(), nullptr);
        EXPECT_EQ(S->GetTab(), nullptr);
        EXPECT_EQ(S->GetPageIndex(), -1);
    }
    delete Sheets[0];
    Sheets[1]->SetPageIndex(0);
    EXPECT_EQ(Sheets[1]->GetPageIndex(), -1) << "without a page control nothing happens";
}

} // namespace

namespace {

// Each of a sheet's own settings goes to its tab as it changes.
TEST_F(TcxPageControlTest, ASheetsSettingsGoToItsTab) {
    TcxTab* Tab = PC->GetTabs()->GetTab(1);
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::function<bool()> Followed;
    };
    const TCase Cases[] = {
        {"caption", [&] { Sheets[1]->SetCaption("&Ground"); },
         [&] { return Tab->GetDisplayCaption() == "Ground"; }},
        {"enabled", [&] { Sheets[1]->SetEnabled(false); }, [&] { return !Tab->GetEnabled(); }},
        {"image index", [&] { Sheets[1]->SetImageIndex(2); }, [&] { return Tab->GetStoredImageIndex() == 2; }},
        {"highlighted", [&] { Sheets[1]->SetHighlighted(true); }, [&] { return Tab->GetHighlighted(); }},
        {"tab visible", [&] { Sheets[1]->SetTabVisible(false); }, [&] { return !Tab->GetVisible(); }},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        EXPECT_FALSE(K.Followed());
        K.Change();
        EXPECT_TRUE(K.Followed());
    }
}

// A sheet moved to another page control leaves this one as a freed sheet
// does: its tab goes, the next page becomes active; the other control
// takes it as a new page, active there when it had none.
TEST_F(TcxPageControlTest, ASheetMovedToAnotherControlLeavesItsTabBehind) {
    auto* Other = new TcxPageControl(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 210, 300, 100);
    PC->SetActivePage(Sheets[1]);
    Sheets[1]->SetPageControl(Other);
    EXPECT_EQ(PC->GetPageCount(), 2);
    EXPECT_EQ(PC->GetTabs()->GetCount(), 2);
    EXPECT_EQ(PC->GetTabs()->Get(1), "Page2");
    EXPECT_EQ(PC->GetActivePage(), Sheets[2]);
    EXPECT_EQ(PC->GetTabIndex(), 1);
    EXPECT_EQ(Sheets[1]->GetPageControl(), Other);
    EXPECT_EQ(Sheets[1]->GetParent(), Other);
    ASSERT_EQ(Other->GetPageCount(), 1);
    EXPECT_EQ(Other->GetTabs()->Get(0), "Page1");
    EXPECT_EQ(Other->GetActivePage(), Sheets[1]);
    EXPECT_EQ(Other->GetTabIndex(), 0);
    EXPECT_TRUE(Sheets[1]->GetVisible());

    // Moved in where a page is already active, the shown sheet is hidden:
    // only the active page is in view.
    PC->SetActivePage(Sheets[2]);
    ASSERT_TRUE(Sheets[2]->GetVisible());
    Sheets[2]->SetPageControl(Other);
    EXPECT_EQ(Other->GetActivePage(), Sheets[1]);
    EXPECT_TRUE(Sheets[1]->GetVisible());
    EXPECT_FALSE(Sheets[2]->GetVisible());
    EXPECT_EQ(PC->GetActivePage(), Sheets[0]);
    EXPECT_TRUE(Sheets[0]->GetVisible());
}

// With the buttons style the page frame is drawn inside the page area:
// switched on, the pages move in by its width at once.
TEST_F(TcxPageControlTest, AShownFrameMovesThePagesInAtOnce) {
    PC->SetStyle(cxPCButtonsStyle);
    Pump();
    const TRect Plain = Sheets[0]->GetBoundsRect();
    PC->SetShowFrame(true);
    TRect Framed = Plain;
    InflateRect(&Framed, -2, -2);
    EXPECT_EQ(Sheets[0]->GetBoundsRect(), Framed);
    PC->SetShowFrame(false);
    EXPECT_EQ(Sheets[0]->GetBoundsRect(), Plain);
}

} // namespace

namespace {

// What a form stream names: the page control takes OnPageChanging in place
// of OnChanging; a sheet leaves its place, size, visibility and page index
// to the page control.
TEST_F(TcxPageControlTest, WhatTheControlsAndSheetsPublish) {
    const struct {
        TClass Class;
        const char* Name;
        bool Published;
    } Names[] = {
        {TcxTabControl::ClassRef(), "OnChanging", true},     {TcxTabControl::ClassRef(), "TabIndex", true},
        {TcxTabControl::ClassRef(), "Tabs", true},           {TcxPageControl::ClassRef(), "OnChanging", false},
        {TcxPageControl::ClassRef(), "OnPageChanging", true}, {TcxPageControl::ClassRef(), "ActivePage", true},
        {TcxPageControl::ClassRef(), "OnChange", true},      {TcxPageControl::ClassRef(), "OnDrawTabEx", true},
        {TcxPageControl::ClassRef(), "OnGetImageIndex", true},
    };
    for (const auto& N : Names)
        EXPECT_EQ(GetPropInfo(N.Class, N.Name) != nullptr, N.Published) << N.Class->ClassName() << "." << N.Name;
    PPropInfo Focusable = GetPropInfo(TcxPageControl::ClassRef(), "Focusable");
    ASSERT_NE(Focusable, nullptr);
    EXPECT_EQ(Focusable->Default, 1);
    for (const char* Name : {"Left", "Top", "Width", "Height", "Visible", "PageIndex"}) {
        SCOPED_TRACE(Name);
        ASSERT_NE(GetPropInfo(Sheets[1], Name), nullptr);
        EXPECT_FALSE(IsStoredProp(Sheets[1], Name));
    }
    for (const char* Name : {"Caption", "OnShow", "OnHide"})
        EXPECT_TRUE(IsStoredProp(Sheets[1], Name)) << Name;
}

} // namespace
