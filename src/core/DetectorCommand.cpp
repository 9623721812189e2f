/*
 * Holds the fixed tables of the detector link and the lookups over them. A mode text or a slot
 * number is turned into its selector through one of two lists, and the check byte is found by
 * searching the same lists by selector, so an edited entry affects both directions. Input that
 * matches nothing gets a fallback value, not an error.
 */
#include "core/DetectorCommand.h"

const TDetectorCommand CmdDownloadPreferences = {"DownloadPreferences", " COMMAND> Download Preferences",
                                                 TDetectorCommandKind::Download, 1, 2};
const TDetectorCommand CmdDownloadUniversalSettings = {"DownloadUniversalSettings",
                                                       " COMMAND> Download Universal Settings",
                                                       TDetectorCommandKind::Download, 1, 2};
const TDetectorCommand CmdDownloadModes = {"DownloadModes", " COMMAND> Download Mode",
                                           TDetectorCommandKind::Download, 7, 2};
const TDetectorCommand CmdDownloadPattern = {"DownloadPattern", " COMMAND> Download Pattern",
                                             TDetectorCommandKind::Download, 6, 2};
// Shares its log text and numbers with CmdDownloadPattern; only the name tells the two apart.
const TDetectorCommand CmdDownloadPatternE = {"DownloadPatternE", " COMMAND> Download Pattern",
                                              TDetectorCommandKind::Download, 6, 2};
const TDetectorCommand CmdUploadPreferences = {"", " COMMAND> Upload Preferences",
                                               TDetectorCommandKind::Upload, 1, 18};
const TDetectorCommand CmdUploadUniversalSettings = {"", " COMMAND> Upload Universal Settings",
                                                     TDetectorCommandKind::Upload, 1, 20};
const TDetectorCommand CmdUploadMode = {"", " COMMAND> Upload Mode", TDetectorCommandKind::Upload, 5, 294};
const TDetectorCommand CmdUploadPattern = {"", " COMMAND> Upload Pattern", TDetectorCommandKind::Upload, 5,
                                           268};

// These repeat the names of the download commands above, so a name has to be changed in both
// places.
const char* const ParserNames[5] = {"DownloadPreferences", "DownloadUniversalSettings", "DownloadModes",
                                    "DownloadPattern", "DownloadPatternE"};

const std::vector<TDetectorSelector>& ModeSelectors() {
    static const std::vector<TDetectorSelector> Modes = {
        {"Factory Coins", 0x02, 0x62},  {"Factory High Trash", 0x03, 0x53}, {"Factory Beach", 0x04, 0xC4},
        {"Factory Relics", 0x05, 0xF5}, {"My Mode 1", 0x06, 0xA6},          {"My Mode 2", 0x07, 0x97},
        {"My Mode 3", 0x08, 0xA9},      {"My Mode 4", 0x09, 0x98},          {"Current Mode", 0x0A, 0xCB},
    };
    return Modes;
}

// The position in this list is the slot number less one, so entries cannot be reordered freely.
// The "My Mode" texts also stand in ModeSelectors with other bytes: "My Mode 1" is 0x24 here and
// 0x06 there.
const std::vector<TDetectorSelector>& PatternSlotSelectors() {
    static const std::vector<TDetectorSelector> Slots = {
        {"SmartFind", 0x28, 0x4F},    {"QuickMask", 0x29, 0x7E},    {"My Pattern 1", 0x2A, 0x2D},
        {"My Pattern 2", 0x2B, 0x1C}, {"My Pattern 3", 0x2C, 0x8B}, {"My Pattern 4", 0x2D, 0xBA},
        {"My Pattern 5", 0x2E, 0xE9}, {"My Pattern 6", 0x2F, 0xD8}, {"My Mode 1", 0x24, 0x22},
        {"My Mode 2", 0x25, 0x13},    {"My Mode 3", 0x26, 0x40},    {"My Mode 4", 0x27, 0x71},
    };
    return Slots;
}

Byte ModeSelector(const AnsiString& Text) {
    for (const auto& M : ModeSelectors())
        if (Text == M.Text) return M.Selector;
    // Has to stay equal to the selector of the "Current Mode" entry.
    return 0x0A;
}

Byte PatternSlotSelector(Integer Slot) {
    // The bound 12 is the length of the list, whose index is not checked: slot 9 reads index 8 and
    // gives 0x24.
    if (Slot < 1 || Slot > 12) return 0;
    return PatternSlotSelectors()[Slot - 1].Selector;
}

Integer StoredDownloadCheck(Byte Selector) {
    // 0x00 and 0x01 stand in neither list, so they are answered first.
    if (Selector == 0x00) return 0x00;
    if (Selector == 0x01) return 0x31;
    for (const auto& M : ModeSelectors())
        if (M.Selector == Selector) return M.CheckByte;
    for (const auto& S : PatternSlotSelectors())
        if (S.Selector == Selector) return S.CheckByte;
    // The result is an Integer so that -1 stays distinct from every check byte, 0x00 included.
    return -1;
}
