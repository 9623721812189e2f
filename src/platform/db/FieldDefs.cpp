/*
 * Describes the columns and indexes of a data set and turns a column description into a live field
 * object. Definitions sit in owned collections, and a change to a field definition travels through
 * Changed to the list's Update(Item), which tells the data set unless it is loading. The
 * parameterless Update works the other way: it asks the data set to fill the list and then sets
 * FUpdated so the work is not repeated. CreateField picks a class by data type, configures the new
 * object and attaches it to the data set last. A field definition can own a nested list, which
 * takes its data set from the parent.
 */
#include "platform/db/FieldDefs.h"

#include "platform/db/BlobField.h"
#include "platform/db/DBTypeInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"

// --- field classes by type ------------------------------------------------------

TClass GetDefaultFieldClass(TFieldType DataType) {
    // Several types share a class, for instance ftString and ftFixedChar, so the class alone does
    // not tell the type; CreateField therefore also passes the type on with SetFieldType. A type
    // that is not listed gives null, which CreateField turns into an error.
    switch (DataType) {
    case ftString:
    case ftFixedChar:
        return TStringField::ClassRef();
    case ftWideString:
        return TWideStringField::ClassRef();
    case ftGuid:
        return TGuidField::ClassRef();
    case ftSmallint:
        return TSmallintField::ClassRef();
    case ftInteger:
        return TIntegerField::ClassRef();
    case ftWord:
        return TWordField::ClassRef();
    case ftAutoInc:
        return TAutoIncField::ClassRef();
    case ftLargeint:
        return TLargeintField::ClassRef();
    case ftBoolean:
        return TBooleanField::ClassRef();
    case ftFloat:
        return TFloatField::ClassRef();
    case ftCurrency:
        return TCurrencyField::ClassRef();
    case ftBCD:
        return TBCDField::ClassRef();
    case ftFMTBcd:
        return TFMTBCDField::ClassRef();
    case ftDate:
        return TDateField::ClassRef();
    case ftTime:
        return TTimeField::ClassRef();
    case ftDateTime:
        return TDateTimeField::ClassRef();
    case ftTimeStamp:
        return TSQLTimeStampField::ClassRef();
    case ftBytes:
        return TBytesField::ClassRef();
    case ftVarBytes:
        return TVarBytesField::ClassRef();
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
        return TMemoField::ClassRef();
    case ftGraphic:
        return TGraphicField::ClassRef();
    case ftBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return TBlobField::ClassRef();
    default:
        return nullptr;
    }
}

// --- TFieldDef ---------------------------------------------------------------------

TFieldDef::TFieldDef(TCollection* Collection) : TCollectionItem(Collection) {}

TFieldDef::~TFieldDef() {
    // The child list is owned here and may never have been created; deleting null does nothing.
    delete FChildDefs;
}

void TFieldDef::SetName(const AnsiString& Value) {
    // The setters of this class return early on an unchanged value, so the data set is not told of
    // a change that did not happen.
    if (FName == Value) return;
    FName = Value;
    Changed(false);
}

void TFieldDef::SetDataType(TFieldType Value) {
    if (FDataType == Value) return;
    FDataType = Value;
    Changed(false);
}

void TFieldDef::SetSize(Integer Value) {
    if (FSize == Value) return;
    FSize = Value;
    Changed(false);
}

void TFieldDef::SetPrecision(Integer Value) {
    if (FPrecision == Value) return;
    FPrecision = Value;
    Changed(false);
}

void TFieldDef::SetAttributes(TFieldAttributes Value) {
    if (FAttributes == Value) return;
    FAttributes = Value;
    Changed(false);
}

void TFieldDef::SetRequired(bool Value) {
    // Works on a copy and hands it to SetAttributes, so the comparison and the change notice are
    // done in one place. Other attributes, such as faReadonly, are kept.
    TFieldAttributes A = FAttributes;
    if (Value)
        A.Include(faRequired);
    else
        A.Exclude(faRequired);
    SetAttributes(A);
}

void TFieldDef::SetInternalCalcField(bool Value) {
    if (FInternalCalcField == Value) return;
    FInternalCalcField = Value;
    Changed(false);
}

TFieldDefs* TFieldDef::GetChildDefs() {
    // Passing this as owner lets the TFieldDefs constructor find the parent definition and take
    // over its data set.
    if (!FChildDefs) FChildDefs = new TFieldDefs(this);
    return FChildDefs;
}

// Asks without creating the list, which GetChildDefs would do.
bool TFieldDef::HasChildDefs() const {
    return FChildDefs && FChildDefs->GetCount() > 0;
}

TFieldDefs* TFieldDef::GetParentDefs() const {
    // The cast is unchecked: a field definition must live in a TFieldDefs or in no collection.
    return static_cast<TFieldDefs*>(GetCollection());
}

TClass TFieldDef::GetFieldClass() const {
    return GetDefaultFieldClass(FDataType);
}

// Builds the field in a fixed order: type, size, name and flags, precision, kind, and the data set
// at the end. An empty FieldName falls back to the definition's own name.
TField* TFieldDef::CreateField(TComponent* Owner, const AnsiString& FieldName) {
    auto FieldClass = static_cast<TFieldClass>(GetFieldClass());
    if (!FieldClass) DatabaseErrorFmt(SUnknownFieldType, {FName});
    auto* Result = static_cast<TField*>(FieldClass->Create(Owner));
    if (!Result) DatabaseErrorFmt(SUnknownFieldType, {FName});
    // From here on an exception in a setter frees the half-built field; on a normal return the
    // guard does nothing and the caller gets the field.
    ScopeFailGuard Freed([Result] { Result->Free(); });
    Result->SetFieldType(FDataType);
    // Size is passed on just for types where the definition may choose it. A GUID field, for
    // example, refuses a size other than 38, so handing it a definition's default size of 0 would
    // raise.
    if (FDataType == ftString || FDataType == ftFixedChar || FDataType == ftWideString ||
        FDataType == ftBytes || FDataType == ftVarBytes || FDataType == ftBCD || FDataType == ftFMTBcd ||
        IsBlobType(FDataType))
        Result->SetSize(FSize);
    Result->SetFieldName(FieldName.empty() ? FName : FieldName);
    Result->SetRequired(FAttributes.Contains(faRequired));
    Result->SetReadOnly(FAttributes.Contains(faReadonly));
    // The precision setters of the BCD fields call CheckInactive, so these lines come before the
    // field is attached to a data set.
    if (auto* Bcd = dynamic_cast<TBCDField*>(Result)) Bcd->SetPrecision(FPrecision);
    if (auto* Fmt = dynamic_cast<TFMTBCDField*>(Result)) Fmt->SetPrecision(FPrecision);
    // TFloatField clamps its precision to 2..15, so an unset precision of 0 would turn into 2
    // digits. Skipping values outside the range leaves the field's own default in place.
    if (auto* Flt = dynamic_cast<TFloatField*>(Result); Flt && FPrecision >= 2 && FPrecision <= 15)
        Flt->SetPrecision(FPrecision);
    if (FInternalCalcField) Result->SetFieldKind(fkInternalCalc);
    TFieldDefs* Defs = GetParentDefs();
    // Attached last, so the data set receives a field whose type, size and name are already set. A
    // definition outside a list gives an unattached field.
    if (Defs && Defs->GetDataSet()) Result->SetDataSet(Defs->GetDataSet());
    return Result;
}

void TFieldDef::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TFieldDef*>(Source);
    // A source of another class is left to the base class to handle or refuse.
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Writes the members directly instead of through the setters, so the list sees one change at
    // the end and not one for each property.
    FName = S->FName;
    FDataType = S->FDataType;
    FSize = S->FSize;
    FPrecision = S->FPrecision;
    FAttributes = S->FAttributes;
    FInternalCalcField = S->FInternalCalcField;
    // Child definitions are copied deeply into this definition's own list. When the source has
    // none, an existing list is emptied but no new one is created.
    if (S->HasChildDefs())
        GetChildDefs()->Assign(S->FChildDefs);
    else if (FChildDefs)
        FChildDefs->Clear();
    Changed(false);
}

// --- TFieldDefs -----------------------------------------------------------------------

TFieldDefs::TFieldDefs(TPersistent* AOwner) : TOwnedCollection(AOwner, TFieldDef::ClassRef()) {
    // The owner decides the role of the list: a data set makes it a top-level list, a field
    // definition makes it a child list. A child list reads the data set once, here, and keeps null
    // if the parent belongs to no list.
    if (auto* DS = dynamic_cast<TDataSet*>(AOwner))
        FDataSet = DS;
    else if (auto* Parent = dynamic_cast<TFieldDef*>(AOwner)) {
        FParentDef = Parent;
        if (TFieldDefs* ParentDefs = Parent->GetParentDefs()) FDataSet = ParentDefs->GetDataSet();
    }
}

void TFieldDefs::Add(const AnsiString& Name, TFieldType DataType, Integer Size, bool Required) {
    // Checked before anything is added, so a missing name leaves the list as it was.
    if (Name.empty()) DatabaseError(SFieldNameMissing, FDataSet);
    BeginUpdate();
    // The guard pairs BeginUpdate with EndUpdate even when a setter raises, and the four setters
    // below count as one batch of changes.
    ScopeGuard Updated([this] { EndUpdate(); });
    TFieldDef* Def = AddFieldDef();
    Def->SetName(Name);
    Def->SetDataType(DataType);
    Def->SetSize(Size);
    Def->SetRequired(Required);
}

TFieldDef* TFieldDefs::AddFieldDef() {
    // The cast holds because the constructor gave the collection TFieldDef as its item class.
    return static_cast<TFieldDef*>(TCollection::Add());
}

Integer TFieldDefs::IndexOf(const AnsiString& Name) const {
    // A linear scan; if two definitions share a name, the one with the lower index wins.
    for (Integer I = 0; I < GetCount(); ++I)
        if (AnsiSameText(GetFieldDef(I)->GetName(), Name)) return I;
    return -1;
}

TFieldDef* TFieldDefs::FindDef(const AnsiString& Name) const {
    const Integer I = IndexOf(Name);
    return I < 0 ? nullptr : GetFieldDef(I);
}

TFieldDef* TFieldDefs::Find(const AnsiString& Name) const {
    TFieldDef* Def = FindDef(Name);
    if (!Def) DatabaseErrorFmt(SFieldDefNotFound, {Name}, FDataSet);
    return Def;
}

void TFieldDefs::Update() {
    if (FUpdated || !FDataSet) return;
    // FUpdated is set only after InitFieldDefs returns, so a failed read leaves the list out of
    // date and the next call tries again. Use SetUpdated(false) to force a new read.
    FDataSet->InitFieldDefs();
    FUpdated = true;
}

void TFieldDefs::Update(TCollectionItem* Item) {
    (void)Item;
    // Reports the whole list whichever item changed. Nothing is reported while the data set is
    // loading or when there is none.
    if (FDataSet && !FDataSet->IsLoading()) FDataSet->DefChanged(this);
}

// --- TIndexDef ----------------------------------------------------------------------

void TIndexDef::SetName(const AnsiString& Value) {
    if (FName == Value) return;
    // Names must be unique without regard to case, but an empty name may occur more than once.
    // Comparing Other with this allows a change of case: renaming "ByName" to "BYNAME" finds this
    // same index and passes.
    if (auto* Defs = dynamic_cast<TIndexDefs*>(GetCollection()); Defs && !Value.empty()) {
        TIndexDef* Other = Defs->FindDef(Value);
        if (Other && Other != this) DatabaseErrorFmt(SDuplicateIndexName, {Value}, Defs->GetDataSet());
    }
    FName = Value;
    Changed(false);
}

void TIndexDef::SetFields(const AnsiString& Value) {
    FFields = Value;
    Changed(false);
}

void TIndexDef::SetDescFields(const AnsiString& Value) {
    FDescFields = Value;
    Changed(false);
}

void TIndexDef::SetCaseInsFields(const AnsiString& Value) {
    FCaseInsFields = Value;
    Changed(false);
}

void TIndexDef::SetOptions(TIndexOptions Value) {
    FOptions = Value;
    Changed(false);
}

void TIndexDef::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TIndexDef*>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Copies the members directly, so SetName's duplicate check plays no part and one change
    // notice is sent at the end.
    FName = S->FName;
    FFields = S->FFields;
    FDescFields = S->FDescFields;
    FCaseInsFields = S->FCaseInsFields;
    FOptions = S->FOptions;
    FSource = S->FSource;
    FGroupingLevel = S->FGroupingLevel;
    Changed(false);
}

// --- TIndexDefs ------------------------------------------------------------------------

TIndexDefs::TIndexDefs(TDataSet* ADataSet)
    : TOwnedCollection(ADataSet, TIndexDef::ClassRef()), FDataSet(ADataSet) {}

void TIndexDefs::Add(const AnsiString& Name, const AnsiString& Fields, TIndexOptions Options) {
    // Looked up before BeginUpdate, so a duplicate raises with the list untouched. An empty name
    // is looked up like any other, so a second unnamed index is refused here.
    if (FindDef(Name)) DatabaseErrorFmt(SDuplicateIndexName, {Name}, FDataSet);
    BeginUpdate();
    ScopeGuard Updated([this] { EndUpdate(); });
    TIndexDef* Def = AddIndexDef();
    Def->SetName(Name);
    Def->SetFields(Fields);
    Def->SetOptions(Options);
}

TIndexDef* TIndexDefs::AddIndexDef() {
    return static_cast<TIndexDef*>(TCollection::Add());
}

Integer TIndexDefs::IndexOf(const AnsiString& Name) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if (AnsiSameText(GetIndexDef(I)->GetName(), Name)) return I;
    return -1;
}

TIndexDef* TIndexDefs::FindDef(const AnsiString& Name) const {
    const Integer I = IndexOf(Name);
    return I < 0 ? nullptr : GetIndexDef(I);
}

TIndexDef* TIndexDefs::Find(const AnsiString& Name) const {
    TIndexDef* Def = FindDef(Name);
    if (!Def) DatabaseErrorFmt(SIndexNotFound, {Name}, FDataSet);
    return Def;
}

TIndexDef* TIndexDefs::GetIndexForFields(const AnsiString& Fields, bool CaseInsensitive) const {
    // Upper-casing both sides makes the comparison case-insensitive. Field order still counts:
    // "A;B" does not match an index on "B;A".
    const AnsiString Wanted = AnsiUpperCase(Fields);
    for (Integer I = 0; I < GetCount(); ++I) {
        TIndexDef* Def = GetIndexDef(I);
        // An expression index keeps its expression in the same member as a field list, so
        // comparing it with field names would mean nothing.
        if (Def->GetOptions().Contains(ixExpression)) continue;
        // The filter works one way: a caller who passes false may still receive a case-insensitive
        // index.
        if (CaseInsensitive && !Def->GetOptions().Contains(ixCaseInsensitive)) continue;
        const AnsiString Have = AnsiUpperCase(Def->GetFields());
        // The scan stops at the first fit, exact or longer. With indexes on "A;B" and then "A", a
        // request for "A" returns "A;B". The ';' test below keeps whole names apart: "NAME" fits
        // "NAME;CITY" but not "NAMECODE".
        if (Have == Wanted) return Def;
        // A longer key whose leading fields are the wanted ones serves too.
        if (Have.size() > Wanted.size() && Have.compare(0, Wanted.size(), Wanted) == 0 &&
            Have[Wanted.size()] == ';')
            return Def;
    }
    return nullptr;
}

TIndexDef* TIndexDefs::FindIndexForFields(const AnsiString& Fields) const {
    TIndexDef* Def = GetIndexForFields(Fields, false);
    if (!Def) DatabaseErrorFmt(SIndexNotFound, {Fields}, FDataSet);
    return Def;
}

void TIndexDefs::Update() {
    // Follows the same scheme as TFieldDefs::Update: the flag is set after the refresh, so an
    // exception leaves the list marked as out of date.
    if (FUpdated || !FDataSet) return;
    FDataSet->UpdateIndexDefs();
    FUpdated = true;
}

// Index changes are not passed on to the data set, unlike field definition changes.
void TIndexDefs::Update(TCollectionItem* Item) {
    (void)Item;
}

void TFieldDef::Published(TPublisher& P) {
    P.Prop("Name", &TFieldDef::GetName, &TFieldDef::SetName);
    // The defaults given here repeat the member initializers of the class; keep the two in step
    // when changing either.
    P.Prop("Attributes", &TFieldDef::GetAttributes, &TFieldDef::SetAttributes).Default(TFieldAttributes());
    P.Prop("DataType", &TFieldDef::GetDataType, &TFieldDef::SetDataType).Default(ftUnknown);
    P.Prop("Precision", &TFieldDef::GetPrecision, &TFieldDef::SetPrecision).Default(0);
    P.Prop("Size", &TFieldDef::GetSize, &TFieldDef::SetSize).Default(0);
}

void TIndexDef::Published(TPublisher& P) {
    P.Prop("Name", &TIndexDef::GetName, &TIndexDef::SetName);
    P.Prop("CaseInsFields", &TIndexDef::GetCaseInsFields, &TIndexDef::SetCaseInsFields);
    P.Prop("DescFields", &TIndexDef::GetDescFields, &TIndexDef::SetDescFields);
    P.Prop("Fields", &TIndexDef::GetFields, &TIndexDef::SetFields);
    P.Prop("Options", &TIndexDef::GetOptions, &TIndexDef::SetOptions).Default(TIndexOptions());
    P.Prop("Source", &TIndexDef::GetSource, &TIndexDef::SetSource);
}
