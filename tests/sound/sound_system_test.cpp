// The sound system on a recording output and a hand-driven clock: the request queue, voices
// per sample and their limit, the overlap gap, volumes, and a system with no output.
#include "tests/sound/sound_fixture.h"

namespace {

class SoundSystemTest : public SoundFixture {
protected:
    SoundSample* load() {
        putWave("SOUNDS\\test.wav");
        sample_.reset(gSoundSystem.loadSample("SOUNDS\\test.wav"));
        return sample_.get();
    }
    // Queues a request, lets the thread's pass run and moves the clock on.
    void playNow(SoundSample* sample, float volume, int restart = 0, uint32_t thenMs = 200) {
        gSoundSystem.queuePlay(sample, volume, restart);
        gSoundSystem.drainQueue();
        gFakeTick += thenMs;
    }
    void TearDown() override {
        gSoundSystem.stopThread();   // no request may outlive its sample
        sample_.reset();
        SoundFixture::TearDown();
    }
    std::unique_ptr<SoundSample> sample_;
};

TEST_F(SoundSystemTest, OnePendingRequestPerSampleUntilTheThreadTakesIt) {
    SoundSample* sample = load();
    gSoundSystem.queuePlay(sample, 0.5f, 1);
    gSoundSystem.queuePlay(sample, 0.9f, 1);   // dropped: the first still waits
    EXPECT_EQ(gSoundSystem.queuedRequests(), 1u);
    EXPECT_EQ(sample->startPending, 1);
    gSoundSystem.drainQueue();
    EXPECT_EQ(gSoundSystem.queuedRequests(), 0u);
    EXPECT_EQ(sample->startPending, 0);
    auto voices = out->voicesOf(sample->clip);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0]->playing);
    EXPECT_FLOAT_EQ(voices[0]->volume, 0.5f);
    gSoundSystem.queuePlay(sample, 0.9f, 1);   // taken again once the first has run
    EXPECT_EQ(gSoundSystem.queuedRequests(), 1u);
}

TEST_F(SoundSystemTest, NewVoicesUpToTheLimitThenTheFirstStartsOverOrTheRequestIsDropped) {
    SoundSample* sample = load();
    playNow(sample, 0.6f);   // the first voice
    playNow(sample, 0.6f);   // "SoundSimDef" 1: one voice added
    auto voices = out->voicesOf(sample->clip);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(sample->voicesAdded, 1);
    EXPECT_TRUE(voices[0]->playing && voices[1]->playing);

    playNow(sample, 0.3f);   // quieter than the first voice: dropped
    EXPECT_EQ(voices[0]->rewinds, 0);
    playNow(sample, 0.6f);   // as loud: the first voice starts over at its own volume
    EXPECT_EQ(voices[0]->rewinds, 1);
    EXPECT_FLOAT_EQ(voices[0]->volume, 0.6f);
    EXPECT_EQ(out->voicesOf(sample->clip).size(), 2u);

    out->finishAll();        // a voice that has ended is used again, no new one is made
    playNow(sample, 0.8f);
    EXPECT_EQ(voices[0]->starts, 2);
    EXPECT_FLOAT_EQ(voices[0]->volume, 0.8f);
    EXPECT_EQ(out->voicesOf(sample->clip).size(), 2u);
}

TEST_F(SoundSystemTest, VoiceLimitComesFromTheSampleOrTheSettingAndOnlyWithSimultaneousSoundAllowed) {
    struct Case {
        bool allow;
        uint32_t simDef;
        int sampleLimit;
        size_t voices;
    } cases[] = {
        {false, 1, 0, 1},   // only the first voice is ever used
        {true, 1, 0, 2},
        {true, 3, 0, 4},
        {true, 1, 2, 3},    // the sample's own limit wins over the setting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allow << " " << c.simDef << " " << c.sampleLimit);
        gRegistrySettings.set(settings_flag::SoundSimAllow, c.allow);
        gRegistrySettings.soundSimDef = c.simDef;
        SoundSample* sample = load();
        sample->voiceLimit = c.sampleLimit;
        for (int i = 0; i < 6; ++i) playNow(sample, 1.0f);
        EXPECT_EQ(out->voicesOf(sample->clip).size(), c.voices);
        for (SoundInstance* v = static_cast<SoundInstance*>(sample->voices.first); v; v = static_cast<SoundInstance*>(v->next))
            EXPECT_EQ(v->flags & 1u, 0u);
    }
}

TEST_F(SoundSystemTest, NewVoiceRequestsAreHeldBackWithinTheOverlapGapButRestartsAreNot) {
    SoundSample* sample = load();
    playNow(sample, 1.0f, 0, 50);
    gSoundSystem.queuePlay(sample, 1.0f, 0);   // 50 ms after the last start
    EXPECT_EQ(gSoundSystem.queuedRequests(), 0u);
    gSoundSystem.queuePlay(sample, 1.0f, 1);   // a restart is not held back
    EXPECT_EQ(gSoundSystem.queuedRequests(), 1u);
    gSoundSystem.drainQueue();
    gFakeTick += 100;
    gSoundSystem.queuePlay(sample, 1.0f, 0);   // 100 ms after the restart
    EXPECT_EQ(gSoundSystem.queuedRequests(), 1u);
    gSoundSystem.drainQueue();

    // The tick count wraps: the last start counts as 0.
    sample->lastStartTick = 0xFFFFFFF0u;
    gFakeTick = 40;
    gSoundSystem.queuePlay(sample, 1.0f, 0);
    EXPECT_EQ(gSoundSystem.queuedRequests(), 0u);
    EXPECT_EQ(sample->lastStartTick, 0u);
    gFakeTick = 150;
    gSoundSystem.queuePlay(sample, 1.0f, 0);
    EXPECT_EQ(gSoundSystem.queuedRequests(), 1u);
}

TEST_F(SoundSystemTest, ZeroVolumeQueuesNothingAndNegativeMeansTheMasterEffectsVolume) {
    SoundSample* sample = load();
    gSoundSystem.queuePlay(sample, 0.0f, 1);
    EXPECT_EQ(gSoundSystem.queuedRequests(), 0u);
    gSoundSystem.effectsVolume = 0.25f;
    playNow(sample, -1.0f, 1);
    EXPECT_FLOAT_EQ(out->voicesOf(sample->clip)[0]->volume, 0.25f);
    gSoundSystem.effectsVolume = 0.0f;        // a silent master volume queues nothing
    gSoundSystem.queuePlay(sample, -1.0f, 1);
    EXPECT_EQ(gSoundSystem.queuedRequests(), 0u);
}

TEST_F(SoundSystemTest, VolumesMapOntoTheMixersStepsRoundedAndClamped) {
    const std::pair<float, int> cases[] = {
        {0.0f, 0}, {1.0f, 128}, {0.5f, 64}, {0.25f, 32}, {0.004f, 1}, {0.003f, 0},
        {-1.0f, 0}, {2.0f, 128}, {std::nanf(""), 0},
    };
    for (auto [volume, steps] : cases) EXPECT_EQ(plat::mixerVolume(volume), steps) << volume;
}

TEST_F(SoundSystemTest, WithoutAnOutputTheGameRunsSilent) {
    reset(false);
    EXPECT_TRUE(gSoundSystem.effectsOff);
    EXPECT_FALSE(gSoundSystem.running());
    SoundSample* sample = load();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->clip, 0u);
    // The options then turn the effects on; still nothing is queued, since nothing would play it.
    setEffectsVolume(1.0f, false);
    gSoundSystem.queuePlay(sample, 1.0f, 0);
    EXPECT_EQ(gSoundSystem.queuedRequests(), 0u);
    EXPECT_TRUE(failed(sample->play(1.0f)));
    playMusicLoop("Sounds\\MENU.MP3");
    EXPECT_FALSE(out->musicOpen());
}

TEST_F(SoundSystemTest, ASampleWhoseFileCannotBeReadStaysSilent) {
    put("SOUNDS/bad.wav", std::string("RIFF\x04\x00\x00\x00WAVE", 12));
    for (const char* path : {"SOUNDS\\bad.wav", "SOUNDS\\missing.wav"}) {
        std::unique_ptr<SoundSample> sample(gSoundSystem.loadSample(path));
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->clip, 0u);
        EXPECT_EQ(sample->voices.count, 1);
        gSoundSystem.queuePlay(sample.get(), 1.0f, 0);
        gSoundSystem.drainQueue();   // fails quietly
        EXPECT_TRUE(failed(sample->restart(1.0f)));
        EXPECT_EQ(sample->startPending, 0);
    }
    EXPECT_TRUE(out->voices.empty());
}

TEST_F(SoundSystemTest, AVoiceThatCannotBeAddedFailsAndLeavesTheSampleAsItWas) {
    SoundSample* sample = load();
    playNow(sample, 1.0f);
    out->refuseVoices = true;
    EXPECT_TRUE(failed(sample->play(1.0f)));
    EXPECT_EQ(sample->voices.count, 1);
    EXPECT_EQ(sample->voicesAdded, 0);
}

TEST_F(SoundSystemTest, StoppingTheThreadDropsQueuedRequests) {
    SoundSample* sample = load();
    gSoundSystem.queuePlay(sample, 1.0f, 0);
    gSoundSystem.stopThread();
    EXPECT_EQ(gSoundSystem.queuedRequests(), 0u);
    EXPECT_EQ(sample->startPending, 0);
    EXPECT_FALSE(out->voicesOf(sample->clip)[0]->playing);
}

} // namespace
