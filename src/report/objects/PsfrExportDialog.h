// TPsfrExportDialog: the export filters' common options dialog. Showing it
// loads the filter's settings into the controls; OK stores every box it
// shows back into the filter and closes only when the numbers convert
// (an empty JPEG quality or resolution shows the conversion error and the
// dialog stays open with nothing stored).
//
// Whoever makes one calls AfterConstruction (FormCreate) before showing it.
//
// Layout (client 400 x 330), as the table in PsfrExportDialog.cpp.
#pragma once

#include "report/objects/Forward.h"

#include "platform/vcl/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPsfrExportFilter;

class TPsfrExportDialog : public TForm {
    K_CLASS(TPsfrExportDialog, TForm)
public:
    explicit TPsfrExportDialog(TPsfrExportFilter* AFilter, TComponent* AOwner = nullptr);

    // Window caption, labels, check boxes and buttons from the string table.
    virtual void ApplyCaptions();
    virtual void FormCreate();
    virtual void FormShow();
    // Stores the boxes into the filter; false (nothing stored) when a
    // number does not convert, after showing the error.
    virtual bool btnOKClick();
    void chkExportImagesClick();
    void cbImageFormatChange();

    TPsfrExportFilter* Filter;
    TCheckBox* chkExportFrames = nullptr;
    TCheckBox* chkExportRichText = nullptr;
    TLabel* lblRichTextEncodingType = nullptr;
    TComboBox* cbRichTextEncodingType = nullptr;
    TCheckBox* chkExportImages = nullptr;
    TGroupBox* gbExportImages = nullptr;
    TLabel* lblImageFormat = nullptr;
    TComboBox* cbImageFormat = nullptr;
    TLabel* lblJPEGQuality = nullptr;
    TEdit* edJPEGQuality = nullptr;
    TLabel* lblImageDPI = nullptr;
    TEdit* edImageDPI = nullptr;
    TLabel* lblImagePixelFormat = nullptr;
    TComboBox* cbImagePixelFormat = nullptr;
    TLabel* lblTitle = nullptr;
    TEdit* edTitle = nullptr;
    TLabel* lblSubject = nullptr;
    TEdit* edSubject = nullptr;
    TLabel* lblAuthor = nullptr;
    TEdit* edAuthor = nullptr;
    TLabel* lblKeyWord = nullptr;
    TEdit* edKeyWord = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;

protected:
    // The check box widened to its caption plus 20 pixels.
    static void FitCheckBox(TCheckBox* Box);
};
