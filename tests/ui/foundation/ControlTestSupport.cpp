/*
 * Runs each control test against a fresh application with one shown form and a clock that the test
 * moves by hand. The input helpers turn a control's client point into a screen point, inject the
 * event there and then pump messages, so a test can check the outcome right after the call.
 * TearDown undoes what SetUp installed.
 */
#include "ControlTestSupport.h"

#include "platform/win/Gdi.h"

void TControlTest::SetUp() {
    TestResetWindowSystem();
    SetFixedFontMetrics(true);
    FClock = std::make_unique<TManualTickClock>(1000);
    // The scope is given a raw pointer to the clock, so the clock is made first and, in TearDown,
    // destroyed last.
    FClockScope = std::make_unique<TTickClockScope>(FClock.get());
    InitApplication();
    Form = new TForm(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 100, 400, 300);
    Form->AfterConstruction();
    Form->Show();
    Pump();
}

void TControlTest::TearDown() {
    DoneApplication();
    TestResetWindowSystem();
    FClockScope.reset();
    FClock.reset();
    SetFixedFontMetrics(false);
}

void TControlTest::Advance(UInt64 Milliseconds) {
    FClock->Advance(Milliseconds);
    Pump();
}

TPoint TControlTest::At(TControl* Control, int X, int Y) {
    return Control->ClientToScreen(TPoint{X, Y});
}

void TControlTest::MoveTo(TControl* Control, int X, int Y) {
    const TPoint P = At(Control, X, Y);
    TestMouseMove(P.X, P.Y);
    Pump();
}

void TControlTest::Press(TControl* Control, int X, int Y, int Button) {
    const TPoint P = At(Control, X, Y);
    // The pointer is moved first so that it is already at the point when the button goes down.
    TestMouseMove(P.X, P.Y);
    TestMouseButton(Button, true, P.X, P.Y);
    Pump();
}

void TControlTest::Release(TControl* Control, int X, int Y, int Button) {
    const TPoint P = At(Control, X, Y);
    TestMouseButton(Button, false, P.X, P.Y);
    Pump();
}

void TControlTest::Click(TControl* Control, int X, int Y, int Button) {
    // Press pumps before Release converts the point again, so if the press moves the control, the
    // release follows it.
    Press(Control, X, Y, Button);
    Release(Control, X, Y, Button);
}
