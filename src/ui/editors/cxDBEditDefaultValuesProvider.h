// The defaults a data-aware editor takes from its field: alignment, formats,
// mask, limits, read-only state, blob kind and the characters that may be
// typed. Without an available field it answers read-only and refuses every
// character, so an unbound data-aware editor cannot be typed into.
#pragma once

#include "ui/editframework/cxEditDefaultValuesProvider.h"

class TField;
class TcxFreeNotificator;

class TcxCustomDBEditDefaultValuesProvider : public TcxCustomEditDefaultValuesProvider {
    K_CLASS(TcxCustomDBEditDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)
public:
    explicit TcxCustomDBEditDefaultValuesProvider(TPersistent* AOwner = nullptr);
    ~TcxCustomDBEditDefaultValuesProvider() override;

    TAlignment GetDefaultAlignment() override;
    // 0 none, 1 plain blob, 2 graphic, 3 memo, 4 OLE.
    int GetDefaultBlobKind() override;
    bool GetDefaultCanModify() override;
    void GetDefaultDisplayFormat(AnsiString& Text) override;
    void GetDefaultEditFormat(AnsiString& Text) override;
    void GetDefaultEditMask(AnsiString& Text) override;
    bool IsDefaultFloatValue() override;
    int GetDefaultMaxLength() override;
    long double GetDefaultMaxValue() override;
    long double GetDefaultMinValue() override;
    int GetDefaultPrecision() override;
    bool GetDefaultReadOnly() override;
    bool GetDefaultRequired() override;
    bool IsDataBound() override { return true; }
    bool IsBlob() override;
    // AIsInplace: a currency field counts as formatted only for in-place editors.
    bool HasDisplayFormat(bool AIsInplace) override;
    bool HasFieldTextHandler() override;
    bool IsValidChar(char C) override;
    // A field is bound, it belongs to a data set and that data set is open.
    virtual bool IsDataAvailable();

    TField* GetField() const { return FField; }
    // Binds another field (and follows its destruction); announces nothing.
    void SetField(TField* Value);

private:
    void FieldFreeNotification(TObject* Sender, TComponent* AComponent);
    long double LimitValue(bool AMax);

    TField* FField = nullptr;
    TcxFreeNotificator* FFreeNotificator;
};
