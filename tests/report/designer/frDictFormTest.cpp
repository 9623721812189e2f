/*
 * Drives the data dictionary dialog through its controls, nodes and methods and compares the lists
 * it edits with expected pairs of name and value. The fixture puts the data sets and a band source
 * on one form and the report on another, and makes the first form findable by name. A test
 * normally fills the report's dictionary, opens the dialog and then reads the dialog's own lists,
 * since the edits are made on copies and reach the report through OK. In the variables list a key
 * with a leading blank is a category, and the entries after it, up to the next such key, belong to
 * it.
 */
#include "report/designer/frDictForm.h"

#include "ReportGlobalsSupport.h"
#include "platform/vcl/VclInputSupport.h"
#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerDialogs.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frExprForm.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Set in SetUp and cleared in TearDown before the form is deleted, so that FindTestForm does not
// hand out a dead form.
TComponent* TheForm = nullptr;
// Registered as a plain function, which cannot capture the fixture, so it reads the form from the
// variable above. The name is compared without regard to case, and another name, or no form set,
// gives null.
TComponent* FindTestForm(const AnsiString& Name) {
    return TheForm && SameText(Name, TheForm->GetName()) ? TheForm : nullptr;
}

using TEntries = std::vector<std::pair<AnsiString, AnsiString>>;

// Keeps the list's order, so comparing two results checks the positions as well as the names and
// values. Category keys keep their leading blank, and values are turned into text.
TEntries EntriesOf(const TfrVariables* List) {
    TEntries E;
    for (Integer I = 0; I < List->GetCount(); ++I)
        E.emplace_back(List->GetName(I), VarToStr(List->GetValueByIndex(I)));
    return E;
}

// Clearing first makes E the whole content of the list. The order of E matters: a variable belongs
// to the nearest category entry before it.
void SetEntries(TfrVariables* List, const TEntries& E) {
    List->Clear();
    for (const auto& [K, V] : E) List->SetVariable(K, V);
}

std::vector<AnsiString> ItemsOf(TStrings* S) {
    std::vector<AnsiString> R;
    for (Integer I = 0; I < S->GetCount(); ++I) R.push_back(S->Get(I));
    return R;
}

// The texts of a node's children.
std::vector<AnsiString> ChildTexts(TTreeNode* N) {
    std::vector<AnsiString> R;
    // A null node gives an empty vector, so a node that was not found shows up as a failed
    // comparison and not as a crash.
    for (Integer I = 0; N && I < N->GetCount(); ++I) R.push_back(N->GetItem(I)->GetText());
    return R;
}

// Searches depth first with an explicit stack and compares the whole text, case and alias
// included: a node shown as "CITY {Town}" is not found as "CITY". The last node pushed is looked
// at first, so of two nodes with equal text on one level the later one wins. Gives null when
// nothing matches.
TTreeNode* FindNode(TTreeView* T, const AnsiString& Text) {
    std::vector<TTreeNode*> Stack(T->GetItems()->Roots().begin(), T->GetItems()->Roots().end());
    while (!Stack.empty()) {
        TTreeNode* N = Stack.back();
        Stack.pop_back();
        if (N->GetText() == Text) return N;
        for (Integer I = 0; I < N->GetCount(); ++I) Stack.push_back(N->GetItem(I));
    }
    return nullptr;
}

// frmMain owns tbBm (SMANLVL, NAME) and tbCu (CITY, ZIP) and the band
// source frBm; the report, on another form, has the categories "Totals"
// (Total, Count) and "Misc" (Note).
class DictionaryEditor : public ReportGlobals {
public:
    void SetUp() override {
        ReportGlobals::SetUp();
        Form = new TForm(Application);
        Form->SetName("frmMain");
        // The form owns its data sets, so deleting the form in TearDown frees them too. The form's
        // name and the component's name together make the key used in the dictionary,
        // "frmMain.tbBm".
        auto* Bm = new TArrayDataSet(Form);
        Bm->SetName("tbBm");
        // The fields are not declared in alphabetical order. That lets the tests tell the values
        // list, which shows SMANLVL first, from the alias tree, which sorts NAME first.
        Bm->GetFieldDefs()->Add("SMANLVL", ftInteger);
        Bm->GetFieldDefs()->Add("NAME", ftString, 10);
        auto* Cu = new TArrayDataSet(Form);
        Cu->SetName("tbCu");
        Cu->GetFieldDefs()->Add("CITY", ftString, 10);
        Cu->GetFieldDefs()->Add("ZIP", ftString, 10);
        (new TfrDBDataSet(Form))->SetName("frBm");
        // With the report on a form of its own, the data sets are not its siblings and appear
        // under names with the form's prefix.
        ReportOwner = new TForm(Application);
        ReportOwner->SetName("PrintForm");
        Report = new TfrReport(ReportOwner);
        Report->SetName("Report1");
        // Makes five entries, with the categories at 0 and 3. Several tests count on these
        // positions and on "Total" holding an expression while "Count" is empty.
        SetEntries(Report->Dictionary->Variables,
                   {{" Totals", ""}, {"Total", "[Sum]"}, {"Count", ""}, {" Misc", ""}, {"Note", "DATE"}});
        CurReport = Report;
        TheForm = Form;
        // Lets a name such as "frmMain" lead to the form made above; TearDown has to take the same
        // function out again.
        RegisterFindGlobalComponentProc(&FindTestForm);
        frRegisterDesignerDialogs();
    }
    void TearDown() override {
        // The dialog goes first, while the report it was opened on still exists; the two forms are
        // deleted last.
        Editor.reset();
        // Previous holds something to restore only when Answer has run, hence the flag.
        if (Answered) SetDialogResponder(Previous);
        frDesignerEntries = {};
        UnregisterFindGlobalComponentProc(&FindTestForm);
        TheForm = nullptr;
        CurReport = nullptr;
        delete ReportOwner;
        delete Form;
        ReportGlobals::TearDown();
    }
    TfrDictForm* Open() {
        // The new dialog is built before reset destroys the old one, so for a moment both exist.
        // After a second call, node and control pointers taken from the first dialog are no longer
        // valid.
        Editor.reset(new TfrDictForm(nullptr, Report));
        return Editor.get();
    }
    // Gives the dialog's working list, not the report's. Open must have been called, since Editor
    // is null before that.
    TfrVariables* Vars() { return Editor->Variables.get(); }
    TTreeNode* VarNode(const AnsiString& Text) { return FindNode(Editor->VarTree, Text); }
    void Choose(TTreeNode* N) { Editor->VarTree->SetSelected(N); }
    // In-place editing of the selected node, ended as Enter ends it.
    void Rename(TTreeNode* N, const AnsiString& Text) {
        // A node already being edited, as after NewVariable, is accepted too. A failing ASSERT
        // leaves only this helper, so the calling test goes on to its own checks.
        ASSERT_TRUE(N->EditText() || Editor->VarTree->GetIsEditing());
        Editor->VarTree->GetEditor()->SetText(Text);
        // False keeps the typed text and true would drop it. Keeping still leaves the dialog free
        // to refuse the name.
        Editor->VarTree->EndEdit(false);
    }
    // Answers the form dialog with exactly this caption: Handler works on the open form, and the
    // number it gives becomes the dialog's result. A request of another kind or title is declined
    // with false.
    void Answer(const AnsiString& Caption, std::function<Integer(TCustomForm*)> Handler) {
        // Caption and Handler are captured by value because the responder stays installed after
        // this call has returned.
        TDialogResponder Old = SetDialogResponder([Caption, Handler](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkForm || R.Title != Caption) return false;
            A.Result = Handler(R.Form);
            return true;
        });
        // Saved on the first call alone. A second call gets the test's own earlier responder back,
        // and saving that would make TearDown restore the wrong one.
        if (!Answered) Previous = Old;
        Answered = true;
    }

    TForm* Form = nullptr;
    TForm* ReportOwner = nullptr;
    TfrReport* Report = nullptr;
    // The dialog is created with a null owner, so this pointer is the one that frees it.
    std::unique_ptr<TfrDictForm> Editor;
    TDialogResponder Previous;
    bool Answered = false;
};

TEST(DictionaryNames, AliasTextsAndFreeNumbers) {
    EXPECT_EQ(frAliasText("frmMain.tbBm", ""), "frmMain.tbBm");
    EXPECT_EQ(frAliasText("NAME", "Name of"), "NAME {Name of}");
    EXPECT_EQ(frNodeName("NAME {Name of}"), "NAME");
    EXPECT_EQ(frNodeAlias("NAME {Name of}"), "Name of");
    EXPECT_EQ(frNodeName("A {b"), "A {b") << "no closing brace: no alias";
    EXPECT_EQ(frNodeAlias("NAME"), "");
    // Numbered names go on past 1000 while every lower one is taken.
    auto Upto = [](Integer Last) {
        // Calls a name taken while its number is at most Last. The number starts at the first
        // digit of the key, so a prefix does not matter: "Category7" and " Category7" both give 7.
        // A key without a digit does not fit here.
        return [Last](const AnsiString& Key) {
            const AnsiString N = Key.substr(Key.find_first_of("0123456789"));
            return StrToInt(N) <= Last;
        };
    };
    // The blank given first marks a category key but is not part of the result, which is the bare
    // text for the node. With nothing taken, counting starts at 1.
    EXPECT_EQ(frFirstFreeName(" ", "Category", Upto(0)), "Category1");
    EXPECT_EQ(frFirstFreeName(" ", "Category", Upto(7)), "Category8");
    EXPECT_EQ(frFirstFreeName("", "Variable", Upto(1000)), "Variable1001");
}

TEST_F(DictionaryEditor, CaptionsComeFromTheLibraryTexts) {
    TfrDictForm* D = Open();
    // Pairs what a control shows with the text expected. The ampersands of the accelerator keys
    // are compared as well, so moving one to another letter fails the test.
    const std::pair<AnsiString, AnsiString> Cases[] = {
        {D->GetCaption(), "Data dictionary"},
        {D->TabSheet1->GetCaption(), "Variables"},
        {D->TabSheet2->GetCaption(), "Field aliases"},
        {D->TabSheet3->GetCaption(), "Band datasources"},
        {D->NewCategoryBtn->GetHint(), "New category"},
        {D->NewVarBtn->GetHint(), "New variable"},
        {D->EditBtn->GetHint(), "Edit"},
        {D->DelBtn->GetHint(), "Delete"},
        {D->EditListBtn->GetHint(), "Edit list"},
        {D->ValLabel->GetCaption(), "Values"},
        {D->ExprCB->GetCaption(), "E&xpression"},
        {D->TablesLabel->GetCaption(), "All datasets"},
        {D->FieldAliasesTree->GetItems()->GetFirstNode()->GetText(), "Datasets and fields"},
        {D->GroupBox1->GetCaption(), "&Appearance"},
        {D->Label1->GetCaption(), "A&lias"},
        {D->CB1->GetCaption(), "E&xclude field from list"},
        {D->BandsLabel->GetCaption(), "All datasources"},
        {D->BandDSTree->GetItems()->GetFirstNode()->GetText(), "Datasources"},
        {D->frSpeedButton1->GetCaption(), ">"},
        {D->frSpeedButton4->GetCaption(), "<<"},
        {D->Button1->GetCaption(), "OK"},
        {D->Button2->GetCaption(), "Cancel"},
    };
    // EXPECT and not ASSERT, so one wrong text does not hide the others.
    for (const auto& [Shown, Text] : Cases) EXPECT_EQ(Shown, Text);
    EXPECT_EQ(D->GetBorderStyle(), bsSizeable);
}

TEST_F(DictionaryEditor, TreeShowsCategoriesAndTheirVariables) {
    // A variable before the first category stays in the list, unshown.
    SetEntries(Report->Dictionary->Variables, {{"Loose", "1"}, {" Totals", ""}, {"Total", ""}, {" Misc", ""}});
    TfrDictForm* D = Open();
    TTreeNodes* Nodes = D->VarTree->GetItems();
    // Four entries give two roots: "Loose" comes before the first category and gets no node. This
    // is an ASSERT because the next lines index the roots.
    ASSERT_EQ(Nodes->Roots().size(), 2u);
    EXPECT_EQ(Nodes->Roots()[0]->GetText(), "Totals");
    EXPECT_EQ(Nodes->Roots()[0]->GetImageIndex(), TfrDictForm::imCategory);
    EXPECT_EQ(ChildTexts(Nodes->Roots()[0]), std::vector<AnsiString>{"Total"});
    EXPECT_EQ(Nodes->Roots()[0]->GetItem(0)->GetImageIndex(), TfrDictForm::imVariable);
    // The dialog opens with the first category selected, so the value controls start out disabled.
    EXPECT_EQ(D->VarTree->GetSelected(), Nodes->Roots()[0]);
    EXPECT_FALSE(D->ExprCB->GetEnabled()) << "a category has no value to edit";
    // The entry without a node keeps its place at index 0, which is why a node's position in the
    // tree cannot serve as its index in the list.
    EXPECT_EQ(Vars()->GetName(0), "Loose");
}

TEST_F(DictionaryEditor, ValuesAreRecognised) {
    // One data set has an alias and one has an empty alias, which means it is in the dictionary
    // under its own name. The combo is expected to show "Backup" for the first and "frmMain.tbCu"
    // for the second.
    SetEntries(Report->Dictionary->FieldAliases,
               {{"frmMain.tbBm", "Backup"}, {"frmMain.tbCu", ""}, {"frmMain.tbBm.NAME", "Name of"}});
    struct Case {
        const char* Value;
        const char* Combo;
        const char* ListItem; // "" none chosen
        bool Expression;
        const char* ExprText;
    };
    // The rows cover three outcomes. A known field or system variable is found regardless of case
    // and, for the latter, of surrounding blanks. Other text, such as a formula or a field the
    // data set lacks, counts as an expression. An empty value is neither and leaves the expression
    // box unchecked.
    const Case Cases[] = {
        {"frmMain.tbBm.\"NAME\"", "Backup", "Name of", false, ""},
        {"frmMain.tbCu.\"CITY\"", "frmMain.tbCu", "CITY", false, ""},
        {"FRMMAIN.TBCU.\"zip\"", "frmMain.tbCu", "ZIP", false, ""},
        {"DATE", "System variables", "Date", false, ""},
        {" page# ", "System variables", "Page#", false, ""},
        {"[Total] * 2", nullptr, "[None]", true, "[Total] * 2"},
        {"frmMain.tbCu.\"MISSING\"", nullptr, "[None]", true, "frmMain.tbCu.\"MISSING\""},
        {"", nullptr, "[None]", false, ""},
    };
    for (const Case& C : Cases) {
        // The value goes into the report's list, so the dialog has to be opened again for it to be
        // seen.
        SetEntries(Report->Dictionary->Variables, {{" Totals", ""}, {"Total", C.Value}});
        TfrDictForm* D = Open();
        Choose(VarNode("Total"));
        SCOPED_TRACE(C.Value);
        // A null Combo means that the row makes no statement about the combo's choice.
        if (C.Combo) {
            EXPECT_EQ(D->ValCombo->GetItems()->Get(D->ValCombo->GetItemIndex()), C.Combo);
        }
        // Stops here on an index of -1, which the next line could not use to fetch an item.
        ASSERT_GE(D->ValList->GetItemIndex(), 0);
        EXPECT_EQ(D->ValList->GetItems()->Get(D->ValList->GetItemIndex()), C.ListItem);
        EXPECT_EQ(D->ExprCB->GetChecked(), C.Expression);
        EXPECT_EQ(D->ExprEdit->GetEnabled(), C.Expression);
        EXPECT_EQ(D->ExprEdit->GetComboText(), C.ExprText);
        EXPECT_TRUE(D->ExprCB->GetEnabled());
        // Recognising a value must not rewrite it: " page# " keeps its blanks and lower case until
        // the user chooses something.
        EXPECT_EQ(VarToStr(Vars()->GetVariable("Total")), C.Value) << "showing changes nothing";
    }
}

TEST_F(DictionaryEditor, ChoosingValuesStoresThem) {
    SetEntries(Report->Dictionary->FieldAliases, {{"frmMain.tbBm", "Backup"}, {"frmMain.tbBm.NAME", "Name of"}});
    TfrDictForm* D = Open();
    Choose(VarNode("Count"));
    // The combo offers the dictionary's data sets by alias, then the system variables.
    EXPECT_EQ(ItemsOf(D->ValCombo->GetItems()), (std::vector<AnsiString>{"Backup", "System variables"}));
    // Does what a user's choice does: sets the index, then calls the dialog's handler. The combo
    // comes first because its choice decides what the values list holds, so Item is looked up
    // after that. The result is the value of "Count" whichever node is selected.
    auto Pick = [&](const AnsiString& Combo, const AnsiString& Item) {
        D->ValCombo->SetItemIndex(D->ValCombo->GetItems()->IndexOf(Combo));
        D->ValComboChosen();
        D->ValList->SetItemIndex(D->ValList->GetItems()->IndexOf(Item));
        D->ValListChosen();
        return VarToStr(Vars()->GetVariable("Count"));
    };
    // What is stored is the real name with the field in quotes, so a later change of alias does
    // not break the variable.
    EXPECT_EQ(Pick("Backup", "Name of"), "frmMain.tbBm.\"NAME\"") << "the names behind the aliases";
    EXPECT_EQ(ItemsOf(D->ValList->GetItems()), (std::vector<AnsiString>{"[None]", "SMANLVL", "Name of"}));
    // The list shows "Page#" while the upper-case form is stored; the recognition test shows that
    // either way of writing it is found again.
    EXPECT_EQ(Pick("System variables", "Page#"), "PAGE#");
    EXPECT_EQ(Pick("System variables", "TotalPages"), "TOTALPAGES");
    EXPECT_EQ(ItemsOf(D->ValList->GetItems()).size(), 9u) << "[None] and the eight offered";
    // Choosing "[None]" stores an empty value, and the entry itself stays in the list.
    EXPECT_EQ(Pick("System variables", "[None]"), "");
    // An expression: typed, committed when another node is chosen.
    D->ExprCB->SetChecked(true);
    EXPECT_TRUE(D->ExprEdit->GetEnabled());
    // Setting the text does not yet prove that it is stored; the check comes after the change of
    // node in the next line, which must commit it to the node being left and not to the new one.
    D->ExprEdit->SetComboText("[Total] + 1");
    Choose(VarNode("Total"));
    EXPECT_EQ(VarToStr(Vars()->GetVariable("Count")), "[Total] + 1");
    EXPECT_EQ(D->ExprEdit->GetComboText(), "[Sum]");
    // Unchecking empties the value.
    D->ExprCB->SetChecked(false);
    EXPECT_EQ(VarToStr(Vars()->GetVariable("Total")), "");
    EXPECT_EQ(D->ExprEdit->GetComboText(), "");
    // Choosing in the list on a category stores nothing.
    Choose(VarNode("Totals"));
    // Pick reads "Count", which still holds the expression stored earlier. The unchanged text
    // shows that a choice made on a category did not spill over to a variable.
    EXPECT_EQ(Pick("System variables", "Date"), "[Total] + 1");
    EXPECT_EQ(EntriesOf(Vars())[0], (std::pair<AnsiString, AnsiString>{" Totals", ""}));
}

TEST_F(DictionaryEditor, DeletingACategoryTakesOnlyItsOwnVariables) {
    // Left is the complete list expected afterwards. Deleting "Totals" removes entries 0 to 2 and
    // must stop at " Misc", the next key with a leading blank; deleting "Misc" runs to the end of
    // the list; deleting "Count" removes one entry.
    const struct {
        const char* Node;
        TEntries Left;
    } Cases[] = {
        {"Totals", {{" Misc", ""}, {"Note", "DATE"}}},
        {"Misc", {{" Totals", ""}, {"Total", "[Sum]"}, {"Count", ""}}},
        {"Count", {{" Totals", ""}, {"Total", "[Sum]"}, {" Misc", ""}, {"Note", "DATE"}}},
    };
    for (const auto& C : Cases) {
        // Opening again starts from the report's five entries, since the deletion of the round
        // before touched the dialog's copy alone.
        TfrDictForm* D = Open();
        Choose(VarNode(C.Node));
        D->DeleteNode();
        EXPECT_EQ(EntriesOf(Vars()), C.Left) << C.Node;
        EXPECT_EQ(VarNode(C.Node), nullptr) << C.Node;
        // The tree must not be left without a selection, or the next command would have no node to
        // work on.
        EXPECT_NE(D->VarTree->GetSelected(), nullptr);
    }
}

TEST_F(DictionaryEditor, AnEmptyTreeShowsNoneUntilACategoryComes) {
    SetEntries(Report->Dictionary->Variables, {{" Only", ""}});
    TfrDictForm* D = Open();
    Choose(VarNode("Only"));
    D->DeleteNode();
    // The one node left is a placeholder with no entry behind it, so tree and list differ here:
    // one node, no variables.
    ASSERT_EQ(D->VarTree->GetItems()->GetCount(), 1);
    EXPECT_EQ(D->VarTree->GetItems()->GetFirstNode()->GetText(), "[None]");
    EXPECT_EQ(D->VarTree->GetItems()->GetFirstNode()->GetImageIndex(), -1);
    EXPECT_FALSE(D->ExprCB->GetEnabled());
    EXPECT_EQ(Vars()->GetCount(), 0);
    D->NewVariable();
    EXPECT_EQ(Vars()->GetCount(), 0) << "no category to hold it";
    EXPECT_FALSE(D->VarTree->GetItems()->GetFirstNode()->EditText()) << "[None] is no name";
    D->NewCategory();
    // Ends the editing that NewCategory began and accepts the proposed name.
    D->VarTree->EndEdit(false);
    EXPECT_EQ(EntriesOf(Vars()), (TEntries{{" Category1", ""}}));
    // The count is still 1 because the new category replaces the placeholder and is not added
    // beside it.
    ASSERT_EQ(D->VarTree->GetItems()->GetCount(), 1);
    EXPECT_EQ(D->VarTree->GetSelected()->GetText(), "Category1");
}

TEST_F(DictionaryEditor, NewNamesAndWhereTheyGo) {
    TfrDictForm* D = Open();
    // A new variable of a category followed by another lands before that one.
    Choose(VarNode("Total"));
    D->NewVariable();
    EXPECT_TRUE(D->VarTree->GetIsEditing()) << "the name is put into editing";
    D->VarTree->EndEdit(false);
    D->NewVariable();
    D->VarTree->EndEdit(false);
    // Both new entries land at 3 and 4, ahead of " Misc". Appended at the end they would have
    // become variables of "Misc". The second call starts from the node just made, which lies in
    // the same category. Inserted variables start with "0", an appended one with an empty value.
    EXPECT_EQ(EntriesOf(Vars()), (TEntries{{" Totals", ""},
                                           {"Total", "[Sum]"},
                                           {"Count", ""},
                                           {"Variable1", "0"},
                                           {"Variable2", "0"},
                                           {" Misc", ""},
                                           {"Note", "DATE"}}));
    EXPECT_EQ(ChildTexts(VarNode("Totals")), (std::vector<AnsiString>{"Total", "Count", "Variable1", "Variable2"}));
    // In the last category: appended with an empty value.
    Choose(VarNode("Misc"));
    D->NewVariable();
    D->VarTree->EndEdit(false);
    // Numbers are counted over the whole list and not per category: 1 and 2 are used under
    // "Totals", so "Misc" gets Variable3.
    EXPECT_EQ(EntriesOf(Vars()).back(), (std::pair<AnsiString, AnsiString>{"Variable3", ""}));
    // Numbers are searched without regard to case; past 1000 they go on.
    SetEntries(Vars(), {{" category1", ""}});
    // Together with " category1" this takes the numbers 1 to 1000. If case mattered, the free name
    // would be Category1 and not Category1001.
    for (Integer N = 2; N <= 1000; ++N) Vars()->SetVariable(" Category" + IntToStr(N), AnsiString());
    // The list was filled behind the dialog's back, so the tree has to be rebuilt before the next
    // command.
    D->FillVarTree();
    D->NewCategory();
    D->VarTree->EndEdit(false);
    EXPECT_EQ(Vars()->GetName(Vars()->GetCount() - 1), " Category1001");
}

TEST_F(DictionaryEditor, RenamingFollowsTheCaseRules) {
    TfrDictForm* D = Open();
    // The rows run in order on one open dialog, so each Node is the name that the rows before left
    // behind. Shown is the node's text; Key is the entry's name, which has the leading blank for a
    // category. A refused name leaves both as they were.
    const struct {
        const char* Node;
        const char* Typed;
        const char* Shown;
        const char* Key; // the entry afterwards at the node's place
    } Cases[] = {
        {"Total", "total", "total", "total"},  // only the case differs: allowed
        {"total", "Count", "total", "total"},  // another variable's name: refused
        {"total", "COUNT", "total", "total"},  // also in another case
        {"total", "Sum", "Sum", "Sum"},
        {"Sum", "", "Sum", "Sum"},             // no empty name
        {"Sum", " Misc", "Sum", "Sum"},        // a leading blank would make a category
        {"Totals", "Misc", "Totals", " Totals"},
        {"Totals", "TOTALS", "TOTALS", " TOTALS"},
        {"TOTALS", "Amounts", "Amounts", " Amounts"},
    };
    for (const auto& C : Cases) {
        TTreeNode* N = VarNode(C.Node);
        ASSERT_NE(N, nullptr) << C.Node;
        // Taken before the rename, because the entry must keep its index. An entry deleted and
        // added again would move to the end and into another category.
        const Integer Before = D->VarIndexOf(N);
        Choose(N);
        Rename(N, C.Typed);
        EXPECT_EQ(N->GetText(), C.Shown) << C.Typed;
        EXPECT_EQ(Vars()->GetName(Before), C.Key) << C.Typed;
    }
    EXPECT_EQ(VarToStr(Vars()->GetVariable("Sum")), "[Sum]") << "renaming keeps the value";
}

TEST_F(DictionaryEditor, VariablesListEditsNamesAsTextAndCancelKeepsThem) {
    TfrDictForm* D = Open();
    Answer("Variables list", [](TCustomForm* F) {
        auto* V = dynamic_cast<TfrVaredForm*>(F);
        // The memo turns the list's convention round: here variables are indented and categories
        // start at the margin, while in the list the blank stands before the category.
        EXPECT_EQ(ItemsOf(V->Memo1->GetLines()),
                  (std::vector<AnsiString>{"Totals", " Total", " Count", "Misc", " Note"}));
        // The empty line and the line of blanks must yield no entry, so six lines give four.
        // "Total" is still named and keeps "[Sum]"; names that are new start empty, and "Count",
        // "Misc" and "Note" are gone.
        V->Memo1->GetLines()->SetText("Totals\r\n Total\r\n\r\n   \r\nNew\r\n Fresh\r\n");
        V->Button1->Click();
        return Integer(mrOk);
    });
    D->EditList();
    EXPECT_EQ(EntriesOf(Vars()), (TEntries{{" Totals", ""}, {"Total", "[Sum]"}, {" New", ""}, {"Fresh", ""}}));
    EXPECT_EQ(ChildTexts(VarNode("New")), std::vector<AnsiString>{"Fresh"});
    // The tree is built anew after OK, and the selection goes to its first node.
    EXPECT_EQ(D->VarTree->GetSelected(), D->VarTree->GetItems()->GetFirstNode());
    // This answer replaces the first. The text is changed and then cancelled, so "Gone" must not
    // reach the list.
    Answer("Variables list", [](TCustomForm* F) {
        dynamic_cast<TfrVaredForm*>(F)->Memo1->GetLines()->SetText("Gone\r\n");
        return Integer(mrCancel);
    });
    D->EditList();
    // The four entries from the accepted edit, not the single one typed before Cancel.
    EXPECT_EQ(Vars()->GetCount(), 4);
}

TEST_F(DictionaryEditor, FieldAliasesMoveBetweenListAndTree) {
    SetEntries(Report->Dictionary->FieldAliases, {{"frmMain.tbBm", "Backup"}});
    TfrDictForm* D = Open();
    TTreeNode* Root = D->FieldAliasesTree->GetItems()->GetFirstNode();
    EXPECT_EQ(ChildTexts(Root), std::vector<AnsiString>{"frmMain.tbBm {Backup}"});
    // The list on the left offers what the dictionary does not hold yet, so a data set is in the
    // list or in the tree, not in both.
    EXPECT_EQ(ItemsOf(D->AllTablesLB->GetItems()), std::vector<AnsiString>{"frmMain.tbCu"});
    // The child gives the closed node something to open; the real fields take its place when it is
    // expanded.
    EXPECT_EQ(ChildTexts(Root->GetItem(0)), std::vector<AnsiString>{"[None]"}) << "the placeholder";
    // ">": the selected item becomes a node with an empty alias.
    D->AllTablesLB->SetSelected(0, true);
    D->frSpeedButton1->Click();
    EXPECT_TRUE(D->AllTablesLB->GetItems()->GetCount() == 0);
    EXPECT_EQ(ChildTexts(Root), (std::vector<AnsiString>{"frmMain.tbBm {Backup}", "frmMain.tbCu"}));
    // The entry is made together with the node, and its empty alias means that the data set goes
    // by its own name.
    EXPECT_EQ(EntriesOf(D->FieldAliases.get()), (TEntries{{"frmMain.tbBm", "Backup"}, {"frmMain.tbCu", ""}}));
    EXPECT_EQ(D->FieldAliasesTree->GetSelected(), Root);
    // Opening lists the fields sorted.
    TTreeNode* Cu = Root->GetItem(1);
    // Expanding is what reads the fields, so Cu has no field nodes to look up before this.
    Cu->Expand(false);
    EXPECT_EQ(ChildTexts(Cu), (std::vector<AnsiString>{"CITY", "ZIP"}));
    // An alias typed for a field.
    D->FieldAliasesTree->SetSelected(Cu->GetItem(0));
    // Without an alias the edit shows the field's own name, so there is text to start from.
    EXPECT_EQ(D->Edit1->GetText(), "CITY");
    D->Edit1->SetText("Town");
    // Moving the selection stores the typed alias for the node being left. The entry's key is the
    // data set's key, a dot and the field: "frmMain.tbCu.CITY".
    D->FieldAliasesTree->SetSelected(Cu);
    EXPECT_EQ(Cu->GetItem(0)->GetText(), "CITY {Town}");
    EXPECT_EQ(VarToStr(D->FieldAliases->GetVariable("frmMain.tbCu.CITY")), "Town");
    EXPECT_EQ(D->Edit1->GetText(), "frmMain.tbCu");
    // The root has no alias to edit.
    D->FieldAliasesTree->SetSelected(Root);
    EXPECT_EQ(D->Edit1->GetText(), "");
    // The root stands for no entry, so text typed while it is selected must vanish when the
    // selection moves on.
    D->Edit1->SetText("Nothing");
    D->FieldAliasesTree->SetSelected(Cu);
    EXPECT_EQ(Root->GetText(), "Datasets and fields");
    // "<" on the opened data set: its field entries go with it.
    D->RemoveDataSet();
    // Both "frmMain.tbCu" and "frmMain.tbCu.CITY" are gone. A field entry left behind would bring
    // the old alias back if the data set were added again.
    EXPECT_EQ(EntriesOf(D->FieldAliases.get()), (TEntries{{"frmMain.tbBm", "Backup"}}));
    EXPECT_EQ(ItemsOf(D->AllTablesLB->GetItems()), std::vector<AnsiString>{"frmMain.tbCu"});
}

TEST_F(DictionaryEditor, ExcludingAndIncludingAFieldLeavesNoEntry) {
    // An empty alias means different things by level: for a data set it means present without an
    // alias, for a field it means excluded. A field that is included and has no alias has no
    // entry.
    SetEntries(Report->Dictionary->FieldAliases, {{"frmMain.tbBm", ""}});
    TfrDictForm* D = Open();
    TTreeNode* Bm = D->FieldAliasesTree->GetItems()->GetFirstNode()->GetItem(0);
    Bm->Expand(false);
    TTreeNode* Name = FindNode(D->FieldAliasesTree, "NAME");
    ASSERT_NE(Name, nullptr);
    D->FieldAliasesTree->SetSelected(Bm);
    EXPECT_FALSE(D->CB1->GetEnabled()) << "only fields are excluded";
    D->FieldAliasesTree->SetSelected(Name);
    EXPECT_TRUE(D->CB1->GetEnabled());
    // Setting the box from the program takes effect like a click: the node's icon and the list
    // change at once, without a change of selection.
    D->CB1->SetChecked(true);
    EXPECT_EQ(Name->GetImageIndex(), TfrDictForm::imExcluded);
    EXPECT_EQ(EntriesOf(D->FieldAliases.get()), (TEntries{{"frmMain.tbBm", ""}, {"frmMain.tbBm.NAME", ""}}));
    // Shown as excluded when the tree is filled again.
    D->FillFieldTree();
    // Filling the tree makes new nodes, so the old Bm and Name must not be used again and are
    // looked up afresh.
    Bm = D->FieldAliasesTree->GetItems()->GetFirstNode()->GetItem(0);
    Bm->Expand(false);
    Name = FindNode(D->FieldAliasesTree, "NAME");
    EXPECT_EQ(Name->GetImageIndex(), TfrDictForm::imExcluded);
    D->FieldAliasesTree->SetSelected(Name);
    EXPECT_TRUE(D->CB1->GetChecked());
    D->CB1->SetChecked(false);
    EXPECT_EQ(Name->GetImageIndex(), TfrDictForm::imField);
    // Including the field removes its entry. Leaving one with an empty alias would still mean
    // excluded.
    EXPECT_EQ(EntriesOf(D->FieldAliases.get()), (TEntries{{"frmMain.tbBm", ""}}));
    // An alias cleared on a field is no exclusion either.
    D->Edit1->SetText("Who");
    // Leaving the node stores the alias, and coming back shows that it was kept.
    D->FieldAliasesTree->SetSelected(Bm);
    D->FieldAliasesTree->SetSelected(Name);
    EXPECT_EQ(D->Edit1->GetText(), "Who");
    D->Edit1->SetText("");
    D->FieldAliasesTree->SetSelected(Bm);
    EXPECT_EQ(Name->GetText(), "NAME");
    // The cleared alias must take the entry away as well, since an entry with empty text would
    // exclude the field.
    EXPECT_EQ(EntriesOf(D->FieldAliases.get()), (TEntries{{"frmMain.tbBm", ""}}));
}

// "<" on a data set never opened: its field entries go by their key's
// prefix, none left without its data set.
TEST_F(DictionaryEditor, RemovingAnUnopenedDataSetTakesItsFieldEntries) {
    // "frmMain.tbBmX" begins with the same letters as the data set to be removed. It must stay, so
    // the prefix that counts is "frmMain.tbBm." with its dot.
    SetEntries(Report->Dictionary->FieldAliases, {{"frmMain.tbBm", "Backup"},
                                                  {"frmMain.tbBm.NAME", "Name of"},
                                                  {"frmMain.tbBm.SMANLVL", ""},
                                                  {"frmMain.tbBmX", "Other"},
                                                  {"frmMain.tbCu", ""}});
    TfrDictForm* D = Open();
    TTreeNode* Bm = FindNode(D->FieldAliasesTree, "frmMain.tbBm {Backup}");
    ASSERT_NE(Bm, nullptr);
    // While the node is closed its fields have no nodes of their own, so the entries to remove
    // cannot be gathered from the tree.
    EXPECT_FALSE(Bm->GetExpanded());
    D->FieldAliasesTree->SetSelected(Bm);
    D->RemoveDataSet();
    EXPECT_EQ(EntriesOf(D->FieldAliases.get()), (TEntries{{"frmMain.tbBmX", "Other"}, {"frmMain.tbCu", ""}}));
    EXPECT_EQ(ItemsOf(D->AllTablesLB->GetItems()), std::vector<AnsiString>{"frmMain.tbBm"});
}

// "<<" gives the list data sets only, not field entries.
TEST_F(DictionaryEditor, ReturningEverythingListsOnlyDataSets) {
    SetEntries(Report->Dictionary->FieldAliases, {{"frmMain.tbBm", "Backup"},
                                                  {"frmMain.tbBm.NAME", "Name of"},
                                                  {"frmMain.tbCu", ""},
                                                  {"frmMain.tbCu.ZIP", ""}});
    TfrDictForm* D = Open();
    D->frSpeedButton4->Click();
    // Four entries give back two names; the keys of NAME and ZIP must not show up as if they were
    // data sets.
    EXPECT_EQ(ItemsOf(D->AllTablesLB->GetItems()), (std::vector<AnsiString>{"frmMain.tbBm", "frmMain.tbCu"}));
    EXPECT_EQ(D->FieldAliases->GetCount(), 0);
    EXPECT_EQ(D->FieldAliasesTree->GetItems()->GetCount(), 1) << "the root alone";
    // ">>" takes them all back.
    D->frSpeedButton3->Click();
    EXPECT_EQ(D->AllTablesLB->GetItems()->GetCount(), 0);
    // Aliases do not survive the round trip: "Backup" and the field entries are lost, and both
    // data sets return with an empty alias.
    EXPECT_EQ(EntriesOf(D->FieldAliases.get()), (TEntries{{"frmMain.tbBm", ""}, {"frmMain.tbCu", ""}}));
}

TEST_F(DictionaryEditor, BandSourcesTakeAliasesAndReturn) {
    TfrDictForm* D = Open();
    TTreeNode* Root = D->BandDSTree->GetItems()->GetFirstNode();
    EXPECT_EQ(ItemsOf(D->AllBandsLB->GetItems()), std::vector<AnsiString>{"frmMain.frBm"});
    D->AllBandsLB->SetSelected(0, true);
    D->frSpeedButton5->Click();
    ASSERT_EQ(Root->GetCount(), 1);
    TTreeNode* Node = Root->GetItem(0);
    EXPECT_EQ(Node->GetImageIndex(), TfrDictForm::imBandSource);
    // A band source has no fields to show, so unlike a data set it gets no placeholder child.
    EXPECT_FALSE(Node->GetHasChildren());
    D->BandDSTree->SetSelected(Node);
    D->Edit2->SetText("Backups");
    // As with the field aliases, the alias is stored when the selection leaves the node.
    D->BandDSTree->SetSelected(Root);
    EXPECT_EQ(Node->GetText(), "frmMain.frBm {Backups}");
    EXPECT_EQ(EntriesOf(D->BandSources.get()), (TEntries{{"frmMain.frBm", "Backups"}}));
    // The root is selected at this point, so the source goes back without being selected itself,
    // and its alias goes with it.
    D->frSpeedButton8->Click();
    EXPECT_EQ(ItemsOf(D->AllBandsLB->GetItems()), std::vector<AnsiString>{"frmMain.frBm"});
    EXPECT_EQ(D->BandSources->GetCount(), 0);
}

TEST_F(DictionaryEditor, OkWritesTheCopiesAndCancelNothing) {
    // Cancel runs first. Because it must leave the report untouched, the OK round starts from the
    // same five entries.
    for (const bool Ok : {false, true}) {
        // Makes the same edits in both rounds: deletes "Misc" with its variable and adds the two
        // data sets. For OK the button is clicked so that its handler runs, and the modal result
        // it set is handed on.
        Answer("Data dictionary", [Ok](TCustomForm* F) {
            auto* D = dynamic_cast<TfrDictForm*>(F);
            D->VarTree->SetSelected(FindNode(D->VarTree, "Misc"));
            D->DeleteNode();
            D->AllTablesLB->SelectAll();
            D->frSpeedButton1->Click();
            if (!Ok) return Integer(mrCancel);
            D->Button1->Click();
            return Integer(D->GetModalResult());
        });
        // The function's result tells the caller whether the report was changed: true for OK,
        // false for Cancel.
        EXPECT_EQ(frShowDictionary(nullptr, Report), Ok);
        if (!Ok) {
            EXPECT_EQ(Report->Dictionary->Variables->GetCount(), 5);
            EXPECT_EQ(Report->Dictionary->FieldAliases->GetCount(), 0);
        } else {
            // The variables and the field aliases are both checked, since OK has to write back
            // each of the copies that were edited.
            EXPECT_EQ(EntriesOf(Report->Dictionary->Variables),
                      (TEntries{{" Totals", ""}, {"Total", "[Sum]"}, {"Count", ""}}));
            EXPECT_EQ(EntriesOf(Report->Dictionary->FieldAliases),
                      (TEntries{{"frmMain.tbBm", ""}, {"frmMain.tbCu", ""}}));
        }
    }
}

// The variable tree's keys: Insert adds a variable (a category when the
// tree holds none or Ctrl is down), Enter edits, Delete deletes, Esc cancels.
TEST_F(DictionaryEditor, TheVariableTreesKeys) {
    TfrDictForm* D = Open();
    // Focus and keyboard input need a window that is on screen, so the dialog is shown here,
    // unlike in the tests that call its methods.
    D->Show();
    TestPumpMessages();
    D->VarTree->SetFocus();
    // Sends one key press, with Ctrl held around it if asked, then lets the messages be handled so
    // that the effect can be checked at once.
    auto Key = [&](WORD K, bool Ctrl) {
        if (Ctrl) TestKey(VK_CONTROL, true);
        TestKeyPress(K);
        // Without the release Ctrl would still count as down for the keys that follow.
        if (Ctrl) TestKey(VK_CONTROL, false);
        TestPumpMessages();
    };
    Choose(VarNode("Total"));
    Key(VK_INSERT, false);
    EXPECT_TRUE(D->VarTree->GetIsEditing());
    D->VarTree->EndEdit(false);
    ASSERT_NE(VarNode("Variable1"), nullptr);
    EXPECT_EQ(VarNode("Variable1")->GetParent(), VarNode("Totals"));
    // The key must reach the tree, so the focus is put back there before it is sent; the editing
    // just ended used a control of its own.
    D->VarTree->SetFocus();
    Key(VK_INSERT, true);
    D->VarTree->EndEdit(false);
    ASSERT_NE(VarNode("Category1"), nullptr);
    // No parent: Ctrl+Insert makes a category at the top level even though the selected node is a
    // variable inside one.
    EXPECT_EQ(VarNode("Category1")->GetParent(), nullptr);
    EXPECT_EQ(Vars()->GetName(Vars()->GetCount() - 1), " Category1");
    D->VarTree->SetFocus();
    Choose(VarNode("Note"));
    Key(VK_RETURN, false);
    EXPECT_TRUE(D->VarTree->GetIsEditing());
    // True drops the edit, so the node is still called "Note" and can be found by that name below.
    D->VarTree->EndEdit(true);
    EXPECT_EQ(D->GetModalResult(), mrNone) << "Enter edits the name, it does not close the dialog";
    D->VarTree->SetFocus();
    Choose(VarNode("Note"));
    Key(VK_DELETE, false);
    EXPECT_EQ(VarNode("Note"), nullptr);
    EXPECT_EQ(Vars()->IndexOf("Note"), -1);
    // Every node gone: Insert makes a category.
    SetEntries(Vars(), {});
    // Brings the tree in line with the list just emptied, which leaves the placeholder as its
    // single node.
    D->FillVarTree();
    D->VarTree->SetFocus();
    Key(VK_INSERT, false);
    D->VarTree->EndEdit(false);
    EXPECT_EQ(EntriesOf(Vars()), (TEntries{{" Category1", ""}}));
    D->VarTree->SetFocus();
    Key(VK_ESCAPE, false);
    EXPECT_EQ(D->GetModalResult(), mrCancel);
}

// On the field-alias tab Enter goes from the tree to the alias and back, and
// Space excludes or includes the selected field.
TEST_F(DictionaryEditor, TheFieldTreesKeys) {
    SetEntries(Report->Dictionary->FieldAliases, {{"frmMain.tbBm", ""}});
    TfrDictForm* D = Open();
    D->Show();
    // The page must be the active one before its tree can take the focus.
    D->PageControl1->SetActivePage(D->TabSheet2);
    TestPumpMessages();
    TTreeNode* Bm = D->FieldAliasesTree->GetItems()->GetFirstNode()->GetItem(0);
    Bm->Expand(false);
    TTreeNode* Name = FindNode(D->FieldAliasesTree, "NAME");
    ASSERT_NE(Name, nullptr);
    D->FieldAliasesTree->SetFocus();
    D->FieldAliasesTree->SetSelected(Name);
    // Space works on the selected field and has the same effect as the box: first excluded with an
    // empty entry, then included again with the entry removed.
    TestKeyPress(VK_SPACE);
    TestPumpMessages();
    EXPECT_TRUE(D->CB1->GetChecked());
    EXPECT_EQ(Name->GetImageIndex(), TfrDictForm::imExcluded);
    EXPECT_EQ(EntriesOf(D->FieldAliases.get()), (TEntries{{"frmMain.tbBm", ""}, {"frmMain.tbBm.NAME", ""}}));
    TestKeyPress(VK_SPACE);
    TestPumpMessages();
    EXPECT_EQ(EntriesOf(D->FieldAliases.get()), (TEntries{{"frmMain.tbBm", ""}}));
    TestKeyPress(VK_RETURN);
    TestPumpMessages();
    EXPECT_EQ(D->GetActiveControl(), D->Edit1);
    TestKeyPress(VK_RETURN);
    TestPumpMessages();
    // The second Enter comes while the alias edit has the focus, so it must lead back to the tree
    // instead of pressing the default button.
    EXPECT_EQ(D->GetActiveControl(), D->FieldAliasesTree);
    EXPECT_EQ(D->GetModalResult(), mrNone) << "Enter in the alias does not close the dialog";
}

// Opening a data set shows its fields' aliases and exclusions; a data set
// that cannot list its fields shows none.
TEST_F(DictionaryEditor, OpeningADataSetShowsAliasesAndExclusions) {
    SetEntries(Report->Dictionary->FieldAliases,
               {{"frmMain.tbBm", ""}, {"frmMain.tbBm.NAME", "Who"}, {"frmMain.tbBm.SMANLVL", ""}});
    TfrDictForm* D = Open();
    TTreeNode* Bm = D->FieldAliasesTree->GetItems()->GetFirstNode()->GetItem(0);
    Bm->Expand(false);
    // The fields are sorted, NAME before SMANLVL, against the order in which they were declared.
    // The excluded field shows its plain name, and the difference lies in its icon.
    ASSERT_EQ(ChildTexts(Bm), (std::vector<AnsiString>{"NAME {Who}", "SMANLVL"}));
    EXPECT_EQ(Bm->GetItem(0)->GetImageIndex(), TfrDictForm::imField);
    EXPECT_EQ(Bm->GetItem(1)->GetImageIndex(), TfrDictForm::imExcluded);
    D->FieldAliasesTree->SetSelected(Bm->GetItem(0));
    EXPECT_EQ(D->Edit1->GetText(), "Who");
    EXPECT_FALSE(D->CB1->GetChecked());
    D->FieldAliasesTree->SetSelected(Bm->GetItem(1));
    // The empty alias marks the exclusion, so the edit shows the field's own name and not an empty
    // text.
    EXPECT_EQ(D->Edit1->GetText(), "SMANLVL");
    EXPECT_TRUE(D->CB1->GetChecked());
    // Opened once: closing and opening again lists nothing twice.
    Bm->Collapse(false);
    Bm->Expand(false);
    // Reading the fields a second time without clearing would make this 4.
    EXPECT_EQ(Bm->GetCount(), 2);
}

// Data sets on the dictionary's disabled list are offered nowhere.
TEST_F(DictionaryEditor, DisabledDataSetsAreNotOffered) {
    // The name is a pattern: the star lets it match "frmMain.tbCu" while "frmMain.tbBm" stays
    // available. It has to be set before the dialog fills its lists.
    Report->Dictionary->DisabledDataSetNames->Add("frmMain.tbC*");
    TfrDictForm* D = Open();
    EXPECT_EQ(ItemsOf(D->AllTablesLB->GetItems()), std::vector<AnsiString>{"frmMain.tbBm"});
    EXPECT_EQ(ItemsOf(D->ValCombo->GetItems()), (std::vector<AnsiString>{"frmMain.tbBm", "System variables"}));
}

// ">" leaves the list's selection at the index it had, or on the last item.
TEST_F(DictionaryEditor, AddingKeepsTheListsSelectionInPlace) {
    auto* Third = new TArrayDataSet(Form);
    // Needs no fields, as only its name is listed. It must exist before Open, which fills the
    // list.
    Third->SetName("tbZz");
    TfrDictForm* D = Open();
    ASSERT_EQ(ItemsOf(D->AllTablesLB->GetItems()),
              (std::vector<AnsiString>{"frmMain.tbBm", "frmMain.tbCu", "frmMain.tbZz"}));
    // In a list with multiple selection the current item and the selected items are separate, so
    // both are set, as a user's click would do.
    D->AllTablesLB->SetItemIndex(1);
    D->AllTablesLB->SetSelected(1, true);
    D->frSpeedButton1->Click();
    EXPECT_EQ(ItemsOf(D->AllTablesLB->GetItems()), (std::vector<AnsiString>{"frmMain.tbBm", "frmMain.tbZz"}));
    // Taking out item 1 moves "frmMain.tbZz" up into its place, so the same index now means the
    // next data set and ">" can be pressed again.
    EXPECT_EQ(D->AllTablesLB->GetItemIndex(), 1);
    EXPECT_TRUE(D->AllTablesLB->GetSelected(1));
    D->frSpeedButton1->Click();
    EXPECT_EQ(ItemsOf(D->AllTablesLB->GetItems()), std::vector<AnsiString>{"frmMain.tbBm"});
    // Index 1 no longer exists once "frmMain.tbZz" has gone too, so the selection falls back to 0.
    EXPECT_EQ(D->AllTablesLB->GetItemIndex(), 0) << "the last item";
}

// The expression's button opens the expression builder on the text; OK
// there gives the variable the builder's text, Cancel leaves it.
TEST_F(DictionaryEditor, TheExpressionButtonOpensTheBuilder) {
    TfrDictForm* D = Open();
    D->Show();
    Choose(VarNode("Total"));
    ASSERT_TRUE(D->ExprCB->GetChecked());
    // Cancel comes first and must leave "[Sum]", so the OK round finds the same text when it opens
    // the builder.
    for (const bool Ok : {false, true}) {
        AnsiString Seen;
        Answer("Expression builder", [&Seen, Ok](TCustomForm* F) {
            auto* B = dynamic_cast<TfrExprForm*>(F);
            // Records what the builder was opened with before overwriting it. The text is
            // overwritten for Cancel as well, to show that it is then ignored.
            Seen = B->ExprMemo->GetText();
            B->ExprMemo->SetText("[Sum] + 2");
            return Integer(Ok ? mrOk : mrCancel);
        });
        D->ExprEdit->GetButton()->Click();
        EXPECT_EQ(Seen, "[Sum]");
        EXPECT_EQ(VarToStr(Vars()->GetVariable("Total")), Ok ? "[Sum] + 2" : "[Sum]");
        EXPECT_EQ(D->ExprEdit->GetComboText(), Ok ? "[Sum] + 2" : "[Sum]");
        if (!Ok) continue;
        // The value stays after another node is chosen.
        Choose(VarNode("Count"));
        Choose(VarNode("Total"));
        EXPECT_EQ(D->ExprEdit->GetComboText(), "[Sum] + 2");
    }
}

// Switching from "Variables" back to "Field aliases", by the program or by
// a click on the tab: the window then shows what a full repaint shows, the
// controls' frames included, nothing of the page it replaced.
TEST_F(DictionaryEditor, TheFieldAliasesTabKeepsNothingOfTheVariablesTab) {
    SetEntries(Report->Dictionary->FieldAliases, {{"frmMain.tbBm", "Backup"}});
    TfrDictForm* D = Open();
    D->Show();
    // Handles waiting messages, paints what is still invalid and handles what that caused, so that
    // the pixels read afterwards are final.
    auto Settle = [&] {
        TestPumpMessages();
        D->Update();
        TestPumpMessages();
    };
    // Shown once before: its controls' frames are drawn already.
    D->PageControl1->SetActivePage(D->TabSheet2);
    Settle();
    for (const bool ByClick : {false, true}) {
        SCOPED_TRACE(ByClick ? "a click" : "the program");
        D->PageControl1->SetActivePage(D->TabSheet1);
        D->VarTree->SetFocus();
        Settle();
        if (ByClick) {
            // Tab 1 counts from zero and is the second tab, "Field aliases". The click goes to the
            // middle of it, turned into screen coordinates.
            const TRect Tab = D->PageControl1->TabRect(1);
            const TPoint P = D->PageControl1->ClientToScreen(TPoint{(Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2});
            TestClick(P.X, P.Y);
        } else {
            D->PageControl1->SetActivePage(D->TabSheet2);
        }
        Settle();
        ASSERT_EQ(D->PageControl1->GetActivePage(), D->TabSheet2);
        std::vector<std::uint32_t> Switched, Redrawn;
        int W = 0, H = 0;
        // Taken before anything is repainted by force; this is the picture the user would be left
        // with after the switch.
        ASSERT_TRUE(ReadWindowPixels(D->GetHandle(), Switched, W, H));
        // Everything drawn again, each window's frame included.
        std::function<void(TWinControl*)> Frames = [&](TWinControl* C) {
            // The value 1 asks for the whole frame to be painted. The RedrawWindow call below does
            // not ask for frames, so they are drawn by these messages, going down through the
            // child windows.
            if (C->HandleAllocated() && C->GetVisible()) SendMessageA(C->GetHandle(), WM_NCPAINT, 1, 0);
            for (Integer I = 0; I < C->GetControlCount(); ++I)
                if (auto* Child = dynamic_cast<TWinControl*>(C->GetControl(I))) Frames(Child);
        };
        RedrawWindow(D->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Frames(D);
        Settle();
        ASSERT_TRUE(ReadWindowPixels(D->GetHandle(), Redrawn, W, H));
        // The pixels are compared by index, so both pictures must have the same size.
        ASSERT_EQ(Switched.size(), Redrawn.size());
        int Wrong = 0;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                // Rows lie one after another: with W = 400 the point X = 3, Y = 2 is at 2 * 400 +
                // 3 = 803.
                const std::size_t I = std::size_t(Y) * std::size_t(W) + std::size_t(X);
                // The mask leaves out the top byte, which is no part of the colour. Wrong counts
                // every differing pixel, but the text is printed for the first ten alone, so a
                // badly drawn page does not flood the log.
                if ((Switched[I] & 0xFFFFFF) != (Redrawn[I] & 0xFFFFFF) && Wrong++ < 10)
                    ADD_FAILURE() << X << "," << Y << ": " << std::hex << (Switched[I] & 0xFFFFFF) << " shown, "
                                  << (Redrawn[I] & 0xFFFFFF) << " when repainted";
            }
        EXPECT_EQ(Wrong, 0);
    }
}

// List items: the icon at x + 2, the text from x + 20; "[None]" at the
// head of the values has no icon.
TEST_F(DictionaryEditor, ListItemsDrawTheirIconBeforeTheText) {
    TfrDictForm* D = Open();
    D->Show();
    TestPumpMessages();
    D->Update();
    std::vector<std::uint32_t> Pixels;
    int W = 0, H = 0;
    auto Grab = [&] { ASSERT_TRUE(ReadWindowPixels(D->GetHandle(), Pixels, W, H)); };
    // Reads from the picture last grabbed, not from the live window. The point is given in the
    // control's coordinates and goes by way of the screen to the window's top left corner, where
    // the picture begins.
    auto Pixel = [&](TControl* C, int X, int Y) {
        RECT R{};
        GetWindowRect(D->GetHandle(), &R);
        const TPoint P = C->ClientToScreen(TPoint{X, Y});
        const int PX = P.X - R.left, PY = P.Y - R.top;
        // A point outside the picture gives a value with the top byte set, which no masked pixel
        // can equal.
        if (PX < 0 || PY < 0 || PX >= W || PY >= H) return 0xFFFFFFFFu;
        return Pixels[std::size_t(PY) * std::size_t(W) + std::size_t(PX)] & 0xFFFFFFu;
    };
    // Whether any pixel of the row's band [X0, X1) differs from the background.
    auto Inked = [&](TControl* C, const TRect& Item, int X0, int X1) {
        // The background is taken from the row itself, near its right end where a short text does
        // not reach. A row drawn in the selection colour is therefore not mistaken for ink.
        const std::uint32_t Back = Pixel(C, Item.Right - 2, Item.Top + 1);
        for (int Y = Item.Top; Y < Item.Bottom; ++Y)
            for (int X = Item.Left + X0; X < Item.Left + X1; ++X)
                if (Pixel(C, X, Y) != Back) return true;
        return false;
    };
    D->PageControl1->SetActivePage(D->TabSheet2);
    // Takes the current item away so that its highlight does not change the colours of the first
    // row.
    D->AllTablesLB->SetItemIndex(-1);
    D->Update();
    TestPumpMessages();
    // Has to follow the repaint; a picture taken before the change of page would show the other
    // controls.
    Grab();
    const TRect Table = D->AllTablesLB->ItemRect(0);
    // The data-set icon's dark-blue head at its top rows.
    EXPECT_EQ(Pixel(D->AllTablesLB, Table.Left + 2 + 5, Table.Top + 4), 0x000080u);
    EXPECT_FALSE(Inked(D->AllTablesLB, Table, 0, 2)) << "nothing before the icon";
    EXPECT_TRUE(Inked(D->AllTablesLB, Table, 20, 40)) << "the text";
    // The icon begins at 2 and the text at 20, so the columns 18 and 19 must be empty; the end of
    // the range is not included.
    EXPECT_FALSE(Inked(D->AllTablesLB, Table, 18, 20)) << "nothing between the icon and the text";
    D->PageControl1->SetActivePage(D->TabSheet1);
    // "Count" has an empty value, so "[None]" is the chosen item in the values list.
    Choose(VarNode("Count"));
    D->Update();
    TestPumpMessages();
    Grab();
    const TRect None = D->ValList->ItemRect(0);
    ASSERT_EQ(D->ValList->GetItems()->Get(0), "[None]");
    // Covers the margin and the whole place of an icon. The text still begins at 20, in line with
    // the items that have one.
    EXPECT_FALSE(Inked(D->ValList, None, 0, 18)) << "no icon";
    EXPECT_TRUE(Inked(D->ValList, None, 20, 40));
}

// No variables at all: "[None]" and no expression.
TEST_F(DictionaryEditor, AnEmptyDictionaryShowsNone) {
    SetEntries(Report->Dictionary->Variables, {});
    TfrDictForm* D = Open();
    // The tree is never quite empty: the placeholder stands in from the moment of opening, not
    // just after a deletion.
    ASSERT_EQ(D->VarTree->GetItems()->GetCount(), 1);
    EXPECT_EQ(D->VarTree->GetItems()->GetFirstNode()->GetText(), "[None]");
    EXPECT_FALSE(D->ExprCB->GetEnabled());
    EXPECT_FALSE(D->ExprEdit->GetEnabled());
}

} // namespace

namespace {

// Resizing: the page control and the variable tree follow all four edges,
// the values list its top, right and bottom, the buttons the bottom right,
// the variable buttons stay 26 pixels below the tree's bottom.
TEST_F(DictionaryEditor, ResizingKeepsTheControlsAtTheirEdges) {
    TfrDictForm* D = Open();
    // Shown: the page control places its pages.
    D->Show();
    Application->ProcessMessages();
    struct Box {
        TControl* C;
        TRect Before;
    };
    std::vector<Box> Boxes;
    // Records where the controls lie after the pages are laid out and before the resize; the
    // checks below compare with these positions.
    for (TControl* C : std::initializer_list<TControl*>{D->PageControl1, D->VarTree, D->ValList, D->ValCombo,
                                                        D->ExprCB, D->ExprEdit, D->NewCategoryBtn, D->EditListBtn,
                                                        D->Button1, D->Button2})
        Boxes.push_back({C, C->GetBoundsRect()});
    EXPECT_EQ(D->NewCategoryBtn->GetTop() + D->NewCategoryBtn->GetHeight(),
              D->VarTree->GetTop() + D->VarTree->GetHeight() + 26);
    // Wider by 100 and higher by 60. The two numbers differ, so a control tied to the wrong
    // direction is noticed.
    D->SetBounds(D->GetLeft(), D->GetTop(), D->GetWidth() + 100, D->GetHeight() + 60);
    // Takes how far the left, top, right and bottom edges should have moved. Equal numbers for
    // opposite edges mean that the control moved, different ones that it stretched. A control
    // missing from Boxes would be passed over without a check, so a new one has to be added there
    // too.
    auto Moved = [&](TControl* C, int DL, int DT, int DR, int DB) {
        for (const Box& B : Boxes)
            if (B.C == C) {
                const TRect R = C->GetBoundsRect();
                EXPECT_EQ(R.Left - B.Before.Left, DL) << C->GetName();
                EXPECT_EQ(R.Top - B.Before.Top, DT) << C->GetName();
                EXPECT_EQ(R.Right - B.Before.Right, DR) << C->GetName();
                EXPECT_EQ(R.Bottom - B.Before.Bottom, DB) << C->GetName();
            }
    };
    Moved(D->PageControl1, 0, 0, 100, 60);
    Moved(D->VarTree, 0, 0, 100, 60);
    // Left and right both move by 100, so the width stays the same, while the fixed top and the
    // moving bottom make the list 60 higher.
    Moved(D->ValList, 100, 0, 100, 60);
    Moved(D->ValCombo, 100, 0, 100, 0);
    Moved(D->ExprCB, 0, 60, 0, 60);
    // The left edge stays and the right edge moves, so the expression edit takes up the extra
    // width, while the check box above keeps its size and just moves down.
    Moved(D->ExprEdit, 0, 60, 100, 60);
    Moved(D->NewCategoryBtn, 0, 60, 0, 60);
    Moved(D->EditListBtn, 0, 60, 0, 60);
    Moved(D->Button1, 100, 60, 100, 60);
    Moved(D->Button2, 100, 60, 100, 60);
}

} // namespace
