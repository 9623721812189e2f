// TfrDataDictionary: a report's variables (by category), the field aliases
// and band data-source aliases the designer offers, and the cache of names
// resolved to data-set fields while a report is prepared.
//
// Dictionary block (little-endian; "string" as in ReportStream.h):
//
//   field              width
//   marker             16 bits: -2 written; -1 an older revision, also read
//   variables          int32 count N, N pairs of name, value (strings)
//   field aliases      int32 count, the pairs
//   band data sources  int32 count, the pairs
//
// Any other marker: the oldest layout, read from the marker's position:
// int32 count M; M entries of kind (1 byte), index (int32) and three short
// strings A, B, C (a length byte and the bytes) defining variable C (kind 1:
// A + "." + quoted B; kind 2: a system variable); then a string list in the
// encoding of frVersion naming the variables in order.
//
// Dictionary file (".frd"): one byte (25 written, any read), then the block.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

#include <map>
#include <memory>
#include <set>

class TDataSet;
class TStream;
class TStrings;
class TStringList;

struct TfrCacheItem : TObject {
    TDataSet* DataSet = nullptr;
    AnsiString DataField;
};

class TfrDataDictionary : public TObject {
    K_CLASS(TfrDataDictionary, TObject)
public:
    TfrDataDictionary();
    ~TfrDataDictionary() override;

    void Clear();
    void ClearCache();
    void AddCacheItem(const AnsiString& Name, TDataSet* DataSet, const AnsiString& DataField);
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);
    // Reads the whole file into a dictionary of its own and takes it only
    // then: a file that does not read whole raises EReadError "Stream read
    // error in \"<file>\": <why>." and leaves this dictionary as it was.
    void LoadFromFile(const AnsiString& FileName);
    void SaveToFile(const AnsiString& FileName);

    bool IsVariable(const AnsiString& Name);
    // Raises EParserError "Undefined symbol" with the quoted name when a
    // variable's definition comes back to itself.
    Variant GetValue(const AnsiString& Name);
    bool IsDataSetEnabled(const AnsiString& DataSetName) const;
    // Leaves both outputs alone when Reference has no '.' outside quotes.
    static void SplitFieldReference(const AnsiString& Reference, AnsiString& DataSetName,
                                    AnsiString& FieldName);
    AnsiString RealNameOfAlias(const AnsiString& Alias) const;
    AnsiString RealBandSourceName(const AnsiString& Alias) const;
    AnsiString ShortRealName(const AnsiString& Alias) const;
    AnsiString DisplayName(const AnsiString& RealName) const;
    void GetDataSetList(TStrings* List);
    void GetFieldList(const AnsiString& DataSetName, TStrings* List);
    void GetBandDatasourceList(TStrings* List);
    void GetCategoryList(TStrings* List) const;
    void GetVariablesList(const AnsiString& Category, TStrings* List) const;

    TStringList* Cache = nullptr; // sorted, owns its TfrCacheItem objects
    TfrVariables* Variables = nullptr;
    TfrVariables* FieldAliases = nullptr;
    TfrVariables* BandSourceAliases = nullptr;
    TStringList* DisabledDataSetNames = nullptr;

private:
    void ReadOldestLayout(TStream* Stream);
    // The data set and field Reference resolves to against the active
    // band's data set; false when it names no field.
    bool ResolveField(const AnsiString& Reference, TDataSet*& DataSet, AnsiString& Field) const;
    std::set<AnsiString> FEvaluating; // upper-case names being evaluated
    // Values of the variables evaluated inside the outermost evaluation
    // running now, by upper-case name; emptied when it ends.
    std::map<AnsiString, Variant> FPassValues;
    // Variable evaluations so far; every StopPollInterval-th lets pending
    // messages act and ends with EAbort when the report was stopped.
    unsigned FEvaluations = 0;
    static constexpr unsigned StopPollInterval = 64;
};

// The special names a report resolves itself, in table order (the second
// entry is empty).
extern const char* const frSpecialNames[18];
