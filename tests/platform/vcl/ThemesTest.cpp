/*
 * Checks that themes start disabled, and that drawing a parent's background through its child
 * sends the parent one erase message, on a device context shifted to the child's position and
 * restored afterwards.
 */
#include "platform/vcl/Themes.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

namespace {

class TErasingParent : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Erases = 0;
    TPoint Origin{};
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_ERASEBKGND) {
            ++Erases;
            // The origin is read during the message because the shift is gone once the draw call
            // returns.
            GetWindowOrgEx(reinterpret_cast<HDC>(M.WParam), &Origin);
            M.Result = 1;
            return;
        }
        TCustomControl::WndProc(M);
    }
};

} // namespace

TEST(Themes, OffByDefault) {
    EXPECT_FALSE(ThemeServices()->GetThemesEnabled());
}

TEST(Themes, ParentPaintsThroughTheChild) {
    InitApplication();
    auto* Form = new TForm(Application);
    auto* Parent = new TErasingParent(Form);
    Parent->SetParent(Form);
    Parent->SetBounds(0, 0, 100, 100);
    auto* Child = new TCustomControl(Form);
    Child->SetParent(Parent);
    Child->SetBounds(10, 20, 30, 30);
    auto* Bmp = new TBitmap();
    Bmp->SetWidth(30);
    Bmp->SetHeight(30);
    HDC DC = Bmp->GetCanvas()->GetHandle();
    const TRect Bounds{0, 0, 5, 5};
    ThemeServices()->DrawParentBackground(Child->GetHandle(), DC, nullptr, false, &Bounds);
    EXPECT_EQ(1, Parent->Erases);
    // The child sits at (10, 20), so this window origin maps the parent's point (10, 20) to the
    // bitmap's (0, 0).
    EXPECT_EQ(10, Parent->Origin.X);
    EXPECT_EQ(20, Parent->Origin.Y);
    TPoint Org;
    GetWindowOrgEx(DC, &Org);
    EXPECT_EQ(0, Org.X);
    HRGN R = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn needs an existing region to fill; 0 means the DC has no clip region left from the
    // call.
    EXPECT_EQ(0, GetClipRgn(DC, R));
    DeleteObject(R);
    Bmp->Free();
    Form->Free();
}
