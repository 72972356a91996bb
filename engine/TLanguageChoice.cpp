/*
 * Decides between Japanese and English from environment variables or a Windows LANGID; both routes
 * ask Override first, so a recognised forced value ends the search.
 */
#include "TLanguageChoice.h"

namespace {

// The primary language of a LANGID is its low ten bits; LANG_JAPANESE is 0x11.
constexpr unsigned short KPrimaryLanguageMask = 0x3ff;
constexpr unsigned short KLangJapanese = 0x11;

} // namespace

std::optional<TLanguage> TLanguageChoice::Override(const std::optional<std::string>& value)
{
    // The match is exact, so "JA" or "ja_JP" forces nothing and the session's own language
    // decides.
    if (value == "ja")
        return TLanguage::Japanese;
    if (value == "en")
        return TLanguage::English;
    return std::nullopt;
}

TLanguage TLanguageChoice::FromLocale(const TVariable& variable)
{
    if (const std::optional<TLanguage> forced = Override(variable("KAPTOR_LANG")))
        return *forced;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::optional<std::string> value = variable(name);
        if (!value || value->empty())
            continue;
        // The first non-empty variable settles it even when it is not Japanese: LC_ALL=C with
        // LANG=ja_JP.UTF-8 gives English.
        return value->starts_with("ja") ? TLanguage::Japanese : TLanguage::English;
    }
    return TLanguage::English;
}

TLanguage TLanguageChoice::FromUiLanguage(unsigned short languageId,
                                          const std::optional<std::string>& override)
{
    if (const std::optional<TLanguage> forced = Override(override))
        return *forced;
    // 0x0411 masks to 0x11, Japanese; 0x0409 masks to 0x09, English.
    return (languageId & KPrimaryLanguageMask) == KLangJapanese ? TLanguage::Japanese
                                                                : TLanguage::English;
}
