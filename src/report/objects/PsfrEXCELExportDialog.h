// TPsfrEXCELExportDialog: the workbook export's own options dialog. Showing
// it loads the filter's settings; OK stores every control back and closes
// only when both grid sizes convert (an empty box shows the conversion
// error and the dialog stays open with nothing stored).
//
// Whoever makes one calls AfterConstruction before showing it.
//
// Layout (client 400 x 323), as the table in PsfrEXCELExportDialog.cpp.
#pragma once

#include "platform/vcl/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPsfrEXCELExport;

// The dialog's texts (LoadReportString).
constexpr Integer psExcelExportSetup = 57100, psLineSpacing = 57101, psAllTextInGeneralFormat = 57102,
                  psIncludeImages = 57103, psIncludeRichText = 57104, psOneSheetPerPage = 57105,
                  psColumnSpacing = 57106, psPositionalGridDimensions = 57107, psPositionalGridWidth = 57108,
                  psPositionalGridHeight = 57109;

class TPsfrEXCELExportDialog : public TForm {
    K_CLASS(TPsfrEXCELExportDialog, TForm)
public:
    explicit TPsfrEXCELExportDialog(TPsfrEXCELExport* AFilter, TComponent* AOwner = nullptr);

    void FormCreate();
    void FormShow();
    // Stores the controls into the filter; false (nothing stored) when a
    // grid size does not convert, after showing the error.
    bool btnOKClick();
    void chkExportImagesClick();

    TPsfrEXCELExport* Filter;
    TCheckBox* chkExportFrames = nullptr;
    TCheckBox* chkExportRichText = nullptr;
    TLabel* lblRichTextEncodingType = nullptr;
    TComboBox* cbRichTextEncodingType = nullptr;
    TCheckBox* chkOneSheetPerPage = nullptr;
    TCheckBox* chkAllTextInGeneralFormat = nullptr;
    TLabel* lblLineSpacing = nullptr;
    TComboBox* cbLineSpacing = nullptr;
    TLabel* lblColumnSpacing = nullptr;
    TComboBox* cbColumnSpacing = nullptr;
    TGroupBox* gbExportImages = nullptr;
    TCheckBox* chkExportImages = nullptr;
    TLabel* lblImageFormat = nullptr;
    TComboBox* cbImageFormat = nullptr;
    TGroupBox* gbPositionalGrid = nullptr;
    TLabel* lblPositionalGridWidth = nullptr;
    TEdit* edPositionalGridWidth = nullptr;
    TLabel* lblPositionalGridHeight = nullptr;
    TEdit* edPositionalGridHeight = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
};
