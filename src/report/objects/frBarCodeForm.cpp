// Bar-code editor dialog (see frBarCodeForm.h).
#include "report/objects/frBarCodeForm.h"

#include "report/objects/frBarCodeView.h"

#include "report/engine/frComboEdit.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Runs a modal editor for one bar-code object. frShowBarCodeEditor builds the form, fills the
// controls from the view, shows it and copies the controls back only when the result is mrOk, so
// cancelling leaves the view as it was. While the form is open the controls hold the edited state.
// The OK button sets that result itself, after CodeIsValid has tried the code on an encoder of its
// own.
constexpr Integer CaptionText = 53650, CodeText = 53651, TypeText = 53652, OptionsText = 53653,
                  CheckSumText = 53654, ViewText = 53655, InsertText = 53656, RotationText = 53658,
                  ZoomText = 53659, ErrorInBarcode = 55339,
                  ErrorCaption = 55206;

constexpr int ClientW = 316, ClientH = 236;
// Headings: code, type, options, rotation, zoom.
constexpr TfrFormLayout HeadingAt[5] = {{"Label1", 8, 8, 200, 13},
                                        {"Label2", 8, 52, 200, 13},
                                        {"Label3", 8, 98, 140, 13},
                                        {"Label4", 164, 98, 140, 13},
                                        {"Label5", 8, 166, 60, 13}};
constexpr TfrFormLayout CodeAt{"M1", 8, 24, 300, 21};
constexpr TfrFormLayout TypeAt{"cbType", 8, 68, 300, 21};
constexpr TfrFormLayout CheckSumAt{"ckCheckSum", 8, 116, 140, 17};
constexpr TfrFormLayout ViewTextAt{"ckViewText", 8, 138, 140, 17};
constexpr TfrFormLayout ZoomAt{"eZoom", 70, 162, 50, 21};
constexpr TfrFormLayout PlusAt{"frSpeedButton1", 122, 162, 22, 21};
constexpr TfrFormLayout MinusAt{"frSpeedButton2", 146, 162, 22, 21};
constexpr TfrFormLayout RotationAt[4] = {{"RB1", 164, 116, 60, 17},
                                         {"RB2", 234, 116, 60, 17},
                                         {"RB3", 164, 138, 60, 17},
                                         {"RB4", 234, 138, 60, 17}};
constexpr const char* RotationCaptions[4] = {"0", "90", "180", "270"};
constexpr TfrFormLayout OkAt{"bOk", 152, 202, 75, 25};
constexpr TfrFormLayout CancelAt{"bCancel", 233, 202, 75, 25};

} // namespace

TfrBarCodeForm::TfrBarCodeForm(TComponent* AOwner) : TForm(AOwner) {
    frSetUpDialog(this, ClientW, ClientH, LoadReportString(CaptionText));
    const Integer HeadingTexts[5] = {CodeText, TypeText, OptionsText, RotationText, ZoomText};
    for (int I = 0; I < 5; ++I) {
        Labels[I] = PlaceOnForm<TLabel>(this, HeadingAt[I]);
        Labels[I]->SetCaption(LoadReportString(HeadingTexts[I]));
    }
    M1 = PlaceOnForm<TfrComboEdit>(this, CodeAt);
    M1->SetButtonHint(LoadReportString(InsertText));
    // With no designer open the button does nothing, and an empty expression leaves the typed code
    // in place.
    M1->SetOnButtonClick(TNotifyEvent([this](TObject*) {
        TfrReportDesigner* D = frOpenDesigner();
        if (!D) return;
        const AnsiString Expr = D->InsertExpression();
        if (!Expr.empty()) M1->SetComboText(Expr);
    }));
    cbType = PlaceOnForm<TComboBox>(this, TypeAt);
    cbType->SetStyle(csDropDownList);
    // Items are added in type order, so an item's index is the type number. Fill and Apply convert
    // between the two directly, and sorting the list would store the wrong symbology.
    for (Integer T = 0; T < frBarcodeTypeCount; ++T)
        cbType->GetItems()->Add(frBarcodeTypeInfo(TfrBarcodeType(T)).DisplayName);
    cbType->SetItemIndex(0);
    ckCheckSum = PlaceOnForm<TCheckBox>(this, CheckSumAt);
    ckCheckSum->SetCaption(LoadReportString(CheckSumText));
    ckViewText = PlaceOnForm<TCheckBox>(this, ViewTextAt);
    ckViewText->SetCaption(LoadReportString(ViewText));
    eZoom = PlaceOnForm<TEdit>(this, ZoomAt);
    frSpeedButton1 = PlaceOnForm<TfrSpeedButton>(this, PlusAt);
    frSpeedButton1->SetCaption("+");
    frSpeedButton1->OnClick = TNotifyEvent([this](TObject*) { ZoomBy(1); });
    frSpeedButton2 = PlaceOnForm<TfrSpeedButton>(this, MinusAt);
    frSpeedButton2->SetCaption("-");
    frSpeedButton2->OnClick = TNotifyEvent([this](TObject*) { ZoomBy(-1); });
    // The order must match RotationAt and RotationCaptions; Fill and Apply map RB1 to RB4 to 0,
    // 90, 180 and 270.
    TRadioButton** Rotations[4] = {&RB1, &RB2, &RB3, &RB4};
    for (int I = 0; I < 4; ++I) {
        *Rotations[I] = PlaceOnForm<TRadioButton>(this, RotationAt[I]);
        (*Rotations[I])->SetCaption(RotationCaptions[I]);
    }
    bOk = frPlaceOkButton(this, OkAt);
    // OK closes only on a code the encoder takes.
    bOk->SetModalResult(mrNone);
    bOk->SetOnClick(TNotifyEvent([this](TObject*) {
        if (CodeIsValid()) {
            SetModalResult(mrOk);
            return;
        }
        MessageBoxText(LoadReportString(ErrorInBarcode), LoadReportString(ErrorCaption), MB_OK | MB_ICONERROR);
    }));
    bCancel = frPlaceCancelButton(this, CancelAt);
    OnActivate = TNotifyEvent([this](TObject*) { SetActiveControl(M1); });
}

// Text that is no number counts as 1 before the step, so "+" then gives 2. From 1.5, "+" gives
// 2.5; from 1, "-" reaches 0 and is put back to 1.
void TfrBarCodeForm::ZoomBy(Integer Step) {
    Double Z = 1;
    if (!TryStrToFloat(eZoom->GetText(), Z)) Z = 1;
    Z += Step;
    // Written as a negation so that a NaN, which fails every comparison, also becomes 1.
    if (!(Z > 0)) Z = 1;
    eZoom->SetText(FloatToStr(Z));
}

void TfrBarCodeForm::Fill(TfrBarCodeView* View) {
    if (View->Memo->GetCount() > 0) M1->SetComboText(View->Memo->Get(0));
    // A type number outside the table selects the first item, and Apply would then store 0 in its
    // place.
    cbType->SetItemIndex(View->BarType < frBarcodeTypeCount ? View->BarType : 0);
    ckCheckSum->SetChecked(View->CheckSum != 0);
    ckViewText->SetChecked(View->ShowText != 0);
    eZoom->SetText(FloatToStr(View->Zoom));
    // An angle other than 0, 90 or 180 falls to the 270 button.
    TRadioButton* R = View->Angle == 0 ? RB1 : View->Angle == 90 ? RB2 : View->Angle == 180 ? RB3 : RB4;
    R->SetChecked(true);
}

bool TfrBarCodeForm::CodeIsValid() {
    const AnsiString Code = M1->GetComboText();
    // A code that starts with a bracket has no value until the report is printed, so it is
    // accepted without being encoded.
    if (!Code.empty() && Code[0] == '[') return true;
    TfrBarcode Scratch;
    Scratch.SetText(Code);
    Scratch.SetChecksum(ckCheckSum->GetChecked());
    // A list with no selection reports -1; it is raised to type 0 here and in Apply.
    Scratch.SetTyp(TfrBarcodeType(std::max<Integer>(cbType->GetItemIndex(), 0)));
    TBitmap B;
    // Only whether drawing raises matters. The bitmap is small because its pixels are thrown away.
    B.SetSize(16, 16);
    try {
        Scratch.DrawBarcode(B.GetCanvas());
    } catch (const Exception&) {
        return false;
    }
    return true;
}

void TfrBarCodeForm::Apply(TfrBarCodeView* View) {
    // Read first: a zoom that is no number raises before anything changes.
    const Double Zoom = StrToFloat(eZoom->GetText());
    // The designer is told while the view still holds its old values, so the call must stay ahead
    // of the first assignment.
    if (TfrReportDesigner* D = frOpenDesigner()) D->BeforeChange();
    // After an edit the memo has exactly one line; further lines it had are dropped.
    View->Memo->Clear();
    View->Memo->Add(M1->GetComboText());
    View->Zoom = Zoom;
    View->CheckSum = ckCheckSum->GetChecked();
    View->ShowText = ckViewText->GetChecked();
    View->BarType = Byte(std::max<Integer>(cbType->GetItemIndex(), 0));
    View->Angle = RB1->GetChecked() ? 0 : RB2->GetChecked() ? 90 : RB3->GetChecked() ? 180 : 270;
}

bool frShowBarCodeEditor(TfrBarCodeView* View) {
    auto* Form = new TfrBarCodeForm(nullptr);
    // Frees the form on every way out, including a zoom text that makes Apply raise.
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Fill(View);
    if (ShowDialogForm(Form) != mrOk) return false;
    Form->Apply(View);
    return true;
}
