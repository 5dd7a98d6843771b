// The tests that play the bundled world (and worlds beside it) as the headless runner plays it:
// whether this build runs it fast enough for their long runs, the settings a run takes, as the
// runner sets them, and the session it leaves, ended and freed; a fixture does both around each
// test. A run of months takes seconds in an optimised build and minutes in a debugging or
// sanitizer build, so the long ones run only in the optimised one.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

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

// The game folder and the settings of a run as the headless runner makes it: no rest between
// minutes.
inline void prepareHeadlessRun(const std::filesystem::path& gameFolder = DUNMARK_DATA_DIR)
{
    plat::setGameFolder(gameFolder);
    plat::forceFloatMode();
    loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
    gRegistrySettings.sysSleepTurnprocDef = 0;
}

// The game a run left: its session stopped, the world's tables and the window messages freed.
inline void endHeadlessRun()
{
    stopSession(theWorld(), gGameApp);
    releaseWorldTables(theWorld());
    plat::clearMessages();
}

class BundledWorldTest : public ::testing::Test {
protected:
    void SetUp() override { prepareHeadlessRun(); }
    void TearDown() override { endHeadlessRun(); }
};
