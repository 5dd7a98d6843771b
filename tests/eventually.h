// Waiting in a test for something another thread or process does: up to two seconds.
#pragma once
#include <chrono>
#include <thread>

template <class F>
bool eventually(F f)
{
    for (int i = 0; i < 400; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return f();
}
