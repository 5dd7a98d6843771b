// A headless run whose simulation cannot finish its minute: it gives up after its stall time
// and a few seconds, naming the day and the minute it stood on, without waiting for the
// simulation or freeing what it holds; once the simulation goes on, the session stops as any.
// A run whose minutes go, however slowly its days, is no stall.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "game/headless_game.h"
#include "game/session_stop.h"
#include "game/startup.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "sim/executor.h"
#include "world/commands.h"
#include "world/session_state.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

std::atomic<bool> gArmed{false}, gHolding{false}, gLetGo{false};

// Runs commands as the game does, but once armed the simulation's run of the next command
// (the test's own, or one the computer players issued for that minute) does not end (for a
// minute at the most, so that a run that waited for it would end, late): the simulation
// stands inside that minute, holding the world. The end of a turn, whose handling reads the
// world, reaches the run meanwhile.
void stallingExecutor(World& world, GameCommand& command, CommandData& data, int flag)
{
    if (flag == 1 && gArmed.exchange(false)) {
        gHolding = true;
        plat::postMessage(kMsgEventPopup, kEventTurnDone);
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!gLetGo && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gHolding = false;
    }
    executeCommand(world, command, data, flag);
}

} // namespace

TEST(StalledRun, GivesUpOnASimulationStuckInsideAMinuteNamingItsDayAndMinute)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    plat::forceFloatMode();
    loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
    gRegistrySettings.sysSleepTurnprocDef = 0;
    installCommandExecutor(&stallingExecutor);
    HeadlessOptions options;
    options.days = 200;
    // After two days the simulation gets stuck in its next minute, and only then is the stall
    // time short. The stall comes with a command of no region (which changes nothing) due at
    // once, issued here, where the run holds the world between two minutes: no ordinary play
    // lies between the short stall time and the stall, so a slow machine (a sanitizer's build
    // on busy cores, where a day, or the part of one before the computer players' first
    // command, takes more than a second) is not given up on first.
    options.onDay = [&options](int done, int) {
        if (done != 2) return;
        options.stallMs = 1000;
        gArmed = true;
        World& world = theWorld();
        GameCommand none{};
        initCommandHeader(world, none, kCmdSyncChecksum);
        none.region = 0;
        none.time = world.minuteNow();
        issueCommand(world, none, false);
    };
    const HeadlessResult result = runHeadlessGame(options);
    const bool endedWhileStuck = gHolding;
    gLetGo = true;
    EXPECT_TRUE(endedWhileStuck) << "the run waited for its simulation";
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.simulationStuck);
    const std::regex said("the simulation made no progress for 1 s: it stood on day ([0-9]+) of the run "
                          "\\([A-Z][a-z]{2} [0-9]{1,2}, 2031\\), minute ([0-9]+) of the day \\([0-9]{2}:[0-9]{2}\\); "
                          "its simulation is stuck in that minute, so the run ends without stopping it");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(result.error, parts, said)) << result.error;
    EXPECT_GE(std::stoi(parts[1]), 3);
    EXPECT_LT(std::stoi(parts[2]), 1440);
    // The simulation, let go, finishes its minute and pauses: the session stops as usual.
    stopSession(theWorld(), gGameApp);
    installCommandExecutor(&executeCommand);
    releaseWorldTables(theWorld());
    plat::clearMessages();
}

// A run whose days take longer than its stall time goes on while its simulation steps its
// minutes (a machine whose cores are shared many times over): only a minute that does not end
// is a stall. Here each minute rests 2 ms, so that a day takes about three times the stall time.
TEST(StalledRun, ARunWhoseDaysTakeLongerThanItsStallTimeGoesOnWhileItsMinutesGo)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    plat::forceFloatMode();
    loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
    gRegistrySettings.sysSleepTurnprocDef = 2;
    gRegistrySettings.sysSleepSkipDef = 0;
    HeadlessOptions options;
    options.days = 2;
    options.stallMs = 1000;
    const HeadlessResult result = runHeadlessGame(options);
    gRegistrySettings.sysSleepTurnprocDef = 0;
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.daysRun, 2);
    EXPECT_GT(result.secondsPerDay, 1.0) << "a day took less than the stall time: nothing was tested";
    stopSession(theWorld(), gGameApp);
    releaseWorldTables(theWorld());
    plat::clearMessages();
}
