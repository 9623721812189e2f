// TfrParser: the report expression evaluator. An expression is converted to
// postfix text once (ConvertToPostfix) and evaluated over Variants
// (CalcPostfix) as often as needed. Names and calls other than the built-in
// ones go to two handlers.
//
// Postfix text: a number or name operand is its text and one blank; a call
// is its whole source text with no blank; a string literal keeps its quotes;
// a bracketed operand its brackets. Operators are one character each:
//
//   code  source  operation          operands  class (lower binds tighter)
//   1     >=      greater or equal   2         3
//   2     <=      less or equal      2         3
//   3     <>      not equal          2         3
//   4     OR      or                 2         1
//   5     AND     and                2         1
//   6     INT     integer part       1         0
//   7     FRAC    fractional part    1         0
//   9     -x      negation           1         2
//   10    +x      no effect          1         2
//   11    STR     to string          1         0
//   12    NOT     logical not        1         1
//   13    MOD     remainder          2         1
//   14    ROUND   rounding           1         0
//   * + - / < = > as written; '(' class 5 (stack marker), ')' class 4
//
// So 2 + 3 * 4 becomes "2 3 4 *+" and (2 + 3) * 4 "2 3 +4 *". OR and AND
// bind like * and /: a = 1 OR b = 2 reads as (a = (1 OR b)) = 2.
//
// Evaluation uses a stack of 32 values; an expression that needs more, or
// postfix text whose operators find too few operands, raises EParserError,
// and so does evaluation nested (through COPY, IF and the handlers) deeper
// than MaxNesting, and a sum of texts longer than MaxTextSize characters
// (no card holds more than a few thousand).
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

#include <functional>

// Resolves a name; Value comes in as Null.
using TGetPValueEvent = std::function<void(const AnsiString& Name, Variant& Value)>;
// Evaluates a call that is not built in: P1 to P3 are the argument texts,
// unevaluated, as string Variants (empty when missing); Val comes in as Null.
using TFunctionEvent = std::function<void(const AnsiString& Name, const Variant& P1, const Variant& P2,
                                          const Variant& P3, Variant& Val)>;

class TfrParser : public TObject {
    K_CLASS(TfrParser, TObject)
public:
    static constexpr int StackSize = 32;
    static constexpr int MaxNesting = 64;
    static constexpr size_t MaxTextSize = size_t(1) << 22;

    AnsiString ConvertToPostfix(const AnsiString& Text);
    Variant CalcPostfix(const AnsiString& Postfix);
    Variant CalcExpression(const AnsiString& Text);

    // Token readers shared with the script compiler and the splitter.
    // Positions are 1-based; each reader leaves Position after what it read.
    // A name or number: characters up to the next delimiter (CR, blank, ( )
    // * + - / < = > [), blanks before it skipped; inside double quotes the
    // delimiters belong to the token.
    AnsiString ReadToken(const AnsiString& Text, Integer& Position) const;
    // A literal from its opening apostrophe, quotes included ('' inside
    // stands for one apostrophe); an unterminated one runs to the end.
    AnsiString ReadQuotedLiteral(const AnsiString& Text, Integer& Position) const;
    // Up to three argument texts of the call whose '(' is at Position,
    // untrimmed; further arguments are not kept. Raises EParserError with an
    // empty message when the parentheses do not close.
    void ReadArguments(const AnsiString& Text, Integer& Position, AnsiString& P1, AnsiString& P2,
                       AnsiString& P3) const;

    TGetPValueEvent OnGetValue;
    TFunctionEvent OnFunction;

private:
    // False when the call needs OnFunction and it is not assigned.
    bool EvaluateCall(const AnsiString& Name, const AnsiString& P1, const AnsiString& P2,
                      const AnsiString& P3, Variant& Value);
    Integer FNesting = 0;
};

// The text inside the bracket pair that starts at Start ('['); End is the
// position of the matching ']' (past the text when there is none). Brackets
// inside quotes do not count.
AnsiString ExtractBracketedExpression(const AnsiString& Text, Integer& Start, Integer& End);
