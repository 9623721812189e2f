// The SQL time-stamp variant type: a variant holding a TSQLTimeStamp (custom
// type code varSQLTimeStampType).
//
// Two time stamps compare field by field and combine as dates; with any other
// value a time stamp acts as its date (a Date variant), so it compares with
// dates, numbers and date texts by value and +/- a number gives a Date. It
// converts to text with SQLTimeStampToStr (the date, and the long time unless
// it is midnight) and to numbers through its date. A blank time stamp is
// clear (VarIsClear).
#pragma once

#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Variant.h"

TVarType VarSQLTimeStamp();
bool VarIsSQLTimeStamp(const Variant& AValue);

// The blank time stamp.
Variant VarSQLTimeStampCreate();
Variant VarSQLTimeStampCreate(const TSQLTimeStamp& ASQLTimeStamp);
void VarSQLTimeStampCreate(Variant& ADest, const TSQLTimeStamp& ASQLTimeStamp);
// Read with StrToSQLTimeStamp (EConvertError when it does not read).
Variant VarSQLTimeStampCreate(const AnsiString& AValue);
Variant VarSQLTimeStampCreate(TDateTime AValue);

// The value as a time stamp, converting other types by the rules above.
TSQLTimeStamp VarToSQLTimeStamp(const Variant& AValue);
