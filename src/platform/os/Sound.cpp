/*
 * Turns requests for a wave, a beep or a tone into a TSoundEvent and hands it to the current sink.
 * The entry points build the event and pass it to Submit, which either queues it for TPlayer's
 * thread or plays it on the calling thread after silencing that one. TPlayer holds one playing and
 * one waiting sound under FLock, and ends the playing one through its sink's Stop. The current
 * sink sits in a slot of its own under SinkLock.
 */
#include "platform/os/Sound.h"

#include "platform/os/Kernel.h"

#include <alsa/asoundlib.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Files larger than this are not sounds we play.
constexpr std::size_t MaxSoundBytes = 64u << 20;

class TSilentSink : public TSoundSink {
public:
    void Play(const TSoundEvent&) override {}
};

void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

class TAlsaSink : public TSoundSink {
public:
    explicit TAlsaSink(AnsiString ADevice) : FDevice(std::move(ADevice)) {}

    void Play(const TSoundEvent& Event) override {
        FStop = false;
        if (Event.Kind == TSoundEvent::skWave) {
            PlayPcm(Event.Format, Event.Samples.data(), Event.Samples.size());
            return;
        }
        // Beeps are generated tones: 16-bit mono sine at 22,050 Hz.
        DWORD Frequency = Event.Kind == TSoundEvent::skTone ? Event.Frequency : 880;
        DWORD Duration = Event.Kind == TSoundEvent::skTone ? Event.Duration : 120;
        TWaveFormat Format{1, 1, 22050, 2, 16};
        // The length is capped at 10,000 ms. The default 120 ms gives 22050 * 120 / 1000 = 2646
        // frames, or 5292 bytes.
        std::size_t Frames = std::size_t(Format.SamplesPerSec) * std::min<DWORD>(Duration, 10000) / 1000;
        std::vector<Byte> Samples(Frames * 2);
        for (std::size_t I = 0; I < Frames; ++I) {
            auto Value = static_cast<int16_t>(
                8000 * std::sin(2 * M_PI * Frequency * double(I) / Format.SamplesPerSec));
            Samples[2 * I] = static_cast<Byte>(Value & 0xFF);
            Samples[2 * I + 1] = static_cast<Byte>((Value >> 8) & 0xFF);
        }
        PlayPcm(Format, Samples.data(), Samples.size());
    }

    void Stop() override { FStop = true; }

private:
    void PlayPcm(const TWaveFormat& Format, const Byte* Data, std::size_t Size) {
        // Tag 3 is tested before the bit depth, since 32-bit float samples would otherwise be
        // played as S32_LE integers.
        snd_pcm_format_t PcmFormat = Format.FormatTag == 3        ? SND_PCM_FORMAT_FLOAT_LE
                                     : Format.BitsPerSample == 8  ? SND_PCM_FORMAT_U8
                                     : Format.BitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE
                                     : Format.BitsPerSample == 24 ? SND_PCM_FORMAT_S24_3LE
                                                                  : SND_PCM_FORMAT_S32_LE;
        snd_pcm_t* Pcm = nullptr;
        if (snd_pcm_open(&Pcm, FDevice.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
            FFailures++;
            return;
        }
        if (snd_pcm_set_params(Pcm, PcmFormat, SND_PCM_ACCESS_RW_INTERLEAVED, Format.Channels,
                               Format.SamplesPerSec, 1, 200000) < 0) {
            snd_pcm_close(Pcm);
            return;
        }
        const std::size_t FrameBytes = Format.BlockAlign;
        std::size_t Frames = Size / FrameBytes, Done = 0;
        // FStop is looked at between chunks of at most 1024 frames, about 46 ms of sound at 22,050
        // Hz.
        while (Done < Frames && !FStop) {
            snd_pcm_uframes_t Chunk = std::min<std::size_t>(Frames - Done, 1024);
            snd_pcm_sframes_t N = snd_pcm_writei(Pcm, Data + Done * FrameBytes, Chunk);
            // A recovered error counts as 0 frames written, so the loop offers the same chunk
            // again; an unrecovered one stays -1 and ends the sound.
            if (N < 0) N = snd_pcm_recover(Pcm, static_cast<int>(N), 1) < 0 ? -1 : 0;
            if (N < 0) {
                FFailures++;
                break;
            }
            Done += static_cast<std::size_t>(N);
        }
        FFramesPlayed += Done;
        // Drop discards what is still buffered, for a quick end; drain waits until it has been
        // played, so that Play returns after the sound.
        if (FStop)
            snd_pcm_drop(Pcm);
        else
            snd_pcm_drain(Pcm);
        snd_pcm_close(Pcm);
    }

public:
    std::size_t GetFramesPlayed() const { return FFramesPlayed.load(); }
    int GetFailures() const { return FFailures.load(); }

private:
    const AnsiString FDevice;
    std::atomic<bool> FStop{false};
    std::atomic<std::size_t> FFramesPlayed{0};
    std::atomic<int> FFailures{0};
};

// The player: one asynchronous sound at a time.
class TPlayer {
public:
    // The sound goes to the sink of the moment it is asked for, not to one
    // set while it waits its turn.
    bool Start(TSoundEvent Event, bool NoStop) {
        // Taken before FLock, so SinkLock is never waited for while the player is locked.
        std::shared_ptr<TSoundSink> Sink = GetSoundSink();
        std::unique_lock<std::mutex> Guard(FLock);
        if (NoStop && (FBusy || FHasNext)) return false;
        if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
        // There is one waiting place: while A plays and B waits, a new C overwrites B, which is
        // never played.
        FNext = std::move(Event);
        FNextSink = std::move(Sink);
        FHasNext = true;
        if (FBusy && FCurrentSink) FCurrentSink->Stop();
        FWake.notify_all();
        return true;
    }

    // Drops the waiting sound and asks the playing one to end, but does not wait for that; Submit
    // follows it with WaitIdle.
    void StopAll() {
        std::unique_lock<std::mutex> Guard(FLock);
        FHasNext = false;
        FNextSink.reset();
        if (FBusy && FCurrentSink) FCurrentSink->Stop();
    }

    bool IsBusy() {
        std::unique_lock<std::mutex> Guard(FLock);
        return FBusy || FHasNext;
    }

    void WaitIdle() {
        std::unique_lock<std::mutex> Guard(FLock);
        FIdle.wait(Guard, [this] { return !FBusy && !FHasNext; });
    }

private:
    void Run() {
        for (;;) {
            TSoundEvent Event;
            std::shared_ptr<TSoundSink> Sink;
            {
                std::unique_lock<std::mutex> Guard(FLock);
                FWake.wait(Guard, [this] { return FHasNext; });
                Event = std::move(FNext);
                // Both flags change under one lock, so WaitIdle and IsBusy cannot catch a moment
                // where the sound is neither waiting nor playing.
                FHasNext = false;
                FBusy = true;
                // Two references: FCurrentSink lets Start and StopAll reach the sink, and Sink
                // keeps it alive through Play if SetSoundSink replaces it.
                FCurrentSink = Sink = std::move(FNextSink);
            }
            // Played without FLock; otherwise Start and StopAll would block until the sound ended
            // and could not stop it.
            Sink->Play(Event);
            {
                std::unique_lock<std::mutex> Guard(FLock);
                FBusy = false;
                FCurrentSink.reset();
                if (!FHasNext) FIdle.notify_all();
            }
        }
    }

    std::mutex FLock;
    std::condition_variable FWake, FIdle;
    std::thread FThread;
    TSoundEvent FNext;
    std::shared_ptr<TSoundSink> FNextSink;
    bool FHasNext = false;
    bool FBusy = false;
    std::shared_ptr<TSoundSink> FCurrentSink;
};

TPlayer& Player() {
    static TPlayer* Instance = new TPlayer(); // its thread runs until the process ends
    return *Instance;
}

std::mutex SinkLock;
std::shared_ptr<TSoundSink>& SinkSlot() {
    static auto* Slot = new std::shared_ptr<TSoundSink>();
    return *Slot;
}

// Flags decide the path. TRUE means that the sound was accepted, not that it was heard, since Play
// reports nothing back.
BOOL Submit(TSoundEvent Event, DWORD Flags) {
    Event.Async = Flags & SND_ASYNC;
    if (Event.Async) {
        if (!Player().Start(std::move(Event), Flags & SND_NOSTOP)) return FALSE;
        return TRUE;
    }
    if ((Flags & SND_NOSTOP) && Player().IsBusy()) return FALSE;
    // The order matters: StopAll comes first, or WaitIdle would sit through the whole sound; then
    // Play runs on this thread.
    Player().StopAll();
    Player().WaitIdle();
    GetSoundSink()->Play(Event);
    return TRUE;
}

// Answers FALSE even after beeping, because the sound the caller asked for was not played.
BOOL PlayDefault(DWORD Flags) {
    if (Flags & SND_NODEFAULT) return FALSE;
    TSoundEvent Event;
    Event.Kind = TSoundEvent::skDefault;
    Submit(std::move(Event), Flags);
    return FALSE;
}

BOOL PlayBytes(const void* Data, std::size_t Size, DWORD Flags) {
    TWaveSound Sound;
    if (!ParseWave(Data, Size, Sound)) return PlayDefault(Flags);
    TSoundEvent Event;
    Event.Kind = TSoundEvent::skWave;
    Event.Format = Sound.Format;
    Event.Samples.assign(Sound.Samples, Sound.Samples + Sound.SampleBytes);
    return Submit(std::move(Event), Flags);
}

} // namespace

std::shared_ptr<TSoundSink> GetSoundSink() {
    std::lock_guard<std::mutex> Guard(SinkLock);
    auto& Slot = SinkSlot();
    if (!Slot) Slot = CreateSystemSoundSink();
    return Slot;
}

void SetSoundSink(std::shared_ptr<TSoundSink> Sink) {
    std::lock_guard<std::mutex> Guard(SinkLock);
    // Null becomes the silent sink. An empty slot would instead make the next GetSoundSink create
    // the system sink.
    SinkSlot() = Sink ? std::move(Sink) : CreateSilentSoundSink();
}

bool HasSoundDevice() {
    snd_lib_error_set_handler(SilentAlsaErrors);
    int Card = -1;
    return snd_card_next(&Card) == 0 && Card >= 0;
}

std::shared_ptr<TSoundSink> CreateSystemSoundSink() {
    if (HasSoundDevice()) return std::make_shared<TAlsaSink>("default");
    return CreateSilentSoundSink();
}

std::shared_ptr<TSoundSink> CreateAlsaSoundSink(const AnsiString& Device) {
    snd_lib_error_set_handler(SilentAlsaErrors);
    return std::make_shared<TAlsaSink>(Device);
}

std::size_t AlsaFramesPlayed(const std::shared_ptr<TSoundSink>& Sink, int* Failures) {
    auto* Alsa = dynamic_cast<TAlsaSink*>(Sink.get());
    if (Failures) *Failures = Alsa ? Alsa->GetFailures() : 0;
    return Alsa ? Alsa->GetFramesPlayed() : 0;
}

std::shared_ptr<TSoundSink> CreateSilentSoundSink() {
    return std::make_shared<TSilentSink>();
}

void WaitForSoundIdle() {
    Player().WaitIdle();
}

BOOL PlaySoundMemory(const void* Data, std::size_t Size, DWORD Flags) {
    if (!Data) {
        Player().StopAll();
        return TRUE;
    }
    return PlayBytes(Data, Size, Flags);
}

BOOL PlaySoundA(LPCSTR Sound, HMODULE, DWORD Flags) {
    if (!Sound || (Flags & SND_PURGE)) {
        Player().StopAll();
        return TRUE;
    }
    // In the Windows flag values SND_RESOURCE includes the SND_MEMORY bit. The whole mask is
    // compared, and before SND_MEMORY, so neither kind is taken for the other.
    if ((Flags & SND_RESOURCE) == SND_RESOURCE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (Flags & SND_MEMORY) {
        // The size comes from the RIFF header: the caller gave no other.
        const Byte* Header = reinterpret_cast<const Byte*>(Sound);
        if (std::memcmp(Header, "RIFF", 4) != 0) return PlayDefault(Flags);
        // Bytes 4 to 7 hold a little-endian size that leaves out the first 8 bytes: hex 24 08 00
        // 00 is 36 + 2048 = 2084, so the block is 2092 bytes.
        std::size_t Size = (std::size_t(Header[4]) | (std::size_t(Header[5]) << 8) |
                            (std::size_t(Header[6]) << 16) | (std::size_t(Header[7]) << 24)) +
                           8;
        if (Size > MaxSoundBytes) return PlayDefault(Flags);
        return PlayBytes(Sound, Size, Flags);
    }
    AnsiString Name = Sound;
    // SND_FILENAME wins over the alias rule. Without it "chime" beeps and "./chime.wav" is opened;
    // SND_ALIAS beeps even for a name with a slash.
    if (!(Flags & SND_FILENAME) && (Flags & SND_ALIAS || Name.find('/') == AnsiString::npos)) {
        // A system sound by name: the message beep.
        TSoundEvent Event;
        Event.Kind = TSoundEvent::skMessageBeep;
        return Submit(std::move(Event), Flags);
    }
    int Fd = open(Sound, O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return PlayDefault(Flags);
    std::vector<Byte> Bytes;
    Byte Buffer[65536];
    for (;;) {
        ssize_t N = read(Fd, Buffer, sizeof(Buffer));
        // Ends at end of file, on an error or before passing MaxSoundBytes; ParseWave then judges
        // what was gathered.
        if (N <= 0 || Bytes.size() + static_cast<std::size_t>(N) > MaxSoundBytes) break;
        Bytes.insert(Bytes.end(), Buffer, Buffer + N);
    }
    close(Fd);
    return PlayBytes(Bytes.data(), Bytes.size(), Flags);
}

BOOL sndPlaySoundA(LPCSTR Sound, UINT Flags) {
    return PlaySoundA(Sound, nullptr, Flags);
}

BOOL MessageBeep(UINT Type) {
    TSoundEvent Event;
    Event.Kind = TSoundEvent::skMessageBeep;
    // Kept for sinks that look at it; the ALSA sink plays 880 Hz for 120 ms whatever the type.
    Event.BeepType = Type;
    return Submit(std::move(Event), SND_ASYNC);
}

BOOL Beep(DWORD Frequency, DWORD Duration) {
    if (Frequency < 37 || Frequency > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TSoundEvent Event;
    Event.Kind = TSoundEvent::skTone;
    Event.Frequency = Frequency;
    Event.Duration = Duration;
    return Submit(std::move(Event), SND_SYNC);
}

// Locked because Play can come from the player thread and from a synchronous caller.
void TRecordingSoundSink::Play(const TSoundEvent& Event) {
    std::lock_guard<std::mutex> Guard(FLock);
    FEvents.push_back(Event);
}

std::vector<TSoundEvent> TRecordingSoundSink::GetEvents() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FEvents;
}

std::size_t TRecordingSoundSink::GetCount() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FEvents.size();
}
