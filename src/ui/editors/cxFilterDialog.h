// The "Custom Filter" dialog: one or two conditions on one column, joined by
// AND or OR, each an operator from a list and a value typed in the editor the
// column's filter helper chooses.
#pragma once

#include "platform/vcl/Forms.h"
#include "ui/editors/cxFilterEditHelper.h"

class TBevel;
class TLabel;
class TcxButton;
class TcxComboBox;
class TcxCustomEdit;
class TcxLookAndFeel;
class TcxRadioButton;

extern const TResStringRec cxSFilterDialogCaption, cxSFilterDialogRows, cxSFilterDialogOperationAnd,
    cxSFilterDialogOperationOr, cxSFilterDialogUse, cxSFilterDialogSingleCharacter,
    cxSFilterDialogCharactersSeries, cxSFilterDialogOK, cxSFilterDialogCancel;

class TcxFilterDialog : public TForm {
    K_CLASS(TcxFilterDialog, TForm)
public:
    // Requires: AHelper is given.
    TcxFilterDialog(TComponent* AOwner, TcxFilterCriteria* ACriteria, TObject* AItemLink,
                    TcxCustomEditProperties* AProperties, TcxCustomFilterEditHelperClass AHelper,
                    TcxValueTypeClass AValueTypeClass);

    // Loads the column's conditions and the captions; ACaption names the column.
    void Init(const AnsiString& ACaption, TcxLookAndFeel* ALookAndFeel);
    // On OK: the editors validate and the values are read and checked;
    // a refusal keeps the dialog open with the offending editor focused.
    bool CloseQuery() override;
    // Rewrites the criteria's conditions on the column from the two rows.
    void ApplyChanges();
    // The operator a list has selected: none for no item or the empty one.
    TcxConditionOperator GetOperator(TcxComboBox* ACombo) const;
    // The wildcard settings of both editors and the hints' visibility.
    void UpdateWildcards();

    TLabel* lblTitle = nullptr;
    TBevel* bvlLine = nullptr;
    TLabel* lblColumnCaption = nullptr;
    TcxComboBox* cbOperator1 = nullptr;
    TLabel* lblEdit1PlaceHolder = nullptr;
    TcxRadioButton* rbAnd = nullptr;
    TcxRadioButton* rbOr = nullptr;
    TcxComboBox* cbOperator2 = nullptr;
    TLabel* lblEdit2PlaceHolder = nullptr;
    TLabel* lblSingle = nullptr;
    TLabel* lblSeries = nullptr;
    TcxButton* btnOK = nullptr;
    TcxButton* btnCancel = nullptr;
    TcxCustomEdit* GetEdit1() const { return FEdit1; }
    TcxCustomEdit* GetEdit2() const { return FEdit2; }

private:
    void FillOperators(TcxComboBox* ACombo, bool AWithEmpty);
    void SelectOperator(TcxComboBox* ACombo, TcxConditionOperator AOperator);
    void LoadCondition(TcxFilterCriteriaItem* AItem, TcxComboBox* ACombo, TcxCustomEdit* AEdit);
    void AddRow(TcxFilterCriteriaItemList* AList, TcxConditionOperator AOperator, const Variant& AValue,
                const AnsiString& AText);

    TcxFilterCriteria* FCriteria;
    TObject* FItemLink;
    TcxCustomEditProperties* FProperties;
    TcxCustomFilterEditHelperClass FHelper;
    TcxValueTypeClass FValueTypeClass;
    TcxConditionOperators FOperators;
    // Without owner: freed with the dialog as their parent.
    TcxCustomEdit* FEdit1 = nullptr;
    TcxCustomEdit* FEdit2 = nullptr;
    Variant FValue1 = Null(), FValue2 = Null();
    AnsiString FText1, FText2;
};

// Whether the criteria holds more than one column's dialog can show: a root
// joined by anything but AND, a condition beyond the first eight operators,
// two conditions on one column, or a nested list other than a pair of such
// conditions on one column.
bool IsFilterTooComplexForColumnDialog(TcxFilterCriteria* ACriteria);

// True when the dialog closed with OK and the conditions on AItem were
// rewritten. No helper for the properties: no dialog, False.
bool ShowFilterDialog(TcxFilterCriteria* ACriteria, TObject* AItem, TcxCustomEditProperties* AProperties,
                      TcxLookAndFeel* ALookAndFeel, TcxValueTypeClass AValueTypeClass,
                      const AnsiString& ACaption);
