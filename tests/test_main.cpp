// The test programs start like the game: the subsystems are wired before any test runs.
// Each program keeps the person's own folders (settings, options, saved games, logs) in a
// temporary folder of its own, so that no test reads or changes the real ones. A test that
// fails prints the output of every program it started that failed (tests/child_runs.h). Each
// test leaves the window's message queue as it found it: empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "game/wiring.h"
#include "platform/messages.h"
#include "tests/child_runs.h"

namespace {

// What a test's code posted to the window and nothing took (a defeat's popup notice from a
// command, a day's notice from the simulation) goes with the test, so that no later test
// reads it as its own.
class EmptyMessageQueue : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { plat::clearMessages(); }
};

} // namespace

int main(int argc, char** argv)
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "dunmark-home-XXXXXX").string();
    const char* home = ::mkdtemp(pattern.data());
    if (home != nullptr) {
        ::setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
    }
    wireSubsystems();
    testing::InitGoogleTest(&argc, argv);
    child_runs::keepChildOutputs();
    testing::UnitTest::GetInstance()->listeners().Append(new EmptyMessageQueue);
    const int result = RUN_ALL_TESTS();
    if (home != nullptr) std::filesystem::remove_all(home, ec);
    return result;
}
