#include "core/HourGlass.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

namespace {

// The GUI thread's waits that show now.
int Waits = 0;

} // namespace

THourGlass::THourGlass() {
    ++Waits;
    if (Screen != nullptr) Screen->SetCursor(crHourGlass);
}

THourGlass::~THourGlass() {
    if (--Waits > 0) return;
    if (Screen != nullptr) Screen->SetCursor(crDefault);
}
