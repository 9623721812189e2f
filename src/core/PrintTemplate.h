#pragma once
class TfrReport;
// Loads the print form's stored template (the report's form data "ReportForm",
// kept as the resource "PRINTTEMPLATE" of type RCDATA) into Report.
void LoadPrintTemplate(TfrReport* Report);
