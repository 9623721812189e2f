// Memo files: ".dbt" beside dBase tables, ".fpt" beside FoxPro tables. Block
// n starts at n * block length; block 0 holds a 512-byte header.
//
//   .dbt header: 0 next free block (4, LE); 16 the byte 3 for dBase III
//                tables; 20 block length (2, LE; dBase III always 512)
//   .fpt header: 0 next free block (4, BE); 6 block length (2, BE)
//
//   memo start, dBase IV/VII: FF FF 08 00, length + 8 (4, LE), data
//   memo start, FoxPro:       00 00 00 01, length (4, BE), data
//   dBase III:                data, then 1A 1A
// The rest of the last block is spaces. A ".dbt" block that does not start
// with FF FF 08 00 is read the dBase III way whatever the level.
#pragma once

#include "storage/dbf/DbfCommon.h"
#include "storage/dbf/PagedFile.h"

#include <vector>

class TStream;

class TMemoFile : public TPagedFile {
    K_CLASS(TMemoFile, TPagedFile)
public:
    TMemoFile(TXBaseVersion ADbfVersion, Integer AMemoRecordSize);

    virtual void Open();
    virtual void Close();
    // The memo starting at BlockNo, into Dest (emptied first).
    virtual void ReadMemo(Integer BlockNo, TStream* Dest);
    // Writes Src's whole content as a memo; BlockNo becomes its first block
    // (0 for an empty stream). ReadSize: the memo's size as it was read.
    virtual void WriteMemo(Integer& BlockNo, Integer ReadSize, TStream* Src);

    // Cuts the file back to its header; the next free block follows it.
    virtual void Truncate();

    virtual Integer GetBlockLen() = 0;
    virtual Integer GetMemoSize() = 0; // from the first block in the buffer; -1: none
    virtual Integer GetNextFreeBlock() = 0;
    virtual void SetNextFreeBlock(Integer BlockNo) = 0;
    virtual void SetBlockLen(Integer BlockLen) = 0;

    TXBaseVersion GetDbfVersion() const { return FDbfVersion; }
    // Memos read since the file was opened that the file could not give
    // whole: a first block past its end, a stated length past its end, or a
    // terminated memo without its terminator. A file cut short reads such
    // memos as empty or shortened; this count is how a reader learns of it.
    Integer GetShortReads() const { return FShortReads; }

protected:
    TXBaseVersion FDbfVersion;
    Integer FMemoRecordSize;
    // Block length + 2 bytes; the last two stay zero.
    std::vector<Byte> FBuffer;
    bool FOpened = false;
    Integer FShortReads = 0;
};

class TDbaseMemoFile : public TMemoFile {
    K_CLASS(TDbaseMemoFile, TMemoFile)
public:
    using TMemoFile::TMemoFile;
    Integer GetBlockLen() override;
    Integer GetMemoSize() override;
    Integer GetNextFreeBlock() override;
    void SetNextFreeBlock(Integer BlockNo) override;
    void SetBlockLen(Integer BlockLen) override;
};

class TFoxProMemoFile : public TMemoFile {
    K_CLASS(TFoxProMemoFile, TMemoFile)
public:
    using TMemoFile::TMemoFile;
    Integer GetBlockLen() override;
    Integer GetMemoSize() override;
    Integer GetNextFreeBlock() override;
    void SetNextFreeBlock(Integer BlockNo) override;
    void SetBlockLen(Integer BlockLen) override;
};

// Stands in for a missing memo file: every memo reads as empty.
class TNullMemoFile : public TMemoFile {
    K_CLASS(TNullMemoFile, TMemoFile)
public:
    explicit TNullMemoFile(TXBaseVersion ADbfVersion) : TMemoFile(ADbfVersion, 0) {}
    void Open() override {}
    void Close() override {}
    void SetHeaderOffset(Integer) override {}
    void SetRecordSize(Integer) override {}
    void SetHeaderSize(Integer) override {}
    bool LockRange(Int64, Integer, bool) override { return true; }
    bool UnlockRange(Int64, Integer) override { return true; }
    void OpenFile() override {}
    void CloseFile() override {}
    Integer ReadRecord(Integer, void*) override { return 0; }
    void WriteRecord(Integer, const void*) override {}
    Integer GetBlockLen() override { return 0; }
    Integer GetMemoSize() override { return 0; }
    Integer GetNextFreeBlock() override { return 0; }
    void SetNextFreeBlock(Integer) override {}
    void SetBlockLen(Integer) override {}
    void Truncate() override {}
};
