#include "core/PendingEdits.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"

std::vector<AnsiString> PostPendingEdits(const std::vector<TPendingTable>& Tables) {
    std::vector<AnsiString> NotPosted;
    for (const TPendingTable& T : Tables) {
        TDataSet* D = T.DataSet;
        if (D == nullptr || !D->GetActive()) continue;
        const TDataSetState State = D->GetState();
        if (State != dsEdit && State != dsInsert) continue;
        try {
            // The boxes bound to the record hand their values over first.
            D->CheckBrowseMode();
        } catch (const Exception& E) {
            NotPosted.push_back(T.Name + ": " + E.GetMessage());
            // Left editing, the record would hold the whole table back.
            try {
                D->Cancel();
            } catch (const Exception&) {
            }
        }
    }
    return NotPosted;
}

AnsiString NotPostedMessage(const std::vector<AnsiString>& NotPosted) {
    if (NotPosted.empty()) return {};
    AnsiString Text = "Keldro could not keep a value that was still being typed; the rest of its table is "
                      "saved as usual:\n";
    for (const AnsiString& Line : NotPosted)
        Text += "\n" + Line;
    return Text;
}
