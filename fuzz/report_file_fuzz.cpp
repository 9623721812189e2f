// Feeds arbitrary bytes to the report's readers: the first byte picks the
// form (0 a report stream as ".frf" files hold it, 1 the form property
// "ReportForm" of a report stored in its form, 2 a template file ".frt"),
// the rest is the data. Every reader ends (the stream is read forward), a
// refused stream leaves one empty page, the pages read so far (classes
// that are not linked) or the previous pages (a newer version), what was
// read writes back to a stream that reads and writes to the same bytes,
// what was read prepares, and every page the build wrote reads back. For the
// build to end soon, the records a band's source asks for are held to a few
// and scripts (the script targets' input) are left out.
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"
#include "report/engine/frView.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The texts of the message boxes shown for the input being run.
std::vector<AnsiString> Shown;

void Setup() {
    static const bool Done = [] {
        InitApplication();
        new TfrGlobals; // lives as long as the process
        // Message boxes are answered with OK; the password dialog is cancelled.
        SetDialogResponder([](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind == dkMessageBox) Shown.push_back(R.Text);
            A = TDialogAnswer(R.Kind == dkMessageBox ? IDOK : IDCANCEL);
            return true;
        });
        return true;
    }();
    (void)Done;
}

std::uint8_t* Bytes(TMemoryStream& S) {
    return static_cast<std::uint8_t*>(S.GetMemory());
}

// Prepares what was read, without any window.
void Prepare(TfrReport& Report) {
    auto* Pages = static_cast<TfrPages*>(Report.GetPages());
    for (Integer I = 0; I < Pages->GetCount(); ++I) {
        auto* Page = static_cast<TfrPage*>(Pages->GetPage(I));
        Page->Script->Clear();
        for (TfrView* V : Page->Objects) {
            V->Script->Clear();
            const AnsiString& Source = V->DisplayFormatText;
            if (V->Kind == gtBand && !Source.empty() && Source[0] >= '1' && Source[0] <= '9')
                V->DisplayFormatText = AnsiString(1, char('1' + Source.size() % 3));
        }
    }
    Report.ShowProgress = false;
    Report.PrepareReport();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    Setup();
    Shown.clear();
    const int Form = Data[0] % 3;
    TMemoryStream S;
    if (Size > 1) S.WriteBuffer(Data + 1, LongInt(Size - 1));
    S.SetPosition(0);
    TfrReport Report;
    auto* Pages = static_cast<TfrPages*>(Report.GetPages());
    try {
        if (Form == 0) {
            Report.LoadFromStream(&S);
        } else if (Form == 1) {
            Report.StoreInDFM = true;
            Report.ReadBinaryData(&S);
            Report.Loaded();
        } else {
            Report.LoadTemplateFromStream(&S, nullptr, nullptr, true);
        }
    } catch (const EReadError&) {
        // The form property or the template's head was refused before any page.
        if (Pages->GetCount() != 0) std::abort();
        return 0;
    } catch (const EInvalidGraphic&) {
        return 0; // a template's picture that does not load
    }
    // A refused stream: a newer version leaves the (empty) pages, anything
    // else leaves one empty page.
    const bool Refused = std::find(Shown.begin(), Shown.end(), "Unsupported FRF format") != Shown.end();
    if (Refused) {
        const std::uint8_t* Stream = Form == 1 ? (Size > 9 ? Data + 9 : nullptr) : Data + 1;
        const bool Newer = Form != 2 && Stream && Stream<Data + Size&& * Stream> 25;
        if (Newer ? Pages->GetCount() != 0
                  : Pages->GetCount() != 1 || !static_cast<TfrPage*>(Pages->GetPage(0))->Objects.empty())
            std::abort();
    }
    // What was read writes back; once written, it reads and writes to the
    // same bytes (the first writing settles papers the printer adjusts).
    TMemoryStream First;
    try {
        Report.SaveToStream(&First);
    } catch (const EWriteError&) {
        return 0; // a text longer than the stream can carry
    }
    auto Resaved = [](TMemoryStream& From, TMemoryStream& To) {
        TfrReport Again;
        From.SetPosition(0);
        Again.LoadFromStream(&From);
        Again.SaveToStream(&To);
    };
    TMemoryStream Second, Third;
    Resaved(First, Second);
    Resaved(Second, Third);
    // The last 8 bytes are the change date.
    if (Second.GetSize() != Third.GetSize() || Second.GetSize() < 8 ||
        std::memcmp(Bytes(Second), Bytes(Third), size_t(Second.GetSize() - 8)) != 0)
        std::abort();
    Prepare(Report);
    for (Integer I = 0; I < Report.EMFPages->GetCount(); ++I) {
        try {
            Report.EMFPages->UnpackPage(I);
        } catch (const EReadError&) {
            std::abort();
        }
    }
    return 0;
}
