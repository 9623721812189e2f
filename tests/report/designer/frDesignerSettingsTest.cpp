// The designer's stored options: first-start defaults, repaired values,
// writing and reading back, the library's registry key and the units.
#include "report/designer/frDesignerSettings.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Registry.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

class DesignerSettings : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        OldKey = ReportRegistryKey;
        ReportRegistryKey = "Software\\RariDudore\\Keldro v1.08 BETA";
    }
    void TearDown() override {
        ReportRegistryKey = OldKey;
        ReportGlobals::TearDown();
    }
    void Store(const char* Section, const char* Ident, const AnsiString& Value) {
        TRegIniFile(ReportRegistryKey).WriteString(Section, Ident, Value);
    }
    AnsiString OldKey;
};

} // namespace

TEST_F(DesignerSettings, AFirstStartGivesTheDefaults) {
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
    EXPECT_FALSE(frReadDesignerOptions(false).FieldsWindowVisible)
        << "a designer on a prepared page does not open the DB fields window";
}

TEST_F(DesignerSettings, StoredValuesThatCannotStandAreRepaired) {
    struct Case {
        const char* Section;
        const char* Ident;
        const char* Stored;
        Integer GridSize, SplitPos, Units;
    };
    const Case Cases[] = {
        {frDesignerSection, "GridSize", "0", 4, 75, 0},
        {frDesignerSection, "GridSize", "-8", 4, 75, 0},
        {frDesignerSection, "GridSize", "grid", 4, 75, 0},
        {frDesignerSection, "GridSize", "18", 18, 75, 0},
        {frInspectorSection, "SplitPos", "5", 4, 20, 0},
        {frInspectorSection, "SplitPos", "20", 4, 20, 0},
        {frInspectorSection, "SplitPos", "140", 4, 140, 0},
        {frDesignerSection, "Units", "300", 4, 75, 0},
        {frDesignerSection, "Units", "2", 4, 75, 2},
    };
    for (const Case& C : Cases) {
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

    TRegIniFile Ini(ReportRegistryKey);
    EXPECT_EQ(Ini.ReadString(frDesignerSection, "Selection", ""), "0");
    EXPECT_EQ(Ini.ReadString(frDesignerSection, "GridShow", ""), "0");
    EXPECT_EQ(Ini.ReadString(frDesignerSection, "GridSize", ""), "18");
    EXPECT_EQ(Ini.ReadString(frInspectorSection, "SplitPos", ""), "90");
    EXPECT_EQ(Ini.ReadString(frFieldsWindowSection, "isVisible", ""), "0");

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

TEST_F(DesignerSettings, TheLibrarysKeyFollowsTheApplicationsTitle) {
    EXPECT_EQ(frDesignerRegistryKey("Keldro v1.08 BETA"), "Software\\RariDudore\\Keldro v1.08 BETA");
    EXPECT_EQ(frDesignerRegistryKey(""), "Software\\RariDudore\\");

    Application->SetTitle("");
    frSetDesignerRegistryKey();
    EXPECT_EQ(ReportRegistryKey, "Software\\RariDudore\\");
    // The key with its closing separator is the base key itself.
    TfrDesignerOptions W;
    W.GridSize = 8;
    frWriteDesignerOptions(W);
    EXPECT_EQ(TRegIniFile("Software\\RariDudore").ReadInteger(frDesignerSection, "GridSize", 0), 8);

    Application->SetTitle("Keldro v1.08 BETA");
    frSetDesignerRegistryKey();
    EXPECT_EQ(ReportRegistryKey, "Software\\RariDudore\\Keldro v1.08 BETA");
    EXPECT_EQ(frReadDesignerOptions(true).GridSize, 4) << "a key of its own";
}

TEST_F(DesignerSettings, UnitsConvertAndCycle) {
    struct Case {
        Byte Units;
        double Pixels, Shown;
        const char* Name;
    };
    const Case Cases[] = {
        {0, 36, 36, "Pixels"},
        {1, 36, 10, "MM"},
        {2, 91.44, 1, "Inches"},
        {7, 36, 36, ""},
    };
    for (const Case& C : Cases) {
        EXPECT_NEAR(frPixelsToUnits(C.Pixels, C.Units), C.Shown, 1e-9) << int(C.Units);
        EXPECT_NEAR(frUnitsToPixels(C.Shown, C.Units), C.Pixels, 1e-9) << int(C.Units);
        EXPECT_EQ(frUnitsName(C.Units), C.Name);
    }
    Byte U = 0;
    U = frNextUnits(U);
    EXPECT_EQ(U, 1);
    U = frNextUnits(U);
    EXPECT_EQ(U, 2);
    U = frNextUnits(U);
    EXPECT_EQ(U, 0) << "three steps return to pixels";
}
