// The program's open and save dialogs: the platform's file dialogs with an
// error event that reports why no file came back (0 after a plain cancel),
// a share-violation event, and the view, focus, size and caption settings
// the program streams into them.
//
// The platform's file dialog window carries the OK-button and file-type-label
// captions (a change while it is shown shows at once), OnShow once it is up,
// the focus in the file list, the details view of the list (ActiveStyle
// asReport: name, size, type and date columns), the window size (never
// below the natural one, which Width and Height are raised to as soon as
// the window is up) with its centring, and the share-violation answer. The
// window sizes itself: its frame and corner grip drag it larger (never below
// its natural size) and the file list takes what it gains, the buttons and
// the name and type rows keeping to the bottom and right edges; so the own
// resizing for systems without it has nothing to add.
#pragma once

#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Dialogs.h"
#include "support/JvExControls.h"

enum TJvOpenDialogAC { acEdit, acListView };
K_ENUM_INFO(TJvOpenDialogAC, acEdit, acListView)
enum TJvOpenDialogAS { asSmallIcon, asReport };
K_ENUM_INFO(TJvOpenDialogAS, asSmallIcon, asReport)

using TDialogErrorEvent = TMethodPtr<void(TObject* Sender, Cardinal ErrorCode)>;
using TJvShareViolationEvent = TMethodPtr<void(TObject* Sender, bool& CanClose)>;

class TJvOpenDialog : public TOpenDialog {
    K_CLASS(TJvOpenDialog, TOpenDialog)
public:
    explicit TJvOpenDialog(TComponent* AOwner = nullptr) : TOpenDialog(AOwner) {}

    // The platform dialog; a dialog that returns no file reports DoError.
    bool Execute() override;

    TJvAboutInfo GetAboutJv() const { return JvAbout; }
    void SetAboutJv(TJvAboutInfo) {}
    TJvOpenDialogAC GetActiveControl() const { return FActiveControl; }
    void SetActiveControl(TJvOpenDialogAC V) { FActiveControl = V; }
    TJvOpenDialogAS GetActiveStyle() const { return FActiveStyle; }
    void SetActiveStyle(TJvOpenDialogAS V) { FActiveStyle = V; }
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool V) { FAutoSize = V; }
    // While the dialog is shown, a change shows at once.
    const AnsiString& GetDefBtnCaption() const { return FDefBtnCaption; }
    void SetDefBtnCaption(const AnsiString& V);
    const AnsiString& GetFilterLabelCaption() const { return FFilterLabelCaption; }
    void SetFilterLabelCaption(const AnsiString& V);
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer V) { FHeight = V; }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer V) { FWidth = V; }
    bool GetUseUserSize() const { return FUseUserSize; }
    void SetUseUserSize(bool V) { FUseUserSize = V; }
    const TDialogErrorEvent& GetOnError() const { return FOnError; }
    void SetOnError(const TDialogErrorEvent& V) { FOnError = V; }
    const TJvShareViolationEvent& GetOnShareViolation() const { return FOnShareViolation; }
    void SetOnShareViolation(const TJvShareViolationEvent& V) { FOnShareViolation = V; }

    static void Published(TPublisher& P);

protected:
    // The window has come up: Width and Height raised to its natural size,
    // the captions, then OnShow.
    void DoShow() override;
    virtual void DoError(Cardinal ErrorCode);
    // True: the file in use is accepted.
    virtual bool DoShareViolation();
    // The platform dialog of this kind, with this dialog's look.
    virtual bool RunPlatformDialog();
    // The look the properties ask of the platform's window.
    TFileDialogLook Look();
    void TakeNaturalSize(Integer Width, Integer Height);

private:
    TJvOpenDialogAC FActiveControl = acEdit;
    TJvOpenDialogAS FActiveStyle = asSmallIcon;
    bool FAutoSize = false;
    AnsiString FDefBtnCaption;
    AnsiString FFilterLabelCaption;
    Integer FHeight = 0;
    Integer FWidth = 0;
    bool FUseUserSize = false;
    TDialogErrorEvent FOnError;
    TJvShareViolationEvent FOnShareViolation;
};

class TJvSaveDialog : public TJvOpenDialog {
    K_CLASS(TJvSaveDialog, TJvOpenDialog)
public:
    using TJvOpenDialog::TJvOpenDialog;

protected:
    TDialogKind Kind() const override { return dkSaveFile; }
    AnsiString DefaultTitle() const override { return "Save As"; }
    // The platform's save dialog, overwrite prompt included.
    bool RunPlatformDialog() override;
};
