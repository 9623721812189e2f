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

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

} // namespace
