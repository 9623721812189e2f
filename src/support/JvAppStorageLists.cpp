// The settings store's structured values: counted lists, collections,
// enumerations and typed integers, sets, and published properties.
#include "support/JvAppStorage.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <cstring>

// --- ordinals in memory ---

Integer ReadOrdinalValue(PTypeInfo TypeInfo, const void* Value) {
    // The width and signedness come from the type data, not from Integer, so the byte 0xFF reads
    // as -1 under otSByte and as 255 under otUByte. Value must point at storage of the type's own
    // width.
    switch (GetTypeData(TypeInfo)->OrdType) {
    case otSByte:
        return *static_cast<const std::int8_t*>(Value);
    case otUByte:
        return *static_cast<const std::uint8_t*>(Value);
    case otSWord:
        return *static_cast<const std::int16_t*>(Value);
    case otUWord:
        return *static_cast<const std::uint16_t*>(Value);
    default: {
        // Copying four bytes, instead of casting the pointer, puts no alignment demand on Value.
        std::int32_t V;
        std::memcpy(&V, Value, sizeof(V));
        return V;
    }
    }
}

// Mirror of ReadOrdinalValue: only the type's own width is written, so bytes of a larger buffer
// beyond it keep what they held. An ordinal too big for the type is cut down without an error: 300
// stored as an unsigned byte becomes 44.
void WriteOrdinalValue(PTypeInfo TypeInfo, Integer Ordinal, void* Value) {
    switch (GetTypeData(TypeInfo)->OrdType) {
    case otSByte:
        *static_cast<std::int8_t*>(Value) = static_cast<std::int8_t>(Ordinal);
        break;
    case otUByte:
        *static_cast<std::uint8_t*>(Value) = static_cast<std::uint8_t>(Ordinal);
        break;
    case otSWord:
        *static_cast<std::int16_t*>(Value) = static_cast<std::int16_t>(Ordinal);
        break;
    case otUWord:
        *static_cast<std::uint16_t*>(Value) = static_cast<std::uint16_t>(Ordinal);
        break;
    default: {
        std::int32_t V = Ordinal;
        std::memcpy(Value, &V, sizeof(V));
    }
    }
}

namespace {

// An enumeration also counts as boolean when its base type's range starts below zero. The
// enumeration readers and writers ask this before looking at Kind, since a boolean type can carry
// the kind tkEnumeration and would otherwise be stored by element name.
bool IsBooleanType(PTypeInfo TypeInfo) {
    if (TypeInfo == TypeInfoOf(static_cast<const bool*>(nullptr))) return true;
    if (TypeInfo->Kind != tkEnumeration) return false;
    PTypeInfo Base = GetTypeData(TypeInfo)->BaseType;
    return Base && GetTypeData(Base)->MinValue < 0;
}

// The element range of a set's base type (all 256 codes for characters).
void SetRange(PTypeInfo Comp, Integer& Lo, Integer& Hi) {
    if (Comp->Kind == tkChar) {
        Lo = 0;
        Hi = 255;
    } else {
        Lo = GetTypeData(Comp)->MinValue;
        Hi = GetTypeData(Comp)->MaxValue;
    }
}

// The set functions call this before they touch the store or the caller's buffer, so an
// unsupported base type throws with nothing changed. Wide characters are among the refused kinds.
PTypeInfo SetBaseType(PTypeInfo SetType) {
    PTypeInfo Comp = GetTypeData(SetType)->CompType;
    if (!Comp || (Comp->Kind != tkInteger && Comp->Kind != tkChar && Comp->Kind != tkEnumeration))
        throw EJvAppStorageError("Unknown base type for given set");
    return Comp;
}

// GetSetBit turns an ordinal into a bit position in the set's memory. Bit 10, for example, is bit
// 2 of byte 1. A position outside the set's bytes counts as not being a member, which keeps the
// access inside the block.
bool SetHas(PTypeInfo SetType, const void* Value, Integer Ordinal) {
    Integer Bit = GetSetBit(SetType, Ordinal);
    if (Bit < 0 || Bit >= GetSetSize(SetType) * 8) return false;
    return (static_cast<const Byte*>(Value)[Bit / 8] >> (Bit % 8)) & 1;
}

// Bits are only ever turned on here, so the caller has to start from a zeroed block. Positions
// outside the block are dropped silently.
void SetPut(PTypeInfo SetType, void* Value, Integer Ordinal) {
    Integer Bit = GetSetBit(SetType, Ordinal);
    if (Bit < 0 || Bit >= GetSetSize(SetType) * 8) return;
    static_cast<Byte*>(Value)[Bit / 8] |= static_cast<Byte>(1u << (Bit % 8));
}

// "[a, b]": enumeration elements by name, others as decimal numbers.
AnsiString SetValueText(PTypeInfo SetType, const void* Value) {
    PTypeInfo Comp = SetBaseType(SetType);
    Integer Lo, Hi;
    SetRange(Comp, Lo, Hi);
    AnsiString Result;
    // Walking the whole range gives the elements in ascending order, whatever order they were
    // added in. An empty set comes out as "[]", and a character is written as its code, so 'A'
    // appears as 65.
    for (Integer I = Lo; I <= Hi; ++I) {
        if (!SetHas(SetType, Value, I)) continue;
        if (!Result.empty()) Result += ", ";
        Result += Comp->Kind == tkEnumeration ? GetEnumName(Comp, I) : IntToStr(I);
    }
    return "[" + Result + "]";
}

// Inverse of SetValueText, but lenient: the brackets may be missing, blanks around elements are
// ignored, and pieces that cannot be understood are skipped instead of raising an error.
void TextToSetValue(PTypeInfo SetType, const AnsiString& Text, void* Value) {
    PTypeInfo Comp = SetBaseType(SetType);
    std::memset(Value, 0, GetSetSize(SetType));
    std::vector<AnsiString> Pieces;
    size_t Pos = 0;
    // The test is <= so that empty text still yields one empty piece. When no comma is left, End
    // is the text size, Pos becomes one more than that, and the loop ends.
    while (Pos <= Text.size()) {
        size_t End = Text.find(',', Pos);
        if (End == AnsiString::npos) End = Text.size();
        Pieces.push_back(Trim(Text.substr(Pos, End - Pos)));
        Pos = End + 1;
    }
    // The brackets are still attached to the outer pieces: "[a, b]" was split into "[a" and "b]".
    // For "[]" the first and last piece are the same string, so the opening bracket must go first;
    // what is left is "]", which then becomes empty and is skipped below.
    if (!Pieces.empty() && !Pieces.front().empty() && Pieces.front()[0] == '[') {
        Pieces.front() = Trim(Pieces.front().substr(1));
        AnsiString& Last = Pieces.back();
        if (!Last.empty() && Last.back() == ']') Last = Trim(Last.substr(0, Last.size() - 1));
    }
    Integer Lo, Hi;
    SetRange(Comp, Lo, Hi);
    for (const AnsiString& P : Pieces) {
        if (P.empty()) continue;
        Integer Ord;
        if (Comp->Kind == tkEnumeration)
            Ord = GetEnumValue(Comp, P);
        else if (!TryStrToInt(P, Ord))
            continue;
        // A name or number outside the base type is not an element.
        if (Ord >= Lo && Ord <= Hi) SetPut(SetType, Value, Ord);
    }
}

} // namespace

// --- element and item names ---

AnsiString TJvCustomAppStorage::CharElementName(char Ch) {
    // Where char is signed, codes above 127 would be negative and produce a negative number in the
    // name, hence the unsigned copy.
    const unsigned char C = static_cast<unsigned char>(Ch);
    // "=" ends an ini key and "\" a folder, and keys ignore case, so that
    // "Char_a" would be the key of "A": those go by their code.
    if (C >= 33 && C <= 122 && C != '=' && C != '\\' && !(C >= 'a' && C <= 'z'))
        return AnsiString("Char_") + Ch;
    // So 'A' gives "Char_A", while 'a' gives "Char#97" and '=' gives "Char#61". Codes outside 33
    // to 122, the space included, take this form too.
    return "Char#" + IntToStr(static_cast<Integer>(C));
}

AnsiString TJvCustomAppStorage::IntElementName(Integer Value) {
    return "Int_" + IntToStr(Value);
}

// Index 2 of "Item" is "Item2" in the old format and "Item[2]" otherwise. Reading, writing and
// deleting list items all build their keys here, so items written under one setting are not found
// by name under the other.
AnsiString TJvCustomAppStorage::ListItemName(const AnsiString& ItemName, Integer Index) {
    if (FStorageOptions->GetUseOldItemNameFormat()) return ItemName + IntToStr(Index);
    return ItemName + "[" + IntToStr(Index) + "]";
}

// The zero default makes a path without a "Count" entry read as an empty list.
Integer TJvCustomAppStorage::ReadListCount(const AnsiString& Path) {
    return ReadInteger(JoinStoragePaths({Path, "Count"}), 0);
}

void TJvCustomAppStorage::WriteListCount(const AnsiString& Path, Integer Value) {
    WriteInteger(JoinStoragePaths({Path, "Count"}), Value);
}

// --- lists ---

Integer TJvCustomAppStorage::ReadListItems(const AnsiString& Path, TObject* List,
                                           const TJvAppStorageListItemEvent& ItemReader,
                                           const AnsiString& ItemName) {
    // The stored count alone decides how many times ItemReader runs, so the reader has to cope
    // with an item that is absent. The result is that count, not the size of List, which may be
    // larger if it was not cleared beforehand.
    const Integer Count = ReadListCount(Path);
    for (Integer I = 0; I < Count; ++I)
        ItemReader(this, Path, List, I, ItemName);
    return Count;
}

// Writes the items, removes those left over from a longer earlier list, and then stores the new
// count. The callbacks do the storage of single items, so the same steps serve both string lists
// and collections.
void TJvCustomAppStorage::WriteListItems(const AnsiString& Path, TObject* List, Integer ItemCount,
                                         const TJvAppStorageListItemEvent& ItemWriter,
                                         const TJvAppStorageListDeleteEvent& SurplusDeleter,
                                         const AnsiString& ItemName) {
    TJvCustomAppStorage* Target;
    AnsiString TargetPath;
    // Path may lead into another store, so the read-only state that matters is that of the store
    // the items would land in. Leaving here skips items, deletions and count together.
    ResolvePath(Path + "\\*", Target, TargetPath);
    if (Target->GetReadOnly()) return;
    // The old count has to be fetched before WriteListCount replaces it; afterwards the surplus
    // could no longer be worked out. Shrinking from 5 items to 3 passes 3 and 4 as the first and
    // last index to delete.
    const Integer OldCount = ReadListCount(Path);
    for (Integer I = 0; I < ItemCount; ++I)
        ItemWriter(this, Path, List, I, ItemName);
    if (ItemCount < OldCount && SurplusDeleter)
        SurplusDeleter(this, Path, List, ItemCount, OldCount - 1, ItemName);
    WriteListCount(Path, ItemCount);
}

namespace {

// First and Last are both included. Names come from the sender's ListItemName, so they match the
// ones the item writers used.
void DeleteItems(TJvCustomAppStorage* Sender, const AnsiString& Path, TObject*, Integer First, Integer Last,
                 const AnsiString& ItemName) {
    for (Integer I = First; I <= Last; ++I)
        Sender->DeleteValue(JoinStoragePaths({Path, Sender->ListItemName(ItemName, I)}));
}

} // namespace

void TJvCustomAppStorage::WriteStringList(const AnsiString& Path, TStrings* Strings,
                                          const AnsiString& ItemName) {
    if (FStorageOptions->GetStringListAsOneValue()) {
        // ReadStringList prefers the list form whenever it finds one. Old items left under this
        // path would therefore hide the single value written below.
        if (ListStored(Path, ItemName)) DeleteSubTree(Path);
        AnsiString Text;
        for (Integer I = 0; I < Strings->GetCount(); ++I) {
            // The break goes between strings, not after the last one: "a" and "b" become "a", CR
            // LF, "b", and an empty list becomes empty text.
            if (I) Text += "\r\n";
            Text += Strings->Get(I);
        }
        WriteString(Path, Text);
        return;
    }
    WriteListItems(
        Path, Strings, Strings->GetCount(),
        [](TJvCustomAppStorage* Sender, const AnsiString& P, TObject* List, Integer Index,
           const AnsiString& Item) {
            Sender->WriteString(JoinStoragePaths({P, Sender->ListItemName(Item, Index)}),
                                static_cast<TStrings*>(List)->Get(Index));
        },
        DeleteItems, ItemName);
    // Besides its strings, the list's own published properties are stored under the same path,
    // next to the items and the count.
    WritePersistent(Path, Strings, true);
}

Integer TJvCustomAppStorage::ReadStringList(const AnsiString& Path, TStrings* Strings, bool ClearFirst,
                                            const AnsiString& ItemName) {
    if (ClearFirst) Strings->Clear();
    // What is in the store picks the format here, not the StringListAsOneValue option, so data
    // saved under either setting can still be read after the option changes.
    if (ListStored(Path, ItemName)) {
        Strings->BeginUpdate();
        // The guard ends the update on every way out, including an exception from one of the reads
        // below.
        ScopeGuard End([&] { Strings->EndUpdate(); });
        // The list's properties are restored before any string is added, so those that affect
        // adding are already in force.
        ReadPersistent(Path, Strings, false, true);
        return ReadListItems(
            Path, Strings,
            [](TJvCustomAppStorage* Sender, const AnsiString& P, TObject* List, Integer Index,
               const AnsiString& Item) {
                static_cast<TStrings*>(List)->Add(Sender->ReadString(
                    JoinStoragePaths({P, Sender->ListItemName(Item, Index)}), AnsiString()));
            },
            ItemName);
    }
    if (ValueStored(Path)) Strings->SetText(ReadString(Path, AnsiString()));
    // In this branch the result is the size of the list in memory, whereas the branch above
    // returns the stored count.
    return Strings->GetCount();
}

// Each item is stored as a folder of its published properties, always recursively. The
// collection's own properties follow under the collection's path.
void TJvCustomAppStorage::WriteCollection(const AnsiString& Path, TCollection* Collection,
                                          const AnsiString& ItemName) {
    WriteListItems(
        Path, Collection, Collection->GetCount(),
        [](TJvCustomAppStorage* Sender, const AnsiString& P, TObject* List, Integer Index,
           const AnsiString& Item) {
            Sender->WritePersistent(JoinStoragePaths({P, Sender->ListItemName(Item, Index)}),
                                    static_cast<TCollection*>(List)->GetItem(Index), true);
        },
        DeleteItems, ItemName);
    WritePersistent(Path, Collection, true);
}

Integer TJvCustomAppStorage::ReadCollection(const AnsiString& Path, TCollection* Collection, bool ClearFirst,
                                            const AnsiString& ItemName) {
    // This test comes before Clear, so a collection that was never saved keeps its present items
    // when the option asks for defaults, even if ClearFirst is set.
    if (!ListStored(Path, ItemName) && FStorageOptions->GetDefaultIfValueNotExists())
        return Collection->GetCount();
    Collection->BeginUpdate();
    ScopeGuard End([&] { Collection->EndUpdate(); });
    if (ClearFirst) Collection->Clear();
    ReadPersistent(Path, Collection, false, true);
    return ReadListItems(
        Path, Collection,
        [](TJvCustomAppStorage* Sender, const AnsiString& P, TObject* List, Integer Index,
           const AnsiString& Item) {
            // The collection creates the item itself, and the item is then filled in place.
            // Passing true for ClearFirst empties lists that a new item may already have filled,
            // so their stored contents do not get appended to initial ones.
            TCollectionItem* NewItem = static_cast<TCollection*>(List)->Add();
            Sender->ReadPersistent(JoinStoragePaths({P, Sender->ListItemName(Item, Index)}), NewItem, true,
                                   true);
        },
        ItemName);
}

// --- enumerations ---

void TJvCustomAppStorage::ReadEnumerationAt(const AnsiString& Path, PTypeInfo TypeInfo, const void* Default,
                                            void* Value) {
    // Default is read before Value is written, so both may point at the same memory. Value is
    // written once on each successful path and stays untouched if an exception leaves this method.
    const Integer Def = ReadOrdinalValue(TypeInfo, Default);
    Integer Ord = Def;
    if (FStorageOptions->GetDefaultIfValueNotExists() && !ValueExistsAtPath(Path)) {
        WriteOrdinalValue(TypeInfo, Def, Value);
        return;
    }
    try {
        if (IsBooleanType(TypeInfo)) {
            Ord = ReadBooleanAt(Path, Ord != 0) ? 1 : 0;
        } else {
            switch (TypeInfo->Kind) {
            case tkInteger: {
                TIdentToInt Map = FindIdentToInt(TypeInfo);
                bool Mapped = false;
                if (Map) {
                    // The stored value may be a plain number instead of text. For this one string
                    // read, conversion errors are made to yield the default, the empty string,
                    // which leads to the integer read below. The guard puts the caller's setting
                    // back at the end of this block, before that integer read.
                    const bool Saved = FStorageOptions->GetDefaultIfReadConvertError();
                    FStorageOptions->SetDefaultIfReadConvertError(true);
                    ScopeGuard Restore([&] { FStorageOptions->SetDefaultIfReadConvertError(Saved); });
                    AnsiString S = ReadStringAt(Path, AnsiString());
                    Integer V;
                    if (!S.empty() && Map(S, V)) {
                        Ord = V;
                        Mapped = true;
                    }
                }
                // Reached when the type has no registered names, or when the stored text is empty
                // or not one of them.
                if (!Mapped) Ord = ReadIntegerAt(Path, Ord);
                break;
            }
            case tkChar:
            case tkWChar:
                Ord = ReadIntegerAt(Path, Ord);
                break;
            case tkEnumeration: {
                // The fallback text contains blanks and signs that no identifier can have, so a
                // missing value cannot be mistaken for an element name and goes on to the integer
                // attempt.
                AnsiString S = ReadStringAt(Path, " #!@not known@!# ");
                Integer V = GetEnumValue(TypeInfo, S);
                if (V < 0) {
                    try {
                        V = ReadIntegerAt(Path, -1);
                    } catch (const EConvertError&) {
                        V = -1; // neither a name nor a number
                    }
                }
                // A number outside the type would be no element at all.
                const TTypeData* D = GetTypeData(TypeInfo);
                // For a type running from 0 to 2, a stored 5 gives the default, as does the -1
                // left by a failed lookup. An unreadable enumeration value therefore ends in the
                // default without consulting DefaultIfReadConvertError.
                Ord = (V < D->MinValue || V > D->MaxValue) ? Def : V;
                break;
            }
            default:
                throw EJvAppStorageError("Invalid type");
            }
        }
    } catch (const EConvertError&) {
        // Only conversion errors are replaced by the default, and only if the option allows it.
        // The "Invalid type" error is of another class and passes through.
        if (!FStorageOptions->GetDefaultIfReadConvertError()) throw;
        Ord = Def;
    }
    WriteOrdinalValue(TypeInfo, Ord, Value);
}

// The options choose between name and number when writing, but ReadEnumerationAt tries both, so
// they can be changed without making saved values unreadable.
void TJvCustomAppStorage::WriteEnumerationAt(const AnsiString& Path, PTypeInfo TypeInfo, const void* Value) {
    const Integer Ord = ReadOrdinalValue(TypeInfo, Value);
    if (IsBooleanType(TypeInfo)) {
        WriteBooleanAt(Path, Ord != 0);
        return;
    }
    switch (TypeInfo->Kind) {
    case tkInteger: {
        TIntToIdent Map = FindIntToIdent(TypeInfo);
        AnsiString Ident;
        // A value for which the map has no name falls back to its number, which the reader accepts
        // as well.
        if (FStorageOptions->GetTypedIntegerAsString() && Map && Map(Ord, Ident))
            WriteStringAt(Path, Ident);
        else
            WriteIntegerAt(Path, Ord);
        break;
    }
    case tkChar:
    case tkWChar:
        WriteIntegerAt(Path, Ord);
        break;
    case tkEnumeration:
        if (FStorageOptions->GetEnumerationAsString())
            WriteStringAt(Path, GetEnumName(TypeInfo, Ord));
        else
            WriteIntegerAt(Path, Ord);
        break;
    default:
        throw EJvAppStorageError("Invalid type");
    }
}

// --- sets ---

namespace {

// Gives the key under which one element's membership is kept when a set is stored as a folder.
// WriteSetAt and ReadSetAt must both use it, or they would look for different keys.
AnsiString ElementName(TJvCustomAppStorage* Store, PTypeInfo Comp, Integer Ord) {
    switch (Comp->Kind) {
    case tkInteger:
        return Store->IntElementName(Ord);
    case tkChar:
        return Store->CharElementName(static_cast<char>(Ord));
    default:
        return GetEnumName(Comp, Ord);
    }
}

} // namespace

void TJvCustomAppStorage::WriteSetAt(const AnsiString& Path, PTypeInfo TypeInfo, const void* Value) {
    PTypeInfo Comp = SetBaseType(TypeInfo);
    if (FStorageOptions->GetSetAsString()) {
        WriteStringAt(Path, SetValueText(TypeInfo, Value));
        return;
    }
    Integer Lo, Hi;
    SetRange(Comp, Lo, Hi);
    // Non-members are written too, as false, so an element taken out of the set overwrites its
    // earlier true. A character set makes 256 entries this way.
    for (Integer I = Lo; I <= Hi; ++I)
        WriteBooleanAt(JoinStoragePaths({Path, ElementName(this, Comp, I)}), SetHas(TypeInfo, Value, I));
}

void TJvCustomAppStorage::ReadSetAt(const AnsiString& Path, PTypeInfo TypeInfo, const void* Default,
                                    void* Value) {
    PTypeInfo Comp = SetBaseType(TypeInfo);
    const Integer Size = GetSetSize(TypeInfo);
    // A folder at Path means one boolean per element; otherwise the value is read as text. The
    // SetAsString option plays no part in reading.
    if (IsFolderPath(Path, true)) {
        // The set is collected in a zeroed block of its own and copied out at the end, so an
        // exception halfway leaves Value as it was. In the folder form Default is not used: an
        // element without an entry is simply not a member.
        std::vector<Byte> Result(Size, 0);
        Integer Lo, Hi;
        SetRange(Comp, Lo, Hi);
        for (Integer I = Lo; I <= Hi; ++I) {
            const AnsiString Key = JoinStoragePaths({Path, ElementName(this, Comp, I)});
            bool Member = ReadBooleanAt(Key, false);
            // The older key is consulted only if the current one is absent. Since keys ignore
            // case, "Char_a" may in fact be the entry of 'A', which must not override an explicit
            // entry for the small letter.
            if (Comp->Kind == tkChar && I >= 'a' && I <= 'z' && !ValueExistsAtPath(Key)) {
                // The older name, from a store that wrote letters by themselves.
                Member = ReadBooleanAt(JoinStoragePaths({Path, AnsiString("Char_") + static_cast<char>(I)}),
                                       false);
            } else if (Comp->Kind == tkChar && (I == '=' || I == '\\') && !ValueExistsAtPath(Key)) {
                // The older names "Char_=" and "Char_\" both end up as the key
                // "Char_": "=" leaves its own "=" in front of the value.
                const AnsiString Old = JoinStoragePaths({Path, "Char_"});
                if (ValueExistsAtPath(Old)) {
                    AnsiString S = ReadStringAt(Old, AnsiString());
                    const bool IsEquals = !S.empty() && S[0] == '=';
                    // A leading "=" in the value shows that the entry was written for '='; without
                    // it the entry belongs to '\'. The value "=1" thus makes '=' a member and "1"
                    // makes '\' one, and the other character is left out in each case.
                    if (IsEquals == (I == '=')) {
                        if (IsEquals) S.erase(0, 1);
                        Member = GetStorageOptions()->IsValueTrueString(S) || S == "1";
                    }
                }
            }
            if (Member) SetPut(TypeInfo, Result.data(), I);
        }
        std::memcpy(Value, Result.data(), Size);
        return;
    }
    // Default is turned into text so that a missing value passes through the same parser as a
    // stored one and comes out as the default set.
    const AnsiString Text = ReadStringAt(Path, SetValueText(TypeInfo, Default));
    std::vector<Byte> Result(Size, 0);
    TextToSetValue(TypeInfo, Text, Result.data());
    std::memcpy(Value, Result.data(), Size);
}

// --- published properties ---

namespace {

// Types are told apart by the identity of their type information, as all three share the kind
// tkFloat with ordinary numbers.
bool IsDateTimeType(PTypeInfo T) {
    return T == DateTimeTypeInfo() || T == DateTypeInfo() || T == TimeTypeInfo();
}

// A set property's value as a block of its set size.
std::vector<Byte> SetBlock(PTypeInfo SetType, Int64 Mask) {
    // The lowest byte of the mask goes first, which matches the bit numbering of SetHas: a mask of
    // 258 gives the bytes 2 and 1. Set bytes past the eighth have no place in the mask and stay
    // zero.
    std::vector<Byte> Block(GetSetSize(SetType), 0);
    for (size_t I = 0; I < Block.size() && I < 8; ++I)
        Block[I] = static_cast<Byte>(static_cast<UInt64>(Mask) >> (8 * I));
    return Block;
}

// Inverse of SetBlock. The bytes are joined in an unsigned value so that filling the top byte does
// not shift into a sign bit.
Int64 BlockMask(const std::vector<Byte>& Block) {
    UInt64 Mask = 0;
    for (size_t I = 0; I < Block.size() && I < 8; ++I)
        Mask |= static_cast<UInt64>(Block[I]) << (8 * I);
    return static_cast<Int64>(Mask);
}

} // namespace

// A null instance or a name that is not a published property is passed over without an error.
void TJvCustomAppStorage::WriteProperty(const AnsiString& Path, TPersistent* Instance,
                                        const AnsiString& PropName, bool Recursive) {
    if (!Instance) return;
    PPropInfo P = GetPropInfo(Instance, PropName);
    if (!P) return;
    const bool StoreDefaults = FStorageOptions->GetStoreDefaultValues();
    // When defaults are not to be stored, a property has to be both readable and writable and be
    // reported as stored by its class.
    if (!StoreDefaults && !(P->GetKind != akNone && P->SetKind != akNone && IsStoredProp(Instance, P)))
        return;
    PTypeInfo T = P->PropType;
    switch (T->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration: {
        const Integer Ord = static_cast<Integer>(GetOrdProp(Instance, P));
        // NoDefault marks a property that declares no default, so its value is written whatever it
        // is.
        if (!StoreDefaults && P->Default != NoDefault && Ord == P->Default) return;
        // WriteEnumeration expects a pointer to a value in the type's own width, so the ordinal is
        // first packed into this buffer by the same rules that will unpack it.
        Integer Buffer = 0;
        WriteOrdinalValue(T, Ord, &Buffer);
        if (T->Kind == tkEnumeration || FStorageOptions->GetTypedIntegerAsString())
            WriteEnumeration(Path, T, &Buffer);
        else
            WriteInteger(Path, Ord);
        break;
    }
    case tkFloat: {
        const Extended V = GetFloatProp(Instance, P);
        // Kinds without a declared default use their zero or empty value as the default: 0 here
        // and for 64-bit integers, empty text for strings and variants.
        if (!StoreDefaults && V == 0) return;
        if (IsDateTimeType(T))
            WriteDateTime(Path, static_cast<TDateTime>(V));
        else
            WriteFloat(Path, V);
        break;
    }
    case tkString:
    case tkLString: {
        const AnsiString V = GetStrProp(Instance, P);
        if (!StoreDefaults && V.empty()) return;
        WriteString(Path, V);
        break;
    }
    case tkWString: {
        const WideString V = GetWideStrProp(Instance, P);
        if (!StoreDefaults && V.empty()) return;
        WriteWideString(Path, V);
        break;
    }
    case tkSet: {
        const Int64 Mask = GetOrdProp(Instance, P);
        if (!StoreDefaults && P->Default != NoDefault && Mask == P->Default) return;
        std::vector<Byte> Block = SetBlock(T, Mask);
        WriteSet(Path, T, Block.data());
        break;
    }
    case tkVariant: {
        // A variant is stored as its text only, so its original type is not kept; ReadProperty
        // gives back a variant holding a string.
        const AnsiString V = VarToStr(GetVariantProp(Instance, P));
        if (!StoreDefaults && V.empty()) return;
        WriteString(Path, V);
        break;
    }
    case tkInt64: {
        const Int64 V = GetInt64Prop(Instance, P);
        if (!StoreDefaults && V == 0) return;
        // Text is used because a value such as 5000000000 does not fit the 32-bit integer entries.
        WriteString(Path, IntToStr(V));
        break;
    }
    case tkClass: {
        TObject* Obj = GetObjectProp(Instance, P);
        // The order of the casts matters: string lists and collections are persistent objects too,
        // and the general case would store only their properties and lose their items. String
        // lists are written even without Recursive. A null object fails every cast and writes
        // nothing.
        if (auto* List = dynamic_cast<TStrings*>(Obj))
            WriteStringList(Path, List, "Item");
        else if (Recursive) {
            if (auto* Coll = dynamic_cast<TCollection*>(Obj))
                WriteCollection(Path, Coll, "Item");
            else if (auto* Pers = dynamic_cast<TPersistent*>(Obj))
                WritePersistent(Path, Pers, Recursive);
        }
        break;
    }
    default:
        break;
    }
}

// Each simple property passes its current value as the default, so an absent entry normally leaves
// the property with the value it had. The setter is called even then. The choice of reader per
// kind has to stay in step with WriteProperty.
void TJvCustomAppStorage::ReadProperty(const AnsiString& Path, TPersistent* Instance,
                                       const AnsiString& PropName, bool ClearFirst, bool Recursive) {
    if (!Instance) return;
    PPropInfo P = GetPropInfo(Instance, PropName);
    if (!P) return;
    PTypeInfo T = P->PropType;
    switch (T->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration: {
        Integer Current = 0, Result = 0;
        // Both buffers hold the ordinal in the type's own width, because ReadEnumeration works on
        // raw memory; the result is widened again before it is assigned.
        WriteOrdinalValue(T, static_cast<Integer>(GetOrdProp(Instance, P)), &Current);
        ReadEnumeration(Path, T, &Current, &Result);
        SetOrdProp(Instance, P, ReadOrdinalValue(T, &Result));
        break;
    }
    case tkFloat:
        if (IsDateTimeType(T))
            SetFloatProp(Instance, P, ReadDateTime(Path, static_cast<TDateTime>(GetFloatProp(Instance, P))));
        else
            SetFloatProp(Instance, P, ReadFloat(Path, GetFloatProp(Instance, P)));
        break;
    case tkString:
    case tkLString:
        SetStrProp(Instance, P, ReadString(Path, GetStrProp(Instance, P)));
        break;
    case tkWString:
        SetWideStrProp(Instance, P, ReadWideString(Path, GetWideStrProp(Instance, P)));
        break;
    case tkSet: {
        std::vector<Byte> Current = SetBlock(T, GetOrdProp(Instance, P));
        std::vector<Byte> Result(Current.size(), 0);
        ReadSet(Path, T, Current.data(), Result.data());
        SetOrdProp(Instance, P, BlockMask(Result));
        break;
    }
    case tkVariant:
        SetVariantProp(Instance, P, Variant(ReadString(Path, VarToStr(GetVariantProp(Instance, P)))));
        break;
    case tkInt64:
        SetInt64Prop(Instance, P, StrToInt64(ReadString(Path, IntToStr(GetInt64Prop(Instance, P)))));
        break;
    case tkClass: {
        TObject* Obj = GetObjectProp(Instance, P);
        // The object the property already holds is filled in place and never replaced, so a null
        // object means that nothing is read.
        if (auto* List = dynamic_cast<TStrings*>(Obj))
            ReadStringList(Path, List, ClearFirst, "Item");
        else if (Recursive) {
            if (auto* Coll = dynamic_cast<TCollection*>(Obj))
                ReadCollection(Path, Coll, ClearFirst, "Item");
            else if (auto* Pers = dynamic_cast<TPersistent*>(Obj))
                ReadPersistent(Path, Pers, ClearFirst, Recursive);
        }
        break;
    }
    default:
        break;
    }
}

namespace {

// The comparison uses the published name, not the translated one that appears in the store.
// Without a list, no property is ignored.
bool Ignored(TStrings* IgnoreProperties, const AnsiString& Name) {
    return IgnoreProperties && IgnoreProperties->IndexOf(Name) >= 0;
}

} // namespace

// Works together with WriteProperty, which calls back here for nested objects when Recursive is
// set. IgnoreProperties is not handed on, so it applies to the outermost object only.
void TJvCustomAppStorage::WritePersistent(const AnsiString& Path, TPersistent* Instance, bool Recursive,
                                          TStrings* IgnoreProperties) {
    if (!Instance) return;
    for (PPropInfo P : GetPropList(Instance)) {
        if (P->PropType->Kind == tkMethod || Ignored(IgnoreProperties, P->Name)) continue;
        // The translated name serves only as the key in the store; the property itself is still
        // looked up by its published name.
        const AnsiString Name = TranslatePropertyName(Instance, P->Name, false);
        WriteProperty(JoinStoragePaths({Path, Name}), Instance, P->Name, Recursive);
    }
}

void TJvCustomAppStorage::ReadPersistent(const AnsiString& Path, TPersistent* Instance, bool ClearFirst,
                                         bool Recursive, TStrings* IgnoreProperties) {
    if (!Instance) return;
    for (PPropInfo P : GetPropList(Instance)) {
        if (P->PropType->Kind == tkMethod || Ignored(IgnoreProperties, P->Name)) continue;
        // The flag is true for reading and false for writing, so a translation can tell the two
        // directions apart. For a property to be found again, both have to lead to the same key.
        const AnsiString Name = TranslatePropertyName(Instance, P->Name, true);
        ReadProperty(JoinStoragePaths({Path, Name}), Instance, P->Name, ClearFirst, Recursive);
    }
}
