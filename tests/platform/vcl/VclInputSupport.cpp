// Input injection for the framework and control tests. Kept apart from the
// framework's headers: the window layer's test button type and the
// framework's mouse button type share a name.
#include "platform/vcl/VclInputSupport.h"

#include "platform/win/Headless.h"

void TestMouseMove(int X, int Y) {
    InjectMouseMove(X, Y);
}
void TestMouseButton(bool Left, bool Down, int X, int Y) {
    InjectMouseButton(Left ? TInjectedButton::Left : TInjectedButton::Right, Down, X, Y);
}
void TestMouseMiddleButton(bool Down, int X, int Y) {
    InjectMouseButton(TInjectedButton::Middle, Down, X, Y);
}
void TestClick(int X, int Y) {
    InjectMouseMove(X, Y);
    InjectMouseButton(TInjectedButton::Left, true, X, Y);
    InjectMouseButton(TInjectedButton::Left, false, X, Y);
}
void TestKey(WORD VirtKey, bool Down) {
    InjectKey(VirtKey, Down);
}
void TestKeyPress(WORD VirtKey) {
    InjectKey(VirtKey, true);
    InjectKey(VirtKey, false);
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
