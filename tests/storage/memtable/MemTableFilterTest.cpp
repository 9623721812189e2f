// Filter expressions: the texts as a table filters with them, and the
// evaluator on hand-made filter data.
#include "storage/memtable/MemTableFilter.h"
#include "storage/memtable/MemTableTestSupport.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// The names mix "An", "Al" and a lower-case "an" to separate case and prefix rules, QTY 1 occurs
// twice, and the last record is null throughout to show how each expression treats nulls.
std::unique_ptr<TkbmMemTable> People() {
    auto T = MakeTable({{"NAME", ftString, 20}, {"QTY", ftInteger}, {"BORN", ftDate}, {"AT", ftTime}});
    AddRecord(T.get(), {Variant("Anna"), Variant(1), VarFromDateTime(EncodeDate(2020, 1, 5)),
                        VarFromDateTime(EncodeTime(10, 30, 0, 0))});
    AddRecord(T.get(), {Variant("Albert"), Variant(2), VarFromDateTime(EncodeDate(2021, 6, 1)), Null()});
    AddRecord(T.get(), {Variant("bob"), Variant(1), Null(), VarFromDateTime(EncodeTime(8, 0, 0, 0))});
    AddRecord(T.get(), {Variant("anton"), Variant(3), VarFromDateTime(EncodeDate(2019, 12, 31)), Null()});
    AddRecord(T.get(), {Null(), Null(), Null(), Null()});
    return T;
}

// Switches the filter off before changing options and text, so no half-changed combination is ever
// active, and leaves the new filter on when it returns. One table can therefore serve many cases
// in a row.
std::vector<std::string> Filtered(TkbmMemTable* T, const char* Text, TFilterOptions Options = {}) {
    T->SetFiltered(false);
    T->SetFilterOptions(Options);
    T->SetFilter(Text);
    T->SetFiltered(true);
    auto Names = Column(T, "NAME");
    // The record count must agree with what a walk through the table finds, so it has to count
    // filtered records only.
    EXPECT_EQ(T->GetRecordCount(), static_cast<Integer>(Names.size())) << Text;
    return Names;
}

TEST(MemTableFilter, TextsSelectTheRecords) {
    auto T = People();
    struct Case {
        const char* Text;
        TFilterOptions Options;
        std::vector<std::string> Names;
    };
    // In a comparison with =, a trailing * asks for a prefix match: 'An*' finds "Anna" but not
    // "anton", because = respects case unless foCaseInsensitive is set. With foNoPartialCompare
    // the * is an ordinary character and nothing matches. NOT (QTY = 1) accepts the null record,
    // since the inner comparison is false there. SUBSTRING counts from 1 and takes a length of 0
    // as the rest of the text, so "anton" from 2 gives "nton".
    const std::vector<Case> Cases = {
        {"NAME LIKE 'A*' AND QTY IN (1,2)", {}, {"Anna", "Albert"}},
        {"NAME LIKE 'A*'", {}, {"Anna", "Albert", "anton"}}, // masks ignore case
        {"QTY IN (1,2)", {}, {"Anna", "Albert", "bob"}},
        {"QTY = 1", {}, {"Anna", "bob"}},
        {"QTY <> 1", {}, {"Albert", "anton"}}, // a null QTY compares false
        {"NOT (QTY = 1)", {}, {"Albert", "anton", "<null>"}},
        {"QTY > 1 OR NAME = 'bob'", {}, {"Albert", "bob", "anton"}},
        {"QTY IS NULL", {}, {"<null>"}},
        {"NAME IS NOT NULL AND QTY + 1 = 3", {}, {"Albert"}},
        {"QTY * 2 > 3", {}, {"Albert", "anton"}},
        {"NAME = 'ANNA'", {}, {}},
        {"NAME = 'ANNA'", {foCaseInsensitive}, {"Anna"}},
        {"NAME = 'an*'", {foCaseInsensitive}, {"Anna", "anton"}},
        {"NAME = 'An*'", {}, {"Anna"}},
        {"NAME = 'An*'", {foNoPartialCompare}, {}},
        {"BORN >= '2020-01-01'", {}, {"Anna", "Albert"}},
        {"BORN < '2020-01-05'", {}, {"anton"}},
        {"AT = '10:30'", {}, {"Anna"}},
        {"YEAR(BORN) = 2019", {}, {"anton"}},
        {"UPPER(NAME) = 'BOB'", {}, {"bob"}},
        {"SUBSTRING(NAME, 2, 0) = 'nton'", {}, {"anton"}},
        {"TRIM(NAME) LIKE '%ert'", {}, {"Albert"}},
        {"QTY IN (3)", {}, {"anton"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(Filtered(T.get(), C.Text, C.Options), C.Names);
    }
}

TEST(MemTableFilter, InListOfAnyLength) {
    auto T = MakeTable({{"N", ftInteger}});
    for (int I = 0; I < 200; ++I)
        AddRecord(T.get(), {Variant(I)});
    // Builds 60 distinct values that are not in ascending order: 66 gives 198, then 68 gives 204 %
    // 200 = 4. An IN list that relied on sorted input would miss some of them.
    AnsiString List;
    for (int I = 0; I < 120; I += 2)
        List += (List.empty() ? "" : ",") + std::to_string(I * 3 % 200);
    T->SetFilter("N IN (" + List + ")");
    T->SetFiltered(true);
    // Works out the expected records by brute force in table order, without using any filter code.
    std::vector<std::string> Expected;
    for (int I = 0; I < 200; ++I)
        for (int K = 0; K < 120; K += 2)
            if (K * 3 % 200 == I) {
                Expected.push_back(std::to_string(I));
                break;
            }
    EXPECT_EQ(Column(T.get(), "N"), Expected);
    // Guards the test's own arithmetic: a repeated value in the list would make this fewer than
    // 60.
    EXPECT_EQ(Expected.size(), 60u);
}

TEST(MemTableFilter, ChangedOptionsApplyToTheActiveFilter) {
    auto T = People();
    T->SetFilter("NAME = 'ANNA'");
    T->SetFiltered(true);
    EXPECT_TRUE(Column(T.get(), "NAME").empty());
    // Neither the text nor Filtered is set again, so the change of options alone has to bring the
    // running filter up to date.
    T->SetFilterOptions(TFilterOptions{foCaseInsensitive});
    EXPECT_EQ(Column(T.get(), "NAME"), (std::vector<std::string>{"Anna"}));
    T->SetFilterOptions(TFilterOptions{});
    EXPECT_TRUE(Column(T.get(), "NAME").empty());
}

TEST(MemTableFilter, EmptyTextLeavesNoCompiledFilter) {
    auto T = People();
    T->SetFilter("   ");
    T->SetFiltered(true);
    // Blank text compiles to nothing even though Filtered is on, so no expression is evaluated and
    // all five records pass.
    EXPECT_EQ(T->GetCompiledFilter(), nullptr);
    EXPECT_EQ(T->GetRecordCount(), 5);
    // With no expression present, the handler decides alone, and it takes effect although the
    // filter was already on.
    T->SetOnFilterRecord(
        [](TDataSet* D, bool& Accept) { Accept = D->FieldByName("QTY")->GetAsInteger() == 1; });
    EXPECT_EQ(Column(T.get(), "NAME"), (std::vector<std::string>{"Anna", "bob"}));
}

TEST(MemTableFilter, OnFilterRecordAndExpressionBothDecide) {
    auto T = People();
    T->SetOnFilterRecord([](TDataSet* D, bool& Accept) { Accept = !D->FieldByName("NAME")->IsNull(); });
    // The expression accepts Anna, bob and the all-null record; the handler then turns the last
    // one away. A record shows only if both accept it.
    T->SetFilter("QTY = 1 OR QTY IS NULL");
    T->SetFiltered(true);
    EXPECT_EQ(Column(T.get(), "NAME"), (std::vector<std::string>{"Anna", "bob"}));
    T->SetFiltered(false);
    EXPECT_EQ(T->GetRecordCount(), 5);
}

TEST(MemTableFilter, ParserErrorsReachTheCaller) {
    auto T = People();
    // Filtered is still off here, so the errors come from setting the text, not from the first
    // record tested.
    EXPECT_THROW(T->SetFilter("NAME = "), EDatabaseError);
    EXPECT_THROW(T->SetFilter("NOSUCH = 1"), EDatabaseError);
}

// Hand-made filter data: header, nodes, literals.
class TDataBuilder {
public:
    // Returns the node offset.
    Word Node(Cardinal Class, Cardinal Op, std::vector<Word> Words) {
        // A node is a 4-byte class, a 4-byte operator and then 2-byte words, low byte first.
        // Offsets count from the start of the node area, so the first node is at 0 and one that
        // follows a two-word node is at 8 + 2 * 2 = 12.
        const Word Offset = static_cast<Word>(FNodes.size());
        Put32(FNodes, Class);
        Put32(FNodes, Op);
        for (Word W : Words) {
            FNodes.push_back(static_cast<Byte>(W));
            FNodes.push_back(static_cast<Byte>(W >> 8));
        }
        return Offset;
    }
    // Literal offsets count from the start of the literal area, not from the start of the data, so
    // they stay valid however many nodes are added later.
    Word Text(const std::string& S) {
        const Word Offset = static_cast<Word>(FLiterals.size());
        FLiterals.insert(FLiterals.end(), S.begin(), S.end());
        FLiterals.push_back(0);
        return Offset;
    }
    Word Int(Integer V) {
        const Word Offset = static_cast<Word>(FLiterals.size());
        Put32(FLiterals, static_cast<Cardinal>(V));
        return Offset;
    }
    TExprData Build() const {
        TExprData D(10, 0);
        // The nodes follow a 10-byte header, whose bytes 8 and 9 hold the start of the literals,
        // low byte first. With a single two-word node that is 10 + 12 = 22.
        const Word LiteralStart = static_cast<Word>(10 + FNodes.size());
        D[8] = static_cast<Byte>(LiteralStart);
        D[9] = static_cast<Byte>(LiteralStart >> 8);
        D.insert(D.end(), FNodes.begin(), FNodes.end());
        D.insert(D.end(), FLiterals.begin(), FLiterals.end());
        return D;
    }

private:
    static void Put32(std::vector<Byte>& V, Cardinal X) {
        for (int I = 0; I < 4; ++I)
            V.push_back(static_cast<Byte>(X >> (8 * I)));
    }
    std::vector<Byte> FNodes, FLiterals;
};

TEST(MemTableFilter, EvaluatorErrors) {
    const TkbmFieldValueFunc NoFields = [](const AnsiString&) { return Variant(); };
    struct Case {
        const char* Name;
        std::function<void(TDataBuilder&)> Build;
        const char* Message;
    };
    const std::vector<Case> Cases = {
        {"class", [](TDataBuilder& B) { B.Node(7, 0, {}); }, "iClass Out of range (7)"},
        {"field op",
         [](TDataBuilder& B) {
             B.Node(nodeFIELD, 3, {0, B.Text("A")});
         },
         "Unknown operator (3)"},
        {"binary op",
         [](TDataBuilder& B) {
             // Both operands point back at this node. The expected message is therefore reached
             // only if the operator is refused before the operands are followed; otherwise the
             // case would end like the self loop below.
             B.Node(nodeBINARY, 40, {0, 0});
         },
         "Operator not supported (40)."},
        {"const type",
         [](TDataBuilder& B) {
             // The words of a constant are its type, its size in bytes and its literal offset.
             B.Node(nodeCONST, coCONST2, {static_cast<Word>(ftBlob), 4, B.Int(1)});
         },
         "Unknown fieldtype (15)"},
        {"function",
         [](TDataBuilder& B) {
             // 12 is the offset of the argument node added next, right behind this two-word node.
             B.Node(nodeFUNC, coFUNC2, {B.Text("FOO"), 12});
             B.Node(nodeCONST, coCONST2, {static_cast<Word>(ftInteger), 4, B.Int(1)});
         },
         "Invalid function name FOO"},
        {"argument",
         [](TDataBuilder& B) {
             // The name is given in lower case but reported as YEAR. The argument is the text "x",
             // which YEAR cannot take as a date.
             B.Node(nodeFUNC, coFUNC2, {B.Text("year"), 12});
             B.Node(nodeCONST, coCONST2, {static_cast<Word>(ftString), 2, B.Text("x")});
         },
         "Invalid or missing parameter for function YEAR"},
        {"truncated", [](TDataBuilder& B) { B.Node(nodeBINARY, coEQ, {}); }, "Invalid filter data"},
        {"self loop", [](TDataBuilder& B) { B.Node(nodeUNARY, coNOT, {0}); }, "Invalid filter data"},
        {"shared operands",
         [](TDataBuilder& B) {
             // Each node's operands are both the next node: 2^n visits for n nodes.
             for (Word I = 0; I < 60; ++I)
                 B.Node(nodeBINARY, coADD,
                        {static_cast<Word>((I + 1) * 12), static_cast<Word>((I + 1) * 12)});
             // The constant lands at 60 * 12 = 720, exactly where the last ADD node points. All
             // offsets are valid and nothing loops, so a check for cycles alone would not stop
             // this data.
             B.Node(nodeCONST, coCONST2, {static_cast<Word>(ftInteger), 4, B.Int(1)});
         },
         "Invalid filter data"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDataBuilder B;
        C.Build(B);
        Variant V;
        try {
            EvaluateFilterNode(B.Build(), 0, V, NoFields);
            FAIL();
        } catch (EMemTableFilterError& E) {
            EXPECT_EQ(E.GetMessage(), C.Message);
        }
    }
}

TEST(MemTableFilter, FuzzFindingsAreRefused) {
    for (const char* Name : {"filter_self_loop.bin"}) {
        SCOPED_TRACE(Name);
        std::ifstream In(std::string(KELDRO_FIXTURES) + "/memtable/" + Name, std::ios::binary);
        // Without this check a missing file would yield empty data, and the test could pass
        // without ever reading the fixture.
        ASSERT_TRUE(In.good());
        const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        const TExprData Data(Bytes.begin(), Bytes.end());
        Variant V;
        EXPECT_THROW(EvaluateFilterNode(Data, 0, V, [](const AnsiString&) { return Variant(1); }),
                     EMemTableFilterError);
    }
}

TEST(MemTableFilter, NullsAndArithmetic) {
    // (A + 1) with A null is null, and null does not accept.
    TDataBuilder C;
    // The operands are the field node at 12 and the constant at 24, as the first two nodes take 12
    // bytes each.
    C.Node(nodeBINARY, coADD, {12, 24});
    C.Node(nodeFIELD, coFIELD2, {0, C.Text("A")});
    C.Node(nodeCONST, coCONST2, {static_cast<Word>(ftInteger), 4, C.Int(1)});
    const TExprData Data = C.Build();
    Variant V;
    EvaluateFilterNode(Data, 0, V, [](const AnsiString&) { return Null(); });
    EXPECT_TRUE(VarIsNull(V));
    EXPECT_FALSE(kbmFilterAccepts(Data, [](const AnsiString&) { return Null(); }));
    // The same data is evaluated again with A = 41, and V, null until now, has to be overwritten
    // with 41 + 1 = 42.
    EvaluateFilterNode(Data, 0, V, [](const AnsiString&) { return Variant(41); });
    EXPECT_EQ(V.AsInteger(), 42);
}

} // namespace

// Filter texts have no length cap: the longest chains and sign runs stop at
// the nesting bound with its message, at once, and the table filters again.
TEST(MemTableFilter, HugeTextsStopAtTheNestingBound) {
    std::string Sum = "QTY";
    for (int I = 0; I < 50000; ++I)
        Sum += "+1";
    // Three ways to nest deeply: a long chain of additions, a run of signs, and parentheses. The
    // parentheses are balanced, so depth is the only reason to refuse that text.
    const std::vector<std::string> Texts = {Sum + " > 0", std::string(100000, '-') + "1 = QTY",
                                            std::string(100000, '(') + "QTY = 1" + std::string(100000, ')')};
    auto T = People();
    for (const std::string& Text : Texts) {
        SCOPED_TRACE(Text.substr(0, 20));
        T->SetFiltered(false);
        // Setting the text and switching the filter on are both inside the try, so the error may
        // come from either step.
        try {
            T->SetFilter(Text);
            T->SetFiltered(true);
            ADD_FAILURE() << "filtered";
        } catch (const Exception& E) {
            EXPECT_NE(E.GetMessage().find("Filter expression nested too deeply"), AnsiString::npos) << E.GetMessage();
        }
        // Switches the filter off and then runs an ordinary one, to show that the refused text
        // left nothing behind that disturbs the table.
        T->SetFiltered(false);
        EXPECT_EQ(Filtered(T.get(), "QTY = 1"), (std::vector<std::string>{"Anna", "bob"}));
    }
}
