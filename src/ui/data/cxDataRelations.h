// Master-detail relations of a data controller: one relation per detail
// item, each with a pattern controller that describes the detail; per
// master record, a detail object (expanded, active relation, the link
// objects the owner creates for expanded details) held in an internal field
// of the master's records.
#pragma once

#include "platform/rtl/Object.h"

#include <memory>
#include <vector>

class TcxCustomDataController;
class TcxCustomDataField;
class TcxCustomDataRelationList;

class TcxCustomDataRelation : public TObject {
    K_CLASS(TcxCustomDataRelation, TObject)
public:
    // Appends itself to the list.
    TcxCustomDataRelation(TcxCustomDataRelationList* ARelationList, TObject* AItem);
    // Detaches its pattern and leaves the list.
    ~TcxCustomDataRelation() override;
    virtual void RemoveDataField(TcxCustomDataField*) {}
    virtual void Assign(TcxCustomDataRelation*) {}

    TcxCustomDataController* GetDataController() const;
    TcxCustomDataController* GetDetailDataController() const { return FDetailDataController; }
    void SetDetailDataController(TcxCustomDataController* Value) { FDetailDataController = Value; }
    Integer GetIndex() const;
    TObject* GetItem() const { return FItem; }
    TcxCustomDataRelationList* GetRelationList() const { return FRelationList; }

private:
    TcxCustomDataRelationList* FRelationList;
    TObject* FItem;
    TcxCustomDataController* FDetailDataController = nullptr;
};

class TcxCustomDataRelationList : public TObject {
    K_CLASS(TcxCustomDataRelationList, TObject)
public:
    explicit TcxCustomDataRelationList(TcxCustomDataController* ADataController)
        : FDataController(ADataController) {}
    ~TcxCustomDataRelationList() override;

    TcxCustomDataRelation* Add(TObject* AItem);
    void Assign(TcxCustomDataRelationList* Source);
    void BeginUpdate() { ++FLockCount; }
    void EndUpdate();
    void Clear();
    TcxCustomDataRelation* FindByItem(TObject* AItem) const;
    // A change of the list: the detail-object field follows it.
    void Changed();
    void RemoveDataField(TcxCustomDataField* Field);
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TcxCustomDataRelation* GetItem(Integer Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    Integer IndexOf(const TcxCustomDataRelation* Relation) const;
    TcxCustomDataController* GetDataController() const { return FDataController; }
    TcxCustomDataField* GetDetailObjectField() const { return FDetailObjectField; }

private:
    friend class TcxCustomDataRelation;
    void Remove(TcxCustomDataRelation* Relation);

    TcxCustomDataController* FDataController;
    TcxCustomDataField* FDetailObjectField = nullptr;
    Integer FLockCount = 0;
    std::vector<TcxCustomDataRelation*> FItems;
};

class TcxDetailInfoObject : public TObject {
    K_CLASS(TcxDetailInfoObject, TObject)
public:
    ~TcxDetailInfoObject() override;
    // Owned.
    TObject* LinkObject = nullptr;
    bool HasChildren = false;
    bool HasChildrenAssigned = false;
};

// Held in the master record's detail-object field (a pointer-sized cell);
// freeing the cell frees it.
class TcxDetailObject : public TObject {
    K_CLASS(TcxDetailObject, TObject)
public:
    Integer ActiveRelationIndex = -1;
    bool Expanded = false;
    // One slot per relation; nil until needed.
    std::vector<std::unique_ptr<TcxDetailInfoObject>> LinkObjects;
    TcxDetailInfoObject* GetInfo(Integer RelationIndex, bool Create);
};
