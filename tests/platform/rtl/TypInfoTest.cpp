/*
 * Tests run-time type information: property records, access to properties by name, events bound to
 * published methods, and the text forms of enumerations and sets. The fixture classes describe
 * themselves in a static Published method, which hands a TPublisher the getters and setters
 * together with default, stored and type rules. The tests fetch the resulting records with
 * GetPropInfo or GetPropList, read and write through them, and compare the outcome with the public
 * fields of the object.
 */
#include "platform/rtl/TypInfo.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

enum TShade { shLight, shMedium, shDark };
// The registered names are what the text conversions work with. TPlainColor further down has none
// and is published as an integer.
K_ENUM_INFO(TShade, shLight, shMedium, shDark)

enum TTrait { trBold, trItalic, trUnderline, trStrikeOut };
K_ENUM_INFO(TTrait, trBold, trItalic, trUnderline, trStrikeOut)
using TTraits = TSet<TTrait, 4>;
// An element's ordinal is its bit in the set's ordinal value: trItalic (1) and trStrikeOut (3)
// give 2 + 8 = 10.
K_SET_INFO(TTraits)

namespace {

// Called anew at each use. IdentifierMapsAreFoundPerType registers under the result of one call
// and looks up with another, so separate calls must lead to the same registration.
PTypeInfo ShadeColorType() {
    return IntegerTypeInfo("TShadeColor", otSLong, INT32_MIN, INT32_MAX);
}

class TWidget : public TObject {
    K_CLASS(TWidget, TObject)
public:
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer V) { FWidth = V; }
    TShade GetShade() const { return FShade; }
    void SetShade(TShade V) { FShade = V; }
    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& V) { FCaption = V; }
    // A stored rule that depends on the object: IsStoredProp gives true for an empty caption and
    // false once the caption is "auto".
    bool IsCaptionStored() const { return FCaption != "auto"; }
    Integer GetCount() const { return 42; }

    // The order of the Prop calls is the order in which GetPropList reports the properties.
    // Default, Stored and Type apply to the property whose Prop call they are chained to.
    static void Published(TPublisher& P) {
        P.Prop("Width", &TWidget::GetWidth, &TWidget::SetWidth).Default(64);
        P.Prop("Shade", &TWidget::GetShade, &TWidget::SetShade).Default(shMedium);
        P.Prop("Caption", &TWidget::GetCaption, &TWidget::SetCaption).Stored(&TWidget::IsCaptionStored);
        // The null setter makes Count read-only, so SetOrdProp on it throws EPropReadOnly. Stored
        // takes a constant here instead of a method.
        P.Prop("Count", &TWidget::GetCount, nullptr).Stored(false);
    }

    Integer FWidth = 64;
    TShade FShade = shMedium;
    AnsiString FCaption;
};

class TFancyWidget : public TWidget {
    K_CLASS(TFancyWidget, TWidget)
public:
    TTraits GetTraits() const { return FTraits; }
    void SetTraits(TTraits V) { FTraits = V; }
    double GetRatio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    TDateTime GetStamp() const { return FStamp; }
    void SetStamp(TDateTime V) { FStamp = V; }
    Int64 GetBig() const { return FBig; }
    void SetBig(Int64 V) { FBig = V; }
    WideString GetWide() const { return FWide; }
    void SetWide(const WideString& V) { FWide = V; }
    Variant GetValue() const { return FValue; }
    void SetValue(const Variant& V) { FValue = V; }
    TWidget* GetBuddy() const { return FBuddy; }
    void SetBuddy(TWidget* V) { FBuddy = V; }
    TNotifyEvent GetOnPoke() const { return FOnPoke; }
    void SetOnPoke(TNotifyEvent V) { FOnPoke = V; }
    // Serves both Left and Top. Index must be 0 or 1, the bounds of FSides, and it comes from the
    // number given in Published.
    Integer GetSide(Integer Index) const { return FSides[Index]; }
    void SetSide(Integer Index, Integer V) { FSides[Index] = V; }
    bool GetFlag() const { return FFlag; }
    void SetFlag(bool V) { FFlag = V; }
    void Poked(TObject*) { ++Pokes; }
    // Has the signature of the event but is absent from Published, which gives the event test a
    // handler without a published name.
    void Other(TObject*) {}

    static void Published(TPublisher& P) {
        // A set default is kept as its ordinal value, so {trBold} is recorded as 1 (bit 0).
        P.Prop("Traits", &TFancyWidget::GetTraits, &TFancyWidget::SetTraits).Default(TTraits{trBold});
        P.Prop("Ratio", &TFancyWidget::GetRatio, &TFancyWidget::SetRatio);
        // Type replaces the type derived from the accessors. Stamp remains a tkFloat property but
        // reports the name TDateTime, where Ratio reports Double.
        P.Prop("Stamp", &TFancyWidget::GetStamp, &TFancyWidget::SetStamp).Type(DateTimeTypeInfo());
        P.Prop("Big", &TFancyWidget::GetBig, &TFancyWidget::SetBig);
        P.Prop("Wide", &TFancyWidget::GetWide, &TFancyWidget::SetWide);
        P.Prop("Value", &TFancyWidget::GetValue, &TFancyWidget::SetValue);
        P.Prop("Buddy", &TFancyWidget::GetBuddy, &TFancyWidget::SetBuddy);
        P.Prop("OnPoke", &TFancyWidget::GetOnPoke, &TFancyWidget::SetOnPoke);
        // The number after the name is recorded as the property's Index and passed to both
        // accessors, so Left works on FSides[0] and Top on FSides[1].
        P.Prop("Left", 0, &TFancyWidget::GetSide, &TFancyWidget::SetSide).Default(0);
        P.Prop("Top", 1, &TFancyWidget::GetSide, &TFancyWidget::SetSide).Default(0);
        P.Prop("Flag", &TFancyWidget::GetFlag, &TFancyWidget::SetFlag).Default(false);
        // Pointers to the field stand in for accessors, so the property reads and writes FTint
        // directly. With NoDefault even the initial 0 does not count as a default value.
        P.Prop("Tint", &TFancyWidget::FTint, &TFancyWidget::FTint).Type(ShadeColorType()).NoDefault();
        // Published again: keeps its place, takes the new default.
        P.Prop("Width", &TWidget::GetWidth, &TWidget::SetWidth).Default(100);
        // Makes the method reachable by name, which MethodAddress and SetMethodProp depend on.
        P.Method("Poked", &TFancyWidget::Poked);
    }

    TTraits FTraits{trBold};
    double FRatio = 0;
    TDateTime FStamp = 0;
    Int64 FBig = 0;
    WideString FWide;
    Variant FValue;
    TWidget* FBuddy = nullptr;
    TNotifyEvent FOnPoke;
    Integer FSides[2] = {0, 0};
    bool FFlag = false;
    Integer FTint = 0;
    int Pokes = 0;
};

// Publishes nothing of its own.
class TPlainFancy : public TFancyWidget {
    K_CLASS(TPlainFancy, TFancyWidget)
};

// Keeps the order of the list, so comparing the result checks the order as well as the contents.
std::vector<AnsiString> Names(const TPropList& L) {
    std::vector<AnsiString> R;
    for (PPropInfo P : L)
        R.push_back(P->Name);
    return R;
}

} // namespace

TEST(TypInfo, TypeKindOrdinalsAreTheDesignOnes) {
    EXPECT_EQ(int(tkInteger), 1);
    EXPECT_EQ(int(tkEnumeration), 3);
    EXPECT_EQ(int(tkSet), 6);
    EXPECT_EQ(int(tkMethod), 8);
    EXPECT_EQ(int(tkLString), 10);
    EXPECT_EQ(int(tkVariant), 12);
    EXPECT_EQ(int(tkInt64), 16);
    EXPECT_EQ(int(tkDynArray), 17);
    // 0x3FEFE has bits 1 to 17 set except bit 8, which is tkMethod: the mask covers the kinds of
    // data properties and leaves events out.
    EXPECT_EQ(tkProperties.ToInt(), 0x3FEFEu);
}

TEST(TypInfo, WalksPublishedPropertiesInDeclarationOrderAncestorsFirst) {
    using V = std::vector<AnsiString>;
    EXPECT_EQ(Names(GetPropList(TWidget::ClassRef())), (V{"Width", "Shade", "Caption", "Count"}));
    EXPECT_EQ(Names(GetPropList(TFancyWidget::ClassRef())),
              (V{"Width", "Shade", "Caption", "Count", "Traits", "Ratio", "Stamp", "Big", "Wide", "Value",
                 "Buddy", "OnPoke", "Left", "Top", "Flag", "Tint"}));
    // TWidget publishes 4 and TFancyWidget 13, but the second Width takes over an existing place:
    // 4 + 13 - 1 = 16.
    EXPECT_EQ(GetPropCount(TFancyWidget::ClassRef()), 16);
    EXPECT_EQ(GetOwnPropCount(TFancyWidget::ClassRef()), 13);
    EXPECT_EQ(GetOwnPropCount(TPlainFancy::ClassRef()), 0);
    EXPECT_EQ(GetPropCount(TPlainFancy::ClassRef()), 16);
    EXPECT_EQ(GetPropList(TObject::ClassRef()).size(), 0u);

    // The redeclared Width keeps its place, with the descendant's default.
    PPropInfo Width = GetPropInfo(TFancyWidget::ClassRef(), "width");
    ASSERT_NE(Width, nullptr);
    EXPECT_EQ(Width->NameIndex, 0);
    EXPECT_EQ(Width->Default, 100);
    EXPECT_EQ(Width->Owner, TFancyWidget::ClassRef());
    // The ancestor's record is untouched: redeclaring gives the descendant a record of its own, so
    // the default depends on the class that is asked.
    EXPECT_EQ(GetPropInfo(TWidget::ClassRef(), "Width")->Default, 64);

    // Filtered by kind and sorted by name.
    EXPECT_EQ(Names(GetPropList(TFancyWidget::ClassRef(), TTypeKinds{tkInteger, tkEnumeration})),
              (V{"Count", "Flag", "Left", "Shade", "Tint", "Top", "Width"}));
    EXPECT_EQ(Names(GetPropList(ClassTypeInfo(TFancyWidget::ClassRef()), tkMethods)), (V{"OnPoke"}));
    // One fewer than the 16 published, because OnPoke is a method property.
    EXPECT_EQ(GetPropList(TFancyWidget::ClassRef(), tkProperties).size(), 15u);
}

TEST(TypInfo, PropertyRecordsCarryTypesDefaultsAndStoredRules) {
    struct Case {
        const char* Name;
        TTypeKind Kind;
        const char* TypeName;
        Integer Default;
        Integer Index;
    };
    // Expected values follow the most derived declaration, hence 100 for Width. Default holds an
    // ordinal, such as 1 for shMedium or for {trBold}, and NoDefault where none was declared.
    // Index is NoIndex unless the accessors take one, as for Top.
    std::vector<Case> Cases = {
        {"Width", tkInteger, "Integer", 100, NoIndex},
        {"Shade", tkEnumeration, "TShade", shMedium, NoIndex},
        {"Caption", tkLString, "String", NoDefault, NoIndex},
        {"Traits", tkSet, "TTraits", 1, NoIndex},
        {"Ratio", tkFloat, "Double", NoDefault, NoIndex},
        {"Stamp", tkFloat, "TDateTime", NoDefault, NoIndex},
        {"Big", tkInt64, "Int64", NoDefault, NoIndex},
        {"Wide", tkWString, "WideString", NoDefault, NoIndex},
        {"Value", tkVariant, "Variant", NoDefault, NoIndex},
        {"Buddy", tkClass, "TWidget", NoDefault, NoIndex},
        {"OnPoke", tkMethod, "TNotifyEvent", NoDefault, NoIndex},
        {"Top", tkInteger, "Integer", 0, 1},
        {"Flag", tkEnumeration, "Boolean", 0, NoIndex},
        {"Tint", tkInteger, "TShadeColor", NoDefault, NoIndex},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        PPropInfo P = GetPropInfo(TFancyWidget::ClassRef(), C.Name);
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->PropType->Kind, C.Kind);
        EXPECT_EQ(P->PropType->Name, C.TypeName);
        EXPECT_EQ(P->Default, C.Default);
        EXPECT_EQ(P->Index, C.Index);
    }
    EXPECT_EQ(GetTypeData(TypeInfo<bool>())->NameList, (std::vector<AnsiString>{"False", "True"}));
    EXPECT_EQ(GetTypeData(TypeInfo<Byte>())->OrdType, otUByte);
    EXPECT_EQ(GetTypeData(TypeInfo<SmallInt>())->MinValue, -32768);
    EXPECT_EQ(GetTypeData(TypeInfo<float>())->FloatType, ftSingle);
    EXPECT_EQ(GetTypeData(TypeInfo<Currency>())->FloatType, ftCurr);
    EXPECT_EQ(GetTypeData(TypeInfo<TTraits>())->CompType, TypeInfo<TTrait>());
    EXPECT_EQ(GetObjectPropClass(GetPropInfo(TFancyWidget::ClassRef(), "Buddy")), TWidget::ClassRef());
    // Both are floating-point types, yet they must be distinct descriptors or Stamp could not be
    // told from a plain Double.
    EXPECT_NE(DateTimeTypeInfo(), TypeInfo<double>());

    TFancyWidget W;
    EXPECT_TRUE(IsStoredProp(&W, "Caption"));
    W.SetCaption("auto");
    EXPECT_FALSE(IsStoredProp(&W, "Caption"));
    EXPECT_FALSE(IsStoredProp(&W, "Count"));
    // A property published without a stored rule counts as stored.
    EXPECT_TRUE(IsStoredProp(&W, "Width"));
    EXPECT_TRUE(IsPublishedProp(&W, "traits"));
    EXPECT_FALSE(IsPublishedProp(&W, "Nothing"));
    EXPECT_TRUE(PropIsType(&W, "Stamp", tkFloat));
    EXPECT_EQ(PropType(TFancyWidget::ClassRef(), "OnPoke"), tkMethod);
    try {
        PropType(&W, "Nothing");
        // Reached only if nothing was thrown. The handlers check the message too, since the
        // exception type alone does not say what was refused.
        FAIL();
    } catch (const EPropertyError& E) {
        EXPECT_EQ(E.GetMessage(), "Property Nothing does not exist");
    }
}

TEST(TypInfo, GetsAndSetsEveryKind) {
    TFancyWidget W, Other;
    SetOrdProp(&W, "Width", 7);
    EXPECT_EQ(W.FWidth, 7);
    EXPECT_EQ(GetOrdProp(&W, "Width"), 7);
    // Names match without regard to case, while reading back gives the declared spelling.
    SetEnumProp(&W, "Shade", "SHDARK");
    EXPECT_EQ(W.FShade, shDark);
    EXPECT_EQ(GetEnumProp(&W, "Shade"), "shDark");
    // The text replaces the whole set, so trBold, present from the start, is gone afterwards.
    SetSetProp(&W, "Traits", "[trItalic, trStrikeOut]");
    EXPECT_TRUE(W.FTraits.Contains(trItalic) && W.FTraits.Contains(trStrikeOut) &&
                !W.FTraits.Contains(trBold));
    EXPECT_EQ(GetSetProp(&W, "Traits", true), "[trItalic, trStrikeOut]");
    SetFloatProp(&W, "Ratio", 2.5);
    EXPECT_EQ(W.FRatio, 2.5);
    SetStrProp(&W, "Caption", "Hi");
    EXPECT_EQ(GetStrProp(&W, "Caption"), "Hi");
    // The narrow string holds one byte per character and is converted on the way in and out: byte
    // E9 becomes U+00E9 and returns as E9.
    SetStrProp(&W, "Wide", "\xE9t\xE9");
    EXPECT_EQ(W.FWide, u"\u00E9t\u00E9");
    EXPECT_EQ(GetStrProp(&W, "Wide"), "\xE9t\xE9");
    // A value beyond 32 bits shows that nothing is cut off on the way to the setter.
    SetInt64Prop(&W, GetPropInfo(&W, "Big"), Int64(1) << 40);
    EXPECT_EQ(W.FBig, Int64(1) << 40);
    SetVariantProp(&W, "Value", Variant(12));
    EXPECT_EQ(W.FValue.AsInteger(), 12);
    SetObjectProp(&W, "Buddy", &Other);
    EXPECT_EQ(GetObjectProp(&W, "Buddy"), &Other);
    // A plain TObject is not a TWidget, so the assignment is refused before the setter runs and
    // FBuddy keeps its old value.
    TObject Foreign;
    EXPECT_THROW(SetObjectProp(&W, "Buddy", &Foreign), EPropertyError);
    EXPECT_EQ(W.FBuddy, &Other);
    SetOrdProp(&W, "Top", 9);
    EXPECT_EQ(W.FSides[1], 9);
    EXPECT_EQ(W.FSides[0], 0);
    SetOrdProp(&W, "Flag", 1);
    EXPECT_TRUE(W.FFlag);
    SetOrdProp(&W, "Tint", 0xFF);
    EXPECT_EQ(W.FTint, 0xFF);
    EXPECT_EQ(GetPropValue(&W, "Shade").AsString(), "shDark");
    // The variant holds text, which is converted to the property's integer type: "31" becomes 31.
    SetPropValue(&W, "Width", Variant(AnsiString("31")));
    EXPECT_EQ(W.FWidth, 31);

    try {
        SetOrdProp(&W, "Count", 1);
        FAIL();
    } catch (const EPropReadOnly& E) {
        EXPECT_EQ(E.GetMessage(), "Property Count is read-only");
    }
    try {
        GetStrProp(&W, "Width");
        FAIL();
    } catch (const EPropertyError& E) {
        // The message names the type of the property that was asked for, not the property.
        EXPECT_EQ(E.GetMessage(), "Invalid property type: Integer");
    }
    try {
        SetEnumProp(&W, "Shade", "shPurple");
        FAIL();
    } catch (const EPropertyConvertError& E) {
        EXPECT_EQ(E.GetMessage(), "Invalid property element: shPurple");
    }
    // The failed conversion must leave the earlier value in place.
    EXPECT_EQ(W.FShade, shDark);
}

TEST(TypInfo, EventsBindToPublishedMethodsByName) {
    TFancyWidget Root, Child;
    PPropInfo OnPoke = GetPropInfo(&Child, "OnPoke");
    const void* Code = MethodAddress(&Root, "poked");
    ASSERT_NE(Code, nullptr);
    EXPECT_EQ(MethodName(Code), "Poked");
    EXPECT_EQ(MethodAddress(&Root, "Missing"), nullptr);
    // The search starts at the given class and goes up to its ancestors. TWidget therefore does
    // not see a method of its descendant, while TPlainFancy finds the inherited one at the same
    // address.
    EXPECT_EQ(MethodAddress(TWidget::ClassRef(), "Poked"), nullptr);
    EXPECT_EQ(MethodAddress(TPlainFancy::ClassRef(), "Poked"), Code);

    // Code says which method runs and Data on which object. The event belongs to Child but calls
    // Poked on Root, so it is Root.Pokes that goes up.
    SetMethodProp(&Child, OnPoke, TMethod{Code, static_cast<TObject*>(&Root)});
    ASSERT_TRUE(Child.FOnPoke.Assigned());
    Child.FOnPoke(&Child);
    EXPECT_EQ(Root.Pokes, 1);

    TMethod M = GetMethodProp(&Child, OnPoke);
    EXPECT_EQ(M.Code, Code);
    EXPECT_EQ(M.Data, static_cast<TObject*>(&Root));

    // Bound to a method that is not published: assigned, but has no name.
    Child.FOnPoke = TNotifyEvent(&Root, &TFancyWidget::Other);
    EXPECT_EQ(GetMethodProp(&Child, OnPoke).Code, nullptr);
    // A null Code from GetMethodProp is thus no proof of an empty event. IsMethodPropAssigned
    // answers that question.
    EXPECT_TRUE(IsMethodPropAssigned(&Child, OnPoke));

    // An empty TMethod clears the event.
    SetMethodProp(&Child, OnPoke, TMethod{});
    EXPECT_FALSE(Child.FOnPoke.Assigned());
    // A method of a class the target object is not.
    TWidget Plain;
    EXPECT_THROW(SetMethodProp(&Child, OnPoke, TMethod{Code, static_cast<TObject*>(&Plain)}), EPropertyError);
}

TEST(TypInfo, DefaultValuesAreRecognised) {
    TFancyWidget W;
    struct Case {
        const char* Name;
        bool Default;
    };
    // Width is false because the field starts at 64 while TFancyWidget declares 100. Tint is false
    // because it is an ordinal with NoDefault. Strings, floats, Int64, variants, objects and
    // events have no declared default either, but count as default while empty or zero.
    std::vector<Case> Fresh = {{"Width", false}, {"Shade", true},  {"Caption", true}, {"Traits", true},
                               {"Ratio", true},  {"Big", true},    {"Wide", true},    {"Value", true},
                               {"Buddy", true},  {"OnPoke", true}, {"Left", true},    {"Flag", true},
                               {"Tint", false}};
    for (const Case& C : Fresh) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(IsDefaultPropValue(&W, GetPropInfo(&W, C.Name)), C.Default);
    }
    W.SetWidth(100);
    // The empty set differs from the declared default {trBold}, so for a set "empty" and "default"
    // are separate things.
    W.SetTraits({});
    W.SetRatio(0.5);
    EXPECT_TRUE(IsDefaultPropValue(&W, GetPropInfo(&W, "Width")));
    EXPECT_FALSE(IsDefaultPropValue(&W, GetPropInfo(&W, "Traits")));
    EXPECT_FALSE(IsDefaultPropValue(&W, GetPropInfo(&W, "Ratio")));
}

TEST(TypInfo, EnumerationsConvertToAndFromNames) {
    PTypeInfo T = TypeInfo<TShade>();
    EXPECT_EQ(T->Kind, tkEnumeration);
    EXPECT_EQ(GetTypeData(T)->MaxValue, 2);
    EXPECT_EQ(GetEnumName(T, 1), "shMedium");
    // An ordinal without a name comes back as its decimal text instead of raising an error.
    EXPECT_EQ(GetEnumName(T, 7), "7");
    EXPECT_EQ(GetEnumValue(T, "SHLIGHT"), 0);
    EXPECT_EQ(GetEnumValue(T, "shDark"), 2);
    // The full name is needed, prefix included. An unknown name gives -1 here, where StringToEnum
    // throws.
    EXPECT_EQ(GetEnumValue(T, "dark"), -1);
    EXPECT_EQ(GetEnumValue(TypeInfo<bool>(), "true"), 1);
    // Integer has no names, so the text is read as a number and a negative result is a real value.
    EXPECT_EQ(GetEnumValue(TypeInfo<Integer>(), "-12"), -12);
    EXPECT_EQ(GetEnumName(TypeInfo<Integer>(), -12), "-12");
    EXPECT_EQ(StringToEnum(T, "shMedium"), 1);
    try {
        StringToEnum(T, "dark");
        FAIL();
    } catch (const EPropertyConvertError& E) {
        EXPECT_EQ(E.GetMessage(), "Invalid property element: dark");
    }
}

TEST(TypInfo, SetsConvertToAndFromText) {
    PTypeInfo T = TypeInfo<TTraits>();
    struct Case {
        Int64 Value;
        const char* Text;
    };
    std::vector<Case> Cases = {{0, "[]"},
                               {1, "[trBold]"},
                               {0b1010, "[trItalic, trStrikeOut]"},
                               {15, "[trBold, trItalic, trUnderline, trStrikeOut]"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(SetToString(T, C.Value, true), C.Text);
        EXPECT_EQ(StringToSet(T, C.Text), C.Value);
    }
    // Brackets appear only when the third argument asks for them. 0b0110 is bit 1 (trItalic) plus
    // bit 2 (trUnderline).
    EXPECT_EQ(SetToString(T, 0b0110), "trItalic, trUnderline");
    // Order, case and spacing of the elements do not matter, and the brackets may be left out.
    EXPECT_EQ(StringToSet(T, "trunderline,TRITALIC"), 0b0110);
    EXPECT_EQ(StringToSet(T, " [ trBold ] "), 1);
    EXPECT_EQ(StringToSet(T, ""), 0);
    struct Bad {
        const char* Text;
        const char* Message;
    };
    // An unclosed bracket is not stripped and stays part of the reported element. An empty element
    // between two commas is an error, although wholly empty text is a valid empty set.
    std::vector<Bad> Errors = {{"[trBold, trWide]", "Invalid property element: trWide"},
                               {"[trBold", "Invalid property element: [trBold"},
                               {"trBold,,trItalic", "Invalid property element: "}};
    for (const Bad& B : Errors) {
        SCOPED_TRACE(B.Text);
        try {
            StringToSet(T, B.Text);
            FAIL();
        } catch (const EPropertyConvertError& E) {
            EXPECT_EQ(E.GetMessage(), B.Message);
        }
    }
    EXPECT_EQ(GetSetSize(T), 1);
    EXPECT_EQ(GetSetBit(T, 3), 3);
}

TEST(TypInfo, IdentifierMapsAreFoundPerType) {
    // Has to be static: the lambdas capture nothing, and they stay registered after the test has
    // returned.
    static const TIdentMapEntry Map[] = {{0x0000FF, "clRed"}, {0x00FF00, "clLime"}};
    RegisterIntegerConsts(
        ShadeColorType(), [](const AnsiString& S, Integer& V) { return IdentToInt(S, V, Map, 2); },
        [](Integer V, AnsiString& S) { return IntToIdent(V, S, Map, 2); });
    TIdentToInt ToInt = FindIdentToInt(ShadeColorType());
    TIntToIdent ToIdent = FindIntToIdent(ShadeColorType());
    ASSERT_TRUE(ToInt && ToIdent);
    Integer V = 0;
    EXPECT_TRUE(ToInt("CLLIME", V));
    EXPECT_EQ(V, 0x00FF00);
    AnsiString S;
    EXPECT_TRUE(ToIdent(0x0000FF, S));
    EXPECT_EQ(S, "clRed");
    // A value without an entry gives false, so the caller can tell that there is no identifier for
    // it.
    EXPECT_FALSE(ToIdent(1, S));
    // A type without a registered map yields an empty function, and the map of TShadeColor does
    // not leak to Integer.
    EXPECT_FALSE(FindIdentToInt(TypeInfo<Integer>()));
}

namespace {
// Has no K_ENUM_INFO on purpose of the test below. The fixed underlying type makes every Integer a
// valid value, so casting 0x123456 to it is well defined.
enum TPlainColor : Integer { pcBlack = 0, pcWhite = 0xFFFFFF };
class TPainted : public TObject {
    K_CLASS(TPainted, TObject)
public:
    TPlainColor GetColor() const { return FColor; }
    void SetColor(TPlainColor V) { FColor = V; }
    static void Published(TPublisher& P) {
        P.Prop("Color", &TPainted::GetColor, &TPainted::SetColor).Default(pcWhite);
        // Shares its accessors with Color. Naming an integer type is accepted because the
        // enumeration is itself published as an integer.
        P.Prop("Back", &TPainted::GetColor, &TPainted::SetColor).Type(ShadeColorType());
    }
    TPlainColor FColor = pcWhite;
};
} // namespace

TEST(TypInfo, AnEnumerationWithoutNamesIsAnIntegerOfItsSize) {
    PPropInfo Color = GetPropInfo(TPainted::ClassRef(), "Color");
    ASSERT_NE(Color, nullptr);
    EXPECT_EQ(Color->PropType, TypeInfo<Integer>());
    EXPECT_EQ(GetPropInfo(TPainted::ClassRef(), "Back")->PropType->Name, "TShadeColor");
    TPainted P;
    SetOrdProp(&P, Color, 0x123456);
    EXPECT_EQ(P.FColor, static_cast<TPlainColor>(0x123456));
    // Without names the value is given in decimal: 0x123456 is 1193046.
    EXPECT_EQ(GetEnumProp(&P, Color), "1193046");
    // A named type of another kind is refused when the class publishes it.
    TPublisher Pub(TPainted::ClassRef());
    EXPECT_THROW(Pub.Prop("X", &TPainted::GetColor, &TPainted::SetColor).Type(TypeInfo<AnsiString>()),
                 EPropertyError);
}
