#include "report/objects/PsfrEXCELExport.h"

#include "report/objects/PsfrEXCELExportDialog.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"

#include "platform/os/FileReplace.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Metafile.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr Word BIFF_LABEL = 0x0204;
constexpr Word BIFF_NUMBER = 0x0203;
constexpr Integer FirstFontIndex = 5;  // 0..3 the defaults; 4 does not exist
constexpr Integer FirstColorIndex = 8; // the palette's first changeable entry
constexpr Integer PaletteSize = 56;
constexpr Integer FirstCellXF = 16; // 15 style XFs and the default cell XF
constexpr size_t MaxLabel = 255;
constexpr Word BIFF_BLANK = 0x0201;
constexpr Word BIFF_ROW = 0x0208;
// A ROW's options: its height is set, not the default font's.
constexpr unsigned RowHeightSet = 0x0040;
// A cell's text starts a few pixels in from the cell's left edge: a text
// that ends this close to the cell's right edge runs on into the next.
constexpr Extended RunOnPadding = 0.05;

Integer BlankCount(TPsTextSpacing S) {
    return S == lsActual ? 0 : static_cast<Integer>(S) - 1;
}

bool ClassIs(const TPsfrDataRec& Rec, const char* Name) {
    return Rec.ClassName == Name;
}

} // namespace

// --- Grid dimensions ---

void TPsPositionalGridDimensions::Published(TPublisher& P) {
    using T = TPsPositionalGridDimensions;
    P.Prop("Height", &T::GetHeight, &T::SetHeight).Default(4234);
    P.Prop("Width", &T::GetWidth, &T::SetWidth).Default(16934);
}

void TPsPositionalGridDimensions::Assign(TPersistent* Source) {
    if (auto* Other = dynamic_cast<TPsPositionalGridDimensions*>(Source)) {
        FWidth = Other->FWidth;
        FHeight = Other->FHeight;
        return;
    }
    TPersistent::Assign(Source);
}

void TPsPositionalGridDimensions::SetWidth(Integer Value) {
    if (Value >= 1) FWidth = Value;
}

void TPsPositionalGridDimensions::SetHeight(Integer Value) {
    if (Value >= 1) FHeight = Value;
}

// --- Document state ---

TPsfrEXCELExport::TDocument::TDocument() = default;

TPsfrEXCELExport::TDocument::~TDocument() {
    for (const TSheetFile& F : SheetList)
        DeleteFile(F.FileName); // a leftover at worst
}

namespace {

std::string FontKey(const TPsfrFontInfo& F) {
    std::string Key = F.Name + " " + IntToStr(Integer(F.Charset)) + " " + IntToStr(F.Size) + " " +
                      ColorToString(TColor(F.Color));
    const char* Styles[] = {" Bold", " Italic", " UnderLine", " StrikeOut"};
    for (int I = 0; I < 4; ++I)
        if (F.Style & (1 << I)) Key += Styles[I];
    return Key;
}

} // namespace

// --- The filter ---

TPsfrEXCELExport::TPsfrEXCELExport(TComponent* AOwner)
    : TPsfrExportFilter(AOwner), FGrid(std::make_unique<TPsPositionalGridDimensions>()) {
    ExportImages = false;
    ExportFrames = false;
    ImageDPI = -1;
    RegisterExportFilter(this, LoadReportString(psExcelFilter), AnsiString("*.") + "xls");
}

TPsfrEXCELExport::~TPsfrEXCELExport() = default;

Integer TPsfrEXCELExport::ShowModal() {
    if (!ShowDialog) return mrOk;
    TPsfrEXCELExportDialog Dialog(this);
    Dialog.AfterConstruction();
    return Dialog.ShowModal();
}

Extended TPsfrEXCELExport::ToMicrometres(Extended Value) const {
    return Value / ScreenPixelsPerInch() * 25400;
}

Extended TPsfrEXCELExport::ColumnPosition(Extended X) const {
    return ToMicrometres(X) / FGrid->GetWidth();
}

Extended TPsfrEXCELExport::RowPosition(Extended Y) const {
    return ToMicrometres(Y) / FGrid->GetHeight();
}

void TPsfrEXCELExport::OnBeginDoc() {
    TPsfrExportFilter::OnBeginDoc();
    FDoc = std::make_unique<TDocument>();
}

void TPsfrEXCELExport::OnBeginPage() {
    TPsfrExportFilter::OnBeginPage();
    FDoc->PageRecords.clear();
    FDoc->CellTexts.clear();
    FDoc->Filled.clear();
    FDoc->FilledFor = size_t(-1);
    TfrReport* Report = MasterReport;
    if (PageIndex == 0 && Report && Report->EMFPages && Report->EMFPages->GetCount() > 0) {
        const TfrPageInfo& Info = Report->EMFPages->GetPageInfo(0);
        // The workbook's paper numbers are the same as the report's, up to
        // the custom size, which they have no number for.
        FDoc->PaperSize = Info.pgSize > 0 && Info.pgSize < 256 ? Info.pgSize : 0;
        FDoc->Landscape = Info.pgOr != 0;
    }
    // Where the page's texts begin in single-sheet mode: a text at its top
    // lands there (CellPass).
    if (!FOneSheetPerPage && PageIndex > 0)
        FDoc->PageStarts.push_back(static_cast<Integer>(std::clamp<Int64>(
            Round(RowPosition(static_cast<Extended>(Round(FDoc->SheetYOffset)))), 0, INT32_MAX)));
}

TStream* TPsfrEXCELExport::BandRecords(Integer Band) {
    auto& Slot = FDoc->PageRecords[Band];
    if (!Slot) Slot = std::make_unique<TMemoryStream>();
    return Slot.get();
}

namespace {

// A system colour (window text and the like) stands for the RGB it has now:
// the palette holds RGB entries only.
TColor Resolved(TColor Color) {
    return TColor(ColorToRGB(Color));
}

} // namespace

Integer TPsfrEXCELExport::AddColor(TColor Color) {
    if (FDoc->LastColorAt >= 0 && Color == FDoc->LastColor) return FDoc->LastColorAt;
    const TColor Given = Color;
    Color = Resolved(Color);
    const std::string Name = ColorToString(Color);
    auto It = FDoc->ColorNames.find(Name);
    Integer At;
    if (It != FDoc->ColorNames.end()) {
        At = It->second;
    } else {
        FDoc->ColorList.push_back(Color);
        At = FDoc->ColorNames[Name] = static_cast<Integer>(FDoc->ColorList.size()) - 1;
    }
    FDoc->LastColor = Given;
    FDoc->LastColorAt = At;
    return At;
}

Integer TPsfrEXCELExport::ColorIndex(TColor Color) const {
    auto It = FDoc->ColorNames.find(ColorToString(Resolved(Color)));
    // The palette holds 56 colours; the rest take its first entry.
    if (It == FDoc->ColorNames.end() || It->second >= PaletteSize) return FirstColorIndex;
    return It->second + FirstColorIndex;
}

namespace {

bool SameFont(const TPsfrFontInfo& A, const TPsfrFontInfo& B) {
    return A.Size == B.Size && A.Color == B.Color && A.Style == B.Style && A.Charset == B.Charset &&
           A.Name == B.Name;
}

} // namespace

Integer TPsfrEXCELExport::AddFont(const TPsfrFontInfo& Font) {
    // A font equal in every part has the same key.
    if (FDoc->LastFont >= 0 && SameFont(FDoc->FontList[size_t(FDoc->LastFont)], Font)) return FDoc->LastFont;
    const std::string Key = FontKey(Font);
    auto It = FDoc->FontKeys.find(Key);
    if (It != FDoc->FontKeys.end()) return FDoc->LastFont = It->second;
    FDoc->FontList.push_back(Font);
    return FDoc->LastFont = FDoc->FontKeys[Key] = static_cast<Integer>(FDoc->FontList.size()) - 1;
}

Integer TPsfrEXCELExport::AddCellFormat(Integer FontIndex, Integer NumberKind, std::uint32_t Fill) {
    const Integer FillIndex = Fill == psNoFill ? -1 : ColorIndex(TColor(Fill));
    const std::uint64_t Key = std::uint64_t(std::uint32_t(FontIndex)) << 32 |
                              std::uint64_t(std::uint16_t(NumberKind)) << 16 | std::uint16_t(FillIndex + 1);
    auto [It, New] = FDoc->CellFormatKeys.emplace(Key, Integer(FDoc->CellFormats.size()));
    if (New) FDoc->CellFormats.push_back({FontIndex, NumberKind, 0, FillIndex});
    return It->second;
}

Byte TPsfrEXCELExport::NumberKindOf(const AnsiString& Text, Extended& Value) const {
    Value = 0;
    if (FAllTextInGeneralFormat) return 0;
    AnsiString Plain = Trim(Text);
    if (ThousandSeparator != DecimalSeparator)
        Plain.erase(std::remove(Plain.begin(), Plain.end(), ThousandSeparator), Plain.end());
    Extended V = 0;
    if (Plain.empty() || !TryStrToFloat(Plain, V)) return 0;
    if (!std::isfinite(static_cast<double>(V))) return 0; // no cell can hold it
    Value = V;
    return Text.find(DecimalSeparator) != AnsiString::npos ? 2 : 1;
}

const TPsfrDataRec* TPsfrEXCELExport::FilledAt(Extended X, Extended Y) {
    if (FDoc->FilledFor != Objects.size()) {
        FDoc->Filled.clear();
        for (const auto& R : Objects)
            if (R->BackColor != psNoFill) FDoc->Filled.push_back(R.get());
        FDoc->FilledFor = Objects.size();
    }
    for (auto It = FDoc->Filled.rbegin(); It != FDoc->Filled.rend(); ++It) {
        const TPsfrDataRec& R = **It;
        if (X >= R.X && X <= R.X + R.Width && Y >= R.Y && Y <= R.Y + R.Height) return &R;
    }
    return nullptr;
}

void TPsfrEXCELExport::WriteTextLine(TPsfrTextRec* Rec) {
    const Integer FontIndex = AddFont(Rec->Font);
    AddColor(TColor(Rec->Font.Color));
    // The text keeps what it is seen against in the report (white on a
    // dark band stays readable): its cell takes the fill beneath it.
    const TPsfrDataRec* Under =
        FilledAt(Rec->X + Extended(Rec->Width) / 2, Rec->Y + Extended(Rec->Height) / 2);
    const std::uint32_t Fill = Under ? Under->BackColor : psNoFill;
    if (Fill != psNoFill) AddColor(TColor(Fill));
    TPsExcelTextDetails D;
    D.Text = Rec->Text;
    D.Width = Rec->Width;
    D.X = Rec->X;
    D.Y = Rec->Y;
    D.Font = Rec->Font;
    D.NumberKind = NumberKindOf(Rec->Text, D.Value);
    D.Fill = Fill;
    D.FillSource = Under;
    D.FontIndex = FontIndex + FirstFontIndex;
    FDoc->CellTexts.push_back(std::move(D));
}

void TPsfrEXCELExport::WriteCell(Integer Row, Integer Column, Integer XFIndex, Byte Kind,
                                 const AnsiString& Text, Extended Value) {
    TStream* Out = BandRecords(Row / ExcelRowsPerSheet);
    const unsigned SheetRow = static_cast<unsigned>(Row % ExcelRowsPerSheet);
    if (Kind == 0) {
        const size_t N = std::min(Text.size(), MaxLabel);
        TPsBIFFRecord R(BIFF_LABEL);
        R.U16(SheetRow)
            .U16(static_cast<unsigned>(Column))
            .U16(static_cast<unsigned>(XFIndex))
            .U16(unsigned(N));
        R.Bytes(Text.data(), N).WriteTo(Out);
    } else {
        TPsBIFFRecord R(BIFF_NUMBER);
        R.U16(SheetRow).U16(static_cast<unsigned>(Column)).U16(static_cast<unsigned>(XFIndex));
        R.F64(static_cast<double>(Value)).WriteTo(Out);
    }
}

void TPsfrEXCELExport::WriteBlank(Integer Row, Integer Column, Integer XFIndex) {
    TPsBIFFRecord R(BIFF_BLANK);
    R.U16(static_cast<unsigned>(Row % ExcelRowsPerSheet))
        .U16(static_cast<unsigned>(Column))
        .U16(static_cast<unsigned>(XFIndex))
        .WriteTo(BandRecords(Row / ExcelRowsPerSheet));
}

void TPsfrEXCELExport::OnEndPage() {
    ObjectPass();
    for (const auto& Rec : Texts)
        WriteTextLine(Rec.get());
    CellPass();
    // PageIndex is already 1-based here for the page just written.
    TPsfrExportFilter::OnEndPage();
    BandRecords(0); // every page has its file, an empty page too
    for (auto& [Band, Records] : FDoc->PageRecords) {
        // Written by the open that creates the file: opened a second time
        // and emptied, the file would be written out to the disk at once,
        // only to be deleted at the document's end.
        AnsiString Name;
        try {
            Name = CreateTempFile(GetTempDir(), "Sheet" + IntToStr(PageIndex), Records->GetMemory(),
                                  size_t(Records->GetSize()));
        } catch (const EInOutError& E) {
            // Said as the user can act on it: a full disk is named so.
            EInOutError Why(E.GetMessage() + " in \"" + ShownFileName(GetTempDir()) +
                                "\": " + FileFailureReason(E.ErrorCode) + ".",
                            E.ErrorCode);
            throw Why;
        }
        FDoc->SheetList.push_back({Band, Name, Records->GetSize()});
    }
    FDoc->PageRecords.clear();
    FDoc->CellTexts.clear();
    if (FOneSheetPerPage)
        FDoc->CurrentRow = -1;
    else
        FDoc->SheetYOffset += PageHeight;
}

void TPsfrEXCELExport::CellPass() {
    std::vector<TPsExcelTextDetails>& Texts = FDoc->CellTexts;
    // The page's texts by Y, then X, in the order they came where both are
    // equal: an order of their positions, so that the texts themselves stay
    // where they are.
    std::vector<std::uint32_t> Order(Texts.size());
    for (std::uint32_t I = 0; I < Order.size(); ++I)
        Order[I] = I;
    std::stable_sort(Order.begin(), Order.end(), [&Texts](std::uint32_t A, std::uint32_t B) {
        const TPsExcelTextDetails &TA = Texts[A], &TB = Texts[B];
        return TA.Y < TB.Y || (TA.Y == TB.Y && TA.X < TB.X);
    });
    const Integer Step = BlankCount(FLineSpacing) + 1;
    const Integer ColumnStep = BlankCount(FColumnSpacing) + 1;
    const Extended YOffset = FOneSheetPerPage ? 0 : static_cast<Extended>(Round(FDoc->SheetYOffset));
    // The distinct columns where the page's texts start, for the spacing
    // modes; an empty text keeps its column too.
    std::set<Int64> Starts;
    if (FColumnSpacing != lsActual)
        for (const TPsExcelTextDetails& D : Texts)
            Starts.insert(Round(ColumnPosition(D.X)));

    // Texts landing on one cell share it, left to right: each cell holds a
    // chain of its texts in the order they landed.
    constexpr std::uint32_t NoText = std::uint32_t(-1);
    struct TCell {
        Integer Row, Column;
        std::uint32_t First, Last, Count;
    };
    std::vector<TCell> Cells;
    std::vector<std::uint32_t> Next(Texts.size(), NoText);
    std::unordered_map<std::uint64_t, std::uint32_t> Where;
    Where.reserve(Texts.size());
    bool HaveLast = false;
    Int64 LastRow = 0;
    for (const std::uint32_t Index : Order) {
        TPsExcelTextDetails& D = Texts[Index];
        // Formats are numbered in the order of the page's text lines, empty
        // ones included.
        AddCellFormat(D.FontIndex, D.NumberKind, D.Fill);
        D.Y += YOffset;
        D.X = ColumnPosition(D.X);
        D.Y = RowPosition(D.Y);
        const Int64 RoundedRow = Round(D.Y);
        if (FLineSpacing == lsActual) {
            FDoc->CurrentRow = static_cast<Integer>(std::clamp<Int64>(RoundedRow, 0, INT32_MAX));
        } else if (!HaveLast || RoundedRow != LastRow) {
            FDoc->CurrentRow += Step;
            LastRow = RoundedRow;
            HaveLast = true;
        }
        const Int64 RoundedColumn = Round(D.X);
        Int64 Column = RoundedColumn;
        if (FColumnSpacing != lsActual && RoundedColumn != 0)
            Column = ColumnStep *
                     static_cast<Int64>(std::distance(Starts.begin(), Starts.lower_bound(RoundedColumn)));
        Column = std::clamp<Int64>(Column, 0, ExcelMaxColumn);
        if (D.Text.empty()) continue;
        const Integer Row = std::max(FDoc->CurrentRow, 0);
        const std::uint64_t Key = std::uint64_t(std::uint32_t(Row)) << 32 | std::uint32_t(Column);
        auto [It, New] = Where.emplace(Key, std::uint32_t(Cells.size()));
        if (New) {
            Cells.push_back({Row, static_cast<Integer>(Column), Index, Index, 1});
        } else {
            TCell& C = Cells[It->second];
            Next[C.Last] = Index;
            C.Last = Index;
            ++C.Count;
        }
    }
    std::set<std::uint64_t> Taken;
    for (const auto& [Key, Index] : Where)
        Taken.insert(Key);
    // Rows as tall as a grid row, or as their largest letters need; the
    // cells each filled object's texts take.
    struct TRowHeight {
        unsigned Twips;
        Integer FirstColumn, LastColumn;
    };
    std::map<Integer, TRowHeight> Heights;
    std::map<const TPsfrDataRec*, TPsCellSpan> TextSpans;
    for (const TCell& C : Cells)
        for (std::uint32_t I = C.First; I != NoText; I = Next[I]) {
            const TPsExcelTextDetails& D = Texts[I];
            auto [Row, New] = Heights.emplace(C.Row, TRowHeight{0, C.Column, C.Column});
            Row->second.Twips = std::max(Row->second.Twips, TextRowHeight(D.Font.Size));
            Row->second.FirstColumn = std::min(Row->second.FirstColumn, C.Column);
            Row->second.LastColumn = std::max(Row->second.LastColumn, C.Column);
            if (D.FillSource) {
                auto [It, New] =
                    TextSpans.emplace(D.FillSource, TPsCellSpan{C.Row, C.Row, C.Column, C.Column});
                It->second.FirstRow = std::min(It->second.FirstRow, C.Row);
                It->second.LastRow = std::max(It->second.LastRow, C.Row);
                It->second.FirstColumn = std::min(It->second.FirstColumn, C.Column);
                It->second.LastColumn = std::max(It->second.LastColumn, C.Column);
            }
        }
    for (const auto& [Row, Height] : Heights)
        if (Height.Twips > GridRowHeight())
            WriteRowHeight(Row, Height.FirstColumn, Height.LastColumn, Height.Twips);
    std::vector<const TPsExcelTextDetails*> Pieces;
    for (const TCell& C : Cells) {
        const TPsExcelTextDetails* First = &Texts[C.First];
        Byte Kind = First->NumberKind;
        AnsiString Text = First->Text;
        if (C.Count > 1) {
            Pieces.clear();
            for (std::uint32_t I = C.First; I != NoText; I = Next[I])
                Pieces.push_back(&Texts[I]);
            std::stable_sort(
                Pieces.begin(), Pieces.end(),
                [](const TPsExcelTextDetails* A, const TPsExcelTextDetails* B) { return A->X < B->X; });
            First = Pieces.front();
            Kind = First->NumberKind;
            Text = First->Text;
            for (size_t I = 1; I < Pieces.size(); ++I) {
                Text += " " + Pieces[I]->Text;
                Kind = 0;
            }
        }
        const Integer XF = AddCellFormat(First->FontIndex, Kind, First->Fill) + FirstCellXF;
        WriteCell(C.Row, C.Column, XF, Kind, Text, First->Value);
        if (First->Fill == psNoFill) continue;
        // A text wider than its cell runs on over the empty cells to its
        // right: they take its fill, so that it stays readable on them (a
        // white title on a dark band would run on white).
        Extended Left = First->X, Right = First->X;
        for (std::uint32_t I = C.First; I != NoText; I = Next[I]) {
            Left = std::min(Left, Texts[I].X);
            Right = std::max(Right, Texts[I].X + ColumnPosition(Texts[I].Width));
        }
        const Int64 Last = std::min<Int64>(
            ExcelMaxColumn,
            static_cast<Int64>(std::ceil(static_cast<double>(C.Column + (Right - Left) + RunOnPadding))) - 1);
        for (Int64 Column = C.Column + 1; Column <= Last; ++Column) {
            const std::uint64_t Key = std::uint64_t(std::uint32_t(C.Row)) << 32 | std::uint32_t(Column);
            if (Where.count(Key)) break; // a text of its own stops the run
            if (Taken.insert(Key).second) WriteBlank(C.Row, static_cast<Integer>(Column), XF);
        }
    }
    FillUnderTexts(Taken, TextSpans);
}

unsigned TPsfrEXCELExport::GridRowHeight() const {
    return static_cast<unsigned>(std::clamp<Int64>(Round(FGrid->GetHeight() / 25400.0 * 1440), 1, 0x7FFF));
}

unsigned TPsfrEXCELExport::TextRowHeight(Integer FontSize) {
    // A line of the font is some 1.15 times its size high.
    return static_cast<unsigned>(std::clamp<Int64>(FontSize, 0, 1400) * 23);
}

void TPsfrEXCELExport::WriteRowHeight(Integer Row, Integer FirstColumn, Integer LastColumn, unsigned Twips) {
    TPsBIFFRecord R(BIFF_ROW);
    R.U16(static_cast<unsigned>(Row % ExcelRowsPerSheet))
        .U16(static_cast<unsigned>(FirstColumn))
        .U16(static_cast<unsigned>(LastColumn + 1))
        .U16(std::min(Twips, 0x7FFFu))
        .U16(0)
        .U16(0)
        .U16(RowHeightSet)
        .U16(15)
        .WriteTo(BandRecords(Row / ExcelRowsPerSheet));
}

void TPsfrEXCELExport::FillUnderTexts(std::set<std::uint64_t>& Taken,
                                      const std::map<const TPsfrDataRec*, TPsCellSpan>& TextSpans) {
    // Rows and columns stand for positions only in the positional modes,
    // and only what lies on the page shows: a larger object fills no more.
    if (FLineSpacing != lsActual || FColumnSpacing != lsActual || PageWidth <= 0 || PageHeight <= 0) return;
    const Extended YOffset = FOneSheetPerPage ? 0 : static_cast<Extended>(Round(FDoc->SheetYOffset));
    // A cell takes the fill of an object that covers most of it: the cells
    // a text at the object's edges would round to, up to the one before
    // the far edge's.
    auto Cells = [](Extended From, Extended To) {
        return std::pair<Int64, Int64>{Round(From), Round(To) - 1};
    };
    for (const auto& [R, Own] : TextSpans) {
        const Extended Left = std::clamp<Extended>(R->X, 0, PageWidth);
        const Extended Right = std::clamp<Extended>(R->X + R->Width, 0, PageWidth);
        const Extended Top = std::clamp<Extended>(R->Y, 0, PageHeight);
        const Extended Bottom = std::clamp<Extended>(R->Y + R->Height, 0, PageHeight);
        auto [FirstColumn, LastColumn] = Cells(ColumnPosition(Left), ColumnPosition(Right));
        auto [FirstRow, LastRow] = Cells(RowPosition(Top + YOffset), RowPosition(Bottom + YOffset));
        // Its texts' own cells belong to it, wherever their lines rounded.
        FirstColumn = std::min<Int64>(FirstColumn, Own.FirstColumn);
        LastColumn = std::max<Int64>(LastColumn, Own.LastColumn);
        FirstRow = std::min<Int64>(FirstRow, Own.FirstRow);
        LastRow = std::max<Int64>(LastRow, Own.LastRow);
        const Integer XF = AddCellFormat(0, 0, R->BackColor) + FirstCellXF;
        for (Int64 Row = std::max<Int64>(FirstRow, 0); Row <= LastRow && Row <= INT32_MAX; ++Row)
            for (Int64 Column = std::max<Int64>(FirstColumn, 0);
                 Column <= std::min<Int64>(LastColumn, ExcelMaxColumn); ++Column) {
                const std::uint64_t Key = std::uint64_t(std::uint32_t(Row)) << 32 | std::uint32_t(Column);
                if (Taken.insert(Key).second)
                    WriteBlank(static_cast<Integer>(Row), static_cast<Integer>(Column), XF);
            }
    }
}

void TPsfrEXCELExport::ObjectPass() {
    for (const auto& Rec : Objects) {
        if (Application) Application->ProcessMessages();
        try {
            const bool Memo = ClassIs(*Rec, "TfrMemoView");
            const bool Rich = ClassIs(*Rec, "TfrRichView");
            if (Rich && Rec->RichStream) {
                if (FRichTextEncodingType == rtPlainText)
                    SplitTextLines(Rec.get());
                else if (ExportImages)
                    AddRecordPicture(*Rec);
            }
            if (ExportImages && !ClassIs(*Rec, "TfrCheckBoxView") && !(Memo && !Rec->Rotated) &&
                !ClassIs(*Rec, "TfrLineView") && !Rich && Rec->PictureWidth > 0)
                AddRecordPicture(*Rec);
            if (ExportFrames &&
                (ClassIs(*Rec, "TfrCheckBoxView") || ClassIs(*Rec, "TfrLineView") || (Memo && !Rec->Rotated)))
                WriteFrame(*Rec);
        } catch (const Exception&) {
            // One object that cannot be drawn costs only that object.
        }
    }
}

void TPsfrEXCELExport::AddRecordPicture(const TPsfrDataRec& Rec) {
    if (!Rec.Picture || Rec.PictureWidth <= 0 || Rec.PictureHeight <= 0) return;
    TMetafile Meta;
    Meta.SetWidth(Rec.PictureWidth);
    Meta.SetHeight(Rec.PictureHeight);
    {
        TMetafileCanvas Canvas(&Meta, nullptr);
        Canvas.Draw(0, 0, Rec.Picture.get());
    }
    WritePicture(&Meta, FExcelImageFormat, Rec.X, Rec.Y, Rec.Width, Rec.Height);
}

void TPsfrEXCELExport::WriteFrame(const TPsfrDataRec& Rec) {
    const Extended X = Rec.X, Y = Rec.Y, W = Rec.Width, H = Rec.Height;
    const TPenStyle Style =
        Rec.FrameStyle <= psInsideFrame ? static_cast<TPenStyle>(Rec.FrameStyle) : psSolid;
    if (Rec.FrameTyp == 15 || Rec.FrameTyp == 0) {
        const Integer RW = static_cast<Integer>(Round(W)), RH = static_cast<Integer>(Round(H));
        if (RW <= 0 || RH <= 0) return;
        TMetafile Meta;
        Meta.SetWidth(RW);
        Meta.SetHeight(RH);
        {
            TMetafileCanvas Canvas(&Meta, nullptr);
            if (Rec.FrameTyp == 15) {
                Canvas.GetPen()->SetColor(TColor(Rec.FrameColor));
                Canvas.GetPen()->SetStyle(Style);
                Canvas.GetPen()->SetWidth(static_cast<Integer>(Round(Rec.FrameWidth)));
            } else {
                Canvas.GetPen()->SetStyle(psClear);
            }
            if (Rec.FillColor == psNoFill)
                Canvas.GetBrush()->SetStyle(bsClear);
            else
                Canvas.GetBrush()->SetColor(TColor(Rec.FillColor));
            Canvas.Rectangle(0, 0, RW, RH);
        }
        WritePicture(&Meta, FExcelImageFormat, X, Y, W, H);
        return;
    }
    if (Rec.FrameTyp & 8) WriteLine(TColor(Rec.FrameColor), Style, X, Y, X + W, Y);
    if (Rec.FrameTyp & 2) WriteLine(TColor(Rec.FrameColor), Style, X, Y + H, X + W, Y + H);
    if (Rec.FrameTyp & 1) WriteLine(TColor(Rec.FrameColor), Style, X + W, Y, X + W, Y + H);
    if (Rec.FrameTyp & 4) WriteLine(TColor(Rec.FrameColor), Style, X, Y, X, Y + H);
}

namespace {

// Which block of 16384 rows an anchor's top row falls in; the anchor moves
// into that block.
Integer BandOf(TPsExcelAnchor& A) {
    const Integer Band =
        A.Top > 0 ? static_cast<Integer>(std::min<Extended>(A.Top / ExcelRowsPerSheet, 1 << 20)) : 0;
    A.Top -= static_cast<Extended>(Band) * ExcelRowsPerSheet;
    return Band;
}

// The bitmap form of a picture: the metafile drawn on a 24-bit bitmap, as a
// core header and the pixel rows.
std::string BitmapCoreData(TMetafile* Metafile) {
    TBitmap Bitmap;
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(Metafile->GetWidth(), Metafile->GetHeight());
    Bitmap.GetCanvas()->Draw(0, 0, Metafile);
    const std::vector<std::uint8_t> D = BitmapCoreDIB(&Bitmap);
    return std::string(D.begin(), D.end());
}

// The metafile form: mapping mode 8 and the right and bottom edges of the
// enhanced picture's frame (16 bits each, then 16 zero bits), followed by
// the picture as an anisotropic Windows metafile. Empty when the header
// cannot be read.
std::string MetafilePictureData(TMetafile* Metafile) {
    TMetafile Copy;
    Copy.SetWidth(Metafile->GetWidth());
    Copy.SetHeight(Metafile->GetHeight());
    {
        TMetafileCanvas Canvas(&Copy, nullptr);
        Canvas.Draw(0, 0, Metafile);
    }
    TRect Frame{};
    if (!GetMetafileFrame(&Copy, Frame)) return {};
    const std::vector<std::uint8_t> Wmf = MetafileToAnisotropicWMF(&Copy);
    TPsBIFFRecord D(0);
    D.U16(8)
        .U16(static_cast<unsigned>(Frame.Right) & 0xFFFF)
        .U16(static_cast<unsigned>(Frame.Bottom) & 0xFFFF)
        .U16(0);
    D.Bytes(Wmf.data(), Wmf.size());
    return D.Body;
}

} // namespace

void TPsfrEXCELExport::WriteLine(TColor Color, TPenStyle Style, Extended X1, Extended Y1, Extended X2,
                                 Extended Y2) {
    if (!FOneSheetPerPage) {
        Y1 += FDoc->SheetYOffset;
        Y2 += FDoc->SheetYOffset;
    }
    TPsExcelAnchor A{ColumnPosition(X1), RowPosition(Y1), ColumnPosition(X2 - X1), RowPosition(Y2 - Y1)};
    const Integer Band = BandOf(A);
    AddColor(Color);
    FDoc->Pictures.WriteLine(BandRecords(Band), A, static_cast<Byte>(ColorIndex(Color)), Style);
}

void TPsfrEXCELExport::WritePicture(TMetafile* Metafile, TpsfrExcelImageFormat Format, Extended X, Extended Y,
                                    Extended W, Extended H) {
    std::string Data;
    if (Format == PsFR_E_EXCEL::ifBMP) {
        Data = BitmapCoreData(Metafile);
    } else {
        Data = MetafilePictureData(Metafile);
        if (Data.empty()) return; // no readable header: nothing to show
    }
    if (!FOneSheetPerPage) Y += FDoc->SheetYOffset;
    TPsExcelAnchor A{ColumnPosition(X), RowPosition(Y), ColumnPosition(W), RowPosition(H)};
    const Integer Band = BandOf(A);
    FDoc->Pictures.WritePicture(BandRecords(Band), A,
                                Format == PsFR_E_EXCEL::ifBMP ? ExcelPictureBitmap : ExcelPictureMetafile,
                                Data);
}

void TPsfrEXCELExport::Published(TPublisher& P) {
    using T = TPsfrEXCELExport;
    P.Prop("ExportFrames", &T::GetExportFrames, &T::SetExportFrames).Default(false);
    P.Prop("ExportImages", &T::GetExportImages, &T::SetExportImages).Default(false);
    P.Prop("ImageDPI", &T::ImageDPI, &T::ImageDPI).Default(-1);
    P.Prop("AllTextInGeneralFormat", &T::GetAllTextInGeneralFormat, &T::SetAllTextInGeneralFormat)
        .Default(false);
    P.Prop("ColumnSpacing", &T::GetColumnSpacing, &T::SetColumnSpacing).Default(lsActual);
    P.Prop("LineSpacing", &T::GetLineSpacing, &T::SetLineSpacing).Default(lsActual);
    P.Prop("PositionalGridDimensions", &T::GetPositionalGridDimensions, &T::SetPositionalGridDimensions);
    P.Prop("ExportImageFormat", &T::GetExportImageFormat, &T::SetExportImageFormat)
        .Default(PsFR_E_EXCEL::ifWMF);
    P.Prop("OneSheetPerPage", &T::GetOneSheetPerPage, &T::SetOneSheetPerPage).Default(false);
    P.Prop("RichTextEncodingType", &T::GetRichTextEncodingType, &T::SetRichTextEncodingType).Default(rtImage);
}
