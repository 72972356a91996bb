#pragma once

#include <string>

// Port: the standard error report, where every error that leaves a handler ends up.
class IErrorReport
{
public:
    virtual ~IErrorReport() = default;
    // Tells the user of the error with this (UTF-8) message and returns when that is done.
    virtual void Report(const std::string& message) = 0;
};
