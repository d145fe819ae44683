#pragma once

#include "model/StopCheck.h"

#include <atomic>
#include <mutex>

namespace chanfold
{

// One stop check shared by every thread of a run. The caller's check is asked under
// a lock, and so are the run's callbacks when they go through call(): a check that
// reads what the callbacks record never runs at the same time as them. Its first
// "stop" is latched, so every thread sees the same answer from then on without
// asking again.
class StopGate
{
public:
    explicit StopGate (StopCheck check) : shouldStop (std::move (check)) {}

    bool operator()()
    {
        if (latched.load (std::memory_order_acquire))
            return true;

        if (shouldStop == nullptr)
            return false;

        const std::lock_guard<std::recursive_mutex> lock (mutex);

        if (! latched.load (std::memory_order_relaxed) && shouldStop())
            latched.store (true, std::memory_order_release);

        return latched.load (std::memory_order_relaxed);
    }

    // A check that asks this gate; valid while the gate lives.
    StopCheck asCheck() { return [this] { return (*this)(); }; }

    // Runs f under the gate's lock.
    template <typename Function>
    void call (Function&& f)
    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        f();
    }

private:
    StopCheck shouldStop;
    std::recursive_mutex mutex;
    std::atomic<bool> latched { false };
};

} // namespace chanfold
