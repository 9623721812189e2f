// The data set's state machine, event order, buffer window, bookmarks and
// errors, shown on the array test data set.
#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

using Log = std::vector<std::string>;

// A data set "Arr" of ID (integer) and Name (string) with Count rows
// 1/"r1" .. Count/"rCount", a source and one recording link "L".
class DataSetTest : public ::testing::Test {
protected:
    // Sets up the fixture from scratch; tests that call it more than once get a new data set,
    // source and link each time. It leaves the data set closed and does not clear Events, so a
    // test that compares the log must clear it or call Record first.
    void Build(int Count, Integer LinkBuffer = 1) {
        DS = std::make_unique<TArrayDataSet>();
        DS->SetName("Arr");
        DS->GetFieldDefs()->Add("ID", ftInteger);
        DS->GetFieldDefs()->Add("Name", ftString, 10);
        // The rows exist before any open, and the data set keeps them across close and open, so a
        // test can open, close and open again without adding rows.
        for (int I = 1; I <= Count; ++I)
            DS->AddRow({I, "r" + std::to_string(I)});
        Src = std::make_unique<TDataSource>();
        Src->SetDataSet(DS.get());
        Link = std::make_unique<TRecordingLink>(&Events, "L");
        // The window size is set before the link joins the source, so the first open already
        // fetches LinkBuffer rows.
        Link->SetBufferCount(LinkBuffer);
        Link->SetDataSource(Src.get());
    }
    // Starts a new log and hooks the data set's own Before/After events into it. Where it is
    // called decides what is seen: steps done earlier leave no trace, and a test that never calls
    // it logs just the link's "L:" lines.
    void Record() {
        Events.clear();
        RecordDataSetEvents(DS.get(), &Events);
    }
    // Reads the ID of whichever record is active at the moment. The window checks rely on this:
    // they move a link's active record and call Id() to read another buffered row.
    Integer Id() { return DS->FieldByName("ID")->GetAsInteger(); }
    void RandomWalk(unsigned Seed);

    // Declared first, so it is destroyed last: Link holds a pointer to this log and must not
    // outlive it.
    Log Events;
    std::unique_ptr<TArrayDataSet> DS;
    std::unique_ptr<TDataSource> Src;
    std::unique_ptr<TRecordingLink> Link;
};

} // namespace

TEST_F(DataSetTest, OpenCloseEventOrder) {
    Build(3);
    Record();
    DS->Open();
    // The link is told of the new state between the two open events. AfterScroll comes last, since
    // opening lands on a first record.
    EXPECT_EQ(Events, (Log{"BeforeOpen", "L:deUpdateState", "AfterOpen", "AfterScroll"}));
    EXPECT_EQ(DS->GetState(), dsBrowse);
    EXPECT_TRUE(Link->GetActive());
    Events.clear();
    DS->Close();
    EXPECT_EQ(Events, (Log{"BeforeClose", "L:deUpdateState", "AfterClose"}));
    EXPECT_FALSE(Link->GetActive());
}

TEST_F(DataSetTest, OpeningAnEmptyDataSetSkipsAfterScroll) {
    Build(0);
    Record();
    DS->Open();
    // With no row to land on there is no AfterScroll, and both Bof and Eof are true at once.
    EXPECT_EQ(Events, (Log{"BeforeOpen", "L:deUpdateState", "AfterOpen"}));
    EXPECT_TRUE(DS->IsEmpty());
    EXPECT_TRUE(DS->Bof());
    EXPECT_TRUE(DS->Eof());
}

TEST_F(DataSetTest, AppendPostEventOrder) {
    Build(3);
    DS->Open();
    Record();
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(9);
    DS->Post();
    // The first six entries belong to Append, the field change to the assignment, and the rest to
    // Post. Post sends deUpdateRecord before its checks, so that a link can hand over a pending
    // value in time to be stored.
    EXPECT_EQ(Events, (Log{"L:deCheckBrowseMode", "BeforeInsert", "L:deUpdateState", "OnNewRecord",
                           "L:deDataSetChange", "AfterInsert", "L:deFieldChange(ID)", "L:deUpdateRecord",
                           "L:deCheckBrowseMode", "BeforePost", "L:deUpdateState", "L:deDataSetChange",
                           "AfterPost"}));
    ASSERT_EQ(DS->Rows().size(), 4u);
    EXPECT_EQ(Id(), 9);
    // The posted row stays current: appended after three rows, it is record 4, and no scroll event
    // was sent for it.
    EXPECT_EQ(DS->GetRecNo(), 4);
}

TEST_F(DataSetTest, EditCancelEventOrder) {
    Build(3);
    DS->Open();
    Record();
    DS->Edit();
    DS->FieldByName("Name")->SetAsString("changed");
    DS->Cancel();
    // Cancel sends no deUpdateRecord, unlike Post: values still held by links are to be dropped,
    // not collected.
    EXPECT_EQ(Events, (Log{"L:deCheckBrowseMode", "BeforeEdit", "L:deUpdateState", "L:deRecordChange",
                           "AfterEdit", "L:deFieldChange(Name)", "L:deCheckBrowseMode", "BeforeCancel",
                           "L:deUpdateState", "L:deDataSetChange", "AfterCancel"}));
    EXPECT_EQ(DS->FieldByName("Name")->GetAsString(), "r1");
    EXPECT_FALSE(DS->GetModified());
}

TEST_F(DataSetTest, InsertCancelScrollsBack) {
    Build(3);
    DS->Open();
    DS->Next();
    Record();
    DS->Insert();
    DS->Cancel();
    // Cancelling an insert adds BeforeScroll and AfterScroll, which cancelling an edit does not.
    // The new row goes away, so the current record really changes, back to record 2 where the
    // insert began.
    EXPECT_EQ(Events,
              (Log{"L:deCheckBrowseMode", "BeforeInsert", "L:deUpdateState", "OnNewRecord",
                   "L:deDataSetChange", "AfterInsert", "L:deCheckBrowseMode", "BeforeCancel", "BeforeScroll",
                   "L:deUpdateState", "L:deDataSetChange", "AfterCancel", "AfterScroll"}));
    EXPECT_EQ(Id(), 2);
}

TEST_F(DataSetTest, DeleteEventOrder) {
    Build(3);
    DS->Open();
    DS->Next();
    Record();
    DS->Delete();
    // A delete also counts as a scroll, because another record becomes current: with 1, 2, 3 and
    // the cursor on 2, record 3 moves up into its place.
    EXPECT_EQ(Events, (Log{"L:deCheckBrowseMode", "BeforeDelete", "BeforeScroll", "L:deDataSetChange",
                           "AfterDelete", "AfterScroll"}));
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(DS->Rows().size(), 2u);
}

TEST_F(DataSetTest, ScrollEventOrder) {
    Build(3);
    DS->Open();
    Record();
    DS->Next();
    // A step to the next record moves a one-row window by one, so links get a scroll with a
    // distance. First reloads the window and is sent as a general deDataSetChange instead.
    EXPECT_EQ(Events, (Log{"L:deCheckBrowseMode", "BeforeScroll", "L:deDataSetScroll(-1)", "AfterScroll"}));
    Events.clear();
    DS->First();
    EXPECT_EQ(Events, (Log{"L:deCheckBrowseMode", "BeforeScroll", "L:deDataSetChange", "AfterScroll"}));
}

TEST_F(DataSetTest, ScrollingPostsAPendingEdit) {
    Build(3);
    DS->Open();
    DS->Edit();
    DS->FieldByName("Name")->SetAsString("x");
    // Recording starts after the edit and the assignment, so the log holds only what Next causes.
    Record();
    DS->Next();
    // deUpdateRecord appears twice: once from the browse-mode check that Next makes, and once from
    // the Post which that check starts because the record is modified. The whole post finishes
    // before BeforeScroll.
    EXPECT_EQ(Events, (Log{"L:deCheckBrowseMode", "L:deUpdateRecord", "L:deUpdateRecord",
                           "L:deCheckBrowseMode", "BeforePost", "L:deUpdateState", "L:deDataSetChange",
                           "AfterPost", "BeforeScroll", "L:deDataSetScroll(-1)", "AfterScroll"}));
    EXPECT_EQ(Id(), 2);
    DS->First();
    EXPECT_EQ(DS->FieldByName("Name")->GetAsString(), "x");
}

TEST_F(DataSetTest, NavigationAndBounds) {
    Build(4);
    DS->Open();
    EXPECT_TRUE(DS->Bof());
    EXPECT_FALSE(DS->Eof());
    // MoveBy returns the distance really moved, with its sign. From record 1, +2 gives 2; from
    // record 3 of 4, +5 stops at the end and gives 1; from record 4, -10 gives -3.
    EXPECT_EQ(DS->MoveBy(2), 2);
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(DS->MoveBy(5), 1);
    // Eof is set because the move tried to go past the last record. Being on the last record is
    // not enough when it is reached by an exact step, which is why the loop below still visits
    // record 4.
    EXPECT_TRUE(DS->Eof());
    EXPECT_EQ(Id(), 4);
    DS->Last();
    EXPECT_TRUE(DS->Eof());
    EXPECT_EQ(DS->MoveBy(-10), -3);
    EXPECT_TRUE(DS->Bof());
    EXPECT_EQ(Id(), 1);
    int Seen = 0;
    for (DS->First(); !DS->Eof(); DS->Next())
        EXPECT_EQ(Id(), ++Seen);
    EXPECT_EQ(Seen, 4);
    // Record numbers start at 1, so this lands on the third row.
    DS->SetRecNo(3);
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(DS->GetRecordCount(), 4);
}

TEST_F(DataSetTest, DisableControlsHoldsNotificationsAndEnableSendsOneChange) {
    Build(5);
    DS->Open();
    Events.clear();
    DS->DisableControls();
    EXPECT_TRUE(DS->ControlsDisabled());
    DS->Next();
    DS->Next();
    DS->Last();
    DS->Prior();
    EXPECT_TRUE(Events.empty());
    // A second disable on top of the first: the calls are counted, and the first enable brings the
    // count from 2 to 1 and stays silent.
    DS->DisableControls();
    DS->EnableControls();
    EXPECT_TRUE(Events.empty()) << "nested: only the outermost enable notifies";
    DS->EnableControls();
    // Four moves were made while disabled, yet the links get a single change event and reread
    // their window once.
    EXPECT_EQ(Events, (Log{"L:deDataSetChange"}));
    EXPECT_FALSE(DS->ControlsDisabled());
}

TEST_F(DataSetTest, StateChangesWhileDisabledArriveOnlyAsDisabledStateChanges) {
    Build(5);
    DS->Open();
    Events.clear();
    DS->DisableControls();
    DS->Edit();
    DS->FieldByName("Name")->SetAsString("x");
    DS->Post();
    DS->Append();
    DS->Cancel();
    // One entry for each state change: Edit, Post, Append and Cancel. The argument is 1 because
    // the data set stays open throughout. The field change and the data changes in between are not
    // passed on.
    EXPECT_EQ(Events, (Log{"L:deDisabledStateChange(1)", "L:deDisabledStateChange(1)",
                           "L:deDisabledStateChange(1)", "L:deDisabledStateChange(1)"}));
    EXPECT_FALSE(Link->GetEditing()) << "the link did not follow the edit state";
    Events.clear();
    DS->EnableControls();
    EXPECT_EQ(Events, (Log{"L:deDataSetChange"}));
}

TEST_F(DataSetTest, ClosingWhileDisabledTellsLinksOfTheDisabledState) {
    Build(2);
    DS->Open();
    Events.clear();
    DS->DisableControls();
    DS->Close();
    // The argument is 0 here because the data set is no longer open.
    EXPECT_EQ(Events, (Log{"L:deDisabledStateChange(0)"}));
    EXPECT_TRUE(Link->GetActive()) << "the link hears of the close only when controls come back";
    DS->EnableControls();
    EXPECT_FALSE(Link->GetActive());
}

TEST_F(DataSetTest, ReopeningWhileDisabledSendsOneChangeAtEnable) {
    Build(2);
    DS->Open();
    Events.clear();
    DS->DisableControls();
    DS->Close();
    DS->Open();
    // The link hears 0 for the close and 1 for the open. As the data set is open again when
    // controls return, the link gets a plain data change and no deUpdateState.
    EXPECT_EQ(Events, (Log{"L:deDisabledStateChange(0)", "L:deDisabledStateChange(1)"}));
    Events.clear();
    DS->EnableControls();
    EXPECT_EQ(Events, (Log{"L:deDataSetChange"}));
}

// Each step moves the data set; every link's window must then hold its
// buffer count of consecutive rows (fewer only at the ends), and its active
// row must be the data set's current record.
TEST_F(DataSetTest, BufferWindowFollowsTheActiveRecord) {
    Build(10, 4);
    TRecordingLink Small(nullptr, "S");
    Small.SetBufferCount(2);
    Small.SetDataSource(Src.get());
    DS->Open();
    // The data set buffers as many rows as its largest link asks for: 4 for Link and 2 for Small.
    // Small then sees a part of those rows and must still contain the active one.
    EXPECT_EQ(DS->GetBufferCount(), 4);
    EXPECT_EQ(Link->GetRecordCount(), 4);

    struct Step {
        const char* Name;
        void (*Move)(TDataSet*);
        Integer Current;
        Integer BigActive;
    };
    // Current is the expected ID and BigActive the expected row within the four-row window. The
    // window moves as little as it can: stepping from 4 to 5 shifts it from 1..4 to 2..5 and
    // leaves the active row at 3, while going back from 7 to 3 puts record 3 at the top, row 0.
    const Step Steps[] = {
        {"open", [](TDataSet*) {}, 1, 0},
        {"next", [](TDataSet* D) { D->Next(); }, 2, 1},
        {"next", [](TDataSet* D) { D->Next(); }, 3, 2},
        {"next", [](TDataSet* D) { D->Next(); }, 4, 3},
        {"next past window", [](TDataSet* D) { D->Next(); }, 5, 3},
        {"by 3", [](TDataSet* D) { D->MoveBy(3); }, 8, 3},
        {"prior", [](TDataSet* D) { D->Prior(); }, 7, 2},
        {"back 4", [](TDataSet* D) { D->MoveBy(-4); }, 3, 0},
        {"last", [](TDataSet* D) { D->Last(); }, 10, 3},
        {"first", [](TDataSet* D) { D->First(); }, 1, 0},
        {"recno 6", [](TDataSet* D) { D->SetRecNo(6); }, 6, 0},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Name);
        S.Move(DS.get());
        ASSERT_EQ(Id(), S.Current);
        // A negative BigActive would mean that the row is not checked for that step.
        if (S.BigActive >= 0) {
            EXPECT_EQ(Link->GetActiveRecord(), S.BigActive);
        }
        for (TDataLink* L : {static_cast<TDataLink*>(Link.get()), static_cast<TDataLink*>(&Small)}) {
            const Integer Active = L->GetActiveRecord();
            const Integer Rows = L->GetRecordCount();
            ASSERT_GE(Active, 0);
            ASSERT_LT(Active, Rows);
            // The window must be full whenever the ten rows allow it, even right after a jump to
            // either end.
            EXPECT_EQ(Rows, std::min(L->GetBufferCount(), 10));
            // Read every row of the window through the link.
            std::vector<Integer> Ids;
            for (Integer R = 0; R < Rows; ++R) {
                // This points the data set at buffered row R without moving its cursor, so Id()
                // reads that row.
                L->SetActiveRecord(R);
                Ids.push_back(Id());
            }
            // The link's active row has to be put back, or the data set would go on from the last
            // row read and the next step would start in the wrong place.
            L->SetActiveRecord(Active);
            EXPECT_EQ(Id(), S.Current);
            EXPECT_EQ(Ids[static_cast<std::size_t>(Active)], S.Current);
            for (std::size_t I = 1; I < Ids.size(); ++I)
                EXPECT_EQ(Ids[I], Ids[I - 1] + 1);
        }
    }
}

TEST_F(DataSetTest, ScrollDistanceIsHowFarTheLinkWindowMoved) {
    Build(10, 3);
    DS->Open();
    Link->Scrolls.clear();
    DS->Next(); // inside the window
    DS->Next();
    DS->Next(); // one past
    DS->MoveBy(3);
    DS->MoveBy(-5); // record 2 at the top: window 2..4
    DS->Prior();
    // The windows run 1..3 for the first two steps, then 2..4 (+1), 5..7 (+3), 2..4 (-3) and 1..3
    // (-1). A move inside the window still reports a scroll, with distance 0. The sign is the
    // opposite of the one in the deDataSetScroll event.
    EXPECT_EQ(Link->Scrolls, (std::vector<Integer>{0, 0, 1, 3, -3, -1}));
}

TEST_F(DataSetTest, ShrinkingTheLinkBufferKeepsTheActiveRecord) {
    Build(10, 5);
    DS->Open();
    DS->MoveBy(7);
    ASSERT_EQ(Id(), 8);
    // Record 8 sits at the bottom of the window 4..8. Cutting the window to two rows must drop
    // rows from the top, or the current record would be lost.
    Link->SetBufferCount(2);
    EXPECT_EQ(DS->GetBufferCount(), 2);
    EXPECT_EQ(Id(), 8);
    EXPECT_EQ(Link->GetRecordCount(), 2);
    DS->Next();
    EXPECT_EQ(Id(), 9);
    // Only record 10 follows record 9, so a six-row window can be filled only by also fetching
    // rows before the current one.
    Link->SetBufferCount(6);
    EXPECT_EQ(Link->GetRecordCount(), 6);
    EXPECT_EQ(Id(), 9);
}

TEST_F(DataSetTest, InsertPlacesTheRecordBeforeTheCurrentOne) {
    Build(3);
    DS->Open();
    DS->Next();
    DS->Insert();
    DS->FieldByName("ID")->SetAsInteger(20);
    DS->Post();
    EXPECT_EQ(Id(), 20);
    std::vector<Integer> Order;
    for (DS->First(); !DS->Eof(); DS->Next())
        Order.push_back(Id());
    EXPECT_EQ(Order, (std::vector<Integer>{1, 20, 2, 3}));
}

TEST_F(DataSetTest, InsertAtTheBottomOfAFullWindowKeepsTheShiftedRecord) {
    Build(6, 3);
    DS->Open();
    DS->MoveBy(2); // record 3 at the bottom row
    // The window is 1..3 and full. The new row takes the place of record 3, which is pushed out of
    // the buffer but must still be in the data set after the post.
    DS->Insert();
    EXPECT_EQ(Link->GetRecordCount(), 3);
    DS->FieldByName("ID")->SetAsInteger(30);
    DS->Post();
    std::vector<Integer> Order;
    for (DS->First(); !DS->Eof(); DS->Next())
        Order.push_back(Id());
    EXPECT_EQ(Order, (std::vector<Integer>{1, 2, 30, 3, 4, 5, 6}));
}

TEST_F(DataSetTest, BookmarksSurviveInsertsAndDeletesOfOtherRecords) {
    Build(5);
    DS->Open();
    DS->MoveBy(2);
    // The mark is on ID 3. The steps below turn 1..5 into 100, 1, 3, 4: a row is added in front,
    // the last one is deleted, and so is the one just before the mark. The marked row changes its
    // position but keeps its id.
    const TBookmark Mark = DS->GetBookmark();
    ASSERT_EQ(Mark.size(), 4u);
    DS->First();
    DS->Insert();
    DS->FieldByName("ID")->SetAsInteger(100);
    DS->Post();
    DS->Last();
    DS->Delete();
    DS->First();
    DS->Next();
    DS->Next();
    DS->Delete(); // record 2 (100, 1, 2, ...)
    EXPECT_TRUE(DS->BookmarkValid(Mark));
    DS->GotoBookmark(Mark);
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(DS->GetBookmarkStr(), Mark);
}

TEST_F(DataSetTest, BookmarkStringsAreBinarySafe) {
    Build(300);
    DS->Open();
    // Record 256's bookmark (its id) holds zero bytes.
    DS->SetRecNo(256);
    const TBookmark Mark = DS->GetBookmark();
    ASSERT_EQ(Mark.size(), 4u);
    // 256 is 0x00000100, so three of the four bytes are zero. Code that handled the bookmark as
    // zero-terminated text would cut it short and not find the record again.
    EXPECT_NE(Mark.find('\0'), std::string::npos);
    DS->First();
    DS->SetBookmarkStr(Mark);
    EXPECT_EQ(Id(), 256);
}

TEST_F(DataSetTest, BookmarkComparisonAndInvalidBookmarks) {
    Build(4);
    DS->Open();
    const TBookmark First = DS->GetBookmark();
    DS->Next();
    const TBookmark Second = DS->GetBookmark();
    EXPECT_EQ(DS->CompareBookmarks(First, Second), -1);
    EXPECT_EQ(DS->CompareBookmarks(Second, First), 1);
    EXPECT_EQ(DS->CompareBookmarks(First, First), 0);
    // Deletes the row that Second marks, so a bookmark of the right length no longer leads to a
    // record.
    DS->Delete();
    EXPECT_FALSE(DS->BookmarkValid(Second));
    EXPECT_THROW(DS->GotoBookmark(Second), EDatabaseError);
    try {
        // One byte instead of four. It is refused with the same "Record not found" error, rather
        // than read as an id.
        DS->GotoBookmark(TBookmark("\x01", 1));
        FAIL() << "a short bookmark must be refused";
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "Arr: Record not found");
    }
    // The failed jumps have left the data set on a usable record.
    EXPECT_EQ(DS->GetBookmark().size(), 4u);
    // No bookmark in the insert state's new row, or in an empty data set.
    DS->Append();
    EXPECT_EQ(DS->GetBookmark(), TBookmark());
    DS->Cancel();
}

TEST_F(DataSetTest, ErrorsOfStateChecks) {
    Build(2);
    struct Case {
        const char* Name;
        void (*Run)(TArrayDataSet*);
        const char* Message;
    };
    const Case Cases[] = {
        {"next when closed", [](TArrayDataSet* D) { D->Next(); },
         "Arr: Cannot perform this operation on a closed dataset"},
        {"delete when closed", [](TArrayDataSet* D) { D->Delete(); },
         "Arr: Cannot perform this operation on a closed dataset"},
        {"post in browse",
         [](TArrayDataSet* D) {
             D->Open();
             D->Post();
         },
         "Arr: Dataset not in edit or insert mode"},
        {"field write in browse",
         [](TArrayDataSet* D) {
             D->Open();
             D->FieldByName("ID")->SetAsInteger(1);
         },
         "Arr: Dataset not in edit or insert mode"},
        {"edit read-only",
         [](TArrayDataSet* D) {
             D->SetReadOnly(true);
             D->Open();
             D->Edit();
         },
         "Arr: Cannot modify a read-only dataset"},
        {"missing field",
         [](TArrayDataSet* D) {
             D->Open();
             D->FieldByName("Nope");
         },
         "Arr: Field 'Nope' not found"},
        {"field defs of an open set",
         [](TArrayDataSet* D) {
             D->Open();
             // The field is created with D as owner, but it joins the data set only through
             // SetDataSet, which must fail while the set is open.
             TIntegerField* F = new TIntegerField(D);
             F->SetFieldName("Extra");
             try {
                 F->SetDataSet(D);
             } catch (...) {
                 // The rejected field is freed before the error goes on to the outer handler,
                 // which checks the message.
                 F->Free();
                 throw;
             }
         },
         "Arr: Cannot perform this operation on an open dataset"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case needs a fresh closed data set: several leave it open and one makes it
        // read-only, which would change the result of the cases after it.
        Build(2);
        try {
            C.Run(DS.get());
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (EDatabaseError& E) {
            EXPECT_STREQ(E.what(), C.Message);
        }
    }
}

TEST_F(DataSetTest, DeletingTheLastRecordMovesToThePriorOne) {
    Build(3);
    DS->Open();
    DS->Last();
    DS->Delete();
    // There is no following record to move up, so the cursor falls back to the prior one. The next
    // two deletes take records 2 and 1 and leave the set empty.
    EXPECT_EQ(Id(), 2);
    DS->Delete();
    DS->Delete();
    EXPECT_TRUE(DS->IsEmpty());
    try {
        DS->Delete();
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "Arr: Cannot perform this operation on an empty dataset");
    }
}

TEST_F(DataSetTest, EditOfAnEmptyDataSetInserts) {
    Build(0);
    DS->Open();
    DS->Edit();
    // There is no record to edit, so Edit turns into an insert, and the post adds the first row.
    EXPECT_EQ(DS->GetState(), dsInsert);
    DS->FieldByName("ID")->SetAsInteger(5);
    DS->Post();
    EXPECT_EQ(DS->Rows().size(), 1u);
}

TEST_F(DataSetTest, CheckBrowseModeCancelsAnUnmodifiedEdit) {
    Build(2);
    DS->Open();
    DS->Edit();
    Record();
    DS->CheckBrowseMode();
    EXPECT_EQ(DS->GetState(), dsBrowse);
    // Nothing was changed, so the check ends the edit with a Cancel instead of a Post. Links are
    // still asked for pending values first, since such a value would make the record modified.
    EXPECT_EQ(Events, (Log{"L:deCheckBrowseMode", "L:deUpdateRecord", "L:deCheckBrowseMode", "BeforeCancel",
                           "L:deUpdateState", "L:deDataSetChange", "AfterCancel"}));
}

TEST_F(DataSetTest, RequiredFieldMustHaveAValue) {
    Build(1);
    DS->Open();
    // These are default fields, which exist only while the data set is open, so the flag has to be
    // set after Open.
    DS->FieldByName("Name")->SetRequired(true);
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(3);
    try {
        DS->Post();
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "Field 'Name' must have a value");
    }
    // A failed post leaves the insert pending with its values, so the caller can correct the
    // record or cancel it.
    EXPECT_EQ(DS->GetState(), dsInsert);
    DS->Cancel();
}

TEST_F(DataSetTest, PostErrorEventCanRetryOrAbort) {
    Build(1);
    DS->Open();
    DS->FieldByName("Name")->SetRequired(true);
    int Calls = 0;
    // The handler removes the cause before it asks for a retry. Calls stays at 1 because the
    // second attempt succeeds; asking for a retry with Name still empty would fail again and call
    // the handler again.
    DS->OnPostError = [&Calls](TDataSet* D, EDatabaseError&, TDataAction& Action) {
        ++Calls;
        D->FieldByName("Name")->SetAsString("fixed");
        Action = daRetry;
    };
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(3);
    DS->Post();
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(DS->FieldByName("Name")->GetAsString(), "fixed");
    DS->OnPostError = [](TDataSet*, EDatabaseError&, TDataAction& Action) { Action = daAbort; };
    DS->Append();
    // daAbort ends the post with EAbort instead of the original error. The record is still being
    // inserted, hence the Cancel below.
    EXPECT_THROW(DS->Post(), EAbort);
    DS->Cancel();
}

TEST_F(DataSetTest, ActiveReadFromAStreamIsAppliedInLoaded) {
    Build(2);
    Record();
    DS->SetComponentStateFlag(csLoading, true);
    // While the component is loading, the value is only remembered. Loaded then does the open,
    // with the same events as a direct Open.
    DS->SetActive(true);
    EXPECT_FALSE(DS->GetActive());
    EXPECT_TRUE(Events.empty());
    DS->Loaded();
    EXPECT_TRUE(DS->GetActive());
    EXPECT_EQ(Events, (Log{"BeforeOpen", "L:deUpdateState", "AfterOpen", "AfterScroll"}));
}

TEST_F(DataSetTest, DesignActivationOffIgnoresAStreamedActive) {
    Build(2);
    DS->SetDesignActivation(false);
    DS->SetComponentStateFlag(csLoading, true);
    DS->SetActive(true);
    DS->Loaded();
    EXPECT_FALSE(DS->GetActive());
    DS->Open();
    EXPECT_TRUE(DS->GetActive()) << "only the streamed value is ignored";
}

TEST_F(DataSetTest, FilterPropertiesGoThroughTheOverridableSetters) {
    Build(6);
    DS->Open();
    DS->SetFilter("ID > 2");
    DS->SetFilterOptions({foCaseInsensitive, foNoPartialCompare});
    DS->SetOnFilterRecord(
        [](TDataSet* D, bool& Accept) { Accept = D->FieldByName("ID")->GetAsInteger() % 2 == 0; });
    DS->SetFiltered(true);
    // Both setters are called once, in order. Setting the options leaves no entry in this log.
    EXPECT_EQ(DS->FilterCalls, (std::vector<std::string>{"SetFilterText(ID > 2)", "SetFiltered(true)"}));
    EXPECT_EQ(DS->GetFilter(), "ID > 2");
    EXPECT_TRUE(DS->GetFilterOptions().Contains(foCaseInsensitive));
    EXPECT_TRUE(DS->GetFilterOptions().Contains(foNoPartialCompare));
    std::vector<Integer> Seen;
    for (DS->First(); !DS->Eof(); DS->Next())
        Seen.push_back(Id());
    // Record 2 is in the result although it does not meet "ID > 2": this data set keeps the filter
    // text without applying it, and the event handler alone decides.
    EXPECT_EQ(Seen, (std::vector<Integer>{2, 4, 6}));
}

TEST_F(DataSetTest, FieldValuesAndFieldLists) {
    Build(3);
    DS->Open();
    // Several names give an array in the order of the list, and a space after the semicolon is
    // allowed. A single name, as below, gives the plain value, and letter case does not matter in
    // names.
    const Variant Both = DS->GetFieldValues("ID; Name");
    ASSERT_TRUE(VarIsArray(Both));
    EXPECT_EQ(Both[0].AsInteger(), 1);
    EXPECT_EQ(Both[1].AsString(), "r1");
    EXPECT_EQ(DS->GetFieldValues("name").AsString(), "r1");
    std::vector<TField*> List;
    DS->GetFieldList(List, "Name;ID");
    ASSERT_EQ(List.size(), 2u);
    EXPECT_EQ(List[0], DS->FieldByName("Name"));
    EXPECT_EQ(DS->FindField("nAmE"), DS->FieldByName("Name"));
    EXPECT_EQ(DS->FindField("Nope"), nullptr);
    DS->Edit();
    DS->SetFieldValues("ID;Name", VarArrayOf({7, "seven"}));
    DS->Post();
    EXPECT_EQ(Id(), 7);
    EXPECT_EQ(DS->FieldByName("Name")->GetAsString(), "seven");
    EXPECT_TRUE(DS->Locate("Name", "R2", {loCaseInsensitive}));
    EXPECT_EQ(Id(), 2);
    // Without loCaseInsensitive the stored "r2" does not match "R2".
    EXPECT_FALSE(DS->Locate("Name", "R2", {}));
    EXPECT_EQ(DS->Lookup("ID", 3, "Name").AsString(), "r3");
    EXPECT_TRUE(VarIsNull(DS->Lookup("ID", 42, "Name")));
}

TEST(ExtractFieldName, SplitsOnSemicolonsAndTrims) {
    const AnsiString List = " A ;B;; C";
    Integer Pos = 1;
    std::vector<AnsiString> Names;
    // Pos starts at 1 and is moved past each semicolon by the call: 1, 5, 7, 8, then 10, which is
    // beyond the 9 characters and ends the loop. The two semicolons in a row give the empty name.
    while (Pos <= static_cast<Integer>(List.size()))
        Names.push_back(ExtractFieldName(List, Pos));
    EXPECT_EQ(Names, (std::vector<AnsiString>{"A", "B", "", "C"}));
}

TEST_F(DataSetTest, DefaultFieldsComeAndGoWithOpenAndClose) {
    Build(1);
    // No field was created by hand, so there are none until Open makes them from the two
    // definitions; Close removes them again.
    EXPECT_EQ(DS->GetFieldCount(), 0);
    DS->Open();
    EXPECT_TRUE(DS->GetDefaultFields());
    ASSERT_EQ(DS->GetFieldCount(), 2);
    EXPECT_TRUE(Is<TIntegerField>(DS->GetField(0)));
    EXPECT_TRUE(Is<TStringField>(DS->GetField(1)));
    EXPECT_EQ(DS->GetField(1)->GetSize(), 10);
    DS->Close();
    EXPECT_EQ(DS->GetFieldCount(), 0);
}

TEST_F(DataSetTest, PersistentFieldMissingFromTheDefinitionsStopsTheOpen) {
    Build(1);
    // The local name hides the fixture's Id() function, which is why the last check reads the
    // field through FieldByName.
    auto* Id = new TIntegerField(DS.get());
    Id->SetFieldName("ID");
    Id->SetDataSet(DS.get());
    auto* Gone = new TIntegerField(DS.get());
    Gone->SetFieldName("Gone");
    Gone->SetDataSet(DS.get());
    try {
        DS->Open();
        FAIL() << "open must fail";
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "Arr: Field 'Gone' not found");
    }
    EXPECT_FALSE(DS->GetActive());
    EXPECT_FALSE(DS->GetDefaultFields());
    // Freeing the field also takes it out of the data set, so the next open succeeds. Only ID is
    // left: when fields were created by hand, Open adds none for the Name definition.
    Gone->Free();
    DS->Open();
    EXPECT_EQ(DS->GetFieldCount(), 1);
    EXPECT_EQ(DS->FieldByName("ID")->GetAsInteger(), 1);
}

TEST_F(DataSetTest, PersistentFieldOfAnotherTypeFamilyIsAMismatch) {
    Build(1);
    auto* Name = new TIntegerField(DS.get());
    Name->SetFieldName("Name");
    Name->SetDataSet(DS.get());
    try {
        DS->Open();
        FAIL();
    } catch (EDatabaseError& E) {
        // The message names the type of the field object first and then the type found in the
        // definition.
        EXPECT_STREQ(E.what(), "Arr: Type mismatch for field 'Name', expecting: Integer actual: String");
    }
}

TEST_F(DataSetTest, RefreshKeepsThePosition) {
    Build(4);
    DS->Open();
    DS->MoveBy(2);
    // Writes to the stored row behind the data set's back; the buffered copy is stale until
    // Refresh. The length 4 is given so that the closing zero byte becomes part of the content, as
    // the native string buffer has it.
    DS->Rows()[2].Cells[1].Bytes = std::string("new\0", 4);
    DS->Refresh();
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(DS->FieldByName("Name")->GetAsString(), "new");
}

TEST_F(DataSetTest, AppendAndInsertRecordFillFieldsInOrder) {
    Build(1);
    DS->Open();
    DS->AppendRecord({5, "five"});
    DS->First();
    // The insert goes before the current record, which is the first one, so 0 ends up in front of
    // 1.
    DS->InsertRecord({0, "zero"});
    std::vector<Integer> Order;
    for (DS->First(); !DS->Eof(); DS->Next())
        Order.push_back(Id());
    EXPECT_EQ(Order, (std::vector<Integer>{0, 1, 5}));
}

namespace {

// The hook a descendant uses to learn where an insert starts.
class TInsertWatcher : public TArrayDataSet {
public:
    // The starting value can't be mistaken for the expected record number, so a hook that never
    // ran is noticed.
    Integer RecNoAtInsert = -99;

protected:
    void DoBeforeInsert() override {
        // Read before the inherited call, while the data set is still on the record in front of
        // which the new row will go.
        RecNoAtInsert = GetRecNo();
        TArrayDataSet::DoBeforeInsert();
    }
};

} // namespace

TEST(DataSetHooks, BeforeInsertSeesTheRecNoWhereTheInsertStarts) {
    TInsertWatcher DS;
    DS.GetFieldDefs()->Add("ID", ftInteger);
    for (int I = 1; I <= 4; ++I)
        DS.AddRow({I});
    DS.Open();
    DS.MoveBy(2);
    DS.Insert();
    EXPECT_EQ(DS.RecNoAtInsert, 3);
    DS.Cancel();
    std::vector<AnsiString> Names;
    DS.GetFieldNames(Names);
    EXPECT_EQ(Names, (std::vector<AnsiString>{"ID"}));
}

TEST_F(DataSetTest, TemporaryStatesAndBlockReadsAreSilent) {
    Build(5);
    DS->Open();
    Events.clear();
    // Switches the state without any event and disables controls as well. The returned state must
    // be handed to RestoreState, which undoes both.
    const TDataSetState Saved = DS->SetTempState(dsCalcFields);
    EXPECT_EQ(DS->GetState(), dsCalcFields);
    EXPECT_TRUE(DS->ControlsDisabled());
    DS->RestoreState(Saved);
    EXPECT_EQ(DS->GetState(), dsBrowse);
    EXPECT_FALSE(DS->ControlsDisabled());
    DS->SetBlockReadSize(10);
    EXPECT_EQ(DS->GetState(), dsBlockRead);
    // In block-read mode the record still advances, from 1 to 3 over the two calls, but no link is
    // told. Setting the size back to 0 returns to browse.
    DS->Next();
    DS->Next();
    EXPECT_EQ(Id(), 3);
    DS->SetBlockReadSize(0);
    EXPECT_EQ(DS->GetState(), dsBrowse);
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Src->GetState(), dsBrowse);
}

TEST_F(DataSetTest, TranslateCopiesByDefault) {
    Build(0);
    char Buffer[8] = "abc";
    char Out[8] = {};
    // The result is the length of the text without its closing zero. Source and target may be the
    // same buffer, and a null source gives 0.
    EXPECT_EQ(DS->Translate(Buffer, Out, true), 3);
    EXPECT_STREQ(Out, "abc");
    EXPECT_EQ(DS->Translate(Buffer, Buffer, false), 3);
    EXPECT_EQ(DS->Translate(nullptr, Out, false), 0);
}

TEST_F(DataSetTest, EveryAttachedLinkHearsEveryEventInTheSameOrder) {
    Build(3);
    TDataSource Second;
    Second.SetDataSet(DS.get());
    TRecordingLink M(&Events, "M");
    M.SetDataSource(&Second);
    TRecordingLink N(&Events, "N");
    N.SetDataSource(Src.get());
    Record();
    DS->Open();
    DS->Next();
    DS->Edit();
    DS->FieldByName("ID")->SetAsInteger(5);
    DS->Post();
    DS->Delete();
    DS->Close();
    Log L, Mm, Nn, DataSet;
    for (const std::string& E : Events) {
        // All links write to one shared log. The prefix is cut off so that the sequences can be
        // compared directly; entries without a link prefix come from the data set itself.
        if (E.rfind("L:", 0) == 0)
            L.push_back(E.substr(2));
        else if (E.rfind("M:", 0) == 0)
            Mm.push_back(E.substr(2));
        else if (E.rfind("N:", 0) == 0)
            Nn.push_back(E.substr(2));
        else
            DataSet.push_back(E);
    }
    EXPECT_FALSE(L.empty());
    EXPECT_EQ(L, Mm);
    EXPECT_EQ(L, Nn);
    EXPECT_EQ(DataSet, (Log{"BeforeOpen", "AfterOpen", "AfterScroll", "BeforeScroll", "AfterScroll",
                            "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeDelete",
                            "BeforeScroll", "AfterDelete", "AfterScroll", "BeforeClose", "AfterClose"}));
    // Links of one source are told in the order they joined, sources in theirs.
    std::vector<char> Order;
    for (const std::string& E : Events)
        if (E.find(":deRecordChange") != std::string::npos) Order.push_back(E[0]);
    // N joined after M but is told before it, because N hangs on the first source. The one Edit in
    // the sequence gives one deRecordChange for each link.
    EXPECT_EQ(Order, (std::vector<char>{'L', 'N', 'M'}));
    M.SetDataSource(nullptr);
}

// A long walk of random operations (fixed seed) against a plain model of the
// rows: after every step the current record, the record count and every
// link's window must agree with the model.
TEST_F(DataSetTest, RandomWalkAgreesWithAModel) {
    for (const unsigned Seed : {20240611u, 7u, 99991u, 123456789u}) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        RandomWalk(Seed);
        // A failed ASSERT returns only from RandomWalk, so without this check the loop would go on
        // with the next seed.
        if (HasFatalFailure()) return;
    }
}

void DataSetTest::RandomWalk(unsigned Seed) {
    Build(6, 3);
    TRecordingLink Wide(nullptr, "W");
    Wide.SetBufferCount(5);
    Wide.SetDataSource(Src.get());
    DS->Open();
    // Model holds the expected IDs in row order and Cur the index of the current one. New IDs
    // start at 100, so they can't be confused with the first six.
    std::vector<Integer> Model{1, 2, 3, 4, 5, 6};
    Integer Cur = 0;
    Integer NextId = 100;
    std::mt19937 Rng(Seed);
    // Takes the remainder of the raw generator output. The standard fixes the mt19937 sequence but
    // not the results of its distributions, so a seed gives the same walk with each standard
    // library.
    auto Pick = [&Rng](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
    for (int Step = 0; Step < 3000; ++Step) {
        const int N = static_cast<int>(Model.size());
        const int Op = Pick(12);
        SCOPED_TRACE("step " + std::to_string(Step) + " op " + std::to_string(Op));
        switch (Op) {
        case 0:
            DS->Next();
            if (Cur < N - 1) ++Cur;
            break;
        case 1:
            DS->Prior();
            if (Cur > 0) --Cur;
            break;
        case 2: {
            // Gives a distance from -4 to 4. MoveBy stops at the ends, and so does the clamp: from
            // index 1, a move of -4 leads to 0.
            const int K = Pick(9) - 4;
            DS->MoveBy(K);
            Cur = N == 0 ? 0 : std::clamp(Cur + K, 0, N - 1);
            break;
        }
        case 3:
            DS->First();
            Cur = 0;
            break;
        case 4:
            DS->Last();
            Cur = N == 0 ? 0 : N - 1;
            break;
        case 5:
            DS->Insert();
            DS->FieldByName("ID")->SetAsInteger(NextId);
            DS->Post();
            // Cur stays as it is, because the new row takes the index of the one it was put
            // before: inserting 100 at index 2 of {1, 2, 3} gives {1, 2, 100, 3}, with 100
            // current.
            Model.insert(Model.begin() + (N == 0 ? 0 : Cur), NextId++);
            break;
        case 6:
            DS->Append();
            DS->FieldByName("ID")->SetAsInteger(NextId);
            DS->Post();
            Model.push_back(NextId++);
            Cur = static_cast<Integer>(Model.size()) - 1;
            break;
        case 7:
            // The last remaining row is kept, so there is always a current record for the checks
            // below.
            if (N > 1) {
                DS->Delete();
                Model.erase(Model.begin() + Cur);
                // After a delete the following row moves into index Cur. Only when the last row
                // was deleted does the index have to step back by one.
                if (Cur >= static_cast<Integer>(Model.size())) Cur = static_cast<Integer>(Model.size()) - 1;
            }
            break;
        case 8:
            if (N > 0) {
                DS->Edit();
                DS->FieldByName("ID")->SetAsInteger(NextId);
                DS->Post();
                Model[static_cast<std::size_t>(Cur)] = NextId++;
            }
            break;
        case 9:
            // A cancelled insert must leave both the rows and the position as they were, so the
            // model does not change.
            DS->Insert();
            DS->Cancel();
            break;
        case 10:
            // Sizes from 1 to 6 make this link at times smaller and at times larger than Wide,
            // which keeps its 5 rows.
            Link->SetBufferCount(1 + Pick(6));
            break;
        case 11:
            if (N > 0) {
                const TBookmark Mark = DS->GetBookmark();
                // Moves up to three records away, possibly stopping at an end. The bookmark must
                // bring back the same record, so Cur is left alone.
                DS->MoveBy(Pick(7) - 3);
                DS->GotoBookmark(Mark);
            }
            break;
        }
        ASSERT_EQ(DS->GetRecordCount(), static_cast<Integer>(Model.size()));
        if (Model.empty()) continue;
        ASSERT_EQ(Id(), Model[static_cast<std::size_t>(Cur)]);
        for (TDataLink* L : {static_cast<TDataLink*>(Link.get()), static_cast<TDataLink*>(&Wide)}) {
            const Integer Active = L->GetActiveRecord();
            const Integer Rows = L->GetRecordCount();
            ASSERT_EQ(Rows, std::min(L->GetBufferCount(), static_cast<Integer>(Model.size())));
            ASSERT_GE(Active, 0);
            ASSERT_LT(Active, Rows);
            // The model index of the window's top row. With Cur 5 and active row 2 the window
            // starts at index 3, so row R must show Model[3 + R].
            const Integer First = Cur - Active;
            ASSERT_GE(First, 0);
            for (Integer R = 0; R < Rows; ++R) {
                L->SetActiveRecord(R);
                ASSERT_EQ(Id(), Model[static_cast<std::size_t>(First + R)]) << "row " << R;
            }
            // Puts the data set back on its current record; otherwise the next operation would
            // start from the last row read here and drift away from the model.
            L->SetActiveRecord(Active);
        }
    }
}
