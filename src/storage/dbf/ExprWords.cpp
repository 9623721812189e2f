/*
 * Holds the words of an expression and turns their values into bytes. The collections keep words
 * sorted by ASCII case-blind name; a word shared by several dictionaries is reference counted, and
 * each dictionary also lists words with a short name in a second list that takes no reference. A
 * constant or variable pairs a value pointer with a reader function, which evaluation calls to
 * append the raw value to a growable result buffer. Functions and operators carry a signature
 * string, one letter per argument, that sets their argument limits. The integer-to-text routines
 * at the end are independent of the rest.
 */
#include "storage/dbf/ExprWords.h"

#include "platform/rtl/Conversions.h"

#include <cstring>

// Upper-case letters only; a lower-case or unlisted letter gives vkUnknown.
TValueKind KindOfSignatureLetter(char Letter) {
    switch (Letter) {
    case 'I':
        return vkInteger;
    case 'S':
        return vkString;
    case 'B':
        return vkBoolean;
    case 'L':
        return vkLargeInt;
    case 'F':
        return vkFloat;
    case 'D':
        return vkDateTime;
    default:
        return vkUnknown;
    }
}

// --- collections ---

TOCollection::~TOCollection() {
    try {
        FreeAll();
    } catch (...) {
        // A destructor must not throw; an item's own destructor failing loses nothing stored.
    }
}

// FreeItem is virtual; descendants that own nothing must stop the base
// destructor from freeing (by then their override is gone).
TNoOwnerCollection::~TNoOwnerCollection() {
    SetCount(0);
}
TExpressShortList::~TExpressShortList() {
    SetCount(0);
}

// Items travel as untyped pointers, so each one must have been stored as a TObject for this cast
// to reach its virtual destructor. Null slots are skipped.
void TOCollection::FreeItem(Pointer Item) {
    if (Item) delete static_cast<TObject*>(Item);
}

// The pointer is fetched first and freed last, so the list no longer holds the item while its
// destructor runs.
void TOCollection::DeleteAt(Integer Index) {
    Pointer Item = Get(Index);
    Delete(Index);
    FreeItem(Item);
}

// The qualified call looks for the pointer itself; a sorted descendant's IndexOf would go through
// the key instead.
void TOCollection::Remove(Pointer Item) {
    DeleteAt(TList::IndexOf(Item));
}

void TOCollection::FreeAll() {
    // The destructor of this local resets the count on normal exit and on an exception alike, so
    // the list never keeps pointers to items already freed.
    struct TResetCount {
        TOCollection* List;
        ~TResetCount() { List->SetCount(0); }
    } Reset{this};
    for (Integer I = 0; I < GetCount(); ++I)
        FreeItem(Get(I));
}

void TNoOwnerCollection::FreeItem(Pointer Item) {
    (void)Item;
}

// Binary search in which items before L are below Key and items from H on are not. With keys A, C,
// C, D and Key C, H falls from 4 to 2 to 1, then L rises to 1: the first C. On a miss, Index is
// where Key would be inserted.
bool TSortedCollection::Search(Pointer Key, Integer& Index) {
    Integer L = 0, H = GetCount();
    while (L < H) {
        const Integer M = (L + H) / 2;
        if (Compare(KeyOf(Get(M)), Key) < 0)
            L = M + 1;
        else
            H = M;
    }
    Index = L;
    return L < GetCount() && Compare(KeyOf(Get(L)), Key) == 0;
}

// Search lands on the first item with an equal key, so the run of equal keys is walked until the
// very pointer turns up or the key changes.
Integer TSortedCollection::IndexOf(Pointer Item) {
    Integer I;
    if (!Search(KeyOf(Item), I)) return -1;
    for (; I < GetCount(); ++I) {
        if (Get(I) == Item) return I;
        if (Compare(KeyOf(Get(I)), KeyOf(Item)) != 0) break;
    }
    return -1;
}

// The lower bound puts a new item ahead of those already holding the same key.
void TSortedCollection::Insert(Pointer Item) {
    Integer I;
    Search(KeyOf(Item), I);
    TList::Insert(I, Item);
}

void TSortedCollection::ReplaceByKey(Pointer Item) {
    Integer I;
    if (Search(KeyOf(Item), I)) Delete(I);
    Insert(Item);
}

// Last is inclusive, and First above Last adds nothing. The virtual Insert runs for each item, so
// a TExpressList takes its own reference to each word it receives.
void TSortedCollection::InsertRange(TList* List, Integer First, Integer Last) {
    for (Integer I = First; I <= Last; ++I)
        Insert(List->Get(I));
}

namespace {

// Letters are folded to upper case and bytes compared unsigned, so codes above 127 sort after
// ASCII. When one text begins the other, the shorter comes first: "ab" against "ABC" gives -1.
Integer CompareTextAscii(const AnsiString& A, const AnsiString& B) {
    const std::size_t N = std::min(A.size(), B.size());
    for (std::size_t I = 0; I < N; ++I) {
        unsigned char X = static_cast<unsigned char>(A[I]), Y = static_cast<unsigned char>(B[I]);
        if (X >= 'a' && X <= 'z') X = static_cast<unsigned char>(X - 32);
        if (Y >= 'a' && Y <= 'z') Y = static_cast<unsigned char>(Y - 32);
        if (X != Y) return X < Y ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

} // namespace

Integer TExpressShortList::Compare(Pointer Key1, Pointer Key2) {
    return CompareTextAscii(*static_cast<AnsiString*>(Key1), *static_cast<AnsiString*>(Key2));
}

// GetShortName returns a temporary, so the key's address has to come from the copy ShortNameKey
// stores in the word.
Pointer TExpressShortList::KeyOf(Pointer Item) {
    return const_cast<AnsiString*>(&static_cast<TExprWord*>(Item)->ShortNameKey());
}

void TExpressShortList::FreeItem(Pointer Item) {
    (void)Item;
}

TExpressList::TExpressList() : FShortList(new TExpressShortList()) {}

// FreeAll has to run here, while this class's FreeItem is still in force and FShortList still
// exists, because FreeItem uses both. The base destructor then finds an empty list.
TExpressList::~TExpressList() {
    try {
        FreeAll();
    } catch (...) {
        // A destructor must not throw; an item's own destructor failing loses nothing stored.
    }
    delete FShortList;
}

Integer TExpressList::Compare(Pointer Key1, Pointer Key2) {
    return CompareTextAscii(*static_cast<const AnsiString*>(Key1), *static_cast<const AnsiString*>(Key2));
}

Pointer TExpressList::KeyOf(Pointer Item) {
    return const_cast<AnsiString*>(&static_cast<TExprWord*>(Item)->GetName());
}

// The reference taken here is the one FreeItem gives back. The short list only borrows the
// pointer.
void TExpressList::Insert(Pointer Item) {
    TSortedCollection::Insert(Item);
    auto* Word = static_cast<TExprWord*>(Item);
    Word->AddRef();
    if (!Word->GetShortName().empty()) FShortList->Insert(Item);
}

// The word leaves the short list before its reference is dropped, since it may be deleted right
// after. A word held by two dictionaries goes from 2 to 1 in the first and is deleted at 0 in the
// second.
void TExpressList::FreeItem(Pointer Item) {
    if (!Item) return;
    auto* Word = static_cast<TExprWord*>(Item);
    const Integer I = FShortList->TList::IndexOf(Item);
    if (I >= 0) FShortList->Delete(I);
    if (Word->Release() <= 0) delete Word;
}

// Full names win over short ones. A short-name hit is translated into the word's position in this
// list; on a miss, Index keeps the lower bound by full name.
bool TExpressList::Search(Pointer Key, Integer& Index) {
    if (TSortedCollection::Search(Key, Index)) return true;
    Integer ShortIndex;
    if (FShortList->Search(Key, ShortIndex)) {
        const Integer Found = TList::IndexOf(FShortList->Get(ShortIndex));
        if (Found >= 0) {
            Index = Found;
            return true;
        }
    }
    return false;
}

// --- the result buffer ---

void TDynamicType::AssureSpace(Integer ASize) {
    const Integer Written = static_cast<Integer>(*FMemoryPos - *FMemory);
    if (*FSize < ASize + Written) Resize(ASize + Written, false);
}

void TDynamicType::Resize(Integer NewSize, bool Exact) {
    // Rounds to the next multiple of 32 strictly above the request: 20 becomes 32, and 32 becomes
    // 64.
    if (!Exact) NewSize = (NewSize / 32) * 32 + 32;
    char* NewMemory = new char[static_cast<std::size_t>(NewSize)]();
    // The write position is a pointer into the old block, so its offset is saved before that block
    // is released.
    const Integer Written = *FMemory ? static_cast<Integer>(*FMemoryPos - *FMemory) : 0;
    if (*FMemory) {
        std::memcpy(NewMemory, *FMemory, static_cast<std::size_t>(std::min(NewSize, *FSize)));
        delete[] * FMemory;
    }
    *FMemory = NewMemory;
    *FSize = NewSize;
    *FMemoryPos = NewMemory + std::min(Written, NewSize);
}

// The 4 spare bytes leave room for the terminating zero, which the write position does not pass,
// so the next Append overwrites it. Appending 8 bytes to an empty buffer requests 12 and allocates
// 32. Source must not point into this buffer, as growing frees the old block.
void TDynamicType::Append(const char* Source, Integer Length) {
    AssureSpace(Length + 4);
    std::memcpy(*FMemoryPos, Source, static_cast<std::size_t>(Length));
    *FMemoryPos += Length;
    **FMemoryPos = 0;
}

// --- plain value readers ---

namespace {

// This and the other numeric readers append the value's binary form, not text.
void FuncFloatToCopy(TExpressionRec* Param) {
    Param->ResBuf->Append(static_cast<const char*>(Param->ExprWord->GetValuePointer()), 8);
}
void FuncIntegerToCopy(TExpressionRec* Param) {
    Param->ResBuf->Append(static_cast<const char*>(Param->ExprWord->GetValuePointer()), 4);
}
void FuncLargeIntToCopy(TExpressionRec* Param) {
    Param->ResBuf->Append(static_cast<const char*>(Param->ExprWord->GetValuePointer()), 8);
}
void FuncDateTimeToCopy(TExpressionRec* Param) {
    Param->ResBuf->Append(static_cast<const char*>(Param->ExprWord->GetValuePointer()), 8);
}
void FuncBooleanToCopy(TExpressionRec* Param) {
    Param->ResBuf->Append(static_cast<const char*>(Param->ExprWord->GetValuePointer()), 1);
}
// Takes the length from the string object, so zero bytes inside a constant are kept. The cast
// relies on TStringConstant being the class that installs this reader.
void FuncStrIntToCopy(TExpressionRec* Param) {
    auto* Word = static_cast<TStringConstant*>(Param->ExprWord);
    Param->ResBuf->Append(Word->GetValue().data(), static_cast<Integer>(Word->GetValue().size()));
}
void FuncStrToCopy(TExpressionRec* Param) {
    TExprWord* Word = Param->ExprWord;
    // The value pointer leads to the caller's text pointer, which is read at each evaluation, so
    // the caller may redirect it between evaluations.
    const char* Text = *static_cast<char**>(Word->GetValuePointer());
    if (!Text) Text = "";
    const Integer Fixed = Word->GetFixedLength();
    // A fixed length of 0 or more copies exactly that many bytes, so such text needs no
    // terminator; -1 measures up to the terminator.
    Param->ResBuf->Append(Text, Fixed >= 0 ? Fixed : static_cast<Integer>(std::strlen(Text)));
}

} // namespace

// Recognises readers by function address, so a new plain reader must be added to this list.
bool TExprWord::IsPlainValue() const {
    return FExprFunc == FuncFloatToCopy || FExprFunc == FuncIntegerToCopy ||
           FExprFunc == FuncLargeIntToCopy || FExprFunc == FuncDateTimeToCopy ||
           FExprFunc == FuncBooleanToCopy || FExprFunc == FuncStrIntToCopy || FExprFunc == FuncStrToCopy;
}

TFloatConstant::TFloatConstant(const AnsiString& AName, const AnsiString& AValue)
    : TConstant(AName, vkFloat, FuncFloatToCopy) {
    FValue = AValue.empty() ? 0.0 : static_cast<double>(StrToFloat(AValue));
}

TFloatConstant::TFloatConstant(const AnsiString& AName, const Byte* RawValue)
    : TConstant(AName, vkFloat, FuncFloatToCopy) {
    std::memcpy(&FValue, RawValue, 8);
}

namespace {

// Strips one pair of matching quotes: 'AB' in quotes has size 4 and yields the 2 characters from
// position 1. A lone quote or a mismatched pair is returned unchanged.
AnsiString Unquote(const AnsiString& S) {
    if (S.size() >= 2 && (S.front() == '\'' || S.front() == '"') && S.front() == S.back())
        return S.substr(1, S.size() - 2);
    return S;
}

} // namespace

// The word's name keeps the quotes; only the value loses them.
TStringConstant::TStringConstant(const AnsiString& AValue)
    : TConstant(AValue, vkString, FuncStrIntToCopy), FValue(Unquote(AValue)) {}

TIntegerConstant::TIntegerConstant(Integer AValue)
    : TConstant(IntToStr(AValue), vkInteger, FuncIntegerToCopy), FValue(AValue) {}

TBooleanConstant::TBooleanConstant(const AnsiString& AName, bool AValue)
    : TConstant(AName, vkBoolean, FuncBooleanToCopy), FValue(AValue ? 1 : 0) {}

TFloatVariable::TFloatVariable(const AnsiString& AName, double* AValue)
    : TVariable(AName, vkFloat, FuncFloatToCopy, AValue) {}
TStringVariable::TStringVariable(const AnsiString& AName, char** AValue)
    : TVariable(AName, vkString, FuncStrToCopy, AValue) {}
TDateTimeVariable::TDateTimeVariable(const AnsiString& AName, double* AValue)
    : TVariable(AName, vkDateTime, FuncDateTimeToCopy, AValue) {}
TIntegerVariable::TIntegerVariable(const AnsiString& AName, Integer* AValue)
    : TVariable(AName, vkInteger, FuncIntegerToCopy, AValue) {}
TLargeIntVariable::TLargeIntVariable(const AnsiString& AName, Int64* AValue)
    : TVariable(AName, vkLargeInt, FuncLargeIntToCopy, AValue) {}
TBooleanVariable::TBooleanVariable(const AnsiString& AName, Byte* AValue)
    : TVariable(AName, vkBoolean, FuncBooleanToCopy, AValue) {}

TFunction::TFunction(const AnsiString& AName, const AnsiString& AShortName, const AnsiString& ADescription,
                     TExprFunc AExprFunc, TValueKind AResultType, Integer AMinFuncArg,
                     const AnsiString& ATypeSpec)
    : TExprWord(AName, AExprFunc), FDescription(ADescription), FShortName(AShortName),
      FResultKind(AResultType) {
    InternalCreate(ATypeSpec, AMinFuncArg);
}

TFunction::TFunction(const AnsiString& AName, Integer AOperPrec, TExprFunc AExprFunc, TValueKind AResultType,
                     const AnsiString& ATypeSpec)
    : TExprWord(AName, AExprFunc), FIsOperator(true), FOperPrec(AOperPrec), FResultKind(AResultType) {
    // Passing the full signature length as the minimum makes every operand of an operator
    // required.
    InternalCreate(ATypeSpec, static_cast<Integer>(ATypeSpec.size()));
}

// The limit of 6 matches the Args array in TExpressionRec. A minimum of -1 makes all arguments
// required; with "SII" and a minimum of 2, the function takes 2 or 3.
void TFunction::InternalCreate(const AnsiString& ATypeSpec, Integer AMinFuncArg) {
    if (ATypeSpec.size() > 6) throw EParserException("Too many arguments");
    FTypeSpec = ATypeSpec;
    FMaxFunctionArg = static_cast<Integer>(ATypeSpec.size());
    FMinFunctionArg = AMinFuncArg == -1 ? FMaxFunctionArg : AMinFuncArg;
}

// --- integer text ---

namespace {

template <class T> Integer DigitsOf(T Value, char* Dest) {
    char Temp[24];
    Integer N = 0;
    // Work on the negative side so that the smallest value has a magnitude.
    T V = Value > 0 ? -Value : Value;
    do {
        // V is zero or negative, so its remainder is too, and subtracting it from '0' gives the
        // digit. For -120 this stores 0, 2, 1, which the loop below reverses. Zero still gives one
        // digit, as the test comes last.
        Temp[N++] = static_cast<char>('0' - (V % 10));
        V /= 10;
    } while (V != 0);
    for (Integer I = 0; I < N; ++I)
        Dest[I] = Temp[N - 1 - I];
    return N;
}

template <class T> void FixedText(T Value, Integer Width, char* Dest, char FillChar) {
    if (Width < 1) return;
    char Digits[24];
    const Integer N = DigitsOf(Value, Digits);
    // Digits that do not fit are cut from the left: 12345 in width 3 keeps "345".
    const Integer Kept = std::min(N, Width);
    for (Integer I = 0; I < Width - Kept; ++I)
        Dest[I] = FillChar;
    std::memcpy(Dest + Width - Kept, Digits + N - Kept, static_cast<std::size_t>(Kept));
    // With width 5, -42 becomes "-0042" under fill '0' and "  -42" under a blank. With width 3,
    // -123 becomes "123" under '0' and "-23" under a blank. No terminator is written.
    if (Value < 0) {
        if (FillChar == '0') {
            if (Kept < Width) Dest[0] = '-';
        } else {
            Dest[Kept < Width ? Width - Kept - 1 : 0] = '-';
        }
    }
}

} // namespace

Integer IntDigits(Integer Value, char* Dest) {
    return DigitsOf(Value, Dest);
}
Integer Int64Digits(Int64 Value, char* Dest) {
    return DigitsOf(Value, Dest);
}

void IntToFixedText(Integer Value, Integer Width, char* Dest, char FillChar) {
    FixedText(Value, Width, Dest, FillChar);
}

void Int64ToFixedText(Int64 Value, Integer Width, char* Dest, char FillChar) {
    FixedText(Value, Width, Dest, FillChar);
}

Integer Int64DigitCount(Int64 Value) {
    char Temp[24];
    return DigitsOf(Value, Temp);
}
