#pragma once

#include "IPlatform.h"

#include <memory>

// The one place that decides which display system's back ends the tool runs on: the
// environment decides (TSessionChoice), the back ends of that system are opened.
class TPlatformChooser
{
public:
    // Opens the back ends for this session before the application object is made, and tells Qt
    // which of its platforms to load. Throws TKaptorError, with a message for the user, when
    // the session offers no display system the tool can use.
    static std::unique_ptr<IPlatform> Open();
};
