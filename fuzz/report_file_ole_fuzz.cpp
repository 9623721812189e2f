// Report files holding an embedded document that another program wrote: the
// first byte picks the stream, the rest is the document (forms 0 and 1) or
// the whole report stream (form 2), read with the embedded-document object
// linked as the program links it.
//   0  version 25: Memo1, Ole1 holding the bytes, Memo2; each entry's end
//      offset right. Memo2 follows whole; either it loads without a
//      message, Ole1 holds exactly the bytes and it writes back to the same
//      bytes, or (bytes from which the rest reads as entries, the
//      dictionary and the trailer) Ole1 is left out with the message that
//      names it.
//   1  version 23, Ole1 alone holding the bytes, no end offsets: the
//      container's own form loads; anything else is refused with the
//      message naming Ole1 and leaves one empty page.
//   2  any stream: it reads to an end, and what was read writes back to a
//      stream that reads and writes to the same bytes.
//   3  as 0 with a fixed document, the first four bytes Ole1's end offset:
//      Memo1 and Memo2 always load whole; Ole1 is kept exactly when the
//      offset is right, else left out with the message (an offset of 0
//      tells no end: the file is refused, naming Ole1).
#include "report/objects/frOleView.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frReportFile.h"
#include "report/engine/frView.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/OleCtnrs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

std::vector<AnsiString> Shown;

void Setup() {
    static const bool Done = [] {
        InitApplication();
        new TfrGlobals; // lives as long as the process
        frInitOleView();
        SetDialogResponder([](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind == dkMessageBox) Shown.push_back(R.Text);
            A = TDialogAnswer(R.Kind == dkMessageBox ? IDOK : IDCANCEL);
            return true;
        });
        return true;
    }();
    (void)Done;
}

TBytes Bytes(TMemoryStream& S) {
    const auto* P = static_cast<const std::uint8_t*>(S.GetMemory());
    return TBytes(P, P + S.GetSize());
}

TfrPages* Pages(TfrReport& R) {
    return static_cast<TfrPages*>(R.GetPages());
}

TfrView* Find(TfrReport& R, const char* Name) {
    for (Integer P = 0; P < Pages(R)->GetCount(); ++P)
        for (TfrView* V : Pages(R)->GetPage(P)->Objects)
            if (V->Name == Name) return V;
    return nullptr;
}

void SetInt32(TBytes& B, size_t At, std::int32_t V) {
    std::memcpy(B.data() + At, &V, sizeof V);
}

std::int32_t Int32(const TBytes& B, size_t At) {
    std::int32_t V;
    std::memcpy(&V, B.data() + At, sizeof V);
    return V;
}

const char* const LeftOut = "Ole1: the document of another program it holds does not end where the report says";

// Memo1, Ole1 (holding a stand-in), Memo2 written by the library, then the
// stand-in replaced by Document and the end offsets moved to match;
// OleEnd, where Ole1's end offset is stored.
TBytes ThreeObjects(const TBytes& Document, size_t* OleEnd = nullptr) {
    static const TBytes StandIn = {'K', 'O', 'L', 'E', 3, 0, 0, 0, 0xA5, 0x5A, 0xA5};
    TfrReport R;
    TfrPage* P = Pages(R)->GetPage(Pages(R)->Add());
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
    // Written twice: the first reading settles what the printer adjusts.
    TMemoryStream S, Settled;
    R.SaveToStream(&S);
    S.SetPosition(0);
    TfrReport Again;
    Again.LoadFromStream(&S);
    Again.SaveToStream(&Settled);
    TBytes B = Bytes(Settled);
    const size_t At = size_t(std::search(B.begin(), B.end(), StandIn.begin(), StandIn.end()) - B.begin());
    const size_t OldEnd = At + StandIn.size();
    static const TBytes Class = {'T', 'f', 'r', 'O', 'L', 'E', 'V', 'i', 'e', 'w', 0};
    const size_t OleEndAt =
        size_t(std::search(B.begin(), B.end(), Class.begin(), Class.end()) - B.begin()) + Class.size() + 1;
    // Memo2's entry follows: kind, page, end offset.
    const size_t MemoEndAt = OldEnd + 2;
    if (B[OldEnd] != gtMemo || size_t(Int32(B, OleEndAt)) != OldEnd) std::abort();
    const std::int32_t Shift = std::int32_t(Document.size()) - std::int32_t(StandIn.size());
    SetInt32(B, MemoEndAt, Int32(B, MemoEndAt) + Shift);
    SetInt32(B, OleEndAt, std::int32_t(At + Document.size()));
    B.erase(B.begin() + At, B.begin() + OldEnd);
    B.insert(B.begin() + At, Document.begin(), Document.end());
    if (OleEnd) *OleEnd = OleEndAt;
    return B;
}

bool MemosWhole(TfrReport& R) {
    TfrView* M1 = Find(R, "Memo1");
    TfrView* M2 = Find(R, "Memo2");
    return M1 && M2 && M1->Memo->GetText() == "Memo1\r\n" && M2->Memo->GetText() == "Memo2\r\n";
}

// Ole1 left out, said once, everything else there.
bool LeftOutSaying(TfrReport& R) {
    return !Find(R, "Ole1") && Shown.size() == 1 && Shown[0].find(LeftOut) != AnsiString::npos &&
           R.LastLoad == TfrReport::lrPartly && MemosWhole(R);
}

// Version 23: one page, then Ole1 holding Document, no end offsets.
TBytes OldStream(const TBytes& Document) {
    TMemoryStream S;
    WriteStreamByte(&S, 23);
    WriteStreamWord(&S, 0);
    WriteStreamWord(&S, 0);
    WriteStreamString(&S, "\001");
    WriteStreamByte(&S, frTagPage);
    for (Integer V : {9, 2100, 2970, 36, 36, 36, 36})
        WriteStreamInteger(&S, V);
    WriteStreamByte(&S, 0);
    WriteStreamWord(&S, 0);
    WriteStreamWord(&S, 0xFFFF);
    WriteStreamInteger(&S, 1);
    WriteStreamInteger(&S, 0);
    WriteStreamByte(&S, gtAddIn);
    WriteStreamString(&S, "TfrOLEView");
    WriteStreamByte(&S, 0);
    WriteStreamString(&S, "Ole1");
    for (Integer V : {20, 40, 120, 80})
        WriteStreamInteger(&S, V);
    WriteStreamWord(&S, 1);
    WriteStreamWord(&S, 0);
    WriteStreamInteger(&S, 1000);
    WriteStreamInteger(&S, 0);
    WriteStreamWord(&S, 0);
    WriteStreamInteger(&S, 0x1FFFFFFF);
    WriteStreamInteger(&S, 0);
    WriteStreamString(&S, "");
    TStringList None;
    WriteStreamStrings(&S, &None);
    WriteStreamStrings(&S, &None);
    WriteStreamWord(&S, 1);
    WriteStreamByte(&S, 1);
    if (!Document.empty()) S.WriteBuffer(Document.data(), LongInt(Document.size()));
    WriteStreamByte(&S, frTagTrailer);
    return Bytes(S);
}

void Read(TfrReport& R, const TBytes& B) {
    TMemoryStream S;
    if (!B.empty()) S.WriteBuffer(B.data(), LongInt(B.size()));
    S.SetPosition(0);
    R.LoadFromStream(&S);
}

TBytes Written(TfrReport& R) {
    TMemoryStream S;
    R.SaveToStream(&S);
    TBytes B = Bytes(S);
    B.resize(B.size() - 8); // the change date
    return B;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    Setup();
    Shown.clear();
    const TBytes Rest(Data + 1, Data + Size);
    const int Form = Data[0] % 4;
    TfrReport R;
    if (Form == 0) {
        const TBytes In = ThreeObjects(Rest);
        Read(R, In);
        auto* O = dynamic_cast<TfrOLEView*>(Find(R, "Ole1"));
        if (!O) {
            if (!LeftOutSaying(R)) std::abort();
            return 0;
        }
        if (!Shown.empty() || !MemosWhole(R)) std::abort();
        if (!O->OleContainer->HasObject()) std::abort();
        if (O->OleContainer->IsForeign() && O->OleContainer->GetData() != Rest) std::abort();
        if (Written(R) != TBytes(In.begin(), In.end() - 8)) std::abort();
        return 0;
    }
    if (Form == 3) {
        if (Rest.size() < 4) return 0;
        static const TBytes Document = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0, 0, 0,
                                        0,    0,    0x3E, 0,    3,    0,    0xFE, 0xFF, 9, 0, 6, 0, 0, 0};
        size_t EndAt = 0;
        TBytes In = ThreeObjects(Document, &EndAt);
        const std::int32_t Right = Int32(In, EndAt), End = Int32(Rest, 0);
        SetInt32(In, EndAt, End);
        Read(R, In);
        if (End == 0) {
            // An entry that tells no end: the file is refused, saying why.
            if (Shown.size() != 1 || Shown[0].find("Ole1 holds a document of another program") == AnsiString::npos ||
                Pages(R)->GetCount() != 1 || !Pages(R)->GetPage(0)->Objects.empty())
                std::abort();
        } else if (End == Right) {
            auto* O = dynamic_cast<TfrOLEView*>(Find(R, "Ole1"));
            if (!Shown.empty() || !O || !MemosWhole(R) || O->OleContainer->GetData() != Document) std::abort();
        } else if (!LeftOutSaying(R)) {
            std::abort();
        }
        return 0;
    }
    if (Form == 1) {
        Read(R, OldStream(Rest));
        auto* O = dynamic_cast<TfrOLEView*>(Find(R, "Ole1"));
        if (O && O->OleContainer->IsForeign()) std::abort();
        const bool Named =
            !Shown.empty() && Shown[0].find("Ole1 holds a document of another program") != AnsiString::npos;
        const bool OwnHead = Rest.size() >= 4 && (std::memcmp(Rest.data(), "KOLE", 4) == 0 ||
                                                  std::memcmp(Rest.data(), "KOLF", 4) == 0);
        // Bytes that are not the container's form are always refused so.
        if (!OwnHead && !Named) std::abort();
        if (Named &&
            (O || Shown.size() != 1 || Pages(R)->GetCount() != 1 || !Pages(R)->GetPage(0)->Objects.empty()))
            std::abort();
        return 0;
    }
    Read(R, Rest);
    auto Save = [](TfrReport& From) {
        TMemoryStream S;
        From.SaveToStream(&S);
        return Bytes(S);
    };
    TBytes First;
    try {
        First = Save(R);
    } catch (const EWriteError&) {
        return 0; // a text longer than the stream can carry
    }
    TfrReport Again, Third;
    Read(Again, First);
    const TBytes Second = Save(Again);
    Read(Third, Second);
    const TBytes Last = Save(Third);
    // The last 8 bytes are the change date.
    if (Second.size() != Last.size() || Second.size() < 8 ||
        !std::equal(Second.begin(), Second.end() - 8, Last.begin()))
        std::abort();
    return 0;
}
