/*
 * Runs two modal dialogs, one to pick a template file and one to collect the comment and picture
 * for saving a template. NewFromTemplate hands back just the chosen file name, while
 * SaveAsTemplate has the report write the file itself. Both call Prepare before showing the form
 * and read its controls before a guard frees it. In the picking dialog a selection runs
 * ItemChosen, which sets the OK button and loads the description through the current report.
 */
#include "report/designer/frTemplForm.h"

#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WindowDefs.h"

namespace {

constexpr const char* TemplateExt = ".frt";

// A 32 x 32 sheet with a header band and ruled lines: a report template.
void AddTemplateIcon(TImageList* Images) {
    TBitmap Icon;
    Icon.SetWidth(32);
    Icon.SetHeight(32);
    TCanvas* C = Icon.GetCanvas();
    // The sheet starts at column 5, so the corner pixel keeps this colour, and AddMasked below
    // must name the same one.
    C->GetBrush()->SetColor(clOlive); // the transparent colour: the bottom-left pixel
    C->FillRect(Rect(0, 0, 32, 32));
    C->GetPen()->SetColor(clBlack);
    C->GetBrush()->SetColor(clWhite);
    C->Rectangle(5, 1, 27, 31);
    C->GetBrush()->SetColor(clNavy);
    C->FillRect(Rect(8, 4, 24, 9));
    C->GetPen()->SetColor(clGray);
    // Six lines, at 12, 15, 18, 21, 24 and 27, inside the sheet's lower edge at 30.
    for (int Y = 12; Y < 28; Y += 3) {
        C->MoveTo(8, Y);
        C->LineTo(24, Y);
    }
    Images->AddMasked(&Icon, clOlive);
}

} // namespace

AnsiString frTemplateFolder(const AnsiString& Dir) {
    // Both branches end in a backslash, so a file name or mask can be appended directly.
    if (Dir.empty()) return ExtractFilePath(ParamStr(0));
    return IncludeTrailingBackslash(Dir);
}

TfrTemplForm::TfrTemplForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frTemplForm");
    frSetUpDialog(this, 420, 262, "New report");
    Images = new TImageList(this);
    // The cell size has to match the 32 x 32 icon and be set before the icon goes in.
    Images->SetWidth(32);
    Images->SetHeight(32);
    AddTemplateIcon(Images);
    LV1 = PlaceOnForm<TListView>(this, {"LV1", 8, 8, 236, 214});
    LV1->SetLargeImages(Images);
    LV1->OnSelectItem = [this](TObject*) { ItemChosen(); };
    // A double click counts as OK only while that button is enabled, that is, with a template
    // chosen. OkBtn is created further down but read only at the click.
    LV1->OnDblClick = [this](TObject*) {
        if (OkBtn->GetEnabled()) SetModalResult(mrOk);
    };
    GroupBox1 = PlaceOnForm<TGroupBox>(this, {"GroupBox1", 252, 8, 160, 214});
    GroupBox1->SetCaption("Description");
    Image1 = PlaceInside<TImage>(GroupBox1, this, {"Image1", 48, 18, 64, 64});
    Image1->SetCenter(true);
    Memo1 = PlaceInside<TMemo>(GroupBox1, this, {"Memo1", 8, 88, 144, 116});
    Memo1->SetReadOnly(true);
    Memo1->SetColor(clBtnFace);
    OkBtn = frPlaceOkButton(this, {"OkBtn", 256, 230, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 337, 230, 75, 25});
}

void TfrTemplForm::Prepare(const AnsiString& Dir) {
    FFolder = frTemplateFolder(Dir);
    LV1->Clear();
    TSearchRec F;
    // FindFirst and FindNext return 0 while there is a match; any other result ends the list, so a
    // missing folder just leaves it empty.
    for (Integer R = FindFirst(FFolder + "*" + TemplateExt, faAnyFile & ~faDirectory, F); R == 0; R = FindNext(F))
        if (!(F.Attr & faDirectory)) LV1->AddItem(ChangeFileExt(F.Name, ""), 0);
    FindClose(F);
    Memo1->Clear();
    Image1->GetPicture()->Assign(nullptr);
    OkBtn->SetEnabled(false);
}

AnsiString TfrTemplForm::TemplateFileName() const {
    const Integer I = LV1->GetItemIndex();
    // The index is negative without a selection, and the empty name is what ItemChosen and
    // NewFromTemplate test for.
    return I < 0 ? AnsiString() : FFolder + LV1->GetItem(I).Caption + TemplateExt;
}

void TfrTemplForm::ItemChosen() {
    // Clearing comes first, so a template that fails to load does not keep the previous one's
    // description.
    Memo1->Clear();
    Image1->GetPicture()->Assign(nullptr);
    const AnsiString Name = TemplateFileName();
    // OK follows the selection alone and does not wait for the description to load.
    OkBtn->SetEnabled(!Name.empty());
    auto* Report = CurReport;
    if (Name.empty() || !Report) return;
    TStringList Lines;
    TBitmap Picture;
    try {
        // The description is read into locals and reaches the controls only after the whole load
        // succeeds, so a failure halfway shows nothing partial.
        Report->LoadTemplate(Name, &Lines, &Picture, false);
    } catch (const Exception&) {
        // A file that is no template shows no description.
        return;
    }
    Memo1->GetLines()->Assign(&Lines);
    Image1->GetPicture()->Assign(&Picture);
}

TfrTemplNewForm::TfrTemplNewForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frTemplNewForm");
    frSetUpDialog(this, 330, 218, "New report template");
    Label1 = PlaceOnForm<TLabel>(this, {"Label1", 8, 8, 120, 13});
    Label1->SetCaption("&Comment");
    Memo1 = PlaceOnForm<TMemo>(this, {"Memo1", 8, 24, 204, 154});
    Label1->SetFocusControl(Memo1);
    GroupBox1 = PlaceOnForm<TGroupBox>(this, {"GroupBox1", 220, 8, 102, 118});
    GroupBox1->SetCaption("Icon");
    Image1 = PlaceInside<TImage>(GroupBox1, this, {"Image1", 19, 18, 64, 64});
    Image1->SetCenter(true);
    FileBtn = PlaceInside<TButton>(GroupBox1, this, {"FileBtn", 13, 86, 75, 25});
    FileBtn->SetCaption("&File...");
    FileBtn->OnClick = [this](TObject*) { LoadPicture(); };
    OkBtn = frPlaceOkButton(this, {"OkBtn", 166, 186, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 247, 186, 75, 25});
}

void TfrTemplNewForm::Prepare() {
    Memo1->Clear();
    Image1->GetPicture()->Assign(nullptr);
    SetActiveControl(Memo1);
}

void TfrTemplNewForm::LoadPicture() {
    TOpenDialog Dialog(nullptr);
    Dialog.SetFilter(AnsiString("Bitmap file") + " (*.bmp)|*.bmp");
    // Cancelling the file dialog keeps the picture already chosen.
    if (!Dialog.Execute()) return;
    try {
        Image1->GetPicture()->LoadFromFile(Dialog.GetFileName());
    } catch (const Exception& E) {
        // A file that cannot be loaded is reported here, and the template dialog stays open for
        // another try.
        MessageBoxText(E.GetMessage(), "Error", MB_OK | MB_ICONERROR);
    }
}

namespace {

bool NewFromTemplate(TfrDesignerForm* Designer, AnsiString& TemplateName) {
    if (!Designer) return false;
    // The folder is refreshed from the designer component when there is one; otherwise the form's
    // last folder is used.
    if (DesignerInstance) Designer->TemplateDir = DesignerInstance->GetTemplateDir();
    auto* Form = new TfrTemplForm(nullptr);
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Prepare(Designer->TemplateDir);
    if (ShowDialogForm(Form) != mrOk) return false;
    // TemplateName is changed only after OK, so a cancelled dialog leaves the caller's value
    // alone.
    TemplateName = Form->TemplateFileName();
    return !TemplateName.empty();
}

bool SaveAsTemplate(TfrDesignerForm* Designer) {
    TfrReport* Report = Designer ? Designer->Report() : nullptr;
    if (!Report) return false;
    auto* Form = new TfrTemplNewForm(nullptr);
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Prepare();
    if (ShowDialogForm(Form) != mrOk) return false;
    // The bitmap and the comment lines belong to the form, so the save has to finish before the
    // guard frees it.
    TBitmap* Picture = Form->Image1->GetPicture()->GetBitmap();
    // The dialog asks for no file name; the designer's TemplateFileName must be set before this
    // entry is called.
    Report->SaveTemplate(Designer->TemplateFileName, Form->Memo1->GetLines(), Picture);
    return true;
}

} // namespace

void frRegisterTemplateDialogs() {
    // Fills the two designer entries that open these dialogs; the functions are not reachable by
    // name outside this file.
    frDesignerEntries.NewFromTemplate = &NewFromTemplate;
    frDesignerEntries.SaveAsTemplate = &SaveAsTemplate;
}
