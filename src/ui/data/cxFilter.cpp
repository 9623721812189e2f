/*
 * Keeps a record filter as a tree of conditions, tests records against it, turns it into text and
 * streams it. Lists own their children, and deleting a child takes it out of its parent. A change
 * in the tree climbs through the parents to the criteria, which raises its change generation and,
 * once no update lock is held, prepares the operators and calls OnChanged. Conditions added by
 * hand, read from a stream or copied are all made in AddItem, which uses the class from
 * GetItemClass. AcceptsRecord evaluates the tree from the root down.
 */
#include "ui/data/cxFilter.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "ui/data/cxFilterValueList.h"
#include "ui/data/cxVariants.h"

#include <algorithm>

namespace {

// Deeper nesting than this is no filter a user built: a stream that claims it
// is damaged (and would exhaust the stack when evaluated).
constexpr Integer cxFilterMaxNesting = 256;
// The fewest bytes a child can take in a stream (a list with no children).
constexpr Integer cxFilterMinChildSize = 6;

[[noreturn]] void StreamReadError() {
    throw EReadError("Stream read error");
}

// Ends the methods that the base classes cannot answer without real fields and records. Being
// noreturn, it lets them compile without a return value.
[[noreturn]] void NotImplemented() {
    throw EAbstractError("Abstract Error");
}

TcxFilterCriteriaItem* CreateCriteriaItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                          TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                          const AnsiString& ADisplayValue) {
    return new TcxFilterCriteriaItem(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue);
}

} // namespace

// --- TcxCustomFilterCriteriaItem ---

TcxCustomFilterCriteriaItem::~TcxCustomFilterCriteriaItem() {
    // Deleting an item is therefore enough to take it out of the tree. FParent is null for the
    // root and for an item already removed.
    if (FParent != nullptr) FParent->RemoveItem(this);
}

void TcxCustomFilterCriteriaItem::Changed() {
    if (TcxFilterCriteria* Criteria = GetCriteria()) Criteria->Changed();
}

TcxFilterCriteria* TcxCustomFilterCriteriaItem::GetCriteria() {
    return FParent != nullptr ? FParent->GetCriteria() : nullptr;
}

void TcxCustomFilterCriteriaItem::WriteData(TStream* Stream) {
    // ReadList reads this flag first to tell a list (1) from a condition (0).
    WriteBooleanValue(Stream, IsItemList());
}

// --- TcxFilterCriteriaItemList ---

TcxFilterCriteriaItemList::TcxFilterCriteriaItemList(TcxFilterCriteriaItemList* AParent,
                                                     TcxFilterBoolOperatorKind ABoolOperatorKind)
    : TcxCustomFilterCriteriaItem(AParent), FBoolOperatorKind(ABoolOperatorKind) {}

TcxFilterCriteriaItemList::~TcxFilterCriteriaItemList() {
    // Each delete shortens FItems, because the child's base destructor calls RemoveItem. That ends
    // the loop, and it is also why iterating over FItems while deleting would break.
    while (!FItems.empty())
        delete FItems.back(); // leaves this list
}

TcxFilterCriteria* TcxFilterCriteriaItemList::GetCriteria() {
    // Only the root list has FCriteria set; the other lists and the conditions reach the criteria
    // by climbing from parent to parent.
    return FCriteria != nullptr ? FCriteria : TcxCustomFilterCriteriaItem::GetCriteria();
}

void TcxFilterCriteriaItemList::WriteData(TStream* Stream) {
    // The flag, the kind and the count take 1 + 1 + 4 = 6 bytes, the figure in
    // cxFilterMinChildSize. A change to this layout has to be made in ReadList and in that
    // constant too.
    TcxCustomFilterCriteriaItem::WriteData(Stream);
    WriteByteValue(Stream, FBoolOperatorKind);
    WriteIntegerValue(Stream, Count());
    for (TcxCustomFilterCriteriaItem* Item : FItems)
        Item->WriteData(Stream);
}

void TcxFilterCriteriaItemList::RemoveItem(TcxCustomFilterCriteriaItem* AItem) {
    auto It = std::find(FItems.begin(), FItems.end(), AItem);
    // An item whose constructor throws is destroyed before AppendItem has put it in the list, so a
    // miss is normal here and must not count as a change.
    if (It == FItems.end()) return;
    FItems.erase(It);
    AItem->FParent = nullptr;
    Changed();
}

void TcxFilterCriteriaItemList::AppendItem(TcxCustomFilterCriteriaItem* AItem) {
    // Only links the item: the caller reports the change, and the item must already be out of any
    // list that held it before.
    AItem->FParent = this;
    FItems.push_back(AItem);
}

TcxFilterCriteriaItem* TcxFilterCriteriaItemList::AddItem(TObject* AItemLink,
                                                          TcxFilterOperatorKind AOperatorKind,
                                                          const Variant& AValue,
                                                          const AnsiString& ADisplayValue) {
    return GetCriteria()->AddItem(this, AItemLink, AOperatorKind, AValue, ADisplayValue);
}

TcxFilterCriteriaItemList*
TcxFilterCriteriaItemList::AddItemList(TcxFilterBoolOperatorKind ABoolOperatorKind) {
    auto* List = new TcxFilterCriteriaItemList(this, ABoolOperatorKind);
    AppendItem(List);
    Changed();
    return List;
}

TcxCustomFilterCriteriaItem* TcxFilterCriteriaItemList::Items(Integer Index) const {
    return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)] : nullptr;
}

void TcxFilterCriteriaItemList::SetBoolOperatorKind(TcxFilterBoolOperatorKind Value) {
    if (FBoolOperatorKind == Value) return;
    FBoolOperatorKind = Value;
    Changed();
}

void TcxFilterCriteriaItemList::Clear() {
    TcxFilterCriteria* Criteria = GetCriteria();
    // The lock turns the removal of many children into one notification. The list keeps its own
    // operator kind.
    Criteria->BeginUpdate();
    ScopeGuard Unlock([&] { Criteria->EndUpdate(); });
    while (!FItems.empty())
        delete FItems.back();
}

bool TcxFilterCriteriaItemList::Evaluate(Integer RecordIndex) {
    // An empty list accepts the record. The negated kinds work by negating each child: under
    // fboNotAnd the results true and false start with !true = false, then false || !false = true,
    // the same as NOT (true AND false). fboNotOr likewise becomes !a && !b.
    bool Result = true;
    bool First = true;
    for (TcxCustomFilterCriteriaItem* Child : FItems) {
        // Every child is evaluated: no short cut.
        bool V = Child->IsItemList() ? static_cast<TcxFilterCriteriaItemList*>(Child)->Evaluate(RecordIndex)
                                     : static_cast<TcxFilterCriteriaItem*>(Child)->Evaluate(RecordIndex);
        if (First) {
            Result = FBoolOperatorKind == fboNotAnd || FBoolOperatorKind == fboNotOr ? !V : V;
            First = false;
            continue;
        }
        switch (FBoolOperatorKind) {
        case fboAnd:
            Result = Result && V;
            break;
        case fboOr:
            Result = Result || V;
            break;
        case fboNotAnd:
            Result = Result || !V;
            break;
        case fboNotOr:
            Result = Result && !V;
            break;
        }
    }
    return Result;
}

// --- TcxFilterCriteriaItem ---

TcxFilterCriteriaItem::TcxFilterCriteriaItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                             TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                             const AnsiString& ADisplayValue)
    : TcxCustomFilterCriteriaItem(AParent), FDisplayValue(ADisplayValue), FItemLink(AItemLink),
      FOperatorKind(AOperatorKind), FValue(AValue) {
    RecreateOperator();
    // A test for null given without a display text shows the blank caption, so the filter text
    // does not end in nothing.
    if (FDisplayValue.empty() && dynamic_cast<TcxFilterNullOperator*>(FOperator) != nullptr)
        FDisplayValue = cxFilterLoadString(cxSFilterBlankCaption);
}

TcxFilterCriteriaItem::~TcxFilterCriteriaItem() {
    delete FOperator;
}

Variant TcxFilterCriteriaItem::GetDataValue(Integer) {
    NotImplemented();
}

AnsiString TcxFilterCriteriaItem::GetDisplayValueText() {
    AnsiString Result = FDisplayValue;
    FOperator->PrepareDisplayText(Result);
    return Result;
}

AnsiString TcxFilterCriteriaItem::GetValueText(bool AForDisplay) {
    return AForDisplay ? GetDisplayValueText() : FOperator->GetValueExpression(FValue);
}

AnsiString TcxFilterCriteriaItem::GetFieldCaption() {
    NotImplemented();
}

AnsiString TcxFilterCriteriaItem::GetFieldName() {
    NotImplemented();
}

TcxFilterOperatorClass TcxFilterCriteriaItem::GetFilterOperatorClass() {
    // Equality, likeness and their negations need a different operator class when the value is
    // null. With fcoSoftNull an empty string counts as null too.
    bool Null = (FOperatorKind == foEqual || FOperatorKind == foLike || FOperatorKind == foNotEqual ||
                 FOperatorKind == foNotLike) &&
                IsNullValue(FValue);
    return cxFilterOperatorClassOf(FOperatorKind, Null);
}

void TcxFilterCriteriaItem::RecreateOperator() {
    delete FOperator;
    // Cleared at once so that the destructor cannot delete the operator a second time if the steps
    // below throw.
    FOperator = nullptr;
    TcxFilterOperatorClass OperatorClass = GetFilterOperatorClass();
    if (OperatorClass == nullptr) throw Exception("Invalid filter operator kind");
    FOperator = OperatorClass(this);
    Changed();
}

bool TcxFilterCriteriaItem::IsNullValue(const Variant& AValue) {
    TcxFilterCriteria* Criteria = GetCriteria();
    return Criteria != nullptr ? Criteria->IsNullValue(AValue) : VarIsNull(AValue);
}

void TcxFilterCriteriaItem::SetDisplayValue(const AnsiString& Value) {
    if (FDisplayValue == Value) return;
    FDisplayValue = Value;
    Changed();
}

void TcxFilterCriteriaItem::SetOperatorKind(TcxFilterOperatorKind Value) {
    if (FOperatorKind == Value) return;
    FOperatorKind = Value;
    RecreateOperator();
}

void TcxFilterCriteriaItem::SetValue(const Variant& Value) {
    FValue = Value;
    // The new value may cross between null and not null, which takes another operator class, so
    // the operator is rebuilt; that also reports the change.
    RecreateOperator();
}

void TcxFilterCriteriaItem::WriteData(TStream* Stream) {
    TcxCustomFilterCriteriaItem::WriteData(Stream);
    WriteByteValue(Stream, FOperatorKind);
    WriteLongString(Stream, FDisplayValue);
    // The link is a pointer and means nothing outside this process, so its ID is written and
    // GetItemLinkByID turns it back on reading.
    WriteIntegerValue(Stream, GetCriteria()->GetIDByItemLink(FItemLink));
    WriteTypedValue(Stream, FValue);
}

bool TcxFilterCriteriaItem::Evaluate(Integer RecordIndex) {
    TcxFilterCriteria* Criteria = GetCriteria();
    try {
        // The filter value is prepared once per change generation, not once per record.
        // PrepareValue depends on the options, and setting those raises the generation too, so a
        // stale prepared value is not used.
        if (FPreparedGeneration != Criteria->GetChangeGeneration()) {
            FPreparedValue = Criteria->PrepareValue(FValue);
            FPreparedGeneration = Criteria->GetChangeGeneration();
        }
        return FOperator->Evaluate(Criteria->PrepareValue(GetDataValue(RecordIndex)), FPreparedValue);
    } catch (EVariantError&) {
        if (Criteria->GetOptions().Contains(fcoSoftCompare))
            return false; // a value that does not convert simply does not match
        throw;
    }
}

// --- TcxFilterCriteria ---

TcxFilterCriteria::TcxFilterCriteria() : FRoot(new TcxFilterCriteriaItemList(nullptr, fboAnd)) {
    FRoot->FCriteria = this;
}

TcxFilterCriteria::~TcxFilterCriteria() {
    ++FLockCount; // no notifications while the tree goes
    delete FRoot;
}

void TcxFilterCriteria::Changed() {
    // Raised even under a lock, so prepared values go stale at once while the notification waits
    // for the last EndUpdate.
    ++FChangeGeneration;
    FChanged = true;
    CheckChanges();
}

void TcxFilterCriteria::CheckChanges() {
    if (FChanged && FLockCount == 0) {
        // Reset before DoChanged, so that a change made by the handler is recorded as a new one
        // and not wiped afterwards.
        FChanged = false;
        DoChanged();
    }
}

AnsiString TcxFilterCriteria::GetValueText(const Variant& AValue) {
    return VarToStr(AValue);
}

AnsiString TcxFilterCriteria::GetDateTimeText(const Variant& AValue) {
    if (FDateTimeFormat.empty()) return VarToStr(AValue);
    return FormatDateTime(FDateTimeFormat, VarToDateTime(AValue));
}

void TcxFilterCriteria::FormatFilterTextValue(TcxFilterCriteriaItem*, const Variant&, AnsiString&) {}

AnsiString TcxFilterCriteria::GetFilterCaption() {
    return BuildFilterText(true);
}

AnsiString TcxFilterCriteria::BuildFilterText(bool AForDisplay) {
    return BuildListText(FRoot, AForDisplay);
}

AnsiString TcxFilterCriteria::BuildListText(TcxFilterCriteriaItemList* AList, bool AForDisplay) {
    AnsiString Result;
    if (AList->Count() == 0) return Result;
    TcxFilterBoolOperatorKind Kind = AList->GetBoolOperatorKind();
    bool IsOr = Kind == fboOr || Kind == fboNotOr;
    AnsiString Word = AForDisplay
                          ? cxFilterLoadString(IsOr ? cxSFilterBoolOperatorOr : cxSFilterBoolOperatorAnd)
                          : AnsiString(IsOr ? "OR" : "AND");
    // Each child gets its own brackets, which keeps nested lists unambiguous. Two children X and Y
    // under fboNotOr give "NOT ((X) OR (Y))" when the text is not for display.
    for (Integer I = 0; I < AList->Count(); ++I) {
        TcxCustomFilterCriteriaItem* Child = AList->Items(I);
        if (I > 0) Result += " " + Word + " ";
        Result +=
            "(" +
            (Child->IsItemList() ? BuildListText(static_cast<TcxFilterCriteriaItemList*>(Child), AForDisplay)
                                 : BuildItemText(static_cast<TcxFilterCriteriaItem*>(Child), AForDisplay)) +
            ")";
    }
    if (Kind == fboNotAnd || Kind == fboNotOr)
        Result = (AForDisplay ? cxFilterLoadString(cxSFilterBoolOperatorNot) : AnsiString("NOT")) + " (" +
                 Result + ")";
    return Result;
}

AnsiString TcxFilterCriteria::GetFilterText() {
    return BuildFilterText(false);
}

Integer TcxFilterCriteria::GetIDByItemLink(TObject*) {
    NotImplemented();
}

TcxFilterCriteriaItemClass TcxFilterCriteria::GetItemClass() {
    return &CreateCriteriaItem;
}

AnsiString TcxFilterCriteria::BuildItemText(TcxFilterCriteriaItem* AItem, bool AForDisplay) {
    // Such an operator supplies the whole condition, so field, operator and value are not put
    // together here. Display text does not take this path.
    if (!AForDisplay && AItem->GetOperator()->HasOwnExpression())
        return AItem->GetOperator()->GetExpression(AItem->GetValue());
    AnsiString Result = GetItemFieldText(AItem, AForDisplay) + " " + GetItemOperatorText(AItem, AForDisplay);
    AnsiString Value = GetItemValueText(AItem, AForDisplay);
    if (!Value.empty()) Result += " " + Value;
    return Result;
}

AnsiString TcxFilterCriteria::GetItemFieldText(TcxFilterCriteriaItem* AItem, bool AForDisplay) {
    return AForDisplay ? AItem->GetFieldCaption() : AItem->GetFieldName();
}

AnsiString TcxFilterCriteria::GetItemOperatorText(TcxFilterCriteriaItem* AItem, bool AForDisplay) {
    TcxFilterOperator* Operator = AItem->GetOperator();
    if (AForDisplay && (Operator->IsDescriptionShown() || FOptions.Contains(fcoShowOperatorDescription)))
        return Operator->GetDisplayText();
    return Operator->GetOperatorText();
}

AnsiString TcxFilterCriteria::GetItemValueText(TcxFilterCriteriaItem* AItem, bool AForDisplay) {
    return AItem->GetValueText(AForDisplay);
}

TObject* TcxFilterCriteria::GetItemLinkByID(Integer) {
    NotImplemented();
}

TcxFilterValueList* TcxFilterCriteria::CreateValueList() {
    return new TcxFilterValueList(this);
}

void TcxFilterCriteria::PrepareOperators() {
    struct Walker {
        static void Walk(TcxFilterCriteriaItemList* AList) {
            for (Integer I = 0; I < AList->Count(); ++I) {
                TcxCustomFilterCriteriaItem* Child = AList->Items(I);
                if (Child->IsItemList())
                    Walk(static_cast<TcxFilterCriteriaItemList*>(Child));
                else
                    static_cast<TcxFilterCriteriaItem*>(Child)->GetOperator()->Prepare();
            }
        }
    };
    Walker::Walk(FRoot);
}

Variant TcxFilterCriteria::PrepareValue(const Variant& AValue) {
    // Evaluate sends both the record's value and the filter's value through here, so a currency
    // field and a filter value meet as plain doubles, and texts meet in upper case when case is
    // ignored.
    if (VarType(AValue) == varCurrency) return Variant(AValue.AsDouble());
    if (FOptions.Contains(fcoCaseInsensitive)) {
        if (VarIsStr(AValue)) return Variant(AnsiUpperCase(VarToStr(AValue)));
        if (VarIsArray(AValue)) {
            // Range and list elements are prepared like a single value, so a
            // case-insensitive in-list matches what the value alone would.
            std::vector<Variant> Elements;
            Integer Low = VarArrayLowBound(AValue, 1), High = VarArrayHighBound(AValue, 1);
            for (Integer I = Low; I <= High; ++I)
                Elements.push_back(PrepareValue(AValue.GetElement(I)));
            return VarArrayOf(Elements);
        }
    }
    return AValue;
}

Integer TcxFilterCriteria::ReadCount(TStream* Stream, Integer AMinItemSize) {
    Integer Count = ReadIntegerValue(Stream);
    // Refuses a count that the rest of the stream cannot hold: 10 children of at least 6 bytes
    // need 60 bytes. The product is taken in Int64, since a large count times 6 would overflow an
    // Integer.
    Int64 Remaining = Stream->GetSize() - Stream->GetPosition();
    if (Count < 0 || static_cast<Int64>(Count) * AMinItemSize > Remaining) StreamReadError();
    return Count;
}

void TcxFilterCriteria::ReadList(TStream* Stream, TcxFilterCriteriaItemList* AList, Integer ACount,
                                 Integer ADepth) {
    if (ADepth > cxFilterMaxNesting) StreamReadError();
    for (Integer I = 0; I < ACount; ++I) {
        Byte IsList = ReadByteValue(Stream);
        TcxCustomFilterCriteriaItem* Child;
        if (IsList == 1) {
            Byte Kind = ReadByteValue(Stream);
            if (Kind > cxFilterBoolOperatorKindMax) StreamReadError();
            Integer Count = ReadCount(Stream, cxFilterMinChildSize);
            // The new list joins the tree before its children are read. They need the parent chain
            // to find the criteria, and if the stream fails the tree already owns the list.
            TcxFilterCriteriaItemList* List =
                AList->AddItemList(static_cast<TcxFilterBoolOperatorKind>(Kind));
            ReadList(Stream, List, Count, ADepth + 1);
            Child = List;
        } else if (IsList == 0) {
            Byte Kind = ReadByteValue(Stream);
            if (Kind > cxFilterOperatorKindMax) StreamReadError();
            AnsiString DisplayValue = ReadLongString(Stream);
            Integer ID = ReadIntegerValue(Stream);
            Variant Value;
            ReadTypedValue(Stream, Value);
            Child = AddItem(AList, GetItemLinkByID(ID), static_cast<TcxFilterOperatorKind>(Kind), Value,
                            DisplayValue);
        } else
            StreamReadError();
        // Runs after the child's common data and, for a list, after all its nested children, so
        // extra data must be written in that same place.
        Child->ReadExtraData(Stream);
    }
}

void TcxFilterCriteria::ReadData(TStream* Stream) {
    BeginUpdate();
    ScopeGuard Unlock([&] { EndUpdate(); });
    Clear();
    // A count is not negative, so -1 can mark the layout that WriteData uses, in which the root's
    // operator kind follows. Without the marker the root keeps the fboAnd that Clear has just set.
    // The old conditions are gone before the first read, so a damaged stream does not bring them
    // back.
    Integer First = ReadIntegerValue(Stream);
    Integer Count;
    if (First == -1) {
        Byte Kind = ReadByteValue(Stream);
        if (Kind > cxFilterBoolOperatorKindMax) StreamReadError();
        FRoot->SetBoolOperatorKind(static_cast<TcxFilterBoolOperatorKind>(Kind));
        Count = ReadCount(Stream, cxFilterMinChildSize);
    } else {
        // The older layout: the root's child count comes first.
        Int64 Remaining = Stream->GetSize() - Stream->GetPosition();
        if (First < 0 || static_cast<Int64>(First) * cxFilterMinChildSize > Remaining) StreamReadError();
        Count = First;
    }
    ReadList(Stream, FRoot, Count, 0);
}

void TcxFilterCriteria::DoChanged() {
    // Operators are prepared before the handler runs, since it may evaluate records right away.
    PrepareOperators();
    if (OnChanged) OnChanged(this);
}

void TcxFilterCriteria::WriteData(TStream* Stream) {
    WriteIntegerValue(Stream, -1);
    WriteByteValue(Stream, FRoot->GetBoolOperatorKind());
    WriteIntegerValue(Stream, FRoot->Count());
    for (Integer I = 0; I < FRoot->Count(); ++I)
        FRoot->Items(I)->WriteData(Stream);
}

void TcxFilterCriteria::AssignEvents(TPersistent* Source) {
    if (auto* Criteria = dynamic_cast<TcxFilterCriteria*>(Source)) OnChanged = Criteria->OnChanged;
}

void TcxFilterCriteria::AssignItems(TcxFilterCriteria* Source) {
    BeginUpdate();
    ScopeGuard Unlock([&] { EndUpdate(); });
    Clear();
    TMemoryStream Stream;
    // Copies by writing the source to memory and reading it back, so the new conditions are
    // separate objects of this criteria's own item class. Links travel as IDs: the source's
    // GetIDByItemLink and this object's GetItemLinkByID must agree on them.
    Source->WriteData(&Stream);
    Stream.SetPosition(0);
    ReadData(&Stream);
}

TcxFilterCriteriaItem* TcxFilterCriteria::AddItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                                  TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                                  const AnsiString& ADisplayValue) {
    // The item's constructor already reports a change, before AppendItem has put the item in its
    // list. The lock holds the notification back until the tree is complete. A null AParent means
    // the root.
    BeginUpdate();
    ScopeGuard Unlock([&] { EndUpdate(); });
    if (AParent == nullptr) AParent = FRoot;
    TcxFilterCriteriaItem* Item = GetItemClass()(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue);
    AParent->AppendItem(Item);
    Changed();
    return Item;
}

TcxFilterCriteriaItem* TcxFilterCriteria::FindItemByItemLink(TObject* AItemLink) {
    struct Finder {
        static TcxFilterCriteriaItem* Find(TcxFilterCriteriaItemList* AList, TObject* ALink) {
            // Searches depth first in child order and returns the first match, so a link used by
            // several conditions takes repeated calls with removal in between.
            for (Integer I = 0; I < AList->Count(); ++I) {
                TcxCustomFilterCriteriaItem* Child = AList->Items(I);
                if (Child->IsItemList()) {
                    if (auto* Found = Find(static_cast<TcxFilterCriteriaItemList*>(Child), ALink))
                        return Found;
                } else if (static_cast<TcxFilterCriteriaItem*>(Child)->GetStoredItemLink() == ALink)
                    return static_cast<TcxFilterCriteriaItem*>(Child);
            }
            return nullptr;
        }
    };
    return Finder::Find(FRoot, AItemLink);
}

bool TcxFilterCriteria::IsEmpty() {
    return FRoot->Count() == 0;
}

void TcxFilterCriteria::RestoreDefaults() {
    BeginUpdate();
    ScopeGuard Unlock([&] { EndUpdate(); });
    // These values match the defaults in Published. The date-time format and MaxValueListCount are
    // left as they are.
    SetOptions(TcxFilterCriteriaOptions());
    SetPercentWildcard('%');
    FSupportedLike = true;
    FTranslateBetween = false;
    FTranslateIn = false;
    SetUnderscoreWildcard('_');
}

bool TcxFilterCriteria::IsNullValue(const Variant& AValue) {
    if (FOptions.Contains(fcoSoftNull)) return IsNullOrEmptyStringVariant(AValue);
    return VarIsNull(AValue);
}

void TcxFilterCriteria::Assign(TPersistent* Source) {
    auto* Criteria = dynamic_cast<TcxFilterCriteria*>(Source);
    if (Criteria == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard Unlock([&] { EndUpdate(); });
    SetDateTimeFormat(Criteria->FDateTimeFormat);
    FMaxValueListCount = Criteria->FMaxValueListCount;
    // Must come before AssignItems: each condition picks its operator class as it is created, and
    // with fcoSoftNull an empty string gets the null operator.
    SetOptions(Criteria->FOptions);
    SetPercentWildcard(Criteria->FPercentWildcard);
    FTranslateBetween = Criteria->FTranslateBetween;
    FTranslateIn = Criteria->FTranslateIn;
    FSupportedLike = Criteria->FSupportedLike;
    SetUnderscoreWildcard(Criteria->FUnderscoreWildcard);
    AssignItems(Criteria);
    // Still inside the lock, so the notification on leaving goes to the handler just copied.
    AssignEvents(Criteria);
}

void TcxFilterCriteria::EndUpdate() {
    if (FLockCount > 0) --FLockCount;
    CheckChanges();
}

void TcxFilterCriteria::CancelUpdate() {
    // A change already recorded is not dropped: FChanged stays set, and the next EndUpdate that
    // frees the lock reports it.
    if (FLockCount > 0) --FLockCount;
}

void TcxFilterCriteria::Clear() {
    BeginUpdate();
    ScopeGuard Unlock([&] { EndUpdate(); });
    FRoot->Clear();
    // The list's own Clear keeps its kind, so the root is set back to fboAnd here.
    FRoot->SetBoolOperatorKind(fboAnd);
}

void TcxFilterCriteria::RemoveItemByItemLink(TObject* AItemLink) {
    BeginUpdate();
    bool Removed = false;
    // With nothing removed the lock is let go without a notification of its own.
    ScopeGuard Unlock([&] {
        if (Removed)
            EndUpdate();
        else
            CancelUpdate();
    });
    // The search starts again from the root each time, because the steps below may have freed or
    // moved the list it was in.
    while (TcxFilterCriteriaItem* Item = FindItemByItemLink(AItemLink)) {
        TcxFilterCriteriaItemList* List = Item->GetParent();
        delete Item;
        Removed = true;
        if (List == FRoot) continue;
        TcxFilterCriteriaItemList* Parent = List->GetParent();
        if (List->Count() == 0)
            delete List;
        else if (List->Count() == 1) {
            // A list of one says nothing more than its child: the child joins the parent.
            TcxCustomFilterCriteriaItem* Child = List->FItems.front();
            // The list is emptied first so that deleting it does not delete the child. Removing X
            // from root (A, (X, B)) leaves (B), B is appended to the root, and the list goes: root
            // (A, B). The child ends up last in its new parent.
            List->FItems.clear();
            Parent->AppendItem(Child);
            delete List;
        }
    }
}

bool TcxFilterCriteria::HasCriteriaData() {
    // Unlike IsEmpty, this is also true for a root without children whose kind is not fboAnd.
    return FRoot->GetBoolOperatorKind() != fboAnd || FRoot->Count() > 0;
}

bool TcxFilterCriteria::AcceptsRecord(Integer RecordIndex) {
    return FRoot->Evaluate(RecordIndex);
}

void TcxFilterCriteria::SetOptions(TcxFilterCriteriaOptions Value) {
    if (FOptions == Value) return;
    FOptions = Value;
    Changed();
}

void TcxFilterCriteria::SetPercentWildcard(char Value) {
    if (FPercentWildcard == Value) return;
    FPercentWildcard = Value;
    Changed();
}

void TcxFilterCriteria::SetUnderscoreWildcard(char Value) {
    if (FUnderscoreWildcard == Value) return;
    FUnderscoreWildcard = Value;
    Changed();
}

void TcxFilterCriteria::SetDateTimeFormat(const AnsiString& Value) {
    if (FDateTimeFormat == Value) return;
    FDateTimeFormat = Value;
    Changed();
}

// --- streaming as a component ------------------------------------------------

namespace {

// The component a criteria travels in: its settings and conditions are the
// wrapper's "Filter" sub-object.
class TFilterWrapper : public TComponent {
    K_CLASS(TFilterWrapper, TComponent)
public:
    explicit TFilterWrapper(TcxFilterCriteria* AFilter) : TComponent(nullptr), FFilter(AFilter) {}
    static void Published(TPublisher& P) {
        P.Prop("Filter", &TFilterWrapper::GetFilter, &TFilterWrapper::SetFilter);
    }
    TcxFilterCriteria* GetFilter() const { return FFilter; }
    void SetFilter(TcxFilterCriteria* Value) {
        // Assigning a criteria to itself would clear its conditions before they were copied.
        if (Value != FFilter) FFilter->Assign(Value);
    }

private:
    TcxFilterCriteria* FFilter;
};

} // namespace

void TcxFilterCriteria::Published(TPublisher& P) {
    using C = TcxFilterCriteria;
    P.Prop("MaxValueListCount", &C::GetMaxValueListCount, &C::SetMaxValueListCount).Default(0);
    P.Prop("Options", &C::GetOptions, &C::SetOptions).Default(TcxFilterCriteriaOptions{});
    P.Prop("PercentWildcard", &C::GetPercentWildcard, &C::SetPercentWildcard).Default('%');
    P.Prop("UnderscoreWildcard", &C::GetUnderscoreWildcard, &C::SetUnderscoreWildcard).Default('_');
    P.Prop("OnChanged", &C::OnChanged, &C::OnChanged);
}

void TcxFilterCriteria::LoadFromStream(TStream* Stream) {
    // Properties and conditions report changes one by one while they are read; the lock joins them
    // into one notification.
    BeginUpdate();
    ScopeGuard Unlock([this] { EndUpdate(); });
    TFilterWrapper Wrapper(this);
    ReadComponentFromStream(Stream, &Wrapper);
}

void TcxFilterCriteria::SaveToStream(TStream* Stream) {
    TFilterWrapper Wrapper(this);
    WriteComponentToStream(Stream, &Wrapper);
}
