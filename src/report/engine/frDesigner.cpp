#include "report/engine/frDesigner.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frReportFile.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

#include <memory>
#include <vector>

TfrReportDesignerClass frDesignerClass = nullptr;
TfrEditorHooks frEditorHooks;

TfrPropEditor frHookedEditor(TfrPropEditor TfrEditorHooks::*Hook) {
    if (!(frEditorHooks.*Hook)) return {};
    return [Hook](TObject* Object) { frCallEditorHook(Hook, Object); };
}

void frCallEditorHook(TfrPropEditor TfrEditorHooks::*Hook, TObject* Object) {
    // A copy: the editor may close the designer that installed the hook.
    const TfrPropEditor Editor = frEditorHooks.*Hook;
    if (Editor) Editor(Object);
}

namespace {
constexpr Integer ConfirmCaption = 55006, SaveChangesText = 55306;

// Makes the library's help file the application's until the scope ends.
class THelpFileScope {
public:
    THelpFileScope() : FSaved(Application ? Application->GetHelpFile() : AnsiString()) {
        if (Application) Application->SetHelpFile(frHelpFile);
    }
    ~THelpFileScope() {
        if (Application) Application->SetHelpFile(FSaved);
    }
    THelpFileScope(const THelpFileScope&) = delete;
    THelpFileScope& operator=(const THelpFileScope&) = delete;

private:
    AnsiString FSaved;
};
} // namespace

namespace {
// The designer windows alive: the one open, and one a preview's Edit
// opened over it.
std::vector<TfrReportDesigner*>& LiveDesigners() {
    static std::vector<TfrReportDesigner*> Live;
    return Live;
}
} // namespace

TfrReportDesigner::TfrReportDesigner(bool AFirstInstance) : TForm(nullptr), FirstInstance(AFirstInstance) {
    LiveDesigners().push_back(this);
}

TfrReportDesigner::~TfrReportDesigner() {
    StopFreeNotices();
}

void TfrReportDesigner::ObjectFreeing(TObject* Freed) {
    if (Freed == Page) Page = nullptr;
}

void TfrReportDesigner::StopFreeNotices() {
    std::erase(LiveDesigners(), this);
}

void frReportObjectFreeing(TObject* Freed) {
    // By index: the list may change while its windows are told.
    std::vector<TfrReportDesigner*>& Live = LiveDesigners();
    for (std::size_t I = 0; I < Live.size(); ++I)
        Live[I]->ObjectFreeing(Freed);
}

void TfrReportDesigner::WndProc(TMessage& Message) {
    TForm::WndProc(Message);
    if (Message.Msg == WM_ACTIVATE && LOWORD(Message.WParam) != WA_INACTIVE && Application)
        Application->SetHelpFile(frHelpFile);
}

TfrReportDesigner* frOpenDesigner() {
    return frDesigner;
}

Integer TfrObjEditorForm::ShowEditor(TfrView*) {
    return mrOk;
}

Integer TfrReport::DesignReport() {
    SelectPrinterByName(PrinterName);
    auto* Pages = dynamic_cast<TfrPages*>(FPages);
    if (Pages && Pages->GetCount() == 0) Pages->Add();
    Activate();
    const THelpFileScope Help;
    if (!frDesignerClass) return mrCancel;
    std::unique_ptr<TfrReportDesigner> Designer(frDesignerClass(true));
    frDesigner = Designer.get();
    ScopeGuard Close([&] { frDesigner = nullptr; });
    return Designer->ShowModal();
}

void TfrReport::EditPreparedReport(Integer PageIndex) {
    if (!frDesignerClass) return;
    const TfrPreparedPageHooks& Prepared = frPreparedPageHooks;
    auto* Pages = dynamic_cast<TfrPages*>(FPages);
    if (!Pages || !Prepared.Count || !Prepared.Unpack || PageIndex < 0 || PageIndex >= Prepared.Count(this))
        return;
    if (Screen) Screen->SetCursor(crHourGlass);
    const THelpFileScope Help;
    TfrReportDesigner* Previous = frOpenDesigner();
    if (Previous) Previous->Page = nullptr;
    std::unique_ptr<TfrReportDesigner> Designer(frDesignerClass(false));
    frDesigner = Designer.get();
    TMemoryStream Template;
    bool TemplateSaved = false;
    // The page's designer clears the report's modified mark when it opens,
    // but what it edits is a prepared page, never the template: the mark
    // comes back as it was, or a designer behind the preview would close
    // without asking to save its changes.
    const bool WasModified = Modified;
    // However the editing ends, the template and the previous designer come back.
    ScopeGuard Restore([&] {
        Modified = WasModified;
        // A prepared page that fails to open leaves no hour-glass behind.
        if (Screen) Screen->SetCursor(crDefault);
        if (TemplateSaved) {
            Pages->Release();
            Template.SetPosition(0);
            LoadFromStream(&Template);
        }
        frDesigner = Previous;
        if (Previous) Previous->Page = Pages->GetCount() ? Pages->GetPage(0) : nullptr;
    });
    SaveToStream(&Template);
    TemplateSaved = true;
    Pages->Clear();
    TfrPage* Page = Prepared.Unpack(this, PageIndex);
    if (Page) Pages->Append(Page);
    Activate();
    if (Screen) Screen->SetCursor(crDefault);
    Designer->Page = Page;
    Designer->ShowModal();
    if (Designer->GetModified() &&
        MessageBoxText(LoadReportString(SaveChangesText) + "?", LoadReportString(ConfirmCaption),
                       MB_YESNO | MB_ICONQUESTION) == IDYES &&
        Prepared.Pack)
        Prepared.Pack(this, PageIndex);
}
