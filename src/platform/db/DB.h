// The data-access vocabulary: field types, data-set states, data events,
// record-fetch modes, bookmark flags, option sets, the database error class
// and the texts of its messages.
#pragma once

#include "platform/db/Forward.h"
#include "platform/rtl/Alignment.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Forward.h"
#include "platform/rtl/Set.h"

#include <cstdint>

// Field types in their fixed order; the ordinals are part of stored data
// (ftBlob is 15, ftTypedBinary 21, ftOraBlob 30).
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd
};
constexpr int FieldTypeCount = ftFMTBcd + 1;

// "String", "SmallInt" ... as the type-mismatch message names them.
extern const char* const FieldTypeNames[FieldTypeCount];

// Blob types: the field types a blob field can stand for.
bool IsBlobType(TFieldType DataType);

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc
};
// States in which the record being edited is the active buffer.
bool IsEditMode(TDataSetState State); // edit, insert, set-key
// States in which fields may be written.
bool IsWriteMode(
    TDataSetState State); // edit, insert, set-key, calc-fields, filter, new-value, internal-calc, block-read

// What a data set tells its data sources and links; the ordinals are fixed.
enum TDataEvent {
    deFieldChange,        // Info: the field
    deRecordChange,       // Info: null
    deDataSetChange,      //
    deDataSetScroll,      // Info: rows the buffer window moved (negative towards the end)
    deLayoutChange,       //
    deUpdateRecord,       //
    deUpdateState,        //
    deCheckBrowseMode,    //
    dePropertyChange,     //
    deFieldListChange,    //
    deFocusControl,       // Info: a TField** the handler clears when it took the focus
    deParentScroll,       //
    deConnectChange,      //
    deReconcileError,     //
    deDisabledStateChange // Info: 1 when the data set is open, 0 when it closed while controls were disabled
};
// The event argument: a field pointer, a distance or a flag, by event.
using TDataEventInfo = std::intptr_t;

inline TDataEventInfo FieldInfo(TField* Field) {
    return reinterpret_cast<TDataEventInfo>(Field);
}
inline TField* InfoField(TDataEventInfo Info) {
    return reinterpret_cast<TField*>(Info);
}

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };
enum TDataAction { daFail, daAbort, daRetry };

enum TResyncModeFlag { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeFlag, 2>;

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption, 2>;

enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSet<TFilterOption, 2>;

enum TProviderFlag { pfInUpdate, pfInWhere, pfInKey, pfHidden };
using TProviderFlags = TSet<TProviderFlag, 4>;

enum TFieldAttribute { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
using TFieldAttributes = TSet<TFieldAttribute, 6>;

enum TAutoRefreshFlag { arNone, arAutoInc, arDefault };

// Text alignment of a field's display. (Belongs with the component layer's
// shared types; kept here until that layer declares it.)

// A bookmark: the data set's own bytes for a record, as a binary-safe string
// (empty: none).
using TBookmark = AnsiString;
using TBookmarkStr = AnsiString;

// A record buffer as the data set hands it to its descendant.
using TRecordBuffer = char*;

// The error class of the data-access layer and its descendants' errors.
K_EXCEPTION(EDatabaseError, Exception);

// Raises EDatabaseError with Message, prefixed with "<name>: " when
// Component has a name.
[[noreturn]] void DatabaseError(const AnsiString& Message, TComponent* Component = nullptr);
[[noreturn]] void DatabaseErrorFmt(const AnsiString& Message, TVarRecs Args, TComponent* Component = nullptr);

// The field name at Pos (1-based) in a ";"-separated list, trimmed; Pos moves
// past the separator.
AnsiString ExtractFieldName(const AnsiString& Fields, Integer& Pos);

// Messages.
extern const char* const SNotEditing;            // "Dataset not in edit or insert mode"
extern const char* const SNotEditingMemTable;    // "Dataset is not in edit mode."
extern const char* const SDataSetClosed;         // "Cannot perform this operation on a closed dataset"
extern const char* const SDataSetOpen;           // "Cannot perform this operation on an open dataset"
extern const char* const SDataSetEmpty;          // "Cannot perform this operation on an empty dataset"
extern const char* const SDataSetReadOnly;       // "Cannot modify a read-only dataset"
extern const char* const SDataSetUnidirectional; // "Operation not allowed on a unidirectional dataset"
extern const char* const SFieldNotFound;         // "Field '%s' not found"
extern const char* const SFieldReadOnly;         // "Field '%s' cannot be modified"
extern const char* const SFieldIsReadOnly;       // "Field %s is read only"
extern const char* const SFieldRequired;         // "Field '%s' must have a value"
extern const char* const SFieldTypeMismatch;     // "Type mismatch for field '%s', expecting: %s actual: %s"
extern const char* const SFieldAccessError;      // "Cannot access field '%s' as type %s"
extern const char* const
    SFieldRangeError; // "%g is not a valid value for field '%s'. The allowed range is %g to %g"
extern const char* const
    SFieldIntRangeError; // "%d is not a valid value for field '%s'. The allowed range is %d to %d"
extern const char* const SInvalidIntegerValue;  // "'%s' is not a valid integer value for field '%s'"
extern const char* const SInvalidFloatValue;    // "'%s' is not a valid floating point value for field '%s'"
extern const char* const SInvalidBoolValue;     // "'%s' is not a valid boolean value for field '%s'"
extern const char* const SInvalidBcdFieldValue; // "'%s' is not a valid BCD value for field '%s'"
extern const char* const SDataSetMissing;       // "Field '%s' has no dataset"
extern const char* const SDuplicateFieldName;   // "Duplicate field name '%s'"
extern const char* const SFieldNameMissing;     // "Field name missing"
extern const char* const SFieldIndexError;      // "Field index out of range"
extern const char* const SUnknownFieldType;     // "Field '%s' is of an unknown type"
extern const char* const SLookupInfoError;      // "Lookup information for field '%s' is incomplete"
extern const char* const SInvalidCalcType;      // "Field '%s' cannot be a calculated or lookup field"
extern const char* const SRecordNotFound;       // "Record not found"
extern const char* const SCircularDataLink;     // "Circular datalinks are not allowed"
extern const char* const SSelfRefMasterDetail;  // "Selfreferencing master/detail relations not allowed."
extern const char* const SCantIndexOnField;     // "Can't index on field %s"
extern const char* const SFieldDefNotFound;     // "Field '%s' not found" (a definition)
extern const char* const SDuplicateIndexName;   // "Duplicate index name '%s'"
extern const char* const SIndexNotFound;        // "Index '%s' not found"
extern const char* const SNoFieldIndexes;       // "No index currently active"
extern const char* const SParameterNotFound;    // "Parameter '%s' not found"
extern const char* const SInvalidVarByteArray;  // "Invalid variant type or size for field '%s'"
extern const char* const SFieldValueError;      // "Invalid value for field '%s'"
extern const char* const SInvalidFieldSize;     // "Invalid field size"
extern const char* const SBlobNotSupported;     // "Blob streams are not supported by this dataset"
