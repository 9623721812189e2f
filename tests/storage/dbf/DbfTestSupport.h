// Helpers shared by the dBase engine's tests: a scratch directory, whole-file
// reads and a table opened on a path.
#pragma once

#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/PagedFile.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TIndexFile;

// A stream with room for Room bytes, as a disk that fills up has: a write
// past it falls short, the system's reason being ENOSPC.
class TStreamWithRoom : public TMemoryStream {
public:
    explicit TStreamWithRoom(Int64 Room) : FRoom(Room) {}
    LongInt Write(const void* Buffer, LongInt Count) override {
        const Int64 Left = std::max<Int64>(FRoom - GetPosition(), 0);
        const auto Taken = static_cast<LongInt>(std::min<Int64>(Count, Left));
        if (Taken < Count) errno = ENOSPC;
        return Taken > 0 ? TMemoryStream::Write(Buffer, Taken) : 0;
    }

private:
    Int64 FRoom;
};

class TDbfTempDir {
public:
    TDbfTempDir();
    ~TDbfTempDir();
    // The engine's form of Dir + "\" + Name.
    AnsiString operator/(const AnsiString& Name) const;
    const std::string& OS() const { return FOS; }

private:
    std::string FOS;
    AnsiString FPath;
};

std::vector<Byte> ReadAllBytes(const AnsiString& FileName);
void WriteAllBytes(const AnsiString& FileName, const std::vector<Byte>& Bytes);

// A table file on FileName, opened in Mode at Version.
std::unique_ptr<TDbfFile> OpenDbf(const AnsiString& FileName, TPagedFileMode Mode,
                                  TXBaseVersion Version = xBaseIV);
// Creates FileName with Defs (exclusive create) and closes it again.
void CreateDbf(const AnsiString& FileName, TXBaseVersion Version, TDbfFieldDefs* Defs);

// Field access on a record buffer by field name (the field must exist).
void SetStr(TDbfFile& File, Byte* Rec, const AnsiString& Name, const AnsiString& Value);
AnsiString GetStr(TDbfFile& File, const Byte* Rec, const AnsiString& Name);
void SetInt(TDbfFile& File, Byte* Rec, const AnsiString& Name, Integer Value);
bool GetInt(TDbfFile& File, const Byte* Rec, const AnsiString& Name, Integer& Value);
void SetBool(TDbfFile& File, Byte* Rec, const AnsiString& Name, bool Value);
bool GetBool(TDbfFile& File, const Byte* Rec, const AnsiString& Name);
void SetDate(TDbfFile& File, Byte* Rec, const AnsiString& Name, TDateTime Value);
TDateTime GetDate(TDbfFile& File, const Byte* Rec, const AnsiString& Name);
// Memo fields: the text goes to the memo file, the block number into the record.
void SetMemo(TDbfFile& File, Byte* Rec, const AnsiString& Name, const AnsiString& Value);
AnsiString GetMemo(TDbfFile& File, const Byte* Rec, const AnsiString& Name);

// A list of field definitions from "name:type[size[,dec]];..." with type
// S (string), I (integer), L (boolean), D (date), M (memo), B (blob),
// F (float), T (date-time), A (auto-generated integer).
void AddDefs(TDbfFieldDefs* Defs, const std::string& Layout);

// The entries of a tag in index order: record and key.
using TEntries = std::vector<std::pair<Integer, std::vector<Byte>>>;
TEntries Entries(TIndexFile& Idx);

// Runs Body in a process of its own and waits for it to end well.
void InAnotherProcess(const std::function<void()>& Body);
