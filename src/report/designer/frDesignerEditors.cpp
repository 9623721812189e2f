// The object editors the objects' properties reach through the library's
// editor hooks (the inspector's "..." button, the objects' own editors and
// menu items): the shown window installs itself in the hooks and takes
// them back when it goes. The dialogs are reached through the entry table;
// the font is the platform's font dialog.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerPage.h"

#include "report/engine/frBandView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frSpeedButton.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"

#include <memory>

namespace {
// The window whose handlers the hooks call now.
TfrDesignerForm* HooksOwner = nullptr;

constexpr Word RestrictionBits = 0x7F;
} // namespace

TfrView* TfrDesignerForm::EditorTarget(TObject* Passed) const {
    if (auto* V = dynamic_cast<TfrView*>(Passed)) return V;
    return TopSelectedObject();
}

bool TfrDesignerForm::EditorGuard() {
    // The object editors leave an object alone whose contents may not be
    // edited, judged by the last selected object as the commands do.
    const TfrView* Top = TopSelectedObject();
    if (Top && (Top->Restrictions & frrfDontEditContents)) return false;
    if (Surface && Surface->HandleAllocated() && Page && SelectedCount > 0) Surface->DrawMarks(1);
    return true;
}

void TfrDesignerForm::EditorDone() {
    RedrawPage();
    UpdateStatus();
    InspectorRefresh();
}

std::vector<TfrView*> TfrDesignerForm::EditorTargets(TfrView* Object, Word Forbidden) const {
    std::vector<TfrView*> Targets;
    if (Page)
        for (TfrView* V : Page->Objects)
            if (V->Selected && !(V->Restrictions & Forbidden)) Targets.push_back(V);
    if (Targets.empty() && Object && !Object->Selected && !(Object->Restrictions & Forbidden))
        Targets.push_back(Object);
    return Targets;
}

void TfrDesignerForm::EditorHooksInstall() {
    auto Bind = [this](void (TfrDesignerForm::*Edit)(TfrView*)) {
        return [this, Edit](TObject* Passed) {
            if (TfrView* V = EditorTarget(Passed)) (this->*Edit)(V);
        };
    };
    frEditorHooks.Memo = Bind(&TfrDesignerForm::EditTextHook);
    frEditorHooks.Tag = Bind(&TfrDesignerForm::EditTagHook);
    frEditorHooks.Restrictions = Bind(&TfrDesignerForm::EditRestrictionsHook);
    frEditorHooks.Font = Bind(&TfrDesignerForm::EditFontHook);
    frEditorHooks.DisplayFormat = Bind(&TfrDesignerForm::EditDisplayFormatHook);
    frEditorHooks.Highlight = Bind(&TfrDesignerForm::EditHighlightHook);
    frEditorHooks.Picture = Bind(&TfrDesignerForm::EditPictureHook);
    frEditorHooks.DataField = Bind(&TfrDesignerForm::EditDataFieldHook);
    frEditorHooks.DataSource = Bind(&TfrDesignerForm::EditDataSourceHook);
    HooksOwner = this;
}

void TfrDesignerForm::EditorHooksRemove() {
    if (HooksOwner != this) return;
    frEditorHooks = TfrEditorHooks();
    HooksOwner = nullptr;
}

void TfrDesignerForm::EditTextHook(TfrView* V) {
    if (!frCallEntry(frDesignerEntries.EditText, this, V)) return;
    if (Surface && Surface->HandleAllocated() && SelectedCount > 0) Surface->DrawMarks(1);
    EditorDone();
}

void TfrDesignerForm::EditTagHook(TfrView* V) {
    if (!EditorGuard()) return;
    AnsiString Tag = V->Tag;
    if (frCallEntry(frDesignerEntries.EditTag, this, Tag)) {
        BeforeChange();
        V->Tag = Tag;
    }
    EditorDone();
}

void TfrDesignerForm::EditRestrictionsHook(TfrView* V) {
    Word Bits = Word(V->Restrictions & RestrictionBits);
    if (!frCallEntry(frDesignerEntries.EditRestrictions, this, Bits)) return;
    BeforeChange();
    for (TfrView* T : EditorTargets(V, 0))
        T->Restrictions = Word((T->Restrictions & ~RestrictionBits) | (Bits & RestrictionBits));
    if (!(V->Restrictions & frrfDontEditContents) && Surface && Surface->HandleAllocated() && SelectedCount > 0)
        Surface->DrawMarks(1);
    EditorDone();
}

void TfrDesignerForm::EditFontHook(TfrView* V) {
    auto* Memo = dynamic_cast<TfrMemoView*>(V);
    if (!Memo || !EditorGuard()) return;
    auto Dialog = std::make_unique<TFontDialog>(this);
    Dialog->GetFont()->Assign(Memo->GetFont());
    if (Dialog->Execute()) {
        TFont* Chosen = Dialog->GetFont();
        BeforeChange();
        for (TfrView* T : EditorTargets(V, frrfDontModify)) {
            auto* M = dynamic_cast<TfrMemoView*>(T);
            if (!M) continue;
            // Only what differs, so a mixed selection keeps what was not chosen.
            TFont* F = M->GetFont();
            if (F->GetName() != Chosen->GetName()) F->SetName(Chosen->GetName());
            if (F->GetSize() != Chosen->GetSize()) F->SetSize(Chosen->GetSize());
            if (F->GetColor() != Chosen->GetColor()) F->SetColor(Chosen->GetColor());
            if (F->GetStyle() != Chosen->GetStyle()) F->SetStyle(Chosen->GetStyle());
            if (F->GetCharset() != Chosen->GetCharset()) {
                F->SetCharset(Chosen->GetCharset());
                frNewObjectDefaults.Charset = Chosen->GetCharset();
            }
        }
    }
    EditorDone();
}

void TfrDesignerForm::EditDisplayFormatHook(TfrView* V) {
    // The last selected text object's format is the one shown.
    TfrView* Shown = V;
    if (Page)
        for (TfrView* O : Page->Objects)
            if (O->Selected && O->Kind == gtMemo) Shown = O;
    Integer Format = Shown->DisplayFormat;
    AnsiString Text = Shown->DisplayFormatText;
    if (!frCallEntry(frDesignerEntries.EditDisplayFormat, this, Format, Text)) return;
    BeforeChange();
    for (TfrView* T : EditorTargets(V, frrfDontModify)) {
        if (!dynamic_cast<TfrMemoView*>(T)) continue;
        T->DisplayFormat = Format;
        T->DisplayFormatText = Text;
    }
    EditorDone();
}

void TfrDesignerForm::EditHighlightHook(TfrView*) {
    // What the highlight button does.
    if (HlB1) frCallEntry(frDesignerEntries.FormatCommand, this, HlB1->GetTag());
    RedrawPage();
}

void TfrDesignerForm::EditPictureHook(TfrView* V) {
    if (!dynamic_cast<TfrPictureView*>(V) || !EditorGuard()) return;
    frCallEntry(frDesignerEntries.EditPicture, this, V);
    EditorDone();
}

void TfrDesignerForm::EditDataFieldHook(TfrView* V) {
    if (!EditorGuard()) return;
    const AnsiString Field = InsertDBField();
    if (!Field.empty()) {
        BeforeChange();
        V->SetPropValue("DataField", Field);
    }
    EditorDone();
}

void TfrDesignerForm::EditDataSourceHook(TfrView* V) {
    // The band's type chooses the dialog: data, cross data or group.
    if (!dynamic_cast<TfrBandView*>(V) || !EditorGuard()) return;
    frCallEntry(frDesignerEntries.EditBand, this, V);
    EditorDone();
}
