/*
 * Checks the ini-backed store from outside: the text forms it writes, how paths turn into sections
 * and keys, how file names resolve, and when files are read or written. Tests about text alone use
 * a store without a file and compare its complete text. Tests about files work in a temporary
 * directory, where a second writer often changes the file while the store still holds an older
 * copy. Several of them rely on the store's destructor to flush, so the closing brace of an inner
 * block is the moment the file gets written.
 */
#include "support/JvAppIniStorage.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/RtlTestSupport.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// The name goes in last because setting it loads the file, and by then the location must already
// be custom for the path to be taken as given. Flush on destroy keeps its default, so letting go
// of the returned store writes pending changes.
std::unique_ptr<TJvAppIniFileStorage> StoreOn(const AnsiString& FileName, bool Synchronized = true) {
    auto S = std::make_unique<TJvAppIniFileStorage>();
    S->SetLocation(flCustom);
    S->SetSynchronizeFlushReload(Synchronized);
    S->SetFileName(FileName);
    return S;
}

// A store without a file.
std::unique_ptr<TJvAppIniFileStorage> MemoryStore() {
    // Without this the destructor would try to flush a store that has no file name.
    auto S = std::make_unique<TJvAppIniFileStorage>();
    S->SetFlushOnDestroy(false);
    S->ReloadStore();
    return S;
}

// Replaces the whole file without going through any store, so the tests also use it to play
// another program changing the file.
void WriteText(const AnsiString& FileName, const AnsiString& Text) {
    SaveFileAtomically(FileName, Text);
}

} // namespace

// The stored hex lists the bytes lowest first: eight of mantissa, then two of exponent and sign.
// For 1.0 the mantissa ends in 80 and FF3F is the exponent word 3FFF. For -2.0 the last bytes 00C0
// are the word C000, the sign bit plus exponent 4000.
TEST(JvAppIniStorage, FloatIsTheTenByteExtendedForm) {
    Byte Bytes[10];
    ExtendedToBytes(1.0L, Bytes);
    // The same bytes as the x86-64 long double in memory.
    long double One = 1.0L;
    // Only ten bytes are compared because the rest of the 16-byte long double is padding with no
    // defined content.
    EXPECT_EQ(0, std::memcmp(Bytes, &One, 10));
    struct Case {
        const char* Text;
        Extended Expected;
    } Cases[] = {
        {"0000000000000080FF3F", 1.0L},  {"000000000000008000C0", -2.0L}, {"00000000000000000000", 0.0L},
        {"000000000000000000000", 0.0L}, // 21 digits: 10 bytes after a leading "0"
        {"000000000000080FF3F", 1.0L},   // 19 digits: read as if it began with "0"
        {"00000000000000C0FF3F", 1.5L},
    };
    auto S = MemoryStore();
    for (const Case& C : Cases) {
        S->WriteString("F\\V", C.Text);
        // The default 9.5 is not among the expected values, so a text that failed to convert
        // cannot pass as a correct read.
        EXPECT_EQ(C.Expected, S->ReadFloat("F\\V", 9.5L)) << C.Text;
    }
    // 18 digits are 9 bytes only: the default.
    S->WriteString("F\\V", "00000000000000800F");
    EXPECT_EQ(9.5L, S->ReadFloat("F\\V", 9.5L));

    // The extremes matter here: 1e-4940 is below the smallest normal extended value and 1e4931 is
    // close to the largest, so a detour through double would turn them into zero and infinity.
    const Extended RoundTrip[] = {1.0L, -0.0L, 3.14159265358979323846L, 1e-4940L, 1e4931L, -123456789.25L};
    for (Extended V : RoundTrip) {
        S->WriteFloat("F\\R", V);
        EXPECT_EQ(V, S->ReadFloat("F\\R", 0)) << S->ReadString("F\\R");
    }
    S->WriteFloat("F\\R", 1.0L);
    EXPECT_EQ("0000000000000080FF3F", S->ReadString("F\\R"));
}

// The first two paths have no section part. The third has one that starts with a dot, which is
// relative to the default section, and none is set yet. All three must throw instead of writing to
// a nameless section.
TEST(JvAppIniStorage, SectionUndefined) {
    auto S = MemoryStore();
    for (const char* Path : {"Bare", "\\Bare", ".Hidden\\X"}) {
        try {
            S->WriteInteger(Path, 1);
            FAIL() << Path;
        } catch (const EJvAppStorageError& E) {
            // The text names ReadValue although the call was a write; both directions report a
            // missing section with the same message.
            EXPECT_EQ("TJvAppIniFileStorage.ReadValue: Section undefined", E.GetMessage()) << Path;
        }
    }
    // With a default section the same kinds of path resolve: a bare key lands in [Main], and a
    // section with a leading dot is joined to the default name, so .Sub becomes Main.Sub.
    S->SetDefaultSection("Main");
    S->WriteInteger("Bare", 1);
    S->WriteInteger(".Sub\\X", 2);
    EXPECT_EQ("[Main]\r\nBare=1\r\n\r\n[Main.Sub]\r\nX=2\r\n\r\n", S->GetStorageText());
}

// Escaping doubles each backslash and turns a CRLF, a lone LF or a lone CR into the same two
// characters, backslash and n. Doubling is what keeps a literal backslash followed by n apart from
// a line break.
TEST(JvAppIniStorage, EscapesRoundTrip) {
    struct Case {
        AnsiString Text, Stored;
    } Cases[] = {
        {"a\\b", "a\\\\b"},        {"\\", "\\\\"},   {"one\r\ntwo", "one\\ntwo"}, {"lf\nonly", "lf\\nonly"},
        {"cr\ronly", "cr\\nonly"}, {"\\n", "\\\\n"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(C.Stored, IniEscapeText(C.Text)) << C.Text;
    EXPECT_EQ("a\\b", IniUnescapeText("a\\b")); // a lone backslash is copied
    // A backslash at the very end has no character after it to form an escape with, so it stays.
    EXPECT_EQ("x\\", IniUnescapeText("x\\"));

    auto S = MemoryStore();
    auto* O = static_cast<TJvAppIniStorageOptions*>(S->GetStorageOptions());
    O->SetReplaceCRLF(true);
    // Lone CR and LF are left out of this list: they share their stored form with CRLF, so they
    // cannot come back as they were.
    for (const AnsiString& T :
         {AnsiString("a\\b"), AnsiString("\\"), AnsiString("one\r\ntwo"), AnsiString("\\n")}) {
        S->WriteString("E\\V", T);
        EXPECT_EQ(T, S->ReadString("E\\V")) << T;
    }
}

// Text with a blank or a quote at its outer ends gets one extra pair of quotes, and unquoting
// takes one pair off. Quotes inside are not doubled: "q" in quotes simply gains a second pair, and
// a single quote character becomes three. Blanks or quotes in the middle change nothing.
TEST(JvAppIniStorage, QuotesKeepBlanks) {
    struct Case {
        AnsiString Text, Quoted;
    } Cases[] = {
        {" lead", "\" lead\""}, {"trail ", "\"trail \""}, {"\"q\"", "\"\"q\"\""}, {"", ""},
        {"in side", "in side"}, {"\"", "\"\"\""},         {"\ttab", "\"\ttab\""}, {"a\"b", "a\"b"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(C.Quoted, IniQuoteText(C.Text)) << C.Text;
        EXPECT_EQ(C.Text, IniUnquoteText(IniQuoteText(C.Text))) << C.Text;
    }
}

TEST(JvAppIniStorage, BlanksSurviveOnlyWithTheOption) {
    // The directory is declared before the stores so that it outlives them; a store's destructor
    // may still write into it.
    TempDir Dir;
    const AnsiString F = Dir / "b.ini";
    {
        auto S = StoreOn(F);
        static_cast<TJvAppIniStorageOptions*>(S->GetStorageOptions())->SetPreserveLeadingTrailingBlanks(true);
        S->WriteString("A\\V", " x ");
    }
    {
        // The option belongs to the store and is not kept in the file, so each new store has to
        // switch it on again.
        auto S = StoreOn(F);
        static_cast<TJvAppIniStorageOptions*>(S->GetStorageOptions())->SetPreserveLeadingTrailingBlanks(true);
        EXPECT_EQ(" x ", S->ReadString("A\\V"));
        S->WriteString("A\\W", " y");
    }
    // This store lacks the option and therefore shows the raw stored text, quotes included.
    auto S = StoreOn(F);
    EXPECT_EQ("\" x \"", S->ReadString("A\\V"));
}

// The extension .ini is added only when the last part of the path has no dot. "Dot." already has
// one and stays, while the dot in "dir.d\plain" belongs to the directory and does not count. An
// extension that is present keeps its case.
TEST(JvAppIniStorage, FileNameRules) {
    auto S = std::make_unique<TJvAppIniFileStorage>();
    S->SetFlushOnDestroy(false);
    struct Case {
        AnsiString Set, Stored;
    } Cases[] = {
        {"Settings", "Settings.ini"},         {"Settings.cfg", "Settings.cfg"}, {"Dot.", "Dot."},
        {"dir.d\\plain", "dir.d\\plain.ini"}, {"Keldro.INI", "Keldro.INI"},
    };
    for (const Case& C : Cases) {
        S->SetFileName(C.Set);
        EXPECT_EQ(C.Stored, S->GetFileName()) << C.Set;
    }
    // The location is left at its default here, unlike in StoreOn, and the resolved file then lies
    // beside the program whatever directory the name carries.
    const AnsiString Beside = ExtractFilePath(ParamStr(0)) + "Keldro.ini";
    S->SetFileName("..\\Keldro.ini");
    EXPECT_EQ(Beside, S->GetResolvedFileName());
    // ExtractFilePath already ends in a separator, so this path contains two in a row and must
    // still resolve to the same file.
    S->SetFileName(ExtractFilePath(ParamStr(0)) + "\\Keldro.ini");
    EXPECT_EQ(Beside, S->GetResolvedFileName());
}

TEST(JvAppIniStorage, SameFileNameDoesNoIO) {
    TempDir Dir;
    const AnsiString F = Dir / "same.ini";
    WriteText(F, "[A]\r\nX=1\r\n");
    auto S = StoreOn(F);
    EXPECT_EQ(1, S->ReadInteger("A\\X", 0));
    // This leaves a change pending, so a flush caused by setting the name again would show up in
    // the file.
    S->WriteInteger("A\\Y", 2);
    WriteText(F, "[A]\r\nX=3\r\n");
    S->SetFileName(F);
    // Neither written nor read again.
    EXPECT_EQ("[A]\r\nX=3\r\n", LoadFileText(F));
    EXPECT_EQ(1, S->ReadInteger("A\\X", 0));
}

// A flush writes the parsed content, not the original lines. Text before the first section and
// comments disappear, blanks around keys and values are trimmed, and every section is followed by
// an empty line.
TEST(JvAppIniStorage, FlushNormalisesTheFile) {
    TempDir Dir;
    const AnsiString F = Dir / "n.ini";
    WriteText(F, "stray\r\n; comment\r\n[A]\r\n  K  =  v  \r\n\r\n[B]\r\nL=1\r\n");
    auto S = StoreOn(F);
    S->WriteInteger("B\\M", 2);
    S->Flush();
    EXPECT_EQ("[A]\r\nK=v\r\n\r\n[B]\r\nL=1\r\nM=2\r\n\r\n", LoadFileText(F));
}

// A subtree is the named section plus those that continue it after a backslash. A\BC merely begins
// with the same letters, and [a\b] differs in case, so both stay. An empty path stands for the
// whole store.
TEST(JvAppIniStorage, DeleteSubTreeKeepsSiblingsWithTheSamePrefix) {
    auto S = MemoryStore();
    S->SetStorageText("[A\\B]\nX=1\n[A\\B\\C]\nY=2\n[A\\BC]\nZ=3\n[a\\b]\nW=4\n");
    S->DeleteSubTree("A\\B");
    EXPECT_EQ("[A\\BC]\r\nZ=3\r\n\r\n[a\\b]\r\nW=4\r\n\r\n", S->GetStorageText());
    S->DeleteSubTree("");
    EXPECT_EQ("", S->GetStorageText());
}

// A\B is a key in section A, so just that line goes. A\D matches no key but is a section, which is
// removed whole.
TEST(JvAppIniStorage, DeleteValueTakesAKeyOrASection) {
    auto S = MemoryStore();
    S->SetStorageText("[A]\nB=1\nC=2\n[A\\D]\nX=1\n");
    S->DeleteValue("A\\B");
    S->DeleteValue("A\\D");
    EXPECT_EQ("[A]\r\nC=2\r\n\r\n", S->GetStorageText());
}

TEST(JvAppIniStorage, ReadOnlyFileIsNeitherFlushedNorReported) {
    TempDir Dir;
    const AnsiString F = Dir / "ro.ini";
    WriteText(F, "[A]\r\nX=1\r\n");
    ::chmod(PathToOS(F).c_str(), 0444);
    // Declared ahead of the store because the handler refers to it and the destructor's flush
    // could still call that handler.
    int Errors = 0;
    {
        auto S = StoreOn(F);
        S->SetOnError([&](TObject*, const AnsiString&) { ++Errors; });
        EXPECT_TRUE(S->GetReadOnly());
        // The store drops the write quietly, so the value in memory stays 1 as well.
        S->WriteInteger("A\\X", 2);
        EXPECT_EQ(1, S->ReadInteger("A\\X", 0));
        // Going to the ini object directly gets past the store's own check, which gives Flush and
        // the destructor a real change that they must hold back.
        S->GetIniFile()->WriteString("A", "X", "5"); // a change behind the store's back
        S->Flush();
    }
    EXPECT_EQ("[A]\r\nX=1\r\n", LoadFileText(F));
    EXPECT_EQ(0, Errors);
}

TEST(JvAppIniStorage, FailedWriteGoesToOnError) {
    TempDir Dir;
    // A file where the directory should be.
    WriteText(Dir / "blocker", "x");
    // Outlives the store, whose destructor flushes once more and may report the failure again
    // through the handler.
    AnsiString Seen;
    auto S = StoreOn(Dir / "blocker\\sub\\s.ini");
    S->SetOnError([&](TObject*, const AnsiString& M) { Seen = M; });
    S->WriteInteger("A\\X", 1);
    // The blocked directory cannot be created. The failure must arrive as a message in the handler
    // and not as an exception, and the value must survive in memory.
    S->Flush();
    EXPECT_FALSE(Seen.empty());
    EXPECT_EQ(1, S->ReadInteger("A\\X", 0));
}

// Nothing exists below the temporary directory at first; the flush at the end of the block has to
// create x and x\y before the file.
TEST(JvAppIniStorage, FlushCreatesMissingDirectories) {
    TempDir Dir;
    const AnsiString F = Dir / "x\\y\\s.ini";
    {
        auto S = StoreOn(F);
        S->WriteInteger("A\\X", 1);
    }
    EXPECT_EQ("[A]\r\nX=1\r\n\r\n", LoadFileText(F));
}

// The program's own sequence: the pattern editor writes its sizes with its
// own ini object and then points the store at the file again (flush, read);
// grid layouts are written after that; at the end the main window frees the
// store and writes its values and layouts.
TEST(JvAppIniStorage, OtherWritersValuesSurviveFileNameChangesAndDestruction) {
    TempDir Dir;
    const AnsiString F = Dir / "Keldro.ini";
    WriteText(F, "[frmMain]\r\nWidth=800\r\n");
    auto S = StoreOn(F);
    S->SetFileName(Dir / "\\Keldro.ini"); // another spelling of the same file
    {
        // A second ini object writes to the file while the store still holds its older copy, which
        // knows nothing of frmPattern.
        TIniFile Ini(F);
        Ini.WriteInteger("frmPattern", "Width", 640);
        Ini.WriteInteger("frmPattern", "Height", 480);
    }
    S->SetFileName(F);
    {
        TIniFile Ini(F);
        Ini.WriteString("gridPatterns", "Layout", "after");
    }
    // The store is destroyed with an update still open. gridPatterns was added after its last
    // read, so writing the store's copy over the whole file would lose that section.
    S->BeginUpdate();
    S.reset();
    TIniFile Ini(F);
    EXPECT_EQ(640, Ini.ReadInteger("frmPattern", "Width", 0));
    EXPECT_EQ(480, Ini.ReadInteger("frmPattern", "Height", 0));
    EXPECT_EQ("after", Ini.ReadString("gridPatterns", "Layout", ""));
    EXPECT_EQ(800, Ini.ReadInteger("frmMain", "Width", 0));
}

// A flush applies the store's own changes to the file as it is now. Keep was not touched by the
// store, so the other writer's 4 wins over the 1 read earlier. Mine is added, Gone and Old are
// removed, and the foreign section Other stays.
TEST(JvAppIniStorage, FlushMergesTheStoresChangesIntoTheFile) {
    TempDir Dir;
    const AnsiString F = Dir / "m.ini";
    WriteText(F, "[A]\r\nKeep=1\r\nGone=1\r\n[Old]\r\nX=1\r\n");
    auto S = StoreOn(F);
    S->WriteInteger("A\\Mine", 2);
    S->DeleteValue("A\\Gone");
    S->DeleteSubTree("Old");
    {
        TIniFile Ini(F);
        Ini.WriteInteger("Other", "V", 3);
        Ini.WriteInteger("A", "Keep", 4);
    }
    S->Flush();
    EXPECT_EQ("[A]\r\nKeep=4\r\nMine=2\r\n\r\n[Other]\r\nV=3\r\n\r\n", LoadFileText(F));
    // What the flush wrote is also what the store holds now.
    EXPECT_EQ(3, S->ReadInteger("Other\\V", 0));
}

TEST(JvAppIniStorage, BeginUpdateStopsReloading) {
    TempDir Dir;
    const AnsiString F = Dir / "u.ini";
    WriteText(F, "[A]\r\nX=1\r\n");
    auto S = StoreOn(F);
    // With automatic reloading each read follows the file: 1, then 2 after the rewrite.
    // BeginUpdate freezes that, so the later 3 is not seen.
    S->SetAutoReload(true);
    EXPECT_EQ(1, S->ReadInteger("A\\X", 0));
    WriteText(F, "[A]\r\nX=2\r\n");
    EXPECT_EQ(2, S->ReadInteger("A\\X", 0));
    S->BeginUpdate();
    WriteText(F, "[A]\r\nX=3\r\n");
    EXPECT_EQ(2, S->ReadInteger("A\\X", 0));
    S->SetFileName(Dir / "other.ini"); // neither flushed nor read while updating
    EXPECT_EQ(2, S->ReadInteger("A\\X", 0));
}

TEST(JvAppIniStorage, AutoFlushWritesEveryChange) {
    TempDir Dir;
    const AnsiString F = Dir / "a.ini";
    auto S = StoreOn(F, false);
    S->SetAutoFlush(true);
    // No Flush call follows: the file must be complete, and here even created, by the time the
    // write returns.
    S->WriteString("A\\X", "1");
    EXPECT_EQ("[A]\r\nX=1\r\n\r\n", LoadFileText(F));
}

// A section holding Count is treated as a stored list. By default the queries do not regard it as
// a folder; passing false as the last argument turns that distinction off.
TEST(JvAppIniStorage, FolderQueries) {
    auto S = MemoryStore();
    S->SetStorageText("[Tools]\nA=1\n[Tools\\MRU]\nCount=2\nItem0=a\nItem1=b\n[Tools\\Grid]\nW=1\n"
                      "[Tools\\Grid\\Cols]\nX=1\n[Other]\nZ=1\n");
    EXPECT_TRUE(S->IsFolder("Tools"));
    EXPECT_FALSE(S->IsFolder("Tools\\MRU"));
    EXPECT_TRUE(S->IsFolder("Tools\\MRU", false));
    EXPECT_FALSE(S->IsFolder("Nope"));
    S->SetStorageText(S->GetStorageText() + "[Only\\Below]\nX=1\n");
    // There is no [Only] section; the folder exists purely because a section lies below it.
    EXPECT_TRUE(S->IsFolder("Only"));

    auto L = NewList();
    // Just the direct children are listed, so Grid appears and Grid\Cols does not.
    S->ListSubFolders("Tools", L.get());
    EXPECT_EQ((std::vector<std::string>{"Grid"}), Items(L.get()));
    L->Clear();
    S->ListSubFolders("Tools", L.get(), false);
    EXPECT_EQ((std::vector<std::string>{"MRU", "Grid"}), Items(L.get()));
    L->Clear();
    S->ListSubFolders("", L.get());
    EXPECT_EQ((std::vector<std::string>{"Tools", "Other", "Only"}), Items(L.get()));
    // The list is not cleared before this call, yet the three names from the previous query are
    // gone afterwards, so ListValueNames empties it first. The list section itself is reported as
    // one entry whose name is empty.
    S->ListValueNames("Tools\\MRU", L.get());
    EXPECT_EQ((std::vector<std::string>{""}), Items(L.get()));
    S->ListValueNames("Tools\\MRU", L.get(), false);
    EXPECT_EQ((std::vector<std::string>{"Count", "Item0", "Item1"}), Items(L.get()));
    EXPECT_TRUE(S->PathExistsInStore("\\Tools\\Grid"));
    // A path has to match complete names; the beginning of Grid is not enough.
    EXPECT_FALSE(S->PathExistsInStore("Tools\\Gri"));
}

// Python's configparser (raw, not strict) reads what the store writes with
// the same sections, keys and values.
TEST(JvAppIniStorage, ConfigParserReadsTheFile) {
    TempDir Dir;
    const AnsiString F = Dir / "py.ini";
    AnsiString Expected;
    {
        auto S = StoreOn(F);
        auto* O = static_cast<TJvAppIniStorageOptions*>(S->GetStorageOptions());
        O->SetReplaceCRLF(true);
        O->SetPreserveLeadingTrailingBlanks(true);
        S->WriteInteger("frmMain\\Grid\\Width", -5);
        S->WriteFloat("frmMain\\Grid\\Zoom", 1.0L);
        S->WriteBoolean("Switches\\Sound", false);
        S->WriteString("Switches\\Text", "two\r\nlines \\ and = sign");
        S->WriteString("Switches\\Blank", " padded ");
        S->WriteString("Switches\\Empty", "");
        auto L = NewList();
        L->Add("first");
        L->Add("second");
        S->WriteStringList("Tools\\MRU", L.get());
        // Expected is built from the raw stored values, still escaped and quoted, because the
        // Python parser knows neither convention. It must happen inside the block, while the store
        // is alive; the file is written when the block ends.
        for (const TIniSection& Sec : S->GetIniFile()->GetIni().GetSections())
            for (const TIniLine& Line : Sec.Lines)
                Expected += Sec.Name + "|" + Line.Key + "|" + Line.Value + "\n";
    }
    const std::string Script = Dir.OS() + "/read.py";
    // Setting optionxform to str keeps the case of keys, which configparser would otherwise lower.
    // With = as the sole delimiter, a colon in a key is not taken for one, and latin-1 maps each
    // byte to one character.
    const AnsiString Py =
        "import configparser, sys\n"
        "c = configparser.RawConfigParser(strict=False, delimiters=('=',), comment_prefixes=(';',),\n"
        "                                 interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='latin-1')\n"
        "for s in c.sections():\n"
        "    for k, v in c.items(s):\n"
        "        sys.stdout.write(s + '|' + k + '|' + v + '\\n')\n";
    WriteText(PathFromOS(Script), Py);
    const std::string Command = "/usr/bin/python3 '" + Script + "' '" + PathToOS(F) + "'";
    FILE* P = ::popen(Command.c_str(), "r");
    ASSERT_NE(nullptr, P);
    AnsiString Output;
    char Buffer[4096];
    size_t N;
    // The pipe is read to its end before pclose, which waits for the script and returns a nonzero
    // status if it failed.
    while ((N = std::fread(Buffer, 1, sizeof(Buffer), P)) > 0)
        Output.append(Buffer, N);
    ASSERT_EQ(0, ::pclose(P));
    EXPECT_EQ(Expected, Output);
    // Checks one known line as well, so two empty texts could not pass as equal.
    EXPECT_NE(AnsiString::npos, Output.find("frmMain\\Grid|Zoom|0000000000000080FF3F\n"));
}

// Found by the fuzz target: binary reads hand a stored text that is no hex
// to the caller as a conversion error; every other form reads a default.
TEST(JvAppIniStorage, FuzzFixtureBinaryNotHex) {
    const AnsiString F = PathFromOS(std::string(KELDRO_FIXTURES) + "/ini/settings-binary-not-hex.ini");
    auto S = StoreOn(F, false);
    // Keeps the destructor from rewriting the fixture file.
    S->SetFlushOnDestroy(false);
    S->GetStorageOptions()->SetDefaultIfReadConvertError(true);
    Byte Buffer[4];
    // The option for conversion errors is on, and the binary read throws all the same.
    EXPECT_THROW(S->ReadBinary("A\\k", Buffer, sizeof(Buffer)), EConvertError);
    EXPECT_EQ(7, S->ReadInteger("A\\k", 7));
    EXPECT_EQ(2.5L, S->ReadFloat("A\\k", 2.5L));
    EXPECT_EQ("v", S->ReadString("A\\k", ""));
    EXPECT_TRUE(S->ReadBoolean("A\\k", true));
}

// The store as the main window's form stream carries it: the name, the
// options and the switches come back; loading reads the file once, at its end.
TEST(JvAppIniStorage, StreamsLikeTheMainWindowsStore) {
    TempDir Dir;
    const AnsiString F = Dir / "Keldro.ini";
    WriteText(F, "[A]\r\nX=5\r\n");
    TMemoryStream Stream;
    {
        TJvAppIniFileStorage S;
        S.SetName("storageMain");
        S.SetFlushOnDestroy(false);
        S.SetLocation(flCustom);
        S.SetFileName(F);
        S.SetSynchronizeFlushReload(true);
        S.GetStorageOptions()->SetBooleanStringTrueValues("TRUE, YES, Y");
        static_cast<TJvAppIniStorageOptions*>(S.GetStorageOptions())->SetReplaceCRLF(true);
        WriteComponentToStream(&Stream, &S);
    }
    // Writing left the position at the end of the stream; reading has to start from the beginning.
    Stream.SetPosition(0);
    TJvAppIniFileStorage Back;
    Back.SetFlushOnDestroy(false);
    ReadComponentFromStream(&Stream, &Back);
    EXPECT_EQ("storageMain", Back.GetName());
    EXPECT_EQ(flCustom, Back.GetLocation());
    EXPECT_EQ(F, Back.GetFileName());
    EXPECT_TRUE(Back.GetSynchronizeFlushReload());
    EXPECT_TRUE(static_cast<TJvAppIniStorageOptions*>(Back.GetStorageOptions())->GetReplaceCRLF());
    EXPECT_TRUE(Back.GetFileWasLoaded());
    // Asks the ini object and not the store, so the answer comes from what loading has already
    // read.
    EXPECT_EQ(5, Back.GetIniFile()->ReadInteger("A", "X", 0));
}
