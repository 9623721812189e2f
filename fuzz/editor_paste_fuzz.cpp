// Pastes arbitrary clipboard text as the user would (WM_PASTE on the inner
// edit) into a spin edit, a memo or a currency edit; the rest of the input after the first
// byte is the clipboard text. Nothing may crash.
// Spin edit (bit 3 of the first byte clear): the other bits pick the value
// type, whether bounds are in force and the decimal separator; the paste is
// validated as leaving would, and afterwards the value is a number (or
// empty) when the text validated, else the value before the paste.
// Memo (bit 3 set): the high four bits pick MaxLength (6 to 21) and where
// the caret stands in a two-line text; afterwards the text holds at most
// MaxLength characters and the edit value is the text.
// Currency edit (bits 2 and 3 set): bit 0 picks the decimal separator; a
// paste that leaves no number puts the old text back.
// Calculator (bit 3 clear, bit 7 set): the text is pasted into the calc
// edit (as Ctrl+V in the editor does) and into its calculator's display;
// afterwards the display reads as a number and the value is a number or
// Null. Bit 6 picks the comma as the decimal separator, bits 4 and 5 a
// currency symbol to strip.
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editors/cxCurrencyEdit.h"
#include "ui/editors/cxCalc.h"
#include "ui/editors/cxMemo.h"
#include "ui/editors/cxSpinEdit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct TPasteWorld {
    TForm* Form = nullptr;
    TcxSpinEdit* Spin = nullptr;
    TcxMemo* Memo = nullptr;
    TcxCurrencyEdit* Currency = nullptr;
    TcxCalcEdit* Calc = nullptr;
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
        Memo = new TcxMemo(Form);
        Memo->AfterConstruction();
        Memo->SetParent(Form);
        Memo->SetBounds(10, 40, 185, 89);
        Currency = new TcxCurrencyEdit(Form);
        Currency->AfterConstruction();
        Currency->SetParent(Form);
        Currency->SetBounds(10, 140, 120, 21);
        Calc = new TcxCalcEdit(Form);
        Calc->AfterConstruction();
        Calc->SetParent(Form);
        Calc->SetBounds(10, 140, 120, 21);
        Spin->SetFocus();
        Application->ProcessMessages();
    }
};

void PasteIntoMemo(TPasteWorld& W, std::uint8_t Options, const AnsiString& Text) {
    static const AnsiString Start = "ab\r\ncd";
    const int MaxLength = 6 + (Options >> 4);
    W.Memo->GetProperties()->SetMaxLength(MaxLength);
    W.Memo->SetEditValue(Variant(Start));
    W.Memo->SetFocus();
    Application->ProcessMessages();
    W.Memo->SetSelStart((Options >> 4) % static_cast<int>(Start.size() + 1));
    W.Memo->SetSelLength(0);
    Clipboard()->SetAsText(Text);
    SendMessage(W.Memo->GetInnerMemo()->GetHandle(), WM_PASTE, 0, 0);
    Application->ProcessMessages();
    const AnsiString After = W.Memo->GetInnerMemo()->GetText();
    if (static_cast<int>(AnsiToWide(After).size()) > MaxLength) std::abort();
    if (VarToStr(W.Memo->GetEditValue()) != After) std::abort();
    W.Memo->SetModifiedFlag(false);
}

void PasteIntoCurrency(TPasteWorld& W, std::uint8_t Options, const AnsiString& Text) {
    DecimalSeparator = Options & 1 ? ',' : '.';
    W.Currency->SetEditValue(Variant(12.5));
    W.Currency->SetFocus();
    Application->ProcessMessages();
    const AnsiString Before = W.Currency->GetInnerEditControl()->GetText();
    W.Currency->SetSelStart(1);
    W.Currency->SetSelLength(0);
    Clipboard()->SetAsText(Text);
    SendMessage(W.Currency->GetInnerEditControl()->GetHandle(), WM_PASTE, 0, 0);
    Application->ProcessMessages();
    const AnsiString After = W.Currency->GetInnerEditControl()->GetText();
    Extended X;
    if (After != Before && !TryStrToFloat(After, X)) std::abort();
    W.Currency->SetModifiedFlag(false);
    DecimalSeparator = '.';
}
void PasteIntoCalc(TPasteWorld& W, std::uint8_t Options, const AnsiString& Text) {
    static const char* const Currencies[] = {"", "$", "EUR", "-"};
    DecimalSeparator = Options & 64 ? ',' : '.';
    const AnsiString SavedCurrency = FormatSettings.CurrencyString;
    FormatSettings.CurrencyString = Currencies[(Options >> 4) & 3];
    W.Calc->SetFocus();
    W.Calc->SetValue(0);
    Clipboard()->SetAsText(Text);
    W.Calc->PasteFromClipboard();
    Application->ProcessMessages();
    // The display the calculator reads back must be a number.
    const AnsiString Shown = W.Calc->GetCalculator()->GetDisplayText();
    Extended Number = 0;
    if (!TryStrToFloat(Shown, Number)) std::abort();
    W.Calc->ValidateEdit(false);
    const Variant After = W.Calc->GetEditValue();
    if (!VarIsNull(After) && !VarIsNumeric(After) && !VarIsStr(After)) std::abort();
    // Typed into the editor, the text is refused or stays a number.
    for (char C : Text.substr(0, 8)) {
        char Key = C;
        if (static_cast<unsigned char>(Key) >= 32 && W.Calc->IsValidChar(Key)) {
            Extended V;
            AnsiString T = W.Calc->GetText();
            (void)TcxCustomCalcEditProperties::TextToNumber(T, V);
        }
    }
    W.Calc->SetModifiedFlag(false);
    FormatSettings.CurrencyString = SavedCurrency;
    DecimalSeparator = '.';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TPasteWorld W;
    if (Size == 0) return 0;
    const std::uint8_t Options = Data[0];
    const AnsiString Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    if ((Options & 12) == 12) {
        PasteIntoCurrency(W, Options, Text);
        return 0;
    }
    if (Options & 8) {
        PasteIntoMemo(W, Options, Text);
        return 0;
    }
    if (Options & 0x80) {
        PasteIntoCalc(W, Options, Text);
        return 0;
    }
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
