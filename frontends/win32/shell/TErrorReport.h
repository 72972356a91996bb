#pragma once

#include "IErrorReport.h"

#include <cstdint>

// The standard error report on Windows: a message box with the error icon captioned "Kaptor",
// the message as TErrorText gives it. Errors that come while a report is open are counted
// and told with the next one; every report also goes to the debugger's output and stderr.
class TErrorReport : public IErrorReport
{
public:
    void Report(const std::string& message) override;
    void ReportWithAdvice(const std::string& message, const std::string& advice) override;
    void Note(const std::string& message, const std::string& advice) override;

private:
    bool FOpen = false;
    std::uint64_t FUnshown = 0;
};
