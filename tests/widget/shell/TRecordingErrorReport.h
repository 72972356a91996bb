#pragma once

#include "IErrorReport.h"

#include <string>
#include <vector>

// Keeps every reported message (and the advice given with it) instead of showing a box, and
// every note instead of writing it to stderr.
class TRecordingErrorReport : public IErrorReport
{
public:
    void Report(const std::string& message) override { ReportWithAdvice(message, {}); }
    void ReportWithAdvice(const std::string& message, const std::string& advice) override
    {
        FMessages.push_back(message);
        FAdvice.push_back(advice);
    }
    void Note(const std::string& message, const std::string& advice) override
    {
        FNotes.push_back(message + "\n" + advice);
    }

    std::vector<std::string> FMessages;
    std::vector<std::string> FAdvice;
    // What went to stderr only: the message and the advice, one line each.
    std::vector<std::string> FNotes;
};
