// Dialogs: message boxes, MessageDlg/ShowMessage/InputBox/InputQuery, the
// open and save dialogs, and the colour and font dialogs.
//
// Every dialog is one request (RunDialog). An installed responder answers
// it: tests install one that answers from a script. Without a responder,
// on the X11 backend, the dialog is a modal form of this layer built from
// the standard controls (Enter presses the default button, Escape the
// cancel button); headless, a dialog that nobody answers raises
// EUnansweredDialog with the dialog's title, which the application's
// exception handler lets through so that the test fails naming the dialog.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Set.h"
#include "platform/vcl/Controls.h"

#include "platform/vcl/Graphics.h"

#include <functional>
#include <utility>
#include <vector>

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

class TCustomForm;
class TStrings;

K_EXCEPTION(EUnansweredDialog, Exception);

enum TDialogKind {
    dkMessageBox,
    dkInputQuery,
    dkOpenFile,
    dkSaveFile,
    dkColor,
    dkFont,
    dkForm,
    dkPrinterProperties,
    dkPageSetup
};

// The printer properties and page setup dialogs: the printer's papers and
// bins (id and name) to choose from and the choices; margins in hundredths
// of a millimetre (page setup only).
struct TPrintSetup {
    AnsiString Device;
    std::vector<std::pair<Integer, AnsiString>> Papers, Bins;
    Integer PaperSize = 0;
    Integer Orientation = 1; // 1 portrait, 2 landscape
    Integer Copies = 1;
    Integer Bin = 0;
    Integer MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
};

struct TDialogAnswer;

// How a program's file dialog asks its window to look and act (all optional).
struct TFileDialogLook {
    AnsiString OkCaption;        // the OK button's text instead of "Open"/"Save"
    AnsiString TypeLabelCaption; // the file-type label's text
    bool ListFocus = false;      // the focus starts in the file list
    // The file list in details: a row per entry with its name, size, type
    // and date of change under column titles.
    bool Details = false;
    // The window's size, frame included, when Sized: at least its natural
    // size, centred across the main form's monitor (all of it, not only its
    // work area) and a third of the way down.
    bool Sized = false;
    Integer Width = 0, Height = 0;
    // Asked when the file chosen is in use by another handle that keeps
    // others out: true takes it, false keeps the dialog open (no warning).
    std::function<bool(const AnsiString& FileName)> ShareViolation;
    // Told the dialog's window once it has come up, and null when it goes.
    std::function<void(TCustomForm* Window)> Shown;
};

struct TDialogRequest {
    TDialogKind Kind = dkMessageBox;
    AnsiString Title;
    AnsiString Text;   // the message, or the prompt of an input query
    UINT Flags = 0;    // message-box flags; dialog options for the others
    AnsiString Value;  // input: the initial text; file dialogs: the file name
    AnsiString Filter; // file dialogs
    Integer FilterIndex = 1;
    AnsiString InitialDir;
    AnsiString DefaultExt;
    // Input query: shown for every character typed (0: the text itself).
    char PasswordChar = 0;
    // Colour dialog: the colour shown first and the 16 custom colours.
    TColor Color = clBlack;
    std::vector<TColor> CustomColors;
    // Font dialog: the font shown first and the size limits (0: none).
    AnsiString FontName;
    Integer FontSize = 0;
    TFontStyles FontStyle;
    TColor FontColor = clWindowText;
    Integer MinFontSize = 0;
    Integer MaxFontSize = 0;
    // Font dialog with an Apply button: takes the font of an answer while
    // the dialog stays open (a responder calls it to press Apply).
    std::function<void(const TDialogAnswer& Answer)> Apply;
    // File dialogs: the program's look for the window.
    TFileDialogLook Look;
    // dkForm: a dialog form of the program's own (ShowDialogForm).
    TCustomForm* Form = nullptr;
    // dkPrinterProperties, dkPageSetup: what the dialog shows first.
    TPrintSetup PrintSetup;
};

struct TDialogAnswer {
    TDialogAnswer() = default;
    TDialogAnswer(int AResult, const AnsiString& AValue = "", Integer AFilterIndex = 0)
        : Result(AResult), Value(AValue), FilterIndex(AFilterIndex) {}
    // ID* for message boxes; IDOK/IDCANCEL for the others.
    int Result = IDCANCEL;
    AnsiString Value; // the text typed or the file chosen
    Integer FilterIndex = 0;
    // File dialogs: the window's natural size, frame included (0: unknown).
    Integer NaturalWidth = 0, NaturalHeight = 0;
    // Colour dialog: the colour chosen (clNone: unchanged); custom colours
    // (empty: unchanged).
    TColor Color = clNone;
    std::vector<TColor> CustomColors;
    // Font dialog: the font chosen; an empty name, a size of 0 and the
    // colour clNone leave those unchanged.
    AnsiString FontName;
    Integer FontSize = 0;
    TFontStyles FontStyle;
    TColor FontColor = clNone;
    // dkPrinterProperties, dkPageSetup: the choices, the request's until
    // the responder changes them.
    TPrintSetup PrintSetup;
};

using TDialogResponder = std::function<bool(const TDialogRequest& Request, TDialogAnswer& Answer)>;
// Installs a responder (null: none) and returns the previous one.
TDialogResponder SetDialogResponder(TDialogResponder Responder);
// Asks the responder; raises EUnansweredDialog "No answer for the dialog
// \"<title>\"" when there is none or it declines.
TDialogAnswer RunDialog(const TDialogRequest& Request);

// Shows a dialog form of the program's own modally. A responder may answer
// it instead (dkForm, Title the form's caption): it fills the form's
// controls itself and answers with a modal result in Result. Unanswered, the
// form runs its own modal loop on any backend, where input (injected, when
// headless) ends it.
Integer ShowDialogForm(TCustomForm* Form);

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
    // Kept for the programs that set it: the layer's dialog window looks
    // the same either way.
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool V) { FCtl3D = V; }
    // How the dialog's window looks and acts (TFileDialogLook).
    const TFileDialogLook& GetLook() const { return FLook; }
    void SetLook(const TFileDialogLook& V) { FLook = V; }
    // The window's natural size (frame included; it is never made smaller)
    // at its last showing, known from the moment it has come up (0 before
    // one).
    Integer GetNaturalWidth() const { return FNaturalWidth; }
    Integer GetNaturalHeight() const { return FNaturalHeight; }
    // Raised once the dialog's window has come up (a dialog answered by a
    // responder has no window and raises nothing).
    TNotifyEvent OnShow;
    // The dialog's window while it is up, else null.
    TCustomForm* GetWindow() const { return FWindow; }
    // While the window is up, its OK button and file-type label take these
    // captions at once; an empty one leaves what the window shows.
    void ShowCaptions(const AnsiString& OkCaption, const AnsiString& TypeLabelCaption);

protected:
    // The window has come up: raises OnShow.
    virtual void DoShow();
    // What the window tells (the look's Shown when the program set none).
    void WindowShown(TCustomForm* Window);
    virtual TDialogKind Kind() const { return dkOpenFile; }
    virtual AnsiString DefaultTitle() const { return "Open"; }
    AnsiString FFileName, FFilter, FDefaultExt, FInitialDir, FTitle;
    Integer FFilterIndex = 1;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
    bool FCtl3D = true;
    TFileDialogLook FLook;
    Integer FNaturalWidth = 0, FNaturalHeight = 0;
    TCustomForm* FWindow = nullptr;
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

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = TSet<TColorDialogOption, 5>;

// Chooses a colour. CustomColors holds up to 16 lines "ColorA=RRGGBB" ..
// "ColorP=RRGGBB" (hexadecimal in the colour's byte order, as stored).
class TColorDialog : public TComponent {
    K_CLASS(TColorDialog, TComponent)
public:
    explicit TColorDialog(TComponent* AOwner = nullptr);
    ~TColorDialog() override;
    bool Execute();
    TColor GetColor() const { return FColor; }
    void SetColor(TColor V) { FColor = V; }
    TStrings* GetCustomColors() const { return FCustomColors; }
    void SetCustomColors(TStrings* Value);
    TColorDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TColorDialogOptions V) { FOptions = V; }

private:
    TColor FColor = clBlack;
    TStrings* FCustomColors;
    TColorDialogOptions FOptions;
};

enum TFontDialogOption {
    fdAnsiOnly,
    fdTrueTypeOnly,
    fdEffects,
    fdFixedPitchOnly,
    fdForceFontExist,
    fdNoFaceSel,
    fdNoOEMFonts,
    fdNoSimulations,
    fdNoSizeSel,
    fdNoStyleSel,
    fdNoVectorFonts,
    fdShowHelp,
    fdWysiwyg,
    fdLimitSize,
    fdScalableOnly,
    fdApplyButton
};
using TFontDialogOptions = TSet<TFontDialogOption, 16>;
using TFDApplyEvent = TMethodPtr<void(TObject* Sender, HWND Wnd)>;

// Chooses a font: name, size, style and (with fdEffects) colour. With
// fdLimitSize and a MaxFontSize, a size chosen outside MinFontSize ..
// MaxFontSize is brought into that range. With fdApplyButton, Apply copies
// the choice to Font and runs OnApply while the dialog stays open; what was
// applied stays even when the dialog is then cancelled.
class TFontDialog : public TComponent {
    K_CLASS(TFontDialog, TComponent)
public:
    explicit TFontDialog(TComponent* AOwner = nullptr);
    ~TFontDialog() override;
    bool Execute();
    TFont* GetFont() const { return FFont; }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    Integer GetMinFontSize() const { return FMinFontSize; }
    void SetMinFontSize(Integer V) { FMinFontSize = V; }
    Integer GetMaxFontSize() const { return FMaxFontSize; }
    void SetMaxFontSize(Integer V) { FMaxFontSize = V; }
    TFontDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TFontDialogOptions V) { FOptions = V; }
    TFDApplyEvent OnApply;

private:
    void TakeAnswer(const TDialogAnswer& A);
    TFont* FFont;
    Integer FMinFontSize = 0;
    Integer FMaxFontSize = 0;
    TFontDialogOptions FOptions{fdEffects};
};
