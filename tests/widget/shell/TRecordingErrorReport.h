#pragma once

#include "IErrorReport.h"

#include <string>
#include <vector>

// Keeps every reported message instead of showing a box.
class TRecordingErrorReport : public IErrorReport
{
public:
    void Report(const std::string& message) override { FMessages.push_back(message); }

    std::vector<std::string> FMessages;
};
