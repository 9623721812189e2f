// Takes arbitrary bytes as a cross data band's source text, as stored in a
// report, and opens the cross band editor on a page whose horizontal bands
// are Band1, MasterBand1 (one name ending in the other) and Child1. Each
// band's source is one whole entry of the text: it never holds a ";", the
// rebuilt text reads back to the same sources, and what the editor stores
// for its first band is what it shows.
#include "report/designer/frBandEditorForm.h"

#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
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
        TfrPage* Page = Pages->GetPage(Pages->Add());
        const std::pair<const char*, Byte> Bands[] = {{"PageHeader1", btPageHeader},
                                                      {"Band1", btMasterData},
                                                      {"MasterBand1", btDetailData},
                                                      {"CrossData1", btCrossData},
                                                      {"Child1", btChild}};
        for (const auto& [Name, Type] : Bands) {
            auto* B = dynamic_cast<TfrBandView*>(CreateReportObject(gtBand, ""));
            B->Name = Name;
            B->SetBandType(Type);
            Page->Objects.push_back(B);
        }
        Form = std::make_unique<TfrVBandEditorForm>(nullptr);
        this->Page = Page;
    }
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TfrReport> Report;
    TfrPages* Pages = nullptr;
    TfrPage* Page = nullptr;
    std::unique_ptr<TfrVBandEditorForm> Form;
};

TWorld& World() {
    static TWorld W;
    return W;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TWorld& W = World();
    const AnsiString Text(reinterpret_cast<const char*>(Data), Size);
    std::vector<std::pair<AnsiString, AnsiString>> Sources;
    for (const char* Band : {"Band1", "MasterBand1", "Child1"}) {
        AnsiString Source = frCrossBandSource(Text, Band);
        if (Source.find(';') != AnsiString::npos) std::abort();
        Sources.emplace_back(Band, std::move(Source));
    }
    const AnsiString Rebuilt = frCrossSourcesText(Sources);
    for (const auto& [Band, Source] : Sources)
        if (frCrossBandSource(Rebuilt, Band) != Source) std::abort();

    if (!W.Form->Prepare(W.Page, Text)) std::abort();
    if (W.Form->Sources.size() != 3 || W.Form->Sources != Sources) std::abort();
    const AnsiString Result = W.Form->Result();
    const Integer Shown = W.Form->CB1->GetItemIndex();
    const AnsiString First = frCrossBandSource(Result, "Band1");
    if (Shown == 1 ? First != W.Form->Edit1->GetText() : First != "[None]") std::abort();
    if (frCrossBandSource(Result, "Child1") != Sources[2].second) std::abort();
    return 0;
}
