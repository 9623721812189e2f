#include "ui/foundation/cxButtons.h"

#include "ControlTestSupport.h"
#include "TestThemeSupport.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxMouseTracking.h"
#include "ui/foundation/cxPopupMenuSource.h"

#include <memory>
#include <vector>

namespace {

struct TcxButtonTest : TControlTest {
    void SetUp() override {
        TControlTest::SetUp();
        Button = new TcxButton(Form);
        Button->SetParent(Form);
        Button->SetBounds(10, 10, 100, 30);
        Button->SetCaption("Go");
        Pump();
    }
    bool OwnerDrawn() {
        return (static_cast<DWORD>(GetWindowLongA(Button->GetHandle(), GWL_STYLE)) & BS_TYPEMASK) ==
               BS_OWNERDRAW;
    }
    TcxButton* Button = nullptr;
};

TEST_F(TcxButtonTest, Defaults) {
    EXPECT_EQ(Button->GetSpacing(), 4);
    EXPECT_EQ(Button->GetMargin(), -1);
    EXPECT_EQ(Button->GetNumGlyphs(), 1);
    EXPECT_TRUE(Button->GetUseSystemPaint());
    EXPECT_EQ(Button->GetKind(), cxbkStandard);
    EXPECT_EQ(Button->GetLayout(), blGlyphLeft);
    EXPECT_EQ(CM_DROPDOWNPOPUPMENU, 0x812Cu);
    EXPECT_EQ(CM_CLOSEUPPOPUPMENU, 0x812Du);
}

TEST_F(TcxButtonTest, SystemPaintUntilGlyph) {
    Button->GetLookAndFeel()->SetKind(lfStandard);
    Pump();
    EXPECT_TRUE(Button->IsSystemPaint());
    EXPECT_FALSE(OwnerDrawn());
    TBitmap B(16, 16);
    Button->SetGlyph(&B);
    Pump();
    EXPECT_FALSE(Button->GetUseSystemPaint());
    EXPECT_FALSE(Button->IsSystemPaint());
    EXPECT_TRUE(OwnerDrawn());
}

TEST_F(TcxButtonTest, FlatLookAndFeelIsOwnerDrawn) {
    Button->GetLookAndFeel()->SetKind(lfFlat);
    Pump();
    EXPECT_FALSE(Button->IsSystemPaint());
    EXPECT_TRUE(OwnerDrawn());
}

TEST_F(TcxButtonTest, NumGlyphsFromBitmap) {
    struct Case {
        int W, H;
        int Before, Expected;
    };
    const Case Cases[] = {{64, 16, 1, 4},
                          {100, 16, 3, 3},
                          {96, 16, 2, 1},
                          {32, 16, 1, 2},
                          {16, 16, 4, 1},
                          // No height: no glyph, and no division by zero.
                          {64, 0, 2, 2}};
    for (const Case& K : Cases) {
        Button->SetNumGlyphs(K.Before);
        TBitmap B(K.W, K.H);
        Button->SetGlyph(&B);
        EXPECT_EQ(Button->GetNumGlyphs(), K.Expected) << K.W << "x" << K.H;
        EXPECT_EQ(Button->GetGlyph()->GetEmpty(), K.H == 0);
    }
    Button->SetNumGlyphs(9);
    EXPECT_EQ(Button->GetNumGlyphs(), 4);
}

TEST_F(TcxButtonTest, Colors) {
    TcxButtonColors* C = Button->GetColors();
    C->SetColor(cxbsHot, clRed);
    EXPECT_TRUE(C->GetAssignedColors().Contains(cxbsHot));
    C->SetColor(cxbsHot, clNone);
    EXPECT_EQ(C->GetColor(cxbsHot), clDefault);
    EXPECT_FALSE(C->GetAssignedColors().Contains(cxbsHot));
}

TEST(cxButtonLayout, GlyphAndCaptionPositions) {
    struct Case {
        TButtonLayout Layout;
        int Margin, Spacing;
        TRect Glyph, Text;
    };
    // R is 100 x 30 at (0, 0); glyph 16 x 16, text 30 x 13.
    const Case Cases[] = {
        // Centred: margin (100 - 16 - 4 - 30 + 1) / 2 = 25.
        {blGlyphLeft, -1, 4, {25, 7, 41, 23}, {45, 9, 75, 22}},
        {blGlyphRight, -1, 4, {59, 7, 75, 23}, {25, 9, 55, 22}},
        // Both -1: the free space in three equal parts of 18.
        {blGlyphLeft, -1, -1, {18, 7, 34, 23}, {52, 9, 82, 22}},
        {blGlyphLeft, 5, -1, {5, 7, 21, 23}, {45, 9, 75, 22}},
        {blGlyphLeft, 5, 4, {5, 7, 21, 23}, {25, 9, 55, 22}},
        // Along the height: margin (30 - 16 - 4 - 13 + 1) / 2 = -1.
        {blGlyphTop, -1, 4, {42, -1, 58, 15}, {35, 19, 65, 32}},
    };
    for (const Case& K : Cases) {
        const TcxButtonContentLayout L = cxCalcButtonContentLayout(TRect{0, 0, 100, 30}, {16, 16}, {30, 13},
                                                                   K.Layout, K.Margin, K.Spacing, false);
        EXPECT_EQ(L.GlyphRect, K.Glyph) << int(K.Layout) << " " << K.Margin << " " << K.Spacing;
        EXPECT_EQ(L.TextRect, K.Text) << int(K.Layout) << " " << K.Margin << " " << K.Spacing;
    }
    // Odd free space: the extra pixel goes after the content, which sits
    // half a pixel towards the end. Glyph 15 x 15, text 31 x 13.
    const Case Odd[] = {
        // (100 - 15 - 4 - 31 + 1) / 2 = 25 across, (30 - 15 + 1) / 2 = 8 down.
        {blGlyphLeft, -1, 4, {25, 8, 40, 23}, {44, 9, 75, 22}},
        // (30 - 15 - 4 - 13 + 1) / 2 = 0 down, (100 - 15 + 1) / 2 = 43 across.
        {blGlyphTop, -1, 4, {43, 0, 58, 15}, {35, 19, 66, 32}},
        {blGlyphBottom, -1, 4, {43, 15, 58, 30}, {35, -2, 66, 11}},
    };
    for (const Case& K : Odd) {
        const TcxButtonContentLayout L = cxCalcButtonContentLayout(TRect{0, 0, 100, 30}, {15, 15}, {31, 13},
                                                                   K.Layout, K.Margin, K.Spacing, false);
        EXPECT_EQ(L.GlyphRect, K.Glyph) << "odd " << int(K.Layout);
        EXPECT_EQ(L.TextRect, K.Text) << "odd " << int(K.Layout);
    }
    // Right-to-left swaps the side layouts.
    const auto RTL =
        cxCalcButtonContentLayout(TRect{0, 0, 100, 30}, {16, 16}, {30, 13}, blGlyphLeft, -1, 4, true);
    EXPECT_EQ(RTL.GlyphRect.Left, 59);
}

TEST_F(TcxButtonTest, ArrowPartOpensMenuBelow) {
    auto* Menu = new TPopupMenu(Form);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("One");
    Menu->GetItems()->Add(Item);
    Button->SetKind(cxbkDropDownButton);
    Button->SetDropDownMenu(Menu);
    int Opened = 0;
    TPoint At{};
    Button->OnPopupDropDownMenu = [&](TPopupMenu* M, int X, int Y) {
        EXPECT_EQ(M, Menu);
        ++Opened;
        At = TPoint{X, Y};
        EXPECT_TRUE(Button->IsMenuVisible());
    };
    int Clicks = 0;
    Button->SetOnClick([&](TObject*) { ++Clicks; });
    Pump();
    Click(Button, 20, 10);
    EXPECT_EQ(Opened, 0);
    EXPECT_EQ(Clicks, 1);
    Click(Button, 95, 10);
    EXPECT_EQ(Opened, 1);
    EXPECT_EQ(At, Button->ClientToScreen(TPoint{0, 30}));
    EXPECT_FALSE(Button->IsMenuVisible());
    EXPECT_EQ(Clicks, 1);
}

// A whole-button drop-down opens its menu once per mouse click and also
// for a click from the keyboard; it never raises the click event.
TEST_F(TcxButtonTest, DropDownOpensOncePerClickAndFromTheKeyboard) {
    auto* Menu = new TPopupMenu(Form);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("One");
    Menu->GetItems()->Add(Item);
    Button->SetKind(cxbkDropDown);
    Button->SetDropDownMenu(Menu);
    int Opened = 0, Clicks = 0;
    Button->OnPopupDropDownMenu = [&](TPopupMenu*, int, int) { ++Opened; };
    Button->SetOnClick([&](TObject*) { ++Clicks; });
    Pump();
    Click(Button, 20, 10);
    Pump();
    EXPECT_EQ(Opened, 1);
    Button->SetFocus();
    Button->Perform(WM_KEYDOWN, VK_SPACE, 0);
    Button->Perform(WM_KEYUP, VK_SPACE, 0);
    Pump();
    EXPECT_EQ(Opened, 2);
    EXPECT_EQ(Clicks, 0);
}

// A hot-tracking button tracks the mouse while it is over it; the tracking
// ends with the button.
TEST_F(TcxButtonTest, HotTrackingFollowsTheMouseAndEndsWithTheButton) {
    Button->GetLookAndFeel()->SetKind(lfUltraFlat);
    Pump();
    const int Before = GetMouseTrackingCount();
    MoveTo(Button, 20, 10);
    EXPECT_TRUE(Button->IsHot());
    EXPECT_EQ(GetMouseTrackingCount(), Before + 1);
    delete Button;
    Button = nullptr;
    EXPECT_EQ(GetMouseTrackingCount(), Before);
    Pump();
}

class TButtonMenuSource : public TComponent, public IcxPopupMenuSource {
    K_CLASS(TButtonMenuSource, TComponent)
public:
    using TComponent::TComponent;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void Popup(int X, int Y) override { Points.push_back(TPoint{X, Y}); }
    std::vector<TPoint> Points;
};

// The context menu may come from any component offering one: from the
// keyboard it opens at the button's top-left corner, from the mouse where
// the mouse is, and not when the context-popup event handled the request.
TEST_F(TcxButtonTest, PopupMenuMayBeAMenuSource) {
    auto* Source = new TButtonMenuSource(Form);
    Button->SetPopupMenu(Source);
    ASSERT_EQ(Button->GetPopupMenu(), Source);
    SendMessage(Button->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Button->GetHandle()),
                PointToLParam(-1, -1));
    ASSERT_EQ(Source->Points.size(), 1u);
    EXPECT_EQ(Source->Points[0], Button->ClientToScreen(TPoint{0, 0}));
    const TPoint P = Button->ClientToScreen(TPoint{30, 12});
    SendMessage(Button->GetHandle(), WM_CONTEXTMENU, 0, PointToLParam(P.X, P.Y));
    ASSERT_EQ(Source->Points.size(), 2u);
    EXPECT_EQ(Source->Points[1], P);
    Button->OnContextPopup = [](TObject*, TPoint, bool& Handled) { Handled = true; };
    SendMessage(Button->GetHandle(), WM_CONTEXTMENU, 0, PointToLParam(P.X, P.Y));
    EXPECT_EQ(Source->Points.size(), 2u) << "a handled request pops nothing up";
    delete Source;
    EXPECT_EQ(Button->GetPopupMenu(), nullptr) << "a freed menu clears the property";
}

TEST_F(TcxButtonTest, PopupMenuTakesOnlyMenus) {
    auto* Menu = new TPopupMenu(Form);
    Button->SetPopupMenu(Menu);
    EXPECT_EQ(Button->GetPopupMenu(), Menu);
    EXPECT_EQ(Button->GetEffectivePopupMenu(), Menu) << "its shortcuts still reach the form";
    Button->SetPopupMenu(new TComponent(Form));
    EXPECT_EQ(Button->GetPopupMenu(), nullptr) << "a component that is no menu is none";
    EXPECT_EQ(Button->GetEffectivePopupMenu(), nullptr);
}

// Only assigned colours are stored, Colors only when one is; the defaults
// (Spacing 4, Margin -1, standard kind) are not written; a stream read
// back gives the same button.
TEST_F(TcxButtonTest, StoredProperties) {
    auto Bytes = [](TComponent* C) {
        TMemoryStream Stream;
        WriteComponentToStream(&Stream, C);
        return std::string(static_cast<const char*>(Stream.GetMemory()),
                           static_cast<size_t>(Stream.GetSize()));
    };
    Button->SetName("Go");
    std::string B = Bytes(Button);
    for (const char* Name : {"Colors", "Spacing", "Margin", "Kind", "Layout", "NumGlyphs", "UseSystemPaint"})
        EXPECT_EQ(B.find(Name), std::string::npos) << Name;
    EXPECT_NE(B.find("Caption"), std::string::npos);
    Button->GetColors()->SetColor(cxbsHot, clRed);
    Button->SetKind(cxbkDropDown);
    Button->SetLayout(blGlyphTop);
    Button->SetSpacing(-1);
    Button->SetMargin(3);
    B = Bytes(Button);
    EXPECT_NE(B.find("Colors.Hot"), std::string::npos);
    EXPECT_NE(B.find("Colors.AssignedColors"), std::string::npos);
    EXPECT_EQ(B.find("Colors.Normal"), std::string::npos);
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, Button);
    Stream.SetPosition(0);
    auto Owned = std::make_unique<TcxButton>(nullptr);
    TcxButton* Copy = Owned.get();
    ReadComponentFromStream(&Stream, Copy);
    EXPECT_EQ(Copy->GetColors()->GetColor(cxbsHot), clRed);
    EXPECT_TRUE(Copy->GetColors()->GetAssignedColors().Contains(cxbsHot));
    EXPECT_EQ(Copy->GetColors()->GetColor(cxbsNormal), clDefault);
    EXPECT_EQ(Copy->GetKind(), cxbkDropDown);
    EXPECT_EQ(Copy->GetLayout(), blGlyphTop);
    EXPECT_EQ(Copy->GetSpacing(), -1);
    EXPECT_EQ(Copy->GetMargin(), 3);
    EXPECT_EQ(Copy->GetCaption(), "Go");
}

// Drawn by the themed painter, a button whose themed face is partly
// transparent has the parent's background drawn beneath it first.
TEST_F(TcxButtonTest, ThePartlyTransparentThemedFaceShowsTheParent) {
    for (bool Transparent : {false, true}) {
        TThemeScript Script;
        if (Transparent) Script.PartiallyTransparent.insert({"BUTTON", 1, 0});
        TTestThemeLibrary Themes(Script);
        Button->GetLookAndFeel()->SetNativeStyle(true);
        TBitmap Glyph(16, 16);
        Button->SetGlyph(&Glyph);
        Pump();
        Themes.Calls().clear();
        Button->Repaint();
        Pump();
        const auto Calls = Themes.CallsOf("DrawThemeParentBackground");
        ASSERT_EQ(Calls.size(), Transparent ? 1u : 0u);
        if (Transparent) {
            EXPECT_EQ(Calls[0].R, Button->GetClientRect());
        }
    }
}

} // namespace
