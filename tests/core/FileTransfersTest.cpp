/*
 * Drives the export and import of universal settings, modes, patterns and whole detector images
 * between the live tables, the pattern arrays and files in a temporary folder. The fixture builds
 * fresh tables and one transfer object that works on them and on the fixture's own pattern arrays.
 * Layout tests compare exported bytes at fixed offsets, then import them again and read the values
 * back. Refusal tests spoil a good file, take a snapshot of all the state a file could change, and
 * demand an input-output error with the snapshot still equal afterwards. The last tests cover the
 * file dialogs, the error codes and the signed auto level.
 */
#include "core/FileTransfers.h"

#include "CoreTestSupport.h"
#include "core/DetectorImageFile.h"
#include "core/LiveValues.h"
#include "core/ModeFile.h"
#include "core/PatternFile.h"
#include "core/PatternSlots.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/UniversalSettingsFile.h"
#include "platform/db/Field.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

// Declared at global scope on purpose: inside the unnamed namespace below it would name another
// function, local to this file.
void ResetWindowSystem();

namespace {

class FileTransfersTest : public ::testing::Test {
protected:
    // The order matters: the transfer object is given the table pointer and the address of
    // Patterns, so the tables must exist before it is made.
    void SetUp() override {
        InitApplication();
        Owned = std::make_unique<TTestTables>();
        Tables = Owned->Get();
        Files = std::make_unique<TFileTransfers>(Tables, &Patterns);
    }
    // Undoes SetUp in reverse: the transfer object goes before the tables it points to, and the
    // window system is reset last.
    void TearDown() override {
        Files.reset();
        Owned.reset();
        ResetWindowSystem();
    }
    // Mode 0 is the Current Mode and 1..4 are My Mode 1..4. The preferences and universal settings
    // are read from and written to the data set of mode 0 as well.
    TDataSet* Live(Integer Mode) { return Tables->Live(Mode); }
    // Everything a file could change, to compare before and after.
    struct TState {
        TPreferenceValues P;
        TUniversalValues U;
        std::vector<TModeValues> Modes;
        std::vector<AnsiString> LivePatterns;
        TPatternArrays Patterns;
        // A mode's pattern is compared in both places it is kept: as text in the "_pattern" field
        // and as a grid in the arrays. An import that changed just one of them would still be
        // noticed.
        bool operator==(const TState& O) const {
            return P == O.P && U == O.U && Modes == O.Modes && LivePatterns == O.LivePatterns &&
                   Patterns.SlotPattern == O.Patterns.SlotPattern &&
                   Patterns.CurrentModePattern == O.Patterns.CurrentModePattern;
        }
    };
    // The pattern arrays are copied into the snapshot, so a later import into the fixture's
    // Patterns cannot alter it.
    TState State() {
        TState S{ReadPreferences(Live(0), LivePreferenceNames),
                 ReadUniversal(Live(0), LiveUniversalNames),
                 {},
                 {},
                 Patterns};
        for (int K = 0; K < LiveModeCount; ++K) {
            S.Modes.push_back(ReadMode(Live(K), LiveModeNames()));
            S.LivePatterns.push_back(Live(K)->FieldByName("_pattern")->GetAsString());
        }
        return S;
    }

    // A good file spoiled: cut to Length, with Value at Offset (when it is
    // still within).
    struct TSpoiled {
        const char* What;
        std::size_t Length;
        // An Offset at or past Length leaves the bytes as they are: 999 in a file of 302 bytes
        // means that the length or the content alone must cause the refusal.
        std::size_t Offset;
        Byte Value;
    };
    // Each spoiled form of Good is refused by Import and changes nothing.
    template <class F>
    void ExpectRefused(const std::vector<Byte>& Good, std::initializer_list<TSpoiled> Cases, F&& Import) {
        // Each case starts again from Good, so spoiled bytes do not add up. The snapshot is taken
        // just before the import; afterwards the record must be out of edit state and the cursor
        // back to normal, even though the import left by an exception.
        for (const TSpoiled& C : Cases) {
            SCOPED_TRACE(C.What);
            std::vector<Byte> B = Good;
            // This also lengthens: a Length above Good's size appends zero bytes.
            B.resize(C.Length);
            if (C.Offset < B.size()) B[C.Offset] = C.Value;
            WriteFileBytes(Dir / "bad", B);
            const TState Before = State();
            EXPECT_THROW(Import(Dir / "bad"), EInOutError);
            EXPECT_TRUE(Before == State());
            EXPECT_EQ(dsBrowse, Live(0)->GetState());
            EXPECT_EQ(crDefault, Screen->GetCursor());
        }
    }

    TCoreTempDir Dir;
    std::unique_ptr<TTestTables> Owned;
    TProgramTables* Tables = nullptr;
    TPatternArrays Patterns;
    std::unique_ptr<TFileTransfers> Files;
};

// N must not exceed the size of B, or the range would start before the vector. The tests use it to
// read the four-byte sum that ends a file.
std::vector<Byte> Tail(const std::vector<Byte>& B, std::size_t N) {
    return {B.end() - static_cast<std::ptrdiff_t>(N), B.end()};
}

} // namespace

TEST_F(FileTransfersTest, UniversalSettingsExportAndImport) {
    EditAndPost(Live(0), [&] {
        AssignUniversal(Live(0), LiveUniversalNames, TUniversalValues{true, 22, -1, 30, 30, 15, 6});
    });
    Files->ExportUniversalSettings(Dir / "u.glb");
    const std::vector<Byte> B = ReadFileBytes(Dir / "u.glb");
    // The values set above can be read from offset 4 on: 1 for the switch, 0x16 for manual level
    // 22, 0xFF for auto level -1, 0x1E for the limits of 30, then 0x0F for pitch 15 and 6 for
    // noise cancel.
    EXPECT_EQ((std::vector<Byte>{0x33, 0x02, 0xAA, 0xDE, 0x01, 0x16, 0xFF, 0x1E, 0x1E, 0x1E, 0x1E, 0x0F, 0x06,
                                 0x00, 0x01, 0x01, 0,    0,    0,    0,    0x01, 0x00, 0x63, 0,    0,    0}),
              B);
    std::vector<Byte> In = B;
    // 0xFD is -3 as a signed byte. The edited bytes are taken with nothing else adjusted, since
    // this file carries no sum to keep in step.
    In[6] = 0xFD;
    In[4] = 0;
    In[5] = 3;
    WriteFileBytes(Dir / "in.glb", In);
    Files->ImportUniversalSettings(Dir / "in.glb");
    EXPECT_EQ((TUniversalValues{false, 3, -3, 30, 30, 15, 6}), ReadUniversal(Live(0), LiveUniversalNames));
    // Longer files: the excess is not read.
    In.resize(40, 0x77);
    // A level other than the 3 imported before, so that the check below shows the long file was
    // really read.
    In[5] = 4;
    WriteFileBytes(Dir / "long.glb", In);
    Files->ImportUniversalSettings(Dir / "long.glb");
    EXPECT_EQ(4, Live(0)->FieldByName("_sensitivity_manual_level")->GetAsInteger());
}

TEST_F(FileTransfersTest, RefusedUniversalSettingsFilesChangeNothing) {
    // Each value case changes one byte of an otherwise acceptable 26-byte file, so that byte alone
    // can cause the refusal. The values lie just past a limit where possible: a volume limit of 30
    // is taken in the test above, 31 is refused here.
    ExpectRefused(BuildUniversalSettingsFile(TUniversalValues{true, 9, 1, 9, 9, 9, 9}),
                  {{"empty", 0, 0, 0},
                   {"25 bytes", 25, 0, 0},
                   {"manual level 0", 26, 5, 0},
                   {"auto level 0x10", 26, 6, 0x10},
                   {"volume limit 31", 26, 7, 31},
                   {"threshold level 51", 26, 9, 51},
                   {"noise cancel 12", 26, 12, 12}},
                  [&](const AnsiString& Name) { Files->ImportUniversalSettings(Name); });
    EXPECT_THROW(Files->ImportUniversalSettings(Dir / "missing.glb"), Exception);
}

TEST_F(FileTransfersTest, ModeFileExportAndImport) {
    // The sum of the header and a volume gain of 24 alone: -279.
    const TModeValues Zeroes{24, AnsiString("Normal"), AnsiString("1"), true, 0, 0, false, false, true, true};
    const std::vector<Byte> Minimal = BuildModeFile(Zeroes, TPatternGrid());
    ASSERT_EQ(302u, Minimal.size());
    // The sum adds the bytes as signed values and is stored low byte first. The header 01 CC BB AA
    // 00 9F gives 1 - 52 - 69 - 86 + 0 - 97 = -303; the gain of 24 makes it -279, which is
    // 0xFFFFFEE9.
    EXPECT_EQ((std::vector<Byte>{0xE9, 0xFE, 0xFF, 0xFF}), Tail(Minimal, 4));
    // Byte 16 holds the gain. All other bytes between header and sum are 0 although three flags
    // are true, so those flags are stored inverted, with 0 for on.
    for (std::size_t I = 6; I < 298; ++I)
        EXPECT_EQ(I == 16 ? 24 : 0, Minimal[I]) << I;

    const TModeValues V{11,  AnsiString("Pitch Hold"), AnsiString("2"), false, 12, 13, true, false, true,
                        true};
    EditAndPost(Live(2), [&] { AssignMode(Live(2), LiveModeNames(), V); });
    Patterns.ModePattern(2) = StripedPattern(1);
    Files->ExportMode(2, Dir / "m.mode");
    const std::vector<Byte> B = ReadFileBytes(Dir / "m.mode");
    ASSERT_EQ(302u, B.size());
    EXPECT_EQ(0, B[27]); // trash density on is 0 in the file (1 on the wire)
    EXPECT_EQ((std::vector<Byte>{0x01, 0xCC, 0xBB, 0xAA, 0x00, 0x9F}),
              std::vector<Byte>(B.begin(), B.begin() + 6));
    // The file is not tied to the mode it came from: exported from My Mode 2, it goes into the
    // Current Mode, whose pattern is CurrentModePattern.
    Files->ImportMode(0, Dir / "m.mode");
    EXPECT_EQ(V, ReadMode(Live(0), LiveModeNames()));
    EXPECT_EQ(StripedPattern(1), Patterns.CurrentModePattern);
}

// A mode file that is not whole, whose sum is wrong or whose values lie
// outside their fields' ranges is refused and changes nothing: not the
// shown mode's values, not its pattern.
TEST_F(FileTransfersTest, RefusedModeFilesChangeNothing) {
    const TModeValues V{11, AnsiString("Long"), AnsiString("4"), false, 12, 13, true, true, false, true};
    // The mode starts with values and a pattern unlike those in the file, so a partly applied
    // import would show in the snapshot.
    EditAndPost(Live(1), [&] { AssignMode(Live(1), LiveModeNames(), DefaultMode(25)); });
    Patterns.ModePattern(1) = StripedPattern(3);
    auto Import = [&](const AnsiString& Name) { Files->ImportMode(1, Name); };
    // The last two cases keep the length right and leave the stored sum alone. A gain of 12 in
    // place of 11 raises the total of the bytes by one, so the sum no longer fits. Unlike the
    // universal settings file, a mode file must have its exact length: one extra zero byte refuses
    // it.
    ExpectRefused(BuildModeFile(V, AllRejectPattern()),
                  {{"empty", 0, 0, 0},
                   {"28 bytes", 28, 0, 0},
                   {"301 bytes", 301, 0, 0},
                   {"one byte past the layout, the rest as it was", 303, 999, 0},
                   {"a wrong sum", 302, 298, 0x12},
                   {"a pattern byte changed", 302, 100, 0x5A},
                   {"the gain changed", 302, 16, 12}},
                  Import);
    // Out-of-range values under a right sum: the file is a mode file, and
    // the user is told what is wrong with it.
    for (const TModeValues& Bad : {TModeValues{0, {}, {}, {}, 12, 13, {}, {}, {}, {}},
                                   TModeValues{31, {}, {}, {}, 12, 13, {}, {}, {}, {}},
                                   TModeValues{99, {}, {}, {}, 12, 13, {}, {}, {}, {}},
                                   TModeValues{11, {}, {}, {}, 31, 13, {}, {}, {}, {}},
                                   TModeValues{11, {}, {}, {}, 12, 0, {}, {}, {}, {}}}) {
        // BuildModeFile computes the sum over the bad value, so the sum check passes and the range
        // check has to refuse the file.
        ExpectRefused(BuildModeFile(Bad, StripedPattern(5)), {{"out of range", 302, 999, 0}}, Import);
        try {
            // Imports the file that ExpectRefused left on disk once more, this time to read the
            // message.
            Import(Dir / "bad");
            ADD_FAILURE() << "taken";
        } catch (const EInOutError& E) {
            EXPECT_EQ("\"" + ShownPath(Dir / "bad") + "\" holds a value out of range", E.GetMessage());
        }
    }
    // A file that is not whole is still told so.
    {
        std::vector<Byte> Spoiled = BuildModeFile(V, AllRejectPattern());
        // Flipping bits with a nonzero mask changes the low byte of the sum whatever it was. The
        // values are all in range, so the message must come from the check of the file as a whole.
        Spoiled[298] ^= 0x12;
        WriteFileBytes(Dir / "bad", Spoiled);
        try {
            Import(Dir / "bad");
            ADD_FAILURE() << "taken";
        } catch (const EInOutError& E) {
            EXPECT_EQ("\"" + ShownPath(Dir / "bad") + "\" is not a mode file", E.GetMessage());
        }
    }
    // Noise, and a huge file of 0xFF of which only the start is read.
    std::vector<Byte> Noise(4096);
    // The formula gives the same bytes on every run, so a failure can be repeated: the first is 13
    // >> 3 = 1, the second 7932 >> 3 = 991, cut to 223.
    for (std::size_t I = 0; I < Noise.size(); ++I)
        Noise[I] = static_cast<Byte>((I * 7919u + 13u) >> 3);
    ExpectRefused(Noise, {{"4096 bytes of noise", 4096, 99999, 0}}, Import);
    WriteFileBytes(Dir / "huge.mode", std::vector<Byte>(4096, 0xFF));
    // Extends the file to 209,715,200 bytes; what follows the 4096 bytes of 0xFF reads as zeros.
    std::filesystem::resize_file(Dir.OS() + "/huge.mode", 200u << 20);
    const TState Before = State();
    EXPECT_THROW(Import(Dir / "huge.mode"), EInOutError);
    EXPECT_TRUE(Before == State());
    // A file that cannot be read leaves no record in edit state.
    EXPECT_THROW(Import(Dir / "missing.mode"), Exception);
    EXPECT_EQ(dsBrowse, Live(1)->GetState());
    // The good file itself is taken.
    WriteFileBytes(Dir / "good.mode", BuildModeFile(V, AllRejectPattern()));
    // Same values and pattern as the spoiled files above, which shows that the spoiling, not the
    // content, had them refused.
    Import(Dir / "good.mode");
    EXPECT_EQ(V, ReadMode(Live(1), LiveModeNames()));
    EXPECT_EQ(AllRejectPattern(), Patterns.ModePattern(1));
}

TEST_F(FileTransfersTest, PatternFileSumsAndRefusedImports) {
    struct TCase {
        TPatternGrid Pattern;
        std::vector<Byte> Sum;
    };
    // Again a sum of signed bytes. The header gives 119 - 1 + 35 + 10 + 36 = 199 = 0xC7, and the
    // empty pattern adds nothing; with 0xFF counted as 255 it would be 0x1C7. The all-reject
    // pattern adds 150: 349 = 0x15D.
    const TCase Cases[] = {{TPatternGrid(), {0xC7, 0x00, 0x00, 0x00}},
                           {AllRejectPattern(), {0x5D, 0x01, 0x00, 0x00}}};
    for (const TCase& C : Cases) {
        Patterns.Slot(6) = C.Pattern;
        Files->ExportPattern(6, Dir / "p.ptrn");
        const std::vector<Byte> B = ReadFileBytes(Dir / "p.ptrn");
        ASSERT_EQ(274u, B.size());
        EXPECT_EQ(C.Sum, Tail(B, 4));
        EXPECT_EQ((std::vector<Byte>{0x77, 0xFF, 0x23, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x24, 0x00}),
                  std::vector<Byte>(B.begin(), B.begin() + 16));
        // Fills the target slot first, so that importing the empty pattern makes a visible change.
        // Exporting from slot 6 and importing into slot 9 shows that the file does not fix its
        // slot.
        Patterns.Slot(9) = StripedPattern(1);
        Files->ImportPattern(9, Dir / "p.ptrn");
        EXPECT_EQ(C.Pattern, Patterns.Slot(9));
    }
    // A file not whole or with a wrong sum is refused: the slot keeps its
    // pattern.
    Patterns.Slot(4) = StripedPattern(4);
    ExpectRefused(BuildPatternFile(AllRejectPattern()),
                  {{"empty", 0, 0, 0},
                   {"20 bytes", 20, 0, 0},
                   {"273 bytes", 273, 0, 0},
                   {"one byte past the layout, the rest as it was", 275, 999, 0},
                   {"a wrong sum", 274, 270, 0x00},
                   {"a pattern byte changed", 274, 16, 0x00}},
                  [&](const AnsiString& Name) { Files->ImportPattern(4, Name); });
    EXPECT_EQ(StripedPattern(4), Patterns.Slot(4));
    // No slot: nothing is read or written.
    Files->ExportPattern(0, Dir / "none.ptrn");
    EXPECT_FALSE(FileExists(Dir / "none.ptrn"));
}

TEST_F(FileTransfersTest, MinimalDetectorImage) {
    // Numbers are set to 1 where 0 would be refused, as for contrast, manual level, gain and
    // limits.
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, TPreferenceValues{1, false, false, false, false});
        AssignUniversal(Live(0), LiveUniversalNames, TUniversalValues{false, 1, 0, 1, 1, 1, 1});
    });
    for (int K = 0; K < LiveModeCount; ++K)
        EditAndPost(Live(K), [&] {
            AssignMode(Live(K), LiveModeNames(),
                       TModeValues{1, AnsiString("Normal"), AnsiString("1"), false, 1, 1, false, false, false,
                                   false});
        });
    Files->ExportImage(Dir / "min.duzuz");
    const std::vector<Byte> B = ReadFileBytes(Dir / "min.duzuz");
    ASSERT_EQ(3372u, B.size());
    // Low byte first this is 0xFFFFFE9A, or -358.
    EXPECT_EQ((std::vector<Byte>{0x9A, 0xFE, 0xFF, 0xFF}), Tail(B, 4));
    EXPECT_EQ(crDefault, Screen->GetCursor());
    // The five mode records follow each other 294 bytes apart, the Current Mode first, and their
    // fields are found by counting back from these bases. For My Mode 4, Base - 25 is 1218 - 25 =
    // 1193.
    const Integer Bases[] = {42, 336, 630, 924, 1218};
    for (Integer Base : Bases) {
        EXPECT_EQ(1, B[Base - 25]);
        EXPECT_EQ(1, B[Base - 19]);
        EXPECT_EQ(0x24, B[Base - 2]);
        EXPECT_EQ(0xDF, B[Base - 16]);
    }
}

TEST_F(FileTransfersTest, DetectorImageRoundTrip) {
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, TPreferenceValues{17, true, false, true, false});
        AssignUniversal(Live(0), LiveUniversalNames, TUniversalValues{true, 12, -2, 19, 37, 23, 4});
    });
    // Most values depend on K, so a record read into the wrong mode would be noticed: the gains
    // run from 3 to 7 and the limits from 30 down to 26.
    for (int K = 0; K < LiveModeCount; ++K)
        EditAndPost(Live(K), [&] {
            AssignMode(Live(K), LiveModeNames(),
                       TModeValues{K + 3, AnsiString("Smooth"), AnsiString("Multi"), K % 2 == 1, K + 10,
                                   30 - K, K == 1, K == 2, K != 0, K == 4});
        });
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Patterns.Slot(Slot) = StripedPattern(Slot);
    // Must differ from the pattern of slot 1, because the import replaces the Current Mode's
    // pattern with that one.
    Patterns.CurrentModePattern = StripedPattern(99);
    Files->ExportImage(Dir / "all.duzuz");
    // The auto level -2 as a signed byte.
    EXPECT_EQ(0xFE, ReadFileBytes(Dir / "all.duzuz")[1474]);
    // Starts from the state before the import and changes just what the image does not bring back
    // as it was: the Current Mode takes the pattern of slot 1, and the "_pattern" texts follow the
    // grids, with slots 9..12 for My Mode 1..4.
    TState Expected = State();
    Expected.Patterns.CurrentModePattern = StripedPattern(1); // the SmartFind record
    Expected.LivePatterns = {PatternToText(StripedPattern(1)), PatternToText(StripedPattern(9)),
                             PatternToText(StripedPattern(10)), PatternToText(StripedPattern(11)),
                             PatternToText(StripedPattern(12))};

    // Overwrites patterns, modes, preferences and universal settings, so that what is compared
    // after the import has to come from the file. Patterns is assigned in place because the
    // transfer object keeps working on this same member.
    Patterns = TPatternArrays();
    for (int K = 0; K < LiveModeCount; ++K)
        EditAndPost(Live(K), [&] { AssignMode(Live(K), LiveModeNames(), DefaultMode(25)); });
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, DefaultPreferences());
        AssignUniversal(Live(0), LiveUniversalNames, DefaultUniversal());
    });
    Files->ImportImage(Dir / "all.duzuz");
    EXPECT_TRUE(Expected == State());
    EXPECT_EQ(-2, Live(0)->FieldByName("_sensitivity_auto_level")->GetAsInteger());

    // A stored auto byte 0x05 leaves the level; a longer file is read up to
    // its image.
    std::vector<Byte> B = ReadFileBytes(Dir / "all.duzuz");
    // 5 lies outside -3..3, yet the image is still taken, whereas a universal settings file with
    // such a level is refused. The stored sum is not brought up to date here either, and the
    // import must not raise.
    B[1474] = 0x05;
    B.resize(5000, 0x33);
    WriteFileBytes(Dir / "long.duzuz", B);
    Files->ImportImage(Dir / "long.duzuz");
    EXPECT_EQ(-2, Live(0)->FieldByName("_sensitivity_auto_level")->GetAsInteger());
    EXPECT_TRUE(Expected == State());
}

TEST_F(FileTransfersTest, RefusedDetectorImagesChangeNothing) {
    TDetectorImage Image;
    Image.Preferences = DefaultPreferences();
    Image.Universal = DefaultUniversal();
    Image.Modes.fill(DefaultMode(25));
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Image.SlotPatterns[static_cast<std::size_t>(Slot)] = StripedPattern(Slot);
    // Offsets are written as base minus field: the gain of My Mode 4 is at 1218 - 28 = 1190, the
    // limits of the Current Mode at 42 - 23 = 19. Noise cancel at 1480 and the auto level at 1474
    // are the universal settings file's offsets 12 and 6 moved by 1468.
    ExpectRefused(BuildDetectorImageFile(Image),
                  {{"empty", 0, 0, 0},
                   {"3371 bytes", 3371, 0, 0},
                   {"contrast 0", 3372, 1501, 0},
                   {"noise cancel 12", 3372, 1480, 12},
                   {"gain 0 in My Mode 4", 3372, 1218 - 28, 0},
                   {"limits 31 of the Current Mode", 3372, 42 - 23, 31}},
                  [&](const AnsiString& Name) { Files->ImportImage(Name); });
}

TEST_F(FileTransfersTest, FileNamesAreAskedThroughTheDialogs) {
    std::vector<TDialogRequest> Asked;
    const auto Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Asked.push_back(R);
        // Asked already holds the present request, so size 1 means the first dialog: that one is
        // confirmed with a name, the next is cancelled.
        A = Asked.size() == 1 ? TDialogAnswer(IDOK, "C:\\x\\u.glb") : TDialogAnswer(IDCANCEL);
        return true;
    });
    auto* Save = new TSaveDialog(nullptr);
    Save->SetFileName("old name");
    EXPECT_EQ("C:\\x\\u.glb", AskFileName(Save, UniversalSettingsFileKind));
    auto* Open = new TOpenDialog(nullptr);
    EXPECT_EQ("", AskFileName(Open, DetectorImageFileKind));
    // Restored before the ASSERT below, which can leave the test early; the responder refers to
    // the local Asked and must not outlive it.
    SetDialogResponder(Previous);
    Save->Free();
    Open->Free();
    ASSERT_EQ(2u, Asked.size());
    EXPECT_EQ(dkSaveFile, Asked[0].Kind);
    // The name set beforehand must not be offered: the dialog opens with an empty one.
    EXPECT_EQ("", Asked[0].Value);
    EXPECT_EQ("glb", Asked[0].DefaultExt);
    EXPECT_EQ("E-Trac Universal Settings files (*.glb)|*.glb", Asked[0].Filter);
    EXPECT_EQ(dkOpenFile, Asked[1].Kind);
    // The two spaces before "files" belong to the expected text.
    EXPECT_EQ("E-Trac backup  files (*.duzuz)|*.duzuz", Asked[1].Filter);
    EXPECT_EQ(std::string("E-Trac Modes files (*.mode)|*.mode"), ModeFileKind.Filter);
    EXPECT_EQ(std::string("E-Trac Pattern Files (*.ptrn)|*.ptrn"), PatternFileKind.Filter);
}

// File errors are the run-time input-output errors with their codes, and a
// failed import changes nothing.
TEST_F(FileTransfersTest, FileErrorsAreInputOutputErrors) {
    struct Case {
        const char* What;
        std::function<void(const AnsiString&)> Run;
        bool Import;
    };
    const Case Cases[] = {
        {"universal export", [&](const AnsiString& N) { Files->ExportUniversalSettings(N); }, false},
        {"universal import", [&](const AnsiString& N) { Files->ImportUniversalSettings(N); }, true},
        {"mode export", [&](const AnsiString& N) { Files->ExportMode(2, N); }, false},
        {"mode import", [&](const AnsiString& N) { Files->ImportMode(2, N); }, true},
        {"pattern export", [&](const AnsiString& N) { Files->ExportPattern(4, N); }, false},
        {"pattern import", [&](const AnsiString& N) { Files->ImportPattern(4, N); }, true},
        {"image export", [&](const AnsiString& N) { Files->ExportImage(N); }, false},
        {"image import", [&](const AnsiString& N) { Files->ImportImage(N); }, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        const TState Before = State();
        // An import names a file that is not there; an export a folder that is not.
        const AnsiString Name = C.Import ? AnsiString(Dir / "missing") : Dir / "nofolder\\file";
        try {
            C.Run(Name);
            ADD_FAILURE() << "nothing raised";
        } catch (const EInOutError& E) {
            // 2 is the run-time code for a file not found, 3 for a path not found, which is why
            // the missing name differs between imports and exports.
            EXPECT_EQ(E.ErrorCode, C.Import ? 2 : 3) << E.GetMessage();
        }
        EXPECT_TRUE(Before == State());
        EXPECT_EQ(dsBrowse, Live(0)->GetState());
        EXPECT_EQ(crDefault, Screen->GetCursor());
        // A failed export must not create the missing folder.
        EXPECT_FALSE(DirectoryExists(Dir / "nofolder"));
    }
}

// The auto sensitivity level is a signed byte: -3..3 are taken, from both
// sides of zero; anything else refuses the file.
TEST_F(FileTransfersTest, UniversalAutoLevelIsASignedByte) {
    struct Case {
        Byte Stored;
        // Empty when the file must be refused.
        std::optional<Integer> Level;
    };
    // 0xFC is -4, one past the lower end. 0x83 is -125; it would be -3 only if the top bit were
    // read as a mere sign, so its refusal settles how the byte is read.
    const Case Cases[] = {
        {0xFD, -3},           {0xFF, -1},           {0x00, 0},           {0x01, 1}, {0x03, 3},
        {0x04, std::nullopt}, {0xFC, std::nullopt}, {0x83, std::nullopt}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Stored));
        // No case stores 2, so a level taken from the file and one left alone can be told apart.
        EditAndPost(Live(0), [&] { Live(0)->FieldByName("_sensitivity_auto_level")->SetAsInteger(2); });
        std::vector<Byte> B = BuildUniversalSettingsFile(TUniversalValues{false, 9, 0, 9, 9, 9, 9});
        B[6] = C.Stored;
        WriteFileBytes(Dir / "auto.glb", B);
        if (C.Level) {
            Files->ImportUniversalSettings(Dir / "auto.glb");
            EXPECT_EQ(*C.Level, Live(0)->FieldByName("_sensitivity_auto_level")->GetAsInteger());
        } else {
            EXPECT_THROW(Files->ImportUniversalSettings(Dir / "auto.glb"), EInOutError);
            EXPECT_EQ(2, Live(0)->FieldByName("_sensitivity_auto_level")->GetAsInteger());
        }
    }
}
