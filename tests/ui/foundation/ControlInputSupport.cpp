// Input injection for the control tests, kept apart from the framework's
// headers.
#include "platform/win/Headless.h"

void TestMouseMove(int X, int Y) {
    InjectMouseMove(X, Y);
}
void TestMouseWheel(int Delta, int X, int Y) {
    InjectMouseWheel(Delta, X, Y);
}
void TestMouseButton(int Button, bool Down, int X, int Y) {
    // Any number other than 0 or 1 becomes the middle button, so 2 and, say, 7 inject the same
    // thing.
    const TInjectedButton B = Button == 0   ? TInjectedButton::Left
                              : Button == 1 ? TInjectedButton::Right
                                            : TInjectedButton::Middle;
    // X and Y are passed on unchanged, so a caller holding client coordinates has to convert them
    // first, as TControlTest does with At.
    InjectMouseButton(B, Down, X, Y);
}
void TestKey(WORD VirtKey, bool Down) {
    InjectKey(VirtKey, Down);
}
void TestAppFocus(bool Gained) {
    InjectAppFocus(Gained);
}
COLORREF TestWindowPixel(HWND Wnd, int ClientX, int ClientY) {
    return GetWindowPixel(Wnd, ClientX, ClientY);
}
int TestPumpMessages() {
    return PumpMessages();
}
void TestResetWindowSystem() {
    ResetWindowSystem();
}
