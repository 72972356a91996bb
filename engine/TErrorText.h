#pragma once

#include <cstdint>
#include <string>

// The text of the standard error report, for every front end: the message ends in a full
// stop unless its last character sorts at or before "." (so "..." or ")" stay as they are,
// while a letter, a digit or a Japanese character gets one), then the count of errors not
// shown while a report was open, then the advice after an empty line. UTF-8.
class TErrorText
{
public:
    static std::string MessageText(const std::string& message);
    static std::string ReportText(const std::string& message, std::uint64_t unshown,
                                  const std::string& advice);
};
