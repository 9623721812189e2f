/*
 * Supplies the tables, tests and helpers that the data-access classes share. Two predicates
 * classify data-set states, one classifies field types, and one function walks a field list name
 * by name. Errors go through DatabaseError, which DatabaseErrorFmt calls after filling in a
 * message, so both raise the same exception class with the same component prefix. The message
 * texts at the end are format strings for these two functions.
 */
#include "platform/db/DB.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

// Indexed by the ordinal of TFieldType, so the order must follow the enumeration exactly. A name
// left out would shift those after it and leave a null pointer in the last slot.
const char* const FieldTypeNames[FieldTypeCount] = {
    "Unknown",    "String",    "SmallInt",  "Integer",    "Word",      "Boolean",     "Float",   "Currency",
    "BCD",        "Date",      "Time",      "DateTime",   "Bytes",     "VarBytes",    "AutoInc", "Blob",
    "Memo",       "Graphic",   "FmtMemo",   "ParadoxOle", "dBaseOle",  "TypedBinary", "Cursor",  "FixedChar",
    "WideString", "LargeInt",  "ADT",       "Array",      "Reference", "DataSet",     "OraBlob", "OraClob",
    "Variant",    "Interface", "IDispatch", "Guid",       "TimeStamp", "FMTBcd"};

bool IsBlobType(TFieldType DataType) {
    // The range covers ordinals 15 to 21. The two Oracle types were added later in the order, at
    // 30 and 31, and need their own tests.
    return (DataType >= ftBlob && DataType <= ftTypedBinary) || DataType == ftOraBlob ||
           DataType == ftOraClob;
}

bool IsEditMode(TDataSetState State) {
    return State == dsEdit || State == dsInsert || State == dsSetKey;
}

bool IsWriteMode(TDataSetState State) {
    // Wider than IsEditMode: it also admits the states in which a record is calculated, filtered
    // or block-read. Browsing, inactive, old-value and current-value states give false.
    switch (State) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
    case dsBlockRead:
        return true;
    default:
        return false;
    }
}

void DatabaseError(const AnsiString& Message, TComponent* Component) {
    // A component named Orders turns "Record not found" into "Orders: Record not found"; without a
    // name the text stands alone.
    if (Component && !Component->GetName().empty())
        throw EDatabaseError(Component->GetName() + ": " + Message);
    throw EDatabaseError(Message);
}

void DatabaseErrorFmt(const AnsiString& Message, TVarRecs Args, TComponent* Component) {
    // The message is formatted before the prefix is added, so a percent sign in the component name
    // is not taken for a placeholder.
    DatabaseError(Format(Message, Args), Component);
}

AnsiString ExtractFieldName(const AnsiString& Fields, Integer& Pos) {
    const Integer Len = static_cast<Integer>(Fields.size());
    if (Pos < 1) Pos = 1;
    Integer I = Pos;
    // Pos counts from 1 and string indexes from 0, hence I - 1. For "ID; Name", the first call
    // stops at 3, returns "ID" and leaves Pos at 4; the second returns "Name" and leaves Pos at 9,
    // past the length of 8, which ends a caller's loop. An empty entry, as in "A;;B", comes back
    // as an empty string.
    while (I <= Len && Fields[I - 1] != ';')
        ++I;
    AnsiString Result = Trim(Copy(Fields, Pos, I - Pos));
    if (I <= Len && Fields[I - 1] == ';') ++I;
    Pos = I;
    return Result;
}

// Callers must pass arguments that match the placeholders in number, order and kind.
const char* const SNotEditing = "Dataset not in edit or insert mode";
const char* const SNotEditingMemTable = "Dataset is not in edit mode.";
const char* const SDataSetClosed = "Cannot perform this operation on a closed dataset";
const char* const SDataSetOpen = "Cannot perform this operation on an open dataset";
const char* const SDataSetEmpty = "Cannot perform this operation on an empty dataset";
const char* const SDataSetReadOnly = "Cannot modify a read-only dataset";
const char* const SDataSetUnidirectional = "Operation not allowed on a unidirectional dataset";
const char* const SFieldNotFound = "Field '%s' not found";
const char* const SFieldReadOnly = "Field '%s' cannot be modified";
const char* const SFieldIsReadOnly = "Field %s is read only";
const char* const SFieldRequired = "Field '%s' must have a value";
// Arguments are the field name, the field's own type, then the type of its definition.
const char* const SFieldTypeMismatch = "Type mismatch for field '%s', expecting: %s actual: %s";
const char* const SFieldAccessError = "Cannot access field '%s' as type %s";
// The rejected value comes first, then the field name, then the lower and upper limits.
const char* const SFieldRangeError = "%g is not a valid value for field '%s'. The allowed range is %g to %g";
const char* const SFieldIntRangeError =
    "%d is not a valid value for field '%s'. The allowed range is %d to %d";
const char* const SInvalidIntegerValue = "'%s' is not a valid integer value for field '%s'";
const char* const SInvalidFloatValue = "'%s' is not a valid floating point value for field '%s'";
const char* const SInvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
const char* const SInvalidBcdFieldValue = "'%s' is not a valid BCD value for field '%s'";
const char* const SDataSetMissing = "Field '%s' has no dataset";
const char* const SDuplicateFieldName = "Duplicate field name '%s'";
const char* const SFieldNameMissing = "Field name missing";
const char* const SFieldIndexError = "Field index out of range";
const char* const SUnknownFieldType = "Field '%s' is of an unknown type";
const char* const SLookupInfoError = "Lookup information for field '%s' is incomplete";
const char* const SInvalidCalcType = "Field '%s' cannot be a calculated or lookup field";
const char* const SRecordNotFound = "Record not found";
const char* const SCircularDataLink = "Circular datalinks are not allowed";
const char* const SSelfRefMasterDetail = "Selfreferencing master/detail relations not allowed.";
const char* const SCantIndexOnField = "Can't index on field %s";
const char* const SFieldDefNotFound = "Field '%s' not found";
const char* const SDuplicateIndexName = "Duplicate index name '%s'";
const char* const SIndexNotFound = "Index '%s' not found";
const char* const SNoFieldIndexes = "No index currently active";
const char* const SParameterNotFound = "Parameter '%s' not found";
const char* const SInvalidVarByteArray = "Invalid variant type or size for field '%s'";
const char* const SFieldValueError = "Invalid value for field '%s'";
const char* const SInvalidFieldSize = "Invalid field size";
const char* const SBlobNotSupported = "Blob streams are not supported by this dataset";
