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

// Copies of the program on one machine (two records here: each holds its log's name as a
// separate copy does) each write a session log of their own: the second takes the next name
// while the first holds its own, a log moved to another name keeps its lines and its hold,
// and a name freed by its holder's next session is taken again, started afresh.
TEST_F(LogFile, CopiesOnOneMachineEachWriteALogOfTheirOwn) {
    const std::string first = path_.string(), second = (folder_ / "LOG-Player-Region-2.log").string();
    const std::string moved = (folder_ / "LOG-Player-Other.log").string();
    std::string why;
    AppWindow other;
    other.logEnabled = 1;
    ASSERT_TRUE(startSessionLogFile(app_, {first, second}, why)) << why;
    ASSERT_TRUE(startSessionLogFile(other, {first, second}, why)) << why;
    EXPECT_EQ(std::string(app_.logFileName), first);
    EXPECT_EQ(std::string(other.logFileName), second);
    writeLog(app_, "first copy\n");
    writeLog(other, "second copy\n");

    // Every name held: the third copy has none, and says why.
    AppWindow third;
    EXPECT_FALSE(startSessionLogFile(third, {first, second}, why));
    EXPECT_NE(why.find("another copy of the program"), std::string::npos) << why;
    EXPECT_EQ(third.logFileName[0], '\0');

    // Moved to a name of its own (the first name is held): its lines go with it.
    ASSERT_TRUE(moveSessionLogFile(other, {first, moved}, why)) << why;
    EXPECT_EQ(std::string(other.logFileName), moved);
    writeLog(other, "after the move\n");
    closeLogFile(other);
    EXPECT_EQ(readText(moved), "DKLOG: second copy\nDKLOG: after the move\n");
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_FALSE(startSessionLogFile(third, {moved}, why)) << "the moved log is still held";

    // The first copy's next session frees its old name before it takes one again.
    closeLogFile(app_);
    EXPECT_EQ(readText(first), "DKLOG: first copy\n");
    ASSERT_TRUE(startSessionLogFile(app_, {first, second}, why)) << why;
    EXPECT_EQ(std::string(app_.logFileName), first);
    EXPECT_EQ(readText(first), "");
    closeLogFile(third);
}

// A log that cannot be opened says what the system said, and leaves the record without one.
TEST_F(LogFile, ALogThatCannotBeOpenedSaysWhy) {
    { std::ofstream(folder_ / "file") << "in the way"; }
    std::string why;
    EXPECT_FALSE(startSessionLogFile(app_, {(folder_ / "file" / "LOG-Player-Region.log").string()}, why));
    EXPECT_EQ(why, "Not a directory");
    EXPECT_EQ(app_.logFileName[0], '\0');
    writeLog(app_, "nowhere\n");
    EXPECT_FALSE(app_.logFile.isOpen());
}
