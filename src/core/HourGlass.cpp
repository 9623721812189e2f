#include "core/HourGlass.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

THourGlass::THourGlass() {
    if (Screen != nullptr) Screen->SetCursor(crHourGlass);
}

THourGlass::~THourGlass() {
    if (Screen != nullptr) Screen->SetCursor(crDefault);
}
