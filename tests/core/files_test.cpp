// The whole-file read, the buffer-list writes and the message pumps.
#include "core/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/messages.h"
#include "tests/temp_game_folder.h"

namespace fs = std::filesystem;

namespace {

// Tests the helpers that read and write whole files, and the loops that dispatch waiting window
// messages. The file tests work under root_, the temporary game folder of their base class, and
// reach the same files through game paths with backslashes. The message tests post to the platform
// queue and let skipOnKeyProc record what was dispatched. The queue, gDispatched and gAppWindow
// are global, so the second fixture resets them before each test.
class FileHelpers : public TempGameFolder {};

TEST_F(FileHelpers, ReadWholeFileRefusesMissingEmptyAndOversizedFiles) {
    std::ofstream(root_ / "empty.bin").close();
    // Stored in capitals and read below as data.bin, so the lookup must ignore letter case.
    std::ofstream(root_ / "DATA.BIN") << "abc";
    const int fd = ::open((root_ / "huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxWholeFile) + 1), 0);   // sparse: no disk used
    ::close(fd);

    for (const char* name : {"missing.bin", "empty.bin", "huge.bin"}) {
        // A value other than 0 shows that a failed read resets the count.
        uint32_t bytes = 99;
        EXPECT_EQ(readWholeFile(name, bytes), nullptr) << name;
        EXPECT_EQ(bytes, 0u) << name;
    }
    uint32_t bytes = 0;
    const std::unique_ptr<uint8_t[]> data = readWholeFile("data.bin", bytes);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(bytes, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), bytes), "abc");
}

TEST_F(FileHelpers, WriteToNewFileSkipsNullPairsAndKeepsOldFileOnFailure) {
    const std::string a = "head", b = "-tail";
    // The pair with a null pointer is left out whatever its length says, so the 1000 is never
    // read.
    ASSERT_EQ(writeBuffersToNewFile("out.sav", {{a.data(), a.size()}, {nullptr, 1000}, {b.data(), b.size()}}), S_OK);
    EXPECT_EQ(readText("out.sav"), "head-tail");

    // A target that is a folder, and one below a plain file, cannot be written.
    fs::create_directory(root_ / "folder.sav");
    EXPECT_EQ(writeBuffersToNewFile("folder.sav", {{a.data(), a.size()}}), E_FAIL);
    EXPECT_EQ(writeBuffersToNewFile("out.sav\\inner.sav", {{a.data(), a.size()}}), E_FAIL);
    // A path that climbs out of the game folder is refused as well.
    EXPECT_EQ(writeBuffersToNewFile("..\\escape.sav", {{a.data(), a.size()}}), E_FAIL);
    EXPECT_EQ(readText("out.sav"), "head-tail");
    // The two entries are out.sav and folder.sav; a temporary file left by a failed write would
    // make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);   // no temporaries left
}

TEST_F(FileHelpers, OpenFileForWriteAppendsAndWriteBuffersChecksTheHandle) {
    const std::string a = "one", b = "two";
    {
        // The inner scope ends the first file's life before the same file is opened again to
        // append.
        plat::WriteFile file = openFileForWrite("log.txt", false);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(writeBuffers(file, {{a.data(), a.size()}, {nullptr, 5}}), S_OK);
    }
    {
        // With true the text goes after what is there, and the capitals still find log.txt, which
        // gives "onetwo".
        plat::WriteFile file = openFileForWrite("LOG.TXT", true);
        EXPECT_EQ(writeBuffers(file, {{b.data(), b.size()}}), S_OK);
    }
    EXPECT_EQ(readText("log.txt"), "onetwo");

    plat::WriteFile closed;
    EXPECT_EQ(writeBuffers(closed, {{a.data(), a.size()}}), E_FAIL);
    plat::WriteFile refused = openFileForWrite("log.txt\\below", false);
    EXPECT_FALSE(refused.isOpen());
}

std::vector<uint32_t> gDispatched;
// Raises the skip flag from inside the dispatch, so the pump has to look at it after each message
// and not only before it starts.
intptr_t skipOnKeyProc(uint32_t message, uintptr_t, intptr_t) {
    gDispatched.push_back(message);
    if (message == plat::WM_KEYDOWN) gAppWindow.skipFlag = 1;
    return 0;
}

class MessagePumps : public ::testing::Test {
protected:
    void SetUp() override {
        plat::clearMessages();
        gDispatched.clear();
        gAppWindow.skipFlag = 0;
        plat::setWindowProc(skipOnKeyProc);
    }
    void TearDown() override {
        plat::setWindowProc(nullptr);
        plat::clearMessages();
        gAppWindow.skipFlag = 0;
    }
};

TEST_F(MessagePumps, PumpReturnsAtOnceForZeroAndOnTheSkipFlag) {
    plat::postMessage(plat::WM_APP);
    // A time of 0 dispatches nothing; the message stays queued and is the first one handled by the
    // next pump.
    EXPECT_EQ(pumpMessagesFor(gAppWindow, 0), 0);
    EXPECT_TRUE(gDispatched.empty());

    plat::postMessage(plat::WM_KEYDOWN);
    plat::postMessage(plat::WM_APP + 1);
    // Returns 1 because of the flag, well before its time is up, and leaves the message behind the
    // key press in the queue.
    EXPECT_EQ(pumpMessagesFor(gAppWindow, 60000), 1);
    EXPECT_EQ(gDispatched, (std::vector<uint32_t>{plat::WM_APP, plat::WM_KEYDOWN}));
    plat::Message left;
    ASSERT_TRUE(plat::peekMessage(left, false));
    EXPECT_EQ(left.message, plat::WM_APP + 1);
}

TEST_F(MessagePumps, PumpAndDrainDispatchWaitingMessagesAndLeaveQuitQueued) {
    plat::postMessage(plat::WM_APP);
    // Without a skip the pump runs out its time and returns 0.
    EXPECT_EQ(pumpMessagesFor(gAppWindow, 20), 0);
    EXPECT_EQ(gDispatched, (std::vector<uint32_t>{plat::WM_APP}));

    plat::postMessage(plat::WM_APP + 1);
    plat::postQuitMessage(0);
    plat::postMessage(plat::WM_APP + 2);
    // Stops at the quit message without taking it, so WM_APP + 2 behind it is not dispatched, by
    // this call or by the pump after it.
    drainPendingMessages();
    EXPECT_EQ(pumpMessagesFor(gAppWindow, 60000), 0);
    EXPECT_EQ(gDispatched, (std::vector<uint32_t>{plat::WM_APP, plat::WM_APP + 1}));
    plat::Message msg;
    EXPECT_FALSE(plat::getMessage(msg));   // the main loop still sees the quit
}

} // namespace
