#pragma once

#include <string>

// Port: the standard error report, where every error that leaves a handler ends up.
class IErrorReport
{
public:
    virtual ~IErrorReport() = default;
    // Tells the user of the error with this (UTF-8) message and returns when that is done.
    virtual void Report(const std::string& message) = 0;
    // The same report, with advice for a user who reads stderr after the message there (the
    // box shows the message alone).
    virtual void ReportWithAdvice(const std::string& message, const std::string& advice) = 0;
};
