/*
 * Connects a lookup editor to a list held in a data set: it turns keys into display text, finds
 * records by typed text and lets a bound lookup field define the list. Changed is the centre: it
 * empties the text cache, passes on grid mode, applies the lookup field and then lets the base
 * announce the change. Outside grid mode the searches run over the controller's records; in grid
 * mode they use Locate on the data set, between LockDataController and UnlockDataController, and
 * found texts are cached by key.
 */
#include "ui/editors/cxDBLookupEdit.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxLookupList.h"
#include "ui/editors/cxDBEditDefaultValuesProvider.h"

namespace {

const char* const LookupDefinedText = "Property already defined by lookup field";
const char* const CircularLinkText = "Circular datalinks are not allowed";

// Counts separators plus one, so "A;B" is 2 and empty text is 0. Empty pieces count as well.
int CountNames(const AnsiString& Names) {
    if (Names.empty()) return 0;
    int N = 1;
    for (char C : Names)
        if (C == ';') ++N;
    return N;
}

} // namespace

// --- lookup data

void TcxCustomDBLookupEditLookupData::SetCurrentKeyFromRecord(int ARecordIndex) {
    auto* P = dynamic_cast<TcxCustomDBLookupEditProperties*>(GetLookupProperties());
    TcxDBDataController* DC = P ? P->GetDBDataController() : nullptr;
    // Index -1 stands for no record; that, or a missing controller, makes the current key Null.
    if (ARecordIndex != -1 && DC)
        SetCurrentKey(DC->GetRecordKeyValue(ARecordIndex));
    else
        SetCurrentKey(Null());
}

// Moves the list to the record of the current key. The guard unlocks on every way out, including
// errors of other kinds than the two swallowed here.
void TcxCustomDBLookupEditLookupData::SyncFocusedRecord() {
    auto* P = dynamic_cast<TcxCustomDBLookupEditProperties*>(GetLookupProperties());
    TcxDBDataController* DC = P ? P->GetDBDataController() : nullptr;
    if (!DC) return;
    P->LockDataController();
    ScopeGuard Unlock([P] { P->UnlockDataController(); });
    try {
        DC->LocateByKey(GetCurrentKey());
    } catch (const EVariantError&) {
        // A key of the wrong shape finds nothing.
    } catch (const EDatabaseError&) {
        // Nor does a data set that cannot locate.
    }
}

// --- properties

TcxCustomDBLookupEditProperties::TcxCustomDBLookupEditProperties(TPersistent* AOwner)
    : TcxCustomLookupEditProperties(AOwner) {}

TcxCustomDBLookupEditProperties::~TcxCustomDBLookupEditProperties() {
    // The null case returns before it asks for a controller, which by now is gone with the derived
    // part of the object.
    ApplyLookupField(nullptr);
    FLookupCache.reset();
}

void TcxCustomDBLookupEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomDBLookupEditProperties*>(Source);
    if (!S) {
        TcxCustomLookupEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomLookupEditProperties::Assign(Source);
    // With a lookup field the key fields come from that field, and setting them here would raise
    // an error.
    if (!IsDefinedByLookup()) SetKeyFieldNames(S->GetKeyFieldNames());
}

const TComponentMeta* TcxCustomDBLookupEditProperties::GetContainerClass() {
    return TcxCustomDBLookupEdit::ClassRef();
}

TcxCustomTextEditLookupDataClass TcxCustomDBLookupEditProperties::GetLookupDataClass() {
    return TcxCustomDBLookupEditLookupData::ClassRef();
}

// A bound lookup field settles the answer by focus alone: 2 with focus, 1 without.
int TcxCustomDBLookupEditProperties::GetEditValueSource(bool Focused) {
    if (GetLookupField()) return Focused ? 2 : 1;
    return TcxCustomLookupEditProperties::GetEditValueSource(Focused);
}

// The order matters. Cached texts may stem from the old source or list field, so they go first.
// The controller learns the mode before the lookup field gives it data, the result column is added
// once that field is applied, and the base comes last, when the list is complete.
void TcxCustomDBLookupEditProperties::Changed() {
    if (FLookupCache) FLookupCache->Clear();
    if (TcxDBDataController* DC = GetDBDataController())
        DC->GetDataModeController()->SetGridMode(GetGridMode());
    ApplyLookupFieldDefinition();
    AddLookupResultColumn();
    TcxCustomLookupEditProperties::Changed();
}

TAlignment TcxCustomDBLookupEditProperties::GetDefaultHorzAlignment() {
    if (TField* F = GetListField()) return F->GetAlignment();
    return TcxCustomLookupEditProperties::GetDefaultHorzAlignment();
}

int TcxCustomDBLookupEditProperties::GetDefaultMaxLength() {
    if (TField* F = GetListField()) return F->GetSize();
    return TcxCustomLookupEditProperties::GetDefaultMaxLength();
}

// True only if there is exactly one key field and it is the very field the list shows. A composite
// key such as "A;B" is refused before any field is looked up.
bool TcxCustomDBLookupEditProperties::IsListFieldKey() {
    const AnsiString Keys = GetKeyFieldNames();
    if (Keys.empty() || CountNames(Keys) != 1) return false;
    TcxDBDataController* DC = GetDBDataController();
    TDataSet* DS = DC ? DC->GetDataSet() : nullptr;
    if (!DS) return false;
    TField* F = DS->FindField(Keys);
    return F && F == GetListField();
}

// Grid mode overrides the IncrementalFiltering setting, which itself keeps its value.
bool TcxCustomDBLookupEditProperties::IsIncrementalFiltering() {
    return !GetGridMode() && TcxCustomLookupEditProperties::IsIncrementalFiltering();
}

int TcxCustomDBLookupEditProperties::KeyFieldCount() {
    return CountNames(GetKeyFieldNames());
}

// A null key takes the shape of a real one: with two key fields it is an array of two Nulls, with
// one or none a plain Null.
void TcxCustomDBLookupEditProperties::GetNullKey(Variant& AKey) {
    const int N = KeyFieldCount();
    if (N <= 1) {
        AKey = Null();
        return;
    }
    std::vector<Variant> Nulls(static_cast<std::size_t>(N), Null());
    AKey = VarArrayOf(Nulls);
}

// For an applied lookup field the index is found by the result field's name, so a column inserted
// in front does not upset it. The result is -1 if no column has that name.
int TcxCustomDBLookupEditProperties::GetListFieldIndex() {
    if (FAppliedLookupField && !GetLookupResultFieldName().empty())
        return FindListColumnIndex(GetLookupResultFieldName());
    return TcxCustomLookupEditProperties::GetListFieldIndex();
}

// FApplying lets ApplyLookupField use the same setters that refuse other callers while a lookup
// field is in charge.
void TcxCustomDBLookupEditProperties::CheckDefinedByLookup() {
    if (IsDefinedByLookup() && !FApplying) DatabaseError(LookupDefinedText);
}

void TcxCustomDBLookupEditProperties::SetListFieldIndex(int Value) {
    CheckDefinedByLookup();
    TcxCustomLookupEditProperties::SetListFieldIndex(Value);
}

AnsiString TcxCustomDBLookupEditProperties::GetKeyFieldNames() {
    TcxDBDataController* DC = GetDBDataController();
    return DC ? DC->GetKeyFieldNames() : AnsiString();
}

void TcxCustomDBLookupEditProperties::SetKeyFieldNames(const AnsiString& Value) {
    CheckDefinedByLookup();
    if (TcxDBDataController* DC = GetDBDataController()) DC->SetKeyFieldNames(Value);
}

AnsiString TcxCustomDBLookupEditProperties::GetListFieldNames() {
    AnsiString S;
    for (int I = 0; I < GetListColumnCount(); ++I) {
        AnsiString Name;
        GetListColumnFieldName(I, Name);
        if (I) S += ";";
        S += Name;
    }
    return S;
}

// Allowed even with a lookup field, because its result column is put back after the columns are
// replaced. The index is checked after that, against the final count.
void TcxCustomDBLookupEditProperties::SetListFieldNames(const AnsiString& Value) {
    const AnsiString Old = GetListFieldNames();
    {
        BeginListColumnsUpdate();
        ScopeGuard End([this] { EndListColumnsUpdate(); });
        SetListColumnFieldNames(Value);
        AddLookupResultColumn();
        CheckListFieldIndex();
    }
    // Only once the list has loaded the new columns: editors redisplay from it.
    if (Old != Value) Changed();
}

// The cache is made when grid mode goes on and dropped when it goes off; GetKeyDisplayText relies
// on it being there in grid mode. Changed then hands the new mode to the controller.
void TcxCustomDBLookupEditProperties::SetGridMode(bool Value) {
    if (Value == GetGridMode()) return;
    if (Value)
        FLookupCache = std::make_unique<TcxLookupList>();
    else
        FLookupCache.reset();
    Changed();
}

// The properties keep no field of their own; it is held by the default values provider. With a
// provider that is not data-aware there is no bound field.
TField* TcxCustomDBLookupEditProperties::GetBoundField() {
    auto* P = dynamic_cast<TcxCustomDBEditDefaultValuesProvider*>(GetDefaultValuesProvider());
    return P ? P->GetField() : nullptr;
}

TField* TcxCustomDBLookupEditProperties::GetLookupField() {
    TField* F = GetBoundField();
    return F && F->GetLookup() ? F : nullptr;
}

// The field behind the active list column. Alignment, maximum length and typed characters follow
// it, not the bound field.
TField* TcxCustomDBLookupEditProperties::GetListField() {
    const int I = GetActiveListFieldIndex();
    return I == -1 ? nullptr : GetListColumnField(I);
}

AnsiString TcxCustomDBLookupEditProperties::GetLookupResultFieldName() {
    TField* F = GetLookupField();
    return F ? F->GetLookupResultField() : AnsiString();
}

void TcxCustomDBLookupEditProperties::LockDataController() {
    TcxCustomLookupEditProperties::LockDataController();
    TcxDBDataController* DC = GetDBDataController();
    // Counts the locks taken in grid mode. Locks may nest, and each needs its own unlock.
    if (GetGridMode()) ++FLocateCount;
    if (FLocateCount > 0 && DC) DC->BeginLocate();
}

void TcxCustomDBLookupEditProperties::UnlockDataController() {
    // Tests the count and not the current mode, so a lock taken in grid mode still gets its
    // EndLocate if the mode was switched off in between. The base is locked first and released
    // last.
    if (FLocateCount > 0) {
        if (TcxDBDataController* DC = GetDBDataController()) DC->EndLocate();
        --FLocateCount;
    }
    TcxCustomLookupEditProperties::UnlockDataController();
}

// In grid mode the data set does the search, ignoring case; with APartial "lon" finds "London".
// The answer is the focused record's index after the move, read while still locked, or -1 for no
// match, a closed data set, a bad column index or a database error.
int TcxCustomDBLookupEditProperties::FindRecordByText(int AItemIndex, const AnsiString& AText,
                                                      bool APartial) {
    if (!GetGridMode()) return TcxCustomLookupEditProperties::FindRecordByText(AItemIndex, AText, APartial);
    TcxDBDataController* DC = GetDBDataController();
    if (!DC) return -1;
    int Result = -1;
    LockDataController();
    ScopeGuard Unlock([this] { UnlockDataController(); });
    try {
        TDataSet* DS = DC->GetDataSet();
        if (DS && DS->GetActive() && AItemIndex != -1 && AItemIndex < DC->GetItemCount()) {
            TLocateOptions O;
            O.Include(loCaseInsensitive);
            if (APartial) O.Include(loPartialKey);
            if (DS->Locate(DC->GetItemFieldName(AItemIndex), Variant(AText), O))
                Result = DC->GetFocusedRecordIndex();
        }
    } catch (const EVariantError&) {
        // Not found.
    } catch (const EDatabaseError&) {
        // Not found.
    }
    return Result;
}

// Leaves AText empty if the key is unknown. Outside grid mode the controller's own records are
// searched; in grid mode the cache is asked first, and only a miss goes to the data set.
void TcxCustomDBLookupEditProperties::GetKeyDisplayText(const Variant& AKey, AnsiString& AText) {
    AText.clear();
    const int I = GetActiveListFieldIndex();
    TcxDBDataController* DC = GetDBDataController();
    if (I == -1 || !DC) return;
    if (!GetGridMode()) {
        int R = -1;
        try {
            R = DC->FindRecordIndexByKey(AKey);
        } catch (const EVariantError&) {
            R = -1;
        }
        if (R != -1) AText = DC->GetDisplayText(R, I);
        return;
    }
    // After a miss this index is the place handed to Insert below. The cache must not change
    // between the two calls, or the entry would land in the wrong place.
    Integer Index = 0;
    if (FLookupCache->Find(AKey, Index)) {
        AText = FLookupCache->GetItem(Index).DisplayText;
        return;
    }
    {
        LockDataController();
        ScopeGuard Unlock([this] { UnlockDataController(); });
        TDataSet* DS = DC->GetDataSet();
        TField* F = GetListField();
        try {
            if (DS && DS->GetActive() && F && DS->Locate(GetKeyFieldNames(), AKey, TLocateOptions()))
                AText = F->GetAsString();
        } catch (const EVariantError&) {
            AText.clear();
        } catch (const EDatabaseError&) {
            AText.clear();
        }
    }
    // Misses are kept too, so a missing key is asked of the data set once.
    FLookupCache->Insert(Index, AKey, AText);
}

void TcxCustomDBLookupEditProperties::ApplyLookupFieldDefinition() {
    ApplyLookupField(GetLookupField());
    TcxDBDataController* DC = GetDBDataController();
    // Checked after the lookup field is applied, since that step may just have given the
    // controller its source.
    if (GetBoundField() && DC && DC->GetDataSource()) CheckCircularLink(DC->GetDataSet());
}

// Walks from the bound field's data set up through its masters and raises if the list's data set
// is among them. With Orders as a detail of Customers, a field of Orders can use neither as its
// list: moving the list would move the record being edited.
void TcxCustomDBLookupEditProperties::CheckCircularLink(TDataSet* AListDataSet) {
    TField* Bound = GetBoundField();
    if (!Bound || !AListDataSet) return;
    for (TDataSet* DS = Bound->GetDataSet(); DS;) {
        if (DS == AListDataSet) DatabaseError(CircularLinkText);
        TDataSource* M = DS->GetDataSetMasterSource();
        DS = M ? M->GetDataSet() : nullptr;
    }
}

void TcxCustomDBLookupEditProperties::ApplyLookupField(TField* AField) {
    if (AField == FAppliedLookupField) return;
    // Noted before the setters run: SetListFieldNames may call Changed, which comes back here and
    // must find nothing left to do.
    FAppliedLookupField = AField;
    if (!AField) {
        FLookupDataSource.reset();
        return;
    }
    if (!FLookupDataSource) FLookupDataSource = std::make_unique<TDataSource>();
    FLookupDataSource->SetDataSet(AField->GetLookupDataSet());
    TcxDBDataController* DC = GetDBDataController();
    if (!DC) return;
    FApplying = true;
    ScopeGuard Clear([this] { FApplying = false; });
    // The source goes in first, so that the columns and key fields set next have a data set to
    // refer to.
    DC->SetDataSource(FLookupDataSource.get());
    // Columns that already include the result field are kept; otherwise they are replaced by that
    // field alone.
    if (FindListColumnIndex(AField->GetLookupResultField()) == -1)
        SetListFieldNames(AField->GetLookupResultField());
    SetKeyFieldNames(AField->GetLookupKeyFields());
    SetListFieldIndex(0);
}

void TcxCustomDBLookupEditProperties::AddLookupResultColumn() {
    const AnsiString Name = GetLookupResultFieldName();
    if (!Name.empty()) AddListColumn(Name);
}

// --- the editor

TcxCustomDBLookupEdit::TcxCustomDBLookupEdit(TComponent* AOwner)
    : TcxCustomDBLookupEdit(AOwner, TcxCustomDBLookupEditProperties::ClassRef()) {}

// Lets derived editors bring their own properties class, as the lookup combo box does.
TcxCustomDBLookupEdit::TcxCustomDBLookupEdit(TComponent* AOwner,
                                             const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomLookupEdit(AOwner, APropertiesClass) {}

bool TcxCustomDBLookupEdit::IsValidChar(char Key) {
    // Typed text is matched against the list, so the list field judges the character. Without one,
    // any character is accepted.
    TField* F = GetDBLookupProperties()->GetListField();
    return F ? F->IsValidChar(Key) : true;
}
