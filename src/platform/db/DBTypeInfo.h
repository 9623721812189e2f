// Type information of the data-access enumerations and sets, for the
// published properties of data sets, fields and definitions.
#pragma once

#include "platform/db/DB.h"
#include "platform/rtl/AlignmentTypeInfo.h"
#include "platform/rtl/TypInfo.h"

// Registers the enumerator names of five data-access enumerations, and the set types built on
// three of them, for use by published properties. The lists repeat the enumerators of DB.h in the
// same order, so a value added to an enumeration there is unknown here until it is entered in the
// matching list as well.
K_ENUM_INFO(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
            ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
            ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
            ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface,
            ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd)
K_ENUM_INFO(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)
K_ENUM_INFO(TFilterOption, foCaseInsensitive, foNoPartialCompare)
K_SET_INFO(TFilterOptions)
K_ENUM_INFO(TProviderFlag, pfInUpdate, pfInWhere, pfInKey, pfHidden)
K_SET_INFO(TProviderFlags)
K_ENUM_INFO(TFieldAttribute, faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed)
K_SET_INFO(TFieldAttributes)
K_ENUM_INFO(TAutoRefreshFlag, arNone, arAutoInc, arDefault)
