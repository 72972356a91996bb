#pragma once

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Requests to a compositor's own IPC socket, each on a fresh connection, every wait bounded
// and the answer's size too (the compositor is another program).
class TCompositorIpc
{
public:
    // sway's (i3's) framing: "i3-ipc", length, type, payload; the answer in the same framing.
    // nullopt when the socket cannot be reached or does not answer in time.
    static std::optional<QByteArray> Sway(const std::string& socketPath, std::uint32_t type,
                                          const QByteArray& payload = {});
    // Hyprland's: the command, then everything the compositor writes until it closes.
    static std::optional<QByteArray> Hyprland(const std::string& socketPath,
                                              const QByteArray& command);

    // sway's message types that are used.
    static constexpr std::uint32_t KSwayGetTree = 4;
    static constexpr std::uint32_t KSwayGetConfig = 9;

    static constexpr std::chrono::milliseconds KBound{1000};
    static constexpr std::size_t KMaxAnswer = std::size_t{64} << 20;
};
