/*
 * Checks Base64 encoding and decoding from three sides: fixed text pairs, sizes around the line
 * break, and random bytes compared with the system's base64 tool. The whole-text functions are run
 * in both directions, so an encoded result is also decoded back. The chunk functions work on a
 * state the caller keeps between calls, and the finishing call has to come last.
 */
#include "corelib/JclMime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <unistd.h>

TEST(JclMime, RfcVectors) {
    struct Case {
        const char* Plain;
        const char* Encoded;
    };
    const Case Cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"},
                          {"abc", "YWJj"},
                          {"ab", "YWI="},
                          {"a", "YQ=="}};
    for (const Case& C : Cases) {
        EXPECT_EQ(C.Encoded, Base64EncodeText(C.Plain)) << C.Plain;
        EXPECT_EQ(C.Plain, Base64DecodeText(C.Encoded)) << C.Encoded;
    }
}

TEST(JclMime, LineBreaksEvery57Bytes) {
    struct Case {
        std::size_t Bytes;
        std::size_t Length;
    };
    // 57 bytes are 19 groups of three and give 76 characters, one full line. 58 bytes add a CR LF
    // pair and a padded group: 76 + 2 + 4 = 82.
    const Case Cases[] = {{57, 76}, {58, 82}, {114, 154}, {115, 160}, {1, 4}};
    for (const Case& C : Cases) {
        AnsiString Plain(C.Bytes, 'x');
        AnsiString Encoded = Base64EncodeText(Plain);
        EXPECT_EQ(C.Length, Encoded.size()) << C.Bytes;
        EXPECT_EQ(static_cast<Integer>(C.Length), Base64EncodedLength(static_cast<Integer>(C.Bytes)));
        std::size_t Breaks = 0;
        for (std::size_t P = 0; (P = Encoded.find("\r\n", P)) != AnsiString::npos; P += 2) {
            // A full line with its CR LF takes 78 characters, so the second break in 115 bytes is
            // at 154, and 154 - 78 = 76.
            EXPECT_EQ(76u, (P - Breaks * 78) % 78) << C.Bytes;
            ++Breaks;
        }
        // Subtracting one keeps a full last line from counting as a break: 57 bytes give 0, 58
        // give 1. No break follows the final line.
        EXPECT_EQ((C.Bytes - 1) / 57, Breaks);
        EXPECT_EQ(Plain, Base64DecodeText(Encoded));
    }
    EXPECT_EQ(0, Base64EncodedLength(0));
    // A negative count comes back unchanged.
    EXPECT_EQ(-3, Base64EncodedLength(-3));
}

TEST(JclMime, DecoderSkipsWhatIsNotInTheAlphabet) {
    struct Case {
        const char* Encoded;
        const char* Plain;
    };
    // Missing padding is accepted: "YQ" still yields one byte. A lone "Y" carries only six bits,
    // too few for a byte, and yields nothing.
    const Case Cases[] = {{"Y\nWJj", "abc"}, {" Y W J j ", "abc"}, {"YW\r\nJj", "abc"}, {"YQ", "a"},
                          {"Y", ""},         {"=\r\n* ", ""},      {"YWI", "ab"}};
    for (const Case& C : Cases)
        EXPECT_EQ(C.Plain, Base64DecodeText(C.Encoded)) << C.Encoded;
}

TEST(JclMime, ChunksKeepTheirState) {
    const AnsiString Text = "Zm9vYmFy";
    char Out[16];
    TMimeDecodeState State;
    std::size_t N = 0;
    // One character per call splits the groups of four across calls, so the partial group has to
    // survive in State. N is both the running count and the write position.
    for (char C : Text)
        N += Base64DecodeChunk(&C, 1, Out + N, State);
    N += Base64DecodeFinish(Out + N, State);
    EXPECT_EQ("foobar", AnsiString(Out, N));
}

// The text of the core utilities' encoder, whose lines are LF-terminated.
TEST(JclMime, MatchesTheCoreUtilitiesOnRandomData) {
    if (access("/usr/bin/base64", X_OK) != 0) GTEST_SKIP() << "no base64 tool";
    // The fixed seed repeats the same bytes in each run, so a failure can be reproduced.
    std::mt19937 Random(20261212);
    for (std::size_t Size : {1u, 2u, 3u, 56u, 57u, 58u, 113u, 114u, 1000u, 4096u}) {
        AnsiString Data(Size, '\0');
        for (char& C : Data)
            C = static_cast<char>(Random());
        // mkstemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char Path[] = "/tmp/jclmimeXXXXXX";
        int Fd = mkstemp(Path);
        ASSERT_GE(Fd, 0);
        ASSERT_EQ(static_cast<ssize_t>(Size), write(Fd, Data.data(), Size));
        close(Fd);
        FILE* P = popen((AnsiString("/usr/bin/base64 ") + Path).c_str(), "r");
        ASSERT_NE(nullptr, P);
        AnsiString Theirs;
        char Buffer[4096];
        for (std::size_t N; (N = fread(Buffer, 1, sizeof Buffer, P)) > 0;)
            Theirs.append(Buffer, N);
        pclose(P);
        unlink(Path);
        // Calling pop_back on an empty string is undefined, so a tool that printed nothing has to
        // stop the test here.
        ASSERT_FALSE(Theirs.empty());
        Theirs.pop_back(); // the final line feed
        AnsiString Ours = Base64EncodeText(Data);
        AnsiString OursLf;
        for (char C : Ours)
            if (C != '\r') OursLf += C;
        EXPECT_EQ(Theirs, OursLf) << Size;
        // The tool's text has bare line feeds, so this also shows that decoding does not depend on
        // CR LF.
        EXPECT_EQ(Data, Base64DecodeText(Theirs)) << Size;
    }
}
