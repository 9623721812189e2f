// The list box's columns, tab stops, typed prefixes, virtual finding and
// objects, and the layout messages.
#include "VclTestSupport.h"

#include "platform/rtl/Ticks.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ListBoxTest : TVclFormTest {
    TListBox* L = nullptr;
    TManualTickClock Clock{1000};
    std::unique_ptr<TTickClockScope> Scope;
    void SetUp() override {
        TVclFormTest::SetUp();
        Scope = std::make_unique<TTickClockScope>(&Clock);
        L = new TListBox(Form);
        L->SetBounds(10, 10, 200, 84);
        L->SetParent(Form);
        L->SetItemHeight(16);
        Form->Show();
        Pump();
    }
    void TearDown() override {
        Scope.reset();
        TVclFormTest::TearDown();
    }
    void Add(std::initializer_list<const char*> Items) {
        for (const char* S : Items)
            L->GetItems()->Add(S);
    }
    void Char(char C) { SendMessage(L->GetHandle(), WM_CHAR, static_cast<BYTE>(C), 0); }
};

TEST_F(ListBoxTest, ColumnsFlowTopToBottomThenSideways) {
    for (int I = 0; I < 20; ++I)
        L->GetItems()->Add("item " + std::to_string(I));
    L->SetColumns(2);
    EXPECT_EQ(L->GetColumnWidth(), 100);
    const int Rows = L->GetClientHeight() / 16;
    ASSERT_GE(Rows, 2);
    // Item Rows is the top of the second column.
    EXPECT_EQ(L->ItemRect(Rows), (TRect{100, 0, 200, 16}));
    EXPECT_EQ(L->ItemRect(1), (TRect{0, 16, 100, 32}));
    EXPECT_EQ(L->ItemAtPos(TPoint{105, 20}, true), Rows + 1);
    EXPECT_EQ(L->ItemAtPos(TPoint{5, 5}, true), 0);
    // A new width is shared out again.
    L->SetWidth(300);
    Pump();
    EXPECT_EQ(L->GetColumnWidth(), 150);
    EXPECT_EQ(L->ItemRect(Rows).Left, 150);
    L->SetWidth(200);
    Pump();
    EXPECT_EQ(L->GetColumnWidth(), 100);
    // The message sets the width itself, and it stays.
    L->Perform(LB_SETCOLUMNWIDTH, 60, 0);
    L->SetWidth(240);
    Pump();
    EXPECT_EQ(L->GetColumnWidth(), 60);
    L->SetWidth(200);
    Pump();
    EXPECT_EQ(L->ItemAtPos(TPoint{65, 5}, true), Rows);
    EXPECT_EQ(L->ItemAtPos(TPoint{125, 5}, true), 2 * Rows);
    // Right moves a column on.
    L->SetItemIndex(1);
    L->SetFocus();
    Pump();
    SendMessage(L->GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(L->GetItemIndex(), 1 + Rows);
    SendMessage(L->GetHandle(), WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(L->GetItemIndex(), 1);
    // Back to one column: the old layout.
    L->SetColumns(0);
    EXPECT_EQ(L->ItemRect(1).Top, 16);
    EXPECT_EQ(L->ItemRect(1).Left, 0);
}

TEST_F(ListBoxTest, TabsJumpToTheStops) {
    L->GetItems()->Add("a\tb");
    L->GetItems()->Add("ab");
    L->SetTabWidth(16);
    EXPECT_EQ(L->GetTabWidth(), 16);
    Pump();
    L->Repaint();
    // The "b" after the tab starts at the stop (16 dialog units = four
    // quarter widths of "x"), not right after "a".
    const int Base = L->GetCanvas()->TextWidth("x");
    const int Stop = 2 + 16 * Base / 4;
    const int AWidth = L->GetCanvas()->TextWidth("a");
    ASSERT_GT(Stop, 2 + AWidth + 2);
    auto Ink = [&](int Row, int X0, int X1) {
        int N = 0;
        for (int X = X0; X < X1; ++X)
            for (int Y = Row * 16; Y < Row * 16 + 16; ++Y)
                if (TestWindowPixel(L->GetHandle(), X, Y) != TestWindowPixel(L->GetHandle(), 199 - 20, Y))
                    ++N;
        return N;
    };
    EXPECT_EQ(Ink(0, 2 + AWidth + 1, Stop - 1), 0);
    EXPECT_GT(Ink(0, Stop, Stop + AWidth), 0);
    // Stops by message, in dialog units.
    const int Stops[] = {40};
    EXPECT_EQ(L->Perform(LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(Stops)), TRUE);
    EXPECT_EQ(L->GetTabWidth(), 40);
    EXPECT_EQ(L->Perform(LB_SETTABSTOPS, 0, 0), TRUE);
    EXPECT_EQ(L->GetTabWidth(), 0);
    EXPECT_EQ(L->Perform(LB_SETTABSTOPS, 2, 0), FALSE);
    // Stops far beyond any width draw the rest out of sight, without
    // overflowing the arithmetic.
    const int Far[] = {0x7FFFFFFF, -0x7FFFFFFF, 0x40000000};
    EXPECT_EQ(L->Perform(LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(Far)), TRUE);
    L->GetItems()->Add("x\ty\tz\tw");
    L->Repaint();
    Pump();
    L->SetTabWidth(0x7FFFFFFF);
    L->Repaint();
    Pump();
    EXPECT_EQ(L->GetTabWidth(), 0x7FFFFFFF);
}

TEST_F(ListBoxTest, TypedPrefixesFindItemsUntilAPause) {
    Add({"apple", "banana", "blueberry", "cherry", "blackberry"});
    L->SetFocus();
    Pump();
    // "b", "l", "u": the prefix grows.
    Char('b');
    EXPECT_EQ(L->GetItemIndex(), 1);
    Char('l');
    EXPECT_EQ(L->GetItemIndex(), 2);
    Char('a');
    EXPECT_EQ(L->GetItemIndex(), 4);
    // After a pause a lone "b" steps on from the current item.
    Clock.Advance(TCustomListBox::AutoCompleteDelay + 1);
    Char('b');
    EXPECT_EQ(L->GetItemIndex(), 1);
    // Without AutoComplete each character jumps alone.
    L->SetAutoComplete(false);
    Char('b');
    EXPECT_EQ(L->GetItemIndex(), 2);
    Char('l');
    EXPECT_EQ(L->GetItemIndex(), 2);
    Char('C');
    EXPECT_EQ(L->GetItemIndex(), 3);
}

TEST_F(ListBoxTest, VirtualItemsAreFoundAndGiveTheirObjects) {
    L->SetStyle(lbVirtual);
    L->OnData = [](TWinControl*, Integer I, AnsiString& S) { S = "row " + std::to_string(I); };
    std::vector<AnsiString> Asked;
    L->OnDataFind = [&](TWinControl*, AnsiString Find) -> Integer {
        Asked.push_back(Find);
        return Find == "r" ? 7 : -1;
    };
    TObject Marker;
    L->OnDataObject = [&](TWinControl*, Integer I, TObject*& O) { O = I == 3 ? &Marker : nullptr; };
    L->SetCount(50);
    L->SetFocus();
    Pump();
    Char('r');
    EXPECT_EQ(L->GetItemIndex(), 7);
    Char('x');
    EXPECT_EQ(L->GetItemIndex(), 7);
    EXPECT_EQ(Asked, (std::vector<AnsiString>{"r", "rx"}));
    EXPECT_EQ(L->ItemObject(3), &Marker);
    EXPECT_EQ(L->Perform(LB_GETITEMDATA, 3, 0), reinterpret_cast<LRESULT>(&Marker));
    EXPECT_EQ(L->Perform(LB_GETITEMDATA, 50, 0), LB_ERR);
}

TEST_F(ListBoxTest, StorageLocaleAndFileMessages) {
    Add({"a", "b"});
    EXPECT_GE(L->Perform(LB_INITSTORAGE, 100, 0), 102);
    EXPECT_EQ(L->Perform(LB_INITSTORAGE, static_cast<WPARAM>(-1), 0), LB_ERRSPACE);
    // More than a list can ever hold is refused, not attempted; a large
    // request reserves a first share only.
    for (const WPARAM Huge : {WPARAM(0x7FFFFFFF), WPARAM(0x7FFFFFFE), WPARAM(1) << 40})
        EXPECT_EQ(L->Perform(LB_INITSTORAGE, Huge, 0), LB_ERRSPACE) << Huge;
    const LRESULT Reserved = L->Perform(LB_INITSTORAGE, 0x40000000, 0);
    EXPECT_GE(Reserved, 102);
    EXPECT_LT(Reserved, 0x40000000);
    EXPECT_EQ(L->Perform(LB_GETLOCALE, 0, 0), 0x0409);
    EXPECT_EQ(L->Perform(LB_SETLOCALE, 0x0407, 0), 0x0409);
    EXPECT_EQ(L->Perform(LB_GETLOCALE, 0, 0), 0x0407);
    EXPECT_EQ(L->Perform(LB_DIR, 0, reinterpret_cast<LPARAM>("*.*")), LB_ERR);
    EXPECT_EQ(L->Perform(LB_ADDFILE, 0, reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(L->GetCount(), 2);
}

} // namespace
