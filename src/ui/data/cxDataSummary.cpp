/*
 * Carries edits of summary items, links and groups to the recalculation of their summary, and
 * turns computed values into the texts shown for footers and group rows. A setter that really
 * changes something calls Changed, the collection answers in its Update override, and that calls
 * Recalculate on the summary it belongs to. The flag passed on separates a change of one item,
 * which asks for a redraw, from a change that affects the values. In the other direction,
 * GetGroupSummaryText walks the items by index, takes the value with the same index and lets
 * FormatValue produce each piece of text. Item order and value order therefore have to stay the
 * same.
 */
#include "ui/data/cxDataSummary.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxDataUtils.h"
#include "ui/data/cxGuards.h"
#include "ui/data/cxVariants.h"

#include <cmath>

// --- items -----------------------------------------------------------------

TcxCustomDataController* TcxCustomDataSummaryItem::GetDataController() {
    // The type of the owning collection decides the way up: summary items know their summary
    // directly, while links reach it through their group.
    if (auto* Items = dynamic_cast<TcxDataSummaryItems*>(GetCollection()))
        return Items->GetSummary()->GetDataController();
    if (auto* Links = dynamic_cast<TcxDataSummaryGroupItemLinks*>(GetCollection()))
        return Links->GetSummaryGroup()->GetSummary()->GetDataController();
    // Outside these two collections there is no controller, so SetItemLink and Assign leave such
    // an item unbound.
    return nullptr;
}

TObject* TcxCustomDataSummaryItem::GetItemLink() const {
    return FField ? FField->GetItem() : nullptr;
}

void TcxCustomDataSummaryItem::SetItemLink(TObject* Value) {
    TcxCustomDataController* C = GetDataController();
    // A null Value or a missing controller gives a null Field, so unbinding takes the same path as
    // binding.
    TcxCustomDataField* Field = (Value && C) ? C->GetFields()->FieldByItem(Value) : nullptr;
    if (Field == FField) return;
    TCollection* Owner = GetCollection();
    // The collection stays locked while the field is swapped, and the guard unlocks it when the
    // scope ends, whichever way that happens.
    if (Owner) Owner->BeginUpdate();
    TcxCallOutGuard Guard([Owner] {
        if (Owner) Owner->EndUpdate();
    });
    // Must run while FField still holds the old field: a group link uses this moment to take the
    // new field away from other links.
    ItemLinkChanging(Field);
    FField = Field;
    // True reports the collection as a whole, so Update receives no item and asks for new values
    // rather than a redraw.
    Changed(true);
}

void TcxCustomDataSummaryItem::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomDataSummaryItem*>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    TcxCustomDataController* C = GetDataController();
    TObject* Link = S->GetItemLink();
    // The source may belong to another controller, so its link is looked up through this item's
    // controller instead of copying the field pointer.
    SetItemLink(Link && C ? C->FindItemByData(Link) : nullptr);
}

void TcxDataSummaryItem::Published(TPublisher& P) {
    P.Prop("Format", &TcxDataSummaryItem::GetFormat, &TcxDataSummaryItem::SetFormat);
    P.Prop("Kind", &TcxDataSummaryItem::GetKind, &TcxDataSummaryItem::SetKind).Default(skNone);
    P.Prop("Position", &TcxDataSummaryItem::GetPosition, &TcxDataSummaryItem::SetPosition)
        .Stored(&TcxDataSummaryItem::IsPositionStored);
    P.Prop("OnGetText", &TcxDataSummaryItem::OnGetText, &TcxDataSummaryItem::OnGetText);
}

void TcxDataSummaryItem::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxDataSummaryItem*>(Source);
    if (!S) {
        TcxCustomDataSummaryItem::Assign(Source);
        return;
    }
    TCollection* Owner = GetCollection();
    // SetItemLink, reached through the inherited Assign, locks and unlocks the collection too.
    // This outer lock holds its notification back until the remaining properties are copied.
    if (Owner) Owner->BeginUpdate();
    TcxCallOutGuard Guard([Owner] {
        if (Owner) Owner->EndUpdate();
    });
    TcxCustomDataSummaryItem::Assign(Source);
    // The members are written directly, past the setters, because the one Changed(true) below
    // covers them all.
    FFormat = S->FFormat;
    FKind = S->FKind;
    FPosition = S->FPosition;
    OnGetText = S->OnGetText;
    Changed(true);
}

TcxDataSummaryItems* TcxDataSummaryItem::GetSummaryItems() const {
    return dynamic_cast<TcxDataSummaryItems*>(GetCollection());
}

// The collection has the final say; without one, only a position other than the default spGroup is
// stored.
bool TcxDataSummaryItem::IsPositionStored() {
    TcxDataSummaryItems* Items = GetSummaryItems();
    return Items ? Items->IsItemPositionStored(this) : FPosition == spFooter;
}

// The answer can differ from FPosition: a footer collection reports spFooter whatever the item
// holds.
TcxSummaryPosition TcxDataSummaryItem::GetPosition() {
    TcxDataSummaryItems* Items = GetSummaryItems();
    return Items ? Items->GetItemPosition(this) : FPosition;
}

void TcxDataSummaryItem::SetFormat(const AnsiString& Value) {
    if (FFormat == Value) return;
    FFormat = Value;
    // Only the text depends on the format, so the change is reported for this item alone and ends
    // in Recalculate(true).
    Changed(false);
}

void TcxDataSummaryItem::SetKind(TcxSummaryKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    // Another kind means other values, so a redraw would show stale results; the whole collection
    // is reported instead.
    Changed(true);
}

void TcxDataSummaryItem::SetPosition(TcxSummaryPosition Value) {
    if (FPosition == Value) return;
    FPosition = Value;
    Changed(false);
}

namespace {

// Leaves out the part that is zero: 2.5 shows date and time, 2.0 only the date, 0.25 only the
// time. Zero itself has no time part and is shown as a date.
AnsiString DateTimeText(TDateTime Value) {
    const Double Days = TruncToDays(Value);
    const Double Time = DayFractionOf(Value);
    if (Days != 0 && Time != 0) return DateTimeToStr(Value);
    if (Time == 0) return DateToStr(Value);
    return TimeToStr(Value);
}

} // namespace

// The cases run from the least to the most specific need: no value, no kind, date, string, number.
// Their order matters, because FormatFloat at the end can take only what converts to a number.
void TcxDataSummaryItem::FormatValue(const Variant& AValue, bool AIsFooter, AnsiString& AText) {
    // An unbound item never got a value: it shows nothing, like Null.
    if (VarIsNull(AValue) || VarIsEmpty(AValue)) {
        AText.clear();
    } else if (FKind == skNone) {
        AText = VarToStr(AValue);
    } else {
        // Works on a copy, so a default format chosen for this value's type is not written back
        // into the item.
        AnsiString Format = FFormat;
        if (Format.empty() && GetSummaryItems())
            GetSummaryItems()->GetDefaultFormat(VarType(AValue), FKind, AIsFooter, Format);
        // For dates the format is a plain prefix: a group minimum gets "MIN=" followed by the date
        // text. A count is left to the numeric branch.
        if (IsDateTimeVariant(AValue) && FKind != skCount) {
            AText = Format + DateTimeText(VarToDateTime(AValue));
        } else if (VarIsStr(AValue)) {
            // The minimum or maximum of a text column: a number format
            // cannot show it, and a paint must not raise.
            AText = VarToStr(AValue);
        } else {
            // The format may hold a positive and a negative section: with "SUM=0.00;SUM=-0.00", 5
            // gives "SUM=5.00" and -2.5 gives "SUM=-2.50".
            AText = FormatFloat(Format, static_cast<Extended>(static_cast<Double>(AValue)));
        }
    }
    // Comes last and also for empty values, so a handler sees the finished text and can replace
    // it, even where there was nothing to show.
    if (OnGetText) OnGetText(this, AValue, AIsFooter, AText);
}

// --- item collections --------------------------------------------------------

TcxDataSummaryItems::TcxDataSummaryItems(TcxDataSummary* ASummary, TCollectionItemClass AItemClass)
    : TCollection(AItemClass), FSummary(ASummary) {}

void TcxDataSummaryItems::Published(TPublisher& P) {
    P.Prop("OnSummary", &TcxDataSummaryItems::OnSummary, &TcxDataSummaryItems::OnSummary);
}

TPersistent* TcxDataSummaryItems::GetOwner() {
    return FSummary;
}

void TcxDataSummaryItems::Update(TCollectionItem* Item) {
    // A new item, still being built, is unbound: nothing to recalculate.
    if (Item && !dynamic_cast<TcxDataSummaryItem*>(Item)) return;
    // A null Item stands for a change of the whole collection and needs new values; a single item
    // only asks for a redraw.
    FSummary->Recalculate(Item != nullptr);
}

void TcxDataSummaryItems::Assign(TPersistent* Source) {
    TCollection::Assign(Source);
    // The inherited Assign deals with the items; the event belongs to the collection itself and is
    // copied apart from them.
    if (dynamic_cast<TcxDataSummaryItems*>(Source)) AssignEvents(Source);
}

void TcxDataSummaryItems::AssignEvents(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxDataSummaryItems*>(Source)) OnSummary = S->OnSummary;
}

// Rows follow the order of TcxSummaryKind from skSum on, and each pair of columns holds group,
// then footer. A date maximum in a footer takes row 2, column 2 + 1 = 3, which is "MAX=".
void TcxDataSummaryItems::GetDefaultFormat(TVarType AValueType, TcxSummaryKind AKind, bool AIsFooter,
                                           AnsiString& AFormat) {
    // Columns: currency group, currency footer, date group, date footer,
    // other group, other footer.
    static const char* const Formats[5][6] = {
        {"SUM=%s;SUM=-%s", "%s;-%s", "SUM=", "", "SUM=0.00;SUM=-0.00", "0.00;-0.00"},
        {"MIN=%s;MIN=-%s", "MIN=%s;MIN=-%s", "MIN=", "MIN=", "MIN=0.00;MIN=-0.00", "MIN=0.00;MIN=-0.00"},
        {"MAX=%s;MAX=-%s", "MAX=%s;MAX=-%s", "MAX=", "MAX=", "MAX=0.00;MAX=-0.00", "MAX=0.00;MAX=-0.00"},
        {"COUNT=0", "0", "COUNT=0", "0", "COUNT=0", "0"},
        {"AVG=%s;AVG=-%s", "AVG=%s;AVG=-%s", "AVG=", "AVG=", "AVG=0.00;AVG=-0.00", "AVG=0.00;AVG=-0.00"},
    };
    AFormat.clear();
    // Without this exit skNone would index row -1 of the table.
    if (AKind == skNone) return;
    // Strips flag bits such as by-reference, so that the comparisons below see the bare type.
    const TVarType T = AValueType & varTypeMask;
    const int Column = (T == varCurrency ? 0 : T == varDate ? 2 : 4) + (AIsFooter ? 1 : 0);
    AFormat = Formats[AKind - skSum][Column];
    if (T == varCurrency) {
        AnsiString Currency;
        GetCurrencySummaryFormat(Currency);
        // Both the positive and the negative section hold the placeholder, hence the replacement
        // of all occurrences.
        AFormat = StringReplace(AFormat, "%s", Currency, rfReplaceAll);
    }
}

// Gives the first match or -1. A null link matches the first unbound item.
Integer TcxDataSummaryItems::IndexOfItemLink(TObject* AItemLink) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if (Items(I) && Items(I)->GetItemLink() == AItemLink) return I;
    return -1;
}

TcxDataGroupSummaryItems::TcxDataGroupSummaryItems(TcxDataSummary* ASummary, TCollectionItemClass AItemClass,
                                                   TPersistent* AOwner)
    : TcxDataSummaryItems(ASummary, AItemClass), FOwner(AOwner) {}

void TcxDataGroupSummaryItems::Published(TPublisher& P) {
    P.Prop("BeginText", &TcxDataGroupSummaryItems::GetBeginText, &TcxDataGroupSummaryItems::SetBeginText)
        .Stored(&TcxDataGroupSummaryItems::IsBeginTextStored);
    P.Prop("EndText", &TcxDataGroupSummaryItems::GetEndText, &TcxDataGroupSummaryItems::SetEndText)
        .Stored(&TcxDataGroupSummaryItems::IsEndTextStored);
    P.Prop("Separator", &TcxDataGroupSummaryItems::GetSeparator, &TcxDataGroupSummaryItems::SetSeparator)
        .Stored(&TcxDataGroupSummaryItems::IsSeparatorStored);
}

void TcxDataGroupSummaryItems::Assign(TPersistent* Source) {
    TcxDataSummaryItems::Assign(Source);
    if (auto* S = dynamic_cast<TcxDataGroupSummaryItems*>(Source)) {
        SetBeginText(S->FBeginText);
        SetEndText(S->FEndText);
        SetSeparator(S->FSeparator);
    }
}

void TcxDataGroupSummaryItems::TextChanged() {
    // With no items there is no text for the brackets or separator to appear in. Otherwise the
    // values still hold and a redraw is requested.
    if (GetCount() > 0) GetSummary()->Recalculate(true);
}

void TcxDataGroupSummaryItems::SetBeginText(const AnsiString& Value) {
    if (FBeginText == Value) return;
    FBeginText = Value;
    TextChanged();
}

void TcxDataGroupSummaryItems::SetEndText(const AnsiString& Value) {
    if (FEndText == Value) return;
    FEndText = Value;
    TextChanged();
}

void TcxDataGroupSummaryItems::SetSeparator(const AnsiString& Value) {
    if (FSeparator == Value) return;
    FSeparator = Value;
    TextChanged();
}

// Joins the texts of the group-positioned items. With the default brackets and separator,
// "SUM=5.00" and "COUNT=2" become "(SUM=5.00, COUNT=2)".
void TcxDataGroupSummaryItems::GetGroupSummaryText(const Variant& AValues, AnsiString& AText) {
    AText.clear();
    bool First = true;
    for (Integer I = 0; I < GetCount(); ++I) {
        TcxDataSummaryItem* Item = Items(I);
        // Skipped items still advance I, which keeps the remaining items aligned with their
        // entries in AValues.
        if (!Item || Item->GetPosition() != spGroup) continue;
        const Variant V = GetSummary()->IsValueIndex(AValues, I) ? AValues[I] : Variant(Null());
        AnsiString Text;
        Item->FormatValue(V, false, Text);
        // First counts items, not characters, so an item with an empty text still gets a separator
        // after it.
        if (!First) AText += FSeparator + " ";
        AText += Text;
        First = false;
    }
    // Keeps a lone pair of brackets from showing when no item contributed text.
    if (AText.empty()) return;
    AText = FBeginText + AText + FEndText;
}

// --- summary groups ------------------------------------------------------------

void TcxDataSummaryGroupItemLink::ItemLinkChanging(TcxCustomDataField* AField) {
    // Unbinding takes no field from other links.
    if (!AField) return;
    auto* Links = dynamic_cast<TcxDataSummaryGroupItemLinks*>(GetCollection());
    if (!Links) return;
    TcxDataSummaryGroups* Groups = Links->GetSummaryGroup()->GetSummary()->GetSummaryGroups();
    Groups->BeginUpdate();
    TcxCallOutGuard Guard([Groups] { Groups->EndUpdate(); });
    // Every group is searched, so that a field selects one group at most. This link is passed
    // over, since SetItemLink is about to give it the field.
    for (Integer G = 0; G < Groups->GetCount(); ++G) {
        if (!Groups->Items(G)) continue;
        TcxDataSummaryGroupItemLinks* L = Groups->Items(G)->GetLinks();
        for (Integer I = 0; I < L->GetCount(); ++I)
            if (L->Items(I) && L->Items(I) != this && L->Items(I)->GetField() == AField)
                L->Items(I)->UnbindField();
    }
}

TcxDataSummaryGroupItemLinks::TcxDataSummaryGroupItemLinks(TcxDataSummaryGroup* AGroup,
                                                           TCollectionItemClass AItemClass)
    : TCollection(AItemClass), FGroup(AGroup) {}

TPersistent* TcxDataSummaryGroupItemLinks::GetOwner() {
    return FGroup;
}

void TcxDataSummaryGroupItemLinks::Update(TCollectionItem* Item) {
    if (Item && !dynamic_cast<TcxDataSummaryGroupItemLink*>(Item)) return;
    // A link decides which group a column uses, so even a single changed link asks for more than a
    // redraw. The summary is null while the group is in no groups collection.
    if (TcxDataSummary* S = FGroup->GetSummary()) S->Recalculate(false);
}

Integer TcxDataSummaryGroupItemLinks::IndexOfItemLink(TObject* AItemLink) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if (Items(I) && Items(I)->GetItemLink() == AItemLink) return I;
    return -1;
}

// The inherited constructor has already stored the collection, so GetSummary works here and the
// controller can choose the item classes; without a controller the basic classes serve.
TcxDataSummaryGroup::TcxDataSummaryGroup(TCollection* Collection) : TCollectionItem(Collection) {
    TcxDataSummary* S = GetSummary();
    TcxCustomDataController* C = S ? S->GetDataController() : nullptr;
    FLinks = new TcxDataSummaryGroupItemLinks(this, C ? C->GetSummaryGroupItemLinkClass()
                                                      : TcxDataSummaryGroupItemLink::ClassRef());
    FSummaryItems =
        new TcxDataGroupSummaryItems(S, C ? C->GetSummaryItemClass() : TcxDataSummaryItem::ClassRef(), this);
}

void TcxDataSummaryGroup::Published(TPublisher& P) {
    P.Prop("Links", &TcxDataSummaryGroup::GetLinks, &TcxDataSummaryGroup::SetLinks);
    P.Prop("SummaryItems", &TcxDataSummaryGroup::GetSummaryItems, &TcxDataSummaryGroup::SetSummaryItems);
}

TcxDataSummaryGroup::~TcxDataSummaryGroup() {
    FreeAndNil(FSummaryItems);
    FreeAndNil(FLinks);
}

TcxDataSummary* TcxDataSummaryGroup::GetSummary() const {
    auto* Groups = dynamic_cast<TcxDataSummaryGroups*>(GetCollection());
    return Groups ? Groups->GetSummary() : nullptr;
}

void TcxDataSummaryGroup::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxDataSummaryGroup*>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Contents are copied into this group's own collections; the two groups never share a pointer
    // to them.
    FLinks->Assign(S->FLinks);
    FSummaryItems->Assign(S->FSummaryItems);
}

TcxDataSummaryGroups::TcxDataSummaryGroups(TcxDataSummary* ASummary)
    : TCollection(TcxDataSummaryGroup::ClassRef()), FSummary(ASummary) {}

TPersistent* TcxDataSummaryGroups::GetOwner() {
    return FSummary;
}

void TcxDataSummaryGroups::Update(TCollectionItem* Item) {
    if (Item && !dynamic_cast<TcxDataSummaryGroup*>(Item)) return;
    FSummary->Recalculate(false);
}

TcxDataSummaryGroup* TcxDataSummaryGroups::FindByField(TcxCustomDataField* AField) const {
    // Unbound links hold a null field, so a null search would otherwise match one of them.
    if (!AField) return nullptr;
    for (Integer G = 0; G < GetCount(); ++G) {
        if (!Items(G)) continue;
        TcxDataSummaryGroupItemLinks* L = Items(G)->GetLinks();
        for (Integer I = 0; I < L->GetCount(); ++I)
            if (L->Items(I) && L->Items(I)->GetField() == AField) return Items(G);
    }
    return nullptr;
}
