/*
 * Checks the settings-file code at three levels: TIniText parses and writes the text, TMemIniFile
 * keeps it in memory until UpdateFile, and TIniFile puts a write into the file at once while
 * leaving the other lines as they are. Names are matched without regard to case, and where a name
 * is repeated the first match counts. The later tests cover files that cannot be read or written:
 * reads then give the caller's default, and failed writes throw and leave what was there. File
 * tests work inside a temporary directory of their own.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include "RtlTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Parses the text into a fresh object and writes it out again, which yields the standard layout.
// Running it on its own output must change nothing, and several tests use that as their check.
AnsiString Normalised(const AnsiString& Text) {
    TIniText Ini;
    Ini.SetText(Text);
    return Ini.GetText();
}

} // namespace

TEST(IniText, ParsesAndWritesTheNormalisedLayout) {
    struct Case {
        const char* Name;
        AnsiString Input;
        AnsiString Expected;
    };
    // The standard layout drops comments, empty lines and anything before the first section, trims
    // both ends of names and values, and closes a section with an empty line. Only the first "="
    // splits a line, so "a = b = c" has the value "b = c". Sections that differ only in case stay
    // separate. Trimming also removes control characters at the ends, but not 0x7F. The NUL case
    // passes explicit lengths because a plain literal would end at the zero byte.
    const std::vector<Case> Cases = {
        {"plain", "[A]\r\nk=v\r\n", "[A]\r\nk=v\r\n\r\n"},
        {"LF ends", "[A]\nk=v\n[B]\nx=1", "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n\r\n"},
        {"CR ends", "[A]\rk=v\r\rx=y", "[A]\r\nk=v\r\nx=y\r\n\r\n"},
        {"blanks around", "  [ Sec ] \r\n\t key \t=  some value \r\n", "[Sec]\r\nkey=some value\r\n\r\n"},
        {"comments and empty lines", "[A]\r\n; note\r\n\r\n  ;indented\r\nk=v\r\n\r\n\r\n",
         "[A]\r\nk=v\r\n\r\n"},
        {"before the first section", "k=v\r\njunk\r\n[A]\r\n", "[A]\r\n\r\n"},
        {"line without =", "[A]\r\n  just text  \r\n", "[A]\r\njust text\r\n\r\n"},
        {"empty key", "[A]\r\n=\r\nk=\r\n", "[A]\r\n=\r\nk=\r\n\r\n"},
        {"second =", "[A]\r\na = b = c\r\n", "[A]\r\na=b = c\r\n\r\n"},
        {"repeated section", "[A]\r\nx=1\r\n[a]\r\nx=2\r\n", "[A]\r\nx=1\r\n\r\n[a]\r\nx=2\r\n\r\n"},
        {"empty name", "[]\r\nx=1", "[]\r\nx=1\r\n\r\n"},
        {"lone bracket", "[A]\r\n[\r\n]\r\n", "[A]\r\n[\r\n]\r\n\r\n"},
        {"nothing", "", ""},
        {"byte-order mark", "\xEF\xBB\xBF[A]\r\nk=v\r\n", "[A]\r\nk=v\r\n\r\n"},
        {"repeated byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\nk=v\r\n", "[A]\r\nk=v\r\n\r\n"},
        {"control characters", "\x01[A]\x02\r\n\x7Fk=v\x1F\r\n", "[A]\r\n\x7Fk=v\r\n\r\n"},
        {"NUL inside", AnsiString("[A]\r\nk=a\0b\r\n", 12), AnsiString("[A]\r\nk=a\0b\r\n\r\n", 14)},
        {"list example", "[Tools\\MRU]\r\nCount=2\r\nItem0=first\r\nItem1=second\r\n",
         "[Tools\\MRU]\r\nCount=2\r\nItem0=first\r\nItem1=second\r\n\r\n"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Normalised(C.Input), C.Expected);
        EXPECT_EQ(Normalised(C.Expected), C.Expected); // the written layout reads back unchanged
    }
}

TEST(IniText, LookupsIgnoreCaseAndFindTheFirst) {
    TIniText Ini;
    // The input has a repeated key, a line without "=", an empty key and two sections whose names
    // differ only in case, so the lookups below must choose between candidates.
    Ini.SetText("[Main]\r\nWidth=10\r\nwidth=20\r\ntext\r\n=empty key\r\n[MAIN]\r\nHeight=5\r\n");
    AnsiString V;
    ASSERT_TRUE(Ini.FindValue("main", "WIDTH", V));
    EXPECT_EQ(V, "10");
    EXPECT_FALSE(Ini.FindValue("Main", "Height", V)); // only the first section is looked in
    ASSERT_TRUE(Ini.FindValue("Main", "", V));
    EXPECT_EQ(V, "empty key");
    EXPECT_FALSE(Ini.FindValue("Main", "text", V)); // a line without "=" has no key
    EXPECT_FALSE(Ini.FindValue("Other", "Width", V));
    // The last two entries are both empty, one from the line without "=" and one from the empty
    // key. The key list alone cannot tell them apart, while SectionLines can.
    EXPECT_EQ(Ini.SectionKeys("MAIN"), (std::vector<AnsiString>{"Width", "width", "", ""}));
    EXPECT_EQ(Ini.SectionLines("Main"),
              (std::vector<AnsiString>{"Width=10", "width=20", "text", "=empty key"}));
    EXPECT_EQ(Ini.SectionNames(), (std::vector<AnsiString>{"Main", "MAIN"}));

    Ini.WriteValue("MAIN", "WIDTH", "30"); // in place, in the first section
    Ini.WriteValue("main", "Depth", "7");  // appended to the section
    Ini.WriteValue("New", "k", "v");       // a new section at the end
    // The replaced line takes the spelling of the latest write, WIDTH, and the second entry,
    // width=20, is untouched.
    EXPECT_EQ(Ini.GetText(), "[Main]\r\nWIDTH=30\r\nwidth=20\r\ntext\r\n=empty key\r\nDepth=7\r\n\r\n"
                             "[MAIN]\r\nHeight=5\r\n\r\n[New]\r\nk=v\r\n\r\n");
    // This removes WIDTH=30 and leaves width=20, which then goes with its section. The section
    // [MAIN] survives because erasing stops at the first match.
    EXPECT_TRUE(Ini.DeleteKey("main", "width")); // the first match
    EXPECT_TRUE(Ini.EraseSection("main"));       // the first section of that name
    EXPECT_EQ(Ini.GetText(), "[MAIN]\r\nHeight=5\r\n\r\n[New]\r\nk=v\r\n\r\n");
    EXPECT_FALSE(Ini.EraseSection("gone"));
    EXPECT_FALSE(Ini.DeleteKey("New", "gone"));
}

TEST(IniText, SurvivesBadInput) {
    // The fixed seed gives the same sequence in every run, so a failure can be repeated.
    std::mt19937 Gen(12345);
    for (int Round = 0; Round < 200; ++Round) {
        AnsiString Junk(Gen() % 2000, '\0');
        // About one byte in four is drawn from the characters that matter to the parser, so
        // brackets, equals signs and line ends turn up far more often than in plain random bytes.
        for (char& C : Junk)
            C = static_cast<char>(Gen() % 4 == 0 ? "[]=;\r\n"[Gen() % 6] : Gen());
        TIniText Ini;
        Ini.SetText(Junk);
        // Whatever was read writes out and reads back the same.
        AnsiString Text = Ini.GetText();
        EXPECT_EQ(Normalised(Text), Text);
    }
    // One value of 1 MiB must come back at its full length.
    AnsiString Huge = "[A]\r\nk=" + AnsiString(1 << 20, 'x');
    TIniText Ini;
    Ini.SetText(Huge);
    AnsiString V;
    ASSERT_TRUE(Ini.FindValue("A", "k", V));
    EXPECT_EQ(V.size(), size_t(1) << 20);
}

TEST(IniText, FixturesReadAndWriteBack) {
    const std::vector<std::string> Names = {"binary-junk.ini", "no-newline.ini", "only-brackets.ini",
                                            "repeated-bom.ini"};
    for (const std::string& Name : Names) {
        SCOPED_TRACE(Name);
        AnsiString Path = PathFromOS(std::string(KELDRO_FIXTURES) + "/ini/" + Name);
        // A missing file reads as empty and would pass the comparison below without testing
        // anything, so its presence is checked first.
        ASSERT_TRUE(FileExists(Path));
        TMemIniFile Ini(Path);
        TIniText Check;
        Check.SetText(Ini.GetIni().GetText());
        EXPECT_EQ(Check.GetText(), Ini.GetIni().GetText());
    }
}

// Marks repeated in front (a fuzzer's find) read alike whether or not the
// layout is kept, and what is written reads back the same.
TEST(IniText, RepeatedByteOrderMarksReadTheSameInBothModes) {
    // Binary mode and the stream-buffer iterators take the bytes as they are, with no whitespace
    // skipped.
    std::ifstream In(std::string(KELDRO_FIXTURES) + "/ini/repeated-bom.ini", std::ios::binary);
    const std::string Marks((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // Six bytes are two marks of three bytes each. The section count below relies on this size to
    // tell the bare marks from the input with a section added.
    ASSERT_EQ(Marks.size(), 6u);
    for (const AnsiString& Input : {AnsiString(Marks), AnsiString(Marks) + "[A]\r\nk=v\r\n"}) {
        for (bool KeepLayout : {false, true}) {
            SCOPED_TRACE(KeepLayout);
            TIniText Ini(KeepLayout);
            Ini.SetText(Input);
            EXPECT_EQ(Ini.SectionNames().size(), Input.size() > 6 ? 1u : 0u);
            // The second parse must use the same mode as the first, or the comparison would mix
            // the two layouts.
            TIniText Again(KeepLayout);
            Again.SetText(Ini.GetText());
            EXPECT_EQ(Again.GetText(), Ini.GetText());
        }
    }
}

TEST(MemIniFile, RoundTripWithCrLf) {
    TempDir Dir;
    AnsiString Name = Dir / "Keldro.ini";
    // The input has LF line ends, a comment and blanks around "=", none of which survive the
    // rewrite by UpdateFile.
    SaveFileAtomically(Name, "; settings\n[frmMain]\nClientHeight = 600\n\n[Other]\nkeep=this\n");
    {
        TMemIniFile Ini(Name);
        EXPECT_EQ(Ini.GetFileName(), Name);
        EXPECT_EQ(Ini.ReadInteger("FRMMAIN", "clientheight", 0), 600);
        Ini.WriteInteger("frmMain", "ClientWidth", 800);
        Ini.WriteBool("frmMain", "sound", true);
        Ini.WriteString("New", "k", "v");
        // The writes above exist only in memory so far, so the file still holds its original
        // bytes.
        EXPECT_EQ(LoadFileText(Name), "; settings\n[frmMain]\nClientHeight = 600\n\n[Other]\nkeep=this\n");
        Ini.UpdateFile();
    }
    EXPECT_EQ(LoadFileText(Name), "[frmMain]\r\nClientHeight=600\r\nClientWidth=800\r\nsound=1\r\n\r\n"
                                  "[Other]\r\nkeep=this\r\n\r\n[New]\r\nk=v\r\n\r\n");
    TMemIniFile Again(Name);
    EXPECT_EQ(Again.ReadString("other", "KEEP", "x"), "this");
    EXPECT_TRUE(Again.ReadBool("frmMain", "sound", false));
}

TEST(MemIniFile, ListsAndErases) {
    TMemIniFile Ini(""); // no file at all: empty
    Ini.WriteString("A", "one", "1");
    Ini.WriteString("A", "two", "2");
    Ini.WriteString("B", "x", "y");
    auto L = NewList();
    Ini.ReadSections(L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"A", "B"}));
    // This entry must vanish in the next call, which shows that the read replaces the list and
    // does not append to it.
    L->Add("stale");
    Ini.ReadSection("a", L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"one", "two"}));
    Ini.ReadSectionValues("A", L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"one=1", "two=2"}));
    // An unknown section also empties the list, so a caller does not go on with entries from an
    // earlier read.
    Ini.ReadSection("none", L.get());
    EXPECT_EQ(L->GetCount(), 0);
    EXPECT_TRUE(Ini.SectionExists("b"));
    EXPECT_FALSE(Ini.SectionExists("c"));
    EXPECT_TRUE(Ini.ValueExists("a", "TWO"));
    EXPECT_FALSE(Ini.ValueExists("a", "three"));
    Ini.DeleteKey("A", "ONE");
    Ini.EraseSection("b");
    Ini.GetStrings(L.get());
    // The empty last entry is the blank line that closes a section in the written layout.
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"[A]", "two=2", ""}));

    L->Clear();
    L->Add("ignored before a section");
    L->Add("[S]");
    L->Add(" k = v ");
    L->Add("; gone");
    // Replaces the whole content and parses the lines by the same rules as a file. The line before
    // the section and the comment are dropped, " k = v " is trimmed, and the old section A is
    // gone.
    Ini.SetStrings(L.get());
    EXPECT_EQ(Ini.ReadString("s", "K", ""), "v");
    EXPECT_FALSE(Ini.SectionExists("A"));
    Ini.Clear();
    Ini.ReadSections(L.get());
    EXPECT_EQ(L->GetCount(), 0);
}

TEST(MemIniFile, RenameWithAndWithoutReload) {
    TempDir Dir;
    SaveFileAtomically(Dir / "a.ini", "[S]\r\nfrom=a\r\n");
    SaveFileAtomically(Dir / "b.ini", "[S]\r\nfrom=b\r\n");
    TMemIniFile Ini(Dir / "a.ini");
    // Without a reload only the target name changes. The values still come from a.ini, and the
    // next UpdateFile puts them over b.ini.
    Ini.Rename(Dir / "b.ini", false);
    EXPECT_EQ(Ini.ReadString("S", "from", ""), "a");
    Ini.UpdateFile(); // written to the new name
    EXPECT_EQ(LoadFileText(Dir / "b.ini"), "[S]\r\nfrom=a\r\n\r\n");
    // The file gets a value different from the one in memory, so the reload below can be told from
    // merely keeping the old content.
    SaveFileAtomically(Dir / "b.ini", "[S]\r\nfrom=b\r\n");
    Ini.Rename(Dir / "b.ini", true);
    EXPECT_EQ(Ini.ReadString("S", "from", ""), "b");
    Ini.Rename(Dir / "none.ini", true); // a missing file reads as empty
    EXPECT_FALSE(Ini.SectionExists("S"));
    // Joining an empty name to the directory gives no file to write, so the update must throw.
    EXPECT_THROW(TMemIniFile(Dir / "").UpdateFile(), EStreamError);
}

TEST(MemIniFile, LayoutStoreSections) {
    // Objects are filed under "path: Class" with an empty first entry.
    TempDir Dir;
    AnsiString Name = Dir / "Keldro.ini";
    SaveFileAtomically(Name, "[frmMain]\r\nsound=0\r\n\r\n");
    {
        TMemIniFile Ini(Name);
        const AnsiString View = "frmMain.ViewPreferences: TcxGridDBTableView";
        // An empty key with an empty value is stored as a line holding just "=". It has to survive
        // the round trip, because the read at the end expects it as the first entry.
        Ini.WriteString(View, "", "");
        Ini.WriteString(View, "Footer", "False");
        Ini.WriteString("frmMain.ViewPreferences/ViewPreferencesdate: TcxGridDBColumn", "", "");
        Ini.WriteString(View, "footer", "True"); // replaced in place
        Ini.UpdateFile();
    }
    // The section keeps one footer line, at its old place but with the new spelling and value. The
    // blanks, dots, slash and colon in the section names are stored unchanged.
    EXPECT_EQ(LoadFileText(Name),
              "[frmMain]\r\nsound=0\r\n\r\n"
              "[frmMain.ViewPreferences: TcxGridDBTableView]\r\n=\r\nfooter=True\r\n\r\n"
              "[frmMain.ViewPreferences/ViewPreferencesdate: TcxGridDBColumn]\r\n=\r\n\r\n");
    TMemIniFile Back(Name);
    auto L = NewList();
    Back.ReadSection("FRMMAIN.VIEWPREFERENCES: TCXGRIDDBTABLEVIEW", L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"", "footer"}));
}

TEST(CustomIniFile, TypedValues) {
    TMemIniFile Ini("");
    struct IntCase {
        AnsiString Text;
        Integer Expected;
    };
    // The default is -1, so a result of -1 marks text that was not accepted. Hexadecimal is taken
    // with either "$" or "0x". A number too large for the type, such as 99999999999, gives the
    // default and is not cut down, and so does "12abc" with its trailing letters.
    const std::vector<IntCase> Ints = {
        {"42", 42}, {"-7", -7},  {"$1F", 31},   {"0x1F", 31},        {"0X10", 16},
        {"", -1},   {"abc", -1}, {"12abc", -1}, {"99999999999", -1}, {" 5", 5},
    };
    for (const IntCase& C : Ints) {
        SCOPED_TRACE(C.Text);
        Ini.WriteString("T", "i", C.Text);
        EXPECT_EQ(Ini.ReadInteger("T", "i", -1), C.Expected);
    }
    EXPECT_EQ(Ini.ReadInteger("T", "missing", 600), 600);
    Ini.WriteInteger("T", "i", -123);
    EXPECT_EQ(Ini.ReadString("T", "i", ""), "-123");

    struct BoolCase {
        AnsiString Text;
        bool Default;
        bool Expected;
    };
    // Text is read as a number and any nonzero value counts as true, so "2" and "-1" are true.
    // Other text gives the default, which is why "yes" appears with both defaults and even "True"
    // reads as false when the default is false.
    const std::vector<BoolCase> Bools = {
        {"1", false, true},  {"0", true, false},    {"2", false, true},     {"-1", false, true},
        {"yes", true, true}, {"yes", false, false}, {"True", false, false}, {"", true, true},
    };
    for (const BoolCase& C : Bools) {
        SCOPED_TRACE(C.Text);
        Ini.WriteString("T", "b", C.Text);
        EXPECT_EQ(Ini.ReadBool("T", "b", C.Default), C.Expected);
    }
    Ini.WriteBool("T", "b", true);
    EXPECT_EQ(Ini.ReadString("T", "b", ""), "1");
    Ini.WriteBool("T", "b", false);
    EXPECT_EQ(Ini.ReadString("T", "b", ""), "0");
    EXPECT_TRUE(Ini.ReadBool("T", "missing", true));

    Ini.WriteFloat("T", "f", 2.5);
    EXPECT_DOUBLE_EQ(Ini.ReadFloat("T", "f", 0), 2.5);
    Ini.WriteString("T", "f", "not a number");
    EXPECT_DOUBLE_EQ(Ini.ReadFloat("T", "f", 9.5), 9.5);

    // A date and time is a count of days with the time of day as the fraction: 13:45:30 is 49530
    // of 86400 seconds, about 0.573. The tolerance of 1.0 / 86400 below is therefore one second,
    // which leaves room for a text form without fractions of a second.
    const TDateTime When = EncodeDate(2008, 6, 15) + EncodeTime(13, 45, 30, 0);
    Ini.WriteDateTime("T", "dt", When);
    EXPECT_NEAR(Ini.ReadDateTime("T", "dt", 0), When, 1.0 / 86400);
    // When also carries a time, but only the whole day comes back. WriteTime below is the
    // counterpart and keeps only the fraction.
    Ini.WriteDate("T", "d", When);
    EXPECT_DOUBLE_EQ(Ini.ReadDate("T", "d", 0), EncodeDate(2008, 6, 15));
    Ini.WriteTime("T", "t", When);
    EXPECT_NEAR(Ini.ReadTime("T", "t", 0), EncodeTime(13, 45, 30, 0), 1.0 / 86400);
    // One unreadable text must make all three readers fall back, and the differing defaults show
    // that the caller's own value is returned.
    Ini.WriteString("T", "d", "garbage");
    EXPECT_DOUBLE_EQ(Ini.ReadDate("T", "d", 1.0), 1.0);
    EXPECT_DOUBLE_EQ(Ini.ReadDateTime("T", "d", 2.0), 2.0);
    EXPECT_DOUBLE_EQ(Ini.ReadTime("T", "d", 0.5), 0.5);
}

TEST(CustomIniFile, BinaryStreams) {
    TMemIniFile Ini("");
    TMemoryStream Out;
    // The bytes include both extremes and one below 0x10, so a missing leading zero or a sign slip
    // would show in the text.
    const Byte Data[] = {0x00, 0x7F, 0xAB, 0xFF, 0x10};
    Out.WriteBuffer(Data, sizeof(Data));
    Out.SetPosition(1); // from the position on
    Ini.WriteBinaryStream("B", "blob", &Out);
    // Two upper-case digits stand for one byte. The leading 0x00 is absent because writing started
    // at position 1.
    EXPECT_EQ(Ini.ReadString("B", "blob", ""), "7FABFF10");

    TMemoryStream In;
    EXPECT_EQ(Ini.ReadBinaryStream("B", "blob", &In), 4);
    ASSERT_EQ(In.GetSize(), 4);
    EXPECT_EQ(std::memcmp(In.GetMemory(), Data + 1, 4), 0);

    // The pair "0a" gives 0x0A, with lower-case digits accepted. In "1G" the second character is
    // not hex, so the 1 is dropped too and the result is a single byte.
    Ini.WriteString("B", "bad", "0a1Gzz");
    TMemoryStream Part;
    EXPECT_EQ(Ini.ReadBinaryStream("B", "bad", &Part), 1); // stops at the first pair that is not hex
    EXPECT_EQ(static_cast<const Byte*>(Part.GetMemory())[0], 0x0A);
    TMemoryStream None;
    EXPECT_EQ(Ini.ReadBinaryStream("B", "missing", &None), 0);
    EXPECT_EQ(None.GetSize(), 0);
}

TEST(IniFile, WritesReachTheFileAndKeepTheRest) {
    TempDir Dir;
    AnsiString Name = Dir / "Keldro.ini";
    // The uneven spacing, the trailing blanks, the comments and the "=" line are there to be kept.
    // TMemIniFile would rewrite or drop most of them.
    const AnsiString Original = "; Keldro settings\r\n"
                                "\r\n"
                                "[frmMain]\r\n"
                                "ClientHeight = 600   \r\n"
                                "; window width\r\n"
                                "ClientWidth=800\r\n"
                                "\r\n"
                                "[Grid: TView]\r\n"
                                "=\r\n"
                                "Footer=False\r\n";
    SaveFileAtomically(Name, Original);
    TIniFile Ini(Name);
    // The value is trimmed for reading although the line in the file keeps its blanks.
    EXPECT_EQ(Ini.ReadInteger("FRMMAIN", "clientheight", 0), 600);
    EXPECT_EQ(Ini.ReadString("Grid: TView", "Footer", ""), "False");

    Ini.WriteInteger("frmMain", "ClientWidth", 1024); // only that line changes
    EXPECT_EQ(LoadFileText(Name),
              "; Keldro settings\r\n\r\n[frmMain]\r\nClientHeight = 600   \r\n"
              "; window width\r\nClientWidth=1024\r\n\r\n[Grid: TView]\r\n=\r\nFooter=False\r\n");
    Ini.WriteBool("frmMain", "sound", false); // after the section's last value
    Ini.WriteString("New", "k", "v");         // a new section, set off by an empty line
    EXPECT_EQ(LoadFileText(Name),
              "; Keldro settings\r\n\r\n[frmMain]\r\nClientHeight = 600   \r\n"
              "; window width\r\nClientWidth=1024\r\nsound=0\r\n\r\n[Grid: TView]\r\n=\r\n"
              "Footer=False\r\n\r\n[New]\r\nk=v\r\n");
    // Another reader sees the write at once.
    TMemIniFile Other(Name);
    EXPECT_FALSE(Other.ReadBool("frmMain", "sound", true));

    // Only the key's own line goes, so the comment that follows it stays.
    Ini.DeleteKey("frmMain", "ClientHeight");
    Ini.EraseSection("grid: tview");
    // Erasing the section took its header, its entries and one of the two empty lines around it,
    // so a single empty line still parts the neighbours.
    EXPECT_EQ(LoadFileText(Name),
              "; Keldro settings\r\n\r\n[frmMain]\r\n; window width\r\nClientWidth=1024\r\n"
              "sound=0\r\n\r\n[New]\r\nk=v\r\n");
    auto L = NewList();
    Ini.ReadSection("frmMain", L.get());
    // The comment line inside the section is kept in the file but is not reported as a key.
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"ClientWidth", "sound"}));
    Ini.ReadSections(L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"frmMain", "New"}));
    Ini.ReadSectionValues("New", L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"k=v"}));
    EXPECT_TRUE(Ini.SectionExists("new"));
    EXPECT_TRUE(Ini.ValueExists("new", "K"));
    EXPECT_FALSE(Ini.ValueExists("new", "x"));
    Ini.UpdateFile(); // nothing left to write
}

TEST(IniFile, MissingFileAndFailedWrites) {
    TempDir Dir;
    TIniFile Ini(Dir / "new.ini");
    EXPECT_EQ(Ini.ReadInteger("frmMain", "ClientHeight", 600), 600);
    EXPECT_TRUE(Ini.ReadBool("frmMain", "readonly", true));
    // Reading with defaults must not create the file. The first write does.
    EXPECT_FALSE(FileExists(Dir / "new.ini"));
    Ini.WriteString("frmMain", "ClientHeight", "480");
    // No empty line follows the section here, unlike the layout that TMemIniFile writes.
    EXPECT_EQ(LoadFileText(Dir / "new.ini"), "[frmMain]\r\nClientHeight=480\r\n");

    // The directory does not exist, so a read gives the default as for a missing file, but a write
    // has nowhere to go and must throw.
    TIniFile Nowhere(Dir / "nodir\\x.ini");
    EXPECT_EQ(Nowhere.ReadString("a", "b", "def"), "def");
    try {
        Nowhere.WriteString("a", "b", "c");
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException& E) {
        // The user's system's form of the path.
        EXPECT_EQ(E.GetMessage(), "Unable to write to " + Dir.OS() + "/nodir/x.ini");
    }
}

// A settings file that is no settings file: a FIFO nobody writes, a file
// larger than any settings (sparse, beginning with settings). Neither is
// waited on nor read: both read as empty, and a write that would replace
// what could not be read fails (with the system's reason where there is
// one) and leaves it as it was.
TEST(IniFile, AFileThatIsNoSettingsFileIsNeitherWaitedOnNorRead) {
    for (const bool Fifo : {true, false}) {
        SCOPED_TRACE(Fifo ? "a FIFO" : "a large file");
        TempDir Dir;
        const AnsiString Name = Dir / "Keldro.ini";
        const std::string OS = PathToOS(Name);
        if (Fifo) {
            ASSERT_EQ(0, ::mkfifo(OS.c_str(), 0600));
        } else {
            SaveFileAtomically(Name, "[frmMain]\r\nClientWidth=1000\r\n");
            // Growing the file by truncate adds a hole, so it passes the limit by one byte without
            // taking up that much disk space. Its start still holds ClientWidth=1000, so the
            // default of 800 read below proves that the content was not used.
            ASSERT_EQ(0, ::truncate(OS.c_str(), static_cast<off_t>(MaxIniFileSize) + 1));
        }
        EXPECT_THROW(LoadFileText(Name, MaxIniFileSize), EFOpenError);
        TIniFile Ini(Name);
        EXPECT_EQ(800, Ini.ReadInteger("frmMain", "ClientWidth", 800));
        EXPECT_THROW(Ini.WriteInteger("frmMain", "ClientWidth", 900), EIniFileException);
        TMemIniFile Mem(Name);
        EXPECT_FALSE(Mem.SectionExists("frmMain"));
        // Changing the values in memory succeeds. The refusal comes only when UpdateFile tries to
        // put them in the file.
        Mem.WriteInteger("frmMain", "ClientWidth", 900);
        // The refusal has to come from the ini classes, since SaveFileAtomically on its own
        // replaces a FIFO with a regular file.
        EXPECT_THROW(Mem.UpdateFile(), EIniFileException);
        struct stat St {};
        // lstat looks at the directory entry itself. The type and size checks below then show that
        // neither failed write put a new file in its place.
        ASSERT_EQ(0, ::lstat(OS.c_str(), &St));
        EXPECT_EQ(Fifo, S_ISFIFO(St.st_mode));
        if (!Fifo) {
            EXPECT_EQ(static_cast<off_t>(MaxIniFileSize) + 1, St.st_size);
        }
    }
    // At the limit a file is read.
    TempDir Dir;
    const AnsiString Name = Dir / "Keldro.ini";
    const AnsiString Settings = "[frmMain]\r\nClientWidth=1000\r\n";
    // Blanks fill the text up to exactly MaxIniFileSize bytes, which pins the limit as inclusive:
    // one byte more was refused above.
    SaveFileAtomically(Name, Settings + AnsiString(MaxIniFileSize - Settings.size(), ' '));
    EXPECT_EQ(1000, TIniFile(Name).ReadInteger("frmMain", "ClientWidth", 800));
}

// A file that cannot be written says why in its error code: a full disk is
// told as such by the program, not as a file that cannot be made.
TEST(IniFile, AWriteThatFailsKeepsTheSystemsReason) {
    TempDir Dir;
    const AnsiString Name = Dir / "Keldro.ini";
    SaveFileAtomically(Name, "[frmMain]\r\nsound=0\r\n");
    // Writes past the limit fail as on a full disk (the signal that would
    // end the process instead is ignored).
    const auto Previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit Old{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &Old));
    // Sixteen bytes are fewer than even the 20 already in the file, so saving the longer new text
    // must fail. The hard limit is kept because a process without privileges could not raise it
    // again to restore the old state.
    const rlimit Small{16, Old.rlim_max};
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &Small));
    // The codes are stored here and compared only after the limit is lifted, since a failure
    // message sent to a file would fall under the same limit. A code left at 0 means that no
    // exception carried one.
    int IniCode = 0, MemCode = 0;
    try {
        TIniFile(Name).WriteString("frmMain", "ClientWidth", "1000");
    } catch (const EIniFileException& E) {
        IniCode = E.ErrorCode;
    }
    // The limit affects writing only, so loading the existing file still works.
    TMemIniFile Mem(Name);
    Mem.WriteString("frmMain", "ClientWidth", "1000");
    try {
        Mem.UpdateFile();
    } catch (const EStreamError& E) {
        MemCode = E.ErrorCode;
    }
    ::setrlimit(RLIMIT_FSIZE, &Old);
    ::signal(SIGXFSZ, Previous);
    EXPECT_EQ(EFBIG, IniCode);
    EXPECT_EQ(EFBIG, MemCode);
    // Both attempts failed partway, yet the old content is complete.
    EXPECT_EQ("[frmMain]\r\nsound=0\r\n", LoadFileText(Name));
}

// A FIFO where a file is saved is replaced by the file, not opened (which
// would wait for a reader).
TEST(SaveFileAtomically, AFifoInThePlaceOfTheFileIsReplaced) {
    TempDir Dir;
    const AnsiString Name = Dir / "a.ini";
    ASSERT_EQ(0, ::mkfifo(PathToOS(Name).c_str(), 0600));
    SaveFileAtomically(Name, "[S]\r\nk=v\r\n");
    // Loading with a limit refuses a FIFO by throwing, so getting the text back shows that a
    // regular file now stands at that path.
    EXPECT_EQ("[S]\r\nk=v\r\n", LoadFileText(Name, MaxIniFileSize));
}
