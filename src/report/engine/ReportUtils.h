// Free routines the report library leans on: components and data-set fields
// found by dotted path, field values, control helpers and small string
// utilities.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"
#include "platform/win/DrawDefs.h"

#include <vector>

class TComponent;
class TControl;
class TWinControl;
class TDataSet;
class TField;
class TStrings;
class TMemoryStream;

// A component by path: "Name" (a component of Owner), "Form.Name" or
// "Form.Name.Inner" (Form found among the global components). Each part after
// a '.' is cut to 255 characters. A part that does not exist gives null, and
// so does an empty path; any error raised while looking up becomes
// EClassNotFound "Missing " + Path.
TComponent* FindComponentByPath(TComponent* Owner, const AnsiString& Path);
// The owner of the active report, where its data sets and paths are found; none without a report.
TComponent* ReportOwner();
// FindComponentByPath with the owner of the active report.
TComponent* FindReportComponent(const AnsiString& Path);

// Splits a field reference (Field, DataSet.Field, Form.DataSet.Field,
// Form.Container.DataSet.Field; the field part may be in double quotes, and
// from the first quote on nothing is split) into a data set and a field name.
// DataSet comes in as the default for a bare field; FieldName is empty when
// the data set has no such field. More than three dots resolve nothing.
void ResolveDataSetField(const AnsiString& Reference, TDataSet*& DataSet, AnsiString& FieldName);
// Name when the data set Component has a field of that name (any case).
AnsiString DataSetFieldName(TComponent* Component, const AnsiString& Name);
// The value a report shows for Field (opening its data set when needed):
// the display text for fields with a text handler or of large-integer type;
// Null becomes "" for string fields, False for Boolean fields, 0 otherwise.
void GetFieldValue(TField* Field, Variant& Value);

// Clears List and fills it with every component of class AClass (or a
// descendant) owned by the screen's forms, Skip excepted: plain names for
// Owner's own components, "Form.Name" for the others.
void CollectComponentsOfClass(TComponent* Owner, TClass AClass, TStrings* List, TComponent* Skip);
// The deepest visible control under Point (client coordinates of Container),
// or null.
TControl* FindControlAtPoint(TWinControl* Container, TPoint Point);
// Enables or disables each control, greying labels' text and other windowed
// controls' background when disabled.
void EnableControlGroup(const std::vector<TControl*>& Controls, bool Enabled);

// The system family the platform reports: "NT".
AnsiString GetWindowsVersionName();
// Reads a number whose decimal separator may be ',' or '.'; raises
// EConvertError when it does not read.
Extended StrToFloatAnySeparator(const AnsiString& Text);
// Text without one pair of enclosing double quotes (a text of exactly two
// quotes stays).
AnsiString Unquote(const AnsiString& Text);
// The piece from Position (1-based) to the next ';' or the end; Position
// moves past the ';'.
AnsiString NextDelimitedPiece(const AnsiString& Text, Integer& Position);
// "a;;b" gives a, "", b; a trailing ';' adds no empty last entry.
void SplitSemicolonList(const AnsiString& Text, TStrings* List);
// CR, LF, tab, '"', '<', '>' and '&' as numeric character references (&#13; ...);
// the control characters XML cannot carry (codes 0-8, 11, 12, 14-31) are
// left out.
AnsiString EscapeXmlCharacters(const AnsiString& Text);
// Every character code lowered by 10 (wrapping below 0).
AnsiString LowerCharCodesBy10(const AnsiString& Text);
// The whole stream as upper-case hexadecimal digits.
AnsiString StreamToHex(TMemoryStream* Stream);
