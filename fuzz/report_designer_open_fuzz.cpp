// Opens arbitrary bytes in the designer window the way a user opens a file
// there: the first byte picks the road, the rest is the file.
//   0: File, Open of a report file (".frf"), through the open dialog;
//   1: File, Open of a dictionary file (".frd"), through the same dialog;
//   2: File, New from template (".frt"): the "New report" dialog shows the
//      template's description and picture, and OK loads its pages.
// Message boxes are answered with OK and the password question with Cancel,
// as a user might. Whatever the file, the designer is left on a page of the
// report, and every page then draws on the design surface with all its
// objects selected and their bounds and position box shown.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerPage.h"
#include "report/designer/frTemplForm.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frView.h"

#include "FuzzTempDir.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WindowDefs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct TWorld {
    TWorld() {
        OSDir = MakeFuzzTempDir("keldro-designer-open-fuzz-");
        // The designer's settings go to a store of the target's own.
        ::setenv("XDG_CONFIG_HOME", OSDir.c_str(), 1);
        ::setenv("KELDRO_HEADLESS", "1", 1);
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
        frInitDesigner();
        Report = std::make_unique<TfrReport>();
        Report->SetName("Report1");
        Pages = new TfrPages(Report.get());
        Report->SetPages(Pages);
        Report->Activate();
        CurReport = Report.get();
        Pages->GetPage(Pages->Add())->CreateUniqueName();
        Dir = "C:" + PathFromOS(OSDir);
        SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            switch (R.Kind) {
            case dkMessageBox:
                A.Result = IDOK;
                return true;
            case dkOpenFile:
                A = TDialogAnswer(IDOK, File.c_str(), FilterIndex);
                return true;
            case dkForm:
                if (auto* T = dynamic_cast<TfrTemplForm*>(R.Form)) {
                    // The one template listed is chosen: its description
                    // and picture are read for the dialog.
                    if (T->LV1->GetCount() != 1) std::abort();
                    T->LV1->SetItemIndex(0);
                    A.Result = mrOk;
                } else {
                    A.Result = mrCancel;
                }
                return true;
            default:
                A.Result = IDCANCEL;
                return true;
            }
        });
        Designer = std::make_unique<TfrDesignerForm>(true);
        Designer->Show();
        Designer->TemplateDir = Dir;
    }
    std::string OSDir;
    AnsiString Dir;
    std::string File; // the name the open dialog answers with
    Integer FilterIndex = 1;
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TfrReport> Report;
    TfrPages* Pages = nullptr; // owned by the report
    std::unique_ptr<TfrDesignerForm> Designer;
};

// Never destroyed: its windows would outlive the window layer's tables at
// exit; it stays reachable instead.
TWorld& World() {
    static TWorld* W = new TWorld;
    return *W;
}

void DrawEveryPage(TWorld& W) {
    TfrDesignerForm* D = W.Designer.get();
    if (!D->GetCurrentPage() || W.Pages->GetCount() < 1) std::abort();
    for (Integer I = 0; I < W.Pages->GetCount(); ++I) {
        D->SetCurrentPage(I);
        if (D->GetCurrentPage() != W.Pages->GetPage(I)) std::abort();
        D->SelectAll();
        D->Surface->ComputeSelectionBounds();
        D->Surface->Draw(10000, nullptr);
        D->Surface->DrawPositionBox();
        D->UnselectAll();
    }
    D->SetCurrentPage(0);
}

} // namespace

// The designer window is made before the first input, so that making it
// does not count against the first input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    TWorld& W = World();
    const Byte Road = Data[0] % 3;
    static const char* const Names[] = {"Opened.frf", "Opened.frd", "Template.frt"};
    W.File = W.OSDir + "/" + Names[Road];
    std::ofstream(W.File, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data + 1), std::streamsize(Size - 1));
    W.FilterIndex = Road == 1 ? 2 : 1;
    TfrDesignerForm* D = W.Designer.get();
    D->SetModified(false);
    try {
        if (Road == 2)
            D->NewFromTemplateCommand();
        else
            D->OpenCommand();
    } catch (const Exception&) {
        // The platform's exception dialog; the designer keeps its state.
    }
    DrawEveryPage(W);
    ::unlink((W.OSDir + "/" + Names[Road]).c_str());
    // The next input starts from one empty page.
    D->SetModified(false);
    D->NewCommand();
    return 0;
}
