// The window-message queue: order across threads, the quit message, waits and the event pump.
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<uint32_t> gSeen;
intptr_t recordingProc(uint32_t message, uintptr_t wParam, intptr_t) {
    gSeen.push_back(message + static_cast<uint32_t>(wParam));
    return 1;
}

int gPumped = 0;
void countingPump() {
    if (++gPumped == 3) plat::postMessage(plat::WM_KEYDOWN, 65);
}

TEST(MessageQueue, DeliversInOrderAcrossThreadsAndStopsAtQuit) {
    plat::clearMessages();
    gSeen.clear();
    plat::setWindowProc(recordingProc);
    std::thread poster([] {
        for (uint32_t i = 0; i < 100; ++i) plat::postMessage(plat::WM_APP, i);
        plat::postQuitMessage(3);
    });
    plat::Message msg;
    while (plat::getMessage(msg)) EXPECT_EQ(plat::dispatchMessage(msg), 1);
    poster.join();
    EXPECT_EQ(msg.message, plat::WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_EQ(gSeen.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(gSeen[i], plat::WM_APP + i);
    plat::setWindowProc(nullptr);
}

TEST(MessageQueue, WaitTimesOutAndThePumpFeedsTheQueue) {
    plat::clearMessages();
    EXPECT_FALSE(plat::waitMessage(20));

    gPumped = 0;
    plat::setEventPump(countingPump);
    EXPECT_TRUE(plat::waitMessage(5000));
    plat::Message msg;
    ASSERT_TRUE(plat::peekMessage(msg, false));
    EXPECT_EQ(msg.message, plat::WM_KEYDOWN);
    ASSERT_TRUE(plat::peekMessage(msg, true));
    EXPECT_FALSE(plat::peekMessage(msg, true));
    plat::setEventPump(nullptr);
}

// A poster that finds the queue full loses its message at once and is told so; the quit
// message still goes in, and room made by taking one lets the next in.
TEST(MessageQueue, AFullQueueDropsWithoutWaitingAndKeepsTheQuit) {
    plat::clearMessages();
    for (size_t i = 0; i < plat::kMaxQueuedMessages; ++i) ASSERT_TRUE(plat::postMessage(plat::WM_APP, i));
    EXPECT_FALSE(plat::postMessage(plat::WM_APP, 1));
    EXPECT_TRUE(plat::postMessage(plat::WM_QUIT, 0));
    plat::Message msg;
    ASSERT_TRUE(plat::peekMessage(msg, true));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_FALSE(plat::postMessage(plat::WM_APP, 2)) << "the quit took the room";
    ASSERT_TRUE(plat::peekMessage(msg, true));
    EXPECT_TRUE(plat::postMessage(plat::WM_APP, 3));
    plat::clearMessages();
}

} // namespace
