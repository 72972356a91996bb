#pragma once

#include <stdexcept>
#include <string>

// An error that reaches the user: its message is shown as it stands in the error report.
class TKaptorError : public std::runtime_error
{
public:
    explicit TKaptorError(const std::string& message) : std::runtime_error(message) {}
};
