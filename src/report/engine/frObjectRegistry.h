// The report library's registries: add-in object classes, export filters
// (the function-library table is in frFunctionLibrary.h) and the object
// factory that turns a record's kind byte (and, for add-ins, its class name)
// into a live object. Each table holds at most 64 entries, in registration
// order; a registration beyond that is refused.
//
// Kinds: 0 memo, 1 picture, 2 band, 3 sub-report, 4 line, 10 add-in named by
// its class; 5..9 and above 10 denote no object.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/win/DrawDefs.h"

class TBitmap;
class TFont;
class TComponent;
class TDataSet;
class TStream;
class TStrings;
class TfrView;
class TfrDataset;

constexpr Integer frMaxRegistrations = 64;

struct TfrAddInObjectInfo {
    TClass ClassRef = nullptr;
    TBitmap* ButtonBmp = nullptr;
    AnsiString ButtonHint;
    Integer Hidden = 0;
};

// A tool of the designer's extra tools: its menu item and button.
struct TfrToolsInfo {
    AnsiString Caption;
    TBitmap* ButtonBmp = nullptr;
    TNotifyEvent OnClick;
};

struct TfrExportFilterInfo {
    TComponent* Filter = nullptr;
    AnsiString FilterDesc;
    AnsiString FilterExt;
};

// The class a standard kind (0..4) makes; set by the units of those objects.
void frSetStandardObjectClass(Byte Kind, TClass ClassRef);
// Called once by the library globals: each standard object unit enters its
// class here.
void RegisterStandardObjects();

// The new object, or null for a kind that denotes no object. Raises
// EClassNotFound (ErrorFlag set, the name and CR appended to ErrorStr) for an
// add-in class that is not registered; the name is compared with case.
TfrView* CreateReportObject(Byte Kind, const AnsiString& ClassName);
// The next object's ID (counts every object made, never reset).
Integer frNextObjectID();

// Appends unless the class is registered (compared by identity) or the
// table is full. The bitmap stays the caller's.
void RegisterReportObject(TClass ClassRef, TBitmap* ButtonBmp, const AnsiString& ButtonHint);
void UnregisterReportObject(TClass ClassRef);
Integer frAddInCount();
const TfrAddInObjectInfo& frAddIn(Integer Index);

// Appends unless the table is full; the designer lists the tools in this
// order. The bitmap stays the caller's.
void RegisterTool(const AnsiString& Caption, TBitmap* ButtonBmp, const TNotifyEvent& OnClick);
void UnregisterTool(const AnsiString& Caption);
Integer frToolsCount();
const TfrToolsInfo& frTool(Integer Index);

// False when a filter of the same class name with the same mask is
// registered, or the table is full.
bool RegisterExportFilter(TComponent* Filter, const AnsiString& FilterDesc, const AnsiString& FilterExt);
// Removes the latest entry of the filter's class.
void UnregisterExportFilter(TComponent* Filter);
// Removes every entry of this very filter (it is being destroyed).
void frForgetExportFilter(TComponent* Filter);
Integer frFilterCount();
const TfrExportFilterInfo& frFilter(Integer Index);

AnsiString EncodeHexString(const AnsiString& Text);
AnsiString DecodeHexString(const AnsiString& Hex);
char NibbleToHexDigit(Byte Nibble);
Byte HexCharToNibble(char C);

// A handle of Font turned to run upwards; the caller selects and deletes it.
HFONT CreateRotatedFont(TFont* Font);
// The platform data set bare field names resolve against, or null.
TDataSet* CurrentBandDataSet();

// A name starting with a digit 1..9 makes a counted data set of that many
// rows (Created true, the caller owns it); any other is a component path
// from the active report's owner naming a TfrDataset (EClassNotFound when it
// names nothing, EInvalidCast when it is no report data set). Either is
// initialised before it is returned.
TfrDataset* GetReportDataSet(const AnsiString& Name, bool& Created);

// A string and a string list in the encoding of frVersion (legacy below 23).
AnsiString ReadVersionedString(TStream* Stream);
void ReadVersionedStrings(TStream* Stream, TStrings* List);
