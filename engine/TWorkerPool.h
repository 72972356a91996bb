#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept for the life of the process that share out a batch of numbered tasks with the
// thread that hands the batch over. Between batches the workers sleep on a condition variable
// with no timeout, so an idle pool costs no wake-ups.
class TWorkerPool
{
public:
    // The pool of this process, made on first use: one worker fewer than the processors the
    // process may run on, since the calling thread makes up the last. A child made by fork has
    // none of its parent's threads and starts none (threads started after a fork can wait for
    // ever on locks held at the fork): it leaves the parent's pool untouched and has one of
    // its own without workers, whose batches run on the calling thread. Kept to the end of
    // the process, never destroyed.
    static TWorkerPool& Shared();
    // How many processors this process may run on (at least 1).
    static std::size_t Processors();

    // Returns once every worker has started and sleeps: a thread still setting itself up may
    // hold locks of the runtime (a sanitizer's allocator among them) that a fork would leave
    // held for ever in the child.
    explicit TWorkerPool(std::size_t workers);
    // Wakes the workers, lets them end and joins them.
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    std::size_t Workers() const { return FThreads.size(); }

    // Runs task(0) to task(count - 1), each once, on the calling thread and on at most helpers
    // of the workers, and returns when all have ended. The first exception a task throws is
    // thrown here once all have ended (the tasks not yet started then do not start). Batches
    // of several threads run side by side, each worker helping the oldest that has seats left,
    // so none waits for another to end. A batch handed over by a task runs on that task's
    // thread alone.
    void Run(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& task);

private:
    struct TBatch
    {
        const std::function<void(std::size_t)>* Task = nullptr;
        std::size_t Count = 0;
        std::size_t Next = 0;  // the next task to hand out
        std::size_t Seats = 0; // workers that may still join
        std::size_t Busy = 0;  // workers inside the batch
        std::exception_ptr Failure;
    };

    void Work();
    // The oldest batch a worker may join; nullptr when there is none. Called with the lock held.
    TBatch* Open() const;
    // Runs tasks of the batch until none is left; called with lock held, returns with it held.
    void Drain(TBatch& batch, std::unique_lock<std::mutex>& lock);

    std::mutex FMutex;
    std::condition_variable FWake; // a batch has seats, or the pool ends
    std::condition_variable FDone; // a worker has started, or the last one has left a batch
    std::vector<TBatch*> FBatches; // the batches under way, oldest first
    bool FStopping = false;
    std::size_t FStarted = 0; // workers that have entered Work
    std::vector<std::thread> FThreads;
};
