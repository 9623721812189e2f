// The popup edit: a drop-down editor whose popup shows a control of the
// form, PopupControl. On opening the control leaves its place for the
// popup's client area; on closing it goes back exactly as it was. Its
// properties carry the popup defaults the date, blob and calculator editors
// inherit.
#pragma once

#include "platform/vcl/Forms.h"
#include "ui/editors/cxDropDownEdit.h"

class TcxFreeNotificator;

class TcxCustomPopupEditProperties : public TcxCustomDropDownEditProperties {
    K_CLASS(TcxCustomPopupEditProperties, TcxCustomDropDownEditProperties)
public:
    explicit TcxCustomPopupEditProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomPopupEditProperties() override;
    void Assign(TPersistent* Source) override;
    void ComponentRemoved(TComponent* AComponent) override;
    const TComponentMeta* GetContainerClass() override;
    bool IsLookupListInPopup() override { return false; }
    TcxEditPopupWindowFactory GetPopupWindowClass() override;
    bool PopupTakesFocus() override { return true; }

    TControl* GetPopupControl() const { return FPopupControl; }
    void SetPopupControl(TControl* Value);

private:
    void ControlFreed(TObject* Sender, TComponent* AComponent) {
        (void)Sender;
        ComponentRemoved(AComponent);
    }

    TControl* FPopupControl = nullptr;
    TcxFreeNotificator* FNotificator;
};

class TcxPopupEditProperties : public TcxCustomPopupEditProperties {
    K_CLASS(TcxPopupEditProperties, TcxCustomPopupEditProperties)
public:
    explicit TcxPopupEditProperties(TPersistent* AOwner = nullptr);
    static void Published(TPublisher& P);
};

class TcxCustomPopupEdit : public TcxCustomDropDownEdit {
    K_CLASS(TcxCustomPopupEdit, TcxCustomDropDownEdit)
public:
    explicit TcxCustomPopupEdit(TComponent* AOwner = nullptr);
    TcxCustomPopupEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    ~TcxCustomPopupEdit() override;
    TcxCustomPopupEditProperties* GetPopupEditProperties() {
        return static_cast<TcxCustomPopupEditProperties*>(GetActiveProperties());
    }

    bool CanDropDown() override { return GetPopupEditProperties()->GetPopupControl() != nullptr; }
    void DoInitPopup() override;
    TWinControl* GetPopupFocusedControl() override;
    void GetPopupContentSize(TSize& ASize) override;
    void PositionPopupContent(const TRect& AClientRect) override;
    void SetupPopupWindow() override;
    virtual void RestorePopupControl();
    virtual void SavePopupControl();

protected:
    void PopupWindowClosed(TObject* Sender) override;

private:
    // The hosted control or its old parent freed while in the popup: what
    // is gone is not put back.
    void SavedFreed(TObject* Sender, TComponent* AComponent);
    void WatchSaved(bool AWatch);

    // What the hosted control was before the popup took it.
    struct TSavedState {
        TControl* Control = nullptr;
        TAlign Align = alNone;
        TRect Bounds{};
        TWinControl* Parent = nullptr;
        bool Visible = false;
        TBorderStyle BorderStyle = bsNone;
    };
    TSavedState FSaved;
    TcxFreeNotificator* FSavedNotificator = nullptr;
};

class TcxPopupEdit : public TcxCustomPopupEdit {
    K_CLASS(TcxPopupEdit, TcxCustomPopupEdit)
public:
    explicit TcxPopupEdit(TComponent* AOwner = nullptr) : TcxCustomPopupEdit(AOwner) {}
    static void Published(TPublisher& P);
    TcxPopupEditProperties* GetPopupProperties() const {
        return static_cast<TcxPopupEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetPopupProperties(TcxPopupEditProperties* Value) { SetProperties(Value); }
};
