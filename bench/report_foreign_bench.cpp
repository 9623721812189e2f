// What checking another program's document's end costs when a report is
// read. A report of Memo1, Ole1 holding N bytes, Memo2, the dictionary and
// the trailer, read from memory: Ole1's document another program's (its
// entry's end is held to where the rest of the stream reads as entries, the
// dictionary and the trailer), against the floor, the same report whose
// document of N bytes is in the container's own form (its count and its
// entry agree on its end: nothing is checked). And a prepared page of the
// same three objects unpacked: another program's document, whose end is
// where the rest of the page reads as whole objects, against the floor of
// the container's form. N = 64 KiB, 1 MiB and 16 MiB.
#include "report/objects/frOleView.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"
#include "report/engine/frView.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/OleCtnrs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using TBytes = std::vector<Byte>;

void Setup() {
    static const bool Done = [] {
        InitApplication();
        new TfrGlobals; // the library's world, kept for the process
        frInitOleView();
        return true;
    }();
    (void)Done;
}

TBytes Bytes(TMemoryStream& S) {
    const Byte* P = static_cast<const Byte*>(S.GetMemory());
    return TBytes(P, P + S.GetSize());
}

// Bytes as a stored document holds them: a storage's head, runs of zeros,
// small numbers, sector chains.
TBytes Document(size_t Size) {
    static const Byte Head[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    TBytes D(Head, Head + sizeof Head);
    for (size_t I = D.size(); I < Size; ++I)
        D.push_back(I % 7 == 0 ? 0 : I % 11 == 0 ? 0xFF : Byte((I * 13) & 0xFF));
    return D;
}

// The three objects written by the library, Ole1 holding Stand-in, then
// Stand-in replaced by Held (bare) with the end offsets moved to match; or,
// Prepared, the same objects as a prepared page's stream.
TBytes Written(const TBytes& Held, bool Prepared) {
    static const TBytes StandIn = {'K', 'O', 'L', 'E', 4, 0, 0, 0, 0xA5, 0x5A, 0xA5, 0x5A};
    TfrReport R;
    auto* Pages = static_cast<TfrPages*>(R.GetPages());
    TfrPage* P = Pages->GetPage(Pages->Add());
    for (const char* Name : {"Memo1", "Ole1", "Memo2"}) {
        TfrView* V = Name[0] == 'O' ? new TfrOLEView : CreateReportObject(gtMemo, "");
        V->Name = Name;
        V->SetBounds(10, 10, 80, 20);
        V->Memo->Add(Name);
        if (auto* O = dynamic_cast<TfrOLEView*>(V)) {
            TMemoryStream S;
            S.WriteBuffer(StandIn.data(), LongInt(StandIn.size()));
            S.SetPosition(0);
            O->OleContainer->LoadFromStream(&S);
        }
        P->Objects.push_back(V);
    }
    TMemoryStream S;
    if (Prepared) {
        WriteStreamByte(&S, 25);
        for (TfrView* V : P->Objects) {
            V->StreamMode = 1;
            V->ExpandedMemo->Assign(V->Memo);
            WriteStreamByte(&S, V->Kind);
            if (V->Kind == gtAddIn) WriteStreamString(&S, V->ClassName());
            V->SaveToStream(&S);
        }
    } else {
        R.SaveToStream(&S);
    }
    TBytes B = Bytes(S);
    const size_t At = size_t(std::search(B.begin(), B.end(), StandIn.begin(), StandIn.end()) - B.begin());
    B.erase(B.begin() + At, B.begin() + At + StandIn.size());
    B.insert(B.begin() + At, Held.begin(), Held.end());
    if (Prepared) return B;
    // Ole1's end offset (after its class name and page byte) and Memo2's.
    static const TBytes Class = {'T', 'f', 'r', 'O', 'L', 'E', 'V', 'i', 'e', 'w', 0};
    const size_t OleEnd =
        size_t(std::search(B.begin(), B.end(), Class.begin(), Class.end()) - B.begin()) + Class.size() + 1;
    const std::int32_t Shift = std::int32_t(Held.size()) - std::int32_t(StandIn.size());
    const std::int32_t End = std::int32_t(At + Held.size());
    std::memcpy(B.data() + OleEnd, &End, 4);
    std::int32_t MemoEnd;
    std::memcpy(&MemoEnd, B.data() + End + 2, 4);
    MemoEnd += Shift;
    std::memcpy(B.data() + End + 2, &MemoEnd, 4);
    return B;
}

TBytes Held(size_t Size, bool Foreign) {
    TBytes D = Document(Size);
    if (Foreign) return D;
    const std::int32_t Count = std::int32_t(Size - 8);
    D.resize(Size - 8);
    TBytes Own = {'K', 'O', 'L', 'E', 0, 0, 0, 0};
    std::memcpy(Own.data() + 4, &Count, 4);
    Own.insert(Own.end(), D.begin(), D.end());
    return Own;
}

void ReadReport(benchmark::State& State, bool Foreign) {
    Setup();
    const TBytes B = Written(Held(size_t(State.range(0)), Foreign), false);
    TMemoryStream S;
    S.WriteBuffer(B.data(), LongInt(B.size()));
    for (auto _ : State) {
        S.SetPosition(0);
        TfrReport R;
        R.LoadFromStream(&S);
        if (R.LastLoad != TfrReport::lrWhole) State.SkipWithError("not read whole");
        benchmark::DoNotOptimize(R.GetPages());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(B.size()));
}

void BM_ReportForeignDocument(benchmark::State& State) {
    ReadReport(State, true);
}
BENCHMARK(BM_ReportForeignDocument)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_ReportOwnFormFloor(benchmark::State& State) {
    ReadReport(State, false);
}
BENCHMARK(BM_ReportOwnFormFloor)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void UnpackPage(benchmark::State& State, bool Foreign) {
    Setup();
    const TBytes B = Written(Held(size_t(State.range(0)), Foreign), true);
    TfrReport R;
    auto* Pages = static_cast<TfrPages*>(R.GetPages());
    R.EMFPages->Insert(0, Pages->GetPage(Pages->Add()));
    TMemoryStream* S = R.EMFPages->GetPageInfo(0).Stream.get();
    S->Clear();
    S->WriteBuffer(B.data(), LongInt(B.size()));
    for (auto _ : State) {
        R.EMFPages->UnpackPage(0);
        if (R.EMFPages->GetPageInfo(0).Page->Objects.size() != 3) State.SkipWithError("not unpacked whole");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(B.size()));
}

void BM_PageForeignDocument(benchmark::State& State) {
    UnpackPage(State, true);
}
BENCHMARK(BM_PageForeignDocument)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_PageOwnFormFloor(benchmark::State& State) {
    UnpackPage(State, false);
}
BENCHMARK(BM_PageOwnFormFloor)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

} // namespace
