// The program's sounds: WAVE resources played from memory without waiting.
// Names are matched without regard to case ("click" finds "CLICK").
#pragma once

#include "platform/rtl/Types.h"

// The four sounds of the program.
constexpr const char* SoundClick = "click";
constexpr const char* SoundConnected = "connected";
constexpr const char* SoundDone = "done";
constexpr const char* SoundError = "error";

// Plays the resource Name of type "WAVE" of the program; a missing resource
// or a sound that cannot be played is skipped silently (false).
bool PlayWaveResource(const AnsiString& Name);
