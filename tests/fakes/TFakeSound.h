/*
 * Keeps the names of the sounds asked for, in order, and notes each call in the log when given
 * one.
 */
#pragma once

#include "ISound.h"
#include "TFakeCallLog.h"

#include <string>
#include <vector>

// Records every sound started.
class TFakeSound : public ISound
{
public:
    void Play(const std::string& name) override
    {
        FPlayed.push_back(name);
        if (FLog)
            FLog->Add("Play");
    }

    std::vector<std::string> FPlayed;
    TFakeCallLog* FLog = nullptr;
};
