// The data-aware binding on a memory table: the editing cycle, what is
// written for cleared text, formatted and raw values, key fields, the
// record update before a post, and assigning one binding to another.
#include "BoundEditTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"
#include "ui/editors/cxDBEditDefaultValuesProvider.h"
#include "ui/editors/cxEditFieldDataLink.h"

#include <gtest/gtest.h>

namespace {

using DBEditDataBinding = TBoundEditFixture;

TEST_F(DBEditDataBinding, EditCycleOnAnAutoEditSource) {
    Bind("NAME");
    EXPECT_EQ(Text(), "first");
    int StateChanges = 0;
    Data.Source.OnStateChange = [&](TObject*) { ++StateChanges; };

    // Entering reloads the field: a change made meanwhile is shown.
    Data.Table.Edit();
    Data.F("NAME")->SetAsString("renamed");
    Data.Table.Post();
    StateChanges = 0;
    Focus();
    EXPECT_EQ(Text(), "renamed");
    const int LoadsBefore = Edit->Binding()->Loads;

    // The first key puts the data set into edit state once, without a reload
    // and without losing the key.
    Type("x");
    EXPECT_EQ(Data.Table.GetState(), dsEdit);
    EXPECT_EQ(StateChanges, 1);
    EXPECT_EQ(Edit->Binding()->Loads, LoadsBefore);
    EXPECT_EQ(Text(), "x");
    EXPECT_TRUE(Edit->Binding()->IsEditModified());
    Type("y");
    EXPECT_EQ(StateChanges, 1);
    EXPECT_EQ(Data.F("NAME")->GetAsString(), "renamed") << "typing stays in the editor";

    // Leaving writes the field and reloads the editor.
    Leave();
    EXPECT_EQ(Data.F("NAME")->GetAsString(), "xy");
    EXPECT_FALSE(Edit->Binding()->IsEditModified());
    EXPECT_EQ(Text(), "xy");
    Data.Table.Post();
    EXPECT_EQ(Data.F("NAME")->GetAsString(), "xy");
}

TEST_F(DBEditDataBinding, BrowsingWithoutAutoEditRefusesTheKey) {
    Bind("NAME");
    Data.Source.SetAutoEdit(false);
    Focus();
    Type("z");
    EXPECT_EQ(Text(), "first");
    EXPECT_EQ(Data.Table.GetState(), dsBrowse);
    EXPECT_FALSE(Edit->Binding()->CanModify());
    // Once the data set edits, the same key goes through.
    Data.Table.Edit();
    EXPECT_TRUE(Edit->Binding()->CanModify());
}

TEST_F(DBEditDataBinding, ClearedTextStoresNullOutsideStringFields) {
    const struct {
        const char* Field;
        bool Null;
    } Cases[] = {{"COUNT", true}, {"RATE", true}, {"DAY", true}, {"NAME", false}};
    for (const auto& C : Cases) {
        Bind(C.Field);
        Focus();
        Key(VK_DELETE); // all is selected on entry
        Leave();
        TField* F = Data.F(C.Field);
        EXPECT_EQ(F->IsNull(), C.Null) << C.Field;
        if (!C.Null) {
            EXPECT_EQ(F->GetAsString(), "") << C.Field;
        }
        Data.Table.Cancel();
    }
}

TEST_F(DBEditDataBinding, FormattedFieldShowsDisplayTextUnfocusedAndKeepsTheNumber) {
    auto* Rate = static_cast<TFloatField*>(Data.F("RATE"));
    Rate->SetDisplayFormat("0.000 mm");
    Edit->Props()->FocusedSource = 0; // the value while focused, the text when not
    Edit->Props()->UnfocusedSource = 1;
    Bind("RATE");
    EXPECT_EQ(Text(), "2.500 mm");
    EXPECT_EQ(Edit->GetEditValue().AsDouble(), 2.5);
    Focus();
    EXPECT_EQ(Text(), "2.5");
    Leave();
    EXPECT_EQ(Text(), "2.500 mm");
    EXPECT_EQ(Edit->GetEditValue().AsDouble(), 2.5);
}

TEST_F(DBEditDataBinding, TwoKeyFieldsMoveATwoElementArray) {
    auto* F = Data.F("COUNT");
    F->SetKeyFields("A;B");
    Bind("COUNT");
    // Only the lookup editors take key values; a text editor cannot show
    // them, so the binding is asked directly.
    Edit->Props()->FocusedSource = Edit->Props()->UnfocusedSource = 2;
    Variant V;
    Edit->Binding()->GetStoredValue(V);
    ASSERT_EQ(VarArrayDimCount(V), 1);
    EXPECT_EQ(V.GetElement(VarArrayLowBound(V, 1)).AsInteger(), 1);
    EXPECT_EQ(V.GetElement(VarArrayLowBound(V, 1) + 1).AsInteger(), 2);

    Edit->Props()->FocusedSource = Edit->Props()->UnfocusedSource = 1;
    Data.Table.Edit();
    Edit->Props()->FocusedSource = Edit->Props()->UnfocusedSource = 2;
    Edit->Binding()->UpdateData(VarArrayOf({Variant(7), Variant(8)}));
    Edit->Props()->FocusedSource = Edit->Props()->UnfocusedSource = 1;
    EXPECT_EQ(Data.F("A")->GetAsInteger(), 7);
    EXPECT_EQ(Data.F("B")->GetAsInteger(), 8);
    EXPECT_EQ(Data.F("COUNT")->GetAsInteger(), 5) << "the key fields take the value, not the field";
}

TEST_F(DBEditDataBinding, ScrollingWritesAnUnwrittenValidChangeThenReloads) {
    Bind("NAME");
    Focus();
    Type("changed");
    ASSERT_TRUE(Edit->Binding()->IsEditModified());
    Data.Table.Next(); // posts the record: the record update writes the editor's value
    EXPECT_EQ(Text(), "second");
    EXPECT_FALSE(Edit->Binding()->GetDataLink()->GetModified());
    Data.Table.First();
    EXPECT_EQ(Data.F("NAME")->GetAsString(), "changed");
}

// A value the field cannot take: writing it raises with the field as it
// was, the refresh lock released and the change still held, so a post is
// refused (the data set stays in edit state) and tries again once the
// editor holds a value the field takes.
TEST_F(DBEditDataBinding, AValueTheFieldRefusesKeepsTheChangeAndStopsThePost) {
    Bind("COUNT");
    Focus();
    Type("--");
    ASSERT_TRUE(Edit->Binding()->IsEditModified());
    ASSERT_EQ(Data.Table.GetState(), dsEdit);
    EXPECT_THROW(Edit->Binding()->UpdateData(Variant(AnsiString("--"))), Exception);
    EXPECT_FALSE(Edit->Binding()->IsRefreshDisabled());
    EXPECT_EQ(Data.F("COUNT")->GetAsInteger(), 5);
    EXPECT_TRUE(Edit->Binding()->GetDataLink()->GetModified());
    EXPECT_THROW(Data.Table.Post(), Exception);
    EXPECT_EQ(Data.Table.GetState(), dsEdit) << "the post did not happen";
    EXPECT_FALSE(Edit->Binding()->IsRefreshDisabled());
    EXPECT_TRUE(Edit->Binding()->GetDataLink()->GetModified());
    Edit->SetEditValue(Variant(AnsiString("42")));
    Data.Table.Post();
    EXPECT_EQ(Data.Table.GetState(), dsBrowse);
    EXPECT_EQ(Data.F("COUNT")->GetAsInteger(), 42);
}

// A memo shown by a text-sourced editor out of focus shows its whole text,
// not the field's short display text.
TEST_F(DBEditDataBinding, AMemoFieldShowsItsWholeText) {
    TkbmMemTable Notes;
    Notes.GetFieldDefs()->Add("NOTE", ftMemo);
    Notes.Open();
    Notes.Append();
    Notes.FieldByName("NOTE")->SetAsString("a longer note");
    Notes.Post();
    TDataSource Source;
    Source.SetDataSet(&Notes);
    Edit->Binding()->SetDataSource(&Source);
    Edit->Binding()->SetDataField("NOTE");
    Pump();
    ASSERT_NE(Notes.FieldByName("NOTE")->GetDisplayText(), "a longer note") << "the short text differs";
    EXPECT_EQ(Text(), "a longer note");
    Edit->Binding()->SetDataSource(nullptr);
}

TEST_F(DBEditDataBinding, AFieldThatIsNotThereIsReportedForTheControl) {
    Edit->SetName("edName");
    Edit->Binding()->SetDataSource(&Data.Source);
    try {
        Edit->Binding()->SetDataField("MISSING");
        FAIL() << "no error";
    } catch (const Exception& E) {
        const AnsiString Message = E.GetMessage();
        EXPECT_NE(Message.find("Field 'MISSING' not found"), AnsiString::npos) << Message;
    }
    EXPECT_EQ(Edit->Binding()->GetField(), nullptr);
}

TEST_F(DBEditDataBinding, UnboundEditorShowsNothingAndRefusesKeys) {
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(Edit->Binding()->GetDefaultValuesProvider()->GetDefaultReadOnly());
    Focus();
    Type("abc");
    EXPECT_EQ(Text(), "");
    // A data source without a field name binds nothing either.
    Edit->Binding()->SetDataSource(&Data.Source);
    Type("abc");
    EXPECT_EQ(Text(), "");
}

// While the form is designed an unbound text editor shows its own name; a
// bound one shows its field.
TEST_F(DBEditDataBinding, ADesignedUnboundTextEditorShowsItsName) {
    Edit->SetName("edNote");
    Edit->SetComponentStateFlag(csDesigning, true);
    Edit->Binding()->UpdateNotConnected();
    EXPECT_EQ(Text(), "edNote");
    Bind("NAME");
    EXPECT_EQ(Text(), "first");
    Edit->Binding()->SetDataSource(nullptr);
    Edit->Binding()->DataChanged();
    EXPECT_EQ(Text(), "edNote");
    Edit->SetComponentStateFlag(csDesigning, false);
    Edit->Binding()->UpdateNotConnected();
    EXPECT_EQ(Text(), "");
}

TEST_F(DBEditDataBinding, AssignCopiesFieldAndSourceAndRefusesOtherSources) {
    Bind("COUNT");
    auto* Second = new TTestBoundEdit(Form);
    Second->AfterConstruction();
    Second->SetParent(Form);
    TcxDBEditDataBinding* Own = Second->Binding();
    Second->GetDataBinding()->Assign(Edit->Binding());
    EXPECT_EQ(Second->GetDataBinding(), Own) << "the binding object stays";
    EXPECT_EQ(Own->GetDataField(), "COUNT");
    EXPECT_EQ(Own->GetDataSource(), &Data.Source);
    AnsiString Shown;
    Second->GetDisplayText(Shown);
    EXPECT_EQ(Shown, "5");

    TDataSource NotABinding;
    try {
        Own->Assign(&NotABinding);
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot assign a TDataSource to a TCountingBinding");
    }
}

TEST_F(DBEditDataBinding, RefreshLockNeverGoesBelowZero) {
    TcxDBEditDataBinding* B = Edit->Binding();
    B->EnableRefresh();
    EXPECT_FALSE(B->IsRefreshDisabled());
    B->DisableRefresh();
    B->DisableRefresh();
    B->EnableRefresh();
    EXPECT_TRUE(B->IsRefreshDisabled());
    B->EnableRefresh();
    EXPECT_FALSE(B->IsRefreshDisabled());
}

TEST_F(DBEditDataBinding, DataSetFocusRequestFocusesTheEditor) {
    Bind("NAME");
    Other->SetFocus();
    Pump();
    Data.F("NAME")->FocusControl();
    Pump();
    EXPECT_TRUE(Edit->Focused());
}

// Under right-to-left reading the editor's window is recreated when its
// alignment does not match the bound field's: a left-justified text field
// is shown right-aligned, a right-justified number is not.
TEST_F(DBEditDataBinding, RightToLeftWindowFollowsTheFieldsAlignment) {
    TWinControl* Target = Edit->GetInnerControl() ? Edit->GetInnerControl() : Edit;
    int Recreates = 0;
    const TWndMethod Old = Target->GetWindowProc();
    Target->SetWindowProc([&](TMessage& M) {
        if (M.Msg == CM_RECREATEWND) ++Recreates;
        Old(M);
    });
    auto RightAligned = [&] { return (GetWindowLong(Target->GetHandle(), GWL_EXSTYLE) & WS_EX_RIGHT) != 0; };
    Bind("NAME");
    EXPECT_EQ(Recreates, 0) << "left to right: never";
    Edit->Binding()->SetDataField("");
    Pump();
    Target->SetBiDiMode(bdRightToLeft);
    Pump();
    const struct {
        const char* Field;
        bool Right;
    } Cases[] = {{"NAME", true}, {"COUNT", false}, {"DAY", true}, {"RATE", false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Field);
        const bool Before = RightAligned();
        Recreates = 0;
        Edit->Binding()->SetDataField(C.Field);
        Pump();
        EXPECT_EQ(DBUseRightToLeftAlignment(Target->UseRightToLeftAlignment(), Data.F(C.Field)), C.Right);
        EXPECT_EQ(Recreates, Before != C.Right ? 1 : 0);
    }
    Target->SetWindowProc(Old);
}

} // namespace
