// Threads with exit codes and manual- and auto-reset events with waits on several at once.
#include "platform/threads.h"

#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <vector>

namespace plat {

namespace {

// One lock guards every event, so that a wait on several events sees them all at one
// moment and an auto-reset event is taken by exactly one waiter.
std::mutex gEventLock;

using Clock = std::chrono::steady_clock;

} // namespace

struct Event::State {
    // A thread waiting on the event (and maybe others), woken when one is set.
    struct Waiter {
        // One per waitAny call and not one per event, so that a single sleep can be ended by
        // whichever of its events is set.
        std::condition_variable wake;
    };

    bool signaled = false;
    bool manual = false;
    std::vector<Waiter*> waiters;   // guarded by gEventLock

    // Call with gEventLock held. It takes out one entry only; an event listed twice in a wait was
    // entered twice, and waitAny calls this once for each.
    void removeWaiter(Waiter* w) {
        for (size_t i = 0; i < waiters.size(); ++i) {
            if (waiters[i] == w) {
                waiters.erase(waiters.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
};

Event::Event(bool manualReset, bool initiallySet) : state_(std::make_shared<State>()), manual_(manualReset) {
    state_->manual = manualReset;
    state_->signaled = initiallySet;
}

Event::~Event() = default;

void Event::set() {
    // The lock is kept while notifying because the waiters live on the stacks of the waiting
    // threads: none can leave waitAny and destroy its condition variable before the loop is done.
    std::lock_guard<std::mutex> hold(gEventLock);
    state_->signaled = true;
    // Every waiter looks; for an auto-reset event the first to run takes the signal.
    for (State::Waiter* w : state_->waiters) w->wake.notify_one();
}

void Event::reset() {
    // A waiter that set() has woken still needs this lock. If reset() gets it first, that waiter
    // finds nothing signaled and waits on.
    std::lock_guard<std::mutex> hold(gEventLock);
    state_->signaled = false;
}

bool Event::isSet() const {
    std::lock_guard<std::mutex> hold(gEventLock);
    return state_->signaled;
}

// The wait takes the signal of an auto-reset event, unlike isSet(), which only looks.
bool Event::wait(uint32_t ms) { return waitAny({this}, ms) == 0; }

uint32_t waitAny(std::initializer_list<Event*> events, uint32_t ms) {
    // Sharing the states keeps them alive through the wait even if an Event is destroyed
    // meanwhile. For {nullptr, &b}, states holds only b and indexOf holds 1, so b is reported as
    // 1. With no events at all only the time-out ends the wait, so ms must then be finite.
    std::vector<std::shared_ptr<Event::State>> states;
    states.reserve(events.size());
    for (Event* e : events)
        if (e != nullptr) states.push_back(e->state_);
    // A null entry keeps its index but can never be chosen.
    std::vector<size_t> indexOf;
    {
        size_t i = 0;
        for (Event* e : events) {
            if (e != nullptr) indexOf.push_back(i);
            ++i;
        }
    }

    std::unique_lock<std::mutex> hold(gEventLock);
    // Runs under gEventLock, so testing and clearing are one step. Only the chosen event is
    // cleared; others that are set stay so for a later wait.
    auto takeSignaled = [&]() -> int64_t {
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i]->signaled) {
                if (!states[i]->manual) states[i]->signaled = false;
                return static_cast<int64_t>(indexOf[i]);
            }
        }
        return -1;
    };

    int64_t chosen = takeSignaled();
    if (chosen >= 0 || ms == 0) return chosen >= 0 ? static_cast<uint32_t>(chosen) : kWaitTimeout;

    Event::State::Waiter self;
    // The lock has been held since the check above, so no set() can slip in between finding
    // nothing and being on the lists.
    for (auto& s : states) s->waiters.push_back(&self);
    // Fixed once, so wake-ups that bring no signal do not lengthen the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (ms == kInfinite) {
            self.wake.wait(hold);
        } else if (self.wake.wait_until(hold, deadline) == std::cv_status::timeout) {
            // An event may have been set after the time ran out but before the lock was regained,
            // so look once more.
            chosen = takeSignaled();
            break;
        }
        // Nothing may be found here: the wake-up can be spurious, or another waiter has already
        // taken an auto-reset signal.
        chosen = takeSignaled();
        if (chosen >= 0) break;
    }
    // self is about to go out of scope, and set() would follow a dangling pointer if it stayed on
    // a list.
    for (auto& s : states) s->removeWaiter(&self);
    return chosen >= 0 ? static_cast<uint32_t>(chosen) : kWaitTimeout;
}

// Owned jointly by the Thread and the running procedure's lambda. The lock guards done and
// exitCode.
struct Thread::State {
    std::thread thread;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    uint32_t exitCode = kStillActive;
    uint64_t id = 0;
};

Thread::~Thread() { join(); }

bool Thread::start(std::function<uint32_t()> procedure) {
    if (running() || !procedure) return false;
    // The earlier procedure has returned, but its std::thread may still be joinable, and
    // destroying it in that state would terminate the program.
    join();
    static std::atomic<uint64_t> nextId{1};
    auto state = std::make_shared<State>();
    state->id = nextId.fetch_add(1);
    try {
        state->thread = std::thread([state, procedure = std::move(procedure)]() {
            const uint32_t code = procedure();
            // The procedure itself runs without the lock, so running() and waitFor() stay usable
            // meanwhile. The code and done change together: whoever sees done also sees the final
            // code.
            std::lock_guard<std::mutex> hold(state->lock);
            state->exitCode = code;
            state->done = true;
            state->ended.notify_all();
        });
    } catch (const std::system_error&) {
        // state_ is untouched, so exitCode() and id() still answer for the previous thread, if
        // there was one.
        return false;
    }
    state_ = std::move(state);
    return true;
}

bool Thread::started() const { return state_ != nullptr; }

bool Thread::running() const {
    if (!state_) return false;
    std::lock_guard<std::mutex> hold(state_->lock);
    return !state_->done;
}

// True also when nothing was ever started. It does not join; ms of 0 just asks.
bool Thread::waitFor(uint32_t ms) {
    if (!state_) return true;
    std::unique_lock<std::mutex> hold(state_->lock);
    if (ms == kInfinite) {
        state_->ended.wait(hold, [&] { return state_->done; });
        return true;
    }
    return state_->ended.wait_for(hold, std::chrono::milliseconds(ms), [&] { return state_->done; });
}

// Repeated calls do nothing, as a joined thread is no longer joinable. The procedure must not call
// this on its own Thread: a thread cannot join itself.
void Thread::join() {
    if (state_ && state_->thread.joinable()) state_->thread.join();
}

uint32_t Thread::exitCode() const {
    // A procedure may return 0 as well; started() tells the two apart.
    if (!state_) return 0;
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->exitCode;
}

uint64_t Thread::id() const { return state_ ? state_->id : 0; }

} // namespace plat
