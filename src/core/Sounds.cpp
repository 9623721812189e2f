/*
 * Finds a WAVE resource in the program's own module, loads and locks it, and starts asynchronous
 * playback from its bytes; a failure at any of these steps gives false.
 */
#include "core/Sounds.h"

#include "platform/os/Sound.h"
#include "platform/rtl/Resources.h"

bool PlayWaveResource(const AnsiString& Name) {
    HRSRC Info = FindResource(HInstance, Name.c_str(), "WAVE");
    if (Info == nullptr) return false;
    HGLOBAL Data = LoadResource(HInstance, Info);
    const LongWord Size = SizeofResource(HInstance, Info);
    const void* Bytes = Data ? LockResource(Data) : nullptr;
    bool Played = false;
    if (Bytes != nullptr) Played = PlaySoundMemory(Bytes, Size, SND_ASYNC | SND_MEMORY) != FALSE;
    if (Data != nullptr) {
        UnlockResource(Data);
        FreeResource(Data);
    }
    return Played;
}
