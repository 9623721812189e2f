/*
 * Checks the conversions between the bytes of a code page and UTF-16, the queries about pages and
 * the OEM to ANSI calls. Tests of whole texts go through ToWide and FromWide, which measure first,
 * then convert and expect both passes to agree on the length. Tests of refusals call the
 * conversion functions directly and read GetLastError straight after the failed call, before
 * another call can change it. Conversion tables belong to the whole process, so the test of when
 * they are built needs a child process of its own.
 */
#include "OsTestSupport.h"

#include "platform/os/CodePage.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

// Takes ints because a value such as 0x80 in a braced list of char would be a narrowing error
// where char is signed.
std::string Bytes(std::initializer_list<int> Values) {
    std::string S;
    for (int V : Values)
        S += static_cast<char>(V);
    return S;
}

WideString ToWide(UINT CodePage, const std::string& S) {
    // UTF-8 takes no composition flag.
    const DWORD Flags = CodePage == CP_UTF8 ? 0 : MB_PRECOMPOSED;
    // The null buffer of size 0 asks only for the length needed. A refused conversion gives 0 here
    // and 0 again below, so it passes the check and yields an empty text; callers notice it by
    // comparing the result.
    int N = MultiByteToWideChar(CodePage, Flags, S.data(), static_cast<int>(S.size()), nullptr, 0);
    WideString W(static_cast<std::size_t>(N), u'\0');
    EXPECT_EQ(MultiByteToWideChar(CodePage, Flags, S.data(), static_cast<int>(S.size()), W.data(), N), N);
    return W;
}

std::string FromWide(UINT CodePage, const WideString& W, bool* UsedDefault = nullptr) {
    BOOL Used = FALSE;
    // UTF-8 refuses a pointer for the used-default flag, as LengthRules checks. Used then stays
    // FALSE, so for UTF-8 the caller's UsedDefault is set to false whatever the text.
    LPBOOL UsedPtr = CodePage == CP_UTF8 ? nullptr : &Used;
    int N =
        WideCharToMultiByte(CodePage, 0, W.data(), static_cast<int>(W.size()), nullptr, 0, nullptr, UsedPtr);
    std::string S(static_cast<std::size_t>(N), '\0');
    EXPECT_EQ(
        WideCharToMultiByte(CodePage, 0, W.data(), static_cast<int>(W.size()), S.data(), N, nullptr, UsedPtr),
        N);
    if (UsedDefault) *UsedDefault = Used;
    return S;
}

TEST(CodePage, TheMachinesChoice) {
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 850u);
    // 0x81 starts a two-byte character in page 932, but the ANSI page here is 1252, where each
    // byte is a character.
    EXPECT_FALSE(IsDBCSLeadByte(0x81));
}

TEST(CodePage, EverySingleByteCodePageRoundTripsEveryByte) {
    std::string All(256, '\0');
    for (int B = 0; B < 256; ++B)
        All[B] = static_cast<char>(B);
    int SingleByte = 0;
    for (UINT CodePage : GetSupportedCodePages()) {
        if (!IsSingleByteCodePage(CodePage)) continue;
        SCOPED_TRACE(CodePage);
        ++SingleByte;
        WideString W = ToWide(CodePage, All);
        ASSERT_EQ(W.size(), 256u);
        // 256 different characters from 256 bytes means that no two bytes share one, without which
        // the way back could not restore every byte. Bytes with no assigned character need a value
        // of their own too, as 0x81 has in 1252.
        std::set<WideChar> Distinct(W.begin(), W.end());
        EXPECT_EQ(Distinct.size(), 256u);
        // Starts as true so that the check below fails unless FromWide really clears it.
        bool Used = true;
        EXPECT_EQ(FromWide(CodePage, W, &Used), All);
        EXPECT_FALSE(Used);
    }
    // Keeps the test from passing because the loop skipped nearly every page.
    EXPECT_GE(SingleByte, 40);
}

TEST(CodePage, Windows1252MatchesTheRunTimeLayersTable) {
    for (int B = 0; B < 256; ++B) {
        SCOPED_TRACE(B);
        EXPECT_EQ(SingleByteToWide(1252, static_cast<Byte>(B)), Cp1252ToWide(static_cast<Byte>(B)));
    }
}

TEST(CodePage, KnownCharacters) {
    struct TCase {
        UINT CodePage;
        int Byte;
        WideChar Wide;
    };
    // Several cases give one byte to different pages, so that a mixed-up table shows: 0x80 is
    // U+20AC in 1252, U+0410 in 866 and U+00C4 in 10000, and 0xA4 is U+00A4 in 28591 but U+20AC in
    // 28605.
    const TCase Cases[] = {
        {1252, 0x80, 0x20AC},  {1252, 0x81, 0x0081},  {1252, 0xE9, 0x00E9},  {850, 0x82, 0x00E9},
        {850, 0xC4, 0x2500},   {437, 0xE1, 0x00DF},   {852, 0xA5, 0x0105},   {866, 0x80, 0x0410},
        {1251, 0xC0, 0x0410},  {1250, 0x8A, 0x0160},  {10000, 0x80, 0x00C4}, {737, 0x80, 0x0391},
        {28591, 0xA4, 0x00A4}, {28605, 0xA4, 0x20AC},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.CodePage);
        EXPECT_EQ(ToWide(C.CodePage, Bytes({C.Byte})), WideString(1, C.Wide));
        EXPECT_EQ(FromWide(C.CodePage, WideString(1, C.Wide)), Bytes({C.Byte}));
    }
}

TEST(CodePage, TheLanguageDriversCodePagesAreListed) {
    std::set<UINT> Listed;
    ASSERT_TRUE(EnumSystemCodePagesA(
        [](LPSTR Text) {
            EXPECT_TRUE(IsValidCodePage(static_cast<UINT>(std::atoi(Text))));
            return TRUE;
        },
        CP_INSTALLED));
    // Listed is filled from here, not from the callback above: that one must convert to a plain
    // function pointer, so it cannot capture a local set.
    for (UINT CodePage : GetSupportedCodePages())
        Listed.insert(CodePage);
    for (UINT Needed :
         {437u, 737u, 850u, 852u,  857u,  860u,  861u,  862u,  863u,  865u,  866u,   868u,   874u,  932u,
          936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 10000u, 10007u, 10029u}) {
        SCOPED_TRACE(Needed);
        EXPECT_TRUE(Listed.count(Needed));
    }
    // Static for the same reason: the callback without captures can still count in it.
    static int Seen;
    Seen = 0;
    EnumSystemCodePagesA(
        [](LPSTR) {
            ++Seen;
            // FALSE on the third call must end the enumeration, which leaves Seen at exactly 3.
            return Seen < 3 ? TRUE : FALSE;
        },
        CP_SUPPORTED);
    EXPECT_EQ(Seen, 3);
    EXPECT_FALSE(EnumSystemCodePagesA([](LPSTR) { return TRUE; }, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(CodePage, OemAndAnsiConvertByTheirTables) {
    // Every OEM character that the ANSI page has maps to it, and back.
    int Mapped = 0;
    for (int B = 0; B < 256; ++B) {
        SCOPED_TRACE(B);
        // The expected byte is found by way of UTF-16: OEM 0x82 is U+00E9 in page 850, which 1252
        // holds at 0xE9.
        WideChar W = SingleByteToWide(850, static_cast<Byte>(B));
        Byte Ansi = 0;
        char In = static_cast<char>(B), Out = 0;
        ASSERT_TRUE(OemToCharBuffA(&In, &Out, 1));
        if (WideToSingleByte(1252, W, Ansi)) {
            ++Mapped;
            EXPECT_EQ(static_cast<Byte>(Out), Ansi);
            char Back = 0;
            ASSERT_TRUE(CharToOemBuffA(&Out, &Back, 1));
            EXPECT_EQ(Back, In);
        }
    }
    // At least 188 of the 256 bytes must have taken the branch above, or its checks would prove
    // little.
    EXPECT_GE(Mapped, 128 + 60);
    // Those it lacks take a stand-in: box drawings become line characters.
    struct TCase {
        int Oem;
        char Ansi;
    };
    for (const TCase& C :
         {TCase{0xC4, '-'}, TCase{0xB3, '|'}, TCase{0xDA, '+'}, TCase{0xCD, '-'}, TCase{0xB0, '?'}}) {
        SCOPED_TRACE(C.Oem);
        char In = static_cast<char>(C.Oem), Out = 0;
        OemToCharBuffA(&In, &Out, 1);
        EXPECT_EQ(Out, C.Ansi);
    }
    // In place, any length.
    std::string Text(100000, '\x82');
    // Source and destination may be one buffer because each byte becomes exactly one byte.
    ASSERT_TRUE(OemToCharBuffA(Text.data(), Text.data(), static_cast<DWORD>(Text.size())));
    EXPECT_EQ(Text, std::string(100000, '\xE9'));
    // The t also ends the hex escape: a hex digit in its place would be read as part of the
    // number.
    char Zero[] = "\x82t\x82";
    ASSERT_TRUE(OemToCharA(Zero, Zero));
    EXPECT_STREQ(Zero, "\xE9t\xE9");
}

TEST(CodePage, TextOfAnyLengthConverts) {
    std::string Long;
    // Runs through 0x20 to 0xFF again and again, so the text mixes ASCII with the upper half of
    // the page.
    for (int I = 0; I < 300000; ++I)
        Long += static_cast<char>(0x20 + I % 224);
    WideString W = ToWide(1252, Long);
    EXPECT_EQ(W.size(), Long.size());
    // (Compared as booleans: a failure must not print 300,000 characters.)
    EXPECT_TRUE(FromWide(1252, W) == Long);
    std::string Utf8 = FromWide(CP_UTF8, W);
    // Characters above 0x7F take two or three bytes in UTF-8, so the text must grow.
    EXPECT_GT(Utf8.size(), Long.size());
    EXPECT_TRUE(ToWide(CP_UTF8, Utf8) == W);
}

TEST(CodePage, LengthRules) {
    WideChar Out[8];
    // -1 takes the terminating zero along.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, Out, 8), 4);
    EXPECT_EQ(WideString(Out), u"abc");
    // Three characters do not fit in two places: the result is 0, not the count of those that
    // would fit.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, Out, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A length of 0 is an error, not an empty conversion; only the last error tells it from the
    // other causes of a 0.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, Out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, Out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED | MB_COMPOSITE, "abc", 3, Out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, Out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    // 0xC3 opens a two-byte UTF-8 sequence that the given length cuts off.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", 2, Out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    char Narrow[8];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"xyz", -1, Narrow, 8, nullptr, nullptr), 4);
    EXPECT_STREQ(Narrow, "xyz");
    BOOL Used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x", 1, Narrow, 8, nullptr, &Used), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePage, CharactersThePageLacks) {
    bool Used = false;
    // Best fit to the base letter, or the default character.
    EXPECT_EQ(FromWide(1252, u"\u0100\u0141\u4E00", &Used), "AL?");
    EXPECT_TRUE(Used);
    char Out[4];
    BOOL UsedDefault = FALSE;
    // With best fit turned off, the U+0100 that became A above takes the caller's default
    // character instead.
    EXPECT_EQ(WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, u"\u0100", 1, Out, 4, "#", &UsedDefault), 1);
    EXPECT_EQ(Out[0], '#');
    EXPECT_TRUE(UsedDefault);
    // A surrogate pair is one character: one default character.
    EXPECT_EQ(FromWide(1252, u"a\U0001F600b"), "a?b");
}

TEST(CodePage, DoubleByteCodePages) {
    struct TCase {
        UINT CodePage;
        WideString Text;
    };
    // Every character in these texts takes two bytes in its page, which is what the size check
    // below relies on.
    const TCase Cases[] = {{932, u"日本語テキスト"}, {936, u"中文文本"}, {949, u"한국어"}, {950, u"中文字"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.CodePage);
        std::string Narrow = FromWide(C.CodePage, C.Text);
        EXPECT_EQ(Narrow.size(), C.Text.size() * 2);
        EXPECT_TRUE(IsDBCSLeadByteEx(C.CodePage, static_cast<Byte>(Narrow[0])));
        EXPECT_EQ(ToWide(C.CodePage, Narrow), C.Text);
        CPINFO Info;
        ASSERT_TRUE(GetCPInfo(C.CodePage, &Info));
        EXPECT_EQ(Info.MaxCharSize, 2u);
    }
    // A lead byte at the end has no character: '?', or an error when asked.
    EXPECT_EQ(ToWide(932, "a\x82"), u"a?");
    WideChar Out[4];
    EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "a\x82", 2, Out, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePage, CpInfo) {
    CPINFO Info;
    ASSERT_TRUE(GetCPInfo(CP_ACP, &Info));
    EXPECT_EQ(Info.MaxCharSize, 1u);
    EXPECT_EQ(Info.DefaultChar[0], '?');
    // The lead byte ranges end with a zero, so a zero in first place means that the page has none.
    EXPECT_EQ(Info.LeadByte[0], 0);
    ASSERT_TRUE(GetCPInfo(CP_UTF8, &Info));
    EXPECT_EQ(Info.MaxCharSize, 4u);
    EXPECT_FALSE(GetCPInfo(895, &Info));
}

} // namespace

// A process converts through the tables of the pages it uses and builds no
// other. The check runs in a child that starts the test program afresh
// (nothing else has converted there yet); it ends with the number of the
// first step that failed.
TEST(CodePage, TablesAreBuiltOnFirstUseOnly) {
    // The threadsafe style runs the test program again for the child. A child that was merely
    // forked would inherit the tables that earlier tests had built.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto Steps = [] {
        const UINT Used = 1257, Untouched = 866;
        if (IsCodePageTableBuilt(Used) || IsCodePageTableBuilt(Untouched)) return 1;
        // Asking about a page is not converting with it.
        CPINFO Info;
        // Each of these queries must succeed, or the check after them would say nothing about
        // whether asking builds a table.
        if (!IsValidCodePage(Untouched) || !IsSingleByteCodePage(Untouched) || !GetCPInfo(Untouched, &Info) ||
            GetSupportedCodePages().size() < 40)
            return 2;
        if (IsCodePageTableBuilt(Untouched)) return 3;
        // The first conversion builds the table: 0xC1 is Į there, 0xC0 Ą.
        const char Text[] = "\xC1 \xC0";
        WideChar Out[4] = {};
        if (MultiByteToWideChar(Used, 0, Text, 3, Out, 4) != 3 || Out[0] != 0x012E || Out[2] != 0x0104)
            return 4;
        // Converting with 1257 must have built its own table and left that of 866 alone.
        if (!IsCodePageTableBuilt(Used) || IsCodePageTableBuilt(Untouched)) return 5;
        int Built = 0;
        for (UINT CodePage : GetSupportedCodePages())
            Built += IsCodePageTableBuilt(CodePage) ? 1 : 0;
        // 1257, and at most the machine's ANSI and OEM pages besides.
        if (Built > 3) return 6;
        return 0;
    };
    // Steps runs in the child only; the parent sees just the exit code, so a failing step shows up
    // as its number, for example 3 if a query built a table.
    EXPECT_EXIT(std::exit(Steps()), ::testing::ExitedWithCode(0), "");
}

// Threads that use a page for the first time at once all see one table.
TEST(CodePage, FirstUseFromManyThreadsAgrees) {
    for (UINT CodePage : {28594u, 10007u, 1256u}) {
        std::string All(256, '\0');
        for (int B = 0; B < 256; ++B)
            All[static_cast<std::size_t>(B)] = static_cast<char>(B);
        // Sized before the threads start and never resized, so each thread can write its own
        // element without a lock.
        std::vector<WideString> Results(8);
        std::vector<std::thread> Threads;
        for (std::size_t I = 0; I < Results.size(); ++I)
            Threads.emplace_back([&, I] {
                WideString W(256, u'\0');
                MultiByteToWideChar(CodePage, 0, All.data(), 256, W.data(), 256);
                Results[I] = W;
            });
        for (std::thread& T : Threads)
            T.join();
        WideString Expected = ToWide(CodePage, All);
        for (const WideString& R : Results)
            EXPECT_EQ(R, Expected) << CodePage;
    }
}

TEST(CodePage, CharacterSetsNameTheirCodePages) {
    // Sets 1 and 255 follow the machine's ANSI and OEM pages, so their expected values are asked
    // for, not written out. Sets 2 and 77 give 0, which a conversion call would take as CP_ACP.
    const std::pair<BYTE, UINT> Cases[] = {
        {0, 1252},   {1, GetACP()}, {128, 932},  {129, 949},  {134, 936},        {136, 950}, {161, 1253},
        {177, 1255}, {178, 1256},   {204, 1251}, {238, 1250}, {255, GetOEMCP()}, {2, 0u},    {77, 0u}};
    for (const auto& [Charset, CodePage] : Cases)
        EXPECT_EQ(CharsetCodePage(Charset), CodePage) << int(Charset);
}
