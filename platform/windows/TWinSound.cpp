#include "TWinSound.h"

#include <windows.h>
// (after windows.h, whose types it uses)
#include <mmsystem.h>

void TWinSound::Play(const std::string& name)
{
    // Windows plays its default sound for a name it does not find, as the stored default
    // C:\WINDOWS\MEDIA\Chord.wav does on a system without it. A failure is silence.
    (void)PlaySoundA(name.c_str(), nullptr, SND_ASYNC);
}
