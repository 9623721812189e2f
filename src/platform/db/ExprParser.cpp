/*
 * Turns the text of a filter condition into one block of bytes that an evaluator can walk. The
 * constructors hand a field lookup to Build, which runs a single TFilterParser over the text. The
 * lexer keeps one current token, and the grammar methods call one another from OR down to single
 * operands, building a tree of TExprNode while they check types and convert constants to the type
 * of the operand they meet. TWriter then flattens the finished tree into a node area and a literal
 * pool that refer to each other by 16-bit offsets. Errors leave as EExprParserError, carrying the
 * 1-based position in the text where one is known.
 */
#include "platform/db/ExprParser.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Mask.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/StrUtils.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

const char* const SExprTermination = "Filter expression incorrectly terminated";
const char* const SExprNameError = "Unterminated field name";
const char* const SExprStringError = "Unterminated string constant";
const char* const SExprInvalidChar = "Invalid filter expression character: '%s'";
// The messages with "but %s found" carry no quotes around %s, because Describe adds them itself
// and SExprNothing has to appear unquoted.
const char* const SExprNoLParen = "'(' expected but %s found";
const char* const SExprNoRParen = "')' expected but %s found";
const char* const SExprNoRParenOrComma = "')' or ',' expected but %s found";
const char* const SExprExpected = "Expression expected but %s found";
const char* const SExprNothing = "nothing";
const char* const SExprBadField = "Field '%s' cannot be used in a filter expression";
const char* const SExprBadNullTest = "NULL only allowed with '=' and '<>'";
const char* const SExprRangeError = "Constant out of range";
const char* const SExprNotBoolean = "Field '%s' is not of type Boolean";
const char* const SExprTypeMis = "Type mismatch in expression";
const char* const SExprNoArith = "Arithmetic in filter expressions not supported";
const char* const SExprNoFunc = "Functions in filter expressions not supported";
const char* const SExprEmptyInList = "IN predicate list may not be empty";
const char* const SExprBadConst = "Constant '%s' is not a valid %s value";
const char* const SExprBadFunc = "Invalid function name %s";
const char* const SExprBadArgs = "Invalid or missing parameter for function %s";
const char* const SExprNoNull = "NULL expected but %s found";
const char* const SExprBadMask = "Invalid mask '%s'";
const char* const SExprTooDeep = "Filter expression nested too deeply";
const char* const SExprTooLarge = "Filter expression too large";

// The identity map: a field is treated as the type it reports. ParseField looks field types up
// here, so a caller can change an entry to have one type handled as another, and an entry with
// ordinal 0 bars that type from filters.
TFieldMap DefaultFieldMap() {
    TFieldMap Map{};
    for (int I = 0; I < FieldTypeCount; ++I)
        Map[I] = static_cast<TFieldType>(I);
    return Map;
}

namespace {

// Deepest tree the parser builds, and deepest nesting of brackets and prefix
// operators it reads: whoever walks the tree recursively (the evaluator)
// must not run out of stack on a hostile text.
constexpr Integer MaxExprDepth = 400;
// Kept apart from the tree depth because the two grow independently: brackets nest the parser's
// calls without adding nodes, while a long AND chain is read in a loop and deepens the tree
// without nesting.
constexpr Integer MaxNesting = 200;
// Elements per IN node; longer lists are split (evaluators hold 51).
constexpr std::size_t MaxInElements = 50;

// ---------------------------------------------------------------- tokens

enum TTokenKind { tkEnd, tkName, tkField, tkString, tkNumber, tkSymbol };

// Text holds the cooked content and Pos/Len the raw extent in the source. They differ for strings
// and bracketed names, where Len includes the delimiters and Text does not.
struct TToken {
    TTokenKind Kind = tkEnd;
    AnsiString Text;              // name, bracketed name, string content, number or symbol
    Integer Pos = 0;              // 1-based
    Integer Len = 0;              // characters in the source
    std::vector<Integer> CharPos; // tkString: source position of each character of Text
};

// Bytes from 128 up count as letters, so names in a non-ASCII code page or UTF-8 need no brackets.
// A name with a space or punctuation does.
bool IsNameStart(unsigned char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C >= 128;
}
bool IsDigit(unsigned char C) {
    return C >= '0' && C <= '9';
}
bool IsNameChar(unsigned char C) {
    return IsNameStart(C) || IsDigit(C);
}

// Memo, blob and byte types count as text too, so a constant compared with such a field is written
// as a string and the text options apply to it.
bool IsTextType(TFieldType T) {
    switch (T) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
    case ftOraClob:
    case ftBytes:
    case ftVarBytes:
        return true;
    default:
        return false;
    }
}

bool IsIntegerType(TFieldType T) {
    return T == ftSmallint || T == ftWord || T == ftInteger || T == ftAutoInc || T == ftLargeint;
}
bool IsFloatType(TFieldType T) {
    return T == ftFloat || T == ftCurrency;
}
bool IsBcdType(TFieldType T) {
    return T == ftBCD || T == ftFMTBcd;
}
bool IsNumericType(TFieldType T) {
    return IsIntegerType(T) || IsFloatType(T) || IsBcdType(T);
}
bool IsDateType(TFieldType T) {
    return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp;
}

// ---------------------------------------------------------------- tree

enum TNodeKind { nkField, nkConst, nkNull, nkUnary, nkBinary, nkFunc, nkList };
// How the literal was spelled, which stays fixed. ConstType is what it is written as and can
// change each time SetConst runs.
enum TConstKind { ckString, ckNumber, ckBoolean };

struct TExprNode;
using PExprNode = std::unique_ptr<TExprNode>;

// One node type serves the whole tree, and Kind tells which of the field groups below count. A
// node owns its children through Args, and Depth is 1 for a leaf and one more than the deepest
// child otherwise.
struct TExprNode {
    TNodeKind Kind = nkConst;
    TCANOperator Op = coNOTDEFINED;
    Integer Pos = 0;
    Integer Depth = 1;
    std::vector<PExprNode> Args;
    TFieldType DataType = ftUnknown; // type of the node's value
    // nkField
    TExprFieldInfo Field;
    // nkConst: the literal as read, and what is written
    TConstKind ConstKind = ckString;
    // Kept even after conversion, since a later SetConst reads the literal again from here: 1.50
    // meeting a text field becomes the string "1.50", not a reformatted number.
    AnsiString Text; // string content, or the number as written (with its sign once folded)
    std::vector<Integer> CharPos;
    bool IsInt = false;
    Int64 IntValue = 0;
    double FloatValue = 0;
    bool BoolValue = false;
    TFieldType ConstType = ftUnknown;
    // The constant exactly as it goes into the literal pool. Whoever changes Text or a value has
    // to rebuild this through one of the Set methods.
    std::string Bytes;
    // nkBinary written as a compare node
    bool Compare = false;
    Word CaseInsensitive = 0;
    Word PartialLength = 0;
    // nkFunc
    AnsiString FuncName;
};

// Copies a subtree that has to appear twice in the output, since a node has a single owner.
// Members are copied one by one, so a member added to TExprNode must be added here as well.
PExprNode Clone(const TExprNode& N) {
    auto C = std::make_unique<TExprNode>();
    C->Kind = N.Kind;
    C->Op = N.Op;
    C->Pos = N.Pos;
    C->Depth = N.Depth;
    for (const PExprNode& A : N.Args)
        C->Args.push_back(Clone(*A));
    C->DataType = N.DataType;
    C->Field = N.Field;
    C->ConstKind = N.ConstKind;
    C->Text = N.Text;
    C->CharPos = N.CharPos;
    C->IsInt = N.IsInt;
    C->IntValue = N.IntValue;
    C->FloatValue = N.FloatValue;
    C->BoolValue = N.BoolValue;
    C->ConstType = N.ConstType;
    C->Bytes = N.Bytes;
    C->Compare = N.Compare;
    C->CaseInsensitive = N.CaseInsensitive;
    C->PartialLength = N.PartialLength;
    C->FuncName = N.FuncName;
    return C;
}

// Writes the low byte first whatever the machine's own order: the 16-bit value 0x1234 becomes the
// bytes 34 12. The shift works on the unsigned type, so negative values come out in two's
// complement.
template <class T> void PutLE(std::string& Out, T Value) {
    using U = std::make_unsigned_t<T>;
    U V = static_cast<U>(Value);
    for (std::size_t I = 0; I < sizeof(T); ++I)
        Out += static_cast<char>((V >> (8 * I)) & 0xFF);
}

// Goes through the bit pattern so that the eight bytes follow the same low-byte-first order as the
// integers.
void PutDouble(std::string& Out, double Value) {
    std::uint64_t Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    PutLE(Out, Bits);
}

// ISO "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.zzz]]" (or "T" between) and
// "hh:nn[:ss[.zzz]]". Answers false on anything else.
bool ReadDigits(const AnsiString& S, std::size_t& I, int Count, int& Value) {
    Value = 0;
    for (int K = 0; K < Count; ++K, ++I) {
        if (I >= S.size() || !IsDigit(static_cast<unsigned char>(S[I]))) return false;
        Value = Value * 10 + (S[I] - '0');
    }
    return true;
}

bool ReadIsoTime(const AnsiString& S, std::size_t& I, int& H, int& N, int& Sec, int& MS) {
    Sec = MS = 0;
    // The length test comes before S[I++], so a text that ends early is refused without reading
    // past its end. Ranges such as hour 25 are not checked here but left to the encoding call.
    if (!ReadDigits(S, I, 2, H) || I >= S.size() || S[I++] != ':' || !ReadDigits(S, I, 2, N)) return false;
    if (I < S.size() && S[I] == ':') {
        ++I;
        if (!ReadDigits(S, I, 2, Sec)) return false;
        if (I < S.size() && S[I] == '.') {
            ++I;
            // A fraction needs three digits, so ".250" is read as 250 milliseconds while ".5" is
            // no ISO time and goes on to the regional reading in SetDate.
            if (!ReadDigits(S, I, 3, MS)) return false;
        }
    }
    return true;
}

// Kind: ftDate (a date alone), ftTime (a time alone), ftDateTime (a date
// with or without a time).
bool TryIsoDateTime(const AnsiString& S, TFieldType Kind, TDateTime& Value) {
    std::size_t I = 0;
    int Y = 0, M = 0, D = 0, H = 0, N = 0, Sec = 0, MS = 0;
    auto W = [](int V) { return static_cast<Word>(V); };
    // A time must use up the whole text, so trailing characters make it fail rather than be
    // dropped.
    if (Kind == ftTime)
        return ReadIsoTime(S, I, H, N, Sec, MS) && I == S.size() &&
               TryEncodeTime(W(H), W(N), W(Sec), W(MS), Value);
    if (!ReadDigits(S, I, 4, Y) || I >= S.size() || S[I++] != '-' || !ReadDigits(S, I, 2, M) ||
        I >= S.size() || S[I++] != '-' || !ReadDigits(S, I, 2, D))
        return false;
    // With nothing after the date the time parts keep their zeros, so "2024-03-15" read as
    // ftDateTime means midnight. For ftDate any further character is a refusal.
    if (I < S.size()) {
        if (Kind == ftDate || (S[I] != ' ' && S[I] != 'T')) return false;
        ++I;
        if (!ReadIsoTime(S, I, H, N, Sec, MS) || I != S.size()) return false;
    }
    return TryEncodeDateTime(W(Y), W(M), W(D), W(H), W(N), W(Sec), W(MS), Value);
}

// ---------------------------------------------------------------- parser

class TFilterParser {
public:
    // Resolver, Text and FieldMap are held by reference and must outlive the parser; the prefix is
    // copied. An instance is good for one Parse, since the read position only moves forward.
    TFilterParser(const TExprFieldResolver& Resolver, const AnsiString& Text, TFilterOptions Options,
                  TParserOptions ParserOptions, const TFieldMap& FieldMap, const AnsiString& Prefix)
        : FResolver(Resolver), FText(Text), FOptions(Options), FParserOptions(ParserOptions),
          FFieldMap(FieldMap), FPrefix(Prefix) {}

    // The first NextToken loads the token that the grammar methods expect to find in FToken. On
    // return from any of them FToken is the first token they did not use.
    TExprData Parse() {
        NextToken();
        PExprNode Root = ParseOr();
        // A predicate takes one comparison, so "A = 1 = 2" leaves the second "=" unread and is
        // refused here at position 7.
        if (FToken.Kind != tkEnd) Error(FToken.Pos, SExprTermination, {});
        // The grammar also returns plain values, so a filter that is just "A + 1" gets through the
        // parser and has to be stopped here.
        CheckCondition(*Root);
        return Write(*Root);
    }

private:
    const TExprFieldResolver& FResolver;
    const AnsiString& FText;
    TFilterOptions FOptions;
    TParserOptions FParserOptions;
    const TFieldMap& FFieldMap;
    AnsiString FPrefix;
    std::size_t FSrc = 0; // next character to read (0-based)
    TToken FToken;
    Integer FNesting = 0;

    // Throws without undoing anything such as the nesting count, which is fine because the parser
    // is dropped with the failed parse. Pos 0 means that no single place is to blame and leaves
    // out the "at position" part.
    [[noreturn]] void Error(Integer Pos, const char* Msg, TVarRecs Args) {
        AnsiString Text = FPrefix + Format(Msg, Args);
        if (Pos > 0) Text += Format(" at position %d", {Pos});
        EExprParserError E(Text);
        E.Position = Pos;
        throw E;
    }

    // Quotes the source text rather than T.Text, so a bracketed field is shown with its brackets
    // and a string with its own quotes.
    AnsiString Describe(const TToken& T) {
        if (T.Kind == tkEnd) return SExprNothing;
        return "'" + FText.substr(static_cast<std::size_t>(T.Pos - 1), static_cast<std::size_t>(T.Len)) + "'";
    }

    // ------------------------------------------------------------ lexer

    void NextToken() {
        // Control characters count as blanks except the zero character, which is left to fall
        // through to the invalid-character error. Names and strings end with a zero in the output,
        // so one inside the text would cut them short.
        const std::size_t N = FText.size();
        while (FSrc < N && static_cast<unsigned char>(FText[FSrc]) <= ' ' && FText[FSrc] != '\0')
            ++FSrc;
        TToken T;
        T.Pos = static_cast<Integer>(FSrc + 1);
        if (FSrc >= N) {
            T.Kind = tkEnd;
            FToken = std::move(T);
            return;
        }
        const std::size_t Start = FSrc;
        unsigned char C = static_cast<unsigned char>(FText[FSrc]);
        if (C == '[') {
            // A bracketed name runs to the first "]" with no escape, so a field whose name
            // contains "]" cannot be written this way.
            std::size_t Close = FText.find(']', FSrc + 1);
            if (Close == AnsiString::npos) Error(T.Pos, SExprNameError, {});
            T.Kind = tkField;
            T.Text = FText.substr(FSrc + 1, Close - FSrc - 1);
            if (T.Text.find('\0') != AnsiString::npos) Error(T.Pos, SExprNameError, {});
            FSrc = Close + 1;
        } else if (C == '\'') {
            T.Kind = tkString;
            ++FSrc;
            for (;;) {
                if (FSrc >= N) Error(T.Pos, SExprStringError, {});
                char Ch = FText[FSrc];
                if (Ch == '\0') Error(static_cast<Integer>(FSrc + 1), SExprInvalidChar, {AnsiString("#0")});
                if (Ch == '\'') {
                    // Two quotes in a row stand for one. For 'It''s' at the start of the text the
                    // content is It's and CharPos is 2, 3, 4, 6: the pair is recorded at its first
                    // quote.
                    if (FSrc + 1 < N && FText[FSrc + 1] == '\'') {
                        T.CharPos.push_back(static_cast<Integer>(FSrc + 1));
                        T.Text += '\'';
                        FSrc += 2;
                        continue;
                    }
                    ++FSrc;
                    break;
                }
                T.CharPos.push_back(static_cast<Integer>(FSrc + 1));
                T.Text += Ch;
                ++FSrc;
            }
        } else if (IsDigit(C) ||
                   (C == '.' && FSrc + 1 < N && IsDigit(static_cast<unsigned char>(FText[FSrc + 1])))) {
            // A sign is never part of the number, which keeps "A-1" a subtraction; ParseUnary
            // folds a leading sign into the constant. Both "12." and ".5" are accepted.
            T.Kind = tkNumber;
            while (FSrc < N && IsDigit(static_cast<unsigned char>(FText[FSrc])))
                ++FSrc;
            if (FSrc < N && FText[FSrc] == '.') {
                ++FSrc;
                while (FSrc < N && IsDigit(static_cast<unsigned char>(FText[FSrc])))
                    ++FSrc;
            }
            if (FSrc < N && (FText[FSrc] == 'e' || FText[FSrc] == 'E')) {
                std::size_t E = FSrc + 1;
                if (E < N && (FText[E] == '+' || FText[E] == '-')) ++E;
                // The "e" belongs to the number only if a digit follows, with or without a sign.
                // Otherwise FSrc stays before it, so "5e" is the number 5 followed by the name e.
                if (E < N && IsDigit(static_cast<unsigned char>(FText[E]))) {
                    FSrc = E;
                    while (FSrc < N && IsDigit(static_cast<unsigned char>(FText[FSrc])))
                        ++FSrc;
                }
            }
            T.Text = FText.substr(Start, FSrc - Start);
        } else if (IsNameStart(C)) {
            T.Kind = tkName;
            while (FSrc < N && IsNameChar(static_cast<unsigned char>(FText[FSrc])))
                ++FSrc;
            T.Text = FText.substr(Start, FSrc - Start);
        } else {
            T.Kind = tkSymbol;
            ++FSrc;
            // Two-character operators are joined here with no blank allowed between them: "< ="
            // gives two symbols, and the second is then refused where an operand is expected.
            switch (C) {
            case '<':
                if (FSrc < N && (FText[FSrc] == '>' || FText[FSrc] == '=')) ++FSrc;
                break;
            case '>':
                if (FSrc < N && FText[FSrc] == '=') ++FSrc;
                break;
            case '=':
            case '(':
            case ')':
            case ',':
            case '+':
            case '-':
            case '*':
            case '/':
                break;
            default: {
                // A printable character is shown as itself and anything else by its code, such as
                // #9, so the message stays readable.
                AnsiString Shown = C > ' ' && C < 127 ? AnsiString(1, static_cast<char>(C))
                                                      : Format("#%d", {static_cast<Integer>(C)});
                Error(T.Pos, SExprInvalidChar, {Shown});
            }
            }
            T.Text = FText.substr(Start, FSrc - Start);
        }
        T.Len = static_cast<Integer>(FSrc - Start);
        FToken = std::move(T);
    }

    bool IsSymbol(const char* S) const { return FToken.Kind == tkSymbol && FToken.Text == S; }
    // Keywords match without regard to case and only as bare names, so a field called And can
    // still be used as [And].
    bool IsKeyword(const char* K) const { return FToken.Kind == tkName && SameText(FToken.Text, K); }
    static bool IsReserved(const AnsiString& S) {
        for (const char* K : {"AND", "OR", "NOT", "IS", "NULL", "LIKE", "IN", "TRUE", "FALSE"})
            if (SameText(S, K)) return true;
        return false;
    }

    // Peeks whether the next token (after the current one) is "(".
    bool NextIsLParen() const {
        // Works because FSrc already stands behind the current token. The blank rule has to stay
        // the same as in NextToken, or "YEAR (D)" would be taken for a field.
        std::size_t I = FSrc;
        while (I < FText.size() && static_cast<unsigned char>(FText[I]) <= ' ' && FText[I] != '\0')
            ++I;
        return I < FText.size() && FText[I] == '(';
    }

    // Called before a recursive step so that a text of thousands of "(" or NOT fails with a
    // message instead of exhausting the stack. Each Enter is paired with a Leave on the normal
    // path.
    void Enter(Integer Pos) {
        if (++FNesting > MaxNesting) Error(Pos, SExprTooDeep, {});
    }
    void Leave() { --FNesting; }

    // ------------------------------------------------------------ node makers

    PExprNode NewNode(TNodeKind Kind, TCANOperator Op, Integer Pos) {
        auto N = std::make_unique<TExprNode>();
        N->Kind = Kind;
        N->Op = Op;
        N->Pos = Pos;
        return N;
    }

    // The one place where children are attached, which keeps Depth right and the limit enforced. A
    // chain of n simple comparisons joined by AND has depth n + 1, so 399 of them fit and the
    // 400th is refused.
    PExprNode& Add(PExprNode& Parent, PExprNode Child) {
        Parent->Depth = std::max(Parent->Depth, Child->Depth + 1);
        if (Parent->Depth > MaxExprDepth) Error(Parent->Pos, SExprTooDeep, {});
        Parent->Args.push_back(std::move(Child));
        return Parent->Args.back();
    }

    PExprNode Unary(TCANOperator Op, PExprNode Operand, Integer Pos, TFieldType Type) {
        PExprNode N = NewNode(nkUnary, Op, Pos);
        N->DataType = Type;
        Add(N, std::move(Operand));
        return N;
    }

    PExprNode Binary(TCANOperator Op, PExprNode L, PExprNode R, Integer Pos, TFieldType Type) {
        PExprNode N = NewNode(nkBinary, Op, Pos);
        N->DataType = Type;
        Add(N, std::move(L));
        Add(N, std::move(R));
        return N;
    }

    // Text is filled in so that a comparison with a text operand can write the constant as the
    // string "True" or "False".
    PExprNode BoolConst(bool Value, Integer Pos) {
        PExprNode N = NewNode(nkConst, coCONST2, Pos);
        N->ConstKind = ckBoolean;
        N->BoolValue = Value;
        N->Text = Value ? "True" : "False";
        SetConst(*N, ftBoolean);
        return N;
    }

    // NULL is not a value in this grammar but half of a null test, so each place that takes an
    // operand calls this unless it turns the pair into such a test.
    void NoNull(const TExprNode& N) {
        if (N.Kind == nkNull) Error(N.Pos, SExprBadNullTest, {});
    }

    // Checks that a node can stand as a truth value. The order of the tests picks the most telling
    // message: a stray NULL first, then a field of another type by name, then a general mismatch.
    void CheckCondition(const TExprNode& N) {
        if (N.DataType == ftBoolean) return;
        NoNull(N);
        if (N.Kind == nkField) Error(N.Pos, SExprNotBoolean, {N.Field.FieldName});
        Error(N.Pos, SExprTypeMis, {});
    }

    // Arithmetic and functions are recognised even when the option is off, so the user reads that
    // they are not supported instead of getting a syntax error.
    void NeedExtSyntax(Integer Pos, const char* Msg) {
        if (!FParserOptions.Contains(poExtSyntax)) Error(Pos, Msg, {});
    }

    // ------------------------------------------------------------ constants

    [[noreturn]] void BadConst(const TExprNode& N, TFieldType T) {
        // Shows the literal as the user wrote it and the type it was being read as.
        Error(N.Pos, SExprBadConst, {N.Text, AnsiString(FieldTypeNames[T])});
    }

    static bool FitsInt32(Int64 V) {
        return V >= std::numeric_limits<Integer>::min() && V <= std::numeric_limits<Integer>::max();
    }

    // Writes the constant as an integer of type T (ftSmallint, ftWord, ftInteger, ftAutoInc),
    // widening to ftInteger and ftFloat where the value does not fit.
    void SetInt(TExprNode& N, Int64 V, TFieldType T) {
        N.Bytes.clear();
        // The type is chosen by value, so the written type can be wider than the one asked for.
        // Against an ftSmallint field 40000 is written as ftInteger and 3000000000 as ftFloat.
        if ((T == ftSmallint || T == ftWord) && V >= -32768 && V <= 32767) {
            N.ConstType = T;
            PutLE(N.Bytes, static_cast<SmallInt>(V));
        } else if (FitsInt32(V)) {
            N.ConstType = ftInteger;
            PutLE(N.Bytes, static_cast<Integer>(V));
        } else {
            N.ConstType = ftFloat;
            PutDouble(N.Bytes, static_cast<double>(V));
        }
        // The node takes the type really written, since later type checks look at DataType.
        N.DataType = N.ConstType;
    }

    void SetFloat(TExprNode& N, double V, TFieldType T) {
        // Infinity and not-a-number never reach the output; they are reported at the constant.
        if (!std::isfinite(V)) Error(N.Pos, SExprRangeError, {});
        N.Bytes.clear();
        N.ConstType = T;
        PutDouble(N.Bytes, V);
        N.DataType = T;
    }

    // The closing zero is part of Bytes and so of the length in the node: 'abc' is written with
    // length 4. The caller keeps Text in step, because a later conversion starts from Text again.
    void SetString(TExprNode& N, const AnsiString& S) {
        N.ConstType = ftString;
        N.DataType = ftString;
        N.Bytes = S;
        N.Bytes += '\0';
    }

    // Constants in a filter must mean the same on every machine, so the decimal separator does not
    // follow the user's settings. A value that overflows to infinity counts as unreadable.
    static bool ReadFloat(const AnsiString& S, double& V) {
        static const TFormatSettings Dot; // "." whatever the regional settings say
        return TryStrToFloat(Trim(S), V, Dot) && std::isfinite(V);
    }

    // Writes the constant as type T (the type of the operand it meets),
    // reading its literal as that type. T = ftUnknown: as the literal is.
    void SetConst(TExprNode& N, TFieldType T) {
        // Text comes first because any literal can serve as text, in the spelling it was given.
        if (IsTextType(T)) return SetString(N, N.Text);
        switch (N.ConstKind) {
        case ckString:
            if (IsIntegerType(T)) {
                Int64 I;
                double F;
                // A quoted number next to an integer field is read as an integer if it can be,
                // otherwise as a float: '12' gives 12 and '12.5' keeps its fraction instead of
                // being rounded.
                if (TryStrToInt64(Trim(N.Text), I)) return SetInt(N, I, T);
                if (ReadFloat(N.Text, F)) return SetFloat(N, F, ftFloat);
                BadConst(N, T);
            }
            if (IsFloatType(T)) {
                double F;
                if (!ReadFloat(N.Text, F)) BadConst(N, T);
                return SetFloat(N, F, T);
            }
            if (IsBcdType(T)) return SetBcd(N, Trim(N.Text), T);
            if (T == ftBoolean) {
                AnsiString S = Trim(N.Text);
                if (SameText(S, "True")) return SetBool(N, true);
                if (SameText(S, "False")) return SetBool(N, false);
                BadConst(N, T);
            }
            if (IsDateType(T)) return SetDate(N, T);
            return SetString(N, N.Text);
        case ckNumber:
            // A fractional number next to an integer field stays a float, so "Qty > 2.5" is still
            // true for 3 and false for 2.
            if (IsIntegerType(T)) {
                if (N.IsInt) return SetInt(N, N.IntValue, T);
                return SetFloat(N, N.FloatValue, ftFloat);
            }
            if (IsFloatType(T)) return SetFloat(N, N.FloatValue, T);
            if (IsBcdType(T)) return SetBcd(N, N.Text, T);
            // Any number but 0 counts as True beside a Boolean field.
            if (T == ftBoolean) return SetBool(N, N.FloatValue != 0);
            if (N.IsInt) return SetInt(N, N.IntValue, ftInteger);
            return SetFloat(N, N.FloatValue, ftFloat);
        // True and False stay Boolean beside every type but text, which was dealt with at the top.
        case ckBoolean:
            return SetBool(N, N.BoolValue);
        }
    }

    // Booleans are written as a 16-bit 1 or 0.
    void SetBool(TExprNode& N, bool V) {
        N.Bytes.clear();
        N.ConstType = ftBoolean;
        N.DataType = ftBoolean;
        PutLE(N.Bytes, static_cast<SmallInt>(V ? 1 : 0));
    }

    void SetBcd(TExprNode& N, const AnsiString& S, TFieldType T) {
        TBcd Bcd;
        bool Ok = false;
        try {
            // An empty text is refused before conversion. An exception means a number too large
            // for the type and gives the range error, while plain failure means the text is no
            // number at all.
            Ok = !S.empty() && TryStrToBcd(S, Bcd);
        } catch (const EBcdException&) {
            Error(N.Pos, SExprRangeError, {});
        }
        if (!Ok) BadConst(N, T);
        // The record is copied as it lies in memory, so the reader of the data must use the same
        // TBcd layout.
        N.Bytes.assign(reinterpret_cast<const char*>(&Bcd), sizeof Bcd);
        N.ConstType = T;
        N.DataType = T;
    }

    void SetDate(TExprNode& N, TFieldType T) {
        AnsiString S = Trim(N.Text);
        N.Bytes.clear();
        try {
            if (T == ftTimeStamp) {
                TSQLTimeStamp TS;
                TDateTime V;
                // The ISO form is tried before the regional one, here and below, so that
                // "2024-03-15" means the same day under every setting. Other spellings fall
                // through to the regional conversion.
                if (TryIsoDateTime(S, ftDateTime, V))
                    TS = DateTimeToSQLTimeStamp(V);
                else if (!TryStrToSQLTimeStamp(S, TS))
                    BadConst(N, T);
                // Members are written one after another, so padding inside the record cannot reach
                // the output.
                PutLE(N.Bytes, TS.Year);
                PutLE(N.Bytes, TS.Month);
                PutLE(N.Bytes, TS.Day);
                PutLE(N.Bytes, TS.Hour);
                PutLE(N.Bytes, TS.Minute);
                PutLE(N.Bytes, TS.Second);
                PutLE(N.Bytes, TS.Fractions);
            } else {
                TDateTime V;
                bool Ok = TryIsoDateTime(S, T, V);
                if (!Ok && T == ftDate) Ok = TryStrToDate(S, V);
                if (!Ok && T == ftTime) Ok = TryStrToTime(S, V);
                if (!Ok && T == ftDateTime) Ok = TryStrToDateTime(S, V);
                if (!Ok) BadConst(N, T);
                TTimeStamp TS = DateTimeToTimeStamp(V);
                // The three types have different layouts: a date keeps only the Date part, a time
                // only the Time part, and a date with time both, joined into milliseconds and
                // stored as a double.
                if (T == ftDate)
                    PutLE(N.Bytes, TS.Date);
                else if (T == ftTime)
                    PutLE(N.Bytes, TS.Time);
                else
                    PutDouble(N.Bytes, static_cast<double>(TimeStampToMSecs(TS)));
            }
        } catch (const EConvertError&) {
            BadConst(N, T);
        }
        N.ConstType = T;
        N.DataType = T;
    }

    // A constant next to Other takes Other's type.
    void Coerce(PExprNode& A, const PExprNode& Other) {
        // Two constants are left as they were read, since neither has a field's type to impose. An
        // untyped or NULL neighbour changes nothing either.
        if (A->Kind == nkConst && Other->Kind != nkConst && Other->Kind != nkNull &&
            Other->DataType != ftUnknown)
            SetConst(*A, Other->DataType);
    }

    // The upper-cased text of N: a text constant is upper-cased here, the
    // rest is wrapped (the evaluator's upper is the ordinal one, so is this).
    PExprNode UpperOf(PExprNode N) {
        if (N->Kind == nkConst && N->ConstType == ftString) {
            // Done at parse time to spare the evaluator the work on each record. Bytes must be
            // rebuilt after Text changes.
            N->Text = UpperCase(N->Text);
            SetString(*N, N->Text);
            return N;
        }
        // Pos is read first because N is moved from in the same call, and the order in which
        // arguments are evaluated is not fixed.
        Integer Pos = N->Pos;
        return Unary(coUPPER, std::move(N), Pos, ftString);
    }

    // ------------------------------------------------------------ grammar

    PExprNode ParseOr() {
        // OR binds loosest, then AND, NOT, the predicates, sums, products and signs. Each level
        // reads its operands through the next tighter one, so "A OR B AND C" groups as A OR (B AND
        // C).
        PExprNode L = ParseAnd();
        while (IsKeyword("OR")) {
            Integer Pos = FToken.Pos;
            NextToken();
            PExprNode R = ParseAnd();
            // The left side is checked only once an OR is seen. ParsePrimary comes back here for
            // anything in brackets, so "(A + B) * 2" must be able to pass through without being a
            // condition.
            CheckCondition(*L);
            CheckCondition(*R);
            L = Binary(coOR, std::move(L), std::move(R), Pos, ftBoolean);
        }
        return L;
    }

    // Works like ParseOr one level tighter, and likewise lets a plain value through when no AND
    // follows.
    PExprNode ParseAnd() {
        PExprNode L = ParseNot();
        while (IsKeyword("AND")) {
            Integer Pos = FToken.Pos;
            NextToken();
            PExprNode R = ParseNot();
            CheckCondition(*L);
            CheckCondition(*R);
            L = Binary(coAND, std::move(L), std::move(R), Pos, ftBoolean);
        }
        return L;
    }

    // NOT binds looser than comparison, so "NOT A = 1" negates the whole comparison. The method
    // calls itself to accept NOT NOT, which is why it counts nesting.
    PExprNode ParseNot() {
        if (IsKeyword("NOT")) {
            Integer Pos = FToken.Pos;
            Enter(Pos);
            NextToken();
            PExprNode Operand = ParseNot();
            Leave();
            CheckCondition(*Operand);
            return Unary(coNOT, std::move(Operand), Pos, ftBoolean);
        }
        return ParsePredicate();
    }

    // Symbols that compare nothing, such as ")" and ",", give coNOTDEFINED, which tells
    // ParsePredicate to stop and leave the symbol to its caller.
    static TCANOperator CompareOp(const AnsiString& S) {
        if (S == "=") return coEQ;
        if (S == "<>") return coNE;
        if (S == "<") return coLT;
        if (S == "<=") return coLE;
        if (S == ">") return coGT;
        if (S == ">=") return coGE;
        return coNOTDEFINED;
    }

    // Reads one sum and at most one test after it. Without a test the sum itself is returned,
    // which is how Boolean fields, bracketed conditions and plain values get back up.
    PExprNode ParsePredicate() {
        PExprNode L = ParseSum();
        if (FToken.Kind == tkSymbol) {
            TCANOperator Op = CompareOp(FToken.Text);
            if (Op == coNOTDEFINED) return L;
            Integer Pos = FToken.Pos;
            NextToken();
            return MakeCompare(Op, std::move(L), ParseSum(), Pos);
        }
        if (IsKeyword("IS")) {
            Integer Pos = FToken.Pos;
            NextToken();
            bool Not = false;
            if (IsKeyword("NOT")) {
                Not = true;
                NextToken();
            }
            // IS accepts nothing but NULL and NOT NULL, so "A IS TRUE" is refused at TRUE.
            if (!IsKeyword("NULL")) Error(FToken.Pos, SExprNoNull, {Describe(FToken)});
            NextToken();
            NoNull(*L);
            return Unary(Not ? coNOTBLANK : coISBLANK, std::move(L), Pos, ftBoolean);
        }
        // Positions start at 1, so 0 can stand for "no NOT seen".
        Integer NotPos = 0;
        if (IsKeyword("NOT")) {
            NotPos = FToken.Pos;
            NextToken();
            // NOT has been consumed by now, so any other word after it cannot be handed back to
            // the caller and must be refused here.
            if (!IsKeyword("LIKE") && !IsKeyword("IN")) Error(NotPos, SExprTermination, {});
        }
        if (!IsKeyword("LIKE") && !IsKeyword("IN")) return L;
        // "x NOT LIKE m" and "x NOT IN (...)" hold for no null x, as "x <> v" does;
        // a bare NOT would turn the false that a null x gives into true.
        PExprNode Operand = NotPos && L->Kind != nkNull ? Clone(*L) : nullptr;
        const Integer Pos = FToken.Pos;
        const bool Like = IsKeyword("LIKE");
        NextToken();
        PExprNode Result =
            Like ? MakeLike(std::move(L), ParseSum(), Pos) : MakeIn(std::move(L), ParseList(), Pos);
        if (!NotPos) return Result;
        // The left side went into the LIKE or IN node, so the null test uses the copy taken
        // before. There is no copy when the left side is NULL, but then MakeLike or MakeIn has
        // already raised an error.
        Result = Unary(coNOT, std::move(Result), NotPos, ftBoolean);
        PExprNode Present = Unary(coNOTBLANK, std::move(Operand), NotPos, ftBoolean);
        // "A NOT IN (1, 2)" thus becomes: A is not blank AND NOT (A IN (1, 2)).
        return Binary(coAND, std::move(Present), std::move(Result), NotPos, ftBoolean);
    }

    // "(" sum { "," sum } ")", possibly empty; the current token is "(".
    std::vector<PExprNode> ParseList() {
        // Serves both IN lists and function arguments. An empty list is returned as such, and the
        // caller decides: GETDATE() needs one and MakeIn refuses it.
        if (!IsSymbol("(")) Error(FToken.Pos, SExprNoLParen, {Describe(FToken)});
        Enter(FToken.Pos);
        NextToken();
        std::vector<PExprNode> Items;
        if (!IsSymbol(")")) {
            for (;;) {
                // Elements are sums, so a comparison or AND inside a list needs brackets of its
                // own.
                Items.push_back(ParseSum());
                if (IsSymbol(")")) break;
                if (!IsSymbol(",")) Error(FToken.Pos, SExprNoRParenOrComma, {Describe(FToken)});
                NextToken();
            }
        }
        NextToken();
        Leave();
        return Items;
    }

    PExprNode ParseSum() { return ParseArith("+", coADD, "-", coSUB, &TFilterParser::ParseProduct); }

    PExprNode ParseProduct() { return ParseArith("*", coMUL, "/", coDIV, &TFilterParser::ParseUnary); }

    // One left-associative level of arithmetic: Operand {(Sym1 | Sym2) Operand}.
    PExprNode ParseArith(const char* Sym1, TCANOperator Op1, const char* Sym2, TCANOperator Op2,
                         PExprNode (TFilterParser::*Operand)()) {
        // The loop folds to the left: "A - B - C" becomes (A - B) - C. Recursing on the right side
        // instead would change the result.
        PExprNode L = (this->*Operand)();
        while (IsSymbol(Sym1) || IsSymbol(Sym2)) {
            TCANOperator Op = FToken.Text == Sym1 ? Op1 : Op2;
            Integer Pos = FToken.Pos;
            NeedExtSyntax(Pos, SExprNoArith);
            NextToken();
            L = MakeArith(Op, std::move(L), (this->*Operand)(), Pos);
        }
        return L;
    }

    PExprNode ParseUnary() {
        if (IsSymbol("-") || IsSymbol("+")) {
            bool Minus = FToken.Text == "-";
            Integer Pos = FToken.Pos;
            // Signs can be repeated, as in "- - 5", so each one counts as nesting.
            Enter(Pos);
            NextToken();
            PExprNode Operand = ParseUnary();
            Leave();
            NoNull(*Operand);
            // A signed number is folded into the constant and needs no extended syntax, so "A >
            // -5" works with poExtSyntax off while "A > -B" does not.
            if (Operand->Kind == nkConst && Operand->ConstKind == ckNumber) {
                if (Minus) Negate(*Operand);
                Operand->Pos = Pos;
                return Operand;
            }
            NeedExtSyntax(Pos, SExprNoArith);
            // A plus sign on anything else leaves no node behind; the operand goes back unchanged.
            if (!Minus) return Operand;
            TFieldType T = Operand->DataType;
            if (!IsNumericType(T) && !IsDateType(T) && T != ftUnknown) Error(Pos, SExprTypeMis, {});
            return Unary(coMINUS, std::move(Operand), Pos, T);
        }
        return ParsePrimary();
    }

    void Negate(TExprNode& N) {
        // Toggles the sign in the text as well, so "- -5" ends as "5" and a later conversion to
        // text or BCD sees the right value.
        N.Text = N.Text.starts_with("-") ? N.Text.substr(1) : "-" + N.Text;
        N.FloatValue = -N.FloatValue;
        if (N.IsInt) {
            // The smallest Int64 has no positive counterpart, so it goes on as the float already
            // negated above.
            if (N.IntValue == std::numeric_limits<Int64>::min())
                N.IsInt = false;
            else
                N.IntValue = -N.IntValue;
        }
        // Bytes still hold the old value and are rebuilt in the literal's own type. Meeting an
        // operand may convert them again.
        SetConst(N, ftUnknown);
    }

    PExprNode ParsePrimary() {
        const Integer Pos = FToken.Pos;
        switch (FToken.Kind) {
        case tkEnd:
            Error(Pos, SExprExpected, {Describe(FToken)});
        case tkString: {
            PExprNode N = NewNode(nkConst, coCONST2, Pos);
            N->ConstKind = ckString;
            N->Text = FToken.Text;
            N->CharPos = FToken.CharPos;
            SetString(*N, N->Text);
            NextToken();
            return N;
        }
        case tkNumber: {
            PExprNode N = NewNode(nkConst, coCONST2, Pos);
            N->ConstKind = ckNumber;
            N->Text = FToken.Text;
            // A point or exponent makes a float even of a whole value: 1e3 is not an integer
            // constant here.
            bool Plain = FToken.Text.find_first_of(".eE") == AnsiString::npos;
            // A run of digits too long for Int64 is not an error; it is read as a float instead.
            N->IsInt = Plain && TryStrToInt64(FToken.Text, N->IntValue);
            if (N->IsInt)
                N->FloatValue = static_cast<double>(N->IntValue);
            else if (!ReadFloat(FToken.Text, N->FloatValue))
                Error(Pos, SExprRangeError, {});
            SetConst(*N, ftUnknown);
            NextToken();
            return N;
        }
        case tkField:
            return ParseField(FToken.Text);
        case tkName: {
            // Names followed by "(" are functions and the rest are fields, so a field called YEAR
            // still works as long as no bracket follows it.
            if (NextIsLParen() && !IsReserved(FToken.Text)) return ParseFunction();
            if (IsKeyword("NULL")) {
                NextToken();
                return NewNode(nkNull, coNOTDEFINED, Pos);
            }
            if (IsKeyword("TRUE") || IsKeyword("FALSE")) {
                bool V = IsKeyword("TRUE");
                NextToken();
                return BoolConst(V, Pos);
            }
            // A reserved word where a value belongs, as in "A = AND", is a syntax error rather
            // than a missing field. Brackets let a field have such a name.
            if (IsReserved(FToken.Text)) Error(Pos, SExprExpected, {Describe(FToken)});
            return ParseField(FToken.Text);
        }
        case tkSymbol:
            if (IsSymbol("(")) {
                Enter(Pos);
                NextToken();
                // Brackets start again at the loosest level, so they can hold a condition or a
                // plain value alike.
                PExprNode N = ParseOr();
                if (!IsSymbol(")")) Error(FToken.Pos, SExprNoRParen, {Describe(FToken)});
                NextToken();
                Leave();
                return N;
            }
            Error(Pos, SExprExpected, {Describe(FToken)});
        }
        Error(Pos, SExprExpected, {Describe(FToken)});
    }

    PExprNode ParseField(const AnsiString& Name) {
        const Integer Pos = FToken.Pos;
        if (Name.empty()) Error(Pos, SFieldNameMissing, {});
        TExprFieldInfo Info;
        // Name may refer to the text inside FToken, so NextToken must stay behind the last use of
        // Name in this method.
        if (!FResolver || !FResolver(Name, Info)) Error(Pos, SFieldNotFound, {Name});
        // The resolver may supply its own spelling of the name, which is what gets written; if it
        // gives none, the name from the filter is used.
        if (Info.FieldName.empty()) Info.FieldName = Name;
        const int Type = static_cast<int>(Info.DataType);
        if (Type < 0 || Type >= FieldTypeCount) Error(Pos, SExprBadField, {Info.FieldName});
        // The reported type is range-checked before it indexes the map, and the mapped type again
        // after, because the map comes from the caller. Field keeps the reported type while
        // DataType, which drives the conversions, gets the mapped one.
        const TFieldType T = FFieldMap[static_cast<std::size_t>(Type)];
        if (static_cast<int>(T) <= 0 || static_cast<int>(T) >= FieldTypeCount)
            Error(Pos, SExprBadField, {Info.FieldName});
        // Names go into the literal pool with a closing zero, so one that contains a zero or would
        // nearly fill the 64K block is turned away early.
        if (Info.FieldName.size() > 0xFFF0 || Info.FieldName.find('\0') != AnsiString::npos)
            Error(Pos, SExprBadField, {Info.FieldName});
        PExprNode N = NewNode(nkField, coFIELD2, Pos);
        N->Field = Info;
        N->DataType = T;
        NextToken();
        return N;
    }

    struct TFunctionDef {
        const char* Name;
        int MinArgs, MaxArgs;
        TFieldType Result;
    };

    // Looks the name up in the table, which gives the allowed number of arguments and the result
    // type. Arguments are checked for count and NULL but not for their types.
    PExprNode ParseFunction() {
        static const TFunctionDef Functions[] = {
            {"UPPER", 1, 1, ftString},     {"LOWER", 1, 1, ftString},    {"SUBSTRING", 2, 3, ftString},
            {"TRIM", 1, 1, ftString},      {"TRIMLEFT", 1, 1, ftString}, {"TRIMRIGHT", 1, 1, ftString},
            {"YEAR", 1, 1, ftSmallint},    {"MONTH", 1, 1, ftSmallint},  {"DAY", 1, 1, ftSmallint},
            {"HOUR", 1, 1, ftSmallint},    {"MINUTE", 1, 1, ftSmallint}, {"SECOND", 1, 1, ftSmallint},
            {"GETDATE", 0, 0, ftDateTime}, {"DATE", 1, 2, ftDate},       {"TIME", 1, 2, ftTime},
        };
        const Integer Pos = FToken.Pos;
        const AnsiString Name = UpperCase(FToken.Text);
        const TFunctionDef* Def = nullptr;
        for (const TFunctionDef& F : Functions)
            if (Name == F.Name) Def = &F;
        // An unknown name is reported before the syntax option is looked at, so a misspelt
        // function is called invalid even with functions switched off.
        if (!Def) Error(Pos, SExprBadFunc, {Name});
        NeedExtSyntax(Pos, SExprNoFunc);
        NextToken();
        std::vector<PExprNode> Args = ParseList();
        int Count = static_cast<int>(Args.size());
        if (Count < Def->MinArgs || Count > Def->MaxArgs) Error(Pos, SExprBadArgs, {Name});
        for (const PExprNode& A : Args)
            NoNull(*A);
        // These two have operators of their own and become unary nodes, the same form UpperOf
        // makes; the other functions are written by name.
        if (Name == "UPPER" || Name == "LOWER")
            return Unary(Name == "UPPER" ? coUPPER : coLOWER, std::move(Args[0]), Pos, ftString);
        PExprNode N = NewNode(nkFunc, coFUNC2, Pos);
        N->FuncName = Name;
        N->DataType = Def->Result;
        for (PExprNode& A : Args)
            Add(N, std::move(A));
        return N;
    }

    // ------------------------------------------------------------ operators

    PExprNode MakeCompare(TCANOperator Op, PExprNode L, PExprNode R, Integer Pos) {
        // "A = NULL" and "NULL = A" both become an is-blank test, and "<>" gives not-blank. Two
        // NULLs, or an operator that orders, are refused.
        if (L->Kind == nkNull || R->Kind == nkNull) {
            if (L->Kind == nkNull && R->Kind == nkNull) Error(R->Pos, SExprBadNullTest, {});
            if (Op != coEQ && Op != coNE) Error(Pos, SExprBadNullTest, {});
            PExprNode& Other = L->Kind == nkNull ? R : L;
            return Unary(Op == coEQ ? coISBLANK : coNOTBLANK, std::move(Other), Pos, ftBoolean);
        }
        // Both directions are called, but at most one has an effect, since a constant is converted
        // only beside something that is not a constant.
        Coerce(L, R);
        Coerce(R, L);
        // Has to follow the conversions: a number compared with a text field has become a string
        // by now and counts as text.
        const bool Text = IsTextType(L->DataType) || IsTextType(R->DataType);
        const bool CaseIns = FOptions.Contains(foCaseInsensitive);
        if (Text && (Op == coEQ || Op == coNE)) {
            Word Partial = 0;
            if (!FOptions.Contains(foNoPartialCompare)) {
                PExprNode* Pattern = nullptr;
                // The right side is looked at first, so if both constants end in "*" only the
                // right one is a pattern.
                if (R->Kind == nkConst && R->ConstType == ftString && R->Text.ends_with("*"))
                    Pattern = &R;
                else if (L->Kind == nkConst && L->ConstType == ftString && L->Text.ends_with("*"))
                    Pattern = &L;
                if (Pattern) {
                    TExprNode& P = **Pattern;
                    if (P.Text.size() == 1) {
                        // Every text starts with the empty text: "= '*'" is "not null", "<> '*'" never holds.
                        if (Op == coNE) return BoolConst(false, Pos);
                        PExprNode& Other = Pattern == &R ? L : R;
                        return Unary(coNOTBLANK, std::move(Other), Pos, ftBoolean);
                    }
                    if (P.Text.size() - 1 > 0xFFFF) Error(P.Pos, SExprRangeError, {});
                    // Only the final star is taken off. 'Sm*' is written as 'Sm' with a partial
                    // length of 2, and 'Sm**' would look for texts that begin with 'Sm*'.
                    P.Text.pop_back();
                    SetString(P, P.Text);
                    Partial = static_cast<Word>(P.Text.size());
                }
            }
            PExprNode N = Binary(Op, std::move(L), std::move(R), Pos, ftBoolean);
            // A compare node is used only when it has a length or case flag to carry; a plain
            // equality stays an ordinary binary node.
            if (Partial > 0 || CaseIns) {
                N->Compare = true;
                N->CaseInsensitive = CaseIns ? 1 : 0;
                N->PartialLength = Partial;
            }
            return N;
        }
        // The ordering operators are written as binary nodes, which have no case flag, so case is
        // levelled by putting both sides in upper case.
        if (Text && CaseIns) {
            L = UpperOf(std::move(L));
            R = UpperOf(std::move(R));
        }
        return Binary(Op, std::move(L), std::move(R), Pos, ftBoolean);
    }

    PExprNode MakeLike(PExprNode L, PExprNode R, Integer Pos) {
        NoNull(*L);
        NoNull(*R);
        // A constant on either side goes back to its literal text, because a mask is matched
        // against characters: 12 becomes "12".
        if (L->Kind == nkConst) SetString(*L, L->Text);
        if (R->Kind == nkConst) {
            // Both wildcard styles: '%' and '_' outside sets are the mask's '*' and '?'.
            AnsiString Mask = R->Text;
            // Wildcards inside brackets are literal members of a set and must survive: 'A%[_]'
            // becomes 'A*[_]'.
            bool InSet = false;
            for (char& C : Mask) {
                if (InSet) {
                    if (C == ']') InSet = false;
                } else if (C == '[') {
                    InSet = true;
                } else if (C == '%') {
                    C = '*';
                } else if (C == '_') {
                    C = '?';
                }
            }
            try {
                // Built only to have a bad mask reported now rather than on the first record. A
                // mask that comes from a field or expression cannot be checked at this point.
                TMask Check(Mask);
            } catch (const EMaskException& E) {
                Integer At = R->Pos;
                // The wildcards were replaced one for one, so an index into the mask is also an
                // index into CharPos and leads back to the character in the source. A number has
                // no CharPos and is reported at its start.
                std::size_t Index = static_cast<std::size_t>(E.Position > 0 ? E.Position - 1 : 0);
                if (Index < R->CharPos.size()) At = R->CharPos[Index];
                Error(At, SExprBadMask, {Mask});
            }
            R->Text = Mask;
            SetString(*R, Mask);
        }
        return Binary(coLIKE, std::move(L), std::move(R), Pos, ftBoolean);
    }

    PExprNode MakeIn(PExprNode L, std::vector<PExprNode> Items, Integer Pos) {
        NoNull(*L);
        if (Items.empty()) Error(Pos, SExprEmptyInList, {});
        for (PExprNode& Item : Items) {
            NoNull(*Item);
            // Items take the left side's type first, so a number listed for a text field is
            // already a string when the upper-casing below reaches it.
            Coerce(Item, L);
        }
        bool Text = IsTextType(L->DataType);
        // One text item is enough to make the whole test a text one.
        for (const PExprNode& Item : Items)
            Text = Text || IsTextType(Item->DataType);
        if (Text && FOptions.Contains(foCaseInsensitive)) {
            L = UpperOf(std::move(L));
            for (PExprNode& Item : Items)
                Item = UpperOf(std::move(Item));
        }
        // A single item is written as an equality without a list. It does not pass through
        // MakeCompare, so a trailing "*" in it is an ordinary character.
        if (Items.size() == 1) return Binary(coEQ, std::move(L), std::move(Items[0]), Pos, ftBoolean);
        PExprNode Result;
        // With 120 items this makes lists of 50, 50 and 20 joined by OR. The joined test gives the
        // same answer, as a value is in the whole list when it is in one of the parts.
        for (std::size_t First = 0; First < Items.size(); First += MaxInElements) {
            PExprNode List = NewNode(nkList, coLISTELEM2, Pos);
            for (std::size_t I = First; I < Items.size() && I < First + MaxInElements; ++I)
                Add(List, std::move(Items[I]));
            // The left side is needed once per list: copies go to the earlier lists and the last
            // one takes the original.
            PExprNode Left = First + MaxInElements < Items.size() ? Clone(*L) : std::move(L);
            PExprNode In = Binary(coIN, std::move(Left), std::move(List), Pos, ftBoolean);
            Result = Result ? Binary(coOR, std::move(Result), std::move(In), Pos, ftBoolean) : std::move(In);
        }
        return Result;
    }

    PExprNode MakeArith(TCANOperator Op, PExprNode L, PExprNode R, Integer Pos) {
        NoNull(*L);
        NoNull(*R);
        // A quoted constant beside a number or date is read as that type. Beside text it stays a
        // string, so that "+" can join the two.
        if (L->Kind == nkConst && L->ConstKind == ckString && !IsTextType(R->DataType)) Coerce(L, R);
        if (R->Kind == nkConst && R->ConstKind == ckString && !IsTextType(L->DataType)) Coerce(R, L);
        const TFieldType A = L->DataType, B = R->DataType;
        // Float covers what the cases below leave alone, including integer division: 7 / 2 is
        // typed as a float. The type matters beyond this node, because constants compared with the
        // result are converted to it.
        TFieldType T = ftFloat;
        if (A == ftBoolean || B == ftBoolean) Error(Pos, SExprTypeMis, {});
        if (IsTextType(A) || IsTextType(B)) {
            if (Op != coADD || !IsTextType(A) || !IsTextType(B)) Error(Pos, SExprTypeMis, {});
            T = ftString;
        } else if (IsDateType(A) || IsDateType(B)) {
            if (Op == coMUL || Op == coDIV) Error(Pos, SExprTypeMis, {});
            // A date minus a date is a number, while the other sums that involve a date give a
            // date with time.
            T = IsDateType(A) && IsDateType(B) ? (Op == coSUB ? ftFloat : ftDateTime) : ftDateTime;
        } else if (IsIntegerType(A) && IsIntegerType(B) && Op != coDIV) {
            T = ftInteger;
        }
        return Binary(Op, std::move(L), std::move(R), Pos, T);
    }

    // ------------------------------------------------------------ writer

    struct TWriter {
        // Writes nodes and literals to separate buffers and names their places by offsets from the
        // start of each, so neither depends on how large the other becomes.
        TFilterParser& Parser;
        std::string Nodes;
        std::string Literals;
        std::map<std::string, Word> LiteralIndex;
        Integer NodeCount = 0;

        // Offsets and the total size are 16-bit, so the block may not pass 65535 bytes. Because
        // this runs after each addition, the next offset is known to fit before it is narrowed to
        // a Word.
        void CheckSize() {
            if (CANEXPRSIZE + Nodes.size() + Literals.size() > 0xFFFF) Parser.Error(0, SExprTooLarge, {});
        }
        // Reserves the node with its words zeroed before the children are written, so a parent
        // precedes its children and the root lies at offset 0.
        Word PutNode(NodeClass Class, TCANOperator Op, int Words) {
            Word Offset = static_cast<Word>(Nodes.size());
            PutLE(Nodes, static_cast<Integer>(Class));
            PutLE(Nodes, static_cast<Integer>(Op));
            Nodes.append(static_cast<std::size_t>(Words) * 2, '\0');
            ++NodeCount;
            CheckSize();
            return Offset;
        }
        void SetWord(Word Node, int Index, Word Value) {
            // Nodes are addressed by offset, never by pointer, because writing a child appends to
            // the same buffer and may move it.
            std::size_t At = Node + CANHDRSIZE + 2 * static_cast<std::size_t>(Index);
            Nodes[At] = static_cast<char>(Value & 0xFF);
            Nodes[At + 1] = static_cast<char>(Value >> 8);
        }
        Word PutLiteral(const std::string& Bytes) {
            // Equal byte strings share one place, so a field used twice has its name stored once.
            // Type and length sit in the node, which lets constants of different types share the
            // same bytes.
            auto It = LiteralIndex.find(Bytes);
            if (It != LiteralIndex.end()) return It->second;
            Word Offset = static_cast<Word>(Literals.size());
            Literals += Bytes;
            CheckSize();
            LiteralIndex.emplace(Bytes, Offset);
            return Offset;
        }

        Word PutList(const std::vector<PExprNode>& Items) {
            // The extra word is never set and stays zero, closing the list. A function without
            // arguments gets a list that is just this word.
            Word Node = PutNode(nodeLISTELEM, coLISTELEM2, static_cast<int>(Items.size()) + 1);
            for (std::size_t I = 0; I < Items.size(); ++I)
                SetWord(Node, static_cast<int>(I), Put(*Items[I]));
            return Node;
        }

        Word Put(const TExprNode& N) {
            switch (N.Kind) {
            case nkField: {
                Word Node = PutNode(nodeFIELD, coFIELD2, 2);
                // A field number that is not between 1 and 65535 is written as 0; the name always
                // follows, so the field can still be found.
                SetWord(Node, 0,
                        static_cast<Word>(N.Field.FieldNo > 0 && N.Field.FieldNo <= 0xFFFF ? N.Field.FieldNo
                                                                                           : 0));
                SetWord(Node, 1, PutLiteral(N.Field.FieldName + '\0'));
                return Node;
            }
            case nkConst: {
                Word Node = PutNode(nodeCONST, coCONST2, 3);
                // The three words are type, length and place in the pool. The length counts the
                // closing zero of a string.
                SetWord(Node, 0, static_cast<Word>(N.ConstType));
                SetWord(Node, 1, static_cast<Word>(N.Bytes.size()));
                SetWord(Node, 2, PutLiteral(N.Bytes));
                return Node;
            }
            case nkUnary: {
                Word Node = PutNode(nodeUNARY, N.Op, 1);
                SetWord(Node, 0, Put(*N.Args[0]));
                return Node;
            }
            case nkBinary: {
                if (N.Compare) {
                    // Unlike the other nodes this one starts with two plain values, the case flag
                    // and the partial length, before the offsets of its operands.
                    Word Node = PutNode(nodeCOMPARE, N.Op, 4);
                    SetWord(Node, 0, N.CaseInsensitive);
                    SetWord(Node, 1, N.PartialLength);
                    SetWord(Node, 2, Put(*N.Args[0]));
                    SetWord(Node, 3, Put(*N.Args[1]));
                    return Node;
                }
                Word Node = PutNode(nodeBINARY, N.Op, 2);
                SetWord(Node, 0, Put(*N.Args[0]));
                SetWord(Node, 1, Put(*N.Args[1]));
                return Node;
            }
            case nkFunc: {
                Word Node = PutNode(nodeFUNC, coFUNC2, 2);
                SetWord(Node, 0, PutLiteral(N.FuncName + '\0'));
                // A single argument is referred to directly; none, or more than one, goes through
                // a list node.
                SetWord(Node, 1, N.Args.size() == 1 ? Put(*N.Args[0]) : PutList(N.Args));
                return Node;
            }
            case nkList:
                return PutList(N.Args);
            // The grammar turns NULL into a blank test or refuses it earlier, so getting here
            // means a new construct let one through, and it is reported rather than written.
            case nkNull:
                break;
            }
            Parser.Error(N.Pos, SExprBadNullTest, {});
        }
    };

    // Nodes and literals are produced first because the header needs their sizes. The header holds
    // the version, total size, node count and where the node and literal areas begin, and the
    // three parts are then joined in that order.
    TExprData Write(const TExprNode& Root) {
        TWriter W{*this, {}, {}, {}, 0};
        W.Put(Root);
        std::string Header;
        PutLE(Header, CANEXPRVERSION);
        PutLE(Header, static_cast<Word>(CANEXPRSIZE + W.Nodes.size() + W.Literals.size()));
        PutLE(Header, static_cast<Word>(W.NodeCount));
        PutLE(Header, static_cast<Word>(CANEXPRSIZE));
        PutLE(Header, static_cast<Word>(CANEXPRSIZE + W.Nodes.size()));
        TExprData Data;
        Data.reserve(Header.size() + W.Nodes.size() + W.Literals.size());
        for (const std::string* Part : {&Header, &W.Nodes, &W.Literals})
            Data.insert(Data.end(), Part->begin(), Part->end());
        return Data;
    }
};

// Puts the data set's name in front of the messages, as in "Orders: ", so the user can tell which
// filter failed. An unnamed or absent data set adds nothing.
AnsiString DataSetPrefix(TDataSet* DataSet) {
    if (DataSet && !DataSet->GetName().empty()) return DataSet->GetName() + ": ";
    return AnsiString();
}

} // namespace

// Looks fields up in the data set itself. With no data set the lookup finds nothing, so a filter
// that names a field fails with the field-not-found message while one of constants alone still
// parses.
TExprParser::TExprParser(TDataSet* DataSet, const AnsiString& Text, TFilterOptions Options,
                         TParserOptions ParserOptions, const TFieldMap& FieldMap) {
    TExprFieldResolver Resolver = [DataSet](const AnsiString& Name, TExprFieldInfo& Info) {
        TField* F = DataSet ? DataSet->FindField(Name) : nullptr;
        if (!F) return false;
        Info.FieldName = F->GetFieldName();
        Info.FieldNo = F->GetFieldNo();
        Info.DataType = F->GetDataType();
        return true;
    };
    Build(Resolver, Text, Options, ParserOptions, FieldMap, DataSetPrefix(DataSet));
}

// For callers without a data set: the resolver answers for the fields, and messages carry no name
// in front.
TExprParser::TExprParser(const TExprFieldResolver& Resolver, const AnsiString& Text, TFilterOptions Options,
                         TParserOptions ParserOptions, const TFieldMap& FieldMap) {
    Build(Resolver, Text, Options, ParserOptions, FieldMap, AnsiString());
}

// Does the whole job while the constructor's arguments are alive, which is what lets the parser
// hold them by reference. If Parse throws, the exception leaves the constructor and no half-filled
// object remains.
void TExprParser::Build(const TExprFieldResolver& Resolver, const AnsiString& Text, TFilterOptions Options,
                        TParserOptions ParserOptions, const TFieldMap& FieldMap, const AnsiString& Prefix) {
    TFilterParser Parser(Resolver, Text, Options, ParserOptions, FieldMap, Prefix);
    FFilterData = Parser.Parse();
}
