// The preferences and universal settings page: every component with its
// binding and range, captions and marks that follow t0, the Load buttons
// that follow their lists, and the page end to end against the simulated
// detector through its own editors and buttons.
#include "core/MainForm.h"

#include "CoreTestSupport.h"
#include "MainFormSession.h"
#include "controls/JvImageButton.h"
#include "core/EventLog.h"
#include "core/LiveValues.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Backend.h"
#include "platform/win/Headless.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxLabel.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTrackBar.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace F = LiveField;

// The track bar and spin edit pairs: field and range.
struct TPairRow {
    const char* Bar;
    const char* Spin;
    const char* Field;
    // Both ends are inclusive and are checked against the bar and the spin edit alike, so one row
    // fails if either of the two was given another range.
    Integer Min, Max;
};
// The binding test and ExpectEditorsShowT0 both walk this table, so a row added here is checked
// for its design and for following t0. The names are handed to FindComponent as they stand, so
// their spelling must stay that of the components.
constexpr TPairRow Pairs[] = {
    {"tbContrast", "seContrast", F::Contrast, 1, 30},
    {"tbSensitivityManualLevel", "seSensitivityManualLevel", F::SensitivityManualLevel, 1, 30},
    {"tbSensitivityAutoLevel", "seSensitivityAutoLevel", F::SensitivityAutoLevel, -3, 3},
    {"tbAudioTresholdLevel", "seAudioTresholdLevel", F::AudioThresholdLevel, 1, 50},
    {"tbAudioVolumeLimit", "seAudioVolumeLimit", F::AudioVolumeLimit, 1, 30},
    {"tbaudioTresholdPitch", "seAudioTresholdPitch", F::AudioThresholdPitch, 1, 30},
    {"tbNoiseCancel", "seNoiseCancel", F::NoiseCancel, 1, 11},
};

// The check boxes: field and the captions for on and off.
struct TCheckRow {
    const char* Name;
    const char* Field;
    // The captions are compared as whole strings, so the blanks before and after the word count.
    const char* On;
    const char* Off;
};
constexpr TCheckRow Checks[] = {
    {"cbPinpointMode", F::PinpointMode, "   Sizing ", "   Normal "},
    {"cbShowSensitivity", F::ShowSensitivity, "   ON ", "   OFF "},
    {"cbShowModeInfo", F::ShowModeInfo, "   ON ", "   OFF "},
    {"cbDisplayTimeout", F::DisplayTimeout, "   ON ", "   OFF "},
    {"cbSensitivity", F::Sensitivity, "   Manual ", "   Auto "},
};

// The buttons: caption and whether the design enables them.
struct TButtonRow {
    const char* Name;
    const char* Caption;
    bool Enabled;
};
// The three false rows of a group hold for a form that has just been built: Load waits for a saved
// copy, Download and Upload for a detector. The sound test presses the buttons in this order, so
// each group's Save runs before its Load.
constexpr TButtonRow Buttons[] = {
    {"btnPreferencesRestoreDefaults", "Restore Defaults", true},
    {"btnPreferencesSave", "Save", true},
    {"btnPreferencesLoad", "Load", false},
    {"btnPreferencesDownload", "Download", false},
    {"btnPreferencesUpload", "Upload", false},
    {"btnUniversalSettingsRestoreDefaults", "Restore Defaults", true},
    {"btnUniversalSettingsSave", "Save", true},
    {"btnUniversalSettingsLoad", "Load", false},
    {"btnUniversalSettingsDownload", "Download", false},
    {"btnUniversalSettingsUpload", "Upload", false},
    {"btnUniversalSettingsExport", "Export", true},
    {"btnUniversalSettingsImport", "Import", true},
};

// The result is null both when no component has the name and when the component is of another
// class, as dynamic_cast passes a null through. Tests that look a component up for the first time
// assert on it; others dereference it directly.
template <class T> T* Find(TComponent* Owner, const char* Name) {
    return dynamic_cast<T*>(Owner->FindComponent(Name));
}

// The editor hands out a variant. Turning it into an Integer lets it be compared with the field's
// value and with plain numbers.
Integer SpinValue(TcxDBSpinEdit* E) {
    return E->GetValue().AsInteger();
}

class MainFormPreferencesTest : public ::testing::Test {
protected:
    // The simulated HID layer and the application are set up before the form is constructed. The
    // form is only constructed here; tests that need the start-up work of AfterConstruction build
    // their own windows and call it themselves.
    void SetUp() override {
        InitHeadlessHid();
        InitApplication();
        Form = new TfrmMain(nullptr);
        Form->SetSoundOn(false);
    }
    // The form goes first, while the devices and the window system it was built on are still
    // there. Only then are both cleared, so the next test begins without leftovers.
    void TearDown() override {
        Form->Free();
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
    }
    TDataSet* T0() { return Form->GetTables()->Live(0); }
    TfrmMain* Form = nullptr;
};

} // namespace

TEST_F(MainFormPreferencesTest, EveryEditorIsOnThePageBoundToT0WithItsRange) {
    TDataSource* dsT0 = Find<TDataSource>(Form, "dsT0");
    ASSERT_NE(dsT0, nullptr);
    for (const TPairRow& P : Pairs) {
        SCOPED_TRACE(P.Field);
        auto* Bar = Find<TcxDBTrackBar>(Form, P.Bar);
        auto* Spin = Find<TcxDBSpinEdit>(Form, P.Spin);
        ASSERT_NE(Bar, nullptr);
        ASSERT_NE(Spin, nullptr);
        // The casts give both pointers one common type, without which the braced list could not be
        // deduced.
        for (TControl* C : {static_cast<TControl*>(Bar), static_cast<TControl*>(Spin)}) {
            EXPECT_EQ(C->GetParent(), Form->tsPreferences);
            EXPECT_EQ(C->GetTag(), 0);
        }
        EXPECT_EQ(Bar->GetDataBinding()->GetDataSource(), dsT0);
        EXPECT_EQ(Bar->GetDataBinding()->GetDataField(), P.Field);
        EXPECT_EQ(Bar->GetTrackBarProperties()->GetMin(), P.Min);
        EXPECT_EQ(Bar->GetTrackBarProperties()->GetMax(), P.Max);
        EXPECT_EQ(Spin->GetDataBinding()->GetDataSource(), dsT0);
        EXPECT_EQ(Spin->GetDataBinding()->GetDataField(), P.Field);
        EXPECT_EQ(Spin->GetProperties()->GetMinValue(), P.Min);
        EXPECT_EQ(Spin->GetProperties()->GetMaxValue(), P.Max);
        EXPECT_TRUE(Spin->GetProperties()->ImmediatePost);
        // The pair is on one row: the spin edit right of its bar.
        EXPECT_GT(Spin->GetLeft(), Bar->GetLeft() + Bar->GetWidth() - 1);
        // Being on one row means that the two vertical spans overlap: the spin edit starts above
        // the bar's bottom and ends below the bar's top. Their tops need not be equal. Sideways
        // they may touch: for a bar at 10 that is 100 wide, a spin edit at 110 passes and one at
        // 109 fails.
        EXPECT_LT(Spin->GetTop(), Bar->GetTop() + Bar->GetHeight());
        EXPECT_GT(Spin->GetTop() + Spin->GetHeight(), Bar->GetTop());
    }
    for (const TCheckRow& C : Checks) {
        SCOPED_TRACE(C.Name);
        auto* Box = Find<TcxDBCheckBox>(Form, C.Name);
        ASSERT_NE(Box, nullptr);
        EXPECT_EQ(Box->GetParent(), Form->tsPreferences);
        EXPECT_EQ(Box->GetDataBinding()->GetDataSource(), dsT0);
        EXPECT_EQ(Box->GetDataBinding()->GetDataField(), C.Field);
        EXPECT_TRUE(Box->GetProperties()->ImmediatePost);
    }
    for (const TButtonRow& B : Buttons) {
        SCOPED_TRACE(B.Name);
        auto* Button = Find<TJvImgBtn>(Form, B.Name);
        ASSERT_NE(Button, nullptr);
        EXPECT_EQ(Button->GetParent(), Form->tsPreferences);
        EXPECT_EQ(Button->GetCaption(), B.Caption);
        EXPECT_EQ(Button->GetEnabled(), B.Enabled);
        // An event tests true once a handler is assigned, so this catches a button that is drawn
        // but wired to nothing.
        EXPECT_TRUE(Button->OnClick);
    }
    struct TList {
        const char* Grid;
        const char* View;
        TDataSource* Source;
    };
    // The lists are bound to dsT0a and dsT0b, the sources of the saved copies, while the editors
    // above are bound to dsT0, the live values. Exchanging the two would show one group's copies
    // in the other group's list.
    for (const TList& L :
         {TList{"gridPreferences", "ViewPreferences", Form->GetTables()->dsT0a},
          TList{"gridUniversalSettings", "viewUniversalSettings", Form->GetTables()->dsT0b}}) {
        SCOPED_TRACE(L.Grid);
        auto* Grid = Find<TcxGrid>(Form, L.Grid);
        auto* View = Find<TcxGridDBTableView>(Form, L.View);
        ASSERT_NE(Grid, nullptr);
        ASSERT_NE(View, nullptr);
        EXPECT_EQ(Grid->GetParent(), Form->tsPreferences);
        EXPECT_EQ(Grid->GetHint(), "press ENTER to edit selected value");
        EXPECT_EQ(View->GetDataController()->GetDataSource(), L.Source);
        // This must stop the test on failure, since the loop below asks for columns 0 to 2 by
        // index.
        ASSERT_EQ(View->GetColumnCount(), 3);
        const char* Captions[] = {" Date", " Name", " Description"};
        const char* Fields[] = {"DATE", "ID", "DESCRIPT"};
        for (Integer I = 0; I < 3; ++I) {
            EXPECT_EQ(View->GetColumn(I)->GetCaption(), Captions[I]);
            EXPECT_EQ(View->GetColumn(I)->GetDataBinding()->GetFieldName(), Fields[I]);
        }
    }
}

TEST_F(MainFormPreferencesTest, CaptionsAndMarksFollowT0) {
    // The seeded values already went through the handlers.
    for (const TCheckRow& C : Checks) {
        SCOPED_TRACE(C.Name);
        auto* Box = Find<TcxDBCheckBox>(Form, C.Name);
        // The state is read from the table instead of being written down here, so the check holds
        // whichever way a flag was seeded. The edit then flips it, and both captions of the box
        // are seen once.
        const bool On = T0()->FieldByName(C.Field)->GetAsBoolean();
        EXPECT_EQ(Box->GetProperties()->GetCaption(), On ? C.On : C.Off);
        EditAndPost(T0(), [&] { T0()->FieldByName(C.Field)->SetAsBoolean(!On); });
        EXPECT_EQ(Box->GetProperties()->GetCaption(), On ? C.Off : C.On);
        EXPECT_EQ(Box->GetChecked(), !On);
    }
    struct TMark {
        const char* Bar;
        const char* Field;
        Integer Value, Start, End;
    };
    // An ordinary bar is marked from its minimum up to its value, so contrast 9 gives 1 to 9. The
    // auto level runs from the smaller to the larger of 0 and the value: 2 gives 0 to 2, -3 gives
    // -3 to 0, and 0 gives an empty mark. Its three rows follow one another on the same bar, so
    // both ends have to be set anew on each change.
    const TMark Marks[] = {
        {"tbContrast", F::Contrast, 9, 1, 9},
        {"tbAudioTresholdLevel", F::AudioThresholdLevel, 44, 1, 44},
        {"tbNoiseCancel", F::NoiseCancel, 11, 1, 11},
        // The auto level is marked from 0 towards its value.
        {"tbSensitivityAutoLevel", F::SensitivityAutoLevel, 2, 0, 2},
        {"tbSensitivityAutoLevel", F::SensitivityAutoLevel, -3, -3, 0},
        {"tbSensitivityAutoLevel", F::SensitivityAutoLevel, 0, 0, 0},
    };
    for (const TMark& M : Marks) {
        SCOPED_TRACE(std::string(M.Bar) + " " + std::to_string(M.Value));
        // The value goes in through the table and not through the bar, so what is tested is the
        // way from a posted field to the bar's position and its mark.
        EditAndPost(T0(), [&] { T0()->FieldByName(M.Field)->SetAsInteger(M.Value); });
        auto* Bar = Find<TcxDBTrackBar>(Form, M.Bar);
        EXPECT_EQ(Bar->GetTrackBarProperties()->GetSelectionStart(), M.Start);
        EXPECT_EQ(Bar->GetTrackBarProperties()->GetSelectionEnd(), M.End);
        EXPECT_EQ(Bar->GetPosition(), M.Value);
    }
}

TEST_F(MainFormPreferencesTest, LoadIsOfferedWhileItsListHoldsACopy) {
    struct TCase {
        TJvImgBtn* Load;
        // A pointer to the form's own Save handler, which lets one loop body serve both groups. It
        // is called directly with a null sender, so the handler must not rely on its sender.
        void (TfrmMain::*Save)(TObject*);
        TkbmMemTable* Copies;
    };
    TProgramTables* T = Form->GetTables();
    for (const TCase& C :
         {TCase{Form->btnPreferencesLoad, &TfrmMain::btnpreferencesSaveClick, T->T0am},
          TCase{Form->btnUniversalSettingsLoad, &TfrmMain::btnUniversalSettingsSaveClick, T->T0bm}}) {
        SCOPED_TRACE(C.Load->GetName());
        EXPECT_FALSE(C.Load->GetEnabled());
        (Form->*C.Save)(nullptr);
        EXPECT_TRUE(C.Load->GetEnabled());
        (Form->*C.Save)(nullptr);
        // Two copies were saved, so the first Delete leaves one and Load has to stay enabled. Only
        // the second Delete empties the list. A handler that turned Load off on any delete would
        // fail between the two.
        C.Copies->Delete();
        EXPECT_TRUE(C.Load->GetEnabled());
        C.Copies->Delete();
        EXPECT_EQ(C.Copies->GetRecordCount(), 0);
        EXPECT_FALSE(C.Load->GetEnabled()) << "after deleting the last copy";
    }
}

// The copies read back at the next start are in the lists, and Load is
// offered for them from the start.
TEST_F(MainFormPreferencesTest, ASecondStartListsTheCopiesAndOffersLoad) {
    TCoreTempDir Dir;
    const auto Previous = std::filesystem::current_path();
    // The current directory is moved along with the program directory and put back at the end of
    // the test, as it belongs to the whole process and would otherwise carry over into later
    // tests.
    std::filesystem::current_path(Dir.OS());
    {
        TProgramDirectoryScope Scope(Dir.Path());
        auto* First = new TfrmMain(nullptr);
        First->AfterConstruction();
        First->SetSoundOn(false);
        First->btnpreferencesSaveClick(nullptr);
        First->btnpreferencesSaveClick(nullptr);
        // Close comes before Free so that the window does its closing work, and First is gone
        // before Second is built. The two windows never exist side by side.
        First->Close();
        First->Free();
        auto* Second = new TfrmMain(nullptr);
        Second->AfterConstruction();
        // Copies were saved for the preferences only. Load is therefore offered for that group and
        // not for the other, which shows that each button looks at its own list.
        EXPECT_TRUE(Second->btnPreferencesLoad->GetEnabled());
        EXPECT_FALSE(Second->btnUniversalSettingsLoad->GetEnabled());
        EXPECT_EQ(Find<TcxGridDBTableView>(Second, "ViewPreferences")->GetDataController()->GetRecordCount(),
                  2);
        Second->Free();
    }
    std::filesystem::current_path(Previous);
}

// The lists' layouts (here the column order) go to "Keldro.ini" when the
// window closes, in sections named after the window and the view, and come
// back at the next start.
TEST_F(MainFormPreferencesTest, TheListsLayoutsAreStoredAtCloseAndRestoredAtTheNextStart) {
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope(Dir.Path());
    auto* First = new TfrmMain(nullptr);
    First->AfterConstruction();
    auto* View = Find<TcxGridDBTableView>(First, "viewUniversalSettings");
    // Moving the third column to the front turns Date, Name, Description into Description, Date,
    // Name. The assertion after it makes sure the move worked, so that a failure further down
    // points to storing or restoring.
    View->ChangeItemIndex(View->GetColumn(2), 0);
    ASSERT_EQ(View->GetColumn(0)->GetCaption(), " Description");
    First->Close();
    First->Free();
    const std::vector<Byte> Ini = ReadFileBytes(Dir / "Keldro.ini");
    const std::string Text(Ini.begin(), Ini.end());
    for (const char* Section :
         {"[frmMain.ViewPreferences: TcxGridDBTableView]", "[frmMain.viewUniversalSettings: TcxGridDBTableView]"})
        EXPECT_NE(Text.find(Section), std::string::npos) << Section;

    auto* Second = new TfrmMain(nullptr);
    Second->AfterConstruction();
    // The pointer has to be looked up again: the view it held belonged to First, which has been
    // freed.
    View = Find<TcxGridDBTableView>(Second, "viewUniversalSettings");
    std::vector<AnsiString> Captions;
    for (Integer I = 0; I < View->GetColumnCount(); ++I)
        Captions.push_back(View->GetColumn(I)->GetCaption());
    EXPECT_EQ(Captions, (std::vector<AnsiString>{" Description", " Date", " Name"}));
    // The other list was not touched and must still begin with its date column, so a layout is
    // restored to its own view and not to both.
    EXPECT_EQ(Find<TcxGridDBTableView>(Second, "ViewPreferences")->GetColumn(0)->GetCaption(), " Date");
    Second->Free();
}

// At the smallest window no control of the page leaves the page or covers
// another, and the lists reach down to the page's bottom.
TEST_F(MainFormPreferencesTest, LaidOutAtTheSmallestWindowWithoutOverlaps) {
    struct TSize {
        Integer W, H;
    };
    // The first size is the narrowest and the second the lowest. The third is well above the 800
    // pixels from which the lists begin to widen.
    for (const TSize& Size : {TSize{784, 616}, TSize{800, 600}, TSize{1200, 700}}) {
        SCOPED_TRACE(std::to_string(Size.W) + " x " + std::to_string(Size.H));
        Form->SetClientWidth(Size.W);
        Form->SetClientHeight(Size.H);
        Form->Show();
        // The page is brought to the front and the messages are handled before anything is
        // measured, so the bounds read below are those after the resize and not the ones before
        // it.
        Form->pcMain->SetActivePageIndex(1);
        PumpMessages();
        TWinControl* Page = Form->tsPreferences;
        const Integer W = Page->GetClientWidth(), H = Page->GetClientHeight();
        std::vector<TControl*> Controls;
        for (Integer I = 0; I < Page->GetControlCount(); ++I)
            Controls.push_back(Page->GetControl(I));
        // Without this, a page with no controls would pass the loops below. The pairs, check
        // boxes, buttons and grids named in this test program already make 14 + 5 + 12 + 2 = 33,
        // and the rest of the page brings it to at least 40.
        ASSERT_GE(Controls.size(), 40u);
        for (std::size_t I = 0; I < Controls.size(); ++I) {
            const TRect A = Controls[I]->GetBoundsRect();
            SCOPED_TRACE(Controls[I]->GetName());
            EXPECT_GE(A.Left, 0);
            EXPECT_GE(A.Top, 0);
            EXPECT_LE(A.Right, W);
            EXPECT_LE(A.Bottom, H);
            // Starting at I + 1 compares each pair once and never a control with itself. Right and
            // Bottom lie just outside a rectangle, so controls that merely touch count as apart.
            for (std::size_t J = I + 1; J < Controls.size(); ++J) {
                const TRect B = Controls[J]->GetBoundsRect();
                const bool Apart =
                    A.Right <= B.Left || B.Right <= A.Left || A.Bottom <= B.Top || B.Bottom <= A.Top;
                EXPECT_TRUE(Apart) << "overlaps " << Controls[J]->GetName();
            }
        }
        for (const char* Grid : {"gridPreferences", "gridUniversalSettings"})
            EXPECT_EQ(H - Find<TControl>(Form, Grid)->GetBoundsRect().Bottom, 8) << Grid;
        // The lists line up with their groups' buttons at the smallest width
        // and leave the page's margin at the right.
        const TRect Right = Find<TControl>(Form, "gridUniversalSettings")->GetBoundsRect();
        EXPECT_EQ(Right.Left, Find<TControl>(Form, "btnUniversalSettingsDownload")->GetLeft());
        EXPECT_EQ(W - Right.Right, 12);
        if (Size.W == 784) {
            EXPECT_EQ(Right.Right, Find<TControl>(Form, "btnUniversalSettingsImport")->GetBoundsRect().Right);
        }
        // Wider than the design, both lists widen: the left one by half of
        // the gain, the right one with its group moved by that half.
        const TRect Left = Find<TControl>(Form, "gridPreferences")->GetBoundsRect();
        // Below 800 the gain is held at 0, so the left list keeps its 362 pixels and the right one
        // its start at 410. For a page 1000 wide the gain is 200: the left list becomes 462 wide
        // and the right one starts at 510.
        const Integer Gain = std::max<Integer>(0, W - 800);
        EXPECT_EQ(362 + Gain / 2, Left.Width());
        // The right list ends 12 before the page's edge. On a page 1000 wide it runs from 510 to
        // 988, which is 478 against 462 on the left, a difference of 16. An odd gain adds one
        // more, because the half is rounded down: at 1001 the widths are 479 and 462.
        EXPECT_LE(std::abs(Right.Width() - Left.Width()), 16 + 1);
        EXPECT_EQ(410 + Gain / 2, Right.Left);
        // The width is part of the name, and it differs for each size, so the three pictures do
        // not overwrite one another.
        const std::string Png = testing::TempDir() + "keldro-preferences-" + std::to_string(Size.W) + ".png";
        EXPECT_TRUE(SaveWindowPng(Form->GetHandle(), Png.c_str()));
    }
}

namespace {

// The page against the simulated detector, through its own buttons and
// editors.
class MainFormPreferencesSessionTest : public TMainFormSessionTest {
protected:
    void SetUp() override {
        TMainFormSessionTest::SetUp();
        Form = S->Form;
        // The window's own connection handling takes the detector (read-only
        // off), enabling the transfer buttons.
        Form->cbReadOnly->SetChecked(false);
        // csLoading is the VCL's state for a component whose properties are being read in, so the
        // handler is attached under the same condition as when a form loads. The flag is cleared
        // again before Enumerate is called.
        Form->USB->SetComponentStateFlag(csLoading, true);
        Form->USB->SetOnEnumerate(TJvHidEnumerateEvent(Form, &TfrmMain::USBEnumerate));
        Form->USB->SetComponentStateFlag(csLoading, false);
        Form->USB->Enumerate();
        PumpMessages();
        // Each dialog is recorded in Asked and answered at once, so no test waits for a user. An
        // empty Answer cancels the dialog; any other text is returned with OK, here as the file
        // name. The responder that was set before is kept for TearDown.
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Asked.push_back(R);
            A = Answer.empty() ? TDialogAnswer(IDCANCEL) : TDialogAnswer(IDOK, Answer);
            return true;
        });
        Form->Show();
        Form->pcMain->SetActivePageIndex(1);
        PumpMessages();
    }
    void TearDown() override {
        // The responder captures this object, so it is taken out before the session is torn down
        // and the fixture goes away.
        SetDialogResponder(Previous);
        TMainFormSessionTest::TearDown();
    }
    // Pressing goes through the button itself, and a disabled one is reported as a failure, since
    // a user could not press it either. A failed assertion leaves only this method: the test that
    // called it goes on without the click.
    void Press(const char* Button) {
        auto* B = Find<TJvImgBtn>(Form, Button);
        ASSERT_NE(B, nullptr) << Button;
        ASSERT_TRUE(B->GetEnabled()) << Button;
        B->Click();
    }
    bool Done() { return S->Answered(); }
    Integer Value(const char* Field) { return Live(0)->FieldByName(Field)->GetAsInteger(); }
    bool Flag(const char* Field) { return Live(0)->FieldByName(Field)->GetAsBoolean(); }
    // Every editor of the page shows t0.
    void ExpectEditorsShowT0() {
        // The editors are compared with whatever t0 holds now and not with fixed numbers. Callers
        // therefore check t0 itself separately; the two checks together show that the expected
        // values reached the screen.
        for (const TPairRow& P : Pairs) {
            SCOPED_TRACE(P.Field);
            EXPECT_EQ(Find<TcxDBTrackBar>(Form, P.Bar)->GetPosition(), Value(P.Field));
            EXPECT_EQ(SpinValue(Find<TcxDBSpinEdit>(Form, P.Spin)), Value(P.Field));
        }
        for (const TCheckRow& C : Checks) {
            SCOPED_TRACE(C.Name);
            auto* Box = Find<TcxDBCheckBox>(Form, C.Name);
            EXPECT_EQ(Box->GetChecked(), Flag(C.Field));
            EXPECT_EQ(Box->GetProperties()->GetCaption(), Flag(C.Field) ? C.On : C.Off);
        }
    }
    // Gives a control the keyboard focus and presses a key on it.
    void Key(TWinControl* Control, WORD VirtKey) {
        Control->SetFocus();
        // The focus change is handled before the key arrives, so the key goes to this control and
        // not to the one that had the focus before.
        PumpMessages();
        InjectKey(VirtKey, true);
        InjectKey(VirtKey, false);
        PumpMessages();
    }

    TfrmMain* Form = nullptr;
    TDialogResponder Previous;
    // This list is not emptied during a test, so its size and indexes count the dialogs since
    // SetUp.
    std::vector<TDialogRequest> Asked;
    AnsiString Answer;
    TCoreTempDir Dir;
};

} // namespace

TEST_F(MainFormPreferencesSessionTest, DownloadShowsTheDetectorsValuesInEveryEditor) {
    // Preferences: pinpoint on, show sensitivity off, display timeout on,
    // show mode info on, contrast 7 (payload offsets).
    Model().SetPreferencesByte(2, 1);
    Model().SetPreferencesByte(9, 0);
    Model().SetPreferencesByte(10, 1);
    Model().SetPreferencesByte(11, 1);
    Model().SetPreferencesByte(13, 7);
    // Universal: manual, 17, -2, volume 12, threshold 44, pitch 8, noise 11.
    Model().SetUniversalByte(2, 1);
    Model().SetUniversalByte(3, 17);
    // The level is a signed byte on the wire: 0xFE is 254, and 254 - 256 gives the -2 expected
    // below.
    Model().SetUniversalByte(4, 0xFE);
    Model().SetUniversalByte(5, 12);
    Model().SetUniversalByte(7, 44);
    Model().SetUniversalByte(9, 8);
    Model().SetUniversalByte(10, 11);
    Press("btnPreferencesDownload");
    // The first reply has to be in before the next button is pressed, because the page refuses
    // clicks while a download is running.
    ASSERT_TRUE(Done());
    Press("btnUniversalSettingsDownload");
    ASSERT_TRUE(Done());
    // Show sensitivity is the only flag that is off, so a mix-up between it and one of the others
    // would show here.
    EXPECT_EQ((TPreferenceValues{7, true, false, true, true}), ReadPreferences(Live(0), LivePreferenceNames));
    EXPECT_EQ((TUniversalValues{true, 17, -2, 12, 44, 8, 11}), ReadUniversal(Live(0), LiveUniversalNames));
    ExpectEditorsShowT0();
    // A negative level is marked from the value up to 0, so the mark starts at -2.
    EXPECT_EQ(Form->tbSensitivityAutoLevel->GetTrackBarProperties()->GetSelectionStart(), -2);
    EXPECT_EQ(Form->cbSensitivity->GetProperties()->GetCaption(), "   Manual ");
}

TEST_F(MainFormPreferencesSessionTest, MovingABarOrASpinEditChangesT0AndThePairFollows) {
    // A key on the track bar moves it one step and writes t0 at once.
    Key(Form->tbContrast, VK_RIGHT);
    EXPECT_EQ(Value(F::Contrast), 16);
    EXPECT_EQ(SpinValue(Find<TcxDBSpinEdit>(Form, "seContrast")), 16);
    EXPECT_EQ(Form->tbContrast->GetTrackBarProperties()->GetSelectionEnd(), 16);
    // The spin edit's up key does the same the other way round.
    auto* Spin = Find<TcxDBSpinEdit>(Form, "seNoiseCancel");
    Key(Spin, VK_UP);
    EXPECT_EQ(Value(F::NoiseCancel), 7);
    EXPECT_EQ(Form->tbNoiseCancel->GetPosition(), 7);
    EXPECT_EQ(Form->tbNoiseCancel->GetTrackBarProperties()->GetSelectionEnd(), 7);
    // Dragging a thumb to the bar's far end takes the field to its maximum.
    TcxDBTrackBar* Bar = Form->tbAudioTresholdLevel;
    const Integer Y = Bar->GetHeight() / 2;
    Integer ThumbX = -1;
    // The thumb's place is found by asking the bar: the scan goes from left to right at half
    // height and stops at the first pixel that stands for the current value. This keeps the test
    // independent of the bar's width and margins.
    for (Integer X = 0; X < Bar->GetWidth() && ThumbX < 0; ++X)
        if (Bar->GetPositionAtPoint(TPoint{X, Y}) == Value(F::AudioThresholdLevel)) ThumbX = X;
    ASSERT_GE(ThumbX, 0);
    const TPoint From = Bar->ClientToScreen(TPoint{ThumbX + 1, Y});
    // The target lies 20 pixels beyond the right edge, so the bar has to keep following the mouse
    // outside its own area and hold the value at its maximum of 50.
    const TPoint To = Bar->ClientToScreen(TPoint{Bar->GetWidth() + 20, Y});
    InjectMouseMove(From.X, From.Y);
    InjectMouseButton(TInjectedButton::Left, true, From.X, From.Y);
    // Messages are handled after each step, so that the press is taken at the thumb before the
    // mouse moves on and the release comes after the move.
    PumpMessages();
    InjectMouseMove(To.X, To.Y);
    PumpMessages();
    InjectMouseButton(TInjectedButton::Left, false, To.X, To.Y);
    PumpMessages();
    EXPECT_EQ(Value(F::AudioThresholdLevel), 50);
    EXPECT_EQ(SpinValue(Find<TcxDBSpinEdit>(Form, "seAudioTresholdLevel")), 50);
    EXPECT_EQ(Bar->GetTrackBarProperties()->GetSelectionEnd(), 50);
    // A check box posts at once and tells its new state.
    Key(Form->cbDisplayTimeout, VK_SPACE);
    EXPECT_TRUE(Flag(F::DisplayTimeout));
    EXPECT_EQ(Form->cbDisplayTimeout->GetProperties()->GetCaption(), "   ON ");
    // What the editors wrote is what an upload sends.
    Press("btnPreferencesUpload");
    S->Settle();
    // 16 is the contrast set by the arrow key and the 1 below is the timeout set by the space bar,
    // so values entered through the editors have gone through t0 to the detector.
    EXPECT_EQ(Model().GetPreferencesByte(13), 16);
    EXPECT_EQ(Model().GetPreferencesByte(10), 1);
}

TEST_F(MainFormPreferencesSessionTest, UploadChangesTheDetectorAndRestoreDefaultsComesBack) {
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, TPreferenceValues{9, true, false, true, true});
        AssignUniversal(Live(0), LiveUniversalNames, TUniversalValues{true, 21, -1, 29, 48, 14, 10});
    });
    Press("btnPreferencesUpload");
    // The first upload is given time to finish before the second begins, as a click during a
    // running transfer is refused.
    S->Settle();
    Press("btnUniversalSettingsUpload");
    S->Settle();
    EXPECT_EQ(Model().GetPreferencesByte(13), 9);
    EXPECT_EQ(Model().GetPreferencesByte(2), 1);
    EXPECT_EQ(Model().GetUniversalByte(3), 21);
    // The level -1 travels as a signed byte, which makes it 0xFF.
    EXPECT_EQ(Model().GetUniversalByte(4), 0xFF);
    EXPECT_EQ(Model().GetUniversalByte(7), 48);

    Press("btnPreferencesRestoreDefaults");
    Press("btnUniversalSettingsRestoreDefaults");
    EXPECT_EQ(DefaultPreferences(), ReadPreferences(Live(0), LivePreferenceNames));
    EXPECT_EQ(DefaultUniversal(), ReadUniversal(Live(0), LiveUniversalNames));
    ExpectEditorsShowT0();
    // The detector keeps what was uploaded.
    Press("btnUniversalSettingsDownload");
    ASSERT_TRUE(Done());
    EXPECT_EQ((TUniversalValues{true, 21, -1, 29, 48, 14, 10}), ReadUniversal(Live(0), LiveUniversalNames));
    ExpectEditorsShowT0();
}

TEST_F(MainFormPreferencesSessionTest, SavedCopiesAppearInTheListAndLoadBringsOneBack) {
    TProgramTables* T = Form->GetTables();
    // Four copies before: the next is number 5.
    for (int I = 0; I < 4; ++I)
        Press("btnUniversalSettingsSave");
    // 3 differs from the default of 15, so it can be told below whether Load really brought the
    // copy back.
    EditAndPost(Live(0), [&] { Live(0)->FieldByName(F::AudioThresholdPitch)->SetAsInteger(3); });
    Press("btnUniversalSettingsSave");
    auto* View = Find<TcxGridDBTableView>(Form, "viewUniversalSettings");
    TcxCustomDataController* D = View->GetDataController();
    ASSERT_EQ(D->GetRecordCount(), 5);
    std::vector<AnsiString> Names;
    // A row is a position on the screen, and GetRowInfo turns it into the index of its record,
    // which is what GetValue needs. Item 1 is the name column. The names are searched and not
    // compared by position, so the list's order does not matter here.
    for (Integer R = 0; R < D->GetRecordCount(); ++R)
        Names.push_back(VarToStr(D->GetValue(D->GetRowInfo(R).RecordIndex, 1)));
    EXPECT_NE(std::find(Names.begin(), Names.end(), "My Settings #005"), Names.end());
    EXPECT_TRUE(Form->btnUniversalSettingsLoad->GetEnabled());

    Press("btnUniversalSettingsRestoreDefaults");
    EXPECT_EQ(Value(F::AudioThresholdPitch), 15);
    // Load takes the copy the table stands on, so the cursor is put on the last one, which was
    // saved with the pitch of 3.
    T->T0bm->Last();
    Press("btnUniversalSettingsLoad");
    EXPECT_EQ(Value(F::AudioThresholdPitch), 3);
    EXPECT_EQ(SpinValue(Find<TcxDBSpinEdit>(Form, "seAudioTresholdPitch")), 3);

    Press("btnPreferencesSave");
    Press("btnPreferencesSave");
    // After a save the table stands on the new copy, so its name can be read without moving the
    // cursor. Preference names count with two digits, universal ones with three.
    EXPECT_EQ(T->T0am->FieldByName("ID")->GetAsString(), "My preferences #02");
    EXPECT_EQ(Find<TcxGridDBTableView>(Form, "ViewPreferences")->GetDataController()->GetRecordCount(), 2);
}

TEST_F(MainFormPreferencesSessionTest, GlbExportAndImportGoThroughTheDialogs) {
    EditAndPost(Live(0), [&] {
        AssignUniversal(Live(0), LiveUniversalNames, TUniversalValues{true, 22, -1, 30, 30, 15, 6});
    });
    // With an empty answer the dialog is cancelled. The export must still have asked with the
    // right extension and filter, but must leave no file behind.
    Answer = "";
    Press("btnUniversalSettingsExport");
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Kind, dkSaveFile);
    EXPECT_EQ(Asked[0].DefaultExt, "glb");
    EXPECT_EQ(Asked[0].Filter, "E-Trac Universal Settings files (*.glb)|*.glb");
    EXPECT_FALSE(FileExists(Dir / "mine.glb"));
    Answer = Dir / "mine.glb";
    Press("btnUniversalSettingsExport");
    const std::vector<Byte> Bytes = ReadFileBytes(Dir / "mine.glb");
    ASSERT_EQ(Bytes.size(), 26u);
    // Bytes 4 to 12 hold the settings: 0x01 for manual, 0x16 for 22, 0xFF for -1, 0x1E for 30,
    // 0x0F for 15 and 0x06 for 6. Volume and threshold are both 30, so a swap of those two would
    // not be noticed here.
    EXPECT_EQ((std::vector<Byte>(Bytes.begin() + 4, Bytes.begin() + 13)),
              (std::vector<Byte>{0x01, 0x16, 0xFF, 0x1E, 0x1E, 0x1E, 0x1E, 0x0F, 0x06}));
    EXPECT_EQ(Bytes[22], 0x63);

    // The defaults are put back first, so the values compared at the end can only have come from
    // the imported file. Answer still holds the path of the export, so the import opens that same
    // file.
    Press("btnUniversalSettingsRestoreDefaults");
    Press("btnUniversalSettingsImport");
    // The three requests are the cancelled export, the export that wrote the file, and this
    // import.
    ASSERT_EQ(Asked.size(), 3u);
    EXPECT_EQ(Asked[2].Kind, dkOpenFile);
    EXPECT_EQ((TUniversalValues{true, 22, -1, 30, 30, 15, 6}), ReadUniversal(Live(0), LiveUniversalNames));
    ExpectEditorsShowT0();
}

TEST_F(MainFormPreferencesSessionTest, UnpluggingDisablesThePagesTransferButtons) {
    for (const char* Name : {"btnPreferencesDownload", "btnPreferencesUpload", "btnUniversalSettingsDownload",
                             "btnUniversalSettingsUpload"})
        EXPECT_TRUE(Find<TJvImgBtn>(Form, Name)->GetEnabled()) << Name;
    S->Detector.Unplug();
    // The removal reaches the window through messages, so the test handles them until the
    // connection timer is off and only then looks at the buttons.
    PumpUntil([this] { return !Form->timerConnection->GetEnabled(); });
    for (const char* Name : {"btnPreferencesDownload", "btnPreferencesUpload", "btnUniversalSettingsDownload",
                             "btnUniversalSettingsUpload"})
        EXPECT_FALSE(Find<TJvImgBtn>(Form, Name)->GetEnabled()) << Name;
}

// Each of the page's twelve buttons plays "click" before anything else when
// the sound switch is on, and nothing when it is off.
TEST_F(MainFormPreferencesSessionTest, EveryButtonBeginsWithItsClickWhenTheSoundIsOn) {
    // A copy in each list, so that both Load buttons can be pressed.
    Press("btnPreferencesSave");
    Press("btnUniversalSettingsSave");
    TSoundNames Sounds;
    for (bool On : {true, false}) {
        Form->SetSoundOn(On);
        for (const TButtonRow& B : Buttons) {
            SCOPED_TRACE(std::string(B.Name) + (On ? " on" : " off"));
            // Each press gets a new sink, so the first name recorded belongs to this button and
            // not to the one before. Answer is empty throughout, so Export and Import are
            // cancelled, but their click is still expected.
            auto Sink = std::make_shared<TRecordingSoundSink>();
            SetSoundSink(Sink);
            Press(B.Name);
            EXPECT_TRUE(Done());
            // The wait is needed with the sound off as well: a sound that arrived late would
            // otherwise be missed and the check for silence would pass too early.
            WaitForSoundIdle();
            const std::vector<AnsiString> Names = Sounds.Names(*Sink);
            if (On) {
                ASSERT_FALSE(Names.empty());
                EXPECT_EQ(Names.front(), "click");
            } else {
                EXPECT_TRUE(Names.empty());
            }
        }
    }
    // The recording sink is replaced at the end, so sounds played during teardown or in later
    // tests do not go into it.
    SetSoundSink(CreateSilentSoundSink());
}


// A value typed into the page while a download of it waits for its reply,
// or while the whole detector is being downloaded, is refused as a click
// is, with the word in the status strip: the value stays, the reply then
// fills it and every editor shows what the detector sent. Afterwards the
// same key moves the value.
TEST_F(MainFormPreferencesSessionTest, AValueTypedWhileATransferRunsIsRefusedAndTold) {
    struct TCase {
        const char* What;
        bool Batch;
        const char* Told;
    };
    for (const TCase& C : {TCase{"preferences download", false, "Click not taken: a download is running"},
                           TCase{"whole download", true, "Click not taken: a transfer is running"}}) {
        SCOPED_TRACE(C.What);
        // The numbers keep the outcomes apart: t0 starts at 20, an accepted key would make it 21,
        // the reply brings 7, and the key pressed afterwards gives 8.
        Model().SetPreferencesByte(13, 7);
        EditAndPost(Live(0), [&] { Live(0)->FieldByName(F::Contrast)->SetAsInteger(20); });
        // -1 lies outside the contrast range of 1 to 30, so During also tells whether the key has
        // been pressed yet.
        Integer Before = -1, During = -1;
        AnsiString Told;
        const auto Type = [&] {
            Before = Value(F::Contrast);
            // The caption is emptied just before the key, so the text read afterwards can only be
            // the answer to this key.
            Form->lblTransferStatus->SetCaption("");
            Key(Form->tbContrast, VK_RIGHT);
            During = Value(F::Contrast);
            Told = Form->lblTransferStatus->GetCaption();
        };
        if (C.Batch) {
            const std::size_t Start = S->Detector.GetRequests().size();
            S->OnWaitStep = [&] {
                // The key is pressed once, after at least three new requests have gone out, when
                // the whole download is well under way. The test on During keeps later wait steps
                // from pressing it again.
                if (During < 0 && S->Detector.GetRequests().size() - Start >= 3) Type();
            };
            Form->btnBDownloadClick(nullptr);
            // The hook refers to local variables of this turn of the loop, so it is removed as
            // soon as the download handler returns.
            S->OnWaitStep = nullptr;
        } else {
            // Replies are held back before the button is pressed, so the download is certain to be
            // still waiting when the key arrives. They are released afterwards to let it finish.
            S->Detector.HoldReplies(true);
            Press("btnPreferencesDownload");
            Type();
            S->Detector.HoldReplies(false);
            S->Detector.ReleaseHeldReplies();
            ASSERT_TRUE(Done());
        }
        // Had the key never been pressed, both would still be -1 and equal; the comparison of the
        // told text after this catches that case, as Told would be empty.
        EXPECT_EQ(Before, During) << "the typed value was not taken";
        EXPECT_EQ(C.Told, Told);
        EXPECT_EQ(7, Value(F::Contrast));
        ExpectEditorsShowT0();
        // The refusal is told in the status strip only, not in a dialog. The text after the check
        // is read only when it fails, and then there is a first entry to read.
        EXPECT_TRUE(Asked.empty()) << Asked.front().Text;
        Key(Form->tbContrast, VK_RIGHT);
        EXPECT_EQ(8, Value(F::Contrast));
        EXPECT_EQ(8, Form->tbContrast->GetPosition());
    }
}
