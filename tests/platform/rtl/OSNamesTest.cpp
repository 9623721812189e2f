// System names carried in code-page text: every name comes back whole,
// whatever bytes it holds, and shows as its own characters.
#include "platform/rtl/OSNames.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Cyrillic in the upper half, the rest as Latin-1 below it: a code page
// other than the default one, installed as the OS layer installs its own.
// Like some code pages it gives a near letter for one it lacks: "Ё" becomes
// "Е", which does not give "Ё" back.
TAnsiCodePage CyrillicPage() {
    TAnsiCodePage Cp;
    Cp.CodePage = 1251;
    Cp.ToWide = [](Byte B) -> WideChar { return B < 0xC0 ? B : static_cast<WideChar>(0x410 + (B - 0xC0)); };
    Cp.FromWide = [](WideChar C, Byte& B) {
        if (C < 0xC0) {
            B = static_cast<Byte>(C);
            return true;
        }
        if (C >= 0x410 && C <= 0x44F) {
            B = static_cast<Byte>(0xC0 + (C - 0x410));
            return true;
        }
        if (C == 0x401) {
            B = 0xC5;
            return true;
        }
        return false;
    };
    return Cp;
}

class OSNamesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetAnsiCodePage(GetParam() ? CyrillicPage() : TAnsiCodePage()); }
    void TearDown() override { SetAnsiCodePage(TAnsiCodePage()); }
    bool Cyrillic() const { return GetParam(); }
};

const std::string Documents = "\xD0\x94\xD0\xBE\xD0\xBA"; // "Док"
const std::string Snowman = "\xE2\x98\x83";
const std::string Photo = "\xE5\x86\x99\xE7\x9C\x9F"; // "写真"
const std::string Grin = "\xF0\x9F\x98\x80";          // U+1F600

// The carried form of each byte of S.
AnsiString CarriedBytes(const std::string& S) {
    static const char Hex[] = "0123456789ABCDEF";
    AnsiString R;
    for (unsigned char B : S)
        R += AnsiString(1, NameEscape) + Hex[B >> 4] + Hex[B & 0xF];
    return R;
}

TEST_P(OSNamesTest, NamesTakeTheCodePagesBytesAndCarryTheRest) {
    struct Case {
        const char* What;
        std::string OS;
        AnsiString Text;
    };
    const std::vector<Case> Cases = {
        {"separators", "/home/u/a", "\\home\\u\\a"},
        {"a character outside the code page", "u_p" + Snowman, "u_p" + CarriedBytes(Snowman)},
        {"a backslash inside a name", "bs\\q", "bs" + CarriedBytes("\\") + "q"},
        {"a name going up", "a\\..\\..\\x",
         "a" + CarriedBytes("\\") + ".." + CarriedBytes("\\") + ".." + CarriedBytes("\\") + "x"},
        {"a drive-like start", "C:x", "C" + CarriedBytes(":") + "x"},
        {"wildcards", "a*b?c", "a" + CarriedBytes("*") + "b" + CarriedBytes("?") + "c"},
        {"the escape itself",
         "x\x7F"
         "41",
         "x" + CarriedBytes("\x7F") + "41"},
        {"control characters", "a\nb\tc", "a" + CarriedBytes("\n") + "b" + CarriedBytes("\t") + "c"},
        {"a byte that is not UTF-8", "a\xFF", "a" + CarriedBytes("\xFF")},
        {"an overlong form", "\xC0\xAF", CarriedBytes("\xC0\xAF")},
        {"a cut sequence", "\xE2\x98", CarriedBytes("\xE2\x98")},
        {"CJK", Photo, CarriedBytes(Photo)},
        {"an emoji", Grin + ".csv", CarriedBytes(Grin) + ".csv"},
        {"Cyrillic", Documents, Cyrillic() ? AnsiString("\xC4\xEE\xEA") : CarriedBytes(Documents)},
        {"a letter given back as another", "\xD0\x81", CarriedBytes("\xD0\x81")},
        {"Latin-1", "caf\xC3\xA9", Cyrillic() ? "caf" + CarriedBytes("\xC3\xA9") : AnsiString("caf\xE9")},
        {"the euro sign", "\xE2\x82\xAC", Cyrillic() ? CarriedBytes("\xE2\x82\xAC") : AnsiString("\x80")},
        {"spaces and dots", " a. b .", " a. b ."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(PathFromOS(C.OS), C.Text);
        EXPECT_EQ(PathToOS(C.Text), C.OS);
    }
}

// Any bytes at all, pieced from the parts that matter: each name comes back
// as it was, its text holds no byte a name of the code page never holds, and
// a name that is UTF-8 shows as its characters.
TEST_P(OSNamesTest, EveryNameComesBackWhole) {
    const std::vector<std::string> Pieces = {
        "a",
        "Z",
        ".",
        " ",
        "/",
        "\\",
        "?",
        "*",
        ":",
        "\x7F",
        "\x7F"
        "41",
        "\x7F"
        "e2",
        "\n",
        "\x01",
        "\xC3\xA9",
        "\xE2\x82\xAC",
        "\xD0\x81",
        Documents,
        Snowman,
        Photo,
        Grin,
        "\xEF\xBF\xBD",
        "\xC2\x81",
        "\xFF",
        "\x80",
        "\xE2\x98",
        "\xF0\x9F",
        "\xC0\xAF",
        "\xED\xA0\x80",
        "C:",
        "..",
    };
    std::mt19937 Gen(20260101);
    std::uniform_int_distribution<std::size_t> Pick(0, Pieces.size() - 1), Length(0, 12);
    std::uniform_int_distribution<int> AnyByte(1, 255);
    for (int Round = 0; Round < 4000; ++Round) {
        std::string Name;
        for (std::size_t K = Length(Gen); K > 0; --K)
            Name += K % 5 == 0 ? std::string(1, static_cast<char>(AnyByte(Gen))) : Pieces[Pick(Gen)];
        const AnsiString Text = PathFromOS(Name);
        ASSERT_EQ(PathToOS(Text), Name) << "round " << Round;
        for (char C : Text) {
            const auto B = static_cast<unsigned char>(C);
            ASSERT_TRUE(B >= 0x20 && C != ':' && C != '*' && C != '?' && C != '/') << "round " << Round;
        }
        std::string Slashes = Name;
        for (char& C : Slashes)
            if (C == '/') C = '\\';
        if (IsValidUtf8(Name.data(), Name.size())) {
            ASSERT_EQ(ShownUtf8(Text), Slashes) << "round " << Round;
        }
        ASSERT_EQ(ShownChars(Text.data(), Text.size()).size(), Text.size());
    }
}

TEST_P(OSNamesTest, TextShowsTheCarriedCharactersAtTheFirstByteOfTheirRun) {
    const AnsiString Text = "a" + CarriedBytes(Snowman) + "b" + CarriedBytes("\xFF");
    std::u32string Expected = U"a";
    Expected += U'\u2603';
    Expected.append(8, ShownNothing);
    Expected += U'b';
    Expected += U'\uFFFD';
    Expected.append(2, ShownNothing);
    EXPECT_EQ(ShownChars(Text.data(), Text.size()), Expected);
    EXPECT_EQ(ShownWide(Text), u"a\u2603b\uFFFD");
    EXPECT_EQ(ShownUtf8("u_p" + CarriedBytes(Grin)), "u_p" + Grin);
    // A DEL that starts no carried byte is the character DEL; lower-case
    // digits carry as upper-case ones do.
    EXPECT_EQ(ShownWide("\x7Fz\x7F"
                        "4"),
              u"\x7Fz\x7F"
              u"4");
    EXPECT_EQ(ShownWide("\x7F"
                        "e2\x7F"
                        "98\x7F"
                        "83"),
              u"\u2603");
    EXPECT_EQ(PathToOS("\x7F"
                       "e2\x7F"
                       "98\x7F"
                       "83"),
              Snowman);
    EXPECT_EQ(PathToOS("\x7Fz"), "\x7Fz");
}

// No name holds a NUL, so none is carried: text with DEL 00 (from a file or
// a paste, never made here) is the character DEL and two zeros, and the
// system's bytes hold no NUL that would end the name opened before the
// text (and an extension read from it) ends.
TEST_P(OSNamesTest, ACarriedNulIsNoByteOfTheName) {
    const AnsiString Text = "x\x7F"
                            "00y.txt";
    const std::string Bytes = SystemNameOf(Text);
    EXPECT_EQ(Bytes.find('\0'), std::string::npos);
    EXPECT_EQ(PathToOS(Text), Bytes);
    EXPECT_EQ(Bytes, "x\x7F"
                     "00y.txt");
    EXPECT_EQ(ShownWide(Text), u"x\x7F"
                               u"00y.txt");
    EXPECT_TRUE(CarriedChars(Text.data(), Text.size()).empty());
    // The neighbours of zero still carry.
    EXPECT_EQ(PathToOS("x\x7F"
                       "01y"),
              std::string("x\x01y"));
}

TEST_P(OSNamesTest, AShownFileNameIsTheSystemsFormWithItsCharactersKept) {
    const AnsiString Path = PathFromOS("/tmp/u_p" + Snowman + "/bs\\q/a.ini");
    const AnsiString Shown = ShownFileName(Path);
    EXPECT_EQ(ShownUtf8(Shown), "/tmp/u_p" + Snowman + "/bs\\q/a.ini");
    EXPECT_EQ(ShownFileName("C:\\data\\a.ini"), "/data/a.ini");
}

// Where each character the user reads lies in the text: a carried
// character is all the bytes that spell it, a byte that spells none is one
// on its own, and a DEL that starts no two digits is no carried character.
TEST_P(OSNamesTest, CarriedCharactersSpanTheBytesThatSpellThem) {
    struct Case {
        const char* What;
        AnsiString Text;
        std::vector<std::size_t> Spans; // start and end of each, in turn
        std::u32string Chars;
    };
    const std::size_t Nine = 9;
    const std::vector<Case> Cases = {
        {"plain text", "u_p.csv", {}, U""},
        {"one character", "u_p" + CarriedBytes(Snowman), {3, 3 + Nine}, U"\u2603"},
        {"two in one run", CarriedBytes(Photo) + ".csv", {0, 9, 9, 18}, U"\u5199\u771F"},
        {"an emoji", "a" + CarriedBytes(Grin), {1, 13}, U"\U0001F600"},
        {"bytes that spell nothing",
         CarriedBytes("\xFF\xE2\x98") + "x",
         {0, 3, 3, 6, 6, 9},
         U"\uFFFD\uFFFD\uFFFD"},
        {"a carried backslash", "bs" + CarriedBytes("\\") + "q", {2, 5}, U"\\"},
        {"lower-case digits",
         "\x7F"
         "e2\x7F"
         "98\x7F"
         "83",
         {0, 9},
         U"\u2603"},
        {"a lone DEL",
         "a\x7F"
         "b",
         {},
         U""},
        {"a DEL with one digit at the end",
         "a\x7F"
         "4",
         {},
         U""},
        {"a DEL before a carried byte", "\x7F" + CarriedBytes("\xFF"), {1, 4}, U"\uFFFD"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        std::vector<std::size_t> Spans;
        std::u32string Chars;
        for (const TCarriedChar& K : CarriedChars(C.Text.data(), C.Text.size())) {
            Spans.push_back(K.Start);
            Spans.push_back(K.End);
            Chars += K.Char;
        }
        EXPECT_EQ(Spans, C.Spans);
        EXPECT_EQ(Chars, C.Chars);
    }
}

// A name given as characters (pasted) takes the code page's bytes where it
// can, as typed, and carries the rest; it reaches the system as given.
TEST_P(OSNamesTest, ANameGivenAsCharactersCarriesWhatTheCodePageLacks) {
    struct Case {
        const char* What;
        std::string Given; // UTF-8
        AnsiString Text;
    };
    const std::vector<Case> Cases = {
        {"plain", "a b.txt", "a b.txt"},
        {"separators and wildcards as typed", "/x\\y*?:", "/x\\y*?:"},
        {"CJK", Photo + ".csv", CarriedBytes(Photo) + ".csv"},
        {"an emoji", Grin, CarriedBytes(Grin)},
        {"DEL and a control character",
         "a\x7F"
         "41\tb",
         "a" + CarriedBytes("\x7F") + "41" + CarriedBytes("\t") + "b"},
        {"Latin-1", "caf\xC3\xA9", Cyrillic() ? "caf" + CarriedBytes("\xC3\xA9") : AnsiString("caf\xE9")},
        {"Cyrillic", Documents, Cyrillic() ? AnsiString("\xC4\xEE\xEA") : CarriedBytes(Documents)},
        {"a letter given back as another", "\xD0\x81", CarriedBytes("\xD0\x81")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        const AnsiString Text = NameTextOfShown(Utf8ToWide(C.Given));
        EXPECT_EQ(Text, C.Text);
        EXPECT_EQ(ShownUtf8(Text), C.Given);
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, OSNamesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& I) {
                             return std::string(I.param ? "Cyrillic" : "Default");
                         });

} // namespace
