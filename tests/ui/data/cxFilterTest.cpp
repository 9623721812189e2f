/*
 * Exercises filter criteria from four sides: the text and caption they produce, the records they
 * accept, the change notifications they send, and their binary stream form. Tables of cases drive
 * the text, evaluation and damaged-stream tests; in the first two, a Build function fills a fresh
 * criteria object before the results are compared. The tests share the fields of the test
 * criteria, where 0 is Name, 1 is Price and 2 is Day. The stream tests pass raw bytes through two
 * small helpers, so a layout can be written out by hand, cut short or damaged.
 */
#include "FilterTestSupport.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "ui/data/cxVariants.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace {

// A test name from a case title.
template <class T> std::string CaseName(const ::testing::TestParamInfo<T>& Info) {
    std::string Name;
    // GoogleTest wants parameter names made of letters, digits and underscores, so "in list"
    // becomes "in_list". Titles in one table must still differ after this replacement, since
    // duplicate names are refused. The cast matters because isalnum is undefined for negative char
    // values.
    for (const char* P = Info.param.Title; *P; ++P)
        Name += std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_';
    return Name;
}

// One row of the text table: Build sets up the criteria, then the same object must yield both
// strings. Expression is the machine form made from the values, Caption the readable form made
// from the display texts.
struct TExpressionCase {
    const char* Title;
    std::function<void(TTestFilterCriteria&)> Build;
    const char* Expression;
    const char* Caption;
};

class FilterText : public ::testing::TestWithParam<TExpressionCase> {};

TEST_P(FilterText, ExpressionAndCaption) {
    TTestFilterCriteria C;
    GetParam().Build(C);
    EXPECT_EQ(C.GetFilterText(), GetParam().Expression);
    EXPECT_EQ(C.GetFilterCaption(), GetParam().Caption);
}

const TExpressionCase ExpressionCases[] = {
    {"empty", [](TTestFilterCriteria&) {}, "", ""},
    {"and",
     [](TTestFilterCriteria& C) {
         // A null parent puts the item in the root list. The last two arguments are the value and
         // its display text, which is why the expression quotes 'a' while the caption shows it
         // bare.
         C.AddItem(nullptr, C.Field(0), foEqual, "a", "a");
         C.AddItem(nullptr, C.Field(1), foGreater, 5, "5");
     },
     "(Name = 'a') AND (Price > 5)", "(Name = a) and (Price > 5)"},
    {"not or",
     [](TTestFilterCriteria& C) {
         // The negation applies to the joined list as a whole, so the text gains an extra pair of
         // parentheses after NOT.
         C.GetRoot()->SetBoolOperatorKind(fboNotOr);
         C.AddItem(nullptr, C.Field(0), foEqual, "a", "a");
         C.AddItem(nullptr, C.Field(1), foGreater, 5, "5");
     },
     "NOT ((Name = 'a') OR (Price > 5))", "not ((Name = a) or (Price > 5))"},
    {"null", [](TTestFilterCriteria& C) { C.AddItem(nullptr, C.Field(0), foEqual, Null(), ""); },
     "(Name = NULL)", "(Name = blank)"},
    {"null described",
     [](TTestFilterCriteria& C) {
         // This option changes only the caption, from a symbol to words; the expression stays as
         // in the case before.
         C.SetOptions({fcoShowOperatorDescription});
         C.AddItem(nullptr, C.Field(0), foEqual, Null(), "");
     },
     "(Name = NULL)", "(Name is blank)"},
    {"not null described",
     [](TTestFilterCriteria& C) {
         C.SetOptions({fcoShowOperatorDescription});
         // LIKE has no meaning against null, so the negative operator is written as <> NULL and
         // described as "is not blank".
         C.AddItem(nullptr, C.Field(0), foNotLike, Null(), "");
     },
     "(Name <> NULL)", "(Name is not blank)"},
    {"like", [](TTestFilterCriteria& C) { C.AddItem(nullptr, C.Field(0), foLike, "%abc%", "%abc%"); },
     "(Name LIKE '%abc%')", "(Name LIKE %abc%)"},
    {"like contains",
     [](TTestFilterCriteria& C) {
         C.SetOptions({fcoShowOperatorDescription});
         C.AddItem(nullptr, C.Field(0), foLike, "%abc%", "%abc%");
     },
     "(Name LIKE '%abc%')", "(Name contains abc)"},
    {"begins ends not contain",
     [](TTestFilterCriteria& C) {
         // The description is chosen by where the wildcards stand, and whole runs of them are
         // stripped: "ab%%" begins with ab, "%ab" ends with ab, "%%a%" contains a. A lone "%"
         // leaves no text to describe, so its caption falls back to the plain operator and
         // pattern. The expression keeps each pattern as given.
         C.SetOptions({fcoShowOperatorDescription});
         C.AddItem(nullptr, C.Field(0), foLike, "ab%%", "ab%%");
         C.AddItem(nullptr, C.Field(0), foNotLike, "%ab", "%ab");
         C.AddItem(nullptr, C.Field(0), foNotLike, "%%a%", "%%a%");
         C.AddItem(nullptr, C.Field(0), foLike, "%", "%");
     },
     "(Name LIKE 'ab%%') AND (Name NOT LIKE '%ab') AND (Name NOT LIKE '%%a%') AND (Name LIKE '%')",
     "(Name begins with ab) and (Name does not end with ab) and (Name does not contain a) and (Name like %)"},
    {"quote doubled",
     [](TTestFilterCriteria& C) { C.AddItem(nullptr, C.Field(0), foEqual, "can't", "can't"); },
     "(Name = 'can''t')", "(Name = can't)"},
    {"between",
     [](TTestFilterCriteria& C) {
         // The display text is split at the semicolon and each part trimmed, so " 1 ; 9 " still
         // reads "1 and 9".
         C.AddItem(nullptr, C.Field(1), foBetween, VarArrayOf({1, 9}), " 1 ; 9 ");
     },
     "(Price BETWEEN 1 AND 9)", "(Price between 1 and 9)"},
    {"between translated",
     [](TTestFilterCriteria& C) {
         // Translation replaces BETWEEN with two inclusive comparisons and wraps them in NOT for
         // the negative operator. The caption is not affected.
         C.SetTranslateBetween(true);
         C.AddItem(nullptr, C.Field(1), foNotBetween, VarArrayOf({1, 9}), "1;9");
     },
     "(NOT ((1 <= Price) AND (Price <= 9)))", "(Price not between 1 and 9)"},
    {"in list",
     [](TTestFilterCriteria& C) {
         C.AddItem(nullptr, C.Field(0), foInList, VarArrayOf({"a", "b"}), "a; b");
     },
     "(Name IN ('a', 'b'))", "(Name in (a, b))"},
    {"in list translated",
     [](TTestFilterCriteria& C) {
         // The list turns into equalities joined by OR, negated as a group, for targets of the
         // text without IN.
         C.SetTranslateIn(true);
         C.AddItem(nullptr, C.Field(0), foNotInList, VarArrayOf({"a", "b"}), "a;b");
     },
     "(NOT ((Name = 'a') OR (Name = 'b')))", "(Name not in (a, b))"},
    {"multi-field equality",
     [](TTestFilterCriteria& C) {
         // A semicolon in the field name makes it a list of fields, each paired with the array
         // element at the same position: Name with 'x', Price with 3. The caption keeps both the
         // name and the display text unsplit.
         C.Fields[0]->Name = "Name ; Price";
         C.AddItem(nullptr, C.Field(0), foEqual, VarArrayOf({"x", 3}), "x;3");
     },
     "((Name = 'x') AND (Price = 3))", "(Name ; Price = x;3)"},
    {"nested",
     [](TTestFilterCriteria& C) {
         // The sublist comes back from the root and takes its own items directly, so those calls
         // need no parent argument.
         C.AddItem(nullptr, C.Field(0), foNotEqual, "a", "a");
         TcxFilterCriteriaItemList* L = C.GetRoot()->AddItemList(fboNotAnd);
         L->AddItem(C.Field(1), foLessEqual, 2, "2");
         L->AddItem(C.Field(1), foGreaterEqual, 1.5, "1.5");
     },
     "(Name <> 'a') AND (NOT ((Price <= 2) AND (Price >= 1.5)))",
     "(Name <> a) and (not ((Price <= 2) and (Price >= 1.5)))"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilterText, ::testing::ValuesIn(ExpressionCases), CaseName<TExpressionCase>);

TEST(FilterText, DateOperatorWritesItsRange) {
    TTestFilterCriteria C;
    C.SetDateTimeFormat("yyyy-mm-dd");
    // The value stays null because the operator supplies its own dates. The text spells them out
    // as a half-open range, from today up to but excluding tomorrow, so times during the day are
    // included.
    C.AddItem(nullptr, C.Field(2), foToday, Null(), "");
    TDateTime Today = Date();
    AnsiString Expected = "(('" + FormatDateTime("yyyy-mm-dd", Today) + "' <= Day) AND (Day < '" +
                          FormatDateTime("yyyy-mm-dd", Today + 1) + "'))";
    EXPECT_EQ(C.GetFilterText(), Expected);
    EXPECT_EQ(C.GetFilterCaption(), "(Day is today)");
}

// --- evaluation ---

struct TEvalCase {
    const char* Title;
    std::function<void(TTestFilterCriteria&)> Build;
    std::vector<bool> Accepted; // per row of the table below
};

// Each case runs against the same four rows, and its Accepted list needs one entry for each of
// them because the lookup by row index is unchecked.
class FilterEvaluate : public ::testing::TestWithParam<TEvalCase> {};

TEST_P(FilterEvaluate, AcceptsRows) {
    TTestFilterCriteria C;
    // The rows are picked for their edges: 18:00 today, exactly midnight tomorrow, a row with null
    // name and day, and one with an empty name, a Currency price and yesterday's date. Midnight
    // tomorrow must fall outside today and inside tomorrow.
    C.Rows = {
        {"abc", 10, Variant::MakeDate(Date() + 0.75)},
        {"Abd", 3, Variant::MakeDate(Date() + 1)},
        {Null(), 5, Null()},
        {"", Currency(5), Variant::MakeDate(Date() - 1)},
    };
    GetParam().Build(C);
    for (size_t R = 0; R < C.Rows.size(); ++R)
        EXPECT_EQ(C.AcceptsRecord(static_cast<Integer>(R)), GetParam().Accepted[R]) << "row " << R;
}

const TEvalCase EvalCases[] = {
    {"empty", [](TTestFilterCriteria&) {}, {true, true, true, true}},
    {"equal",
     [](TTestFilterCriteria& C) { C.AddItem(nullptr, C.Field(0), foEqual, "abc", ""); },
     {true, false, false, false}},
    {"greater and like",
     [](TTestFilterCriteria& C) {
         // Price above 4 keeps rows 0, 2 and 3, the pattern keeps rows 0 and 1, and the AND leaves
         // row 0.
         C.AddItem(nullptr, C.Field(1), foGreater, 4, "");
         C.AddItem(nullptr, C.Field(0), foLike, "%b%", "");
     },
     {true, false, false, false}},
    {"or",
     [](TTestFilterCriteria& C) {
         C.GetRoot()->SetBoolOperatorKind(fboOr);
         C.AddItem(nullptr, C.Field(1), foLess, 4, "");
         C.AddItem(nullptr, C.Field(0), foEqual, "abc", "");
     },
     {true, true, false, false}},
    {"not and",
     [](TTestFilterCriteria& C) {
         // Both conditions hold only for row 2, with price 5 and a null name, so the negation
         // rejects just that row. Row 3 passes because its empty name is not null here.
         C.GetRoot()->SetBoolOperatorKind(fboNotAnd);
         C.AddItem(nullptr, C.Field(1), foEqual, 5, "");
         C.AddItem(nullptr, C.Field(0), foLike, Null(), "");
     },
     {true, true, false, true}},
    {"null",
     [](TTestFilterCriteria& C) { C.AddItem(nullptr, C.Field(0), foEqual, Null(), ""); },
     {false, false, true, false}},
    {"soft null",
     [](TTestFilterCriteria& C) {
         // With this option an empty string and null count as the same, so row 3 joins row 2.
         C.SetOptions({fcoSoftNull});
         C.AddItem(nullptr, C.Field(0), foEqual, "", "");
     },
     {false, false, true, true}},
    {"not null",
     [](TTestFilterCriteria& C) { C.AddItem(nullptr, C.Field(0), foNotEqual, Null(), ""); },
     {true, true, false, true}},
    {"currency record value",
     [](TTestFilterCriteria& C) { C.AddItem(nullptr, C.Field(1), foEqual, 5.0, ""); },
     {false, false, true, true}},
    {"between inclusive",
     [](TTestFilterCriteria& C) {
         // Both limits belong to the range: prices 3 and 5 pass and 10 fails. The Currency price
         // compares like the integer one.
         C.AddItem(nullptr, C.Field(1), foBetween, VarArrayOf({3, 5}), "");
     },
     {false, true, true, true}},
    {"not between",
     [](TTestFilterCriteria& C) {
         C.AddItem(nullptr, C.Field(1), foNotBetween, VarArrayOf({3, 5}), "");
     },
     {true, false, false, false}},
    {"in list",
     [](TTestFilterCriteria& C) {
         C.AddItem(nullptr, C.Field(0), foInList, VarArrayOf({"abc", "Abd"}), "");
     },
     {true, true, false, false}},
    {"not in list",
     [](TTestFilterCriteria& C) {
         C.AddItem(nullptr, C.Field(1), foNotInList, VarArrayOf({10, 3}), "");
     },
     {false, false, true, true}},
    {"case-insensitive like",
     [](TTestFilterCriteria& C) {
         // Case is folded on both sides, so the pattern "AB%" finds both "abc" and "Abd".
         C.SetOptions({fcoCaseInsensitive});
         C.AddItem(nullptr, C.Field(0), foLike, "AB%", "");
     },
     {true, true, false, false}},
    // Elements are prepared like the value, so a lower-case list matches.
    {"case-insensitive in list",
     [](TTestFilterCriteria& C) {
         C.SetOptions({fcoCaseInsensitive});
         C.AddItem(nullptr, C.Field(0), foInList, VarArrayOf({"abc", "abd"}), "");
     },
     {true, true, false, false}},
    {"case-insensitive between",
     [](TTestFilterCriteria& C) {
         // With equal limits the range holds one value. "Abd" folds to a text above "abc" and
         // stays out, as do the null and the empty name.
         C.SetOptions({fcoCaseInsensitive});
         C.AddItem(nullptr, C.Field(0), foBetween, VarArrayOf({"abc", "abc"}), "");
     },
     {true, false, false, false}},
    {"today",
     [](TTestFilterCriteria& C) { C.AddItem(nullptr, C.Field(2), foToday, Null(), ""); },
     {true, false, false, false}},
    {"yesterday",
     [](TTestFilterCriteria& C) { C.AddItem(nullptr, C.Field(2), foYesterday, Null(), ""); },
     {false, false, false, true}},
    {"tomorrow",
     [](TTestFilterCriteria& C) { C.AddItem(nullptr, C.Field(2), foTomorrow, Null(), ""); },
     {false, true, false, false}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilterEvaluate, ::testing::ValuesIn(EvalCases), CaseName<TEvalCase>);

TEST(FilterEvaluate, ConversionErrorIsFalseOnlyWhenSoft) {
    TTestFilterCriteria C;
    // An array can't be turned into text for LIKE, which forces a conversion error during
    // evaluation.
    C.Rows = {{VarArrayOf({1, 2}), 0, Null()}};
    C.AddItem(nullptr, C.Field(0), foLike, "%", "");
    EXPECT_THROW(C.AcceptsRecord(0), EVariantError);
    // The option takes effect on an item added earlier, and the same record now counts as not
    // accepted where it raised an error before.
    C.SetOptions({fcoSoftCompare});
    EXPECT_FALSE(C.AcceptsRecord(0));
}

// --- changes ---

struct TChangeCounter : TObject {
    int Count = 0;
    // Counts calls and ignores the sender; the struct derives from TObject so that the event can
    // bind the object together with this method.
    void Changed(TObject*) { ++Count; }
};

TEST(FilterChanges, OneNotificationPerLockAndNoneWithoutChange) {
    TTestFilterCriteria C;
    TChangeCounter Counter;
    C.OnChanged = TNotifyEvent(&Counter, &TChangeCounter::Changed);
    C.AddItem(nullptr, C.Field(0), foEqual, "a", "");
    EXPECT_EQ(Counter.Count, 1);
    // Two changes inside the lock are held back and reported as one when EndUpdate releases it,
    // taking the count from 1 to 2.
    C.BeginUpdate();
    C.AddItem(nullptr, C.Field(0), foEqual, "b", "");
    C.GetRoot()->SetBoolOperatorKind(fboOr);
    EXPECT_EQ(Counter.Count, 1);
    C.EndUpdate();
    EXPECT_EQ(Counter.Count, 2);
    // Nothing in the tree uses field 1, so nothing is removed and no event is sent. Setting the
    // options to the value they already have is silent too.
    C.RemoveItemByItemLink(C.Field(1));
    EXPECT_EQ(Counter.Count, 2);
    C.SetOptions({});
    EXPECT_EQ(Counter.Count, 2);
    EXPECT_FALSE(C.IsLocked());
}

TEST(FilterChanges, RemovingDissolvesAListOfOne) {
    TTestFilterCriteria C;
    C.AddItem(nullptr, C.Field(0), foEqual, "a", "");
    TcxFilterCriteriaItemList* L = C.GetRoot()->AddItemList(fboOr);
    L->AddItem(C.Field(1), foEqual, 1, "");
    L->AddItem(C.Field(2), foEqual, 2, "");
    TcxFilterCriteriaItemList* Empty = C.GetRoot()->AddItemList(fboAnd);
    Empty->AddItem(C.Field(2), foEqual, 3, "");
    C.AddItem(nullptr, C.Field(0), foEqual, "z", "");
    // Removing the Day conditions leaves the OR list with one item and the other list with none.
    // The first is replaced by its remaining item and the second vanishes, so L and Empty must not
    // be used after this call.
    C.RemoveItemByItemLink(C.Field(2));
    ASSERT_EQ(C.GetRoot()->Count(), 3);
    // The surviving item is appended to the root instead of taking the old place of its list,
    // which puts Price behind 'z'.
    EXPECT_FALSE(C.GetRoot()->Items(2)->IsItemList());
    EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(C.GetRoot()->Items(2))->GetItemLink(), C.Field(1));
    EXPECT_EQ(C.GetFilterText(), "(Name = 'a') AND (Name = 'z') AND (Price = 1)");
    EXPECT_EQ(C.FindItemByItemLink(C.Field(2)), nullptr);
}

TEST(FilterChanges, HasCriteriaDataAndClear) {
    TTestFilterCriteria C;
    EXPECT_FALSE(C.HasCriteriaData());
    EXPECT_TRUE(C.IsEmpty());
    // A root operator other than AND counts as criteria data even without items, so Clear has to
    // reset the operator as well as the tree.
    C.GetRoot()->SetBoolOperatorKind(fboOr);
    EXPECT_TRUE(C.HasCriteriaData());
    C.AddItem(nullptr, C.Field(0), foEqual, "a", "");
    C.Clear();
    EXPECT_FALSE(C.HasCriteriaData());
    // An index past the end gives a null pointer, not an exception.
    EXPECT_EQ(C.GetRoot()->Items(0), nullptr);
}

TEST(FilterChanges, AssignCopiesSettingsAndTree) {
    TTestFilterCriteria A, B;
    A.SetOptions({fcoCaseInsensitive});
    A.SetPercentWildcard('*');
    A.SetTranslateIn(true);
    A.SetMaxValueListCount(7);
    A.AddItem(nullptr, A.Field(0), foInList, VarArrayOf({"x", "y"}), "x;y");
    B.Assign(&A);
    // The texts can agree only if TranslateIn was copied along with the items, since A writes its
    // list as OR-joined equalities.
    EXPECT_EQ(B.GetFilterText(), A.GetFilterText());
    EXPECT_EQ(B.GetPercentWildcard(), '*');
    EXPECT_EQ(B.GetMaxValueListCount(), 7);
    EXPECT_TRUE(B.GetOptions().Contains(fcoCaseInsensitive));
    B.RestoreDefaults();
    EXPECT_EQ(B.GetPercentWildcard(), '%');
    EXPECT_FALSE(B.GetTranslateIn());
    // RestoreDefaults resets the wildcard and the translation flag but leaves the value list limit
    // alone.
    EXPECT_EQ(B.GetMaxValueListCount(), 7);
}

// --- stream ---

std::vector<Byte> Bytes(TMemoryStream& S) {
    // Copies the whole buffer from its start, whatever the current stream position is.
    const Byte* P = static_cast<const Byte*>(S.GetMemory());
    return std::vector<Byte>(P, P + S.GetSize());
}

void Load(TcxFilterCriteria& C, const std::vector<Byte>& Data) {
    TMemoryStream S;
    if (!Data.empty()) S.WriteBuffer(Data.data(), static_cast<LongInt>(Data.size()));
    // Writing leaves the position at the end, so it has to be rewound or the load would find
    // nothing to read.
    S.SetPosition(0);
    C.ReadData(&S);
}

// Builds a tree that puts the harder stream features together: a nested list, an array value
// mixing an integer and a fraction, a date operator without a value, and a null comparison.
void BuildSample(TTestFilterCriteria& C) {
    C.GetRoot()->SetBoolOperatorKind(fboOr);
    C.AddItem(nullptr, C.Field(0), foLike, "a%", "a%");
    TcxFilterCriteriaItemList* L = C.GetRoot()->AddItemList(fboNotAnd);
    L->AddItem(C.Field(1), foBetween, VarArrayOf({1, 2.5}), "1;2.5");
    L->AddItem(C.Field(2), foThisWeek, Null(), "");
    C.AddItem(nullptr, C.Field(0), foNotEqual, Null(), "");
}

TEST(FilterStream, CurrentLayoutBytes) {
    TTestFilterCriteria C;
    C.AddItem(nullptr, C.Field(1), foGreater, 5, "5");
    TMemoryStream S;
    C.WriteData(&S);
    // Counts, text lengths and IDs are 32-bit little-endian. The header takes 9 bytes, the
    // condition with its display text 7, the ID 4 and the tagged value 2, which makes 22 bytes.
    const std::vector<Byte> Expected = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0,   0, 0, // marker, AND, 1 child
                                        0x00, 0x04, 0x01, 0,    0,    0,    '5',       // condition, >, "5"
                                        0x01, 0,    0,    0,                           // ID 1
                                        0x02, 0x05};                                   // 8-bit integer 5
    EXPECT_EQ(Bytes(S), Expected);
}

TEST(FilterStream, RoundTrip) {
    TTestFilterCriteria A, B;
    BuildSample(A);
    TMemoryStream S;
    A.WriteData(&S);
    std::vector<Byte> Data = Bytes(S);
    Load(B, Data);
    EXPECT_EQ(B.GetFilterText(), A.GetFilterText());
    EXPECT_EQ(B.GetFilterCaption(), A.GetFilterCaption());
    TMemoryStream S2;
    // Writing the loaded copy again also catches differences that neither the text nor the caption
    // would show.
    B.WriteData(&S2);
    EXPECT_EQ(Bytes(S2), Data);
}

TEST(FilterStream, OlderLayoutLoadsWithAnd) {
    // Without the marker, the first four bytes are the child count itself, and the root has no
    // operator byte. Nested lists do carry one.
    const std::vector<Byte> Old = {0x02, 0,    0,    0,                                      // two children
                                   0x00, 0x00, 0x01, 0, 0, 0, 'x', 0, 0, 0, 0, 0x06, 1, 'x', // Name = 'x'
                                   0x01, 0x01, 0x00, 0, 0, 0};                               // empty OR list
    TTestFilterCriteria C;
    // Starting from OR proves that the load sets the root to AND, not that it merely leaves the
    // default in place.
    C.GetRoot()->SetBoolOperatorKind(fboOr);
    Load(C, Old);
    EXPECT_EQ(C.GetRoot()->GetBoolOperatorKind(), fboAnd);
    ASSERT_EQ(C.GetRoot()->Count(), 2);
    EXPECT_EQ(C.GetFilterText(), "(Name = 'x') AND ()");
}

TEST(FilterStream, EveryTruncationFailsCleanly) {
    TTestFilterCriteria A;
    BuildSample(A);
    TMemoryStream S;
    A.WriteData(&S);
    std::vector<Byte> Data = Bytes(S);
    // Tries each proper prefix, from no bytes at all up to one byte short of the full stream.
    for (size_t Len = 0; Len < Data.size(); ++Len) {
        TTestFilterCriteria C;
        std::vector<Byte> Cut(Data.begin(), Data.begin() + static_cast<long>(Len));
        EXPECT_THROW(Load(C, Cut), EReadError) << "length " << Len;
        // A lock left behind by a failed load would hold back later change notifications, so it
        // must be released when the exception passes through.
        EXPECT_FALSE(C.IsLocked());
    }
}

struct TDamagedCase {
    const char* Title;
    std::vector<Byte> Data;
};

class FilterStreamDamaged : public ::testing::TestWithParam<TDamagedCase> {};

// Damage of different kinds has to surface as the same exception type and message. An exception of
// another type isn't caught here and fails the test.
TEST_P(FilterStreamDamaged, RaisesStreamReadError) {
    TTestFilterCriteria C;
    try {
        Load(C, GetParam().Data);
        FAIL() << "no error";
    } catch (const EReadError& E) {
        EXPECT_EQ(E.GetMessage(), "Stream read error");
    }
    EXPECT_FALSE(C.IsLocked());
}

// Chains Depth lists that each announce one child, then closes with an empty list. The bytes are
// well formed and the counts add up, so only the depth can make a load fail. Nested(300) puts 301
// lists below the root.
std::vector<Byte> Nested(int Depth) {
    std::vector<Byte> D = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0, 0, 0};
    for (int I = 0; I < Depth; ++I)
        D.insert(D.end(), {0x01, 0x00, 0x01, 0, 0, 0});
    D.insert(D.end(), {0x01, 0x00, 0x00, 0, 0, 0});
    return D;
}

// The counts are little-endian: FE FF FF FF is -2, which differs from the -1 that marks the
// current layout, and the nested count 00 00 01 00 is 65536. The bad child tag is followed by
// enough zeros to form an empty condition, so the tag itself must be refused and not just the end
// of data reached.
const TDamagedCase DamagedCases[] = {
    {"huge root count", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}},
    {"negative root count", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}},
    {"huge older count", {0x00, 0x00, 0x00, 0x10, 0, 0, 0, 0, 0, 0}},
    {"negative older count", {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
    {"bad bool kind", {0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0, 0, 0}},
    {"bad child tag", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"bad operator kind",
     {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0, 0, 0, 0x00, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0x00}},
    {"display longer than the stream",
     {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0, 0, 0, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0x00}},
    {"unknown value tag",
     {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0, 0, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x63}},
    {"nested list count too big",
     {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0, 0, 0, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00}},
    {"nesting too deep", Nested(300)},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilterStreamDamaged, ::testing::ValuesIn(DamagedCases),
                         CaseName<TDamagedCase>);

TEST(FilterStream, ModerateNestingReads) {
    TTestFilterCriteria C;
    Load(C, Nested(100));
    // Record 0 can be tested without any rows because the tree holds only lists and no condition
    // reads a field. An empty list accepts everything.
    EXPECT_TRUE(C.AcceptsRecord(0));
}

TEST(FilterStream, DamagedStreamKeepsWhatWasRead) {
    const std::vector<Byte> Data = {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0, 0, 0, // OR, two children
                                    0x01, 0x00, 0x00, 0,    0,    0,             // an empty list
                                    0x07, 0,    0,    0,    0,    0};            // a bad tag
    TTestFilterCriteria C;
    // Loading doesn't roll back: the operator and the first child stay after the second child's
    // tag is refused. A caller that catches the error therefore holds a partly loaded filter, not
    // its previous one.
    EXPECT_THROW(Load(C, Data), EReadError);
    EXPECT_EQ(C.GetRoot()->GetBoolOperatorKind(), fboOr);
    EXPECT_EQ(C.GetRoot()->Count(), 1);
}

} // namespace
