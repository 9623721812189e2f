// Keldro ended from outside, as a desktop ends a program: SIGTERM at logout,
// SIGINT or SIGHUP from a terminal, or the X server going away. Each runs the
// window's ordinary close, so the tables, "Keldro.ini" and "Keldro.log" are
// written and the program ends with status 0. The program runs as its own
// process on an X server of the tests' own.
#include "ChildWait.h"
#include "CoreTestSupport.h"
#include "OutsideTool.h"
#include "PatternEditorSupport.h"
#include "PrivateXServer.h"
#include "TestWaits.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorLink.h"
#include "core/MainForm.h"
#include "core/PatternEditor.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "core/TransferBatches.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/OSNames.h"
#include "platform/vcl/CloseRequests.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxEdit.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridEditingController.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"

// Xlib's screen record and time type would clash with the framework's
// Screen object and Time function.
#define Screen XlibScreen
#define Time XlibTime
#include <X11/Xlib.h>
#undef Time
#undef Screen

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

void ResetWindowSystem();
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The bounds below only keep a broken program from hanging the run: a
// sanitized start on a loaded machine may take long.
constexpr auto Patience = std::chrono::seconds(120);

// What the close wrote, as outside readers see it: the IDs in the
// preference table, the program's settings section, and the log's closing.
constexpr const char* ReadWhatTheCloseWrote = R"PY(
import sys, os, configparser, dbfread
d = sys.argv[1]
print([r["ID"] for r in dbfread.DBF(os.path.join(d, "prefer.dbf"), load=True).records])
c = configparser.ConfigParser()
c.optionxform = str
try:
    c.read(os.path.join(d, "Keldro.ini"))
except configparser.ParsingError:
    pass  # each grid layout section opens with an empty key
print(sorted(dict(c["frmMain"]).items()))
lines = open(os.path.join(d, "Keldro.log"), encoding="cp1252", newline="").read().split("\r\n")
closed = [l for l in lines if l.endswith(" Application Keldro closed")]
print(len(closed), lines[-2] == closed[-1] if closed else None, lines[-1] == "")
)PY";

constexpr const char* AfterOneClose = "['My preferences #01']\n"
                                      "[('ClientHeight', '600'), ('ClientWidth', '800'), ('readonly', '1'), "
                                      "('sound', '0')]\n"
                                      "1 True True\n";

// Text typed as keys into Control, to whichever window of it takes the
// focus (an editor's inner edit), inside the program's run.
void TypeInto(TWinControl* Control, const char* Text) {
    Control->SetFocus();
    Application->ProcessMessages();
    const HWND Inner = GetFocus();
    for (const char* C = Text; *C; ++C)
        SendMessageA(Inner, WM_CHAR, static_cast<Byte>(*C), 0);
    Application->ProcessMessages();
}

// Waits for the child to end; -1 when it was killed or did not end in time.
int WaitForExit(pid_t Child) {
    int Code = 0;
    if (WaitForChild(Child, Patience, &Code)) return WIFEXITED(Code) ? WEXITSTATUS(Code) : -1;
    ::kill(Child, SIGKILL);
    ::waitpid(Child, nullptr, 0);
    return -1;
}

// The environment of the program: the test's own display, real windows.
std::vector<std::string> ProgramEnvironment(const std::string& Display) {
    std::vector<std::string> Env;
    for (char** E = environ; *E != nullptr; ++E)
        if (std::strncmp(*E, "DISPLAY=", 8) != 0 && std::strncmp(*E, "KELDRO_HEADLESS=", 16) != 0)
            Env.emplace_back(*E);
    Env.push_back("DISPLAY=" + Display);
    return Env;
}

// The X server the tests' programs run on, one for all of them: a server's
// start is a process start and a keyboard map compiled, dearer than most of
// these tests' own work, and each program's windows go with its connection.
TPrivateXServer& SharedServer() {
    static TPrivateXServer Server;
    return Server;
}

// Why the outside reader cannot run, asked of Python once for the program;
// empty when it runs.
const std::string& ReaderMissing() {
    static const std::string Why = [] {
        std::string Out;
        return RunSystemPython("import dbfread", {}, Out) != 0 ? "dbfread: " + Out : std::string();
    }();
    return Why;
}

class ProgramShutdownTest : public ::testing::Test {
protected:
    // A test that kills the server has one of its own.
    explicit ProgramShutdownTest(bool OwnServer = false)
        : Server(OwnServer ? Own.emplace() : SharedServer()) {}
    void SetUp() override {
        if (!Server.Started()) OUTSIDE_TOOL_MISSING() << "Xvfb cannot run";
        if (!ReaderMissing().empty()) OUTSIDE_TOOL_MISSING() << ReaderMissing();
        // Sounds off: the program plays nothing while it is tested.
        std::ofstream(fs::path(Home.OS()) / "Keldro.ini", std::ios::binary) << "[frmMain]\r\nsound=0\r\n";
    }
    std::string WhatTheCloseWrote() {
        std::string Out;
        EXPECT_EQ(0, RunSystemPython(ReadWhatTheCloseWrote, {Home.OS()}, Out)) << Out;
        return Out;
    }
    // Runs Body in a child on the test's display, as the program starts
    // there; the child's exit code is Body's (99 when it throws).
    template <class F> pid_t StartChild(F Body) {
        const std::string DisplayVariable = "DISPLAY=" + Server.Name();
        const pid_t Child = ::fork();
        if (Child != 0) return Child;
        // The child never returns into the test runner.
        int Code = 99;
        try {
            InitHeadlessHid();
            ::putenv(const_cast<char*>(DisplayVariable.c_str()));
            ::unsetenv("KELDRO_HEADLESS");
            TProgramDirectoryScope Scope(Home.Path());
            Code = Body();
        } catch (...) {
            Code = 99;
        }
        ::_exit(Code);
    }
    std::optional<TPrivateXServer> Own;
    TPrivateXServer& Server;
    TCoreTempDir Home;
};

// A signal that arrives while the program starts waits for its loop.
TEST_F(ProgramShutdownTest, ASigtermDuringTheStartClosesOnceTheLoopRuns) {
    const pid_t Child = StartChild([] {
        return RunKeldro([](TfrmMain* Form) {
            Form->btnpreferencesSaveClick(nullptr);
            std::raise(SIGTERM);
        });
    });
    ASSERT_GE(Child, 0);
    EXPECT_EQ(0, WaitForExit(Child));
    EXPECT_EQ(AfterOneClose, WhatTheCloseWrote());
}

// A close asked from outside while an earlier watcher lived, which no loop
// took up (no main form was there to close), goes with that watcher: a run
// of the program made afterwards in the same process (here its child) is not
// closed by it, and runs until it is closed itself.
TEST_F(ProgramShutdownTest, ACloseAskedOfAnEarlierWatcherIsNotTheNextRunsClose) {
    InitApplication();
    {
        TCloseRequests Earlier;
        ASSERT_EQ(0, ::kill(::getpid(), SIGTERM));
        // The signal is taken up by a thread of its own.
        ASSERT_TRUE(PumpUntilDone([] { Application->ProcessMessages(); },
                                  [] { return TCloseRequests::Requested(); }, std::chrono::seconds(60)));
    }
    EXPECT_FALSE(TCloseRequests::Requested());
    constexpr int ClosedBeforeItsLoopRan = 10;
    const pid_t Child = StartChild([] {
        bool ClosedByItself = false;
        const int Code = RunKeldro([&ClosedByItself](TfrmMain* Form) {
            Form->btnpreferencesSaveClick(nullptr);
            // Its own close, once its loop has run: a request left pending
            // would have closed it as soon as the loop started.
            auto* Later = new TTimer(Form);
            Later->SetInterval(20);
            Later->SetOnTimer([&ClosedByItself, Form, Later](TObject*) {
                Later->SetEnabled(false);
                ClosedByItself = true;
                Form->Close();
            });
        });
        return Code == 0 && !ClosedByItself ? ClosedBeforeItsLoopRan : Code;
    });
    ASSERT_GE(Child, 0);
    EXPECT_EQ(0, WaitForExit(Child));
    EXPECT_EQ(AfterOneClose, WhatTheCloseWrote());
}

// A SIGTERM that comes while the start's warning box is up (a damaged
// table; a program folder its user cannot write; nowhere to write at all)
// ends the box as Escape would and closes the program, which writes its log
// (where it can) and ends with status 0, without another box. The move to
// the user's data folder, told in a box nobody read, is left for the next
// start to tell.
TEST_F(ProgramShutdownTest, ASigtermWhileTheStartsWarningIsUpClosesTheProgram) {
    struct TCase {
        const char* What;
        bool Protected;   // the program's folder cannot be written
        bool NowhereElse; // nor the user's data folder
    };
    for (const TCase& C :
         {TCase{"damaged table", false, false}, TCase{"folder that cannot be written", true, false},
          TCase{"nowhere to write", true, true}}) {
        SCOPED_TRACE(C.What);
        if (C.Protected && !TFileRightsDropped::Works()) continue;
        TCoreTempDir Own;
        std::ofstream(fs::path(Own.OS()) / "Keldro.ini", std::ios::binary) << "[frmMain]\r\nsound=0\r\n";
        if (!C.Protected) std::ofstream(fs::path(Own.OS()) / "prefer.dbf", std::ios::binary) << "not a table";
        TCoreTempDir Data;
        const std::string Xdg = "XDG_DATA_HOME=" + Data.OS();
        if (C.Protected) {
            ::chmod((Own.OS() + "/Keldro.ini").c_str(), 0444);
            ::chmod(Own.OS().c_str(), 0555);
        }
        if (C.NowhereElse) ::chmod(Data.OS().c_str(), 0555);
        const std::string DisplayVariable = "DISPLAY=" + Server.Name();
        const pid_t Child = ::fork();
        if (Child == 0) {
            int Code = 99;
            try {
                InitHeadlessHid();
                ::putenv(const_cast<char*>(DisplayVariable.c_str()));
                ::putenv(const_cast<char*>(Xdg.c_str()));
                ::unsetenv("KELDRO_HEADLESS");
                // Held to the permissions (this thread does the window's
                // file work).
                std::optional<TFileRightsDropped> Drop;
                if (C.Protected) Drop.emplace();
                TProgramDirectoryScope Scope(Own.Path());
                int Boxes = 0;
                // The signal arrives, then the box is shown on the display
                // (through the dialog layer, this responder set aside);
                // any later box is counted.
                SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
                    if (R.Kind != dkMessageBox) return false;
                    if (++Boxes > 1) {
                        A.Result = IDOK;
                        return true;
                    }
                    // Kept alive while it runs, and put back after.
                    TDialogResponder Self = SetDialogResponder(nullptr);
                    std::raise(SIGTERM);
                    A.Result = MessageBoxText(R.Text, R.Title, R.Flags);
                    SetDialogResponder(std::move(Self));
                    return true;
                });
                Code = RunKeldro(nullptr);
                if (Code == 0 && Boxes != 1) Code = 80 + Boxes;
            } catch (...) {
                Code = 99;
            }
            ::_exit(Code);
        }
        ASSERT_GE(Child, 0);
        EXPECT_EQ(0, WaitForExit(Child)) << "8x: x boxes instead of 1";
        ::chmod(Own.OS().c_str(), 0755);
        ::chmod(Data.OS().c_str(), 0755);
        if (C.NowhereElse) {
            EXPECT_FALSE(fs::exists(Data.OS() + "/keldro"));
            continue;
        }
        const std::string Folder = C.Protected ? Data.OS() + "/keldro" : Own.OS();
        std::ifstream Log(fs::path(Folder) / "Keldro.log", std::ios::binary);
        const std::string Text(std::istreambuf_iterator<char>(Log), {});
        EXPECT_NE(std::string::npos, Text.find(" Application Keldro closed")) << Folder;
        // Nobody read the box that told the move: the next start tells it.
        if (C.Protected) {
            std::ifstream Note(fs::path(Folder) / "Keldro.untold", std::ios::binary);
            const std::string Untold(std::istreambuf_iterator<char>(Note), {});
            EXPECT_EQ("copied\n", Untold);
        }
    }
}

// A close asked for from outside waits on no box: what it could not save
// (a table file the user cannot write) goes to the terminal, and the
// program ends with status 0.
TEST_F(ProgramShutdownTest, ACloseAskedForFromOutsideWaitsOnNoBox) {
    if (!TFileRightsDropped::Works()) GTEST_SKIP() << "needs root, to drop the rights over files";
    InitHeadlessHid();
    InitApplication();
    {
        TProgramDirectoryScope Scope(Home.Path());
        auto* Form = new TfrmMain(nullptr);
        Form->AfterConstruction();
        Form->Close();
        Form->Free();
    }
    UnplugAllVirtualHidDevices();
    ResetWindowSystem();
    ::chmod((Home.OS() + "/prefer.dbf").c_str(), 0444);
    // 80 + the boxes shown.
    const pid_t Child = StartChild([] {
        TFileRightsDropped Drop;
        int Boxes = 0;
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkMessageBox) return false;
            ++Boxes;
            A.Result = IDOK;
            return true;
        });
        const int Code = RunKeldro([](TfrmMain* Form) {
            Form->btnpreferencesSaveClick(nullptr);
            std::raise(SIGTERM);
        });
        return Code != 0 ? Code : Boxes == 0 ? 0 : 80 + Boxes;
    });
    ASSERT_GE(Child, 0);
    EXPECT_EQ(0, WaitForExit(Child)) << "8x: x boxes shown";
    std::ifstream Log(fs::path(Home.OS()) / "Keldro.log", std::ios::binary);
    const std::string Text(std::istreambuf_iterator<char>(Log), {});
    EXPECT_NE(std::string::npos, Text.find("Table prefer.dbf not saved")) << Text;
}

// The pattern editor open over the archive, a note of its Details page
// typed and not yet posted, when SIGTERM comes: the close ends the editor
// and writes the note with its record, as the main window's boxes keep
// theirs.
TEST_F(ProgramShutdownTest, ANoteBeingTypedInThePatternEditorIsWrittenOnSigterm) {
    // 90: the note did not show in its box; 91: the editor never opened.
    const pid_t Child = StartChild([] {
        bool Typed = false, Opened = false;
        const int Code = RunKeldro([&](TfrmMain* Form) {
            TDataSet* Archive = Form->GetTables()->tbPm;
            Archive->Append();
            Archive->FieldByName("NAME")->SetAsString("Beach");
            Archive->Post();
            auto* Open = new TTimer(Form);
            Open->SetInterval(10);
            Open->SetOnTimer([Form, Open](TObject*) {
                Open->SetEnabled(false);
                Form->btnEditPatternAClick(nullptr);
            });
            auto* Type = new TTimer(Form);
            Type->SetInterval(10);
            Type->SetOnTimer([&, Type](TObject*) {
                TfrmPattern* Editor = ModalPatternEditor();
                if (Editor == nullptr) return;
                Type->SetEnabled(false);
                Opened = true;
                Editor->btnShowDetails->Click();
                Application->ProcessMessages();
                auto* Box = dynamic_cast<TcxDBTextEdit*>(Editor->FindComponent("edLocation"));
                if (Box == nullptr) return;
                TypeInto(Box, "Dry sand");
                Typed = Box->GetText() == "Dry sand";
                // Left open for the close the signal asks.
                std::raise(SIGTERM);
            });
        });
        if (Code != 0) return Code;
        return !Opened ? 91 : !Typed ? 90 : 0;
    });
    ASSERT_GE(Child, 0);
    EXPECT_EQ(0, WaitForExit(Child));
    std::string Out;
    EXPECT_EQ(0, RunSystemPython(R"PY(
import sys, os, dbfread
t = dbfread.DBF(os.path.join(sys.argv[1], "patterns.dbf"), load=True)
print([(r["NAME"], r["LOCATION"]) for r in t.records])
)PY",
                                 {Home.OS()}, Out))
        << Out;
    EXPECT_EQ("[('Beach', 'Dry sand')]\n", Out);
}

// The preferences list's Description memo dropped down, text typed into
// it, when SIGTERM comes: the close puts the memo away and frees its editor
// with nothing left pointing at what went with it, and the program ends
// with status 0, the typed text written with its record (a memo closed
// neither by OK nor by Cancel keeps what was typed).
TEST_F(ProgramShutdownTest, ADescriptionMemoShownAtSigtermIsPutAwayAndWhatWasTypedWritten) {
    // 90: the typing did not show in the memo; 91: the memo never showed.
    const pid_t Child = StartChild([] {
        bool Typed = false, Shown = false;
        const int Code = RunKeldro([&](TfrmMain* Form) {
            Form->btnpreferencesSaveClick(nullptr);
            Form->pcMain->SetActivePage(Form->tsPreferences);
            TcxGridDBTableView* View = Form->PreferencesCopies->GetView();
            auto* Props = static_cast<TcxBlobEditProperties*>(View->GetColumn(2)->GetProperties());
            Props->OnPopup = [&](TObject* Sender) {
                auto* Blob = dynamic_cast<TcxCustomBlobEdit*>(Sender);
                auto* Memo = Blob ? dynamic_cast<TcxPopupMemo*>(Blob->GetPopupEditor()) : nullptr;
                if (Memo == nullptr) return;
                Shown = true;
                TypeInto(Memo, "Dry");
                Typed = Memo->GetText().substr(0, 3) == "Dry";
                // Left shown for the close the signal asks.
                std::raise(SIGTERM);
            };
            auto* Open = new TTimer(Form);
            Open->SetInterval(10);
            Open->SetOnTimer([Open, View](TObject*) {
                Open->SetEnabled(false);
                View->GetSite()->SetFocus();
                TcxGridTableController* C = View->GetController();
                C->SetFocusedItem(View->GetColumn(2));
                C->GetEditingController()->OpenEditor(nullptr);
            });
        });
        if (Code != 0) return Code;
        return !Shown ? 91 : !Typed ? 90 : 0;
    });
    ASSERT_GE(Child, 0);
    EXPECT_EQ(0, WaitForExit(Child));
    std::string Out;
    EXPECT_EQ(0, RunSystemPython(R"PY(
import sys, os, dbfread
t = dbfread.DBF(os.path.join(sys.argv[1], "prefer.dbf"), load=True)
print([(r["ID"], (r["DESCRIPT"] or "").rstrip()) for r in t.records])
)PY",
                                 {Home.OS()}, Out))
        << Out;
    EXPECT_EQ("[('My preferences #01', 'Dry')]\n", Out);
}

// A run ended by its window's close leaves nothing pending behind it: a
// second run in the same process runs its loop until its own close, as the
// first did.
TEST_F(ProgramShutdownTest, ASecondRunInTheSameProcessRunsItsLoopAsTheFirst) {
    // 90 + the run whose loop ended before its window was closed.
    const pid_t Child = StartChild([] {
        for (int Run = 0; Run < 2; ++Run) {
            bool ClosedByItsTimer = false;
            const int Code = RunKeldro([&](TfrmMain* Form) {
                auto* Later = new TTimer(Form);
                Later->SetInterval(20);
                Later->SetOnTimer([&, Form, Later](TObject*) {
                    Later->SetEnabled(false);
                    ClosedByItsTimer = true;
                    Form->Close();
                });
            });
            if (Code != 0) return Code;
            if (!ClosedByItsTimer) return 90 + Run;
        }
        return 0;
    });
    ASSERT_GE(Child, 0);
    EXPECT_EQ(0, WaitForExit(Child)) << "90: the first run's loop ended early, 91: the second's";
}

// How the program is ended from outside.
enum class TEnding { Sigterm, Sigint, Sighup, TwoSigterms, ServerKilled };

std::string EndingName(const ::testing::TestParamInfo<TEnding>& Info) {
    switch (Info.param) {
    case TEnding::Sigterm:
        return "Sigterm";
    case TEnding::Sigint:
        return "Sigint";
    case TEnding::Sighup:
        return "Sighup";
    case TEnding::TwoSigterms:
        return "TwoSigterms";
    case TEnding::ServerKilled:
        return "ServerKilled";
    }
    return "Unknown";
}

void EndFromOutside(pid_t Child, TEnding Ending, TPrivateXServer& Server) {
    switch (Ending) {
    case TEnding::Sigterm:
        ::kill(Child, SIGTERM);
        break;
    case TEnding::Sigint:
        ::kill(Child, SIGINT);
        break;
    case TEnding::Sighup:
        ::kill(Child, SIGHUP);
        break;
    case TEnding::TwoSigterms:
        // The second arrives while the first is taken up or its close runs.
        ::kill(Child, SIGTERM);
        ::kill(Child, SIGTERM);
        break;
    case TEnding::ServerKilled:
        Server.Kill();
        break;
    }
}

// Exit codes of the child below besides the program's own status.
constexpr int RunRaised = 99;
constexpr int DeviceKeptAtClose = 98;
constexpr int ClosedTwice = 97;
constexpr int DialogLeftOpen = 96;

// The program's own code in a process of its own, with the simulated
// detector plugged: the run claims it, saves a named copy through the
// window's handler, and is ended from outside while its loop runs.
class ProgramRunEndedFromOutsideTest : public ProgramShutdownTest,
                                       public ::testing::WithParamInterface<TEnding> {
protected:
    ProgramRunEndedFromOutsideTest() : ProgramShutdownTest(GetParam() == TEnding::ServerKilled) {}
    // Forks the run; returns once it is ready to be ended (the detector
    // claimed and, WithDialog, a file dialog of the window open), or -1.
    pid_t StartRun(TEnding Ending, bool WithDialog) {
        int Ready[2];
        if (::pipe(Ready) != 0) return -1;
        const std::string DisplayVariable = "DISPLAY=" + Server.Name();
        const pid_t Child = ::fork();
        if (Child == 0) {
            ::close(Ready[0]);
            ::_exit(Run(DisplayVariable, Ending, WithDialog, Ready[1]));
        }
        ::close(Ready[1]);
        pollfd Wait{Ready[0], POLLIN, 0};
        char Byte = 0;
        const bool Started =
            Child > 0 &&
            ::poll(&Wait, 1, static_cast<int>(std::chrono::milliseconds(Patience).count())) == 1 &&
            ::read(Ready[0], &Byte, 1) == 1;
        ::close(Ready[0]);
        if (Child > 0 && !Started) {
            ::kill(Child, SIGKILL);
            ::waitpid(Child, nullptr, 0);
            return -1;
        }
        return Child;
    }

private:
    // The child's whole life; never returns into the test runner.
    int Run(const std::string& DisplayVariable, TEnding Ending, bool WithDialog, int ReadyFd) {
        int Code = RunRaised;
        try {
            InitHeadlessHid();
            TDetectorEmulator Detector;
            Detector.Plug();
            ::putenv(const_cast<char*>(DisplayVariable.c_str()));
            ::unsetenv("KELDRO_HEADLESS");
            TProgramDirectoryScope Scope(Home.Path());
            int Closes = 0;
            bool ReleasedAtClose = false;
            bool DialogOpen = false;
            bool DialogOpenAtClose = false;
            Code = RunKeldro([&](TfrmMain* Form) {
                Form->btnpreferencesSaveClick(nullptr);
                const TCloseEvent Close = Form->OnClose;
                Form->OnClose = [&, Form, Close](TObject* Sender, TCloseAction& Action) {
                    ++Closes;
                    DialogOpenAtClose = DialogOpen;
                    // A signal while the close runs changes nothing.
                    if (Ending == TEnding::TwoSigterms) std::raise(SIGTERM);
                    Close(Sender, Action);
                    ReleasedAtClose = Form->GetLink()->GetClaimedDevice() == nullptr &&
                                      Detector.GetDevice().GetOpenHandleCount() == 0;
                };
                const auto TellReady = [ReadyFd] {
                    const char Byte = 1;
                    (void)!::write(ReadyFd, &Byte, 1);
                };
                auto* Claimed = new TTimer(Form);
                Claimed->SetInterval(20);
                Claimed->SetOnTimer([&, Form, Claimed, TellReady](TObject*) {
                    if (Form->GetLink()->GetClaimedDevice() == nullptr) return;
                    Claimed->SetEnabled(false);
                    if (!WithDialog) {
                        TellReady();
                        return;
                    }
                    // Ready once the dialog runs: it is the second form.
                    auto* Shown = new TTimer(Form);
                    Shown->SetInterval(20);
                    Shown->SetOnTimer([Shown, TellReady](TObject*) {
                        if (Screen->GetFormCount() < 2) return;
                        Shown->SetEnabled(false);
                        TellReady();
                    });
                    DialogOpen = true;
                    Form->btnUniversalSettingsExportClick(nullptr);
                    DialogOpen = false;
                });
            });
            if (Code == 0 && Closes != 1) Code = ClosedTwice;
            if (Code == 0 && !ReleasedAtClose) Code = DeviceKeptAtClose;
            if (Code == 0 && DialogOpenAtClose) Code = DialogLeftOpen;
        } catch (...) {
        }
        return Code;
    }
};

TEST_P(ProgramRunEndedFromOutsideTest, TheCopySavedInThisRunIsWrittenAndTheDetectorReleased) {
    const pid_t Child = StartRun(GetParam(), false);
    ASSERT_GT(Child, 0) << "the program never claimed the detector";
    EndFromOutside(Child, GetParam(), Server);
    EXPECT_EQ(0, WaitForExit(Child));
    EXPECT_EQ(AfterOneClose, WhatTheCloseWrote());
}

TEST_P(ProgramRunEndedFromOutsideTest, AFileDialogOpenAtTheTimeEndsAsEscapeEndsItBeforeTheClose) {
    const pid_t Child = StartRun(GetParam(), true);
    ASSERT_GT(Child, 0) << "the program's dialog never opened";
    EndFromOutside(Child, GetParam(), Server);
    EXPECT_EQ(0, WaitForExit(Child));
    EXPECT_EQ(AfterOneClose, WhatTheCloseWrote());
    // Cancelled: nothing was exported.
    for (const fs::directory_entry& E : fs::directory_iterator(Home.OS()))
        EXPECT_NE(".glb", E.path().extension()) << E.path();
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramRunEndedFromOutsideTest,
                         ::testing::Values(TEnding::Sigterm, TEnding::Sigint, TEnding::Sighup,
                                           TEnding::TwoSigterms, TEnding::ServerKilled),
                         EndingName);

class ProgramEndedFromOutsideTest : public ProgramShutdownTest,
                                    public ::testing::WithParamInterface<TEnding> {
protected:
    ProgramEndedFromOutsideTest() : ProgramShutdownTest(GetParam() == TEnding::ServerKilled) {}
    void SetUp() override {
        ProgramShutdownTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // A named copy made by an earlier run, through the window's handler.
        InitHeadlessHid();
        InitApplication();
        {
            TProgramDirectoryScope Scope(Home.Path());
            auto* Form = new TfrmMain(nullptr);
            Form->AfterConstruction();
            Form->btnpreferencesSaveClick(nullptr);
            Form->Close();
            Form->Free();
        }
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
        // What the run under test writes must be its own.
        fs::remove(fs::path(Home.OS()) / "Keldro.log");
        std::ofstream(fs::path(Home.OS()) / "Keldro.ini", std::ios::binary | std::ios::trunc)
            << "[frmMain]\r\nsound=0\r\n";
        Program = fs::path(Home.OS()) / "keldro";
        std::error_code Linked;
        fs::create_hard_link(KELDRO_PROGRAM, Program, Linked);
        if (Linked) fs::copy_file(KELDRO_PROGRAM, Program);
    }
    // Starts the program and returns once its main window is on the
    // display (its signal handling is in place by then).
    pid_t StartAndWaitForTheWindow() {
        Display* D = XOpenDisplay(Server.Name().c_str());
        if (D == nullptr) return -1;
        XSelectInput(D, DefaultRootWindow(D), SubstructureNotifyMask);
        XSync(D, False);
        const std::vector<std::string> Env = ProgramEnvironment(Server.Name());
        std::vector<char*> Envp;
        for (const std::string& E : Env)
            Envp.push_back(const_cast<char*>(E.c_str()));
        Envp.push_back(nullptr);
        const std::string Path = Program.string();
        char* const Argv[] = {const_cast<char*>(Path.c_str()), nullptr};
        const pid_t Child = ::fork();
        if (Child == 0) {
            const int Null = ::open("/dev/null", O_WRONLY);
            if (Null >= 0) ::dup2(Null, 1);
            ::execve(Path.c_str(), Argv, Envp.data());
            ::_exit(127);
        }
        bool Mapped = false;
        const auto Deadline = Clock::now() + Patience;
        // The child's end wakes the wait as the display's events do.
        const int Ended = Child > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, Child, 0)) : -1;
        while (Child > 0 && !Mapped && Clock::now() < Deadline && ::waitpid(Child, nullptr, WNOHANG) == 0) {
            if (!XPending(D)) {
                pollfd P[2] = {{ConnectionNumber(D), POLLIN, 0}, {Ended, POLLIN, 0}};
                ::poll(P, 2, Ended >= 0 ? 1000 : 100);
                continue;
            }
            XEvent E;
            XNextEvent(D, &E);
            Mapped = E.type == MapNotify && !E.xmap.override_redirect;
        }
        if (Ended >= 0) ::close(Ended);
        // Closed before the server may be killed: a broken connection
        // would end the test itself.
        XCloseDisplay(D);
        if (Child > 0 && !Mapped) {
            ::kill(Child, SIGKILL);
            ::waitpid(Child, nullptr, 0);
            return -1;
        }
        return Child;
    }
    fs::path Program;
};

TEST_P(ProgramEndedFromOutsideTest, TheCloseRunsOnceAndTheProgramEndsWithStatusZero) {
    const pid_t Child = StartAndWaitForTheWindow();
    ASSERT_GT(Child, 0) << "the program's window never appeared";
    EndFromOutside(Child, GetParam(), Server);
    EXPECT_EQ(0, WaitForExit(Child));
    EXPECT_EQ(AfterOneClose, WhatTheCloseWrote());
    for (const char* Name : {"uniset.dbf", "modes.dbf", "patterns.dbf", "backup.dbf", "backup.dbt"})
        EXPECT_TRUE(fs::exists(fs::path(Home.OS()) / Name)) << Name;
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndedFromOutsideTest,
                         ::testing::Values(TEnding::Sigterm, TEnding::Sigint, TEnding::Sighup,
                                           TEnding::TwoSigterms, TEnding::ServerKilled),
                         EndingName);

} // namespace

namespace {

// The roads on which the close has something to tell the user.
enum class TToldRoad {
    RefusedDate,   // a date that is none, left in the backup list's Date cell
    RefusedLetter, // Cyrillic typed into a table of code page 850
    DamagedDisk,   // the disk fails every sync: nothing reaches it for sure
    FullDisk,      // no room for the backup table's header
    FullInTheMemo, // room for the backup table, not for all of its memos
    ReplacedTable, // another program's file put in the preference table's place
    NoSettings,    // a folder in the place of "Keldro.ini"
    NoLog,         // a folder in the place of "Keldro.log"
};

struct TToldCase {
    const char* Name;
    TToldRoad Road;
    // How the close comes; nullopt: the user closes the window.
    std::optional<TEnding> Ending;
};

const TToldCase ToldCases[] = {
    {"RefusedDateSigterm", TToldRoad::RefusedDate, TEnding::Sigterm},
    {"RefusedDateSigint", TToldRoad::RefusedDate, TEnding::Sigint},
    {"RefusedDateSighup", TToldRoad::RefusedDate, TEnding::Sighup},
    {"RefusedDateServerKilled", TToldRoad::RefusedDate, TEnding::ServerKilled},
    {"RefusedDateByTheUser", TToldRoad::RefusedDate, std::nullopt},
    {"RefusedLetterSigterm", TToldRoad::RefusedLetter, TEnding::Sigterm},
    {"RefusedLetterByTheUser", TToldRoad::RefusedLetter, std::nullopt},
    {"DamagedDiskSigterm", TToldRoad::DamagedDisk, TEnding::Sigterm},
    {"DamagedDiskByTheUser", TToldRoad::DamagedDisk, std::nullopt},
    {"FullDiskSigterm", TToldRoad::FullDisk, TEnding::Sigterm},
    {"FullDiskByTheUser", TToldRoad::FullDisk, std::nullopt},
    {"FullInTheMemoSigterm", TToldRoad::FullInTheMemo, TEnding::Sigterm},
    {"FullInTheMemoByTheUser", TToldRoad::FullInTheMemo, std::nullopt},
    {"ReplacedTableSigterm", TToldRoad::ReplacedTable, TEnding::Sigterm},
    {"ReplacedTableByTheUser", TToldRoad::ReplacedTable, std::nullopt},
    {"NoSettingsSigterm", TToldRoad::NoSettings, TEnding::Sigterm},
    {"NoSettingsByTheUser", TToldRoad::NoSettings, std::nullopt},
    {"NoLogSigterm", TToldRoad::NoLog, TEnding::Sigterm},
    {"NoLogByTheUser", TToldRoad::NoLog, std::nullopt},
};

// The folder of the program's files, named in three scripts: what the
// terminal shows of it must read as it is named.
const char* const ForeignFolder = "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B "
                                  "\xE2\x98\x83 \xE5\x86\x99\xE7\x9C\x9F"; // "Документы ☃ 写真"

// "Привет" in code page 1251.
const char* const PrivetIn1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
// And in UTF-8, as the terminal shows it.
const char* const PrivetInUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";

// Every sync of a file fails as on a disk that cannot write its blocks.
bool FailEverySync() {
    sock_filter Filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
    };
    sock_fprog Program{static_cast<unsigned short>(std::size(Filter)), Filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) == 0;
}

void PumpTheWindow() {
    for (int I = 0; I < 5; ++I)
        Application->ProcessMessages();
}

// Types Text into the backup page's box Box, as the keyboard delivers it.
bool TypeIntoBox(TfrmMain* Form, const char* Box, const char* Text) {
    auto* Edit = dynamic_cast<TcxDBTextEdit*>(Form->FindComponent(Box));
    if (Edit == nullptr) return false;
    Edit->SetFocus();
    PumpTheWindow();
    const HWND Inner = Edit->GetInnerEdit()->GetControl()->GetHandle();
    for (const char* C = Text; *C; ++C)
        SendMessageA(Inner, WM_CHAR, static_cast<Byte>(*C), 0);
    PumpTheWindow();
    return Edit->GetText() == Text;
}

// Types Text into the backup list's cell of Column, its editor opened.
bool TypeIntoCell(TfrmMain* Form, Integer Column, const std::string& Text) {
    TcxGridTableController* C = Form->viewBackup->GetController();
    C->SetFocusedItem(Form->viewBackup->GetColumn(Column));
    C->GetEditingController()->OpenEditor(nullptr);
    PumpTheWindow();
    if (!C->IsEditing() || C->GetEditingController()->GetEdit() == nullptr) return false;
    TcxCustomEdit* Edit = C->GetEditingController()->GetEdit();
    Edit->SelectAll();
    const HWND Inner = GetFocus();
    for (const char Ch : Text)
        SendMessageA(Inner, WM_CHAR, static_cast<Byte>(Ch), 0);
    PumpTheWindow();
    AnsiString Shown;
    Edit->GetDisplayText(Shown);
    return C->IsEditing() && Shown == Text;
}

// Leaves the road's value being typed in the backup record, after other
// values typed into it: a country ("Österreich") in its box and a name
// ("Anna Berg") in the list's Name cell, then a date that is none in its
// Date cell; or a country ("Peru") and then Cyrillic in the User Name box.
bool LeaveValueBeingTyped(TfrmMain* Form, TToldRoad Road) {
    TDataSet* B = Form->GetTables()->tbBm;
    if (Road == TToldRoad::RefusedDate) {
        if (!TypeIntoBox(Form, "edQUserCountry", "\xD6sterreich")) return false;
        Form->BackupCopies->GetGrid()->SetFocus();
        PumpTheWindow();
        if (!TypeIntoCell(Form, 1, "Anna Berg")) return false;
        if (!TypeIntoCell(Form, 0, "31/31/2026")) return false;
        return B->GetState() == dsEdit && B->FieldByName("NAME")->GetAsString() == "Anna Berg";
    }
    return TypeIntoBox(Form, "edQUserCountry", "Peru") && TypeIntoBox(Form, "edQUserName", PrivetIn1251) &&
           B->GetState() == dsEdit;
}

// Empty for a file that is not there, or not a file.
std::string FileText(const fs::path& Path) {
    if (!fs::is_regular_file(Path)) return {};
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// The records of the program's preference table on disk, as a reader of
// its own finds them.
std::string PreferencesOnDisk(const fs::path& Folder) {
    std::string Out;
    EXPECT_EQ(0, RunSystemPython(R"PY(
import sys, os, dbfread
print([r["ID"] for r in dbfread.DBF(os.path.join(sys.argv[1], "prefer.dbf"), load=True).records])
)PY",
                                 {Folder.string()}, Out))
        << Out;
    return Out;
}

// The first backup's name, country and user name on disk, as a reader of
// its own finds them.
std::string BackupUserOnDisk(const fs::path& Folder) {
    std::string Out;
    EXPECT_EQ(0, RunSystemPython(R"PY(
import sys, os, dbfread
t = dbfread.DBF(os.path.join(sys.argv[1], "backup.dbf"), load=True)
r = t.records[0] if t.records else {}
print(repr((r.get("NAME"), r.get("USERCNTRY"), r.get("USERNAME"))))
)PY",
                                 {Folder.string()}, Out))
        << Out;
    return Out;
}

// The backups on disk and, when there are any, the patterns the first one
// holds whole, as a reader of its own finds them.
std::string BackupsOnDisk(const fs::path& Folder) {
    std::string Out;
    EXPECT_EQ(0, RunSystemPython(R"PY(
import sys, os, dbfread
t = dbfread.DBF(os.path.join(sys.argv[1], "backup.dbf"), load=True)
names = ["PATTERNCM"] + ["PATTERNMM%d" % k for k in range(1, 5)] + ["PATTERNMY%d" % k for k in range(1, 7)] + ["PATTERNSF", "PATTERNQM"]
whole = [n for n in names if t.records and (t.records[0][n] or b"").count(b"0") + (t.records[0][n] or b"").count(b"1") >= 1750]
print(len(t.records), *([len(whole)] if t.records else []))
)PY",
                                 {Folder.string()}, Out))
        << Out;
    return Out;
}

class ProgramCloseTellsTest : public ProgramShutdownTest, public ::testing::WithParamInterface<TToldCase> {
protected:
    ProgramCloseTellsTest() : ProgramShutdownTest(GetParam().Ending == TEnding::ServerKilled) {}
    void SetUp() override {
        ProgramShutdownTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Folder = fs::path(Home.OS()) / ForeignFolder;
        fs::create_directory(Folder);
        std::ofstream(Folder / "Keldro.ini", std::ios::binary) << "[frmMain]\r\nsound=0\r\n";
        // Tables of an earlier run (code page 850, the fixed locale's),
        // holding one named copy.
        InitHeadlessHid();
        InitApplication();
        {
            TProgramDirectoryScope Scope(PathFromOS(Folder.string()));
            auto* Form = new TfrmMain(nullptr);
            Form->AfterConstruction();
            Form->btnpreferencesSaveClick(nullptr);
            Form->Close();
            Form->Free();
        }
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
        fs::remove(Folder / "Keldro.log");
    }

    // The run under test in a child of its own; returns its exit status
    // (-1: killed or not ended in time). Its standard error goes to
    // "stderr.txt" beside the folder, what it showed in boxes to "boxes.txt".
    int RunAndClose(const TToldCase& C) {
        int Ready[2];
        if (::pipe(Ready) != 0) return -1;
        const std::string DisplayVariable = "DISPLAY=" + Server.Name();
        const std::string Errors = Home.OS() + "/stderr.txt", Boxes = Home.OS() + "/boxes.txt";
        const pid_t Child = ::fork();
        if (Child == 0) {
            ::close(Ready[0]);
            int Code = 99;
            try {
                const int Fd = ::open(Errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(Fd, 2);
                Code = Run(C, DisplayVariable, Ready[1], Boxes);
            } catch (...) {
            }
            ::_exit(Code);
        }
        ::close(Ready[1]);
        if (Child < 0) return -1;
        if (C.Ending) {
            pollfd Wait{Ready[0], POLLIN, 0};
            char Byte = 0;
            const bool Started =
                ::poll(&Wait, 1, static_cast<int>(std::chrono::milliseconds(Patience).count())) == 1 &&
                ::read(Ready[0], &Byte, 1) == 1;
            if (Started) EndFromOutside(Child, *C.Ending, Server);
        }
        ::close(Ready[0]);
        return WaitForExit(Child);
    }

    // The child's run: 0 once it has ended as it should, else a code.
    int Run(const TToldCase& C, const std::string& DisplayVariable, int ReadyFd,
            const std::string& BoxesFile) {
        InitHeadlessHid();
        ::putenv(const_cast<char*>(DisplayVariable.c_str()));
        ::unsetenv("KELDRO_HEADLESS");
        if (C.Road == TToldRoad::RefusedLetter) ::setenv("LANG", "ru_RU.UTF-8", 1);
        TProgramDirectoryScope Scope(PathFromOS(Folder.string()));
        const std::string Table = (Folder / "prefer.dbf").string();
        ino_t Before = 0;
        std::ofstream Told(BoxesFile, std::ios::binary);
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkMessageBox) return false;
            struct stat St {};
            const bool Written = ::stat(Table.c_str(), &St) == 0 && St.st_ino != Before;
            Told << (Written ? "written" : "not written") << "\n" << ShownUtf8(R.Text) << "\n<end>\n";
            Told.flush();
            A.Result = IDOK;
            return true;
        });
        bool Typed = true;
        const int Code = RunKeldro([&](TfrmMain* Form) {
            Form->Show();
            Form->TabButtonClick(Form->JvTransparentButton5);
            PumpTheWindow();
            // A second named copy, and a backup with its memos.
            Form->btnpreferencesSaveClick(nullptr);
            Form->btnBSaveAsNew->Click();
            PumpTheWindow();
            switch (C.Road) {
            case TToldRoad::RefusedDate:
                Typed = LeaveValueBeingTyped(Form, C.Road);
                break;
            case TToldRoad::RefusedLetter: {
                Typed = LeaveValueBeingTyped(Form, C.Road);
                // And another program's file in the preference table's
                // place: both are told, in one box.
                const fs::path Other = fs::path(Home.OS()) / "prefer.dbf";
                std::ofstream(Other, std::ios::binary) << std::string(100, 'A');
                fs::rename(Other, Folder / "prefer.dbf");
                break;
            }
            case TToldRoad::DamagedDisk:
                Typed = FailEverySync();
                break;
            case TToldRoad::ReplacedTable: {
                const fs::path Other = fs::path(Home.OS()) / "prefer.dbf";
                std::ofstream(Other, std::ios::binary) << std::string(100, 'A');
                fs::rename(Other, Folder / "prefer.dbf");
                break;
            }
            case TToldRoad::NoSettings:
                fs::remove(Folder / "Keldro.ini");
                Typed = fs::create_directory(Folder / "Keldro.ini");
                break;
            case TToldRoad::NoLog:
                Typed = fs::create_directory(Folder / "Keldro.log");
                break;
            case TToldRoad::FullDisk:
            case TToldRoad::FullInTheMemo: {
                // Writes past the limit fail (the signal that would end the
                // program instead is ignored): a file of 2.5 KB holds the
                // other tables, the log and the settings' switches, not the
                // backup table's header of 2.7 KB; one of 16 KB holds that
                // header, not the memos of the backup's 13 patterns.
                ::signal(SIGXFSZ, SIG_IGN);
                const rlim_t Room = C.Road == TToldRoad::FullDisk ? 2560 : 16 * 1024;
                const rlimit Limit{Room, Room};
                Typed = ::setrlimit(RLIMIT_FSIZE, &Limit) == 0;
                break;
            }
            }
            // The file the close replaces, as the road leaves it.
            struct stat St {};
            if (::stat(Table.c_str(), &St) == 0) Before = St.st_ino;
            if (C.Ending) {
                const char Byte = 1;
                (void)!::write(ReadyFd, &Byte, 1);
                return;
            }
            // The window's close box, once the loop runs.
            auto* Later = new TTimer(Form);
            Later->SetInterval(20);
            Later->SetOnTimer([Form, Later](TObject*) {
                Later->SetEnabled(false);
                SendMessageA(Form->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            });
        });
        if (!Typed) return 90;
        return Code;
    }

    fs::path Folder;
};

// What the road's close tells, as the terminal shows it.
std::vector<std::string> Said(TToldRoad Road) {
    switch (Road) {
    case TToldRoad::RefusedDate:
        return {"Keldro could not keep a value that was still being typed; the rest of its record and of its "
                "table is saved as usual",
                "backup.dbf: \"31/31/2026\" cannot be kept in \"Date\": Invalid Date"};
    case TToldRoad::RefusedLetter:
        return {"Keldro could not keep a value that was still being typed; the rest of its record and of its "
                "table is saved as usual",
                std::string("backup.dbf: \"") + PrivetInUtf8 + "\" cannot be kept in \"User Name\"",
                "The table \"prefer.dbf\" was replaced by another program while Keldro ran.",
                "That table is kept unchanged as \"prefer.other.dbf\""};
    case TToldRoad::DamagedDisk:
        return {"Keldro could not save everything in ", std::string("/") + ForeignFolder + ":\n",
                "prefer.dbf (Cannot write", "Input/output error"};
    case TToldRoad::FullDisk:
        // The settings, with the lists' layouts, are larger than the room.
        return {"Keldro could not save everything in ", std::string("/") + ForeignFolder + ":\n",
                "backup.dbf (the disk is full)", "Keldro.ini (the disk is full)"};
    case TToldRoad::FullInTheMemo:
        return {"Keldro could not save everything in ", std::string("/") + ForeignFolder + ":\n",
                "backup.dbf (the disk is full)"};
    case TToldRoad::ReplacedTable:
        return {"Keldro's tables in ", std::string("/") + ForeignFolder + ":\n",
                "The table \"prefer.dbf\" was replaced by another program while Keldro ran.",
                "That table is kept unchanged as \"prefer.other.dbf\" and \"prefer.other.dbt\""};
    case TToldRoad::NoSettings:
        return {"Keldro could not save everything in ", std::string("/") + ForeignFolder + ":\n",
                "Keldro.ini (Unable to write to "};
    case TToldRoad::NoLog:
        return {"Keldro could not save everything in ", std::string("/") + ForeignFolder + ":\n",
                "Keldro.log ("};
    }
    return {};
}

// A close asked for from outside waits on no box, whatever it has to tell:
// the tables are written, what it would tell goes to the log and to the
// standard error (readable there, the folder's name too), and the program
// ends with status 0. A close the user asks for tells the same in a box,
// once the tables are written.
TEST_P(ProgramCloseTellsTest, TheTablesAreWrittenAndWhatIsToldWaitsOnNoBoxFromOutside) {
    const TToldCase& C = GetParam();
    EXPECT_EQ(0, RunAndClose(C)) << "90: the road could not be laid";
    const std::string Boxes = FileText(fs::path(Home.OS()) / "boxes.txt");
    const std::string Errors = FileText(fs::path(Home.OS()) / "stderr.txt");
    const std::string Log = FileText(Folder / "Keldro.log");
    const bool DiskFailed = C.Road == TToldRoad::DamagedDisk || C.Road == TToldRoad::FullDisk ||
                            C.Road == TToldRoad::FullInTheMemo;
    // What could be written was: the preferences hold both copies.
    if (C.Road != TToldRoad::DamagedDisk)
        EXPECT_EQ("['My preferences #01', 'My preferences #02']\n", PreferencesOnDisk(Folder));
    else
        EXPECT_EQ("['My preferences #01']\n", PreferencesOnDisk(Folder));
    // What could not be written is kept whole as it was: no backup, or the
    // backup of this run whole.
    EXPECT_EQ(DiskFailed ? "0\n" : "1 13\n", BackupsOnDisk(Folder));
    // A value refused costs that value alone: what else was typed into its
    // record is written with it.
    if (C.Road == TToldRoad::RefusedDate) {
        EXPECT_EQ("('Anna Berg', '\xC3\x96sterreich', '')\n", BackupUserOnDisk(Folder));
    } else if (C.Road == TToldRoad::RefusedLetter) {
        EXPECT_NE(std::string::npos, BackupUserOnDisk(Folder).find(", 'Peru', '')"))
            << BackupUserOnDisk(Folder);
    }
    // A log that cannot be written (nor synced) is told in its place.
    const bool Logged = C.Road != TToldRoad::NoLog && C.Road != TToldRoad::DamagedDisk;
    if (Logged) {
        EXPECT_NE(std::string::npos, Log.find(" Application Keldro closed")) << Log;
    }
    const std::vector<std::string> Parts = Said(C.Road);
    if (C.Ending) {
        EXPECT_TRUE(Boxes.empty()) << Boxes;
        for (const std::string& Part : Parts)
            EXPECT_NE(std::string::npos, Errors.find(Part)) << Part << "\n" << Errors;
        EXPECT_EQ(std::string::npos, Errors.find("D094")) << Errors;
    } else {
        // One box, after the tables were written.
        EXPECT_NE(std::string::npos, Boxes.find("<end>")) << "no box";
        EXPECT_EQ(Boxes.find("<end>"), Boxes.rfind("<end>")) << Boxes;
        // The preference table is written on every road the disk takes it.
        if (C.Road != TToldRoad::DamagedDisk) {
            EXPECT_EQ(0u, Boxes.find("written\n")) << Boxes;
        }
        for (const std::string& Part : Parts)
            EXPECT_NE(std::string::npos, Boxes.find(Part)) << Part << "\n" << Boxes;
    }
    // The log holds it either way, in the log's code page: the parts of
    // letters outside it are not looked for there.
    for (const std::string& Part : Parts) {
        if (Logged && std::all_of(Part.begin(), Part.end(), [](char Ch) { return Ch > 0; })) {
            EXPECT_NE(std::string::npos, Log.find(Part)) << Part << "\n" << Log;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ProgramCloseTellsTest, ::testing::ValuesIn(ToldCases),
                         [](const ::testing::TestParamInfo<TToldCase>& I) {
                             return std::string(I.param.Name);
                         });

} // namespace

namespace {

// The whole detector being downloaded when the session ends, the detector
// mute: the close waits neither for the download's parts to run out nor on
// a box; what was not read is told on the terminal and in the log, and the
// tables are written.
TEST_F(ProgramShutdownTest, ADownloadRunningWhenTheSessionEndsStopsAndIsToldWithoutABox) {
    // Parts of the whole detector's download: the preferences, the universal
    // settings, five modes and twelve patterns.
    constexpr std::size_t Parts = 19;
    int Ready[2];
    ASSERT_EQ(0, ::pipe(Ready));
    const std::string Errors = Home.OS() + "/stderr.txt", Boxes = Home.OS() + "/boxes.txt",
                      Asked = Home.OS() + "/asked.txt";
    const pid_t Child = StartChild([&] {
        ::close(Ready[0]);
        ::dup2(::open(Errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        std::ofstream Told(Boxes, std::ios::binary);
        SetDialogResponder([&Told](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkMessageBox) return false;
            Told << ShownUtf8(R.Text) << "\n<end>\n";
            Told.flush();
            A.Result = IDOK;
            return true;
        });
        TDetectorEmulator Detector;
        Detector.Plug();
        std::size_t Requests = 0;
        const int Code = RunKeldro([&](TfrmMain* Form) {
            Form->btnpreferencesSaveClick(nullptr);
            auto* Claimed = new TTimer(Form);
            Claimed->SetInterval(20);
            Claimed->SetOnTimer([&, Form, Claimed](TObject*) {
                if (Form->GetLink()->GetClaimedDevice() == nullptr) return;
                Claimed->SetEnabled(false);
                Detector.HoldReplies(true);
                const std::size_t Before = Detector.GetRequests().size();
                // Ready once the download waits for its first reply.
                auto* Waiting = new TTimer(Form);
                Waiting->SetInterval(20);
                Waiting->SetOnTimer([&, Form, Waiting, Before](TObject*) {
                    if (!Form->GetBatches()->IsRunning() || Detector.GetRequests().size() == Before) return;
                    Waiting->SetEnabled(false);
                    const char Byte = 1;
                    (void)!::write(Ready[1], &Byte, 1);
                });
                Form->btnBDownloadClick(nullptr);
                Requests = Detector.GetRequests().size() - Before;
            });
        });
        std::ofstream(Asked) << Requests;
        return Code;
    });
    ::close(Ready[1]);
    ASSERT_GT(Child, 0);
    pollfd Wait{Ready[0], POLLIN, 0};
    char Byte = 0;
    const bool Started =
        ::poll(&Wait, 1, static_cast<int>(std::chrono::milliseconds(Patience).count())) == 1 &&
        ::read(Ready[0], &Byte, 1) == 1;
    ::close(Ready[0]);
    if (Started) ::kill(Child, SIGTERM);
    EXPECT_TRUE(Started) << "the download never began";
    EXPECT_EQ(0, WaitForExit(Child));
    // The download stopped at the request: not every part was asked for.
    std::size_t Requests = Parts;
    std::ifstream(Asked) >> Requests;
    EXPECT_LT(Requests, Parts);
    EXPECT_EQ("", FileText(fs::path(Boxes)));
    const std::string Told = "Keldro was asked to close during the download: it was only partly read.";
    const std::string Unread = "Not read (unchanged): preferences";
    const std::string Errs = FileText(fs::path(Errors));
    EXPECT_NE(std::string::npos, Errs.find(Told)) << Errs;
    EXPECT_NE(std::string::npos, Errs.find(Unread)) << Errs;
    const std::string Log = FileText(fs::path(Home.OS()) / "Keldro.log");
    EXPECT_NE(std::string::npos, Log.find(" WARNING: " + Told)) << Log;
    EXPECT_NE(std::string::npos, Log.find(Unread)) << Log;
    EXPECT_EQ(AfterOneClose, WhatTheCloseWrote());
}

} // namespace
