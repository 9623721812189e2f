/*
 * Compiles filter texts with TExprParser and checks the result at three levels: the tree as
 * DescribeFilterData prints it, the raw bytes, and the records a filter accepts. Most tests go
 * through Compile, which feeds the parser the fixed field list by way of Resolve and a field type
 * map chosen by flags. Tables of texts pin down typing of constants, precedence, and the message
 * and position of errors. For meaning, a small evaluator walks the compiled bytes from the root
 * node and applies them to records held as maps of values. The remaining tests cover size and
 * nesting limits, damaged data, and fields taken from a real data set.
 */
#include "platform/db/ExprParser.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Mask.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The position in the table matters as well as the name, because Resolve derives field numbers
// from it. Inserting an entry before Qty would change the field number that FilterDataBytes
// expects.
struct TTestField {
    const char* Name;
    TFieldType Type;
};

// The fields every text below can use; field numbers follow the order.
const TTestField TestFields[] = {
    {"Name", ftString},      {"Code", ftFixedChar},  {"Qty", ftInteger}, {"Small", ftSmallint},
    {"W", ftWord},           {"Big", ftLargeint},    {"Price", ftFloat}, {"Cash", ftCurrency},
    {"Amount", ftBCD},       {"Active", ftBoolean},  {"Born", ftDate},   {"At", ftTime},
    {"Stamp", ftDateTime},   {"TS", ftTimeStamp},    {"Notes", ftMemo},  {"Id", ftAutoInc},
    {"Order No", ftInteger}, {"Wide", ftWideString}, {"Obj", ftVariant}, {"In", ftInteger},
};

// Looks a name up without regard to case and hands back the table's own spelling, so "qty=5"
// compiles to [Qty]. Numbers count from 1: Qty is the third entry and gets 3. On failure Info is
// left untouched and the false result becomes the parser's "not found" error.
bool Resolve(const AnsiString& Name, TExprFieldInfo& Info) {
    Integer No = 0;
    for (const TTestField& F : TestFields) {
        ++No;
        if (SameText(Name, F.Name)) {
            Info.FieldName = F.Name;
            Info.FieldNo = No;
            Info.DataType = F.Type;
            return true;
        }
    }
    return false;
}

// The map a memory table hands over.
TFieldMap MemTableMap() {
    // Starts from the default map, so types not named below keep their default mapping.
    TFieldMap Map = DefaultFieldMap();
    // This is why "Cash > 10" yields Float:10 here but Currency:10 under cfPlainMap.
    Map[ftCurrency] = ftFloat;
    Map[ftAutoInc] = ftInteger;
    for (TFieldType T :
         {ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftOraBlob, ftOraClob})
        Map[T] = ftBlob;
    Map[ftFixedChar] = ftString;
    // A field whose type maps to ftUnknown cannot be used in a filter; the Obj field, an
    // ftVariant, exists to show that error.
    for (TFieldType T : {ftCursor, ftReference, ftDataSet, ftVariant, ftInterface, ftIDispatch})
        Map[T] = ftUnknown;
    return Map;
}

// Values are single bits and can be combined, as in cfCaseIns | cfNoPartial. The last two work on
// the test setup: cfNoExt takes away the extended syntax that is otherwise on, and cfPlainMap
// replaces the memory table's map with the default one.
enum TCaseFlags { cfNone = 0, cfCaseIns = 1, cfNoPartial = 2, cfNoExt = 4, cfPlainMap = 8 };

// Parses in the constructor of TExprParser, so a bad text throws from here and no data is
// returned. The result is a copy and outlives the local parser.
TExprData Compile(const AnsiString& Text, int Flags = cfNone) {
    TFilterOptions Options;
    if (Flags & cfCaseIns) Options.Include(foCaseInsensitive);
    if (Flags & cfNoPartial) Options.Include(foNoPartialCompare);
    TParserOptions ParserOptions;
    if (!(Flags & cfNoExt)) ParserOptions.Include(poExtSyntax);
    TExprParser Parser(Resolve, Text, Options, ParserOptions,
                       Flags & cfPlainMap ? DefaultFieldMap() : MemTableMap());
    // Checked on each successful compile, so all the tables below also verify that the reported
    // size agrees with the buffer.
    EXPECT_EQ(Parser.GetDataSize(), static_cast<Integer>(Parser.GetFilterData().size()));
    return Parser.GetFilterData();
}

struct TParseCase {
    const char* Text;
    int Flags;
    // Expected tree in prefix form: an operator with its operands in parentheses, fields in square
    // brackets, and constants with a type prefix unless they are integers, strings or Booleans. A
    // suffix such as /1/2 gives the case-insensitive flag and the partial length, so (=/1/2 [Name]
    // 'ab') ignores case and compares two characters.
    const char* Nodes;
};

// Compares printed trees instead of bytes, which keeps a failure readable; the byte layout has its
// own tests further down.
TEST(ExprParserTest, NodeFormTable) {
    // Constants follow the field on the other side when the value fits. "Small = 7" becomes
    // SmallInt:7, while 70000 does not fit 16 bits and stays an Integer. A trailing star in an
    // equality is removed and turned into a length, so 'ab*' becomes 'ab' with 2; a lone '*'
    // leaves nothing to compare and becomes a not-null test, or the constant False for <>.
    const TParseCase Cases[] = {
        // comparisons
        {"Qty = 5", cfNone, "(= [Qty] 5)"},
        {"Qty <> 5", cfNone, "(<> [Qty] 5)"},
        {"Qty < 5", cfNone, "(< [Qty] 5)"},
        {"Qty <= 5", cfNone, "(<= [Qty] 5)"},
        {"Qty > 5", cfNone, "(> [Qty] 5)"},
        {"Qty >= 5", cfNone, "(>= [Qty] 5)"},
        {"5 < Qty", cfNone, "(< 5 [Qty])"},
        {"qty=5", cfNone, "(= [Qty] 5)"},
        {"\tQty\r\n=\n5 ", cfNone, "(= [Qty] 5)"},
        {"[Order No] = 1", cfNone, "(= [Order No] 1)"},
        {"[In] = 1", cfNone, "(= [In] 1)"},
        {"[Qty]>=0", cfNone, "(>= [Qty] 0)"},
        {"1 = 1", cfNone, "(= 1 1)"},
        {"TRUE", cfNone, "True"},
        {"(Qty = 1)", cfNone, "(= [Qty] 1)"},
        // constants take the field's type
        {"Qty = '5'", cfNone, "(= [Qty] 5)"},
        {"Qty = 2.5", cfNone, "(= [Qty] Float:2.5)"},
        {"Qty = -5", cfNone, "(= [Qty] -5)"},
        {"Qty = - -5", cfNone, "(= [Qty] 5)"},
        {"Qty = +5", cfNone, "(= [Qty] 5)"},
        {"Small = 7", cfNone, "(= [Small] SmallInt:7)"},
        {"Small = 70000", cfNone, "(= [Small] 70000)"},
        {"W = 40000", cfNone, "(= [W] 40000)"},
        {"W = 3", cfNone, "(= [W] Word:3)"},
        {"Big = 5000000000", cfNone, "(= [Big] Float:5000000000)"},
        {"Big = 7", cfNone, "(= [Big] 7)"},
        {"Qty = 2147483648", cfNone, "(= [Qty] Float:2147483648)"},
        {"Qty = -2147483648", cfNone, "(= [Qty] -2147483648)"},
        {"Price > 2.5", cfNone, "(> [Price] Float:2.5)"},
        {"Price > 2", cfNone, "(> [Price] Float:2)"},
        {"Price > .5e1", cfNone, "(> [Price] Float:5)"},
        {"Price = -2.5", cfNone, "(= [Price] Float:-2.5)"},
        {"Price = ' 1.5 '", cfNone, "(= [Price] Float:1.5)"},
        {"Cash > 10", cfNone, "(> [Cash] Float:10)"},
        {"Cash > 10", cfPlainMap, "(> [Cash] Currency:10)"},
        {"Amount = 1.25", cfNone, "(= [Amount] BCD:1.25)"},
        {"Amount = '-0.5'", cfNone, "(= [Amount] BCD:-0.5)"},
        {"Id = 3", cfNone, "(= [Id] 3)"},
        {"Id = 3", cfPlainMap, "(= [Id] 3)"},
        {"Name = 5", cfNone, "(= [Name] '5')"},
        {"Notes = 'x'", cfNone, "(= [Notes] 'x')"},
        {"Wide = 'x'", cfNone, "(= [Wide] 'x')"},
        {"Code = 'x'", cfNone, "(= [Code] 'x')"},
        {"Code = 'x'", cfPlainMap, "(= [Code] 'x')"},
        {"Name = 'it''s'", cfNone, "(= [Name] 'it''s')"},
        {"Name = ''", cfNone, "(= [Name] '')"},
        // Booleans
        {"Active", cfNone, "[Active]"},
        {"NOT Active", cfNone, "(not [Active])"},
        {"Active = True", cfNone, "(= [Active] True)"},
        {"Active = 'false'", cfNone, "(= [Active] False)"},
        {"Active = 1", cfNone, "(= [Active] True)"},
        {"Active AND Qty > 1", cfNone, "(and [Active] (> [Qty] 1))"},
        // dates and times in quotes
        {"Born = '2024-01-05'", cfNone, "(= [Born] Date:2024-01-05)"},
        {"Born = '1/5/2024'", cfNone, "(= [Born] Date:2024-01-05)"},
        {"Born < '0001-01-01'", cfNone, "(< [Born] Date:0001-01-01)"},
        {"At = '10:30'", cfNone, "(= [At] Time:10:30:00.000)"},
        {"At = '22:30:15.250'", cfNone, "(= [At] Time:22:30:15.250)"},
        {"At = '10:30:15 PM'", cfNone, "(= [At] Time:22:30:15.000)"},
        {"Stamp >= '2024-01-05 10:30:00'", cfNone, "(>= [Stamp] DateTime:2024-01-05 10:30:00.000)"},
        {"Stamp >= '2024-01-05T10:30'", cfNone, "(>= [Stamp] DateTime:2024-01-05 10:30:00.000)"},
        {"Stamp < '2024-01-05'", cfNone, "(< [Stamp] DateTime:2024-01-05 00:00:00.000)"},
        {"Stamp < '1/5/2024 1:02:03 PM'", cfNone, "(< [Stamp] DateTime:2024-01-05 13:02:03.000)"},
        {"TS = '2024-01-05 10:30:00'", cfNone, "(= [TS] TimeStamp:2024-01-05 10:30:00.0)"},
        // partial and case-insensitive text comparisons
        {"Name = 'ab*'", cfNone, "(=/0/2 [Name] 'ab')"},
        {"'ab*' = Name", cfNone, "(=/0/2 'ab' [Name])"},
        {"Name <> 'ab*'", cfNone, "(<>/0/2 [Name] 'ab')"},
        {"Name = 'ab*'", cfNoPartial, "(= [Name] 'ab*')"},
        {"Name = 'a*b'", cfNone, "(= [Name] 'a*b')"},
        {"Name = 'abc'", cfCaseIns, "(=/1/0 [Name] 'abc')"},
        {"Name <> 'ab*'", cfCaseIns, "(<>/1/2 [Name] 'ab')"},
        {"Name = 'ab*'", cfCaseIns | cfNoPartial, "(=/1/0 [Name] 'ab*')"},
        {"Name = Code", cfCaseIns, "(=/1/0 [Name] [Code])"},
        {"Name = '*'", cfNone, "(not-null [Name])"},
        {"Name <> '*'", cfNone, "False"},
        {"Name = '*'", cfNoPartial, "(= [Name] '*')"},
        {"Qty = 5", cfCaseIns, "(= [Qty] 5)"},
        {"Name < 'm'", cfCaseIns, "(< (upper [Name]) 'M')"},
        {"Name < 'm'", cfNone, "(< [Name] 'm')"},
        // NULL tests
        {"Name IS NULL", cfNone, "(is-null [Name])"},
        {"Name is not null", cfNone, "(not-null [Name])"},
        {"Name = NULL", cfNone, "(is-null [Name])"},
        {"NULL <> Name", cfNone, "(not-null [Name])"},
        {"Qty + 1 IS NULL", cfNone, "(is-null (+ [Qty] 1))"},
        // LIKE, both wildcard styles
        {"Name LIKE 'A*'", cfNone, "(like [Name] 'A*')"},
        {"Name LIKE 'A%'", cfNone, "(like [Name] 'A*')"},
        {"Name like 'a_c?'", cfNone, "(like [Name] 'a?c?')"},
        {"Name LIKE '[%_]x%'", cfNone, "(like [Name] '[%_]x*')"},
        {"Name LIKE 'A*'", cfCaseIns, "(like [Name] 'A*')"},
        {"Name NOT LIKE 'A*'", cfNone, "(and (not-null [Name]) (not (like [Name] 'A*')))"},
        {"Qty LIKE 1", cfNone, "(like [Qty] '1')"},
        {"Name LIKE Code", cfNone, "(like [Name] [Code])"},
        // IN
        {"Qty IN (1, 2)", cfNone, "(in [Qty] (list 1 2))"},
        {"Qty IN (1)", cfNone, "(= [Qty] 1)"},
        {"Qty IN ('1', 2, 3.5)", cfNone, "(in [Qty] (list 1 2 Float:3.5))"},
        {"Qty NOT IN (1,2)", cfNone, "(and (not-null [Qty]) (not (in [Qty] (list 1 2))))"},
        {"Qty + 1 NOT IN (1)", cfNone, "(and (not-null (+ [Qty] 1)) (not (= (+ [Qty] 1) 1)))"},
        {"Name IN ('a','b')", cfNone, "(in [Name] (list 'a' 'b'))"},
        {"Name IN ('a','b')", cfCaseIns, "(in (upper [Name]) (list 'A' 'B'))"},
        {"Name IN ('a', Code)", cfCaseIns, "(in (upper [Name]) (list 'A' (upper [Code])))"},
        {"Born IN ('2024-01-05', '2024-01-06')", cfNone,
         "(in [Born] (list Date:2024-01-05 Date:2024-01-06))"},
        {"Qty + 1 IN (2, 3)", cfNone, "(in (+ [Qty] 1) (list 2 3))"},
        // arithmetic: * and / before + and -, all left-associative
        {"Qty + 1 > 2", cfNone, "(> (+ [Qty] 1) 2)"},
        {"Qty + Qty * 2 - 1 = 0", cfNone, "(= (- (+ [Qty] (* [Qty] 2)) 1) 0)"},
        {"(Qty + Qty) * 2 = 0", cfNone, "(= (* (+ [Qty] [Qty]) 2) 0)"},
        {"Qty - 2 - 1 = 0", cfNone, "(= (- (- [Qty] 2) 1) 0)"},
        {"Qty / 2 / 2 = 1", cfNone, "(= (/ (/ [Qty] 2) 2) Float:1)"},
        {"Qty * 2 / 4 * 3 = 1", cfNone, "(= (* (/ (* [Qty] 2) 4) 3) Float:1)"},
        {"-Qty < 0", cfNone, "(< (neg [Qty]) 0)"},
        {"Price * '2' > 1", cfNone, "(> (* [Price] Float:2) Float:1)"},
        {"Stamp + 1 > '2024-01-05'", cfNone, "(> (+ [Stamp] 1) DateTime:2024-01-05 00:00:00.000)"},
        {"Name + 'x' = 'ax'", cfNone, "(= (+ [Name] 'x') 'ax')"},
        // AND over OR, NOT over both
        {"Qty = 1 AND Qty = 2 OR Qty = 3", cfNone, "(or (and (= [Qty] 1) (= [Qty] 2)) (= [Qty] 3))"},
        {"Qty = 1 OR Qty = 2 AND Qty = 3", cfNone, "(or (= [Qty] 1) (and (= [Qty] 2) (= [Qty] 3)))"},
        {"Qty = 1 OR Qty = 2 OR Qty = 3", cfNone, "(or (or (= [Qty] 1) (= [Qty] 2)) (= [Qty] 3))"},
        {"(Qty = 1 OR Qty = 2) AND Qty = 3", cfNone, "(and (or (= [Qty] 1) (= [Qty] 2)) (= [Qty] 3))"},
        {"NOT Qty = 1 AND Active", cfNone, "(and (not (= [Qty] 1)) [Active])"},
        {"not not Active", cfNone, "(not (not [Active]))"},
        {"qty = 1 and not active", cfNone, "(and (= [Qty] 1) (not [Active]))"},
        // functions
        {"UPPER(Name) = 'ABC'", cfNone, "(= (upper [Name]) 'ABC')"},
        {"lower(Name) = 'abc'", cfNone, "(= (lower [Name]) 'abc')"},
        {"SUBSTRING(Name, 2, 3) = 'bcd'", cfNone, "(= (SUBSTRING (list [Name] 2 3)) 'bcd')"},
        {"Substring(Name, 2) = 'bcd'", cfNone, "(= (SUBSTRING (list [Name] 2)) 'bcd')"},
        {"TRIM(Name) = 'a'", cfNone, "(= (TRIM [Name]) 'a')"},
        {"TRIMLEFT(Name) = 'a'", cfNone, "(= (TRIMLEFT [Name]) 'a')"},
        {"TRIMRIGHT(Name) = 'a*'", cfNone, "(=/0/1 (TRIMRIGHT [Name]) 'a')"},
        {"YEAR(Born) = 2024", cfNone, "(= (YEAR [Born]) SmallInt:2024)"},
        {"MONTH(Born) = '1'", cfNone, "(= (MONTH [Born]) SmallInt:1)"},
        {"DAY(Born) > 1 AND HOUR(Stamp) < 2 AND MINUTE(At) = 3 AND SECOND(At) = 4", cfNone,
         "(and (and (and (> (DAY [Born]) SmallInt:1) (< (HOUR [Stamp]) SmallInt:2)) (= (MINUTE [At]) "
         "SmallInt:3)) "
         "(= (SECOND [At]) SmallInt:4))"},
        {"GETDATE() > Stamp", cfNone, "(> (GETDATE (list)) [Stamp])"},
        {"DATE(Stamp) = '2024-01-05'", cfNone, "(= (DATE [Stamp]) Date:2024-01-05)"},
        {"DATE('05.01.2024', 'dd.mm.yyyy') = Born", cfNone,
         "(= (DATE (list '05.01.2024' 'dd.mm.yyyy')) [Born])"},
        {"TIME(Stamp) < '12:00'", cfNone, "(< (TIME [Stamp]) Time:12:00:00.000)"},
        // without the extended syntax the plain forms still work
        {"Qty = -5 AND Name LIKE 'a%' AND Qty IN (1,2) AND Name IS NULL", cfNoExt,
         "(and (and (and (= [Qty] -5) (like [Name] 'a*')) (in [Qty] (list 1 2))) (is-null [Name]))"},
    };
    for (const TParseCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        // Catching inside the loop turns an unexpected parser error into a failure for that text,
        // and the remaining cases still run.
        try {
            EXPECT_EQ(DescribeFilterData(Compile(C.Text, C.Flags)), C.Nodes);
        } catch (const Exception& E) {
            ADD_FAILURE() << E.GetMessage();
        }
    }
}

// Text is a std::string and not a pointer because two cases contain a zero character; they pass an
// explicit length, since a plain C string would end at the zero.
struct TErrorCase {
    std::string Text;
    int Flags;
    const char* Message;
    // Counted from 1 in the original text. Where the text ends too early, it is one past the last
    // character: "Qty =" has five characters and reports 6.
    Integer Position;
};

// Checks the message and the Position member separately, since the position is also spelled out in
// the message and the two must agree.
TEST(ExprParserTest, ErrorTable) {
    // Positions refer to the source text, not to the unquoted constant: in "Name LIKE 'x''[z-a]'"
    // both characters of the doubled quote count, which puts the z of the bad range at 16.
    // Function names are reported in upper case, so "Name (1)" complains about NAME. The last case
    // opens 201 brackets and fails at the 201st, which sets the bound at 200 levels.
    const TErrorCase Cases[] = {
        {"", cfNone, "Expression expected but nothing found at position 1", 1},
        {"   ", cfNone, "Expression expected but nothing found at position 4", 4},
        {"Qty =", cfNone, "Expression expected but nothing found at position 6", 6},
        {"Qty = 1 AND", cfNone, "Expression expected but nothing found at position 12", 12},
        {"NOT", cfNone, "Expression expected but nothing found at position 4", 4},
        {"AND = 1", cfNone, "Expression expected but 'AND' found at position 1", 1},
        {"Qty = )", cfNone, "Expression expected but ')' found at position 7", 7},
        {"Qty = 1 Qty", cfNone, "Filter expression incorrectly terminated at position 9", 9},
        {"Qty = 1 = 2", cfNone, "Filter expression incorrectly terminated at position 9", 9},
        {"Qty = 1)", cfNone, "Filter expression incorrectly terminated at position 8", 8},
        {"Qty NOT = 1", cfNone, "Filter expression incorrectly terminated at position 5", 5},
        {"[Qty = 1", cfNone, "Unterminated field name at position 1", 1},
        {"[] = 1", cfNone, "Field name missing at position 1", 1},
        {"Name = 'abc", cfNone, "Unterminated string constant at position 8", 8},
        {"Name = 'it''", cfNone, "Unterminated string constant at position 8", 8},
        {"Qty # 1", cfNone, "Invalid filter expression character: '#' at position 5", 5},
        {"Qty = \"1\"", cfNone, "Invalid filter expression character: '\"' at position 7", 7},
        {std::string("Qty = 1\0", 8), cfNone, "Invalid filter expression character: '#0' at position 8", 8},
        {std::string("Name = 'a\0'", 11), cfNone, "Invalid filter expression character: '#0' at position 10",
         10},
        {"Qty = 1 AND (Qty = 2", cfNone, "')' expected but nothing found at position 21", 21},
        {"(Qty = 1 Qty", cfNone, "')' expected but 'Qty' found at position 10", 10},
        {"Qty IN 1", cfNone, "'(' expected but '1' found at position 8", 8},
        {"Qty IN (1 2)", cfNone, "')' or ',' expected but '2' found at position 11", 11},
        {"Qty IN (1,", cfNone, "Expression expected but nothing found at position 11", 11},
        {"Qty IN ()", cfNone, "IN predicate list may not be empty at position 5", 5},
        {"Qty IN (1, NULL)", cfNone, "NULL only allowed with '=' and '<>' at position 12", 12},
        {"Nope = 1", cfNone, "Field 'Nope' not found at position 1", 1},
        {"Qty = [Nope]", cfNone, "Field 'Nope' not found at position 7", 7},
        {"Obj = 1", cfNone, "Field 'Obj' cannot be used in a filter expression at position 1", 1},
        {"Qty > NULL", cfNone, "NULL only allowed with '=' and '<>' at position 5", 5},
        {"NULL = NULL", cfNone, "NULL only allowed with '=' and '<>' at position 8", 8},
        {"NULL", cfNone, "NULL only allowed with '=' and '<>' at position 1", 1},
        {"Qty + NULL = 1", cfNone, "NULL only allowed with '=' and '<>' at position 7", 7},
        {"Name LIKE NULL", cfNone, "NULL only allowed with '=' and '<>' at position 11", 11},
        {"Name IS 5", cfNone, "NULL expected but '5' found at position 9", 9},
        {"Qty", cfNone, "Field 'Qty' is not of type Boolean at position 1", 1},
        {"Qty = 1 AND Name", cfNone, "Field 'Name' is not of type Boolean at position 13", 13},
        {"NOT Qty", cfNone, "Field 'Qty' is not of type Boolean at position 5", 5},
        {"Qty + 1", cfNone, "Type mismatch in expression at position 5", 5},
        {"'abc'", cfNone, "Type mismatch in expression at position 1", 1},
        {"Name = 'a' + 1", cfNone, "Type mismatch in expression at position 12", 12},
        {"Active + 1 = 2", cfNone, "Type mismatch in expression at position 8", 8},
        {"-Name = 'a'", cfNone, "Type mismatch in expression at position 1", 1},
        {"Born * 2 = 1", cfNone, "Type mismatch in expression at position 6", 6},
        {"Qty + 1 = 2", cfNoExt, "Arithmetic in filter expressions not supported at position 5", 5},
        {"-Qty = 2", cfNoExt, "Arithmetic in filter expressions not supported at position 1", 1},
        {"UPPER(Name) = 'A'", cfNoExt, "Functions in filter expressions not supported at position 1", 1},
        {"Qty = 'abc'", cfNone, "Constant 'abc' is not a valid Integer value at position 7", 7},
        {"Price = '1,5'", cfNone, "Constant '1,5' is not a valid Float value at position 9", 9},
        {"Amount = 'x'", cfNone, "Constant 'x' is not a valid BCD value at position 10", 10},
        {"Born = '2024-13-01'", cfNone, "Constant '2024-13-01' is not a valid Date value at position 8", 8},
        {"Born = '2024-01-05 10:00'", cfNone,
         "Constant '2024-01-05 10:00' is not a valid Date value at position 8", 8},
        {"At = '25:00'", cfNone, "Constant '25:00' is not a valid Time value at position 6", 6},
        {"Stamp = 'soon'", cfNone, "Constant 'soon' is not a valid DateTime value at position 9", 9},
        {"TS = 'soon'", cfNone, "Constant 'soon' is not a valid TimeStamp value at position 6", 6},
        {"Active = 'maybe'", cfNone, "Constant 'maybe' is not a valid Boolean value at position 10", 10},
        {"Qty IN (1, 'x')", cfNone, "Constant 'x' is not a valid Integer value at position 12", 12},
        {"Qty = 1e999", cfNone, "Constant out of range at position 7", 7},
        {"FOO(Name) = 1", cfNone, "Invalid function name FOO at position 1", 1},
        {"Name (1) = 1", cfNone, "Invalid function name NAME at position 1", 1},
        {"SUBSTRING(Name) = 'a'", cfNone, "Invalid or missing parameter for function SUBSTRING at position 1",
         1},
        {"GETDATE(Name) > Stamp", cfNone, "Invalid or missing parameter for function GETDATE at position 1",
         1},
        {"UPPER() = 'A'", cfNone, "Invalid or missing parameter for function UPPER at position 1", 1},
        {"YEAR(NULL) = 1", cfNone, "NULL only allowed with '=' and '<>' at position 6", 6},
        {"Name LIKE 'a[b'", cfNone, "Invalid mask 'a[b' at position 13", 13},
        {"Name LIKE 'x''[z-a]'", cfNone, "Invalid mask 'x'[z-a]' at position 16", 16},
        {std::string(201, '(') + "Active" + std::string(201, ')'), cfNone,
         "Filter expression nested too deeply at position 201", 201},
    };
    for (const TErrorCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        try {
            Compile(C.Text, C.Flags);
            // Reached only if Compile returned normally. An exception of another type is not
            // caught here and so fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const EExprParserError& E) {
            EXPECT_EQ(E.GetMessage(), C.Message);
            EXPECT_EQ(E.Position, C.Position);
        }
    }
}

// The error is a database error: callers that catch the layer's family see it.
TEST(ExprParserTest, ErrorIsDatabaseError) {
    EXPECT_THROW(Compile("Qty ="), EDatabaseError);
}

// Takes ints so that tables can mix numbers and characters without casts; each value is cut to its
// low byte.
std::vector<Byte> Bytes(std::initializer_list<int> Values) {
    std::vector<Byte> R;
    for (int V : Values)
        R.push_back(static_cast<Byte>(V));
    return R;
}

// The exact bytes of one small filter, laid out by hand.
TEST(ExprParserTest, FilterDataBytes) {
    // Words are stored low byte first. Operand offsets count from the end of the 10-byte header
    // and literal offsets from the start of the literals. The sizes add up as 10 for the header,
    // 12 + 12 + 14 for the three nodes, which gives 48, and 8 for the literals, which gives 56.
    std::vector<Byte> Expected = Bytes({
        // header: version 2, total 56, 3 nodes, nodes at 10, literals at 48
        2,
        0,
        56,
        0,
        3,
        0,
        10,
        0,
        48,
        0,
        // node 0: binary (2), equal (3), operands at 12 and 24
        2,
        0,
        0,
        0,
        3,
        0,
        0,
        0,
        12,
        0,
        24,
        0,
        // node 12: field (4), 13, field number 3, name at literal 0
        4,
        0,
        0,
        0,
        13,
        0,
        0,
        0,
        3,
        0,
        0,
        0,
        // node 24: constant (5), 14, ftInteger (3), 4 bytes, value at literal 4
        5,
        0,
        0,
        0,
        14,
        0,
        0,
        0,
        3,
        0,
        4,
        0,
        4,
        0,
        // literals: "Qty\0", 5
        'Q',
        't',
        'y',
        0,
        5,
        0,
        0,
        0,
    });
    // Compares the whole buffer, so a padding byte or an extra literal fails the test even if the
    // tree would still read correctly.
    EXPECT_EQ(Compile("Qty = 5"), Expected);
}

// Checks the two node kinds whose layout the "Qty = 5" example does not show. In the list case the
// list node takes 14 bytes from offset 24, so the first constant sits at 38 and, being 14 bytes
// long itself, puts the second at 52.
TEST(ExprParserTest, CompareAndListBytes) {
    // Compare node: case flag and partial length come before the operands.
    TExprData D = Compile("Name = 'ab*'", cfCaseIns);
    // Guards the iterator range below, which would run past the end of shorter data.
    ASSERT_GE(D.size(), 26u);
    // The compare node takes 16 bytes, so its left operand, the field, is at 16 and the constant
    // follows the 12-byte field node at 28. The words 1 and 2 before them are the case flag and
    // the length of 'ab'.
    EXPECT_EQ(std::vector<Byte>(D.begin() + 10, D.begin() + 26),
              Bytes({3, 0, 0, 0, 3, 0, 0, 0, 1, 0, 2, 0, 16, 0, 28, 0}));

    // A list element node: one word per element, then 0.
    D = Compile("Qty IN (7, 8)");
    // binary in (12 bytes) at 0, field at 12 (12 bytes), list at 24: 8 + 3 words
    EXPECT_EQ(std::vector<Byte>(D.begin() + 10 + 24, D.begin() + 10 + 24 + 14),
              Bytes({11, 0, 0, 0, 36, 0, 0, 0, 38, 0, 52, 0, 0, 0}));

    // Literals are shared: one "Qty" for two field nodes.
    D = Compile("Qty = 1 OR Qty = 2");
    std::string All(D.begin(), D.end());
    // The first and last occurrence coincide only if the name is stored once.
    EXPECT_EQ(All.find("Qty"), All.rfind("Qty"));
}

// Relies on the constant being the right-hand operand: its value is then the last literal, and the
// tail of the data can be compared without reading any node.
TEST(ExprParserTest, ConstantEncodings) {
    struct TEnc {
        const char* Text;
        std::vector<Byte> Value; // the constant's bytes (last literal)
    };
    // Values are low byte first: 60000 is 0xEA60 and is stored as 60 EA, day 693594 is 0x0A955A,
    // and -2 as a 16-bit word is FE FF. A Boolean takes a whole word, and a string keeps its
    // terminating zero.
    const TEnc Cases[] = {
        {"Born = '0001-01-01'", Bytes({1, 0, 0, 0})},          // time-stamp day 1
        {"Born = '1899-12-30'", Bytes({0x5A, 0x95, 0x0A, 0})}, // day 693594
        {"At = '00:01'", Bytes({0x60, 0xEA, 0, 0})},           // 60000 ms
        {"Active = TRUE", Bytes({1, 0})},
        {"Small = -2", Bytes({0xFE, 0xFF})},
        {"Name = 'A'", Bytes({'A', 0})},
    };
    for (const TEnc& C : Cases) {
        SCOPED_TRACE(C.Text);
        if (C.Value.empty()) {
            EXPECT_THROW(Compile(C.Text), EExprParserError);
            continue;
        }
        TExprData D = Compile(C.Text);
        ASSERT_GE(D.size(), C.Value.size());
        // Counts back from the end by the length of the expected value, so each case can have its
        // own width.
        EXPECT_EQ(std::vector<Byte>(D.end() - static_cast<std::ptrdiff_t>(C.Value.size()), D.end()), C.Value);
    }
    // Date-time: 64-bit float of time-stamp milliseconds.
    TExprData D = Compile("Stamp = '0001-01-02 00:00:01'");
    double V;
    // Copied instead of read through a pointer, because literals have no guaranteed alignment for
    // a double.
    std::memcpy(&V, D.data() + D.size() - 8, 8);
    // The second of January of year 1 is day 2 in time-stamp counting, and the one second adds
    // 1000: 172801000 milliseconds in all.
    EXPECT_EQ(V, 2.0 * 86400000 + 1000);
}

// Here 120 values must become lists of 50, 50 and 20, joined by OR from the left like a chain
// written by hand.
TEST(ExprParserTest, LongInListIsSplitIntoFifties) {
    std::string Text = "Qty IN (";
    for (int I = 1; I <= 120; ++I)
        Text += (I > 1 ? "," : "") + std::to_string(I);
    Text += ")";
    AnsiString Desc = DescribeFilterData(Compile(Text));
    // Builds the text of one IN node but leaves its last bracket open, so the callers supply the
    // closing one together with those of the surrounding ORs.
    auto List = [](int From, int To) {
        std::string S = "(in [Qty] (list";
        for (int I = From; I <= To; ++I)
            S += " " + std::to_string(I);
        return S + ")";
    };
    EXPECT_EQ(Desc, "(or (or " + List(1, 50) + ") " + List(51, 100) + ")) " + List(101, 120) + "))");

    // Exactly 50 stays one node.
    Text = "Qty IN (";
    // The edge case: 50 values fill one list and must not bring in an OR or an empty second list.
    for (int I = 1; I <= 50; ++I)
        Text += (I > 1 ? "," : "") + std::to_string(I);
    Text += ")";
    EXPECT_EQ(DescribeFilterData(Compile(Text)), List(1, 50) + ")");
}

TEST(ExprParserTest, SizeLimits) {
    // The filter data's words are 16-bit: a text whose data would pass 64 KB is refused.
    std::string Text = "Name IN (";
    // The number at the end makes each string different, so the sharing of equal literals cannot
    // shrink the data. With 100 letters, at least one digit and the closing zero, 700 strings need
    // at least 71400 bytes, which is more than 16-bit offsets can reach.
    for (int I = 0; I < 700; ++I)
        Text += (I ? ",'" : "'") + std::string(100, 'a' + I % 26) + std::to_string(I) + "'";
    Text += ")";
    try {
        Compile(Text);
        ADD_FAILURE() << "no error";
    } catch (const EExprParserError& E) {
        EXPECT_EQ(E.GetMessage(), "Filter expression too large");
        // The error concerns the data as a whole and not a place in the text, so the position is 0
        // and the message names none.
        EXPECT_EQ(E.Position, 0);
    }
    // Deep but legal: long chains of OR are fine up to the depth bound.
    std::string Chain = "Qty = 0";
    // The chain groups to the left, so each further term puts one more OR on top of the tree: 300
    // terms make 299 nested ORs.
    for (int I = 1; I < 300; ++I)
        Chain += " OR Qty = " + std::to_string(I);
    EXPECT_NO_THROW(Compile(Chain));
    for (int I = 300; I < 500; ++I)
        Chain += " OR Qty = " + std::to_string(I);
    // This is the depth bound and not the size limit: 500 terms take about 27 KB, from 38 bytes of
    // nodes and 4 of value per term plus 12 for each OR.
    EXPECT_THROW(Compile(Chain), EExprParserError);
}

// Each damaged sample starts from a fresh copy of the valid data and changes one thing, so no
// sample can be refused because of the damage done to another.
TEST(ExprParserTest, DescribeRefusesBrokenData) {
    TExprData Good = Compile("Qty = 5");
    std::vector<TExprData> Bad;
    Bad.push_back({});
    // Nine bytes, one short of a complete header.
    Bad.push_back(TExprData(Good.begin(), Good.begin() + 9));
    TExprData T = Good;
    // Byte 2 is the low byte of the total size, which is 56 for this filter; the header now claims
    // one byte more than there is.
    T[2] = 57; // total size
    Bad.push_back(T);
    T = Good;
    // The root node begins at 10 and its operand words at 18. Offset 0 means the root, so a reader
    // that followed it blindly would recurse without end.
    T[18] = 0; // the root's first operand points at the root itself
    Bad.push_back(T);
    T = Good;
    // The first byte after the header is the class of the root node.
    T[10] = 7; // node class 7
    Bad.push_back(T);
    T = Good;
    T[22 + 12] = 200; // field name offset beyond the data
    Bad.push_back(T);
    for (const TExprData& D : Bad)
        EXPECT_THROW(DescribeFilterData(D), EDatabaseError);
}

// A reading of the filter data as the memory table evaluates it, enough of
// it to show that the trees mean what their texts say. Fields come from a
// map of values.
class TReferenceEvaluator {
public:
    // Keeps references to the data and the record, so both must outlive the evaluator. Lit is read
    // from the header through D and therefore has to be initialised after it, which the order of
    // the members ensures.
    TReferenceEvaluator(const TExprData& Data, const std::map<std::string, Variant>& Record)
        : D(Data), R(Record), Lit(Word16(8)) {}

    // Evaluates from the root, which is the node at offset 0. A result of Null or Empty rejects
    // the record; testing for it first also keeps AsBoolean away from values that hold no Boolean.
    bool Accepts() {
        Variant V = Node(0);
        return !VarIsNull(V) && !VarIsEmpty(V) && V.AsBoolean();
    }

private:
    const TExprData& D;
    const std::map<std::string, Variant>& R;
    // Absolute start of the literals in the data, unlike the offsets stored in nodes, which are
    // relative; it is 48 for "Qty = 5".
    std::size_t Lit;

    // Uses at(), so an offset outside the data throws instead of reading stray memory.
    Word Word16(std::size_t At) const { return static_cast<Word>(D.at(At) | (D.at(At + 1) << 8)); }
    Integer Int32(std::size_t At) const { return static_cast<Integer>(Word16(At) | (Word16(At + 2) << 16)); }
    // Operand words start 8 bytes into a node, after the two 4-byte fields. For the root of "Qty =
    // 5" at 10, operand 1 is read from byte 20 and gives 24.
    Word Op(std::size_t Pos, int I) const { return Word16(Pos + 8 + 2 * static_cast<std::size_t>(I)); }
    // Literal strings end in a zero byte, so the start offset is enough to read one.
    std::string Text(Word Offset) const {
        return std::string(reinterpret_cast<const char*>(&D.at(Lit + Offset)));
    }
    static bool IsNull(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

    // Turns literal bytes into a Variant according to the type stored in the constant node,
    // undoing the encodings that ConstantEncodings checks. An unexpected type throws, so a gap in
    // this reader shows up as a failure and not as a wrong match.
    Variant Constant(Word Type, Word Offset) const {
        const std::size_t At = Lit + Offset;
        double F;
        switch (Type) {
        case ftString:
            return Variant(Text(Offset));
        case ftSmallint:
        case ftWord:
            return Variant(static_cast<short>(Word16(At)));
        case ftInteger:
        case ftAutoInc:
            return Variant(Int32(At));
        case ftFloat:
        case ftCurrency:
            std::memcpy(&F, &D.at(At), 8);
            return Variant(F);
        case ftBoolean:
            return Variant(Word16(At) != 0);
        case ftDate: {
            TTimeStamp TS;
            TS.Date = Int32(At);
            return VarFromDateTime(TimeStampToDateTime(TS));
        }
        case ftTime:
            // Times are stored as milliseconds since midnight and become a fraction of a day:
            // 10:00 is 36000000 of 86400000.
            return VarFromDateTime(Int32(At) / static_cast<double>(MSecsPerDay));
        case ftDateTime:
            std::memcpy(&F, &D.at(At), 8);
            return VarFromDateTime(TimeStampToDateTime(MSecsToTimeStamp(F)));
        case ftBCD: {
            TBcd B;
            // Copied out as a whole because the literal may start at any byte offset.
            std::memcpy(&B, &D.at(At), sizeof B);
            return Variant(BcdToDouble(B));
        }
        default:
            throw Exception("Unknown fieldtype (%d)", {static_cast<Integer>(Type)});
        }
    }

    Variant List(std::size_t Pos) {
        std::vector<Variant> Items;
        // The word 0 ends the list. It cannot be confused with an element, since offset 0 belongs
        // to the root.
        for (int I = 0; Op(Pos, I) != 0; ++I)
            Items.push_back(Node(Op(Pos, I)));
        // One element comes back as plain text and not as an array, which is why coIN has a
        // separate path for a right side that is no array.
        if (Items.size() == 1) return IsNull(Items[0]) ? Null() : Variant(VarToStr(Items[0]));
        // The bounds 0 to 50 give 51 slots for lists the parser limits to 50 values, so at least
        // one slot stays Empty and marks the end for coIN.
        Variant A = VarArrayCreate({0, 50}, varVariant);
        for (std::size_t I = 0; I < Items.size(); ++I)
            A.PutElement(static_cast<Integer>(I), Items[I]);
        return A;
    }

    // Evaluates one node and, by recursion, its operands. Null travels upward through arithmetic,
    // functions and most unary operators, while comparisons turn it into False; that difference
    // decides which records a NOT lets through.
    Variant Node(Word Offset) {
        // Node offsets are counted from the end of the header.
        const std::size_t Pos = CANEXPRSIZE + Offset;
        const int Class = D.at(Pos), Oper = D.at(Pos + 4);
        switch (Class) {
        case nodeUNARY: {
            Variant A = Node(Op(Pos, 0));
            // The two blank tests must come before the general Null check below, which would
            // otherwise answer Null to the very question they ask.
            if (Oper == coISBLANK) return Variant(IsNull(A));
            if (Oper == coNOTBLANK) return Variant(!IsNull(A));
            if (IsNull(A)) return Null();
            if (Oper == coNOT) return Variant(!A.AsBoolean());
            if (Oper == coMINUS) return -A;
            if (Oper == coUPPER) return Variant(UpperCase(VarToStr(A)));
            if (Oper == coLOWER) return Variant(LowerCase(VarToStr(A)));
            // An operator not handled above yields Empty, which Accepts treats as a rejection.
            return Variant();
        }
        case nodeBINARY: {
            // Both sides are evaluated even when the left one would settle an AND or OR.
            Variant A = Node(Op(Pos, 0)), B = Node(Op(Pos, 1));
            bool Nulls = IsNull(A) || IsNull(B);
            switch (Oper) {
            case coEQ:
                // A Null operand makes a comparison False and not Null, so a surrounding NOT makes
                // it true. That is why "NOT (Name LIKE 'a*')" accepts the all-Null record r4,
                // while "Name NOT LIKE 'a*'" compiles with an extra not-null test and leaves it
                // out.
                return Variant(!Nulls && A == B);
            case coNE:
                return Variant(!Nulls && A != B);
            case coGT:
                return Variant(!Nulls && A > B);
            case coLT:
                return Variant(!Nulls && A < B);
            case coGE:
                return Variant(!Nulls && A >= B);
            case coLE:
                return Variant(!Nulls && A <= B);
            case coAND:
                return Variant(!Nulls && A.AsBoolean() && B.AsBoolean());
            case coOR:
                // A Null on either side gives False, even if the other side is true.
                return Variant(!Nulls && (A.AsBoolean() || B.AsBoolean()));
            case coADD:
                // Arithmetic passes Null on, so the comparison above it sees a Null operand and
                // rejects the record.
                return Nulls ? Null() : A + B;
            case coSUB:
                return Nulls ? Null() : A - B;
            case coMUL:
                return Nulls ? Null() : A * B;
            case coDIV:
                return Nulls ? Null() : A / B;
            case coLIKE:
                return Variant(!Nulls && MatchesMask(VarToStr(A), VarToStr(B)));
            case coIN:
                if (Nulls) return Variant(false);
                if (!VarIsArray(B)) return Variant(A == B);
                // Stops at the first Empty slot, the end mark that List leaves behind; the limit
                // of 50 matches the upper bound of the array.
                for (Integer I = 0; I <= 50 && !VarIsEmpty(B.GetElement(I)); ++I)
                    if (A == B.GetElement(I)) return Variant(true);
                return Variant(false);
            default:
                throw Exception("Operator not supported (%d).", {Oper});
            }
        }
        case nodeCOMPARE: {
            // Words 0 and 1 hold the case flag and the partial length, so the operands are words 2
            // and 3 here, unlike in a binary node.
            Variant A = Node(Op(Pos, 2)), B = Node(Op(Pos, 3));
            if (IsNull(A) || IsNull(B)) return Variant(false);
            AnsiString S1 = VarToStr(A), S2 = VarToStr(B);
            if (Op(Pos, 0) == 1) {
                S1 = AnsiUpperCase(S1);
                S2 = AnsiUpperCase(S2);
            }
            // Both sides are cut to the given length, after any change of case. For 'A*' the
            // length is 1: "Alpha" becomes "A" and matches, "abacus" becomes "a" and matches only
            // when case is ignored. Text shorter than the length is left as it is.
            if (Word P = Op(Pos, 1); P > 0) {
                S1 = S1.substr(0, P);
                S2 = S2.substr(0, P);
            }
            return Variant(Oper == coEQ ? S1 == S2 : S1 != S2);
        }
        case nodeFIELD:
            // Reads the field by the name in the literals, not by its number; a name the record
            // lacks makes at() throw.
            return R.at(Text(Op(Pos, 1)));
        case nodeCONST:
            return Constant(Op(Pos, 0), Op(Pos, 2));
        case nodeFUNC: {
            std::string Name = Text(Op(Pos, 0));
            Variant A = Node(Op(Pos, 1));
            // A Null argument makes the whole call Null. An argument list arrives as an array and
            // passes this check.
            if (IsNull(A)) return Null();
            if (Name == "YEAR") {
                Word Y, M, Dd;
                DecodeDate(A.AsDateTime(), Y, M, Dd);
                return Variant(static_cast<short>(Y));
            }
            if (Name == "SUBSTRING") {
                AnsiString S = VarToStr(A.GetElement(0));
                Integer Start = A.GetElement(1).AsInteger();
                // With two arguments the third slot of the array is still Empty. The length then
                // defaults to that of the whole string, and substr stops at the end, so SUBSTRING
                // of "Alpha" from 2 gives "lpha".
                Variant L = A.GetElement(2);
                Integer Len = VarIsEmpty(L) ? static_cast<Integer>(S.size()) : L.AsInteger();
                return Variant(
                    Start >= 1 && static_cast<std::size_t>(Start) <= S.size()
                        ? S.substr(static_cast<std::size_t>(Start - 1), static_cast<std::size_t>(Len))
                        : AnsiString());
            }
            throw Exception("Invalid function name %s", {Name});
        }
        case nodeLISTELEM:
            return List(Pos);
        default:
            throw Exception("iClass Out of range (%d)", {Class});
        }
    }
};

struct TMeaningCase {
    const char* Text;
    int Flags;
    // Listed in key order, because the records sit in a std::map and are visited in that order.
    std::vector<const char*> Accepted; // names of the records the filter accepts
};

// What the trees mean, read the way the memory table reads them, over five
// records.
TEST(ExprParserTest, Meaning) {
    // Dates and times in the records are built from these two values, so r1 has Stamp on 5 January
    // 2024 at 10:00 and r2 has At at 05:00.
    const TDateTime Day = EncodeDate(2024, 1, 5);
    const TDateTime Ten = EncodeTime(10, 0, 0, 0);
    // The records are chosen to separate similar filters: r1 and r2 start with the same letter in
    // different case, r4 is Null throughout, and r5 has a one-letter name and a quantity of 60.
    std::map<std::string, std::map<std::string, Variant>> Records = {
        {"r1",
         {{"Name", Variant("Alpha")},
          {"Qty", Variant(1)},
          {"Price", Variant(1.5)},
          {"Active", Variant(true)},
          {"Born", VarFromDateTime(Day)},
          {"At", VarFromDateTime(Ten)},
          {"Stamp", VarFromDateTime(Day + Ten)}}},
        {"r2",
         {{"Name", Variant("abacus")},
          {"Qty", Variant(2)},
          {"Price", Variant(2.5)},
          {"Active", Variant(false)},
          {"Born", VarFromDateTime(Day + 1)},
          {"At", VarFromDateTime(Ten / 2)},
          {"Stamp", VarFromDateTime(Day)}}},
        {"r3",
         {{"Name", Variant("Beta")},
          {"Qty", Variant(3)},
          {"Price", Variant(0.0)},
          {"Active", Variant(true)},
          {"Born", VarFromDateTime(Day - 400)},
          {"At", VarFromDateTime(Ten)},
          {"Stamp", VarFromDateTime(Day + 2)}}},
        {"r4",
         {{"Name", Null()},
          {"Qty", Null()},
          {"Price", Null()},
          {"Active", Null()},
          {"Born", Null()},
          {"At", Null()},
          {"Stamp", Null()}}},
        {"r5",
         {{"Name", Variant("A")},
          {"Qty", Variant(60)},
          {"Price", Variant(-1.0)},
          {"Active", Variant(false)},
          {"Born", VarFromDateTime(Day)},
          {"At", VarFromDateTime(0.0)},
          {"Stamp", VarFromDateTime(Day - 1)}}},
    };
    // The values 3 to 62 make 60 elements, so the parser splits them into 3 to 52 and 53 to 62.
    // Record r3 matches in the first list and r5, with 60, in the second, which shows that both
    // halves are consulted.
    std::string Sixty = "Qty IN (";
    for (int I = 3; I <= 62; ++I)
        Sixty += (I > 3 ? "," : "") + std::to_string(I);
    Sixty += ")";
    // LIKE ignores case even without cfCaseIns, so 'A*' also accepts "abacus", whereas the
    // equality "Name = 'A*'" needs the flag for that.
    const TMeaningCase Cases[] = {
        {"Name LIKE 'A*'", cfNone, {"r1", "r2", "r5"}},
        {"Name LIKE 'a%'", cfNone, {"r1", "r2", "r5"}},
        {"Name LIKE '_eta'", cfNone, {"r3"}},
        {"Name = 'A*'", cfNone, {"r1", "r5"}},
        {"Name = 'A*'", cfCaseIns, {"r1", "r2", "r5"}},
        {"Name = 'A*'", cfNoPartial, {}},
        {"Name = 'alpha'", cfCaseIns, {"r1"}},
        {"Name <> 'A*'", cfNone, {"r2", "r3"}},
        {"Name = '*'", cfNone, {"r1", "r2", "r3", "r5"}},
        {"Name < 'b'", cfCaseIns, {"r1", "r2", "r5"}},
        {"Name IN ('alpha', 'beta')", cfCaseIns, {"r1", "r3"}},
        {"Qty IN (1, 2)", cfNone, {"r1", "r2"}},
        {"Qty IN (2)", cfNone, {"r2"}},
        {"Qty NOT IN (1, 2)", cfNone, {"r3", "r5"}},
        {"Name NOT LIKE 'a*'", cfNone, {"r3"}},
        {"NOT (Name LIKE 'a*')", cfNone, {"r3", "r4"}},
        {Sixty.c_str(), cfNone, {"r3", "r5"}},
        {"Qty > 1 AND Qty < 60", cfNone, {"r2", "r3"}},
        {"Qty = 1 OR Qty = 3", cfNone, {"r1", "r3"}},
        {"Qty IS NULL", cfNone, {"r4"}},
        {"Qty <> 1", cfNone, {"r2", "r3", "r5"}},
        {"Qty + 1 = 3", cfNone, {"r2"}},
        {"Qty * 2 - 1 > 4", cfNone, {"r3", "r5"}},
        {"Price / 2 >= 0.75", cfNone, {"r1", "r2"}},
        {"-Price > 0", cfNone, {"r5"}},
        {"Active", cfNone, {"r1", "r3"}},
        {"NOT Active", cfNone, {"r2", "r5"}},
        {"Active = 'True' AND Qty > 1", cfNone, {"r3"}},
        {"Born = '2024-01-05'", cfNone, {"r1", "r5"}},
        {"Born > '1/5/2024'", cfNone, {"r2"}},
        {"At = '10:00'", cfNone, {"r1", "r3"}},
        {"At < '06:00:00'", cfNone, {"r2", "r5"}},
        {"Stamp >= '2024-01-05 10:00'", cfNone, {"r1", "r3"}},
        {"YEAR(Born) = 2024", cfNone, {"r1", "r2", "r5"}},
        {"SUBSTRING(Name, 2) = 'lpha'", cfNone, {"r1"}},
        {"SUBSTRING(Name, 1, 2) = 'ab'", cfNone, {"r2"}},
        {"UPPER(Name) = 'BETA'", cfNone, {"r3"}},
    };
    for (const TMeaningCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        try {
            TExprData Data = Compile(C.Text, C.Flags);
            std::vector<const char*> Got;
            // The filter is compiled once and evaluated anew for each record, as the compiled data
            // holds nothing that depends on a record.
            for (auto& [Key, Record] : Records)
                if (TReferenceEvaluator(Data, Record).Accepts()) Got.push_back(Key.c_str());
            // Converted to strings because comparing const char pointers would compare addresses
            // and not names.
            std::vector<std::string> GotS(Got.begin(), Got.end()), Want(C.Accepted.begin(), C.Accepted.end());
            EXPECT_EQ(GotS, Want);
        } catch (const Exception& E) {
            ADD_FAILURE() << E.GetMessage();
        }
    }
}

// Fields of a data set are found by name (case ignored) and take their
// field numbers; errors carry the data set's name.
TEST(ExprParserTest, FieldsOfADataSet) {
    TArrayDataSet DS;
    DS.SetName("Arr");
    DS.GetFieldDefs()->Add("ID", ftInteger);
    DS.GetFieldDefs()->Add("Name", ftString, 10);
    DS.GetFieldDefs()->Add("Born", ftDate);
    // Opened before parsing, so that the fields exist when the parser looks them up.
    DS.Open();
    // Written in mixed case on purpose: the tree must show the names as the data set spells them.
    // The quoted '2' becomes an integer because ID is one.
    TExprParser P(&DS, "name = 'x*' AND id > '2' AND BORN < '2024-01-05'", TFilterOptions{foCaseInsensitive},
                  TParserOptions{poExtSyntax}, DefaultFieldMap());
    EXPECT_EQ(DescribeFilterData(P.GetFilterData()),
              "(and (and (=/1/1 [Name] 'x') (> [ID] 2)) (< [Born] Date:2024-01-05))");
    // Field number of Name (the second field) in the field node after the compare node.
    const TExprData& D = P.GetFilterData();
    // The root AND, the inner AND and the compare node precede the field, which puts it 40 bytes
    // after the header.
    std::size_t Field = CANEXPRSIZE + 12 + 12 + 16; // and, and, compare
    ASSERT_GT(D.size(), Field + 10);
    EXPECT_EQ(D[Field], nodeFIELD);
    // Low byte of the field number word, which follows the two 4-byte fields at the head of the
    // node.
    EXPECT_EQ(D[Field + 8], 2);
    try {
        // The constructor does the parsing, so the error leaves it and Bad never comes into being.
        // Nope starts at the twelfth character, and the message opens with the name of the data
        // set.
        TExprParser Bad(&DS, "ID = 1 AND Nope = 2", TFilterOptions{}, TParserOptions{poExtSyntax},
                        DefaultFieldMap());
        ADD_FAILURE() << "no error";
    } catch (const EExprParserError& E) {
        EXPECT_EQ(E.GetMessage(), "Arr: Field 'Nope' not found at position 12");
        EXPECT_EQ(E.Position, 12);
    }
}

// Texts that would walk the parser (and any recursive reader of its tree)
// off the stack without the nesting bound: they must end in the parser's
// error, at the first bracket or prefix operator past the bound.
TEST(ExprParserTest, DeepNestingFixtures) {
    // Covers the three ways to nest without binary operators: brackets, minus signs and NOT.
    // Position 201 for brackets is the same bound that the last case of ErrorTable meets.
    const struct {
        const char* File;
        Integer Position;
    } Cases[] = {
        {"filter_deep_parens.txt", 201}, {"filter_deep_minus.txt", 207}, {"filter_deep_not.txt", 801}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        // Opened in binary mode so that no line-end conversion can shift the positions. The
        // directory comes from a macro set by the build.
        std::ifstream In(std::string(KELDRO_FIXTURES) + "/db/" + C.File, std::ios::binary);
        // A file that cannot be opened ends the test here; otherwise an empty text would be parsed
        // and give a misleading error.
        ASSERT_TRUE(In.good());
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        try {
            Compile(Text);
            ADD_FAILURE() << "no error";
        } catch (const EExprParserError& E) {
            EXPECT_EQ(E.GetMessage(),
                      Format("Filter expression nested too deeply at position %d", {C.Position}));
            // The message was built from the same number, so this confirms that the error object
            // carries it too.
            EXPECT_EQ(E.Position, C.Position);
        }
    }
}

} // namespace
