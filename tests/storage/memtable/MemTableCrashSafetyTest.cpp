// Crash safety of a persistent memory table: a child process saves the
// table again and again (each save at close) and reports each completed
// save; the parent kills it with SIGKILL at pseudo-random moments (fixed
// seed). Afterwards the table loads whole: the last completed save, or the
// one under way when it had completed.
#include "storage/memtable/MemTableTestSupport.h"

#include "platform/rtl/Files.h"
#include "storage/memtable/MemTableFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr Integer Kills = 50;

// A scratch folder that goes with its contents at the end of the test.
struct TScratch {
    std::string Dir;
    TScratch() {
        char Template[] = "/tmp/kbmcrashXXXXXX";
        const char* Made = ::mkdtemp(Template);
        Dir = Made ? Made : "";
    }
    ~TScratch() {
        if (!Dir.empty()) std::system(("rm -rf '" + Dir + "'").c_str());
    }
};

// Notes what reaches the data set's exception handling.
class TReportingTable : public TkbmMemTable {
public:
    std::vector<AnsiString> Reported;

protected:
    void InternalHandleException() override {
        try {
            throw;
        } catch (Exception& E) {
            Reported.push_back(E.GetMessage());
        }
    }
};
constexpr Integer Rows = 200;

std::unique_ptr<TkbmMemTable> PersistentTable(const AnsiString& File, TkbmBinaryStreamFormat* Format) {
    auto T = MakeTable({{"ROW", ftInteger}, {"GEN", ftInteger}, {"TEXT", ftString, 60}}, false);
    T->SetPersistentFormat(Format);
    T->SetPersistentFile(File);
    T->SetPersistent(true);
    return T;
}

// The generation every row of the loaded table holds; -1 when the rows
// disagree or some are missing.
Integer LoadedGeneration(TkbmMemTable* T) {
    if (T->GetRecordCount() == 0) return 0;
    if (T->GetRecordCount() != Rows) return -1;
    Integer Gen = -2;
    for (T->First(); !T->Eof(); T->Next()) {
        const Integer G = T->FieldByName("GEN")->GetAsInteger();
        const AnsiString Want =
            "row " + std::to_string(T->FieldByName("ROW")->GetAsInteger()) + " of " + std::to_string(G);
        if ((Gen != -2 && G != Gen) || T->FieldByName("TEXT")->GetAsString() != Want) return -1;
        Gen = G;
    }
    return Gen;
}

[[noreturn]] void Saver(const AnsiString& File, int Fd) {
    TkbmBinaryStreamFormat Format;
    auto T = PersistentTable(File, &Format);
    for (;;) {
        T->Open();
        const Integer Gen = LoadedGeneration(T.get());
        if (Gen < 0) ::_exit(3);
        T->EmptyTable();
        for (Integer Row = 1; Row <= Rows; ++Row)
            AddRecord(T.get(), {Variant(Row), Variant(Gen + 1),
                                Variant("row " + std::to_string(Row) + " of " + std::to_string(Gen + 1))});
        T->Close();
        const Integer Saved = Gen + 1;
        if (::write(Fd, &Saved, sizeof Saved) != static_cast<ssize_t>(sizeof Saved)) ::_exit(4);
    }
}

TEST(MemTableCrashSafety, KilledSavesLeaveTheLastCompletedSave) {
    TScratch Scratch;
    ASSERT_FALSE(Scratch.Dir.empty());
    const AnsiString File = PathFromOS(Scratch.Dir + "/table.kbm");
    std::mt19937 Random(20261214u);
    Integer Last = 0; // the last save the saver reported
    for (Integer Kill = 0; Kill < Kills; ++Kill) {
        SCOPED_TRACE("kill " + std::to_string(Kill));
        int Pipe[2];
        ASSERT_EQ(::pipe(Pipe), 0);
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            ::close(Pipe[0]);
            Saver(File, Pipe[1]);
        }
        ::close(Pipe[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + Random() % 60000));
        ::kill(Child, SIGKILL);
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        ASSERT_TRUE(WIFSIGNALED(Status)) << "the saver stopped by itself: " << Status;
        Integer Saved;
        while (::read(Pipe[0], &Saved, sizeof Saved) == static_cast<ssize_t>(sizeof Saved))
            Last = Saved;
        ::close(Pipe[0]);
        TkbmBinaryStreamFormat Format;
        auto T = PersistentTable(File, &Format);
        T->Open();
        const Integer Gen = LoadedGeneration(T.get());
        // The save under way when the saver died may have completed.
        EXPECT_TRUE(Gen == Last || Gen == Last + 1) << "loaded " << Gen << ", last reported " << Last;
        // Nothing to save: the check leaves the file as it found it.
        T->SetPersistent(false);
        T->Close();
        if (HasFailure()) break;
        Last = Gen;
    }
    RecordProperty("saves", Last);
}

// A save cut short between writing its temporary and moving it into place
// left only the temporary: it loads, and becomes the table file again.
TEST(MemTableCrashSafety, ATemporaryWithoutItsTableIsRecovered) {
    TScratch Scratch;
    ASSERT_FALSE(Scratch.Dir.empty());
    const AnsiString File = PathFromOS(Scratch.Dir + "/table.kbm");
    const AnsiString Temp = ChangeFileExt(File, ".$$$");
    TkbmBinaryStreamFormat Format;
    {
        auto T = PersistentTable(File, &Format);
        T->Open();
        AddRecord(T.get(), {Variant(1), Variant(7), Variant("kept")});
        T->Close();
    }
    ASSERT_TRUE(RenameFile(File, Temp));
    {
        auto T = PersistentTable(File, &Format);
        T->Open();
        EXPECT_EQ(Column(T.get(), "TEXT"), (std::vector<std::string>{"kept"}));
        EXPECT_TRUE(FileExists(File));
        EXPECT_FALSE(FileExists(Temp));
        T->Close();
    }
    // A temporary that does not load is left alone and reported; the table
    // opens empty, and its save does not write over the temporary.
    ASSERT_TRUE(DeleteFile(File));
    {
        std::FILE* Bad = std::fopen(PathToOS(Temp).c_str(), "wb");
        ASSERT_NE(Bad, nullptr);
        std::fputs("not a table", Bad);
        std::fclose(Bad);
    }
    {
        TReportingTable T;
        T.GetFieldDefs()->Add("ROW", ftInteger);
        T.GetFieldDefs()->Add("GEN", ftInteger);
        T.GetFieldDefs()->Add("TEXT", ftString, 60);
        T.SetPersistentFormat(&Format);
        T.SetPersistentFile(File);
        T.SetPersistent(true);
        T.Open();
        EXPECT_EQ(T.GetRecordCount(), 0);
        EXPECT_EQ(T.Reported.size(), 1u);
        AddRecord(&T, {Variant(2), Variant(8), Variant("new")});
        T.Close();
    }
    std::FILE* Kept = std::fopen(PathToOS(Temp).c_str(), "rb");
    ASSERT_NE(Kept, nullptr);
    char Buf[32] = {};
    std::fgets(Buf, sizeof Buf, Kept);
    std::fclose(Kept);
    EXPECT_STREQ(Buf, "not a table");
    auto T = PersistentTable(File, &Format);
    T->Open();
    EXPECT_EQ(Column(T.get(), "TEXT"), (std::vector<std::string>{"new"}));
    T->SetPersistent(false);
    T->Close();
}

} // namespace
