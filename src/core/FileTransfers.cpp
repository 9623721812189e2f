/*
 * Moves settings and patterns between the program's live state and files on disk. An export reads
 * the tables or pattern arrays, lets the format's builder make the bytes and hands them to
 * WriteBytes; an import goes the other way through ReadBytes and the format's parser. Imports
 * check the bytes before they touch a table or grid, so a refused file changes nothing. The tables
 * and pattern arrays are held by plain pointer, not owned, and must outlive the TFileTransfers
 * object.
 */
#include "core/FileTransfers.h"

#include "core/DetectorImageFile.h"
#include "core/HourGlass.h"
#include "core/LiveValues.h"
#include "core/ModeFile.h"
#include "core/PatternFile.h"
#include "core/PatternSlots.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/UniversalSettingsFile.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "storage/memtable/MemTable.h"

#include <algorithm>

namespace {

// At most Limit bytes of the file; the rest of a longer file is not read.
// File errors are the run-time input-output errors (EInOutError).
std::vector<Byte> ReadFileBytes(const AnsiString& FileName, std::size_t Limit);
void WriteFileBytes(const AnsiString& FileName, const std::vector<Byte>& Bytes);

// A file error names the file, with its path as the platform writes it: a
// bare "File access denied" does not tell the user which file.
template <class TBody> auto NamingFile(const AnsiString& FileName, const char* Doing, TBody Body) {
    try {
        return Body();
    } catch (const EInOutError& E) {
        // The first error's code is kept, so a caller that tests ErrorCode sees no difference.
        // Refuse and RefuseRange throw outside this wrapper and name the file themselves, so no
        // message names it twice.
        throw EInOutError(
            Format("Cannot %s \"%s\": %s", {AnsiString(Doing), ShownPath(FileName), E.GetMessage()}),
            E.ErrorCode);
    }
}

std::vector<Byte> ReadBytes(const AnsiString& FileName, std::size_t Limit) {
    return NamingFile(FileName, "read", [&] { return ReadFileBytes(FileName, Limit); });
}

void WriteBytes(const AnsiString& FileName, const std::vector<Byte>& Bytes) {
    NamingFile(FileName, "write", [&] { WriteFileBytes(FileName, Bytes); });
}

std::vector<Byte> ReadFileBytes(const AnsiString& FileName, std::size_t Limit) {
    TByteFile F;
    AssignFile(F, FileName);
    // Reset opens with the access set in the global FileMode, and 0 means read-only, so a file the
    // user may not write can still be imported. The guard puts the old mode back even when a call
    // below raises; otherwise later opens elsewhere would stay read-only.
    const Integer SavedMode = FileMode;
    FileMode = 0;
    ScopeGuard RestoreMode([&] { FileMode = SavedMode; });
    Reset(F);
    const Int64 Size = FileSize(F);
    // A negative size counts as 0 and a larger file is cut to Limit: with a limit of 101, a
    // 5000-byte file gives 101 bytes and a 40-byte file gives 40.
    std::vector<Byte> Bytes(static_cast<std::size_t>(std::min<Int64>(Size < 0 ? 0 : Size, Int64(Limit))));
    Integer Done = 0;
    if (!Bytes.empty()) BlockRead(F, Bytes.data(), static_cast<Integer>(Bytes.size()), &Done);
    // Done is the count really read, so a file that shrank after FileSize gives a shorter vector,
    // not one padded with zeros. For an empty file it is still 0.
    Bytes.resize(static_cast<std::size_t>(Done));
    CloseFile(F);
    return Bytes;
}

void WriteFileBytes(const AnsiString& FileName, const std::vector<Byte>& Bytes) {
    TByteFile F;
    AssignFile(F, FileName);
    // Rewrite empties a file that already exists. The exports build all their bytes before this
    // call, so an error while collecting values leaves the earlier file as it was.
    Rewrite(F);
    BlockWrite(F, Bytes.data(), static_cast<Integer>(Bytes.size()));
    CloseFile(F);
}

[[noreturn]] void Refuse(const AnsiString& FileName, const char* What) {
    // What brings its own article: "a mode" gives "is not a mode file". Code 0 tells a refusal by
    // content from a failed file operation.
    throw EInOutError(Format("\"%s\" is not %s file", {ShownPath(FileName), What}), 0);
}

// A whole file of the right kind whose values the detector would not take.
[[noreturn]] void RefuseRange(const AnsiString& FileName) {
    throw EInOutError(Format("\"%s\" holds a value out of range", {ShownPath(FileName)}), 0);
}

} // namespace

// A filter is the text shown and the file mask, separated by a bar. The default extension has no
// dot; the dialog adds it to a name typed without one.
const TDeviceFileKind UniversalSettingsFileKind = {"glb", "E-Trac Universal Settings files (*.glb)|*.glb"};
const TDeviceFileKind ModeFileKind = {"mode", "E-Trac Modes files (*.mode)|*.mode"};
const TDeviceFileKind PatternFileKind = {"ptrn", "E-Trac Pattern Files (*.ptrn)|*.ptrn"};
const TDeviceFileKind EditorPatternFileKind = {"ptrn", "E-Trac Pattern files (*.ptrn)|*.ptrn"};
const TDeviceFileKind DetectorImageFileKind = {"duzuz", "E-Trac backup  files (*.duzuz)|*.duzuz"};

AnsiString AskFileName(TOpenDialog* Dialog, const TDeviceFileKind& Kind) {
    // Cleared so that a name left from an earlier use of the same dialog is not offered again.
    Dialog->SetFileName("");
    Dialog->SetDefaultExt(Kind.DefaultExt);
    Dialog->SetFilter(Kind.Filter);
    if (!Dialog->Execute()) return "";
    return Dialog->GetFileName();
}

TFileTransfers::TFileTransfers(TProgramTables* Tables, TPatternArrays* Patterns)
    : FTables(Tables), FPatterns(Patterns) {}

void TFileTransfers::ExportUniversalSettings(const AnsiString& FileName) {
    WriteBytes(FileName, BuildUniversalSettingsFile(ReadUniversal(FTables->Live(0), LiveUniversalNames)));
}

void TFileTransfers::ImportUniversalSettings(const AnsiString& FileName) {
    // The limit has no extra byte here, so a longer file is judged by its first
    // UniversalSettingsFileSize bytes alone.
    const auto Values = ParseUniversalSettingsFile(ReadBytes(FileName, UniversalSettingsFileSize));
    if (!Values) Refuse(FileName, "a universal settings");
    TDataSet* T0 = FTables->Live(0);
    EditAndPost(T0, [&] { AssignUniversal(T0, LiveUniversalNames, *Values); });
}

void TFileTransfers::ExportMode(Integer Mode, const AnsiString& FileName) {
    if (!IsLiveMode(Mode)) return;
    WriteBytes(FileName,
               BuildModeFile(ReadMode(FTables->Live(Mode), LiveModeNames()), FPatterns->ModePattern(Mode)));
}

void TFileTransfers::ImportMode(Integer Mode, const AnsiString& FileName) {
    if (!IsLiveMode(Mode)) return;
    // One byte past the layout tells a longer file without reading it all.
    const std::vector<Byte> B = ReadBytes(FileName, ModeFileSize + 1);
    if (!IsModeFile(B)) Refuse(FileName, "a mode");
    const TModeFileContent C = ParseModeFile(B);
    // Checked before the edit begins, so an out-of-range value leaves both the table and the
    // pattern untouched.
    if (!ModeInRange(C.Values)) RefuseRange(FileName);
    TDataSet* T = FTables->Live(Mode);
    // The grid is assigned after the table fields, so if AssignMode raises, the mode keeps its old
    // pattern.
    EditAndPost(T, [&] {
        AssignMode(T, LiveModeNames(), C.Values);
        FPatterns->ModePattern(Mode) = C.Pattern;
    });
}

void TFileTransfers::ExportPattern(Integer Slot, const AnsiString& FileName) {
    if (IsPatternSlot(Slot)) ExportPattern(FPatterns->Slot(Slot), FileName);
}

void TFileTransfers::ImportPattern(Integer Slot, const AnsiString& FileName) {
    // The call picks the overload that takes just a file name and returns the grid. It raises
    // before the assignment when the file is refused, so the slot keeps its pattern.
    if (IsPatternSlot(Slot)) FPatterns->Slot(Slot) = ImportPattern(FileName);
}

void TFileTransfers::ExportPattern(const TPatternGrid& Pattern, const AnsiString& FileName) {
    WriteBytes(FileName, BuildPatternFile(Pattern));
}

TPatternGrid TFileTransfers::ImportPattern(const AnsiString& FileName) {
    // As for a mode file, the extra byte makes a longer file show a wrong length.
    const std::vector<Byte> B = ReadBytes(FileName, PatternFileSize + 1);
    if (!IsPatternFile(B)) Refuse(FileName, "a pattern");
    return ParsePatternFile(B);
}

void TFileTransfers::ExportImage(const AnsiString& FileName) {
    THourGlass Busy;
    TDetectorImage Image;
    TDataSet* T0 = FTables->Live(0);
    Image.Preferences = ReadPreferences(T0, LivePreferenceNames);
    Image.Universal = ReadUniversal(T0, LiveUniversalNames);
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode)
        Image.Modes[static_cast<std::size_t>(Mode)] = ReadMode(FTables->Live(Mode), LiveModeNames());
    // The array is copied whole with its indexes, so element 3 is still slot 3 when ImportImage
    // reads it back. The modes' own grids are not read here; the image takes its patterns from the
    // slots.
    Image.SlotPatterns = FPatterns->SlotPattern;
    WriteBytes(FileName, BuildDetectorImageFile(Image));
}

void TFileTransfers::ImportImage(const AnsiString& FileName) {
    THourGlass Busy;
    const auto Image = ParseDetectorImageFile(ReadBytes(FileName, DetectorImageFileSize));
    if (!Image) Refuse(FileName, "a detector backup");
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        FPatterns->Slot(Slot) = Image->SlotPatterns[static_cast<std::size_t>(Slot)];
    FPatterns->CurrentModePattern = Image->SlotPatterns[1];
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
        TDataSet* T = FTables->Live(Mode);
        // Modes count from 0 and image records from 1, so Current Mode is record 1 and My Mode 4
        // is record 5. ImageRecordSlot then gives the slot whose pattern that record uses.
        const Integer Record = Mode + 1;
        const AnsiString Text =
            PatternToText(Image->SlotPatterns[static_cast<std::size_t>(ImageRecordSlot(Record))]);
        // The pattern, as text, and the values go into one edit, so they are posted together.
        EditAndPost(T, [&] {
            T->FieldByName(LiveField::Pattern)->SetAsString(Text);
            AssignMode(T, LiveModeNames(), Image->Modes[static_cast<std::size_t>(Mode)]);
        });
    }
    TDataSet* T0 = FTables->Live(0);
    // Preferences and universal settings both live in t0, so a single edit covers them.
    EditAndPost(T0, [&] {
        AssignPreferences(T0, LivePreferenceNames, Image->Preferences);
        AssignUniversal(T0, LiveUniversalNames, Image->Universal);
    });
}
