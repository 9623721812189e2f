// The print scheduler, reached through libcups: its destinations, what each
// announces (papers with printable areas, media sources, resolution) and
// the submission of finished documents as jobs. The scheduler is the one
// CUPS_SERVER names, else the system's; without one every list is empty at
// once.
#pragma once

#include <string>
#include <vector>

// A paper as the printer announces it: sizes and printable area in points
// (1/72 inch), portrait; the printable area's edges are measured from the
// sheet's lower left corner.
struct TSpoolerPaper {
    std::string Keyword; // "A4"
    std::string Text;    // "A4" or "US Letter", as the printer names it
    double Width = 0, Length = 0;
    double Left = 0, Bottom = 0, Right = 0, Top = 0;
};

struct TSpoolerSource {
    std::string Keyword; // "Upper"
    std::string Text;    // "Upper Tray"
};

struct TSpoolerPrinter {
    std::vector<TSpoolerPaper> Papers;
    std::vector<TSpoolerSource> Sources;
    int XDpi = 0, YDpi = 0;
    std::string DefaultPaper, DefaultSource;
};

struct TSpoolerJob {
    std::string Printer;   // destination
    std::string File;      // a PDF document
    std::string Title;
    int Copies = 1;
    std::string Media;     // paper keyword, empty: the printer's default
    std::string Source;    // source keyword, empty: the printer's default
    bool Landscape = false;
};

// The destinations in the scheduler's order; Default is the index of its
// default destination (0 when it names none, -1 for an empty list).
std::vector<std::string> SpoolerPrinters(int& Default);
// What the destination announces; false when it cannot be asked. One
// without a driver description (a raw queue) offers the papers its
// attributes name (A4 and Letter when none), the whole sheet printable; a
// resolution nobody names is 300 dots per inch.
bool SpoolerDescribe(const std::string& Printer, TSpoolerPrinter& Out);
// Hands the document to the scheduler as one job: its id, or 0 on failure.
int SpoolerSubmit(const TSpoolerJob& Job);
