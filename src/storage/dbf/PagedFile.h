// TPagedFile: a buffered header at a fixed place followed by fixed-size
// pages, on a file or a memory stream, with byte-range record locks.
//
//   pages after the header (tables):   page n (n >= 1) at HeaderOffset + HeaderSize + (n - 1) * PageSize
//   pages from the start (memo files): page n at n * PageSize
//   page 0 is at offset 0 either way.
//
// Record locks (shared modes only): with virtual locks record n is the one
// byte at 0xEFFFFFFE - n (record 0 = the header), far beyond any data, so a
// lock never blocks a reader; without them the lock covers the page itself.
//
// Read-ahead (files that ask for it): reads are served from a window of the
// file read in one go (one positioned read), which grows while reads follow
// one another. Every write through the file patches the window (held alone,
// a write at its end also extends it); cutting the file, opening,
// closing and taking a lock drop it. In shared modes bytes are served from a
// window only once and only while it is fresh (a few milliseconds): reading
// them again (a re-read), later, or after a lock goes to the file, so changes
// of other handles are seen as before.
//
// Every handle of this program on one file shares one count of the writes
// made through any of them, so that a shared handle learns of another one's
// change by reading a number instead of asking the system: a window or a
// size it holds gives way at once to such a write. Other programs' writes
// show once the window is a few milliseconds old, and always after a lock.
// A shared record count asks the file's size each time, except under the
// header lock (every append takes it), where the size asked then holds.
//
// A read-only handle takes its record locks through a second descriptor
// that may write (where the file allows one): the system grants exclusive
// locks only to such a descriptor.
#pragma once

#include "platform/rtl/Object.h"

#include <atomic>
#include <memory>
#include <vector>

class TStream;

enum TPagedFileMode {
    pfNone,
    pfMemoryCreate,
    pfMemoryOpen,
    pfExclusiveCreate,
    pfExclusiveOpen,
    pfReadWriteCreate,
    pfReadWriteOpen,
    pfReadOnly
};

class TPagedFile : public TObject {
    K_CLASS(TPagedFile, TObject)
public:
    TPagedFile();
    ~TPagedFile() override;

    // Virtual operations, in the order the engine relies on.
    virtual void SetHeaderOffset(Integer NewValue);
    virtual void SetRecordSize(Integer NewValue);
    virtual void SetHeaderSize(Integer NewValue);
    virtual void SetRecordsAfterHeader(bool NewValue);
    virtual bool LockRange(Int64 Offset, Integer Length, bool Wait);
    virtual bool UnlockRange(Int64 Offset, Integer Length);
    virtual void CloseFile();
    virtual void OpenFile();
    virtual void BeginExclusive();
    virtual void EndExclusive();
    virtual Integer ReadRecord(Integer IntRecNum, void* Buffer);
    virtual void WriteRecord(Integer IntRecNum, const void* Buffer);
    virtual void WriteHeader();
    virtual void Flush();

    Integer GetRecordCount();
    void SetRecordCount(Integer NewValue);
    // The file ends right after record NewValue, whatever lies behind it.
    void CutAfter(Integer NewValue);
    bool RecordExists(Integer RecNo);
    bool LockRecord(Integer RecNo, bool Wait);
    bool UnlockRecord(Integer RecNo);
    // Both locks an append holds (the record's and the header's), in one
    // call where the lock bytes allow it.
    bool UnlockRecordAndHeader(Integer RecNo);
    // The locks of records First .. Last, in one call where the lock bytes
    // allow it (their bytes lie side by side); without wait, all or none.
    bool LockRecords(Integer First, Integer Last, bool Wait);
    bool UnlockRecords(Integer First, Integer Last);
    void ReadHeader();
    void FlushHeader();
    Integer ReadBlock(void* Block, Integer ASize, Int64 APosition);
    // A pass over many records (an index build): Count records from
    // FirstRecNo on, one after another into Records (Count record sizes),
    // in one read. Answers the whole records read, fewer only where the
    // file ends (it may have been cut meanwhile); a read that fails raises.
    // The bytes are the file's at the read, never a window's older copy.
    Integer ReadRecords(Integer FirstRecNo, Integer Count, Byte* Records);
    // How many records one such read takes: shared, no more than the
    // read-ahead window holds.
    Integer RecordsPerBulkRead() const;
    void WriteBlock(const void* Block, Integer ASize, Int64 APosition);
    Integer ReadByte();
    void WriteByte(Byte Value);
    void SetPageSize(Integer NewValue);
    void RequireExclusive();
    // Goes on with a private copy in memory of what the open file holds: later
    // writes reach the copy only (a handle that may not write the file can
    // still repair what it reads), and the file itself is let go.
    void MoveIntoMemory();
    void DeleteClosedFile();
    bool IsCreateMode() const;
    bool IsSharedMode() const;

    const AnsiString& GetFileName() const { return FFileName; }
    void SetFileName(const AnsiString& Value);
    TStream* GetStream() const { return FStream; }
    // Only while closed; a stream set from outside is not freed by the file.
    void SetStream(TStream* Value);
    TPagedFileMode GetMode() const { return FMode; }
    void SetMode(TPagedFileMode Value);
    bool GetAutoCreate() const { return FAutoCreate; }
    void SetAutoCreate(bool Value) { FAutoCreate = Value; }
    bool GetActive() const { return FActive; }
    Integer GetHeaderOffset() const { return FHeaderOffset; }
    Integer GetHeaderSize() const { return FHeaderSize; }
    Integer GetRecordSize() const { return FRecordSize; }
    Integer GetPageSize() const { return FPageSize; }
    Integer GetPagesPerRecord() const { return FPagesPerRecord; }
    bool GetRecordsAfterHeader() const { return FPageOffsetByHeader; }
    Byte* GetHeader() { return FHeader.empty() ? nullptr : FHeader.data(); }
    bool GetHeaderModified() const { return FHeaderModified; }
    bool GetVirtualLocks() const { return FVirtualLocks; }
    void SetVirtualLocks(bool Value) { FVirtualLocks = Value; }
    // A write that fell short: the bytes did not all reach the file.
    bool GetWriteError() const { return FWriteError; }
    // The system's reason for it (ENOSPC, EFBIG, EIO ...); EIO when the
    // system gave none; 0 without an error.
    Integer GetWriteErrorCode() const { return FWriteErrorCode; }
    void ResetError() {
        FWriteError = false;
        FWriteErrorCode = 0;
    }
    Int64 GetCachedSize() const { return FCachedSize; }
    // The count RecordExists saw last.
    Integer GetCachedRecordCount() const { return FCachedRecordCount; }
    // The place of page n in the file.
    Int64 CalcPageOffset(Integer PageNo) const;
    // The largest read-ahead window in bytes; 0 turns read-ahead off.
    Integer GetReadAhead() const { return FReadAheadMax; }
    void SetReadAhead(Integer Bytes);
    // Forgets the read-ahead window: the next read goes to the file.
    void DropReadAhead() { FAheadLen = 0; }
    // Shared files: the writes made so far to the file through this
    // program's handles (any of them, exclusive ones too); 0 when not shared
    // or not a file.
    UInt64 GetLocalWrites() const {
        return CountsLocalWrites() ? FLocalWrites->load(std::memory_order_acquire) : 0;
    }
    bool CountsLocalWrites() const { return FNeedLocks && FLocalWrites != nullptr; }
    // The record count from the file itself (shared: without reusing a
    // size asked a moment ago); under the header lock it is exact.
    Integer CountRecordsNow();
    // Shared, under the header lock, after an append through this handle:
    // the cached size is the file's.
    void NoteSizeKnown();
    // Shared: whether this handle holds record RecNo's lock (0: the header).
    bool HoldsLock(Integer RecNo) const;

protected:
    void UpdateCachedSize(Int64 CurrPos);
    void RecalcPagesPerRecord();
    Integer CalcRecordCount();
    void SetHeaderModified() { FHeaderModified = true; }
    bool FileCreated() const;

    AnsiString FFileName;
    TStream* FStream = nullptr;
    bool FOwnsStream = false;
    // Invariant: FHeader.size() == FHeaderSize.
    std::vector<Byte> FHeader;
    Integer FHeaderOffset = 0;
    Integer FHeaderSize = 0;
    Integer FRecordSize = 0;
    Integer FPageSize = 0;
    Integer FPagesPerRecord = 0;
    bool FPageOffsetByHeader = true;
    bool FHeaderModified = false;
    Int64 FCachedSize = 0;
    Integer FCachedRecordCount = 0;
    bool FNeedRecalc = true;
    Integer FRecordCount = 0;
    bool FActive = false;
    TPagedFileMode FMode = pfReadOnly;
    TPagedFileMode FTempMode = pfNone;     // the mode to return to after BeginExclusive
    TPagedFileMode FUserMode = pfReadOnly; // the mode at the last open
    bool FAutoCreate = false;
    bool FNeedLocks = false;
    bool FVirtualLocks = true;
    bool FWriteError = false;
    Integer FWriteErrorCode = 0;

private:
    // After a write of Wanted bytes that wrote Written: a shortfall is an
    // error, with the reason errno gives for it.
    void NoteWritten(Integer Written, Integer Wanted);
    // Requires: read-ahead is on. Serves a read from the window, filling it first when needed.
    Integer ReadAhead(void* Block, Integer ASize, Int64 APosition);
    void PatchReadAhead(const void* Block, Integer ASize, Int64 APosition);
    // After a write: the count every handle of this program on the file sees.
    void NoteWrite() {
        if (FLocalWrites) FLastWrite = FLocalWrites->fetch_add(1, std::memory_order_acq_rel) + 1;
    }
    // Shared: after a write through this handle, what it knows of the file
    // stays known if no other handle of this program wrote since it learnt it.
    void KeepKnownAfterWrite(Int64 End);
    // Shared: whether the size last asked is still the file's.
    bool SizeKnown();

    std::shared_ptr<std::atomic<UInt64>> FLocalWrites;
    // The records this handle holds locked (0: the header), in ascending
    // order. Few at a time: a flat list takes no allocation per lock.
    std::vector<Integer> FHeldLocks;
    void NoteLockHeld(Integer RecNo);
    // False when the record was not held.
    bool NoteLockFreed(Integer RecNo);
    // Read-only: the descriptor record locks go through (-1: none, the
    // file's own takes them).
    int FLockFd = -1;
    void CloseLockHandle();
    UInt64 FLastWrite = 0; // the count right after this handle's last write
    // Shared: the count when the size was last asked (0: unknown).
    UInt64 FSizeWrites = 0;
    // Shared: the window is valid while the count stays FAheadWrites (no
    // other handle of this program wrote); it holds bytes this handle wrote.
    bool FAheadOwn = false;
    UInt64 FAheadWrites = 0;
    // Reads ASize bytes at APosition, positioned where the stream allows it.
    Integer ReadAt(void* Block, Integer ASize, Int64 APosition);
    // Writes ASize bytes at APosition the same way; answers the bytes written.
    Integer WriteAt(const void* Block, Integer ASize, Int64 APosition);
    // Files with read-ahead know their stream's position and skip seeks to
    // where it already is (nothing else moves their stream).
    bool TracksPosition() const;
    void SeekTo(Int64 Position);
    // Count bytes moved by a read or write (negative: failed); answers at least 0.
    Integer Moved(Integer Count);
    Int64 StreamSize();

    // Invariant: FAhead holds FAheadLen bytes of the file from FAheadStart.
    std::vector<Byte> FAhead;
    Int64 FAheadStart = 0;
    Integer FAheadLen = 0;
    // Shared modes: bytes before this position were served from the window already.
    Int64 FAheadServed = 0;
    // Shared modes: when the window was read (ticks).
    UInt64 FAheadTime = 0;
    // The end of the last read (a read starting there continues a run).
    Int64 FLastReadEnd = -1;
    Integer FAheadWindow = 0;
    Integer FReadAheadMax = 0;
    bool FAheadUsable = false; // the stream is a file
    Integer FAheadFd = -1;     // its descriptor, for positioned reads
    Int64 FStreamPos = -1;     // -1: unknown
};

// A cursor over the records of a paged file.
class TVirtualCursor : public TObject {
    K_CLASS(TVirtualCursor, TObject)
public:
    explicit TVirtualCursor(TPagedFile* AFile) : FFile(AFile) {}

    virtual Integer GetPhysicalRecNo() = 0;
    virtual Integer GetSequentialRecNo() = 0;
    virtual Integer GetSequentialRecordCount() = 0;
    virtual void SetPhysicalRecNo(Integer RecNo) = 0;
    virtual void SetSequentialRecNo(Integer RecNo) = 0;
    virtual bool Next() = 0;
    virtual bool Prev() = 0;
    virtual void First() = 0;
    virtual void Last() = 0;

    TPagedFile* GetPagedFile() const { return FFile; }

protected:
    TPagedFile* FFile;
};

// Physical order: position 0 before the first record, count + 1 after the last.
class TDbfCursor : public TVirtualCursor {
    K_CLASS(TDbfCursor, TVirtualCursor)
public:
    explicit TDbfCursor(TPagedFile* AFile) : TVirtualCursor(AFile) {}

    Integer GetPhysicalRecNo() override { return FPhysicalRecNo; }
    Integer GetSequentialRecNo() override { return FPhysicalRecNo; }
    Integer GetSequentialRecordCount() override { return FFile->GetRecordCount(); }
    void SetPhysicalRecNo(Integer RecNo) override { FPhysicalRecNo = RecNo; }
    void SetSequentialRecNo(Integer RecNo) override { FPhysicalRecNo = RecNo; }
    bool Next() override;
    bool Prev() override;
    void First() override { FPhysicalRecNo = 0; }
    void Last() override;

private:
    Integer FPhysicalRecNo = 0;
};
