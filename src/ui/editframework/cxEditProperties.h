// Editor properties: everything that says how values are edited and shown,
// apart from the value itself. One properties object serves many values
// (every cell of a grid column, every editor linked to a repository item).
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"
#include "ui/foundation/cxClasses.h"

#include <vector>

class TComponent;
struct TComponentMeta;
class TcxCustomEditProperties;
class TcxCustomEditDefaultValuesProvider;
class TcxEditButtons;
class TcxFreeNotificator;
class TcxCanvas;
class TcxCustomEditStyle;
class TcxCustomEditViewData;
class TcxCustomEditViewInfo;
struct TcxEditSizeProperties;

enum TcxEditVertAlignment { taTopJustify, taBottomJustify, taVCenter };
K_ENUM_INFO(TcxEditVertAlignment, taTopJustify, taBottomJustify, taVCenter)

using TcxEditButtonClickEvent = TMethodPtr<void(TObject* Sender, int AButtonIndex)>;
using TcxEditValidateEvent =
    TMethodPtr<void(TObject* Sender, Variant& DisplayValue, AnsiString& ErrorText, bool& Error)>;

// What an editor answers when validation re-reads its display text.
class IcxEditDisplayValueSource {
public:
    virtual Variant GetCurrentDisplayValue() = 0;

protected:
    ~IcxEditDisplayValueSource() = default;
};

class TcxEditAlignment : public TPersistent {
    K_CLASS(TcxEditAlignment, TPersistent)
public:
    explicit TcxEditAlignment(TPersistent* AOwner = nullptr) : FOwner(AOwner) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override { return FOwner; }

    TAlignment GetHorz() const { return FHorz; }
    void SetHorz(TAlignment Value);
    bool IsHorzAssigned() const { return FIsHorzAssigned; }
    TcxEditVertAlignment GetVert() const { return FVert; }
    void SetVert(TcxEditVertAlignment Value);
    // Forgets the assigned Horz.
    void Reset();
    bool IsHorzStored() const { return FIsHorzAssigned; }

    TNotifyEvent OnChanged;

private:
    friend class TcxCustomEditProperties;
    void DoChanged() {
        if (OnChanged) OnChanged(this);
    }

    TPersistent* FOwner;
    TAlignment FHorz = taLeftJustify;
    bool FIsHorzAssigned = false;
    TcxEditVertAlignment FVert = taTopJustify;
};

// Which properties were set explicitly; descendants add flags.
class TcxCustomEditPropertiesValues : public TPersistent {
    K_CLASS(TcxCustomEditPropertiesValues, TPersistent)
public:
    TcxCustomEditPropertiesValues() = default;
    void Assign(TPersistent* Source) override;
    virtual void ResetAssigned() { ReadOnly = false; }
    bool ReadOnly = false;
};

struct TcxCustomEditPropertiesMeta : TCreateMeta<TcxCustomEditProperties, TPersistent*> {
    using TCreateMeta::TCreateMeta;
};
using TcxCustomEditPropertiesClass = const TcxCustomEditPropertiesMeta*;

// Bits of the display-format use (CanUseDefaultDisplayFormat).
constexpr int cxDisplayFormatFromProvider = 1, cxCurrencyIsNoDisplayFormat = 2;
// Bits of GetSpecialFeatures as the grid reads them.
constexpr int esfMinSize = 2, esfFiltering = 4, esfButtons = 16, esfIncSearch = 32, esfSorting = 128;
// The editor tracks the mouse and acts on the first click; values sort by
// their display texts.
constexpr int esfHotTrack = 1, esfSortByDisplayText = 256;

class TcxCustomEditProperties : public TcxInterfacedPersistent {
public:
    using MetaType = TcxCustomEditPropertiesMeta;
    K_CLASS(TcxCustomEditProperties, TcxInterfacedPersistent)
public:
    explicit TcxCustomEditProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomEditProperties() override;
    void Assign(TPersistent* Source) override;

    // Every live properties object, of every class.
    static const std::vector<TcxCustomEditProperties*>& AllProperties();

    virtual void AlignmentChanged(TObject* Sender);
    virtual void SetAlignment(TcxEditAlignment* Value);
    void ChangeHandler(TObject* Sender);
    virtual bool CanValidate() { return false; }
    virtual void Changed();
    virtual bool CanCompareEditValue() { return false; }
    static bool DefaultUseLeftAlignmentOnEditing() { return true; }
    virtual void ComponentRemoved(TComponent* AComponent) { (void)AComponent; }
    virtual TAlignment GetDefaultHorzAlignment();
    virtual int CanUseDefaultDisplayFormat() { return 0; }
    void GetDefaultValidationErrorText(AnsiString& Text);
    bool IsDefaultDisplayFormatDefined(bool IsInplace);
    virtual bool IsChangeFiredByInnerEdit() { return false; }
    virtual bool WantsTabs() { return false; }
    // The editor class of these properties.
    virtual const TComponentMeta* GetContainerClass();
    virtual bool CompareDisplayValues(const Variant& EditValue1, const Variant& EditValue2) {
        (void)EditValue1;
        (void)EditValue2;
        return false;
    }
    virtual void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText);
    virtual int GetSpecialFeatures();
    virtual bool IsEditValueValid(Variant& EditValue, bool AEditFocused) {
        (void)EditValue;
        (void)AEditFocused;
        return true;
    }
    virtual bool CanResetEditValue() { return false; }
    virtual void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) {
        (void)Focused;
        DisplayValue = EditValue;
    }
    virtual void RestoreDefaults();
    virtual void CopyRuntimeDataTo(TcxCustomEditProperties* Properties) { (void)Properties; }
    // Never raises: fills ErrorText and Error only. AEdit may answer
    // IcxEditDisplayValueSource.
    virtual void ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                                      TObject* AEdit);
    // 0: the binding stores the edit value; 1: the display text; 2: lookup keys.
    virtual int GetEditValueSource(bool Focused) {
        (void)Focused;
        return 0;
    }

    // --- drawing without an editor (grid cells, measuring) ---
    // The view info class an editor or a cell of these properties lays out into.
    virtual TClass GetViewInfoClass();
    // A new view data of these properties for the style and mode; the caller
    // frees it. (The text family's CreateViewData answers its own type.)
    virtual TcxCustomEditViewData* CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace);
    // A new style of the class the editors of these properties use.
    virtual TcxCustomEditStyle* CreateStyle(TPersistent* AOwner, bool ADirectAccess);
    // A new view info of GetViewInfoClass; the caller frees it.
    TcxCustomEditViewInfo* CreateViewInfo();
    // The size an editor of these properties needs for AEditValue.
    void GetEditSize(TcxCanvas* ACanvas, TcxCustomEditStyle* AStyle, bool AIsInplace,
                     const Variant& AEditValue, TSize& ASize, const TcxEditSizeProperties& ASizeProperties);

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate(bool AInvalidate = true);
    bool IsChangeLocked() const { return FChangeLock || FUpdateCount > 0; }
    void SetChangeLock(bool Value) { FChangeLock = Value; }
    void DoValidate(Variant& DisplayValue, AnsiString& ErrorText, bool& Error, TObject* AEdit);
    bool CanModify();
    bool UseProviderDisplayFormat();
    void SetDefaultValuesProvider(TcxCustomEditDefaultValuesProvider* Value);
    TcxCustomEditDefaultValuesProvider* GetDefaultValuesProvider() const { return FDefaultValuesProvider; }

    TcxEditAlignment* GetAlignment();
    bool IsAlignmentStored();
    bool GetReadOnly();
    void SetReadOnly(bool Value);
    bool IsReadOnlyStored() { return GetAssignedValues()->ReadOnly; }
    bool GetAutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value);
    bool GetUseLeftAlignmentOnEditing() const { return FUseLeftAlignmentOnEditing; }
    void SetUseLeftAlignmentOnEditing(bool Value);
    bool IsUseLeftAlignmentOnEditingStored() const {
        return FUseLeftAlignmentOnEditing != DefaultUseLeftAlignmentOnEditing();
    }
    TcxEditButtons* GetButtons() const { return FButtons; }
    void SetButtons(TcxEditButtons* Value);
    // Created on first use, of the class the properties' class chooses.
    TcxCustomEditPropertiesValues* GetAssignedValues();
    // Whether an in-place editor takes mouse-wheel messages without Ctrl.
    bool GetWheelFlag() const { return FWheelFlag; }
    void SetWheelFlag(bool Value) { FWheelFlag = Value; }

    bool BeepOnError = false;
    Word ClearKey = 0;
    Word ClickKey = 16397;
    bool ImmediatePost = false;
    bool ValidateOnEnter = false;
    TcxEditButtonClickEvent OnButtonClick;
    TNotifyEvent OnChange;
    TNotifyEvent OnEditValueChanged;
    TcxEditValidateEvent OnValidate;
    TNotifyEvent OnPropertiesChanged;

protected:
    virtual TcxCustomEditPropertiesValues* CreateAssignedValues() {
        return new TcxCustomEditPropertiesValues();
    }
    // The owner when it is a component (or the nearest one above it).
    TComponent* OwningComponent();

private:
    friend class TcxCustomEditDefaultValuesProvider;
    // Only a stand-alone editor listens to its provider's changes.
    bool OwnerIsEditor();
    void ProviderChanged(TObject*) { Changed(); }
    void FreeNotification(TObject* Sender, TComponent* AComponent) {
        (void)Sender;
        ComponentRemoved(AComponent);
    }

    bool FAutoSelect = true;
    TcxEditButtons* FButtons = nullptr;
    TcxFreeNotificator* FFreeNotificator = nullptr;
    TcxEditAlignment* FStoredAlignment = nullptr;
    bool FReadOnly = false;
    int FUpdateCount = 0;
    bool FUseLeftAlignmentOnEditing = true;
    bool FWheelFlag = true;
    TcxEditAlignment* FAlignment = nullptr;
    TcxCustomEditPropertiesValues* FAssignedValues = nullptr;
    bool FChangeLock = false;
    TcxCustomEditDefaultValuesProvider* FDefaultValuesProvider = nullptr;
};
