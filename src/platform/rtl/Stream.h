// Streams: the abstract byte stream and its file, handle, memory and string
// kinds.
//
// Positions and sizes are Int64 byte offsets from the start of the stream.
// A stream that overrides Seek must add `using TStream::Seek;` so that the
// old Word-origin form (soFromBeginning/soFromCurrent/soFromEnd) stays
// visible through the derived class.
#pragma once

#include "platform/rtl/Object.h"

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// Origins of the old Seek form.
constexpr Word soFromBeginning = 0;
constexpr Word soFromCurrent = 1;
constexpr Word soFromEnd = 2;

// File open modes: one access mode or'ed with one share mode; fmCreate
// creates (or empties) the file and opens it for reading and writing.
constexpr Word fmCreate = 0xFFFF;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

class TStream : public TObject {
    K_CLASS(TStream, TObject)
public:
    // Reads up to Count bytes; returns how many were read (0 at the end).
    virtual LongInt Read(void* Buffer, LongInt Count) = 0;
    // Writes up to Count bytes; returns how many were written.
    virtual LongInt Write(const void* Buffer, LongInt Count) = 0;
    // Moves the position; returns the new position from the start.
    virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;
    // The old form; Origin is soFromBeginning, soFromCurrent or soFromEnd.
    Int64 Seek(Int64 Offset, Word Origin);

    // Read/Write all of Count bytes or raise EReadError "Stream read error" /
    // EWriteError "Stream write error"; a file stream adds the file and the
    // reason (see NamedStreamErrorText).
    void ReadBuffer(void* Buffer, LongInt Count);
    void WriteBuffer(const void* Buffer, LongInt Count);

    // Copies Count bytes from Source's position; Count 0 copies the whole of
    // Source from its start. Returns the number of bytes copied.
    Int64 CopyFrom(TStream* Source, Int64 Count);

    Int64 GetPosition() { return Seek(Int64(0), soCurrent); }
    void SetPosition(Int64 Value) { Seek(Value, soBeginning); }
    virtual Int64 GetSize();
    // The base stream cannot change its size; handle and memory streams can.
    virtual void SetSize(Int64 NewSize);

protected:
    // Raised when ReadBuffer or WriteBuffer moved Done of Count bytes.
    [[noreturn]] virtual void ReadBufferFailed(LongInt Count, LongInt Done);
    [[noreturn]] virtual void WriteBufferFailed(LongInt Count, LongInt Done);
};

// The text of a read (Write false) or write that stopped in a named file:
// "Stream read error in \"<file>\": <why>." ("Stream write error ..." for a
// write), the file as the system writes it. Starts with the plain text, so
// that callers matching it still do.
AnsiString NamedStreamErrorText(bool Write, const AnsiString& FileName, const AnsiString& Why);
// Why a read or write failed with errno Code, as the user can act on it:
// "the disk is full" where there was no room, else the system's text.
AnsiString StreamFailureReason(Integer Code);

// A stream over an open POSIX file descriptor the caller owns.
class THandleStream : public TStream {
    K_CLASS(THandleStream, TStream)
public:
    explicit THandleStream(Integer AHandle) : FHandle(AHandle) {}

    using TStream::Seek;
    LongInt Read(void* Buffer, LongInt Count) override;
    LongInt Write(const void* Buffer, LongInt Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    void SetSize(Int64 NewSize) override;

    Integer GetHandle() const { return FHandle; }

protected:
    Integer FHandle;
    // The errno of the last read or write that stopped on an error; 0 when
    // it stopped at the end of the file (or took nothing without a reason).
    Integer FLastError = 0;
};

// A stream over a named file, opened with a mode made of fm* constants.
// Raises EFCreateError "Cannot create file \"%s\". %s" or EFOpenError
// "Cannot open file \"%s\". %s" (the second %s is the system's error text).
// Share modes are enforced between all handles opened through TFileStream,
// in this process and in others (see FileOpen in Files.h).
class TFileStream : public THandleStream {
    K_CLASS(TFileStream, THandleStream)
public:
    TFileStream(const AnsiString& AFileName, Word Mode);
    TFileStream(const AnsiString& AFileName, Word Mode, Cardinal Rights);
    ~TFileStream() override;

    const AnsiString& GetFileName() const { return FFileName; }

protected:
    // Name the file and the reason: "the file ends early" for a read that
    // found the end, the system's reason for one that failed.
    [[noreturn]] void ReadBufferFailed(LongInt Count, LongInt Done) override;
    [[noreturn]] void WriteBufferFailed(LongInt Count, LongInt Done) override;

private:
    void Open(Word Mode, Cardinal Rights);
    AnsiString FFileName;
};

// A stream over a block of memory it does not grow; Read and Seek only.
class TCustomMemoryStream : public TStream {
    K_CLASS(TCustomMemoryStream, TStream)
public:
    using TStream::Seek;
    LongInt Read(void* Buffer, LongInt Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 GetSize() override { return FSize; }

    void SaveToStream(TStream* Stream);
    void SaveToFile(const AnsiString& FileName);

    Pointer GetMemory() const { return FMemory; }

protected:
    void SetPointer(Pointer Ptr, Int64 Size);

    // Invariant: 0 <= FSize (<= the capacity of a TMemoryStream). FPosition
    // may lie past FSize, or before 0 after such a Seek: Read and Write then
    // move nothing.
    Pointer FMemory = nullptr;
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

// A growable stream in memory. Capacity grows in steps so that writing
// byte by byte stays linear.
class TMemoryStream : public TCustomMemoryStream {
    K_CLASS(TMemoryStream, TCustomMemoryStream)
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;

    LongInt Write(const void* Buffer, LongInt Count) override;
    void SetSize(Int64 NewSize) override;

    void Clear();
    void LoadFromStream(TStream* Stream);
    void LoadFromFile(const AnsiString& FileName);

    Int64 GetCapacity() const { return FCapacity; }
    void SetCapacity(Int64 NewCapacity);

protected:
    // Returns a block for NewCapacity bytes holding the current contents.
    virtual Pointer Realloc(Int64& NewCapacity);

private:
    Int64 FCapacity = 0;
};

// A stream over an AnsiString, which grows as it is written.
class TStringStream : public TStream {
    K_CLASS(TStringStream, TStream)
public:
    explicit TStringStream(const AnsiString& AString = AnsiString()) : FDataString(AString) {}

    using TStream::Seek;
    LongInt Read(void* Buffer, LongInt Count) override;
    LongInt Write(const void* Buffer, LongInt Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 GetSize() override { return static_cast<Int64>(FDataString.size()); }
    void SetSize(Int64 NewSize) override;

    // Reads up to Count bytes from the position.
    AnsiString ReadString(LongInt Count);
    // Writes S at the position.
    void WriteString(const AnsiString& S);

    const AnsiString& GetDataString() const { return FDataString; }

private:
    AnsiString FDataString;
    Int64 FPosition = 0;
};
