/*
 * Keeps lists of strings, each with an optional object pointer, and converts them to and from line
 * text, delimited text, name/value pairs, streams and filer data. TStrings does the conversions
 * through overridable accessors such as Get, Insert and Delete; TStringList puts a vector behind
 * them and adds sorting, binary search, duplicate rules and ownership of objects. Bulk edits run
 * inside Updating, whose nested BeginUpdate/EndUpdate count folds the many single changes into one
 * OnChanging and one OnChange. On a sorted list, new strings go through Add or AddObject, which
 * ask Find for the place; Insert, Put and Move raise instead.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"

#include <algorithm>

namespace {

const char* const SListIndexError = "List index out of bounds (%d)";
const char* const SDuplicateString = "String list does not allow duplicates";
const char* const SSortedListError = "Operation not allowed on sorted list";
const char* const SListCapacityError = "List capacity out of bounds (%d)";

bool IsBlank(char C) {
    // The cast keeps bytes from 0x80 up out of the blanks: where char is signed they would be
    // negative and so compare below a space.
    return static_cast<unsigned char>(C) <= ' ';
}

// Runs Fn between BeginUpdate and EndUpdate; EndUpdate runs on errors too.
template <class F> void Updating(TStrings* Strings, F&& Fn) {
    Strings->BeginUpdate();
    // The guard is made after BeginUpdate, so a BeginUpdate that raises, before it has counted, is
    // not paired with an EndUpdate.
    ScopeGuard Updated([Strings] { Strings->EndUpdate(); });
    Fn();
}

// The quoted text starting at Value[Pos] (the opening quote); doubled
// quotes stand for one. Pos ends after the closing quote, or at the end
// when the text is not closed (the rest is the string then).
AnsiString ExtractQuoted(const AnsiString& Value, std::size_t& Pos, char Quote) {
    AnsiString Result;
    ++Pos;
    while (Pos < Value.size()) {
        char C = Value[Pos++];
        if (C == Quote) {
            // With Value = "a""b",c and Pos 0, the quotes at 2 and 3 add one quote to the result,
            // the one at 5 closes the text, and a"b is returned with Pos at 6, on the comma.
            if (Pos < Value.size() && Value[Pos] == Quote) {
                Result += Quote;
                ++Pos;
            } else
                return Result;
        } else
            Result += C;
    }
    return Result;
}

AnsiString Quoted(const AnsiString& S, char Quote) {
    AnsiString Result(1, Quote);
    for (char C : S) {
        Result += C;
        // Doubling the quote is what lets ExtractQuoted tell a quote inside the text from the
        // closing one.
        if (C == Quote) Result += Quote;
    }
    Result += Quote;
    return Result;
}

} // namespace

// ================================================================ TStrings

void TStrings::Error(const AnsiString& Msg, Integer Data) {
    // Throws in every case, so the checks that call it need no return afterwards; messages without
    // a %d are passed 0.
    throw EStringListError(Msg, {Data});
}

// Replaces by deleting and inserting again. The object is fetched first because Delete takes it
// away with the string.
void TStrings::Put(Integer Index, const AnsiString& S) {
    TObject* TempObject = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, TempObject);
}

TObject* TStrings::GetObject(Integer) const {
    return nullptr;
}

// Together with GetObject, this lets a descendant store strings alone: objects given to such a
// list are dropped without an error.
void TStrings::PutObject(Integer, TObject*) {}

void TStrings::SetCapacity(Integer) {}

Integer TStrings::Add(const AnsiString& S) {
    // The count before the insert is the index of the new last string.
    Integer Result = GetCount();
    Insert(Result, S);
    return Result;
}

Integer TStrings::AddObject(const AnsiString& S, TObject* AObject) {
    Integer Result = Add(S);
    // Uses the index Add returned, since an overriding Add may have put the string somewhere other
    // than the end.
    PutObject(Result, AObject);
    return Result;
}

// Copies object pointers, not the objects, so both lists then refer to the same ones. A null list
// adds nothing.
void TStrings::AddStrings(TStrings* Strings) {
    if (!Strings) return;
    Updating(this, [&] {
        // Counted once: adding a list to itself copies it once.
        Integer N = Strings->GetCount();
        for (Integer I = 0; I < N; ++I)
            AddObject(Strings->Get(I), Strings->GetObject(I));
    });
}

void TStrings::InsertObject(Integer Index, const AnsiString& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::Assign(TPersistent* Source) {
    auto* Src = dynamic_cast<TStrings*>(Source);
    if (!Src) {
        // Also reached for a null Source, because the cast of null gives null.
        TPersistent::Assign(Source);
        return;
    }
    // Must come before Clear, which would otherwise empty the source as well.
    if (Src == this) return;
    Updating(this, [&] {
        Clear();
        FNameValueSeparator = Src->FNameValueSeparator;
        FQuoteChar = Src->FQuoteChar;
        FDelimiter = Src->FDelimiter;
        FStrictDelimiter = Src->FStrictDelimiter;
        AddStrings(Src);
    });
}

void TStrings::Exchange(Integer Index1, Integer Index2) {
    Updating(this, [&] {
        // String and object are both saved before the first Put overwrites them; the objects need
        // their own PutObject calls because Put keeps the object already at the index.
        AnsiString TempString = Get(Index1);
        TObject* TempObject = GetObject(Index1);
        Put(Index1, Get(Index2));
        PutObject(Index1, GetObject(Index2));
        Put(Index2, TempString);
        PutObject(Index2, TempObject);
    });
}

void TStrings::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    Updating(this, [&] {
        AnsiString TempString = Get(CurIndex);
        TObject* TempObject = GetObject(CurIndex);
        Delete(CurIndex);
        InsertObject(NewIndex, TempString, TempObject);
    });
}

Integer TStrings::IndexOf(const AnsiString& S) const {
    // Equality is whatever CompareStrings says, so a descendant that overrides it changes this
    // search and IndexOfName too.
    for (Integer I = 0; I < GetCount(); ++I)
        if (CompareStrings(Get(I), S) == 0) return I;
    return -1;
}

Integer TStrings::IndexOfName(const AnsiString& Name) const {
    for (Integer I = 0; I < GetCount(); ++I) {
        AnsiString S = Get(I);
        auto P = S.find(FNameValueSeparator);
        // A string without the separator has no name and is passed over, even when the whole of it
        // equals Name.
        if (P != AnsiString::npos && CompareStrings(S.substr(0, P), Name) == 0) return I;
    }
    return -1;
}

Integer TStrings::IndexOfObject(TObject* AObject) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if (GetObject(I) == AObject) return I;
    return -1;
}

// Compares strings with != rather than CompareStrings, so case settings play no part, and objects
// are not looked at.
bool TStrings::Equals(TStrings* Strings) const {
    if (!Strings) return false;
    Integer N = GetCount();
    if (N != Strings->GetCount()) return false;
    for (Integer I = 0; I < N; ++I)
        if (Get(I) != Strings->Get(I)) return false;
    return true;
}

AnsiString TStrings::GetTextStr() const {
    AnsiString Result;
    Integer N = GetCount();
    for (Integer I = 0; I < N; ++I) {
        Result += Get(I);
        // The last string gets a line break too, so a trailing empty string survives SetTextStr:
        // "a" and "" give a, CR LF, CR LF, which reads back as two strings.
        Result += "\r\n";
    }
    return Result;
}

void TStrings::SetTextStr(const AnsiString& Value) {
    Updating(this, [&] {
        Clear();
        std::size_t P = 0, N = Value.size();
        while (P < N) {
            std::size_t Start = P;
            while (P < N && Value[P] != '\n' && Value[P] != '\r')
                ++P;
            Add(Value.substr(Start, P - Start));
            // CR LF, a lone CR and a lone LF each end one line. LF followed by CR counts as two
            // breaks, with an empty string between them. A break at the very end adds no further
            // string, as P has then reached N.
            if (P < N && Value[P] == '\r') ++P;
            if (P < N && Value[P] == '\n') ++P;
        }
    });
}

AnsiString TStrings::GetDelimitedText() const {
    return DelimitedText(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const AnsiString& Value) {
    SetDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

AnsiString TStrings::GetCommaText() const {
    // Fixed characters, so the result does not depend on the list's own FDelimiter, FQuoteChar and
    // FStrictDelimiter.
    return DelimitedText(',', '"', false);
}

void TStrings::SetCommaText(const AnsiString& Value) {
    SetDelimited(Value, ',', '"', false);
}

AnsiString TStrings::DelimitedText(char Delimiter, char Quote, bool Strict) const {
    Integer N = GetCount();
    // A list of one empty string would otherwise give the same empty text as an empty list; the
    // pair of quotes reads back as one empty string.
    if (N == 1 && Get(0).empty()) return AnsiString(2, Quote);
    AnsiString Result;
    for (Integer I = 0; I < N; ++I) {
        AnsiString S = Get(I);
        bool NeedsQuotes = std::any_of(S.begin(), S.end(), [&](char C) {
            // Blanks need quotes only in the loose form, because there SetDelimited ends an
            // unquoted string at a blank.
            return C == Quote || C == Delimiter || (!Strict && IsBlank(C));
        });
        if (I > 0) Result += Delimiter;
        Result += NeedsQuotes ? Quoted(S, Quote) : S;
    }
    return Result;
}

// In the loose form blanks separate strings as delimiters do and are skipped around them: a b, c
// gives a, b and c. In the strict form only the delimiter separates, so the same text gives "a b"
// and " c".
void TStrings::SetDelimited(const AnsiString& Value, char Delimiter, char Quote, bool Strict) {
    Updating(this, [&] {
        Clear();
        std::size_t P = 0, N = Value.size();
        auto SkipBlanks = [&] {
            if (!Strict)
                while (P < N && IsBlank(Value[P]))
                    ++P;
        };
        SkipBlanks();
        while (P < N) {
            AnsiString S;
            if (Value[P] == Quote)
                S = ExtractQuoted(Value, P, Quote);
            else {
                std::size_t Start = P;
                // Stops at once when P is already on a delimiter, which is how a,,b yields an
                // empty string between a and b.
                while (P < N && Value[P] != Delimiter && (Strict || !IsBlank(Value[P])))
                    ++P;
                S = Value.substr(Start, P - Start);
            }
            Add(S);
            SkipBlanks();
            if (P < N && Value[P] == Delimiter) {
                // A delimiter that ends the text stands before one more, empty string.
                if (P + 1 == N) Add("");
                ++P;
                SkipBlanks();
            }
        }
    });
}

AnsiString TStrings::ExtractName(const AnsiString& S) const {
    auto P = S.find(FNameValueSeparator);
    return P == AnsiString::npos ? AnsiString() : S.substr(0, P);
}

AnsiString TStrings::GetName(Integer Index) const {
    return ExtractName(Get(Index));
}

AnsiString TStrings::GetValue(const AnsiString& Name) const {
    Integer I = IndexOfName(Name);
    if (I < 0) return AnsiString();
    AnsiString S = Get(I);
    // The separator is certain to be there, since IndexOfName matches only strings that have one.
    // The first one counts: a=b=c has the value b=c.
    return S.substr(S.find(FNameValueSeparator) + 1);
}

// An empty Value removes the entry, so this method cannot store a name with nothing after the
// separator.
void TStrings::SetValue(const AnsiString& Name, const AnsiString& Value) {
    Integer I = IndexOfName(Name);
    if (!Value.empty()) {
        AnsiString Line = Name + FNameValueSeparator + Value;
        if (I < 0)
            Add(Line);
        else
            Put(I, Line);
    } else if (I >= 0)
        Delete(I);
}

AnsiString TStrings::GetValueFromIndex(Integer Index) const {
    // A negative index, such as a failed IndexOfName returns, gives an empty value instead of an
    // index error.
    if (Index < 0) return AnsiString();
    AnsiString S = Get(Index);
    auto P = S.find(FNameValueSeparator);
    return P == AnsiString::npos ? AnsiString() : S.substr(P + 1);
}

void TStrings::SetValueFromIndex(Integer Index, const AnsiString& Value) {
    if (!Value.empty()) {
        // With no entry to change, the value is added with an empty name, as in =Value.
        if (Index < 0)
            Add(AnsiString(1, FNameValueSeparator) + Value);
        else
            Put(Index, GetName(Index) + FNameValueSeparator + Value);
    } else if (Index >= 0)
        Delete(Index);
}

void TStrings::DefineProperties(TFiler* Filer) {
    // With an ancestor the strings are written when they differ from it.
    bool HasData = GetCount() > 0;
    if (TPersistent* Ancestor = Filer->GetAncestor()) {
        auto* Other = dynamic_cast<TStrings*>(Ancestor);
        // An empty list whose ancestor has strings must still be written, or the difference would
        // be lost on loading; a list equal to its ancestor is left out.
        HasData = !Other || !Equals(Other);
    }
    Filer->DefineProperty("Strings", TReaderProc(this, &TStrings::ReadData),
                          TWriterProc(this, &TStrings::WriteData), HasData);
}

// Mirrors WriteData: no count is stored, so strings are read until the end of the list, and the
// end marker is consumed last. Objects are not part of the data.
void TStrings::ReadData(TReader* Reader) {
    Reader->ReadListBegin();
    Updating(this, [&] {
        Clear();
        while (!Reader->EndOfList())
            Add(Reader->ReadString());
    });
    Reader->ReadListEnd();
}

void TStrings::WriteData(TWriter* Writer) {
    Writer->WriteListBegin();
    for (Integer I = 0; I < GetCount(); ++I)
        Writer->WriteString(Get(I));
    Writer->WriteListEnd();
}

void TStrings::BeginUpdate() {
    // Called before the count rises, because TStringList::Changing fires OnChanging only while the
    // count is 0. EndUpdate lowers the count first for the same reason. Nested calls only move the
    // count.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    // A surplus EndUpdate is ignored, so the count cannot go negative and upset later pairs.
    if (FUpdateCount <= 0) return;
    --FUpdateCount;
    if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const AnsiString& S1, const AnsiString& S2) const {
    return AnsiCompareText(S1, S2);
}

void TStrings::LoadFromFile(const AnsiString& FileName) {
    // Other handles may read the file meanwhile but not write to it, so the text cannot change
    // halfway through the load.
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TStrings::LoadFromStream(TStream* Stream) {
    // Everything from the position to the end, as far as it can actually be
    // read; the stream's idea of its size only sizes the first buffer.
    AnsiString Text;
    Int64 Expected = Stream->GetSize() - Stream->GetPosition();
    // The reservation is capped at 1 << 24 (16777216) bytes, so a stream that reports a huge size
    // does not cause a huge allocation up front; longer text still grows as it is read.
    if (Expected > 0) Text.reserve(static_cast<std::size_t>(std::min<Int64>(Expected, 1 << 24)));
    char Buffer[65536];
    for (;;) {
        LongInt Got = Stream->Read(Buffer, sizeof(Buffer));
        if (Got <= 0) break;
        Text.append(Buffer, static_cast<std::size_t>(std::min<LongInt>(Got, sizeof(Buffer))));
    }
    // The list is touched only after all the text has arrived, so a read that raises leaves the
    // old strings in place.
    Updating(this, [&] { SetTextStr(Text); });
}

void TStrings::SaveToFile(const AnsiString& FileName) const {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

void TStrings::SaveToStream(TStream* Stream) const {
    AnsiString S = GetTextStr();
    // WriteBuffer raises when not everything could be written, so a short write does not pass
    // unnoticed.
    Stream->WriteBuffer(S.data(), static_cast<LongInt>(S.size()));
}

// ================================================================ TStringList

TStringList::~TStringList() {
    // Handlers are detached before owned objects are freed, so nothing their destructors do can
    // fire events of a list that is going away.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects)
        for (TStringItem& Item : FList)
            FreeAndNil(Item.FObject);
}

void TStringList::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
}

void TStringList::Changed() {
    if (GetUpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (GetUpdateCount() == 0 && OnChanging) OnChanging(this);
}

// Turns the outermost BeginUpdate into OnChanging and the matching EndUpdate into OnChange; the
// single edits in between stay silent because the count is above 0.
void TStringList::SetUpdateState(bool Updating) {
    if (Updating)
        Changing();
    else
        Changed();
}

AnsiString TStringList::Get(Integer Index) const {
    CheckIndex(Index);
    return FList[static_cast<std::size_t>(Index)].FString;
}

TObject* TStringList::GetObject(Integer Index) const {
    CheckIndex(Index);
    return FList[static_cast<std::size_t>(Index)].FObject;
}

Integer TStringList::Add(const AnsiString& S) {
    return AddObject(S, nullptr);
}

Integer TStringList::AddObject(const AnsiString& S, TObject* AObject) {
    Integer Result = GetCount();
    // Find sets Result to the insertion place even when it returns false, so a new string lands in
    // order; an unsorted list skips the search and appends. Under dupIgnore the index of the
    // existing string is returned and AObject is not stored. Under dupAccept the new string goes
    // in front of its equals.
    if (FSorted && Find(S, Result)) {
        if (FDuplicates == dupIgnore) return Result;
        if (FDuplicates == dupError) Error(SDuplicateString, 0);
    }
    InsertItem(Result, S, AObject);
    return Result;
}

void TStringList::Insert(Integer Index, const AnsiString& S) {
    InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(Integer Index, const AnsiString& S, TObject* AObject) {
    // A caller's choice of index could break the order that Find relies on.
    if (FSorted) Error(SSortedListError, 0);
    // Index may equal the count, which appends.
    if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
    InsertItem(Index, S, AObject);
}

// The common end of adding and inserting. It checks nothing: callers have already settled the
// range, the order and the duplicates.
void TStringList::InsertItem(Integer Index, const AnsiString& S, TObject* AObject) {
    Changing();
    if (GetCount() == FCapacity)
        FCapacity = FCapacity > 64 ? FCapacity + FCapacity / 4 : FCapacity + (FCapacity > 8 ? 16 : 4);
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Delete(Integer Index) {
    CheckIndex(Index);
    Changing();
    // The pointer is taken out before the erase and freed after it, so the object's destructor no
    // longer finds its own entry in the list.
    TObject* Obj = FList[static_cast<std::size_t>(Index)].FObject;
    FList.erase(FList.begin() + Index);
    if (FOwnsObjects && Obj) Obj->Free();
    Changed();
}

void TStringList::Clear() {
    if (FList.empty()) return;
    Changing();
    std::vector<TStringItem> Old;
    // The items move to a local vector first, so the list already reads as empty while owned
    // objects are being destroyed.
    Old.swap(FList);
    FCapacity = 0;
    if (FOwnsObjects)
        for (TStringItem& Item : Old)
            FreeAndNil(Item.FObject);
    Changed();
}

void TStringList::Put(Integer Index, const AnsiString& S) {
    if (FSorted) Error(SSortedListError, 0);
    CheckIndex(Index);
    Changing();
    FList[static_cast<std::size_t>(Index)].FString = S;
    Changed();
}

// Allowed on a sorted list, unlike Put, because the order depends on the strings alone.
void TStringList::PutObject(Integer Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    FList[static_cast<std::size_t>(Index)].FObject = AObject;
    Changed();
}

void TStringList::SetCapacity(Integer NewCapacity) {
    if (NewCapacity < GetCount()) Error(SListCapacityError, NewCapacity);
    FCapacity = NewCapacity;
    // Reserve does not shrink the vector, so a smaller value lowers the reported figure without
    // giving memory back.
    FList.reserve(static_cast<std::size_t>(NewCapacity));
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    std::swap(FList[static_cast<std::size_t>(Index1)], FList[static_cast<std::size_t>(Index2)]);
    Changed();
}

void TStringList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    if (FSorted) Error(SSortedListError, 0);
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    Changing();
    TStringItem Item = std::move(FList[static_cast<std::size_t>(CurIndex)]);
    FList.erase(FList.begin() + CurIndex);
    // NewIndex counts positions after the removal, so it is where the item ends up: moving 0 to 2
    // in a, b, c, d gives b, c, a, d.
    FList.insert(FList.begin() + NewIndex, std::move(Item));
    Changed();
}

// Binary search, valid only while the list is ordered by CompareStrings. When S is absent, Index
// is where it belongs: b in a, c gives 1.
bool TStringList::Find(const AnsiString& S, Integer& Index) const {
    bool Result = false;
    Integer L = 0, H = GetCount() - 1;
    while (L <= H) {
        Integer I = L + (H - L) / 2;
        int C = CompareStrings(FList[static_cast<std::size_t>(I)].FString, S);
        if (C < 0)
            L = I + 1;
        else {
            H = I - 1;
            if (C == 0) {
                Result = true;
                // Without dupAccept the first hit ends the search, since L passes H. With
                // dupAccept it goes on to the left for the first equal string: for b in a, b, b,
                // b, c it hits 2, then 1, and returns Index 1.
                if (FDuplicates != dupAccept) L = I;
            }
        }
    }
    Index = L;
    return Result;
}

Integer TStringList::IndexOf(const AnsiString& S) const {
    if (!FSorted) return TStrings::IndexOf(S);
    Integer Result;
    return Find(S, Result) ? Result : -1;
}

int TStringList::CompareStrings(const AnsiString& S1, const AnsiString& S2) const {
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

namespace {
int StringListCompareStrings(TStringList* List, Integer Index1, Integer Index2) {
    // Goes through the list's own CompareStrings, so sorting follows the same case rule as Find.
    return List->CompareStrings(List->Get(Index1), List->Get(Index2));
}
} // namespace

void TStringList::Sort() {
    CustomSort(StringListCompareStrings);
}

void TStringList::CustomSort(TStringListSortCompare Compare) {
    // A sorted list is left alone, since another order would break Find. SetCaseSensitive gets
    // past this test by calling SortItems directly.
    if (!FSorted && GetCount() > 1) SortItems(Compare);
}

void TStringList::SortItems(TStringListSortCompare Compare) {
    if (!Compare || GetCount() < 2) return;
    Changing();
    // Sorting moves the items under the compare function's feet; it sees the
    // list through indices, so sort a permutation and compare the original
    // positions (a merge sort: stable and bounded for any compare).
    std::vector<Integer> Order(FList.size()), Tmp(FList.size());
    for (std::size_t I = 0; I < Order.size(); ++I)
        Order[I] = static_cast<Integer>(I);
    // A lambda cannot call itself by name, so it is handed itself as Self. Each call sorts
    // Order[Lo..Hi) by sorting both halves and merging them through Tmp.
    auto Merge = [&](auto&& Self, std::size_t Lo, std::size_t Hi) -> void {
        if (Hi - Lo < 2) return;
        std::size_t Mid = Lo + (Hi - Lo) / 2;
        Self(Self, Lo, Mid);
        Self(Self, Mid, Hi);
        std::size_t I = Lo, J = Mid, K = Lo;
        while (I < Mid && J < Hi)
            Tmp[K++] = Compare(this, Order[J], Order[I]) < 0 ? Order[J++] : Order[I++];
        while (I < Mid)
            Tmp[K++] = Order[I++];
        while (J < Hi)
            Tmp[K++] = Order[J++];
        std::copy(Tmp.begin() + static_cast<std::ptrdiff_t>(Lo),
                  Tmp.begin() + static_cast<std::ptrdiff_t>(Hi),
                  Order.begin() + static_cast<std::ptrdiff_t>(Lo));
    };
    Merge(Merge, 0, Order.size());
    std::vector<TStringItem> Sorted;
    Sorted.reserve(FList.size());
    // Items move only once all comparisons are done, so Compare sees an unchanged list throughout.
    // Order holds each index exactly once, so no item is lost or moved twice.
    for (Integer I : Order)
        Sorted.push_back(std::move(FList[static_cast<std::size_t>(I)]));
    FList.swap(Sorted);
    Changed();
}

void TStringList::SetSorted(bool Value) {
    if (FSorted == Value) return;
    // Sort must run before FSorted is set, because CustomSort does nothing on a sorted list.
    // Duplicates already present stay, whatever FDuplicates says.
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value) return;
    // Set before the sort below, whose compare function reads it.
    FCaseSensitive = Value;
    // A sorted list is put in the new order at once, or Find would search
    // it by a rule it is not sorted by.
    if (FSorted) SortItems(StringListCompareStrings);
}

// Strings go in through Add, so a sorted target orders them and applies its duplicate rule; the
// list may then hold fewer strings than Items.
void FillStrings(TStrings* Strings, const std::vector<AnsiString>& Items) {
    Updating(Strings, [&] {
        Strings->Clear();
        for (const AnsiString& S : Items)
            Strings->Add(S);
    });
}
