/*
 * Exercises the pickers that build report expressions: the expression builder and the field,
 * variable, function and argument dialogs behind its buttons. The text helpers are checked
 * directly; the fixture then builds data sets, a report and its dictionary, and installs a dialog
 * responder, so that a call through frDesignerEntries runs a handler instead of waiting for a
 * user. Handlers nest: the builder's handler presses a button, and the dialog this opens is
 * answered by a second handler before the press returns. Picker memory, CurReport, the form lookup
 * and the designer entries are global, so set-up and tear-down have to reset them around each
 * test. The closing tests check how the pickers' list items are drawn.
 */
#include "report/designer/frExprForm.h"

#include "ReportGlobalsSupport.h"
#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerDialogs.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frFieldsForm.h"
#include "report/designer/frFuncForm.h"
#include "report/designer/frVarForm.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

TEST(ExpressionText, BracketRule) {
    // Letters, digits, underscores and dots pass bare; a single quote mark, '#', space or
    // non-ASCII letter puts the whole name in brackets. An empty name stays empty and doesn't
    // become "[]".
    const struct {
        const char* Text;
        const char* Inserted;
    } Cases[] = {
        {"frmMain.tbBm.\"SMANLVL\"", "[frmMain.tbBm.\"SMANLVL\"]"}, // quotes are not plain
        {"Total", "Total"},
        {"total_2.x", "total_2.x"}, // judged by the upper-case form
        {"PAGE#", "[PAGE#]"},
        {"Line through", "[Line through]"},
        {"Größe", "[Größe]"},
        {"", ""},
    };
    for (const auto& C : Cases) EXPECT_EQ(frBracketedName(C.Text), C.Inserted) << C.Text;
}

TEST(ExpressionText, CallsAndArgumentRows) {
    // An empty later argument is dropped together with its comma, so "a", "", "c" gives F(a, c)
    // and the third value moves up to second place.
    EXPECT_EQ(frFunctionCallText("F", "a", "", ""), "F(a)");
    EXPECT_EQ(frFunctionCallText("F", "a", "b", ""), "F(a, b)");
    EXPECT_EQ(frFunctionCallText("F", "a", "", "c"), "F(a, c)");
    EXPECT_EQ(frFunctionCallText("F", "", "", ""), "F()"); // the first is always written
    // The expected count is the commas plus one, held at 3: F(a,b,c,d,e) has four commas and still
    // gets 3 rows. Without a comma, even for an empty syntax text, it is 1.
    const std::pair<const char*, Integer> Rows[] = {
        {"DAYOF(<Date>)", 1}, {"FORMATFLOAT(<Fmt>, <Numeric>)", 2}, {"F(a, b, c)", 3}, {"F(a,b,c,d,e)", 3}, {"", 1}};
    for (const auto& [Syntax, N] : Rows) EXPECT_EQ(frArgumentRowCount(Syntax), N) << Syntax;
    EXPECT_EQ(frFieldText("Customers", "Sum"), "Customers.\"Sum\"");
    EXPECT_EQ(frFieldText("Customers", ""), "");
}

// The lookup is registered as a plain function pointer and can't capture the fixture, so the form
// reaches it through this global. It must be set while the lookup is in use and cleared before the
// form is deleted.
TComponent* TheForm = nullptr;
// Lets names such as frmMain.tbBm be resolved from the form's name, ignoring case. Null means that
// the name is not known here.
TComponent* FindTestForm(const AnsiString& Name) {
    return TheForm && SameText(Name, TheForm->GetName()) ? TheForm : nullptr;
}

// frmMain owns tbBm (SMANLVL, NAME) and tbCu (CITY); the report, on
// another form, has the categories "Totals" (Total, Count) and "Misc"
// (Note). Dialogs are answered by the handler registered for their caption,
// which works the form as a user would.
class Pickers : public ReportGlobals {
public:
    using Handler = std::function<Integer(TCustomForm*)>;
    void SetUp() override {
        ReportGlobals::SetUp();
        // The memory outlives a test; a choice left in it would change which entry the next picker
        // opens on.
        frPickerMemory() = {};
        Form = new TForm(Application);
        Form->SetName("frmMain");
        auto* Bm = new TArrayDataSet(Form);
        Bm->SetName("tbBm");
        Bm->GetFieldDefs()->Add("SMANLVL", ftInteger);
        Bm->GetFieldDefs()->Add("NAME", ftString, 10);
        auto* Cu = new TArrayDataSet(Form);
        Cu->SetName("tbCu");
        Cu->GetFieldDefs()->Add("CITY", ftString, 10);
        ReportOwner = new TForm(Application);
        ReportOwner->SetName("PrintForm");
        Report = new TfrReport(ReportOwner);
        Report->SetName("Report1");
        auto* V = Report->Dictionary->Variables;
        // A leading space makes an entry a category, and the names after it belong to it until the
        // next category. So Total and Count fall under Totals and Note under Misc; the pickers
        // list the categories without the space.
        for (const char* N : {" Totals", "Total", "Count", " Misc", "Note"}) V->SetVariable(N, AnsiString());
        CurReport = Report;
        TheForm = Form;
        RegisterFindGlobalComponentProc(&FindTestForm);
        frRegisterDesignerDialogs();
        // Returning false declines a request, which happens for dialogs that are not forms and for
        // captions without a handler. The lambda holds this, so TearDown must put the previous
        // responder back before the fixture goes.
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkForm) return false;
            Shown.push_back(R.Title);
            auto It = Handlers.find(R.Title);
            if (It == Handlers.end()) return false;
            // The handler's return value becomes the modal result. While it runs it may add
            // handlers and open further dialogs, which re-enters this responder; a std::map keeps
            // the iterator valid through such insertions.
            A.Result = It->second(R.Form);
            return true;
        });
    }
    // The responder and the form lookup go before the forms they lead to, and CurReport is cleared
    // before its report dies. Deleting a form frees the components it owns, so the report and the
    // data sets need no delete of their own.
    void TearDown() override {
        SetDialogResponder(Previous);
        // Drops the entries that registration filled in, so that a later test starts without them.
        frDesignerEntries = {};
        UnregisterFindGlobalComponentProc(&FindTestForm);
        TheForm = nullptr;
        CurReport = nullptr;
        delete ReportOwner;
        delete Form;
        ReportGlobals::TearDown();
    }
    // Setting the index from code raises no click, so OnClick is called by hand; that call is what
    // refills a list depending on this one.
    static void Pick(TListBox* L, const AnsiString& Item) {
        const Integer I = L->GetItems()->IndexOf(Item);
        // A failed ASSERT leaves only this function: the calling handler carries on with its next
        // step.
        ASSERT_GE(I, 0) << Item;
        L->SetItemIndex(I);
        if (L->OnClick) L->OnClick(L);
    }
    // The data field dialog answering with a data set's field.
    void AnswerField(const AnsiString& DataSet, const AnsiString& Field) {
        // Names are captured by copy because the handler runs after this call has returned. The
        // data set has to be picked first, since its click fills the field list.
        Handlers["Insert data field"] = [=](TCustomForm* F) {
            auto* D = dynamic_cast<TfrFieldsForm*>(F);
            Pick(D->DatasetsLB, DataSet);
            Pick(D->FieldsLB, Field);
            return Integer(mrOk);
        };
    }
    // Position counts within the chosen category's list; -1 leaves no variable selected.
    void AnswerVariable(const AnsiString& Category, Integer Position) {
        Handlers["Variables"] = [=](TCustomForm* F) {
            auto* D = dynamic_cast<TfrVarForm*>(F);
            Pick(D->CategoryLB, Category);
            D->VarLB->SetItemIndex(Position);
            return Integer(mrOk);
        };
    }
    static void Press(TButton* B) { B->Click(); }
    // Finds an operator button by its exact caption. An unknown caption gives null, which Press
    // would dereference, so callers must name an existing one.
    static TButton* Operator(TfrExprForm* E, const char* Caption) {
        for (TButton* B : E->OperatorButtons)
            if (B->GetCaption() == Caption) return B;
        return nullptr;
    }

    TForm* Form = nullptr;
    TForm* ReportOwner = nullptr;
    TfrReport* Report = nullptr;
    // The responder that was in place before SetUp, to be restored by TearDown.
    TDialogResponder Previous;
    std::map<AnsiString, Handler> Handlers;
    std::vector<AnsiString> Shown;
};

TEST_F(Pickers, BuilderInsertsFieldsVariablesAndOperatorsByTheBracketRule) {
    struct Case {
        const char* Name;
        std::function<void(Pickers*, TfrExprForm*)> Work;
        const char* Text;
    };
    // Total goes in bare while PAGE# needs brackets for its '#'. With no system variable chosen
    // (-1) the result is the same as for position 0, the first one.
    const Case Cases[] = {
        {"field", [](Pickers* T, TfrExprForm* E) { T->AnswerField("frmMain.tbBm", "SMANLVL"); Press(E->FieldBtn); },
         "[frmMain.tbBm.\"SMANLVL\"]"},
        {"variable", [](Pickers* T, TfrExprForm* E) { T->AnswerVariable("Totals", 0); Press(E->VarBtn); }, "Total"},
        {"system variable",
         [](Pickers* T, TfrExprForm* E) { T->AnswerVariable("System variables", 0); Press(E->VarBtn); }, "[PAGE#]"},
        {"system variable, none chosen",
         [](Pickers* T, TfrExprForm* E) { T->AnswerVariable("System variables", -1); Press(E->VarBtn); }, "[PAGE#]"},
        {"line through",
         [](Pickers* T, TfrExprForm* E) { T->AnswerVariable("System variables", 4); Press(E->VarBtn); },
         "[LINETHROUGH#]"},
        {"operators and a variable",
         [](Pickers* T, TfrExprForm* E) {
             // The three presses add "Not ", "Count" and "<> " in turn: an operator brings a space
             // after it but none before it, hence "Not Count<> " with its trailing space. The
             // variable's answer must be registered before the press that opens its dialog.
             T->AnswerVariable("Totals", 1);
             Press(Operator(E, "Not"));
             Press(E->VarBtn);
             Press(Operator(E, "<>"));
         },
         "Not Count<> "},
        {"field cancelled",
         [](Pickers* T, TfrExprForm* E) {
             // Only the inner dialog is cancelled. The builder itself still closes with OK, so the
             // entry returns true with an empty text.
             T->Handlers["Insert data field"] = [](TCustomForm*) { return Integer(mrCancel); };
             Press(E->FieldBtn);
         },
         ""},
    };
    for (const Case& C : Cases) {
        // Keeps the picker answer of one case from serving the next.
        Handlers.clear();
        // Capturing C by reference is sound because the entry is called, and the handler run,
        // within the same pass of the loop.
        Handlers["Expression builder"] = [this, &C](TCustomForm* F) {
            C.Work(this, dynamic_cast<TfrExprForm*>(F));
            return Integer(mrOk);
        };
        AnsiString Text;
        EXPECT_TRUE(frCallEntry(frDesignerEntries.ExpressionBuilder, nullptr, Text)) << C.Name;
        EXPECT_EQ(Text, C.Text) << C.Name;
    }
}

TEST_F(Pickers, BuilderReplacesTheSelectionAndCancelKeepsTheText) {
    Handlers["Expression builder"] = [](TCustomForm* F) {
        auto* E = dynamic_cast<TfrExprForm*>(F);
        EXPECT_EQ(E->ExprMemo->GetText(), "a + b");
        // Positions count from 0, so two characters from 2 on are "+ ". The button puts "* " in
        // their place, its own trailing space included, which gives "a * b" with the spacing
        // intact.
        E->ExprMemo->SetSelStart(2);
        E->ExprMemo->SetSelLength(2); // "+ "
        Press(Operator(E, "*"));
        return Integer(mrOk);
    };
    // Text goes in as well as out: the memo opens on it, OK replaces it, and cancelling returns
    // false and leaves it as it was.
    AnsiString Text = "a + b";
    EXPECT_TRUE(frCallEntry(frDesignerEntries.ExpressionBuilder, nullptr, Text));
    EXPECT_EQ(Text, "a * b");
    Handlers["Expression builder"] = [](TCustomForm*) { return Integer(mrCancel); };
    EXPECT_FALSE(frCallEntry(frDesignerEntries.ExpressionBuilder, nullptr, Text));
    EXPECT_EQ(Text, "a * b");
}

// Three dialogs take part: the builder's button shows the function list, the argument dialog
// follows for the chosen function, and the composed call ends up in the builder's memo.
TEST_F(Pickers, FunctionWithArgumentsComposesItsCall) {
    std::vector<bool> Enabled;
    Handlers["Available functions"] = [](TCustomForm* F) {
        auto* D = dynamic_cast<TfrFuncForm*>(F);
        TTreeNode* Root = D->Tree1->GetItems()->Roots().at(0);
        EXPECT_EQ(Root->GetText(), "All functions");
        EXPECT_GT(Root->GetCount(), 0);
        // Image 0 marks the root and image 1 a category below it, which is why the image list
        // needs two pictures.
        EXPECT_EQ(Root->GetImageIndex(), 0);
        EXPECT_EQ(Root->GetItem(0)->GetImageIndex(), 1);
        EXPECT_EQ(D->Tree1->GetImages(), D->TreeImages);
        EXPECT_EQ(D->TreeImages->GetCount(), 2);
        EXPECT_EQ(D->FuncLB->GetItemIndex(), 0); // the first of all is chosen
        Pick(D->FuncLB, "FORMATFLOAT");
        EXPECT_EQ(D->FuncLabel->GetCaption(), "FORMATFLOAT(<Fmt>, <Numeric>)");
        EXPECT_EQ(D->DescrLabel->GetCaption(), "Converts a <Numeric> value to a string using mask in <Fmt>.");
        return Integer(mrOk);
    };
    Handlers["Function arguments"] = [&Enabled](TCustomForm* F) {
        auto* D = dynamic_cast<TfrFuncArgForm*>(F);
        // The argument dialog has three edits, and the syntax decides how many can be used:
        // FORMATFLOAT names two arguments, so the third is disabled.
        for (auto* E : D->ArgEdits) Enabled.push_back(E->GetEnabled());
        D->ArgEdits[0]->SetText("'0.00'");
        return Integer(mrOk);
    };
    Handlers["Expression builder"] = [](TCustomForm* F) {
        Press(dynamic_cast<TfrExprForm*>(F)->FuncBtn);
        return Integer(mrOk);
    };
    AnsiString Text;
    EXPECT_TRUE(frCallEntry(frDesignerEntries.ExpressionBuilder, nullptr, Text));
    EXPECT_EQ(Text, "FORMATFLOAT('0.00')"); // bare: argument 2 left empty
    EXPECT_EQ(Enabled, (std::vector<bool>{true, true, false}));
}

TEST_F(Pickers, FunctionTreeListsACategoryAndTheArgumentButtonOpensTheBuilder) {
    auto Funcs = std::make_unique<TfrFuncForm>(nullptr);
    TTreeNode* Root = Funcs->Tree1->GetItems()->Roots().at(0);
    TTreeNode* Aggregate = nullptr;
    for (Integer I = 0; I < Root->GetCount(); ++I)
        if (Root->GetItem(I)->GetText() == "Aggregate") Aggregate = Root->GetItem(I);
    ASSERT_NE(Aggregate, nullptr);
    // Counted while the root is still selected, so it covers all functions and serves as the upper
    // bound for one category.
    const Integer All = Funcs->FuncLB->GetCount();
    // Selecting the node is enough to refill FuncLB; no click has to be imitated as with the list
    // boxes.
    Funcs->Tree1->SetSelected(Aggregate);
    EXPECT_LT(Funcs->FuncLB->GetCount(), All);
    EXPECT_EQ(Funcs->FuncLB->GetItems()->IndexOf("DAYOF"), -1);
    EXPECT_GE(Funcs->FuncLB->GetItems()->IndexOf("AVG"), 0);

    Handlers["Expression builder"] = [](TCustomForm* F) {
        auto* E = dynamic_cast<TfrExprForm*>(F);
        EXPECT_EQ(E->ExprMemo->GetText(), ""); // opened empty
        E->InsertText("[Total]");
        return Integer(mrOk);
    };
    TfrFuncArgForm Args(nullptr);
    // All three places can be filled here. Edit 0 stays empty, edit 1 is typed and edit 2 gets the
    // builder's result through EditArgument, so the call is "F(, x, [Total])": an empty first
    // argument keeps its place and comma.
    Args.Prepare("F(a, b, c)", "", "F");
    Args.ArgEdits[1]->SetText("x");
    Args.EditArgument(2);
    EXPECT_EQ(Args.ComposedCall(), "F(, x, [Total])");
}

TEST_F(Pickers, PickersReopenOnTheirRememberedChoice) {
    {
        // Each block destroys its form before the next one opens, so a choice has to survive
        // outside the form to be seen again.
        TfrVarForm V(nullptr, Report->Dictionary);
        // System variables follow the dictionary's own categories. GetCommaText quotes that entry
        // because of its space.
        EXPECT_EQ(V.CategoryLB->GetItems()->GetCommaText(), "Totals,Misc,\"System variables\"");
        EXPECT_EQ(V.CategoryLB->GetItemIndex(), 0);
        Pick(V.CategoryLB, "Misc");
        EXPECT_EQ(V.VarLB->GetItems()->GetCommaText(), "Note");
        EXPECT_EQ(V.Finish(), "Note");
    }
    {
        TfrVarForm V(nullptr, Report->Dictionary);
        EXPECT_EQ(V.CategoryLB->GetItems()->Get(V.CategoryLB->GetItemIndex()), "Misc");
    }
    Report->Dictionary->Variables->Clear(); // the remembered category is gone
    {
        TfrVarForm V(nullptr, Report->Dictionary);
        // Misc can't be found any more, so the choice falls back to the first entry, which is now
        // the system variables.
        EXPECT_EQ(V.CategoryLB->GetItemIndex(), 0);
        EXPECT_EQ(V.VarLB->GetCount(), frOfferedSystemVariables);
    }
    {
        TfrFieldsForm F(nullptr, Report->Dictionary);
        EXPECT_EQ(F.Lists.ChosenDataSet(), "frmMain.tbBm");
        Pick(F.DatasetsLB, "frmMain.tbCu");
        EXPECT_EQ(F.FieldsLB->GetItems()->GetCommaText(), "CITY");
        EXPECT_EQ(F.Finish(), "frmMain.tbCu.\"CITY\"");
    }
    TfrFieldsForm Again(nullptr, Report->Dictionary);
    EXPECT_EQ(Again.Lists.ChosenDataSet(), "frmMain.tbCu");
}

TEST_F(Pickers, AnEmptyDictionaryInsertsNothing) {
    // Without a current report the dialog lists no data sets. OK still counts as success and
    // overwrites the argument, so "unchanged" becomes empty.
    CurReport = nullptr;
    Handlers["Insert data field"] = [](TCustomForm* F) {
        auto* D = dynamic_cast<TfrFieldsForm*>(F);
        EXPECT_EQ(D->DatasetsLB->GetCount(), 0);
        EXPECT_EQ(D->FieldsLB->GetCount(), 0);
        return Integer(mrOk);
    };
    AnsiString Field = "unchanged";
    EXPECT_TRUE(frCallEntry(frDesignerEntries.InsertField, nullptr, Field));
    EXPECT_EQ(Field, "");
    Handlers["Expression builder"] = [](TCustomForm* F) {
        Press(dynamic_cast<TfrExprForm*>(F)->FieldBtn);
        return Integer(mrOk);
    };
    AnsiString Text;
    EXPECT_TRUE(frCallEntry(frDesignerEntries.ExpressionBuilder, nullptr, Text));
    EXPECT_EQ(Text, "");
}

// The entry hands out the plain field text; the brackets seen in the builder's "field" case are
// added by the builder.
TEST_F(Pickers, DataFieldEntryGivesTheFieldUnbracketed) {
    AnswerField("frmMain.tbBm", "NAME");
    AnsiString Field;
    EXPECT_TRUE(frCallEntry(frDesignerEntries.InsertField, nullptr, Field));
    EXPECT_EQ(Field, "frmMain.tbBm.\"NAME\"");
    Handlers["Insert data field"] = [](TCustomForm*) { return Integer(mrCancel); };
    EXPECT_FALSE(frCallEntry(frDesignerEntries.InsertField, nullptr, Field));
}

} // namespace

namespace {

// Every picker item: its icon in the 18 pixels after x + 2, its text from
// x + 20 on.
TEST(PickerItems, IconAtTwoAndTextAtTwenty) {
    for (TfrPickerIcon Icon : {TfrPickerIcon::Category, TfrPickerIcon::Variable, TfrPickerIcon::DataSet,
                               TfrPickerIcon::Field, TfrPickerIcon::Function}) {
        TBitmap B;
        B.SetWidth(120);
        B.SetHeight(18);
        TCanvas* C = B.GetCanvas();
        C->GetBrush()->SetColor(clWhite);
        C->GetFont()->SetColor(clBlack);
        // A "W" has ink close to its left edge, so the first inked text column lies near the point
        // where the text was placed.
        frDrawPickerItem(C, TRect{0, 0, 120, 18}, "WWW", Icon);
        Integer IconInk = 0, FirstText = -1, BeforeIcon = 0;
        for (Integer X = 0; X < 120; ++X)
            for (Integer Y = 0; Y < 18; ++Y) {
                const bool Ink = C->GetPixel(X, Y) != clWhite;
                if (X < 2) BeforeIcon += Ink;
                if (X >= 2 && X < 20) IconInk += Ink;
                // X is the outer loop, so the first ink met from 20 on lies in the leftmost text
                // column. With the loops swapped it would merely be the topmost ink.
                if (X >= 20 && Ink && FirstText < 0) FirstText = X;
            }
        EXPECT_EQ(BeforeIcon, 0) << int(Icon);
        EXPECT_GT(IconInk, 20) << int(Icon);
        EXPECT_GE(FirstText, 20) << int(Icon);
        EXPECT_LT(FirstText, 24) << int(Icon);
    }
}

// Style, handler and row height belong to the forms' construction, so null dictionaries are enough
// here. A row must be at least 18 pixels high to hold an icon cell of that height.
TEST(PickerItems, EveryPickerListDrawsItsIcons) {
    TfrFieldsForm Fields(nullptr, nullptr);
    TfrVarForm Vars(nullptr, nullptr);
    TfrFuncForm Funcs(nullptr);
    for (TListBox* L : {Fields.DatasetsLB, Fields.FieldsLB, Vars.CategoryLB, Vars.VarLB, Funcs.FuncLB}) {
        EXPECT_EQ(L->GetStyle(), lbOwnerDrawFixed) << L->GetName();
        EXPECT_TRUE(bool(L->OnDrawItem)) << L->GetName();
        EXPECT_GE(L->GetItemHeight(), 18) << L->GetName();
    }
}

} // namespace
