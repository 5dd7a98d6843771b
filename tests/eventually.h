// Waiting in a test for something another thread or process does: up to ten seconds, so that
// a busy machine (the sanitizers' builds on two cores) gives the other side time to run. No test
// waits on it for something that must not happen.
#pragma once
#include <chrono>
#include <thread>

template <class F>
bool eventually(F f)
{
    for (int i = 0; i < 2000; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return f();
}
