/*
 * Gives the table engine's tests their scratch directories, whole-file reads and writes, tables
 * opened as TDbfFile, and typed access to a raw record buffer. The Set and Get helpers find a
 * field by name and go through EncodeField or DecodeField; they change or read the caller's
 * buffer, and moving that buffer to or from the table is left to the caller. Memo text takes one
 * more step, since the record holds just a block number.
 */
#include "DbfTestSupport.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <cstdlib>
#include <stdlib.h>

TDbfTempDir::TDbfTempDir() {
    char Template[] = "/tmp/keldro-dbf-XXXXXX";
    // mkdtemp fills in the X characters in place and returns the local array, so the name is
    // copied into FOS. FOS keeps the system's form for the clean-up, FPath the engine's form.
    FOS = ::mkdtemp(Template);
    FPath = PathFromOS(FOS);
}

TDbfTempDir::~TDbfTempDir() {
    // Removes the directory with its contents. A test should declare the directory before its
    // datasets, so that they are destroyed first.
    std::system(("rm -rf '" + FOS + "'").c_str());
}

AnsiString TDbfTempDir::operator/(const AnsiString& Name) const {
    // An empty Name gives the directory with a trailing backslash, which is how the tests obtain a
    // file path for a dataset.
    return FPath + "\\" + Name;
}

std::vector<Byte> ReadAllBytes(const AnsiString& FileName) {
    // Sharing is not denied, so a file can be read while a dataset still has it open.
    TFileStream S(FileName, fmOpenRead | fmShareDenyNone);
    std::vector<Byte> Bytes(static_cast<std::size_t>(S.GetSize()));
    if (!Bytes.empty()) S.ReadBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    return Bytes;
}

void WriteAllBytes(const AnsiString& FileName, const std::vector<Byte>& Bytes) {
    // fmCreate replaces an existing file, so no old bytes remain behind shorter content.
    TFileStream S(FileName, fmCreate);
    if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
}

std::unique_ptr<TDbfFile> OpenDbf(const AnsiString& FileName, TPagedFileMode Mode, TXBaseVersion Version) {
    auto File = std::make_unique<TDbfFile>();
    File->SetFileName(FileName);
    File->SetMode(Mode);
    File->SetDbfVersion(Version);
    File->Open();
    return File;
}

void CreateDbf(const AnsiString& FileName, TXBaseVersion Version, TDbfFieldDefs* Defs) {
    // The file is closed again below, so that a test can reopen it in a mode other than exclusive
    // create.
    auto File = OpenDbf(FileName, pfExclusiveCreate, Version);
    File->CreateTable(Defs);
    File->Close();
}

#include "storage/dbf/DbfIdxFile.h"
#include "storage/dbf/DbfMemo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TDbfFieldDef* Def(TDbfFile& File, const AnsiString& Name) {
    TDbfFieldDef* D = File.FindField(Name);
    // A mistyped field name ends the test with that name in the message, so the helpers below can
    // use the result unchecked.
    if (!D) throw std::runtime_error("no field " + Name);
    return D;
}

} // namespace

void SetStr(TDbfFile& File, Byte* Rec, const AnsiString& Name, const AnsiString& Value) {
    File.EncodeField(Def(File, Name), ftString, true, Rec, Value.c_str());
}

AnsiString GetStr(TDbfFile& File, const Byte* Rec, const AnsiString& Name) {
    TDbfFieldDef* D = Def(File, Name);
    // One byte beyond the field's width leaves room for the closing zero when the text fills the
    // field.
    std::vector<char> Buf(static_cast<std::size_t>(D->GetSize()) + 1);
    if (!File.DecodeField(D, ftString, true, Buf.data(), Rec)) return AnsiString();
    return AnsiString(Buf.data());
}

void SetInt(TDbfFile& File, Byte* Rec, const AnsiString& Name, Integer Value) {
    File.EncodeField(Def(File, Name), ftInteger, true, Rec, &Value);
}

bool GetInt(TDbfFile& File, const Byte* Rec, const AnsiString& Name, Integer& Value) {
    // Cleared first, so a field without a value does not leave the caller's earlier number in
    // place; the return value tells it from a stored zero.
    Value = 0;
    return File.DecodeField(Def(File, Name), ftInteger, true, &Value, Rec);
}

void SetBool(TDbfFile& File, Byte* Rec, const AnsiString& Name, bool Value) {
    // Booleans cross this interface as 16-bit integers, so the address of a bool would not do.
    const int16_t V = Value ? 1 : 0;
    File.EncodeField(Def(File, Name), ftBoolean, true, Rec, &V);
}

bool GetBool(TDbfFile& File, const Byte* Rec, const AnsiString& Name) {
    int16_t V = 0;
    File.DecodeField(Def(File, Name), ftBoolean, true, &V, Rec);
    return V != 0;
}

void SetDate(TDbfFile& File, Byte* Rec, const AnsiString& Name, TDateTime Value) {
    // Dates pass false where the other helpers pass true, with a TDateTime as the buffer.
    File.EncodeField(Def(File, Name), ftDate, false, Rec, &Value);
}

TDateTime GetDate(TDbfFile& File, const Byte* Rec, const AnsiString& Name) {
    TDateTime V = 0;
    if (!File.DecodeField(Def(File, Name), ftDate, false, &V, Rec)) return 0;
    return V;
}

void SetMemo(TDbfFile& File, Byte* Rec, const AnsiString& Name, const AnsiString& Value) {
    TDbfFieldDef* D = Def(File, Name);
    Integer Block = 0;
    File.DecodeField(D, ftInteger, true, &Block, Rec);
    // The old text is read just for its length, which WriteMemo wants along with the old block
    // number.
    TMemoryStream Old;
    File.GetMemoFile()->ReadMemo(Block, &Old);
    TStringStream S(Value);
    File.GetMemoFile()->WriteMemo(Block, static_cast<Integer>(Old.GetSize()), &S);
    // Encoded after the write, because a new memo gets its block number there. The record buffer
    // must still be written by the caller.
    File.EncodeField(D, ftInteger, true, Rec, &Block);
}

AnsiString GetMemo(TDbfFile& File, const Byte* Rec, const AnsiString& Name) {
    Integer Block = 0;
    if (!File.DecodeField(Def(File, Name), ftInteger, true, &Block, Rec)) return AnsiString();
    TStringStream S;
    File.GetMemoFile()->ReadMemo(Block, &S);
    return S.GetDataString();
}

// As an example, "price:F8,2" gives the name price, type F and the rest "8,2", hence size 8 and
// precision 2. An item needs a colon followed by a type letter; the size is optional.
void AddDefs(TDbfFieldDefs* Defs, const std::string& Layout) {
    std::stringstream In(Layout);
    std::string Item;
    while (std::getline(In, Item, ';')) {
        if (Item.empty()) continue;
        const auto Colon = Item.find(':');
        const AnsiString Name = Item.substr(0, Colon);
        const char T = Item[Colon + 1];
        Integer Size = 0, Prec = 0;
        const std::string Rest = Item.substr(Colon + 2);
        if (!Rest.empty()) {
            const auto Comma = Rest.find(',');
            Size = std::stoi(Rest.substr(0, Comma));
            if (Comma != std::string::npos) Prec = std::stoi(Rest.substr(Comma + 1));
        }
        // An unlisted letter stays a string with the size as written, since the default of 20 is
        // applied under S alone.
        TFieldType Type = ftString;
        switch (T) {
        case 'S':
            Type = ftString;
            if (Size == 0) Size = 20;
            break;
        case 'I':
            Type = ftInteger;
            break;
        case 'L':
            Type = ftBoolean;
            break;
        case 'D':
            Type = ftDate;
            break;
        case 'M':
            Type = ftMemo;
            break;
        case 'B':
            Type = ftBlob;
            break;
        case 'F':
            Type = ftFloat;
            break;
        case 'T':
            Type = ftDateTime;
            break;
        case 'A':
            Type = ftAutoInc;
            break;
        }
        Defs->Add(Name, Type, Size, Prec);
    }
}

TEntries Entries(TIndexFile& Idx) {
    TEntries Out;
    // The loop calls Next before reading an entry, so First has to leave the index ahead of the
    // first one. The index's position is moved by this.
    Idx.First();
    while (Idx.Next())
        Out.emplace_back(Idx.CurrentRecord(), Idx.CurrentKey());
    return Out;
}

// Body must throw to report a failure: an expectation that fails in the child is recorded in the
// child's copy of the test state and does not change the exit code.
void InAnotherProcess(const std::function<void()>& Body) {
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        int Code = 0;
        try {
            Body();
        } catch (...) {
            // Catching everything keeps an exception from unwinding into the child's copy of the
            // test runner.
            Code = 2;
        }
        ::_exit(Code);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    // Death by a signal fails here as well, since WIFEXITED is then false.
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}
