/*
 * Runs a modal dialog in which the user puts an expression together, and supplies helpers for
 * composing its text and drawing icon lists. The operator buttons insert fixed text; the field,
 * variable and function buttons each open a further modal form and turn its result into text. All
 * these insertions pass through InsertText into one memo, which is the dialog's only store of the
 * expression. frShowExpressionBuilder loads that memo from the caller's string, and copies it back
 * only after OK.
 */
#include "report/designer/frExprForm.h"

#include "report/designer/frFieldsForm.h"
#include "report/designer/frFuncForm.h"
#include "report/designer/frVarForm.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frFunctionLibrary.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WindowDefs.h"

#include <algorithm>

namespace {

constexpr int ClientW = 414, ClientH = 262;
constexpr TfrFormLayout ExprAt{"GroupBox1", 4, 4, 406, 98};
// Positions are relative to the parent: this one counts from the corner of ExprGroup, not of the
// form.
constexpr TfrFormLayout MemoAt{"ExprMemo", 8, 16, 390, 74};
constexpr TfrFormLayout InsertAt{"GroupBox2", 4, 106, 406, 116};
constexpr TfrFormLayout OkAt{"OkBtn", 252, 230, 75, 25};
constexpr TfrFormLayout CancelAt{"CancelBtn", 335, 230, 75, 25};

// The operator buttons: two rows in the "Insert" group.
constexpr const char* Operators[13] = {"+", "-", "*", "/", "=", "<>", ">", "<", ">=", "<=", "And", "Or", "Not"};
// With a gap of 4 the second row ends at 16 + 28 + 24 = 68, which leaves it clear of the picker
// buttons at 80.
constexpr int OperatorW = 28, OperatorH = 24, OperatorX = 8, OperatorY = 16, OperatorsPerRow = 7;
constexpr TfrFormLayout PickerAt[3] = {
    {"FieldBtn", 8, 80, 120, 24}, {"VarBtn", 142, 80, 120, 24}, {"FuncBtn", 276, 80, 120, 24}};
constexpr const char* PickerCaptions[3] = {"&Data field...", "&Variable...", "&Function..."};

// Owner governs the control's lifetime, Parent where it appears. Callers set captions after this
// returns, because in the VCL naming a control can also change its caption.
template <class T> T* PlaceIn(TWinControl* Parent, TComponent* Owner, const TfrFormLayout& L) {
    auto* C = new T(Owner);
    C->SetName(L.Name);
    C->SetParent(Parent);
    C->SetBounds(L.X, L.Y, L.W, L.H);
    return C;
}

// Knows capital letters only, so the caller must pass upper-cased characters.
bool IsPlainNameChar(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '.';
}

} // namespace

// Runs parallel to frSystemVariableTexts: an index means the same variable in both, as 4 does for
// LINETHROUGH# and "Line through#". Change the two together; an entry short would leave a null
// pointer at the end.
const std::array<const char*, frOfferedSystemVariables> frSystemVariableNames = {
    "PAGE#", "DATE", "TIME", "LINE#", "LINETHROUGH#", "COLUMN#", "CURRENT#", "TOTALPAGES"};
const std::array<const char*, frOfferedSystemVariables> frSystemVariableTexts = {
    "Page#", "Date", "Time", "Line#", "Line through#", "Column#", "Current line#", "TotalPages"};
const char* const frSystemVariablesText = "System variables";

// One character other than a letter, digit, underscore or dot is enough to bracket the whole text:
// Page# becomes [Page#], while Orders.Total stays as it is. Upper-casing serves the test alone, so
// the result keeps its case. Empty text comes back empty, without brackets.
AnsiString frBracketedName(const AnsiString& Text) {
    for (char C : UpperCase(Text))
        if (!IsPlainNameChar(C)) return "[" + Text + "]";
    return Text;
}

// The first argument is written even when empty, so a call without arguments still gets its
// parentheses: "Date()". An empty second or third one is dropped together with its comma.
AnsiString frFunctionCallText(const AnsiString& Name, const AnsiString& A1, const AnsiString& A2,
                              const AnsiString& A3) {
    AnsiString S = Name + "(" + A1;
    if (!A2.empty()) S += ", " + A2;
    if (!A3.empty()) S += ", " + A3;
    return S + ")";
}

// Commas plus one, held within 1 to 3. "Copy(S, I, N)" gives 3, and a syntax without commas still
// gives 1.
Integer frArgumentRowCount(const AnsiString& Syntax) {
    Integer Rows = 1;
    for (char C : Syntax)
        if (C == ',' && Rows < 3) ++Rows;
    return Rows;
}

// Orders and Total give Orders."Total"; the quotes later make frBracketedName bracket it. Without
// a field the result is empty, even if a data set is named.
AnsiString frFieldText(const AnsiString& DataSet, const AnsiString& Field) {
    if (Field.empty()) return {};
    return DataSet + ".\"" + Field + "\"";
}

// One instance for the whole run, created on the first call. It is returned by reference, so what
// a caller changes is there at the next use.
TfrPickerMemory& frPickerMemory() {
    static TfrPickerMemory Memory;
    return Memory;
}

// Draws within 16 pixels right of and below X, Y. It leaves its own pen and brush settings on the
// canvas, so callers that go on drawing must restore what they need.
void frDrawPickerIcon(TCanvas* C, Integer X, Integer Y, TfrPickerIcon Icon) {
    C->GetPen()->SetStyle(psSolid);
    C->GetPen()->SetColor(clBlack);
    C->GetBrush()->SetStyle(bsSolid);
    switch (Icon) {
    case TfrPickerIcon::Category: // a folder
        C->GetBrush()->SetColor(TColor(0x00C0FF));
        C->Polygon({{X + 1, Y + 4}, {X + 6, Y + 4}, {X + 8, Y + 6}, {X + 16, Y + 6}, {X + 16, Y + 14}, {X + 1, Y + 14}});
        break;
    case TfrPickerIcon::Variable: // a tag with an "x"
        C->GetBrush()->SetColor(TColor(0xE0FFE0));
        C->Rectangle(X + 2, Y + 2, X + 16, Y + 14);
        C->MoveTo(X + 5, Y + 5);
        C->LineTo(X + 13, Y + 12);
        C->MoveTo(X + 12, Y + 5);
        C->LineTo(X + 4, Y + 12);
        break;
    case TfrPickerIcon::DataSet: // a drum
        C->GetBrush()->SetColor(TColor(0xC08000));
        C->Rectangle(X + 3, Y + 4, X + 15, Y + 13);
        C->Ellipse(X + 3, Y + 1, X + 15, Y + 7);
        C->Ellipse(X + 3, Y + 10, X + 15, Y + 16);
        break;
    case TfrPickerIcon::Field: // a cell of a table
        C->GetBrush()->SetColor(clWhite);
        C->Rectangle(X + 2, Y + 3, X + 16, Y + 13);
        C->GetBrush()->SetColor(TColor(0xC08000));
        C->Rectangle(X + 2, Y + 3, X + 16, Y + 7);
        break;
    case TfrPickerIcon::Function: // a function's "f(x)" box
        C->GetBrush()->SetColor(TColor(0xFFE0E0));
        C->Rectangle(X + 2, Y + 2, X + 16, Y + 14);
        C->MoveTo(X + 9, Y + 4);
        C->LineTo(X + 7, Y + 4);
        C->LineTo(X + 6, Y + 12);
        C->MoveTo(X + 5, Y + 7);
        C->LineTo(X + 10, Y + 7);
        break;
    }
}

void frDrawPickerItem(TCanvas* Canvas, const TRect& Rect, const AnsiString& Text, TfrPickerIcon Icon) {
    Canvas->FillRect(Rect);
    const TColor Ink = Canvas->GetFont()->GetColor();
    // Read before the icon changes the brush, and put back afterwards, since TextOut paints the
    // text's background in the brush colour. Otherwise a selected row would show the icon's colour
    // behind its text.
    const TColor Fill = Canvas->GetBrush()->GetColor();
    frDrawPickerIcon(Canvas, Rect.Left + 2, Rect.Top, Icon);
    Canvas->GetBrush()->SetColor(Fill);
    Canvas->GetFont()->SetColor(Ink);
    // The icon reaches at most Left + 2 + 16 = 18, so text at 20 clears it.
    Canvas->TextOut(Rect.Left + 20, Rect.Top + 1, Text);
}

void frShowPickerIcons(TListBox* List, TfrPickerIcon Icon) {
    List->SetStyle(lbOwnerDrawFixed);
    // Icons are up to 16 pixels high; a taller row, as from a larger font, is kept.
    List->SetItemHeight(std::max<Integer>(List->GetItemHeight(), 18));
    // The text is fetched at each drawing, so the list may be refilled later without setting this
    // up again. The icon is fixed for all rows until the next call.
    List->OnDrawItem = [List, Icon](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
        frDrawPickerItem(List->GetCanvas(), Rect, List->GetItems()->Get(Index), Icon);
    };
}

// Null when there is no current report.
TfrDataDictionary* frCurrentDictionary() {
    auto* Report = CurReport;
    return Report ? Report->Dictionary : nullptr;
}

TfrExprForm::TfrExprForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frExprForm");
    frSetUpDialog(this, ClientW, ClientH, "Expression builder");
    ExprGroup = PlaceOnForm<TGroupBox>(this, ExprAt);
    ExprGroup->SetCaption("Expression");
    ExprMemo = PlaceIn<TMemo>(ExprGroup, this, MemoAt);
    // Clears any text the memo took over from its name.
    ExprMemo->SetText("");
    ExprMemo->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
        if (Key == VK_ESCAPE) SetModalResult(mrCancel);
    };
    InsertGroup = PlaceOnForm<TGroupBox>(this, InsertAt);
    InsertGroup->SetCaption("Insert");
    for (int I = 0; I < 13; ++I) {
        // Index 8 (">=") falls in column 1 of row 1: X = 8 + 32 = 40, Y = 16 + 28 = 44.
        const TfrFormLayout At{"", OperatorX + (I % OperatorsPerRow) * (OperatorW + 4),
                               OperatorY + (I / OperatorsPerRow) * (OperatorH + 4), OperatorW, OperatorH};
        auto* B = PlaceIn<TButton>(InsertGroup, this, At);
        B->SetName("OpBtn" + IntToStr(I + 1));
        B->SetCaption(Operators[I]);
        // The trailing space separates the operator from what follows. The handler captures its
        // own copy, as this variable ends with the loop pass.
        const AnsiString Text = AnsiString(Operators[I]) + " ";
        B->OnClick = [this, Text](TObject*) { InsertText(Text); };
        OperatorButtons[size_t(I)] = B;
    }
    // Same order as PickerAt and PickerCaptions, since one index serves all three.
    TButton** Pickers[3] = {&FieldBtn, &VarBtn, &FuncBtn};
    for (int I = 0; I < 3; ++I) {
        *Pickers[I] = PlaceIn<TButton>(InsertGroup, this, PickerAt[I]);
        (*Pickers[I])->SetCaption(PickerCaptions[I]);
    }
    FieldBtn->OnClick = [this](TObject*) { InsertField(); };
    VarBtn->OnClick = [this](TObject*) { InsertVariable(); };
    FuncBtn->OnClick = [this](TObject*) { InsertFunction(); };
    OkBtn = frPlaceOkButton(this, OkAt);
    CancelBtn = frPlaceCancelButton(this, CancelAt);
    SetActiveControl(ExprMemo);
}

// Replaces the memo's selection, or inserts at the caret when nothing is selected.
void TfrExprForm::InsertText(const AnsiString& Text) {
    ExprMemo->SetSelText(Text);
}

void TfrExprForm::InsertField() {
    // Created without an owner, so the guard alone frees the form, on every way out.
    auto* Form = new TfrFieldsForm(nullptr, frCurrentDictionary());
    ScopeGuard Free([Form] { Form->Free(); });
    const bool Ok = ShowDialogForm(Form) == mrOk;
    // Finish is called after Cancel too, and while the form still exists; only the insertion
    // depends on OK.
    const AnsiString Text = Form->Finish();
    if (Ok && !Text.empty()) InsertText(frBracketedName(Text));
}

void TfrExprForm::InsertVariable() {
    auto* Form = new TfrVarForm(nullptr, frCurrentDictionary());
    ScopeGuard Free([Form] { Form->Free(); });
    const bool Ok = ShowDialogForm(Form) == mrOk;
    const AnsiString Text = Form->Finish();
    if (Ok && !Text.empty()) InsertText(frBracketedName(Text));
}

void TfrExprForm::InsertFunction() {
    auto* Form = new TfrFuncForm(nullptr);
    ScopeGuard Free([Form] { Form->Free(); });
    if (ShowDialogForm(Form) != mrOk) return;
    const AnsiString Name = Form->SelectedName();
    if (Name.empty()) return;
    // Syntax and description are read from the closed form's labels, so it has to live until the
    // argument form is prepared.
    const AnsiString Syntax = Form->FuncLabel->GetCaption();
    // A syntax without a parenthesis takes no arguments: the name goes in alone and the argument
    // form is skipped.
    if (Syntax.find('(') == AnsiString::npos) {
        InsertText(frBracketedName(Name));
        return;
    }
    auto* Args = new TfrFuncArgForm(nullptr);
    ScopeGuard FreeArgs([Args] { Args->Free(); });
    Args->Prepare(Syntax, Form->DescrLabel->GetCaption(), Name);
    if (ShowDialogForm(Args) == mrOk) InsertText(Args->ComposedCall());
}

// Returns true only on OK. On any other result Text keeps its old value, whatever was typed.
bool frShowExpressionBuilder(TComponent* Owner, AnsiString& Text) {
    auto* Form = new TfrExprForm(Owner);
    ScopeGuard Free([Form] { Form->Free(); });
    Form->ExprMemo->SetText(Text);
    if (ShowDialogForm(Form) != mrOk) return false;
    Text = Form->ExprMemo->GetText();
    return true;
}
