#include "ui/foundation/cxPCTypes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using TRows = std::vector<TcxPCLineIndexBounds>;

// Greedy rows of tabs 0..N-1 as the layout makes them before balancing.
TRows Greedy(const std::vector<int>& Extents, int W, int I) {
    TRows Rows;
    long long Running = 0;
    for (int V = 0; V < static_cast<int>(Extents.size()); ++V) {
        if (Rows.empty() || Running == 0 || Running + Extents[V] > W) {
            Rows.push_back({V, V});
            Running = 0;
        } else {
            Rows.back().Last = V;
        }
        Running += Extents[V] + I;
    }
    return Rows;
}

// The straightforward search the layout used to run: for each candidate
// largest free space, a table of which suffixes split into exactly r rows.
// Kept here as the reference the fast balancing must agree with.
void ReferenceBalance(TRows& Rows, size_t FirstRow, int W, int I, const std::vector<int>& Extents) {
    const size_t K = Rows.size() - FirstRow;
    if (K < 2) return;
    const int Base = Rows[FirstRow].First;
    const int N = Rows.back().Last - Base + 1;
    std::vector<long long> Sum(N + 1, 0);
    for (int J = 0; J < N; ++J)
        Sum[J + 1] = Sum[J] + Extents[Base + J];
    auto Length = [&](int A, int B) { return Sum[B] - Sum[A] + (long long)(B - A - 1) * I; };
    auto Solve = [&](long long F, std::vector<std::vector<char>>* Fin) {
        std::vector<std::vector<char>> T(K + 1, std::vector<char>(N + 1, 0));
        T[0][N] = 1;
        for (size_t R = 1; R <= K; ++R)
            for (int A = N - 1; A >= 0; --A)
                for (int B = A + 1; B <= N; ++B) {
                    const long long L = Length(A, B);
                    if (L > W) break;
                    if (W - L <= F && T[R - 1][B]) {
                        T[R][A] = 1;
                        break;
                    }
                }
        const bool Ok = T[K][0];
        if (Fin) *Fin = std::move(T);
        return Ok;
    };
    long long Lo = 0, Hi = W;
    if (!Solve(Hi, nullptr)) return;
    while (Lo < Hi) {
        const long long Mid = (Lo + Hi) / 2;
        if (Solve(Mid, nullptr))
            Hi = Mid;
        else
            Lo = Mid + 1;
    }
    std::vector<std::vector<char>> Fin;
    Solve(Lo, &Fin);
    int A = 0;
    for (size_t R = 0; R < K; ++R) {
        const size_t Left = K - R - 1;
        int Best = -1;
        for (int B = A + 1; B <= N; ++B) {
            const long long L = Length(A, B);
            if (L > W) break;
            if (W - L <= Lo && Fin[Left][B]) Best = B;
        }
        Rows[FirstRow + R] = {Base + A, Base + Best - 1};
        A = Best;
    }
}

std::string Show(const TRows& Rows) {
    std::string S;
    for (const auto& R : Rows)
        S += "[" + std::to_string(R.First) + ".." + std::to_string(R.Last) + "]";
    return S;
}

TEST(cxPCBalanceRows, KnownSplits) {
    struct TCase {
        std::vector<int> Extents;
        int W, I;
        std::string Expected;
    };
    const TCase Cases[] = {
        // Four equal tabs of which three fit: two rows of two.
        {{30, 30, 30, 30}, 100, 2, "[0..1][2..3]"},
        // Already even: unchanged.
        {{50, 50, 50, 50}, 100, 0, "[0..1][2..3]"},
        // The greedy rows leave 4 and 66 free; moving one tab evens them out.
        {{20, 20, 20, 30, 34}, 100, 2, "[0..2][3..4]"},
        // One row: nothing to balance.
        {{10, 20}, 100, 1, "[0..1]"},
    };
    for (const TCase& C : Cases) {
        TRows Rows = Greedy(C.Extents, C.W, C.I);
        cxPCBalanceRows(Rows, 0, C.W, C.I, C.Extents);
        EXPECT_EQ(Show(Rows), C.Expected);
    }
}

TEST(cxPCBalanceRows, AgreesWithTheReferenceSearchOnRandomStrips) {
    std::mt19937 Random(20261212);
    for (int Round = 0; Round < 4000; ++Round) {
        const int W = std::uniform_int_distribution<int>(2, Round % 4 == 0 ? 12 : 400)(Random);
        const int I = std::uniform_int_distribution<int>(0, Round % 3 == 0 ? 0 : 6)(Random);
        const int N = std::uniform_int_distribution<int>(1, Round % 5 == 0 ? 120 : 14)(Random);
        // Equal widths now and then: many splits tie.
        const int Same = std::uniform_int_distribution<int>(0, W - 1)(Random);
        std::vector<int> Extents(N);
        for (int& E : Extents)
            E = Round % 7 == 0 ? Same : std::uniform_int_distribution<int>(0, W - 1)(Random);
        const TRows Start = Greedy(Extents, W, I);
        // A run may begin after earlier rows the balancing leaves alone.
        const size_t FirstRow =
            Start.size() > 2 ? std::uniform_int_distribution<size_t>(0, Start.size() / 3)(Random) : 0;
        TRows Fast = Start, Reference = Start;
        cxPCBalanceRows(Fast, FirstRow, W, I, Extents);
        ReferenceBalance(Reference, FirstRow, W, I, Extents);
        ASSERT_EQ(Show(Fast), Show(Reference)) << "round " << Round << " W " << W << " I " << I
                                               << " from row " << FirstRow << " greedy " << Show(Start);
    }
}

} // namespace
