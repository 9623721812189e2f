// Feeds arbitrary bytes to the prepared-report reader and draws every page
// that loaded, as the preview does: each page's objects are unpacked and
// drawn on a bitmap of the page's size at a small zoom, so pictures are
// decoded (bitmaps, metafiles, icons, JPEGs) and texts laid out. A file
// either loads or is refused with an exception of the platform's class;
// drawing a page either draws it or raises one, never reads past the bytes
// or takes memory out of proportion to them.
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// The preview's smallest useful zoom keeps the canvas small whatever paper
// a page names.
constexpr Integer PageBox = 200;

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
    TBitmap Canvas;
    Canvas.SetSize(PageBox, PageBox);
    for (Integer I = 0; I < Pages->GetCount(); ++I) {
        TfrPageInfo& Info = Pages->GetPageInfo(I);
        const Integer W = std::max<Integer>(1, Info.PrnInfo.PageWidth);
        const Integer H = std::max<Integer>(1, Info.PrnInfo.PageHeight);
        // The page's shape, scaled into the box.
        const Integer Across = W >= H ? PageBox : Integer(Int64(PageBox) * W / H);
        const Integer Down = W >= H ? Integer(Int64(PageBox) * H / W) : PageBox;
        Info.Visible = true;
        try {
            Pages->Draw(I, Canvas.GetCanvas(),
                        TRect{0, 0, std::max<Integer>(1, Across), std::max<Integer>(1, Down)});
        } catch (const Exception&) {
        }
        // As the preview does for a page scrolled away: its objects go.
        Info.Visible = false;
        Pages->Draw(I, Canvas.GetCanvas(), TRect{0, 0, 0, 0});
    }
    CurPage = nullptr;
    CurView = nullptr;
    Pages->Clear();
    return 0;
}
