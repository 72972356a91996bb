#include "TWorkerPool.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace {

// Set in a child made by fork. Threads started there are not safe: the child is a copy of one
// thread of a process whose other threads may have held locks (the allocator's among them,
// for some allocators) at the fork; a thread of the child can wait on them for ever.
std::atomic<bool> GForkedChild{false};
const bool GForkWatched = pthread_atfork(nullptr, nullptr, [] { GForkedChild = true; }) == 0;

} // namespace

TWorkerPool& TWorkerPool::Shared()
{
    static std::mutex guard;
    // Never destroyed. A child made by fork inherits its parent's pools but not their workers,
    // whose wake-up and join would wait there for ever, so no exit handler may destroy them;
    // the end of the process takes the workers with it. The child's own pool joins the list.
    static auto* const pools = new std::vector<std::unique_ptr<TWorkerPool>>;
    static pid_t owner = 0;

    const std::lock_guard lock(guard);
    if (pools->empty() || owner != getpid()) {
        // A child made by fork runs its batches on the calling thread alone.
        const bool child = GForkedChild || !GForkWatched;
        pools->push_back(std::make_unique<TWorkerPool>(child ? 0 : Processors() - 1));
        owner = getpid();
    }
    return *pools->back();
}

std::size_t TWorkerPool::Processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

TWorkerPool::TWorkerPool(std::size_t workers)
{
    FThreads.reserve(workers);
    try {
        for (std::size_t i = 0; i < workers; ++i)
            FThreads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // The system has no more threads to give: the pool works with those it got.
    }
    std::unique_lock lock(FMutex);
    FDone.wait(lock, [this] { return FStarted == FThreads.size(); });
}

TWorkerPool::~TWorkerPool()
{
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
}

void TWorkerPool::Drain(std::unique_lock<std::mutex>& lock)
{
    while (FBatch.Next < FBatch.Count && !FBatch.Failure) {
        const std::size_t index = FBatch.Next++;
        const auto& task = *FBatch.Task;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task(index);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !FBatch.Failure)
            FBatch.Failure = failure;
    }
}

void TWorkerPool::Work()
{
    std::unique_lock lock(FMutex);
    ++FStarted;
    FDone.notify_one();
    for (;;) {
        FWake.wait(lock, [this] { return FStopping || FBatch.Seats > 0; });
        if (FStopping)
            return;
        --FBatch.Seats;
        ++FBatch.Busy;
        Drain(lock);
        if (--FBatch.Busy == 0)
            FDone.notify_one();
    }
}

void TWorkerPool::Run(std::size_t count, std::size_t helpers,
                      const std::function<void(std::size_t)>& task)
{
    if (count == 0)
        return;
    helpers = std::min({helpers, FThreads.size(), count - 1});
    if (helpers == 0 || FRunning.exchange(true)) {
        for (std::size_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    struct TRunning
    {
        std::atomic<bool>& Flag;
        ~TRunning() { Flag = false; }
    } running{FRunning};

    std::unique_lock lock(FMutex);
    FBatch = TBatch{
        .Task = &task, .Count = count, .Next = 0, .Seats = helpers, .Busy = 0, .Failure = {}};
    lock.unlock();
    for (std::size_t i = 0; i < helpers; ++i)
        FWake.notify_one();
    lock.lock();
    Drain(lock);
    // No worker joins from now on; those inside finish the tasks they hold.
    FBatch.Seats = 0;
    FDone.wait(lock, [this] { return FBatch.Busy == 0; });
    const std::exception_ptr failure = FBatch.Failure;
    FBatch = TBatch{};
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}
