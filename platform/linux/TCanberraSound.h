#pragma once

#include "ISound.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct ca_context;

// How the last sound was started.
enum class TSoundOutcome
{
    Pending,    // not handled yet
    ThemeEvent, // the name was an event of the sound theme
    File,       // the name was a sound file
    Default,    // neither: the theme's default sound
    Silent      // no sound could be started (no audio device, no theme, no context)
};

// The capture sound through libcanberra, which knows the freedesktop sound theme and plays WAV
// and Ogg files. Everything libcanberra does (opening the device, loading a file) happens on a
// worker thread of its own, so Play returns at once whatever the audio system does.
class TCanberraSound : public ISound
{
public:
    // defaultEvent: the theme event played when the name is neither an event nor a file.
    explicit TCanberraSound(std::string defaultEvent = "bell");
    // Stops the sound and the worker.
    ~TCanberraSound() override;
    TCanberraSound(const TCanberraSound&) = delete;
    TCanberraSound& operator=(const TCanberraSound&) = delete;

    // Starts the sound: name as a theme event ("camera-shutter"), else as a file path, else
    // the default; a sound still playing is cut off. Never blocks, never fails.
    void Play(const std::string& name) override;

    // Waits until every Play so far has been handled; false when that took longer than
    // timeout. The outcome of the last one is in LastOutcome().
    bool WaitIdle(std::chrono::milliseconds timeout);
    TSoundOutcome LastOutcome();

private:
    void Run();
    TSoundOutcome Start(ca_context* context, const std::string& name);

    const std::string FDefaultEvent;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    // Only the newest name waits: an older one would be cut off the moment it started.
    std::optional<std::string> FPending;
    bool FBusy = false;
    bool FStop = false;
    TSoundOutcome FLastOutcome = TSoundOutcome::Pending;
    std::thread FThread;
};
