#pragma once

#include <functional>

// Port: the system-wide Print Screen hot key.
class IHotKey
{
public:
    virtual ~IHotKey() = default;
    // Takes Print Screen (no modifiers) for the whole desktop; every later press calls onPress
    // on the GUI thread. Throws TKaptorError when the key cannot be had (another program
    // holds it).
    virtual void Register(std::function<void()> onPress) = 0;
    // Gives the key back; throws TKaptorError when that fails.
    virtual void Unregister() = 0;
};
