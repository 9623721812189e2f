// The export filters' common options dialog (see PsfrExportDialog.h).
#include "report/objects/PsfrExportDialog.h"

#include "report/objects/PsfrExportFilter.h"

#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Builds an options form for export filters, shows a filter's settings in it and writes them back
// on OK. The create event loads the captions and fills the lists; it must run before the show
// event, which selects image format and pixel format by the value an item carries. Two handlers
// keep the image controls' availability in step with the check box and the chosen format. On OK
// both numbers are converted before the filter is changed. The filter pointer is not tested for
// null and must stay valid while the dialog is in use.
constexpr int ClientW = 400, ClientH = 330;

// Form children.
constexpr TfrFormLayout ExportFramesAt{"chkExportFrames", 8, 8, 160, 17};
constexpr TfrFormLayout ExportRichTextAt{"chkExportRichText", 8, 30, 160, 17};
constexpr TfrFormLayout EncodingLabelAt{"lblRichTextEncodingType", 176, 32, 130, 13};
constexpr TfrFormLayout EncodingAt{"cbRichTextEncodingType", 308, 28, 84, 21};
constexpr TfrFormLayout ImagesGroupAt{"gbExportImages", 8, 62, 384, 128};
// A child of the form laid over the group's top edge (54 against 62), so it is not among the
// group's own controls, which chkExportImagesClick switches. Inside the group, unchecking it could
// disable the box itself.
constexpr TfrFormLayout ExportImagesAt{"chkExportImages", 16, 54, 110, 17};
// Rows below the group: label, edit.
constexpr TfrFormLayout TextRows[4][2] = {
    {{"lblTitle", 8, 202, 84, 13}, {"edTitle", 96, 198, 296, 21}},
    {{"lblSubject", 8, 228, 84, 13}, {"edSubject", 96, 224, 296, 21}},
    {{"lblAuthor", 8, 254, 84, 13}, {"edAuthor", 96, 250, 296, 21}},
    {{"lblKeyWord", 8, 280, 84, 13}, {"edKeyWord", 96, 276, 296, 21}}};
constexpr TfrFormLayout OkAt{"btnOK", 236, 302, 75, 25};
constexpr TfrFormLayout CancelAt{"btnCancel", 317, 302, 75, 25};
// Inside the image group: label, box.
constexpr TfrFormLayout ImageRows[4][2] = {
    {{"lblImageFormat", 12, 24, 124, 13}, {"cbImageFormat", 140, 20, 70, 21}},
    {{"lblJPEGQuality", 12, 50, 124, 13}, {"edJPEGQuality", 140, 46, 50, 21}},
    {{"lblImageDPI", 12, 76, 124, 13}, {"edImageDPI", 140, 72, 50, 21}},
    {{"lblImagePixelFormat", 12, 102, 124, 13}, {"cbImagePixelFormat", 140, 98, 80, 21}}};

// FillValues gives each name its position as value and btnOKClick casts that to TPixelFormat, so
// the order has to follow that enumeration: "24 bit" is at 6, as pf24bit is in the VCL.
constexpr const char* PixelFormatNames[] = {"Device", "1 bit", "4 bit", "8 bit", "15 bit",
                                            "16 bit", "24 bit", "32 bit", "Custom"};

// The bounds count from the corner of Parent, while ownership goes to Owner, here the form and not
// the group.
template <class T> T* PlaceIn(TWinControl* Parent, TComponent* Owner, const TfrFormLayout& L) {
    auto* C = new T(Owner);
    C->SetName(L.Name);
    C->SetParent(Parent);
    C->SetBounds(L.X, L.Y, L.W, L.H);
    return C;
}

// The item carrying Value, or -1.
Integer ItemOfValue(TComboBox* Box, Integer Value) {
    // The object slot holds a plain integer put there by FillValues, not a real object, so it must
    // not be dereferenced. The -1 for a missing value means no selection when used as an item
    // index.
    for (Integer I = 0; I < Box->GetItems()->GetCount(); ++I)
        if (reinterpret_cast<intptr_t>(Box->GetItems()->GetObject(I)) == Value) return I;
    return -1;
}

// The -1 for no selection cannot clash with a real value, as FillValues numbers from 0; btnOKClick
// tests for it before casting.
Integer SelectedValue(TComboBox* Box) {
    const Integer I = Box->GetItemIndex();
    return I < 0 ? -1 : Integer(reinterpret_cast<intptr_t>(Box->GetItems()->GetObject(I)));
}

// No selection gives an empty string, so the comparison with "JPG" simply fails.
AnsiString SelectedText(TComboBox* Box) {
    const Integer I = Box->GetItemIndex();
    return I < 0 ? AnsiString() : Box->GetItems()->Get(I);
}

// Clearing first lets the list be filled again without doubling its items. The index travels in
// the object slot through intptr_t, which can hold a pointer's width.
void FillValues(TComboBox* Box, const char* const* Names, Integer Count) {
    Box->GetItems()->Clear();
    for (Integer I = 0; I < Count; ++I) Box->GetItems()->AddObject(Names[I], reinterpret_cast<TObject*>(intptr_t(I)));
}

AnsiString SignedInUser() {
    char Buffer[257] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends the string even if
    // the rest is filled.
    DWORD Size = 256;
    if (!GetUserName(Buffer, &Size)) return AnsiString();
    return AnsiString(Buffer);
}

} // namespace

TPsfrExportDialog::TPsfrExportDialog(TPsfrExportFilter* AFilter, TComponent* AOwner)
    : TForm(AOwner), Filter(AFilter) {
    frSetUpDialog(this, ClientW, ClientH, LoadReportString(psExportOptions));
    chkExportFrames = PlaceOnForm<TCheckBox>(this, ExportFramesAt);
    chkExportRichText = PlaceOnForm<TCheckBox>(this, ExportRichTextAt);
    lblRichTextEncodingType = PlaceOnForm<TLabel>(this, EncodingLabelAt);
    cbRichTextEncodingType = PlaceOnForm<TComboBox>(this, EncodingAt);
    cbRichTextEncodingType->SetStyle(csDropDownList);
    gbExportImages = PlaceOnForm<TGroupBox>(this, ImagesGroupAt);
    chkExportImages = PlaceOnForm<TCheckBox>(this, ExportImagesAt);
    chkExportImages->SetOnClick(TNotifyEvent([this](TObject*) { chkExportImagesClick(); }));
    // Addresses of the member pointers let the loop assign the members, so their order must match
    // the rows of ImageRows. The boxes differ in type and are placed one by one with the same row
    // numbers: row 1 is JPEG quality in both.
    TLabel** ImageLabels[4] = {&lblImageFormat, &lblJPEGQuality, &lblImageDPI, &lblImagePixelFormat};
    for (int I = 0; I < 4; ++I) *ImageLabels[I] = PlaceIn<TLabel>(gbExportImages, this, ImageRows[I][0]);
    cbImageFormat = PlaceIn<TComboBox>(gbExportImages, this, ImageRows[0][1]);
    cbImageFormat->SetStyle(csDropDownList);
    cbImageFormat->OnChange = TNotifyEvent([this](TObject*) { cbImageFormatChange(); });
    edJPEGQuality = PlaceIn<TEdit>(gbExportImages, this, ImageRows[1][1]);
    edJPEGQuality->OnKeyPress = TKeyPressEvent([](TObject*, char& Key) {
        if (!((Key >= '0' && Key <= '9') || Key == '\b')) Key = 0;
    });
    edImageDPI = PlaceIn<TEdit>(gbExportImages, this, ImageRows[2][1]);
    cbImagePixelFormat = PlaceIn<TComboBox>(gbExportImages, this, ImageRows[3][1]);
    cbImagePixelFormat->SetStyle(csDropDownList);
    TLabel** RowLabels[4] = {&lblTitle, &lblSubject, &lblAuthor, &lblKeyWord};
    TEdit** RowEdits[4] = {&edTitle, &edSubject, &edAuthor, &edKeyWord};
    for (int I = 0; I < 4; ++I) {
        *RowLabels[I] = PlaceOnForm<TLabel>(this, TextRows[I][0]);
        *RowEdits[I] = PlaceOnForm<TEdit>(this, TextRows[I][1]);
    }
    btnOK = frPlaceOkButton(this, OkAt);
    // OK closes only when the numbers convert.
    btnOK->SetModalResult(mrNone);
    btnOK->SetOnClick(TNotifyEvent([this](TObject*) {
        if (btnOKClick()) SetModalResult(mrOk);
    }));
    btnCancel = frPlaceCancelButton(this, CancelAt);
    SetOnCreate(TNotifyEvent([this](TObject*) { FormCreate(); }));
    SetOnShow(TNotifyEvent([this](TObject*) { FormShow(); }));
}

// Sets the width from the caption, measured in the box's own font on the canvas of a throwaway 1 x
// 1 bitmap, plus 20 pixels to leave room for the check mark. A caption 90 pixels wide gives a
// width of 110.
void TPsfrExportDialog::FitCheckBox(TCheckBox* Box) {
    TBitmap Measure;
    Measure.SetSize(1, 1);
    Measure.GetCanvas()->GetFont()->Assign(Box->GetFont());
    Box->SetWidth(Measure.GetCanvas()->TextWidth(Box->GetCaption()) + 20);
}

void TPsfrExportDialog::ApplyCaptions() {
    SetCaption(LoadReportString(psExportOptions));
    const struct {
        TControl* Control;
        Integer Text;
    } Captions[] = {{chkExportFrames, psExportFrames},         {chkExportRichText, psExportRichText},
                    {lblRichTextEncodingType, psRichTextEncoding}, {lblImageDPI, psImageDPI},
                    {lblImagePixelFormat, psImagePixelFormat}, {chkExportImages, psExportImages},
                    {lblImageFormat, psExportImageFormat},     {lblJPEGQuality, psJPEGQuality},
                    {lblTitle, psTitle},                       {lblSubject, psSubject},
                    {lblAuthor, psAuthor},                     {lblKeyWord, psKeywords},
                    {btnOK, psOK},                             {btnCancel, psCancel}};
    for (const auto& C : Captions) C.Control->SetCaption(LoadReportString(C.Text));
    // Has to follow the loop, since the width is measured from the caption just set; it replaces
    // the layout table's width.
    FitCheckBox(chkExportFrames);
    FitCheckBox(chkExportRichText);
    FitCheckBox(chkExportImages);
}

void TPsfrExportDialog::FormCreate() {
    ApplyCaptions();
    // Positions become TPsfrImageFormat values: GIF 0, JPG 1, BMP 2. The text "JPG" matters as
    // well, since cbImageFormatChange compares it.
    const char* const Formats[] = {"GIF", "JPG", "BMP"};
    FillValues(cbImageFormat, Formats, 3);
    const char* const Encodings[] = {"Image", "Plain Text"};
    FillValues(cbRichTextEncodingType, Encodings, 2);
    FillValues(cbImagePixelFormat, PixelFormatNames, 9);
}

void TPsfrExportDialog::FormShow() {
    chkExportFrames->SetChecked(Filter->ExportFrames);
    chkExportRichText->SetChecked(Filter->ExportRichText);
    chkExportImages->SetChecked(Filter->ExportImages);
    // A format that no item carries selects nothing, and btnOKClick then leaves the filter's
    // format alone.
    cbImageFormat->SetItemIndex(ItemOfValue(cbImageFormat, Filter->ExportImageFormat));
    edJPEGQuality->SetText(IntToStr(Filter->JPEGQuality));
    edImageDPI->SetText(IntToStr(Filter->ImageDPI));
    cbImagePixelFormat->SetItemIndex(ItemOfValue(cbImagePixelFormat, Filter->ImagePixelFormat));
    cbRichTextEncodingType->SetItemIndex(0);
    edTitle->SetText(Filter->Title);
    edSubject->SetText(Filter->Subject);
    // The signed-in user's name is a proposal for an empty author, but OK stores whatever the box
    // shows, so accepting it makes it the filter's author.
    edAuthor->SetText(Filter->Author.empty() ? SignedInUser() : Filter->Author);
    edKeyWord->SetText(Filter->Keywords);
    chkExportImagesClick();
}

// The whole group is switched first, then the JPEG quality controls are narrowed down. With the
// box checked and "BMP" chosen, the group goes on and quality goes off again; the reverse order
// could leave quality enabled.
void TPsfrExportDialog::chkExportImagesClick() {
    EnableControls(gbExportImages, chkExportImages->GetChecked());
    cbImageFormatChange();
}

void TPsfrExportDialog::cbImageFormatChange() {
    // Both conditions are needed, as the list keeps its selection while images are off.
    const bool Jpeg = chkExportImages->GetChecked() && SelectedText(cbImageFormat) == "JPG";
    lblJPEGQuality->SetEnabled(Jpeg);
    edJPEGQuality->SetEnabled(Jpeg);
    edJPEGQuality->SetColor(Jpeg ? clWindow : clInactiveBorder);
}

// Quality and DPI are converted whatever the image choices are, so both boxes need a number even
// while disabled. Quality "80" with DPI "abc" shows the error and leaves the filter's quality as
// it was.
bool TPsfrExportDialog::btnOKClick() {
    Integer Quality = 0, Dpi = 0;
    try {
        Quality = StrToInt(edJPEGQuality->GetText());
        Dpi = StrToInt(edImageDPI->GetText());
    } catch (const EConvertError& E) {
        MessageBoxText(E.GetMessage(), Application ? Application->GetTitle() : AnsiString(), MB_OK | MB_ICONERROR);
        return false;
    }
    Filter->ExportFrames = chkExportFrames->GetChecked();
    Filter->ExportRichText = chkExportRichText->GetChecked();
    Filter->ExportImages = chkExportImages->GetChecked();
    if (SelectedValue(cbImageFormat) >= 0) Filter->ExportImageFormat = TPsfrImageFormat(SelectedValue(cbImageFormat));
    Filter->JPEGQuality = Quality;
    Filter->ImageDPI = Dpi;
    if (SelectedValue(cbImagePixelFormat) >= 0)
        Filter->ImagePixelFormat = TPixelFormat(SelectedValue(cbImagePixelFormat));
    Filter->Title = edTitle->GetText();
    Filter->Subject = edSubject->GetText();
    Filter->Author = edAuthor->GetText();
    Filter->Keywords = edKeyWord->GetText();
    return true;
}
