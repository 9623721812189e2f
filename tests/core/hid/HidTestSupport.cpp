#include "core/hid/HidTestSupport.h"

#include "platform/os/HidBackend.h"
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Headless.h"

#include <chrono>
#include <cstdlib>
#include <thread>

void PumpTestMessages() {
    PumpMessages();
    CheckSynchronize(0);
}

bool PumpUntil(const std::function<bool()>& Done) {
    // A bound in real time only so that a broken link fails instead of
    // hanging; nothing is measured. It is wide: on a machine shared five
    // ways a read thread's turn on a processor comes late.
    const auto Limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Limit) return false;
        PumpTestMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void InitHeadlessHid() {
    setenv("KELDRO_HEADLESS", "1", 1);
    InitPlatformOS();
    UseVirtualHidBackend();
}
