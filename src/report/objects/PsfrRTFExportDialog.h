// TPsfrRTFExportDialog: the common options dialog as the RTF filter shows
// it: titled "RTF Export Options", no rich-text encoding, image formats JPG
// and BMP only, and "Graphic Data In Binary" in the image group.
#pragma once

#include "report/objects/PsfrExportDialog.h"

class TPsfrRTFExport;

class TPsfrRTFExportDialog : public TPsfrExportDialog {
    K_CLASS(TPsfrRTFExportDialog, TPsfrExportDialog)
public:
    explicit TPsfrRTFExportDialog(TPsfrRTFExport* AFilter, TComponent* AOwner = nullptr);

    void ApplyCaptions() override;
    void FormCreate() override;
    void FormShow() override;
    bool btnOKClick() override;

    TCheckBox* chkGraphicDataInBinary = nullptr;
};
