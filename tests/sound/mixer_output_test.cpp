// The real mixer: the bundled sounds load, and interface cue 1 played through the sound
// thread reaches the output. SDL's disk audio driver writes the mixed output to a file,
// which the test reads back (22050 Hz, 16-bit stereo, as the output is opened).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/clock.h"
#include "platform/files.h"
#include "sound/wave_reader.h"
#include "tests/sound/sound_fixture.h"

namespace {

class MixerOutput : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);   // no sound card needed
        previousFolder_ = plat::gameFolder();
        plat::setGameFolder(DUNMARK_DATA_DIR);
        savedSettings_ = gRegistrySettings;
        savedOptions_ = gGameOptions;
        setSoundTestSettings();
        char pattern[] = "/tmp/dunmark-audio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        gSoundSystem.stopThread();
        releaseSoundCues();
        gSoundSystem.shutdown();
        gSoundSystem.setOutput(nullptr);
        gSoundSystem.effectsOff = false;
        gRegistrySettings = savedSettings_;
        gGameOptions = savedOptions_;
        plat::setGameFolder(previousFolder_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path previousFolder_, folder_;
    RegistrySettings savedSettings_;
    GameOptions savedOptions_;
};

TEST_F(MixerOutput, EveryBundledSoundLoads) {
    ASSERT_TRUE(succeeded(gSoundSystem.init()));
    plat::AudioOutput* out = gSoundSystem.output();
    char path[64];
    for (int n = 1; n < kUiCueCount + kMilitaryCueCount - 1; ++n) {
        if (n < kUiCueCount)
            std::snprintf(path, sizeof path, "SOUNDS\\UI\\%03d.WAV", n);
        else
            std::snprintf(path, sizeof path, "SOUNDS\\Military\\%03d.WAV", n - kUiCueCount + 1);
        std::unique_ptr<SoundSample> sample(gSoundSystem.loadSample(path));
        EXPECT_NE(sample->clip, 0u) << path;
    }
    for (const char* music : {"Sounds\\Intro.MP3", "Sounds\\MENU.MP3", "Sounds\\Music\\01.mp3", "Sounds\\Music\\08.mp3"}) {
        auto image = plat::readFile(music);
        ASSERT_TRUE(image) << music;
        EXPECT_TRUE(out->openMusic(std::move(*image))) << music;
        EXPECT_TRUE(out->startMusic(0.5f)) << music;
        out->closeMusic();
    }
}

TEST_F(MixerOutput, InterfaceCueOneSoundsThroughTheRealMixerForItsLength) {
    const std::filesystem::path raw = folder_ / "mixed.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const HRESULT opened = gSoundSystem.init();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(succeeded(opened));

    WaveReader cue;
    ASSERT_TRUE(succeeded(cue.openWaveFile("SOUNDS\\UI\\001.WAV")));
    const WaveFormat format = *cue.format();
    const double seconds = double(cue.dataBytesLeft()) / (format.channels * format.bitsPerSample / 8) / format.samplesPerSec;

    playUiSound(1, 1.0f);
    // The driver writes as the device would play: wait until the file holds the cue and a
    // margin for the thread's 40 ms and the device's buffers (a slow machine only waits longer).
    const uint64_t wanted = uint64_t((seconds + 0.8) * 22050) * 4;
    for (int waited = 0; waited < 10000; waited += 50) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(raw, ec);
        if (!ec && size >= wanted) break;
        plat::sleepMs(50);
    }
    gSoundSystem.stopThread();
    releaseSoundCues();
    gSoundSystem.shutdown();

    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const size_t frames = bytes.size() / 4;
    ASSERT_GT(frames, size_t(seconds * 22050));
    // The first and the last frame that is not silent; left and right are alike (centre pan).
    size_t first = frames, last = 0;
    int32_t loudest = 0;
    for (size_t i = 0; i < frames; ++i) {
        int16_t left, right;
        std::memcpy(&left, &bytes[4 * i], 2);
        std::memcpy(&right, &bytes[4 * i + 2], 2);
        ASSERT_EQ(left, right) << i;
        if (std::abs(left) > 64) {
            first = std::min(first, i);
            last = i;
            loudest = std::max<int32_t>(loudest, std::abs(left));
        }
    }
    ASSERT_LT(first, frames) << "the output is silent";
    EXPECT_GT(loudest, 8000);
    const double heard = double(last - first + 1) / 22050.0;
    std::printf("cue 1: %.3f s in the file, %.3f s heard, peak %d\n", seconds, heard, int(loudest));
    EXPECT_NEAR(heard, seconds, 0.05 * seconds) << "heard " << heard << " s of a " << seconds << " s cue";
}

} // namespace
