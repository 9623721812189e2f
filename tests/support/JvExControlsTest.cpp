/*
 * Sends framework messages straight to a graphic control through Perform and checks the events,
 * state and hint data that result. The first test follows mouse enter and leave, colour changes
 * and the parent's colour notice; the second works out which source decides a hint's colour and
 * window class. Two small helper classes count what reaches the control's and the parent's
 * overrides. Each test initialises the platform and application first and resets the window system
 * after freeing its controls.
 */
#include "support/JvExControls.h"

#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"

// From the window layer's test control (its header's TMouseButton clashes
// with the framework's, so the three calls are declared here).
int PumpMessages();
void ResetWindowSystem();
COLORREF GetWindowPixel(HWND Wnd, int ClientX, int ClientY);

#include <gtest/gtest.h>

namespace {

// Counts calls of the colour-change override so that a test can see how often it is reached; the
// inherited handling still runs after the count.
class TProbe : public TJvExGraphicControl {
public:
    using TJvExGraphicControl::TJvExGraphicControl;
    bool SawOverAtEnter = false;
    int ColorChanges = 0;

protected:
    void HandleColorChange() override {
        ++ColorChanges;
        TJvExGraphicControl::HandleColorChange();
    }
};

} // namespace

TEST(JvExGraphicControl, MouseOverAndEventsInOrder) {
    InitPlatformOS();
    InitApplication();
    auto* C = new TProbe(nullptr);
    EXPECT_EQ(clDefault, C->GetHintColor());
    std::vector<std::string> Seen;
    C->SetOnMouseEnter(
        TNotifyEvent([&](TObject*) { Seen.push_back(C->GetMouseOver() ? "enter/over" : "enter"); }));
    C->SetOnMouseLeave(
        TNotifyEvent([&](TObject*) { Seen.push_back(C->GetMouseOver() ? "leave/over" : "leave"); }));
    C->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(C->GetMouseOver());
    C->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(C->GetMouseOver());
    // The flag is already set when the enter event fires and already cleared when the leave event
    // does, hence "enter/over" but plain "leave".
    EXPECT_EQ((std::vector<std::string>{"enter/over", "leave"}), Seen);

    // Colour changes reach the overridable operation.
    C->SetColor(clRed);
    EXPECT_EQ(1, C->ColorChanges);
    // Setting the colour it already has is no change, so the count stays at 1.
    C->SetColor(clRed);
    EXPECT_EQ(1, C->ColorChanges);

    int ParentColor = 0;
    C->SetOnParentColorChange(TNotifyEvent([&](TObject*) { ++ParentColor; }));
    C->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    EXPECT_EQ(1, ParentColor);
    EXPECT_EQ(0, C->Perform(CM_BASE + 2000, 0, 0));
    C->Free();
    ResetWindowSystem();
}

namespace {

// A parent that colours the hints of its children.
class THintParent : public TWinControl {
public:
    using TWinControl::TWinControl;
    TColor Paint = clNone;
    int Asked = 0;

protected:
    // Answers the hint message itself and does not pass it on, so the colour is altered only when
    // Paint is set. Asked counts the query even if Paint is clNone, which separates a parent that
    // declined from one that was never asked. Other messages take the inherited route.
    void Dispatch(TMessage& M) override {
        if (M.Msg == CM_HINTSHOW) {
            ++Asked;
            if (Paint != clNone) reinterpret_cast<THintInfo*>(M.LParam)->HintColor = Paint;
            return;
        }
        TWinControl::Dispatch(M);
    }
};

} // namespace

TEST(JvExGraphicControl, HintColourResolution) {
    InitPlatformOS();
    InitApplication();
    // Differs from every other colour in the table, so finding it in the result proves that it
    // came from the application.
    Application->SetHintColor(0x123456);
    struct Case {
        const char* Name;
        TColor HintColor;
        bool WithParent;
        TColor ParentPaints; // clNone: the parent leaves the colour alone
        TColor Expected;
        int ParentAsked;
    };
    // Traced for clDefault with a yellow parent: the info starts as clInfoBk, the control asks its
    // parent once, and the parent writes clYellow. With clNone or clAqua the parent is not asked,
    // so its yellow has no effect.
    const Case Cases[] = {
        {"clNone takes the application's", clNone, true, clYellow, 0x123456, 0},
        {"clDefault without parent leaves it", clDefault, false, clNone, clInfoBk, 0},
        {"clDefault takes the parent's answer", clDefault, true, clYellow, clYellow, 1},
        {"clDefault, parent leaves it", clDefault, true, clNone, clInfoBk, 1},
        {"an own colour wins", clAqua, true, clYellow, clAqua, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto* Parent = new THintParent(nullptr);
        Parent->Paint = C.ParentPaints;
        auto* Ctl = new TProbe(nullptr);
        // Without this call the parent object still exists but is unconnected, so its count must
        // stay 0.
        if (C.WithParent) Ctl->SetParent(Parent);
        Ctl->SetHintColor(C.HintColor);
        THintInfo Info;
        // The starting colour marks an untouched result: cases expecting clInfoBk show that nobody
        // overwrote it.
        Info.HintColor = clInfoBk;
        EXPECT_EQ(0, Ctl->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)));
        EXPECT_EQ(C.Expected, Info.HintColor);
        EXPECT_EQ(C.ParentAsked, Parent->Asked);
        EXPECT_EQ(nullptr, Info.HintWindowClass);
        // The child goes first, while the parent it is attached to still exists.
        Ctl->Free();
        Parent->Free();
    }
    // A hint window class of the control's own replaces the application's.
    auto* Ctl = new TProbe(nullptr);
    Ctl->SetHintWindowClass(THintWindow::ClassRef());
    THintInfo Info;
    Ctl->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
    EXPECT_EQ(THintWindow::ClassRef(), Info.HintWindowClass);
    EXPECT_EQ(0, Ctl->Perform(CM_HINTSHOW, 0, 0)); // nothing to fill
    Ctl->Free();
    ResetWindowSystem();
}
