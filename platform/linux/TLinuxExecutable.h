#pragma once

#include "IExecutable.h"

// The running executable as the kernel names it in /proc/self/exe.
class TLinuxExecutable : public IExecutable
{
public:
    // The resolved full path; throws the OS system error when the link cannot be read.
    std::string ExecutablePath() override;
};
