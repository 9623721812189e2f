// TPsfrEXCELExport: writes the prepared pages as a ".xls" workbook (record
// format version 5 inside a compound file, PsExcelOLEStream.h). Every text
// line becomes a cell on a positional grid: a page position in screen units
// is value / screen pixels per inch * 25400 thousandths of a millimetre,
// divided by the grid's Width for a column and by its Height for a row.
// Pictures and frames become drawing objects (PsExcelObjects.h).
//
// A page's records (its drawing objects, then its cells) go to a temporary
// file at the page's end; OnEndDoc assembles the workbook:
//   BOF (0x0809): 0x0500, 0x0005 globals, build 0x126B, year 0x07CC
//   CODEPAGE (0x0042): the ANSI code page
//   WINDOW1 (0x003D): 0, 105, 13215, 7005, 0x0038, 0, 0, 1, 600
//   FONT (0x0031) x 4 defaults (Arial 10), then one per font used:
//     height in twips, options (2 italic, 8 struck out), colour index,
//     weight 400/700, escapement 0, underline (1 byte), family 0, charset,
//     0, name length (1 byte), name
//   XF (0x00E0) x 15 style XFs, the default cell XF, one per cell format:
//     font, format (0 general, 1 integer, 2 two decimals), 0xFFF5 style /
//     0x0001 cell, 0x20, 0xF4 style / 0x00 cell, 0x20C0, six zero bytes
//   STYLE (0x0293): 0x8000, 0, 0xFF
//   PALETTE (0x0092): count, then red, green, blue, 0 per colour
//   BOUNDSHEET (0x0085) per sheet: offset of its BOF, 0 (16 bits), name
//     length (1 byte), name
//   EOF (0x000A)
//   per sheet: BOF (type 0x0010), DEFAULTROWHEIGHT (0x0225: 1 (set), the
//   grid's row height in twips), WSBOOL (0x0081: 0x05C1, scaled to fit
//   pages), HORIZONTALPAGEBREAKS (0x001B, only when the sheet has breaks:
//   count, then each row where a prepared page after the sheet's first
//   begins), LEFTMARGIN, RIGHTMARGIN, TOPMARGIN, BOTTOMMARGIN (0x0026 to
//   0x0029: 0 inches as 64-bit reals), SETUP (0x00A1: the first page's
//   paper (0 when no standard one), scale 100, first page number 1, fit 1
//   page wide and any number tall (0), options 2 for portrait or 0 for
//   landscape, resolutions 600 and 600, header and footer margins 0 as
//   64-bit reals, 1 copy),
//   COLINFO (0x007D: columns 0 to 255, the grid's column width in 256ths
//   of the default font's digit width, XF 15, options 0 (16 bits), 0 (1
//   byte)), DIMENSIONS (0x0200, ten zero bytes), its records, on the first
//   sheet WINDOW2 (0x023E: 0x06B6, 0, 0, 0 (32 bits)), EOF
// Cells: LABEL (0x0204): row, column, XF, length (16 bits each), bytes;
// NUMBER (0x0203): row, column, XF, 64-bit real; BLANK (0x0201): row,
// column, XF, for the empty cells a filled text runs on over and the empty
// cells of a filled object that a text stands on; ROW (0x0208: row, first
// column, last column + 1, height in twips, 0, 0, options 0x0040 (height
// set), XF 15) before a page's cells for each row whose letters need more
// than a grid row.
#pragma once

#include "report/objects/PsfrExportFilter.h"

#include "report/objects/PsExcelObjects.h"

#include "platform/rtl/Persistent.h"
#include "platform/rtl/TypInfo.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class TMetafile;
class TMemoryStream;

enum TPsTextSpacing { lsActual, lsNoBlank, lsOneBlank, lsTwoBlank, lsThreeBlank, lsFourBlank, lsFiveBlank };
K_ENUM_INFO(TPsTextSpacing, lsActual, lsNoBlank, lsOneBlank, lsTwoBlank, lsThreeBlank, lsFourBlank,
            lsFiveBlank)

// Its own scope: the common base's picture formats use the name ifBMP too.
namespace PsFR_E_EXCEL {
enum TpsfrExcelImageFormat { ifBMP, ifWMF };
K_ENUM_INFO(TpsfrExcelImageFormat, ifBMP, ifWMF)
} // namespace PsFR_E_EXCEL
using PsFR_E_EXCEL::TpsfrExcelImageFormat;

enum TPsRichTextEncodingType { rtImage, rtPlainText };
K_ENUM_INFO(TPsRichTextEncodingType, rtImage, rtPlainText)

// Size of one grid column and row in thousandths of a millimetre.
class TPsPositionalGridDimensions : public TPersistent {
    K_CLASS(TPsPositionalGridDimensions, TPersistent)
public:
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    Integer GetWidth() const { return FWidth; }
    Integer GetHeight() const { return FHeight; }
    // Values below 1 are ignored.
    void SetWidth(Integer Value);
    void SetHeight(Integer Value);

private:
    Integer FWidth = 16934;
    Integer FHeight = 4234;
};

// One text line waiting for its cell; X and Y in screen units until the
// cell pass turns them into grid positions.
struct TPsExcelTextDetails {
    Extended X = 0, Y = 0;
    AnsiString Text;
    Extended Width = 0;
    TPsfrFontInfo Font;
    Byte NumberKind = 0;           // 0 text, 1 integer, 2 real
    Extended Value = 0;            // the number, for kinds 1 and 2
    std::uint32_t Fill = psNoFill; // the fill the text stands on
    const TPsfrDataRec* FillSource = nullptr; // the object that fill is of
    Integer FontIndex = 0;         // the font's position in the workbook's list
};

// The cells a group of texts takes, rows and columns inclusive.
struct TPsCellSpan {
    Integer FirstRow, LastRow, FirstColumn, LastColumn;
};

struct TPsCellXFAttrib {
    Integer FontIndex = 0;
    Integer NumberKind = 0;
    Byte Alignment = 0;
    Integer FillIndex = -1; // palette index of the cell's fill; -1: none
};

class TPsfrEXCELExport : public TPsfrExportFilter {
    K_CLASS(TPsfrEXCELExport, TPsfrExportFilter)
public:
    explicit TPsfrEXCELExport(TComponent* AOwner = nullptr);
    ~TPsfrEXCELExport() override;
    static void Published(TPublisher& P);

    Integer ShowModal() override;
    void OnBeginDoc() override;
    void OnEndDoc() override;
    void OnBeginPage() override;
    void OnEndPage() override;
    void WriteTextLine(TPsfrTextRec* Rec) override;

    bool GetAllTextInGeneralFormat() const { return FAllTextInGeneralFormat; }
    void SetAllTextInGeneralFormat(bool V) { FAllTextInGeneralFormat = V; }
    TPsTextSpacing GetColumnSpacing() const { return FColumnSpacing; }
    void SetColumnSpacing(TPsTextSpacing V) { FColumnSpacing = V; }
    TPsTextSpacing GetLineSpacing() const { return FLineSpacing; }
    void SetLineSpacing(TPsTextSpacing V) { FLineSpacing = V; }
    TPsPositionalGridDimensions* GetPositionalGridDimensions() const { return FGrid.get(); }
    void SetPositionalGridDimensions(TPsPositionalGridDimensions* V) { FGrid->Assign(V); }
    TpsfrExcelImageFormat GetExportImageFormat() const { return FExcelImageFormat; }
    void SetExportImageFormat(TpsfrExcelImageFormat V) { FExcelImageFormat = V; }
    bool GetOneSheetPerPage() const { return FOneSheetPerPage; }
    void SetOneSheetPerPage(bool V) { FOneSheetPerPage = V; }
    TPsRichTextEncodingType GetRichTextEncodingType() const { return FRichTextEncodingType; }
    void SetRichTextEncodingType(TPsRichTextEncodingType V) { FRichTextEncodingType = V; }

    // Screen units to grid positions.
    Extended ToMicrometres(Extended Value) const;
    Extended ColumnPosition(Extended X) const;
    Extended RowPosition(Extended Y) const;
    // 0 text, 1 integer, 2 real, by the locale's separators; Value gets the
    // number.
    Byte NumberKindOf(const AnsiString& Text, Extended& Value) const;
    // The width of every column (the grid's Width), in 256ths of the
    // default font's digit width.
    unsigned ColumnWidthValue() const;

private:
    struct TSheetFile {
        Integer Band; // which block of 16384 rows
        AnsiString FileName;
        Int64 Size;
    };
    // One document's state, from OnBeginDoc to OnEndDoc; its page files are
    // deleted with it, whichever way the export ends.
    struct TDocument {
        TDocument();
        ~TDocument();
        std::vector<TSheetFile> SheetList;
        std::map<Integer, std::unique_ptr<TMemoryStream>> PageRecords; // by block of rows
        std::vector<TPsExcelTextDetails> CellTexts;
        std::vector<TPsfrFontInfo> FontList;
        std::unordered_map<std::string, Integer> FontKeys;
        std::vector<TPsCellXFAttrib> CellFormats;
        std::unordered_map<std::uint64_t, Integer> CellFormatKeys; // font, kind, fill
        std::vector<TColor> ColorList;
        std::unordered_map<std::string, Integer> ColorNames;
        // The last font and colour looked up, and where they are: texts
        // mostly come in runs of one font.
        Integer LastFont = -1;
        TColor LastColor = clNone;
        Integer LastColorAt = -1;
        // The objects of the current page that have a fill, in page order;
        // made when the page's first text asks.
        std::vector<const TPsfrDataRec*> Filled;
        size_t FilledFor = size_t(-1); // the object count it was made for
        Integer CurrentRow = -1;
        Extended SheetYOffset = 0;
        // Single-sheet mode: the row where each prepared page after the
        // first begins, in page order.
        std::vector<Integer> PageStarts;
        // The first page's paper (its paper number, 0 for none of the
        // standard ones) and orientation: the sheets print on it.
        Integer PaperSize = 0;
        bool Landscape = false;
        TPsExcelObjects Pictures;
    };

    Integer AddFont(const TPsfrFontInfo& Font);
    Integer AddColor(TColor Color);
    Integer ColorIndex(TColor Color) const;
    Integer AddCellFormat(Integer FontIndex, Integer NumberKind, std::uint32_t Fill = psNoFill);
    // The last object of the page, in page order, that holds the point and
    // has a fill; null when none does.
    const TPsfrDataRec* FilledAt(Extended X, Extended Y);
    // Fills with its colour every empty cell of each filled object that a
    // text of the page stands on, so that a band under a title shows whole;
    // TextSpans holds the cells of its texts, which belong to it too. Taken
    // is every cell written so far, the blanks it writes added.
    void FillUnderTexts(std::set<std::uint64_t>& Taken,
                        const std::map<const TPsfrDataRec*, TPsCellSpan>& TextSpans);
    // A grid row's height, and the height a row of a font's letters needs,
    // in twips.
    unsigned GridRowHeight() const;
    static unsigned TextRowHeight(Integer FontSize);
    // A ROW record: the row's cells from FirstColumn to LastColumn, Twips
    // high.
    void WriteRowHeight(Integer Row, Integer FirstColumn, Integer LastColumn, unsigned Twips);
    TStream* BandRecords(Integer Band);
    void ObjectPass();
    void CellPass();
    void WriteCell(Integer Row, Integer Column, Integer XFIndex, Byte Kind, const AnsiString& Text,
                   Extended Value);
    // An empty cell that shows its format (a fill).
    void WriteBlank(Integer Row, Integer Column, Integer XFIndex);
    void WritePicture(TMetafile* Metafile, TpsfrExcelImageFormat Format, Extended X, Extended Y, Extended W,
                      Extended H);
    void WriteLine(TColor Color, TPenStyle Style, Extended X1, Extended Y1, Extended X2, Extended Y2);
    void AddRecordPicture(const TPsfrDataRec& Rec);
    void WriteFrame(const TPsfrDataRec& Rec);
    void WriteWorkbook(TStream* Out);
    // A sheet's records from after its BOF to its cells: its page settings
    // (fit to one page wide, breaks where the prepared pages of rows block
    // Band begin; Band -1 for a sheet of one page), column widths and
    // dimensions.
    void WriteSheetHead(TStream* Out, Integer Band) const;

    bool GetExportFrames() const { return ExportFrames; }
    void SetExportFrames(bool V) { ExportFrames = V; }
    bool GetExportImages() const { return ExportImages; }
    void SetExportImages(bool V) { ExportImages = V; }

    bool FAllTextInGeneralFormat = false;
    TPsTextSpacing FColumnSpacing = lsActual;
    TPsTextSpacing FLineSpacing = lsActual;
    std::unique_ptr<TPsPositionalGridDimensions> FGrid;
    TpsfrExcelImageFormat FExcelImageFormat = PsFR_E_EXCEL::ifWMF;
    bool FOneSheetPerPage = false;
    TPsRichTextEncodingType FRichTextEncodingType = rtImage;

    std::unique_ptr<TDocument> FDoc;
};
