// The print form's cards as others read them: printed through a scheduler of
// the test's own to a file-backed printer (the PDF read by poppler-utils),
// exported through the form's own RTF and Excel filters from the preview's
// Save (read by the office suite and by xlrd), saved as a prepared report and
// opened again, and the template through "Edit report" in the real designer.
// Five backups, two of them marked: both cards stand on one page.
//
// The outside readers are part of the build's dependencies: a missing one
// fails these tests.
#include "core/PrintForm.h"

#include "CoreTestSupport.h"
#include "MainWindowTestSupport.h"
#include "PrintTestSupport.h"
#include "PrivateScheduler.h"
#include "controls/JvImageButton.h"
#include "core/LiveValues.h"
#include "core/PatternGrid.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "report/designer/frDesign.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frPrintForm.h"
#include "report/engine/frReport.h"
#include "report/engine/frTBButton.h"
#include "storage/memtable/MemTable.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both marked backups: what their cards must say.
struct TMarked {
    Integer Index;
    const char* Backup;
    const char* User;
    bool Switches; // every on/off value of the overview
    Integer AutoLevel;
    const char* Response;
    // The overview's texts of the switches and the auto level.
    std::vector<const char*> Texts;
};
const TMarked Marked[] = {
    {1, "My Backup #002", "Ada", true, 2, "Long", {"Manual", "Conduct", "Low", "Neutral", "Sizing", "+2"}},
    {3, "My Backup #004", "Brin", false, -1, "Pitch Hold", {"Auto", "Ferrous", "High", "Difficult", "Normal", "-1"}},
};
const char* const SwitchFields[] = {"SENS",   "ATONEIDSN", "RECDEEP",  "RECFAST",    "TRASHDENS",
                                    "GROUND", "PPMODE",    "SHOWSENS", "SHOWMODINF", "DISPLTOUT"};

// The texts each card must show wherever it is read: names, overview texts
// and the Current Mode's values that no caption also says.
std::vector<std::string> CardTexts(const TMarked& M) {
    std::vector<std::string> T = {M.Backup, M.User, std::string(M.User) + "'s nick", M.Response};
    for (const char* Text : M.Texts)
        if (std::string(Text) != "Manual" && std::string(Text) != "Auto") T.push_back(Text);
    return T;
}

bool Have(const char* Tool) {
    std::string Log;
    return RunCommand(std::string("command -v ") + Tool, Log) == 0;
}

// The data of every page the preview holds: each page's objects' texts.
std::vector<std::vector<std::string>> PageTexts(TfrEMFPages* Pages) {
    std::vector<std::vector<std::string>> Out;
    for (Integer P = 0; Pages && P < Pages->GetCount(); ++P) {
        Pages->UnpackPage(P);
        std::vector<std::string> Texts;
        for (TfrView* V : Pages->GetPageInfo(P).Page->Objects)
            Texts.push_back(V->Name + "=" + V->Memo->GetText());
        Out.push_back(Texts);
    }
    return Out;
}

class PrintFormOutside : public TMainWindowTest {
protected:
    void SetUp() override {
        TMainWindowTest::SetUp();
        // The preview remembers its places in the user's settings.
        setenv("XDG_CONFIG_HOME", (Dir.OS() + "/config").c_str(), 1);
        Globals = std::make_unique<TfrGlobals>();
        Scope = std::make_unique<TProgramDirectoryScope>(Dir.Path());
        frInitDesigner();
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Asked.push_back(R);
            if (R.Kind == dkForm && dynamic_cast<TfrPrintForm*>(R.Form) != nullptr) {
                A.Result = mrOk;
                return true;
            }
            if (R.Kind == dkSaveFile || R.Kind == dkOpenFile) {
                A = TDialogAnswer(IDOK, FileAnswer, FilterFor(R.Filter, FilterAnswer));
                return true;
            }
            A = TDialogAnswer(R.Kind == dkMessageBox ? IDNO : IDCANCEL);
            if (R.Kind == dkForm) A.Result = mrCancel;
            return true;
        });
        Main = Start();
        for (Integer I = 0; I < 5; ++I)
            Main->btnBSaveAsNew->Click();
        TkbmMemTable* Bm = Main->GetTables()->tbBm;
        Bm->First();
        for (Integer I = 0; I < 5; ++I, Bm->Next())
            EditAndPost(Bm, [&] { Bm->FieldByName("PATTERNSF")->SetAsString(PatternToText(StripedPattern(40 + I))); });
        for (const TMarked& M : Marked) {
            Bm->First();
            Bm->MoveBy(M.Index);
            EditAndPost(Bm, [&] {
                auto Set = [&](const char* Field, const Variant& V) { Bm->FieldByName(Field)->SetAsVariant(V); };
                Set("PRINT", true);
                for (const char* F : SwitchFields)
                    Set(F, M.Switches);
                Set("SAUTOLVL", M.AutoLevel);
                Set("USERNAME", AnsiString(M.User));
                Set("USERNICK", AnsiString(M.User) + "'s nick");
                Set("USERCNTRY", "Moravia");
                Set("ARESPONSE", AnsiString(M.Response));
            });
        }
    }
    void TearDown() override {
        if (Form != nullptr) Form->Free();
        if (Main != nullptr) Main->Free();
        SetDialogResponder(Previous);
        frDoneDesigner();
        Scope.reset();
        Globals.reset();
        TMainWindowTest::TearDown();
        unsetenv("XDG_CONFIG_HOME");
    }
    // The form as "Print selected" makes it, without its modal run.
    void Open() {
        Form = new TfrmTisk(Main, Main->GetTables()->dsB);
        Form->AfterConstruction();
        Form->frReport->SetPreview(Form->frPreview);
        Form->frReport->PrepareReport();
        Form->frReport->ShowPreparedReport();
        ASSERT_EQ(1, Form->frPreview->GetPageCount()) << "two cards on one page";
    }
    TfrPreviewForm* W() { return Form->frPreview->GetWindow(); }
    // The save dialog's filter index of the pattern Pattern ("*.rtf").
    static Integer FilterFor(const AnsiString& Filter, const std::string& Pattern) {
        std::vector<std::string> Parts;
        std::string Part;
        for (char C : std::string(Filter)) {
            if (C == '|') {
                Parts.push_back(Part);
                Part.clear();
            } else {
                Part += C;
            }
        }
        Parts.push_back(Part);
        for (std::size_t I = 1; I < Parts.size(); I += 2)
            if (Parts[I] == Pattern) return Integer(I / 2 + 1);
        return 1;
    }
    // Saves through the preview's Save as Pattern's filter into Name.
    // The office suite turns File into a PDF beside it, with a profile of
    // the test's own; its exit code, what it said in Log.
    int ConvertToPdf(const std::string& File, std::string& Log) {
        return RunCommand("cd '" + Dir.OS() + "' && soffice -env:UserInstallation=file://" + Dir.OS() + "/" +
                              "profile --headless --convert-to pdf --outdir '" + Dir.OS() + "' '" + File + "'",
                          Log);
    }
    std::string SaveAs(const std::string& Name, const std::string& Pattern) {
        FileAnswer = Dir.OS() + "/" + Name;
        FilterAnswer = Pattern;
        Form->TBButtonSave->Click();
        return FileAnswer;
    }

    TCoreTempDir Dir;
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TProgramDirectoryScope> Scope;
    TfrmMain* Main = nullptr;
    TfrmTisk* Form = nullptr;
    TDialogResponder Previous;
    std::vector<TDialogRequest> Asked;
    std::string FileAnswer, FilterAnswer;
};

// Occurrences of Word in Text.
int Count(const std::string& Text, const std::string& Word) {
    int N = 0;
    for (std::size_t At = Text.find(Word); At != std::string::npos; At = Text.find(Word, At + Word.size()))
        ++N;
    return N;
}

// Both cards' texts in Text; "Manual" and "Auto" each once more than their
// captions ("Manual Level", "Auto Level"), the one card's value.
void ExpectBothCards(const std::string& Text) {
    for (const TMarked& M : Marked)
        for (const std::string& T : CardTexts(M))
            EXPECT_NE(std::string::npos, Text.find(T)) << T << " of " << M.User << "'s card in:\n" << Text;
    EXPECT_EQ(Count(Text, "Manual Level") + 1, Count(Text, "Manual")) << Text;
    EXPECT_EQ(Count(Text, "Auto Level") + 1, Count(Text, "Auto")) << Text;
    EXPECT_EQ(2, Count(Text, "Moravia")) << Text;
}

TEST_F(PrintFormOutside, PrintSendsOneJobWithBothCards) {
    ASSERT_TRUE(HavePoppler()) << "poppler-utils are missing";
    TPrivateScheduler Scheduler;
    ASSERT_TRUE(Scheduler.Started()) << Scheduler.Why();
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    ASSERT_NO_FATAL_FAILURE(Open());
    Form->TBButtonPrint->Click();
    const std::vector<TSchedulerJob> Jobs = Scheduler.Jobs();
    ASSERT_EQ(1u, Jobs.size());
    TPdfFacts Pdf;
    ASSERT_TRUE(ReadPdf(Jobs[0].Document, Pdf));
    EXPECT_EQ(1, Pdf.Pages);
    ASSERT_EQ(1u, Pdf.Texts.size());
    ExpectBothCards(Pdf.Texts[0]);
    EXPECT_EQ(1, Form->frPreview->GetPageCount()) << "the pages stay in the preview";
}

TEST_F(PrintFormOutside, TheRtfExportOpensInTheOfficeSuiteWithBothCards) {
    for (const char* Tool : {"soffice", "pdftotext"})
        ASSERT_TRUE(Have(Tool)) << Tool << " is missing";
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string Rtf = SaveAs("cards.rtf", "*.rtf");
    ASSERT_TRUE(fs::exists(Rtf)) << "the preview's Save wrote no RTF file";
    // The cards' texts stand in positioned frames, which the office suite's
    // plain-text conversion leaves out: its PDF is read instead.
    std::string Log;
    ASSERT_EQ(0, ConvertToPdf(Rtf, Log)) << Log;
    TPdfFacts Pdf;
    ASSERT_TRUE(ReadPdf(Dir.OS() + "/cards.pdf", Pdf)) << Log;
    std::string All;
    for (const std::string& T : Pdf.Texts)
        All += T;
    ExpectBothCards(All);
}

// Every caption and every value of the cards has a cell of its own: a
// caption's next cell to the right, in its row, is its value, never the
// next group's caption; no cell joins two texts. The backup's name, white
// in the report on the dark header, stands on that header's colour.
TEST_F(PrintFormOutside, TheExcelExportReadsInXlrdWithTheCardsValuesInCells) {
    std::string Log;
    ASSERT_EQ(0, RunCommand("/usr/bin/python3 -c 'import xlrd'", Log)) << "python3-xlrd is missing: " << Log;
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string Xls = SaveAs("cards.xls", "*.xls");
    ASSERT_TRUE(fs::exists(Xls)) << "the preview's Save wrote no Excel file";
    // One line per cell, empty ones that show a fill too: row, column,
    // value, fill pattern, and the RGB of the fill's and of the font's
    // palette colour.
    const std::string Script =
        "import xlrd,sys\n"
        "b=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
        "def rgb(i): return '%02x%02x%02x'%tuple(b.colour_map.get(i) or (0,0,0))\n"
        "for s in b.sheets():\n"
        "  for r in range(s.nrows):\n"
        "    for c in range(s.ncols):\n"
        "      x=s.cell(r,c)\n"
        "      if x.ctype==0: continue\n"
        "      xf=b.xf_list[x.xf_index]\n"
        "      v=x.value if x.ctype in (1,6) else '%g'%x.value\n"
        "      print('%d\\t%d\\t%s\\t%d\\t%s\\t%s'%(r,c,v,xf.background.fill_pattern,"
        "rgb(xf.background.pattern_colour_index),rgb(b.font_list[xf.font_index].colour_index)))\n";
    std::string Out;
    ASSERT_EQ(0, RunSystemPython(Script, {Xls}, Out)) << Out;
    struct TCell {
        int Row, Column;
        std::string Text;
        int Pattern;
        std::string Fill, Font;
    };
    std::vector<TCell> Cells;
    {
        std::vector<std::string> F;
        std::string Part;
        for (char C : Out) {
            if (C == '\t' || C == '\n') {
                F.push_back(Part);
                Part.clear();
            } else {
                Part += C;
            }
            if (C == '\n') {
                ASSERT_EQ(6u, F.size()) << Out;
                Cells.push_back({std::atoi(F[0].c_str()), std::atoi(F[1].c_str()), F[2],
                                 std::atoi(F[3].c_str()), F[4], F[5]});
                F.clear();
            }
        }
    }
    ASSERT_FALSE(Cells.empty()) << Out;
    const std::vector<std::string> Captions = {
        "Manual Level",    "Auto Level",     "Treshold Level", "Volume Limit",     "Volume Gain",
        "Response",        "Treshold Pitch", "No. of Tones",   "Sounds",           "Variability",
        "Limits",          "Recovery Deep",  "Recovery Fast",  "Trash Density",    "Ground",
        "Noise Cancel",    "Contrast",       "Pinpoint Mode",  "Show Sensitivity", "Show Mode Info",
        "Display Timeout", "Name",           "Nick Name",      "Country"};
    auto IsCaption = [&](const std::string& T) {
        return std::find(Captions.begin(), Captions.end(), T) != Captions.end();
    };
    auto Count = [&](const std::string& T) {
        return std::count_if(Cells.begin(), Cells.end(), [&](const TCell& C) { return C.Text == T; });
    };
    for (const std::string& Caption : Captions) {
        EXPECT_EQ(2, Count(Caption)) << Caption << ", a cell of its own on each card, in:\n" << Out;
        for (const TCell& C : Cells) {
            if (C.Text != Caption) continue;
            const TCell* Next = nullptr;
            for (const TCell& D : Cells)
                if (D.Row == C.Row && D.Column > C.Column && (!Next || D.Column < Next->Column)) Next = &D;
            ASSERT_NE(nullptr, Next) << Caption << " has no value beside it, row " << C.Row;
            EXPECT_FALSE(IsCaption(Next->Text)) << Caption << " is followed by " << Next->Text;
        }
    }
    // No cell holds two of the cards' texts.
    for (const TCell& C : Cells)
        for (const std::string& Caption : Captions)
            EXPECT_TRUE(IsCaption(C.Text) || (C.Text.rfind(Caption + " ", 0) != 0 &&
                                              (C.Text.size() <= Caption.size() ||
                                               C.Text.compare(C.Text.size() - Caption.size() - 1,
                                                              Caption.size() + 1, " " + Caption) != 0)))
                << C.Text << " joins " << Caption << " with another text";
    for (const TMarked& M : Marked)
        for (const std::string& T : CardTexts(M))
            // "+2" is a number to the workbook: its cell reads 2.
            EXPECT_GE(Count(T) + (T[0] == '+' ? Count(T.substr(1)) : 0), 1)
                << T << " of " << M.User << "'s card, a cell of its own, in:\n"
                << Out;
    EXPECT_EQ(1, Count("Manual"));
    EXPECT_EQ(1, Count("Auto"));
    EXPECT_EQ(2, Count("Moravia"));
    EXPECT_EQ(2, Count("Multi")) << "each card's values in cells of their own";
    // The title: white letters on the header's dark fill.
    for (const TMarked& M : Marked) {
        const auto Title =
            std::find_if(Cells.begin(), Cells.end(), [&](const TCell& C) { return C.Text == M.Backup; });
        ASSERT_NE(Cells.end(), Title) << M.Backup;
        EXPECT_EQ(1, Title->Pattern) << M.Backup << " stands on a solid fill";
        EXPECT_EQ("ffffff", Title->Font);
        EXPECT_EQ("2e4a3a", Title->Fill) << "the header's colour";
        // Wider than its cell, it runs on over an empty cell of that fill.
        const auto Next = std::find_if(Cells.begin(), Cells.end(), [&](const TCell& C) {
            return C.Row == Title->Row && C.Column == Title->Column + 1;
        });
        ASSERT_NE(Cells.end(), Next) << M.Backup << " runs on over no cell";
        EXPECT_EQ("", Next->Text);
        EXPECT_EQ(1, Next->Pattern);
        EXPECT_EQ("2e4a3a", Next->Fill) << M.Backup << " runs on over the header's colour";
        // The header's band runs on to the date at its right end: every
        // cell of the title's row up to the date's column is of its colour.
        const TCell* Date = nullptr;
        for (const TCell& C : Cells)
            if (std::abs(C.Row - Title->Row) <= 1 && C.Column > Title->Column && C.Font == "ffffff" &&
                !C.Text.empty() && (!Date || C.Column > Date->Column))
                Date = &C;
        ASSERT_NE(nullptr, Date) << M.Backup << "'s date, white on the header";
        for (int Column = Title->Column; Column <= Date->Column; ++Column) {
            const auto At = std::find_if(Cells.begin(), Cells.end(), [&](const TCell& C) {
                return C.Row == Title->Row && C.Column == Column;
            });
            ASSERT_NE(Cells.end(), At) << M.Backup << ": no cell of the band in column " << Column;
            EXPECT_EQ(1, At->Pattern) << Column;
            EXPECT_EQ("2e4a3a", At->Fill) << M.Backup << ": the band in column " << Column;
        }
    }
}

// Printed from the office suite, no text of the workbook runs into the next
// one on its line: a caption wider than its cell ended under its value
// ("Nick Name" ran into the user's nick).
TEST_F(PrintFormOutside, TheExcelExportsTextsDoNotRunIntoEachOther) {
    for (const char* Tool : {"soffice", "pdftotext"})
        ASSERT_TRUE(Have(Tool)) << Tool << " is missing";
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string Xls = SaveAs("cards.xls", "*.xls");
    ASSERT_TRUE(fs::exists(Xls)) << "the preview's Save wrote no Excel file";
    std::string Log;
    ASSERT_EQ(0, ConvertToPdf(Xls, Log)) << Log;
    std::string Boxes;
    ASSERT_EQ(0, RunCommand("pdftotext -bbox '" + Dir.OS() + "/cards.pdf' -", Boxes)) << Boxes;
    struct TWord {
        int Page;
        double Left, Top, Right, Bottom;
        std::string Text;
    };
    std::vector<TWord> Words;
    int Page = 0;
    for (size_t At = 0; At < Boxes.size();) {
        size_t End = Boxes.find('\n', At);
        if (End == std::string::npos) End = Boxes.size();
        const std::string Line = Boxes.substr(At, End - At);
        At = End + 1;
        if (Line.find("<page ") != std::string::npos) ++Page;
        if (Line.find("<word ") == std::string::npos) continue;
        auto Value = [&](const char* Name) {
            const size_t P = Line.find(std::string(Name) + "=\"");
            return P == std::string::npos ? 0.0 : std::atof(Line.c_str() + P + std::strlen(Name) + 2);
        };
        const size_t From = Line.find('>') + 1;
        Words.push_back({Page, Value("xMin"), Value("yMin"), Value("xMax"), Value("yMax"),
                         Line.substr(From, Line.rfind("</word>") - From)});
    }
    ASSERT_FALSE(Words.empty()) << Boxes;
    EXPECT_NE(std::find_if(Words.begin(), Words.end(), [](const TWord& W) { return W.Text == "Nick"; }),
              Words.end())
        << Boxes;
    for (const TWord& A : Words)
        for (const TWord& B : Words) {
            if (&A == &B || A.Page != B.Page) continue;
            // On one line: most of their heights shared.
            if (std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top) < 0.5 * (A.Bottom - A.Top)) continue;
            EXPECT_FALSE(B.Left >= A.Left && B.Left < A.Right)
                << A.Text << " (" << A.Left << ".." << A.Right << ") runs into " << B.Text << " ("
                << B.Left << ".." << B.Right << ") on page " << A.Page;
        }
}

// Printed from the office suite, the workbook prints as the report does:
// each prepared page on a page of its paper, so three cards (two prepared
// pages) print on two pages, every card whole and one page wide: every
// caption and value of a card on its title's page, no page with only a
// card's right-hand part.
TEST_F(PrintFormOutside, TheExcelExportPrintsEachCardOnePageWide) {
    for (const char* Tool : {"soffice", "pdfinfo", "pdftotext"})
        ASSERT_TRUE(Have(Tool)) << Tool << " is missing";
    // A third card: the last backup marked too.
    TkbmMemTable* Bm = Main->GetTables()->tbBm;
    Bm->Last();
    EditAndPost(Bm, [&] {
        Bm->FieldByName("PRINT")->SetAsBoolean(true);
        Bm->FieldByName("USERNAME")->SetAsString("Cyd");
    });
    Form = new TfrmTisk(Main, Main->GetTables()->dsB);
    Form->AfterConstruction();
    Form->frReport->SetPreview(Form->frPreview);
    Form->frReport->PrepareReport();
    Form->frReport->ShowPreparedReport();
    ASSERT_EQ(2, Form->frPreview->GetPageCount()) << "two cards on a page";
    std::vector<std::string> Titles, Dates;
    for (const std::vector<std::string>& Page : PageTexts(W()->EMFPages))
        for (const std::string& T : Page) {
            const std::string Value = T.substr(T.find('=') + 1, T.find('\r') - T.find('=') - 1);
            if (T.rfind("BackupName=", 0) == 0) Titles.push_back(Value);
            if (T.rfind("BackupDate=", 0) == 0) Dates.push_back(Value);
        }
    ASSERT_EQ(3u, Titles.size());
    ASSERT_EQ(3u, Dates.size());
    const std::string Xls = SaveAs("cards.xls", "*.xls");
    ASSERT_TRUE(fs::exists(Xls)) << "the preview's Save wrote no Excel file";
    std::string Log;
    ASSERT_EQ(0, ConvertToPdf(Xls, Log)) << Log;
    const std::string Pdf = Dir.OS() + "/cards.pdf";
    TPdfFacts Facts;
    ASSERT_TRUE(ReadPdf(Pdf, Facts)) << Log;
    const std::vector<std::string> Captions = {
        "Manual Level",    "Auto Level",     "Treshold Level", "Volume Limit",     "Volume Gain",
        "Response",        "Treshold Pitch", "No. of Tones",   "Sounds",           "Variability",
        "Limits",          "Recovery Deep",  "Recovery Fast",  "Trash Density",    "Ground",
        "Noise Cancel",    "Contrast",       "Pinpoint Mode",  "Show Sensitivity", "Show Mode Info",
        "Display Timeout", "Nick Name",      "Country"};
    EXPECT_EQ(Form->frPreview->GetPageCount(), Facts.Pages) << "a printed page for each prepared page";
    for (const auto& [Width, Height] : Facts.Sizes) {
        EXPECT_NEAR(595.3, Width, 1) << "A4 portrait, as the report's pages";
        EXPECT_NEAR(841.9, Height, 1);
    }
    int Seen = 0;
    for (int P = 0; P < Facts.Pages; ++P) {
        SCOPED_TRACE("page " + std::to_string(P + 1));
        const std::string& Text = Facts.Texts[size_t(P)];
        int Here = 0;
        for (size_t C = 0; C < Titles.size(); ++C)
            if (Text.find(Titles[C]) != std::string::npos) {
                ++Here;
                EXPECT_NE(std::string::npos, Text.find(Dates[C])) << Titles[C] << "'s date on its page:\n"
                                                                  << Text;
            }
        EXPECT_GT(Here, 0) << "a page without a card's title holds a part of one:\n" << Text;
        for (const std::string& Caption : Captions)
            EXPECT_EQ(Here, Count(Text, Caption)) << Caption << " on every card of the page:\n" << Text;
        Seen += Here;
    }
    EXPECT_EQ(3, Seen) << "every card printed once";
}

TEST_F(PrintFormOutside, ASavedPreparedReportOpensAgainWithTheSamePages) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<std::vector<std::string>> Before = PageTexts(W()->EMFPages);
    ASSERT_EQ(1u, Before.size());
    const std::string Frp = SaveAs("cards.frp", "*.frp");
    ASSERT_TRUE(fs::exists(Frp));
    // Another report in the preview first, so that the file's pages are
    // the ones seen after opening it.
    Form->frReport->PrepareReport();
    Form->frReport->ShowPreparedReport();
    Form->frPreview->GetWindow()->EMFPages->Clear();
    FileAnswer = Frp;
    FilterAnswer = "*.frp";
    Form->TBButtonOpen->Click();
    ASSERT_EQ(1, Form->frPreview->GetPageCount());
    const std::vector<std::vector<std::string>> After = PageTexts(W()->EMFPages);
    EXPECT_EQ(Before, After);
    // The cards are among them.
    std::string All;
    for (const std::string& T : After[0])
        All += T + "\n";
    ExpectBothCards(All);
}

// "Edit report" opens the real designer on the page shown; closed without
// a change, it leaves the template and the prepared page as they were.
TEST_F(PrintFormOutside, EditReportOpensTheDesignerAndLeavesTheTemplateUnchanged) {
    ASSERT_NO_FATAL_FAILURE(Open());
    TMemoryStream Before;
    Form->frReport->SaveToStream(&Before);
    const std::vector<std::vector<std::string>> Pages = PageTexts(W()->EMFPages);
    int Runs = 0;
    TfrPage* Shown = nullptr;
    bool WasFirstInstance = true;
    auto* Script = new TTimer(Main);
    ScopeGuard FreeScript([Script] { Script->Free(); });
    Script->SetInterval(10);
    Script->SetOnTimer([&](TObject*) {
        auto* Designer = dynamic_cast<TfrDesignerForm*>(frDesigner);
        if (Designer == nullptr || !Designer->GetFormState().Contains(fsModal)) return;
        Script->SetEnabled(false);
        ++Runs;
        Shown = Designer->Page;
        WasFirstInstance = Designer->FirstInstance;
        Designer->Close();
    });
    for (auto Act : {std::function<void()>([&] { Form->TBButtonEdit->Click(); }),
                     std::function<void()>([&] {
                         Word Key = VK_INSERT;
                         Form->FormKeyDown(Form, Key, {});
                     })}) {
        const int Was = Runs;
        Script->SetEnabled(true);
        Act();
        Script->SetEnabled(false);
        ASSERT_EQ(Was + 1, Runs) << "the designer was shown";
        EXPECT_NE(nullptr, Shown) << "on the prepared page";
        EXPECT_FALSE(WasFirstInstance);
        EXPECT_EQ(nullptr, frDesigner) << "and is gone";
        TMemoryStream After;
        Form->frReport->SaveToStream(&After);
        // Every save stamps the time of the save last (8 bytes): the rest
        // is the template.
        ASSERT_EQ(Before.GetSize(), After.GetSize());
        ASSERT_GT(Before.GetSize(), 8);
        EXPECT_EQ(0, std::memcmp(Before.GetMemory(), After.GetMemory(), size_t(Before.GetSize() - 8)))
            << "the template is unchanged";
        EXPECT_EQ(Pages, PageTexts(W()->EMFPages)) << "the prepared page is unchanged";
    }
    for (const TDialogRequest& R : Asked)
        EXPECT_NE(dkMessageBox, R.Kind) << R.Title << ": " << R.Text;
}

} // namespace
