/*
 * Plays each named sound into a recording sink, then checks what arrived there and that an unknown
 * name adds nothing.
 */
#include "core/Sounds.h"

#include "platform/os/PlatformOS.h"
#include "platform/os/Sound.h"

#include <gtest/gtest.h>

TEST(Sounds, TheFourSoundsPlayFromTheResources) {
    InitPlatformOS();
    auto Sink = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Sink);
    for (const char* Name : {SoundClick, SoundConnected, SoundDone, SoundError}) {
        SCOPED_TRACE(Name);
        EXPECT_TRUE(PlayWaveResource(Name));
        // Playback is asynchronous, so the events are counted only once it is idle.
        WaitForSoundIdle();
    }
    EXPECT_EQ(4u, Sink->GetCount());
    for (const TSoundEvent& E : Sink->GetEvents()) {
        EXPECT_EQ(TSoundEvent::skWave, E.Kind);
        EXPECT_TRUE(E.Async);
        EXPECT_FALSE(E.Samples.empty());
    }
    EXPECT_FALSE(PlayWaveResource("nosuchsound"));
    WaitForSoundIdle();
    EXPECT_EQ(4u, Sink->GetCount());
    // The sink outlives this test, so a silent one replaces the recorder.
    SetSoundSink(CreateSilentSoundSink());
}
