// Streams (share modes of file streams: see FileOpen in Files.cpp).
#include "platform/rtl/Stream.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* SharingViolationText =
    "The process cannot access the file because it is being used by another process.";

// Bounds the buffer of CopyFrom and keeps each piece within a LongInt count.
constexpr LongInt CopyChunk = 64 * 1024;

[[noreturn]] void RaiseMemoryStreamError() {
    throw EStreamError("Out of memory while expanding memory stream");
}

} // namespace

// --- TStream ---

Int64 TStream::Seek(Int64 Offset, Word Origin) {
    // Translates the older Word origins to the TSeekOrigin overload, which does the moving. An
    // unknown value counts from the beginning.
    switch (Origin) {
    case soFromCurrent:
        return Seek(Offset, soCurrent);
    case soFromEnd:
        return Seek(Offset, soEnd);
    default:
        return Seek(Offset, soBeginning);
    }
}

// All or nothing for the caller: a short Read ends in ReadBufferFailed, which throws. The stream
// has by then moved past the bytes it did deliver.
void TStream::ReadBuffer(void* Buffer, LongInt Count) {
    if (Count == 0) return;
    const LongInt Done = Read(Buffer, Count);
    if (Done != Count) ReadBufferFailed(Count, Done);
}

void TStream::WriteBuffer(const void* Buffer, LongInt Count) {
    if (Count == 0) return;
    const LongInt Done = Write(Buffer, Count);
    if (Done != Count) WriteBufferFailed(Count, Done);
}

// The general text for streams without a name; TFileStream has its own version that adds the file
// and the cause.
void TStream::ReadBufferFailed(LongInt, LongInt) {
    throw EReadError("Stream read error");
}

void TStream::WriteBufferFailed(LongInt, LongInt) {
    throw EWriteError("Stream write error");
}

// Why must come without a full stop, since one is added here.
AnsiString NamedStreamErrorText(bool Write, const AnsiString& FileName, const AnsiString& Why) {
    return AnsiString(Write ? "Stream write error" : "Stream read error") + " in \"" + ShownFileName(FileName) +
           "\": " + Why + ".";
}

AnsiString StreamFailureReason(Integer Code) {
    // Full device, used-up quota and file size limit are all reported to the user as a full disk.
    if (Code == ENOSPC || Code == EDQUOT || Code == EFBIG) return "the disk is full";
    return std::strerror(Code);
}

// A Count of 0 means the whole source from its start, whatever its position; a positive Count
// copies from the current position. For 150000 bytes the pieces are 65536, 65536 and 18928. If the
// source runs short, ReadBuffer throws and the earlier pieces stay written.
Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->GetSize();
    }
    if (Count <= 0) return 0;
    Int64 Result = Count;
    std::vector<char> Buffer(static_cast<size_t>(std::min<Int64>(Count, CopyChunk)));
    while (Count > 0) {
        LongInt N = static_cast<LongInt>(std::min<Int64>(Count, CopyChunk));
        Source->ReadBuffer(Buffer.data(), N);
        WriteBuffer(Buffer.data(), N);
        Count -= N;
    }
    return Result;
}

// Measures by seeking to the end, then goes back, so the caller's position survives. CopyFrom
// counts on that after rewinding its source.
Int64 TStream::GetSize() {
    Int64 Pos = Seek(Int64(0), soCurrent);
    Int64 Result = Seek(Int64(0), soEnd);
    Seek(Pos, soBeginning);
    return Result;
}

// By default a request to resize is ignored; streams that can change their size supply their own
// version.
void TStream::SetSize(Int64) {}

// --- THandleStream ---

LongInt THandleStream::Read(void* Buffer, LongInt Count) {
    // Cleared on each call, so that after a short read 0 means end of data and any other value is
    // the system's error. TFileStream::ReadBufferFailed tells the two apart by it.
    FLastError = 0;
    if (Count <= 0) return 0;
    if (FHandle < 0) {
        FLastError = EBADF;
        return 0;
    }
    LongInt Done = 0;
    // The system may deliver fewer bytes than asked, for example from a pipe, so reading goes on
    // until Count is met, the data ends or an error occurs.
    while (Done < Count) {
        ssize_t N = ::read(FHandle, static_cast<char*>(Buffer) + Done, static_cast<size_t>(Count - Done));
        // Interrupted by a signal before any byte was moved: try again rather than report an
        // error.
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) FLastError = errno;
        if (N <= 0) break;
        Done += static_cast<LongInt>(N);
    }
    return Done;
}

LongInt THandleStream::Write(const void* Buffer, LongInt Count) {
    FLastError = 0;
    if (Count <= 0) return 0;
    if (FHandle < 0) {
        FLastError = EBADF;
        return 0;
    }
    LongInt Done = 0;
    while (Done < Count) {
        ssize_t N =
            ::write(FHandle, static_cast<const char*>(Buffer) + Done, static_cast<size_t>(Count - Done));
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) FLastError = errno;
        // Bytes already written still count in the result. A write of 0 bytes leaves FLastError at
        // 0, a case WriteBufferFailed handles.
        if (N <= 0) break;
        Done += static_cast<LongInt>(N);
    }
    return Done;
}

// Returns the new position from the start, or -1 when the system refuses; FLastError is not
// touched.
Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    int Whence = Origin == soCurrent ? SEEK_CUR : Origin == soEnd ? SEEK_END : SEEK_SET;
    return static_cast<Int64>(::lseek(FHandle, static_cast<off_t>(Offset), Whence));
}

void THandleStream::SetSize(Int64 NewSize) {
    // Leaves the position at the new end. ftruncate itself doesn't move it, and fills an extension
    // with zero bytes.
    Seek(NewSize, soBeginning);
    if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) {
        // Saved at once, since later calls may overwrite errno.
        int Code = errno;
        throw EOSError(Format("System Error.  Code: %d.\n%s", {Code, std::strerror(Code)}), Code);
    }
}

// --- TFileStream ---

TFileStream::TFileStream(const AnsiString& AFileName, Word Mode) : THandleStream(-1), FFileName(AFileName) {
    Open(Mode, 0666);
}

TFileStream::TFileStream(const AnsiString& AFileName, Word Mode, Cardinal Rights)
    : THandleStream(-1), FFileName(AFileName) {
    Open(Mode, Rights);
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) FileClose(FHandle);
}

void TFileStream::Open(Word Mode, Cardinal Rights) {
    // Compared as a whole value: any other Mode goes to FileOpen with its share bits.
    const bool Create = Mode == fmCreate;
    FHandle = Create ? FileCreate(FFileName, static_cast<Integer>(Rights)) : FileOpen(FFileName, Mode);
    if (FHandle >= 0) return;
    // Must be read straight after the failed call, before building the message can change it.
    const int Code = errno;
    const char* Text = Code == EBUSY ? SharingViolationText : std::strerror(Code);
    // The user reads the path as the system writes it.
    const AnsiString Shown = ShownFileName(FFileName);
    if (Create) throw EFCreateError("Cannot create file \"%s\". %s", {Shown, Text});
    throw EFOpenError("Cannot open file \"%s\". %s", {Shown, Text});
}

void TFileStream::ReadBufferFailed(LongInt Count, LongInt Done) {
    // With no error code the file simply ended. The position has already moved by Done, so it is
    // taken off again: 40 of 100 bytes read from 200 leave the position at 240, and the text says
    // byte 200.
    AnsiString Why = FLastError != 0 ? StreamFailureReason(FLastError)
                                     : "the file ends early (" + std::to_string(Done) + " of " +
                                           std::to_string(Count) + " bytes read at byte " +
                                           std::to_string(GetPosition() - Done) + ")";
    EReadError E(NamedStreamErrorText(false, FFileName, Why));
    // An ErrorCode of 0 tells a handler that the file ended early rather than failed.
    E.ErrorCode = FLastError;
    throw E;
}

void TFileStream::WriteBufferFailed(LongInt Count, LongInt Done) {
    // A write that takes nothing without a reason has found no room.
    const Integer Code = FLastError != 0 ? FLastError : ENOSPC;
    AnsiString Why = StreamFailureReason(Code);
    if (Done > 0) Why += " (" + std::to_string(Done) + " of " + std::to_string(Count) + " bytes written)";
    EWriteError E(NamedStreamErrorText(true, FFileName, Why));
    E.ErrorCode = Code;
    throw E;
}

// --- TCustomMemoryStream ---

LongInt TCustomMemoryStream::Read(void* Buffer, LongInt Count) {
    // Seek doesn't limit the position, so it may lie before the start or past the end; both read
    // as no data.
    if (FPosition < 0 || Count <= 0) return 0;
    Int64 Avail = FSize - FPosition;
    if (Avail <= 0) return 0;
    LongInt N = static_cast<LongInt>(std::min<Int64>(Avail, Count));
    KELDRO_ASSERT(FPosition >= 0 && FPosition + N <= FSize);
    std::memcpy(Buffer, static_cast<const char*>(FMemory) + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soCurrent:
        FPosition += Offset;
        break;
    // Offset is added, so moving back from the end takes a negative one: size 10 and offset -4
    // give 6.
    case soEnd:
        FPosition = FSize + Offset;
        break;
    default:
        FPosition = Offset;
        break;
    }
    return FPosition;
}

// Only records the block: nothing is copied or freed, and the position stays where it was.
void TCustomMemoryStream::SetPointer(Pointer Ptr, Int64 Size) {
    FMemory = Ptr;
    FSize = Size < 0 ? 0 : Size;
}

// Writes the whole contents regardless of FPosition, which doesn't change. Pieces of at most 1 GB
// keep each count within LongInt.
void TCustomMemoryStream::SaveToStream(TStream* Stream) {
    Int64 Done = 0;
    while (Done < FSize) {
        LongInt N = static_cast<LongInt>(std::min<Int64>(FSize - Done, 1 << 30));
        Stream->WriteBuffer(static_cast<const char*>(FMemory) + Done, N);
        Done += N;
    }
}

void TCustomMemoryStream::SaveToFile(const AnsiString& FileName) {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

// --- TMemoryStream ---

TMemoryStream::~TMemoryStream() {
    std::free(FMemory);
}

// Changes NewCapacity to the size really allocated, which SetCapacity then records. FMemory itself
// is left for the caller to update.
Pointer TMemoryStream::Realloc(Int64& NewCapacity) {
    if (NewCapacity <= 0) {
        NewCapacity = 0;
        std::free(FMemory);
        return nullptr;
    }
    // Whole 8 KB blocks, so that small writes do not reallocate each time.
    constexpr Int64 Delta = 0x2000;
    // Rounding by mask works because Delta is a power of two: 1 and 8192 give 8192, 8193 gives
    // 16384.
    NewCapacity = (NewCapacity + Delta - 1) & ~(Delta - 1);
    if (static_cast<UInt64>(NewCapacity) > SIZE_MAX / 2) RaiseMemoryStreamError();
    void* Result = std::realloc(FMemory, static_cast<size_t>(NewCapacity));
    // A failed realloc keeps the old block, and the throw comes before SetCapacity assigns
    // anything, so the stream still holds its data.
    if (!Result) RaiseMemoryStreamError();
    return Result;
}

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
    FMemory = Realloc(NewCapacity);
    FCapacity = NewCapacity;
    // Shrinking the block cuts the contents, as FSize may never exceed FCapacity.
    if (FSize > FCapacity) FSize = FCapacity;
}

void TMemoryStream::SetSize(Int64 NewSize) {
    if (NewSize < 0) NewSize = 0;
    if (NewSize > FCapacity) SetCapacity(NewSize);
    KELDRO_ASSERT(NewSize <= FCapacity && FSize <= FCapacity);
    // Bytes gained are cleared, since they may be fresh memory or leftovers from before an earlier
    // shrink.
    if (NewSize > FSize)
        std::memset(static_cast<char*>(FMemory) + FSize, 0, static_cast<size_t>(NewSize - FSize));
    FSize = NewSize;
    if (FPosition > NewSize) FPosition = NewSize;
}

LongInt TMemoryStream::Write(const void* Buffer, LongInt Count) {
    if (FPosition < 0 || Count <= 0) return 0;
    Int64 End = FPosition + Count;
    if (End > FSize) {
        // With a capacity of 8192, writing one byte more asks for max(8193, 12288), which Realloc
        // rounds up to 16384.
        if (End > FCapacity) {
            // Grow by half again, so that writing byte by byte stays linear.
            SetCapacity(std::max<Int64>(End, FCapacity + FCapacity / 2));
        }
        // Bytes between the old end and a position seeked past it read as zero.
        if (FPosition > FSize)
            std::memset(static_cast<char*>(FMemory) + FSize, 0, static_cast<size_t>(FPosition - FSize));
        FSize = End;
    }
    KELDRO_ASSERT(FPosition >= 0 && End <= FSize && FSize <= FCapacity);
    std::memcpy(static_cast<char*>(FMemory) + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = End;
    return Count;
}

void TMemoryStream::Clear() {
    SetCapacity(0);
    FSize = 0;
    FPosition = 0;
}

// Replaces the contents with the entire source, rewound first. The size is set before reading so
// the block is large enough; a failed read leaves that new size in place.
void TMemoryStream::LoadFromStream(TStream* Stream) {
    Stream->SetPosition(0);
    Int64 Count = Stream->GetSize();
    SetSize(Count);
    Int64 Done = 0;
    while (Done < Count) {
        LongInt N = static_cast<LongInt>(std::min<Int64>(Count - Done, 1 << 30));
        Stream->ReadBuffer(static_cast<char*>(FMemory) + Done, N);
        Done += N;
    }
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

// --- TStringStream ---

LongInt TStringStream::Read(void* Buffer, LongInt Count) {
    Int64 Avail = GetSize() - FPosition;
    // No test for a negative position is needed, because Seek in this class keeps it between 0 and
    // the size.
    if (Count <= 0 || Avail <= 0) return 0;
    LongInt N = static_cast<LongInt>(std::min<Int64>(Avail, Count));
    std::memcpy(Buffer, FDataString.data() + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

LongInt TStringStream::Write(const void* Buffer, LongInt Count) {
    if (Count <= 0) return 0;
    // Overwrites in place and extends only past the end: the text after the
    // written bytes is kept.
    size_t End = static_cast<size_t>(FPosition) + static_cast<size_t>(Count);
    // FPosition never lies past the end, so no gap arises: writing "XYZ" at 4 in "abcdef" gives
    // End 7 and "abcdXYZ".
    if (End > FDataString.size()) FDataString.resize(End);
    std::memcpy(FDataString.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = static_cast<Int64>(End);
    return Count;
}

Int64 TStringStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soCurrent:
        FPosition += Offset;
        break;
    case soEnd:
        FPosition = GetSize() + Offset;
        break;
    default:
        FPosition = Offset;
        break;
    }
    // Unlike the memory stream, seeking to 10 in a text of 5 stops at 5 and returns 5.
    FPosition = std::clamp<Int64>(FPosition, 0, GetSize());
    return FPosition;
}

void TStringStream::SetSize(Int64 NewSize) {
    if (NewSize < 0) NewSize = 0;
    // Growing pads the text with null characters.
    FDataString.resize(static_cast<size_t>(NewSize));
    if (FPosition > NewSize) FPosition = NewSize;
}

// Near the end it returns what is left, and at the end an empty text, without an error.
AnsiString TStringStream::ReadString(LongInt Count) {
    Int64 Avail = GetSize() - FPosition;
    if (Count <= 0 || Avail <= 0) return AnsiString();
    size_t N = static_cast<size_t>(std::min<Int64>(Avail, Count));
    AnsiString Result = FDataString.substr(static_cast<size_t>(FPosition), N);
    FPosition += static_cast<Int64>(N);
    return Result;
}

// Stores the bare characters with no length or terminator, so a reader must know how many to ask
// ReadString for.
void TStringStream::WriteString(const AnsiString& S) {
    WriteBuffer(S.data(), static_cast<LongInt>(S.size()));
}
