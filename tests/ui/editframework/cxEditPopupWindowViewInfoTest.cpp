/*
 * Checks the measurements and painting of the frame around an editor's popup window. Most tests
 * fill in the fields of a view info, call Calculate and compare the rectangles it leaves, and they
 * call Calculate again after each change of the fields. Border widths and extents are asked for
 * directly, without Calculate. The last two tests look at real output: pixels of a painted
 * surface, and the region set on a live window for its shadow.
 */
#include "ui/editframework/cxEditPopupWindowViewInfo.h"

#include "ControlTestSupport.h"
#include "PainterTestSupport.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

namespace {

TEST(cxEditPopupWindowViewInfo, BorderWidthsPerStyle) {
    struct TCase {
        TcxEditPopupBorderStyle Style;
        bool Native;
        int Plain, WithEdge;
    };
    // The client edge adds 2 to a single or 3-D frame (1 to 3, 4 to 6) but 1 to a flat one (2 to
    // 3), and nothing to the default style. The native flag outweighs the style: epbsFrame3D then
    // measures 1, not 4.
    const TCase Cases[] = {
        {epbsDefault, false, 0, 0}, {epbsSingle, false, 1, 3}, {epbsFrame3D, false, 4, 6},
        {epbsFlat, false, 2, 3},    {epbsFrame3D, true, 1, 3},
    };
    for (const TCase& C : Cases) {
        TcxCustomEditPopupWindowViewInfo V;
        V.PopupBorderStyle = C.Style;
        V.NativeStyle = C.Native;
        V.ClientEdge = true;
        EXPECT_EQ(GetPopupWindowBorderWidth(&V, false), C.Plain) << C.Style;
        EXPECT_EQ(GetPopupWindowBorderWidth(&V, true), C.WithEdge) << C.Style;
        // The argument asks for the client edge, but the field decides whether there is one, so
        // now both calls must give the plain width.
        V.ClientEdge = false;
        EXPECT_EQ(GetPopupWindowBorderWidth(&V, true), C.Plain) << C.Style << " without client edge";
    }
}

TEST(cxEditPopupWindowViewInfo, ExtentWithShadowAndSystemPanel) {
    TcxCustomEditPopupWindowViewInfo V;
    V.PopupBorderStyle = epbsSingle;
    V.ClientEdge = false;
    V.Shadow = true;
    // E holds the widths of the four sides, not a place on the screen.
    TRect E;
    GetPopupWindowBorderExtent(&V, E);
    EXPECT_EQ(E, (TRect{1, 1, 4, 4})) << "a shadow adds 3 right and bottom";
    V.SysPanelStyle = true;
    const int Panel = V.GetSysPanelHeight();
    // Scroll bar sizes differ between systems, so the expected height is read from the system
    // here.
    EXPECT_EQ(Panel, std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL)));
    GetPopupWindowBorderExtent(&V, E);
    EXPECT_EQ(E.Bottom, 4 + Panel + 1) << "panel and separator at the bottom";
    // A grip in a top corner moves the panel and its separator line to the top side.
    V.SizeGripCorner = sgcTopRight;
    GetPopupWindowBorderExtent(&V, E);
    EXPECT_EQ(E.Top, 1 + Panel + 1);
    // The minimum replaces the system height when it is the larger of the two.
    V.MinSysPanelHeight = Panel + 10;
    EXPECT_EQ(V.GetSysPanelHeight(), Panel + 10);
}

TEST(cxEditPopupWindowViewInfo, GripInItsCornerAndCloseButtonOpposite) {
    TcxCustomEditPopupWindowViewInfo V;
    V.PopupBorderStyle = epbsSingle;
    V.ClientEdge = false;
    V.SysPanelStyle = true;
    V.Sizeable = true;
    V.CloseButton = true;
    // The window is 200 by 150 at (100, 100), but the results count from its own corner. With a
    // panel of 17 the client area is (1, 1, 199, 131), the grip is 15 wide and the close button
    // 13.
    V.Bounds = TRect{100, 100, 300, 250};
    V.Calculate();
    const int H = V.GetSysPanelHeight();
    EXPECT_EQ(V.ClientRect, (TRect{1, 1, 199, 149 - H - 1}));
    EXPECT_EQ(V.SizeGripRect.Right, 199);
    EXPECT_EQ(V.SizeGripRect.Bottom, 149);
    EXPECT_EQ(V.SizeGripRect.Right - V.SizeGripRect.Left, H - 2);
    EXPECT_EQ(V.CloseButtonRect.Left, 1 + 2);
    EXPECT_EQ(V.CloseButtonRect.Right - V.CloseButtonRect.Left, H - 4);
    EXPECT_TRUE(V.IsSizingPlace(TPoint{0, 50})) << "the border strip sizes";
    EXPECT_FALSE(V.IsSizingPlace(TPoint{50, 50}));
    EXPECT_TRUE(V.IsSizingPlace(TPoint{V.SizeGripRect.Left + 1, V.SizeGripRect.Top + 1}));

    V.SizeGripCorner = sgcTopLeft;
    V.Calculate();
    EXPECT_EQ(V.SizeGripRect.Left, 1);
    EXPECT_EQ(V.SizeGripRect.Top, 1);
    EXPECT_EQ(V.CloseButtonRect.Right, 199 - 2);

    V.CloseButton = false;
    V.Calculate();
    // An earlier Calculate left a rectangle here, so this one has to clear it, not just skip it.
    EXPECT_EQ(V.CloseButtonRect, TRect{}) << "no close button without the style's wish";
}

TEST(cxEditPopupWindowViewInfo, FramePixels) {
    struct TCase {
        TcxEditPopupBorderStyle Style;
        bool Shadow;
        TColor Outer;
    };
    const TCase Cases[] = {
        {epbsSingle, false, clBtnText},
        {epbsFlat, false, cl3DLight},
        {epbsFrame3D, true, cl3DLight},
    };
    for (const TCase& C : Cases) {
        TPaintSurface S(100, 80, clWhite);
        TcxCustomEditPopupWindowViewInfo V;
        V.PopupBorderStyle = C.Style;
        V.Shadow = C.Shadow;
        V.ClientEdge = true;
        V.Bounds = TRect{0, 0, 100, 80};
        V.Calculate();
        V.Paint(&S.Canvas);
        EXPECT_EQ(S.Pixel(5, 0), TPaintSurface::Rgb(C.Outer)) << C.Style;
        EXPECT_EQ(S.Pixel(50, 40), TPaintSurface::Rgb(clBtnFace)) << "client area";
        if (C.Shadow) {
            EXPECT_EQ(S.Pixel(98, 78), TPaintSurface::Rgb(clBtnShadow)) << "shadow";
            // Column 98 lies in the shadow strip, but row 1 is above its start and keeps the
            // surface's white.
            EXPECT_EQ(S.Pixel(98, 1), TPaintSurface::Rgb(clWhite)) << "the shadow starts 3 pixels down";
        }
    }
}

struct TPopupShadowTest : TControlTest {};

// Region coordinates count from the window's corner, so this 100 by 60 window has columns 0 to 99
// and rows 0 to 59. The owner rectangle passed first starts at 108, which is row 58, so the point
// (50, 59) must be cut out.
TEST_F(TPopupShadowTest, RegionLeavesTheOwnerVisible) {
    const TRect Window{100, 50, 200, 110};
    const TRect Owner{100, 110, 200, 130};
    // The popup above its editor (grip at the top): the moved copy must not
    // cover the editor below it.
    DrawPopupWindowShadow(Form->GetHandle(), Window, true, false, sgcTopRight,
                          TRect{Owner.Left, Window.Bottom - 2, Owner.Right, Owner.Bottom});
    // GetWindowRgn copies into a region that must already exist, and the copy stays the test's to
    // delete.
    HRGN R = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(Form->GetHandle(), R), ERROR);
    EXPECT_TRUE(PtInRegion(R, 50, 30));
    EXPECT_TRUE(PtInRegion(R, 99, 30)) << "shadow on the right";
    EXPECT_FALSE(PtInRegion(R, 99, 1)) << "not beside the top";
    EXPECT_FALSE(PtInRegion(R, 50, 59)) << "not over the owner";
    DeleteObject(R);

    DrawPopupWindowShadow(Form->GetHandle(), Window, true, false, sgcBottomRight, Owner);
    R = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(Form->GetHandle(), R);
    EXPECT_TRUE(PtInRegion(R, 50, 59)) << "a popup below its editor keeps its full shadow";
    DeleteObject(R);
}

} // namespace
