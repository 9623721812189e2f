// One text comparison on short keys (10-20 characters, mixed case, many
// sharing their start), 1,024 pairs a pass: the locale comparison
// (CompareStringA, case-sensitive and case-blind) beside strcoll in
// C.UTF-8, strcmp, and memcmp of precomputed sort keys (the floors).
#include "platform/os/ByteCollation.h"
#include "platform/os/Locale.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Keys() {
    static const char* Words[] = {"alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel"};
    std::vector<std::string> Out;
    for (unsigned I = 0; I < 1025; ++I) {
        const unsigned K = I * 2654435761u;
        Out.push_back(std::string(Words[K % 8]) + std::to_string(K % 1000003u));
    }
    return Out;
}

template <class F> void Pairs(benchmark::State& State, F Compare) {
    const std::vector<std::string> K = Keys();
    for (auto _ : State)
        for (std::size_t I = 0; I + 1 < K.size(); ++I)
            benchmark::DoNotOptimize(Compare(K[I], K[I + 1]));
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(K.size() - 1));
}

void CompareA(benchmark::State& State, DWORD Flags) {
    Pairs(State, [Flags](const std::string& A, const std::string& B) {
        return CompareStringA(LOCALE_USER_DEFAULT, Flags, A.data(), static_cast<int>(A.size()), B.data(),
                              static_cast<int>(B.size()));
    });
}

void BM_CompareStringA(benchmark::State& State) {
    CompareA(State, 0);
}
BENCHMARK(BM_CompareStringA);

void BM_CompareStringAIgnoreCase(benchmark::State& State) {
    CompareA(State, NORM_IGNORECASE);
}
BENCHMARK(BM_CompareStringAIgnoreCase);

void BM_FloorStrcoll(benchmark::State& State) {
    if (!std::setlocale(LC_COLLATE, "C.UTF-8")) State.SkipWithError("no C.UTF-8 locale");
    Pairs(State,
          [](const std::string& A, const std::string& B) { return std::strcoll(A.c_str(), B.c_str()); });
    std::setlocale(LC_COLLATE, "C");
}
BENCHMARK(BM_FloorStrcoll);

void BM_FloorStrcmp(benchmark::State& State) {
    Pairs(State,
          [](const std::string& A, const std::string& B) { return std::strcmp(A.c_str(), B.c_str()); });
}
BENCHMARK(BM_FloorStrcmp);

void BM_FloorSortKeyMemcmp(benchmark::State& State) {
    std::vector<std::string> K = Keys();
    for (std::string& S : K) {
        std::string Key;
        TByteCollation::For(1252)->AppendSortKey(S.data(), S.size(), 0, Key);
        S = Key;
    }
    for (auto _ : State)
        for (std::size_t I = 0; I + 1 < K.size(); ++I)
            benchmark::DoNotOptimize(K[I].compare(K[I + 1]));
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(K.size() - 1));
}
BENCHMARK(BM_FloorSortKeyMemcmp);

// Making the sort key of a 10-character text (letters of both cases and
// digits), appended to a buffer kept between calls as the sorts keep
// theirs; "key_bytes" is the key's length.
void MakeKeys(benchmark::State& State, DWORD Flags) {
    std::vector<std::string> Texts;
    for (const std::string& S : Keys())
        Texts.push_back((S + "0123456789").substr(0, 10));
    const TByteCollation* C = TByteCollation::For(1252);
    std::string Key;
    for (auto _ : State)
        for (const std::string& S : Texts) {
            Key.clear();
            C->AppendSortKey(S.data(), S.size(), Flags, Key);
            benchmark::DoNotOptimize(Key.data());
        }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Texts.size()));
    State.counters["key_bytes"] = static_cast<double>(Key.size());
}
// The same keys written one after another into a buffer sized beforehand,
// as the data controller writes them.
void BM_WriteSortKeyIgnoreCase(benchmark::State& State) {
    std::vector<std::string> Texts;
    for (const std::string& S : Keys())
        Texts.push_back((S + "0123456789").substr(0, 10));
    const TByteCollation* C = TByteCollation::For(1252);
    std::string Buffer(Texts.size() * C->MaxSortKeyLength(10), '\0');
    for (auto _ : State) {
        char* Out = Buffer.data();
        for (const std::string& S : Texts)
            Out = C->WriteSortKey(S.data(), S.size(), NORM_IGNORECASE, Out);
        benchmark::DoNotOptimize(Out);
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Texts.size()));
}
BENCHMARK(BM_WriteSortKeyIgnoreCase);

void BM_AppendSortKey(benchmark::State& State) {
    MakeKeys(State, 0);
}
BENCHMARK(BM_AppendSortKey);
void BM_AppendSortKeyIgnoreCase(benchmark::State& State) {
    MakeKeys(State, NORM_IGNORECASE);
}
BENCHMARK(BM_AppendSortKeyIgnoreCase);

} // namespace
