// A master-detail relation between data-set controllers: the master's key
// field, bound to the detail's MasterKeyFieldNames, gives each master record
// the key values its detail clone shows.
#pragma once

#include "ui/data/cxDataRelations.h"

class TcxDBDataField;
class Variant;

class TcxDBDataRelation : public TcxCustomDataRelation {
    K_CLASS(TcxDBDataRelation, TcxCustomDataRelation)
public:
    using TcxCustomDataRelation::TcxCustomDataRelation;
    ~TcxDBDataRelation() override;
    void RemoveDataField(TcxCustomDataField* AField) override;
    // The master key field exists and the detail names its detail keys.
    virtual bool HasMasterKey();

    // Binds the master key field to the detail pattern's MasterKeyFieldNames
    // (created when missing, freed when the names are empty).
    void UpdateMasterKeyField();
    // Unassigned without a master key; one value, or an array for several
    // key fields.
    Variant GetMasterKeyValue(Integer AMasterRecordIndex);
    TcxDBDataField* GetMasterKeyField() const { return FMasterKeyField; }

private:
    TcxDBDataField* FMasterKeyField = nullptr;
};
