// Export and import of the device-format files: ".glb" (universal
// settings of t0), ".mode" (a mode's values and pattern), ".ptrn" (a slot's
// pattern) and ".duzuz" (the whole detector). Layouts in
// UniversalSettingsFile.h, ModeFile.h, PatternFile.h, DetectorImageFile.h.
//
// Each operation takes the file's name (the pages ask for it through the
// save and open dialogs, AskFileName) and what it works on. A file is read
// whole before anything changes; a file that cannot be opened, read or
// written raises the run-time input-output error (EInOutError with its
// code), and a file refused by its format raises EInOutError naming it, in
// both cases with nothing changed.
#pragma once

#include "platform/rtl/Types.h"

class TOpenDialog;
class TPatternArrays;
class TProgramTables;
struct TPatternGrid;

struct TDeviceFileKind {
    const char* DefaultExt;
    const char* Filter;
};
extern const TDeviceFileKind UniversalSettingsFileKind; // "glb"
extern const TDeviceFileKind ModeFileKind;              // "mode"
extern const TDeviceFileKind PatternFileKind;           // "ptrn"
extern const TDeviceFileKind EditorPatternFileKind;     // "ptrn", the pattern editor's wording
extern const TDeviceFileKind DetectorImageFileKind;     // "duzuz"

// Runs Dialog (an open or a save dialog) for Kind with an empty file name;
// the name chosen, or empty when the dialog was cancelled.
AnsiString AskFileName(TOpenDialog* Dialog, const TDeviceFileKind& Kind);

class TFileTransfers {
public:
    TFileTransfers(TProgramTables* Tables, TPatternArrays* Patterns);
    TFileTransfers(const TFileTransfers&) = delete;
    TFileTransfers& operator=(const TFileTransfers&) = delete;

    void ExportUniversalSettings(const AnsiString& FileName);
    void ImportUniversalSettings(const AnsiString& FileName);
    // Mode: 0 Current Mode, 1..4 My Mode 1..4.
    void ExportMode(Integer Mode, const AnsiString& FileName);
    void ImportMode(Integer Mode, const AnsiString& FileName);
    // Slot 1..12; nothing happens for any other slot.
    void ExportPattern(Integer Slot, const AnsiString& FileName);
    void ImportPattern(Integer Slot, const AnsiString& FileName);
    // The same for a pattern held elsewhere (the pattern editor's).
    void ExportPattern(const TPatternGrid& Pattern, const AnsiString& FileName);
    TPatternGrid ImportPattern(const AnsiString& FileName);
    // The hourglass cursor shows while these run.
    void ExportImage(const AnsiString& FileName);
    void ImportImage(const AnsiString& FileName);

private:
    TProgramTables* FTables;
    TPatternArrays* FPatterns;
};
