// Chart editor dialog (see frChartForm.h).
#include "report/objects/frChartForm.h"

#include "report/objects/frChartView.h"

#include "report/engine/frDesigner.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Conversions.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Runs one shared dialog that edits the options and field texts of a chart view on three tabbed
// pages. The constructor builds the controls from the position tables below, whose array indexes
// double as stored option values. ShowEditor copies the view into the controls, runs the dialog
// and writes the controls back only when it ends with mrOk. The form has no owner, so it lives in
// this pointer from frCreateChartForm to frFreeChartForm, and the pointer is null outside that
// span.
TfrChartForm* TheForm = nullptr;

constexpr int ClientW = 348, ClientH = 256;
// Page positions are in form coordinates: 4 + 340 leaves a margin of 4 in the 348 wide client
// area, and the pages end at 4 + 212 = 216, 8 above the buttons.
constexpr TfrFormLayout PagesAt{"PageControl1", 4, 4, 340, 212};
constexpr TfrFormLayout OkAt{"bOk", 184, 224, 75, 25};
constexpr TfrFormLayout CancelAt{"bCancel", 266, 224, 75, 25};

// Page "Type": a heading, six type buttons, a heading, six options.
constexpr TfrFormLayout TypeHeadingAt{"Label1", 8, 6, 150, 13};
constexpr TfrFormLayout TypeButtonsAt[6] = {{"SB1", 8, 24, 48, 24},   {"SB2", 60, 24, 48, 24},
                                            {"SB3", 112, 24, 48, 24}, {"SB4", 164, 24, 48, 24},
                                            {"SB5", 216, 24, 48, 24}, {"SB6", 268, 24, 48, 24}};
// The index is the value stored in ChartType, so "Bar" stands for 3. Reordering the captions would
// change the meaning of stored charts.
constexpr const char* TypeCaptions[6] = {"Line", "Area", "Point", "Bar", "HBar", "Pie"};
constexpr TfrFormLayout OptionsHeadingAt{"Label2", 8, 60, 150, 13};
constexpr TfrFormLayout OptionsAt[6] = {{"CB1", 8, 78, 150, 17},   {"CB2", 8, 100, 150, 17},
                                        {"CB3", 8, 122, 150, 17},  {"CB4", 168, 78, 150, 17},
                                        {"CB5", 168, 100, 150, 17}, {"CB6", 168, 122, 150, 17}};
// Same order as the Flags arrays in Fill and Apply; all three must change together.
constexpr Integer OptionTexts[6] = {53596, 53597, 53598, 53599, 53600, 53601};

// Page "Data".
constexpr TfrFormLayout NamesHeadingAt{"Label3", 8, 6, 200, 13};
constexpr TfrFormLayout LegendLabelAt{"Label4", 8, 28, 90, 13};
constexpr TfrFormLayout LegendAt{"E1", 104, 24, 210, 21};
constexpr TfrFormLayout ValuesLabelAt{"Label5", 8, 56, 90, 13};
constexpr TfrFormLayout ValuesAt{"E2", 104, 52, 210, 21};
constexpr TfrFormLayout TopHeadingAt{"Label6", 8, 88, 200, 13};
constexpr TfrFormLayout TopLabelAt{"Label7", 8, 110, 90, 13};
constexpr TfrFormLayout TopAt{"E3", 104, 106, 50, 21};
constexpr TfrFormLayout TopUnitAt{"Label8", 160, 110, 80, 13};
constexpr TfrFormLayout RestLabelAt{"Label9", 8, 138, 90, 13};
constexpr TfrFormLayout RestAt{"E4", 104, 134, 210, 21};

// Page "Marks".
constexpr TfrFormLayout StyleHeadingAt{"Label10", 8, 6, 150, 13};
constexpr TfrFormLayout StylesAt[5] = {{"RB1", 8, 26, 200, 17},
                                       {"RB2", 8, 48, 200, 17},
                                       {"RB3", 8, 70, 200, 17},
                                       {"RB4", 8, 92, 200, 17},
                                       {"RB5", 8, 114, 200, 17}};
// The index is the value stored in MarksStyle: text 53608 belongs to style 2.
constexpr Integer StyleTexts[5] = {53606, 53607, 53608, 53609, 53610};

// The form becomes the owner and Parent the container, so L is relative to the tab page, not to
// the form.
template <class T> T* PlaceOn(TForm* Form, TWinControl* Parent, const TfrFormLayout& L) {
    auto* C = new T(Form);
    C->SetName(L.Name);
    C->SetParent(Parent);
    C->SetBounds(L.X, L.Y, L.W, L.H);
    return C;
}

} // namespace

TfrChartForm::TfrChartForm(TComponent* AOwner) : TForm(AOwner) {
    frSetUpDialog(this, ClientW, ClientH, LoadReportString(53590));
    PageControl = PlaceOnForm<TPageControl>(this, PagesAt);
    for (int I = 0; I < 3; ++I) {
        Pages[I] = new TTabSheet(this);
        // The cast keeps the sum a character: for I = 2, '1' + 2 becomes '3' and the name
        // TabSheet3.
        Pages[I]->SetName(AnsiString("TabSheet") + char('1' + I));
        Pages[I]->SetPageControl(PageControl);
    }
    auto Heading = [&](TWinControl* Parent, const TfrFormLayout& L, Integer Text) {
        TLabel* Label = PlaceOn<TLabel>(this, Parent, L);
        Label->SetCaption(LoadReportString(Text));
        Labels.push_back(Label);
    };
    Heading(Pages[0], TypeHeadingAt, 53593);
    for (int I = 0; I < 6; ++I) {
        SB[I] = PlaceOn<TfrSpeedButton>(this, Pages[0], TypeButtonsAt[I]);
        // One shared nonzero group makes the six buttons exclude each other, so a single chart
        // type is down.
        SB[I]->SetGroupIndex(1);
        SB[I]->SetCaption(TypeCaptions[I]);
    }
    Heading(Pages[0], OptionsHeadingAt, 53595);
    for (int I = 0; I < 6; ++I) {
        CB[I] = PlaceOn<TCheckBox>(this, Pages[0], OptionsAt[I]);
        CB[I]->SetCaption(LoadReportString(OptionTexts[I]));
    }
    Heading(Pages[1], NamesHeadingAt, 53594);
    Heading(Pages[1], LegendLabelAt, 53602);
    E1 = PlaceOn<TEdit>(this, Pages[1], LegendAt);
    Heading(Pages[1], ValuesLabelAt, 53603);
    E2 = PlaceOn<TEdit>(this, Pages[1], ValuesAt);
    Heading(Pages[1], TopHeadingAt, 53611);
    Heading(Pages[1], TopLabelAt, 53612);
    E3 = PlaceOn<TEdit>(this, Pages[1], TopAt);
    Heading(Pages[1], TopUnitAt, 53614);
    Heading(Pages[1], RestLabelAt, 53613);
    E4 = PlaceOn<TEdit>(this, Pages[1], RestAt);
    Heading(Pages[2], StyleHeadingAt, 53605);
    for (int I = 0; I < 5; ++I) {
        RB[I] = PlaceOn<TRadioButton>(this, Pages[2], StylesAt[I]);
        RB[I]->SetCaption(LoadReportString(StyleTexts[I]));
    }
    bOk = frPlaceOkButton(this, OkAt);
    bCancel = frPlaceCancelButton(this, CancelAt);
    // The texts are the string table's as the dialog is shown.
    OnShow = TNotifyEvent([this](TObject*) {
        SetCaption(LoadReportString(53590));
        const Integer Tabs[3] = {53591, 53592, 53604};
        for (int I = 0; I < 3; ++I)
            Pages[I]->SetCaption(LoadReportString(Tabs[I]));
        bOk->SetCaption(LoadReportString(55000));
        bCancel->SetCaption(LoadReportString(55001));
    });
    // The tab captions are set only in the handler, so this call supplies them before the first
    // show. It has to come last, because the handler uses the pages and both buttons.
    OnShow(this);
}

// Overwrites every input control, so edits left in the shared form by a cancelled run don't reach
// the next view.
void TfrChartForm::Fill(TfrChartView* View) {
    PageControl->SetActivePage(Pages[0]);
    const TfrChartOptions& O = View->Options;
    // A stored type outside 0..5 selects button 0; a stored 9 shows as "Line", and OK then saves
    // it as 0. The marks style is treated alike with the limit 5.
    SB[O.ChartType < 6 ? O.ChartType : 0]->SetDown(true);
    RB[O.MarksStyle < 5 ? O.MarksStyle : 0]->SetChecked(true);
    const Byte Flags[6] = {O.Dim3D, O.IsSingle, O.ShowLegend, O.ShowAxis, O.ShowMarks, O.Colored};
    for (int I = 0; I < 6; ++I)
        CB[I]->SetChecked(Flags[I] != 0);
    E1->SetText(View->LegendObj);
    E2->SetText(View->ValueObj);
    E3->SetText(IntToStr(O.Top10Num));
    E4->SetText(View->Top10Label);
}

void TfrChartForm::Apply(TfrChartView* View) {
    // Read first: a count that is no integer raises before anything changes.
    const Integer Top = StrToInt(E3->GetText());
    // Must precede the first write to the view, so that the designer is told while the old values
    // are still in place. Without an open designer the step is skipped.
    if (TfrReportDesigner* D = frOpenDesigner()) D->BeforeChange();
    TfrChartOptions& O = View->Options;
    // With no button down, ChartType keeps its old value.
    for (int I = 0; I < 6; ++I)
        if (SB[I]->GetDown()) O.ChartType = Byte(I);
    for (int I = 0; I < 5; ++I)
        if (RB[I]->GetChecked()) O.MarksStyle = Byte(I);
    // Pointers to the fields, in the order of the check boxes. Flags are stored as 0 or 1, so a
    // field that held 5 comes back as 1.
    Byte* Flags[6] = {&O.Dim3D, &O.IsSingle, &O.ShowLegend, &O.ShowAxis, &O.ShowMarks, &O.Colored};
    for (int I = 0; I < 6; ++I)
        *Flags[I] = CB[I]->GetChecked() ? 1 : 0;
    View->LegendObj = E1->GetText();
    View->ValueObj = E2->GetText();
    O.Top10Num = Top;
    View->Top10Label = E4->GetText();
}

// Returns the dialog's result. An exception from Apply passes to the caller after the dialog has
// closed, with the view unchanged if the count failed to parse.
Integer TfrChartForm::ShowEditor(TfrChartView* View) {
    Fill(View);
    const Integer Result = ShowDialogForm(this);
    if (Result == mrOk) Apply(View);
    return Result;
}

// Null before frCreateChartForm and after frFreeChartForm; the form remains owned here, so callers
// must not free it.
TfrChartForm* frChartForm() {
    return TheForm;
}

void frCreateChartForm() {
    // A repeated call keeps the existing form, and pointers to it stay valid.
    if (!TheForm) TheForm = new TfrChartForm(nullptr);
}

void frFreeChartForm() {
    if (TheForm) TheForm->Free();
    // Clearing the pointer makes a second call harmless and lets frCreateChartForm build a new
    // form.
    TheForm = nullptr;
}
