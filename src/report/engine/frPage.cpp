// Design pages and the page list (see frPage.h).
#include "report/engine/frPage.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frBandEngine.h"
#include "report/engine/frBandView.h"
#include "report/engine/frControl.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr Integer MaxPageNames = 10000;
// Windows' DMPAPER_USER, the paper number for a sheet described by its own width and height.
constexpr Integer CustomPaper = 256;
constexpr Integer VirtualDefaultPaper = 9; // A4

// Report pixels of a paper size in tenths of a millimetre and back, as the
// script properties WIDTH and HEIGHT convert them.
Integer TenthsToPixels(Integer Tenths) {
    // Tenths / 10 is millimetres, and 18 / 5 gives 3.6 pixels to each: 2100 tenths, the width of
    // A4, become 210 * 3.6 = 756.
    return static_cast<Integer>(Round(Tenths / 10.0 * 18 / 5));
}
Integer PixelsToTenths(Integer Pixels) {
    // A pixel is about 2.8 tenths, so this direction and back keeps a pixel count, but tenths
    // taken through pixels can shift: 2970 gives 1069 pixels, which return as 2969.
    return static_cast<Integer>(Round(Pixels * 10.0 * 5 / 18));
}

// Band alignment places an object between the printable edges of the page
// it is on: the active page while printing, the designer's current one.
bool PlacementOnCurrentPage(TfrView*, TfrPlacement& Placement) {
    auto* Page = CurPage;
    // With no current page the placement is left untouched and the caller is told so by the false.
    if (!Page) return false;
    Placement.LeftLimit = Page->LeftMargin();
    Placement.RightLimit = Page->RightMargin();
    Placement.Objects = Page->Objects;
    // The band is described only during a build (DocMode 1); at other times Placement.Band keeps
    // what the caller put there.
    if (auto* B = DocMode == 1 ? CurBand : nullptr) {
        Placement.Band.Present = true;
        Placement.Band.View = B->BandView;
        Placement.Band.Left = B->Left;
        Placement.Band.Top = B->Top;
        Placement.Band.Width = B->Width;
        Placement.Band.Height = B->Height;
        Placement.Band.Type = B->Typ;
        Placement.Band.Stretched = B->Stretched;
    }
    return true;
}

// Margins come from files unchecked: an edge beyond the integer range is
// held at its end instead of wrapping round.
Integer ClampEdge(Int64 Value) {
    // The sum must already be made in Int64, as the margin methods do: one that had wrapped as an
    // Integer would arrive looking in range.
    return Integer(std::clamp<Int64>(Value, std::numeric_limits<Integer>::min(),
                                     std::numeric_limits<Integer>::max()));
}

// Frees an object of the page; the active object must not outlive it.
void FreeView(TfrView* View) {
    if (CurView == View) CurView = nullptr;
    delete View;
}

// The names are joined in the printer's order because DefineProperties pairs them by position with
// the paper IDs.
AnsiString PaperNamesText() {
    if (!ReportPrinter || ReportPrinter->PaperNames->GetCount() == 0) return "No data";
    AnsiString Text;
    for (Integer I = 0; I < ReportPrinter->PaperNames->GetCount(); ++I)
        Text += (I ? ";" : "") + ReportPrinter->PaperNames->Get(I);
    return Text;
}
} // namespace

Integer frPageColumns(const Variant& Value) {
    const Double D = Value.AsDouble();
    // Checked as a Double before AsInteger, so a huge, infinite or NaN value is refused with this
    // message instead of reaching the integer conversion. Zero passes.
    if (!(std::isfinite(D) && D >= 0 && D <= frMaxPageColumns))
        throw EParserError("Columns " + VarToStr(Value) + " is out of range: a page has 0 to " +
                           IntToStr(frMaxPageColumns) + " columns");
    return Value.AsInteger();
}

Integer frPageColumnGap(const Variant& Value) {
    return frScriptGeometry("ColumnGap", Value);
}

TfrPage::TfrPage(Integer ASize, Integer AWidth, Integer AHeight, Byte AOr, Integer ABin)
    : Script(new TStringList) {
    ChangePaper(ASize, AWidth, AHeight, AOr, ABin);
}

TfrPage::~TfrPage() {
    // Whatever road frees the page (a new or opened report, the reload after
    // a build, a removed page), no designer window and no library state is
    // left pointing at it.
    frReportObjectFreeing(this);
    // Done before Clear, so that an object's destructor looking at CurPage does not find a page
    // that is half gone.
    if (CurPage == this) CurPage = nullptr;
    ReleaseDialog();
    Clear();
    delete Script;
}

// Sends the wanted paper through the shared printer, keeps the resulting metrics in PrnInfo and
// copies back what the printer settled on. ReportPrinter is left set to this page's paper.
void TfrPage::ChangePaper(Integer ASize, Integer AWidth, Integer AHeight, Byte AOr, Integer ABin) {
    if (!ReportPrinter) {
        // Without a printer the request is stored as given and PrnInfo stays as it was, although
        // the margin methods still read it.
        pgSize = ASize, pgWidth = AWidth, pgHeight = AHeight, pgOr = AOr, pgBin = ABin == -1 ? 0xFFFF : ABin;
        return;
    }
    try {
        ReportPrinter->SetPrinterInfo(ASize, AWidth, AHeight, ABin, AOr, false);
        ReportPrinter->FillPrnInfo(PrnInfo);
    } catch (const Exception&) {
        // A paper the printer refuses becomes a custom one of the same size.
        ReportPrinter->SetPrinterInfo(CustomPaper, AWidth, AHeight, -1, AOr, false);
        ReportPrinter->FillPrnInfo(PrnInfo);
    }
    // Read back instead of copied from the arguments: a caller such as TfrPages::Add passes a
    // width and height of 0 and leaves the measures to the printer.
    pgSize = ReportPrinter->PaperSize;
    pgWidth = ReportPrinter->PaperWidth;
    pgHeight = ReportPrinter->PaperHeight;
    pgOr = ReportPrinter->Orientation;
    // The default bin matches whatever bin the printer holds: the page keeps
    // asking for the default rather than taking that bin.
    pgBin = ABin == -1 || (ABin & 0xFFFF) == 0xFFFF ? 0xFFFF : ReportPrinter->Bin;
}

void TfrPage::Clear() {
    // An object that tidies the page when it goes (a cross-tab's template
    // memos) sees the page without the objects being freed.
    std::vector<TfrView*> Old;
    Old.swap(Objects);
    for (TfrView* V : Old)
        FreeView(V);
}

void TfrPage::Delete(Integer Index) {
    if (Index < 0 || Index >= static_cast<Integer>(Objects.size())) return;
    TfrView* View = Objects[static_cast<std::size_t>(Index)];
    // Taken off the list before it is freed, as in Clear, so its destructor does not meet itself
    // on the page. Objects behind it move down one index.
    Objects.erase(Objects.begin() + Index);
    FreeView(View);
}

// The result is a position in Objects and holds only until the list changes. Delete ignores the -1
// given for an unknown ID.
Integer TfrPage::FindObjectByID(Integer AID) const {
    for (std::size_t I = 0; I < Objects.size(); ++I)
        if (Objects[I]->ID == AID) return static_cast<Integer>(I);
    return -1;
}

TfrView* TfrPage::FindObject(const AnsiString& AName) const {
    // Case is ignored, and of several objects with one name the first in list order wins.
    for (TfrView* V : Objects)
        if (SameText(V->Name, AName)) return V;
    return nullptr;
}

Integer TfrPage::TopMargin() const {
    if (!UseMargins) return 0;
    // A stored margin of 0 means the printer's own: the content then starts where the printable
    // area does. A margin of exactly nothing comes only from switching UseMargins off.
    return pgMargins.Top == 0 ? PrnInfo.OffsetY : pgMargins.Top;
}

Integer TfrPage::LeftMargin() const {
    if (!UseMargins) return 0;
    return pgMargins.Left == 0 ? PrnInfo.OffsetX : pgMargins.Left;
}

Integer TfrPage::BottomMargin() const {
    // The result is a position measured from the top of the sheet, not a distance from its bottom.
    // With a page height of 1000 and a margin of 50 it is 950; a margin of 0 gives the end of the
    // printable area, and without margins it is the full 1000.
    Int64 Result = !UseMargins             ? PrnInfo.PageHeight
                   : pgMargins.Bottom == 0 ? Int64(PrnInfo.OffsetY) + PrnInfo.PrintableHeight
                                           : Int64(PrnInfo.PageHeight) - pgMargins.Bottom;
    // Only a build reserves room for the page footer, and does so in all three cases: a footer of
    // 40 turns 950 into 910. In the designer the edge stays where the paper puts it.
    if (DocMode == 1) Result -= PageFooterHeight;
    return ClampEdge(Result);
}

Integer TfrPage::RightMargin() const {
    if (!UseMargins) return PrnInfo.PageWidth;
    // Also a position, from the left edge: with a margin of 0, an offset of 20 and a printable
    // width of 700 it is 720.
    return ClampEdge(pgMargins.Right == 0 ? Int64(PrnInfo.OffsetX) + PrnInfo.PrintableWidth
                                          : Int64(PrnInfo.PageWidth) - pgMargins.Right);
}

void TfrPage::CreateUniqueName() {
    auto* Report = CurReport;
    TfrPagesBase* Pages = Report ? Report->GetPages() : nullptr;
    // The page itself is skipped, as it may already be on the list. The comparison minds case, and
    // without a current report nothing counts as taken, so the answer is "Page1".
    auto Taken = [&](const AnsiString& Candidate) {
        for (Integer I = 0; Pages && I < Pages->GetCount(); ++I) {
            auto* P = dynamic_cast<TfrPage*>(Pages->GetPage(I));
            if (P && P != this && P->Name == Candidate) return true;
        }
        return false;
    };
    // Takes the lowest free number: beside Page1 and Page3 the new page becomes Page2. If all
    // candidates are taken, Name stays as it was.
    for (Integer N = 1; N <= MaxPageNames; ++N) {
        AnsiString Candidate = "Page" + IntToStr(N);
        if (!Taken(Candidate)) {
            Name = Candidate;
            return;
        }
    }
}

TfrPropEditor TfrPage::ScriptEditor() {
    // The row offers its editor only while the designer's is there to show.
    if (!frEditorHooks.Memo) return {};
    // The callback captures the bare page pointer, so it must not be called after the page is
    // freed.
    return [this](TObject*) { ShowScriptEditor(); };
}

void TfrPage::ShowScriptEditor() {
    // The editor hook works on a view, so a temporary control carries the script there and back.
    // The page's own list object stays the same; only its lines are replaced.
    TfrControl Scratch;
    Scratch.Script->Assign(Script);
    frCallEditorHook(&TfrEditorHooks::Memo, &Scratch);
    Script->Assign(Scratch.Script);
}

void TfrPage::DefineProperties() {
    ClearProperties();
    AddEnumProperty("Type", "ptReport;ptDialog", {0, 1});
    AddProperty("Visible", frdtBoolean);
    if (PageType == ptDialog) {
        // Names and values pair by position, and the values are the VCL's own: bsDialog is 3 and
        // bsSizeable 2. Position below does the same, with poScreenCenter as 4.
        AddEnumProperty("BorderStyle", "bsDialog;bsSizeable", {3, 2});
        AddProperty("Caption", frdtString);
        AddProperty("Color", frdtColor);
        for (const char* P : {"Left", "Top", "Width", "Height"})
            AddProperty(P, frdtInteger);
        AddEnumProperty("Position", "poDesigned;poScreenCenter", {0, 4});
        AddProperty("OnActivate", frdtHasEditor, ScriptEditor());
        return;
    }
    // Must run in the same order as the names from PaperNamesText, since a chosen name is stored
    // as the ID at its position. With no printer the list is empty and the text reads "No data".
    std::vector<Variant> Ids;
    if (ReportPrinter)
        for (Integer I = 0; I < ReportPrinter->PaperCount; ++I)
            Ids.emplace_back(int(ReportPrinter->PaperIDs[static_cast<std::size_t>(I)]));
    AddEnumProperty("Size", PaperNamesText(), Ids);
    for (const char* P : {"Width", "Height", "LeftMargin", "TopMargin", "RightMargin", "BottomMargin"})
        AddProperty(P, frdtInteger);
    AddEnumProperty("Orientation", "poPortrait;poLandscape", {0, 1});
    AddProperty("PrintToPrevPage", frdtBoolean);
    AddProperty("StretchToPrintable", frdtBoolean);
    for (const char* P : {"Columns", "ColumnWidth", "ColumnGap"})
        AddProperty(P, frdtInteger);
    AddProperty("OnBeforePrint", frdtHasEditor, ScriptEditor());
}

void TfrPage::SetPropValue(const AnsiString& AName, const Variant& Value) {
    // The base sees every assignment first. Names are then matched in upper case, and one that the
    // chain does not know changes nothing here.
    inherited::SetPropValue(AName, Value);
    AnsiString N = UpperCase(AName);
    bool Report = PageType == ptReport;
    if (N == "LEFT")
        Left = Value.AsInteger();
    else if (N == "TOP")
        Top = Value.AsInteger();
    else if (N == "WIDTH") {
        // A report page is measured in tenths of a millimetre, a dialog in pixels, so PageType
        // must be set before the size. Only the field changes: PrnInfo, on which the margins rest,
        // is refreshed by ChangePaper.
        if (Report)
            pgWidth = PixelsToTenths(Value.AsInteger());
        else
            Width = Value.AsInteger();
    } else if (N == "HEIGHT") {
        if (Report)
            pgHeight = PixelsToTenths(Value.AsInteger());
        else
            Height = Value.AsInteger();
    } else if (N == "TYPE")
        PageType = Byte(Value.AsInteger());
    else if (N == "BORDERSTYLE")
        BorderStyle = Byte(Value.AsInteger());
    else if (N == "CAPTION")
        Caption = VarToStr(Value);
    else if (N == "NAME")
        Name = VarToStr(Value);
    else if (N == "COLOR")
        Color = std::uint32_t(Value.AsInteger());
    else if (N == "POSITION")
        Position = Byte(Value.AsInteger());
    else if (N == "SIZE")
        pgSize = Value.AsInteger();
    else if (N == "LEFTMARGIN")
        pgMargins.Left = Value.AsInteger();
    else if (N == "TOPMARGIN")
        pgMargins.Top = Value.AsInteger();
    else if (N == "RIGHTMARGIN")
        pgMargins.Right = Value.AsInteger();
    else if (N == "BOTTOMMARGIN")
        pgMargins.Bottom = Value.AsInteger();
    else if (N == "ORIENTATION")
        pgOr = Byte(Value.AsInteger());
    else if (N == "PRINTTOPREVPAGE")
        PrintToPrevPage = Value.AsBoolean() ? 1 : 0;
    else if (N == "STRETCHTOPRINTABLE")
        UseMargins = Value.AsBoolean() ? 0 : -1;
    else if (N == "COLUMNS")
        Columns = frPageColumns(Value);
    else if (N == "COLUMNGAP")
        ColumnGap = frPageColumnGap(Value);
    else if (N == "VISIBLE")
        Visible = Value.AsBoolean();
    else if (N == "COLUMNWIDTH")
        ColumnWidth = Value.AsInteger();
}

Variant TfrPage::GetPropValue(const AnsiString& AName) {
    Variant Result = inherited::GetPropValue(AName);
    // An answer from the base wins; the names below are reached only when it returns an empty
    // variant.
    if (!VarIsEmpty(Result)) return Result;
    AnsiString N = UpperCase(AName);
    bool Report = PageType == ptReport;
    bool Building = DocMode == 1;
    if (N == "LEFT") return Variant(int(Left));
    if (N == "TOP") return Variant(int(Top));
    if (N == "WIDTH") return Variant(int(Report ? TenthsToPixels(pgWidth) : Width));
    if (N == "HEIGHT") return Variant(int(Report ? TenthsToPixels(pgHeight) : Height));
    if (N == "TYPE") return Variant(int(PageType));
    if (N == "BORDERSTYLE") return Variant(int(BorderStyle));
    if (N == "CAPTION") return Variant(Caption);
    if (N == "NAME") return Variant(Name);
    if (N == "COLOR") return Variant(int(Color));
    if (N == "POSITION") return Variant(int(Position));
    if (N == "SIZE") return Variant(int(pgSize));
    if (N == "LEFTMARGIN") return Variant(int(Building ? LeftMargin() : pgMargins.Left));
    if (N == "TOPMARGIN") return Variant(int(Building ? TopMargin() : pgMargins.Top));
    // During a build a script gets the computed edge, otherwise the stored distance: on a page 756
    // wide with a margin of 36 it reads 720 while building and 36 in the designer.
    if (N == "RIGHTMARGIN") return Variant(int(Building ? RightMargin() : pgMargins.Right));
    if (N == "BOTTOMMARGIN") return Variant(int(Building ? BottomMargin() : pgMargins.Bottom));
    if (N == "ORIENTATION") return Variant(int(pgOr));
    if (N == "PRINTTOPREVPAGE") return Variant(PrintToPrevPage != 0);
    // The property is the reverse of the field: stretching to the printable area means UseMargins
    // is 0. The setter stores -1 for margins in use, but any non-zero value counts.
    if (N == "STRETCHTOPRINTABLE") return Variant(UseMargins == 0);
    if (N == "COLUMNS") return Variant(int(Columns));
    if (N == "COLUMNGAP") return Variant(int(ColumnGap));
    if (N == "VISIBLE") return Variant(Visible);
    if (N == "COLUMNWIDTH") return Variant(int(ColumnWidth));
    return Result;
}

void TfrPage::LoadFromStream(TStream* Stream) {
    const Integer V = frVersion;
    Script->Clear();
    // A record with a script starts with the marker -1 and then the paper size; one without starts
    // with the size itself. The script is the last part of the record, so the answer is kept until
    // then.
    Integer First = ReadStreamInteger(Stream);
    bool HasScript = First == -1;
    Integer Size = HasScript ? ReadStreamInteger(Stream) : First;
    Integer W = ReadStreamInteger(Stream);
    Integer H = ReadStreamInteger(Stream);
    pgMargins.Left = ReadStreamInteger(Stream);
    pgMargins.Top = ReadStreamInteger(Stream);
    pgMargins.Right = ReadStreamInteger(Stream);
    pgMargins.Bottom = ReadStreamInteger(Stream);
    Byte Or = ReadStreamByte(Stream);
    if (V < 23) Stream->Seek(6, soFromCurrent);
    // Records before version 24 hold no bin and get the default, which ChangePaper keeps as such.
    Integer Bin = V >= 24 ? ReadStreamInteger(Stream) : 0xFFFF;
    PrintToPrevPage = Word(ReadStreamWord(Stream));
    UseMargins = ReadStreamWord(Stream);
    // A count no page can draw or lay out (16,777,215 in a damaged file,
    // which the designer drew column by column on every paint) is held to
    // what a page may have, and the gap likewise; the rest of the report
    // reads as it is.
    Columns = std::min(ReadStreamInteger(Stream), frMaxPageColumns);
    // The limit itself is excluded on both sides: if it were 100, the gap would be held to
    // -99..99.
    ColumnGap = std::clamp(ReadStreamInteger(Stream), -(frGeometryLimit - 1), frGeometryLimit - 1);
    if (V >= 24) {
        PageType = ReadStreamByte(Stream);
        Name = ReadVersionedString(Stream);
        Byte Border = ReadStreamByte(Stream);
        // 0 and 1 select the dialog and the sizeable border, stored here as 3 and 2. Other values
        // pass unchanged, so the 3 or 2 that SaveToStream writes comes back as it was.
        BorderStyle = Border == 0 ? 3 : Border == 1 ? 2 : Border;
        Caption = ReadVersionedString(Stream);
        Color = std::uint32_t(ReadStreamInteger(Stream));
        Left = ReadStreamInteger(Stream);
        Top = ReadStreamInteger(Stream);
        Width = ReadStreamInteger(Stream);
        Height = ReadStreamInteger(Stream);
        Position = ReadStreamByte(Stream) ? 4 : 0;
    }
    if (HasScript) ReadVersionedStrings(Stream, Script);
    // The paper values wait in locals until the whole record is read, so a paper the printer
    // refuses cannot leave the stream in the middle of a page.
    ChangePaper(Size, W, H, Or, Bin);
    // Older records carry no page name. The new one is unique only among the pages of CurReport,
    // so that must be the report being loaded.
    if (V < 24) CreateUniqueName();
}

void TfrPage::SaveToStream(TStream* Stream) {
    // Written in the layout LoadFromStream reads from version 24 on: marker first, script last.
    // The two must change together, field by field in the same order.
    WriteStreamInteger(Stream, -1);
    WriteStreamInteger(Stream, pgSize);
    WriteStreamInteger(Stream, pgWidth);
    WriteStreamInteger(Stream, pgHeight);
    WriteStreamInteger(Stream, pgMargins.Left);
    WriteStreamInteger(Stream, pgMargins.Top);
    WriteStreamInteger(Stream, pgMargins.Right);
    WriteStreamInteger(Stream, pgMargins.Bottom);
    WriteStreamByte(Stream, pgOr);
    WriteStreamInteger(Stream, pgBin);
    WriteStreamWord(Stream, PrintToPrevPage);
    // -1 goes out as 0xFFFF and is read back as a non-zero value, which is all the margin methods
    // test.
    WriteStreamWord(Stream, Word(UseMargins));
    WriteStreamInteger(Stream, Columns);
    WriteStreamInteger(Stream, ColumnGap);
    WriteStreamByte(Stream, PageType);
    WriteStreamString(Stream, Name);
    WriteStreamByte(Stream, BorderStyle);
    WriteStreamString(Stream, Caption);
    WriteStreamInteger(Stream, Integer(Color));
    WriteStreamInteger(Stream, Left);
    WriteStreamInteger(Stream, Top);
    WriteStreamInteger(Stream, Width);
    WriteStreamInteger(Stream, Height);
    WriteStreamByte(Stream, Position);
    WriteStreamStrings(Stream, Script);
}

// --- TfrPages ------------------------------------------------------------------

TfrPages::TfrPages(TfrReport* AReport) : FReport(AReport) {
    // A build that knows more of the page (its band being printed) installs its own.
    if (!frPlacementOf) frPlacementOf = PlacementOnCurrentPage;
}

TfrPages::~TfrPages() {
    Clear();
}

TfrPage* TfrPages::GetPage(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) return nullptr;
    return FPages[static_cast<std::size_t>(Index)];
}

void TfrPages::GetObjects(Integer Index, std::vector<TfrView*>& Objects) const {
    // Appends to what the caller already has, so several pages can be gathered in one vector. The
    // objects remain the page's.
    if (TfrPage* P = GetPage(Index)) Objects.insert(Objects.end(), P->Objects.begin(), P->Objects.end());
}

void TfrPages::Clear() {
    for (TfrPage* P : FPages)
        delete P;
    FPages.clear();
}

Integer TfrPages::Add() {
    // Without a printer's default (-1 names no paper) a new page would get a
    // sheet of no size once another paper was applied: it takes the
    // virtual printer's A4 instead.
    const Integer Size = DefaultPaperSize < 0 ? VirtualDefaultPaper : DefaultPaperSize;
    // The paper number alone describes the sheet, hence the zero width and height; 0 is portrait
    // and -1 asks for the default bin.
    FPages.push_back(new TfrPage(Size, 0, 0, 0, -1));
    return GetCount() - 1;
}

void TfrPages::Delete(Integer Index) {
    if (Index < 0 || Index >= GetCount()) return;
    delete FPages[static_cast<std::size_t>(Index)];
    FPages.erase(FPages.begin() + Index);
}

void TfrPages::Move(Integer From, Integer To) {
    if (From < 0 || From >= GetCount() || To < 0 || To >= GetCount() || From == To) return;
    TfrPage* P = FPages[static_cast<std::size_t>(From)];
    FPages.erase(FPages.begin() + From);
    // To is the page's final index, counted after its removal: moving 0 to 2 in A, B, C, D leaves
    // B, C, D and then B, C, A, D.
    FPages.insert(FPages.begin() + To, P);
}

void TfrPages::LayoutAlignedObjects() {
    TfrGlobals* G = TfrGlobals::Instance();
    // The drawing below needs a canvas to work on; without the scratch bitmap the objects stay
    // where they are.
    if (!G || !G->ScratchBitmap) return;
    TfrPage* SavedPage = CurPage;
    TfrView* SavedView = CurView;
    for (TfrPage* P : FPages) {
        // PlacementOnCurrentPage takes margins and neighbours from CurPage, so it has to name the
        // page whose objects are being placed.
        CurPage = P;
        // Drawing is done for its side effect, moving an object to its band alignment; the picture
        // on the scratch bitmap is not used. Objects without an alignment are skipped.
        for (TfrView* V : P->Objects)
            if (V->BandAlign != baNone) V->Draw(G->ScratchBitmap->GetCanvas());
    }
    // Both globals go back to what they were, so the caller's current page and object do not
    // change through a layout pass.
    CurPage = SavedPage;
    CurView = SavedView;
}
