/*
 * Checks which filter criteria a column's two-row filter dialog can handle, how the dialog loads
 * them and what it writes back. A plain test puts criteria, built case by case, to the complexity
 * check. The form tests fill Criteria first, make and show a dialog with Make(), alter its rows
 * through Pick() and the editors, and then close it through Confirm() or CloseQuery(). Results are
 * compared as text from Dump(), so one expected string covers nesting, operators, values and
 * display texts.
 */
#include "ui/editors/cxFilterDialog.h"

#include "ControlTestSupport.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Backend.h"
#include "ui/data/cxValueType.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxImage.h"
#include "ui/editors/cxRadioButton.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/foundation/cxButtons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Turns a small number into a column identity. The pointer refers to no object, so it may be
// compared and cast back, as Dump() does, but not dereferenced.
TObject* Link(int ID) {
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(ID));
}

// The criteria as text: "(" for a list with its operator, conditions as
// link:kind:value:text.
std::string Dump(TcxFilterCriteriaItemList* L) {
    // Operators print as numbers. In "(0 2:0:7:7 (1 1:0:1:1 1:0:6:6))" the outer list has operator
    // 0 and holds a condition on link 2, followed by a nested list with operator 1.
    std::string S = "(" + std::to_string(L->GetBoolOperatorKind());
    for (Integer I = 0; I < L->Count(); ++I) {
        TcxCustomFilterCriteriaItem* C = L->Items(I);
        S += " ";
        if (C->IsItemList()) {
            S += Dump(static_cast<TcxFilterCriteriaItemList*>(C));
        } else {
            auto* Item = static_cast<TcxFilterCriteriaItem*>(C);
            S += std::to_string(reinterpret_cast<std::intptr_t>(Item->GetStoredItemLink())) + ":" +
                 std::to_string(Item->GetOperatorKind()) + ":" +
                 (VarIsNull(Item->GetValue()) ? std::string("null")
                                              : std::string(VarToStr(Item->GetValue()))) +
                 ":" + std::string(Item->GetDisplayValue());
        }
    }
    return S + ")";
}

} // namespace

// The dialog edits up to two conditions on one column. A criteria therefore fits while the root is
// not an or list, no between, in or date-period operator occurs, and a column appears either once
// in the root or as a pair inside a nested or list.
TEST(cxFilterDialogTest, WhatIsTooComplexForOneColumn) {
    struct Case {
        const char* Name;
        void (*Build)(TcxFilterCriteria&);
        bool TooComplex;
    };
    const Case Cases[] = {
        {"empty", [](TcxFilterCriteria&) {}, false},
        {"singles on different columns",
         [](TcxFilterCriteria& C) {
             C.AddItem(nullptr, Link(1), foEqual, Variant(1), "1");
             C.AddItem(nullptr, Link(2), foLike, Variant("a%"), "a%");
         },
         false},
        {"root or",
         [](TcxFilterCriteria& C) {
             C.GetRoot()->SetBoolOperatorKind(fboOr);
             C.AddItem(nullptr, Link(1), foEqual, Variant(1), "1");
         },
         true},
        {"between", [](TcxFilterCriteria& C) { C.AddItem(nullptr, Link(1), foBetween, Null(), ""); }, true},
        {"in", [](TcxFilterCriteria& C) { C.AddItem(nullptr, Link(1), foInList, Null(), ""); }, true},
        {"date period", [](TcxFilterCriteria& C) { C.AddItem(nullptr, Link(1), foToday, Null(), ""); }, true},
        {"two on one column",
         [](TcxFilterCriteria& C) {
             C.AddItem(nullptr, Link(1), foEqual, Variant(1), "1");
             C.AddItem(nullptr, Link(1), foEqual, Variant(2), "2");
         },
         true},
        {"a pair on one column",
         [](TcxFilterCriteria& C) {
             TcxFilterCriteriaItemList* L = C.GetRoot()->AddItemList(fboOr);
             C.AddItem(L, Link(1), foEqual, Variant(1), "1");
             C.AddItem(L, Link(1), foEqual, Variant(5), "5");
         },
         false},
        {"a pair on two columns",
         [](TcxFilterCriteria& C) {
             TcxFilterCriteriaItemList* L = C.GetRoot()->AddItemList(fboOr);
             C.AddItem(L, Link(1), foEqual, Variant(1), "1");
             C.AddItem(L, Link(2), foEqual, Variant(5), "5");
         },
         true},
        {"a not-or pair",
         [](TcxFilterCriteria& C) {
             TcxFilterCriteriaItemList* L = C.GetRoot()->AddItemList(fboNotOr);
             C.AddItem(L, Link(1), foEqual, Variant(1), "1");
             C.AddItem(L, Link(1), foEqual, Variant(5), "5");
         },
         true},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        TcxFilterCriteria C;
        K.Build(C);
        EXPECT_EQ(IsFilterTooComplexForColumnDialog(&C), K.TooComplex);
    }
}

// Criteria and the two editor properties are handed to dialogs by address. As members they are
// destroyed only after TearDown() has run.
class cxFilterDialogFormTest : public TControlTest {
public:
    // The dialog takes its rows from Criteria as it is made, so conditions, wildcards and options
    // must be set before this call. AfterConstruction() is called by hand because C++ runs no such
    // step once an object is complete, and Init() follows with the column's caption. Form is
    // passed as the owner, so most tests don't free the dialog.
    TcxFilterDialog* Make(TcxCustomEditProperties* P, TcxValueTypeClass T, TObject* Item = Link(1)) {
        auto* D = new TcxFilterDialog(Form, &Criteria, Item, P,
                                      FilterEditsController()->FindHelper(P->ClassType()), T);
        D->AfterConstruction();
        D->Init("Count", nullptr);
        // Shown as the modal run shows it, so that its editors can take the focus.
        D->Show();
        Pump();
        return D;
    }
    // Finds the entry by the operator kept as a number in its Objects slot, so tests don't depend
    // on the order or wording of the list. The assertion fails if the operator is not offered, but
    // it returns from Pick() alone and the calling test goes on.
    void Pick(TcxComboBox* C, TcxConditionOperator O) {
        TStrings* Items = C->GetComboBoxProperties()->GetItems();
        for (int I = 0; I < Items->GetCount(); ++I)
            if (Items->GetObjects(I) == reinterpret_cast<TObject*>(static_cast<std::intptr_t>(O)))
                C->SetItemIndex(I);
        ASSERT_EQ(C->GetItemIndex() >= 0 ? Items->GetObjects(C->GetItemIndex()) : nullptr,
                  reinterpret_cast<TObject*>(static_cast<std::intptr_t>(O)));
    }
    // The modal result has to be set before CloseQuery() asks whether the dialog may close, and
    // the changes are applied only after it agrees. On false, ApplyChanges() has not run.
    bool Confirm(TcxFilterDialog* D) {
        D->SetModalResult(mrOk);
        if (!D->CloseQuery()) return false;
        D->ApplyChanges();
        return true;
    }
    TcxFilterCriteria Criteria;
    TcxSpinEditProperties Number;
    TcxTextEditProperties Text;
};

TEST_F(cxFilterDialogFormTest, TheFormIsLaidOutWithItsTextsAndTabOrder) {
    TcxFilterDialog* D = Make(&Text, cxValueTypeClass<TcxStringValueType>());
    EXPECT_EQ(D->GetCaption(), "Custom Filter");
    EXPECT_EQ(D->GetClientWidth(), 414);
    EXPECT_EQ(D->GetClientHeight(), 175);
    struct Case {
        TControl* Control;
        const char* Name;
        int X, Y, W, H;
        const char* Caption;
    };
    // A size of -1 or a null caption means that the value is not checked. Each editor is expected
    // at the position of its placeholder label and with an empty name.
    const Case Cases[] = {
        {D->lblTitle, "lblTitle", 8, 8, -1, -1, "Show rows where:"},
        {D->bvlLine, "bvlLine", 8, 34, 396, -1, nullptr},
        {D->lblColumnCaption, "lblColumnCaption", 8, 27, -1, -1, "Count "},
        {D->cbOperator1, "cbOperator1", 8, 46, 193, -1, nullptr},
        {D->lblEdit1PlaceHolder, "lblEdit1PlaceHolder", 208, 46, 193, 21, nullptr},
        {D->GetEdit1(), "", 208, 46, 193, -1, nullptr},
        {D->rbAnd, "rbAnd", 56, 74, -1, -1, "AND"},
        {D->rbOr, "rbOr", 120, 74, -1, -1, "OR"},
        {D->cbOperator2, "cbOperator2", 8, 96, 193, -1, nullptr},
        {D->lblEdit2PlaceHolder, "lblEdit2PlaceHolder", 208, 96, 193, 21, nullptr},
        {D->GetEdit2(), "", 208, 96, 193, -1, nullptr},
        {D->lblSingle, "lblSingle", 8, 134, -1, -1, "Use _ to represent any single character"},
        {D->lblSeries, "lblSeries", 8, 153, -1, -1, "Use % to represent any series of characters"},
        {D->btnOK, "btnOK", 248, 144, 75, 23, "OK"},
        {D->btnCancel, "btnCancel", 330, 144, 75, 23, "Cancel"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        EXPECT_EQ(K.Control->GetName(), K.Name);
        EXPECT_EQ(K.Control->GetLeft(), K.X);
        EXPECT_EQ(K.Control->GetTop(), K.Y);
        if (K.W >= 0) {
            EXPECT_EQ(K.Control->GetWidth(), K.W);
        }
        if (K.H >= 0) {
            EXPECT_EQ(K.Control->GetHeight(), K.H);
        }
        if (K.Caption) {
            EXPECT_EQ(K.Control->GetText(), K.Caption);
        }
    }
    EXPECT_FALSE(D->lblEdit1PlaceHolder->GetVisible());
    EXPECT_TRUE(D->rbAnd->GetChecked());
    TWinControl* Order[] = {D->cbOperator1, D->GetEdit1(), D->rbAnd, D->rbOr,
                            D->cbOperator2, D->GetEdit2(), D->btnOK, D->btnCancel};
    for (int I = 0; I < 8; ++I)
        EXPECT_EQ(Order[I]->GetTabOrder(), I);
    D->Repaint();
    Pump();
    const std::string Png = testing::TempDir() + "keldro-custom-filter-dialog.png";
    EXPECT_TRUE(SaveWindowPng(D->GetHandle(), Png.c_str()));
}

TEST_F(cxFilterDialogFormTest, TheFirstOperatorFollowsTheColumnsType) {
    TcxFilterDialog* S = Make(&Text, cxValueTypeClass<TcxStringValueType>());
    EXPECT_EQ(S->GetOperator(S->cbOperator1), coLike);
    EXPECT_EQ(S->GetOperator(S->cbOperator2), coNone);
    EXPECT_TRUE(S->lblSingle->GetVisible());
    EXPECT_TRUE(S->lblSeries->GetVisible());
    TcxFilterDialog* N = Make(&Number, cxValueTypeClass<TcxIntegerValueType>());
    EXPECT_EQ(N->GetOperator(N->cbOperator1), coEqual);
    EXPECT_FALSE(N->lblSingle->GetVisible());
    // Basic set: eight comparisons and the blank tests, no list operators.
    EXPECT_EQ(N->cbOperator1->GetComboBoxProperties()->GetItems()->GetCount(), 8);
    // One entry more than in the first box: the second condition is optional, so its box also has
    // to offer coNone.
    EXPECT_EQ(N->cbOperator2->GetComboBoxProperties()->GetItems()->GetCount(), 9);
}

TEST_F(cxFilterDialogFormTest, TheHintsNameTheCriteriasWildcards) {
    Criteria.SetPercentWildcard('*');
    Criteria.SetUnderscoreWildcard('?');
    TcxFilterDialog* D = Make(&Text, cxValueTypeClass<TcxStringValueType>());
    EXPECT_EQ(D->lblSingle->GetText(), "Use ? to represent any single character");
    EXPECT_EQ(D->lblSeries->GetText(), "Use * to represent any series of characters");
    // Leaving like removes typed wildcards.
    D->GetEdit1()->SetEditValue(Variant("a*b?"));
    Pick(D->cbOperator1, coEqual);
    D->UpdateWildcards();
    EXPECT_EQ(VarToStr(D->GetEdit1()->GetEditValue()), "ab");
    EXPECT_FALSE(D->lblSingle->GetVisible());
}

// The dialog is made for link 1, so it loads the nested pair into its two rows and passes over the
// condition on link 2.
TEST_F(cxFilterDialogFormTest, ANestedOrPairLoadsAndIsRewrittenNested) {
    Criteria.AddItem(nullptr, Link(2), foEqual, Variant(7), "7");
    TcxFilterCriteriaItemList* L = Criteria.GetRoot()->AddItemList(fboOr);
    Criteria.AddItem(L, Link(1), foEqual, Variant(1), "1");
    Criteria.AddItem(L, Link(1), foEqual, Variant(5), "5");
    TcxFilterDialog* D = Make(&Number, cxValueTypeClass<TcxIntegerValueType>());
    EXPECT_TRUE(D->rbOr->GetChecked());
    EXPECT_EQ(D->GetOperator(D->cbOperator1), coEqual);
    EXPECT_EQ(D->GetOperator(D->cbOperator2), coEqual);
    EXPECT_EQ(D->GetEdit1()->GetEditValue().AsInteger(), 1);
    EXPECT_EQ(D->GetEdit2()->GetEditValue().AsInteger(), 5);
    D->GetEdit2()->SetEditValue(Variant(6));
    ASSERT_TRUE(Confirm(D));
    // The pair is written back as a nested or list, behind the unchanged condition on link 2. The
    // edited condition ends in 6:6, which shows that the display text follows the new value.
    EXPECT_EQ(Dump(Criteria.GetRoot()), "(0 2:0:7:7 (1 1:0:1:1 1:0:6:6))");
}

TEST_F(cxFilterDialogFormTest, WhatConfirmingStores) {
    struct Case {
        const char* Name;
        TcxConditionOperator First;
        Variant Value;
        const char* Stored;
    };
    // A blank test is stored as equal, kind 0, with a Null value and the text "blank". The second
    // case therefore drops the 3 in the editor, while the first stores it under kind 4, and an
    // empty value with coEqual ends up the same as a blank test.
    const Case Cases[] = {
        {"one condition in the root", coGreater, Variant(3), "(0 1:4:3:3)"},
        {"is blank whatever the editor holds", coBlank, Variant(3), "(0 1:0:null:blank)"},
        {"an empty value", coEqual, Null(), "(0 1:0:null:blank)"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        // The cases share the fixture's criteria, so it is emptied before the next dialog loads
        // from it.
        Criteria.Clear();
        TcxFilterDialog* D = Make(&Number, cxValueTypeClass<TcxIntegerValueType>());
        Pick(D->cbOperator1, K.First);
        D->GetEdit1()->SetEditValue(K.Value);
        ASSERT_TRUE(Confirm(D));
        EXPECT_EQ(Dump(Criteria.GetRoot()), K.Stored);
        D->Free();
    }
}

TEST_F(cxFilterDialogFormTest, AnInvalidValueKeepsTheDialogOpen) {
    Criteria.AddItem(nullptr, Link(1), foEqual, Variant(2), "2");
    // A text editor is paired with an integer value type, so that "abc" can be entered and is
    // rejected for not fitting the column's type.
    TcxFilterDialog* D = Make(&Text, cxValueTypeClass<TcxIntegerValueType>());
    Pick(D->cbOperator1, coEqual);
    D->GetEdit1()->SetEditValue(Variant("abc"));
    int Shown = 0;
    // The error arrives at the application's handler and does not escape from CloseQuery(). The
    // handler holds Shown by reference, so it has to be removed before that variable goes out of
    // scope.
    Application->OnException = [&](TObject*, Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Invalid value");
        ++Shown;
    };
    D->SetModalResult(mrOk);
    EXPECT_FALSE(D->CloseQuery());
    Application->OnException = nullptr;
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(Dump(Criteria.GetRoot()), "(0 1:0:2:2)");
}

// A condition is read as its criteria reads Null: with soft nulls an empty
// text is a blank test.
TEST_F(cxFilterDialogFormTest, AnEmptyTextUnderSoftNullsLoadsAsBlank) {
    // The option is added to those already set, and before the dialog is made, because it decides
    // how the stored empty strings are read. In the pair below, equal to an empty text loads as
    // coBlank and not equal as coNonBlank.
    Criteria.SetOptions(Criteria.GetOptions() + TcxFilterCriteriaOptions{fcoSoftNull});
    TcxFilterCriteriaItemList* L = Criteria.GetRoot()->AddItemList(fboOr);
    Criteria.AddItem(L, Link(1), foEqual, Variant(""), "");
    Criteria.AddItem(L, Link(1), foNotEqual, Variant(""), "");
    TcxFilterDialog* D = Make(&Text, cxValueTypeClass<TcxStringValueType>());
    EXPECT_EQ(D->GetOperator(D->cbOperator1), coBlank);
    EXPECT_EQ(D->GetOperator(D->cbOperator2), coNonBlank);
}

// A column whose editor has no filter helper gets no dialog, and the
// criteria stays as it was.
TEST_F(cxFilterDialogFormTest, NoHelperNoDialog) {
    Criteria.AddItem(nullptr, Link(1), foEqual, Variant(2), "2");
    TcxImageProperties Picture;
    // There are two ways to have no helper: image properties, for which none is found, and no
    // properties at all. Both calls report false.
    EXPECT_FALSE(ShowFilterDialog(&Criteria, Link(1), &Picture, nullptr, nullptr, "Picture"));
    EXPECT_FALSE(ShowFilterDialog(&Criteria, Link(1), nullptr, nullptr, nullptr, "Nothing"));
    EXPECT_EQ(Dump(Criteria.GetRoot()), "(0 1:0:2:2)");
}

// Closing other than by OK takes nothing, whatever the rows hold.
TEST_F(cxFilterDialogFormTest, CancelTakesNothing) {
    Criteria.AddItem(nullptr, Link(1), foEqual, Variant(2), "2");
    TcxFilterDialog* D = Make(&Number, cxValueTypeClass<TcxIntegerValueType>());
    Pick(D->cbOperator1, coGreater);
    D->GetEdit1()->SetEditValue(Variant(7));
    // Confirmed with OK, these rows would be stored as "(0 1:4:7:7)". Cancel still lets the dialog
    // close, but the condition with value 2 stays.
    D->SetModalResult(mrCancel);
    EXPECT_TRUE(D->CloseQuery());
    EXPECT_EQ(Dump(Criteria.GetRoot()), "(0 1:0:2:2)");
}
