// Every single request between the live values and the detector: downloads
// with their reply parsers (registered on the link by name) and uploads.
// The values live in the live tables (ProgramTables.h) and the pattern
// arrays (PatternSlots.h); each operation takes what it works on as an
// argument, so the pages only bind their buttons and selectors to it.
//
// A reply lands where its own request pointed when it was sent (the mode,
// the slot, the open pattern editor), not where the page points when it
// completes; a reply for an editor that has closed is dropped.
#pragma once

#include "platform/rtl/Types.h"

#include <functional>

class TDetectorLink;
class TPatternArrays;
class TProgramTables;
struct TPatternGrid;

class TDetectorTransfers {
public:
    TDetectorTransfers(TDetectorLink* Link, TProgramTables* Tables, TPatternArrays* Patterns);
    TDetectorTransfers(const TDetectorTransfers&) = delete;
    TDetectorTransfers& operator=(const TDetectorTransfers&) = delete;

    // A reply changed a mode's values and pattern, or a slot's pattern (the
    // pages repaint their previews).
    std::function<void(Integer Mode)> OnModeReceived;
    std::function<void(Integer Slot)> OnSlotReceived;

    // --- preferences and universal settings (t0) ---
    void RestorePreferenceDefaults();
    void RestoreUniversalDefaults();
    // Downloads return false when refused (a download is running).
    bool DownloadPreferences();
    bool DownloadUniversalSettings();
    void UploadPreferences();
    void UploadUniversalSettings();

    // --- modes: 0 Current Mode, 1..4 My Mode 1..4 ---
    void RestoreModeDefaults(Integer Mode);
    // Source is the text of the mode asked for (factory modes included; an
    // empty or unknown text asks for the Current Mode); the reply fills
    // Target. False when refused or Target is not a mode.
    bool DownloadMode(const AnsiString& Source, Integer Target);
    // Sends Mode's values and pattern to the detector's mode Target.
    bool UploadMode(Integer Mode, Integer Target);

    // --- patterns: slot 1..12; nothing happens for any other slot ---
    bool DownloadPattern(Integer Slot);
    bool UploadPattern(Integer Slot);
    // Sends Pattern into the detector's slot (the pattern editor's upload).
    bool UploadPattern(Integer Slot, const TPatternGrid& Pattern);
    // The pattern editor's download: the reply goes into Target and Changed
    // runs, as long as the editor has not called EditorClosed since.
    bool DownloadPatternForEditor(Integer Slot, TPatternGrid* Target, std::function<void()> Changed);
    void EditorClosed();

    // --- reply parsers, by the command names ---
    void ParsePreferences();
    void ParseUniversalSettings();
    void ParseMode();
    void ParsePattern();
    void ParsePatternForEditor();

private:
    TDetectorLink* FLink;
    TProgramTables* FTables;
    TPatternArrays* FPatterns;
    Integer FModeTarget = -1;
    Integer FSlotTarget = 0;
    TPatternGrid* FEditorTarget = nullptr;
    std::function<void()> FEditorChanged;
};
