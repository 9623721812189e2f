#include "platform/vcl/Dialogs.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Forms.h"

#include <cstdio>

namespace {
TDialogResponder& Responder() {
    static TDialogResponder R;
    return R;
}
} // namespace

TDialogResponder SetDialogResponder(TDialogResponder NewResponder) {
    TDialogResponder Old = std::move(Responder());
    Responder() = std::move(NewResponder);
    return Old;
}

TDialogAnswer RunDialog(const TDialogRequest& Request) {
    TDialogAnswer Answer;
    if (Responder() && Responder()(Request, Answer)) return Answer;
    throw EUnansweredDialog("No answer for the dialog \"%s\"", {Request.Title});
}

int MessageBoxText(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
    TDialogRequest R;
    R.Kind = dkMessageBox;
    R.Title = Caption;
    R.Text = Text;
    R.Flags = Flags;
    return RunDialog(R).Result;
}

Integer MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer) {
    static const char* const Titles[] = {"Warning", "Error", "Information", "Confirm", ""};
    static const UINT Icons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
    UINT Type = MB_OK;
    if (Buttons.Contains(mbYes) && Buttons.Contains(mbNo))
        Type = Buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (Buttons.Contains(mbOK) && Buttons.Contains(mbCancel))
        Type = MB_OKCANCEL;
    else if (Buttons.Contains(mbAbort))
        Type = MB_ABORTRETRYIGNORE;
    else if (Buttons.Contains(mbRetry))
        Type = MB_RETRYCANCEL;
    AnsiString Title = DlgType == mtCustom ? (Application ? Application->GetTitle() : "") : Titles[DlgType];
    int R = MessageBoxText(Msg, Title, Type | Icons[DlgType]);
    // The answers of the box are the modal results of the same numbers.
    return R;
}

void ShowMessage(const AnsiString& Msg) {
    MessageBoxText(Msg, Application ? Application->GetTitle() : "", MB_OK);
}

bool InputQuery(const AnsiString& Caption, const AnsiString& Prompt, AnsiString& Value) {
    TDialogRequest R;
    R.Kind = dkInputQuery;
    R.Title = Caption;
    R.Text = Prompt;
    R.Value = Value;
    TDialogAnswer A = RunDialog(R);
    if (A.Result != IDOK) return false;
    Value = A.Value;
    return true;
}

AnsiString InputBox(const AnsiString& Caption, const AnsiString& Prompt, const AnsiString& Default) {
    AnsiString V = Default;
    if (!InputQuery(Caption, Prompt, V)) return Default;
    return V;
}

bool TOpenDialog::Execute() {
    TDialogRequest R;
    R.Kind = Kind();
    R.Title = FTitle.empty() ? DefaultTitle() : FTitle;
    R.Value = FFileName;
    R.Filter = FFilter;
    R.FilterIndex = FFilterIndex;
    R.InitialDir = FInitialDir;
    R.DefaultExt = FDefaultExt;
    R.Flags = static_cast<UINT>(FOptions.ToInt());
    TDialogAnswer A = RunDialog(R);
    if (A.Result != IDOK || A.Value.empty()) return false;
    AnsiString Name = A.Value;
    if (!FDefaultExt.empty() && ExtractFileExt(Name).empty())
        Name += (FDefaultExt[0] == '.' ? "" : ".") + FDefaultExt;
    if (Kind() == dkOpenFile && FOptions.Contains(ofFileMustExist) && !FileExists(Name)) return false;
    FFileName = Name;
    if (A.FilterIndex > 0) FFilterIndex = A.FilterIndex;
    return true;
}

bool TSaveDialog::Execute() {
    AnsiString Before = FFileName;
    if (!TOpenDialog::Execute()) return false;
    if (FOptions.Contains(ofOverwritePrompt) && FileExists(FFileName)) {
        AnsiString Title = FTitle.empty() ? DefaultTitle() : FTitle;
        if (MessageBoxText(FFileName + " already exists.\nDo you want to replace it?", Title,
                           MB_YESNO | MB_ICONWARNING) != IDYES) {
            FFileName = Before;
            return false;
        }
    }
    return true;
}

bool TColorDialog::Execute() {
    TDialogRequest R;
    R.Kind = dkColor;
    R.Title = "Color";
    R.Value = IntToStr(FColor);
    TDialogAnswer A = RunDialog(R);
    if (A.Result != IDOK) return false;
    FColor = StrToIntDef(A.Value, FColor);
    return true;
}
