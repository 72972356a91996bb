#pragma once

#include <string>

// Port: the capture sound.
class ISound
{
public:
    virtual ~ISound() = default;
    // Starts playing asynchronously (theme event name, else WAV file, else the default sound),
    // cutting off a sound still playing; never fails.
    virtual void Play(const std::string& name) = 0;
};
