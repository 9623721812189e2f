// The RTF filter: the bytes of a small two-page document written out by hand
// from the filter's rules (memos, frames, fills, a check box, a rich-text
// box with two-digit font and colour numbers, pictures), the same bytes
// through the spill file, the escaping of texts and document information,
// and whole exports of built reports.
#include "report/objects/PsfrRTFExport.h"

#include "ReportObjectsSupport.h"
#include "report-demo/ReportExportDemo.h"
#include "report/engine/ReportBuildSupport.h"
#include "report/engine/frLineView.h"
#include "report/objects/PsfrRTFExportDialog.h"
#include "report/objects/frCheckBoxView.h"
#include "report/objects/frObjects.h"
#include "report/objects/frRichView.h"
#include "report/objects/frRoundRectView.h"

#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frPreparedPages.h"

#include "platform/os/CodePage.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <regex>
#include <set>
#include <string>

namespace {

// Feeds the RTF filter hand-made records or whole built reports and checks the text it writes.
// Most tests prepare pages, push records into the filter's Objects between OnBeginPage and
// OnEndPage, and read the result from a memory stream. Output reaches that stream at OnEndDoc,
// since the font and colour tables at its head grow until the last page is done. Record positions
// are report pixels and come out as 15 twips each. The spill limit and the code pages belong to
// the whole program, so tests that change them must put them back.
const AnsiString CRLF = "\r\n";

class PsfrRTFExportTest : public ReportBuild {
protected:
    // Order matters: the base fixture comes up first and the report objects are registered on top
    // of it. TearDown undoes the two in reverse, after dropping the owner and what it holds.
    void SetUp() override {
        ReportBuild::SetUp();
        frInitReportObjects();
    }
    void TearDown() override {
        // The limit is a static member, so a value set by one test would carry over to later tests
        // in the same process and make their exports spill as well. Resetting it here covers tests
        // that stop early at a failed ASSERT.
        TPsfrRTFExport::PageStreamLimit = 0;
        Owner.reset();
        frDoneReportObjects();
        ReportBuild::TearDown();
    }

    // N prepared pages of A4 (210 x 297 mm, sheets of 794 x 1123 report pixels)
    // with margins 10, 20, 30, 40, as the records' pages.
    void PreparePages(Integer N, Byte Orientation = 0) {
        // Pages go in from index 0 upwards, so a test that calls this again must clear EMFPages
        // first; otherwise the old pages stay behind the new ones and the filter's first and last
        // page are no longer the ones meant.
        for (Integer I = 0; I < N; ++I) {
            Report->EMFPages->Insert(I, Page);
            TfrPageInfo& P = Report->EMFPages->GetPageInfo(I);
            P.PrnInfo.PageWidth = 794;
            P.PrnInfo.PageHeight = 1123;
            // The order is left, top, right, bottom. At 15 twips a pixel the document header shows
            // them as \margl150, \margt300, \margr450 and \margb600; the four values differ so
            // that a swapped pair shows up.
            P.pgMargins = TRect{10, 20, 30, 40};
            P.pgOr = Orientation;
        }
        Report->Activate();
    }

    // Runs the filter over hand-made pages; the file's bytes.
    AnsiString Run(TPsfrRTFExport& F, const std::vector<std::function<void(TPsfrRTFExport&)>>& Pages) {
        // The stream belongs to this function and the filter merely borrows it, so the pointer is
        // cleared before the stream goes out of scope. The calls follow the order of a real
        // export: one OnBeginDoc, a begin and end around the filling of each page, one OnEndDoc.
        TMemoryStream Out;
        F.Stream = &Out;
        F.FileName = "out.rtf";
        F.OnBeginDoc();
        for (const auto& Fill : Pages) {
            F.OnBeginPage();
            Fill(F);
            F.OnEndPage();
        }
        F.OnEndDoc();
        F.Stream = nullptr;
        // The bytes are copied with an explicit length because binary pictures may hold zero
        // bytes, which would cut a zero-terminated copy short.
        return AnsiString(static_cast<const char*>(Out.GetMemory()), size_t(Out.GetSize()));
    }

    // The creation time varies: the group is checked and then left out.
    static AnsiString WithoutCreationTime(const AnsiString& S) {
        static const std::regex Time(
            R"(\{\\creatim\\yr\d{4}\\mo\d{1,2}\\dy\d{1,2}\\hr\d{1,2}\\min\d{1,2}\})");
        EXPECT_TRUE(std::regex_search(S, Time));
        // A backslash has no special meaning in the replacement text, unlike in the pattern, so
        // the group comes out as a literal {\creatim}. The expected documents contain that same
        // empty group.
        return std::regex_replace(S, Time, "{\\creatim}", std::regex_constants::format_first_only);
    }
};

// The base record has no fill and a frame one pixel wide, which is written as \dplinew15. FrameTyp
// is left alone here, so a test that wants sides drawn must set it.
std::unique_ptr<TPsfrDataRec> Record(const char* Class, Extended X, Extended Y, Extended W, Extended H) {
    auto R = std::make_unique<TPsfrDataRec>();
    R->ClassName = Class;
    R->X = X;
    R->Y = Y;
    R->Width = W;
    R->Height = H;
    R->FillColor = psNoFill;
    R->FrameWidth = 1;
    return R;
}

// Colours carry red in the lowest byte: 0x0000FF is red and 0x00FF00 green. Size is in points and
// is written doubled, as RTF counts half points, so 10 becomes \fs20.
TPsfrFontInfo Font(const char* Name, Integer Size, std::uint32_t Color, Byte Style, Byte Charset = 0) {
    TPsfrFontInfo F;
    F.Name = Name;
    F.Size = Size;
    F.Color = Color;
    F.Style = Style;
    F.Charset = Charset;
    return F;
}

// Makes a new bitmap on each call, because a record takes ownership of its picture and the filter
// frees it after writing. The pixels are the same each time, so a second call can serve as the
// source of the expected bytes.
std::unique_ptr<TBitmap> TwoPixels() {
    auto B = std::make_unique<TBitmap>();
    B->SetPixelFormat(pf24bit);
    B->SetSize(2, 1);
    B->GetCanvas()->SetPixel(0, 0, clRed);
    B->GetCanvas()->SetPixel(1, 0, clBlue);
    return B;
}

// Uses capital digits, as the filter does for picture data. Escaped letters in texts use small
// ones, as in \'fc, so the two must not share a helper: the comparisons are by byte.
AnsiString Hex(const void* Data, size_t Size) {
    static const char D[] = "0123456789ABCDEF";
    AnsiString S;
    for (size_t I = 0; I < Size; ++I) {
        const Byte B = static_cast<const Byte*>(Data)[I];
        S += D[B >> 4];
        S += D[B & 15];
    }
    return S;
}

// The rich text: a record's junk, three fonts (0, 1, 12) and eleven colours.
AnsiString RichSource() {
    AnsiString Colours;
    for (int I = 1; I <= 11; ++I)
        Colours += "\\red" + IntToStr(I) + "\\green0\\blue0;";
    // The numbers are picked to trip a plain text replacement: \f1 is the beginning of \f12, and
    // \cf1 of \cf11. The words before {\rtf1, the \lang1049 and the \viewkind4 are there to be
    // dropped or changed, as the expected second page shows.
    return "junk{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Courier;}{\\f12\\fnil "
           "Symbol;}}\r\n"
           "{\\colortbl ;" +
           Colours +
           "}\r\n"
           "\\viewkind4\\uc1\\pard\\lang1049\\f12\\fs20 a\\f1 b\\cf1 c\\cf11 d\\f0\\par\r\n}";
}

// Page 1: two memos (frame right and left; all four sides with a fill), a
// checked box. Page 2: the rich-text box and a picture.
void PageOne(TPsfrRTFExport& F) {
    auto M1 = Record("TfrMemoView", 10, 20, 100, 18);
    // The closing line break is part of the record's text but yields no extra paragraph in the
    // output, while the braces have to come out escaped.
    M1->Text = "Hi {x}\r\n";
    M1->Font = Font("Arial", 10, 0, psfsBold);
    // The code is a sum of bits: 1 left, 2 right, 4 top, 8 bottom, 16 justified, 32 centred, 64
    // middle. Here 5 = 4 + 1 gives \vertalt\ql; the 96 of the second memo is 64 + 32 and gives
    // \vertalc\qc.
    M1->AlignCode = 5;
    // Sides are bits too: 1 is right and 4 is left, so 5 draws two separate upright lines. The
    // value 15 stands for all four sides and is drawn as one rectangle instead.
    M1->FrameTyp = 5;
    M1->FrameColor = 0x0000FF;
    F.Objects.push_back(std::move(M1));
    auto M2 = Record("TfrMemoView", 0, 40, 100, 30);
    M2->Text = "A\\B\r\nC\r\n";
    M2->Font = Font("Times New Roman", 12, 0x00FF00, psfsItalic | psfsUnderline);
    M2->AlignCode = 96;
    // A stretched memo is written without the \absh word, so its frame in the document has no
    // fixed height; the first memo, not stretched, gets \absh-270 for its 18 pixels.
    M2->Stretched = true;
    M2->FrameTyp = 15;
    M2->FrameWidth = 2;
    // Blue and green are full and red is zero, which is the third entry in the colour table, after
    // the two font colours. The memo's paragraph refers to it as \cbpat3, while the rectangle
    // behind it spells the colour out.
    M2->FillColor = 0x00FFFF00;
    F.Objects.push_back(std::move(M2));
    auto Box = Record("TfrCheckBoxView", 200, 0, 20, 20);
    Box->Text = "\xFC";
    // The font asks for character set 1, the default one, yet the expected font table declares
    // Wingdings with \fcharset2. That makes the tick a symbol and lets it go out as the bare byte
    // \'fc, without a letter code.
    Box->Font = Font("Wingdings", 15, 0, 0, 1);
    Box->AlignCode = 36;
    F.Objects.push_back(std::move(Box));
}

void PageTwo(TPsfrRTFExport& F) {
    auto Rich = Record("TfrRichView", 10, 10, 200, 100);
    // The record owns the stream, and the rich text is handed over as raw bytes. Its fonts and
    // colours join the document's tables only as the page is written, so they get the numbers
    // after those already used by page one.
    Rich->RichStream = std::make_unique<TMemoryStream>();
    const AnsiString S = RichSource();
    Rich->RichStream->WriteBuffer(S.data(), LongInt(S.size()));
    F.Objects.push_back(std::move(Rich));
    auto Pic = Record("TfrPictureView", 20, 200, 2, 1);
    Pic->Picture = TwoPixels();
    Pic->PictureWidth = 2;
    Pic->PictureHeight = 1;
    F.Objects.push_back(std::move(Pic));
}

AnsiString ExpectedDocument() {
    AnsiString Colours;
    for (int I = 1; I <= 11; ++I)
        Colours += "\\red" + IntToStr(I) + "\\green0\\blue0;";
    // The expected picture goes through the filter's own encoder at quality 100, the filter's
    // default. The comparison therefore covers how the picture is embedded, and does not depend on
    // the exact bytes the JPEG library makes.
    auto Jpeg = TPsfrExportFilter::GraphicToJPEGStream(TwoPixels().get(), 100);
    const AnsiString L1 = "\\dplinesolid\\dplinecor255\\dplinecog0\\dplinecob0\\dplinew15";
    AnsiString E;
    // Fonts stand in the order of first use: page one takes 0 to 2, then the rich text's 0, 1 and
    // 12 become 3, 4 and 5. Colours work alike: black, green and the fill take 1 to 3, and the
    // eleven of the rich text follow as 4 to 14. Frame colours are missing from the table because
    // drawn lines name their colour directly.
    E += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720"
         "{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Times New Roman;}"
         "{\\f2\\fnil\\fcharset2 Wingdings;}{\\f3\\fnil Arial;}{\\f4\\fnil Courier;}{\\f5\\fnil Symbol;}}"
         "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green255\\blue0;\\red0\\green255\\blue255;" +
         Colours +
         "}"
         "{\\info{\\title Order}{\\author Keldro}{\\keywords }{\\doccomm Report export}{\\creatim}}"
         "\\viewkind1\\paperw11906\\paperh16838\\margl150\\margr450\\margt300\\margb600\\headery0\\footery0" +
         CRLF;
    // Page 1.
    E += "{" + CRLF;
    // The right side comes before the left. It stands at 150 + 1500 = 1650 twips, the left one at
    // 150, and both are 18 * 15 + 1 = 271 long: drawn sizes are one twip more than the distance
    // they cover.
    E += "{\\lang1024 "
         "{\\*"
         "\\do\\dobxpage\\dobypage\\dpline\\dpptx0\\dppty0\\dpptx0\\dppty270\\dpx1650\\dpy300\\dpxsize1\\dpys"
         "ize271" +
         L1 + "}" + CRLF +
         "{\\*"
         "\\do\\dobxpage\\dobypage\\dpline\\dpptx0\\dppty0\\dpptx0\\dppty270\\dpx150\\dpy300\\dpxsize1\\dpysi"
         "ze271" +
         L1 + "}" + CRLF + "}";
    // A text frame keeps the plain size, 1500 by 270, without the extra twip of the drawn lines.
    // The negative height asks for exactly that height, so a reader does not let the frame grow
    // with its text.
    E += "\\par\\pard\\pvpg\\phpg\\absw1500\\absh-270\\posy300\\posx150\\f0\\cf1\\fs20 \\b\\vertalt\\ql Hi "
         "\\{x\\} \\b0" +
         CRLF;
    // With all four sides and a fill there is a single rectangle carrying both line and fill. It
    // measures 100 * 15 + 1 = 1501 by 30 * 15 + 1 = 451, and the frame width of 2 gives a line of
    // 30 twips.
    E += "{\\lang1024 " + CRLF +
         "{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx0\\dpy600\\dpxsize1501\\dpysize451"
         "\\dplinesolid\\dplinecor0\\dplinecog0\\dplinecob0\\dplinew30"
         "\\dpfillfgcr0\\dpfillfgcg255\\dpfillfgcb255\\dpfillbgcr0\\dpfillbgcg255\\dpfillbgcb255\\dpfillpat1"
         "}" +
         CRLF + "}";
    // On its own fill: shaded, each of its two lines half its height.
    E += "\\par\\pard\\pvpg\\phpg\\absw1500\\posy600\\posx0\\cbpat3\\sl-225\\slmult0\\f1\\cf2\\fs24 \\i "
         "\\ul\\vertalc\\qc A\\\\B" +
         CRLF + "\\par C \\i0 \\ul0" + CRLF;
    // A record without sides or fill still writes a rectangle, with a hollow line. The space after
    // \dplinehollow appears only in this case; with a fill the fill words follow directly.
    E += "{\\lang1024 " + CRLF +
         "{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx3000\\dpy0\\dpxsize301\\dpysize301\\dplinehollow }" +
         CRLF + "}";
    E += "\\par\\pard\\pvpg\\phpg\\absw300\\absh-300\\posy0\\posx3000\\f2\\cf1\\fs30\\vertalt\\qc \\'fc" +
         CRLF;
    // A page that is not the last ends with \page inside its own group. The last page ends with a
    // plain \par, or the document would gain an empty page.
    E += "\\par\\pard\\page}" + CRLF;
    // Page 2.
    E += "{" + CRLF;
    // The text box takes the rich text without its leading junk, its tables and its language word.
    // Its numbers are moved on to the document's tables: \f12 becomes \f5, \f1 becomes \f4, \f0
    // becomes \f3, \cf1 becomes \cf4 and \cf11 becomes \cf14.
    E += "{\\lang1024 "
         "{\\*\\do\\dobxpage\\dobypage\\dptxbx{\\dptxbxtext\\dpx150\\dpy150\\dpxsize3001\\dpysize1501"
         "\\dplinehollow"
         "{{\r\n\\viewkind1\\uc1\\pard\\f5\\fs20 a\\f4 b\\cf4 c\\cf14 d\\f3\\par\r\n}}}}}" +
         CRLF;
    E += "\\par\\pard\\pvpg\\phpg\\posx300\\posy3000{"
         "\\pict\\jpegblip\\picscalex100\\picscaley100\\picbmp\\picbpp4" +
         CRLF + Hex(Jpeg->GetMemory(), size_t(Jpeg->GetSize())) + "}";
    E += "\\par}" + CRLF;
    // The brace closes the group opened by {\rtf1 and is the final byte: no line end follows it.
    E += "}";
    return E;
}

void PrintSettings(TPsfrRTFExport& F) {
    F.Author = "Keldro";
    F.Title = "Order";
}

} // namespace

TEST_F(PsfrRTFExportTest, TwoPagesByteForByte) {
    PreparePages(2);
    TPsfrRTFExport F;
    PrintSettings(F);
    const AnsiString Got = WithoutCreationTime(Run(F, {PageOne, PageTwo}));
    EXPECT_EQ(Got, ExpectedDocument());
    // Everything of the document is freed at its end.
    EXPECT_EQ(F.FontList, nullptr);
    // Says little about the export itself, as the spill file is gone once the document has ended;
    // whether one was used has to be asked while a page is still open.
    EXPECT_FALSE(F.Spilled());
}

TEST_F(PsfrRTFExportTest, TheSpillFileGivesTheSameBytes) {
    PreparePages(2);
    // The body may hold only a few hundred bytes at a time; the picture's
    // hex alone is larger.
    for (Int64 Limit : {Int64(64), Int64(300), Int64(600)}) {
        TPsfrRTFExport::PageStreamLimit = Limit;
        TPsfrRTFExport F;
        PrintSettings(F);
        bool Spilled = false;
        AnsiString SpillName;
        // The state is read inside the filling of page two, because after OnEndDoc it is false
        // again. By then page one has been written, and its text alone is longer than the largest
        // limit of 600 bytes.
        const AnsiString Got = WithoutCreationTime(Run(F, {PageOne, [&](TPsfrRTFExport& G) {
                                                               PageTwo(G);
                                                               Spilled = G.Spilled();
                                                           }}));
        EXPECT_TRUE(Spilled) << Limit;
        EXPECT_EQ(Got, ExpectedDocument()) << Limit;
        EXPECT_FALSE(F.Spilled());
    }
    // No spill file stays behind in the temporary directory.
    TSearchRec Found;
    const bool Any = FindFirst(GetTempDir() + "PsFR*.tmp", faAnyFile, Found) == 0;
    FindClose(Found);
    EXPECT_FALSE(Any);
}

TEST_F(PsfrRTFExportTest, PicturesInBinaryAndAsBitmapMetafile) {
    PreparePages(1);
    const auto Picture = [](TPsfrRTFExport& F) {
        auto Pic = Record("TfrPictureView", 1, 2, 2, 1);
        Pic->Picture = TwoPixels();
        Pic->PictureWidth = 2;
        F.Objects.push_back(std::move(Pic));
    };
    // The record at (1, 2) lands at 15 and 30 twips. The same beginning serves both picture
    // formats, which differ in the word after {\pict and in the data.
    const AnsiString Head = "\\par\\pard\\pvpg\\phpg\\posx15\\posy30{\\pict";
    const AnsiString Words = "\\picscalex100\\picscaley100\\picbmp\\picbpp4" + CRLF;
    {
        TPsfrRTFExport F;
        F.GraphicDataInBinary = true;
        const AnsiString Got = Run(F, {Picture});
        auto Jpeg = TPsfrExportFilter::GraphicToJPEGStream(TwoPixels().get(), 100);
        const AnsiString Raw(static_cast<const char*>(Jpeg->GetMemory()), size_t(Jpeg->GetSize()));
        // After \bin comes the number of bytes, one space and then the raw data. The count has to
        // be exact, since a reader skips that many bytes without looking for braces among them.
        const AnsiString Body = "{" + CRLF + Head + "\\jpegblip" + Words + "\\bin" +
                                IntToStr(Integer(Raw.size())) + " " + Raw + "}" + "\\par}" + CRLF + "}";
        // Only the tail is compared, because the header holds the creation time and these runs do
        // not take it out.
        EXPECT_EQ(Got.substr(Got.size() - Body.size()), Body);
    }
    for (bool Binary : {false, true}) {
        TPsfrRTFExport F;
        F.SetExportImageFormat(PsFR_E::ifBMP);
        F.GraphicDataInBinary = Binary; // bitmaps are hex text all the same
        const AnsiString Got = Run(F, {Picture});
        TMemoryStream Bmp;
        TwoPixels()->SaveToStream(&Bmp);
        // 14 + 40 + one row of 8 bytes: E = 62 div 2 + 7 = 38 = 0x26 words.
        ASSERT_EQ(Bmp.GetSize(), 62);
        const auto* B = static_cast<const Byte*>(Bmp.GetMemory());
        // The picture data is a small metafile wrapped around the bitmap. The record size of 38
        // words worked out above appears twice as 26000000, lowest byte first. The bitmap's
        // 14-byte file header is left out, so 62 - 14 = 48 bytes follow from offset 14.
        const AnsiString Body = "{" + CRLF + Head + "\\wmetafile8" + Words +
                                "010009000003"
                                "4A000000"
                                "0000"
                                "26000000"
                                "0000"
                                "050000000b0200000000"
                                "050000000c02"
                                "0100"
                                "0200"
                                "05000000090200000000"
                                "050000000102ffffff00"
                                "0400000007010300"
                                "26000000"
                                "430f"
                                "2000cc00"
                                "0000"
                                "0100"
                                "0200"
                                "00000000"
                                "0100"
                                "0200"
                                "00000000" +
                                CRLF + Hex(B + 14, 48) + "030000000000" + "}" + "\\par}" + CRLF + "}";
        EXPECT_EQ(Got.substr(Got.size() - Body.size()), Body) << Binary;
    }
    // The GIF choice is refused.
    TPsfrRTFExport F;
    F.SetExportImageFormat(PsFR_E::ifGIF);
    EXPECT_EQ(F.ExportImageFormat, PsFR_E::ifJPG);
}

TEST_F(PsfrRTFExportTest, InformationAndFontNamesAreEscaped) {
    // The second argument sets the page's orientation to 1, which is what brings \landscape into
    // the header checked below.
    PreparePages(1, 1);
    TPsfrRTFExport F;
    F.Title = "a}b";
    F.Author = "c\\d";
    F.Subject = "{s}";
    F.Keywords = "k";
    const AnsiString Got = Run(F, {[](TPsfrRTFExport& G) {
                                   auto M = Record("TfrMemoView", 0, 0, 10, 10);
                                   M->Text = "x";
                                   M->Font = Font("Odd}Face", 8, 0, 0);
                                   G.Objects.push_back(std::move(M));
                               }});
    // The groups stand in a fixed order: title, subject, author, keywords. A brace or backslash
    // that went through unescaped would close the group early and spoil the rest of the file.
    EXPECT_NE(Got.find("{\\info{\\title a\\}b}{\\subject \\{s\\}}{\\author c\\\\d}{\\keywords k}"),
              AnsiString::npos);
    EXPECT_NE(Got.find("{\\f0\\fnil\\fcharset0 Odd\\}Face;}"), AnsiString::npos);
    // The first page lies on its side.
    EXPECT_NE(Got.find("\\margb600\\landscape\\headery0"), AnsiString::npos);
    // Braces balance over the whole file.
    Integer Depth = 0;
    for (size_t I = 0; I < Got.size(); ++I) {
        if (Got[I] == '\\') {
            ++I;
            continue;
        }
        Depth += Got[I] == '{' ? 1 : Got[I] == '}' ? -1 : 0;
        // Checked at each step, since a closing brace that comes before its opening one would
        // still leave a total of zero at the end.
        ASSERT_GE(Depth, 0);
    }
    EXPECT_EQ(Depth, 0);
}

TEST_F(PsfrRTFExportTest, EmptyTitleTakesTheReports) {
    PreparePages(1);
    Report->Title = "Cards";
    TPsfrRTFExport F;
    const AnsiString Got = Run(F, {[](TPsfrRTFExport&) {}});
    // The filter's own title is empty, so the report's takes its place. An empty author and empty
    // keywords still get their groups, while an empty subject is left out entirely.
    EXPECT_NE(Got.find("{\\info{\\title Cards}{\\author }{\\keywords }"), AnsiString::npos);
}

// The document's paper is the page's paper: A4 is 11906 x 16838 twips
// (210 x 297 mm) upright and turned; a page that names no paper size keeps
// its sheet in report pixels (15 twips each).
TEST_F(PsfrRTFExportTest, ThePaperIsThePagesPaper) {
    // Paper sizes are in tenths of a millimetre: 2100 is 210 mm, and 210 / 25.4 * 1440 = 11905.5
    // rounds to 11906. With no paper size the sheet counts instead, 758 * 15 = 11370. The closing
    // backslash in the expected text pins the end of the number, so a longer one does not pass.
    struct Case {
        Integer PaperW, PaperH, SheetW, SheetH;
        const char* Expected;
    } Cases[] = {
        {2100, 2970, 758, 1071, "\\paperw11906\\paperh16838\\"},
        {2970, 2100, 1071, 758, "\\paperw16838\\paperh11906\\"},
        {2100, 2970, 1071, 758, "\\paperw16838\\paperh11906\\"}, // the sheet says which way it lies
        {0, 0, 758, 1071, "\\paperw11370\\paperh16065\\"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Expected);
        // Without this the page of the previous case would stay in the list behind the new one.
        Report->EMFPages->Clear();
        PreparePages(1);
        TfrPageInfo& P = Report->EMFPages->GetPageInfo(0);
        P.pgWidth = C.PaperW;
        P.pgHeight = C.PaperH;
        P.PrnInfo.PageWidth = C.SheetW;
        P.PrnInfo.PageHeight = C.SheetH;
        TPsfrRTFExport F;
        const AnsiString Got = Run(F, {[](TPsfrRTFExport&) {}});
        EXPECT_NE(Got.find(C.Expected), AnsiString::npos) << Got.substr(0, 400);
    }
}

TEST_F(PsfrRTFExportTest, AReportWithoutPagesIsStillWellFormed) {
    TPsfrRTFExport F;
    PrintSettings(F);
    // No pages are prepared and none are run, so the header has no paper or margin words and both
    // tables are empty, yet the outer group is still opened and closed.
    const AnsiString Got = WithoutCreationTime(Run(F, {}));
    EXPECT_EQ(Got, "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl}{\\colortbl;}"
                   "{\\info{\\title Order}{\\author Keldro}{\\keywords }{\\doccomm Report export}{\\creatim}}"
                   "\\viewkind1\\headery0\\footery0\r\n}");
}

TEST_F(PsfrRTFExportTest, RichTextRenumberingByWholeWords) {
    struct TCase {
        const char* What;
        AnsiString In;
        Integer FontsBefore, ColorsBefore;
        AnsiString Out, Fonts;
    };
    // New numbers start at the count of entries already listed. In the first row two fonts are
    // there, so \f0 and \f1 become 2 and 3, and one colour makes \cf1 into \cf2. The rows without
    // a colour table keep their header in the result, with its font numbers changed as well. Text
    // that is not RTF gives an empty result and adds no font.
    const TCase Cases[] = {
        {"single digits as written",
         "{\\rtf1{\\fonttbl{\\f0\\fnil A;}{\\f1\\fnil B;}}{\\colortbl ;\\red1\\green2\\blue3;}\\f1 x\\cf1 y}",
         2, 1, "{\\f3 x\\cf2 y}", "{\\f2\\fnil A;}{\\f3\\fnil B;}"},
        {"\\f1 does not hit \\f12",
         "{\\rtf1{\\fonttbl{\\f0\\fnil A;}{\\f1\\fnil B;}{\\f12\\fnil C;}}\\f12 x\\f1 y}", 0, 0,
         "{\\rtf1{\\fonttbl{\\f0\\fnil A;}{\\f1\\fnil B;}{\\f2\\fnil C;}}\\f2 x\\f1 y}",
         "{\\f0\\fnil A;}{\\f1\\fnil B;}{\\f2\\fnil C;}"},
        {"escaped backslash is text", "{\\rtf1{\\fonttbl{\\f0\\fnil A;}}\\\\f0 \\f0}", 5, 0,
         "{\\rtf1{\\fonttbl{\\f5\\fnil A;}}\\\\f0 \\f5}", "{\\f5\\fnil A;}"},
        {"no rich text", "plain", 0, 0, "", ""},
    };
    for (const TCase& C : Cases) {
        TStringList Fonts, Colors;
        // The placeholder names match none of the sample fonts, so no sample font is found in the
        // list and the numbering really begins after the placeholders.
        for (Integer I = 0; I < C.FontsBefore; ++I)
            Fonts.Add("0 F" + IntToStr(I));
        for (Integer I = 0; I < C.ColorsBefore; ++I)
            Colors.Add("000000");
        AnsiString Table;
        EXPECT_EQ(SpliceRichText(C.In, &Fonts, &Colors, Table), C.Out) << C.What;
        EXPECT_EQ(Table, C.Fonts) << C.What;
    }
}

TEST_F(PsfrRTFExportTest, TextEscaping) {
    struct TCase {
        const char *In, *Out;
    };
    for (const TCase& C : std::initializer_list<TCase>{{"a\\b{c}d", "a\\\\b\\{c\\}d"},
                                                       {"one\r\ntwo\r\n", "one\r\n\\par two"},
                                                       {"x\x01y", "xy"},
                                                       {"\xE9t\xE9", "\\'e9t\\'e9"},
                                                       {"\r\n", ""}})
        EXPECT_EQ(EscapeRTFText(C.In), C.Out) << C.In;
    // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The last check makes sure
    // that -0.5 is written as 0 and not with a minus sign.
    EXPECT_EQ(RoundToText(2.5L), "2");
    EXPECT_EQ(RoundToText(3.5L), "4");
    EXPECT_EQ(RoundToText(-0.5L), "0");
}

// Letters beyond ASCII: a font declares the character set of the code page
// its text is in (the default set becomes the ANSI page's), and a letter
// goes as "\uN" followed by its byte, so that the letter reads right in
// any reader, old ones taking the byte in the font's page.
TEST_F(PsfrRTFExportTest, LettersBeyondAsciiKeepTheirCodePage) {
    const UINT Ansi = GetACP(), Oem = GetOEMCP();
    // The code pages are set for the whole program, and the loop below may leave early through an
    // ASSERT, so the guard brings the old ones back on every way out.
    ScopeGuard Restore([&] { SetActiveCodePages(Ansi, Oem); });
    struct TCase {
        UINT Ansi, Oem;
        Byte Charset;
        const char *Text, *Fonts, *Body;
    };
    // Set 1 follows the ANSI page: \fcharset0 under 1252, \fcharset204 under 1251. The byte 0xCF
    // is letter 1055 in the Cyrillic set, and 0xA3 in set 238 is letter 321, even while another
    // page is active. When adding texts, keep the letters a to f from standing right after a \x
    // escape, as the compiler would read them as more hex digits.
    const TCase Cases[] = {
        {1252, 850, 1, "J\xFCrgen Gro\xDF", "{\\f0\\fnil\\fcharset0 Arial;}",
         "J\\u252\\'fcrgen Gro\\u223\\'df"},
        {1252, 850, 0, "\xD6sterreich \x80", "{\\f0\\fnil\\fcharset0 Arial;}",
         "\\u214\\'d6sterreich \\u8364\\'80"},
        {1251, 866, 1, "\xCF\xF0\xE8\xE2\xE5\xF2", "{\\f0\\fnil\\fcharset204 Arial;}",
         "\\u1055\\'cf\\u1088\\'f0\\u1080\\'e8\\u1074\\'e2\\u1077\\'e5\\u1090\\'f2"},
        // A font of its own set shows the bytes in that set's page.
        {1252, 850, 204, "\xCF", "{\\f0\\fnil\\fcharset204 Arial;}", "\\u1055\\'cf"},
        {1251, 866, 238, "\xA3", "{\\f0\\fnil\\fcharset238 Arial;}", "\\u321\\'a3"},
        // Symbols have no letters: the byte alone.
        {1252, 850, 2, "\xFC", "{\\f0\\fnil\\fcharset2 Arial;}", "\\'fc"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Body);
        ASSERT_TRUE(SetActiveCodePages(C.Ansi, C.Oem));
        PreparePages(1);
        TPsfrRTFExport F;
        F.Title = C.Text;
        const AnsiString Got = Run(F, {[&](TPsfrRTFExport& G) {
                                       auto M = Record("TfrMemoView", 0, 0, 10, 10);
                                       M->Text = C.Text;
                                       M->Font = Font("Arial", 10, 0, 0, C.Charset);
                                       G.Objects.push_back(std::move(M));
                                   }});
        EXPECT_EQ(Got.find("{\\rtf1\\ansi\\ansicpg" + IntToStr(Integer(C.Ansi)) + "\\deff0"), 0u) << Got;
        EXPECT_NE(Got.find(AnsiString("{\\fonttbl") + C.Fonts + "}"), AnsiString::npos) << Got;
        // The space before and the line end after the body pin it on both sides, so a stray extra
        // escape would be noticed.
        EXPECT_NE(Got.find(AnsiString("\\fs20 ") + C.Body + CRLF), AnsiString::npos) << Got;
        // The title is in the ANSI page.
        const UINT TitlePage = C.Ansi;
        AnsiString Title;
        // Builds the expected title from the ANSI page alone, which may differ from the body. With
        // font set 204 under page 1252, the byte 0xCF is 1055 in the memo but 207 in the title.
        for (const char* P = C.Text; *P; ++P) {
            const Byte B = Byte(*P);
            if (B < 128) {
                Title += *P;
                continue;
            }
            // RTF takes the letter code as a signed 16-bit number, hence the cast: a code above
            // 32767 would have to appear as a negative one.
            Title += "\\u" + IntToStr(Integer(std::int16_t(SingleByteToWide(TitlePage, B)))) + "\\'" +
                     AnsiString(1, "0123456789abcdef"[B >> 4]) + AnsiString(1, "0123456789abcdef"[B & 15]);
        }
        EXPECT_NE(Got.find("{\\title " + Title + "}"), AnsiString::npos) << Got;
        // The cast matters where char is signed: without it, bytes above 127 would be negative and
        // would not be counted.
        EXPECT_EQ(std::count_if(Got.begin(), Got.end(), [](char Ch) { return Byte(Ch) > 127; }), 0)
            << "only ASCII is written";
        Report->EMFPages->Clear();
    }
}

TEST_F(PsfrRTFExportTest, UncheckedBoxAndStretchedMemo) {
    PreparePages(1);
    TPsfrRTFExport F;
    // With frames on, the box would write a hollow rectangle ahead of its text, as in the two-page
    // document, and the exact match below would fail.
    F.ExportFrames = false;
    const AnsiString Got = Run(F, {[](TPsfrRTFExport& G) {
                                   auto Box = Record("TfrCheckBoxView", 0, 0, 20, 20);
                                   G.Objects.push_back(std::move(Box));
                                   auto Empty = Record("TfrMemoView", 0, 0, 20, 20);
                                   G.Objects.push_back(std::move(Empty));
                               }});
    // The box writes only its line end; the empty memo nothing at all.
    EXPECT_NE(Got.find("{" + CRLF + CRLF + "\\par}" + CRLF + "}"), AnsiString::npos);
}

TEST_F(PsfrRTFExportTest, RegistersAndShowsItsDialog) {
    TPsfrRTFExport F;
    bool Found = false;
    // Creating the filter is enough to list it; nothing here registers it by hand. The entry is
    // found by address, so filters listed by others do not disturb the check.
    for (Integer I = 0; I < frFilterCount(); ++I)
        if (frFilter(I).Filter == &F) {
            Found = true;
            EXPECT_EQ(frFilter(I).FilterDesc, "RTF Document (*.rtf)");
            EXPECT_EQ(frFilter(I).FilterExt, "*.rtf");
        }
    EXPECT_TRUE(Found);
    TPsfrRTFExportDialog D(&F);
    D.AfterConstruction();
    EXPECT_EQ(D.GetCaption(), "RTF Export Options");
    EXPECT_FALSE(D.cbRichTextEncodingType->GetVisible());
    ASSERT_EQ(D.cbImageFormat->GetItems()->GetCount(), 2);
    EXPECT_EQ(D.cbImageFormat->GetItems()->Get(0), "JPG");
    EXPECT_EQ(D.chkGraphicDataInBinary->GetCaption(), "Graphic Data In Binary");
    F.GraphicDataInBinary = true;
    // FormShow copies the filter's settings into the controls and btnOKClick copies them back. The
    // setting is turned on first and then unticked, so each direction is seen to change something.
    D.FormShow();
    EXPECT_TRUE(D.chkGraphicDataInBinary->GetChecked());
    D.chkGraphicDataInBinary->SetChecked(false);
    ASSERT_TRUE(D.btnOKClick());
    EXPECT_FALSE(F.GraphicDataInBinary);
    F.ShowDialog = false;
    // With ShowDialog off, ShowModal answers mrOk at once, which lets an export run without
    // anybody to press the button.
    EXPECT_EQ(F.ShowModal(), mrOk);
}

TEST_F(PsfrRTFExportTest, ABuiltReportExportsItsMemos) {
    AddBand(btReportTitle, 10, 40, "Title");
    AddMemo("Caption", 20, 12, 200, 18, "Sensitivity");
    Prepare();
    Report->ShowProgress = false;
    TPsfrRTFExport F;
    F.ShowDialog = false;
    PrintSettings(F);
    // The prefix differs from the PsFR of the spill files, so that this output file is not
    // mistaken for a leftover spill file by the tests that search for those.
    const AnsiString Name = CreateTempFile(GetTempDir(), "PsFT");
    ScopeGuard Gone([&] { DeleteFileIfExists(Name); });
    Report->ExportTo(&F, Name);
    const AnsiString Got = LoadFileText(Name);
    EXPECT_EQ(Got.substr(0, 6), "{\\rtf1");
    EXPECT_NE(Got.find(" Sensitivity"), AnsiString::npos);
    EXPECT_EQ(Got.back(), '}');
    // The closing piece is 8 characters long: five for \par}, two for the line end and one for the
    // final brace.
    EXPECT_EQ(Got.substr(Got.size() - 8), "\\par}" + CRLF + "}");
}

TEST_F(PsfrRTFExportTest, FramesBySidesAndFill) {
    PreparePages(1);
    // A line object 10 x 20 screen units at (2, 4): X 30, Y 60, W 150, H 300.
    const AnsiString L = "\\dplinesolid\\dplinecor0\\dplinecog0\\dplinecob0\\dplinew15";
    const AnsiString Fill =
        "\\dpfillfgcr1\\dpfillfgcg2\\dpfillfgcb3\\dpfillbgcr1\\dpfillbgcg2\\dpfillbgcb3\\dpfillpat1";
    const AnsiString Rect =
        CRLF + "{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx30\\dpy60\\dpxsize151\\dpysize301";
    const auto Side = [&](const char* Points, const char* At, const char* Size) {
        return AnsiString("{\\*\\do\\dobxpage\\dobypage\\dpline\\dpptx0\\dppty0") + Points + At + Size + L +
               "}" + CRLF;
    };
    // The object spans 30 to 30 + 150 = 180 across and 60 to 60 + 300 = 360 down. The right side
    // therefore stands at x 180 and the bottom at y 360, while the top and left sides start at
    // (30, 60).
    const AnsiString Top = Side("\\dpptx150\\dppty0", "\\dpx30\\dpy60", "\\dpxsize151\\dpysize1");
    const AnsiString Right = Side("\\dpptx0\\dppty300", "\\dpx180\\dpy60", "\\dpxsize1\\dpysize301");
    const AnsiString Bottom = Side("\\dpptx150\\dppty0", "\\dpx30\\dpy360", "\\dpxsize151\\dpysize1");
    const AnsiString Left = Side("\\dpptx0\\dppty300", "\\dpx30\\dpy60", "\\dpxsize1\\dpysize301");
    struct TCase {
        const char* What;
        Byte FrameTyp;
        std::uint32_t FillColor;
        AnsiString Expected;
    };
    // Four shapes of output: no sides give a hollow rectangle, all four a solid one, some sides
    // with a fill a hollow filled rectangle followed by lines, and some sides without a fill just
    // the lines. Lines come in the order right, top, bottom, left. The fill 0x030201 has three
    // different parts, red 1, green 2 and blue 3, so mixed-up channels show.
    const TCase Cases[] = {
        {"no sides, no fill", 0, psNoFill, Rect + "\\dplinehollow }" + CRLF},
        {"no sides, a fill", 0, 0x030201, Rect + "\\dplinehollow" + Fill + "}" + CRLF},
        {"all sides", 15, psNoFill, Rect + L + "\\dpfillpat0}" + CRLF},
        {"top and bottom, a fill", 10, 0x030201, Rect + "\\dplinehollow" + Fill + "}" + CRLF + Top + Bottom},
        {"each side in its order", 14, psNoFill, Top + Bottom + Left},
        {"right and left", 5, psNoFill, Right + Left},
    };
    for (const TCase& C : Cases) {
        TPsfrRTFExport F;
        const AnsiString Got = Run(F, {[&](TPsfrRTFExport& G) {
                                       // A line record has no text of its own, so what stands
                                       // between the page's braces is the frame drawing and
                                       // nothing else.
                                       auto R = Record("TfrLineView", 2, 4, 10, 20);
                                       R->FrameTyp = C.FrameTyp;
                                       R->FillColor = C.FillColor;
                                       G.Objects.push_back(std::move(R));
                                   }});
        const AnsiString Body = "{" + CRLF + "{\\lang1024 " + C.Expected + "}" + "\\par}" + CRLF + "}";
        // Must hold before the subtraction below, whose unsigned result would otherwise wrap round
        // to a huge position.
        ASSERT_GE(Got.size(), Body.size()) << C.What;
        EXPECT_EQ(Got.substr(Got.size() - Body.size()), Body) << C.What;
    }
    // A system colour is written as the colour it stands for.
    TPsfrRTFExport F;
    const AnsiString Got = Run(F, {[](TPsfrRTFExport& G) {
                                   auto R = Record("TfrLineView", 0, 0, 10, 0);
                                   R->FrameTyp = 8;
                                   R->FrameColor = std::uint32_t(clBtnFace);
                                   G.Objects.push_back(std::move(R));
                               }});
    const COLORREF Face = ColorToRGB(clBtnFace);
    // The raw constant clBtnFace ends in 0x0F, the number of the system colour. If the real colour
    // had the same low byte, the check could not tell a converted colour from an unconverted one.
    ASSERT_NE(Face & 0xFF, 0x0Fu);
    EXPECT_NE(Got.find("\\dplinecor" + IntToStr(Integer(Face & 0xFF)) + "\\dplinecog" +
                       IntToStr(Integer((Face >> 8) & 0xFF)) + "\\dplinecob" +
                       IntToStr(Integer((Face >> 16) & 0xFF))),
              AnsiString::npos);
}

TEST_F(PsfrRTFExportTest, FontsAndColoursOnceForTheWholeDocument) {
    PreparePages(3);
    TPsfrRTFExport F;
    // Returns the filling function for one page. It captures by value because it runs later, when
    // this call's own arguments are gone.
    const auto Page = [](const char* Text, std::uint32_t Color) {
        return [=](TPsfrRTFExport& G) {
            auto M = Record("TfrMemoView", 0, 0, 10, 10);
            M->Text = Text;
            M->Font = Font("Arial", 10, Color, 0);
            G.Objects.push_back(std::move(M));
        };
    };
    // The third page uses the first page's colour again and must get index 1 back, not a third
    // entry. Red 0x0000FF is written as \red255 and blue 0xFF0000 as \blue255.
    const AnsiString Got = Run(F, {Page("a", 0x0000FF), Page("b", 0xFF0000), Page("c", 0x0000FF)});
    EXPECT_NE(Got.find("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"), AnsiString::npos);
    EXPECT_NE(Got.find("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"), AnsiString::npos);
    EXPECT_NE(Got.find("\\f0\\cf1\\fs20 a"), AnsiString::npos);
    EXPECT_NE(Got.find("\\f0\\cf2\\fs20 b"), AnsiString::npos);
    EXPECT_NE(Got.find("\\f0\\cf1\\fs20 c"), AnsiString::npos);
    // Every page but the last breaks the page.
    size_t Breaks = 0;
    for (size_t At = Got.find("\\par\\pard\\page}"); At != AnsiString::npos;
         At = Got.find("\\par\\pard\\page}", At + 1))
        ++Breaks;
    EXPECT_EQ(Breaks, 2u);
}

TEST_F(PsfrRTFExportTest, APictureIsFreedOnceWritten) {
    PreparePages(1);
    TPsfrRTFExport F;
    TMemoryStream Out;
    F.Stream = &Out;
    F.OnBeginDoc();
    F.OnBeginPage();
    auto Pic = Record("TfrPictureView", 1, 2, 2, 1);
    Pic->Picture = TwoPixels();
    Pic->PictureWidth = 2;
    F.Objects.push_back(std::move(Pic));
    F.OnEndPage();
    // The record itself stays in the list after its page has ended; just its bitmap is given up.
    // In a long report with many pictures this keeps them from piling up in memory.
    ASSERT_EQ(F.Objects.size(), 1u);
    EXPECT_EQ(F.Objects[0]->Picture, nullptr);
    F.OnEndDoc();
    F.Stream = nullptr;
    const AnsiString Got(static_cast<const char*>(Out.GetMemory()), size_t(Out.GetSize()));
    EXPECT_NE(Got.find("{\\pict\\jpegblip"), AnsiString::npos);
}

TEST_F(PsfrRTFExportTest, ADestroyedFilterLeavesTheListAlone) {
    auto First = std::make_unique<TPsfrRTFExport>();
    auto Second = std::make_unique<TPsfrRTFExport>(); // same class and mask: not listed
    const auto Listed = [](TComponent* Filter) {
        for (Integer I = 0; I < frFilterCount(); ++I)
            if (frFilter(I).Filter == Filter) return true;
        return false;
    };
    EXPECT_TRUE(Listed(First.get()));
    // A second filter of the same class and mask is not entered. Its destructor must therefore
    // remove by its own address and not by class or mask, or it would take the first one's entry
    // with it.
    EXPECT_FALSE(Listed(Second.get()));
    // Going, the unlisted one takes nothing of the listed one's.
    Second.reset();
    EXPECT_TRUE(Listed(First.get()));
    // The address is kept for comparison only; after the reset it points to a destroyed object and
    // must not be followed.
    TComponent* Gone = First.get();
    First.reset();
    EXPECT_FALSE(Listed(Gone));
}

TEST_F(PsfrRTFExportTest, ThePrintFormsSettings) {
    TPsfrRTFExport F;
    // The print form switches the dialog off and stores pictures as raw bytes. A fresh filter,
    // checked at the end, does the opposite on both counts, so the values seen here come from this
    // call.
    ApplyPrintFormSettings(&F);
    EXPECT_TRUE(F.Default);
    EXPECT_FALSE(F.ShowDialog);
    EXPECT_EQ(F.Author, "Keldro");
    EXPECT_EQ(F.Creator, "Keldro");
    EXPECT_TRUE(F.IsCreatorStored());
    EXPECT_EQ(F.Title, "Order");
    EXPECT_EQ(F.ImagePixelFormat, pf32bit);
    EXPECT_EQ(F.ExportImageFormat, PsFR_E::ifJPG);
    EXPECT_TRUE(F.GraphicDataInBinary);
    // The filter's own defaults.
    TPsfrRTFExport D;
    EXPECT_FALSE(D.GraphicDataInBinary);
    EXPECT_FALSE(D.Default);
    EXPECT_TRUE(D.ShowDialog);
}

namespace {
std::set<AnsiString> SpillFiles() {
    std::set<AnsiString> Names;
    TSearchRec Found;
    if (FindFirst(GetTempDir() + "PsFR*.tmp", faAnyFile, Found) == 0) {
        // FindFirst has already delivered the first name, so it is stored before FindNext is asked
        // for another.
        do
            Names.insert(Found.Name);
        while (FindNext(Found) == 0);
    }
    FindClose(Found);
    return Names;
}
} // namespace

TEST_F(PsfrRTFExportTest, AFailedExportLeavesNoSpillFile) {
    PreparePages(1);
    // The limit is set before the document begins, and the 64 characters written below exceed it,
    // which forces a spill file at once.
    TPsfrRTFExport::PageStreamLimit = 16;
    TPsfrRTFExport F;
    TMemoryStream Out;
    F.Stream = &Out;
    // Other programs or earlier runs may have files of the same pattern in the temporary
    // directory. The snapshot lets the test pick out the single one made by this filter.
    const std::set<AnsiString> Before = SpillFiles();
    F.OnBeginDoc();
    F.OnBeginPage();
    F.WritePageText(AnsiString(64, 'x'));
    ASSERT_TRUE(F.Spilled());
    std::set<AnsiString> Ours;
    for (const AnsiString& Name : SpillFiles())
        if (!Before.count(Name)) Ours.insert(Name);
    ASSERT_EQ(Ours.size(), 1u);
    // A picture too large to make stops the export part-way.
    TfrPictureView P;
    P.SetBounds(0, 0, 20000, 20000);
    // The file is gone and the filter no longer counts as spilled although OnEndDoc is never
    // called: the failing OnData has to clean up by itself before passing the exception on.
    EXPECT_THROW(F.OnData(0, 0, &P), Exception);
    EXPECT_EQ(SpillFiles().count(*Ours.begin()), 0u);
    EXPECT_FALSE(F.Spilled());
}

TEST_F(PsfrRTFExportTest, EveryKindOfObjectThroughTheReport) {
    AddBand(btReportTitle, 10, 300, "Title");
    AddMemo("Caption", 20, 12, 200, 18, "Tone ID");
    TfrMemoView* Turned = AddMemo("Turned", 20, 40, 40, 80, "Up");
    // A memo turned this way is exported as a picture. That is why its text must not be found in
    // the file and why it adds one to the count of pictures below.
    Turned->Alignment = 4;
    // Does what the fixture's AddMemo does for memos: names the view, gives it its bounds and its
    // page, and appends it to the page's object list. The view must be on the list before Prepare
    // runs.
    const auto Place = [&](TfrView* V, const char* Name, Integer L, Integer T, Integer W, Integer H) {
        V->Name = Name;
        V->SetBounds(L, T, W, H);
        V->ObjectPage = Page;
        Page->Objects.push_back(V);
        return V;
    };
    // Add-ins as the designer makes them.
    const auto AddIn = [&](const char* Class, const char* Name, Integer L, Integer T, Integer W, Integer H) {
        // Type 10 means an add-in, which is then looked up by its class name. The built-in kinds
        // used below, 4 for the line and 1 for the picture, go by number and leave the name empty.
        return Place(CreateReportObject(10, Class), Name, L, T, W, H);
    };
    auto* Box = static_cast<TfrCheckBoxView*>(AddIn("TfrCheckBoxView", "Box", 250, 12, 20, 20));
    Box->Memo->Add("1");
    // The cross is written as \'fb and the tick as \'fc. One box is crossed and the other
    // unticked, so the tick's byte must not appear anywhere in the file.
    Box->CheckStyle = csCross;
    AddIn("TfrCheckBoxView", "Unticked", 280, 12, 20, 20)->Memo->Add("0");
    auto* Rich = static_cast<TfrRichView*>(AddIn("TfrRichView", "Rich", 20, 140, 200, 60));
    Rich->RichEdit->LoadRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
        "\\f0\\cf1 Rich words\\par}");
    AddIn("TfrRoundRectView", "Round", 250, 140, 60, 40);
    Place(CreateReportObject(4, ""), "Line", 20, 220, 200, 1);
    Place(CreateReportObject(1, ""), "Picture", 250, 200, 30, 20);
    Prepare();
    Report->ShowProgress = false;
    for (TPsfrImageFormat Format : {PsFR_E::ifJPG, PsFR_E::ifBMP}) {
        TPsfrRTFExport F;
        F.ShowDialog = false;
        PrintSettings(F);
        F.SetExportImageFormat(Format);
        const AnsiString Name = CreateTempFile(GetTempDir(), "PsFT");
        ScopeGuard Gone([&] { DeleteFileIfExists(Name); });
        Report->ExportTo(&F, Name);
        const AnsiString Got = LoadFileText(Name);
        // Texts, the cross, the rich text's box and colour, and a picture for
        // each of the turned memo, the rounded rectangle and the picture.
        EXPECT_NE(Got.find(" Tone ID"), AnsiString::npos) << Format;
        EXPECT_NE(Got.find("\\vertalt\\qc \\'fb"), AnsiString::npos) << Format;
        EXPECT_EQ(Got.find("\\'fc"), AnsiString::npos) << Format;
        EXPECT_NE(Got.find("\\dptxbx"), AnsiString::npos) << Format;
        EXPECT_NE(Got.find("Rich words"), AnsiString::npos) << Format;
        EXPECT_NE(Got.find("\\red255\\green0\\blue0;"), AnsiString::npos) << Format;
        size_t Pictures = 0;
        for (size_t At = Got.find("{\\pict"); At != AnsiString::npos; At = Got.find("{\\pict", At + 1))
            ++Pictures;
        EXPECT_EQ(Pictures, 3u) << Format;
        EXPECT_EQ(Got.find(" Up"), AnsiString::npos) << Format;
        // Braces balance over the whole file.
        Integer Depth = 0;
        // Counting braces works because pictures are hex text here. With GraphicDataInBinary on,
        // the raw bytes could hold braces and backslashes of their own.
        for (size_t I = 0; I < Got.size(); ++I) {
            if (Got[I] == '\\') {
                ++I;
                continue;
            }
            Depth += Got[I] == '{' ? 1 : Got[I] == '}' ? -1 : 0;
            ASSERT_GE(Depth, 0) << Format << " at " << I;
        }
        EXPECT_EQ(Depth, 0) << Format;
    }
}

namespace {

// The filter's published settings; a form stores only those that differ
// from the constructor's, and reads them back.
TEST_F(PsfrRTFExportTest, PublishedSettingsAndTheirDefaults) {
    for (const char* Name : {"Author", "Creator", "Keywords", "ImageDPI", "ImagePixelFormat", "JPEGQuality",
                             "Subject", "Title", "ExportImageFormat", "GraphicDataInBinary"})
        EXPECT_NE(GetPropInfo(TPsfrRTFExport::ClassRef(), Name), nullptr) << Name;
    // Property names appear as plain text in the stored form, so searching the bytes for a name
    // tells whether that setting was written.
    auto Stored = [](TPsfrRTFExport* F) {
        TMemoryStream S;
        WriteComponentToStream(&S, F);
        return std::string(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    };
    TComponent Owner(nullptr);
    // The filter belongs to the local owner and is destroyed along with it, so it must not be
    // deleted by hand.
    auto* F = new TPsfrRTFExport(&Owner);
    F->SetName("RTFExport");
    EXPECT_EQ(F->ImageDPI, -1);
    EXPECT_EQ(F->ImagePixelFormat, pf24bit);
    EXPECT_EQ(F->JPEGQuality, 100);
    EXPECT_EQ(F->ExportImageFormat, PsFR_E::ifJPG);
    const std::string Fresh = Stored(F);
    for (const char* Name :
         {"ImageDPI", "ImagePixelFormat", "JPEGQuality", "ExportImageFormat", "GraphicDataInBinary"})
        EXPECT_EQ(Fresh.find(Name), std::string::npos) << Name;
    F->GraphicDataInBinary = true;
    F->JPEGQuality = 55;
    F->SetExportImageFormat(PsFR_E::ifBMP);
    const std::string Changed = Stored(F);
    TMemoryStream In;
    In.WriteBuffer(Changed.data(), LongInt(Changed.size()));
    // Writing left the position at the end; without going back to the start the reader would find
    // nothing.
    In.SetPosition(0);
    TPsfrRTFExport Back;
    ReadComponentFromStream(&In, &Back);
    EXPECT_TRUE(Back.GraphicDataInBinary);
    EXPECT_EQ(Back.JPEGQuality, 55);
    EXPECT_EQ(Back.ExportImageFormat, PsFR_E::ifBMP);
}

// The creator is kept, not written into the document.
TEST_F(PsfrRTFExportTest, TheCreatorIsNotWritten) {
    PreparePages(1);
    TPsfrRTFExport F;
    F.Creator = "Zorblax Tools";
    F.Author = "A";
    const AnsiString Got = Run(F, {[](TPsfrRTFExport&) {}});
    EXPECT_NE(Got.find("{\\author A}"), AnsiString::npos);
    EXPECT_EQ(Got.find("Zorblax"), AnsiString::npos);
}

// The alignment words, the first that holds of each kind: left, right,
// centre, justified; top, bottom, middle put in front. Each font style
// opens after the size and closes after the text, in the order bold,
// italic, struck out, underlined.
TEST_F(PsfrRTFExportTest, AlignmentAndStyleWords) {
    // The first three horizontal rows set more than one bit, to show which wins: 1, 2 and 32
    // together give left, 2 with 16 gives right, 32 with 16 gives centred. The row 8, 64 and 2
    // shows the vertical word standing ahead of the horizontal one and bottom winning over middle.
    const struct {
        Byte AlignCode, Style;
        const char *Open, *Close;
    } Cases[] = {
        {0, 0, "\\fs20 x", ""},
        {1 | 2 | 32, 0, "\\fs20\\ql x", ""},
        {2 | 16, 0, "\\fs20\\qr x", ""},
        {32 | 16, 0, "\\fs20\\qc x", ""},
        {16, 0, "\\fs20\\qj x", ""},
        {4 | 8, 0, "\\fs20\\vertalt x", ""},
        {8 | 64 | 2, 0, "\\fs20\\vertalb\\qr x", ""},
        {64, 0, "\\fs20\\vertalc x", ""},
        {0, psfsStrikeOut, "\\fs20 \\strike x", " \\strike0"},
        {16, psfsBold | psfsItalic | psfsStrikeOut | psfsUnderline, "\\fs20 \\b \\i \\strike \\ul\\qj x",
         " \\b0 \\i0 \\strike0 \\ul0"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Open);
        PreparePages(1);
        TPsfrRTFExport F;
        F.ExportFrames = false;
        const AnsiString Got = Run(F, {[&](TPsfrRTFExport& G) {
                                       auto M = Record("TfrMemoView", 0, 0, 10, 10);
                                       M->Text = "x";
                                       M->AlignCode = C.AlignCode;
                                       M->Font = Font("Arial", 10, 0, C.Style);
                                       G.Objects.push_back(std::move(M));
                                   }});
        // Opening words, the one-letter text, closing words and line end are matched as one piece,
        // so a style that is opened but not closed, or closed in another order, fails.
        EXPECT_NE(Got.find("\\f0\\cf1" + AnsiString(C.Open) + C.Close + CRLF), AnsiString::npos) << Got;
        Report->EMFPages->Clear();
    }
}

// Without pictures exported, a picture record writes nothing.
TEST_F(PsfrRTFExportTest, NoPictureWithoutExportImages) {
    PreparePages(1);
    TPsfrRTFExport F;
    F.ExportImages = false;
    const AnsiString Got = Run(F, {[](TPsfrRTFExport& G) {
                                   auto Pic = Record("TfrPictureView", 1, 2, 2, 1);
                                   Pic->Picture = TwoPixels();
                                   Pic->PictureWidth = 2;
                                   G.Objects.push_back(std::move(Pic));
                               }});
    EXPECT_EQ(Got.find("\\pict"), AnsiString::npos);
    // The page group holds its closing \par and nothing before it: neither the picture nor its
    // position words are written.
    EXPECT_NE(Got.find("{" + CRLF + "\\par}" + CRLF + "}"), AnsiString::npos);
}

// A stream that refuses every write.
class TRefusingStream : public TStream {
public:
    LongInt Read(void*, LongInt) override { return 0; }
    LongInt Write(const void*, LongInt) override { throw EWriteError("Stream write error"); }
    // Seeking succeeds so that the first failure is the write itself, and the exception seen by
    // the test is the one thrown there.
    Int64 Seek(Int64, TSeekOrigin) override { return 0; }
};

// An error of the output stream reaches the caller; the document is freed
// all the same.
TEST_F(PsfrRTFExportTest, AnOutputErrorPassesOn) {
    PreparePages(1);
    TPsfrRTFExport F;
    TRefusingStream Out;
    F.Stream = &Out;
    F.OnBeginDoc();
    F.OnBeginPage();
    F.OnEndPage();
    // The earlier calls do not throw, which shows that the pages are gathered inside the filter
    // and the output stream is first written at the end of the document.
    EXPECT_THROW(F.OnEndDoc(), EWriteError);
    EXPECT_EQ(F.FontList, nullptr);
    F.Stream = nullptr;
}

// The options dialog: the encoding's label and box hidden, the binary
// check box inside the image group and as wide as its caption and 20.
TEST_F(PsfrRTFExportTest, TheDialogsBinaryBox) {
    TPsfrRTFExport F;
    TPsfrRTFExportDialog D(&F);
    D.AfterConstruction();
    EXPECT_FALSE(D.lblRichTextEncodingType->GetVisible());
    EXPECT_EQ(D.chkGraphicDataInBinary->GetParent(), D.gbExportImages);
    // The bitmap lends a canvas for measuring and needs no real size. It has to use the check
    // box's own font, or the text width would differ from what the dialog worked out.
    TBitmap Measure;
    Measure.SetSize(1, 1);
    Measure.GetCanvas()->GetFont()->Assign(D.chkGraphicDataInBinary->GetFont());
    EXPECT_EQ(D.chkGraphicDataInBinary->GetWidth(),
              Measure.GetCanvas()->TextWidth(D.chkGraphicDataInBinary->GetCaption()) + 20);
}

} // namespace
