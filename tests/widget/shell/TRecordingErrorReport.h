#pragma once

#include "IErrorReport.h"

#include <string>
#include <vector>

// Keeps every reported message (and the advice given with it) instead of showing a box.
class TRecordingErrorReport : public IErrorReport
{
public:
    void Report(const std::string& message) override { ReportWithAdvice(message, {}); }
    void ReportWithAdvice(const std::string& message, const std::string& advice) override
    {
        FMessages.push_back(message);
        FAdvice.push_back(advice);
    }

    std::vector<std::string> FMessages;
    std::vector<std::string> FAdvice;
};
