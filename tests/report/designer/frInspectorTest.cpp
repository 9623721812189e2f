// The object inspector window: value texts shown and read back per type
// flag, row selection and its edit, committing, double-click actions, keys
// and the popup list.
#include "report/designer/frInspector.h"

#include "report/engine/ReportGlobalsSupport.h"
#include "report/engine/frLocale.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Why names the case in the failure message. Enum decides whether the fixture's code and name
// lists are passed to the formatter or an empty Variant and a null list.
struct DisplayCase {
    const char* Why;
    Variant Value;
    Word Flags;
    bool Enum;
    const char* Shown;
};

// Expected carries a Variant type as well as a value, and both are compared, so a text "12" and a
// number 12 count as different results.
struct ReadBackCase {
    const char* Why;
    const char* Text;
    Word Flags;
    bool Enum;
    Variant Expected;
};

// Builds a form with no owner after the report globals are up and destroys it before they go down.
// Rows hold Names as a raw pointer, so the list has to outlive the form; the explicit reset in
// TearDown ensures that.
class Inspector : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        Names = std::make_unique<TStringList>();
        Names->SetText("Left\r\nCentre\r\nRight");
        // Codes run parallel to Names by position: 0 is Left, 5 is Centre, 9 is Right. Since 5 and
        // 9 differ from their positions 1 and 2, a mix-up of code and index shows up in the tests.
        Codes = VarArrayOf({Variant(0), Variant(5), Variant(9)});
        Form = std::make_unique<TfrInspForm>(nullptr);
        // Collects the index of every reported change in order, so a test can check both which row
        // changed and how often. Some tests put their own handler in its place, and Changed then
        // stays empty.
        Form->OnRowChanged = [this](Integer I) { Changed.push_back(I); };
    }
    void TearDown() override {
        // A responder set by a test may capture that test's locals by reference, and it is
        // registered outside the form, so it is dropped here before anything else.
        SetDialogResponder(nullptr);
        Form.reset();
        ReportGlobals::TearDown();
    }
    // Rows Align (enumeration), Color, Name (text), Visible (Boolean), Width
    // (integer), in that order.
    void AddRows() {
        // The rows go in out of order on purpose of the sort: after it the indexes are Align 0,
        // Color 1, Name 2, Visible 3 and Width 4, which the tests use as plain numbers.
        Form->AddRow("Width", Variant(10), {}, Variant(), nullptr, frdtInteger);
        Form->AddRow("Name", Variant("Memo1"), {}, Variant(), nullptr, frdtString | frdtOneObject);
        Form->AddRow("Visible", Variant(true), {}, Variant(), nullptr, frdtBoolean);
        Form->AddRow("Color", Variant(0xFF), {}, Variant(), nullptr, frdtColor);
        Form->AddRow("Align", Variant(9), {}, Codes, Names.get(), frdtEnum);
    }
    // Imitates typing into the edit. The flag is set after the text because a Windows edit clears
    // its modified state when its text is set, and unmodified text is not committed.
    void Type(const AnsiString& Text) {
        Form->Edit1->SetText(Text);
        Form->Edit1->SetModified(true);
    }
    std::unique_ptr<TStringList> Names;
    Variant Codes;
    std::unique_ptr<TfrInspForm> Form;
    std::vector<Integer> Changed;
};

} // namespace

TEST_F(Inspector, ValuesAreShownByTheirTypeFlags) {
    // TColor keeps blue in the high byte and red in the low one, so 0x00FF00 is pure green,
    // clLime. The Integer casts keep the special colours in the signed type that the Variant
    // holds.
    const DisplayCase Cases[] = {
        {"a colour of the table by its name", Variant(0x00FF00), frdtColor, false, "clLime"},
        {"a colour outside the table in hexadecimal", Variant(0x123456), frdtColor, false, "$123456"},
        {"no colour", Variant(Integer(0x1FFFFFFF)), frdtColor, false, "clTransparent"},
        {"a system colour", Variant(Integer(0xFF000000u)), frdtColor, false, "clScrollBar"},
        {"a fraction with two decimals", Variant(2.5), frdtFloat, false, "2.50"},
        {"a fraction typed with a comma", Variant("1,25"), frdtFloat, false, "1.25"},
        {"a Boolean number", Variant(1), frdtBoolean, false, "True"},
        {"a Boolean zero", Variant("0"), frdtBoolean, false, "False"},
        {"a Boolean word stands for itself", Variant("false"), frdtBoolean, false, "false"},
        {"an enumeration code by its name", Variant(5), frdtEnum, true, "Centre"},
        {"an enumeration code without a name", Variant(7), frdtEnum, true, "7"},
        {"an enumeration without codes keeps its text", Variant("Right"), frdtEnum, false, "Right"},
        {"an empty value stays empty", Variant(""), frdtColor, false, ""},
        {"text as it stands", Variant("a, b"), frdtString, false, "a, b"},
    };
    // Code 5 is found at position 1 of Codes and gives "Centre"; 7 is not in Codes, so the number
    // itself is shown. Without codes and names there is nothing to look up and the value's own
    // text comes back.
    for (const DisplayCase& C : Cases)
        EXPECT_EQ(frInspDisplayText(C.Value, C.Flags, C.Enum ? Codes : Variant(), C.Enum ? Names.get() : nullptr),
                  C.Shown)
            << C.Why;
}

TEST_F(Inspector, TextsAreReadBackByTheirTypeFlags) {
    // An enumeration text is looked up among the names first in effect: "Right" is at position 2,
    // whose code is 9. "5" matches no name and is taken as the number. For a Boolean, empty text,
    // "0" and "false" in any case give false, other words true.
    const ReadBackCase Cases[] = {
        {"a colour name in any case", "clred", frdtColor, false, Variant(255)},
        {"a hexadecimal colour", "$00FF00", frdtColor, false, Variant(0xFF00)},
        {"a Boolean zero", "0", frdtBoolean, false, Variant(false)},
        {"an empty Boolean", "", frdtBoolean, false, Variant(false)},
        {"FALSE in any case", "fAlSe", frdtBoolean, false, Variant(false)},
        {"any other word", "Yes", frdtBoolean, false, Variant(true)},
        {"an integer", "-12", frdtInteger, false, Variant(-12)},
        {"a fraction with a comma", "2,5", frdtFloat, false, Variant(2.5)},
        {"an enumeration name", "Right", frdtEnum, true, Variant(9)},
        {"an enumeration number", "5", frdtEnum, true, Variant(5)},
        {"an enumeration without codes", "anything", frdtEnum, false, Variant("anything")},
        {"text", "12", frdtString, false, Variant("12")},
    };
    for (const ReadBackCase& C : Cases) {
        // A fresh property per case keeps the enumeration lists of one case from leaking into the
        // next, where their absence is what is tested.
        TProp P;
        P.ValueText = C.Text;
        P.TypeFlags = C.Flags;
        if (C.Enum) {
            P.EnumCodes = Codes;
            P.EnumNames = Names.get();
        }
        Variant V = frInspReadBack(P);
        // The type is checked separately because VarToStr gives the same text for the string "12"
        // and the integer 12.
        EXPECT_EQ(VarType(V), VarType(C.Expected)) << C.Why;
        EXPECT_EQ(VarToStr(V), VarToStr(C.Expected)) << C.Why;
    }
    // With the type flags left at their default, the text is not interpreted at all and an empty
    // Variant comes back, not the string "x".
    TProp None;
    None.ValueText = "x";
    EXPECT_TRUE(VarIsEmpty(frInspReadBack(None)));
    // Text that is no number raises the conversion error to the caller instead of turning into 0,
    // so whoever commits such a text has to reckon with the exception.
    TProp Bad;
    Bad.ValueText = "ten";
    Bad.TypeFlags = frdtInteger;
    EXPECT_THROW(frInspReadBack(Bad), EConvertError);
}

TEST_F(Inspector, RowsAreSortedAndTheLastRowNameIsSelectedAgain) {
    AddRows();
    ASSERT_EQ(Form->RowCount(), 5);
    EXPECT_EQ(Form->RowName(0), "Align");
    EXPECT_EQ(Form->RowName(4), "Width");
    // The name takes effect at the next RefreshRows, which looks it up among the sorted rows:
    // Visible comes after Align, Color and Name, hence index 3.
    Form->LastRowName = "Visible";
    Form->RefreshRows();
    EXPECT_EQ(Form->GetItemIndex(), 3);
    EXPECT_EQ(Form->Edit1->GetText(), "True");
    // Loading a row's text into the edit must not count as typing, or leaving the row would commit
    // a change nobody made.
    EXPECT_FALSE(Form->Edit1->GetModified());
    EXPECT_TRUE(Form->ComboPanel->GetVisible());
    EXPECT_FALSE(Form->EditPanel->GetVisible());

    // ClearRows drops the rows but leaves LastRowName alone; that is what lets the selection
    // survive a refill, where an index could point to a different property.
    Form->ClearRows();
    AddRows();
    Form->RefreshRows();
    EXPECT_EQ(Form->RowName(Form->GetItemIndex()), "Visible") << "kept by name across a refill";

    // A name that matches no row falls back to the first row, so a filled inspector still ends up
    // with a valid selection.
    Form->LastRowName = "Gone";
    Form->RefreshRows();
    EXPECT_EQ(Form->GetItemIndex(), 0);
}

TEST_F(Inspector, TheEditSitsOnTheSelectedRowBesideItsButtons) {
    AddRows();
    Form->SetBounds(0, 0, 200, 235);
    Form->SetNameColumnWidth(75);
    Form->RefreshRows();
    Form->SetItemIndex(1); // Color: a combo button
    // Expected positions are worked out from the live client width and row height, since both
    // depend on the system's borders and font.
    const Integer W = Form->Box->GetClientWidth();
    const Integer H = Form->GetRowHeight();
    EXPECT_EQ(Form->Edit1->GetLeft(), 77);
    // Row 1 starts at H. The edit begins one pixel lower and is H - 2 high, which leaves one pixel
    // of the row free above and below it.
    EXPECT_EQ(Form->Edit1->GetTop(), H + 1);
    // The edit starts 2 pixels right of the column edge at 75 and gives up 15 more on the right
    // for the button panel.
    EXPECT_EQ(Form->Edit1->GetWidth(), W - 75 - 2 - 15);
    EXPECT_EQ(Form->Edit1->GetHeight(), H - 2);
    EXPECT_EQ(Form->ComboPanel->GetLeft(), W - 14);
    // The last row, Width, is a plain integer without a button, so the edit gets back the 15
    // pixels it gave up on the Color row.
    Form->SetItemIndex(99);
    EXPECT_EQ(Form->GetItemIndex(), 4) << "clamped to the last row";
    EXPECT_EQ(Form->Edit1->GetWidth(), W - 75 - 2);
}

// The rows' panel scrolls with the box: refilled rows (after every change)
// stay where the scroll bar says, fewer rows scroll back into view, and the
// panel never reaches under the vertical bar (no horizontal bar).
TEST_F(Inspector, RefilledRowsStayInTheScrolledView) {
    Form->SetBounds(0, 0, 140, 235);
    Form->Show();
    auto Fill = [&](int Count) {
        Form->ClearRows();
        // Counting from 100 gives the names R100 to R139, all of equal length, so sorting them as
        // text keeps the numeric order and row 39 is the one added last.
        for (int I = 0; I < Count; ++I)
            Form->AddRow("R" + IntToStr(100 + I), Variant(I), {}, Variant(), nullptr, frdtInteger);
        Form->RefreshRows();
    };
    // Asks Windows for the style bits of the real window, which change as scroll bars appear and
    // go, rather than trusting a property of the control.
    auto HasBar = [&](DWORD Bar) { return (GetWindowLong(Form->Box->GetHandle(), GWL_STYLE) & Bar) != 0; };
    Fill(40);
    Form->SetItemIndex(39);
    const Integer Scrolled = Form->Box->GetVertPosition();
    ASSERT_GT(Scrolled, 0);
    EXPECT_TRUE(HasBar(WS_VSCROLL));
    EXPECT_FALSE(HasBar(WS_HSCROLL));
    EXPECT_EQ(Form->Panel->GetWidth(), Form->Box->GetClientWidth());

    Fill(40); // the same rows again, the last still selected
    EXPECT_EQ(Form->GetItemIndex(), 39);
    // The panel's top mirrors the scroll position with the opposite sign. Were a refill to put the
    // panel back at 0 while the bar kept its position, the rows and the bar would disagree.
    EXPECT_EQ(Form->Panel->GetTop(), -Form->Box->GetVertPosition());
    // The top of row 39 as seen in the box; this and the bottom check below together require the
    // whole row to be visible, not just a part.
    const Integer RowTop = Form->Panel->GetTop() + 39 * Form->GetRowHeight();
    EXPECT_GE(RowTop, 0);
    EXPECT_LE(RowTop + Form->GetRowHeight(), Form->Box->GetClientHeight()) << "the selected row is in view";

    // Three rows fit the box, so the old scroll position has no meaning any more and both it and
    // the panel have to return to 0.
    Fill(3);
    EXPECT_EQ(Form->Box->GetVertPosition(), 0);
    EXPECT_EQ(Form->Panel->GetTop(), 0) << "fewer rows are not left below the view";
    EXPECT_FALSE(HasBar(WS_VSCROLL));
    EXPECT_EQ(Form->Panel->GetWidth(), Form->Box->GetClientWidth());
}

TEST_F(Inspector, ALayoutWithRowsButNoneSelectedPlacesNoEdit) {
    AddRows();
    Form->RefreshRows();
    // The edit's place from the earlier selection is the reference: a layout without a selected
    // row must leave it untouched instead of computing a position from index -1.
    const TRect Before = Form->Edit1->GetBoundsRect();
    Form->ClearRows();
    AddRows(); // filled, not yet refreshed: no row is selected
    // The new size forces a layout in the gap between AddRows and RefreshRows, when rows exist but
    // the index is still -1.
    Form->SetBounds(Form->GetLeft(), Form->GetTop(), 300, 300);
    EXPECT_EQ(Form->GetItemIndex(), -1);
    EXPECT_EQ(Form->Edit1->GetBoundsRect(), Before);
}

TEST_F(Inspector, CommittingRaisesTheChangeAndKeepsTheRow) {
    AddRows();
    Form->RefreshRows();
    Form->SetItemIndex(3);
    // The typed "0" goes through the Boolean read-back to false and is then shown again as
    // "False", so a row's text after a commit can differ from what was typed.
    Type("0");
    Form->CommitEdit();
    ASSERT_EQ(Changed, std::vector<Integer>{3});
    EXPECT_EQ(Form->Row(3).ValueText, "False");
    EXPECT_EQ(Form->GetItemIndex(), 3);
    EXPECT_EQ(Form->RowValue(3), Variant(false));

    Changed.clear();
    Form->SetItemIndex(2); // Name
    // An empty text is turned down for the Name row and the old one stays, yet the change is still
    // raised: Changed holds index 2. A handler therefore cannot assume that the value differs.
    Type("");
    Form->CommitEdit();
    EXPECT_EQ(Form->Row(2).ValueText, "Memo1") << "an empty Name is not taken";
    EXPECT_EQ(Changed, std::vector<Integer>{2});

    // Moving to another row commits the modified text first.
    Changed.clear();
    // Selecting Align commits Width before the index moves, so the change carries 4, the row being
    // left, and not 0, the row being entered.
    Form->SetItemIndex(4);
    Type("30");
    Form->SetItemIndex(0);
    EXPECT_EQ(Changed, std::vector<Integer>{4});
    EXPECT_EQ(Form->RowValue(4), Variant(30));
}

TEST_F(Inspector, NoRowIsSelectedWhileAChangeIsApplied) {
    AddRows();
    Form->RefreshRows();
    // -2 is no index the form reports in these tests, so a handler that was not called at all
    // would fail the check on During.
    Integer During = -2;
    Form->OnRowChanged = [&](Integer) {
        // A selection made from inside the change handler is ignored: the index still reads 3
        // there and after the commit. Otherwise the handler could move the selection away from the
        // row being committed.
        Form->SetItemIndex(0);
        During = Form->GetItemIndex();
    };
    Form->SetItemIndex(3);
    Type("0");
    Form->CommitEdit();
    EXPECT_EQ(During, 3);
    EXPECT_EQ(Form->GetItemIndex(), 3);
}

TEST_F(Inspector, ARolledUpWindowShowsWithoutItsCombo) {
    Form->SetBounds(0, 0, 140, 235);
    Form->ToggleRollUp();
    // The combo is switched on by hand while the window is rolled up, so the check proves that
    // Show itself hides it again.
    Form->CB1->SetVisible(true);
    Form->Show();
    EXPECT_FALSE(Form->CB1->GetVisible());
}

TEST_F(Inspector, AChangeHandlerThatRebuildsFewerRowsLeavesTheFirstSelected) {
    AddRows();
    Form->RefreshRows();
    // The handler replaces all rows while CommitEdit is still running. Index 4 no longer exists
    // afterwards, so the commit must not go back to it or touch the old row; the refill's choice,
    // row 0, stands.
    Form->OnRowChanged = [this](Integer) {
        Form->ClearRows();
        Form->AddRow("Only", Variant(1), {}, Variant(), nullptr, frdtInteger);
        Form->RefreshRows();
    };
    Form->SetItemIndex(4);
    Type("5");
    Form->CommitEdit();
    EXPECT_EQ(Form->GetItemIndex(), 0);
    EXPECT_EQ(Form->RowCount(), 1);
}

TEST_F(Inspector, DoubleClickSteps) {
    AddRows();
    Form->RefreshRows();
    // Align holds code 9, the last of three names. The step goes by position, from 2 round to 0,
    // and stores that position's code, 0.
    Form->SetItemIndex(0); // Align on its last name
    ASSERT_EQ(Form->Edit1->GetText(), "Right");
    Form->RowDoubleClick();
    EXPECT_EQ(Form->Row(0).ValueText, "Left") << "the last name wraps to the first";
    EXPECT_EQ(Form->RowValue(0), Variant(0));
    Form->SetItemIndex(3);
    Form->RowDoubleClick();
    EXPECT_EQ(Form->Row(3).ValueText, "False");
    // Each double-click raised one change for its own row, and moving from Align to Visible added
    // none because the stepped text was already committed.
    EXPECT_EQ(Changed, (std::vector<Integer>{0, 3}));

    // Colour: the colour dialog starts at the value; Cancel changes nothing.
    TColor Shown = clNone;
    // Answers in place of the colour dialog: it records the colour the dialog was opened with and
    // returns OK with 0xFF0000, which is blue in TColor's byte order and so shows as clBlue.
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Shown = R.Color;
        A.Result = IDOK;
        A.Color = TColor(0xFF0000);
        return true;
    });
    Form->SetItemIndex(1);
    Form->RowDoubleClick();
    EXPECT_EQ(Shown, TColor(0xFF));
    EXPECT_EQ(Form->Row(1).ValueText, "clBlue");

    // An enumeration without codes steps by its names too.
    Form->ClearRows();
    // With no codes the value is the name itself, so the step finds "Centre" in the list and
    // stores the next name, "Right", as text.
    Form->AddRow("Kind", Variant("Centre"), {}, Variant(), Names.get(), frdtEnum);
    Form->RefreshRows();
    Form->RowDoubleClick();
    EXPECT_EQ(Form->Row(0).ValueText, "Right");
}

TEST_F(Inspector, ARowWithAnEditorCallsItWithTheInspectedObject) {
    TObject Target;
    Form->InspectedObject = &Target;
    TObject* Called = nullptr;
    // Both rows record the object they are called with. After sorting, Font is row 0 and Memo row
    // 1, and just Memo also carries the text flag, which is what keeps its edit writable.
    Form->AddRow("Memo", Variant("(Memo)"), [&](TObject* O) { Called = O; }, Variant(), nullptr,
                 frdtString | frdtHasEditor);
    Form->AddRow("Font", Variant("(Font)"), [&](TObject* O) { Called = O; }, Variant(), nullptr, frdtHasEditor);
    Form->RefreshRows();
    Form->SetItemIndex(0); // Font: read-only, the editor's button shows
    EXPECT_TRUE(Form->Edit1->GetReadOnly());
    EXPECT_TRUE(Form->EditPanel->GetVisible());
    Form->RowDoubleClick();
    EXPECT_EQ(Called, &Target);
    Form->SetItemIndex(1); // Memo: a text row stays editable
    EXPECT_FALSE(Form->Edit1->GetReadOnly());
    Called = nullptr;
    // On a row with an editor, Return with unmodified text opens the editor. Running it raises no
    // row change, so Changed stays empty to the end.
    Word Key = VK_RETURN;
    Form->Edit1->OnKeyDown(Form->Edit1, Key, {});
    EXPECT_EQ(Called, &Target);
    EXPECT_TRUE(Changed.empty());
}

// The designer refills the rows when an editor has changed the object:
// the row whose editor is still running goes with them.
TEST_F(Inspector, AnEditorMayHaveTheRowsRefilled) {
    AnsiString Seen;
    const AnsiString Label = "the editor's own state, used after the refill";
    auto Refill = [this] {
        Form->ClearRows();
        Form->AddRow("Memo", Variant(""), {}, Variant(), nullptr, frdtString);
        Form->RefreshRows();
    };
    // Label is captured by value and so lives inside the function object stored in the row. Refill
    // destroys that row while the editor is running, and Label is read afterwards: the form has to
    // run a copy of the function, not the one in the row.
    Form->AddRow("Memo", Variant(""), [&, Label](TObject*) {
        Refill();
        Seen = Label;
    }, Variant(), nullptr, frdtString | frdtHasEditor);
    Form->RefreshRows();
    Form->EditBtn->OnClick(Form->EditBtn);
    EXPECT_EQ(Seen, Label);
    EXPECT_EQ(Form->RowCount(), 1);
    EXPECT_FALSE(Form->Row(0).EditorProc);
}

TEST_F(Inspector, KeysMoveBetweenRowsAndEscRestoresTheText) {
    AddRows();
    Form->RefreshRows();
    Word Key = VK_UP;
    Form->Edit1->OnKeyDown(Form->Edit1, Key, {});
    EXPECT_EQ(Form->GetItemIndex(), 0) << "not beyond the first row";
    for (int I = 0; I < 6; ++I) {
        // The key is set again for each press because VCL key handlers take it by reference and
        // may clear it once they have dealt with it. Six presses on five rows also try one step
        // past the end.
        Key = VK_DOWN;
        Form->Edit1->OnKeyDown(Form->Edit1, Key, {});
    }
    EXPECT_EQ(Form->GetItemIndex(), 4) << "not beyond the last row";
    Key = VK_RETURN;
    // Width has no editor, so Return commits the text here, in contrast to a row with an editor
    // and unmodified text.
    Type("44");
    Form->Edit1->OnKeyDown(Form->Edit1, Key, {});
    EXPECT_EQ(Changed, std::vector<Integer>{4});
    EXPECT_EQ(Form->Row(4).ValueText, "44");
}

TEST_F(Inspector, ThePopupListOffersTheRowsChoices) {
    AddRows();
    Form->RefreshRows();
    Form->SetItemIndex(1); // Color
    Form->TogglePopupList();
    ASSERT_TRUE(Form->PopupList->GetVisible());
    EXPECT_EQ(Form->PopupList->GetItems()->GetCount(), 42);
    EXPECT_EQ(Form->PopupList->GetItems()->Get(0), "clWhite");
    EXPECT_EQ(Form->PopupList->GetItemIndex(), 10) << "clRed, the current value";
    // The list is at most 8 entries high, each one pixel taller than the item height, plus 2 for
    // the frame; the 42 colours are reached by scrolling.
    EXPECT_EQ(Form->PopupList->GetHeight(), 8 * (Form->PopupList->GetItemHeight() + 1) + 2);
    // Choosing an entry closes the list, stores the value and raises the change in one go. Entry
    // 11 follows clRed at 10 and gives 0xFF00.
    Form->ChoosePopupItem(11);
    EXPECT_FALSE(Form->PopupList->GetVisible());
    EXPECT_EQ(Form->RowValue(1), Variant(0xFF00));
    EXPECT_EQ(Changed, std::vector<Integer>{1});

    Form->SetItemIndex(3); // Visible
    Form->TogglePopupList();
    EXPECT_EQ(Form->PopupList->GetItems()->GetCount(), 2);
    Form->TogglePopupList();
    EXPECT_FALSE(Form->PopupList->GetVisible());

    Form->SetItemIndex(4); // Width: nothing to choose from
    Form->TogglePopupList();
    EXPECT_FALSE(Form->PopupList->GetVisible());
}

TEST_F(Inspector, SuppressedRowsShowNothingAndCannotBeEdited) {
    AddRows();
    // The flag is set before RefreshRows, which then hides the edit and the button and leaves the
    // object combo without a selection, although the rows themselves are still there.
    Form->RowsSuppressed = true;
    Form->RefreshRows();
    EXPECT_FALSE(Form->Edit1->GetVisible());
    EXPECT_FALSE(Form->ComboPanel->GetVisible());
    EXPECT_EQ(Form->CB1->GetItemIndex(), -1);
    // Text forced into the hidden edit, even marked as modified, is dropped by the commit and
    // raises no change.
    Type("1");
    Form->CommitEdit();
    EXPECT_TRUE(Changed.empty());
}

TEST_F(Inspector, TheObjectListComesFromTheDesigner) {
    // The handler has to be in place before RefreshRows, which calls it to fill the combo and then
    // selects the entry equal to ObjectCaption.
    Form->OnListObjects = [](TStrings* Items) {
        Items->Add("Memo1");
        Items->Add("Page1");
    };
    AnsiString Chosen;
    Form->OnObjectChosen = [&](const AnsiString& Name) { Chosen = Name; };
    Form->ObjectCaption = "Page1";
    Form->RefreshRows();
    ASSERT_EQ(Form->CB1->GetItems()->GetCount(), 2);
    EXPECT_EQ(Form->CB1->GetItems()->Get(Form->CB1->GetItemIndex()), "Page1");
    Form->CB1->SetItemIndex(0);
    // Setting the index from code raises no click in the VCL, so the handler is called directly;
    // it passes on the name now selected in the combo.
    Form->CB1->OnClick(Form->CB1);
    EXPECT_EQ(Chosen, "Memo1");
}

TEST_F(Inspector, DroppingTheComboDownRefillsItAndKeepsTheItem) {
    int Lists = 0;
    Form->OnListObjects = [&](TStrings* Items) {
        ++Lists;
        Items->Add("Memo1");
        // The extra name moves Page1 from index 1 to 2 in the sorted combo. The refill must
        // therefore find the selection again by its text, as keeping the index would show Memo2.
        if (Lists > 1) Items->Add("Memo2"); // an object was added meanwhile
        Items->Add("Page1");
    };
    Form->ObjectCaption = "Page1";
    Form->RefreshRows();
    Form->RefreshRows();
    EXPECT_EQ(Lists, 1) << "the combo already shows the caption";
    Form->CB1->OnDropDown(Form->CB1);
    EXPECT_EQ(Lists, 2);
    EXPECT_EQ(Form->CB1->GetItems()->GetCount(), 3);
    EXPECT_EQ(Form->CB1->GetItems()->Get(Form->CB1->GetItemIndex()), "Page1");
}

// The library's own name texts ("Active=" ...) carry no alias: the names
// are shown as they are, with or without localized names.
TEST_F(Inspector, PropertyNamesWithoutAnAliasShowUnchanged) {
    for (bool Localized : {false, true}) {
        GetReportLocale()->LocalizedPropNames = Localized;
        EXPECT_EQ(Form->ShownName("WordWrap"), "WordWrap") << Localized;
        EXPECT_EQ(Form->ShownName("Left"), "Left") << Localized;
    }
    // The switch belongs to the report locale and not to the form, so it is set back for whatever
    // uses the locale next.
    GetReportLocale()->LocalizedPropNames = false;
}

TEST_F(Inspector, RollingUpAndDown) {
    Form->SetBounds(0, 0, 140, 235);
    Integer Rolled = 0;
    Form->OnRollChanged = [&](TObject*) { ++Rolled; };
    Form->ToggleRollUp();
    EXPECT_EQ(Form->GetClientHeight(), 0);
    EXPECT_FALSE(Form->CB1->GetVisible());
    Form->ToggleRollUp();
    // The height before rolling up has to be remembered by the form, since a client height of 0
    // holds no trace of the 235.
    EXPECT_EQ(Form->GetHeight(), 235);
    EXPECT_TRUE(Form->CB1->GetVisible());
    EXPECT_EQ(Rolled, 2);
}

TEST_F(Inspector, TheWindowAsTheDesignerGetsIt) {
    EXPECT_EQ(Form->GetCaption(), "Object inspector");
    EXPECT_EQ(Form->GetBorderStyle(), bsSizeToolWin);
    EXPECT_EQ(Form->GetWidth(), 140);
    EXPECT_EQ(Form->GetHeight(), 235);
    EXPECT_EQ(Form->CB1->GetStyle(), csOwnerDrawFixed);
    EXPECT_EQ(Form->CB1->GetItemHeight(), 15);
    EXPECT_TRUE(Form->CB1->GetSorted());
    EXPECT_EQ(Form->EditBtn->GetWidth(), 14);
    EXPECT_EQ(Form->ComboBtn->GetHeight(), 14);
    // The row height follows the form's font, so the layout tests ask GetRowHeight instead of
    // relying on a fixed number of pixels.
    EXPECT_EQ(Form->GetRowHeight(), Form->GetCanvas()->TextHeight("Wg") + 3);
}

// The splitter: the cursor changes strictly within two pixels of the name
// column's edge; dragging moves the edge to the mouse, but not to 5 or less.
TEST_F(Inspector, TheSplitterFollowsTheMouse) {
    AddRows();
    Form->Show();
    Form->SetNameColumnWidth(75);
    Form->RefreshRows();
    TPaintBox* Grid = Form->PaintBox1;
    const struct {
        int X;
        TCursor Cursor;
    } Hover[] = {{73, crDefault}, {74, crHSplit}, {75, crHSplit}, {76, crHSplit}, {77, crDefault}};
    for (const auto& H : Hover) {
        Grid->OnMouseMove(Grid, {}, H.X, 3);
        EXPECT_EQ(Grid->GetCursor(), H.Cursor) << H.X;
    }
    Grid->OnMouseMove(Grid, {}, 76, 3);
    Grid->OnMouseDown(Grid, mbLeft, {}, 76, 3);
    EXPECT_EQ(Form->GetItemIndex(), 0) << "a splitter drag selects no row";
    // During a drag the edge goes straight to the mouse, and the edit is placed anew at once: 100
    // + 2 gives 102.
    Grid->OnMouseMove(Grid, {}, 100, 3);
    EXPECT_EQ(Form->GetNameColumnWidth(), 100);
    EXPECT_EQ(Form->Edit1->GetLeft(), 102) << "laid out again";
    // At 5 the move is ignored and the edge stays at 100 instead of stopping at a minimum; 6 is
    // the smallest width taken.
    Grid->OnMouseMove(Grid, {}, 5, 3);
    EXPECT_EQ(Form->GetNameColumnWidth(), 100);
    Grid->OnMouseMove(Grid, {}, 6, 3);
    EXPECT_EQ(Form->GetNameColumnWidth(), 6);
    Grid->OnMouseUp(Grid, mbLeft, {}, 6, 3);
    Grid->OnMouseMove(Grid, {}, 50, 3);
    EXPECT_EQ(Form->GetNameColumnWidth(), 6) << "the drag has ended";

    // Away from the splitter a click selects the row under the mouse.
    Grid->OnMouseDown(Grid, mbLeft, {}, 50, 3 * Form->GetRowHeight() + 2);
    EXPECT_EQ(Form->GetItemIndex(), 3);
}

TEST_F(Inspector, EscRestoresTheTypedText) {
    AddRows();
    Form->Show();
    Form->RefreshRows();
    Form->SetItemIndex(4); // Width, its text all selected
    // The characters go through the window procedure as real typing does, so the control sets its
    // own modified flag. The first "7" replaces the selected "10" and the second is appended.
    for (char C : std::string("77"))
        Form->Edit1->Perform(WM_CHAR, WPARAM(C), 0);
    ASSERT_EQ(Form->Edit1->GetText(), "77");
    ASSERT_TRUE(Form->Edit1->GetModified());
    Word Key = VK_ESCAPE;
    Form->Edit1->OnKeyDown(Form->Edit1, Key, {});
    EXPECT_EQ(Form->Edit1->GetText(), "10");
    EXPECT_FALSE(Form->Edit1->GetModified());
    // Leaving the row would commit if the flag were still set; Esc has to clear it along with
    // restoring the text.
    Form->SetItemIndex(0);
    EXPECT_TRUE(Changed.empty()) << "nothing to commit";
}

// The list sits under the edit: as wide as the value column when its
// texts are narrower, else right-aligned at the painted width + 2.
TEST_F(Inspector, ThePopupListSitsUnderTheEdit) {
    AddRows();
    Form->SetBounds(0, 0, 300, 235);
    Form->Show();
    Form->SetNameColumnWidth(75);
    Form->RefreshRows();
    const Integer Painted = Form->Box->GetClientWidth();
    // The edit and the panel lie inside the scrolling box while the list is placed on the form, so
    // positions are taken through screen coordinates into the form's client area before they are
    // compared.
    auto Origin = [&](TControl* C) { return Form->ScreenToClient(C->ClientToScreen(TPoint{0, 0})); };

    Form->SetItemIndex(3); // Visible: "False", "True" are narrow
    Form->TogglePopupList();
    ASSERT_TRUE(Form->PopupList->GetVisible());
    // Starting at 76 and Painted - 74 wide, the list ends at Painted + 2, the same right edge that
    // the wide list further down is aligned to.
    EXPECT_EQ(Form->PopupList->GetWidth(), Painted - 75 + 1);
    EXPECT_EQ(Form->PopupList->GetLeft(), Origin(Form->Panel).x + 75 + 1);
    EXPECT_EQ(Form->PopupList->GetTop(), Origin(Form->Edit1).y + Form->Edit1->GetHeight());
    EXPECT_EQ(Form->PopupList->GetHeight(), 2 * (Form->PopupList->GetItemHeight() + 1) + 2);
    Form->TogglePopupList();

    Form->SetNameColumnWidth(250); // a value column narrower than the colour names
    Form->SetItemIndex(1);
    Form->TogglePopupList();
    ASSERT_TRUE(Form->PopupList->GetVisible());
    // The widest name is measured with the list's own canvas, because its font decides the width;
    // 8 pixels of margin and 16 for the scroll bar come on top. As the right edge is fixed, the
    // extra width extends to the left.
    Integer Widest = 0;
    for (Integer I = 0; I < Form->PopupList->GetItems()->GetCount(); ++I)
        Widest = std::max(Widest, Form->PopupList->GetCanvas()->TextWidth(Form->PopupList->GetItems()->Get(I)));
    EXPECT_EQ(Form->PopupList->GetWidth(), Widest + 8 + 16) << "more than 8 names: room for a scroll bar";
    EXPECT_EQ(Form->PopupList->GetLeft() + Form->PopupList->GetWidth(), Origin(Form->Panel).x + Painted + 2);
}

TEST_F(Inspector, LeavingTheWindowCommitsOnlyAPlainRow) {
    // Lifts Deactivate to public so the test can call it directly, without having to move the
    // focus between real windows.
    struct Exposed : TfrInspForm {
        using TfrInspForm::Deactivate;
    };
    auto* E = new Exposed();
    // Own deletes the form; E is kept beside it because Deactivate is reachable through the
    // derived type alone.
    std::unique_ptr<TfrInspForm> Own(E);
    std::vector<Integer> Seen;
    E->OnRowChanged = [&](Integer I) { Seen.push_back(I); };
    E->AddRow("Width", Variant(10), {}, Variant(), nullptr, frdtInteger);
    E->AddRow("Visible", Variant(true), {}, Variant(), nullptr, frdtBoolean);
    E->RefreshRows();
    // Visible has a list of choices and so is not a plain row: leaving the window keeps the typed
    // "0" out of the row's value.
    E->SetItemIndex(0); // Visible: left alone
    E->Edit1->SetText("0");
    E->Edit1->SetModified(true);
    E->Deactivate();
    EXPECT_TRUE(Seen.empty());
    EXPECT_EQ(E->Row(0).ValueText, "True");
    // Without this the move to Width would itself commit the pending "0" of the Visible row and
    // add a second entry to Seen.
    E->Edit1->SetModified(false);
    E->SetItemIndex(1); // Width: a plain row is committed
    E->Edit1->SetText("12");
    E->Edit1->SetModified(true);
    E->Deactivate();
    EXPECT_EQ(Seen, std::vector<Integer>{1});
    EXPECT_EQ(E->Row(1).ValueText, "12");
}

TEST_F(Inspector, ShowUnrolledRestoresARolledUpWindow) {
    Form->SetBounds(0, 0, 140, 235);
    Integer Rolled = 0;
    Form->OnRollChanged = [&](TObject*) { ++Rolled; };
    Form->ShowUnrolled();
    EXPECT_EQ(Rolled, 0) << "not rolled up: only shown";
    Form->ToggleRollUp();
    Form->Hide();
    Form->ShowUnrolled();
    EXPECT_TRUE(Form->GetVisible());
    EXPECT_EQ(Form->GetHeight(), 235);
    EXPECT_TRUE(Form->CB1->GetVisible());
    // One change comes from ToggleRollUp and one from ShowUnrolled rolling the window down again;
    // hiding and showing raise none.
    EXPECT_EQ(Rolled, 2);
}

TEST_F(Inspector, AScrollStepIsOneRow) {
    Form->Show();
    // Forty rows are far taller than the window, so two steps down are not cut short by the end of
    // the scroll range.
    for (int I = 0; I < 40; ++I)
        Form->AddRow("R" + IntToStr(100 + I), Variant(I), {}, Variant(), nullptr, frdtInteger);
    Form->RefreshRows();
    const Integer H = Form->GetRowHeight();
    Form->Box->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    Form->Box->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Form->Box->GetVertPosition(), 2 * H);
    Form->Box->Perform(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(Form->Box->GetVertPosition(), H);
    EXPECT_EQ(Form->Panel->GetTop(), -H);
}

// The grid on a bitmap: unselected rows with their shadow line underneath,
// the splitter's shadow and highlight lines and the value in navy; the
// selected row sunken (shadow two pixels above, black one above and at
// x 0) with its value left to the edit.
TEST_F(Inspector, TheGridIsPaintedRowByRow) {
    AddRows();
    Form->SetBounds(0, 0, 200, 235);
    Form->Show(); // the grid fills its panel once shown
    Form->SetNameColumnWidth(75);
    Form->RefreshRows();
    Form->SetItemIndex(2); // Name
    const Integer H = Form->GetRowHeight();
    // DrawGrid takes the canvas to paint on, so the result can be read back pixel by pixel without
    // depending on what covers the window on the screen.
    TBitmap Bmp;
    Bmp.SetWidth(Form->PaintBox1->GetWidth());
    Bmp.SetHeight(Form->PaintBox1->GetHeight());
    Form->DrawGrid(Bmp.GetCanvas());
    TCanvas* C = Bmp.GetCanvas();
    // System colours such as clBtnShadow are indexes into the user's colour scheme, while GetPixel
    // returns real colours; both sides are resolved before comparing.
    auto Rgb = [](TColor Colour) { return TColor(ColorToRGB(Colour)); };
    // Row 2 is selected and covers 2 * H to 3 * H - 1. Its two upper lines, at 2 * H - 2 and 2 * H
    // - 1, lie in the strip of row 1, so they would be lost if row 1 were painted over them.
    const struct {
        const char* Why;
        int X, Y;
        TColor Colour;
    } Pixels[] = {
        {"shadow under row 0", 30, H - 1, Rgb(clBtnShadow)},
        {"splitter shadow on row 0", 74, 3, Rgb(clBtnShadow)},
        {"splitter highlight on row 0", 75, 3, Rgb(clBtnHighlight)},
        {"shadow two above the selected row", 30, 2 * H - 2, Rgb(clBtnShadow)},
        {"black one above the selected row", 30, 2 * H - 1, Rgb(clBlack)},
        {"black at the selected row's left", 0, 2 * H + 4, Rgb(clBlack)},
        {"highlight along the selected row's bottom", 30, 3 * H - 1, Rgb(clBtnHighlight)},
        {"the face elsewhere", 150, H + 2, Rgb(clBtnFace)},
    };
    for (const auto& P : Pixels)
        EXPECT_EQ(Rgb(C->GetPixel(P.X, P.Y)), P.Colour) << P.Why;
    // Looks for a colour within one row's value area: from x 77, right of the splitter lines, and
    // without the row's first and last pixel lines, where borders are drawn.
    auto Has = [&](Integer Top, TColor Colour) {
        for (int Y = Top + 1; Y < Top + H - 1; ++Y)
            for (int X = 77; X < Bmp.GetWidth(); ++X)
                if (Rgb(C->GetPixel(X, Y)) == Colour) return true;
        return false;
    };
    EXPECT_TRUE(Has(0, Rgb(TColor(0x800000)))) << "an unselected value in navy";
    EXPECT_FALSE(Has(2 * H, Rgb(TColor(0x800000)))) << "the selected value is the edit's";

    // The second painting goes over the same bitmap, so the pixel at 74, 3, splitter shadow a
    // moment ago, turns to the face colour only if the old grid is painted over.
    Form->RowsSuppressed = true;
    Form->DrawGrid(C);
    EXPECT_EQ(Rgb(C->GetPixel(74, 3)), Rgb(clBtnFace)) << "suppressed: the face alone";
}
