#pragma once

#include <string>

// Port: the warning question with the answers Yes and No.
class IWarningQuestion
{
public:
    virtual ~IWarningQuestion() = default;
    // Asks the text in a warning box captioned "警告" with "はい(&Y)" (the default) and
    // "いいえ(&N)"; true only for Yes: Escape and the close box answer No.
    virtual bool AskYesNo(const std::string& text) = 0;
};
