#pragma once

#include <functional>
#include <string>

// Port: the system-wide Print Screen hot key.
class IHotKey
{
public:
    virtual ~IHotKey() = default;
    // Takes Print Screen (no modifiers) for the whole desktop; every later press calls onPress
    // on the GUI thread. Throws TKaptorError when the key cannot be had (another program
    // holds it).
    virtual void Register(std::function<void()> onPress) = 0;
    // What the user can do after Register has thrown, for stderr (empty: the error says it).
    virtual std::string Advice() const = 0;
    // Gives the key back; throws TKaptorError when that fails.
    virtual void Unregister() = 0;
};
