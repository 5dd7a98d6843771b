// Start-up decisions of the display: the tuning of first-run settings, back-buffer and
// depth formats with their fallbacks, and the two attempts at making the device.
#include "display/display.h"

#include <gtest/gtest.h>

#include <set>

#include "world/settings.h"
#include "tests/display/recording_device.h"

namespace sf = settings_flag;
using plat::PixelFormat;

namespace {

// Answers the display's questions about adapters, formats, modes and memory from plain fields. A
// test changes the fields before calling prepare, so the outcome does not depend on the machine
// running it.
struct FakeMachine final : MachineQueries {
    int32_t width = 1920, height = 1080;
    uint64_t memory = 4000000000ull;
    std::set<std::pair<int32_t, PixelFormat>> backBuffers{{0, plat::kFormatR5G6B5}, {0, plat::kFormatX8R8G8B8},
                                                         {0, plat::kFormatA8R8G8B8}};
    std::set<PixelFormat> depths{plat::kFormatD24X8, plat::kFormatD16};
    std::set<std::pair<int32_t, int32_t>> modes{{1024, 768}, {1280, 800}, {1920, 1080}};
    // Mutable because checkBackBuffer is const in the interface but has to note each question
    // here.
    mutable std::vector<std::pair<int32_t, PixelFormat>> asked;

    // Gives the same mode for whatever adapter is asked, with width and height taken from the
    // fields at the time of the call.
    bool displayMode(int32_t, plat::DisplayMode& m) const override {
        m = plat::DisplayMode{width, height, 60, plat::kFormatX8R8G8B8};
        return true;
    }
    int32_t screenWidth() const override { return width; }
    int32_t screenHeight() const override { return height; }
    // Only an exact width and height counts as a mode; a larger one does not match.
    bool hasModeSize(int32_t, int32_t w, int32_t h) const override { return modes.count({w, h}) != 0; }
    uint64_t physicalMemory() const override { return memory; }
    bool checkBackBuffer(int32_t adapter, PixelFormat f, bool) const override {
        // The question is noted before it is answered, so refused candidates are in the list too
        // and its length gives the number of attempts.
        asked.push_back({adapter, f});
        return backBuffers.count({adapter, f}) != 0;
    }
    // The depth format alone decides; the adapter and the other format are ignored.
    bool checkDepth(int32_t, PixelFormat, PixelFormat d) const override { return depths.count(d) != 0; }
};

// Passing null as the source leaves the settings at their defaults, so each test starts from known
// values. The network settings are needed for the call only and are dropped.
RegistrySettings defaults() {
    RegistrySettings s;
    NetworkSettings n;
    loadRegistrySettings(nullptr, s, n);
    return s;
}

// Holds what one preparation reads and writes. Tests change the settings before prepare and look
// at all three fields afterwards.
struct Prepared {
    HRESULT result;
    Display display;
    RegistrySettings settings;
};

// The display mode is filled from the machine first, so that preparePresentParams finds the
// screen's size and format in the display. The caller's object is changed in place.
void prepare(Prepared& p, const FakeMachine& machine, bool fullScreen) {
    p.display.fullScreen = fullScreen;
    machine.displayMode(0, p.display.displayMode);
    p.result = preparePresentParams(p.display, p.settings, machine);
}

} // namespace

TEST(DisplayStartup, FullScreenFormatsFollowTheColourDepthAndFallBack) {
    struct Case {
        uint32_t bpp;
        std::set<std::pair<int32_t, PixelFormat>> accepted;
        uint32_t adapter;
        PixelFormat expected;
        int32_t expectedAdapter;
    };
    // Odd depths are covered too: 31 ends at A8R8G8B8 and 17 at R5G6B5. Each row accepts only the
    // listed pairs of adapter and format, so any other candidate is refused and the search goes
    // on.
    const Case cases[] = {
        {31, {{0, plat::kFormatA8R8G8B8}}, 0, plat::kFormatA8R8G8B8, 0},
        {17, {{0, plat::kFormatR5G6B5}}, 0, plat::kFormatR5G6B5, 0},
        {32, {{0, plat::kFormatX8R8G8B8}}, 0, plat::kFormatX8R8G8B8, 0},
        // Not on adapter 1: the same format again on adapter 0.
        {32, {{0, plat::kFormatX8R8G8B8}}, 1, plat::kFormatX8R8G8B8, 0},
        // 24-bit refused: R5G6B5 is the next candidate.
        {24, {{0, plat::kFormatR5G6B5}, {0, plat::kFormatX8R8G8B8}}, 0, plat::kFormatR5G6B5, 0},
        {24, {{0, plat::kFormatX8R8G8B8}}, 0, plat::kFormatX8R8G8B8, 0},
    };
    for (const Case& c : cases) {
        FakeMachine machine;
        machine.backBuffers = c.accepted;
        Prepared p{S_OK, {}, defaults()};
        // Marks a later run, so the first-run tuning cannot change the colour depth that the row
        // sets.
        p.settings.set(sf::KeyExisted, true);
        p.settings.gamerezBpp = c.bpp;
        p.settings.gameAdapterNum = c.adapter;
        prepare(p, machine, true);
        EXPECT_EQ(p.result, S_OK) << c.bpp;
        EXPECT_EQ(p.display.presentParams.format, c.expected) << c.bpp;
        EXPECT_EQ(p.display.adapter, c.expectedAdapter) << c.bpp;
    }
    FakeMachine none;
    // With nothing accepted the search runs through its whole list, which shows both the failure
    // result and how many candidates there are.
    none.backBuffers.clear();
    Prepared p{S_OK, {}, defaults()};
    prepare(p, none, true);
    EXPECT_EQ(p.result, E_FAIL);
    EXPECT_EQ(none.asked.size(), 5u);   // five candidates, each once on adapter 0
}

TEST(DisplayStartup, DepthFormatsFollowTheSetting) {
    FakeMachine machine;
    // All three depth formats are on offer, so the results below follow from the setting and not
    // from what the machine lacks.
    machine.depths = {plat::kFormatD32, plat::kFormatD24X8, plat::kFormatD16};
    Prepared p{S_OK, {}, defaults()};
    p.settings.gamerezDepth = 24;
    prepare(p, machine, true);
    EXPECT_EQ(p.display.presentParams.depthFormat, plat::kFormatD24X8);
    Prepared q{S_OK, {}, defaults()};
    q.settings.gamerezDepth = 16;
    prepare(q, machine, true);
    EXPECT_EQ(q.display.presentParams.depthFormat, plat::kFormatD16);
    machine.depths.clear();
    Prepared r{S_OK, {}, defaults()};
    prepare(r, machine, true);
    // When no depth format is accepted, the automatic depth buffer is turned off in the
    // parameters.
    EXPECT_FALSE(r.display.presentParams.autoDepthStencil);
}

// KeyExisted separates the two kinds of run: without it the settings are fitted to the memory,
// with it they stay as stored. By the sizes tried here, 700 million bytes gives map level 5, 3000
// million gives level 3, and 400 million lowers 32-bit colour to 16.
TEST(DisplayStartup, FirstRunTuningByMemoryAndNoneOnLaterRuns) {
    FakeMachine machine;
    machine.memory = 700000000u;
    Prepared first{S_OK, {}, defaults()};
    // The overlap and both flags start at values the tuning has to change; otherwise the checks
    // below could pass with no tuning done.
    first.settings.soundMinOverlap = 100;
    first.settings.set(sf::DKBitshires, true);
    first.settings.set(sf::SoundSimAllow, true);
    prepare(first, machine, true);
    EXPECT_EQ(first.settings.mapHdLevel, 5u);
    EXPECT_EQ(first.settings.soundSimDef, 1u);
    EXPECT_EQ(first.settings.soundMinOverlap, 200u);
    EXPECT_FALSE(first.settings.has(sf::DKBitshires));
    EXPECT_FALSE(first.settings.has(sf::SoundSimAllow));

    Prepared second{S_OK, {}, defaults()};
    second.settings.set(sf::KeyExisted, true);
    second.settings.set(sf::DKBitshires, true);
    // Copied after the flags are set, so the comparison covers the whole settings object,
    // DKBitshires included, at the same low memory that changed the first run.
    const RegistrySettings before = second.settings;
    prepare(second, machine, true);
    EXPECT_EQ(second.settings, before);

    machine.memory = 3000000000ull;
    Prepared big{S_OK, {}, defaults()};
    prepare(big, machine, true);
    EXPECT_EQ(big.settings.mapHdLevel, 3u);
    machine.memory = 400000000u;
    Prepared tiny{S_OK, {}, defaults()};
    tiny.settings.gamerezBpp = 32;
    prepare(tiny, machine, true);
    EXPECT_EQ(tiny.settings.gamerezBpp, 16u);
}

TEST(DisplayStartup, WindowedSizes) {
    FakeMachine machine;
    machine.width = 1280;
    machine.height = 1024;
    // A stored 0 x 0 keeps the window-sized back buffer and stores 1024 x 768 for next time.
    Prepared zero{S_OK, {}, defaults()};
    zero.settings.set(sf::KeyExisted, true);
    // Zero in both fields is the case of no stored size. The present parameters keep a width of 0
    // for this run, while the settings receive 1024 x 768.
    zero.settings.gamerezX = zero.settings.gamerezY = 0;
    prepare(zero, machine, false);
    EXPECT_EQ(zero.display.presentParams.width, 0);
    EXPECT_EQ(zero.settings.gamerezX, 1024u);
    EXPECT_EQ(zero.settings.gamerezY, 768u);
    EXPECT_FALSE(zero.settings.has(sf::UseWindowedFull));
    // As wide as the screen: the window covers the screen.
    Prepared wide{S_OK, {}, defaults()};
    wide.settings.set(sf::KeyExisted, true);
    // 1280 equals the screen's width, which is enough to cover the screen although 800 is less
    // than its height. The back buffer then takes the screen's 1280 x 1024, not the stored height.
    wide.settings.gamerezX = 1280;
    wide.settings.gamerezY = 800;
    prepare(wide, machine, false);
    EXPECT_TRUE(wide.settings.has(sf::UseWindowedFull));
    EXPECT_EQ(wide.display.presentParams.width, 1280);
    EXPECT_EQ(wide.display.presentParams.height, 1024);
    EXPECT_EQ(wide.display.presentParams.format, plat::kFormatX8R8G8B8);
}

// Full screen at the stored size when the display has a mode of it; otherwise at the
// screen's size, with the stored size kept for another display.
TEST(DisplayStartup, FullScreenSizes) {
    struct Case {
        std::set<std::pair<int32_t, int32_t>> modes;
        uint32_t width, height;
        int32_t expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {{{1024, 768}}, 1280, 800, 1024, 768},                 // the display's only mode
        {{{1024, 768}}, 1024, 768, 1024, 768},
        {{{1024, 768}, {1280, 800}}, 1280, 800, 1280, 800},
        {{{1024, 768}, {1280, 1024}}, 1280, 800, 1024, 768},   // a larger mode is no mode of the size
    };
    for (const Case& c : cases) {
        FakeMachine machine;
        // The screen itself is 1024 x 768, the size used whenever the stored one has no exact
        // mode.
        machine.width = 1024;
        machine.height = 768;
        machine.modes = c.modes;
        Prepared p{S_OK, {}, defaults()};
        p.settings.set(sf::KeyExisted, true);
        p.settings.gamerezX = c.width;
        p.settings.gamerezY = c.height;
        prepare(p, machine, true);
        EXPECT_EQ(p.result, S_OK);
        EXPECT_EQ(p.display.presentParams.width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(p.display.presentParams.height, c.expectedHeight) << c.width << "x" << c.height;
        // The stored size must survive the fallback; writing 1024 x 768 here would lose the
        // person's choice on a display that has the mode.
        EXPECT_EQ(p.settings.gamerezX, c.width);
        EXPECT_EQ(p.settings.gamerezY, c.height);
        EXPECT_FALSE(p.settings.has(sf::UseWindowedFull));
    }
}

// The first four fields of a row describe the first request and the last four the second. Only one
// thing changes between them: the adapter first, then the size, and vertex processing last. The
// first row shows that order, since its 1280 x 1024 stays while the adapter goes back to 0.
TEST(DisplayStartup, DeviceFallbacksMakeAtMostTwoAttempts) {
    struct Case {
        int32_t adapter, width, height;
        bool hardware;
        int32_t adapter2, width2, height2;
        bool hardware2;
    };
    const Case cases[] = {
        {1, 1280, 1024, true, 0, 1280, 1024, true},   // adapter 1 falls back to 0, same size
        {0, 1280, 1024, true, 0, 1024, 768, true},    // too wide: 1024 x 768
        {0, 1024, 768, true, 0, 1024, 768, false},    // else software vertex processing
    };
    for (const Case& c : cases) {
        Display display;
        display.adapter = c.adapter;
        display.presentParams.width = c.width;
        display.presentParams.height = c.height;
        display.hardwareVertex = c.hardware;
        std::vector<plat::DeviceRequest> requests;
        // The maker keeps a copy of each request and returns no device, so both attempts are used
        // up. Exactly two requests must be recorded, even though a further fallback would be left
        // after the first row.
        const HRESULT hr = createDeviceWithFallback(display, [&](const plat::DeviceRequest& r, std::string& e) {
            requests.push_back(r);
            e = "refused";
            return std::unique_ptr<plat::GpuDevice>();
        });
        EXPECT_EQ(hr, E_FAIL);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].adapter, c.adapter);
        EXPECT_EQ(requests[1].adapter, c.adapter2);
        EXPECT_EQ(requests[1].width, c.width2);
        EXPECT_EQ(requests[1].height, c.height2);
        EXPECT_EQ(requests[1].hardwareVertex, c.hardware2);
    }
    Display display;
    display.presentParams.width = 800;
    display.presentParams.height = 600;
    int calls = 0;
    // The first call is refused and the second gives a device, so the result is S_OK and the
    // display holds that device.
    EXPECT_EQ(createDeviceWithFallback(display, [&](const plat::DeviceRequest&, std::string&) {
                  return ++calls == 2 ? std::unique_ptr<plat::GpuDevice>(new RecordingDevice) : nullptr;
              }),
              S_OK);
    EXPECT_NE(display.device, nullptr);
}
