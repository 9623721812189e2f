// The engine side of searching, index order and master links: the index
// definitions of a data set, the link to a master data set, and the search
// steps Locate and Lookup run through an index or record by record. The data
// set (TDbf) calls these; they know the table file and its index files only.
#pragma once

#include "platform/db/DataSource.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Variant.h"
#include "storage/dbf/DbfIdxFile.h"

#include <functional>
#include <memory>
#include <vector>

class TDbfParser;

class TDbfIndexDefs : public TOwnedCollection {
    K_CLASS(TDbfIndexDefs, TOwnedCollection)
public:
    explicit TDbfIndexDefs(TPersistent* AOwner = nullptr);
    TDbfIndexDef* AddIndexDef() { return static_cast<TDbfIndexDef*>(TCollection::Add()); }
    TDbfIndexDef* GetItem(Integer Index) const {
        return static_cast<TDbfIndexDef*>(TCollection::GetItem(Index));
    }
    // By IndexFile, exactly (case-sensitive).
    TDbfIndexDef* GetIndexByName(const AnsiString& Name) const;
    // By SortField, both sides trimmed and upper-cased; an empty key finds nothing.
    TDbfIndexDef* GetIndexByField(const AnsiString& Fields) const;
    // Drops the definitions read from a production index file (at close).
    void RemoveTemporary();
};

// Keeps a detail data set on the keys its master's current record gives.
// Requires: the master data set is a dBase data set whose record buffers hold
// the record bytes at RecordOffset (the data set's documented layout).
class TDbfMasterLink : public TDataLink {
    K_CLASS(TDbfMasterLink, TDataLink)
public:
    static constexpr Integer RecordOffset = 12;

    explicit TDbfMasterLink(TDataSet* ADetail);
    ~TDbfMasterLink() override;

    const AnsiString& GetFieldNames() const { return FFieldNames; }
    void SetFieldNames(const AnsiString& Value);
    bool GetValid() const { return FValid; }
    TDbfParser* GetParser() const { return FParser.get(); }
    // The master's table file (set by the data set when the link activates).
    void SetMasterFile(TDbfFile* Value) { FMasterFile = Value; }

    // The key of the detail's selected index for the master's active record;
    // empty when the link is not valid.
    std::vector<Byte> MasterKey(TIndexFile* DetailIndex, Integer DetailCodePage);

    std::function<void()> OnMasterChange;
    std::function<void()> OnMasterDisable;
    // Answers the master's table file when the master is a dBase data set
    // (the data set supplies it; null refuses the master).
    std::function<TDbfFile*(TDataSet* Master)> OnGetMasterFile;

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    TDataSet* GetDetailDataSet() override { return FDetail; }

private:
    TDataSet* FDetail;
    TDbfFile* FMasterFile = nullptr;
    std::unique_ptr<TDbfParser> FParser;
    AnsiString FFieldNames;
    bool FValid = false;
};

// A search key of the index's type from a value (a string translated to the
// table's code page first, when Translate).
std::vector<Byte> DbfKeyFromVariant(TIndexFile* Index, const Variant& Value, Integer TableCodePage);

// Index search: positions the index on the first record whose key equals
// KeyValue (or begins with it, for a partial character key), passing records
// that are deleted while ShowDeleted is off. Answers the record number, or -1.
Integer DbfIndexLocate(TIndexFile* Index, TDbfFile* File, const Variant& KeyValue, bool Partial,
                       bool ShowDeleted, std::vector<Byte>* Record = nullptr);

// Sequential search: the fields named by KeyFields (";"-separated) with their
// values; false when the values do not fit the list.
struct TDbfKeyMatch {
    std::vector<TDbfFieldDef*> Fields;
    std::vector<Variant> Values;
};
bool DbfPrepareMatch(TDbfFile* File, const AnsiString& KeyFields, const Variant& KeyValues,
                     TDbfKeyMatch& Match);
// One value against the wanted one, as Locate compares: text exactly or, with
// loCaseInsensitive, by the ANSI comparison; with loPartialKey a shorter
// wanted text matches the beginning (an empty one anything); other values
// when equal, a null only a null.
bool DbfValueMatches(const Variant& Value, bool IsText, const Variant& Wanted, TLocateOptions Options);
// True when every field of Record equals its value under Options.
bool DbfRecordMatches(TDbfFile* File, const Byte* Record, const TDbfKeyMatch& Match, TLocateOptions Options);
// The first record from the start, in physical order, that is shown and
// matches; -1 when none.
Integer DbfSequentialLocate(TDbfFile* File, const AnsiString& KeyFields, const Variant& KeyValues,
                            TLocateOptions Options, bool ShowDeleted,
                            const std::function<bool(const Byte*)>& Accept = nullptr);
