// What a full update carries across a series of changes: the records with
// expanded details (and, within them, the state of their detail
// controllers) and the selected records, by the values of the controller's
// key fields.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <vector>

class TcxCustomDataController;
class TcxCustomDataField;

class TcxKeys : public TObject {
    K_CLASS(TcxKeys, TObject)
public:
    explicit TcxKeys(TcxCustomDataController* ADataController);
    virtual void Apply() {}
    virtual void Collect() {}
    virtual void Clear() {}

protected:
    Variant KeyOf(Integer RecordIndex);
    TcxCustomDataController* FDataController;
    std::vector<TcxCustomDataField*> FKeyFields;
};

struct TcxSelectedKeyInfo {
    Variant Key;
    // The item's position in the selection.
    Integer Index;
};

class TcxSelectedKeys : public TcxKeys {
    K_CLASS(TcxSelectedKeys, TcxKeys)
public:
    using TcxKeys::TcxKeys;
    void Apply() override;
    void Collect() override;
    void Clear() override { FItems.clear(); }
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }

private:
    // Sorted by key.
    std::vector<TcxSelectedKeyInfo> FItems;
};

class TcxSaveObject;

struct TcxDetailKeyInfo {
    Variant Key;
    Integer ActiveRelationIndex;
    // The saved state of the detail controller, when one was saved.
    std::unique_ptr<TcxSaveObject> SaveObject;
};

class TcxDetailKeys : public TcxKeys {
    K_CLASS(TcxDetailKeys, TcxKeys)
public:
    using TcxKeys::TcxKeys;
    ~TcxDetailKeys() override;
    void Apply() override;
    void Collect() override;
    void Clear() override { FItems.clear(); }
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }

private:
    // Sorted by key.
    std::vector<TcxDetailKeyInfo> FItems;
};

class TcxSaveObject : public TObject {
    K_CLASS(TcxSaveObject, TObject)
public:
    TcxSaveObject() = default;
    void Save(TcxCustomDataController* ADataController);
    void Restore(TcxCustomDataController* ADataController);

private:
    std::unique_ptr<TcxDetailKeys> FDetailKeys;
    std::unique_ptr<TcxSelectedKeys> FSelectedKeys;
};
