// The workbook export's options dialog (see PsfrEXCELExportDialog.h).
#include "report/objects/PsfrEXCELExportDialog.h"

#include "report/objects/PsfrEXCELExport.h"

#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Builds a form in code from layout tables, fills it from a workbook export filter and writes the
// user's choices back to that filter. The constructor creates the controls and hooks the handlers,
// the create event sets the captions, and the show event copies the filter's settings into the
// controls. OK converts the two grid sizes first and touches the filter only afterwards. The
// filter is held by plain pointer and used without a null test, so it must exist for as long as
// the dialog can be shown or accepted.
constexpr int ClientW = 400, ClientH = 323;

// Form children.
constexpr TfrFormLayout ExportFramesAt{"chkExportFrames", 8, 8, 180, 17};
constexpr TfrFormLayout OneSheetPerPageAt{"chkOneSheetPerPage", 200, 8, 192, 17};
constexpr TfrFormLayout ExportRichTextAt{"chkExportRichText", 8, 30, 180, 17};
constexpr TfrFormLayout AllTextAt{"chkAllTextInGeneralFormat", 200, 30, 192, 17};
// Label, combo.
constexpr TfrFormLayout ComboRows[3][2] = {
    {{"lblRichTextEncodingType", 8, 60, 150, 13}, {"cbRichTextEncodingType", 160, 56, 110, 21}},
    {{"lblLineSpacing", 8, 86, 150, 13}, {"cbLineSpacing", 160, 82, 110, 21}},
    {{"lblColumnSpacing", 8, 112, 150, 13}, {"cbColumnSpacing", 160, 108, 110, 21}}};
constexpr TfrFormLayout ImagesGroupAt{"gbExportImages", 8, 144, 384, 56};
// The box straddles the top edge of gbExportImages, at 136 to 153 against the group's 144. It is a
// child of the form, so it uses form coordinates, unlike the image format row.
constexpr TfrFormLayout ExportImagesAt{"chkExportImages", 16, 136, 110, 17};
// The image group ends at 144 + 56 = 200 and this one starts 8 lower; it ends at 286, 8 above the
// buttons. Making a group taller means moving what lies below it and raising ClientH.
constexpr TfrFormLayout GridGroupAt{"gbPositionalGrid", 8, 208, 384, 78};
constexpr TfrFormLayout OkAt{"btnOK", 236, 294, 75, 25};
constexpr TfrFormLayout CancelAt{"btnCancel", 317, 294, 75, 25};
// Inside the image group.
constexpr TfrFormLayout ImageFormatLabelAt{"lblImageFormat", 12, 26, 140, 13};
constexpr TfrFormLayout ImageFormatAt{"cbImageFormat", 152, 22, 70, 21};
// Inside the grid group: label, edit.
constexpr TfrFormLayout GridRows[2][2] = {
    {{"lblPositionalGridWidth", 12, 24, 140, 13}, {"edPositionalGridWidth", 152, 20, 80, 21}},
    {{"lblPositionalGridHeight", 12, 50, 140, 13}, {"edPositionalGridHeight", 152, 46, 80, 21}}};

// Items in the order of their enumeration's values.
constexpr const char* SpacingNames[] = {"Actual",      "No Blank",   "One Blank", "Two Blank",
                                        "Three Blank", "Four Blank", "Five Blank"};
constexpr const char* EncodingNames[] = {"Image", "Plain Text"};
constexpr const char* ImageFormatNames[] = {"BMP", "WMF"};

// The control is first placed for the form and then moved, so the layout's X and Y count from the
// corner of Parent.
template <class T> T* PlaceInside(TWinControl* Parent, TForm* Owner, const TfrFormLayout& L) {
    T* C = PlaceOnForm<T>(Owner, L);
    C->SetParent(Parent);
    return C;
}

// Names go in by array order, so an item's index equals its enumeration value, and FormShow and
// btnOKClick pass one for the other without a table. Count must not exceed the array's length,
// since nothing else bounds the loop.
TComboBox* PlaceList(TWinControl* Parent, TForm* Owner, const TfrFormLayout& L, const char* const* Names,
                     int Count) {
    auto* Box = PlaceInside<TComboBox>(Parent, Owner, L);
    Box->SetStyle(csDropDownList);
    for (int I = 0; I < Count; ++I)
        Box->GetItems()->Add(Names[I]);
    return Box;
}

TEdit* PlaceDigitsEdit(TWinControl* Parent, TForm* Owner, const TfrFormLayout& L) {
    auto* Edit = PlaceInside<TEdit>(Parent, Owner, L);
    // Setting Key to 0 swallows the keystroke. Digits and backspace pass, so a minus sign cannot
    // be typed, but the box can still be emptied, which is why btnOKClick has to handle a failed
    // conversion.
    Edit->OnKeyPress = TKeyPressEvent([](TObject*, char& Key) {
        if (!((Key >= '0' && Key <= '9') || Key == '\b')) Key = 0;
    });
    return Edit;
}

} // namespace

// The events are hooked after the controls exist, because FormCreate and FormShow use the member
// pointers without null tests. The controls' captions and values are not set here; they arrive
// with those two events.
TPsfrEXCELExportDialog::TPsfrEXCELExportDialog(TPsfrEXCELExport* AFilter, TComponent* AOwner)
    : TForm(AOwner), Filter(AFilter) {
    frSetUpDialog(this, ClientW, ClientH, LoadReportString(psExcelExportSetup));
    chkExportFrames = PlaceOnForm<TCheckBox>(this, ExportFramesAt);
    chkOneSheetPerPage = PlaceOnForm<TCheckBox>(this, OneSheetPerPageAt);
    chkExportRichText = PlaceOnForm<TCheckBox>(this, ExportRichTextAt);
    chkAllTextInGeneralFormat = PlaceOnForm<TCheckBox>(this, AllTextAt);
    lblRichTextEncodingType = PlaceOnForm<TLabel>(this, ComboRows[0][0]);
    cbRichTextEncodingType = PlaceList(this, this, ComboRows[0][1], EncodingNames, 2);
    lblLineSpacing = PlaceOnForm<TLabel>(this, ComboRows[1][0]);
    cbLineSpacing = PlaceList(this, this, ComboRows[1][1], SpacingNames, 7);
    lblColumnSpacing = PlaceOnForm<TLabel>(this, ComboRows[2][0]);
    cbColumnSpacing = PlaceList(this, this, ComboRows[2][1], SpacingNames, 7);
    gbExportImages = PlaceOnForm<TGroupBox>(this, ImagesGroupAt);
    chkExportImages = PlaceOnForm<TCheckBox>(this, ExportImagesAt);
    chkExportImages->SetOnClick(TNotifyEvent([this](TObject*) { chkExportImagesClick(); }));
    lblImageFormat = PlaceInside<TLabel>(gbExportImages, this, ImageFormatLabelAt);
    cbImageFormat = PlaceList(gbExportImages, this, ImageFormatAt, ImageFormatNames, 2);
    gbPositionalGrid = PlaceOnForm<TGroupBox>(this, GridGroupAt);
    lblPositionalGridWidth = PlaceInside<TLabel>(gbPositionalGrid, this, GridRows[0][0]);
    edPositionalGridWidth = PlaceDigitsEdit(gbPositionalGrid, this, GridRows[0][1]);
    lblPositionalGridHeight = PlaceInside<TLabel>(gbPositionalGrid, this, GridRows[1][0]);
    edPositionalGridHeight = PlaceDigitsEdit(gbPositionalGrid, this, GridRows[1][1]);
    btnOK = frPlaceOkButton(this, OkAt);
    // OK closes only when the grid sizes convert.
    btnOK->SetModalResult(mrNone);
    btnOK->SetOnClick(TNotifyEvent([this](TObject*) {
        if (btnOKClick()) SetModalResult(mrOk);
    }));
    btnCancel = frPlaceCancelButton(this, CancelAt);
    SetOnCreate(TNotifyEvent([this](TObject*) { FormCreate(); }));
    SetOnShow(TNotifyEvent([this](TObject*) { FormShow(); }));
}

// Loads the texts by string number through one table, so a new control with a caption needs a row
// here. The list items are not in it: they are the fixed names added by PlaceList.
void TPsfrEXCELExportDialog::FormCreate() {
    SetCaption(LoadReportString(psExcelExportSetup));
    const struct {
        TControl* Control;
        Integer Text;
    } Captions[] = {{chkExportFrames, psExportFrames},
                    {lblLineSpacing, psLineSpacing},
                    {chkAllTextInGeneralFormat, psAllTextInGeneralFormat},
                    {chkExportImages, psIncludeImages},
                    {chkExportRichText, psIncludeRichText},
                    {lblRichTextEncodingType, psRichTextEncoding},
                    {lblImageFormat, psExportImageFormat},
                    {chkOneSheetPerPage, psOneSheetPerPage},
                    {lblColumnSpacing, psColumnSpacing},
                    {gbPositionalGrid, psPositionalGridDimensions},
                    {lblPositionalGridWidth, psPositionalGridWidth},
                    {lblPositionalGridHeight, psPositionalGridHeight},
                    {btnOK, psOK},
                    {btnCancel, psCancel}};
    for (const auto& C : Captions)
        C.Control->SetCaption(LoadReportString(C.Text));
}

// Reads the filter afresh at each show, which overwrites edits left from an earlier showing.
// Enumeration values serve directly as item indexes: a line spacing of 2 selects "One Blank".
void TPsfrEXCELExportDialog::FormShow() {
    chkExportFrames->SetChecked(Filter->ExportFrames);
    chkExportRichText->SetChecked(Filter->ExportRichText);
    cbRichTextEncodingType->SetItemIndex(Filter->GetRichTextEncodingType());
    chkOneSheetPerPage->SetChecked(Filter->GetOneSheetPerPage());
    chkAllTextInGeneralFormat->SetChecked(Filter->GetAllTextInGeneralFormat());
    cbLineSpacing->SetItemIndex(Filter->GetLineSpacing());
    cbColumnSpacing->SetItemIndex(Filter->GetColumnSpacing());
    chkExportImages->SetChecked(Filter->ExportImages);
    cbImageFormat->SetItemIndex(Filter->GetExportImageFormat());
    edPositionalGridWidth->SetText(IntToStr(Filter->GetPositionalGridDimensions()->GetWidth()));
    edPositionalGridHeight->SetText(IntToStr(Filter->GetPositionalGridDimensions()->GetHeight()));
    // Called directly because setting a check box to the state it already has raises no click, and
    // the format controls could then disagree with it.
    chkExportImagesClick();
}

// Only availability and colour change. The chosen format stays selected while images are off, and
// btnOKClick stores it even then.
void TPsfrEXCELExportDialog::chkExportImagesClick() {
    const bool On = chkExportImages->GetChecked();
    lblImageFormat->SetEnabled(On);
    cbImageFormat->SetEnabled(On);
    cbImageFormat->SetColor(On ? clHighlightText : clBtnFace);
}

// Both conversions go to locals before the first write to the filter. With width "20" and an empty
// height, Width becomes 20, the second StrToInt throws, and the filter keeps its old width too.
bool TPsfrEXCELExportDialog::btnOKClick() {
    Integer Width = 0, Height = 0;
    try {
        Width = StrToInt(edPositionalGridWidth->GetText());
        Height = StrToInt(edPositionalGridHeight->GetText());
    } catch (const EConvertError& E) {
        MessageBoxText(E.GetMessage(), Application ? Application->GetTitle() : AnsiString(),
                       MB_OK | MB_ICONERROR);
        return false;
    }
    Filter->ExportFrames = chkExportFrames->GetChecked();
    Filter->ExportRichText = chkExportRichText->GetChecked();
    // Index -1 means nothing is selected; the filter then keeps its own value instead of receiving
    // a cast -1. The other lists are guarded the same way.
    if (cbRichTextEncodingType->GetItemIndex() >= 0)
        Filter->SetRichTextEncodingType(TPsRichTextEncodingType(cbRichTextEncodingType->GetItemIndex()));
    Filter->SetOneSheetPerPage(chkOneSheetPerPage->GetChecked());
    Filter->SetAllTextInGeneralFormat(chkAllTextInGeneralFormat->GetChecked());
    if (cbLineSpacing->GetItemIndex() >= 0)
        Filter->SetLineSpacing(TPsTextSpacing(cbLineSpacing->GetItemIndex()));
    if (cbColumnSpacing->GetItemIndex() >= 0)
        Filter->SetColumnSpacing(TPsTextSpacing(cbColumnSpacing->GetItemIndex()));
    Filter->ExportImages = chkExportImages->GetChecked();
    if (cbImageFormat->GetItemIndex() >= 0)
        Filter->SetExportImageFormat(TpsfrExcelImageFormat(cbImageFormat->GetItemIndex()));
    // The sizes are set in place on the dimensions object the filter hands out, using the numbers
    // already converted above.
    Filter->GetPositionalGridDimensions()->SetWidth(Width);
    Filter->GetPositionalGridDimensions()->SetHeight(Height);
    return true;
}
