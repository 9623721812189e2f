/*
 * Builds and runs a modal window around a filter control. ShowFilterControlDialog creates the
 * form, calls Initialize, shows it and frees it. The constructor makes the panels, buttons and
 * file dialogs, while the filter control, texts and remembered bounds wait for Initialize, so
 * Initialize has to run before a button can be clicked. The button handlers pass their work to the
 * filter control and, after a file is opened or saved, to SetFileName. The bounds live in one
 * static record, written on closing and read by the next Initialize.
 */
#include "ui/editors/cxFilterControlDialog.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Icons.h"
#include "ui/foundation/cxButtons.h"
#include "ui/foundation/cxLookAndFeel.h"

// SetFileName joins this text with " - [%s]" and gives the result to Format, so a translation must
// not hold a bare percent sign.
const TResStringRec cxSFilterControlDialogCaption = {0, "cxSFilterControlDialogCaption", "Filter builder"};
const TResStringRec cxSFilterControlDialogNewFile = {0, "cxSFilterControlDialogNewFile", "untitled.flt"};
const TResStringRec cxSFilterControlDialogOpenDialogCaption = {0, "cxSFilterControlDialogOpenDialogCaption",
                                                               "Open an existing filter"};
const TResStringRec cxSFilterControlDialogSaveDialogCaption = {0, "cxSFilterControlDialogSaveDialogCaption",
                                                               "Save the active filter to file"};
const TResStringRec cxSFilterControlDialogFileExt = {0, "cxSFilterControlDialogFileExt", "flt"};
const TResStringRec cxSFilterControlDialogFileFilter = {0, "cxSFilterControlDialogFileFilter",
                                                        "Filters (*.flt)|*.flt"};
// The ampersand marks the access key, here S; a translation should keep it unique among the
// dialog's buttons.
const TResStringRec cxSFilterControlDialogActionSaveCaption = {0, "cxSFilterControlDialogActionSaveCaption",
                                                               "&Save As..."};
const TResStringRec cxSFilterControlDialogActionOpenCaption = {0, "cxSFilterControlDialogActionOpenCaption",
                                                               "&Open..."};
const TResStringRec cxSFilterControlDialogActionApplyCaption = {0, "cxSFilterControlDialogActionApplyCaption",
                                                                "&Apply"};
const TResStringRec cxSFilterControlDialogActionOkCaption = {0, "cxSFilterControlDialogActionOkCaption", "OK"};
const TResStringRec cxSFilterControlDialogActionCancelCaption = {0, "cxSFilterControlDialogActionCancelCaption",
                                                                 "Cancel"};

namespace {

// The form's layout: 526 x 363 at first, at least 520 x 165.
constexpr int FormW = 526, FormH = 363, MinW = 520, MinH = 165;
struct TButtonLayout {
    const char* Name;
    bool Right; // on pnlBottomRight, else on pnlBottom
    int X, Y, W, H;
    const char* Hint;
};
// In a VCL hint the part before the bar is the pop-up text and the part after it is the longer
// status text.
constexpr TButtonLayout OpenLayout{"btOpen", false, 6, 8, 74, 23, "Open|Opens an existing filter"};
constexpr TButtonLayout SaveLayout{"btSave", false, 85, 8, 76, 23, "Save As|Saves the active filter with a new name"};
constexpr TButtonLayout OkLayout{"btOk", true, 7, 8, 74, 23, ""};
constexpr TButtonLayout CancelLayout{"btCancel", true, 88, 8, 75, 23, ""};
// The right edge is 167 + 75 = 242, inside the 248 of BottomRightW; a wider button needs a wider
// panel.
constexpr TButtonLayout ApplyLayout{"btApply", true, 167, 8, 75, 23, ""};
constexpr int BottomH = 38, BottomRightW = 248;

// ASize is the height for a bottom panel and the width for any other alignment. AOwner frees the
// panel, AParent shows it. The caption is cleared after naming, since a VCL control may take its
// name as its caption.
TPanel* PlacePanel(TWinControl* AParent, TComponent* AOwner, const char* AName, TAlign AAlign, int ASize) {
    auto* P = new TPanel(AOwner);
    P->SetName(AName);
    P->SetParent(AParent);
    P->SetBevelOuter(bvNone);
    P->SetCaption("");
    if (AAlign == alBottom)
        P->SetHeight(ASize);
    else
        P->SetWidth(ASize);
    P->SetAlign(AAlign);
    return P;
}

// The form's icon, 16 x 16: a funnel. '#' outline, 'o' body, '.' clear.
constexpr int IconSize = 16;
// Each string must hold 16 characters, because AssignFunnelIcon reads Row[X] for X from 0 to 15
// without looking at the length.
constexpr const char* FunnelIcon[IconSize] = {
    "................", ".##############.", ".#oooooooooooo#.", "..#oooooooooo#..",
    "...#oooooooo#...", "....#oooooo#....", ".....#oooo#.....", "......#oo#......",
    "......#oo#......", "......#oo#......", "......#oo#......", "......#oo#......",
    "......#oo#......", "......####......", "................", "................"};
constexpr std::uint32_t IconOutline = 0x203060, IconBody = 0x4080D0; // 0x00RRGGBB

void AssignFunnelIcon(TPicture* APicture) {
    TIconImage I;
    I.Width = I.Height = IconSize;
    I.BitCount = 24;
    for (const char* Row : FunnelIcon)
        for (int X = 0; X < IconSize; ++X) {
            // Pixels and Mask grow in step, one entry for each cell, row by row from the top. A
            // '.' gives colour 0 with the mask set, which leaves the background showing in a
            // Windows icon. The second row thus gives one masked cell, 14 outline cells and one
            // masked cell.
            I.Pixels.push_back(Row[X] == '#' ? IconOutline : Row[X] == 'o' ? IconBody : 0);
            I.Mask.push_back(Row[X] == '.');
        }
    TIcon Icon;
    Icon.SetImage(I);
    APicture->SetIcon(&Icon);
}

} // namespace

// All forms are checked for stay-on-top before the active one is considered. ADialog is skipped in
// the loop and refused at the end, as a window can't own itself when its handle is made while it
// is active.
TCustomForm* FilterControlDialogOwnerForm(const TCustomForm* ADialog) {
    if (!Screen) return nullptr;
    for (Integer I = 0; I < Screen->GetFormCount(); ++I) {
        TCustomForm* F = Screen->GetForms(I);
        if (F != ADialog && F->GetFormStyle() == fsStayOnTop) return nullptr;
    }
    TCustomForm* Active = Screen->GetActiveForm();
    return Active != ADialog ? Active : nullptr;
}

TFilterControlDialogBounds& FilterControlDialogBounds() {
    // Made at the first call and shared by all dialogs of the process; the reference lets
    // RememberBounds write into it.
    static TFilterControlDialogBounds Bounds;
    return Bounds;
}

TfmFilterControlDialog::TfmFilterControlDialog(TComponent* AOwner) : TForm(AOwner) {
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetBorderStyle(bsSizeable);
    SetWidth(FormW);
    SetHeight(FormH);
    GetConstraints()->SetMinWidth(MinW);
    GetConstraints()->SetMinHeight(MinH);
    SetShowHint(true);
    AssignFunnelIcon(GetIcon());
    pnlBottom = PlacePanel(this, this, "pnlBottom", alBottom, BottomH);
    // Lies inside pnlBottom and is aligned right, so OK, Cancel and Apply follow the window's
    // right edge while Open and Save stay at the left.
    pnlBottomRight = PlacePanel(pnlBottom, this, "pnlBottomRight", alRight, BottomRightW);
    // Pairs the address of each button field with its layout, so one loop creates the button and
    // fills the field. A new button needs its entry here before the lines below use it.
    for (auto [Button, L] : {std::pair{&btOpen, &OpenLayout}, {&btSave, &SaveLayout}, {&btOk, &OkLayout},
                             {&btCancel, &CancelLayout}, {&btApply, &ApplyLayout}}) {
        auto* B = new TcxButton(this);
        B->SetName(L->Name);
        B->SetParent(L->Right ? pnlBottomRight : pnlBottom);
        B->SetBounds(L->X, L->Y, L->W, L->H);
        B->SetHint(L->Hint);
        *Button = B;
    }
    btCancel->SetCancel(true);
    // The modal result closes the dialog by itself, so Cancel needs no click handler.
    btCancel->SetModalResult(mrCancel);
    btOpen->SetOnClick(TNotifyEvent(this, &TfmFilterControlDialog::btOpenClick));
    btSave->SetOnClick(TNotifyEvent(this, &TfmFilterControlDialog::btSaveClick));
    btApply->SetOnClick(TNotifyEvent(this, &TfmFilterControlDialog::btApplyClick));
    btOk->SetOnClick(TNotifyEvent(this, &TfmFilterControlDialog::btOkClick));
    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetName("OpenDialog");
    SaveDialog = new TSaveDialog(this);
    SaveDialog->SetName("SaveDialog");
    SaveDialog->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
}

TfmFilterControlDialog::~TfmFilterControlDialog() {
    // Null if Initialize never ran, which delete accepts. This body runs before TForm's
    // destructor, so the control goes while its parent form still exists.
    delete FFilterControl;
}

// Meant to be called once for each dialog, after the constructor: it makes a new filter control on
// every call and uses the buttons and file dialogs made there.
void TfmFilterControlDialog::Initialize(TComponent* ALink, TcxLookAndFeel* ALookAndFeel, TColor AColor,
                                        const AnsiString& AInitialDir, TNotifyEvent AOnApplyFilter) {
    FFilterControl = new TcxFilterControl(nullptr);
    FFilterControl->SetParent(this);
    if (ALookAndFeel) {
        for (TcxButton* B : {btOpen, btSave, btOk, btCancel, btApply})
            B->SetLookAndFeel(ALookAndFeel);
        FFilterControl->SetLookAndFeel(ALookAndFeel);
    }
    TInterfacePtr<IcxFilterControlDialog> Setter;
    // The link is set through an interface; a control that doesn't support it is left unlinked
    // without an error.
    if (Supports(static_cast<TObject*>(FFilterControl), Setter)) Setter->SetDialogLinkComponent(ALink);
    if (AColor != clDefault) FFilterControl->SetColor(AColor);
    FFilterControl->OnApplyFilter = AOnApplyFilter;

    SetFileName(LoadResString(&cxSFilterControlDialogNewFile));
    // The cast gives both list entries one type. The titles differ, so they are set after the
    // loop.
    for (TOpenDialog* D : {OpenDialog, static_cast<TOpenDialog*>(SaveDialog)}) {
        D->SetInitialDir(AInitialDir);
        D->SetDefaultExt(LoadResString(&cxSFilterControlDialogFileExt));
        D->SetFilter(LoadResString(&cxSFilterControlDialogFileFilter));
    }
    OpenDialog->SetTitle(LoadResString(&cxSFilterControlDialogOpenDialogCaption));
    SaveDialog->SetTitle(LoadResString(&cxSFilterControlDialogSaveDialogCaption));
    btSave->SetCaption(LoadResString(&cxSFilterControlDialogActionSaveCaption));
    btOpen->SetCaption(LoadResString(&cxSFilterControlDialogActionOpenCaption));
    btApply->SetCaption(LoadResString(&cxSFilterControlDialogActionApplyCaption));
    btOk->SetCaption(LoadResString(&cxSFilterControlDialogActionOkCaption));
    btCancel->SetCaption(LoadResString(&cxSFilterControlDialogActionCancelCaption));
    FFilterControl->SetAlign(alClient);
    FFilterControl->OnKeyPress = TKeyPressEvent(this, &TfmFilterControlDialog::FilterControlKeyPress);

    const TFilterControlDialogBounds& B = FilterControlDialogBounds();
    // A value of -1 in either coordinate means no remembered place, and the window is centred.
    // poDesigned makes the form keep the Left and Top set here.
    if (B.Left != -1 && B.Top != -1) {
        SetPosition(poDesigned);
        SetLeft(B.Left);
        SetTop(B.Top);
    } else {
        SetPosition(poScreenCenter);
    }
    // Width and height are tested apart from the place; while they are still -1 the constructor's
    // 526 x 363 stands.
    if (B.Width > 0) SetWidth(B.Width);
    if (B.Height > 0) SetHeight(B.Height);
}

// Keeps the save dialog and the caption on the same file: "a.flt" gives "Filter builder -
// [a.flt]". The name is passed as an argument, so a percent sign in it isn't read as a format.
void TfmFilterControlDialog::SetFileName(const AnsiString& AName) {
    SaveDialog->SetFileName(AName);
    SetCaption(Format(LoadResString(&cxSFilterControlDialogCaption) + " - [%s]", {AName}));
}

// Runs from DoClose and again after the modal loop; the later values replace the earlier ones. The
// form must still exist.
void TfmFilterControlDialog::RememberBounds() {
    TFilterControlDialogBounds& B = FilterControlDialogBounds();
    B.Left = GetLeft();
    B.Top = GetTop();
    B.Width = GetWidth();
    B.Height = GetHeight();
}

void TfmFilterControlDialog::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    // Set after the base class has filled Params, to replace its choice. With no owner form the
    // base class's parent window stays.
    if (TCustomForm* OwnerForm = FilterControlDialogOwnerForm(this)) Params.WndParent = OwnerForm->GetHandle();
}

void TfmFilterControlDialog::DoClose(TCloseAction& Action) {
    RememberBounds();
    TForm::DoClose(Action);
}

void TfmFilterControlDialog::btOpenClick(TObject*) {
    // Clears the name chosen last time, so the dialog doesn't offer it again.
    OpenDialog->SetFileName("");
    if (!OpenDialog->Execute()) return;
    // Loads before the name changes: if loading throws, the caption and the save name still show
    // the former file.
    FFilterControl->LoadFromFile(OpenDialog->GetFileName());
    SetFileName(OpenDialog->GetFileName());
}

void TfmFilterControlDialog::btSaveClick(TObject*) {
    if (!SaveDialog->Execute()) return;
    // Saves first for the same reason: a failed write leaves the old name in place.
    FFilterControl->SaveToFile(SaveDialog->GetFileName());
    SetFileName(SaveDialog->GetFileName());
}

void TfmFilterControlDialog::btApplyClick(TObject*) {
    FFilterControl->ApplyFilter();
}

void TfmFilterControlDialog::btOkClick(TObject*) {
    // Applies before the modal result is set, so an exception from ApplyFilter leaves the dialog
    // open.
    FFilterControl->ApplyFilter();
    SetModalResult(mrOk);
}

void TfmFilterControlDialog::FilterControlKeyPress(TObject*, char& Key) {
    // The filter control asks for all keys, so Escape is caught here instead of being left to the
    // Cancel button.
    if (Key == '\x1b') SetModalResult(mrCancel);
}

bool ShowFilterControlDialog(TComponent* ALink, TcxLookAndFeel* ALookAndFeel, TColor AColor,
                             const AnsiString& AInitialDir, TNotifyEvent AOnShow, TNotifyEvent AOnApplyFilter) {
    auto* Dialog = new TfmFilterControlDialog(Application);
    // Frees the dialog on every way out, also when Initialize or the modal loop throws.
    ScopeGuard Free([Dialog] { Dialog->Free(); });
    Dialog->AfterConstruction();
    Dialog->Initialize(ALink, ALookAndFeel, AColor, AInitialDir, AOnApplyFilter);
    Dialog->OnShow = AOnShow;
    const Integer Result = ShowDialogForm(Dialog);
    Dialog->RememberBounds();
    // Tells how the dialog closed, not whether a filter was applied: Apply followed by Cancel
    // gives false.
    return Result == mrOk;
}
