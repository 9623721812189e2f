// The designer window: its form as tables, creation, localisation, showing,
// resizing, closing and destruction.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerSettings.h"
#include "report/designer/frDesignerEntries.h"

#include "report/engine/frComboBox.h"
#include "report/engine/frControl.h"
#include "report/engine/frDock.h"
#include "report/engine/frFontComboBox.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frTBButton.h"
#include "report/engine/frView.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <map>

namespace {

// Numbers handed to LoadReportString at the moment a text is needed. The close question is put
// together from SaveChangesText, ToText and the file name, with ConfirmText as the title of the
// box.
constexpr Integer UntitledText = 55209, TitleTextId = 53080, InsertFieldsToolText = 55305;
constexpr Integer ConfirmText = 55006, SaveChangesText = 55306, ToText = 55336;
// The slot in Screen under which DoShow registers the pencil cursor. The VCL's built-in cursors
// use zero and negative numbers, so a positive one replaces none of them.
constexpr Integer PencilCursor = 11;
// How far one wheel notice moves ScrollBox1. The scroll box's own handlers and the form's
// DoMouseWheel methods share it, so the step is the same wherever the mouse is.
constexpr int WheelStep = 8;

// The window's controls in creation order: kind, name, parent ("" the
// window), alignment, bounds, tag, group (0 none, -1 a toggle, n radio
// group n). On a tool bar X is left 0: buttons follow one another.
enum TKind {
    kBevel,
    kDock,
    kBar,
    kButton,
    kSeparator,
    // A holder that takes one place on a tool bar while the combos inside it keep their own X. C3,
    // for instance, sits at 166 within TextComboPanel.
    kComboPanel,
    kFontCombo,
    kCombo,
    kTabs,
    kScrollBox,
    kImage,
    kPanel,
    // A plain speed button placed by its table bounds, unlike kButton, whose place on a bar is
    // worked out while building.
    kLineButton,
    kPaintBox,
    kStatusBar
};
// One row makes one control. A width or height of 0 keeps whatever size the control has after
// creation, which suits aligned controls that are stretched anyway.
struct TPlace {
    TKind Kind;
    const char* Name;
    const char* Parent;
    TAlign Align;
    int X, Y, W, H;
    Integer Tag;
    // Becomes the button's GroupIndex. A -1 is not used as it is: BuildLayout replaces it with a
    // fresh number, so that each toggle is alone in its group.
    Integer Group;
};
constexpr int B = 22; // every button is 22 x 22
// The order carries meaning. A parent must come before its children, because it is looked up by
// name while the rows are being worked through, and the rows of one bar give its buttons their
// places. In Panel2 the four file buttons land at 0, 22, 44 and 66, the separator at 88 and CutB
// at 96.
constexpr TPlace Layout[] = {
    {kBevel, "Bevel1", "", alTop, 0, 0, 0, 1, 0, 0},
    {kDock, "frDock1", "", alTop, 0, 1, 0, 26, 0, 0},
    {kStatusBar, "StatusBar1", "", alBottom, 0, 0, 0, 19, 0, 0},
    {kDock, "frDock3", "", alBottom, 0, 0, 0, 0, 0, 0},
    {kDock, "frDock2", "", alLeft, 0, 0, 26, 0, 0, 0},
    {kDock, "frDock4", "", alRight, 0, 0, 26, 0, 0, 0},
    {kTabs, "Tab1", "", alClient, 0, 0, 0, 0, 0, 0},
    {kScrollBox, "ScrollBox1", "Tab1", alClient, 0, 0, 0, 0, 0, 0},
    {kImage, "Image1", "ScrollBox1", alNone, 0, 0, 96, 16, 0, 0},
    {kImage, "Image2", "ScrollBox1", alNone, 0, 0, 16, 16, 0, 0},
    {kPanel, "LinePanel", "ScrollBox1", alNone, 0, 0, 94, 106, 0, 0},
    {kLineButton, "frSpeedButton1", "LinePanel", alNone, 2, 2, 90, 17, 25, 0},
    {kLineButton, "frSpeedButton2", "LinePanel", alNone, 2, 19, 90, 17, 26, 0},
    {kLineButton, "frSpeedButton3", "LinePanel", alNone, 2, 36, 90, 17, 27, 0},
    {kLineButton, "frSpeedButton4", "LinePanel", alNone, 2, 53, 90, 17, 28, 0},
    {kLineButton, "frSpeedButton5", "LinePanel", alNone, 2, 70, 90, 17, 29, 0},
    {kLineButton, "frSpeedButton6", "LinePanel", alNone, 2, 87, 90, 17, 30, 0},
    {kPanel, "Panel7", "", alNone, 77, 0, 226, 15, 0, 0},
    {kPaintBox, "PBox1", "Panel7", alClient, 0, 0, 226, 15, 0, 0},
    // Standard
    {kBar, "Panel2", "frDock1", alNone, 0, 0, 100, 26, 0, 0},
    {kButton, "FileBtn1", "Panel2", alNone, 0, 0, B, B, 40, 0},
    {kButton, "FileBtn2", "Panel2", alNone, 0, 0, B, B, 41, 0},
    {kButton, "FileBtn3", "Panel2", alNone, 0, 0, B, B, 42, 0},
    {kButton, "FileBtn4", "Panel2", alNone, 0, 0, B, B, 43, 0},
    {kSeparator, "", "Panel2", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "CutB", "Panel2", alNone, 0, 0, B, B, 44, 0},
    {kButton, "CopyB", "Panel2", alNone, 0, 0, B, B, 45, 0},
    {kButton, "PstB", "Panel2", alNone, 0, 0, B, B, 46, 0},
    {kSeparator, "", "Panel2", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "UndoB", "Panel2", alNone, 0, 0, B, B, 47, 0},
    {kButton, "RedoB", "Panel2", alNone, 0, 0, B, B, 48, 0},
    {kSeparator, "", "Panel2", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "ZB1", "Panel2", alNone, 0, 0, B, B, 49, 0},
    {kButton, "ZB2", "Panel2", alNone, 0, 0, B, B, 50, 0},
    {kButton, "SelAllB", "Panel2", alNone, 0, 0, B, B, 51, 0},
    {kSeparator, "", "Panel2", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "PgB1", "Panel2", alNone, 0, 0, B, B, 52, 0},
    {kButton, "PgB4", "Panel2", alNone, 0, 0, B, B, 70, 0},
    {kButton, "PgB2", "Panel2", alNone, 0, 0, B, B, 53, 0},
    {kButton, "PgB3", "Panel2", alNone, 0, 0, B, B, 54, 0},
    {kSeparator, "", "Panel2", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "GB1", "Panel2", alNone, 0, 0, B, B, 55, -1},
    {kButton, "GB2", "Panel2", alNone, 0, 0, B, B, 56, -1},
    {kButton, "GB3", "Panel2", alNone, 0, 0, B, B, 57, 0},
    {kSeparator, "", "Panel2", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "HelpBtn", "Panel2", alNone, 0, 0, B, B, 0, -1},
    {kSeparator, "", "Panel2", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "ExitB", "Panel2", alNone, 0, 0, 44, B, 58, 0},
    // Text
    {kBar, "Panel3", "frDock1", alNone, 0, 0, 100, 26, 0, 0},
    {kComboPanel, "TextComboPanel", "Panel3", alNone, 0, 0, 212, B, 0, 0},
    {kFontCombo, "C2", "TextComboPanel", alNone, 0, 0, 163, B, 7, 0},
    {kCombo, "C3", "TextComboPanel", alNone, 166, 0, 45, B, 8, 0},
    {kButton, "FnB1", "Panel3", alNone, 0, 0, B, B, 9, -1},
    {kButton, "FnB2", "Panel3", alNone, 0, 0, B, B, 10, -1},
    {kButton, "FnB3", "Panel3", alNone, 0, 0, B, B, 18, -1},
    {kSeparator, "", "Panel3", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "ClB2", "Panel3", alNone, 0, 0, B, B, 17, 0},
    {kButton, "HlB1", "Panel3", alNone, 0, 0, B, B, 59, 0},
    {kSeparator, "", "Panel3", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "AlB1", "Panel3", alNone, 0, 0, B, B, 11, 4},
    {kButton, "AlB3", "Panel3", alNone, 0, 0, B, B, 13, 4},
    {kButton, "AlB2", "Panel3", alNone, 0, 0, B, B, 12, 4},
    {kButton, "AlB8", "Panel3", alNone, 0, 0, B, B, 22, 4},
    {kSeparator, "", "Panel3", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "AlB6", "Panel3", alNone, 0, 0, B, B, 15, 6},
    {kButton, "AlB5", "Panel3", alNone, 0, 0, B, B, 15, 6},
    {kButton, "AlB7", "Panel3", alNone, 0, 0, B, B, 15, 6},
    {kSeparator, "", "Panel3", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "AlB4", "Panel3", alNone, 0, 0, B, B, 14, -1},
    // Rectangle
    {kBar, "Panel1", "frDock1", alNone, 0, 0, 100, 26, 0, 0},
    {kButton, "FrB1", "Panel1", alNone, 0, 0, B, B, 1, -1},
    {kButton, "FrB2", "Panel1", alNone, 0, 0, B, B, 2, -1},
    {kButton, "FrB3", "Panel1", alNone, 0, 0, B, B, 3, -1},
    {kButton, "FrB4", "Panel1", alNone, 0, 0, B, B, 4, -1},
    {kSeparator, "", "Panel1", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "FrB5", "Panel1", alNone, 0, 0, B, B, 20, 0},
    {kButton, "FrB6", "Panel1", alNone, 0, 0, B, B, 21, 0},
    {kSeparator, "", "Panel1", alNone, 0, 0, 8, B, 0, 0},
    {kButton, "ClB1", "Panel1", alNone, 0, 0, B, B, 5, 0},
    {kButton, "ClB3", "Panel1", alNone, 0, 0, B, B, 19, 0},
    {kButton, "StB1", "Panel1", alNone, 0, 0, B, B, 0, 0},
    {kComboPanel, "FrameComboPanel", "Panel1", alNone, 0, 0, 40, B, 0, 0},
    {kCombo, "C4", "FrameComboPanel", alNone, 1, 0, 38, B, 6, 0},
    // Extra tools (the tools are added at creation)
    {kBar, "Panel6", "frDock1", alNone, 0, 0, 26, 26, 0, 0},
    // Objects
    {kBar, "Panel4", "frDock2", alNone, 0, 0, 26, 100, 0, 0},
    {kButton, "OB1", "Panel4", alNone, 0, 0, B, B, -1, 1},
    {kSeparator, "", "Panel4", alNone, 0, 0, B, 8, 0, 0},
    {kButton, "OB2", "Panel4", alNone, 0, 0, B, B, 0, 1},
    {kButton, "OB3", "Panel4", alNone, 0, 0, B, B, 2, 1},
    {kButton, "OB4", "Panel4", alNone, 0, 0, B, B, 1, 1},
    {kButton, "OB5", "Panel4", alNone, 0, 0, B, B, 3, 1},
    {kButton, "OB6", "Panel4", alNone, 0, 0, B, B, 4, 1},
    // Alignment palette
    {kBar, "Panel5", "frDock4", alNone, 0, 0, 26, 100, 0, 0},
    {kButton, "Align1", "Panel5", alNone, 0, 0, B, B, 60, 0},
    {kButton, "Align2", "Panel5", alNone, 0, 0, B, B, 60, 0},
    {kButton, "Align3", "Panel5", alNone, 0, 0, B, B, 60, 0},
    {kButton, "Align4", "Panel5", alNone, 0, 0, B, B, 60, 0},
    {kButton, "Align5", "Panel5", alNone, 0, 0, B, B, 60, 0},
    {kSeparator, "", "Panel5", alNone, 0, 0, B, 8, 0, 0},
    {kButton, "Align6", "Panel5", alNone, 0, 0, B, B, 60, 0},
    {kButton, "Align7", "Panel5", alNone, 0, 0, B, B, 60, 0},
    {kButton, "Align8", "Panel5", alNone, 0, 0, B, B, 60, 0},
    {kButton, "Align9", "Panel5", alNone, 0, 0, B, B, 60, 0},
    {kButton, "Align10", "Panel5", alNone, 0, 0, B, B, 60, 0},
};

// The menus: name ("" a separator), parent (a menu or an item), shortcut,
// tag.
struct TMenuPlace {
    // A separator has no name, so it cannot be found again through FindComponent and gets no
    // field.
    const char* Name;
    // Must name one of the three menus or an item from an earlier row, since BuildMenus looks it
    // up while adding.
    const char* Parent;
    // Written as TextToShortCut reads it; an empty text leaves the item without a shortcut.
    const char* ShortCut;
    // Matters for the Pan items, whose click passes it to SetToolVisible. It does not follow the
    // digit in the name: Pan1 has 0, Pan2 has 1 and Pan7 has 6.
    Integer Tag;
};
// Rows with the same parent appear in the menu in this order. A submenu's own row comes before its
// items, as N37 does before the Pan items.
constexpr TMenuPlace Menus[] = {
    {"FileMenu", "MainMenu1", "", 0},
    {"N23", "FileMenu", "Ctrl+N", 0},
    {"N19", "FileMenu", "Ctrl+O", 0},
    {"N20", "FileMenu", "Ctrl+S", 0},
    {"N17", "FileMenu", "", 0},
    {"", "FileMenu", "", 0},
    {"N42", "FileMenu", "", 0},
    {"", "FileMenu", "", 0},
    {"N8", "FileMenu", "", 0},
    {"N25", "FileMenu", "", 0},
    {"N39", "FileMenu", "Ctrl+P", 0},
    {"", "FileMenu", "", 0},
    {"N10", "FileMenu", "", 0},
    {"EditMenu", "MainMenu1", "", 0},
    {"N46", "EditMenu", "Ctrl+Z", 0},
    {"N48", "EditMenu", "Ctrl+Y", 0},
    {"", "EditMenu", "", 0},
    {"N11", "EditMenu", "Ctrl+X", 0},
    {"N12", "EditMenu", "Ctrl+C", 0},
    {"N13", "EditMenu", "Ctrl+V", 0},
    {"N27", "EditMenu", "Del", 0},
    {"N28", "EditMenu", "Ctrl+A", 0},
    {"N36", "EditMenu", "Enter", 0},
    {"", "EditMenu", "", 0},
    {"N29", "EditMenu", "", 0},
    {"N15", "EditMenu", "", 0},
    {"N30", "EditMenu", "", 0},
    {"", "EditMenu", "", 0},
    {"N32", "EditMenu", "", 0},
    {"N33", "EditMenu", "", 0},
    {"ToolMenu", "MainMenu1", "", 0},
    {"N37", "ToolMenu", "", 0},
    {"Pan2", "N37", "", 1},
    {"Pan3", "N37", "", 2},
    {"Pan1", "N37", "", 0},
    {"Pan4", "N37", "", 3},
    {"Pan6", "N37", "", 4},
    {"Pan7", "N37", "", 6},
    {"Pan5", "N37", "", 5},
    {"Pan8", "N37", "Ins", 7},
    {"MastMenu", "ToolMenu", "", 0},
    {"N14", "ToolMenu", "", 0},
    {"HelpMenu", "MainMenu1", "", 0},
    {"N22", "HelpMenu", "F1", 0},
    {"N35", "HelpMenu", "Shift+F1", 0},
    {"", "HelpMenu", "", 0},
    {"N34", "HelpMenu", "", 0},
    {"N2", "Popup1", "", 0},
    {"N1", "Popup1", "", 0},
    {"N3", "Popup1", "", 0},
    {"N5", "Popup1", "", 0},
    {"N16", "Popup1", "", 0},
    {"", "Popup1", "", 0},
    {"N6", "Popup1", "", 0},
    {"N41", "Popup2", "", 0},
    {"N45", "Popup2", "", 0},
    {"N43", "Popup2", "", 0},
    {"N44", "Popup2", "", 0},
};

// Localisation: a component's caption or hint from a library text.
struct TTextPlace {
    const char* Name;
    Integer Text;
    // Chooses between hint and caption for a control. A menu item gets its caption whatever stands
    // here.
    bool Hint;
};
// A component may appear twice, as ExitB does, once for its caption and once for its hint. N41,
// N43, N44 and N45 are left out because Localize copies their captions from the main menu, and
// HelpMenu because BuildMenus sets it to a question mark.
constexpr TTextPlace Texts[] = {
    {"Panel1", 53081, false},   {"Panel2", 53082, false},   {"Panel3", 53083, false},
    {"Panel4", 53084, false},   {"Panel5", 53085, false},   {"Panel6", 53086, false},
    {"FileBtn1", 53087, true},  {"FileBtn2", 53088, true},  {"FileBtn3", 53089, true},
    {"FileBtn4", 53090, true},  {"CutB", 53091, true},      {"CopyB", 53092, true},
    {"PstB", 53093, true},      {"UndoB", 53094, true},     {"RedoB", 53095, true},
    {"ZB1", 53096, true},       {"ZB2", 53097, true},       {"SelAllB", 53098, true},
    {"PgB1", 53099, true},      {"PgB2", 53100, true},      {"PgB3", 53101, true},
    {"PgB4", 53193, true},      {"GB1", 53102, true},       {"GB2", 53103, true},
    {"GB3", 53104, true},       {"HelpBtn", 53032, true},   {"ExitB", 53105, false},
    {"ExitB", 53106, true},     {"AlB1", 53107, true},      {"AlB2", 53108, true},
    {"AlB3", 53109, true},      {"AlB4", 53110, true},      {"AlB5", 53111, true},
    {"AlB6", 53112, true},      {"AlB7", 53113, true},      {"AlB8", 53114, true},
    {"FnB1", 53115, true},      {"FnB2", 53116, true},      {"FnB3", 53117, true},
    {"ClB2", 53118, true},      {"HlB1", 53119, true},      {"C3", 53120, true},
    {"C2", 53121, true},        {"FrB1", 53122, true},      {"FrB2", 53123, true},
    {"FrB3", 53124, true},      {"FrB4", 53125, true},      {"FrB5", 53126, true},
    {"FrB6", 53127, true},      {"ClB1", 53128, true},      {"ClB3", 53129, true},
    {"C4", 53130, true},        {"OB1", 53132, true},       {"OB2", 53133, true},
    {"OB3", 53134, true},       {"OB4", 53135, true},       {"OB5", 53136, true},
    {"OB6", 53137, true},       {"Align1", 53138, true},    {"Align2", 53139, true},
    {"Align3", 53140, true},    {"Align4", 53141, true},    {"Align5", 53142, true},
    {"Align6", 53143, true},    {"Align7", 53144, true},    {"Align8", 53145, true},
    {"Align9", 53146, true},    {"Align10", 53147, true},   {"StB1", 53191, true},
    {"N2", 53148, false},       {"N1", 53149, false},       {"N3", 53150, false},
    {"N5", 53151, false},       {"N16", 53152, false},      {"N6", 53153, false},
    {"FileMenu", 53154, false}, {"N23", 53155, false},      {"N19", 53156, false},
    {"N20", 53157, false},      {"N42", 53158, false},      {"N8", 53159, false},
    {"N25", 53160, false},      {"N39", 53161, false},      {"N10", 53162, false},
    {"EditMenu", 53163, false}, {"N46", 53164, false},      {"N48", 53165, false},
    {"N11", 53166, false},      {"N12", 53167, false},      {"N13", 53168, false},
    {"N27", 53169, false},      {"N28", 53170, false},      {"N36", 53171, false},
    {"N29", 53172, false},      {"N30", 53173, false},      {"N32", 53174, false},
    {"N33", 53175, false},      {"ToolMenu", 53176, false}, {"N37", 53177, false},
    {"MastMenu", 53178, false}, {"N14", 53179, false},      {"Pan1", 53180, false},
    {"Pan2", 53181, false},     {"Pan3", 53182, false},     {"Pan4", 53183, false},
    {"Pan5", 53184, false},     {"Pan6", 53185, false},     {"Pan7", 53186, false},
    {"Pan8", 53450, false},     {"N34", 53187, false},      {"N17", 53188, false},
    {"N22", 53189, false},      {"N35", 53190, false},      {"N15", 53192, false},
};

// Gives null both when the owner has no component of that name and when it has one of another
// type. It searches the owner's components, not its child windows, which is why everything below
// is created with the form as owner.
template <class T> T* Find(TComponent* Owner, const char* Name) {
    return dynamic_cast<T*>(Owner->FindComponent(Name));
}

} // namespace

// The order of the building steps matters. BuildMenus binds clicks to buttons that BuildLayout has
// made, and Localize finds the components of both by name.
TfrDesignerForm::TfrDesignerForm(bool AFirstInstance) : TfrReportDesigner(AFirstInstance) {
    SetName("frDesignerForm");
    // With key preview the form sees a key before the focused control does, which the OnKeyDown
    // handler set at the end of this constructor depends on.
    SetKeyPreview(true);
    SetShowHint(true);
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 800, 600);
    SetWindowState(wsMaximized);
    BuildLayout();
    BuildMenus();
    SetMenu(MainMenu1);
    // Comes before Localize, so the locale's own pictures for FnB1, FnB2 and FnB3, where there are
    // any, are set last and stay.
    BuildGlyphs();
    // 1. Texts.
    Localize();
    // 2. The surface and the colour picker.
    FirstShow = true;
    SurfaceCreate();
    // Creation goes through the entry table, so this code needs no knowledge of the picker's
    // class. The result may be null: DoShow tests for it, and deleting null does nothing.
    ColorPicker = frCallEntry(frDesignerEntries.CreateColorPicker, this);
    // 3. One insert button per add-in object.
    for (Integer I = 0; I < frAddInCount(); ++I)
        AddObjectButton(I);
    // 4. The extra tools: the built-in insert-fields tool first.
    if (FirstInstance) {
        // Image2 is hidden by BuildLayout and lends its picture as the tool's glyph. The lambda
        // looks up the InsertFieldsTool entry at each click, not now.
        AddToolItem(LoadReportString(InsertFieldsToolText), Image2->GetPicture()->GetBitmap(),
                    [this](TObject*) { frCallEntry(frDesignerEntries.InsertFieldsTool, this); });
        // The registered tools follow the built-in one in registration order, both in MastMenu and
        // on Panel6. A designer that is not the first instance gets none of them, so there
        // MastMenu stays disabled.
        for (Integer I = 0; I < frToolsCount(); ++I)
            AddToolItem(frTool(I).Caption, frTool(I).ButtonBmp, frTool(I).OnClick);
    }
    // 5. Menu measures, the text editor of the current kind, the wheel.
    MenuWidths = std::make_unique<TStringList>();
    // Just one of the two editors is made here, chosen by SyntaxHighlight. The destructor deletes
    // both pointers, so the other must be null or point to a live editor.
    if (SyntaxHighlight)
        HighlightEditor = frCallEntry(frDesignerEntries.CreateTextEditor, this, true);
    else
        PlainEditor = frCallEntry(frDesignerEntries.CreateTextEditor, this, false);
    // Left automatic, the VCL would put its own ampersands into the captions and drop separator
    // lines it finds redundant, changing the items set up from the tables.
    MainMenu1->SetAutoHotkeys(maManual);
    MainMenu1->SetAutoLineReduction(maManual);
    // Key comes in by reference. In the VCL a handler that sets it to zero keeps the key from the
    // focused control.
    OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) { CommandKeyDown(Key, Shift); };
}

// Works from the outside in: notices stop, the settings are written while the window is still
// whole, then the helper windows, the surface and the editors go. The controls the form owns are
// freed afterwards by the base destructors.
TfrDesignerForm::~TfrDesignerForm() {
    // What a notice of a freed object would reach goes from here on.
    StopFreeNotices();
    // From here on FormResize returns at once, so a size change during the teardown cannot touch
    // the surface or the inspector.
    Destroying = true;
    EditorHooksRemove();
    HistoryClear();
    // Has to stay ahead of InspectorFree and the deletes below, while the inspector, the surface
    // and the bars still exist to be asked about their state.
    SettingsWrite();
    // Hands the designer's name for the document back to the report. Report() may be null, in
    // which case there is nobody to tell.
    if (TfrReport* R = Report()) R->FileName = DocumentName;
    InspectorFree();
    if (DialogWindow) DialogWindow->Hide();
    // The handler calls SurfacePlace. ScrollBox1 outlives the surface deleted below, so a later
    // resize of it would otherwise work on a freed object.
    if (ScrollBox1) ScrollBox1->OnResize = nullptr;
    MenuGlyphs.clear();
    MenuWidths.reset();
    if (TWinControl* S = SurfaceControl()) {
        // The surface is taken out of its parent before it is deleted, and the pointer is cleared
        // so that code running later in the teardown finds none.
        S->SetParent(nullptr);
        delete S;
        Surface = nullptr;
    }
    delete DialogWindow;
    DialogWindow = nullptr;
    if (FirstInstance) ShowFieldsWindow(false);
    delete ColorPicker;
    ColorPicker = nullptr;
    delete HighlightEditor;
    delete PlainEditor;
    // Both are cleared, as are DialogWindow and ColorPicker after their deletes, so nothing called
    // later can follow a stale pointer.
    HighlightEditor = PlainEditor = nullptr;
    // The global may already point to another designer; it is cleared only if it still means this
    // one.
    if (frDesigner == this) frDesigner = nullptr;
}

// Returns the window through its base type, so a caller can work without this class. No pointer to
// the new object is kept here.
TfrReportDesigner* TfrDesignerForm::CreateDesigner(bool AFirstInstance) {
    return new TfrDesignerForm(AFirstInstance);
}

// May be null; the destructor and DoShow test the result before they use it.
TfrReport* TfrDesignerForm::Report() const {
    return CurReport;
}

// Works in four stages: create every control from Layout, fill the member pointers by name, dock
// the bars, then bind the events. The member pointers are not usable before the second stage, so
// the creation loop works with names alone.
void TfrDesignerForm::BuildLayout() {
    // An empty name means the form. For any other name the result is null if the component is not
    // there yet or cannot hold child controls.
    auto ParentOf = [this](const char* Name) -> TWinControl* {
        if (!*Name) return this;
        return dynamic_cast<TWinControl*>(FindComponent(Name));
    };
    // Where the next control of a tool bar goes.
    std::map<AnsiString, int> Next;
    // Separators have no name in the table, yet component names within one owner must differ, so
    // they are numbered: frTBSeparator1, frTBSeparator2 and so on.
    Integer Separators = 0;
    // Starts well above the radio groups in the table, which are 1, 4 and 6, so no toggle falls
    // into one of them. GB1 gets 100, GB2 101 and HelpBtn 102.
    Integer Toggles = 100;
    for (const TPlace& L : Layout) {
        TControl* C = nullptr;
        switch (L.Kind) {
        case kBevel: {
            auto* Bv = new TBevel(this);
            Bv->SetShape(bsTopLine);
            Bv->SetStyle(bsRaised);
            C = Bv;
            break;
        }
        case kDock:
            C = new TfrDock(this);
            break;
        case kBar:
            C = new TfrToolBar(this);
            break;
        case kButton:
        case kLineButton: {
            // TfrTBButton derives from TfrSpeedButton, so both choices meet in the base pointer
            // and the set-up below serves either kind.
            auto* Btn = L.Kind == kButton ? new TfrTBButton(this) : new TfrSpeedButton(this);
            Btn->SetFlat(true);
            // Buttons with the same positive group release each other: pressing AlB2 lets AlB1,
            // AlB3 or AlB8 up.
            if (L.Group > 0) {
                Btn->SetGroupIndex(L.Group);
            } else if (L.Group < 0) {
                // A speed button stays down only when its group index is not 0. Alone in its group
                // and with AllowAllUp set, it goes down on one click and up on the next.
                Btn->SetGroupIndex(Toggles++);
                Btn->SetAllowAllUp(true);
            }
            C = Btn;
            break;
        }
        case kSeparator:
            C = new TfrTBSeparator(this);
            break;
        case kComboPanel:
            C = new TfrTBPanel(this);
            break;
        case kFontCombo:
            C = new TfrFontComboBox(this);
            break;
        case kCombo:
            C = new TfrComboBox(this);
            break;
        case kTabs:
            C = new TTabControl(this);
            break;
        case kScrollBox:
            C = new TScrollBox(this);
            break;
        case kImage:
            C = new TImage(this);
            // The images serve as stores for pictures and are not meant to be seen on the scroll
            // box.
            C->SetVisible(false);
            break;
        case kPanel: {
            auto* P = new TPanel(this);
            P->SetBevelOuter(bvNone);
            C = P;
            break;
        }
        case kPaintBox:
            C = new TPaintBox(this);
            break;
        case kStatusBar:
            C = new TStatusBar(this);
            break;
        }
        // The name must be set in this pass, because later rows find their parent by it and the
        // member pointers are filled by it after the loop.
        C->SetName(*L.Name ? AnsiString(L.Name) : "frTBSeparator" + std::to_string(++Separators));
        TWinControl* Parent = ParentOf(L.Parent);
        // The parent comes before bounds and alignment, since both are measured within it.
        C->SetParent(Parent);
        int X = L.X, Y = L.Y;
        // Only direct children of a tool bar are placed one after another. Combos in a combo panel
        // and the buttons of LinePanel keep the X and Y of their row.
        if (dynamic_cast<TfrToolBar*>(Parent)) {
            // Horizontal bars run left to right, the side bars top to bottom.
            const bool Across = AnsiString(L.Parent) != "Panel4" && AnsiString(L.Parent) != "Panel5";
            // A reference into the map, starting at 0 for a bar not met before, so adding to it
            // stores the next free place. On Panel4, OB1 goes to 0, the separator to 22 and, being
            // 8 high, leaves OB2 at 30.
            int& At = Next[L.Parent];
            if (Across) {
                X = At;
                At += L.W;
            } else {
                Y = At;
                At += L.H;
            }
        }
        // A 0 in the table is replaced by the control's present size, not applied as a size of
        // nothing.
        C->SetBounds(X, Y, L.W ? L.W : C->GetWidth(), L.H ? L.H : C->GetHeight());
        // Set after the bounds, so an aligned control starts from its table place and thickness:
        // frDock1 keeps its height of 26 while alTop stretches its width.
        C->SetAlign(L.Align);
        C->SetTag(L.Tag);
    }
// Turns the field's own name into the text searched for, so a field and its row in Layout must be
// spelled alike. A mismatch still compiles and leaves the pointer null.
#define K_FIND(Type, Name) Name = Find<Type>(this, #Name)
    K_FIND(TBevel, Bevel1);
    K_FIND(TfrDock, frDock1);
    K_FIND(TfrDock, frDock2);
    K_FIND(TfrDock, frDock3);
    K_FIND(TfrDock, frDock4);
    K_FIND(TfrToolBar, Panel1);
    K_FIND(TfrToolBar, Panel2);
    K_FIND(TfrToolBar, Panel3);
    K_FIND(TfrToolBar, Panel4);
    K_FIND(TfrToolBar, Panel5);
    K_FIND(TfrToolBar, Panel6);
    // Buttons by name, in the order of the fields above.
    const char* const ButtonNames[] = {
        "FileBtn1", "FileBtn2", "FileBtn3", "FileBtn4", "CutB",   "CopyB",  "PstB",   "UndoB",  "RedoB",
        "ZB1",      "ZB2",      "SelAllB",  "PgB1",     "PgB4",   "PgB2",   "PgB3",   "GB1",    "GB2",
        "GB3",      "HelpBtn",  "ExitB",    "FnB1",     "FnB2",   "FnB3",   "ClB2",   "HlB1",   "AlB1",
        "AlB3",     "AlB2",     "AlB8",     "AlB6",     "AlB5",   "AlB7",   "AlB4",   "FrB1",   "FrB2",
        "FrB3",     "FrB4",     "FrB5",     "FrB6",     "ClB1",   "ClB3",   "StB1",   "OB1",    "OB2",
        "OB3",      "OB4",      "OB5",      "OB6",      "Align1", "Align2", "Align3", "Align4", "Align5",
        "Align6",   "Align7",   "Align8",   "Align9",   "Align10", "frSpeedButton1", "frSpeedButton2",
        "frSpeedButton3", "frSpeedButton4", "frSpeedButton5", "frSpeedButton6"};
    TfrSpeedButton** const ButtonFields[] = {
        &FileBtn1, &FileBtn2, &FileBtn3, &FileBtn4, &CutB,   &CopyB,  &PstB,   &UndoB,  &RedoB,  &ZB1,
        &ZB2,      &SelAllB,  &PgB1,     &PgB4,     &PgB2,   &PgB3,   &GB1,    &GB2,    &GB3,    &HelpBtn,
        &ExitB,    &FnB1,     &FnB2,     &FnB3,     &ClB2,   &HlB1,   &AlB1,   &AlB3,   &AlB2,   &AlB8,
        &AlB6,     &AlB5,     &AlB7,     &AlB4,     &FrB1,   &FrB2,   &FrB3,   &FrB4,   &FrB5,   &FrB6,
        &ClB1,     &ClB3,     &StB1,     &OB1,      &OB2,    &OB3,    &OB4,    &OB5,    &OB6,    &Align1,
        &Align2,   &Align3,   &Align4,   &Align5,   &Align6, &Align7, &Align8, &Align9, &Align10,
        &frSpeedButton1, &frSpeedButton2, &frSpeedButton3, &frSpeedButton4, &frSpeedButton5, &frSpeedButton6};
    // Compares only the lengths. Two entries swapped in one list would pass this check and cross
    // the buttons over.
    static_assert(std::size(ButtonNames) == std::size(ButtonFields));
    for (std::size_t I = 0; I < std::size(ButtonNames); ++I)
        *ButtonFields[I] = Find<TfrSpeedButton>(this, ButtonNames[I]);
    K_FIND(TfrTBPanel, TextComboPanel);
    K_FIND(TfrTBPanel, FrameComboPanel);
    K_FIND(TfrFontComboBox, C2);
    K_FIND(TfrComboBox, C3);
    K_FIND(TfrComboBox, C4);
    K_FIND(TTabControl, Tab1);
    K_FIND(TScrollBox, ScrollBox1);
    K_FIND(TImage, Image1);
    K_FIND(TImage, Image2);
    K_FIND(TPanel, LinePanel);
    K_FIND(TPanel, Panel7);
    K_FIND(TPaintBox, PBox1);
    K_FIND(TStatusBar, StatusBar1);
#undef K_FIND
    // A combo read with its form fills its list once loaded; this form is
    // made from its table, so the font combo is given its fonts here.
    C2->Reset();
    // Holds only until Localize replaces it with the library text.
    ExitB->SetCaption("Close");
    LinePanel->SetVisible(false);
    // Stays hidden until FormResize has placed it over the status bar; shown earlier it would sit
    // at its table position.
    Panel7->SetVisible(false);
    Tab1->SetMultiLine(true);
    Tab1->SetTabStop(false);
    // The second panel, 230 wide, makes room for Panel7: 226 wide and set in by 2, that one ends
    // at 228.
    for (Integer W : {75, 230, 50})
        StatusBar1->AddPanel(W);
    for (TfrToolBar* Bar : {Panel2, Panel3, Panel1})
        Bar->SetOrientation(toHorzOnly);
    // The bars take the size of what they hold and dock in their rows.
    auto Dock = [](TfrToolBar* Bar, TfrDock* To, TfrToolBar* After) {
        // Must come before docking, as the next bar in the row is placed at this one's left plus
        // its width.
        Bar->AdjustBounds();
        if (After)
            Bar->DockTo(To, After->GetLeft() + After->GetWidth(), After->GetTop());
        else
            Bar->DockToNewRow(To);
    };
    // A bar given as the neighbour has to be docked already. Panel2 takes one row; Panel3 opens
    // another, which Panel1 and then Panel6 continue to the right.
    Dock(Panel2, frDock1, nullptr);
    Dock(Panel3, frDock1, nullptr);
    Dock(Panel1, frDock1, Panel3);
    Dock(Panel6, frDock1, Panel1);
    Dock(Panel4, frDock2, nullptr);
    Dock(Panel5, frDock4, nullptr);
    // Follows the docking of the bars, so each dock is measured with its final contents. frDock3
    // holds none at this point.
    for (TfrDock* D : {frDock1, frDock2, frDock3, frDock4})
        D->AdjustBounds();
    // Covers the built-in object tools only; AddObjectButton hooks each add-in button as it makes
    // it.
    for (TfrSpeedButton* Btn : {OB1, OB2, OB3, OB4, OB5, OB6})
        HookObjectTool(Btn);
    // The page tabs, the status bar and the wheel.
    Tab1->OnChange = [this](TObject*) { TabChange(); };
    Tab1->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
        TabMouseDown(Button, X, Y);
    };
    Tab1->OnMouseMove = [this](TObject*, TShiftState, int, int) { TabMouseMove(); };
    Tab1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { TabMouseUp(); };
    // Drop handlers receive the drag object, which stands for the tabs.
    Tab1->OnDragOver = [this](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
        // Accepts only a drag that began on the tabs themselves, so nothing dragged from elsewhere
        // can reach TabDrop.
        Accept = DragSourceControl(Source) == Tab1;
    };
    Tab1->OnDragDrop = [this](TObject*, TObject* Source, int X, int Y) {
        if (DragSourceControl(Source) == Tab1) TabDrop(X, Y);
    };
    StatusBar1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int) { StatusBarMouseDown(X); };
    StatusBar1->OnDblClick = [this](TObject*) { StatusBarDblClick(); };
    ScrollBox1->OnResize = [this](TObject*) { SurfacePlace(); };
    // Handled is set so that the wheel notice ends here. Passed on, it could reach the form's
    // DoMouseWheelDown, which would scroll a second step.
    ScrollBox1->OnMouseWheelDown = [this](TObject*, TShiftState, TPoint, bool& Handled) {
        ScrollBox1->SetVertPosition(ScrollBox1->GetVertPosition() + WheelStep);
        Handled = true;
    };
    ScrollBox1->OnMouseWheelUp = [this](TObject*, TShiftState, TPoint, bool& Handled) {
        ScrollBox1->SetVertPosition(ScrollBox1->GetVertPosition() - WheelStep);
        Handled = true;
    };
}

// Needs the buttons from BuildLayout, since the page commands and HelpBtn are bound here along
// with their menu items.
void TfrDesignerForm::BuildMenus() {
    MainMenu1 = new TMainMenu(this);
    // The three menus are named before the table is read, because its rows refer to them by these
    // names.
    MainMenu1->SetName("MainMenu1");
    Popup1 = new TPopupMenu(this);
    Popup1->SetName("Popup1");
    Popup2 = new TPopupMenu(this);
    Popup2->SetName("Popup2");
    // The surface's and the tabs' menus open where their mouse handlers
    // say, never by themselves as well.
    Popup1->SetAutoPopup(false);
    Popup2->SetAutoPopup(false);
    // The window's keys reach the main menu's shortcuts.
    // Enter, Del and Ins alone are the window's own keys, which act only
    // where the focus and the page let them (Enter in the size box applies
    // the size, Del there edits it, Ins on a dialog page does nothing): the
    // menus only show them.
    OnShortCut = [this](TMessage& M, bool& Handled) {
        // The message has the layout of a key message: the virtual key in WParam, and in LParam
        // the key data from which the Alt state is read.
        const Word Key = static_cast<Word>(M.WParam);
        const TShiftState Shift = KeyDataToShiftState(M.LParam);
        // With Shift, Ctrl or Alt held the exception below does not apply, and the key is offered
        // to the menu like any other.
        const bool Alone = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
        // Returning with Handled untouched lets the key travel on to the focused control and the
        // window's own key handler. Without this, Del typed in a text box would run N27.
        if (Alone && (Key == VK_RETURN || Key == VK_DELETE || Key == VK_INSERT)) return;
        // Ctrl+A, C, V, X and Z typed in a tool bar's text box edit its
        // text: they are no Select all, Copy or Undo of the objects there.
        if (ToolBoxEditingKey(Key, Shift)) return;
        // True when an item took the key, which then goes no further; Ctrl+S, for instance, runs
        // N20. A key that no item uses stays unhandled and reaches the focused control.
        Handled = MainMenu1->IsShortCut(Key, Shift);
    };
    for (const TMenuPlace& M : Menus) {
        // Owned by the form rather than by its menu, so that the lookup of M.Parent can find an
        // item such as N37 when its submenu is filled.
        auto* Item = new TMenuItem(this);
        if (*M.Name)
            Item->SetName(M.Name);
        else
            Item->SetCaption("-");
        Item->SetTag(M.Tag);
        if (*M.ShortCut) Item->SetShortCut(TextToShortCut(M.ShortCut));
        TComponent* Parent = FindComponent(M.Parent);
        // A menu takes entries through its root item, while an item takes them directly as a
        // submenu. The cast in the other branch is unchecked, so a row's parent must exist and be
        // one of these two.
        if (auto* Menu = dynamic_cast<TMenu*>(Parent))
            Menu->GetItems()->Add(Item);
        else
            static_cast<TMenuItem*>(Parent)->Add(Item);
    }
// As in BuildLayout, the field's name is the text searched for; here every field is a TMenuItem.
#define K_FIND(Name) Name = Find<TMenuItem>(this, #Name)
    K_FIND(FileMenu);
    K_FIND(N23);
    K_FIND(N19);
    K_FIND(N20);
    K_FIND(N17);
    K_FIND(N42);
    K_FIND(N8);
    K_FIND(N25);
    K_FIND(N39);
    K_FIND(N10);
    K_FIND(EditMenu);
    K_FIND(N46);
    K_FIND(N48);
    K_FIND(N11);
    K_FIND(N12);
    K_FIND(N13);
    K_FIND(N27);
    K_FIND(N28);
    K_FIND(N36);
    K_FIND(N29);
    K_FIND(N15);
    K_FIND(N30);
    K_FIND(N32);
    K_FIND(N33);
    K_FIND(ToolMenu);
    K_FIND(N37);
    K_FIND(Pan2);
    K_FIND(Pan3);
    K_FIND(Pan1);
    K_FIND(Pan4);
    K_FIND(Pan6);
    K_FIND(Pan7);
    K_FIND(Pan5);
    K_FIND(Pan8);
    K_FIND(MastMenu);
    K_FIND(N14);
    K_FIND(HelpMenu);
    K_FIND(N22);
    K_FIND(N35);
    K_FIND(N34);
    K_FIND(N2);
    K_FIND(N1);
    K_FIND(N3);
    K_FIND(N5);
    K_FIND(N16);
    K_FIND(N6);
    K_FIND(N41);
    K_FIND(N45);
    K_FIND(N43);
    K_FIND(N44);
#undef K_FIND
    HelpMenu->SetCaption("?");
    // There is nothing to choose from yet; AddToolItem enables it with the first tool it adds.
    MastMenu->SetEnabled(false);
    // The commands of this window; the others are bound with the commands.
    for (TMenuItem* Item : {N29, N41})
        Item->OnClick = [this](TObject*) { AddPage(); };
    // Each page command is reachable from three places: the main menu, Popup2 and a button. N29,
    // N41 and PgB1 add a page, N15, N45 and PgB4 a dialog page, and N30, N43 and PgB2 remove one.
    // A change to one of them belongs in all three.
    PgB1->OnClick = [this](TObject*) { AddPage(); };
    for (TMenuItem* Item : {N15, N45})
        Item->OnClick = [this](TObject*) { AddDialogPage(); };
    PgB4->OnClick = [this](TObject*) { AddDialogPage(); };
    for (TMenuItem* Item : {N30, N43})
        Item->OnClick = [this](TObject*) { RemovePageCommand(); };
    PgB2->OnClick = [this](TObject*) { RemovePageCommand(); };
    // Item is captured by value, so each handler keeps its own menu item after the loop has moved
    // on.
    for (TMenuItem* Item : {Pan1, Pan2, Pan3, Pan4, Pan5, Pan6, Pan7, Pan8})
        Item->OnClick = [this, Item](TObject*) {
            // The mark is flipped first and then read back, so SetToolVisible receives the new
            // state. A click on an unchecked Pan2 calls it with 1 and true.
            Item->SetChecked(!Item->GetChecked());
            SetToolVisible(Item->GetTag(), Item->GetChecked());
        };
    // An item with a submenu gets its click as the submenu opens, so the update runs just before
    // the Pan items are seen.
    N37->OnClick = [this](TObject*) { UpdateToolbarMenu(); };
    N22->OnClick = [this](TObject*) { HelpContents(); };
    N35->OnClick = [this](TObject*) { HelpTool(); };
    HelpBtn->OnClick = [this](TObject*) { HelpTool(); };
    N34->OnClick = [this](TObject*) { frCallEntry(frDesignerEntries.AboutBox, this); };
    // Comes last, when the fields of all buttons and menu items are filled, and still ahead of
    // Localize, which copies a click handler from one item to another.
    CommandsBind();
}

// Fills the captions and hints from Texts, then copies those of the tab menu. A name that matches
// no component is passed over, since both casts then give null.
void TfrDesignerForm::Localize() {
    for (const TTextPlace& T : Texts) {
        TComponent* C = FindComponent(T.Name);
        const AnsiString Text = LoadReportString(T.Text);
        // Menu items are tested first and take a caption only. Anything else must be a control,
        // for which the Hint flag decides.
        if (auto* Item = dynamic_cast<TMenuItem*>(C))
            Item->SetCaption(Text);
        else if (auto* Control = dynamic_cast<TControl*>(C); Control && T.Hint)
            Control->SetHint(Text);
        else if (Control)
            Control->SetCaption(Text);
    }
    // The page-tab menu repeats the page commands.
    N41->SetCaption(N29->GetCaption());
    // These copies must follow the loop above, which is what gives the main menu items their
    // captions.
    N43->SetCaption(N30->GetCaption());
    N44->SetCaption(N25->GetCaption());
    N45->SetCaption(N15->GetCaption());
    // Takes the handler N25 has at this moment, so N25 must be bound before Localize runs. A later
    // change to N25 would not reach N44.
    N44->OnClick = N25->OnClick;
    for (auto [Button, Name] : {std::pair{FnB1, "FR_BOLD"}, std::pair{FnB2, "FR_ITALIC"}, std::pair{FnB3, "FR_UNDRLINE"}}) {
        HBITMAP H = GetReportLocale()->LoadBitmap(Name);
        // A locale without this picture leaves the button with the glyph it already has.
        if (!H) continue;
        TBitmap Glyph;
        // The bitmap takes over the handle and releases it when it goes out of scope at the end of
        // each turn, so no separate release is needed.
        Glyph.SetHandle(H);
        Button->SetGlyph(&Glyph);
    }
    TitleText = LoadReportString(TitleTextId);
}

// Index counts from 0, the number in the name from 1: the first add-in becomes AddInButton1 with
// tag 10. Tags from 10 up keep clear of the built-in object tools, whose tags run from -1 to 4.
void TfrDesignerForm::AddObjectButton(Integer Index) {
    const TfrAddInObjectInfo& Info = frAddIn(Index);
    auto* Btn = new TfrTBButton(this);
    Btn->SetName("AddInButton" + std::to_string(Index + 1));
    Btn->SetParent(Panel4);
    // A position far beyond the buttons made from the table, so by its place the new button counts
    // as the last on the bar.
    Btn->SetBounds(1000, 1000, 22, 22);
    Btn->SetTag(10 + Index);
    // The same group as OB1 to OB6, so choosing an add-in object releases the built-in tool, and
    // the other way round.
    Btn->SetGroupIndex(1);
    Btn->SetFlat(true);
    Btn->SetGrayedInactive(false);
    if (Info.ButtonBmp) Btn->SetGlyph(Info.ButtonBmp);
    AnsiString Hint = Info.ButtonHint;
    Integer Id = 0;
    // An add-in may give its hint as plain text or as the number of a library text. A hint that
    // reads as a whole number is looked up; any other is shown as it is.
    if (TryStrToInt(Hint, Id)) Hint = LoadReportString(Id);
    Btn->SetHint(Hint);
    // Add-ins derived from TfrControl start out hidden. One that gives no class is treated as an
    // ordinary object and shown.
    Btn->SetVisible(!(Info.ClassRef && Info.ClassRef->InheritsFrom(TfrControl::ClassRef())));
    HookObjectTool(Btn);
    Panel4->AdjustBounds();
}

// Adds a tool in two places, MastMenu and Panel6, with the same handler on both, so the menu item
// and the button act alike. The glyph may be null; the button then goes without a picture and is
// known by its hint.
void TfrDesignerForm::AddToolItem(const AnsiString& Caption, TBitmap* Glyph, const TNotifyEvent& Handler) {
    auto* Item = new TMenuItem(this);
    Item->SetCaption(Caption);
    Item->OnClick = Handler;
    MastMenu->Add(Item);
    MastMenu->SetEnabled(true);
    auto* Btn = new TfrTBButton(this);
    Btn->SetParent(Panel6);
    Btn->SetBounds(1000, 1000, 22, 22);
    Btn->SetTag(36);
    Btn->SetFlat(true);
    Btn->SetHint(Caption);
    if (Glyph) Btn->SetGlyph(Glyph);
    Btn->OnClick = Handler;
    Panel6->AdjustBounds();
    // Keeps the bar at least 26 by 26, the size it has in Layout, even when its contents would
    // make it smaller.
    Panel6->SetBounds(Panel6->GetLeft(), Panel6->GetTop(), std::max(26, Panel6->GetWidth()),
                      std::max(26, Panel6->GetHeight()));
}

// Prepares the window afresh at each showing: command states, history, modified flag, document
// name and selection. FirstShow guards the one step that is done once, handing the menus over to
// the window's own drawing.
void TfrDesignerForm::DoShow() {
    // 1. The line-drawing cursor.
    if (Screen)
        Screen->SetCursors(PencilCursor, LoadCursorFromResourceName(HInstance, "FR_PENCIL"));
    // 2. What a designer of a prepared page may not do.
    for (TComponent* C : std::initializer_list<TComponent*>{FileBtn1, N23, FileBtn2, N19, FileBtn4, N39, OB3, OB5,
                                                            PgB1, N29, N41, PgB2, N30, N43, PgB3, N25, N44, PgB4,
                                                            N15, N45, N42, N8})
        SetCommandAvailable(C, FirstInstance);
    // Unlike the commands above, these three are available in both kinds of designer.
    for (TComponent* C : std::initializer_list<TComponent*>{FileBtn3, N20, N17})
        SetCommandAvailable(C, true);
    if (BarsChanged) ArrangeBars();
    // 3. The inspector.
    InspectorCreate();
    // 4. A fresh history.
    HistoryClear();
    // Preparing the window is no edit by the user. CloseAllowed asks about saving only once
    // something has set the flag again.
    SetModified(false);
    // 5. Defaults of new text.
    if (C2->GetItems()->GetCount() > 0) frNewObjectDefaults.FontName = C2->GetItems()->Get(0);
    // Overrides the choice just made: Arial if the list has it, otherwise the first font listed.
    // With an empty list the default font name stays as it was.
    if (C2->GetItems()->IndexOf("Arial") >= 0) frNewObjectDefaults.FontName = "Arial";
    frNewObjectDefaults.FontSize = 10;
    // 6. The first page and the document.
    SetCurrentPage(0);
    if (DialogWindow) DialogWindow->Show();
    TfrReport* R = Report();
    // The condition covers both tests: only a first instance that has a report takes the report's
    // file name. The line after it catches a report whose name is empty, so the document always
    // goes by some name.
    SetDocumentName(FirstInstance && R ? R->FileName : LoadReportString(UntitledText));
    if (DocumentName.empty()) SetDocumentName(LoadReportString(UntitledText));
    // 7. Nothing selected, the select tool, the colour buttons.
    UnselectAll();
    SurfaceResetMouse();
    CommandStatesUpdate();
    // The object buttons share one group, so pressing OB1 releases whichever tool was down from an
    // earlier show.
    OB1->SetDown(true);
    // The entry tells the three buttons apart by the tag from Layout: 17 for ClB2, 5 for ClB1 and
    // 19 for ClB3.
    for (TfrSpeedButton* Btn : {ClB2, ClB1, ClB3})
        frCallEntry(frDesignerEntries.ColorGlyph, this, Btn->GetTag(), Integer(0));
    if (ColorPicker) ColorPicker->Hide();
    LinePanel->Hide();
    InspectorRefresh();
    UpdateStatus();
    // 8. Stored settings, layout, the editors' hooks. A first start has no
    // place stored for the inspector: it opens beside the work area, not
    // over the menu bar at the screen's corner.
    const bool InspectorStored = frInspectorPlaceStored();
    // The question whether an inspector place is stored is put before this call, so nothing done
    // while reading can change the answer.
    SettingsRead();
    // Repeated here because the settings may have changed the layout. FirstShow is still true on a
    // first start, so the bars are not arranged yet; the last line of this method does that.
    FormResize();
    SurfacePlace();
    InspectorFollows = !InspectorStored;
    // Emptied before PlaceInspector runs, so no position from an earlier show is left in it.
    InspectorPlacedAt = TRect{0, 0, 0, 0};
    PlaceInspector();
    EditorHooksInstall();
    // Follows the page, the settings and the layout, so the inherited show and the program's
    // OnShow after it meet a window that is already set up.
    TfrReportDesigner::DoShow();
    // 9. The program's handler.
    if (DesignerInstance && DesignerInstance->OnShow) DesignerInstance->OnShow(this);
    // 10. Menus are drawn by the window from the first show on.
    if (FirstShow) OwnerDrawMenus();
    // Cleared only after the menus are handed over. From now on FormResize arranges the bars
    // itself.
    FirstShow = false;
    ArrangeBars();
}

// Can run while the constructor is still at work, as setting the bounds there comes before the
// controls exist; FormResize checks for that.
void TfrDesignerForm::Resize() {
    TfrReportDesigner::Resize();
    FormResize();
}

// Refits what does not follow the window by alignment: the surface, Panel7 and the inspector. It
// does nothing during destruction or before ScrollBox1 has been made.
void TfrDesignerForm::FormResize() {
    if (Destroying || !ScrollBox1) return;
    // Children of a scroll box are positioned relative to the scrolled view, so it goes back to
    // the origin before the surface is placed.
    ScrollBox1->SetHorzPosition(0);
    ScrollBox1->SetVertPosition(0);
    SurfacePlace();
    // Lays Panel7 into the second status panel, counted from 0. Set down by 3 and 15 high, it ends
    // at 18 within the bar's 19.
    Panel7->SetBounds(StatusBar1->PanelRect(1).Left + 2, StatusBar1->GetTop() + 3, Panel7->GetWidth(),
                      Panel7->GetHeight());
    // Panel7 is a child of the form, not of the status bar, so it must be brought in front to be
    // seen there.
    Panel7->BringToFront();
    Panel7->Show();
    PlaceInspector();
    // Until the first show is finished the arranging is left to DoShow, which does it once at its
    // end.
    if (!FirstShow) ArrangeBars();
}

// Decides whether the window may close and asks the user if need be. Yes saves first, No closes
// without saving, and Cancel keeps the window open.
bool TfrDesignerForm::CloseAllowed() {
    // No question comes up if nothing was changed, if this is not the first instance, or if the
    // DesignerInstance component has its close query turned off.
    if (!GetModified() || !FirstInstance || (DesignerInstance && !DesignerInstance->GetCloseQuery())) return true;
    // Only the file name appears in the question, without its folder: C:\Reports\Sales.frf is
    // shown as Sales.frf.
    const AnsiString Question = LoadReportString(SaveChangesText) + " " + LoadReportString(ToText) + " " +
                                ExtractFileName(DocumentName) + "?";
    switch (MessageBoxText(Question, LoadReportString(ConfirmText), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDNO:
        // The modal result lets whoever opened the window see that the changes were not kept.
        SetModalResult(mrCancel);
        return true;
    case IDYES:
        // Reset before the command, so a true value afterwards can only come from this save. If
        // the save fails or is given up, the window stays open with the changes in it.
        LastSaveSucceeded = false;
        CommandSave();
        return LastSaveSucceeded;
    default:
        // Reached by Cancel, by Esc, which Windows reports as Cancel, and by a message box that
        // could not be shown.
        return false;
    }
}

// The question about saving comes first. The inherited check can still refuse after it, and it is
// not asked at all when the user cancels.
bool TfrDesignerForm::CloseQuery() {
    if (!CloseAllowed()) return false;
    return TfrReportDesigner::CloseQuery();
}

// Inherited handling comes first; the surface scrolls only if nothing there took the notice. The
// result is true either way, so the notice is not processed further.
bool TfrDesignerForm::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TfrReportDesigner::DoMouseWheelDown(Shift, MousePos)) return true;
    ScrollBox1->SetVertPosition(ScrollBox1->GetVertPosition() + WheelStep);
    return true;
}

// The counterpart for the other direction, with the same precedence: the step is subtracted, which
// moves the view towards the top.
bool TfrDesignerForm::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TfrReportDesigner::DoMouseWheelUp(Shift, MousePos)) return true;
    ScrollBox1->SetVertPosition(ScrollBox1->GetVertPosition() - WheelStep);
    return true;
}
