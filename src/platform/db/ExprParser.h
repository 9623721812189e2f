// The filter-expression parser: turns a filter text over field names into
// the filter data, a compact tree of nodes that a data set evaluates for
// every record it tests.
//
// Syntax (keywords and function names in any case):
//
//   filter     = or-expr
//   or-expr    = and-expr { OR and-expr }
//   and-expr   = not-expr { AND not-expr }
//   not-expr   = NOT not-expr | predicate
//   predicate  = sum [ compare-op sum
//                    | [NOT] LIKE sum
//                    | [NOT] IN "(" sum { "," sum } ")"
//                    | IS [NOT] NULL ]
//   compare-op = "=" | "<>" | "<" | "<=" | ">" | ">="
//   sum        = product { ("+" | "-") product }       left-associative
//   product    = unary { ("*" | "/") unary }           left-associative
//   unary      = ("-" | "+") unary | primary
//   primary    = field | string | number | TRUE | FALSE | NULL
//              | function "(" [ sum { "," sum } ] ")"
//              | "(" or-expr ")"
//   field      = name | "[" characters other than "]" "]"
//   name       = (letter | "_" | character 128..255) { letter | digit | "_" | character 128..255 }
//   string     = "'" { character other than "'" | "''" } "'"
//   number     = digits [ "." digits ] [ exponent ] | "." digits [ exponent ]
//   exponent   = ("E" | "e") [ "+" | "-" ] digits
//   function   = UPPER | LOWER | SUBSTRING | TRIM | TRIMLEFT | TRIMRIGHT | YEAR | MONTH | DAY
//              | HOUR | MINUTE | SECOND | GETDATE | DATE | TIME
//
// AND, OR, NOT, IS, NULL, LIKE, IN, TRUE and FALSE are reserved: a field of
// such a name is written in brackets. A function name is one only before
// "(". Numbers always use "." as the decimal point. Blanks and control
// characters separate tokens; the character 0 is refused everywhere.
//
// Meaning:
// - The filter and the operands of AND, OR and NOT are conditions: a
//   comparison, LIKE, IN, IS NULL, a Boolean field or TRUE/FALSE.
// - A constant next to a field (or another typed operand) in a comparison,
//   in an IN list or in arithmetic (text constants only) takes that operand's
//   type through the field map: '5' against an integer field is the integer
//   5, '1/5/2024' or '2024-01-05' against a date field is that date. Dates
//   and times are read as ISO "yyyy-mm-dd[ hh:nn[:ss[.zzz]]]" (or "hh:nn..."),
//   else with the regional short date and long time formats.
// - "= NULL" and "<> NULL" are IS NULL and IS NOT NULL; NULL is allowed
//   nowhere else.
// - Text comparisons with = and <>: a text constant ending in "*" compares
//   only the characters before it (unless foNoPartialCompare); with
//   foCaseInsensitive case is ignored. Both become a compare node. With
//   foCaseInsensitive, <, <=, >, >= and IN compare the upper-cased texts.
// - LIKE: "%" is written as "*" and "_" as "?" outside sets, so both
//   wildcard styles work (file-mask rules of Mask.h, case ignored).
// - IN with one element is "="; a list longer than 50 elements becomes IN
//   tests of 50 elements each joined with OR.
// - "x NOT LIKE m" and "x NOT IN (...)" are "x IS NOT NULL AND NOT (x LIKE
//   m)" and so on: like "x <> v", they hold for no null x.
// - Arithmetic and functions need poExtSyntax.
//
// Filter data (all numbers little-endian):
//
//   offset  size  content
//   0       2     version (2)
//   2       2     total size of the filter data in bytes
//   4       2     number of nodes
//   6       2     start of the nodes (10)
//   8       2     start of the literal area, from byte 0
//   10      ...   nodes; a node offset counts from byte 10; the root is at 0
//   ...     ...   literal area; a literal offset counts from its start
//
//   node: 32-bit node class, 32-bit operator, then 16-bit words by class:
//   class           operator                       words
//   1 unary         1 is-blank, 2 not-blank, 9 not,  operand
//                   15 minus, 33 upper, 34 lower
//   2 binary        3 =, 4 <>, 5 >, 6 <, 7 >=, 8 <=, operand 1, operand 2
//                   10 and, 11 or, 16 +, 17 -, 18 *,
//                   19 /, 30 like, 31 in
//   3 compare       3 =, 4 <>                        case-insensitive (0/1), partial length,
//                                                    operand 1, operand 2
//   4 field         13                               field number (0: not known), name
//   5 constant      14                               data type, size in bytes, value
//   10 function     35                               upper-case name, argument node
//   11 list element 36                               element nodes ..., then a 0 word
//
//   Names and values are literal offsets; texts are zero-terminated. A list
//   ends at its 0 word (offset 0 is the root, never an element). A function
//   with one argument has that argument's node as its argument node; with
//   none or several, a list-element node.
//
//   constant values by data type:
//   ftString             the text, zero-terminated (size counts the terminator)
//   ftSmallint, ftWord   16-bit signed (only -32768..32767; larger values are written as ftInteger)
//   ftInteger            32-bit signed (integers beyond 32 bits are written as ftFloat)
//   ftFloat, ftCurrency  64-bit IEEE float
//   ftBoolean            16-bit, 0 or 1
//   ftDate               32-bit time-stamp day (1 = 0001-01-01)
//   ftTime               32-bit milliseconds since midnight
//   ftDateTime           64-bit float time-stamp milliseconds (day * 86400000 + time)
//   ftTimeStamp          TSQLTimeStamp, 16 bytes: year, month, day, hour, minute, second
//                        (16-bit each), fractions (32-bit)
//   ftBCD, ftFMTBcd      TBcd, 34 bytes
//   Other types are never written: wide-string, GUID, fixed-char and blob
//   fields compare with ftString constants, large integers with ftInteger or
//   ftFloat.
#pragma once

#include "platform/db/DB.h"

#include <array>
#include <functional>
#include <vector>

enum TParserOption { poExtSyntax };
using TParserOptions = TSet<TParserOption, 1>;

// The data type the parser writes for a field of each type.
using TFieldMap = std::array<TFieldType, FieldTypeCount>;
// Every type to itself.
TFieldMap DefaultFieldMap();

using TExprData = std::vector<Byte>;

enum NodeClass {
    nodeNULL,
    nodeUNARY,
    nodeBINARY,
    nodeCOMPARE,
    nodeFIELD,
    nodeCONST,
    nodeTUPLE,
    nodeCONTINUE,
    nodeUDF,
    nodeLIST,
    nodeFUNC,
    nodeLISTELEM
};

enum TCANOperator {
    coNOTDEFINED,
    coISBLANK,
    coNOTBLANK,
    coEQ,
    coNE,
    coGT,
    coLT,
    coGE,
    coLE,
    coNOT,
    coAND,
    coOR,
    coTUPLE2,
    coFIELD2,
    coCONST2,
    coMINUS,
    coADD,
    coSUB,
    coMUL,
    coDIV,
    coMOD,
    coREM,
    coSUM,
    coCOUNT,
    coMIN,
    coMAX,
    coAVG,
    coCONT,
    coUDF2,
    coCONTINUE2,
    coLIKE,
    coIN,
    coLIST2,
    coUPPER,
    coLOWER,
    coFUNC2,
    coLISTELEM2,
    coASSIGN
};

constexpr Word CANEXPRVERSION = 2;
constexpr Integer CANEXPRSIZE = 10; // the header
constexpr Integer CANHDRSIZE = 8;   // node class and operator

// What the parser needs of a field.
struct TExprFieldInfo {
    AnsiString FieldName;
    Integer FieldNo = 0;
    TFieldType DataType = ftUnknown;
};
// Answers the field of a name (case ignored); false when there is none.
using TExprFieldResolver = std::function<bool(const AnsiString& Name, TExprFieldInfo& Info)>;

// A filter text the parser refuses. The message ends with " at position %d"
// (1-based, in the text given) when the fault has a place.
class EExprParserError : public EDatabaseError {
    K_CLASS(EExprParserError, EDatabaseError)
public:
    using EDatabaseError::EDatabaseError;
    Integer Position = 0;
};

// Messages (each followed by " at position %d").
extern const char* const SExprTermination;     // "Filter expression incorrectly terminated"
extern const char* const SExprNameError;       // "Unterminated field name"
extern const char* const SExprStringError;     // "Unterminated string constant"
extern const char* const SExprInvalidChar;     // "Invalid filter expression character: '%s'"
extern const char* const SExprNoLParen;        // "'(' expected but %s found"
extern const char* const SExprNoRParen;        // "')' expected but %s found"
extern const char* const SExprNoRParenOrComma; // "')' or ',' expected but %s found"
extern const char* const SExprExpected;        // "Expression expected but %s found"
extern const char* const SExprNothing;         // "nothing"
extern const char* const SExprBadField;        // "Field '%s' cannot be used in a filter expression"
extern const char* const SExprBadNullTest;     // "NULL only allowed with '=' and '<>'"
extern const char* const SExprRangeError;      // "Constant out of range"
extern const char* const SExprNotBoolean;      // "Field '%s' is not of type Boolean"
extern const char* const SExprTypeMis;         // "Type mismatch in expression"
extern const char* const SExprNoArith;         // "Arithmetic in filter expressions not supported"
extern const char* const SExprNoFunc;          // "Functions in filter expressions not supported"
extern const char* const SExprEmptyInList;     // "IN predicate list may not be empty"
extern const char* const SExprBadConst;        // "Constant '%s' is not a valid %s value"
extern const char* const SExprBadFunc;         // "Invalid function name %s"
extern const char* const SExprBadArgs;         // "Invalid or missing parameter for function %s"
extern const char* const SExprNoNull;          // "NULL expected but %s found"
extern const char* const SExprBadMask;         // "Invalid mask '%s'" (the LIKE mask as the mask reads it)
extern const char* const SExprTooDeep;         // "Filter expression nested too deeply"
extern const char* const SExprTooLarge;        // "Filter expression too large" (no position)

class TExprParser : public TObject {
    K_CLASS(TExprParser, TObject)
public:
    // Fields are those of DataSet (FindField); messages start with its name
    // and ": " when it has one. Raises EExprParserError for a text it cannot
    // read. Only poExtSyntax of ParserOptions has a meaning.
    TExprParser(TDataSet* DataSet, const AnsiString& Text, TFilterOptions Options,
                TParserOptions ParserOptions, const TFieldMap& FieldMap);
    TExprParser(const TExprFieldResolver& Resolver, const AnsiString& Text, TFilterOptions Options,
                TParserOptions ParserOptions, const TFieldMap& FieldMap);

    const TExprData& GetFilterData() const { return FFilterData; }
    Integer GetDataSize() const { return static_cast<Integer>(FFilterData.size()); }

private:
    void Build(const TExprFieldResolver& Resolver, const AnsiString& Text, TFilterOptions Options,
               TParserOptions ParserOptions, const TFieldMap& FieldMap, const AnsiString& Prefix);
    TExprData FFilterData;
};

// The filter data as text, one S-expression, for tests and diagnostics:
// fields "[Name]"; constants 'text', 12 (ftInteger), True/False, else
// "Type:value" ("Float:2.5", "Date:2024-01-05"); nodes "(op operands...)"
// with op "=", "and", "like", "in", "not", "is-null", "not-null", "neg",
// "upper", "+" ...; compare nodes "(=/case/partial a b)"; functions
// "(NAME argument)"; list elements "(list a b ...)".
// Raises EDatabaseError "Invalid filter data" for bytes that do not hold a
// well-formed tree (offsets outside the data, loops, unknown classes).
AnsiString DescribeFilterData(const TExprData& Data);
