/*
 * Turns the records gathered for each report page into RTF control words. OnBeginDoc must run
 * first, as it creates the body stream and the font and colour lists. OnEndPage then passes each
 * record through the rich-text, picture, frame and text writers, which append through
 * WritePageText; that moves the body to TSpillFile when TPageStream raises. FontIndex and
 * ColorIndex hand out table numbers as texts are written, so OnEndDoc calls HeaderText only after
 * the last page, then writes header, spilled part and memory part in that order. Page steps run
 * inside Guarded, which drops the document on failure.
 */
#include "report/objects/PsfrRTFExport.h"

#include "report/objects/PsfrRTFExportDialog.h"

#include "report/engine/ReportUnits.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"

#include "platform/os/CodePage.h"
#include "platform/os/FileReplace.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <cctype>
#include <map>
#include <new>
#include <utility>

Int64 TPsfrRTFExport::PageStreamLimit = 0;

namespace {

const AnsiString CRLF = "\r\n";
constexpr Byte Landscape = 1;

void ProcessMessages() {
    if (Application) Application->ProcessMessages();
}

// A twip is 1/1440 inch, so at 96 pixels per inch one pixel becomes 15 twips. The result stays
// fractional; rounding is left to RoundToText, so sums such as X + W are not rounded twice.
Extended ToTwips(Extended V) {
    return V / ScreenPixelsPerInch() * 1440;
}

AnsiString HexText(const Byte* Data, size_t Size) {
    static const char Digits[] = "0123456789ABCDEF";
    AnsiString Result(Size * 2, '0');
    for (size_t I = 0; I < Size; ++I) {
        Result[2 * I] = Digits[Data[I] >> 4];
        Result[2 * I + 1] = Digits[Data[I] & 15];
    }
    return Result;
}

// Value as Digits little-endian hex digits (two per byte, low byte first).
AnsiString ReverseHexBytes(std::uint32_t Value, int Digits) {
    // Shifting gives the low byte first whatever the machine's own byte order. Digits must be even
    // and at most 8: with Value 300 (0x012C) and Digits 4 the bytes 2C 01 give "2C01", and the
    // higher bytes are dropped.
    Byte Bytes[4] = {Byte(Value), Byte(Value >> 8), Byte(Value >> 16), Byte(Value >> 24)};
    return HexText(Bytes, size_t(Digits / 2));
}

COLORREF ResolvedColor(std::uint32_t Color) {
    return ColorToRGB(TColor(Color));
}

// A COLORREF keeps red in its lowest byte, so Component 0 is red, 1 green and 2 blue.
AnsiString ColorComponentText(int Component, std::uint32_t Color) {
    return IntToStr(Integer((ResolvedColor(Color) >> (8 * Component)) & 0xFF));
}

// Red comes first in the text: 0x000080FF gives "FF8000". HeaderText cuts this key apart again at
// offsets 0, 2 and 4, so the two must keep the same layout.
AnsiString ColorToHex(std::uint32_t Color) {
    const COLORREF C = ResolvedColor(Color);
    const Byte RGB[3] = {Byte(C), Byte(C >> 8), Byte(C >> 16)};
    return HexText(RGB, 3);
}

AnsiString ComponentsText(std::uint32_t Color, const char* R, const char* G, const char* B) {
    return AnsiString(R) + ColorComponentText(0, Color) + G + ColorComponentText(1, Color) + B +
           ColorComponentText(2, Color);
}

// A font list entry is its character set, a blank and its name. The set
// written for it: the default set (1), which readers take for no set at
// all, becomes the set of the code page the text is in.
Byte DeclaredCharset(const AnsiString& Entry) {
    // Without a blank the whole entry is taken as the number. What cannot be read as a number
    // counts as 1 and so gets the ANSI page's set too.
    const Integer Set = StrToIntDef(Entry.substr(0, Entry.find(' ')), 1);
    if (Set < 0 || Set > 255) return 1;
    return Set == 1 ? CodePageCharset(GetACP()) : Byte(Set);
}

AnsiString EntryName(const AnsiString& Entry) {
    // Only the first blank separates, so blanks within a name survive: "0 Times New Roman" gives
    // "Times New Roman".
    const size_t Blank = Entry.find(' ');
    return Blank == AnsiString::npos ? AnsiString() : Entry.substr(Blank + 1);
}

// The letters above 127 of the code page a font of the set shows; none for
// symbol sets and the double-byte pages, whose bytes go as they are.
const TRTFUpperHalf* UpperHalfOf(Byte Charset) {
    // Each page's table is built once and kept for the run. Entries of a std::map do not move when
    // others are added, so a pointer returned earlier stays valid.
    static std::map<UINT, TRTFUpperHalf> Pages;
    const UINT Page = CharsetCodePage(Charset);
    if (!Page || !IsSingleByteCodePage(Page)) return nullptr;
    auto It = Pages.find(Page);
    if (It == Pages.end()) {
        TRTFUpperHalf Upper{};
        for (int B = 128; B < 256; ++B)
            Upper[size_t(B - 128)] = SingleByteToWide(Page, Byte(B));
        It = Pages.emplace(Page, Upper).first;
    }
    return &It->second;
}

// Texts outside the body (information, font names) are in the ANSI page.
const TRTFUpperHalf* AnsiUpperHalf() {
    return UpperHalfOf(1);
}

TfrReport* ExportingReport() {
    return MasterReport;
}

Integer PreparedPageCount() {
    TfrReport* Report = ExportingReport();
    return Report && Report->EMFPages ? Report->EMFPages->GetCount() : 0;
}

} // namespace

// The body in memory; with a limit set (tests) an append past it fails as
// an exhausted memory does.
class TPsfrRTFExport::TPageStream : public TMemoryStream {
public:
    LongInt Write(const void* Buffer, LongInt Count) override {
        // The check comes before the write, so a refused append leaves the collected body as it
        // was.
        if (PageStreamLimit > 0 && GetPosition() + Count > PageStreamLimit)
            throw EStreamError("Out of memory while expanding memory stream");
        try {
            return TMemoryStream::Write(Buffer, Count);
        } catch (const std::bad_alloc&) {
            // WritePageText catches EStreamError only; a bad_alloc let through here would end the
            // export instead of moving the body to the file.
            throw EStreamError("Out of memory while expanding memory stream");
        }
    }
};

// The body's overflow: a file of our own in the temporary directory
// (created exclusively, so no link is followed), removed with the object.
class TPsfrRTFExport::TSpillFile {
public:
    TSpillFile() : Name(CreateTempFile(GetTempDir(), "PsFR")) {
        try {
            // A write that fails says why (a full disk) and which file.
            Stream = std::make_unique<TScratchFileStream>(Name, fmOpenReadWrite | fmShareExclusive);
        } catch (...) {
            // The destructor does not run for an object whose constructor raised, so the file
            // already created has to be removed here.
            DeleteFileIfExists(Name);
            throw;
        }
    }
    ~TSpillFile() {
        // The stream is closed first because Windows refuses to delete a file that is still open
        // with exclusive sharing.
        Stream.reset();
        DeleteFileIfExists(Name);
    }
    AnsiString Name;
    std::unique_ptr<TFileStream> Stream;
};

TPsfrRTFExport::TPsfrRTFExport(TComponent* AOwner) : TPsfrExportFilter(AOwner) {
    GraphicDataInBinary = false;
    RegisterExportFilter(this, LoadReportString(psRTFFilter), AnsiString("*.") + "rtf");
}

// Defined here, where TPageStream and TSpillFile are complete types; their unique_ptr members
// could not delete them from the header.
TPsfrRTFExport::~TPsfrRTFExport() = default;

void TPsfrRTFExport::Published(TPublisher& P) {
    using F = TPsfrRTFExport;
    P.Prop("Author", &F::Author, &F::Author);
    P.Prop("Creator", &F::Creator, &F::Creator).Stored(&F::IsCreatorStored);
    P.Prop("Keywords", &F::Keywords, &F::Keywords);
    P.Prop("ImageDPI", &F::ImageDPI, &F::ImageDPI).Default(-1);
    P.Prop("ImagePixelFormat", &F::ImagePixelFormat, &F::ImagePixelFormat).Default(pf24bit);
    P.Prop("JPEGQuality", &F::JPEGQuality, &F::JPEGQuality).Default(100);
    P.Prop("Subject", &F::Subject, &F::Subject);
    P.Prop("Title", &F::Title, &F::Title);
    P.Prop("ExportImageFormat", &F::GetExportImageFormat, &F::SetExportImageFormat).Default(PsFR_E::ifJPG);
    P.Prop("GraphicDataInBinary", &F::GraphicDataInBinary, &F::GraphicDataInBinary).Default(false);
}

// Any other value is ignored and the former format stays. WritePicture relies on this, since it
// treats whatever is not BMP as JPEG.
void TPsfrRTFExport::SetExportImageFormat(TPsfrImageFormat Value) {
    if (Value == PsFR_E::ifJPG || Value == PsFR_E::ifBMP) ExportImageFormat = Value;
}

// With the dialog switched off the answer is mrOk, as if the user had confirmed the current
// settings.
Integer TPsfrRTFExport::ShowModal() {
    if (!ShowDialog) return mrOk;
    TPsfrRTFExportDialog Dialog(this);
    Dialog.AfterConstruction();
    return Dialog.ShowModal();
}

bool TPsfrRTFExport::Spilled() const {
    return SpillFile != nullptr;
}

// Dropping SpillFile also deletes the temporary file. Repeated calls do no harm, as resetting an
// empty pointer does nothing; OnBeginDoc, Guarded and OnEndDoc all come through here.
void TPsfrRTFExport::FreeDocument() {
    PageStream.reset();
    SpillFile.reset();
    FontList.reset();
    ColorList.reset();
    RichFontTable.clear();
}

void TPsfrRTFExport::OnBeginDoc() {
    TPsfrExportFilter::OnBeginDoc();
    // Clears what an unfinished earlier document may have left, so that its fonts, colours and
    // body do not reach the new one. The lists made below must exist before any text is written,
    // because FontIndex and ColorIndex use them unchecked.
    FreeDocument();
    PageStream = std::make_unique<TPageStream>();
    FontList = std::make_unique<TStringList>();
    ColorList = std::make_unique<TStringList>();
}

void TPsfrRTFExport::WritePageText(const AnsiString& Text) {
    if (Text.empty()) return;
    if (!PageStream) PageStream = std::make_unique<TPageStream>();
    try {
        PageStream->WriteBuffer(Text.data(), LongInt(Text.size()));
        return;
    } catch (const EStreamError&) {
        // Memory is out: the body so far moves to the spill file.
    }
    // Reached only after a failed append. Bytes in the file precede those in memory, and each step
    // here keeps that order. With a limit of 100, a body of 80 and a Text of 30, the 80 bytes go
    // to the file, memory is emptied and the 30 start the new memory part. The file is made once
    // and later overflows are added at its end.
    if (!SpillFile) SpillFile = std::make_unique<TSpillFile>();
    // CopyFrom reads from the current position, which stands at the end after the appends; without
    // the rewind there would be nothing left to copy.
    PageStream->SetPosition(0);
    if (PageStream->GetSize() > 0) SpillFile->Stream->CopyFrom(PageStream.get(), PageStream->GetSize());
    PageStream->Clear();
    try {
        PageStream->WriteBuffer(Text.data(), LongInt(Text.size()));
    } catch (const EStreamError&) {
        // Larger than memory holds on its own: it follows the spilled body.
        PageStream->Clear();
        SpillFile->Stream->WriteBuffer(Text.data(), LongInt(Text.size()));
    }
}

void TPsfrRTFExport::Guarded(const std::function<void()>& Step) {
    try {
        Step();
    } catch (...) {
        FreeDocument();
        throw;
    }
}

void TPsfrRTFExport::OnBeginPage() {
    Guarded([&] {
        TPsfrExportFilter::OnBeginPage();
        // Opens the page's group; OnEndPage writes the brace that closes it.
        WritePageText("{" + CRLF);
    });
}

void TPsfrRTFExport::OnData(Integer X, Integer Y, TfrView* View) {
    Guarded([&] { TPsfrExportFilter::OnData(X, Y, View); });
}

void TPsfrRTFExport::OnText(const TRect& DrawRect, Integer X, Integer Y, const AnsiString& Text,
                            Integer FrameTyp, TfrView* View) {
    Guarded([&] { TPsfrExportFilter::OnText(DrawRect, X, Y, Text, FrameTyp, View); });
}

void TPsfrRTFExport::OnEndPage() {
    Guarded([&] {
        for (size_t I = 0; I < Objects.size(); ++I) {
            ProcessMessages();
            TPsfrDataRec* Rec = Objects[I].get();
            WriteRichTextBox(Rec);
            WritePicture(Rec);
            WriteFrame(Rec);
            // The frame goes out before the text that stands on it. FillBeneath takes the index
            // rather than the record because it looks only at this record and those before it.
            WriteText(Rec, FillBeneath(I));
        }
        // PageIndex counts from 0: of three pages, index 2 is the last. That page gets no "\page",
        // which would add an empty sheet at the end.
        const bool Last = PageIndex >= PreparedPageCount() - 1;
        WritePageText((Last ? "\\par}" : "\\par\\pard\\page}") + CRLF);
    });
    TPsfrExportFilter::OnEndPage();
}

void TPsfrRTFExport::OnEndDoc() {
    // Frees the document on every way out, also when writing to the output raises.
    ScopeGuard Free([&] { FreeDocument(); });
    const AnsiString Header = HeaderText();
    Stream->WriteBuffer(Header.data(), LongInt(Header.size()));
    if (SpillFile) {
        SpillFile->Stream->SetPosition(0);
        if (SpillFile->Stream->GetSize() > 0)
            Stream->CopyFrom(SpillFile->Stream.get(), SpillFile->Stream->GetSize());
        SpillFile.reset();
    }
    if (PageStream) {
        // Straight from the body's memory, in pieces a write can take.
        const char* Body = static_cast<const char*>(PageStream->GetMemory());
        for (Int64 Left = PageStream->GetSize(); Left > 0;) {
            // A LongInt count ends just below 2 GiB, so a body of 2.5 GiB goes out as pieces of 1,
            // 1 and 0.5 GiB.
            const LongInt N = LongInt(std::min<Int64>(Left, Int64(1) << 30));
            Stream->WriteBuffer(Body, N);
            Body += N;
            Left -= N;
        }
    }
    // Closes the group that HeaderText opened with "{\rtf1".
    Stream->WriteBuffer("}", 1);
}

AnsiString TPsfrRTFExport::HeaderText() {
    AnsiString H = "{\\rtf1\\ansi\\ansicpg" + IntToStr(Integer(GetACP())) + "\\deff0\\deftab720";
    H += "{\\fonttbl";
    // A font's number is its place in the list. Placeholders are skipped but still counted, so the
    // numbers already written in the body stay right: with a placeholder at 1, the fonts at 0 and
    // 2 are written as \f0 and \f2, and the taken-over font's own entry comes from RichFontTable.
    for (Integer I = 0; FontList && I < FontList->GetCount(); ++I)
        if (FontList->Get(I) != RTFDummyFont)
            H += "{\\f" + IntToStr(I) + "\\fnil\\fcharset" +
                 IntToStr(Integer(DeclaredCharset(FontList->Get(I)))) + " " +
                 EscapeRTFText(EntryName(FontList->Get(I)), AnsiUpperHalf()) + ";}";
    H += RichFontTable + "}";
    // The lone semicolon is entry 0, the reader's automatic colour. The list's first colour is
    // therefore number 1, which is why ColorIndex adds one.
    H += "{\\colortbl;";
    for (Integer I = 0; ColorList && I < ColorList->GetCount(); ++I) {
        const AnsiString E = ColorList->Get(I);
        // The list holds two kinds of entry: finished "\red.." text, written as it stands, and the
        // six hex digits from ColorToHex, so that "FF8000" becomes "\red255\green128\blue0;".
        if (E.find("\\red") != AnsiString::npos) {
            H += E;
        } else {
            const auto Part = [&](size_t At) {
                return IntToStr(Integer(std::strtol(E.substr(At, 2).c_str(), nullptr, 16)));
            };
            H += "\\red" + Part(0) + "\\green" + Part(2) + "\\blue" + Part(4) + ";";
        }
    }
    H += "}";
    TfrReport* Report = ExportingReport();
    const AnsiString DocTitle = !Title.empty() ? Title : Report ? Report->Title : AnsiString();
    H += "{\\info{\\title " + EscapeRTFText(DocTitle, AnsiUpperHalf()) + "}";
    if (!Subject.empty()) H += "{\\subject " + EscapeRTFText(Subject, AnsiUpperHalf()) + "}";
    H += "{\\author " + EscapeRTFText(Author, AnsiUpperHalf()) + "}";
    H += "{\\keywords " + EscapeRTFText(Keywords, AnsiUpperHalf()) + "}";
    H += "{\\doccomm Report export}";
    Word Year, Month, Day, Hour, Min, Sec, MSec;
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const TDateTime At = Now();
    DecodeDate(At, Year, Month, Day);
    DecodeTime(At, Hour, Min, Sec, MSec);
    H += "{\\creatim\\yr" + IntToStr(Integer(Year)) + "\\mo" + IntToStr(Integer(Month)) + "\\dy" +
         IntToStr(Integer(Day)) + "\\hr" + IntToStr(Integer(Hour)) + "\\min" + IntToStr(Integer(Min)) + "}}";
    H += "\\viewkind1";
    // Without a prepared page there is no paper to describe.
    if (Report && Report->EMFPages && Report->EMFPages->GetCount() > 0) {
        const TfrPageInfo& LastPage = Report->EMFPages->GetPageInfo(Report->EMFPages->GetCount() - 1);
        const TRect& M = LastPage.pgMargins;
        // The paper is the page's own size (tenths of a millimetre), as the
        // sheet it prints on: A4 is A4 to every reader. Report pixels put
        // through the screen's conversion would give a sheet some 5 % small.
        Extended PaperW = ToTwips(PageWidth), PaperH = ToTwips(PageHeight);
        // A page without a size of its own keeps the size converted from screen units above.
        if (LastPage.pgWidth > 0 && LastPage.pgHeight > 0) {
            Integer W = LastPage.pgWidth, H2 = LastPage.pgHeight;
            const TfrPageMetrics& Sheet = LastPage.PrnInfo;
            // When the sheet lies the other way round from the page, the sides are swapped: a page
            // of 2100 x 2970 with a sheet wider than high becomes 2970 x 2100. Without a known
            // sheet the page's own order stands.
            if (Sheet.PageWidth > 0 && Sheet.PageHeight > 0 &&
                (Sheet.PageWidth > Sheet.PageHeight) != (W > H2))
                std::swap(W, H2);
            // An inch is 254 tenths of a millimetre, so 2100 gives 2100 x 1440 / 254 = 11905.51,
            // written as 11906.
            PaperW = Extended(W) * 1440 / frTenthsMmPerInch;
            PaperH = Extended(H2) * 1440 / frTenthsMmPerInch;
        }
        H += "\\paperw" + RoundToText(PaperW) + "\\paperh" + RoundToText(PaperH);
        // Margins take a fixed 15 twips per unit, whatever the screen's resolution: 40 becomes
        // 600.
        H += "\\margl" + RoundToText(Extended(M.Left) * 15) + "\\margr" +
             RoundToText(Extended(M.Right) * 15) + "\\margt" + RoundToText(Extended(M.Top) * 15) + "\\margb" +
             RoundToText(Extended(M.Bottom) * 15);
        if (Report->EMFPages->GetPageInfo(0).pgOr == Landscape) H += "\\landscape";
    }
    H += "\\headery0\\footery0" + CRLF;
    return H;
}

// The list position returned here goes into the body as the "\f" number, so entries must not be
// removed or reordered while a document is open. The character set is part of the key: one name
// used with two sets makes two entries.
Integer TPsfrRTFExport::FontIndex(const TPsfrFontInfo& Font) {
    const AnsiString Key = IntToStr(Integer(Font.Charset)) + " " + Font.Name;
    Integer I = FontList->IndexOf(Key);
    if (I < 0) I = FontList->Add(Key);
    return I;
}

// The key is the resolved colour, so a system colour and a plain one of equal value share an
// entry. The result starts at 1, and as with fonts the list's order must not change afterwards.
Integer TPsfrRTFExport::ColorIndex(std::uint32_t Color) {
    const AnsiString Key = ColorToHex(Color);
    Integer I = ColorList->IndexOf(Key);
    if (I < 0) I = ColorList->Add(Key);
    return I + 1;
}

void TPsfrRTFExport::WriteRichTextBox(TPsfrDataRec* Rec) {
    if (!Rec->RichStream) return;
    const Extended X = ToTwips(Rec->X), Y = ToTwips(Rec->Y), W = ToTwips(Rec->Width),
                   H = ToTwips(Rec->Height);
    AnsiString S(size_t(Rec->RichStream->GetSize()), '\0');
    Rec->RichStream->SetPosition(0);
    if (!S.empty()) Rec->RichStream->ReadBuffer(S.data(), LongInt(S.size()));
    WritePageText("{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dptxbx{\\dptxbxtext\\dpx" + RoundToText(X) +
                  "\\dpy" + RoundToText(Y) + "\\dpxsize" + RoundToText(W + 1) + "\\dpysize" +
                  RoundToText(H + 1) + "\\dplinehollow");
    // The brace before the rich text is the fourth one open, after those of "\lang1024", "\do" and
    // "\dptxbxtext"; the four closing braces match them.
    WritePageText("{" + SpliceRichText(std::move(S), FontList.get(), ColorList.get(), RichFontTable) +
                  "}}}}" + CRLF);
}

void TPsfrRTFExport::WritePicture(TPsfrDataRec* Rec) {
    const AnsiString& C = Rec->ClassName;
    // Leaves out what the other writers draw. A rotated memo does go out as a picture, since
    // WriteFrame and WriteText pass it over. The picture is moved out of the record below, so a
    // second call for the same record writes nothing.
    if (!ExportImages || C == "TfrCheckBoxView" || (C == "TfrMemoView" && !Rec->Rotated) ||
        C == "TfrLineView" || C == "TfrRichView" || Rec->PictureWidth <= 0 || !Rec->Picture)
        return;
    // The picture goes with its text: a page holds no more than one at a time.
    const std::unique_ptr<TBitmap> Picture = std::move(Rec->Picture);
    std::unique_ptr<TMemoryStream> Data;
    AnsiString TypeWord;
    std::uint32_t E = 0;
    if (ExportImageFormat == PsFR_E::ifBMP) {
        Data = std::make_unique<TMemoryStream>();
        Picture->SaveToStream(Data.get());
        const auto* Bytes = static_cast<const Byte*>(Data->GetMemory());
        // A BMP file carries its own size in bytes 2 to 5, low byte first.
        const std::uint32_t Size =
            Data->GetSize() >= 6 ? std::uint32_t(Bytes[2] | Bytes[3] << 8 | Bytes[4] << 16 | Bytes[5] << 24)
                                 : 0;
        // The length of the stretch-DIB record in 16-bit words: 14 words (28 bytes) of fixed
        // fields plus the bitmap without its 14-byte file header, (Size - 14) / 2 + 14 = Size / 2
        // + 7. A file of 70 bytes gives 42: 14 words of fields and 28 of bitmap.
        E = Size / 2 + 7;
        TypeWord = "\\wmetafile8";
    } else {
        Data = GraphicToJPEGStream(Picture.get(), JPEGQuality);
        TypeWord = "\\jpegblip";
    }
    const Extended X = ToTwips(Rec->X), Y = ToTwips(Rec->Y);
    WritePageText("\\par\\pard\\pvpg\\phpg\\posx" + RoundToText(X) + "\\posy" + RoundToText(Y) + "{\\pict" +
                  TypeWord + "\\picscalex" + "100" + "\\picscaley" + "100" + "\\picbmp\\picbpp4" + CRLF);
    const auto* Bytes = static_cast<const Byte*>(Data->GetMemory());
    const size_t Size = size_t(Data->GetSize());
    // After "\bin" and the count, one blank ends the control word and exactly that many raw bytes
    // follow, so the count must match the data. The metafile form is always written as hex.
    if (GraphicDataInBinary && ExportImageFormat != PsFR_E::ifBMP) {
        WritePageText("\\bin" + IntToStr(Int64(Size)) + " ");
        WritePageText(AnsiString(reinterpret_cast<const char*>(Bytes), Size));
        WritePageText("}");
        return;
    }
    if (ExportImageFormat == PsFR_E::ifBMP) {
        const std::uint32_t Hh = std::uint32_t(Picture->GetHeight()), Ww = std::uint32_t(Picture->GetWidth());
        const AnsiString HH = ReverseHexBytes(Hh, 4), WW = ReverseHexBytes(Ww, 4);
        // The 36 words added to E are the 9 of the metafile header, 24 of the five records before
        // the bitmap and 3 of the end record. Changing any of these strings means changing that
        // sum. Height goes before width, each in 16 bits.
        WritePageText("010009000003" + ReverseHexBytes(E + 36, 8) + "0000" + ReverseHexBytes(E, 8) + "0000" +
                      "050000000b0200000000" + "050000000c02" + HH + WW + "05000000090200000000" +
                      "050000000102ffffff00" + "0400000007010300" + ReverseHexBytes(E, 8) + "430f" +
                      "2000cc00" + "0000" + HH + WW + "00000000" + HH + WW + "00000000" + CRLF);
        // Skips the 14-byte file header, as the record holds the bitmap from its info header on.
        WritePageText(Size > 14 ? HexText(Bytes + 14, Size - 14) : AnsiString());
        WritePageText("030000000000");
    } else {
        WritePageText(HexText(Bytes, Size));
    }
    WritePageText("}");
}

void TPsfrRTFExport::WriteFrame(TPsfrDataRec* Rec) {
    const AnsiString& C = Rec->ClassName;
    if (!ExportFrames ||
        !(C == "TfrCheckBoxView" || C == "TfrLineView" || (C == "TfrMemoView" && !Rec->Rotated)))
        return;
    const Extended X = ToTwips(Rec->X), Y = ToTwips(Rec->Y), W = ToTwips(Rec->Width),
                   H = ToTwips(Rec->Height);
    const Extended X2 = X + W, Y2 = Y + H;
    const AnsiString L = ComponentsText(Rec->FrameColor, "\\dplinecor", "\\dplinecog", "\\dplinecob") +
                         "\\dplinew" + RoundToText(ToTwips(Rec->FrameWidth));
    const bool Filled = Rec->FillColor != psNoFill;
    const AnsiString F =
        !Filled ? AnsiString("\\dpfillpat0")
                : ComponentsText(Rec->FillColor, "\\dpfillfgcr", "\\dpfillfgcg", "\\dpfillfgcb") +
                      ComponentsText(Rec->FillColor, "\\dpfillbgcr", "\\dpfillbgcg", "\\dpfillbgcb") +
                      "\\dpfillpat1";
    // R is left open without its closing brace; each use below adds line and fill words and then
    // closes it.
    const AnsiString R = CRLF + "{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx" + RoundToText(X) + "\\dpy" +
                         RoundToText(Y) + "\\dpxsize" + RoundToText(W + 1) + "\\dpysize" + RoundToText(H + 1);
    AnsiString Text;
    // 15 is 8 + 4 + 2 + 1, all four sides, drawn as one rectangle. With fewer sides a fill still
    // needs the rectangle, but with a hollow outline, and the single sides follow as lines over
    // it.
    const bool AllSides = Rec->FrameTyp == 15;
    if (AllSides || Filled)
        Text += R + (AllSides ? "\\dplinesolid" + L : AnsiString("\\dplinehollow")) + F + "}" + CRLF;
    if (!AllSides) {
        struct Side {
            Byte Bit;
            Extended X, Y, DX, DY;
        };
        // The bits are 8 top, 1 right, 2 bottom and 4 left, so a FrameTyp of 10 draws top and
        // bottom. DX and DY are the line's run from its starting point; one of them is always 0.
        const Side Sides[4] = {{8, X, Y, W, 0}, {1, X2, Y, 0, H}, {2, X, Y2, W, 0}, {4, X, Y, 0, H}};
        for (const Side& S : Sides)
            if (Rec->FrameTyp & S.Bit)
                Text += "{\\*\\do\\dobxpage\\dobypage\\dpline\\dpptx0\\dppty0\\dpptx" + RoundToText(S.DX) +
                        "\\dppty" + RoundToText(S.DY) + "\\dpx" + RoundToText(S.X) + "\\dpy" +
                        RoundToText(S.Y) + "\\dpxsize" + RoundToText(S.DX + 1) + "\\dpysize" +
                        RoundToText(S.DY + 1) + "\\dplinesolid" + L + "}" + CRLF;
    }
    // Neither side nor fill: a hollow rectangle still marks the object's place.
    if (Text.empty()) Text = R + "\\dplinehollow }" + CRLF;
    WritePageText("{\\lang1024 " + Text + "}");
}

namespace {

// The records whose frame part draws a fill (WriteFrame).
bool DrawsFill(const TPsfrDataRec& Rec) {
    // Must name the same classes as the test at the top of WriteFrame; otherwise texts would be
    // shaded with a fill that is not drawn, or miss one that is.
    const AnsiString& C = Rec.ClassName;
    return Rec.FillColor != psNoFill &&
           (C == "TfrCheckBoxView" || C == "TfrLineView" || (C == "TfrMemoView" && !Rec.Rotated));
}

} // namespace

std::uint32_t TPsfrRTFExport::FillBeneath(size_t Index) const {
    if (!ExportFrames || Index >= Objects.size()) return psNoFill;
    const TPsfrDataRec& Text = *Objects[Index];
    const Extended CX = Text.X + Text.Width / 2, CY = Text.Y + Text.Height / 2;
    // Runs from Index down to 0, as later records lie on top, and I-- > 0 ends the unsigned count
    // without wrapping. The record itself is tried first, so a filled memo finds its own colour.
    // Edges count as inside.
    for (size_t I = Index + 1; I-- > 0;) {
        const TPsfrDataRec& R = *Objects[I];
        if (DrawsFill(R) && CX >= R.X && CX <= R.X + R.Width && CY >= R.Y && CY <= R.Y + R.Height)
            return R.FillColor;
    }
    return psNoFill;
}

void TPsfrRTFExport::WriteText(TPsfrDataRec* Rec, std::uint32_t Beneath) {
    const AnsiString& C = Rec->ClassName;
    // A check box passes even with an empty text: its font and colour are entered in the tables,
    // but only a line break is written.
    if (!(C == "TfrCheckBoxView" || (C == "TfrMemoView" && !Rec->Rotated && !Rec->Text.empty()))) return;
    const Byte A = Rec->AlignCode;
    // The first bit that matches decides, so left wins over right when both are set. With none set
    // no word is written and the reader's default holds.
    const char* Horizontal = (A & psalLeft)      ? "\\ql"
                             : (A & psalRight)   ? "\\qr"
                             : (A & psalCenter)  ? "\\qc"
                             : (A & psalJustify) ? "\\qj"
                                                 : "";
    const char* Vertical = (A & psalTop)      ? "\\vertalt"
                           : (A & psalBottom) ? "\\vertalb"
                           : (A & psalMiddle) ? "\\vertalc"
                                              : "";
    // A check box's mark is a picture of its font, not a letter: the font is
    // declared a symbol font and the byte goes alone, as the font draws it.
    TPsfrFontInfo Font = Rec->Font;
    if (C == "TfrCheckBoxView") Font.Charset = SYMBOL_CHARSET;
    const Integer FontNumber = FontIndex(Font);
    const Integer ColorNumber = ColorIndex(Rec->Font.Color);
    const Byte St = Rec->Font.Style;
    const struct {
        Byte Bit;
        const char *On, *Off;
    } Styles[4] = {{psfsBold, " \\b", " \\b0"},
                   {psfsItalic, " \\i", " \\i0"},
                   {psfsStrikeOut, " \\strike", " \\strike0"},
                   {psfsUnderline, " \\ul", " \\ul0"}};
    // The paragraph is written in one piece: its place, then the font,
    // colour, size, styles and alignment, the text, and the styles closed.
    AnsiString Out;
    if (!Rec->Text.empty()) {
        // The character set is read back from the list entry, exactly as HeaderText declares it,
        // so the escaped letters agree with the font's "\fcharset". For a symbol font there is no
        // table and the bytes go alone.
        const AnsiString Escaped =
            EscapeRTFText(Rec->Text, UpperHalfOf(DeclaredCharset(FontList->Get(FontNumber))));
        Out.reserve(Escaped.size() + 192);
        const Extended X = ToTwips(Rec->X), Y = ToTwips(Rec->Y), W = ToTwips(Rec->Width),
                       H = ToTwips(Rec->Height);
        Out += "\\par\\pard\\pvpg\\phpg\\absw";
        Out += RoundToText(W);
        // A negative height means exactly that height. A stretched text leaves the word out, so
        // its paragraph takes the height it needs.
        if (!Rec->Stretched) {
            Out += "\\absh-";
            Out += RoundToText(H);
        }
        Out += "\\posy";
        Out += RoundToText(Y);
        Out += "\\posx";
        Out += RoundToText(X);
        if (Beneath != psNoFill) {
            // Counts lines as EscapeRTFText writes them, where a final break is dropped: "a",
            // break, "b", break makes 2 lines, so a height of 600 twips gives "\sl-300".
            Integer Lines = 1;
            const AnsiString& T = Rec->Text;
            for (size_t At = T.find("\r\n"); At != AnsiString::npos; At = T.find("\r\n", At + 2))
                if (At + 2 < T.size()) ++Lines; // a final line break opens no line
            Out += "\\cbpat";
            Out += IntToStr(ColorIndex(Beneath));
            Out += "\\sl-";
            Out += RoundToText(H / Lines);
            Out += "\\slmult0";
        }
        Out += "\\f";
        Out += IntToStr(FontNumber);
        Out += "\\cf";
        Out += IntToStr(ColorNumber);
        Out += "\\fs";
        // "\fs" counts half points: size 10 becomes "\fs20".
        Out += IntToStr(Rec->Font.Size * 2);
        for (const auto& S : Styles)
            if (St & S.Bit) Out += S.On;
        Out += Vertical;
        Out += Horizontal;
        // The blank ends the last control word; without it a text beginning with a letter or digit
        // would be read as part of that word.
        Out += ' ';
        Out += Escaped;
        // "\pard" resets only paragraph settings, so a style left on here would run into the next
        // text.
        for (const auto& S : Styles)
            if (St & S.Bit) Out += S.Off;
    }
    Out += CRLF;
    WritePageText(Out);
}
