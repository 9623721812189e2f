/*
 * Drives an inner list box through keyboard, mouse, focus, scrolling, drag and menu input, and
 * checks how it shares each of these with the container that hosts it. The fixture puts a
 * recording container on the form. The container's overrides log what reaches it, while handlers
 * set on the list log what the list sees, so a test can compare the two sides. Most tests act, let
 * Pump run the pending messages and then compare state. The last two use a list with no container,
 * to show what it does by itself.
 */
#include "ui/foundation/cxCustomInnerListBox.h"

#include "ControlTestSupport.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxScrollBar.h"

#include <string>
#include <vector>

namespace {

// A container that hosts the list box and records what reaches it.
class TListContainer : public TcxContainer {
    K_CLASS(TListContainer, TcxContainer)
public:
    // The list gets the container as its owner, as its window parent and as the container it
    // answers to. SetInnerControl then makes the link in the other direction.
    explicit TListContainer(TComponent* AOwner) : TcxContainer(AOwner) {
        List = new TcxCustomInnerListBox(this);
        List->SetParent(this);
        List->SetContainer(this);
        SetInnerControl(List);
    }
    TcxCustomInnerListBox* List;
    // Entries stand in order of arrival, such as "down 65", "press 97" or "mouse 12,7 forwarded".
    // Tests that compare them clear the list just before the input they check.
    std::vector<std::string> Seen;
    int Clicks = 0;

protected:
    // Key is a reference that the inherited handler may change, so it is recorded first, with the
    // value it arrived with.
    void KeyDown(Word& Key, TShiftState Shift) override {
        Seen.push_back("down " + std::to_string(Key));
        TcxContainer::KeyDown(Key, Shift);
    }
    void KeyPress(char& Key) override {
        Seen.push_back("press " + std::to_string(static_cast<int>(Key)));
        TcxContainer::KeyPress(Key);
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        // The forwarded flag has to be read during the call, because it is down again once the
        // press has been handled.
        Seen.push_back("mouse " + std::to_string(X) + "," + std::to_string(Y) +
                       (IsMouseDownForwarded() ? " forwarded" : ""));
        TcxContainer::MouseDown(Button, Shift, X, Y);
    }
    void Click() override {
        ++Clicks;
        TcxContainer::Click();
    }
};

// The two pointers do not own anything: the form is the container's owner, and the container is
// the list's.
struct TcxCustomInnerListBoxTest : TControlTest {
    void SetUp() override {
        TControlTest::SetUp();
        Container = new TListContainer(Form);
        Container->SetParent(Form);
        Container->SetBounds(20, 20, 150, 100);
        Container->GetStyle()->SetBorderStyle(cbsSingle);
        Container->ShortRefresh(false);
        List = Container->List;
        Pump();
    }
    // Appends without clearing, and the numbering restarts at 0. Fill(3) followed by Fill(20)
    // leaves 23 items, with "Item 0" to "Item 2" present twice.
    void Fill(int Count) {
        for (int I = 0; I < Count; ++I)
            List->GetItems()->Add(AnsiString("Item ") + AnsiString(std::to_string(I).c_str()));
        Pump();
    }
    TListContainer* Container = nullptr;
    TcxCustomInnerListBox* List = nullptr;
};

TEST_F(TcxCustomInnerListBoxTest, StartsBorderlessWithHiddenBarsAndAnswersItsContainer) {
    EXPECT_EQ(List->GetBorderStyle(), bsNone);
    EXPECT_FALSE(List->GetHScrollBar()->GetVisible());
    EXPECT_FALSE(List->GetVScrollBar()->GetVisible());
    EXPECT_EQ(List->GetHScrollBar()->GetKind(), sbHorizontal);
    EXPECT_EQ(List->GetVScrollBar()->GetKind(), sbVertical);
    EXPECT_EQ(List->GetVScrollBar()->GetLookAndFeel()->GetMasterLookAndFeel(), List->GetLookAndFeel());
    TInterfacePtr<IcxContainerInnerControl> Inner;
    // Asking through TObject tests the run-time interface lookup instead of a conversion the
    // compiler could do by itself.
    ASSERT_TRUE(Supports(static_cast<TObject*>(List), Inner));
    EXPECT_EQ(Inner->GetInnerWinControl(), List);
    EXPECT_EQ(Inner->GetOwnerContainer(), Container);
}

// Asking for Tab in the dialog code keeps dialog navigation from taking the key. With Ctrl held
// the list leaves that flag out, and still asks for arrows and characters.
TEST_F(TcxCustomInnerListBoxTest, AsksForTabUnlessCtrlIsHeld) {
    struct Case {
        bool Ctrl;
        LRESULT Code;
    };
    for (const Case C : {Case{false, DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB},
                         Case{true, DLGC_WANTARROWS | DLGC_WANTCHARS}}) {
        // The message is sent with no parameters, so the modifier has to be down on the keyboard
        // itself when the list is asked.
        if (C.Ctrl) TestKey(VK_CONTROL, true);
        Pump();
        EXPECT_EQ(SendMessage(List->GetHandle(), WM_GETDLGCODE, 0, 0), C.Code) << "Ctrl " << C.Ctrl;
        // Ctrl must come up again, or it would stay held for whatever runs next.
        if (C.Ctrl) TestKey(VK_CONTROL, false);
        Pump();
    }
}

TEST_F(TcxCustomInnerListBoxTest, TheContainerSeesEveryKeyFirstAndTabAndEnterStopThere) {
    Fill(5);
    std::vector<std::string> ListSaw;
    List->OnKeyPress = [&](TObject*, char& Key) { ListSaw.push_back("press " + std::to_string(int(Key))); };
    List->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        ListSaw.push_back("down " + std::to_string(Key));
    };
    // Gives Tab somewhere to go; without a second control the focus move could not be seen.
    auto* Next = new TcxCustomInnerListBox(Form);
    Next->SetParent(Form);
    Next->SetBounds(200, 20, 80, 80);
    Pump();
    struct Case {
        WORD Key;
        std::vector<std::string> ContainerSees, ListSees;
        bool FocusMoves;
    };
    // Key downs carry the virtual key and presses the character, so 'A' without Shift gives 65 and
    // then 97. Enter reaches the list as a key down but not as a press. For Tab the container's
    // press arrives with the character 0, the list sees nothing and the focus moves to Next.
    const Case Cases[] = {
        {'A', {"down 65", "press 97"}, {"down 65", "press 97"}, false},
        {VK_RETURN, {"down 13", "press 13"}, {"down 13"}, false},
        {VK_TAB, {"down 9", "press 0"}, {}, true},
    };
    for (const Case& C : Cases) {
        // The Tab case moves the focus away, so each case starts by taking it back. The logs are
        // cleared after that, which keeps the focus change out of them.
        List->SetFocus();
        Pump();
        ASSERT_EQ(GetFocus(), List->GetHandle());
        Container->Seen.clear();
        ListSaw.clear();
        TestKey(C.Key, true);
        TestKey(C.Key, false);
        Pump();
        EXPECT_EQ(Container->Seen, C.ContainerSees) << "key " << C.Key;
        EXPECT_EQ(ListSaw, C.ListSees) << "key " << C.Key;
        EXPECT_EQ(GetFocus() == Next->GetHandle(), C.FocusMoves) << "key " << C.Key;
    }
}

TEST_F(TcxCustomInnerListBoxTest, APressReachesTheContainerInItsCoordinates) {
    Fill(3);
    Container->Seen.clear();
    // The press is made in the list's coordinates and must arrive in the container's. With the
    // list at 2,2, a press at 10,5 would be logged as 12,7.
    const TPoint Origin{List->GetLeft(), List->GetTop()};
    Click(List, 10, 5);
    Pump();
    // Stops the test here if nothing was logged, since front() on an empty vector is undefined.
    ASSERT_FALSE(Container->Seen.empty());
    EXPECT_EQ(Container->Seen.front(),
              "mouse " + std::to_string(Origin.X + 10) + "," + std::to_string(Origin.Y + 5) + " forwarded");
    EXPECT_FALSE(Container->IsMouseDownForwarded()) << "the flag is down again";
    EXPECT_EQ(List->GetItemIndex(), 0);
    EXPECT_EQ(Container->Clicks, 1) << "the selection's click goes on to the container";
    EXPECT_EQ(GetFocus(), List->GetHandle()) << "the container does not take the focus from its list";
}

TEST_F(TcxCustomInnerListBoxTest, TheLookAndFeelBarsLieOverTheWindowsOwnAndFollowThem) {
    Fill(3);
    TcxScrollBar* V = List->GetVScrollBar();
    EXPECT_FALSE(V->GetVisible()) << "three items fit";
    Fill(20);
    ASSERT_TRUE(V->GetVisible());
    EXPECT_EQ(V->GetParent(), Container) << "a sibling of the list in its parent";
    SCROLLBARINFO Info{};
    Info.cbSize = sizeof(Info);
    ASSERT_TRUE(GetScrollBarInfo(List->GetHandle(), OBJID_VSCROLL, &Info));
    TRect Native = Info.rcScrollBar;
    const TPoint TL = Container->ScreenToClient(Native.TopLeft());
    // The native rectangle is in screen coordinates. Shifting it by the difference between the
    // corner's client and screen positions keeps its size: a left edge at 300 that maps to 130
    // moves everything by -170.
    OffsetRect(&Native, TL.X - Native.Left, TL.Y - Native.Top);
    EXPECT_EQ(V->GetBoundsRect(), Native);
    SCROLLINFO SI{};
    SI.cbSize = sizeof(SI);
    SI.fMask = SIF_ALL;
    GetScrollInfo(List->GetHandle(), SB_VERT, &SI);
    EXPECT_EQ(V->GetMax(), SI.nMax);
    EXPECT_EQ(V->GetPageSize(), static_cast<Integer>(SI.nPage));
    EXPECT_TRUE(V->GetEnabled());
    EXPECT_FALSE(List->GetHScrollBar()->GetVisible());
    const TRect NoGrip = List->GetSizeGripRect();
    EXPECT_TRUE(IsRectEmpty(&NoGrip)) << "one bar: no corner";

    // Removing items until the window's bar goes hides the look-and-feel one.
    while (List->GetItems()->GetCount() > 2)
        List->GetItems()->Delete(0);
    // Two of the 23 items are left now.
    Pump();
    EXPECT_FALSE(V->GetVisible());
}

TEST_F(TcxCustomInnerListBoxTest, ScrollingTheLookAndFeelBarScrollsTheList) {
    Fill(30);
    TcxScrollBar* V = List->GetVScrollBar();
    ASSERT_TRUE(V->GetVisible());
    V->ApplyScrollCode(scLineDown);
    EXPECT_EQ(List->GetTopIndex(), 1);
    EXPECT_EQ(V->GetPosition(), 1);
    // How far a page goes depends on how many items fit, so the test asks for agreement and for
    // movement past 1, not for a fixed index.
    V->ApplyScrollCode(scPageDown);
    EXPECT_EQ(V->GetPosition(), List->GetTopIndex());
    EXPECT_GT(List->GetTopIndex(), 1);
    EXPECT_EQ(GetScrollPos(List->GetHandle(), SB_VERT), List->GetTopIndex());
}

TEST_F(TcxCustomInnerListBoxTest, BothBarsLeaveACornerFilledInTheWindow) {
    Fill(30);
    // An extent of 400 is wider than the 150 pixel container, which brings up the horizontal bar.
    List->SetHorizontalExtent(400);
    Pump();
    TcxScrollBar* H = List->GetHScrollBar();
    TcxScrollBar* V = List->GetVScrollBar();
    ASSERT_TRUE(H->GetVisible());
    ASSERT_TRUE(V->GetVisible());
    TRect Grip = List->GetSizeGripRect();
    TRect Window;
    GetWindowRect(List->GetHandle(), &Window);
    const TPoint Origin = Container->ClientToScreen(TPoint{0, 0});
    // The corner takes its horizontal span from the vertical bar and its vertical span from the
    // horizontal one. Bars are placed in the container's client area and the grip in the list's
    // window, so each edge goes through the screen: a bar at 130, with the client origin at 100
    // and the window at 102, gives 128.
    EXPECT_EQ(Grip, (TRect{V->GetLeft() + Origin.X - Window.Left, H->GetTop() + Origin.Y - Window.Top,
                           V->GetLeft() + V->GetWidth() + Origin.X - Window.Left,
                           H->GetTop() + H->GetHeight() + Origin.Y - Window.Top}));
    // A wParam of 1 asks for the whole frame to be painted.
    SendMessage(List->GetHandle(), WM_NCPAINT, 1, 0);
    // A window DC starts at the window's top left corner, as the grip rectangle does, so the grip
    // needs no conversion here.
    HDC DC = GetWindowDC(List->GetHandle());
    EXPECT_EQ(GetPixel(DC, Grip.Left + 2, Grip.Top + 2), ColorToRGB(clBtnFace));
    ReleaseDC(List->GetHandle(), DC);
}

TEST_F(TcxCustomInnerListBoxTest, FocusChangesReachTheContainer) {
    int Changes = 0;
    Container->OnFocusChanged = [&](TObject*) { ++Changes; };
    auto* Other = new TcxCustomInnerListBox(Form);
    Other->SetParent(Form);
    Other->SetBounds(200, 20, 80, 80);
    Pump();
    List->SetFocus();
    Pump();
    // One focus change may be reported more than once, so the counts are compared as bounds.
    EXPECT_GE(Changes, 1);
    EXPECT_EQ(Container->GetViewInfo()->ContainerState.Contains(csFocused), true);
    const int Before = Changes;
    Other->SetFocus();
    Pump();
    EXPECT_GT(Changes, Before);
    EXPECT_FALSE(Container->GetViewInfo()->ContainerState.Contains(csFocused));
}

TEST_F(TcxCustomInnerListBoxTest, APressOnAMultipleSelectionStartsTheContainersDragAndKeepsIt) {
    List->SetMultiSelect(true);
    Fill(5);
    List->SetSelected(1, true);
    List->SetSelected(3, true);
    Container->SetDragMode(dmAutomatic);
    const TRect Item = List->ItemRect(3);
    // Item 3 is one of the two selected items. An ordinary press would reduce the selection to it,
    // so item 1 staying selected is what shows that the drag preserved the selection.
    Press(List, 5, Item.Top + 2);
    EXPECT_TRUE(Container->Dragging()) << "the container drags";
    EXPECT_TRUE(List->GetSelected(1)) << "the selection survives";
    EXPECT_TRUE(List->GetSelected(3));
    EXPECT_EQ(List->GetDragMode(), dmAutomatic) << "the list's drag mode, its container's, is back";
    // The first drag has to end before the second press can start one of its own.
    Release(List, 5, Item.Top + 2);
    Pump();
    EXPECT_FALSE(Container->Dragging());

    // A press on an item that is not selected selects it and drags too.
    const TRect Other = List->ItemRect(0);
    Press(List, 5, Other.Top + 2);
    EXPECT_TRUE(List->GetSelected(0));
    EXPECT_FALSE(List->GetSelected(1));
    EXPECT_TRUE(Container->Dragging());
    Release(List, 5, Other.Top + 2);
}

TEST_F(TcxCustomInnerListBoxTest, TheContainersMenuShortcutsWorkWhileTheListHasTheKeyboard) {
    auto* Menu = new TPopupMenu(Form);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("Remove");
    Item->SetShortCut(ShortCut('K', {ssAlt}));
    int Clicks = 0;
    Item->OnClick = [&Clicks](TObject*) { ++Clicks; };
    Menu->GetItems()->Add(Item);
    // The menu is given to the container alone; the list finds it through its effective menu.
    Container->SetPopupMenu(Menu);
    EXPECT_EQ(List->GetEffectivePopupMenu(), Menu);
    EXPECT_EQ(List->GetPopupMenu(), nullptr) << "the list's own property stays unset";
    Fill(3);
    List->SetFocus();
    Pump();
    ASSERT_EQ(GetFocus(), List->GetHandle());
    // The keys go the way the program's message loop takes them: the loop
    // offers each key to the focused control before it is dispatched.
    const auto AltK = [] {
        // Alt goes down before K and comes up after it, so K is pressed with the modifier held.
        TestKey(VK_MENU, true);
        TestKey('K', true);
        TestKey('K', false);
        TestKey(VK_MENU, false);
        Application->ProcessMessages();
    };
    AltK();
    EXPECT_EQ(Clicks, 1);
    // Without the shortcut's modifier the key is the list's.
    TestKey('K', true);
    TestKey('K', false);
    Application->ProcessMessages();
    EXPECT_EQ(Clicks, 1);
    Container->SetPopupMenu(nullptr);
    // With the container's menu gone the list has nothing to fall back on.
    EXPECT_EQ(List->GetEffectivePopupMenu(), nullptr);
}

TEST_F(TcxCustomInnerListBoxTest, StandingAloneItHandlesTabAndEnterItself) {
    auto* Alone = new TcxCustomInnerListBox(Form);
    Alone->SetParent(Form);
    Alone->SetBounds(200, 20, 80, 80);
    Alone->GetItems()->Add("One");
    Pump();
    std::vector<std::string> Saw;
    Alone->OnKeyPress = [&](TObject*, char& Key) { Saw.push_back("press " + std::to_string(int(Key))); };
    Alone->OnKeyUp = [&](TObject*, Word& Key, TShiftState) { Saw.push_back("up " + std::to_string(Key)); };
    Alone->SetFocus();
    Pump();
    ASSERT_EQ(GetFocus(), Alone->GetHandle());
    for (const WORD Key : {WORD(VK_RETURN), WORD(VK_TAB)}) {
        TestKey(Key, true);
        TestKey(Key, false);
        Pump();
    }
    // Both keys that stop at a container arrive here as a press and then a key up.
    EXPECT_EQ(Saw, (std::vector<std::string>{"press 13", "up 13", "press 9", "up 9"}));
}

TEST_F(TcxCustomInnerListBoxTest, StandingAloneItFreesItsBars) {
    // With no owner to free it, the test has to delete this list itself. Its bars already exist,
    // though neither the list nor the bar checked has a parent.
    auto* Alone = new TcxCustomInnerListBox(nullptr);
    EXPECT_EQ(Alone->GetContainer(), nullptr);
    EXPECT_EQ(Alone->GetHScrollBar()->GetParent(), nullptr);
    delete Alone; // the leak checker sees the bars go
}

} // namespace
