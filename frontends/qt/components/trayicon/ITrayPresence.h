#pragma once

#include <functional>

// Port: whether the desktop has a tray that shows icons, which may come and go at any time.
class ITrayPresence
{
public:
    // What is known of the tray: not yet asked, or its answer.
    enum class TState
    {
        Unknown,
        Absent,
        Present
    };

    virtual ~ITrayPresence() = default;
    // The state as last learnt; never blocks.
    virtual TState State() const = 0;
    // Calls onChange on the GUI thread with every new state learnt from now on.
    virtual void Watch(std::function<void(TState)> onChange) = 0;
};
