/*
 * Draws on device contexts made by CreatePdfDC with ordinary GDI calls and checks what the
 * finished PDF holds. The first two tests look at the device context and the raw file, the others
 * hand the file to poppler's pdftotext and pdftoppm and examine the extracted words or the
 * rendered grey pixels. Each test ends or aborts the document and deletes the device context
 * before it opens the file. Pages are rendered at the 100 dpi they were drawn at, so a coordinate
 * used for drawing is the same coordinate in the rendering.
 */
#include "platform/win/Printer.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include "PrivateScheduler.h"

#include <algorithm>
#include <cstring>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
// The process id keeps test programs running side by side apart; within one process each test has
// to pass its own Name.
std::string TempPath(const char* Name) {
    return std::string(P_tmpdir) + "/" + Name + std::to_string(getpid()) + ".pdf";
}
// A file that can't be opened yields an empty string, which callers notice by its size or by a
// failed parse.
std::string ReadAll(const std::string& Path) {
    std::ifstream F(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
}
} // namespace

TEST(PrinterTest, PagesBecomeAPdfAtTheDeviceResolution) {
    std::string Path = TempPath("keldro-print");
    // An A4 page at 100 dpi.
    HDC DC = CreatePdfDC(Path.c_str(), 827, 1169, 100);
    ASSERT_NE(DC, nullptr);
    // 827 pixels at 100 dpi are 8.27 inches, or 210.06 mm, hence the HORZSIZE of 210.
    EXPECT_EQ(GetDeviceCaps(DC, LOGPIXELSX), 100);
    EXPECT_EQ(GetDeviceCaps(DC, HORZRES), 827);
    EXPECT_EQ(GetDeviceCaps(DC, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(DC, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(StartPage(DC), SP_ERROR) << "no document yet";
    DOCINFOA Info{sizeof(DOCINFOA), "Backup", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(DC, &Info), 0);
    // The second round matters most: pixel (10, 10) was painted black on the first page, so
    // reading it as white shows that nothing carried over.
    for (int Page = 0; Page < 2; ++Page) {
        ASSERT_GT(StartPage(DC), 0);
        // The blank sheet reads back as white within one level.
        const COLORREF Blank = GetPixel(DC, 10, 10);
        EXPECT_GE(GetRValue(Blank), 254);
        EXPECT_GE(GetGValue(Blank), 254);
        EXPECT_GE(GetBValue(Blank), 254) << "every page starts blank";
        TRect R{10, 10, 110, 60};
        FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EXPECT_EQ(GetPixel(DC, 10, 10), RGB(0, 0, 0));
        ASSERT_GT(EndPage(DC), 0);
    }
    ASSERT_GT(EndDoc(DC), 0);
    DeleteDC(DC);
    std::string Pdf = ReadAll(Path);
    ASSERT_GE(Pdf.size(), 5u);
    EXPECT_EQ(Pdf.substr(0, 5), "%PDF-");
    // Searches the raw bytes, so it relies on the page tree being written uncompressed.
    EXPECT_NE(Pdf.find("/Count 2"), std::string::npos) << "two pages";
    std::remove(Path.c_str());
}

TEST(PrinterTest, AbortedDocumentsLeaveNoFile) {
    std::string Path = TempPath("keldro-abort");
    HDC DC = CreatePdfDC(Path.c_str(), 100, 100, 72);
    DOCINFOA Info{sizeof(DOCINFOA), "x", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(DC, &Info), 0);
    // Leaves a page open, so the abort comes in the middle of a page rather than between pages.
    StartPage(DC);
    EXPECT_GT(AbortDoc(DC), 0);
    DeleteDC(DC);
    std::ifstream F(Path);
    EXPECT_FALSE(F.good());
    // A page without width is refused with a null DC.
    EXPECT_EQ(CreatePdfDC(Path.c_str(), 0, 100, 72), nullptr);
}

namespace {
// The grey level (0 black .. 255 white) of a PGM rendering, row by row.
struct TGrey {
    int W = 0, H = 0;
    std::string Pixels;
    // X and Y must lie inside the picture, as nothing checks them here. The cast keeps bright
    // pixels positive: where char is signed, the byte for 200 would otherwise come out as -56.
    int At(int X, int Y) const {
        return static_cast<unsigned char>(Pixels[static_cast<std::size_t>(Y) * W + X]);
    }
    // R and B are exclusive. The result is 255 only if the whole area is pure white, and also for
    // an empty area, so a mistyped rectangle would pass a check for blankness.
    int Darkest(int L, int T, int R, int B) const {
        int D = 255;
        for (int Y = T; Y < B; ++Y)
            for (int X = L; X < R; ++X)
                D = std::min(D, At(X, Y));
        return D;
    }
};
bool ReadPgm(const std::string& Path, TGrey& G) {
    std::string Data = ReadAll(Path);
    int Max = 0, Used = 0;
    // %n stores how many characters the header took and does not count towards the 3 converted
    // values. An empty or missing file fails here too.
    if (std::sscanf(Data.c_str(), "P5 %d %d %d%n", &G.W, &G.H, &Max, &Used) != 3 || Max != 255) return false;
    // One whitespace byte separates the header from the pixels: for "P5 600 400 255" Used is 14
    // and the pixels start at 15. Skipping more could swallow pixels whose value happens to be
    // that of whitespace.
    G.Pixels = Data.substr(static_cast<std::size_t>(Used) + 1);
    return G.Pixels.size() >= static_cast<std::size_t>(G.W) * G.H;
}
// The first page of the document at Path as grey pixels, 100 dpi.
bool RenderFirstPage(const std::string& Path, const std::string& Base, TGrey& G) {
    std::string Log;
    // With -singlefile the output is Base plus ".pgm" without a page number, the name read below.
    // The caller removes that file.
    if (RunCommand("/usr/bin/pdftoppm -r 100 -gray -singlefile '" + Path + "' '" + Base + "'", Log) != 0) {
        ADD_FAILURE() << Log;
        return false;
    }
    return ReadPgm(Base + ".pgm", G);
}

// A document and its first page begun, text drawn without a background.
bool StartTextPage(HDC DC, const char* Name) {
    DOCINFOA Info{sizeof(DOCINFOA), Name, nullptr, nullptr, 0};
    if (StartDocA(DC, &Info) <= 0 || StartPage(DC) <= 0) return false;
    // In the default opaque mode each text would paint its own background box over whatever was
    // drawn beneath it.
    SetBkMode(DC, TRANSPARENT);
    return true;
}

// A negative height asks for the character height without internal leading, here 40 device pixels.
// The caller owns the font and must select it out of the DC before deleting it.
HFONT CreateArial40() {
    LOGFONTA F{};
    F.lfHeight = -40;
    std::strcpy(F.lfFaceName, "Arial");
    return CreateFontIndirectA(&F);
}
} // namespace

TEST(PrinterTest, TextReachesTheDocumentAsTextLayeredWithWhatIsDrawnAroundIt) {
    if (!HavePoppler()) OUTSIDE_TOOL_MISSING() << "no poppler-utils";
    std::string Path = TempPath("keldro-text");
    // 100 dpi: a device pixel is 0.72 pt; rendered at 100 dpi, one pixel again.
    HDC DC = CreatePdfDC(Path.c_str(), 600, 400, 100);
    ASSERT_TRUE(StartTextPage(DC, "Text"));
    HFONT Font = CreateArial40();
    HGDIOBJ Old = SelectObject(DC, Font);
    // A grey band under the first line, the second line covered by a white box.
    TRect Under{0, 20, 600, 80};
    HBRUSH Grey = CreateSolidBrush(RGB(200, 200, 200));
    FillRect(DC, &Under, Grey);
    TextOutA(DC, 20, 30, "Visible words", 13);
    TextOutA(DC, 20, 200, "Covered words", 13);
    TRect Over{0, 190, 600, 260};
    FillRect(DC, &Over, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(DC, Old);
    DeleteObject(Font);
    DeleteObject(Grey);
    ASSERT_GT(EndDoc(DC), 0);
    DeleteDC(DC);

    std::string Text;
    // The final "-" sends the extracted text to standard output, which is collected in Text.
    ASSERT_EQ(RunCommand("/usr/bin/pdftotext -q '" + Path + "' -", Text), 0);
    EXPECT_NE(Text.find("Visible words"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Covered words"), std::string::npos) << "still text, only hidden";
    const std::string Base = Path + "-render";
    TGrey G;
    ASSERT_TRUE(RenderFirstPage(Path, Base, G));
    // The band is grey 200, so a value under 80 can only come from the letters. The pixel at x 590
    // lies right of the text, and its limits of 150 and 230 rule out both black and bare paper.
    EXPECT_LT(G.Darkest(20, 30, 300, 78), 80) << "the first line shows over its band";
    EXPECT_GT(G.At(590, 50), 150) << "the band itself is there";
    EXPECT_LT(G.At(590, 50), 230);
    EXPECT_EQ(G.Darkest(0, 195, 600, 255), 255) << "the box hides the second line";
    std::remove(Path.c_str());
    std::remove((Base + ".pgm").c_str());
}

// A folder name in letters the face lacks reaches the page as its letters,
// in the faces that have them, each where its measured width puts it.
TEST(PrinterTest, LettersTheFaceLacksReachTheDocumentAsThemselves) {
    if (!HavePoppler()) OUTSIDE_TOOL_MISSING() << "no poppler-utils";
    std::string Path = TempPath("keldro-letters");
    HDC DC = CreatePdfDC(Path.c_str(), 600, 200, 100);
    ASSERT_TRUE(StartTextPage(DC, "Letters"));
    HFONT Font = CreateArial40();
    HGDIOBJ Old = SelectObject(DC, Font);
    const std::u16string Name = u"\u5199\u771F/u_p\u2603"; // 写真/u_p☃
    TextOutW(DC, 20, 30, reinterpret_cast<LPCWSTR>(Name.data()), static_cast<int>(Name.size()));
    SIZE Size{};
    // Measured while the font is still selected, since the extent depends on it; the checks on the
    // rendering below use this width.
    GetTextExtentPoint32W(DC, reinterpret_cast<LPCWSTR>(Name.data()), static_cast<int>(Name.size()), &Size);
    SelectObject(DC, Old);
    DeleteObject(Font);
    ASSERT_GT(EndDoc(DC), 0);
    DeleteDC(DC);

    std::string Text;
    ASSERT_EQ(RunCommand("/usr/bin/pdftotext -q '" + Path + "' -", Text), 0);
    EXPECT_NE(Text.find("\xE5\x86\x99\xE7\x9C\x9F/u_p\xE2\x98\x83"), std::string::npos) << Text;
    const std::string Base = Path + "-render";
    TGrey G;
    ASSERT_TRUE(RenderFirstPage(Path, Base, G));
    // The first quarter of the measured width falls on the ideographs, the last eighth on the
    // snowman. Ink in both places shows that the characters were spread as measured.
    EXPECT_LT(G.Darkest(20, 30, 20 + Size.cx / 4, 30 + Size.cy), 80) << "the ideographs show";
    EXPECT_LT(G.Darkest(20 + Size.cx * 7 / 8, 30, 20 + Size.cx, 30 + Size.cy), 80) << "the snowman shows";
    // Two pixels of slack allow for smoothed glyph edges; beyond them the whole height of the page
    // must be pure white.
    EXPECT_EQ(G.Darkest(20 + Size.cx + 2, 0, 600, 200), 255) << "nothing past the measured width";
    std::remove(Path.c_str());
    std::remove((Base + ".pgm").c_str());
}

namespace {
// A 40 x 40 square at (40, 40) drawn black in one of the ways a page can be
// drawn on; Black is a memory DC holding a black bitmap of that size.
struct TMarkCase {
    const char* Name;
    void (*Draw)(HDC DC, HDC Black);
};
// The order counts: entry N is drawn on page N + 1, and the test finds a failing entry's name from
// the page number.
const TMarkCase MarkCases[] = {
    {"FillRect",
     [](HDC DC, HDC) {
         TRect R{40, 40, 80, 80};
         FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
     }},
    {"PatBlt inverting", [](HDC DC, HDC) { PatBlt(DC, 40, 40, 40, 40, DSTINVERT); }},
    {"Ellipse",
     [](HDC DC, HDC) {
         HGDIOBJ Old = SelectObject(DC, GetStockObject(BLACK_BRUSH));
         Ellipse(DC, 40, 40, 80, 80);
         SelectObject(DC, Old);
     }},
    {"LineTo",
     [](HDC DC, HDC) {
         // LineTo leaves out its end point, so each line covers x 40 to 79 and the 40 lines fill
         // the square exactly.
         for (int Y = 40; Y < 80; ++Y) {
             MoveToEx(DC, 40, Y, nullptr);
             LineTo(DC, 80, Y);
         }
     }},
    {"SetPixel",
     [](HDC DC, HDC) {
         for (int Y = 40; Y < 80; ++Y)
             for (int X = 40; X < 80; ++X)
                 SetPixel(DC, X, Y, RGB(0, 0, 0));
     }},
    {"BitBlt copying", [](HDC DC, HDC Black) { BitBlt(DC, 40, 40, 40, 40, Black, 0, 0, SRCCOPY); }},
    {"BitBlt masking", [](HDC DC, HDC Black) { BitBlt(DC, 40, 40, 40, 40, Black, 0, 0, SRCAND); }},
    {"StretchBlt", [](HDC DC, HDC Black) { StretchBlt(DC, 40, 40, 40, 40, Black, 0, 0, 20, 20, SRCCOPY); }},
    {"StretchBlt masking",
     [](HDC DC, HDC Black) { StretchBlt(DC, 40, 40, 40, 40, Black, 0, 0, 20, 20, SRCAND); }},
    {"TransparentBlt",
     [](HDC DC, HDC Black) { TransparentBlt(DC, 40, 40, 40, 40, Black, 0, 0, 40, 40, RGB(255, 0, 0)); }},
    {"PlgBlt",
     [](HDC DC, HDC Black) {
         // The upper left, upper right and lower left corners; the fourth, (80, 80), follows from
         // them.
         const TPoint Corners[3] = {{40, 40}, {80, 40}, {40, 80}};
         PlgBlt(DC, Corners, Black, 0, 0, 40, 40, nullptr, 0, 0);
     }},
    {"MaskBlt",
     [](HDC DC, HDC Black) {
         // The mask's bits are left unset, which does no harm because both halves of the MAKEROP4
         // code are SRCCOPY: set or clear, a mask bit leads to the same copy.
         HBITMAP Mask = CreateBitmap(40, 40, 1, 1, nullptr);
         MaskBlt(DC, 40, 40, 40, 40, Black, 0, 0, Mask, 0, 0, MAKEROP4(SRCCOPY, SRCCOPY));
         DeleteObject(Mask);
     }},
    {"DrawFocusRect",
     [](HDC DC, HDC) {
         // Each frame lies one pixel inside the last, down to 2 x 2 at I = 19. As they never
         // overlap, no frame inverts another's dots back to white.
         for (int I = 0; I < 20; ++I) {
             TRect R{40 + I, 40 + I, 80 - I, 80 - I};
             DrawFocusRect(DC, &R);
         }
     }},
};
} // namespace

TEST(PrinterTest, EveryWayOfDrawingReachesTheDocumentAroundLinesOfText) {
    if (!HavePoppler()) OUTSIDE_TOOL_MISSING() << "no poppler-utils";
    std::string Path = TempPath("keldro-marks");
    HDC DC = CreatePdfDC(Path.c_str(), 600, 400, 100);
    DOCINFOA Info{sizeof(DOCINFOA), "Marks", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(DC, &Info), 0);
    HDC Black = CreateCompatibleDC(DC);
    // Made compatible with the page's DC, not with Black: a new memory DC holds a monochrome
    // bitmap, and a bitmap modelled on it would be monochrome too.
    HBITMAP BlackBits = CreateCompatibleBitmap(DC, 40, 40);
    HGDIOBJ OldBits = SelectObject(Black, BlackBits);
    TRect All{0, 0, 40, 40};
    FillRect(Black, &All, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    LOGFONTA F{};
    F.lfHeight = -20;
    std::strcpy(F.lfFaceName, "Arial");
    HFONT Font = CreateFontIndirectA(&F);
    // Font and background mode are set once, ahead of the first page, and used for the text of all
    // the pages.
    HGDIOBJ OldFont = SelectObject(DC, Font);
    SetBkMode(DC, TRANSPARENT);
    // One page a way; each mark lies between two lines of text, and the last
    // page draws no mark: what an earlier page drew is gone from it.
    for (const TMarkCase& C : MarkCases) {
        ASSERT_GT(StartPage(DC), 0);
        TextOutA(DC, 200, 200, "Before", 6);
        C.Draw(DC, Black);
        TextOutA(DC, 200, 300, "After", 5);
        ASSERT_GT(EndPage(DC), 0);
    }
    ASSERT_GT(StartPage(DC), 0);
    TextOutA(DC, 200, 200, "Blank", 5);
    ASSERT_GT(EndPage(DC), 0);
    SelectObject(DC, OldFont);
    DeleteObject(Font);
    // The bitmap has to be selected out before it can be deleted.
    SelectObject(Black, OldBits);
    DeleteObject(BlackBits);
    DeleteDC(Black);
    ASSERT_GT(EndDoc(DC), 0);
    DeleteDC(DC);

    // One page for each entry plus the last one without a mark.
    const int Pages = static_cast<int>(std::size(MarkCases)) + 1;
    for (int Page = 1; Page <= Pages; ++Page) {
        const std::string Base = Path + "-page" + std::to_string(Page);
        std::string Log;
        ASSERT_EQ(RunCommand("/usr/bin/pdftoppm -r 100 -gray -singlefile -f " + std::to_string(Page) +
                                 " -l " + std::to_string(Page) + " '" + Path + "' '" + Base + "'",
                             Log),
                  0)
            << Log;
        TGrey G;
        ASSERT_TRUE(ReadPgm(Base + ".pgm", G));
        std::remove((Base + ".pgm").c_str());
        EXPECT_LT(G.Darkest(200, 200, 300, 230), 80) << "page " << Page << ": the first line";
        if (Page < Pages) {
            const char* Name = MarkCases[Page - 1].Name;
            // One dark pixel is enough, so the ellipse's empty corners and the gaps between the
            // focus rectangles' dots don't matter.
            EXPECT_LT(G.Darkest(40, 40, 80, 80), 80) << Name << ": the mark";
            EXPECT_LT(G.Darkest(200, 300, 300, 330), 80) << Name << ": the second line";
            EXPECT_EQ(G.Darkest(0, 0, 600, 30), 255) << Name << ": nothing above the mark";
        } else {
            // Rows 0 to 189 take in the square at 40 to 80 where the earlier pages had their
            // marks, and stop short of the text at 200.
            EXPECT_EQ(G.Darkest(0, 0, 600, 190), 255) << "no mark left from an earlier page";
        }
    }
    std::remove(Path.c_str());
}
