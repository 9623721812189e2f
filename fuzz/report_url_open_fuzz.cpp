// The address a URL object of a prepared page hands to the opener when it is
// clicked in the preview. The input is the object's tag, as a loaded file
// may carry any bytes there. Hovering shows the tag; a click opens it only
// when it is a web address the shell would open as one plain argument, and
// then exactly the tag without the blanks around it; anything else is shown
// instead. Nothing else may reach the opener.
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"

#include "platform/os/Shell.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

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
        Owner = std::make_unique<TComponent>(nullptr);
        Report = new TfrReport(Owner.get());
        Pages = new TfrPages(Report);
        Report->SetPages(Pages);
        Report->Activate();
        Page = Pages->GetPage(Pages->Add());
        SetShellLauncher([this](const AnsiString& Target) {
            Opened.push_back(Target);
            return true;
        });
        SetShellExecuteRecorder([this](const AnsiString&, const AnsiString& File, INT) { Asked.push_back(File); });
    }
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TComponent> Owner;
    TfrReport* Report = nullptr;
    TfrPages* Pages = nullptr;
    TfrPage* Page = nullptr;
    std::vector<AnsiString> Opened, Asked;
};

TWorld& World() {
    static TWorld W;
    return W;
}

void Check(bool Condition) {
    if (!Condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TWorld& W = World();
    const AnsiString Tag(reinterpret_cast<const char*>(Data), Size);
    TfrEMFPages* E = W.Report->EMFPages;
    E->Clear();
    E->Add(W.Page);
    E->GetPageInfo(0).UseMargins = true;
    {
        TfrMemoView Memo;
        Memo.Name = "URL1";
        Memo.SetBounds(10, 20, 100, 18);
        Memo.StreamMode = 1;
        Memo.Tag = Tag;
        TMemoryStream* S = E->GetPageInfo(0).Stream.get();
        S->Seek(Int64(0), soEnd);
        WriteStreamByte(S, gtMemo);
        Memo.SaveToStream(S);
    }
    E->UnpackPage(0);
    const AnsiString Stored = E->GetPageInfo(0).Page->Objects.at(0)->Tag;
    AnsiString Hint;
    TCursor Cursor = crDefault;
    Check(E->DoClick(0, TPoint{20, 25}, false, Hint, Cursor));
    Check(Cursor == crHandPoint && Hint == Stored);
    W.Opened.clear();
    W.Asked.clear();
    Hint = "before";
    Check(E->DoClick(0, TPoint{20, 25}, true, Hint, Cursor));
    // The shell sees the tag up to its first zero byte, as a C string.
    const AnsiString AsText = Stored.substr(0, Stored.find('\0'));
    Check(W.Opened.size() <= 1 && W.Asked.size() <= 1);
    if (!W.Asked.empty()) {
        // Asked: an address of the web, without the "@" of a mail address.
        Check(W.Asked[0] == AsText && Hint.empty());
        Check(Stored.find('@') == AnsiString::npos && IsOpenableLink(Stored));
    } else {
        Check(Hint == Stored);
    }
    if (!W.Opened.empty()) {
        // Opened: only what the shell's rule lets through, exactly as asked
        // but for the blanks and control characters around it, which the
        // opener drops (in UTF-8, as the opener reads it).
        std::size_t First = 0, End = AsText.size();
        while (First < End && static_cast<unsigned char>(AsText[First]) <= ' ')
            ++First;
        while (End > First && static_cast<unsigned char>(AsText[End - 1]) <= ' ')
            --End;
        Check(W.Opened[0] == AnsiString(AnsiToUtf8(AsText.substr(First, End - First))));
        Check(IsShellOpenTarget("open", W.Opened[0]));
        Check(StartsText("http://", W.Opened[0]) || StartsText("https://", W.Opened[0]));
    }
    CurPage = nullptr;
    CurView = nullptr;
    E->Clear();
    return 0;
}
