// The filter builder dialog: a filter control linked to a view, with buttons
// that open and save ".flt" files, apply the filter and close. Its last
// place and size are remembered for the next opening in the same run.
#pragma once

#include "platform/vcl/Forms.h"
#include "ui/editors/cxFilterControl.h"

class TOpenDialog;
class TPanel;
class TSaveDialog;
class TcxButton;
class TcxLookAndFeel;

extern const TResStringRec cxSFilterControlDialogCaption, cxSFilterControlDialogNewFile,
    cxSFilterControlDialogOpenDialogCaption, cxSFilterControlDialogSaveDialogCaption,
    cxSFilterControlDialogFileExt, cxSFilterControlDialogFileFilter, cxSFilterControlDialogActionSaveCaption,
    cxSFilterControlDialogActionOpenCaption, cxSFilterControlDialogActionApplyCaption,
    cxSFilterControlDialogActionOkCaption, cxSFilterControlDialogActionCancelCaption;

class TfmFilterControlDialog : public TForm {
    K_CLASS(TfmFilterControlDialog, TForm)
public:
    explicit TfmFilterControlDialog(TComponent* AOwner);
    ~TfmFilterControlDialog() override;

    // Texts, file dialogs and the remembered place and size; the control
    // is made and linked first.
    void Initialize(TComponent* ALink, TcxLookAndFeel* ALookAndFeel, TColor AColor, const AnsiString& AInitialDir,
                    TNotifyEvent AOnApplyFilter);
    // The save dialog's name and the caption "Filter builder - [name]".
    void SetFileName(const AnsiString& AName);
    // Keeps the place and size for the next opening.
    void RememberBounds();
    TcxFilterControl* GetFilterControl() const { return FFilterControl; }

    TPanel* pnlBottom = nullptr;
    TcxButton* btOpen = nullptr;
    TcxButton* btSave = nullptr;
    TPanel* pnlBottomRight = nullptr;
    TcxButton* btOk = nullptr;
    TcxButton* btCancel = nullptr;
    TcxButton* btApply = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;

protected:
    // The window is owned by the active form, so it stays above it.
    void CreateParams(TCreateParams& Params) override;
    void DoClose(TCloseAction& Action) override;

private:
    void btOpenClick(TObject* Sender);
    void btSaveClick(TObject* Sender);
    void btApplyClick(TObject* Sender);
    void btOkClick(TObject* Sender);
    void FilterControlKeyPress(TObject* Sender, char& Key);

    TcxFilterControl* FFilterControl = nullptr; // no owner: freed with the dialog
};

// Runs the builder over ALink; true when it closed with OK. ALookAndFeel may
// be nil; clDefault keeps the control's colour.
bool ShowFilterControlDialog(TComponent* ALink, TcxLookAndFeel* ALookAndFeel, TColor AColor,
                             const AnsiString& AInitialDir, TNotifyEvent AOnShow, TNotifyEvent AOnApplyFilter);

// The form that owns ADialog's window: the screen's active form, none while
// any other form is stay-on-top.
TCustomForm* FilterControlDialogOwnerForm(const TCustomForm* ADialog);

// The remembered place and size (all -1 before the first closing).
struct TFilterControlDialogBounds {
    Integer Left = -1, Top = -1, Width = -1, Height = -1;
};
TFilterControlDialogBounds& FilterControlDialogBounds();
