// The print form's template, authored in code: one report page of A4 on the
// virtual printer (the report prints on the user's default printer), one
// master data band "data" over the print form's "frDBDataSet", half a page
// high, so two backup cards share a page.
//
// The band's script shows the card only for a record marked PRINT and writes
// the switch values into the memos named as the backup overview's labels
// (CardSwitches, with the same texts). The other values are the record's
// fields printed directly; the SmartFind pattern is the picture "PATTERN",
// the avatar the picture "USERAVATAR". Fields are read as
// [frmMain.tbBm."FIELD"]: the main window's backup table.
//
// The form data bytes (TfrReport::WriteBinaryData) are what
// resources/RCDATA/PRINTTEMPLATE.bin holds; the generator
// (keldro_print_template) writes that file.
//
// Requires a TfrGlobals and the platform's application object.
#pragma once

#include "platform/rtl/Types.h"

#include <vector>

class TfrReport;

// A value the card shows as text: the memo, the record's Boolean field and
// its texts for true and false.
struct TCardSwitch {
    const char* Memo;
    const char* Field;
    const char* OnText;
    const char* OffText;
};
extern const std::vector<TCardSwitch> CardSwitches;
// The auto level's texts for -3 .. 3 (memo "lblQsensalvl", field SAUTOLVL);
// any other value prints nothing.
extern const char* const CardAutoLevelTexts[7];

// Replaces Report's pages with the card.
void AuthorPrintTemplate(TfrReport* Report);
// The template's form data: the card authored into a report of its own and
// saved with the virtual printer selected and a fixed save date.
std::vector<Byte> PrintTemplateFormData();
// The band script, as authored.
AnsiString PrintTemplateScript();
