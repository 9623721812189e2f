// The workbook's assembly at the end of the document (layout in
// PsfrEXCELExport.h): the globals, then each sheet with its page files.
#include "report/objects/PsfrEXCELExport.h"

#include "report/objects/PsExcelOLEStream.h"

#include "platform/os/CodePage.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>

namespace {

constexpr Word BIFF_BOF = 0x0809;
constexpr Word BIFF_EOF = 0x000A;
constexpr Word BIFF_CODEPAGE = 0x0042;
constexpr Word BIFF_WINDOW1 = 0x003D;
constexpr Word BIFF_FONT = 0x0031;
constexpr Word BIFF_XF = 0x00E0;
constexpr Word BIFF_STYLE = 0x0293;
constexpr Word BIFF_PALETTE = 0x0092;
constexpr Word BIFF_BOUNDSHEET = 0x0085;
constexpr Word BIFF_DIMENSIONS = 0x0200;
constexpr Word BIFF_WINDOW2 = 0x023E;
constexpr Word BIFF_COLINFO = 0x007D;
constexpr Word BIFF_WSBOOL = 0x0081;
constexpr Word BIFF_HORIZONTALPAGEBREAKS = 0x001B;
constexpr Word BIFF_SETUP = 0x00A1;
constexpr Word BIFF_DEFAULTROWHEIGHT = 0x0225;
constexpr Word BIFF_MARGINS[4] = {0x0026, 0x0027, 0x0028, 0x0029}; // left, right, top, bottom
constexpr Integer PaletteSize = 56;
// A sheet's own records around its head and page files: BOF 12, EOF 4;
// WINDOW2 14 on the first sheet.
constexpr Int64 SheetFrameSize = 16;
// WSBOOL: automatic breaks shown, outline summaries below and right,
// outline symbols shown, and the print scaled to fit pages.
constexpr unsigned SheetOptions = 0x05C1;
constexpr unsigned MaxBreaks = 0x7FFE; // what one record's body holds
// The default font's (Arial 10) digit width, in points: column widths count
// 256ths of it.
constexpr double DigitWidthPoints = 5.56;
constexpr Int64 Window2Size = 14;

void WriteBOF(TStream* Out, unsigned Type) {
    TPsBIFFRecord(BIFF_BOF).U16(0x0500).U16(Type).U16(0x126B).U16(0x07CC).WriteTo(Out);
}

void WriteFont(TStream* Out, Integer Size, Byte Style, Integer ColorIndex, Byte Charset,
               const AnsiString& Name) {
    const size_t N = std::min<size_t>(Name.size(), 255);
    TPsBIFFRecord R(BIFF_FONT);
    R.U16(static_cast<unsigned>(std::clamp(Size * 20, 0, 0xFFFF)));
    R.U16((Style & 2 ? 0x0002 : 0) | (Style & 8 ? 0x0008 : 0));
    R.U16(static_cast<unsigned>(ColorIndex)).U16(Style & 1 ? 700 : 400).U16(0);
    R.U8(Style & 4 ? 1 : 0).U8(0).U8(Charset).U8(0).U8(static_cast<unsigned>(N)).Bytes(Name.data(), N);
    R.WriteTo(Out);
}

// Fill: the palette index of a solid cell fill, -1 for none (the default
// pattern colours, no pattern). A filled cell XF marks its area attributes
// as its own (0x40), so that readers take them rather than the style's.
void WriteXF(TStream* Out, Integer Font, Integer Format, unsigned Kind, unsigned Parent, Integer Fill = -1) {
    TPsBIFFRecord R(BIFF_XF);
    R.U16(static_cast<unsigned>(Font)).U16(static_cast<unsigned>(Format)).U16(Kind).U8(0x20);
    if (Fill < 0) {
        R.U8(Parent).U16(0x20C0).Zeros(6).WriteTo(Out);
        return;
    }
    R.U8(Parent | 0x40)
        .U16((0x41u << 7) | (static_cast<unsigned>(Fill) & 0x7F))
        .U16(0x0001)
        .Zeros(4)
        .WriteTo(Out);
}

} // namespace

unsigned TPsfrEXCELExport::ColumnWidthValue() const {
    const double Points = FGrid->GetWidth() / 25400.0 * 72;
    return static_cast<unsigned>(std::clamp<Int64>(Round(Points / DigitWidthPoints * 256), 1, 0xFFFF));
}

void TPsfrEXCELExport::WriteSheetHead(TStream* Out, Integer Band) const {
    // Where prepared pages after the sheet's first begin: the print breaks
    // there, as the report's pages do.
    std::vector<unsigned> Breaks;
    if (Band >= 0)
        for (Integer Row : FDoc->PageStarts)
            if (Row / ExcelRowsPerSheet == Band && Row % ExcelRowsPerSheet > 0 && Breaks.size() < MaxBreaks &&
                (Breaks.empty() || Breaks.back() < unsigned(Row % ExcelRowsPerSheet)))
                Breaks.push_back(unsigned(Row % ExcelRowsPerSheet));
    // Rows a grid row high, as columns are a grid column wide: the sheet
    // keeps the page's proportions (rows whose letters need more say so).
    TPsBIFFRecord(BIFF_DEFAULTROWHEIGHT).U16(1).U16(GridRowHeight()).WriteTo(Out);
    TPsBIFFRecord(BIFF_WSBOOL).U16(SheetOptions).WriteTo(Out);
    if (!Breaks.empty()) {
        TPsBIFFRecord R(BIFF_HORIZONTALPAGEBREAKS);
        R.U16(unsigned(Breaks.size()));
        for (unsigned Row : Breaks)
            R.U16(Row);
        R.WriteTo(Out);
    }
    // The sheet is the page, its margins included: it prints on the page's
    // paper without margins of its own, one page wide (scaled down when
    // the columns come out wider than the paper), each prepared page on a
    // page of its own.
    for (Word Margin : BIFF_MARGINS)
        TPsBIFFRecord(Margin).F64(0).WriteTo(Out);
    TPsBIFFRecord(BIFF_SETUP)
        .U16(static_cast<unsigned>(FDoc->PaperSize))
        .U16(100)
        .U16(1)
        .U16(1)
        .U16(0)
        .U16(FDoc->Landscape ? 0x0000 : 0x0002)
        .U16(600)
        .U16(600)
        .F64(0)
        .F64(0)
        .U16(1)
        .WriteTo(Out);
    // Every column is as wide as a column of the positional grid, so that
    // the sheet keeps the page's proportions.
    TPsBIFFRecord(BIFF_COLINFO)
        .U16(0)
        .U16(ExcelMaxColumn)
        .U16(ColumnWidthValue())
        .U16(15)
        .U16(0)
        .U8(0)
        .WriteTo(Out);
    TPsBIFFRecord(BIFF_DIMENSIONS).Zeros(10).WriteTo(Out);
}

void TPsfrEXCELExport::OnEndDoc() {
    TPsfrExportFilter::OnEndDoc();
    // The page files go with the document state on every way out.
    ScopeGuard Forget([this] { FDoc.reset(); });
    TPsExcelOLEStream Compound;
    WriteWorkbook(Compound.GetWorkbookFile());
    Stream->SetSize(0);
    Stream->SetPosition(0);
    Compound.Output = Stream;
    Compound.Save();
}

void TPsfrEXCELExport::WriteWorkbook(TStream* Out) {
    // Sheets: one per page file with OneSheetPerPage, otherwise one per block
    // of 16384 rows; names "Sheet" + n.
    struct TSheet {
        AnsiString Name;
        std::vector<const TSheetFile*> Files;
        Int64 Size = 0;
        Integer Band = 0;
        std::string Head; // its records from after the BOF to its cells
    };
    std::vector<TSheet> Sheets;
    std::map<Integer, size_t> ByBand;
    for (const TSheetFile& F : FDoc->SheetList) {
        size_t Index;
        if (FOneSheetPerPage) {
            Index = Sheets.size();
            Sheets.emplace_back();
        } else {
            auto [It, New] = ByBand.emplace(F.Band, Sheets.size());
            if (New) Sheets.emplace_back();
            Index = It->second;
            Sheets[Index].Band = F.Band;
        }
        Sheets[Index].Files.push_back(&F);
        Sheets[Index].Size += F.Size;
    }
    if (!FOneSheetPerPage) {
        // Blocks in row order, whatever order the pages met them in.
        std::vector<std::pair<Integer, size_t>> Order(ByBand.begin(), ByBand.end());
        std::vector<TSheet> Sorted;
        for (auto& [Band, Index] : Order)
            Sorted.push_back(std::move(Sheets[Index]));
        Sheets = std::move(Sorted);
    }
    if (Sheets.empty()) Sheets.emplace_back(); // a workbook holds at least one sheet
    for (size_t I = 0; I < Sheets.size(); ++I) {
        Sheets[I].Name = "Sheet" + IntToStr(Integer(I + 1));
        TMemoryStream Head;
        WriteSheetHead(&Head, FOneSheetPerPage ? -1 : Sheets[I].Band);
        Sheets[I].Head.assign(static_cast<const char*>(Head.GetMemory()), size_t(Head.GetSize()));
    }

    WriteBOF(Out, 0x0005);
    TPsBIFFRecord(BIFF_CODEPAGE).U16(GetACP()).WriteTo(Out);
    TPsBIFFRecord(BIFF_WINDOW1)
        .U16(0)
        .U16(105)
        .U16(13215)
        .U16(7005)
        .U16(0x0038)
        .U16(0)
        .U16(0)
        .U16(1)
        .U16(600)
        .WriteTo(Out);
    // The format's four default fonts: a fresh Arial 10 in the window-text colour.
    for (int I = 0; I < 4; ++I)
        WriteFont(Out, 10, 0, 8, 1, "Arial");
    for (const TPsfrFontInfo& F : FDoc->FontList)
        WriteFont(Out, F.Size, F.Style, ColorIndex(F.Color), F.Charset, F.Name);
    for (int I = 0; I < 15; ++I)
        WriteXF(Out, 0, 0, 0xFFF5, 0xF4);
    WriteXF(Out, 0, 0, 0x0001, 0x00);
    for (const TPsCellXFAttrib& XF : FDoc->CellFormats)
        WriteXF(Out, XF.FontIndex, XF.NumberKind, 0x0001, 0x00, XF.FillIndex);
    TPsBIFFRecord(BIFF_STYLE).U16(0x8000).U8(0).U8(0xFF).WriteTo(Out);
    {
        const size_t Count = std::min<size_t>(FDoc->ColorList.size(), PaletteSize);
        TPsBIFFRecord R(BIFF_PALETTE);
        R.U16(static_cast<unsigned>(Count));
        for (size_t I = 0; I < Count; ++I) {
            const COLORREF C = ColorToRGB(FDoc->ColorList[I]);
            R.U8(GetRValue(C)).U8(GetGValue(C)).U8(GetBValue(C)).U8(0);
        }
        R.WriteTo(Out);
    }
    // Each sheet's BOF lies after the globals' end and the sheets before it.
    Int64 Offset = Out->GetPosition();
    for (const TSheet& S : Sheets)
        Offset += 4 + 7 + std::min<size_t>(S.Name.size(), 255);
    Offset += 4; // EOF
    for (size_t I = 0; I < Sheets.size(); ++I) {
        const size_t N = std::min<size_t>(Sheets[I].Name.size(), 255);
        TPsBIFFRecord R(BIFF_BOUNDSHEET);
        R.U32(static_cast<std::uint32_t>(Offset))
            .U16(0)
            .U8(static_cast<unsigned>(N))
            .Bytes(Sheets[I].Name.data(), N);
        R.WriteTo(Out);
        Offset += SheetFrameSize + Int64(Sheets[I].Head.size()) + Sheets[I].Size + (I == 0 ? Window2Size : 0);
    }
    TPsBIFFRecord(BIFF_EOF).WriteTo(Out);

    for (size_t I = 0; I < Sheets.size(); ++I) {
        WriteBOF(Out, 0x0010);
        Out->WriteBuffer(Sheets[I].Head.data(), LongInt(Sheets[I].Head.size()));
        // Each page file holds the size it was written with, which the
        // sheet offsets above already count.
        for (const TSheetFile* F : Sheets[I].Files) {
            if (F->Size <= 0) continue;
            TFileStream Page(F->FileName, fmOpenRead | fmShareDenyWrite);
            Out->CopyFrom(&Page, F->Size);
        }
        if (I == 0) TPsBIFFRecord(BIFF_WINDOW2).U16(0x06B6).U16(0).U16(0).U32(0).WriteTo(Out);
        TPsBIFFRecord(BIFF_EOF).WriteTo(Out);
    }
}
