#pragma once

#include "IExecutable.h"

#include <string>

// The running program's path as the test sets it.
class TFakeExecutable : public IExecutable
{
public:
    std::string ExecutablePath() override { return FPath; }

    std::string FPath = "/opt/k/kaptor";
};
