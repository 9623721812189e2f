// Types arbitrary text into a time editor as a paste would, and gives the
// same text to it as a stored value; the first byte picks the hour form
// (bit 0), the time format (bits 1 and 2, 3 taken as 0) and ShowDate (bit 3).
// Nothing may crash; validation without raising must not raise; the time
// read back always lies within the day, and the text shown for a stored
// value is never an invented time: unreadable values show as an empty value.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editors/cxTimeEdit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct TTimeWorld {
    TForm* Form = nullptr;
    TcxTimeEdit* Edit = nullptr;
    TTimeWorld() {
        setenv("KELDRO_HEADLESS", "1", 1);
        InitApplication();
        Form = new TForm(Application);
        Form->SetBounds(0, 0, 300, 200);
        Form->AfterConstruction();
        Form->Show();
        Edit = new TcxTimeEdit(Form);
        Edit->AfterConstruction();
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 21);
        Application->ProcessMessages();
    }
};

void CheckTime(TcxTimeEdit* Edit) {
    const double T = Edit->GetTime();
    if (!std::isfinite(T) || T < 0 || T >= 1) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TTimeWorld W;
    if (Size == 0) return 0;
    const std::uint8_t Options = Data[0];
    const AnsiString Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    TcxCustomTimeEditProperties* P = W.Edit->GetProperties();
    P->SetUse24HourFormat(Options & 1);
    P->SetTimeFormat(static_cast<TcxTimeEditTimeFormat>(((Options >> 1) & 3) % 3));
    P->SetShowDate(Options & 8);

    // A stored text: shown or left empty, never raising.
    W.Form->SetFocus();
    Application->ProcessMessages();
    W.Edit->SetEditValue(Variant(Text));
    CheckTime(W.Edit);
    Variant Shown;
    P->PrepareDisplayValue(Variant(Text), Shown, false);
    Variant Copy(Text);
    if (!P->IsDisplayValueValid(Copy, false) && !VarToStr(Shown).empty()) {
        // A text that does not read as a time must not show as one.
        TDateTime D = 0;
        if (!TryStrToDateTime(Text, D)) std::abort();
    }

    // Pasted into the focused editor and validated as leaving would.
    W.Edit->SetTime(0.5);
    W.Edit->SetFocus();
    Application->ProcessMessages();
    Clipboard()->SetAsText(Text);
    W.Edit->SelectAll();
    SendMessage(W.Edit->GetInnerEditControl()->GetHandle(), WM_PASTE, 0, 0);
    try {
        W.Edit->ValidateEdit(false);
    } catch (const Exception&) {
        std::abort();
    }
    CheckTime(W.Edit);
    Word Key = VK_UP;
    W.Edit->DoEditKeyDown(Key, TShiftState());
    CheckTime(W.Edit);
    return 0;
}
