/*
 * Tests the lookup data behind a text editor: the object that holds a current item, steps it,
 * completes typed text and shows the items in a drop-down list. The items belong to the editor's
 * properties, so tests fill them there and then call the lookup data, which works on that same
 * list. A key is the item's index, with -1 for no item. The drop-down test builds a second lookup
 * data on the same editor to get a list box.
 */
#include "ui/editframework/cxTextEditLookupData.h"

#include "ControlTestSupport.h"
#include "platform/rtl/StringList.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxTextEdit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lookup data that drops down its items in an edit list box.
class TListLookupData : public TcxCustomTextEditLookupData {
    K_CLASS(TListLookupData, TcxCustomTextEditLookupData)
public:
    using TcxCustomTextEditLookupData::TcxCustomTextEditLookupData;
    const TComponentMeta* GetListBoxClass() override { return TcxCustomEditListBox::ClassRef(); }
};

struct cxTextEditLookupDataTest : TControlTest {
    TcxTextEdit* Edit = nullptr;
    TcxCustomTextEditLookupData* Data = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        Edit = new TcxTextEdit(Form);
        Edit->AfterConstruction();
        Edit->SetParent(Form);
        Pump();
        Data = Edit->GetLookupData();
    }
    void Items(int N) {
        for (int I = 0; I < N; ++I)
            Edit->GetProperties()->GetLookupItems()->Add("item" + std::to_string(I));
    }
    // A failed ASSERT leaves only this helper; the test body carries on with its next statement.
    void SetKey(int K) {
        Data->SetCurrentKey(K);
        ASSERT_EQ(Data->GetItemIndex(), K);
    }
};

TEST_F(cxTextEditLookupDataTest, GoSteps) {
    // A page step moves 7 items and stops at the ends: PageDown from 1 gives 8, from 2 gives 9.
    // Wrap acts only when no step is left, so PageUp with wrap goes from 1 to 0 and only then from
    // 0 to 9.
    const struct {
        int Count, From;
        TcxEditLookupDataGoDirection Direction;
        bool Wrap;
        int To;
    } Cases[] = {
        {10, 3, egdBegin, false, 0},    {10, 3, egdEnd, false, 9},      {10, 3, egdNext, false, 4},
        {10, 9, egdNext, false, 9},     {10, 9, egdNext, true, 0},      {10, 0, egdPrev, false, 0},
        {10, 0, egdPrev, true, 9},      {10, -1, egdPrev, false, -1},   {10, 5, egdPageUp, false, 0},
        {10, 9, egdPageUp, false, 2},   {10, 0, egdPageUp, true, 9},    {10, 1, egdPageUp, true, 0},
        {10, -1, egdPageUp, false, -1}, {10, -1, egdPageUp, true, 9},   {10, -1, egdPageDown, false, 7},
        {5, -1, egdPageDown, false, 4}, {10, 2, egdPageDown, false, 9}, {10, 1, egdPageDown, false, 8},
        {10, 9, egdPageDown, true, 0},  {10, 8, egdPageDown, true, 9},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Count) + " " + std::to_string(C.From) + " " +
                     std::to_string(C.Direction) + (C.Wrap ? " wrap" : ""));
        Edit->GetProperties()->GetLookupItems()->Clear();
        Items(C.Count);
        SetKey(C.From);
        Data->Go(C.Direction, C.Wrap);
        EXPECT_EQ(Data->GetCurrentKeyIndex(), C.To);
        if (C.To >= 0) {
            EXPECT_EQ(Edit->GetEditValue().AsString(), "item" + std::to_string(C.To));
        }
    }
    // The last case left index 9. Neither clearing the items nor Go changes it, so the key then
    // names no item and its text is empty.
    const int Key = Data->GetCurrentKeyIndex();
    Edit->GetProperties()->GetLookupItems()->Clear();
    Data->Go(egdNext, true);
    EXPECT_EQ(Data->GetCurrentKeyIndex(), Key) << "no items, no step";
    EXPECT_EQ(Data->GetItemText(Data->GetCurrentKey()), "");
}

TEST_F(cxTextEditLookupDataTest, LocateFindsThePrefixWithoutWrapping) {
    for (const char* S : {"Apple", "banana", "Bandit", "cherry"})
        Edit->GetProperties()->GetLookupItems()->Add(S);
    // Locate hands back the item's own spelling in Text and the rest in Tail: BAN becomes ban plus
    // ana. Without Next the search starts at the top whatever the key, so "a" from item 3 finds
    // Apple at 0; with Next it starts after the key.
    const struct {
        const char* Typed;
        int From;
        bool Next;
        bool Found;
        const char* Text;
        const char* Tail;
        int Key;
    } Cases[] = {
        {"BAN", -1, false, true, "ban", "ana", 1},
        {"ban", 1, true, true, "Ban", "dit", 2},
        {"ban", 2, true, false, "ban", "", -1}, // nothing after the highlighted item
        {"a", 3, false, true, "A", "pple", 0},
        {"", -1, false, false, "", "", -1}, // an empty text never matches
        {"applesauce", -1, false, false, "applesauce", "", -1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        Data->SetCurrentKey(C.From);
        AnsiString Text = C.Typed, Tail;
        EXPECT_EQ(Data->Locate(Text, Tail, C.Next), C.Found);
        EXPECT_EQ(Text, C.Text);
        EXPECT_EQ(Tail, C.Tail);
        EXPECT_EQ(Data->GetCurrentKeyIndex(), C.Key) << "a plain text editor forgets the key on a mismatch";
    }
    EXPECT_TRUE(Data->HasItemText("CHERRY"));
    EXPECT_EQ(Data->GetItemText(Variant(3)), "cherry");
    EXPECT_EQ(Data->GetItemText(Variant(4)), "");
    EXPECT_EQ(Data->GetItemText(Variant(-1)), "");
}

TEST_F(cxTextEditLookupDataTest, OutOfRangeKeysAreIgnored) {
    Items(3);
    Data->SetCurrentKey(1);
    // With three items the keys are 0 to 2 and -1. Both 3 and -2 are dropped and leave the current
    // 1 alone, while -1 clears it.
    Data->SetCurrentKey(3);
    Data->SetCurrentKey(-2);
    EXPECT_EQ(Data->GetCurrentKeyIndex(), 1);
    Data->SetCurrentKey(-1);
    EXPECT_EQ(Data->GetCurrentKeyIndex(), -1);
}

TEST_F(cxTextEditLookupDataTest, SelectingTheShownItemAgainFiresNothing) {
    Items(3);
    int Selected = 0;
    Data->SetOnSelectItem([&](TObject*) { ++Selected; });
    Data->SelectItem(Variant(1));
    EXPECT_EQ(Selected, 1);
    // Makes sure the shown text is the item's, since SelectItem stays silent only when key and
    // text both match.
    Edit->SetText("item1");
    Data->SelectItem(Variant(1));
    EXPECT_EQ(Selected, 1) << "same key, same text";
    Edit->SetText("other");
    Data->SelectItem(Variant(1));
    EXPECT_EQ(Selected, 2) << "same key, another text";
}

TEST_F(cxTextEditLookupDataTest, TheDropDownListShowsTheItems) {
    TListLookupData List(Edit);
    for (int I = 0; I < 20; ++I)
        Edit->GetProperties()->GetLookupItems()->Add("item" + std::to_string(I));
    List.DropDown(Form);
    auto* Box = List.GetListBox();
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->GetItems()->GetCount(), 20);
    List.PositionList(TRect{0, 0, 100, 60});
    Pump();
    List.SetListItemIndex(15);
    EXPECT_GT(Box->GetTopIndex(), 0);
    // Clearing the highlight scrolls the list back to the top.
    List.SetListItemIndex(-1);
    EXPECT_EQ(Box->GetItemIndex(), -1);
    EXPECT_EQ(Box->GetTopIndex(), 0);
    // While the list is open, stepping moves only its highlight.
    Box->Show();
    Pump();
    // Next takes the cleared highlight from -1 to 0. The key follows only when SelectListItem
    // takes over the highlight.
    List.Go(egdNext, false);
    EXPECT_EQ(List.GetItemIndex(), 0);
    EXPECT_EQ(List.GetCurrentKeyIndex(), -1);
    List.SelectListItem();
    EXPECT_EQ(List.GetCurrentKeyIndex(), 0);
    // The wheel scrolls the list by the system's wheel lines.
    Box->SetTopIndex(0);
    // WM_MOUSEWHEEL carries screen coordinates, and its movement sits in the high word of the
    // first parameter. The 3 rows expected for one notch are the Windows default setting.
    const TPoint Centre = Box->ClientToScreen(TPoint{10, 10});
    SendMessage(Box->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                MAKELPARAM(Centre.X, Centre.Y));
    Pump();
    EXPECT_EQ(Box->GetTopIndex(), 3);
    Box->SetItemCount(3);
    EXPECT_EQ(Box->GetItems()->GetCount(), 3);
    delete Box;
}

// An edit list box that notes how its items were asked to look.
class TWatchedListBox : public TcxCustomEditListBox {
    K_CLASS(TWatchedListBox, TcxCustomEditListBox)
public:
    using TcxCustomEditListBox::TcxCustomEditListBox;
    // Records the state for the selected item only, so the painting of other rows can't overwrite
    // it.
    bool DoDrawItem(Integer AIndex, const TRect&, TOwnerDrawState AState) override {
        if (AIndex == GetItemIndex()) FocusLook = AState.Contains(odFocused);
        return false;
    }
    bool FocusLook = false;
};

TEST_F(cxTextEditLookupDataTest, AShownListPaintsItsSelectionAsFocusedWithoutTheFocus) {
    auto* Box = new TWatchedListBox(Form);
    // Hidden until the editor has the focus, so the list is first shown while the focus is
    // elsewhere.
    Box->SetVisible(false);
    Box->SetParent(Form);
    Box->SetBounds(0, 0, 100, 60);
    Box->SetItemCount(1);
    Box->SetItemIndex(0);
    Edit->SetFocus();
    Pump();
    Box->SetVisible(true);
    Pump();
    Box->Repaint();
    EXPECT_FALSE(Box->Focused()) << "the editor keeps the focus";
    EXPECT_TRUE(Box->FocusLook);
    delete Box;
}

} // namespace
