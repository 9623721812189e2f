// Variant operations and comparisons with the promotion rules of Variant.h.
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/VariantInternal.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The kinds the promotion rules speak of.
enum TBase { btErr, btEmp, btNul, btInt, btI64, btFlt, btCur, btDat, btStr, btBol, btCus, btArr };

// Sorts the many variant type codes into the few kinds that the rest of the code branches on. The
// array flag is tested first because it is a bit combined with an element type, so the switch
// would not match such a code. A code outside the built-in list counts as custom only if a type is
// registered for it; otherwise it is btErr, which the operators reject.
TBase BaseOf(const Variant& V) {
    TVarType T = V.GetVType();
    if (T & varArray) return btArr;
    switch (T) {
    case varEmpty:
        return btEmp;
    case varNull:
        return btNul;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
        return btInt;
    // A LongWord can hold values up to 4294967295, beyond Integer, so it ranks with Int64 and
    // makes an integer result 64-bit.
    case varLongWord:
    case varInt64:
        return btI64;
    case varSingle:
    case varDouble:
        return btFlt;
    case varCurrency:
        return btCur;
    case varDate:
        return btDat;
    case varString:
    case varOleStr:
        return btStr;
    case varBoolean:
        return btBol;
    default:
        return FindCustomVariantType(T) ? btCus : btErr;
    }
}

constexpr Int64 Int64Min = std::numeric_limits<Int64>::min();
constexpr Int64 Int64Max = std::numeric_limits<Int64>::max();

// Tells whether X lies within the 32-bit Integer range, both ends included.
bool FitsInteger(Int64 X) {
    return X >= std::numeric_limits<Integer>::min() && X <= std::numeric_limits<Integer>::max();
}

// An integer result: Integer when it fits and neither operand was 64-bit.
Variant IntResult(Int64 X, bool Wide) {
    // 2147483647 + 1 computed from two Integers does not fit and comes back as an Int64 of
    // 2147483648, while 2 + 3 stays an Integer. With Wide set, even 5 comes back as an Int64.
    if (!Wide && FitsInteger(X)) return Variant(static_cast<Integer>(X));
    return Variant(X);
}

// Passes the whole Int64 range as the limits, so no narrower bound applies here; choosing the
// result's width is left to IntResult.
Int64 ToInt64(const Variant& V) {
    return VarToInt64Checked(V, varInt64, Int64Min, Int64Max);
}
double ToDouble(const Variant& V) {
    return static_cast<double>(VarToExtended(V, varDouble));
}

// Does real arithmetic with exceptions in place of the infinities and NaNs that plain IEEE
// operations would return. Arithmetic uses it for dates, floats and texts, and also for dividing
// two integers.
double FloatCalc(double X, double Y, TVarOp Op) {
    double R = 0;
    switch (Op) {
    case opAdd:
        R = X + Y;
        break;
    case opSubtract:
        R = X - Y;
        break;
    case opMultiply:
        R = X * Y;
        break;
    case opDivide:
        // Must run before the division, which would quietly yield an infinity or NaN. 0 / 0 raises
        // EInvalidOp and 5 / 0 raises EZeroDivide.
        if (Y == 0) {
            if (X == 0 || std::isnan(X)) throw EInvalidOp("Invalid floating point operation");
            throw EZeroDivide("Floating point division by zero");
        }
        R = X / Y;
        break;
    default:
        VarInvalidOp();
    }
    // An infinite result is an overflow only when both operands were finite: 1e308 * 10 raises,
    // while infinity + 1 passes through as infinity.
    if (std::isinf(R) && std::isfinite(X) && std::isfinite(Y)) throw EOverflow("Floating point overflow");
    return R;
}

// One wide operand makes the whole result wide; two narrow ones, or a narrow text and Empty, give
// a narrow string.
Variant Concat(const Variant& L, const Variant& R) {
    if (L.GetVType() == varOleStr || R.GetVType() == varOleStr)
        return Variant(L.AsWideString() + R.AsWideString());
    return Variant(L.AsString() + R.AsString());
}

// + - * / on standard, non-null operands.
Variant Arithmetic(const Variant& L, const Variant& R, TVarOp Op) {
    TBase A = BaseOf(L), B = BaseOf(R);
    // Two texts join under + but are read as numbers by the other operators: "7" + "2" is "72",
    // while "7" - "2" is the Double 5.
    if (A == btStr && B == btStr) {
        if (Op == opAdd) return Concat(L, R);
        return Variant(FloatCalc(ToDouble(L), ToDouble(R), Op));
    }
    if (Op == opAdd && ((A == btStr && B == btEmp) || (A == btEmp && B == btStr))) return Concat(L, R);
    // Empty is the zero of the other operand's kind, a text meets a number
    // as a Double and a Boolean counts as the integer -1 or 0.
    auto Kind = [](TBase X, TBase Other) {
        // Empty takes the other side's kind first, and the tests below then map that kind too.
        // Empty against a text therefore ends up as btFlt, Empty against a Boolean as btInt, and
        // two Empties as btInt.
        if (X == btEmp) X = Other == btEmp ? btInt : Other;
        if (X == btStr) return btFlt;
        if (X == btBol) return btInt;
        return X;
    };
    TBase KA = Kind(A, B), KB = Kind(B, A);
    // The tests from here on run in order of rank: date, float, currency, integer. The first kind
    // found on either side decides how both operands are converted, so reordering the blocks would
    // change result types.
    if (KA == btDat || KB == btDat) {
        double Res = FloatCalc(ToDouble(L), ToDouble(R), Op);
        // A date moved by a number stays a date; the distance between two
        // dates and scaled dates are plain numbers.
        if (Op == opAdd || (Op == opSubtract && !(A == btDat && B == btDat))) return VarFromDateTime(Res);
        // Reached by date minus date and by multiplying or dividing with a date. Two dates 1.5
        // days apart give the Double 1.5, whereas date - 1.5 has already returned as a date.
        return Variant(Res);
    }
    // Float outranks currency, so a Double plus a Currency is computed and returned as a Double.
    if (KA == btFlt || KB == btFlt) return Variant(FloatCalc(ToDouble(L), ToDouble(R), Op));
    if (KA == btCur || KB == btCur) {
        Currency X = L.AsCurrency(), Y = R.AsCurrency();
        switch (Op) {
        case opAdd:
            return Variant(X + Y);
        case opSubtract:
            return Variant(X - Y);
        case opMultiply:
            return Variant(X * Y);
        default:
            return Variant(X / Y);
        }
    }
    // Only integers, Booleans and Empty are left. They are computed in 64 bits whatever their
    // size, so 32-bit operands cannot overflow in add, subtract or multiply; the builtins catch
    // the 64-bit case, where plain signed overflow would be undefined behaviour.
    Int64 X = ToInt64(L), Y = ToInt64(R), Res = 0;
    bool Overflow = false;
    switch (Op) {
    case opAdd:
        Overflow = __builtin_add_overflow(X, Y, &Res);
        break;
    case opSubtract:
        Overflow = __builtin_sub_overflow(X, Y, &Res);
        break;
    case opMultiply:
        Overflow = __builtin_mul_overflow(X, Y, &Res);
        break;
    default:
        // The remaining operator is /, which yields a Double even for integers: 7 / 2 is 3.5.
        // Whole-number division goes through opIntDivide in IntegerOp.
        return Variant(FloatCalc(static_cast<double>(X), static_cast<double>(Y), Op));
    }
    if (Overflow) VarOverflowError();
    // Width depends on the kinds after Empty has taken the other side's, so Empty + an Int64 gives
    // an Int64.
    return IntResult(Res, KA == btI64 || KB == btI64);
}

// The kinds that let and, or and xor stay logical when the other operand is a Boolean. An integer
// is not among them, so it switches the operation to bits.
bool BooleanLike(TBase X) {
    return X == btBol || X == btEmp || X == btStr;
}

// div mod shl shr and or xor on standard, non-null operands.
Variant IntegerOp(const Variant& L, const Variant& R, TVarOp Op) {
    TBase A = BaseOf(L), B = BaseOf(R);
    // At least one side must be a real Boolean: True and "True" gives a Boolean. With an integer
    // on one side the code falls through to the bitwise path, where True counts as -1, so True and
    // 6 gives 6.
    if ((Op == opAnd || Op == opOr || Op == opXor) && (A == btBol || B == btBol) && BooleanLike(A) &&
        BooleanLike(B)) {
        bool X = VarToBooleanValue(L), Y = VarToBooleanValue(R);
        return Variant(Op == opAnd ? (X && Y) : Op == opOr ? (X || Y) : (X != Y));
    }
    Int64 X = ToInt64(L), Y = ToInt64(R), Res = 0;
    // Besides the declared types, a value too large for Integer also selects 64-bit work, for
    // example a Double holding 5000000000. Wide sets the shift width below and the result type at
    // the end.
    bool Wide = A == btI64 || B == btI64 || !FitsInteger(X) || !FitsInteger(Y);
    switch (Op) {
    case opIntDivide:
        if (Y == 0) throw EDivByZero("Division by zero");
        // The one quotient that does not fit in 64 bits; the C++ division would be undefined. In
        // 32 bits, -2147483648 div -1 needs no such guard, since the 64-bit quotient 2147483648
        // comes back as an Int64.
        if (X == Int64Min && Y == -1) VarOverflowError();
        Res = X / Y;
        break;
    case opModulus:
        if (Y == 0) throw EDivByZero("Division by zero");
        // Any number modulo -1 is 0. Computing it would be undefined for the smallest Int64,
        // because the matching quotient overflows. Otherwise the sign follows the left operand: -7
        // mod 3 is -1.
        Res = Y == -1 ? 0 : X % Y;
        break;
    // Shifts work on the operand's bits as the processor does: the count is
    // taken modulo the width and a right shift brings in zeros.
    case opShiftLeft:
        // In 32 bits, 1 shl 33 shifts by 33 & 31 = 1 and gives 2; with an Int64 operand it shifts
        // by 33 and gives 8589934592. The unsigned casts keep the shift of negative values well
        // defined.
        Res = Wide ? static_cast<Int64>(static_cast<UInt64>(X) << (Y & 63))
                   : static_cast<Integer>(static_cast<std::uint32_t>(X) << (Y & 31));
        break;
    case opShiftRight:
        // The cast to uint32_t drops the upper half of the sign-extended Int64 first. Integer -1
        // shr 28 is thus 0xFFFFFFFF >> 28 = 15; without the cast, ones from the upper half would
        // move in.
        Res = Wide ? static_cast<Int64>(static_cast<UInt64>(X) >> (Y & 63))
                   : static_cast<Integer>(static_cast<std::uint32_t>(X) >> (Y & 31));
        break;
    case opAnd:
        Res = X & Y;
        break;
    case opOr:
        Res = X | Y;
        break;
    case opXor:
        Res = X ^ Y;
        break;
    default:
        VarInvalidOp();
    }
    return IntResult(Res, Wide);
}

// Declared early because the functions call each other: StandardBinary hands custom operands to
// CustomBinary, which may return to StandardBinary after a conversion. CompareNonNull calls itself
// in the same way.
Variant CustomBinary(const Variant& L, const Variant& R, TVarOp Op);
int CompareNonNull(const Variant& L, const Variant& R);

// Brings both operands to the type a custom type asked for, then runs Op.
template <class Fn, class StdFn>
auto Promoted(const Variant& L, const Variant& R, TVarOp Op, Fn CustomFn, StdFn StandardFn) {
    TCustomVariantType* T;
    TVarType Req;
    // Operands of the same custom type need no conversion and go straight to that type, without
    // asking it for a promotion.
    if (FindCustomVariantType(L.GetVType(), T) && L.GetVType() == R.GetVType()) return CustomFn(T, L, R);
    // The left operand's type is asked first and the right one's only if the left is not custom or
    // declines. The order matters because T and Req are overwritten along the way, and Req may be
    // read only after a promotion returned true.
    if ((FindCustomVariantType(L.GetVType(), T) && T->RightPromotion(R, Op, Req)) ||
        (FindCustomVariantType(R.GetVType(), T) && T->LeftPromotion(L, Op, Req))) {
        Variant L2 = VarAsType(L, Req), R2 = VarAsType(R, Req);
        // The requested type may itself be custom or a standard one. In the standard case both
        // values are now ordinary variants, so StandardFn handles them by the built-in rules.
        if (TCustomVariantType* RT = FindCustomVariantType(Req)) return CustomFn(RT, L2, R2);
        return StandardFn(L2, R2);
    }
    VarInvalidOp();
}

Variant StandardBinary(const Variant& L, const Variant& R, TVarOp Op) {
    TBase A = BaseOf(L), B = BaseOf(R);
    // The order of these tests is the rule: arrays and unknown types raise even against Null, and
    // Null swallows every other operand, custom ones included, before a custom type is consulted.
    if (A == btArr || B == btArr || A == btErr || B == btErr) VarInvalidOp();
    if (A == btNul || B == btNul) return Null();
    if (A == btCus || B == btCus) return CustomBinary(L, R, Op);
    // Relies on the declaration order of TVarOp, with the four arithmetic operators lying between
    // opAdd and opDivide. What is left goes to IntegerOp.
    if (Op >= opAdd && Op <= opDivide) return Arithmetic(L, R, Op);
    return IntegerOp(L, R, Op);
}

Variant CustomBinary(const Variant& L, const Variant& R, TVarOp Op) {
    return Promoted(
        L, R, Op,
        [Op](TCustomVariantType* T, const Variant& X, const Variant& Y) { return T->BinaryOp(X, Y, Op); },
        [Op](const Variant& X, const Variant& Y) { return StandardBinary(X, Y, Op); });
}

// Comparison result for values that have no order (NaN).
constexpr int Unordered = 2;

// Needs only operator< and returns -1, 0 or 1, which leaves 2 free for Unordered. NaN would come
// out as 0 here, so floating-point callers must sort it out beforehand.
template <class T> int Cmp(const T& X, const T& Y) {
    return X < Y ? -1 : (Y < X ? 1 : 0);
}

// Byte order: unsigned, so that characters above 0x7F follow ASCII.
int CompareBytes(const AnsiString& X, const AnsiString& Y) {
    // Compares the common length first; if that part is equal the shorter text sorts first, so
    // "abc" comes before "abcd".
    int C = std::memcmp(X.data(), Y.data(), std::min(X.size(), Y.size()));
    if (C != 0) return C < 0 ? -1 : 1;
    return Cmp(X.size(), Y.size());
}

// Both operands must be a text or Empty. If either one is wide, both are compared as wide strings,
// otherwise byte by byte.
int CompareTexts(const Variant& L, const Variant& R) {
    // Sorting compares texts all the time: no copies for the common cases.
    if (L.GetVType() == varString && R.GetVType() == varString)
        return CompareBytes(L.GetVStringRaw(), R.GetVStringRaw());
    if (L.GetVType() == varOleStr && R.GetVType() == varOleStr)
        return Cmp(L.GetVOleStrRaw(), R.GetVOleStrRaw());
    if (L.GetVType() == varOleStr || R.GetVType() == varOleStr)
        return Cmp(L.AsWideString(), R.AsWideString());
    return CompareBytes(L.AsString(), R.AsString());
}

// The type a text takes when compared with a value of kind K.
TVarType TextTargetFor(TBase K) {
    switch (K) {
    case btBol:
        return varBoolean;
    case btDat:
        return varDate;
    case btCur:
        return varCurrency;
    default:
        return varDouble;
    }
}

// Kinds that ToInt64 reads without losing a fraction, which lets CompareNonNull compare them
// exactly instead of through floating point.
bool IntegerLike(TBase X) {
    return X == btInt || X == btI64 || X == btBol || X == btEmp;
}

// Yields -1, 0, 1 or Unordered. Neither operand may be Null, as no branch here deals with it; both
// callers filter Null out first. The cases run from the most specific to a final floating-point
// comparison.
int CompareNonNull(const Variant& L, const Variant& R) {
    TBase A = BaseOf(L), B = BaseOf(R);
    if (A == btArr || B == btArr || A == btErr || B == btErr) VarInvalidOp();
    if (A == btCus || B == btCus)
        return Promoted(
            L, R, opCompare,
            [](TCustomVariantType* T, const Variant& X, const Variant& Y) {
                TVarCompareResult C = T->Compare(X, Y);
                return C == crLessThan ? -1 : (C == crEqual ? 0 : 1);
            },
            [](const Variant& X, const Variant& Y) { return CompareNonNull(X, Y); });
    if (A == btEmp && B == btEmp) return 0;
    if ((A == btStr || A == btEmp) && (B == btStr || B == btEmp)) return CompareTexts(L, R);
    // Converts the text to suit the other side and starts again. The second pass no longer sees a
    // text there, so the recursion ends: "12" against the Integer 12 becomes 12.0 against 12 and
    // is equal.
    if (A == btStr) return CompareNonNull(VarAsType(L, TextTargetFor(B)), R);
    if (B == btStr) return CompareNonNull(L, VarAsType(R, TextTargetFor(A)));
    // Two Booleans: False before True.
    if ((A == btBol || A == btEmp) && (B == btBol || B == btEmp))
        return Cmp(VarToBooleanValue(L) ? 1 : 0, VarToBooleanValue(R) ? 1 : 0);
    // A Boolean facing an integer counts as -1 or 0, so True equals -1 and sorts below 1, unlike
    // the 0 and 1 used between two Booleans above.
    if (IntegerLike(A) && IntegerLike(B)) return Cmp(ToInt64(L), ToInt64(R));
    if ((IntegerLike(A) || A == btCur) && (IntegerLike(B) || B == btCur)) {
        // Exact: both as counts of ten-thousandths.
        auto Scaled = [](const Variant& V, TBase K) -> __int128 {
            // Currency 1.5 is the raw count 15000 and Integer 2 becomes 20000, so the result is
            // -1. The 128-bit type is needed because a large Int64 times the scale exceeds 64
            // bits.
            return K == btCur ? static_cast<__int128>(V.GetVInt64Raw())
                              : static_cast<__int128>(ToInt64(V)) * Currency::Scale;
        };
        return Cmp(Scaled(L, A), Scaled(R, B));
    }
    Extended X = VarToExtended(L, varDouble), Y = VarToExtended(R, varDouble);
    // NaN must be caught before Cmp, which would report it as equal to every number.
    if (std::isnan(X) || std::isnan(Y)) return Unordered;
    return Cmp(X, Y);
}

// Turns a three-way result into the answer for one operator. Unordered has to be tested first,
// since its value 2 would otherwise pass as greater. Only <> holds for it.
bool Holds(int C, TVarOp Op) {
    if (C == Unordered) return Op == opCmpNE;
    switch (Op) {
    case opCmpEQ:
        return C == 0;
    case opCmpNE:
        return C != 0;
    case opCmpLT:
        return C < 0;
    case opCmpLE:
        return C <= 0;
    case opCmpGT:
        return C > 0;
    case opCmpGE:
        return C >= 0;
    default:
        VarInvalidOp();
    }
}

} // namespace

Variant VarBinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) {
    // Checks the operator range once for all the binary operators and named functions below; the
    // helpers count on it.
    if (Op < opAdd || Op > opXor) VarInvalidOp();
    return StandardBinary(Left, Right, Op);
}

// Negation and not share the rejection of arrays and the passing on of Null, then each picks its
// result type by operand kind.
Variant VarUnaryOp(const Variant& V, TVarOp Op) {
    if (Op != opNegate && Op != opNot) VarInvalidOp();
    TBase A = BaseOf(V);
    if (A == btArr || A == btErr) VarInvalidOp();
    if (A == btNul) return Null();
    // The lookup cannot come back empty: BaseOf returned btCus because the same lookup had
    // succeeded.
    if (A == btCus) return FindCustomVariantType(V.GetVType())->UnaryOp(V, Op);
    if (Op == opNegate) {
        switch (A) {
        case btEmp:
            return Variant(0);
        case btInt:
        case btBol:
            // Negated in 64 bits, so -2147483648 gives the Int64 2147483648 rather than wrapping
            // around.
            return IntResult(-VarOrdinalValue(V), false);
        case btI64: {
            Int64 X = VarOrdinalValue(V);
            // The smallest Int64 has no positive counterpart in 64 bits, so negating it would be
            // undefined.
            if (X == Int64Min) VarOverflowError();
            return Variant(-X);
        }
        case btFlt:
            if (V.GetVType() == varSingle) return Variant(-V.AsSingle());
            return Variant(-V.GetVDoubleRaw());
        case btCur:
            return Variant(-V.AsCurrency());
        case btDat:
            return VarFromDateTime(-V.GetVDoubleRaw());
        default:
            // Only texts get here; they are read as a Double, so negating "5" gives -5.0.
            return Variant(-ToDouble(V));
        }
    }
    switch (A) {
    case btEmp:
        // Empty counts as 0, and inverting all bits of 0 gives -1.
        return Variant(-1);
    case btBol:
        return Variant(!V.AsBoolean());
    case btStr: {
        // A number reads as one; otherwise the text must be a Boolean word.
        Extended X;
        Int64 I;
        const AnsiString S = V.AsString();
        // "5" continues to the bitwise branch below and gives -6, while a text that is no number
        // is read as a Boolean and inverted logically.
        if (!TryStrToInt64(S, I) && !TryStrToFloat(S, X)) return Variant(!V.AsBoolean());
        [[fallthrough]];
    }
    default: {
        Int64 X = ToInt64(V);
        return IntResult(~X, A == btI64 || !FitsInteger(X));
    }
    }
}

bool VarCompareOp(const Variant& Left, const Variant& Right, TVarOp Op) {
    if (Op < opCmpEQ || Op > opCmpGE) VarInvalidOp();
    bool LNull = VarIsNull(Left), RNull = VarIsNull(Right);
    // Null is settled before CompareNonNull is reached. Equality tests and ordering tests each
    // obey their own rule, read at the time of the call.
    if (LNull || RNull) {
        TNullCompareRule Rule = (Op == opCmpEQ || Op == opCmpNE) ? NullEqualityRule : NullMagnitudeRule;
        if (Rule == ncrError) VarInvalidNullOp();
        // Strict makes every comparison with Null false, <> included: neither Null = 5 nor Null <>
        // 5 holds.
        if (Rule == ncrStrict) return false;
        // Loose: Null equals Null and sorts before every other value.
        return Holds(LNull && RNull ? 0 : (LNull ? -1 : 1), Op);
    }
    return Holds(CompareNonNull(Left, Right), Op);
}

Variant operator+(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opAdd);
}
Variant operator-(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opSubtract);
}
Variant operator*(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opMultiply);
}
Variant operator/(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opDivide);
}
Variant operator%(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opModulus);
}
Variant operator&(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opAnd);
}
Variant operator|(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opOr);
}
Variant operator^(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opXor);
}
Variant operator-(const Variant& V) {
    return VarUnaryOp(V, opNegate);
}
Variant operator~(const Variant& V) {
    return VarUnaryOp(V, opNot);
}
// The sum is complete before L is assigned, so L keeps its old value if the operation raises, and
// L += L works. L may change its type: an Integer can become an Int64 or a Double. The other
// compound operators behave alike.
Variant& operator+=(Variant& L, const Variant& R) {
    return L = L + R;
}
Variant& operator-=(Variant& L, const Variant& R) {
    return L = L - R;
}
Variant& operator*=(Variant& L, const Variant& R) {
    return L = L * R;
}
Variant& operator/=(Variant& L, const Variant& R) {
    return L = L / R;
}
// Whole-number division truncated toward zero, so 7 and 2 give 3, where operator/ gives 3.5.
Variant VarIntDiv(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opIntDivide);
}
Variant VarMod(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opModulus);
}
Variant VarAnd(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opAnd);
}
Variant VarOr(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opOr);
}
Variant VarXor(const Variant& L, const Variant& R) {
    return VarBinaryOp(L, R, opXor);
}
Variant VarNot(const Variant& V) {
    return VarUnaryOp(V, opNot);
}
Variant VarNeg(const Variant& V) {
    return VarUnaryOp(V, opNegate);
}

bool operator==(const Variant& L, const Variant& R) {
    return VarCompareOp(L, R, opCmpEQ);
}
bool operator!=(const Variant& L, const Variant& R) {
    return VarCompareOp(L, R, opCmpNE);
}
// With a NaN operand this and the other ordering operators are all false, so !(L < R) does not
// imply L >= R. Strict Null comparison behaves likewise.
bool operator<(const Variant& L, const Variant& R) {
    return VarCompareOp(L, R, opCmpLT);
}
bool operator<=(const Variant& L, const Variant& R) {
    return VarCompareOp(L, R, opCmpLE);
}
bool operator>(const Variant& L, const Variant& R) {
    return VarCompareOp(L, R, opCmpGT);
}
bool operator>=(const Variant& L, const Variant& R) {
    return VarCompareOp(L, R, opCmpGE);
}

// Independent of the Null comparison rules: Null matches only Null and Empty matches only Empty.
// With == an Empty would equal 0, and a strict rule would make Null differ from itself.
bool VarSameValue(const Variant& A, const Variant& B) {
    TVarType TA = VarType(A), TB = VarType(B);
    if (TA == varEmpty || TA == varNull || TB == varEmpty || TB == varNull) return TA == TB;
    return A == B;
}

// Treats Empty and Null as VarSameValue does, so Empty against 0 is vrNotEqual although == holds.
// The same answer stands for NaN, so vrNotEqual means that no order exists.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B) {
    TVarType TA = VarType(A), TB = VarType(B);
    if (TA == varEmpty || TA == varNull || TB == varEmpty || TB == varNull)
        return TA == TB ? vrEqual : vrNotEqual;
    int C = CompareNonNull(A, B);
    if (C == Unordered) return vrNotEqual;
    return C == 0 ? vrEqual : (C < 0 ? vrLessThan : vrGreaterThan);
}
