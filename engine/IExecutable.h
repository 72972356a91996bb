#pragma once

#include <string>

// Port: where the running program lives.
class IExecutable
{
public:
    virtual ~IExecutable() = default;
    // Full path of the running executable (Linux: /proc/self/exe resolved).
    virtual std::string ExecutablePath() = 0;
};
