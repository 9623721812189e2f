#include "platform/os/ByteCollation.h"
#include "platform/os/CodePage.h"
#include "platform/os/Collation.h"
#include "platform/os/Locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The full path: the text converted to UTF-16, then the word sort.
int FullCompare(UINT CodePage, const std::string& A, const std::string& B, DWORD Flags) {
    auto Wide = [CodePage](const std::string& S) {
        std::u16string W(S.size(), u'\0');
        if (!S.empty()) {
            EXPECT_EQ(MultiByteToWideChar(CodePage, 0, S.data(), static_cast<int>(S.size()),
                                          reinterpret_cast<LPWSTR>(W.data()), static_cast<int>(W.size())),
                      static_cast<int>(S.size()));
        }
        return W;
    };
    const std::u16string WA = Wide(A), WB = Wide(B);
    return WordSortCompare(reinterpret_cast<const WideChar*>(WA.data()), WA.size(),
                           reinterpret_cast<const WideChar*>(WB.data()), WB.size(), Flags);
}

int Sign(int V) {
    return (V > 0) - (V < 0);
}

int KeyCompare(const TByteCollation& C, const std::string& A, const std::string& B, DWORD Flags) {
    std::string KA, KB;
    C.AppendSortKey(A.data(), A.size(), Flags, KA);
    C.AppendSortKey(B.data(), B.size(), Flags, KB);
    return Sign(KA.compare(KB));
}

// Texts that often share a start and differ late, mostly in letters of
// both cases, with hyphens, apostrophes, spaces, digits, controls and any
// byte of the page mixed in.
class TTextMaker {
public:
    std::string Make() {
        std::string S;
        const int Length = std::uniform_int_distribution<int>(0, 7)(FRandom);
        for (int I = 0; I < Length; ++I)
            S.push_back(Char());
        return S;
    }
    // Another text like S: the same, or changed in one place.
    std::string Vary(std::string S) {
        switch (std::uniform_int_distribution<int>(0, 4)(FRandom)) {
        case 0:
            return Make();
        case 1:
            S.push_back(Char());
            return S;
        case 2:
            if (!S.empty()) S.pop_back();
            return S;
        default:
            if (!S.empty()) S[std::uniform_int_distribution<std::size_t>(0, S.size() - 1)(FRandom)] = Char();
            return S;
        }
    }

private:
    char Char() {
        static const char Common[] = "aAbBeEsSoO-' 1\x01";
        const int Pick = std::uniform_int_distribution<int>(0, 3)(FRandom);
        if (Pick == 0) return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(FRandom));
        if (Pick == 1) return static_cast<char>(std::uniform_int_distribution<int>(0xC0, 0xFF)(FRandom));
        return Common[std::uniform_int_distribution<std::size_t>(0, sizeof Common - 2)(FRandom)];
    }
    std::mt19937 FRandom{20261212};
};

const DWORD FlagSets[] = {0,
                          NORM_IGNORECASE,
                          NORM_IGNORENONSPACE,
                          NORM_IGNORESYMBOLS,
                          SORT_STRINGSORT,
                          NORM_IGNORECASE | NORM_IGNORENONSPACE,
                          NORM_IGNORECASE | NORM_IGNORESYMBOLS,
                          NORM_IGNORECASE | SORT_STRINGSORT,
                          NORM_IGNORESYMBOLS | SORT_STRINGSORT,
                          NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | SORT_STRINGSORT};

TEST(ByteCollation, OrdersAsTheWordSortOnEverySingleByteCodePage) {
    TTextMaker Maker;
    int Pages = 0;
    for (UINT CodePage : GetSupportedCodePages()) {
        if (!IsSingleByteCodePage(CodePage)) continue;
        ++Pages;
        const TByteCollation* C = TByteCollation::For(CodePage);
        ASSERT_NE(C, nullptr) << CodePage;
        for (DWORD Flags : FlagSets)
            for (int I = 0; I < 300; ++I) {
                const std::string A = Maker.Make(), B = Maker.Vary(A);
                const int Full = Sign(FullCompare(CodePage, A, B, Flags));
                ASSERT_EQ(Sign(C->Compare(A.data(), A.size(), B.data(), B.size(), Flags)), Full)
                    << "page " << CodePage << " flags " << Flags << " '" << A << "' / '" << B << "'";
                ASSERT_EQ(KeyCompare(*C, A, B, Flags), Full)
                    << "page " << CodePage << " flags " << Flags << " '" << A << "' / '" << B << "'";
            }
    }
    EXPECT_GT(Pages, 30);
}

TEST(ByteCollation, OnlySingleByteCodePagesHaveOne) {
    EXPECT_NE(TByteCollation::For(1252), nullptr);
    EXPECT_EQ(TByteCollation::For(932), nullptr);
    EXPECT_EQ(TByteCollation::For(65001), nullptr);
    EXPECT_EQ(TByteCollation::For(12345), nullptr);
}

TEST(ByteCollation, EachCodePageKeepsItsOwnOrderWhenCallsAlternate) {
    // 0xC0 is a capital letter A with grave in 1252, Cyrillic capital A in
    // 1251 and a box-drawing symbol in 437: after "b", before it and before
    // it again. The last-used page is remembered, so alternating must not
    // mix them up.
    const std::string Grave = "\xC0", B = "b";
    for (int Round = 0; Round < 3; ++Round) {
        EXPECT_LT(TByteCollation::For(1252)->Compare(Grave.data(), 1, B.data(), 1, 0), 0);
        EXPECT_GT(TByteCollation::For(1251)->Compare(Grave.data(), 1, B.data(), 1, 0), 0);
        EXPECT_LT(TByteCollation::For(437)->Compare(Grave.data(), 1, B.data(), 1, 0), 0);
        EXPECT_EQ(TByteCollation::For(1251)->Compare(Grave.data(), 1, "\xC0", 1, 0), 0);
    }
}

TEST(ByteCollation, CompareStringAAgreesWithTheWideForm) {
    // Greek (0x0408, page 1253) and Russian (0x0419, page 1251) read the same
    // bytes as different letters.
    const struct {
        LCID Locale;
        UINT CodePage;
    } Locales[] = {{0x0409, 1252}, {0x0408, 1253}, {0x0419, 1251}};
    TTextMaker Maker;
    for (const auto& L : Locales)
        for (int I = 0; I < 500; ++I) {
            const std::string A = Maker.Make(), B = Maker.Vary(A);
            const int Narrow = CompareStringA(L.Locale, NORM_IGNORECASE, A.data(), static_cast<int>(A.size()),
                                              B.data(), static_cast<int>(B.size()));
            ASSERT_NE(Narrow, 0);
            EXPECT_EQ(Narrow - CSTR_EQUAL, Sign(FullCompare(L.CodePage, A, B, NORM_IGNORECASE)));
        }
}

} // namespace

namespace {

// Texts of every byte of a page: each byte alone, the empty text, random
// texts of any bytes (expanding letters, marks, symbols, controls) with
// hyphens and apostrophes at varied places, and every prefix of those.
std::vector<std::string> EveryByteTexts(std::mt19937& Random) {
    std::vector<std::string> Texts{std::string()};
    for (int B = 0; B < 256; ++B)
        Texts.push_back(std::string(1, static_cast<char>(B)));
    std::uniform_int_distribution<int> AnyByte(0, 255), Length(1, 9), Pick(0, 5);
    for (int I = 0; I < 160; ++I) {
        std::string S;
        for (int K = Length(Random); K > 0; --K) {
            const int P = Pick(Random);
            S.push_back(P == 0 ? '-' : P == 1 ? '\'' : P == 2 ? 'a' : static_cast<char>(AnyByte(Random)));
        }
        for (std::size_t K = 1; K < S.size(); ++K)
            Texts.push_back(S.substr(0, K));
        Texts.push_back(S);
    }
    // Long texts, whose keys are made in the string itself rather than
    // beside it, and their neighbours.
    for (int I = 0; I < 4; ++I) {
        std::string S;
        for (int K = 0; K < 150 + 60 * I; ++K)
            S.push_back(static_cast<char>(I % 2 ? AnyByte(Random) : 'a' + K % 3));
        Texts.insert(Texts.end(), {S, S + "a", S + "-", S.substr(0, S.size() - 1), "-" + S});
    }
    return Texts;
}

std::string KeyOf(const TByteCollation& C, const std::string& S, DWORD Flags) {
    std::string Key;
    C.AppendSortKey(S.data(), S.size(), Flags, Key);
    return Key;
}

// Sorted by Compare, the keys must rise where Compare rises and be equal
// where it finds the texts equal: then keys and Compare order every pair
// alike.
void ExpectKeysOrderAsCompare(const TByteCollation& C, const TByteCollation& KeyMaker,
                              std::vector<std::string> Texts, DWORD Flags, UINT CodePage) {
    std::stable_sort(Texts.begin(), Texts.end(), [&](const std::string& A, const std::string& B) {
        return C.Compare(A.data(), A.size(), B.data(), B.size(), Flags) < 0;
    });
    std::string Previous = KeyOf(KeyMaker, Texts[0], Flags);
    for (std::size_t I = 1; I < Texts.size(); ++I) {
        const std::string& A = Texts[I - 1];
        const std::string& B = Texts[I];
        const std::string Key = KeyOf(KeyMaker, B, Flags);
        const int Compared = Sign(C.Compare(A.data(), A.size(), B.data(), B.size(), Flags));
        ASSERT_EQ(Sign(Previous.compare(Key)), Compared)
            << "page " << CodePage << " flags " << Flags << " '" << A << "' / '" << B << "'";
        Previous = Key;
    }
}

const DWORD EveryFlag[] = {NORM_IGNORECASE, NORM_IGNORENONSPACE, NORM_IGNORESYMBOLS, SORT_STRINGSORT};

TEST(ByteCollation, KeysOfTextsOfEveryByteOrderAsCompareUnderEveryFlagCombination) {
    std::mt19937 Random(20261214);
    for (UINT CodePage : GetSupportedCodePages()) {
        if (!IsSingleByteCodePage(CodePage)) continue;
        const TByteCollation* C = TByteCollation::For(CodePage);
        ASSERT_NE(C, nullptr);
        const std::vector<std::string> Texts = EveryByteTexts(Random);
        for (unsigned Combination = 0; Combination < 16; ++Combination) {
            DWORD Flags = 0;
            for (unsigned F = 0; F < 4; ++F)
                if (Combination & (1u << F)) Flags |= EveryFlag[F];
            ExpectKeysOrderAsCompare(*C, *C, Texts, Flags, CodePage);
            if (HasFatalFailure()) return;
            // The buffer form writes the same key within its bound; appending
            // to earlier keys leaves them as they were.
            const std::string Before = "\x7F earlier";
            std::string Earlier = Before;
            for (const std::string& S : Texts) {
                const std::string Key = KeyOf(*C, S, Flags);
                C->AppendSortKey(S.data(), S.size(), Flags, Earlier);
                ASSERT_EQ(Earlier.substr(0, Before.size()), Before);
                ASSERT_EQ(Earlier.substr(Earlier.size() - Key.size()), Key);
                std::string Buffer(C->MaxSortKeyLength(S.size()), '\x55');
                const char* End = C->WriteSortKey(S.data(), S.size(), Flags, Buffer.data());
                ASSERT_LE(End - Buffer.data(), static_cast<std::ptrdiff_t>(Buffer.size()));
                ASSERT_EQ(std::string(static_cast<const char*>(Buffer.data()), End), Key)
                    << CodePage << " " << Flags;
            }
        }
    }
}

TEST(ByteCollation, EveryPageRanksItsWeightsInOneByteAndTwoByteRanksOrderAlike) {
    std::mt19937 Random(7);
    for (UINT CodePage : GetSupportedCodePages()) {
        if (!IsSingleByteCodePage(CodePage)) continue;
        const TByteCollation* C = TByteCollation::For(CodePage);
        const auto Wide = TByteCollation::WithWideRanks(CodePage);
        ASSERT_NE(Wide, nullptr);
        // No page has more than 255 weights on a level: a byte of one
        // element is a byte a level and the separator, or two bytes a level.
        bool SawPlain = false;
        for (int B = 0; B < 256; ++B) {
            const std::string S(1, static_cast<char>(B));
            if (C->Compare(S.data(), 1, "", 0, SORT_STRINGSORT) == 0) continue; // ignored
            const std::string Narrow = KeyOf(*C, S, 0), Wider = KeyOf(*Wide, S, 0);
            if (Narrow.size() == 4) {
                SawPlain = true;
                EXPECT_EQ(Wider.size(), 7u) << CodePage << " " << B;
                EXPECT_NE(Wider[0], 0) << CodePage << " " << B;
            }
            EXPECT_LE(Narrow.size(), Wider.size());
        }
        EXPECT_TRUE(SawPlain) << CodePage;
        const std::vector<std::string> Texts = EveryByteTexts(Random);
        for (DWORD Flags : FlagSets) {
            ExpectKeysOrderAsCompare(*C, *Wide, Texts, Flags, CodePage);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_EQ(TByteCollation::WithWideRanks(932), nullptr);
}

} // namespace
