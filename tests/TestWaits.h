// The wait of the tests' message loops: PumpUntilDone(Pump, Done, Patience)
// runs Pump, then waits for what it serves (a message, input, a hand-over
// from another thread, a due timer, the display's events, or one of the
// given descriptors becoming readable), until Done() or Patience has
// passed. Each wait lasts Step ms at most, so that a condition no event
// announces is looked at again; Patience only keeps a broken program from
// hanging its test. Nothing here measures time.
#pragma once

#include "platform/win/MessageWait.h"

#include <chrono>
#include <vector>

// Waits for what the GUI thread's pump serves, or for one of Fds to become
// readable (the pump must take what they bring), at most Step ms.
inline void AwaitPumpWork(DWORD Step, const std::vector<int>& Fds = {}) {
    std::vector<HANDLE> Handles;
    for (int Fd : Fds)
        Handles.push_back(HandleFromFd(Fd));
    MsgWaitForMultipleObjects(static_cast<DWORD>(Handles.size()), Handles.data(), FALSE, Step, QS_ALLINPUT);
}

template <class TPump, class TDone>
bool PumpUntilDone(TPump&& Pump, TDone&& Done, std::chrono::milliseconds Patience,
                   const std::vector<int>& Fds = {}, DWORD Step = 10) {
    const auto Deadline = std::chrono::steady_clock::now() + Patience;
    while (!Done()) {
        if (std::chrono::steady_clock::now() >= Deadline) return false;
        Pump();
        if (!Done()) AwaitPumpWork(Step, Fds);
    }
    return true;
}
