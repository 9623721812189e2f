// "Print selected" on the backup page's overview: the print form prepares
// its template afresh against the backup archive, shows the pages in its
// preview and runs modally; it is freed however the run ends.
#include "core/MainForm.h"
#include "core/PrintForm.h"
#include "core/ProgramTables.h"
#include "platform/rtl/ScopeGuard.h"
#include "report/engine/frPreview.h"
#include "report/engine/frReport.h"
#include "storage/memtable/MemTable.h"

#include <memory>

void TfrmMain::btnPrintClick(TObject*) {
    // The preview runs modally: a batch clicked it from inside its wait
    // would stand still behind it, half written or half read, for as long
    // as the preview is open; a single download would be taken behind it.
    if (TransferActionsWait()) return;
    // The report walks the whole archive; the user's backup stays current.
    TkbmMemTable* Backups = FTables->tbBm;
    const TBookmark Place = Backups->GetBookmark();
    ScopeGuard Back([Backups, &Place] {
        if (!Place.empty() && Backups->BookmarkValid(Place)) Backups->GotoBookmark(Place);
    });
    std::unique_ptr<TfrmTisk, void (*)(TfrmTisk*)> Form(new TfrmTisk(this, FTables->dsB),
                                                        [](TfrmTisk* F) { F->Free(); });
    Form->AfterConstruction();
    Form->frReport->SetPreview(Form->frPreview);
    // A failed build is reported by the report itself; the form opens anyway.
    // One the user stopped (no error) opens nothing: its first pages are not
    // the cards asked for, and would print or save as if whole.
    TfrReport* Report = Form->frReport;
    if (!Report->PrepareReport() && Report->StopRequested && Report->ErrorText.empty()) return;
    Form->frReport->ShowPreparedReport();
    Form->ShowModal();
}
