// The pool of in-place editors: one hidden editor per properties object,
// made on first demand and reused for every later cell of that column.
#pragma once

#include "platform/rtl/Object.h"

#include <vector>

class TcxCustomEdit;
class TcxCustomEditProperties;
struct TcxCustomEditPropertiesMeta;

class TcxInplaceEditList : public TObject {
    K_CLASS(TcxInplaceEditList, TObject)
public:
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

private:
    struct TItem {
        TcxCustomEdit* Edit;
        TcxCustomEditProperties* Properties;
    };
    std::vector<TItem> FItems;
};
