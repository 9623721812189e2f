// The container list box: its size, the integral height with borders and
// scroll bars, the forwarded list messages, drawing, the disabled colour
// and a binding that selects by stored text and may refuse changes.
#include "ui/editors/cxListBox.h"
#include "ControlTestSupport.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsMessages.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxScrollBar.h"

#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// A binding over one stored text that can refuse changes.
struct TTestBinding : TcxDataBinding {
    using TcxDataBinding::TcxDataBinding;
    Variant Stored = Null();
    bool Allow = true;
    bool FailOnExit = false;
    int Resets = 0;
    std::vector<TObject*> Executed, Updated;
    bool ExecuteAction(TObject* Action) override {
        Executed.push_back(Action);
        return true;
    }
    bool UpdateAction(TObject* Action) override {
        Updated.push_back(Action);
        return true;
    }
    Variant GetStoredValue() override { return Stored; }
    void SetStoredValue(const Variant& Value) override { Stored = Value; }
    bool Modify() override { return Allow; }
    void Reset() override { ++Resets; }
    void UpdateDataOnExit() override {
        if (FailOnExit) throw Exception("refused");
        UpdateData();
    }
};

TcxDataBinding* MakeTestBinding(TcxListBox* L) {
    return new TTestBinding(L, L);
}

struct ListBoxTest : TControlTest {
    TcxListBox* L = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        L = new TcxListBox(Form, &MakeTestBinding);
        L->SetParent(Form);
        L->SetLeft(10);
        L->SetTop(10);
        Pump();
    }
    TTestBinding* Binding() { return static_cast<TTestBinding*>(L->GetDataBinding()); }
    void Fill(int N) {
        for (int I = 0; I < N; ++I)
            L->GetItems()->Add("item " + std::to_string(I));
    }
    int FontHeight() { return L->GetInnerListBox()->GetcxCanvas()->FontHeight(L->GetFont()); }
};

TEST_F(ListBoxTest, StartsAtItsSizeAroundABorderlessInnerList) {
    TcxListBox Plain(nullptr);
    EXPECT_EQ(Plain.GetWidth(), 121);
    EXPECT_EQ(Plain.GetHeight(), 97);
    EXPECT_EQ(Plain.GetInnerListBox()->GetBorderStyle(), bsNone);
    EXPECT_FALSE(Plain.GetInnerListBox()->GetTabStop());
    EXPECT_EQ(Plain.GetInnerListBox()->GetContainer(), &Plain);
    EXPECT_TRUE(Plain.GetAutoComplete());
    EXPECT_TRUE(Plain.GetExtendedSelect());
    EXPECT_FALSE(Plain.GetIntegralHeight());
    for (const char* Name : {"AutoComplete", "Columns", "ExtendedSelect", "IntegralHeight", "ItemHeight",
                             "Items", "ListStyle", "MultiSelect", "ScrollWidth", "Sorted", "TabWidth",
                             "OnData", "OnDataFind", "OnDataObject", "OnDrawItem", "OnMeasureItem"})
        EXPECT_NE(GetPropInfo(TcxListBox::ClassRef(), Name), nullptr) << Name;
    // The list messages reach the inner list box.
    Fill(3);
    EXPECT_EQ(SendMessage(L->GetHandle(), LB_GETCOUNT, 0, 0), 3);
    SendMessage(L->GetHandle(), LB_SETCURSEL, 1, 0);
    EXPECT_EQ(L->GetItemIndex(), 1);
    EXPECT_EQ(SendMessage(L->GetHandle(), LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessage(L->GetHandle(), LB_GETLOCALE, 0, 0), 0x0409);
    // A point of the list box finds the row under it inside the inner list.
    TcxInnerListBox* Inner = L->GetInnerListBox();
    ASSERT_GT(Inner->GetLeft() + Inner->GetTop(), 0);
    const TRect Row = Inner->ItemRect(2);
    EXPECT_EQ(L->ItemAtPos(TPoint{Inner->GetLeft() + Row.Left + 3, Inner->GetTop() + Row.Bottom - 1}, true),
              2);
    EXPECT_EQ(L->ItemAtPos(TPoint{Inner->GetLeft() + 3, Inner->GetTop() + Row.Bottom + 40}, true), -1);
}

TEST_F(ListBoxTest, IntegralHeightShowsWholeItemsWithBordersAndBars) {
    Fill(20);
    L->SetIntegralHeight(true);
    const TRect E = L->GetBorderExtent();
    const int Fh = FontHeight(), Borders = E.Top + E.Bottom;
    const struct {
        int Asked;
        int Got;
    } Cases[] = {{Borders + 3 * Fh, Borders + 3 * Fh},          // already whole
                 {Borders + 3 * Fh + Fh / 2, Borders + 3 * Fh}, // rounds down
                 {Borders + 4 * Fh - 1, Borders + 3 * Fh},
                 {Borders + 1, Borders + Fh}, // never below one item
                 {0, Borders + Fh}};
    for (const auto& C : Cases) {
        int H = C.Asked;
        L->AdjustToIntegralHeight(H);
        EXPECT_EQ(H, C.Got) << C.Asked;
        L->SetHeight(C.Asked);
        EXPECT_EQ(L->GetHeight(), C.Got) << C.Asked;
    }
    // A height far past the items (a damaged stored form) is counted in
    // rows of the font's height, without overflowing.
    for (const int Huge : {std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 7, 1 << 30}) {
        int H = Huge;
        L->AdjustToIntegralHeight(H);
        EXPECT_LE(H, Huge);
        EXPECT_GT(H, Huge - Fh);
        EXPECT_EQ((H - Borders) % Fh, 0) << Huge;
    }
    // Filling the side of the form: the height is left alone.
    for (const TAlign A : {alLeft, alRight, alClient}) {
        L->SetAlign(A);
        // The form's 300 pixels are not a whole number of items.
        ASSERT_NE((300 - Borders) % Fh, 0);
        EXPECT_EQ(L->GetHeight(), 300) << A;
        L->SetAlign(alNone);
    }
}

TEST_F(ListBoxTest, AScrollWidthBeyondTheRoomLeftAddsTheHorizontalBar) {
    Fill(20);
    L->SetWidth(100);
    const TRect E = L->GetBorderExtent();
    const int Fh = FontHeight(), Borders = E.Top + E.Bottom;
    const int Room = 100 - E.Left - E.Right - GetSystemMetrics(SM_CXVSCROLL);
    const int Bar = GetSystemMetrics(SM_CYHSCROLL);
    L->SetIntegralHeight(true);
    // Four pixels more than the room: the bar's height joins.
    L->SetScrollWidth(Room - 4 + 1);
    int H = Borders + 3 * Fh + Bar;
    L->AdjustToIntegralHeight(H);
    EXPECT_EQ(H, Borders + 3 * Fh + Bar);
    // Just fits: no bar.
    L->SetScrollWidth(Room - 4);
    H = Borders + 3 * Fh;
    L->AdjustToIntegralHeight(H);
    EXPECT_EQ(H, Borders + 3 * Fh);
}

TEST_F(ListBoxTest, TheBindingSelectsByStoredTextAndStoresTheSelection) {
    Binding()->Stored = Variant(AnsiString("b"));
    TStringList Items;
    Items.Add("a");
    Items.Add("b");
    Items.Add("c");
    L->SetItems(&Items);
    EXPECT_EQ(L->GetItemIndex(), 1);
    Binding()->Stored = Variant(AnsiString("zzz"));
    L->SetItems(&Items);
    EXPECT_EQ(L->GetItemIndex(), -1);
    // Null matches only an empty item.
    Binding()->Stored = Null();
    Items.Add("");
    L->SetItems(&Items);
    EXPECT_EQ(L->GetItemIndex(), 3);
    L->SetItemIndex(2);
    L->UpdateData();
    EXPECT_EQ(VarToStr(Binding()->Stored), "c");
    L->SetItemIndex(-1);
    L->UpdateData();
    EXPECT_EQ(VarToStr(Binding()->Stored), "");
}

TEST_F(ListBoxTest, ARefusingBindingKeepsTheSelection) {
    Fill(5);
    L->SetItemIndex(1);
    L->SetFocus();
    Pump();
    Binding()->Allow = false;
    int Presses = 0;
    L->GetInnerListBox()->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Presses; };
    const TRect R = L->GetInnerListBox()->ItemRect(3);
    Click(L->GetInnerListBox(), R.Left + 3, R.Top + 2);
    EXPECT_EQ(L->GetItemIndex(), 1);
    EXPECT_EQ(Presses, 1);
    TestKey(VK_DOWN, true);
    TestKey(VK_DOWN, false);
    Pump();
    EXPECT_EQ(L->GetItemIndex(), 1);
    Binding()->Allow = true;
    // Far enough apart not to be a double click.
    Advance(2000);
    Click(L->GetInnerListBox(), R.Left + 3, R.Top + 2);
    EXPECT_EQ(L->GetItemIndex(), 3);
    // Esc resets through the binding.
    SendMessage(L->GetInnerListBox()->GetHandle(), WM_CHAR, VK_ESCAPE, 0);
    EXPECT_EQ(Binding()->Resets, 1);
}

TEST_F(ListBoxTest, AFailedStoreOnLeavingKeepsTheFocus) {
    Fill(3);
    int Exits = 0;
    L->OnExit = [&](TObject*) { ++Exits; };
    L->SetFocus();
    Pump();
    Binding()->FailOnExit = true;
    EXPECT_THROW(L->Perform(CM_EXIT, 0, 0), Exception);
    EXPECT_EQ(Exits, 0);
    Binding()->FailOnExit = false;
    L->SetItemIndex(2);
    L->Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(Exits, 1);
    EXPECT_EQ(VarToStr(Binding()->Stored), "item 2");
}

TEST_F(ListBoxTest, DrawingAndTheDisabledColour) {
    Fill(3);
    L->SetListStyle(lbOwnerDrawFixed);
    std::vector<int> Drawn;
    TcxCanvas* Seen = nullptr;
    L->OnDrawItem = [&](TcxListBox*, TcxCanvas* C, Integer I, TRect R, TOwnerDrawState) {
        Drawn.push_back(I);
        Seen = C;
        C->FillRect(R, clRed);
    };
    L->GetInnerListBox()->Repaint();
    Pump();
    EXPECT_EQ(Drawn, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Seen, L->GetInnerListBox()->GetcxCanvas());
    EXPECT_EQ(TestWindowPixel(L->GetInnerListBox()->GetHandle(), 5, 2), ColorToRGB(clRed));
    // Unassigned: the platform draws the text.
    L->OnDrawItem = nullptr;
    L->GetInnerListBox()->Repaint();
    Pump();
    EXPECT_NE(TestWindowPixel(L->GetInnerListBox()->GetHandle(), 5, 2), ColorToRGB(clRed));
    L->SetEnabled(false);
    EXPECT_EQ(L->GetInnerListBox()->GetFont()->GetColor(), clBtnShadow);
    L->SetEnabled(true);
    EXPECT_NE(L->GetInnerListBox()->GetFont()->GetColor(), clBtnShadow);
    // The measure event reaches the list box's handler.
    int Measured = 0;
    L->SetOnMeasureItem([&](TcxListBox*, Integer, Integer& H) {
        ++Measured;
        H = 30;
    });
    L->SetListStyle(lbOwnerDrawVariable);
    L->GetItems()->Add("tall");
    EXPECT_EQ(L->GetInnerListBox()->ItemRect(1).Height(), 30);
    EXPECT_GT(Measured, 0);
}

// The focused item carries one focus rectangle: drawn by the list box's
// draw-item handler when it has one (the inner list adds no second
// inverted one that would take it away), else by the inner list.
TEST_F(ListBoxTest, TheFocusedItemShowsOneFocusRectangle) {
    Fill(3);
    L->SetListStyle(lbOwnerDrawFixed);
    L->SetItemIndex(1);
    L->GetInnerListBox()->SetFocus();
    Pump();
    ASSERT_TRUE(L->GetInnerListBox()->Focused());
    const int H = L->GetInnerListBox()->ItemRect(1).Height();
    HWND Wnd = L->GetInnerListBox()->GetHandle();
    struct Case {
        const char* Name;
        bool Handler;
        TColor Fill; // of the focused item
    } Cases[] = {{"a handler", true, clWhite}, {"no handler", false, clHighlight}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.Handler)
            L->OnDrawItem = [](TcxListBox*, TcxCanvas* Canvas, Integer, TRect R, TOwnerDrawState State) {
                Canvas->FillRect(R, clWhite);
                if (State.Contains(odFocused)) Canvas->DrawFocusRect(R);
            };
        else
            L->OnDrawItem = nullptr;
        L->GetInnerListBox()->Repaint();
        Pump();
        // The dotted frame leaves at least one of two neighbouring edge
        // pixels off the fill; the item's middle keeps it.
        const bool Framed = TestWindowPixel(Wnd, 0, H) != ColorToRGB(C.Fill) ||
                            TestWindowPixel(Wnd, 1, H) != ColorToRGB(C.Fill);
        EXPECT_TRUE(Framed);
        EXPECT_EQ(TestWindowPixel(Wnd, L->GetInnerListBox()->GetClientWidth() - 3, H + H / 2),
                  ColorToRGB(C.Fill));
    }
    L->OnDrawItem = nullptr;
}

// An action neither the list box nor its inner list takes reaches the
// binding from both; the inner list's scroll bars are the box's own
// controls, the list itself is not.
TEST_F(ListBoxTest, ActionsReachTheBindingAndTheScrollBarsAreInternal) {
    TAction Action(nullptr);
    EXPECT_TRUE(L->ExecuteAction(&Action));
    EXPECT_TRUE(L->UpdateAction(&Action));
    EXPECT_TRUE(L->GetInnerListBox()->ExecuteAction(&Action));
    EXPECT_TRUE(L->GetInnerListBox()->UpdateAction(&Action));
    EXPECT_EQ(Binding()->Executed, (std::vector<TObject*>{&Action, &Action}));
    EXPECT_EQ(Binding()->Updated, (std::vector<TObject*>{&Action, &Action}));
    ASSERT_NE(L->GetInnerListBox()->GetVScrollBar(), nullptr);
    EXPECT_TRUE(L->IsInternalControl(L->GetInnerListBox()->GetVScrollBar()));
    EXPECT_TRUE(L->IsInternalControl(L->GetInnerListBox()->GetHScrollBar()));
    TButton Outside(Form);
    EXPECT_FALSE(L->IsInternalControl(&Outside));
}

// The list box's reading order, size limits, drag settings, input method
// and popup menu outlive a form stream.
TEST(ListBoxStream, AStoredListKeepsItsDragMenuAndLimits) {
    RegisterClasses({TcxListBox::ClassRef(), TPopupMenu::ClassRef()});
    TPanel Root(nullptr);
    Root.SetName("Root");
    auto* Menu = new TPopupMenu(&Root);
    Menu->SetName("Menu1");
    auto* L = new TcxListBox(&Root);
    L->SetName("List1");
    L->SetParent(&Root);
    L->SetParentBiDiMode(false);
    L->SetBiDiMode(bdRightToLeft);
    L->GetConstraints()->SetMinHeight(40);
    L->SetDragCursor(crHandPoint);
    L->SetDragKind(dkDock);
    L->SetDragMode(dmAutomatic);
    L->SetImeMode(imClose);
    L->SetImeName("Input");
    L->SetPopupMenu(Menu);
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, &Root);
    Stream.SetPosition(0);
    TPanel Copy(nullptr);
    ReadComponentFromStream(&Stream, &Copy);
    auto* Read = dynamic_cast<TcxListBox*>(Copy.FindComponent("List1"));
    ASSERT_NE(Read, nullptr);
    EXPECT_FALSE(Read->GetParentBiDiMode());
    EXPECT_EQ(Read->GetBiDiMode(), bdRightToLeft);
    EXPECT_EQ(Read->GetConstraints()->GetMinHeight(), 40);
    EXPECT_EQ(Read->GetDragCursor(), crHandPoint);
    EXPECT_EQ(Read->GetDragKind(), dkDock);
    EXPECT_EQ(Read->GetDragMode(), dmAutomatic);
    EXPECT_EQ(Read->GetImeMode(), imClose);
    EXPECT_EQ(Read->GetImeName(), "Input");
    EXPECT_EQ(Read->GetPopupMenu(), Copy.FindComponent("Menu1"));
    UnRegisterClass(TPopupMenu::ClassRef());
    UnRegisterClass(TcxListBox::ClassRef());
}

} // namespace

// A list that drags automatically starts the drag from a press on a selected
// item without touching the selection; released without a move, that press
// is a click and keeps only its item.
TEST_F(ListBoxTest, ADragCancelledActsOnThePressThatBeganIt) {
    Fill(5);
    L->SetMultiSelect(true);
    L->GetInnerListBox()->SetSelected(1, true);
    L->GetInnerListBox()->SetSelected(3, true);
    L->SetDragMode(dmAutomatic);
    Pump();
    const TRect R = L->GetInnerListBox()->ItemRect(3);
    Press(L->GetInnerListBox(), R.Left + 3, R.Top + 2);
    ASSERT_TRUE(L->Dragging());
    EXPECT_TRUE(L->GetInnerListBox()->GetSelected(1)) << "the press began only the drag";
    Release(L->GetInnerListBox(), R.Left + 3, R.Top + 2);
    EXPECT_FALSE(L->Dragging());
    EXPECT_FALSE(L->GetInnerListBox()->GetSelected(1));
    EXPECT_TRUE(L->GetInnerListBox()->GetSelected(3));
    EXPECT_EQ(L->GetInnerListBox()->GetSelCount(), 1);
}
