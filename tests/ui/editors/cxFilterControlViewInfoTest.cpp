/*
 * Checks how a filter control lays out, hit-tests, paints and scrolls its rows. The fixture puts a
 * control on a form and holds a one-row data source, which most tests link to the control before
 * adding conditions or groups. Geometry tests change the model, call Layout() and read the
 * rectangles kept in the rows and the view info. Painting tests go through Changed(), Repaint()
 * and Pump() instead, and then sample pixels of the window. Expected row and text sizes come from
 * RowStep and from text measured on a separate canvas, so they don't depend on one particular
 * font.
 */
#include "ui/editors/cxFilterControlViewInfo.h"

#include "ControlTestSupport.h"
#include "FilterControlTestSupport.h"
#include "platform/rtl/Arith.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Backend.h"
#include "platform/rtl/Unicode.h"
#include "ui/editframework/cxFormats.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/editors/cxButtonEdit.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/foundation/cxCanvas.h"

#include <gtest/gtest.h>

namespace {

TPoint Centre(const TRect& R) {
    return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

} // namespace

// Holds the data, the control and a measuring canvas for one test. Canvas is built from Bitmap, so
// Bitmap has to stay declared before it.
class cxFilterControlViewInfoTest : public TControlTest {
public:
    void SetUp() override {
        TControlTest::SetUp();
        D = std::make_unique<TFilterFixtureData>(std::vector<TFilterFixtureData::TRow>{{1, "a", 2}});
        Control = new TcxFilterControl(Form);
        Control->SetParent(Form);
        Control->SetBounds(0, 0, 380, 260);
        Pump();
    }
    // D is released last, because the control may still be linked to D->Link while the base class
    // tears down. The control pointer is cleared and not deleted, since the control was created
    // with Form as its owner.
    void TearDown() override {
        Control = nullptr;
        TControlTest::TearDown();
        D.reset();
    }
    // Recalculates before returning, so a test has to call it again after changing fonts, values
    // or HotInfo if it wants current rectangles.
    TcxFilterControlViewInfo* Layout() {
        Control->GetViewInfo()->Calculate();
        return Control->GetViewInfo();
    }
    // Measured the way the layout measures, on a canvas of its own.
    Integer FontHeight(TFont* F) { return Canvas.FontHeight(F); }
    Integer TextWidth(TFont* F, const char* S) {
        Canvas.SetFont(F);
        return Canvas.TextWidth(S);
    }
    std::unique_ptr<TFilterFixtureData> D;
    TcxFilterControl* Control = nullptr;
    TBitmap Bitmap;
    TcxCanvas Canvas{Bitmap.GetCanvas()};
};

TEST_F(cxFilterControlViewInfoTest, WithoutALinkOnlyTheDisabledRootAndAddButton) {
    TcxFilterControlViewInfo* V = Layout();
    EXPECT_FALSE(V->Enabled);
    EXPECT_EQ(Control->GetRowCount(), 1);
    EXPECT_EQ(Control->GetRoot()->ButtonDrawState, cxbsDisabled);
    EXPECT_EQ(V->AddConditionState, cxbsDisabled);
    EXPECT_EQ(V->NewConditionText, "press the button to add a new condition");
    TRect Client = Control->GetClientBounds();
    EXPECT_EQ(V->FocusRect.Left, Client.Left + 2);
    EXPECT_EQ(V->FocusRect.Top, Client.Top + 2);
    EXPECT_EQ(V->FocusRect.Right, Client.Right - 2);
    EXPECT_EQ(V->FocusRect.Bottom, Client.Bottom - 2);
    EXPECT_EQ(Control->GetRoot()->BoolOperatorCaption, "AND");
}

// The row step has to satisfy two demands: one and a half times the tallest font, and the height
// of the value editor. Each font is enlarged on its own to see which demand wins.
TEST_F(cxFilterControlViewInfoTest, RowStepFollowsTheLargestFontOrTheValueEditor) {
    TcxFilterControlViewInfo* V = Layout();
    EXPECT_EQ(V->ValueMinWidth, 12 * TextWidth(Control->GetFont(), "0"));
    const Integer Plain = V->RowStep;
    EXPECT_GE(Plain, MulDiv(FontHeight(Control->GetFont()), 3, 2));
    Control->GetFontItem()->SetHeight(-40);
    V = Layout();
    EXPECT_EQ(V->RowStep, MulDiv(FontHeight(Control->GetFontItem()), 3, 2));
    // The item font goes back to the control's height, otherwise it would still set the step and
    // hide the effect of the value font.
    Control->GetFontItem()->SetHeight(Control->GetFont()->GetHeight());
    // The value font alone counts through the editor that shows "Yy".
    Control->GetFontValue()->SetHeight(-40);
    V = Layout();
    EXPECT_GT(V->RowStep, MulDiv(FontHeight(Control->GetFontValue()), 3, 2));
    EXPECT_GT(V->RowStep, Plain);
}

TEST_F(cxFilterControlViewInfoTest, RowsAreIndentedByLevelAndHitByPart) {
    Control->SetLinkComponent(&D->Link);
    TcxGroupViewInfo* G = Control->AddGroup(nullptr);
    // The cast relies on a new group already holding a condition as its first row.
    auto* C = static_cast<TcxConditionViewInfo*>(G->GetRow(0));
    C->SetItemIndex(2);
    C->SetOperator(coInList);
    C->GetValues()->GetValue(0)->Value = Variant(4);
    C->GetValues()->GetValue(0)->ValueCaption = "4";
    TcxFilterControlViewInfo* V = Layout();
    EXPECT_TRUE(V->Enabled);
    // The indent grows by one step a level. With a step of 20 the group is indented by 20 and the
    // condition by 40, and the condition's button starts 4 pixels further on, 44 from the row's
    // left edge.
    const Integer Step = V->RowStep;
    EXPECT_EQ(Control->GetRoot()->RowBounds.Bottom - Control->GetRoot()->RowBounds.Top, Step);
    EXPECT_EQ(G->Indent, Step);
    EXPECT_EQ(C->Indent, 2 * Step);
    EXPECT_EQ(C->ButtonBounds.Left, C->RowBounds.Left + C->Indent + 4);
    EXPECT_EQ(C->ButtonBounds.Right - C->ButtonBounds.Left, 3 * TextWidth(Control->GetFont(), "0"));
    EXPECT_EQ(C->RowBounds.Top, G->RowBounds.Bottom);
    EXPECT_GT(C->GetValues()->PlusBounds.Left, C->GetValues()->GetValue(0)->ValueBounds.Right);
    EXPECT_EQ(V->NewConditionBounds.Left, C->RowBounds.Left + C->Indent + 4);

    struct Case {
        const char* Name;
        TPoint At;
        TcxFilterRowPart Part;
        TcxCustomRowViewInfo* Row;
        Integer ValueIndex;
    };
    // The value index is -1 unless a value itself is hit. The add-condition button and a point
    // outside the control both report the root as their row, while the group's text reports its
    // own row with no part.
    const Case Cases[] = {
        {"root button", Centre(Control->GetRoot()->ButtonBounds), rpButton, Control->GetRoot(), -1},
        {"group operator", Centre(G->BoolOperatorBounds), rpBoolOperator, G, -1},
        {"item", Centre(C->ItemBounds), rpItem, C, -1},
        {"operator", Centre(C->OperatorBounds), rpOperator, C, -1},
        {"value", Centre(C->GetValues()->GetValue(0)->ValueBounds), rpValue, C, 0},
        {"add value", Centre(C->GetValues()->PlusBounds), rpAddValue, C, -1},
        {"add condition", Centre(V->NewConditionBounds), rpAddCondition, Control->GetRoot(), -1},
        {"group text", Centre(G->GroupTextBounds), rpNone, G, -1},
        {"outside", TPoint{-5, -5}, rpNone, Control->GetRoot(), -1},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        TcxFilterRowPartInfo Hit = V->GetHitInfo(TShiftState{}, K.At);
        EXPECT_EQ(Hit.Part, K.Part);
        EXPECT_EQ(Hit.Row, K.Row);
        EXPECT_EQ(Hit.ValueIndex, K.ValueIndex);
    }
}

TEST_F(cxFilterControlViewInfoTest, AHotValueIsAtLeastTwelveZerosWide) {
    Control->SetLinkComponent(&D->Link);
    TcxConditionViewInfo* C = Control->AddCondition(nullptr);
    C->GetValues()->GetValue(0)->Value = Variant(1);
    C->GetValues()->GetValue(0)->ValueCaption = "1";
    TcxFilterControlViewInfo* V = Layout();
    const TRect Cold = C->GetValues()->GetValue(0)->ValueBounds;
    // Without this the equality below would prove little, as a caption already wider than the
    // minimum would hide the widening.
    ASSERT_LT(Cold.Right - Cold.Left, V->ValueMinWidth);
    Control->HotInfo = TcxFilterRowPartInfo{rpValue, {}, {}, C, 0};
    V = Layout();
    const TRect Hot = C->GetValues()->GetValue(0)->ValueBounds;
    EXPECT_EQ(Hot.Right - Hot.Left, V->ValueMinWidth);
    // A Null value is measured as the null text.
    C->GetValues()->GetValue(0)->Value = Null();
    // Clearing the hot state lifts the twelve-zero minimum, so the width measured next comes from
    // the text.
    Control->HotInfo = TcxFilterRowPartInfo{};
    V = Layout();
    const TRect Empty = C->GetValues()->GetValue(0)->ValueBounds;
    EXPECT_GE(Empty.Right - Empty.Left, TextWidth(Control->GetFontValue(), "<empty>"));
}

// The control follows the regional formats for as long as it lives: a
// change of them lays it out again.
TEST_F(cxFilterControlViewInfoTest, ARegionalFormatChangeLaysTheControlOutAgain) {
    // The count is compared with its starting figure because other objects, the fixture's own
    // control among them, may already be listening. It must return to exactly that figure, or the
    // controller would keep a listener for a deleted control.
    const Integer Before = GetFormatController()->ListenerCount();
    auto* Other = new TcxFilterControl(nullptr);
    EXPECT_GT(GetFormatController()->ListenerCount(), Before);
    delete Other;
    EXPECT_EQ(GetFormatController()->ListenerCount(), Before);

    Control->SetLinkComponent(&D->Link);
    TcxConditionViewInfo* C = Control->AddCondition(nullptr);
    Layout();
    const Integer Narrow = C->ItemBounds.Right - C->ItemBounds.Left;
    // Layout() is not called after the title changes, so the wider bounds show that the
    // notification itself recalculated them.
    C->ItemTitle = "a much longer caption than before";
    GetFormatController()->NotifyListeners();
    EXPECT_GT(C->ItemBounds.Right - C->ItemBounds.Left, Narrow);
}

// A check-box value is drawn by its display text; a Null value by the
// control's own text editor showing NullString, whatever the column's editor.
TEST_F(cxFilterControlViewInfoTest, ValuesAreDrawnAsTheirTexts) {
    TcxCheckBoxProperties Check;
    Check.SetDisplayChecked(AnsiToWide("Yes"));
    Check.SetDisplayUnchecked(AnsiToWide("No"));
    D->Link.Columns[1].Properties = &Check;
    Control->SetLinkComponent(&D->Link);
    Control->SetNullString("(none)");
    TcxConditionViewInfo* C = Control->AddCondition(nullptr);
    C->SetItemIndex(1);
    C->SetOperator(coEqual);
    C->GetValues()->GetValue(0)->Value = Variant(true);
    C->GetValues()->GetValue(0)->ValueCaption = "Yes";
    TcxConditionViewInfo* N = Control->AddCondition(nullptr);
    N->SetItemIndex(0);
    N->SetOperator(coEqual);
    Layout();
    // The cast gives null for a view that is not a text view, so passing it already shows that a
    // text editor draws the check-box value.
    auto* Shown = dynamic_cast<TcxCustomTextEditViewInfo*>(C->GetValues()->GetValue(0)->GetViewInfo());
    ASSERT_NE(Shown, nullptr);
    EXPECT_EQ(Shown->Text, "Yes");
    auto* Empty = dynamic_cast<TcxCustomTextEditViewInfo*>(N->GetValues()->GetValue(0)->GetViewInfo());
    ASSERT_NE(Empty, nullptr);
    EXPECT_EQ(Empty->Text, "(none)");
    std::unique_ptr<TcxCustomEditViewInfo> Plain(Control->GetDefaultProperties()->CreateViewInfo());
    EXPECT_EQ(Empty->ClassType(), Plain->ClassType());
}

// A hot value shows its buttons only when they belong to a drop-down or
// spin editor; a button edit's own buttons stay off.
TEST_F(cxFilterControlViewInfoTest, OnlyDropDownAndSpinValuesShowTheirButtons) {
    TcxButtonEditProperties Buttoned;
    ASSERT_GT(Buttoned.GetButtons()->GetVisibleCount(), 0);
    D->Link.Columns[1].Properties = &Buttoned;
    Control->SetLinkComponent(&D->Link);
    struct Case {
        Integer Item;
        Variant Value;
        bool Buttons;
    };
    const Case Cases[] = {{0, Variant(4), true}, {1, Variant("ab"), false}};
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Item);
        TcxConditionViewInfo* C = Control->AddCondition(nullptr);
        C->SetItemIndex(K.Item);
        C->SetOperator(coEqual);
        C->GetValues()->GetValue(0)->Value = K.Value;
        C->GetValues()->GetValue(0)->ValueCaption = VarToStr(K.Value);
        // The hot state moves to the condition added in this pass. Conditions from earlier passes
        // stay in the control but are no longer hot.
        Control->HotInfo = TcxFilterRowPartInfo{rpValue, {}, {}, C, 0};
        Layout();
        TcxCustomEditViewInfo* E = C->GetValues()->GetValue(0)->GetViewInfo();
        ASSERT_NE(E, nullptr);
        EXPECT_EQ(E->GetButtonCount() > 0, K.Buttons);
        // Laying out leaves the row's editor properties as they were.
        EXPECT_GT(C->GetValueEditorProperties()->GetButtons()->GetVisibleCount(), 0);
    }
}

TEST_F(cxFilterControlViewInfoTest, PaintsDottedLevelLinesAndTheHotValueOnWindowColour) {
    Control->SetLinkComponent(&D->Link);
    TcxGroupViewInfo* G = Control->AddGroup(nullptr);
    auto* C = static_cast<TcxConditionViewInfo*>(G->GetRow(0));
    C->GetValues()->GetValue(0)->Value = Variant(7);
    C->GetValues()->GetValue(0)->ValueCaption = "7";
    Control->HotInfo = TcxFilterRowPartInfo{rpValue, {}, {}, C, 0};
    Control->Changed();
    Control->Repaint();
    Pump();
    const std::string Png = testing::TempDir() + "keldro-filter-control.png";
    EXPECT_TRUE(SaveWindowPng(Control->GetHandle(), Png.c_str()));
    HWND W = Control->GetHandle();
    // The condition's vertical line hangs under the group's button centre.
    const Integer X = G->ButtonBounds.Left + (C->ButtonBounds.Right - C->ButtonBounds.Left) / 2;
    const COLORREF Dark = ColorToRGB(cl3DDkShadow), Face = ColorToRGB(Control->GetColor());
    int DarkDots = 0, FaceDots = 0;
    // A dotted line alternates dark and face pixels, so six in a row hold three of each whichever
    // comes first. A solid line would give 6 and 0, and a third colour would leave the sum short
    // of 6.
    for (Integer Y = C->RowBounds.Top; Y < C->RowBounds.Top + 6; ++Y) {
        const COLORREF P = TestWindowPixel(W, X, Y);
        DarkDots += P == Dark;
        FaceDots += P == Face;
    }
    EXPECT_EQ(DarkDots, 3);
    EXPECT_EQ(FaceDots, 3);
    const TRect& Hot = C->GetValues()->GetValue(0)->ValueBounds;
    EXPECT_EQ(TestWindowPixel(W, (Hot.Left + Hot.Right) / 2, (Hot.Top + Hot.Bottom) / 2),
              ColorToRGB(clWindow));
    // Without level lines the column is plain face colour.
    Control->SetShowLevelLines(false);
    Control->Repaint();
    Pump();
    EXPECT_EQ(TestWindowPixel(W, X, C->RowBounds.Top), Face);
}

TEST_F(cxFilterControlViewInfoTest, RowsComeBackDownAfterDeletesAndScrollingIsClamped) {
    Control->SetLinkComponent(&D->Link);
    for (int I = 0; I < 30; ++I)
        Control->AddCondition(nullptr);
    TcxFilterControlViewInfo* V = Layout();
    const TRect Client = Control->GetClientBounds();
    const Integer Visible = (Client.Bottom - Client.Top) / V->RowStep;
    Control->SetTopRow(1000);
    // The last possible top row leaves a line for the add-condition button. With 31 rows and 12
    // lines fitting, the limit is 31 - 12 + 1 = 20: rows 20 to 30 take eleven lines and the button
    // takes the twelfth.
    EXPECT_EQ(Control->GetTopRow(), Control->GetRowCount() - Visible + 1);
    Control->SetTopRow(-3);
    EXPECT_EQ(Control->GetTopRow(), 0);
    Control->SetTopRow(5);
    EXPECT_EQ(Control->GetTopRow(), 5);
    // Top is passed by reference: it goes in as 0 and comes back as 6, the position reached from
    // row 5.
    Integer Top = 0;
    Control->Scroll(sbVertical, scLineDown, Top);
    EXPECT_EQ(Control->GetTopRow(), 6);
    EXPECT_EQ(Top, 6);
    // Scrolled to the end, deleting rows pulls the rest down while there is
    // room for a row below the add-condition button.
    Control->SetTopRow(1000);
    const Integer End = Control->GetTopRow();
    for (int I = 0; I < 5; ++I)
        Control->RemoveRow(Control->GetRow(Control->GetRowCount() - 1));
    // Layout() is not called here, so the checks that follow show that RemoveRow brought the
    // bounds up to date itself.
    V = Control->GetViewInfo();
    EXPECT_LT(Control->GetTopRow(), End);
    EXPECT_GT(Control->GetTopRow(), 0);
    EXPECT_LT(Client.Bottom - V->NewConditionBounds.Bottom, V->RowStep + 2);
    while (Control->GetRowCount() > 3)
        Control->RemoveRow(Control->GetRow(Control->GetRowCount() - 1));
    EXPECT_EQ(Control->GetTopRow(), 0);
    // The horizontal limit is the widest row less the client width, plus 1, and not below 0. A row
    // 500 wide in a client area of 376 stops at 125, and one 300 wide stops at 0.
    Control->SetLeftPos(1 << 20);
    EXPECT_EQ(Control->GetLeftPos(), std::max<Integer>(V->WidestRow - (Client.Right - Client.Left) + 1, 0));
}

TEST_F(cxFilterControlViewInfoTest, ALastChildGetsHalfALineAndADisabledControlIsEmbossed) {
    Control->SetLinkComponent(&D->Link);
    TcxConditionViewInfo* C = Control->AddCondition(nullptr);
    Control->Changed();
    Control->Repaint();
    Pump();
    HWND W = Control->GetHandle();
    const COLORREF Dark = ColorToRGB(cl3DDkShadow);
    const Integer X =
        Control->GetRoot()->ButtonBounds.Left + (C->ButtonBounds.Right - C->ButtonBounds.Left) / 2;
    // The condition is the root's last child, so its line ends halfway down the row. For a row 21
    // high Half is 10: offsets 0 to 9 count as Upper and 10 to 20 as Lower.
    const Integer Half = (C->RowBounds.Bottom - C->RowBounds.Top) / 2;
    int Upper = 0, Lower = 0;
    for (Integer Y = C->RowBounds.Top; Y < C->RowBounds.Bottom; ++Y)
        (Y < C->RowBounds.Top + Half ? Upper : Lower) += TestWindowPixel(W, X, Y) == Dark;
    EXPECT_GT(Upper, 0);
    EXPECT_EQ(Lower, 0);

    Control->SetEnabled(false);
    Control->Changed();
    Control->Repaint();
    Pump();
    const TRect& T = C->ItemBounds;
    // Embossed text shows in both the shadow and the highlight colour, so each must occur within
    // the item's bounds. The ordinary text colour, looked for here as clGreen, must be gone.
    int Shadow = 0, Light = 0, Plain = 0;
    for (Integer Y = T.Top; Y < T.Bottom; ++Y)
        for (Integer Xx = T.Left; Xx < T.Right; ++Xx) {
            const COLORREF P = TestWindowPixel(W, Xx, Y);
            Shadow += P == ColorToRGB(clBtnShadow);
            Light += P == ColorToRGB(clBtnHighlight);
            Plain += P == ColorToRGB(clGreen);
        }
    EXPECT_GT(Shadow, 0);
    EXPECT_GT(Light, 0);
    EXPECT_EQ(Plain, 0);
    EXPECT_EQ(C->ButtonDrawState, cxbsDisabled);
}
