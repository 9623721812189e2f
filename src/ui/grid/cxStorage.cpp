/*
 * Saves an object's properties and children through a writer and puts them back through a reader,
 * with a path naming each object. The entry points set FTarget, then Store or Restore walks from
 * it: properties first, then children, each child in a TcxStorage of its own that InitChild gives
 * the target and parent path. Published properties are reached through type information, and what
 * that cannot handle is left to the object's IcxLayoutStorable interface. The routines before the
 * walker convert values to and from text that does not depend on regional settings.
 */
#include "ui/grid/cxStorage.h"

#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "ui/grid/cxIniFileReader.h"

#include <cmath>
#include <memory>

namespace {

// Fixes the separators and date formats so that text written under one set of regional settings
// reads the same under another.
TFormatSettings InvariantSettings() {
    TFormatSettings S = DefaultFormatSettings();
    S.DecimalSeparator = '.';
    S.ThousandSeparator = ',';
    S.DateSeparator = '-';
    S.TimeSeparator = ':';
    S.ShortDateFormat = "yyyy-mm-dd";
    S.LongTimeFormat = "hh:nn:ss";
    S.ShortTimeFormat = "hh:nn";
    return S;
}

const TFormatSettings& Invariant() {
    // Built on first use and kept, so later changes to the default settings do not reach it.
    static const TFormatSettings S = InvariantSettings();
    return S;
}

bool IsTextKind(TTypeKind AKind) {
    return AKind == tkString || AKind == tkLString || AKind == tkWString;
}

} // namespace

// --- routines ----------------------------------------------------------------

AnsiString BinaryToHexText(const AnsiString& AText) {
    static const char Digits[] = "0123456789ABCDEF";
    AnsiString Result;
    Result.reserve(AText.size() * 2);
    // The bytes are taken as unsigned because a negative char would index before the digit table.
    // Byte 75 gives "4B": 75 >> 4 is 4 and 75 & 15 is 11.
    for (unsigned char C : AText) {
        Result += Digits[C >> 4];
        Result += Digits[C & 15];
    }
    return Result;
}

Integer TcxStorage::HexDigitValue(char ADigit) {
    if (ADigit >= '0' && ADigit <= '9') return ADigit - '0';
    if (ADigit >= 'A' && ADigit <= 'F') return ADigit - 'A' + 10;
    if (ADigit >= 'a' && ADigit <= 'f') return ADigit - 'a' + 10;
    throw EcxHexStringConvertError("");
}

AnsiString HexTextToBinary(const AnsiString& AText) {
    AnsiString Result;
    Result.reserve(AText.size() / 2);
    // Works in pairs, high digit first: "4B" gives 4 * 16 + 11 = 75. An odd last digit is dropped,
    // and a character that is no hex digit makes HexDigitValue throw.
    for (std::size_t I = 0; I + 1 < AText.size(); I += 2)
        Result += static_cast<char>(TcxStorage::HexDigitValue(AText[I]) * 16 + TcxStorage::HexDigitValue(AText[I + 1]));
    return Result;
}

bool StoredTextToBool(const AnsiString& AText) {
    const AnsiString S = UpperCase(AText);
    if (S == "TRUE") return true;
    if (S == "FALSE") return false;
    // Only the two words count, in any letter case; a "1" or an empty text throws.
    throw EPropertyConvertError("");
}

AnsiString SetToStoredText(UInt64 ASet, Integer ASize, const std::vector<AnsiString>& ANames) {
    // A size of 1 byte allows 8 elements, a size of 8 is cut from 64 to 32, and a negative size
    // allows none.
    const Integer Bits = std::min<Integer>(32, std::max<Integer>(0, ASize) * 8);
    AnsiString Result;
    for (Integer I = 0; I < Bits; ++I) {
        if (!(ASet & (UInt64(1) << I))) continue;
        // An element without a name cannot be written, so it raises an error instead of being
        // lost. With names A, B and C, the set 5 has bits 0 and 2 and gives "[A,C]".
        if (I >= static_cast<Integer>(ANames.size())) throw EPropertyConvertError("");
        if (!Result.empty()) Result += ',';
        Result += ANames[I];
    }
    return "[" + Result + "]";
}

Integer IndexOfNameNoCase(const std::vector<AnsiString>& ANames, const AnsiString& AName) {
    for (std::size_t I = 0; I < ANames.size(); ++I)
        if (SameText(ANames[I], AName)) return static_cast<Integer>(I);
    return -1;
}

void IncludeNamedSetElement(UInt64& ASet, Integer AIndex) {
    // Ignores the -1 that IndexOfNameNoCase gives for an unknown name, which must not reach the
    // shift.
    if (AIndex >= 0 && AIndex < 32) ASet |= UInt64(1) << AIndex;
}

UInt64 StoredTextToSet(const AnsiString& AText, const std::vector<AnsiString>& ANames, Integer ASize) {
    if (AText.size() < 2 || AText.front() != '[' || AText.back() != ']') throw EPropertyConvertError("");
    const Integer Bits = std::min<Integer>(32, std::max<Integer>(0, ASize) * 8);
    const AnsiString Body = AText.substr(1, AText.size() - 2);
    UInt64 Result = 0;
    std::size_t Start = 0;
    while (true) {
        const std::size_t Comma = Body.find(',', Start);
        const AnsiString Piece = Body.substr(Start, Comma == AnsiString::npos ? AnsiString::npos : Comma - Start);
        const Integer Index = IndexOfNameNoCase(ANames, Piece);
        // Unknown names and names beyond the set's size are skipped without an error, so "[A,X,C]"
        // with names A, B and C still gives 1 + 4 = 5. For "[]" the loop runs once with an empty
        // piece and normally matches nothing.
        if (Index < Bits) IncludeNamedSetElement(Result, Index);
        if (Comma == AnsiString::npos) break;
        Start = Comma + 1;
    }
    return Result;
}

AnsiString FloatToStoredText(Double AValue) {
    // The shortest of 15 or 17 significant digits that reads back exactly.
    AnsiString Text = FloatToStrF(AValue, ffGeneral, 15, 0, Invariant());
    Double Back = 0;
    // 0.1 survives with 15 digits, but the sum 0.1 + 0.2 reads back from "0.3" as another number
    // and is therefore written with 17.
    if (!TryStrToFloat(Text, Back, Invariant()) || Back != AValue)
        Text = FloatToStrF(AValue, ffGeneral, 17, 0, Invariant());
    return Text;
}

AnsiString DateTimeToStoredText(TDateTime AValue) {
    // Whole seconds only; a fraction of a second is not kept.
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", AValue, Invariant());
}

bool StoredTextToFloat(const AnsiString& AText, Double& AValue) {
    if (AText.empty()) return false;
    // Only a plain number: digits with an optional sign, one "." and an exponent.
    for (char C : AText)
        if (!((C >= '0' && C <= '9') || C == '.' || C == '-' || C == '+' || C == 'e' || C == 'E')) return false;
    // The finite test turns away numbers too large for a Double, such as "1e999". AValue is meant
    // for use only when the answer is true.
    return TryStrToFloat(AText, AValue, Invariant()) && std::isfinite(AValue);
}

bool StoredTextToDateTime(const AnsiString& AText, TDateTime& AValue) {
    if (AText.empty()) return false;
    // The fixed format goes first, so a text in that form does not depend on the user's settings;
    // those are tried only for text it cannot read.
    if (TryStrToDateTime(AText, AValue, Invariant())) return true;
    return TryStrToDateTime(AText, AValue);
}

Variant StoredTextToVariant(const AnsiString& AText) {
    TDateTime Value = 0;
    // Goes by the look of the text alone, so a string that happens to read as a date also becomes
    // one.
    if (StoredTextToDateTime(AText, Value)) return Variant::MakeDate(Value);
    return Variant(AText);
}

Variant BoolVariantToStoredText(const Variant& AValue) {
    // Written as words that StoredTextToBool accepts; other values pass through unchanged.
    if (VarType(AValue) == varBoolean) return Variant(AnsiString(AValue.AsBoolean() ? "True" : "False"));
    return AValue;
}

// --- the walker --------------------------------------------------------------

void TcxStorage::RestoreFromIni(TObject* AObject) {
    // Without a file nothing happens, and the object keeps its current values.
    if (FileExists(FFileName)) RestoreWithReader(AObject, TcxIniFileReader::ClassRef());
}

void TcxStorage::StoreToIni(TObject* AObject) {
    StoreWithWriter(AObject, TcxIniFileWriter::ClassRef());
}

void TcxStorage::RestoreWithReader(TObject* AObject, TcxCustomReaderClass AReaderClass) {
    // Must be set before Restore, which takes the path, the class name and the properties from
    // FTarget.
    FTarget = AObject;
    std::unique_ptr<TcxCustomReader> Reader(AReaderClass->Create(FFileName));
    if (Reader) Restore(Reader.get(), "");
}

void TcxStorage::RestoreFromReader(TObject* AObject, TcxCustomReader* AReader) {
    if (!AReader) return;
    FTarget = AObject;
    Restore(AReader, "");
}

void TcxStorage::StoreWithWriter(TObject* AObject, TcxCustomWriterClass AWriterClass) {
    FTarget = AObject;
    // Has to be declared before the guard below: locals are destroyed in reverse order, so the
    // flush still finds the writer alive.
    std::unique_ptr<TcxCustomWriter> Writer(AWriterClass->Create(FFileName, FClearFile));
    if (!Writer) return;
    // The file gets what the writer holds on every exit; after a failed walk
    // the walk's error is the one the caller sees.
    ScopeGuard Write([&] { Writer->Flush(); });
    Store(Writer.get(), "");
}

void TcxStorage::StoreToWriter(TObject* AObject, TcxCustomWriter* AWriter) {
    if (!AWriter) return;
    FTarget = AObject;
    // The writer belongs to the caller, who also has to flush it.
    Store(AWriter, "");
}

AnsiString TcxStorage::GetObjectName(TObject* AObject) {
    TInterfacePtr<IcxLayoutStorable> Storable;
    // The name the object gives for storing wins over its component name; anything else is called
    // "Object".
    if (Supports(AObject, Storable)) {
        AnsiString Name;
        Storable->GetStoredObjectName(Name);
        return Name;
    }
    if (auto* Component = dynamic_cast<TComponent*>(AObject)) return Component->GetName();
    return "Object";
}

AnsiString TcxStorage::CalculatePath(const AnsiString& AName, AnsiString& AObjectName) {
    // An empty name means the target's own. With the prefix "Main", the name "Grid" and the parent
    // path "Form1/", AObjectName becomes "Main.Grid" and the path "Form1/Main.Grid".
    AObjectName = AName.empty() ? GetObjectName(FTarget) : AName;
    if (!FOwnerPrefix.empty()) AObjectName = FOwnerPrefix + "." + AObjectName;
    return FParentPath + AObjectName;
}

TcxStorageChildOptions TcxStorage::ActualChildOptions() {
    // A handler replaces the stored options altogether and is asked afresh on each call, so its
    // answer may differ between calls.
    return OnQueryChildOptions ? OnQueryChildOptions(this) : FChildOptions;
}

bool TcxStorage::ActualInterfaceOnly() {
    return OnQueryInterfaceOnly ? OnQueryInterfaceOnly(this) : FInterfaceOnly;
}

void TcxStorage::GetPlainPropertyNames(TStrings* ANames) {
    // Events are method properties and have no value worth storing, so they are left out.
    for (PPropInfo Info : GetPropList(FTarget))
        if (Info->PropType->Kind != tkMethod) ANames->Add(Info->Name);
}

void TcxStorage::GetObjectPropertyNames(TStrings* ANames) {
    for (PPropInfo Info : GetPropList(FTarget))
        if (Info->PropType->Kind == tkClass) ANames->Add(Info->Name);
}

void TcxStorage::GetPropertyNames(TStrings* ANames) {
    TInterfacePtr<IcxLayoutStorable> Storable;
    if (Supports(FTarget, Storable)) {
        // True means the object's list is complete. On false the published names are added to
        // whatever it has already put in.
        if (!Storable->GetStoredProperties(ANames)) GetPlainPropertyNames(ANames);
    } else
        GetPlainPropertyNames(ANames);
}

Variant TcxStorage::GetPropertyValue(const AnsiString& AName) {
    // Null stands for no value: Store leaves such a property out, so a name that neither the type
    // information nor the object can answer is not written.
    Variant Value = Null();
    TInterfacePtr<IcxLayoutStorable> Storable;
    Supports(FTarget, Storable);
    auto AskObject = [&] {
        if (Storable) Storable->GetStoredPropertyValue(AName, Value);
    };
    // In interface-only mode the type information is passed over and the object is asked for every
    // value.
    PPropInfo Info = ActualInterfaceOnly() ? nullptr : GetPropInfo(FTarget, AName);
    if (!Info)
        AskObject();
    else {
        switch (Info->PropType->Kind) {
        case tkInteger:
        case tkChar:
        case tkWChar:
            Value = Variant(static_cast<Integer>(GetOrdProp(FTarget, Info)));
            break;
        case tkEnumeration:
            // Stored by name, not by number, so the text still fits if the enumeration's order
            // changes.
            Value = Variant(GetEnumProp(FTarget, Info));
            break;
        case tkFloat:
            // Dates are floating-point properties too; only the exact type tells them apart, and
            // they must stay dates so that they are not written as bare numbers.
            if (Info->PropType == DateTimeTypeInfo() || Info->PropType == DateTypeInfo() ||
                Info->PropType == TimeTypeInfo())
                Value = Variant::MakeDate(static_cast<Double>(GetFloatProp(FTarget, Info)));
            else
                Value = Variant(static_cast<Double>(GetFloatProp(FTarget, Info)));
            break;
        case tkString:
        case tkLString:
            Value = Variant(GetStrProp(FTarget, Info));
            break;
        case tkSet:
            Value = Variant(GetSetProp(FTarget, Info, true));
            break;
        case tkClass: {
            auto* Component = dynamic_cast<TComponent*>(GetObjectProp(FTarget, Info));
            // A null reference has no name to store, so it goes to the object like any other class
            // value.
            if (FComponentRefsByName && Component)
                Value = Variant(Component->GetName());
            else
                AskObject();
            break;
        }
        case tkWString:
            Value = Variant(GetWideStrProp(FTarget, Info));
            break;
        case tkVariant:
            Value = GetVariantProp(FTarget, Info);
            break;
        case tkInt64:
            Value = Variant(GetInt64Prop(FTarget, Info));
            break;
        default:
            AskObject();
        }
    }
    return BoolVariantToStoredText(Value);
}

void TcxStorage::SetPropertyValue(const AnsiString& AName, const Variant& AValue) {
    // Null means nothing was stored, so the property keeps its value.
    if (VarIsNull(AValue)) return;
    TInterfacePtr<IcxLayoutStorable> Storable;
    Supports(FTarget, Storable);
    auto TellObject = [&] {
        if (Storable) Storable->SetStoredPropertyValue(AName, AValue);
    };
    PPropInfo Info = ActualInterfaceOnly() ? nullptr : GetPropInfo(FTarget, AName);
    if (!Info) return TellObject();
    switch (Info->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
        SetOrdProp(FTarget, Info, AValue.AsInteger());
        break;
    case tkEnumeration:
        SetEnumProp(FTarget, Info, VarToStr(AValue));
        break;
    case tkFloat:
        SetFloatProp(FTarget, Info, AValue.AsDouble());
        break;
    case tkString:
    case tkLString:
        SetStrProp(FTarget, Info, VarToStr(AValue));
        break;
    case tkSet:
        SetSetProp(FTarget, Info, VarToStr(AValue));
        break;
    case tkClass: {
        TClass PropClass = GetObjectPropClass(Info);
        // Decided by the declared class, not the current value, so a reference that is null now
        // can still be set.
        if (FComponentRefsByName && VarIsStr(AValue) && PropClass &&
            PropClass->InheritsFrom(TComponent::ClassRef())) {
            // When no handler is set or it finds nothing, the old reference stays.
            if (OnFindComponent)
                if (TComponent* Found = OnFindComponent(this, VarToStr(AValue))) SetObjectProp(FTarget, Info, Found);
        } else
            TellObject();
        break;
    }
    case tkWString:
        SetWideStrProp(FTarget, Info, AValue.AsWideString());
        break;
    case tkVariant:
        SetVariantProp(FTarget, Info, AValue);
        break;
    case tkInt64:
        SetInt64Prop(FTarget, Info, AValue.AsInt64());
        break;
    default:
        TellObject();
    }
}

bool TcxStorage::IsTextProperty(const AnsiString& AName) const {
    if (FInterfaceOnly && !OnQueryInterfaceOnly) return false;
    PPropInfo Info = GetPropInfo(FTarget, AName);
    return Info && IsTextKind(Info->PropType->Kind);
}

void TcxStorage::GetChildren(TcxStoredChildren& AChildren) {
    TInterfacePtr<IcxLayoutStorableParent> Parent;
    // Children the object lists itself come first, named as it likes; entries without an object
    // are skipped.
    if (Supports(FTarget, Parent)) {
        TStringList List;
        Parent->GetStoredChildren(&List);
        for (Integer I = 0; I < List.GetCount(); ++I)
            if (List.GetObject(I)) AChildren.push_back({List.Get(I), List.GetObject(I)});
    }
    if (!ActualChildOptions().Contains(scoObjectProperties)) return;
    // Items are named by position, "0", "1" and so on, so Restore pairs them by index and not by
    // content.
    if (auto* Collection = dynamic_cast<TCollection*>(FTarget))
        for (Integer I = 0; I < Collection->GetCount(); ++I)
            AChildren.push_back({IntToStr(I), Collection->GetItem(I)});
    for (PPropInfo Info : GetPropList(FTarget)) {
        if (Info->PropType->Kind != tkClass) continue;
        TObject* Value = GetObjectProp(FTarget, Info);
        if (!Value) continue;
        // The handler can keep single properties out of the walk; without one, each non-null
        // object property is taken.
        if (OnAcceptObjectProperty && !OnAcceptObjectProperty(this, Info->Name, Value)) continue;
        AChildren.push_back({Info->Name, Value});
    }
}

void TcxStorage::NameUnnamedChildren(TcxStoredChildren& AChildren) {
    // Restore pairs children by name, so empty names must be filled in beforehand. Store can pass
    // them on as they are, since CalculatePath gets the same name from GetObjectName.
    for (TcxStoredChild& Child : AChildren)
        if (Child.Name.empty()) Child.Name = GetObjectName(Child.Object);
}

TObject* TcxStorage::CreateChild(const AnsiString& AObjectName, const AnsiString& AClassName) {
    TObject* Result = nullptr;
    TInterfacePtr<IcxLayoutStorableParent> Parent;
    if (Supports(FTarget, Parent)) Result = Parent->CreateStoredChild(AObjectName, AClassName);
    // Tried also when the object supports the interface but made nothing. Add appends, so missing
    // items come out in the order they were stored.
    if (!Result)
        if (auto* Collection = dynamic_cast<TCollection*>(FTarget)) Result = Collection->Add();
    return Result;
}

void TcxStorage::DeleteChild(const AnsiString& AObjectName, TObject* AObject) {
    TInterfacePtr<IcxLayoutStorableParent> Parent;
    // Unlike CreateChild, an object with the interface has the last word, and the collection way
    // is not tried after it. Freeing a collection item also takes it out of its collection.
    if (Supports(FTarget, Parent))
        Parent->DeleteStoredChild(AObjectName, AObject);
    else if (dynamic_cast<TCollection*>(FTarget))
        AObject->Free();
}

void TcxStorage::InitChild(TcxStorage& AChild, TObject* AObject, const AnsiString& APath) const {
    AChild.FTarget = AObject;
    AChild.FChildOptions = FChildOptions;
    AChild.FComponentRefsByName = FComponentRefsByName;
    AChild.OnFindComponent = OnFindComponent;
    AChild.OnAcceptObjectProperty = OnAcceptObjectProperty;
    // The slash joins the levels: item 0 of a "Columns" property under "Grid" ends up at
    // "Grid/Columns/0". The owner prefix is not handed down, so it stands only in the root's name.
    AChild.FParentPath = APath + "/";
}

void TcxStorage::Store(TcxCustomWriter* AWriter, const AnsiString& AName) {
    AnsiString ObjectName;
    const AnsiString Path = CalculatePath(AName, ObjectName);
    const AnsiString ClassName = FTarget->ClassName();
    // The children are written between BeginObject and EndObject, so the calls nest as the objects
    // do.
    AWriter->BeginObject(Path, ClassName);
    TStringList Names;
    GetPropertyNames(&Names);
    for (Integer I = 0; I < Names.GetCount(); ++I) {
        const Variant Value = GetPropertyValue(Names.Get(I));
        if (!VarIsNull(Value)) AWriter->WriteProperty(Path, ClassName, Names.Get(I), Value);
    }
    TcxStoredChildren Children;
    GetChildren(Children);
    for (const TcxStoredChild& Child : Children) {
        // A storage of its own for each child leaves this one's target and path untouched while
        // the walk goes deeper.
        TcxStorage ChildStorage(FFileName);
        InitChild(ChildStorage, Child.Object, Path);
        ChildStorage.Store(AWriter, Child.Name);
    }
    AWriter->EndObject(Path, ClassName);
}

void TcxStorage::Restore(TcxCustomReader* AReader, const AnsiString& AName) {
    AnsiString ObjectName;
    const AnsiString Path = CalculatePath(AName, ObjectName);
    const AnsiString ClassName = FTarget->ClassName();
    TStringList Names;
    // The names come from the reader and not from the object, so properties that were not stored
    // keep their values.
    AReader->ReadPropertyNames(Path, ClassName, &Names);
    for (Integer I = 0; I < Names.GetCount(); ++I) {
        const AnsiString Name = Names.Get(I);
        if (Name.empty()) continue;
        Variant Value;
        AReader->ReadProperty(Path, ClassName, Name, Value);
        if (VarIsNull(Value)) continue;
        // A text property takes the value as stored, not as it converts.
        AnsiString Text;
        if (IsTextProperty(Name) && AReader->ReadPropertyText(Path, ClassName, Name, Text)) Value = Variant(Text);
        try {
            SetPropertyValue(Name, Value);
        } catch (const Exception&) {
            // A value the object refuses (a hand-edited or foreign file) is
            // skipped; the rest of the layout still applies.
        }
    }
    TStringList StoredClassNames, StoredNames;
    AReader->ReadChildren(Path, ClassName, &StoredClassNames, &StoredNames);
    TcxStoredChildren Current;
    // Taken after the properties are set, because setting them may change which children exist.
    GetChildren(Current);
    NameUnnamedChildren(Current);
    // Asked once here so that creating and deleting below follow the same answer.
    const TcxStorageChildOptions Options = ActualChildOptions();
    for (Integer I = 0; I < StoredNames.GetCount(); ++I) {
        const AnsiString StoredName = StoredNames.Get(I);
        TObject* Child = nullptr;
        AnsiString ChildName = StoredName;
        for (auto It = Current.begin(); It != Current.end(); ++It)
            if (SameText(It->Name, StoredName)) {
                Child = It->Object;
                ChildName = It->Name;
                // Taken out once matched, so a second stored entry of the same name cannot claim
                // the same object, and what is left at the end is what the file does not list.
                Current.erase(It);
                break;
            }
        if (!Child && Options.Contains(scoCreateMissing)) {
            try {
                Child = CreateChild(StoredName, StoredClassNames.Get(I));
            } catch (const Exception&) {
                // A stored child the object cannot make (a name it refuses)
                // is left out, as a child it does not know.
            }
        }
        // Everything stored below a child that neither exists nor could be made is skipped with
        // it.
        if (!Child) continue;
        TcxStorage ChildStorage(FFileName);
        InitChild(ChildStorage, Child, Path);
        ChildStorage.Restore(AReader, ChildName);
    }
    // Comes after the loop, when Current holds only unmatched children. Children made above were
    // not added to it and so are not deleted.
    if (Options.Contains(scoDeleteUnlisted))
        for (const TcxStoredChild& Child : Current) DeleteChild(Child.Name, Child.Object);
}
