// Dialogs: message boxes, MessageDlg/ShowMessage/InputBox/InputQuery and
// the open and save dialogs.
//
// Every dialog goes through one function, the responder. Tests (and the
// headless backend in general) install one that answers from a script; a
// dialog that nobody answers raises EUnansweredDialog with the dialog's
// title, which the application's exception handler lets through so that
// the test fails naming the dialog.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Set.h"
#include "platform/vcl/Controls.h"

#include <functional>

// Message-box flags and answers the window layer does not define.
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONSTOP = 0x00000010;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

K_EXCEPTION(EUnansweredDialog, Exception);

enum TDialogKind { dkMessageBox, dkInputQuery, dkOpenFile, dkSaveFile, dkColor, dkFont };

struct TDialogRequest {
    TDialogKind Kind = dkMessageBox;
    AnsiString Title;
    AnsiString Text;   // the message, or the prompt of an input query
    UINT Flags = 0;    // message-box flags; dialog options for file dialogs
    AnsiString Value;  // input: the initial text; file dialogs: the file name
    AnsiString Filter; // file dialogs
    Integer FilterIndex = 1;
    AnsiString InitialDir;
    AnsiString DefaultExt;
};

struct TDialogAnswer {
    // ID* for message boxes; IDOK/IDCANCEL for the others.
    int Result = IDCANCEL;
    AnsiString Value; // the text typed or the file chosen
    Integer FilterIndex = 0;
};

using TDialogResponder = std::function<bool(const TDialogRequest& Request, TDialogAnswer& Answer)>;
// Installs a responder (null: none) and returns the previous one.
TDialogResponder SetDialogResponder(TDialogResponder Responder);
// Asks the responder; raises EUnansweredDialog "No answer for the dialog
// \"<title>\"" when there is none or it declines.
TDialogAnswer RunDialog(const TDialogRequest& Request);

int MessageBoxText(const AnsiString& Text, const AnsiString& Caption, UINT Flags);

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
using TMsgDlgButtons = TSet<TMsgDlgBtn, 11>;

// The title is the type's ("Warning", "Error", "Information", "Confirm") or
// the application's for mtCustom; the result is a modal result (mrOk ...).
Integer MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx);
void ShowMessage(const AnsiString& Msg);
AnsiString InputBox(const AnsiString& Caption, const AnsiString& Prompt, const AnsiString& Default);
bool InputQuery(const AnsiString& Caption, const AnsiString& Prompt, AnsiString& Value);

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption, 22>;

class TOpenDialog : public TComponent {
    K_CLASS(TOpenDialog, TComponent)
public:
    explicit TOpenDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // Asks for a file; true with FileName set when one was chosen. The
    // default extension is added to a name without one; with
    // ofOverwritePrompt a save dialog asks before naming an existing file.
    virtual bool Execute();
    const AnsiString& GetFileName() const { return FFileName; }
    void SetFileName(const AnsiString& V) { FFileName = V; }
    const AnsiString& GetFilter() const { return FFilter; }
    void SetFilter(const AnsiString& V) { FFilter = V; }
    Integer GetFilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(Integer V) { FFilterIndex = V; }
    const AnsiString& GetDefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const AnsiString& V) { FDefaultExt = V; }
    const AnsiString& GetInitialDir() const { return FInitialDir; }
    void SetInitialDir(const AnsiString& V) { FInitialDir = V; }
    const AnsiString& GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& V) { FTitle = V; }
    TOpenOptions GetOptions() const { return FOptions; }
    void SetOptions(TOpenOptions V) { FOptions = V; }

protected:
    virtual TDialogKind Kind() const { return dkOpenFile; }
    virtual AnsiString DefaultTitle() const { return "Open"; }
    AnsiString FFileName, FFilter, FDefaultExt, FInitialDir, FTitle;
    Integer FFilterIndex = 1;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
    K_CLASS(TSaveDialog, TOpenDialog)
public:
    using TOpenDialog::TOpenDialog;
    bool Execute() override;

protected:
    TDialogKind Kind() const override { return dkSaveFile; }
    AnsiString DefaultTitle() const override { return "Save As"; }
};

class TColorDialog : public TComponent {
    K_CLASS(TColorDialog, TComponent)
public:
    using TComponent::TComponent;
    bool Execute();
    TColor GetColor() const { return FColor; }
    void SetColor(TColor V) { FColor = V; }

private:
    TColor FColor = clBlack;
};
