/*
 * Runs work on threads that sleep until they are notified, in two forms. WorkerPool hands one body
 * to its whole set of threads: start() sets running and raises generation, each worker runs the
 * body and lowers running, and wait() returns at 0. A start() needs its wait() before the next
 * one, since both runs would share job and running. BackgroundJobs instead gives each queued job
 * to one thread and counts unfinished ones in pending.
 */
#include "analysis/WorkerPool.h"

#include <atomic>
#include <utility>

namespace chanfold
{

WorkerPool::WorkerPool (int threadCount)
    : numWorkers (threadCount > 0 ? threadCount : hardwareThreads())
{
    if (numWorkers <= 1)
    {
        numWorkers = 1;
        return;
    }

    for (int w = 0; w < numWorkers; ++w)
        threads.emplace_back ([this, w] { workerLoop (w); });
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        quitting = true;
    }

    wake.notify_all();

    for (auto& t : threads)
        t.join();
}

int WorkerPool::hardwareThreads()
{
    return juce::jmax (1, (int) std::thread::hardware_concurrency());
}

void WorkerPool::workerLoop (int worker)
{
    juce::uint64 seen = 0;
    std::unique_lock<std::mutex> lock (mutex);

    for (;;)
    {
        wake.wait (lock, [&] { return quitting || generation != seen; });

        if (quitting)
            return;

        // Remembering the generation makes this worker run a body once, even if it loops back
        // before the others are done.
        seen = generation;
        auto body = job;
        lock.unlock();
        body (worker);
        lock.lock();

        if (--running == 0)
            done.notify_all();
    }
}

void WorkerPool::start (std::function<void (int worker)> body)
{
    if (numWorkers <= 1)
    {
        job = std::move (body);
        return;
    }

    {
        const std::lock_guard<std::mutex> lock (mutex);
        job = std::move (body);
        running = numWorkers;
        ++generation;
    }

    wake.notify_all();
}

void WorkerPool::wait()
{
    if (numWorkers <= 1)
    {
        // The job is cleared before it runs, so a second wait() without a new start() does
        // nothing.
        if (job != nullptr)
            std::exchange (job, nullptr) (0);
        return;
    }

    std::unique_lock<std::mutex> lock (mutex);
    done.wait (lock, [&] { return running == 0; });
    job = nullptr;
}

void WorkerPool::onEveryWorker (const std::function<void (int worker)>& body)
{
    start (body);
    wait();
}

void WorkerPool::forEach (int count, const std::function<void (int index, int worker)>& task)
{
    if (numWorkers <= 1)
    {
        for (int i = 0; i < count; ++i)
            task (i, 0);
        return;
    }

    // Workers claim indexes from this shared counter, so a slow item holds up one worker only. It
    // can live on the stack because onEveryWorker() returns after the last worker is done.
    std::atomic<int> next { 0 };

    onEveryWorker ([&] (int worker)
    {
        for (int i = next++; i < count; i = next++)
            task (i, worker);
    });
}

//==============================================================================
BackgroundJobs::BackgroundJobs (int threadCount)
{
    for (int t = 0; t < juce::jmax (1, threadCount); ++t)
    {
        threads.emplace_back ([this]
        {
            std::unique_lock<std::mutex> lock (mutex);

            for (;;)
            {
                wake.wait (lock, [this] { return quitting || ! queue.empty(); });

                // An empty queue ends the wait only when quitting, so jobs still queued are run
                // before the thread leaves.
                if (queue.empty())
                    return;

                auto job = std::move (queue.front());
                queue.pop_front();
                lock.unlock();
                job();
                lock.lock();

                if (--pending == 0)
                    idle.notify_all();
            }
        });
    }
}

BackgroundJobs::~BackgroundJobs()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        quitting = true;
    }

    wake.notify_all();

    for (auto& t : threads)
        t.join();
}

std::shared_future<void> BackgroundJobs::submit (std::function<void()> job)
{
    // The task stores an exception the job throws in the future, so the thread goes on and pending
    // is still lowered.
    std::packaged_task<void()> task (std::move (job));
    auto done = task.get_future().share();

    {
        const std::lock_guard<std::mutex> lock (mutex);
        queue.push_back (std::move (task));
        ++pending;
    }

    wake.notify_one();
    return done;
}

bool BackgroundJobs::idleWithin (std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock (mutex);
    return idle.wait_for (lock, wait, [this] { return pending == 0; });
}

} // namespace chanfold
