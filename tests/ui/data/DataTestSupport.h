// An unbound controller with items of its own, and a recorder of what it
// reports to its owner.
#pragma once

#include "platform/rtl/Variant.h"
#include "ui/data/cxData.h"
#include "ui/data/cxDataControllerInfo.h"

#include <memory>
#include <string>
#include <vector>

// Stands alone as a controller under test and also serves as the recorder inside the data-set
// controller, which calls Record directly. Column positions in Items match item indexes until an
// item is removed.
class TTestDataController : public TcxDataController {
public:
    TTestDataController() : TcxDataController(nullptr) {
        // Each report becomes one text entry in Log. The handler holds this, so it stays tied to
        // this very object.
        OnUpdateControl = [this](TcxUpdateControlInfo* Info) { Record(Info); };
    }
    // Log is gone by the time the base destructor runs, so the handler must be dropped before
    // that.
    ~TTestDataController() override { OnUpdateControl = nullptr; }

    // Throws std::out_of_range instead of returning null for an index without an item.
    TObject* GetItem(Integer Index) override { return Items.at(static_cast<std::size_t>(Index)).get(); }

    // Registers the item first, since its value type is set by index and that index exists only
    // after AddItem. Returns the index for later SetValue and GetValue calls.
    Integer AddColumn(TcxValueTypeClass Type) {
        Items.push_back(std::make_unique<TObject>());
        AddItem(Items.back().get());
        const Integer Index = GetItemCount() - 1;
        ChangeValueTypeClass(Index, Type);
        return Index;
    }

    // Finds the kind of report by trying one class after another. A data change gives
    // "data(kind,item,record)", where -1 stands in a place that names no single item or record; a
    // focus move gives "row(-1->0)". An info of some other class is logged as an empty entry.
    void Record(TcxUpdateControlInfo* Info) {
        std::string S;
        if (auto* D = dynamic_cast<TcxDataChangedInfo*>(Info))
            S = "data(" + std::to_string(D->Kind) + "," + std::to_string(D->ItemIndex) + "," +
                std::to_string(D->RecordIndex) + ")";
        else if (dynamic_cast<TcxLayoutChangedInfo*>(Info))
            S = "layout";
        else if (auto* F = dynamic_cast<TcxFocusedRowChangedInfo*>(Info))
            S = "row(" + std::to_string(F->PrevFocusedRowIndex) + "->" + std::to_string(F->FocusedRowIndex) +
                ")";
        else if (auto* R = dynamic_cast<TcxFocusedRecordChangedInfo*>(Info))
            S = "record(" + std::to_string(R->PrevFocusedRecordIndex) + "->" +
                std::to_string(R->FocusedRecordIndex) + ")";
        else if (auto* Sel = dynamic_cast<TcxSelectionChangedInfo*>(Info)) {
            // Lists the row indexes separated by commas, so rows 1 and 3 give "selection(1,3)" and
            // no rows give "selection()".
            S = "selection(";
            for (Integer I = 0; I < Sel->GetCount(); ++I)
                S += (I ? "," : "") + std::to_string(Sel->GetRowIndex(I));
            S += ")";
        } else if (auto* U = dynamic_cast<TcxUpdateRecordInfo*>(Info))
            S = "update(" + std::to_string(U->RecordIndex) + ")";
        else if (dynamic_cast<TcxBookmarkChangedInfo*>(Info))
            S = "bookmark";
        else if (dynamic_cast<TcxSearchChangedInfo*>(Info))
            S = "search";
        Log.push_back(S);
    }

    // Joins the entries with spaces in the order they came and empties the log. Tests call it once
    // after their setup to throw away the reports of the setup.
    std::string TakeLog() {
        std::string S;
        for (const std::string& L : Log)
            S += (S.empty() ? "" : " ") + L;
        Log.clear();
        return S;
    }

    // The records of the rows, in row order ("g" marks a group row).
    std::string Rows() {
        // A group row is recognised by a group index of 0 or more. For such a row the record index
        // is still printed, after the "g", as in "g0".
        std::string S;
        for (Integer R = 0; R < GetRowCount(); ++R) {
            const TcxRowInfo Info = GetRowInfo(R);
            if (!S.empty()) S += ",";
            if (Info.GroupIndex >= 0) S += "g";
            S += std::to_string(Info.RecordIndex);
        }
        return S;
    }

    // Keeps the item objects alive; the controller was given raw pointers to them.
    std::vector<std::unique_ptr<TObject>> Items;
    std::vector<std::string> Log;
};

// Short names for the value type classes. They can be compared with what GetItemValueTypeClass
// returns.
inline TcxValueTypeClass IntegerType() {
    return cxValueTypeClass<TcxIntegerValueType>();
}
inline TcxValueTypeClass StringType() {
    return cxValueTypeClass<TcxStringValueType>();
}
