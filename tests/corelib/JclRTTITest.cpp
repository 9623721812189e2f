/*
 * Checks the run-time type descriptions: a type record, taken from a real type or filled in by
 * hand, is wrapped by JclTypeInfoFor, and Supports then asks the wrapper for the interface that
 * fits its kind. Descriptions and declarations are written to a collecting output object and
 * compared as lines. The set tests turn bit patterns into text and back, and watch the bytes next
 * to the set for stray writes.
 */
#include "corelib/JclRTTI.h"

#include "corelib/JclErrors.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

enum TColorKind { Red, Green, Blue };
K_ENUM_INFO(TColorKind, Red, Green, Blue)

enum TLetter { a, b, c, d };
K_ENUM_INFO(TLetter, a, b, c, d)

// Collects the lines, indented two blanks per level.
class TTextOutput : public TInterfacedObject, public virtual IJclInfoOutput {
    K_CLASS(TTextOutput, TInterfacedObject)
public:
    std::vector<AnsiString> Lines;
    void Write(const AnsiString& Text) override { FLine += Text; }
    void Writeln(const AnsiString& Text) override {
        // The indentation is taken when the line is finished, not when its first piece was
        // written.
        Lines.push_back(AnsiString(2 * FIndent, ' ') + FLine + Text);
        FLine.clear();
    }
    void Indent() override { ++FIndent; }
    void Outdent() override { --FIndent; }
    // Text that was written but not yet ended by Writeln. It is not part of Lines.
    AnsiString Pending() const { return FLine; }

private:
    AnsiString FLine;
    int FIndent = 0;
};

// A class of the persistent family with properties of its own.
class TGadget : public TPersistent {
    K_CLASS(TGadget, TPersistent)
public:
    static void Published(TPublisher& P) {
        // The declared default equals the initial value of FSize. It appears as "[default 3]" in
        // the description and "default 3" in the declaration.
        P.Prop("Size", &TGadget::GetSize, &TGadget::SetSize).Default(3);
        // With no setter the property is read-only, and its declaration has no write clause.
        P.Prop("Letter", &TGadget::GetLetter, nullptr);
    }
    Integer GetSize() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    TLetter GetLetter() const { return a; }

private:
    Integer FSize = 3;
};

// A class outside the persistent family: no parent information.
class TLoose : public TObject {
    K_CLASS(TLoose, TObject)
};

// Keep holds a reference while the output is in use, and the raw pointer gives access to Lines,
// which the interface does not offer. The lines are copied into the result before Keep releases
// the object.
std::vector<AnsiString> Describe(PTypeInfo Info) {
    auto* Out = new TTextOutput();
    TInterfacePtr<IJclInfoOutput> Keep(Out);
    JclTypeInfoFor(Info)->DescribeTo(Out);
    return Out->Lines;
}

// Works like Describe, but can also hand back the unfinished text, which would otherwise be lost
// with the output object.
std::vector<AnsiString> Declare(PTypeInfo Info, AnsiString* Pending = nullptr) {
    auto* Out = new TTextOutput();
    TInterfacePtr<IJclInfoOutput> Keep(Out);
    JclTypeInfoFor(Info)->DeclareTo(Out);
    if (Pending) *Pending = Out->Pending();
    return Out->Lines;
}

// Compares whole lines, so leading blanks count and a match also confirms the indentation level.
bool Has(const std::vector<AnsiString>& Lines, const AnsiString& Line) {
    for (const AnsiString& L : Lines)
        if (L == Line) return true;
    return false;
}

// Builds a record for a type that has no C++ counterpart, such as a subrange. BaseType and
// NameList are left for the caller to fill. The tests pass on the address of the result, so it has
// to be kept in a named local.
TTypeInfo Ordinal(TTypeKind Kind, const char* Name, TOrdType Ord, Integer Min, Integer Max) {
    TTypeInfo T;
    T.Kind = Kind;
    T.Name = Name;
    T.Data.OrdType = Ord;
    T.Data.MinValue = Min;
    T.Data.MaxValue = Max;
    return T;
}

} // namespace

TEST(JclRTTI, ObjectsByKind) {
    struct Case {
        PTypeInfo Info;
        const TGUID& Interface;
    };
    const Case Cases[] = {
        {TypeInfo<Integer>(), IJclOrdinalRangeTypeInfo::IID()},
        {TypeInfo<char>(), IJclOrdinalRangeTypeInfo::IID()},
        {TypeInfo<TColorKind>(), IJclEnumerationTypeInfo::IID()},
        {TypeInfo<double>(), IJclFloatInfo::IID()},
        {SetTypeInfo("TLetters", TypeInfo<TLetter>()), IJclSetInfo::IID()},
        {ClassTypeInfo(TGadget::ClassRef()), IJclClassInfo::IID()},
        {TypeInfo<TNotifyEvent>(), IJclEventInfo::IID()},
        {TypeInfo<Int64>(), IJclInt64Info::IID()},
    };
    for (const Case& C : Cases) {
        IJclTypeInfoPtr Info = JclTypeInfoFor(C.Info);
        ASSERT_TRUE(Info) << C.Info->Name;
        EXPECT_TRUE(Supports(static_cast<IInterface*>(Info.Get()), C.Interface)) << C.Info->Name;
        EXPECT_EQ(C.Info->Name, Info->GetTypeName());
    }
    IJclTypeInfoPtr Text = JclTypeInfoFor(TypeInfo<AnsiString>());
    // A string type gets an info object too, but one without the ordinal interface. Only a null
    // record gives a null result.
    EXPECT_FALSE(Supports(static_cast<IInterface*>(Text.Get()), IJclOrdinalTypeInfo::IID()));
    EXPECT_FALSE(JclTypeInfoFor(nullptr));
}

TEST(JclRTTI, EnumerationNames) {
    TInterfacePtr<IJclEnumerationTypeInfo> E;
    // The temporary wrapper lives until the end of this full expression. After that, E's own
    // reference keeps the object alive.
    ASSERT_TRUE(Supports(static_cast<IInterface*>(JclTypeInfoFor(TypeInfo<TColorKind>()).Get()), E));
    EXPECT_EQ("Green", E->GetValueName(1));
    // An ordinal without a name gives an empty text, while an unknown name gives -1. The name
    // search ignores case.
    EXPECT_EQ("", E->GetValueName(7));
    EXPECT_EQ(2, E->FindValueName("bLuE"));
    EXPECT_EQ(-1, E->FindValueName("Pink"));
    // A full enumeration is its own base, and the very same object is returned, not a second
    // wrapper.
    EXPECT_EQ(E.Get(), E->GetBaseEnum().Get());
    EXPECT_EQ(0, E->GetLowValue());
    EXPECT_EQ(2, E->GetHighValue());
    // A subrange names its values from its base.
    TTypeInfo Sub = Ordinal(tkEnumeration, "TGreenBlue", otUByte, 1, 2);
    Sub.Data.BaseType = TypeInfo<TColorKind>();
    TInterfacePtr<IJclEnumerationTypeInfo> S;
    ASSERT_TRUE(Supports(static_cast<IInterface*>(JclTypeInfoFor(&Sub).Get()), S));
    EXPECT_EQ("TColorKind", S->GetBaseEnum()->GetTypeName());
    // The result is the ordinal in the base type, so green is 1 although it is the first value of
    // the subrange. Red exists in the base but lies outside 1..2 and is not found.
    EXPECT_EQ(1, S->FindValueName("green"));
    EXPECT_EQ(-1, S->FindValueName("red"));
    AnsiString Pending;
    EXPECT_EQ((std::vector<AnsiString>{"TGreenBlue = Green .. Blue; // otUByte"}), Declare(&Sub, &Pending));
}

TEST(JclRTTI, UnsignedLongRangesAreZeroExtended) {
    // The bounds are stored as signed 32-bit values, so the top of an unsigned range is held as
    // -1. With otULong it reads as 4294967295; with otSLong, below, the same bits stay -1.
    TTypeInfo T = Ordinal(tkInteger, "Cardinal", otULong, 0, -1);
    TInterfacePtr<IJclOrdinalRangeTypeInfo> R;
    ASSERT_TRUE(Supports(static_cast<IInterface*>(JclTypeInfoFor(&T).Get()), R));
    EXPECT_EQ(0xFFFFFFFFll, R->GetHighValue());
    TTypeInfo S = Ordinal(tkInteger, "Integer", otSLong, -5, -1);
    ASSERT_TRUE(Supports(static_cast<IInterface*>(JclTypeInfoFor(&S).Get()), R));
    EXPECT_EQ(-1, R->GetHighValue());
}

TEST(JclRTTI, SetsToTextAndBack) {
    PTypeInfo Letters = SetTypeInfo("TLetters", TypeInfo<TLetter>());
    Byte Value = 0b0111; // a, b, c
    AnsiString Text;
    SetValueToText(Letters, &Value, true, Text);
    EXPECT_EQ("[a, b, c]", Text);
    // The third argument chooses the brackets, and the last one joins neighbouring elements into a
    // range.
    SetValueToText(Letters, &Value, true, Text, true);
    EXPECT_EQ("[a .. c]", Text);
    SetValueToText(Letters, &Value, false, Text, true);
    EXPECT_EQ("a .. c", Text);
    Byte Empty = 0;
    SetValueToText(Letters, &Empty, true, Text);
    EXPECT_EQ("[]", Text);

    struct Case {
        const char* Text;
        Byte Expected;
    };
    // Names match in either case, empty items are skipped and a reversed range adds nothing. "[ b
    // , , d ]" sets bits 1 and 3, giving 0b1010.
    const Case Cases[] = {{"[a .. c, d]", 0b1111}, {"", 0},         {"  ", 0},       {"[A, B]", 0b0011},
                          {"[a, b]", 0b0011},      {"d,a", 0b1001}, {"[c .. a]", 0}, {"[]", 0},
                          {"[ b , , d ]", 0b1010}};
    for (const Case& C : Cases) {
        // The high bits start out set, so a conversion that only added elements to the old value
        // would fail.
        Byte V = 0xF0;
        TextToSetValue(Letters, &V, C.Text);
        EXPECT_EQ(C.Expected, V) << C.Text;
    }
}

TEST(JclRTTI, UnknownNamesAndBadNumbersRaise) {
    PTypeInfo Letters = SetTypeInfo("TLetters", TypeInfo<TLetter>());
    Byte V = 0xFF;
    // Caught by hand rather than with EXPECT_THROW, because the message is checked as well.
    try {
        TextToSetValue(Letters, &V, "[x, a]");
        ADD_FAILURE();
    } catch (const EJclRTTIError& E) {
        EXPECT_EQ("Unknown identifier 'x'.", E.GetMessage());
    }
    EXPECT_EQ(0, V); // cleared before the error
    TTypeInfo Small = Ordinal(tkInteger, "TSmall", otUByte, 3, 10);
    PTypeInfo SmallSet = SetTypeInfo("TSmallSetOf3To10", &Small);
    // Elements 3 to 10 occupy bits in the first two bytes; the 0xAA bytes behind them are guards.
    // If "3 .. 200" were carried out before its end was checked, element 16 would already land in
    // Guarded[2].
    Byte Guarded[4] = {0, 0, 0xAA, 0xAA};
    // Elements of an integer set are read as numbers, so a bad one raises EConvertError and not
    // the EJclRTTIError of the enumeration case.
    EXPECT_THROW(TextToSetValue(SmallSet, Guarded, "[3, x]"), EConvertError);
    EXPECT_THROW(TextToSetValue(SmallSet, Guarded, "[11]"), EConvertError);
    EXPECT_THROW(TextToSetValue(SmallSet, Guarded, "[2]"), EConvertError);
    EXPECT_THROW(TextToSetValue(SmallSet, Guarded, "[3 .. 200]"), EConvertError);
    EXPECT_EQ(0xAA, Guarded[2]);
    EXPECT_EQ(0xAA, Guarded[3]);
}

TEST(JclRTTI, IntegerSubrangeSetLayout) {
    TTypeInfo Small = Ordinal(tkInteger, "TSmall", otUByte, 3, 10);
    PTypeInfo SmallSet = SetTypeInfo("TSmallSetOf3To10b", &Small);
    // Bits are placed by ordinal and not by distance from the minimum. The eight elements 3 to 10
    // therefore straddle a byte boundary and need two bytes.
    EXPECT_EQ(2, GetSetSize(SmallSet));
    Byte V[3] = {0, 0, 0x55};
    TextToSetValue(SmallSet, V, "3, 10");
    EXPECT_EQ(0x08, V[0]); // element 3 is bit 3 of the first byte
    EXPECT_EQ(0x04, V[1]); // element 10 is bit 10
    EXPECT_EQ(0x55, V[2]);
    TextToSetValue(SmallSet, V, "3 .. 10");
    AnsiString Text;
    SetValueToText(SmallSet, V, false, Text);
    EXPECT_EQ("3, 4, 5, 6, 7, 8, 9, 10", Text);
    // A range from 3 to 9 still needs its second byte cleared.
    TTypeInfo Seven = Ordinal(tkInteger, "TSeven", otUByte, 3, 9);
    PTypeInfo SevenSet = SetTypeInfo("TSevenSet", &Seven);
    Byte W[2] = {0xFF, 0xFF};
    TextToSetValue(SevenSet, W, "4");
    EXPECT_EQ(0x10, W[0]);
    // Only bits 8 and 9 are checked, and 9 is the highest element. The bits above it are left
    // open.
    EXPECT_EQ(0x00, W[1] & 0x03);
}

TEST(JclRTTI, SetOf256ElementsIsListedCompletely) {
    PTypeInfo Chars = SetTypeInfo("TChars", TypeInfo<char>());
    // 32 bytes hold 256 bits. Ordinal 255 is the edge case, since a byte-sized counter would wrap
    // to 0 there and never pass the end.
    Byte All[32];
    std::memset(All, 0xFF, sizeof All);
    auto Info = JclTypeInfoFor(Chars);
    TInterfacePtr<IJclSetInfo> Set;
    ASSERT_TRUE(Supports(static_cast<IInterface*>(Info.Get()), Set));
    TStringList Lines;
    Set->ElementsToList(All, false, &Lines);
    ASSERT_EQ(256, Lines.GetCount());
    EXPECT_EQ("0", Lines.Get(0));
    EXPECT_EQ("255", Lines.Get(255));
    // Emptied so that the count of one below comes from the second call alone.
    Lines.Clear();
    Set->ElementsToList(All, true, &Lines);
    ASSERT_EQ(1, Lines.GetCount());
    EXPECT_EQ("0 .. 255", Lines.Get(0));
}

TEST(JclRTTI, OrdinalValueText) {
    TTypeInfo Five = Ordinal(tkEnumeration, "TFive", otUByte, 0, 5);
    Five.Data.NameList = {"z0", "z1", "z2", "z3", "z4", "z5"};
    // The record names itself as its base, as a full enumeration does, so the names are found in
    // its own list.
    Five.Data.BaseType = &Five;
    Byte V = 7;
    EXPECT_EQ("Value out of range (ordinal=7).", OrdinalValueText(&Five, &V));
    V = 4;
    EXPECT_EQ("z4", OrdinalValueText(&Five, &V));
}

TEST(JclRTTIWriter, EnumerationDescription) {
    auto Lines = Describe(TypeInfo<TColorKind>());
    EXPECT_EQ("Name: TColorKind", Lines.at(0));
    EXPECT_EQ("Type kind: tkEnumeration", Lines.at(1));
    // Only the label is compared; the value after it is left open.
    EXPECT_EQ(0u, Lines.at(2).find("Type info: "));
    EXPECT_TRUE(Has(Lines, "Ordinal type: otUByte"));
    EXPECT_TRUE(Has(Lines, "Min value: 0"));
    EXPECT_TRUE(Has(Lines, "Max value: 2"));
    EXPECT_EQ("Names: (Red, Green, Blue)", Lines.back());
    EXPECT_EQ((std::vector<AnsiString>{"TColorKind = (Red, Green, Blue); // otUByte"}),
              Declare(TypeInfo<TColorKind>()));
}

TEST(JclRTTIWriter, CharacterRanges) {
    TTypeInfo Printable = Ordinal(tkChar, "TPrintable", otUByte, 32, 126);
    // Printable bounds are shown as quoted characters, the bounds 0 and 255 below as # codes.
    EXPECT_EQ((std::vector<AnsiString>{"TPrintable = ' '..'~'; // otUByte"}), Declare(&Printable));
    TTypeInfo All = Ordinal(tkChar, "TAnyChar", otUByte, 0, 255);
    EXPECT_EQ((std::vector<AnsiString>{"TAnyChar = #0..#255; // otUByte"}), Declare(&All));
    TTypeInfo Numbers = Ordinal(tkInteger, "TSmall", otSByte, -3, 10);
    EXPECT_EQ((std::vector<AnsiString>{"TSmall = -3..10; // otSByte"}), Declare(&Numbers));
}

TEST(JclRTTIWriter, ClassWithoutParentInformation) {
    PTypeInfo Loose = ClassTypeInfo(TLoose::ClassRef());
    auto Lines = Describe(Loose);
    EXPECT_TRUE(Has(Lines, "Class name: TLoose"));
    // Looks for the label at the start of a line, so a parent of whatever name would be noticed.
    for (const AnsiString& L : Lines)
        EXPECT_NE(0u, L.find("Parent: ")) << L;
    EXPECT_TRUE(Has(Lines, "Property count: 0 (0)"));
    // The unit name is read from the record, so the expected text does not depend on where the
    // class is declared.
    EXPECT_EQ((std::vector<AnsiString>{"TLoose = class // unit " + Loose->Data.UnitName, "end;"}),
              Declare(Loose));
}

TEST(JclRTTIWriter, ClassWithProperties) {
    PTypeInfo Gadget = ClassTypeInfo(TGadget::ClassRef());
    auto Lines = Describe(Gadget);
    EXPECT_TRUE(Has(Lines, "Parent: TPersistent"));
    EXPECT_TRUE(Has(Lines, "Property count: 2 (2)"));
    // Properties are indented one level and their details two, hence the two and four leading
    // blanks.
    EXPECT_TRUE(Has(Lines, "  Size: Integer"));
    EXPECT_TRUE(Has(Lines, "    [default 3]"));
    EXPECT_TRUE(Has(Lines, "  Letter: TLetter"));
    EXPECT_TRUE(Has(Lines, "    [stored=True]"));
    auto Decl = Declare(Gadget);
    ASSERT_EQ(5u, Decl.size());
    EXPECT_EQ("TGadget = class(TPersistent) // unit " + Gadget->Data.UnitName, Decl[0]);
    EXPECT_EQ("published", Decl[1]);
    // The text is compared up to the $ only, because the address behind it can differ between
    // builds and runs.
    EXPECT_EQ(0u, Decl[2].find("  property Size: Integer read [static method $"));
    EXPECT_NE(AnsiString::npos, Decl[2].find(" write [static method $"));
    EXPECT_NE(AnsiString::npos, Decl[2].find(" stored = True default 3;"));
    EXPECT_EQ(AnsiString::npos, Decl[3].find(" write "));
    EXPECT_EQ("end;", Decl[4]);
    auto Info = JclTypeInfoFor(Gadget);
    TInterfacePtr<IJclClassInfo> Class;
    ASSERT_TRUE(Supports(static_cast<IInterface*>(Info.Get()), Class));
    EXPECT_EQ("Size", Class->FindProperty("size")->GetPropName());
    EXPECT_FALSE(Class->FindProperty("Missing"));
    // Valid indexes are 0 and 1. One past the end gives a null result, just as an unknown name
    // does.
    EXPECT_FALSE(Class->GetProperty(2));
    EXPECT_EQ("TPersistent", Class->GetParentClassInfo()->GetTypeName());
    // The chain of parents ends at TPersistent, which reports no parent of its own.
    EXPECT_FALSE(Class->GetParentClassInfo()->GetParentClassInfo());
}

TEST(JclRTTIWriter, MethodWithoutParameters) {
    EXPECT_EQ((std::vector<AnsiString>{"TMyEvent = procedure of object;"}),
              Declare(MethodTypeInfo("TMyEvent")));
    auto Lines = Describe(MethodTypeInfo("TMyEvent"));
    EXPECT_TRUE(Has(Lines, "Method kind: mkProcedure"));
    EXPECT_TRUE(Has(Lines, "Parameter count: 0"));
}

TEST(JclRTTIWriter, SetsFloatsAndPlainTypes) {
    PTypeInfo Letters = SetTypeInfo("TLetterSet", TypeInfo<TLetter>());
    EXPECT_EQ((std::vector<AnsiString>{"TLetterSet = set of TLetter; // otUByte"}), Declare(Letters));
    auto Lines = Describe(Letters);
    // The element type is described in full below this label, one level deeper.
    EXPECT_TRUE(Has(Lines, "Based on: "));
    EXPECT_TRUE(Has(Lines, "  Name: TLetter"));
    EXPECT_EQ((std::vector<AnsiString>{"Double = type Double;"}), Declare(TypeInfo<double>()));
    EXPECT_TRUE(Has(Describe(TypeInfo<double>()), "Float type: ftDouble"));
    AnsiString Pending;
    // For a kind that cannot be declared, the notice is written without ending the line. It
    // therefore shows up in Pending while the list of lines stays empty.
    EXPECT_TRUE(Declare(TypeInfo<AnsiString>(), &Pending).empty());
    EXPECT_EQ("// Declaration for '" + TypeInfo<AnsiString>()->Name + "' not supported.", Pending);
    TTypeInfo Big;
    Big.Kind = tkInt64;
    Big.Name = "TBig";
    Big.Data.MinInt64Value = -5;
    // 2 to the power of 40 does not fit in 32 bits, so a bound cut to Integer on its way to the
    // text would show.
    Big.Data.MaxInt64Value = 1ll << 40;
    EXPECT_EQ((std::vector<AnsiString>{"TBig = -5 .. 1099511627776;"}), Declare(&Big));
}
