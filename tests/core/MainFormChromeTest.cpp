// The main window's chrome: its components against the design's table, the
// hit test, the page buttons, the frame buttons, the start page, the grid
// views' layouts in "Keldro.ini" and the layout of every page at the
// smallest and the default size.
#include "CoreTestSupport.h"
#include "MainFormPagesSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvLabel.h"
#include "controls/JvTransparentButton.h"
#include "core/EventLog.h"
#include "core/MainForm.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "platform/os/Sound.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridComponentMeta.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridLevel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

// Creates the main window over a temporary program directory and checks what it shows, how it
// answers clicks and messages, and what it reads from and writes to its ini file. The fixture's
// Start builds the window in steps, so a test can write the ini file or add components before
// OnCreate runs. The tests then drive it through its controls or Perform and read the outcome from
// the window, the recorded sounds or the files. A test that starts a second window frees the first
// and clears Form, because TearDown frees whatever Form still points to.
void ResetWindowSystem();

namespace {

namespace fs = std::filesystem;

class MainFormChromeTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitHeadlessHid();
        InitApplication();
        // The fixture keeps its own reference to the sink, so the tests can read the number of
        // sounds the window has played.
        Sounds = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sounds);
    }
    void TearDown() override {
        // The window goes first, while the devices and the window system it uses still exist. Form
        // is null when a test never started a window or has already freed it.
        if (Form != nullptr) Form->Free();
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
    }
    // The window as the entry creates it; Before runs between its loading
    // and its OnCreate.
    void Start(const std::function<void()>& Before = {}) {
        // Form is set before Before is called because the callbacks reach the new window through
        // this member. A C++ constructor does not run AfterConstruction by itself, so leaving out
        // the call below would leave OnCreate unrun.
        Form = new TfrmMain(nullptr);
        if (Before) Before();
        Form->AfterConstruction();
    }
    // Reads in binary so that line ends arrive as they are on disk. A file that does not exist
    // gives an empty string.
    std::string IniText() const {
        std::ifstream In(fs::path(Dir.OS()) / "Keldro.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    }

    // Dir must be declared before Scope, which is built from its path. Members are destroyed in
    // reverse, so the scope ends before the directory object goes.
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    std::shared_ptr<TRecordingSoundSink> Sounds;
    TfrmMain* Form = nullptr;
};

// The three colour bytes are equal, so the value is the same grey in RGB and in BGR order.
constexpr TColor ActiveButton = 0x808080;

// The chrome as the design has it.
constexpr TExpectedComponent Chrome[] = {
    {.Name = "pcMain", .Class = "TcxPageControl", .Parent = "frmMain"},
    {.Name = "JvTransparentButton5", .Class = "TJvTransparentButton", .Parent = "frmMain", .Tag = 1,
     .Caption = " Backup && Restore ", .Color = clBlack},
    {.Name = "JvTransparentButton1", .Class = "TJvTransparentButton", .Parent = "frmMain", .Tag = 2,
     .Caption = " Preferences && Universal Settings ", .Color = clBlack},
    {.Name = "JvTransparentButton2", .Class = "TJvTransparentButton", .Parent = "frmMain", .Tag = 3,
     .Caption = " Modes ", .Color = clBlack},
    {.Name = "JvTransparentButton3", .Class = "TJvTransparentButton", .Parent = "frmMain", .Tag = 4,
     .Caption = " Patterns ", .Color = clBlack},
    {.Name = "JvTransparentButton4", .Class = "TJvTransparentButton", .Parent = "frmMain", .Tag = 5,
     .Caption = " Archive ", .Color = clBlack},
    {.Name = "JvTransparentButton8", .Class = "TJvTransparentButton", .Parent = "frmMain", .Tag = 6,
     .Caption = " About ", .Color = clBlack},
    {.Name = "btnMin", .Class = "TJvTransparentButton", .Parent = "frmMain", .Hint = "Minimize"},
    {.Name = "btnMax", .Class = "TJvTransparentButton", .Parent = "frmMain", .Hint = "Maximize"},
    {.Name = "btnExit", .Class = "TJvTransparentButton", .Parent = "frmMain", .Hint = "Exit"},
    {.Name = "btnSound", .Class = "TJvTransparentButton", .Parent = "frmMain", .Hint = "Sound OFF"},
    {.Name = "cbReadOnly", .Class = "TcxCheckBox", .Parent = "frmMain"},
    {.Name = "log", .Class = "TRichEdit", .Parent = "tsHidden"},
    {.Name = "StringGrid1", .Class = "TStringGrid", .Parent = "tsHidden"},
    {.Name = "StringGrid2", .Class = "TStringGrid", .Parent = "tsHidden"},
    // The transfer buttons of the patterns and backup pages.
    {.Name = "btnPDownload", .Class = "TJvImgBtn", .Caption = "Download", .Page = "tsPatterns"},
    {.Name = "btnPUpload", .Class = "TJvImgBtn", .Caption = "Upload", .Page = "tsPatterns"},
    {.Name = "btnPDownloadAll", .Class = "TJvImgBtn", .Caption = "Download All", .Page = "tsPatterns"},
    {.Name = "btnPUploadAll", .Class = "TJvImgBtn", .Caption = "Upload All", .Page = "tsPatterns"},
    {.Name = "btnBDownload", .Class = "TJvImgBtn", .Caption = "Download", .Page = "tsBackup"},
    {.Name = "btnBUpload", .Class = "TJvImgBtn", .Caption = "Upload", .Page = "tsBackup"},
};

TEST_F(MainFormChromeTest, ComponentsAsTheDesignHasThem) {
    Start();
    ExpectComponents(Form, Chrome);
    // The pages in their order, the start page shown, the hidden one
    // disabled, no tabs.
    const char* Pages[] = {"tsBackup", "tsPreferences", "tsModes",  "tsPatterns",
                           "tsArchive", "tsAbout",      "tsStart", "tsHidden"};
    // Asserted, not expected: with fewer pages the loop below would ask for pages that do not
    // exist.
    ASSERT_EQ(8, Form->pcMain->GetPageCount());
    for (Integer I = 0; I < 8; ++I)
        EXPECT_EQ(AnsiString(Pages[I]), Form->pcMain->GetPage(I)->GetName()) << I;
    // A doubled ampersand is the VCL's escape for a literal one; a single one would underline the
    // next letter as an accelerator.
    EXPECT_EQ("Backup && Restore", Form->tsBackup->GetCaption());
    EXPECT_EQ("Preferences && Universal Settings", Form->tsPreferences->GetCaption());
    EXPECT_TRUE(Form->pcMain->GetHideTabs());
    EXPECT_EQ(Form->tsStart, Form->pcMain->GetActivePage());
    EXPECT_FALSE(Form->tsHidden->GetEnabled());
    // Border-less and black.
    EXPECT_EQ(bsNone, Form->GetBorderStyle());
    EXPECT_TRUE(Form->GetBorderIcons().Empty());
    EXPECT_EQ(clBlack, Form->GetColor());
    EXPECT_EQ("Keldro", Form->GetCaption());
    // Every transfer button is disabled until a detector is connected.
    for (TControl* B : Form->TransferButtons(true, true))
        EXPECT_FALSE(B->GetEnabled()) << B->GetName();
}

// Compares a button's glyph with the bitmap resource Name, pixel by pixel.
void ExpectGlyph(TJvTransparentButton* Button, const char* Name) {
    SCOPED_TRACE(Name);
    // VCL objects are released through Free, so the pointer carries its own deleter; it also runs
    // when an assertion below returns early.
    auto Expected = std::unique_ptr<TBitmap, void (*)(TBitmap*)>(new TBitmap(), [](TBitmap* B) { B->Free(); });
    // Checked before loading, so a wrong resource name fails here by name. An ASSERT leaves only
    // this helper; the calling test goes on.
    ASSERT_NE(nullptr, FindResource(HInstance, Name, RT_BITMAP));
    Expected->LoadFromResourceName(HInstance, Name);
    TBitmap* Glyph = Button->GetGlyph();
    // Equal sizes are a precondition of the pixel loop, which takes its bounds from Glyph and
    // reads both bitmaps at the same points.
    ASSERT_EQ(Expected->GetWidth(), Glyph->GetWidth());
    ASSERT_EQ(Expected->GetHeight(), Glyph->GetHeight());
    for (Integer Y = 0; Y < Glyph->GetHeight(); ++Y)
        for (Integer X = 0; X < Glyph->GetWidth(); ++X)
            ASSERT_EQ(Expected->GetCanvas()->GetPixel(X, Y), Glyph->GetCanvas()->GetPixel(X, Y)) << X << "," << Y;
}

TEST_F(MainFormChromeTest, FrameButtonsShowTheirGlyphs) {
    Start();
    ExpectGlyph(Form->btnMin, "minimize");
    ExpectGlyph(Form->btnMax, "maximize");
    ExpectGlyph(Form->btnExit, "exit");
    // The glyphs differ, so the comparisons above tell them apart.
    ExpectGlyph(Form->btnSound, "sound_on");
}

// The hit test over the window's own background, at points given from the
// window's edges.
struct THitCase {
    const char* What;
    // Zero counts from the left or top, so -1 is the last pixel: in a window 800 wide, -1 means x
    // = 799 and -4 means x = 796.
    Integer FromLeft, FromTop; // negative: from the right or bottom edge
    LRESULT Expected;
};

// The cases pin down the width of the sizing border from both sides. Offsets 0 to 4 from the left
// or top still size and 5 is already caption; from the right or bottom -4 still sizes and -5 is
// caption. So the border is five pixels wide at the near edges and four at the far ones.
TEST_F(MainFormChromeTest, HitTestMovesAndSizesTheWindowFromItsEdges) {
    Start();
    Form->Show();
    const THitCase Cases[] = {
        {"top left corner", 3, 2, HTTOPLEFT},
        {"right edge", -4, 100, HTRIGHT},
        {"5 from the top left", 5, 5, HTCAPTION},
        {"5 from the top", 400, 5, HTCAPTION},
        {"5 from the right", -5, 300, HTCAPTION},
        {"5 from the bottom", 600, -5, HTCAPTION},
        {"5 from the left", 5, 300, HTCAPTION},
        {"left edge", 0, 300, HTLEFT},
        {"bottom left corner", 4, -4, HTBOTTOMLEFT},
        {"top right corner", -1, 0, HTTOPRIGHT},
        {"bottom right corner", -2, -3, HTBOTTOMRIGHT},
        {"top edge", 400, 4, HTTOP},
        {"bottom edge", 400, -1, HTBOTTOM},
        {"background", 400, 300, HTCAPTION},
    };
    // Over a button drawn on the window the click is the button's.
    const TPoint Button{Form->JvTransparentButton2->GetLeft() + 5, Form->JvTransparentButton2->GetTop() + 5};
    RECT R{};
    // The message carries screen coordinates, so the window's corner is added to the points below.
    // Client offsets can be added directly because a window without a border has its client area
    // start at that corner.
    GetWindowRect(Form->GetHandle(), &R);
    const Integer W = Form->GetClientWidth(), H = Form->GetClientHeight();
    for (const THitCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // Example with W = 800: FromLeft 5 stays 5, while -5 becomes 795.
        const Integer X = C.FromLeft >= 0 ? C.FromLeft : W + C.FromLeft;
        const Integer Y = C.FromTop >= 0 ? C.FromTop : H + C.FromTop;
        // The message packs both coordinates into 16 bits each; the casts keep the low word, which
        // also carries a negative screen position.
        const LRESULT Hit = Form->Perform(WM_NCHITTEST, 0,
                                          MAKELPARAM(static_cast<WORD>(R.left + X), static_cast<WORD>(R.top + Y)));
        EXPECT_EQ(C.Expected, Hit);
    }
    EXPECT_EQ(HTCLIENT, Form->Perform(WM_NCHITTEST, 0,
                                      MAKELPARAM(static_cast<WORD>(R.left + Button.X), static_cast<WORD>(R.top + Button.Y))));
}

TEST_F(MainFormChromeTest, TheUserCannotSizeTheWindowBelowItsMinimum) {
    Start();
    Form->Show();
    // Zeroed first, so the sizes read below can only come from the window's handling of the
    // message.
    MINMAXINFO MM{};
    Form->Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&MM));
    EXPECT_EQ(784, MM.ptMinTrackSize.x);
    EXPECT_EQ(616, MM.ptMinTrackSize.y);
    // The stored size is restored as it was stored, the default too.
    EXPECT_EQ(800, Form->GetClientWidth());
    // 600 is below the minimum height of 616 checked above: the limit binds the user's dragging
    // and is not applied to a size that is restored.
    EXPECT_EQ(600, Form->GetClientHeight());
}

TEST_F(MainFormChromeTest, OpensCentredOnTheScreenAtItsStoredSize) {
    // Must come before Start, which reads the size. The stream is a temporary, so the file is
    // flushed and closed at the end of this statement. 900 by 640 differs from the default 800 by
    // 600, so a default cannot pass for the stored size.
    std::ofstream(fs::path(Dir.OS()) / "Keldro.ini", std::ios::binary) << "[frmMain]\r\nClientWidth=900\r\n"
                                                                          "ClientHeight=640\r\n";
    Start();
    Form->Show();
    EXPECT_EQ(poScreenCenter, Form->GetPosition());
    EXPECT_EQ(900, Form->GetClientWidth());
    EXPECT_EQ(640, Form->GetClientHeight());
    // On a screen 1920 wide, for example, a window 900 wide has its left edge at (1920 - 900) / 2
    // = 510. An odd remainder is dropped by the integer division.
    EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - Form->GetWidth()) / 2, Form->GetLeft());
    EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - Form->GetHeight()) / 2, Form->GetTop());
}

TEST_F(MainFormChromeTest, MinimiseClicksAndMinimises) {
    Start();
    Form->Show();
    Form->SetSoundOn(true);
    // The count is taken only once earlier sounds are done; one still under way would be counted
    // as the click's.
    WaitForSoundIdle();
    const std::size_t Before = Sounds->GetCount();
    Form->btnMin->Click();
    WaitForSoundIdle();
    EXPECT_EQ(Before + 1, Sounds->GetCount()) << "the click";
    EXPECT_EQ(wsMinimized, Form->GetWindowState());
}

TEST_F(MainFormChromeTest, PageButtonsSwitchPagesAndMarkTheActiveOne) {
    Start();
    Form->SetSoundOn(true);
    // In the order of their tags, 1 to 6, which is also the order of the pages they open.
    TJvTransparentButton* Buttons[] = {Form->JvTransparentButton5, Form->JvTransparentButton1,
                                       Form->JvTransparentButton2, Form->JvTransparentButton3,
                                       Form->JvTransparentButton4, Form->JvTransparentButton8};
    for (TJvTransparentButton* Clicked : Buttons) {
        SCOPED_TRACE(Clicked->GetName());
        // Any value but 0 would do: it makes the reset by the page switch visible below.
        Form->GetPatterns().SelectedPatternSlot = 7;
        WaitForSoundIdle();
        const std::size_t Before = Sounds->GetCount();
        Clicked->Click();
        // Tags count from 1 and pages from 0: the button with tag 1 opens page 0, tsBackup, and
        // the one with tag 6 opens page 5, tsAbout. The start page and the hidden page, 6 and 7,
        // have no button here.
        EXPECT_EQ(Clicked->GetTag() - 1, Form->pcMain->GetActivePageIndex());
        EXPECT_EQ(0, Form->GetPatterns().SelectedPatternSlot);
        // From the second round on this also shows that the button marked before has gone back to
        // black.
        for (TJvTransparentButton* B : Buttons)
            EXPECT_EQ(B == Clicked ? ActiveButton : clBlack, B->GetColor()) << B->GetName();
        WaitForSoundIdle();
        EXPECT_EQ(Before + 1, Sounds->GetCount()) << "the click";
    }
    // " Modes " selects the third page.
    Form->JvTransparentButton2->Click();
    // The loop compares indexes only; this ties tag 3, and so index 2, to the page object itself.
    EXPECT_EQ(Form->tsModes, Form->pcMain->GetActivePage());
}

// The hint names what the next click will do, so it reads "Restore" while the window is maximised.
// The second click must bring back state, hint and glyph together.
TEST_F(MainFormChromeTest, MaximiseAndRestoreSwapGlyphAndHint) {
    Start();
    Form->Show();
    Form->btnMax->Click();
    EXPECT_EQ(wsMaximized, Form->GetWindowState());
    EXPECT_EQ("Restore", Form->btnMax->GetHint());
    ExpectGlyph(Form->btnMax, "restore");
    Form->btnMax->Click();
    EXPECT_EQ(wsNormal, Form->GetWindowState());
    EXPECT_EQ("Maximize", Form->btnMax->GetHint());
    ExpectGlyph(Form->btnMax, "maximize");
}

TEST_F(MainFormChromeTest, ExitClosesTheWindowAfterTheClick) {
    Start();
    Form->Show();
    Form->SetSoundOn(true);
    WaitForSoundIdle();
    const std::size_t Before = Sounds->GetCount();
    // Lines count from 0, so the number of lines before the click is also the index of the first
    // line written after it.
    const Integer LinesBefore = Form->GetEventLog()->GetCount();
    Form->btnExit->Click();
    WaitForSoundIdle();
    EXPECT_EQ(Before + 1, Sounds->GetCount()) << "the click";
    // Closing hides the window but does not free it, which is why its event log can still be read
    // below and TearDown still has a window to free.
    EXPECT_FALSE(Form->GetVisible());
    // The close ran: its log line and the files it writes.
    ASSERT_EQ(LinesBefore + 1, Form->GetEventLog()->GetCount());
    EXPECT_NE(AnsiString::npos, Form->GetEventLog()->GetLine(LinesBefore).find("Application Keldro closed"));
    EXPECT_TRUE(fs::exists(fs::path(Dir.OS()) / "Keldro.log"));
}

TEST_F(MainFormChromeTest, PagesLieInsideTheirParentsAndApartAtTheSmallestAndTheDefaultSize) {
    Start();
    Form->Show();
    // The sizes are applied to one window in turn, so the controls are moved by their anchors from
    // one size to the next: the second step widens the window and lowers its height, the third
    // enlarges both.
    for (const auto& [W, H] : {std::pair{784, 616}, std::pair{800, 600}, std::pair{1280, 900}}) {
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        Form->SetClientWidth(W);
        Form->SetClientHeight(H);
        for (const std::string& Fault : LayoutFaults(Form))
            ADD_FAILURE() << Fault;
    }
}

// A grid table view of the window with one column over the preference
// copies, made before the window's OnCreate as a page's views are.
TcxGridDBTableView* AddView(TfrmMain* Form, const char* Name) {
    auto* Grid = cxCreateGridComponent<TcxGrid>(Form);
    // The names matter beyond the test: the layout sections in the ini file are built from the
    // form's, the view's and the column's names.
    Grid->SetName(AnsiString("grid") + Name);
    // The hidden page keeps the extra grid out of the pages a user sees.
    Grid->SetParent(Form->tsHidden);
    auto* Level = new TcxGridLevel(Form);
    Grid->GetRootLevel()->AddChild(Level);
    auto* View = cxCreateGridComponent<TcxGridDBTableView>(Form);
    View->SetName(Name);
    Level->SetGridView(View);
    auto* Column = static_cast<TcxGridDBColumn*>(View->CreateColumn());
    Column->SetName(AnsiString(Name) + "Name");
    Column->GetDataBinding()->SetFieldName("ID");
    // The width a restored layout has to replace; the test stores 177, so the two cannot be
    // confused.
    Column->SetWidth(120);
    View->GetDataController()->SetDataSource(Form->GetTables()->dsT0a);
    return View;
}

// Prints the names of the test view's sections with their Width, read by a parser independent of
// the program. Interpolation is off so that a percent sign stays plain text, and optionxform keeps
// the case of the keys, without which "Width" would not be found.
constexpr const char* ReadLayoutSections = R"PY(
import sys, configparser
c = configparser.ConfigParser(interpolation=None)
c.optionxform = str
# Every layout section opens with an entry whose key and value are empty
# ("="), which configparser reports once it has read everything else; any
# other fault fails.
try:
    with open(sys.argv[1], encoding="cp1252") as f:
        c.read_file(f)
except configparser.ParsingError as e:
    # The lines come as their reprs.
    bad = [line for _, line in e.errors if line not in (repr("=\n"), repr("="))]
    assert not bad, bad
for s in sorted(c.sections()):
    if s.startswith("frmMain.viewTest"):
        print(s, dict(c[s]).get("Width", ""))
)PY";

TEST_F(MainFormChromeTest, GridLayoutsAreStoredAtCloseAndRestoredAtStart) {
    TcxGridDBTableView* View = nullptr;
    Start([&] { View = AddView(Form, "viewTest"); });
    // Changed after the start, so the new width can reach the file only through the saving at
    // close.
    View->GetColumn(0)->SetWidth(177);
    Form->Close();
    Form->Free();
    // Cleared so that TearDown does not free the window a second time should an assertion end the
    // test before the next Start.
    Form = nullptr;
    std::string Out;
    ASSERT_EQ(0, RunSystemPython(ReadLayoutSections, {Dir.OS() + "/Keldro.ini"}, Out)) << Out << IniText();
    // The column's section comes first because "/" sorts before ":". The view's section has no
    // Width, so print leaves the space before an empty string, hence the blank at the end of that
    // line.
    EXPECT_EQ("frmMain.viewTest/viewTestName: TcxGridDBColumn 177\nfrmMain.viewTest: TcxGridDBTableView \n", Out);

    // The first View went with its window; the callback points it at the new one, whose column
    // begins at 120 again. A width of 177 can therefore only come from the file.
    Start([&] { View = AddView(Form, "viewTest"); });
    EXPECT_EQ(177, View->GetColumn(0)->GetWidth());
}

TEST_F(MainFormChromeTest, ADamagedLayoutSectionDoesNotStopTheStart) {
    TcxGridDBTableView* View = nullptr;
    Start([&] { View = AddView(Form, "viewTest"); });
    Form->Close();
    Form->Free();
    Form = nullptr;
    // Every value of the view's sections made unreadable.
    std::string Ini = IniText();
    std::string Damaged;
    bool InView = false;
    // Walks the text line by line; At is moved on at the end of the body. A last line without a
    // newline gets End = size, so At becomes size + 1 and the loop ends.
    for (std::size_t At = 0; At < Ini.size();) {
        std::size_t End = Ini.find('\n', At);
        if (End == std::string::npos) End = Ini.size();
        std::string Line = Ini.substr(At, End - At);
        // A header decides for all lines up to the next one. The search matches the view's own
        // section and its column's, as both names contain the view's.
        if (!Line.empty() && Line[0] == '[') InView = Line.find("frmMain.viewTest") != std::string::npos;
        // The view has a single column, so 99 is a well-formed number that lies out of range,
        // unlike the plain garbage below.
        if (InView && Line.rfind("Index=", 0) == 0)
            Line = "Index=99";
        else if (InView && Line.rfind("Filter=", 0) == 0)
            Line = "Filter=Hex:FF";
        else if (InView && Line.find('=') != std::string::npos)
            Line = Line.substr(0, Line.find('=') + 1) + "\x01{[garbage";
        Damaged += Line + "\n";
        At = End + 1;
    }
    // Equal texts would mean nothing was damaged, and the second start would prove nothing.
    ASSERT_NE(Ini, Damaged);
    std::ofstream(fs::path(Dir.OS()) / "Keldro.ini", std::ios::binary) << Damaged;

    Start([&] { View = AddView(Form, "viewTest"); });
    // The start went on to its end: the tables are loaded, the start page
    // is shown.
    EXPECT_TRUE(Form->GetMirrorLoaded(4));
    EXPECT_EQ(Form->tsStart, Form->pcMain->GetActivePage());
    // The column that AddView made is still there and still the only one, despite the stored index
    // of 99.
    EXPECT_EQ(1, View->GetColumnCount());
}

} // namespace

// The start page greets at its top right in large bold letters, the labels
// otherwise as a new label is.
TEST_F(MainFormChromeTest, TheStartPageGreetsAtItsTopRight) {
    // The captions and the look are checked without showing the window, as they are set once Start
    // returns.
    Start();
    struct Case {
        const char* Name;
        const char* Caption;
    };
    const Case Cases[] = {{"JvLabel1", "Welcome to Keldro v1.08"}, {"JvLabel2", "BETA"}};
    for (const Case& C : Cases) {
        // The cast gives null both for a missing component and for one of another class, so the
        // assertion covers the two before L is used.
        auto* L = dynamic_cast<TJvLabel*>(Form->FindComponent(C.Name));
        ASSERT_NE(nullptr, L) << C.Name;
        EXPECT_EQ(C.Caption, L->GetCaption()) << C.Name;
        // A negative height measures the characters without the leading above them: 24 pixels at
        // 96 dots per inch are 24 * 72 / 96 = 18 points.
        EXPECT_EQ(-24, L->GetFont()->GetHeight()) << C.Name;
        EXPECT_EQ("MS Sans Serif", L->GetFont()->GetName()) << C.Name;
        EXPECT_TRUE(L->GetFont()->GetStyle() == TFontStyles{fsBold}) << C.Name;
        // The set needs its own parentheses: braces do not shield a comma from the preprocessor,
        // which would split the macro's argument there. Anchored right but not left, a label keeps
        // its distance from the right edge when its parent is widened.
        EXPECT_TRUE(L->GetAnchors() == (TAnchors{akTop, akRight})) << C.Name;
        EXPECT_FALSE(L->GetHotTrack()) << C.Name;
        EXPECT_EQ(0, L->GetAngle()) << C.Name;
        EXPECT_EQ(clNone, L->GetFrameColor()) << C.Name;
        EXPECT_EQ(0, L->GetShadowSize()) << C.Name;
        EXPECT_TRUE(L->GetAutoSize()) << C.Name;
        EXPECT_EQ(taLeftJustify, L->GetAlignment()) << C.Name;
        EXPECT_EQ(0, L->GetMargin()) << C.Name;
        EXPECT_FALSE(L->GetWordWrap()) << C.Name;
    }
}
