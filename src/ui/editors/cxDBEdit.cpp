/*
 * Publishes the properties of the data-bound editors and lets other code reach their field links.
 * The Published functions leave the common properties to shared helpers and add DataBinding
 * through typed accessors. A window message enters an editor's WndProc, which first offers it to
 * AnswerDataLinkQuery; only a message that this function declines goes on to the plain editor's
 * handler. No state is kept here: field name, data source and link belong to the binding that the
 * editor's CreateDataBinding makes.
 */
#include "ui/editors/cxDBEdit.h"

#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Messages.h"
#include "ui/editors/cxEditFieldDataLink.h"
#include "ui/editors/cxEditPublished.h"

// The return value says whether the message was consumed, not whether a link was found. An editor
// without a data-aware binding answers 0 and still returns True, so the plain handler does not see
// the query in either case.
bool AnswerDataLinkQuery(TcxCustomEdit* AEdit, TMessage& Message) {
    if (Message.Msg != CM_GETDATALINK) return false;
    auto* B = dynamic_cast<TcxDBEditDataBinding*>(AEdit->TcxCustomEdit::GetDataBinding());
    // The result carries a bare address, so the link is converted to TDataLink first. The receiver
    // has to read it back as that same base class, or the address may not fit the type.
    Message.Result = B ? reinterpret_cast<LRESULT>(static_cast<TDataLink*>(B->GetDataLink())) : 0;
    return true;
}

// --- text edit

void TcxDBTextEdit::Published(TPublisher& P) {
    // The lambda adds what is particular to this editor; the rest of the list comes from
    // PublishEditor.
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("DataBinding", &TcxDBTextEdit::GetDataBinding, &TcxDBTextEdit::SetDataBinding);
        Q.Prop("Properties", &TcxDBTextEdit::GetTextProperties, &TcxDBTextEdit::SetTextProperties);
    });
}

// The cast is checked, unlike the static_cast in the track bar or combo box. The base call must
// stay qualified: this method hides the base one of the same name, and an unqualified call would
// recurse.
TcxDBTextEditDataBinding* TcxDBTextEdit::GetDataBinding() const {
    return As<TcxDBTextEditDataBinding>(TcxCustomEdit::GetDataBinding());
}

// Value is only read as the source of a copy. The editor keeps its own binding object, and the
// copy ends by reloading the editor from the newly named field.
void TcxDBTextEdit::SetDataBinding(TcxDBTextEditDataBinding* Value) {
    GetDataBinding()->Assign(Value);
}

void TcxDBTextEdit::WndProc(TMessage& Message) {
    if (!AnswerDataLinkQuery(this, Message)) TcxCustomTextEdit::WndProc(Message);
}

// --- track bar

void TcxDBTrackBar::Published(TPublisher& P) {
    // The track bar is made with AutoSize off.
    PublishEditControl(P, epAlign | epAutoSize | epFontAndHint | epDrag | epEditing | epMouseEnterLeave,
                       false);
    P.Prop("DataBinding", &TcxDBTrackBar::GetDataBinding, &TcxDBTrackBar::SetDataBinding);
    P.Prop("Properties", &TcxDBTrackBar::GetTrackBarProperties, &TcxDBTrackBar::SetTrackBarProperties);
}

void TcxDBTrackBar::WndProc(TMessage& Message) {
    if (!AnswerDataLinkQuery(this, Message)) TcxCustomTrackBar::WndProc(Message);
}

// --- label

void TcxDBLabel::Published(TPublisher& P) {
    // The label leaves out epEditing, which the track bar, memo and image include.
    PublishEditControl(P,
                       epAlign | epAutoSize | epIme | epFontAndHint | epClick | epDrag | epMouseEnterLeave);
    P.Prop("DataBinding", &TcxDBLabel::GetDataBinding, &TcxDBLabel::SetDataBinding);
    P.Prop("Properties", &TcxDBLabel::GetLabelProperties, &TcxDBLabel::SetLabelProperties);
}

void TcxDBLabel::WndProc(TMessage& Message) {
    if (!AnswerDataLinkQuery(this, Message)) TcxCustomLabel::WndProc(Message);
}

// --- combo box

void TcxDBComboBox::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("DataBinding", &TcxDBComboBox::GetDataBinding, &TcxDBComboBox::SetDataBinding);
        Q.Prop("Properties", &TcxDBComboBox::GetComboBoxProperties, &TcxDBComboBox::SetComboBoxProperties);
    });
}

void TcxDBComboBox::WndProc(TMessage& Message) {
    if (!AnswerDataLinkQuery(this, Message)) TcxCustomComboBox::WndProc(Message);
}

// --- check box

void TcxDBCheckBox::Published(TPublisher& P) {
    // Only DataBinding is added by hand here; the other editors also list Properties.
    PublishCheckBoxControl(P);
    P.Prop("DataBinding", &TcxDBCheckBox::GetDataBinding, &TcxDBCheckBox::SetDataBinding);
}

void TcxDBCheckBox::WndProc(TMessage& Message) {
    if (!AnswerDataLinkQuery(this, Message)) TcxCustomCheckBox::WndProc(Message);
}

// --- spin edit

void TcxDBSpinEdit::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("DataBinding", &TcxDBSpinEdit::GetDataBinding, &TcxDBSpinEdit::SetDataBinding);
        // The field holds the value: no Value of its own in the form.
        Q.Prop("Properties", &TcxCustomSpinEdit::GetSpinEditProperties,
               &TcxCustomSpinEdit::SetSpinEditProperties);
    });
}

void TcxDBSpinEdit::WndProc(TMessage& Message) {
    if (!AnswerDataLinkQuery(this, Message)) TcxCustomSpinEdit::WndProc(Message);
}

// --- memo

void TcxDBMemo::Published(TPublisher& P) {
    PublishEditControl(P, epAlign | epIme | epFontAndHint | epClick | epDblClick | epContextPopup | epDrag |
                              epEditing | epMouseEnterLeave);
    P.Prop("DataBinding", &TcxDBMemo::GetDataBinding, &TcxDBMemo::SetDataBinding);
    P.Prop("Properties", &TcxDBMemo::GetMemoProperties, &TcxDBMemo::SetMemoProperties);
}

// Checked in the same way as the text edit's getter, so SetDataBinding also fails on a wrong class
// before it copies anything.
TcxDBTextEditDataBinding* TcxDBMemo::GetDataBinding() const {
    return As<TcxDBTextEditDataBinding>(TcxCustomEdit::GetDataBinding());
}

void TcxDBMemo::WndProc(TMessage& Message) {
    if (!AnswerDataLinkQuery(this, Message)) TcxCustomMemo::WndProc(Message);
}

// --- date edit

void TcxDBDateEdit::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("DataBinding", &TcxDBDateEdit::GetDataBinding, &TcxDBDateEdit::SetDataBinding);
        // The field holds the value: no Date or EditValue of its own in the form.
        Q.Prop("Properties", &TcxDBDateEdit::GetDateEditProperties, &TcxDBDateEdit::SetDateEditProperties);
    });
}

void TcxDBDateEdit::WndProc(TMessage& Message) {
    if (!AnswerDataLinkQuery(this, Message)) TcxCustomDateEdit::WndProc(Message);
}

// --- image

void TcxDBImage::Published(TPublisher& P) {
    // The closing False is the same argument that the track bar passes for a control made with
    // AutoSize off.
    PublishEditControl(P,
                       epAlign | epAutoSize | epFontAndHint | epClick | epDblClick | epContextPopup | epDrag |
                           epEditing | epMouseEnterLeave,
                       false);
    P.Prop("DataBinding", &TcxDBImage::GetDataBinding, &TcxDBImage::SetDataBinding);
    P.Prop("Properties", &TcxDBImage::GetImageProperties, &TcxDBImage::SetImageProperties);
}

void TcxDBImage::WndProc(TMessage& Message) {
    if (!AnswerDataLinkQuery(this, Message)) TcxCustomImage::WndProc(Message);
}
