// The small attribute dialogs of report objects: "Object's restrictions"
// (seven check boxes, one per restriction bit) and "Object tag" (the tag
// text, with the expression builder behind its button).
//
// Layouts:
//   Restrictions (client 226 x 215): CB1..CB7 at 16, 12 + 22 x row, 194 x 17;
//     OK and Cancel at y 182.
//   Tag (client 330 x 98): group "Tag" 8, 8, 314 x 50 with Edit1; OK and
//     Cancel at y 66.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <array>

class TButton;
class TCheckBox;
class TGroupBox;
class TfrComboEdit;

constexpr Integer frRestrictionCount = 7;
// The bits in box order: 1 memo, 2 script, 4 contents, 8 modify, 16 size,
// 32 move, 64 delete.
extern const std::array<const char*, frRestrictionCount> frRestrictionTexts;

class TfrRestrictionsForm : public TForm {
    K_CLASS(TfrRestrictionsForm, TForm)
public:
    explicit TfrRestrictionsForm(TComponent* AOwner = nullptr);
    void Show(Word Bits);
    Word Bits() const;

    std::array<TCheckBox*, frRestrictionCount> Boxes{};
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

class TfrAttrEditorForm : public TForm {
    K_CLASS(TfrAttrEditorForm, TForm)
public:
    explicit TfrAttrEditorForm(TComponent* AOwner = nullptr);

    TGroupBox* GroupBox1 = nullptr;
    TfrComboEdit* Edit1 = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

// Three dots on the button of a combo edit that opens a picker.
void frSetPickerGlyph(TfrComboEdit* Edit);

// The designer's entries for the tag and restriction dialogs.
void frRegisterAttrDialogs();
