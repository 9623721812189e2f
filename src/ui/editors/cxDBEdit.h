// The data-bound editors: each is its plain editor with the data-aware
// binding in place of its own, published as DataBinding (DataSource and
// DataField). Assigning a DataBinding copies its settings into the editor's
// own binding; the get-data-link message answers the binding's field link.
#pragma once

#include "ui/editframework/cxTextEdit.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDateEdit.h"
#include "ui/editors/cxDBEditDataBinding.h"
#include "ui/editors/cxImage.h"
#include "ui/editors/cxLabel.h"
#include "ui/editors/cxMemo.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTrackBar.h"

// A text edit whose value comes from a field. With no field available it shows an empty text, or
// its own name while the form is designed, because it uses the text-shaped binding.
class TcxDBTextEdit : public TcxCustomTextEdit {
    K_CLASS(TcxDBTextEdit, TcxCustomTextEdit)
public:
    explicit TcxDBTextEdit(TComponent* AOwner = nullptr) : TcxCustomTextEdit(AOwner) {}
    static void Published(TPublisher& P);
    // The new binding looks up the editor's inner control in its constructor. The inner control
    // has to exist by then, or the data link is attached to the editor itself.
    TcxEditDataBinding* CreateDataBinding() override { return new TcxDBTextEditDataBinding(this); }
    // Raises the invalid-cast error for a binding of another class.
    TcxDBTextEditDataBinding* GetDataBinding() const;
    // Goes through the checked getter, so a binding of another class raises before anything is
    // copied.
    void SetDataBinding(TcxDBTextEditDataBinding* Value);
    // The cast is unchecked: it holds only while the editor's properties object really is a
    // TcxTextEditProperties. The qualified call names the base getter explicitly.
    TcxTextEditProperties* GetTextProperties() const {
        return static_cast<TcxTextEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetTextProperties(TcxTextEditProperties* Value) { SetProperties(Value); }

protected:
    void WndProc(TMessage& Message) override;
};

// A track bar bound to a field. It uses the general binding, so losing the field sets its edit
// value to Null instead of showing a text.
class TcxDBTrackBar : public TcxCustomTrackBar {
    K_CLASS(TcxDBTrackBar, TcxCustomTrackBar)
public:
    explicit TcxDBTrackBar(TComponent* AOwner = nullptr) : TcxCustomTrackBar(AOwner) {}
    static void Published(TPublisher& P);
    TcxEditDataBinding* CreateDataBinding() override { return new TcxDBEditDataBinding(this); }
    // The unchecked cast relies on CreateDataBinding above, which makes exactly this class. Change
    // the two together.
    TcxDBEditDataBinding* GetDataBinding() const {
        return static_cast<TcxDBEditDataBinding*>(TcxCustomEdit::GetDataBinding());
    }
    // Copies field name and data source into the existing binding and reloads; the pointer itself
    // is not kept.
    void SetDataBinding(TcxDBEditDataBinding* Value) { GetDataBinding()->Assign(Value); }
    TcxTrackBarProperties* GetTrackBarProperties() {
        return static_cast<TcxTrackBarProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetTrackBarProperties(TcxTrackBarProperties* Value) { SetProperties(Value); }

protected:
    void WndProc(TMessage& Message) override;
};

// A label that shows a field. Although it is a text control, it takes the general binding, so its
// own name is not put in by the binding when it is unbound in the designer.
class TcxDBLabel : public TcxCustomLabel {
    K_CLASS(TcxDBLabel, TcxCustomLabel)
public:
    explicit TcxDBLabel(TComponent* AOwner = nullptr) : TcxCustomLabel(AOwner) {}
    static void Published(TPublisher& P);
    // Switching this to the text-shaped binding would change what the label shows without a field,
    // from a Null value to an empty text or the control's name.
    TcxEditDataBinding* CreateDataBinding() override { return new TcxDBEditDataBinding(this); }
    TcxDBEditDataBinding* GetDataBinding() const {
        return static_cast<TcxDBEditDataBinding*>(TcxCustomEdit::GetDataBinding());
    }
    void SetDataBinding(TcxDBEditDataBinding* Value) { GetDataBinding()->Assign(Value); }
    TcxLabelProperties* GetLabelProperties() {
        return static_cast<TcxLabelProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetLabelProperties(TcxLabelProperties* Value) { SetProperties(Value); }

protected:
    void WndProc(TMessage& Message) override;
};

// A combo box bound to a field, with the text-shaped binding of the text edit and memo.
class TcxDBComboBox : public TcxCustomComboBox {
    K_CLASS(TcxDBComboBox, TcxCustomComboBox)
public:
    explicit TcxDBComboBox(TComponent* AOwner = nullptr) : TcxCustomComboBox(AOwner) {}
    static void Published(TPublisher& P);
    TcxEditDataBinding* CreateDataBinding() override { return new TcxDBTextEditDataBinding(this); }
    // Typed as the text-shaped binding to match CreateDataBinding. Unlike the text edit's getter,
    // it does not check the class.
    TcxDBTextEditDataBinding* GetDataBinding() const {
        return static_cast<TcxDBTextEditDataBinding*>(TcxCustomEdit::GetDataBinding());
    }
    // Takes only the text-shaped binding class as its source, though the copy itself would accept
    // any TcxDBEditDataBinding.
    void SetDataBinding(TcxDBTextEditDataBinding* Value) { GetDataBinding()->Assign(Value); }
    TcxComboBoxProperties* GetComboBoxProperties() const {
        return static_cast<TcxComboBoxProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetComboBoxProperties(TcxComboBoxProperties* Value) { SetProperties(Value); }

protected:
    void WndProc(TMessage& Message) override;
};

// A check box bound to a field. Without one its edit value is Null, so the unbound state is a Null
// value and not an explicit False.
class TcxDBCheckBox : public TcxCustomCheckBox {
    K_CLASS(TcxDBCheckBox, TcxCustomCheckBox)
public:
    explicit TcxDBCheckBox(TComponent* AOwner = nullptr) : TcxCustomCheckBox(AOwner) {}
    static void Published(TPublisher& P);
    // The general binding suits a value that is not a text: it passes the field's value on as a
    // Variant unless the properties ask for text.
    TcxEditDataBinding* CreateDataBinding() override { return new TcxDBEditDataBinding(this); }
    TcxDBEditDataBinding* GetDataBinding() const {
        return static_cast<TcxDBEditDataBinding*>(TcxCustomEdit::GetDataBinding());
    }
    void SetDataBinding(TcxDBEditDataBinding* Value) { GetDataBinding()->Assign(Value); }

protected:
    void WndProc(TMessage& Message) override;
};

// A spin edit bound to a field. It adds no typed properties accessors; publishing uses the ones
// inherited from TcxCustomSpinEdit.
class TcxDBSpinEdit : public TcxCustomSpinEdit {
    K_CLASS(TcxDBSpinEdit, TcxCustomSpinEdit)
public:
    explicit TcxDBSpinEdit(TComponent* AOwner = nullptr) : TcxCustomSpinEdit(AOwner) {}
    static void Published(TPublisher& P);
    // The binding is made for this one editor and keeps a link of its own, so two editors on the
    // same field still have separate links.
    TcxEditDataBinding* CreateDataBinding() override { return new TcxDBEditDataBinding(this); }
    TcxDBEditDataBinding* GetDataBinding() const {
        return static_cast<TcxDBEditDataBinding*>(TcxCustomEdit::GetDataBinding());
    }
    void SetDataBinding(TcxDBEditDataBinding* Value) { GetDataBinding()->Assign(Value); }

protected:
    void WndProc(TMessage& Message) override;
};

// A memo bound to a field. For a blob field whose value is wanted as text, the binding loads the
// whole string when the memo is not being edited, not the field's display text.
class TcxDBMemo : public TcxCustomMemo {
    K_CLASS(TcxDBMemo, TcxCustomMemo)
public:
    explicit TcxDBMemo(TComponent* AOwner = nullptr) : TcxCustomMemo(AOwner) {}
    static void Published(TPublisher& P);
    // Must make a TcxDBTextEditDataBinding: the checked getter below raises for anything else.
    TcxEditDataBinding* CreateDataBinding() override { return new TcxDBTextEditDataBinding(this); }
    // Raises the invalid-cast error for a binding of another class.
    TcxDBTextEditDataBinding* GetDataBinding() const;
    void SetDataBinding(TcxDBTextEditDataBinding* Value) { GetDataBinding()->Assign(Value); }

protected:
    void WndProc(TMessage& Message) override;
};

// A date edit bound to a field. Its value passes through the general binding, where an empty
// string written to a field that is not a string field becomes Null.
class TcxDBDateEdit : public TcxCustomDateEdit {
    K_CLASS(TcxDBDateEdit, TcxCustomDateEdit)
public:
    explicit TcxDBDateEdit(TComponent* AOwner = nullptr) : TcxCustomDateEdit(AOwner) {}
    static void Published(TPublisher& P);
    TcxEditDataBinding* CreateDataBinding() override { return new TcxDBEditDataBinding(this); }
    TcxDBEditDataBinding* GetDataBinding() const {
        return static_cast<TcxDBEditDataBinding*>(TcxCustomEdit::GetDataBinding());
    }
    void SetDataBinding(TcxDBEditDataBinding* Value) { GetDataBinding()->Assign(Value); }
    // Unchecked like the other properties getters here, so the properties object must be a
    // TcxDateEditProperties.
    TcxDateEditProperties* GetDateEditProperties() const {
        return static_cast<TcxDateEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetDateEditProperties(TcxDateEditProperties* Value) { SetProperties(Value); }

protected:
    void WndProc(TMessage& Message) override;
};

// An image bound to a field. The binding hands it the field's content as a Variant, and Null when
// the field is null or not available, unless the properties ask for text.
class TcxDBImage : public TcxCustomImage {
    K_CLASS(TcxDBImage, TcxCustomImage)
public:
    explicit TcxDBImage(TComponent* AOwner = nullptr) : TcxCustomImage(AOwner) {}
    static void Published(TPublisher& P);
    TcxEditDataBinding* CreateDataBinding() override { return new TcxDBEditDataBinding(this); }
    TcxDBEditDataBinding* GetDataBinding() const {
        return static_cast<TcxDBEditDataBinding*>(TcxCustomEdit::GetDataBinding());
    }
    void SetDataBinding(TcxDBEditDataBinding* Value) { GetDataBinding()->Assign(Value); }
    TcxImageProperties* GetImageProperties() const {
        return static_cast<TcxImageProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetImageProperties(TcxImageProperties* Value) { SetProperties(Value); }

protected:
    // Answers the get-data-link query before the plain image sees the message.
    void WndProc(TMessage& Message) override;
};

// The answer to the get-data-link message for any data-bound editor.
bool AnswerDataLinkQuery(TcxCustomEdit* AEdit, TMessage& Message);
