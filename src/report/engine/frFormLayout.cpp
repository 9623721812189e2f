#include "report/engine/frFormLayout.h"

#include "report/engine/frLocale.h"

#include "platform/vcl/StdCtrls.h"

namespace {
constexpr Integer OkText = 55000, CancelText = 55001;
}

void frSetUpDialog(TForm* Form, int ClientW, int ClientH, const AnsiString& Caption) {
    Form->SetBorderStyle(bsDialog);
    Form->SetPosition(poScreenCenter);
    Form->SetColor(clBtnFace);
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
