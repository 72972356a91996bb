#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

class QObject;

// A worker that holds a single click back: it sleeps for the given delay on a thread of its
// own and then runs the completion on the thread of the context object (the GUI thread). It
// touches nothing but its own members and the posting of that one call. Destroying the worker
// cuts the sleep short, fires nothing and waits until the thread has ended.
class TSingleClick
{
public:
    // Starts at once. The context must outlive this worker; the completion runs at most once,
    // with this worker's address as its argument.
    TSingleClick(std::chrono::milliseconds delay, QObject* context,
                 std::function<void(TSingleClick* sender)> completion);
    ~TSingleClick();
    TSingleClick(const TSingleClick&) = delete;
    TSingleClick& operator=(const TSingleClick&) = delete;

private:
    void Execute(std::stop_token stop);

    const std::chrono::milliseconds FDelay;
    QObject* const FContext;
    const std::function<void(TSingleClick* sender)> FCompletion;
    std::mutex FMutex;
    std::condition_variable_any FWake;
    // Last, so that the thread starts after the members it reads exist and ends before they go.
    std::jthread FThread;
};
