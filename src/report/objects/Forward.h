// Forward declarations of the report's add-in objects.
#pragma once

// Cross-tab.
class TQuickIntArray;
class TfrArray;
class TfrCross;
class TfrCrossGroupItem;
class TfrCrossView;
struct TfrCrossKey;

// Export filters.
class TPsFREMailInfo;
class TPsfrExportDialog;
class TPsfrExportFilter;
class TPsfrRTFExport;
class TPsfrRTFExportDialog;
struct TPsfrDataRec;
struct TPsfrFontInfo;
struct TPsfrTextRec;
