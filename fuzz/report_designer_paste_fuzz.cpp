// Pastes arbitrary clipboard entries onto a design page that already holds a
// page header, a master data band and a memo. The input is split into up to
// four entries: a count byte, then per entry a 16-bit length and that many
// bytes (the last entry takes the rest). Every entry becomes one whole
// object on the page or nothing: the page grows by exactly the objects
// returned, each selected, named as no other object of the report, and
// writing it back as an entry reads to an object again.
#include "report/designer/frDesignerClipboard.h"

#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frView.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
struct TWorld {
    TWorld() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
        Report = std::make_unique<TfrReport>();
        Pages = new TfrPages(Report.get());
        Report->SetPages(Pages);
        Report->Activate();
        Pages->Add();
    }
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TfrReport> Report;
    TfrPages* Pages = nullptr;
};

TWorld& World() {
    static TWorld W;
    return W;
}

void Fill(TfrPage* Page) {
    Page->Clear();
    for (Byte Type : {Byte(btPageHeader), Byte(btMasterData)}) {
        auto* Band = dynamic_cast<TfrBandView*>(CreateReportObject(gtBand, ""));
        Band->SetBandType(Type);
        Band->SetBounds(0, 40 * Type, 700, 30);
        Band->CreateUniqueName();
        Page->Objects.push_back(Band);
    }
    TfrView* Memo = CreateReportObject(gtMemo, "");
    Memo->SetBounds(10, 50, 96, 20);
    Memo->CreateUniqueName();
    Page->Objects.push_back(Memo);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TfrPage* Page = World().Pages->GetPage(0);
    Fill(Page);
    std::vector<std::unique_ptr<TMemoryStream>> Streams;
    size_t At = 0;
    const size_t Count = Size ? 1 + Data[At++] % 4 : 0;
    for (size_t I = 0; I < Count; ++I) {
        size_t Length = Size - At;
        if (I + 1 < Count && Size - At >= 2) {
            Length = std::min(Size - At - 2, size_t(Data[At] | (Data[At + 1] << 8)));
            At += 2;
        }
        Streams.push_back(std::make_unique<TMemoryStream>());
        if (Length) Streams.back()->WriteBuffer(Data + At, LongInt(Length));
        At += Length;
    }
    std::vector<TStream*> Entries;
    for (auto& S : Streams)
        Entries.push_back(S.get());
    const size_t Before = Page->Objects.size();
    const std::vector<TfrView*> Added = frPasteEntries(Page, Entries, {-37, -5, 4, nullptr});
    if (Added.size() > Entries.size() || Page->Objects.size() != Before + Added.size()) std::abort();
    for (size_t I = 0; I < Added.size(); ++I) {
        TfrView* V = Added[I];
        if (Page->Objects[Before + I] != V || !V->Selected) std::abort();
        if (World().Report->FindObject(V->Name) != V) std::abort();
        for (TfrView* O : Page->Objects)
            if (O != V && SameText(O->Name, V->Name)) std::abort();
        TMemoryStream Again;
        frWriteClipboardEntry(V, &Again);
        if (!frReadClipboardEntry(&Again)) std::abort();
    }
    Page->Clear();
    CurView = nullptr;
    return 0;
}
