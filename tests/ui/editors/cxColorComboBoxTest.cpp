// The colour combo box: colour names by convention and value format, the
// built-in tables (checked against PIL's colour names), the recently used
// colours, the prepared lists, the display of values on and off the list,
// the Delete key, the colour dialog and the stream of custom items only.
#include "ui/editors/cxColorComboBox.h"

#include "ControlTestSupport.h"
#include "OutsideTool.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// The properties start with two buttons: the drop-down button at index 0 and a hidden ellipsis
// button at index 1 that AllowSelectColor shows. Other code refers to them by these positions.
TEST(ColorComboBoxProperties, DefaultsAndRegistration) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxColorComboBoxProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "ColorComboBox |Represents a editor with color functionality");
    TcxColorComboBoxProperties P;
    EXPECT_EQ(P.GetDefaultDescription(), "Color not selected");
    EXPECT_EQ(P.GetColorBoxWidth(), 30);
    EXPECT_EQ(P.GetMaxMRUColors(), 10);
    EXPECT_EQ(P.GetDefaultColor(), clWindow);
    EXPECT_EQ(P.GetColorBoxFrameColor(), clBtnShadow);
    EXPECT_EQ(P.GetDropDownListStyle(), lsFixedList);
    ASSERT_EQ(P.GetButtons()->GetCount(), 2);
    auto* Ellipsis = static_cast<TcxEditButton*>(P.GetButtons()->GetItem(1));
    EXPECT_EQ(Ellipsis->GetKind(), bkEllipsis);
    EXPECT_FALSE(Ellipsis->GetVisible());
    P.SetAllowSelectColor(true);
    EXPECT_TRUE(Ellipsis->GetVisible());
    // The 0x20 part is present while descriptions are shown and goes when they are turned off,
    // which leaves 412.
    EXPECT_EQ(P.GetSpecialFeatures(), 412 + 0x20);
    P.SetShowDescriptions(false);
    EXPECT_EQ(P.GetSpecialFeatures(), 412);
    // A negative width is not refused but stored as 0.
    P.SetColorBoxWidth(-4);
    EXPECT_EQ(P.GetColorBoxWidth(), 0);
}

// The button collection is open to callers, so the setters that reach buttons by index must cope
// with an empty or shorter list. The order here is to clear the list, try each setter, then add a
// single button and try them again.
TEST(ColorComboBoxProperties, WithoutButtonsTheFeaturesDropAndNothingRaises) {
    TcxColorComboBoxProperties P;
    TBitmap Glyph;
    Glyph.SetWidth(4);
    Glyph.SetHeight(4);
    P.SetButtonGlyph(&Glyph);
    EXPECT_NO_THROW(P.GetButtons()->Clear());
    ASSERT_EQ(P.GetButtons()->GetCount(), 0);
    // Without buttons the base value is 396, that is 16 less than the 412 reported with buttons.
    // The 0x20 for descriptions is independent of this and is still added.
    EXPECT_EQ(P.GetSpecialFeatures(), 396 + 0x20);
    P.SetShowDescriptions(false);
    EXPECT_EQ(P.GetSpecialFeatures(), 396);
    // The glyph set earlier went with the button that carried it, so none is found now. Setting
    // one again must pass quietly although no button can take it.
    EXPECT_EQ(P.GetButtonGlyph(), nullptr);
    EXPECT_NO_THROW(P.SetButtonGlyph(&Glyph));
    EXPECT_NO_THROW(P.SetAllowSelectColor(true));
    EXPECT_NO_THROW(P.SetAllowSelectColor(false));
    // One button left: the glyph stays with the drop-down button.
    P.GetButtons()->Add();
    EXPECT_NO_THROW(P.SetAllowSelectColor(true));
    EXPECT_NO_THROW(P.SetButtonGlyph(&Glyph));
    // One button is enough to bring the 16 back: 396 + 16 = 412, with descriptions still off.
    EXPECT_EQ(P.GetSpecialFeatures(), 412);
}

// One glyph is shared by two buttons and sits on one of them at a time. It starts on the drop-down
// button, moves to the ellipsis when AllowSelectColor is turned on and returns when it is turned
// off. The button that loses it gets an ordinary kind back.
TEST(ColorComboBoxProperties, TheGlyphGoesWithTheEllipsisButton) {
    TcxColorComboBoxProperties P;
    TBitmap Glyph;
    Glyph.SetWidth(4);
    Glyph.SetHeight(4);
    P.SetButtonGlyph(&Glyph);
    // The two pointers are kept through the whole test, so the changes must alter the existing
    // buttons and not replace them.
    auto* Down = static_cast<TcxEditButton*>(P.GetButtons()->GetItem(0));
    auto* Ellipsis = static_cast<TcxEditButton*>(P.GetButtons()->GetItem(1));
    EXPECT_EQ(Down->GetKind(), bkGlyph);
    P.SetAllowSelectColor(true);
    EXPECT_EQ(Down->GetKind(), bkDown);
    EXPECT_EQ(Ellipsis->GetKind(), bkGlyph);
    EXPECT_EQ(P.GetButtonGlyph()->GetWidth(), 4);
    P.SetButtonGlyph(nullptr);
    // The properties make a button without its glyph a drop-down button
    // again; an editor on them dresses its ellipsis button anew.
    EXPECT_EQ(Ellipsis->GetKind(), bkDown) << "the properties alone";
    P.SetButtonGlyph(&Glyph);
    P.SetAllowSelectColor(false);
    EXPECT_EQ(Ellipsis->GetKind(), bkEllipsis);
    EXPECT_FALSE(Ellipsis->GetVisible());
    EXPECT_EQ(Down->GetKind(), bkGlyph) << "back on the drop-down button";
}

// A name from the convention's table comes first, and the value format is used only when the table
// has no name. So 0x0000FF gives "Red" under X11 even with the hexadecimal format, while
// clBtnFace, which HTML4 lacks, falls through to its number.
TEST(ColorComboBoxProperties, ColourNamesAndValueTexts) {
    const struct {
        TColor Color;
        TcxColorNamingConvention Convention;
        TcxColorValueFormat Format;
        const char* Text;
    } Cases[] = {{clBtnFace, cxncCorvane, cxcvRGB, "clBtnFace"},
                 {clRed, cxncCorvane, cxcvRGB, "clRed"},
                 {clRed, cxncHTML4, cxcvRGB, "Red"},
                 {static_cast<TColor>(0x0000FF), cxncX11, cxcvRGB, "Red"},
                 {static_cast<TColor>(0x123456), cxncHTML4, cxcvRGB, "86.52.18"},
                 {static_cast<TColor>(0x123456), cxncHTML4, cxcvHexadecimal, "563412"},
                 {static_cast<TColor>(0x0000FF), cxncX11, cxcvHexadecimal, "Red"},
                 {clBtnFace, cxncHTML4, cxcvInteger, "-16777201"},
                 {clRed, cxncNone, cxcvRGB, ""}};
    // A colour keeps red in its lowest byte. For 0x123456 red is 0x56 = 86, green 0x34 = 52 and
    // blue 0x12 = 18, which gives "86.52.18", or "563412" in hexadecimal with red written first.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(GetColorName(C.Color, AnsiString(), C.Convention, C.Format), C.Text);
    }
    // The parts are written without leading zeros: 0x010203 has red 3, green 2 and blue 1.
    EXPECT_EQ(GetColorName(static_cast<TColor>(0x010203), AnsiString(), cxncX11, cxcvRGB), "3.2.1");
    // GetColorValueText goes straight to the value and looks up no name, so clRed comes out as
    // numbers here although the tables know it.
    EXPECT_EQ(GetColorValueText(clRed, cxcvRGB), "255.0.0");
    EXPECT_EQ(GetColorValueText(clRed, cxcvHexadecimal), "FF0000");
    EXPECT_EQ(GetColorValueText(clBtnFace, cxcvInteger), "-16777201");
    // What a system colour resolves to depends on the system's settings, so the test only asks
    // that there is some text.
    EXPECT_EQ(GetColorValueText(clBtnFace, cxcvRGB).empty(), false) << "a system colour resolved";
    // Red by value: 255.0.0 and FF0000 where no table names it.
    EXPECT_EQ(GetColorName(clRed, AnsiString(), cxncCorvane, cxcvRGB), "clRed");
    TcxColorComboBoxProperties P;
    P.SetNamingConvention(cxncHTML4);
    P.SetColorValueFormat(cxcvRGB);
    TColor Color = clNone;
    AnsiString Text;
    // The same rules apply through the properties, using their own convention and format. 0x0000FE
    // is one step away from clRed and has no name, so it shows as "254.0.0" and then as "FE0000".
    P.GetColorAndText(Variant(static_cast<Integer>(0x0000FE)), Color, Text);
    EXPECT_EQ(Text, "254.0.0");
    P.SetColorValueFormat(cxcvHexadecimal);
    P.GetColorAndText(Variant(static_cast<Integer>(0x0000FE)), Color, Text);
    EXPECT_EQ(Text, "FE0000");
    // With no naming convention the description passed in is used as the text.
    EXPECT_EQ(GetColorName(clRed, "mine", cxncNone, cxcvRGB), "mine");
}

// Pins the size, the ends and selected values of the platform table, then the sizes of the others.
// The two X11 tables have the same 140 entries in number and differ in order, which a later test
// checks in detail.
TEST(ColorComboBoxProperties, ThePlatformTableHoldsThePlatformsValues) {
    const std::vector<TcxColorTableEntry>& T = GetColorTable(cxplCorvane);
    ASSERT_EQ(T.size(), 52u);
    const struct {
        const char* Name;
        TColor Color;
    } Cases[] = {{"clBlack", clBlack},
                 {"clMoneyGreen", static_cast<TColor>(0xC0DCC0)},
                 {"clSkyBlue", static_cast<TColor>(0xF0CAA6)},
                 {"clCream", static_cast<TColor>(0xF0FBFF)},
                 {"clMedGray", static_cast<TColor>(0xA4A0A0)},
                 {"clDefault", static_cast<TColor>(0x20000000)},
                 {"clNone", static_cast<TColor>(0x1FFFFFFF)},
                 {"clBtnFace", clBtnFace},
                 {"clWindowText", clWindowText}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The names are C strings, so strcmp compares their characters; comparing the pointers
        // would compare addresses.
        auto It = std::find_if(T.begin(), T.end(),
                               [&](const TcxColorTableEntry& E) { return !strcmp(E.Name, C.Name); });
        // Stops before the iterator is used, since the end iterator must not be dereferenced.
        ASSERT_NE(It, T.end());
        EXPECT_EQ(It->Color, C.Color);
    }
    EXPECT_STREQ(T.front().Name, "clBlack");
    EXPECT_STREQ(T.back().Name, "clWindowText");
    EXPECT_EQ(GetColorTable(cxplHTML4).size(), 16u);
    EXPECT_EQ(GetColorTable(cxplX11).size(), 140u);
    EXPECT_EQ(GetColorTable(cxplX11Ordered).size(), 140u);
    EXPECT_TRUE(GetColorTable(cxplNone).empty());
}

// Every named colour of the HTML and both X11 tables against PIL's colour
// names; the ordered table holds the alphabetical one's colours.
TEST(ColorComboBoxProperties, TheNamedTablesAgreeWithPIL) {
    // mkstemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal. It also creates the file, and the descriptor is closed because
    // the stream below opens the file by name.
    char Name[] = "/tmp/cxColorTablesXXXXXX";
    const int Fd = mkstemp(Name);
    ASSERT_GE(Fd, 0);
    close(Fd);
    {
        // The stream lives in a block of its own, so its destructor flushes and closes the file
        // before the script reads it.
        std::ofstream Out(Name);
        // Each line holds a name, a tab and the colour in decimal. The cast to unsigned comes
        // first, so a value with its top bit set would not be written as a negative or
        // sign-extended number.
        for (TcxColorPrepareList L : {cxplHTML4, cxplX11, cxplX11Ordered})
            for (const TcxColorTableEntry& E : GetColorTable(L))
                Out << E.Name << "\t" << static_cast<unsigned long>(static_cast<unsigned>(E.Color)) << "\n";
    }
    // The script parses each name with PIL and builds the number in this code's byte order, blue
    // in the third byte and red in the lowest. "Red" is 255, 0, 0 there and must equal 255.
    // Mismatches are printed and turn the exit code to 1, so both the output and the status reveal
    // them.
    const std::string Script = "import sys\n"
                               "from PIL import ImageColor\n"
                               "bad = 0\n"
                               "for line in open(sys.argv[1]):\n"
                               "    name, value = line.rstrip('\\n').split('\\t')\n"
                               "    r, g, b = ImageColor.getrgb(name)[:3]\n"
                               "    if int(value) != (b << 16) | (g << 8) | r:\n"
                               "        print(name, hex(int(value)), 'PIL', r, g, b)\n"
                               "        bad += 1\n"
                               "sys.exit(1 if bad else 0)\n";
    char ScriptName[] = "/tmp/cxColorCheckXXXXXX";
    const int Sd = mkstemp(ScriptName);
    ASSERT_GE(Sd, 0);
    // The whole script has to be written in one call; a short write would hand Python a truncated
    // program.
    ASSERT_EQ(write(Sd, Script.data(), Script.size()), static_cast<ssize_t>(Script.size()));
    close(Sd);
    std::string Output;
    const int Status = RunCommand(std::string("/usr/bin/python3 ") + ScriptName + " " + Name, Output);
    // Both temporary files are removed before the results are checked, and the checks after this
    // point need only what is in memory.
    unlink(Name);
    unlink(ScriptName);
    EXPECT_EQ(Status, 0) << Output;
    EXPECT_EQ(Output, "");
    // Sets of name and colour pairs ignore the order of the tables, so this compares their
    // contents alone. A name with a different colour in one table would show up as a difference.
    std::set<std::pair<std::string, unsigned>> Alphabetical, Ordered;
    for (const TcxColorTableEntry& E : GetColorTable(cxplX11))
        Alphabetical.insert({E.Name, unsigned(E.Color)});
    for (const TcxColorTableEntry& E : GetColorTable(cxplX11Ordered))
        Ordered.insert({E.Name, unsigned(E.Color)});
    EXPECT_EQ(Alphabetical, Ordered);
    std::vector<std::string> Names;
    for (const TcxColorTableEntry& E : GetColorTable(cxplX11))
        Names.push_back(E.Name);
    // The alphabetical order ignores case. A plain string comparison would put capitals before
    // small letters and could judge mixed-case names differently.
    EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end(), [](const std::string& A, const std::string& B) {
        return strcasecmp(A.c_str(), B.c_str()) < 0;
    }));
    // These two spellings differ on purpose in the table, one with "Grey" and one with "Gray", and
    // lookups by name depend on them exactly as they stand.
    EXPECT_NE(std::find(Names.begin(), Names.end(), "LightGrey"), Names.end());
    EXPECT_NE(std::find(Names.begin(), Names.end(), "DarkSlateGray"), Names.end());
}

// Items from a prepared list and items added by AddColor share one collection and are told apart
// by the custom mark. ClearNonCustom relies on that mark: of 16 prepared items and one added, only
// the added one remains.
TEST(ColorComboBoxProperties, PreparedListsAreAddedOnceAndNotCustom) {
    TcxColorComboBoxProperties P;
    P.SetPrepareList(cxplHTML4);
    P.SetPrepareInfo("x");
    EXPECT_EQ(P.GetItems()->GetCount(), 16);
    P.SetPrepareInfo("x");
    EXPECT_EQ(P.GetItems()->GetCount(), 16) << "colours already present are skipped";
    EXPECT_FALSE(P.GetItems()->GetItem(0)->GetIsCustomColor());
    P.GetItems()->AddColor(static_cast<TColor>(0x123456), "mine");
    // A colour already on the list is refused with a null result, even under another description,
    // so a caller has to check the pointer before using it.
    EXPECT_EQ(P.GetItems()->AddColor(static_cast<TColor>(0x123456), "again"), nullptr);
    P.GetItems()->ClearNonCustom();
    ASSERT_EQ(P.GetItems()->GetCount(), 1);
    EXPECT_EQ(P.GetItems()->GetItem(0)->GetDescription(), "mine");
}

// Follows one list through insertion, moves in both directions, lookups and two ways of copying.
// Each step starts from the order the previous one left.
TEST(ColorComboBoxProperties, ItemsMoveInsertAndCopy) {
    TcxColorComboBoxProperties P;
    int Changes = 0;
    P.OnPropertiesChanged = [&](TObject*) { ++Changes; };
    TcxColorComboBoxItems* Items = P.GetItems();
    for (TColor C : {clRed, clLime, clBlue})
        Items->AddColor(C, "");
    EXPECT_GT(Changes, 0) << "an item change is a change of the properties";
    // Reads the colours in list order into a vector, so that a whole order can be compared in one
    // check.
    auto Colours = [&] {
        std::vector<TColor> R;
        for (int I = 0; I < Items->GetCount(); ++I)
            R.push_back(Items->GetItem(I)->GetColor());
        return R;
    };
    // Inserting at index 1 pushes lime and blue down by one. The second attempt fails wherever it
    // is aimed, because yellow is already present.
    ASSERT_NE(Items->InsertColor(1, clYellow, "sun"), nullptr);
    EXPECT_EQ(Items->InsertColor(0, clYellow, "again"), nullptr) << "a colour is on the list once";
    EXPECT_EQ(Colours(), (std::vector<TColor>{clRed, clYellow, clLime, clBlue}));
    Items->Move(3, 0);
    EXPECT_EQ(Colours(), (std::vector<TColor>{clBlue, clRed, clYellow, clLime}));
    // Moving down: inserted at the target, then the source freed, so it lands one short.
    Items->Move(0, 3);
    // With blue, red, yellow, lime, a copy of blue goes in at index 3, before lime, and then the
    // original at index 0 is freed. The rest moves up by one, so blue ends at index 2 and not at
    // 3.
    EXPECT_EQ(Colours(), (std::vector<TColor>{clRed, clYellow, clBlue, clLime}));
    EXPECT_EQ(Items->GetItem(1)->GetDescription(), "sun") << "the description moves with the colour";
    EXPECT_EQ(Items->FindColorItem(clBlue), Items->GetItem(2));
    EXPECT_EQ(Items->FindColorItem(clBlack), nullptr);
    // An index past the end or below 0 gives back the colour passed as the second argument, so
    // callers need no range check of their own.
    EXPECT_EQ(Items->GetColor(9, clTeal), clTeal);
    EXPECT_EQ(Items->GetColor(-1, clTeal), clTeal);
    // A recent colour must be an item of the list, which blue is at this point.
    P.AddMRUColor(clBlue);
    P.SetColorBoxWidth(12);
    P.SetDefaultDescription("none");
    TcxColorComboBoxProperties Copy;
    // Assign takes over settings, items with their descriptions and the recent colours.
    Copy.Assign(&P);
    EXPECT_EQ(Copy.GetColorBoxWidth(), 12);
    EXPECT_EQ(Copy.GetDefaultDescription(), "none");
    ASSERT_EQ(Copy.GetItems()->GetCount(), 4);
    EXPECT_EQ(Copy.GetItems()->GetItem(1)->GetDescription(), "sun");
    ASSERT_EQ(Copy.GetMRUColors()->GetCount(), 1);
    EXPECT_EQ(Copy.GetMRUColors()->GetItem(0)->GetColor(), clBlue);
    TcxColorComboBoxProperties Runtime;
    // This copy is narrower than Assign: the colour box width of 12 is not taken over, and the
    // target keeps its default of 30.
    P.CopyRuntimeDataTo(&Runtime);
    EXPECT_EQ(Runtime.GetItems()->GetCount(), 4);
    EXPECT_EQ(Runtime.GetMRUColors()->GetCount(), 1);
    EXPECT_EQ(Runtime.GetColorBoxWidth(), 30) << "only the items and the recent colours";
}

// Gives each test properties with the 16 HTML4 colours, because only colours on the list can
// become recent ones. The two counters record how often the add and delete events are raised.
struct MRUTest : ::testing::Test {
    TcxColorComboBoxProperties P;
    int Added = 0, Deleted = 0;
    void SetUp() override {
        P.SetPrepareList(cxplHTML4);
        P.SetPrepareInfo("x");
        P.OnAddedMRUColor = [this](TObject*) { ++Added; };
        P.OnDeletedMRUColor = [this](TObject*) { ++Deleted; };
    }
    // The recent colours in their stored order, with the newest at the front.
    std::vector<TColor> MRU() {
        std::vector<TColor> R;
        for (int I = 0; I < P.GetMRUColors()->GetCount(); ++I)
            R.push_back(P.GetMRUColors()->GetItem(I)->GetColor());
        return R;
    }
};

// AddMRUColor returns 2 for a new entry, 1 for an entry moved to the front and 0 when nothing
// changes. With a limit of 2, adding red, lime and blue pushes red out and leaves blue, lime;
// adding lime again swaps the two without a deletion, so Deleted stays at 1.
TEST_F(MRUTest, TheNewestFirstWithinTheLimit) {
    P.SetMaxMRUColors(2);
    EXPECT_EQ(P.AddMRUColor(clRed), 2);
    EXPECT_EQ(P.AddMRUColor(clLime), 2);
    EXPECT_EQ(P.AddMRUColor(clBlue), 2);
    EXPECT_EQ(MRU(), (std::vector<TColor>{clBlue, clLime}));
    EXPECT_EQ(P.AddMRUColor(clLime), 1);
    EXPECT_EQ(MRU(), (std::vector<TColor>{clLime, clBlue}));
    EXPECT_EQ(P.AddMRUColor(clLime), 0) << "already in front";
    EXPECT_EQ(P.AddMRUColor(static_cast<TColor>(0x123456)), 0) << "not an item";
    EXPECT_EQ(Deleted, 1);
    // List positions: the recent colours first.
    EXPECT_EQ(P.GetColorByIndex(0), clLime);
    // One index runs over the recent colours and then the items. Lime and blue take 0 and 1, so
    // black, the first item, is at 2. Blue is on both lists, and the search finds its recent place
    // first.
    EXPECT_EQ(P.IndexOfColor(clBlue), 1);
    EXPECT_EQ(P.IndexOfColor(clBlack), 2);
    // An index on either side of the range gives the default colour, clWindow here.
    EXPECT_EQ(P.GetColorByIndex(-1), clWindow);
    EXPECT_EQ(P.GetColorByIndex(99), clWindow);
    // A deletion returns 3, and a colour that is no longer among the recent ones returns 0.
    EXPECT_EQ(P.DeleteMRUColor(clBlue), 3);
    EXPECT_EQ(P.DeleteMRUColor(clBlue), 0);
    // A limit of 0 turns the recent colours off, so even a colour on the list is not taken.
    P.SetMaxMRUColors(0);
    EXPECT_EQ(P.AddMRUColor(clRed), 0);
}

// After five additions the order is navy, yellow, blue, lime, red. A limit of 3 cuts from the end,
// so lime and red go and each raises the delete event.
TEST_F(MRUTest, LoweringTheLimitDeletesTheOldest) {
    for (TColor C : {clRed, clLime, clBlue, clYellow, clNavy})
        P.AddMRUColor(C);
    ASSERT_EQ(P.GetMRUColors()->GetCount(), 5);
    // Reset so that only deletions caused by lowering the limit are counted below.
    Deleted = 0;
    P.SetMaxMRUColors(3);
    EXPECT_EQ(MRU(), (std::vector<TColor>{clNavy, clYellow, clBlue}));
    EXPECT_EQ(Deleted, 2);
    P.SetMaxMRUColors(10);
    EXPECT_EQ(P.GetMRUColors()->GetCount(), 3) << "raising only stores the limit";
}

// The properties hold one item, red with the description "Alarm". The rows show how the combo
// style, the naming convention and the value format decide the text and the colour, both for this
// item and for values that are not on the list.
TEST(ColorComboBoxProperties, ValuesOnAndOffTheList) {
    TcxColorComboBoxProperties P;
    P.GetItems()->AddColor(clRed, "Alarm");
    const struct {
        TcxColorComboStyle Style;
        TcxColorNamingConvention Convention;
        TcxColorValueFormat Format;
        Variant Value;
        const char* Text;
        TColor Color;
    } Cases[] = {
        {cxccsComboEdit, cxncCorvane, cxcvRGB, Variant(static_cast<Integer>(clBtnFace)), "clBtnFace",
         clBtnFace},
        {cxccsComboEdit, cxncHTML4, cxcvHexadecimal, Variant(static_cast<Integer>(0x102030)), "302010",
         static_cast<TColor>(0x102030)},
        {cxccsComboEdit, cxncNone, cxcvRGB, Variant(static_cast<Integer>(0x102030)), "",
         static_cast<TColor>(0x102030)},
        {cxccsComboList, cxncCorvane, cxcvRGB, Variant(static_cast<Integer>(clBtnFace)), "Color not selected",
         clNone},
        {cxccsComboEdit, cxncCorvane, cxcvRGB, Null(), "Color not selected", clWindow},
        {cxccsComboEdit, cxncCorvane, cxcvRGB, Variant(AnsiString("clRed")), "clRed", clNone},
        {cxccsComboEdit, cxncNone, cxcvRGB, Variant(static_cast<Integer>(clRed)), "Alarm", clNone},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        P.SetColorComboStyle(C.Style);
        P.SetNamingConvention(C.Convention);
        P.SetColorValueFormat(C.Format);
        // Color is set to clNone before the call so that an untouched argument can be recognised.
        // The call leaves it alone for a value on the list, and also for an unlisted value in the
        // combo list style; the other unlisted values set it, with Null giving the default colour.
        TColor Color = clNone;
        AnsiString Text;
        P.GetColorAndText(C.Value, Color, Text);
        // The string "clRed" finds the same item as the number would. Its text comes from the
        // convention's table if there is one, and from the item's own description "Alarm" when the
        // convention is cxncNone.
        EXPECT_EQ(Text, C.Text);
        EXPECT_EQ(Color, C.Color) << "left as it was for a list item";
    }
    P.SetShowDescriptions(false);
    EXPECT_EQ(P.GetDescriptionByIndex(-1), "");
}

// Puts a combo with the 16 HTML4 colours on the form. No value is set, so each test begins with
// nothing chosen.
struct ColorComboTest : TControlTest {
    TcxColorComboBox* Combo = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        Combo = new TcxColorComboBox(Form);
        Combo->AfterConstruction();
        Combo->SetParent(Form);
        Combo->SetBounds(10, 10, 160, 21);
        Props()->SetPrepareList(cxplHTML4);
        Props()->SetPrepareInfo("x");
        Pump();
    }
    TcxCustomColorComboBoxProperties* Props() { return Combo->GetProperties(); }
    // The editor returns its view info as a more general type, and the cast gives access to the
    // colour fields. These are recalculated when the editor updates, so read them after Pump.
    TcxCustomColorComboBoxViewInfo* View() {
        return static_cast<TcxCustomColorComboBoxViewInfo*>(Combo->GetViewInfo());
    }
};

TEST_F(ColorComboTest, NullShowsTheDefaultAndTheTextStyleHasNoBox) {
    Combo->SetEditValue(Null());
    Pump();
    AnsiString Text;
    Combo->GetDisplayText(Text);
    EXPECT_EQ(Text, "Color not selected");
    EXPECT_FALSE(View()->HasColor);
    EXPECT_EQ(RectWidth(View()->ColorBoxRect), 30);
    // The default colour style applies only while no colour is chosen. With cxdcText the box
    // shrinks to width 0 for Null, and it is back at 30 as soon as red is set, although the style
    // is unchanged.
    Props()->SetDefaultColorStyle(cxdcText);
    Pump();
    EXPECT_EQ(RectWidth(View()->ColorBoxRect), 0) << "no box, only the text";
    Combo->SetColorValue(clRed);
    Pump();
    EXPECT_EQ(Combo->GetEditValue().AsInteger(), static_cast<Integer>(clRed));
    // Positions count from 0, so red is the sixth entry of the prepared list.
    EXPECT_EQ(Combo->GetCurrentItem(), 5);
    EXPECT_TRUE(View()->HasColor);
    EXPECT_EQ(View()->ColorValue, clRed);
    EXPECT_EQ(RectWidth(View()->ColorBoxRect), 30);
}

// The editor dresses the button that carries the glyph: the ellipsis while
// a colour may be selected, with its own kind again once the glyph goes.
TEST_F(ColorComboTest, TheEditorGivesTheEllipsisItsKindBackWithoutAGlyph) {
    TBitmap Glyph;
    Glyph.SetWidth(4);
    Glyph.SetHeight(4);
    Props()->SetAllowSelectColor(true);
    Props()->SetButtonGlyph(&Glyph);
    Pump();
    TcxEditButton* Ellipsis = Props()->GetButtons()->GetItem(1);
    EXPECT_EQ(Ellipsis->GetKind(), bkGlyph);
    // On properties without an editor this call leaves the button as bkDown. Here the combo reacts
    // to the change and restores bkEllipsis, while the drop-down button keeps its own kind.
    Props()->SetButtonGlyph(nullptr);
    Pump();
    EXPECT_EQ(Ellipsis->GetKind(), bkEllipsis);
    EXPECT_EQ(Props()->GetButtons()->GetItem(0)->GetKind(), bkDown);
}

// Measures real window pixels, because these styles differ only in how the inside of the box is
// filled. Red is the default colour here, so the number of red pixels shows how much of the
// default colour was painted.
TEST_F(ColorComboTest, TheDefaultStylesOfTheBoxWithoutAColour) {
    Props()->SetDefaultColor(clRed);
    Combo->SetEditValue(Null());
    // The red pixels and all pixels inside the box's two frames.
    auto RedInBox = [&](TcxDefaultColorStyle Style) {
        Props()->SetDefaultColorStyle(Style);
        // Asks for a repaint, which Pump then carries out, so the pixels read below belong to the
        // style just set.
        Combo->Invalidate();
        Pump();
        TRect R = View()->ColorBoxRect;
        // Takes two pixels off each side to leave out the frames, whose colours would spoil the
        // count.
        InflateRect(&R, -2, -2);
        int Red = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                Red += TestWindowPixel(Combo->GetHandle(), X, Y) == ColorToRGB(clRed);
        return std::pair(Red, RectWidth(R) * RectHeight(R));
    };
    // The first call also supplies the inner area that the other counts are measured against. It
    // can be reused because the box keeps its size between these styles.
    const auto [ClearRed, Area] = RedInBox(cxdcClear);
    ASSERT_GT(Area, 0);
    EXPECT_EQ(ClearRed, 0) << "the background only";
    EXPECT_EQ(RedInBox(cxdcColor).first, Area) << "the default colour";
    // A hatch lies between the two extremes: some pixels are red, but fewer than half, which rules
    // out a filled box.
    const int Hatched = RedInBox(cxdcHatched).first;
    EXPECT_GT(Hatched, 0) << "a cross hatch in the default colour";
    EXPECT_LT(Hatched, Area / 2);
}

// The focus frame needs three things at once: the focus, no description text and a closed list.
// The steps change them one after another, and the frame must go as soon as one of them fails.
TEST_F(ColorComboTest, AFocusFrameOnlyWithoutTextAndWithTheListClosed) {
    Combo->SetColorValue(clRed);
    Props()->SetShowDescriptions(false);
    Pump();
    EXPECT_FALSE(View()->DrawFocus) << "not focused";
    Combo->SetFocus();
    Pump();
    EXPECT_TRUE(View()->DrawFocus);
    Combo->SetDroppedDown(true);
    Pump();
    EXPECT_FALSE(View()->DrawFocus) << "not while the list is open";
    Combo->SetDroppedDown(false);
    Props()->SetShowDescriptions(true);
    Pump();
    EXPECT_FALSE(View()->DrawFocus) << "the text shows the focus instead";
}

// The edit value 0x123456 stays the same and only the combo style changes. The list style treats a
// colour that is not on the list as no choice and shows the default text and colour; the edit
// style shows the colour itself.
TEST_F(ColorComboTest, AComboListShowsTheDefaultsForAColourOffTheList) {
    Props()->SetColorComboStyle(cxccsComboList);
    Props()->SetDefaultColor(clYellow);
    Combo->SetEditValue(Variant(static_cast<Integer>(0x123456)));
    Pump();
    AnsiString Text;
    Combo->GetDisplayText(Text);
    EXPECT_EQ(Text, "Color not selected");
    EXPECT_FALSE(View()->HasColor);
    EXPECT_EQ(View()->ColorValue, clYellow);
    Props()->SetColorComboStyle(cxccsComboEdit);
    Pump();
    Combo->GetDisplayText(Text);
    EXPECT_EQ(Text, "86.52.18") << "its own value text, with no name in the table";
    EXPECT_EQ(View()->ColorValue, static_cast<TColor>(0x123456));
}

// Red is added before blue, so blue is the newest and comes first. The list then has 2 recent
// colours and 16 items, 18 rows in all, and a recent colour appears again at its ordinary place
// further down.
TEST_F(ColorComboTest, TheListShowsRecentColoursFirstUnderASeparator) {
    Props()->AddMRUColor(clRed);
    Props()->AddMRUColor(clBlue);
    Combo->SetFocus();
    Combo->SetDroppedDown(true);
    Pump();
    ASSERT_TRUE(Combo->HasPopupWindow());
    TcxComboBoxListBox* List = Combo->GetColorLookupData()->GetComboList();
    ASSERT_TRUE(List);
    EXPECT_EQ(Combo->GetColorLookupData()->GetItemCount(), 18);
    AnsiString First, AfterRecent;
    Combo->GetColorLookupData()->GetItem(0, First);
    Combo->GetColorLookupData()->GetItem(2, AfterRecent);
    EXPECT_EQ(First, "clBlue") << "the newest recent colour on top";
    EXPECT_EQ(AfterRecent, "clBlack") << "then the items";
    const int Plain = List->GetItemHeight(0);
    EXPECT_GE(Plain, 16);
    // Only the row of the last recent colour is taller, by 3 pixels. Code that turns a row number
    // into a position must add the heights up and cannot multiply by one height.
    EXPECT_EQ(List->GetItemHeight(1), Plain + 3) << "room for the separator under the last recent colour";
    EXPECT_EQ(List->GetItemHeight(2), Plain);
    EXPECT_EQ(List->GetHeight(3), 3 * Plain + 3);
    // Read back: the newest colour's box on the left, two separator lines under the last recent colour.
    TcxComboBoxListBox* Shown = List;
    ASSERT_TRUE(Shown->HandleAllocated());
    auto Px = [&](int X, int Y) { return TestWindowPixel(Shown->GetHandle(), X, Y); };
    Pump();
    // An x of 15 is the middle of the colour box, which is 30 wide, and half a row down is the
    // middle of the first row. This must match before the positions computed below mean anything.
    ASSERT_EQ(Px(15, Plain / 2), ColorToRGB(clBlue));
    EXPECT_EQ(Px(15, Plain + Plain / 2), ColorToRGB(clRed));
    // The lower edge of the second row. With rows of 16 it is 35, so the separator lines are at 32
    // and 34 with the gap at 33, and the middle of the first item's row is at 43.
    const int Bottom = 2 * Plain + 3;
    // If the row above the separator is the selected one, its lines are drawn in the window colour
    // to stand out from the selection, so the expected colour depends on the current key.
    const bool Selected = Combo->GetColorLookupData()->GetCurrentKey().AsInteger() == 1;
    const COLORREF Separator = ColorToRGB(Selected ? clWindow : clWindowText);
    EXPECT_EQ(Px(60, Bottom - 3), Separator);
    EXPECT_EQ(Px(60, Bottom - 1), Separator);
    EXPECT_NE(Px(60, Bottom - 2), Separator) << "a gap between the two lines";
    EXPECT_EQ(Px(15, 2 * Plain + 3 + Plain / 2), ColorToRGB(clBlack)) << "then the first item";
    Combo->SetDroppedDown(false);
    Pump();
}

// Only the difference between two widths is checked, because the absolute width also depends on
// the font and on borders. Widening the colour box from 30 to 80 must add exactly 50.
TEST_F(ColorComboTest, ThePopupIsWiderByTheColourBox) {
    // Narrower than its list, so that the list decides the popup's width.
    Combo->SetBounds(10, 10, 40, 21);
    Combo->SetFocus();
    auto DroppedWidth = [&](int BoxWidth) {
        Props()->SetColorBoxWidth(BoxWidth);
        Combo->SetDroppedDown(true);
        Pump();
        EXPECT_TRUE(Combo->HasPopupWindow());
        // A failed EXPECT does not stop the test, so the pointer is tested again before use.
        // ASSERT cannot be used here, as it returns without a value and this lambda returns a
        // number.
        const int W = Combo->GetPopupWindow() ? Combo->GetPopupWindow()->GetWidth() : 0;
        Combo->SetDroppedDown(false);
        Pump();
        return W;
    };
    const int Narrow = DroppedWidth(30), Wide = DroppedWidth(80);
    EXPECT_EQ(Wide - Narrow, 50);
}

// The lock keeps the selection from jumping to whatever row lies under the mouse when the list
// opens. One mouse move uses the lock up, and the next one selects as usual.
TEST_F(ColorComboTest, TheFirstMouseMoveAfterOpeningIsIgnored) {
    Combo->SetFocus();
    Combo->SetDroppedDown(true);
    Pump();
    TcxComboBoxListBox* List = Combo->GetColorLookupData()->GetComboList();
    ASSERT_TRUE(List && List->HandleAllocated());
    const int Row = List->GetItemHeight(0);
    const int Before = List->GetItemIndex();
    // Aims at the middle of row I. With rows of 16, row 5 is hit at y = 5 * 16 + 8 = 88. This
    // works because there are no recent colours here and so no taller row.
    auto MoveTo = [&](int I) {
        SendMessage(List->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(40, I * Row + Row / 2));
        Pump();
    };
    // The lock is set by hand after the list is open, so the test does not depend on whether
    // opening it already produced a mouse move.
    Combo->SetMouseMoveLock(true);
    MoveTo(5);
    EXPECT_EQ(List->GetItemIndex(), Before) << "the move the opening caused";
    EXPECT_FALSE(Combo->GetMouseMoveLock());
    MoveTo(5);
    EXPECT_EQ(List->GetItemIndex(), 5) << "then the list follows the mouse";
    Combo->SetDroppedDown(false);
    Pump();
}

// The key goes straight to the key handler, and Delete sets the value to Null. The assertion
// before it makes sure that there was a value to clear.
TEST_F(ColorComboTest, DeleteClearsTheValueAndControlCharactersAreRefused) {
    Combo->SetColorValue(clRed);
    Combo->SetFocus();
    Pump();
    ASSERT_FALSE(VarIsNull(Combo->GetEditValue()));
    Word Key = VK_DELETE;
    Combo->DoEditKeyDown(Key, TShiftState());
    EXPECT_TRUE(VarIsNull(Combo->GetEditValue()));
    // 0x1F is the last control character, directly below the space.
    EXPECT_FALSE(Combo->IsValidChar('\x1F'));
    EXPECT_TRUE(Combo->IsValidChar('a'));
}

// Button 1 opens the colour dialog. An accepted colour becomes the value, is appended to the items
// as a custom one and is put in front of the recent colours.
TEST_F(ColorComboTest, TheColourDialogAddsAColourOfOnesOwn) {
    Props()->SetAllowSelectColor(true);
    int Asked = 0;
    // The responder answers in place of a real dialog, which would wait for a user. Setting it
    // returns the previous one, which must be kept and put back.
    TDialogResponder Saved = SetDialogResponder([&](const TDialogRequest&, TDialogAnswer& A) {
        ++Asked;
        A.Result = IDOK;
        A.Color = static_cast<TColor>(0x123456);
        return true;
    });
    Combo->SetFocus();
    Pump();
    Combo->DoButtonClick(1);
    // Put back before the checks, because the responder refers to the local counter Asked and must
    // not stay installed beyond this test.
    SetDialogResponder(Saved);
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Combo->GetColorValue(), static_cast<TColor>(0x123456));
    // The 16 prepared colours take the indexes 0 to 15, so the new one gets 16 and the list has 17
    // items. Cancelling below has to leave it at 17.
    EXPECT_EQ(Props()->GetItems()->IndexOfColor(static_cast<TColor>(0x123456)), 16);
    EXPECT_TRUE(Props()->GetItems()->GetItem(16)->GetIsCustomColor());
    EXPECT_EQ(Props()->GetMRUColors()->IndexOfColor(static_cast<TColor>(0x123456)), 0);
    // Cancelled: nothing changes.
    Saved = SetDialogResponder([&](const TDialogRequest&, TDialogAnswer& A) {
        A.Result = IDCANCEL;
        return true;
    });
    Combo->DoButtonClick(1);
    SetDialogResponder(Saved);
    EXPECT_EQ(Props()->GetItems()->GetCount(), 17);
}

// Covers where the box is placed and the two events that can change what is shown. The box is 30
// wide at the left or right edge of the client area, and fills it when there is no text to leave
// room for.
TEST_F(ColorComboTest, TheBoxSideTheDefaultColourHookAndTheNamingHook) {
    Combo->SetColorValue(clRed);
    Pump();
    const TRect Client = View()->ClientRect;
    ASSERT_EQ(RectWidth(View()->ColorBoxRect), 30);
    EXPECT_EQ(View()->ColorBoxRect.Left, Client.Left) << "on the left by default";
    Props()->SetColorBoxAlign(cbaRight);
    Pump();
    EXPECT_EQ(View()->ColorBoxRect.Right, Client.Right);
    EXPECT_EQ(RectWidth(View()->ColorBoxRect), 30);
    Props()->SetShowDescriptions(false);
    Pump();
    EXPECT_EQ(View()->ColorBoxRect, Client) << "without descriptions the box takes it all";
    AnsiString Text;
    Combo->GetDisplayText(Text);
    EXPECT_EQ(Text, "");
    Props()->SetShowDescriptions(true);
    // With no item chosen the hook supplies the box's colour.
    int Asked = 0;
    // The event receives the colour by reference and overwrites it. It may be asked more than once
    // while the editor recalculates, so the test only requires that it was asked at all.
    Props()->OnGetDefaultColor = [&](TObject*, TColor& C) {
        ++Asked;
        C = clTeal;
    };
    Props()->SetDefaultColorStyle(cxdcCustom);
    Combo->SetEditValue(Null());
    Pump();
    EXPECT_GT(Asked, 0);
    EXPECT_EQ(View()->ColorValue, clTeal);
    // The naming hook may rename every text.
    Props()->OnNamingConvention = [](TObject*, TColor C, AnsiString& D) {
        // The text passed in already holds the normal name and stays as it is unless the handler
        // replaces it. That is why blue keeps "clBlue".
        if (C == clRed) D = "alarm";
    };
    EXPECT_EQ(Props()->GetItemText(Props()->IndexOfColor(clRed)), "alarm");
    EXPECT_EQ(Props()->GetItemText(Props()->IndexOfColor(clBlue)), "clBlue");
}

// With the custom type the button raises OnSelectCustomColor in place of the dialog. The colour
// counts only if the handler asks to have it added: the first click changes neither the items nor
// the value, the second one both.
TEST_F(ColorComboTest, ACustomDialogTypeAsksTheEventOnly) {
    Props()->SetAllowSelectColor(true);
    Props()->SetColorDialogType(cxcdtCustom);
    int Dialogs = 0;
    // Opens nothing and only counts requests, so a standard dialog asked for by mistake would show
    // up in the count.
    TDialogResponder Saved = SetDialogResponder([&](const TDialogRequest&, TDialogAnswer&) {
        ++Dialogs;
        return false;
    });
    bool Add = false;
    Props()->OnSelectCustomColor = [&](TObject*, TColor& C, AnsiString& D, bool& AddToList) {
        C = static_cast<TColor>(0x102030);
        // The handler reads Add through a reference, so setting the variable to true between the
        // clicks changes its next answer.
        D = "own";
        AddToList = Add;
    };
    Combo->SetFocus();
    Pump();
    Combo->DoButtonClick(1);
    EXPECT_EQ(Props()->GetItems()->IndexOfColor(static_cast<TColor>(0x102030)), -1) << "not to be added";
    EXPECT_TRUE(VarIsNull(Combo->GetEditValue()));
    Add = true;
    Combo->DoButtonClick(1);
    SetDialogResponder(Saved);
    EXPECT_EQ(Dialogs, 0) << "no dialog opens";
    const int I = Props()->GetItems()->IndexOfColor(static_cast<TColor>(0x102030));
    ASSERT_GE(I, 0);
    EXPECT_EQ(Props()->GetItems()->GetItem(I)->GetDescription(), "own");
    EXPECT_EQ(Combo->GetColorValue(), static_cast<TColor>(0x102030));
    AnsiString Text;
    Combo->GetDisplayText(Text);
    // The description "own" is kept on the item, yet the shown text follows the naming convention.
    // The value 0x102030 has no name, so its bytes are written as red 0x30 = 48, green 32 and blue
    // 16.
    EXPECT_EQ(Text, "48.32.16") << "named by its value: the platform table has no name for it";
}

// Holds colour properties as a form holds an editor's, without the editor's inner controls.
class TColorPropertiesHolder : public TComponent {
    K_CLASS(TColorPropertiesHolder, TComponent)
public:
    explicit TColorPropertiesHolder(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // Publishing the object under the name "Properties" gives its members streamed names such as
    // "Properties.Items", which the test searches for.
    static void Published(TPublisher& P) {
        P.Prop("Properties", &TColorPropertiesHolder::GetProperties, &TColorPropertiesHolder::SetProperties);
    }
    TcxColorComboBoxProperties* GetProperties() { return &Props; }
    // Copies the contents into the holder's own member and does not keep the pointer, so the
    // caller still owns what it passes in. The getter likewise returns the address of a member,
    // which must not be freed.
    void SetProperties(TcxColorComboBoxProperties* Value) { Props.Assign(Value); }
    TcxColorComboBoxProperties Props{this};
};

// The prepared items are stored only through the settings that produce them, and the custom items
// one by one. Loading has to bring both parts back together.
TEST(ColorComboBoxStream, TheStreamHoldsOnlyCustomItems) {
    TColorPropertiesHolder Source;
    TcxColorComboBoxProperties& P = Source.Props;
    P.SetPrepareList(cxplHTML4);
    P.SetPrepareInfo("x");
    P.GetItems()->AddColor(static_cast<TColor>(0x123456), "mine");
    P.GetItems()->AddColor(clMoneyGreen, "money");
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, &Source);
    const std::string Bytes(static_cast<const char*>(Stream.GetMemory()),
                            static_cast<std::size_t>(Stream.GetSize()));
    EXPECT_NE(Bytes.find("Properties.Items"), std::string::npos);
    EXPECT_NE(Bytes.find("clMoneyGreen"), std::string::npos) << "a colour with an identifier by its name";
    // "Fuchsia" is the name of a prepared HTML4 colour. The search would also find it inside
    // "clFuchsia", so neither spelling can have been written.
    EXPECT_EQ(Bytes.find("Fuchsia"), std::string::npos) << "prepared items are not stored";
    EXPECT_NE(Bytes.find("Properties.PrepareInfo"), std::string::npos);
    TColorPropertiesHolder Copy;
    Stream.SetPosition(0);
    ReadComponentFromStream(&Stream, &Copy);
    TcxColorComboBoxItems* Items = Copy.Props.GetItems();
    // The copy starts with no prepared list, so the 16 prepared colours come back from the stored
    // settings, and the two custom ones make 18.
    EXPECT_EQ(Items->GetCount(), 18) << "the prepared list again, and the two custom items";
    const int Mine = Items->IndexOfColor(static_cast<TColor>(0x123456));
    ASSERT_GE(Mine, 0);
    EXPECT_EQ(Items->GetItem(Mine)->GetDescription(), "mine");
    EXPECT_TRUE(Items->GetItem(Mine)->GetIsCustomColor());
    // Only presence is checked for this colour, so the order of the two custom items is left open.
    EXPECT_GE(Items->IndexOfColor(clMoneyGreen), 0);
}

// Runs the round trip once with a colour on the list, thanks to the custom item, and once with one
// that is not. Both must come back as the combo's colour; the first is also checked to be a real
// edit value and not Null.
TEST(ColorComboBoxStream, ALoadedColourOnTheListBecomesTheValue) {
    // The reader looks the combo's class up by name when it creates the child, so it must be
    // registered before the loop and is taken out again after it.
    RegisterClass(TcxColorComboBox::ClassRef());
    for (TColor Stored : {static_cast<TColor>(0x123456), static_cast<TColor>(0x654321)}) {
        SCOPED_TRACE(Stored);
        TPanel Root(nullptr);
        Root.SetName("Root");
        auto* Combo = new TcxColorComboBox(&Root);
        Combo->AfterConstruction();
        Combo->SetName("Colour1");
        Combo->SetParent(&Root);
        Combo->GetProperties()->SetPrepareList(cxplHTML4);
        Combo->GetProperties()->SetPrepareInfo("x");
        Combo->GetProperties()->GetItems()->AddColor(static_cast<TColor>(0x123456), "mine");
        // Set after the items, so that the first colour is already on the list when it becomes the
        // value.
        Combo->SetColorValue(Stored);
        TMemoryStream Stream;
        WriteComponentToStream(&Stream, &Root);
        Stream.SetPosition(0);
        TPanel Copy(nullptr);
        ReadComponentFromStream(&Stream, &Copy);
        auto* Read = dynamic_cast<TcxColorComboBox*>(Copy.FindComponent("Colour1"));
        ASSERT_NE(Read, nullptr);
        // 16 prepared colours and one custom item make 17 in both rounds, so loading a colour that
        // is not on the list does not add it.
        EXPECT_EQ(Read->GetProperties()->GetItems()->GetCount(), 17)
            << "the prepared list and the item of one's own";
        EXPECT_EQ(Read->GetColorValue(), Stored);
        AnsiString Text;
        Read->GetDisplayText(Text);
        // The item's description "mine" is not shown, because the naming convention is in force
        // and has no name for the colour. In the other round 0x654321 splits into red 0x21 = 33,
        // green 0x43 = 67 and blue 0x65 = 101.
        if (Stored == static_cast<TColor>(0x123456)) {
            ASSERT_FALSE(VarIsNull(Read->GetEditValue()));
            EXPECT_EQ(Read->GetEditValue().AsInteger(), static_cast<Integer>(Stored));
            EXPECT_EQ(Text, "86.52.18");
        } else
            EXPECT_EQ(Text, "33.67.101") << "off the list, shown by its value";
    }
    UnRegisterClass(TcxColorComboBox::ClassRef());
}

} // namespace
