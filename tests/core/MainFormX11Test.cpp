// The main window on a real display (run under xvfb-run): the simulated
// detector on the virtual HID bus is claimed, the connection lamp is read
// back from the display, and the window closes on the window manager's
// close request, writing the log beside the program.
#include "CoreTestSupport.h"
#include "MainFormX11Support.h"
#include "controls/JvLED.h"
#include "core/DetectorLink.h"
#include "core/MainForm.h"
#include "core/ProgramDirectory.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/os/VirtualHid.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"
#include "TestDisplay.h"
#include "platform/win/Windows.h"

// Xlib's screen record and time type would clash with the framework's
// Screen object and Time function.
#define Screen XlibScreen
#define Time XlibTime
#include <X11/Xlib.h>
#undef Time
#undef Screen

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class MainFormX11Test : public TMainFormX11Test {};

// The displayed colour at the centre of a control, as 0xRRGGBB.
bool CentrePixel(TForm* Form, TControl* Control, std::uint32_t& Pixel) {
    std::vector<std::uint32_t> Pixels;
    int W = 0, H = 0;
    if (!ReadWindowPixels(Form->GetHandle(), Pixels, W, H)) return false;
    RECT R{};
    GetWindowRect(Form->GetHandle(), &R);
    const TPoint P = Control->ClientToScreen(TPoint{Control->GetWidth() / 2, Control->GetHeight() / 2});
    const int X = P.x - R.left, Y = P.y - R.top;
    if (X < 0 || Y < 0 || X >= W || Y >= H) return false;
    Pixel = Pixels[static_cast<std::size_t>(Y) * W + X] & 0xFFFFFF;
    return true;
}

bool Greenish(std::uint32_t P) {
    return ((P >> 8) & 0xFF) > 0xA0 && ((P >> 16) & 0xFF) < 0x60;
}

bool Reddish(std::uint32_t P) {
    return ((P >> 16) & 0xFF) > 0xA0 && ((P >> 8) & 0xFF) < 0x60;
}

TEST_F(MainFormX11Test, ClaimsTheDetectorShowsTheLampAndClosesOnTheWindowManagersRequest) {
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope(Dir.Path());
    {
        std::FILE* Ini = std::fopen((Dir.OS() + "/Keldro.ini").c_str(), "wb");
        ASSERT_NE(nullptr, Ini);
        std::fputs("[frmMain]\r\nsound=0\r\n", Ini);
        std::fclose(Ini);
    }
    TDetectorEmulator Detector;
    Detector.Plug();
    TfrmMain* Form = nullptr;
    Application->CreateForm(Form);
    Form->Show();
    ASSERT_TRUE(Pump([&] { return Form->timerConnection->GetEnabled(); }));
    std::uint32_t Lamp = 0;
    ASSERT_TRUE(Pump([&] { return CentrePixel(Form, Form->ledDUZUZ, Lamp) && Greenish(Lamp); }))
        << std::hex << Lamp;

    Detector.Unplug();
    ASSERT_TRUE(Pump([&] { return !Form->timerConnection->GetEnabled(); }));
    ASSERT_TRUE(Pump([&] { return CentrePixel(Form, Form->ledDUZUZ, Lamp) && Reddish(Lamp); }))
        << std::hex << Lamp;

    // The close request as a window manager sends it.
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(nullptr, D);
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = GetNativeWindowHandle(Form->GetHandle());
    E.xclient.message_type = XInternAtom(D, "WM_PROTOCOLS", False);
    E.xclient.format = 32;
    E.xclient.data.l[0] = static_cast<long>(XInternAtom(D, "WM_DELETE_WINDOW", False));
    E.xclient.data.l[1] = CurrentTime;
    XSendEvent(D, E.xclient.window, False, NoEventMask, &E);
    XFlush(D);
    XCloseDisplay(D);

    const auto Log = std::filesystem::path(Dir.OS()) / "Keldro.log";
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(Log); }));
    EXPECT_TRUE(Pump([&] { return Application->GetTerminated(); }));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Dir.OS()) / "Keldro.ini"));
}

} // namespace
