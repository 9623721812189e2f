// The summary's calculation: footer values over the filtered records, group
// values per group row, and the texts views read.
#include "ui/data/cxDataSummary.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxGuards.h"
#include "ui/data/cxVariants.h"

TcxDataSummary::TcxDataSummary(TcxCustomDataController* ADataController) : FDataController(ADataController) {
    TCollectionItemClass ItemClass = ADataController->GetSummaryItemClass();
    FDefaultGroupSummaryItems = new TcxDataGroupSummaryItems(this, ItemClass, this);
    FFooterSummaryItems = new TcxDataFooterSummaryItems(this, ItemClass);
    FSummaryGroups = new TcxDataSummaryGroups(this);
    FDefaultGroupSummaryItems->SetPropName("DefaultGroupSummaryItems");
    FFooterSummaryItems->SetPropName("FooterSummaryItems");
    FSummaryGroups->SetPropName("SummaryGroups");
}

void TcxDataSummary::Published(TPublisher& P) {
    P.Prop("DefaultGroupSummaryItems", &TcxDataSummary::GetDefaultGroupSummaryItems,
           &TcxDataSummary::SetDefaultGroupSummaryItems);
    P.Prop("FooterSummaryItems", &TcxDataSummary::GetFooterSummaryItems,
           &TcxDataSummary::SetFooterSummaryItems);
    P.Prop("SummaryGroups", &TcxDataSummary::GetSummaryGroups, &TcxDataSummary::SetSummaryGroups);
    P.Prop("Options", &TcxDataSummary::GetOptions, &TcxDataSummary::SetOptions).Default(TcxSummaryOptions());
    P.Prop("OnAfterSummary", &TcxDataSummary::OnAfterSummary, &TcxDataSummary::OnAfterSummary);
}

TcxDataSummary::~TcxDataSummary() {
    // Set before anything is freed: Changed tests it, so a collection that reports a change while
    // its items go cannot reach the controller.
    FDestroying = true;
    FreeAndNil(FSummaryGroups);
    FreeAndNil(FFooterSummaryItems);
    FreeAndNil(FDefaultGroupSummaryItems);
}

TPersistent* TcxDataSummary::GetOwner() {
    return FDataController;
}

void TcxDataSummary::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxDataSummary*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    // Each step below may ask for a recalculation. Under the lock those requests are dropped, and
    // the guard's EndUpdate asks once at the end, also when one of the assignments throws.
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    FDefaultGroupSummaryItems->Assign(S->FDefaultGroupSummaryItems);
    FFooterSummaryItems->Assign(S->FFooterSummaryItems);
    FSummaryGroups->Assign(S->FSummaryGroups);
    SetOptions(S->FOptions);
    AssignEvents(S);
}

void TcxDataSummary::AssignEvents(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxDataSummary*>(Source)) OnAfterSummary = S->OnAfterSummary;
}

void TcxDataSummary::BeginUpdate() {
    FDataController->BeginUpdate();
    ++FLockCount;
}

void TcxDataSummary::EndUpdate() {
    KELDRO_ASSERT(FLockCount > 0);
    --FLockCount;
    // The guard releases the controller after Recalculate has run, so the summary change is
    // reported while the controller is still locked, and the lock goes even if the report throws.
    // In nested updates Recalculate returns early until the outermost EndUpdate brings FLockCount
    // to 0.
    TcxCallOutGuard Guard([this] { FDataController->EndUpdate(); });
    Recalculate(false);
}

void TcxDataSummary::CancelUpdate() {
    // Unlike EndUpdate, this asks for no recalculation. FLockCount drops only after the
    // controller's EndUpdate, so a Recalculate reached from in there still finds the summary
    // locked and returns.
    FDataController->EndUpdate();
    KELDRO_ASSERT(FLockCount > 0);
    --FLockCount;
}

void TcxDataSummary::SetOptions(const TcxSummaryOptions& Value) {
    if (FOptions == Value) return;
    FOptions = Value;
    Recalculate(false);
}

void TcxDataSummary::Recalculate(bool ARedraw) {
    // An OnAfterSummary handler may change items or options. Without the FInAfterSummary test such
    // a change would ask for a new calculation from inside the handler that ends the current one.
    if (FInAfterSummary || FLockCount > 0) return;
    Changed(ARedraw);
}

void TcxDataSummary::Changed(bool ARedraw) {
    if (!FDestroying) FDataController->SummaryChanged(ARedraw);
}

bool TcxDataSummary::IsValueIndex(const Variant& AValues, Integer AIndex) {
    // False as well when AValues is no array, as before the first calculation, so callers may
    // index right after this test.
    return VarIsArray(AValues) && AIndex >= VarArrayLowBound(AValues, 1) &&
           AIndex <= VarArrayHighBound(AValues, 1);
}

// --- calculation -------------------------------------------------------------

void TcxDataSummary::Calculate() {
    // The order matters. GetRecordIndex relies on the selection flags, so they are built before
    // any row is read and dropped once footer and groups are done. OnAfterSummary comes last, when
    // the values it may read are final.
    PrepareSelectedRecords();
    CalculateFooterSummary();
    CalculateGroupSummaries();
    FSelectedRecords.clear();
    DoAfterSummary();
}

void TcxDataSummary::PrepareSelectedRecords() {
    FSelectedOnly = FOptions.Contains(soSelectedRecords);
    FSelectedRecords.clear();
    if (!FSelectedOnly) return;
    // One pass over the selection instead of a search per record.
    FSelectedRecords.assign(static_cast<std::size_t>(std::max(FDataController->GetRecordCount(), 0)), 0);
    TcxDataSelection* Selection = FDataController->GetSelection();
    for (Integer I = 0; I < Selection->GetCount(); ++I) {
        const TcxDataSelectionInfo& Info = Selection->GetItem(I);
        if (Info.Level < 0) continue;
        if (Info.RecordIndex >= 0 && static_cast<std::size_t>(Info.RecordIndex) < FSelectedRecords.size())
            FSelectedRecords[static_cast<std::size_t>(Info.RecordIndex)] = 1;
    }
}

// Maps a row of the filtered list to its record, or to -1 when the row must not count. With
// soSelectedRecords on and only record 2 selected, a row of record 2 gives 2 and a row of record 3
// gives -1.
Integer TcxDataSummary::GetRecordIndex(Integer ARowIndex) {
    const Integer R = FDataController->GetDataControllerInfo()->GetRecordListItem(ARowIndex);
    if (!FSelectedOnly) return R;
    if (R < 0 || static_cast<std::size_t>(R) >= FSelectedRecords.size()) return -1;
    return FSelectedRecords[static_cast<std::size_t>(R)] ? R : -1;
}

void TcxDataSummary::BeginCalculate(TcxDataSummaryItems* AItems, TcxDataSummaryCountValues& ACounts,
                                    TcxDataSummaryValues& AValues) {
    // One slot per item, in item order; a null AItems gives none. An empty Variant means "no value
    // yet", which AccumulateRecord tells apart from Null.
    const std::size_t N = AItems ? static_cast<std::size_t>(AItems->GetCount()) : 0;
    ACounts.assign(N, 0);
    AValues.assign(N, Variant());
}

void TcxDataSummary::CalculateRows(TcxDataSummaryItems* AItems, Integer AFirst,
                                   TcxDataSummaryCountValues& ACounts, TcxDataSummaryValues& AValues,
                                   Integer ALast) {
    // Adds to the running values without resetting them, so a group can be fed several row ranges
    // in turn. Both ends are inclusive: an empty record list arrives as 0 to -1 and the loop does
    // not run.
    if (!AItems || AItems->GetCount() == 0) return;
    for (Integer Row = AFirst; Row <= ALast; ++Row) {
        const Integer R = GetRecordIndex(Row);
        if (R == -1) continue;
        for (Integer I = 0; I < AItems->GetCount(); ++I)
            if (TcxDataSummaryItem* Item = AItems->Items(I))
                AccumulateRecord(Item, R, ACounts[static_cast<std::size_t>(I)],
                                 AValues[static_cast<std::size_t>(I)]);
    }
}

void TcxDataSummary::AccumulateRecord(TcxDataSummaryItem* AItem, Integer ARecordIndex, Integer& ACount,
                                      Variant& AValue) {
    TcxCustomDataField* Field = AItem->GetDataField();
    if (!Field) return;
    Variant Value = FDataController->GetFieldValue(ARecordIndex, Field);
    bool Done = false;
    if (TcxDataSummaryItems* Items = AItem->GetSummaryItems(); Items && Items->OnSummary) {
        TcxSummaryEventArguments Arguments{ARecordIndex, AItem};
        TcxSummaryEventOutArguments Out{Value, AValue, ACount, false};
        // The handler may replace the field value, the running value and the count, and its
        // results are taken over even when it leaves Done false. Done set to true skips the
        // standard accumulation below.
        Items->OnSummary(Items, Arguments, Out);
        AValue = Out.SummaryValue;
        ACount = Out.CountValue;
        Value = Out.Value;
        Done = Out.Done;
    }
    const TcxSummaryKind Kind = AItem->GetKind();
    const bool ValueNull = VarIsNull(Value);
    // Tested after the handler, which may have turned a null into a real value or the reverse.
    if (Done || Kind == skNone || (FOptions.Contains(soNullIgnore) && ValueNull)) return;
    if (VarIsEmpty(AValue)) {
        // AValue stays empty in these cases: skCount needs only the counter, and a null cannot
        // start a minimum or maximum, so the first real value will.
        if (Kind == skCount || ((Kind == skMin || Kind == skMax) && ValueNull)) {
            ++ACount;
            return;
        }
        // A null starts a sum or average at 0 and still counts. Without soNullIgnore the values
        // null, 4 and 8 average 12 / 3 = 4; with it the null has already returned above and the
        // average is 12 / 2 = 6.
        AValue = (ValueNull && (Kind == skSum || Kind == skAverage)) ? Variant(0) : Value;
        ++ACount;
        return;
    }
    if (!ValueNull && !VarIsNull(AValue)) {
        switch (Kind) {
        case skSum:
        case skAverage:
            AValue = AValue + Value;
            break;
        case skMin:
            if (VarCompareOp(Value, AValue, opCmpLT)) AValue = Value;
            break;
        case skMax:
            if (VarCompareOp(Value, AValue, opCmpGT)) AValue = Value;
            break;
        default:
            break;
        }
    }
    ++ACount;
}

void TcxDataSummary::EndCalculateItem(TcxDataSummaryItem* AItem, Variant& AValue, Integer ACount) {
    if (!AItem->GetDataField()) return;
    // Still empty means that no record gave a value, and readers get Null for that. A skCount item
    // is overwritten with its counter below, so no rows give 0 there.
    if (VarIsEmpty(AValue)) AValue = Null();
    switch (AItem->GetKind()) {
    case skCount:
        AValue = ACount;
        break;
    case skAverage:
        if (ACount > 0 && !VarIsNull(AValue)) {
            // Noted before the division, since the quotient need not keep the date type; an
            // average of dates is then converted back to a date.
            const bool WasDateTime = IsDateTimeVariant(AValue);
            AValue = AValue / Variant(ACount);
            if (WasDateTime) AValue = VarAsType(AValue, varDate);
        }
        break;
    default:
        break;
    }
}

void TcxDataSummary::EndCalculate(TcxDataSummaryItems* AItems, TcxDataSummaryCountValues& ACounts,
                                  TcxDataSummaryValues& AValues, Variant& AResult) {
    for (Integer I = 0; AItems && I < AItems->GetCount(); ++I)
        if (TcxDataSummaryItem* Item = AItems->Items(I))
            EndCalculateItem(Item, AValues[static_cast<std::size_t>(I)],
                             ACounts[static_cast<std::size_t>(I)]);
    AResult = VarArrayOf(AValues);
}

void TcxDataSummary::CalculateFooterSummary() {
    TcxDataSummaryCountValues Counts;
    TcxDataSummaryValues Values;
    BeginCalculate(FFooterSummaryItems, Counts, Values);
    // In grid mode no rows are read here, yet EndCalculate still stores one element per item, such
    // as 0 for a skCount item with a field.
    if (!FDataController->IsGridMode())
        CalculateRows(FFooterSummaryItems, 0, Counts, Values,
                      FDataController->GetDataControllerInfo()->GetRecordListCount() - 1);
    EndCalculate(FFooterSummaryItems, Counts, Values, FFooterSummaryValues);
}

void TcxDataSummary::CalculateGroupSummaries() {
    TcxDataGroups& Groups = FDataController->GetDataControllerInfo()->GetDataGroups();
    const Integer Levels = Groups.GetLevelCount();
    const Integer Deepest = Levels - 1;
    // One pass over the group list per level, which needs each parent to precede its children.
    // Only the deepest groups add rows, so a row counts once per level. Take G0 (level 0), G1
    // (level 1, rows 0-2), G2 (level 1, rows 3-4) and G3 (level 0): the level 0 pass opens G0,
    // adds rows 0-4 through G1 and G2, and closes G0 on reaching G3.
    for (Integer Level = 0; Level < Levels; ++Level) {
        TcxDataGroupSummaryItems* Items = GetGroupSummaryItems(Level);
        TcxDataSummaryCountValues Counts;
        TcxDataSummaryValues Values;
        Integer Current = -1;
        auto Close = [&] {
            if (Current < 0) return;
            EndCalculate(Items, Counts, Values, Groups.GetItem(Current).SummaryValues);
        };
        for (Integer G = 0; G < Groups.GetCount(); ++G) {
            TcxDataGroupInfo& Group = Groups.GetItem(G);
            if (Group.Level == Level) {
                // Must come first: BeginCalculate wipes the counters and values that the previous
                // group has yet to store.
                Close();
                Current = G;
                BeginCalculate(Items, Counts, Values);
            }
            if (Group.Level == Deepest && Current >= 0)
                CalculateRows(Items, Group.FirstRecordListIndex, Counts, Values, Group.LastRecordListIndex);
        }
        // The last group of the level has no successor to close it.
        Close();
    }
}

void TcxDataSummary::DoAfterSummary() {
    if (!OnAfterSummary) return;
    if (FDataController->IsLoading()) {
        // The handler is not called while data loads; the flag tells the controller that the call
        // is still due.
        FDataController->SetAfterSummaryDeferred(true);
        return;
    }
    FDataController->SetAfterSummaryDeferred(false);
    FInAfterSummary = true;
    // A handler that throws would otherwise leave Recalculate switched off for good.
    TcxCallOutGuard Guard([this] { FInAfterSummary = false; });
    if (!FDataController->IsPattern() && !FDataController->IsReloadNeeded()) OnAfterSummary(this);
}

// --- texts -------------------------------------------------------------------

TcxDataGroupSummaryItems* TcxDataSummary::GetGroupSummaryItems(Integer Level) {
    if (Level < 0 || Level >= FDataController->GetGroupingItemCount()) return nullptr;
    TcxCustomDataField* Field = FDataController->GetItemField(FDataController->GetGroupingItemIndex(Level));
    // A summary group found for the grouping field wins over the default items. Calculation and
    // texts both choose their items here, which keeps value indexes and item indexes in step.
    if (TcxDataSummaryGroup* Group = FSummaryGroups->FindByField(Field)) return Group->GetSummaryItems();
    return FDefaultGroupSummaryItems;
}

Variant TcxDataSummary::GetFooterSummaryValue(Integer Index) {
    return IsValueIndex(FFooterSummaryValues, Index) ? FFooterSummaryValues[Index] : Null();
}

AnsiString TcxDataSummary::GetFooterSummaryText(Integer Index) {
    AnsiString Text;
    FFooterSummaryItems->Items(Index)->FormatValue(GetFooterSummaryValue(Index), true, Text);
    return Text;
}

Variant TcxDataSummary::GetGroupSummaryValues(Integer GroupIndex) {
    TcxDataGroups& Groups = FDataController->GetDataControllerInfo()->GetDataGroups();
    if (GroupIndex < 0 || GroupIndex >= Groups.GetCount()) return Variant();
    return Groups.GetItem(GroupIndex).SummaryValues;
}

AnsiString TcxDataSummary::GetGroupSummaryText(Integer RowIndex) {
    const TcxRowInfo Info = FDataController->GetRowInfo(RowIndex);
    if (Info.GroupIndex < 0) return AnsiString();
    TcxDataGroupSummaryItems* Items = GetGroupSummaryItems(Info.Level);
    if (!Items) return AnsiString();
    AnsiString Text;
    Items->GetGroupSummaryText(GetGroupSummaryValues(Info.GroupIndex), Text);
    return Text;
}

AnsiString TcxDataSummary::GetGroupFooterSummaryText(Integer RowIndex, Integer Level, Integer Index) {
    FDataController->GetRowInfo(RowIndex); // checks the row
    TcxDataGroups& Groups = FDataController->GetDataControllerInfo()->GetDataGroups();
    // Climbs from the row's group to the asked level: from a level 2 group to level 0 takes two
    // steps. A group that already lies above that level fails the test after the loop and gives an
    // empty text.
    Integer G = Groups.GroupIndexByRowIndex(RowIndex);
    while (G >= 0 && Groups.GetItem(G).Level > Level)
        G = Groups.ParentIndex(G);
    if (G < 0 || Groups.GetItem(G).Level != Level) return AnsiString();
    TcxDataGroupSummaryItems* Items = GetGroupSummaryItems(Level);
    const Variant& Values = Groups.GetItem(G).SummaryValues;
    if (!Items || Index < 0 || Index >= Items->GetCount() || !IsValueIndex(Values, Index))
        return AnsiString();
    AnsiString Text;
    Items->Items(Index)->FormatValue(Values[Index], true, Text);
    return Text;
}

Integer TcxDataSummary::IndexOfGroupFooterItem(Integer Level, TObject* AItem) {
    TcxDataGroupSummaryItems* Items = GetGroupSummaryItems(Level);
    for (Integer I = 0; Items && I < Items->GetCount(); ++I)
        if (TcxDataSummaryItem* Item = Items->Items(I);
            Item && Item->GetPosition() == spFooter && Item->GetItemLink() == AItem)
            return I;
    return -1;
}

void TcxDataSummary::RemoveField(TcxCustomDataField* AField) {
    bool Any = false;
    // Items lose their field but stay in their collections. Any gathers the answers from all of
    // them, so one recalculation follows at most, and none when nothing used the field.
    auto Unbind = [&](TCollection* Items) {
        for (Integer I = 0; I < Items->GetCount(); ++I) {
            auto* Item = dynamic_cast<TcxCustomDataSummaryItem*>(Items->GetItem(I));
            if (Item && Item->ForgetField(AField)) Any = true;
        }
    };
    Unbind(FFooterSummaryItems);
    Unbind(FDefaultGroupSummaryItems);
    for (Integer G = 0; G < FSummaryGroups->GetCount(); ++G) {
        if (TcxDataSummaryGroup* Group = FSummaryGroups->Items(G)) {
            Unbind(Group->GetSummaryItems());
            Unbind(Group->GetLinks());
        }
    }
    if (Any) Recalculate(false);
}
