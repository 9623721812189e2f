#include "core/DetectorCommand.h"
#include "core/DetectorFrame.h"

#include <gtest/gtest.h>

TEST(DetectorCommand, AllTwentyThreeDownloadConstantsFollowTheRule) {
    struct Case {
        Byte Selector;
        Byte Check;
    };
    const Case Cases[] = {{0x01, 0x31}, {0x00, 0x00}, {0x02, 0x62}, {0x03, 0x53}, {0x04, 0xC4}, {0x05, 0xF5},
                          {0x06, 0xA6}, {0x07, 0x97}, {0x08, 0xA9}, {0x09, 0x98}, {0x0A, 0xCB}, {0x28, 0x4F},
                          {0x29, 0x7E}, {0x2A, 0x2D}, {0x2B, 0x1C}, {0x2C, 0x8B}, {0x2D, 0xBA}, {0x2E, 0xE9},
                          {0x2F, 0xD8}, {0x24, 0x22}, {0x25, 0x13}, {0x26, 0x40}, {0x27, 0x71}};
    static_assert(sizeof(Cases) / sizeof(Cases[0]) == 23);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Selector);
        EXPECT_EQ(C.Check, DownloadCheckByte(C.Selector));
        EXPECT_EQ(C.Check, StoredDownloadCheck(C.Selector));
    }
    EXPECT_EQ(-1, StoredDownloadCheck(0x30));
}

TEST(DetectorCommand, SelectorsByText) {
    EXPECT_EQ(0x02, ModeSelector("Factory Coins"));
    EXPECT_EQ(0x09, ModeSelector("My Mode 4"));
    EXPECT_EQ(0x0A, ModeSelector("Current Mode"));
    EXPECT_EQ(0x0A, ModeSelector("")); // an empty selector box
    EXPECT_EQ(0x28, PatternSlotSelector(1));
    EXPECT_EQ(0x27, PatternSlotSelector(12));
    EXPECT_EQ(0, PatternSlotSelector(0));
    EXPECT_EQ(0, PatternSlotSelector(13));
}

TEST(DetectorCommand, TableOfCommands) {
    EXPECT_STREQ("DownloadUniversalSettings", CmdDownloadUniversalSettings.Name);
    EXPECT_EQ(1, CmdDownloadUniversalSettings.ExpectedReports);
    EXPECT_EQ(7, CmdDownloadModes.ExpectedReports);
    EXPECT_EQ(6, CmdDownloadPattern.ExpectedReports);
    EXPECT_EQ(6, CmdDownloadPatternE.ExpectedReports);
    EXPECT_STREQ(" COMMAND> Download Mode", CmdDownloadModes.LogText);
    EXPECT_STREQ(" COMMAND> Upload Pattern", CmdUploadPattern.LogText);
    EXPECT_EQ(5, CmdUploadMode.ExpectedReports);
    EXPECT_EQ(294, CmdUploadMode.PayloadLength);
    EXPECT_EQ(268, CmdUploadPattern.PayloadLength);
}
