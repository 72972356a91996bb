#pragma once

#include <stdexcept>
#include <string>

// The tray cannot take an icon: too many instances alive, or the host refused an add or a
// modify. The message is meant for the user as it stands.
class TTrayIconError : public std::runtime_error
{
public:
    explicit TTrayIconError(const std::string& message) : std::runtime_error(message) {}
};
