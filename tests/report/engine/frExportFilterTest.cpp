// The export pipeline: the filter's calls in their order, the file under the
// name the filter ends with, cancelling at every step, a raising filter, and
// a connected preview that lends the pages for the export.
#include "report/engine/frExportFilter.h"

#include "ReportBuildSupport.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frProgress.h"

#include "platform/vcl/StdCtrls.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class TRecordingFilter : public TfrExportFilter {
public:
    std::vector<AnsiString> Calls;
    Integer Answer = mrOk;
    std::function<void(const AnsiString& Call)> OnCall;
    Integer ShowModal() override {
        Note("dialog");
        return Answer;
    }
    void OnBeginDoc() override { Note("begin doc"); }
    void OnEndDoc() override { Note("end doc"); }
    void OnBeginPage() override { Note("begin page"); }
    void OnEndPage() override { Note("end page"); }
    void OnData(Integer X, Integer Y, TfrView* View) override {
        Note("data " + View->Name + " " + IntToStr(X) + "," + IntToStr(Y));
    }
    void OnText(const TRect&, Integer, Integer, const AnsiString& Text, Integer, TfrView*) override {
        Note("text " + Text);
    }
    void Note(const AnsiString& Call) {
        Calls.push_back(Call);
        if (OnCall) OnCall(Call);
    }
    void BeforeExport(AnsiString& Name, bool& Continue) {
        Calls.push_back("before " + Name);
        if (!RenameTo.empty()) Name = RenameTo;
        Continue = ContinueAnswer;
    }
    void AfterExport(const AnsiString& Name) {
        Calls.push_back("after " + Name);
        // What a handler finds on disk under the name it is given.
        std::ifstream In(Name, std::ios::binary);
        FoundAfter = In ? std::string(std::istreambuf_iterator<char>(In), {}) : std::string("(no file)");
    }
    AnsiString RenameTo;
    std::string FoundAfter;
    bool ContinueAnswer = true;
};

class ExportPipeline : public ReportBuild {
protected:
    void SetUp() override {
        ReportBuild::SetUp();
        Report->ShowProgress = false;
        // Each test runs in its own process beside the others: the files carry its id.
        const std::string Id = std::to_string(::getpid());
        File = testing::TempDir() + "keldro_export_" + Id + ".out";
        Renamed = testing::TempDir() + "keldro_export_renamed_" + Id + ".out";
        std::remove(File.c_str());
        std::remove(Renamed.c_str());
        Filter.OnBeforeExport = TBeforeExportEvent(&Filter, &TRecordingFilter::BeforeExport);
        Filter.OnAfterExport = TAfterExportEvent(&Filter, &TRecordingFilter::AfterExport);
    }
    void TearDown() override {
        std::remove(File.c_str());
        std::remove(Renamed.c_str());
        ReportBuild::TearDown();
    }
    // Three pages, one record each, a two-line memo on every page.
    void ThreePages() {
        AddBand(btMasterData, 40, 700, "Master", "3");
        AddMemo("M", 10, 40, 100, 40, "a[LINE#]\r\nb");
        Prepare();
        ASSERT_EQ(PageCount(), 3);
    }
    // One page's calls, the memo at the position the build printed it.
    std::vector<AnsiString> PageCalls(Integer Line) {
        const TPrinted P = Named("M").at(size_t(Line - 1));
        const AnsiString Data = "data M " + IntToStr(P.Left) + "," + IntToStr(P.Top);
        return {"begin page", Data, "text a" + IntToStr(Line), "text b", "end page"};
    }
    // The files of the folder that starts with this test's name: the
    // export's own and any copy it left beside it.
    static std::string NameOf(const std::string& Path) {
        return std::filesystem::path(Path).filename().string();
    }
    std::vector<std::string> FilesBeside() const {
        std::vector<std::string> Found;
        const std::string Stem = NameOf(File);
        for (const auto& Entry :
             std::filesystem::directory_iterator(std::filesystem::path(File).parent_path())) {
            const std::string Name = Entry.path().filename().string();
            if (Name.find(Stem) != std::string::npos) Found.push_back(Name);
        }
        std::sort(Found.begin(), Found.end());
        return Found;
    }
    TRecordingFilter Filter;
    AnsiString File, Renamed;
};

TEST_F(ExportPipeline, ThreePagesGiveTheCallsInTheirOrder) {
    ThreePages();
    Report->ExportTo(&Filter, File);
    std::vector<AnsiString> Expected{"before " + File, "dialog", "begin doc"};
    for (Integer P = 1; P <= 3; ++P)
        for (const AnsiString& C : PageCalls(P))
            Expected.push_back(C);
    Expected.push_back("end doc");
    Expected.push_back("after " + File);
    EXPECT_EQ(Filter.Calls, Expected);
    EXPECT_TRUE(FileExists(File));
    EXPECT_EQ(Report->ActiveExportFilter, nullptr);
    EXPECT_EQ(Filter.Stream, nullptr);
}

TEST_F(ExportPipeline, CancellingBeforeTheFileWritesNothing) {
    ThreePages();
    struct {
        bool Continue;
        Integer Answer;
        std::vector<AnsiString> Calls;
    } const Cases[] = {
        {false, mrOk, {"before " + File}},
        {true, mrCancel, {"before " + File, "dialog"}},
    };
    for (const auto& C : Cases) {
        Filter.Calls.clear();
        Filter.ContinueAnswer = C.Continue;
        Filter.Answer = C.Answer;
        Report->ExportTo(&Filter, File);
        EXPECT_EQ(Filter.Calls, C.Calls);
        EXPECT_FALSE(FileExists(File));
        EXPECT_EQ(Report->ActiveExportFilter, nullptr);
    }
}

TEST_F(ExportPipeline, NoPagesGiveBeginAndEndOfDocumentOnly) {
    Report->ExportTo(&Filter, File);
    EXPECT_EQ(Filter.Calls,
              (std::vector<AnsiString>{"before " + File, "dialog", "begin doc", "end doc", "after " + File}));
}

// A stop finishes the page and the document, but what was written goes:
// the file keeps every byte it had, or is not made, and the user is told.
// The after-export event, which is for a written file, is not raised.
TEST_F(ExportPipeline, CancelFinishesThePageAndEndsTheDocumentButWritesNothing) {
    ThreePages();
    std::vector<AnsiString> Boxes;
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind == dkMessageBox) Boxes.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    ScopeGuard Restore([&] { SetDialogResponder(Previous); });
    Filter.OnCall = [this](const AnsiString& Call) {
        if (Call == "text b") Report->StopRequested = true;
        // The filter writes as it goes, as the real ones do at the end.
        if (Filter.Stream) Filter.Stream->WriteBuffer(Call.data(), LongInt(Call.size()));
    };
    const std::string Old = "the user's earlier export\r\n" + std::string(5000, 'x');
    for (const bool Existed : {true, false}) {
        SCOPED_TRACE(Existed ? "over a file" : "a new file");
        Filter.Calls.clear();
        Boxes.clear();
        std::remove(File.c_str());
        if (Existed) {
            std::ofstream Out(File, std::ios::binary);
            Out << Old;
        }
        Report->ExportTo(&Filter, File);
        std::vector<AnsiString> Expected{"before " + File, "dialog", "begin doc"};
        for (const AnsiString& C : PageCalls(1))
            Expected.push_back(C);
        Expected.push_back("end doc");
        EXPECT_EQ(Filter.Calls, Expected);
        if (Existed) {
            std::ifstream In(File, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), Old);
        } else {
            EXPECT_FALSE(FileExists(File));
        }
        EXPECT_EQ(FilesBeside(),
                  (Existed ? std::vector<std::string>{NameOf(File)} : std::vector<std::string>{}));
        const AnsiString Said = "Saving \"" + File + "\" was cancelled. " +
                                (Existed ? "The file keeps its previous content." : "No file was written.");
        EXPECT_EQ(Boxes, std::vector<AnsiString>{Said});
        EXPECT_EQ(Filter.Stream, nullptr);
        EXPECT_EQ(Report->ActiveExportFilter, nullptr);
    }
    // Not stopped, the same export replaces the file.
    Filter.OnCall = nullptr;
    Boxes.clear();
    Report->ExportTo(&Filter, File);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Filter.Calls.back(), "after " + File);
}

// The file is written under the name the before-export event leaves, the
// one the after-export event reports.
TEST_F(ExportPipeline, TheFileTakesTheNameTheEventLeft) {
    ThreePages();
    Filter.RenameTo = Renamed;
    Report->ExportTo(&Filter, File);
    EXPECT_TRUE(FileExists(Renamed));
    EXPECT_FALSE(FileExists(File));
    EXPECT_EQ(Filter.Calls.back(), "after " + Renamed);
    EXPECT_EQ(Filter.FileName, Renamed);
}

// A connected panel holds the pages: it lends them for the export and
// takes them back, also when the filter raises.
TEST_F(ExportPipeline, AConnectedPreviewLendsItsPagesAndGetsThemBackWhateverHappens) {
    ThreePages();
    TfrPreview Panel(nullptr);
    Panel.SetBounds(0, 0, 400, 300);
    Panel.Connect(Report);
    Report->SetPreview(&Panel);
    ASSERT_EQ(Report->EMFPages->GetCount(), 0);
    ASSERT_EQ(Panel.GetPageCount(), 3);

    Report->ExportTo(&Filter, File);
    EXPECT_EQ(std::count(Filter.Calls.begin(), Filter.Calls.end(), AnsiString("begin page")), 3);
    EXPECT_EQ(Panel.GetPageCount(), 3);
    EXPECT_EQ(Report->EMFPages->GetCount(), 0);

    Filter.Calls.clear();
    Filter.OnCall = [](const AnsiString& Call) {
        if (Call == "begin page") throw Exception("Disk full");
    };
    EXPECT_THROW(Report->ExportTo(&Filter, File), Exception);
    EXPECT_EQ(Report->ActiveExportFilter, nullptr);
    EXPECT_EQ(Filter.Stream, nullptr);
    EXPECT_EQ(Panel.GetPageCount(), 3);
    EXPECT_EQ(Report->EMFPages->GetCount(), 0);
    // The file is closed: it can be removed and written again.
    EXPECT_EQ(std::remove(File.c_str()), 0);
    Report->SetPreview(nullptr);
}

TEST_F(ExportPipeline, AFilterLeavesTheRegistryWithItsLife) {
    const Integer Before = frFilterCount();
    {
        TRecordingFilter Registered;
        ASSERT_TRUE(RegisterExportFilter(&Registered, "Recorded", "*.rec"));
        EXPECT_EQ(frFilterCount(), Before + 1);
    }
    EXPECT_EQ(frFilterCount(), Before);
}

} // namespace

namespace {

// With the progress window the pages are exported from its modal loop under
// the report's caption and the page stage.
TEST_F(ExportPipeline, TheProgressWindowRunsTheExportUnderItsCaption) {
    ThreePages();
    Report->ShowProgress = true;
    Report->Title = "Backups";
    std::vector<AnsiString> Seen;
    Filter.OnCall = [&](const AnsiString& Call) {
        if (Call != "begin page") return;
        TfrProgressForm* Form = frProgressForm();
        Seen.push_back(Form->GetCaption() + "|" + Form->Label1->GetCaption() + "|" +
                       (Form->GetVisible() ? "shown" : "hidden"));
    };
    Report->ExportTo(&Filter, File);
    ASSERT_EQ(Seen.size(), 3u);
    EXPECT_EQ(Seen[0], LoadReportString(55203) + " - Backups|" + LoadReportString(55205) + " 1|shown");
    EXPECT_EQ(std::count(Filter.Calls.begin(), Filter.Calls.end(), AnsiString("end doc")), 1);
    EXPECT_EQ(Filter.Calls.back(), "after " + File);
    EXPECT_FALSE(frProgressForm()->GetVisible());
    EXPECT_TRUE(FileExists(File));
}

} // namespace

namespace {

// The user stops an export from the progress window while another window
// runs modally (as the print form does): the window, made before that run
// began, takes the click on its Cancel as it takes Escape, and the stop
// leaves the file as it was.
TEST_F(ExportPipeline, CancelClickedOrEscapeInTheProgressWindowStopsTheExport) {
    ThreePages();
    Report->ShowProgress = true;
    frProgressForm()->HandleNeeded();
    std::vector<AnsiString> Boxes;
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind == dkMessageBox) Boxes.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    ScopeGuard Restore([&] { SetDialogResponder(Previous); });
    for (const bool Click : {true, false}) {
        SCOPED_TRACE(Click ? "click" : "Escape");
        Filter.Calls.clear();
        Boxes.clear();
        std::remove(File.c_str());
        Integer Pages = 0;
        Filter.OnCall = [&](const AnsiString& Call) {
            if (Call != "begin page" || ++Pages != 2) return;
            if (Click) {
                const TPoint P = frProgressForm()->Button1->ClientToScreen({37, 12});
                InjectMouseMove(P.X, P.Y);
                InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
                InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
            } else {
                InjectKey(VK_ESCAPE, true);
                InjectKey(VK_ESCAPE, false);
            }
        };
        // The export starts from a message the host's modal loop takes.
        constexpr UINT StartExport = WM_USER + 77;
        TForm Host(nullptr);
        Host.SetBounds(0, 0, 300, 200);
        bool Ran = false;
        const TWndMethod Inherited = Host.GetWindowProc();
        ScopeGuard Back([&] { Host.SetWindowProc(Inherited); });
        Host.SetWindowProc([&](TMessage& M) {
            if (M.Msg != StartExport) return Inherited(M);
            Ran = true;
            Report->ExportTo(&Filter, File);
            Host.SetModalResult(mrOk);
        });
        Host.HandleNeeded();
        PostMessageA(Host.GetHandle(), StartExport, 0, 0);
        Host.ShowModal();
        ASSERT_TRUE(Ran);
        EXPECT_TRUE(Report->StopRequested);
        EXPECT_EQ(std::count(Filter.Calls.begin(), Filter.Calls.end(), AnsiString("begin page")), 2)
            << "the page under way is finished, no further one begun";
        EXPECT_EQ(Filter.Calls.back(), "end doc");
        EXPECT_FALSE(FileExists(File));
        EXPECT_TRUE(FilesBeside().empty());
        EXPECT_EQ(Boxes,
                  std::vector<AnsiString>{"Saving \"" + File + "\" was cancelled. No file was written."});
        EXPECT_FALSE(frProgressForm()->GetVisible());
    }
}

} // namespace

namespace {

// The base filter writes nothing: the file is made and empty. It is not the
// preferred filter and shows its options, which it answers with OK.
TEST_F(ExportPipeline, TheBaseFilterMakesAnEmptyFile) {
    ThreePages();
    TfrExportFilter Base;
    EXPECT_FALSE(Base.Default);
    EXPECT_TRUE(Base.ShowDialog);
    EXPECT_EQ(Base.ShowModal(), mrOk);
    std::ofstream(File, std::ios::binary) << "an earlier export";
    Report->ExportTo(&Base, File);
    ASSERT_TRUE(FileExists(File));
    EXPECT_EQ(std::filesystem::file_size(File), 0u);
    EXPECT_EQ(Base.Stream, nullptr);
}

// Chains of text pieces are the filter's: ClearLines disposes of every piece
// of every chain, the destructor of what is left (the leak checker holds
// both).
TEST(ExportFilterLines, ClearLinesDisposesEveryPieceOfEveryChain) {
    auto Chain = [](Integer Pieces) {
        TfrTextRec* First = nullptr;
        for (Integer I = Pieces; I > 0; --I) {
            auto* Piece = new TfrTextRec;
            Piece->X = I * 10;
            Piece->Text = "piece " + IntToStr(I) + std::string(40, '.');
            Piece->Next = First;
            First = Piece;
        }
        return First;
    };
    TfrExportFilter Filter;
    for (Integer Pieces : {1, 3, 5})
        Filter.Lines.push_back(Chain(Pieces));
    Filter.ClearLines();
    EXPECT_TRUE(Filter.Lines.empty());
    Filter.Lines.push_back(Chain(4));
    Filter.Lines.push_back(Chain(2));
}

// The after-export event comes once the file is closed under its name: a
// handler that reads it finds all the filter wrote.
TEST_F(ExportPipeline, TheAfterExportEventFindsTheWholeFile) {
    ThreePages();
    std::ofstream(File, std::ios::binary) << "an earlier export";
    std::string Written;
    Filter.OnCall = [&](const AnsiString& Call) {
        if (!Filter.Stream) return;
        Filter.Stream->WriteBuffer(Call.data(), LongInt(Call.size()));
        Written += Call;
    };
    Report->ExportTo(&Filter, File);
    ASSERT_EQ(Filter.Calls.back(), "after " + File);
    EXPECT_FALSE(Written.empty());
    EXPECT_EQ(Filter.FoundAfter, Written);
}

// A file that cannot be made raises after the options dialog and before the
// document begins; nothing is written and the report lets the filter go.
TEST_F(ExportPipeline, AFileThatCannotBeMadeRaisesAfterTheDialog) {
    ThreePages();
    const AnsiString Missing =
        testing::TempDir() + "keldro_no_such_folder_" + std::to_string(::getpid()) + "/out";
    EXPECT_THROW(Report->ExportTo(&Filter, Missing), EFCreateError);
    EXPECT_EQ(Filter.Calls, (std::vector<AnsiString>{"before " + Missing, "dialog"}));
    EXPECT_FALSE(FileExists(Missing));
    EXPECT_EQ(Report->ActiveExportFilter, nullptr);
    EXPECT_EQ(Filter.Stream, nullptr);
}

// The objects of a page export in the page's order, each at its place.
TEST_F(ExportPipeline, TheObjectsOfAPageExportInThePagesOrder) {
    AddBand(btMasterData, 40, 700, "Master", "2");
    AddMemo("Right", 300, 40, 100, 20, "r");
    AddMemo("Left", 10, 60, 100, 20, "l");
    AddMemo("Top", 150, 10, 100, 20, "t");
    Prepare();
    ASSERT_EQ(PageCount(), 2);
    std::vector<AnsiString> Expected;
    for (Integer P = 0; P < Report->EMFPages->GetCount(); ++P) {
        Report->EMFPages->UnpackPage(P);
        Expected.push_back("begin page");
        for (TfrView* V : Report->EMFPages->GetPageInfo(P).Page->Objects)
            Expected.push_back("data " + V->Name + " " + IntToStr(V->Left) + "," + IntToStr(V->Top));
        Expected.push_back("end page");
    }
    Filter.OnCall = [&](const AnsiString&) {};
    Report->ExportTo(&Filter, File);
    std::vector<AnsiString> Got;
    for (const AnsiString& C : Filter.Calls)
        if (C.rfind("data ", 0) == 0 || C == "begin page" || C == "end page") Got.push_back(C);
    EXPECT_EQ(Got, Expected);
    EXPECT_EQ(
        std::count_if(Got.begin(), Got.end(), [](const AnsiString& C) { return C.rfind("data ", 0) == 0; }),
        6);
}

// The export works in building mode as the active and output report from
// its start, and its page loop takes the messages that wait (a repaint, a
// click on Cancel) before the first page.
TEST_F(ExportPipeline, TheExportRunsAsTheActiveReportAndTakesTheWaitingMessagesFirst) {
    ThreePages();
    constexpr UINT Waiting = WM_USER + 78;
    TForm Host(nullptr);
    bool Taken = false;
    const TWndMethod Inherited = Host.GetWindowProc();
    ScopeGuard Back([&] { Host.SetWindowProc(Inherited); });
    Host.SetWindowProc([&](TMessage& M) {
        if (M.Msg == Waiting)
            Taken = true;
        else
            Inherited(M);
    });
    Host.HandleNeeded();
    std::vector<AnsiString> Seen;
    Filter.OnCall = [&](const AnsiString& Call) {
        if (Call == "begin doc") {
            Seen.push_back("building " + IntToStr(DocMode));
            Seen.push_back(CurReport == Report && MasterReport == Report ? "active"
                                                                         : "another report active");
            PostMessageA(Host.GetHandle(), Waiting, 0, 0);
        } else if (Call == "begin page" && Seen.size() == 2) {
            Seen.push_back(Taken ? "taken" : "waiting");
        }
    };
    DocMode = 0;
    CurReport = MasterReport = nullptr;
    Report->ExportTo(&Filter, File);
    EXPECT_EQ(Seen, (std::vector<AnsiString>{"building 1", "active", "taken"}));
}

// Without a title the caption is the stage's alone; after each page the
// first line counts it against the total of prepared pages.
TEST_F(ExportPipeline, TheProgressWindowCountsThePagesAgainstTheTotal) {
    ThreePages();
    Report->ShowProgress = true;
    Report->Title = "";
    std::vector<AnsiString> Seen;
    Filter.OnCall = [&](const AnsiString& Call) {
        if (Call != "begin page" && Call != "end doc") return;
        TfrProgressForm* Form = frProgressForm();
        Seen.push_back(Form->GetCaption() + "|" + Form->Label1->GetCaption());
    };
    Report->ExportTo(&Filter, File);
    const AnsiString Head = LoadReportString(55203) + "|" + LoadReportString(55205) + " ";
    const AnsiString Of = " " + LoadReportString(55199) + " 3";
    EXPECT_EQ(Seen, (std::vector<AnsiString>{Head + "1", Head + "1" + Of, Head + "2" + Of, Head + "3" + Of}));
    EXPECT_EQ(Filter.Calls.back(), "after " + File);
}

// A filter that raises while the progress window runs the pages: the
// window closes, the failure reaches the caller, the file the user had is
// kept and the filter is let go.
TEST_F(ExportPipeline, AFailureUnderTheProgressWindowReachesTheCaller) {
    ThreePages();
    Report->ShowProgress = true;
    const std::string Old = "the user's earlier export";
    std::ofstream(File, std::ios::binary) << Old;
    Filter.OnCall = [&](const AnsiString& Call) {
        if (Filter.Stream) Filter.Stream->WriteBuffer(Call.data(), LongInt(Call.size()));
        if (Call == "end page") throw Exception("Disk full");
    };
    EXPECT_THROW(Report->ExportTo(&Filter, File), Exception);
    EXPECT_FALSE(frProgressForm()->GetVisible());
    EXPECT_EQ(std::count(Filter.Calls.begin(), Filter.Calls.end(), AnsiString("begin page")), 1);
    std::ifstream In(File, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), Old);
    EXPECT_EQ(FilesBeside(), std::vector<std::string>{NameOf(File)});
    EXPECT_EQ(Report->ActiveExportFilter, nullptr);
    EXPECT_EQ(Filter.Stream, nullptr);
}

} // namespace

namespace {

// The report hands a text line to the active filter with the arguments the
// object gave it, and an object with its own position; with no export
// running nothing is called.
TEST_F(ExportPipeline, TheReportPassesTextLinesAndObjectsOnUnchanged) {
    struct TArgsFilter : TfrExportFilter {
        std::vector<AnsiString> Seen;
        void OnData(Integer X, Integer Y, TfrView* View) override {
            Seen.push_back("data " + View->Name + " " + IntToStr(X) + "," + IntToStr(Y));
        }
        void OnText(const TRect& R, Integer X, Integer Y, const AnsiString& Text, Integer Frame,
                    TfrView* View) override {
            Seen.push_back("text " + View->Name + " " + IntToStr(R.Left) + "," + IntToStr(R.Top) + "," +
                           IntToStr(R.Right) + "," + IntToStr(R.Bottom) + " " + IntToStr(X) + "," +
                           IntToStr(Y) + " " + Text + " " + IntToStr(Frame));
        }
    } Args;
    TfrMemoView* Memo = AddMemo("M", 17, 23, 100, 40, "x");
    Report->ExportText(TRect{1, 2, 3, 4}, 5, 6, "none", 9, Memo);
    Report->ExportData(Memo);
    Report->ActiveExportFilter = &Args;
    ScopeGuard Forget([&] { Report->ActiveExportFilter = nullptr; });
    Report->ExportText(TRect{1, 2, 3, 4}, 5, 6, "line", 9, Memo);
    Report->ExportData(Memo);
    EXPECT_EQ(Args.Seen, (std::vector<AnsiString>{"text M 1,2,3,4 5,6 line 9", "data M 17,23"}));
}

} // namespace

namespace {

// A stopped export from a connected panel: the user is told with the panel
// showing its pages again, the report whose file was kept.
TEST_F(ExportPipeline, AStoppedExportIsToldWithThePanelShowingItsPages) {
    ThreePages();
    TfrPreview Panel(nullptr);
    Panel.SetBounds(0, 0, 400, 300);
    Panel.Connect(Report);
    Report->SetPreview(&Panel);
    ScopeGuard Unset([&] { Report->SetPreview(nullptr); });
    ASSERT_EQ(Panel.GetPageCount(), 3);
    std::vector<AnsiString> Boxes;
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind == dkMessageBox)
            Boxes.push_back(R.Text + " | " + IntToStr(Panel.GetPageCount()) + " pages");
        A = TDialogAnswer(IDOK);
        return true;
    });
    ScopeGuard Restore([&] { SetDialogResponder(Previous); });
    Filter.OnCall = [this](const AnsiString& Call) {
        if (Call == "end page") Report->StopRequested = true;
    };
    Report->ExportTo(&Filter, File);
    EXPECT_EQ(Boxes, std::vector<AnsiString>{"Saving \"" + File +
                                             "\" was cancelled. No file was written. | 3 pages"});
    EXPECT_FALSE(FileExists(File));
    EXPECT_EQ(Panel.GetPageCount(), 3);
}

} // namespace
