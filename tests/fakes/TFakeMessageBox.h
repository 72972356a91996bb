#pragma once

#include "IMessageBox.h"
#include "TFakeCallLog.h"

#include <string>
#include <vector>

// Records every message shown; the user "closes" each at once.
class TFakeMessageBox : public IMessageBox
{
public:
    void ShowMessage(const std::string& text) override
    {
        FShown.push_back(text);
        if (FLog)
            FLog->Add("ShowMessage");
    }

    std::vector<std::string> FShown;
    TFakeCallLog* FLog = nullptr;
};
