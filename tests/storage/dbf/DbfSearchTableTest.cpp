// The data set's searching, index order, key ranges, filters and master link.
#include "DbfTestSupport.h"

#include "platform/db/DataSource.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfIdxFile.h"
#include "storage/dbf/DbfSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// Lets a case table spell its options inline, as in LocOpts({loPartialKey, loCaseInsensitive}).
// Cases that want no options pass {} instead of calling this.
TLocateOptions LocOpts(std::initializer_list<TLocateOption> List) {
    TLocateOptions O;
    for (auto I : List)
        O.Include(I);
    return O;
}

TFilterOptions FilterOpts(std::initializer_list<TFilterOption> List) {
    TFilterOptions O;
    for (auto I : List)
        O.Include(I);
    return O;
}

// The member order is what the brace lists rely on: {"ABC", 1, "x"} is name, number, code. Code is
// dropped without an error when the layout has no CODE field.
struct TRow {
    AnsiString Name;
    Integer N;
    AnsiString Code;
};

// A table of rows, open exclusively with its default fields.
std::unique_ptr<TDbf> MakeTable(const TDbfTempDir& Dir, const AnsiString& Name, const std::vector<TRow>& Rows,
                                const std::string& Layout = "NAME:S10;N:I;CODE:S4") {
    // The layout must contain NAME and N, since every row is written to both through FieldByName.
    // CODE is probed with FindField first and may be left out.
    TDbfFieldDefs D;
    AddDefs(&D, Layout);
    CreateDbf(Dir / Name, xBaseIV, &D);
    auto Dbf = std::make_unique<TDbf>();
    Dbf->SetFilePath(Dir / "");
    Dbf->SetTableName(Name);
    // Exclusive because most callers go on to add indexes, which a shared handle is refused;
    // TwoSharedHandlesSeeEachOthersKeys shows that error.
    Dbf->SetExclusive(true);
    Dbf->Open();
    // Rows are appended in list order to an empty table, so Rows[I] becomes record I + 1. Tests
    // depend on this when they call SetRecNo or compare record numbers.
    for (const TRow& R : Rows) {
        Dbf->Append();
        Dbf->FieldByName("NAME")->SetAsString(R.Name);
        Dbf->FieldByName("N")->SetAsInteger(R.N);
        if (Dbf->FindField("CODE")) Dbf->FieldByName("CODE")->SetAsString(R.Code);
        Dbf->Post();
    }
    // The last Post leaves the data set on the last row, so it is moved back to give tests a known
    // start.
    Dbf->First();
    return Dbf;
}

// Walks from First to Eof, so the result reflects whatever index order, key range, filter and
// master link are in force. The walk leaves the data set at its end; a test that cares about the
// current record must position it again.
std::vector<AnsiString> Names(TDbf& Dbf) {
    std::vector<AnsiString> Out;
    for (Dbf.First(); !Dbf.Eof(); Dbf.Next())
        Out.push_back(Dbf.FieldByName("NAME")->GetAsString());
    return Out;
}

// The mixed case is deliberate input for the searches: the prefix "ab" fits only record 2 when
// case counts, but records 1, 2 and 4 when it does not. Codes x and y each occur twice, so a CODE
// condition can select more than one row.
const std::vector<TRow> Letters = {
    {"ABC", 1, "x"}, {"abd", 2, "y"}, {"x", 3, "x"}, {"Abe", 4, "z"}, {"b", 5, "y"}};

TEST(DbfSearchTable, LocateRecordByRecord) {
    TDbfTempDir Dir;
    auto Dbf = MakeTable(Dir, "t.dbf", Letters);
    struct TCase {
        const char* Fields;
        Variant Values;
        TLocateOptions Options;
        bool Found;
        const char* NameAfter; // the record the data set stands on afterwards
    };
    // Where several records match, the lowest record number wins. With the partial key "ab",
    // ignoring case stops at record 1 ("ABC"), while respecting case passes it and stops at record
    // 2 ("abd"). N also accepts the text "5" for the number 5.
    const std::vector<TCase> Cases = {
        {"NAME", Variant(AnsiString("abd")), {}, true, "abd"},
        {"NAME", Variant(AnsiString("ABD")), {}, false, "x"},
        {"NAME", Variant(AnsiString("ABD")), LocOpts({loCaseInsensitive}), true, "abd"},
        {"NAME", Variant(AnsiString("ab")), LocOpts({loPartialKey, loCaseInsensitive}), true, "ABC"},
        {"NAME", Variant(AnsiString("ab")), LocOpts({loPartialKey}), true, "abd"},
        {"NAME", Variant(AnsiString("ab")), {}, false, "x"},
        // An empty partial key matches any longer text.
        {"NAME", Variant(AnsiString("")), LocOpts({loPartialKey}), true, "ABC"},
        {"N", Variant(4), {}, true, "Abe"},
        {"N", Variant(AnsiString("5")), {}, true, "b"},
        {"N", Variant(9), {}, false, "x"},
        {"NAME;CODE", VarArrayOf({Variant(AnsiString("x")), Variant(AnsiString("x"))}), {}, true, "x"},
        {"NAME;N", VarArrayOf({Variant(AnsiString("b")), Variant(5)}), {}, true, "b"},
        {"NAME;N", VarArrayOf({Variant(AnsiString("b")), Variant(4)}), {}, false, "x"},
        // Values that do not fit the field list find nothing and raise nothing.
        {"NAME;N", Variant(AnsiString("b")), {}, false, "x"},
        {"NAME", VarArrayOf({Variant(AnsiString("b")), Variant(5)}), {}, false, "x"},
    };
    for (const TCase& C : Cases) {
        // An array of values is traced as the word "array", because VarToStr is meant for a single
        // value.
        SCOPED_TRACE(std::string(C.Fields) + " " +
                     VarToStr(VarIsArray(C.Values) ? Variant("array") : C.Values));
        // Start from "x" each time: a failed search stays there.
        ASSERT_TRUE(Dbf->Locate("NAME", Variant(AnsiString("x")), {}));
        EXPECT_EQ(Dbf->Locate(C.Fields, C.Values, C.Options), C.Found);
        // For the failing cases NameAfter is "x", the record chosen just above, which proves that
        // a search without a hit does not move the data set.
        EXPECT_EQ(Dbf->FieldByName("NAME")->GetAsString(), C.NameAfter);
    }
    // A field that does not exist is the platform's error.
    EXPECT_THROW(Dbf->Locate("NOPE", Variant(1), {}), EDatabaseError);
}

TEST(DbfSearchTable, LocatePassesDeletedAndFilteredRecords) {
    TDbfTempDir Dir;
    // All three rows share the name, so N, which equals the record number here, tells which of
    // them a search stopped on.
    auto Dbf = MakeTable(Dir, "t.dbf", {{"k", 1, ""}, {"k", 2, ""}, {"k", 3, ""}});
    Dbf->First();
    // With record 1 deleted, the first match a search may return is record 2.
    Dbf->Delete();
    ASSERT_TRUE(Dbf->Locate("NAME", Variant(AnsiString("k")), {}));
    EXPECT_EQ(Dbf->FieldByName("N")->GetAsInteger(), 2);
    // The filter now rules out record 2 as well, which leaves record 3 as the only possible hit.
    Dbf->SetFilter("N > 2");
    Dbf->SetFiltered(true);
    ASSERT_TRUE(Dbf->Locate("NAME", Variant(AnsiString("k")), {}));
    EXPECT_EQ(Dbf->FieldByName("N")->GetAsInteger(), 3);
    // The same through an index.
    Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
    ASSERT_TRUE(Dbf->Locate("NAME", Variant(AnsiString("k")), {}));
    // A positive located record number shows that an index answered. A search record by record
    // leaves -1 there, as the randomised test below checks.
    EXPECT_GT(Dbf->GetLocatedRecNo(), 0);
    EXPECT_EQ(Dbf->FieldByName("N")->GetAsInteger(), 3);
    Dbf->SetFiltered(false);
    ASSERT_TRUE(Dbf->Locate("NAME", Variant(AnsiString("k")), {}));
    EXPECT_EQ(Dbf->FieldByName("N")->GetAsInteger(), 2);
    // With deleted records shown, record 1 is a candidate again and comes before record 2.
    Dbf->SetShowDeleted(true);
    ASSERT_TRUE(Dbf->Locate("NAME", Variant(AnsiString("k")), {}));
    EXPECT_EQ(Dbf->FieldByName("N")->GetAsInteger(), 1);
}

TEST(DbfSearchTable, LocateThroughAnIndexFindsWhatASearchRecordByRecordFinds) {
    TDbfTempDir Dir;
    // The fixed seed repeats the same rows and searches on every run, so a failure can be
    // reproduced.
    std::mt19937 Rng(11);
    std::vector<TRow> Rows;
    // Two letters out of four give 16 possible names. Spread over 300 rows, each name is bound to
    // recur often, which puts the order among equal keys to the test.
    auto RandomName = [&] {
        AnsiString S;
        for (Integer J = 0; J < 2; ++J)
            S += static_cast<char>('a' + Rng() % 4);
        return S;
    };
    // The members of a braced list are evaluated left to right, so the name is drawn before the
    // number and the random sequence stays well defined.
    for (Integer I = 0; I < 300; ++I)
        Rows.push_back({RandomName(), static_cast<Integer>(Rng() % 40), ""});
    auto Dbf = MakeTable(Dir, "t.dbf", Rows);
    // Some deleted rows for the index to pass over.
    std::vector<bool> Deleted(Rows.size());
    // Thirty draws delete at most thirty records. A record drawn twice is skipped, and the Deleted
    // flags mirror the table for the reference search, with record R at index R - 1.
    for (Integer I = 0; I < 30; ++I) {
        const Integer RecNo = static_cast<Integer>(Rng() % Rows.size()) + 1;
        if (Deleted[RecNo - 1]) continue;
        Dbf->SetRecNo(RecNo);
        Dbf->Delete();
        Deleted[RecNo - 1] = true;
    }
    Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
    Dbf->AddIndex("BYN", "N", TIndexOptions());
    // The model to compare with: the lowest record number that is not deleted and matches, or -1.
    // An index search agrees only if it returns equal keys in record order and passes over deleted
    // rows.
    auto Reference = [&](auto Match) -> Integer {
        for (std::size_t I = 0; I < Rows.size(); ++I)
            if (!Deleted[I] && Match(Rows[I])) return static_cast<Integer>(I) + 1;
        return -1;
    };
    for (Integer I = 0; I < 150; ++I) {
        const AnsiString Name = RandomName();
        // Rows hold numbers 0 to 39 but searches draw 0 to 44, so 40 to 44 are sure to be absent
        // and the failing path is exercised too.
        const Integer N = static_cast<Integer>(Rng() % 45);
        SCOPED_TRACE(Name + " " + std::to_string(N));
        const Integer WantName = Reference([&](const TRow& R) { return R.Name == Name; });
        EXPECT_EQ(Dbf->Locate("NAME", Variant(Name), {}), WantName > 0);
        if (WantName > 0) {
            // Two things are checked at once: an index answered, since the value would otherwise
            // be -1, and it chose the same record as the model.
            EXPECT_EQ(Dbf->GetLocatedRecNo(), WantName);
            EXPECT_EQ(Dbf->GetRecNo(), WantName);
        }
        const Integer WantN = Reference([&](const TRow& R) { return R.N == N; });
        EXPECT_EQ(Dbf->Locate("N", Variant(N), {}), WantN > 0);
        if (WantN > 0) {
            EXPECT_EQ(Dbf->GetLocatedRecNo(), WantN);
            EXPECT_EQ(Dbf->FieldByName("N")->GetAsInteger(), N);
        }
    }
    // Case-insensitive searches go record by record (the keys keep case).
    ASSERT_TRUE(Dbf->Locate("NAME", Variant(AnsiString("AA")), LocOpts({loCaseInsensitive})));
    // No index took part, although BYNAME covers the field: its keys "aa" and "AA" differ, so it
    // cannot serve a search that ignores case.
    EXPECT_EQ(Dbf->GetLocatedRecNo(), -1);
    EXPECT_EQ(Dbf->GetRecNo(), Reference([](const TRow& R) { return R.Name == "aa"; }));
    // In index order the selected index stays selected and answers itself.
    Dbf->SetIndexName("BYN");
    ASSERT_TRUE(Dbf->Locate("NAME", Variant(AnsiString("bb")), {}));
    // The search on NAME must not leave another index selected, even though BYN cannot answer it
    // by key. Several rows are named "bb", and which of them is found is left open here.
    EXPECT_EQ(Dbf->GetIndexName(), "BYN");
    EXPECT_EQ(Dbf->FieldByName("NAME")->GetAsString(), "bb");
    ASSERT_TRUE(Dbf->Locate("N", Variant(7), {}));
    EXPECT_EQ(Dbf->FieldByName("N")->GetAsInteger(), 7);
    EXPECT_EQ(Dbf->GetIndexName(), "BYN");
    // Navigation goes on in key order from the found record.
    Dbf->Next();
    // The next key may be another 7 or something larger, hence "at least". In physical order the
    // following record could just as well hold a smaller number.
    EXPECT_GE(Dbf->FieldByName("N")->GetAsInteger(), 7);
}

TEST(DbfSearchTable, Lookup) {
    TDbfTempDir Dir;
    auto Dbf = MakeTable(Dir, "t.dbf", Letters);
    // The second pass repeats every check with an index on NAME present, so both ways of searching
    // have to give the same answers.
    for (bool WithIndex : {false, true}) {
        SCOPED_TRACE(WithIndex);
        if (WithIndex) Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
        // Record 3 ("x") is the place each lookup must come back to; the last two checks of the
        // pass confirm it after hits and misses alike.
        Dbf->SetRecNo(3);
        EXPECT_EQ(VarToStr(Dbf->Lookup("NAME", Variant(AnsiString("Abe")), "CODE")), "z");
        // Several result fields come back as an array counted from 0 in the order they were asked
        // for: N at 0, CODE at 1.
        const Variant Both = Dbf->Lookup("NAME", Variant(AnsiString("abd")), "N;CODE");
        ASSERT_TRUE(VarIsArray(Both));
        EXPECT_EQ(static_cast<Integer>(VarArrayGet(Both, {0})), 2);
        EXPECT_EQ(VarToStr(VarArrayGet(Both, {1})), "y");
        // A key that is not present gives null; the record stays where it was.
        EXPECT_TRUE(VarIsNull(Dbf->Lookup("NAME", Variant(AnsiString("nope")), "N")));
        // A null key is answered with null as well, not with an error.
        EXPECT_TRUE(VarIsNull(Dbf->Lookup("NAME", Null(), "N")));
        // No partial match: the found record's key must equal the value.
        EXPECT_TRUE(VarIsNull(Dbf->Lookup("NAME", Variant(AnsiString("ab")), "N")));
        EXPECT_EQ(Dbf->FieldByName("NAME")->GetAsString(), "x");
        EXPECT_EQ(Dbf->GetRecNo(), 3);
    }
}

// Switching indexes must change the order of the rows but not the current record. N follows the
// alphabet here (a is 1, e is 5), so the descending index on N gives exactly the reverse of
// BYNAME.
TEST(DbfSearchTable, IndexOrderKeepsTheCurrentRecord) {
    TDbfTempDir Dir;
    auto Dbf =
        MakeTable(Dir, "t.dbf", {{"d", 4, ""}, {"b", 2, ""}, {"e", 5, ""}, {"a", 1, ""}, {"c", 3, ""}});
    Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
    TIndexOptions Desc;
    Desc.Include(ixDescending);
    Dbf->AddIndex("NDESC", "N", Desc);
    Dbf->SetRecNo(3); // "e"
    Dbf->SetIndexName("BYNAME");
    // "e" is the last key of BYNAME, so a switch that simply went to the first key would show "a"
    // and fail.
    EXPECT_EQ(Dbf->FieldByName("NAME")->GetAsString(), "e");
    EXPECT_NE(Dbf->GetIndexFile(), nullptr);
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"a", "b", "c", "d", "e"}));
    // The walk in Names left the data set at its end. "c" sits in the middle of both orders, so it
    // cannot be mistaken for a jump to either end.
    Dbf->Locate("NAME", Variant(AnsiString("c")), {});
    Dbf->SetIndexName("NDESC");
    EXPECT_EQ(Dbf->FieldByName("NAME")->GetAsString(), "c");
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"e", "d", "c", "b", "a"}));
    // IndexFieldNames reads and selects by the definition's expression.
    EXPECT_EQ(Dbf->GetIndexFieldNames(), "N");
    // The text is matched against the expression NAME with the surrounding blanks and the letter
    // case ignored.
    Dbf->SetIndexFieldNames(" name ");
    EXPECT_EQ(Dbf->GetIndexName(), "BYNAME");
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"a", "b", "c", "d", "e"}));
    // No definition has this expression, so the selection is cleared and physical order returns.
    // Unlike an unknown name given to SetIndexName, this raises nothing.
    Dbf->SetIndexFieldNames("CODE");
    EXPECT_EQ(Dbf->GetIndexName(), "");
    EXPECT_EQ(Dbf->GetIndexFile(), nullptr);
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"d", "b", "e", "a", "c"}));
    // Appending in index order lands the new record in its place.
    Dbf->SetIndexName("BYNAME");
    Dbf->Append();
    Dbf->FieldByName("NAME")->SetAsString("bb");
    Dbf->Post();
    // The data set stays on the row just posted, now between "b" and "c" in key order, so the next
    // step leads to "c".
    EXPECT_EQ(Dbf->FieldByName("NAME")->GetAsString(), "bb");
    Dbf->Next();
    EXPECT_EQ(Dbf->FieldByName("NAME")->GetAsString(), "c");
    // An unknown name: physical order and the engine's error.
    try {
        Dbf->SetIndexName("NOPE");
        ADD_FAILURE() << "no error";
    } catch (EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Index \"NOPE\" does not exist.");
    }
    // The failed selection does not fall back to BYNAME. In physical order "bb" comes last, being
    // the sixth record appended.
    EXPECT_EQ(Dbf->GetIndexName(), "");
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"d", "b", "e", "a", "c", "bb"}));
    // While closed the name is only kept; it is selected at open.
    Dbf->SetIndexName("NDESC");
    Dbf->Close();
    // NDESC was selected when the table was closed. The name set meanwhile replaces it, and Open
    // has to use the newer one.
    Dbf->SetIndexName("BYNAME");
    Dbf->Open();
    EXPECT_EQ(Dbf->GetIndexName(), "BYNAME");
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"a", "b", "bb", "c", "d", "e"}));
}

TEST(DbfSearchTable, KeyRangesBoundNavigation) {
    TDbfTempDir Dir;
    auto Dbf = MakeTable(
        Dir, "t.dbf", {{"C", 1, ""}, {"A", 2, ""}, {"CA", 3, ""}, {"B", 4, ""}, {"D", 5, ""}, {"B", 6, ""}});
    Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
    Dbf->AddIndex("BYN", "N", TIndexOptions());
    // Without an index a range does nothing.
    Dbf->SetKeyRange(Variant(AnsiString("B")), Variant(AnsiString("C")));
    // The range was given while no index was selected, so all six rows remain.
    EXPECT_EQ(Names(*Dbf).size(), 6u);
    Dbf->SetIndexName("BYNAME");
    // Both ends belong to the range, and whole keys are compared. "CA" merely starts with "C" and
    // sorts after it, so it falls outside the upper bound.
    Dbf->SetKeyRange(Variant(AnsiString("B")), Variant(AnsiString("C")));
    // Setting the range also moves the data set to the first row inside it.
    EXPECT_EQ(Dbf->FieldByName("NAME")->GetAsString(), "B");
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"B", "B", "C"}));
    Dbf->Last();
    EXPECT_EQ(Dbf->FieldByName("NAME")->GetAsString(), "C");
    // A record "D" exists, but it lies beyond the upper bound, so a search under a range must not
    // find it.
    EXPECT_FALSE(Dbf->Locate("NAME", Variant(AnsiString("D")), {}));
    Dbf->CancelKeyRange();
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"A", "B", "B", "C", "CA", "D"}));
    Dbf->SetIndexName("BYN");
    // The same with a numeric key: numbers 2 to 4 belong to records 2, 3 and 4, which are "A",
    // "CA" and "B".
    Dbf->SetKeyRange(Variant(2), Variant(4));
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"A", "CA", "B"}));
    Dbf->CancelKeyRange();
    EXPECT_EQ(Names(*Dbf).size(), 6u);
}

TEST(DbfSearchTable, FilterText) {
    TDbfTempDir Dir;
    auto Dbf = MakeTable(Dir, "t.dbf", Letters);
    struct TCase {
        const char* Filter;
        TFilterOptions Options;
        std::vector<AnsiString> Want;
    };
    // A star at either end of the text stands for any characters: 'ab*' accepts "abd", and '*b*'
    // accepts every name with a b in it. Without a star the whole text must match, so 'ab' finds
    // nothing. Under foNoPartialCompare the star is an ordinary character, and since no name
    // contains one, 'ab*' finds nothing.
    const std::vector<TCase> Cases = {
        {"N > 2", {}, {"x", "Abe", "b"}},
        {"N >= 2 AND N < 4", {}, {"abd", "x"}},
        {"CODE = 'y'", {}, {"abd", "b"}},
        {"NAME = 'ab'", {}, {}},
        {"NAME = 'ab*'", {}, {"abd"}},
        {"NAME = 'ab*'", FilterOpts({foCaseInsensitive}), {"ABC", "abd", "Abe"}},
        {"NAME = '*b*'", FilterOpts({foCaseInsensitive}), {"ABC", "abd", "Abe", "b"}},
        {"NAME = 'ab*'", FilterOpts({foNoPartialCompare}), {}},
        {"NAME = 'abd'", FilterOpts({foNoPartialCompare}), {"abd"}},
        {"UPPER(NAME) = 'X' OR N = 1", {}, {"ABC", "x"}},
    };
    // Switched on once for the whole table of cases; each new text then takes effect on the open
    // data set.
    Dbf->SetFiltered(true);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Filter);
        Dbf->SetFilterOptions(C.Options);
        Dbf->SetFilter(C.Filter);
        EXPECT_EQ(Names(*Dbf), C.Want);
    }
    // Off: every record again; the text stays.
    Dbf->SetFilter("N > 2");
    Dbf->SetFilterOptions({});
    Dbf->SetFiltered(false);
    EXPECT_EQ(Names(*Dbf).size(), 5u);
    // Switching the filter off keeps its text, so it can be switched on again further down without
    // being set anew.
    EXPECT_EQ(Dbf->GetFilter(), "N > 2");
    // The event may change the text's verdict.
    Dbf->SetFiltered(true);
    // Accept arrives holding the verdict of "N > 2", which is true for "x", "Abe" and "b". The
    // handler takes "b" out and lets "ABC" (N = 1) in; it leaves Accept alone for the others, so
    // their verdict stands.
    Dbf->SetOnFilterRecord([](TDataSet* DS, bool& Accept) {
        if (DS->FieldByName("NAME")->GetAsString() == "b") Accept = false;
        if (DS->FieldByName("N")->GetAsInteger() == 1) Accept = true;
    });
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"ABC", "x", "Abe"}));
    // With the handler gone, the checks that follow see the effect of the text alone.
    Dbf->SetOnFilterRecord(nullptr);
    // A text that does not compile on an open data set raises and keeps the old one.
    EXPECT_THROW(Dbf->SetFilter("NOSUCH > 1"), EDbfError);
    EXPECT_THROW(Dbf->SetFilter("N > "), Exception);
    EXPECT_EQ(Dbf->GetFilter(), "N > 2");
    // The refused texts left the old filter working, not just its text: the rows are still those
    // with N above 2.
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"x", "Abe", "b"}));
    // One that does not compile at open is dropped.
    Dbf->Close();
    // The fields are not at hand while the data set is closed, so the bad name is accepted here
    // without an error.
    Dbf->SetFilter("NOSUCH > 1");
    Dbf->Open();
    EXPECT_EQ(Dbf->GetFilter(), "");
    // The bad text does not keep the table from opening. Filtering is still switched on, but with
    // no text left all five rows pass.
    EXPECT_EQ(Names(*Dbf).size(), 5u);
    // One set while closed compiles at open.
    Dbf->Close();
    Dbf->SetFilter("N = 4");
    Dbf->Open();
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"Abe"}));
}

TEST(DbfSearchTable, FindRecordUsesTheFilterEvenWhenOff) {
    TDbfTempDir Dir;
    auto Dbf = MakeTable(Dir, "t.dbf", Letters);
    Dbf->SetFilter("CODE = 'x' OR CODE = 'z'");
    // A precondition of the test: with filtering on, plain navigation would skip the same rows and
    // the Find methods would prove nothing.
    ASSERT_FALSE(Dbf->GetFiltered());
    struct TStep {
        const char* Op;
        bool Found;
        const char* NameAfter;
    };
    // The condition holds for records 1, 3 and 4. A step past either end reports false and stays
    // put: "next" from "Abe" keeps "Abe", so the following "prior" gives "x".
    const std::vector<TStep> Steps = {
        {"first", true, "ABC"}, {"next", true, "x"},    {"next", true, "Abe"},
        {"next", false, "Abe"}, {"prior", true, "x"},   {"last", true, "Abe"},
        {"prior", true, "x"},   {"prior", true, "ABC"}, {"prior", false, "ABC"},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.Op);
        const std::string Op = S.Op;
        const bool Found = Op == "first"  ? Dbf->FindFirst()
                           : Op == "last" ? Dbf->FindLast()
                           : Op == "next" ? Dbf->FindNext()
                                          : Dbf->FindPrior();
        EXPECT_EQ(Found, S.Found);
        EXPECT_EQ(Dbf->GetFound(), S.Found);
        EXPECT_EQ(Dbf->FieldByName("NAME")->GetAsString(), S.NameAfter);
    }
    // Browsing is not filtered.
    EXPECT_EQ(Names(*Dbf).size(), 5u);
}

TEST(DbfSearchTable, DetailFollowsItsMaster) {
    TDbfTempDir Dir;
    // The customers are stored as B, A, C, E, not sorted, so First and Next on the master visit B
    // and then A. E has no orders and supplies the empty case.
    auto Master = MakeTable(Dir, "cust.dbf", {{"B", 2, "B"}, {"A", 1, "A"}, {"C", 3, "C"}, {"E", 5, "E"}});
    auto Orders = MakeTable(Dir, "orders.dbf",
                            {{"o1", 1, "A"}, {"o2", 2, "B"}, {"o3", 3, "A"}, {"o4", 4, "C"}, {"o5", 5, "B"}});
    Orders->AddIndex("BYCUST", "CODE", TIndexOptions());
    // The master's value is applied as a key range, so the detail needs an index over the matching
    // field selected: CODE of the master meets the keys of BYCUST.
    Orders->SetIndexName("BYCUST");
    TDataSource Source;
    Source.SetDataSet(Master.get());
    Orders->SetMasterFields("CODE");
    Orders->SetMasterSource(&Source);
    EXPECT_EQ(Orders->GetMasterSource(), &Source);
    EXPECT_EQ(Orders->GetDataSource(), &Source);
    struct TStep {
        const char* Customer;
        std::vector<AnsiString> Orders;
    };
    // A is visited a second time, right after E, to show that the detail recovers from an empty
    // range.
    const std::vector<TStep> Steps = {
        {"B", {"o2", "o5"}}, {"A", {"o1", "o3"}}, {"C", {"o4"}}, {"E", {}}, {"A", {"o1", "o3"}}};
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.Customer);
        // Moving the master is enough; nothing is called on the detail. For customer B its range
        // closes around the key "B", which records 2 and 5 hold.
        ASSERT_TRUE(Master->Locate("CODE", Variant(AnsiString(S.Customer)), {}));
        EXPECT_EQ(Names(*Orders), S.Orders);
    }
    // Scrolling the master moves the detail too.
    Master->First();
    // The detail is already on its first row for customer B, without a First of its own.
    EXPECT_EQ(Orders->FieldByName("NAME")->GetAsString(), "o2");
    Master->Next();
    EXPECT_EQ(Orders->FieldByName("NAME")->GetAsString(), "o1");
    // A detail that is reopened takes up the master's record.
    Orders->Close();
    Orders->Open();
    // The master stood on A while the detail was closed, so the range is rebuilt from A at open.
    EXPECT_EQ(Names(*Orders), (std::vector<AnsiString>{"o1", "o3"}));
    // An expression over the master's fields.
    Orders->SetMasterFields("UPPER(NAME)");
    // The last customer is E, whose upper-cased name matches no order, so the expression gives an
    // empty detail as well.
    Master->Last();
    EXPECT_EQ(Names(*Orders), (std::vector<AnsiString>{}));
    Master->First();
    EXPECT_EQ(Names(*Orders), (std::vector<AnsiString>{"o2", "o5"}));
    // A master without records leaves the detail without rows.
    Orders->SetMasterFields("CODE");
    // No customer has such a number, so the master is left without a current record to take a key
    // from.
    Master->SetFilter("N > 100");
    Master->SetFiltered(true);
    EXPECT_TRUE(Master->IsEmpty());
    EXPECT_EQ(Names(*Orders), (std::vector<AnsiString>{}));
    // Order "o1" is in the table, yet a search must respect the empty detail and not fall back to
    // the whole table.
    EXPECT_FALSE(Orders->Locate("NAME", Variant(AnsiString("o1")), {}));
    Master->SetFiltered(false);
    Master->First();
    EXPECT_EQ(Names(*Orders), (std::vector<AnsiString>{"o2", "o5"}));
    // Letting go of the master lifts the range.
    Orders->SetMasterSource(nullptr);
    EXPECT_EQ(Names(*Orders).size(), 5u);
    // The detail cannot be its own master's master.
    TDataSource OrdersSource;
    OrdersSource.SetDataSet(Orders.get());
    Orders->SetMasterSource(&Source);
    try {
        // Orders already follows Master, so this link would close a loop. It has to be refused
        // when it is set, before any scrolling could go round in it.
        Master->SetMasterSource(&OrdersSource);
        ADD_FAILURE() << "no error";
    } catch (EDatabaseError& E) {
        EXPECT_NE(E.GetMessage().find("Circular datalinks are not allowed"), std::string::npos);
    }
    // Source is declared after Orders and is destroyed before it, so the link is dropped while
    // both still exist.
    Orders->SetMasterSource(nullptr);
}

TEST(DbfSearchTable, IndexDefinitionsAtCreateOpenAndClose) {
    TDbfTempDir Dir;
    {
        // The inner scope destroys this data set, and with it releases the table, before a second
        // one opens the same files.
        TDbf Dbf;
        Dbf.SetFilePath(Dir / "");
        Dbf.SetTableName("made.dbf");
        // No file exists yet; opening creates the table from the field definitions and its index
        // from the index definition.
        Dbf.SetOpenMode(omAutoCreate);
        Dbf.GetFieldDefs()->Add("NAME", ftString, 10);
        Dbf.GetFieldDefs()->Add("N", ftInteger);
        TDbfIndexDef* Def = Dbf.GetIndexDefs()->AddIndexDef();
        Def->SetIndexFile("BYNAME");
        Def->SetSortField("name");
        // Chosen before the index exists. The name is kept and takes effect once Open has created
        // the tag.
        Dbf.SetIndexName("BYNAME");
        Dbf.Open();
        EXPECT_NE(Dbf.GetIndexFile(), nullptr);
        for (const char* N : {"q", "c", "k"}) {
            Dbf.Append();
            Dbf.FieldByName("NAME")->SetAsString(N);
            Dbf.Post();
        }
        EXPECT_EQ(Names(Dbf), (std::vector<AnsiString>{"c", "k", "q"}));
        // The tag now present in the index file is not added as a second definition beside the one
        // it was made from.
        EXPECT_EQ(Dbf.GetIndexDefs()->GetCount(), 1);
    }
    // Reopened without definitions: the production file's tag becomes one for
    // as long as the table is open.
    TDbf Dbf;
    Dbf.SetFilePath(Dir / "");
    Dbf.SetTableName("made.dbf");
    Dbf.Open();
    ASSERT_EQ(Dbf.GetIndexDefs()->GetCount(), 1);
    TDbfIndexDef* Def = Dbf.GetIndexDefs()->GetItem(0);
    EXPECT_EQ(Def->GetIndexFile(), "BYNAME");
    // The expression was given as "name" and is read back from the index file in upper case.
    EXPECT_EQ(Def->GetSortField(), "NAME");
    EXPECT_TRUE(Def->GetTemporary());
    EXPECT_TRUE(Dbf.Locate("NAME", Variant(AnsiString("k")), {}));
    // An index is used for searching although none is selected for the order of the rows.
    EXPECT_GT(Dbf.GetLocatedRecNo(), 0);
    Dbf.SetIndexFieldNames("NAME");
    EXPECT_EQ(Names(Dbf), (std::vector<AnsiString>{"c", "k", "q"}));
    Dbf.Close();
    // The definition was marked temporary, so closing removes it and the collection is as empty as
    // before the open.
    EXPECT_EQ(Dbf.GetIndexDefs()->GetCount(), 0);
    // The setter copies; Indexes is the same collection.
    TDbfIndexDefs Other;
    TDbfIndexDef* Copied = Other.AddIndexDef();
    Copied->SetIndexFile("byname");
    Copied->SetSortField("name");
    Dbf.SetIndexDefs(&Other);
    ASSERT_EQ(Dbf.GetIndexDefs()->GetCount(), 1);
    // The data set holds its own item, so changing or destroying Other afterwards does not touch
    // it.
    EXPECT_NE(Dbf.GetIndexDefs()->GetItem(0), Copied);
    EXPECT_EQ(Dbf.GetIndexes(), Dbf.GetIndexDefs());
    EXPECT_EQ(Dbf.GetIndexDefs()->GetItem(0)->GetIndexFile(), "BYNAME");
    // Still closed: the expression leads to the definition BYNAME, which Open then selects.
    Dbf.SetIndexFieldNames("NAME");
    Dbf.Open();
    EXPECT_EQ(Dbf.GetIndexName(), "BYNAME");
    EXPECT_EQ(Names(Dbf), (std::vector<AnsiString>{"c", "k", "q"}));
}

TEST(DbfSearchTable, AddingAndDroppingIndexes) {
    TDbfTempDir Dir;
    auto Dbf = MakeTable(Dir, "t.dbf", {{"b", 2, ""}, {"a", 1, ""}, {"b", 3, ""}});
    TIndexOptions Distinct;
    Distinct.Include(ixPrimary);
    // A distinct index keeps the first record of a repeated key; a new
    // duplicate is refused, naming the record that holds the key.
    Dbf->AddIndex("UNAME", "NAME", Distinct);
    Dbf->Append();
    Dbf->FieldByName("NAME")->SetAsString("a");
    try {
        Dbf->Post();
        ADD_FAILURE() << "no error";
    } catch (EDbfError& E) {
        EXPECT_EQ(E.GetMessage(),
                  "Key violation. (Key already present in file).\r\nIndex: UNAME\r\nRecord=2 Key='a'.");
    }
    // The refused Post leaves the new row pending. It has to be discarded before the indexes are
    // changed.
    Dbf->Cancel();
    Dbf->DeleteIndex("UNAME");
    Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
    // A name with the extension .ndx makes an index file of its own, while BYNAME is a tag. The
    // two kinds are dropped in different ways below.
    Dbf->AddIndex("single.ndx", "N", TIndexOptions());
    Dbf->SetIndexName("single.ndx");
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"a", "b", "b"}));
    Dbf->SetIndexName("BYNAME");
    Dbf->DeleteIndex("BYNAME");
    // Deleting the selected index also clears the selection.
    EXPECT_EQ(Dbf->GetIndexName(), "");
    EXPECT_THROW(Dbf->SetIndexName("BYNAME"), EDbfError);
    // Rebuilds what is left, which must yield the same order through single.ndx afterwards.
    Dbf->RegenerateIndexes();
    Dbf->SetIndexName("single.ndx");
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"a", "b", "b"}));
    // Unlike DeleteIndex, this keeps the file on disk, so OpenIndexFile can bring the index back.
    // Until then its name cannot be selected.
    Dbf->CloseIndexFile("single.ndx");
    EXPECT_EQ(Dbf->GetIndexName(), "");
    EXPECT_THROW(Dbf->SetIndexName("single.ndx"), EDbfError);
    Dbf->OpenIndexFile("single.ndx");
    Dbf->SetIndexName("single.ndx");
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"a", "b", "b"}));
}

} // namespace

namespace {

TEST(DbfSearchTable, TwoSharedHandlesSeeEachOthersKeys) {
    TDbfTempDir Dir;
    {
        // The exclusive handle has to be gone before the shared ones can open, hence the inner
        // scope.
        auto Made = MakeTable(Dir, "s.dbf", {{"m", 1, ""}, {"c", 2, ""}});
        Made->AddIndex("BYNAME", "NAME", TIndexOptions());
    }
    // Exclusive is not set here, so both handles share the table.
    auto Open = [&] {
        auto Dbf = std::make_unique<TDbf>();
        Dbf->SetFilePath(Dir / "");
        Dbf->SetTableName("s.dbf");
        Dbf->Open();
        return Dbf;
    };
    auto A = Open(), B = Open();
    // A new index needs the table to itself.
    try {
        A->AddIndex("BYN", "N", TIndexOptions());
        ADD_FAILURE() << "no error";
    } catch (EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Exclusive access is required for this operation.");
    }
    // The refused AddIndex must not leave a half-made index behind that could be selected.
    EXPECT_THROW(A->SetIndexName("BYN"), EDbfError);
    A->SetIndexName("BYNAME");
    B->SetIndexName("BYNAME");
    B->Append();
    B->FieldByName("NAME")->SetAsString("a");
    B->Post();
    // A picks up the row that B appended; its key sorts before both existing ones.
    A->Refresh();
    EXPECT_EQ(Names(*A), (std::vector<AnsiString>{"a", "c", "m"}));
    ASSERT_TRUE(A->Locate("NAME", Variant(AnsiString("a")), {}));
    EXPECT_EQ(A->FieldByName("NAME")->GetAsString(), "a");
    // An edit by one handle moves the key for the other.
    ASSERT_TRUE(B->Locate("NAME", Variant(AnsiString("c")), {}));
    B->Edit();
    B->FieldByName("NAME")->SetAsString("z");
    B->Post();
    A->Refresh();
    // Changing "c" to "z" removes the key from the middle and adds it at the end, as A sees after
    // its refresh.
    EXPECT_EQ(Names(*A), (std::vector<AnsiString>{"a", "m", "z"}));
    EXPECT_FALSE(A->Locate("NAME", Variant(AnsiString("c")), {}));
    // N is still 2, so this is the same record under a new key, not another row.
    EXPECT_EQ(VarToStr(A->Lookup("NAME", Variant(AnsiString("z")), "N")), "2");
}

} // namespace

namespace {

// Rows of a window of buffers keep their place while pages of the index
// split under them.
TEST(DbfSearchTable, IndexOrderWithAWindowOfRowsWhilePagesSplit) {
    TDbfTempDir Dir;
    auto Dbf = MakeTable(Dir, "w.dbf", {});
    Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
    Dbf->SetIndexName("BYNAME");
    TDataSource Source;
    Source.SetDataSet(Dbf.get());
    TDataLink Link;
    // The link asks the data set for a window of 15 rows, as a grid on screen would. Without it
    // the rows around the current one would not be under test.
    Link.SetBufferCount(15);
    Link.SetDataSource(&Source);
    std::mt19937 Rng(5);
    std::vector<AnsiString> Sorted;
    for (Integer I = 0; I < 300; ++I) {
        char Buf[16];
        // Zero padding makes text order equal number order, and the seven characters fit the ten
        // of NAME.
        std::snprintf(Buf, sizeof(Buf), "k%06u", static_cast<unsigned>(Rng() % 1000000));
        const AnsiString Key = Buf;
        Dbf->Append();
        Dbf->FieldByName("NAME")->SetAsString(Key);
        Dbf->Post();
        // upper_bound places a repeated key after its equals, the same place the index gives a
        // newly added record.
        Sorted.insert(std::upper_bound(Sorted.begin(), Sorted.end(), Key), Key);
        ASSERT_EQ(Dbf->FieldByName("NAME")->GetAsString(), Key);
        // The neighbours in key order, through the window (a repeated key
        // stands after the records that hold it already).
        const auto At = std::upper_bound(Sorted.begin(), Sorted.end(), Key) - 1;
        Dbf->Next();
        // When the new key is the last one, Next runs into the end and the data set stays on the
        // new row. Otherwise one step back returns to it, so the check of the lower neighbour
        // starts from the same row in both cases.
        if (At + 1 != Sorted.end()) {
            ASSERT_EQ(Dbf->FieldByName("NAME")->GetAsString(), *(At + 1)) << I;
            Dbf->Prior();
        }
        if (At != Sorted.begin()) {
            Dbf->Prior();
            ASSERT_EQ(Dbf->FieldByName("NAME")->GetAsString(), *(At - 1)) << I;
        }
    }
    EXPECT_EQ(Names(*Dbf), Sorted);
    Link.SetDataSource(nullptr);
}

} // namespace

namespace {

// Values of each kind of field, as a data-aware control would pass them.
TEST(DbfSearchTable, LocateAndLookupByEveryKindOfValue) {
    // Both table levels must give the same answers to the same searches.
    for (Integer Level : {4, 7}) {
        SCOPED_TRACE(Level);
        // A new directory for each level, so the second pass creates its table instead of opening
        // the first one.
        TDbfTempDir Dir;
        TDbf Dbf;
        Dbf.SetFilePath(Dir / "");
        Dbf.SetTableName("k.dbf");
        Dbf.SetOpenMode(omAutoCreate);
        Dbf.SetTableLevel(Level);
        Dbf.GetFieldDefs()->Add("NAME", ftString, 10);
        Dbf.GetFieldDefs()->Add("DAY", ftDate);
        Dbf.GetFieldDefs()->Add("PRICE", ftFloat);
        Dbf.GetFieldDefs()->Add("OK", ftBoolean);
        Dbf.GetFieldDefs()->Add("N", ftInteger);
        Dbf.Open();
        struct TRowK {
            const char* Name;
            TDateTime Day;
            double Price;
            bool Ok;
            Integer N;
        };
        // The prices are exact in binary, so comparing them for equality is reliable. 70000 does
        // not fit in 16 bits, and the 0 of row "c" must not be taken for null.
        const std::vector<TRowK> Rows = {{"a", EncodeDate(2024, 2, 29), 3.25, true, -5},
                                         {"b", EncodeDate(1999, 12, 31), -1.5, false, 70000},
                                         {"c", EncodeDate(2000, 1, 1), 0.125, true, 0}};
        for (const TRowK& R : Rows) {
            Dbf.Append();
            Dbf.FieldByName("NAME")->SetAsString(R.Name);
            Dbf.FieldByName("DAY")->SetAsDateTime(R.Day);
            Dbf.FieldByName("PRICE")->SetAsFloat(R.Price);
            Dbf.FieldByName("OK")->SetAsBoolean(R.Ok);
            Dbf.FieldByName("N")->SetAsInteger(R.N);
            Dbf.Post();
        }
        struct TCase {
            const char* Field;
            Variant Value;
            const char* Want; // NAME of the found record; empty: none
        };
        // Values come in the field's own type or in one that converts, such as the text "3.25" for
        // a price. Text that is no number finds nothing instead of raising, and null does not
        // match row "c", whose N is 0.
        const std::vector<TCase> Cases = {
            {"DAY", Variant(EncodeDate(1999, 12, 31)), "b"},
            {"DAY", VarFromDateTime(EncodeDate(2000, 1, 1)), "c"},
            {"DAY", Variant(EncodeDate(2000, 1, 2)), ""},
            {"PRICE", Variant(-1.5), "b"},
            {"PRICE", Variant(0.125), "c"},
            {"PRICE", Variant(AnsiString("3.25")), "a"},
            {"OK", Variant(false), "b"},
            {"N", Variant(70000), "b"},
            {"N", Variant(Int64(-5)), "a"},
            {"N", Variant(AnsiString("x")), ""},
            {"N", Null(), ""},
        };
        for (const TCase& C : Cases) {
            SCOPED_TRACE(std::string(C.Field) + " " + C.Want);
            // Starting on row "a" means that a hit on "b" or "c" requires a real move.
            Dbf.First();
            EXPECT_EQ(Dbf.Locate(C.Field, C.Value, {}), *C.Want != 0);
            if (*C.Want) {
                EXPECT_EQ(Dbf.FieldByName("NAME")->GetAsString(), C.Want);
                // Lookup must reach the same row by the same value. The cases without a match are
                // left out here.
                EXPECT_EQ(VarToStr(Dbf.Lookup(C.Field, C.Value, "NAME")), C.Want);
            }
        }
        Dbf.Close();
    }
}

} // namespace

TEST(DbfSearchTable, LongFilterTextsFilterOrFailCleanly) {
    TDbfTempDir Dir;
    auto Dbf = MakeTable(Dir, "t.dbf", Letters);
    Dbf->SetFiltered(true);
    // Adding 0 fifty thousand times leaves the value of N unchanged, so the long text must select
    // the same rows as "N >= 2 AND N < 4": records 2 and 3.
    AnsiString Long = "N";
    for (int I = 0; I < 50000; ++I)
        Long += "+0";
    Dbf->SetFilter(Long + " >= 2 AND N < 4");
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"abd", "x"}));
    // Too deep a nesting is refused at once; the filter before stays.
    AnsiString Deep;
    // The number of NOTs is even, so the text as a whole would mean "N = 1" and select "ABC". Had
    // it been accepted, the rows checked below would differ.
    for (int I = 0; I < 100000; ++I)
        Deep += "NOT ";
    EXPECT_THROW(Dbf->SetFilter(Deep + "N = 1"), Exception);
    EXPECT_EQ(Names(*Dbf), (std::vector<AnsiString>{"abd", "x"}));
}
