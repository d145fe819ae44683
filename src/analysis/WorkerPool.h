#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace chanfold
{

// A run's worker threads. A pool of one has no thread at all: its work runs on the
// calling thread, in order, exactly as a loop would run it.
class WorkerPool
{
public:
    // threads 0 or less: one per core.
    explicit WorkerPool (int threads);
    ~WorkerPool();

    WorkerPool (const WorkerPool&) = delete;
    WorkerPool& operator= (const WorkerPool&) = delete;

    // The number of workers; work items are told which one (0 ... size() - 1) runs them.
    int size() const noexcept { return numWorkers; }

    // Runs task (index, worker) for every index below count and returns when all ran.
    void forEach (int count, const std::function<void (int index, int worker)>& task);

    // Runs body (worker) once on every worker and returns when all returned.
    void onEveryWorker (const std::function<void (int worker)>& body);

    // Starts body (worker) once on every worker and returns at once; wait() waits for
    // them. A pool of one runs nothing until wait().
    void start (std::function<void (int worker)> body);
    void wait();

    // The number of cores the machine reports.
    static int hardwareThreads();

private:
    void workerLoop (int worker);

    int numWorkers = 1;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake, done;
    std::function<void (int)> job;
    juce::uint64 generation = 0;
    int running = 0;
    bool quitting = false;
};

// A few threads that run jobs in the order they were handed in, for work that mostly
// waits (a flush to disk): the threads that hand them in go on meanwhile. Every job
// handed in runs, also when the queue is destroyed before it got to it.
class BackgroundJobs
{
public:
    explicit BackgroundJobs (int threadCount);
    ~BackgroundJobs();

    BackgroundJobs (const BackgroundJobs&) = delete;
    BackgroundJobs& operator= (const BackgroundJobs&) = delete;

    // Ready once the job has run.
    std::shared_future<void> submit (std::function<void()> job);

    // Waits up to `wait` for every job handed in to have run; true when they have.
    bool idleWithin (std::chrono::milliseconds wait);

private:
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<std::packaged_task<void()>> queue;
    int pending = 0;       // handed in and not yet run to the end
    bool quitting = false;
};

// Results of count work items made on a pool's workers and taken one by one in
// index order. Workers run at most `window` items ahead of the last item taken, so
// memory and the work thrown away by a stop stay bounded. On a pool of one, each
// item is made when it is taken.
template <typename Result>
class OrderedResults
{
public:
    using Produce = std::function<Result (int index, int worker)>;

    OrderedResults (WorkerPool& workers, int itemCount, int windowSize, Produce producer)
        : pool (workers), count (itemCount), produce (std::move (producer)),
          slots ((size_t) juce::jlimit (1, juce::jmax (1, itemCount), windowSize))
    {
        if (pool.size() > 1)
            pool.start ([this] (int worker) { workerLoop (worker); });
    }

    // Waits for the workers to finish the items they are making; items not yet
    // started are not made.
    ~OrderedResults()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            abandoned = true;
        }

        changed.notify_all();

        if (pool.size() > 1)
            pool.wait();
    }

    // The result of item `index`, which must be the item after the last one taken.
    Result take (int index)
    {
        auto result = takeWithin (index, std::chrono::milliseconds::max());
        return std::move (*result);
    }

    // The same, or nothing when the item is not made within the time given (a
    // caller that must not wait for ever asks again). On a pool of one the item is
    // made on the calling thread, whatever the time.
    std::optional<Result> takeWithin (int index, std::chrono::milliseconds wait)
    {
        if (pool.size() <= 1)
            return produce (index, 0);

        std::unique_lock<std::mutex> lock (mutex);
        auto& slot = slots[(size_t) index % slots.size()];
        const auto ready = [&] { return slot.has_value(); };

        if (wait == std::chrono::milliseconds::max())
            changed.wait (lock, ready);
        else if (! changed.wait_for (lock, wait, ready))
            return std::nullopt;

        std::optional<Result> result (std::move (*slot));
        slot.reset();
        taken = index + 1;
        lock.unlock();
        changed.notify_all();
        return result;
    }

    // Starts no further item and waits up to `wait` for the workers to finish the
    // items they are making; true when none is being made any more.
    bool settleWithin (std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock (mutex);
        abandoned = true;
        changed.notify_all();
        return changed.wait_for (lock, wait, [&] { return making == 0; });
    }

private:
    void workerLoop (int worker)
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            changed.wait (lock, [&] { return abandoned || next >= count || next < taken + (int) slots.size(); });

            if (abandoned || next >= count)
                return;

            const auto index = next++;
            ++making;
            lock.unlock();
            auto result = produce (index, worker);
            lock.lock();
            --making;
            slots[(size_t) index % slots.size()] = std::move (result);
            changed.notify_all();
        }
    }

    WorkerPool& pool;
    const int count;
    Produce produce;
    std::vector<std::optional<Result>> slots;
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;
    int taken = 0;
    int making = 0;     // items the workers are making now
    bool abandoned = false;
};

} // namespace chanfold
