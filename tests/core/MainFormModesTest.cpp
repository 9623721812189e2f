// The modes page end to end: its editors follow the mode chosen in cbMode,
// its buttons work on that mode against the simulated detector, the tables
// and the files, and its preview draws the shown mode's pattern.
#include "core/MainForm.h"

#include "CoreTestSupport.h"
#include "MainFormSession.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/LiveValues.h"
#include "core/ModeFile.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxDBEditDataBinding.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTrackBar.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"

#include <string>
#include <vector>

namespace {

// The form under test belongs to the session S, which also holds the simulated detector. The tests
// change a mode through its live table or its pattern, act on the form, and then read captions,
// bindings, pixels or the detector's memory. A mode's index is the same in cbMode, in Live() and
// in the tables' dsT array, with 0 the Current Mode.
class MainFormModesTest : public TMainFormSessionTest {
protected:
    TfrmMain* F() { return S->Form; }
    // Needs at least one request to have been sent, since back() of an empty vector is undefined;
    // call it only after a click that talks to the detector.
    TDetectorRequest LastRequest() { return S->Detector.GetRequests().back(); }
    // Tests assert this before they look at what a reply wrote. The result matters: on false the
    // tables may still hold the old values.
    bool Done() { return S->Answered(); }
    // An ASSERT inside a helper leaves only the helper, so after a failed choice the test is
    // marked failed but runs on with the old item.
    void Choose(TcxComboBox* Box, Integer Index) {
        Box->SetItemIndex(Index);
        ASSERT_EQ(Index, Box->GetItemIndex());
    }
    // The texts carry three spaces on each side, and the comparisons in the tests include them.
    AnsiString Caption(TcxDBCheckBox* Box) {
        return static_cast<TcxCheckBoxProperties*>(Box->GetProperties())->GetCaption();
    }
    // The thirteen mode editors' bindings, by name.
    std::vector<std::pair<AnsiString, TcxDBEditDataBinding*>> ModeEditors() {
        // The result follows the form's component order. An editor counts only if it has the tag,
        // is a TcxCustomEdit and has a database binding; whatever fails one of these is skipped
        // without a failure, so the number found has to be checked by the caller.
        std::vector<std::pair<AnsiString, TcxDBEditDataBinding*>> Found;
        for (Integer I = 0; I < F()->GetComponentCount(); ++I) {
            TComponent* C = F()->GetComponent(I);
            if (C->GetTag() != TfrmMain::ModeEditorTag) continue;
            auto* Edit = dynamic_cast<TcxCustomEdit*>(C);
            if (Edit == nullptr) continue;
            if (auto* B = dynamic_cast<TcxDBEditDataBinding*>(Edit->GetDataBinding()))
                Found.emplace_back(C->GetName(), B);
        }
        return Found;
    }
    // The displayed colour of preview cell (Col, Row), 0-based, as 0xRRGGBB.
    std::uint32_t PreviewCell(Integer Col, Integer Row) {
        // Reads the colour from the window itself, so the modes page must be shown and its
        // painting finished, or the result is whatever covers that spot. The failure value
        // 0xFFFFFFFF cannot be mistaken for a colour, because a real result has its top byte
        // masked off.
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        if (!ReadWindowPixels(F()->GetHandle(), Pixels, W, H)) return 0xFFFFFFFF;
        RECT R{};
        GetWindowRect(F()->GetHandle(), &R);
        // Cells are 3 by 3 pixels, and the added 1 hits the middle one. Cell (49, 34) gives the
        // point (148, 103), inside its rectangle from (147, 102) to (150, 105).
        const TPoint P = F()->gridModesPattern->ClientToScreen(TPoint{Col * 3 + 1, Row * 3 + 1});
        // The pixels are counted from the window's outer corner, not from its client area, so the
        // screen position is taken relative to the window rectangle.
        const int X = P.x - R.left, Y = P.y - R.top;
        if (X < 0 || Y < 0 || X >= W || Y >= H) return 0xFFFFFFFF;
        return Pixels[static_cast<std::size_t>(Y) * W + X] & 0xFFFFFF;
    }
    // Goes through the page button's own handler, as a user's click would, and returns only after
    // the painting is done, so that PreviewCell can be called straight away.
    void ShowModesPage() {
        F()->Show();
        F()->TabButtonClick(F()->JvTransparentButton2);
        Settled();
    }
    void Settled() {
        // Handling one message can post another, so a single pass might leave some waiting. Update
        // then paints what is still marked invalid; it marks nothing itself, which is what lets a
        // test show that a changed pattern has not been redrawn yet.
        for (int I = 0; I < 5; ++I)
            Application->ProcessMessages();
        F()->Update();
    }

    // Must stay declared before Asked and Answer, which refer to its members: fields are
    // initialised in the order of their declaration. Until a test sets Answer, the file dialogs
    // come back cancelled.
    TScriptedDialogs Dialogs;
    std::vector<TDialogRequest>& Asked = Dialogs.Asked;
    AnsiString& Answer = Dialogs.Answer;
    TCoreTempDir Dir;
};

TEST_F(MainFormModesTest, TheThirteenModeEditorsAndTheSelectors) {
    struct TEditor {
        const char* Name;
        const char* Field;
        Integer Min, Max; // 0, 0: no range
    };
    // Thirteen editors cover ten fields, because each of the three ranged fields has both a track
    // bar and a spin edit. The names are looked up with FindComponent, so they must be spelled as
    // the components are, seAudiTOneIDVariability included.
    const TEditor Editors[] = {
        {"cbRecoveryDeep", "_recovery_deep", 0, 0},
        {"cbRecoveryFast", "_recovery_fast", 0, 0},
        {"cbTrashDensity", "_trash_density", 0, 0},
        {"cbGround", "_ground", 0, 0},
        {"cbAudioToneIDSounds", "_audio_tone_id_sounds", 0, 0},
        {"tbVolumeGain", "_audio_volume_gain", 1, 30},
        {"seVolumeGain", "_audio_volume_gain", 1, 30},
        {"tbAudioToneIDVariability", "_audio_tone_id_variability", 1, 30},
        {"seAudiTOneIDVariability", "_audio_tone_id_variability", 1, 30},
        {"tbAudioToneIDLimits", "_audio_tone_id_limits", 1, 30},
        {"seAudioToneIDLimits", "_audio_tone_id_limits", 1, 30},
        {"cbAudioResponse", "_audio_response", 0, 0},
        {"cbAudioNoOfTones", "_audio_no_of_tones", 0, 0},
    };
    // Together with the lookups below, this proves the set is exact: thirteen different names are
    // each found with the tag and a binding, so a total of thirteen leaves no room for another
    // tagged editor.
    ASSERT_EQ(13u, ModeEditors().size());
    for (const TEditor& E : Editors) {
        SCOPED_TRACE(E.Name);
        auto* Edit = dynamic_cast<TcxCustomEdit*>(F()->FindComponent(E.Name));
        ASSERT_NE(nullptr, Edit);
        EXPECT_EQ(TfrmMain::ModeEditorTag, Edit->GetTag());
        EXPECT_EQ(F()->tsModes, Edit->GetParent());
        // Without immediate posting a change would stay in the editor until it lost the focus, and
        // the other editor on the same field would lag behind.
        EXPECT_TRUE(Edit->GetProperties()->ImmediatePost);
        auto* Binding = dynamic_cast<TcxDBEditDataBinding*>(Edit->GetDataBinding());
        ASSERT_NE(nullptr, Binding);
        // cbMode starts at item 0, so the bindings start at the Current Mode's data source.
        EXPECT_EQ(F()->GetTables()->dsT[0], Binding->GetDataSource());
        ASSERT_NE(nullptr, Binding->GetField());
        EXPECT_EQ(E.Field, Binding->GetField()->GetFieldName());
        // The bar's selection is the mark that runs from the minimum to the present value. Its
        // start is fixed and checked here; the other tests follow its end.
        if (auto* Bar = dynamic_cast<TcxDBTrackBar*>(Edit)) {
            EXPECT_EQ(E.Min, Bar->GetTrackBarProperties()->GetMin());
            EXPECT_EQ(E.Max, Bar->GetTrackBarProperties()->GetMax());
            EXPECT_EQ(E.Min, Bar->GetTrackBarProperties()->GetSelectionStart());
        }
        // Both editors of a field get the same limits from the table above, so neither can hold a
        // value that the other would refuse.
        if (auto* Spin = dynamic_cast<TcxDBSpinEdit*>(Edit)) {
            auto* P = static_cast<TcxCustomSpinEditProperties*>(Spin->GetProperties());
            EXPECT_EQ(E.Min, P->GetMinValue());
            EXPECT_EQ(E.Max, P->GetMaxValue());
        }
    }
    // Takes the common base class, so it serves the plain mode selectors as well as the data-bound
    // combo boxes.
    auto Items = [](TcxCustomComboBox* Box) {
        std::vector<AnsiString> L;
        TStrings* S = static_cast<TcxCustomComboBoxProperties*>(Box->GetProperties())->GetItems();
        for (Integer I = 0; I < S->GetCount(); ++I)
            L.push_back(S->Get(I));
        return L;
    };
    // The order matters, since an item's index picks the mode. The factory modes are appended
    // after these five, which makes Factory Beach item 7 of cbModeDownload; they can be fetched
    // but are offered neither for editing nor as an upload target.
    const std::vector<AnsiString> Editable = {"Current Mode", "My Mode 1", "My Mode 2", "My Mode 3", "My Mode 4"};
    std::vector<AnsiString> All = Editable;
    for (const char* Factory : {"Factory Coins", "Factory High Trash", "Factory Beach", "Factory Relics"})
        All.push_back(Factory);
    EXPECT_EQ(Editable, Items(F()->cbMode));
    EXPECT_EQ(Editable, Items(F()->cbModeUpload));
    EXPECT_EQ(All, Items(F()->cbModeDownload));
    EXPECT_EQ((std::vector<AnsiString>{"Normal", "Long", "Smooth", "Pitch Hold"}), Items(F()->cbAudioResponse));
    EXPECT_EQ((std::vector<AnsiString>{"1", "2", "4", "Multi"}), Items(F()->cbAudioNoOfTones));
    for (TcxComboBox* Box : {F()->cbMode, F()->cbModeUpload, F()->cbModeDownload})
        EXPECT_EQ(0, Box->GetItemIndex()) << Box->GetName();

    EXPECT_EQ("Double Click to Edit Pattern", F()->gridModesPattern->GetHint());
    EXPECT_EQ(50, F()->gridModesPattern->GetColCount());
    EXPECT_EQ(35, F()->gridModesPattern->GetRowCount());
    // The first cell is the first one shown.
    EXPECT_EQ(Rect(0, 0, 3, 3), F()->gridModesPattern->CellRect(0, 0));
    // The last cell starts at 49 * 3 = 147 and 34 * 3 = 102, so the whole pattern fills 150 by 105
    // pixels with no lines between the cells.
    EXPECT_EQ(Rect(147, 102, 150, 105), F()->gridModesPattern->CellRect(49, 34));
}

TEST_F(MainFormModesTest, CaptionsAndMarksTellTheStateOfTheShownMode) {
    // The start's values: recovery off, ground and tone ID sounds on, trash
    // density off.
    EXPECT_EQ("   OFF   ", Caption(F()->cbRecoveryDeep));
    EXPECT_EQ("   OFF   ", Caption(F()->cbRecoveryFast));
    EXPECT_EQ("   Neutral   ", Caption(F()->cbGround));
    // This caption runs against its field: false reads High and true reads Low.
    EXPECT_EQ("   High   ", Caption(F()->cbTrashDensity));
    EXPECT_EQ("   Conduct   ", Caption(F()->cbAudioToneIDSounds));
    TDataSet* T0 = Live(0);
    EditAndPost(T0, [&] {
        T0->FieldByName("_recovery_deep")->SetAsBoolean(true);
        T0->FieldByName("_recovery_fast")->SetAsBoolean(true);
        T0->FieldByName("_ground")->SetAsBoolean(false);
        T0->FieldByName("_trash_density")->SetAsBoolean(true);
        T0->FieldByName("_audio_tone_id_sounds")->SetAsBoolean(false);
        // Three different numbers, so that a mark tied to the wrong field shows up below.
        T0->FieldByName("_audio_volume_gain")->SetAsInteger(7);
        T0->FieldByName("_audio_tone_id_variability")->SetAsInteger(8);
        T0->FieldByName("_audio_tone_id_limits")->SetAsInteger(9);
    });
    EXPECT_EQ("   ON   ", Caption(F()->cbRecoveryDeep));
    EXPECT_EQ("   ON   ", Caption(F()->cbRecoveryFast));
    EXPECT_EQ("   Difficult   ", Caption(F()->cbGround));
    EXPECT_EQ("   Low   ", Caption(F()->cbTrashDensity));
    EXPECT_EQ("   Ferrous   ", Caption(F()->cbAudioToneIDSounds));
    EXPECT_EQ(7, F()->tbVolumeGain->GetTrackBarProperties()->GetSelectionEnd());
    EXPECT_EQ(8, F()->tbAudioToneIDVariability->GetTrackBarProperties()->GetSelectionEnd());
    EXPECT_EQ(9, F()->tbAudioToneIDLimits->GetTrackBarProperties()->GetSelectionEnd());
}

// A mode that is not shown changes (a reply, a file, a loaded copy): the
// shown mode's captions and marks stay those of the shown mode.
TEST_F(MainFormModesTest, AnotherModesChangeLeavesTheShownCaptions) {
    // Each value differs from what the shown mode holds, so a handler that took any table's change
    // for the shown mode's would give Difficult, ON and 3 instead of the values expected below.
    TDataSet* T2 = Live(2);
    EditAndPost(T2, [&] {
        T2->FieldByName("_ground")->SetAsBoolean(false);
        T2->FieldByName("_recovery_deep")->SetAsBoolean(true);
        T2->FieldByName("_audio_volume_gain")->SetAsInteger(3);
    });
    EXPECT_EQ("   Neutral   ", Caption(F()->cbGround));
    EXPECT_EQ("   OFF   ", Caption(F()->cbRecoveryDeep));
    EXPECT_EQ(24, F()->tbVolumeGain->GetTrackBarProperties()->GetSelectionEnd());
}

TEST_F(MainFormModesTest, SwitchingTheShownModeRebindsTheEditorsAndRedrawsThePreview) {
    TDataSet* T2 = Live(2);
    EditAndPost(T2, [&] {
        T2->FieldByName("_ground")->SetAsBoolean(false);
        T2->FieldByName("_trash_density")->SetAsBoolean(true);
        T2->FieldByName("_audio_tone_id_sounds")->SetAsBoolean(false);
        T2->FieldByName("_audio_volume_gain")->SetAsInteger(11);
        T2->FieldByName("_audio_tone_id_limits")->SetAsInteger(5);
        T2->FieldByName("_audio_response")->SetAsString("Long");
    });
    // Set counts columns and rows from 1 while PreviewCell counts from 0: these two cells are the
    // opposite corners, read below as (0, 0) and (49, 34).
    TPatternGrid Pattern;
    Pattern.Set(1, 1, 1);
    Pattern.Set(50, 35, 1);
    Patterns().Slot(10) = Pattern; // My Mode 2
    ShowModesPage();
    // 0xC0DCC0 is how an accepted cell is drawn and 0x646464 how a cell holding 1 is drawn. This
    // first reading shows that the corner is still accepted in the Current Mode, so the later
    // change comes from the switch.
    EXPECT_EQ(0xC0DCC0u, PreviewCell(0, 0));

    Choose(F()->cbMode, 2);
    EXPECT_EQ(2, F()->ShownMode());
    // Every binding has to move: an editor left on the old source would show one mode and write
    // into another.
    for (const auto& [Name, Binding] : ModeEditors())
        EXPECT_EQ(F()->GetTables()->dsT[2], Binding->GetDataSource()) << Name;
    EXPECT_EQ("   Difficult   ", Caption(F()->cbGround));
    EXPECT_EQ("   Low   ", Caption(F()->cbTrashDensity));
    EXPECT_EQ("   Ferrous   ", Caption(F()->cbAudioToneIDSounds));
    EXPECT_EQ("   OFF   ", Caption(F()->cbRecoveryDeep));
    EXPECT_EQ(11, F()->tbVolumeGain->GetTrackBarProperties()->GetSelectionEnd());
    EXPECT_EQ(5, F()->tbAudioToneIDLimits->GetTrackBarProperties()->GetSelectionEnd());
    EXPECT_EQ(11, F()->tbVolumeGain->GetPosition());
    Settled();
    EXPECT_EQ(0x646464u, PreviewCell(0, 0));
    // The neighbour stays accepted, so the preview draws single cells and has not filled the whole
    // area with one colour.
    EXPECT_EQ(0xC0DCC0u, PreviewCell(1, 0));
    EXPECT_EQ(0x646464u, PreviewCell(49, 34));

    // Back to the Current Mode: its values again.
    Choose(F()->cbMode, 0);
    EXPECT_EQ("   Neutral   ", Caption(F()->cbGround));
    EXPECT_EQ(24, F()->tbVolumeGain->GetTrackBarProperties()->GetSelectionEnd());
    Settled();
    EXPECT_EQ(0xC0DCC0u, PreviewCell(0, 0));
}

// A page button repaints the preview even when its page stays the one
// shown: a pattern changed without a repaint of its own shows then.
TEST_F(MainFormModesTest, APageButtonRepaintsThePreview) {
    ShowModesPage();
    EXPECT_EQ(0xC0DCC0u, PreviewCell(4, 5));
    // Written straight into the pattern, so nothing tells the preview about it. Column 5, row 6
    // here is cell (4, 5) of the preview.
    Patterns().CurrentModePattern.Set(5, 6, 1);
    Settled();
    // Guards the meaning of the last check: had the cell already been redrawn here, the click
    // would prove nothing.
    ASSERT_EQ(0xC0DCC0u, PreviewCell(4, 5)) << "repainted before the click";
    F()->JvTransparentButton2->Click();
    Settled();
    EXPECT_EQ(0x646464u, PreviewCell(4, 5));
}

// The page's own buttons click when the sound switch is on and stay silent
// when it is off (the transfers' sounds are the link's).
TEST_F(MainFormModesTest, ButtonsClickWhenTheSoundIsOn) {
    TSoundNames Sounds;
    // Save and Load need a copy to work on. It is made before the first recorder is installed, so
    // its own sound is not counted.
    F()->btnModesSaveAsNewClick(nullptr); // a copy for Save and Load
    for (bool On : {true, false}) {
        F()->SetSoundOn(On);
        for (auto Handler : {&TfrmMain::btnModesRestoreDefaultsClick, &TfrmMain::btnModesSaveAsNewClick,
                             &TfrmMain::btnModesSaveClick, &TfrmMain::btnModesLoadClick,
                             &TfrmMain::btnModesExportClick, &TfrmMain::btnModesImportClick}) {
            // A fresh recorder for each handler keeps one button's sounds out of the next one's
            // result.
            auto Sink = std::make_shared<TRecordingSoundSink>();
            SetSoundSink(Sink);
            (F()->*Handler)(nullptr); // the file dialogs are cancelled
            // Sounds may still be under way when the handler returns; reading the recorder earlier
            // could miss the click.
            WaitForSoundIdle();
            EXPECT_EQ(Sounds.Names(*Sink), On ? std::vector<AnsiString>{"click"} : std::vector<AnsiString>{});
        }
    }
    // The sink is set apart from the form, so the last recorder would otherwise go on receiving
    // sounds after this test.
    SetSoundSink(CreateSilentSoundSink());
    // Export and Import each open one dialog in each of the two passes, and the other four
    // handlers ask nothing: 2 * 2 = 4.
    EXPECT_EQ(4u, Asked.size());
}

// Coming from the preferences page, the modes page shows nothing of it:
// every pixel as a full repaint of the window draws it.
TEST_F(MainFormModesTest, ThePageShownAfterAnotherKeepsNothingOfIt) {
    F()->Show();
    // The button of the modes page comes last, so the window read below has just replaced another
    // page.
    for (TJvTransparentButton* B : {F()->JvTransparentButton5, F()->JvTransparentButton1, F()->JvTransparentButton2}) {
        F()->TabButtonClick(B);
        Settled();
        F()->Repaint();
        Settled();
    }
    std::vector<std::uint32_t> Switched, Redrawn;
    int W = 0, H = 0;
    ASSERT_TRUE(ReadWindowPixels(F()->GetHandle(), Switched, W, H));
    // Invalidates and erases the window with all its children and paints before returning, which
    // gives the picture to compare with.
    RedrawWindow(F()->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settled();
    ASSERT_TRUE(ReadWindowPixels(F()->GetHandle(), Redrawn, W, H));
    // Has to hold before the loop: W and H now come from the second reading, and the same index is
    // used in both vectors.
    ASSERT_EQ(Redrawn.size(), Switched.size());
    int Shown = 0;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const std::size_t I = static_cast<std::size_t>(Y) * W + X;
            // The clock in the status strip may tick in between.
            if (Y >= H - 26) continue;
            // Shown goes up only for pixels that differ, because the comparison stands first. The
            // first ten are reported one by one, and the rest only enter the total checked at the
            // end.
            if ((Switched[I] & 0xFFFFFF) != (Redrawn[I] & 0xFFFFFF) && Shown++ < 10)
                ADD_FAILURE() << X << "," << Y << ": " << std::hex << (Switched[I] & 0xFFFFFF) << " shown, "
                              << (Redrawn[I] & 0xFFFFFF) << " when repainted";
        }
    EXPECT_EQ(0, Shown);
}

// Painting the preview only draws: a cell holding neither 0 nor 1 is shown
// as accept and keeps its value.
TEST_F(MainFormModesTest, ThePreviewOnlyDraws) {
    Patterns().CurrentModePattern.Set(3, 2, 7);
    Patterns().CurrentModePattern.Set(4, 2, 1);
    // A copy taken before any painting. Comparing whole patterns and whole records afterwards
    // catches a paint handler that tidies up the 7 or writes to the table.
    const TPatternGrid Before = Patterns().CurrentModePattern;
    const TModeValues Values = ReadMode(Live(0), LiveModeNames());
    ShowModesPage();
    F()->gridModesPattern->Repaint();
    Settled();
    EXPECT_EQ(0xC0DCC0u, PreviewCell(2, 1));
    EXPECT_EQ(0x646464u, PreviewCell(3, 1));
    EXPECT_EQ(Before, Patterns().CurrentModePattern);
    EXPECT_EQ(Values, ReadMode(Live(0), LiveModeNames()));
    // Painting must not leave the table in edit state either, even if no value changed.
    EXPECT_EQ(dsBrowse, Live(0)->GetState());
}

TEST_F(MainFormModesTest, TrackBarAndSpinEditChangeTheShownMode) {
    ShowModesPage();
    Choose(F()->cbMode, 1);
    F()->tbVolumeGain->SetPosition(10);
    // Nothing is posted by hand here: setting the position alone has to reach the field, and the
    // spin edit follows because it is bound to the same one.
    EXPECT_EQ(10, Live(1)->FieldByName("_audio_volume_gain")->GetAsInteger());
    EXPECT_EQ(24, Live(0)->FieldByName("_audio_volume_gain")->GetAsInteger());
    EXPECT_EQ(10, F()->seVolumeGain->GetValue().AsInteger());
    EXPECT_EQ(10, F()->tbVolumeGain->GetTrackBarProperties()->GetSelectionEnd());
    // A step of the spin edit goes into the field at once, and its track bar
    // follows.
    F()->seAudioToneIDLimits->SetFocus();
    Settled();
    // Sent to whichever window has the focus, since the keyboard focus of an editor may sit in an
    // inner window. One step down takes the limit from its starting 30 to 29.
    SendMessage(GetFocus(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(GetFocus(), WM_KEYUP, VK_DOWN, 0);
    Settled();
    EXPECT_EQ(29, Live(1)->FieldByName("_audio_tone_id_limits")->GetAsInteger());
    EXPECT_EQ(29, F()->tbAudioToneIDLimits->GetPosition());
    EXPECT_EQ(29, F()->tbAudioToneIDLimits->GetTrackBarProperties()->GetSelectionEnd());
    // The Current Mode keeps the starting value, so the key changed only the mode chosen in
    // cbMode.
    EXPECT_EQ(30, Live(0)->FieldByName("_audio_tone_id_limits")->GetAsInteger());
}

TEST_F(MainFormModesTest, FactoryModeFetchedIntoTheShownMode) {
    const TPatternGrid Pattern = StripedPattern(3);
    SetFactoryBeach(Model(), PackedBytes(Pattern));
    Choose(F()->cbMode, 3);
    // Item 7 is Factory Beach, after the five editable modes and two other factory ones. The
    // request names it as 0x04, so the item's index is not what gets sent.
    Choose(F()->cbModeDownload, 7);
    F()->btnModesDownload->SetEnabled(true);
    F()->btnModesDownload->Click();
    // Looked at before waiting for the reply: this checks what the click asked for, and the lines
    // after Done check what came back.
    const TDetectorRequest R = LastRequest();
    EXPECT_EQ((TDetectorBytes{0x04, 0x00}), R.Payload);
    EXPECT_EQ(0xC4, R.Check);
    ASSERT_TRUE(Done());
    // The complete record is compared, so a reply value put into the wrong field fails even if the
    // captions happen to look right.
    EXPECT_EQ((TModeValues{9, AnsiString("Smooth"), AnsiString("2"), false, 13, 21, true, true, false, true}),
              ReadMode(Live(3), LiveModeNames()));
    EXPECT_EQ(Pattern, Patterns().ModePattern(3));
    EXPECT_EQ(DefaultMode(25), ReadMode(Live(0), LiveModeNames()));
    // The shown editors tell the fetched mode.
    EXPECT_EQ("   Difficult   ", Caption(F()->cbGround));
    EXPECT_EQ("   Low   ", Caption(F()->cbTrashDensity));
    EXPECT_EQ(9, F()->tbVolumeGain->GetTrackBarProperties()->GetSelectionEnd());
}

// The reply belongs to the mode the user asked for: one shown in its place
// before the reply arrives keeps its own values.
TEST_F(MainFormModesTest, AFetchedModeGoesToTheModeShownAtTheRequest) {
    const TPatternGrid Pattern = StripedPattern(3);
    SetFactoryBeach(Model(), PackedBytes(Pattern));
    const TModeValues ThreeBefore = ReadMode(Live(3), LiveModeNames());
    const TPatternGrid ThreePatternBefore = Patterns().ModePattern(3);
    Choose(F()->cbMode, 1);
    Choose(F()->cbModeDownload, 7);
    F()->btnModesDownload->SetEnabled(true);
    F()->btnModesDownload->Click();
    // Switches between the request and its reply. The target has to be fixed at the click; code
    // that read cbMode when the reply came would fill mode 3 instead of mode 1.
    Choose(F()->cbMode, 3);
    ASSERT_TRUE(Done());
    EXPECT_EQ(9, Live(1)->FieldByName("_audio_volume_gain")->GetAsInteger());
    EXPECT_EQ(Pattern, Patterns().ModePattern(1));
    // Mode 3 is compared with the copies taken at the start, values and pattern separately, as the
    // two are kept in different places.
    EXPECT_EQ(ThreeBefore, ReadMode(Live(3), LiveModeNames()));
    EXPECT_EQ(ThreePatternBefore, Patterns().ModePattern(3));
}

TEST_F(MainFormModesTest, UploadSendsTheShownModeToTheChosenTarget) {
    TDataSet* T0 = Live(0);
    EditAndPost(T0, [&] {
        T0->FieldByName("_audio_volume_gain")->SetAsInteger(17);
        T0->FieldByName("_trash_density")->SetAsBoolean(true);
    });
    Patterns().CurrentModePattern = StripedPattern(6);
    Choose(F()->cbModeUpload, 1);
    F()->btnModesUpload->SetEnabled(true);
    F()->btnModesUpload->Click();
    ASSERT_TRUE(S->Settle());
    const TDetectorRequest R = LastRequest();
    ASSERT_EQ(294u, R.Payload.size());
    // Target item 1, My Mode 1, goes out as 0x06, and the same number then finds the mode in the
    // simulated detector.
    EXPECT_EQ(0x06, R.Payload[0]);
    EXPECT_EQ(0x01, R.Payload[1]);
    EXPECT_EQ(17, Model().GetModeByte(0x06, 12));
    // Byte 23 is 1 when the trash density field is true. The exported file stores the same state
    // as 0, so the two formats must not be mixed up.
    EXPECT_EQ(1, Model().GetModeByte(0x06, 23));
    EXPECT_EQ(PackedBytes(StripedPattern(6)), Model().GetModePattern(0x06));

    // A target box left empty (its text cleared) sends to the Current Mode,
    // the values still coming from the shown mode.
    Choose(F()->cbMode, 3);
    TDataSet* T3 = Live(3);
    // Gain 11 and stripe pattern 5 differ from the 17 and 6 sent before, so the detector's memory
    // shows that mode 3 was the source although the Current Mode was the target.
    EditAndPost(T3, [&] { T3->FieldByName("_audio_volume_gain")->SetAsInteger(11); });
    Patterns().ModePattern(3) = StripedPattern(5);
    F()->cbModeUpload->SetItemIndex(-1);
    ASSERT_EQ(-1, F()->cbModeUpload->GetItemIndex());
    F()->btnModesUpload->Click();
    ASSERT_TRUE(S->Settle());
    const TDetectorRequest Untargeted = LastRequest();
    ASSERT_EQ(294u, Untargeted.Payload.size());
    EXPECT_EQ(0x0A, Untargeted.Payload[0]);
    EXPECT_EQ(11, Model().GetModeByte(0x0A, 12));
    EXPECT_EQ(PackedBytes(StripedPattern(5)), Model().GetModePattern(0x0A));
}

TEST_F(MainFormModesTest, RestoreDefaultsOfTheShownModeOnly) {
    // Both modes get the same changes, so that afterwards mode 0 proves the button left the other
    // modes alone.
    for (Integer Mode : {0, 4}) {
        TDataSet* T = Live(Mode);
        EditAndPost(T, [&] {
            T->FieldByName("_audio_tone_id_variability")->SetAsInteger(3);
            T->FieldByName("_ground")->SetAsBoolean(false);
        });
    }
    Patterns().ModePattern(4) = StripedPattern(2);
    Choose(F()->cbMode, 4);
    F()->btnModesRestoreDefaults->Click();
    EXPECT_EQ(DefaultMode(24), ReadMode(Live(4), LiveModeNames()));
    // The button restores the values only; the mode's pattern survives it.
    EXPECT_EQ(StripedPattern(2), Patterns().ModePattern(4));
    EXPECT_EQ(3, Live(0)->FieldByName("_audio_tone_id_variability")->GetAsInteger());
    EXPECT_EQ("   Neutral   ", Caption(F()->cbGround));
}

TEST_F(MainFormModesTest, SavedCopiesOfTheShownMode) {
    TProgramTables* T = F()->GetTables();
    Choose(F()->cbMode, 2);
    Patterns().ModePattern(2) = StripedPattern(4);
    EditAndPost(Live(2), [&] { Live(2)->FieldByName("_audio_volume_gain")->SetAsInteger(5); });
    // Two copies are made so that the name shows the numbering, and so that the newest one is seen
    // to become the current record.
    F()->btnModesSaveAsNew->Click();
    F()->btnModesSaveAsNew->Click();
    ASSERT_EQ(2, T->tbMm->GetRecordCount());
    EXPECT_EQ("My Mode #002", T->tbMm->FieldByName("NAME")->GetAsString());
    EXPECT_EQ(5, T->tbMm->FieldByName(StoredModeNames().VolumeGain)->GetAsInteger());

    // Save rewrites the current copy from the shown mode.
    EditAndPost(Live(2), [&] { Live(2)->FieldByName("_audio_volume_gain")->SetAsInteger(6); });
    // Save works on the current record: the gain changes from 5 to 6 while the name stays, so no
    // third copy takes its place.
    F()->btnModesSave->Click();
    EXPECT_EQ(6, T->tbMm->FieldByName(StoredModeNames().VolumeGain)->GetAsInteger());
    EXPECT_EQ("My Mode #002", T->tbMm->FieldByName("NAME")->GetAsString());

    // Load brings the copy into the shown mode, values and pattern.
    Choose(F()->cbMode, 1);
    F()->btnModesLoad->Click();
    EXPECT_EQ(6, Live(1)->FieldByName("_audio_volume_gain")->GetAsInteger());
    EXPECT_EQ(StripedPattern(4), Patterns().ModePattern(1));
    EXPECT_EQ(6, F()->tbVolumeGain->GetTrackBarProperties()->GetSelectionEnd());
}

TEST_F(MainFormModesTest, TheSavedModesListAndItsButtons) {
    auto* Grid = dynamic_cast<TcxGrid*>(F()->FindComponent("gridModes"));
    auto* View = dynamic_cast<TcxGridDBTableView*>(F()->FindComponent("viewModes"));
    ASSERT_NE(nullptr, Grid);
    ASSERT_NE(nullptr, View);
    EXPECT_EQ(F()->tsModes, Grid->GetParent());
    EXPECT_EQ("press ENTER to edit selected value", Grid->GetHint());
    EXPECT_EQ(F()->GetTables()->dsM, View->GetDataController()->GetDataSource());
    ASSERT_EQ(3, View->GetColumnCount());
    const char* Captions[] = {" Date", " Name", " Description"};
    const char* Fields[] = {"DATE", "NAME", "DESCRIPT"};
    for (Integer I = 0; I < 3; ++I) {
        EXPECT_EQ(Captions[I], View->GetColumn(I)->GetCaption());
        EXPECT_EQ(Fields[I], View->GetColumn(I)->GetDataBinding()->GetFieldName());
    }

    // Load and Save only while the list holds a copy.
    TkbmMemTable* M = F()->GetTables()->tbMm;
    EXPECT_FALSE(F()->btnModesLoad->GetEnabled());
    EXPECT_FALSE(F()->btnModesSave->GetEnabled());
    // Seven copies through the handler and an eighth through the button itself, whose number
    // appears in the name padded to three digits.
    for (int I = 0; I < 7; ++I)
        F()->btnModesSaveAsNewClick(nullptr);
    EXPECT_TRUE(F()->btnModesLoad->GetEnabled());
    EXPECT_TRUE(F()->btnModesSave->GetEnabled());
    F()->btnModesSaveAsNew->Click();
    EXPECT_EQ("My Mode #008", M->FieldByName("NAME")->GetAsString());
    // The buttons have to follow the list down to empty, not just react to a copy being added.
    while (!M->IsEmpty())
        M->Delete();
    EXPECT_FALSE(F()->btnModesLoad->GetEnabled()) << "after deleting the last copy";
    EXPECT_FALSE(F()->btnModesSave->GetEnabled());
}

// At the smallest window and at the design size nothing leaves the page or
// covers another control, and the saved modes reach down to the page's
// bottom and across to its right margin.
TEST_F(MainFormModesTest, LaidOutWithoutOverlaps) {
    for (const TPoint Size : {TPoint{784, 616}, TPoint{800, 600}}) {
        SCOPED_TRACE(std::to_string(Size.x) + " x " + std::to_string(Size.y));
        F()->SetClientWidth(Size.x);
        F()->SetClientHeight(Size.y);
        ShowModesPage();
        TWinControl* Page = F()->tsModes;
        // Keeps the check below from passing on a page that has hardly any controls to compare.
        ASSERT_GE(Page->GetControlCount(), 30);
        ExpectControlsInsideAndApart(Page);
        const TRect List = dynamic_cast<TControl*>(F()->FindComponent("gridModes"))->GetBoundsRect();
        // Bottom and Right lie just past the control's last pixel, so these differences are the
        // margins themselves, the same at both window sizes.
        EXPECT_EQ(8, Page->GetClientHeight() - List.Bottom);
        EXPECT_EQ(12, Page->GetClientWidth() - List.Right);
        EXPECT_EQ(F()->btnModesUpload->GetBoundsRect().Bottom + 11, List.Top);
    }
}

TEST_F(MainFormModesTest, ExportAndImportThroughTheDialogs) {
    EditAndPost(Live(0), [&] {
        Live(0)->FieldByName("_trash_density")->SetAsBoolean(true);
        Live(0)->FieldByName("_audio_volume_gain")->SetAsInteger(19);
    });
    Patterns().CurrentModePattern = StripedPattern(9);
    F()->btnModesExportClick(nullptr); // cancelled: nothing written
    ASSERT_EQ(1u, Asked.size());
    EXPECT_EQ(dkSaveFile, Asked[0].Kind);
    EXPECT_EQ("mode", Asked[0].DefaultExt);
    // From here on the dialogs answer with this path, so the import below reads the very file the
    // export writes.
    Answer = Dir / "m.mode";
    F()->btnModesExport->Click();
    const std::vector<Byte> File = ReadFileBytes(Dir / "m.mode");
    ASSERT_EQ(302u, File.size());
    // The gain sits at byte 16 of the file.
    EXPECT_EQ(19, File[16]);
    EXPECT_EQ(0, File[27]); // trash density on

    // Imports into a mode other than the exported one, so the values found there must have come
    // through the file.
    Choose(F()->cbMode, 4);
    F()->btnModesImport->Click();
    // The cancelled export, the real export and the import make three requests, so the open dialog
    // is the one at index 2.
    ASSERT_EQ(3u, Asked.size());
    EXPECT_EQ(dkOpenFile, Asked[2].Kind);
    EXPECT_EQ(19, Live(4)->FieldByName("_audio_volume_gain")->GetAsInteger());
    EXPECT_TRUE(Live(4)->FieldByName("_trash_density")->GetAsBoolean());
    EXPECT_EQ(StripedPattern(9), Patterns().ModePattern(4));
    EXPECT_EQ("   Low   ", Caption(F()->cbTrashDensity));
}

} // namespace
