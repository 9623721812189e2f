// RTF the office suite writes: an HTML fixture with bold, italic, colour,
// centring and a list, turned into RTF by one start of the office suite
// (private profile), loads into our model with its text and attributes.
#include "OutsideTool.h"

#include "platform/vcl/RichText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The conversion runs once for the whole suite, and its exit code and output are kept in static
// fields. The test itself then only judges the outcome and loads the file.
class RichTextOfficeImport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs running at the same time apart. A directory left by
        // an earlier process with the same id is removed first.
        Dir = fs::temp_directory_path() / ("keldro_rich_import_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir / "out");
        fs::copy_file(fs::path(KELDRO_FIXTURES) / "vcl" / "rich-office.html", Dir / "office.html");
        // Leaves Office false, so the test reports the missing program instead of a failed
        // conversion.
        if (std::system("command -v soffice > /dev/null 2>&1") != 0) return;
        Office = true;
        const std::string Profile = "file://" + (Dir / "profile").string();
        // The input filter makes the suite open the page as a text document. The time limit of 300
        // seconds keeps a hanging start from blocking the tests for good.
        OfficeExit = RunCommand("cd " + Dir.string() + " && timeout 300 soffice --headless --norestore " +
                                    "-env:UserInstallation=" + Profile +
                                    " --infilter=\"HTML (StarWriter)\" --convert-to rtf --outdir " +
                                    (Dir / "out").string() + " office.html",
                                OfficeLog);
    }
    static void TearDownTestSuite() { fs::remove_all(Dir); }

    static std::string ReadFile(const fs::path& Path) {
        std::ifstream In(Path, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }

    static inline fs::path Dir;
    static inline bool Office = false;
    // Starts at -1, so a conversion that never ran cannot pass for a successful one.
    static inline int OfficeExit = -1;
    static inline std::string OfficeLog;
};

TEST_F(RichTextOfficeImport, OfficeRtfLoadsWithItsTextAndAttributes) {
    if (!Office) OUTSIDE_TOOL_MISSING() << "no soffice";
    ASSERT_EQ(OfficeExit, 0) << OfficeLog;
    const fs::path Saved = Dir / "out" / "office.rtf";
    ASSERT_TRUE(fs::exists(Saved)) << OfficeLog;
    TRichDocument Doc;
    Doc.LoadRtf(ReadFile(Saved));
    const WideString& T = Doc.Text();
    // Gives the position of a word in the loaded text. A missing word is recorded as a failure and
    // becomes position 0, so the remaining checks can still run with a valid index.
    auto At = [&](const char16_t* Word) {
        const Integer I = Doc.Find(Word, 0, -1, true, false);
        EXPECT_GE(I, 0) << "missing word";
        return std::max<Integer>(I, 0);
    };
    EXPECT_TRUE(Doc.CharFormat(At(u"bold")).Bold);
    EXPECT_FALSE(Doc.CharFormat(At(u"Plain")).Bold);
    EXPECT_TRUE(Doc.CharFormat(At(u"italic")).Italic);
    // Red is the lowest byte of a colour value, so pure red is 0x0000FF.
    EXPECT_EQ(Doc.CharFormat(At(u"red")).Color, 0x0000FFu);
    EXPECT_EQ(Doc.ParaFormat(Doc.ParagraphAt(At(u"Centred"))).Align, TRichAlign::Center);
    EXPECT_TRUE(Doc.ParaFormat(Doc.ParagraphAt(At(u"first item"))).Bullet);
    EXPECT_TRUE(Doc.ParaFormat(Doc.ParagraphAt(At(u"second item"))).Bullet);
    EXPECT_FALSE(Doc.ParaFormat(Doc.ParagraphAt(At(u"Plain"))).Bullet);
    EXPECT_NE(T.find(u"words."), WideString::npos);
}

} // namespace
