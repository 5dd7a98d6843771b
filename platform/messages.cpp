// The window-message queue shared by every thread, drained on the user-interface thread.
#include "platform/messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace plat {

namespace {

std::mutex gQueueLock;
std::condition_variable gArrived;
std::deque<Message> gQueue;
std::atomic<WindowProc> gProc{nullptr};
std::atomic<EventPump> gPump{nullptr};

// While a pump is set, waits are cut into slices so that window-system events are seen.
constexpr auto kPumpSlice = std::chrono::milliseconds(5);

void runPump() {
    if (const EventPump pump = gPump.load()) pump();
}

} // namespace

void setWindowProc(WindowProc proc) { gProc.store(proc); }

void setEventPump(EventPump pump) { gPump.store(pump); }

bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard<std::mutex> hold(gQueueLock);
        if (gQueue.size() >= kMaxQueuedMessages && message != WM_QUIT) return false;
        gQueue.push_back(Message{message, wParam, lParam});
    }
    gArrived.notify_all();
    return true;
}

void postQuitMessage(int exitCode) {
    postMessage(WM_QUIT, static_cast<uintptr_t>(static_cast<uint32_t>(exitCode)), 0);
}

bool peekMessage(Message& msg, bool remove) {
    runPump();
    std::lock_guard<std::mutex> hold(gQueueLock);
    if (gQueue.empty()) return false;
    msg = gQueue.front();
    if (remove) gQueue.pop_front();
    return true;
}

bool waitMessage(uint32_t ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        runPump();
        std::unique_lock<std::mutex> hold(gQueueLock);
        if (!gQueue.empty()) return true;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        Clock::time_point until = deadline;
        if (gPump.load() != nullptr && now + kPumpSlice < until) until = now + kPumpSlice;
        gArrived.wait_until(hold, until);
    }
}

bool getMessage(Message& msg) {
    for (;;) {
        runPump();
        std::unique_lock<std::mutex> hold(gQueueLock);
        if (gQueue.empty()) {
            if (gPump.load() != nullptr)
                gArrived.wait_for(hold, kPumpSlice);
            else
                gArrived.wait(hold, [] { return !gQueue.empty(); });
        }
        if (gQueue.empty()) continue;
        msg = gQueue.front();
        gQueue.pop_front();
        return msg.message != WM_QUIT;
    }
}

intptr_t dispatchMessage(const Message& msg) {
    const WindowProc proc = gProc.load();
    return proc ? proc(msg.message, msg.wParam, msg.lParam) : 0;
}

void clearMessages() {
    std::lock_guard<std::mutex> hold(gQueueLock);
    gQueue.clear();
}

} // namespace plat
