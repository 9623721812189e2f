/*
 * Builds the common parts of the library's own dialogs in code: the window frame, the closing
 * buttons and the tab sheets. Every control made here is owned by the form, so it lives as long as
 * the form does.
 */
#include "report/engine/frFormLayout.h"

#include "report/engine/frLocale.h"

#include "platform/rtl/Conversions.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace {
constexpr Integer OkText = 55000, CancelText = 55001;
}

void frSetUpDialog(TForm* Form, int ClientW, int ClientH, const AnsiString& Caption) {
    Form->SetBorderStyle(bsDialog);
    Form->SetPosition(poScreenCenter);
    Form->SetColor(clBtnFace);
    // Follows the border style because the frame's thickness depends on it; the layouts count from
    // the client area.
    Form->SetClientWidth(ClientW);
    Form->SetClientHeight(ClientH);
    Form->SetCaption(Caption);
}

TButton* frPlaceOkButton(TForm* Form, const TfrFormLayout& L) {
    auto* B = PlaceOnForm<TButton>(Form, L);
    B->SetCaption(LoadReportString(OkText));
    B->SetDefault(true);
    B->SetModalResult(mrOk);
    return B;
}

TButton* frPlaceCancelButton(TForm* Form, const TfrFormLayout& L) {
    auto* B = PlaceOnForm<TButton>(Form, L);
    B->SetCaption(LoadReportString(CancelText));
    B->SetCancel(true);
    B->SetModalResult(mrCancel);
    return B;
}

TButton* frPlaceConfirmButton(TForm* Form, const TfrFormLayout& L, const TNotifyEvent& Confirm) {
    auto* B = PlaceOnForm<TButton>(Form, L);
    B->SetCaption(LoadReportString(OkText));
    B->SetDefault(true);
    // ModalResult stays unset, so the click alone does not end the dialog; Confirm has to do that.
    B->OnClick = Confirm;
    return B;
}

std::vector<TTabSheet*> frAddTabSheets(TForm* Form, TPageControl* Pages, std::initializer_list<const char*> Captions) {
    std::vector<TTabSheet*> Sheets;
    for (const char* Caption : Captions) {
        auto* T = new TTabSheet(Form);
        // The size is read before the push, so the first sheet is 0 + 1, "TabSheet1". A second
        // call for the same Form starts at 1 again.
        T->SetName("TabSheet" + IntToStr(Integer(Sheets.size()) + 1));
        T->SetPageControl(Pages);
        T->SetCaption(Caption);
        Sheets.push_back(T);
    }
    if (!Sheets.empty()) Pages->SetActivePageIndex(0);
    return Sheets;
}
