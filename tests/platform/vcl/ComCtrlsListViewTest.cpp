// The list view of large icons: cells in wrapped rows, a click selecting the
// item under it or none, arrows moving the selection, a double-click only
// on an item.
#include "VclInputSupport.h"
#include "VclTestSupport.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ImgList.h"

namespace {

// Changes collects the selected index at each OnSelectItem call, so a test can compare the whole
// sequence of selections and not just the last one.
struct ListViewTest : TVclFormTest {
    // The control is three cells wide plus 10 pixels, so item 3 starts the second row.
    // OnSelectItem is attached after the items are added, so Changes holds only what happens
    // later. The form is shown and pumped before the list is returned, because the tests click,
    // focus and read pixels.
    TListView* NewList(int Items) {
        auto* L = new TListView(Form);
        L->SetParent(Form);
        L->SetBounds(10, 10, 3 * TListView::IconCellWidth + 10, 200);
        for (int I = 0; I < Items; ++I) L->AddItem("Template " + std::to_string(I + 1));
        L->OnSelectItem = [this, L](TObject*) { Changes.push_back(L->GetItemIndex()); };
        Form->Show();
        Pump();
        return L;
    }
    // TestClick takes screen coordinates, hence the conversion. The point is halfway across the
    // cell and 20 pixels below its top.
    TPoint Centre(TListView* L, int Index) {
        const TRect R = L->ItemRect(Index);
        return L->ClientToScreen(TPoint{(R.Left + R.Right) / 2, R.Top + 20});
    }
    std::vector<Integer> Changes;
};

} // namespace

TEST_F(ListViewTest, CellsWrapAtTheClientWidth) {
    TListView* L = NewList(5);
    const int W = TListView::IconCellWidth, H = TListView::IconCellHeight;
    const struct {
        int Index, Left, Top;
    } Cases[] = {{0, 0, 0}, {2, 2 * W, 0}, {3, 0, H}, {4, W, H}};
    for (const auto& C : Cases) {
        EXPECT_EQ(L->ItemRect(C.Index).Left, C.Left) << C.Index;
        EXPECT_EQ(L->ItemRect(C.Index).Top, C.Top) << C.Index;
        EXPECT_EQ(L->ItemAtPos(C.Left + 5, C.Top + 5), C.Index);
    }
    EXPECT_EQ(L->ItemAtPos(2 * W + 5, H + 5), -1); // the empty cell after the last
    EXPECT_EQ(L->ItemAtPos(3 * W + 2, 5), -1);     // right of the last column
    // Index 5 is one past the last item; its rectangle comes back with a zero right edge instead
    // of an error.
    EXPECT_EQ(L->ItemRect(5).Right, 0);
    L->Clear();
    EXPECT_EQ(L->GetCount(), 0);
    EXPECT_EQ(L->GetItemIndex(), -1);
}

TEST_F(ListViewTest, ClicksAndKeysSelect) {
    TListView* L = NewList(5);
    TPoint P = Centre(L, 1);
    TestClick(P.x, P.y);
    Pump();
    EXPECT_EQ(L->GetItemIndex(), 1);
    EXPECT_TRUE(L->Focused());
    // Down moves by a whole row: from 1 to 1 + 3 = 4.
    TestKeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ(L->GetItemIndex(), 4);
    TestKeyPress(VK_RIGHT); // stays on the last
    TestKeyPress(VK_HOME);
    Pump();
    EXPECT_EQ(L->GetItemIndex(), 0);
    // This point lies in the third cell of the second row, which would be item 5; the five items
    // end at 4.
    const TPoint Empty = L->ClientToScreen(TPoint{2 * TListView::IconCellWidth + 10, TListView::IconCellHeight + 10});
    TestClick(Empty.x, Empty.y);
    Pump();
    EXPECT_EQ(L->GetItemIndex(), -1);
    // There is one entry for each real change. The Right key pressed on the last item adds no
    // second 4, and the click on the empty cell reports -1.
    EXPECT_EQ(Changes, (std::vector<Integer>{1, 4, 0, -1}));
}

TEST_F(ListViewTest, DoubleClickOnlyOnAnItem) {
    TListView* L = NewList(2);
    int Double = 0;
    L->OnDblClick = [&](TObject*) { ++Double; };
    // The message is sent straight to the control, with client coordinates. The first point is in
    // item 1's cell; the later one is a column further on, where a list of two items has nothing,
    // so the count stays at 1.
    L->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(TListView::IconCellWidth + 10, 10));
    EXPECT_EQ(Double, 1);
    L->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2 * TListView::IconCellWidth + 10, 10));
    EXPECT_EQ(Double, 1);
}

TEST_F(ListViewTest, IconsAndCaptionsArePainted) {
    TListView* L = NewList(1);
    TImageList Images(nullptr);
    Images.SetWidth(32);
    Images.SetHeight(32);
    TBitmap Icon;
    Icon.SetWidth(32);
    Icon.SetHeight(32);
    Icon.GetCanvas()->GetBrush()->SetColor(clRed);
    Icon.GetCanvas()->FillRect(Rect(0, 0, 32, 32));
    Images.Add(&Icon, nullptr);
    L->GetItem(0).ImageIndex = 0;
    L->SetLargeImages(&Images);
    L->SetItemIndex(0);
    L->Repaint();
    Pump();
    HWND H = L->GetHandle();
    const int IconX = (TListView::IconCellWidth - 32) / 2;
    // The icon is centred across the cell, so 16 pixels in from its left and top edges is the
    // middle of the 32-pixel red square.
    EXPECT_EQ(TestWindowPixel(H, IconX + 16, TListView::IconTop + 16), ColorToRGB(clRed));
    // The selected caption sits on the highlight below the icon.
    bool Highlight = false;
    // The row read is 36 pixels below IconTop, just under the 32-pixel icon. The whole cell width
    // is scanned, and one highlighted pixel is enough, so the test does not depend on how wide the
    // caption is.
    for (int X = 0; X < TListView::IconCellWidth; ++X)
        Highlight |= TestWindowPixel(H, X, TListView::IconTop + 34 + 2) == ColorToRGB(clHighlight);
    EXPECT_TRUE(Highlight);
}
