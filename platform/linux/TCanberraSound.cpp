#include "TCanberraSound.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <canberra.h>

namespace {

// The one sound id of ours: a new sound cancels whatever still plays under it.
constexpr std::uint32_t KSoundId = 1;

// ALSA's own diagnostics, which it would print on stderr.
void IgnoreAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}

// The one context of the process, made on first use and never destroyed: libcanberra's ALSA
// driver unloads its module when its context goes, while the thread of a sound just cancelled
// may still be running its last instructions there (a crash at exit, seen in tests). A context
// is safe to use from several threads.
ca_context* ProcessContext()
{
    static ca_context* const context = [] {
        // libcanberra plays through ALSA, and ALSA prints every step of a failed device
        // opening on stderr ("ALSA lib ... cannot find card '0'", a handful of lines for each
        // sound). Having no sound device is no error for a capture tool, and a failure is
        // still seen in the result of each call. The handler is ALSA's one for the process;
        // nothing else of ours uses ALSA, and it must be in place before libcanberra opens a
        // device.
        snd_lib_error_set_handler(&IgnoreAlsaDiagnostic);
        ca_context* created = nullptr;
        if (ca_context_create(&created) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(created, CA_PROP_APPLICATION_NAME, "Kaptor", CA_PROP_APPLICATION_ID,
                                "kaptor", nullptr);
        return created;
    }();
    return context;
}

// A theme event id is a plain name ("bell", "camera-shutter"); anything with a path separator
// or a leading dot is a file name and never looked up inside the theme's folders.
bool IsEventName(const std::string& name)
{
    return !name.empty() && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
           });
}

} // namespace

TCanberraSound::TCanberraSound(std::string defaultEvent)
    : FDefaultEvent(std::move(defaultEvent)), FThread([this] { Run(); })
{
}

TCanberraSound::~TCanberraSound()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TCanberraSound::Play(const std::string& name)
{
    {
        std::lock_guard lock(FMutex);
        FPending = name;
        FLastOutcome = TSoundOutcome::Pending;
    }
    FWake.notify_all();
}

bool TCanberraSound::WaitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(FMutex);
    return FIdle.wait_for(lock, timeout, [this] { return !FPending && !FBusy; });
}

TSoundOutcome TCanberraSound::LastOutcome()
{
    std::lock_guard lock(FMutex);
    return FLastOutcome;
}

void TCanberraSound::Run()
{
    ca_context* context = nullptr;
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStop || FPending; });
        if (FStop)
            break;
        const std::string name = std::move(*FPending);
        FPending.reset();
        FBusy = true;
        lock.unlock();
        if (!context)
            context = ProcessContext();
        const TSoundOutcome outcome = context ? Start(context, name) : TSoundOutcome::Silent;
        lock.lock();
        FBusy = false;
        if (!FPending)
            FLastOutcome = outcome;
        FIdle.notify_all();
    }
    lock.unlock();
    if (context)
        ca_context_cancel(context, KSoundId);
}

TSoundOutcome TCanberraSound::Start(ca_context* context, const std::string& name)
{
    ca_context_cancel(context, KSoundId);
    int result = CA_ERROR_NOTFOUND;
    if (IsEventName(name)) {
        result = ca_context_play(context, KSoundId, CA_PROP_EVENT_ID, name.c_str(), nullptr);
        if (result == CA_SUCCESS)
            return TSoundOutcome::ThemeEvent;
    }
    // Only a sound that was not found falls through to the next way; a missing audio device
    // would fail the same way every time.
    if (result == CA_ERROR_NOTFOUND && !name.empty()) {
        result = ca_context_play(context, KSoundId, CA_PROP_MEDIA_FILENAME, name.c_str(), nullptr);
        if (result == CA_SUCCESS)
            return TSoundOutcome::File;
    }
    if (result == CA_ERROR_NOTFOUND || result == CA_ERROR_CORRUPT) {
        result =
            ca_context_play(context, KSoundId, CA_PROP_EVENT_ID, FDefaultEvent.c_str(), nullptr);
        if (result == CA_SUCCESS)
            return TSoundOutcome::Default;
    }
    return TSoundOutcome::Silent;
}
