// Outside check: tables and memo files written by python-dbf (dBase III,
// dBase III with a code page, FoxPro and Visual FoxPro, with memos) read
// back through the data set with every value. Skips without the module.
#include "DbfTestSupport.h"
#include "OutsideTool.h"

#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "storage/dbf/Dbf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The interpreter is named by its full path, so the test can check that it is executable before
// running it and does not depend on PATH.
const std::string Python = "/usr/bin/python3";

// Writes the tables into Dir; exit status 3 when the module is missing.
const char* const MakeTables = R"PY(import datetime
import os
import sys
try:
    import dbf
except ImportError as e:
    print(e)
    sys.exit(3)
d = sys.argv[1]
long_memo = 'a memo of some length ' * 40
layout = 'name C(12); qty N(6,0); price N(9,2); ok L; day D; notes M'
tables = [('iii', 'db3', None, layout), ('iv850', 'db3', 'cp850', layout),
          ('fox', 'fp', 'cp1252', layout), ('vfp', 'vfp', 'cp1252', layout + '; i I; b B; t T; y Y')]
for name, kind, cp, sp in tables:
    kw = {'codepage': cp} if cp else {}
    t = dbf.Table(os.path.join(d, name + '.dbf'), sp, dbf_type=kind, **kw)
    t.open(dbf.READ_WRITE)
    accented = cp is not None
    rows = [('first', 42, 3.25, True, datetime.date(2024, 2, 29), long_memo),
            ('M\u00fcller' if accented else 'second', -7, -1.5, False, datetime.date(1999, 12, 31),
             'short m\u00e9mo' if accented else 'short'),
            ('third', 0, 0.0, True, None, ''),
            ('gone', 1, 1.0, False, datetime.date(2000, 1, 1), 'deleted')]
    for n, r in enumerate(rows):
        extra = ()
        if kind == 'vfp':
            extra = (r[1] * 1000, r[2] / 4, datetime.datetime(2021, 3, 4 + n, 5, 6, 7), dbf.Decimal(r[1]) / 4)
        t.append(r + extra)
    dbf.delete(t[3])
    t.close()
)PY";

// The single quotes keep a path with blanks in one argument for the shell. The result is compared
// with the script's exit status, and Log receives its output for the failure messages.
int RunPython(const std::string& ScriptPath, const std::string& Dir, std::string& Log) {
    return RunCommand(Python + " '" + ScriptPath + "' '" + Dir + "'", Log);
}

// One expected record. The other columns of the Visual FoxPro table are not listed, since the
// script derives them from Qty, Price and the row number.
struct TWant {
    AnsiString Name;
    Integer Qty;
    double Price;
    bool Ok;
    TDateTime Day; // 0: null
    AnsiString Notes;
};

TEST(PythonDbf, TablesReadBackThroughTheDataSet) {
    if (::access(Python.c_str(), X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no " << Python;
    TDbfTempDir Dir;
    const std::string ScriptPath = Dir.OS() + "/make.py";
    // The stream is a temporary that is closed at the end of this statement, so the script is
    // complete on disk before Python starts.
    std::ofstream(ScriptPath) << MakeTables;
    std::string Log;
    const int Rc = RunPython(ScriptPath, Dir.OS(), Log);
    // Status 3 only means that the module could not be imported. Any other nonzero status is a
    // real failure and is caught by the next check.
    if (Rc == 3) OUTSIDE_TOOL_MISSING() << "python3-dbf missing: " << Log;
    ASSERT_EQ(Rc, 0) << Log;
    // Must repeat the script's long_memo exactly: 22 characters 40 times make 880, more than one
    // block of 512 bytes holds.
    AnsiString Long;
    for (int I = 0; I < 40; ++I)
        Long += "a memo of some length ";
    struct TTable {
        const char* Name;
        Integer Level;
        bool Accented; // text in the program's code page after conversion
        bool Visual;   // the extra Visual FoxPro fields
    };
    const std::vector<TTable> Tables = {
        {"iii.dbf", 3, false, false},
        // A dBase III table naming a code page reads as level IV.
        {"iv850.dbf", 4, true, false},
        {"fox.dbf", 25, true, false},
        {"vfp.dbf", 25, true, true},
    };
    for (const TTable& T : Tables) {
        SCOPED_TRACE(T.Name);
        // Accented text is expected in code page 1252 for each table that names a page, including
        // the one written in 850: there u-umlaut is stored as 0x81 and has to arrive as 0xFC. The
        // table without a code page gets plain words only.
        const std::vector<TWant> Want = {
            {"first", 42, 3.25, true, EncodeDate(2024, 2, 29), Long},
            {T.Accented ? "M\xFCller" : "second", -7, -1.5, false, EncodeDate(1999, 12, 31),
             T.Accented ? "short m\xE9mo" : "short"},
            {"third", 0, 0.0, true, 0, ""},
        };
        TDbf Dbf;
        Dbf.SetFilePath(Dir / "");
        Dbf.SetTableName(T.Name);
        Dbf.SetReadOnly(true);
        Dbf.Open();
        EXPECT_EQ(Dbf.GetTableLevel(), T.Level);
        // The fourth record is deleted: counted, not shown.
        EXPECT_EQ(Dbf.GetRecordCount(), 4);
        std::vector<AnsiString> Fields;
        for (Integer I = 0; I < Dbf.GetFieldCount(); ++I)
            Fields.push_back(Dbf.GetField(I)->GetFieldName());
        std::vector<AnsiString> WantFields = {"NAME", "QTY", "PRICE", "OK", "DAY", "NOTES"};
        if (T.Visual) WantFields.insert(WantFields.end(), {"I", "B", "T", "Y"});
        EXPECT_EQ(Fields, WantFields);
        std::size_t N = 0;
        for (Dbf.First(); !Dbf.Eof(); Dbf.Next(), ++N) {
            // Stops the test before Want is indexed past its end if a deleted or surplus record
            // shows up.
            ASSERT_LT(N, Want.size());
            const TWant& W = Want[N];
            SCOPED_TRACE(W.Name);
            EXPECT_EQ(Dbf.FieldByName("NAME")->GetAsString(), W.Name);
            EXPECT_EQ(Dbf.FieldByName("QTY")->GetAsInteger(), W.Qty);
            EXPECT_DOUBLE_EQ(Dbf.FieldByName("PRICE")->GetAsFloat(), W.Price);
            EXPECT_EQ(Dbf.FieldByName("OK")->GetAsBoolean(), W.Ok);
            if (W.Day == 0)
                EXPECT_TRUE(Dbf.FieldByName("DAY")->GetIsNull());
            else
                EXPECT_EQ(Dbf.FieldByName("DAY")->GetAsDateTime(), W.Day);
            EXPECT_EQ(Dbf.FieldByName("NOTES")->GetAsString(), W.Notes);
            if (T.Visual) {
                // For the second row the script's formulas give I = -7000, B = -0.375, Y = -1.75
                // and 5 March as the day of T. The quarters are exact in binary and fit the four
                // decimals of a currency field.
                EXPECT_EQ(Dbf.FieldByName("I")->GetAsInteger(), W.Qty * 1000);
                EXPECT_DOUBLE_EQ(Dbf.FieldByName("B")->GetAsFloat(), W.Price / 4);
                EXPECT_EQ(Dbf.FieldByName("T")->GetAsDateTime(),
                          EncodeDateTime(2021, 3, static_cast<Word>(4 + N), 5, 6, 7, 0));
                EXPECT_DOUBLE_EQ(Dbf.FieldByName("Y")->GetAsFloat(), W.Qty / 4.0);
            }
        }
        // The loop alone would also pass if records were missing; this catches a table that ends
        // too early.
        EXPECT_EQ(N, Want.size());
        // The deleted one is there when asked for.
        Dbf.SetShowDeleted(true);
        // The deleted record was appended last, so with deleted ones shown the cursor lands on it.
        Dbf.Last();
        EXPECT_EQ(Dbf.FieldByName("NAME")->GetAsString(), "gone");
        EXPECT_EQ(Dbf.FieldByName("NOTES")->GetAsString(), "deleted");
        // Searching works on what another program wrote.
        Dbf.SetShowDeleted(false);
        // Deleted records are hidden again first, because "gone" has a price of 1.0 and would pass
        // the filter below. Of the other three prices, 3.25, -1.5 and 0.0, only the first is above
        // 0, so one Next reaches the end.
        EXPECT_TRUE(Dbf.Locate("QTY", Variant(-7), {}));
        EXPECT_EQ(Dbf.FieldByName("NAME")->GetAsString(), Want[1].Name);
        Dbf.SetFilter("PRICE > 0");
        Dbf.SetFiltered(true);
        Dbf.First();
        EXPECT_EQ(Dbf.FieldByName("NAME")->GetAsString(), "first");
        Dbf.Next();
        EXPECT_TRUE(Dbf.Eof());
    }
}

} // namespace
