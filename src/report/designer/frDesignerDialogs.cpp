/*
 * Fills the designer's table of entry points with the working dialogs and tools. Some entries are
 * set here as functions or small lambdas; the frRegister calls leave the rest to the dialogs' own
 * units. The DB fields window is shared state: the designer keeps the pointer to it,
 * CreateFieldsWindow gives it the handlers that clear that pointer, and the entries for refreshing
 * and dragging look the window up again at each call.
 */
#include "report/designer/frDesignerDialogs.h"

#include "report/designer/frAboutForm.h"
#include "report/designer/frAttrEditorForm.h"
#include "report/designer/frBandEditorForm.h"
#include "report/designer/frColorSelector.h"
#include "report/designer/frDesOptionsForm.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDocOptForm.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerFormat.h"
#include "report/designer/frDictForm.h"
#include "report/designer/frEditorForm.h"
#include "report/designer/frExprForm.h"
#include "report/designer/frFieldsForm.h"
#include "report/designer/frFmtForm.h"
#include "report/designer/frGEditorForm.h"
#include "report/designer/frHilightForm.h"
#include "report/designer/frInsFieldsForm.h"
#include "report/designer/frInsertFieldsForm.h"
#include "report/designer/frPgoptForm.h"
#include "report/designer/frTemplForm.h"

#include "report/engine/frPage.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"

namespace {

// A picker closing gives the focus back to the designer when it shows.
void RefocusDesigner(TfrDesignerForm* Designer) {
    // In the VCL, SetFocus raises an exception on a window that is hidden or disabled, so both
    // tests come first.
    if (Designer && Designer->GetVisible() && Designer->CanFocus()) Designer->SetFocus();
}

// Finish is called whether or not the form was confirmed, and before the guard frees it. Field is
// written after OK alone, so a cancelled dialog leaves the caller's text as it was. The guard also
// frees the form when an exception passes through.
bool InsertField(TfrDesignerForm* Designer, AnsiString& Field) {
    auto* Form = new TfrFieldsForm(nullptr, frCurrentDictionary());
    ScopeGuard Free([Form] { Form->Free(); });
    const bool Ok = ShowDialogForm(Form) == mrOk;
    const AnsiString Text = Form->Finish();
    RefocusDesigner(Designer);
    if (!Ok) return false;
    Field = Text;
    return true;
}

// The designer's text editor of the current kind shows the object.
bool EditText(TfrDesignerForm* Designer, TfrView* View) {
    if (!Designer || !View) return false;
    // An editor that was not created, or a window of another type, casts to null and answers
    // false, just as a cancelled edit does.
    auto* Editor = dynamic_cast<TfrObjEditorForm*>(Designer->SyntaxHighlight ? Designer->HighlightEditor
                                                                                : Designer->PlainEditor);
    return Editor && Editor->ShowEditor(View) == mrOk;
}

// The designer's DB fields window: its hiding lets the designer forget it,
// its closing frees it, and its rolling re-arranges the tool windows.
TForm* CreateFieldsWindow(TfrDesignerForm* Designer) {
    auto* W = new TfrInsFieldsForm(Designer);
    W->OnRollChanged = [Designer] { Designer->ArrangeToolWindows(); };
    // The pointer is cleared only while it still names this window, so another window put in its
    // place is not forgotten. A designer that is being destroyed does not get the focus.
    W->OnHide = [Designer, W](TObject*) {
        if (Designer->FieldsWindow == W) Designer->FieldsWindow = nullptr;
        if (!Designer->Destroying) RefocusDesigner(Designer);
    };
    W->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
    return W;
}

// Answers null without a designer, without a window or with a window of another type; the callers
// below then have nothing to refresh and no field to give.
TfrInsFieldsForm* FieldsWindowOf(TfrDesignerForm* Designer) {
    return Designer ? dynamic_cast<TfrInsFieldsForm*>(Designer->FieldsWindow) : nullptr;
}

} // namespace

void frRegisterDesignerDialogs() {
    frDesignerEntries.InsertField = &InsertField;
    frDesignerEntries.ExpressionBuilder = [](TfrDesignerForm* Designer, AnsiString& Expression) {
        return frShowExpressionBuilder(Designer, Expression);
    };
    frDesignerEntries.CreateTextEditor = [](TfrDesignerForm* Designer, bool Highlighting) -> TForm* {
        if (Highlighting) return new TfrEditorForm(Designer);
        return new TfrEditorForm1(Designer);
    };
    frDesignerEntries.EditText = &EditText;
    frDesignerEntries.PageScript = [](TfrDesignerForm* Designer) {
        if (Designer && Designer->Page) Designer->Page->ShowScriptEditor();
    };
    frRegisterBandDialogs();
    frRegisterAttrDialogs();
    frRegisterFormatEditor();
    frRegisterColorSelector();
    frRegisterPictureEditor();
    frRegisterPageOptions();
    frRegisterReportOptions();
    frRegisterDesignerOptions();
    frRegisterTemplateDialogs();
    frRegisterAboutBox();
    frDesignerEntries.SelectionChanged = &frToolBarsFollow;
    frDesignerEntries.ColorGlyph = [](TfrDesignerForm* Designer, Integer Tag, Integer Color) {
        frSetColorGlyph(Designer, frColorButton(Designer, Tag), Color);
    };
    frDesignerEntries.FormatCommand = &frRunFormatTool;
    frDesignerEntries.DataDictionary = [](TfrDesignerForm* Designer) {
        return frShowDictionary(Designer, Designer ? Designer->Report() : nullptr);
    };
    frDesignerEntries.InsertFieldsTool = &frRunInsertFieldsTool;
    frDesignerEntries.CreateFieldsWindow = &CreateFieldsWindow;
    frDesignerEntries.RefreshFieldsWindow = [](TfrDesignerForm* Designer) {
        if (TfrInsFieldsForm* W = FieldsWindowOf(Designer)) W->Refresh();
    };
    frDesignerEntries.DraggedField = [](TfrDesignerForm* Designer, AnsiString& Field) {
        TfrInsFieldsForm* W = FieldsWindowOf(Designer);
        Field = W ? W->FieldText() : AnsiString();
        // Field has been overwritten by now in either case, with an empty text when there is no
        // window. True needs both a window and a field chosen in it.
        return W != nullptr && !Field.empty();
    };
}
