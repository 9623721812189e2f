/*
 * Gives the program's tests their scratch files, sample data and controlled surroundings. Sample
 * patterns and mode settings are computed from a small number, so a test can work out again what
 * it stored and notice a value that landed in the wrong place. Several classes change something
 * when made and put it back when destroyed: the directory on disk, the DISPLAY variable, the
 * thread's file capabilities. TSoundNames differs, as the sound sink it installs stays in place.
 */
#include "CoreTestSupport.h"

#include "core/EventLog.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/hid/HidTestSupport.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include "core/DeviceRecords.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "core/Sounds.h"
#include "detector-emulator/DetectorModel.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/Dbf.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <memory>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

TCoreTempDir::TCoreTempDir() {
    char Template[] = "/tmp/keldro-core-XXXXXX";
    // mkdtemp replaces the X's in the local array and returns a pointer to it, so the name is
    // copied into FOS.
    FOS = ::mkdtemp(Template);
    // The trailing separator lets operator/ simply append a file name.
    FPath = PathFromOS(FOS) + "\\";
}

TCoreTempDir::~TCoreTempDir() {
    // Removed here rather than by a shell: a process started for every test
    // waits on the machine's other work for a turn on a processor.
    std::error_code Ignored;
    // The overload with an error code does not throw on a file system error, which matters inside
    // a destructor.
    std::filesystem::remove_all(FOS, Ignored);
}

std::vector<Byte> ReadFileBytes(const AnsiString& FileName) {
    TFileStream S(FileName, fmOpenRead | fmShareDenyNone);
    std::vector<Byte> Bytes(static_cast<std::size_t>(S.GetSize()));
    if (!Bytes.empty()) S.ReadBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    return Bytes;
}

void WriteFileBytes(const AnsiString& FileName, const std::vector<Byte>& Bytes) {
    TFileStream S(FileName, fmCreate);
    if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
}

void WriteOldLayoutBackup(const AnsiString& Directory, int Count,
                          const std::function<void(TDbf*, int)>& Fill) {
    // The deleter calls Free, so the table is also released when Fill throws.
    auto Old = std::unique_ptr<TDbf, void (*)(TDbf*)>(new TDbf(nullptr), [](TDbf* D) { D->Free(); });
    // Level, path, name and fields must all be set before Open, because omAutoCreate creates the
    // file at that point. Below level VII the identifier is a plain number, so Fill can write its
    // own.
    Old->SetTableLevel(4);
    Old->SetFilePath(Directory);
    Old->SetTableName("backup.dbf");
    Old->SetOpenMode(omAutoCreate);
    DefineFields(Old.get(), StoredLayout(TStoredTable::BackupBak));
    Old->Open();
    for (int K = 1; K <= Count; ++K) {
        Old->Append();
        Fill(Old.get(), K);
        Old->Post();
    }
    Old->Close();
}

// Reads the middle pixel of a 3-pixel cell: column 2 is sampled at 2 * 3 + 1 = 7. The point goes
// from grid to screen coordinates and then to the window's, since the pixels were read for the
// whole window.
std::uint32_t ShownGridCell(TWinControl* Window, TControl* Grid, Integer Col, Integer Row) {
    std::vector<std::uint32_t> Pixels;
    int W = 0, H = 0;
    if (!ReadWindowPixels(Window->GetHandle(), Pixels, W, H)) return 0xFFFFFFFF;
    RECT R{};
    GetWindowRect(Window->GetHandle(), &R);
    const TPoint P = Grid->ClientToScreen(TPoint{Col * 3 + 1, Row * 3 + 1});
    const int X = P.x - R.left, Y = P.y - R.top;
    if (X < 0 || Y < 0 || X >= W || Y >= H) return 0xFFFFFFFF;
    // Clearing the top byte keeps a real colour from ever equalling the failure value 0xFFFFFFFF.
    return Pixels[static_cast<std::size_t>(Y) * W + X] & 0xFFFFFF;
}

int RunSystemPython(const std::string& Script, const std::vector<std::string>& Args, std::string& Output) {
    char Template[] = "/tmp/keldro-py-XXXXXX";
    const int Fd = ::mkstemp(Template);
    if (Fd < 0) return -1;
    ::close(Fd);
    // The unnamed stream is closed at the end of this statement, so the script is fully written
    // before Python opens it.
    std::ofstream(Template) << Script;
    // Single quotes make the shell pass spaces and dollar signs on unchanged.
    std::string Command = "/usr/bin/python3 '" + std::string(Template) + "'";
    for (const std::string& A : Args)
        Command += " '" + A + "'";
    // Error output joins the normal output, so a Python traceback also ends up in Output.
    Command += " 2>&1";
    FILE* P = ::popen(Command.c_str(), "r");
    if (P == nullptr) return -1;
    char Buf[512];
    while (std::fgets(Buf, sizeof(Buf), P))
        Output += Buf;
    const int Status = ::pclose(P);
    ::unlink(Template);
    // A script ended by a signal has no exit status and gives -1, as does a failure to start the
    // shell.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// A cell rejects when its weighted sum divides by 5: for column 1, row 1 and seed 40 that is 7 + 3
// + 40 = 50, so it does, and the next in that column is row 6. Only the seed's remainder by 5
// counts: 40 to 44 give five different patterns, and 45 repeats 40.
TPatternGrid StripedPattern(int Seed) {
    TPatternGrid P;
    for (int C = 1; C <= PatternColumns; ++C)
        for (int R = 1; R <= PatternRows; ++R)
            P.Set(C, R, (C * 7 + R * 3 + Seed) % 5 == 0 ? 1 : 0);
    return P;
}

TPatternGrid AllRejectPattern() {
    TPatternGrid P;
    for (auto& Column : P.Cells)
        Column.fill(1);
    return P;
}

std::vector<Byte> PackedBytes(const TPatternGrid& Pattern) {
    const TPackedPattern B = PackPattern(Pattern);
    return {B.begin(), B.end()};
}

TTestTables::TTestTables()
    : FOwner(new TComponent(nullptr)), FTables(std::make_unique<TProgramTables>(FOwner)) {
    FTables->initTableT0();
}

TTestTables::~TTestTables() {
    // The tables go first, while the component they were built on still exists.
    FTables.reset();
    FOwner->Free();
}

// Learns each sound by playing it and noting how many samples arrive. Waiting for idle makes sure
// the last event belongs to the sound just played. The sample count is the key, so the four sounds
// must differ in length. A test that records its own sounds has to install its sink after this.
TSoundNames::TSoundNames() {
    auto Probe = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Probe);
    for (const char* Name : {SoundClick, SoundConnected, SoundDone, SoundError}) {
        PlayWaveResource(Name);
        WaitForSoundIdle();
        FBySize[Probe->GetEvents().back().Samples.size()] = Name;
    }
}

std::vector<AnsiString> TSoundNames::Names(const TRecordingSoundSink& Sink) const {
    std::vector<AnsiString> Result;
    for (const TSoundEvent& E : Sink.GetEvents()) {
        auto It = FBySize.find(E.Samples.size());
        Result.push_back(It == FBySize.end() ? AnsiString("?") : It->second);
    }
    return Result;
}

// K must be 0 to 4, the length of the two arrays. Texts and flags repeat between modes, but the
// numbers do not: K = 3 gives 13, "Pitch Hold", "4", false, 23, 8, true, true, false, true.
TModeValues DistinctModeSettings(int K) {
    const char* Responses[] = {"Normal", "Long", "Smooth", "Pitch Hold", "Long"};
    const char* Tones[] = {"Multi", "1", "2", "4", "2"};
    return {10 + K,
            AnsiString(Responses[K]),
            AnsiString(Tones[K]),
            K % 2 == 0,
            20 + K,
            5 + K,
            K % 2 == 1,
            K >= 2,
            K != 3,
            K % 3 == 0};
}

Byte LiveModeSelector(int K) {
    // Mode 0 stands apart at 0x0A; modes 1 to 4 follow one another from 0x06 to 0x09.
    return K == 0 ? 0x0A : static_cast<Byte>(0x05 + K);
}

void SeedDistinctModes(TDetectorModel& Model) {
    for (int K = 0; K < LiveModeCount; ++K) {
        const std::vector<Byte> Payload =
            ModePayload(LiveModeSelector(K), DistinctModeSettings(K), StripedPattern(40 + K));
        // The first twelve payload bytes are left out, and the rest keep their index in the model.
        // Mode 2, for example, is written under selector 0x07 with StripedPattern(42).
        for (std::size_t I = 12; I < Payload.size(); ++I)
            Model.SetModeByte(LiveModeSelector(K), I, Payload[I]);
    }
}

std::vector<AnsiString> RunKeldroTellingMessages(const AnsiString& Dir,
                                                 const std::function<void(TfrmMain*)>& Then) {
    InitHeadlessHid();
    // Display and directory are set before the program starts and restored when the function
    // returns.
    TNoDisplayScope NoDisplay;
    TProgramDirectoryScope Scope(Dir);
    std::vector<AnsiString> Messages;
    TDialogResponder Old = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        // Requests other than message boxes are declined here, so they are neither recorded nor
        // answered.
        if (R.Kind != dkMessageBox) return false;
        Messages.push_back(R.Text);
        A.Result = IDOK;
        return true;
    });
    RunKeldro(Then);
    // The responder refers to the local Messages, so it must be replaced before this function
    // returns.
    SetDialogResponder(std::move(Old));
    return Messages;
}

std::vector<AnsiString> EventLogLines(TfrmMain* Form) {
    return Form->GetEventLog()->GetLines();
}

// Copies the value before unsetenv can invalidate the pointer. FHad tells an unset variable from
// an empty one, so the destructor sets DISPLAY again only if it existed.
TNoDisplayScope::TNoDisplayScope() {
    if (const char* Display = std::getenv("DISPLAY")) {
        FHad = true;
        FDisplay = Display;
    }
    ::unsetenv("DISPLAY");
}

TNoDisplayScope::~TNoDisplayScope() {
    if (FHad) ::setenv("DISPLAY", FDisplay.c_str(), 1);
}

namespace {

// The calling thread's capability sets, read and set.
bool ThreadCapabilities(__user_cap_data_struct (&Data)[2]) {
    // Version 3 of the interface spreads the capabilities over two 32-bit words, hence the array
    // of two; process id 0 means the calling thread.
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &Header, Data) == 0;
}

bool SetThreadCapabilities(__user_cap_data_struct (&Data)[2]) {
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &Header, Data) == 0;
}

// All below 32: they live in the first word.
constexpr unsigned FileRights = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

} // namespace

TFileRightsDropped::TFileRightsDropped() {
    __user_cap_data_struct Data[2]{};
    if (!ThreadCapabilities(Data)) return;
    // Only the effective set loses the bits. They stay in the permitted set, which is what lets
    // the destructor raise them again.
    Data[0].effective &= ~FileRights;
    FDropped = SetThreadCapabilities(Data);
}

TFileRightsDropped::~TFileRightsDropped() {
    __user_cap_data_struct Data[2]{};
    // The sets are read afresh, so other changes made in the meantime survive.
    if (!FDropped || !ThreadCapabilities(Data)) return;
    // Masking with the permitted set matters because the kernel refuses an effective capability
    // that is not permitted.
    Data[0].effective |= Data[0].permitted & FileRights;
    SetThreadCapabilities(Data);
}

// Tries a real drop and reads the capabilities back instead of relying on the call's result alone.
// The result is worked out before Drop is destroyed, and the rights return as the function ends.
bool TFileRightsDropped::Works() {
    if (::geteuid() != 0) return false;
    TFileRightsDropped Drop;
    __user_cap_data_struct Data[2]{};
    return Drop.FDropped && ThreadCapabilities(Data) && (Data[0].effective & FileRights) == 0;
}
