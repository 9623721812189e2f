/*
 * Pins the fixed values of the detector protocol as literals, so that a change in the command code
 * shows up as a failed test. It compares the check byte computed from a download selector with the
 * stored one, the selectors found for mode texts and pattern slots, and the fields of the command
 * objects. The tests share no state and can run in any order.
 */
#include "core/DetectorCommand.h"
#include "core/DetectorFrame.h"

#include <gtest/gtest.h>

TEST(DetectorCommand, AllTwentyThreeDownloadConstantsFollowTheRule) {
    struct Case {
        Byte Selector;
        Byte Check;
    };
    // The check is the low byte of the XMODEM CRC over the selector and a zero byte: 01 00 gives
    // 0x3331, hence 0x31.
    const Case Cases[] = {{0x01, 0x31}, {0x00, 0x00}, {0x02, 0x62}, {0x03, 0x53}, {0x04, 0xC4}, {0x05, 0xF5},
                          {0x06, 0xA6}, {0x07, 0x97}, {0x08, 0xA9}, {0x09, 0x98}, {0x0A, 0xCB}, {0x28, 0x4F},
                          {0x29, 0x7E}, {0x2A, 0x2D}, {0x2B, 0x1C}, {0x2C, 0x8B}, {0x2D, 0xBA}, {0x2E, 0xE9},
                          {0x2F, 0xD8}, {0x24, 0x22}, {0x25, 0x13}, {0x26, 0x40}, {0x27, 0x71}};
    // Adding or dropping a row stops the build until the count is changed too.
    static_assert(sizeof(Cases) / sizeof(Cases[0]) == 23);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Selector);
        EXPECT_EQ(C.Check, DownloadCheckByte(C.Selector));
        // Computed and stored values are held to the same literal, so they must also agree with
        // each other.
        EXPECT_EQ(C.Check, StoredDownloadCheck(C.Selector));
    }
    // A selector with no stored constant gives -1; 0 could not mark it, because 0x00 is the valid
    // check of selector 0x00.
    EXPECT_EQ(-1, StoredDownloadCheck(0x30));
}

TEST(DetectorCommand, SelectorsByText) {
    struct Case {
        const char* Text;
        Byte Selector;
    };
    const Case Modes[] = {{"Factory Coins", 0x02}, {"Factory High Trash", 0x03},
                          {"Factory Beach", 0x04}, {"Factory Relics", 0x05},
                          {"My Mode 1", 0x06},     {"My Mode 2", 0x07},
                          {"My Mode 3", 0x08},     {"My Mode 4", 0x09},
                          {"Current Mode", 0x0A},  {"", 0x0A}}; // an empty selector box
    for (const Case& C : Modes)
        EXPECT_EQ(C.Selector, ModeSelector(C.Text)) << C.Text;
    // The selectors do not rise with the slot throughout: slots 1 to 8 take 0x28 to 0x2F, then
    // slot 9 drops to 0x24.
    const Byte Slots[] = {0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x24, 0x25, 0x26, 0x27};
    for (Integer Slot = 1; Slot <= 12; ++Slot)
        EXPECT_EQ(Slots[Slot - 1], PatternSlotSelector(Slot)) << Slot;
    // The nearest numbers outside 1 to 12 give 0, not a neighbouring slot's selector.
    EXPECT_EQ(0, PatternSlotSelector(0));
    EXPECT_EQ(0, PatternSlotSelector(13));
}

TEST(DetectorCommand, TableOfCommands) {
    struct Case {
        const TDetectorCommand& Command;
        const char* Name;
        const char* LogText;
        TDetectorCommandKind Kind;
        Integer Expected;
        Integer PayloadLength;
    };
    using K = TDetectorCommandKind;
    // An upload's count matches the 64-byte slices its message fills: 294 payload bytes and a
    // six-byte header make 300, so five.
    const Case Cases[] = {
        {CmdDownloadPreferences, "DownloadPreferences", " COMMAND> Download Preferences", K::Download, 1, 2},
        {CmdDownloadUniversalSettings, "DownloadUniversalSettings", " COMMAND> Download Universal Settings",
         K::Download, 1, 2},
        {CmdDownloadModes, "DownloadModes", " COMMAND> Download Mode", K::Download, 7, 2},
        {CmdDownloadPattern, "DownloadPattern", " COMMAND> Download Pattern", K::Download, 6, 2},
        {CmdDownloadPatternE, "DownloadPatternE", " COMMAND> Download Pattern", K::Download, 6, 2},
        {CmdUploadPreferences, "", " COMMAND> Upload Preferences", K::Upload, 1, 18},
        {CmdUploadUniversalSettings, "", " COMMAND> Upload Universal Settings", K::Upload, 1, 20},
        {CmdUploadMode, "", " COMMAND> Upload Mode", K::Upload, 5, 294},
        {CmdUploadPattern, "", " COMMAND> Upload Pattern", K::Upload, 5, 268},
    };
    for (const Case& C : Cases) {
        // Traced by log text because the uploads' names are empty; both pattern downloads show the
        // same trace.
        SCOPED_TRACE(C.LogText);
        EXPECT_STREQ(C.Name, C.Command.Name);
        EXPECT_STREQ(C.LogText, C.Command.LogText);
        EXPECT_EQ(C.Kind, C.Command.Kind);
        EXPECT_EQ(C.Expected, C.Command.ExpectedReports);
        EXPECT_EQ(C.PayloadLength, C.Command.PayloadLength);
    }
    // The data handler compares the names in this order.
    const char* const Order[] = {"DownloadPreferences", "DownloadUniversalSettings", "DownloadModes",
                                 "DownloadPattern", "DownloadPatternE"};
    // Compared by position, so swapping two names fails even though both are still present.
    for (int I = 0; I < 5; ++I)
        EXPECT_STREQ(Order[I], ParserNames[I]);
}
