// The combo box and the drop-down base under it: opening and closing by
// keys and mouse, taking or leaving the list's item, the list's rows and
// scroll bar, the editing styles, Revertable and ItemIndex.
#include "ComboTestSupport.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Messages.h"
#include "platform/win/SysColors.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/foundation/cxRegisteredClasses.h"
#include "ui/foundation/cxScrollBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The struct adds nothing, it only names the suite: the combo under test, its Props, Items, Focus,
// Key, Type, Open and List helpers and the Clicks counter all come from TComboFixture. gtest
// builds a new fixture for each TEST_F, so properties, items and click counts do not carry over
// from one test to the next.
struct TcxComboBoxTest : TComboFixture {};

TEST(ComboBoxProperties, StylesDefaultsAndRows) {
    TcxComboBoxProperties P;
    EXPECT_EQ(P.GetDropDownListStyle(), lsEditList);
    EXPECT_EQ(P.GetDropDownRows(), 8);
    EXPECT_TRUE(P.GetImmediateDropDown());
    EXPECT_TRUE(P.GetPopupAutoSize());
    EXPECT_FALSE(P.GetPopupSizeable());
    // Each style fixes both the editing style and whether a plain click opens the list. Of the
    // three, only lsFixedList opens on a click.
    const struct {
        TcxEditDropDownListStyle Style;
        TcxTextEditingStyle Editing;
        bool OnClick;
    } Cases[] = {{lsEditList, tesEdit, false}, {lsEditFixedList, tesEditList, false}, {lsFixedList, tesFixedList, true}};
    for (const auto& C : Cases) {
        P.SetDropDownListStyle(C.Style);
        EXPECT_EQ(P.GetEditingStyle(), C.Editing) << C.Style;
        EXPECT_EQ(P.IsDropDownOnClick(), C.OnClick) << C.Style;
    }
    // A row count below 1 is refused and the earlier count stays: after 0 and -2 the property
    // still reads 8, and only the 4 is taken over.
    P.SetDropDownRows(0);
    EXPECT_EQ(P.GetDropDownRows(), 8);
    P.SetDropDownRows(-2);
    EXPECT_EQ(P.GetDropDownRows(), 8);
    P.SetDropDownRows(4);
    EXPECT_EQ(P.GetDropDownRows(), 4);
    // The drop-down base's width rules: 0 is the editor's width, else at least the minimum.
    P.SetPopupMinWidth(50);
    // With the minimum at 50, a width of 20 is raised to 50. The -5 ends as 0 and not as 50,
    // because 0 has a meaning of its own that the minimum must not overwrite.
    P.SetPopupWidth(20);
    EXPECT_EQ(P.GetPopupWidth(), 50);
    P.SetPopupWidth(-5);
    EXPECT_EQ(P.GetPopupWidth(), 0);
    P.SetPopupMinHeight(30);
    P.SetPopupHeight(10);
    EXPECT_EQ(P.GetPopupHeight(), 30);
}

// Which setters tell the editors that use the properties to redraw: the
// list's style, rows and item height and the popup's look do, the popup's
// sizes (and DropDownAutoWidth) do not; an unchanged value never does.
TEST(ComboBoxProperties, TheSettersThatCallChanged) {
    TcxComboBoxProperties P;
    int Changes = 0;
    P.OnPropertiesChanged = [&](TObject*) { ++Changes; };
    // The rows run in order on the same P and build on each other. A "the same" row is only
    // unchanged because the row before it set that value, and the two minimum rows need the 120
    // and 90 set just before them. Inserting or moving a row can change the expected counts.
    const struct {
        const char* Name;
        std::function<void()> Set;
        int Changes;
    } Cases[] = {
        {"DropDownListStyle", [&] { P.SetDropDownListStyle(lsFixedList); }, 1},
        {"the same DropDownListStyle", [&] { P.SetDropDownListStyle(lsFixedList); }, 0},
        {"ItemHeight", [&] { P.SetItemHeight(20); }, 1},
        {"the same ItemHeight", [&] { P.SetItemHeight(20); }, 0},
        {"DropDownRows", [&] { P.SetDropDownRows(4); }, 1},
        {"the same DropDownRows", [&] { P.SetDropDownRows(4); }, 0},
        {"DropDownRows 0, refused", [&] { P.SetDropDownRows(0); }, 0},
        {"DropDownAutoWidth", [&] { P.SetPopupAutoSize(false); }, 0},
        {"PopupAlignment", [&] { P.SetPopupAlignment(taRightJustify); }, 1},
        {"PopupClientEdge", [&] { P.SetPopupClientEdge(true); }, 1},
        {"DropDownSizeable", [&] { P.SetPopupSizeable(true); }, 1},
        {"PopupSysPanelStyle", [&] { P.SetPopupSysPanelStyle(true); }, 1},
        {"DropDownWidth", [&] { P.SetPopupWidth(120); }, 0},
        {"PopupHeight", [&] { P.SetPopupHeight(90); }, 0},
        {"PopupMinHeight", [&] { P.SetPopupMinHeight(100); }, 0},
        {"PopupMinWidth", [&] { P.SetPopupMinWidth(130); }, 0},
    };
    for (const auto& C : Cases) {
        // Reset before each setter, so that the count compared belongs to this row alone.
        Changes = 0;
        C.Set();
        EXPECT_EQ(Changes, C.Changes) << C.Name;
    }
    // The minimums re-applied the sizes they guard.
    EXPECT_EQ(P.GetPopupHeight(), 100);
    EXPECT_EQ(P.GetPopupWidth(), 130);
}

TEST(ComboBoxProperties, AssignCopiesTheListSettings) {
    TcxComboBoxProperties A, B;
    // The source gets values that a new properties object does not have, such as 5 rows against
    // the default 8, so a setting that Assign forgets shows up as the default in B.
    A.SetDropDownListStyle(lsFixedList);
    A.SetDropDownRows(5);
    A.SetItemHeight(17);
    A.SetRevertable(true);
    A.SetPopupSizeable(true);
    A.GetItems()->Add("x");
    B.Assign(&A);
    EXPECT_EQ(B.GetDropDownListStyle(), lsFixedList);
    EXPECT_EQ(B.GetDropDownRows(), 5);
    EXPECT_EQ(B.GetItemHeight(), 17);
    EXPECT_TRUE(B.GetRevertable());
    EXPECT_TRUE(B.GetPopupSizeable());
    EXPECT_EQ(B.GetItems()->GetCount(), 1);
}

TEST(ComboBoxProperties, TheComboBoxKindIsRegistered) {
    TcxComboBox Probe(nullptr);
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxComboBoxProperties::ClassRef());
    // A negative index stands for a class that is not registered. The assert ends the test there,
    // before GetDescription is asked for an entry that does not exist.
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "ComboBox|Represents the combo box editor");
}

TEST_F(TcxComboBoxTest, AFixedListOpensOnAClickAndLettersJump) {
    Props()->SetDropDownListStyle(lsFixedList);
    Items({"Alpha", "Beta", "Bravo", "Charlie"});
    Focus();
    // No caret: the fixed list shows no inner edit.
    EXPECT_FALSE(Combo->NeedsInnerEdit());
    Click(Combo, 30, 10);
    EXPECT_TRUE(Open());
    Combo->CloseUp(false);
    EXPECT_FALSE(Open());
    // Letters typed one after another form one search text, matched without regard to case: "b"
    // finds Beta, the first item starting with it, "br" moves on to Bravo, and "brq" starts no
    // item, so Bravo stays.
    Type("b");
    EXPECT_EQ(Text(), "Beta");
    Type("r");
    EXPECT_EQ(Text(), "Bravo");
    Type("q"); // continues no item: the item stays
    EXPECT_EQ(Text(), "Bravo");
}

TEST_F(TcxComboBoxTest, AnEditFixedListCompletesItemsAndRefusesOtherTexts) {
    Props()->SetDropDownListStyle(lsEditFixedList);
    // With the immediate opening off, the completion is tested on the closed list and does not
    // depend on a popup.
    Props()->SetImmediateDropDown(false);
    Items({"1", "2", "4", "Multi"});
    Focus();
    Type("M");
    EXPECT_EQ(Text(), "Multi");
    // The items go from 2 to 4, so "3" is a text of the same form as its neighbours and is refused
    // only because the list lacks it.
    Variant Good(AnsiString("Multi")), Bad(AnsiString("3"));
    EXPECT_TRUE(Props()->IsDisplayValueValid(Good, true));
    EXPECT_FALSE(Props()->IsDisplayValueValid(Bad, true));
    // Typing a character that starts no item leaves the text alone.
    Type("x");
    EXPECT_EQ(Text(), "Multi");
}

TEST_F(TcxComboBoxTest, TheListIsAsHighAsItsRowsAndScrollsBeyondThem) {
    Props()->SetDropDownRows(4);
    // With four rows allowed, the counts go to the limit, over it and back under it. The bar
    // therefore has to appear for five items and also disappear again for three.
    const struct {
        int Count;
        bool ScrollBar;
    } Cases[] = {{4, false}, {5, true}, {3, false}};
    for (const auto& C : Cases) {
        Props()->GetItems()->Clear();
        for (int I = 0; I < C.Count; ++I)
            Props()->GetItems()->Add(AnsiString("item ") + AnsiString(1, char('a' + I)));
        Focus();
        Combo->DropDown();
        Pump();
        ASSERT_TRUE(Open()) << C.Count;
        TcxComboBoxListBox* L = List();
        // The height follows the smaller of the two numbers: 5 items give 4 rows and a scroll bar,
        // 3 items give 3 rows and no blank space below them.
        const int Rows = std::min(C.Count, 4);
        // The qualified call asks TControl for the height itself, so a GetHeight declared in a
        // class further down does not answer instead.
        EXPECT_EQ(L->TControl::GetHeight(), Rows * L->GetItemHeight(0)) << C.Count;
        // The list may have no scroll bar object at all; the && counts that as no visible bar and
        // avoids calling through a null pointer.
        EXPECT_EQ(L->GetVScrollBar() && L->GetVScrollBar()->GetVisible(), C.ScrollBar) << C.Count;
        Combo->CloseUp(false);
    }
}

TEST_F(TcxComboBoxTest, TheListIsAsWideAsItsWidestTextWithRoomForTheScrollBar) {
    Props()->SetDropDownRows(2);
    Items({"a", "a much longer text than the editor is wide", "b"});
    Focus();
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Open());
    TSize S{};
    Combo->GetComboLookupData()->GetListSize(500, 0, S);
    TCanvas* C = List()->GetCanvas();
    // Text width depends on the font, so the canvas must take the list's font before measuring.
    // Otherwise the expected width could come from another font than the one the list measures
    // with.
    C->GetFont()->Assign(List()->GetFont());
    const int Widest = C->TextWidth("a much longer text than the editor is wide");
    // Three items in two rows need a vertical scroll bar, so its system width is added to the
    // widest text and the fixed 4 pixels. Without that addition the bar would cover the end of the
    // longest item.
    EXPECT_EQ(S.cx, Widest + 4 + GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(S.cy, 2 * List()->GetItemHeight(0));
    // A width limit below the list's width adds the horizontal bar's height.
    Combo->GetComboLookupData()->GetListSize(500, 40, S);
    EXPECT_EQ(S.cy, 2 * List()->GetItemHeight(0) + GetSystemMetrics(SM_CYHSCROLL));
    // Only a lower bound is checked, since the popup window may be wider than the list's text
    // needs.
    EXPECT_GE(Combo->GetPopupWindow()->GetWidth(), Widest + 4);
}

TEST_F(TcxComboBoxTest, SizingSnapsToWholeRows) {
    Props()->SetDropDownRows(3);
    Items({"a", "b", "c", "d", "e", "f"});
    Focus();
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Open());
    TcxComboBoxLookupData* L = Combo->GetComboLookupData();
    const int IH = List()->GetItemHeight(0);
    const int V = GetSystemMetrics(SM_CXVSCROLL);
    const int Width = List()->GetWidth();
    // The asked height goes to the nearest whole row, with one row as the least. With rows of 13
    // pixels, 55 becomes 52 (four rows), 65 stays, 23 becomes 26 (two rows), and 6, which is
    // nearer to no row at all, becomes 13.
    const struct {
        int Asked, Expected;
    } Cases[] = {{4 * IH + 3, 4 * IH}, {5 * IH, 5 * IH}, {2 * IH - 3, 2 * IH}, {IH / 2, IH}};
    for (const auto& C : Cases) {
        // S is passed in with the asked size and comes back with the adjusted one, so every case
        // starts from a new S.
        TSize S{Width, C.Asked};
        EXPECT_TRUE(L->AdjustListSize(S));
        EXPECT_EQ(S.cy, C.Expected) << C.Asked;
        EXPECT_GE(S.cx, V);
    }
}

TEST_F(TcxComboBoxTest, AnEmptyListNeverOpens) {
    Focus();
    Combo->DropDown();
    // Opening can be queued rather than done inside the call. Without the Pump the check could
    // pass merely because the opening had not run yet.
    Pump();
    EXPECT_FALSE(Open());
    // The button and F4 are tried as well, because each is a way of its own to ask for the list,
    // and none of them may show an empty popup.
    Combo->DoButtonDown(0);
    Pump();
    EXPECT_FALSE(Open());
    Key(VK_F4);
    EXPECT_FALSE(Open());
}

TEST_F(TcxComboBoxTest, WritingItemIndexClicksOnceAndRevertableWraps) {
    Items({"a", "b", "c"});
    // A click is raised when the index really changes: going to 1 counts once, and writing 1 again
    // leaves the counter at 1.
    Combo->SetItemIndex(1);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Text(), "b");
    Combo->SetItemIndex(1);
    EXPECT_EQ(Clicks, 1);
    Props()->SetRevertable(true);
    // Index 2 is the last of three items, so the step made by the double click has to wrap round
    // to 0 instead of leaving the list.
    Combo->SetItemIndex(2);
    Combo->DblClick();
    EXPECT_EQ(Combo->GetItemIndex(), 0);
    EXPECT_EQ(Text(), "a");
    // Without Revertable a double click steps nowhere.
    Props()->SetRevertable(false);
    Combo->DblClick();
    EXPECT_EQ(Combo->GetItemIndex(), 0);
}

TEST_F(TcxComboBoxTest, F4OpensAndClosesTakingTheItemAltF4IsNotTaken) {
    Props()->SetDropDownListStyle(lsFixedList);
    Items({"a", "b", "c"});
    Combo->SetItemIndex(0);
    Focus();
    Key(VK_F4);
    ASSERT_TRUE(Open());
    Key(VK_DOWN);
    Key(VK_DOWN);
    // Moving in the open list leaves the item until the list closes.
    EXPECT_EQ(Text(), "a");
    // The two Down keys moved the list from row 0 to row 2 without touching the text. Closing with
    // F4 takes that row, so the text jumps from "a" straight to "c".
    Key(VK_F4);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Text(), "c");
    // DoEditKeyDown takes the key by reference and sets it to 0 when the key is used up. It is
    // called directly here so that K can be read afterwards: Alt+F4 must come out unchanged, as
    // Windows uses it to close the window.
    Word K = VK_F4;
    Combo->DoEditKeyDown(K, TShiftState{ssAlt});
    Pump();
    EXPECT_EQ(K, VK_F4);
    EXPECT_FALSE(Open());
}

TEST_F(TcxComboBoxTest, EnterTakesTheItemEscLeavesItAndIsConsumedOnlyOnAnItem) {
    Props()->SetDropDownListStyle(lsFixedList);
    Items({"a", "b", "c"});
    Combo->SetItemIndex(0);
    Focus();
    Key(VK_F4);
    Key(VK_DOWN);
    // As with Alt+F4 above, the direct call lets the test see whether the key was used up, which
    // the Key helper does not report.
    Word K = VK_ESCAPE;
    Combo->DoEditKeyDown(K, TShiftState{});
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Text(), "a");
    EXPECT_EQ(K, 0); // "a" is an item: the Esc ends here
    Key(VK_F4);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Text(), "b");

    // A free text that is no item: the Esc goes on to the editor.
    Props()->SetDropDownListStyle(lsEditList);
    Combo->SetEditValue(Variant(AnsiString("zz")));
    Focus();
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Open());
    // It starts as true and the handler clears it, so it ends false only if the Esc got past the
    // closing of the popup and reached OnAfterKeyDown. Inside the lambda the parameter Key hides
    // the helper of the same name.
    bool Consumed = true;
    Combo->OnAfterKeyDown = [&](TObject*, Word& Key, TShiftState) {
        if (Key == VK_ESCAPE) Consumed = false;
    };
    Key(VK_ESCAPE);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(Consumed);
}

TEST_F(TcxComboBoxTest, ALetterWithImmediateDropDownOpensTheListFirst) {
    Items({"Alpha", "Beta"});
    Focus();
    Type("B");
    EXPECT_TRUE(Open());
    EXPECT_EQ(Text(), "Beta");
    // The switch is turned off while the list is still open, and the list is then closed by hand.
    // The "A" thus starts from a closed list and has to leave it closed.
    Props()->SetImmediateDropDown(false);
    Combo->CloseUp(false);
    Type("A");
    EXPECT_FALSE(Open());
}

TEST_F(TcxComboBoxTest, LeavingClosesWithoutTakingTheItem) {
    Props()->SetDropDownListStyle(lsFixedList);
    Items({"a", "b", "c"});
    auto* Other = new TcxComboBox(Form);
    // The test calls AfterConstruction itself, since C++ does not run it after a constructor the
    // way Delphi does. Form owns the second editor, so there is no delete.
    Other->AfterConstruction();
    Other->SetParent(Form);
    Other->SetBounds(10, 60, 120, 21);
    Combo->SetItemIndex(0);
    Focus();
    Key(VK_F4);
    Key(VK_DOWN);
    // Moving the focus is a way of closing that must not take the row: the list stood on "b", and
    // the text has to remain "a".
    Other->SetFocus();
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Text(), "a");
}

TEST_F(TcxComboBoxTest, ThePopupIsAsWideAsTheEditorUnlessAWidthIsGiven) {
    Items({"a", "b"});
    // With the automatic size on, the list's content could widen the popup. Switched off, the
    // width comes from PopupWidth alone, where 0 gives the editor's 120 pixels.
    Props()->SetPopupAutoSize(false);
    const struct {
        int Width, Expected;
    } Cases[] = {{0, 120}, {200, 200}};
    for (const auto& C : Cases) {
        Props()->SetPopupWidth(C.Width);
        Focus();
        Combo->DropDown();
        Pump();
        ASSERT_TRUE(Open());
        EXPECT_EQ(Combo->GetPopupWindow()->GetWidth(), C.Expected) << C.Width;
        Combo->CloseUp(false);
    }
}

TEST_F(TcxComboBoxTest, APickedItemFromTheMouseIsTaken) {
    Items({"a", "b", "c"});
    Focus();
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Open());
    TcxComboBoxListBox* L = List();
    const int IH = L->GetItemHeight(0);
    // IH + IH / 2 is the middle of the second row: with rows of 13 pixels it is 19, inside 13 to
    // 25. The two positions differ by a pixel, so the list sees the mouse move before the click.
    MoveTo(L, 5, IH + IH / 2);
    MoveTo(L, 6, IH + IH / 2);
    Click(L, 6, IH + IH / 2);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Text(), "b");
    EXPECT_EQ(Clicks, 1);
}

} // namespace

namespace {

TEST_F(TcxComboBoxTest, TheOpenListPaintsEveryRowAndTheCurrentOneHighlighted) {
    Props()->SetDropDownListStyle(lsFixedList);
    Props()->SetDropDownRows(5);
    Items({"Off", "Low", "Medium", "High", "Very high", "Maximum"});
    Combo->SetItemIndex(2);
    Focus();
    Key(VK_F4);
    ASSERT_TRUE(Open());
    Pump();
    TcxComboBoxListBox* L = List();
    const int IH = L->GetItemHeight(0);
    // Both are pixel counts, as a comparison adds 0 or 1. Row 2 fills 2 * IH up to 3 * IH and is
    // searched for the highlight colour; row 1, less its edge lines, is searched for text. The
    // second limit is low because letters cover few pixels and smoothed edges do not match the
    // exact text colour.
    int Highlight = 0, Ink = 0;
    for (int X = 2; X < 40; ++X) {
        for (int Y = 2 * IH; Y < 3 * IH; ++Y)
            Highlight += TestWindowPixel(L->GetHandle(), X, Y) == ColorToRGB(clHighlight);
        for (int Y = IH + 1; Y < 2 * IH - 1; ++Y)
            Ink += TestWindowPixel(L->GetHandle(), X, Y) == ColorToRGB(clWindowText);
    }
    EXPECT_GT(Highlight, 100) << "the current row in the highlight colour";
    EXPECT_GT(Ink, 3) << "the second row's text";
}

// A row is ItemHeight high when that is 1 or more, else as high as the
// list's own rows, and OnMeasureItem has the last word; the list is as high
// as its rows.
TEST_F(TcxComboBoxTest, ItemHeightAndOnMeasureItemSizeTheRows) {
    Props()->SetDropDownListStyle(lsFixedList);
    Items({"a", "b", "c"});
    Focus();
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Open());
    // The row height without ItemHeight or a handler is read first, as two of the cases below are
    // expressed through it and it depends on the font in use.
    const int Own = List()->GetItemHeight(0);
    Combo->CloseUp(false);
    std::vector<int> Measured;
    // AHeight arrives holding the height worked out so far, and the handler changes it in place.
    // Adding 11 to row 1 turns 20 into 31, which shows that the handler runs after ItemHeight was
    // applied.
    auto Measure = [&](TcxCustomComboBox* AControl, int AIndex, TcxCanvas* ACanvas, int& AHeight) {
        EXPECT_EQ(AControl, Combo);
        EXPECT_NE(ACanvas, nullptr);
        Measured.push_back(AIndex);
        if (AIndex == 1) AHeight += 11;
    };
    const struct {
        const char* Name;
        int ItemHeight;
        bool Measures;
        int Heights[3];
    } Cases[] = {{"the list's own", 0, false, {Own, Own, Own}},
                 {"ItemHeight", 20, false, {20, 20, 20}},
                 {"ItemHeight, then measured", 20, true, {20, 31, 20}},
                 {"the list's own, then measured", 0, true, {Own, Own + 11, Own}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Props()->SetItemHeight(C.ItemHeight);
        Props()->OnMeasureItem = C.Measures ? TcxComboMeasureItemEvent(Measure) : TcxComboMeasureItemEvent();
        // Emptied before each opening, so that a filled list proves the handler was called for
        // this case and not for an earlier one.
        Measured.clear();
        Combo->DropDown();
        Pump();
        ASSERT_TRUE(Open());
        TcxComboBoxListBox* L = List();
        for (int I = 0; I < 3; ++I)
            EXPECT_EQ(L->GetItemHeight(I), C.Heights[I]) << I;
        // The height has to be the sum of the single rows: 20 + 31 + 20 gives 71, where three
        // times the first row would give only 60 and cut off the last one.
        EXPECT_EQ(L->TControl::GetHeight(), C.Heights[0] + C.Heights[1] + C.Heights[2]);
        EXPECT_EQ(!Measured.empty(), C.Measures);
        Combo->CloseUp(false);
    }
    // The handler refers to the local Measured by reference, so it is taken off before that vector
    // goes out of scope.
    Props()->OnMeasureItem = nullptr;
}

// With OnDrawItem the handler draws every row shown, in its place.
TEST_F(TcxComboBoxTest, OnDrawItemDrawsTheRowsInsteadOfTheList) {
    Props()->SetDropDownListStyle(lsFixedList);
    Items({"a", "b", "c"});
    std::vector<int> Drawn;
    Props()->OnDrawItem = [&](TcxCustomComboBox* AControl, TcxCanvas* ACanvas, int AIndex, const TRect& ARect,
                              TOwnerDrawState) {
        EXPECT_EQ(AControl, Combo);
        Drawn.push_back(AIndex);
        ACanvas->FillRect(ARect, clRed);
    };
    Focus();
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Open());
    TcxComboBoxListBox* L = List();
    // Invalidate only marks the list for painting; Update then paints it within the call, so the
    // handler has run before Drawn and the pixels are read.
    L->Invalidate();
    L->Update();
    // A row may be drawn several times and in any order, so each index is looked up instead of
    // comparing the whole vector.
    for (int I = 0; I < 3; ++I)
        EXPECT_NE(std::find(Drawn.begin(), Drawn.end(), I), Drawn.end()) << I;
    const int IH = L->GetItemHeight(0);
    EXPECT_EQ(TestWindowPixel(L->GetHandle(), 3, IH + IH / 2), ColorToRGB(clRed))
        << "the handler's drawing stays";
    Combo->CloseUp(false);
    Props()->OnDrawItem = nullptr;
}

} // namespace

namespace {

TEST_F(TcxComboBoxTest, AltReleasedAloneLeavesNoQueuedCharacter) {
    Items({"Alpha", "Beta"});
    Props()->SetImmediateDropDown(false);
    Focus();
    HWND Inner = Combo->GetInnerEditControl()->GetHandle();
    ASSERT_EQ(GetFocus(), Inner);
    // The posted character waits in the queue while the sent key release is handled at once, so
    // the release comes first and finds the "q" still pending. For Alt the character is dropped
    // before Pump can deliver it; for Shift below it arrives.
    PostMessage(Inner, WM_CHAR, 'q', 0);
    SendMessage(Inner, WM_KEYUP, VK_MENU, 0);
    Pump();
    EXPECT_EQ(Text(), "");
    // Any other key released leaves the queue alone.
    PostMessage(Inner, WM_CHAR, 'q', 0);
    SendMessage(Inner, WM_KEYUP, VK_SHIFT, 0);
    Pump();
    EXPECT_EQ(Text(), "q");
}

TEST_F(TcxComboBoxTest, AClickOnTheTextIsNoClickOfTheCombo) {
    Items({"Alpha", "Beta"});
    Props()->SetImmediateDropDown(false);
    Focus();
    TWinControl* Inner = Combo->GetInnerEditControl();
    ASSERT_NE(Inner, nullptr);
    // Only a change of the item clicks: pressing and releasing on the text,
    // on the editor's own area or on its window does not.
    Click(Inner, 5, 5);
    Click(Combo, 2, 2);
    SendMessage(Inner->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
    SendMessage(Inner->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
    Pump();
    EXPECT_EQ(Clicks, 0);
    EXPECT_FALSE(Open());
    // The counter is shown to work: a real change of the item raises it to 1, so the 0 above was
    // not just a handler that is never called.
    Combo->SetItemIndex(1);
    EXPECT_EQ(Clicks, 1);
}

// In place with its list open, the arrows walk the list and Enter takes
// the row: they are not the editor's click key.
TEST_F(TcxComboBoxTest, AnInPlaceFixedListWalksItsOpenListByKeys) {
    auto* Cell = TcxCustomEdit::CreateInplace<TcxComboBox>(Form);
    Cell->SetParent(Form);
    Cell->SetBounds(10, 60, 120, 21);
    TcxComboBoxProperties* P = Cell->GetComboBoxProperties();
    P->SetDropDownListStyle(lsFixedList);
    for (const char* S : {"a", "b", "c", "d", "e"})
        P->GetItems()->Add(S);
    // This local counts clicks on the button and hides the fixture's Clicks, which belongs to
    // another editor.
    int Clicks = 0;
    P->OnButtonClick = [&](TObject*, int) { ++Clicks; };
    // Activate takes the pointer by reference and sets up the data for this series of cells. The
    // test keeps it and deletes it at the end, once the cell no longer works with it.
    TcxCustomEditData* Data = nullptr;
    Cell->Activate(Data);
    Cell->SetItemIndex(0);
    Cell->DropDown();
    Pump();
    ASSERT_TRUE(Cell->HasPopupWindow());
    // From row 0, three Downs and one Up lead to row 2, so Enter must give "c". The Up shows that
    // both directions walk the list.
    for (Word K : {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP})
        Key(K);
    EXPECT_TRUE(Cell->HasPopupWindow());
    EXPECT_EQ(Clicks, 0) << "no button is clicked by the arrows";
    Key(VK_RETURN);
    EXPECT_FALSE(Cell->HasPopupWindow());
    EXPECT_EQ(Cell->GetItemIndex(), 2);
    AnsiString S;
    Cell->GetDisplayText(S);
    EXPECT_EQ(S, "c");
    delete Data;
}

TEST_F(TcxComboBoxTest, AnInPlaceComboKeepsASizedListPerActivationSeries) {
    auto* Cell = TcxCustomEdit::CreateInplace<TcxComboBox>(Form);
    Cell->SetParent(Form);
    Cell->SetBounds(10, 60, 120, 21);
    TcxComboBoxProperties* P = Cell->GetComboBoxProperties();
    P->SetPopupSizeable(true);
    P->SetDropDownRows(3);
    for (const char* S : {"a", "b", "c", "d", "e", "f"})
        P->GetItems()->Add(S);
    TcxCustomEditData* Data = nullptr;
    // Every opening passes the same Data, which is what makes the activations one series. The
    // second Pump is needed because DropDown in place only queues the opening.
    auto OpenCell = [&] {
        Cell->Activate(Data);
        Pump();
        Cell->DropDown();
        Pump();
        EXPECT_TRUE(Cell->HasPopupWindow());
    };
    OpenCell();
    TcxCustomEditPopupWindow* W = Cell->GetPopupWindow();
    const int Width = W->GetWidth(), Height = W->GetHeight();
    // The user sizes the list 40 pixels wider and one row higher.
    const int Row = Cell->GetComboLookupData()->GetComboList()->GetItemHeight(0);
    // The flag stands in for the user's dragging: it marks the new bounds as a chosen size, which
    // CloseUp then stores in Data.
    Cell->SetPopupSizeChanged(true);
    W->SetBounds(W->GetLeft(), W->GetTop(), Width + 40, Height + Row);
    Cell->CloseUp(false);
    auto* D = dynamic_cast<TcxCustomDropDownEditData*>(Data);
    ASSERT_NE(D, nullptr);
    EXPECT_TRUE(D->PopupSizeChanged);
    EXPECT_EQ(D->Width, Width + 40);
    EXPECT_EQ(D->Height, Height + Row);
    // The properties, shared by all cells of the column, keep their size.
    EXPECT_EQ(P->GetPopupWidth(), 0);
    EXPECT_EQ(P->GetPopupHeight(), 0);
    Cell->Deactivate();
    // The next cell of the same series opens at the user's size.
    OpenCell();
    // W is the pointer from the first opening: the popup window outlives closing and deactivating,
    // and only its size is set anew.
    EXPECT_EQ(W->GetWidth(), Width + 40);
    EXPECT_EQ(W->GetHeight(), Height + Row);
    Cell->CloseUp(false);
    Cell->Deactivate();
    // A new series starts from the properties again.
    Data->Clear();
    OpenCell();
    EXPECT_EQ(W->GetWidth(), Width);
    EXPECT_EQ(W->GetHeight(), Height);
    Cell->CloseUp(false);
    Cell->Deactivate();
    delete Data;
}

TEST_F(TcxComboBoxTest, ThePopupReadsInTheEditorsDirection) {
    EXPECT_EQ(Combo->GetPopupWindow()->GetBiDiMode(), Combo->GetBiDiMode());
    Combo->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(Combo->GetPopupWindow()->GetBiDiMode(), bdRightToLeft);
    Combo->SetBiDiMode(bdLeftToRight);
    EXPECT_EQ(Combo->GetPopupWindow()->GetBiDiMode(), bdLeftToRight);
    // A popup made for a right-to-left editor starts so.
    auto* Other = new TcxComboBox(Form);
    // The direction is set before AfterConstruction, so the popup has to pick it up from the
    // editor during setup and cannot rely on being told of a later change.
    Other->SetBiDiMode(bdRightToLeft);
    Other->AfterConstruction();
    Other->SetParent(Form);
    EXPECT_EQ(Other->GetPopupWindow()->GetBiDiMode(), bdRightToLeft);
}

TEST_F(TcxComboBoxTest, TheListFollowsTheLookOfTheEditorsButton) {
    Items({"a", "b"});
    int Changes = 0;
    Combo->GetPopupControlsLookAndFeel()->OnChanged = [&](TcxLookAndFeel*, TcxLookAndFeelValues) { ++Changes; };
    // The order matters for the count of signals. btsHotFlat follows bts3D, so the kind changes
    // back to lfFlat, while btsSimple keeps lfFlat and must signal nothing.
    const struct {
        TcxEditButtonStyle Style;
        TcxLookAndFeelKind Kind;
    } Cases[] = {{btsFlat, lfFlat},         {btsUltraFlat, lfUltraFlat}, {bts3D, lfStandard},
                 {btsHotFlat, lfFlat},      {btsSimple, lfFlat}};
    // Starts from the kind the editor really has, so the first case is counted correctly whether
    // or not it changes anything.
    TcxLookAndFeelKind Prev = Combo->GetPopupControlsLookAndFeel()->GetKind();
    for (const auto& C : Cases) {
        const int Before = Changes;
        Combo->GetStyle()->SetButtonStyle(C.Style);
        Pump();
        Combo->UpdateStateAtCursor(false);
        EXPECT_EQ(Combo->GetPopupControlsLookAndFeel()->GetKind(), C.Kind) << C.Style;
        Focus();
        Combo->DropDown();
        Pump();
        ASSERT_TRUE(Open());
        // The list and its scroll bars paint in the popup's look.
        EXPECT_EQ(List()->GetLookAndFeel()->GetActiveKind(), C.Kind) << C.Style;
        Combo->CloseUp(false);
        // Signalled once per new kind, not for the same one again.
        EXPECT_EQ(Changes - Before, C.Kind != Prev ? 1 : 0) << C.Style;
        Prev = C.Kind;
    }
    // In place the editor style's own look decides.
    auto* Cell = TcxCustomEdit::CreateInplace<TcxComboBox>(Form);
    Cell->SetParent(Form);
    // The button style alone would give lfFlat, as in the table above. The style's own look says
    // lfUltraFlat, and in place that one has to win.
    Cell->GetStyle()->SetButtonStyle(btsFlat);
    Cell->GetStyle()->GetLookAndFeel()->SetKind(lfUltraFlat);
    EXPECT_EQ(Cell->GetPopupControlsLookAndFeel()->GetActiveKind(), lfUltraFlat);
}

TEST_F(TcxComboBoxTest, ADragFromTheButtonKeepsItPressed) {
    Items({"a", "b", "c"});
    Focus();
    // Six pixels in from the right edge lies on the drop-down button; in an editor 120 wide that
    // is X = 114.
    const int ButtonX = Combo->GetWidth() - 6;
    Press(Combo, ButtonX, 10);
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Combo->GetHotAndPopup());
    // Dragged over the editor with the button held: the hot state of the
    // open popup is left alone, so the pressed button stays pressed.
    MoveTo(Combo, ButtonX - 1, 10);
    EXPECT_FALSE(Combo->GetHotAndPopup());
    // Button 0 is the drop-down button, the same index that DoButtonDown is given elsewhere in
    // these tests.
    EXPECT_EQ(Combo->GetViewInfo()->PressedButton, 0);
    Release(Combo, ButtonX - 1, 10);
    EXPECT_TRUE(Open());
    // Moved over the editor without a button: it is hot under the popup.
    MoveTo(Combo, ButtonX - 2, 10);
    EXPECT_TRUE(Combo->GetHotAndPopup());
    Combo->CloseUp(false);
}

// A press on the drop-down button dragged off the button gives the popup up
// at once; released on the button it is a click that leaves the popup open.
TEST_F(TcxComboBoxTest, APressDraggedOffTheButtonClosesThePopup) {
    Items({"a", "b", "c"});
    Focus();
    const int ButtonX = Combo->GetWidth() - 6;
    const struct {
        const char* Name;
        int ReleaseX;
        bool Open;
    } Cases[] = {{"released on the button", ButtonX - 1, true}, {"dragged onto the text", 20, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Press(Combo, ButtonX, 10);
        ASSERT_TRUE(Open());
        MoveTo(Combo, C.ReleaseX, 10);
        // Checked before the release as well, because the popup has to close during the drag and
        // not only when the button comes up.
        EXPECT_EQ(Open(), C.Open) << "while the button is held";
        Release(Combo, C.ReleaseX, 10);
        EXPECT_EQ(Open(), C.Open);
        EXPECT_EQ(Text(), "") << "nothing taken";
        Combo->CloseUp(false);
        Pump();
    }
}

// Neither the editor nor its text shows a hint while the popup is open.
TEST_F(TcxComboBoxTest, NoHintWhileThePopupIsOpen) {
    Items({"a", "b"});
    Focus();
    HWND Inner = Combo->GetInnerEditControl()->GetHandle();
    for (bool Open : {false, true}) {
        // The loop variable hides the fixture's Open(), which is why the helper is called through
        // this below.
        SCOPED_TRACE(Open);
        if (Open) {
            Combo->DropDown();
            Pump();
            ASSERT_TRUE(this->Open());
        }
        // A result other than 0 to CM_HINTSHOW forbids the hint, so the answer of both windows
        // must be 0 with the list closed and non-zero with it open.
        for (HWND W : {Combo->GetHandle(), Inner})
            EXPECT_EQ(SendMessage(W, CM_HINTSHOW, 0, 0) != 0, Open);
    }
    Combo->CloseUp(false);
}

// A dock drag of the editor gives its popup up without taking the item; an
// ordinary drag leaves it open.
TEST_F(TcxComboBoxTest, ADockDragClosesThePopup) {
    Items({"a", "b"});
    const struct {
        TDragKind Kind;
        bool Open;
    } Cases[] = {{dkDrag, true}, {dkDock, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Kind);
        Combo->SetDragKind(C.Kind);
        Focus();
        Combo->DropDown();
        Pump();
        ASSERT_TRUE(Open());
        // Puts the list on a row, so that closing by mistake with the item taken would leave a
        // text behind.
        Key(VK_DOWN);
        Combo->BeginDrag(false);
        EXPECT_EQ(Open(), C.Open);
        // False ends the drag without a drop, so the next case starts with no drag in progress.
        Combo->EndDrag(false);
        Pump();
        if (!C.Open) {
            EXPECT_EQ(Text(), "") << "nothing taken";
        }
        Combo->CloseUp(false);
    }
}

TEST_F(TcxComboBoxTest, APastedItemOpensTheListAndBecomesTheItem) {
    Items({"Alpha", "Beta", "Gamma"});
    Focus();
    Clipboard()->SetAsText("Beta");
    Combo->PasteFromClipboard();
    // Opened at once; the item follows once the queued resynchronising runs.
    EXPECT_TRUE(Open());
    Pump();
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Text(), "Beta");
    // Pasting the same text again changes nothing and opens nothing.
    Combo->CloseUp(false);
    // The paste has to replace the text. Without the selection it would be added to the old one,
    // and "BetaBeta" would not be the same text again.
    Combo->SelectAll();
    Combo->PasteFromClipboard();
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    // Pasted into the open list, the list's item follows the text.
    Combo->DropDown();
    Pump();
    Clipboard()->SetAsText("Gamma");
    Combo->SelectAll();
    Combo->PasteFromClipboard();
    Pump();
    EXPECT_TRUE(Open());
    EXPECT_EQ(Combo->GetItemIndex(), 2);
    Combo->CloseUp(false);
}

TEST_F(TcxComboBoxTest, ARefusedValueKeepsTheListOpen) {
    Items({"Alpha", "Beta"});
    // With ImmediatePost a row taken from the list is posted while closing, so the validation
    // below is met inside CloseUp and not later when the editor is left.
    Props()->ImmediatePost = true;
    Props()->OnValidate = [](TObject*, Variant&, AnsiString& ErrorText, bool& Error) {
        Error = true;
        ErrorText = "refused";
    };
    Focus();
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Open());
    Key(VK_DOWN);
    // The refusal comes out of CloseUp as an exception, and the list has to remain open so that
    // another row can be chosen.
    EXPECT_THROW(Combo->CloseUp(true), Exception);
    EXPECT_TRUE(Open());
    // Change events were let go: closing without taking works as usual.
    Props()->OnValidate = nullptr;
    Combo->CloseUp(false);
    EXPECT_FALSE(Open());
}

TEST_F(TcxComboBoxTest, TheListIsInThePopupOnceTheEditorHasAWindow) {
    Items({"a", "b"});
    auto* Other = new TcxComboBox(Form);
    Other->AfterConstruction();
    Other->GetComboBoxProperties()->GetItems()->Add("x");
    // Items alone do not create the list box: it is still null until HandleNeeded gives the editor
    // its window. The popup then holds the list as its child but is not shown.
    EXPECT_EQ(Other->GetComboLookupData()->GetComboList(), nullptr);
    Other->SetParent(Form);
    Other->HandleNeeded();
    TcxComboBoxListBox* L = Other->GetComboLookupData()->GetComboList();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->GetParent(), Other->GetPopupWindow());
    EXPECT_FALSE(Other->HasPopupWindow());
}

TEST_F(TcxComboBoxTest, ALeftCellDropsItsPendingOpening) {
    auto* Cell = TcxCustomEdit::CreateInplace<TcxComboBox>(Form);
    Cell->SetParent(Form);
    Cell->SetBounds(10, 60, 120, 21);
    Cell->GetComboBoxProperties()->GetItems()->Add("a");
    TcxCustomEditData* Data = nullptr;
    Cell->Activate(Data);
    Pump();
    // The opening is queued; the cell is left before it runs.
    Cell->DropDown();
    EXPECT_FALSE(Cell->HasPopupWindow());
    Cell->Deactivate();
    // Without the Deactivate this Pump would run the queued opening. It shows that the request was
    // withdrawn and not merely late.
    Pump();
    EXPECT_FALSE(Cell->HasPopupWindow());
    delete Data;
}

TEST_F(TcxComboBoxTest, AnOpenCellKeepsArrowsAndShortcutsFromTheGrid) {
    auto* Cell = TcxCustomEdit::CreateInplace<TcxComboBox>(Form);
    Cell->SetParent(Form);
    Cell->SetBounds(10, 60, 120, 21);
    // One item is enough, but it is needed: an empty list would not open, and the cases with Open
    // set could not be reached.
    Cell->GetComboBoxProperties()->GetItems()->Add("a");
    TcxCustomEditData* Data = nullptr;
    Cell->Activate(Data);
    Pump();
    // While the list is open, Down, Tab and letters with Ctrl or Alt are kept by the cell. Plain
    // characters, space and Shift with a digit are not claimed, and with the list closed neither
    // Down nor Ctrl+A is. The open cases come first, so the list is closed only once.
    const struct {
        Word Key;
        TShiftState Shift;
        bool Open, Kept;
    } Cases[] = {{VK_DOWN, {}, true, true},   {VK_TAB, {}, true, true},   {'A', {ssCtrl}, true, true},
                 {'A', {ssAlt}, true, true},  {'A', {}, true, false},     {VK_SPACE, {}, true, false},
                 {'7', {ssShift}, true, false}, {VK_DOWN, {}, false, false}, {'A', {ssCtrl}, false, false}};
    for (const auto& C : Cases) {
        // The popup is opened or closed only when its state differs from the one wanted. Opening
        // needs a Pump, while closing takes effect within the call.
        if (C.Open != Cell->HasPopupWindow()) {
            if (C.Open) {
                Cell->DropDown();
                Pump();
            } else
                Cell->CloseUp(false);
        }
        ASSERT_EQ(Cell->HasPopupWindow(), C.Open);
        EXPECT_EQ(Cell->IsClickKey(C.Key, C.Shift), C.Kept) << C.Key << " open " << C.Open;
    }
    Cell->Deactivate();
    delete Data;
}

TEST_F(TcxComboBoxTest, PressedInTheEditorAndReleasedOnARowPicksIt) {
    Props()->SetDropDownListStyle(lsFixedList);
    Items({"a", "b", "c"});
    Focus();
    // A fixed list opens on the press itself, so the mouse button is still down when the pointer
    // enters the list.
    Press(Combo, 20, 10);
    ASSERT_TRUE(Open());
    TcxComboBoxListBox* L = List();
    const int IH = L->GetItemHeight(0);
    // Dragged into the list with the button held, released on the third row.
    MoveTo(L, 6, 2 * IH + IH / 2);
    MoveTo(L, 7, 2 * IH + IH / 2);
    Release(L, 7, 2 * IH + IH / 2);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Text(), "c");
    EXPECT_EQ(Clicks, 1);
    // The same from the drop-down button.
    Press(Combo, Combo->GetWidth() - 6, 10);
    ASSERT_TRUE(Open());
    // The list box survives closing, so L serves the second opening too. IH / 2 is the middle of
    // the first row, and taking "a" after "c" is a change, hence the second click.
    MoveTo(L, 6, IH / 2);
    MoveTo(L, 7, IH / 2);
    Release(L, 7, IH / 2);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Text(), "a");
    EXPECT_EQ(Clicks, 2);
}

} // namespace
