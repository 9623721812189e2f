/*
 * Serialises a component tree into a tagged binary stream. WriteRootComponent sets the root,
 * writes the signature and calls WriteComponent, which writes the class and instance names and
 * lets the component's WriteState go on; WriteData supplies the body, a property list and then the
 * children, each closed by an end marker. WriteProperties sends published properties to
 * WriteProperty, which leaves out defaults and picks the value writer by type kind. FPropPath
 * carries the dotted prefix for properties of nested objects. FLookupRoot decides how components
 * and methods are named, so it must be set before properties are written.
 */
#include "platform/rtl/Filer.h"

#include "platform/rtl/Collection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FilerInternal.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"

#include <cstdint>

using FilerFormat::EncodeExtended;
using FilerFormat::Signature;

namespace {

// An empty string counts as ASCII, so WriteString gives it the short form.
bool IsAscii(const AnsiString& S) {
    for (char C : S)
        if (static_cast<unsigned char>(C) >= 0x80) return false;
    return true;
}

bool IsDateType(PTypeInfo T) {
    return T == DateTimeTypeInfo() || T == DateTypeInfo() || T == TimeTypeInfo();
}

// A component is streamed inline when it is a sub-component of Instance.
bool IsSubComponentOf(TComponent* C, TPersistent* Instance) {
    // A sub-component with no owner counts as well. One owned by something else fails the test,
    // and WriteProperty then writes it as a reference by name.
    return C->GetComponentStyle().Contains(csSubComponent) &&
           (C->Owner() == Instance || C->Owner() == nullptr);
}

} // namespace

// --- TWriter ------------------------------------------------------------------------

TWriter::TWriter(TStream* Stream) : TFiler(Stream) {}
TWriter::~TWriter() = default;

void TWriter::Write(const void* Buf, Int64 Count) {
    // Empty payloads write nothing, so callers need no test of their own. The string and binary
    // writers check their lengths against INT32_MAX before the cast here.
    if (Count > 0) FStream->WriteBuffer(Buf, static_cast<LongInt>(Count));
}

void TWriter::WriteSignature() {
    Write(Signature, 4);
}

void TWriter::WriteValue(TValueType Value) {
    // Copied into a Byte so that exactly one byte goes out, whatever size the enumeration has in
    // memory.
    Byte B = Value;
    Write(&B, 1);
}

void TWriter::WriteListBegin() {
    WriteValue(vaList);
}
void TWriter::WriteListEnd() {
    WriteValue(vaNull);
}

void TWriter::WriteStr(const AnsiString& Value) {
    // The length prefix is a single byte, hence the limit of 255. The message quotes only the
    // first 64 characters.
    if (Value.size() > 255) throw EWriteError("Name too long: %s", {Value.substr(0, 64)});
    Byte L = static_cast<Byte>(Value.size());
    Write(&L, 1);
    Write(Value.data(), L);
}

void TWriter::WritePropName(const AnsiString& Name) {
    // The prefix is empty at the top level. With "Font." as the path, "Size" goes out as
    // "Font.Size", and the limit of 255 applies to the joined name.
    WriteStr(FPropPath + Name);
}

void TWriter::WriteBoolean(bool Value) {
    WriteValue(Value ? vaTrue : vaFalse);
}

void TWriter::WriteChar(char Value) {
    // A character has no tag of its own: it travels as a string of length one, so a non-ASCII one
    // takes the UTF-8 form.
    WriteString(AnsiString(1, Value));
}

void TWriter::WriteWideChar(WideChar Value) {
    WriteWideString(WideString(1, Value));
}

void TWriter::WriteInteger(Int64 Value) {
    // The narrowest form that holds the value is chosen. With the tag, 127 takes 2 bytes, 128
    // takes 3, 32768 takes 5 and anything beyond 32 bits takes 9.
    if (Value >= -128 && Value <= 127) {
        WriteValue(vaInt8);
        ShortInt V = static_cast<ShortInt>(Value);
        Write(&V, 1);
    } else if (Value >= -32768 && Value <= 32767) {
        WriteValue(vaInt16);
        SmallInt V = static_cast<SmallInt>(Value);
        Write(&V, 2);
    } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
        WriteValue(vaInt32);
        Integer V = static_cast<Integer>(Value);
        Write(&V, 4);
    } else {
        WriteValue(vaInt64);
        Write(&Value, 8);
    }
}

void TWriter::WriteFloat(Extended Value) {
    WriteValue(vaExtended);
    unsigned char B[10];
    // EncodeExtended builds the ten bytes, so the stream does not depend on how Extended is laid
    // out in memory.
    EncodeExtended(Value, B);
    Write(B, 10);
}

void TWriter::WriteSingle(Single Value) {
    WriteValue(vaSingle);
    Write(&Value, 4);
}

void TWriter::WriteCurrency(const Currency& Value) {
    WriteValue(vaCurrency);
    // The raw 64-bit integer is stored, which avoids rounding through a floating-point value.
    Int64 R = Value.GetRaw();
    Write(&R, 8);
}

void TWriter::WriteDate(TDateTime Value) {
    WriteValue(vaDate);
    double D = Value;
    Write(&D, 8);
}

void TWriter::WriteIdent(const AnsiString& Ident) {
    // Five words, compared without regard to case, shrink to a bare tag. "Null" becomes vaNull,
    // the same byte that ends a list, which is why WriteVariant does not come through here for a
    // null value.
    if (SameText(Ident, "False"))
        WriteValue(vaFalse);
    else if (SameText(Ident, "True"))
        WriteValue(vaTrue);
    else if (SameText(Ident, "Null"))
        WriteValue(vaNull);
    else if (SameText(Ident, "nil"))
        WriteValue(vaNil);
    else {
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

void TWriter::WriteString(const AnsiString& Value) {
    // Text beyond ASCII goes out as UTF-8, so that it does not depend on the ANSI code page. ASCII
    // text of 255 characters gets a one-byte length, and from 256 on a four-byte length.
    if (!IsAscii(Value)) {
        WriteUTF8Str(AnsiToUtf8(Value));
    } else if (Value.size() <= 255) {
        WriteValue(vaString);
        WriteStr(Value);
    } else {
        if (Value.size() > INT32_MAX) throw EWriteError("Stream write error");
        WriteValue(vaLString);
        Integer L = static_cast<Integer>(Value.size());
        Write(&L, 4);
        Write(Value.data(), L);
    }
}

// Expects text already converted to UTF-8; the length written counts bytes, not characters.
void TWriter::WriteUTF8Str(const AnsiString& Utf8) {
    if (Utf8.size() > INT32_MAX) throw EWriteError("Stream write error");
    WriteValue(vaUTF8String);
    Integer L = static_cast<Integer>(Utf8.size());
    Write(&L, 4);
    Write(Utf8.data(), L);
}

void TWriter::WriteWideString(const WideString& Value) {
    // The limit is halved because each element takes two bytes. The count in the stream is in
    // elements, while the data that follows is N * 2 bytes.
    if (Value.size() > INT32_MAX / 2) throw EWriteError("Stream write error");
    WriteValue(vaWString);
    Integer N = static_cast<Integer>(Value.size());
    Write(&N, 4);
    Write(Value.data(), Int64(N) * 2);
}

void TWriter::WriteBinary(const void* Data, Int64 Count) {
    if (Count < 0 || Count > INT32_MAX) throw EWriteError("Stream write error");
    WriteValue(vaBinary);
    Integer L = static_cast<Integer>(Count);
    Write(&L, 4);
    Write(Data, Count);
}

void TWriter::WriteVariant(const Variant& Value) {
    TVarType T = VarType(Value);
    // An array becomes a list of its elements from the low to the high bound. The bounds
    // themselves are not stored, and an array without elements leaves just the begin and end
    // markers.
    if (T & varArray) {
        WriteListBegin();
        Integer Lo = VarArrayLowBound(Value, 1), Hi = VarArrayHighBound(Value, 1);
        for (Integer I = Lo; I <= Hi; ++I)
            WriteVariant(VarArrayGet(Value, {I}));
        WriteListEnd();
        return;
    }
    switch (T & varTypeMask) {
    case varEmpty:
        WriteValue(vaNil);
        break;
    case varNull:
        // Not vaNull: inside a list of values that byte would end the list.
        WriteValue(vaIdent);
        WriteStr("Null");
        break;
    case varOleStr:
        WriteWideString(Value.AsWideString());
        break;
    case varString:
        WriteString(Value.AsString());
        break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
        // The variant's integer width is not kept: a varInt64 holding 5 is stored as vaInt8.
        WriteInteger(Value.AsInt64());
        break;
    case varSingle:
        WriteSingle(Value.AsSingle());
        break;
    case varDouble:
        WriteFloat(Value.AsDouble());
        break;
    case varCurrency:
        WriteCurrency(static_cast<Currency>(Value));
        break;
    case varDate:
        WriteDate(Value.AsDouble());
        break;
    case varBoolean:
        WriteBoolean(Value.AsBoolean());
        break;
    default:
        // Custom kinds (BCD, time stamps) travel as their text.
        WriteString(Value.AsString());
        break;
    }
}

void TWriter::DefineProperty(const AnsiString& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
    // The name goes out first, so WriteData has to follow it with the value. Without data or a
    // callback nothing is written, not even the name.
    if (HasData && WriteData) {
        WritePropName(Name);
        WriteData(this);
    }
}

void TWriter::DefineBinaryProperty(const AnsiString& Name, TStreamProc, TStreamProc WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    WritePropName(Name);
    // Collected in memory first, because the byte count stands before the data in the stream.
    TMemoryStream M;
    WriteData(&M);
    WriteBinary(M.GetMemory(), M.GetSize());
}

AnsiString TWriter::ComponentReference(TComponent* C) {
    // The cases run from nearest to farthest. The root is "Owner", a component of the root gives
    // its bare name, and Table1 owned by DataMod gives "DataMod.Table1". A named component without
    // a named owner gives "Table1.Owner". An empty result makes WriteProperty drop the property.
    if (C == FLookupRoot) return "Owner";
    if (C->Owner() && C->Owner() == FLookupRoot) return C->GetName();
    if (C->Owner() && !C->Owner()->GetName().empty() && !C->GetName().empty())
        return C->Owner()->GetName() + "." + C->GetName();
    if (!C->GetName().empty()) return C->GetName() + ".Owner";
    return AnsiString();
}

void TWriter::WriteProperty(TPersistent* Instance, PPropInfo PropInfo) {
    PTypeInfo T = PropInfo->PropType;
    bool Writable = PropInfo->SetKind != akNone;
    // A property without a setter is still of use when it holds an object, since the object's own
    // properties can be written.
    if (!Writable && T->Kind != tkClass) return;
    switch (T->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet: {
        Int64 V = GetOrdProp(Instance, PropInfo);
        // NoDefault means that no default was declared, so the value is then written whatever it
        // is.
        if (PropInfo->Default != NoDefault && V == PropInfo->Default) return;
        WritePropName(PropInfo->Name);
        if (T->Kind == tkInteger) {
            AnsiString Ident;
            TIntToIdent Map = FindIntToIdent(T);
            // Integer types with a registered map are written by name where the map knows the
            // value, else as a number.
            if (Map && Map(static_cast<Integer>(V), Ident))
                WriteIdent(Ident);
            else
                WriteInteger(V);
        } else if (T->Kind == tkChar)
            WriteChar(static_cast<char>(V));
        else if (T->Kind == tkWChar)
            WriteWideChar(static_cast<WideChar>(V));
        else if (T->Kind == tkEnumeration) {
            if (T == TypeInfo<bool>())
                WriteBoolean(V != 0);
            else
                WriteIdent(GetEnumName(T, static_cast<Integer>(V)));
        } else {
            // A set is its tag, the names of its members and an empty name as the end. GetSetBit
            // turns an ordinal into a bit position; positions outside 0 to 63 are skipped, as V
            // has no such bits.
            WriteValue(vaSet);
            PTypeInfo Comp = T->Data.CompType;
            if (Comp)
                for (Integer Ord = Comp->Data.MinValue; Ord <= Comp->Data.MaxValue; ++Ord) {
                    Integer Bit = GetSetBit(T, Ord);
                    if (Bit >= 0 && Bit < 64 && ((static_cast<UInt64>(V) >> Bit) & 1))
                        WriteStr(GetEnumName(Comp, Ord));
                }
            WriteStr("");
        }
        break;
    }
    case tkInt64: {
        Int64 V = GetInt64Prop(Instance, PropInfo);
        // Zero counts as the default here and for floats; PropInfo->Default is not consulted.
        if (V == 0) return;
        WritePropName(PropInfo->Name);
        WriteInteger(V);
        break;
    }
    case tkFloat: {
        Extended V = GetFloatProp(Instance, PropInfo);
        if (V == 0) return;
        WritePropName(PropInfo->Name);
        // Date types must be tested before the float type, or they would go out as plain numbers
        // without the date tag.
        if (IsDateType(T))
            WriteDate(static_cast<TDateTime>(V));
        else if (T->Data.FloatType == ftSingle)
            WriteSingle(static_cast<Single>(V));
        else if (T->Data.FloatType == ftCurr)
            WriteCurrency(Currency(V));
        else
            WriteFloat(V);
        break;
    }
    case tkString:
    case tkLString: {
        AnsiString V = GetStrProp(Instance, PropInfo);
        if (V.empty()) return;
        WritePropName(PropInfo->Name);
        WriteString(V);
        break;
    }
    case tkWString: {
        WideString V = GetWideStrProp(Instance, PropInfo);
        if (V.empty()) return;
        WritePropName(PropInfo->Name);
        WriteWideString(V);
        break;
    }
    case tkVariant: {
        Variant V = GetVariantProp(Instance, PropInfo);
        if (VarIsEmpty(V)) return;
        WritePropName(PropInfo->Name);
        WriteVariant(V);
        break;
    }
    case tkClass: {
        TObject* V = GetObjectProp(Instance, PropInfo);
        if (!V) return;
        auto* C = dynamic_cast<TComponent*>(V);
        // References are caught first, because a component is also a TPersistent and would
        // otherwise be written out in full at the last branch. A reference needs a setter to be
        // restored, hence the Writable test inside.
        if (C && !IsSubComponentOf(C, Instance)) {
            if (!Writable) return;
            AnsiString Ref = ComponentReference(C);
            if (Ref.empty()) return;
            WritePropName(PropInfo->Name);
            WriteIdent(Ref);
        } else if (auto* Coll = dynamic_cast<TCollection*>(V)) {
            WritePropName(PropInfo->Name);
            WriteCollection(Coll);
        } else if (auto* Sub = dynamic_cast<TPersistent*>(V)) {
            // The nested object gets no entry of its own; its properties appear under the longer
            // path. The guard restores the path even if writing throws.
            AnsiString Old = FPropPath;
            FPropPath += PropInfo->Name + ".";
            ScopeGuard Restore([&] { FPropPath = Old; });
            WriteProperties(Sub);
        }
        break;
    }
    case tkMethod: {
        TMethod M = GetMethodProp(Instance, PropInfo);
        // Only a method of the root can be found again by name.
        if (!M.Code || M.Data != static_cast<TObject*>(FLookupRoot)) return;
        WritePropName(PropInfo->Name);
        WriteIdent(MethodName(M.Code));
        break;
    }
    default:
        break;
    }
}

void TWriter::WriteProperties(TPersistent* Instance) {
    // Published properties come first, then DefineProperties, which can call back into
    // DefineProperty and DefineBinaryProperty of this writer.
    for (PPropInfo P : GetPropList(Instance))
        if (P->GetKind != akNone && IsStoredProp(Instance, P)) WriteProperty(Instance, P);
    Instance->DefineProperties(this);
}

void TWriter::WriteCollection(TCollection* Collection) {
    WriteValue(vaCollection);
    {
        // Names inside an item start from the item itself, so the outer path is set aside while
        // the items are written.
        AnsiString Old = FPropPath;
        FPropPath.clear();
        ScopeGuard Restore([&] { FPropPath = Old; });
        for (Integer I = 0; I < Collection->GetCount(); ++I) {
            WriteListBegin();
            WriteProperties(Collection->GetItem(I));
            WriteListEnd();
        }
    }
    // Closes the collection; the end markers inside the loop close one item each.
    WriteListEnd();
}

void TWriter::WriteComponent(TComponent* Component) {
    // Remembered so that a nested write of the same component does not clear the flag for the
    // outer one.
    bool WasWriting = Component->IsWriting();
    Component->SetComponentStateFlag(csWriting, true);
    ScopeGuard Restore([&] {
        if (!WasWriting) Component->SetComponentStateFlag(csWriting, false);
    });
    WriteStr(Component->ClassName());
    WriteStr(Component->GetName());
    Component->WriteState(this);
}

void TWriter::WriteData(TComponent* Instance) {
    AnsiString Old = FPropPath;
    FPropPath.clear();
    WriteProperties(Instance);
    FPropPath = Old;
    // Ends the property list. The marker after the children is written even when they are left
    // out, so a component always has both lists.
    WriteListEnd();
    if (!FIgnoreChildren) Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
    WriteListEnd();
}

void TWriter::WriteRootComponent(TComponent* Root) {
    // Both roots are set before any output, since references, method names and GetChildren depend
    // on them.
    FRoot = Root;
    FLookupRoot = Root;
    WriteSignature();
    WriteComponent(Root);
}
