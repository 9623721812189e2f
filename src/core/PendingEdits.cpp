#include "core/PendingEdits.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDBDataProvider.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editors/cxDBEditDataBinding.h"
#include "ui/editors/cxEditFieldDataLink.h"
#include "ui/foundation/cxCustomPopupWindow.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxGridDBDataController.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridEditingController.h"

#include <algorithm>
#include <utility>

namespace {

AnsiString RefusedText(TField* Field, const AnsiString& Text, const AnsiString& Why) {
    return "\"" + Text + "\" cannot be kept in \"" +
           (Field != nullptr ? Field->GetDisplayName() : AnsiString()) + "\": " + Why;
}

} // namespace

ERefusedValue::ERefusedValue(::TField* AField, const AnsiString& AText, const AnsiString& AWhy)
    : Exception(RefusedText(AField, AText, AWhy)), Field(AField), Text(AText), Why(AWhy) {}

namespace {

// A value a box holds that its record does not have yet.
struct TPending {
    TField* Field = nullptr;
    AnsiString Text;
};

// The grid view whose rows a link feeds; none for any other link.
TcxGridEditingController* GridEditing(TDataLink* Link) {
    auto* Grid = dynamic_cast<TcxDBDataLink*>(Link);
    if (Grid == nullptr) return nullptr;
    auto* View =
        dynamic_cast<TcxCustomGridTableView*>(Grid->GetProvider()->GetDataController()->GetOwnerComponent());
    if (View == nullptr || View->GetController() == nullptr) return nullptr;
    return View->GetController()->GetEditingController();
}

// The value Link's box (or open cell) holds that is not in the record, as
// typed; false when it holds none or is not a box this close knows.
bool PendingOf(TDataLink* Link, TPending& Pending) {
    TcxCustomEdit* Edit = nullptr;
    if (auto* Box = dynamic_cast<TcxEditFieldDataLink*>(Link)) {
        if (!Box->GetModified() || Box->GetField() == nullptr) return false;
        Pending.Field = Box->GetField();
        Edit = Box->GetDataBinding()->GetEdit();
    } else if (TcxGridEditingController* Cell = GridEditing(Link)) {
        if (!Cell->IsEditorOpen() || Cell->GetEdit() == nullptr || !Cell->GetEdit()->GetModified())
            return false;
        auto* Column = dynamic_cast<TcxGridDBColumn*>(Cell->GetEditedItem());
        if (Column == nullptr || Column->GetDataBinding()->GetField() == nullptr) return false;
        Pending.Field = Column->GetDataBinding()->GetField();
        Edit = Cell->GetEdit();
    }
    if (Edit == nullptr) return false;
    Edit->GetDisplayText(Pending.Text);
    return true;
}

// Hands Link's value over to the record, raising when it is refused. A box
// that would drop a text it cannot read without a word says why instead.
void HandOver(TDataLink* Link) {
    if (auto* Box = dynamic_cast<TcxEditFieldDataLink*>(Link); Box != nullptr && Box->GetModified())
        Box->GetDataBinding()->GetEdit()->ValidateEdit(true);
    Link->UpdateRecord();
}

// Sets Link's box (or cell) back to the record's value; false when it is not
// a box this close knows.
bool Drop(TDataLink* Link) {
    if (auto* Box = dynamic_cast<TcxEditFieldDataLink*>(Link)) {
        Box->GetDataBinding()->Reset();
        return true;
    }
    if (TcxGridEditingController* Cell = GridEditing(Link)) {
        Cell->CloseEditor(false);
        return true;
    }
    return false;
}

// Every link that shows D, as a list: handing a value over may change them.
std::vector<TDataLink*> LinksOf(TDataSet* D) {
    std::vector<TDataLink*> Links;
    for (Integer S = 0; S < D->GetDataSourceCount(); ++S) {
        TDataSource* Source = D->GetDataSourceAt(S);
        for (Integer L = 0; L < Source->GetDataLinkCount(); ++L)
            Links.push_back(Source->GetDataLink(L));
    }
    return Links;
}

// Sets Field back to what the record held before this edit; false when that
// changes nothing (the refused value was not typed in this edit) or fails.
bool SetBack(TDataSet* D, TField* Field) {
    try {
        const Variant Before = D->GetState() == dsInsert ? Null() : Field->GetOldValue();
        if (VarSameValue(Before, Field->GetValue())) return false;
        Field->SetValue(Before);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void PostOne(const TPendingTable& T, std::vector<TNotPosted>& NotPosted) {
    TDataSet* D = T.DataSet;
    // What each box holds, as typed: a refusal may come only when the record
    // is posted, after a failed hand-over has changed what the box shows.
    std::vector<std::pair<TDataLink*, TPending>> Boxes;
    for (TDataLink* Link : LinksOf(D)) {
        TPending Pending;
        if (Link->GetActive() && PendingOf(Link, Pending)) Boxes.emplace_back(Link, Pending);
    }
    const auto Refused = [&](TDataLink* Link, const AnsiString& Why) {
        for (const auto& [Box, Pending] : Boxes)
            if (Box == Link) {
                NotPosted.push_back({T.Name + ": " + RefusedText(Pending.Field, Pending.Text, Why)});
                return;
            }
    };
    // Each box's value on its own: one that is refused is left out, and the
    // others reach the record.
    for (const auto& Box : std::vector(Boxes)) {
        try {
            HandOver(Box.first);
        } catch (const Exception& E) {
            // One this close cannot set back is left to the post, which
            // then gives the edit up whole.
            if (Drop(Box.first)) Refused(Box.first, E.GetMessage());
        }
    }
    // A post refused for one value: a value the table cannot store goes back
    // to what the record held, a box that still holds its value is set back,
    // and the post is tried again. Each try leaves one more value out, so
    // the tries end.
    AnsiString GivenUp;
    for (Integer Try = 0;; ++Try) {
        try {
            D->CheckBrowseMode();
            return;
        } catch (const ERefusedValue& E) {
            if (Try < D->GetFieldCount() && E.Field != nullptr && E.Field->GetDataSet() == D &&
                SetBack(D, E.Field)) {
                NotPosted.push_back({T.Name + ": " + E.GetMessage()});
                continue;
            }
            GivenUp = E.GetMessage();
        } catch (const Exception& E) {
            GivenUp = E.GetMessage();
            TPending Still;
            const auto Holding = std::find_if(Boxes.begin(), Boxes.end(), [&Still](const auto& Box) {
                return PendingOf(Box.first, Still);
            });
            if (Holding != Boxes.end() && Drop(Holding->first)) {
                Refused(Holding->first, GivenUp);
                Boxes.erase(Holding);
                continue;
            }
        }
        break;
    }
    NotPosted.push_back(
        {T.Name + ": what was typed into the record being edited is not kept: " + GivenUp, true});
    // Left editing, the record would hold the whole table back.
    try {
        D->Cancel();
    } catch (const Exception&) {
        // A record that cannot even be given up stays as it is; the table is
        // written with its last posted state.
    }
}

} // namespace

std::vector<TNotPosted> PostPendingEdits(const std::vector<TPendingTable>& Tables) {
    // A drop-down shown over its editor holds what was typed into it (a
    // memo's text) until it closes: each is put away first, the last opened
    // first, as a click elsewhere puts it away, so that its editor and the
    // record have what it kept.
    while (!GetOpenPopups().empty())
        GetOpenPopups().back()->ClosePopup(false);
    std::vector<TNotPosted> NotPosted;
    for (const TPendingTable& T : Tables) {
        TDataSet* D = T.DataSet;
        if (D == nullptr || !D->GetActive()) continue;
        const TDataSetState State = D->GetState();
        if (State != dsEdit && State != dsInsert) continue;
        PostOne(T, NotPosted);
    }
    return NotPosted;
}

AnsiString NotPostedMessage(const std::vector<TNotPosted>& NotPosted) {
    if (NotPosted.empty()) return {};
    const bool Whole =
        std::any_of(NotPosted.begin(), NotPosted.end(), [](const TNotPosted& N) { return N.WholeRecord; });
    AnsiString Text =
        Whole ? AnsiString(
                    "Keldro could not keep what was still being typed; the rest of its table is saved as "
                    "usual:\n")
              : AnsiString("Keldro could not keep a value that was still being typed; the rest of its record "
                           "and of its table is saved as usual:\n");
    for (const TNotPosted& N : NotPosted)
        Text += "\n" + N.Line;
    return Text;
}
