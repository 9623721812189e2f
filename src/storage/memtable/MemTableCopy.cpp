// Copying between a memory table and another data set: records (CopyRecords,
// LoadFromDataSet, SaveToDataSet, UpdateToDataSet), structure and field
// properties.
#include "platform/db/BlobField.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Assert.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Unicode.h"
#include "storage/memtable/MemTable.h"
#include "storage/memtable/MemTableInternal.h"

#include <algorithm>

namespace {

// One entry per destination field: the source field index, -1 (not copied)
// or -2 (lookup).
std::vector<Integer> BuildFieldMap(TDataSet* Source, TDataSet* Destination, bool AutoIncRule) {
    // The result is indexed by destination field number and holds source field numbers, so it
    // stays valid only while neither side adds, removes or moves fields. A name the source lacks
    // leaves -1.
    std::vector<Integer> Map;
    // Without AutoIncRule the destination counts as empty, so auto-increment fields are mapped
    // like others. With it, they are mapped only into an empty destination; one that already has
    // records numbers the new ones itself, which avoids clashes with values in use.
    const bool DestinationEmpty = !AutoIncRule || Destination->IsEmpty();
    for (Integer I = 0; I < Destination->GetFieldCount(); ++I) {
        TField* F = Destination->GetField(I);
        Integer Entry = -1;
        if (F->GetFieldKind() == fkLookup)
            Entry = -2;
        else if (F->GetFieldKind() == fkAggregate || !kbmIsSupportedType(F->GetDataType()))
            Entry = -1;
        else if (F->GetDataType() == ftAutoInc && !DestinationEmpty)
            Entry = -1;
        else if (TField* S = Source->FindField(F->GetFieldName()))
            Entry = S->GetIndex();
        Map.push_back(Entry);
    }
    return Map;
}

// Runs Body with Destination open and both sides' controls held, from the
// source's first record; puts the destination back as it was found, also
// when Body fails.
template <class F> void WritingTo(TDataSet* Source, TDataSet* Destination, F Body) {
    // Both states are read before anything changes, because Restore decides by them whether to
    // close the destination and release its controls.
    const bool DestActive = Destination->GetActive();
    const bool DestDisabled = Destination->ControlsDisabled();
    if (!DestDisabled) Destination->DisableControls();
    Source->DisableControls();
    // The order matters: First needs the destination still open, and its controls are released
    // only after the close, so that they do not follow the steps in between.
    const auto Restore = [&] {
        try {
            if (Destination->GetActive()) Destination->First();
        } catch (...) {
            // Only the position is lost; closing and the controls below still matter more.
        }
        Source->EnableControls();
        if (!DestActive) Destination->Close();
        if (!DestDisabled) Destination->EnableControls();
    };
    // Set before Open, so that a destination that fails to open still gets the controls of both
    // sides released.
    ScopeGuard OnFailure(Quietly(Restore));
    if (!DestActive) Destination->Open();
    Destination->CheckBrowseMode();
    Destination->UpdateCursorPos();
    Source->Open();
    Source->CheckBrowseMode();
    // Body reads from the current record up to Eof, so without this step records before the cursor
    // would be missed.
    Source->First();
    Body();
    // Dismissed before the plain call, so that Restore runs once on success and an error it raises
    // reaches the caller instead of triggering a second run.
    OnFailure.Dismiss();
    Restore();
}

} // namespace

// Serves both directions: this table is the source when saving and the destination when loading,
// and each event fires only for its own direction. Copying starts at the source's current record,
// so the caller must position it first. Without IgnoreErrors the first failure cancels the record
// in progress and leaves by exception; records posted earlier stay.
Integer TkbmCustomMemTable::CopyRecords(TDataSet* Source, TDataSet* Destination, Integer Limit,
                                        bool IgnoreErrors, bool WideAsUtf8) {
    if (!Source || !Destination || Source == Destination) return 0;
    Progress(0, mtpcCopy);
    const std::vector<Integer> Map = BuildFieldMap(Source, Destination, true);
    // The record count is asked for only when somebody listens to progress. With -1 or an empty
    // source there is no ratio to show, so progress goes to 50 once and then to 100 at the end.
    const Integer Total = OnProgress ? Source->GetRecordCount() : -1;
    if (Total <= 0) Progress(50, mtpcCopy);
    // Assumed complete until the limit stops the loop; running into Eof leaves it true.
    FLoadedCompletely = true;
    Integer Posted = 0, Visited = 0;
    while (!Source->Eof()) {
        if (Total > 0) {
            // Counted before OnSaveRecord can refuse the record, so progress follows the records
            // read, not those written. With a Total of 400, the 100th record reports 25 and the
            // 300th reports 75.
            ++Visited;
            if (Visited % 100 == 0)
                Progress(static_cast<Integer>(static_cast<double>(Visited) / Total * 100), mtpcCopy);
        }
        bool Accept = true;
        // Asked before Append, so a refused record never puts the destination into insert state.
        if (Source == this && OnSaveRecord) OnSaveRecord(this, Accept);
        if (!Accept) {
            Source->Next();
            continue;
        }
        Destination->Append();
        for (Integer I = 0; I < static_cast<Integer>(Map.size()); ++I) {
            // Covers both -1 and -2. The field events do not fire for such fields.
            if (Map[static_cast<std::size_t>(I)] < 0) continue;
            TField* D = Destination->GetField(I);
            TField* S = Source->GetField(Map[static_cast<std::size_t>(I)]);
            try {
                // The index handed over is the destination's, while the field is the source's; the
                // two numbers differ when the sides order their fields differently.
                if (Source == this && OnSaveField) OnSaveField(this, I, S);
                // The order of the tests matters. Large integers go as text even between two
                // fields of the same class, and the wide string rules must come before the general
                // test on equal classes, which would pass the value on without any UTF-8 step.
                if (S->IsNull())
                    D->Clear();
                else if (S->GetDataType() == ftLargeint)
                    D->SetAsString(S->GetAsString());
                else if (WideAsUtf8 &&
                         (S->GetDataType() == ftWideString || D->GetDataType() == ftWideString)) {
                    // At least one side is wide here, so equal types mean both are and no
                    // conversion is needed. Otherwise narrow text is decoded from UTF-8 or wide
                    // text encoded to it: a wide "é" becomes the two bytes C3 A9 in a string
                    // field.
                    if (S->GetDataType() == D->GetDataType())
                        D->SetAsVariant(S->GetAsVariant());
                    else if (S->GetDataType() == ftString || S->GetDataType() == ftFixedChar)
                        D->SetAsVariant(Variant(UTF8Decode(S->GetAsString())));
                    else if (D->GetDataType() == ftString || D->GetDataType() == ftFixedChar)
                        D->SetAsString(UTF8Encode(S->GetAsVariant().AsWideString()));
                    else
                        D->SetAsVariant(S->GetAsVariant());
                } else if (S->IsBlob() && (S->GetDataType() == ftOraBlob || S->GetDataType() == ftOraClob)) {
                    try {
                        D->SetAsString(S->GetAsString());
                    } catch (Exception& E) {
                        // Only an exact match of the class name turns into a null value. Any other
                        // error goes on to the outer handler, where IgnoreErrors decides.
                        if (E.ClassName() != "EDBEngineError") throw;
                        D->Clear();
                    }
                } else if (S->ClassType() == D->ClassType())
                    D->SetAsVariant(S->GetAsVariant());
                else
                    D->SetAsString(S->GetAsString());
                // Runs after the assignment, so the handler sees the copied value. It is inside
                // the try, so an error it raises is treated like a failed conversion.
                if (Destination == this && OnLoadField) OnLoadField(this, I, D);
            } catch (...) {
                // Ignoring errors means a value that does not convert stays empty.
                if (!IgnoreErrors) {
                    // The appended record is dropped before the error leaves, so that the
                    // destination is not left in insert state.
                    Destination->Cancel();
                    throw;
                }
            }
        }
        // Set again because the same variable carried the answer of OnSaveRecord.
        Accept = true;
        if (Destination == this && OnLoadRecord) OnLoadRecord(this, Accept);
        if (Accept) {
            try {
                Destination->Post();
            } catch (...) {
                // Ignoring errors means a record that does not post is left out.
                if (!IgnoreErrors) {
                    Destination->Cancel();
                    throw;
                }
                // A failed Post leaves the record pending; without Cancel the next Append would
                // run into it.
                Destination->Cancel();
            }
            ++Posted;
            // A Limit of zero or less means no limit.
            if (Limit > 0 && Posted >= Limit) {
                FLoadedCompletely = Source->Eof();
                // Only the source's end tells whether more would follow.
                if (!FLoadedCompletely) {
                    // Looks one record ahead. With a limit of 10 and 10 source records, Next
                    // reaches Eof and the load is complete; with 11 it lands on the eleventh, so
                    // the load is partial and Prior returns to the tenth.
                    Source->Next();
                    FLoadedCompletely = Source->Eof();
                    if (!FLoadedCompletely) Source->Prior();
                }
                break;
            }
        } else
            Destination->Cancel();
        Source->Next();
    }
    Progress(100, mtpcCopy);
    return Posted;
}

// Replaces this table's records with the source's, or adds to them with mtcfAppend. Filter, master
// link, indexes and controls are suspended during the copy. Three guards undo this on failure and
// run in reverse order of their declaration: first Finish, while the source is still open for its
// bookmark, then the index setting, then Restore, which may close the source.
void TkbmCustomMemTable::LoadFromDataSet(TDataSet* Source, TkbmMemTableCopyTableOptions Flags) {
    if (!Source || Source == this) return;
    // Checked before OnLoad and before any data is touched, since copying the structure closes the
    // table and rebuilds its fields.
    if ((Flags & mtcfAppend) && (Flags & (mtcfStructure | mtcfProperties)))
        throw EMemTableError("Cannot both append and copy structure.");
    if (OnLoad) OnLoad(this, mtstDataSet, nullptr);
    // A structure copy needs the table closed. Otherwise a plain load empties an open table, and
    // an append keeps what is there.
    if (Flags & mtcfStructure)
        Close();
    else if (!(Flags & mtcfAppend) && GetActive())
        EmptyTable();
    const bool SourceActive = Source->GetActive();
    const bool SourceDisabled = Source->ControlsDisabled();
    const bool WasFiltered = GetFiltered();
    TDataSource* WasMaster = GetMasterSource();
    const bool WasEnableIndexes = FEnableIndexes;
    // Unless indexes are to be kept up during the load, they are switched off here and brought up
    // to date once in Finish, instead of once per posted record.
    if (!(Flags & mtcfKeepIndexes)) FEnableIndexes = false;
    FLoadingData = true;
    if (!SourceDisabled) Source->DisableControls();
    DisableControls();
    // Everything is compared with the state saved above, so a filter or master link that was never
    // changed is not set again.
    const auto Restore = [&] {
        FLoadingData = false;
        EnableControls();
        if (!SourceActive) {
            try {
                Source->Close();
            } catch (...) {
                // A source that fails to close is the source's own fault; this table is loaded.
            }
        }
        if (!SourceDisabled) Source->EnableControls();
        if (WasFiltered != GetFiltered()) SetFiltered(WasFiltered);
        if (WasMaster != GetMasterSource()) SetMasterSource(WasMaster);
        if (GetActive()) {
            UpdateCursorPos();
            CursorPosChanged();
        }
    };
    ScopeGuard OnFailure(Quietly(Restore));
    // Covers the steps up to the point where FinishOnFailure exists; an error in Open, for
    // instance, must not leave the indexes switched off.
    ScopeFailGuard Indexes([&] { FEnableIndexes = WasEnableIndexes; });
    if (!SourceActive) Source->Open();
    TBookmark Mark;
    try {
        Mark = Source->GetBookmark();
    } catch (...) {
        // A source without bookmarks is read from where it stands and not put back.
        Mark.clear();
    }
    // With the filter and the master link off, the table shows all its records, so the emptiness
    // test for auto-increment fields in BuildFieldMap does not go by a narrowed view.
    if (GetFiltered()) SetFiltered(false);
    if (GetMasterSource()) SetMasterSource(nullptr);
    Source->CheckBrowseMode();
    try {
        Source->UpdateCursorPos();
    } catch (...) {
        // Only the source's own cursor is behind; reading goes by First below.
    }
    auto Finish = [&] {
        // Set back before the update below, so that the indexes are rebuilt under the caller's own
        // setting.
        FEnableIndexes = WasEnableIndexes;
        try {
            FCommon->MarkIndexesDirty();
            FCommon->UpdateIndexes();
        } catch (...) {
            // Indexes marked dirty are rebuilt by their next use.
        }
        if (!Mark.empty()) try {
                Source->GotoBookmark(Mark);
            } catch (...) {
                // The source's record may be gone; its position is a courtesy.
            }
        // Finish can run a second time from the guard when a later step such as First fails; the
        // empty mark then keeps it from moving the source again.
        Mark.clear();
    };
    ScopeFailGuard FinishOnFailure(Quietly(Finish));
    // Comes after the source was opened, so that its definitions and field objects can be read.
    if (Flags & mtcfStructure) CopyStructure(Source, Flags);
    if (!GetActive()) Open();
    // CopyStructure can only reach field objects that exist while the table is closed. Those made
    // by Open appear just now, so the properties are copied again.
    if ((Flags & mtcfProperties) && !(Flags & mtcfAppend)) CopyFieldProperties(Source, this);
    CheckBrowseMode();
    if (!Source->Bof()) Source->First();
    FLoadCount =
        CopyRecords(Source, this, FLoadLimit, (Flags & mtcfIgnoreErrors) != 0, (Flags & mtcfWideAsUtf8) != 0);
    // Called before First, so that the first record is found with the indexes already rebuilt.
    Finish();
    First();
    OnFailure.Dismiss();
    Restore();
}

void TkbmCustomMemTable::SaveToDataSet(TDataSet* Destination, TkbmMemTableCopyTableOptions Flags) {
    if (!Destination || Destination == this) return;
    if (OnSave) OnSave(this, mtstDataSet, nullptr);
    // The records are read through this table's own cursor. Unlike in LoadFromDataSet, the filter
    // and master link stay in force, so they decide what is saved.
    WritingTo(this, Destination, [&] {
        FSaveCount = CopyRecords(this, Destination, FSaveLimit, (Flags & mtcfIgnoreErrors) != 0,
                                 (Flags & mtcfWideAsUtf8) != 0);
    });
}

// Brings the destination in line with this table record by record, matched on KeyFieldNames. Bit 1
// of Flags updates records that are found, bit 2 appends those that are not: 1 never adds, 2 never
// alters existing records, 3 does both. Records that only the destination has are left alone, and
// an error ends the run.
void TkbmCustomMemTable::UpdateToDataSet(TDataSet* Destination, const AnsiString& KeyFieldNames, Byte Flags) {
    CheckBrowseMode();
    if (!Destination || Destination == this) return;
    if (OnSave) OnSave(this, mtstDataSet, nullptr);
    WritingTo(this, Destination, [&] {
        Progress(0, mtpcUpdate);
        std::vector<TField*> Keys;
        GetFieldList(Keys, KeyFieldNames);
        // Auto-increment fields are mapped even when the destination has records, so their values
        // are carried over like the others.
        const std::vector<Integer> Map = BuildFieldMap(this, Destination, false);
        const Integer Total = OnProgress ? GetRecordCount() : -1;
        Integer Visited = 0;
        while (!Eof()) {
            if (Total > 0 && ++Visited % 100 == 0)
                Progress(static_cast<Integer>(static_cast<double>(Visited) / Total * 100), mtpcUpdate);
            bool Accept = true;
            if (OnSaveRecord) OnSaveRecord(this, Accept);
            if (!Accept) {
                Next();
                continue;
            }
            Variant KeyValues;
            // Locate takes a plain value for a single key field but an array for several, in the
            // order of the field names.
            if (Keys.size() == 1)
                KeyValues = Keys[0]->GetAsVariant();
            else {
                std::vector<Variant> Values;
                for (TField* K : Keys)
                    Values.push_back(K->GetAsVariant());
                KeyValues = VarArrayOf(Values);
            }
            // The empty option set asks for a full, case-sensitive match. On success the
            // destination stands on the match, which is the record Edit then opens.
            const bool Found = Destination->Locate(KeyFieldNames, KeyValues, {});
            bool Write = false;
            if (Found && (Flags & 1)) {
                Destination->Edit();
                Write = true;
            } else if (!Found && (Flags & 2)) {
                Destination->Append();
                Write = true;
            }
            if (Write) {
                for (Integer I = 0; I < static_cast<Integer>(Map.size()); ++I) {
                    TField* D = Destination->GetField(I);
                    // The field this table holds at the destination's index; the
                    // feeding field when both list their fields alike.
                    if (OnSaveField && I < GetFieldCount()) OnSaveField(this, I, GetField(I));
                    // Values go over as text whatever the two field types are, without the type
                    // rules of CopyRecords.
                    if (Map[static_cast<std::size_t>(I)] >= 0) {
                        TField* S = GetField(Map[static_cast<std::size_t>(I)]);
                        if (S->IsNull())
                            D->Clear();
                        else
                            D->SetAsString(S->GetAsString());
                    }
                    if (Destination == this && OnLoadField) OnLoadField(this, I, D);
                }
                Accept = true;
                // A refusal cancels the edit or append, so an existing record keeps its old values
                // and a new one is not added.
                if (OnLoadRecord) OnLoadRecord(this, Accept);
                if (Accept)
                    Destination->Post();
                else
                    Destination->Cancel();
            }
            Next();
        }
        Progress(100, mtpcUpdate);
    });
}

void TkbmCustomMemTable::UpdateToDataSetDefault(TDataSet* Destination, const AnsiString& KeyFieldNames) {
    // 3 is both bits: update what is found and append the rest.
    UpdateToDataSet(Destination, KeyFieldNames, 3);
}

// Rebuilds the field definitions, and field objects where needed, from Source. Every table
// attached to the store is closed first, since they share its record layout.
void TkbmCustomMemTable::CopyStructure(TDataSet* Source, TkbmMemTableCopyTableOptions Flags) {
    FCommon->CloseTables(nullptr);
    if (!Source->GetActive()) Source->GetFieldDefs()->Update();
    TFieldDefs* From = Source->GetFieldDefs();
    // Tested before the old definitions are cleared, so a source that is too wide leaves them as
    // they were. 256 fields still pass, 257 do not.
    if (From->GetCount() > KBM_MAX_FIELDS)
        throw EMemTableError("Too many fielddefs. Please raise KBM_MAX_FIELDS value.");
    TFieldDefs* Defs = GetFieldDefs();
    Defs->BeginUpdate();
    {
        // Ends the update only when a step fails. On success the call after the block does it,
        // where an error can still reach the caller.
        ScopeFailGuard End(Quietly([&] { Defs->EndUpdate(); }));
        Defs->Clear();
        for (Integer I = 0; I < From->GetCount(); ++I)
            Defs->AddFieldDef()->Assign(From->GetFieldDef(I));
    }
    Defs->EndUpdate();
    // Runs backwards because deleting a definition takes it out of the list and moves the later
    // ones down; going forwards would skip the next one.
    for (Integer I = Defs->GetCount() - 1; I >= 0; --I) {
        TFieldDef* D = Defs->GetFieldDef(I);
        if (!kbmIsSupportedType(D->GetDataType()) ||
            ((Flags & mtcfDefinedFieldsOnly) && !Source->FindField(D->GetName()))) {
            delete D;
            continue;
        }
        if ((Flags & mtcfStringsAsWide) && (D->GetDataType() == ftString || D->GetDataType() == ftFixedChar))
            D->SetDataType(ftWideString);
    }
    // The old field objects belong to the previous definitions and would clash with the fields
    // created below.
    DestroyFields();
    std::vector<TField*> ToClone;
    for (Integer I = 0; I < Source->GetFieldCount(); ++I) {
        TField* F = Source->GetField(I);
        if ((F->GetFieldKind() == fkLookup && (Flags & mtcfLookupFields)) ||
            (F->GetFieldKind() == fkCalculated && (Flags & mtcfCalculatedFields)))
            ToClone.push_back(F);
    }
    // A cloned field makes this table's fields persistent, and the field
    // definitions are then rebuilt from the field objects when it opens: the
    // data fields must exist as objects too, or they would be lost.
    if (!Source->GetDefaultFields() || !ToClone.empty())
        for (Integer I = 0; I < Defs->GetCount(); ++I)
            Defs->GetFieldDef(I)->CreateField(this);
    for (TField* F : ToClone) {
        TField* Clone = CloneField(F, this);
        // The clones come after the data fields at first. With a source of A, Calc, B the table
        // holds A, B, Calc until index 1 moves Calc back between them. Clones are placed in rising
        // order, so later moves do not disturb earlier ones.
        if (Clone && (Flags & mtcfKeepFieldPositions)) Clone->SetIndex(F->GetIndex());
    }
    if (Flags & mtcfProperties) CopyFieldProperties(Source, this);
    // The last value is set one below the minimum, so numbering starts over for the new structure:
    // a minimum of 1 gives a last value of 0.
    FCommon->SetLastAutoIncValue(FCommon->GetAutoIncMin() - 1);
}

// Makes a field of the same class as Source and attaches it to this table, whoever AOwner is. The
// table must be closed. Answers nil for no source or a type the store cannot hold, so callers must
// test the result.
TField* TkbmCustomMemTable::CloneField(TField* Source, TComponent* AOwner) {
    KELDRO_ASSERT(!GetActive());
    if (!Source || !kbmIsSupportedType(Source->GetDataType())) return nullptr;
    auto FieldClass = static_cast<TFieldClass>(Source->ClassType());
    auto* Result = static_cast<TField*>(FieldClass->Create(AOwner));
    {
        // Until the field is fully set up, a setter that fails would otherwise leak it or leave it
        // half made with its owner.
        ScopeFailGuard Free(Quietly([&] { Result->Free(); }));
        Result->SetSize(Source->GetSize());
        Result->SetFieldKind(Source->GetFieldKind());
        Result->SetFieldName(Source->GetFieldName());
        Result->SetKeyFields(Source->GetKeyFields());
        Result->SetLookupDataSet(Source->GetLookupDataSet());
        Result->SetLookupResultField(Source->GetLookupResultField());
        Result->SetLookupKeyFields(Source->GetLookupKeyFields());
        // Precision is not part of the common field interface. The cast of Result is valid because
        // it was created from the class of Source.
        if (auto* S = dynamic_cast<TBCDField*>(Source))
            static_cast<TBCDField*>(Result)->SetPrecision(S->GetPrecision());
        if (auto* S = dynamic_cast<TFMTBCDField*>(Source))
            static_cast<TFMTBCDField*>(Result)->SetPrecision(S->GetPrecision());
        // Attached last, so that the table receives a field whose name, kind and lookup settings
        // are already in place.
        Result->SetDataSet(this);
    }
    return Result;
}

// Fields are paired by name, not by position; destination fields without a partner keep their
// properties.
void TkbmCustomMemTable::CopyFieldProperties(TDataSet* Source, TDataSet* Destination) {
    if (!Source || !Destination || Source == Destination) return;
    for (Integer I = 0; I < Destination->GetFieldCount(); ++I) {
        TField* D = Destination->GetField(I);
        TField* S = Source->FindField(D->GetFieldName());
        if (!S || S == D) continue;
        CopyOneFieldProperties(S, D, Destination == this);
    }
}

// The common properties are copied for every pair; those of a field class only when both fields
// belong to it. An integer field copied to a string field thus passes on its label and width but
// not its limits. Several of the blocks below can apply to one pair.
void TkbmCustomMemTable::CopyOneFieldProperties(TField* S, TField* D, bool Notify) {
    D->SetEditMask(S->GetEditMask());
    D->SetDisplayWidth(S->GetDisplayWidth());
    D->SetDisplayLabel(S->GetDisplayLabel());
    D->SetRequired(S->GetRequired());
    D->SetReadOnly(S->GetReadOnly());
    D->SetVisible(S->GetVisible());
    D->SetDefaultExpression(S->GetDefaultExpression());
    D->SetAlignment(S->GetAlignment());
    D->SetProviderFlags(S->GetProviderFlags());
    if (auto* SN = dynamic_cast<TNumericField*>(S))
        if (auto* DN = dynamic_cast<TNumericField*>(D)) {
            DN->SetDisplayFormat(SN->GetDisplayFormat());
            DN->SetEditFormat(SN->GetEditFormat());
        }
    if (auto* SI = dynamic_cast<TIntegerField*>(S))
        if (auto* DI = dynamic_cast<TIntegerField*>(D)) {
            DI->SetMaxValue(SI->GetMaxValue());
            DI->SetMinValue(SI->GetMinValue());
        }
    if (auto* SS = dynamic_cast<TStringField*>(S))
        if (auto* DS = dynamic_cast<TStringField*>(D)) DS->SetFixedChar(SS->GetFixedChar());
    if (auto* SF = dynamic_cast<TFloatField*>(S))
        if (auto* DF = dynamic_cast<TFloatField*>(D)) {
            DF->SetMaxValue(SF->GetMaxValue());
            DF->SetMinValue(SF->GetMinValue());
            DF->SetPrecision(SF->GetPrecision());
            DF->SetCurrency(SF->GetCurrency());
        }
    if (auto* SB = dynamic_cast<TBCDField*>(S))
        if (auto* DB = dynamic_cast<TBCDField*>(D)) {
            DB->SetMaxValue(SB->GetMaxValue());
            DB->SetMinValue(SB->GetMinValue());
            DB->SetCurrency(SB->GetCurrency());
        }
    if (auto* SD = dynamic_cast<TDateTimeField*>(S))
        if (auto* DD = dynamic_cast<TDateTimeField*>(D)) DD->SetDisplayFormat(SD->GetDisplayFormat());
    if (auto* SBo = dynamic_cast<TBooleanField*>(S))
        if (auto* DBo = dynamic_cast<TBooleanField*>(D)) DBo->SetDisplayValues(SBo->GetDisplayValues());
    if (auto* SB = dynamic_cast<TBlobField*>(S))
        if (auto* DB = dynamic_cast<TBlobField*>(D)) {
            // The type is taken over only when it is a real blob type; otherwise the destination
            // keeps its own.
            if (IsBlobType(SB->GetBlobType())) DB->SetBlobType(SB->GetBlobType());
            DB->SetModified(SB->GetModified());
        }
    // Fires last, so the handler can override what was just copied, and only for fields of this
    // table.
    if (OnSetupFieldProperties && Notify) OnSetupFieldProperties(this, D);
}
