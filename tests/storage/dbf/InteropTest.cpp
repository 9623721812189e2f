// Outside checks: tables this engine writes are read by dbfread, and tables
// python-dbf writes are read by this engine.
#include "DbfTestSupport.h"
#include "OutsideTool.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfMemo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string Python = "/usr/bin/python3";
const std::string Script = std::string(KELDRO_SOURCE_DIR) + "/tests/storage/dbf/dbf_interop.py";

// The script's exit status; 3 means a module is missing. Output goes to Log.
int RunScript(const std::string& Args, std::string& Log) {
    // The script path and the callers' file names are wrapped in single quotes, so a space in a
    // directory name does not split an argument. Args goes in as given: a caller quotes its own
    // paths.
    return RunCommand(Python + " '" + Script + "' " + Args, Log);
}

bool HavePython() {
    return ::access(Python.c_str(), X_OK) == 0;
}

std::string JsonString(const AnsiString& S) {
    std::string Out = "\"";
    // The unsigned type matters: as a signed char, 0x81 would be negative, and the escape would
    // print as ffffff81 and be cut off by Buf.
    for (unsigned char C : S) {
        if (C == '"' || C == '\\') {
            Out += '\\';
            Out += static_cast<char>(C);
        } else if (C < 0x20 || C >= 0x7F) {
            char Buf[8];
            std::snprintf(Buf, sizeof(Buf), "\\u%04x", C);
            Out += Buf;
        } else
            Out += static_cast<char>(C);
    }
    return Out + "\"";
}

// One record's values, used twice: encoded into the table and written as the JSON the script
// compares with. Stamp and Cash are used only at the levels that have those fields.
struct TRow {
    AnsiString Name;
    Integer Qty;
    double Price;
    bool Ok;
    TDateTime Day;
    AnsiString Notes;
    TDateTime Stamp;
    double Cash;
};

// The fractions are exact in binary and short in decimal, so the JSON text carries them without
// rounding. The first memo is 1204 characters and needs several 512-byte blocks.
std::vector<TRow> Rows() {
    return {
        {"first", 42, 3.25, true, EncodeDate(2024, 2, 29), AnsiString(1200, 'm') + " end",
         EncodeDateTime(2023, 7, 14, 13, 45, 30, 0), 12.5},
        {"second", -7, -1.5, false, EncodeDate(1999, 12, 31), "short memo",
         EncodeDateTime(1999, 1, 2, 3, 4, 5, 0), -0.25},
        // Exactly one 512-byte block with the 8-byte prefix at levels IV and VII.
        {"third", 0, 0.0, true, EncodeDate(2000, 1, 1), AnsiString(504, 'x'), EncodeDate(2000, 1, 1), 0},
    };
}

// ISO text of a date. Milliseconds are decoded but not printed, so the stamps in Rows keep them at
// zero.
std::string DateText(TDateTime D, bool WithTime) {
    Word Y, M, Dd, H, N, S, MS;
    DecodeDateTime(D, Y, M, Dd, H, N, S, MS);
    char Buf[64];
    if (WithTime)
        std::snprintf(Buf, sizeof(Buf), "%04u-%02u-%02uT%02u:%02u:%02u", Y, M, Dd, H, N, S);
    else
        std::snprintf(Buf, sizeof(Buf), "%04u-%02u-%02u", Y, M, Dd);
    return Buf;
}

TEST(Interop, DbfreadReadsWhatThisEngineWrites) {
    if (!HavePython()) OUTSIDE_TOOL_MISSING() << "no " << Python;
    struct TLevel {
        TXBaseVersion Version;
        int Number;
        std::string Layout;
        bool Extended; // the level's own types
        AnsiString Accented;
    };
    // An empty Accented leaves the second record's plain name in place; otherwise it holds the
    // bytes as stored in the table's code page.
    const std::vector<TLevel> Levels = {
        {xBaseIII, 3, "name:S12;qty:I;price:F9,2;ok:L;day:D;notes:M", false, ""},
        {xBaseIV, 4, "name:S12;qty:I;price:F9,2;ok:L;day:D;notes:M", false, "M\x81ller"}, // cp850 u-umlaut
        {xBaseVII, 7, "name:S12;qty:I;price:F9,2;ok:L;day:D;notes:M;stamp:T;seq:A", true, ""},
        {xFoxPro, 25, "name:S12;qty:I;price:F9,2;ok:L;day:D;notes:M;stamp:T;seq:A", true, "M\x81ller"},
    };
    for (const TLevel& L : Levels) {
        SCOPED_TRACE(L.Number);
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        Defs.SetDbfVersion(L.Version);
        AddDefs(&Defs, L.Layout);
        if (L.Version == xFoxPro) Defs.Add("cash", ftCurrency);
        auto File = OpenDbf(Dir / "t.dbf", pfExclusiveCreate, L.Version);
        File->CreateTable(&Defs);
        std::ostringstream Json;
        Json << "{\"level\": " << L.Number << ", \"fields\": [";
        // The expected fields come from the created table, not from Layout, so the script checks
        // the types and sizes the engine settled on.
        for (Integer I = 0; I < File->GetFieldDefs()->GetCount(); ++I) {
            TDbfFieldDef* D = File->GetFieldDefs()->GetItem(I);
            Json << (I ? ", " : "") << "[" << JsonString(D->GetFieldName()) << ", \""
                 << D->GetNativeFieldType() << "\", " << D->GetSize() << ", " << D->GetPrecision() << "]";
        }
        Json << "], \"records\": [";
        Integer Seq = 0;
        for (const TRow& R : Rows()) {
            ++Seq;
            std::vector<Byte> Rec(static_cast<std::size_t>(File->GetRecordSize()));
            File->InitRecord(Rec.data());
            const AnsiString Name = Seq == 2 && !L.Accented.empty() ? L.Accented : R.Name;
            SetStr(*File, Rec.data(), "NAME", Name);
            SetInt(*File, Rec.data(), "QTY", R.Qty);
            File->EncodeField(File->FindField("PRICE"), ftFloat, true, Rec.data(), &R.Price);
            SetBool(*File, Rec.data(), "OK", R.Ok);
            SetDate(*File, Rec.data(), "DAY", R.Day);
            SetMemo(*File, Rec.data(), "NOTES", R.Notes);
            // At level VII SEQ is not encoded here, yet the JSON expects 1, 2, 3: the numbers have
            // to come from the engine.
            if (L.Extended)
                File->EncodeField(File->FindField("STAMP"), ftDateTime, false, Rec.data(), &R.Stamp);
            if (L.Version == xFoxPro) {
                File->EncodeField(File->FindField("CASH"), ftCurrency, true, Rec.data(), &R.Cash);
                // The FoxPro level numbers '+' fields itself.
                File->EncodeField(File->FindField("SEQ"), ftInteger, true, Rec.data(), &Seq);
            }
            File->AppendRecord(Rec.data());
            // The table holds u-umlaut as 0x81, while JsonString needs the Latin-1 byte 0xFC. No
            // row has an empty name, so an empty Accented never matches here.
            Json << (Seq > 1 ? ", " : "")
                 << "{\"NAME\": " << JsonString(Name == L.Accented ? "M\xfcller" : Name)
                 << ", \"QTY\": " << R.Qty << ", \"PRICE\": " << R.Price
                 << ", \"OK\": " << (R.Ok ? "true" : "false") << ", \"DAY\": \"" << DateText(R.Day, false)
                 << "\", \"NOTES\": " << JsonString(R.Notes);
            if (L.Extended) Json << ", \"STAMP\": \"" << DateText(R.Stamp, true) << "\", \"SEQ\": " << Seq;
            if (L.Version == xFoxPro) Json << ", \"CASH\": " << R.Cash;
            Json << "}";
        }
        Json << "]}";
        // Closed before the script runs, since another process opens the table by its path.
        File->Close();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the JSON before the script reads it.
        std::ofstream(Dir.OS() + "/t.json") << Json.str();
        std::string Log;
        const int Rc = RunScript("read '" + Dir.OS() + "/t.dbf' '" + Dir.OS() + "/t.json'", Log);
        if (Rc == 3) OUTSIDE_TOOL_MISSING() << "dbfread missing: " << Log;
        EXPECT_EQ(Rc, 0) << Log;
    }
}

TEST(Interop, ThisEngineReadsWhatPythonDbfWrites) {
    if (!HavePython()) OUTSIDE_TOOL_MISSING() << "no " << Python;
    TDbfTempDir Dir;
    std::string Log;
    const int Rc = RunScript("write '" + Dir.OS() + "'", Log);
    if (Rc == 3) OUTSIDE_TOOL_MISSING() << "python-dbf missing: " << Log;
    ASSERT_EQ(Rc, 0) << Log;
    // These values must stay in step with the ones the script writes.
    struct TWant {
        AnsiString Name;
        Integer Qty;
        double Price;
        bool Ok;
        TDateTime Day;
        AnsiString Notes;
    };
    // 40 times 22 characters make 880, more than one 512-byte block. The text ends in a space, so
    // a reader that trimmed memos would fail the comparison.
    AnsiString Long;
    for (int I = 0; I < 40; ++I)
        Long += "a memo of some length ";
    const std::vector<TWant> Want = {
        {"first", 42, 3.25, true, EncodeDate(2024, 2, 29), Long},
        {"second", -7, -1.5, false, EncodeDate(1999, 12, 31), "short"},
        {"third", 0, 0.0, true, EncodeDate(2000, 1, 1), ""},
    };
    struct TTable {
        const char* Name;
        TXBaseVersion Level;
    };
    // python-dbf names a code page in its dBase III tables, which makes them
    // read as level IV; their memos stay dBase III memos.
    for (const TTable& T : std::vector<TTable>{{"py3.dbf", xBaseIV}, {"pyfox.dbf", xFoxPro}}) {
        SCOPED_TRACE(T.Name);
        auto File = OpenDbf(Dir / T.Name, pfReadOnly);
        EXPECT_EQ(File->GetDbfVersion(), T.Level);
        ASSERT_EQ(File->GetRecordCount(), 3);
        // The cast yields null for a real memo file, which differs from the pointer. A
        // TNullMemoFile gives the same pointer back and a null pointer gives null, so both fail
        // here.
        ASSERT_NE(dynamic_cast<TNullMemoFile*>(File->GetMemoFile()), File->GetMemoFile());
        std::vector<Byte> Rec(static_cast<std::size_t>(File->GetRecordSize()));
        for (Integer N = 1; N <= 3; ++N) {
            const TWant& W = Want[static_cast<std::size_t>(N - 1)];
            File->ReadRecord(N, Rec.data());
            EXPECT_EQ(GetStr(*File, Rec.data(), "NAME"), W.Name);
            // Starts at a value no row holds, as Price does below, so a decode that leaves the
            // variable untouched fails the check.
            Integer Qty = -1;
            GetInt(*File, Rec.data(), "QTY", Qty);
            EXPECT_EQ(Qty, W.Qty);
            double Price = -99;
            File->DecodeField(File->FindField("PRICE"), ftFloat, true, &Price, Rec.data());
            EXPECT_DOUBLE_EQ(Price, W.Price);
            EXPECT_EQ(GetBool(*File, Rec.data(), "OK"), W.Ok);
            EXPECT_EQ(GetDate(*File, Rec.data(), "DAY"), W.Day);
            EXPECT_EQ(GetMemo(*File, Rec.data(), "NOTES"), W.Notes);
        }
    }
}

} // namespace
