// Helpers for the memory-table tests: tables built from a few field
// definitions, and a data link that writes down everything it is told.
#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "storage/memtable/MemTable.h"

#include <memory>
#include <string>
#include <vector>

struct TFieldSpec {
    const char* Name;
    TFieldType DataType;
    Integer Size = 0;
};

// An open table with default fields made from Specs.
std::unique_ptr<TkbmMemTable> MakeTable(const std::vector<TFieldSpec>& Specs, bool Open = true);
// Appends one record with Values in field order (Null() leaves a field null).
void AddRecord(TDataSet* Table, const std::vector<Variant>& Values);
// The values of FieldName from the first record to the last, as text ("<null>" for null).
std::vector<std::string> Column(TDataSet* Table, const char* FieldName);

using Log = std::vector<std::string>;

class TLogLink : public TDataLink {
    K_CLASS(TLogLink, TDataLink)
public:
    TLogLink(Log* ALog, std::string AName) : FLog(ALog), FName(std::move(AName)) {}
    void DataEvent(TDataEvent Event, TDataEventInfo Info) override;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(Integer Distance) override;
    void EditingChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;
    void CheckBrowseMode() override;

private:
    void Note(const std::string& Text) { FLog->push_back(Text); }
    Log* FLog;
    std::string FName;
};
