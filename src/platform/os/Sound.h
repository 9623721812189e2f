// Sounds: WAVE sounds played from memory or a file, message beeps and
// tones, through a replaceable sink.
//
// Sinks: the system sink plays through ALSA's "default" device when the
// machine has a sound card, and drops every sound silently otherwise (both
// answer success: a machine without sound is not an error). The recording
// sink keeps what it was given, for tests. InitPlatformOS installs the
// silent sink when KELDRO_HEADLESS is set and the system sink otherwise.
//
// Asynchronous sounds play one at a time on a player thread: a new sound
// stops the one playing (SND_NOSTOP refuses instead). The bytes are copied
// at the call, so the caller's block need not outlive the playback.
#pragma once

#include "platform/os/Wave.h"
#include "platform/os/WinError.h"
#include "platform/os/WinTypes.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Flags: SND_MEMORY (Sound points to RIFF WAVE bytes) or SND_FILENAME /
// none (Sound is a POSIX path of a WAVE file; a name without a path is
// taken as a system sound alias and beeps), SND_ASYNC, SND_NODEFAULT (no
// default beep when the sound cannot be played), SND_NOSTOP, SND_PURGE or a
// null Sound (stops the sound playing). SND_RESOURCE is not offered (FALSE).
// Requires for SND_MEMORY: the block holds the whole RIFF as its header
// claims (at least 8 bytes), since only the header gives its size; callers
// that know the block's size use PlaySoundMemory instead.
BOOL PlaySoundA(LPCSTR Sound, HMODULE Module, DWORD Flags);
inline BOOL PlaySound(LPCSTR Sound, HMODULE Module, DWORD Flags) {
    return PlaySoundA(Sound, Module, Flags);
}
BOOL sndPlaySoundA(LPCSTR Sound, UINT Flags);
inline BOOL sndPlaySound(LPCSTR Sound, UINT Flags) {
    return sndPlaySoundA(Sound, Flags);
}
// The same with the block's size known: never reads beyond Size.
BOOL PlaySoundMemory(const void* Data, std::size_t Size, DWORD Flags);

// The system's beep for a message type (MB_OK, MB_ICONHAND ...), played
// asynchronously.
BOOL MessageBeep(UINT Type);
// A tone of Frequency Hz (37 to 32,767, else ERROR_INVALID_PARAMETER) for
// Duration ms, played synchronously.
BOOL Beep(DWORD Frequency, DWORD Duration);

struct TSoundEvent {
    enum TKind { skWave, skMessageBeep, skTone, skDefault };
    TKind Kind = skWave;
    TWaveFormat Format;        // skWave
    std::vector<Byte> Samples; // skWave: whole frames
    UINT BeepType = 0;         // skMessageBeep
    DWORD Frequency = 0;       // skTone
    DWORD Duration = 0;        // skTone, ms
    bool Async = false;
};

class TSoundSink {
public:
    virtual ~TSoundSink() = default;
    // Plays the sound; returns when it has been played or stopped.
    virtual void Play(const TSoundEvent& Event) = 0;
    // Asks a Play running on another thread to end soon.
    virtual void Stop() {}
};

std::shared_ptr<TSoundSink> GetSoundSink();
void SetSoundSink(std::shared_ptr<TSoundSink> Sink);
// ALSA when a sound card exists, else the silent sink.
std::shared_ptr<TSoundSink> CreateSystemSoundSink();
std::shared_ptr<TSoundSink> CreateSilentSoundSink();
// A sink on a named ALSA device ("default", "null", "hw:0" ...), whether or
// not a card exists; and, for tests, the frames it has written and the
// times it failed (device not opened, format refused, write error).
std::shared_ptr<TSoundSink> CreateAlsaSoundSink(const AnsiString& Device);
std::size_t AlsaFramesPlayed(const std::shared_ptr<TSoundSink>& Sink, int* Failures = nullptr);
// True when the machine has at least one ALSA sound card.
bool HasSoundDevice();
// Waits until no asynchronous sound is queued or playing (tests).
void WaitForSoundIdle();

// Keeps every event it is given ("played" in the order of playing).
class TRecordingSoundSink : public TSoundSink {
public:
    void Play(const TSoundEvent& Event) override;
    std::vector<TSoundEvent> GetEvents() const;
    std::size_t GetCount() const;

private:
    mutable std::mutex FLock;
    std::vector<TSoundEvent> FEvents;
};
