#include "TWorkerPool.h"

#include "TPosixOnly.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <vector>

namespace {

using namespace std::chrono_literals;

// Spins until done() holds or the deadline passes; true when it held.
template <typename TCondition> bool Await(TCondition done, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(WorkerPool, EveryTaskRunsOnceAndTheWorkersShareThem)
{
    TWorkerPool pool(3);
    ASSERT_EQ(pool.Workers(), 3u);
    std::vector<std::atomic<int>> runs(500);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<bool> shared{false};
    pool.Run(runs.size(), 3, [&](std::size_t i) {
        ++runs[i];
        {
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            shared = threads.size() > 1;
        }
        // The first task holds on until another thread has taken one: they run side by side.
        if (i == 0) {
            EXPECT_TRUE(Await([&] { return shared.load(); }));
        }
    });
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], 1) << i;
    EXPECT_GE(threads.size(), 2u);
    EXPECT_LE(threads.size(), 4u);
}

TEST(WorkerPool, NoMoreThreadsThanAskedForRunTasksAtOnce)
{
    TWorkerPool pool(6);
    for (const std::size_t helpers : {0u, 1u, 2u}) {
        std::atomic<int> inside{0};
        std::atomic<int> most{0};
        std::atomic<int> done{0};
        pool.Run(64, helpers, [&](std::size_t) {
            const int now = ++inside;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            const auto until = std::chrono::steady_clock::now() + 200us;
            while (std::chrono::steady_clock::now() < until) {
            }
            --inside;
            ++done;
        });
        EXPECT_EQ(done, 64);
        EXPECT_LE(most, static_cast<int>(helpers) + 1) << helpers << " helpers";
    }
}

TEST(WorkerPool, FirstFailureIsThrownOnceNoTaskRunsAnyMore)
{
    TWorkerPool pool(4);
    for (const std::size_t helpers : {0u, 4u}) {
        std::atomic<int> inside{0};
        std::atomic<int> started{0};
        EXPECT_THROW(pool.Run(200, helpers,
                              [&](std::size_t i) {
                                  ++inside;
                                  ++started;
                                  if (i == 3) {
                                      --inside;
                                      throw std::runtime_error("task 3");
                                  }
                                  std::this_thread::yield();
                                  --inside;
                              }),
                     std::runtime_error);
        EXPECT_EQ(inside, 0) << helpers << " helpers";
        if (helpers == 0) {
            EXPECT_EQ(started, 4) << "tasks after the failing one do not start";
        }
    }
    // The pool goes on working.
    std::atomic<int> runs{0};
    pool.Run(10, 4, [&](std::size_t) { ++runs; });
    EXPECT_EQ(runs, 10);
}

// A second thread's batch does not wait for the first one's to end: it runs beside it, on its
// caller and the workers the first leaves free (a PNG encode must not leave a JPEG save on one
// thread).
TEST(WorkerPool, BatchHandedOverDuringAnotherRunsBesideIt)
{
    TWorkerPool pool(3);
    std::atomic<bool> secondDone{false};
    std::mutex mutex;
    std::set<std::thread::id> secondThreads;
    std::atomic<bool> shared{false};
    std::atomic<int> secondRuns{0};
    std::thread second;
    pool.Run(2, 1, [&](std::size_t i) {
        if (i != 0)
            return;
        second = std::thread([&] {
            pool.Run(50, 3, [&](std::size_t j) {
                ++secondRuns;
                {
                    const std::lock_guard lock(mutex);
                    secondThreads.insert(std::this_thread::get_id());
                    shared = secondThreads.size() > 1;
                }
                if (j == 0) {
                    EXPECT_TRUE(Await([&] { return shared.load(); }));
                }
            });
            secondDone = true;
        });
        EXPECT_TRUE(Await([&] { return secondDone.load(); }));
    });
    second.join();
    EXPECT_EQ(secondRuns, 50);
    EXPECT_GE(secondThreads.size(), 2u);
}

// A task that hands over a batch of its own runs that batch itself.
TEST(WorkerPool, BatchHandedOverByATaskIsRunByThatTask)
{
    TWorkerPool pool(3);
    std::atomic<int> inner{0};
    std::atomic<int> foreign{0};
    pool.Run(4, 3, [&](std::size_t) {
        const std::thread::id self = std::this_thread::get_id();
        pool.Run(3, 3, [&](std::size_t) {
            ++inner;
            if (std::this_thread::get_id() != self)
                ++foreign;
        });
    });
    EXPECT_EQ(inner, 12);
    EXPECT_EQ(foreign, 0);
}

#ifndef _WIN32
// A child made by fork has none of the parent's workers and starts none: the shared pool there
// is its own, and runs every task on the calling thread.
TEST(WorkerPool, SharedPoolOfAChildMadeByForkRunsOnTheCallingThread)
{
    if (TWorkerPool::Processors() < 2)
        GTEST_SKIP() << "one processor: the shared pool has no workers";
    TWorkerPool& parent = TWorkerPool::Shared();
    std::atomic<int> runs{0};
    parent.Run(8, 2, [&](std::size_t) { ++runs; });
    ASSERT_EQ(runs, 8);

    const pid_t child = fork();
    if (child == 0) {
        alarm(20); // the child ends even if its batch never does
        std::set<std::thread::id> threads;
        int childRuns = 0;
        TWorkerPool& own = TWorkerPool::Shared();
        own.Run(100, 4, [&](std::size_t) {
            ++childRuns;
            threads.insert(std::this_thread::get_id());
        });
        const bool alone = threads == std::set<std::thread::id>{std::this_thread::get_id()};
        _exit(childRuns == 100 && alone && &own != &parent && own.Workers() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#else
KAPTOR_POSIX_ONLY(WorkerPool, SharedPoolOfAChildMadeByForkRunsOnTheCallingThread,
                  "Windows makes no copies of a running process")
#endif

} // namespace
