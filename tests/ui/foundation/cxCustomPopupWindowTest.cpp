#include "ui/foundation/cxCustomPopupWindow.h"

#include "ControlTestSupport.h"

#include "platform/win/Windows.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxContainerStyle.h"
#include "ui/foundation/cxControl.h"

#include <vector>

namespace {

struct TcxCustomPopupWindowTest : TControlTest {
    void SetUp() override {
        TControlTest::SetUp();
        Owner = NewControl(Form, 10, 10, 100, 20);
        Pump();
    }
    void TearDown() override {
        for (TcxCustomPopupWindow* P : Popups)
            delete P;
        TControlTest::TearDown();
        EXPECT_TRUE(GetOpenPopups().empty());
    }
    TcxControl* NewControl(TWinControl* Parent, int X, int Y, int W, int H) {
        auto* C = new TcxControl(Parent);
        C->SetParent(Parent);
        C->SetBounds(X, Y, W, H);
        return C;
    }
    // A popup below Owner's anchor of Size, leaving the focus with the owner.
    TcxCustomPopupWindow* NewPopup(TControl* AOwner, bool CaptureFocus = false) {
        auto* P = new TcxCustomPopupWindow(AOwner);
        Popups.push_back(P);
        P->SetCaptureFocus(CaptureFocus);
        P->SetAutoFit(false);
        P->SetAnchorParent(AOwner);
        P->SetAnchorBounds(TRect{0, 0, AOwner->GetWidth(), AOwner->GetHeight()});
        P->SetBounds(0, 0, 120, 80);
        return P;
    }
    TcxControl* Owner = nullptr;
    std::vector<TcxCustomPopupWindow*> Popups;
};

TEST_F(TcxCustomPopupWindowTest, ClicksOutsideCloseNestedPopupsThatDoNotContainThem) {
    TcxCustomPopupWindow* Outer = NewPopup(Owner);
    TcxControl* Inside = NewControl(Outer, 10, 10, 60, 20);
    Outer->Popup(nullptr);
    Pump();
    ASSERT_TRUE(Outer->IsShown());
    TcxCustomPopupWindow* Inner = NewPopup(Inside);
    Inner->Popup(nullptr);
    Pump();
    ASSERT_EQ(GetOpenPopups(), (std::vector<TcxCustomPopupWindow*>{Outer, Inner}));
    // Inside the nested popup: nothing closes.
    Click(Inner, 50, 50);
    EXPECT_TRUE(Inner->IsShown());
    EXPECT_TRUE(Outer->IsShown());
    // Inside the outer popup only: the nested one closes.
    Click(Outer, 100, 5);
    EXPECT_FALSE(Inner->IsShown());
    EXPECT_TRUE(Outer->IsShown());
    // Elsewhere on the owner's form: the outer one closes too.
    Click(Form, 300, 250);
    EXPECT_FALSE(Outer->IsShown());
    EXPECT_FALSE(Outer->GetVisible());
}

TEST_F(TcxCustomPopupWindowTest, AClickOnTheAnchorClosesAndMarksThePopup) {
    TcxCustomPopupWindow* P = NewPopup(Owner);
    int OwnerDowns = 0;
    Owner->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++OwnerDowns; };
    P->Popup(nullptr);
    Pump();
    Click(Owner, 20, 10);
    EXPECT_FALSE(P->IsShown());
    EXPECT_TRUE(P->GetJustClosed());
    EXPECT_EQ(OwnerDowns, 1) << "the click reaches the owner";
}

// A focus-taking popup is the active window: a press on its owner's form
// activates the form. The popup hears of the press before that activation
// and closes as that press's own, marked when it hit the anchor; the press
// goes on to where it was made.
TEST_F(TcxCustomPopupWindowTest, APressActivatingTheOwnersFormClosesAFocusTakingPopupAsItsClick) {
    const struct {
        const char* Name;
        TControl* Where;
        TPoint At;
        bool Marked;
    } Cases[] = {{"on the anchor", Owner, {20, 10}, true}, {"elsewhere on the form", Form, {300, 250}, false}};
    int OwnerDowns = 0;
    Owner->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++OwnerDowns; };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TcxCustomPopupWindow* P = NewPopup(Owner, true);
        P->SetModalMode(false);
        P->Popup(nullptr);
        Pump();
        ASSERT_EQ(GetActiveWindow(), P->GetHandle());
        OwnerDowns = 0;
        Click(C.Where, C.At.X, C.At.Y);
        EXPECT_FALSE(P->IsShown());
        EXPECT_EQ(P->GetJustClosed(), C.Marked);
        EXPECT_EQ(OwnerDowns, C.Marked ? 1 : 0);
        EXPECT_EQ(GetActiveWindow(), Form->GetHandle());
    }
}

TEST_F(TcxCustomPopupWindowTest, AltSpaceAndAltEnterAreSwallowedWhileTheLoopRuns) {
    TcxCustomPopupWindow* P = NewPopup(Owner, true);
    std::vector<Word> Keys;
    P->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Keys.push_back(Key); };
    P->OnShowed = [&](TObject*) {
        for (WORD K : {VK_SPACE, VK_RETURN}) {
            TestKey(VK_MENU, true);
            TestKey(K, true);
            TestKey(K, false);
            TestKey(VK_MENU, false);
        }
        TestKey('X', true);
        TestKey('X', false);
    };
    P->OnKeyUp = [&](TObject*, Word& Key, TShiftState) {
        if (Key == 'X') P->SetModalResult(1);
    };
    P->Popup(nullptr);
    EXPECT_FALSE(P->IsShown()) << "the loop ended with the modal result";
    EXPECT_EQ(Keys, std::vector<Word>{'X'}) << "only the plain key arrived";
}

TEST_F(TcxCustomPopupWindowTest, ARefusedCloseQueryKeepsThePopup) {
    TcxCustomPopupWindow* P = NewPopup(Owner);
    bool Allow = false;
    P->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = Allow; };
    P->Popup(nullptr);
    P->SetModalResult(2);
    P->ClosePopup(true);
    EXPECT_TRUE(P->IsShown());
    EXPECT_EQ(P->GetModalResult(), 0);
    Allow = true;
    P->ClosePopup(true);
    EXPECT_FALSE(P->IsShown());
    P->ClosePopup(false);
    EXPECT_FALSE(P->IsShown()) << "closing a closed popup does nothing";
}

TEST_F(TcxCustomPopupWindowTest, HidingTheOwnerClosesItsPopupAndThoseOpenedAfter) {
    TcxControl* Second = NewControl(Form, 150, 10, 100, 20);
    TcxControl* Third = NewControl(Form, 260, 10, 100, 20);
    TcxCustomPopupWindow* Kept = NewPopup(Third);
    TcxCustomPopupWindow* First = NewPopup(Owner);
    TcxCustomPopupWindow* Later = NewPopup(Second);
    Kept->Popup(nullptr);
    First->Popup(nullptr);
    Later->Popup(nullptr);
    Pump();
    std::vector<TcxCustomPopupWindow*> Closed;
    for (TcxCustomPopupWindow* P : {Kept, First, Later})
        P->OnClosed = [&Closed, P](TObject*) { Closed.push_back(P); };
    ShowWindow(Owner->GetHandle(), SW_HIDE);
    Pump();
    EXPECT_TRUE(Kept->IsShown());
    EXPECT_FALSE(First->IsShown());
    EXPECT_FALSE(Later->IsShown());
    EXPECT_EQ(Closed, (std::vector<TcxCustomPopupWindow*>{Later, First})) << "from the topmost down";
}

// A focus-taking popup opened without its own loop (so that the test goes
// on while it is open).
TEST_F(TcxCustomPopupWindowTest, ActivatingTheOwnersFormClosesThePopupUnlessLocked) {
    for (const bool Locked : {false, true}) {
        TcxCustomPopupWindow* P = NewPopup(Owner, true);
        P->SetModalMode(false);
        P->Popup(nullptr);
        Pump();
        ASSERT_TRUE(P->IsShown());
        ASSERT_EQ(GetActiveWindow(), P->GetHandle());
        P->SetDeactivateLock(Locked);
        SetActiveWindow(Form->GetHandle());
        Pump();
        EXPECT_EQ(P->IsShown(), Locked) << "locked " << Locked;
        P->SetDeactivateLock(false);
        P->ClosePopup(false);
        Pump();
    }
}

// The application losing the activation closes the popups that leave the
// focus with their owner, and the owner hears that its focus state changed.
TEST_F(TcxCustomPopupWindowTest, SwitchingToAnotherApplicationClosesThePopup) {
    Owner->SetFocus();
    Pump();
    TcxCustomPopupWindow* P = NewPopup(Owner);
    P->Popup(Owner);
    Pump();
    ASSERT_TRUE(P->IsShown());
    int FocusReports = 0;
    Owner->OnFocusChanged = [&](TObject*) { ++FocusReports; };
    TestAppFocus(false);
    Pump();
    EXPECT_FALSE(P->IsShown());
    EXPECT_GE(FocusReports, 1);
    TestAppFocus(true);
    Pump();
}

// WM_CLOSE for the owner's form closes a popup that leaves the focus with
// its owner; WM_CLOSE for a focus-taking popup closes it and passes on to
// the owner's form.
TEST_F(TcxCustomPopupWindowTest, CloseRequestsReachThePopupsAndTheOwnersForm) {
    int FormCloseAsks = 0;
    Form->OnCloseQuery = [&](TObject*, bool& CanClose) {
        ++FormCloseAsks;
        CanClose = false;
    };
    TcxCustomPopupWindow* P = NewPopup(Owner);
    P->Popup(Owner);
    Pump();
    SendMessage(Form->GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(P->IsShown());
    EXPECT_EQ(FormCloseAsks, 1);
    TcxCustomPopupWindow* Q = NewPopup(Owner, true);
    Q->SetModalMode(false);
    Q->Popup(nullptr);
    Pump();
    ASSERT_TRUE(Q->IsShown());
    SendMessage(Q->GetHandle(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(Q->IsShown());
    EXPECT_EQ(FormCloseAsks, 2) << "the request went on to the owner's form";
    EXPECT_TRUE(Form->GetVisible()) << "which refused it";
}

// While a popup that leaves the focus with its owner is open, Alt with a key
// reaches the owner only for the popup's own keys (Alt+Down, Alt+F4 ...).
TEST_F(TcxCustomPopupWindowTest, AltKeysReachTheOwnerOnlyForThePopupsKeys) {
    Owner->SetFocus();
    Pump();
    std::vector<Word> Keys;
    Owner->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Keys.push_back(Key); };
    TcxCustomPopupWindow* P = NewPopup(Owner);
    P->Popup(Owner);
    Pump();
    ASSERT_EQ(GetFocus(), Owner->GetHandle());
    TestKey(VK_MENU, true);
    for (WORD K : {WORD('A'), WORD(VK_DOWN), WORD(VK_SPACE)}) {
        TestKey(K, true);
        TestKey(K, false);
    }
    TestKey(VK_MENU, false);
    Pump();
    EXPECT_EQ(Keys, std::vector<Word>{VK_DOWN});
    EXPECT_TRUE(P->IsShown());
}

// A close request posted to the popup closes it later, even with the
// deactivate lock unset, and tells the owner it has the focus.
TEST_F(TcxCustomPopupWindowTest, APostedCloseClosesLaterAndFocusesTheOwner) {
    TcxCustomPopupWindow* P = NewPopup(Owner);
    P->Popup(Owner);
    Pump();
    int FocusReports = 0;
    Owner->OnFocusChanged = [&](TObject*) { ++FocusReports; };
    P->PostClosePopup();
    EXPECT_TRUE(P->IsShown()) << "not before the message is handled";
    Pump();
    EXPECT_FALSE(P->IsShown());
    EXPECT_FALSE(P->GetDeactivateLock()) << "the lock is down again";
    EXPECT_GE(FocusReports, 1);
}

// A form that is activated again hands the focus to its active control, or
// to its first tab stop; with neither, the focus stays on the form's window.
// There the owner of a popup that took the focus and hides takes it back; a
// control that gets the focus back from its form keeps it.
TEST_F(TcxCustomPopupWindowTest, TheOwnerTakesTheFocusBackFromItsFormWhenThePopupHides) {
    TcxControl* Other = NewControl(Form, 10, 60, 100, 20);
    Owner->SetTabStop(false);
    Pump();
    const auto PopupAndHide = [&] {
        TcxCustomPopupWindow* P = NewPopup(Owner, true);
        P->SetModalMode(false);
        P->Popup(nullptr);
        Pump();
        ASSERT_TRUE(P->IsShown());
        ASSERT_EQ(GetFocus(), P->GetHandle()) << "the popup holds the focus";
        P->ClosePopup(false);
        Pump();
        EXPECT_FALSE(P->IsShown());
    };
    // No tab stop on the form: the hide leaves the focus on the form's window.
    Other->SetTabStop(false);
    Form->SetActiveControl(nullptr);
    ::SetFocus(Form->GetHandle());
    Pump();
    ASSERT_EQ(GetFocus(), Form->GetHandle());
    PopupAndHide();
    EXPECT_EQ(GetFocus(), Owner->GetHandle());
    // A control the form gives the focus back to keeps it.
    Other->SetTabStop(true);
    Other->SetFocus();
    Pump();
    ASSERT_EQ(GetFocus(), Other->GetHandle());
    PopupAndHide();
    EXPECT_EQ(GetFocus(), Other->GetHandle());
}

TEST_F(TcxCustomPopupWindowTest, PopupKeys) {
    TcxCustomPopupWindow* P = NewPopup(Owner);
    for (Word K = 0; K < 256; ++K)
        EXPECT_EQ(P->IsPopupKey(K), (K >= VK_PRIOR && K <= VK_DOWN) || K == VK_F4) << K;
}

TEST_F(TcxCustomPopupWindowTest, SkippingOneFrameActivationSwallowsOnlyThatMessage) {
    const HWND Wnd = Form->GetHandle();
    const LONG_PTR Before = GetWindowLongPtr(Wnd, GWL_WNDPROC);
    SkipNextFrameActivation(Wnd);
    SkipNextFrameActivation(Wnd);
    EXPECT_NE(GetWindowLongPtr(Wnd, GWL_WNDPROC), Before);
    // Another message passes on and leaves the skip in place.
    bool Painted = false;
    Form->OnResize = [&](TObject*) { Painted = true; };
    SendMessage(Wnd, WM_SIZE, 0, MAKELPARAM(400, 300));
    EXPECT_TRUE(Painted) << "the form heard its message";
    EXPECT_NE(GetWindowLongPtr(Wnd, GWL_WNDPROC), Before);
    EXPECT_EQ(SendMessage(Wnd, WM_NCACTIVATE, 0, 0), 1);
    EXPECT_EQ(GetWindowLongPtr(Wnd, GWL_WNDPROC), Before) << "the window's procedure is back";
}

TEST_F(TcxCustomPopupWindowTest, TheHooksWatchOnlyWhilePopupsAreOpen) {
    TcxCustomPopupWindow* P = NewPopup(Owner);
    P->Popup(nullptr);
    EXPECT_EQ(GetOpenPopups().size(), 1u);
    P->ClosePopup(false);
    EXPECT_TRUE(GetOpenPopups().empty());
    // A click with nothing open goes where it is meant.
    int Downs = 0;
    Owner->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; };
    Click(Owner, 5, 5);
    EXPECT_EQ(Downs, 1);
}

// A popup whose owner sits on an MDI child: the MDI client, the frame and
// the frame's other children belong to the owner's family; a form outside
// the frame does not, nor does any window for a popup on a plain form.
TEST_F(TcxCustomPopupWindowTest, TheMDIOwnerFamily) {
    TForm* Frame = nullptr;
    Application->CreateForm(Frame);
    ASSERT_EQ(Application->GetMainForm(), Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetBounds(0, 0, 500, 400);
    Frame->Show();
    auto* Outside = new TForm(Application);
    Outside->SetBounds(450, 50, 100, 100);
    Outside->Show();
    auto* Child = new TForm(Application);
    Child->SetFormStyle(fsMDIChild);
    Child->Show();
    auto* Sibling = new TForm(Application);
    Sibling->SetFormStyle(fsMDIChild);
    Sibling->Show();
    TcxControl* OnSibling = NewControl(Sibling, 5, 5, 50, 20);
    TcxControl* ChildOwner = NewControl(Child, 5, 5, 50, 20);
    Pump();
    TcxCustomPopupWindow* P = NewPopup(ChildOwner);
    TcxCustomPopupWindow* Plain = NewPopup(Owner);
    struct Case {
        const char* Name;
        TcxCustomPopupWindow* Popup;
        HWND Window;
        bool InFamily;
    };
    const Case Cases[] = {
        {"MDI client", P, Frame->GetClientHandle(), true},
        {"frame", P, Frame->GetHandle(), true},
        {"another child", P, Sibling->GetHandle(), true},
        {"inside another child", P, OnSibling->GetHandle(), true},
        {"a form outside the frame", P, Outside->GetHandle(), false},
        {"a popup on a plain form", Plain, Frame->GetHandle(), false},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(IsWindowInMDIOwnerFamily(C.Popup, C.Window), C.InFamily) << C.Name;

    // A click on another child of the frame closes the popup.
    P->Popup(nullptr);
    ASSERT_TRUE(P->IsShown());
    Click(OnSibling, 10, 10);
    Pump();
    EXPECT_FALSE(P->IsShown());
}

class TRecordingPopup : public TcxCustomPopupWindow {
    K_CLASS(TRecordingPopup, TcxCustomPopupWindow)
public:
    using TcxCustomPopupWindow::TcxCustomPopupWindow;
    std::vector<bool> OpenWhileCreating;
    std::vector<TControl*> Entered, Left;

protected:
    void CreateWnd() override {
        OpenWhileCreating.push_back(IsShown());
        TcxCustomPopupWindow::CreateWnd();
    }
    void MouseEnterHook(TControl* AControl) override { Entered.push_back(AControl); }
    void MouseLeaveHook(TControl* AControl) override { Left.push_back(AControl); }
};

TEST_F(TcxCustomPopupWindowTest, CountsAsOpenWhileItsWindowIsMadeAndHearsTheMouse) {
    auto* P = new TRecordingPopup(Owner);
    Popups.push_back(P);
    P->HandleNeeded();
    EXPECT_EQ(P->OpenWhileCreating, std::vector<bool>{true});
    EXPECT_FALSE(P->IsShown()) << "and no longer afterwards";
    EXPECT_TRUE(GetOpenPopups().empty());
    P->Perform(CM_MOUSEENTER, 0, 0);
    P->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(Owner));
    EXPECT_EQ(P->Entered, std::vector<TControl*>{P});
    EXPECT_EQ(P->Left, std::vector<TControl*>{Owner});
}

class TOwnViewInfo : public TcxContainerViewInfo {
    K_CLASS(TOwnViewInfo, TcxContainerViewInfo)
public:
    int Painted = 0;
    void PaintContent(TcxCanvas* ACanvas) override {
        ++Painted;
        TcxContainerViewInfo::PaintContent(ACanvas);
    }
};

class TOwnClassesPopup : public TcxCustomPopupWindow {
    K_CLASS(TOwnClassesPopup, TcxCustomPopupWindow)
public:
    explicit TOwnClassesPopup(TControl* AOwner) : TcxCustomPopupWindow(AOwner) {
        ReplaceViewInfo(new TOwnViewInfo);
        ReplaceStyle(new TcxContainerStyle(this, false));
    }
    int StyleChanges = 0;
    void StyleChanged() override { ++StyleChanges; }
};

TEST_F(TcxCustomPopupWindowTest, ADescendantBringsItsOwnViewInfoAndStyle) {
    auto* P = new TOwnClassesPopup(Owner);
    Popups.push_back(P);
    auto* V = dynamic_cast<TOwnViewInfo*>(P->GetViewInfo());
    ASSERT_NE(V, nullptr);
    P->GetStyle()->SetBorderStyle(cbsThick);
    EXPECT_EQ(P->StyleChanges, 1) << "the new style reports to the popup";
    P->SetAutoFit(false);
    P->SetBounds(0, 0, 50, 40);
    P->SetCaptureFocus(false);
    P->Popup(nullptr);
    UpdateWindow(P->GetHandle());
    EXPECT_GE(V->Painted, 1) << "the popup paints its view info";
    P->ClosePopup(false);
}

} // namespace
