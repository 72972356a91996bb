#pragma once

// What the about dialog of every front end says of the program besides the catalog's texts.
struct TAboutInfo
{
    static constexpr const char* KVersion = "Version 1.04";
    static constexpr const char* KCopyright = "Copyright (C) 2026 Kaptor developers";
    static constexpr const char* KHomePage = "https://kaptor.example/";
    static constexpr const char* KMail = "mailto:kaptor@example.org";
};
