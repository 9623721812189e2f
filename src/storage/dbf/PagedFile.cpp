#include "storage/dbf/PagedFile.h"

#include "platform/os/FileIo.h"
#include "platform/os/Handles.h"
#include "platform/os/Kernel.h"
#include "platform/os/Sync.h"
#include "platform/os/WinTypes.h"
#include "platform/rtl/Assert.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Ticks.h"
#include "storage/dbf/DbfCommon.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsMemoryMode(TPagedFileMode Mode) {
    return Mode == pfMemoryCreate || Mode == pfMemoryOpen;
}

// The write counts of the files this program holds open, by device and
// inode (one file under two names is one file).
std::shared_ptr<std::atomic<UInt64>> LocalWritesOf(int Fd) {
    struct stat St {};
    if (::fstat(Fd, &St) != 0) return nullptr;
    static std::mutex Guard;
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<std::atomic<UInt64>>> Counts;
    static UInt64 NextStart = 0;
    const std::lock_guard<std::mutex> Lock(Guard);
    for (auto It = Counts.begin(); It != Counts.end();)
        It = It->second.expired() ? Counts.erase(It) : std::next(It);
    auto& Slot = Counts[{St.st_dev, St.st_ino}];
    auto Count = Slot.lock();
    if (!Count) {
        // Every count starts where no earlier one went, so that a value
        // remembered from a handle closed meanwhile never matches a later
        // state of the file (and above 0, so that 0 means "no count").
        NextStart += UInt64(1) << 32;
        Count = std::make_shared<std::atomic<UInt64>>(NextStart);
        Slot = Count;
    }
    return Count;
}

} // namespace

TPagedFile::TPagedFile() = default;

TPagedFile::~TPagedFile() {
    try {
        CloseFile();
    } catch (...) {
        // A destructor must not throw; the header write failing is already
        // recorded in the write-error flag.
    }
    if (FOwnsStream) delete FStream;
}

bool TPagedFile::IsCreateMode() const {
    return FMode == pfMemoryCreate || FMode == pfExclusiveCreate || FMode == pfReadWriteCreate;
}

bool TPagedFile::IsSharedMode() const {
    return FMode == pfReadWriteCreate || FMode == pfReadWriteOpen || FMode == pfReadOnly;
}

void TPagedFile::SetFileName(const AnsiString& Value) {
    if (!FActive) FFileName = Value;
}

void TPagedFile::SetStream(TStream* Value) {
    if (FActive) return;
    if (FOwnsStream && FStream != Value) delete FStream;
    FStream = Value;
    FOwnsStream = false;
}

void TPagedFile::SetMode(TPagedFileMode Value) {
    if (!FActive) FMode = Value;
}

void TPagedFile::OpenFile() {
    if (FActive) return;
    FUserMode = FMode;
    if (!IsMemoryMode(FMode)) {
        const bool Exists = FileExists(FFileName);
        if (!Exists && FAutoCreate) {
            if (FMode == pfExclusiveOpen)
                FMode = pfExclusiveCreate;
            else if (FMode == pfReadWriteOpen || FMode == pfReadOnly)
                FMode = pfReadWriteCreate;
        }
        if (!Exists) {
            if (!IsCreateMode()) throw Exception(STRING_FILE_NOT_FOUND, {FFileName});
            delete new TFileStream(FFileName, fmCreate);
        }
        Word Access;
        switch (FMode) {
        case pfExclusiveCreate:
        case pfExclusiveOpen:
            Access = fmOpenReadWrite | fmShareDenyWrite;
            break;
        case pfReadWriteCreate:
        case pfReadWriteOpen:
            Access = fmOpenReadWrite | fmShareDenyNone;
            break;
        default:
            Access = fmOpenRead | fmShareDenyNone;
            break;
        }
        if (FOwnsStream) delete FStream;
        FStream = nullptr;
        FStream = new TFileStream(FFileName, Access);
        FOwnsStream = true;
        if (IsCreateMode()) FStream->SetSize(0);
    } else if (!FStream) {
        FMode = pfMemoryCreate;
        FStream = new TMemoryStream();
        FOwnsStream = true;
    }
    FCachedSize = FStream->GetSize();
    FNeedRecalc = true;
    FNeedLocks = IsSharedMode();
    FActive = true;
    ResetError();
    // Memory streams gain nothing from a window; files save system calls.
    auto* FileStream = dynamic_cast<THandleStream*>(FStream);
    FAheadUsable = FileStream != nullptr;
    FAheadFd = FileStream ? FileStream->GetHandle() : -1;
    FAheadLen = 0;
    FLastReadEnd = -1;
    FStreamPos = -1;
    // Exclusive handles count too: a read-only handle may share the file with one.
    FLocalWrites = FAheadFd >= 0 ? LocalWritesOf(FAheadFd) : nullptr;
    FLastWrite = 0;
    FSizeWrites = 0;
    // A reader's record locks keep out every other handle, readers too: the
    // system grants a descriptor that only reads shared locks alone, so they
    // go through a handle that may write, where the file allows one.
    if (FNeedLocks && FMode == pfReadOnly && FAheadFd >= 0) {
        const HANDLE Lock = OpenLockHandle(HandleFromFd(FAheadFd));
        if (Lock != INVALID_HANDLE_VALUE) FLockFd = FdOfHandle(Lock);
    }
    FAheadOwn = false;
    FAheadWrites = 0;
}

void TPagedFile::CloseFile() {
    if (!FActive) return;
    FlushHeader();
    if (!IsMemoryMode(FMode) && FOwnsStream) {
        delete FStream;
        FStream = nullptr;
        FOwnsStream = false;
    }
    FMode = FUserMode;
    FActive = false;
    FCachedRecordCount = 0;
    FAheadLen = 0;
    FAheadUsable = false;
    FAheadFd = -1;
    FLocalWrites.reset();
    FHeldLocks.clear();
    CloseLockHandle();
}

void TPagedFile::CloseLockHandle() {
    if (FLockFd >= 0) CloseHandle(HandleFromFd(FLockFd));
    FLockFd = -1;
}

void TPagedFile::MoveIntoMemory() {
    if (!FActive || IsMemoryMode(FMode)) return;
    auto Copy = std::make_unique<TMemoryStream>();
    FStream->SetPosition(0);
    Copy->CopyFrom(FStream, 0);
    if (FOwnsStream) delete FStream;
    FStream = Copy.release();
    FOwnsStream = true;
    FMode = pfMemoryOpen;
    FCachedSize = FStream->GetSize();
    FNeedLocks = false;
    FAheadLen = 0;
    FAheadUsable = false;
    FAheadFd = -1;
    FStreamPos = -1;
    FLocalWrites.reset();
    FHeldLocks.clear();
    CloseLockHandle();
}

bool TPagedFile::FileCreated() const {
    return IsCreateMode();
}

void TPagedFile::DeleteClosedFile() {
    if (!FActive && !FFileName.empty()) DeleteFile(FFileName);
}

void TPagedFile::BeginExclusive() {
    if (FTempMode != pfNone || !IsSharedMode()) return;
    FTempMode = FMode == pfReadOnly ? pfReadOnly : pfReadWriteOpen;
    CloseFile();
    FMode = pfExclusiveOpen;
    try {
        OpenFile();
    } catch (EFOpenError&) {
        // Another handle keeps the file open: stay shared.
        FActive = false;
        EndExclusive();
    }
}

void TPagedFile::EndExclusive() {
    if (FTempMode == pfNone) return;
    CloseFile();
    FMode = FTempMode;
    FTempMode = pfNone;
    OpenFile();
}

void TPagedFile::RequireExclusive() {
    if (IsSharedMode()) throw EDbfError(STRING_NEED_EXCLUSIVE_ACCESS);
}

Int64 TPagedFile::CalcPageOffset(Integer PageNo) const {
    if (!FPageOffsetByHeader) return Int64(FPageSize) * PageNo;
    if (PageNo == 0) return 0;
    return Int64(FHeaderOffset) + FHeaderSize + Int64(PageNo - 1) * FPageSize;
}

void TPagedFile::SetHeaderOffset(Integer NewValue) {
    if (FHeaderOffset == NewValue) return;
    FlushHeader();
    FHeaderOffset = NewValue;
    FNeedRecalc = true;
}

void TPagedFile::RecalcPagesPerRecord() {
    FPagesPerRecord = FPageSize == 0 ? 0 : FRecordSize / FPageSize;
}

void TPagedFile::SetRecordSize(Integer NewValue) {
    if (FRecordSize == NewValue) return;
    FRecordSize = NewValue;
    FPageSize = NewValue;
    FNeedRecalc = true;
    RecalcPagesPerRecord();
}

void TPagedFile::SetPageSize(Integer NewValue) {
    if (FPageSize == NewValue) return;
    FPageSize = NewValue;
    FNeedRecalc = true;
    RecalcPagesPerRecord();
}

void TPagedFile::SetHeaderSize(Integer NewValue) {
    if (FHeaderSize == NewValue) return;
    FlushHeader();
    FHeaderSize = std::max(NewValue, 0);
    FHeader.assign(static_cast<std::size_t>(FHeaderSize), 0);
    FNeedRecalc = true;
    ReadHeader();
}

void TPagedFile::SetRecordsAfterHeader(bool NewValue) {
    if (FPageOffsetByHeader == NewValue) return;
    FPageOffsetByHeader = NewValue;
    FNeedRecalc = true;
}

Integer TPagedFile::CalcRecordCount() {
    if (!FActive || FPageSize == 0) return 0;
    Int64 Count = FPageOffsetByHeader ? (FCachedSize - FHeaderSize - FHeaderOffset) / FPageSize
                                      : FCachedSize / FPageSize;
    Count = std::clamp<Int64>(Count, 0, 0x7FFFFFFF);
    return static_cast<Integer>(Count);
}

Integer TPagedFile::GetRecordCount() {
    if (!FActive) return 0;
    if (FNeedLocks && !SizeKnown()) {
        // The count before the question, so that a write meanwhile shows next time.
        const UInt64 Writes = GetLocalWrites();
        const Int64 Size = StreamSize();
        if (Size != FCachedSize) {
            FCachedSize = Size;
            FNeedRecalc = true;
        }
        FSizeWrites = Writes;
    }
    if (FNeedRecalc) {
        FRecordCount = CalcRecordCount();
        FNeedRecalc = false;
    }
    return FRecordCount;
}

Integer TPagedFile::CountRecordsNow() {
    FSizeWrites = 0;
    return GetRecordCount();
}

void TPagedFile::NoteSizeKnown() {
    if (!FNeedLocks || !FLocalWrites) return;
    FSizeWrites = FLastWrite;
}

void TPagedFile::SetRecordCount(Integer NewValue) {
    // Cutting the file goes by its true size, whatever other programs appended.
    if (!FActive || CountRecordsNow() == NewValue) return;
    CutAfter(NewValue);
}

void TPagedFile::CutAfter(Integer NewValue) {
    FCachedSize = FPageOffsetByHeader ? Int64(FHeaderOffset) + FHeaderSize + Int64(NewValue) * FPageSize
                                      : Int64(NewValue) * FPageSize;
    FAheadLen = 0;
    FStreamPos = -1;
    FStream->SetSize(FCachedSize);
    NoteWrite();
    FRecordCount = NewValue;
    FNeedRecalc = false;
}

bool TPagedFile::RecordExists(Integer RecNo) {
    // Shared, a record past the count seen last (one an index names, say)
    // is looked for in the file itself, not in a size asked a moment ago.
    if (!FNeedLocks)
        FCachedRecordCount = GetRecordCount();
    else if (RecNo > FCachedRecordCount)
        FCachedRecordCount = CountRecordsNow();
    return RecNo >= 0 && RecNo <= FCachedRecordCount;
}

void TPagedFile::UpdateCachedSize(Int64 CurrPos) {
    // Growing by whole pages keeps the count in step with what was written.
    if (FPageSize <= 0) {
        if (CurrPos > FCachedSize) {
            FCachedSize = CurrPos;
            FNeedRecalc = true;
        }
        return;
    }
    while (FCachedSize < CurrPos) {
        FCachedSize += Int64(FPageSize) * std::max(FPagesPerRecord, 1);
        FRecordCount += std::max(FPagesPerRecord, 1);
    }
}

Integer TPagedFile::ReadRecord(Integer IntRecNum, void* Buffer) {
    return ReadBlock(Buffer, FRecordSize, CalcPageOffset(IntRecNum));
}

void TPagedFile::WriteRecord(Integer IntRecNum, const void* Buffer) {
    WriteBlock(Buffer, FRecordSize, CalcPageOffset(IntRecNum));
    // Recount first so that the step-wise growth starts from the true count.
    GetRecordCount();
    UpdateCachedSize(CalcPageOffset(IntRecNum) + FRecordSize);
}

namespace {

constexpr Integer FirstAheadWindow = 512;
// Shared modes: a window older than this (milliseconds) is read again, so
// that a paused scan does not go on with what other handles have changed.
constexpr UInt64 SharedAheadAge = 20;

} // namespace

// The size asked last is still the file's only while this handle holds the
// header lock, which every append takes (taking a lock forgets the size, so
// it was asked under this lock), and no handle of this program wrote since
// (they are counted). Outside the lock every count asks the file.
bool TPagedFile::SizeKnown() {
    return FLocalWrites && FSizeWrites != 0 && FSizeWrites == GetLocalWrites() && HoldsLock(0);
}

void TPagedFile::KeepKnownAfterWrite(Int64 End) {
    if (!FNeedLocks || !FLocalWrites) return;
    // The window holds the file's bytes only if this write is the one
    // write of this program since it was filled.
    if (FAheadWrites != 0 && FAheadWrites + 1 == FLastWrite) {
        FAheadWrites = FLastWrite;
    } else {
        FAheadWrites = 0;
        FAheadLen = 0;
        FAheadOwn = false;
    }
    // A write past the known end leaves the size to be asked again.
    if (FSizeWrites != 0 && FSizeWrites + 1 == FLastWrite && End <= FCachedSize)
        FSizeWrites = FLastWrite;
    else
        FSizeWrites = 0;
}

void TPagedFile::SetReadAhead(Integer Bytes) {
    FReadAheadMax = std::max(Bytes, 0);
    FAheadWindow = std::min(FirstAheadWindow, FReadAheadMax);
    FAheadLen = 0;
    if (FReadAheadMax == 0) std::vector<Byte>().swap(FAhead);
}

bool TPagedFile::TracksPosition() const {
    return FAheadUsable && FReadAheadMax > 0;
}

void TPagedFile::SeekTo(Int64 Position) {
    if (FStreamPos == Position && TracksPosition()) return;
    FStream->SetPosition(Position);
    FStreamPos = TracksPosition() ? Position : -1;
}

Integer TPagedFile::Moved(Integer Count) {
    if (Count > 0 && FStreamPos >= 0)
        FStreamPos += Count;
    else if (Count < 0)
        FStreamPos = -1;
    return std::max(Count, 0);
}

Int64 TPagedFile::StreamSize() {
    if (!TracksPosition()) return FStream->GetSize();
    // One seek, to the last byte: a table's end mark lies there, and the next
    // append writes over it without seeking again.
    Int64 Last = FStream->Seek(Int64(-1), soEnd);
    if (Last >= 0) {
        FStreamPos = Last;
        return Last + 1;
    }
    FStreamPos = FStream->Seek(Int64(0), soEnd);
    return FStreamPos;
}

Integer TPagedFile::ReadAhead(void* Block, Integer ASize, Int64 APosition) {
    KELDRO_ASSERT(TracksPosition() && ASize <= FReadAheadMax);
    const Int64 End = APosition + ASize;
    bool Hit = FAheadLen > 0 && APosition >= FAheadStart && End <= FAheadStart + FAheadLen;
    // Shared: bytes already handed out once, or from an old window, come from the file again.
    if (Hit && FNeedLocks &&
        (APosition < FAheadServed || GetTickCount64() - FAheadTime > SharedAheadAge ||
         (FLocalWrites && GetLocalWrites() != FAheadWrites)))
        Hit = false;
    if (!Hit) {
        // A run of reads widens the window; a jump starts small again.
        if (APosition == FLastReadEnd)
            FAheadWindow = std::min(std::max(FAheadWindow, FirstAheadWindow) * 2, FReadAheadMax);
        else
            FAheadWindow = std::min(FirstAheadWindow, FReadAheadMax);
        const Integer Want = std::max(FAheadWindow, ASize);
        if (static_cast<Integer>(FAhead.size()) < Want) FAhead.resize(static_cast<std::size_t>(Want));
        // Taken before the read, so that a write meanwhile shows at the next.
        FAheadWrites = GetLocalWrites();
        // Locks here are advisory, so a read never fails on a locked range.
        FAheadLen = ReadAt(FAhead.data(), Want, APosition);
        FAheadStart = APosition;
        FAheadServed = APosition;
        FAheadOwn = false;
        if (FNeedLocks) FAheadTime = GetTickCount64();
    }
    const Integer Got =
        static_cast<Integer>(std::clamp<Int64>(FAheadStart + FAheadLen - APosition, 0, Int64(ASize)));
    // What is served lies inside the window.
    KELDRO_ASSERT(APosition >= FAheadStart && FAheadLen <= static_cast<Integer>(FAhead.size()));
    std::memcpy(Block, FAhead.data() + (APosition - FAheadStart), static_cast<std::size_t>(Got));
    FAheadServed = std::max(FAheadServed, APosition + Got);
    FLastReadEnd = APosition + Got;
    return Got;
}

Integer TPagedFile::ReadAt(void* Block, Integer ASize, Int64 APosition) {
    if (FAheadFd < 0) {
        SeekTo(APosition);
        return Moved(FStream->Read(Block, ASize));
    }
    // One positioned read: the stream's position stays where it was. A
    // regular file reads short only at its end.
    ssize_t N;
    do
        N = ::pread(FAheadFd, Block, static_cast<std::size_t>(ASize), static_cast<off_t>(APosition));
    while (N < 0 && errno == EINTR);
    return N > 0 ? static_cast<Integer>(N) : 0;
}

void TPagedFile::PatchReadAhead(const void* Block, Integer ASize, Int64 APosition) {
    // Shared, a write through this handle starts a window of its bytes: the
    // record just posted is read back without a system call, once and while
    // fresh, and only while no other handle of this program wrote.
    if (FAheadLen <= 0) {
        if (!FNeedLocks || !FLocalWrites || !TracksPosition() || ASize > FReadAheadMax) return;
        if (static_cast<Integer>(FAhead.size()) < ASize) FAhead.resize(static_cast<std::size_t>(ASize));
        std::memcpy(FAhead.data(), Block, static_cast<std::size_t>(ASize));
        FAheadStart = APosition;
        FAheadLen = ASize;
        FAheadServed = APosition;
        FAheadTime = GetTickCount64();
        FAheadOwn = true;
        FAheadWrites = FLastWrite;
        return;
    }
    // A write that starts inside the window or at its end extends it, so
    // that reading back what was just appended costs no system call (held
    // alone the file changes only through this handle; shared, see above).
    const Int64 WindowEnd = FAheadStart + FAheadLen;
    const bool Extends = !FNeedLocks || (FLocalWrites && FAheadWrites == FLastWrite);
    if (Extends && APosition >= FAheadStart && APosition <= WindowEnd && APosition + ASize > WindowEnd) {
        if (FNeedLocks) {
            FAheadOwn = true;
            FAheadWrites = FLastWrite;
        }
        const Int64 NewLen = APosition + ASize - FAheadStart;
        if (NewLen <= FReadAheadMax) {
            if (static_cast<Int64>(FAhead.size()) < NewLen) FAhead.resize(static_cast<std::size_t>(NewLen));
            std::memcpy(FAhead.data() + (APosition - FAheadStart), Block, static_cast<std::size_t>(ASize));
            FAheadLen = static_cast<Integer>(NewLen);
            return;
        }
        if (ASize <= FReadAheadMax) {
            // The window would outgrow its limit: it starts again at the write.
            if (static_cast<Integer>(FAhead.size()) < ASize) FAhead.resize(static_cast<std::size_t>(ASize));
            std::memcpy(FAhead.data(), Block, static_cast<std::size_t>(ASize));
            FAheadStart = APosition;
            FAheadLen = ASize;
            FAheadServed = APosition;
            if (FNeedLocks) FAheadTime = GetTickCount64();
            return;
        }
    }
    const Int64 From = std::max(APosition, FAheadStart);
    const Int64 To = std::min(APosition + ASize, FAheadStart + FAheadLen);
    if (From >= To) return;
    std::memcpy(FAhead.data() + (From - FAheadStart), static_cast<const Byte*>(Block) + (From - APosition),
                static_cast<std::size_t>(To - From));
}

Integer TPagedFile::ReadBlock(void* Block, Integer ASize, Int64 APosition) {
    if (!FActive || ASize <= 0 || APosition < 0) return 0;
    if (FCachedSize < APosition) {
        FCachedSize = APosition;
        FNeedRecalc = true;
    }
    if (FReadAheadMax > 0 && FAheadUsable && ASize <= FReadAheadMax)
        return ReadAhead(Block, ASize, APosition);
    SeekTo(APosition);
    // Locks here are advisory, so a read never fails on a locked range.
    return Moved(FStream->Read(Block, ASize));
}

namespace {

// A pass over a table held alone reads this much at a time: few system
// calls, and the records still in the cache when their keys are taken.
constexpr Integer BulkReadBytes = 256 * 1024;

} // namespace

Integer TPagedFile::RecordsPerBulkRead() const {
    const Integer Bytes = FNeedLocks ? FReadAheadMax : BulkReadBytes;
    return std::max(Bytes / std::max(FRecordSize, 1), 1);
}

Integer TPagedFile::ReadRecords(Integer FirstRecNo, Integer Count, Byte* Records) {
    if (!FActive || Count <= 0 || FRecordSize <= 0) return 0;
    Count = std::min(Count, 0x7FFFFFFF / FRecordSize);
    const auto Size = static_cast<std::size_t>(FRecordSize);
    if (FPageSize != FRecordSize) {
        // Records that do not follow one another directly: one at a time.
        Integer Done = 0;
        while (Done < Count && ReadRecord(FirstRecNo + Done, Records + Done * Size) == FRecordSize)
            ++Done;
        return Done;
    }
    const Int64 At = CalcPageOffset(FirstRecNo);
    if (At < 0) return 0;
    if (FCachedSize < At) {
        FCachedSize = At;
        FNeedRecalc = true;
    }
    // Shared: a read after this one must not go back to older bytes the
    // window may still hold.
    if (FNeedLocks) FAheadLen = 0;
    const std::size_t Want = static_cast<std::size_t>(Count) * Size;
    std::size_t Got = 0;
    if (FAheadFd >= 0) {
        // Positioned reads: the stream's position stays where it was. A
        // regular file reads short only at its end.
        while (Got < Want) {
            const ssize_t N =
                ::pread(FAheadFd, Records + Got, Want - Got, static_cast<off_t>(At + Int64(Got)));
            if (N < 0 && errno == EINTR) continue;
            if (N < 0) throw EDbfError(STRING_READ_ERROR);
            if (N == 0) break;
            Got += static_cast<std::size_t>(N);
        }
    } else {
        SeekTo(At);
        Got = static_cast<std::size_t>(Moved(FStream->Read(Records, static_cast<LongInt>(Want))));
        // A stream that gives less than it holds has failed.
        if (Got < Want && FStream->GetSize() >= At + Int64(Got / Size + 1) * FRecordSize)
            throw EDbfError(STRING_READ_ERROR);
    }
    FLastReadEnd = At + Int64(Got);
    return static_cast<Integer>(Got / Size);
}

Integer TPagedFile::WriteAt(const void* Block, Integer ASize, Int64 APosition) {
    // Where the stream already is, a plain write keeps its place known for the next.
    if (FAheadFd < 0 || (TracksPosition() && FStreamPos == APosition)) {
        SeekTo(APosition);
        const Integer Written = Moved(FStream->Write(Block, ASize));
        NoteWrite();
        return Written;
    }
    // One positioned write: the stream's position stays where it was.
    Integer Done = 0;
    while (Done < ASize) {
        const ssize_t N =
            ::pwrite(FAheadFd, static_cast<const Byte*>(Block) + Done, static_cast<std::size_t>(ASize - Done),
                     static_cast<off_t>(APosition + Done));
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) break;
        Done += static_cast<Integer>(N);
    }
    NoteWrite();
    return Done;
}

void TPagedFile::NoteWritten(Integer Written, Integer Wanted) {
    if (Written >= Wanted) return;
    // The first error is the one to tell; later ones follow from it.
    if (!FWriteError) FWriteErrorCode = errno != 0 ? errno : EIO;
    FWriteError = true;
}

void TPagedFile::WriteBlock(const void* Block, Integer ASize, Int64 APosition) {
    if (!FActive || ASize <= 0) return;
    if (FCachedSize < APosition) {
        FCachedSize = APosition;
        FNeedRecalc = true;
    }
    errno = 0;
    const Integer Written = WriteAt(Block, ASize, APosition);
    NoteWritten(Written, ASize);
    KeepKnownAfterWrite(APosition + std::max(Written, 0));
    if (Written == ASize)
        PatchReadAhead(Block, ASize, APosition);
    else
        FAheadLen = 0;
}

Integer TPagedFile::ReadByte() {
    Byte B = 0;
    FAheadLen = 0;
    FStreamPos = -1;
    if (!FActive || FStream->Read(&B, 1) != 1) return -1;
    return B;
}

void TPagedFile::WriteByte(Byte Value) {
    FAheadLen = 0;
    FStreamPos = -1;
    if (FActive) {
        errno = 0;
        NoteWritten(FStream->Write(&Value, 1), 1);
    }
    NoteWrite();
}

void TPagedFile::ReadHeader() {
    FlushHeader();
    if (FHeaderSize <= 0) return;
    std::fill(FHeader.begin(), FHeader.end(), 0);
    if (!FActive) return;
    ReadBlock(FHeader.data(), FHeaderSize, FHeaderOffset);
}

void TPagedFile::FlushHeader() {
    KELDRO_ASSERT(static_cast<Integer>(FHeader.size()) == FHeaderSize);
    if (!FHeaderModified) return;
    if (FActive && FHeaderSize > 0) {
        errno = 0;
        const Integer Written = WriteAt(FHeader.data(), FHeaderSize, FHeaderOffset);
        NoteWritten(Written, FHeaderSize);
        if (Written == FHeaderSize)
            PatchReadAhead(FHeader.data(), FHeaderSize, FHeaderOffset);
        else
            FAheadLen = 0;
        const Int64 Pos = Int64(FHeaderOffset) + std::max(Written, 0);
        if (Pos > FCachedSize) {
            FCachedSize = Pos;
            FNeedRecalc = true;
        }
    }
    FHeaderModified = false;
}

void TPagedFile::WriteHeader() {
    FHeaderModified = true;
    if (FNeedLocks) FlushHeader();
}

void TPagedFile::Flush() {}

namespace {

// The descriptor locks go through: a reader's lock handle, else the one
// found at open, else the stream's own (none: a stream in memory, which needs no locks).
int LockFdOf(TStream* Stream, int LockFd, int OpenFd) {
    if (LockFd >= 0) return LockFd;
    if (OpenFd >= 0) return OpenFd;
    auto* FileStream = dynamic_cast<THandleStream*>(Stream);
    return FileStream ? FileStream->GetHandle() : -1;
}

} // namespace

bool TPagedFile::LockRange(Int64 Offset, Integer Length, bool Wait) {
    // What is read under a lock must be what the file holds now.
    FAheadLen = 0;
    FSizeWrites = 0;
    const int Fd = LockFdOf(FStream, FLockFd, FAheadFd);
    if (Fd < 0) return true;
    const HANDLE Handle = HandleFromFd(Fd);
    for (;;) {
        if (LockFile(Handle, static_cast<DWORD>(Offset), static_cast<DWORD>(Offset >> 32),
                     static_cast<DWORD>(Length), 0))
            return true;
        if (!Wait || GetLastError() != ERROR_LOCK_VIOLATION) return false;
        Sleep(10);
    }
}

bool TPagedFile::UnlockRange(Int64 Offset, Integer Length) {
    const int Fd = LockFdOf(FStream, FLockFd, FAheadFd);
    if (Fd < 0) return true;
    return UnlockFile(HandleFromFd(Fd), static_cast<DWORD>(Offset), static_cast<DWORD>(Offset >> 32),
                      static_cast<DWORD>(Length), 0) != FALSE;
}

namespace {

// The virtual lock byte of record n: -(n + 0x10000002) taken as 32 bits.
Int64 VirtualLockOffset(Integer RecNo) {
    return static_cast<Int64>(static_cast<Cardinal>(0xEFFFFFFEu - static_cast<Cardinal>(RecNo)));
}

} // namespace

bool TPagedFile::LockRecord(Integer RecNo, bool Wait) {
    if (!FNeedLocks) return true;
    const bool Locked = FVirtualLocks ? LockRange(VirtualLockOffset(RecNo), 1, Wait)
                                      : LockRange(CalcPageOffset(RecNo), FRecordSize, Wait);
    if (Locked) NoteLockHeld(RecNo);
    return Locked;
}

// The system's unlock succeeds on a range that is not locked: a record this
// handle does not hold answers false here, without a call.
bool TPagedFile::UnlockRecord(Integer RecNo) {
    if (!FNeedLocks) return true;
    if (!NoteLockFreed(RecNo)) return false;
    if (!FVirtualLocks) return UnlockRange(CalcPageOffset(RecNo), FRecordSize);
    return UnlockRange(VirtualLockOffset(RecNo), 1);
}

bool TPagedFile::UnlockRecordAndHeader(Integer RecNo) {
    if (!FNeedLocks) return true;
    // The bytes between the two are those of records 1 .. RecNo - 1: one
    // unlock frees both when this handle holds none of those.
    const auto Between = std::upper_bound(FHeldLocks.begin(), FHeldLocks.end(), 0);
    if (!FVirtualLocks || RecNo <= 0 || (Between != FHeldLocks.end() && *Between < RecNo)) {
        const bool Done = UnlockRecord(RecNo);
        return UnlockRecord(0) && Done;
    }
    const bool RecordHeld = NoteLockFreed(RecNo);
    const bool HeaderHeld = NoteLockFreed(0);
    return UnlockRange(VirtualLockOffset(RecNo), RecNo + 1) && RecordHeld && HeaderHeld;
}

bool TPagedFile::LockRecords(Integer First, Integer Last, bool Wait) {
    if (!FNeedLocks || Last < First) return true;
    if (!FVirtualLocks || First <= 0) {
        for (Integer R = First; R <= Last; ++R)
            if (!LockRecord(R, Wait)) {
                for (Integer Q = First; Q < R; ++Q)
                    UnlockRecord(Q);
                return false;
            }
        return true;
    }
    // Record n's byte is 0xEFFFFFFE - n: the run ends at First's byte.
    if (!LockRange(VirtualLockOffset(Last), Last - First + 1, Wait)) return false;
    for (Integer R = First; R <= Last; ++R)
        NoteLockHeld(R);
    return true;
}

bool TPagedFile::UnlockRecords(Integer First, Integer Last) {
    if (!FNeedLocks || Last < First) return true;
    if (!FVirtualLocks || First <= 0) {
        bool Done = true;
        for (Integer R = First; R <= Last; ++R)
            Done = UnlockRecord(R) && Done;
        return Done;
    }
    bool Held = true;
    for (Integer R = First; R <= Last; ++R)
        Held = NoteLockFreed(R) && Held;
    return UnlockRange(VirtualLockOffset(Last), Last - First + 1) && Held;
}

void TPagedFile::NoteLockHeld(Integer RecNo) {
    const auto At = std::lower_bound(FHeldLocks.begin(), FHeldLocks.end(), RecNo);
    if (At == FHeldLocks.end() || *At != RecNo) FHeldLocks.insert(At, RecNo);
}

bool TPagedFile::NoteLockFreed(Integer RecNo) {
    const auto At = std::lower_bound(FHeldLocks.begin(), FHeldLocks.end(), RecNo);
    if (At == FHeldLocks.end() || *At != RecNo) return false;
    FHeldLocks.erase(At);
    return true;
}

bool TPagedFile::HoldsLock(Integer RecNo) const {
    return std::binary_search(FHeldLocks.begin(), FHeldLocks.end(), RecNo);
}

bool TDbfCursor::Next() {
    if (!FFile->RecordExists(FPhysicalRecNo)) {
        FPhysicalRecNo = FFile->GetCachedRecordCount() + 1;
        return false;
    }
    ++FPhysicalRecNo;
    return FFile->RecordExists(FPhysicalRecNo);
}

bool TDbfCursor::Prev() {
    if (FPhysicalRecNo > 0) --FPhysicalRecNo;
    return FPhysicalRecNo > 0;
}

void TDbfCursor::Last() {
    const Integer Count = FFile->GetRecordCount();
    FPhysicalRecNo = Count == 0 ? 0 : Count + 1;
}
