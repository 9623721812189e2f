// Helpers of the HID link tests: the GUI thread's message pump and a bounded
// wait for something that the read thread hands over.
#pragma once

#include <functional>

// Runs the pending messages and hand-overs once.
void PumpTestMessages();
// Pumps until Done() or a minute has passed, waking at the messages and
// hand-overs the pump serves; returns Done().
bool PumpUntil(const std::function<bool()>& Done);
// The headless platform with virtual HID devices.
void InitHeadlessHid();
