/*
 * Tests the sound layer from parsing wave bytes to delivering them to a sink. MakeWave builds
 * small files from a recipe whose fields can each be falsified, and the parser must accept the
 * playable ones and refuse the rest. The fixture routes the play and beep functions into a
 * recording sink, whose events are then inspected. Sounds may play in the background, so the tests
 * wait for idle before they count events or swap the process-wide sink. The last tests use the
 * system and ALSA sinks.
 */
#include "OsTestSupport.h"

#include "platform/os/Kernel.h"
#include "platform/os/Sound.h"
#include "platform/os/Wave.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

// Low byte first, as RIFF requires: the rate 22050 is 0x5622 and is stored as 22 56, followed by
// two zero bytes when written by Put32.
void Put16(std::string& S, unsigned V) {
    S += static_cast<char>(V & 0xFF);
    S += static_cast<char>((V >> 8) & 0xFF);
}
void Put32(std::string& S, unsigned V) {
    Put16(S, V & 0xFFFF);
    Put16(S, V >> 16);
}

// The defaults describe a valid sound: 16-bit mono PCM with 8 sample bytes, or 4 frames. A case
// changes only what it is about. The two deltas make a size field lie without touching the bytes
// that follow.
struct TWaveRecipe {
    unsigned Tag = 1, Channels = 1, Rate = 22050, Bits = 16;
    unsigned BlockAlign = 0; // 0: computed
    std::string Samples = std::string(8, '\x10');
    std::string Before; // chunks before "fmt "
    int RiffSizeDelta = 0;
    int DataSizeDelta = 0;
};

// A RIFF WAVE file: "RIFF", size, "WAVE", [extra chunks], "fmt ", "data".
std::string MakeWave(const TWaveRecipe& W) {
    std::string Body = "WAVE" + W.Before + "fmt ";
    Put32(Body, 16);
    Put16(Body, W.Tag);
    Put16(Body, W.Channels);
    Put32(Body, W.Rate);
    // Bytes per frame: 1 channel of 16 bits gives 2, and 2 channels give 4. A recipe sets its own
    // value when this formula would not suit its case.
    unsigned Align = W.BlockAlign ? W.BlockAlign : W.Channels * W.Bits / 8;
    Put32(Body, W.Rate * Align);
    Put16(Body, Align);
    Put16(Body, W.Bits);
    Body += "data";
    // Added as signed numbers so that a negative delta can make the size smaller than the samples.
    Put32(Body, static_cast<unsigned>(static_cast<int>(W.Samples.size()) + W.DataSizeDelta));
    Body += W.Samples;
    std::string File = "RIFF";
    // The RIFF size counts everything after itself, starting with "WAVE". For the default recipe
    // that is 44 bytes in a file of 52.
    Put32(File, static_cast<unsigned>(static_cast<int>(Body.size()) + W.RiffSizeDelta));
    return File + Body;
}

TEST(Wave, ParsesWhatIsPlayableAndRefusesTheRest) {
    TWaveRecipe Odd;
    // The length is given because the text contains zero bytes. The literal is split in two
    // because "abc" are hex digits and would otherwise be read as part of the escape before them.
    Odd.Before = std::string("LIST\x03\x00\x00\x00"
                             "abc\0",
                             12); // odd size, pad byte
    TWaveRecipe Stereo;
    Stereo.Channels = 2;
    Stereo.Samples = std::string(10, '\x01'); // 2.5 frames: cut to 2
    TWaveRecipe Cut;
    Cut.DataSizeDelta = 1000; // claims more than is there
    // The honest RIFF size of 44 becomes 40, so 4 of the 8 sample bytes still lie inside it and
    // are kept.
    TWaveRecipe Short;
    Short.RiffSizeDelta = -4; // the RIFF size ends inside the samples
    TWaveRecipe Float;
    Float.Tag = 3;
    Float.Bits = 32;
    TWaveRecipe Twelve;
    Twelve.Bits = 12;
    // Computed, 12 bits would give an alignment of 1. Setting 2, the whole bytes such a sample
    // needs, leaves the bit depth as the odd value.
    Twelve.BlockAlign = 2;
    TWaveRecipe NoChannels;
    NoChannels.Channels = 0;
    NoChannels.BlockAlign = 2;
    TWaveRecipe SlowRate;
    SlowRate.Rate = 500;
    TWaveRecipe BadAlign;
    BadAlign.BlockAlign = 3;
    TWaveRecipe Adpcm;
    Adpcm.Tag = 2;
    struct TCase {
        const char* Name;
        std::string Bytes;
        bool Ok;
        std::size_t SampleBytes;
    };
    // Cutting at 12 bytes leaves only "RIFF", the size and "WAVE". Cutting at 30 leaves 10 of the
    // 16 format bytes, after the 12-byte header and the 8-byte chunk header.
    const TCase Cases[] = {
        {"plain", MakeWave(TWaveRecipe()), true, 8},
        {"chunk of odd size before the format", MakeWave(Odd), true, 8},
        {"stereo cut to whole frames", MakeWave(Stereo), true, 8},
        {"data chunk longer than the file", MakeWave(Cut), true, 8},
        {"riff size shorter than the file", MakeWave(Short), true, 4},
        {"float", MakeWave(Float), true, 8},
        {"12 bits", MakeWave(Twelve), false, 0},
        {"no channels", MakeWave(NoChannels), false, 0},
        {"500 Hz", MakeWave(SlowRate), false, 0},
        {"block align", MakeWave(BadAlign), false, 0},
        {"compressed", MakeWave(Adpcm), false, 0},
        {"not riff", "RIFX" + MakeWave(TWaveRecipe()).substr(4), false, 0},
        {"header only", MakeWave(TWaveRecipe()).substr(0, 12), false, 0},
        {"format cut", MakeWave(TWaveRecipe()).substr(0, 30), false, 0},
        {"empty", "", false, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TWaveSound Sound;
        AnsiString Error;
        EXPECT_EQ(ParseWave(C.Bytes.data(), C.Bytes.size(), Sound, &Error), C.Ok) << Error;
        EXPECT_EQ(Sound.SampleBytes, C.SampleBytes);
        if (C.Ok) {
            // Samples points into the caller's bytes and is not a copy, so those bytes must
            // outlive the sound. The two checks keep the whole range inside the buffer even when a
            // chunk claims more.
            EXPECT_GE(Sound.Samples, reinterpret_cast<const Byte*>(C.Bytes.data()));
            EXPECT_LE(Sound.Samples + Sound.SampleBytes,
                      reinterpret_cast<const Byte*>(C.Bytes.data()) + C.Bytes.size());
        }
    }
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSink = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(FSink);
    }
    // Waits before the sink is replaced, so that nothing from this test is still playing when the
    // next one starts.
    void TearDown() override {
        WaitForSoundIdle();
        SetSoundSink(CreateSilentSoundSink());
    }
    std::shared_ptr<TRecordingSoundSink> FSink;
};

TEST_F(SoundTest, AsyncMemorySoundsArePlayedFromACopy) {
    TWaveRecipe Recipe;
    // Assigning from a literal stops at the first zero byte, so these samples have none. Their
    // distinct values would reveal shifted or lost bytes.
    Recipe.Samples = "\x01\x02\x03\x04\x05\x06\x07\x08";
    std::string* Bytes = new std::string(MakeWave(Recipe));
    ASSERT_TRUE(sndPlaySoundA(Bytes->c_str(), SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
    delete Bytes; // the caller may free its block at once
    WaitForSoundIdle();
    auto Events = FSink->GetEvents();
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].Kind, TSoundEvent::skWave);
    EXPECT_TRUE(Events[0].Async);
    EXPECT_EQ(Events[0].Format.SamplesPerSec, 22050u);
    EXPECT_EQ(Events[0].Format.BitsPerSample, 16);
    EXPECT_EQ(std::string(Events[0].Samples.begin(), Events[0].Samples.end()), Recipe.Samples);
}

TEST_F(SoundTest, SoundsInTurnAndTheBoundedForm) {
    std::string Wave = MakeWave(TWaveRecipe());
    for (int I = 0; I < 3; ++I) {
        ASSERT_TRUE(PlaySoundMemory(Wave.data(), Wave.size(), SND_ASYNC | SND_NODEFAULT));
        // Lets each background sound finish before the next is asked for, so all three are certain
        // to be recorded.
        WaitForSoundIdle();
    }
    // The synchronous form returns after playing, so the count can be read without waiting. It is
    // the fourth event, at index 3.
    EXPECT_TRUE(PlaySoundA(Wave.c_str(), nullptr, SND_MEMORY | SND_SYNC));
    EXPECT_EQ(FSink->GetCount(), 4u);
    EXPECT_FALSE(FSink->GetEvents()[3].Async);
    // The bounded form never reads past the size it is given, whatever the
    // header claims.
    EXPECT_FALSE(PlaySoundMemory(Wave.data(), 20, SND_ASYNC | SND_NODEFAULT));
    // Twenty bytes end just after the format chunk's own header, so there is no format to read;
    // the refused call adds no event.
    EXPECT_EQ(FSink->GetCount(), 4u);
}

TEST_F(SoundTest, BadSoundsPlayTheDefaultUnlessTold) {
    // A complete RIFF header whose size of 4 covers only "WAVE", so there are neither format nor
    // samples to play.
    const char Junk[] = "RIFF\x04\x00\x00\x00WAVE";
    EXPECT_FALSE(sndPlaySoundA(Junk, SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
    WaitForSoundIdle();
    EXPECT_EQ(FSink->GetCount(), 0u);
    // Still returns false without SND_NODEFAULT, but the default sound is played in place of the
    // bad one.
    EXPECT_FALSE(sndPlaySoundA(Junk, SND_MEMORY | SND_ASYNC));
    WaitForSoundIdle();
    ASSERT_EQ(FSink->GetCount(), 1u);
    EXPECT_EQ(FSink->GetEvents()[0].Kind, TSoundEvent::skDefault);
    EXPECT_FALSE(PlaySoundA("/no/such/file.wav", nullptr, SND_FILENAME | SND_NODEFAULT));
    EXPECT_FALSE(PlaySoundA("x", nullptr, SND_RESOURCE));
}

TEST_F(SoundTest, FilesBeepsAndTones) {
    TTempFolder Folder;
    Folder.Write("click.wav", MakeWave(TWaveRecipe()));
    EXPECT_TRUE(PlaySoundA((Folder.Path() + "/click.wav").c_str(), nullptr, SND_FILENAME | SND_SYNC));
    EXPECT_TRUE(MessageBeep(MB_ICONHAND));
    // The message beep plays in the background; waiting here puts its event before the tone's.
    WaitForSoundIdle();
    EXPECT_TRUE(Beep(440, 50));
    // A frequency of 20 Hz is refused with ERROR_INVALID_PARAMETER and reaches no sink, so three
    // events remain.
    EXPECT_FALSE(Beep(20, 50));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    auto Events = FSink->GetEvents();
    ASSERT_EQ(Events.size(), 3u);
    EXPECT_EQ(Events[0].Kind, TSoundEvent::skWave);
    EXPECT_EQ(Events[1].Kind, TSoundEvent::skMessageBeep);
    EXPECT_EQ(Events[1].BeepType, MB_ICONHAND);
    EXPECT_EQ(Events[2].Kind, TSoundEvent::skTone);
    EXPECT_EQ(Events[2].Frequency, 440u);
}

// A sink whose first sound plays until the test lets it end.
class THeldSink : public TRecordingSoundSink {
public:
    // Announces that it is playing, then blocks until released. The lock is dropped before the
    // base class records the event. FReleased is never reset, so later sounds pass straight
    // through.
    void Play(const TSoundEvent& Event) override {
        std::unique_lock<std::mutex> Guard(FLock);
        FPlaying = true;
        FChanged.notify_all();
        FChanged.wait(Guard, [this] { return FReleased; });
        Guard.unlock();
        TRecordingSoundSink::Play(Event);
    }
    // FPlaying stays true once set, so this returns at once even when Play announced itself before
    // the call.
    void WaitPlaying() {
        std::unique_lock<std::mutex> Guard(FLock);
        FChanged.wait(Guard, [this] { return FPlaying; });
    }
    void Release() {
        std::lock_guard<std::mutex> Guard(FLock);
        FReleased = true;
        FChanged.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FPlaying = false, FReleased = false;
};

// A sound waiting its turn when the sink changes still goes where it was
// asked for: a sink set afterwards (the next window, the next test) never
// hears what came before it.
TEST_F(SoundTest, AWaitingSoundGoesToTheSinkOfItsAsking) {
    auto Held = std::make_shared<THeldSink>();
    SetSoundSink(Held);
    EXPECT_TRUE(MessageBeep(MB_OK));
    // Only when the first sound occupies the sink is the second sure to be queued behind it, which
    // is the situation under test.
    Held->WaitPlaying();
    EXPECT_TRUE(MessageBeep(MB_ICONHAND));
    SetSoundSink(FSink);
    // Has to come before the wait for idle, because the held sound would otherwise never end and
    // the wait would not return.
    Held->Release();
    WaitForSoundIdle();
    // Both beeps went to Held, including the one still queued when FSink was set, so FSink has
    // heard nothing.
    EXPECT_EQ(FSink->GetCount(), 0u);
    const auto Events = Held->GetEvents();
    ASSERT_EQ(Events.size(), 2u);
    EXPECT_EQ(Events[1].BeepType, MB_ICONHAND);
}

TEST(SystemSound, WithoutASoundCardNothingFails) {
    // The system sink plays through ALSA where a card exists and drops the
    // sound otherwise; either way the call succeeds.
    SetSoundSink(CreateSystemSoundSink());
    TWaveRecipe Recipe;
    // 2205 frames of 2 bytes make 4410 bytes, which last 0.1 s at 22050 frames per second.
    Recipe.Samples = std::string(2205 * 2, '\0'); // a tenth of a second of silence
    std::string Wave = MakeWave(Recipe);
    EXPECT_TRUE(sndPlaySoundA(Wave.c_str(), SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
    WaitForSoundIdle();
    EXPECT_TRUE(MessageBeep(0));
    WaitForSoundIdle();
    SetSoundSink(CreateSilentSoundSink());
}

TEST(SystemSound, TheAlsaPathPlaysToTheNullDevice) {
    // ALSA's "null" device takes the samples like a card would.
    auto Sink = CreateAlsaSoundSink("null");
    SetSoundSink(Sink);
    TWaveRecipe Recipe;
    Recipe.Channels = 2;
    Recipe.Samples = std::string(441 * 4, '\0'); // 441 stereo frames
    std::string Wave = MakeWave(Recipe);
    EXPECT_TRUE(PlaySoundMemory(Wave.data(), Wave.size(), SND_SYNC | SND_NODEFAULT));
    // A 10 ms tone is 22050 * 10 / 1000 = 220.5 frames, cut to 220. Together with the 441 frames
    // of the wave, that gives the sum expected below.
    EXPECT_TRUE(Beep(1000, 10)); // 10 ms at 22,050 Hz
    // Starts at -1 so that the 0 checked afterwards must have been written by the call.
    int Failures = -1;
    EXPECT_EQ(AlsaFramesPlayed(Sink, &Failures), 441u + 220u);
    EXPECT_EQ(Failures, 0);
    // A device that does not exist fails quietly.
    auto Missing = CreateAlsaSoundSink("hw:99");
    SetSoundSink(Missing);
    // The call still succeeds when the device cannot be opened. The problem shows only in the
    // sink's own counters: no frames played and one failure.
    EXPECT_TRUE(PlaySoundMemory(Wave.data(), Wave.size(), SND_SYNC | SND_NODEFAULT));
    EXPECT_EQ(AlsaFramesPlayed(Missing, &Failures), 0u);
    EXPECT_EQ(Failures, 1);
    // Leaves the silent sink in place, so that whatever runs next does not keep using the missing
    // device.
    SetSoundSink(CreateSilentSoundSink());
}

} // namespace
