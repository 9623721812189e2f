// A non-visual component that belongs to a control (a grid's view, say):
// its parent component is the control, and the control hears when one is
// attached or goes.
#pragma once

#include "ui/foundation/cxClasses.h"

class TcxControl;

class TcxControlChildComponent : public TcxComponent {
    K_CLASS(TcxControlChildComponent, TcxComponent)
public:
    explicit TcxControlChildComponent(TComponent* AOwner = nullptr) : TcxComponent(AOwner) {}
    // With AssignOwner the control's owner owns the component, else nobody.
    TcxControlChildComponent(TcxControl* AControl, bool AssignOwner);
    ~TcxControlChildComponent() override;

    virtual bool GetIsDestroying() { return IsDestroying(); }
    virtual void SetControl(TcxControl* Value) { FControl = Value; }
    TcxControl* GetControl() const { return FControl; }
    bool GetIsLoading() const { return IsLoading(); }

    TComponent* GetParentComponent() override;
    bool HasParent() override { return FControl != nullptr; }
    void SetParentComponent(TComponent* Value) override;

private:
    TcxControl* FControl = nullptr;
};
