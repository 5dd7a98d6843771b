// Threads with exit codes, manual- and auto-reset events, re-entrant locks (shared counters are
// std::atomic values).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>

namespace plat {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;   // wait without a time-out
constexpr uint32_t kWaitTimeout = 258;         // waitAny's answer when the time ran out

// Re-entrant critical section (the command-queue lock is taken again by the same thread).
using CriticalSection = std::recursive_mutex;
using Lock = std::lock_guard<std::recursive_mutex>;

// An event that threads wait on. A manual-reset event stays set until reset; an
// auto-reset event releases exactly one waiter and clears itself.
class Event {
public:
    explicit Event(bool manualReset, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    bool isSet() const;
    // True when the event was (or became) set within ms milliseconds.
    bool wait(uint32_t ms = kInfinite);

private:
    friend uint32_t waitAny(std::initializer_list<Event*>, uint32_t);
    struct State;
    std::shared_ptr<State> state_;
    bool manual_;
};

// Waits until one of the events is set; returns its index (the lowest set one), or
// kWaitTimeout when ms passed first. An auto-reset event that is chosen is cleared.
uint32_t waitAny(std::initializer_list<Event*> events, uint32_t ms = kInfinite);

// A thread whose procedure returns an exit code.
class Thread {
public:
    Thread() = default;
    ~Thread();   // joins a thread that is still running
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool start(std::function<uint32_t()> procedure);
    bool started() const;
    bool running() const;
    // Waits up to ms for the procedure to return; true once it has ended.
    bool waitFor(uint32_t ms);
    void join();
    uint32_t exitCode() const;   // 259 while still running, as the game expects
    uint64_t id() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

constexpr uint32_t kStillActive = 259;

} // namespace plat
