// The README's account of the bundled game's long run: the paragraph that gives its figures
// is read, the game is run as the headless runner runs it for the days the paragraph names,
// and what it says of the run is compared with what the run did. A change to the rules or
// the bundled data that moves the figures fails here, printing the run's own in the README's
// words, so that bringing the README up to date is a matter of copying them.
// The run takes about twenty seconds in an optimised build and many minutes in a debugging or
// sanitizer build, so it runs only in the optimised one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "game/headless_game.h"
#include "platform/threads.h"
#include "tests/bundled_run.h"
#include "world/game_outcome.h"
#include "world/region.h"
#include "world/world.h"

namespace {

// The README's paragraph that begins with the words, its lines joined by single spaces.
std::string readmeParagraph(const std::string& opening)
{
    std::ifstream in(std::string(DUNMARK_SOURCE_DIR) + "/README.md");
    std::string line, paragraph;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line.rfind(opening, 0) == 0) inside = true;
        if (!inside) continue;
        if (line.empty()) break;
        paragraph += (paragraph.empty() ? "" : " ") + line;
    }
    return paragraph;
}

// The live regions at war, each pair once ("12-14, ...").
std::string warsOfLiveRegions(World& world)
{
    std::string pairs;
    const int last = std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1);
    for (int a = 1; a <= last; ++a)
        for (int b = a + 1; b <= last; ++b)
            if (isLive(world.region(a)) && isLive(world.region(b)) &&
                world.region(a)->simulated.atWar.has(unsigned(b)))
                pairs += (pairs.empty() ? "" : ", ") + std::to_string(a) + "-" + std::to_string(b);
    return pairs;
}

class ReadmeRun : public BundledWorldTest {
protected:
    void SetUp() override {
        if (!kOptimisedBuild) GTEST_SKIP() << "the run of the README's days takes many minutes without optimisation";
        BundledWorldTest::SetUp();
    }
};

// The end of the game (its day, date, outcome and winner), the engagements with their count
// by year, and the rivals' war: the only one of the run, at war by the end of its first year
// and to its end, both sides alive.
TEST_F(ReadmeRun, TheBundledGamesYearsAreAsTheReadmeSays) {
    const std::string paragraph = readmeParagraph("The three years of the bundled game");
    ASSERT_FALSE(paragraph.empty()) << "README.md has no paragraph that begins \"The three years of the bundled game\"";
    const std::regex figures(R"(\(`--days (\d+)`: the game ends on day \d+, \w+ \d+, \d+, with an? [a-z ]+ of region \d+\) )"
                             R"(count \d+ engagements \(by year: \d+(?:, \d+)*)");
    const std::regex rivals(R"(The rivals \(regions (\d+) and (\d+)\) fight the run's only war, declared in its first )"
                            R"(year, to its end with both alive)");
    std::smatch said, war;
    ASSERT_TRUE(std::regex_search(paragraph, said, figures))
        << "the README's paragraph no longer gives the run's figures as this test reads them:\n" << paragraph;
    ASSERT_TRUE(std::regex_search(paragraph, war, rivals))
        << "the README's paragraph no longer names the rivals as this test reads them:\n" << paragraph;
    const std::string pair = war[1].str() + "-" + war[2].str();

    HeadlessOptions options;
    options.days = std::stoi(said[1].str());
    std::string firstYearWars = "(the run ended before)";
    options.onDay = [&firstYearWars](int done, int) {
        if (done != 365) return;
        World& world = theWorld();
        const plat::Lock hold(world.worldLock);
        firstYearWars = warsOfLiveRegions(world);
    };
    const HeadlessResult result = runHeadlessGame(options);
    ASSERT_TRUE(result.ok) << result.error;

    // The run's figures in the README's words.
    std::ostringstream run;
    const std::string outcome = outcomeName(result.outcome);
    run << "(`--days " << options.days << "`: the game ends on day " << result.endedOnDay << ", " << result.date
        << ", with " << (outcome.find_first_of("aeiou") == 0 ? "an " : "a ") << outcome << " of region " << result.winner
        << ") count " << result.play.engagements << " engagements (by year: ";
    for (size_t y = 0; y < result.play.engagementsByYear.size(); ++y)
        run << (y == 0 ? "" : ", ") << result.play.engagementsByYear[y];
    const std::string endWars = warsOfLiveRegions(theWorld());
    EXPECT_EQ(said[0].str(), run.str()) << "README.md's figures of the run are stale: write the run's in their place";
    EXPECT_EQ(result.endings, 1) << "the game did not end within the README's days";
    EXPECT_EQ(firstYearWars, pair) << "the wars at the end of the first year (README.md names the rivals' alone)";
    EXPECT_EQ(endWars, pair) << "the wars at the end of the run, between live regions (README.md names the rivals' "
                                "alone)";
}

} // namespace
