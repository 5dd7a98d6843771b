// The debug trace and the session log file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/log.h"
#include "platform/trace.h"
#include "tests/temp_path.h"

namespace {

std::string gTraced;
void captureTrace(const char* text) { gTraced += text; }

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = makeTempFolder("dunmark-log");
        ASSERT_FALSE(folder_.empty());
        path_ = folder_ / "LOG-Player-Region.log";
        std::snprintf(app_.logFileName, sizeof(app_.logFileName), "%s", path_.c_str());
        app_.logEnabled = 1;
        app_.logStartFresh = 1;
    }
    void TearDown() override {
        closeLogFile(app_);
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_, path_;
    AppWindow app_;
};

} // namespace

TEST(DebugTrace, ReachesTheSinkPrefixedAndCut) {
    gTraced.clear();
    plat::setTraceSink(captureTrace);
    debugTrace("value %d\n", 42);
    EXPECT_EQ(gTraced, "DK: value 42\n");

    gTraced.clear();
    const std::string longText(3000, 'y');
    debugTrace("%s", longText.c_str());
    plat::setTraceSink(nullptr);
    EXPECT_EQ(gTraced, "DK: " + longText.substr(0, 2047 - 4));
}

TEST_F(LogFile, FreshThenAppendedLinesCutTo256Bytes) {
    { std::ofstream(path_) << "an older session\n"; }
    writeLog(app_, "start %s\n", "up");
    EXPECT_EQ(app_.logStartFresh, 0u);
    closeLogFile(app_);
    writeLog(app_, "%s", std::string(300, 'x').c_str());   // reopens and appends
    closeLogFile(app_);
    EXPECT_EQ(readText(path_), "DKLOG: start up\nDKLOG: " + std::string(255 - 7, 'x'));

    app_.logEnabled = 0;
    writeLog(app_, "not written\n");
    EXPECT_FALSE(app_.logFile.isOpen());

    // No name: no file and no failure.
    app_.logEnabled = 1;
    app_.logFileName[0] = '\0';
    writeLog(app_, "nowhere\n");
    EXPECT_FALSE(app_.logFile.isOpen());
}

TEST_F(LogFile, LinesFromTwoThreadsNeverInterleave) {
    constexpr int kLines = 2000;
    auto writer = [this](char mark) {
        const std::string body(120, mark);
        for (int i = 0; i < kLines; ++i) writeLog(app_, "%c %04d %s\n", mark, i, body.c_str());
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    closeLogFile(app_);

    std::istringstream lines(readText(path_));
    std::string line;
    int counts[2] = {0, 0};
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.size(), 7u + 2 + 5 + 120) << line;
        const char mark = line[7];
        ASSERT_TRUE(mark == 'a' || mark == 'b') << line;
        EXPECT_EQ(line.substr(0, 7), "DKLOG: ");
        EXPECT_EQ(line.substr(14), std::string(120, mark)) << line;
        EXPECT_EQ(std::stoi(line.substr(9, 4)), counts[mark - 'a']++);
    }
    EXPECT_EQ(counts[0], kLines);
    EXPECT_EQ(counts[1], kLines);
}

TEST_F(LogFile, BatchedLinesReachTheFileInOrderWhenTheLastBatchCloses) {
    writeLog(app_, "before\n");
    {
        const LogBatch outer(app_);
        writeLog(app_, "one\n");
        {
            const LogBatch inner(app_);
            writeLog(app_, "two\n");
        }
        EXPECT_EQ(readText(path_), "DKLOG: before\n");   // held until the outer batch closes
        writeLog(app_, "three\n");
    }
    EXPECT_EQ(readText(path_), "DKLOG: before\nDKLOG: one\nDKLOG: two\nDKLOG: three\n");
    writeLog(app_, "after\n");
    closeLogFile(app_);
    EXPECT_EQ(readText(path_), "DKLOG: before\nDKLOG: one\nDKLOG: two\nDKLOG: three\nDKLOG: after\n");
}
