#pragma once

#include "TKaptorEngine.h"

#include <cstddef>
#include <cstdint>

// The engine with the two members the main window sets itself (the counter at creation, the
// chain link on joining) open to the tests.
class TTestEngine : public TKaptorEngine
{
public:
    using TKaptorEngine::TKaptorEngine;

    void SetSaveCount(std::int32_t count) { FSaveCount = count; }
    void SetNextViewer(THandle viewer) { FNextViewer = viewer; }
    // The memory the snapshot of the change being handled still holds for its text.
    std::size_t ClipboardTextCapacity() const { return FClipboard.Text.capacity(); }
};
