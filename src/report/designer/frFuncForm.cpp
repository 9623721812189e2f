/*
 * Shows two dialogs: one picks an installed function from a category tree, the other collects up
 * to three arguments and composes the call. In the first, a tree node fills the function list, and
 * the selected function fills the two labels with the halves of its description. In the second,
 * Prepare must run before ComposedCall, because it stores the function name and decides which rows
 * are open. The argument rows can open the expression builder, so one call can be nested in
 * another.
 */
#include "report/designer/frFuncForm.h"

#include "report/designer/frExprForm.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frFunctionLibrary.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr Integer AllFunctionsText = 55348;
// A longer explanation is cut at this many characters; the syntax part is not limited.
constexpr size_t MaxDescription = 1000;

constexpr int FuncW = 482, FuncH = 322;
constexpr TfrFormLayout TreeAt{"Tree1", 8, 8, 170, 200};
constexpr TfrFormLayout FuncListAt{"FuncLB", 186, 8, 288, 200};
constexpr TfrFormLayout FuncSyntaxAt{"FuncLabel", 8, 216, 466, 16};
constexpr TfrFormLayout FuncDescrAt{"DescrLabel", 8, 236, 466, 46};
constexpr TfrFormLayout FuncOkAt{"OkBtn", 320, 290, 75, 25};
constexpr TfrFormLayout FuncCancelAt{"CancelBtn", 399, 290, 75, 25};

constexpr int ArgW = 422, ArgH = 232;
constexpr TfrFormLayout ArgLabelAt[3] = {
    {"Label1", 8, 12, 90, 16}, {"Label2", 8, 40, 90, 16}, {"Label3", 8, 68, 90, 16}};
constexpr TfrFormLayout ArgEditAt[3] = {
    {"ArgEdit1", 104, 8, 310, 21}, {"ArgEdit2", 104, 36, 310, 21}, {"ArgEdit3", 104, 64, 310, 21}};
constexpr TfrFormLayout ArgSyntaxAt{"FuncLabel", 8, 100, 406, 16};
constexpr TfrFormLayout ArgDescrAt{"DescrLabel", 8, 120, 406, 70};
constexpr TfrFormLayout ArgOkAt{"OkBtn", 260, 200, 75, 25};
constexpr TfrFormLayout ArgCancelAt{"CancelBtn", 339, 200, 75, 25};

// The description's two parts: up to the first "/" the syntax, after it
// the explanation.
void SplitDescription(const AnsiString& Text, AnsiString& Syntax, AnsiString& Rest) {
    // "F(X)/Gives a/b" splits into "F(X)" and "Gives a/b", as later slashes stay in the
    // explanation. Without a slash the whole text is the syntax, because substr then runs to the
    // end.
    const size_t Slash = Text.find('/');
    Syntax = Text.substr(0, Slash);
    Rest = Slash == AnsiString::npos ? AnsiString() : Text.substr(Slash + 1, MaxDescription);
}

} // namespace

TfrFuncForm::TfrFuncForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frFuncForm");
    frSetUpDialog(this, FuncW, FuncH, "Available functions");
    Tree1 = PlaceOnForm<TTreeView>(this, TreeAt);
    FuncLB = PlaceOnForm<TListBox>(this, FuncListAt);
    FuncLabel = PlaceOnForm<TLabel>(this, FuncSyntaxAt);
    FuncLabel->GetFont()->SetStyle(TFontStyles{fsBold});
    FuncLabel->SetCaption("");
    DescrLabel = PlaceOnForm<TLabel>(this, FuncDescrAt);
    DescrLabel->SetWordWrap(true);
    DescrLabel->SetCaption("");
    OkBtn = frPlaceOkButton(this, FuncOkAt);
    CancelBtn = frPlaceCancelButton(this, FuncCancelAt);

    frShowPickerIcons(FuncLB, TfrPickerIcon::Function);
    // The tree's pictures: 0 the root of all functions, 1 a category.
    TreeImages = new TImageList(18, 16, this);
    // The order of this list fixes the image indexes used for the nodes below.
    for (TfrPickerIcon Icon : {TfrPickerIcon::Function, TfrPickerIcon::Category}) {
        TBitmap Picture;
        Picture.SetWidth(18);
        Picture.SetHeight(16);
        // The same colour is the mask in AddMasked, so whatever the icon leaves uncovered becomes
        // transparent.
        Picture.GetCanvas()->GetBrush()->SetColor(clFuchsia);
        Picture.GetCanvas()->FillRect(TRect{0, 0, 18, 16});
        frDrawPickerIcon(Picture.GetCanvas(), 0, 0, Icon);
        TreeImages->AddMasked(&Picture, clFuchsia);
    }
    Tree1->SetImages(TreeImages);
    TTreeNode* Root = Tree1->GetItems()->Add(nullptr, LoadReportString(AllFunctionsText));
    Root->SetImageIndex(0);
    TStringList Categories;
    // With no function library the tree shows just the root, and the list stays empty.
    if (TfrInstalledFunctions* F = frInstalledFunctions()) F->GetCategoryList(&Categories);
    for (Integer I = 0; I < Categories.GetCount(); ++I)
        Tree1->GetItems()->AddChild(Root, Categories.Get(I))->SetImageIndex(1);
    Root->SetExpanded(true);
    Tree1->OnChange = [this](TObject*) { ChooseNode(Tree1->GetSelected()); };
    FuncLB->OnClick = [this](TObject*) { ChooseFunction(); };
    FuncLB->OnDblClick = [this](TObject*) {
        if (FuncLB->GetItemIndex() >= 0) SetModalResult(mrOk);
    };
    Tree1->SetSelected(Root);
    // Called directly so that the list is filled at opening without relying on the change event. A
    // second call does no harm, since ChooseNode clears the list first.
    ChooseNode(Root);
    SetActiveControl(FuncLB);
}

// A node with a parent is a category and is looked up by its text; the root passes an empty
// category instead. A null node leaves the list empty.
void TfrFuncForm::ChooseNode(TTreeNode* Node) {
    FuncLB->Clear();
    if (TfrInstalledFunctions* F = frInstalledFunctions(); F && Node) {
        TStringList Names;
        F->GetFunctionList(Node->GetParent() ? Node->GetText() : AnsiString(), &Names);
        FuncLB->GetItems()->Assign(&Names);
    }
    FuncLB->SetItemIndex(FuncLB->GetCount() > 0 ? 0 : -1);
    // Needed for an empty list too, as it clears the labels of the function shown before.
    ChooseFunction();
}

void TfrFuncForm::ChooseFunction() {
    // Both stay empty when nothing is selected, which blanks the labels.
    AnsiString Syntax, Rest;
    const AnsiString Name = SelectedName();
    if (TfrInstalledFunctions* F = frInstalledFunctions(); F && !Name.empty())
        SplitDescription(F->GetFunctionDescription(Name), Syntax, Rest);
    FuncLabel->SetCaption(Syntax);
    DescrLabel->SetCaption(Rest);
}

AnsiString TfrFuncForm::SelectedName() const {
    const Integer I = FuncLB->GetItemIndex();
    return I >= 0 && I < FuncLB->GetCount() ? FuncLB->GetItems()->Get(I) : AnsiString();
}

TfrFuncArgForm::TfrFuncArgForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frFuncArgForm");
    frSetUpDialog(this, ArgW, ArgH, "Function arguments");
    for (int I = 0; I < 3; ++I) {
        ArgLabels[size_t(I)] = PlaceOnForm<TLabel>(this, ArgLabelAt[I]);
        // The "&" stands before the digit, so Alt+1 to Alt+3 move the focus to the edits.
        ArgLabels[size_t(I)]->SetCaption("Argument &" + IntToStr(I + 1));
        auto* E = PlaceOnForm<TfrComboEdit>(this, ArgEditAt[I]);
        E->SetText("");
        // The row is captured by value, because the handler runs long after the loop variable is
        // gone.
        E->SetOnButtonClick([this, I](TObject*) { EditArgument(I); });
        ArgLabels[size_t(I)]->SetFocusControl(E);
        ArgEdits[size_t(I)] = E;
    }
    ArgEdits[0]->SetButtonHint("Insert expression");
    FuncLabel = PlaceOnForm<TLabel>(this, ArgSyntaxAt);
    FuncLabel->GetFont()->SetStyle(TFontStyles{fsBold});
    DescrLabel = PlaceOnForm<TLabel>(this, ArgDescrAt);
    DescrLabel->SetWordWrap(true);
    OkBtn = frPlaceOkButton(this, ArgOkAt);
    CancelBtn = frPlaceCancelButton(this, ArgCancelAt);
    SetActiveControl(ArgEdits[0]);
}

void TfrFuncArgForm::Prepare(const AnsiString& Syntax, const AnsiString& Description,
                             const AnsiString& FuncName) {
    FuncLabel->SetCaption(Syntax);
    DescrLabel->SetCaption(Description);
    FFuncName = FuncName;
    // Counted from the commas: "F(X, Y)" has one, so rows 1 and 2 are enabled and row 3 is not. A
    // syntax without commas still opens row 1.
    const Integer Rows = frArgumentRowCount(Syntax);
    for (Integer I = 0; I < 3; ++I) {
        ArgLabels[size_t(I)]->SetEnabled(I < Rows);
        ArgEdits[size_t(I)]->SetEnabled(I < Rows);
    }
}

AnsiString TfrFuncArgForm::ComposedCall() const {
    // Reads all three edits, enabled or not; empty second and third ones are left out. Name "F"
    // with "1", "2" and "" gives "F(1, 2)", and three empty edits give "F()".
    return frFunctionCallText(FFuncName, ArgEdits[0]->GetText(), ArgEdits[1]->GetText(), ArgEdits[2]->GetText());
}

// Row is 0 to 2 and is not checked. Cancelling the builder leaves the argument as it was, while OK
// replaces its whole text.
void TfrFuncArgForm::EditArgument(Integer Row) {
    AnsiString Text;
    if (frShowExpressionBuilder(nullptr, Text)) ArgEdits[size_t(Row)]->SetText(Text);
}
