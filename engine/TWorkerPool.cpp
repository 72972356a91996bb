#include "TWorkerPool.h"

#include "TProcess.h"

#include <algorithm>

namespace {

// Set in a child made by fork. Threads started there are not safe: the child is a copy of one
// thread of a process whose other threads may have held locks (the allocator's among them,
// for some allocators) at the fork; a thread of the child can wait on them for ever.
std::atomic<bool> GForkedChild{false};
const bool GForkWatched = TProcess::WatchFork(nullptr, nullptr, [] { GForkedChild = true; });

// Set while this thread runs a task of a batch (of any pool).
thread_local bool GInTask = false;

} // namespace

TWorkerPool& TWorkerPool::Shared()
{
    static std::mutex guard;
    // Never destroyed. A child made by fork inherits its parent's pools but not their workers,
    // whose wake-up and join would wait there for ever, so no exit handler may destroy them;
    // the end of the process takes the workers with it. The child's own pool joins the list.
    static auto* const pools = new std::vector<std::unique_ptr<TWorkerPool>>;
    static int owner = 0;

    const std::lock_guard lock(guard);
    if (pools->empty() || owner != TProcess::Id()) {
        // A child made by fork runs its batches on the calling thread alone.
        const bool child = GForkedChild || !GForkWatched;
        pools->push_back(std::make_unique<TWorkerPool>(child ? 0 : Processors() - 1));
        owner = TProcess::Id();
    }
    return *pools->back();
}

std::size_t TWorkerPool::Processors()
{
    return TProcess::Processors();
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

TWorkerPool::TBatch* TWorkerPool::Open() const
{
    for (TBatch* batch : FBatches) {
        if (batch->Seats > 0 && batch->Next < batch->Count && !batch->Failure)
            return batch;
    }
    return nullptr;
}

void TWorkerPool::Drain(TBatch& batch, std::unique_lock<std::mutex>& lock)
{
    while (batch.Next < batch.Count && !batch.Failure) {
        const std::size_t index = batch.Next++;
        const auto& task = *batch.Task;
        lock.unlock();
        std::exception_ptr failure;
        const bool outer = GInTask;
        GInTask = true;
        try {
            task(index);
        } catch (...) {
            failure = std::current_exception();
        }
        GInTask = outer;
        lock.lock();
        if (failure && !batch.Failure)
            batch.Failure = failure;
    }
}

void TWorkerPool::Work()
{
    std::unique_lock lock(FMutex);
    ++FStarted;
    FDone.notify_all();
    for (;;) {
        TBatch* batch = nullptr;
        FWake.wait(lock, [&] { return FStopping || (batch = Open()) != nullptr; });
        if (FStopping)
            return;
        --batch->Seats;
        ++batch->Busy;
        Drain(*batch, lock);
        // Its caller may end the batch as soon as it hears this: it is not touched again.
        if (--batch->Busy == 0)
            FDone.notify_all();
    }
}

void TWorkerPool::Run(std::size_t count, std::size_t helpers,
                      const std::function<void(std::size_t)>& task)
{
    if (count == 0)
        return;
    helpers = std::min({helpers, FThreads.size(), count - 1});
    // Inside a task, waiting for workers that may all be inside the same batch could never
    // end: the task's thread runs the batch itself.
    if (helpers == 0 || GInTask) {
        for (std::size_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    TBatch batch{
        .Task = &task, .Count = count, .Next = 0, .Seats = helpers, .Busy = 0, .Failure = {}};
    std::unique_lock lock(FMutex);
    FBatches.push_back(&batch);
    lock.unlock();
    for (std::size_t i = 0; i < helpers; ++i)
        FWake.notify_one();
    lock.lock();
    Drain(batch, lock);
    // No worker joins from now on; those inside finish the tasks they hold.
    batch.Seats = 0;
    FDone.wait(lock, [&] { return batch.Busy == 0; });
    FBatches.erase(std::find(FBatches.begin(), FBatches.end(), &batch));
    const std::exception_ptr failure = batch.Failure;
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}
