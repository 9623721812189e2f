/*
 * Keeps the report's variables, field aliases and band source aliases, reads and writes them, and
 * turns names in expressions into values. IsVariable decides whether a name is known and caches
 * those that lead to a dataset field; GetValue looks in that cache first and otherwise evaluates
 * the variable's definition. A bare field reference therefore has a value only after IsVariable
 * has accepted it. In the variable list a leading blank marks a category, and the variables after
 * it belong to it, so order matters. The list methods show aliases in place of real names.
 */
#include "report/engine/frDataDictionary.h"

#include "report/engine/ReportStream.h"
#include "report/engine/ReportUtils.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frInterpretator.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frParser.h"
#include "report/engine/frVariables.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/FileReplace.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

// ReadOldestLayout indexes this table with numbers stored in streams, so the order must not
// change. Slot 1 is empty because that index takes its text from the record itself.
const char* const frSpecialNames[18] = {
    "PAGE#",   "",         "DATE",       "TIME",          "LINE#",      "LINETHROUGH#",
    "COLUMN#", "CURRENT#", "TOTALPAGES", "REPORTCOMMENT", "REPORTNAME", "REPORTAUTOR",
    "VMAJOR",  "VMINOR",   "VRELEASE",   "VBUILD",        "REPORTDATE", "REPORTLASTCHANGE"};

namespace {

// Both markers stand before the same three lists; the older one also asks LoadFromStream to drop
// certain entries without an alias.
constexpr SmallInt CurrentMarker = -2, OlderMarker = -1;
constexpr Byte DictionaryFileVersion = 25;
constexpr Integer UndefinedSymbol = 55439;

// The value is set by position, at the end just added, so the list keeps the order in which pairs
// arrive.
void Append(TfrVariables* List, const AnsiString& Name, const Variant& Value) {
    List->Insert(List->GetCount(), Name);
    List->SetValueByIndex(List->GetCount() - 1, Value);
}

void ReadPairs(TStream* Stream, TfrVariables* List) {
    // A zero or negative count reads no pairs.
    Integer Count = ReadStreamInteger(Stream);
    // Each pair takes at least six bytes: a count beyond what is left fails
    // on the first short read rather than looping on.
    for (Integer I = 0; I < Count; ++I) {
        AnsiString Name = ReadStreamString(Stream);
        AnsiString Value = ReadStreamString(Stream);
        Append(List, Name, Value);
    }
}

void WritePairs(TStream* Stream, TfrVariables* List) {
    WriteStreamInteger(Stream, List->GetCount());
    for (Integer I = 0; I < List->GetCount(); ++I) {
        WriteStreamString(Stream, List->GetName(I));
        // Values are stored as text, so a number comes back from ReadPairs as a string.
        WriteStreamString(Stream, VarToStr(List->GetValueByIndex(I)));
    }
}

// One length byte comes first, so the text has at most 255 characters; an empty one reads nothing
// further.
AnsiString ReadShortString(TStream* Stream) {
    Byte Length = ReadStreamByte(Stream);
    AnsiString Text(Length, '\0');
    if (Length) Stream->ReadBuffer(Text.data(), Length);
    return Text;
}

// The value of a name in List whose value equals Alias (any case).
AnsiString NameOfValue(const TfrVariables* List, const AnsiString& Alias) {
    for (Integer I = 0; I < List->GetCount(); ++I)
        if (AnsiSameText(VarToStr(List->GetValueByIndex(I)), Alias)) return List->GetName(I);
    // A name that is no alias comes back unchanged, so callers can pass real names too. When an
    // alias occurs twice, the first entry wins.
    return Alias;
}

} // namespace

TfrDataDictionary::TfrDataDictionary() {
    // The list owns its objects, so clearing or deleting it frees the cache items. It has to be
    // sorted because Find searches by halving.
    Cache = new TStringList(true);
    Cache->SetSorted(true);
    Variables = new TfrVariables;
    FieldAliases = new TfrVariables;
    BandSourceAliases = new TfrVariables;
    DisabledDataSetNames = new TStringList;
}

TfrDataDictionary::~TfrDataDictionary() {
    delete Cache;
    delete Variables;
    delete FieldAliases;
    delete BandSourceAliases;
    delete DisabledDataSetNames;
}

// Cache is not touched here; ClearCache empties it separately.
void TfrDataDictionary::Clear() {
    Variables->Clear();
    FieldAliases->Clear();
    BandSourceAliases->Clear();
}

void TfrDataDictionary::ClearCache() {
    Cache->Clear();
}

// IsVariable comes here after Find has missed, so a name it has already cached is not added again.
// The dataset is only referred to, not owned.
void TfrDataDictionary::AddCacheItem(const AnsiString& Name, TDataSet* DataSet, const AnsiString& DataField) {
    auto* Item = new TfrCacheItem;
    Item->DataSet = DataSet;
    Item->DataField = DataField;
    Cache->AddObject(Name, Item);
}

void TfrDataDictionary::ReadOldestLayout(TStream* Stream) {
    Integer Count = ReadStreamInteger(Stream);
    TfrVariables Defined;
    for (Integer I = 0; I < Count; ++I) {
        Byte Kind = ReadStreamByte(Stream);
        Integer Index = ReadStreamInteger(Stream);
        AnsiString A = ReadShortString(Stream);
        AnsiString B = ReadShortString(Stream);
        AnsiString C = ReadShortString(Stream);
        AnsiString Value;
        // Kind 1 is a field: A = Orders and B = Total give Orders."Total". Kind 2 is a special
        // name: index 0 gives PAGE#, index 1 gives B itself, and an index outside the table gives
        // an empty value.
        if (Kind == 1)
            Value = A + ".\"" + B + "\"";
        else if (Kind == 2)
            Value = Index == 1 ? B
                    : Index >= 0 && Index < Integer(std::size(frSpecialNames))
                        ? AnsiString(frSpecialNames[Index])
                        : AnsiString();
        Defined.SetVariable(C, Value);
    }
    TStringList Names;
    ReadVersionedStrings(Stream, &Names);
    for (Integer I = 0; I < Names.GetCount(); ++I) {
        const AnsiString& Line = Names.Get(I);
        // The second list sets the order. A line without a leading blank is a category here and
        // gets no value; the others are looked up in Defined by the whole line, blank included.
        if (!Line.empty() && Line[0] != ' ')
            Append(Variables, Line, AnsiString());
        else
            Append(Variables, Line,
                   Defined.IndexOf(Line) >= 0 ? Defined.GetVariable(Line) : Variant(AnsiString()));
    }
}

void TfrDataDictionary::LoadFromStream(TStream* Stream) {
    Clear();
    // The word is read as signed, so a stored 65534 compares equal to -2.
    SmallInt Marker = ReadStreamWord(Stream);
    if (Marker == CurrentMarker || Marker == OlderMarker) {
        ReadPairs(Stream, Variables);
        ReadPairs(Stream, FieldAliases);
        ReadPairs(Stream, BandSourceAliases);
    } else {
        // Without a marker the two bytes already belong to the record count, so they are given
        // back before it is read.
        Stream->Seek(-2, soCurrent);
        ReadOldestLayout(Stream);
    }
    if (Variables->GetCount() > 0) {
        AnsiString First = Variables->GetName(0);
        // The first name decides for the whole list. "Customer", " Name" becomes " Customer",
        // "Name"; a converted list starts with a blank and is not turned round again.
        if (!First.empty() && First[0] != ' ') {
            // Older convention: categories bare, variables behind a blank.
            for (Integer I = 0; I < Variables->GetCount(); ++I) {
                AnsiString N = Variables->GetName(I);
                if (N.empty()) continue;
                Variables->SetName(I, N[0] == ' ' ? N.substr(1) : " " + N);
            }
        }
    }
    if (Marker == OlderMarker) {
        // Runs backwards so that a deletion does not shift entries still to be visited. An entry
        // without an alias stays if it names a real field, since GetFieldList takes that as a
        // hidden field.
        for (Integer I = FieldAliases->GetCount() - 1; I >= 0; --I) {
            if (!VarToStr(FieldAliases->GetValueByIndex(I)).empty()) continue;
            TDataSet* D = nullptr;
            AnsiString F;
            try {
                ResolveDataSetField(FieldAliases->GetName(I), D, F);
            } catch (const Exception&) {
                // The failed call may have filled F in part; clearing it marks the entry for
                // deletion.
                F.clear();
            }
            if (F.empty()) FieldAliases->Delete(I);
        }
        for (Integer I = BandSourceAliases->GetCount() - 1; I >= 0; --I)
            if (VarToStr(BandSourceAliases->GetValueByIndex(I)).empty()) BandSourceAliases->Delete(I);
    }
}

void TfrDataDictionary::SaveToStream(TStream* Stream) {
    // The current marker is written whatever was loaded, so saving brings an older dictionary to
    // the present layout.
    WriteStreamWord(Stream, Word(CurrentMarker));
    WritePairs(Stream, Variables);
    WritePairs(Stream, FieldAliases);
    WritePairs(Stream, BandSourceAliases);
}

void TfrDataDictionary::LoadFromFile(const AnsiString& FileName) {
    // The file is read whole first (an open or read failure names it), then
    // into a dictionary of its own: the report's lists change only when the
    // file held a dictionary and nothing else.
    TMemoryStream Bytes;
    Bytes.LoadFromFile(FileName);
    TfrDataDictionary Read;
    try {
        if (Bytes.GetSize() == 0) throw EReadError("the file is empty");
        (void)ReadStreamByte(&Bytes);
        // The leading version byte has been read and dropped; the marker inside the stream tells
        // the layout.
        Read.LoadFromStream(&Bytes);
        const Int64 Left = Bytes.GetSize() - Bytes.GetPosition();
        if (Left > 0)
            throw EReadError(IntToStr(Integer(Left)) + " more bytes follow the dictionary's end at byte " +
                             IntToStr(Integer(Bytes.GetPosition())) + ": the file is not a dictionary file");
    } catch (const EReadError& E) {
        // Read errors are raised again with the file's name; the lists below are then never
        // reached.
        throw EReadError(frFileReadErrorText(FileName, E));
    }
    Variables->Assign(Read.Variables);
    FieldAliases->Assign(Read.FieldAliases);
    BandSourceAliases->Assign(Read.BandSourceAliases);
    // Cached names were resolved through the previous lists and could lead to the wrong fields.
    ClearCache();
}

void TfrDataDictionary::SaveToFile(const AnsiString& FileName) {
    // Written whole first, then beside the file and over it, as report
    // files are.
    TMemoryStream Stream;
    WriteStreamByte(&Stream, DictionaryFileVersion);
    SaveToStream(&Stream);
    SaveStreamReplacing(FileName, &Stream);
}

bool TfrDataDictionary::ResolveField(const AnsiString& Reference, TDataSet*& DataSet,
                                     AnsiString& Field) const {
    // The current band's dataset is the starting value, and Field starts empty so that leftovers
    // from the caller cannot pass as a result.
    DataSet = CurrentBandDataSet();
    Field.clear();
    try {
        ResolveDataSetField(Reference, DataSet, Field);
    } catch (const Exception&) {
        // A reference that names nothing is simply no dictionary name.
        return false;
    }
    return DataSet && !Field.empty();
}

// Tries the cache, then the variables, then field references. A name once cached keeps its dataset
// and field until ClearCache.
bool TfrDataDictionary::IsVariable(const AnsiString& Name) {
    Integer Index;
    if (Cache->Find(Name, Index)) return true;
    TDataSet* D = nullptr;
    AnsiString F;
    if (Variables->IndexOf(Name) >= 0) {
        AnsiString Value = VarToStr(Variables->GetVariable(Name));
        // A definition that is just a field reference is cached, so GetValue reads the field
        // directly and skips the parser. The name counts as a variable even if this fails.
        if (!Value.empty() && Value.find('.') != AnsiString::npos && ResolveField(Value, D, F))
            AddCacheItem(Name, D, F);
        return true;
    }
    AnsiString Reference = Name;
    if (Name.find('.') != AnsiString::npos) {
        AnsiString DataSetPart, FieldPart;
        SplitFieldReference(Name, DataSetPart, FieldPart);
        // With CustTable = Clients and CustTable.Phone = Phone No as aliases, Clients."Phone No"
        // first becomes CustTable for the dataset. The loop then finds Phone No and takes Phone,
        // giving CustTable."Phone".
        DataSetPart = RealNameOfAlias(DataSetPart);
        for (Integer I = 0; I < FieldAliases->GetCount(); ++I) {
            AnsiString Real = FieldAliases->GetName(I);
            if (StartsText(DataSetPart, Real) &&
                AnsiSameText(VarToStr(FieldAliases->GetValueByIndex(I)), FieldPart)) {
                size_t Dot = Real.rfind('.');
                if (Dot != AnsiString::npos) FieldPart = Real.substr(Dot + 1);
                break;
            }
        }
        Reference = DataSetPart + ".\"" + FieldPart + "\"";
    }
    if (!ResolveField(Reference, D, F)) return false;
    AddCacheItem(Name, D, F);
    return true;
}

Variant TfrDataDictionary::GetValue(const AnsiString& Name) {
    Variant Result;
    Integer Index;
    if (Cache->Find(Name, Index)) {
        auto* Item = static_cast<TfrCacheItem*>(Cache->GetObject(Index));
        if (Item->DataSet) {
            // A closed dataset is opened on first use. A field that is not found leaves the result
            // empty.
            if (!Item->DataSet->GetActive()) Item->DataSet->Open();
            if (TField* Field = Item->DataSet->FindField(Item->DataField)) GetFieldValue(Field, Result);
        }
        return Result;
    }
    if (Variables->IndexOf(Name) < 0) return Result;
    // For a name in the dictionary, a library value takes precedence over the stored definition.
    if (TfrVariables* Library = frLibraryValues(); Library && Library->IndexOf(Name) >= 0)
        return Library->GetVariable(Name);
    Result = Variables->GetVariable(Name);
    // Non-empty strings are treated as expressions; other values, and strings when there is no
    // parser, are returned as they are.
    if (VarIsStr(Result) && !VarToStr(Result).empty() && frParser()) {
        AnsiString Key = AnsiUpperCase(Name);
        // Nothing changes while one value is evaluated: a variable that
        // others name many times is evaluated once (V1 = V2 + V2, V2 = V3 +
        // V3 ... would cost twice as much with every level).
        if (auto It = FPassValues.find(Key); It != FPassValues.end()) return It->second;
        // A definition that comes back to its own name would never end.
        if (FEvaluating.count(Key))
            throw EParserError(LoadReportString(UndefinedSymbol) + " \"" + Name + "\"");
        // A long evaluation while a report is built lets the user stop it.
        if (DocMode == 1 && ++FEvaluations % StopPollInterval == 0 && ScriptStopPolled()) Abort();
        // The first evaluation on the stack starts the pass. With V1 = V2 + V2, V2 is worked out
        // once, answered from FPassValues the second time, and forgotten when V1 is done.
        const bool Outermost = FEvaluating.empty();
        FEvaluating.insert(Key);
        // The guard also runs when the expression fails; a name left in FEvaluating would be
        // reported as undefined next time.
        ScopeGuard Done([&] {
            FEvaluating.erase(Key);
            if (Outermost) FPassValues.clear();
        });
        Result = frParser()->CalcExpression(VarToStr(Result));
        // The outermost result is not kept, as the guard is about to clear the map.
        if (!Outermost) FPassValues[Key] = Result;
    }
    return Result;
}

bool TfrDataDictionary::IsDataSetEnabled(const AnsiString& DataSetName) const {
    for (Integer I = 0; I < DisabledDataSetNames->GetCount(); ++I) {
        const AnsiString& Entry = DisabledDataSetNames->Get(I);
        if (AnsiSameText(Entry, DataSetName)) return false;
        // An entry ending in * disables by prefix: Tmp* covers tmpOrders as well, since case is
        // ignored.
        if (!Entry.empty() && Entry.back() == '*' &&
            StartsText(Entry.substr(0, Entry.size() - 1), DataSetName))
            return false;
    }
    return true;
}

// Splits at the last dot outside quotes: Data.Orders."Unit.Price" gives Data.Orders and
// Unit.Price. Without such a dot both results stay untouched, so callers pass in empty strings.
void TfrDataDictionary::SplitFieldReference(const AnsiString& Reference, AnsiString& DataSetName,
                                            AnsiString& FieldName) {
    bool Quoted = false;
    for (size_t I = Reference.size(); I-- > 0;) {
        char C = Reference[I];
        if (C == '"')
            Quoted = !Quoted;
        else if (C == '.' && !Quoted) {
            DataSetName = Reference.substr(0, I);
            FieldName = Unquote(Reference.substr(I + 1));
            return;
        }
    }
}

AnsiString TfrDataDictionary::RealNameOfAlias(const AnsiString& Alias) const {
    return NameOfValue(FieldAliases, Alias);
}

AnsiString TfrDataDictionary::RealBandSourceName(const AnsiString& Alias) const {
    return NameOfValue(BandSourceAliases, Alias);
}

AnsiString TfrDataDictionary::ShortRealName(const AnsiString& Alias) const {
    AnsiString Real = RealNameOfAlias(Alias);
    // Keeps what follows the last dot, so Data.Orders becomes Orders.
    size_t Dot = Real.rfind('.');
    return Dot == AnsiString::npos ? Real : Real.substr(Dot + 1);
}

AnsiString TfrDataDictionary::DisplayName(const AnsiString& RealName) const {
    // The reverse of the alias lookups: field aliases are tried before band sources, and an empty
    // alias counts as none.
    for (TfrVariables* List : {FieldAliases, BandSourceAliases}) {
        Integer I = List->IndexOf(RealName);
        if (I >= 0) {
            AnsiString Alias = VarToStr(List->GetValueByIndex(I));
            if (!Alias.empty()) return Alias;
        }
    }
    return RealName;
}

void TfrDataDictionary::GetDataSetList(TStrings* List) {
    TStringList All;
    CollectComponentsOfClass(ReportOwner(), TDataSet::ClassRef(), &All, nullptr);
    TStringList Result;
    Result.SetSorted(true);
    for (Integer I = 0; I < All.GetCount(); ++I) {
        const AnsiString& Name = All.Get(I);
        if (!IsDataSetEnabled(Name)) continue;
        // Without field aliases each enabled dataset is listed. Once there is one, a dataset must
        // have an entry of its own to appear, under its alias or, if that is empty, its name.
        if (FieldAliases->GetCount() == 0) {
            Result.Add(Name);
            continue;
        }
        Integer J = FieldAliases->IndexOf(Name);
        if (J < 0) continue;
        AnsiString Alias = VarToStr(FieldAliases->GetValueByIndex(J));
        Result.Add(Alias.empty() ? Name : Alias);
    }
    List->Assign(&Result);
}

void TfrDataDictionary::GetFieldList(const AnsiString& DataSetName, TStrings* List) {
    List->Clear();
    AnsiString Path = DataSetName;
    TComponent* Owner = ReportOwner();
    TComponent* Found = nullptr;
    try {
        // The name is tried as a real path first, then as an alias. Path must end up real, because
        // the field aliases below are looked up as path, dot and field.
        Found = FindComponentByPath(Owner, Path);
        if (!Found) {
            Path = RealNameOfAlias(DataSetName);
            Found = FindComponentByPath(Owner, Path);
        }
    } catch (const Exception&) {
        Found = nullptr;
    }
    auto* DataSet = dynamic_cast<TDataSet*>(Found);
    if (!DataSet) return;
    std::vector<AnsiString> Fields;
    GetDataSetFieldNames(DataSet, Fields);
    List->SetCapacity(List->GetCount() + static_cast<Integer>(Fields.size()));
    for (AnsiString& Field : Fields) {
        Integer J = FieldAliases->IndexOf(Path + "." + Field);
        if (J >= 0) {
            AnsiString Alias = VarToStr(FieldAliases->GetValueByIndex(J));
            // A field with an empty alias is hidden; one with no entry at all appears under its
            // own name.
            if (Alias.empty()) continue;
            Field = Alias;
        }
        List->Add(Field);
    }
}

void TfrDataDictionary::GetBandDatasourceList(TStrings* List) {
    TStringList All;
    CollectComponentsOfClass(ReportOwner(), TfrDataset::ClassRef(), &All, nullptr);
    TStringList Result;
    Result.SetSorted(true);
    for (Integer I = 0; I < All.GetCount(); ++I) {
        const AnsiString& Name = All.Get(I);
        // The same rule as for datasets, but with the band source aliases and without asking for
        // disabled names.
        if (BandSourceAliases->GetCount() == 0) {
            Result.Add(Name);
            continue;
        }
        Integer J = BandSourceAliases->IndexOf(Name);
        if (J < 0) continue;
        AnsiString Alias = VarToStr(BandSourceAliases->GetValueByIndex(J));
        Result.Add(Alias.empty() ? Name : Alias);
    }
    List->Assign(&Result);
}

void TfrDataDictionary::GetCategoryList(TStrings* List) const {
    List->Clear();
    for (Integer I = 0; I < Variables->GetCount(); ++I) {
        AnsiString N = Variables->GetName(I);
        // The blank is a mark, not part of the name, so it is taken off for display.
        if (!N.empty() && N[0] == ' ') List->Add(N.substr(1));
    }
}

void TfrDataDictionary::GetVariablesList(const AnsiString& Category, TStrings* List) const {
    List->Clear();
    Integer I = Variables->IndexOf(" " + Category);
    if (I < 0) return;
    // Reads from behind the category up to the next one: in " Customer", "Name", "City", "
    // Totals", the category Customer gives Name and City. An empty name also ends it, and an
    // unknown category leaves the list empty.
    for (++I; I < Variables->GetCount(); ++I) {
        AnsiString N = Variables->GetName(I);
        if (N.empty() || N[0] == ' ') break;
        List->Add(N);
    }
}
