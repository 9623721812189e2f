/*
 * Keeps one internal field in the master controller that carries the key values a detail is
 * matched by. UpdateMasterKeyField creates, rebinds or frees that field as the detail's names
 * change, and GetMasterKeyValue reads through it for one master record. The relation owns the
 * field, so its pointer has to be dropped wherever the field can go away.
 */
#include "ui/data/cxDBDataRelations.h"

#include "platform/rtl/Variant.h"
#include "ui/data/cxDBDataController.h"

TcxDBDataRelation::~TcxDBDataRelation() {
    // The member is cleared before the delete, so code that runs during the deletion finds no
    // master key field.
    TcxDBDataField* F = FMasterKeyField;
    FMasterKeyField = nullptr;
    delete F;
}

void TcxDBDataRelation::RemoveDataField(TcxCustomDataField* AField) {
    TcxCustomDataRelation::RemoveDataField(AField);
    if (AField == FMasterKeyField) FMasterKeyField = nullptr;
}

bool TcxDBDataRelation::HasMasterKey() {
    auto* Detail = dynamic_cast<TcxDBDataController*>(GetDetailDataController());
    return FMasterKeyField && Detail && !Detail->GetDetailKeyFieldNames().empty();
}

void TcxDBDataRelation::UpdateMasterKeyField() {
    auto* Master = dynamic_cast<TcxDBDataController*>(GetDataController());
    auto* Detail = dynamic_cast<TcxDBDataController*>(GetDetailDataController());
    if (!Master) return;
    // Without a detail controller the names count as empty, which leads into the freeing branch
    // below.
    const AnsiString Names = Detail ? Detail->GetMasterKeyFieldNames() : AnsiString();
    if (Names.empty()) {
        TcxDBDataField* F = FMasterKeyField;
        FMasterKeyField = nullptr;
        delete F;
        return;
    }
    if (!FMasterKeyField) FMasterKeyField = static_cast<TcxDBDataField*>(Master->AddInternalField());
    if (FMasterKeyField->GetFieldName() != Names) {
        FMasterKeyField->SetFieldName(Names);
        Master->UpdateField(FMasterKeyField);
    }
}

Variant TcxDBDataRelation::GetMasterKeyValue(Integer AMasterRecordIndex) {
    TcxCustomDataController* Master = GetDataController();
    // The index is checked before the key, so the check runs even when there is no key to read.
    Master->CheckRecordRange(AMasterRecordIndex);
    if (!HasMasterKey()) return Variant();
    const Integer Count = FMasterKeyField->GetFieldCount();
    if (Count <= 1) return Master->GetFieldValue(AMasterRecordIndex, FMasterKeyField);
    std::vector<Variant> Values;
    for (Integer I = 0; I < Count; ++I)
        Values.push_back(Master->GetFieldValue(AMasterRecordIndex, FMasterKeyField->GetSubField(I)));
    return VarArrayOf(Values);
}
