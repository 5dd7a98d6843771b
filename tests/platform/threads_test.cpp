// Manual- and auto-reset events, waits on several events with a time-out, thread exit codes.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"

namespace {

// The first argument of an Event chooses manual reset and the second its initial state. A
// successful wait uses up an auto-reset event, while a manual one stays set until reset. Waits of
// zero milliseconds probe that state without blocking, and real threads show who is released and
// when.
TEST(Event, ManualStaysSetAutoReleasesOneWaitThenClears) {
    plat::Event manual(true), autoReset(false, true);
    manual.set();
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(0));
    manual.reset();
    EXPECT_FALSE(manual.wait(0));

    EXPECT_TRUE(autoReset.wait(0));
    EXPECT_FALSE(autoReset.wait(0));
    EXPECT_FALSE(autoReset.isSet());
}

TEST(Event, AutoResetReleasesExactlyOneOfSeveralWaiters) {
    plat::Event gate(false);
    std::atomic<int> released{0};
    plat::Thread a, b;
    auto waiter = [&]() -> uint32_t {
        gate.wait();
        ++released;
        return 0;
    };
    ASSERT_TRUE(a.start(waiter));
    ASSERT_TRUE(b.start(waiter));
    plat::sleepMs(20);   // let both block
    gate.set();
    while (released.load() == 0) plat::sleepMs(1);
    // Gives a second waiter, if wrongly released, time to be counted.
    plat::sleepMs(30);
    EXPECT_EQ(released.load(), 1);
    EXPECT_FALSE(gate.isSet());
    // The remaining waiter needs its own set; without it one of the joins would never return.
    gate.set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(Event, WaitAnyPicksLowestSetTimesOutAndWakesOnLateSet) {
    plat::Event quit(true), run(false), other(true);

    const uint32_t before = plat::tickCount();
    EXPECT_EQ(plat::waitAny({&quit, &run}, 30), plat::kWaitTimeout);
    EXPECT_GE(plat::tickCount() - before, 30u);

    run.set();
    other.set();
    // quit is unset, so run at index 1 wins over other at index 2. Taking run clears it, and the
    // same call then gives 2.
    EXPECT_EQ(plat::waitAny({&quit, &run, &other}, 0), 1u);   // the auto-reset one is taken
    EXPECT_FALSE(run.isSet());
    EXPECT_EQ(plat::waitAny({&quit, &run, &other}, 0), 2u);
    EXPECT_TRUE(other.isSet());

    std::thread setter([&] {
        plat::sleepMs(20);
        quit.set();
    });
    // run was used up above, so only the late set of quit, now at index 1, can end this wait.
    EXPECT_EQ(plat::waitAny({&run, &quit}), 1u);
    setter.join();
}

TEST(Thread, ReportsStillActiveThenItsExitCode) {
    plat::Thread thread;
    EXPECT_FALSE(thread.started());
    plat::Event go(true);
    ASSERT_TRUE(thread.start([&]() -> uint32_t {
        // Holds the thread until go is set, so the checks for a running thread don't depend on
        // timing.
        go.wait();
        return 13;
    }));
    EXPECT_TRUE(thread.running());
    EXPECT_EQ(thread.exitCode(), plat::kStillActive);
    EXPECT_FALSE(thread.waitFor(10));
    go.set();
    EXPECT_TRUE(thread.waitFor(plat::kInfinite));
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(thread.exitCode(), 13u);
    thread.join();
    EXPECT_NE(thread.id(), 0u);
}

} // namespace
