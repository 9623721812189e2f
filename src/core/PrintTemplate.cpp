#include "core/PrintTemplate.h"

#include "report/engine/frReport.h"

#include "platform/rtl/Resources.h"

void LoadPrintTemplate(TfrReport* Report) {
    // The bytes are those the form would carry: read as the form reader reads
    // them, then taken in as when the form has finished loading.
    TResourceStream Stream(HInstance, "PRINTTEMPLATE", RT_RCDATA);
    Report->StoreInDFM = true;
    Report->ReadBinaryData(&Stream);
    Report->Loaded();
}
