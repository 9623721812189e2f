// TfrProgressForm: the window shown while a report is built, printed or
// exported. Show posts itself the message 1025 and runs modally; the
// message starts the work (the start action) inside the modal loop, which
// the work keeps turning at every progress step (TfrReport::ReportProgress).
// Cancel sets the report's StopRequested and ends the window with Cancel;
// the work ends it with OK or Cancel when it is done.
//
// Layout (client 278 x 106): Label1, the first line, centred, 237 wide at
// 20, 26; Label2, the second line, centred, at 20, 42; Button1 "Cancel",
// 75 x 25 at 100, 68 (answers Escape).
#pragma once

#include "report/engine/Forward.h"

#include "platform/vcl/Forms.h"

#include <functional>

class TButton;
class TLabel;
class TfrReport;

constexpr UINT frStartActionMessage = 1025; // WM_USER + 1

class TfrProgressForm : public TForm {
    K_CLASS(TfrProgressForm, TForm)
public:
    explicit TfrProgressForm(TComponent* AOwner = nullptr);

    using TForm::Show;
    // Shows the window modally for the work on AReport; the modal result.
    Integer Show(TfrReport* AReport);
    void Localize();
    void WndProc(TMessage& Message) override;
    void Button1Click(TObject* Sender);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TButton* Button1 = nullptr;
    TfrReport* FReport = nullptr;
    // The first line's prefix: "Performing 1st pass:", "Processing page:" ...
    AnsiString FirstCaption;
    // The work, run inside the modal loop; it ends the window by setting
    // its modal result. The build (PrepareReport), the print and the
    // export set it before Show.
    std::function<void(TfrProgressForm* Form)> OnBeforeModal;
};

// The one progress window of the library, made at its first use; freed
// with the library globals.
TfrProgressForm* frProgressForm();
// The window when it was made, else null.
TfrProgressForm* frProgressWindowIfMade();
void frFreeProgressForm();
