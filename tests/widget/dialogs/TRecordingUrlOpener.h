#pragma once

#include "IUrlOpener.h"

#include <QString>
#include <vector>

// Records what a link would open, and opens nothing.
class TRecordingUrlOpener : public IUrlOpener
{
public:
    void Open(const QString& text) override { FOpened.push_back(text); }

    std::vector<QString> FOpened;
};
