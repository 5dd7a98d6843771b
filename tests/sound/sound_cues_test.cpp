// Cues by number, the volume categories and their mutes, and the music stream, on a
// recording output in a temporary game folder.
#include "tests/sound/sound_fixture.h"

#include <cstdio>

#include "world/sound_cues.h"

namespace {

// Checks which cue numbers and music calls reach the output and at what volume, using small files
// written for the test. A play call loads its sample and queues a request; a pass of drainQueue
// then starts the voice, so a test has to drain before it looks at voices. The sounded helper
// bundles that pass with reading back the start volume. Volumes, mutes and the queue live in the
// global gSoundSystem and gGameOptions, so steps within a test build on what earlier steps left
// there.
class SoundCuesTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        char path[64];
        // The ends of the accepted range, 1 and 31, are among the files, as 1 and 127 are for the
        // military cues below. Military 50 is left out on purpose: a later test needs a number in
        // range with no file.
        for (int n : {1, 5, 20, 31}) {
            std::snprintf(path, sizeof path, "SOUNDS/UI/%03d.WAV", n);
            putWave(path);
        }
        for (int n : {1, 9, 127}) {
            std::snprintf(path, sizeof path, "SOUNDS/Military/%03d.WAV", n);
            putWave(path);
        }
        // The short texts stand in for audio; the recording output hands them back as its music,
        // which tells the two tracks apart.
        put("Sounds/MENU.MP3", "menu");
        put("Sounds/Music/03.mp3", "game");
    }
    // The volume the cue's first voice was started at, after the sound thread's pass;
    // -1 when nothing sounded.
    float sounded(SoundSample* sample) {
        // The pass runs even for a null sample, so queued requests never leak into the next check.
        gSoundSystem.drainQueue();
        gFakeTick += 200;
        if (sample == nullptr) return -1.0f;
        float volume = -1.0f;
        for (auto* v : out->voicesOf(sample->clip)) {
            if (v->starts > 0) volume = v->volume;
            // Zeroing the count makes the next call report new starts only; without it an old
            // start would pass for a new one.
            v->starts = 0;
        }
        out->finishAll();
        return volume;
    }
};

TEST_F(SoundCuesTest, CueNumbersOutsideTheirRangePlayAndLoadNothing) {
    for (int n : {-1, 0, 32, 1000}) playUiSound(n, 1.0f);
    for (int n : {-1, 0, 128, 255}) playMilitarySound(n);
    EXPECT_EQ(gSoundSystem.queuedRequests(), 0u);
    EXPECT_TRUE(out->clips.empty());
    for (int n = 0; n < kUiCueCount; ++n) EXPECT_EQ(uiCueSample(n), nullptr);
    for (int n = 0; n < kMilitaryCueCount; ++n) EXPECT_EQ(militaryCueSample(n), nullptr);

    playUiSound(1, 1.0f);
    playUiSound(31, 1.0f);
    playMilitarySound(1);
    playMilitarySound(127);
    // Nothing has been drained yet, so four clips beside four waiting requests show that loading
    // happens in the play call.
    EXPECT_EQ(gSoundSystem.queuedRequests(), 4u);
    EXPECT_EQ(out->clips.size(), 4u);
}

TEST_F(SoundCuesTest, ACueIsLoadedOnceAndAMissingOneStaysSilent) {
    playUiSound(5, 1.0f);
    SoundSample* first = uiCueSample(5);
    sounded(first);
    playUiSound(5, 1.0f);
    EXPECT_EQ(uiCueSample(5), first);
    EXPECT_EQ(out->clips.size(), 1u);

    playMilitarySound(50);   // no such file
    SoundSample* missing = militaryCueSample(50);
    ASSERT_NE(missing, nullptr);
    // A missing file still gets a sample object, with clip 0, and the second play keeps that same
    // object.
    EXPECT_EQ(missing->clip, 0u);
    playMilitarySound(50);
    EXPECT_EQ(militaryCueSample(50), missing);
    EXPECT_EQ(sounded(missing), -1.0f);
}

TEST_F(SoundCuesTest, EachCategorysVolumeAndMuteApply) {
    GameOptions& o = gGameOptions;
    o.opvolume[0] = 0.5f;   // master effects
    o.opvolume[2] = 0.8f;   // interface
    o.opvolume[7] = 0.4f;   // shots
    applySoundSettings();

    // A volume of -1 asks for the category's own setting: 0.5 master times 0.8 interface gives
    // 0.4.
    playUiSound(1, -1.0f);
    EXPECT_FLOAT_EQ(sounded(uiCueSample(1)), 0.5f * 0.8f);
    playUiSound(20, 0.3f);                       // a caller's own category volume
    EXPECT_FLOAT_EQ(sounded(uiCueSample(20)), 0.5f * 0.3f);
    playMilitarySound(9);
    EXPECT_FLOAT_EQ(sounded(militaryCueSample(9)), 0.5f * 0.4f);
    playUiSound(1, 0.0f);                        // volume 0: nothing
    EXPECT_EQ(sounded(uiCueSample(1)), -1.0f);

    o.flags2 |= optFlags2::bsoundmuteui;         // the interface mute holds for its own volume only
    playUiSound(1, -1.0f);
    EXPECT_EQ(sounded(uiCueSample(1)), -1.0f);
    playUiSound(1, 0.7f);
    EXPECT_FLOAT_EQ(sounded(uiCueSample(1)), 0.5f * 0.7f);

    o.flags2 |= optFlags2::bsoundmuteshot;
    playMilitarySound(9);
    EXPECT_EQ(sounded(militaryCueSample(9)), -1.0f);

    o.flags2 &= ~(optFlags2::bsoundmuteui | optFlags2::bsoundmuteshot);
    o.flags2 |= optFlags2::bsoundmute;           // the master mute silences both kinds
    applySoundSettings();
    playUiSound(1, 1.0f);
    playMilitarySound(9);
    // The earlier checks drained the queue, so 0 means both muted cues were turned away before
    // queuing.
    EXPECT_EQ(gSoundSystem.queuedRequests(), 0u);
}

TEST_F(SoundCuesTest, CuesAskedForBelowThePresentationReachTheSoundSystem) {
    // The simulation's outlet, filled when the subsystems are wired.
    gGameOptions.opvolume[7] = 0.5f;
    playInterfaceCue(20, -1.0f);
    playMilitaryCue(9, 1.0f);
    playMilitaryCue(200, 1.0f);
    // Cue 200 lies past 127, so only two of the three calls queue.
    EXPECT_EQ(gSoundSystem.queuedRequests(), 2u);
    EXPECT_FLOAT_EQ(sounded(uiCueSample(20)), 1.0f);
    // The call above already started this voice; its start count survives because only the asked
    // clip's counts are zeroed.
    EXPECT_FLOAT_EQ(sounded(militaryCueSample(9)), 0.5f);
}

TEST_F(SoundCuesTest, InterfaceCuesStartTheirVoiceOverMilitaryCuesTakeNewVoices) {
    for (int i = 0; i < 3; ++i) {
        playUiSound(5, 1.0f);
        playMilitarySound(1);
        gSoundSystem.drainQueue();
        gFakeTick += 200;
    }
    // No voice is finished between rounds: the interface cue restarts its single voice three
    // times, while three shots end up on two voices.
    EXPECT_EQ(out->voicesOf(uiCueSample(5)->clip).size(), 1u);
    EXPECT_EQ(out->voicesOf(uiCueSample(5)->clip)[0]->starts, 3);
    EXPECT_EQ(out->voicesOf(militaryCueSample(1)->clip).size(), 2u);
}

TEST_F(SoundCuesTest, MutingEffectsStopsWhatSoundsAndUnmutingRestartsNothing) {
    playUiSound(1, 1.0f);
    playMilitarySound(1);
    // Drained directly, since sounded would finish the voices that the mute is meant to stop.
    gSoundSystem.drainQueue();
    auto ui = out->voicesOf(uiCueSample(1)->clip)[0];
    auto shot = out->voicesOf(militaryCueSample(1)->clip)[0];
    ASSERT_TRUE(ui->playing && shot->playing);
    setEffectsVolume(0.3f, true);
    EXPECT_FALSE(ui->playing || shot->playing);
    EXPECT_TRUE(gSoundSystem.effectsOff);
    setEffectsVolume(0.6f, false);
    EXPECT_FALSE(ui->playing || shot->playing);
    EXPECT_FLOAT_EQ(gSoundSystem.effectsVolume, 0.6f);
}

TEST_F(SoundCuesTest, AVolumeOutsideZeroToOneKeepsTheOldOneButTheMuteApplies) {
    setEffectsVolume(0.4f, false);
    setMusicVolume(0.7f, false);
    // NaN compares false against both bounds, so a test for too low or too high alone would let it
    // through.
    for (float bad : {-0.1f, 1.5f, std::nanf("")}) {
        setEffectsVolume(bad, true);
        setMusicVolume(bad, true);
        EXPECT_FLOAT_EQ(gSoundSystem.effectsVolume, 0.4f);
        EXPECT_FLOAT_EQ(gSoundSystem.musicVolume, 0.7f);
        EXPECT_TRUE(gSoundSystem.effectsOff);
        EXPECT_TRUE(gSoundSystem.musicOff);
        setEffectsVolume(bad, false);
        setMusicVolume(bad, false);
        EXPECT_FALSE(gSoundSystem.effectsOff);
        EXPECT_FALSE(gSoundSystem.musicOff);
    }
}

TEST_F(SoundCuesTest, MusicLoopsAtTheMusicVolumeAndFollowsItsMute) {
    setMusicVolume(0.5f, false);
    playMusicLoop("Sounds\\Music\\03.mp3");
    EXPECT_EQ(out->music, "game");
    EXPECT_TRUE(out->musicPlaying);
    EXPECT_FLOAT_EQ(out->musicVolume, 0.5f);
    setMusicVolume(0.25f, false);                // a new volume reaches the open stream
    EXPECT_FLOAT_EQ(out->musicVolume, 0.25f);

    setMusicVolume(0.25f, true);                 // muting closes the stream
    EXPECT_FALSE(out->musicOpen());
    playMusicLoop("Sounds\\Music\\03.mp3");      // and no stream opens while muted
    EXPECT_FALSE(out->musicOpen());
    setMusicVolume(0.25f, false);                // unmuting opens the menu music, even in a game
    EXPECT_EQ(out->music, "menu");
    EXPECT_TRUE(out->musicPlaying);

    // The menu music was playing until here, so a failed open also ends the previous track.
    playMusicLoop("Sounds\\Music\\07.mp3");      // a missing track leaves no music
    EXPECT_FALSE(out->musicOpen());
    playMusicLoop("Sounds\\MENU.MP3");
    closeMusicStream();
    EXPECT_FALSE(out->musicOpen());
}

} // namespace
