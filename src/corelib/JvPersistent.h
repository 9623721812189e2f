// Option groups that a control publishes as one property: a sub-component
// owned by its control, named by the control's path, that announces its
// changes before and after they are made, by object and by property name.
//
// Setter protocol of a descendant's published property:
//   if (Value == FValue) return;
//   Changing(); ChangingProperty("Name"); FValue = Value; ChangedProperty("Name"); Changed();
// Inside BeginUpdate/EndUpdate only the per-property events fire; OnChanging
// fires once at the first BeginUpdate and OnChanged once at the last EndUpdate.
#pragma once

#include "platform/rtl/Component.h"

using TJvPropertyNameEvent = TMethodPtr<void(TObject* Sender, const AnsiString& PropName)>;

class TJvPersistent : public TComponent {
    K_CLASS(TJvPersistent, TComponent)
public:
    // AOwner owns the object (frees it) when it is a component; it is the
    // owner in the name path either way.
    explicit TJvPersistent(TPersistent* AOwner);

    TPersistent* GetOwner() override { return FOwner; }
    // The owner's path + "." + the own path, when the owner is a
    // sub-component or has an owner itself and its path is not empty.
    AnsiString GetNamePath() override;

private:
    TPersistent* FOwner;
};

class TJvPersistentProperty : public TJvPersistent {
    K_CLASS(TJvPersistentProperty, TJvPersistent)
public:
    explicit TJvPersistentProperty(TPersistent* AOwner) : TJvPersistent(AOwner) {}

    virtual void BeginUpdate();
    // A count below 0 silences OnChanging/OnChanged until it is 0 again.
    virtual void EndUpdate();
    Integer GetUpdateCount() const { return FUpdateCount; }

    const TNotifyEvent& GetOnChanging() const { return FOnChanging; }
    void SetOnChanging(const TNotifyEvent& Value) { FOnChanging = Value; }
    const TNotifyEvent& GetOnChanged() const { return FOnChanged; }
    void SetOnChanged(const TNotifyEvent& Value) { FOnChanged = Value; }
    const TJvPropertyNameEvent& GetOnChangingProperty() const { return FOnChangingProperty; }
    void SetOnChangingProperty(const TJvPropertyNameEvent& Value) { FOnChangingProperty = Value; }
    const TJvPropertyNameEvent& GetOnChangedProperty() const { return FOnChangedProperty; }
    void SetOnChangedProperty(const TJvPropertyNameEvent& Value) { FOnChangedProperty = Value; }

protected:
    // OnChanged / OnChanging, only while no update is open.
    virtual void Changed();
    virtual void Changing();
    // Always, updates or not.
    virtual void ChangedProperty(const AnsiString& PropName);
    virtual void ChangingProperty(const AnsiString& PropName);
    // True: Changing; False: Changed.
    virtual void SetUpdateState(bool Updating);

private:
    // 0 after construction; nesting works by counting.
    Integer FUpdateCount = 0;
    TNotifyEvent FOnChanging;
    TNotifyEvent FOnChanged;
    TJvPropertyNameEvent FOnChangingProperty;
    TJvPropertyNameEvent FOnChangedProperty;
};
