/*
 * Checks the helpers that paint a control's background, either with a plain colour or by asking
 * the parent to paint it. The parent control only records erase requests and the origin it was
 * given, so a test can tell which way was taken and with what offset. Drawing goes to a small
 * bitmap, whose device context is inspected afterwards. The rule behind most tests is that a
 * helper leaves the origin, clipping, brush and save level of that context as it found them.
 */
#include "support/JvThemes.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

namespace {

// A parent that paints its background green and counts the requests.
class TParent : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Erases = 0;
    TPoint OriginSeen{};
    // The erase request stops here and is answered with 1, meaning handled, so the inherited
    // background painting does not run. The origin has to be read at this point, because the
    // caller puts it back afterwards.
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_ERASEBKGND) {
            ++Erases;
            HDC DC = reinterpret_cast<HDC>(M.WParam);
            GetWindowOrgEx(DC, &OriginSeen);
            M.Result = 1;
            return;
        }
        TCustomControl::WndProc(M);
    }
};

// A graphic control has no window of its own and draws in its parent's coordinates, which is why
// its offset matters when the parent paints for it.
class TLeaf : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

class JvThemes : public ::testing::Test {
protected:
    void SetUp() override {
        InitApplication();
        Form = new TForm(Application);
        Parent = new TParent(Form);
        Parent->SetParent(Form);
        Parent->SetColor(clBtnFace);
        Leaf = new TLeaf(Form);
        Leaf->SetParent(Parent);
        Leaf->SetBounds(5, 7, 20, 10);
        Bitmap = new TBitmap();
        Bitmap->SetWidth(30);
        Bitmap->SetHeight(20);
    }
    void TearDown() override {
        // The theme switch is held by a shared service, so it is turned off again to keep one test
        // from affecting the next. The bitmap has no owner and needs its own Free.
        ThemeServices()->SetThemesEnabled(false);
        Bitmap->Free();
        Form->Free();
    }
    TForm* Form = nullptr;
    TParent* Parent = nullptr;
    TLeaf* Leaf = nullptr;
    TBitmap* Bitmap = nullptr;
};

} // namespace

TEST_F(JvThemes, FillOrParentBackground) {
    // The parent paints only if themes are on, the leaf has csParentBackground and the colour
    // matches the parent's. Colours are compared by RGB value, so clBtnFace and the RGB colour it
    // stands for count as equal.
    struct Case {
        const char* Name;
        bool Themes;
        TColor Color;
        bool ParentBackgroundStyle;
        bool ParentPaints;
    } Cases[] = {
        {"themes off", false, clBtnFace, true, false},
        {"same colour as stored", true, clBtnFace, true, true},
        {"same colour in RGB only", true, static_cast<TColor>(ColorToRGB(clBtnFace)), true, true},
        {"other colour", true, clRed, true, false},
        {"no parent-background style", true, clBtnFace, false, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ThemeServices()->SetThemesEnabled(C.Themes);
        if (C.ParentBackgroundStyle)
            AddThemeControlStyle(Leaf, {csParentBackground});
        else
            RemoveThemeControlStyle(Leaf, {csParentBackground});
        Parent->Erases = 0;
        // A white brush matches none of the fill colours used here, so a brush that was not put
        // back would show.
        Bitmap->GetCanvas()->GetBrush()->SetColor(clWhite);
        DrawThemedBackgroundInColor(Leaf, Bitmap->GetCanvas(), TRect{0, 0, 30, 20}, true, C.Color);
        EXPECT_EQ(C.ParentPaints ? 1 : 0, Parent->Erases);
        if (!C.ParentPaints) {
            EXPECT_EQ(ColorToRGB(C.Color), ColorToRGB(Bitmap->GetCanvas()->GetPixel(3, 3)));
            EXPECT_EQ(clWhite, Bitmap->GetCanvas()->GetBrush()->GetColor()); // brush put back
        }
    }
}

TEST_F(JvThemes, PaintParentBackgroundRestoresOriginAndClipping) {
    HDC DC = Bitmap->GetCanvas()->GetHandle();
    // GetClipRgn copies into a region that must already exist. It returns 0 if the context has no
    // clip region and 1 if it has one.
    HRGN Probe = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(0, GetClipRgn(DC, Probe)); // no clip region
    PaintParentBackgroundAtControl(Leaf, DC, TRect{0, 0, 10, 10});
    EXPECT_EQ(1, Parent->Erases);
    EXPECT_EQ(-5, Parent->OriginSeen.X); // a graphic control: the origin at minus its place
    EXPECT_EQ(-7, Parent->OriginSeen.Y);
    TPoint Org;
    GetWindowOrgEx(DC, &Org);
    EXPECT_EQ(0, Org.X);
    EXPECT_EQ(0, GetClipRgn(DC, Probe)); // none stays none

    // A zero coordinate leaves the origin alone; the whole-area marker the clipping.
    Leaf->SetLeft(0);
    const TRect Whole{WholeAreaMarker, WholeAreaMarker, WholeAreaMarker, WholeAreaMarker};
    PaintParentBackgroundAtControl(Leaf, DC, Whole);
    EXPECT_EQ(0, Parent->OriginSeen.X);
    // Top is still 7 here, so a zero in one coordinate is enough to leave both axes of the origin
    // alone.
    EXPECT_EQ(0, Parent->OriginSeen.Y);
    // The context now has a clip region of its own, and painting is limited to a different
    // rectangle. Afterwards the region must again be 1,1 to 5,5 and not the overlap of the two.
    IntersectClipRect(DC, 1, 1, 5, 5);
    PaintParentBackground(Leaf, DC, TPoint{0, 0}, TRect{0, 0, 2, 2});
    HRGN Expected = CreateRectRgn(1, 1, 5, 5);
    ASSERT_EQ(1, GetClipRgn(DC, Probe));
    EXPECT_TRUE(EqualRgn(Probe, Expected));
    DeleteObject(Expected);
    DeleteObject(Probe);
}

TEST_F(JvThemes, ThemeStylesTouchOnlyTheirTwoFlags) {
    const TControlStyle Before = Leaf->GetControlStyle();
    // csOpaque is passed along on purpose: adding or removing it through these helpers must have
    // no effect on the control.
    AddThemeControlStyle(Leaf, {csNeedsBorderPaint, csParentBackground, csOpaque});
    EXPECT_EQ(Before.Contains(csOpaque), Leaf->GetControlStyle().Contains(csOpaque));
    EXPECT_EQ((TControlStyle{csNeedsBorderPaint, csParentBackground}), ThemeControlStyleOf(Leaf));
    RemoveThemeControlStyle(Leaf, {csNeedsBorderPaint, csOpaque});
    EXPECT_EQ(TControlStyle{csParentBackground}, ThemeControlStyleOf(Leaf));
    EXPECT_EQ(Before.Contains(csOpaque), Leaf->GetControlStyle().Contains(csOpaque));
}

TEST_F(JvThemes, PrintClientLeavesTheDCAsItWas) {
    Parent->SetBounds(0, 0, 30, 20);
    // The message is sent to a real window handle, so the handle has to exist first.
    Parent->HandleNeeded();
    HDC DC = Bitmap->GetCanvas()->GetHandle();
    SetWindowOrgEx(DC, 3, 4, nullptr);
    // The save and restore pair only measures the current level. RestoreDC drops that level again,
    // so a balanced handler makes the later SaveDC return the same number.
    const int Depth = SaveDC(DC);
    RestoreDC(DC, Depth);
    SendMessageA(Parent->GetHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
    TPoint Org;
    GetWindowOrgEx(DC, &Org);
    EXPECT_EQ(3, Org.X);
    EXPECT_EQ(4, Org.Y);
    EXPECT_EQ(Depth, SaveDC(DC));
}
