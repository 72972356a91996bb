#pragma once

#include <string>

// Port: the standard error report, where every error that leaves a handler ends up.
class IErrorReport
{
public:
    virtual ~IErrorReport() = default;
    // Tells the user of the error with this (UTF-8) message and returns when that is done.
    virtual void Report(const std::string& message) = 0;
    // The same report with advice on what to do, after the message in the box and on stderr.
    virtual void ReportWithAdvice(const std::string& message, const std::string& advice) = 0;
    // The message and the advice on stderr only, for what the user has already dealt with.
    virtual void Note(const std::string& message, const std::string& advice) = 0;
};
