// The editor's road to the place its value lives. This base binds the
// editor to itself: the stored value is its own EditValue, and posting
// writes nothing. Data-aware descendants link to a field.
#pragma once

#include "platform/rtl/Persistent.h"
#include "platform/rtl/Variant.h"

class TcxCustomEdit;
class TcxCustomEditDefaultValuesProvider;
class TBasicAction;

class TcxEditDataBinding : public TPersistent {
    K_CLASS(TcxEditDataBinding, TPersistent)
public:
    explicit TcxEditDataBinding(TcxCustomEdit* AEdit);
    ~TcxEditDataBinding() override;
    TPersistent* GetOwner() override;

    virtual bool CanCheckEditorValue();
    virtual bool CanModify() { return true; }
    virtual void RefreshProvider();
    virtual bool ExecuteAction(TBasicAction* Action) {
        (void)Action;
        return false;
    }
    virtual void GetDisplayValue(Variant& Value);
    virtual bool IsEditModified();
    virtual void GetStoredValue(Variant& Value);
    virtual void Reset();
    virtual void SetDisplayValue(const Variant& Value) { SetEditValue(Value); }
    virtual bool SetEditMode() { return true; }
    virtual void UpdateData(const Variant& Value) { (void)Value; }
    virtual bool UpdateAction(TBasicAction* Action) {
        (void)Action;
        return false;
    }
    virtual void NotifyEditDataChanged();
    virtual void UpdateNotConnected() {}

    TcxCustomEditDefaultValuesProvider* GetDefaultValuesProvider() const { return FDefaultValuesProvider; }
    void SetEditValue(const Variant& Value);
    TcxCustomEdit* GetEdit() const { return FEdit; }

protected:
    // A descendant hands in its own provider (owned from then on): the
    // provider class is the binding class's choice, made before the base is whole.
    TcxEditDataBinding(TcxCustomEdit* AEdit, TcxCustomEditDefaultValuesProvider* AProvider);
    // The provider a binding class hands to its editor's properties.
    virtual TcxCustomEditDefaultValuesProvider* CreateDefaultValuesProvider();
    // Runs CreateDefaultValuesProvider once the binding is whole.
    void EnsureProvider();

private:
    TcxCustomEdit* FEdit;
    TcxCustomEditDefaultValuesProvider* FDefaultValuesProvider = nullptr;
};
