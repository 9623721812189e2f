// The records on screen: whole-record scrolls keep what stays, and records
// a refresh freed are never reached.
#include "TableViewTestSupport.h"

#include "platform/vcl/Graphics.h"
#include "ui/grid/cxNavigatorControlButtons.h"

namespace {

// Remembers what each painter was made for, then paints as the base does.
class TTracingRecordsPainter : public TcxCustomGridRecordsPainter {
    K_CLASS(TTracingRecordsPainter, TcxCustomGridRecordsPainter)
public:
    using TcxCustomGridRecordsPainter::TcxCustomGridRecordsPainter;
    // Counts destructions, which shows that the painter does not outlive the draw call it was made
    // for.
    ~TTracingRecordsPainter() override { ++Freed; }
    void Paint() override {
        Canvas = GetCanvas();
        ViewInfo = GetViewInfo();
        TcxCustomGridRecordsPainter::Paint();
    }
    // These are static because the painter is gone by the time DrawRecords returns, so the test
    // has no instance left to ask.
    static inline TcxCanvas* Canvas = nullptr;
    static inline TcxCustomGridRecordsViewInfo* ViewInfo = nullptr;
    static inline int Freed = 0;
};

// Counts the paints of the navigator site.
class TCountingNavigatorSite : public TcxNavigatorSiteViewInfo {
    K_CLASS(TCountingNavigatorSite, TcxNavigatorSiteViewInfo)
public:
    using TcxNavigatorSiteViewInfo::TcxNavigatorSiteViewInfo;
    void Paint(TcxCanvas* ACanvas) override {
        ++Painted;
        TcxNavigatorSiteViewInfo::Paint(ACanvas);
    }
    // Shared by all instances, so it has to be set to 0 just before the paint being counted.
    static inline int Painted = 0;
};

// Starts each test with 40 records laid out from record 10. Ten rows, each 20 high, are on screen,
// so records 10 to 19 are visible. Most expected numbers below follow from that.
class TTableViewInfoTest : public TTableViewTest {
protected:
    void SetUp() override {
        TTableViewTest::SetUp();
        Fill(40);
        View->GetController()->SetTopRecordIndex(10);
        Layout();
        // Cleared after the first layout, so that a test counts only the view infos it causes
        // itself.
        TTestRecordViewInfo::Created = 0;
    }
    // Writes the laid-out records as index@top, such as "10@0,11@20". An empty slot becomes "-",
    // so a gap shows up in a comparison instead of crashing the test.
    std::string Shown() {
        std::string S;
        for (Integer I = 0; I < View->Records()->GetCount(); ++I) {
            TcxCustomGridRecordViewInfo* Item = View->Records()->GetItemRaw(I);
            S += (I ? "," : "") + (Item ? std::to_string(Item->GetGridRecord()->GetIndex()) + "@" +
                                              std::to_string(Item->Bounds().Top)
                                        : std::string("-"));
        }
        return S;
    }
};

// Records 10 to 18 stay and move down by one row of 20, record 19 leaves, and only record 9 needs
// a new view info. The offset distance is positive when the records move down.
TEST_F(TTableViewInfoTest, OneRecordUpCreatesExactlyOneViewInfoAtTheTop) {
    // The controller shifts the laid-out records by the difference.
    View->GetController()->SetTopRecordIndex(9);
    EXPECT_EQ(TTestRecordViewInfo::Created, 1);
    EXPECT_EQ(Shown(), "9@0,10@20,11@40,12@60,13@80,14@100,15@120,16@140,17@160,18@180");
    EXPECT_EQ(View->Records()->GetOffsetDistance(), TestRowHeight);
}

// The mirror case: records 11 to 19 move up by one row, record 20 is new at 180, and the offset
// distance is negative.
TEST_F(TTableViewInfoTest, OneRecordDownCreatesOneAtTheBottom) {
    // The controller shifts the laid-out records by the difference.
    View->GetController()->SetTopRecordIndex(11);
    EXPECT_EQ(TTestRecordViewInfo::Created, 1);
    EXPECT_EQ(Shown(), "11@0,12@20,13@40,14@60,15@80,16@100,17@120,18@140,19@160,20@180");
    EXPECT_EQ(View->Records()->GetOffsetDistance(), -TestRowHeight);
}

TEST_F(TTableViewInfoTest, ScrollByTheVisibleCountRecalculatesAll) {
    struct Case {
        Integer Delta;
        // The cases build on each other: from 10 to 20, back to 10, then on to 25. Each step is at
        // least the ten visible records, so none stays on screen and all ten view infos are made
        // again.
        Integer Top;
    } Cases[] = {{10, 20}, {-10, 10}, {15, 25}};
    for (const Case& C : Cases) {
        TTestRecordViewInfo::Created = 0;
        EXPECT_FALSE(View->GetViewInfo()->CanOffsetRecords(C.Delta)) << C.Delta;
        View->GetController()->SetTopRecordIndex(C.Top);
        EXPECT_EQ(TTestRecordViewInfo::Created, 10) << C.Delta;
        EXPECT_EQ(View->Records()->GetItemRaw(0)->GetGridRecord()->GetIndex(), C.Top);
    }
}

TEST_F(TTableViewInfoTest, BackgroundBitmapForcesAFullRepaint) {
    auto* P = static_cast<TcxCustomGridTablePainter*>(View->GetPainter());
    EXPECT_TRUE(P->CanScrollByCopy(TestRowHeight));
    TBitmap* Bitmap = View->GetBackgroundBitmaps()->GetContent();
    // Giving the bitmap a size is enough to make it count as a background. After that, scrolling
    // by copy is refused for any distance tried here, even 0.
    Bitmap->SetSize(8, 8);
    Layout();
    EXPECT_FALSE(P->CanScrollByCopy(TestRowHeight));
    EXPECT_FALSE(P->CanScrollByCopy(0));
}

TEST_F(TTableViewInfoTest, RealItemByRecordIsNilOffScreenAndForNegativePositions) {
    TcxCustomGridRecordsViewInfo* R = View->Records();
    TcxCustomGridTableViewData* V = View->GetViewData();
    struct Case {
        // The position is the row minus the first record, 10. Rows 10 to 19 give 0 to 9 and are
        // found; row 9 gives -1 and row 20 gives 10, both outside the slots.
        Integer Row;
        bool Found;
    } Cases[] = {{10, true}, {19, true}, {9, false}, {8, false}, {0, false}, {20, false}, {39, false}};
    for (const Case& C : Cases)
        EXPECT_EQ(R->GetRealItemByRecord(V->GetRecord(C.Row), C.Row) != nullptr, C.Found) << C.Row;
    // Upward layouts count positions the other way.
    View->GetViewInfo()->SetCalculateDown(false);
    // Here the position is the first record minus the row, so 10 - 11 is -1. Only row 10 keeps the
    // same position in both directions.
    EXPECT_EQ(R->GetRealItemByRecord(V->GetRecord(11), 11), nullptr) << "position -1";
    EXPECT_EQ(R->GetRealItemByRecord(V->GetRecord(12), 12), nullptr) << "position -2";
    EXPECT_NE(R->GetRealItemByRecord(V->GetRecord(10), 10), nullptr) << "position 0";
    View->GetViewInfo()->SetCalculateDown(true);
}

TEST_F(TTableViewInfoTest, FreedRecordsAreSkippedUntilTheRelayout) {
    // Holds the relayout back while the record count changes at once, which opens the gap this
    // test is about: slots exist, but their records are gone.
    Grid->BeginUpdate();
    View->GetDataController()->SetRecordCount(5);
    // The records were freed; the relayout waits for the grid.
    EXPECT_EQ(View->Records()->GetItemRaw(0), nullptr);
    TTestRecordViewInfo::Painted = 0;
    // A null canvas will do, because with empty slots no record gets as far as drawing.
    View->Records()->Paint(nullptr);
    EXPECT_EQ(TTestRecordViewInfo::Painted, 0);
    EXPECT_EQ(View->Records()->GetHitTest(TPoint{5, 5}), nullptr);
    // There is nothing to compare after this call; it only has to get through while the slots are
    // empty.
    View->GetViewInfo()->Scroll(1, 0, 0);
    Grid->EndUpdate();
}

TEST_F(TTableViewInfoTest, NoViewInfosWithoutRecordsOrFirstRecord) {
    View->GetController()->SetTopRecordIndex(0);
    View->GetDataController()->SetRecordCount(0);
    Layout();
    EXPECT_EQ(View->Records()->GetCount(), 0);
    EXPECT_EQ(View->Records()->GetMaxItemCount(), 0);
    // An index of -1 stands for no first record, and asking for an item must then give null.
    View->GetViewInfo()->SetFirstRecordIndexOverride(-1);
    EXPECT_EQ(View->Records()->GetItem(0), nullptr);
}

TEST_F(TTableViewInfoTest, NavigatorTakesNoRoomWhenHidden) {
    TRect R{10, 100, 200, 117};
    View->GetViewInfo()->AdjustHScrollBarBounds(R);
    EXPECT_EQ(R.Left, 10);
    View->GetOptionsView()->SetNavigator(true);
    // The call changes the rectangle in place, so the second measurement starts from a fresh one.
    R = TRect{10, 100, 200, 117};
    View->GetViewInfo()->AdjustHScrollBarBounds(R);
    EXPECT_EQ(R.Left, 10 + 50 + View->GetViewInfo()->GetNavigatorSize().cx)
        << "NavigatorOffset plus the navigator's width";
}

TEST_F(TTableViewInfoTest, ViewPaintDrawsEveryRecordOnScreen) {
    Pump();
    // Cleared after Pump, so that records painted while it ran are not counted.
    TTestRecordViewInfo::Painted = 0;
    View->GetPainter()->Paint();
    EXPECT_EQ(TTestRecordViewInfo::Painted, 10);
}

TEST_F(TTableViewInfoTest, RecordsArePaintedByAPainterOfTheRecordsViewInfosClass) {
    // The records view info names the painter class, and the table painter has to use that class
    // instead of a fixed one.
    TTestRecordsViewInfo::PainterClass = TTracingRecordsPainter::ClassRef();
    TTracingRecordsPainter::Freed = 0;
    TTestRecordViewInfo::Painted = 0;
    // Called directly instead of through a whole view paint, so that exactly one records painter
    // is expected.
    static_cast<TcxCustomGridTablePainter*>(View->GetPainter())->DrawRecords();
    EXPECT_EQ(TTracingRecordsPainter::ViewInfo, View->Records());
    EXPECT_EQ(TTracingRecordsPainter::Canvas, View->GetPainter()->GetCanvas());
    EXPECT_EQ(TTracingRecordsPainter::Freed, 1) << "made for the one call";
    EXPECT_EQ(TTestRecordViewInfo::Painted, 10);
}

TEST_F(TTableViewInfoTest, NavigatorSiteSitsBeforeTheScrollBarWhileShown) {
    TcxCustomGridTableViewInfo* VI = View->GetViewInfo();
    View->GetOptionsView()->SetNavigator(true);
    Layout();
    TcxNavigatorSiteViewInfo* Site = VI->GetNavigatorSiteViewInfo();
    TcxNavigatorViewInfo* Bar = VI->GetNavigatorViewInfo();
    ASSERT_NE(Bar, nullptr);
    ASSERT_EQ(Bar->GetCount(), 15);
    // The bar has 15 buttons, so its width runs from the left of item 0 to the right of item 14.
    const Integer BarWidth = Bar->GetItem(14).Bounds.Right - Bar->GetItem(0).Bounds.Left;
    EXPECT_EQ(VI->GetNavigatorSize().cx, BarWidth) << "the bar's natural width";
    ASSERT_NE(Site, nullptr);
    EXPECT_TRUE(Site->GetVisible());
    TRect Expected{};
    VI->GetNavigatorSiteBounds(Expected);
    EXPECT_EQ(Site->Bounds(), Expected);
    // The site is 50 wider than the bar; that is the gap between the last button and the scroll
    // bar.
    EXPECT_EQ(Site->Bounds().Width(), 50 + BarWidth);
    EXPECT_EQ(Bar->GetItem(0).Bounds.Left, Expected.Left) << "the bar starts at the site's left";
    EXPECT_EQ(Bar->GetItem(0).Bounds.Top, Expected.Top);
    EXPECT_GT(Site->Bounds().Height(), 0);
    EXPECT_EQ(Site->Params().Color, clBtnFace);
    const TPoint Mid{(Expected.Left + Expected.Right) / 2, (Expected.Top + Expected.Bottom) / 2};
    TcxCustomGridHitTest* H = VI->GetHitTest(Mid);
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->GetHitTestCode(), TcxGridNavigatorHitTest::HitTestCode());
    EXPECT_EQ(static_cast<TcxCustomGridViewHitTest*>(H)->GridView, View);

    View->GetOptionsView()->SetNavigator(false);
    Layout();
    EXPECT_FALSE(VI->GetNavigatorSiteViewInfo()->GetVisible());
    H = VI->GetHitTest(Mid);
    // Once the navigator is hidden, the same point may hit nothing or some other part, so only the
    // navigator's code is ruled out.
    EXPECT_TRUE(!H || H->GetHitTestCode() != TcxGridNavigatorHitTest::HitTestCode());
}

TEST_F(TTableViewInfoTest, ViewPaintDrawsTheNavigatorSiteOnlyWhileShown) {
    TTestTableViewInfo::SiteClass = TCountingNavigatorSite::ClassRef();
    for (bool Shown : {true, false}) {
        View->GetOptionsView()->SetNavigator(Shown);
        // The site class is read when the view info's parts are made, so they have to be made
        // again for the counting class to be used. The assertion below confirms that it was.
        View->GetViewInfo()->Recreate();
        Layout();
        Pump();
        ASSERT_TRUE(Is<TCountingNavigatorSite>(View->GetViewInfo()->GetNavigatorSiteViewInfo()));
        TCountingNavigatorSite::Painted = 0;
        View->GetPainter()->Paint();
        EXPECT_EQ(TCountingNavigatorSite::Painted, Shown ? 1 : 0) << Shown;
    }
}

TEST_F(TTableViewInfoTest, NavigatorOwnerAnswersFromTheViewAndItsSite) {
    View->GetOptionsView()->SetNavigator(true);
    Layout();
    TcxCustomGridTableViewInfo* VI = View->GetViewInfo();
    TInterfacePtr<IcxNavigatorOwner> Owner;
    ASSERT_TRUE(Supports(static_cast<TObject*>(VI), Owner));
    TRect Bounds{}, Expected{};
    Owner->GetBounds(Bounds);
    VI->GetNavigatorRect(Expected);
    EXPECT_EQ(Bounds, Expected);
    // The navigator's rectangle leaves out the gap of 50, unlike the site's bounds, which include
    // it.
    EXPECT_EQ(Bounds.Right, VI->GetSiteControl()->GetHScrollBarBounds().Left - 50) << "NavigatorOffset to the bar";
    EXPECT_EQ(Owner->GetOwnerComponent(), static_cast<TComponent*>(View));
    ASSERT_NE(VI->GetSiteControl(), nullptr);
    EXPECT_EQ(Owner->GetControl(), static_cast<TWinControl*>(VI->GetSiteControl()));
    EXPECT_EQ(Owner->GetCanvas(), VI->GetSiteControl()->GetCanvas()->GetCanvas());
    EXPECT_EQ(Owner->GetLookAndFeel(), Grid->GetLookAndFeel());
    EXPECT_FALSE(Owner->GetFocused());
    EXPECT_FALSE(Owner->GetShowFocusRect());
    // The hint answer follows the option each time it is asked, with no layout in between.
    for (bool Hints : {true, false}) {
        View->GetOptionsBehavior()->SetNavigatorHints(Hints);
        EXPECT_EQ(Owner->GetShowHint(), Hints);
    }
}

} // namespace

TEST_F(TTableViewInfoTest, NavigatorButtonsPressedOnTheSiteMoveTheFocus) {
    View->GetOptionsView()->SetNavigator(true);
    View->GetDataController()->ChangeFocusedRecordIndex(0);
    Layout();
    Pump();
    TcxCustomGridTableViewInfo* VI = View->GetViewInfo();
    TcxNavigatorViewInfo* Bar = VI->GetNavigatorViewInfo();
    ASSERT_NE(Bar, nullptr);
    struct TCase {
        // Each press starts from the record the last one focused: 0 to 1, 1 to 2, then the last of
        // 40 records, 39, and back to 0.
        Integer Button;
        Integer Focused;
    } Cases[] = {{NBDI_NEXT, 1}, {NBDI_NEXT, 2}, {NBDI_LAST, 39}, {NBDI_FIRST, 0}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Button);
        // A button's id is not its place in the bar, so the button is looked up first and its item
        // found from it.
        const TRect R = Bar->GetItem(Bar->IndexOfButton(View->GetNavigatorButtons()->GetButton(C.Button))).Bounds;
        const TPoint P{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
        TcxCustomGridHitTest* H = VI->GetHitTest(P);
        ASSERT_NE(H, nullptr);
        ASSERT_EQ(H->GetHitTestCode(), TcxGridNavigatorHitTest::HitTestCode());
        // The press goes through the hit test's own view info, as a real click would, and both the
        // press and the release must report that they were handled.
        EXPECT_TRUE(H->ViewInfo->MouseDown(H, mbLeft, TShiftState()));
        EXPECT_TRUE(H->ViewInfo->MouseUp(H, mbLeft, TShiftState()));
        Pump();
        EXPECT_EQ(View->GetController()->GetFocusedRecordIndex(), C.Focused);
    }
}
