// Our RTF against two outside readers: the office suite (started once for
// the whole program, with a private profile) re-saves every document we
// write, and what it saved reads back to the same text; unrtf reads every
// document we write cleanly.
#include "OutsideTool.h"

#include "platform/vcl/RichText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The name is also the file name and goes into shell commands without quotes, so it must hold no
// blanks or special characters. Build is a plain function pointer, so the lambdas below cannot
// capture anything.
struct TDocument {
    const char* Name;
    void (*Build)(TRichDocument& Doc);
};

// The size is in half points: the default 20 is 10 point, and 36 in the table below is 18 point.
TRichCharFormat F(const char* Name = "Arial", Byte Charset = 0, Integer HalfPoints = 20) {
    TRichCharFormat Format;
    Format.Name = Name;
    Format.Charset = Charset;
    Format.HalfPoints = HalfPoints;
    return Format;
}

void Add(TRichDocument& D, const WideString& Text, TRichCharFormat Format) {
    // Replacing nothing at the very end appends, so a document grows run by run, each with its own
    // format.
    D.Replace(D.Length(), 0, Text, Format, false);
}

// Build runs once to write the file and again for the comparison, so each entry has to produce the
// same document every time.
const TDocument Documents[] = {
    {"styles",
     [](TRichDocument& D) {
         TRichCharFormat B = F(), I = F(), U = F(), S = F();
         B.Bold = true;
         I.Italic = true;
         U.Underline = true;
         S.StrikeOut = true;
         Add(D, u"plain ", F());
         Add(D, u"bold ", B);
         Add(D, u"italic ", I);
         Add(D, u"under ", U);
         Add(D, u"struck", S);
     }},
    {"sizes-colours",
     [](TRichDocument& D) {
         TRichCharFormat Red = F("Times New Roman", 0, 36), Blue = F("Courier New", 0, 16);
         // The lowest byte is red and the third is blue, so 0x0000FF is red and 0xFF0000 is blue.
         Red.Color = 0x0000FF;
         Blue.Color = 0xFF0000;
         Add(D, u"large red ", Red);
         Add(D, u"small blue", Blue);
     }},
    {"charsets",
     [](TRichDocument& D) {
         // The charset goes with the script of the run: 204 for Cyrillic and 161 for Greek. The
         // last run mixes an accent, the euro sign and curly quotes under charset 0.
         Add(D, u"Привет мир ", F("Arial", 204));
         Add(D, u"Καλημέρα ", F("Arial", 161));
         Add(D, u"café € “q”", F());
     }},
    {"unicode", [](TRichDocument& D) { Add(D, u"漢字 ☃ ok", F()); }},
    {"paragraphs",
     [](TRichDocument& D) {
         // Each \r ends a paragraph, which makes six, numbered 0 to 5. Paragraph 0 keeps its
         // default format, and the two items are 4 and 5.
         Add(D, u"left\rcentre\rright\rindented\tafter tab\ritem one\ritem two", F());
         TRichParaFormat P;
         P.Align = TRichAlign::Center;
         D.SetParaFormat(1, P);
         P.Align = TRichAlign::Right;
         D.SetParaFormat(2, P);
         // Starts afresh, as the right alignment would otherwise carry over to the indented
         // paragraph.
         P = {};
         P.LeftIndent = 720;
         P.FirstIndent = -360;
         P.RightIndent = 360;
         D.SetParaFormat(3, P);
         P = {};
         P.Bullet = true;
         P.LeftIndent = 360;
         D.SetParaFormat(4, P);
         D.SetParaFormat(5, P);
     }},
};

std::string ReadFile(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// The text without paragraph marks, bullets and blanks at the ends: what two
// writers of one document must agree on.
WideString Core(const WideString& Text) {
    // Paragraph marks vanish and tabs turn into blanks, so "left\rcentre" becomes "leftcentre" and
    // "indented\tafter" becomes "indented after". Blanks are taken off the end only, not off the
    // start.
    WideString Out;
    for (WideChar C : Text)
        if (C != u'\r' && C != 0x2022 && C != 0xF0B7) Out.push_back(C == u'\t' ? u' ' : C);
    while (!Out.empty() && Out.back() == u' ') Out.pop_back();
    return Out;
}

class RichTextOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = fs::temp_directory_path() / ("keldro_rich_office_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir / "in");
        fs::create_directories(Dir / "out");
        // The files are written before the office suite is looked for, because the unrtf test
        // needs them even where the suite is missing.
        for (const TDocument& D : Documents) {
            TRichDocument Doc;
            D.Build(Doc);
            // The stream is a temporary and closes at the end of this statement, so the file is
            // complete before another program opens it.
            std::ofstream(Dir / "in" / (std::string(D.Name) + ".rtf"), std::ios::binary) << Doc.SaveRtf();
        }
        if (std::system("command -v soffice > /dev/null 2>&1") != 0) return;
        Office = true;
        // One start re-saves every document.
        const std::string Profile = "file://" + (Dir / "profile").string();
        // Changes into the input directory first, so that the shell expands *.rtf to all the
        // documents and one start covers them.
        OfficeExit = RunCommand("cd " + (Dir / "in").string() + " && timeout 300 soffice --headless --norestore " +
                                    "-env:UserInstallation=" + Profile + " --convert-to rtf --outdir " +
                                    (Dir / "out").string() + " *.rtf",
                                OfficeLog);
    }
    static void TearDownTestSuite() { fs::remove_all(Dir); }

    static inline fs::path Dir;
    static inline bool Office = false;
    static inline int OfficeExit = -1;
    static inline std::string OfficeLog;
};

TEST_F(RichTextOffice, TheOfficeSuiteReadsOurDocumentsToTheSameText) {
    if (!Office) OUTSIDE_TOOL_MISSING() << "no soffice";
    ASSERT_EQ(OfficeExit, 0) << OfficeLog;
    for (const TDocument& D : Documents) {
        SCOPED_TRACE(D.Name);
        TRichDocument Ours;
        // Built again in memory instead of read from our file, so the comparison covers both our
        // writing and the suite's reading.
        D.Build(Ours);
        const fs::path Saved = Dir / "out" / (std::string(D.Name) + ".rtf");
        ASSERT_TRUE(fs::exists(Saved)) << OfficeLog;
        TRichDocument Theirs;
        Theirs.LoadRtf(ReadFile(Saved));
        EXPECT_EQ(Core(Theirs.Text()), Core(Ours.Text()));
    }
}

TEST_F(RichTextOffice, UnrtfParsesOurDocumentsCleanly) {
    if (std::system("command -v unrtf > /dev/null 2>&1") != 0) OUTSIDE_TOOL_MISSING() << "no unrtf";
    for (const TDocument& D : Documents) {
        SCOPED_TRACE(D.Name);
        std::string Log;
        const int Exit = RunCommand("unrtf --text " + (Dir / "in" / (std::string(D.Name) + ".rtf")).string(), Log);
        EXPECT_EQ(Exit, 0) << Log;
        // The first letter is left out so that both "Error" and "error" are found; the next check
        // does the same for warnings.
        EXPECT_EQ(Log.find("rror"), std::string::npos) << Log;
        EXPECT_EQ(Log.find("arning"), std::string::npos) << Log;
        // The dashed rule that closes unrtf's heading has to be there, so empty output with exit
        // code 0 does not count as a clean reading.
        EXPECT_NE(Log.find("-----------------"), std::string::npos) << Log;
    }
}

} // namespace
