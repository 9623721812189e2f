// The combo box: its inner windows per style and their announcement, the
// drop-down list with its notifications, picking an item with the mouse,
// owner drawing and a subclassed list window.
#include "VclTestSupport.h"

#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsMessages.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Records the windows announced by WM_PARENTNOTIFY and the order of the
// notifications against the list's visibility.
class TRecordingCombo : public TComboBox {
    K_CLASS(TRecordingCombo, TComboBox)
public:
    using TComboBox::TComboBox;
    std::vector<HWND> Created;
    std::vector<std::string> Log;
    // WM_PARENTNOTIFY carries the event in the low word of WParam and the new child's handle in
    // LParam. Recording comes before the base class handles the message, in the order the windows
    // are announced.
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_PARENTNOTIFY && LOWORD(M.WParam) == WM_CREATE)
            Created.push_back(reinterpret_cast<HWND>(M.LParam));
        TComboBox::WndProc(M);
    }

protected:
    // The visibility is read before the base method runs, so the log shows where the notification
    // falls. The test expects hidden both here and in CloseUp: the first comes before the list
    // appears, the second after it has gone.
    void DropDown() override {
        Log.push_back(std::string("dropdown list ") +
                      (IsWindowVisible(GetListHandle()) ? "shown" : "hidden"));
        TComboBox::DropDown();
    }
    void CloseUp() override {
        Log.push_back(std::string("closeup list ") + (IsWindowVisible(GetListHandle()) ? "shown" : "hidden"));
        TComboBox::CloseUp();
    }
};

// A window procedure is a plain function without an object, so the previous procedure and the
// counter are globals.
WNDPROC OldListProc = nullptr;
int ListMessages = 0;
LRESULT CountingListProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_WINDOWPOSCHANGING) ++ListMessages;
    // Passing every message on keeps the list working; CallWindowProc is needed because the stored
    // value may be a handle and not a callable address.
    return CallWindowProcA(OldListProc, Wnd, Msg, WParam, LParam);
}

struct ComboBoxTest : TVclFormTest {
    // The simple style gets 100 pixels because its list stays open below the edit; the others need
    // just the closed height of 21. The items are added before the combo has a parent, so they
    // have to be in the list once its window exists.
    TRecordingCombo* NewCombo(TComboBoxStyle Style) {
        auto* C = new TRecordingCombo(Form);
        C->SetStyle(Style);
        C->SetBounds(10, 10, 120, Style == csSimple ? 100 : 21);
        for (const char* S : {"Alpha", "Beta", "Gamma", "Delta"})
            C->GetItems()->Add(S);
        C->SetParent(Form);
        Form->Show();
        Pump();
        return C;
    }
    int Changes = 0;
    void Changed(TObject*) { ++Changes; }
};

} // namespace

TEST_F(ComboBoxTest, InnerWindowsPerStyle) {
    struct Case {
        TComboBoxStyle Style;
        bool Edit;
        bool PopupList;
    } Cases[] = {{csSimple, true, false},
                 {csDropDown, true, true},
                 {csDropDownList, false, true},
                 {csOwnerDrawFixed, false, true}};
    for (const Case& C : Cases) {
        TRecordingCombo* Combo = NewCombo(C.Style);
        EXPECT_EQ(C.Edit, Combo->GetEditHandle() != nullptr) << C.Style;
        ASSERT_NE(nullptr, Combo->GetListHandle()) << C.Style;
        // WS_POPUP tells a list that drops down from one that sits inside the combo, as with
        // csSimple.
        const bool Popup = (GetWindowLongPtr(Combo->GetListHandle(), GWL_STYLE) & WS_POPUP) != 0;
        EXPECT_EQ(C.PopupList, Popup) << C.Style;
        // Both inner windows were announced, the edit first.
        std::vector<HWND> Expected;
        if (C.Edit) Expected.push_back(Combo->GetEditHandle());
        Expected.push_back(Combo->GetListHandle());
        EXPECT_EQ(Expected, Combo->Created) << C.Style;
        // Frees the combo before the next style is built at the same place on the form.
        Combo->Free();
    }
}

TEST_F(ComboBoxTest, DropDownAndCloseUpAroundTheList) {
    TRecordingCombo* C = NewCombo(csDropDownList);
    C->OnChange = TNotifyEvent(this, &ComboBoxTest::Changed);
    const TRect B = C->ButtonRect();
    const TPoint P = C->ClientToScreen(TPoint{(B.Left + B.Right) / 2, 10});
    TestClick(P.x, P.y);
    Pump();
    ASSERT_TRUE(C->GetDroppedDown());
    EXPECT_TRUE(IsWindowVisible(C->GetListHandle()));
    RECT LR{};
    GetWindowRect(C->GetListHandle(), &LR);
    EXPECT_EQ(C->ClientToScreen(TPoint{0, 21}).y, LR.top) << "under the control";
    // The third item, clicked in the list.
    const TPoint I = TPoint{LR.left + 10, LR.top + 1 + 2 * C->GetItemHeight() + 3};
    // The point lies two item heights below the first row, so the click picks index 2.
    TestMouseMove(I.x, I.y);
    TestClick(I.x, I.y);
    Pump();
    EXPECT_FALSE(C->GetDroppedDown());
    EXPECT_EQ(2, C->GetItemIndex());
    EXPECT_EQ("Gamma", C->GetComboText());
    EXPECT_EQ(1, Changes);
    EXPECT_EQ((std::vector<std::string>{"dropdown list hidden", "closeup list hidden"}), C->Log);
}

// A click away from the combo has to close the list and keep the item chosen before, index 1.
TEST_F(ComboBoxTest, ClickOutsideClosesWithoutChoice) {
    TRecordingCombo* C = NewCombo(csDropDown);
    C->SetItemIndex(1);
    C->SetDroppedDown(true);
    Pump();
    TestClick(390, 290);
    Pump();
    EXPECT_FALSE(C->GetDroppedDown());
    EXPECT_EQ(1, C->GetItemIndex());
    EXPECT_EQ("Beta", C->GetComboText());
}

TEST_F(ComboBoxTest, KeysOpenAndPickInTheEdit) {
    TRecordingCombo* C = NewCombo(csDropDown);
    C->OnChange = TNotifyEvent(this, &ComboBoxTest::Changed);
    C->GetEdit()->SetFocus();
    Pump();
    TestKeyPress(VK_F4);
    Pump();
    ASSERT_TRUE(C->GetDroppedDown());
    // Nothing is selected at first, so the first Down goes to Alpha and the second to Beta; Return
    // then closes the list.
    TestKeyPress(VK_DOWN);
    TestKeyPress(VK_DOWN);
    TestKeyPress(VK_RETURN);
    Pump();
    EXPECT_FALSE(C->GetDroppedDown());
    EXPECT_EQ("Beta", C->GetComboText());
    EXPECT_GE(Changes, 1);
}

// The button gives the focus somewhere to go: if the form took the arrow keys for moving between
// controls, the combo would lose the focus instead of going from item 0 to 2.
TEST_F(ComboBoxTest, ArrowsWalkAFocusedListInADialog) {
    TRecordingCombo* C = NewCombo(csDropDownList);
    auto* Next = new TButton(Form);
    Next->SetBounds(10, 40, 75, 25);
    Next->SetParent(Form);
    C->SetItemIndex(0);
    C->SetFocus();
    Pump();
    ASSERT_TRUE(C->Focused());
    TestKeyPress(VK_DOWN);
    TestKeyPress(VK_DOWN);
    Pump();
    // The keys pick in the list; the focus stays.
    EXPECT_TRUE(C->Focused());
    EXPECT_EQ(2, C->GetItemIndex());
    EXPECT_EQ("Gamma", C->GetComboText());
}

// An owner-draw handler draws on the combo's canvas; while the open list
// draws an item, that canvas lands on the list's item, and the closed box
// still gets its own drawing.
TEST_F(ComboBoxTest, OwnerDrawingOnTheCombosCanvasReachesTheOpenList) {
    TRecordingCombo* C = NewCombo(csOwnerDrawFixed);
    const TColor Colors[] = {clRed, clLime, clBlue, clYellow};
    C->OnDrawItem = [C, &Colors](TWinControl*, Integer Index, TRect R, TOwnerDrawState) {
        // An index outside 0 to 3 is drawn black, so the array is not read out of bounds.
        C->GetCanvas()->GetBrush()->SetColor(Index >= 0 && Index < 4 ? Colors[Index] : clBlack);
        C->GetCanvas()->FillRect(R);
    };
    C->SetItemIndex(2);
    C->SetDroppedDown(true);
    Pump();
    HWND List = C->GetListHandle();
    for (Integer I = 0; I < 4; ++I)
        EXPECT_EQ(TestWindowPixel(List, 5, I * C->GetItemHeight() + C->GetItemHeight() / 2),
                  COLORREF(ColorToRGB(Colors[I])))
            << I;
    C->SetDroppedDown(false);
    // Repainted after closing, the box must show blue, the colour of the selected item 2, and not
    // a colour left from drawing the list.
    C->Invalidate();
    Pump();
    EXPECT_EQ(TestWindowPixel(C->GetHandle(), 10, 10), COLORREF(ColorToRGB(clBlue)));
}

TEST_F(ComboBoxTest, OwnerDrawnItemsAndSubclassedList) {
    struct TDrawn {
        std::vector<Integer> Items;
        void Draw(TWinControl*, Integer Index, TRect, TOwnerDrawState) { Items.push_back(Index); }
    } Drawn;
    TRecordingCombo* C = NewCombo(csOwnerDrawFixed);
    C->OnDrawItem = TDrawItemEvent(&Drawn, &TDrawn::Draw);
    OldListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(C->GetListHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingListProc)));
    ListMessages = 0;
    C->SetItemIndex(3);
    C->Repaint();
    Pump();
    EXPECT_NE(Drawn.Items.end(), std::find(Drawn.Items.begin(), Drawn.Items.end(), 3)) << "the selected item";
    // Cleared so that the indexes found below come from opening the list and not from the earlier
    // drawing of item 3.
    Drawn.Items.clear();
    C->SetDroppedDown(true);
    Pump();
    EXPECT_GT(ListMessages, 0) << "placing the list goes through its procedure";
    for (Integer I = 0; I < 4; ++I)
        EXPECT_NE(Drawn.Items.end(), std::find(Drawn.Items.begin(), Drawn.Items.end(), I))
            << "list item " << I;
    C->SetDroppedDown(false);
    // The list's own procedure goes back while the window still exists, which ends the counting.
    SetWindowLongPtr(C->GetListHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OldListProc));
}
