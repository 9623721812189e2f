// Stream formats: the framework's steps, the binary format's round trip and
// its refusal of bad bytes, persistence through ".$$$", the delta handler.
#include "storage/memtable/MemTableFormat.h"
#include "storage/memtable/MemTableTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Builds the table most tests here save: one record with a value in each field, one of Nulls only,
// and one of empty texts, negative numbers, a false and Nulls, so that a round trip has to tell
// these apart.
std::unique_ptr<TkbmMemTable> Sample() {
    auto T = MakeTable({{"S", ftString, 30},
                        {"I", ftInteger},
                        {"L", ftLargeint},
                        {"F", ftFloat},
                        {"D", ftDate},
                        {"DT", ftDateTime},
                        {"B", ftBoolean},
                        {"W", ftWideString, 10},
                        {"M", ftMemo},
                        {"BL", ftBlob}});
    // Values chosen to expose lossy paths: 2^62 + 1 has no exact double, so a detour through
    // floating point would change it, and the blob starts with a zero byte, so its length is
    // passed explicitly and text that stops at the first zero would lose it all.
    AddRecord(T.get(), {Variant("one"), Variant(1), Variant(static_cast<long long>((Int64(1) << 62) + 1)),
                        Variant(2.5), VarFromDateTime(EncodeDate(2024, 2, 29)),
                        VarFromDateTime(EncodeDateTime(2020, 1, 2, 3, 4, 5, 6)), Variant(true),
                        Variant(WideString(u"w\u00e9")), Variant("memo"), Variant(AnsiString("\0\1\2", 3))});
    AddRecord(T.get(), {Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()});
    // The empty memo counts as Null once stored: the round trip test expects "<null>" for M in
    // this record.
    AddRecord(T.get(), {Variant(""), Variant(-7), Variant(static_cast<long long>(-1)), Variant(-0.125),
                        Null(), Null(), Variant(false), Variant(WideString(u"")), Variant(""), Null()});
    return T;
}

// Reads the table through its own cursor, so only the records it currently shows are returned and
// the cursor is left at the end. Values are compared as text; Null becomes "<null>" to keep it
// apart from an empty string.
std::vector<std::vector<std::string>> Rows(TDataSet* T) {
    std::vector<std::vector<std::string>> Result;
    T->First();
    while (!T->Eof()) {
        std::vector<std::string> R;
        for (Integer I = 0; I < T->GetFieldCount(); ++I) {
            TField* F = T->GetField(I);
            R.push_back(F->IsNull() ? std::string("<null>") : F->GetAsString());
        }
        Result.push_back(R);
        T->Next();
    }
    return Result;
}

TEST(MemTableFormat, BinaryFormatRoundTrips) {
    auto T = Sample();
    TkbmBinaryStreamFormat Format;
    TMemoryStream Stream;
    T->SaveToStreamViaFormat(&Stream, &Format);
    // The signature alone takes four bytes, so a larger size means that something follows it.
    EXPECT_GT(Stream.GetSize(), 4);
    // Same fields as the source but no records, so every row compared below must have come from
    // the stream.
    auto U = Sample();
    U->EmptyTable();
    U->LoadFromStreamViaFormat(&Stream, &Format);
    EXPECT_EQ(U->GetRecNo(), 1); // a load ends on the first record
    EXPECT_EQ(Rows(U.get()), Rows(T.get()));
    // A reader with fewer fields takes what it has.
    auto V = MakeTable({{"I", ftInteger}, {"X", ftString, 3}, {"M", ftMemo}});
    V->LoadFromStreamViaFormat(&Stream, &Format);
    EXPECT_EQ(Column(V.get(), "I"), (std::vector<std::string>{"1", "<null>", "-7"}));
    EXPECT_EQ(Column(V.get(), "M"), (std::vector<std::string>{"memo", "<null>", "<null>"}));
    EXPECT_EQ(Column(V.get(), "X"), (std::vector<std::string>{"<null>", "<null>", "<null>"}));
}

TEST(MemTableFormat, BaseFormatWritesNothingAndCannotRead) {
    auto T = Sample();
    TkbmCustomStreamFormat Format;
    TMemoryStream Stream;
    // Bytes put in beforehand show that a save empties the stream first; a size of 0 on a fresh
    // stream would prove nothing.
    Stream.WriteBuffer("junk", 4);
    T->SaveToStreamViaFormat(&Stream, &Format);
    EXPECT_EQ(Stream.GetSize(), 0);
    try {
        T->LoadFromStreamViaFormat(&Stream, &Format);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Couldnt determine field count for load.");
    }
    try {
        T->SaveToStreamViaFormat(&Stream, nullptr);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "No format specified.");
    }
    // Neither the failed load nor the refused save may cost the table its three records or leave
    // it marked as loading.
    EXPECT_EQ(T->GetRecordCount(), 3);
    EXPECT_FALSE(T->GetIsLoading());
}

TEST(MemTableFormat, BadStreamsAreRefused) {
    auto T = Sample();
    TkbmBinaryStreamFormat Format;
    TMemoryStream Good;
    T->SaveToStreamViaFormat(&Good, &Format);
    // Copied with an explicit size because the stream holds zero bytes.
    const AnsiString Bytes(static_cast<const char*>(Good.GetMemory()),
                           static_cast<std::size_t>(Good.GetSize()));
    struct Case {
        const char* Name;
        AnsiString Data;
    };
    // Each case breaks one thing. The final byte is the end marker, so cutting one byte removes
    // just that, while cutting three also takes two bytes of the last record. The field count case
    // keeps the right signature, so that the refusal comes from the count after it.
    std::vector<Case> Cases = {
        {"empty", ""},
        {"signature", "XMT1" + Bytes.substr(4)},
        {"truncated header", Bytes.substr(0, 9)},
        {"truncated record", Bytes.substr(0, Bytes.size() - 3)},
        {"no end marker", Bytes.substr(0, Bytes.size() - 1)},
        {"too many fields", AnsiString("KMT1\xff\xff", 6)},
    };
    AnsiString Huge = Bytes;
    // The last record closes with a Null blob, so the byte before the end marker belongs to that
    // field's length and not to any data.
    Huge[Huge.size() - 2] = '\x7f'; // a length far beyond the stream
    Cases.push_back({"length", Huge});
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The reader has only three of the ten fields. The damaged length belongs to BL, which
        // this table lacks, so lengths of skipped fields have to be checked as well.
        auto U = MakeTable({{"S", ftString, 30}, {"I", ftInteger}, {"M", ftMemo}});
        TMemoryStream S;
        S.WriteBuffer(C.Data.data(), static_cast<LongInt>(C.Data.size()));
        EXPECT_THROW(U->LoadFromStreamViaFormat(&S, &Format), EMemTableError);
        // A load that throws must still put the table back into browse state and clear the loading
        // flag, otherwise the table would be unusable after a bad stream.
        EXPECT_EQ(U->GetState(), dsBrowse);
        EXPECT_FALSE(U->GetIsLoading());
    }
}

TEST(MemTableFormat, FixturesLoadWithoutHarm) {
    const std::string Dir = std::string(KELDRO_FIXTURES) + "/memtable/";
    for (const char* Name : {"stream_huge_length.bin", "stream_bad_marker.bin", "stream_wide_count.bin"}) {
        SCOPED_TRACE(Name);
        std::ifstream In(Dir + Name, std::ios::binary);
        // Without this stop a missing fixture would give an empty stream, whose refusal is
        // accepted below, and the test would pass without having read anything.
        ASSERT_TRUE(In.good());
        std::stringstream Buf;
        Buf << In.rdbuf();
        const std::string Data = Buf.str();
        auto U = MakeTable({{"S", ftString, 30}, {"I", ftInteger}, {"W", ftWideString, 10}, {"M", ftMemo}});
        TMemoryStream S;
        S.WriteBuffer(Data.data(), static_cast<LongInt>(Data.size()));
        // Both outcomes are accepted, a load or an EMemTableError; an exception of another type
        // fails the test.
        try {
            U->LoadFromStreamViaFormat(&S, new TkbmBinaryStreamFormat(U.get()));
        } catch (EMemTableError&) {
        }
        // The walk itself is the check: it reads every field of whatever records were loaded
        // before a refusal. The size follows from the field count.
        for (const auto& R : Rows(U.get()))
            EXPECT_EQ(R.size(), 4u);
    }
}

TEST(MemTableFormat, PersistenceRenamesThroughTempFile) {
    // mkdtemp replaces the X characters in place, so this must be a writable array; afterwards it
    // holds the directory's name, which rmdir needs at the end.
    char Template[] = "/tmp/kbmpersistXXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    const AnsiString File = AnsiString(Template) + "/table.kbm";
    // Declared outside the blocks so that it outlives each table that refers to it.
    TkbmBinaryStreamFormat Format;
    {
        // The table is created closed, because the persistence settings have to be in place before
        // Open, which reads the file, and Close, which writes it.
        auto T = MakeTable({{"N", ftInteger}}, false);
        T->SetPersistentFormat(&Format);
        T->SetPersistentFile(File);
        T->SetPersistent(true);
        T->Open();
        // Opening without an existing file is no error and creates none; the file first appears on
        // Close.
        EXPECT_FALSE(FileExists(File));
        AddRecord(T.get(), {Variant(1)});
        AddRecord(T.get(), {Variant(2)});
        std::vector<std::string> Seen;
        // The handler runs during the save and notes which file is being written. The cast relies
        // on persistence saving through a file stream; a save to another kind of stream would make
        // it invalid.
        T->OnSave = [&Seen](TDataSet*, TkbmMemTableStorageType, TStream* S) {
            Seen.push_back(static_cast<TFileStream*>(S)->GetFileName());
        };
        T->Close();
        ASSERT_EQ(Seen.size(), 1u);
        // The data goes to the ".$$$" name first. After Close only the final name may remain, so
        // the real file is replaced by a finished one.
        EXPECT_EQ(Seen[0], ChangeFileExt(File, ".$$$"));
        EXPECT_TRUE(FileExists(File));
        EXPECT_FALSE(FileExists(ChangeFileExt(File, ".$$$")));
    }
    {
        auto T = MakeTable({{"N", ftInteger}}, false);
        T->SetPersistentFormat(&Format);
        T->SetPersistentFile(File);
        T->SetPersistent(true);
        T->SetPersistentBackup(true);
        T->SetPersistentBackupExt(".bak");
        T->Open();
        // Nothing but the file links this table to the one before, so 1 and 2 show that Open
        // loaded it.
        EXPECT_EQ(Column(T.get(), "N"), (std::vector<std::string>{"1", "2"}));
        AddRecord(T.get(), {Variant(3)});
        T->Close();
        EXPECT_TRUE(FileExists(ChangeFileExt(File, ".bak")));
    }
    {
        // Not persistent: the file is never touched.
        auto T = MakeTable({{"N", ftInteger}}, false);
        T->SetPersistentFormat(&Format);
        T->SetPersistentFile(File);
        T->Open();
        // The file holds three records by now, but SetPersistent was not called, so Open reads
        // none. Loading the file explicitly afterwards shows that Close did not overwrite it with
        // the empty table.
        EXPECT_EQ(T->GetRecordCount(), 0);
        T->Close();
        auto U = MakeTable({{"N", ftInteger}});
        U->LoadFromFileViaFormat(File, &Format);
        EXPECT_EQ(Column(U.get(), "N"), (std::vector<std::string>{"1", "2", "3"}));
    }
    // rmdir removes only an empty directory, so the table file and its backup have to go first.
    DeleteFile(File);
    DeleteFile(ChangeFileExt(File, ".bak"));
    rmdir(Template);
}

// Notes each step without asking for a retry, so every record the handler is shown appears once,
// in the order of the walk.
class TCountingHandler : public TkbmCustomDeltaHandler {
public:
    std::vector<std::pair<int, int>> Seen; // state, value
    void ResolveInsert(bool&, Integer& State) override { Note(State); }
    void ResolveDelete(bool&, Integer& State) override { Note(State); }
    void ResolveModify(bool&, Integer& State) override { Note(State); }
    void ResolveUnmodified(bool&, Integer& State) override { Note(State); }

private:
    void Note(Integer State) {
        Integer V;
        // Reads N straight from the stored record: field number 1, whose value starts one byte
        // into the field's data. memcpy avoids an unaligned read. This holds only for tables whose
        // first field is an Integer.
        std::memcpy(&V, GetDataSet()->GetCommon()->FieldData(GetRecord(), 1) + 1, 4);
        Seen.push_back({State, V});
    }
};

TEST(MemTableFormat, DeltaHandlerStates) {
    auto T = MakeTable({{"N", ftInteger}}, false);
    // Switched on before any record exists, so all three appends count as inserts.
    T->SetEnableVersioning(true);
    T->Open();
    TCountingHandler H;
    try {
        H.Resolve();
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Delta handler is not assigned to any memorytables.");
    }
    T->SetDeltaHandler(&H);
    for (int I = 1; I <= 3; ++I)
        AddRecord(T.get(), {Variant(I)});
    ASSERT_TRUE(T->Locate("N", Variant(2), {}));
    T->Delete();
    H.Resolve();
    // State 2 is an insert and 0 is unmodified. Record 2 was inserted and then deleted, which
    // cancels out, yet it is still visited because versioning keeps it.
    EXPECT_EQ(H.Seen, (std::vector<std::pair<int, int>>{{2, 1}, {0, 2}, {2, 3}}));
    T->SetDeltaHandler(nullptr);
}

} // namespace

namespace {

// Writes down every resolving step: the step, the state it was given, the
// N of the record and of its oldest version; a modify asks once to be
// retried as unmodified.
class TRecordingHandler : public TkbmCustomDeltaHandler {
public:
    std::vector<std::string> Calls;
    std::vector<bool> AutoRefreshSeen;
    void ResolveInsert(bool& Retry, Integer& State) override { Note("Insert", Retry, State); }
    void ResolveDelete(bool& Retry, Integer& State) override { Note("Delete", Retry, State); }
    // Setting Retry makes Resolve handle the same record again by the new State, so 0 leads to
    // ResolveUnmodified. Only the first modify does this.
    void ResolveModify(bool& Retry, Integer& State) override {
        Note("Modify", Retry, State);
        if (!FRetried) {
            FRetried = Retry = true;
            State = 0;
        }
    }
    void ResolveUnmodified(bool& Retry, Integer& State) override { Note("Unmodified", Retry, State); }

private:
    Integer ValueOf(TkbmRecord* Rec) {
        Integer V;
        std::memcpy(&V, GetDataSet()->GetCommon()->FieldData(Rec, 1) + 1, 4);
        return V;
    }
    // Retry comes by value, as it was on entry to the step, before ResolveModify changes it. This
    // also checks that it is reset for the repeated call.
    void Note(const char* Step, bool Retry, Integer State) {
        EXPECT_FALSE(Retry); // false at each call
        // Sampled during each step, because the setting is restored by the time Resolve returns.
        AutoRefreshSeen.push_back(GetDataSet()->GetAttachedAutoRefresh());
        Calls.push_back(std::string(Step) + "(" + std::to_string(State) + "," +
                        std::to_string(ValueOf(GetRecord())) + "<-" +
                        std::to_string(ValueOf(GetOrigRecord())) + ")");
    }
    bool FRetried = false;
};

TEST(MemTableFormat, DeltaHandlerResolvesEveryStateWithRetries) {
    auto T = MakeTable({{"N", ftInteger}}, false);
    // Keeps the versions since the checkpoint, so that the two edits below leave the original
    // value reachable.
    T->SetVersioningMode(mtvmAllSinceCheckPoint);
    T->Open();
    for (int I = 1; I <= 3; ++I)
        AddRecord(T.get(), {Variant(I)}); // unmodified: stored before versioning
    T->SetEnableVersioning(true);
    ASSERT_TRUE(T->Locate("N", Variant(1), {}));
    T->Edit();
    T->FieldByName("N")->SetAsInteger(10);
    T->Post();
    T->Edit();
    T->FieldByName("N")->SetAsInteger(11); // the oldest version still holds 1
    T->Post();
    ASSERT_TRUE(T->Locate("N", Variant(2), {}));
    T->Delete();
    AddRecord(T.get(), {Variant(4)});
    AddRecord(T.get(), {Variant(5)});
    ASSERT_TRUE(T->Locate("N", Variant(5), {}));
    T->Delete(); // inserted and deleted: nothing to resolve
    TRecordingHandler H;
    // The handler is declared after the table and so is destroyed first, while still attached; the
    // table drops its reference then, as the next test shows.
    T->SetDeltaHandler(&H);
    EXPECT_EQ(H.GetDataSet(), T.get());
    H.Resolve();
    // Each entry reads step(state,current<-oldest). Record 1 went 1, 10, 11 and shows 11<-1, first
    // as a modify and then again through the retry. Record 5, inserted and deleted, comes out as
    // unmodified, while record 2, stored before versioning, is a real delete with state 3.
    EXPECT_EQ(H.Calls,
              (std::vector<std::string>{"Modify(1,11<-1)", "Unmodified(0,11<-1)", "Delete(3,2<-2)",
                                        "Unmodified(0,3<-3)", "Insert(2,4<-4)", "Unmodified(0,5<-5)"}));
    // AttachedAutoRefresh is off while resolving and back afterwards.
    EXPECT_EQ(H.AutoRefreshSeen, std::vector<bool>(6, false));
    EXPECT_TRUE(T->GetAttachedAutoRefresh());
    EXPECT_EQ(H.GetRecord(), nullptr);
}

TEST(MemTableFormat, HandlerAndFormatReferencesFollowTheirComponents) {
    auto A = MakeTable({{"N", ftInteger}});
    auto B = MakeTable({{"N", ftInteger}});
    // On the heap so that it can be destroyed while the table still refers to it.
    auto* H = new TRecordingHandler;
    A->SetDeltaHandler(H);
    // A handler serves one table: giving it to another takes it from the first.
    B->SetDeltaHandler(H);
    EXPECT_EQ(A->GetDeltaHandler(), nullptr);
    EXPECT_EQ(H->GetDataSet(), B.get());
    delete H;
    EXPECT_EQ(B->GetDeltaHandler(), nullptr);
    // Removing a format clears every reference the table holds to it.
    auto* F = new TkbmBinaryStreamFormat;
    // One format in all five properties: clearing only the first match would leave dangling
    // pointers in the others.
    A->SetDefaultFormat(F);
    A->SetPersistentFormat(F);
    A->SetFormFormat(F);
    A->SetAllDataFormat(F);
    A->SetCommaTextFormat(F);
    F->Free();
    EXPECT_EQ(A->GetDefaultFormat(), nullptr);
    EXPECT_EQ(A->GetPersistentFormat(), nullptr);
    EXPECT_EQ(A->GetFormFormat(), nullptr);
    EXPECT_EQ(A->GetAllDataFormat(), nullptr);
    EXPECT_EQ(A->GetCommaTextFormat(), nullptr);
    // These properties must also be reachable by name, with the expected kind of type.
    EXPECT_TRUE(PropIsType(A.get(), "DeltaHandler", tkClass));
    TRecordingHandler Probe;
    EXPECT_TRUE(PropIsType(&Probe, "OnGetValue", tkMethod));
}

} // namespace

namespace {

TEST(MemTableFormat, WritingIgnoresTheRangeUnlessAskedNotTo) {
    struct Case {
        TkbmStreamFlag IgnoreRange;
        Integer Written;
    };
    // The range 2 to 4 includes both bounds, so of the values 1 to 6 it shows three. With the flag
    // set all six are written, with it cleared only those three.
    for (const Case& C : std::vector<Case>{{1, 6}, {0, 3}}) {
        SCOPED_TRACE(C.IgnoreRange);
        auto T = MakeTable({{"N", ftInteger}});
        for (int I = 1; I <= 6; ++I)
            AddRecord(T.get(), {Variant(I)});
        // The range bounds apply to the fields of the current index, so the index has to be
        // selected first.
        T->SetIndexFieldNames("N");
        T->SetRange({Variant(2)}, {Variant(4)});
        TkbmBinaryStreamFormat Format;
        Format.sfIgnoreRange = C.IgnoreRange;
        TMemoryStream Stream;
        T->SaveToStreamViaFormat(&Stream, &Format);
        // The range is back afterwards.
        EXPECT_TRUE(T->GetRangeActive());
        // Three in both cases: ignoring the range while saving must not change what the table
        // shows afterwards.
        EXPECT_EQ(T->GetRecordCount(), 3);
        auto Copy = MakeTable({{"N", ftInteger}});
        Copy->LoadFromStreamViaFormat(&Stream, &Format);
        EXPECT_EQ(Copy->GetRecordCount(), C.Written);
    }
}

} // namespace

namespace {

// A stream of 40 records whose numbers hold NaN, infinities, -0, the
// extremes of each width and nulls: every sort keeps every record, and the
// orders without NaN agree with the record comparison.
TEST(MemTableFormat, ExtremeNumbersSortWithoutLoss) {
    std::ifstream In(std::string(KELDRO_FIXTURES) + "/memtable/stream_sort_extremes.bin", std::ios::binary);
    ASSERT_TRUE(In.good());
    std::stringstream Buf;
    Buf << In.rdbuf();
    const std::string Data = Buf.str();
    auto T = MakeTable({{"I", ftInteger}, {"F", ftFloat}, {"L", ftLargeint}, {"B", ftBoolean}});
    TMemoryStream S;
    S.WriteBuffer(Data.data(), static_cast<LongInt>(Data.size()));
    TkbmBinaryStreamFormat Format;
    T->LoadFromStreamViaFormat(&S, &Format);
    ASSERT_EQ(T->GetRecordCount(), 40);
    struct Case {
        const char* Fields;
        bool Ordered; // NaN has no place in an order
    };
    for (const Case& C : std::vector<Case>{{"I", true},
                                           {"I:D", true},
                                           {"L", true},
                                           {"L:D", true},
                                           {"B", true},
                                           {"F", false},
                                           {"F:D", false}}) {
        SCOPED_TRACE(C.Fields);
        T->SetIndexFieldNames(C.Fields);
        TkbmIndex* Index = T->GetCurrentIndex();
        ASSERT_EQ(Index->GetCount(), 40);
        std::vector<TkbmRecord*> Seen;
        for (Integer P = 0; P < Index->GetCount(); ++P)
            Seen.push_back(Index->At(P));
        // Sorted by address, a record listed twice would stand next to itself and unique would
        // shorten the list. Together with the count of 40 this proves that no record was lost or
        // doubled. Only the copy is reordered, not the index.
        std::sort(Seen.begin(), Seen.end());
        EXPECT_EQ(std::unique(Seen.begin(), Seen.end()), Seen.end());
        if (!C.Ordered) continue;
        // The comparison takes the index's field options into account, so a descending index too
        // must give at most 0 for each neighbouring pair. Equal keys are allowed.
        for (Integer P = 1; P < Index->GetCount(); ++P)
            EXPECT_LE(Index->CompareIndexRecords(Index->GetFieldList(), Index->At(P - 1), false, true,
                                                 Index->At(P)),
                      0);
    }
}

} // namespace
