/*
 * Supplies the neutral behaviour an export filter inherits: data and text calls do nothing, the
 * dialog step succeeds at once, and collected lines are freed on destruction.
 */
#include "report/engine/frExportFilter.h"

#include "report/engine/frObjectRegistry.h"

#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Forms.h"

TfrExportFilter::TfrExportFilter(TComponent* AOwner) : TComponent(AOwner) {}

TfrExportFilter::~TfrExportFilter() {
    // Virtual dispatch stops at this class inside its destructor, so an override of ClearLines in
    // a derived filter does not run here.
    ClearLines();
    // No registration may outlive the filter, whichever class entered it.
    frForgetExportFilter(this);
}

void TfrExportFilter::Published(TPublisher& P) {
    using F = TfrExportFilter;
    P.Prop("Default", &F::Default, &F::Default).Default(false);
    P.Prop("ShowDialog", &F::ShowDialog, &F::ShowDialog).Default(true);
    P.Prop("OnBeforeExport", &F::OnBeforeExport, &F::OnBeforeExport);
    P.Prop("OnAfterExport", &F::OnAfterExport, &F::OnAfterExport);
}

void TfrExportFilter::ClearLines() {
    for (TfrTextRec* Piece : Lines)
        while (Piece) {
            // Next is read before the delete, as the piece cannot be touched afterwards.
            TfrTextRec* Next = Piece->Next;
            delete Piece;
            Piece = Next;
        }
    Lines.clear();
}

Integer TfrExportFilter::ShowModal() {
    return mrOk;
}

void TfrExportFilter::OnData(Integer, Integer, TfrView*) {}

void TfrExportFilter::OnText(const TRect&, Integer, Integer, const AnsiString&, Integer, TfrView*) {}
