// The filter drop-down under a column's filter button: its entries and
// size, what each choice does to the view's filter, the entry it selects
// for the filter in place, closing, and the filter dialogs it hands over to.
#include "TablePartsTestSupport.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Backend.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/data/cxDataFilter.h"
#include "ui/data/cxFilterValueList.h"
#include "ui/editors/cxFilterControlDialog.h"
#include "ui/editors/cxFilterDialog.h"
#include "ui/editors/cxListBox.h"
#include "ui/foundation/cxButtons.h"
#include "ui/grid/cxGridColumnHeaderViewInfo.h"
#include "ui/grid/cxGridFilterPopup.h"
#include "ui/grid/cxNavigatorButton.h"
#include "ui/grid/cxNavigatorControlButtons.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The fixture drives the popup as a user does, with mouse and key input sent to the site and to
// the inner list box, and reads the outcome from the filter criteria of the data controller. A
// test calls Start before it opens a list, because the helpers take their click positions from the
// header cells laid out for the filled grid.
class TGridFilterPopupTest : public TTablePartsTest {
protected:
    // The responders set by the tests capture locals by reference. An ASSERT that leaves a test
    // early skips the test's own reset, so the responder is dropped here, before the base class
    // takes the form down.
    void TearDown() override {
        SetDialogResponder(nullptr);
        TTablePartsTest::TearDown();
    }
    // The size test calls this again for each of its cases, so it must be able to refill a grid
    // that already holds records.
    void Start(Integer ARecords = 4) {
        View->GetOptionsView()->SetGroupByBox(false);
        Fill(ARecords);
        Paint();
        Pump();
    }
    TcxGridSite* Site() { return View->GetSite(); }
    TcxGridTableController* C() { return View->GetController(); }
    TcxGridFilterPopup* Popup() { return C()->GetFilterPopup(); }
    TcxListBox* List() { return Popup()->GetListBox(); }
    TcxDataFilterCriteria* Filter() { return View->GetDataController()->GetFilter(); }
    TcxGridColumnHeaderViewInfo* Header(TcxGridColumn* AColumn) {
        return VI()->GetHeaderViewInfo()->FindItem(AColumn);
    }
    // A column without a header cell gives null. The cast is unchecked and relies on FindArea
    // returning an area of the class asked for; a null area stays null through it, and Open
    // asserts on the result.
    TcxGridColumnHeaderFilterButtonViewInfo* Button(TcxGridColumn* AColumn) {
        TcxGridColumnHeaderViewInfo* H = Header(AColumn);
        return H ? static_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(
                       H->FindArea(TcxGridColumnHeaderFilterButtonViewInfo::ClassRef()))
                 : nullptr;
    }
    // Integer division drops the half: a button from 10 to 21 has its centre at 15, which is still
    // inside it.
    static TPoint Center(const TRect& R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    // Clicks the column's filter button with the mouse; the list stays open
    // without a message loop of its own so that the test goes on.
    void Open(TcxGridColumn* AColumn) {
        // This has to come before the click. In modal mode the press would not return until the
        // list had closed, and the check at the end of this helper would find nothing shown.
        Popup()->SetModalMode(false);
        TcxGridColumnHeaderFilterButtonViewInfo* B = Button(AColumn);
        // A fatal assertion returns from the function it stands in, so the helper has to be void,
        // and a failure here ends Open but not the test that called it.
        ASSERT_NE(B, nullptr);
        const TPoint P = Center(B->Bounds());
        Advance(1000);
        MoveTo(Site(), P.X, P.Y);
        Press(Site(), P.X, P.Y);
        Release(Site(), P.X, P.Y);
        Pump();
        ASSERT_TRUE(Popup()->IsShown());
    }
    // The first match from the top wins. The -1 for a missing text is also the item index of a
    // list with nothing selected, so a test that compares the two should know that the text is
    // there.
    Integer IndexOf(const std::string& AText) {
        for (Integer I = 0; I < List()->GetItems()->GetCount(); ++I)
            if (List()->GetItems()->Get(I) == AText) return I;
        return -1;
    }
    // Clicks entry AIndex of the open list.
    void Choose(Integer AIndex) {
        ASSERT_GE(AIndex, 0);
        TcxInnerListBox* Inner = List()->GetInnerListBox();
        const Integer H = List()->GetItemHeight();
        // The row is counted from the first visible entry and hit in its middle: with 13-pixel
        // rows and no scrolling, entry 4 gives 4 * 13 + 6 = 58. The list is not scrolled to the
        // entry, so one out of view gives a position outside the list.
        const Integer Y = (AIndex - Inner->GetTopIndex()) * H + H / 2;
        Advance(1000);
        MoveTo(Inner, 5, Y);
        Press(Inner, 5, Y);
        Release(Inner, 5, Y);
        Pump();
    }
    // Works on a list that is already open. The overload that takes a column opens the list first,
    // so a test that has called Open uses this one.
    void Choose(const std::string& AText) {
        const Integer I = IndexOf(AText);
        ASSERT_GE(I, 0) << AText;
        Choose(I);
    }
    void Choose(TcxGridColumn* AColumn, const std::string& AText) {
        Open(AColumn);
        Choose(AText);
    }
    // The conditions on the column, wherever they are.
    Integer ConditionCount(TcxGridColumn* AColumn) {
        Integer N = 0;
        // Groups can hold groups, so the walk calls itself, which needs a named std::function
        // rather than a plain lambda variable. Whatever is not a group is taken for a single
        // condition. A root with one condition on another column and an OR group of two on this
        // column gives 2.
        std::function<void(TcxFilterCriteriaItemList*)> Walk = [&](TcxFilterCriteriaItemList* L) {
            for (Integer I = 0; I < L->Count(); ++I) {
                TcxCustomFilterCriteriaItem* Item = L->Items(I);
                if (auto* Sub = dynamic_cast<TcxFilterCriteriaItemList*>(Item))
                    Walk(Sub);
                else if (static_cast<TcxFilterCriteriaItem*>(Item)->GetItemLink() == AColumn)
                    ++N;
            }
        };
        Walk(Filter()->GetRoot());
        return N;
    }
    // Gives one condition even if the column has several, which is why the tests that expect a
    // replacement look at ConditionCount too.
    TcxFilterCriteriaItem* Condition(TcxGridColumn* AColumn) { return Filter()->FindItemByItemLink(AColumn); }
    std::string ItemText(Integer I) { return std::string(List()->GetItems()->Get(I).c_str()); }
};

TEST_F(TGridFilterPopupTest, OpensUnderTheButtonWithTheColumnsEntries) {
    Start();
    // The null in record 1 brings the "(Blanks)" and "(NonBlanks)" entries into the list. The
    // other three records still hold both texts, so there are four fixed entries and two values,
    // six in total.
    View->GetDataController()->SetValue(1, 2, Null());
    TcxGridColumn* Kind = Column(2);
    Open(Kind);
    TcxGridColumnHeaderFilterButtonViewInfo* B = Button(Kind);
    EXPECT_EQ(Popup()->GetFilterButton(), B);
    EXPECT_EQ(B->GetState(), gcsPressed) << "drawn pressed while the list is open";
    EXPECT_TRUE(View->IsFocused()) << "the list counts as the view's focus";
    ASSERT_EQ(List()->GetItems()->GetCount(), 6);
    const char* Expected[] = {"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "even", "odd"};
    const TcxFilterValueItemKind Kinds[] = {fviAll, fviCustom, fviBlanks, fviNonBlanks, fviValue, fviValue};
    // The list box and the value list run in parallel: the same index gives an entry's text in one
    // and its kind and value in the other. Code that changes the order of one must change the
    // other.
    for (Integer I = 0; I < 6; ++I) {
        EXPECT_EQ(ItemText(I), Expected[I]);
        EXPECT_EQ(Popup()->GetValueList()->Items(I).Kind, Kinds[I]) << Expected[I];
    }
    EXPECT_EQ(List()->GetItemIndex(), -1) << "no condition on the column";
    EXPECT_EQ(List()->GetListStyle(), lbOwnerDrawFixed);
    // Below the button, its right edge at the header's right edge, a
    // one-pixel frame in the window text colour.
    RECT W;
    GetWindowRect(Popup()->GetHandle(), &W);
    const TRect H = Header(Kind)->Bounds();
    // GetWindowRect answers in screen coordinates, so the expected corner is converted from the
    // site's. It mixes two rectangles: the right edge of the header cell and the bottom of the
    // button.
    const TPoint BottomRight = Site()->ClientToScreen(TPoint{H.Right, B->Bounds().Bottom});
    EXPECT_EQ(W.right, BottomRight.X);
    EXPECT_EQ(W.top, BottomRight.Y);
    EXPECT_EQ(Popup()->GetFrameStyle(), pfkSingle);
    Popup()->Repaint();
    Pump();
    EXPECT_EQ(TestWindowPixel(Popup()->GetHandle(), 0, 0), Rgb(clWindowText));
    // The right and bottom of a window rectangle lie one past the last pixel, so the opposite
    // corner of the frame is at width - 1 and height - 1.
    EXPECT_EQ(TestWindowPixel(Popup()->GetHandle(), W.right - W.left - 1, W.bottom - W.top - 1), Rgb(clWindowText));
    // Escape closes it without a change; the button is released.
    TestKey(VK_ESCAPE, true);
    TestKey(VK_ESCAPE, false);
    Pump();
    EXPECT_FALSE(Popup()->IsShown());
    EXPECT_EQ(List()->GetItems()->GetCount(), 0) << "closing clears the list";
    EXPECT_EQ(Button(Kind)->GetState(), gcsNone);
    EXPECT_EQ(Filter()->GetRoot()->Count(), 0);
    // Reopened on the chosen value: its entry drawn selected, the others
    // on the window colour.
    Choose(Kind, "odd");
    Open(Kind);
    // The index is looked up again instead of being written as a number, since it depends on which
    // fixed entries the reopened list has.
    const Integer Odd = IndexOf("odd"), IH = List()->GetItemHeight();
    ASSERT_EQ(List()->GetItemIndex(), Odd);
    HWND Inner = List()->GetInnerListBox()->GetHandle();
    List()->GetInnerListBox()->Repaint();
    Pump();
    // The sample lies three pixels inside the right edge at mid-row, away from the text, which
    // starts at the left. The next line takes the same spot in row 0, the unselected "(All)".
    EXPECT_EQ(TestWindowPixel(Inner, List()->GetWidth() - 3, Odd * IH + IH / 2), Rgb(clHighlight));
    EXPECT_EQ(TestWindowPixel(Inner, List()->GetWidth() - 3, IH / 2), Rgb(clWindow));
    // An image is written when the variable is set; no expectation depends on it.
    if (const char* Dir = std::getenv("KELDRO_SNAPSHOTS"))
        SaveWindowPng(Popup()->GetHandle(), (std::string(Dir) + "/grid-filter-popup.png").c_str());
}

TEST_F(TGridFilterPopupTest, RowsAndWidthFollowTheCountAndTheHeader) {
    // A MaxCount of 0 means no limit on the visible rows, and a DropDownWidth of 0 means that the
    // width follows the texts. Rows counts the visible entries, which include "(All)" and
    // "(Custom...)": 30 values make 32 entries, cut to 15 with a scroll bar or shown in full
    // without a limit, and 3 values make 5.
    struct TCase {
        const char* Name;
        Integer Records, ColumnIndex, ColumnWidth, MaxCount, DropDownWidth;
        Integer Rows;
        bool ScrollBar;
        bool HeaderWide; // the window exactly as wide as the header
    };
    const TCase Cases[] = {
        {"30 values, 15 rows", 30, 0, 40, 15, 0, 15, true, false},
        {"no limit", 30, 0, 40, 0, 0, 32, false, false},
        {"below the limit", 3, 0, 40, 15, 0, 5, false, false},
        {"a narrow list under a wide header", 3, 1, 200, 15, 0, 5, false, true},
        {"a wide drop-down width", 3, 1, 60, 15, 150, 5, false, false},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        // Each case sets both options and its column's width, so nothing is carried over from the
        // case before, and does so before Start lays the grid out again.
        View->GetFiltering()->SetMaxDropDownCount(K.MaxCount);
        View->GetFiltering()->SetDropDownWidth(K.DropDownWidth);
        Column(K.ColumnIndex)->SetWidth(K.ColumnWidth);
        Start(K.Records);
        Open(Column(K.ColumnIndex));
        const Integer Count = List()->GetItems()->GetCount();
        TCanvas* Canvas = List()->GetInnerListBox()->GetCanvas();
        // Text measures depend on the font selected in the canvas, so the list's font goes in
        // before the row height and the widths are taken.
        Canvas->SetFont(List()->GetFont());
        const Integer ItemHeight = Canvas->TextHeight("Qq");
        EXPECT_EQ(List()->GetItemHeight(), ItemHeight);
        EXPECT_EQ(List()->GetClientHeight(), ItemHeight * K.Rows) << Count << " entries";
        Integer Widest = 0;
        for (Integer I = 0; I < Count; ++I) Widest = std::max<Integer>(Widest, Canvas->TextWidth(List()->GetItems()->Get(I)));
        // The list is as wide as the fixed drop-down width or, without one, the widest text plus 4
        // pixels; a scroll bar is added on top and does not eat into the text. A widest text of 70
        // pixels and a 17-pixel bar give 70 + 4 + 17 = 91.
        Integer Expected = (K.DropDownWidth ? K.DropDownWidth : Widest + 4) +
                           (K.ScrollBar ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        const Integer HeaderWidth = Header(Column(K.ColumnIndex))->Bounds().Width();
        if (K.HeaderWide) {
            // Without this guard the case could pass on a header too narrow to stretch anything.
            // When it holds, the list takes the header's width less the popup's borders, so that
            // the whole window matches: a 200-pixel header and 2 pixels of borders give a list of
            // 198.
            ASSERT_LT(Expected + Popup()->GetHorzBordersWidth(), HeaderWidth) << "the case needs a wide header";
            Expected = HeaderWidth - Popup()->GetHorzBordersWidth();
        }
        EXPECT_EQ(List()->GetWidth(), Expected);
        EXPECT_EQ(Popup()->GetWidth(), Expected + Popup()->GetHorzBordersWidth());
        EXPECT_GE(Popup()->GetWidth(), HeaderWidth);
        if (K.DropDownWidth) {
            // A fixed drop-down width is not cut down to the column: 150 is asked for under a
            // column of 60, and the window has to stand out past the header.
            EXPECT_GT(Popup()->GetWidth(), HeaderWidth);
        }
        const DWORD Style =
            static_cast<DWORD>(GetWindowLongA(List()->GetInnerListBox()->GetHandle(), GWL_STYLE));
        EXPECT_EQ((Style & WS_VSCROLL) != 0, K.ScrollBar);
        // Closed here so that the next case refills the grid and clicks the button with no list
        // open.
        Popup()->ClosePopup();
    }
}

TEST_F(TGridFilterPopupTest, EachChoiceRewritesTheColumnsConditions) {
    Start(6);
    TcxGridColumn* Name = Column(0);
    // Without a null in the Name column the list would have no "(Blanks)" or "(NonBlanks)" entry
    // for the cases to choose.
    View->GetDataController()->SetValue(2, 0, Null());
    struct TCase {
        const char* Entry;
        bool ActiveBefore;
        TcxFilterOperatorKind Operator;
        bool NullValue;
        const char* Text;
        Integer Records; // filtered
    };
    // Both blank choices become a comparison with null, equal for "(Blanks)" and not equal for
    // "(NonBlanks)", and both conditions read "blank". A value entry compares with the value and
    // keeps the entry's text.
    const TCase Cases[] = {
        {"(Blanks)", false, foEqual, true, "blank", 1},
        {"(NonBlanks)", false, foNotEqual, true, "blank", 5},
        {"n4", false, foEqual, false, "n4", 1},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Entry);
        // A value condition on the column and one on another column first.
        Filter()->BeginUpdate();
        // Clearing first matters because the condition chosen in the preceding case is still there
        // and would be counted again.
        Filter()->Clear();
        Filter()->AddItem(nullptr, Name, foEqual, Variant(AnsiString("n1")), "n1");
        Filter()->AddItem(nullptr, Column(2), foEqual, Variant(AnsiString("even")), "even");
        // The cases start with an inactive filter; otherwise the last expectation could not tell
        // activation by the choice from a filter that had been active before.
        Filter()->SetActive(K.ActiveBefore);
        Filter()->EndUpdate();
        Choose(Name, K.Entry);
        EXPECT_FALSE(Popup()->IsShown());
        EXPECT_EQ(ConditionCount(Name), 1) << "the column's conditions are replaced";
        EXPECT_EQ(ConditionCount(Column(2)), 1) << "another column's stays";
        TcxFilterCriteriaItem* Item = Condition(Name);
        ASSERT_NE(Item, nullptr);
        // The new condition goes straight under the root, next to the other column's, and not into
        // a group of its own.
        EXPECT_EQ(Item->GetParent(), Filter()->GetRoot());
        EXPECT_EQ(Item->GetOperatorKind(), K.Operator);
        EXPECT_EQ(VarIsNull(Item->GetValue()), K.NullValue);
        EXPECT_EQ(Item->GetDisplayValue(), K.Text);
        EXPECT_TRUE(Filter()->GetActive()) << "a choice of a value activates the filter";
    }
}

TEST_F(TGridFilterPopupTest, AllRemovesTheColumnsConditionsAndKeepsTheActiveState) {
    Start();
    TcxGridColumn* Name = Column(0);
    // Both starting states are needed: "(All)" must neither switch an inactive filter on, as the
    // choice of a value does, nor switch an active one off.
    for (bool Active : {false, true}) {
        SCOPED_TRACE(Active);
        Filter()->BeginUpdate();
        Filter()->Clear();
        Filter()->AddItem(nullptr, Name, foEqual, Variant(AnsiString("n1")), "n1");
        // This condition outlives the choice, so the criteria are not empty afterwards and an
        // active filter still has something to filter by.
        Filter()->AddItem(nullptr, Column(1), foGreater, Variant(1), "1");
        Filter()->SetActive(Active);
        Filter()->EndUpdate();
        Choose(Name, "(All)");
        EXPECT_EQ(ConditionCount(Name), 0);
        EXPECT_EQ(ConditionCount(Column(1)), 1);
        EXPECT_EQ(Filter()->GetActive(), Active);
    }
}

TEST_F(TGridFilterPopupTest, ReopeningSelectsTheEntryOfTheFilterInPlace) {
    Start();
    // The null makes the two blank entries available; n0 to n2 remain as values to choose.
    View->GetDataController()->SetValue(3, 0, Null());
    TcxGridColumn* Name = Column(0);
    // Chosen by the list itself.
    Choose(Name, "(NonBlanks)");
    // A choice closes the list, so the steps alternate: open, read the selected entry, choose the
    // next one in the list that is still open.
    Open(Name);
    EXPECT_EQ(List()->GetItemIndex(), IndexOf("(NonBlanks)"));
    Choose("(Blanks)");
    Open(Name);
    EXPECT_EQ(List()->GetItemIndex(), IndexOf("(Blanks)"));
    Choose("n2");
    Open(Name);
    EXPECT_EQ(List()->GetItemIndex(), IndexOf("n2"));
    // The last Open has no choice after it, so the list is closed by hand before the cases below
    // click the button again.
    Popup()->ClosePopup();
    // Set in code.
    struct TCase {
        const char* Name;
        std::function<void()> Build;
        const char* Selected; // nullptr: none
    };
    // One entry can stand for one plain condition. Two conditions in a nested group, or an
    // operator that no entry has, select "(Custom...)". An equality whose value is not among the
    // entries falls back to "(All)" although the column is filtered, and a filter on another
    // column selects nothing.
    const TCase Cases[] = {
        {"nested", [&] {
             TcxFilterCriteriaItemList* L = Filter()->GetRoot()->AddItemList(fboOr);
             Filter()->AddItem(L, Name, foEqual, Variant(AnsiString("n1")), "n1");
             Filter()->AddItem(L, Name, foEqual, Variant(AnsiString("n2")), "n2");
         }, "(Custom...)"},
        {"another operator", [&] { Filter()->AddItem(nullptr, Name, foGreater, Variant(AnsiString("n1")), "n1"); },
         "(Custom...)"},
        {"a value no record has", [&] { Filter()->AddItem(nullptr, Name, foEqual, Variant(AnsiString("zz")), "zz"); },
         "(All)"},
        {"another column only", [&] { Filter()->AddItem(nullptr, Column(1), foEqual, Variant(1), "1"); }, nullptr},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Filter()->BeginUpdate();
        Filter()->Clear();
        K.Build();
        Filter()->EndUpdate();
        Open(Name);
        EXPECT_EQ(List()->GetItemIndex(), K.Selected ? IndexOf(K.Selected) : -1);
        Popup()->ClosePopup();
    }
}

TEST_F(TGridFilterPopupTest, AMouseUpOutsideTheItemsOnlyCloses) {
    Start();
    // A condition added in code leaves the filter inactive. A choice would either activate the
    // filter or remove this condition, so the checks at the end would notice one.
    Filter()->AddItem(nullptr, Column(0), foEqual, Variant(AnsiString("n1")), "n1");
    Open(Column(0));
    TcxInnerListBox* Inner = List()->GetInnerListBox();
    const Integer H = List()->GetItemHeight();
    // Pressed on an entry, released below the list.
    Advance(1000);
    MoveTo(Inner, 5, H / 2);
    // The press lands on row 0, which is "(All)". If the release applied the entry that had been
    // pressed, the n1 condition would be gone and the count below would be 0 instead of 1.
    Press(Inner, 5, H / 2);
    MoveTo(Inner, 5, Inner->GetClientHeight() + 40);
    Release(Inner, 5, Inner->GetClientHeight() + 40);
    Pump();
    EXPECT_FALSE(Popup()->IsShown());
    ASSERT_EQ(ConditionCount(Column(0)), 1);
    EXPECT_EQ(Condition(Column(0))->GetDisplayValue(), "n1") << "nothing changed";
    EXPECT_FALSE(Filter()->GetActive());
}

TEST_F(TGridFilterPopupTest, EnterAppliesTheSelectedEntryAndMovingSelects) {
    Start();
    Open(Column(2));
    TcxInnerListBox* Inner = List()->GetInnerListBox();
    const Integer H = List()->GetItemHeight();
    const Integer Odd = IndexOf("odd");
    // The pointer moves without a press, which selects but does not apply; Enter then applies what
    // is selected. The row is computed without a top index, so the list has to be unscrolled: at
    // index 3 with 13-pixel rows this is 3 * 13 + 6 = 45.
    MoveTo(Inner, 5, Odd * H + H / 2);
    Pump();
    EXPECT_EQ(List()->GetItemIndex(), Odd) << "the entry under the mouse is selected";
    TestKey(VK_RETURN, true);
    TestKey(VK_RETURN, false);
    Pump();
    EXPECT_FALSE(Popup()->IsShown());
    ASSERT_NE(Condition(Column(2)), nullptr);
    EXPECT_EQ(VarToStr(Condition(Column(2))->GetValue()), "odd");
    EXPECT_EQ(View->GetDataController()->GetFilteredRecordCount(), 2);
}

TEST_F(TGridFilterPopupTest, TheListClosesWhenItsHeaderGoesAway) {
    Start();
    Open(Column(1));
    ASSERT_TRUE(Popup()->IsShown());
    // Hiding the column takes away the header cell whose button the popup refers to. The popup
    // must close and forget that button, or it would hold a pointer to a cell that is no longer
    // shown. Closing this way is not a choice, so no condition appears.
    Column(1)->SetVisible(false);
    Pump();
    EXPECT_FALSE(Popup()->IsShown());
    EXPECT_EQ(Popup()->GetFilterButton(), nullptr);
    EXPECT_EQ(ConditionCount(Column(1)), 0);
}

TEST_F(TGridFilterPopupTest, EntriesOfTheApplicationFireItsFilteringEvent) {
    Start();
    TcxGridColumn* Count = Column(1);
    Variant Seen = Null();
    AnsiString SeenText;
    // An entry of kind fviUser carries a value and a text of the application's own. Choosing it
    // hands both to OnUserFiltering, and the handler decides what to filter.
    Count->OnGetFilterValues = [](TcxCustomGridTableItem*, TcxDataFilterValueList* AList) {
        AList->Add(fviUser, Variant(100), "Big ones", true);
    };
    static_cast<TcxGridColumn*>(Count)->OnUserFiltering = [&](TcxGridColumn*, const Variant& V,
                                                              const AnsiString& T) {
        Seen = V;
        SeenText = T;
        // Thrown from inside the choice to check that the update opened around the handler is
        // closed on the way out. The test applies the choice by a direct call, so the exception
        // comes straight back to the expectation.
        throw Exception("refused");
    };
    Open(Count);
    ASSERT_GE(IndexOf("Big ones"), 0);
    // The handler's error ends the filter's update all the same.
    EXPECT_THROW(Popup()->ApplyChoice(IndexOf("Big ones")), Exception);
    EXPECT_FALSE(Popup()->IsShown());
    EXPECT_EQ(VarToStr(Seen), "100");
    EXPECT_EQ(SeenText, "Big ones");
    EXPECT_TRUE(Filter()->GetActive());
    // The filter is active by now, so a new condition must take effect at once: one of the four
    // records has a Count of 1. Were an update still open, the records would not be filtered again
    // and the count would differ.
    Filter()->AddItem(nullptr, Count, foEqual, Variant(1), "1");
    EXPECT_EQ(View->GetDataController()->GetFilteredRecordCount(), 1) << "the filter is not left locked";
}

// The list's own message loop, as the program runs it: the keys reach the
// list while the button's press is still being handled.
TEST_F(TGridFilterPopupTest, TheListRunsItsOwnLoopUntilAChoice) {
    Start();
    TcxGridColumn* Kind = Column(2);
    bool Seen = false;
    // The test cannot act after the press, since the press does not return while the list is open.
    // What it wants to see and do during that time therefore goes into this event.
    Popup()->OnShowed = [&](TObject*) {
        Seen = true;
        EXPECT_EQ(Button(Kind)->GetState(), gcsPressed);
        EXPECT_TRUE(View->IsFocused());
        List()->SetItemIndex(IndexOf("even"));
        // Enter applies the selected entry, so "even" is selected first. The key is posted and not
        // sent: it waits in the queue until the handler has returned and the list's own loop reads
        // it, which ends that loop.
        PostMessage(List()->GetInnerListBox()->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    };
    // The click is written out here because Open would turn the modal mode off and then expect the
    // list to be still shown.
    const TPoint P = Center(Button(Kind)->Bounds());
    Advance(1000);
    MoveTo(Site(), P.X, P.Y);
    Press(Site(), P.X, P.Y);
    Release(Site(), P.X, P.Y);
    Pump();
    EXPECT_TRUE(Seen);
    EXPECT_FALSE(Popup()->IsShown());
    ASSERT_NE(Condition(Kind), nullptr);
    EXPECT_EQ(VarToStr(Condition(Kind)->GetValue()), "even");
    EXPECT_NE(Button(Kind)->GetState(), gcsPressed) << "released as the list closed";
}

TEST_F(TGridFilterPopupTest, CustomOpensTheColumnDialogOrTheBuilder) {
    Start();
    TcxGridColumn* Name = Column(0);
    struct TCase {
        const char* Name;
        std::function<void()> Build;
        bool Builder;
        bool Confirm;
        bool ActiveAfter;
    };
    // The operator at the root decides: with AND there, a single condition goes to the column
    // dialog, and with OR the builder opens. The last case shows that OR is enough even when the
    // criteria hold no condition.
    const TCase Cases[] = {
        {"one condition: the column dialog, confirmed",
         [&] { Filter()->AddItem(nullptr, Name, foEqual, Variant(AnsiString("n2")), "n2"); }, false, true, true},
        {"the column dialog cancelled",
         [&] { Filter()->AddItem(nullptr, Name, foEqual, Variant(AnsiString("n2")), "n2"); }, false, false, false},
        {"an OR at the root: the builder, applied",
         [&] {
             Filter()->GetRoot()->SetBoolOperatorKind(fboOr);
             Filter()->AddItem(nullptr, Name, foEqual, Variant(AnsiString("n2")), "n2");
             Filter()->AddItem(nullptr, Column(1), foEqual, Variant(3), "3");
         },
         true, true, true},
        {"the builder cancelled", [&] { Filter()->GetRoot()->SetBoolOperatorKind(fboOr); }, true, false, false},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Filter()->BeginUpdate();
        Filter()->Clear();
        // Two cases set the root to OR. Setting AND here keeps that from reaching the next case,
        // whatever clearing does to the operator.
        Filter()->GetRoot()->SetBoolOperatorKind(fboAnd);
        K.Build();
        Filter()->SetActive(false);
        Filter()->EndUpdate();
        std::vector<AnsiString> Shown;
        // The responder answers in place of a user. Returning true means that the request is
        // answered with A.Result, and false leaves it unanswered, which is done for requests that
        // are not forms.
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkForm) return false;
            Shown.push_back(R.Title);
            if (auto* D = dynamic_cast<TcxFilterDialog*>(R.Form)) {
                EXPECT_EQ(D->lblColumnCaption->GetCaption(), "Name ");
                if (!K.Confirm) {
                    A.Result = mrCancel;
                    return true;
                }
                // No modal loop runs for this form, so the steps of confirming are made by hand:
                // it is shown, gets its modal result, and is asked through CloseQuery whether it
                // may close, as happens when a user presses OK.
                D->Show();
                Pump();
                D->SetModalResult(mrOk);
                EXPECT_TRUE(D->CloseQuery());
                A.Result = mrOk;
                return true;
            }
            if (auto* F = dynamic_cast<TfmFilterControlDialog*>(R.Form)) {
                // Applying is the work of the button's own handler, and the dialog still ends with
                // mrCancel. An active filter afterwards therefore comes from Apply and not from
                // the dialog's result.
                if (K.Confirm) F->btApply->GetOnClick()(F->btApply);
                A.Result = mrCancel;
                return true;
            }
            return false;
        });
        Choose(Name, "(Custom...)");
        ASSERT_EQ(Shown.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The builder's title goes on with a file name after it.
        EXPECT_EQ(Shown[0].rfind(K.Builder ? "Filter builder" : "Custom Filter", 0), 0u) << Shown[0];
        EXPECT_EQ(Filter()->GetActive(), K.ActiveAfter);
        // The builder cases are left out because the cancelled one has no condition. In the column
        // dialog, confirming must leave one n2 condition and not add a second, and cancelling must
        // keep the one that was there.
        if (!K.Builder) {
            ASSERT_EQ(ConditionCount(Name), 1);
            EXPECT_EQ(VarToStr(Condition(Name)->GetValue()), "n2");
        }
        // The responder refers to Shown and to the current case, which both end with this pass of
        // the loop.
        SetDialogResponder(nullptr);
    }
}

// The filter bar's and the navigator's way in: the builder over the view,
// activating the filter when it applies one.
TEST_F(TGridFilterPopupTest, TheFilterBarAndTheNavigatorOpenTheBuilder) {
    // Set before Start so that the bar is laid out from the first paint. The cases keep the filter
    // inactive, and the Customize button has to be there to click all the same.
    View->GetFiltering()->SetVisible(fvAlways);
    Start();
    struct TCase {
        const char* Name;
        std::function<void()> Run;
    };
    const TCase Cases[] = {
        {"the filter bar's Customize button", [&] {
             TcxGridFilterButtonsViewInfo* Buttons = VI()->GetFilterViewInfo()->GetButtonsViewInfo();
             TcxCustomGridFilterButtonViewInfo* Customize = nullptr;
             // The button is found by its class, so the test does not depend on where it stands
             // among the bar's buttons.
             for (Integer I = 0; I < Buttons->GetCount(); ++I)
                 if (dynamic_cast<TcxGridFilterCustomizeButtonViewInfo*>(Buttons->GetItem(I)))
                     Customize = Buttons->GetItem(I);
             // Inside a lambda this returns from the lambda alone. The test goes on and then stops
             // at the check for exactly one dialog.
             ASSERT_NE(Customize, nullptr);
             const TPoint P = Center(Customize->Bounds());
             Advance(1000);
             MoveTo(Site(), P.X, P.Y);
             Press(Site(), P.X, P.Y);
             Release(Site(), P.X, P.Y);
             Pump();
         }},
        {"the navigator's Filter action", [&] { View->DoAction(14); }},
        {"the navigator's Filter button clicked", [&] { View->GetNavigatorButtons()->GetFilter()->Click(); }},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Filter()->BeginUpdate();
        Filter()->Clear();
        Filter()->AddItem(nullptr, Column(1), foGreater, Variant(1), "1");
        // Inactive beforehand, so that an active filter at the end can be put down to the
        // builder's Apply.
        Filter()->SetActive(false);
        Filter()->EndUpdate();
        std::vector<AnsiString> Titles;
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkForm) return false;
            Titles.push_back(R.Title);
            // Apply runs through the button's handler while the dialog itself is answered with
            // mrCancel, so the result plays no part in activating the filter.
            if (auto* F = dynamic_cast<TfmFilterControlDialog*>(R.Form)) F->btApply->GetOnClick()(F->btApply);
            A.Result = mrCancel;
            return true;
        });
        K.Run();
        ASSERT_EQ(Titles.size(), 1u);
        EXPECT_EQ(Titles[0], "Filter builder - [untitled.flt]");
        EXPECT_TRUE(Filter()->GetActive()) << "applied in the builder";
        EXPECT_EQ(ConditionCount(Column(1)), 1);
        SetDialogResponder(nullptr);
    }
}


// The window and its list as the controller makes them: one popup kept for
// every opening, below the button over the site, taking the grid's font.
TEST_F(TGridFilterPopupTest, OnePopupPerControllerOverTheSiteWithTheGridsFont) {
    // The grid's font is made 4 points larger before anything is opened. With the default size, a
    // popup that ignored the grid's font could pass the comparisons below by chance.
    Grid->GetFont()->SetSize(Grid->GetFont()->GetSize() + 4);
    Start();
    TcxGridFilterPopup* P = Popup();
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(C()->GetFilterPopupIfMade(), P);
    EXPECT_EQ(P->GetGridView(), View);
    EXPECT_EQ(P->GetOwnerControl(), Site());
    EXPECT_EQ(P->GetAnchorParent(), Site());
    EXPECT_EQ(P->GetHorzAlign(), phaRight);
    EXPECT_EQ(P->GetVertAlign(), pvaBottom);
    EXPECT_EQ(P->GetPopupDirection(), pdkVertical);
    EXPECT_TRUE(P->GetCaptureFocus());
    EXPECT_TRUE(P->GetTopMost());
    ASSERT_NE(P->GetValueList(), nullptr);
    EXPECT_EQ(P->GetValueList()->GetCriteria(), Filter());
    TcxListBox* L = List();
    EXPECT_EQ(L->GetOwner(), P);
    EXPECT_EQ(L->GetParent(), P);
    EXPECT_EQ(L->GetStyle()->GetLookAndFeel()->GetMasterLookAndFeel(), Grid->GetLookAndFeel());
    EXPECT_EQ(L->GetStyle()->GetBorderStyle(), cbsNone);
    EXPECT_FALSE(L->GetStyle()->GetHotTrack());
    EXPECT_FALSE(L->GetStyle()->GetTransparentBorder());
    for (TcxGridColumn* Col : {Column(0), Column(2)}) {
        SCOPED_TRACE(Col->GetCaption().c_str());
        Open(Col);
        EXPECT_EQ(Popup(), P) << "kept from one opening to the next";
        const TRect H = Header(Col)->Bounds(), B = Button(Col)->Bounds();
        // The anchor joins two rectangles: left and right from the header cell, top and bottom
        // from the button. Right alignment then meets the header's edge, while the bottom
        // placement starts just under the button.
        EXPECT_EQ(P->GetAnchorBounds(), (TRect{H.Left, B.Top, H.Right, B.Bottom}));
        EXPECT_EQ(P->GetFont()->GetSize(), Grid->GetFont()->GetSize());
        EXPECT_EQ(L->GetFont()->GetSize(), Grid->GetFont()->GetSize());
        TCanvas* Canvas = L->GetInnerListBox()->GetCanvas();
        // Measured with the grid's font and not the list's, so the row height is compared with its
        // source and not with the list's own copy.
        Canvas->SetFont(Grid->GetFont());
        EXPECT_EQ(L->GetItemHeight(), Canvas->TextHeight("Qq")) << "rows in the grid's font";
        Popup()->ClosePopup();
    }
}

// Every opening loads the column's values anew, under the hourglass, and
// every entry's text passes the column's display-text event.
TEST_F(TGridFilterPopupTest, EachOpeningLoadsTheValuesAnewUnderTheHourglass) {
    Start();
    TcxGridColumn* Name = Column(0);
    std::vector<TCursor> Seen;
    Name->OnGetFilterValues = [&](TcxCustomGridTableItem*, TcxDataFilterValueList*) {
        // The event fires while the list is being filled, so the cursor read here is the one shown
        // during loading. The number of entries recorded is also the number of loads.
        Seen.push_back(Screen->GetCursor());
    };
    Name->OnGetFilterDisplayText = [](TcxCustomGridTableItem*, const Variant&, AnsiString& AText) {
        AText = "<" + AText + ">";
    };
    const TCursor Before = Screen->GetCursor();
    Open(Name);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0], crHourGlass);
    EXPECT_EQ(Screen->GetCursor(), Before) << "the cursor comes back once the list is filled";
    EXPECT_EQ(ItemText(0), "<(All)>");
    EXPECT_EQ(ItemText(1), "<(Custom...)>");
    EXPECT_GE(IndexOf("<n0>"), 0);
    EXPECT_EQ(IndexOf("<zz>"), -1);
    Popup()->ClosePopup();
    // Record 0 loses the only n0 and gets zz, and record 1 becomes null. A list kept from the
    // first opening would still offer "<n0>" and would lack both "<zz>" and the blank entries.
    View->GetDataController()->SetValue(0, 0, Variant(AnsiString("zz")));
    View->GetDataController()->SetValue(1, 0, Null());
    Open(Name);
    EXPECT_EQ(Seen.size(), 2u);
    EXPECT_EQ(IndexOf("<n0>"), -1) << "the old value is gone";
    ASSERT_GE(IndexOf("<zz>"), 0);
    // The chosen value's condition takes the entry's own text through the
    // same event, once.
    Choose("<zz>");
    ASSERT_NE(Condition(Name), nullptr);
    // A second pass through the event would make this "<<zz>>".
    EXPECT_EQ(Condition(Name)->GetDisplayValue(), "<zz>");
    Choose(Name, "<(Blanks)>");
    ASSERT_NE(Condition(Name), nullptr);
    // The condition's text is built from "blank", the text of a null, and then goes through the
    // event. It is not taken from the entry, which would have given "<(Blanks)>".
    EXPECT_EQ(Condition(Name)->GetDisplayValue(), "<blank>");
}

// Entries the application adds: a value without a text is filtered with the
// value's own text; the choice of any of them replaces the column's
// conditions and activates the filter.
TEST_F(TGridFilterPopupTest, AValueEntryWithoutATextFiltersWithTheValuesText) {
    Start();
    TcxGridColumn* Count = Column(1);
    Count->OnGetFilterValues = [](TcxCustomGridTableItem*, TcxDataFilterValueList* AList) {
        // The two entries come last in the list and have no text to search for, so the cases find
        // them by their distance from the end.
        AList->Add(fviValue, Variant(3), "", true);
        AList->Add(fviValue, Null(), "", true);
    };
    struct TCase {
        Integer FromEnd; // the entry's place counted from the end
        const char* Text;
        Integer Records;
    };
    // A null value's condition reads "blank", as every null condition does.
    const TCase Cases[] = {{2, "3", 1}, {1, "blank", 0}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.FromEnd);
        Filter()->BeginUpdate();
        Filter()->Clear();
        Filter()->AddItem(nullptr, Count, foGreater, Variant(1), "1");
        Filter()->SetActive(false);
        Filter()->EndUpdate();
        Open(Count);
        // Indexes start at 0, so a distance of 1 is the last entry: in a list of 8, distances 2
        // and 1 give indexes 6 and 7.
        Choose(List()->GetItems()->GetCount() - K.FromEnd);
        EXPECT_EQ(ConditionCount(Count), 1);
        ASSERT_NE(Condition(Count), nullptr);
        EXPECT_EQ(Condition(Count)->GetOperatorKind(), foEqual);
        EXPECT_EQ(Condition(Count)->GetDisplayValue(), K.Text);
        EXPECT_TRUE(Filter()->GetActive());
        EXPECT_EQ(View->GetDataController()->GetFilteredRecordCount(), K.Records);
    }
}

// "(All)" on a column without conditions leaves the filter untouched.
TEST_F(TGridFilterPopupTest, AllOnAnUnfilteredColumnChangesNothing) {
    Start();
    Filter()->AddItem(nullptr, Column(1), foGreater, Variant(1), "1");
    Integer Changes = 0;
    // The handler already in place is kept and called from the counting one, so whatever depends
    // on it goes on working during the test. The condition above is added before the hook and is
    // not counted.
    TNotifyEvent Saved = Filter()->OnChanged;
    Filter()->OnChanged = [&](TObject* Sender) {
        ++Changes;
        if (Saved) Saved(Sender);
    };
    Choose(Column(0), "(All)");
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(ConditionCount(Column(1)), 1);
    // The counterpart of the first half: a choice that does remove something must be counted,
    // which shows that the 0 above is not due to a hook that never fires.
    Choose(Column(1), "(All)");
    EXPECT_GT(Changes, 0) << "the column's condition is removed";
    EXPECT_EQ(ConditionCount(Column(1)), 0);
    // The counting handler refers to a local of this test, so it must not stay on the filter once
    // the test has returned.
    Filter()->OnChanged = Saved;
}

// The button draws its arrow in the active colour while its column has a
// condition, and stays pressed while its list is open.
TEST_F(TGridFilterPopupTest, TheButtonShowsTheColumnsConditionsAndItsOpenList) {
    Start();
    TcxGridColumn* Kind = Column(2);
    auto BluePixels = [&] {
        const TRect B = Button(Kind)->Bounds();
        // Right and bottom are exclusive, so the loops cover the button's own pixels. Each
        // comparison adds 1 or 0, and the callers ask only whether there are any blue ones.
        Integer N = 0;
        for (Integer Y = B.Top; Y < B.Bottom; ++Y)
            for (Integer X = B.Left; X < B.Right; ++X) N += Pixel(X, Y) == Rgb(clBlue);
        return N;
    };
    struct TCase {
        const char* Name;
        std::function<void()> Build;
        // This is about the column having a condition, at the root or in a nested group, and not
        // about the filter being active: the filter is inactive in all four cases.
        bool Active;
    };
    const TCase Cases[] = {
        {"no condition", [] {}, false},
        {"a condition on another column",
         [&] { Filter()->AddItem(nullptr, Column(0), foEqual, Variant(AnsiString("n1")), "n1"); }, false},
        {"a condition, the filter inactive",
         [&] { Filter()->AddItem(nullptr, Kind, foEqual, Variant(AnsiString("odd")), "odd"); }, true},
        {"a nested condition", [&] {
             TcxFilterCriteriaItemList* L = Filter()->GetRoot()->AddItemList(fboOr);
             Filter()->AddItem(L, Kind, foEqual, Variant(AnsiString("odd")), "odd");
         }, true},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Filter()->BeginUpdate();
        Filter()->Clear();
        K.Build();
        Filter()->SetActive(false);
        Filter()->EndUpdate();
        // The button has to be drawn again with the new criteria before its pixels are read, or
        // they would show the case before.
        Paint();
        Pump();
        EXPECT_EQ(Button(Kind)->GetActive(), K.Active);
        EXPECT_EQ(BluePixels() > 0, K.Active);
    }
    // Open: the pressed frame, dark at the top left.
    Open(Kind);
    // Invalidating marks the site and Update paints it at once, so the pixel read next shows the
    // button as it is with the list open. The same pair follows the closing, where the corner must
    // be light again.
    View->GetSite()->Invalidate();
    View->GetSite()->Update();
    const TRect B = Button(Kind)->Bounds();
    EXPECT_EQ(Pixel(B.Left, B.Top), Rgb(clBtnShadow));
    Popup()->ClosePopup();
    View->GetSite()->Invalidate();
    View->GetSite()->Update();
    EXPECT_EQ(Pixel(Button(Kind)->Bounds().Left, Button(Kind)->Bounds().Top), Rgb(clBtnHighlight));
}

// An entry's text starts 2 pixels from its left edge on its top, and the
// focused entry carries a focus rectangle around the whole item.
TEST_F(TGridFilterPopupTest, EntriesDrawTheirTextTwoPixelsInWithAFocusRectangle) {
    Start();
    Open(Column(2));
    const Integer Odd = IndexOf("odd");
    List()->SetItemIndex(Odd);
    TcxInnerListBox* Inner = List()->GetInnerListBox();
    Inner->Repaint();
    Pump();
    HWND Wnd = Inner->GetHandle();
    const Integer IH = List()->GetItemHeight(), W = Inner->GetClientWidth();
    // The leftmost column holding text in row 0: drawn on clWindow.
    auto FirstInk = [&](Integer ARow, COLORREF ABack) {
        // Goes column by column from the left, so the first hit is the leftmost ink. The top and
        // bottom pixel lines of the row are skipped, and a row without ink gives -1.
        for (Integer X = 0; X < W; ++X)
            for (Integer Y = ARow * IH + 1; Y < (ARow + 1) * IH - 1; ++Y)
                if (TestWindowPixel(Wnd, X, Y) != ABack) return X;
        return -1;
    };
    // The same text drawn at the left edge of a bitmap in the list's font.
    TBitmap Ref;
    Ref.SetWidth(W);
    Ref.SetHeight(IH);
    Ref.GetCanvas()->GetFont()->Assign(List()->GetFont());
    Ref.GetCanvas()->GetBrush()->SetColor(clWindow);
    Ref.GetCanvas()->FillRect(TRect{0, 0, W, IH});
    Ref.GetCanvas()->GetFont()->SetColor(clWindowText);
    Ref.GetCanvas()->TextOut(0, 0, "(All)");
    // A glyph need not begin at the pixel where it is drawn, so its own offset is measured first.
    // If the reference drawn at 0 shows ink from column 1, the list must show it from column 3.
    Integer RefInk = -1;
    // The inner break leaves just the loop over Y; the test on RefInk in the outer condition ends
    // the search.
    for (Integer X = 0; X < W && RefInk < 0; ++X)
        for (Integer Y = 0; Y < IH; ++Y)
            if (Ref.GetCanvas()->GetPixel(X, Y) != clWindow) {
                RefInk = X;
                break;
            }
    ASSERT_GE(RefInk, 0);
    EXPECT_EQ(FirstInk(0, Rgb(clWindow)), RefInk + 2);
    // The focused entry: its dotted frame leaves one of two neighbouring
    // edge pixels off the selection colour, on its top and on its right.
    const bool FocusFramed = (TestWindowPixel(Wnd, 0, Odd * IH) != Rgb(clHighlight) ||
                              TestWindowPixel(Wnd, 1, Odd * IH) != Rgb(clHighlight)) &&
                             (TestWindowPixel(Wnd, W - 1, Odd * IH + 1) != Rgb(clHighlight) ||
                              TestWindowPixel(Wnd, W - 1, Odd * IH + 2) != Rgb(clHighlight));
    EXPECT_TRUE(FocusFramed);
    // Row 0 is neither selected nor focused, so its first pixel and one on its bottom line have to
    // show the plain background.
    EXPECT_EQ(TestWindowPixel(Wnd, 0, 0), Rgb(clWindow)) << "no frame around an entry without the focus";
    EXPECT_EQ(TestWindowPixel(Wnd, 1, IH - 1), Rgb(clWindow));
}


// A click on another control closes the list without a choice; the focus
// stays there and the grid no longer counts as focused.
TEST_F(TGridFilterPopupTest, ClosingTowardAnotherControlLeavesTheGridUnfocused) {
    // The form is the owner and frees the edit with itself, so the test does not delete it.
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(300, 250, 60, 20);
    Start();
    Open(Column(0));
    // Checked while the list is open so that the false expected at the end is known to be a change
    // and not the state all along.
    ASSERT_TRUE(Grid->IsSiteFocused()) << "the open list counts as the grid's focus";
    Advance(1000);
    Click(Other, 5, 5);
    Pump();
    ASSERT_FALSE(Popup()->IsShown());
    ASSERT_TRUE(Other->Focused());
    EXPECT_FALSE(View->IsFocused());
    EXPECT_FALSE(Grid->IsSiteFocused());
    EXPECT_EQ(Filter()->GetRoot()->Count(), 0) << "nothing chosen";
}

} // namespace
