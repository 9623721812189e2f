/*
 * Exercises the data dictionary, which maps names used in a report to expressions, table fields
 * and band sources. The fixture joins it to the global parser: evaluating a variable parses its
 * definition, and the parser asks the fixture's handler for each name, which leads back into the
 * dictionary. On that loop rest the tests for nested values, circular definitions, single
 * evaluation and stopping. Others feed it current and older stream layouts, whole and damaged
 * files, and check the lists it offers. The parser, the current report and the form lookup are
 * global, so SetUp and TearDown must stay in step.
 */
#include "report/engine/frDataDictionary.h"
#include "report/engine/frReport.h"

#include "ReportGlobalsSupport.h"
#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StringList.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frParser.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The lookup is registered as a plain function, which cannot capture the fixture, so the form it
// may find is passed through this variable.
TComponent* TheForm = nullptr;
TComponent* FindTestForm(const AnsiString& Name) {
    return TheForm && SameText(Name, TheForm->GetName()) ? TheForm : nullptr;
}

// Form1 owns Table1 (NAME, SECRETFIELD, AMOUNT) with two rows, a report data
// set Source1; the report sits on another form.
class Dictionary : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        Form = new TForm(Application);
        Form->SetName("Form1");
        Table = new TArrayDataSet(Form);
        Table->SetName("Table1");
        Table->GetFieldDefs()->Add("NAME", ftString, 10);
        Table->GetFieldDefs()->Add("SECRETFIELD", ftInteger);
        Table->GetFieldDefs()->Add("AMOUNT", ftInteger);
        Table->AddRow({"Ann", 1, 40});
        Table->AddRow({"Bob", 2, 50});
        Source = new TdeVuviDataset(Form);
        Source->SetName("Source1");
        ReportOwner = new TForm(Application);
        ReportOwner->SetName("PrintForm");
        Report = new TfrReport(ReportOwner);
        Report->SetName("Report1");
        CurReport = Report;
        TheForm = Form;
        RegisterFindGlobalComponentProc(&FindTestForm);
        // Called by the parser for each name it cannot settle itself. A variable or field goes to
        // the dictionary, a text with an operator goes back to the parser as an expression of its
        // own, and for anything else Value stays as it came.
        frParser()->OnGetValue = [this](const AnsiString& Name, Variant& Value) {
            if (D.IsVariable(Name))
                Value = D.GetValue(Name);
            else if (Name.find_first_of(" +-*/") != AnsiString::npos)
                Value = frParser()->CalcExpression(Name);
        };
    }
    // The dictionary is a member and outlives this call, so its cache of resolved fields is
    // emptied before the base class tears down the surroundings those fields belong to.
    void TearDown() override {
        UnregisterFindGlobalComponentProc(&FindTestForm);
        TheForm = nullptr;
        CurReport = nullptr;
        D.ClearCache();
        ReportGlobals::TearDown();
    }
    // The bytes are copied out, as the stream's memory is gone once the function returns.
    std::vector<unsigned char> Bytes() {
        TMemoryStream S;
        D.SaveToStream(&S);
        auto* P = static_cast<const unsigned char*>(S.GetMemory());
        return {P, P + S.GetSize()};
    }
    void Load(const std::vector<unsigned char>& Data) {
        TMemoryStream S;
        S.WriteBuffer(Data.data(), LongInt(Data.size()));
        // Writing leaves the position at the end, so without this the loader would find nothing to
        // read.
        S.SetPosition(0);
        D.LoadFromStream(&S);
    }
    TfrDataDictionary D;
    TForm* Form = nullptr;
    TArrayDataSet* Table = nullptr;
    TdeVuviDataset* Source = nullptr;
    TForm* ReportOwner = nullptr;
    TfrReport* Report = nullptr;
};

TEST_F(Dictionary, EmptyBlockAndFile) {
    // The smallest block has 14 bytes: a two-byte marker, -2 with its low byte first, and three
    // four-byte counts of zero for variables, field aliases and band sources.
    EXPECT_EQ(Bytes(), (std::vector<unsigned char>{0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    D.Variables->SetVariable(" Main", AnsiString());
    D.Variables->SetVariable("Total", AnsiString("2+3"));
    D.FieldAliases->SetVariable("Form1.Table1", AnsiString("Customers"));
    AnsiString File = AnsiString(::testing::TempDir()) + "dictionary.frd";
    D.SaveToFile(File);
    std::ifstream In(File, std::ios::binary);
    std::vector<unsigned char> Data{std::istreambuf_iterator<char>(In), {}};
    ASSERT_FALSE(Data.empty());
    // A file has one byte in front of the block, where a stream starts with the marker straight
    // away.
    EXPECT_EQ(Data[0], 0x19);
    Data[0] = 0x77; // any first byte is accepted
    std::ofstream(File, std::ios::binary)
        .write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
    TfrDataDictionary Back;
    Back.LoadFromFile(File);
    EXPECT_EQ(Back.Variables->GetCount(), 2);
    EXPECT_EQ(VarToStr(Back.Variables->GetVariable("Total")), "2+3");
    // The alias was stored as "Customers", so this also shows that aliases are found in any case.
    EXPECT_EQ(Back.RealNameOfAlias("customers"), "Form1.Table1");
    DeleteFile(File);
}

// Nowadays a leading blank marks a category. In this input the blanks stand on the variables
// instead, and loading swaps them: "Main" becomes " Main" and " Total" becomes "Total".
TEST_F(Dictionary, OlderConventionGetsItsBlanksTurned) {
    D.Variables->SetVariable("Main", AnsiString());
    D.Variables->SetVariable(" Total", AnsiString("1"));
    D.Variables->SetVariable(" Count", AnsiString("2"));
    Load(Bytes());
    ASSERT_EQ(D.Variables->GetCount(), 3);
    EXPECT_EQ(D.Variables->GetName(0), " Main");
    EXPECT_EQ(D.Variables->GetName(1), "Total");
    EXPECT_EQ(D.Variables->GetName(2), "Count");
    TStringList L;
    D.GetCategoryList(&L);
    EXPECT_EQ(L.GetCommaText(), "Main");
    // The category is named without its blank and in any case, just as GetCategoryList shows it.
    D.GetVariablesList("main", &L);
    EXPECT_EQ(L.GetCommaText(), "Total,Count");
}

TEST_F(Dictionary, OldestLayout) {
    TMemoryStream S;
    // This layout opens with the number of entries as a plain integer, where the later ones have a
    // marker. The four entries follow, and after them the list of names.
    WriteStreamInteger(&S, 4);
    // An entry is a kind, an index and three texts, each with a single length byte in front, so no
    // text may be longer than 255 characters.
    auto Entry = [&](Byte Kind, Integer Index, const char* A, const char* B, const char* C) {
        WriteStreamByte(&S, Kind);
        WriteStreamInteger(&S, Index);
        for (const char* T : {A, B, C}) {
            WriteStreamByte(&S, Byte(std::strlen(T)));
            S.WriteBuffer(T, LongInt(std::strlen(T)));
        }
    };
    // Kind 1 is a table field: the first two texts are joined to Form1.Table1."NAME", and the
    // third names the variable it defines.
    Entry(1, 0, "Form1.Table1", "NAME", " Who");
    // For kind 2 the index selects a system value; index 11 becomes the name REPORTAUTOR.
    Entry(2, 11, "", "", " Author");
    // A system variable at index 1 is named by B; a kind of no meaning
    // defines nothing.
    Entry(2, 1, "", "OWNNAME", " Own");
    Entry(7, 0, "Form1.Table1", "NAME", " Odd");
    TStringList Names;
    // The list of names decides what exists and in which order, so four entries give five names.
    // "Group" has no entry and no blank, and becomes a category.
    Names.Add("Group");
    Names.Add(" Who");
    Names.Add(" Author");
    Names.Add(" Own");
    Names.Add(" Odd");
    WriteStreamStrings(&S, &Names);
    S.SetPosition(0);
    frVersion = 25;
    D.LoadFromStream(&S);
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    ASSERT_EQ(D.Variables->GetCount(), 5);
    EXPECT_EQ(D.Variables->GetName(0), " Group");
    EXPECT_EQ(VarToStr(D.Variables->GetVariable("Who")), "Form1.Table1.\"NAME\"");
    EXPECT_EQ(VarToStr(D.Variables->GetVariable("Author")), "REPORTAUTOR");
    EXPECT_EQ(VarToStr(D.Variables->GetVariable("Own")), "OWNNAME");
    EXPECT_EQ(D.Variables->IndexOf("Odd"), 4);
    EXPECT_EQ(VarToStr(D.Variables->GetVariable("Odd")), "");
}

TEST_F(Dictionary, AliasesDecideWhatIsOffered) {
    TStringList L;
    D.GetDataSetList(&L);
    EXPECT_GE(L.IndexOf("Form1.Table1"), 0); // no aliases: everything
    D.FieldAliases->SetVariable("Form1.Table1", AnsiString("Customers"));
    // For a field an empty alias means hidden, while a field without any entry stays visible under
    // its own name. That is why the list below has NAME and Sum but not SECRETFIELD.
    D.FieldAliases->SetVariable("Form1.Table1.SECRETFIELD", AnsiString());
    D.FieldAliases->SetVariable("Form1.Table1.AMOUNT", AnsiString("Sum"));
    D.GetDataSetList(&L);
    EXPECT_EQ(L.GetCommaText(), "Customers");
    D.GetFieldList("Customers", &L);
    EXPECT_EQ(L.GetCommaText(), "NAME,Sum");
    EXPECT_EQ(D.DisplayName("Form1.Table1"), "Customers");
    EXPECT_EQ(D.ShortRealName("Sum"), "AMOUNT");
    D.GetBandDatasourceList(&L);
    // Band sources have an alias list of their own. The aliases set for tables above do not narrow
    // this list.
    EXPECT_EQ(L.GetCommaText(), "Form1.Source1");
    D.BandSourceAliases->SetVariable("Form1.Source1", AnsiString("Rows"));
    D.GetBandDatasourceList(&L);
    EXPECT_EQ(L.GetCommaText(), "Rows");
    EXPECT_EQ(D.RealBandSourceName("Rows"), "Form1.Source1");
}

TEST_F(Dictionary, DisabledDataSets) {
    EXPECT_TRUE(D.IsDataSetEnabled("Form1.Table1"));
    // Entries are masks: the star covers every data set of Form1 and leaves those of Form2 alone.
    D.DisabledDataSetNames->Add("Form1.*");
    EXPECT_FALSE(D.IsDataSetEnabled("Form1.Table1"));
    EXPECT_TRUE(D.IsDataSetEnabled("Form2.Table1"));
}

TEST_F(Dictionary, Values) {
    Table->Open();
    D.Variables->SetVariable(" Main", AnsiString());
    D.Variables->SetVariable("Five", AnsiString("2+3"));
    D.Variables->SetVariable("Who", AnsiString("Form1.Table1.\"NAME\""));
    D.Variables->SetVariable("Shared", AnsiString("1"));
    EXPECT_TRUE(D.IsVariable("five"));
    // The definition is evaluated and not returned as text: "2+3" gives 5.
    EXPECT_EQ(D.GetValue("Five").AsInteger(), 5);
    EXPECT_TRUE(D.IsVariable("Who"));
    EXPECT_EQ(VarToStr(D.GetValue("Who")), "Ann");
    Table->Next();
    // The cache keeps the way to the field and not its value, so moving to the next row changes
    // the result from Ann to Bob.
    EXPECT_EQ(VarToStr(D.GetValue("Who")), "Bob");
    // A field reference that is no variable resolves and is cached.
    EXPECT_TRUE(D.IsVariable("Form1.Table1.\"AMOUNT\""));
    EXPECT_EQ(D.GetValue("Form1.Table1.\"AMOUNT\"").AsInteger(), 50);
    EXPECT_FALSE(D.IsVariable("Form1.Table1.\"NONE\""));
    EXPECT_FALSE(D.IsVariable("Unknown"));
    // A library value of the same name wins over the dictionary's own definition, which was 1.
    frLibraryValues()->SetVariable("Shared", AnsiString("library"));
    EXPECT_EQ(VarToStr(D.GetValue("Shared")), "library");
    AnsiString A, F = "kept";
    // The split comes before the quoted part and the quotes are dropped, so a dot inside a quoted
    // field name stays in the name. A text without a dot leaves the output argument untouched, as
    // the second call shows.
    TfrDataDictionary::SplitFieldReference("Form1.Table1.\"A.B\"", A, F);
    EXPECT_EQ(A, "Form1.Table1");
    EXPECT_EQ(F, "A.B");
    A = "kept";
    TfrDataDictionary::SplitFieldReference("plain", A, F);
    EXPECT_EQ(A, "kept");
}

// X names itself, while A and B name each other. Without a mark on variables under evaluation,
// either circle would recurse until the stack ran out.
TEST_F(Dictionary, SelfReferringVariablesAreUndefined) {
    D.Variables->SetVariable("X", AnsiString("X+1"));
    D.Variables->SetVariable("A", AnsiString("B*2"));
    D.Variables->SetVariable("B", AnsiString("A+1"));
    for (const char* Name : {"X", "A", "B"}) {
        try {
            D.GetValue(Name);
            ADD_FAILURE() << Name;
        } catch (const EParserError& E) {
            EXPECT_TRUE(StartsText("Undefined symbol \"", E.GetMessage())) << E.GetMessage();
        }
    }
    // Nothing is left marked: a later, sound definition evaluates.
    D.Variables->SetVariable("B", AnsiString("7"));
    // B is now 7, so A gives 7 * 2 = 14. A mark left on A or B by the failed attempts would make
    // this throw again.
    EXPECT_EQ(D.GetValue("A").AsInteger(), 14);
}

// Within one evaluation a variable's value cannot change: each variable is
// evaluated once however often the others name it (V1 = V2 + V2 ... would
// otherwise cost twice as much with every variable).
TEST_F(Dictionary, EachVariableIsEvaluatedOnceInAnEvaluation) {
    // V16 is 1 and each variable before it doubles the next, so V1 is 2 to the 15th, 32768.
    // Evaluated afresh at every mention, that would take 2 + 4 + ... + 32768 = 65534 lookups. With
    // each value kept it is two for each of the 15 sums, 30 in all, which is within the limit of
    // 32.
    constexpr int Count = 16;
    for (int K = 1; K < Count; ++K)
        D.Variables->SetVariable("V" + IntToStr(K),
                                 "[V" + IntToStr(K + 1) + "] + [V" + IntToStr(K + 1) + "]");
    D.Variables->SetVariable("V" + IntToStr(Count), AnsiString("1"));
    int Lookups = 0;
    const TGetPValueEvent Inner = frParser()->OnGetValue;
    frParser()->OnGetValue = [&](const AnsiString& Name, Variant& Value) {
        ++Lookups;
        Inner(Name, Value);
    };
    EXPECT_EQ(D.GetValue("V1").AsInteger(), 1 << (Count - 1));
    EXPECT_LE(Lookups, 2 * Count);
    // A second evaluation starts afresh: a value changed in between shows.
    D.Variables->SetVariable("V" + IntToStr(Count), AnsiString("2"));
    // The last variable is now 2, so the result doubles to 65536. A value kept from the first
    // evaluation would still give 32768.
    EXPECT_EQ(D.GetValue("V1").AsInteger(), 1 << Count);
}

// While a report is built, a long evaluation looks for the user's stop
// every so many variables and ends with the silent EAbort.
TEST_F(Dictionary, AStopEndsALongEvaluation) {
    constexpr int Count = 200;
    AnsiString Sum;
    for (int K = 1; K <= Count; ++K) {
        D.Variables->SetVariable("W" + IntToStr(K), AnsiString("1"));
        // Builds "[W1] + [W2] + ... + [W200]", an expression long enough for the stop to be
        // noticed before its end.
        Sum += (K > 1 ? " + [W" : "[W") + IntToStr(K) + "]";
    }
    D.Variables->SetVariable("Total", Sum);
    bool Stop = false, Cancel = true;
    ScriptStopRequested = [&] { return Stop; };
    // The stop is looked for only while a report is being built, hence DocMode 1. Both globals are
    // put back by the guard.
    DocMode = 1;
    ScopeGuard Restore([] {
        ScriptStopRequested = nullptr;
        DocMode = 0;
    });
    int Lookups = 0;
    const TGetPValueEvent Inner = frParser()->OnGetValue;
    frParser()->OnGetValue = [&](const AnsiString& Name, Variant& Value) {
        ++Lookups;
        // As a Cancel handled halfway would.
        if (Name == "W100" && Cancel) Stop = true;
        Inner(Name, Value);
    };
    EXPECT_THROW(D.GetValue("Total"), EAbort);
    // The test does not fix how often the stop is looked for, only that fewer than all 200
    // variables were asked for.
    EXPECT_LT(Lookups, Count);
    // Cancel has to go as well, or W100 would raise the stop again during the second evaluation.
    Stop = Cancel = false;
    EXPECT_EQ(D.GetValue("Total").AsInteger(), Count) << "nothing is left marked";
}

// A block of the older revision (marker -1) is read as the current one, then
// loses the entries that revision kept for nothing: a field alias left empty
// whose name is no field of a data set, and every band source without an
// alias. The same lists under the current marker come back as they were.
TEST_F(Dictionary, AnOlderBlockDropsTheEntriesThatOfferNothing) {
    D.Variables->SetVariable(" Main", AnsiString());
    D.Variables->SetVariable("Total", AnsiString("2+3"));
    D.FieldAliases->SetVariable("Form1.Table1", AnsiString());
    D.FieldAliases->SetVariable("Form1.Table1.NAME", AnsiString());
    D.FieldAliases->SetVariable("Form1.Table1.GONE", AnsiString());
    D.FieldAliases->SetVariable("Form1.Table1.AMOUNT", AnsiString("Sum"));
    D.BandSourceAliases->SetVariable("Form1.Source1", AnsiString());
    D.BandSourceAliases->SetVariable("Form1.Source2", AnsiString("Rows"));
    std::vector<unsigned char> Current = Bytes();
    std::vector<unsigned char> Older = Current;
    // The marker is stored low byte first, so FE FF turns into FF FF by changing one byte. The
    // rest of both blocks is identical, and any difference in the result comes from the marker
    // alone.
    Older[0] = 0xFF; // -1
    auto Names = [](TfrVariables* List) {
        AnsiString Out;
        for (Integer I = 0; I < List->GetCount(); ++I)
            Out += (I ? "," : "") + List->GetName(I) + "=" + VarToStr(List->GetValueByIndex(I));
        return Out;
    };
    const struct {
        const char* Name;
        const std::vector<unsigned char>& Data;
        const char* Aliases;
        const char* Sources;
    } Cases[] = {
        {"current", Current, "Form1.Table1=,Form1.Table1.NAME=,Form1.Table1.GONE=,Form1.Table1.AMOUNT=Sum",
         "Form1.Source1=,Form1.Source2=Rows"},
        {"older", Older, "Form1.Table1.NAME=,Form1.Table1.AMOUNT=Sum", "Form1.Source2=Rows"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Load(C.Data);
        EXPECT_EQ(Names(D.Variables), " Main=,Total=2+3");
        EXPECT_EQ(Names(D.FieldAliases), C.Aliases);
        EXPECT_EQ(Names(D.BandSourceAliases), C.Sources);
    }
}

// A file that does not read whole (cut, overcounted, empty, with more
// behind it) is named with what was found and leaves the dictionary as it
// was, its cache included; a whole one replaces the three lists.
TEST_F(Dictionary, AFileThatDoesNotReadWholeLeavesTheDictionaryAsItWas) {
    const AnsiString File = AnsiString(::testing::TempDir()) + "keldro-damaged.frd";
    ScopeGuard Remove([&] { DeleteFile(File); });
    std::string Whole;
    {
        TfrDataDictionary Other;
        Other.Variables->SetVariable(" Other", AnsiString());
        Other.Variables->SetVariable("Count", AnsiString("1+1"));
        Other.FieldAliases->SetVariable("Form1.Table1", AnsiString("People"));
        Other.SaveToFile(File);
        std::ifstream In(File.c_str(), std::ios::binary);
        Whole.assign(std::istreambuf_iterator<char>(In), {});
    }
    std::string Overcounted = Whole;
    // Bytes 3 to 6 hold the first list's count, after the leading byte and the two-byte marker.
    // The new value is 0x3E8, so 1000 variables are promised where two are stored. The length 4 is
    // given explicitly because the text contains zero bytes.
    Overcounted.replace(3, 4, std::string("\xE8\x03\x00\x00", 4));
    const AnsiString Shown = "Stream read error in \"" + AnsiString(PathToOS(File)) + "\": ";
    const struct {
        const char* Name;
        std::string Bytes;
        AnsiString Said;
    } Cases[] = {
        {"cut short", Whole.substr(0, Whole.size() - 3), Shown + "the file ends early."},
        {"counting more than it holds", Overcounted, Shown + "the file ends early."},
        {"empty", "", Shown + "the file is empty."},
        {"more behind it", Whole + "junk",
         Shown + "4 more bytes follow the dictionary's end at byte " + IntToStr(Integer(Whole.size())) +
             ": the file is not a dictionary file."},
    };
    Table->Open();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Every case starts from the same known content. Clear leaves the cache alone, so that is
        // emptied separately.
        D.Clear();
        D.ClearCache();
        D.Variables->SetVariable(" Sums", AnsiString());
        D.Variables->SetVariable("Total", AnsiString("2+3"));
        D.Variables->SetVariable("Who", AnsiString("Form1.Table1.\"NAME\""));
        D.FieldAliases->SetVariable("Form1.Table1", AnsiString("Customers"));
        D.BandSourceAliases->SetVariable("Form1.Source1", AnsiString("Rows"));
        // This call also puts Who into the cache, which is the one entry expected to be there
        // still after the failed load.
        ASSERT_TRUE(D.IsVariable("Who"));
        {
            // The inner block closes the stream, so the bytes are in the file before it is loaded.
            std::ofstream Out(File.c_str(), std::ios::binary | std::ios::trunc);
            Out << C.Bytes;
        }
        try {
            D.LoadFromFile(File);
            ADD_FAILURE() << "nothing said";
        } catch (const EReadError& E) {
            EXPECT_EQ(E.GetMessage(), C.Said);
        }
        EXPECT_EQ(D.Variables->GetCount(), 3);
        EXPECT_EQ(VarToStr(D.Variables->GetVariable("Total")), "2+3");
        EXPECT_EQ(D.RealNameOfAlias("Customers"), "Form1.Table1");
        EXPECT_EQ(D.RealBandSourceName("Rows"), "Form1.Source1");
        EXPECT_EQ(D.Cache->GetCount(), 1);
    }
    {
        std::ofstream Out(File.c_str(), std::ios::binary | std::ios::trunc);
        Out << Whole;
    }
    D.LoadFromFile(File);
    EXPECT_EQ(D.Variables->GetCount(), 2);
    EXPECT_EQ(VarToStr(D.Variables->GetVariable("Count")), "1+1");
    EXPECT_EQ(D.RealNameOfAlias("People"), "Form1.Table1");
    EXPECT_EQ(D.BandSourceAliases->GetCount(), 0);
    EXPECT_EQ(D.Cache->GetCount(), 0) << "the names cached were the old lists'";
}

// A name written with a data-set alias and a field alias resolves to the
// field behind them and is cached; so is a variable defined as a field
// reference, and a cached data set closed since is opened for its value.
TEST_F(Dictionary, AliasedReferencesAndFieldVariablesResolveAndAreCached) {
    Table->Open();
    D.FieldAliases->SetVariable("Form1.Table1", AnsiString("Customers"));
    D.FieldAliases->SetVariable("Form1.Table1.AMOUNT", AnsiString("Sum"));
    EXPECT_TRUE(D.IsVariable("Customers.Sum"));
    EXPECT_EQ(D.GetValue("Customers.Sum").AsInteger(), 40);
    // The field's alias is accepted with and without quotes. The two spellings are cached as
    // separate names.
    EXPECT_TRUE(D.IsVariable("Customers.\"Sum\""));
    EXPECT_FALSE(D.IsVariable("Customers.Nothing"));
    D.Variables->SetVariable("Who", AnsiString("Form1.Table1.\"NAME\""));
    ASSERT_TRUE(D.IsVariable("who"));
    Integer At = -1;
    EXPECT_TRUE(D.Cache->Find("WHO", At)) << "cached, found in any case";
    Table->Close();
    // The table was closed above. Asking for the value opens it again, and it stands on the first
    // row, Ann.
    EXPECT_EQ(VarToStr(D.GetValue("Who")), "Ann");
    EXPECT_TRUE(Table->GetActive());
    // Clearing the lists leaves the cache and the disabled names; ClearCache
    // empties the cache.
    D.DisabledDataSetNames->Add("Form2.*");
    D.Clear();
    EXPECT_EQ(D.Variables->GetCount() + D.FieldAliases->GetCount() + D.BandSourceAliases->GetCount(), 0);
    // The three entries are the two spellings of Customers.Sum and Who. The name that did not
    // resolve was not cached.
    EXPECT_EQ(D.Cache->GetCount(), 3);
    EXPECT_EQ(D.DisabledDataSetNames->GetCount(), 1);
    D.ClearCache();
    EXPECT_EQ(D.Cache->GetCount(), 0);
}

// A category's variables end at the next category or at an empty name.
TEST_F(Dictionary, ACategorysVariablesEndAtTheNextCategoryOrAnEmptyName) {
    // The order of insertion defines the groups. D stands behind the empty name and so appears in
    // no category's list, although it follows Second.
    for (const char* Name : {" First", "A", "B", " Second", "C", "", "D"})
        D.Variables->SetVariable(Name, AnsiString());
    TStringList L;
    D.GetCategoryList(&L);
    EXPECT_EQ(L.GetCommaText(), "First,Second");
    D.GetVariablesList("first", &L);
    EXPECT_EQ(L.GetCommaText(), "A,B");
    D.GetVariablesList("Second", &L);
    EXPECT_EQ(L.GetCommaText(), "C");
    D.GetVariablesList("None", &L);
    // An unknown category also clears the list passed in, which still held C from the call before.
    EXPECT_EQ(L.GetCount(), 0);
}

// The lists offered are sorted, leave disabled data sets out, and name a
// data set by its actual path as well as by its alias.
TEST_F(Dictionary, TheListsOfferedAreSortedAndLeaveDisabledDataSetsOut) {
    // Created after Table1, yet expected in front of it, so the order cannot come from the order
    // of creation.
    auto* Early = new TArrayDataSet(Form);
    Early->SetName("ATable");
    Early->GetFieldDefs()->Add("X", ftInteger);
    auto* Source0 = new TdeVuviDataset(Form);
    Source0->SetName("ASource");
    TStringList L;
    D.GetDataSetList(&L);
    ASSERT_GE(L.IndexOf("Form1.Table1"), 0);
    EXPECT_LT(L.IndexOf("Form1.ATable"), L.IndexOf("Form1.Table1"));
    D.DisabledDataSetNames->Add("Form1.Table1");
    D.GetDataSetList(&L);
    EXPECT_EQ(L.IndexOf("Form1.Table1"), -1);
    EXPECT_GE(L.IndexOf("Form1.ATable"), 0);
    D.DisabledDataSetNames->Clear();
    D.GetBandDatasourceList(&L);
    EXPECT_EQ(L.GetCommaText(), "Form1.ASource,Form1.Source1");
    D.FieldAliases->SetVariable("Form1.Table1", AnsiString("Customers"));
    D.FieldAliases->SetVariable("Form1.Table1.SECRETFIELD", AnsiString());
    // A data set named with an empty alias is offered under its own name.
    D.FieldAliases->SetVariable("Form1.ATable", AnsiString());
    D.GetDataSetList(&L);
    EXPECT_EQ(L.GetCommaText(), "Customers,Form1.ATable");
    D.GetFieldList("Form1.Table1", &L);
    // The data set is given by its real path here, and its fields are filtered as they would be
    // through the alias.
    EXPECT_EQ(L.GetCommaText(), "NAME,AMOUNT");
    D.GetFieldList("Nobody", &L);
    EXPECT_EQ(L.GetCount(), 0);
    D.BandSourceAliases->SetVariable("Form1.Source1", AnsiString("Rows"));
    EXPECT_EQ(D.DisplayName("Form1.Source1"), "Rows");
    // An empty alias offers no text to show, so the full name comes back unchanged.
    EXPECT_EQ(D.DisplayName("Form1.Table1.SECRETFIELD"), "Form1.Table1.SECRETFIELD");
    // The form owns both components. Deleting them here also takes them off its list, so the form
    // will not free them a second time.
    delete Early;
    delete Source0;
}

} // namespace
