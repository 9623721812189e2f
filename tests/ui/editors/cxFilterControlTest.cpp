/*
 * Exercises a filter editor whose conditions live in three places: the visible rows, the control's
 * own criteria and the criteria of the linked data controller. SaveToCriteria and LoadFromCriteria
 * move conditions between the first two, LinkChanged pulls the link's criteria in, and ApplyFilter
 * pushes the rows out to the link and then shows what the link holds. Most tests build rows
 * through the Condition helper and compare the text made by Shown, so a change to that format
 * touches many expected strings. Stream and file tests compare raw bytes as well, and the last
 * test compares two ways of evaluating the same filter.
 */
#include "ui/editors/cxFilterControl.h"

#include "ControlTestSupport.h"
#include "FilterControlTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "ui/editors/cxImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// The records hold both a null name and an empty one, and the quantity 5 twice, so blank tests,
// patterns and lists meet those cases. Changing a row changes which records the engine comparison
// at the end of the file exercises.
const std::vector<TFilterFixtureData::TRow> Rows = {
    {1, "alpha", 5}, {2, "beta", 7}, {3, nullptr, 1}, {4, "abba", 9}, {5, "gamma", 5}, {6, "", 2},
};

// Copies by explicit size, so zero bytes inside the binary stream do not cut the text short. It
// reads the whole buffer whatever the stream's position is.
std::string Bytes(TMemoryStream& S) {
    return std::string(static_cast<const char*>(S.GetMemory()), static_cast<std::size_t>(S.GetSize()));
}

} // namespace

class cxFilterControlTest : public TControlTest {
public:
    // The fixture data must exist before the control, because the control is given a pointer to
    // the link inside it.
    void SetUp() override {
        TControlTest::SetUp();
        D = std::make_unique<TFilterFixtureData>(Rows);
        Control = new TcxFilterControl(Form);
        Control->SetParent(Form);
        Control->SetLinkComponent(&D->Link);
    }
    // D goes last so that its link is still there while the base class tears the form down.
    // Control is just a borrowed pointer here and is dropped, not deleted.
    void TearDown() override {
        Control = nullptr;
        TControlTest::TearDown();
        D.reset();
    }
    // Adds a condition to Group, or to the root when Group is null. The order matters: choosing an
    // item can replace the operator, and choosing an operator can change the number of values, so
    // the item comes first, then the operator, then the values.
    TcxConditionViewInfo* Condition(Integer ItemIndex, TcxConditionOperator O,
                                    std::initializer_list<Variant> Values,
                                    TcxGroupViewInfo* Group = nullptr) {
        TcxConditionViewInfo* C = Control->AddCondition(Group);
        C->SetItemIndex(ItemIndex);
        C->SetOperator(O);
        // Drops the value slots the operator brought along, so the condition ends up with exactly
        // the values passed. An empty list leaves none, as the coNonBlank callers use it. A null
        // value gets an empty caption.
        C->GetValues()->Clear();
        for (const Variant& V : Values)
            C->GetValues()->AddValue(V, VarIsNull(V) ? AnsiString() : VarToStr(V));
        return C;
    }
    // The rows as text: one line per row, indented by level.
    std::string Shown() {
        std::string S;
        for (Integer I = 0; I < Control->GetRowCount(); ++I) {
            // Control rows are numbered through the whole tree from top to bottom with the root at
            // 0, unlike GetRow on a group, which counts that group's own children.
            TcxCustomRowViewInfo* R = Control->GetRow(I);
            S += std::string(static_cast<std::size_t>(R->GetLevel()) * 2, ' ');
            if (auto* G = dynamic_cast<TcxGroupViewInfo*>(R)) {
                S += "group " + std::to_string(G->BoolOperator);
            } else {
                // A row that is not a group is taken to be a condition without a check, so a third
                // kind of row would need its own branch here.
                auto* C = static_cast<TcxConditionViewInfo*>(R);
                S += std::string(C->ItemTitle) + " " + std::string(C->GetOperatorText());
                for (Integer V = 0; V < C->GetValues()->GetCount(); ++V) {
                    // A value prints as [value|caption], which keeps the stored value and its
                    // display text apart: a 3 without a caption gives [3|], and a null with the
                    // caption blank gives [null|blank].
                    TcxValueInfo* Info = C->GetValues()->GetValue(V);
                    S += " [" + std::string(VarIsNull(Info->Value) ? "null" : VarToStr(Info->Value)) + "|" +
                         std::string(Info->ValueCaption) + "]";
                }
            }
            S += "\n";
        }
        return S;
    }
    std::unique_ptr<TFilterFixtureData> D;
    TcxFilterControl* Control = nullptr;
};

// Pins the defaults of a control whose link has no conditions yet. The root row exists even then,
// so the row count is 1 and not 0.
TEST_F(cxFilterControlTest, AnEmptyLinkCriteriaGivesOnlyTheRoot) {
    EXPECT_EQ(Control->GetRowCount(), 1);
    EXPECT_EQ(Control->GetRoot()->GetButtonCaption(), "Filter");
    EXPECT_EQ(Control->GetRoot()->GroupText, "<root>");
    EXPECT_EQ(Control->FilterCaption(), "");
    EXPECT_EQ(Control->FilterText(), "");
    EXPECT_EQ(Control->GetNullString(), "<empty>");
    EXPECT_EQ(Control->GetWidth(), 300);
    EXPECT_EQ(Control->GetHeight(), 200);
    EXPECT_EQ(Control->GetColor(), clBtnFace);
    const TColor Colors[] = {clRed, clGreen, clMaroon, clBlue};
    TFont* Fonts[] = {Control->GetFontBoolOperator(), Control->GetFontItem(), Control->GetFontCondition(),
                      Control->GetFontValue()};
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(Fonts[I]->GetColor(), Colors[I]);
        // The first three fonts are underlined and the value font, at index 3, is not.
        // IsFontStored must be false for untouched fonts, since it tells whether a font differs
        // from its default.
        EXPECT_EQ(Fonts[I]->GetStyle().Contains(fsUnderline), I < 3);
        EXPECT_FALSE(Control->IsFontStored(Fonts[I]));
    }
}

TEST_F(cxFilterControlTest, ANewConditionStartsByItsItemsValueType) {
    TcxConditionViewInfo* C = Control->AddCondition(nullptr);
    EXPECT_EQ(C->ItemTitle, "IDX");
    EXPECT_EQ(C->Operator, coEqual);
    // Moving from IDX to the text item NAME switches the operator from coEqual to coLike and
    // leaves one null value, whose button shows the placeholder dots.
    C->SetItemIndex(1);
    EXPECT_EQ(C->Operator, coLike);
    ASSERT_EQ(C->GetValues()->GetCount(), 1);
    EXPECT_TRUE(VarIsNull(C->GetValues()->GetValue(0)->Value));
    EXPECT_EQ(C->GetButtonCaption(), "...");
    // A numeric item offers no like.
    C->SetItemIndex(2);
    EXPECT_EQ(C->Operator, coEqual);
    EXPECT_FALSE(C->OfferedOperators.Contains(coLike));
    // A range needs two bounds, so setting the operator alone grows the value list from one to
    // two.
    C->SetOperator(coBetween);
    EXPECT_EQ(C->GetValues()->GetCount(), 2);
}

TEST_F(cxFilterControlTest, ConditionsAreStoredAsTheCriteriaKeepsThem) {
    // The bounds go in reversed on purpose: saving sorts a range, so 10 and 5 are stored as 5 and
    // 10. The list below keeps its order, 9;1;5.
    Condition(0, coBetween, {Variant(10), Variant(5)});
    Condition(2, coInList, {Variant(9), Variant(1), Variant(5)});
    Condition(1, coBlank, {Null()});
    Control->SaveToCriteria();
    TcxFilterCriteriaItemList* Root = Control->GetCriteria()->GetRoot();
    ASSERT_EQ(Root->Count(), 3);
    auto* Between = static_cast<TcxFilterCriteriaItem*>(Root->Items(0));
    EXPECT_EQ(Between->GetOperatorKind(), foBetween);
    EXPECT_EQ(Between->GetValue().GetElement(0).AsInteger(), 5);
    EXPECT_EQ(Between->GetValue().GetElement(1).AsInteger(), 10);
    EXPECT_EQ(Between->GetDisplayValue(), "5;10");
    auto* In = static_cast<TcxFilterCriteriaItem*>(Root->Items(1));
    EXPECT_EQ(In->GetOperatorKind(), foInList);
    EXPECT_EQ(In->GetDisplayValue(), "9;1;5");
    auto* Blank = static_cast<TcxFilterCriteriaItem*>(Root->Items(2));
    // There is no blank kind in the criteria: a blank test is stored as foEqual with a Null value
    // and the display text blank, and loading turns that pair back into coBlank.
    EXPECT_EQ(Blank->GetOperatorKind(), foEqual);
    EXPECT_TRUE(VarIsNull(Blank->GetValue()));
    EXPECT_EQ(Blank->GetDisplayValue(), "blank");
    // Read back.
    Control->LoadFromCriteria();
    EXPECT_EQ(Shown(), "group 0\n"
                       "  IDX between [5|5] [10|10]\n"
                       "  QTY in [9|9] [1|1] [5|5]\n"
                       "  NAME is blank [null|blank]\n");
}

// Read as the criteria reads Null: with soft nulls an empty text is a blank
// test, and a range or list that came without its array still offers values.
TEST_F(cxFilterControlTest, ConditionsAreReadAsTheCriteriaSeesThem) {
    TcxFilterCriteria* F = D->Link.Controller.GetFilter();
    F->SetOptions(F->GetOptions() + TcxFilterCriteriaOptions{fcoSoftNull});
    F->AddItem(nullptr, D->Link.Controller.GetItem(1), foEqual, Variant(""), "");
    F->AddItem(nullptr, D->Link.Controller.GetItem(1), foNotEqual, Variant(""), "");
    // A range given as the single value 3 still shows two slots, [3|3] and [null|], so the second
    // bound can be edited. The list given as a plain 5 becomes a list of one.
    F->AddItem(nullptr, D->Link.Controller.GetItem(0), foBetween, Variant(3), "3");
    F->AddItem(nullptr, D->Link.Controller.GetItem(2), foInList, Variant(5), "5");
    Control->LinkChanged();
    EXPECT_EQ(Shown(), "group 0\n"
                       "  NAME is blank [|blank]\n"
                       "  NAME is not blank [|blank]\n"
                       "  IDX between [3|3] [null|]\n"
                       "  QTY in [5|5]\n");
    Control->SaveToCriteria();
    TcxFilterCriteriaItemList* Root = Control->GetCriteria()->GetRoot();
    ASSERT_EQ(Root->Count(), 4);
    auto* Between = static_cast<TcxFilterCriteriaItem*>(Root->Items(2));
    // Saving writes proper arrays even though plain values came in, and the half-empty range ends
    // up with 3 as its second element.
    ASSERT_TRUE(VarIsArray(Between->GetValue()));
    EXPECT_EQ(Between->GetValue().GetElement(1).AsInteger(), 3);
    auto* In = static_cast<TcxFilterCriteriaItem*>(Root->Items(3));
    ASSERT_TRUE(VarIsArray(In->GetValue()));
    EXPECT_EQ(In->GetValue().GetElement(0).AsInteger(), 5);
    // Empty parentheses in the text would mean a list was written without its values.
    EXPECT_EQ(Control->FilterText().find("()"), std::string::npos);
}

// A load starts like a cleared control: focus on the root, scrolled to the top.
TEST_F(cxFilterControlTest, ALoadedFileStartsAtTheTop) {
    // At a height of 120 the 21 rows do not fit, which is what lets SetTopRow(8) take effect. The
    // assertion on GetTopRow makes sure the load has something to reset.
    Control->SetBounds(0, 0, 300, 120);
    Form->Show();
    for (int I = 0; I < 20; ++I)
        Control->AddCondition(nullptr);
    TMemoryStream Saved;
    Control->SaveToStream(&Saved);
    Control->SetTopRow(8);
    ASSERT_EQ(Control->GetTopRow(), 8);
    // Puts the focus on a row that the load replaces. Afterwards the focus has to name the new
    // root, not the old row.
    Control->FocusedInfo = TcxFilterRowPartInfo{rpItem, {}, {}, Control->GetRow(10), -1};
    Saved.SetPosition(0);
    Control->LoadFromStream(&Saved);
    EXPECT_EQ(Control->GetTopRow(), 0);
    EXPECT_EQ(Control->GetLeftPos(), 0);
    EXPECT_EQ(Control->FocusedInfo.Row, Control->GetRoot());
    EXPECT_EQ(Control->FocusedInfo.Part, rpBoolOperator);
    EXPECT_EQ(Control->GetRowCount(), 21);
}

TEST_F(cxFilterControlTest, AFileLoadsIntoTheSameItemsAndIsRefusedWithoutOne) {
    TcxGroupViewInfo* G = Control->AddGroup(nullptr);
    G->BoolOperator = fboOr;
    // A new group already contains one condition, so GetRow(0) is valid right after AddGroup.
    static_cast<TcxConditionViewInfo*>(G->GetRow(0))->SetOperator(coGreater);
    // Writing Value directly leaves the caption empty. The expected text [3|] shows that the
    // stream keeps an empty caption instead of making one from the value.
    static_cast<TcxConditionViewInfo*>(G->GetRow(0))->GetValues()->GetValue(0)->Value = Variant(3);
    Condition(1, coNotLike, {Variant("a%")}, G);
    Condition(2, coNonBlank, {});
    TMemoryStream Saved;
    Control->SaveToStream(&Saved);
    Control->Clear();
    EXPECT_EQ(Control->GetRowCount(), 1);
    Saved.SetPosition(0);
    Control->LoadFromStream(&Saved);
    EXPECT_EQ(Shown(), "group 0\n"
                       "  group 1\n"
                       "    IDX is greater than [3|]\n"
                       "    NAME not like [a%|a%]\n"
                       "  QTY is not blank [null|blank]\n");
    TMemoryStream Again;
    Control->SaveToStream(&Again);
    // Loading and saving again must give identical bytes, which catches losses that the text from
    // Shown would not reveal.
    EXPECT_EQ(Bytes(Again), Bytes(Saved));

    // A view without QTY (identifier 13).
    TFilterFixtureData Narrow(Rows, false);
    // Declared after Narrow, so it is destroyed first and its link outlives it.
    TcxFilterControl Other(nullptr);
    Other.SetLinkComponent(&Narrow.Link);
    Other.AddCondition(nullptr);
    TMemoryStream Mine;
    Other.SaveToStream(&Mine);
    Saved.SetPosition(0);
    // The saved filter uses QTY, which this link lacks. The load has to fail as a whole: the bytes
    // saved before and after match, and the root with its one condition remains.
    EXPECT_THROW(Other.LoadFromStream(&Saved), EcxFilterControlError);
    TMemoryStream After;
    Other.SaveToStream(&After);
    EXPECT_EQ(Bytes(After), Bytes(Mine));
    EXPECT_EQ(Other.GetRowCount(), 2);
}

// A ".flt" file holds the criteria stream and nothing else; a file that
// cannot be opened raises the platform's error and changes nothing.
TEST_F(cxFilterControlTest, AFilterFileIsTheCriteriaStream) {
    // The bounds are already ascending. Reversed ones would be sorted on saving, and the reloaded
    // rows would then differ from Before.
    Condition(2, coBetween, {Variant(3), Variant(8)});
    Condition(1, coLike, {Variant("ab%")});
    TMemoryStream Expected;
    Control->SaveToStream(&Expected);
    const AnsiString Path = testing::TempDir() + "keldro-filter-file.flt";
    Control->SaveToFile(Path);
    std::string File;
    // If the file cannot be opened, File stays empty and the comparison below fails, so a missing
    // file does not pass unnoticed.
    if (FILE* F = std::fopen(Path.c_str(), "rb")) {
        char Buffer[4096];
        std::size_t N;
        while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0)
            File.append(Buffer, N);
        std::fclose(F);
    }
    EXPECT_EQ(File, Bytes(Expected));
    const std::string Before = Shown();
    Control->Clear();
    Control->LoadFromFile(Path);
    EXPECT_EQ(Shown(), Before);
    std::remove(Path.c_str());
    // The file was just removed, so opening it fails before there is anything to load, and the
    // rows from the previous load must stay.
    EXPECT_THROW(Control->LoadFromFile(Path), EFOpenError);
    EXPECT_EQ(Shown(), Before);
}

TEST_F(cxFilterControlTest, ARefusedStreamChangesNothing) {
    Condition(0, coEqual, {Variant(4)});
    TMemoryStream Good;
    Control->SaveToStream(&Good);
    const std::string Before = Shown();
    const std::string Full = Bytes(Good);
    // Every cut of a good stream is refused and leaves the rows.
    for (std::size_t Cut = 0; Cut < Full.size(); ++Cut) {
        TMemoryStream S;
        S.WriteBuffer(Full.data(), static_cast<LongInt>(Cut));
        // Writing leaves the position at the end. Without the rewind, each load would fail for
        // lack of data and the cut would not be tested.
        S.SetPosition(0);
        EXPECT_ANY_THROW(Control->LoadFromStream(&S)) << Cut;
        EXPECT_EQ(Shown(), Before) << Cut;
    }
    TMemoryStream Again;
    Control->SaveToStream(&Again);
    EXPECT_EQ(Bytes(Again), Full);
}

TEST_F(cxFilterControlTest, AnIncompleteConditionIsRefusedAndNothingIsTaken) {
    Condition(0, coEqual, {Variant(2)});
    Control->ApplyFilter();
    const std::string Applied = std::string(D->Link.Controller.GetFilter()->GetFilterText());
    TcxConditionViewInfo* C = Condition(1, coLike, {Variant("b%")});
    // Sets the field directly instead of calling SetOperator, which leaves a condition without an
    // operator and so makes the control invalid.
    C->Operator = coNone;
    EXPECT_FALSE(Control->IsValid());
    int Events = 0;
    Control->OnApplyFilter = [&](TObject*) { ++Events; };
    // A try block is used instead of EXPECT_THROW because the message is checked too. ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        Control->ApplyFilter();
        ADD_FAILURE() << "applied";
    } catch (const EcxFilterControlError& E) {
        EXPECT_EQ(E.GetMessage(), "Can't build filter from source");
    }
    // The refusal must come before any effect: the event has not fired, the link keeps the text
    // applied earlier, and the control's criteria still holds the one condition from the first
    // apply.
    EXPECT_EQ(Events, 0);
    EXPECT_EQ(D->Link.Controller.GetFilter()->GetFilterText(), Applied);
    EXPECT_EQ(Control->GetCriteria()->GetRoot()->Count(), 1);
    TMemoryStream S;
    EXPECT_THROW(Control->SaveToStream(&S), EcxFilterControlError);
    EXPECT_EQ(S.GetSize(), 0);
    const AnsiString Path = "/tmp/keldro-filter-incomplete.flt";
    // A file left over from an earlier run would make the check after the refused save fail. That
    // check shows that validation happens before the file is created.
    std::remove(Path.c_str());
    EXPECT_THROW(Control->SaveToFile(Path), EcxFilterControlError);
    EXPECT_EQ(std::fopen(Path.c_str(), "rb"), nullptr);
}

// Whatever happens while applying, the rows show what the link's criteria
// holds afterwards.
TEST_F(cxFilterControlTest, ApplyingShowsTheLinksCriteriaEvenWhenTheEventFails) {
    Condition(0, coEqual, {Variant(2)});
    // The handler adds to the link's criteria during the apply. The new condition appears after
    // the applied one, so the handler runs once the rows are already in the link and before they
    // are read back.
    Control->OnApplyFilter = [&](TObject*) {
        D->Link.Controller.GetFilter()->AddItem(nullptr, D->Link.Controller.GetItem(2), foGreater, Variant(4),
                                                "4");
    };
    Control->ApplyFilter();
    EXPECT_EQ(Shown(), "group 0\n  IDX equals [2|2]\n  QTY is greater than [4|4]\n");
    Control->OnApplyFilter = [&](TObject*) {
        D->Link.Controller.GetFilter()->Clear();
        throw Exception("refused");
    };
    Condition(1, coLike, {Variant("a%")});
    // The exception reaches the caller, yet the rows are still reread. The handler emptied the
    // link's criteria first, so just the root remains and the control's own criteria is empty too.
    EXPECT_THROW(Control->ApplyFilter(), Exception);
    EXPECT_EQ(Shown(), "group 0\n");
    EXPECT_EQ(Control->GetCriteria()->GetRoot()->Count(), 0);
}

// Without like support the operator list leaves like out.
TEST_F(cxFilterControlTest, TheOperatorListFollowsTheCriteriasLikeSupport) {
    TcxConditionViewInfo* C = Condition(1, coEqual, {Variant("x")});
    // FillOperatorList works for the focused condition, so the focus must be on a row before it is
    // called.
    Control->FocusedInfo.Row = C;
    Control->SetFocusedRow(C);
    TStringList On;
    Control->FillOperatorList(&On);
    EXPECT_GE(On.IndexOf("like"), 0);
    EXPECT_GE(On.IndexOf("in"), 0);
    EXPECT_EQ(On.GetStrings(0), "equals");
    Control->GetCriteria()->SetSupportedLike(false);
    TStringList Off;
    Control->FillOperatorList(&Off);
    EXPECT_EQ(Off.IndexOf("like"), -1);
    EXPECT_EQ(Off.IndexOf("not like"), -1);
    // Exactly two entries disappear, like and not like. The other operators stay.
    EXPECT_EQ(Off.GetCount(), On.GetCount() - 2);
}

TEST_F(cxFilterControlTest, ANonFilterableItemIsNotOfferedButItsConditionLoads) {
    TcxImageProperties Image;
    // Image properties make QTY unfit for filtering, so the item list drops it. A condition on QTY
    // that comes from the link must still be shown, since hiding it would hide part of the active
    // filter.
    D->Link.Columns[2].Properties = &Image;
    TStringList Items;
    Control->FillItemList(&Items);
    ASSERT_EQ(Items.GetCount(), 2);
    EXPECT_EQ(Items.GetStrings(0), "IDX");
    EXPECT_EQ(Items.GetStrings(1), "NAME");
    D->Link.Controller.GetFilter()->AddItem(nullptr, D->Link.Controller.GetItem(2), foEqual, Variant(5), "5");
    Control->LinkChanged();
    EXPECT_EQ(Shown(), "group 0\n  QTY equals [5|5]\n");
}

TEST_F(cxFilterControlTest, TheLinkIsOnlyAComponentWithTheInterface) {
    Condition(0, coEqual, {Variant(1)});
    TComponent Plain(nullptr);
    // A plain component lacks the link interface, so the assignment is ignored and the old link
    // and its condition stay. Null is different: it unlinks and clears the rows down to the root.
    Control->SetLinkComponent(&Plain);
    EXPECT_EQ(Control->GetLinkComponent(), &D->Link);
    EXPECT_EQ(Control->GetRowCount(), 2);
    Control->SetLinkComponent(nullptr);
    EXPECT_EQ(Control->GetRowCount(), 1);
    EXPECT_EQ(Control->GetFilterLink(), nullptr);
}

TEST_F(cxFilterControlTest, AFreedLinkClearsTheControl) {
    auto* Link = new TTestFilterLink();
    Link->AddColumn("IDX", 11, &D->IdxProperties);
    Control->SetLinkComponent(Link);
    Control->AddCondition(nullptr);
    // The control has to let go of the link when the link is destroyed, without being told by the
    // caller. Otherwise the calls below would reach freed memory.
    Link->Free();
    EXPECT_EQ(Control->GetLinkComponent(), nullptr);
    EXPECT_EQ(Control->GetFilterLink(), nullptr);
    EXPECT_EQ(Control->GetRowCount(), 1);
    EXPECT_EQ(Control->FilterText(), "");
}

TEST_F(cxFilterControlTest, RemovingAGroupsOnlyConditionRemovesTheGroup) {
    TcxGroupViewInfo* Outer = Control->AddGroup(nullptr);
    TcxGroupViewInfo* Inner = Control->AddGroup(Outer);
    Control->RemoveRow(Outer->GetRow(0));
    // Five rows existed: the root, Outer with its condition, and Inner with its condition. Outer
    // survives the first removal because it still contains Inner. Removing Inner's condition
    // empties Inner, which in turn empties Outer, so both go and 1 row is left.
    EXPECT_EQ(Control->GetRowCount(), 4);
    Control->RemoveRow(Inner->GetRow(0));
    EXPECT_EQ(Control->GetRowCount(), 1);
}

// The conditions as the control shows them filter the records the same way
// whether the data controller evaluates them or the table runs their text.
TEST_F(cxFilterControlTest, TheShownCriteriaMatchTheDataEngine) {
    // Build receives the fixture as a parameter because the lambdas capture nothing. The helpers
    // must be public for this, as protected members cannot be reached through a reference to the
    // base class.
    struct Case {
        const char* Name;
        std::function<void(cxFilterControlTest&)> Build;
    };
    const Case Cases[] = {
        {"equals", [](cxFilterControlTest& T) { T.Condition(0, coEqual, {Variant(3)}); }},
        {"between reversed",
         [](cxFilterControlTest& T) {
             T.Condition(0, coBetween, {Variant(4), Variant(2)});
         }},
        {"like", [](cxFilterControlTest& T) { T.Condition(1, coLike, {Variant("a%")}); }},
        // A Null name passes the controller's negated pattern but not the
        // table's, so the blank record is left out on both sides here.
        {"not like",
         [](cxFilterControlTest& T) {
             T.Condition(1, coNotLike, {Variant("%b%")});
             T.Condition(1, coNonBlank, {});
         }},
        {"is blank", [](cxFilterControlTest& T) { T.Condition(1, coBlank, {}); }},
        {"is not blank", [](cxFilterControlTest& T) { T.Condition(1, coNonBlank, {}); }},
        {"in",
         [](cxFilterControlTest& T) {
             T.Condition(2, coInList, {Variant(1), Variant(5)});
         }},
        {"not in",
         [](cxFilterControlTest& T) {
             T.Condition(2, coNotInList, {Variant(5), Variant(9)});
         }},
        {"or group",
         [](cxFilterControlTest& T) {
             TcxGroupViewInfo* G = T.Control->AddGroup(nullptr);
             T.Control->RemoveRow(G->GetRow(0));
             // Removing its only condition took the first group along, so G is taken from a new
             // AddGroup and the old pointer is not used again.
             G = T.Control->AddGroup(nullptr);
             G->BoolOperator = fboOr;
             T.Control->RemoveRow(G->GetRow(0));
         }},
        {"or of two",
         [](cxFilterControlTest& T) {
             T.Control->GetRoot()->BoolOperator = fboOr;
             T.Condition(0, coLess, {Variant(2)});
             T.Condition(2, coGreaterEqual, {Variant(7)});
         }},
        {"not and",
         [](cxFilterControlTest& T) {
             // Negates the conjunction as a whole. Record 1 has quantity 5 but fails the second
             // condition, so the inner result is false and the record is kept. Record 5 meets both
             // and is dropped.
             T.Control->GetRoot()->BoolOperator = fboNotAnd;
             T.Condition(2, coEqual, {Variant(5)});
             T.Condition(0, coNotEqual, {Variant(1)});
         }},
        {"nested",
         [](cxFilterControlTest& T) {
             T.Condition(0, coGreater, {Variant(1)});
             TcxGroupViewInfo* G = T.Control->AddGroup(nullptr);
             G->BoolOperator = fboOr;
             auto* First = static_cast<TcxConditionViewInfo*>(G->GetRow(0));
             // Switching to NAME also sets the operator to coLike with a single value, which is
             // why a pattern can be put straight into value 0.
             First->SetItemIndex(1);
             First->GetValues()->GetValue(0)->Value = Variant("%a");
             T.Condition(2, coLessEqual, {Variant(2)}, G);
         }},
    };
    // The table's expressions spell between and in out.
    D->Link.Controller.GetFilter()->SetTranslateBetween(true);
    D->Link.Controller.GetFilter()->SetTranslateIn(true);
    D->Link.Controller.GetFilter()->SetActive(true);
    // Makes the control read the link again now that the options have been set on the link's
    // criteria.
    Control->LinkChanged();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The cases share one control, so the rows of the previous case are removed before the
        // next is built.
        Control->Clear();
        C.Build(*this);
        Control->ApplyFilter();
        const AnsiString Text = Control->FilterText();
        SCOPED_TRACE(std::string(Text));
        // No expected records are listed; the check is that both evaluations keep the same ones.
        // The control's text goes to the table, while the controller uses the criteria that
        // ApplyFilter just gave it.
        EXPECT_EQ(D->KeptByController(), D->KeptByTable(Text));
    }
}
