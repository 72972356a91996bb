#pragma once

#include "TLanguage.h"
#include "TTextId.h"

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// Every text the user can see, in Japanese and in English, and the language of this process.
// The language is set once at start, before any other thread runs (TLanguageChoice decides
// it); every front end and back end takes its texts from here. UTF-8 throughout.
class TTextCatalog
{
public:
    struct TRow
    {
        TTextId Id;
        const char* Japanese;
        const char* English;
    };

    static void SetLanguage(TLanguage language);
    static TLanguage Language();

    // The text in the language of the process, or in the given one.
    static const char* Text(TTextId id);
    static const char* Text(TTextId id, TLanguage language);
    // The text with %1, %2, ... replaced by the arguments in that order, and %% by %. The
    // arguments are put in as they stand: a % in a path or a message is never read as a mark.
    static std::string Format(TTextId id, std::initializer_list<std::string_view> arguments);
    static std::string Format(std::string_view pattern,
                              std::initializer_list<std::string_view> arguments);

    // Every row, in the order of TTextId.
    static std::span<const TRow> Rows();
};
