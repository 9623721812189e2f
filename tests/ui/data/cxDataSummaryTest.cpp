/*
 * Checks how a data controller totals its records for footers and group rows, and how it turns
 * those totals into text. A test fills a small controller with known values, adds summary items
 * linked to a column and given a kind, then compares the resulting text or value with a
 * hand-computed one. Grouping, selection, options, formats and event handlers are varied around
 * that path to show which changes alter the numbers and which alter only the text. The later tests
 * cover property storage, loading, copying onto another controller and recalculation from inside
 * an event.
 */
#include "ui/data/cxDataSummary.h"

#include "DataTestSupport.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TypInfo.h"
#include "ui/data/cxDataControllerGroups.h"
#include "ui/data/cxDataRelations.h"
#include "ui/data/cxDataUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

TcxValueTypeClass FloatType() {
    return cxValueTypeClass<TcxFloatValueType>();
}

// Column 0: group text; column 1: float values (nullopt for Null).
struct TSummaryFixture {
    // The columns come first, then the record count, then the values, since a value is addressed
    // by record and column. A nullopt is written as an explicit Null, so it remains a record that
    // the kinds must deal with.
    explicit TSummaryFixture(const std::vector<std::pair<const char*, std::optional<double>>>& Rows) {
        C.AddColumn(StringType());
        C.AddColumn(FloatType());
        C.SetRecordCount(static_cast<Integer>(Rows.size()));
        for (std::size_t I = 0; I < Rows.size(); ++I) {
            C.SetValue(static_cast<Integer>(I), 0, Variant(Rows[I].first));
            C.SetValue(static_cast<Integer>(I), 1, Rows[I].second ? Variant(*Rows[I].second) : Null());
        }
    }
    // Item defaults to 1, the float column. The new item is returned so that a test can go on to
    // change its format, kind or events.
    TcxDataSummaryItem* AddFooter(TcxSummaryKind Kind, Integer Item = 1) {
        TcxDataSummaryItem* S = C.GetSummary()->GetFooterSummaryItems()->Add();
        S->SetItemLink(C.GetItem(Item));
        S->SetKind(Kind);
        return S;
    }
    TTestDataController C;
};

} // namespace

TEST(DataSummaryTest, FooterKindsOverNulls) {
    struct Case {
        TcxSummaryKind Kind;
        bool NullIgnore;
        std::vector<std::optional<double>> Values;
        const char* Text;
    };
    // Sum and count print a bare number in a footer, while average, min and max carry their name.
    // With Nulls kept, 1, Null, 2, 3 averages to 6 / 4 = 1.50; with soNullIgnore it is 6 / 3 =
    // 2.00. Min and max pass over Nulls even without that option, and give an empty text when no
    // value is left.
    const Case Cases[] = {
        {skSum, false, {std::nullopt, 2, 3}, "5.00"},            // starts at 0
        {skAverage, false, {1, std::nullopt, 2, 3}, "AVG=1.50"}, // divided by 4
        {skAverage, true, {1, std::nullopt, 2, 3}, "AVG=2.00"},  // divided by 3
        {skAverage, false, {std::nullopt, 2, 4, 6}, "AVG=3.00"}, // a Null first becomes 0
        {skCount, false, {1, std::nullopt, 2}, "3"},
        {skCount, true, {1, std::nullopt, 2}, "2"},
        {skMin, false, {std::nullopt, 4, 2, std::nullopt, 3}, "MIN=2.00"},
        {skMax, false, {std::nullopt, 4, 2, std::nullopt, 3}, "MAX=4.00"},
        {skMin, false, {std::nullopt, std::nullopt}, ""},
        {skMax, false, {}, ""},
        {skSum, false, {-2.5}, "-2.50"},
        {skNone, false, {1, 2}, ""},
    };
    for (const Case& K : Cases) {
        std::vector<std::pair<const char*, std::optional<double>>> Rows;
        for (auto V : K.Values)
            Rows.push_back({"x", V});
        // Each case gets its own controller, so neither options nor items carry over to the next
        // one.
        TSummaryFixture F(Rows);
        if (K.NullIgnore) F.C.GetSummary()->SetOptions(TcxSummaryOptions{soNullIgnore});
        F.AddFooter(K.Kind);
        EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), K.Text) << "kind " << K.Kind;
    }
}

TEST(DataSummaryTest, FooterAndGroupTextsWithPointSeparator) {
    const char Saved = DecimalSeparator;
    // The expected texts spell a decimal point, so the global separator is set before anything is
    // formatted.
    DecimalSeparator = '.';
    TSummaryFixture F({{"a", 1000.0}, {"a", 234.5}});
    F.AddFooter(skSum);
    TcxDataSummaryItem* G = F.C.GetSummary()->GetDefaultGroupSummaryItems()->Add();
    G->SetItemLink(F.C.GetItem(1));
    G->SetKind(skSum);
    // Column 0 becomes grouping level 0. Both records hold "a", so after expanding, row 0 is the
    // group and rows 1 and 2 are its records.
    F.C.ChangeGroupIndex(0, 0);
    F.C.FullExpand();
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "1234.50");
    ASSERT_EQ(F.C.GetRowInfo(0).GroupIndex, 0);
    // The same total reads differently by place: the group row adds the kind's name and the
    // brackets, the footer shows the number alone.
    EXPECT_EQ(F.C.GetSummary()->GetGroupSummaryText(0), "(SUM=1234.50)");
    EXPECT_EQ(F.C.GetSummary()->GetGroupSummaryText(1), "") << "a data row";
    DecimalSeparator = Saved;
}

TEST(DataSummaryTest, TwoLevelGroupSummaries) {
    TSummaryFixture F({{"a", 1}, {"b", 2}, {"a", 3}, {"b", 4}, {"a", 5}});
    F.C.AddColumn(StringType());
    // Second-level keys by record. Group a holds 1 and 5 under x and 3 under y; group b holds 2
    // and 4, both under y.
    const char* Sub[] = {"x", "y", "y", "y", "x"};
    for (Integer R = 0; R < 5; ++R)
        F.C.SetValue(R, 2, Variant(Sub[R]));
    TcxDataGroupSummaryItems* D = F.C.GetSummary()->GetDefaultGroupSummaryItems();
    TcxDataSummaryItem* Sum = D->Add();
    Sum->SetItemLink(F.C.GetItem(1));
    Sum->SetKind(skSum);
    TcxDataSummaryItem* Count = D->Add();
    Count->SetItemLink(F.C.GetItem(1));
    Count->SetKind(skCount);
    // A footer position keeps the count out of the group row texts, which is why the texts
    // expected below show only SUM.
    Count->SetPosition(spFooter);
    F.C.ChangeGroupIndex(0, 0);
    F.C.ChangeGroupIndex(2, 1);
    F.C.FullExpand();
    // a(x: 0,4; y: 2), b(y: 1,3)
    std::vector<std::string> Texts;
    for (Integer R = 0; R < F.C.GetRowCount(); ++R)
        Texts.push_back(F.C.GetSummary()->GetGroupSummaryText(R));
    // Ten rows: a = 1 + 3 + 5 = 9, a.x = 1 + 5 = 6, two records, a.y = 3, one record, b = 2 + 4 =
    // 6, b.y = 6, two records. Data rows give an empty text but still take an index.
    EXPECT_EQ(Texts, (std::vector<std::string>{"(SUM=9.00)", "(SUM=6.00)", "", "", "(SUM=3.00)", "",
                                               "(SUM=6.00)", "(SUM=6.00)", "", ""}));
    // The arguments are a row, a grouping level and an item index. Row 2 is a data row inside a.x,
    // so level 1 answers for a.x and level 0 for the enclosing a. Index 1 is the count; index 5 is
    // past the two items and gives an empty text.
    EXPECT_EQ(F.C.GetSummary()->GetGroupFooterSummaryText(2, 1, 1), "2") << "count of a.x";
    EXPECT_EQ(F.C.GetSummary()->GetGroupFooterSummaryText(2, 0, 1), "3") << "count of a";
    EXPECT_EQ(F.C.GetSummary()->GetGroupFooterSummaryText(2, 0, 5), "") << "no such value";
    // Both items link to column 1, yet the answer is 1 and not 0, because the sum at index 0 is
    // not placed in the footer. Column 0 has no footer item, and level 2 lies beyond the two
    // grouped levels 0 and 1.
    EXPECT_EQ(F.C.GetSummary()->IndexOfGroupFooterItem(0, F.C.GetItem(1)), 1);
    EXPECT_EQ(F.C.GetSummary()->IndexOfGroupFooterItem(0, F.C.GetItem(0)), -1);
    EXPECT_EQ(F.C.GetSummary()->IndexOfGroupFooterItem(2, F.C.GetItem(1)), -1) << "outside the grouping";
}

TEST(DataSummaryTest, SelectedRecordsOnly) {
    TSummaryFixture F({{"a", 1}, {"a", 2}, {"a", 4}, {"a", 8}});
    // Two rows have to be selected at the same time further down.
    F.C.SetMultiSelect(true);
    F.AddFooter(skSum);
    F.C.GetSummary()->SetOptions(TcxSummaryOptions{soSelectedRecords});
    // An empty selection yields an empty text rather than "0.00".
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "") << "nothing selected";
    F.C.ChangeRowSelection(1, true);
    F.C.ChangeRowSelection(3, true);
    // Without grouping the rows stand in record order, so rows 1 and 3 contribute 2 + 8 = 10.
    // Selecting all gives 1 + 2 + 4 + 8 = 15, and the footer follows each change without an
    // explicit recalculation.
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "10.00");
    F.C.SelectAll();
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "15.00");
    F.C.ClearSelection();
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "");
}

TEST(DataSummaryTest, AverageOfDateTimesIsADateTime) {
    TTestDataController C;
    C.AddColumn(cxValueTypeClass<TcxDateTimeValueType>());
    C.SetRecordCount(2);
    C.SetValue(0, 0, VarFromDateTime(EncodeDate(2020, 1, 1)));
    C.SetValue(1, 0, VarFromDateTime(EncodeDate(2020, 1, 3)));
    TcxDataSummaryItem* S = C.GetSummary()->GetFooterSummaryItems()->Add();
    S->SetItemLink(C.GetItem(0));
    S->SetKind(skAverage);
    const Variant V = C.GetSummary()->GetFooterSummaryValue(0);
    // The average has to keep the date type, because a plain double would be formatted as a number
    // instead of a date.
    EXPECT_EQ(VarType(V), varDate);
    // Dates count in whole days, so the midpoint of January 1 and January 3 is exactly January 2
    // and an exact comparison of doubles holds.
    EXPECT_EQ(static_cast<double>(V), static_cast<double>(EncodeDate(2020, 1, 2)));
    EXPECT_EQ(C.GetSummary()->GetFooterSummaryText(0), "AVG=" + DateToStr(EncodeDate(2020, 1, 2)));
}

TEST(DataSummaryTest, FormatRedrawsKindRecalculates) {
    TSummaryFixture F({{"a", 1}, {"a", 2}});
    int Calculations = 0;
    // The event fires after a calculation, so its count tells a recalculation apart from a mere
    // redraw.
    F.C.GetSummary()->OnAfterSummary = [&](TcxDataSummary*) { ++Calculations; };
    TcxDataSummaryItem* S = F.AddFooter(skSum);
    // Adding, linking and setting the kind may already have calculated and logged something. Both
    // records are cleared so that what follows belongs to SetFormat alone.
    Calculations = 0;
    F.C.TakeLog();
    S->SetFormat("0.0");
    EXPECT_EQ(Calculations, 0);
    EXPECT_EQ(F.C.TakeLog(), "layout");
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "3.0");
    // A new kind needs new numbers, hence one calculation. The item's own format "0.0" stays in
    // force, so the maximum reads "2.0" without the default MAX= prefix.
    S->SetKind(skMax);
    EXPECT_EQ(Calculations, 1);
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "2.0");
}

TEST(DataSummaryTest, OnSummaryTakesOverARecord) {
    TSummaryFixture F({{"a", 1}, {"a", 2}, {"a", 4}});
    TcxDataSummaryItem* S = F.AddFooter(skSum);
    // The handler sees a record before it is added to the total. Setting Done leaves out record 1
    // with its 2, and record 2 counts as 10 instead of 4, so the sum is 1 + 10 = 11.
    F.C.GetSummary()->GetFooterSummaryItems()->OnSummary =
        [](TcxDataSummaryItems*, const TcxSummaryEventArguments& A, TcxSummaryEventOutArguments& Out) {
            if (A.RecordIndex == 1) Out.Done = true;         // skipped
            if (A.RecordIndex == 2) Out.Value = Variant(10); // replaced
        };
    // The handler takes effect only while totals are computed, so they are computed again now that
    // it is assigned.
    F.C.GetSummary()->Recalculate(false);
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "11.00");
    // This event edits the finished text and leaves the value alone, so the next text shows the
    // change with no recalculation in between.
    S->OnGetText = [](TcxDataSummaryItem*, const Variant&, bool IsFooter, AnsiString& Text) {
        Text = (IsFooter ? "F:" : "G:") + Text;
    };
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "F:11.00");
}

TEST(DataSummaryTest, ItemLinkedByOneSummaryGroupOnly) {
    TSummaryFixture F({{"a", 1}});
    TcxDataSummaryGroups* Groups = F.C.GetSummary()->GetSummaryGroups();
    TcxDataSummaryGroup* G1 = Groups->Add();
    TcxDataSummaryGroup* G2 = Groups->Add();
    // The link names the column to group by, not the column to summarize; the group's summary
    // items name the latter. FindByField goes from a grouping field to the group that claims it.
    G1->GetLinks()->Add()->SetItemLink(F.C.GetItem(0));
    EXPECT_EQ(Groups->FindByField(F.C.GetItemField(0)), G1);
    // Linking the same column in a second group takes it away from the first, so a field leads to
    // one group at most.
    G2->GetLinks()->Add()->SetItemLink(F.C.GetItem(0));
    EXPECT_EQ(G1->GetLinks()->IndexOfItemLink(F.C.GetItem(0)), -1);
    EXPECT_EQ(G2->GetLinks()->IndexOfItemLink(F.C.GetItem(0)), 0);
    EXPECT_EQ(Groups->FindByField(F.C.GetItemField(0)), G2);
    // The grouping level now takes its items from the second group.
    TcxDataSummaryItem* S = G2->GetSummaryItems()->Add();
    S->SetItemLink(F.C.GetItem(1));
    S->SetKind(skCount);
    F.C.ChangeGroupIndex(0, 0);
    // Level 0 is grouped by column 0, which G2 now claims, so its items are used in place of the
    // default ones.
    EXPECT_EQ(F.C.GetSummary()->GetGroupSummaryItems(0), G2->GetSummaryItems());
    EXPECT_EQ(F.C.GetSummary()->GetGroupSummaryText(0), "(COUNT=1)");
}

TEST(DataSummaryTest, RemovingAnItemUnbindsItsSummaries) {
    TSummaryFixture F({{"a", 1}, {"a", 2}});
    TcxDataSummaryItem* S = F.AddFooter(skSum);
    // The summary item outlives the column it was linked to. Its link is reset to null, and an
    // unlinked item gives an empty text.
    F.C.RemoveItem(F.C.GetItem(1));
    EXPECT_EQ(S->GetItemLink(), nullptr);
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "");
}

TEST(DataSummaryTest, DefaultFormats) {
    TTestDataController C;
    TcxDataSummaryItems* D = C.GetSummary()->GetDefaultGroupSummaryItems();
    // A format has a positive and a negative section, and the kind's name is repeated in both.
    // Footers drop the name for sum and count but keep it for average. A count uses the pattern 0
    // whatever the column type, and a date gets no numeric pattern, since its text is appended
    // after the format.
    struct Case {
        TVarType Type;
        TcxSummaryKind Kind;
        bool Footer;
        const char* Format;
    } Cases[] = {
        {varDouble, skSum, false, "SUM=0.00;SUM=-0.00"},
        {varDouble, skSum, true, "0.00;-0.00"},
        {varDate, skSum, true, ""},
        {varDate, skMin, false, "MIN="},
        {varInteger, skCount, false, "COUNT=0"},
        {varDate, skCount, true, "0"},
        {varDouble, skNone, true, ""},
        {varDouble, skAverage, true, "AVG=0.00;AVG=-0.00"},
    };
    for (const Case& K : Cases) {
        // Declared inside the loop, so a text left by the previous case cannot satisfy the next
        // one.
        AnsiString Format;
        D->GetDefaultFormat(K.Type, K.Kind, K.Footer, Format);
        EXPECT_EQ(Format, K.Format);
    }
    AnsiString Currency, Format;
    // The currency pattern is fetched rather than spelled out, so the expectation follows whatever
    // the function supplies.
    GetCurrencySummaryFormat(Currency);
    D->GetDefaultFormat(varCurrency, skMax, true, Format);
    EXPECT_EQ(Format, "MAX=" + Currency + ";MAX=-" + Currency);
}

TEST(DataSummaryTest, PublishedPropertiesAndTheirStoredRules) {
    TSummaryFixture F({{"a", 1}});
    TcxDataSummary* S = F.C.GetSummary();
    // Properties are reached by name through the run-time type information, and must lead to the
    // same objects as the getters.
    EXPECT_EQ(GetObjectProp(S, "FooterSummaryItems"), S->GetFooterSummaryItems());
    EXPECT_EQ(GetObjectProp(S, "SummaryGroups"), S->GetSummaryGroups());
    SetSetProp(S, "Options", "soNullIgnore");
    EXPECT_TRUE(S->GetOptions().Contains(soNullIgnore));
    TcxDataGroupSummaryItems* D = S->GetDefaultGroupSummaryItems();
    EXPECT_FALSE(IsStoredProp(D, "Separator")) << "the default is not stored";
    // A separator is stored once it differs from its default.
    SetStrProp(D, "Separator", ";");
    EXPECT_TRUE(IsStoredProp(D, "Separator"));
    EXPECT_EQ(D->GetSeparator(), ";");
    TcxDataSummaryItem* Footer = F.AddFooter(skSum);
    TcxDataSummaryItem* Group = D->Add();
    EXPECT_FALSE(IsStoredProp(Footer, "Position")) << "footer items are always in the footer";
    EXPECT_EQ(Footer->GetPosition(), spFooter);
    // A group item starts outside the footer, and its position is stored only after it is moved
    // there.
    EXPECT_FALSE(IsStoredProp(Group, "Position"));
    Group->SetPosition(spFooter);
    EXPECT_TRUE(IsStoredProp(Group, "Position"));
}

TEST(DataSummaryTest, GroupTextJoinsTheGroupItemsBetweenItsTexts) {
    TSummaryFixture F({{"a", 1}, {"a", 5}});
    TcxDataGroupSummaryItems* D = F.C.GetSummary()->GetDefaultGroupSummaryItems();
    const TcxSummaryKind Kinds[] = {skSum, skCount, skMax};
    for (TcxSummaryKind Kind : Kinds) {
        TcxDataSummaryItem* S = D->Add();
        S->SetItemLink(F.C.GetItem(1));
        S->SetKind(Kind);
    }
    D->Items(1)->SetPosition(spFooter); // not in the group row
    F.C.ChangeGroupIndex(0, 0);
    // The sum is 1 + 5 = 6 and the maximum 5. A space is added after the separator, so "," joins
    // as ", " and " |" as " | ". The begin and end texts are independent, and an empty one is
    // simply absent.
    struct Case {
        const char* Begin;
        const char* Separator;
        const char* End;
        const char* Text;
    } Cases[] = {
        {"(", ",", ")", "(SUM=6.00, MAX=5.00)"},
        {"", ";", "", "SUM=6.00; MAX=5.00"},
        {"[", " |", "", "[SUM=6.00 | MAX=5.00"},
    };
    for (const Case& K : Cases) {
        // The three texts are changed while the grouping stands, and the next text read already
        // uses them.
        D->SetBeginText(K.Begin);
        D->SetSeparator(K.Separator);
        D->SetEndText(K.End);
        EXPECT_EQ(F.C.GetSummary()->GetGroupSummaryText(0), K.Text);
    }
    // No item in the group row: no text at all, not even the brackets.
    D->SetBeginText("(");
    D->SetEndText(")");
    D->Items(0)->SetPosition(spFooter);
    D->Items(2)->SetPosition(spFooter);
    EXPECT_EQ(F.C.GetSummary()->GetGroupSummaryText(0), "");
}

TEST(DataSummaryTest, DateTimeTextsShowTheirPartsAfterTheFormat) {
    TTestDataController C;
    C.AddColumn(cxValueTypeClass<TcxDateTimeValueType>());
    TcxDataSummaryItem* S = C.GetSummary()->GetFooterSummaryItems()->Add();
    S->SetItemLink(C.GetItem(0));
    S->SetKind(skMax);
    // A date-time is a day number plus a fraction of a day. A whole number shows as a date, a
    // fraction without a day as a time, and a value with both parts as date and time.
    const TDateTime Day = EncodeDate(2021, 3, 4);
    const TDateTime Time = EncodeTime(13, 5, 0, 0);
    struct Case {
        TDateTime Value;
        AnsiString Text;
    } Cases[] = {
        {Day, "MAX=" + DateToStr(Day)},
        {Day + Time, "MAX=" + DateTimeToStr(Day + Time)},
        {Time, "MAX=" + TimeToStr(Time)},
    };
    for (const Case& K : Cases) {
        AnsiString Text;
        // The value is passed in directly, so the controller needs no records here.
        S->FormatValue(VarFromDateTime(K.Value), true, Text);
        EXPECT_EQ(Text, K.Text);
    }
    // An item's own format replaces the MAX= prefix, but the date is still written after it.
    S->SetFormat("Latest: ");
    AnsiString Text;
    S->FormatValue(VarFromDateTime(Day), false, Text);
    EXPECT_EQ(Text, "Latest: " + DateToStr(Day));
    // A count over a date column is a number and must not be shown as a date. Clearing the format
    // brings back the default one, which for a count in a footer is "0".
    S->SetKind(skCount);
    S->SetFormat("");
    S->FormatValue(Variant(2), true, Text);
    EXPECT_EQ(Text, "2");
}

TEST(DataSummaryTest, AfterSummaryWaitsForLoadingAndSkipsPatterns) {
    TComponent Owner;
    struct TOwned : TcxDataController {
        using TcxDataController::TcxDataController;
        TObject Item;
        // The controller has a single item, so the index does not matter.
        TObject* GetItem(Integer) override { return &Item; }
    } C(&Owner);
    C.AddItem(&C.Item);
    C.ChangeValueTypeClass(0, FloatType());
    int Calls = 0;
    Variant Seen;
    C.GetSummary()->OnAfterSummary = [&](TcxDataSummary* S) {
        ++Calls;
        Seen = S->GetFooterSummaryValue(0);
    };
    // The loading flag sits on the owner, not on the controller itself, and still holds back the
    // event.
    Owner.SetComponentStateFlag(csLoading, true);
    TcxDataSummaryItem* S = C.GetSummary()->GetFooterSummaryItems()->Add();
    S->SetItemLink(&C.Item);
    S->SetKind(skSum);
    C.SetRecordCount(2);
    C.SetValue(0, 0, Variant(1.5));
    C.SetValue(1, 0, Variant(2.0));
    C.GetSummary()->Recalculate(false);
    EXPECT_EQ(Calls, 0) << "not while loading";
    Owner.SetComponentStateFlag(csLoading, false);
    // Leaving the loading state announces the summary that was held back, with the values set
    // meanwhile: 1.5 + 2.0 = 3.5. A second Loaded finds nothing pending.
    C.Loaded();
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(static_cast<double>(Seen), 3.5);
    C.Loaded();
    EXPECT_EQ(Calls, 1) << "fired once";
    // A detail pattern shows no rows: its summary is not announced.
    TObject Level;
    TTestDataController Master;
    // Being attached to a master's relation with record index -1 turns the controller into a
    // pattern, which the next line confirms before the event is tested.
    C.SetMasterRelation(Master.GetRelations()->Add(&Level), -1);
    ASSERT_TRUE(C.IsPattern());
    Calls = 0;
    C.GetSummary()->Recalculate(false);
    EXPECT_EQ(Calls, 0);
    // Master is declared after C and so is destroyed first. C lets go of the relation while it
    // still exists.
    C.SetMasterRelation(nullptr, -1);
}

// A summary copied onto another controller's takes its three collections,
// options and events; each item keeps its format, kind, position and text
// event and links the item of its new controller that stands where the
// source's did, so the copy sums its own records.
TEST(DataSummaryTest, ACopiedSummaryTakesEverySettingOntoItsOwnControllersItems) {
    // Items known by an ID both controllers share, as a grid's columns are.
    std::map<const TObject*, Integer> Ids;
    struct TIdController : TTestDataController {
        std::map<const TObject*, Integer>* Ids = nullptr;
        // An item missing from the shared map gets -1, which matches none of the IDs handed out
        // below.
        Integer GetItemID(TObject* Item) override {
            auto It = Ids->find(Item);
            return It == Ids->end() ? -1 : It->second;
        }
    };
    struct TSide {
        TSide(std::map<const TObject*, Integer>& Ids, const std::vector<double>& Values) {
            C.Ids = &Ids;
            C.AddColumn(StringType());
            C.AddColumn(FloatType());
            // Both sides give their columns 100 and 101, so the float column of one controller
            // corresponds to that of the other although the objects differ.
            for (Integer I = 0; I < 2; ++I)
                Ids[C.GetItem(I)] = 100 + I;
            C.SetRecordCount(static_cast<Integer>(Values.size()));
            for (std::size_t R = 0; R < Values.size(); ++R) {
                C.SetValue(static_cast<Integer>(R), 0, Variant("x"));
                C.SetValue(static_cast<Integer>(R), 1, Variant(Values[R]));
            }
        }
        TcxDataSummaryItem* AddFooter(TcxSummaryKind Kind) {
            TcxDataSummaryItem* S = C.GetSummary()->GetFooterSummaryItems()->Add();
            S->SetItemLink(C.GetItem(1));
            S->SetKind(Kind);
            return S;
        }
        TIdController C;
    };
    TSide From(Ids, {1, 2});
    // Other values and another record count than the source, so that totals carried over from it
    // (3 over two records) could not pass for the copy's own (60 over three).
    TSide To(Ids, {10, 20, 30});
    TcxDataSummaryItem* Sum = From.AddFooter(skSum);
    Sum->SetFormat("S=0.0");
    int Texts = 0, Summaries = 0, Afters = 0;
    // The handlers count through references to local variables, so a call made through the copied
    // handlers shows up in the same counters.
    Sum->OnGetText = [&](TcxDataSummaryItem*, const Variant&, bool, AnsiString& Text) {
        ++Texts;
        Text += "!";
    };
    From.C.GetSummary()->GetFooterSummaryItems()->OnSummary =
        [&](TcxDataSummaryItems*, const TcxSummaryEventArguments&, TcxSummaryEventOutArguments&) { ++Summaries; };
    From.C.GetSummary()->OnAfterSummary = [&](TcxDataSummary*) { ++Afters; };
    TcxDataSummaryItem* Count = From.C.GetSummary()->GetDefaultGroupSummaryItems()->Add();
    Count->SetItemLink(From.C.GetItem(1));
    Count->SetKind(skCount);
    Count->SetPosition(spFooter);
    From.C.GetSummary()->SetOptions(TcxSummaryOptions{soNullIgnore});

    To.C.GetSummary()->Assign(From.C.GetSummary());

    TcxDataSummary* S = To.C.GetSummary();
    ASSERT_EQ(S->GetFooterSummaryItems()->GetCount(), 1);
    TcxDataSummaryItem* Copy = S->GetFooterSummaryItems()->Items(0);
    // The link must point to the target's own column; the source's object would tie the copy to
    // the wrong controller.
    EXPECT_EQ(Copy->GetItemLink(), To.C.GetItem(1));
    EXPECT_EQ(Copy->GetKind(), skSum);
    EXPECT_EQ(Copy->GetFormat(), "S=0.0");
    ASSERT_EQ(S->GetDefaultGroupSummaryItems()->GetCount(), 1);
    TcxDataSummaryItem* CountCopy = S->GetDefaultGroupSummaryItems()->Items(0);
    EXPECT_EQ(CountCopy->GetItemLink(), To.C.GetItem(1));
    EXPECT_EQ(CountCopy->GetKind(), skCount);
    EXPECT_EQ(CountCopy->GetPosition(), spFooter);
    EXPECT_EQ(S->GetOptions(), TcxSummaryOptions{soNullIgnore});
    // Building and copying may have raised the counters already, so they start again from zero for
    // the one recalculation below.
    Texts = Summaries = Afters = 0;
    S->Recalculate(false);
    // 10 + 20 + 30 in the copied format "S=0.0", with the "!" appended by the copied text event.
    EXPECT_EQ(S->GetFooterSummaryText(0), "S=60.0!");
    // Only a lower bound, as the text may be built more than once.
    EXPECT_GT(Texts, 0);
    EXPECT_EQ(Summaries, 3) << "once a record of the copy's own";
    EXPECT_EQ(Afters, 1);
}

// While the after-summary event runs, a recalculation it asks for is
// ignored: the event fires once a calculation.
TEST(DataSummaryTest, ARecalculationAskedForInsideTheAfterSummaryEventIsIgnored) {
    TSummaryFixture F({{"a", 1}, {"b", 2}});
    F.AddFooter(skSum);
    int Calls = 0;
    F.C.GetSummary()->OnAfterSummary = [&](TcxDataSummary* S) {
        // Bounded, so that a broken guard fails here rather than overflows.
        if (++Calls < 5) S->Recalculate(false);
    };
    // The footer is added before the event is assigned, so Calls counts from this calculation on.
    // The call made inside the handler returns without firing the event again, which leaves the
    // count at 1.
    F.C.GetSummary()->Recalculate(false);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "3.00");
}

// The footer sums every record that passed the filters, whether its group
// is expanded or not.
TEST(DataSummaryTest, TheFooterCountsTheRecordsOfCollapsedGroups) {
    TSummaryFixture F({{"a", 1}, {"b", 2}, {"a", 4}, {"c", 8}});
    F.AddFooter(skSum);
    F.C.ChangeGroupIndex(0, 0);
    for (bool Expanded : {false, true}) {
        SCOPED_TRACE(Expanded ? "expanded" : "collapsed");
        if (Expanded)
            F.C.FullExpand();
        else
            F.C.FullCollapse();
        // Collapsed, only the group rows a, b and c are left; expanded, the four records join
        // them, 3 + 4 = 7. The sum 1 + 2 + 4 + 8 = 15 is the same in both states.
        EXPECT_EQ(F.C.GetRowCount(), Expanded ? 7 : 3);
        EXPECT_EQ(F.C.GetSummary()->GetFooterSummaryText(0), "15.00");
    }
}
