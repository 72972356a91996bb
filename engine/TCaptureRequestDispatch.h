#pragma once

#include "ICaptureRequestTarget.h"
#include "TCaptureRequest.h"

// What the running tool does with a request of the command line, for every front end: a
// capture, the settings dialog as the menu opens it (only brought to the front when it is
// open already, so that a second request never stacks a second dialog), or the menu's exit.
class TCaptureRequestDispatch
{
public:
    static void Dispatch(const TCaptureRequest::TRequest& request, ICaptureRequestTarget& target);
};
