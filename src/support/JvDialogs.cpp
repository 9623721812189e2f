/*
 * Runs the platform's file dialogs with this component's captions, focus, view and size, and
 * reports a return without a file through OnError. Execute calls the virtual RunPlatformDialog,
 * which hands over the settings collected by Look, shows the dialog and then raises the stored
 * size to the natural one. TJvSaveDialog replaces just that step, so both kinds share the error
 * report. While the window is up, it calls back through the functions placed in the look.
 */
#include "support/JvDialogs.h"

#include "platform/rtl/Files.h"

#include <algorithm>

void TJvOpenDialog::Published(TPublisher& P) {
    using D = TJvOpenDialog;
    // The defaults below match the field initialisers in the class. Streaming normally leaves out
    // a property at its default, so the two have to change together.
    P.Prop("AboutJv", &D::GetAboutJv, &D::SetAboutJv).Stored(false);
    P.Prop("ActiveControl", &D::GetActiveControl, &D::SetActiveControl).Default(acEdit);
    P.Prop("ActiveStyle", &D::GetActiveStyle, &D::SetActiveStyle).Default(asSmallIcon);
    P.Prop("AutoSize", &D::GetAutoSize, &D::SetAutoSize).Default(false);
    P.Prop("DefBtnCaption", &D::GetDefBtnCaption, &D::SetDefBtnCaption);
    P.Prop("FilterLabelCaption", &D::GetFilterLabelCaption, &D::SetFilterLabelCaption);
    P.Prop("Height", &D::GetHeight, &D::SetHeight).Default(0);
    P.Prop("UseUserSize", &D::GetUseUserSize, &D::SetUseUserSize).Default(false);
    P.Prop("Width", &D::GetWidth, &D::SetWidth).Default(0);
    P.Prop("OnError", &D::GetOnError, &D::SetOnError);
    P.Prop("OnShareViolation", &D::GetOnShareViolation, &D::SetOnShareViolation);
}

TFileDialogLook TJvOpenDialog::Look() {
    TFileDialogLook L;
    L.OkCaption = FDefBtnCaption;
    L.TypeLabelCaption = FFilterLabelCaption;
    L.ListFocus = FActiveControl == acListView;
    L.Details = FActiveStyle == asReport;
    L.Sized = FUseUserSize;
    L.Width = FWidth;
    L.Height = FHeight;
    // The hook is installed only if an event is assigned when the look is built, so an override of
    // DoShareViolation is not reached without one. It captures this dialog, which must outlive the
    // look.
    if (FOnShareViolation) L.ShareViolation = [this](const AnsiString&) { return DoShareViolation(); };
    // The save dialog runs a platform dialog of its own: its window is this one's.
    L.Shown = [this](TCustomForm* Window) { WindowShown(Window); };
    return L;
}

void TJvOpenDialog::SetDefBtnCaption(const AnsiString& V) {
    if (V == FDefBtnCaption) return;
    FDefBtnCaption = V;
    ShowCaptions(FDefBtnCaption, FFilterLabelCaption);
}

void TJvOpenDialog::SetFilterLabelCaption(const AnsiString& V) {
    if (V == FFilterLabelCaption) return;
    FFilterLabelCaption = V;
    ShowCaptions(FDefBtnCaption, FFilterLabelCaption);
}

void TJvOpenDialog::DoShow() {
    // Size and captions are settled first, so an OnShow handler already sees the raised Width and
    // Height.
    TakeNaturalSize(GetNaturalWidth(), GetNaturalHeight());
    ShowCaptions(FDefBtnCaption, FFilterLabelCaption);
    TOpenDialog::DoShow();
}

// A natural size of 0 or less is ignored. With a natural width of 420, a stored 300 becomes 420
// and a stored 600 stays.
void TJvOpenDialog::TakeNaturalSize(Integer Width, Integer Height) {
    // After a showing the stored size is never below the natural one.
    if (Width > 0) FWidth = std::max(FWidth, Width);
    if (Height > 0) FHeight = std::max(FHeight, Height);
}

bool TJvOpenDialog::RunPlatformDialog() {
    SetLook(Look());
    const bool Result = TOpenDialog::Execute();
    TakeNaturalSize(GetNaturalWidth(), GetNaturalHeight());
    return Result;
}

bool TJvOpenDialog::Execute() {
    const bool Result = RunPlatformDialog();
    // The platform's dialogs have no extended error: every way of coming
    // back without a file is the plain cancel.
    if (!Result) DoError(0);
    return Result;
}

void TJvOpenDialog::DoError(Cardinal ErrorCode) {
    if (FOnError) FOnError(this, ErrorCode);
}

bool TJvOpenDialog::DoShareViolation() {
    // A handler that leaves CanClose alone accepts the file.
    bool CanClose = true;
    if (FOnShareViolation) FOnShareViolation(this, CanClose);
    return CanClose;
}

bool TJvSaveDialog::RunPlatformDialog() {
    // The save dialog's own steps (the overwrite prompt) on this object.
    TSaveDialog Save(nullptr);
    Save.SetFileName(FFileName);
    Save.SetFilter(FFilter);
    Save.SetFilterIndex(FFilterIndex);
    Save.SetDefaultExt(FDefaultExt);
    Save.SetInitialDir(FInitialDir);
    Save.SetTitle(FTitle);
    Save.SetOptions(FOptions);
    Save.SetCtl3D(FCtl3D);
    Save.SetLook(Look());
    const bool Chosen = Save.Execute();
    // The size is taken before the cancel check, so a cancelled showing raises it too; the file
    // name and filter index change only after a choice.
    TakeNaturalSize(Save.GetNaturalWidth(), Save.GetNaturalHeight());
    if (!Chosen) return false;
    FFileName = Save.GetFileName();
    FFilterIndex = Save.GetFilterIndex();
    return true;
}
