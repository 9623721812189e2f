// The filter criteria of a data controller: conditions name the controller's
// data fields, read their record values through the controller and stream
// their fields as the controller's item IDs; and the value list of a column's
// filter drop-down, filled from the column's distinct values.
#pragma once

#include "ui/data/cxFilter.h"
#include "ui/data/cxFilterValueList.h"

#include <functional>

class TcxCustomDataController;
class TcxCustomDataField;
class TcxDataFilterValueList;

using TcxDataFilterGetValueListEvent =
    TMethodPtr<void(TcxFilterCriteria* Sender, Integer AItemIndex, TcxDataFilterValueList* AValueList)>;

class TcxDataFilterCriteriaItem : public TcxFilterCriteriaItem {
    K_CLASS(TcxDataFilterCriteriaItem, TcxFilterCriteriaItem)
public:
    using TcxFilterCriteriaItem::TcxFilterCriteriaItem;
    Variant GetDataValue(Integer RecordIndex) override;
    AnsiString GetFieldCaption() override;
    AnsiString GetFieldName() override;
    // The data field's item (the link itself is the field).
    TObject* GetItemLink() override;
    TcxCustomDataField* GetField();
    TcxCustomDataController* GetDataController();
};

class TcxDataFilterCriteria : public TcxFilterCriteria {
    K_CLASS(TcxDataFilterCriteria, TcxFilterCriteria)
public:
    explicit TcxDataFilterCriteria(TcxCustomDataController* ADataController);
    ~TcxDataFilterCriteria() override;
    static void Published(TPublisher& P);
    // "Criteria": the conditions as the criteria stream, stored only when
    // there are any.
    void DefineProperties(TFiler* Filer) override;

    Integer GetIDByItemLink(TObject* AItemLink) override;
    TcxFilterCriteriaItemClass GetItemClass() override;
    TObject* GetItemLinkByID(Integer AID) override;
    void DoChanged() override;
    void AssignEvents(TPersistent* Source) override;
    TcxFilterCriteriaItem* AddItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                   TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                   const AnsiString& ADisplayValue) override;
    TcxFilterCriteriaItem* FindItemByItemLink(TObject* AItemLink) override;
    TcxFilterValueList* CreateValueList() override;
    virtual bool IsFiltering();
    void Assign(TPersistent* Source) override;

    TcxCustomDataController* GetDataController() const { return FDataController; }
    bool GetActive() const { return FActive; }
    void SetActive(bool Value);
    TcxDataFilterGetValueListEvent OnGetValueList;

protected:
    // The data field for an item link: a field stays, an item becomes its field.
    TObject* FieldOfLink(TObject* AItemLink);

private:
    TcxCustomDataController* FDataController;
    bool FActive = false;
    bool FDestroying = false;
};

class TcxDataFilterValueList : public TcxFilterValueList {
    K_CLASS(TcxDataFilterValueList, TcxFilterValueList)
public:
    using TcxFilterValueList::TcxFilterValueList;
    virtual void Load(Integer AItemIndex);
};
