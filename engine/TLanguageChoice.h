#pragma once

#include "TLanguage.h"

#include <functional>
#include <optional>
#include <string>

// Which language the user reads, from what the session says; KAPTOR_LANG=ja or en overrides.
class TLanguageChoice
{
public:
    // The environment variable's value; nullopt when it is not set.
    using TVariable = std::function<std::optional<std::string>(const std::string& name)>;

    // Linux: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, as the C
    // library reads them for messages; a value beginning with "ja" means Japanese, anything
    // else (C and POSIX included) and nothing at all English.
    static TLanguage FromLocale(const TVariable& variable);
    // Windows: the user's UI language (GetUserDefaultUILanguage's LANGID); Japanese when its
    // primary language is Japanese. override is KAPTOR_LANG's value.
    static TLanguage FromUiLanguage(unsigned short languageId,
                                    const std::optional<std::string>& override);

private:
    static std::optional<TLanguage> Override(const std::optional<std::string>& value);
};
