#include "TFileDescriptor.h"

#include <unistd.h>

void TFileDescriptor::Reset(int fd)
{
    if (FFd >= 0) {
        // A close that fails still releases the descriptor on Linux; nothing to retry.
        ::close(FFd);
    }
    FFd = fd;
}
