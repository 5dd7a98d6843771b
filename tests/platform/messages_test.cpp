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

// A flood of ordinary messages (thousands of chat notices from one peer while the interface is
// busy) fills their room: the next ordinary one is dropped at once and its poster told so. The
// notices that carry state posted after it all arrive, in order, behind the flood: the ones
// posted as kept and the window's own by their number (a release, the close, the quit). A
// notice posted once waits once however often it is posted, and once taken it may wait again;
// taking an ordinary message makes room for the next.
TEST(MessageQueue, AFloodDropsOrdinaryMessagesButNoNoticeThatCarriesState) {
    using plat::Delivery;
    plat::clearMessages();
    for (size_t i = 0; i < plat::kMaxQueuedMessages; ++i) ASSERT_TRUE(plat::postMessage(plat::WM_APP, 4, 0));
    EXPECT_FALSE(plat::postMessage(plat::WM_APP, 4, 0));
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(plat::postMessage(plat::WM_APP, 6, 0, Delivery::once));
    EXPECT_TRUE(plat::postMessage(plat::WM_APP, 0x8001, 3, Delivery::kept));
    EXPECT_TRUE(plat::postMessage(plat::WM_APP, 6, 1, Delivery::once));   // another value: its own
    EXPECT_TRUE(plat::postMessage(plat::WM_APP + 1, 0, 0, Delivery::once));
    EXPECT_TRUE(plat::postMessage(plat::WM_APP + 2, 0x63, 0, Delivery::kept));
    EXPECT_TRUE(plat::postMessage(plat::WM_APP, 0x8002, 0, Delivery::kept));
    EXPECT_TRUE(plat::postMessage(plat::WM_LBUTTONUP, 0, 7));
    EXPECT_TRUE(plat::postMessage(plat::WM_CLOSE));
    plat::postQuitMessage(0);
    EXPECT_FALSE(plat::postMessage(plat::WM_LBUTTONDOWN, 1, 7)) << "a press is ordinary";

    plat::Message msg;
    for (size_t i = 0; i < plat::kMaxQueuedMessages; ++i) {
        ASSERT_TRUE(plat::peekMessage(msg, true));
        ASSERT_EQ(msg.wParam, 4u) << i;
        if (i == 0) {
            EXPECT_TRUE(plat::postMessage(plat::WM_APP, 5, 0)) << "the room one left";
        }
    }
    struct Expected {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    const Expected expected[] = {{plat::WM_APP, 6, 0},         {plat::WM_APP, 0x8001, 3},  {plat::WM_APP, 6, 1},
                                 {plat::WM_APP + 1, 0, 0},     {plat::WM_APP + 2, 0x63, 0}, {plat::WM_APP, 0x8002, 0},
                                 {plat::WM_LBUTTONUP, 0, 7},   {plat::WM_CLOSE, 0, 0},     {plat::WM_QUIT, 0, 0},
                                 {plat::WM_APP, 5, 0}};
    for (const Expected& e : expected) {
        ASSERT_TRUE(plat::peekMessage(msg, true));
        EXPECT_EQ(msg.message, e.message);
        EXPECT_EQ(msg.wParam, e.wParam);
        EXPECT_EQ(msg.lParam, e.lParam);
    }
    EXPECT_FALSE(plat::peekMessage(msg, false));
    // Taken, the once notice waits again at the next post.
    EXPECT_TRUE(plat::postMessage(plat::WM_APP, 6, 0, Delivery::once));
    EXPECT_TRUE(plat::postMessage(plat::WM_APP, 6, 0, Delivery::once));
    ASSERT_TRUE(plat::peekMessage(msg, true));
    EXPECT_FALSE(plat::peekMessage(msg, true));
    plat::clearMessages();
}

} // namespace
