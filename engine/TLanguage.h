#pragma once

// The language of every text the user sees. Japanese is the tool's own; everyone else reads
// English.
enum class TLanguage
{
    Japanese,
    English
};
