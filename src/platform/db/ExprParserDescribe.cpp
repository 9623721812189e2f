// DescribeFilterData: the filter data (layout in ExprParser.h) read back as
// text. Every offset is checked against the bytes actually there.
#include "platform/db/ExprParser.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"

#include <cstring>

namespace {

// A depth limit alone would not bound the work. When both operands of a binary node name the same
// child, each level doubles the visits, so 17 such levels already reach 2^17 = 131072 nodes, past
// the visit limit although the depth is small.
constexpr int MaxDescribeDepth = 2000;
constexpr int MaxDescribeVisits = 100000;

// Keeps a reference to the bytes, so they must outlive the reader. Run has to come first: it sets
// LitStart, the border that separates node reads from literal reads in the other methods.
class TFilterDataReader {
public:
    explicit TFilterDataReader(const TExprData& Data) : D(Data) {}

    AnsiString Run() {
        if (D.size() < static_cast<std::size_t>(CANEXPRSIZE)) Bad();
        const Word Total = Word16(2), NodeStart = Word16(6);
        LitStart = Word16(8);
        // The stored total is 16 bits wide and must match exactly, so data longer than 65535 bytes
        // is refused. The node area must hold at least one node header, while the literal area may
        // be empty.
        if (Total != D.size() || NodeStart != CANEXPRSIZE || LitStart < CANEXPRSIZE + CANHDRSIZE ||
            LitStart > D.size())
            Bad();
        // The root node sits at node offset 0.
        return Node(0, 0);
    }

private:
    const TExprData& D;
    std::size_t LitStart = 0;
    // Offsets may be shared or looping in hostile bytes: bound the walk.
    mutable int Visits = 0;

    [[noreturn]] static void Bad() { throw EDatabaseError("Invalid filter data"); }

    // Low byte first: the bytes 34 12 read as 0x1234.
    Word Word16(std::size_t At) const {
        if (At + 2 > D.size()) Bad();
        return static_cast<Word>(D[At] | (D[At + 1] << 8));
    }
    std::uint32_t Word32(std::size_t At) const {
        return Word16(At) | (static_cast<std::uint32_t>(Word16(At + 2)) << 16);
    }

    // The I-th word of the node at Pos, which must lie in the node area.
    Word Operand(std::size_t Pos, int I) const {
        // Checked against LitStart, not the end of the data, so that a node at the end of its area
        // can't take literal bytes for operands.
        std::size_t At = Pos + CANHDRSIZE + 2 * static_cast<std::size_t>(I);
        if (At + 2 > LitStart) Bad();
        return Word16(At);
    }

    // Value bytes of a literal: Size bytes from literal offset Offset.
    const Byte* Literal(Word Offset, std::size_t Size) const {
        std::size_t At = LitStart + Offset;
        // The first test must precede the subtraction, which would wrap around for an offset past
        // the end. A size of 0 exactly at the end passes, and the pointer must then not be read.
        if (At > D.size() || Size > D.size() - At) Bad();
        return D.data() + At;
    }

    AnsiString Text(Word Offset) const {
        std::size_t At = LitStart + Offset;
        if (At >= D.size()) Bad();
        const Byte* P = D.data() + At;
        // The search stops at the end of the data, so a name without its terminating zero is
        // refused instead of being read past the buffer.
        const void* End = std::memchr(P, 0, D.size() - At);
        if (!End) Bad();
        return AnsiString(reinterpret_cast<const char*>(P), static_cast<const Byte*>(End) - P);
    }

    static const char* UnaryName(int Op) {
        switch (Op) {
        case coISBLANK:
            return "is-null";
        case coNOTBLANK:
            return "not-null";
        case coNOT:
            return "not";
        case coMINUS:
            return "neg";
        case coUPPER:
            return "upper";
        case coLOWER:
            return "lower";
        default:
            return nullptr;
        }
    }

    static const char* BinaryName(int Op) {
        switch (Op) {
        case coEQ:
            return "=";
        case coNE:
            return "<>";
        case coGT:
            return ">";
        case coLT:
            return "<";
        case coGE:
            return ">=";
        case coLE:
            return "<=";
        case coAND:
            return "and";
        case coOR:
            return "or";
        case coADD:
            return "+";
        case coSUB:
            return "-";
        case coMUL:
            return "*";
        case coDIV:
            return "/";
        case coMOD:
            return "mod";
        case coREM:
            return "rem";
        case coLIKE:
            return "like";
        case coIN:
            return "in";
        default:
            return nullptr;
        }
    }

    // An operator without a name is printed by its number, so the description still shows it.
    static AnsiString OpName(const char* Name, int Op) {
        return Name ? AnsiString(Name) : Format("op%d", {Op});
    }

    // Doubles embedded quotes, so it's becomes 'it''s' and the end of the text stays unambiguous.
    static AnsiString Quote(const AnsiString& S) {
        AnsiString R = "'";
        for (char C : S) {
            R += C;
            if (C == '\'') R += '\'';
        }
        return R + "'";
    }

    // Literal has checked only that Size bytes exist. Each case must therefore fix the size,
    // through Need or its own test, before it reads P at fixed positions.
    AnsiString Constant(int Type, Word Size, Word Offset) const {
        static const TFormatSettings Dot;
        const Byte* P = Literal(Offset, Size);
        auto Need = [&](std::size_t N) {
            if (Size != N) Bad();
        };
        // Built from single bytes because a literal may start at an unaligned address.
        auto I16 = [&](std::size_t At) { return static_cast<SmallInt>(P[At] | (P[At + 1] << 8)); };
        // The casts to Word stop the sign of the low half from spreading into the high half: FF FF
        // 00 00 gives 65535, not -1.
        auto I32 = [&](std::size_t At) {
            return static_cast<Integer>(static_cast<std::uint32_t>(static_cast<Word>(I16(At))) |
                                        (static_cast<std::uint32_t>(static_cast<Word>(I16(At + 2))) << 16));
        };
        auto F64 = [&]() {
            std::uint64_t Bits = 0;
            for (int K = 7; K >= 0; --K)
                Bits = (Bits << 8) | P[K];
            double V;
            std::memcpy(&V, &Bits, sizeof V);
            return V;
        };
        // Values that the conversion routines reject end in the same EDatabaseError as bad
        // offsets.
        try {
            switch (Type) {
            case ftString: {
                // The last counted byte must be the terminator, which keeps strlen inside the
                // literal. An earlier zero ends the text there.
                if (Size == 0 || P[Size - 1] != 0) Bad();
                return Quote(AnsiString(reinterpret_cast<const char*>(P),
                                        std::strlen(reinterpret_cast<const char*>(P))));
            }
            case ftSmallint:
            case ftWord:
                Need(2);
                return Format("%s:%d", {AnsiString(FieldTypeNames[Type]), static_cast<Integer>(I16(0))});
            case ftInteger:
            case ftAutoInc:
                Need(4);
                return Type == ftInteger ? Format("%d", {I32(0)}) : Format("AutoInc:%d", {I32(0)});
            case ftFloat:
            case ftCurrency:
                Need(8);
                return AnsiString(FieldTypeNames[Type]) + ":" + FloatToStr(F64(), Dot);
            case ftBoolean:
                Need(2);
                return I16(0) ? "True" : "False";
            case ftDate: {
                Need(4);
                TTimeStamp TS;
                TS.Date = I32(0);
                return "Date:" + FormatDateTime("yyyy-mm-dd", TimeStampToDateTime(TS), Dot);
            }
            case ftTime: {
                Need(4);
                TTimeStamp TS;
                // The literal holds only the time of day; DateDelta supplies the day on which
                // TDateTime counts zero.
                TS.Date = DateDelta;
                TS.Time = I32(0);
                return "Time:" + FormatDateTime("hh:nn:ss.zzz", TimeStampToDateTime(TS), Dot);
            }
            case ftDateTime: {
                Need(8);
                return "DateTime:" + FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz",
                                                    TimeStampToDateTime(MSecsToTimeStamp(F64())), Dot);
            }
            case ftTimeStamp:
                Need(16);
                // Six 16-bit parts fill bytes 0 to 11 and the 32-bit fraction follows at 12, which
                // makes up the 16 bytes. Only the year is read as signed.
                return Format("TimeStamp:%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%d",
                              {static_cast<Integer>(I16(0)), static_cast<Integer>(static_cast<Word>(I16(2))),
                               static_cast<Integer>(static_cast<Word>(I16(4))),
                               static_cast<Integer>(static_cast<Word>(I16(6))),
                               static_cast<Integer>(static_cast<Word>(I16(8))),
                               static_cast<Integer>(static_cast<Word>(I16(10))), I32(12)});
            case ftBCD:
            case ftFMTBcd: {
                Need(sizeof(TBcd));
                TBcd Bcd;
                std::memcpy(&Bcd, P, sizeof Bcd);
                return AnsiString(FieldTypeNames[Type]) + ":" + BcdToStr(Bcd, Dot);
            }
            default:
                break;
            }
        } catch (const EConvertError&) {
            Bad();
        } catch (const EBcdException&) {
            Bad();
        }
        // Types without a case above are dumped as hex, bytes 0A FF as 0AFF. FieldTypeNames is not
        // indexed here, since Type may be any 16-bit number.
        AnsiString Hex;
        for (Word K = 0; K < Size; ++K)
            Hex += IntToHex(static_cast<Integer>(P[K]), 2);
        return Format("Type%d:%s", {Type, Hex});
    }

    // Offset 0 can end the list because it belongs to the root, which is no list element. Without
    // that zero, Operand raises once the words reach the literal area.
    AnsiString List(std::size_t Pos, int Depth) const {
        AnsiString R = "(list";
        for (int I = 0;; ++I) {
            Word Element = Operand(Pos, I);
            if (Element == 0) break;
            R += " " + Node(Element, Depth + 1);
        }
        return R + ")";
    }

    // Offset counts from the end of the expression header. Every recursive step passes through
    // here, so this one test bounds loops and shared nodes alike.
    AnsiString Node(Word Offset, int Depth) const {
        if (Depth > MaxDescribeDepth || ++Visits > MaxDescribeVisits) Bad();
        const std::size_t Pos = static_cast<std::size_t>(CANEXPRSIZE) + Offset;
        if (Pos + CANHDRSIZE > LitStart) Bad();
        const int Class = static_cast<int>(Word32(Pos) & 0xFF);
        const int Op = static_cast<int>(Word32(Pos + 4) & 0xFF);
        switch (Class) {
        case nodeUNARY:
            return "(" + OpName(UnaryName(Op), Op) + " " + Node(Operand(Pos, 0), Depth + 1) + ")";
        case nodeBINARY:
            return "(" + OpName(BinaryName(Op), Op) + " " + Node(Operand(Pos, 0), Depth + 1) + " " +
                   Node(Operand(Pos, 1), Depth + 1) + ")";
        // The first two operands are plain numbers, not node offsets; the compared nodes are
        // operands 2 and 3. With 1 and 0 the result looks like (=/1/0 [NAME] 'x').
        case nodeCOMPARE:
            return "(" + OpName(BinaryName(Op), Op) +
                   Format("/%d/%d ",
                          {static_cast<Integer>(Operand(Pos, 0)), static_cast<Integer>(Operand(Pos, 1))}) +
                   Node(Operand(Pos, 2), Depth + 1) + " " + Node(Operand(Pos, 3), Depth + 1) + ")";
        case nodeFIELD:
            if (Op != coFIELD2) Bad();
            return "[" + Text(Operand(Pos, 1)) + "]";
        case nodeCONST:
            if (Op != coCONST2) Bad();
            // Operands in order: type, size, literal offset.
            return Constant(Operand(Pos, 0), Operand(Pos, 1), Operand(Pos, 2));
        case nodeFUNC: {
            if (Op != coFUNC2) Bad();
            return "(" + Text(Operand(Pos, 0)) + " " + Node(Operand(Pos, 1), Depth + 1) + ")";
        }
        case nodeLISTELEM:
            if (Op != coLISTELEM2) Bad();
            return List(Pos, Depth);
        default:
            Bad();
        }
    }
};

} // namespace

// Each call uses a fresh reader, so the visit count starts at zero. Malformed data raises
// EDatabaseError.
AnsiString DescribeFilterData(const TExprData& Data) {
    return TFilterDataReader(Data).Run();
}
