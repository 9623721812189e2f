/*
 * Evaluates expression texts in two steps: the infix text is rewritten as postfix text with
 * one-character operator codes, which is then run over a stack of variants. Calls, bracketed
 * expressions and indexed names pass through the first step unevaluated; the second step evaluates
 * the arguments it needs by starting both steps again on their text. FNesting, shared by these
 * nested runs, bounds their depth. Names and functions not known here are put to the OnGetValue
 * and OnFunction handlers. Positions in texts count from 1, and the readers move the caller's
 * position past what they took.
 */
#include "report/engine/frParser.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"

#include <cmath>

namespace {

// Operator codes of the postfix text.
constexpr char pfGE = 1, pfLE = 2, pfNE = 3, pfOr = 4, pfAnd = 5, pfInt = 6, pfFrac = 7, pfNeg = 9,
               pfPlus = 10, pfStr = 11, pfNot = 12, pfMod = 13, pfRound = 14;

// 1-based character access; '\0' outside the text.
char At(const AnsiString& S, Integer I) {
    return I >= 1 && I <= Integer(S.size()) ? S[size_t(I - 1)] : '\0';
}

// Clamps instead of failing, which COPY relies on as well: a start below 1 becomes 1 with Count
// unchanged, a start past the end or a Count of 0 or less gives an empty text, and a Count that
// reaches too far stops at the end.
AnsiString Sub(const AnsiString& S, Integer From, Integer Count) {
    if (From < 1) From = 1;
    if (Count <= 0 || From > Integer(S.size())) return AnsiString();
    return S.substr(size_t(From - 1), size_t(Count));
}

// The lower the class, the tighter the operator binds; ConvertToPostfix moves out stacked
// operators whose class is not above the new one's. '(' has the highest class, so no operator
// moves it out. INT, FRAC, ROUND and STR fall to 0 and bind tightest. OR and AND share the class
// of '*', so A = 1 AND B = 2 takes 1 AND B first unless the comparisons stand in parentheses.
int ClassOf(char C) {
    switch (C) {
    case '(':
        return 5;
    case ')':
        return 4;
    case '<':
    case '>':
    case '=':
    case pfGE:
    case pfLE:
    case pfNE:
        return 3;
    case '+':
    case '-':
    case pfNeg:
    case pfPlus:
        return 2;
    case '*':
    case '/':
    case pfOr:
    case pfAnd:
    case pfNot:
    case pfMod:
        return 1;
    default:
        return 0;
    }
}

bool IsPrefixOperator(char Op) {
    switch (Op) {
    case pfNeg:
    case pfPlus:
    case pfNot:
    case pfInt:
    case pfFrac:
    case pfRound:
    case pfStr:
        return true;
    default:
        return false;
    }
}

// The comma is not a delimiter, so 2,5 is read as one token and becomes a number; commas between
// arguments are split by ReadArguments instead.
bool IsTokenDelimiter(char C) {
    switch (C) {
    case '\r':
    case ' ':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '[':
        return true;
    default:
        return false;
    }
}

bool StartsNumber(char C) {
    return (C >= '0' && C <= '9') || C == ',' || C == '.';
}

// The keyword operators; 0 for any other operand.
char KeywordOperator(const AnsiString& Operand) {
    // The whole operand is compared, in any case: mod is an operator, but the literal 'mod' still
    // has its apostrophes and [mod] its brackets, so neither matches.
    AnsiString U = UpperCase(Operand);
    if (U == "INT") return pfInt;
    if (U == "FRAC") return pfFrac;
    if (U == "ROUND") return pfRound;
    if (U == "OR") return pfOr;
    if (U == "AND") return pfAnd;
    if (U == "NOT") return pfNot;
    if (U == "STR") return pfStr;
    if (U == "MOD") return pfMod;
    return 0;
}

// A literal's extent; Terminated tells whether its closing apostrophe came.
Integer LiteralEnd(const AnsiString& Text, Integer Position, bool& Terminated) {
    // Position is that of the opening apostrophe. A doubled apostrophe belongs to the content: for
    // 'it''s', seven characters from position 1, the scan steps over the pair at 4 and 5 and
    // returns 8, just past the closing one. Without a closing apostrophe the literal runs to the
    // end of the text.
    Integer I = Position + 1;
    Integer Len = Integer(Text.size());
    Terminated = false;
    while (I <= Len) {
        if (Text[size_t(I - 1)] == '\'') {
            if (At(Text, I + 1) == '\'') {
                I += 2;
                continue;
            }
            Terminated = true;
            return I + 1;
        }
        ++I;
    }
    return I;
}

double ToNearestEven(double X) {
    // nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5
    // gives 4.
    return std::nearbyint(X);
}

Variant Compared(bool Value) {
    // A comparison gives the number 1 or 0 and not a boolean, so its text can be read back as a
    // number, which is how IF takes its condition.
    return Variant(static_cast<unsigned char>(Value ? 1 : 0));
}

[[noreturn]] void RaiseNesting() {
    throw EParserError("Expression nested too deeply");
}

// The characters a value adds to a sum that joins texts.
size_t TextSize(const Variant& V) {
    if (V.GetVType() == varString) return V.GetVStringRaw().size();
    if (V.GetVType() == varOleStr) return V.GetVOleStrRaw().size();
    return 0;
}

} // namespace

// Stops on the delimiter without taking it, so the callers can tell a call by the '(' and an index
// by the '[' found there. Between double quotes delimiters are ordinary characters: Orders."Unit
// Price" is one token, quotes included.
AnsiString TfrParser::ReadToken(const AnsiString& Text, Integer& Position) const {
    Integer Len = Integer(Text.size());
    while (Position <= Len && static_cast<unsigned char>(Text[size_t(Position - 1)]) <= 32)
        ++Position;
    Integer Start = Position;
    int Quotes = 0;
    while (Position <= Len) {
        char C = Text[size_t(Position - 1)];
        if (C == '"')
            ++Quotes;
        else if (Quotes % 2 == 0 && IsTokenDelimiter(C))
            break;
        ++Position;
    }
    return Sub(Text, Start, Position - Start);
}

// The apostrophes, doubled ones too, stay in the result, because CalcPostfix has to recognise the
// literal in the postfix text and decodes it there.
AnsiString TfrParser::ReadQuotedLiteral(const AnsiString& Text, Integer& Position) const {
    bool Terminated;
    Integer End = LiteralEnd(Text, Position, Terminated);
    AnsiString Result = Sub(Text, Position, End - Position);
    Position = End;
    return Result;
}

// Position must be on the '(' and ends up just past its matching ')'. The arguments come back as
// unevaluated text: IF(A, COPY(B,1,2), 'x,y') gives three, since commas in nested parentheses or
// in a literal do not separate. Missing arguments stay empty, those after the third are dropped,
// and a missing ')' raises EParserError.
void TfrParser::ReadArguments(const AnsiString& Text, Integer& Position, AnsiString& P1, AnsiString& P2,
                              AnsiString& P3) const {
    P1.clear();
    P2.clear();
    P3.clear();
    AnsiString* Args[3] = {&P1, &P2, &P3};
    int Arg = 0;
    int Depth = 1;
    bool Quoted = false;
    Integer Len = Integer(Text.size());
    Integer I = Position + 1;
    Integer ArgStart = I;
    auto Keep = [&](Integer End) {
        if (Arg < 3) *Args[Arg] = Sub(Text, ArgStart, End - ArgStart);
        ++Arg;
    };
    for (; I <= Len; ++I) {
        char C = Text[size_t(I - 1)];
        if (C == '\'') {
            // A doubled apostrophe flips the flag twice, so it needs no case of its own.
            Quoted = !Quoted;
            continue;
        }
        if (Quoted) continue;
        if (C == '(') {
            ++Depth;
        } else if (C == ')') {
            if (--Depth == 0) {
                Keep(I);
                Position = I + 1;
                return;
            }
        } else if (C == ',' && Depth == 1) {
            Keep(I);
            ArgStart = I + 1;
        }
    }
    throw EParserError("");
}

// Start must be on the '['; End receives the position of the matching ']', or one past the text
// when there is none, and the result is what lies between. Brackets within quotes are not counted,
// and a quote of one kind inside the other is plain text.
AnsiString ExtractBracketedExpression(const AnsiString& Text, Integer& Start, Integer& End) {
    Integer Len = Integer(Text.size());
    int Count = 0;
    bool InDouble = false, InSingle = false;
    Integer I = Start;
    for (; I <= Len; ++I) {
        char C = Text[size_t(I - 1)];
        if (C == '"' && !InSingle)
            InDouble = !InDouble;
        else if (C == '\'' && !InDouble)
            InSingle = !InSingle;
        else if (!InDouble && !InSingle) {
            if (C == '[')
                ++Count;
            else if (C == ']' && --Count == 0)
                break;
        }
    }
    End = I;
    return Sub(Text, Start + 1, End - Start - 1);
}

// Operands go straight to the output, each plain one followed by a blank, while operators wait on
// Stack until a weaker or equal one, a ')' or the end moves them out: 2+3*4 becomes "2 3 4 *+".
AnsiString TfrParser::ConvertToPostfix(const AnsiString& Text) {
    AnsiString Out;
    AnsiString Stack; // first character is the top
    bool LastWasOperand = false;
    Integer Len = Integer(Text.size());
    Integer I = 1;

    // A prefix operator (a sign, NOT, INT, FRAC, ROUND, STR where an operand
    // is due) has no left operand, so it reduces nothing before it: popping
    // there would leave the pending binary operator without its right
    // operand, and 2 * -3 could not be evaluated.
    auto PushOperator = [&](char Op) {
        int C = ClassOf(Op);
        bool Prefix = !LastWasOperand && IsPrefixOperator(Op);
        // Moving out operators of equal class too makes them group from the left: 8-3-2 becomes "8
        // 3 -2 -", which is 3 and not 7.
        if (!Prefix && !Stack.empty() && C >= ClassOf(Stack[0])) {
            while (!Stack.empty() && C >= ClassOf(Stack[0])) {
                Out += Stack[0];
                Stack.erase(0, 1);
            }
        }
        Stack.insert(Stack.begin(), Op);
        LastWasOperand = false;
    };

    while (I <= Len) {
        char C = Text[size_t(I - 1)];
        char Next = At(Text, I + 1);
        if (C == '\r' || C == ' ') {
            ++I;
            continue;
        }
        if (C == ';') break;
        if (C == '(') {
            Stack.insert(Stack.begin(), '(');
            LastWasOperand = false;
            ++I;
            continue;
        }
        if (C == ')') {
            // Moves out the operators above the nearest '(' and drops it; a ')' without one is
            // skipped. LastWasOperand keeps its value from inside the parentheses, so the '-' in
            // (1)-2 is binary.
            size_t Open = Stack.find('(');
            if (Open != AnsiString::npos) {
                Out += Stack.substr(0, Open);
                Stack.erase(0, Open + 1);
            }
            ++I;
            continue;
        }
        char Op = 0;
        Integer Width = 1;
        // The two-character comparisons are tried first, or '<=' would be taken as '<' followed by
        // '='.
        if (C == '<' && Next == '>')
            Op = pfNE, Width = 2;
        else if (C == '>' && Next == '=')
            Op = pfGE, Width = 2;
        else if (C == '<' && Next == '=')
            Op = pfLE, Width = 2;
        else if (C == '<' || C == '=' || C == '>' || C == '*' || C == '/')
            Op = C;
        else if (C == '-')
            Op = LastWasOperand ? '-' : pfNeg;
        else if (C == '+')
            Op = LastWasOperand ? '+' : pfPlus;
        if (Op) {
            PushOperator(Op);
            I += Width;
            continue;
        }

        // An operand.
        Integer OperandStart = I;
        AnsiString Prefix;
        // The '%' and the character after it are put in front of the operand; the character that
        // follows them chooses the reader.
        if (C == '%') {
            Prefix = Sub(Text, I, 2);
            I += 2;
        }
        AnsiString Operand;
        char First = At(Text, I);
        if (First == '\'') {
            Operand = ReadQuotedLiteral(Text, I);
        } else if (First == '[') {
            Integer End;
            Integer Start = I;
            ExtractBracketedExpression(Text, Start, End);
            Operand = Sub(Text, Start, End - Start + 1);
            I = End + 1;
        } else {
            Integer Before = I;
            Operand = ReadToken(Text, I);
            // A '[' directly after a name is its index. Both stay together, unevaluated, until
            // CalcPostfix turns them into a GETARRAY call.
            if (At(Text, I) == '[') {
                Integer End;
                Integer Start = I;
                ExtractBracketedExpression(Text, Start, End);
                Operand += Sub(Text, Start, End - Start + 1);
                I = End + 1;
            }
            // Never stand still on a character the readers refuse.
            if (I == Before && Operand.empty() && At(Text, I) != '(') ++I;
        }
        if (I > Len + 1) I = Len + 1;
        Operand = Prefix + Operand;
        if (!Operand.empty() && StartsNumber(Operand[0])) {
            Out += Operand + " ";
            LastWasOperand = true;
            continue;
        }
        // Tested before the call below, so INT(2.7) is no function call but the operator applied
        // to a parenthesised operand: the output is "2.7 " and then pfInt.
        if (char KeyOp = KeywordOperator(Operand)) {
            PushOperator(KeyOp);
            continue;
        }
        if (At(Text, I) == '(') {
            AnsiString P1, P2, P3;
            // Only the end position matters here: the call is copied as written, arguments still
            // infix, because EvaluateCall hands them to CalcExpression.
            ReadArguments(Text, I, P1, P2, P3);
            Out += Sub(Text, OperandStart, I - OperandStart);
        } else {
            Out += Operand + " ";
        }
        LastWasOperand = true;
    }
    // The top comes first in Stack, so appending it whole moves out the remaining operators in the
    // right order.
    Out += Stack;
    return Out;
}

Variant TfrParser::CalcExpression(const AnsiString& Text) {
    return CalcPostfix(ConvertToPostfix(Text));
}

// Name must be in upper case; P1 to P3 are argument texts, evaluated here only for the built-in
// functions. Returns false when the name is not built in and no handler is assigned.
bool TfrParser::EvaluateCall(const AnsiString& Name, const AnsiString& P1, const AnsiString& P2,
                             const AnsiString& P3, Variant& Value) {
    if (Name == "COPY") {
        AnsiString S = VarToStr(CalcExpression(P1));
        // Start and count pass through text, so a value with a fraction, such as 5 / 2, raises a
        // conversion error and is not rounded.
        Integer From = StrToInt(VarToStr(CalcExpression(P2)));
        Integer Count = StrToInt(VarToStr(CalcExpression(P3)));
        Value = Sub(S, From, Count);
    } else if (Name == "IF") {
        double Condition = StrToFloat(VarToStr(CalcExpression(P1)));
        // Only the chosen branch is evaluated, so the other may hold an expression that would
        // fail. The condition is cut to a whole number first: 0.5 counts as false.
        Value = std::trunc(Condition) != 0 ? CalcExpression(P2) : CalcExpression(P3);
    } else if (Name == "STRTODATE") {
        Value = Variant::MakeDate(StrToDate(VarToStr(CalcExpression(P1))));
    } else if (Name == "STRTOTIME") {
        Value = Variant::MakeDate(StrToTime(VarToStr(CalcExpression(P1))));
    } else if (OnFunction) {
        Value = Null();
        // The handler receives the argument texts, not their values; the result stays Null when it
        // sets none.
        OnFunction(Name, Variant(P1), Variant(P2), Variant(P3), Value);
    } else {
        return false;
    }
    return true;
}

Variant TfrParser::CalcPostfix(const AnsiString& Postfix) {
    // Arguments, indexes and IF branches come back here through CalcExpression. The check stands
    // before the increment, so a refused call leaves the count unchanged, and the guard takes the
    // level back on an exception too.
    if (FNesting >= MaxNesting) RaiseNesting();
    ++FNesting;
    ScopeGuard Leave([this] { --FNesting; });

    Variant Stack[StackSize];
    // An empty expression pushes nothing and returns this 0.
    Stack[0] = 0;
    int Top = 0; // entries in use
    auto Need = [&](int Count) {
        if (Top < Count) throw EParserError("Operator without operand in expression");
    };
    // The entry a new operand goes to; handlers that are not assigned leave
    // it as it was.
    auto Push = [&]() -> Variant& {
        if (Top >= StackSize) throw EParserError("Expression too complex: more than 32 values pending");
        return Stack[Top++];
    };

    Integer Len = Integer(Postfix.size());
    Integer I = 1;
    while (I <= Len) {
        char C = Postfix[size_t(I - 1)];
        switch (C) {
        case ' ':
        // A prefix plus leaves its operand as it is, so it is skipped like a blank.
        case pfPlus:
            ++I;
            continue;
        case pfGE:
        case pfLE:
        case pfNE:
        case '<':
        case '>':
        case '=':
        case pfOr:
        case pfAnd:
        case pfMod:
        case '*':
        case '/':
        case '+':
        case '-': {
            Need(2);
            // The result overwrites the left operand in place, and the --Top after the switch
            // drops the right one.
            Variant& L = Stack[Top - 2];
            const Variant& R = Stack[Top - 1];
            switch (C) {
            case pfGE:
                L = Compared(L >= R);
                break;
            case pfLE:
                L = Compared(L <= R);
                break;
            case pfNE:
                L = Compared(L != R);
                break;
            case '<':
                L = Compared(L < R);
                break;
            case '>':
                L = Compared(L > R);
                break;
            case '=':
                L = Compared(L == R);
                break;
            case pfOr:
                L = VarOr(L, R);
                break;
            case pfAnd:
                L = VarAnd(L, R);
                break;
            case pfMod:
                L = VarMod(L, R);
                break;
            case '*':
                L = L * R;
                break;
            case '+':
                // Refused before the memory is taken: a script that keeps
                // doubling a text would otherwise exhaust it.
                if (TextSize(L) + TextSize(R) > MaxTextSize)
                    throw EParserError("Text too long: a value may hold at most " +
                                       IntToStr(Integer(MaxTextSize)) + " characters");
                L = L + R;
                break;
            case '-':
                L = L - R;
                break;
            case '/':
                // Division by zero gives 0 and raises no error.
                if (R == Variant(0))
                    L = 0;
                else
                    L = L / R;
                break;
            }
            --Top;
            ++I;
            continue;
        }
        case pfInt:
        case pfFrac:
        case pfRound:
        case pfNeg:
        case pfStr:
        case pfNot: {
            Need(1);
            Variant& V = Stack[Top - 1];
            switch (C) {
            case pfInt: {
                // A value within 1e-10 of a whole number counts as that number, so the
                // 2.9999999999999996 that 0.3 / 0.1 yields becomes 3. Others are cut toward zero:
                // 2.7 gives 2 and -2.7 gives -2.
                double X = V.AsDouble();
                double R = ToNearestEven(X);
                V = std::fabs(R - X) < 1e-10 ? R : std::trunc(X);
                break;
            }
            case pfFrac: {
                double X = V.AsDouble();
                double R = ToNearestEven(X);
                // The same tolerance as in INT keeps the two in step: a value just below 3 has the
                // fraction 0, not nearly 1. The sign stays, so -2.75 gives -0.75.
                if (std::fabs(R - X) < 1e-10) X = R;
                V = X - std::trunc(X);
                break;
            }
            case pfRound:
                V = ToNearestEven(V.AsDouble());
                break;
            case pfNeg:
                V = VarNeg(V);
                break;
            case pfStr:
                V = VarIsNull(V) ? AnsiString() : VarToStr(V);
                break;
            case pfNot:
                // A logical test and no bit operation: NOT 0 gives 1, NOT 5 gives 0.
                V = Compared(V == Variant(0));
                break;
            }
            ++I;
            continue;
        }
        default:
            break;
        }

        // The handler gets the text between the brackets as written, whereas a plain name further
        // down is passed in upper case.
        if (C == '[') {
            Integer Start = I, End;
            AnsiString Inner = ExtractBracketedExpression(Postfix, Start, End);
            Variant& V = Push();
            if (OnGetValue) {
                V = Null();
                OnGetValue(Inner, V);
            }
            I = End + 1;
            continue;
        }
        if (C == '\'') {
            bool Terminated;
            Integer End = LiteralEnd(Postfix, I, Terminated);
            // End lies just past the literal, so both apostrophes come off, or only the opening
            // one when it was never closed. For 'it''s' at 1, End is 8 and 8 - 1 - 2 leaves the
            // five characters it''s, which the loop reduces to it's.
            AnsiString Inner = Sub(Postfix, I + 1, End - I - (Terminated ? 2 : 1));
            AnsiString Value;
            Value.reserve(Inner.size());
            for (size_t K = 0; K < Inner.size(); ++K) {
                Value += Inner[K];
                if (Inner[K] == '\'' && K + 1 < Inner.size() && Inner[K + 1] == '\'') ++K;
            }
            Push() = Value;
            I = End;
            continue;
        }

        Integer Before = I;
        AnsiString Token = ReadToken(Postfix, I);
        char After = At(Postfix, I);
        if (!Token.empty() && StartsNumber(Token[0])) {
            // Either sign is accepted in an expression and replaced by the one StrToFloat expects,
            // so a number reads the same under any regional setting.
            for (char& K : Token)
                if (K == ',' || K == '.') K = DecimalSeparator;
            Push() = static_cast<double>(StrToFloat(Token));
        } else if (SameText(Token, "TRUE")) {
            Push() = true;
        } else if (SameText(Token, "FALSE")) {
            Push() = false;
        } else if (After == '[') {
            Integer Start = I, End;
            AnsiString Index = ExtractBracketedExpression(Postfix, Start, End);
            I = End + 1;
            // An indexed name is evaluated as a call: Items[2] becomes GETARRAY(Items, 2), which
            // is not built in and so reaches OnFunction with both arguments as text.
            Variant Value = CalcExpression("GETARRAY(" + Token + ", " + Index + ")");
            Push() = Value;
        } else if (After == '(') {
            AnsiString P1, P2, P3;
            ReadArguments(Postfix, I, P1, P2, P3);
            Variant Value;
            bool Evaluated = EvaluateCall(UpperCase(Token), P1, P2, P3, Value);
            Variant& V = Push();
            if (Evaluated) V = std::move(Value);
        } else if (!Token.empty()) {
            Variant& V = Push();
            if (OnGetValue) {
                V = Null();
                OnGetValue(UpperCase(Token), V);
            }
        } else if (I == Before) {
            ++I; // a character no reader takes
        }
    }
    // The result is the bottom entry; values left above it are ignored, so "2 3" gives 2.
    return Stack[0];
}
