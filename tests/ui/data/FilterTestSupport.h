// A filter criteria over a small table of rows: item links are fields that
// name a column.
#pragma once

#include "platform/rtl/Variant.h"
#include "ui/data/cxFilter.h"

#include <memory>
#include <vector>

// Plays the part of an item link: the filter knows it as a plain TObject, and the code here casts
// it back to read the column number and the name.
class TTestFilterField : public TObject {
    K_CLASS(TTestFilterField, TObject)
public:
    TTestFilterField(Integer AColumn, const AnsiString& AName) : Column(AColumn), Name(AName) {}
    Integer Column;
    AnsiString Name;
};

class TTestFilterCriteria : public TcxFilterCriteria {
    K_CLASS(TTestFilterCriteria, TcxFilterCriteria)
public:
    // The position in Fields, the Column number and the ID used by the criteria are the same
    // number for each field. The lookups below rely on that, so a new field must take the next
    // number.
    TTestFilterCriteria() {
        Fields.push_back(std::make_unique<TTestFilterField>(0, "Name"));
        Fields.push_back(std::make_unique<TTestFilterField>(1, "Price"));
        Fields.push_back(std::make_unique<TTestFilterField>(2, "Day"));
    }
    TTestFilterField* Field(Integer I) { return Fields[static_cast<size_t>(I)].get(); }
    // The item class is a pointer to a factory function, so the criteria creates TItem objects
    // without knowing the type.
    TcxFilterCriteriaItemClass GetItemClass() override { return &CreateItem; }
    // Compares addresses, so a link that is not one of Fields, a null one included, gives -1.
    Integer GetIDByItemLink(TObject* ALink) override {
        for (size_t I = 0; I < Fields.size(); ++I)
            if (Fields[I].get() == ALink) return static_cast<Integer>(I);
        return -1;
    }
    // The reverse of GetIDByItemLink. The -1 returned there for an unknown link leads back to a
    // null pointer here instead of an index outside the vector.
    TObject* GetItemLinkByID(Integer AID) override {
        return AID >= 0 && AID < static_cast<Integer>(Fields.size()) ? Fields[static_cast<size_t>(AID)].get()
                                                                     : nullptr;
    }

    std::vector<std::unique_ptr<TTestFilterField>> Fields;
    // Indexed by record, then by column. A row needs a value for each column that a filter item
    // reads, since GetDataValue does not check the bounds.
    std::vector<std::vector<Variant>> Rows;

private:
    // Reads the tested value straight from Rows. The casts are plain static ones, so its criteria
    // must be a TTestFilterCriteria and its link a TTestFilterField.
    class TItem : public TcxFilterCriteriaItem {
    public:
        using TcxFilterCriteriaItem::TcxFilterCriteriaItem;
        // Unlike GetFieldName this needs a link that is not null: for record 2 and the Price field
        // it returns Rows[2][1].
        Variant GetDataValue(Integer RecordIndex) override {
            auto* Criteria = static_cast<TTestFilterCriteria*>(GetCriteria());
            auto* F = static_cast<TTestFilterField*>(GetItemLink());
            return Criteria->Rows[static_cast<size_t>(RecordIndex)][static_cast<size_t>(F->Column)];
        }
        AnsiString GetFieldCaption() override { return GetFieldName(); }
        AnsiString GetFieldName() override {
            auto* F = static_cast<TTestFilterField*>(GetItemLink());
            // An item without a link still gets a name, so texts can be built for it.
            return F != nullptr ? F->Name : AnsiString("?");
        }
    };
    // Has the signature that GetItemClass promises and returns the new item as a raw pointer, with
    // the parent list passed on to its constructor.
    static TcxFilterCriteriaItem* CreateItem(TcxFilterCriteriaItemList* AParent, TObject* ALink,
                                             TcxFilterOperatorKind AKind, const Variant& AValue,
                                             const AnsiString& ADisplay) {
        return new TItem(AParent, ALink, AKind, AValue, ADisplay);
    }
};
