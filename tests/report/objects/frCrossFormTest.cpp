// The cross-tab object's two dialogs: the editor's texts, filling from the
// object's four memo lines, the subtotal and function boxes, the drag and
// drop rules between its lists, the sketch, and OK rewriting the lines; the
// dictionary dialog pre-filled with "name=" lines.
#include "report/objects/frCrossForm.h"

#include "report/engine/ReportGlobalsSupport.h"
#include "platform/db/ArrayDataSetSupport.h"
#include "report/objects/frCrossView.h"
#include "report/objects/frObjects.h"

#include "report/engine/frDataDictionary.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frReport.h"
#include "report/engine/frView.h"

#include "platform/db/FieldDefs.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/VclInputSupport.h"

#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include "report/engine/DialogPictureSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <functional>
#include <memory>

namespace {

// A global because the finder below is registered as a plain function pointer and cannot carry a
// fixture with it. SetUp sets it and TearDown clears it.
TComponent* MainForm = nullptr;
// Resolves the "frmMain" part of names such as "frmMain.Sales". The case of the name is ignored,
// and the result is null while no form is set.
TComponent* FindMainForm(const AnsiString& Name) {
    return MainForm && SameText(Name, MainForm->GetName()) ? MainForm : nullptr;
}

// Joins the items with a ";" after each one, the same form the memo lines use. An empty list gives
// an empty string.
AnsiString Items(TListBox* L) {
    AnsiString S;
    for (Integer I = 0; I < L->GetCount(); ++I) S += L->GetItems()->Get(I) + ";";
    return S;
}

// frmMain holds Sales (R, C, V, W) and Stock (Q); dialogs are answered by Work.
class CrossForms : public ReportGlobals {
protected:
    // Builds the surroundings before the dialog: the data sets must be reachable by name, and the
    // report must exist because the form is given its dictionary. The data sets have field
    // definitions but no rows, which is enough for an editor that lists names.
    void SetUp() override {
        ReportGlobals::SetUp();
        frInitReportObjects();
        Main = new TForm(Application);
        Main->SetName("frmMain");
        // Owned by the form, so deleting Main in TearDown frees both data sets.
        auto* Sales = new TArrayDataSet(Main);
        Sales->SetName("Sales");
        for (const char* F : {"R", "C", "V", "W"}) Sales->GetFieldDefs()->Add(F, ftInteger);
        auto* Stock = new TArrayDataSet(Main);
        Stock->SetName("Stock");
        Stock->GetFieldDefs()->Add("Q", ftInteger);
        MainForm = Main;
        RegisterFindGlobalComponentProc(&FindMainForm);
        Report = std::make_unique<TfrReport>(nullptr);
        CurReport = Report.get();
        // Stands in for the user. When a form is shown as a dialog, Work acts on its controls and
        // its return value becomes the dialog's result. Other kinds of dialog, or a form shown
        // while Work is empty, are declined by returning false.
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkForm || !Work) return false;
            A.Result = Work(R.Form);
            return true;
        });
        Form = std::make_unique<TfrCrossForm>(nullptr, Report->Dictionary);
        Cross = std::make_unique<TfrCrossView>();
    }
    // Takes things down roughly in reverse. The editor goes before the report whose dictionary it
    // was given, and the finder is unregistered before Main is deleted, so that no lookup can
    // reach a deleted form.
    void TearDown() override {
        Form.reset();
        Cross.reset();
        SetDialogResponder(Previous);
        CurReport = nullptr;
        Report.reset();
        UnregisterFindGlobalComponentProc(&FindMainForm);
        MainForm = nullptr;
        delete Main;
        frDoneReportObjects();
        ReportGlobals::TearDown();
    }
    // Puts the text into the object's memo and has the editor read it from there. The lines are
    // the data set, rows, columns and cells in that order, each item ending in ";". Tests call it
    // repeatedly to start again from known lists.
    void Fill(const AnsiString& Lines) {
        Cross->Memo->SetText(Lines);
        Form->Fill(Cross.get());
    }
    static void Pick(TListBox* L, Integer I) {
        L->SetItemIndex(I);
        // Setting the index from code does not raise the click event, so the handler is called
        // here as a real click would do.
        if (L->OnClick) L->OnClick(L);
    }
    TForm* Main = nullptr;
    std::unique_ptr<TfrReport> Report;
    std::unique_ptr<TfrCrossForm> Form;
    std::unique_ptr<TfrCrossView> Cross;
    std::function<Integer(TCustomForm*)> Work;
    // The responder in force before SetUp, put back by TearDown.
    TDialogResponder Previous;
};

TEST_F(CrossForms, TextsComeFromTheLibrarysTable) {
    const std::pair<AnsiString, const char*> Cases[] = {
        {Form->GetCaption(), "Cross-tab editor"},       {Form->GroupBox2->GetCaption(), "Cross-tab view"},
        {Form->GroupBox1->GetCaption(), "Cross-tab dataset"}, {Form->CheckBox1->GetCaption(), "Subtotals"},
        {Form->FunctionLabel->GetCaption(), "Function"}, {Form->OkBtn->GetCaption(), "OK"},
        {Form->CancelBtn->GetCaption(), "Cancel"},
        {Form->ComboBox2->GetItems()->GetText(), "None\r\nSum\r\nMin\r\nMax\r\nAverage\r\nCount\r\n"},
    };
    // The function names are compared as one text, which also fixes their order. Other tests rely
    // on it, since they address the functions by index from 0 for None to 5 for Count.
    for (const auto& [Shown, Expected] : Cases) EXPECT_EQ(Shown, Expected);
    EXPECT_EQ(Form->SketchPanel->GetHeight(), Form->GetClientHeight() - 244);
    TDictionaryForm D;
    EXPECT_EQ(D.GetCaption(), "Dictionary editor");
}

TEST_F(CrossForms, FillingFollowsTheMemoLines) {
    Fill("frmMain.Stock\r\nR;");
    EXPECT_EQ(Form->DatasetsLB->GetItemIndex(), 0); // fewer than four lines: the first data set
    EXPECT_EQ(Form->DatasetsLB->GetItems()->Get(0), "frmMain.Sales");
    EXPECT_EQ(Items(Form->FieldsLB), "R;C;V;W;");
    // The "R;" on the second line is dropped too: with fewer than four lines none of the three
    // lists is filled.
    EXPECT_EQ(Form->ListBox2->GetCount() + Form->ListBox3->GetCount() + Form->ListBox4->GetCount(), 0);
    Fill("frmMain.Sales\r\nR+;\r\nC;\r\nV+;W+max;");
    EXPECT_EQ(Items(Form->ListBox2), "R+;");
    EXPECT_EQ(Items(Form->ListBox3), "C;");
    EXPECT_EQ(Items(Form->ListBox4), "V+;W+max;");
    EXPECT_EQ(Items(Form->FieldsLB), "V;W;"); // rows and columns leave the field list, cells do not
    // A lone ";" stands for an empty list. It keeps the memo at four lines, so this time the named
    // data set is chosen.
    Fill("frmMain.Stock\r\n;\r\n;\r\nQ+;");
    EXPECT_EQ(Form->DatasetsLB->GetItems()->Get(Form->DatasetsLB->GetItemIndex()), "frmMain.Stock");
    EXPECT_EQ(Items(Form->FieldsLB), "Q;");
}

TEST_F(CrossForms, SubtotalAndFunctionBoxesFollowTheChosenItem) {
    // The cells cover the four ways an item can be written: a bare plus, two named functions and
    // no plus at all. They also show that one field may appear among the cells several times.
    Fill("frmMain.Sales\r\nR+;\r\nC;\r\nV+;W+max;V+count;V;");
    Pick(Form->ListBox2, 0);
    // The subtotal box mirrors the "+" of a row or column item. The function box belongs to the
    // cells and is disabled here.
    EXPECT_TRUE(Form->CheckBox1->GetChecked());
    EXPECT_TRUE(Form->CheckBox1->GetEnabled());
    EXPECT_FALSE(Form->ComboBox2->GetEnabled());
    Pick(Form->ListBox3, 0);
    EXPECT_EQ(Form->ListBox2->GetItemIndex(), -1); // one list keeps a selection
    EXPECT_FALSE(Form->CheckBox1->GetChecked());
    Form->CheckBox1->SetChecked(true); // toggling adds the "+"
    EXPECT_EQ(Items(Form->ListBox3), "C+;");
    Form->ListBox3->OnDblClick(Form->ListBox3); // and a double-click takes it away
    EXPECT_EQ(Items(Form->ListBox3), "C;");
    // Pairs of cell item and expected function index. "V+" has no suffix and means Sum, 1. "W+max"
    // gives 3, "V+count" gives 5, and "V" without a plus gives None, 0.
    const std::pair<Integer, Integer> Functions[] = {{0, 1}, {1, 3}, {2, 5}, {3, 0}};
    for (const auto& [Item, Function] : Functions) {
        Pick(Form->ListBox4, Item);
        EXPECT_EQ(Form->ComboBox2->GetItemIndex(), Function) << Item;
        EXPECT_TRUE(Form->ComboBox2->GetEnabled());
        EXPECT_FALSE(Form->CheckBox1->GetEnabled());
    }
    // What item 3 must read after each function is chosen. Sum is written as a bare "V+" and None
    // removes the plus.
    const char* Rewritten[] = {"V", "V+", "V+min", "V+max", "V+avg", "V+count"};
    for (Integer F = 0; F < 6; ++F) {
        Form->ComboBox2->SetItemIndex(F);
        // Item 3 is still selected from the last round of the loop above, so that is the item
        // rewritten. The handler is called by hand because setting the index from code does not
        // raise the change event.
        Form->ComboBox2->OnChange(Form->ComboBox2);
        EXPECT_EQ(Form->ListBox4->GetItems()->Get(3), Rewritten[F]);
    }
    // Reading is more lenient than writing: a spelled-out sum is understood as well, in any letter
    // case.
    EXPECT_EQ(frCrossFunctionIndex("V+SUM"), 1);
    EXPECT_EQ(frCrossFunctionIndex("V+avg"), 4);
}

TEST_F(CrossForms, DragAndDropBetweenTheLists) {
    // One move and the four lists expected after it. Drop takes the source list, the item's index
    // in it, the target list and the index under the drop point, with -1 for a point that is on no
    // item.
    struct Case {
        const char* Name;
        std::function<bool(TfrCrossForm*)> Move;
        bool Accepted;
        const char *Fields, *Rows, *Cols, *Cells;
    };
    const Case Cases[] = {
        {"field to rows gets a plus", [](TfrCrossForm* F) { return F->Drop(F->FieldsLB, 1, F->ListBox2, -1); }, true,
         "V;", "R+;W+;", "C;", "V+;"},
        {"field to cells stays a field", [](TfrCrossForm* F) { return F->Drop(F->FieldsLB, 1, F->ListBox4, -1); },
         true, "V;W;", "R+;", "C;", "V+;W+;"},
        {"a cell field is not made a column", [](TfrCrossForm* F) { return F->Drop(F->FieldsLB, 0, F->ListBox3, 0); },
         false, "V;W;", "R+;", "C;", "V+;"},
        {"cell to rows leaves every cell and the fields",
         [](TfrCrossForm* F) { return F->Drop(F->ListBox4, 0, F->ListBox2, -1); }, true, "W;", "R+;V+;", "C;", ""},
        {"row to cells returns the field",
         [](TfrCrossForm* F) { return F->Drop(F->ListBox2, 0, F->ListBox4, -1); }, true, "V;W;R;", "", "C;",
         "V+;R+;"},
        {"row to columns", [](TfrCrossForm* F) { return F->Drop(F->ListBox2, 0, F->ListBox3, -1); }, true, "V;W;",
         "", "C;R+;", "V+;"},
        {"column back to the fields", [](TfrCrossForm* F) { return F->Drop(F->ListBox3, 0, F->FieldsLB, -1); }, true,
         "V;W;C;", "R+;", "", "V+;"},
        {"an empty list gives nothing", [](TfrCrossForm* F) {
             // Emptied inside the move because the common starting lines put C in this list. The
             // refused drop must then leave the other lists as they were.
             F->ListBox3->Clear();
             return F->Drop(F->ListBox3, 0, F->ListBox2, -1);
         }, false, "V;W;", "R+;", "", "V+;"},
    };
    for (const Case& C : Cases) {
        // Each case starts from the same lists, since the move before has changed them. R and C
        // are in use as row and column, so the field list holds V at 0 and W at 1.
        Fill("frmMain.Sales\r\nR+;\r\nC;\r\nV+;");
        EXPECT_EQ(C.Move(Form.get()), C.Accepted) << C.Name;
        EXPECT_EQ(Items(Form->FieldsLB), C.Fields) << C.Name;
        EXPECT_EQ(Items(Form->ListBox2), C.Rows) << C.Name;
        EXPECT_EQ(Items(Form->ListBox3), C.Cols) << C.Name;
        EXPECT_EQ(Items(Form->ListBox4), C.Cells) << C.Name;
    }
    // Within one list the dragged item and the one under the drop point
    // change places; past the last item, with the last.
    Fill("frmMain.Sales\r\nR;\r\nC;\r\nV+;W+min;V+max;");
    // The items trade places and nothing is inserted: dragging 0 onto 1 turns V+, W+min, V+max
    // into W+min, V+, V+max.
    EXPECT_TRUE(Form->Drop(Form->ListBox4, 0, Form->ListBox4, 1));
    EXPECT_EQ(Items(Form->ListBox4), "W+min;V+;V+max;");
    // With -1 the partner is the last item, index 2, so W+min and V+max trade places while V+
    // stays in the middle.
    EXPECT_TRUE(Form->Drop(Form->ListBox4, 0, Form->ListBox4, -1));
    EXPECT_EQ(Items(Form->ListBox4), "V+max;V+;W+min;");
    // Exchanges the contents of the row and column lists.
    Form->Swap();
    EXPECT_EQ(Items(Form->ListBox2), "C;");
    EXPECT_EQ(Items(Form->ListBox3), "R;");
}

// An item shows its name at the left and, with a "+", its function at the
// right: the suffix, else "sum" for a cell and "total" for a row or column.
TEST_F(CrossForms, ItemsShowTheirFunctionAtTheRight) {
    Fill("frmMain.Sales\r\nR+;\r\nC;\r\nV+;W+max;");
    // A selected item is painted in highlight colours, which would upset the comparison with the
    // background below.
    for (TListBox* L : {Form->ListBox2, Form->ListBox3, Form->ListBox4}) L->SetItemIndex(-1);
    Form->Show();
    // The lists must have been painted before their pixels can be read, so the pending messages
    // are handled first.
    TestPumpMessages();
    const struct {
        TListBox* List;
        Integer Row;
        const char* Right; // nullptr: nothing at the right
    } Cases[] = {{Form->ListBox2, 0, "total"}, {Form->ListBox3, 0, nullptr}, {Form->ListBox4, 0, "sum"},
                 {Form->ListBox4, 1, "max"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.List->GetName() + " " + std::to_string(C.Row));
        HWND Wnd = C.List->GetHandle();
        const Integer H = C.List->GetItemHeight(), W = C.List->GetClientWidth();
        // Samples the background in the row's last column. The function text is expected to end
        // two pixels before the edge, so no ink should be there.
        const COLORREF Back = TestWindowPixel(Wnd, W - 1, C.Row * H + 1);
        // The first inked column from the left, and from the right half on.
        Integer Left = -1, RightStart = -1;
        // Goes column by column, so the first hit is the leftmost ink. One differing pixel settles
        // a column, hence the break. The search for the function text starts at half the width,
        // which relies on the item's name ending before that.
        for (Integer X = 0; X < W; ++X)
            for (Integer Y = C.Row * H; Y < (C.Row + 1) * H; ++Y) {
                if (TestWindowPixel(Wnd, X, Y) == Back) continue;
                if (Left < 0) Left = X;
                if (X >= W / 2 && RightStart < 0) RightStart = X;
                break;
            }
        EXPECT_GE(Left, 1);
        EXPECT_LE(Left, 4);
        if (!C.Right) {
            // No ink in the right half means that an item without a plus shows no function.
            EXPECT_EQ(RightStart, -1);
            continue;
        }
        TCanvas* Canvas = C.List->GetCanvas();
        // The text must be measured in the list's own font, or the expected start would be off.
        Canvas->SetFont(C.List->GetFont());
        // The text is set against the right edge with two pixels to spare. With a width of 120 and
        // a text of 25 it would start at 120 - 25 - 2 = 93, and ink from 92 to 95 would pass, as a
        // letter's first pixel need not fall exactly on its origin.
        const Integer Expected = W - Canvas->TextWidth(C.Right) - 2;
        EXPECT_GE(RightStart, Expected - 1);
        EXPECT_LE(RightStart, Expected + 2);
    }
    Form->Hide();
}

// The lists take a drag of any of the four lists' items, through the drag
// object a real drag hands them, while its list is not empty.
TEST_F(CrossForms, TheListsAcceptDragsOfTheirItems) {
    Fill("frmMain.Sales\r\nR+;\r\n;\r\nV+;");
    // Given an item so that it is not empty. Its refusal can then come only from its not being one
    // of the editor's lists.
    TListBox Outsider(nullptr);
    Outsider.GetItems()->Add("X");
    const struct {
        TListBox* Source;
        bool Accepted;
    } Cases[] = {{Form->FieldsLB, true}, {Form->ListBox2, true}, {Form->ListBox4, true},
                 {Form->ListBox3, false}, // empty
                 {&Outsider, false}};
    for (const auto& C : Cases) {
        TDragControlObject Drag(C.Source);
        for (TListBox* Target : {Form->FieldsLB, Form->ListBox2, Form->ListBox3, Form->ListBox4}) {
            // Starts as the opposite of the expected answer, so a handler that leaves the flag
            // untouched fails.
            bool Accept = !C.Accepted;
            Target->OnDragOver(Target, &Drag, 5, 5, dsDragMove, Accept);
            EXPECT_EQ(Accept, C.Accepted) << C.Source->GetName() << " -> " << Target->GetName();
        }
    }
    // A drop through the drag object moves the source's chosen item.
    Form->FieldsLB->SetItemIndex(Form->FieldsLB->GetItems()->IndexOf("C"));
    TDragControlObject Drag(Form->FieldsLB);
    Form->ListBox3->OnDragDrop(Form->ListBox3, &Drag, 5, 5);
    // The plus shows that the drag object leads to the same rules as a direct call of Drop.
    EXPECT_EQ(Items(Form->ListBox3), "C+;");
}

TEST_F(CrossForms, TheSketchShowsTotalsOnlyWithAllThreeLists) {
    // Paints the sketch into a bitmap of its own size and reports whether each of two exact greys,
    // 0xF5F5F5 and 0xC0C0C0, occurs anywhere in it.
    auto Colours = [this] {
        TBitmap B;
        B.SetWidth(Form->Sketch->GetWidth());
        B.SetHeight(Form->Sketch->GetHeight());
        Form->PaintSketch(B.GetCanvas());
        std::pair<bool, bool> Found{false, false};
        for (Integer Y = 0; Y < B.GetHeight(); ++Y)
            for (Integer X = 0; X < B.GetWidth(); ++X) {
                const TColor C = B.GetCanvas()->GetPixel(X, Y);
                Found.first = Found.first || C == TColor(0xF5F5F5);
                Found.second = Found.second || C == TColor(0xC0C0C0);
            }
        return Found;
    };
    ASSERT_GT(Form->Sketch->GetWidth(), 300);
    Fill("frmMain.Sales\r\nR+;\r\nC;\r\n;");
    // Rows and columns are filled but there are no cells, so neither grey may appear. One cell
    // item, added next, brings both.
    EXPECT_EQ(Colours(), std::make_pair(false, false));
    Fill("frmMain.Sales\r\nR+;\r\nC;\r\nV+;");
    EXPECT_EQ(Colours(), std::make_pair(true, true));
    Fill("frmMain.Sales\r\nR+;\r\nC+;\r\nV+;W+max;");
    LookAt(Form.get(), "cross-tab-editor");
    TDictionaryForm D;
    LookAt(&D, "dictionary-editor");
}

TEST_F(CrossForms, OkRewritesTheFourMemoLines) {
    // Runs while ShowEditor has the dialog open. The field list starts as C, V, W. Once C has left
    // for the columns it is V, W, so index 1 is now W.
    Work = [](TCustomForm* F) {
        auto* C = dynamic_cast<TfrCrossForm*>(F);
        EXPECT_EQ(Items(C->ListBox2), "R;");
        C->Drop(C->FieldsLB, 0, C->ListBox3, -1); // C
        C->Drop(C->FieldsLB, 1, C->ListBox4, -1); // W
        return Integer(mrOk);
    };
    Cross->Memo->SetText("frmMain.Sales\r\nR;\r\n;\r\nV+;");
    Cross->ShowEditor();
    // Both fields dropped gained a plus, while "R;" came through unchanged. GetText ends each line
    // with a line break, the last one included.
    EXPECT_EQ(Cross->Memo->GetText(), "frmMain.Sales\r\nR;\r\nC+;\r\nV+;W+;\r\n");
    Work = [](TCustomForm* F) {
        dynamic_cast<TfrCrossForm*>(F)->Swap();
        return Integer(mrCancel);
    };
    Cross->ShowEditor();
    EXPECT_EQ(Cross->Memo->Get(1), "R;"); // Cancel leaves the object alone
}

TEST_F(CrossForms, TheDictionaryDialogStartsWithNameLines) {
    Cross->Memo->SetText("frmMain.Sales\r\nR+;\r\nC;\r\nV+;W+max;");
    // Run before FindPropRec is asked for "Dictionary" below.
    Cross->DefineProperties();
    Work = [](TCustomForm* F) {
        auto* D = dynamic_cast<TDictionaryForm*>(F);
        // One line for each row, column and cell item. The row "R+" loses its plus, whereas the
        // cells keep theirs together with the function, giving "V+=" and "W+max=".
        EXPECT_EQ(D->Memo1->GetText(), "R=\r\nC=\r\nV+=\r\nW+max=\r\n");
        D->Memo1->GetLines()->Put(0, "R=Region");
        return Integer(mrOk);
    };
    // Opens the dialog, which Work answers before the call returns, so the result can be checked
    // right after it.
    Cross->FindPropRec("Dictionary")->PropEditor(Cross.get());
    EXPECT_EQ(Cross->Dictionary->Get(0), "R=Region");
    Work = [](TCustomForm* F) {
        dynamic_cast<TDictionaryForm*>(F)->Memo1->SetText("");
        return Integer(mrCancel);
    };
    Cross->FindPropRec("Dictionary")->PropEditor(Cross.get());
    // The text was emptied in the dialog, but after Cancel the object still has the four lines
    // accepted earlier.
    EXPECT_EQ(Cross->Dictionary->GetCount(), 4);
}

} // namespace
