/*
 * Edits the four memo lines of a cross view in a dialog: data set, row fields, column fields and
 * cell fields. Fill loads them into list boxes, Drop moves fields between these, and Apply writes
 * them back after OK. Item text is the state: a name with an optional "+" suffix, which asks for
 * subtotals on a row or column and names the function of a cell. ChooseItem sets the check box and
 * combo box from the chosen item; ToggleSubtotal and ChooseFunction write changes back. A second
 * dialog edits plain text lines, and frRegisterCrossForms installs the hooks that open both.
 */
#include "report/objects/frCrossForm.h"

#include "report/engine/frDataDictionary.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/objects/frCross.h"
#include "report/objects/frCrossView.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace {

constexpr Integer ViewGroupText = 53750, DataGroupText = 53751, SubtotalsText = 53752, FunctionText = 53753,
                  CaptionText = 53754, OkText = 55000, CancelText = 55001, TotalOfText = 55602,
                  GrandTotalText = 55600;

// The sketch takes the client area from SketchTop down, 400 - 244 = 156 high. The group boxes end
// at 4 + 236 = 240, so making them taller means moving SketchTop too.
constexpr int ClientW = 560, ClientH = 400, SketchTop = 244;
// Name, x, y, width and height inside the parent, so controls in a group box are measured from its
// corner: CellsAt ends at 100 + 208 = 308 of the 316 that ViewGroupAt is wide.
constexpr TfrFormLayout DataGroupAt{"GroupBox1", 4, 4, 150, 236};
constexpr TfrFormLayout DatasetsAt{"DatasetsLB", 8, 18, 134, 72};
constexpr TfrFormLayout FieldsAt{"FieldsLB", 8, 96, 134, 132};
constexpr TfrFormLayout ViewGroupAt{"GroupBox2", 158, 4, 316, 236};
constexpr TfrFormLayout SwapAt{"SpeedButton1", 8, 18, 88, 72};
constexpr TfrFormLayout ColumnsAt{"ListBox3", 100, 18, 208, 72};
constexpr TfrFormLayout RowsAt{"ListBox2", 8, 96, 88, 102};
constexpr TfrFormLayout CellsAt{"ListBox4", 100, 96, 208, 102};
constexpr TfrFormLayout SubtotalsAt{"CheckBox1", 8, 208, 88, 17};
constexpr TfrFormLayout FunctionLabelAt{"Label1", 100, 210, 52, 13};
constexpr TfrFormLayout FunctionAt{"ComboBox2", 156, 206, 152, 21};
constexpr TfrFormLayout OkAt{"OkBtn", 480, 8, 75, 25};
constexpr TfrFormLayout CancelAt{"CancelBtn", 480, 38, 75, 25};

// These three tables share one index, which is also the item index of ComboBox2: 4 is "Average",
// written as "+avg" and recognised as "avg". A new function needs an entry in each, and the bound
// 6 in the two lookup functions raised.
constexpr const char* Functions[] = {"None", "Sum", "Min", "Max", "Average", "Count"};
constexpr const char* Suffixes[] = {"", "+", "+min", "+max", "+avg", "+count"};
constexpr const char* SuffixNames[] = {"", "sum", "min", "max", "avg", "count"};

// The sketch's boxes and colours.
constexpr int BoxW = 72, BoxH = 18, SketchMargin = 8;
constexpr TColor SubtotalColor = TColor(0xF5F5F5), GrandTotalColor = TColor(0xC0C0C0);

// The owner is the form even when the parent is a group box: the owner frees the control, the
// parent shows it and sets the origin of its bounds.
template <class T> T* PlaceIn(TWinControl* Parent, TComponent* Owner, const TfrFormLayout& L) {
    auto* C = new T(Owner);
    C->SetName(L.Name);
    C->SetParent(Parent);
    C->SetBounds(L.X, L.Y, L.W, L.H);
    return C;
}

bool HasPlus(const AnsiString& Item) {
    return Item.find('+') != AnsiString::npos;
}

// Ends each item with ";", the last one too: "a" and "b+" give "a;b+;". An empty list gives an
// empty text.
AnsiString JoinItems(TListBox* List) {
    AnsiString S;
    for (Integer I = 0; I < List->GetCount(); ++I) S += List->GetItems()->Get(I) + ";";
    return S;
}

// Reverses JoinItems and is more lenient: blanks around a name and empty pieces are dropped and
// the last ";" may be absent, so "a; b+;;c" loads "a", "b+" and "c".
void LoadItems(TListBox* List, const AnsiString& Line) {
    List->Clear();
    size_t Start = 0;
    while (Start < Line.size()) {
        size_t End = Line.find(';', Start);
        if (End == AnsiString::npos) End = Line.size();
        const AnsiString Item = Trim(Line.substr(Start, End - Start));
        if (!Item.empty()) List->GetItems()->Add(Item);
        Start = End + 1;
    }
}

// Compares without the suffix and without regard to case, so "Price+avg" is found under "price".
// Gives the first match, or -1.
Integer IndexOfPure(TListBox* List, const AnsiString& Name) {
    for (Integer I = 0; I < List->GetCount(); ++I)
        if (AnsiSameText(TfrCross::PureName(List->GetItems()->Get(I)), Name)) return I;
    return -1;
}

// Rectangle leaves out its right and bottom edges, so the + 1 puts the border on X + 72, where the
// next box in the row begins, and neighbours share one line. The height of "Wg" is used instead of
// that of the text so that names with and without descenders sit level.
void DrawBox(TCanvas* C, int X, int Y, const AnsiString& Text, TColor Fill) {
    C->GetBrush()->SetColor(Fill);
    C->GetBrush()->SetStyle(bsSolid);
    C->GetPen()->SetColor(clBlack);
    // PaintSketch leaves the pen at psDashDot after its guide lines, so the solid style must be
    // set again here.
    C->GetPen()->SetStyle(psSolid);
    C->Rectangle(X, Y, X + BoxW + 1, Y + BoxH + 1);
    const TRect R{X + 2, Y + 1, X + BoxW - 1, Y + BoxH};
    C->TextRect(R, X + 3, Y + (BoxH - C->TextHeight("Wg")) / 2, Text);
}

} // namespace

// "x" gives 0, "x+" gives 1 and "x+AVG" gives 4. An unknown suffix counts as Sum, like a bare "+",
// but the item keeps its text until a function is chosen.
Integer frCrossFunctionIndex(const AnsiString& Item) {
    const size_t Plus = Item.find('+');
    if (Plus == AnsiString::npos) return 0;
    const AnsiString Suffix = LowerCase(Item.substr(Plus + 1));
    if (Suffix.empty()) return 1;
    for (Integer I = 1; I < 6; ++I)
        if (Suffix == SuffixNames[I]) return I;
    return 1;
}

// An index outside 0 to 5, such as the -1 of an empty combo box, gives no suffix. Sum is written
// as a bare "+", not as "+sum".
AnsiString frCrossFunctionSuffix(Integer Index) {
    return Index >= 0 && Index < 6 ? Suffixes[Index] : "";
}

// Dictionary may be null; the data set and field lists then stay empty.
TfrCrossForm::TfrCrossForm(TComponent* AOwner, TfrDataDictionary* Dictionary)
    : TForm(AOwner), FDictionary(Dictionary) {
    SetName("frCrossForm");
    frSetUpDialog(this, ClientW, ClientH, LoadReportString(CaptionText));
    GroupBox1 = PlaceOnForm<TGroupBox>(this, DataGroupAt);
    GroupBox1->SetCaption(LoadReportString(DataGroupText));
    DatasetsLB = PlaceIn<TListBox>(GroupBox1, this, DatasetsAt);
    FieldsLB = PlaceIn<TListBox>(GroupBox1, this, FieldsAt);
    GroupBox2 = PlaceOnForm<TGroupBox>(this, ViewGroupAt);
    GroupBox2->SetCaption(LoadReportString(ViewGroupText));
    SpeedButton1 = PlaceIn<TfrSpeedButton>(GroupBox2, this, SwapAt);
    SpeedButton1->SetCaption("<->");
    SpeedButton1->OnClick = [this](TObject*) { Swap(); };
    ListBox3 = PlaceIn<TListBox>(GroupBox2, this, ColumnsAt);
    ListBox2 = PlaceIn<TListBox>(GroupBox2, this, RowsAt);
    ListBox4 = PlaceIn<TListBox>(GroupBox2, this, CellsAt);
    CheckBox1 = PlaceIn<TCheckBox>(GroupBox2, this, SubtotalsAt);
    CheckBox1->SetCaption(LoadReportString(SubtotalsText));
    FunctionLabel = PlaceIn<TLabel>(GroupBox2, this, FunctionLabelAt);
    FunctionLabel->SetCaption(LoadReportString(FunctionText));
    ComboBox2 = PlaceIn<TComboBox>(GroupBox2, this, FunctionAt);
    ComboBox2->SetStyle(csDropDownList);
    for (const char* F : Functions) ComboBox2->GetItems()->Add(F);
    FunctionLabel->SetFocusControl(ComboBox2);
    OkBtn = frPlaceOkButton(this, OkAt);
    OkBtn->SetCaption(LoadReportString(OkText));
    CancelBtn = frPlaceCancelButton(this, CancelAt);
    CancelBtn->SetCaption(LoadReportString(CancelText));
    SketchPanel = new TPanel(this);
    SketchPanel->SetName("SketchPanel");
    SketchPanel->SetParent(this);
    SketchPanel->SetBounds(0, SketchTop, GetClientWidth(), GetClientHeight() - SketchTop);
    SketchPanel->SetAlign(alBottom);
    SketchPanel->SetCaption("");
    Sketch = new TPaintBox(this);
    Sketch->SetName("Sketch");
    Sketch->SetParent(SketchPanel);
    Sketch->SetBounds(0, 0, SketchPanel->GetClientWidth(), SketchPanel->GetClientHeight());
    Sketch->SetAlign(alClient);
    Sketch->OnPaint = [this](TObject*) { PaintSketch(Sketch->GetCanvas()); };

    DatasetsLB->OnClick = [this](TObject*) { ChooseDataSet(); };
    // DatasetsLB is not hooked, as it takes no part in dragging.
    for (TListBox* L : {FieldsLB, ListBox2, ListBox3, ListBox4}) HookList(L);
    CheckBox1->OnClick = [this](TObject*) {
        if (!FFilling) ToggleSubtotal();
    };
    ComboBox2->OnChange = [this](TObject*) {
        if (!FFilling) ChooseFunction();
    };
    // No item is chosen yet; ChooseItem enables the control that fits the chosen one.
    CheckBox1->SetEnabled(false);
    ComboBox2->SetEnabled(false);
}

void TfrCrossForm::HookList(TListBox* List) {
    // A press chooses the item under it and may start a drag: an automatic
    // drag would take the press from the list, which then chooses nothing.
    List->OnMouseDown = [List](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
        if (Button != mbLeft) return;
        const Integer I = List->ItemAtPos(TPoint{X, Y}, true);
        if (I < 0) return;
        // Setting the index from code does not raise OnClick, so it is called by hand to bring the
        // check box and combo box in line with the new item. FieldsLB is given no OnClick, hence
        // the test.
        if (List->GetItemIndex() != I) {
            List->SetItemIndex(I);
            if (List->OnClick) List->OnClick(List);
        }
        // False delays the drag until the mouse moves, so a plain press still counts as a click or
        // the start of a double-click.
        List->BeginDrag(false);
    };
    List->OnDragOver = [this](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
        auto* S = dynamic_cast<TListBox*>(DragSourceControl(Source));
        Accept = S && S->GetCount() > 0 &&
                 (S == FieldsLB || S == ListBox2 || S == ListBox3 || S == ListBox4);
    };
    // ItemAtPos gives -1 below the last item. Drop uses the position for a move within one list,
    // where -1 means the last item; otherwise it appends.
    List->OnDragDrop = [this, List](TObject*, TObject* Source, int X, int Y) {
        auto* S = dynamic_cast<TListBox*>(DragSourceControl(Source));
        if (!S) return;
        Drop(S, S->GetItemIndex(), List, List->ItemAtPos(TPoint{X, Y}, true));
    };
    // Items of FieldsLB carry no subtotal or function mark, so default drawing is enough and there
    // is nothing to choose for them.
    if (List == FieldsLB) return;
    List->SetStyle(lbOwnerDrawFixed);
    List->OnDrawItem = [this, List](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
        DrawItem(List, Index, Rect);
    };
    List->OnClick = [this, List](TObject*) { ChooseItem(List); };
    // ChooseItem first sets the check box from the item; the SetChecked after it raises the box's
    // OnClick, which runs ToggleSubtotal. Cells are left out because their suffix names a
    // function.
    List->OnDblClick = [this, List](TObject*) {
        if (List != ListBox4 && List->GetItemIndex() >= 0) {
            ChooseItem(List);
            CheckBox1->SetChecked(!CheckBox1->GetChecked());
        }
    };
}

void TfrCrossForm::DrawItem(TListBox* List, Integer Index, const TRect& Rect) {
    TCanvas* C = List->GetCanvas();
    C->FillRect(Rect);
    const AnsiString Item = List->GetItems()->Get(Index);
    C->TextOut(Rect.Left + 2, Rect.Top, TfrCross::PureName(Item));
    if (!HasPlus(Item)) return;
    // The function at the right: "sum" for a bare "+" cell, "total" for a
    // row or column with subtotals.
    AnsiString Right = Item.substr(Item.find('+') + 1);
    if (Right.empty()) Right = List == ListBox4 ? "sum" : "total";
    C->TextOut(Rect.Right - C->TextWidth(Right) - 2, Rect.Top, Right);
}

void TfrCrossForm::Fill(TfrCrossView* View) {
    DatasetsLB->Clear();
    if (FDictionary) FDictionary->GetDataSetList(DatasetsLB->GetItems());
    TStrings* M = View->Memo;
    // Fewer than four lines means the view has not been set up yet, so the dialog starts on the
    // first data set with empty lists.
    if (M->GetCount() < 4) {
        DatasetsLB->SetItemIndex(DatasetsLB->GetCount() > 0 ? 0 : -1);
        ChooseDataSet();
        ListBox2->Clear();
        ListBox3->Clear();
        ListBox4->Clear();
    } else {
        const Integer I = DatasetsLB->GetItems()->IndexOf(M->Get(0));
        DatasetsLB->SetItemIndex(I >= 0 ? I : DatasetsLB->GetCount() > 0 ? 0 : -1);
        // Must come before the loop below: it refills FieldsLB, which would bring back the fields
        // removed there.
        ChooseDataSet();
        LoadItems(ListBox2, M->Get(1));
        LoadItems(ListBox3, M->Get(2));
        for (TListBox* L : {ListBox2, ListBox3})
            for (Integer K = 0; K < L->GetCount(); ++K) {
                // A field used as a row or column leaves the field list, while cell fields stay in
                // it, so one field can serve several cells. Drop keeps to the same rule.
                const Integer F = FieldsLB->GetItems()->IndexOf(TfrCross::PureName(L->GetItems()->Get(K)));
                if (F >= 0) FieldsLB->GetItems()->Delete(F);
            }
        LoadItems(ListBox4, M->Get(3));
    }
    Sketch->Invalidate();
}

void TfrCrossForm::ChooseDataSet() {
    FieldsLB->Clear();
    const Integer I = DatasetsLB->GetItemIndex();
    if (FDictionary && I >= 0) FDictionary->GetFieldList(DatasetsLB->GetItems()->Get(I), FieldsLB->GetItems());
}

// Leaves a selection in at most one of the three lists, which ToggleSubtotal relies on to find its
// item. With nothing chosen in List, both controls end up disabled.
void TfrCrossForm::ChooseItem(TListBox* List) {
    for (TListBox* Other : {ListBox2, ListBox3, ListBox4})
        if (Other != List) Other->SetItemIndex(-1);
    const Integer I = List->GetItemIndex();
    const AnsiString Item = I >= 0 ? List->GetItems()->Get(I) : AnsiString();
    // SetChecked raises OnClick, which would otherwise write the item back as if the user had
    // clicked.
    FFilling = true;
    const bool Cells = List == ListBox4;
    CheckBox1->SetEnabled(!Cells && I >= 0);
    ComboBox2->SetEnabled(Cells && I >= 0);
    if (Cells)
        ComboBox2->SetItemIndex(I >= 0 ? frCrossFunctionIndex(Item) : -1);
    else
        CheckBox1->SetChecked(HasPlus(Item));
    FFilling = false;
}

void TfrCrossForm::ToggleSubtotal() {
    for (TListBox* L : {ListBox2, ListBox3}) {
        const Integer I = L->GetItemIndex();
        if (I < 0) continue;
        const AnsiString Name = TfrCross::PureName(L->GetItems()->Get(I));
        // PureName drops the old suffix first, so ticking the box twice cannot give "x++".
        L->GetItems()->Put(I, CheckBox1->GetChecked() ? Name + "+" : Name);
        L->SetItemIndex(I);
        Sketch->Invalidate();
        return;
    }
}

void TfrCrossForm::ChooseFunction() {
    const Integer I = ListBox4->GetItemIndex();
    if (I < 0) return;
    const AnsiString Name = TfrCross::PureName(ListBox4->GetItems()->Get(I));
    ListBox4->GetItems()->Put(I, Name + frCrossFunctionSuffix(ComboBox2->GetItemIndex()));
    ListBox4->SetItemIndex(I);
    Sketch->Invalidate();
}

// Returns false when nothing was changed. Items moved between lists go to the end of Target.
bool TfrCrossForm::Drop(TListBox* Source, Integer SourceIndex, TListBox* Target, Integer TargetIndex) {
    if (!Source || !Target || Source->GetCount() == 0) return false;
    if (SourceIndex < 0 || SourceIndex >= Source->GetCount()) return false;
    TStrings* From = Source->GetItems();
    TStrings* To = Target->GetItems();
    if (Source == Target) {
        if (Source == FieldsLB) return false;
        // The two items trade places, nothing is inserted: dragging a onto c in a, b, c gives c,
        // b, a.
        const Integer Other = TargetIndex >= 0 && TargetIndex < To->GetCount() ? TargetIndex : To->GetCount() - 1;
        From->Exchange(SourceIndex, Other);
        Target->SetItemIndex(Other);
        Sketch->Invalidate();
        return true;
    }
    const AnsiString Item = From->Get(SourceIndex);
    const AnsiString Name = TfrCross::PureName(Item);
    const bool ToAxis = Target == ListBox2 || Target == ListBox3;
    if (Source == FieldsLB) {
        if (ToAxis && IndexOfPure(ListBox4, Name) >= 0) return false; // a cell field stays a cell field
        // A field starts with "+": summed as a cell, with subtotals as a row or column.
        To->Add(Name + "+");
        if (Target != ListBox4) From->Delete(SourceIndex);
    } else if (Target == FieldsLB) {
        From->Delete(SourceIndex);
        // Checked after the deletion, so the item just removed does not count as a use. A field
        // still used elsewhere, or still listed, is not added again.
        if (To->IndexOf(Name) < 0 && IndexOfPure(ListBox4, Name) < 0 && IndexOfPure(ListBox2, Name) < 0 &&
            IndexOfPure(ListBox3, Name) < 0)
            To->Add(Name);
    } else if (Source == ListBox4) {
        // A cell field taken into the rows or columns: gone from the fields
        // and from every cell.
        To->Add(Name + "+");
        // Runs downwards so that a deletion does not shift items still to be visited.
        for (Integer I = ListBox4->GetCount() - 1; I >= 0; --I)
            if (AnsiSameText(TfrCross::PureName(ListBox4->GetItems()->Get(I)), Name)) ListBox4->GetItems()->Delete(I);
        if (const Integer F = FieldsLB->GetItems()->IndexOf(Name); F >= 0) FieldsLB->GetItems()->Delete(F);
    } else {
        From->Delete(SourceIndex);
        To->Add(Item);
        // The suffix moves along, so a row with subtotals becomes a summed cell. The name returns
        // to the field list because cell fields stay listed.
        if (Target == ListBox4 && FieldsLB->GetItems()->IndexOf(Name) < 0) FieldsLB->GetItems()->Add(Name);
    }
    Target->SetItemIndex(To->GetCount() - 1);
    // FieldsLB has no suffix to edit, so the controls are then set from the row list instead.
    ChooseItem(Target == FieldsLB ? ListBox2 : Target);
    Sketch->Invalidate();
    return true;
}

void TfrCrossForm::Swap() {
    // The copy is needed because the next assignment overwrites the rows. Suffixes travel with the
    // items, so subtotals follow their fields.
    TStringList Rows;
    Rows.Assign(ListBox2->GetItems());
    ListBox2->GetItems()->Assign(ListBox3->GetItems());
    ListBox3->GetItems()->Assign(&Rows);
    Sketch->Invalidate();
}

void TfrCrossForm::Apply(TfrCrossView* View) {
    // Called while the memo still holds its old lines, so it must stay ahead of Clear.
    if (TfrReportDesigner* D = frOpenDesigner()) D->BeforeChange();
    const Integer I = DatasetsLB->GetItemIndex();
    TStrings* M = View->Memo;
    M->Clear();
    M->Add(I >= 0 ? DatasetsLB->GetItems()->Get(I) : AnsiString());
    M->Add(JoinItems(ListBox2));
    M->Add(JoinItems(ListBox3));
    M->Add(JoinItems(ListBox4));
}

void TfrCrossForm::PaintSketch(TCanvas* C) {
    const int W = Sketch->GetWidth(), H = Sketch->GetHeight();
    C->GetBrush()->SetColor(clWhite);
    C->GetBrush()->SetStyle(bsSolid);
    C->FillRect(TRect{0, 0, W, H});
    // The area stays white until there is at least one row, column and cell field.
    if (ListBox2->GetCount() == 0 || ListBox3->GetCount() == 0 || ListBox4->GetCount() == 0) return;
    const int Rows = ListBox2->GetCount(), Cols = ListBox3->GetCount(), Cells = ListBox4->GetCount();
    // Row fields down the left, each column field a row of headers across
    // the top; the data area starts right and below them.
    const int Left = SketchMargin + Rows * BoxW, Top = SketchMargin + Cols * BoxH;
    C->GetPen()->SetColor(clBlack);
    C->GetPen()->SetStyle(psDashDot);
    C->MoveTo(SketchMargin, Top);
    C->LineTo(W - SketchMargin, Top);
    C->MoveTo(Left, SketchMargin);
    C->LineTo(Left, H - SketchMargin);
    for (int R = 0; R < Rows; ++R) {
        const AnsiString Item = ListBox2->GetItems()->Get(R);
        DrawBox(C, SketchMargin + R * BoxW, Top, TfrCross::PureName(Item), clWhite);
        // Inner subtotals lie above outer ones, each step being one block of cells high. With two
        // row fields and one cell, the subtotal of field 0 is 2 * 18 = 36 below Top and that of
        // field 1 is 18 below.
        if (HasPlus(Item))
            DrawBox(C, SketchMargin + R * BoxW, Top + (Rows - R) * Cells * BoxH,
                    LoadReportString(TotalOfText) + TfrCross::PureName(Item), SubtotalColor);
    }
    // Ends as the left edge of the rightmost subtotal box, or stays at Left when no column has
    // subtotals.
    int X = Left;
    for (int K = 0; K < Cols; ++K) {
        const AnsiString Item = ListBox3->GetItems()->Get(K);
        DrawBox(C, Left + K * BoxW, SketchMargin + K * BoxH, TfrCross::PureName(Item), clWhite);
        if (HasPlus(Item)) {
            X = Left + (Cols + K) * BoxW;
            DrawBox(C, X, SketchMargin + K * BoxH, LoadReportString(TotalOfText) + TfrCross::PureName(Item),
                    SubtotalColor);
        }
    }
    for (int I = 0; I < Cells; ++I)
        DrawBox(C, Left, Top + I * BoxH, TfrCross::PureName(ListBox4->GetItems()->Get(I)), clWhite);
    // Goes one box right of the last subtotal. With Left = 152 and two columns without subtotals,
    // max gives 152 + 144 = 296 and the box starts at 368.
    DrawBox(C, std::max(X, Left + Cols * BoxW) + BoxW, SketchMargin, LoadReportString(GrandTotalText),
            GrandTotalColor);
}

TDictionaryForm::TDictionaryForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("DictionaryForm");
    frSetUpDialog(this, 320, 262, "Dictionary editor");
    Memo1 = PlaceOnForm<TMemo>(this, {"Memo1", 8, 8, 304, 214});
    Memo1->SetScrollBars(ssBoth);
    // Without wrapping, a long entry stays on one line and is scrolled sideways.
    Memo1->SetWordWrap(false);
    OkBtn = frPlaceOkButton(this, {"OkBtn", 158, 230, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 237, 230, 75, 25});
    SetActiveControl(Memo1);
}

void frRegisterCrossForms() {
    frCrossEditor = [](TfrCrossView* View) {
        // Read at each call, not at registration, so the dialog uses the dictionary of the report
        // current at that moment.
        auto* Report = CurReport;
        auto* Form = new TfrCrossForm(nullptr, Report ? Report->Dictionary : nullptr);
        // Frees the form on every way out, an exception included; Apply has to run before this
        // scope ends.
        ScopeGuard Free([Form] { Form->Free(); });
        Form->Fill(View);
        if (ShowDialogForm(Form) == mrOk) Form->Apply(View);
    };
    frCrossDictionaryEditor = [](TfrCrossView*, TStringList* Lines) {
        auto* Form = new TDictionaryForm(nullptr);
        ScopeGuard Free([Form] { Form->Free(); });
        Form->Memo1->GetLines()->Assign(Lines);
        // Lines is changed only after OK, and the result tells the caller whether that happened.
        if (ShowDialogForm(Form) != mrOk) return false;
        Lines->Assign(Form->Memo1->GetLines());
        return true;
    };
}

void frUnregisterCrossForms() {
    frCrossEditor = nullptr;
    frCrossDictionaryEditor = nullptr;
}
