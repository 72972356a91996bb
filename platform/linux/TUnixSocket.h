#pragma once

#include "TFileDescriptor.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/un.h>

// The pieces of a local (AF_UNIX) stream socket that the capture command's two ends share.
class TUnixSocket
{
public:
    // The address of the path; nullopt when the path does not fit into one (108 bytes).
    static std::optional<sockaddr_un> Address(const std::string& path);
    // A new non-blocking stream socket, closed on exec; not open when the system refuses one.
    static TFileDescriptor NewSocket();
    // The user the process at the other end of a connected socket runs as (the kernel's word,
    // taken when the connection was made); nullopt when the kernel does not say.
    static std::optional<uid_t> PeerUser(int socket);
    // Sends all of the bytes without blocking and without SIGPIPE; false when not all went.
    static bool SendAll(int socket, const std::string& bytes);
};
