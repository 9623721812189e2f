// The base of a data binding: how a control that shows data (the list box)
// is told that its data changed and asked to store its edits.
#pragma once

#include "platform/rtl/Persistent.h"

class Variant;

class TcxCustomDataBinding : public TPersistent {
    K_CLASS(TcxCustomDataBinding, TPersistent)
public:
    TcxCustomDataBinding(TPersistent* AOwner, TObject* ABoundObject);

    TPersistent* GetOwner() override { return FOwner; }
    TObject* GetBoundObject() const { return FBoundObject; }

    virtual void DataChanged();
    virtual void DataSetChanged();
    virtual bool ExecuteAction(TObject* Action);
    virtual bool UpdateAction(TObject* Action);
    virtual void UpdateData();
    virtual bool CanModify();
    virtual Variant GetStoredValue();
    virtual bool IsDataAvailable();
    virtual void Reset();
    virtual bool Modify();
    virtual void SetStoredValue(const Variant& Value);
    virtual void UpdateDataOnExit();

    // Callbacks the bound control points at its own operations; each is
    // called only when assigned.
    TNotifyEvent OnDataChange;
    TNotifyEvent OnDataSetChange;
    TNotifyEvent OnUpdateData;

private:
    TObject* FBoundObject;
    TPersistent* FOwner;
};

class TcxDataBinding : public TcxCustomDataBinding {
    K_CLASS(TcxDataBinding, TcxCustomDataBinding)
public:
    using TcxCustomDataBinding::TcxCustomDataBinding;
};
