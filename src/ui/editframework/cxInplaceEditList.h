// The pool of in-place editors: one hidden editor per properties object,
// made on first demand and reused for every later cell of that column.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Object.h"

#include <vector>

class TcxCustomEdit;
class TcxCustomEditProperties;
struct TcxCustomEditPropertiesMeta;

class TcxInplaceEditList : public TObject {
    K_CLASS(TcxInplaceEditList, TObject)
public:
    // A pair of the list: the editor (owned) and the properties it was made
    // for (not owned).
    struct TItem {
        TcxCustomEdit* Edit;
        TcxCustomEditProperties* Properties;
    };

    TcxInplaceEditList() = default;
    ~TcxInplaceEditList() override;

    virtual TcxCustomEdit* CreateEdit(TcxCustomEditProperties* AProperties);
    TcxCustomEdit* FindEdit(TcxCustomEditProperties* AProperties) const;
    // The editor of these properties, with them assigned and no change
    // event fired for the assignment.
    TcxCustomEdit* GetEdit(TcxCustomEditProperties* AProperties);
    TcxCustomEdit* GetEditByPropertiesClass(const TcxCustomEditPropertiesMeta* APropertiesClass);
    void RemoveEdit(TcxCustomEditProperties* AProperties);
    void RemoveAllEdits();
    int GetCount() const { return static_cast<int>(FItems.size()); }
    const TItem& GetItem(int Index) const {
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[Index];
    }

private:
    std::vector<TItem> FItems;
};
