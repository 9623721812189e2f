/*
 * Checks the classes that give a filter dialog its value editor for a column. A column's
 * properties class is looked up in a registry to get a helper class; the helper then names the
 * operators on offer, prepares the editor's properties from the column's, creates the editor, and
 * moves values into and out of it. Typed values pass through a check that may turn them into Null
 * or raise an error. Most cases call a helper directly through its class reference, so a failure
 * points to one helper. The cases that create editors run on a control fixture, while the rest
 * need no window.
 */
#include "ui/editors/cxFilterEditHelper.h"

#include "ControlTestSupport.h"
#include "platform/rtl/Unicode.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/editors/cxCalc.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxColorComboBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxCurrencyEdit.h"
#include "ui/editors/cxDBLookupComboBox.h"
#include "ui/editors/cxDateEdit.h"
#include "ui/editors/cxHyperLinkEdit.h"
#include "ui/editors/cxImage.h"
#include "ui/editors/cxImageComboBox.h"
#include "ui/editors/cxLabel.h"
#include "ui/editors/cxMRUEdit.h"
#include "ui/editors/cxMemo.h"
#include "ui/editors/cxProgressBar.h"
#include "ui/editors/cxRadioGroup.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTimeEdit.h"
#include "ui/editors/cxTrackBar.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives the class reference of a helper. The same reference serves to call the helper's class
// methods and to compare what the registry returns, so the tables can hold helpers as plain
// values.
template <class T> TcxCustomFilterEditHelperClass H() {
    return cxFilterEditHelperClass<T>();
}

// Builds an operator set from ordinals, which are cast without a check. The numbers depend on the
// order of TcxConditionOperator, so a reordered enum changes what each table below means. Naming
// an ordinal twice has no further effect.
TcxConditionOperators Set(std::initializer_list<int> L) {
    TcxConditionOperators R;
    for (int O : L)
        R.Include(static_cast<TcxConditionOperator>(O));
    return R;
}

// Both ends belong to the set: Range(11, 14) holds 11, 12, 13 and 14. With A above B the loop does
// not run and the set is empty.
TcxConditionOperators Range(int A, int B) {
    TcxConditionOperators R;
    for (int O = A; O <= B; ++O)
        R.Include(static_cast<TcxConditionOperator>(O));
    return R;
}

} // namespace

// The stored kind alone does not identify an operator: coEqual and coBlank are both stored as
// foEqual, coNotEqual and coNonBlank both as foNotEqual. Reading back therefore takes a second
// input, whether the stored value is Null.
TEST(cxFilterEditHelperTest, TheOperatorsHaveTheirTextsAndStoredKinds) {
    struct Case {
        TcxConditionOperator Operator;
        const char* Text;
        TcxFilterOperatorKind Kind;
    };
    const Case Cases[] = {
        {coNone, "", foEqual},
        {coEqual, "equals", foEqual},
        {coNotEqual, "does not equal", foNotEqual},
        {coLess, "is less than", foLess},
        {coLessEqual, "is less than or equal to", foLessEqual},
        {coGreater, "is greater than", foGreater},
        {coGreaterEqual, "is greater than or equal to", foGreaterEqual},
        {coLike, "like", foLike},
        {coNotLike, "not like", foNotLike},
        {coBlank, "is blank", foEqual},
        {coNonBlank, "is not blank", foNotEqual},
        {coBetween, "between", foBetween},
        {coNotBetween, "not between", foNotBetween},
        {coInList, "in", foInList},
        {coNotInList, "not in", foNotInList},
        {coYesterday, "is yesterday", foYesterday},
        {coToday, "is today", foToday},
        {coTomorrow, "is tomorrow", foTomorrow},
        {coLastWeek, "is last week", foLastWeek},
        {coLastMonth, "is last month", foLastMonth},
        {coLastYear, "is last year", foLastYear},
        {coThisWeek, "is this week", foThisWeek},
        {coThisMonth, "is this month", foThisMonth},
        {coThisYear, "is this year", foThisYear},
        {coNextWeek, "is next week", foNextWeek},
        {coNextMonth, "is next month", foNextMonth},
        {coNextYear, "is next year", foNextYear},
    };
    // Guards the table against a lost row. It counts the table and not the enum, so a new operator
    // needs both its row and a new number here.
    ASSERT_EQ(std::size(Cases), 27u);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(GetConditionOperatorText(C.Operator), C.Text);
        EXPECT_EQ(ConditionOperatorToFilterOperatorKind(C.Operator), C.Kind);
        // coNone is stored as foEqual too, and foEqual without Null reads back as coEqual, so this
        // row has no way back to itself.
        if (C.Operator == coNone) continue;
        // Read back: the blank tests through their Null value.
        const bool Null = C.Operator == coBlank || C.Operator == coNonBlank;
        // For example foNotEqual gives coNonBlank with Null set and coNotEqual without it.
        EXPECT_EQ(FilterOperatorKindToConditionOperator(C.Kind, Null), C.Operator);
    }
}

// FindHelper takes a concrete properties class, but the key is that class's parent. When the
// parent is not registered the search climbs its ancestors, and it ends in nullptr when none of
// them is.
TEST(cxFilterEditHelperTest, TheRegistryKeysByTheParentClass) {
    struct Case {
        TClass Properties;
        TcxCustomFilterEditHelperClass Helper;
    };
    const Case Cases[] = {
        {TcxCalcEditProperties::ClassRef(), H<TcxFilterCalcEditHelper>()},
        {TcxCheckBoxProperties::ClassRef(), H<TcxFilterCheckBoxHelper>()},
        {TcxComboBoxProperties::ClassRef(), H<TcxFilterComboBoxHelper>()},
        {TcxCurrencyEditProperties::ClassRef(), H<TcxFilterCurrencyEditHelper>()},
        {TcxDateEditProperties::ClassRef(), H<TcxFilterDateEditHelper>()},
        {TcxHyperLinkEditProperties::ClassRef(), H<TcxFilterHyperLinkEditHelper>()},
        {TcxImageComboBoxProperties::ClassRef(), H<TcxFilterImageComboBoxHelper>()},
        {TcxLookupComboBoxProperties::ClassRef(), H<TcxFilterLookupComboBoxHelper>()},
        {TcxMaskEditProperties::ClassRef(), H<TcxFilterMaskEditHelper>()},
        {TcxMemoProperties::ClassRef(), H<TcxFilterMemoHelper>()},
        {TcxMRUEditProperties::ClassRef(), H<TcxFilterMRUEditHelper>()},
        {TcxRadioGroupProperties::ClassRef(), H<TcxFilterRadioGroupHelper>()},
        {TcxSpinEditProperties::ClassRef(), H<TcxFilterSpinEditHelper>()},
        {TcxTextEditProperties::ClassRef(), H<TcxFilterTextEditHelper>()},
        {TcxTimeEditProperties::ClassRef(), H<TcxFilterTimeEditHelper>()},
        // The units that register when they start.
        {TcxLabelProperties::ClassRef(), H<TcxFilterTextEditHelper>()},
        {TcxTrackBarProperties::ClassRef(), H<TcxFilterTrackBarHelper>()},
        {TcxColorComboBoxProperties::ClassRef(), H<TcxFilterColorComboBoxHelper>()},
        {TcxProgressBarProperties::ClassRef(), H<TcxFilterProgressBarHelper>()},
        // Found through the nearest registered ancestor of the parent.
        {TcxBlobEditProperties::ClassRef(), H<TcxFilterMaskEditHelper>()},
        // A parent that is the properties base itself: none.
        {TcxCustomTextEditProperties::ClassRef(), nullptr},
        {TcxImageProperties::ClassRef(), nullptr},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Properties->ClassName());
        // This asks the shared controller, so the pairs must have been registered before the test
        // runs. The nullptr rows matter as much as the others: a pair registered too high in the
        // hierarchy would make them find a helper.
        EXPECT_EQ(FilterEditsController()->FindHelper(C.Properties), C.Helper);
    }
}

// Uses a controller of its own holding two pairs, so the lookup has to climb: the spin edit finds
// the mask helper here, while the shared controller has a helper registered for it.
TEST(cxFilterEditHelperTest, AUnitsPairLeavesWhenItFinishes) {
    TcxFilterEditsController R;
    R.Register(TcxTextEditProperties::ClassRef(), H<TcxFilterTextEditHelper>());
    R.Register(TcxMaskEditProperties::ClassRef(), H<TcxFilterMaskEditHelper>());
    EXPECT_EQ(R.FindHelper(TcxSpinEditProperties::ClassRef()), H<TcxFilterMaskEditHelper>());
    // Unregistering takes the same key class and helper as registering. With the nearer pair gone
    // the same lookup climbs further and ends at the text helper.
    R.Unregister(TcxMaskEditProperties::ClassRef(), H<TcxFilterMaskEditHelper>());
    EXPECT_EQ(R.FindHelper(TcxSpinEditProperties::ClassRef()), H<TcxFilterTextEditHelper>());
    // The key is worked out from the class alone; no calc edit pair was registered in this
    // controller.
    EXPECT_EQ(R.GetKeyClass(TcxCalcEditProperties::ClassRef()), TcxCustomCalcEditProperties::ClassRef());
}

// GetOperators is asked twice per helper: with false for the short set and with true for the
// extended one. Sets are compared whole, so an extra operator fails as surely as a lacking one.
TEST(cxFilterEditHelperTest, OperatorSetsPerHelper) {
    TcxTextEditProperties Text;
    TcxMaskEditProperties Mask;
    TcxDateEditProperties Date;
    TcxCheckBoxProperties Check;
    TcxMemoProperties Memo;
    // Eight operators: 1 to 6 plus 9 and 10. Counting the first test's table from 0, the two left
    // out, 7 and 8, are like and not like. The plus sign joins sets.
    const TcxConditionOperators Compare = Range(1, 6) + Set({9, 10});
    struct Case {
        TcxCustomFilterEditHelperClass Helper;
        TcxCustomEditProperties* Source;
        TcxConditionOperators Basic, Extended;
    };
    // Several rows pass the text properties to a helper of another kind, so GetOperators has to
    // cope there with a source that is not of the helper's own properties class. As an example of
    // the sums, the date row's extended set is the eight of Compare plus 11 to 26, which makes 24
    // operators.
    const Case Cases[] = {
        {H<TcxFilterTextEditHelper>(), &Text, Range(1, 10), Range(1, 14)},
        {H<TcxFilterMemoHelper>(), &Memo, Set({7, 8, 9, 10}), Set({7, 8, 9, 10})},
        {H<TcxFilterMaskEditHelper>(), &Mask, Range(1, 10), Range(1, 14)},
        {H<TcxFilterSpinEditHelper>(), &Text, Compare, Compare + Range(11, 14)},
        {H<TcxFilterCalcEditHelper>(), &Text, Compare, Compare + Range(11, 14)},
        {H<TcxFilterCurrencyEditHelper>(), &Text, Compare, Compare + Range(11, 14)},
        {H<TcxFilterTimeEditHelper>(), &Text, Compare, Compare + Range(11, 14)},
        {H<TcxFilterDateEditHelper>(), &Date, Compare, Compare + Range(11, 26)},
        {H<TcxFilterCheckBoxHelper>(), &Check, Set({1, 2, 9, 10}), Set({1, 2, 9, 10})},
        {H<TcxFilterLookupComboBoxHelper>(), &Text, Set({1, 2, 9, 10}), Set({1, 2, 9, 10})},
        {H<TcxFilterImageComboBoxHelper>(), &Text, Set({1, 2, 9, 10}), Set({1, 2, 9, 10, 13, 14})},
        {H<TcxFilterRadioGroupHelper>(), &Text, Set({1, 2, 9, 10}), Set({1, 2, 9, 10, 13, 14})},
        {H<TcxFilterColorComboBoxHelper>(), &Text, Set({1, 2, 9, 10}), Set({1, 2, 9, 10, 13, 14})},
        {H<TcxFilterProgressBarHelper>(), &Text, Compare, Compare + Range(11, 14)},
        {H<TcxFilterTrackBarHelper>(), &Text, Compare, Compare + Range(11, 14)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Helper->ClassName());
        // Kept in a variable because it is checked twice: against the table, and against the list
        // operators, so that a wrong table row cannot let one of those through.
        const TcxConditionOperators Basic = C.Helper->GetOperators(C.Source, false);
        EXPECT_EQ(Basic, C.Basic);
        EXPECT_EQ(C.Helper->GetOperators(C.Source, true), C.Extended);
        // The one-column dialog never offers a list operator.
        for (TcxConditionOperator O : {coBetween, coNotBetween, coInList, coNotInList})
            EXPECT_FALSE(Basic.Contains(O));
    }
}

TEST(cxFilterEditHelperTest, AMaskedColumnOffersNoLike) {
    TcxMaskEditProperties Mask;
    Mask.SetEditMask("999;0;_");
    // Asks anew on each call and holds the properties by reference, so each answer reflects the
    // mask set at that moment.
    auto Ops = [&] { return H<TcxFilterMaskEditHelper>()->GetOperators(&Mask, true); };
    EXPECT_FALSE(Ops().Contains(coLike));
    EXPECT_FALSE(Ops().Contains(coNotLike));
    // Clearing the mask on the same object must bring both operators back, which shows that the
    // answer depends on the mask and not on the properties class.
    Mask.SetEditMask("");
    EXPECT_TRUE(Ops().Contains(coLike));
    EXPECT_TRUE(Ops().Contains(coNotLike));
}

// The check works on the variant it is given: an empty text becomes Null in place for the integer
// and date types but stays an empty string for the string type. Text that does not convert raises,
// unless the operator is a pattern one or there is no value type to convert to.
TEST(cxFilterEditHelperTest, CheckingATypedValue) {
    const TcxValueTypeClass Int = cxValueTypeClass<TcxIntegerValueType>();
    const TcxValueTypeClass Date = cxValueTypeClass<TcxDateTimeValueType>();
    const TcxValueTypeClass Str = cxValueTypeClass<TcxStringValueType>();
    struct Case {
        const char* Name;
        TcxValueTypeClass Type;
        Variant Value;
        TcxConditionOperator Operator;
        bool Raises;
        // Read only for rows that do not raise.
        bool BecomesNull;
    };
    const Case Cases[] = {
        {"empty integer", Int, Variant(""), coEqual, false, true},
        {"empty date", Date, Variant(""), coEqual, false, true},
        {"empty string", Str, Variant(""), coEqual, false, false},
        {"text for an integer", Int, Variant("abc"), coEqual, true, false},
        {"pattern for an integer", Int, Variant("abc"), coLike, false, false},
        {"number for an integer", Int, Variant("12"), coEqual, false, false},
        {"no value type", nullptr, Variant("abc"), coEqual, false, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A copy, because the check may change the variant and the table row is const.
        Variant V = C.Value;
        if (C.Raises) {
            // Written out instead of using EXPECT_THROW so that the message can be compared as
            // well. An exception of another class is not caught here and fails the test.
            try {
                CheckFilterValue(nullptr, V, C.Operator, C.Type, H<TcxFilterTextEditHelper>());
                ADD_FAILURE() << "no error";
            } catch (const EcxFilterControlError& E) {
                EXPECT_EQ(E.GetMessage(), "Invalid value");
            }
        } else {
            EXPECT_NO_THROW(CheckFilterValue(nullptr, V, C.Operator, C.Type, H<TcxFilterTextEditHelper>()));
            EXPECT_EQ(VarIsNull(V), C.BecomesNull);
        }
    }
    // A lookup column takes any key.
    Variant V("abc");
    // The same text, operator and type raised an error in the table above; the helper class is the
    // one thing that differs.
    EXPECT_NO_THROW(CheckFilterValue(nullptr, V, coEqual, Int, H<TcxFilterLookupComboBoxHelper>()));
}

// PrepareProperties takes the editor's properties first and the column's second. What would hinder
// typing a filter value, such as read-only, and the column's event handler must not come over.
TEST(cxFilterEditHelperTest, PreparedPropertiesFollowTheColumn) {
    TcxDateEditProperties Source;
    // The source gets an extra button, read-only and a handler, so that copying it over unchanged
    // would fail the checks below.
    Source.GetButtons()->Add();
    Source.SetReadOnly(true);
    Source.OnChange = [](TObject*) {};
    TcxDateEditProperties P;
    H<TcxFilterDateEditHelper>()->PrepareProperties(&P, &Source, false);
    EXPECT_EQ(P.GetButtons()->GetCount(), 0);
    EXPECT_FALSE(P.GetReadOnly());
    EXPECT_TRUE(P.ValidateOnEnter);
    EXPECT_FALSE(P.OnChange);
    // These two come from the date helper itself; the source never sets them.
    EXPECT_EQ(P.GetDateOnError(), deNull);
    EXPECT_EQ(P.GetInputKind(), ikRegExpr);

    // Here source and target are of different classes: a track bar column is edited with a spin
    // editor. Its range 3 to 40 and its page size 6 must arrive as the spin editor's limits and
    // large increment.
    TcxTrackBarProperties Bar;
    Bar.SetMin(3);
    Bar.SetMax(40);
    Bar.SetPageSize(6);
    TcxSpinEditProperties Spin;
    H<TcxFilterTrackBarHelper>()->PrepareProperties(&Spin, &Bar, true);
    EXPECT_EQ(Spin.GetButtons()->GetCount(), 2);
    EXPECT_EQ(Spin.GetMinValue(), 3);
    EXPECT_EQ(Spin.GetMaxValue(), 40);
    EXPECT_EQ(Spin.GetLargeIncrement(), 6);
}

// Each helper's additions to the value editor's properties, over the base
// steps (left and top alignment, no beep).
TEST(cxFilterEditHelperTest, EachHelperPreparesItsEditorsProperties) {
    // Shared by the text, mask, combo box and currency blocks; the other blocks check just what
    // their helper adds. The name goes into the failure message because a failure inside the
    // lambda reports the lambda's line.
    auto Base = [](TcxCustomEditProperties& P, const char* Name) {
        EXPECT_EQ(P.GetAlignment()->GetHorz(), taLeftJustify) << Name;
        EXPECT_FALSE(P.BeepOnError) << Name;
    };
    {
        TcxTextEditProperties Source, P;
        // Each of these four settings is the opposite of what is expected afterwards, so values
        // merely copied from the source would fail.
        Source.SetAutoSelect(false);
        Source.SetHideSelection(false);
        Source.BeepOnError = true;
        Source.GetAlignment()->SetHorz(taRightJustify);
        H<TcxFilterTextEditHelper>()->PrepareProperties(&P, &Source, false);
        Base(P, "text");
        EXPECT_TRUE(P.GetAutoSelect());
        EXPECT_FALSE(P.GetHideCursor());
        EXPECT_TRUE(P.GetHideSelection());
    }
    for (const char* Mask : {"", "000"}) {
        TcxMaskEditProperties Source, P;
        Source.SetEditMask(Mask);
        H<TcxFilterMaskEditHelper>()->PrepareProperties(&P, &Source, false);
        Base(P, "mask");
        // The expected value is true when the mask's first character is the terminator: the empty
        // mask gives true, "000" gives false.
        EXPECT_EQ(P.GetAutoSelect(), !*Mask) << "a masked editor selects nothing on entry: " << Mask;
    }
    {
        TcxComboBoxProperties Source, P;
        // None of the four settings made here may survive: 3 rows become 7, and the fixed list
        // becomes an editable one, so that a value outside the list can be typed.
        Source.SetDropDownRows(3);
        Source.SetDropDownListStyle(lsFixedList);
        Source.SetImmediateDropDown(true);
        Source.SetRevertable(true);
        H<TcxFilterComboBoxHelper>()->PrepareProperties(&P, &Source, true);
        Base(P, "combo box");
        EXPECT_EQ(P.GetDropDownRows(), 7);
        EXPECT_EQ(P.GetDropDownListStyle(), lsEditList);
        EXPECT_FALSE(P.GetImmediateDropDown());
        EXPECT_EQ(P.GetPopupAlignment(), taLeftJustify);
        EXPECT_FALSE(P.GetRevertable());
    }
    {
        TcxCalcEditProperties Source, P;
        H<TcxFilterCalcEditHelper>()->PrepareProperties(&P, &Source, true);
        EXPECT_TRUE(P.GetQuickClose());
    }
    {
        TcxCurrencyEditProperties Source, P;
        // The column's limits 1 and 9 are dropped and both read 0, unlike the track bar's and
        // progress bar's, which are carried over.
        Source.SetMinValue(1);
        Source.SetMaxValue(9);
        Source.SetNullable(false);
        Source.SetNullString("none");
        H<TcxFilterCurrencyEditHelper>()->PrepareProperties(&P, &Source, false);
        Base(P, "currency");
        EXPECT_EQ(P.GetMinValue(), 0);
        EXPECT_EQ(P.GetMaxValue(), 0);
        EXPECT_TRUE(P.GetNullable());
        EXPECT_EQ(P.GetNullString(), "");
    }
    {
        TcxSpinEditProperties Source, P;
        Source.SetCanEdit(false);
        H<TcxFilterSpinEditHelper>()->PrepareProperties(&P, &Source, true);
        EXPECT_TRUE(P.GetCanEdit());
    }
    {
        TcxImageComboBoxProperties Source, P;
        // Unlike the plain combo box, this editor keeps to its list and drops down at once, and it
        // shows descriptions even where the column hides them.
        Source.SetShowDescriptions(false);
        H<TcxFilterImageComboBoxHelper>()->PrepareProperties(&P, &Source, true);
        EXPECT_EQ(P.GetDropDownListStyle(), lsFixedList);
        EXPECT_TRUE(P.GetImmediateDropDown());
        EXPECT_TRUE(P.GetShowDescriptions());
    }
    {
        // As with the track bar, the editor is a spin edit that takes its limits from a source of
        // another class.
        TcxProgressBarProperties Bar;
        Bar.SetMin(2);
        Bar.SetMax(30);
        TcxSpinEditProperties Spin;
        H<TcxFilterProgressBarHelper>()->PrepareProperties(&Spin, &Bar, true);
        EXPECT_EQ(Spin.GetButtons()->GetCount(), 2);
        EXPECT_EQ(Spin.GetMinValue(), 2);
        EXPECT_EQ(Spin.GetMaxValue(), 30);
    }
}

// Adds nothing to its base. It exists because GoogleTest does not allow TEST and TEST_F under one
// suite name, so the tests that need the control fixture get a suite of their own.
class cxFilterEditHelperEditTest : public TControlTest {};

TEST_F(cxFilterEditHelperEditTest, TheCheckBoxListShowsTheCheckedTextFirst) {
    TcxCheckBoxProperties Source;
    // Even with the grayed state allowed the list has two entries; Null is shown as no selection.
    Source.SetAllowGrayed(true);
    Source.SetDisplayChecked(AnsiToWide("Yes"));
    Source.SetDisplayUnchecked(AnsiToWide("No"));
    // The caller owns the editor that CreateEdit returns, hence the unique_ptr.
    std::unique_ptr<TcxCustomEdit> E(H<TcxFilterCheckBoxHelper>()->CreateEdit(&Source, nullptr));
    auto* C = dynamic_cast<TcxComboBox*>(E.get());
    ASSERT_NE(C, nullptr);
    TStrings* Items = C->GetComboBoxProperties()->GetItems();
    ASSERT_EQ(Items->GetCount(), 2);
    EXPECT_EQ(Items->GetStrings(0), "Yes");
    EXPECT_EQ(Items->GetStrings(1), "No");
    EXPECT_EQ(C->GetComboBoxProperties()->GetDropDownListStyle(), lsFixedList);

    struct Case {
        Variant Stored;
        int Index;
    };
    const Case Cases[] = {{Variant(true), 0}, {Variant(false), 1}, {Null(), -1}};
    for (const Case& K : Cases) {
        // Starts each row from the second entry, so that a WriteValue that left the selection
        // alone would be noticed for true and for Null.
        C->SetItemIndex(1);
        H<TcxFilterCheckBoxHelper>()->WriteValue(C, &Source, K.Stored);
        EXPECT_EQ(C->GetItemIndex(), K.Index);
        Variant V;
        AnsiString Text;
        H<TcxFilterCheckBoxHelper>()->ReadValue(C, &Source, V, Text);
        // No selection has to read back as Null with an empty text, so a Null written to the
        // editor survives the round trip.
        if (K.Index < 0) {
            EXPECT_TRUE(VarIsNull(V));
            EXPECT_EQ(Text, "");
        } else {
            EXPECT_EQ(Text, K.Index == 0 ? "Yes" : "No");
        }
    }
}

TEST_F(cxFilterEditHelperEditTest, AnEditorIsMadeOfTheHelpersClass) {
    TcxTimeEditProperties Source;
    std::unique_ptr<TcxCustomEdit> E(H<TcxFilterTimeEditHelper>()->CreateEdit(&Source, nullptr));
    // An ASSERT, since the static_cast on the next line relies on the class being right.
    ASSERT_TRUE(Is<TcxTimeEdit>(E.get()));
    EXPECT_EQ(static_cast<TcxTimeEdit*>(E.get())->GetTime(), 0);
    TcxTextEditProperties Text;
    // The helper decides the editor's class: the MRU helper yields something that passes as a text
    // edit.
    std::unique_ptr<TcxCustomEdit> T(H<TcxFilterMRUEditHelper>()->CreateEdit(&Text, nullptr));
    EXPECT_TRUE(Is<TcxTextEdit>(T.get()));
}

// A radio-group column types its value by picking a caption; no pick is the
// group's default.
TEST_F(cxFilterEditHelperEditTest, TheRadioGroupListsItsCaptionsAndReadsTheirValues) {
    TcxRadioGroupProperties Source;
    // The values 1 and 9 differ from the positions 0 and 1, so returning the position in place of
    // the value would fail.
    Source.GetRadioItems()->AddItem("Low", Variant(1));
    Source.GetRadioItems()->AddItem("High", Variant(9));
    Source.SetDefaultValue(Variant(0));
    Source.SetDefaultCaption(AnsiToWide("None"));
    std::unique_ptr<TcxCustomEdit> E(H<TcxFilterRadioGroupHelper>()->CreateEdit(&Source, nullptr));
    auto* C = dynamic_cast<TcxComboBox*>(E.get());
    ASSERT_NE(C, nullptr);
    TStrings* Items = C->GetComboBoxProperties()->GetItems();
    // The default caption is not an entry of the list; it appears only as the text read back when
    // nothing is picked.
    ASSERT_EQ(Items->GetCount(), 2);
    EXPECT_EQ(Items->GetStrings(0), "Low");
    EXPECT_EQ(Items->GetStrings(1), "High");
    EXPECT_EQ(C->GetComboBoxProperties()->GetDropDownListStyle(), lsFixedList);
    EXPECT_TRUE(H<TcxFilterRadioGroupHelper>()->UsesDisplayText());
    struct Case {
        Variant Stored;
        int Index;
        int Read;
        const char* Text;
    };
    // The last row's 5 belongs to no item: the selection goes to -1 and reading gives the default
    // value 0 with "None", not the 5 that was written. It follows the row that selects entry 0, so
    // the old selection must really be cleared.
    const Case Cases[] = {
        {Variant(9), 1, 9, "High"},
        {Variant(1), 0, 1, "Low"},
        {Variant(5), -1, 0, "None"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Text);
        H<TcxFilterRadioGroupHelper>()->WriteValue(C, &Source, K.Stored);
        EXPECT_EQ(C->GetItemIndex(), K.Index);
        Variant V;
        AnsiString Text;
        H<TcxFilterRadioGroupHelper>()->ReadValue(C, &Source, V, Text);
        EXPECT_EQ(V.AsInteger(), K.Read);
        EXPECT_EQ(Text, K.Text);
    }
}
