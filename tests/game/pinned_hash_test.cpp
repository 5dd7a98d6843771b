// The state hashes of two long runs, pinned: the bundled world after a year and the
// generated stress world after five days, each with every region led by its computer player.
// Work on the simulation's speed must leave them as they are; a change to the rules or the
// bundled data that moves them on purpose pins the new values here in a commit that says so.
// The runs take seconds in an optimised build and minutes in a debugging or sanitizer build,
// so they run only in the optimised one.
#include <gtest/gtest.h>

#include <cfenv>
#include <filesystem>
#include <string>
#include <system_error>

#include "game/headless_game.h"
#include "tests/bundled_run.h"
#include "tests/temp_path.h"
#include "tools/world_generator.h"

namespace {

// Moved on purpose: the bundled and generated scenarios name the goal of the headquarters race,
// which the world's state holds (its victory hex); the industry types got their outputs and the
// map types their classes, the regions their faiths and what their industry uses of each
// product, and the hexes their room for the producing facilities' output. Then the treaties
// were named for what the rules do with them: the computer players offer peace with the peace
// treaty (kind 4, no longer the armistice, 3) and trade with the trade agreement (kind 2, no
// longer 4, which makes peace), the scenarios' trade agreement event signs kind 2, and the
// kinds' weights moved with their names. Then the scenarios gave each region the continent its
// capital stands on (continentnum, which the region records carry and the computer players
// compare), and the race's goal moved to the hex whose nearest capital is farthest away:
// - Sixteen Realms: its regions on Pysas (1) and Dobrousfy (2), its goal from 217, 51 to 174, 31
//   (the treaties and the continents together: bundled year 0xa293f0a68e4c377f -> 0x4d3a4834c63e0387);
// - the stress world: its regions on fifteen named continents (seven on none), its goal from
//   381, 236 to 287, 251 (together: stress five days 0x55e8b181af0374e1 -> 0x5876c57f41c520ec).
// Then the day's snapshot took each region's GDP where it took an unwritten value (the economy
// page's output mark compares it; nothing the simulation decides reads it): bundled year
// 0x4d3a4834c63e0387 -> 0x617bbbb5027abc14, stress five days 0x5876c57f41c520ec ->
// 0x0efb78a4c83cff6b.
// Then units were numbered within their region and class (the class their names carry), no
// longer within their category: bundled year 0x617bbbb5027abc14 -> 0xb2421ae64205fcc2, stress
// five days 0x0efb78a4c83cff6b -> 0x6ef97aef59fdd823. Then the field forces' and the road
// layers' unit types got their value, and the field forces, missiles and key structures their
// weight (the upkeep, losses, builds and loads reckoned from them): bundled year
// 0xb2421ae64205fcc2 -> 0x6c548100c1ce4173, stress five days 0x6ef97aef59fdd823 ->
// 0x38417b05238e02a6. Then a unit's losses booked the people who served in the elements lost
// (the type's crew figure), no longer their worth in money, which took millions from an army
// of thousands: bundled year 0x6c548100c1ce4173 -> 0x060521b6b87bc112, stress five days
// 0x38417b05238e02a6 -> 0xd12529ecbbb7b0c1. Then the missiles took the launch platforms their
// rows give as the carriers and bases they may go on (they had none), and the stock they buy is
// counted with the stocks kept at facilities: bundled year 0x060521b6b87bc112 ->
// 0x774070d543824e12 (the stress world's five days stay as they were). Then the land launcher
// and the surface warships got hangar slots for the missiles they launch, and the daily pass
// records the regions' free hangar room by class (the region records carry it; nothing the
// simulation decides reads it): bundled year 0x774070d543824e12 -> 0x63dfdbb39a5f2f92, stress
// five days 0xd12529ecbbb7b0c1 -> 0x1626c6844df2f7c1. Then a dockyard on a coast where no town
// stands became its hex's base (slot 6), in whose slots the ships ordered there are built (they
// were halted for ever): bundled year 0x63dfdbb39a5f2f92 -> 0xaf76601b86a5bc8d, stress five
// days 0x1626c6844df2f7c1 -> 0xea5a961a34ac288b. Then a unit was built at its type's standard
// size, the full count of its type (3,000 for a brigade, 60 for a regiment, 24 for a wing; it
// had one, two or three elements), with the work and the material its row gives a whole unit:
// bundled year 0xaf76601b86a5bc8d -> 0xe62ef45010e90148, stress five days 0xea5a961a34ac288b ->
// 0x929e892b0766d26c. Then the hash left out the removed units, which stay in the lists until
// the session ends and are in no saved game (the world is the same): bundled year
// 0xe62ef45010e90148 -> 0x5accde205ee14b3a, stress five days 0x929e892b0766d26c ->
// 0xe98cc500fb7f2204. Then each product's capacity scale was set so that the world's output
// of it, the regions together, is about a tenth more than what the world asks for when a game
// starts (it was a tenth of it for power, manufactures, arms and services): bundled year
// 0x5accde205ee14b3a -> 0xe258827d3d767418, stress five days 0xe98cc500fb7f2204 ->
// 0x5895185794de4f33.
constexpr uint64_t kBundledYearHash = 0xe258827d3d767418ull;
constexpr uint64_t kStressFiveDayHash = 0x5895185794de4f33ull;

class PinnedHash : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kOptimisedBuild) GTEST_SKIP() << "the pinned runs take minutes without optimisation";
    }
    void TearDown() override {
        endHeadlessRun();
        plat::setGameFolder(DUNMARK_DATA_DIR);
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

    // Runs a scenario of the game folder as the headless runner does: no rest between minutes.
    static HeadlessResult run(const std::filesystem::path& gameFolder, const std::string& scenario, int days) {
        prepareHeadlessRun(gameFolder);
        HeadlessOptions options;
        options.scenario = scenario;
        options.days = days;
        return runHeadlessGame(options);
    }

    // A game folder that shows the bundled one and adds the stress world's map and scenario,
    // generated as "worldgen --stress" makes them.
    std::filesystem::path stressFolder() {
        folder_ = makeTempFolder("dunmark-stress");
        if (folder_.empty()) return {};
        const std::filesystem::path data = DUNMARK_DATA_DIR;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            if (name == "MAPS" || name == "SCENARIOQV") {
                std::filesystem::create_directory(folder_ / name, ec);
                for (const auto& file : std::filesystem::directory_iterator(entry.path()))
                    std::filesystem::create_symlink(file.path(), folder_ / name / file.path().filename(), ec);
            } else {
                std::filesystem::create_directory_symlink(entry.path(), folder_ / name, ec);
            }
        }
        const worldgen::Params params = worldgen::stressParams();
        std::fesetround(FE_TONEAREST);   // as the generator program runs
        const worldgen::World generated = worldgen::generate(params);
        plat::setGameFolder(folder_);
        // The generated files replace any links of the same names.
        std::filesystem::remove(folder_ / "MAPS" / "Stressworld.MAPX", ec);
        std::filesystem::remove(folder_ / "SCENARIOQV" / "Stressworld.Scenario", ec);
        if (!worldgen::writeWorldFiles(generated, "Stressworld", "Stressworld", false)) return {};
        return folder_;
    }

    std::filesystem::path folder_;
};

TEST_F(PinnedHash, BundledWorldAfterAYear) {
    const HeadlessResult result = run(DUNMARK_DATA_DIR, HeadlessOptions{}.scenario, 365);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.daysRun, 365);
    EXPECT_EQ(result.stateHash, kBundledYearHash) << std::hex << result.stateHash;
}

TEST_F(PinnedHash, StressWorldAfterFiveDays) {
    const std::filesystem::path folder = stressFolder();
    ASSERT_FALSE(folder.empty());
    const HeadlessResult result = run(folder, "Stressworld", 5);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.daysRun, 5);
    EXPECT_EQ(result.stateHash, kStressFiveDayHash) << std::hex << result.stateHash;
}

} // namespace
