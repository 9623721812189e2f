// Stream formats and delta handlers of the memory table.
//
// TkbmCustomStreamFormat is the framework: its write and read steps around
// the table (filters off, lock, progress, compression events, field choice);
// its definition and record steps are empty. TkbmBinaryStreamFormat is the
// concrete format of this system:
//
//   offset  size  content (integers little-endian)
//   0       4     signature "KMT1"
//   4       2     field count F (at most 256)
//   6       ...   F field entries: name length (1 byte), name, field type (1 byte),
//                 value size (u32: the native buffer size; 0 for blobs)
//   ...     ...   records: a marker byte 1, then per field entry a flag byte
//                 (0 null, 1 value) and for a value its length (u32) and bytes
//                 (the field's native buffer; blob fields their content)
//   ...     1     marker byte 0: end
//
// A reader fills the table's fields of the same name and type; other stored
// fields are skipped. Nothing is trusted: every length is checked against what
// the stream holds, and a short or inconsistent stream raises EMemTableError
// "Invalid stream data" (records read before it stay).
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "storage/memtable/MemTableCommon.h"

#include <vector>

class TkbmCustomMemTable;
class TStrings;
class TField;

using TkbmStreamFlag = Byte; // bit 1 write, bit 2 read
constexpr TkbmStreamFlag sfSaveData = 1;
constexpr TkbmStreamFlag sfLoadData = 2;

using TkbmOnFormatCompress =
    TMethodPtr<void(TDataSet* Dataset, TStream* UnCompressedStream, TStream* CompressedStream)>;
using TkbmOnFormatDeCompress =
    TMethodPtr<void(TDataSet* Dataset, TStream* CompressedStream, TStream* DeCompressedStream)>;

class TkbmCustomStreamFormat : public TComponent {
    K_CLASS(TkbmCustomStreamFormat, TComponent)
public:
    explicit TkbmCustomStreamFormat(TComponent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;

    // Options (write bit 1, read bit 2).
    TkbmStreamFlag sfData = 3, sfCalculated = 0, sfLookup = 0, sfNonVisible = 3, sfBlobs = 3, sfDef = 3,
                   sfIndexDef = 3, sfFiltered = 1, sfIgnoreRange = 1, sfIgnoreMasterDetail = 1, sfDeltas = 0,
                   sfDontFilterDeltas = 0, sfAppend = 0, sfFieldKind = 1, sfFromStart = 1;

    TkbmOnFormatCompress OnStreamCompress;
    TkbmOnFormatDeCompress OnStreamDecompress;
    TNotifyEvent OnWriteStart, OnWriteEnd, OnReadStart, OnReadEnd;

    virtual AnsiString FormatVersion() { return "1.00"; }
    virtual void ChooseWriteFields(TkbmCustomMemTable* Table);
    virtual void PrepareWrite(TkbmCustomMemTable* Table);
    virtual void WriteDefinitions(TkbmCustomMemTable* Table) { (void)Table; }
    virtual void WriteRecords(TkbmCustomMemTable* Table) { (void)Table; }
    virtual void WriteTable(TkbmCustomMemTable* Table);
    virtual void FinishWrite(TkbmCustomMemTable* Table);
    virtual void ListReadNames(TkbmCustomMemTable* Table, std::vector<AnsiString>& List, Integer Situation);
    virtual void ChooseReadFields(TkbmCustomMemTable* Table, Integer Situation);
    virtual void MatchReadName(TkbmCustomMemTable* Table, const AnsiString& Name, Integer Situation,
                               Integer& FieldIndex, Integer Column, Integer Count);
    virtual void PrepareRead(TkbmCustomMemTable* Table);
    virtual void ReadDefinitions(TkbmCustomMemTable* Table) { (void)Table; }
    virtual void ReadRecords(TkbmCustomMemTable* Table) { (void)Table; }
    virtual void ReadTable(TkbmCustomMemTable* Table);
    virtual void FinishRead(TkbmCustomMemTable* Table);

    // Used by the table around a write or read.
    void SetStreams(TStream* Caller) {
        FOrigStream = Caller;
        FWorkStream = nullptr;
    }
    void ForgetStreams();

protected:
    TStream* FOrigStream = nullptr;
    TStream* FWorkStream = nullptr;
    bool FOwnsWorkStream = false;
    TBookmark FBookmark;
    bool FWasFiltered = false, FWasRangeActive = false, FWasMasterLinkEnabled = false,
         FWasEnableIndexes = false, FWasPersistent = false;
    std::vector<Integer> FWriteIndexes;
    std::vector<Integer> FReadIndexes;
};

class TkbmBinaryStreamFormat : public TkbmCustomStreamFormat {
    K_CLASS(TkbmBinaryStreamFormat, TkbmCustomStreamFormat)
public:
    explicit TkbmBinaryStreamFormat(TComponent* AOwner = nullptr) : TkbmCustomStreamFormat(AOwner) {}
    void WriteDefinitions(TkbmCustomMemTable* Table) override;
    void WriteRecords(TkbmCustomMemTable* Table) override;
    void ListReadNames(TkbmCustomMemTable* Table, std::vector<AnsiString>& List, Integer Situation) override;
    void MatchReadName(TkbmCustomMemTable* Table, const AnsiString& Name, Integer Situation,
                       Integer& FieldIndex, Integer Column, Integer Count) override;
    void ReadDefinitions(TkbmCustomMemTable* Table) override;
    void ReadRecords(TkbmCustomMemTable* Table) override;

private:
    struct TStoredField {
        AnsiString Name;
        Byte DataType = 0;
        Cardinal Size = 0;
    };
    std::vector<TStoredField> FStored;
};

class TkbmCustomDeltaHandler;
using TkbmDeltaHandlerGetValue =
    TMethodPtr<void(TkbmCustomDeltaHandler* ADeltaHandler, TField* AField, Variant& AValue)>;

class TkbmCustomDeltaHandler : public TComponent {
    K_CLASS(TkbmCustomDeltaHandler, TComponent)
public:
    explicit TkbmCustomDeltaHandler(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    ~TkbmCustomDeltaHandler() override;
    static void Published(TPublisher& P);

    TkbmCustomMemTable* GetDataSet() const { return FTable; }
    TkbmRecord* GetRecord() const { return FRecord; }
    TkbmRecord* GetOrigRecord() const { return FOrigRecord; }
    TkbmDeltaHandlerGetValue OnGetValue;

    virtual void ResolveInsert(bool& Retry, Integer& State) { (void)Retry, (void)State; }
    virtual void ResolveDelete(bool& Retry, Integer& State) { (void)Retry, (void)State; }
    virtual void ResolveModify(bool& Retry, Integer& State) { (void)Retry, (void)State; }
    virtual void ResolveUnmodified(bool& Retry, Integer& State) { (void)Retry, (void)State; }
    virtual void Resolve();

private:
    friend class TkbmCustomMemTable;
    TkbmCustomMemTable* FTable = nullptr;
    TkbmRecord* FRecord = nullptr;
    TkbmRecord* FOrigRecord = nullptr;
};
