// The demo form on a real display (for example under xvfb-run); skipped
// without one. The form is read back from the X server: the controls'
// pixels must be where the controls are, and keys typed through the
// display reach the edit.
// The framework's headers come before the display's, whose macros would
// clash with their names.
#include "../../../tools/vcl-demo/DemoForm.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StoredBounds.h"

#include "VclDemoX11Support.h"

#include <fstream>

namespace {

class VclDemoX11Test : public TX11VclTest, protected TFormPixels {
protected:
    // The pixel at a point of a control's client area, as 0xRRGGBB.
    std::uint32_t At(TControl* Control, int X, int Y) {
        TPoint P = Control->ClientToScreen(TPoint{X, Y});
        TPoint F = Control->GetParentFormOf()->ClientToScreen(TPoint{0, 0});
        return TFormPixels::At(P.X - F.X, P.Y - F.Y);
    }
};

} // namespace

TEST_F(VclDemoX11Test, FormShowsItsControlsAndTypingReachesTheEdit) {
    auto* Form = new TDemoForm(Application);
    Form->AfterConstruction();
    Form->Show();
    ASSERT_NE(GetNativeWindowHandle(Form->GetHandle()), 0u);
    struct TProbe {
        const char* What;
        TControl* Control;
        int X, Y;
        TColor Expected;
    };
    TStringGrid* G = Form->Grid;
    TRect Cell = G->CellRect(2, 3), Fixed = G->CellRect(0, 2);
    ASSERT_FALSE(Cell.Right <= Cell.Left);
    TButton* B = Form->AddButton;
    const TProbe Probes[] = {
        {"form background", Form, Form->GetClientWidth() - 6, Form->GetClientHeight() - 6, clBtnFace},
        {"edit interior", Form->Edit, Form->Edit->GetWidth() - 6, 11, clWindow},
        {"default button's frame", B, B->GetWidth() - 1, B->GetHeight() / 2, clWindowFrame},
        {"button face", B, 5, B->GetHeight() / 2, clBtnFace},
        {"list box interior", Form->List, Form->List->GetWidth() - 6, Form->List->GetHeight() - 6, clWindow},
        {"grid cell", G, Cell.Right - 2, Cell.Bottom - 2, clWindow},
        {"grid line right of a cell", G, Cell.Right, (Cell.Top + Cell.Bottom) / 2, clSilver},
        {"grid line below a cell", G, (Cell.Left + Cell.Right) / 2, Cell.Bottom, clSilver},
        {"fixed cell", G, Fixed.Right - 2, Fixed.Bottom - 2, clBtnFace},
        {"fixed grid line", G, Fixed.Right, (Fixed.Top + Fixed.Bottom) / 2, clBlack},
    };
    // The X server shows the pixels a little later than they are painted:
    // wait until every probe holds (or time runs out), then check each.
    auto AllHold = [&] {
        if (!Grab(Form)) return false;
        for (const TProbe& P : Probes)
            if (At(P.Control, P.X, P.Y) != Rgb(P.Expected)) return false;
        return true;
    };
    EXPECT_TRUE(PumpUntil(AllHold)) << "the form reaches the display";
    ASSERT_TRUE(Grab(Form));
    for (const TProbe& P : Probes) {
        SCOPED_TRACE(P.What);
        EXPECT_EQ(At(P.Control, P.X, P.Y), Rgb(P.Expected));
    }
    std::string Png = testing::TempDir() + "keldro-vcl-demo.png";
    ASSERT_TRUE(SaveWindowPng(Form->GetHandle(), Png.c_str()));
    std::ifstream In(Png, std::ios::binary);
    char Signature[8] = {};
    In.read(Signature, 8);
    EXPECT_EQ(std::string(Signature + 1, 3), "PNG");

    // The check box's box is white with a dark mark inside.
    int Dark = 0;
    for (int Y = 0; Y < Form->Sound->GetHeight(); ++Y)
        for (int X = 0; X < 16; ++X)
            if (At(Form->Sound, X, Y) == 0) ++Dark;
    EXPECT_GT(Dark, 4) << "the check mark";

    // Keys typed on the display's keyboard reach the focused edit; Enter
    // presses the default button, which adds the text to the list.
    ASSERT_TRUE(Form->Edit->Focused());
    std::vector<std::uint32_t> Before;
    for (int X = 0; X < Form->Edit->GetWidth(); ++X)
        Before.push_back(At(Form->Edit, X, 11));
    TypeKeys(Form->GetHandle(), {XK_End, XK_x, XK_2});
    EXPECT_TRUE(PumpUntil([&] { return Form->Edit->GetText() == "Goldx2"; }))
        << "edit text: " << Form->Edit->GetText();
    EXPECT_TRUE(Form->Edit->GetModified());
    Integer Items = Form->List->GetItems()->GetCount();
    TypeKeys(Form->GetHandle(), {XK_Return});
    EXPECT_TRUE(PumpUntil([&] { return Form->List->GetItems()->GetCount() == Items + 1; }));
    EXPECT_EQ(Form->List->GetItems()->Get(Items), "Goldx2");
    // The typed characters are on the display too.
    std::vector<std::uint32_t> After;
    EXPECT_TRUE(PumpUntil([&] {
        After.clear();
        if (!Grab(Form)) return false;
        for (int X = 0; X < Form->Edit->GetWidth(); ++X)
            After.push_back(At(Form->Edit, X, 11));
        return After != Before;
    })) << "the edit was repainted with the new text";
}

TEST_F(VclDemoX11Test, ContextMenuRunsOnTheDisplay) {
    auto* Form = new TDemoForm(Application);
    Form->AfterConstruction();
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return Grab(Form) && At(Form->List, 20, 5) == Rgb(clWindow); }));
    // While the menu runs its own loop, a timer looks at the menu's window
    // on the display and then chooses "Sort" by its accelerator.
    bool Seen = false;
    int Tries = 0;
    std::uint32_t MenuColour = 0;
    int Dark = 0;
    auto* T = new TTimer(Application);
    T->SetInterval(30);
    T->SetOnTimer([&](TObject*) {
        HWND Menu = PopupMenuWindow();
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        if (Seen || !Menu || !ReadWindowPixels(Menu, Pixels, W, H)) return;
        // The display shows the painted pixels a moment later.
        MenuColour = Pixels[static_cast<std::size_t>(5) * W + W - 6] & 0xFFFFFF; // the first row
        if (MenuColour != Rgb(clMenu) && ++Tries < 300) return;
        Seen = true;
        for (std::uint32_t P : Pixels)
            Dark += (P & 0xFFFFFF) == 0;
        TypeKeys(Form->GetHandle(), {XK_s});
    });
    ASSERT_TRUE(ClickOnDisplay(Form->GetHandle(), Form->List->GetLeft() + 40, Form->List->GetTop() + 60, 3));
    EXPECT_TRUE(PumpUntil([&] { return Form->List->GetSorted(); })) << "Sort was chosen";
    T->Free();
    EXPECT_TRUE(Seen) << "the menu's window reached the display";
    EXPECT_EQ(MenuColour, Rgb(clMenu));
    EXPECT_GT(Dark, 20) << "captions in black";
    EXPECT_EQ(Form->List->GetItems()->Get(0), "Aluminium");
    EXPECT_EQ(PopupMenuWindow(), nullptr);
}

// A client size read back from a settings file keeps the whole window, its
// frame included, within the work area. On the display the layer draws a
// frame round a sizeable form (the headless backend draws none), so this is
// where the frame counts.
TEST_F(VclDemoX11Test, AStoredClientSizeKeepsTheFramedWindowInTheWorkArea) {
    auto* Form = new TForm(Application);
    Form->SetBorderStyle(bsSizeable);
    Form->SetBounds(10, 10, 300, 200);
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Form->GetHandle()); }));
    const Integer FrameW = Form->GetWidth() - Form->GetClientWidth();
    const Integer FrameH = Form->GetHeight() - Form->GetClientHeight();
    ASSERT_GT(FrameW, 0) << "a sizeable form has a frame on the display";
    ASSERT_GT(FrameH, 0) << "a sizeable form has a frame on the display";
    const TRect Area = Screen->GetWorkAreaRect();
    struct TCase {
        const char* What;
        Integer Stored;
        Integer Width, Height; // the whole window's, frame included
    } Cases[] = {
        {"far past the work area", 100000, Area.Width(), Area.Height()},
        {"the work area's own size", std::max(Area.Width(), Area.Height()), Area.Width(), Area.Height()},
        {"a size that fits", 250, 250 + FrameW, 250 + FrameH},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Form->SetClientWidth(FitStoredClientWidth(Form, C.Stored, 400, 100));
        Form->SetClientHeight(FitStoredClientHeight(Form, C.Stored, 300, 100));
        EXPECT_EQ(C.Width, Form->GetWidth());
        EXPECT_EQ(C.Height, Form->GetHeight());
    }
    Form->Free();
}
