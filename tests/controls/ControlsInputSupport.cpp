// Input injection for the control tests, kept apart from the framework's
// headers (the window layer's test button type and the framework's mouse
// button type would meet in one file otherwise).
#include "platform/win/Headless.h"

void TestMouseMove(int X, int Y) {
    InjectMouseMove(X, Y);
}
void TestLeftButton(bool Down, int X, int Y) {
    InjectMouseButton(TInjectedButton::Left, Down, X, Y);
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
