// The window-message queue shared by every thread, drained on the user-interface thread.
#include "platform/messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace plat {

namespace {

// Keeps one queue of messages in posting order, filled by postMessage from any thread and emptied
// by peekMessage, getMessage and clearMessages. gQueueLock guards the queue, the ordinary count
// and the list of waiting once notices, which must change together. The readers run the pump
// before they take that lock: the pump posts messages itself, and postMessage locks the same
// non-recursive mutex.
struct Queued {
    Message msg;
    Delivery how;
};

std::mutex gQueueLock;
std::condition_variable gArrived;
std::deque<Queued> gQueue;   // every message in posting order, whatever its room
size_t gOrdinary = 0;        // how many of them are ordinary
std::vector<Message> gWaitingOnce;   // the notices posted once that wait (a few kinds)
std::atomic<WindowProc> gProc{nullptr};
std::atomic<EventPump> gPump{nullptr};

// While a pump is set, waits are cut into slices so that window-system events are seen.
constexpr auto kPumpSlice = std::chrono::milliseconds(5);

void runPump() {
    if (const EventPump pump = gPump.load()) pump();
}

bool carriesState(uint32_t message) {
    switch (message) {
    case WM_QUIT:
    case WM_CLOSE:
    case WM_DESTROY:
    case WM_ACTIVATE:
    case WM_KEYUP:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
        return true;
    default:
        return false;
    }
}

bool sameMessage(const Message& a, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return a.message == message && a.wParam == wParam && a.lParam == lParam;
}

// The front message leaves the queue (the caller holds the lock).
Message takeFront() {
    // Needs a queue that is not empty. The copy outlives pop_front, which destroys the element.
    const Queued front = gQueue.front();
    gQueue.pop_front();
    if (front.how == Delivery::ordinary) {
        --gOrdinary;
    } else if (front.how == Delivery::once) {
        const Message& m = front.msg;
        // From here on an equal notice can be queued again, even while this one is still being
        // handled. At most one entry matches, since postMessage adds no equal second.
        std::erase_if(gWaitingOnce, [&m](const Message& w) { return sameMessage(w, m.message, m.wParam, m.lParam); });
    }
    return front.msg;
}

} // namespace

void setWindowProc(WindowProc proc) { gProc.store(proc); }

void setEventPump(EventPump pump) { gPump.store(pump); }

bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, Delivery how) {
    // Only ordinary is raised to kept; a state message posted as once stays once.
    if (how == Delivery::ordinary && carriesState(message)) how = Delivery::kept;
    {
        std::lock_guard<std::mutex> hold(gQueueLock);
        if (how == Delivery::ordinary) {
            // Only ordinary messages count here: with 8192 of them waiting the next is refused,
            // while kept and once notices still go in.
            if (gOrdinary >= kMaxQueuedMessages) return false;
            ++gOrdinary;
        } else if (how == Delivery::once) {
            for (const Message& waiting : gWaitingOnce)
                if (sameMessage(waiting, message, wParam, lParam)) return true;
            gWaitingOnce.push_back(Message{message, wParam, lParam});
        }
        gQueue.push_back(Queued{Message{message, wParam, lParam}, how});
    }
    gArrived.notify_all();
    return true;
}

void postQuitMessage(int exitCode) {
    // Going through uint32_t stops sign extension: -1 arrives in wParam as 0xFFFFFFFF.
    postMessage(WM_QUIT, static_cast<uintptr_t>(static_cast<uint32_t>(exitCode)), 0);
}

bool peekMessage(Message& msg, bool remove) {
    runPump();
    std::lock_guard<std::mutex> hold(gQueueLock);
    if (gQueue.empty()) return false;
    if (remove)
        msg = takeFront();
    else
        msg = gQueue.front().msg;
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
        // With a pump and 12 ms asked, the waits are about 5, 5 and 2 ms, and the pump runs before
        // each.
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
        // A slice can end with nothing queued; going round releases the lock and runs the pump
        // again.
        if (gQueue.empty()) continue;
        msg = takeFront();
        // WM_QUIT is taken off the queue too, and msg holds its exit code in wParam.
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
    // A stale count would shrink the ordinary room, and a stale once entry would suppress later
    // equal notices.
    gOrdinary = 0;
    gWaitingOnce.clear();
}

} // namespace plat
