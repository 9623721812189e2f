#include "ui/foundation/cxButtons.h"

#include "ControlTestSupport.h"
#include "TestThemeSupport.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxMouseTracking.h"
#include "ui/foundation/cxPopupMenuSource.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A drop-down menu with a single item "One", owned by Owner.
TPopupMenu* OneItemMenu(TComponent* Owner) {
    auto* Menu = new TPopupMenu(Owner);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("One");
    Menu->GetItems()->Add(Item);
    return Menu;
}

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

// The set of assigned states changes only while the button is designed: a
// state taken out goes back to the default colour, a state put in whose
// colour is still the default stays out. Copying takes colours and set.
TEST_F(TcxButtonTest, AssignedColorsChangeOnlyWhileDesigned) {
    TcxButtonColors* C = Button->GetColors();
    C->SetColor(cxbsHot, clRed);
    C->SetColor(cxbsPressed, clBlue);
    TcxButtonAssignedColors Only;
    Only.Include(cxbsPressed).Include(cxbsNormal);
    C->SetAssignedColors(Only);
    EXPECT_EQ(C->GetColor(cxbsHot), clRed) << "not while running";
    EXPECT_TRUE(C->GetAssignedColors().Contains(cxbsHot));
    Button->SetComponentStateFlag(csDesigning, true);
    C->SetAssignedColors(Only);
    EXPECT_EQ(C->GetColor(cxbsHot), clDefault);
    EXPECT_FALSE(C->GetAssignedColors().Contains(cxbsHot));
    EXPECT_EQ(C->GetColor(cxbsPressed), clBlue);
    EXPECT_TRUE(C->GetAssignedColors().Contains(cxbsPressed));
    EXPECT_FALSE(C->GetAssignedColors().Contains(cxbsNormal)) << "its colour is still the default";
    Button->SetComponentStateFlag(csDesigning, false);
    auto* Other = new TcxButton(Form);
    Other->GetColors()->SetColor(cxbsDisabled, clGreen);
    Other->SetColors(C);
    for (int I = 0; I < 5; ++I) {
        const auto S = static_cast<TcxButtonState>(I);
        EXPECT_EQ(Other->GetColors()->GetColor(S), C->GetColor(S)) << I;
    }
    EXPECT_EQ(Other->GetColors()->GetAssignedColors(), C->GetAssignedColors());
}

// A margin below -1 is refused; a change of kind makes a new window, owner
// drawn for a drop-down even where the standard kind lets the system paint.
TEST_F(TcxButtonTest, MarginFloorAndKindMakesANewWindow) {
    Button->SetMargin(-2);
    EXPECT_EQ(Button->GetMargin(), -1);
    Button->SetMargin(3);
    EXPECT_EQ(Button->GetMargin(), 3);
    Button->GetLookAndFeel()->SetKind(lfStandard);
    Pump();
    ASSERT_FALSE(OwnerDrawn());
    Button->SetKind(cxbkDropDown);
    Pump();
    EXPECT_TRUE(OwnerDrawn());
    Button->SetKind(cxbkStandard);
    Pump();
    EXPECT_FALSE(OwnerDrawn());
}

// Menus freed while the button holds them are forgotten; disabling a hot
// button clears its hot state.
TEST_F(TcxButtonTest, FreedMenusAreForgottenAndDisablingEndsHot) {
    auto* Drop = new TPopupMenu(Form);
    auto* Context = new TPopupMenu(Form);
    Button->SetDropDownMenu(Drop);
    Button->SetPopupMenu(Context);
    delete Drop;
    delete Context;
    EXPECT_EQ(Button->GetDropDownMenu(), nullptr);
    EXPECT_EQ(Button->GetPopupMenu(), nullptr);
    Button->GetLookAndFeel()->SetKind(lfUltraFlat);
    Pump();
    MoveTo(Button, 20, 10);
    ASSERT_TRUE(Button->IsHot());
    Button->SetEnabled(false);
    EXPECT_FALSE(Button->IsHot());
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
    auto* Menu = OneItemMenu(Form);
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
    auto* Menu = OneItemMenu(Form);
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

// ---- painting, as the owner-draw notification asks

// A button drawn into a bitmap as its owner-draw notification would draw it.
class TProbeButton : public TcxButton {
    K_CLASS(TProbeButton, TcxButton)
public:
    using TcxButton::TcxButton;
    void DrawInto(TBitmap& B, bool Selected, bool Focus) {
        B.SetWidth(GetWidth());
        B.SetHeight(GetHeight());
        DrawItem(B.GetCanvas()->GetHandle(), Selected, Focus);
    }
};

struct TcxButtonPaintTest : TControlTest {
    void SetUp() override {
        TControlTest::SetUp();
        Button = new TProbeButton(Form);
        Button->SetParent(Form);
        Button->SetBounds(10, 10, 100, 30);
        Button->SetCaption("Go");
        Button->GetLookAndFeel()->SetKind(lfFlat);
        const TColor Colors[5] = {TColor(0x000080), TColor(0x008000), TColor(0x800000), TColor(0x008080),
                                  TColor(0x800080)};
        for (int S = cxbsDefault; S <= cxbsDisabled; ++S)
            Button->GetColors()->SetColor(static_cast<TcxButtonState>(S), Colors[S]);
        Button->OnGetDrawParams = [this](TcxCustomButton*, TcxButtonState State, TColor& Color, TFont* Font) {
            Drawn.push_back({State, Color, Font->GetColor()});
            if (Override != clNone) Color = Override;
        };
        Pump();
    }
    struct TDrawParams {
        TcxButtonState State;
        TColor Color, FontColor;
    };
    static COLORREF At(TBitmap& B, int X, int Y) {
        return static_cast<COLORREF>(B.GetCanvas()->GetPixel(X, Y)) & 0xFFFFFF;
    }
    // The pixels of one colour in a rectangle, and their bounding box.
    static int Count(TBitmap& B, const TRect& R, TColor C, TRect* Box = nullptr) {
        int N = 0;
        TRect Found{1000, 1000, -1, -1};
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                if (At(B, X, Y) == ColorToRGB(C)) {
                    ++N;
                    Found = {std::min<LONG>(Found.Left, X), std::min<LONG>(Found.Top, Y),
                             std::max<LONG>(Found.Right, X + 1), std::max<LONG>(Found.Bottom, Y + 1)};
                }
        if (Box) *Box = Found;
        return N;
    }
    TProbeButton* Button = nullptr;
    std::vector<TDrawParams> Drawn;
    TColor Override = clNone;
};

// Each state takes its colour for the face and the painter's symbol colour
// for the caption; the draw-parameters event sees both and may change
// them; a disabled caption is drawn raised (highlight, one pixel right and
// down, under the caption).
TEST_F(TcxButtonPaintTest, EachStateHasItsColoursAndTheEventMayChangeThem) {
    struct TCase {
        const char* What;
        bool Enabled, Selected, Focus, Default;
        TcxButtonState State;
    } Cases[] = {
        {"normal", true, false, false, false, cxbsNormal},
        {"pressed", true, true, false, false, cxbsPressed},
        {"focused", true, false, true, false, cxbsDefault},
        {"the default button", true, false, false, true, cxbsDefault},
        {"disabled", false, true, true, true, cxbsDisabled},
    };
    const TcxLookAndFeelPainterClass Painter = Button->GetPainter();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Button->SetEnabled(C.Enabled);
        Button->SetDefault(C.Default);
        Drawn.clear();
        TBitmap B;
        Button->DrawInto(B, C.Selected, C.Focus);
        ASSERT_EQ(Drawn.size(), 1u);
        EXPECT_EQ(Drawn[0].State, C.State);
        EXPECT_EQ(Drawn[0].Color, Button->GetColors()->GetColor(C.State));
        EXPECT_EQ(Drawn[0].FontColor, Painter->GetButtonSymbolColor(C.State));
        EXPECT_EQ(At(B, 6, 15), ColorToRGB(Drawn[0].Color)) << "the face";
        const TRect Caption{30, 4, 70, 26};
        EXPECT_GT(Count(B, Caption, Drawn[0].FontColor), 0) << "the caption";
        EXPECT_EQ(Count(B, Caption, clBtnHighlight) > 0, C.State == cxbsDisabled) << "the raised caption";
        Override = clYellow;
        Button->DrawInto(B, C.Selected, C.Focus);
        EXPECT_EQ(At(B, 6, 15), ColorToRGB(clYellow)) << "the event's colour";
        Override = clNone;
    }
}

// A pressed button's content moves by the painter's text shift.
TEST_F(TcxButtonPaintTest, APressedButtonsCaptionMovesByThePaintersShift) {
    Button->GetLookAndFeel()->SetKind(lfStandard);
    Button->SetUseSystemPaint(false);
    Pump();
    const int Shift = Button->GetPainter()->GetButtonTextShift();
    ASSERT_GT(Shift, 0);
    TRect Up{}, Down{};
    const TRect Inside{4, 4, 96, 26}; // the caption, inside the frame
    TBitmap B;
    Button->DrawInto(B, false, false);
    ASSERT_GT(Count(B, Inside, Drawn.back().FontColor, &Up), 0);
    Button->DrawInto(B, true, false);
    ASSERT_GT(Count(B, Inside, Drawn.back().FontColor, &Down), 0);
    EXPECT_EQ(Down.Left, Up.Left + Shift);
    EXPECT_EQ(Down.Top, Up.Top + Shift);
}

// The focus rectangle is drawn for a focused button, not while its menu
// is shown; the arrow part is the rightmost 15 pixels, with the arrow in
// it, and while the menu it opened is shown both parts are drawn pressed.
TEST_F(TcxButtonPaintTest, FocusRectangleArrowPartAndTheShownMenu) {
    // The default button's look either way: the focus adds only its rectangle.
    TBitmap Plain, Focused;
    Button->SetDefault(true);
    Button->DrawInto(Plain, false, false);
    Button->DrawInto(Focused, false, true);
    Button->SetDefault(false);
    const TRect Focus = Button->GetPainter()->GetButtonFocusRect(nullptr, Button->GetClientRect());
    int Differ = 0;
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 100; ++X)
            if (At(Plain, X, Y) != At(Focused, X, Y)) {
                ++Differ;
                EXPECT_TRUE(X >= Focus.Left && X < Focus.Right && Y >= Focus.Top && Y < Focus.Bottom)
                    << X << "," << Y << " outside the focus rectangle";
            }
    EXPECT_GT(Differ, 0) << "a focus rectangle";

    auto* Menu = OneItemMenu(Form);
    Button->SetKind(cxbkDropDownButton);
    Button->SetDropDownMenu(Menu);
    Pump();
    const TColor Arrow = Button->GetPainter()->GetButtonSymbolColor(cxbsNormal);
    const TRect ArrowPart{100 - cxDropDownButtonWidth, 0, 100, 30};
    const TRect InArrowPart{ArrowPart.Left + 3, 4, ArrowPart.Right - 3, 26}; // inside its frame
    EXPECT_EQ(Count(Plain, InArrowPart, Arrow), 0) << "no arrow on a standard button";
    TBitmap B;
    Button->DrawInto(B, false, false);
    TRect Ink{};
    EXPECT_GT(Count(B, InArrowPart, Arrow, &Ink), 0) << "the arrow";
    // The main part runs 2 pixels into the arrow part, which covers its
    // right edge: the column left of the arrow part is still its face.
    EXPECT_EQ(At(B, ArrowPart.Left - 1, 15), ColorToRGB(Button->GetColors()->GetColor(cxbsNormal)));
    // The arrow centred in its part; the caption moves left with the main part.
    EXPECT_LE(std::abs((Ink.Left + Ink.Right) - (ArrowPart.Left + ArrowPart.Right)), 2);
    TRect Caption{}, CaptionPlain{};
    Count(B, TRect{4, 4, ArrowPart.Left - 2, 26}, Arrow, &Caption);
    Count(Plain, TRect{5, 5, 95, 25}, Arrow, &CaptionPlain);
    EXPECT_LE(std::abs((Caption.Left + Caption.Right) - (ArrowPart.Left + 2)), 3)
        << "centred in the main part";
    EXPECT_LE(std::abs((CaptionPlain.Left + CaptionPlain.Right) - 100), 3);
    int Opened = 0;
    Button->OnPopupDropDownMenu = [&](TPopupMenu*, int, int) {
        ++Opened;
        Drawn.clear();
        TBitmap Shown, ShownFocused;
        Button->DrawInto(Shown, false, false);
        Button->DrawInto(ShownFocused, false, true);
        ASSERT_EQ(Drawn.size(), 2u);
        EXPECT_EQ(Drawn[0].State, cxbsPressed) << "the main part";
        const COLORREF Pressed = ColorToRGB(Button->GetColors()->GetColor(cxbsPressed));
        EXPECT_EQ(At(Shown, 6, 15), Pressed) << "the main part";
        EXPECT_EQ(At(Shown, 100 - cxDropDownButtonWidth + 4, 4), Pressed) << "the arrow part";
        bool Same = true;
        for (int Y = 0; Y < 30; ++Y)
            for (int X = 0; X < 100; ++X)
                Same = Same && At(Shown, X, Y) == At(ShownFocused, X, Y);
        EXPECT_TRUE(Same) << "no focus rectangle while the menu is shown";
    };
    Click(Button, 95, 10);
    Pump();
    EXPECT_EQ(Opened, 1);
}

// The default button's look goes to another button while that one has the
// focus, and comes back when something else takes it.
TEST_F(TcxButtonPaintTest, TheDefaultLookMovesToAFocusedButton) {
    Button->SetDefault(true);
    auto* Other = new TcxButton(Form);
    Other->SetParent(Form);
    Other->SetBounds(120, 10, 80, 30);
    Other->GetLookAndFeel()->SetKind(lfFlat);
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 50, 80, 21);
    Pump();
    Edit->SetFocus();
    Pump();
    EXPECT_EQ(Button->GetState(), cxbsDefault);
    EXPECT_EQ(Other->GetState(), cxbsNormal);
    Other->SetFocus();
    Pump();
    EXPECT_EQ(Other->GetState(), cxbsDefault);
    EXPECT_EQ(Button->GetState(), cxbsNormal) << "the look went to the focused button";
    Drawn.clear();
    TBitmap B;
    Button->DrawInto(B, false, false);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].State, cxbsNormal);
    Edit->SetFocus();
    Pump();
    EXPECT_EQ(Button->GetState(), cxbsDefault) << "back on the default button";
}

// Owner-drawn items count with their measured height when the menu's
// place is chosen: too high to fit below, it opens above the button.
TEST_F(TcxButtonPaintTest, OwnerDrawnItemsAreMeasuredToPlaceTheMenu) {
    auto* Menu = new TPopupMenu(Form);
    for (int I = 0; I < 3; ++I) {
        auto* Item = new TMenuItem(Menu);
        Item->SetCaption("Item");
        Item->OnMeasureItem = [](TObject*, TCanvas* C, Integer&, Integer& Height) {
            EXPECT_NE(C, nullptr);
            Height = 150;
        };
        Menu->GetItems()->Add(Item);
    }
    Button->SetKind(cxbkDropDown);
    Button->SetDropDownMenu(Menu);
    // The button's bottom 200 pixels above the screen's: three plain items fit
    // below, three of 150 do not.
    const int Screen = GetSystemMetrics(SM_CYSCREEN);
    Form->SetTop(Form->GetTop() + (Screen - 200) - Button->ClientToScreen(TPoint{0, 30}).Y);
    Pump();
    const TPoint Below = Button->ClientToScreen(TPoint{0, 30});
    ASSERT_EQ(Below.Y, Screen - 200);
    std::vector<TPoint> At;
    Button->OnPopupDropDownMenu = [&](TPopupMenu*, int X, int Y) { At.push_back({X, Y}); };
    for (bool OwnerDraw : {false, true}) {
        Menu->SetOwnerDraw(OwnerDraw);
        Click(Button, 20, 10);
        Pump();
    }
    ASSERT_EQ(At.size(), 2u);
    EXPECT_EQ(At[0], Below) << "plain items fit below";
    EXPECT_LT(At[1].Y, Button->ClientToScreen(TPoint{0, 0}).Y) << "measured items open above";
    // Above by the menu's height (its borders and the three measured items),
    // the button's height and 2.
    const int Border = GetSystemMetrics(SM_CYBORDER);
    const int MenuHeight = 2 * (Border > 0 ? Border : 1) + 3 * 150;
    EXPECT_EQ(At[1], (TPoint{Below.X, Below.Y - MenuHeight - 30 - 2}));
}

// Alt or Shift with Up or Down opens the arrow part's menu, and the key goes
// no further; other keys, and the whole-button drop-down, leave it.
TEST_F(TcxButtonTest, AltOrShiftWithUpOrDownOpensTheArrowPartsMenu) {
    struct TKeyButton : TcxButton {
        using TcxButton::KeyDown;
        using TcxButton::TcxButton;
    };
    auto* Keyed = new TKeyButton(Form);
    Keyed->SetParent(Form);
    Keyed->SetBounds(10, 50, 100, 30);
    auto* Menu = OneItemMenu(Form);
    Keyed->SetDropDownMenu(Menu);
    int Opened = 0;
    Keyed->OnPopupDropDownMenu = [&](TPopupMenu*, int, int) { ++Opened; };
    const struct {
        const char* Name;
        TcxButtonKind Kind;
        Word Key;
        TShiftState Shift;
        bool Opens;
    } Cases[] = {
        {"Alt+Down", cxbkDropDownButton, VK_DOWN, TShiftState{ssAlt}, true},
        {"Alt+Up", cxbkDropDownButton, VK_UP, TShiftState{ssAlt}, true},
        {"Shift+Down", cxbkDropDownButton, VK_DOWN, TShiftState{ssShift}, true},
        {"Shift+Up", cxbkDropDownButton, VK_UP, TShiftState{ssShift}, true},
        {"Down", cxbkDropDownButton, VK_DOWN, TShiftState{}, false},
        {"Ctrl+Down", cxbkDropDownButton, VK_DOWN, TShiftState{ssCtrl}, false},
        {"Alt+Left", cxbkDropDownButton, VK_LEFT, TShiftState{ssAlt}, false},
        {"Alt+Down on the whole-button kind", cxbkDropDown, VK_DOWN, TShiftState{ssAlt}, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Keyed->SetKind(C.Kind);
        Pump();
        Opened = 0;
        Word Key = C.Key;
        Keyed->KeyDown(Key, C.Shift);
        Pump();
        EXPECT_EQ(Opened, C.Opens ? 1 : 0);
        EXPECT_EQ(Key, C.Opens ? 0 : C.Key) << "consumed only when it opens the menu";
    }
}

// A press while the menu is shown ends the shown state, and one click
// after it is swallowed; the next is the button's.
TEST_F(TcxButtonTest, APressWhileTheMenuIsShownEndsItAndItsClickIsSwallowed) {
    auto* Menu = OneItemMenu(Form);
    Button->SetKind(cxbkDropDownButton);
    Button->SetDropDownMenu(Menu);
    int Opened = 0, Clicks = 0;
    bool ShownAfterPress = true;
    Button->SetOnClick([&](TObject*) { ++Clicks; });
    Button->OnPopupDropDownMenu = [&](TPopupMenu*, int, int) {
        if (++Opened > 1) return;
        // The menu is up: a press on the main part.
        Press(Button, 20, 10);
        ShownAfterPress = Button->IsMenuVisible();
        Release(Button, 20, 10);
    };
    Pump();
    Click(Button, 95, 10);
    Pump();
    EXPECT_EQ(Opened, 1);
    EXPECT_FALSE(ShownAfterPress);
    // Of the press's click and two more, one is swallowed.
    for (int I = 0; I < 2; ++I) {
        Click(Button, 20, 10);
        Pump();
    }
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Opened, 1);
}

// A double click acts as a second press: on the arrow part it opens the menu
// again, elsewhere it does not.
TEST_F(TcxButtonTest, ADoubleClickIsASecondPress) {
    auto* Menu = OneItemMenu(Form);
    Button->SetKind(cxbkDropDownButton);
    Button->SetDropDownMenu(Menu);
    int Opened = 0;
    Button->OnPopupDropDownMenu = [&](TPopupMenu*, int, int) { ++Opened; };
    Pump();
    for (const auto& [X, Opens] : {std::pair{95, 2}, std::pair{20, 0}}) {
        SCOPED_TRACE(X);
        Opened = 0;
        Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, 10));
        Button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(X, 10));
        Pump();
        Button->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(X, 10));
        Button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(X, 10));
        Pump();
        EXPECT_EQ(Opened, Opens);
    }
}

} // namespace

namespace {

// An "&" in the caption is not drawn: it underlines the letter after it.
// "&OK" shows the letters of "OK" in the same place, with a line under the
// "O" and nothing under the "K"; "&&" shows one ampersand.
TEST_F(TcxButtonPaintTest, TheCaptionsAmpersandUnderlinesTheAccelerator) {
    const TRect Inside{4, 4, 96, 26};
    auto Draw = [&](const char* Caption, TBitmap& B, TRect& Ink) {
        Button->SetCaption(Caption);
        Button->DrawInto(B, false, false);
        return Count(B, Inside, Drawn.back().FontColor, &Ink);
    };
    TBitmap Plain, Marked, Doubled, Single;
    TRect PlainInk{}, MarkedInk{}, DoubledInk{}, SingleInk{};
    ASSERT_GT(Draw("OK", Plain, PlainInk), 0);
    ASSERT_GT(Draw("&OK", Marked, MarkedInk), 0);
    EXPECT_EQ(MarkedInk.Left, PlainInk.Left) << "no ampersand before the letters";
    EXPECT_EQ(MarkedInk.Right, PlainInk.Right);
    EXPECT_EQ(MarkedInk.Top, PlainInk.Top);
    ASSERT_GT(MarkedInk.Bottom, PlainInk.Bottom) << "the underline below the letters";
    for (int Y = Inside.Top; Y < PlainInk.Bottom; ++Y)
        for (int X = Inside.Left; X < Inside.Right; ++X)
            ASSERT_EQ(At(Marked, X, Y), At(Plain, X, Y))
                << X << "," << Y << ": the letters as without the mark";
    const TColor Ink = Drawn.back().FontColor;
    TRect Underline{};
    const int Under =
        Count(Marked, TRect{Inside.Left, PlainInk.Bottom, Inside.Right, Inside.Bottom}, Ink, &Underline);
    EXPECT_GT(Under, 0);
    EXPECT_EQ(Underline.Left, PlainInk.Left) << "under the O";
    EXPECT_LT(Underline.Right, (PlainInk.Left + PlainInk.Right) / 2 + 2) << "not under the K";
    Draw("A&&B", Doubled, DoubledInk);
    Draw("A&B", Single, SingleInk);
    EXPECT_GT(DoubledInk.Right - DoubledInk.Left, SingleInk.Right - SingleInk.Left) << "one ampersand shown";
}

} // namespace
