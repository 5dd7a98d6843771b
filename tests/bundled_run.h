// The tests that play the bundled world as the headless runner plays it: whether this build
// runs it fast enough for their long runs, and a fixture that readies the bundled game folder
// with no rest between minutes and puts the world back after each test.
#pragma once
#include <gtest/gtest.h>

#include "game/session_stop.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "world/settings.h"
#include "world/world.h"

// Optimised and without a sanitizer: a year of the bundled world takes seconds, not minutes.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
inline constexpr bool kOptimisedBuild = true;
#else
inline constexpr bool kOptimisedBuild = false;
#endif

class BundledWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        plat::forceFloatMode();
        loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
        gRegistrySettings.sysSleepTurnprocDef = 0;
    }
    void TearDown() override {
        stopSession(theWorld(), gGameApp);
        releaseWorldTables(theWorld());
        plat::clearMessages();
    }
};
