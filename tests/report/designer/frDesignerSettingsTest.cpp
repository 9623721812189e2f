// The designer's stored options: first-start defaults, repaired values,
// writing and reading back, the library's registry key and the units.
#include "report/designer/frDesignerSettings.h"

#include "report/designer/frDesign.h"

#include "report/engine/ReportGlobalsSupport.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frInspector.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDock.h"
#include "report/engine/frLocale.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Registry.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

// Checks how the designer's options travel between the registry, a TfrDesignerOptions record and
// an open designer window. The first tests call the read and write functions directly; the later
// ones use a derived fixture that opens designer windows, changes them and looks at what they
// leave in the registry. Both meet in the global ReportRegistryKey, which SetUp points at a test
// key and TearDown puts back. Order matters in the window tests: values are stored before the
// window is shown, because showing takes them, and results are read after the window is destroyed,
// because that writes them.
class DesignerSettings : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        // The key is a global that outlives the test, so the old value is kept here for TearDown
        // to put back.
        OldKey = ReportRegistryKey;
        ReportRegistryKey = "Software\\RariDudore\\Keldro v1.08 BETA";
    }
    void TearDown() override {
        ReportRegistryKey = OldKey;
        ReportGlobals::TearDown();
    }
    // Values go in as text, so a test can plant something like "grid" where a number belongs. The
    // key is looked up at each call, so a test that changes ReportRegistryKey also changes where
    // this stores.
    void Store(const char* Section, const char* Ident, const AnsiString& Value) {
        TRegIniFile(ReportRegistryKey).WriteString(Section, Ident, Value);
    }
    AnsiString OldKey;
};

} // namespace

TEST_F(DesignerSettings, AFirstStartGivesTheDefaults) {
    // Nothing has been stored under the key yet, so each value checked here is the one used when
    // the registry has no answer.
    const TfrDesignerOptions O = frReadDesignerOptions(true);
    EXPECT_EQ(O.GridSize, 4);
    EXPECT_TRUE(O.GridShow);
    EXPECT_TRUE(O.GridAlign);
    EXPECT_EQ(O.Units, 0);
    EXPECT_FALSE(O.GrayButtons);
    EXPECT_TRUE(O.EditAfterInsert);
    EXPECT_EQ(O.ShowContentsWhileMoving, 1);
    EXPECT_EQ(O.PagePosition, 5);
    EXPECT_TRUE(O.BandTitles);
    EXPECT_FALSE(O.LocalizedPropNames);
    EXPECT_FALSE(O.UnlimitedHeight);
    EXPECT_FALSE(O.DisableUndo);
    EXPECT_TRUE(O.SyntaxHighlight);
    EXPECT_EQ(O.SplitPos, 75);
    EXPECT_TRUE(O.InspectorVisible);
    EXPECT_TRUE(O.FieldsWindowVisible);
    // The same empty key gives true above and false here, so the argument alone decides this
    // option.
    EXPECT_FALSE(frReadDesignerOptions(false).FieldsWindowVisible)
        << "a designer on a prepared page does not open the DB fields window";
}

TEST_F(DesignerSettings, StoredValuesThatCannotStandAreRepaired) {
    // One stored text and the three numbers expected after reading it. The two columns a row does
    // not touch hold the defaults 4, 75 and 0, so a repair that disturbs a neighbouring option
    // fails too.
    struct Case {
        const char* Section;
        const char* Ident;
        const char* Stored;
        Integer GridSize, SplitPos, Units;
    };
    // The repairs differ by option. A grid size that is zero, negative or no number falls back to
    // the default 4, while a split position that is too small is raised to the limit: 5 gives 20,
    // not 75, and 140 stays. Units run from 0 to 2, so 3 and 300 both become 0.
    const Case Cases[] = {
        {frDesignerSection, "GridSize", "0", 4, 75, 0},
        {frDesignerSection, "GridSize", "-8", 4, 75, 0},
        {frDesignerSection, "GridSize", "grid", 4, 75, 0},
        {frDesignerSection, "GridSize", "18", 18, 75, 0},
        {frInspectorSection, "SplitPos", "5", 4, 20, 0},
        {frInspectorSection, "SplitPos", "20", 4, 20, 0},
        {frInspectorSection, "SplitPos", "140", 4, 140, 0},
        {frDesignerSection, "Units", "300", 4, 75, 0},
        {frDesignerSection, "Units", "3", 4, 75, 0},
        {frDesignerSection, "Units", "2", 4, 75, 2},
    };
    for (const Case& C : Cases) {
        // The cases share one key. Without erasing both sections, the GridSize of 18 from one row
        // would still be there in the SplitPos rows, which expect 4.
        TRegIniFile(ReportRegistryKey).EraseSection(frDesignerSection);
        TRegIniFile(ReportRegistryKey).EraseSection(frInspectorSection);
        Store(C.Section, C.Ident, C.Stored);
        const TfrDesignerOptions O = frReadDesignerOptions(true);
        EXPECT_EQ(O.GridSize, C.GridSize) << C.Ident << "=" << C.Stored;
        EXPECT_EQ(O.SplitPos, C.SplitPos) << C.Ident << "=" << C.Stored;
        EXPECT_EQ(O.Units, C.Units) << C.Ident << "=" << C.Stored;
    }
}

TEST_F(DesignerSettings, WrittenOptionsReadBack) {
    // Each field gets a value other than its default, so an option that is not written, or not
    // read back, returns as the default and fails below.
    TfrDesignerOptions W;
    W.GridSize = 18;
    W.GridAlign = false;
    W.GridShow = false;
    W.Units = 2;
    W.GrayButtons = true;
    W.EditAfterInsert = false;
    W.ShowContentsWhileMoving = 0;
    W.PagePosition = 3;
    W.BandTitles = false;
    W.LocalizedPropNames = true;
    W.UnlimitedHeight = true;
    W.DisableUndo = true;
    W.SyntaxHighlight = false;
    W.SplitPos = 90;
    W.InspectorVisible = false;
    W.FieldsWindowVisible = false;
    frWriteDesignerOptions(W);

    // The raw texts are checked as well, because a wrong value name used by both the writer and
    // the reader would still survive a round trip. ShowContentsWhileMoving is stored under the
    // name Selection. The empty fallback keeps a missing value apart from a stored "0".
    TRegIniFile Ini(ReportRegistryKey);
    EXPECT_EQ(Ini.ReadString(frDesignerSection, "Selection", ""), "0");
    EXPECT_EQ(Ini.ReadString(frDesignerSection, "GridShow", ""), "0");
    EXPECT_EQ(Ini.ReadString(frDesignerSection, "GridSize", ""), "18");
    EXPECT_EQ(Ini.ReadString(frInspectorSection, "SplitPos", ""), "90");
    EXPECT_EQ(Ini.ReadString(frFieldsWindowSection, "isVisible", ""), "0");

    // With true the default for the fields window would be visible, so the false expected below
    // can only come from the stored "0".
    const TfrDesignerOptions R = frReadDesignerOptions(true);
    EXPECT_EQ(R.GridSize, 18);
    EXPECT_FALSE(R.GridAlign);
    EXPECT_FALSE(R.GridShow);
    EXPECT_EQ(R.Units, 2);
    EXPECT_TRUE(R.GrayButtons);
    EXPECT_FALSE(R.EditAfterInsert);
    EXPECT_EQ(R.ShowContentsWhileMoving, 0);
    EXPECT_EQ(R.PagePosition, 3);
    EXPECT_FALSE(R.BandTitles);
    EXPECT_TRUE(R.LocalizedPropNames);
    EXPECT_TRUE(R.UnlimitedHeight);
    EXPECT_TRUE(R.DisableUndo);
    EXPECT_FALSE(R.SyntaxHighlight);
    EXPECT_EQ(R.SplitPos, 90);
    EXPECT_FALSE(R.InspectorVisible);
    EXPECT_FALSE(R.FieldsWindowVisible);
}

TEST_F(DesignerSettings, OptionsAreWrittenInTheDesignersOrder) {
    // Only the names and their order matter here, so a record with its initial values will do.
    frWriteDesignerOptions(TfrDesignerOptions());
    TRegIniFile Ini(ReportRegistryKey);
    // Joins the value names of a section with commas, in the order ReadSection lists them. The
    // whole string is compared, so a missing or extra name fails just as a changed order does.
    auto Names = [&](const char* Section) {
        TStringList L;
        Ini.ReadSection(Section, &L);
        AnsiString S;
        for (Integer I = 0; I < L.GetCount(); ++I)
            S += (I ? "," : "") + L.Get(I);
        return S;
    };
    EXPECT_EQ(Names(frDesignerSection), "GridShow,GridAlign,GridSize,Units,GrayButtons,EditAfterInsert,Selection,"
                                        "PagePosition,BandTitles,LocalizedPropNames,UnlimitedHeight,DisableUndo,"
                                        "SyntaxHighlight");
    EXPECT_EQ(Names(frInspectorSection), "isVisible,SplitPos");
    EXPECT_EQ(Names(frFieldsWindowSection), "isVisible");
}

TEST_F(DesignerSettings, TheLibrarysKeyFollowsTheApplicationsTitle) {
    // An empty title: the key with its closing separator is the base key.
    EXPECT_EQ(frDesignerRegistryKey(""), "Software\\RariDudore\\");
    // Writing goes through the key with its closing separator and the read below through the key
    // without it; finding 8 there shows that both lead to the same place. The read falls back to
    // 0, so a lost value cannot pass.
    ReportRegistryKey = frDesignerRegistryKey("");
    TfrDesignerOptions W;
    W.GridSize = 8;
    frWriteDesignerOptions(W);
    EXPECT_EQ(TRegIniFile("Software\\RariDudore").ReadInteger(frDesignerSection, "GridSize", 0), 8);

    // The title has to be set before frInitDesigner, which is expected to build the key from it.
    // ReportRegistryKey still holds the base key here, so the check that follows sees a real
    // change.
    Application->SetTitle("Keldro v1.08 BETA");
    frInitDesigner();
    EXPECT_EQ(ReportRegistryKey, "Software\\RariDudore\\Keldro v1.08 BETA");
    // The 8 written under the base key must not show through; the titled key has no grid size, so
    // the default 4 comes back.
    EXPECT_EQ(frReadDesignerOptions(true).GridSize, 4) << "a key of its own";
    frDoneDesigner();
}

TEST_F(DesignerSettings, UnitsConvertBothWays) {
    struct Case {
        Byte Units;
        double Pixels, Shown;
    };
    // Unit 1 has 3.6 pixels to a millimetre, so 36 pixels show as 10. Unit 2 has 91.44 pixels to
    // an inch, which is the same scale: 25.4 times 3.6. Unit 0 is pixels, and a number outside the
    // range, such as 7, also leaves the value unchanged.
    const Case Cases[] = {{0, 36, 36}, {1, 36, 10}, {2, 91.44, 1}, {7, 36, 36}};
    for (const Case& C : Cases) {
        // The cast makes a failure print the unit as a number; a Byte could come out as a
        // character.
        EXPECT_NEAR(frPixelsToUnits(C.Pixels, C.Units), C.Shown, 1e-9) << int(C.Units);
        EXPECT_NEAR(frUnitsToPixels(C.Shown, C.Units), C.Pixels, 1e-9) << int(C.Units);
    }
}

namespace {

// A designer window on a one-page report, shown and freed as the report
// does it (without the modal loop).
class DesignerWindowSettings : public DesignerSettings {
protected:
    void SetUp() override {
        DesignerSettings::SetUp();
        // This title gives the same key as the base fixture set, so Store and the window work on
        // the same place after frInitDesigner.
        Application->SetTitle("Keldro v1.08 BETA");
        frInitDesigner();
        Report = std::make_unique<TfrReport>();
        Pages = new TfrPages(Report.get());
        Report->SetPages(Pages);
        Pages->Add();
        Report->Activate();
        CurReport = Report.get();
        // The whole set of entries is copied, because tests replace members of it. The function
        // set below captures this fixture, so it must not stay in the global once the test is
        // over.
        SavedEntries = frDesignerEntries;
        // Counts the requests and answers with an empty form, so a test can tell whether the
        // designer asked for a fields window.
        frDesignerEntries.CreateFieldsWindow = [this](TfrDesignerForm*) {
            ++FieldsWindows;
            return new TForm(nullptr);
        };
    }
    void TearDown() override {
        frDesignerEntries = SavedEntries;
        // The global is cleared before the report is destroyed, so it does not point at a freed
        // object while the rest is taken down.
        CurReport = nullptr;
        Report.reset();
        frDoneDesigner();
        // Showing a window copies stored options into these two globals. They are set back to the
        // defaults, or a test that turned band titles off would change the ones after it.
        frShowBandTitles = true;
        GetReportLocale()->LocalizedPropNames = false;
        DesignerSettings::TearDown();
    }
    // Show is the step that takes the stored options; a window that is only constructed has not
    // read them. The caller owns the result, and letting it go is what writes the options, so
    // tests use an inner block or reset to choose that moment.
    std::unique_ptr<TfrDesignerForm> Open(bool FirstInstance) {
        auto F = std::make_unique<TfrDesignerForm>(FirstInstance);
        F->Show();
        return F;
    }
    std::unique_ptr<TfrReport> Report;
    TfrPages* Pages = nullptr;
    TfrDesignerEntries SavedEntries;
    int FieldsWindows = 0;
};

} // namespace

TEST_F(DesignerWindowSettings, AFirstShowTakesTheDefaultsAndOpensTheFieldsWindow) {
    auto F = Open(true);
    EXPECT_EQ(F->GridSize, 4);
    EXPECT_TRUE(F->GridShow);
    EXPECT_TRUE(F->GridAlign);
    EXPECT_EQ(F->Units, 0);
    EXPECT_FALSE(F->GrayButtons);
    EXPECT_TRUE(F->EditAfterInsert);
    EXPECT_EQ(F->ShowContentsWhileMoving, 1);
    EXPECT_EQ(F->PagePosition, 5);
    EXPECT_TRUE(F->SyntaxHighlight);
    // Stops the test here on a null pointer, since the next lines go through it.
    ASSERT_NE(F->Inspector, nullptr);
    EXPECT_TRUE(F->Inspector->GetVisible());
    EXPECT_EQ(F->Inspector->GetNameColumnWidth(), 75);
    EXPECT_EQ(FieldsWindows, 1);
    EXPECT_EQ(F->StatusBar1->GetPanel(0).Text, "Pixels");
}

TEST_F(DesignerWindowSettings, StoredValuesAreRepairedAndTheUnitsPanelCycles) {
    // All three are stored before Open, as the window takes them when shown. The first two need
    // repair and the third is valid, so it must arrive unchanged.
    Store(frDesignerSection, "GridSize", "0");
    Store(frInspectorSection, "SplitPos", "5");
    Store(frDesignerSection, "Units", "1");
    auto F = Open(true);
    EXPECT_EQ(F->GridSize, 4);
    EXPECT_EQ(F->Inspector->GetNameColumnWidth(), 20);
    EXPECT_EQ(F->StatusBar1->GetPanel(0).Text, "MM");
    // Starting from 1 (MM), each double-click moves to the next unit and wraps after 2: Inches is
    // 2, Pixels is 0, then MM again.
    const char* Names[] = {"Inches", "Pixels", "MM"};
    for (const char* Name : Names) {
        // The double-click carries no position, so the mouse press before it tells which panel was
        // hit: 10 lies on the units panel and 200 beside it.
        F->StatusBarMouseDown(10);
        F->StatusBarDblClick();
        EXPECT_EQ(F->StatusBar1->GetPanel(0).Text, Name);
    }
    EXPECT_EQ(F->Units, 1) << "three double-clicks come round again";
    F->StatusBarMouseDown(200);
    F->StatusBarDblClick();
    EXPECT_EQ(F->Units, 1) << "a double-click beside the units panel";
}

TEST_F(DesignerWindowSettings, OptionsAreWrittenWhenTheWindowGoes) {
    {
        // The inner block ends the window's life, and with it comes the write that the checks
        // below depend on.
        auto F = Open(true);
        F->SetGridSizeValue(18);
        F->SetGridShowValue(false);
        // The setter has to move the toolbar button along with the option: GB1 follows showing the
        // grid and GB2 follows aligning to it.
        EXPECT_FALSE(F->GB1->GetDown());
        F->SetGridAlignValue(false);
        EXPECT_FALSE(F->GB2->GetDown());
        F->SetUnitsValue(2);
        F->PagePosition = 4;
        // The width of the inspector's name column is what gets stored as SplitPos, so 60 is
        // expected there afterwards.
        F->Inspector->SetNameColumnWidth(60);
        F->InspectorShow(false);
        // Nothing is written while the window is open.
        EXPECT_EQ(TRegIniFile(ReportRegistryKey).ReadString(frDesignerSection, "GridSize", ""), "");
    }
    const TfrDesignerOptions R = frReadDesignerOptions(true);
    EXPECT_EQ(R.GridSize, 18);
    EXPECT_FALSE(R.GridShow);
    EXPECT_FALSE(R.GridAlign);
    EXPECT_EQ(R.Units, 2);
    EXPECT_EQ(R.PagePosition, 4);
    EXPECT_EQ(R.SplitPos, 60);
    EXPECT_FALSE(R.InspectorVisible);
    EXPECT_TRUE(R.FieldsWindowVisible);

    // A second window on the same key shows that the stored values reach the controls too, not
    // just the options record.
    auto F = Open(true);
    EXPECT_EQ(F->GridSize, 18);
    EXPECT_FALSE(F->GB1->GetDown());
    EXPECT_FALSE(F->Inspector->GetVisible());
    EXPECT_EQ(F->Inspector->GetNameColumnWidth(), 60);
}

// The grid's two switches are stored each as itself, in every combination,
// and a window opened on them shows its two buttons pressed as they are.
TEST_F(DesignerWindowSettings, ShowGridAndAlignToGridAreWrittenApart) {
    // The rows where the two differ matter most: if the switches were swapped or shared one stored
    // value, equal settings would still pass.
    const struct {
        bool Show, Align;
    } Cases[] = {{true, false}, {false, true}, {false, false}, {true, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "show " << C.Show << " align " << C.Align);
        {
            // The key is not erased between cases, so this window starts with what the previous
            // case left. Both switches are therefore set each time.
            auto F = Open(true);
            F->SetGridShowValue(C.Show);
            F->SetGridAlignValue(C.Align);
        }
        const TfrDesignerOptions R = frReadDesignerOptions(true);
        EXPECT_EQ(R.GridShow, C.Show);
        EXPECT_EQ(R.GridAlign, C.Align);
        auto F = Open(true);
        EXPECT_EQ(F->GridShow, C.Show);
        EXPECT_EQ(F->GridAlign, C.Align);
        EXPECT_EQ(F->GB1->GetDown(), C.Show);
        EXPECT_EQ(F->GB2->GetDown(), C.Align);
    }
}

TEST_F(DesignerWindowSettings, AWindowNeverShownWritesNothing) {
    // The stored 8 differs from the default 4, so a window that wrote options it had not read
    // would be noticed.
    Store(frDesignerSection, "GridSize", "8");
    { TfrDesignerForm F(true); }
    EXPECT_EQ(frReadDesignerOptions(true).GridSize, 8);
}

TEST_F(DesignerWindowSettings, APreparedPagesDesignerKeepsTheFieldsWindowAndExtraToolsAlone) {
    // Stored as visible, yet no fields window may be requested: the window was opened with false,
    // and that outweighs the stored value.
    Store(frFieldsWindowSection, "isVisible", "1");
    // A marker in the extra-tools bar's section. Finding 123 afterwards shows that this window did
    // not save that bar, while the value found for Panel1, which was not stored here, shows that
    // it did save others.
    Store("ToolBar\\Panel6", "XPosition", "123");
    {
        auto F = Open(false);
        EXPECT_EQ(FieldsWindows, 0);
    }
    EXPECT_EQ(TRegIniFile(ReportRegistryKey).ReadString("ToolBar\\Panel6", "XPosition", ""), "123");
    EXPECT_NE(TRegIniFile(ReportRegistryKey).ReadString("ToolBar\\Panel1", "isVisible", ""), "")
        << "the other bars are saved";
}

TEST_F(DesignerWindowSettings, SyntaxHighlightingOffSwapsTheTextEditor) {
    int Made = 0;
    bool LastKind = true;
    // The function refers to the two locals above. F is declared after them and so is destroyed
    // first, while they are still alive. LastKind starts as true, so the false expected later must
    // come from a call.
    frDesignerEntries.CreateTextEditor = [&](TfrDesignerForm*, bool Highlighting) {
        ++Made;
        LastKind = Highlighting;
        return new TForm(nullptr);
    };
    // The constructor makes the highlighting editor before the stored option is read; showing the
    // window then finds 0 and replaces it, which gives two calls.
    Store(frDesignerSection, "SyntaxHighlight", "0");
    auto F = Open(true);
    EXPECT_FALSE(F->SyntaxHighlight);
    EXPECT_EQ(Made, 2) << "the highlighting editor at creation, then the plain one";
    EXPECT_FALSE(LastKind);
    EXPECT_EQ(F->HighlightEditor, nullptr);
    EXPECT_NE(F->PlainEditor, nullptr);
}

TEST_F(DesignerWindowSettings, StoredOptionsReachTheWindowAndTheLibrary) {
    // Each stored value is the opposite of the default or differs from it, so an option that is
    // not passed on fails. Two of them, BandTitles and LocalizedPropNames, end up in globals and
    // not in the window.
    const struct {
        const char* Ident;
        const char* Stored;
    } Stored[] = {{"EditAfterInsert", "0"}, {"Selection", "0"},       {"PagePosition", "4"},
                  {"BandTitles", "0"},      {"LocalizedPropNames", "1"}, {"UnlimitedHeight", "1"},
                  {"DisableUndo", "1"},     {"GrayButtons", "1"}};
    for (const auto& S : Stored)
        Store(frDesignerSection, S.Ident, S.Stored);
    auto F = Open(true);
    EXPECT_FALSE(F->EditAfterInsert);
    EXPECT_EQ(F->ShowContentsWhileMoving, 0);
    EXPECT_EQ(F->PagePosition, 4);
    EXPECT_FALSE(frShowBandTitles);
    EXPECT_TRUE(GetReportLocale()->LocalizedPropNames);
    EXPECT_TRUE(F->UnlimitedHeight);
    EXPECT_TRUE(F->DisableUndo);
    EXPECT_TRUE(F->GrayButtons);
}

// Grey buttons reach every speed button of the six bars; the extra-tools
// bar is at least 26 x 26 and hidden while it holds no tool.
TEST_F(DesignerWindowSettings, GreyButtonsAndTheExtraToolsBar) {
    auto F = Open(true);
    TfrToolBar* Bars[] = {F->Panel1, F->Panel2, F->Panel3, F->Panel4, F->Panel5, F->Panel6};
    // Gives the number of speed buttons in the asked state and the number of all speed buttons on
    // the six bars. The cast passes over other controls.
    auto Count = [&](bool Grey) {
        int N = 0, Buttons = 0;
        for (TfrToolBar* Bar : Bars)
            for (Integer I = 0; I < Bar->GetControlCount(); ++I)
                if (auto* B = dynamic_cast<TfrSpeedButton*>(Bar->GetControl(I))) {
                    ++Buttons;
                    N += B->GetGrayedInactive() == Grey ? 1 : 0;
                }
        return std::pair(N, Buttons);
    };
    auto [Coloured, Buttons] = Count(false);
    // Guards the comparison below: if no buttons were found, zero would equal zero and the test
    // would pass without checking anything.
    ASSERT_GT(Buttons, 20);
    EXPECT_EQ(Coloured, Buttons) << "a first start: coloured buttons";
    F->SetGrayButtonsValue(true);
    EXPECT_EQ(Count(true).first, Buttons);
    EXPECT_TRUE(F->GrayButtons);

    // Its drag box and the built-in insert-fields tool: shown.
    EXPECT_EQ(F->Panel6->GetControlCount(), 2);
    EXPECT_TRUE(F->Panel6->GetVisibleState());
    // The first designer goes before the next one opens, so the two do not overlap.
    F.reset();
    // A designer of prepared pages has no tools: the drag box alone.
    auto P = Open(false);
    EXPECT_GE(P->Panel6->GetWidth(), 26);
    EXPECT_GE(P->Panel6->GetHeight(), 26);
    EXPECT_EQ(P->Panel6->GetControlCount(), 1);
    EXPECT_FALSE(P->Panel6->GetVisibleState());
}

// The inspector's and the window's placement live in their own sections,
// read when the window is shown and written when it goes.
TEST_F(DesignerWindowSettings, TheInspectorAndTheWindowKeepTheirPlaces) {
    // The stored form is a corner and a size, while the rectangle below has a right and a bottom
    // edge: 300 + 160 gives 460 and 40 + 250 gives 290.
    Store(frInspectorSection, "XPosition", "300");
    Store(frInspectorSection, "YPosition", "40");
    Store(frInspectorSection, "Width", "160");
    Store(frInspectorSection, "Height", "250");
    Store(frInspectorSection, "Maximized", "0");
    {
        auto F = Open(false); // no fields window to stack the inspector with
        EXPECT_EQ(F->Inspector->GetBoundsRect(), (TRect{300, 40, 460, 290}));
        F->Inspector->SetBounds(20, 30, 170, 260);
    }
    // Opened after the block, once the window has written its placement. The fallback of -1 is
    // none of the expected values, so a missing entry fails.
    TRegIniFile Ini(ReportRegistryKey);
    EXPECT_EQ(Ini.ReadInteger(frInspectorSection, "XPosition", -1), 20);
    EXPECT_EQ(Ini.ReadInteger(frInspectorSection, "YPosition", -1), 30);
    EXPECT_EQ(Ini.ReadInteger(frInspectorSection, "Width", -1), 170);
    EXPECT_EQ(Ini.ReadInteger(frInspectorSection, "Height", -1), 260);
    EXPECT_GT(Ini.ReadInteger(frDesignerSection, "Width", -1), 0) << "the window's own placement";
}
