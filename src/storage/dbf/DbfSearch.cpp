/*
 * Finds records by key, either through an index or by reading the table in record order, and ties
 * a detail table to its master. The master link parses the master's field expression when the link
 * or its layout changes, and evaluates it on the master's active record to build a key for the
 * detail's index. An index search positions the index, passes over hidden deleted records and then
 * compares the key again. The sequential search first resolves field names and wanted values into
 * a match, then tests records against it. Texts change code page on the way, since tables may
 * differ from ANSI and from each other.
 */
#include "storage/dbf/DbfSearch.h"

#include "platform/db/DataSet.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StrUtils.h"
#include "storage/dbf/DbfParser.h"

#include <cstring>

// --- index definitions ---

TDbfIndexDefs::TDbfIndexDefs(TPersistent* AOwner) : TOwnedCollection(AOwner, TDbfIndexDef::ClassRef()) {}

// Compares the name exactly as given, unlike GetIndexByField, which ignores case and surrounding
// spaces.
TDbfIndexDef* TDbfIndexDefs::GetIndexByName(const AnsiString& Name) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if (GetItem(I)->GetIndexFile() == Name) return GetItem(I);
    return nullptr;
}

// The first definition whose sort field matches wins: " name " finds "NAME". Blank input returns
// null at once, so it cannot pick a definition that has no sort field.
TDbfIndexDef* TDbfIndexDefs::GetIndexByField(const AnsiString& Fields) const {
    const AnsiString Key = UpperCase(Trim(Fields));
    if (Key.empty()) return nullptr;
    for (Integer I = 0; I < GetCount(); ++I)
        if (UpperCase(Trim(GetItem(I)->GetSortField())) == Key) return GetItem(I);
    return nullptr;
}

void TDbfIndexDefs::RemoveTemporary() {
    // Deleting a definition takes it out of the collection, so the loop runs from the end to keep
    // the remaining positions valid.
    for (Integer I = GetCount() - 1; I >= 0; --I) {
        TDbfIndexDef* Def = GetItem(I);
        // Only temporary definitions whose index name has no file extension go; a temporary one
        // with its own index file stays.
        if (Def->GetTemporary() && ExtractFileExt(Def->GetIndexFile()).empty()) delete Def;
    }
}

// --- master link ---

TDbfMasterLink::TDbfMasterLink(TDataSet* ADetail) : FDetail(ADetail) {}

TDbfMasterLink::~TDbfMasterLink() = default;

// An unchanged value returns early, which spares a new parse and a notification to the detail.
void TDbfMasterLink::SetFieldNames(const AnsiString& Value) {
    if (Value == FFieldNames) return;
    FFieldNames = Value;
    ActiveChanged();
}

// Rebuilds the parser for the master's current state and then tells the detail. FValid drops first
// and rises only after a successful parse, so MasterKey gives no key if the link is inactive, has
// no field names or the parse throws.
void TDbfMasterLink::ActiveChanged() {
    FValid = false;
    FParser.reset();
    if (GetActive() && !FFieldNames.empty()) {
        // The callback, when set, decides the file on each activation; without it the file already
        // held is used.
        TDbfFile* Master = OnGetMasterFile ? OnGetMasterFile(GetDataSet()) : FMasterFile;
        if (!Master) throw EInvalidCast("Invalid class typecast");
        FMasterFile = Master;
        FParser = std::make_unique<TDbfParser>(Master);
        FParser->ParseExpression(FFieldNames);
        FValid = true;
    }
    // A closed detail, or one being destroyed, is not notified. An active link without field names
    // still raises OnMasterChange, though it has no parser.
    if (FDetail && FDetail->GetActive() && !FDetail->GetComponentState().Contains(csDestroying)) {
        if (GetActive()) {
            if (OnMasterChange) OnMasterChange();
        } else if (OnMasterDisable)
            OnMasterDisable();
    }
}

void TDbfMasterLink::CheckBrowseMode() {
    if (FDetail && FDetail->GetActive()) FDetail->CheckBrowseMode();
}

// A new layout can replace the field definitions the parser's variables point to, so the parser is
// built anew.
void TDbfMasterLink::LayoutChanged() {
    ActiveChanged();
}

void TDbfMasterLink::RecordChanged(TField* Field) {
    (void)Field;
    // While the master is in the set-key state its buffer holds search values, not a record to
    // follow.
    if (GetDataSource() && GetDataSource()->GetState() == dsSetKey) return;
    // A closed detail takes up the master's record when it opens.
    if (FDetail && !FDetail->GetActive()) return;
    if (OnMasterChange) OnMasterChange();
}

// Builds the detail index's key from the master's active record. An empty vector means there is no
// key: the link is not valid, there is no buffer, or the value's kind does not suit the index.
std::vector<Byte> TDbfMasterLink::MasterKey(TIndexFile* DetailIndex, Integer DetailCodePage) {
    if (!FValid || !FParser || !DetailIndex || !GetDataSet()) return {};
    TRecordBuffer Buffer = GetDataSet()->GetActiveBuffer();
    if (!Buffer) return {};
    const Byte* Record = reinterpret_cast<const Byte*>(Buffer) + RecordOffset;
    const char* Value = FParser->EvaluateRecord(Record);
    if (!Value) return {};
    switch (FParser->GetResultKind()) {
    case vkString: {
        // The length cannot come from the text alone, because a plain field read in place runs
        // straight on into the next field. Only a width of -1 falls back to the terminating zero.
        Integer Len = FParser->GetIsExpression() ? FParser->GetResultLength() : FParser->GetResultWidth();
        if (Len < 0) Len = static_cast<Integer>(std::strlen(Value));
        AnsiString Text(Value, static_cast<std::size_t>(Len));
        // Text of another code page goes through ANSI into the detail's.
        const Integer MasterCP = FMasterFile ? FMasterFile->GetUseCodePage() : 0;
        // A code page of 0 on either side means no conversion, as do equal ones.
        if (MasterCP && DetailCodePage && MasterCP != DetailCodePage && !Text.empty()) {
            std::vector<char> Buf(Text.size() * 3 + 1);
            Integer N = ConvertCodePage(MasterCP, static_cast<Integer>(GetACP()), Text.data(), Buf.data(),
                                        static_cast<Integer>(Text.size()));
            N = ConvertCodePage(static_cast<Integer>(GetACP()), DetailCodePage, Buf.data(), Buf.data(), N);
            Text.assign(Buf.data(), static_cast<std::size_t>(std::max(N, 0)));
        }
        return DetailIndex->KeyFromText(Text);
    }
    case vkInteger:
    case vkLargeInt:
    case vkFloat:
    case vkDateTime:
        // Numbers and dates are not turned into text, so a character index gets no key from them.
        if (DetailIndex->GetKeyType() != 'C') return DetailIndex->PrepareKey(Value, FParser->GetResultKind());
        return {};
    default:
        return {};
    }
}

// --- searching ---

std::vector<Byte> DbfKeyFromVariant(TIndexFile* Index, const Variant& Value, Integer TableCodePage) {
    // An index that is not of character type takes its key as a number: the text " 12 " becomes
    // 12, and text that is no number becomes 0.
    if (Index->GetKeyType() != 'C') {
        double D = 0;
        if (VarIsNumeric(Value))
            D = static_cast<double>(Value);
        else if (VarIsStr(Value))
            D = StrToFloatDef(Trim(VarToStr(Value)), 0);
        return Index->KeyFromNumber(D);
    }
    AnsiString Text = VarToStr(Value);
    const Integer Ansi = static_cast<Integer>(GetACP());
    // The wanted text arrives in ANSI, while the table's keys are in its own code page; 0 means
    // the table names none.
    if (TableCodePage && TableCodePage != Ansi && !Text.empty()) {
        std::vector<char> Buf(Text.size() * 3 + 1);
        const Integer N =
            ConvertCodePage(Ansi, TableCodePage, Text.data(), Buf.data(), static_cast<Integer>(Text.size()));
        Text.assign(Buf.data(), static_cast<std::size_t>(std::max(N, 0)));
    }
    return Index->KeyFromText(Text);
}

// Returns the record number, or -1 when nothing matches. The search moves the index's position,
// and a failed search does not put it back. Record is filled only on success.
Integer DbfIndexLocate(TIndexFile* Index, TDbfFile* File, const Variant& KeyValue, bool Partial,
                       bool ShowDeleted, std::vector<Byte>* Record) {
    if (!Index || !File || Index->GetCurrentTag() < 0) return -1;
    // A one-dimensional array holding a single element, such as bounds 0 to 0, is treated as that
    // element; any other value passes unchanged.
    const Variant Value = VarIsArray(KeyValue) && VarArrayDimCount(KeyValue) == 1 &&
                                  VarArrayHighBound(KeyValue, 1) == VarArrayLowBound(KeyValue, 1)
                              ? VarArrayGet(KeyValue, {VarArrayLowBound(KeyValue, 1)})
                              : KeyValue;
    const std::vector<Byte> Key = DbfKeyFromVariant(Index, Value, File->GetUseCodePage());
    // A partial character key compares only the characters given.
    Integer PartLen = Index->GetKeyLen();
    // "Sm" against a key of 20 bytes compares 2 bytes; text longer than the key is cut to the
    // key's length.
    if (Partial && Index->GetKeyType() == 'C')
        PartLen = std::min<Integer>(static_cast<Integer>(VarToStr(Value).size()), Index->GetKeyLen());
    if (!Index->SearchKey(Key.data(), Partial ? 1 : 0)) return -1;
    std::vector<Byte> Buffer(static_cast<std::size_t>(File->GetRecordSize()));
    while (true) {
        const Integer RecNo = Index->CurrentRecord();
        // An index entry that leads to no existing record ends the search instead of being
        // skipped.
        if (RecNo <= 0 || !File->RecordExists(RecNo)) return -1;
        File->ReadRecord(RecNo, Buffer.data());
        // The first byte of a record is its deletion mark. With ShowDeleted off, the loop moves on
        // in key order until it meets a record without the mark.
        if (ShowDeleted || Buffer[0] != '*') break;
        if (!Index->Next()) return -1;
    }
    // The comparison has to follow the loop: stepping past deleted records may have reached a
    // different key, and a partial search may stop at a greater one.
    const Integer C =
        Partial ? Index->CompareCurrentKeyPartial(Key.data(), PartLen) : Index->CompareCurrentKey(Key.data());
    if (C != 0) return -1;
    if (Record) *Record = Buffer;
    return Index->CurrentRecord();
}

namespace {

std::vector<AnsiString> SplitFields(const AnsiString& KeyFields) {
    std::vector<AnsiString> Out;
    AnsiString Part;
    // The added semicolon closes the last name, so "A; B;;" gives "A" and "B" and blank parts
    // vanish.
    for (char C : KeyFields + ";") {
        if (C == ';') {
            if (!Trim(Part).empty()) Out.push_back(Trim(Part));
            Part.clear();
        } else
            Part += C;
    }
    return Out;
}

Variant FieldValue(TDbfFile* File, TDbfFieldDef* Field, const Byte* Record, bool& IsNull) {
    IsNull = false;
    switch (Field->GetFieldType()) {
    case ftString: {
        std::vector<char> Text(static_cast<std::size_t>(Field->GetSize()) + 1, '\0');
        // A null string still returns its text, because DbfRecordMatches consults the flag only
        // for fields that are not text.
        if (!File->DecodeField(Field, ftString, false, Text.data(), Record)) IsNull = true;
        AnsiString S(Text.data());
        const Integer CP = File->GetUseCodePage(), Ansi = static_cast<Integer>(GetACP());
        if (CP && CP != Ansi && !S.empty()) {
            std::vector<char> Buf(S.size() * 3 + 1);
            const Integer N = ConvertCodePage(CP, Ansi, S.data(), Buf.data(), static_cast<Integer>(S.size()));
            S.assign(Buf.data(), static_cast<std::size_t>(std::max(N, 0)));
        }
        return Variant(S);
    }
    case ftSmallint: {
        int16_t V = 0;
        IsNull = !File->DecodeField(Field, ftSmallint, false, &V, Record);
        return Variant(static_cast<Integer>(V));
    }
    case ftInteger:
    case ftAutoInc: {
        Integer V = 0;
        IsNull = !File->DecodeField(Field, Field->GetFieldType(), false, &V, Record);
        return Variant(V);
    }
    case ftLargeint: {
        Int64 V = 0;
        IsNull = !File->DecodeField(Field, ftLargeint, false, &V, Record);
        return Variant(V);
    }
    case ftBoolean: {
        int16_t V = 0;
        IsNull = !File->DecodeField(Field, ftBoolean, false, &V, Record);
        return Variant(V != 0);
    }
    case ftDate:
    case ftDateTime: {
        double V = 0;
        IsNull = !File->DecodeField(Field, ftDateTime, false, &V, Record);
        return Variant(V);
    }
    default: {
        double V = 0;
        IsNull = !File->DecodeField(Field, ftFloat, false, &V, Record);
        return Variant(V);
    }
    }
}

bool SameText(const AnsiString& A, const AnsiString& B, bool IgnoreCase) {
    return IgnoreCase ? AnsiCompareText(A, B) == 0 : A == B;
}

} // namespace

// Fills Fields and Values in parallel, one value for each field, and returns false if a name is
// unknown or the counts differ. Match may then be partly filled, so it must be used only after
// true.
bool DbfPrepareMatch(TDbfFile* File, const AnsiString& KeyFields, const Variant& KeyValues,
                     TDbfKeyMatch& Match) {
    Match = TDbfKeyMatch();
    for (const AnsiString& Name : SplitFields(KeyFields)) {
        TDbfFieldDef* Field = File->FindField(Name);
        if (!Field) return false;
        Match.Fields.push_back(Field);
    }
    if (Match.Fields.empty()) return false;
    if (VarIsArray(KeyValues)) {
        if (VarArrayDimCount(KeyValues) != 1) return false;
        const Integer Low = VarArrayLowBound(KeyValues, 1), High = VarArrayHighBound(KeyValues, 1);
        // The count comes from both bounds because the array need not start at 0: bounds 1 to 2
        // fit "A;B".
        if (High - Low + 1 != static_cast<Integer>(Match.Fields.size())) return false;
        for (Integer I = Low; I <= High; ++I)
            Match.Values.push_back(VarArrayGet(KeyValues, {I}));
    } else {
        // A value that is not an array can serve one field only.
        if (Match.Fields.size() != 1) return false;
        Match.Values.push_back(KeyValues);
    }
    return true;
}

// For kinds other than text, null matches only null or an empty variant, and other values are
// compared by VarSameValue. Text is compared as strings, exactly first and then by its beginning
// if partial keys are allowed.
bool DbfValueMatches(const Variant& Value, bool IsText, const Variant& Wanted, TLocateOptions Options) {
    if (!IsText) {
        if (VarIsNull(Value) || VarIsEmpty(Value)) return VarIsNull(Wanted) || VarIsEmpty(Wanted);
        if (VarIsNull(Wanted) || VarIsEmpty(Wanted)) return false;
        try {
            return VarSameValue(Value, Wanted);
        } catch (EVariantError&) {
            // A value that does not convert to the field's kind matches nothing.
            return false;
        } catch (EConvertError&) {
            return false;
        }
    }
    const bool IgnoreCase = Options.Contains(loCaseInsensitive);
    const AnsiString Text = VarToStr(Value), Want = VarToStr(Wanted);
    if (SameText(Text, Want, IgnoreCase)) return true;
    // Equal texts have already returned true, so a partial match needs a wanted text shorter than
    // the field's: "Smi" matches "Smith", but "Smithson" does not.
    if (!Options.Contains(loPartialKey) || Want.size() >= Text.size()) return false;
    if (Want.empty()) return true;
    return SameText(Text.substr(0, Want.size()), Want, IgnoreCase);
}

// The fields are joined by "and", and the first mismatch ends the test. Match must come from a
// successful DbfPrepareMatch, because Values is read with the index of Fields.
bool DbfRecordMatches(TDbfFile* File, const Byte* Record, const TDbfKeyMatch& Match, TLocateOptions Options) {
    for (std::size_t I = 0; I < Match.Fields.size(); ++I) {
        bool IsNull;
        const Variant Value = FieldValue(File, Match.Fields[I], Record, IsNull);
        const bool IsText = Match.Fields[I]->GetFieldType() == ftString;
        if (!DbfValueMatches(IsNull && !IsText ? Null() : Value, IsText, Match.Values[I], Options))
            return false;
    }
    return true;
}

// Returns the first match in record order, or -1. Names and values are resolved once before the
// scan, so an unusable request reads no record.
Integer DbfSequentialLocate(TDbfFile* File, const AnsiString& KeyFields, const Variant& KeyValues,
                            TLocateOptions Options, bool ShowDeleted,
                            const std::function<bool(const Byte*)>& Accept) {
    TDbfKeyMatch Match;
    if (!DbfPrepareMatch(File, KeyFields, KeyValues, Match)) return -1;
    std::vector<Byte> Buffer(static_cast<std::size_t>(File->GetRecordSize()));
    // Record numbers start at 1. The count is taken once, so records appended during the scan are
    // not visited.
    const Integer Count = File->GetRecordCount();
    for (Integer RecNo = 1; RecNo <= Count; ++RecNo) {
        if (!File->RecordExists(RecNo)) break;
        File->ReadRecord(RecNo, Buffer.data());
        // The cheap test of the deletion mark comes before the caller's Accept and the decoding of
        // fields; an unset Accept lets the record through.
        if (!ShowDeleted && Buffer[0] == '*') continue;
        if (Accept && !Accept(Buffer.data())) continue;
        if (DbfRecordMatches(File, Buffer.data(), Match, Options)) return RecNo;
    }
    return -1;
}
