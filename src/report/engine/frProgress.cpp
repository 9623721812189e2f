/*
 * Shows a modal window while a report job runs inside its message loop. Show posts a start message
 * and enters the loop, which delivers it to WndProc, and that calls OnBeforeModal to do the work.
 * ReportProgress updates the first line and pumps messages, so a click on Cancel can set the
 * report's StopRequested. One window, made on first use, serves until frFreeProgressForm deletes
 * it.
 */
#include "report/engine/frProgress.h"

#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Conversions.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

namespace {

constexpr Integer CancelText = 55001, FromText = 55199;

// Client area and controls, in the window's pixels.
constexpr int ClientW = 278, ClientH = 106;
constexpr TfrFormLayout FirstLine{"Label1", 20, 26, 237, 13};
constexpr TfrFormLayout SecondLine{"Label2", 20, 42, 237, 13};
constexpr TfrFormLayout CancelButton{"Button1", 100, 68, 75, 25};

TfrProgressForm* Instance = nullptr;

} // namespace

TfrProgressForm::TfrProgressForm(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    for (const TfrFormLayout* L : {&FirstLine, &SecondLine}) {
        TLabel* Label = PlaceOnForm<TLabel>(this, *L);
        // Keeps the full width of 237, without which centring would have no effect.
        Label->SetAutoSize(false);
        Label->SetAlignment(taCenter);
        (L == &FirstLine ? Label1 : Label2) = Label;
    }
    Button1 = PlaceOnForm<TButton>(this, CancelButton);
    Button1->SetCancel(true);
    Button1->SetModalResult(mrCancel);
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Localize();
}

void TfrProgressForm::Localize() {
    Button1->SetCaption(LoadReportString(CancelText));
}

Integer TfrProgressForm::Show(TfrReport* AReport) {
    Localize();
    FReport = AReport;
    Label2->SetCaption("");
    SetModalResult(mrNone);
    // Posted, not sent, so the work starts only once ShowModal is handling messages.
    PostMessageA(GetHandle(), frStartActionMessage, 0, 0);
    return ShowModal();
}

void TfrProgressForm::WndProc(TMessage& Message) {
    if (Message.Msg == frStartActionMessage) {
        if (OnBeforeModal) OnBeforeModal(this);
        return;
    }
    TForm::WndProc(Message);
}

void TfrProgressForm::Button1Click(TObject*) {
    // Only raises a flag; the running job has to notice it and stop.
    if (FReport) FReport->StopRequested = true;
    SetModalResult(mrCancel);
}

TfrProgressForm* frProgressForm() {
    if (!Instance) Instance = new TfrProgressForm(nullptr);
    return Instance;
}

TfrProgressForm* frProgressWindowIfMade() {
    return Instance;
}

void frFreeProgressForm() {
    try {
        delete Instance;
    } catch (...) {
        // Shut-down goes on whatever the window raises while it closes.
    }
    Instance = nullptr;
}

void TfrReport::ReportProgress(Integer N) {
    // A handler replaces the window altogether, whatever ShowProgress says.
    if (OnProgress) {
        OnProgress(N);
        return;
    }
    if (!ShowProgress) return;
    TfrProgressForm* Form = frProgressForm();
    AnsiString Line = Form->FirstCaption + " " + IntToStr(N);
    // The total is added only in the final pass of a two-pass report or during an export.
    if ((FinalPass && SavedTwoPass) || ExportingPages)
        Line += " " + LoadReportString(FromText) + " " + IntToStr(TotalPageCount);
    Form->Label1->SetCaption(Line);
    // The job occupies this thread, so without this call the window would neither repaint nor
    // react to Cancel.
    Application->ProcessMessages();
}
