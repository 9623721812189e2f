/*
 * Evaluates a filter expression stored as one byte buffer, a header, then nodes, then literals,
 * and decides whether a record passes. kbmFilterAccepts starts at node offset 0 and turns the
 * final value into a Boolean, while EvaluateFilterNode runs the same walk from a chosen node and
 * hands back the raw Variant. The walk recurses through 16-bit offsets held in the nodes, reads
 * constants and names from the literal area, and gets field values from a function the caller
 * supplies. Null and empty values share one meaning throughout, and a null final value rejects the
 * record. Malformed data, variant errors and conversion errors reach the caller as
 * EMemTableFilterError.
 */
#include "storage/memtable/MemTableFilter.h"

#include "platform/db/Mask.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/VariantSqlTimeStamp.h"
#include "storage/memtable/MemTableCommon.h"

#include <cstring>
#include <vector>

// Starts from the default map and overrides entries, so types the filter handles alike share one
// type. The pairs for currency, auto-increment and fixed-length text agree with
// TEvaluator::Constant, which reads each pair through the same case.
TFieldMap kbmFilterFieldMap() {
    TFieldMap Map = DefaultFieldMap();
    Map[ftCurrency] = ftFloat;
    Map[ftAutoInc] = ftInteger;
    for (TFieldType T :
         {ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftOraBlob, ftOraClob})
        Map[T] = ftBlob;
    Map[ftFixedChar] = ftString;
    for (TFieldType T : {ftCursor, ftReference, ftDataSet, ftVariant, ftInterface, ftIDispatch})
        Map[T] = ftUnknown;
    return Map;
}

namespace {

// Deeper than the parser ever nests (400), shallow enough for the stack.
constexpr Integer MaxDepth = 512;

// Walks one expression once. FVisits is never reset, so a second walk on the same object would
// start with part of its visit budget spent.
class TEvaluator {
public:
    TEvaluator(const TExprData& Data, const TkbmFieldValueFunc& FieldValue)
        : FData(Data), FFieldValue(FieldValue) {
        // The header must be complete before the literal offset is read from it.
        if (FData.size() < static_cast<std::size_t>(CANEXPRSIZE)) Bad();
        // Bytes 8 and 9 of the header say where the literal area begins, counted from the start of
        // the buffer.
        FLiteralStart = Word16(8);
    }

    // Some branches return without assigning Result, so pass a fresh Variant: it then stays empty
    // and counts as null.
    void Eval(Integer Node, Variant& Result, Integer Depth);

private:
    [[noreturn]] static void Bad() { throw EMemTableFilterError("Invalid filter data"); }
    Word Word16(std::size_t At) const {
        if (At + 2 > FData.size()) Bad();
        // Low byte first: bytes 34 12 (hex) give 0x1234. Building the value from single bytes also
        // works at odd offsets.
        return static_cast<Word>(FData[At] | (FData[At + 1] << 8));
    }
    Cardinal Word32(std::size_t At) const {
        if (At + 4 > FData.size()) Bad();
        Cardinal V;
        // The copy avoids a misaligned read, as nothing here forces nodes onto a 4-byte boundary.
        // Unlike Word16, it takes the bytes in the machine's own order.
        std::memcpy(&V, FData.data() + At, 4);
        return V;
    }
    std::size_t NodeStart(Integer Node) const {
        // Node offsets count from the end of the header, so node 0 sits at byte CANEXPRSIZE.
        return static_cast<std::size_t>(CANEXPRSIZE) + static_cast<std::size_t>(Node);
    }
    // The i-th 16-bit word after a node's class and operator.
    Word NodeWord(Integer Node, Integer I) const {
        return Word16(NodeStart(Node) + static_cast<std::size_t>(CANHDRSIZE) +
                      2 * static_cast<std::size_t>(I));
    }
    // Turns an offset within the literal area into an index in the whole buffer, after checking
    // that Size bytes fit there. With Size 0 it accepts an index equal to the buffer size, so
    // LiteralText checks again for itself.
    std::size_t Literal(Word Offset, std::size_t Size) const {
        const std::size_t At = static_cast<std::size_t>(FLiteralStart) + Offset;
        if (At + Size > FData.size()) Bad();
        return At;
    }
    AnsiString LiteralText(Word Offset) const {
        const std::size_t At = Literal(Offset, 0);
        std::size_t End = At;
        while (End < FData.size() && FData[End] != 0)
            ++End;
        // Text must end in a zero byte inside the buffer; reaching the end without one is refused.
        if (End >= FData.size()) Bad();
        return AnsiString(reinterpret_cast<const char*>(FData.data()) + At, End - At);
    }
    Variant Constant(Integer Node);
    Variant Function(Integer Node, Integer Depth);
    Variant List(Integer Node, Integer Depth);

    // Both members are references, so the buffer and the function must outlive the evaluator.
    const TExprData& FData;
    const TkbmFieldValueFunc& FFieldValue;
    Word FLiteralStart = 0;
    // A tree visits each node once; data that makes the walk longer than the
    // data has nodes shares or loops nodes and is refused.
    std::size_t FVisits = 0;
};

// Null and empty are treated as one, because absent list elements and unassigned results arrive as
// empty while null fields arrive as Null.
bool IsNullish(const Variant& V) {
    return VarIsNull(V) || VarIsEmpty(V);
}

bool ToBool(const Variant& V) {
    if (IsNullish(V)) return false;
    return V.AsBoolean();
}

// The elements of an array up to its first empty one.
std::vector<Variant> ArrayElements(const Variant& V) {
    std::vector<Variant> Result;
    if (!VarIsArray(V)) return Result;
    const Integer Low = VarArrayLowBound(V, 1);
    const Integer High = VarArrayHighBound(V, 1);
    for (Integer I = Low; I <= High; ++I) {
        Variant E = V.GetElement(I);
        // Only an empty element ends the list; Null is kept. The elements 1, Null, empty, 4 yield
        // 1 and Null.
        if (VarIsEmpty(E)) break;
        Result.push_back(E);
    }
    return Result;
}

bool MaskMatches(const AnsiString& Text, const AnsiString& Mask) {
    try {
        return MatchesMask(Text, Mask);
    } catch (EMaskException& E) {
        // A malformed mask becomes a filter error, so callers have one exception type to handle.
        throw EMemTableFilterError(E.GetMessage());
    }
}

} // namespace

// A constant node carries three words: field type, size in bytes, and offset into the literal
// area. Fixed-size types are copied out with memcpy because the literal may be unaligned. Text
// ignores the size and runs to its zero byte.
Variant TEvaluator::Constant(Integer Node) {
    const Word DataType = NodeWord(Node, 0);
    const Word Size = NodeWord(Node, 1);
    const Word Offset = NodeWord(Node, 2);
    // Checks both the size the node declares and the bytes really present. A declared size larger
    // than N is accepted, and the surplus is not read.
    auto Need = [&](std::size_t N) -> const Byte* {
        if (Size < N && N != 0) Bad();
        return FData.data() + Literal(Offset, N);
    };
    switch (DataType) {
    case ftString:
    case ftFixedChar:
        return LiteralText(Offset);
    case ftSmallint:
    case ftWord: {
        const Byte* P = Need(2);
        SmallInt V;
        std::memcpy(&V, P, 2);
        return Variant(static_cast<short>(V));
    }
    case ftInteger:
    case ftAutoInc: {
        const Byte* P = Need(4);
        Integer V;
        std::memcpy(&V, P, 4);
        return Variant(V);
    }
    case ftFloat:
    case ftCurrency: {
        const Byte* P = Need(8);
        double V;
        std::memcpy(&V, P, 8);
        return Variant(V);
    }
    case ftWideString:
    case ftGuid: {
        // The text as the parser stores it, widened.
        const AnsiString S = LiteralText(Offset);
        return Variant(Variant(S).AsWideString());
    }
    // Stored as a 16-bit word in which any nonzero value means true.
    case ftBoolean: {
        const Byte* P = Need(2);
        Word V;
        std::memcpy(&V, P, 2);
        return Variant(V != 0);
    }
    case ftDate: {
        const Byte* P = Need(4);
        Integer Day;
        std::memcpy(&Day, P, 4);
        // The stored number is a day count; subtracting DateDelta moves it to the TDateTime scale,
        // where 0 is 30 December 1899.
        return VarFromDateTime(static_cast<TDateTime>(Day) - DateDelta);
    }
    case ftTime: {
        const Byte* P = Need(4);
        Integer MSecs;
        std::memcpy(&MSecs, P, 4);
        // Milliseconds since midnight become a fraction of a day: 43200000 / 86400000 = 0.5, which
        // is noon. The cast comes first so that the division is not done in integers.
        return VarFromDateTime(static_cast<TDateTime>(MSecs) / MSecsPerDay);
    }
    case ftDateTime: {
        const Byte* P = Need(8);
        double MSecs;
        std::memcpy(&MSecs, P, 8);
        // A millisecond count that cannot be converted to a date is reported as a filter error.
        try {
            return VarFromDateTime(TimeStampToDateTime(MSecsToTimeStamp(MSecs)));
        } catch (Exception& E) {
            throw EMemTableFilterError(E.GetMessage());
        }
    }
    case ftTimeStamp: {
        const Byte* P = Need(sizeof(TSQLTimeStamp));
        TSQLTimeStamp TS;
        std::memcpy(&TS, P, sizeof(TS));
        return VarSQLTimeStampCreate(TS);
    }
    case ftBCD:
    case ftFMTBcd: {
        const Byte* P = Need(sizeof(TBcd));
        TBcd B;
        std::memcpy(&B, P, sizeof(B));
        Currency C;
        // The value continues as Currency, which holds four decimals; one that cannot be converted
        // is refused.
        if (!BCDToCurr(B, C)) throw EMemTableFilterError("Invalid filter data");
        return Variant(C);
    }
    default:
        throw EMemTableFilterError("Unknown fieldtype (%d)", {static_cast<Integer>(DataType)});
    }
}

// Evaluates the listed nodes into one flat array. A list of one collapses to a plain text value,
// so Function and the IN operator must handle both shapes.
Variant TEvaluator::List(Integer Node, Integer Depth) {
    // Elements end at a 0 word; the list is as long as it is written.
    std::vector<Variant> Values;
    for (Integer I = 0;; ++I) {
        const Word Element = NodeWord(Node, I);
        // Because 0 ends the list, the node at offset 0, where kbmFilterAccepts starts, can never
        // be an element.
        if (Element == 0) break;
        Variant V;
        Eval(Element, V, Depth + 1);
        // A nested list is spliced in, not stored as an array within the array: 1, (2, 3) becomes
        // 1, 2, 3.
        if (VarIsArray(V)) {
            for (const Variant& E : ArrayElements(V))
                Values.push_back(E);
        } else
            Values.push_back(V);
        if (I > 0xFFFF) Bad();
    }
    if (Values.size() == 1) {
        if (IsNullish(Values[0])) return Null();
        // The single value is turned into text, so a list holding only 5 gives "5" and later
        // comparisons are made against that string.
        return Variant(VarToStr(Values[0]));
    }
    // With no values the upper bound is held at 0, giving one unset element. ArrayElements stops
    // at it, so IN on such a list finds nothing.
    Variant Result = VarArrayCreate({0, std::max(static_cast<Integer>(Values.size()) - 1, 0)}, varVariant);
    for (std::size_t I = 0; I < Values.size(); ++I)
        Result.PutElement(static_cast<Integer>(I), Values[I]);
    return Result;
}

// Word 0 locates the function name and word 1 is the argument node, which may be a list. Names are
// matched without regard to case.
Variant TEvaluator::Function(Integer Node, Integer Depth) {
    const AnsiString Name = AnsiUpperCase(LiteralText(NodeWord(Node, 0)));
    Variant Arg;
    // The argument is evaluated before the name is looked at, so even GETDATE needs a valid
    // argument node. Doing it outside the try keeps errors from the argument's own subtree from
    // being reworded below.
    Eval(NodeWord(Node, 1), Arg, Depth + 1);
    // Lets a plain value act as a list of one. A parameter beyond the end comes back empty instead
    // of raising an error.
    auto Element = [&](Integer I) -> Variant {
        if (!VarIsArray(Arg)) return I == 0 ? Arg : Variant();
        const Integer Low = VarArrayLowBound(Arg, 1);
        if (Low + I > VarArrayHighBound(Arg, 1)) return Variant();
        return Arg.GetElement(Low + I);
    };
    try {
        if (Name == "UPPER" || Name == "LOWER") {
            if (IsNullish(Arg)) return Null();
            return Name == "UPPER" ? Variant(UpperCase(Arg.AsString())) : Variant(LowerCase(Arg.AsString()));
        }
        if (Name == "SUBSTRING") {
            // A null text (a null field) gives null like the other functions.
            if (IsNullish(Arg) || IsNullish(Element(0))) return Null();
            const AnsiString Text = Element(0).AsString();
            const Variant StartV = Element(1);
            Integer Start = StartV.AsInteger();
            Integer Length = IsNullish(Element(2)) ? 0 : Element(2).AsInteger();
            // A length that is absent or 0 is first looked for after a comma in the start text.
            // Failing that, the whole text size is used and Copy stops at the end: "abcdef" from 3
            // gives "cdef".
            if (Length == 0) {
                const AnsiString StartText = StartV.AsString();
                const Integer Comma = Pos(',', StartText);
                if (Comma > 0)
                    Length =
                        StrToInt(Trim(Copy(StartText, Comma + 1, static_cast<Integer>(StartText.size()))));
                else
                    Length = static_cast<Integer>(Text.size());
            }
            return Variant(Copy(Text, Start, Length));
        }
        if (Name == "TRIM" || Name == "TRIMLEFT" || Name == "TRIMRIGHT") {
            if (IsNullish(Arg)) return Null();
            const AnsiString S = Arg.AsString();
            return Variant(Name == "TRIM" ? Trim(S) : Name == "TRIMLEFT" ? TrimLeft(S) : TrimRight(S));
        }
        if (Name == "GETDATE") return VarFromDateTime(Now());
        if (Name == "YEAR" || Name == "MONTH" || Name == "DAY") {
            if (IsNullish(Arg)) return Null();
            Word Y, M, D;
            DecodeDate(VarToDateTime(Arg), Y, M, D);
            return Variant(static_cast<short>(Name == "YEAR" ? Y : Name == "MONTH" ? M : D));
        }
        if (Name == "HOUR" || Name == "MINUTE" || Name == "SECOND") {
            if (IsNullish(Arg)) return Null();
            Word H, N, S, Ms;
            DecodeTime(VarToDateTime(Arg), H, N, S, Ms);
            return Variant(static_cast<short>(Name == "HOUR" ? H : Name == "MINUTE" ? N : S));
        }
        if (Name == "DATE") {
            if (VarIsArray(Arg)) {
                // Works on a copy, so the format given in the filter does not alter the global
                // settings.
                TFormatSettings Settings = FormatSettings;
                Settings.ShortDateFormat = Element(1).AsString();
                return VarFromDateTime(StrToDate(Element(0).AsString(), Settings));
            }
            // With a single argument the result is the whole day number as an integer: 45000.75
            // gives 45000.
            return Variant(static_cast<Integer>(VarToDateTime(Arg)));
        }
        if (Name == "TIME") {
            if (VarIsArray(Arg)) {
                TFormatSettings Settings = FormatSettings;
                Settings.LongTimeFormat = Element(1).AsString();
                return VarFromDateTime(StrToTime(Element(0).AsString(), Settings));
            }
            const TDateTime V = VarToDateTime(Arg);
            // Keeps only the part after the day number, as a plain double: 45000.75 gives 0.75,
            // which is 18:00.
            return Variant(static_cast<double>(V - static_cast<double>(static_cast<Int64>(V))));
        }
    } catch (EMemTableFilterError&) {
        // Filter errors pass unchanged; this handler must come first or the general one below
        // would replace their message.
        throw;
    } catch (Exception&) {
        throw EMemTableFilterError("Invalid or missing parameter for function %s", {Name});
    }
    throw EMemTableFilterError("Invalid function name %s", {Name});
}

void TEvaluator::Eval(Integer Node, Variant& Result, Integer Depth) {
    // The depth limit protects the stack, while the visit count bounds the total work when nodes
    // are shared between branches.
    if (Depth > MaxDepth || ++FVisits > FData.size() / static_cast<std::size_t>(CANHDRSIZE) + 1) Bad();
    const std::size_t Start = NodeStart(Node);
    // Only the low byte of the class and operator fields is used; the upper bits are ignored.
    const Cardinal Class = Word32(Start) & 0xFF;
    const Cardinal Op = Word32(Start + 4) & 0xFF;
    switch (Class) {
    case nodeUNARY: {
        Variant A;
        switch (Op) {
        case coISBLANK:
        case coNOTBLANK:
            Eval(NodeWord(Node, 0), A, Depth + 1);
            // This test gives true or false even for a null operand, so a filter can select null
            // fields with it.
            Result = Variant(Op == coISBLANK ? IsNullish(A) : !IsNullish(A));
            return;
        case coNOT:
            Eval(NodeWord(Node, 0), A, Depth + 1);
            // NOT of null stays null, and kbmFilterAccepts then rejects the record.
            Result = IsNullish(A) ? Null() : VarNot(A);
            return;
        case coMINUS:
            Eval(NodeWord(Node, 0), A, Depth + 1);
            Result = IsNullish(A) ? Null() : VarNeg(A);
            return;
        case coUPPER:
        case coLOWER:
            Eval(NodeWord(Node, 0), A, Depth + 1);
            Result = IsNullish(A)
                         ? Null()
                         : Variant(Op == coUPPER ? UpperCase(A.AsString()) : LowerCase(A.AsString()));
            return;
        default:
            // Result keeps what the caller passed in; for the fresh Variants used in this file
            // that means empty, hence null.
            return;
        }
    }
    case nodeBINARY: {
        Variant A, B;
        switch (Op) {
        case coEQ:
        case coNE:
        case coGT:
        case coLT:
        case coGE:
        case coLE: {
            Eval(NodeWord(Node, 0), A, Depth + 1);
            Eval(NodeWord(Node, 1), B, Depth + 1);
            if (IsNullish(A) || IsNullish(B)) {
                // A comparison with null is false, not null, so an enclosing NOT turns it into
                // true: with a null field, NOT (Field = 1) accepts the record.
                Result = Variant(false);
                return;
            }
            // The table is indexed by Op - coEQ, so its order must follow the numeric order of the
            // six operator constants.
            static const TVarOp Ops[] = {opCmpEQ, opCmpNE, opCmpGT, opCmpLT, opCmpGE, opCmpLE};
            Result = Variant(VarCompareOp(A, B, Ops[Op - coEQ]));
            return;
        }
        case coAND:
        case coOR:
            // Both sides are evaluated before either is tested, so an error on the right surfaces
            // even when the left would settle the result.
            Eval(NodeWord(Node, 0), A, Depth + 1);
            Eval(NodeWord(Node, 1), B, Depth + 1);
            // Null on either side makes the result false, for OR as well: true OR null gives
            // false.
            if (IsNullish(A) || IsNullish(B)) {
                Result = Variant(false);
                return;
            }
            Result = Variant(ToBool(Op == coAND ? VarAnd(A, B) : VarOr(A, B)));
            return;
        case coADD:
        case coSUB:
        case coMUL:
        case coDIV:
        case coMOD:
        case coREM: {
            Eval(NodeWord(Node, 0), A, Depth + 1);
            Eval(NodeWord(Node, 1), B, Depth + 1);
            if (IsNullish(A) || IsNullish(B)) {
                // Arithmetic passes null on, unlike the comparisons; a comparison around it then
                // yields false.
                Result = Null();
                return;
            }
            // Indexed by Op - coADD, so the order must match the operator constants. coMOD and
            // coREM share opModulus.
            static const TVarOp Ops[] = {opAdd, opSubtract, opMultiply, opDivide, opModulus, opModulus};
            Result = VarBinaryOp(A, B, Ops[Op - coADD]);
            return;
        }
        case coLIKE:
            Eval(NodeWord(Node, 0), A, Depth + 1);
            Eval(NodeWord(Node, 1), B, Depth + 1);
            // The null tests come first, so the mask code is not reached with a null operand.
            Result = Variant(!IsNullish(A) && !IsNullish(B) && MaskMatches(A.AsString(), B.AsString()));
            return;
        case coIN: {
            Eval(NodeWord(Node, 0), A, Depth + 1);
            Eval(NodeWord(Node, 1), B, Depth + 1);
            if (IsNullish(A) || IsNullish(B)) {
                Result = Variant(false);
                return;
            }
            if (VarIsArray(B)) {
                bool Found = false;
                for (const Variant& E : ArrayElements(B))
                    if (!IsNullish(E) && VarCompareOp(A, E, opCmpEQ)) {
                        Found = true;
                        break;
                    }
                Result = Variant(Found);
            } else
                Result = Variant(VarCompareOp(A, B, opCmpEQ));
            return;
        }
        default:
            throw EMemTableFilterError("Operator not supported (%d).", {static_cast<Integer>(Op)});
        }
    }
    // Compares two operands as text. The words are, in order, a case flag, a partial length and
    // the two operand nodes.
    case nodeCOMPARE: {
        if (Op != coEQ && Op != coNE && Op != coLIKE)
            throw EMemTableFilterError("Operator not supported (%d).", {static_cast<Integer>(Op)});
        const Word CaseIns = NodeWord(Node, 0);
        const Word Partial = NodeWord(Node, 1);
        Variant A, B;
        Eval(NodeWord(Node, 2), A, Depth + 1);
        Eval(NodeWord(Node, 3), B, Depth + 1);
        if (IsNullish(A) || IsNullish(B)) {
            Result = Variant(false);
            return;
        }
        // LIKE returns before the case flag and partial length are applied, so those two affect
        // only equality and inequality.
        if (Op == coLIKE) {
            Result = Variant(MaskMatches(A.AsString(), B.AsString()));
            return;
        }
        AnsiString S1 = A.AsString(), S2 = B.AsString();
        if (CaseIns == 1) {
            S1 = AnsiUpperCase(S1);
            S2 = AnsiUpperCase(S2);
        }
        if (Partial > 0) {
            // Both sides are cut to at most Partial characters. With Partial 5, "Smithson" equals
            // "Smith", but "Smi" does not, as it is still shorter.
            S1 = S1.substr(0, std::min<std::size_t>(S1.size(), Partial));
            S2 = S2.substr(0, std::min<std::size_t>(S2.size(), Partial));
        }
        Result = Variant(Op == coEQ ? S1 == S2 : S1 != S2);
        return;
    }
    case nodeFIELD:
        if (Op != coFIELD2) throw EMemTableFilterError("Unknown operator (%d)", {static_cast<Integer>(Op)});
        // Word 1 locates the field name in the literal area; word 0 is not used. The caller's
        // function supplies the value.
        Result = FFieldValue(LiteralText(NodeWord(Node, 1)));
        return;
    case nodeCONST:
        if (Op != coCONST2) return;
        Result = Constant(Node);
        return;
    case nodeFUNC:
        if (Op != coFUNC2)
            throw EMemTableFilterError("Operator not supported (%d).", {static_cast<Integer>(Op)});
        // Depth is passed as it is, because Function and List add one when they evaluate their
        // children.
        Result = Function(Node, Depth);
        return;
    case nodeLISTELEM:
        if (Op != coLISTELEM2)
            throw EMemTableFilterError("Operator not supported (%d).", {static_cast<Integer>(Op)});
        Result = List(Node, Depth);
        return;
    default:
        throw EMemTableFilterError("iClass Out of range (%d)", {static_cast<Integer>(Class)});
    }
}

void EvaluateFilterNode(const TExprData& Data, Integer NodeOffset, Variant& Result,
                        const TkbmFieldValueFunc& FieldValue) {
    // A new evaluator for each call gives each walk a full visit budget.
    TEvaluator E(Data, FieldValue);
    try {
        E.Eval(NodeOffset, Result, 0);
    } catch (EMemTableFilterError&) {
        throw;
    } catch (EVariantError& Err) {
        throw EMemTableFilterError(Err.GetMessage());
    } catch (EConvertError& Err) {
        throw EMemTableFilterError(Err.GetMessage());
    }
}

bool kbmFilterAccepts(const TExprData& Data, const TkbmFieldValueFunc& FieldValue) {
    Variant V;
    EvaluateFilterNode(Data, 0, V, FieldValue);
    // A filter that yields null or nothing rejects the record, so this test must precede the
    // Boolean conversion.
    if (IsNullish(V)) return false;
    // This conversion happens after EvaluateFilterNode has returned, outside its handlers, so a
    // result that cannot become a Boolean needs its own translation.
    try {
        return V.AsBoolean();
    } catch (EVariantError& Err) {
        throw EMemTableFilterError(Err.GetMessage());
    }
}
