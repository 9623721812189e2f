// The filter bar: when it shows, its height and text, where its buttons go
// and what a click on each does.
#include "TablePartsTestSupport.h"

#include "platform/rtl/Arith.h"
#include "ui/data/cxDataFilter.h"
#include "ui/data/cxFilter.h"

namespace {

// Each test starts with six records and no filter of its own; SetFilter adds one where a test
// needs it. Bar and Button look their objects up again at every call, so after a Layout or Paint
// they give the current ones and need not be kept.
class TGridTableFilterTest : public TTablePartsTest {
protected:
    void SetUp() override {
        TTablePartsTest::SetUp();
        Fill(6);
    }
    TcxDataFilterCriteria* Filter() { return View->GetDataController()->GetFilter(); }
    // Count > 2: the records whose count passes.
    void SetFilter() {
        // The item and the active flag are set within one update, and the two calls must stay
        // paired. With counts 0 to 5 the filter passes three of the six records: 3, 4 and 5.
        Filter()->BeginUpdate();
        Filter()->AddItem(nullptr, Column(1), foGreater, Variant(2), "2");
        Filter()->SetActive(true);
        Filter()->EndUpdate();
    }
    TcxGridFilterViewInfo* Bar() { return VI()->GetFilterViewInfo(); }
    // Buttons are known by index throughout: 0 closes, 1 activates, 2 customizes.
    TcxCustomGridFilterButtonViewInfo* Button(Integer I) { return Bar()->GetButtonsViewInfo()->GetItem(I); }
};

TEST_F(TGridTableFilterTest, TheBarShowsByFilteringVisibleAndTheFilter) {
    struct TCase {
        TcxGridTableFilterVisible Visible;
        bool Filtered;
        bool Shown;
    } Cases[] = {{fvNever, false, false},  {fvNever, true, false},  {fvNonEmpty, false, false},
                 {fvNonEmpty, true, true}, {fvAlways, false, true}, {fvAlways, true, true}};
    // The footer is here only as a neighbour: its bottom edge shows where the bar's space begins.
    View->GetOptionsView()->SetFooter(true);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Visible << " filtered " << C.Filtered);
        // The filter outlives a turn of the loop. Without this the unfiltered fvNonEmpty case
        // would inherit the filter of the fvNever case before it and show the bar.
        Filter()->Clear();
        if (C.Filtered) SetFilter();
        View->GetFiltering()->SetVisible(C.Visible);
        Layout();
        EXPECT_EQ(Bar()->GetVisible(), C.Shown);
        EXPECT_EQ(Bar()->GetHeight() > 0, C.Shown);
        // The footer sits on the bar, or at the site's bottom without one.
        const Integer Bottom = C.Shown ? Bar()->Bounds().Top : VI()->GetSiteControl()->GetClientRect().Bottom;
        EXPECT_EQ(VI()->GetFooterViewInfo()->Bounds().Bottom, Bottom);
        if (C.Shown) {
            EXPECT_EQ(Bar()->Bounds().Bottom, VI()->GetSiteControl()->GetClientRect().Bottom);
        }
    }
}

TEST_F(TGridTableFilterTest, AnEmptyFilterShowsItsTextAndOnlyTheCustomizeButton) {
    View->GetFiltering()->SetVisible(fvAlways);
    Layout();
    EXPECT_EQ(Bar()->GetTextField(), "<Filter is Empty>");
    // Close and activate have nothing to act on while the filter is empty, so a bar forced on by
    // fvAlways leaves them out.
    EXPECT_FALSE(Button(0)->GetVisible()) << "close";
    EXPECT_FALSE(Button(1)->GetVisible()) << "activate";
    ASSERT_TRUE(Button(2)->GetVisible()) << "customize";
    EXPECT_EQ(Button(2)->GetTextField(), "Customize...");
    View->GetFiltering()->SetCustomizeDialog(false);
    Layout();
    EXPECT_FALSE(Button(2)->GetVisible());
    // No button: the text alone sets the height.
    EXPECT_EQ(Bar()->GetHeight(), LineHeight() + 4 + 6);
}

TEST_F(TGridTableFilterTest, ButtonsGoFromTheEndsAndTheTextBetweenThem) {
    SetFilter();
    View->GetFiltering()->SetVisible(fvAlways);
    Layout();
    const TRect R = Bar()->Bounds();
    const TRect Close = Button(0)->Bounds(), Activate = Button(1)->Bounds(), Customize = Button(2)->Bounds();
    // For the customize button the expected width and height are its own, so that row checks only
    // its left edge and its centring; the width is worked out from the caption further down.
    struct TCase {
        const char* What;
        TRect Bounds;
        Integer Left, Width, Height;
    } Cases[] = {
        {"close", Close, R.Left + 4, 16, 14},
        {"activate", Activate, Close.Right + 4, 13, 13},
        {"customize", Customize, R.Right - 4 - Customize.Width(), Customize.Width(), Customize.Height()},
    };
    Integer Tallest = 0;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(C.Bounds.Left, C.Left);
        EXPECT_EQ(C.Bounds.Width(), C.Width);
        EXPECT_EQ(C.Bounds.Height(), C.Height);
        // Centred means equal space above and below: in a bar from 100 to 123 a button 13 high
        // starts at (223 - 13) / 2 = 105 and ends at 118.
        EXPECT_EQ(C.Bounds.Top, MulDiv(R.Top + R.Bottom - C.Height, 1, 2)) << "centred";
        Tallest = std::max(Tallest, C.Height);
    }
    // The caption with 4 around it, the button's borders and text offsets.
    const Integer Border = Painter()->GetButtonBorderSize(cxbsNormal),
                  Offset = Painter()->GetButtonTextOffset();
    TcxCanvas* Canvas = VI()->GetCanvas();
    // The canvas measures with its current font, so the bar's font must be set before both the
    // width and the height are compared.
    Canvas->SetFont(Bar()->Params().Font);
    EXPECT_EQ(Customize.Width(), Canvas->TextWidth("Customize...") + 4 + 2 * Border + 2 * Offset);
    // The taller need wins: a text 13 high asks for 23 and a button 17 high for 25, so the bar
    // would be 25.
    EXPECT_EQ(Bar()->GetHeight(), std::max(Canvas->TextHeight(Bar()->GetTextField()) + 10, Tallest + 8));
    TRect Text;
    Bar()->GetTextAreaBounds(Text);
    // With the bar at 0, close takes 4 to 20 and activate 24 to 37, and the text starts at 46. It
    // thus keeps 9 from activate, and on the right the same 9 from customize.
    EXPECT_EQ(Text.Left, R.Left + 2 + (16 + 4) + (13 + 4) + 4 + 3);
    EXPECT_EQ(Text.Right, R.Right - 2 - (Customize.Width() + 4 + 4) - 3);
    EXPECT_EQ(Bar()->GetTextField(), Filter()->GetFilterCaption());
}

TEST_F(TGridTableFilterTest, ClickingActivateTwiceRestoresAndCloseEmptiesTheFilter) {
    SetFilter();
    View->GetFiltering()->SetVisible(fvAlways);
    Paint();
    TcxControl* Site = View->GetSite();
    // The bounds are read at each click, since the click before may have moved the buttons, and
    // Pump runs before the caller looks at the result.
    auto ClickButton = [&](Integer AIndex) {
        const TRect B = Button(AIndex)->Bounds();
        Click(Site, (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
        Pump();
    };
    ASSERT_TRUE(Filter()->GetActive());
    ClickButton(1);
    EXPECT_FALSE(Filter()->GetActive());
    // Switching off keeps the items, which is what lets the second click bring the same filter
    // back; only close removes them.
    EXPECT_FALSE(Filter()->IsEmpty()) << "switched off, still there";
    ClickButton(1);
    EXPECT_TRUE(Filter()->GetActive());
    ClickButton(0);
    EXPECT_TRUE(Filter()->IsEmpty());
    EXPECT_EQ(View->GetDataController()->GetFilteredRecordCount(), 6);
}

TEST_F(TGridTableFilterTest, APressedButtonHoldsTheMouseUntilReleased) {
    SetFilter();
    View->GetFiltering()->SetVisible(fvAlways);
    Paint();
    TcxControl* Site = View->GetSite();
    const TRect B = Button(1)->Bounds();
    Press(Site, B.Left + 2, B.Top + 2);
    EXPECT_EQ(Button(1)->GetState(), gcsPressed);
    EXPECT_EQ(Site->GetMouseCaptureObject(), Button(1));
    // Off the button and released there: no click.
    MoveTo(Site, B.Left - 30, B.Top + 2);
    Release(Site, B.Left - 30, B.Top + 2);
    Pump();
    // The capture must end with the release wherever the mouse is, or later mouse input would
    // still go to the button.
    EXPECT_EQ(Site->GetMouseCaptureObject(), nullptr);
    EXPECT_TRUE(Filter()->GetActive());
}

TEST_F(TGridTableFilterTest, ButtonsAreHitByKindAndThePressedCustomizeCaptionSinks) {
    SetFilter();
    View->GetFiltering()->SetVisible(fvAlways);
    Layout();
    struct TCase {
        Integer Button;
        Integer Code;
    } Cases[] = {{0, htFilterCloseButton}, {1, htFilterActivateButton}, {2, htFilterCustomizeButton}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Button);
        const TRect B = Button(C.Button)->Bounds();
        TcxCustomGridHitTest* H = VI()->GetHitTest(TPoint{(B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2});
        ASSERT_NE(H, nullptr);
        EXPECT_EQ(H->GetHitTestCode(), C.Code);
    }
    // The local variable hides the method of the same name, hence the explicit this.
    const TRect Bar = this->Bar()->Bounds();
    // One pixel in from the corner is clear of the close button, which starts 4 in.
    TcxCustomGridHitTest* H = VI()->GetHitTest(TPoint{Bar.Left + 1, Bar.Top + 1});
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->GetHitTestCode(), htFilter) << "the bar between its buttons";

    TcxCustomGridFilterButtonViewInfo* Customize = Button(2);
    TRect Normal, Pressed;
    Customize->GetTextAreaBounds(Normal);
    Customize->SetState(gcsPressed);
    // The shift belongs to the painter's pressed state, so the mapping is settled first; the state
    // is set directly here, with no mouse involved.
    ASSERT_EQ(Painter()->GetButtonSymbolState(Customize->GetButtonState()), cxbsPressed);
    Customize->GetTextAreaBounds(Pressed);
    Customize->SetState(gcsNone);
    EXPECT_EQ(Pressed.Left, Normal.Left + 1);
    EXPECT_EQ(Pressed.Top, Normal.Top + 1);
}

} // namespace
