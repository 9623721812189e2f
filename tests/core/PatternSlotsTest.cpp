/*
 * Checks the table that ties each of the twelve pattern slots to its caption, selector byte, grid,
 * backup field and place in the detector image file. It also checks how live modes share storage
 * with slots, and how a pattern is painted on a small grid. The table is compared with literal
 * values first, then with the image builder, so an offset changed on one side alone shows up.
 */
#include "core/PatternSlots.h"

#include "core/DetectorCommand.h"
#include "core/DetectorImageFile.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

void ResetWindowSystem();

TEST(PatternSlots, TableOfTheTwelveSlots) {
    struct TCase {
        Integer Slot;
        const char* Text;
        Byte Selector;
        const char* Grid;
        const char* Backup;
        Integer Offset;
    };
    // Selectors do not follow slot order: slots 1 to 8 run from 0x28 to 0x2F, while slots 9 to 12
    // take the lower 0x24 to 0x27.
    const TCase Cases[] = {{1, "SmartFind", 0x28, "gridPSmartfind", "PATTERNSF", 42},
                           {2, "QuickMask", 0x29, "gridPQuickMask", "PATTERNQM", 1518},
                           {3, "My Pattern 1", 0x2A, "gridPMyPattern1", "PATTERNMY1", 1784},
                           {8, "My Pattern 6", 0x2F, "gridPMyPattern6", "PATTERNMY6", 3114},
                           {9, "My Mode 1", 0x24, "gridPMyMode1", "PATTERNMM1", 336},
                           {12, "My Mode 4", 0x27, "gridPMyMode4", "PATTERNMM4", 1218}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Slot);
        const TPatternSlotInfo* I = PatternSlotInfo(C.Slot);
        ASSERT_NE(nullptr, I);
        EXPECT_STREQ(C.Text, PatternSlotText(C.Slot));
        EXPECT_EQ(C.Selector, PatternSlotSelector(C.Slot));
        EXPECT_STREQ(C.Grid, I->GridName);
        EXPECT_STREQ(C.Backup, I->BackupField);
        EXPECT_EQ(C.Offset, I->ImageOffset);
    }
    // The image's records name the same offsets.
    for (Integer Record = 1; Record <= PatternSlotCount; ++Record) {
        // Cell 1,1 packs into the lowest bit of a pattern's first byte, so that bit must be set in
        // the built file exactly at the slot's ImageOffset.
        const Integer Slot = ImageRecordSlot(Record);
        ASSERT_TRUE(IsPatternSlot(Slot));
        TDetectorImage Image;
        Image.SlotPatterns[static_cast<std::size_t>(Slot)].Set(1, 1, 1);
        const std::vector<Byte> B = BuildDetectorImageFile(Image);
        EXPECT_EQ(1, B[static_cast<std::size_t>(PatternSlotInfo(Slot)->ImageOffset)] & 1) << Slot;
    }
    for (Integer None : {0, 13, -1}) {
        EXPECT_EQ(nullptr, PatternSlotInfo(None));
        EXPECT_FALSE(IsPatternSlot(None));
    }
}

TEST(PatternSlots, ModesAndTheirPatternArrays) {
    TPatternArrays A;
    EXPECT_EQ(&A.CurrentModePattern, &A.ModePattern(0));
    // Addresses are compared, not contents: mode 1 is slot 9 itself and mode 4 is slot 12, so an
    // edit through either is seen by both.
    for (Integer Mode = 1; Mode <= 4; ++Mode)
        EXPECT_EQ(&A.SlotPattern[static_cast<std::size_t>(8 + Mode)], &A.ModePattern(Mode));
    EXPECT_EQ(0, A.SelectedPatternSlot);
    const char* Texts[] = {"Current Mode", "My Mode 1", "My Mode 2", "My Mode 3", "My Mode 4"};
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
        EXPECT_STREQ(Texts[Mode], LiveModeText(Mode));
        EXPECT_EQ(Mode, LiveModeOf(Texts[Mode]));
    }
    // An unknown or empty name gives -1, because 0 is already the current mode.
    EXPECT_EQ(-1, LiveModeOf("Factory Beach"));
    EXPECT_EQ(-1, LiveModeOf(""));
    EXPECT_STREQ("", LiveModeText(5));
}

TEST(PatternSlots, SmallGridCells) {
    InitApplication();
    {
        // The inner block destroys the bitmap before the window system is reset below.
        TBitmap Grid(SmallGridWidth, SmallGridHeight);
        TPatternGrid P;
        P.Set(2, 1, 1);
        P.Set(50, 35, 1);
        P.Set(3, 3, 7); // not a pattern value: shown as accept
        // Drawing counts columns and rows from 0 but Set counts from 1, so cell 2,1 is drawn as
        // Col 1, Row 0 and covers x 3 to 5, y 0 to 2.
        for (Integer Col = 0; Col < PatternColumns; ++Col)
            for (Integer Row = 0; Row < PatternRows; ++Row)
                DrawSmallGridCell(Grid.GetCanvas(), Rect(Col * 3, Row * 3, Col * 3 + 3, Row * 3 + 3), P, Col,
                                  Row);
        EXPECT_EQ(150, SmallGridWidth);
        EXPECT_EQ(105, SmallGridHeight);
        EXPECT_EQ(PatternAcceptColor, Grid.GetCanvas()->GetPixel(2, 2));
        for (int X = 3; X < 6; ++X)
            for (int Y = 0; Y < 3; ++Y)
                EXPECT_EQ(PatternRejectColor, Grid.GetCanvas()->GetPixel(X, Y));
        // The last pixel belongs to cell 50,35, whose square starts at 147,102.
        EXPECT_EQ(PatternRejectColor, Grid.GetCanvas()->GetPixel(149, 104));
        // Pixel 7,7 is the middle of cell 3,3, the one holding 7.
        EXPECT_EQ(PatternAcceptColor, Grid.GetCanvas()->GetPixel(7, 7));
    }
    ResetWindowSystem();
}
