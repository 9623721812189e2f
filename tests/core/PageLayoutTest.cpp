// The settings the program's forms give their components, read back from the
// built windows through the property system (as a form writer would read
// them) and set beside the value each should have: one row a setting, for
// one component by name or for every component of a class on the form.
#include "CoreTestSupport.h"
#include "MainWindowTestSupport.h"
#include "core/MainForm.h"
#include "core/PatternEditor.h"
#include "core/ProgramDirectory.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class TWindow { Main, Pattern };

struct TSetting {
    TWindow Window;
    // A component's name, or "*" followed by a class name for every
    // component of that class (and its descendants) on the window.
    const char* Component;
    // Published properties joined by '.', through owned sub-objects.
    const char* Property;
    // As a form writer writes it: identifiers for enumerations, sets
    // (without brackets), booleans, colours and cursors; numbers in decimal.
    const char* Value;
};

constexpr TWindow M = TWindow::Main, P = TWindow::Pattern;

// The ten spin edits of the settings pages.
#define K_SPIN_EDITS(X)                                                                                      \
    X("seContrast", "1", "30")                                                                               \
    X("seSensitivityManualLevel", "1", "30") X("seSensitivityAutoLevel", "-3", "3")                          \
        X("seAudioTresholdLevel", "1", "50") X("seAudioVolumeLimit", "1", "30")                              \
            X("seAudioTresholdPitch", "1", "30") X("seNoiseCancel", "1", "11") X("seVolumeGain", "1", "30")  \
                X("seAudiTOneIDVariability", "1", "30") X("seAudioToneIDLimits", "1", "30")
#define K_SPIN_ROWS(Name, Min, Max)                                                                          \
    {M, Name, "Properties.SpinButtons.Position", "sbpHorzLeftRight"},                                        \
        {M, Name, "Properties.Alignment.Horz", "taCenter"}, {M, Name, "Properties.ImmediatePost", "True"},   \
        {M, Name, "Properties.MinValue", Min}, {M, Name, "Properties.MaxValue", Max},

// The ten track bars beside them.
#define K_TRACK_BARS(X)                                                                                      \
    X("tbContrast", "1", "30")                                                                               \
    X("tbSensitivityManualLevel", "1", "30") X("tbSensitivityAutoLevel", "-3", "3")                          \
        X("tbAudioTresholdLevel", "1", "50") X("tbAudioVolumeLimit", "1", "30")                              \
            X("tbaudioTresholdPitch", "1", "30") X("tbNoiseCancel", "1", "11") X("tbVolumeGain", "1", "30")  \
                X("tbAudioToneIDVariability", "1", "30") X("tbAudioToneIDLimits", "1", "30")
#define K_TRACK_ROWS(Name, Min, Max)                                                                         \
    {M, Name, "Properties.Min", Min}, {M, Name, "Properties.Max", Max},                                      \
        {M, Name, "Properties.ThumbWidth", "10"}, {M, Name, "Properties.TrackColor", "clMoneyGreen"},        \
        {M, Name, "Properties.ThumbColor", "clSilver"},                                                      \
        {M, Name, "Properties.ThumbHighlightColor", "clRed"}, {M, Name, "Properties.TickColor", "clBlack"},  \
        {M, Name, "Properties.SelectionColor", "clBlack"}, {M, Name, "Properties.AutoSize", "False"},

// Every list of saved copies, on either window: its view's options and
// its description column.
#define K_LIST_ROWS(W)                                                                                       \
    {W, "*TcxGrid", "BorderStyle", "cxcbsNone"},                                                             \
        {W, "*TcxGridDBTableView", "OptionsBehavior.IncSearch", "True"},                                     \
        {W, "*TcxGridDBTableView", "OptionsBehavior.NavigatorHints", "True"},                                \
        {W, "*TcxGridDBTableView", "OptionsBehavior.PullFocusing", "True"},                                  \
        {W, "*TcxGridDBTableView", "OptionsData.Inserting", "False"},                                        \
        {W, "*TcxGridDBTableView", "OptionsData.DeletingConfirmation", "False"},                             \
        {W, "*TcxGridDBTableView", "OptionsView.Navigator", "True"},                                         \
        {W, "*TcxGridDBTableView", "OptionsView.GroupByBox", "False"},                                       \
        {W, "*TcxGridDBTableView", "OptionsView.HeaderEndEllipsis", "True"},                                 \
        {W, "*TcxGridDBTableView", "OptionsView.GridLineColor", "clGray"},                                   \
        {W, "*TcxGridDBTableView", "OptionsView.NewItemRowSeparatorColor", "clGray"},                        \
        {W, "*TcxGridDBTableView", "OptionsView.RowSeparatorColor", "clGray"},                               \
        {W, "*TcxGridDBTableView", "NavigatorButtons.Insert.Visible", "False"},
#define K_DESCRIPTION_ROWS(W, Column)                                                                        \
    {W, Column, "PropertiesClassName", "TcxBlobEditProperties"},                                             \
        {W, Column, "Properties.BlobEditKind", "bekMemo"},                                                   \
        {W, Column, "Properties.BlobPaintStyle", "bpsText"},                                                 \
        {W, Column, "Properties.ImmediatePost", "True"},

// The image buttons of both windows.
#define K_IMAGE_BUTTON_ROWS(W)                                                                               \
    {W, "*TJvImgBtn", "Flat", "True"}, {W, "*TJvImgBtn", "HotTrack", "True"},                                \
        {W, "*TJvImgBtn", "HotTrackFont.Name", "MS Sans Serif"},                                             \
        {W, "*TJvImgBtn", "HotTrackFont.Height", "-11"}, {W, "*TJvImgBtn", "HotTrackFont.Color", "clWhite"}, \
        {W, "*TJvImgBtn", "HotTrackFont.Style", "fsBold,fsUnderline"}, {W, "*TJvImgBtn", "Color", "clGray"}, \
        {W, "*TJvImgBtn", "MustDrawButtonFrame", "False"}, {W, "*TJvImgBtn", "Cursor", "crHandPoint"},       \
        {W, "*TJvImgBtn", "ShowHint", "True"}, {W, "*TJvImgBtn", "Kind", "bkCustom"},

constexpr TSetting Settings[] = {
    K_SPIN_EDITS(K_SPIN_ROWS) K_TRACK_BARS(K_TRACK_ROWS)

    // The selectors: fixed lists shown whole; the mode's two combos take
    // typed text held to their items, and post at once.
    {M, "cbMode", "Properties.DropDownListStyle", "lsFixedList"},
    {M, "cbMode", "Properties.DropDownRows", "5"},
    {M, "cbModeUpload", "Properties.DropDownListStyle", "lsFixedList"},
    {M, "cbModeUpload", "Properties.DropDownRows", "5"},
    {M, "cbModeDownload", "Properties.DropDownListStyle", "lsFixedList"},
    {M, "cbModeDownload", "Properties.DropDownRows", "15"},
    {P, "cbPatternDownload", "Properties.DropDownListStyle", "lsFixedList"},
    {P, "cbPatternDownload", "Properties.DropDownRows", "15"},
    {P, "cbPatternUpload", "Properties.DropDownListStyle", "lsFixedList"},
    {P, "cbPatternUpload", "Properties.DropDownRows", "15"},
    {M, "cbAudioResponse", "Properties.DropDownListStyle", "lsEditFixedList"},
    {M, "cbAudioResponse", "Properties.DropDownRows", "4"},
    {M, "cbAudioResponse", "Properties.ImmediatePost", "True"},
    {M, "cbAudioNoOfTones", "Properties.DropDownListStyle", "lsEditFixedList"},
    {M, "cbAudioNoOfTones", "Properties.DropDownRows", "4"},
    {M, "cbAudioNoOfTones", "Properties.ImmediatePost", "True"},

    // The settings' check boxes post at once and show an empty field
    // unchecked.
    {M, "*TcxDBCheckBox", "Properties.ImmediatePost", "True"},
    {M, "*TcxDBCheckBox", "Properties.NullStyle", "nssUnchecked"},
    {P, "*TcxDBCheckBox", "Properties.ImmediatePost", "True"},
    {P, "*TcxDBCheckBox", "Properties.NullStyle", "nssUnchecked"},

    // The pattern form's date and description.
    {P, "edDate", "Properties.ImmediatePost", "True"},
    {P, "memDescription", "Properties.ScrollBars", "ssBoth"},
    {P, "memDescription", "Properties.WordWrap", "False"},

    // The backup's avatar.
    {M, "cxDBImage1", "Properties.GraphicClassName", "TJPEGImage"},
    {M, "cxDBImage1", "Properties.Stretch", "True"},
    {M, "cxDBImage1", "Properties.ShowFocusRect", "False"},
    {M, "cxDBImage1", "Properties.ImmediatePost", "True"},

    K_LIST_ROWS(M) K_LIST_ROWS(P) K_DESCRIPTION_ROWS(M, "ViewPreferencesdescript")
        K_DESCRIPTION_ROWS(M, "viewUniversalSettingsdescript") K_DESCRIPTION_ROWS(M, "viewModesdescript")
            K_DESCRIPTION_ROWS(M, "viewPatternsdescript") K_DESCRIPTION_ROWS(M, "viewPatternsAdescript")
                K_DESCRIPTION_ROWS(M, "viewBackupdescript") K_DESCRIPTION_ROWS(M, "viewBackupPdescript")
                    K_DESCRIPTION_ROWS(P, "ViewPatternsDescription")

                        K_IMAGE_BUTTON_ROWS(M) K_IMAGE_BUTTON_ROWS(P)

    // The twelve transfer buttons' captions.
    {M, "btnPreferencesDownload", "Caption", "Download"},
    {M, "btnUniversalSettingsDownload", "Caption", "Download"},
    {M, "btnModesDownload", "Caption", "Download"},
    {M, "btnPDownload", "Caption", "Download"},
    {M, "btnPDownloadAll", "Caption", "Download All"},
    {M, "btnBDownload", "Caption", "Download"},
    {M, "btnPreferencesUpload", "Caption", "Upload"},
    {M, "btnUniversalSettingsUpload", "Caption", "Upload"},
    {M, "btnModesUpload", "Caption", "Upload"},
    {M, "btnPUpload", "Caption", "Upload"},
    {M, "btnPUploadAll", "Caption", "Upload All"},
    {M, "btnBUpload", "Caption", "Upload"},

    // The page buttons and the window's own buttons.
    {M, "JvTransparentButton5", "Caption", " Backup && Restore "},
    {M, "JvTransparentButton5", "Tag", "1"},
    {M, "JvTransparentButton1", "Caption", " Preferences && Universal Settings "},
    {M, "JvTransparentButton1", "Tag", "2"},
    {M, "JvTransparentButton2", "Caption", " Modes "},
    {M, "JvTransparentButton2", "Tag", "3"},
    {M, "JvTransparentButton3", "Caption", " Patterns "},
    {M, "JvTransparentButton3", "Tag", "4"},
    {M, "JvTransparentButton4", "Caption", " Archive "},
    {M, "JvTransparentButton4", "Tag", "5"},
    {M, "JvTransparentButton8", "Caption", " About "},
    {M, "JvTransparentButton8", "Tag", "6"},
    {M, "*TJvTransparentButton", "BorderWidth", "0"},
    {M, "*TJvTransparentButton", "HotTrack", "True"},
    {M, "*TJvTransparentButton", "Cursor", "crHandPoint"},
    {M, "btnMin", "Hint", "Minimize"},
    {M, "btnMax", "Hint", "Maximize"},
    {M, "btnExit", "Hint", "Exit"},
    {P, "btnMaximize", "Hint", "Maximize"},
    {P, "btnExit", "Hint", "Exit"},

    // The status strip.
    {M, "ledDUZUZ", "ColorOn", "clLime"},
    {M, "ledDUZUZ", "ColorOff", "clRed"},
    {M, "ledDUZUZ", "Width", "16"},
    {M, "ledWrite", "ColorOn", "clRed"},
    {M, "ledWrite", "ColorOff", "clGray"},
    {M, "ledRead", "ColorOn", "clLime"},
    {M, "ledRead", "ColorOff", "clGray"},
    {M, "*TJvLED", "Active", "True"},
    {M, "*TJvLED", "Interval", "0"},
    {M, "*TJvLED", "Status", "False"},
    {M, "timerConnection", "Interval", "1000"},
    {M, "timerConnection", "Enabled", "False"},
    {M, "timerLED", "Interval", "300"},
    {M, "timerLED", "Enabled", "True"},

    // The backup overview's pager and the about page's link.
    {M, "AdvOfficePager1", "ShowShortCutHints", "False"},
    {M, "AdvOfficePager1", "TabSettings.Height", "48"},
    {M, "AdvOfficePager1", "AntiAlias", "aaNone"},
    {M, "AdvOfficePager1", "TabReorderIndicatorColor", "clMoneyGreen"},
    {M, "AdvOfficePager1", "Transparent", "True"},
    {M, "lblMail", "HotLinks", "True"},

    // Hints and windows.
    {M, "gridModesPattern", "Hint", "Double Click to Edit Pattern"},
    {M, "gridPreferences", "Hint", "press ENTER to edit selected value"},
    {M, "gridUniversalSettings", "Hint", "press ENTER to edit selected value"},
    {M, "TrayIcon", "Hint", "Keldro"},
    {M, "frmMain", "Color", "clBlack"},
    {M, "frmMain", "BorderStyle", "bsNone"},
    {P, "frmPattern", "Color", "clBlack"},
    {P, "frmPattern", "BorderStyle", "bsNone"},
};

// The property at Path of Instance as a form writer writes it, or a text
// in angle brackets saying why there is none.
AnsiString PropertyText(TObject* Instance, const AnsiString& Path) {
    AnsiString Rest = Path;
    for (auto Dot = Rest.find('.'); Dot != AnsiString::npos; Dot = Rest.find('.')) {
        const AnsiString Step = Rest.substr(0, Dot);
        PPropInfo Object = GetPropInfo(Instance, Step);
        if (Object == nullptr || Object->PropType->Kind != tkClass) return "<no object " + Step + ">";
        Instance = GetObjectProp(Instance, Step);
        if (Instance == nullptr) return "<nil " + Step + ">";
        Rest = Rest.substr(Dot + 1);
    }
    PPropInfo Info = GetPropInfo(Instance, Rest);
    if (Info == nullptr) return "<not published on " + Instance->ClassName() + ">";
    switch (Info->PropType->Kind) {
    case tkInteger: {
        const Integer Value = static_cast<Integer>(GetOrdProp(Instance, Info));
        AnsiString Ident;
        if (TIntToIdent ToIdent = FindIntToIdent(Info->PropType); ToIdent && ToIdent(Value, Ident))
            return Ident;
        return IntToStr(Value);
    }
    case tkClass:
        return "<object>";
    default:
        return GetPropValue(Instance, Rest, true).AsString();
    }
}

// The row's value in the form the property reads: colour and cursor names
// as their numbers where the property is published as a plain integer; sets
// without blanks.
AnsiString Comparable(const AnsiString& Value) {
    Integer Color = 0;
    if (IdentToColor(Value, Color)) return IntToStr(Color);
    if (Value == "crHandPoint") return IntToStr(crHandPoint);
    if (Value.find(',') == AnsiString::npos) return Value;
    AnsiString Set;
    for (char Ch : Value)
        if (Ch != ' ') Set += Ch;
    return Set;
}

// The components a row is about: the named one (the window itself by its
// own name), or every one of the class.
std::vector<TComponent*> RowComponents(TComponent* Window, const AnsiString& Which) {
    std::vector<TComponent*> Found;
    if (Which.empty() || Which[0] != '*') {
        if (Window->GetName() == Which) return {Window};
        if (TComponent* C = Window->FindComponent(Which)) Found.push_back(C);
        return Found;
    }
    const AnsiString Class = Which.substr(1);
    for (Integer I = 0; I < Window->GetComponentCount(); ++I)
        for (TClass C = Window->GetComponent(I)->ClassType(); C != nullptr; C = C->ClassParent())
            if (C->ClassName() == Class) {
                Found.push_back(Window->GetComponent(I));
                break;
            }
    return Found;
}

class PageLayoutTest : public TMainWindowTest {
protected:
    void TearDown() override {
        if (Editor != nullptr) Editor->Free();
        if (Main != nullptr) Main->Free();
        TMainWindowTest::TearDown();
    }
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    TfrmMain* Main = nullptr;
    TfrmPattern* Editor = nullptr;
};

TEST_F(PageLayoutTest, EveryComponentCarriesTheSettingsOfItsForm) {
    Main = Start();
    Editor = new TfrmPattern(Main);
    Editor->AfterConstruction();
    for (const TSetting& S : Settings) {
        TComponent* Window = S.Window == M ? static_cast<TComponent*>(Main) : Editor;
        SCOPED_TRACE(AnsiString(S.Component) + "." + S.Property);
        const std::vector<TComponent*> Components = RowComponents(Window, S.Component);
        ASSERT_FALSE(Components.empty()) << "no component " << S.Component << " on " << Window->GetName();
        for (TComponent* C : Components)
            EXPECT_EQ(Comparable(S.Value), Comparable(PropertyText(C, S.Property)))
                << C->GetName() << "." << S.Property;
    }
}

} // namespace
