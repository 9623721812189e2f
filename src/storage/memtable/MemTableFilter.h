// The evaluation of compiled filter expressions (the filter data that
// TExprParser writes, see platform/db/ExprParser.h) for one record.
//
// The evaluator reads field values through a callback, so it needs no table:
// the memory table hands it one that reads the record under test.
#pragma once

#include "platform/db/ExprParser.h"
#include "platform/rtl/Variant.h"

#include <functional>

// Answers the value of the field of a name for the record under test.
using TkbmFieldValueFunc = std::function<Variant(const AnsiString& FieldName)>;

// The field-type map a memory table hands to the parser.
TFieldMap kbmFilterFieldMap();

// The value of the node at NodeOffset (counted from the start of the nodes).
// Raises EMemTableFilterError for what it cannot evaluate; the bytes are
// checked against the data's size, so malformed data raises too.
void EvaluateFilterNode(const TExprData& Data, Integer NodeOffset, Variant& Result,
                        const TkbmFieldValueFunc& FieldValue);

// The filter decision: the root's value as a boolean (null and empty refuse).
bool kbmFilterAccepts(const TExprData& Data, const TkbmFieldValueFunc& FieldValue);
