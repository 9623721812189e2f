// Helpers of the program's tests: a scratch directory, whole files as bytes,
// the outside reader run under the system's Python, patterns to tell apart,
// and the program's tables with their live records seeded.
#pragma once

#include "core/PatternGrid.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Dialogs.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The simulated detector's two ways of heading its replies, as parameterised
// tests name them: echoing the request (its usual way), or bare (bytes 0..10
// noise, nothing the program may rely on).
inline std::string ReplyHeaderName(bool Bare) {
    return Bare ? "BareHeader" : "EchoedHeader";
}

// Every message box shown while this lives, answered OK, its text kept.
class TToldBoxes {
public:
    TToldBoxes()
        : FOld(SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
              Texts.push_back(R.Text);
              A.Result = IDOK;
              return true;
          })) {}
    ~TToldBoxes() { SetDialogResponder(std::move(FOld)); }
    TToldBoxes(const TToldBoxes&) = delete;
    TToldBoxes& operator=(const TToldBoxes&) = delete;
    std::vector<AnsiString> Texts;

private:
    TDialogResponder FOld;
};

// DISPLAY taken away for a start without a display, and given back after,
// so that later tests in the same process see the display they were given.
class TNoDisplayScope {
public:
    TNoDisplayScope();
    ~TNoDisplayScope();
    TNoDisplayScope(const TNoDisplayScope&) = delete;
    TNoDisplayScope& operator=(const TNoDisplayScope&) = delete;

private:
    bool FHad = false;
    std::string FDisplay;
};

class TCoreTempDir {
public:
    TCoreTempDir();
    ~TCoreTempDir();
    TCoreTempDir(const TCoreTempDir&) = delete;
    TCoreTempDir& operator=(const TCoreTempDir&) = delete;
    // The program's form of the directory, with a trailing separator.
    const AnsiString& Path() const { return FPath; }
    AnsiString operator/(const AnsiString& Name) const { return FPath + Name; }
    const std::string& OS() const { return FOS; }

private:
    std::string FOS;
    AnsiString FPath;
};

std::vector<Byte> ReadFileBytes(const AnsiString& FileName);
void WriteFileBytes(const AnsiString& FileName, const std::vector<Byte>& Bytes);

// Runs /usr/bin/python3 with Script (its text) and Args; returns the exit
// status and appends everything it printed to Output.
// "backup.dbf" and its memo file in Directory, of the layout before the user
// fields and the print flag, with Count records; Fill writes record K
// (1..Count) into the row being appended.
class TDbf;
void WriteOldLayoutBackup(const AnsiString& Directory, int Count,
                          const std::function<void(TDbf*, int)>& Fill);
// The colour shown at cell (Col, Row), 0-based, of a small pattern grid
// (3-pixel cells) on Window, as 0xRRGGBB; 0xFFFFFFFF when it cannot be read.
class TControl;
class TWinControl;
std::uint32_t ShownGridCell(TWinControl* Window, TControl* Grid, Integer Col, Integer Row);
int RunSystemPython(const std::string& Script, const std::vector<std::string>& Args, std::string& Output);

// A pattern that differs for every Seed (some cells of each column reject).
TPatternGrid StripedPattern(int Seed);
// The lines of the window's event log (for tests that cannot include the log,
// whose time routines clash with Xlib's names).
class TfrmMain;
std::vector<AnsiString> EventLogLines(TfrmMain* Form);
// The program started as its entry starts it, in Dir and without a display,
// Then run on its window before it closes; every message box is answered
// with OK, and their texts are returned.
std::vector<AnsiString> RunKeldroTellingMessages(const AnsiString& Dir,
                                                 const std::function<void(TfrmMain*)>& Then);
TPatternGrid AllRejectPattern();
std::vector<Byte> PackedBytes(const TPatternGrid& Pattern);

class TDetectorModel;
struct TModeValues;

// Distinct settings for mode K (0 the Current Mode, 1..4 My Mode 1..4).
TModeValues DistinctModeSettings(int K);
// The detector's record selector of mode K.
Byte LiveModeSelector(int K);
// Every mode of the detector holds DistinctModeSettings(K) with the pattern
// StripedPattern(40 + K).
void SeedDistinctModes(TDetectorModel& Model);

class TRecordingSoundSink;

// Which of the program's four sounds each event of a sink is, by its samples
// ("?" for any other). Making one plays the four into a sink of its own,
// which stays installed.
class TSoundNames {
public:
    TSoundNames();
    std::vector<AnsiString> Names(const TRecordingSoundSink& Sink) const;

private:
    std::map<std::size_t, AnsiString> FBySize;
};

class TComponent;
class TProgramTables;

// The program's tables, owned by a component of their own, live records
// seeded.
class TTestTables {
public:
    TTestTables();
    ~TTestTables();
    TTestTables(const TTestTables&) = delete;
    TTestTables& operator=(const TTestTables&) = delete;
    TProgramTables* operator->() const { return FTables.get(); }
    TProgramTables* Get() const { return FTables.get(); }

private:
    TComponent* FOwner;
    std::unique_ptr<TProgramTables> FTables;
};

// While it lives, the calling thread is held to the file permissions as
// their owner is (root without the capabilities that pass over them), so
// that a folder or file without write permission cannot be written by it
// even when the tests run as root. The window does all its file work on
// the thread that makes it. Works() tells whether the capabilities could
// be dropped (the tests run as root).
class TFileRightsDropped {
public:
    TFileRightsDropped();
    ~TFileRightsDropped();
    TFileRightsDropped(const TFileRightsDropped&) = delete;
    TFileRightsDropped& operator=(const TFileRightsDropped&) = delete;
    static bool Works();

private:
    bool FDropped = false;
};
