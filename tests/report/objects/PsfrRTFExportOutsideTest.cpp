// RTF files of the filter read by outside readers: a small card report
// (captions and values over a few backup rows, a picture per card) exported
// with the print form's settings, and a page whose picture is a bitmap in
// the hand-built metafile. The office suite (started once for all files,
// with a private profile) converts them to PDF, read back as text: every caption and
// value is there, the PDF has as many pages as were prepared and holds the
// pictures; unrtf gives the same texts.
#include "report/objects/PsfrRTFExport.h"

#include "OutsideTool.h"
#include "ReportObjectsSupport.h"
#include "report-demo/ReportExportDemo.h"
#include "report/engine/ReportBuildSupport.h"
#include "report/objects/frObjects.h"

#include "report/engine/frPictureView.h"
#include "report/engine/frPreparedPages.h"

#include "platform/os/CodePage.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool Have(const char* Tool) {
    std::string Log;
    return RunCommand(std::string("command -v ") + Tool, Log) == 0;
}

const char* const Users[] = {"ALICE", "BOB", "CAROL"};

class PsfrRTFExportOutside : public ReportBuild {
protected:
    void SetUp() override {
        ReportBuild::SetUp();
        frInitReportObjects();
        Dir = fs::temp_directory_path() / ("keldro-rtf-outside-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
    }
    void TearDown() override {
        Owner.reset();
        frDoneReportObjects();
        ReportBuild::TearDown();
        std::error_code Ignored;
        fs::remove_all(Dir, Ignored);
    }

    // One card per page: two captions with their values and a picture.
    void BuildCards() {
        for (Integer I = 0; I < 3; ++I) {
            TfrPage* P = I == 0 ? Page : AddPage();
            AddBand(btReportTitle, 10, 300, "Card" + IntToStr(I), "", P);
            AddMemo("User" + IntToStr(I), 20, 20, 300, 20, Users[I], P);
            AddMemo("Cap1" + IntToStr(I), 20, 50, 150, 20, "Sensitivity", P);
            AddMemo("Val1" + IntToStr(I), 180, 50, 100, 20, IntToStr(10 + I), P);
            AddMemo("Cap2" + IntToStr(I), 20, 80, 150, 20, "Tone ID", P);
            AddMemo("Val2" + IntToStr(I), 180, 80, 100, 20, I % 2 ? "On" : "Off", P);
            auto* Pic = new TfrPictureView;
            Pic->Name = "Pic" + IntToStr(I);
            Pic->SetBounds(20, 120, 64, 48);
            Pic->FillColor = clRed;
            Pic->FrameTyp = 15;
            Pic->ObjectPage = P;
            P->Objects.push_back(Pic);
        }
        Prepare();
        Report->ShowProgress = false;
    }

    std::string Export(const char* Name, TPsfrImageFormat Format) {
        TPsfrRTFExport F;
        ApplyPrintFormSettings(&F);
        F.SetExportImageFormat(Format);
        const std::string Path = (Dir / Name).string();
        Report->ExportTo(&F, Path.c_str());
        return Path;
    }

    fs::path Dir;
};

TEST_F(PsfrRTFExportOutside, OfficeSuiteAndUnrtfReadTheCards) {
    for (const char* Tool : {"soffice", "unrtf", "pdfinfo", "pdfimages", "pdftotext"})
        if (!Have(Tool)) OUTSIDE_TOOL_MISSING() << "no " << Tool;
    BuildCards();
    const Integer Pages = Report->EMFPages->GetCount();
    ASSERT_EQ(Pages, 3);
    const std::string Cards = Export("cards.rtf", PsFR_E::ifJPG);
    const std::string Bitmaps = Export("bitmaps.rtf", PsFR_E::ifBMP);
    // One start of the office suite for every file and both forms.
    const fs::path Profile = Dir / "profile";
    std::string Log;
    const std::string Command = "cd '" + Dir.string() + "' && soffice -env:UserInstallation=file://" +
                                Profile.string() + " --headless --convert-to pdf --outdir '" + Dir.string() +
                                "' '" + Cards + "' '" + Bitmaps + "'";
    ASSERT_EQ(RunCommand(Command, Log), 0) << Log;
    for (const char* Stem : {"cards", "bitmaps"}) {
        // The texts stand in positioned frames, which a plain-text conversion
        // leaves out: they are read from the PDF.
        const fs::path Pdf = Dir / (std::string(Stem) + ".pdf");
        std::string Text;
        ASSERT_EQ(RunCommand("pdftotext '" + Pdf.string() + "' -", Text), 0) << Text;
        for (const char* User : Users) EXPECT_NE(Text.find(User), std::string::npos) << Stem << ": " << User;
        EXPECT_NE(Text.find("Sensitivity"), std::string::npos) << Stem;
        EXPECT_NE(Text.find("Tone ID"), std::string::npos) << Stem;
        EXPECT_NE(Text.find("12"), std::string::npos) << Stem;
        std::string Info;
        ASSERT_EQ(RunCommand("pdfinfo '" + Pdf.string() + "'", Info), 0) << Info;
        const size_t PagesAt = Info.find("Pages:");
        ASSERT_NE(PagesAt, std::string::npos) << Info;
        EXPECT_EQ(std::atoi(Info.c_str() + PagesAt + 6), Pages) << Stem;
        std::string Images;
        ASSERT_EQ(RunCommand("pdfimages -list '" + Pdf.string() + "'", Images), 0);
        // A header of two lines, then one line per image.
        Integer Lines = 0;
        for (char C : Images) Lines += C == '\n';
        EXPECT_GE(Lines - 2, 3) << Stem << ": " << Images;
    }
    // unrtf loses its way in raw picture bytes (\bin): it reads the file
    // whose pictures are hex text.
    std::string Plain;
    ASSERT_EQ(RunCommand("unrtf --text '" + Bitmaps + "'", Plain), 0) << Plain;
    for (const char* User : Users) EXPECT_NE(Plain.find(User), std::string::npos) << User;
    EXPECT_NE(Plain.find("Tone ID"), std::string::npos);
    EXPECT_NE(Plain.find("Sensitivity"), std::string::npos);
}

// Each prepared page is a page of its own in the office suite (no empty
// first page, no two pages drawn over each other), and a white title on a
// dark band stays on that band: the area of the band reads dark in the
// rendered page, not white where the title's paragraph stands.
TEST_F(PsfrRTFExportOutside, PagesLayOutOneByOneAndTitlesKeepTheirBand) {
    for (const char* Tool : {"soffice", "pdfinfo", "pdftotext", "pdftoppm"})
        if (!Have(Tool)) OUTSIDE_TOOL_MISSING() << "no " << Tool;
    constexpr Integer BandLeft = 20, BandTop = 20, BandWidth = 400, BandHeight = 40;
    constexpr std::uint32_t Dark = 0x3A4A2E;
    for (Integer I = 0; I < 3; ++I) {
        TfrPage* P = I == 0 ? Page : AddPage();
        AddBand(btReportTitle, 10, 900, "Card" + IntToStr(I), "", P);
        TfrMemoView* Band = AddMemo("Band" + IntToStr(I), BandLeft, BandTop, BandWidth, BandHeight, "", P);
        Band->FrameTyp = 15;
        Band->FillColor = TColor(Dark);
        TfrMemoView* Title =
            AddMemo("Title" + IntToStr(I), BandLeft + 40, BandTop, 300, BandHeight, Users[I], P);
        Title->GetFont()->SetColor(clWhite);
        Title->GetFont()->SetSize(14);
        AddMemo("Top" + IntToStr(I), 20, 200, 200, 20, "Upper" + IntToStr(I), P);
        AddMemo("Low" + IntToStr(I), 20, 800, 200, 20, "Lower" + IntToStr(I), P);
    }
    Prepare();
    Report->ShowProgress = false;
    ASSERT_EQ(Report->EMFPages->GetCount(), 3);
    const std::string Rtf = Export("pages.rtf", PsFR_E::ifJPG);
    std::string Log;
    ASSERT_EQ(RunCommand("cd '" + Dir.string() + "' && soffice -env:UserInstallation=file://" +
                             (Dir / "profile").string() + " --headless --convert-to pdf --outdir '" +
                             Dir.string() + "' '" + Rtf + "'",
                         Log),
              0)
        << Log;
    const std::string Pdf = (Dir / "pages.pdf").string();
    std::string Info;
    ASSERT_EQ(RunCommand("pdfinfo '" + Pdf + "'", Info), 0) << Info;
    const size_t PagesAt = Info.find("Pages:");
    ASSERT_NE(PagesAt, std::string::npos) << Info;
    EXPECT_EQ(std::atoi(Info.c_str() + PagesAt + 6), 3);
    for (Integer I = 0; I < 3; ++I) {
        std::string Text;
        const std::string N = std::to_string(I + 1);
        ASSERT_EQ(RunCommand("pdftotext -f " + N + " -l " + N + " '" + Pdf + "' -", Text), 0) << Text;
        for (Integer J = 0; J < 3; ++J) {
            const bool Own = I == J;
            EXPECT_EQ(Text.find(Users[J]) != std::string::npos, Own) << "page " << N << ":\n" << Text;
            EXPECT_EQ(Text.find("Upper" + std::to_string(J)) != std::string::npos, Own) << "page " << N;
            EXPECT_EQ(Text.find("Lower" + std::to_string(J)) != std::string::npos, Own) << "page " << N;
        }
    }
    // The first page in grey at 48 dots per inch: 15 twips a report pixel
    // make half a dot.
    ASSERT_EQ(
        RunCommand("pdftoppm -f 1 -l 1 -r 48 -gray '" + Pdf + "' '" + (Dir / "page").string() + "'", Log), 0)
        << Log;
    fs::path Image;
    for (const auto& E : fs::directory_iterator(Dir))
        if (E.path().extension() == ".pgm") Image = E.path();
    ASSERT_FALSE(Image.empty()) << Log;
    std::ifstream In(Image, std::ios::binary);
    std::string Magic;
    int W = 0, H = 0, Max = 0;
    In >> Magic >> W >> H >> Max;
    In.get();
    ASSERT_EQ(Magic, "P5");
    std::string Pixels(size_t(W) * size_t(H), '\0');
    In.read(Pixels.data(), std::streamsize(Pixels.size()));
    ASSERT_EQ(In.gcount(), std::streamsize(Pixels.size()));
    // The band is what is dark in the page's top eighth; inside its bounds
    // (a dot in from them) nearly every dot is dark.
    int Left = W, Top = H, Right = -1, Bottom = -1;
    const auto DarkAt = [&](int X, int Y) {
        return static_cast<unsigned char>(Pixels[size_t(Y) * size_t(W) + size_t(X)]) < 128;
    };
    for (int Y = 0; Y < H / 8; ++Y)
        for (int X = 0; X < W; ++X)
            if (DarkAt(X, Y)) {
                Left = std::min(Left, X);
                Right = std::max(Right, X);
                Top = std::min(Top, Y);
                Bottom = std::max(Bottom, Y);
            }
    ASSERT_GE(Right - Left, BandWidth / 2 - 4) << "the band is in the page's top";
    ASSERT_GE(Bottom - Top, BandHeight / 2 - 4);
    int Dots = 0, DarkDots = 0;
    for (int Y = Top + 1; Y < Bottom; ++Y)
        for (int X = Left + 1; X < Right; ++X) {
            ++Dots;
            DarkDots += DarkAt(X, Y);
        }
    EXPECT_GT(DarkDots * 10, Dots * 8) << DarkDots << " of " << Dots << " dots dark";
}

// Letters beyond ASCII read right in the office suite: German ones under
// the Western code page, Russian ones under the Cyrillic page, each in a
// file of its own made while that page is the program's.
TEST_F(PsfrRTFExportOutside, LettersBeyondAsciiReadRightInBothCodePages) {
    for (const char* Tool : {"soffice", "pdftotext"})
        if (!Have(Tool)) OUTSIDE_TOOL_MISSING() << "no " << Tool;
    const UINT Ansi = GetACP(), Oem = GetOEMCP();
    ScopeGuard Restore([&] { SetActiveCodePages(Ansi, Oem); });
    struct TCase {
        const char* Stem;
        UINT Ansi, Oem;
        std::vector<const char*> Texts;    // in the code page
        std::vector<const char*> Expected; // UTF-8
    };
    const TCase Cases[] = {
        {"western",
         1252,
         850,
         {"J\xFCrgen Gro\xDF", "\xD6sterreich"},
         {"J\u00FCrgen Gro\u00DF", "\u00D6sterreich"}},
        {"cyrillic",
         1251,
         866,
         {"\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", "\xD1\xF7\xB8\xF2\xF7\xE8\xEA"},
         {"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440",
          "\u0421\u0447\u0451\u0442\u0447\u0438\u043A"}},
    };
    std::vector<std::string> Files;
    for (const TCase& C : Cases) {
        ASSERT_TRUE(SetActiveCodePages(C.Ansi, C.Oem));
        Page->Clear();
        AddBand(btReportTitle, 10, 300, "Title", "");
        Integer Y = 20;
        for (const char* T : C.Texts) {
            AddMemo("Memo" + IntToStr(Y), 20, Y, 400, 24, T);
            Y += 40;
        }
        Prepare();
        Report->ShowProgress = false;
        Files.push_back(Export((std::string(C.Stem) + ".rtf").c_str(), PsFR_E::ifJPG));
    }
    std::string Log;
    std::string Command = "cd '" + Dir.string() + "' && soffice -env:UserInstallation=file://" +
                          (Dir / "profile").string() + " --headless --convert-to pdf --outdir '" +
                          Dir.string() + "'";
    for (const std::string& F : Files)
        Command += " '" + F + "'";
    ASSERT_EQ(RunCommand(Command, Log), 0) << Log;
    for (const TCase& C : Cases) {
        std::string Text;
        ASSERT_EQ(
            RunCommand("pdftotext -enc UTF-8 '" + (Dir / (std::string(C.Stem) + ".pdf")).string() + "' -",
                       Text),
            0)
            << Text;
        for (const char* E : C.Expected)
            EXPECT_NE(Text.find(E), std::string::npos) << C.Stem << ": " << E << "\n" << Text;
    }
}

} // namespace
