#pragma once

#include "TKaptorEngine.h"

#include <cstdint>

// The engine with the two members the main window sets itself (the counter at creation, the
// chain link on joining) open to the tests.
class TTestEngine : public TKaptorEngine
{
public:
    using TKaptorEngine::TKaptorEngine;

    void SetSaveCount(std::int32_t count) { FSaveCount = count; }
    void SetNextViewer(THandle viewer) { FNextViewer = viewer; }
};
