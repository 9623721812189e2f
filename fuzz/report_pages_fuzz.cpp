// Feeds arbitrary bytes to the prepared-report reader (".frp" in the current
// and older layouts, the metafile layout included). A file either loads or
// is refused with an exception of the platform's class; it never reads or
// allocates past its bytes, and never loops. What loaded unpacks page by
// page (or refuses a page the same way), and saves to a file that loads and
// saves again to the same bytes.
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct TWorld {
    TWorld() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
        Report = std::make_unique<TfrReport>();
        Report->Activate();
    }
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TfrReport> Report;
};

TWorld& World() {
    static TWorld W;
    return W;
}

bool Same(TMemoryStream& A, TMemoryStream& B) {
    return A.GetSize() == B.GetSize() && std::memcmp(A.GetMemory(), B.GetMemory(), size_t(A.GetSize())) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TfrEMFPages* Pages = World().Report->EMFPages;
    TMemoryStream S;
    if (Size) S.WriteBuffer(Data, LongInt(Size));
    S.SetPosition(0);
    try {
        Pages->LoadFromStream(&S);
    } catch (const Exception&) {
        Pages->Clear();
        return 0;
    }
    for (Integer I = 0; I < Pages->GetCount(); ++I) {
        try {
            Pages->UnpackPage(I);
        } catch (const Exception&) {
        }
    }
    CurPage = nullptr;
    CurView = nullptr;
    TMemoryStream Once, Twice;
    Pages->SaveToStream(&Once);
    Once.SetPosition(0);
    Pages->LoadFromStream(&Once);
    Pages->SaveToStream(&Twice);
    if (!Same(Once, Twice)) std::abort();
    Pages->Clear();
    return 0;
}
