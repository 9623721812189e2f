// The settings the program's forms give their components, read back from the
// built windows through the property system (as a form writer would read
// them) and set beside the value each should have: one row a setting, for
// one component by name or for every component of a class on the form.
#include "core/PageLayout.h"
#include "CoreTestSupport.h"
#include "MainWindowTestSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvLinkLabel.h"
#include "controls/JvTransparentButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "core/MainForm.h"
#include "core/PatternEditor.h"
#include "core/ProgramDirectory.h"
#include "core/SavedCopyView.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxLabel.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tells the row loop which of its two windows a setting belongs to: Main is the TfrmMain that
// Start() returns, Pattern the TfrmPattern created beside it. The loop treats whatever is not Main
// as the pattern editor, so a third window needs its own branch there as well as a value here.
enum class TWindow { Main, Pattern };

// Rows are filled by position as window, component, property, value, for example {M, "timerLED",
// "Interval", "300"}. The names are plain text that the compiler cannot check: a misspelt property
// shows up at run time, as a bracketed text from PropertyText that differs from the expected
// value.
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

// Short forms that keep a table row on one line. The spin and track row macros write M into their
// rows themselves, so these constants must be declared before the table that expands them.
constexpr TWindow M = TWindow::Main, P = TWindow::Pattern;

// The ten spin edits of the settings pages.
#define K_SPIN_EDITS(X)                                                                                      \
    X("seContrast", "1", "30")                                                                               \
    X("seSensitivityManualLevel", "1", "30") X("seSensitivityAutoLevel", "-3", "3")                          \
        X("seAudioTresholdLevel", "1", "50") X("seAudioVolumeLimit", "1", "30")                              \
            X("seAudioTresholdPitch", "1", "30") X("seNoiseCancel", "1", "11") X("seVolumeGain", "1", "30")  \
                X("seAudiTOneIDVariability", "1", "30") X("seAudioToneIDLimits", "1", "30")
// Passed as X to the list above, it turns each spin edit into five rows, fifty in all;
// seSensitivityAutoLevel, for one, gets MinValue "-3" and MaxValue "3". The rows end in a comma,
// so expansions can follow one another in the table without separators.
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
// Gives nine rows for each track bar, ninety in all. The limits repeat those of the spin edit for
// the same setting, -3 to 3 or 1 to 11 for instance, so a changed range has to be changed in both
// lists. The control names are spelt as the components are, uneven capitals included.
#define K_TRACK_ROWS(Name, Min, Max)                                                                         \
    {M, Name, "Properties.Min", Min}, {M, Name, "Properties.Max", Max},                                      \
        {M, Name, "Properties.ThumbWidth", "10"}, {M, Name, "Properties.TrackColor", "clMoneyGreen"},        \
        {M, Name, "Properties.ThumbColor", "clSilver"},                                                      \
        {M, Name, "Properties.ThumbHighlightColor", "clRed"}, {M, Name, "Properties.TickColor", "clBlack"},  \
        {M, Name, "Properties.SelectionColor", "clBlack"}, {M, Name, "Properties.AutoSize", "False"},

// Every list of saved copies, on either window: its view's options and
// its description column.
#define K_LIST_ROWS(W)                                                                                       \
    {W, "*TcxGrid", "BorderStyle", "cxcbsNone"}, {W, "*TcxGrid", "BevelInner", "bvNone"},                   \
        {W, "*TcxGrid", "BevelOuter", "bvNone"},                                                             \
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
// The first row checks the class of the column's Properties object, and the next two read
// properties that depend on it. With another class there, the later rows would report a property
// as not published, and the first row tells the reader why.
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

// The order of rows matters little, since each is looked up afresh, but a row whose component is
// not found ends the whole test, and the rows after it then go unchecked. A class row covers every
// matching component on its window, so a control meant to differ from its class cannot be added
// without narrowing that row.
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
    // The backup list alone takes its look of its own.
    {M, "gridBackupP", "LookAndFeel.AssignedValues", "lfvKind"},
    {M, "gridBackupP", "LookAndFeel.Kind", "lfUltraFlat"},
    {M, "gridBackupP", "RootLevelOptions.DetailFrameColor", "clGray"},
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
    // Rest holds the part of the path still to be walked. For "Properties.SpinButtons.Position"
    // the loop steps through Properties and SpinButtons, moving Instance to each sub-object, and
    // leaves "Position" to be read from the last one.
    AnsiString Rest = Path;
    // The search is repeated after each step because Rest has been shortened by then and the old
    // position no longer applies. A path without a dot skips the loop and is read from the
    // component itself.
    for (auto Dot = Rest.find('.'); Dot != AnsiString::npos; Dot = Rest.find('.')) {
        const AnsiString Step = Rest.substr(0, Dot);
        // The kind is checked before the value is fetched as an object: a step that is missing, or
        // that names a number or a string, ends the walk with a text naming that step. No expected
        // value in the table starts with an angle bracket, so such a text fails its row.
        PPropInfo Object = GetPropInfo(Instance, Step);
        if (Object == nullptr || Object->PropType->Kind != tkClass) return "<no object " + Step + ">";
        // The published type says that the step can hold an object, not that it does. An unset
        // reference is reported here, before the next GetPropInfo would need an instance to look
        // at.
        Instance = GetObjectProp(Instance, Step);
        if (Instance == nullptr) return "<nil " + Step + ">";
        Rest = Rest.substr(Dot + 1);
    }
    // Instance is now the object that owns the last property, so the failure text gives the class
    // of that sub-object. That helps when a Properties object turns out to be of another class
    // than the row assumed.
    PPropInfo Info = GetPropInfo(Instance, Rest);
    if (Info == nullptr) return "<not published on " + Instance->ClassName() + ">";
    switch (Info->PropType->Kind) {
    case tkInteger: {
        // Colours and cursors are published as plain 32-bit integers, so they arrive here along
        // with widths and intervals, and only the property's type can tell them apart.
        const Integer Value = static_cast<Integer>(GetOrdProp(Instance, Info));
        AnsiString Ident;
        // FindIntToIdent yields a converter where one is registered for the type, and the
        // converter itself returns false for a number it has no name for. In either case the
        // decimal text is used, so a Width of 16 reads "16" while a colour may read as its name or
        // its number; Comparable levels out that difference.
        if (TIntToIdent ToIdent = FindIntToIdent(Info->PropType); ToIdent && ToIdent(Value, Ident))
            return Ident;
        return IntToStr(Value);
    }
    // Reached when a path stops at a sub-object instead of at one of its properties. An object has
    // no single text to compare, so the row fails with this marker.
    case tkClass:
        return "<object>";
    default:
        // The last argument asks for names instead of ordinals, which gives "True", "bvNone" or
        // "fsBold,fsUnderline" as the table writes them. Strings such as captions come through
        // here too, with their blanks kept.
        return GetPropValue(Instance, Rest, true).AsString();
    }
}

// The row's value in the form the property reads: colour and cursor names
// as their numbers where the property is published as a plain integer; sets
// without blanks.
AnsiString Comparable(const AnsiString& Value) {
    // Applied to both the expected and the actual text, so it does not matter whether PropertyText
    // found a name or a number: "clRed" becomes "255" on either side, and a text that already
    // reads "255" passes through unchanged.
    Integer Color = 0;
    if (IdentToColor(Value, Color)) return IntToStr(Color);
    // Cursor names are unknown to IdentToColor, so the one cursor used in the table is translated
    // by hand. A row with another cursor needs its own line here if the property may read back as
    // a number.
    if (Value == "crHandPoint") return IntToStr(crHandPoint);
    // Texts without a comma are returned untouched. This keeps the leading and trailing blanks of
    // captions such as " Modes ", which are part of what is being checked.
    if (Value.find(',') == AnsiString::npos) return Value;
    AnsiString Set;
    // Makes "fsBold, fsUnderline" equal to "fsBold,fsUnderline". The members are not sorted, so a
    // row has to list them in the order of the enumeration, which is how a set is written out. A
    // caption or hint with a comma would lose its blanks too, though on both sides alike.
    for (char Ch : Value)
        if (Ch != ' ') Set += Ch;
    return Set;
}

// The components a row is about: the named one (the window itself by its
// own name), or every one of the class.
std::vector<TComponent*> RowComponents(TComponent* Window, const AnsiString& Which) {
    // An empty result means that nothing matched. It is left to the caller to treat that as a
    // failure, since a loop over no components would otherwise pass without a check.
    std::vector<TComponent*> Found;
    if (Which.empty() || Which[0] != '*') {
        // FindComponent searches the components a window owns, and the window is not among them.
        // Without this line the rows for "frmMain" and "frmPattern" would find nothing.
        if (Window->GetName() == Which) return {Window};
        if (TComponent* C = Window->FindComponent(Which)) Found.push_back(C);
        return Found;
    }
    // The class is matched by the text of its name, climbing from the component's own class
    // through its parents, so "*TcxGrid" also takes in grids of derived classes. Just the
    // components owned directly by the window are visited.
    const AnsiString Class = Which.substr(1);
    for (Integer I = 0; I < Window->GetComponentCount(); ++I)
        for (TClass C = Window->GetComponent(I)->ClassType(); C != nullptr; C = C->ClassParent())
            if (C->ClassName() == Class) {
                // Leaving the climb at the first match moves on to the next component, so each is
                // listed once however deep its class hierarchy goes.
                Found.push_back(Window->GetComponent(I));
                break;
            }
    return Found;
}

// Holds the two windows a test may build, so that they are released even when an ASSERT leaves the
// test body early. Tests assign Main first, since the editor takes it as its owner.
class PageLayoutTest : public TMainWindowTest {
protected:
    // The editor is freed before the main window because Main owns it: in the other order Main
    // would free the editor along with itself, and Editor would be left pointing at a destroyed
    // object that is then freed again. The null checks cover tests that build one window or, when
    // skipped, none.
    void TearDown() override {
        if (Editor != nullptr) Editor->Free();
        if (Main != nullptr) Main->Free();
        TMainWindowTest::TearDown();
    }
    // Declared ahead of Scope because Scope's initialiser reads its path, and members are built in
    // order of declaration and destroyed in reverse. Both outlive the windows, which TearDown
    // releases before the fixture itself is destroyed.
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    TfrmMain* Main = nullptr;
    TfrmPattern* Editor = nullptr;
};

// Walks the settings table once against freshly built windows. Differences in value are reported
// with EXPECT, so one run shows all the wrong settings on the rows it reaches; a component that
// cannot be found stops the run at that row.
TEST_F(PageLayoutTest, EveryComponentCarriesTheSettingsOfItsForm) {
    Main = Start();
    Editor = new TfrmPattern(Main);
    // A separate step after the constructor, done before the first property is read, so that the
    // rows describe the form once its construction has been completed. Keep it between the
    // creation of the editor and the loop.
    Editor->AfterConstruction();
    for (const TSetting& S : Settings) {
        // The two pointers have unrelated static types, so one is cast to the common base to give
        // the conditional expression a single type; the other then converts by itself.
        TComponent* Window = S.Window == M ? static_cast<TComponent*>(Main) : Editor;
        SCOPED_TRACE(AnsiString(S.Component) + "." + S.Property);
        const std::vector<TComponent*> Components = RowComponents(Window, S.Component);
        // Guards against a row that passes because it matched nothing, such as a class row whose
        // class has been renamed or whose controls have gone from the window.
        ASSERT_FALSE(Components.empty()) << "no component " << S.Component << " on " << Window->GetName();
        for (TComponent* C : Components)
            EXPECT_EQ(Comparable(S.Value), Comparable(PropertyText(C, S.Property)))
                << C->GetName() << "." << S.Property;
    }
}

// Every field of a window that the page builder fills, beside the name of
// the control it must hold: the window reaches its controls through these,
// never by name.
#define K_MAIN_FIELD(Name) TField<TfrmMain>{#Name, [](TfrmMain* F) -> TComponent* { return F->Name; }},
// The macro argument serves both as the text and as the member access, so the name searched for
// and the field read cannot drift apart. A field that is renamed or removed stops the compilation
// here.
#define K_PATTERN_FIELD(Name)                                                                                \
    TField<TfrmPattern>{#Name, [](TfrmPattern* F) -> TComponent* { return F->Name; }},
// Pairs a field's name with a function that reads it from a given window. The lambdas in the
// tables capture nothing, so they convert to plain function pointers, and their stated return type
// brings fields of many control classes to TComponent*.
template <class Form> struct TField {
    const char* Name;
    TComponent* (*Get)(Form*);
};
// The windows do not exist yet when this table is initialised. It holds accessors and not
// pointers, and the test applies them once Start() has built the window.
const TField<TfrmMain> MainFields[] = {
    K_MAIN_FIELD(AdvOfficePager1) K_MAIN_FIELD(JvTransparentButton1) K_MAIN_FIELD(
        JvTransparentButton2) K_MAIN_FIELD(JvTransparentButton3) K_MAIN_FIELD(JvTransparentButton4)
        K_MAIN_FIELD(JvTransparentButton5) K_MAIN_FIELD(JvTransparentButton8) K_MAIN_FIELD(
            btnBDownload) K_MAIN_FIELD(btnBExport) K_MAIN_FIELD(btnBImport) K_MAIN_FIELD(btnBLoad)
            K_MAIN_FIELD(btnBSave) K_MAIN_FIELD(btnBSaveAsNew) K_MAIN_FIELD(btnBUpload) K_MAIN_FIELD(
                btnCurrentPatterns) K_MAIN_FIELD(btnEditPatternA) K_MAIN_FIELD(btnExit) K_MAIN_FIELD(btnMax)
                K_MAIN_FIELD(btnMin) K_MAIN_FIELD(btnModesDownload) K_MAIN_FIELD(btnModesExport) K_MAIN_FIELD(
                    btnModesImport) K_MAIN_FIELD(btnModesLoad) K_MAIN_FIELD(btnModesRestoreDefaults)
                    K_MAIN_FIELD(btnModesSave) K_MAIN_FIELD(btnModesSaveAsNew) K_MAIN_FIELD(
                        btnModesUpload) K_MAIN_FIELD(btnMyModePatterns) K_MAIN_FIELD(btnMyPatterns)
                        K_MAIN_FIELD(btnPDownload) K_MAIN_FIELD(btnPDownloadAll) K_MAIN_FIELD(
                            btnPEdit) K_MAIN_FIELD(btnPExport) K_MAIN_FIELD(btnPImport) K_MAIN_FIELD(btnPLoad)
                            K_MAIN_FIELD(btnPSave) K_MAIN_FIELD(btnPSaveAsNew) K_MAIN_FIELD(
                                btnPUpload) K_MAIN_FIELD(btnPUploadAll) K_MAIN_FIELD(btnPreferencesDownload)
                                K_MAIN_FIELD(btnPreferencesLoad) K_MAIN_FIELD(
                                    btnPreferencesUpload) K_MAIN_FIELD(btnPrint)
                                    K_MAIN_FIELD(btnUniversalSettingsDownload) K_MAIN_FIELD(
                                        btnUniversalSettingsLoad) K_MAIN_FIELD(btnUniversalSettingsUpload)
                                        K_MAIN_FIELD(cbAudioNoOfTones) K_MAIN_FIELD(
                                            cbAudioResponse) K_MAIN_FIELD(cbAudioToneIDSounds)
                                            K_MAIN_FIELD(cbDisplayTimeout) K_MAIN_FIELD(
                                                cbGround) K_MAIN_FIELD(cbMode) K_MAIN_FIELD(cbModeDownload)
                                                K_MAIN_FIELD(cbModeUpload) K_MAIN_FIELD(
                                                    cbPinpointMode) K_MAIN_FIELD(cbRecoveryDeep)
                                                    K_MAIN_FIELD(cbRecoveryFast) K_MAIN_FIELD(cbSensitivity) K_MAIN_FIELD(
                                                        cbShowModeInfo) K_MAIN_FIELD(cbShowSensitivity)
                                                        K_MAIN_FIELD(
                                                            cbTrashDensity) K_MAIN_FIELD(cxDBImage1)
                                                            K_MAIN_FIELD(gridBackupP) K_MAIN_FIELD(gridModesPattern) K_MAIN_FIELD(
                                                                gridPMyMode1) K_MAIN_FIELD(gridPMyMode2) K_MAIN_FIELD(gridPMyMode3)
                                                                K_MAIN_FIELD(gridPMyMode4) K_MAIN_FIELD(gridPMyPattern1) K_MAIN_FIELD(
                                                                    gridPMyPattern2) K_MAIN_FIELD(gridPMyPattern3)
                                                                    K_MAIN_FIELD(gridPMyPattern4) K_MAIN_FIELD(gridPMyPattern5) K_MAIN_FIELD(
                                                                        gridPMyPattern6) K_MAIN_FIELD(gridPQuickMask)
                                                                        K_MAIN_FIELD(gridPSmartFindB) K_MAIN_FIELD(
                                                                            gridPSmartfind) K_MAIN_FIELD(gridPatternA)
                                                                            K_MAIN_FIELD(gridPpreview) K_MAIN_FIELD(gridS) K_MAIN_FIELD(
                                                                                imgDUZUZ_Logo) K_MAIN_FIELD(imgMAKER_Logo)
                                                                                K_MAIN_FIELD(lblMail) K_MAIN_FIELD(lblQDisplayTimeout) K_MAIN_FIELD(
                                                                                    lblQGround) K_MAIN_FIELD(lblQPinpointMode)
                                                                                    K_MAIN_FIELD(lblQRecoveryDeep) K_MAIN_FIELD(
                                                                                        lblQRecoveryFast) K_MAIN_FIELD(lblQShowModeInfo)
                                                                                        K_MAIN_FIELD(lblQShowSensitivity) K_MAIN_FIELD(
                                                                                            lblQTrashDensity) K_MAIN_FIELD(lblQsens)
                                                                                            K_MAIN_FIELD(lblQsensalvl) K_MAIN_FIELD(
                                                                                                lblQsounds) K_MAIN_FIELD(seAudiTOneIDVariability)
                                                                                                K_MAIN_FIELD(seAudioToneIDLimits) K_MAIN_FIELD(
                                                                                                    seVolumeGain) K_MAIN_FIELD(tbAudioToneIDLimits)
                                                                                                    K_MAIN_FIELD(tbAudioToneIDVariability) K_MAIN_FIELD(
                                                                                                        tbAudioTresholdLevel)
                                                                                                        K_MAIN_FIELD(tbAudioVolumeLimit) K_MAIN_FIELD(
                                                                                                            tbContrast) K_MAIN_FIELD(tbNoiseCancel)
                                                                                                            K_MAIN_FIELD(
                                                                                                                tbSensitivityAutoLevel)
                                                                                                                K_MAIN_FIELD(
                                                                                                                    tbSensitivityManualLevel)
                                                                                                                    K_MAIN_FIELD(
                                                                                                                        tbVolumeGain)
                                                                                                                        K_MAIN_FIELD(
                                                                                                                            tbaudioTresholdPitch)};
// Kept apart from the main window's table because an accessor is bound to its form's type. Names
// such as btnExit occur in both and stand for different controls.
const TField<TfrmPattern> PatternFields[] = {
    K_PATTERN_FIELD(btnAccept) K_PATTERN_FIELD(btnAcceptAndClose) K_PATTERN_FIELD(btnExit)
        K_PATTERN_FIELD(btnExport) K_PATTERN_FIELD(btnImport) K_PATTERN_FIELD(btnInvert)
            K_PATTERN_FIELD(btnLoad) K_PATTERN_FIELD(btnMaximize) K_PATTERN_FIELD(btnPatternDownload)
                K_PATTERN_FIELD(btnPatternUpload) K_PATTERN_FIELD(btnReject) K_PATTERN_FIELD(btnSave)
                    K_PATTERN_FIELD(btnSaveAs) K_PATTERN_FIELD(btnShowDetails) K_PATTERN_FIELD(btnShowPattern)
                        K_PATTERN_FIELD(cbAutoAccept) K_PATTERN_FIELD(cbAutoInvert)
                            K_PATTERN_FIELD(cbAutoReject) K_PATTERN_FIELD(cbPatternDownload)
                                K_PATTERN_FIELD(cbPatternUpload) K_PATTERN_FIELD(gridPattern)
                                    K_PATTERN_FIELD(gridPatterns) K_PATTERN_FIELD(gridPreview)
                                        K_PATTERN_FIELD(lblDiscrim) K_PATTERN_FIELD(lblPos)
                                            K_PATTERN_FIELD(pnlArchive)};
#undef K_MAIN_FIELD
#undef K_PATTERN_FIELD

// Compares the window's typed fields with what a search by name finds, pointer against pointer. It
// catches a field tied to the wrong table row, which would still hold a control of a fitting class
// and so escape a check of the type alone.
TEST_F(PageLayoutTest, EveryFieldTheBuilderFillsHoldsTheControlOfItsName) {
    Main = Start();
    Editor = new TfrmPattern(Main);
    Editor->AfterConstruction();
    for (const auto& F : MainFields) {
        SCOPED_TRACE(F.Name);
        // A missing component and an unset field are both null and would compare as equal, so the
        // search result has to be shown to exist before the two are compared.
        ASSERT_NE(Main->FindComponent(F.Name), nullptr);
        EXPECT_EQ(F.Get(Main), Main->FindComponent(F.Name));
    }
    for (const auto& F : PatternFields) {
        SCOPED_TRACE(F.Name);
        // The same order for the editor: existence first, then identity. The search runs on
        // Editor, since the two forms own their components separately.
        ASSERT_NE(Editor->FindComponent(F.Name), nullptr);
        EXPECT_EQ(F.Get(Editor), Editor->FindComponent(F.Name));
    }
    // The lists' views and the print list's parts, which their factories
    // hand back.
    struct TList {
        // These fields do not carry the name of their grid, BackupCopies going with "gridBackup"
        // for example, so the pairs are written out instead of coming from the field macros.
        const char* Grid;
        TSavedCopyView* View;
    };
    // Built inside the test because it copies the pointers themselves, which are set only once the
    // window has been started.
    for (const TList& L :
         {TList{"gridBackup", Main->BackupCopies}, TList{"gridModes", Main->ModesCopies},
          TList{"gridPatterns", Main->PatternsCopies}, TList{"gridPatternsA", Main->PatternsACopies},
          TList{"gridPreferences", Main->PreferencesCopies},
          TList{"gridUniversalSettings", Main->UniversalSettingsCopies}}) {
        SCOPED_TRACE(L.Grid);
        ASSERT_NE(L.View, nullptr);
        // The field holds the view while the name belongs to the grid around it, so the comparison
        // goes through GetGrid(). The view is checked for null just before, as it is dereferenced
        // here.
        EXPECT_EQ(static_cast<TComponent*>(L.View->GetGrid()), Main->FindComponent(L.Grid));
    }
    EXPECT_EQ(static_cast<TComponent*>(Main->viewBackupP), Main->FindComponent("viewBackupP"));
    // The field and its component have different names here, BackupPrintHighlight against
    // "viewBackupPHighlight", so this pair has to be spelt out.
    EXPECT_EQ(static_cast<TComponent*>(Main->BackupPrintHighlight),
              Main->FindComponent("viewBackupPHighlight"));
    EXPECT_EQ(static_cast<TComponent*>(Main->AdvOfficePager0), Main->FindComponent("AdvOfficePager0"));
    EXPECT_EQ(static_cast<TComponent*>(Editor->ViewPatterns), Editor->FindComponent("ViewPatterns"));
}

// A small table built on a started window, as the pages build theirs.
struct TRefCase {
    // Describes the case in failure messages by way of SCOPED_TRACE; it takes no part in the
    // check.
    const char* What;
    TPageItem Item;
    // The builder's refusal, or null when the item builds.
    const char* Refusal;
};

// Two items that build and two that are refused. Each has a name of its own because the built
// controls stay on the same window from case to case, and an owner rejects a second component of
// the same name. The designated initialisers have to follow the order in which TPageItem declares
// its members.
const TRefCase RefCases[] = {
    {"the field's own class",
     Into<&TfrmMain::btnBSave>({.Name = "btnRefSame",
                                .Kind = TPageItemKind::ImageButton,
                                .Left = 4,
                                .Top = 4,
                                .Width = 40,
                                .Height = 20}),
     nullptr},
    {"a descendant of the field's class",
     Into<&TfrmMain::gridPatternA>({.Name = "gridRefPreview",
                                    .Kind = TPageItemKind::Custom,
                                    .Left = 4,
                                    .Top = 4,
                                    .Width = 40,
                                    .Height = 40,
                                    .Create = MakePatternPreview}),
     nullptr},
    {"another class",
     Into<&TfrmMain::btnBSave>({.Name = "lblRefOther",
                                .Kind = TPageItemKind::Label,
                                .Left = 4,
                                .Top = 4,
                                .Width = 40,
                                .Height = 20}),
     "Page item lblRefOther: built a TcxLabel, not a TJvImgBtn"},
    {"another window's field",
     Into<&TfrmPattern::btnSave>({.Name = "btnRefElsewhere",
                                  .Kind = TPageItemKind::ImageButton,
                                  .Left = 4,
                                  .Top = 4,
                                  .Width = 40,
                                  .Height = 20}),
     "Page item btnRefElsewhere: its field belongs to another window"},
};

// Runs each case as a table of one item against the same main window. An accepted item must land
// in its field and leave the other field alone; a refused one must give the exact message and
// leave both fields as they were.
TEST_F(PageLayoutTest, TheBuilderHandsEachControlBackIntoItsFieldOrRefuses) {
    Main = Start();
    for (const TRefCase& C : RefCases) {
        SCOPED_TRACE(C.What);
        // Both fields are noted before the build for two reasons: to show that the field not aimed
        // at keeps its value, and to put the original controls back at the end of the case.
        TJvImgBtn* const SaveBefore = Main->btnBSave;
        TStringGrid* const GridBefore = Main->gridPatternA;
        const TPageItem Items[] = {C.Item};
        if (C.Refusal == nullptr) {
            // The form is passed as the window whose fields are filled, and the about page as the
            // place for the controls. Any started page would need room for them; these items take
            // at most 44 by 44 from its corner.
            const std::vector<TControl*> Built = BuildPage(Main, Main->tsAbout, Items);
            // Must hold before Built[0] is read below, hence ASSERT and not EXPECT.
            ASSERT_EQ(Built.size(), 1u);
            EXPECT_EQ(static_cast<TComponent*>(Built[0]), Main->FindComponent(C.Item.Name));
            // The item's kind tells which field it was aimed at: of the two cases that build, the
            // image button goes to btnBSave and the custom grid to gridPatternA. A further
            // building case for another field needs more than this one flag.
            const bool IntoSave = C.Item.Kind == TPageItemKind::ImageButton;
            EXPECT_EQ(static_cast<TControl*>(IntoSave ? static_cast<TControl*>(Main->btnBSave)
                                                      : Main->gridPatternA),
                      Built[0]);
            // The other field is left as it was.
            if (IntoSave) {
                // Shows that the build wrote through the item's own field reference and did not
                // disturb a neighbour. The field that was filled has already been compared with
                // the new control above.
                EXPECT_EQ(Main->gridPatternA, GridBefore);
            } else {
                EXPECT_EQ(Main->btnBSave, SaveBefore);
            }
        } else {
            try {
                BuildPage(Main, Main->tsAbout, Items);
                // Reached only if BuildPage returned normally. Without it, an item that was
                // wrongly accepted would pass the case, as the message check sits in the handler.
                ADD_FAILURE() << "built";
            } catch (const EComponentError& E) {
                // The whole message is compared because the exception class alone is too broad: a
                // clash of component names raises EComponentError as well. An exception of another
                // type is not caught here and is reported by the test framework as a failure.
                EXPECT_EQ(E.GetMessage(), AnsiString(C.Refusal));
            }
            // A refusal must come before the field is assigned. A control of the wrong class
            // stored in btnBSave would later be used as a TJvImgBtn.
            EXPECT_EQ(Main->btnBSave, SaveBefore);
            EXPECT_EQ(Main->gridPatternA, GridBefore);
        }
        // Each case leaves the window's fields as the pages built them.
        Main->btnBSave = SaveBefore;
        // The replaced pointers are restored even after a successful build. The control built for
        // the case remains a component of the window and goes when TearDown frees Main.
        Main->gridPatternA = GridBefore;
    }
}

// Callers can match a returned control to its table row by index, and this test holds the builder
// to that, with a nested item placed between two that sit directly on the page.
TEST_F(PageLayoutTest, TheBuilderReturnsTheControlsInTableOrder) {
    Main = Start();
    // The label is inside the panel while the button after it is not. A result gathered level by
    // level would come back as panel, button, label and fail at index 1. The button starts at 64,
    // below the panel's bottom at 60, and the label fits within the panel, so the bounds check of
    // a checked build has no objection.
    const TPageItem Items[] = {
        {.Name = "pnlOrderOuter",
         .Kind = TPageItemKind::Panel,
         .Left = 0,
         .Top = 0,
         .Width = 100,
         .Height = 60},
        {.Name = "lblOrderInner",
         .Kind = TPageItemKind::Label,
         .Parent = "pnlOrderOuter",
         .Left = 4,
         .Top = 4,
         .Width = 50,
         .Height = 17},
        {.Name = "btnOrderLast",
         .Kind = TPageItemKind::ImageButton,
         .Left = 0,
         .Top = 64,
         .Width = 60,
         .Height = 20},
    };
    const std::vector<TControl*> Built = BuildPage(Main, Main->tsAbout, Items);
    // Both arrays are read with one index in the loop, so their lengths must agree first.
    ASSERT_EQ(Built.size(), std::size(Items));
    for (std::size_t I = 0; I < Built.size(); ++I)
        EXPECT_EQ(static_cast<TComponent*>(Built[I]), Main->FindComponent(Items[I].Name)) << Items[I].Name;
}

// The bounds check is compiled in by KELDRO_CHECKED. Elsewhere an outlying control would not end
// the process and the death checks would fail, so the test reports itself as skipped.
TEST_F(PageLayoutTest, AControlOutsideItsParentStopsTheCheckedBuild) {
#if defined(KELDRO_CHECKED)
    // Placed inside the conditional so that a skipped run builds no window. Main then stays null,
    // which TearDown allows for.
    Main = Start();
    struct TOutside {
        const char* What;
        TPageItem Item;
    };
    // Each item breaks a single edge by one pixel: Left is -1; 90 + 11 gives 101 in a host 100
    // wide; 50 + 11 gives 61 in a host 60 high. Its other edges lie within bounds, so a failure
    // points to the comparison that went wrong. The top edge has no case of its own.
    const TOutside Cases[] = {
        {"left of it",
         {.Name = "lblOutLeft",
          .Kind = TPageItemKind::Label,
          .Left = -1,
          .Top = 4,
          .Width = 20,
          .Height = 17}},
        {"past its right edge",
         {.Name = "lblOutRight",
          .Kind = TPageItemKind::Label,
          .Parent = "pnlOutHost",
          .Left = 90,
          .Top = 4,
          .Width = 11,
          .Height = 17}},
        {"past its bottom",
         {.Name = "lblOutBottom",
          .Kind = TPageItemKind::Label,
          .Parent = "pnlOutHost",
          .Left = 0,
          .Top = 50,
          .Width = 20,
          .Height = 11}},
    };
    // The host is built by a call of its own, ahead of the rest, because later items name it as
    // their parent. The first outside case does not use it and is measured against the page
    // itself.
    const TPageItem Host[] = {{.Name = "pnlOutHost",
                               .Kind = TPageItemKind::Panel,
                               .Left = 0,
                               .Top = 0,
                               .Width = 100,
                               .Height = 60}};
    BuildPage(Main, Main->tsAbout, Host);
    // Exactly on the edges is inside.
    const TPageItem Edge[] = {{.Name = "lblOutEdge",
                               .Kind = TPageItemKind::Label,
                               .Parent = "pnlOutHost",
                               .Left = 80,
                               .Top = 43,
                               .Width = 20,
                               .Height = 17}};
    // The label ends at 80 + 20 = 100 and 43 + 17 = 60, exactly the host's width and height. This
    // call must return normally, which shows that the check allows equality and does not stop
    // every build.
    BuildPage(Main, Main->tsAbout, Edge);
    for (const TOutside& C : Cases) {
        SCOPED_TRACE(C.What);
        const TPageItem Items[] = {C.Item};
        // The statement runs in a child process, so the window in this process gains no control
        // from it and the next case starts from the same state. The text is matched against the
        // child's error output, which ties the death to the InsideParent check and not to some
        // other failure.
        EXPECT_DEATH(BuildPage(Main, Main->tsAbout, Items), "invariant failed: InsideParent");
    }
#else
    GTEST_SKIP() << "invariant checks are off in this build";
#endif
}

} // namespace
