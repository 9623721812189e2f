// The detector's requests: command names, log texts, payload selectors,
// download check constants and the reports each request waits for.
#pragma once

#include "platform/rtl/Types.h"

#include <vector>

enum class TDetectorCommandKind { Download, Upload };

struct TDetectorCommand {
    const char* Name;    // RunningCommand name and parser name; "" for uploads
    const char* LogText; // the " COMMAND> " event text
    TDetectorCommandKind Kind;
    Integer ExpectedReports;
    Integer PayloadLength;
};

// The commands of the link.
extern const TDetectorCommand CmdDownloadPreferences;
extern const TDetectorCommand CmdDownloadUniversalSettings;
extern const TDetectorCommand CmdDownloadModes;
extern const TDetectorCommand CmdDownloadPattern;
extern const TDetectorCommand CmdDownloadPatternE;
extern const TDetectorCommand CmdUploadPreferences;
extern const TDetectorCommand CmdUploadUniversalSettings;
extern const TDetectorCommand CmdUploadMode;
extern const TDetectorCommand CmdUploadPattern;

// The parser names in the order the data handler compares them.
extern const char* const ParserNames[5];

struct TDetectorSelector {
    const char* Text; // the item text ("Factory Coins", "SmartFind" ...)
    Byte Selector;
    Byte CheckByte; // the stored download check constant
};

// Modes: "Factory Coins" .. "Current Mode" (9 entries).
const std::vector<TDetectorSelector>& ModeSelectors();
// Pattern slots 1..12 in slot order ("SmartFind" .. "My Mode 4").
const std::vector<TDetectorSelector>& PatternSlotSelectors();
// The selector of a mode text; the Current Mode for any other text (an empty
// selector box included).
Byte ModeSelector(const AnsiString& Text);
// The selector of PatternSlot 1..12; 0 for any other slot.
Byte PatternSlotSelector(Integer Slot);
// The stored download check constant of a selector, or -1 when it has none.
Integer StoredDownloadCheck(Byte Selector);
