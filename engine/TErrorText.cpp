#include "TErrorText.h"

#include "TTextCatalog.h"

std::string TErrorText::MessageText(const std::string& message)
{
    // A last byte of 0x80 or more belongs to a character beyond ASCII, which sorts after ".".
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

std::string TErrorText::ReportText(const std::string& message, std::uint64_t unshown,
                                   const std::string& advice)
{
    std::string text = MessageText(message);
    if (unshown > 0)
        text += '\n' + MessageText(
                           TTextCatalog::Format(TTextId::UnshownErrors, {std::to_string(unshown)}));
    if (!advice.empty())
        text += "\n\n" + advice;
    return text;
}
