// Pastes arbitrary clipboard text into a spin edit as the user would
// (WM_PASTE on its inner edit), then validates as leaving it would. The
// first byte picks the value type, whether bounds are in force and the
// decimal separator; the rest is the clipboard text. Nothing may crash,
// and afterwards the value is a number (or empty) when the text validated,
// else the value before the paste.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editors/cxSpinEdit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct TPasteWorld {
    TForm* Form = nullptr;
    TcxSpinEdit* Spin = nullptr;
    TPasteWorld() {
        setenv("KELDRO_HEADLESS", "1", 1);
        InitApplication();
        Form = new TForm(Application);
        Form->SetBounds(0, 0, 300, 200);
        Form->AfterConstruction();
        Form->Show();
        Spin = new TcxSpinEdit(Form);
        Spin->AfterConstruction();
        Spin->SetParent(Form);
        Spin->SetBounds(10, 10, 120, 21);
        Spin->SetFocus();
        Application->ProcessMessages();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TPasteWorld W;
    if (Size == 0) return 0;
    const std::uint8_t Options = Data[0];
    const AnsiString Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    TcxCustomSpinEditProperties* P = W.Spin->GetProperties();
    P->SetValueType(Options & 1 ? vtFloat : vtInt);
    P->SetMinValue(Options & 2 ? -3 : 0);
    P->SetMaxValue(Options & 2 ? 30 : 0);
    P->SetMinValue(Options & 2 ? -3 : 0);
    DecimalSeparator = Options & 4 ? ',' : '.';
    W.Spin->SetValue(Variant(2));
    W.Spin->SetFocus();
    const Variant Before = W.Spin->GetEditValue();

    Clipboard()->SetAsText(Text);
    W.Spin->SelectAll();
    SendMessage(W.Spin->GetInnerEditControl()->GetHandle(), WM_PASTE, 0, 0);
    bool Valid = false;
    try {
        Valid = W.Spin->ValidateEdit(false);
    } catch (const Exception&) {
        std::abort(); // validation without raising must not raise
    }
    const Variant After = W.Spin->GetEditValue();
    if (Valid) {
        if (!VarIsNumeric(After) && !VarIsNull(After) && !VarIsStr(After)) std::abort();
        if (VarIsStr(After)) {
            Variant V = After;
            if (!VarToStr(After).empty() && !P->IsEditValueValid(V, true)) std::abort();
        }
    } else if (!VariantsEqual(After, Before)) {
        std::abort();
    }
    // Start each input from a clean editor.
    W.Spin->SetEditValue(Variant(2));
    W.Spin->SetModifiedFlag(false);
    DecimalSeparator = '.';
    return 0;
}
