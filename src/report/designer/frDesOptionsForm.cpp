/*
 * Shows the designer's options in a modal dialog of two tabs and writes them back once it is
 * confirmed. DesignerOptions drives the sequence: Fill loads the controls from the designer
 * window, the library's globals and the stored fonts, and Confirm closes with mrOk only when both
 * font sizes are valid. Apply then hands the first tab to the designer, and Fonts collects the
 * second for the registry. The controls are the only working copy in between, so Cancel leaves
 * designer and registry as they were.
 */
#include "report/designer/frDesOptionsForm.h"

#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerSettings.h"
#include "report/engine/frBandView.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WindowDefs.h"

#include <algorithm>

namespace {

constexpr Integer ErrorText = 55206;
constexpr const char* FontSizes[] = {"8", "9", "10", "11", "12", "14"};

// Parent is the control the new one sits in, Owner the component that frees it; the form is passed
// as Owner throughout. A null Caption, as the combo boxes use, leaves the caption untouched.
template <class T> T* PlaceIn(TWinControl* Parent, TComponent* Owner, const TfrFormLayout& L, const char* Caption = nullptr) {
    auto* C = PlaceInside<T>(Parent, Owner, L);
    if (Caption) C->SetCaption(Caption);
    return C;
}

TComboBox* FontNameCombo(TWinControl* Parent, TComponent* Owner, const TfrFormLayout& L) {
    auto* C = PlaceIn<TComboBox>(Parent, Owner, L);
    C->SetSorted(true);
    for (const AnsiString& Name : Screen->GetFonts()) C->GetItems()->Add(Name);
    return C;
}

// The sizes stay in the order of the array. Sorting them as the font names are sorted would
// compare text and put "10" before "8".
TComboBox* FontSizeCombo(TWinControl* Parent, TComponent* Owner, const TfrFormLayout& L) {
    auto* C = PlaceIn<TComboBox>(Parent, Owner, L);
    for (const char* S : FontSizes) C->GetItems()->Add(S);
    return C;
}

} // namespace

// Each read passes the field's initial value as its fallback, so the defaults live only in the
// struct. ReportRegistryKey must already be set, which frInitDesigner does.
TfrEditorFontSettings frReadEditorFontSettings() {
    TfrEditorFontSettings S;
    TRegIniFile Ini(ReportRegistryKey);
    S.UseDefaultFont = Ini.ReadBool(frDesignerSection, "UseDefaultFont", S.UseDefaultFont);
    S.TextFontName = frReadDesignerText(Ini, frDesignerSection, "TextFontName", S.TextFontName);
    S.TextFontSize = frReadDesignerText(Ini, frDesignerSection, "TextFontSize", S.TextFontSize);
    S.ScriptFontName = frReadDesignerText(Ini, frDesignerSection, "ScriptFontName", S.ScriptFontName);
    S.ScriptFontSize = frReadDesignerText(Ini, frDesignerSection, "ScriptFontSize", S.ScriptFontSize);
    return S;
}

// The value names must stay the same as those in frReadEditorFontSettings, or a saved setting is
// not found again. Sizes are stored as text, just as the combo boxes hold them.
void frWriteEditorFontSettings(const TfrEditorFontSettings& S) {
    TRegIniFile Ini(ReportRegistryKey);
    Ini.WriteBool(frDesignerSection, "UseDefaultFont", S.UseDefaultFont);
    Ini.WriteString(frDesignerSection, "TextFontName", S.TextFontName);
    Ini.WriteString(frDesignerSection, "TextFontSize", S.TextFontSize);
    Ini.WriteString(frDesignerSection, "ScriptFontName", S.ScriptFontName);
    Ini.WriteString(frDesignerSection, "ScriptFontSize", S.ScriptFontSize);
}

// Creates the controls and wires their events but loads no option; Fill has to run before the
// dialog is shown.
TfrDesOptionsForm::TfrDesOptionsForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frDesOptionsForm");
    frSetUpDialog(this, 420, 342, "Options");
    PageControl1 = PlaceOnForm<TPageControl>(this, {"PageControl1", 8, 8, 404, 294});
    const auto Sheets = frAddTabSheets(this, PageControl1, {"Designer", "Editor"});
    // Tabs has room for exactly two sheets, so a third caption in the list above would need a
    // larger array.
    std::copy(Sheets.begin(), Sheets.end(), Tabs.begin());

    TTabSheet* D = Tabs[0];
    auto* Grid = PlaceIn<TGroupBox>(D, this, {"GroupBox1", 8, 6, 190, 108}, "Grid");
    CB1 = PlaceIn<TCheckBox>(Grid, this, {"CB1", 10, 16, 170, 17}, "&Show grid");
    CB2 = PlaceIn<TCheckBox>(Grid, this, {"CB2", 10, 34, 170, 17}, "Align to &grid");
    // Radio buttons exclude each other within one parent. Grid size, units and page position
    // therefore each need a group box of their own; placed directly on the sheet they would act as
    // a single choice.
    RB1 = PlaceIn<TRadioButton>(Grid, this, {"RB1", 10, 52, 170, 17}, "&4 pixels");
    RB2 = PlaceIn<TRadioButton>(Grid, this, {"RB2", 10, 70, 170, 17}, "&8 pixels");
    RB3 = PlaceIn<TRadioButton>(Grid, this, {"RB3", 10, 88, 170, 17}, "&18 pixels (5mm)");
    auto* Units = PlaceIn<TGroupBox>(D, this, {"GroupBox3", 8, 118, 190, 42}, "Report units");
    RB6 = PlaceIn<TRadioButton>(Units, this, {"RB6", 10, 18, 62, 17}, "&Pixels");
    RB7 = PlaceIn<TRadioButton>(Units, this, {"RB7", 76, 18, 44, 17}, "&MM");
    RB8 = PlaceIn<TRadioButton>(Units, this, {"RB8", 122, 18, 62, 17}, "&Inches");
    auto* Position = PlaceIn<TGroupBox>(D, this, {"GroupBox6", 8, 164, 190, 42}, "Page position");
    RB9 = PlaceIn<TRadioButton>(Position, this, {"RB9", 10, 18, 60, 17}, "Cente&r");
    RB10 = PlaceIn<TRadioButton>(Position, this, {"RB10", 72, 18, 50, 17}, "Le&ft");
    RB11 = PlaceIn<TRadioButton>(Position, this, {"RB11", 124, 18, 60, 17}, "Rig&ht");
    auto* Other = PlaceIn<TGroupBox>(D, this, {"GroupBox4", 206, 6, 182, 124}, "Other");
    CB3 = PlaceIn<TCheckBox>(Other, this, {"CB3", 10, 16, 166, 17}, "Colored &buttons");
    CB4 = PlaceIn<TCheckBox>(Other, this, {"CB4", 10, 36, 166, 17}, "&Editing after insert");
    CB5 = PlaceIn<TCheckBox>(Other, this, {"CB5", 10, 56, 166, 17}, "Show band &titles");
    CB7 = PlaceIn<TCheckBox>(Other, this, {"CB7", 10, 76, 166, 17}, "Localized property names");
    CB8 = PlaceIn<TCheckBox>(Other, this, {"CB8", 10, 96, 166, 17}, "Disable undo");
    auto* Syntax = PlaceIn<TGroupBox>(D, this, {"GroupBox5", 206, 134, 182, 72}, "Syntax highlight");
    CB9 = PlaceIn<TCheckBox>(Syntax, this, {"CB9", 10, 18, 166, 17}, "Syntax highlight enabled");
    // The whole caption is the box's: a click on it toggles the box.
    auto* Moving = PlaceIn<TGroupBox>(D, this, {"GroupBox2", 8, 210, 380, 42}, "Object moving");
    CB6 = PlaceIn<TCheckBox>(Moving, this, {"CB6", 10, 18, 360, 17}, "Show object &contents when moving or resizing");

    TTabSheet* E = Tabs[1];
    ERB1 = PlaceIn<TRadioButton>(E, this, {"ERB1", 12, 10, 370, 17}, "&Use object's font settings");
    ERB2 = PlaceIn<TRadioButton>(E, this, {"ERB2", 12, 30, 370, 17}, "Use &fixed setting:");
    ERB1->OnClick = [this](TObject*) { UpdateFontControls(); };
    ERB2->OnClick = [this](TObject*) { UpdateFontControls(); };
    TextFontLabel = PlaceIn<TLabel>(E, this, {"Label2", 30, 58, 90, 13}, "Text font");
    TextFontNameCB = FontNameCombo(E, this, {"TextFontNameCB", 124, 54, 170, 21});
    TextSizeLabel = PlaceIn<TLabel>(E, this, {"Label3", 302, 58, 30, 13}, "Size");
    TextFontSizeCB = FontSizeCombo(E, this, {"TextFontSizeCB", 334, 54, 52, 21});
    TextSample = PlaceIn<TPanel>(E, this, {"TextSample", 30, 82, 356, 52}, "AaBbCcDdEe");
    ScriptFontLabel = PlaceIn<TLabel>(E, this, {"Label4", 12, 152, 108, 13}, "Script font");
    ScriptFontNameCB = FontNameCombo(E, this, {"ScriptFontNameCB", 124, 148, 170, 21});
    ScriptSizeLabel = PlaceIn<TLabel>(E, this, {"Label5", 302, 152, 30, 13}, "Size");
    ScriptFontSizeCB = FontSizeCombo(E, this, {"ScriptFontSizeCB", 334, 148, 52, 21});
    ScriptSample = PlaceIn<TPanel>(E, this, {"ScriptSample", 30, 176, 356, 52}, "AaBbCcDdEe");
    for (TPanel* P : {TextSample, ScriptSample}) P->SetBevelOuter(bvLowered);
    // Makes the handler for one combo box. When it fires it finds out which pair the box belongs
    // to and refreshes that pair's sample from both name and size.
    auto Sample = [this](TComboBox* Name) {
        return [this, Name](TObject*) {
            if (Name == TextFontNameCB || Name == TextFontSizeCB)
                ShowSample(TextSample, TextFontNameCB, TextFontSizeCB);
            else
                ShowSample(ScriptSample, ScriptFontNameCB, ScriptFontSizeCB);
        };
    };
    for (TComboBox* C : {TextFontNameCB, TextFontSizeCB, ScriptFontNameCB, ScriptFontSizeCB}) {
        // Both events are hooked so that the sample follows typed text as well as a pick from the
        // list.
        C->OnChange = Sample(C);
        C->OnSelect = Sample(C);
    }

    // OK runs Confirm rather than closing by itself, which lets an invalid size keep the dialog
    // open.
    OkBtn = frPlaceConfirmButton(this, {"OkBtn", 256, 310, 75, 25}, [this](TObject*) { Confirm(); });
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 337, 310, 75, 25});
}

// The name is applied every time, the size only when it parses to 1 through 999. While a size is
// being edited, text such as "", "0" or "1000" leaves the sample at its previous size; " 12 " is
// trimmed and gives 12.
void TfrDesOptionsForm::ShowSample(TPanel* Sample, TComboBox* Name, TComboBox* Size) {
    TFont* F = Sample->GetFont();
    F->SetName(Name->GetComboText());
    F->SetCharset(Byte(frCharset));
    Integer Points = 0;
    if (TryStrToInt(Trim(Size->GetComboText()), Points) && Points > 0 && Points < 1000) F->SetSize(Points);
}

// Only the text font depends on the radio buttons. The script font has no such choice, so its
// controls stay enabled.
void TfrDesOptionsForm::UpdateFontControls() {
    const bool Fixed = ERB2->GetChecked();
    for (TControl* C : std::initializer_list<TControl*>{TextFontLabel, TextFontNameCB, TextSizeLabel, TextFontSizeCB})
        C->SetEnabled(Fixed);
}

void TfrDesOptionsForm::Fill(const TfrDesignerForm* Designer, const TfrEditorFontSettings& Fonts) {
    CB1->SetChecked(Designer->GridShow);
    CB2->SetChecked(Designer->GridAlign);
    // A grid size other than 4, 8 or 18 leaves all three buttons unchecked, a state that Apply
    // reads as 18.
    RB1->SetChecked(Designer->GridSize == 4);
    RB2->SetChecked(Designer->GridSize == 8);
    RB3->SetChecked(Designer->GridSize == 18);
    CB6->SetChecked(Designer->ShowContentsWhileMoving == 1);
    (Designer->Units == 1 ? RB7 : Designer->Units == 2 ? RB8 : RB6)->SetChecked(true);
    // The box is worded the opposite way to the field: checked means GrayButtons is false. Apply
    // inverts it back.
    CB3->SetChecked(!Designer->GrayButtons);
    CB4->SetChecked(Designer->EditAfterInsert);
    CB5->SetChecked(frShowBandTitles);
    CB7->SetChecked(GetReportLocale()->LocalizedPropNames);
    CB8->SetChecked(Designer->DisableUndo);
    CB9->SetChecked(Designer->SyntaxHighlight);
    (Designer->PagePosition == 3 ? RB10 : Designer->PagePosition == 4 ? RB11 : RB9)->SetChecked(true);
    (Fonts.UseDefaultFont ? ERB1 : ERB2)->SetChecked(true);
    TextFontNameCB->SetComboText(Fonts.TextFontName);
    TextFontSizeCB->SetComboText(Fonts.TextFontSize);
    ScriptFontNameCB->SetComboText(Fonts.ScriptFontName);
    ScriptFontSizeCB->SetComboText(Fonts.ScriptFontSize);
    // The samples are refreshed directly, so they match the loaded fonts whether or not setting
    // the text from code raises the change events.
    ShowSample(TextSample, TextFontNameCB, TextFontSizeCB);
    ShowSample(ScriptSample, ScriptFontNameCB, ScriptFontSizeCB);
    // Runs after ERB1 or ERB2 has been checked, since it reads ERB2.
    UpdateFontControls();
}

// Sizes are trimmed the same way Confirm trims them before testing, so the stored text is the text
// that was checked. The text font is returned even when the object's font is in use, which keeps
// the user's choice for later.
TfrEditorFontSettings TfrDesOptionsForm::Fonts() const {
    TfrEditorFontSettings S;
    S.UseDefaultFont = ERB1->GetChecked();
    S.TextFontName = TextFontNameCB->GetComboText();
    S.TextFontSize = Trim(TextFontSizeCB->GetComboText());
    S.ScriptFontName = ScriptFontNameCB->GetComboText();
    S.ScriptFontSize = Trim(ScriptFontSizeCB->GetComboText());
    return S;
}

// Both sizes are tested, even the text size while ERB1 has it disabled, because Fonts stores both.
// "12" passes; "12.5", "0", "-3" and an empty text are refused. The first bad size ends the check,
// so one message appears at a time.
void TfrDesOptionsForm::Confirm() {
    for (auto [Size, Label] : {std::pair{TextFontSizeCB, TextFontLabel}, std::pair{ScriptFontSizeCB, ScriptFontLabel}}) {
        Integer Points = 0;
        if (TryStrToInt(Trim(Size->GetComboText()), Points) && Points > 0) continue;
        MessageBoxText("\"" + Label->GetCaption() + "\": the size is not a whole number.", LoadReportString(ErrorText),
                       MB_OK | MB_ICONERROR);
        // The Editor tab comes to the front first, because a control on a hidden page cannot take
        // the focus.
        PageControl1->SetActivePage(Tabs[1]);
        // SetFocus raises an exception on a control that cannot be focused, such as the text size
        // disabled by ERB1; in that case the message and the tab have to do.
        if (Size->GetShowing() && Size->CanFocus()) Size->SetFocus();
        return;
    }
    SetModalResult(mrOk);
}

void TfrDesOptionsForm::Apply(TfrDesignerForm* Designer) const {
    Designer->SetGridShowValue(CB1->GetChecked());
    Designer->SetGridAlignValue(CB2->GetChecked());
    Designer->DisableUndo = CB8->GetChecked();
    // SwapTextEditor changes to the other kind of editor rather than to a given one, so it may run
    // only when the box and the current state differ.
    if (CB9->GetChecked() != Designer->SyntaxHighlight) Designer->SwapTextEditor();
    Designer->SetGridSizeValue(RB1->GetChecked() ? 4 : RB2->GetChecked() ? 8 : 18);
    Designer->ShowContentsWhileMoving = CB6->GetChecked() ? 1 : 0;
    // The codes mirror those in Fill: 1 for millimetres, 2 for inches and 0 for pixels. A change
    // to either side needs the same change in the other.
    Designer->SetUnitsValue(RB7->GetChecked() ? 1 : RB8->GetChecked() ? 2 : 0);
    // 3 is left, 4 is right, and 5, the centre, is also the result when neither of those is
    // checked.
    Designer->PagePosition = RB10->GetChecked() ? 3 : RB11->GetChecked() ? 4 : 5;
    Designer->SetGrayButtonsValue(!CB3->GetChecked());
    Designer->EditAfterInsert = CB4->GetChecked();
    frShowBandTitles = CB5->GetChecked();
    GetReportLocale()->LocalizedPropNames = CB7->GetChecked();
    // Comes last so that the page is shown with every new value, including the plain fields and
    // globals assigned above without a setter.
    Designer->SetCurrentPage(Designer->CurrentPageIndex);
}

namespace {

// Returns true only after OK, once the options have been applied and the fonts stored; a null
// designer or a cancelled dialog gives false.
bool DesignerOptions(TfrDesignerForm* Designer) {
    if (!Designer) return false;
    auto* Form = new TfrDesOptionsForm(nullptr);
    // The form has no owner, so this guard is what frees it, on each return and also when an
    // exception passes through.
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Fill(Designer, frReadEditorFontSettings());
    if (ShowDialogForm(Form) != mrOk) return false;
    Form->Apply(Designer);
    frWriteEditorFontSettings(Form->Fonts());
    return true;
}

} // namespace

void frRegisterDesignerOptions() {
    frDesignerEntries.DesignerOptions = &DesignerOptions;
}
