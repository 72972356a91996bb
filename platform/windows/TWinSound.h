#pragma once

#include "ISound.h"

// The capture sound on Windows: PlaySoundA with the name as it is stored (a sound alias or a
// WAV file, in the system's code page), asynchronous, so a new sound cuts off the one playing.
class TWinSound : public ISound
{
public:
    void Play(const std::string& name) override;
};
