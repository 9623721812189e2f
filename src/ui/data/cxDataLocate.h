// Finding records by values: value readers that feed given values into the
// controller's storage, and locate objects that compare an internal record
// holding those values with the controller's records.
#pragma once

#include "platform/rtl/Variant.h"
#include "ui/data/cxDataStorage.h"

#include <vector>

class TcxCustomDataController;
class TcxCustomDataField;

// Values given by the caller, one per value definition.
class TcxValueDefUnboundReader : public TcxValueDefReader {
    K_CLASS(TcxValueDefUnboundReader, TcxValueDefReader)
public:
    Variant GetValue(TcxValueDef* Def) override;
    bool SkipValueDef(TcxValueDef* Def) override;
    void SetValue(TcxValueDef* Def, const Variant& Value);
    // Drops the values from position Count on; the definitions stay.
    void Truncate(Integer Count);
    void Clear() { Truncate(0); }

private:
    std::vector<TcxValueDef*> FValueDefs;
    // Parallel to FValueDefs; an entry beyond the values has none.
    std::vector<Variant> FValues;
};

// The values of one record of a controller.
class TcxValueDefRecordReader : public TcxValueDefReader {
    K_CLASS(TcxValueDefRecordReader, TcxValueDefReader)
public:
    TcxValueDefRecordReader(TcxCustomDataController* ADataController, Integer ARecordIndex)
        : FDataController(ADataController), FRecordIndex(ARecordIndex) {}
    AnsiString GetDisplayText(TcxValueDef* Def) override;
    Variant GetValue(TcxValueDef* Def) override;
    bool SkipValueDef(TcxValueDef* Def) override;

private:
    TcxCustomDataController* FDataController;
    Integer FRecordIndex;
};

class TcxDataControllerLocateObject : public TObject {
    K_CLASS(TcxDataControllerLocateObject, TObject)
public:
    explicit TcxDataControllerLocateObject(TcxCustomDataController* ADataController)
        : FDataController(ADataController) {}
    ~TcxDataControllerLocateObject() override;
    // Frees the internal record holding the values.
    virtual void ReleaseRecord();
    // The record found, -1 when none.
    virtual Integer FindRecordIndex() = 0;
    // Loads the values to look for.
    void ReadValues(TcxValueDefReader* Reader);
    TcxCustomDataController* GetDataController() const { return FDataController; }
    Integer GetRecordIndex() const { return FRecordIndex; }

protected:
    // The first record, from 0 on, equal to the internal record on every
    // field; an empty list never matches.
    Integer FindByFields(const std::vector<TcxCustomDataField*>& Fields);

private:
    TcxCustomDataController* FDataController;
    Integer FRecordIndex = 0;
};

class TcxDataControllerKeyLocateObject : public TcxDataControllerLocateObject {
    K_CLASS(TcxDataControllerKeyLocateObject, TcxDataControllerLocateObject)
public:
    using TcxDataControllerLocateObject::TcxDataControllerLocateObject;
    Integer FindRecordIndex() override;
    std::vector<TcxCustomDataField*> KeyFields;
};

class TcxDataControllerGroupLocateObject : public TcxDataControllerLocateObject {
    K_CLASS(TcxDataControllerGroupLocateObject, TcxDataControllerLocateObject)
public:
    explicit TcxDataControllerGroupLocateObject(TcxCustomDataController* ADataController);
    Integer FindRecordIndex() override;
    Integer GetLevel() const { return FLevel; }
    void SetLevel(Integer Value);
    bool GetBinarySearch() const { return FBinarySearch; }

private:
    std::vector<TcxCustomDataField*> FGroupingFields;
    Integer FLevel = 0;
    bool FBinarySearch = true;
    std::vector<TcxCustomDataField*> FCompareFields;
};
