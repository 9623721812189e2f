// The editors demo's form: a text editor that completes from its lookup
// items and a mask editor with a date mask. The demo program shows it; the
// real-display test builds the same form and types into both editors.
#pragma once

#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEdit.h"

class TEditorsDemoForm : public TForm {
    K_CLASS(TEditorsDemoForm, TForm)
public:
    // Day, month and year places, the literals kept in the value.
    static constexpr const char* DateMask = "!99/99/0000;1;_";
    static TRect TextEditRect() { return Bounds(10, 10, 200, 21); }
    static TRect DateEditRect() { return Bounds(10, 45, 200, 21); }

    explicit TEditorsDemoForm(TComponent* AOwner = nullptr) : TForm(AOwner) {
        SetCaption("Keldro editors");
        SetBorderStyle(bsSingle);
        SetBounds(60, 40, 240, 120);
        SetClientWidth(220);
        SetClientHeight(80);
        SetColor(clBtnFace);
        TextEdit = new TcxTextEdit(this);
        TextEdit->AfterConstruction();
        TextEdit->SetParent(this);
        TextEdit->SetBoundsRect(TextEditRect());
        for (const char* Item : {"Apple", "banana", "cherry"})
            TextEdit->GetProperties()->GetLookupItems()->Add(Item);
        DateEdit = new TcxMaskEdit(this);
        DateEdit->AfterConstruction();
        DateEdit->SetParent(this);
        DateEdit->SetBoundsRect(DateEditRect());
        DateEdit->GetMaskProperties()->SetEditMask(DateMask);
    }

    TcxTextEdit* TextEdit = nullptr;
    TcxMaskEdit* DateEdit = nullptr;
};
