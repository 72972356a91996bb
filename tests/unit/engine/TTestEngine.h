#pragma once

#include "TKaptorEngine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The engine with the two members the main window sets itself (the counter at creation, the
// chain link on joining) open to the tests, and a hook that runs right after the free-name
// search found a name free, to make the moment before the save's commit happen on purpose.
class TTestEngine : public TKaptorEngine
{
public:
    using TKaptorEngine::TKaptorEngine;

    void SetSaveCount(std::int32_t count) { FSaveCount = count; }
    void SetNextViewer(THandle viewer) { FNextViewer = viewer; }
    // The memory the snapshot of the change being handled still holds for its text.
    std::size_t ClipboardTextCapacity() const { return FClipboard.Text.capacity(); }

    std::function<void(const std::string& path)> FAfterFreeName;

protected:
    bool NameIsTaken(const std::string& path) override
    {
        const bool taken = TKaptorEngine::NameIsTaken(path);
        if (!taken && FAfterFreeName)
            FAfterFreeName(path);
        return taken;
    }
};
