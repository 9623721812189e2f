/*
 * Sends messages straight to a graphic control that has no owner, then checks its mouse-over flag,
 * its events and its colour-change hook.
 */
#include "core/JvExControls.h"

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

class TProbe : public TJvExGraphicControl {
public:
    using TJvExGraphicControl::TJvExGraphicControl;
    bool SawOverAtEnter = false;
    int ColorChanges = 0;

protected:
    // Counts the call, then passes it on so that the base class still reacts to the new colour.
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
    // Each handler notes the flag as it stands during the event, so "enter/over" then "leave"
    // shows it is set before the enter event and cleared before the leave event.
    std::vector<std::string> Seen;
    C->SetOnMouseEnter(
        TNotifyEvent([&](TObject*) { Seen.push_back(C->GetMouseOver() ? "enter/over" : "enter"); }));
    C->SetOnMouseLeave(
        TNotifyEvent([&](TObject*) { Seen.push_back(C->GetMouseOver() ? "leave/over" : "leave"); }));
    C->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(C->GetMouseOver());
    C->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(C->GetMouseOver());
    EXPECT_EQ((std::vector<std::string>{"enter/over", "leave"}), Seen);

    // Colour changes reach the overridable operation.
    C->SetColor(clRed);
    EXPECT_EQ(1, C->ColorChanges);
    // Red over red is no change, so the count stays at 1.
    C->SetColor(clRed);
    EXPECT_EQ(1, C->ColorChanges);

    int ParentColor = 0;
    C->SetOnParentColorChange(TNotifyEvent([&](TObject*) { ++ParentColor; }));
    C->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    EXPECT_EQ(1, ParentColor);
    EXPECT_EQ(0, C->Perform(CM_BASE + 2000, 0, 0));
    // Created with a null owner, so the test must free it itself.
    C->Free();
    ResetWindowSystem();
}
