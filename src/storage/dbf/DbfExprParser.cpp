/*
 * Compiles the text of an expression into a list of nodes and runs that list to compute a value.
 * Compile takes the text through tokens, checks, a tree, the choice of overloads and the folding
 * of constant parts; LinkNodes then gives the nodes their buffers and puts them in running order.
 * At run time a node's function reads its arguments as raw bytes and appends its result to its
 * parent's buffer, the root's going to the parser's result buffer. Folding borrows that same
 * result buffer, so compiling can overwrite the last result. The built-in word tables are shared
 * between parsers.
 */
#include "storage/dbf/DbfExprParser.h"

#include "platform/os/Locale.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

const char* const STRING_UNEQUAL_BRACKETS = "Unequal brackets";
const char* const STRING_MISSING_CLOSING = "Missing closing bracket";
const char* const STRING_MISSING_BRACKETS = "Missing operator between )(";
const char* const STRING_MISSING_AFTER_BRACKET = "Missing operator between ) and constant/variable";
const char* const STRING_MISSING_BEFORE_BRACKET = "Missing operator between constant/variable and (";
const char* const STRING_OPERATOR_MISSING = "Operator/function missing";
const char* const STRING_TOO_FEW = "Function or operand has too few arguments";
const char* const STRING_TYPE_MISMATCH = "Argument type mismatch";
const char* const STRING_TOO_MANY = "Function or operand has too many arguments";
const char* const STRING_NO_FUNCTION = "No function with this name, remove brackets for variable";
const char* const STRING_TOO_DEEP = "Expression nested too deeply";

// Brackets, calls, prefix operators and precedence levels nest the parse;
// a chain of one binary operator does not (it is built in a loop). Each
// level is a few hundred bytes of stack, so this bounds it well below any
// thread's stack while leaving room for every expression a person writes.
constexpr Integer MaxNesting = 256;

// Every node below Root before its parent, arguments in order, without
// recursion: a chain of many thousand operators makes a tree that deep.
std::vector<TExprNode*> PostOrder(TExprNode* Root) {
    std::vector<TExprNode*> Out;
    std::vector<std::pair<TExprNode*, Integer>> Stack{{Root, 0}};
    // For a * b + c the order that comes out is a, b, *, c, +. A node stays on the stack until its
    // last argument has been handled, with the second member of the pair remembering which slot
    // comes next.
    while (!Stack.empty()) {
        TExprNode* Node = Stack.back().first;
        Integer& Next = Stack.back().second;
        while (Next < MaxArgs && !Node->ArgList[Next])
            ++Next;
        if (Next < MaxArgs) {
            // Next refers into Stack, so it is advanced before emplace_back, which can move the
            // storage and leave the reference dangling. The loop then starts over and fetches a
            // new one.
            TExprNode* Child = Node->ArgList[Next++];
            Stack.emplace_back(Child, 0);
            continue;
        }
        Out.push_back(Node);
        Stack.pop_back();
    }
    return Out;
}

// The functions in the word tables receive the base record. The cast holds because MakeNode takes
// its nodes from NewNode, which creates TExprNode objects.
TExprNode* NodeOf(TExpressionRec* Param) {
    return static_cast<TExprNode*>(Param);
}

// --- operand access ---

double ArgFloat(TExprNode* N, Integer I) {
    const char* P = N->Args[I];
    switch (N->ArgsType[I]) {
    case vkInteger: {
        Integer V;
        std::memcpy(&V, P, 4);
        return V;
    }
    case vkLargeInt: {
        Int64 V;
        std::memcpy(&V, P, 8);
        return static_cast<double>(V);
    }
    default: {
        double V;
        std::memcpy(&V, P, 8);
        return V;
    }
    }
}

// Integers are widened with their sign and stay exact; a float or date-time loses its fraction
// toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
Int64 ArgInt64(TExprNode* N, Integer I) {
    const char* P = N->Args[I];
    if (N->ArgsType[I] == vkInteger) {
        Integer V;
        std::memcpy(&V, P, 4);
        return V;
    }
    if (N->ArgsType[I] == vkLargeInt) {
        Int64 V;
        std::memcpy(&V, P, 8);
        return V;
    }
    return static_cast<Int64>(ArgFloat(N, I));
}

Integer ArgInt(TExprNode* N, Integer I) {
    return static_cast<Integer>(ArgInt64(N, I));
}

bool ArgBool(TExprNode* N, Integer I) {
    return N->Args[I][0] != 0;
}

const char* ArgText(TExprNode* N, Integer I) {
    return N->Args[I];
}
// The length is the distance from the start of the buffer to its write position, not a search for
// a terminator, so a zero byte inside a text counts as a character.
Integer ArgLength(TExprNode* N, Integer I) {
    return static_cast<Integer>(N->ArgsPos[I] - N->Args[I]);
}

bool IsFloatArg(TExprNode* N, Integer I) {
    return N->ArgsType[I] == vkFloat || N->ArgsType[I] == vkDateTime;
}

// The Put functions append the binary value to the buffer LinkNodes assigned. The width written
// (8, 4 or 1 bytes) must match the result kind the word is registered with, because the parent
// decodes the bytes by that kind.
void PutFloat(TExprNode* N, double V) {
    N->ResBuf->Append(reinterpret_cast<const char*>(&V), 8);
}
void PutInt(TExprNode* N, Integer V) {
    N->ResBuf->Append(reinterpret_cast<const char*>(&V), 4);
}
void PutInt64(TExprNode* N, Int64 V) {
    N->ResBuf->Append(reinterpret_cast<const char*>(&V), 8);
}
void PutBool(TExprNode* N, bool V) {
    const char B = V ? 1 : 0;
    N->ResBuf->Append(&B, 1);
}
void PutText(TExprNode* N, const char* P, Integer Len) {
    N->ResBuf->Append(P, Len);
}

// --- arithmetic: 32-bit and 64-bit forms wrap in two's complement ---

Integer Wrap32(Int64 V) {
    return static_cast<Integer>(static_cast<uint32_t>(static_cast<uint64_t>(V)));
}

void FuncAddF(TExpressionRec* P) {
    PutFloat(NodeOf(P), ArgFloat(NodeOf(P), 0) + ArgFloat(NodeOf(P), 1));
}
void FuncSubF(TExpressionRec* P) {
    PutFloat(NodeOf(P), ArgFloat(NodeOf(P), 0) - ArgFloat(NodeOf(P), 1));
}
void FuncMulF(TExpressionRec* P) {
    PutFloat(NodeOf(P), ArgFloat(NodeOf(P), 0) * ArgFloat(NodeOf(P), 1));
}
// There is no test for zero here: under IEEE rules the quotient becomes an infinity or NaN, while
// FuncDivI and FuncDivL raise EDivByZero.
void FuncDivF(TExpressionRec* P) {
    PutFloat(NodeOf(P), ArgFloat(NodeOf(P), 0) / ArgFloat(NodeOf(P), 1));
}

// Sums, differences and products are formed on unsigned values because signed overflow is
// undefined in C++. The low bits are the same either way, so converting back gives the two's
// complement result.
uint64_t U64(TExprNode* N, Integer I) {
    return static_cast<uint64_t>(ArgInt64(N, I));
}

void FuncAddI(TExpressionRec* P) {
    PutInt(NodeOf(P), Wrap32(static_cast<Int64>(U64(NodeOf(P), 0) + U64(NodeOf(P), 1))));
}
void FuncSubI(TExpressionRec* P) {
    PutInt(NodeOf(P), Wrap32(static_cast<Int64>(U64(NodeOf(P), 0) - U64(NodeOf(P), 1))));
}
void FuncMulI(TExpressionRec* P) {
    PutInt(NodeOf(P), Wrap32(static_cast<Int64>(U64(NodeOf(P), 0) * U64(NodeOf(P), 1))));
}
void FuncAddL(TExpressionRec* P) {
    PutInt64(NodeOf(P), static_cast<Int64>(U64(NodeOf(P), 0) + U64(NodeOf(P), 1)));
}
void FuncSubL(TExpressionRec* P) {
    PutInt64(NodeOf(P), static_cast<Int64>(U64(NodeOf(P), 0) - U64(NodeOf(P), 1)));
}
void FuncMulL(TExpressionRec* P) {
    PutInt64(NodeOf(P), static_cast<Int64>(U64(NodeOf(P), 0) * U64(NodeOf(P), 1)));
}

// The quotient is cut toward zero: 7 / 2 gives 3 and -7 / 2 gives -3. A float on either side
// selects FuncDivF instead.
void FuncDivI(TExpressionRec* P) {
    const Integer A = ArgInt(NodeOf(P), 0), B = ArgInt(NodeOf(P), 1);
    if (B == 0) throw EDivByZero("Division by zero");
    // The one quotient that does not fit wraps like the other operations.
    PutInt(NodeOf(P), B == -1 ? Wrap32(-static_cast<Int64>(A)) : A / B);
}

void FuncDivL(TExpressionRec* P) {
    const Int64 A = ArgInt64(NodeOf(P), 0), B = ArgInt64(NodeOf(P), 1);
    if (B == 0) throw EDivByZero("Division by zero");
    // The lowest 64-bit number divided by -1 has no representable quotient and would be undefined
    // as a signed division. Negating it as unsigned gives the same lowest number back.
    PutInt64(NodeOf(P), B == -1 ? static_cast<Int64>(0 - static_cast<uint64_t>(A)) : A / B);
}

// --- numeric comparisons, any mix of I, L and F ---

Integer CompareNumbers(TExprNode* N) {
    if (IsFloatArg(N, 0) || IsFloatArg(N, 1)) {
        const double A = ArgFloat(N, 0), B = ArgFloat(N, 1);
        return A < B ? -1 : (A > B ? 1 : 0);
    }
    const Int64 A = ArgInt64(N, 0), B = ArgInt64(N, 1);
    return A < B ? -1 : (A > B ? 1 : 0);
}

void FuncNumEq(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareNumbers(NodeOf(P)) == 0);
}
void FuncNumLt(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareNumbers(NodeOf(P)) < 0);
}
void FuncNumGt(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareNumbers(NodeOf(P)) > 0);
}
void FuncNumLe(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareNumbers(NodeOf(P)) <= 0);
}
void FuncNumGe(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareNumbers(NodeOf(P)) >= 0);
}
void FuncNumNe(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareNumbers(NodeOf(P)) != 0);
}

// --- string comparisons ---

Integer CompareTexts(TExprNode* N, DWORD Flags) {
    const int R = CompareStringA(GetUserDefaultLCID(), Flags, ArgText(N, 0), ArgLength(N, 0), ArgText(N, 1),
                                 ArgLength(N, 1));
    // CompareStringA answers 1, 2 or 3 for less, equal and greater; subtracting 2 turns that into
    // -1, 0 or 1.
    return R - 2;
}

void FuncStrIEq(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), NORM_IGNORECASE) == 0);
}
void FuncStrILt(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), NORM_IGNORECASE) < 0);
}
void FuncStrIGt(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), NORM_IGNORECASE) > 0);
}
void FuncStrILe(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), NORM_IGNORECASE) <= 0);
}
void FuncStrIGe(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), NORM_IGNORECASE) >= 0);
}
void FuncStrINe(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), NORM_IGNORECASE) != 0);
}
void FuncStrEq(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), 0) == 0);
}
void FuncStrLt(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), 0) < 0);
}
void FuncStrGt(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), 0) > 0);
}
void FuncStrLe(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), 0) <= 0);
}
void FuncStrGe(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), 0) >= 0);
}
void FuncStrNe(TExpressionRec* P) {
    PutBool(NodeOf(P), CompareTexts(NodeOf(P), 0) != 0);
}

// Pattern "=": stars at the ends of the right operand. A pattern of stars
// only matches everything; nothing outside either operand is read.
bool PatternMatch(TExprNode* N, bool IgnoreCase) {
    AnsiString Text(ArgText(N, 0), static_cast<std::size_t>(ArgLength(N, 0)));
    AnsiString Pattern(ArgText(N, 1), static_cast<std::size_t>(ArgLength(N, 1)));
    // Text and Pattern are copies, so changing their case leaves the operand buffers as they were.
    if (IgnoreCase) {
        CharUpperBuffA(Text.data(), static_cast<DWORD>(Text.size()));
        CharUpperBuffA(Pattern.data(), static_cast<DWORD>(Pattern.size()));
    }
    const bool Leading = !Pattern.empty() && Pattern.front() == '*';
    const bool Trailing = !Pattern.empty() && Pattern.back() == '*';
    if (Leading && Trailing) {
        // A single "*" is both leading and trailing, and has no middle. Returning here also keeps
        // Pattern.size() - 2 below from wrapping around for a pattern of length 1.
        if (Pattern.size() <= 2) return true;
        // "*ab*" looks for "ab" anywhere in the text. A star that is neither first nor last is an
        // ordinary character.
        return Text.find(Pattern.substr(1, Pattern.size() - 2)) != AnsiString::npos;
    }
    if (Leading) {
        const AnsiString Tail = Pattern.substr(1);
        // The size test comes first because the start position Text.size() - Tail.size() would
        // wrap for a text shorter than the tail.
        return Text.size() >= Tail.size() && Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
    }
    if (Trailing) {
        const AnsiString Head = Pattern.substr(0, Pattern.size() - 1);
        return Text.size() >= Head.size() && Text.compare(0, Head.size(), Head) == 0;
    }
    // Without stars the two forms differ in method: ignoring case compares the upper-case copies
    // byte by byte, while the case-sensitive form uses the locale's comparison, as FuncStrEq does.
    if (IgnoreCase) return Text == Pattern;
    return CompareTexts(N, 0) == 0;
}

void FuncStrIPatEq(TExpressionRec* P) {
    PutBool(NodeOf(P), PatternMatch(NodeOf(P), true));
}
void FuncStrPatEq(TExpressionRec* P) {
    PutBool(NodeOf(P), PatternMatch(NodeOf(P), false));
}

// --- logic ---

void FuncNot(TExpressionRec* P) {
    PutBool(NodeOf(P), !ArgBool(NodeOf(P), 0));
}
// Both operands have already been computed when this runs, since they stand earlier in the list.
// The && does not protect the right side: N <> 0 AND 10 / N > 1 still raises EDivByZero for an
// integer N of 0.
void FuncAnd(TExpressionRec* P) {
    PutBool(NodeOf(P), ArgBool(NodeOf(P), 0) && ArgBool(NodeOf(P), 1));
}
void FuncOr(TExpressionRec* P) {
    PutBool(NodeOf(P), ArgBool(NodeOf(P), 0) || ArgBool(NodeOf(P), 1));
}

// --- functions ---

void FuncStrFloat(TExpressionRec* P) {
    TExprNode* N = NodeOf(P);
    const double Value = ArgFloat(N, 0);
    const bool HasWidth = N->ArgList[1] != nullptr;
    Integer Width = HasWidth ? ArgInt(N, 1) : 18;
    Integer Decimals = N->ArgList[2] ? ArgInt(N, 2) : 0;
    if (Width < 0) Width = 0;
    if (Width > 1024) Width = 1024;
    Decimals = std::clamp<Integer>(Decimals, 0, 18);
    // The separator is fixed to a point so that the text does not change with the regional
    // settings.
    TFormatSettings Settings;
    Settings.DecimalSeparator = '.';
    AnsiString Text = FloatToStrF(Value, ffFixed, 18, Decimals, Settings);
    if (static_cast<Integer>(Text.size()) > Width)
        Text.resize(static_cast<std::size_t>(Width));
    else if (HasWidth && static_cast<Integer>(Text.size()) < Width)
        Text.insert(0, static_cast<std::size_t>(Width) - Text.size(), ' ');
    PutText(N, Text.data(), static_cast<Integer>(Text.size()));
}

// STR for integers. With a width and decimals the point and the zeros come on top of the width:
// width 3 and decimals 2 give 3 + 1 + 2 = 6 characters, unlike FuncStrFloat, where the width is
// the total.
void FuncStrInt(TExpressionRec* P) {
    TExprNode* N = NodeOf(P);
    const Int64 Value = ArgInt64(N, 0);
    AnsiString Text;
    if (N->ArgList[1]) {
        const Integer Width = std::clamp<Integer>(ArgInt(N, 1), 0, 1024);
        Text.assign(static_cast<std::size_t>(Width), ' ');
        Int64ToFixedText(Value, Width, Text.data(), ' ');
        if (N->ArgList[2]) {
            const Integer Decimals = std::clamp<Integer>(ArgInt(N, 2), 0, 1024);
            Text += '.';
            Text.append(static_cast<std::size_t>(Decimals), '0');
        }
    } else {
        char Digits[24];
        const Integer Count = Int64Digits(Value, Digits);
        // The digits are written into a separate buffer, so the sign has to go into the text
        // before they are appended.
        if (Value < 0) Text = "-";
        Text.append(Digits, static_cast<std::size_t>(Count));
    }
    PutText(N, Text.data(), static_cast<Integer>(Text.size()));
}

// Writes year, month and day as fixed eight digits, so comparing two such texts orders them as
// dates: 5 March 2024 gives "20240305". A time of day is ignored.
void FuncDateToStr(TExpressionRec* P) {
    TExprNode* N = NodeOf(P);
    const double Value = ArgFloat(N, 0);
    // Eight blanks and the terminator; PutText passes on the eight characters without the
    // terminator. The blanks are what remains when the value fails the range test below.
    char Text[9] = "        ";
    // Outside the calendar the key stays blank rather than failing.
    if (std::isfinite(Value) && Value >= MinDateTimeDays && Value < MaxDateTimeDays + 1.0) {
        Word Y, M, D;
        DecodeDate(Value, Y, M, D);
        IntToFixedText(Y, 4, Text, '0');
        IntToFixedText(M, 2, Text + 4, '0');
        IntToFixedText(D, 2, Text + 6, '0');
    }
    PutText(N, Text, 8);
}

// Positions count from 1. The work is done in 64 bits so that adding a very negative start to the
// count cannot overflow.
void FuncSubString(TExpressionRec* P) {
    TExprNode* N = NodeOf(P);
    const Integer Length = ArgLength(N, 0);
    Int64 Start = ArgInt(N, 1);
    Int64 Count = ArgInt(N, 2);
    // Clamped to the operand: a start before the first character counts from it.
    if (Start < 1) {
        // The part that would lie before the text is taken off the count: SUBSTR('abcdef', 0, 3)
        // becomes start 1 with count 2 and gives "ab".
        Count += Start - 1;
        Start = 1;
    }
    if (Count < 0 || Start > Length) Count = 0;
    // Limits the count to what is left: start 5 and count 10 on six characters leave 6 - 5 + 1 =
    // 2. A start beyond the end can make this negative, which the next line turns into 0.
    Count = std::min<Int64>(Count, Length - Start + 1);
    // With nothing to copy the pointer stays at the start of the operand, so a start far beyond
    // the text forms no pointer outside it.
    PutText(N, ArgText(N, 0) + (Count > 0 ? Start - 1 : 0), static_cast<Integer>(std::max<Int64>(Count, 0)));
}

void FuncUppercase(TExpressionRec* P) {
    TExprNode* N = NodeOf(P);
    const Integer Len = ArgLength(N, 0);
    PutText(N, ArgText(N, 0), Len);
    // The position is fetched after the append, which may have moved the buffer. Going back by Len
    // reaches just this function's text and leaves alone what an earlier operand of a
    // concatenation wrote there.
    char* Written = N->ResBuf->GetMemoryPos() - Len;
    CharUpperBuffA(Written, static_cast<DWORD>(Len));
}

void FuncLowercase(TExpressionRec* P) {
    TExprNode* N = NodeOf(P);
    const Integer Len = ArgLength(N, 0);
    PutText(N, ArgText(N, 0), Len);
    char* Written = N->ResBuf->GetMemoryPos() - Len;
    CharLowerBuffA(Written, static_cast<DWORD>(Len));
}

// --- the global tables ---

void AddOperators(TExpressList* L, const char* Name, Integer Prec, TExprFunc F, TExprFunc I, TExprFunc Lg) {
    for (const char* Sig : {"FF", "FI", "IF", "II", "FL", "IL", "LF", "LL", "LI"}) {
        const AnsiString S = Sig;
        if (S == "II")
            L->Insert(new TFunction(Name, Prec, I, vkInteger, S));
        else if (S == "IL" || S == "LL" || S == "LI")
            L->Insert(new TFunction(Name, Prec, Lg, vkLargeInt, S));
        else
            L->Insert(new TFunction(Name, Prec, F, vkFloat, S));
    }
}

TExpressList* BuildCommonWords() {
    auto* L = new TExpressList();
    L->Insert(new TLeftBracket("("));
    L->Insert(new TRightBracket(")"));
    L->Insert(new TComma(","));
    // Joining texts has no function. LinkNodes recognises the null and lets both operands write
    // straight into the buffer of this node's result. The second number is the precedence: a
    // higher one binds more loosely, so * at 20 is computed before + at 40.
    L->Insert(new TFunction("+", 40, nullptr, vkString, "SS"));
    AddOperators(L, "+", 40, FuncAddF, FuncAddI, FuncAddL);
    AddOperators(L, "-", 40, FuncSubF, FuncSubI, FuncSubL);
    AddOperators(L, "*", 20, FuncMulF, FuncMulI, FuncMulL);
    AddOperators(L, "/", 20, FuncDivF, FuncDivI, FuncDivL);
    for (const char* Sig : {"FF", "FI", "II", "IF", "LL", "LF", "LI", "FL", "IL"}) {
        L->Insert(new TFunction("=", 80, FuncNumEq, vkBoolean, Sig));
        L->Insert(new TFunction("<", 80, FuncNumLt, vkBoolean, Sig));
        L->Insert(new TFunction(">", 80, FuncNumGt, vkBoolean, Sig));
        L->Insert(new TFunction("<=", 80, FuncNumLe, vkBoolean, Sig));
        L->Insert(new TFunction(">=", 80, FuncNumGe, vkBoolean, Sig));
        L->Insert(new TFunction("<>", 80, FuncNumNe, vkBoolean, Sig));
    }
    // At 85 NOT binds more loosely than the comparisons at 80, so NOT A = B means NOT (A = B). AND
    // at 90 is still grouped before OR at 100.
    L->Insert(new TFunction("NOT", 85, FuncNot, vkBoolean, "B"));
    L->Insert(new TFunction("AND", 90, FuncAnd, vkBoolean, "BB"));
    L->Insert(new TFunction("OR", 100, FuncOr, vkBoolean, "BB"));
    // The 1 is the least number of arguments and the signature gives the most, so the width and
    // the decimals may be left out. The two STR entries are overloads that ResolveNode tells apart
    // by the kind of the first argument.
    L->Insert(new TFunction("STR", "", "Converts a float to text", FuncStrFloat, vkString, 1, "FII"));
    L->Insert(new TFunction("STR", "", "Converts an integer to text", FuncStrInt, vkString, 1, "III"));
    L->Insert(new TFunction("DTOS", "", "Converts a date to yyyymmdd", FuncDateToStr, vkString, 1, "D"));
    L->Insert(new TFunction("SUBSTR", "SUBS", "Part of a text", FuncSubString, vkString, 3, "SII"));
    L->Insert(new TFunction("UPPERCASE", "UPPER", "Text in upper case", FuncUppercase, vkString, 1, "S"));
    L->Insert(new TFunction("LOWERCASE", "LOWER", "Text in lower case", FuncLowercase, vkString, 1, "S"));
    return L;
}

// Holds the text comparisons apart from "=", which BuildEquals supplies in a plain or a pattern
// form.
TExpressList* BuildCompares(TExprFunc Lt, TExprFunc Gt, TExprFunc Le, TExprFunc Ge, TExprFunc Ne) {
    auto* L = new TExpressList();
    L->Insert(new TFunction("<", 80, Lt, vkBoolean, "SS"));
    L->Insert(new TFunction(">", 80, Gt, vkBoolean, "SS"));
    L->Insert(new TFunction("<=", 80, Le, vkBoolean, "SS"));
    L->Insert(new TFunction(">=", 80, Ge, vkBoolean, "SS"));
    L->Insert(new TFunction("<>", 80, Ne, vkBoolean, "SS"));
    return L;
}

TExpressList* BuildEquals(TExprFunc Eq) {
    auto* L = new TExpressList();
    L->Insert(new TFunction("=", 80, Eq, vkBoolean, "SS"));
    return L;
}

bool IsHexDigit(char C) {
    return std::isxdigit(static_cast<unsigned char>(C)) != 0;
}
bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}
// Names are made of ASCII letters, digits and underscores. A byte above 127 ends a name and is
// looked up as a symbol of its own.
bool IsNameStart(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
}
bool IsNameChar(char C) {
    return IsNameStart(C) || IsDigit(C);
}

} // namespace

// The tables live for the program's life; parsers share their words.
TExpressList* CommonWords() {
    static TExpressList* L = BuildCommonWords();
    return L;
}
TExpressList* CaseInsensitiveCompares() {
    static TExpressList* L = BuildCompares(FuncStrILt, FuncStrIGt, FuncStrILe, FuncStrIGe, FuncStrINe);
    return L;
}
TExpressList* CaseInsensitiveEquals() {
    static TExpressList* L = BuildEquals(FuncStrIEq);
    return L;
}
TExpressList* CaseInsensitivePatternEquals() {
    static TExpressList* L = BuildEquals(FuncStrIPatEq);
    return L;
}
TExpressList* CaseSensitiveCompares() {
    static TExpressList* L = BuildCompares(FuncStrLt, FuncStrGt, FuncStrLe, FuncStrGe, FuncStrNe);
    return L;
}
TExpressList* CaseSensitiveEquals() {
    static TExpressList* L = BuildEquals(FuncStrEq);
    return L;
}
TExpressList* CaseSensitivePatternEquals() {
    static TExpressList* L = BuildEquals(FuncStrPatEq);
    return L;
}

// --- nodes ---

TExprNode::TExprNode() {
    for (auto& K : ArgsType)
        K = vkUnknown;
}

TExprNode::~TExprNode() {
    FreeArgBuffers();
}

void TExprNode::FreeArgBuffers() {
    for (Integer I = 0; I < MaxArgs; ++I) {
        // Slots with an argument node own the buffer LinkNodes allocated for them. A pointer in a
        // slot without a node is dropped, not deleted.
        if (ArgList[I]) delete[] Args[I];
        Args[I] = nullptr;
        ArgsPos[I] = nullptr;
        ArgsSize[I] = 0;
    }
}

// Stops at the first empty slot, so the arguments have to be stored without gaps, as BuildTree
// does.
Integer TExprNode::ArgCount() const {
    Integer N = 0;
    while (N < MaxArgs && ArgList[N])
        ++N;
    return N;
}

// --- parser ---

TCustomExpressionParser::TCustomExpressionParser()
    : FConstantsList(new TOCollection()), FWordsList(new TExpressList()) {
    // The view works on the addresses of the three fields, so resizing through it updates them.
    // The first allocation happens here because Run writes to the start of the buffer before a
    // node has put anything there.
    FResultView = std::make_unique<TDynamicType>(&FResultStart, &FResultPos, &FResultSize);
    FResultView->Resize(32, true);
}

void TCustomExpressionParser::Init() {
    RegisterWords();
}

TCustomExpressionParser::~TCustomExpressionParser() {
    // The list and the nodes go first, since they point to words held by the two lists deleted
    // below.
    FEvalList.clear();
    FNodes.clear();
    delete[] FResultStart;
    delete FConstantsList;
    delete FWordsList;
}

TExprNode* TCustomExpressionParser::NewNode() {
    return new TExprNode();
}

// Depends on the list and not just on the stored kind: a failed Compile empties the list but
// leaves FResultKind as it was.
TValueKind TCustomExpressionParser::GetResultKind() {
    return FEvalList.empty() ? vkUnknown : FResultKind;
}

// The list holds plain pointers to the nodes, so it is emptied before they are destroyed.
// Constants stay in FConstantsList until the parser goes.
void TCustomExpressionParser::ClearCompiled() {
    FEvalList.clear();
    FNodes.clear();
    FResultKind = vkUnknown;
}

TExprWord* TCustomExpressionParser::AddVariable(TExprWord* Word) {
    FWordsList->Insert(Word);
    return Word;
}

TExprWord* TCustomExpressionParser::DefineIntegerVariable(const AnsiString& AVarName, Integer* AValue) {
    return AddVariable(new TIntegerVariable(AVarName, AValue));
}
TExprWord* TCustomExpressionParser::DefineLargeIntVariable(const AnsiString& AVarName, Int64* AValue) {
    return AddVariable(new TLargeIntVariable(AVarName, AValue));
}
TExprWord* TCustomExpressionParser::DefineDateTimeVariable(const AnsiString& AVarName, double* AValue) {
    return AddVariable(new TDateTimeVariable(AVarName, AValue));
}
TExprWord* TCustomExpressionParser::DefineBooleanVariable(const AnsiString& AVarName, Byte* AValue) {
    return AddVariable(new TBooleanVariable(AVarName, AValue));
}
TExprWord* TCustomExpressionParser::DefineFloatVariable(const AnsiString& AVarName, double* AValue) {
    return AddVariable(new TFloatVariable(AVarName, AValue));
}
TExprWord* TCustomExpressionParser::DefineStringVariable(const AnsiString& AVarName, char** AValue) {
    return AddVariable(new TStringVariable(AVarName, AValue));
}

// Cuts the text into tokens and turns each into a word: literals become new constants, and the
// rest is looked up by name. AGE>=18 gives the word AGE, the word >= and an integer constant.
void TCustomExpressionParser::Tokenize(const AnsiString& Source, std::vector<TExprWord*>& Tokens) {
    std::size_t B = 0, E = Source.size();
    while (B < E && static_cast<unsigned char>(Source[B]) <= ' ')
        ++B;
    while (E > B && static_cast<unsigned char>(Source[E - 1]) <= ' ')
        --E;
    const AnsiString Text = Source.substr(B, E - B);
    const std::size_t N = Text.size();
    std::size_t I = 0;
    while (I < N) {
        while (I < N && (Text[I] == ' ' || Text[I] == '\t' || Text[I] == '\r' || Text[I] == '\n'))
            ++I;
        if (I >= N) break;
        const std::size_t Start = I;
        const char C = Text[I];
        enum { tkWord, tkInteger, tkHex, tkFloat, tkString } Kind = tkWord;
        if (C == FHexChar) {
            ++I;
            // The mark starts a number when a hex digit follows, and a name otherwise. A name
            // written after the mark therefore cannot begin with a digit or with A to F.
            if (I < N && IsHexDigit(Text[I])) {
                while (I < N && IsHexDigit(Text[I]))
                    ++I;
                Kind = tkHex;
            } else {
                while (I < N && IsNameChar(Text[I]))
                    ++I;
            }
        } else if (C == FDecimalSeparator || IsDigit(C)) {
            bool IsFloat = false;
            while (I < N && IsDigit(Text[I]))
                ++I;
            if (I < N && Text[I] == FDecimalSeparator) {
                // The separator makes the number a float even with digits on one side alone, as in
                // 5. or .5 when it is a point.
                IsFloat = true;
                ++I;
                while (I < N && IsDigit(Text[I]))
                    ++I;
            }
            if (I < N && Text[I] == 'e') {
                ++I;
                if (I < N && (Text[I] == '+' || Text[I] == '-')) ++I;
                while (I < N && IsDigit(Text[I]))
                    ++I;
            }
            Kind = IsFloat ? tkFloat : tkInteger;
        } else if (C == '\'' || C == '"') {
            ++I;
            // A literal ends at the quote that opened it, so the other kind of quote can stand
            // inside. The quotes remain part of the token and are passed on to TStringConstant.
            while (I < N && Text[I] != C)
                ++I;
            if (I < N) ++I;
            Kind = tkString;
        } else if (IsNameStart(C)) {
            while (I < N && IsNameChar(Text[I]))
                ++I;
        } else {
            ++I;
            const char D = I < N ? Text[I] : '\0';
            // Symbols are one character long unless the next one completes a known pair such as
            // <=, <>, != or &&.
            if (((C == '!' || C == ':') && D == '=') || (C == '&' && D == '&') || (C == '|' && D == '|'))
                ++I;
            else if ((C == '<' || C == '>' || C == '=') && (D == '<' || D == '=' || D == '>'))
                ++I;
            else if ((C == '+' && D == '+') || (C == '-' && D == '-')) {
                // A doubled sign is one token just when the word list knows it. Otherwise it is
                // read as two signs, which CheckTokens can then treat as a run.
                AnsiString Twin(2, C);
                Integer Index;
                if (FWordsList->Search(&Twin, Index)) ++I;
            }
        }
        AnsiString Token = Text.substr(Start, I - Start);
        if (Kind != tkString) {
            std::size_t TB = 0, TE = Token.size();
            while (TB < TE && static_cast<unsigned char>(Token[TB]) <= ' ')
                ++TB;
            while (TE > TB && static_cast<unsigned char>(Token[TE - 1]) <= ' ')
                --TE;
            Token = Token.substr(TB, TE - TB);
        }
        // A control character the skipping above does not cover, such as a form feed, ends up as a
        // symbol token, is trimmed to nothing and dropped here.
        if (Token.empty()) continue;
        TExprWord* Word = nullptr;
        switch (Kind) {
        case tkString:
            Word = new TStringConstant(Token);
            break;
        case tkInteger:
            Word = new TIntegerConstant(StrToInt(Token));
            break;
        case tkHex: {
            // At most 32 bits, like a decimal literal.
            const AnsiString Digits = Token.substr(1);
            // Eight digits fit the conversion below, which therefore cannot overflow; $FFFFFFFF,
            // with $ as the mark, becomes -1. Leading zeros count toward the eight.
            if (Digits.size() > 8) throw EConvertError("'%s' is not a valid integer value", {Token});
            Word = new TIntegerConstant(static_cast<Integer>(std::stoul(Digits, nullptr, 16)));
            break;
        }
        case tkFloat: {
            // The constant gets the text as written and a copy that uses the run-time library's
            // separator, which may differ from the one this parser reads.
            AnsiString Local = Token;
            for (char& Ch : Local)
                if (Ch == FDecimalSeparator) Ch = DecimalSeparator;
            Word = new TFloatConstant(Token, Local);
            break;
        }
        case tkWord:
            break;
        }
        if (Word) {
            // The constant is handed to the list at once, so that it is not lost when a later
            // token raises an error.
            FConstantsList->Add(Word);
            Tokens.push_back(Word);
            continue;
        }
        Integer Index;
        if (!FWordsList->Search(&Token, Index)) {
            // ResolveUnknownName may add a word of this name, which is why the search is repeated
            // afterwards before giving up.
            ResolveUnknownName(Token);
            if (!FWordsList->Search(&Token, Index))
                throw EParserException("Unknown variable '" + Token + "' found.");
        }
        // For an overloaded name this is just the first candidate; ResolveNode replaces it once
        // the kinds of the arguments are known.
        Tokens.push_back(static_cast<TExprWord*>(FWordsList->Get(Index)));
    }
}

// Refuses token sequences that cannot form an expression and rewrites runs of prefix signs in
// Tokens. It must come before BuildTree, which works on the rewritten list.
void TCustomExpressionParser::CheckTokens(std::vector<TExprWord*>& Tokens) {
    Integer Depth = 0, Deepest = 0;
    for (TExprWord* W : Tokens) {
        if (W->GetResultKind() == vkLeftBracket) Deepest = std::max(Deepest, ++Depth);
        if (W->GetResultKind() == vkRightBracket) --Depth;
    }
    if (Depth != 0) throw EParserException(STRING_UNEQUAL_BRACKETS);
    // Brackets nest the parse: refused here before any of it is built.
    if (Deepest > MaxNesting) throw EParserException(STRING_TOO_DEEP);

    // A run of prefix signs collapses into one unary word when the list has
    // one. Each run is looked at once, so that a long run costs its length.
    {
        auto IsSign = [](TExprWord* W) { return W->GetName() == "-" || W->GetName() == "+"; };
        std::vector<TExprWord*> Out;
        Out.reserve(Tokens.size());
        for (std::size_t I = 0; I < Tokens.size();) {
            TExprWord* W = Tokens[I];
            // A sign is a prefix at the start, after a comma or left bracket, or after a
            // two-argument operator. In A - - - B the first minus follows a value and stays
            // binary; the other two form the run.
            const bool Prefix = IsSign(W) && (Out.empty() || Out.back()->GetResultKind() == vkComma ||
                                              Out.back()->GetResultKind() == vkLeftBracket ||
                                              (Out.back()->IsOperator() && Out.back()->GetMaxArgs() == 2));
            if (!Prefix) {
                Out.push_back(W);
                ++I;
                continue;
            }
            std::size_t J = I;
            Integer Minus = 0;
            while (J < Tokens.size() && IsSign(Tokens[J])) {
                if (Tokens[J]->GetName() == "-") ++Minus;
                ++J;
            }
            // Pairs of minus signs cancel, so an odd number leaves "-@" and an even number "+@".
            // The two signs left in A - - - B become "+@".
            AnsiString Unary = Minus % 2 ? "-@" : "+@";
            Integer Index;
            if (FWordsList->Search(&Unary, Index)) {
                Out.push_back(static_cast<TExprWord*>(FWordsList->Get(Index)));
            } else {
                // Without a unary word the run is kept as written, and copied whole so that its
                // signs are not examined again.
                Out.insert(Out.end(), Tokens.begin() + static_cast<std::ptrdiff_t>(I),
                           Tokens.begin() + static_cast<std::ptrdiff_t>(J));
            }
            I = J;
        }
        Tokens = std::move(Out);
    }

    for (std::size_t I = 0; I < Tokens.size(); ++I) {
        TExprWord* W = Tokens[I];
        TExprWord* Next = I + 1 < Tokens.size() ? Tokens[I + 1] : nullptr;
        // The tests from here on look at neighbouring tokens. A value next to another value or to
        // a bracket would otherwise get no further than BuildTree's general message about a
        // missing operator.
        if (W->IsPlainValue() && Next && Next->IsPlainValue())
            throw EParserException("Missing operator between '" + W->GetName() + "' and '" + Next->GetName() +
                                   "'");
        if (W->GetResultKind() == vkLeftBracket && !Next) throw EParserException(STRING_MISSING_CLOSING);
        if (W->GetResultKind() == vkRightBracket && Next) {
            if (Next->GetResultKind() == vkLeftBracket) throw EParserException(STRING_MISSING_BRACKETS);
            if (Next->IsPlainValue()) throw EParserException(STRING_MISSING_AFTER_BRACKET);
        }
        if (W->IsPlainValue() && Next && Next->GetResultKind() == vkLeftBracket)
            throw EParserException(STRING_MISSING_BEFORE_BRACKET);
    }
}

TExprNode* TCustomExpressionParser::MakeNode(TExprWord* Word) {
    TExprNode* Node = NewNode();
    // FNodes owns the node from here on; the tree and the run list hold plain pointers. A node
    // replaced by folding thus stays allocated until FNodes is cleared.
    FNodes.emplace_back(Node);
    Node->ExprWord = Word;
    // Func is a copy of what the word offers, so code that changes ExprWord has to set it again,
    // as ResolveNode does.
    Node->Func = Word->GetExprFunc();
    return Node;
}

// Builds the tree for the tokens First to Last, both included, and returns its root. A range
// holding nothing, or just brackets around nothing, gives null, and the callers decide whether
// that is an error.
TExprNode* TCustomExpressionParser::BuildTree(const std::vector<TExprWord*>& Tokens, Integer First,
                                              Integer Last) {
    if (FNesting >= MaxNesting) throw EParserException(STRING_TOO_DEEP);
    ++FNesting;
    // The guard also lowers the count when an error leaves the function, so the nesting matches
    // the calls still active.
    ScopeGuard Leave([&] { --FNesting; });
    auto KindAt = [&](Integer I) { return Tokens[static_cast<std::size_t>(I)]->GetResultKind(); };
    // Strip the bracket pairs that enclose the whole range.
    {
        Integer Open = 0, Close = 0;
        while (First + Open <= Last && KindAt(First + Open) == vkLeftBracket)
            ++Open;
        while (Last - Close >= First && KindAt(Last - Close) == vkRightBracket)
            ++Close;
        const Integer Pairs = std::min(Open, Close);
        if (Pairs > 0 && First + Pairs <= Last - Pairs + 1) {
            // Counts how many of the outer pairs really enclose the range, by the lowest depth
            // reached inside. ((A)+(B)) has two brackets at both ends, but the depth falls to 1
            // after A, so one pair goes. For (A)+(B) it falls to 0 and none does.
            Integer Depth = Pairs, Lowest = Pairs;
            for (Integer I = First + Pairs; I <= Last - Pairs; ++I) {
                if (KindAt(I) == vkLeftBracket) ++Depth;
                if (KindAt(I) == vkRightBracket) Lowest = std::min(Lowest, --Depth);
            }
            First += Lowest;
            Last -= Lowest;
        }
    }
    if (First > Last) return nullptr;
    if (First == Last) {
        TExprWord* W = Tokens[static_cast<std::size_t>(First)];
        // A lone bracket or comma is no operand. A function name standing alone does get a node
        // here, and CheckNode later objects that it was not written as a call.
        if (W->GetResultKind() >= vkLeftBracket && W->GetResultKind() <= vkComma)
            throw EParserException(STRING_OPERATOR_MISSING);
        return MakeNode(W);
    }
    // The loosest operator at depth 0 is the root; binary operators of one
    // level group from the left (the rightmost is the root), prefix ones
    // from the right. Chain holds every binary operator of the root's level:
    // the tree leans left along them, and it is built here in one loop.
    Integer Root = -1, RootPrec = -1, Depth = 0;
    std::vector<Integer> Chain;
    for (Integer I = First; I <= Last; ++I) {
        TExprWord* W = Tokens[static_cast<std::size_t>(I)];
        if (W->GetResultKind() == vkLeftBracket)
            ++Depth;
        else if (W->GetResultKind() == vkRightBracket)
            --Depth;
        else if (Depth == 0 && W->IsOperator()) {
            const Integer Prec = static_cast<TFunction*>(W)->GetOperPrec();
            const bool Binary = W->GetMaxArgs() != 1;
            // A looser operator makes the chain found so far part of an operand. In A * B + C - D
            // the chain first holds *, is cleared at +, and ends as + and -.
            if (Prec > RootPrec) Chain.clear();
            // A prefix operator of the same level does not replace the root, so in NOT NOT X the
            // first NOT is the root and the second lies in its operand.
            if (Prec > RootPrec || (Prec == RootPrec && Binary)) {
                Root = I;
                RootPrec = Prec;
                if (Binary) Chain.push_back(I);
            }
        }
    }
    if (Root >= 0) {
        // A prefix operator as root is not in the chain, so it is entered here as a chain of one
        // for the loop below.
        if (Chain.empty() || Chain.back() != Root) Chain.assign(1, Root);
        // Operands are built from left to right, as a recursive descent
        // along the chain would, so that the first fault met is the same.
        TExprNode* Left = Chain.front() > First ? BuildTree(Tokens, First, Chain.front() - 1) : nullptr;
        for (std::size_t K = 0; K < Chain.size(); ++K) {
            // The right operand reaches to the next operator of the chain, or to the end. For A +
            // B * C - D the + takes B * C, and the resulting node becomes the left operand of the
            // minus.
            const Integer End = K + 1 < Chain.size() ? Chain[K + 1] - 1 : Last;
            TExprNode* Right = Chain[K] < End ? BuildTree(Tokens, Chain[K] + 1, End) : nullptr;
            // An empty part (only brackets) leaves no gap.
            TExprNode* Node = MakeNode(Tokens[static_cast<std::size_t>(Chain[K])]);
            Integer Arg = 0;
            // With no left part, as under NOT, the right part takes slot 0. A binary operator that
            // lacks an operand also ends with one argument, which CheckNode reports as too few.
            if (Left) Node->ArgList[Arg++] = Left;
            if (Right) Node->ArgList[Arg] = Right;
            Left = Node;
        }
        return Left;
    }
    TExprWord* Head = Tokens[static_cast<std::size_t>(First)];
    // Without an operator outside brackets, a range of several tokens can only be a function call:
    // a name, a bracket, the arguments and the closing bracket.
    if (!Head->IsFunction()) throw EParserException(STRING_OPERATOR_MISSING);
    TExprNode* Node = MakeNode(Head);
    Node->WrittenAsCall = true;
    if (KindAt(First + 1) != vkLeftBracket) throw EParserException(STRING_OPERATOR_MISSING);
    // Finds the bracket that closes the call; D counts the pairs opened inside the arguments.
    Integer Close = First + 1, D = 0;
    for (; Close <= Last; ++Close) {
        if (KindAt(Close) == vkLeftBracket) ++D;
        if (KindAt(Close) == vkRightBracket && --D == 0) break;
    }
    // Whatever follows the call would be dropped silently: refuse it.
    if (Close != Last) throw EParserException(STRING_OPERATOR_MISSING);
    Integer PartStart = First + 2, Arg = 0;
    D = 0;
    for (Integer I = First + 2; I <= Close; ++I) {
        const TValueKind K = KindAt(I);
        if (K == vkLeftBracket) ++D;
        // Commas separate arguments at depth 0 only; those within an inner call belong to that
        // call. The closing bracket ends the last argument in the same way as a comma.
        if (I == Close || (K == vkComma && D == 0)) {
            if (I == Close && PartStart == Close && Arg == 0) break; // f()
            // A node holds six arguments; more are refused before they overrun it.
            if (Arg >= MaxArgs) throw EParserException(STRING_TOO_MANY);
            TExprNode* Part = BuildTree(Tokens, PartStart, I - 1);
            // An empty argument, as in F(A,) or F(,A), gives an empty range and so null. It is
            // refused here, because a gap would make ArgCount stop early.
            if (!Part) throw EParserException(STRING_OPERATOR_MISSING);
            Node->ArgList[Arg++] = Part;
            PartStart = I + 1;
        }
        if (K == vkRightBracket) --D;
    }
    return Node;
}

// 0 when the node's word fits its arguments, else the failing state.
Integer TCustomExpressionParser::CheckNode(TExprNode* Node) {
    TExprWord* W = Node->ExprWord;
    // A named function must be written with brackets, and an operator or variable must not be
    // parsed as a call. Operators are functions too, hence the second test.
    if ((W->IsFunction() && !W->IsOperator()) != Node->WrittenAsCall) return 4;
    const AnsiString Sig = W->GetSignature();
    const Integer Count = Node->ArgCount();
    // The arguments present are compared kind by kind before their number is judged, so a wrong
    // kind is reported ahead of a wrong count. Kinds must be equal: an integer does not pass for a
    // float.
    for (Integer P = 0; P < W->GetMaxArgs() && P < Count; ++P)
        if (Node->ArgList[P]->ExprWord->GetResultKind() !=
            KindOfSignatureLetter(Sig[static_cast<std::size_t>(P)]))
            return 2;
    if (Count < W->GetMinArgs()) return 1;
    if (Count > W->GetMaxArgs()) return 3;
    return 0;
}

// Arguments are resolved before their parent, since choosing another overload can change the
// result kind the parent is checked against.
void TCustomExpressionParser::ResolveTree(TExprNode* Root) {
    for (TExprNode* Node : PostOrder(Root))
        ResolveNode(Node);
}

// Finds the overload that fits the arguments. For 1 + 2.5 the candidates named + are tried until
// the one for an integer and a float passes. When none does, the state of the last one tried
// selects the error.
void TCustomExpressionParser::ResolveNode(TExprNode* Node) {
    Integer State = CheckNode(Node);
    if (State != 0) {
        const AnsiString Name = Node->ExprWord->GetName();
        Integer Index;
        if (FWordsList->Search(const_cast<AnsiString*>(&Name), Index)) {
            // Overloads of one name stand together, the newest first.
            for (Integer I = Index; State != 0 && I < FWordsList->GetCount(); ++I) {
                auto* W = static_cast<TExprWord*>(FWordsList->Get(I));
                if (!SameText(W->GetName(), Name)) break;
                Node->ExprWord = W;
                Node->Func = W->GetExprFunc();
                State = CheckNode(Node);
            }
        }
    }
    if (State != 0 && !Node->WrittenAsCall) {
        // A word of the language written without brackets may name a
        // variable instead (a field called like a function).
        const AnsiString Name = Node->ExprWord->GetName();
        // This may define a variable of that name. The search below then looks through the words
        // of the name for a variable, as the function of the same name can stand beside it.
        ResolveUnknownName(Name);
        Integer Index;
        if (FWordsList->Search(const_cast<AnsiString*>(&Name), Index)) {
            for (Integer I = Index; I < FWordsList->GetCount(); ++I) {
                auto* W = static_cast<TExprWord*>(FWordsList->Get(I));
                if (!SameText(W->GetName(), Name)) break;
                if (W->IsVariable()) {
                    Node->ExprWord = W;
                    Node->Func = W->GetExprFunc();
                    State = CheckNode(Node);
                    break;
                }
            }
        }
    }
    switch (State) {
    case 1:
        throw EParserException(STRING_TOO_FEW);
    case 2:
        throw EParserException(STRING_TYPE_MISMATCH);
    case 3:
        throw EParserException(STRING_TOO_MANY);
    case 4:
        throw EParserException(STRING_NO_FUNCTION);
    default:
        break;
    }
}


// Runs the nodes in list order, arguments before the functions that read them.
void TCustomExpressionParser::RunList(const std::vector<TExprNode*>& List) {
    for (TExprNode* Node : List) {
        // The first writer of a buffer sets its position back to the start. Later operands of a
        // concatenation are not marked and append. Without the reset a second run would add to the
        // result of the first.
        if (Node->StartsBuffer) *Node->DestPos = *Node->DestStart;
        Node->Func(Node);
    }
}

// Replaces subtrees that read no variable by constants, so they are computed once at compile time.
// In A > 2 * 3 the product becomes the constant 6 and the comparison remains.
TExprNode* TCustomExpressionParser::FoldConstants(TExprNode* Root) {
    // The subtrees that read a variable, found once from the leaves up.
    std::unordered_set<TExprNode*> Variable;
    for (TExprNode* Node : PostOrder(Root)) {
        bool Has = Node->ExprWord->IsVariable();
        for (Integer P = 0; P < MaxArgs && !Has; ++P)
            Has = Node->ArgList[P] && Variable.count(Node->ArgList[P]);
        if (Has) Variable.insert(Node);
    }
    // From the root down, left before right: the largest constant subtrees fold.
    std::vector<TExprNode**> Slots{&Root};
    while (!Slots.empty()) {
        TExprNode** Slot = Slots.back();
        Slots.pop_back();
        TExprNode* Node = *Slot;
        const TValueKind Kind = Node->ExprWord->GetResultKind();
        // Large integers and date-times have no constant word: they stay run-time subtrees.
        const bool Foldable = Kind == vkString || Kind == vkBoolean || Kind == vkFloat || Kind == vkInteger;
        if (!Node->ExprWord->IsPlainValue() && Foldable && !Variable.count(Node)) {
            *Slot = FoldConstant(Node);
            continue;
        }
        // The slots are pushed from last to first so that the first argument is popped first.
        // Faults raised while folding therefore appear from left to right.
        for (Integer P = MaxArgs - 1; P >= 0; --P)
            if (Node->ArgList[P]) Slots.push_back(&Node->ArgList[P]);
    }
    // The first slot was the address of this parameter, so an expression that is constant as a
    // whole returns its new node here.
    return Root;
}

// Computes the subtree through the same link and run steps as a finished expression, then wraps
// the bytes in a constant word. An error in the calculation, such as an integer 1 / 0, therefore
// leaves from Compile and not from Run.
TExprNode* TCustomExpressionParser::FoldConstant(TExprNode* Node) {
    const TValueKind Kind = Node->ExprWord->GetResultKind();
    {
        std::vector<TExprNode*> List;
        // LinkNodes marks a writer as the first when position and start are equal, so the position
        // left by an earlier fold has to be reset.
        FResultPos = FResultStart;
        LinkNodes(Node, &FResultStart, &FResultPos, &FResultSize, List);
        RunList(List);
        TExprWord* Constant = nullptr;
        const Byte* Value = reinterpret_cast<const Byte*>(FResultStart);
        switch (Kind) {
        case vkString:
            // The quotes are put back because the tokenizer also passes a literal with its quotes.
            Constant = new TStringConstant(
                "'" + AnsiString(FResultStart, static_cast<std::size_t>(FResultPos - FResultStart)) + "'");
            break;
        case vkBoolean:
            Constant = new TBooleanConstant(Value[0] ? "TRUE" : "FALSE", Value[0] != 0);
            break;
        case vkFloat:
            Constant = new TFloatConstant("", Value);
            break;
        default: {
            // FoldConstants lets four kinds through, so what remains here is a 32-bit integer.
            Integer V;
            std::memcpy(&V, Value, 4);
            Constant = new TIntegerConstant(V);
            break;
        }
        }
        FConstantsList->Add(Constant);
        return MakeNode(Constant);
    }
}

// Gives the nodes below Root their argument buffers and destinations and appends those with a
// function to List in running order. Start, Pos and Size are addresses of pointers and not the
// pointers themselves, because a buffer may move when it grows.
void TCustomExpressionParser::LinkNodes(TExprNode* Root, char** Start, char** Pos, Integer* Size,
                                        std::vector<TExprNode*>& List) {
    // Each node writes into the buffer its parent gives it, and runs after
    // its arguments. Walked with a stack of its own: a long chain of
    // operators makes a deep tree.
    struct TFrame {
        TExprNode* Node;
        char** Start;
        char** Pos;
        Integer* Size;
        Integer Next;
    };
    std::vector<TFrame> Stack;
    auto Enter = [&](TExprNode* Node, char** S, char** P, Integer* Z) {
        if (Node->Func) {
            // Moving the position by one is just a mark: the next node entering the same buffer
            // finds it different from the start and is not taken for the first writer. In 'a' +
            // 'b' the left text is marked and the right one is not. RunList restores the position
            // before writing.
            Node->StartsBuffer = *P == *S;
            ++*P;
            // Frees what an earlier linking of this node left, since new buffers are allocated
            // below.
            Node->FreeArgBuffers();
        }
        Stack.push_back({Node, S, P, Z, 0});
    };
    Enter(Root, Start, Pos, Size);
    while (!Stack.empty()) {
        TFrame& F = Stack.back();
        TExprNode* Node = F.Node;
        while (F.Next < MaxArgs && !Node->ArgList[F.Next])
            ++F.Next;
        if (F.Next < MaxArgs) {
            // F refers into Stack, and Enter can move its storage. The index is therefore
            // advanced, and the values of the frame copied, before Enter is called.
            const Integer P = F.Next++;
            TExprNode* Arg = Node->ArgList[P];
            if (!Node->Func) {
                // Concatenation: the operands write one after the other.
                char** S = F.Start;
                char** Q = F.Pos;
                Integer* Z = F.Size;
                Enter(Arg, S, Q, Z);
                continue;
            }
            // The kind is noted here because the argument readers decode the raw bytes by it at
            // run time.
            Node->ArgsType[P] = Arg->ExprWord->GetResultKind();
            // A buffer of 32 zeroed bytes to start with, big enough for the fixed-size kinds;
            // longer texts make it grow through the view, which updates these same fields.
            Node->Args[P] = new char[32]();
            Node->ArgsPos[P] = Node->Args[P];
            Node->ArgsSize[P] = 32;
            Enter(Arg, &Node->Args[P], &Node->ArgsPos[P], &Node->ArgsSize[P]);
            continue;
        }
        // Copied before the pop, which ends the life of the frame F refers to.
        const TFrame Done = F;
        Stack.pop_back();
        // A concatenation has nothing to run; its operands have already written the joined text.
        if (!Node->Func) continue;
        Node->DestStart = Done.Start;
        Node->DestPos = Done.Pos;
        Node->View = std::make_unique<TDynamicType>(Done.Start, Done.Pos, Done.Size);
        Node->ResBuf = Node->View.get();
        List.push_back(Node);
    }
}

// Replaces the compiled expression with the one in Text. The new list is built aside and moved in
// at the end.
void TCustomExpressionParser::Compile(const AnsiString& Text) {
    // An empty text changes nothing, so an expression compiled before remains runnable until
    // ClearCompiled is called; a text of blanks has the same effect further down.
    if (Text.empty()) return;
    std::vector<TExprWord*> Tokens;
    // An error in a later step clears the list and the nodes together, so that no half-built tree
    // can be run. This also drops the expression compiled before.
    ScopeFailGuard Forget([&] {
        FEvalList.clear();
        FNodes.clear();
    });
    FNesting = 0;
    {
        Tokenize(Text, Tokens);
        CheckTokens(Tokens);
        if (Tokens.empty()) return;
        TExprNode* Root = BuildTree(Tokens, 0, static_cast<Integer>(Tokens.size()) - 1);
        if (!Root) throw EParserException(STRING_OPERATOR_MISSING);
        ResolveTree(Root);
        const TValueKind Kind = Root->ExprWord->GetResultKind();
        if (FFold) Root = FoldConstants(Root);
        std::vector<TExprNode*> List;
        // Folding may have moved the position, and the first writer is recognised by position and
        // start being equal.
        FResultPos = FResultStart;
        LinkNodes(Root, &FResultStart, &FResultPos, &FResultSize, List);
        FEvalList = std::move(List);
        FResultKind = Kind;
    }
}

// Evaluates the compiled list and leaves the value at FResultStart, in the binary form of the
// result kind. With an empty list the buffer holds just the zero byte written first.
void TCustomExpressionParser::Run() {
    FResultPos = FResultStart;
    *FResultStart = 0;
    RunList(FEvalList);
}
