#include "TCanberraSound.h"

#include <algorithm>
#include <canberra.h>
#include <memory>

namespace {

// The one sound id of ours: a new sound cancels whatever still plays under it.
constexpr std::uint32_t KSoundId = 1;

struct TContextFree
{
    void operator()(ca_context* context) const noexcept { ca_context_destroy(context); }
};
using TContext = std::unique_ptr<ca_context, TContextFree>;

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
    TContext context;
    bool contextTried = false;
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStop || FPending; });
        if (FStop)
            break;
        const std::string name = std::move(*FPending);
        FPending.reset();
        FBusy = true;
        lock.unlock();
        if (!contextTried) {
            contextTried = true;
            ca_context* created = nullptr;
            if (ca_context_create(&created) == CA_SUCCESS) {
                context.reset(created);
                ca_context_change_props(context.get(), CA_PROP_APPLICATION_NAME, "Kaptor",
                                        CA_PROP_APPLICATION_ID, "kaptor", nullptr);
            }
        }
        const TSoundOutcome outcome = context ? Start(context.get(), name) : TSoundOutcome::Silent;
        lock.lock();
        FBusy = false;
        if (!FPending)
            FLastOutcome = outcome;
        FIdle.notify_all();
    }
    lock.unlock();
    if (context)
        ca_context_cancel(context.get(), KSoundId);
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
