#include "core/hid/HidTestSupport.h"

#include "TestWaits.h"
#include "platform/os/HidBackend.h"
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Headless.h"

#include <chrono>
#include <cstdlib>

void PumpTestMessages() {
    PumpMessages();
    CheckSynchronize(0);
}

bool PumpUntil(const std::function<bool()>& Done) {
    // The read thread's hand-over wakes the wait. The bound is in real time
    // only so that a broken link fails instead of hanging; nothing is
    // measured. It is wide: on a machine shared five ways a read thread's
    // turn on a processor comes late.
    return PumpUntilDone(&PumpTestMessages, Done, std::chrono::seconds(60), {}, 5);
}

void InitHeadlessHid() {
    setenv("KELDRO_HEADLESS", "1", 1);
    InitPlatformOS();
    UseVirtualHidBackend();
}
