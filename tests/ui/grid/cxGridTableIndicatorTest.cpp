// The indicator: its width and items, the glyph each row shows, the row
// sizing band, and the glyphs on screen.
#include "PainterTestSupport.h"
#include "TablePartsTestSupport.h"

namespace {

// Five records with the indicator on. A row's indicator item is reached through the row, so
// RowItem follows the current layout, and its index is that of the visible row.
class TGridTableIndicatorTest : public TTablePartsTest {
protected:
    void SetUp() override {
        TTablePartsTest::SetUp();
        Fill(5);
        View->GetOptionsView()->SetIndicator(true);
    }
    TcxGridIndicatorViewInfo* Indicator() { return VI()->GetIndicatorViewInfo(); }
    TcxCustomGridRowViewInfo* Row(Integer I) { return VI()->GetRowsViewInfo()->GetRow(I); }
    TcxGridIndicatorRowItemViewInfo* RowItem(Integer I) { return Row(I)->GetIndicatorItem(); }
};

TEST_F(TGridTableIndicatorTest, OffTheIndicatorTakesNoWidthAndNothingHitsIt) {
    struct TCase {
        bool Shown;
        Integer Width;
    } Cases[] = {{true, 12}, {false, 0}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Shown);
        View->GetOptionsView()->SetIndicator(C.Shown);
        Layout();
        EXPECT_EQ(Indicator()->Bounds().Width(), C.Width);
        TRect Client;
        VI()->GetClientBounds(Client);
        EXPECT_EQ(Client.Left, C.Width) << "the rows start after the indicator";
        // The point stays 4 from the left in both cases: inside the 12 wide indicator when it is
        // on, and over the row's own content when it is off.
        TcxCustomGridHitTest* H = VI()->GetHitTest(TPoint{4, Row(1)->Bounds().Top + 3});
        ASSERT_NE(H, nullptr);
        EXPECT_EQ(H->GetHitTestCode() == htRowIndicator, C.Shown);
    }
    // A negative width is raised to 0 by the option itself, so no layout is needed to see it.
    View->GetOptionsView()->SetIndicatorWidth(-5);
    EXPECT_EQ(View->GetOptionsView()->GetIndicatorWidth(), 0);
}

TEST_F(TGridTableIndicatorTest, ItemsBesideHeaderRowsAndFooter) {
    View->GetOptionsView()->SetFooter(true);
    Layout();
    const TRect I = Indicator()->Bounds();
    TcxGridHeaderViewInfo* Header = VI()->GetHeaderViewInfo();
    TcxGridFooterViewInfo* Footer = VI()->GetFooterViewInfo();
    EXPECT_EQ(I.Top, Header->Bounds().Top);
    EXPECT_EQ(I.Bottom, Footer->Bounds().Bottom);
    // Items are recognised by class and counted, so the test does not depend on their order in the
    // list. The counts also make sure that the checks inside the loop ran, once for each kind.
    Integer Headers = 0, Footers = 0;
    for (Integer N = 0; N < Indicator()->GetCount(); ++N) {
        TcxCustomGridIndicatorItemViewInfo* Item = Indicator()->GetItem(N);
        EXPECT_EQ(Item->Bounds().Left, I.Left);
        EXPECT_EQ(Item->Bounds().Width(), I.Width());
        if (Is<TcxGridIndicatorHeaderItemViewInfo>(Item)) {
            ++Headers;
            EXPECT_EQ(Item->Bounds().Top, I.Top);
            EXPECT_EQ(Item->Bounds().Height(), Header->GetHeight());
        }
        if (Is<TcxGridIndicatorFooterItemViewInfo>(Item)) {
            ++Footers;
            EXPECT_EQ(Item->Bounds().Bottom, I.Bottom);
            EXPECT_EQ(Item->Bounds().Height(), Footer->GetHeight());
        }
    }
    EXPECT_EQ(Headers, 1);
    EXPECT_EQ(Footers, 1);
    for (Integer N = 0; N < 3; ++N) {
        SCOPED_TRACE(N);
        EXPECT_EQ(RowItem(N)->Bounds().Top, Row(N)->Bounds().Top);
        EXPECT_EQ(RowItem(N)->Bounds().Height(), Row(N)->Bounds().Height());
        // Looking the bounds up by record must lead to the same rectangle as going through the
        // row.
        EXPECT_EQ(Indicator()->GetRowItemBounds(Row(N)->GetGridRecord()), RowItem(N)->Bounds());
    }
}

TEST_F(TGridTableIndicatorTest, EachRowShowsItsStateAsAGlyph) {
    View->GetOptionsSelection()->SetMultiSelect(true);
    Layout();
    TcxCustomDataController* D = View->GetDataController();
    // Row 1 is both focused and selected, row 3 only selected; with multi-select on, that is the
    // difference between the arrow form and the dot.
    D->ChangeFocusedRowIndex(1);
    D->ChangeRowSelection(1, true);
    D->ChangeRowSelection(3, true);
    Layout();
    struct TCase {
        Integer Row;
        TcxIndicatorKind Kind;
    } Cases[] = {{0, ikNone}, {1, ikMultiArrow}, {2, ikNone}, {3, ikMultiDot}};
    for (const TCase& C : Cases)
        EXPECT_EQ(RowItem(C.Row)->GetIndicatorKind(), C.Kind) << C.Row;
    View->GetOptionsSelection()->SetMultiSelect(false);
    Layout();
    // Without multi-select only the focus counts: row 1 falls back to the plain arrow and row 3
    // loses its dot.
    EXPECT_EQ(RowItem(1)->GetIndicatorKind(), ikArrow) << "focused, no multi-select";
    EXPECT_EQ(RowItem(3)->GetIndicatorKind(), ikNone);
    View->GetOptionsView()->SetNewItemRow(true);
    Layout();
    TcxGridNewItemRowViewInfo* NewRow = VI()->GetRowsViewInfo()->GetNewItemRowViewInfo();
    ASSERT_NE(NewRow, nullptr);
    EXPECT_EQ(NewRow->GetIndicatorItem()->GetIndicatorKind(), ikInsert);
}

// The band is 8 pixels high, 4 on each side of the edge. With the bottom at 40 it covers 36 to 43,
// while 35 is still plain indicator of row 1 and 44 is that of row 2.
TEST_F(TGridTableIndicatorTest, TheSizingBandStraddlesTheRowsBottomEdge) {
    View->GetOptionsCustomize()->SetDataRowSizing(true);
    Layout();
    const Integer Bottom = Row(1)->Bounds().Bottom;
    struct TCase {
        Integer Y;
        Integer Code;
        Integer Row; // whose record the hit carries
    } Cases[] = {{Bottom - 5, htRowIndicator, 1},
                 {Bottom - 4, htRowSizingEdge, 1},
                 {Bottom + 3, htRowSizingEdge, 1},
                 {Bottom + 4, htRowIndicator, 2}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Y - Bottom);
        TcxCustomGridHitTest* H = VI()->GetHitTest(TPoint{5, C.Y});
        ASSERT_NE(H, nullptr);
        EXPECT_EQ(H->GetHitTestCode(), C.Code);
        // Just below the edge the point already lies in row 2, yet the hit must carry row 1's
        // record, as it is the row above the edge that gets sized.
        EXPECT_EQ(static_cast<TcxGridRecordHitTest*>(H)->GetGridRecord(), Row(C.Row)->GetGridRecord());
    }
    View->GetOptionsCustomize()->SetDataRowSizing(false);
    Layout();
    // On the very edge, where the band would be, only the plain indicator is left once sizing is
    // off.
    EXPECT_EQ(VI()->GetHitTest(TPoint{5, Bottom})->GetHitTestCode(), htRowIndicator)
        << "rows that cannot be sized";
}

TEST_F(TGridTableIndicatorTest, ADoubleClickOnTheSizingEdgeRestoresTheAutomaticHeight) {
    View->GetOptionsCustomize()->SetDataRowSizing(true);
    // A fixed height has to be in force first, or there would be nothing for the double click to
    // undo.
    View->GetOptionsView()->SetDataRowHeight(40);
    Paint();
    const Integer Bottom = Row(0)->Bounds().Bottom;
    TcxCustomGridHitTest* H = VI()->GetHitTest(TPoint{5, Bottom});
    ASSERT_EQ(H->GetHitTestCode(), htRowSizingEdge);
    // The press goes straight to the view info that was hit, with ssDouble in the shift state, so
    // no pair of real clicks has to be timed.
    H->ViewInfo->MouseDown(H, mbLeft, TShiftState{ssLeft, ssDouble});
    // Height 0 stands for automatic. The option changes at once, while the row itself shrinks only
    // with the next layout.
    EXPECT_EQ(View->GetOptionsView()->GetDataRowHeight(), 0);
    Layout();
    EXPECT_LT(Row(0)->Bounds().Height(), 40);
}

TEST_F(TGridTableIndicatorTest, GlyphsOnTheirRows) {
    View->GetOptionsSelection()->SetMultiSelect(true);
    View->GetOptionsView()->SetNewItemRow(true);
    TcxCustomDataController* D = View->GetDataController();
    D->ChangeFocusedRowIndex(0);
    Paint();
    TcxGridNewItemRowViewInfo* NewRow = VI()->GetRowsViewInfo()->GetNewItemRowViewInfo();
    ASSERT_NE(NewRow, nullptr);
    // A glyph is drawn in black in the item's middle; an empty item is
    // the indicator colour there.
    auto Middle = [&](const TRect& R) { return Pixel((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); };
    // Searches the item for a black pixel, leaving out 2 pixels on each side so that its edges are
    // not taken for a glyph.
    auto Glyph = [&](const TRect& R) {
        for (Integer Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
            for (Integer X = R.Left + 2; X < R.Right - 2; ++X)
                if (Pixel(X, Y) == Rgb(clBlack)) return true;
        return false;
    };
    EXPECT_TRUE(Glyph(NewRow->GetIndicatorItem()->Bounds())) << "insert";
    EXPECT_TRUE(Glyph(RowItem(0)->Bounds())) << "arrow";
    EXPECT_FALSE(Glyph(RowItem(1)->Bounds())) << "none";
    EXPECT_EQ(Middle(RowItem(1)->Bounds()), Rgb(clBtnFace));
    D->ChangeRowSelection(0, true);
    D->ChangeRowSelection(2, true);
    // The pixels are those of the last paint, so the selection shows only after painting again.
    Paint();
    EXPECT_EQ(RowItem(0)->GetIndicatorKind(), ikMultiArrow);
    EXPECT_EQ(RowItem(2)->GetIndicatorKind(), ikMultiDot);
    EXPECT_TRUE(Glyph(RowItem(0)->Bounds())) << "multi-arrow";
    EXPECT_TRUE(Glyph(RowItem(2)->Bounds())) << "multi-dot";
    EXPECT_FALSE(Glyph(RowItem(1)->Bounds()));
}

TEST_F(TGridTableIndicatorTest, ARecordBeingEditedOrInsertedShowsTheEditOrInsertGlyph) {
    TcxCustomDataController* D = View->GetDataController();
    D->ChangeFocusedRowIndex(1);
    D->Edit();
    Layout();
    // The edit state is a set of flags, so the one of interest is masked out and not compared as a
    // whole.
    ASSERT_TRUE(D->GetEditState() & dceEdit);
    EXPECT_EQ(RowItem(1)->GetIndicatorKind(), ikEdit) << "edited";
    EXPECT_EQ(RowItem(0)->GetIndicatorKind(), ikNone);
    // The edit of row 1 is given up before the insert, so the glyph that follows comes from the
    // inserted record alone.
    D->Cancel();
    D->Insert();
    Layout();
    ASSERT_TRUE(D->GetEditState() & dceInsert);
    // The inserted record's row is found through the focus. The assertions then make sure that it
    // is an ordinary row, since the new-item row shows the same glyph for a reason of its own.
    const Integer Focused = D->GetFocusedRowIndex();
    ASSERT_GE(Focused, 0);
    ASSERT_FALSE(Row(Focused)->GetGridRecord()->GetIsNewItemRecord());
    EXPECT_EQ(RowItem(Focused)->GetIndicatorKind(), ikInsert) << "inserted, not the new-item row";
    D->Cancel();
}

TEST_F(TGridTableIndicatorTest, ADoubleClickOnAGroupRowsSizingEdgeRestoresItsAutomaticHeight) {
    // Grouping turns row 0 into a group row, whose height and sizing have options apart from those
    // of data rows.
    Column(2)->SetGroupIndex(0);
    View->GetOptionsCustomize()->SetGroupRowSizing(true);
    View->GetOptionsView()->SetGroupRowHeight(40);
    Paint();
    ASSERT_TRUE(Is<TcxGridGroupRowViewInfo>(Row(0)));
    // The row's real height is measured and not taken to be 40, as the comparison at the end is
    // between two laid out heights.
    const Integer Before = Row(0)->Bounds().Height();
    TcxCustomGridHitTest* H = VI()->GetHitTest(TPoint{5, Row(0)->Bounds().Bottom});
    ASSERT_NE(H, nullptr);
    ASSERT_EQ(H->GetHitTestCode(), htRowSizingEdge);
    H->ViewInfo->MouseDown(H, mbLeft, TShiftState{ssLeft, ssDouble});
    EXPECT_EQ(View->GetOptionsView()->GetGroupRowHeight(), 0);
    Layout();
    EXPECT_LT(Row(0)->Bounds().Height(), Before);
}

TEST_F(TGridTableIndicatorTest, EachRowsGlyphIsThePaintersGlyphOfItsKind) {
    View->GetOptionsView()->SetNewItemRow(true);
    TcxCustomDataController* D = View->GetDataController();
    // Every pixel of the item as the look-and-feel painter draws the kind alone.
    auto Matches = [&](TcxGridIndicatorRowItemViewInfo* AItem, TcxIndicatorKind AKind) {
        const TRect B = AItem->Bounds();
        TPaintSurface Surface(B.Width(), B.Height());
        Painter()->DrawIndicatorItem(&Surface.Canvas, TRect{0, 0, B.Width(), B.Height()}, AKind,
                                     AItem->Params().Color, TcxDrawBackgroundEvent());
        for (Integer Y = 0; Y < B.Height(); ++Y)
            for (Integer X = 0; X < B.Width(); ++X)
                if (Pixel(B.Left + X, B.Top + Y) != Surface.Pixel(X, Y)) return false;
        return true;
    };
    // Selections made in the multi-select cases are not cleared. The edit case comes after them
    // but switches multi-select off again, so the old selection does not affect its glyph.
    struct TCase {
        const char* What;
        bool MultiSelect, Editing;
        Integer Row; // -1: the new-item row
        TcxIndicatorKind Kind;
    } Cases[] = {
        {"insert", false, false, -1, ikInsert},   {"arrow", false, false, 0, ikArrow},
        {"none", false, false, 1, ikNone},        {"multi-arrow", true, false, 0, ikMultiArrow},
        {"multi-dot", true, false, 2, ikMultiDot}, {"edit", false, true, 0, ikEdit},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        View->GetOptionsSelection()->SetMultiSelect(C.MultiSelect);
        // The focus is put on row 0 each time, which is where the arrow, multi-arrow and edit
        // cases look.
        D->ChangeFocusedRowIndex(0);
        if (C.MultiSelect) {
            D->ChangeRowSelection(0, true);
            D->ChangeRowSelection(2, true);
        }
        if (C.Editing) D->Edit();
        Paint();
        TcxGridIndicatorRowItemViewInfo* Item =
            C.Row == -1 ? VI()->GetRowsViewInfo()->GetNewItemRowViewInfo()->GetIndicatorItem() : RowItem(C.Row);
        // The kind is asserted before the pixels, so a wrong state is told apart from a wrong
        // drawing.
        ASSERT_EQ(Item->GetIndicatorKind(), C.Kind);
        EXPECT_TRUE(Matches(Item, C.Kind));
        // The item must also differ from the five other kinds. Otherwise a painter that drew the
        // same thing for each of them would pass.
        for (TcxIndicatorKind Other : {ikNone, ikArrow, ikEdit, ikInsert, ikMultiDot, ikMultiArrow})
            if (Other != C.Kind) {
                EXPECT_FALSE(Matches(Item, Other)) << "not the glyph of kind " << Other;
            }
        // Ends the edit so that the record is not left open after its case.
        if (C.Editing) D->Cancel();
    }
}

} // namespace

// Made through its class reference, as streaming makes a class by name, an
// item has no container to join; it is made and freed without one.
TEST(TGridIndicatorItemClassTest, MadeByClassReferenceWithoutAContainer) {
    // The casts bring the four class references to one type, which a braced list in a range loop
    // needs.
    for (TMetaClass const* Class :
         {static_cast<TMetaClass const*>(TcxCustomGridIndicatorItemViewInfo::ClassRef()),
          static_cast<TMetaClass const*>(TcxGridIndicatorHeaderItemViewInfo::ClassRef()),
          static_cast<TMetaClass const*>(TcxGridIndicatorRowItemViewInfo::ClassRef()),
          static_cast<TMetaClass const*>(TcxGridIndicatorFooterItemViewInfo::ClassRef())}) {
        // The pointer owns the new item and frees it at the end of each turn, so destruction
        // without a container is exercised as well as creation.
        std::unique_ptr<TObject> Item(Class->NewInstance());
        ASSERT_NE(nullptr, Item) << Class->ClassName();
        // The dynamic cast checks that the class reference really made an indicator item; a static
        // one would accept any object.
        auto* Made = dynamic_cast<TcxCustomGridIndicatorItemViewInfo*>(Item.get());
        ASSERT_NE(nullptr, Made) << Class->ClassName();
        EXPECT_EQ(nullptr, Made->GetContainer());
    }
}
