/*
 * Checks the string list and the TStrings base under it: sorting and duplicates, text, comma and
 * delimited forms, names with values, change events, attached objects, and saving and loading.
 * Many tests are tables whose rows run under a SCOPED_TRACE and are compared through Items, which
 * copies a list into plain strings. Small helper classes make hidden behaviour visible: a minimal
 * TStrings that leaves the work to the base, an event counter, a stream that overstates its size,
 * an object that counts its destruction, and a filer that keeps the callbacks given to it.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Uses only GetCount and Get, so it works for any TStrings. Comparing the result is exact, even
// where the list itself ignores case.
Lines Items(const TStrings& S) {
    Lines R;
    for (Integer I = 0; I < S.GetCount(); ++I)
        R.push_back(S.Get(I));
    return R;
}

// Adds line by line, so a sorted target would place or refuse the lines by its own rules.
void Fill(TStrings& S, const Lines& L) {
    S.Clear();
    for (const auto& X : L)
        S.Add(X);
}

// Only EStringListError is caught, so another exception type escapes and fails the test. The
// failure after Fn is reached only when nothing was thrown, and it does not stop the caller's loop
// over its cases.
void ExpectError(const std::function<void()>& Fn, const char* Message) {
    try {
        Fn();
        ADD_FAILURE() << "no error, wanted " << Message;
    } catch (const EStringListError& E) {
        EXPECT_STREQ(E.what(), Message);
    }
}

// The smallest TStrings: only the abstract protocol, so that the base's
// own operations (Put, Move, Exchange, Values ...) are what runs.
class TPlainStrings : public TStrings {
    K_CLASS(TPlainStrings, TStrings)
public:
    // A bad index raises std::out_of_range here, not EStringListError, so tests of the list's
    // error texts need a TStringList.
    AnsiString Get(Integer Index) const override { return FItems.at(static_cast<std::size_t>(Index)); }
    Integer GetCount() const override { return static_cast<Integer>(FItems.size()); }
    // Index must lie between 0 and GetCount(), since the iterator arithmetic does not check it.
    // Delete needs an existing item.
    void Insert(Integer Index, const AnsiString& S) override { FItems.insert(FItems.begin() + Index, S); }
    void Delete(Integer Index) override { FItems.erase(FItems.begin() + Index); }
    void Clear() override { FItems.clear(); }
    std::vector<AnsiString> FItems;
    int UpdateStates = 0;

protected:
    // An opening adds 1 and a closing adds 10, so one number holds both counts: 11 is one of each,
    // 12 is two openings and one closing.
    void SetUpdateState(bool Updating) override { UpdateStates += Updating ? 1 : 10; }
};

// Counts change events.
struct TChangeCounter : TObject {
    int Changes = 0, Changings = 0;
    void Change(TObject*) { ++Changes; }
    void Changing(TObject*) { ++Changings; }
};

// A stream that claims more bytes than it can deliver.
class TShortStream : public TStream {
public:
    explicit TShortStream(const std::string& AData) : FData(AData) {}
    using TStream::Seek;
    // Seek keeps FPos between 0 and the data size, so the subtraction cannot wrap. Once the data
    // is used up, N is 0 and so is the result.
    LongInt Read(void* Buffer, LongInt Count) override {
        std::size_t N = std::min<std::size_t>(static_cast<std::size_t>(Count), FData.size() - FPos);
        std::memcpy(Buffer, FData.data() + FPos, N);
        FPos += N;
        return static_cast<LongInt>(N);
    }
    LongInt Write(const void*, LongInt) override { return 0; }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
        // Counting from the end starts at the overstated GetSize, so the clamp below is what keeps
        // FPos inside the data. With 15 bytes, an offset of 0 from the end gives 1015 and is cut
        // to 15.
        Int64 Base = Origin == soBeginning ? 0 : Origin == soCurrent ? static_cast<Int64>(FPos) : GetSize();
        FPos =
            static_cast<std::size_t>(std::clamp<Int64>(Base + Offset, 0, static_cast<Int64>(FData.size())));
        return static_cast<Int64>(FPos);
    }
    // Claims 1000 bytes more than Read can deliver, so a reader that sizes its buffer from this
    // must go by the count that Read returns.
    Int64 GetSize() override { return static_cast<Int64>(FData.size()) + 1000; }

private:
    std::string FData;
    std::size_t FPos = 0;
};

// Counts destructor runs across all tests, so a test that checks it must set it to 0 first.
int Freed = 0;
class TTracked : public TObject {
public:
    ~TTracked() override { ++Freed; }
};

} // namespace

TEST(StringListTest, SortedDuplicatesAndCaseRules) {
    struct Case {
        const char* Name;
        bool CaseSensitive;
        TDuplicates Duplicates;
        Lines Input;
        Lines Expected;
        bool RaisesDuplicate;
    };
    // The case-sensitive rows order by letter first and by case second, with lower case ahead: a,
    // A, b, B, where byte values would give A, B, a, b. In the first row a and B are dropped
    // because A and b came before them.
    const std::vector<Case> Cases = {
        {"ignore, case-insensitive", false, dupIgnore, {"b", "A", "a", "B", "c"}, {"A", "b", "c"}, false},
        // Accepted duplicates go before the equal strings already there.
        {"accept, case-insensitive", false, dupAccept, {"b", "A", "a", "B"}, {"a", "A", "B", "b"}, false},
        {"error, case-insensitive", false, dupError, {"b", "A", "a"}, {"A", "b"}, true},
        {"ignore, case-sensitive", true, dupIgnore, {"b", "A", "a", "B", "a"}, {"a", "A", "b", "B"}, false},
        {"error, case-sensitive, no clash", true, dupError, {"x", "X"}, {"x", "X"}, false},
        {"error, case-sensitive, clash", true, dupError, {"x", "X", "x"}, {"x", "X"}, true},
        {"empty strings", false, dupAccept, {"", "a", ""}, {"", "", "a"}, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TStringList L;
        // The rules are set while the list is empty, so they govern each Add that follows.
        L.SetCaseSensitive(C.CaseSensitive);
        L.SetDuplicates(C.Duplicates);
        L.SetSorted(true);
        bool Raised = false;
        for (const auto& S : C.Input) {
            // The try is inside the loop, so a refused duplicate does not end the test and what
            // the list kept can still be compared.
            try {
                L.Add(S);
            } catch (const EStringListError& E) {
                EXPECT_STREQ(E.what(), "String list does not allow duplicates");
                Raised = true;
            }
        }
        EXPECT_EQ(Raised, C.RaisesDuplicate);
        EXPECT_EQ(Items(L), C.Expected);
    }
}

TEST(StringListTest, AddToSortedListReturnsThePlace) {
    TStringList L;
    L.SetSorted(true);
    // An index returned by Add holds only until the next insertion: m is at 0, then c goes in
    // before it and m moves to 1. That is where M finds it, and the count stays 3.
    EXPECT_EQ(L.Add("m"), 0);
    EXPECT_EQ(L.Add("c"), 0);
    EXPECT_EQ(L.Add("x"), 2);
    EXPECT_EQ(L.Add("M"), 1); // ignored duplicate: the index of the one there
    EXPECT_EQ(L.GetCount(), 3);
}

TEST(StringListTest, FindAndIndexOf) {
    TStringList L;
    Fill(L, {"delta", "Alpha", "charlie", "bravo"});
    EXPECT_EQ(L.IndexOf("ALPHA"), 1); // case-insensitive by default, linear when unsorted
    EXPECT_EQ(L.IndexOf("echo"), -1);
    L.SetSorted(true);
    EXPECT_EQ(Items(L), (Lines{"Alpha", "bravo", "charlie", "delta"}));
    Integer Index = -1;
    EXPECT_TRUE(L.Find("CHARLIE", Index));
    EXPECT_EQ(Index, 2);
    // A failed Find still sets Index. "car" sorts between bravo at 1 and charlie at 2, so it gives
    // 2. "zulu" sorts after all four and gives 4, the count, which is not the index of an item.
    EXPECT_FALSE(L.Find("car", Index));
    EXPECT_EQ(Index, 2); // where it would go
    EXPECT_FALSE(L.Find("zulu", Index));
    EXPECT_EQ(Index, 4);
    EXPECT_EQ(L.IndexOf("Delta"), 3);
    L.SetCaseSensitive(true);
    EXPECT_EQ(L.IndexOf("Delta"), -1);
    EXPECT_EQ(L.IndexOf("delta"), 3);
    // With accepted duplicates Find gives the first of equal strings.
    TStringList D;
    D.SetDuplicates(dupAccept);
    D.SetSorted(true);
    for (const char* S : {"b", "a", "b", "b", "c"})
        D.Add(S);
    EXPECT_TRUE(D.Find("b", Index));
    EXPECT_EQ(D.Get(Index), "b");
    // The items are a, b, b, b, c, so a "b" with an "a" right before it can only be the first of
    // the three.
    EXPECT_EQ(D.Get(Index - 1), "a");
}

TEST(StringListTest, ChangingCaseRuleReordersASortedList) {
    TStringList L;
    L.SetCaseSensitive(true);
    L.SetDuplicates(dupAccept);
    L.SetSorted(true);
    for (const char* S : {"b", "B", "a", "A"})
        L.Add(S);
    EXPECT_EQ(Items(L), (Lines{"a", "A", "b", "B"}));
    L.SetCaseSensitive(false);
    Integer Index;
    EXPECT_TRUE(L.Find("B", Index));
    // a and A count as equal now, and the first of them is wanted, so 0 is right whichever of the
    // two stands there.
    EXPECT_EQ(L.IndexOf("A"), 0);
    L.SetCaseSensitive(true);
    // The looser rule does not fix the order within each pair, so going back to the strict rule
    // has to restore it.
    EXPECT_EQ(Items(L), (Lines{"a", "A", "b", "B"}));
}

TEST(StringListTest, ErrorsCarryTheirMessageTexts) {
    TStringList L;
    Fill(L, {"a", "b"});
    TStringList S;
    S.SetSorted(true);
    S.Add("x");
    struct Case {
        const char* Name;
        std::function<void()> Fn;
        const char* Message;
    };
    // Exchange names the bad one of its two indexes, 4 and not 0. The sorted rows use index 0 on a
    // list with one item, so the refusal is due to the sorting and not to the range.
    const std::vector<Case> Cases = {
        {"get", [&] { L.Get(2); }, "List index out of bounds (2)"},
        {"get negative", [&] { L.Get(-1); }, "List index out of bounds (-1)"},
        {"object", [&] { L.GetObject(5); }, "List index out of bounds (5)"},
        {"delete", [&] { L.Delete(2); }, "List index out of bounds (2)"},
        {"insert", [&] { L.Insert(3, "z"); }, "List index out of bounds (3)"},
        {"put", [&] { L.Put(9, "z"); }, "List index out of bounds (9)"},
        {"put object", [&] { L.PutObject(-2, nullptr); }, "List index out of bounds (-2)"},
        {"exchange", [&] { L.Exchange(0, 4); }, "List index out of bounds (4)"},
        {"insert into sorted", [&] { S.Insert(0, "a"); }, "Operation not allowed on sorted list"},
        {"put into sorted", [&] { S.Put(0, "a"); }, "Operation not allowed on sorted list"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ExpectError(C.Fn, C.Message);
    }
    // A refused call must leave its list as it was. The rows share these two lists, so a change
    // would also carry over into later rows.
    EXPECT_EQ(Items(L), (Lines{"a", "b"}));
    EXPECT_EQ(Items(S), (Lines{"x"}));
}

TEST(StringListTest, TextSplitsAtEveryKindOfBreakAndJoinsWithCrLf) {
    struct Case {
        const char* Name;
        std::string Text;
        Lines Expected;
    };
    // CR LF together is one break; any other CR or LF is one by itself. A break ends a line
    // instead of separating two, so "a\nb\n" has two lines and not three, and a lone break gives
    // one empty line while empty text gives none.
    const std::vector<Case> Cases = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR", "a\rb", {"a", "b"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"empty lines kept", "\r\n\r\nx", {"", "", "x"}},
        {"empty text", "", {}},
        {"only a break", "\r\n", {""}},
        {"no final break", "last", {"last"}},
        {"NUL is ordinary text", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TStringList L;
        L.SetText(C.Text);
        EXPECT_EQ(Items(L), C.Expected);
        // GetText puts CR LF after each line, the final one included, so "last" comes back as
        // "last\r\n". The joined text therefore need not equal the input, but splitting it again
        // gives the same lines.
        std::string Joined;
        for (const auto& S : C.Expected)
            Joined += S + "\r\n";
        EXPECT_EQ(L.GetText(), Joined);
        // And back again.
        TStringList Again;
        Again.SetText(L.GetText());
        EXPECT_EQ(Items(Again), C.Expected);
    }
}

TEST(StringListTest, CommaTextQuotesWhatNeedsIt) {
    struct Case {
        const char* Name;
        Lines List;
        std::string Text;
    };
    // Quotes go around an item that holds a blank, a control character, a comma or a quote, and
    // inner quotes are doubled. A lone empty item is quoted too, since bare it would look like the
    // empty list. Among other items the commas already mark its place.
    const std::vector<Case> Cases = {
        {"plain", {"a", "b", "c"}, "a,b,c"},
        {"space", {"a b", "c"}, "\"a b\",c"},
        {"comma", {"a,b"}, "\"a,b\""},
        {"quote", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {"control character", {"a\tb"}, "\"a\tb\""},
        {"single empty", {""}, "\"\""},
        {"empty among others", {"a", "", "b"}, "a,,b"},
        {"empty list", {}, ""},
        {"high characters need no quotes", {"caf\xe9"}, "caf\xe9"},
        {"apostrophe", {"it's"}, "it's"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TStringList L;
        Fill(L, C.List);
        EXPECT_EQ(L.GetCommaText(), C.Text);
        TStringList Back;
        Back.SetCommaText(C.Text);
        // A lone empty string reads back as one empty string; an empty text as nothing.
        EXPECT_EQ(Items(Back), C.List);
    }
}

TEST(StringListTest, CommaTextReadingRules) {
    struct Case {
        const char* Name;
        std::string Text;
        Lines Expected;
    };
    // Blanks separate items, but those next to a comma are absorbed by it, so "a ,  b" gives two
    // items with nothing empty between them. A comma calls for one more item, so "a,b," ends with
    // an empty string. An unclosed quote runs to the end of the text, and doubled quotes inside it
    // still become one.
    const std::vector<Case> Cases = {
        {"spaces separate too", "a b,c", {"a", "b", "c"}},
        {"blanks around items are dropped", "  a ,  b  ", {"a", "b"}},
        {"quoted keeps spaces", "\"a b\" , c", {"a b", "c"}},
        {"doubled quote", "\"x\"\"y\"", {"x\"y"}},
        {"trailing comma adds an empty string", "a,b,", {"a", "b", ""}},
        {"leading comma", ",a", {"", "a"}},
        {"two commas", "a,,b", {"a", "", "b"}},
        {"text after closing quote starts a new item", "\"a\"b", {"a", "b"}},
        {"unclosed quote keeps the rest", "x,\"abc", {"x", "abc"}},
        {"unclosed quote with doubled quotes", "\"a\"\"b", {"a\"b"}},
        {"only blanks", "   ", {}},
        {"empty quoted", "\"\",a", {"", "a"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TStringList L;
        L.SetCommaText(C.Text);
        EXPECT_EQ(Items(L), C.Expected);
    }
}

TEST(StringListTest, DelimitedTextWithOwnDelimiterAndQuote) {
    TStringList L;
    L.SetDelimiter(';');
    L.SetQuoteChar('\'');
    Fill(L, {"a,b", "it's", "x y", "z"});
    // What needs quoting follows the settings. The comma in "a,b" is now plain text, the
    // apostrophe in "it's" is the quote character and is doubled, and a space still calls for
    // quotes.
    EXPECT_EQ(L.GetDelimitedText(), "a,b;'it''s';'x y';z");
    TStringList Back;
    Back.SetDelimiter(';');
    Back.SetQuoteChar('\'');
    Back.SetDelimitedText(L.GetDelimitedText());
    EXPECT_EQ(Items(Back), Items(L));
    // CommaText ignores the own settings and leaves them as they were.
    EXPECT_EQ(L.GetCommaText(), "\"a,b\",it's,\"x y\",z");
    EXPECT_EQ(L.GetDelimiter(), ';');
    EXPECT_EQ(L.GetQuoteChar(), '\'');
    // Strict: only the delimiter separates.
    TStringList S;
    S.SetDelimiter('|');
    S.SetStrictDelimiter(true);
    S.SetDelimitedText(" a b | c|");
    EXPECT_EQ(Items(S), (Lines{" a b ", " c", ""}));
    // With strict delimiters a space no longer calls for quotes when writing either, so the text
    // comes back exactly as it was set.
    EXPECT_EQ(S.GetDelimitedText(), " a b | c|");
}

TEST(StringListTest, NamesAndValues) {
    TStringList L;
    // The first separator divides name from value, so Caption keeps the second "=" in its value. A
    // line without a separator has no name, and IndexOfName does not find it by its text.
    Fill(L, {"Width=100", "Caption=Hello = World", "NoValue", "Empty="});
    EXPECT_EQ(L.GetName(0), "Width");
    EXPECT_EQ(L.GetNames(1), "Caption");
    EXPECT_EQ(L.GetName(2), "");
    EXPECT_EQ(L.GetValue("width"), "100"); // names compare without case
    EXPECT_EQ(L.GetValue("Caption"), "Hello = World");
    EXPECT_EQ(L.GetValue("Missing"), "");
    // GetValue gives an empty string both for a missing name and for a name with an empty value.
    // IndexOfName is the way to tell them apart.
    EXPECT_EQ(L.GetValue("Empty"), "");
    EXPECT_EQ(L.GetValueFromIndex(1), "Hello = World");
    EXPECT_EQ(L.GetValueFromIndex(2), "");
    EXPECT_EQ(L.IndexOfName("CAPTION"), 1);
    EXPECT_EQ(L.IndexOfName("NoValue"), -1);

    L.SetValue("Width", "200");
    EXPECT_EQ(L.Get(0), "Width=200");
    // A name that is not there yet is appended, here as the fifth line at index 4.
    L.SetValue("Height", "50");
    EXPECT_EQ(L.Get(4), "Height=50");
    L.SetValue("Caption", ""); // an empty value deletes the line
    EXPECT_EQ(L.IndexOfName("Caption"), -1);
    L.SetValue("Nothing", ""); // nothing to delete
    // Four lines at first, five with Height, and four again once Caption is gone.
    EXPECT_EQ(L.GetCount(), 4);
    L.SetValueFromIndex(0, "300");
    EXPECT_EQ(L.Get(0), "Width=300");
    // A negative index appends a new line with an empty name, which leaves just the separator and
    // the value.
    L.SetValueFromIndex(-1, "v");
    EXPECT_EQ(L.Get(L.GetCount() - 1), "=v");

    L.SetNameValueSeparator(':');
    L.Add("Key:Val");
    EXPECT_EQ(L.GetValue("key"), "Val");
}

TEST(StringListTest, ChangeEventsPerChangeAndOnceAroundAnUpdate) {
    TChangeCounter Counter;
    TStringList L;
    L.SetOnChange(TNotifyEvent(&Counter, &TChangeCounter::Change));
    L.SetOnChanging(TNotifyEvent(&Counter, &TChangeCounter::Changing));
    struct Step {
        const char* Name;
        std::function<void()> Fn;
        int Changes;
    };
    // The steps run in order on one list, each starting from what the last one left. After
    // "delete" one item remains, so "move" adds a second before it moves anything. "move" and
    // "sort" expect 2 because that Add raises an event of its own, while the operation itself
    // raises one.
    const std::vector<Step> Steps = {
        {"add", [&] { L.Add("b"); }, 1},
        {"insert", [&] { L.Insert(0, "a"); }, 1},
        {"put", [&] { L.Put(0, "A"); }, 1},
        {"put object", [&] { L.PutObject(0, &Counter); }, 1},
        {"exchange", [&] { L.Exchange(0, 1); }, 1},
        {"delete", [&] { L.Delete(0); }, 1},
        {"move",
         [&] {
             L.Add("c");
             L.Move(0, 1);
         },
         2},
        {"text", [&] { L.SetText("x\ny\nz"); }, 1},
        {"comma text", [&] { L.SetCommaText("p,q"); }, 1},
        {"sort",
         [&] {
             L.Add("a");
             L.Sort();
         },
         2},
        {"clear", [&] { L.Clear(); }, 1},
        {"clear of an empty list", [&] { L.Clear(); }, 0},
        {"bracketed",
         [&] {
             // Only the outermost pair raises events, so three Adds and a nested pair count as one
             // change, and the inner EndUpdate stays silent.
             L.BeginUpdate();
             L.Add("1");
             L.BeginUpdate();
             L.Add("2");
             L.EndUpdate();
             L.Add("3");
             L.EndUpdate();
         },
         1},
        {"assign",
         [&] {
             // Other has no handlers, so filling it adds nothing to the count and only Assign is
             // measured.
             TStringList Other;
             Fill(Other, {"k", "l", "m"});
             L.Assign(&Other);
         },
         1},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Name);
        Counter.Changes = Counter.Changings = 0;
        S.Fn();
        EXPECT_EQ(Counter.Changes, S.Changes);
        // Changing and Change come in pairs, so both counters must match the same expected number.
        EXPECT_EQ(Counter.Changings, S.Changes);
    }
    EXPECT_EQ(Items(L), (Lines{"k", "l", "m"}));
    EXPECT_EQ(L.GetUpdateCount(), 0);
}

TEST(StringListTest, UpdateStateOnlyAtTheOuterBracket) {
    TPlainStrings P;
    P.BeginUpdate();
    P.BeginUpdate();
    EXPECT_EQ(P.UpdateStates, 1);
    P.EndUpdate();
    EXPECT_EQ(P.UpdateStates, 1);
    P.EndUpdate();
    EXPECT_EQ(P.UpdateStates, 11);
    P.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(P.GetUpdateCount(), 0);
    // Shows that the extra EndUpdate left the count at 0. Had it gone to -1, this call would bring
    // it only to 0 and not to 1, the value of an open bracket.
    P.BeginUpdate();
    EXPECT_EQ(P.UpdateStates, 12);
    P.EndUpdate();
}

TEST(StringListTest, BaseProtocolOperations) {
    TPlainStrings P;
    Fill(P, {"one", "two", "three"});
    // TPlainStrings has no Put, Move or Exchange of its own, so the base has to build them from
    // the few methods it does define.
    P.Put(1, "TWO");
    EXPECT_EQ(Items(P), (Lines{"one", "TWO", "three"}));
    // The target is the index after removal: taking out "one" leaves two items, and it goes back
    // in at 2 as the last.
    P.Move(0, 2);
    EXPECT_EQ(Items(P), (Lines{"TWO", "three", "one"}));
    P.Exchange(0, 2);
    EXPECT_EQ(Items(P), (Lines{"one", "three", "TWO"}));
    EXPECT_EQ(P.IndexOf("two"), 2);
    EXPECT_EQ(P.AddObject("four", nullptr), 3);
    EXPECT_EQ(P.GetObject(3), nullptr); // the base keeps no objects
    P.SetValue("k", "v");
    EXPECT_EQ(P.GetValue("K"), "v");
    TStringList L;
    L.Assign(&P);
    EXPECT_TRUE(L.Equals(&P));
    L.Put(0, "ONE");
    EXPECT_FALSE(L.Equals(&P)); // exact comparison
    // From here the lengths differ as well, 4 lines against the 5 in P.
    L.Delete(0);
    EXPECT_FALSE(L.Equals(&P));
}

TEST(StringListTest, ObjectsTravelWithTheirStrings) {
    // Objects on the stack are possible because a list created without the ownership argument does
    // not free what is attached to it.
    TObject A, B, C;
    TStringList L;
    L.AddObject("b", &B);
    L.AddObject("c", &C);
    L.AddObject("a", &A);
    L.Sort();
    EXPECT_EQ(Items(L), (Lines{"a", "b", "c"}));
    EXPECT_EQ(L.GetObject(0), &A);
    EXPECT_EQ(L.GetObjects(2), &C);
    // The order a, b, c becomes b, c, a. The objects have to move along, so A is now at 2 and B at
    // 0.
    L.Move(0, 2);
    EXPECT_EQ(L.GetObject(2), &A);
    EXPECT_EQ(L.IndexOfObject(&B), 0);
    TStringList Copy;
    Copy.AddStrings(&L);
    EXPECT_EQ(Copy.GetObject(2), &A);
    // The count has to be fixed before the first line is added, or the loop would chase its own
    // growing end. The result is 3 + 3 = 6.
    Copy.AddStrings(&Copy); // doubles itself once
    EXPECT_EQ(Copy.GetCount(), 6);
}

TEST(StringListTest, OwnedObjectsAreFreed) {
    Freed = 0;
    {
        TStringList L(true);
        L.AddObject("a", new TTracked);
        L.AddObject("b", new TTracked);
        L.AddObject("c", new TTracked);
        // Each way of losing an item frees its object once: Delete brings the count to 1, Clear
        // takes the other two to 3, and the list's destructor frees the last one for 4.
        L.Delete(0);
        EXPECT_EQ(Freed, 1);
        L.Clear();
        EXPECT_EQ(Freed, 3);
        L.AddObject("d", new TTracked);
    }
    EXPECT_EQ(Freed, 4);
    Freed = 0;
    // Kept lives on the stack, so a list without ownership must not free it, neither on Delete nor
    // when the list itself ends. Its own destructor runs after the final check and does not
    // disturb the count.
    TTracked Kept;
    {
        TStringList L;
        L.AddObject("x", &Kept);
        L.Delete(0);
        L.AddObject("x", &Kept);
    }
    EXPECT_EQ(Freed, 0);
}

TEST(StringListTest, MoveKeepsOwnedObjectsAndRefusesOnSortedLists) {
    Freed = 0;
    TStringList L(true);
    auto* A = new TTracked;
    L.AddObject("a", A);
    L.AddObject("b", new TTracked);
    L.AddObject("c", new TTracked);
    // In an owning list Delete frees the object, so Move cannot simply delete and insert again:
    // the object has to be carried across untouched.
    L.Move(0, 2);
    EXPECT_EQ(Freed, 0);
    EXPECT_EQ(Items(L), (Lines{"b", "c", "a"}));
    EXPECT_EQ(L.GetObject(2), A);
    // The target index has to be checked before the item is taken out, or a refused Move would
    // lose it.
    ExpectError([&] { L.Move(0, 3); }, "List index out of bounds (3)");
    ExpectError([&] { L.Move(-1, 0); }, "List index out of bounds (-1)");
    L.SetSorted(true);
    ExpectError([&] { L.Move(0, 2); }, "Operation not allowed on sorted list");
    EXPECT_EQ(Items(L), (Lines{"a", "b", "c"})); // nothing lost
    EXPECT_EQ(Freed, 0);
}

TEST(StringListTest, CustomSortSeesTheListByIndex) {
    TStringList L;
    Fill(L, {"ccc", "a", "bb", "dddd", "e"});
    // The callback gets two indexes and looks the items up through the list. Lengths are turned
    // into int before subtracting, because the unsigned difference of a shorter and a longer
    // string would wrap instead of going negative. "a" against "ccc" gives 1 - 3 = -2, so "a" goes
    // first.
    L.CustomSort([](TStringList* List, Integer I1, Integer I2) {
        return static_cast<int>(List->Get(I1).size()) - static_cast<int>(List->Get(I2).size());
    });
    EXPECT_EQ(Items(L), (Lines{"a", "e", "bb", "ccc", "dddd"})); // stable for equal lengths
    L.SetSorted(true);
    EXPECT_EQ(Items(L), (Lines{"a", "bb", "ccc", "dddd", "e"}));
    // A sorted list is not re-sorted by CustomSort.
    L.CustomSort([](TStringList*, Integer, Integer) { return -1; });
    // The unchanged order shows that the callback's constant -1 had no effect.
    EXPECT_EQ(Items(L), (Lines{"a", "bb", "ccc", "dddd", "e"}));
}

TEST(StringListTest, StreamsAndFiles) {
    TStringList L;
    Fill(L, {"first", "", "third line"});
    TMemoryStream M;
    L.SaveToStream(&M);
    // Each line takes its length plus 2 for CR LF: 7 + 2 + 12 = 21.
    EXPECT_EQ(M.GetSize(), 21);
    // Saving leaves the position at the end and loading starts at the position, so without this
    // step nothing would be read.
    M.SetPosition(0);
    TStringList Back;
    Back.LoadFromStream(&M);
    EXPECT_EQ(Items(Back), Items(L));

    // Reading starts at the position and keeps only what could be read.
    TShortStream S("skip\nkeep\r\nthis");
    // Position 5 is just past "skip\n". The stream claims 1015 bytes, so 1010 seem to be left
    // where only 10 can be delivered, and the difference must not end up in the last line.
    S.SetPosition(5);
    Back.LoadFromStream(&S);
    EXPECT_EQ(Items(Back), (Lines{"keep", "this"}));

    std::string Path = ::testing::TempDir() + "/h2_stringlist_test.txt";
    L.SaveToFile(Path);
    TStringList FromFile;
    FromFile.LoadFromFile(Path);
    EXPECT_EQ(Items(FromFile), Items(L));
    std::remove(Path.c_str());
    EXPECT_THROW(FromFile.LoadFromFile(Path), EFOpenError);
}

namespace {
// Captures what a persistent defines.
class TCapturingFiler : public TFiler {
public:
    // The base gets a null stream, which is enough here because the filer only records what it is
    // given.
    TCapturingFiler() : TFiler(nullptr) {}
    void DefineProperty(const AnsiString& Name, TReaderProc ReadData, TWriterProc WriteData,
                        bool HasData) override {
        // The callbacks are kept and run later with a separate writer or reader. They work on the
        // list that defined them, so that list must still exist at that time.
        FName = Name;
        FRead = ReadData;
        FWrite = WriteData;
        FHasData = HasData;
    }
    void DefineBinaryProperty(const AnsiString&, TStreamProc, TStreamProc, bool) override {}
    AnsiString FName;
    TReaderProc FRead;
    TWriterProc FWrite;
    bool FHasData = false;
};
} // namespace

TEST(StringListTest, StreamedAsTheDefinedPropertyStrings) {
    TStringList Empty;
    TCapturingFiler F;
    Empty.DefineProperties(&F);
    EXPECT_EQ(F.FName, "Strings");
    EXPECT_FALSE(F.FHasData); // nothing to write

    TStringList L;
    // The lines cover awkward content: an empty string, a byte above 127, and 300 characters, more
    // than a one-byte length can express.
    Fill(L, {"alpha", "", "caf\xe9 au lait", std::string(300, 'x')});
    // Reusing F replaces the callbacks of the empty list with those of L, so FWrite below writes
    // L.
    L.DefineProperties(&F);
    EXPECT_TRUE(F.FHasData);
    TMemoryStream M;
    {
        // The writer is destroyed before the stream is rewound, so whatever it still holds back
        // has reached the stream by the time reading starts.
        TWriter W(&M);
        F.FWrite(&W);
    }
    M.SetPosition(0);
    TStringList Back;
    // This line has to disappear, which shows that reading replaces the content instead of adding
    // to it.
    Back.Add("stale");
    TCapturingFiler G;
    Back.DefineProperties(&G);
    {
        TReader R(&M);
        G.FRead(&R);
    }
    EXPECT_EQ(Items(Back), Items(L));
}
