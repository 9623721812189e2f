// The pattern editor on a real display (run under xvfb-run) with the
// display's own input through XTest: opened from a slot, a range dragged
// across its grid and "Reject" pressed reject the range's cells, which show
// in the selected reject colour inside the red outline; "Accept Changes and
// Close Editor" writes them into the slot.
#include "CoreTestSupport.h"
#include "OutsideTool.h"
#include "PatternEditorSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/MainForm.h"
#include "core/NamedCopies.h"
#include "core/PageLayout.h"
#include "core/PatternEditor.h"
#include "core/PatternSlots.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/Field.h"
#include "platform/os/VirtualHid.h"
#include "platform/vcl/Dialogs.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxLabel.h"
#include "ui/foundation/cxPageControl.h"
// Xlib last: its macros would clash with the framework's names.
#include "MainFormX11Support.h"

#include <gtest/gtest.h>

namespace {

class PatternEditorX11Test : public TMainFormX11Test {
protected:
    // A point of Control in Window's client coordinates.
    static TPoint At(TWinControl* Window, TControl* Control, int X, int Y) {
        return Window->ScreenToClient(Control->ClientToScreen(TPoint{X, Y}));
    }
    static TPoint CellMiddle(TfrmPattern* E, int Col, int Row) {
        const TRect R = E->gridPattern->CellRect(Col, Row);
        return At(E, E->gridPattern, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }
    static TPoint Centre(TWinControl* Window, TControl* Control) {
        return At(Window, Control, Control->GetWidth() / 2, Control->GetHeight() / 2);
    }
    // The displayed colour of a point of the editor's grid, as 0xRRGGBB.
    static bool PixelOf(TfrmPattern* E, int X, int Y, std::uint32_t& Pixel) {
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        if (!ReadWindowPixels(E->GetHandle(), Pixels, W, H)) return false;
        const TPoint P = At(E, E->gridPattern, X, Y);
        if (P.X < 0 || P.Y < 0 || P.X >= W || P.Y >= H) return false;
        Pixel = Pixels[static_cast<std::size_t>(P.Y) * W + P.X] & 0xFFFFFF;
        return true;
    }

    // The displayed pixels of the strip at the left of a check box, where
    // its mark is drawn (short of the caption), as 0xRRGGBB row by row.
    static bool MarkOf(TfrmPattern* E, TControl* Box, std::vector<std::uint32_t>& Mark) {
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        if (!ReadWindowPixels(E->GetHandle(), Pixels, W, H)) return false;
        Mark.clear();
        for (int Y = 0; Y < Box->GetHeight(); ++Y)
            for (int X = 0; X < 12; ++X) {
                const TPoint P = At(E, Box, X, Y);
                if (P.X < 0 || P.Y < 0 || P.X >= W || P.Y >= H) return false;
                Mark.push_back(Pixels[static_cast<std::size_t>(P.Y) * W + P.X] & 0xFFFFFF);
            }
        return true;
    }
    // Starts the program's window, silent.
    void Start() { ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS())); }

    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
};

// Every message box the program shows while it lives, answered with OK.
class TMessagesSeen {
public:
    TMessagesSeen() {
        FPrevious = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkMessageBox) return false;
            Texts.push_back(R.Text);
            A = TDialogAnswer(IDOK);
            return true;
        });
    }
    ~TMessagesSeen() { SetDialogResponder(FPrevious); }
    TMessagesSeen(const TMessagesSeen&) = delete;
    TMessagesSeen& operator=(const TMessagesSeen&) = delete;
    std::vector<AnsiString> Texts;

private:
    TDialogResponder FPrevious;
};

// A new archive record has none of its targets set: each box shows empty,
// as a box set to false does, and the first click sets it and ticks it.
TEST_F(PatternEditorX11Test, AnEmptyTargetShowsUncheckedAndOneClickTicksIt) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
    Form->GetCopies()->SavePatternAs(1);
    TDataSet* Archive = Form->GetTables()->tbPm;
    ASSERT_EQ(1, Archive->GetRecordCount());
    ASSERT_TRUE(Archive->FieldByName("CLADCOINS")->GetIsNull());
    // Beside it, one target set to false and one to true.
    Archive->Edit();
    Archive->FieldByName("AGCOINS")->SetAsBoolean(false);
    Archive->FieldByName("AUCOINS")->SetAsBoolean(true);
    Archive->Post();

    bool Ran = false;
    WhenPatternEditorRuns(Form, [&](TfrmPattern* E) {
        Ran = true;
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(E->GetHandle()); }));
        const HWND W = E->GetHandle();
        const TPoint Details = Centre(E, E->btnShowDetails);
        ASSERT_TRUE(ClickOnDisplay(W, Details.X, Details.Y, 1));
        auto* EmptyBox = PageComponent<TcxDBCheckBox>(E, "cbCladCoins");
        auto* FalseBox = PageComponent<TcxDBCheckBox>(E, "cbSilverCoins");
        auto* TrueBox = PageComponent<TcxDBCheckBox>(E, "cbGoldCoins");
        ASSERT_TRUE(Pump([&] { return EmptyBox->HandleAllocated() && IsOnDisplay(EmptyBox->GetHandle()); }));

        std::vector<std::uint32_t> EmptyMark, FalseMark, TrueMark;
        EXPECT_TRUE(Pump([&] {
            return MarkOf(E, EmptyBox, EmptyMark) && MarkOf(E, FalseBox, FalseMark) &&
                   MarkOf(E, TrueBox, TrueMark) && EmptyMark == FalseMark && FalseMark != TrueMark;
        })) << "the empty field shows as unchecked";

        const TPoint Mark = At(E, EmptyBox, 7, EmptyBox->GetHeight() / 2);
        ASSERT_TRUE(ClickOnDisplay(W, Mark.X, Mark.Y, 1));
        ASSERT_TRUE(Pump([&] { return !Archive->FieldByName("CLADCOINS")->GetIsNull(); }));
        EXPECT_TRUE(Archive->FieldByName("CLADCOINS")->GetAsBoolean());
        // Away from the box, so that it shows its plain look.
        ASSERT_TRUE(PointerOnDisplay(W, 2, 2));
        EXPECT_TRUE(Pump([&] {
            return MarkOf(E, EmptyBox, EmptyMark) && MarkOf(E, FalseBox, FalseMark) && EmptyMark != FalseMark;
        })) << "one click ticks it";
        EXPECT_FALSE(Archive->FieldByName("AGCOINS")->GetAsBoolean());
    });
    Form->btnEditPatternAClick(nullptr);
    ASSERT_TRUE(Ran);
}

TEST_F(PatternEditorX11Test, ARangeDraggedAndRejectedReachesTheSlot) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
    Form->GetPatterns().SelectedPatternSlot = 3;

    bool Ran = false;
    WhenPatternEditorRuns(Form, [&](TfrmPattern* E) {
        Ran = true;
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(E->GetHandle()); }));
        const HWND W = E->GetHandle();
        const TPoint From = CellMiddle(E, 3, 4), To = CellMiddle(E, 5, 6);
        ASSERT_TRUE(PressOnDisplay(W, From.X, From.Y));
        for (int K = 0; K < 20; ++K) { // the press arrives
            PumpTestMessages();
            GetWinBackend()->Pump(10);
        }
        ASSERT_TRUE(PointerOnDisplay(W, (From.X + To.X) / 2, (From.Y + To.Y) / 2));
        ASSERT_TRUE(PointerOnDisplay(W, To.X, To.Y));
        ASSERT_TRUE(ReleaseOnDisplay(W, To.X, To.Y));
        ASSERT_TRUE(Pump([&] { return E->gridPattern->GetSelection() == TGridRect{3, 4, 5, 6}; }));
        EXPECT_EQ("06-05", E->lblPos->GetText());

        const TPoint Reject = Centre(E, E->btnReject);
        ASSERT_TRUE(ClickOnDisplay(W, Reject.X, Reject.Y, 1));
        ASSERT_TRUE(Pump([&] { return E->EditorPattern.Get(5, 6) == 1; }));
        EXPECT_EQ("Rejected area: 0.51%", E->lblDiscrim->GetText());
        // Shown in the selected reject colour, the outline along the edge.
        const TRect Middle = E->gridPattern->CellRect(4, 5), Left = E->gridPattern->CellRect(3, 5);
        std::uint32_t Pixel = 0;
        EXPECT_TRUE(Pump([&] { return PixelOf(E, Middle.Left + 6, Middle.Top + 6, Pixel) && Pixel == 0x5B9CE3; }))
            << std::hex << Pixel;
        EXPECT_TRUE(Pump([&] { return PixelOf(E, Left.Left, Left.Top + 6, Pixel) && Pixel == 0xFF0000; }))
            << std::hex << Pixel;

        const TPoint Accept = Centre(E, E->btnAcceptAndClose);
        ASSERT_TRUE(ClickOnDisplay(W, Accept.X, Accept.Y, 1));
        ASSERT_TRUE(Pump([&] { return E->GetModalResult() != mrNone; }));
    });
    Form->btnPEditClick(nullptr);
    ASSERT_TRUE(Ran);
    TPatternGrid Expected;
    for (int C = 3; C <= 5; ++C)
        for (int R = 4; R <= 6; ++R)
            Expected.Set(C, R, 1);
    EXPECT_EQ(Expected, Form->GetPatterns().Slot(3));
    EXPECT_EQ(TPatternGrid(), Form->GetPatterns().Slot(4));
}

// "Save As" in the editor clicked with the display's pointer, into an
// empty archive and into one with a record: each click appends one record
// holding the pattern being edited, named by the count before it, and no
// error comes up; the pattern being edited stays.
TEST_F(PatternEditorX11Test, SaveAsClickedAppendsARecordOfThePattern) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TMessagesSeen Messages;
    TkbmMemTable* Archive = Form->GetTables()->tbPm;
    // With the patterns page shown its archive list, focused behind the
    // editor, sees the new record; it must not take the focus back and
    // cancel the record the editor is filling.
    const TPoint Page = Centre(Form, Form->JvTransparentButton3);
    ASSERT_TRUE(ClickOnDisplay(Form->GetHandle(), Page.X, Page.Y, 1));
    ASSERT_TRUE(Pump([&] { return Form->pcMain->GetActivePage() == Form->tsPatterns; }));
    for (int Before : {0, 1}) {
        SCOPED_TRACE(Before);
        ASSERT_EQ(Before, Archive->GetRecordCount());
        Form->GetPatterns().SelectedPatternSlot = 3;
        Form->GetPatterns().Slot(3) = StripedPattern(20 + Before);
        bool Ran = false;
        WhenPatternEditorRuns(Form, [&](TfrmPattern* E) {
            Ran = true;
            ASSERT_TRUE(Pump([&] { return IsOnDisplay(E->GetHandle()); }));
            const TPoint P = Centre(E, E->btnSaveAs);
            ASSERT_TRUE(ClickOnDisplay(E->GetHandle(), P.X, P.Y, 1));
            ASSERT_TRUE(Pump([&] {
                return Archive->GetRecordCount() == Before + 1 && Archive->GetState() == dsBrowse;
            })) << (Messages.Texts.empty() ? AnsiString() : Messages.Texts.back());
            EXPECT_EQ(StripedPattern(20 + Before), E->EditorPattern);
            const TPoint X = Centre(E, E->btnExit);
            ASSERT_TRUE(ClickOnDisplay(E->GetHandle(), X.X, X.Y, 1));
            ASSERT_TRUE(Pump([&] { return E->GetModalResult() != mrNone; }));
        });
        Form->btnPEditClick(nullptr);
        ASSERT_TRUE(Ran);
        EXPECT_TRUE(Messages.Texts.empty()) << Messages.Texts.front();
        ASSERT_EQ(Before + 1, Archive->GetRecordCount());
        Archive->Last();
        EXPECT_EQ("My Pattern #" + ZeroPadded(Before, 6), Archive->FieldByName("NAME")->GetAsString());
        EXPECT_EQ(Before + 1, Archive->FieldByName("IDX")->GetAsInteger());
        EXPECT_EQ(PatternToText(StripedPattern(20 + Before)), Archive->FieldByName("PATTERN")->GetAsString());
    }
}

// Details typed on a record the editor has just saved stay with it: the
// road taken with the display's pointer and keys from the modes page's
// editor (Save As, Show Details, two targets ticked, a location typed, Show
// Pattern, Accept) to the patterns page's editor opened on the same record
// (Accept), then the program closed and its pattern archive read by a
// reader of its own.
TEST_F(PatternEditorX11Test, DetailsTypedOnANewRecordOutliveTheNextEditor) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TMessagesSeen Messages;
    TkbmMemTable* Archive = Form->GetTables()->tbPm;
    auto ShowPage = [&](TControl* Button, TcxTabSheet* Page) {
        const TPoint P = Centre(Form, Button);
        return ClickOnDisplay(Form->GetHandle(), P.X, P.Y, 1) &&
               Pump([&] { return Form->pcMain->GetActivePage() == Page; });
    };
    auto Click = [](TfrmPattern* E, TControl* Control) {
        const TPoint P = Centre(E, Control);
        return ClickOnDisplay(E->GetHandle(), P.X, P.Y, 1);
    };
    // A click on a check box's mark, and the field it posts.
    auto Tick = [&](TfrmPattern* E, const char* Name, const char* Field) {
        auto* Box = PageComponent<TcxDBCheckBox>(E, Name);
        if (Box == nullptr) return false;
        const TPoint Mark = At(E, Box, 7, Box->GetHeight() / 2);
        return ClickOnDisplay(E->GetHandle(), Mark.X, Mark.Y, 1) &&
               Pump([&] { return !Archive->FieldByName(Field)->GetIsNull(); });
    };
    auto Location = [](TfrmPattern* E) { return PageComponent<TcxDBTextEdit>(E, "edLocation"); };

    // The modes page's editor saves the pattern as a new record and fills
    // in its details.
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton2, Form->tsModes));
    bool Ran = false;
    WhenPatternEditorRuns(Form, [&](TfrmPattern* E) {
        Ran = true;
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(E->GetHandle()); }));
        ASSERT_TRUE(Click(E, E->btnSaveAs));
        ASSERT_TRUE(Pump([&] { return Archive->GetRecordCount() == 1 && Archive->GetState() == dsBrowse; }));
        ASSERT_TRUE(Click(E, E->btnShowDetails));
        ASSERT_TRUE(Pump([&] { return E->pcPattern->GetActivePage() == E->tsDetails; }));
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(Location(E)->GetHandle()); }));
        ASSERT_TRUE(Tick(E, "cbFoils", "FOIL"));
        ASSERT_TRUE(Tick(E, "cbGoldCoins", "AUCOINS"));
        ASSERT_TRUE(Click(E, Location(E)));
        ASSERT_TRUE(Pump([&] { return Location(E)->IsEditFocused(); }));
        ASSERT_TRUE(TypeKeys(Location(E)->GetHandle(), {XK_D, XK_u, XK_n, XK_e, XK_s}));
        ASSERT_TRUE(Pump([&] { return Location(E)->GetText() == "Dunes"; }));
        ASSERT_TRUE(Click(E, E->btnShowPattern));
        ASSERT_TRUE(Pump([&] { return E->pcPattern->GetActivePage() == E->tsPattern; }));
        ASSERT_TRUE(Click(E, E->btnAcceptAndClose));
        ASSERT_TRUE(Pump([&] { return E->GetModalResult() != mrNone; }));
    });
    const TPoint Edit = Centre(Form, PageComponent<TControl>(Form, "btnModeEditPattern"));
    ASSERT_TRUE(ClickOnDisplay(Form->GetHandle(), Edit.X, Edit.Y, 1));
    ASSERT_TRUE(Pump([&] { return Ran && ModalPatternEditor() == nullptr; }));
    ASSERT_EQ(1, Archive->GetRecordCount());
    EXPECT_EQ("Dunes", Archive->FieldByName("LOCATION")->GetAsString());

    // The patterns page's editor, opened by a double click on SmartFind on
    // the same record, shows the details and keeps them when accepted.
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton3, Form->tsPatterns));
    Ran = false;
    WhenPatternEditorRuns(Form, [&](TfrmPattern* E) {
        Ran = true;
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(E->GetHandle()); }));
        ASSERT_TRUE(Click(E, E->btnShowDetails));
        ASSERT_TRUE(Pump([&] { return E->pcPattern->GetActivePage() == E->tsDetails; }));
        EXPECT_TRUE(Pump([&] { return Location(E)->GetText() == "Dunes"; }));
        EXPECT_TRUE(PageComponent<TcxDBCheckBox>(E, "cbFoils")->GetChecked());
        EXPECT_TRUE(PageComponent<TcxDBCheckBox>(E, "cbGoldCoins")->GetChecked());
        ASSERT_TRUE(Click(E, E->btnShowPattern));
        ASSERT_TRUE(Pump([&] { return E->pcPattern->GetActivePage() == E->tsPattern; }));
        ASSERT_TRUE(Click(E, E->btnAcceptAndClose));
        ASSERT_TRUE(Pump([&] { return E->GetModalResult() != mrNone; }));
    });
    const TPoint SmartFind = Centre(Form, Form->gridPSmartfind);
    ASSERT_TRUE(ClickOnDisplay(Form->GetHandle(), SmartFind.X, SmartFind.Y, 1) &&
                ClickOnDisplay(Form->GetHandle(), SmartFind.X, SmartFind.Y, 1));
    ASSERT_TRUE(Pump([&] { return Ran && ModalPatternEditor() == nullptr; }));
    EXPECT_EQ("Dunes", Archive->FieldByName("LOCATION")->GetAsString());
    EXPECT_TRUE(Archive->FieldByName("FOIL")->GetAsBoolean());
    EXPECT_TRUE(Archive->FieldByName("AUCOINS")->GetAsBoolean());
    EXPECT_TRUE(Messages.Texts.empty()) << Messages.Texts.front();

    // Closed, and the archive as another reader finds it.
    const TPoint Exit = Centre(Form, Form->btnExit);
    ASSERT_TRUE(ClickOnDisplay(Form->GetHandle(), Exit.X, Exit.Y, 1));
    ASSERT_TRUE(Pump([&] { return Application->GetTerminated(); }));
    Form->Free();
    Form = nullptr;
    std::string Out;
    ASSERT_EQ(0, RunCommand("/usr/bin/python3 -c 'import dbfread, sys\n"
                            "for r in dbfread.DBF(sys.argv[1] + \"/patterns.dbf\", lowernames=True):\n"
                            "    print(r[\"location\"], r[\"foil\"], r[\"aucoins\"])' '" +
                                Dir.OS() + "'",
                            Out))
        << Out;
    EXPECT_EQ("Dunes True True\n", Out);
}

} // namespace
