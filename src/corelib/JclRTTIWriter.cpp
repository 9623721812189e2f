// The descriptions and declarations of the type-information objects,
// written line by line into the caller's text sink.
#include "corelib/JclRTTIClasses.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Format takes a plain void* for %p. The const is dropped for printing; nothing is written through
// the pointer.
void* Address(const void* P) {
    return const_cast<void*>(P);
}

void* Address(std::uintptr_t P) {
    return reinterpret_cast<void*>(P);
}

// A type name the compiler gives an anonymous type starts with ".".
bool IsAnonymous(const AnsiString& Name) {
    // The test for an empty name comes first, so the first character is read only when there is
    // one. An empty name counts as named.
    return !Name.empty() && Name[0] == '.';
}

// OrdinalValueText takes the address of the value, not the value itself, so the ordinal is first
// put into a one-byte variable. This fits enumerations with ordinals from 0 to 255; a larger Value
// would lose its upper bits in the cast.
AnsiString NameOfOrdinal(PTypeInfo Enum, Integer Value) {
    Byte B = static_cast<Byte>(Value);
    return OrdinalValueText(Enum, &B);
}

const char* AccessKindText(TPropAccessKind Kind) {
    switch (Kind) {
    case akStaticMethod:
        return "static method";
    case akVirtualMethod:
        return "virtual method";
    case akField:
        return "field";
    // The callers sort out the kinds without a text before they come here, so the empty string is
    // a fallback.
    default:
        return "";
    }
}

// A character bound: 'c' for the blank to the tilde, else #n.
AnsiString CharBound(Int64 Value) {
    // For example 65 gives 'A' in quotes, while 0 gives #0 and 255 gives #255.
    if (Value >= 32 && Value <= 126) return AnsiString("'") + static_cast<char>(Value) + "'";
    return "#" + IntToStr(Value);
}

} // namespace

AnsiString TypeKindName(TTypeKind Kind) {
    // Built on the first call and kept. The names must stand in the order of the TTypeKind values,
    // because the lookup goes by ordinal: a kind added in the middle of the enumeration needs its
    // name at the same place here, or all later kinds print a wrong name. The three functions
    // below follow the same rule.
    static const PTypeInfo Info = EnumTypeInfo(
        "TTypeKind", {"tkUnknown", "tkInteger", "tkChar", "tkEnumeration", "tkFloat", "tkString", "tkSet",
                      "tkClass", "tkMethod", "tkWChar", "tkLString", "tkWString", "tkVariant", "tkArray",
                      "tkRecord", "tkInterface", "tkInt64", "tkDynArray"});
    return NameOfOrdinal(Info, Kind);
}

AnsiString OrdTypeName(TOrdType Kind) {
    static const PTypeInfo Info =
        EnumTypeInfo("TOrdType", {"otSByte", "otUByte", "otSWord", "otUWord", "otSLong", "otULong"});
    return NameOfOrdinal(Info, Kind);
}

AnsiString FloatTypeName(TFloatType Kind) {
    static const PTypeInfo Info =
        EnumTypeInfo("TFloatType", {"ftSingle", "ftDouble", "ftExtended", "ftComp", "ftCurr"});
    return NameOfOrdinal(Info, Kind);
}

AnsiString MethodKindName(TMethodKind Kind) {
    static const PTypeInfo Info = EnumTypeInfo("TMethodKind", {"mkProcedure", "mkFunction"});
    return NameOfOrdinal(Info, Kind);
}

// --- descriptions -------------------------------------------------------------

void TJclTypeInfo::DescribeTo(IJclInfoOutput* Output) {
    // These three lines open the description of every type. Each override calls its parent's
    // DescribeTo first, so the output runs from the general to the specific.
    Output->Writeln("Name: " + GetTypeName());
    Output->Writeln("Type kind: " + TypeKindName(GetKind()));
    Output->Writeln(Format("Type info: %p", {Address(FTypeInfo)}));
}

void TJclOrdinalTypeInfo::DescribeTo(IJclInfoOutput* Output) {
    TJclTypeInfo::DescribeTo(Output);
    Output->Writeln("Ordinal type: " + OrdTypeName(GetOrdKind()));
}

void TJclOrdinalRangeTypeInfo::DescribeTo(IJclInfoOutput* Output) {
    TJclOrdinalTypeInfo::DescribeTo(Output);
    Output->Writeln("Min value: " + IntToStr(GetLowValue()));
    Output->Writeln("Max value: " + IntToStr(GetHighValue()));
}

void TJclEnumerationTypeInfo::DescribeTo(IJclInfoOutput* Output) {
    TJclOrdinalRangeTypeInfo::DescribeTo(Output);
    Output->Writeln("Unit name: " + GetEnumUnitName());
    Output->Write("Names: ");
    // Counts in Int64, so the loop also ends when the high bound is the largest Integer. The first
    // name is preceded by the opening bracket and later ones by a comma, which gives for three
    // values "(a, b, c)".
    for (Int64 V = GetLowValue(); V <= GetHighValue(); ++V)
        Output->Write((V == GetLowValue() ? "(" : ", ") + GetValueName(static_cast<Integer>(V)));
    Output->Writeln(")");
}

void TJclSetTypeInfo::DescribeTo(IJclInfoOutput* Output) {
    TJclOrdinalTypeInfo::DescribeTo(Output);
    Output->Writeln("Based on: ");
    Output->Indent();
    // The guard takes the indent back even when describing the element throws; otherwise all later
    // output would stay shifted.
    ScopeGuard Out([&] { Output->Outdent(); });
    // The element type writes its whole description one level deeper. Without element information
    // the heading stands alone.
    if (auto Element = GetElementType()) Element->DescribeTo(Output);
}

void TJclFloatTypeInfo::DescribeTo(IJclInfoOutput* Output) {
    TJclTypeInfo::DescribeTo(Output);
    Output->Writeln("Float type: " + FloatTypeName(GetFloatKind()));
}

void TJclStringTypeInfo::DescribeTo(IJclInfoOutput* Output) {
    TJclTypeInfo::DescribeTo(Output);
    // The cast makes IntToStr see a number and not a Byte, which is a character type in C++.
    Output->Writeln("Max length: " + IntToStr(Integer(GetMaxLength())));
}

void TJclClassTypeInfo::DescribeTo(IJclInfoOutput* Output) {
    TJclTypeInfo::DescribeTo(Output);
    Output->Writeln("Class name: " + (GetClassRef() ? GetClassRef()->ClassName() : AnsiString()));
    // A class without a parent gets no such line.
    if (auto Parent = GetParentClassInfo()) Output->Writeln("Parent: " + Parent->GetTypeName());
    Output->Writeln("Unit name: " + GetClassUnitName());
    const Integer Own = GetOwnPropertyCount();
    // The class's own count comes first and the total in brackets, so 3 own properties out of 10
    // read "3 (10)".
    Output->Writeln("Property count: " + IntToStr(Own) + " (" + IntToStr(GetTotalPropertyCount()) + ")");
    Output->Indent();
    // Declared before the loop and so run after it: the property level is closed once, after the
    // guards inside the loop have closed the attribute level of each property.
    ScopeGuard OutProperties([&] { Output->Outdent(); });
    for (Integer I = 0; I < Own; ++I) {
        auto Prop = GetProperty(I);
        PPropInfo P = Prop->GetPropInfoRecord();
        // The type name is read straight from the record, and a property without type information
        // gets an empty one.
        Output->Writeln(Prop->GetPropName() + ": " + (P->PropType ? P->PropType->Name : AnsiString()));
        Output->Indent();
        // Lives for one pass of the loop, so the next property name is back at the property level.
        ScopeGuard OutAttributes([&] { Output->Outdent(); });
        if (Prop->HasIndex()) Output->Writeln(Format("[%s %d]", {"index", Prop->GetIndex()}));
        if (Prop->HasDefault()) Output->Writeln(Format("[%s %d]", {"default", Prop->GetDefault()}));
        auto Access = [&](const char* What, TPropAccessKind Kind, std::uintptr_t At) {
            // Other kinds write nothing, so a property without a writer simply has no "write"
            // line.
            if (Kind == akStaticMethod || Kind == akVirtualMethod || Kind == akField)
                Output->Writeln(Format("[%s %s $%p]", {What, AccessKindText(Kind), Address(At)}));
        };
        Access("read", Prop->GetReaderKind(), Prop->GetReaderAddress());
        Access("write", Prop->GetWriterKind(), Prop->GetWriterAddress());
        TPropAccessKind Stored = Prop->GetStoredKind();
        // For a constant the address field holds the answer itself: non-zero prints
        // "[stored=True]", zero "[stored=False]". It must be tested before the branch below, which
        // would print the value as an address.
        if (Stored == akConstant)
            Output->Writeln(Format("[%s=%s]", {"stored", Prop->GetStoredAddress() ? "True" : "False"}));
        else if (Stored != akNone)
            Output->Writeln(
                Format("[%s=%s $%p]", {"stored", AccessKindText(Stored), Address(Prop->GetStoredAddress())}));
    }
}

void TJclEventTypeInfo::DescribeTo(IJclInfoOutput* Output) {
    TJclTypeInfo::DescribeTo(Output);
    Output->Writeln("Method kind: " + MethodKindName(GetMethodKind()));
    Output->Writeln("Parameter count: " + IntToStr(GetParamCount()));
    Output->Indent();
    Output->Outdent();
    // A procedure has no result, so the line is left out for it.
    if (GetMethodKind() == mkFunction) Output->Writeln("Return type: " + GetResultTypeName());
}

void TJclInt64TypeInfo::DescribeTo(IJclInfoOutput* Output) {
    TJclTypeInfo::DescribeTo(Output);
    Output->Writeln("Min value: " + IntToStr(GetLowInt64()));
    Output->Writeln("Max value: " + IntToStr(GetHighInt64()));
}

// --- declarations -------------------------------------------------------------

void TJclTypeInfo::DeclareTo(IJclInfoOutput* Output) {
    // The fallback for types whose class brings no DeclareTo of its own. It writes a comment, so
    // the output remains readable as source, and does not end the line.
    Output->Write(Format("// Declaration for '%s' not supported.", {GetTypeName()}));
}

void TJclOrdinalRangeTypeInfo::DeclareTo(IJclInfoOutput* Output) {
    Output->Write(GetTypeName() + " = ");
    // Character types show their bounds as characters. A one-byte type from 0 to 255 gives
    // "#0..#255; // otUByte" if it is a character type and "0..255; // otUByte" if not.
    if (GetKind() == tkChar || GetKind() == tkWChar)
        Output->Write(CharBound(GetLowValue()) + ".." + CharBound(GetHighValue()));
    else
        Output->Write(IntToStr(GetLowValue()) + ".." + IntToStr(GetHighValue()));
    Output->Writeln("; // " + OrdTypeName(GetOrdKind()));
}

void TJclEnumerationTypeInfo::DeclareTo(IJclInfoOutput* Output) {
    // An anonymous enumeration writes its bare body, without name, semicolon or line end, so that
    // a set declaration can place it after "set of".
    const bool Anonymous = IsAnonymous(GetTypeName());
    if (!Anonymous) Output->Write(GetTypeName() + " = ");
    // An enumeration that is its own base, or has none recorded, lists all its names. Any other is
    // a subrange and is written as its first and last name, such as "b .. d".
    if (!FTypeData->BaseType || FTypeData->BaseType == FTypeInfo) {
        AnsiString Names;
        for (Int64 V = GetLowValue(); V <= GetHighValue(); ++V)
            Names += (V == GetLowValue() ? "" : ", ") + GetValueName(static_cast<Integer>(V));
        Output->Write("(" + Names + ")");
    } else {
        Output->Write(GetValueName(static_cast<Integer>(GetLowValue())) + " .. " +
                      GetValueName(static_cast<Integer>(GetHighValue())));
    }
    // Must mirror the test at the start: a line end written for an anonymous type would break the
    // set declaration around it.
    if (!Anonymous) {
        Output->Write("; // " + OrdTypeName(GetOrdKind()));
        Output->Writeln();
    }
}

void TJclSetTypeInfo::DeclareTo(IJclInfoOutput* Output) {
    const bool Anonymous = IsAnonymous(GetTypeName());
    if (!Anonymous) Output->Write(GetTypeName() + " = set of ");
    auto Element = GetElementType();
    if (!Element)
        Output->Write("???");
    else if (IsAnonymous(Element->GetTypeName())) {
        if (Element->GetKind() == tkEnumeration)
            Element->DeclareTo(Output);
        else
            Output->Write("???");
    } else
        Output->Write(Element->GetTypeName());
    if (!Anonymous) {
        Output->Write("; // " + OrdTypeName(GetOrdKind()));
        Output->Writeln();
    }
}

void TJclFloatTypeInfo::DeclareTo(IJclInfoOutput* Output) {
    // Cuts off the two letters "ft", so ftDouble becomes "Double" and the line reads "TName = type
    // Double;".
    Output->Writeln(GetTypeName() + " = type " + FloatTypeName(GetFloatKind()).substr(2) + ";");
}

void TJclStringTypeInfo::DeclareTo(IJclInfoOutput* Output) {
    const bool Anonymous = IsAnonymous(GetTypeName());
    if (!Anonymous) Output->Write(GetTypeName() + " = ");
    Output->Write("string[" + IntToStr(Integer(GetMaxLength())) + "]");
    if (!Anonymous) Output->Writeln(";");
}

void TJclClassTypeInfo::DeclareTo(IJclInfoOutput* Output) {
    auto Parent = GetParentClassInfo();
    // TObject is the implied parent in Pascal and is not spelled out. The comparison ignores case,
    // as Pascal identifiers do.
    if (Parent && !AnsiSameText(Parent->GetTypeName(), "TObject")) {
        // The platform keeps no interface tables, so no GUIDs follow the parent.
        Output->Write(GetTypeName() + " = class(" + Parent->GetTypeName());
        Output->Writeln(") // unit " + GetClassUnitName());
    } else {
        Output->Writeln(GetTypeName() + " = class // unit " + GetClassUnitName());
    }
    const Integer Own = GetOwnPropertyCount();
    // A class without properties of its own gets no "published" section and goes straight to
    // "end;".
    if (Own > 0) {
        Output->Writeln("published");
        Output->Indent();
        ScopeGuard Out([&] { Output->Outdent(); });
        for (Integer I = 0; I < Own; ++I) {
            auto Prop = GetProperty(I);
            PPropInfo P = Prop->GetPropInfoRecord();
            // The line is collected piece by piece and written once at the end, in the order
            // index, read, write, stored, default.
            AnsiString Line =
                "property " + Prop->GetPropName() + ": " + (P->PropType ? P->PropType->Name : AnsiString());
            if (Prop->HasIndex()) Line += Format(" index %d", {Prop->GetIndex()});
            auto Access = [&](const char* What, TPropAccessKind Kind, std::uintptr_t At) {
                // The accessor is shown by kind and address in brackets, since the record gives no
                // accessor name here. Kinds other than these three add nothing to the line.
                if (Kind == akStaticMethod || Kind == akVirtualMethod || Kind == akField)
                    Line += Format(" %s [%s $%p]", {What, AccessKindText(Kind), Address(At)});
            };
            Access("read", Prop->GetReaderKind(), Prop->GetReaderAddress());
            Access("write", Prop->GetWriterKind(), Prop->GetWriterAddress());
            TPropAccessKind Stored = Prop->GetStoredKind();
            // As in the description, the address of a constant is its truth value, so this case
            // has to come before the general one.
            if (Stored == akConstant)
                Line += Prop->GetStoredAddress() ? " stored = True" : " stored = False";
            else if (Stored != akNone)
                Line +=
                    Format(" stored = [%s $%p]", {AccessKindText(Stored), Address(Prop->GetStoredAddress())});
            if (Prop->HasDefault()) Line += " default " + IntToStr(Prop->GetDefault());
            Output->Writeln(Line + ";");
        }
    }
    Output->Writeln("end;");
}

void TJclEventTypeInfo::DeclareTo(IJclInfoOutput* Output) {
    Output->Write(GetTypeName() + " = ");
    // A procedure gives "TName = procedure of object;". For a function a colon and the result type
    // name come before "of object".
    Output->Write(GetMethodKind() == mkFunction ? "function" : "procedure");
    // The platform records no parameters.
    if (GetMethodKind() == mkFunction) Output->Write(": " + GetResultTypeName());
    Output->Writeln(" of object;");
}

void TJclInt64TypeInfo::DeclareTo(IJclInfoOutput* Output) {
    // Both bounds go through the 64-bit accessors, so the full Int64 range prints without loss.
    Output->Writeln(GetTypeName() + " = " + IntToStr(GetLowInt64()) + " .. " + IntToStr(GetHighInt64()) +
                    ";");
}
