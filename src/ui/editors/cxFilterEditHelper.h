// Filter edit helpers: for one kind of column editor, the editor in which a
// filter value is typed, the operators a condition on the column may use, and
// how a typed value is read back, shown and checked. A helper is never
// instantiated by its users: a class reference points at the one shared
// instance of the class, and every operation is a const virtual of it.
// The registry maps an editor properties class to its helper.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxFilter.h"
#include "ui/data/cxValueType.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <map>

class TcxCustomEdit;
class TcxCustomEditProperties;
struct TcxCustomEditPropertiesMeta;
class TcxInplaceEditList;

enum TcxConditionOperator : Byte {
    coNone,
    coEqual,
    coNotEqual,
    coLess,
    coLessEqual,
    coGreater,
    coGreaterEqual,
    coLike,
    coNotLike,
    coBlank,
    coNonBlank,
    coBetween,
    coNotBetween,
    coInList,
    coNotInList,
    coYesterday,
    coToday,
    coTomorrow,
    coLastWeek,
    coLastMonth,
    coLastYear,
    coThisWeek,
    coThisMonth,
    coThisYear,
    coNextWeek,
    coNextMonth,
    coNextYear
};
constexpr Byte cxConditionOperatorMax = coNextYear;
using TcxConditionOperators = TSet<TcxConditionOperator, 32>;

extern const TResStringRec cxSFilterControlInvalidValue;

class EcxFilterControlError : public Exception {
    K_CLASS(EcxFilterControlError, Exception)
public:
    using Exception::Exception;
};

// "" for coNone; otherwise the criteria's own text of the operator.
AnsiString GetConditionOperatorText(TcxConditionOperator AOperator);
// The criteria operator kind a condition with this operator is stored as.
TcxFilterOperatorKind ConditionOperatorToFilterOperatorKind(TcxConditionOperator AOperator);
// The operator of a stored condition: equal and not equal with a Null value
// are "is blank" and "is not blank".
TcxConditionOperator FilterOperatorKindToConditionOperator(TcxFilterOperatorKind AKind, bool AValueIsNull);
// The operators from AFirst to ALast.
TcxConditionOperators ConditionOperatorRange(TcxConditionOperator AFirst, TcxConditionOperator ALast);

class TcxCustomFilterEditHelper;
using TcxCustomFilterEditHelperClass = const TcxCustomFilterEditHelper*;

class TcxCustomFilterEditHelper : public TObject {
    K_CLASS(TcxCustomFilterEditHelper, TObject)
public:
    virtual void ClearEvents(TcxCustomEditProperties* AProperties) const;
    virtual void PrepareEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties) const;
    virtual bool KeepsButtons(TcxCustomEditProperties* AProperties) const;
    // The editor a value is typed in; none in the base.
    virtual TComponentClass GetEditClass() const { return nullptr; }
    virtual void ReadValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties, Variant& AValue,
                           AnsiString& ADisplayText) const;
    virtual TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                               bool AExtendedSet) const;
    virtual void PrepareProperties(TcxCustomEditProperties* AProperties,
                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const;
    virtual bool AcceptsValue(TcxValueTypeClass AValueTypeClass, Variant& AValue) const;
    virtual void WriteValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                            const Variant& AValue) const;
    virtual bool UsesDisplayText() const { return false; }
    // The properties class of GetEditClass's editor (nil when none), so that
    // the value editor's properties can be made without making an editor.
    virtual const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const { return nullptr; }

    // A prepared editor: the list's cached one, or a new one without owner.
    TcxCustomEdit* CreateEdit(TcxCustomEditProperties* AEditProperties,
                              TcxInplaceEditList* AInplaceEditList) const;
};

// The shared instance that stands for the helper class T.
template <class T> TcxCustomFilterEditHelperClass cxFilterEditHelperClass() {
    static const T Instance;
    return &Instance;
}

class TcxFilterTextEditHelper : public TcxCustomFilterEditHelper {
    K_CLASS(TcxFilterTextEditHelper, TcxCustomFilterEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
    void WriteValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                    const Variant& AValue) const override;
};

class TcxFilterMemoHelper : public TcxFilterTextEditHelper {
    K_CLASS(TcxFilterMemoHelper, TcxFilterTextEditHelper)
public:
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
};

class TcxFilterMaskEditHelper : public TcxFilterTextEditHelper {
    K_CLASS(TcxFilterMaskEditHelper, TcxFilterTextEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
};

class TcxFilterComboBoxHelper : public TcxFilterMaskEditHelper {
    K_CLASS(TcxFilterComboBoxHelper, TcxFilterMaskEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
};

class TcxFilterCheckBoxHelper : public TcxCustomFilterEditHelper {
    K_CLASS(TcxFilterCheckBoxHelper, TcxCustomFilterEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
    void ReadValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties, Variant& AValue,
                   AnsiString& ADisplayText) const override;
    void WriteValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                    const Variant& AValue) const override;
    bool UsesDisplayText() const override { return true; }
};

class TcxFilterCalcEditHelper : public TcxFilterMaskEditHelper {
    K_CLASS(TcxFilterCalcEditHelper, TcxFilterMaskEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
};

class TcxFilterDateEditHelper : public TcxFilterMaskEditHelper {
    K_CLASS(TcxFilterDateEditHelper, TcxFilterMaskEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
};

class TcxFilterCurrencyEditHelper : public TcxFilterTextEditHelper {
    K_CLASS(TcxFilterCurrencyEditHelper, TcxFilterTextEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
};

class TcxFilterSpinEditHelper : public TcxFilterMaskEditHelper {
    K_CLASS(TcxFilterSpinEditHelper, TcxFilterMaskEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
};

class TcxFilterImageComboBoxHelper : public TcxFilterComboBoxHelper {
    K_CLASS(TcxFilterImageComboBoxHelper, TcxFilterComboBoxHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
};

class TcxFilterTimeEditHelper : public TcxFilterSpinEditHelper {
    K_CLASS(TcxFilterTimeEditHelper, TcxFilterSpinEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    void PrepareEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties) const override;
};

class TcxFilterMRUEditHelper : public TcxFilterTextEditHelper {
    K_CLASS(TcxFilterMRUEditHelper, TcxFilterTextEditHelper)
public:
    bool KeepsButtons(TcxCustomEditProperties*) const override { return false; }
};

class TcxFilterHyperLinkEditHelper : public TcxFilterTextEditHelper {
    K_CLASS(TcxFilterHyperLinkEditHelper, TcxFilterTextEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
};

class TcxFilterLookupComboBoxHelper : public TcxFilterComboBoxHelper {
    K_CLASS(TcxFilterLookupComboBoxHelper, TcxFilterComboBoxHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
    bool AcceptsValue(TcxValueTypeClass, Variant&) const override { return true; }
};

class TcxFilterRadioGroupHelper : public TcxCustomFilterEditHelper {
    K_CLASS(TcxFilterRadioGroupHelper, TcxCustomFilterEditHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
    void ReadValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties, Variant& AValue,
                   AnsiString& ADisplayText) const override;
    void WriteValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                    const Variant& AValue) const override;
    bool UsesDisplayText() const override { return true; }
};

class TcxFilterColorComboBoxHelper : public TcxFilterComboBoxHelper {
    K_CLASS(TcxFilterColorComboBoxHelper, TcxFilterComboBoxHelper)
public:
    TComponentClass GetEditClass() const override;
    const TcxCustomEditPropertiesMeta* GetEditPropertiesClass() const override;
    TcxConditionOperators GetOperators(TcxCustomEditProperties* AEditProperties,
                                       bool AExtendedSet) const override;
};

class TcxFilterProgressBarHelper : public TcxFilterSpinEditHelper {
    K_CLASS(TcxFilterProgressBarHelper, TcxFilterSpinEditHelper)
public:
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
};

class TcxFilterTrackBarHelper : public TcxFilterSpinEditHelper {
    K_CLASS(TcxFilterTrackBarHelper, TcxFilterSpinEditHelper)
public:
    void PrepareProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                           bool AHasButtons) const override;
};

// Properties class -> helper. Every key is the parent of the class given, so
// that a helper registered for a published properties class also serves its
// siblings built on the same base.
class TcxFilterEditsController : public TcxRegisteredClassList {
    K_CLASS(TcxFilterEditsController, TcxRegisteredClassList)
public:
    TClass GetKeyClass(TClass APropertiesClass) const;
    // Nil when no helper serves the class.
    TcxCustomFilterEditHelperClass FindHelper(TClass APropertiesClass);
    void Register(TClass APropertiesClass, TcxCustomFilterEditHelperClass AHelperClass);
    void Unregister(TClass APropertiesClass, TcxCustomFilterEditHelperClass AHelperClass);

private:
    using TcxRegisteredClassList::Register;
    using TcxRegisteredClassList::Unregister;
    // Helper classes by their class reference.
    std::map<TClass, TcxCustomFilterEditHelperClass> FHelpers;
};

// The one registry, made with the standard editors' helpers on first use.
TcxFilterEditsController* FilterEditsController();

// Requires: AHelper is given. Raises EcxFilterControlError "Invalid value"
// (focusing AEdit when it can take the focus) when the value type cannot
// take AValue; an empty string for a non-string type becomes Null.
void CheckFilterValue(TcxCustomEdit* AEdit, Variant& AValue, TcxConditionOperator AOperator,
                      TcxValueTypeClass AValueTypeClass, TcxCustomFilterEditHelperClass AHelper);

// A text editor accepts the criteria's two wildcard characters under like
// and not like; under any other operator it refuses them and loses those
// already in its text. Other editors are left alone.
void AdjustFilterEditWildcards(TcxCustomEdit* AEdit, TcxFilterCriteria* ACriteria, TcxConditionOperator AOperator);
