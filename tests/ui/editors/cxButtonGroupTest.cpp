// The button group: columns used for a number of items, where each item's
// button stands, the arrow keys between the buttons, one button per item
// kept in step with the items, and the caption text flags.
#include "ui/editors/cxButtonGroup.h"

#include "ControlTestSupport.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/dxThemeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a button group through a minimal subclass whose buttons are plain TButton controls. The
// group asks for a control through CreateButton, the new button enters itself in the group's
// control list, and its destructor takes it out again. The tests change items and columns through
// the properties, pump messages so that the layout catches up, and then compare the control list
// with the view info. Some tests work on separately created view data to check flags, states and
// style without painting the group.
class TTestButtonGroup;

// A plain button that joins its group's list while it lives.
class TTestGroupButton : public TButton {
public:
    explicit TTestGroupButton(TTestButtonGroup* AGroup);
    ~TTestGroupButton() override;
    TTestButtonGroup* Group;
};

class TTestButtonGroupProperties : public TcxCustomButtonGroupProperties {
    K_CLASS(TTestButtonGroupProperties, TcxCustomButtonGroupProperties)
public:
    explicit TTestButtonGroupProperties(TPersistent* AOwner = nullptr)
        : TcxCustomButtonGroupProperties(AOwner) {}
};

class TTestButtonGroup : public TcxCustomButtonGroup {
public:
    explicit TTestButtonGroup(TComponent* AOwner)
        : TcxCustomButtonGroup(AOwner, TTestButtonGroupProperties::ClassRef()) {}
    // The button is owned by the group and has already joined the list in its constructor, so it
    // must not be added here a second time.
    TWinControl* CreateButton() override { return new TTestGroupButton(this); }
};

TTestGroupButton::TTestGroupButton(TTestButtonGroup* AGroup) : TButton(AGroup), Group(AGroup) {
    Group->GetButtonControls().push_back(this);
}

TTestGroupButton::~TTestGroupButton() {
    // The list belongs to the group, so the group and its list must still exist when a button is
    // destroyed.
    auto& L = Group->GetButtonControls();
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
}

struct ButtonGroupTest : TControlTest {
    TTestButtonGroup* Group = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        Group = new TTestButtonGroup(Form);
        Group->AfterConstruction();
        Group->SetParent(Form);
        Group->SetBounds(10, 10, 300, 120);
        Pump();
    }
    TcxCustomButtonGroupProperties* Props() { return Group->GetGroupProperties(); }
    // Rebuilds the items from nothing with captions "Item 0", "Item 1" and so on. Pumping comes
    // before the state update so that the buttons and their layout exist by then, and again after
    // it to settle what the update caused.
    void SetItems(int N, int Columns) {
        Props()->GetItems()->Clear();
        Props()->SetColumns(Columns);
        for (int I = 0; I < N; ++I)
            static_cast<TcxButtonGroupItem*>(Props()->GetItems()->Add())
                ->SetCaption("Item " + std::to_string(I));
        Pump();
        Group->UpdateStateAtCursor(false);
        Pump();
    }
    // Gives the position in the control list, or -1 when no button has the focus.
    int FocusedButton() {
        auto& B = Group->GetButtonControls();
        for (std::size_t I = 0; I < B.size(); ++I)
            if (B[I]->Focused()) return static_cast<int>(I);
        return -1;
    }
};

// The expected counts follow from filling whole columns: rows are items divided by columns,
// rounded up, and the columns used are items divided by rows, rounded up. Four items in 3 columns
// need 2 rows and so fill 2 columns; six in 4 need 2 rows and fill 3. No items use no column.
TEST(ButtonGroupProperties, ColumnsUsedForTheItems) {
    const struct {
        int Items, Columns, Used;
    } Cases[] = {{0, 3, 0}, {4, 3, 2}, {5, 3, 3}, {7, 4, 4}, {3, 1, 1}, {2, 5, 2}, {6, 4, 3}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Items << " in " << C.Columns);
        TTestButtonGroupProperties P;
        P.SetColumns(C.Columns);
        for (int I = 0; I < C.Items; ++I)
            P.GetItems()->Add();
        EXPECT_EQ(P.GetColumnCount(), C.Used);
    }
}

TEST(ButtonGroupProperties, ColumnsBelowOneAreOne) {
    TTestButtonGroupProperties P;
    for (int V : {0, -5}) {
        // Starting from 3 tells a value raised to 1 from an assignment that was merely ignored,
        // which would leave 3.
        P.SetColumns(3);
        P.SetColumns(V);
        EXPECT_EQ(P.GetColumns(), 1);
    }
}

TEST_F(ButtonGroupTest, ItemsFillTheColumnsTopToBottom) {
    SetItems(4, 3);
    auto* V = static_cast<TcxButtonGroupViewInfo*>(Group->GetViewInfo());
    ASSERT_EQ(V->GetButtonCount(), 4);
    // The pairs are column, then row. Four items in 3 columns make 2 rows, so item 2 starts the
    // second column.
    const int Expected[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(V->GetGroupButton(I)->Column, Expected[I][0]);
        EXPECT_EQ(V->GetGroupButton(I)->Row, Expected[I][1]);
        EXPECT_EQ(V->GetGroupButton(I)->Caption, "Item " + std::to_string(I));
        // The button control stands where its view info says.
        EXPECT_EQ(Group->GetButtonControls()[static_cast<std::size_t>(I)]->GetBoundsRect(),
                  V->GetGroupButton(I)->Bounds);
    }
    EXPECT_EQ(V->GetGroupButton(2)->Bounds.Left, V->GetGroupButton(3)->Bounds.Left);
    // Subtracting 1 lets the columns touch: the second may begin exactly at the right edge of the
    // first, but must not overlap it.
    EXPECT_GT(V->GetGroupButton(2)->Bounds.Left, V->GetGroupButton(0)->Bounds.Right - 1);
}

TEST_F(ButtonGroupTest, ArrowsMoveTheFocusWithinTheGrid) {
    // Five items in 3 columns stand as 0,1 then 2,3 then 4 alone in the last column. So Right from
    // 2 reaches 4, while Right from 3 finds no cell in row 1 and stays. Up from 2 stays too,
    // instead of wrapping to 1 in the column before.
    SetItems(5, 3);
    const struct {
        int From;
        Word Key;
        int To;
    } Cases[] = {{4, VK_DOWN, 4}, {2, VK_RIGHT, 4}, {3, VK_RIGHT, 3}, {1, VK_UP, 0}, {1, VK_LEFT, 1},
                 {0, VK_DOWN, 1}, {4, VK_LEFT, 2},  {2, VK_UP, 2},    {3, VK_UP, 2}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.From << " key " << C.Key);
        Group->GetButtonControls()[static_cast<std::size_t>(C.From)]->SetFocus();
        Pump();
        ASSERT_EQ(FocusedButton(), C.From);
        // A copy is needed because the group zeroes the key it has used, while C.Key is const.
        Word K = C.Key;
        Group->DoEditKeyDown(K, TShiftState());
        Pump();
        EXPECT_EQ(FocusedButton(), C.To);
        if (C.To != C.From) {
            EXPECT_EQ(K, 0) << "a move takes the key";
        }
    }
}

TEST_F(ButtonGroupTest, OneButtonPerItem) {
    SetItems(3, 1);
    // A reference to the live list, so the sizes checked further down are the current ones.
    auto& B = Group->GetButtonControls();
    ASSERT_EQ(B.size(), 3u);
    TWinControl* First = B[0];
    // The new item goes to the front, yet the list keeps its first control. Controls therefore
    // belong to positions, not to particular items.
    auto* Inserted = static_cast<TcxButtonGroupItem*>(Props()->GetItems()->Insert(0));
    Inserted->SetCaption("New");
    Pump();
    ASSERT_EQ(B.size(), 4u) << "a button is appended";
    EXPECT_EQ(B[0], First) << "the others stay";
    // Index 1 now holds "Item 0", which the insertion moved up by one.
    Props()->GetItems()->Delete(1);
    Pump();
    EXPECT_EQ(B.size(), 3u);
    // Three items are left, so index 2 is the last one; its button alone is checked to be
    // disabled, and the first must stay enabled.
    static_cast<TcxButtonGroupItem*>(Props()->GetItems()->GetItem(2))->SetEnabled(false);
    Pump();
    EXPECT_TRUE(B[0]->GetEnabled());
    EXPECT_FALSE(B[2]->GetEnabled());
    Props()->GetItems()->Clear();
    Pump();
    EXPECT_TRUE(B.empty());
}

TEST_F(ButtonGroupTest, CaptionTextFlags) {
    // The caller owns the view data. It is created before word wrap is switched on, so the flags
    // have to be worked out from the properties at the time of the call.
    std::unique_ptr<TcxButtonGroupViewData> D(static_cast<TcxButtonGroupViewData*>(Group->NewViewData()));
    EXPECT_EQ(D->GetDrawTextFlags(), 609);
    Props()->SetWordWrap(true);
    EXPECT_EQ(D->GetDrawTextFlags(), 609) << "word wrap counts only in an automatic height";
    D->AutoHeight = true;
    // Against 609, the value 64 is gone and 128 and 1024 are added: 609 - 64 + 128 + 1024 = 1697.
    EXPECT_EQ(D->GetDrawTextFlags(), 1697);
}

TEST_F(ButtonGroupTest, ErasingLeavesTheBackgroundToThePaint) {
    SetItems(3, 1);
    TBitmap B;
    B.SetWidth(300);
    B.SetHeight(120);
    // The black fill is the marker: a sampled pixel that is no longer black was drawn by the erase
    // handling.
    B.GetCanvas()->GetBrush()->SetColor(clBlack);
    B.GetCanvas()->FillRect(TRect{0, 0, 300, 120});
    // The result 1 tells Windows that the erasing is done, so it does not fill the background
    // itself.
    EXPECT_EQ(Group->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(B.GetCanvas()->GetHandle()), 0), 1);
    int Touched = 0;
    // A step of 3 both ways samples 40 rows of 100 points, enough to catch a fill without reading
    // all 36000 pixels.
    for (int Y = 0; Y < 120; Y += 3)
        for (int X = 0; X < 300; X += 3)
            Touched += B.GetCanvas()->GetPixel(X, Y) != clBlack;
    EXPECT_EQ(Touched, 0);
}

// The buttons' mouse, keys and drag and drop reach the group, the points
// moved into the group's coordinates; a press on a button does not focus
// the group.
TEST_F(ButtonGroupTest, TheButtonsEventsAreTheGroups) {
    SetItems(4, 2);
    TWinControl* B = Group->GetButtonControls()[3];
    // Button 3 lies in the second column and row. An offset of zero would make button and group
    // coordinates equal and the checks below would prove nothing.
    ASSERT_GT(B->GetLeft(), 0);
    std::vector<std::string> Log;
    const auto At = [](const char* What, int X, int Y) {
        return std::string(What) + " " + std::to_string(X) + "," + std::to_string(Y);
    };
    Group->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) { Log.push_back(At("down", X, Y)); };
    Group->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int X, int Y) { Log.push_back(At("up", X, Y)); };
    Group->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Log.push_back("key down " + std::to_string(Key)); };
    Group->OnKeyPress = [&](TObject*, char& Key) { Log.push_back(std::string("key press ") + Key); };
    Group->OnKeyUp = [&](TObject*, Word& Key, TShiftState) { Log.push_back("key up " + std::to_string(Key)); };
    Press(B, 3, 4);
    Release(B, 3, 4);
    const int X = B->GetLeft() + 3, Y = B->GetTop() + 4;
    EXPECT_EQ(Log, (std::vector<std::string>{At("down", X, Y), At("up", X, Y)}));
    // The qualified call asks the group box's own Focused and passes by anything a derived class
    // puts in its place.
    EXPECT_FALSE(Group->TcxCustomGroupBox::Focused()) << "the press is the button's";
    int Moves = 0;
    // This handler stays set to the end of the test, so a later plain move that reached the group
    // from another point would fail its checks.
    Group->OnMouseMove = [&](TObject*, TShiftState, int MX, int MY) {
        ++Moves;
        EXPECT_EQ(MX, B->GetLeft() + 5);
        EXPECT_EQ(MY, B->GetTop() + 2);
    };
    MoveTo(B, 5, 2);
    EXPECT_GT(Moves, 0);

    Log.clear();
    B->SetFocus();
    Pump();
    // The messages go straight to the button's window procedure. No message loop translates the
    // key press here, so the character has to be sent on its own.
    SendMessage(B->GetHandle(), WM_KEYDOWN, 'Q', 0);
    SendMessage(B->GetHandle(), WM_CHAR, 'q', 0);
    SendMessage(B->GetHandle(), WM_KEYUP, 'Q', 0);
    EXPECT_EQ(Log, (std::vector<std::string>{"key down 81", "key press q", "key up 81"}));

    // A drag from elsewhere over a button is the group's to accept.
    auto* Source = new TPanel(Form);
    Source->SetParent(Form);
    // The group spans x 10 to 310, so a source at 320 lies outside it.
    Source->SetBounds(320, 10, 40, 40);
    int Overs = 0, Drops = 0;
    TPoint DropAt{};
    Group->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& Accept) {
        ++Overs;
        // Without acceptance the release would end the drag with no drop event.
        Accept = true;
    };
    Group->OnDragDrop = [&](TObject*, TObject*, int DX, int DY) {
        ++Drops;
        DropAt = TPoint{DX, DY};
    };
    MoveTo(Source, 5, 5);
    // True starts the drag at once, without waiting for the mouse to travel some distance.
    Source->BeginDrag(true);
    MoveTo(B, 6, 7);
    Release(B, 6, 7);
    EXPECT_GT(Overs, 0);
    EXPECT_EQ(Drops, 1);
    EXPECT_EQ(DropAt, (TPoint{B->GetLeft() + 6, B->GetTop() + 7}));
}

// The states a cell's buttons show: a button the mouse pressed stays
// pressed while the button is held, also after moving off and back.
TEST_F(ButtonGroupTest, ButtonStatesFollowTheHeldMouse) {
    SetItems(2, 1);
    std::unique_ptr<TcxButtonGroupViewData> D(static_cast<TcxButtonGroupViewData*>(Group->NewViewData()));
    TcxButtonGroupViewInfo V;
    D->Enabled = true;
    const TRect Bounds{0, 0, 300, 120};
    // The first pass has the mouse outside and only lays out the buttons, so that a point inside
    // button 1 can be taken.
    D->Calculate(Group->GetCanvas(), Bounds, TPoint{-1, -1}, mbRight, TShiftState(), &V, false);
    ASSERT_EQ(V.GetButtonCount(), 2);
    const TRect R = V.GetGroupButton(1)->Bounds;
    const TPoint In{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    const struct {
        const char* Name;
        TPoint P;
        TMouseButton Button;
        TShiftState Shift;
        bool MouseEvent;
        int State;
    } Steps[] = {
        {"hovered", In, mbRight, TShiftState(), false, ebsHotState},
        {"pressed", In, mbLeft, TShiftState{ssLeft}, true, ebsPressedState},
        {"held while moving", In, mbRight, TShiftState{ssLeft}, false, ebsPressedState},
        {"moved off", TPoint{-1, -1}, mbRight, TShiftState{ssLeft}, false, ebsNormalState},
        {"back over it", In, mbRight, TShiftState{ssLeft}, false, ebsPressedState},
        {"released", In, mbLeft, TShiftState(), true, ebsHotState},
    };
    // The index alone does not make a press: the "hovered" step runs with it set and still expects
    // the hot state. The steps share D and V and must run in this order, since the held ones build
    // on the press before them.
    D->PressedButtonIndex = 1;
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.Name);
        D->Calculate(Group->GetCanvas(), Bounds, S.P, S.Button, S.Shift, &V, S.MouseEvent);
        EXPECT_EQ(V.GetGroupButton(1)->State, S.State);
        EXPECT_EQ(V.GetGroupButton(0)->State, ebsNormalState);
        // Moving off sets this field to -1, yet moving back shows the button pressed again, so it
        // tells what is pressed now and not what the mouse is holding.
        EXPECT_EQ(V.PressedButton, S.State == ebsPressedState ? 1 : -1);
    }
}

// A themed look is asked of every button when the style is native and the
// button theme is there; transparency follows the style.
TEST_F(ButtonGroupTest, ButtonsTakeTheNativeStyleAndTransparency) {
    SetItems(2, 1);
    std::unique_ptr<TcxButtonGroupViewData> D(static_cast<TcxButtonGroupViewData*>(Group->NewViewData()));
    TcxButtonGroupViewInfo V;
    const TRect Bounds{0, 0, 300, 120};
    D->Calculate(Group->GetCanvas(), Bounds, TPoint{-1, -1}, mbRight, TShiftState(), &V, false);
    EXPECT_FALSE(V.GetGroupButton(0)->NativeStyle);
    EXPECT_FALSE(V.GetGroupButton(0)->Transparent);
    Group->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    Group->GetStyle()->SetButtonTransparency(ebtAlways);
    // Fresh view data is taken after the style change, while V is reused and must have its earlier
    // false values overwritten.
    D.reset(static_cast<TcxButtonGroupViewData*>(Group->NewViewData()));
    D->Calculate(Group->GetCanvas(), Bounds, TPoint{-1, -1}, mbRight, TShiftState(), &V, false);
    // Whether themes exist depends on the machine, so the expectation is asked for and not fixed
    // to true.
    EXPECT_EQ(V.GetGroupButton(1)->NativeStyle, AreThemesAvailable(TdxThemedObjectKinds{tokButton}));
    EXPECT_TRUE(V.GetGroupButton(1)->Transparent);
}

} // namespace
