// The RTF filter's options dialog (see PsfrRTFExportDialog.h).
#include "report/objects/PsfrRTFExportDialog.h"

#include "report/objects/PsfrRTFExport.h"

#include "report/engine/frLocale.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/StdCtrls.h"

namespace {
// Beside the format box, inside the image group.
constexpr int BinaryX = 230, BinaryY = 22, BinaryW = 140, BinaryH = 17;
} // namespace

// Adapts the common export options dialog to the RTF filter. The constructor hides the encoding
// controls and adds one check box. When the form is shown, the filter's GraphicDataInBinary goes
// into that box, and it is written back only once the base class has accepted OK. Each override
// calls the base first and then adds its own step.
TPsfrRTFExportDialog::TPsfrRTFExportDialog(TPsfrRTFExport* AFilter, TComponent* AOwner)
    : TPsfrExportDialog(AFilter, AOwner) {
    lblRichTextEncodingType->SetVisible(false);
    cbRichTextEncodingType->SetVisible(false);
    chkGraphicDataInBinary = new TCheckBox(this);
    chkGraphicDataInBinary->SetName("chkGraphicDataInBinary");
    chkGraphicDataInBinary->SetParent(gbExportImages);
    chkGraphicDataInBinary->SetBounds(BinaryX, BinaryY, BinaryW, BinaryH);
}

void TPsfrRTFExportDialog::ApplyCaptions() {
    TPsfrExportDialog::ApplyCaptions();
    SetCaption(LoadReportString(psRTFExportOptions));
    chkGraphicDataInBinary->SetCaption(LoadReportString(psGraphicDataInBinary));
    FitCheckBox(chkGraphicDataInBinary);
}

void TPsfrRTFExportDialog::FormCreate() {
    TPsfrExportDialog::FormCreate();
    TStrings* Items = cbImageFormat->GetItems();
    // Runs from the last item to the first, because Delete moves later items down and a forward
    // loop would skip one.
    for (Integer I = Items->GetCount() - 1; I >= 0; --I)
        if (reinterpret_cast<intptr_t>(Items->GetObject(I)) == PsFR_E::ifGIF) Items->Delete(I);
}

void TPsfrRTFExportDialog::FormShow() {
    TPsfrExportDialog::FormShow();
    chkGraphicDataInBinary->SetChecked(static_cast<TPsfrRTFExport*>(Filter)->GraphicDataInBinary);
}

bool TPsfrRTFExportDialog::btnOKClick() {
    // A refusal by the base leaves the filter's flag untouched.
    if (!TPsfrExportDialog::btnOKClick()) return false;
    static_cast<TPsfrRTFExport*>(Filter)->GraphicDataInBinary = chkGraphicDataInBinary->GetChecked();
    return true;
}
