// The game application object: the fields the core reads and writes.
#pragma once
#include <atomic>
#include <cstdint>

constexpr uint32_t kAppMapEditor = 0;
constexpr uint32_t kAppMenus = 1;
constexpr uint32_t kAppGameRunning = 2;

struct GameApp {
    std::atomic<uint32_t> mode{kAppMenus};   // kApp* values
    std::atomic<bool> fullRefresh{false};    // every panel refreshes on the next frame

    void requestRefresh() { fullRefresh = true; }
};

extern GameApp gGameApp;
