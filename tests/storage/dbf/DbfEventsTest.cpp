// The data set's events and properties: translation, missing and foreign
// index files, stored definitions, published properties, tables held in
// memory and calculated fields.
#include "DbfTestSupport.h"

#include "platform/db/DataSource.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfIdxFile.h"
#include "storage/dbf/DbfSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A table with NAME and N, open, with Rows appended (level 4, code page 850).
std::unique_ptr<TDbf> NewTable(const TDbfTempDir& Dir, const AnsiString& Name,
                               const std::vector<std::pair<AnsiString, Integer>>& Rows) {
    // Open creates the file, because omAutoCreate builds a missing table from FieldDefs, so the
    // definitions must be added before it. The caller owns an open, exclusive table; a test that
    // just needs the file on disk drops the result at once, which destroys the table and frees the
    // file for the next open.
    auto Dbf = std::make_unique<TDbf>();
    Dbf->SetFilePath(Dir / "");
    Dbf->SetTableName(Name);
    Dbf->SetOpenMode(omAutoCreate);
    Dbf->SetExclusive(true);
    Dbf->GetFieldDefs()->Add("NAME", ftString, 10);
    Dbf->GetFieldDefs()->Add("N", ftInteger);
    Dbf->Open();
    for (const auto& [Text, N] : Rows) {
        Dbf->Append();
        Dbf->FieldByName("NAME")->SetAsString(Text);
        Dbf->FieldByName("N")->SetAsInteger(N);
        Dbf->Post();
    }
    return Dbf;
}

TEST(DbfEvents, TranslateAndOnTranslate) {
    TDbfTempDir Dir;
    auto Dbf = NewTable(Dir, "t.dbf", {});
    char Dest[32];
    // One conversion by the built-in translation. The u-umlaut is 0xFC in the Windows Western code
    // page and 0x81 in 850, while the other five letters are plain ASCII, so the length is 6 in
    // both directions.
    struct TCase {
        const char* Src;
        bool ToOem;
        const char* Want;
    };
    // Built in: between the program's code page and the table's (850).
    for (const TCase& C :
         std::vector<TCase>{{"M\xFCller", true, "M\x81ller"}, {"M\x81ller", false, "M\xFCller"}}) {
        // Zeroed so that the string comparison finds an end after the six bytes even if Translate
        // wrote no terminator.
        std::memset(Dest, 0, sizeof(Dest));
        EXPECT_EQ(Dbf->Translate(C.Src, Dest, C.ToOem), 6);
        EXPECT_STREQ(Dest, C.Want);
    }
    // A null source or a null destination gives length 0, and nothing is converted.
    EXPECT_EQ(Dbf->Translate(nullptr, Dest, true), 0);
    EXPECT_EQ(Dbf->Translate("x", nullptr, true), 0);
    // The event replaces it; -1 answers the length of what it wrote.
    Integer Answer = -1;
    // Starts false, so the true seen after the first call must have come from the ToOem argument;
    // the second call then has to turn it back.
    bool SeenToOem = false;
    // Answer is captured by reference, so changing it further down changes what the same handler
    // returns. The handler gets no buffer size: whatever it writes, here five characters and a
    // terminator, has to fit the caller's 32 bytes.
    Dbf->OnTranslate = [&](TDbf* Sender, const char* Src, char* Out, bool ToOem) -> Integer {
        EXPECT_EQ(Sender, Dbf.get());
        SeenToOem = ToOem;
        std::strcpy(Out, "<");
        std::strcat(Out, Src);
        std::strcat(Out, ">");
        return Answer;
    };
    EXPECT_EQ(Dbf->Translate("abc", Dest, true), 5);
    EXPECT_STREQ(Dest, "<abc>");
    EXPECT_TRUE(SeenToOem);
    // An answer other than -1 is passed on as it is: 2 comes back although the handler wrote five
    // characters.
    Answer = 2;
    EXPECT_EQ(Dbf->Translate("abc", Dest, false), 2);
    EXPECT_FALSE(SeenToOem);
}

// Makes t.dbf with a production index and returns the directory's names.
void MakeIndexedTable(const TDbfTempDir& Dir) {
    // Leaves t.dbf and t.mdx on disk with no table open. The rows go in as b, a, so index order
    // differs from record order and a test can tell from the first record whether BYNAME is in
    // use. A failed ASSERT returns from this helper alone, not from the test that called it.
    auto Dbf = NewTable(Dir, "t.dbf", {{"b", 2}, {"a", 1}});
    Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
    Dbf->Close();
    ASSERT_TRUE(FileExists(Dir / "t.mdx"));
    // Byte 28 of the dbf header is the flag that ties a production index to the table;
    // OnIndexMissing checks the same byte after the link is dropped.
    ASSERT_NE(ReadAllBytes(Dir / "t.dbf")[28], 0);
}

TEST(DbfEvents, OnIndexMissing) {
    // Handler says whether an event is assigned, DeleteLink what it answers, and Opens whether the
    // table should then be active. In the first case no handler exists, so its DeleteLink value is
    // never read, and the result matches a handler that agrees to drop the link.
    struct TCase {
        bool Handler;
        bool DeleteLink;
        bool Opens;
    };
    for (const TCase& C : std::vector<TCase>{{false, true, true}, {true, true, true}, {true, false, false}}) {
        SCOPED_TRACE(std::to_string(C.Handler) + std::to_string(C.DeleteLink));
        TDbfTempDir Dir;
        MakeIndexedTable(Dir);
        // The header flag still announces an index while the file is gone, which is the state that
        // makes Open ask.
        DeleteFile(Dir / "t.mdx");
        TDbf Dbf;
        Dbf.SetFilePath(Dir / "");
        Dbf.SetTableName("t.dbf");
        Integer Asked = 0;
        if (C.Handler)
            Dbf.OnIndexMissing = [&](bool& DeleteLink) {
                ++Asked;
                EXPECT_TRUE(DeleteLink); // comes in true
                DeleteLink = C.DeleteLink;
            };
        // The catch takes EAbort alone, so another exception still fails the test. Whether the
        // open went through is read from GetActive below, not from the catch.
        try {
            Dbf.Open();
        } catch (EAbort&) {
            // The open is abandoned silently.
        }
        // One open asks once, and without a handler the count has to stay 0.
        EXPECT_EQ(Asked, C.Handler ? 1 : 0);
        EXPECT_EQ(Dbf.GetActive(), C.Opens);
        // Dropping the link costs the index but no data: both rows are still there, while BYNAME
        // is unknown and selecting it raises.
        if (C.Opens) {
            EXPECT_EQ(Dbf.GetRecordCount(), 2);
            EXPECT_THROW(Dbf.SetIndexName("BYNAME"), EDbfError);
            Dbf.Close();
            // The link to the missing file is gone from the header.
            EXPECT_EQ(ReadAllBytes(Dir / "t.dbf")[28], 0);
        }
    }
}

TEST(DbfEvents, OnLocaleErrorDecidesAboutAForeignIndex) {
    // Solution is what the handler answers, and IndexUsable tells whether BYNAME can be selected
    // afterwards. The table itself opens with all three answers.
    struct TCase {
        TLocaleSolution Solution;
        bool IndexUsable;
    };
    for (const TCase& C : std::vector<TCase>{{lsNotOpen, false}, {lsNoEdit, true}, {lsBinary, true}}) {
        SCOPED_TRACE(static_cast<int>(C.Solution));
        TDbfTempDir Dir;
        MakeIndexedTable(Dir);
        // The index file names another language driver than the table.
        std::vector<Byte> Mdx = ReadAllBytes(Dir / "t.mdx");
        // The table's language driver is read from byte 29 of the dbf, and the index file's is
        // patched at byte 31 of the mdx. Any value unlike the table's would do, so 0x02 stands in
        // when the table itself uses 0x01.
        const Byte TableLang = ReadAllBytes(Dir / "t.dbf")[29];
        Mdx[31] = TableLang == 0x01 ? 0x02 : 0x01;
        WriteAllBytes(Dir / "t.mdx", Mdx);
        TDbf Dbf;
        Dbf.SetFilePath(Dir / "");
        Dbf.SetTableName("t.dbf");
        std::vector<TLocaleError> Seen;
        // The answer goes back through the Solution reference. Seen collects the errors, so the
        // test can demand exactly one report with the expected kind.
        Dbf.OnLocaleError = [&](TLocaleError Error, TLocaleSolution& Solution) {
            Seen.push_back(Error);
            Solution = C.Solution;
        };
        Dbf.Open();
        ASSERT_EQ(Seen.size(), 1u);
        EXPECT_EQ(Seen[0], leTableIndexMismatch);
        if (C.IndexUsable) {
            Dbf.SetIndexName("BYNAME");
            // Record order would give "b" first; "a" shows that the foreign index really orders
            // the table.
            Dbf.First();
            EXPECT_EQ(Dbf.FieldByName("NAME")->GetAsString(), "a");
        } else
            EXPECT_THROW(Dbf.SetIndexName("BYNAME"), EDbfError);
    }
}

TEST(DbfEvents, StoreDefs) {
    TDbfTempDir Dir;
    // The returned pointer is a temporary, destroyed at the end of this statement, so the table is
    // closed again before the next one opens the same file.
    NewTable(Dir, "t.dbf", {{"a", 1}});
    TDbf Dbf;
    Dbf.SetFilePath(Dir / "");
    Dbf.SetTableName("t.dbf");
    // The checks in this test show FieldDefs being stored when two things hold together: StoreDefs
    // is set and the list has entries. The steps below break first one condition and then the
    // other.
    EXPECT_FALSE(Dbf.GetStoreDefs());
    EXPECT_FALSE(IsStoredProp(&Dbf, "FieldDefs"));
    // Definitions read from the file are not the user's.
    Dbf.Open();
    // Two definitions are present now, yet the flag is still off, so opening a table does not make
    // a form stream carry its layout.
    EXPECT_EQ(Dbf.GetFieldDefs()->GetCount(), 2);
    EXPECT_FALSE(Dbf.GetStoreDefs());
    EXPECT_FALSE(IsStoredProp(&Dbf, "FieldDefs"));
    Dbf.Close();
    // A change by the user sets it.
    Dbf.GetFieldDefs()->Add("MORE", ftInteger);
    // Add has switched StoreDefs on by itself; no setter was called. The list now holds entries as
    // well, so the property becomes stored.
    EXPECT_TRUE(Dbf.GetStoreDefs());
    EXPECT_TRUE(IsStoredProp(&Dbf, "FieldDefs"));
    // Without definitions there is nothing to store.
    Dbf.GetFieldDefs()->Clear();
    EXPECT_FALSE(IsStoredProp(&Dbf, "FieldDefs"));
    // The flag can also be taken back by hand.
    Dbf.SetStoreDefs(false);
    EXPECT_FALSE(Dbf.GetStoreDefs());
}

TEST(DbfEvents, PublishedProperties) {
    TDbf Dbf;
    // What the type information should say about one property. Stored is the answer of
    // IsStoredProp on a newly made, closed table; for FieldDefs that is false because no
    // definitions exist yet.
    struct TProp {
        const char* Name;
        TTypeKind Kind;
        const char* TypeName; // empty: not checked
        bool Stored;
    };
    // Boolean properties count as tkEnumeration and AnsiString ones as tkLString. A type name is
    // given where the property has a type of its own worth pinning down, such as TDbfStorage. A
    // property added to or renamed in the class needs the same change here.
    const std::vector<TProp> Props = {
        {"Active", tkEnumeration, "", true},
        {"DateTimeHandling", tkEnumeration, "TDateTimeHandling", true},
        {"Exclusive", tkEnumeration, "", true},
        {"FieldDefs", tkClass, "", false},
        {"FilePath", tkLString, "", true},
        {"FilePathFull", tkLString, "", false},
        {"Filter", tkLString, "", true},
        {"Filtered", tkEnumeration, "", true},
        {"Indexes", tkClass, "TDbfIndexDefs", false},
        {"IndexDefs", tkClass, "TDbfIndexDefs", true},
        {"IndexFieldNames", tkLString, "", false},
        {"IndexName", tkLString, "", true},
        {"MasterFields", tkLString, "", true},
        {"MasterSource", tkClass, "TDataSource", true},
        {"OpenMode", tkEnumeration, "TDbfOpenMode", true},
        {"ReadOnly", tkEnumeration, "", true},
        {"ShowDeleted", tkEnumeration, "", true},
        {"Storage", tkEnumeration, "TDbfStorage", true},
        {"StoreDefs", tkEnumeration, "", true},
        {"TableName", tkLString, "", true},
        {"TableLevel", tkInteger, "", true},
        {"Version", tkLString, "", false},
        {"BeforeAutoCreate", tkMethod, "TBeforeAutoCreateEvent", true},
        {"OnLanguageWarning", tkMethod, "TLanguageWarningEvent", true},
        {"OnLocaleError", tkMethod, "TDbfLocaleErrorEvent", true},
        {"OnIndexMissing", tkMethod, "TDbfIndexMissingEvent", true},
        {"OnTranslate", tkMethod, "TTranslateEvent", true},
        {"OnCompareRecord", tkMethod, "", true},
        {"OnCopyDateTimeAsString", tkMethod, "TConvertFieldEvent", true},
    };
    for (const TProp& P : Props) {
        SCOPED_TRACE(P.Name);
        PPropInfo Info = GetPropInfo(&Dbf, P.Name);
        // A null result would mean the name is not published. The ASSERT ends the test there,
        // because Info is dereferenced next.
        ASSERT_NE(Info, nullptr);
        EXPECT_EQ(Info->PropType->Kind, P.Kind);
        if (*P.TypeName) {
            EXPECT_EQ(Info->PropType->Name, P.TypeName);
        }
        // This loop has to run before the setters further down, since whether a property is stored
        // can depend on the component's state.
        EXPECT_EQ(IsStoredProp(&Dbf, Info), P.Stored);
    }
    // Defaults as a new component has them.
    for (const char* Name :
         {"DateTimeHandling", "Exclusive", "OpenMode", "ReadOnly", "ShowDeleted", "Storage", "StoreDefs"}) {
        SCOPED_TRACE(Name);
        // Stored and default are separate questions: these seven are listed as stored above and
        // still hold their default values.
        EXPECT_TRUE(IsDefaultPropValue(&Dbf, GetPropInfo(&Dbf, Name)));
    }
    // TableLevel does not count as default even on an untouched component.
    EXPECT_FALSE(IsDefaultPropValue(&Dbf, GetPropInfo(&Dbf, "TableLevel")));
    // Through the type information, as streaming sets them.
    SetEnumProp(&Dbf, "OpenMode", "omAutoCreate");
    EXPECT_EQ(Dbf.GetOpenMode(), omAutoCreate);
    EXPECT_EQ(GetEnumProp(&Dbf, "Storage"), "stoFile");
    SetEnumProp(&Dbf, "DateTimeHandling", "dtDateTime");
    EXPECT_EQ(Dbf.GetDateTimeHandling(), dtDateTime);
    SetOrdProp(&Dbf, "TableLevel", 7);
    EXPECT_EQ(Dbf.GetTableLevel(), 7);
    // 5 is not accepted as a level, and the refusal is silent: the 7 set before stays in force and
    // no exception is raised.
    SetOrdProp(&Dbf, "TableLevel", 5); // ignored
    EXPECT_EQ(Dbf.GetTableLevel(), 7);
    SetStrProp(&Dbf, "TableName", "x.dbf");
    EXPECT_EQ(Dbf.GetTableName(), "x.dbf");
    SetStrProp(&Dbf, "Version", "1.00"); // writing does nothing
    // The expected text is the version the class itself reports, so it has to change together with
    // it.
    EXPECT_EQ(GetStrProp(&Dbf, "Version"), "6.09");
    SetOrdProp(&Dbf, "Exclusive", 1);
    EXPECT_TRUE(Dbf.GetExclusive());
    // An event property counts as assigned once it holds a callable. The handler set here is never
    // called, so its return value does not matter.
    EXPECT_FALSE(IsMethodPropAssigned(&Dbf, GetPropInfo(&Dbf, "OnTranslate")));
    Dbf.OnTranslate = [](TDbf*, const char*, char*, bool) -> Integer { return 0; };
    EXPECT_TRUE(IsMethodPropAssigned(&Dbf, GetPropInfo(&Dbf, "OnTranslate")));
}

TEST(DbfEvents, TableHeldInMemory) {
    // Directory, table and stream are all made inside the loop, so no level sees what another one
    // left behind.
    for (Integer Level : {3, 4, 7, 25}) {
        SCOPED_TRACE(Level);
        TDbfTempDir Dir;
        TDbf Dbf;
        // Set before Open, because the level decides the format in which the table is created.
        Dbf.SetTableLevel(Level);
        Dbf.SetFilePath(Dir / "");
        Dbf.SetTableName("mem.dbf");
        Dbf.SetStorage(stoMemory);
        Dbf.SetOpenMode(omAutoCreate);
        Dbf.GetFieldDefs()->Add("NAME", ftString, 10);
        Dbf.GetFieldDefs()->Add("N", ftInteger);
        Dbf.GetFieldDefs()->Add("NOTES", ftMemo);
        Dbf.Open();
        // The stream exists once the table is open. It is used again after Close, so a null must
        // end the test here.
        ASSERT_NE(Dbf.GetMemoryStream(), nullptr);
        for (Integer I = 1; I <= 3; ++I) {
            Dbf.Append();
            Dbf.FieldByName("NAME")->SetAsString("row" + std::to_string(I));
            Dbf.FieldByName("N")->SetAsInteger(I * 10);
            // Length and letter both depend on the record: 100 times "b", 200 times "c", 300 times
            // "d". A memo that lands on the wrong record or is cut short therefore shows up in the
            // comparison.
            Dbf.FieldByName("NOTES")->SetAsString(AnsiString(100 * I, static_cast<char>('a' + I)));
            Dbf.Post();
        }
        // Memos live in memory beside the table while it is open.
        Integer M = 0;
        for (Dbf.First(); !Dbf.Eof(); Dbf.Next()) {
            ++M;
            EXPECT_EQ(Dbf.FieldByName("NOTES")->GetAsString(),
                      AnsiString(100 * M, static_cast<char>('a' + M)));
        }
        // The loop above would pass on an empty table, so the count is checked as well.
        EXPECT_EQ(M, 3);
        Dbf.Close();
        // Nothing on disk; the stream keeps the table across close and open.
        EXPECT_FALSE(FileExists(Dir / "mem.dbf"));
        EXPECT_FALSE(FileExists(Dir / "mem.dbt"));
        EXPECT_FALSE(FileExists(Dir / "mem.fpt"));
        EXPECT_GT(Dbf.GetMemoryStream()->GetSize(), 0);
        // The mode is still omAutoCreate, but the stream already holds a table, so this open must
        // read the three records back and not start an empty one.
        Dbf.Open();
        ASSERT_EQ(Dbf.GetRecordCount(), 3);
        Integer I = 0;
        for (Dbf.First(); !Dbf.Eof(); Dbf.Next()) {
            ++I;
            EXPECT_EQ(Dbf.FieldByName("NAME")->GetAsString(), "row" + std::to_string(I));
            EXPECT_EQ(Dbf.FieldByName("N")->GetAsInteger(), I * 10);
            EXPECT_EQ(Dbf.FieldByName("NOTES")->GetAsString(),
                      AnsiString(100 * I, static_cast<char>('a' + I)));
        }
        // New memos go after the old ones, not over them.
        Dbf.Last();
        Dbf.Edit();
        Dbf.FieldByName("NOTES")->SetAsString(AnsiString(700, 'z'));
        Dbf.Post();
        // Closing and opening again makes the loop below read the memos from the kept stream and
        // not from anything cached while editing.
        Dbf.Close();
        Dbf.Open();
        I = 0;
        for (Dbf.First(); !Dbf.Eof(); Dbf.Next()) {
            ++I;
            EXPECT_EQ(Dbf.FieldByName("NOTES")->GetAsString(),
                      I == 3 ? AnsiString(700, 'z') : AnsiString(100 * I, static_cast<char>('a' + I)));
        }
        EXPECT_TRUE(Dbf.Locate("N", Variant(20), {}));
        EXPECT_EQ(Dbf.FieldByName("NAME")->GetAsString(), "row2");
        // Of 10, 20 and 30 the filter drops the first, so First has to step over row1.
        Dbf.SetFilter("N > 10");
        Dbf.SetFiltered(true);
        Dbf.First();
        EXPECT_EQ(Dbf.FieldByName("NAME")->GetAsString(), "row2");
        // The filter is still on when the table is emptied, and emptying must not create a file
        // either.
        Dbf.EmptyTable();
        EXPECT_EQ(Dbf.GetRecordCount(), 0);
        EXPECT_FALSE(FileExists(Dir / "mem.dbf"));
    }
}

TEST(DbfEvents, CalculatedAndLookupFields) {
    TDbfTempDir Dir;
    // Both tables are written and closed again here. The codes map N to a word, and the row "d"
    // has N = 7, for which no code exists.
    NewTable(Dir, "codes.dbf", {{"one", 1}, {"two", 2}, {"three", 3}});
    NewTable(Dir, "t.dbf", {{"a", 2}, {"b", 3}, {"c", 1}, {"d", 7}});
    // Declared before the main table, so it is destroyed after it and the lookup field never
    // refers to a dead data set. It is also opened first, ready for the lookups that start with
    // the main table's Open.
    TDbf Codes;
    Codes.SetFilePath(Dir / "");
    Codes.SetTableName("codes.dbf");
    Codes.Open();
    TDbf Dbf;
    Dbf.SetFilePath(Dir / "");
    Dbf.SetTableName("t.dbf");
    // The fields are made by hand because TWICE, LABEL and WORD have no column in the file. Each
    // one is owned by the table passed to its constructor, so the raw pointers are not deleted
    // here. Kind, size and name are set before SetDataSet attaches the field.
    auto* Name = new TStringField(&Dbf);
    Name->SetSize(10);
    Name->SetFieldName("NAME");
    Name->SetDataSet(&Dbf);
    auto* N = new TIntegerField(&Dbf);
    N->SetFieldName("N");
    N->SetDataSet(&Dbf);
    auto* Twice = new TIntegerField(&Dbf);
    Twice->SetFieldName("TWICE");
    Twice->SetFieldKind(fkCalculated);
    Twice->SetDataSet(&Dbf);
    auto* Label = new TStringField(&Dbf);
    Label->SetSize(12);
    Label->SetFieldName("LABEL");
    Label->SetFieldKind(fkCalculated);
    Label->SetDataSet(&Dbf);
    // The lookup takes N of the current record, finds the record of Codes with the same N and
    // returns its NAME: row "a" has N = 2 and so gives "two".
    auto* Word = new TStringField(&Dbf);
    Word->SetSize(10);
    Word->SetFieldName("WORD");
    Word->SetFieldKind(fkLookup);
    Word->SetLookupDataSet(&Codes);
    Word->SetKeyFields("N");
    Word->SetLookupKeyFields("N");
    Word->SetLookupResultField("NAME");
    Word->SetDataSet(&Dbf);
    Integer Calls = 0;
    // Assigned before Open, so the first record already gets its values. The handler reads and
    // writes through DS, the data set being calculated.
    Dbf.OnCalcFields = [&](TDataSet* DS) {
        ++Calls;
        DS->FieldByName("TWICE")->SetAsInteger(DS->FieldByName("N")->GetAsInteger() * 2);
        DS->FieldByName("LABEL")->SetAsString(DS->FieldByName("NAME")->GetAsString() + "!");
    };
    Dbf.Open();
    EXPECT_GT(Calls, 0);
    // Expected values of one record, in record order. With N = 2, 3, 1 and 7 the doubles are 4, 6,
    // 2 and 14.
    struct TWant {
        const char* Name;
        Integer Twice;
        const char* Word; // empty: no code (null)
    };
    const std::vector<TWant> Want = {{"a", 4, "two"}, {"b", 6, "three"}, {"c", 2, "one"}, {"d", 14, ""}};
    Integer I = 0;
    for (Dbf.First(); !Dbf.Eof(); Dbf.Next(), ++I) {
        const TWant& W = Want[static_cast<std::size_t>(I)];
        SCOPED_TRACE(W.Name);
        EXPECT_EQ(Twice->GetAsInteger(), W.Twice);
        EXPECT_EQ(Label->GetAsString(), AnsiString(W.Name) + "!");
        EXPECT_EQ(Word->GetAsString(), W.Word);
        // A lookup without a match must be null, not merely an empty text, so both are checked.
        EXPECT_EQ(Word->GetIsNull(), *W.Word == 0);
    }
    EXPECT_EQ(I, 4);
    // Searches see the calculated values of the records they pass.
    ASSERT_TRUE(Dbf.Locate("TWICE", Variant(6), {}));
    EXPECT_EQ(Name->GetAsString(), "b");
    // Several result fields come back as an array in the order they are listed. The record found
    // is "c", but Lookup does not move the cursor, which the last check shows by still reading
    // "b".
    const Variant Found = Dbf.Lookup("N", Variant(1), "LABEL;TWICE");
    ASSERT_TRUE(VarIsArray(Found));
    EXPECT_EQ(VarToStr(VarArrayGet(Found, {0})), "c!");
    EXPECT_EQ(static_cast<Integer>(VarArrayGet(Found, {1})), 2);
    EXPECT_EQ(Name->GetAsString(), "b");
    // The filter event reads the record it judges, calculated fields included.
    Dbf.SetOnFilterRecord(
        [](TDataSet* DS, bool& Accept) { Accept = DS->FieldByName("TWICE")->GetAsInteger() > 5; });
    Dbf.SetFiltered(true);
    std::vector<AnsiString> Names;
    for (Dbf.First(); !Dbf.Eof(); Dbf.Next())
        Names.push_back(Label->GetAsString());
    EXPECT_EQ(Names, (std::vector<AnsiString>{"b!", "d!"}));
    // An edit recomputes them.
    Dbf.First();
    Dbf.Edit();
    N->SetAsInteger(10);
    Dbf.Post();
    EXPECT_EQ(Twice->GetAsInteger(), 20);
}

} // namespace

namespace {

// A root that streams the components it owns, as the main window does.
class TDbfFormLike : public TComponent {
    K_CLASS(TDbfFormLike, TComponent)
public:
    using TComponent::TComponent;
    // Hands the stream the components this root owns. Those that report a parent are passed over,
    // so that one handed out by its parent is not written a second time.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        (void)Root;
        for (Integer I = 0; I < GetComponentCount(); ++I)
            if (!GetComponent(I)->HasParent()) Proc(GetComponent(I));
    }
};

TEST(DbfEvents, TablesTravelInAFormStream) {
    // The stream names classes as text, and reading creates the objects by that name, so each
    // class in the form must be registered before the stream is read.
    RegisterClasses({TDbfFormLike::ClassRef(), TDbf::ClassRef(), TIntegerField::ClassRef(),
                     TStringField::ClassRef(), TDataSource::ClassRef()});
    TDbfTempDir Dir;
    {
        // The detail's index is made beforehand; the form only names it.
        auto Orders = NewTable(Dir, "orders.dbf", {{"A", 1}, {"B", 2}, {"A", 3}});
        // The detail link searches an index, so one on NAME must exist in the file before the form
        // opens the table. The block then closes the table, leaving it free for the form.
        Orders->AddIndex("BYNAME", "NAME", TIndexOptions());
    }
    // Lives outside the block below, so it survives the first form. That form is destroyed, and
    // its tables closed, before the second one opens the same files.
    TMemoryStream Stream;
    {
        TDbfFormLike Form;
        Form.SetName("Form");
        auto* Cust = new TDbf(&Form);
        Cust->SetName("Cust");
        Cust->SetFilePath(Dir / "");
        Cust->SetTableName("cust.dbf");
        Cust->SetOpenMode(omAutoCreate);
        auto* Code = new TStringField(&Form);
        Code->SetName("CustCode");
        Code->SetFieldName("CODE");
        Code->SetSize(4);
        Code->SetDataSet(Cust);
        auto* Src = new TDataSource(&Form);
        Src->SetName("CustSrc");
        Src->SetDataSet(Cust);
        auto* Orders = new TDbf(&Form);
        Orders->SetName("Orders");
        Orders->SetFilePath(Dir / "");
        Orders->SetTableName("orders.dbf");
        // Together these lines form the link: the value of CODE in the master's current record is
        // looked up in BYNAME, the detail's index on NAME. The filter lets all three orders
        // through; it is there to see it travel.
        Orders->SetIndexName("BYNAME");
        Orders->SetMasterFields("CODE");
        Orders->SetMasterSource(Src);
        Orders->SetFilter("N > 0");
        Orders->SetFiltered(true);
        // Both open in the form: the customers' table is made from its field.
        Cust->Open();
        // "B" goes in first, so the first customer in record order differs from the alphabetical
        // one.
        for (const char* C : {"B", "A"}) {
            Cust->Append();
            Cust->FieldByName("CODE")->SetAsString(C);
            Cust->Post();
        }
        Orders->Open();
        // Written while both tables are open, so the stream carries Active as true and reading it
        // opens them again.
        WriteComponentToStream(&Stream, &Form);
    }
    Stream.SetPosition(0);
    TDbfFormLike Form;
    ReadComponentFromStream(&Stream, &Form);
    auto* Cust = dynamic_cast<TDbf*>(Form.FindComponent("Cust"));
    auto* Orders = dynamic_cast<TDbf*>(Form.FindComponent("Orders"));
    ASSERT_NE(Cust, nullptr);
    ASSERT_NE(Orders, nullptr);
    EXPECT_EQ(Cust->GetOpenMode(), omAutoCreate);
    EXPECT_EQ(Cust->GetTableName(), "cust.dbf");
    // The reference must lead to the data source of the new form, not to the one destroyed with
    // the old form.
    EXPECT_EQ(Orders->GetMasterSource(), Form.FindComponent("CustSrc"));
    EXPECT_EQ(Orders->GetMasterFields(), "CODE");
    EXPECT_EQ(Orders->GetIndexName(), "BYNAME");
    EXPECT_EQ(Orders->GetFilter(), "N > 0");
    EXPECT_TRUE(Orders->GetFiltered());
    // Opening filled the definitions before the form was written, and that must not have marked
    // them for storing.
    EXPECT_FALSE(Orders->GetStoreDefs());
    // Active applied once loading ends; the detail takes up the master's record.
    ASSERT_TRUE(Cust->GetActive());
    ASSERT_TRUE(Orders->GetActive());
    EXPECT_EQ(Cust->FieldByName("CODE")->GetAsString(), "B");
    std::vector<Integer> Seen;
    for (Orders->First(); !Orders->Eof(); Orders->Next())
        Seen.push_back(Orders->FieldByName("N")->GetAsInteger());
    // The master stands on "B", which has one order, N = 2. After Next it stands on "A", and the
    // same loop gives 1 and 3.
    EXPECT_EQ(Seen, (std::vector<Integer>{2}));
    Cust->Next();
    Seen.clear();
    for (Orders->First(); !Orders->Eof(); Orders->Next())
        Seen.push_back(Orders->FieldByName("N")->GetAsInteger());
    EXPECT_EQ(Seen, (std::vector<Integer>{1, 3}));
    Orders->Close();
    Cust->Close();
}

TEST(DbfEvents, IndexDefinitionsTravelInAFormStream) {
    RegisterClasses({TDbfFormLike::ClassRef(), TDbf::ClassRef()});
    // Asked of the class itself, without an object. Options has to be a set type, since its
    // members are searched for by name in the stream below.
    const PPropInfo Options = GetPropInfo(TDbfIndexDef::ClassRef(), "Options");
    ASSERT_NE(Options, nullptr);
    EXPECT_EQ(Options->PropType->Kind, tkSet);
    EXPECT_EQ(Options->PropType->Name, "TIndexOptions");
    for (const char* Name : {"IndexFile", "SortField"}) {
        SCOPED_TRACE(Name);
        const PPropInfo Info = GetPropInfo(TDbfIndexDef::ClassRef(), Name);
        ASSERT_NE(Info, nullptr);
        EXPECT_EQ(Info->PropType->Kind, tkLString);
    }
    TMemoryStream Stream;
    {
        TDbfFormLike Form;
        Form.SetName("Form");
        auto* Dbf = new TDbf(&Form);
        Dbf->SetName("People");
        // Neither table in this test is opened, so no file is needed; just the definitions travel.
        Dbf->SetTableName("people.dbf");
        TDbfIndexDef* ByName = Dbf->GetIndexDefs()->AddIndexDef();
        // Lower case and surrounding blanks are given on purpose: after the round trip the
        // expected texts are "BYNAME" and "NAME".
        ByName->SetIndexFile("byname");
        ByName->SetSortField(" name ");
        ByName->SetOptions(TIndexOptions{ixUnique, ixDescending});
        TDbfIndexDef* ByCode = Dbf->GetIndexDefs()->AddIndexDef();
        ByCode->SetIndexFile("BYCODE");
        ByCode->SetSortField("CODE+NAME");
        WriteComponentToStream(&Stream, &Form);
    }
    // The options travel by name.
    const AnsiString Bytes(static_cast<const char*>(Stream.GetMemory()),
                           static_cast<std::size_t>(Stream.GetSize()));
    EXPECT_NE(Bytes.find("ixDescending"), AnsiString::npos);
    EXPECT_NE(Bytes.find("ixUnique"), AnsiString::npos);
    Stream.SetPosition(0);
    TDbfFormLike Form;
    ReadComponentFromStream(&Stream, &Form);
    auto* Dbf = dynamic_cast<TDbf*>(Form.FindComponent("People"));
    ASSERT_NE(Dbf, nullptr);
    TDbfIndexDefs* Defs = Dbf->GetIndexDefs();
    // Checked first, because the loop and the last line index into the list.
    ASSERT_EQ(Defs->GetCount(), 2);
    struct TExpect {
        const char* IndexFile;
        const char* SortField;
        TIndexOptions Options;
    };
    const std::vector<TExpect> Expected = {{"BYNAME", "NAME", TIndexOptions{ixUnique, ixDescending}},
                                           {"BYCODE", "CODE+NAME", TIndexOptions()}};
    for (Integer I = 0; I < 2; ++I) {
        SCOPED_TRACE(I);
        const TExpect& E = Expected[static_cast<std::size_t>(I)];
        EXPECT_EQ(Defs->GetItem(I)->GetIndexFile(), E.IndexFile);
        EXPECT_EQ(Defs->GetItem(I)->GetSortField(), E.SortField);
        EXPECT_TRUE(Defs->GetItem(I)->GetOptions() == E.Options);
        // Definitions read from a form count as lasting ones, not as temporary.
        EXPECT_FALSE(Defs->GetItem(I)->GetTemporary());
    }
    // The search ignores case and must return the very object in the list, not an equal copy.
    EXPECT_EQ(Dbf->GetIndexDefs()->GetIndexByField("code+name"), Defs->GetItem(1));
}

} // namespace
