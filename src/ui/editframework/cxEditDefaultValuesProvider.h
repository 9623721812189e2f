// The source of the defaults an editor's properties do not set themselves
// (read-only state, alignment, display format, numeric limits). This base
// answers neutral values; a data-aware provider answers from its field.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "ui/foundation/cxClasses.h"

class TcxCustomEditDefaultValuesProvider : public TcxInterfacedPersistent {
    K_CLASS(TcxCustomEditDefaultValuesProvider, TcxInterfacedPersistent)
public:
    explicit TcxCustomEditDefaultValuesProvider(TPersistent* AOwner = nullptr)
        : TcxInterfacedPersistent(AOwner) {}
    ~TcxCustomEditDefaultValuesProvider() override;

    void DoChanged();
    // Every properties object that uses this provider forgets it.
    void DetachFromProperties();
    virtual TAlignment GetDefaultAlignment() { return taLeftJustify; }
    virtual int GetDefaultBlobKind() { return 3; }
    virtual bool GetDefaultCanModify() { return true; }
    virtual void GetDefaultDisplayFormat(AnsiString& Text) { Text = ""; }
    virtual void GetDefaultEditFormat(AnsiString& Text) { Text = ""; }
    virtual void GetDefaultEditMask(AnsiString& Text) { Text = ""; }
    virtual bool IsDefaultFloatValue() { return false; }
    virtual int GetDefaultMaxLength() { return 0; }
    virtual long double GetDefaultMaxValue() { return 0; }
    virtual long double GetDefaultMinValue() { return 0; }
    virtual int GetDefaultPrecision() { return 15; }
    virtual bool GetDefaultReadOnly() { return false; }
    virtual bool GetDefaultRequired() { return false; }
    TObject* GetInstance() { return this; }
    TNotifyEvent GetOnChanged() const { return FOnChanged; }
    virtual bool IsDataBound() { return false; }
    virtual bool IsBlob() { return false; }
    virtual bool HasDisplayFormat(bool CountCurrency) {
        (void)CountCurrency;
        return false;
    }
    virtual bool HasFieldTextHandler() { return false; }
    virtual bool IsValidChar(char C) {
        (void)C;
        return true;
    }
    void SetOnChanged(const TNotifyEvent& Value) { FOnChanged = Value; }

private:
    TNotifyEvent FOnChanged;
};
