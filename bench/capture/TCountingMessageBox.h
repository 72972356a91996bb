#pragma once

#include "IMessageBox.h"

// Message boxes the benchmark never wants to see: counted, not shown.
class TCountingMessageBox : public IMessageBox
{
public:
    void ShowMessage(const std::string&) override { ++Shown; }

    int Shown = 0;
};
