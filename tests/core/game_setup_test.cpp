// Game set-up defaults and the session options.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "core/game_setup.h"
#include "core/world.h"
#include "screens/game_options.h"

// Checks how a new game's setup head is filled from the options, and how applying a setup treats
// the name and flags of the session options. Both tests start from memory filled with junk values,
// so a field that is not written shows up. The second one runs on a bare world, where starting the
// game is expected to fail.
TEST(GameSetup, FreshHeadDefaults)
{
    GameOptions options{};
    options.setDefaults();
    options.opdef_turntype = 1;
    options.opdifficulty = 3;
    options.opturnlength = 60;
    GameSetup setup{};
    // Any byte of the head that initGameSetup misses stays 0xAB, which the checks on the reserved
    // fields would catch.
    std::memset(&setup, 0xAB, sizeof setup.head);
    initGameSetup(setup, options, false);
    const GameSetupHead& h = setup.head;
    EXPECT_EQ(h.kind, 0x20003u);
    EXPECT_EQ(h.length, 168u);
    EXPECT_EQ(h.commandLead, 25u);
    EXPECT_EQ(h.gameType, 0u);
    EXPECT_EQ(h.turnType, 1u);
    EXPECT_EQ(h.difficulty[0], 3);
    EXPECT_EQ(h.turnlength, 60);
    EXPECT_EQ(h.ruleFlags, 0x00B2B081u);
    EXPECT_EQ(h.version, 0x00060502u);
    EXPECT_EQ(h.resources, 2);
    EXPECT_EQ(h.techtreedefault, 1);
    EXPECT_EQ(h.initialfunds, 2);
    EXPECT_EQ(h.reserved20, 0);
    EXPECT_EQ(h.reserved84[83], 0);

    // The last argument alone turns the game type from 0 to 2.
    initGameSetup(setup, options, true);
    EXPECT_EQ(setup.head.gameType, 2u);
}

TEST(GameSetup, ApplyCutsTheNameAndKeepsFlagsClearWhenTheStartFails)
{
    auto world = std::make_unique<World>();
    SessionOptions options{};
    initSessionOptions(options);
    options.flags = kSessionApplied | kSessionStarted | 0x10;
    // Leaves no zero byte in the name, so the end mark has to come from applyGameSetup.
    std::memset(options.name, 'x', sizeof options.name);
    const char* name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";   // 40 characters
    EXPECT_TRUE(failed(applyGameSetup(*world, options, name, true, 2)));
    EXPECT_EQ(std::string(options.name), std::string(name, 31));
    EXPECT_EQ(options.name[sizeof options.name - 1], '\0');
    // The failed start leaves the applied and started bits clear, while the unrelated bit 0x10 is
    // kept and the saved-game bit is added.
    EXPECT_EQ(options.flags, kSessionSavedGame | 0x10u);
    EXPECT_EQ(options.source, 2);
    EXPECT_EQ(options.kind, 0x20006u);
    EXPECT_EQ(options.length, 128u);

    // A null name is allowed and gives an empty one.
    applyGameSetup(*world, options, nullptr, false, 0);
    EXPECT_EQ(options.name[0], '\0');
}
